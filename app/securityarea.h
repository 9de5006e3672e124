#pragma once
// The security tab. The security work fills it in.

#include "mainformarea.h"

class QWidget;

namespace tavrin {

class SecurityArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit SecurityArea(TMainForm& form);

    QWidget* TabSecurity() const { return m_tab; }

private:
    QWidget* m_tab;
};

} // namespace tavrin
