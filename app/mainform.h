#pragma once
// The one main window. It owns one object per area and the shared state, lays
// out the tabs, panes, toolbars, menus, status panels and timers, and carries
// the window through start-up (FormCreate, FormShow) and closing.

#include "appstate.h"
#include "frmproperties.h"
#include "prompter.h"
#include "utilities.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QDockWidget;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolBar;
class TdmUniDac;

namespace platform {
class MessageReceiver;
class ProcessRunner;
class SettingsStore;
} // namespace platform

namespace tavrin {

class BackgroundCommands;
class CodeTabArea;
class DatabaseArea;
class EngineFactory;
class FieldsGridArea;
class GenerationArea;
class InspectorsArea;
class OptionsArea;
class ReportsArea;
class SecurityArea;
class TablesGridArea;
class TWebColordlg;
class EditSearchDialogs;
class TvyMessageBoxDlg;

// A support table as created: its name as the project spells it and, in the statement's order, each
// field's id with the name the user gave it.
struct CreatedSupportTable
{
    QString name;
    QList<QPair<QString, QString>> fields;
};

// One table of a support-table creation: its statement's id and the rows it starts with, each row
// as field ids with their values (the values are bound, never written into the statement).
struct SupportTableRequest
{
    QString statementId;
    QList<QList<QPair<QString, QVariant>>> seeds;
};

// Whether the field is a primary key field of its table.
bool IsPrimaryKeyField(const qelvo20::client::EngineField& field);

// What the window needs from outside; tests hand in scripted and fake parts.
struct MainFormServices
{
    Prompter* prompter = nullptr;
    EngineFactory* engineFactory = nullptr;
    platform::SettingsStore* settings = nullptr;      // default: the store of this process
    platform::ProcessRunner* processRunner = nullptr; // default: a runner of the window's own
    QStringList arguments;                            // the command line after the program name
    // Whether the web engine (previews and the web code editor) is present.
    std::function<bool()> webEngineAvailable;
    // Whether the system reports a network connection.
    std::function<bool()> systemOnline;
    // Ends the program with the exit code.
    std::function<void(int)> exitProgram;
    // Runs a modal dialog and gives its result (default: exec()); tests answer
    // instead of a person.
    std::function<int(QDialog&)> runDialog;
};

// One panel of the status bar: an image and a text.
struct StatusPanel
{
    QWidget* widget = nullptr;
    QLabel* icon = nullptr;
    QLabel* label = nullptr;
    int image = -1;
};

// What the status bar shows of the engine's current selection.
struct StatusInfo
{
    int databaseCount = 0;
    QString databaseName;
    int tableCount = 0;
    std::optional<QString> currentTable; // nullopt: no current table
    int reportImage = 0;                 // image of the current table when it is a report
    std::optional<QString> currentField; // nullopt: no fields or no current field
    bool fieldIsPrimaryKey = false;
};

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr const char* VersionText = "2023.7";
    static constexpr const char* ApplicationTitle = tavrin::ApplicationTitle;

