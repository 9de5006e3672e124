#pragma once
// Generation and outside tools: the Generate tab, the Node.js and npm checks,
// the editor package, the template update worker and the other background
// workers of the main window. The generation work fills in the rest.

#include "mainformarea.h"
#include "npmproxy.h"

#include <QList>

#include <QMap>
#include <QMutex>

#include <functional>

class QCheckBox;
class QComboBox;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QThread;
class QTreeWidget;
class QWidget;

namespace tavrin {

class BackgroundCommands;
class CommandRunner;
struct CommandOutput;
class GenerationRun;
class TProgressForm;

// The auto-fetch interval for the project's "GitAutoFetchPeriod" text (seconds):
// 180 s for an empty or non-numeric text, 0 (no timer) for 0 or less.
int GitAutoFetchMilliseconds(const QString& period);

class TemplateUpdate;
class ThemeEditor;
struct ThemeRow;

class GenerationArea : public MainFormArea
{
    Q_OBJECT
public:
    static constexpr int RequiredNodeMajor = 16;
    static constexpr int RequiredNodeMinor = 11;
    // The editor package is installed at this exact version, never "latest".
    static constexpr const char* EditorPackage = "@tavrin/editor";
    static constexpr const char* EditorPackageVersion = "2023.7.0";

    explicit GenerationArea(TMainForm& form);
    ~GenerationArea() override;

    QWidget* TabGenerate() const { return m_tab; }
    QPushButton* BtnGenerate() const { return m_generate; }
    QLineEdit* TemplateOpenEdit() const { return m_templateEdit; }
    QLineEdit* BrowEditDestFolder() const { return m_destEdit; }
    QCheckBox* chkClearFolder() const { return m_clearFolder; }
    QCheckBox* chkbxBrowse() const { return m_browse; }
    QCheckBox* chkPublish() const { return m_publish; }
    QCheckBox* chkbxLowercase() const { return m_lowercase; }
    QLineEdit* edTestingURL() const { return m_testingUrl; }
    QLineEdit* edStartPage() const { return m_startPage; }
    QLineEdit* EditOutFileExt() const { return m_outFileExt; }
    QComboBox* cbOutputFileName() const { return m_outputFileName; }
    // The web server choice: 0 "HTTP.sys", 1 "Other".
    int rgWebServerIndex() const;
    void setRgWebServerIndex(int index);
    // A layout item of the tab (lciTemplate, lciTestingURL, ...).
    QWidget* layoutItem(const QString& name) const;

    // The tab's loading and its change handlers. Without store, the controls
    // only show the engine's values (as after opening a project, which must
    // not change it); showing the tab stores its defaults.
    void TabGenerateShow(bool store = true);
    void TemplateOpenEditChange();
    void BrowEditDestFolderChange();
    void EditOutFileExtChange();
    void cbOutputFileNameChange();
    void chkbxLowercaseClick();
    void edStartPageChange();
    void chkClearFolderClick();
    void chkPublishClick();
    void rgWebServerChange();
    void chkbxBrowseClick();
    void edTestingURLChange();
    // The folder dialog of a folder box (or of another sender). A template
    // path the system rejects throws before any dialog opens.
    void ExeBrowDestFolderDlg(QLineEdit* sender);
    // The buttons of the folder boxes; the template's goes through its menu
    // item, which stores the template again afterwards.
    void TemplateOpenEditButtonClick();
    void TemplateSource1Click();
    void BrowEditDestFolderButtonClick();
    void edAppRootButtonClick();
    // The "Theme" page of the HTML tab.
    ThemeEditor& theme() const { return *m_theme; }

    // The generation: the button (with the output dialog) and the commands
    // (without it). A run refuses a second one while it lasts.
    void BtnGenerateClick(bool withDialog);
    void dxBarBtnGenerateAllClick();
    void dxBarBtnGenerateLastClick();
    bool isGenerating() const;
    // Connects the generation commands; the window calls it once its commands exist.
    void connectCommands();
    // The tab's controls with the open project's values, nothing written.
    void LoadGenerateTab();
    // Replaces the {Name} placeholders by the project's theme values.
    QString FillThemeVariables(const QString& text) const;

    // The progress window of the last run, when the window still holds it;
    // setting another frees the one held.
    TProgressForm* ProgressForm() const { return m_progressForm; }
    // Clears the progress of the program's taskbar button; there is none here.
    void SetNoProgress() {}
    void setProgressForm(TProgressForm* form);
    CommandRunner& runner() const { return *m_runner; }
    GenerationRun& run() const { return *m_run; }

