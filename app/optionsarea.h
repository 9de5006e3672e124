#pragma once
// The application options (the ASP.NET tab with its option pages) and the HTML tab. The options and theme
// work fills them in.

#include "mainformarea.h"

class QLineEdit;
class QTabWidget;
class QWidget;

namespace tavrin {

class OptionsArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit OptionsArea(TMainForm& form);

    QWidget* TabASP() const { return m_asp; }
    QTabWidget* pcOptions() const { return m_options; }
    // "Email Settings" with the sender address the login features mail from.
    QWidget* TabEmailSettings() const { return m_emailSettings; }
    QLineEdit* edFromEmail() const { return m_fromEmail; }
    QWidget* TabHTML() const { return m_html; }
    QTabWidget* pcHTML() const { return m_htmlPages; }

    // Fills the option controls from the project; run each time the tab shows.
    void TabASPShow();
    // Restarts the preview timer when there is something to preview.
    void RefreshPreview();

private:
    QWidget* m_asp;
    QTabWidget* m_options;
    QWidget* m_emailSettings;
    QLineEdit* m_fromEmail;
    QWidget* m_html;
    QTabWidget* m_htmlPages;
};

} // namespace tavrin
