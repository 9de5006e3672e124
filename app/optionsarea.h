#pragma once
// The application options (the ASP.NET tab with "General Options", "Page Options (Global)" and
// "Email Settings") and the HTML tab. Every option control writes its project setting as soon as
// it changes; showing the ASP.NET tab reloads all of them from the engine.

#include "mainformarea.h"
#include "widgets/lazybuild.h"

#include <QPair>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QThread;
class QWidget;

namespace tavrin {

// What the option controls write, apart from the widgets.
namespace options {
// The SMTP port box: "" gives 0, a whole number 0..65535 itself; anything else nullopt.
std::optional<qint64> smtpPort(const QString& text);
// "Export type" items to the stored text and back (-1: no selection, the empty text).
QString exportTypeValue(int index);
int exportTypeIndex(const QString& value);
// "Multi-Column": the typed text as a number, 0 when it is none.
int recordsPerRow(const QString& text);
// The key tool's output: both keys when it is a JSON object holding two non-empty key strings.
std::optional<QPair<QString, QString>> vapidKeys(const QString& output);
} // namespace options
class HtmlTab;
class LanguageCommands;

class OptionsArea : public MainFormArea
{
    Q_OBJECT
public:
    // The three tables the generated site logs to; they share one set of tools.
    enum class LogTable
    {
        AuditTrail,
        ExportLog,
        Subscriptions
    };

    explicit OptionsArea(TMainForm& form);
    ~OptionsArea() override;
    void cancelAndJoinWorkers() override;

    QWidget* TabASP() const { return m_asp; }
    // The tab's pages are built when it is first shown or one of them is first asked for.
    QTabWidget* pcOptions() const { return m_aspBuild->ensure(), m_options; }
    QWidget* TabASPGeneralOptions() const { return m_aspBuild->ensure(), m_general; }
    QWidget* TabListPageGlobalOptions() const { return m_aspBuild->ensure(), m_pageOptions; }
    QWidget* TabEmailSettings() const { return m_aspBuild->ensure(), m_emailSettings; }
    QLineEdit* edFromEmail() const { return m_aspBuild->ensure(), m_fromEmail; }
    // Shows the first page of the ASP.NET tab (a tab not built yet starts there).
    void showFirstOptionsPage();
    // The HTML tab's page in the window; its contents are built when it is first shown or reached
    // through pcHTML() or htmlTab().
    QWidget* TabHTML() const { return m_htmlPage; }
    QTabWidget* pcHTML() const;
    HtmlTab& htmlTab() const;
    // Shows the first page of the HTML tab (a tab not built yet starts there).
    void showFirstHtmlPage();
    // "Multi-language", "Default language", "Languages" and "Locale Settings".
    LanguageCommands& languages() const { return m_aspBuild->ensure(), *m_languages; }

    // Fills the option controls from the project; run each time the tab shows.
    void TabASPShow();
    // Restarts the preview timer when there is something to preview.
    void RefreshPreview();
    // The preview timer and the "Styles" command; once the window's timers and commands exist.
    void connectPreview();

    // Generates the Web Push key pair with the key tool, off the GUI thread; the boxes are filled
    // when it ends (keysGenerated), or an error is shown and they stay as they were.
    void btnGenVapidKeysClick();
    bool generatingKeys() const { return m_keyTool != nullptr; }
    // How long the key tool may run.
    int keyToolTimeoutMs = 60000;

    // The log table tools: the box's item list, the field-name button and "Create Table".
    QComboBox* tableBox(LogTable table) const;
    QPushButton* createButton(LogTable table) const;
    void tableBoxPopup(LogTable table);
    void tableBoxButtonClick(LogTable table);
    void btnCreateTableClick(LogTable table);

    // The navigation commands to the tabs.
    void connectCommands();
    void dxBarBtnCodeGeneralClick();
    void dxBarBtnScriptListOptionClick();
    void dxBarBtnEmailSettingsClick();
    void dxBarBtnHTMLGeneralClick();
    void dxBarBtnTblClick();

signals:
    void keysGenerated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGeneralOptions();
    void buildPageOptions();
    void buildEmailSettings();
    QWidget* logTableRow(LogTable table);
    void showOptionsTab(QWidget* tab);
    void showHtmlTab(int index);
    bool hasProject() const;
    void setWebPushEnabled();
    void updateGenerateEnabled();
    void keyToolFinished(const QString& output, bool started, bool timedOut, int exitCode);

    QWidget* m_asp;
    widgets::LazyBuild* m_aspBuild = nullptr;
    // Set while the pages are built: nothing they do then goes to the project.
    bool m_building = false;
    QTabWidget* m_options = nullptr;
    QWidget* m_general = nullptr;
    QWidget* m_pageOptions = nullptr;
    QWidget* m_emailSettings = nullptr;
    QLineEdit* m_fromEmail = nullptr;

    // Filling from the project: a box left without a selection writes nothing.
    bool m_loading = false;
    QThread* m_keyTool = nullptr;
    QWidget* m_htmlPage;
    HtmlTab* m_htmlTab = nullptr;
    widgets::LazyBuild* m_htmlBuild = nullptr;
    bool m_previewConnected = false;
    LanguageCommands* m_languages = nullptr;
};

} // namespace tavrin