    // Checks the answer of "node --version": when Node.js is missing or too old
    // the user is told and the program ends. False when the program is ending.
    bool CheckNodeJs(const CommandOutput& result);
    // npm's proxy configuration from the program's settings; the credentials go
    // to the environment of the npm and npx children started afterwards.
    void SetNpmProxy();
    // The same in two steps, for the update worker: the settings are read on
    // the GUI thread, npm runs wherever npm is given.
    ProxySettings readProxySettings() const;
    void applyNpmProxy(const ProxySettings& settings, const NpmCall& npm);
    // What a child started with program gets on top of the program's environment.
    QMap<QString, QString> childEnvironment(const QString& program) const;
    void LoadThemeVariables();
    void LoadThemeList();
    // With a git remote set for the project: the Git menu and status panel 0,
    // one fetch now and, when the project asks for it, the auto-fetch timer.
    void ApplyGitSettings();
    // The auto-fetch timer's tick.
    void FetchTimerTimer();
    // One fetch of the project's remote into status panel 0.
    void FetchGitStatus();
    void GitMenuPopup();
    void dxBarBtnGitFetchClick();
    void dxBarBtnGitPullClick();
    void dxBarBtnGitPushClick();
    void dxBarBtnGitSyncClick();
    // Writes the history's last entry over the project file and opens it again.
    void ResetProjectToHead();

    // Installs the editor package into the working folder when npm does not
    // list it; failures are quiet (the built-in editor still works). npm runs
    // through the commands' worker; done follows on this thread, also when
    // nothing was to be done (but not after the commands were cancelled).
    void ensureEditorPackage(BackgroundCommands& commands, std::function<void()> done);
    // The editor package packed beside the program.
    static QString editorPackageTarball();

    // The template update worker: non-zero while it runs (-1 started at
    // start-up, 1 from the command).
    int templateUpdateMark() const { return m_templateUpdateMark; }
    void setTemplateUpdateMark(int mark) { m_templateUpdateMark = mark; }
    // -1 while start-up installs the editor package: its output lines pass
    // through the status bar as a start-up update's do.
    int commandRunnerMark() const { return m_commandRunnerMark; }
    // Work that stands in for the update check (tests); empty: the check itself.
    std::function<void()> templateUpdateWork;
    // Starts the update worker with the mark (0: the new-version offer only);
    // nothing while it runs or a generation runs.
    void startTemplateUpdate(int mark);
    TemplateUpdate& templateUpdate() const { return *m_templateUpdate; }

    // Runs a piece of background work on a worker thread of the window; the
    // work should look at QThread::isInterruptionRequested() now and then.
    QThread* startWorker(const std::function<void()>& work, const std::function<void()>& finished = {});
    int runningWorkers() const;
    void cancelAndJoinWorkers() override;

private:
    void buildGenerateTab();
    void enableTestingUrl();
    // The save question before a pull replaces the open project; false: cancelled.
    bool saveBeforeReplacing();
    // The status fetched again, then the engine's error of the call before, if any.
    void reportGitResult();
    QString gitStatusText() const;

    mutable QMutex m_environmentLock; // SetNpmProxy also runs on the update worker
    QMap<QString, QString> m_npmEnvironment;
    QWidget* m_tab;
    QPushButton* m_generate;
    QLineEdit* m_templateEdit;
    QLineEdit* m_destEdit;
    QCheckBox* m_clearFolder;
    QCheckBox* m_browse = nullptr;
    QCheckBox* m_publish = nullptr;
    QCheckBox* m_lowercase = nullptr;
    QCheckBox* m_restore = nullptr;
    QLineEdit* m_appRoot = nullptr;
    QLineEdit* m_testingUrl = nullptr;
    QLineEdit* m_startPage = nullptr;
    QLineEdit* m_outFileExt = nullptr;
    QComboBox* m_outputFileName = nullptr;
    QButtonGroup* m_webServer = nullptr;
    // Set while the controls are filled without writing to the engine.
    bool m_quiet = false;
    ThemeEditor* m_theme;
    QList<ThemeRow> m_themeRows;
    TProgressForm* m_progressForm = nullptr;
    CommandRunner* m_runner;
    GenerationRun* m_run;
    TemplateUpdate* m_templateUpdate;
    int m_templateUpdateMark = 0;
    int m_commandRunnerMark = 0;
    QList<QThread*> m_workers;
};

} // namespace tavrin