    explicit TMainForm(const MainFormServices& services, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The areas.
    DatabaseArea& databaseArea() const { return *m_database; }
    TablesGridArea& tablesGrid() const { return *m_tablesGrid; }
    FieldsGridArea& fieldsGrid() const { return *m_fieldsGrid; }
    InspectorsArea& inspectors() const { return *m_inspectors; }
    CodeTabArea& codeTab() const { return *m_codeTab; }
    GenerationArea& generation() const { return *m_generation; }
    ReportsArea& reports() const { return *m_reports; }
    SecurityArea& security() const { return *m_security; }
    OptionsArea& options() const { return *m_options; }

    AppState& state() { return m_state; }
    const AppState& state() const { return m_state; }
    Prompter& prompter() const { return *m_services.prompter; }
    TvyMessageBoxDlg& messageBox() const { return *m_messageBox; }
    TWebColordlg& WebColordlg1() const { return *m_webColorDialog; }
    // EditFindDialog and EditReplaceDialog with the code view they are bound to.
    EditSearchDialogs& searchDialogs() const { return *m_searchDialogs; }

    // Life cycle; FormCreate runs from the constructor, FormShow on the first showing.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    bool FormClose();
    void FormDestroy();
    bool formShowDone() const { return m_formShowDone; }
    // True while FormShow's checks (node, npm, the editor package) and the steps after them are
    // still to come: they run in the background after FormShow returns.
    bool startUpRunning() const { return m_startUpRunning; }

    // Settings below the program's key (sections are subkeys such as "Settings\General").
    static QString settingsPath();
    platform::SettingsStore& settings() const { return *m_services.settings; }
    platform::ProcessRunner& processRunner() const { return *m_services.processRunner; }
    QString readSetting(const QString& section, const QString& key, const QString& fallback = {}) const;
    void writeSetting(const QString& section, const QString& key, const QString& value);
    bool deleteSetting(const QString& section, const QString& key);
    bool HasMenuLayoutKey() const;

    // Child processes, with an argument list, closed input and a time-out.
    CommandOutput runCommand(const QString& program, const QStringList& arguments, const QString& folder,
                             std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    bool IsInternetAvailable() const;
    // Whether the web engine of the previews and the web code editor is present.
    bool IsWebView2Installed() const { return m_services.webEngineAvailable && m_services.webEngineAvailable(); }
    void exitProgram(int code);
    // Runs a modal dialog through the window's dialog runner.
    int runDialog(QDialog& dialog) const;
    // Whether the browser engine can be used (the description and preview pages).
    bool hasWebEngine() const;

    // Window title, status bar and transient hints.
    void UpdateCaption();
    void UpdateStatusBar(bool clear);
    void applyStatus(const StatusInfo& info);
    const StatusPanel& statusPanel(int index) const { return m_panels.at(index); }
    void setStatusPanel(int index, const QString& text, int image);
    void showStatusHint(QObject* control, const QString& text);

    // Creates the calendar report's table in the project's database under the names the user
    // chooses; TableName gets its name as the project spells it (unchanged when cancelled).
    void CreateCalendarTable(QString& TableName);
    // The one create flow of the support tables: the statement's dialog, then the table in the
    // project's database and the project synchronised. Nullopt when cancelled, refused or the
    // synchronisation failed (the message shown); a database error raises.
    std::optional<CreatedSupportTable> CreateSupportTable(const QString& statementId);
    // The same for several tables named in one dialog: each table created and its seed rows written
    // in the requests' order. The rows run in a transaction, and so do the creates where the kind's
    // DDL is transactional (PostgreSQL, SQLite); a failure rolls that back and raises.
    std::optional<QList<CreatedSupportTable>> CreateSupportTables(const QList<SupportTableRequest>& requests);
    // Opens the live data module on the project's database (its connection values and tunnel
    // address); the caller closes it. Raises for a kind without a provider or a refused connection.
    TdmUniDac& OpenSupportConnection();

    // Bookmark of the current table and field; pairs nest.
    void SetBookmark();
    void GotoBookmark();
    CurrentSelection* currentSelection() const;

    // The engine's current table and field; null handles when there is none.
    qelvo20::client::EngineTable GetCurrentTable() const;
    qelvo20::client::EngineField GetCurrentField() const;
    // What the properties dialog shows of the current table; nullopt without one.
    std::optional<ObjectVariables> currentObjectVariables() const;
    // The properties dialog of the current table with the SQL and error texts;
    // false when there is no current table (nothing is shown).
    bool ShowObjectProperties(const QString& sql, const QString& error);

    // Opens a page of the documentation.
    void OpenHelpFile(const QString& page);
    // "Delete" of the settings dialog's row menu: removes the focused row of the registered dialog.
    void dxBarBtnDeleteSettingClick();

    // A message the user may silence (id 1 to 51) for the rest of the run.
    void ShowAgainMessage(int id, MsgKind kind, const QString& text);

    // Commands by component name ("FileNewItem", "dxBarBtnGenerateAll", ...).
    QAction* command(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QToolBar* toolbar(const QString& name) const;
    QTimer* timer(const QString& name) const;
    // Connects a command to its handler; the handler runs through the guard.
    void setCommandHandler(const QString& name, const std::function<void()>& handler);
    // Enables the commands as the engine, the project and the handlers allow.
    void updateCommandStates();
    // Runs a handler body: an exception is shown in an error box.
    bool guarded(const std::function<void()>& body);

    // Project commands and their routines (projectcommands.cpp). The saving
    // routines give false when nothing was saved (cancelled, refused or failed).
    void FileNew();
    void NewProj();
    void FileOpen(int sync); // -1: with synchronisation, 0: without
    bool FileSave();
    void FileExit();
    void FileMenuPopup();
    void ViewMenuPopup();
    void OpenProjFile(const QString& fileName, int sync);
    bool SaveProjFile(const QString& fileName);
    bool SaveProjAs();
    void RenameProj(const QString& oldName, const QString& newName);
    void dxBarBtnSaveCopyClick();
    void SaveDefault1Click();
    bool CloseProj(bool closeApp);
    void ClearProj(bool closeApp);
    void AddToMRU(const QString& fileName);
    QStringList recentFiles() const { return m_recentFiles; }
    void MRUListClick(const QString& fileName);
    void dxBarBtnHistoryClick();
    void dxBarBtnImportClick();
    // The menu editor and the multi-language property editor (menueditor.cpp).
    void dxBarBtnMenuEditorClick();
    void ShowPropertyEditor(int group);
    // One line of the history list: message (less its own trailing date in
    // parentheses), date and version separated by TAB; empty for a null entry.
    static QString FormatCommitLine(const qelvo20::client::EngineCommitItem& entry);
    bool IsValidProjectName(const QString& name);
    // Opens a web address in the browser, or an existing file or folder with
    // its default program; anything else is refused with a message.
    bool OpenUrl(const QString& target);
    QString GetDocumentsFolder() const;
    QString GetDefaultProjectsFolder() const;

    // Pages and panes.
    QStackedWidget* pcMain() const { return m_pcMain; }
    QWidget* tsGrids() const { return m_tsGrids; }
    QWidget* tsSettings() const { return m_tsSettings; }
    QTabWidget* PageControl1() const { return m_pageControl1; }
    QTabWidget* PageControl2() const { return m_pageControl2; }
    QDockWidget* dpDatabase() const { return m_dpDatabase; }
    QDockWidget* dpRelationships() const { return m_dpRelationships; }
    void PageControl1Change();
    void PageControl2Change();
    // Shows a page of the settings grids (posted by the Database pane).
    Q_INVOKABLE void PageMessage(int index);

    // Window messages of the window, posted through the message delivery:
    // WM_USER + 101 re-lays the edit-tag grid's validation rows, + 104 shows a
    // settings-grid page (wParam: its index), + 107 ends the Node.js download.
    static constexpr int WM_USER = 0x0400;
    qint64 messageHandle() const;
    // Posts a message to this window; it is handled after the events queued before it.
    bool postMessage(int message, qint64 wParam = 0, qint64 lParam = 0) const;
    // The area that owns a message's work registers its handler here.
    void setMessageHandler(int message, const std::function<void(qint64 wParam, qint64 lParam)>& handler);
    void ArrangeToolbars();
    int scrollBarMode() const { return m_scrollBarMode; }
    void setScrollBarMode(int mode)
    {
        m_scrollBarMode = mode;
        applyScrollBarMode(this);
    }
    // Gives the grids below root the window's scroll-bar mode; a part built after the start calls it.
    void applyScrollBarMode(QWidget* root);
    // The about box's lines below the version: memory and system.
    QString aboutText() const;
    // The handler of the toolbar's spare "New Button".
    void dxBarButton3Click();
    // A click on status panel 0 (the git state) synchronises the changes
    // while the panel shows any.
    void StatusBarPanels0Click();
    // The file search's found handler where only the existence of a hit counts.
    static void FileGrepFound(FileGrep& grep, const QString& file);
    // Closes the drop-down window of the popup editor that holds the control.
    static void ClosePopupForm(QWidget* control);

    // The application's images by index.
    QIcon image(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createLayout();
    void createCommands();
    void createStatusBar();
    void createTimers();
    QAction* addCommand(const QString& name, const QString& caption, const QKeySequence& shortcut = {},
                        const QString& hint = {});
    bool runStep(const std::function<void()>& step);
    void startUpCheckNpm();
    void startUpEditor();
    void startUpFinish(bool webEditor);
    void loadToolbarLayout();
    void saveToolbarLayout();
    void loadRecentFiles();
    void saveRecentFiles();
    void rebuildRecentMenu();
    void ApplicationEvents1Activate();
    void ApplicationEvents1Deactivate();
    void Timer1Timer();
    void Timer4Timer();
    void HelpContentsItemClick();
    void dxBarBtnHPageClick();
    void showAbout();
    void loadWindowPlacement();
    void saveWindowPlacement();
    // The engine's application object; throws EngineError when there is none.
    const qelvo20::client::EngineApp& requireEngine() const;
    // Makes a folder when missing; whether it exists afterwards.
    static bool ensureFolder(const QString& folder);
    bool confirmOverwrite(const QString& file);
    void connectAreasToEngine();

    MainFormServices m_services;
    std::unique_ptr<platform::SettingsStore> m_ownSettings;
    std::unique_ptr<platform::ProcessRunner> m_ownProcessRunner;
    AppState m_state;
    std::unique_ptr<CurrentSelection> m_selection;

    DatabaseArea* m_database = nullptr;
    TablesGridArea* m_tablesGrid = nullptr;
    FieldsGridArea* m_fieldsGrid = nullptr;
    InspectorsArea* m_inspectors = nullptr;
    CodeTabArea* m_codeTab = nullptr;
    GenerationArea* m_generation = nullptr;
    ReportsArea* m_reports = nullptr;
    SecurityArea* m_security = nullptr;
    OptionsArea* m_options = nullptr;

    TvyMessageBoxDlg* m_messageBox = nullptr;
    TWebColordlg* m_webColorDialog = nullptr;
    EditSearchDialogs* m_searchDialogs = nullptr;

    QStackedWidget* m_pcMain = nullptr;
    QWidget* m_tsGrids = nullptr;
    QWidget* m_tsSettings = nullptr;
    QWidget* m_tsInvisible = nullptr;
    QTabWidget* m_pageControl1 = nullptr;
    QTabWidget* m_pageControl2 = nullptr;
    QDockWidget* m_dpDatabase = nullptr;
    QDockWidget* m_dpRelationships = nullptr;

    QHash<QString, QAction*> m_commands;
    QHash<QString, std::function<void()>> m_handlers;
    QSet<QString> m_needsEngine;
    QSet<QString> m_needsProject;
    QSet<QString> m_switchedOff; // disabled by the window's own set-up
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QToolBar*> m_toolbars;
    QHash<QString, QTimer*> m_timers;
    QList<StatusPanel> m_panels;
    platform::MessageReceiver* m_messages = nullptr;
    QHash<int, std::function<void(qint64, qint64)>> m_messageHandlers;
    QObject* m_hintOwner = nullptr;

    QStringList m_recentFiles;
    int m_scrollBarMode = 0;
    bool m_formShowDone = false;
    bool m_startUpRunning = false;
    BackgroundCommands* m_startUpCommands = nullptr;
    bool m_destroyed = false;
};

} // namespace tavrin
