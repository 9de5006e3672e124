/*
 * Builds the main window, connects its commands and areas to the project engine, and carries it
 * through start, use and close. The constructor fills in missing services, creates the areas, then
 * the layout, commands, status bar and timers, and ends with FormCreate, which needs all of them.
 * Named commands find their handlers in a map when triggered, and updateCommandStates enables them
 * from the handlers, the engine and project state, and m_switchedOff. The first show starts a
 * chain of background checks, from node and npm through the editor to the template update and the
 * command-line project. FormDestroy stops the workers and then releases the engine.
 */
#include "mainform.h"
#include "backgroundcommands.h"

#include "frmsetting.h"

#include "codetabarea.h"
#include "databasearea.h"
#include "editsearchdialogs.h"
#include "enginecurrentselection.h"
#include "enginefactory.h"
#include "extensions2.h"
#include "fieldinspectors.h"
#include "fieldsgridarea.h"
#include "frmchecklist.h"
#include "generationarea.h"
#include "guards.h"
#include "htmltab.h"
#include "inspectorsarea.h"
#include "optionsarea.h"
#include "relationshipspanel.h"
#include "reportsarea.h"
#include "securityarea.h"
#include "tablesgridarea.h"
#include "vymessageboxdlg.h"
#include "webcolordlg.h"

#include "database/clientdatabaseengine.h"
#include "database/pane/clientobjecttreeengine.h"
#include "database/pane/databasepane.h"

#include "platform/connectivity.h"
#include "platform/messagedelivery.h"
#include "platform/processrunner.h"
#include "platform/registrystore.h"
#include "platform/settingsstore.h"
#include "platform/shellfolders.h"
#include "widgets/webview.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QScroller>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QSysInfo>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace tavrin {

namespace {

const QString generalSection = QStringLiteral("Settings\\General");
// Lies under the "Menu" section, whose mere existence tells FormCreate to restore a stored layout
// instead of arranging the bars itself.
const QString toolbarLayoutValue = QStringLiteral("Layout");
const QString windowPlacementValue = QStringLiteral("Placement");

const char* const homePageAddress = "https://tavrin.example/";
// Used when the HelpBaseUrl setting is absent. Page names are appended directly, so a base address
// has to end with a slash.
const char* const documentationAddress = "https://tavrin.example/docs/";

bool webEngineLibrariesLoad()
{
    // The web view plugin loads with the browser engine it needs, and stays.
    return webViews() != nullptr;
}

// "a/b" becomes "a/b/" and "a/b/" stays. An empty folder stays empty, since a slash alone would
// name the root of the file system.
QString withTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

TMainForm::TMainForm(const MainFormServices& services, QWidget* parent)
    : QMainWindow(parent), m_services(services)
{
    // The one service without a default: guarded reports every failure through it, so the window
    // cannot do without it.
    if (!m_services.prompter)
        throw std::invalid_argument("The main window needs a prompter.");
    if (!m_services.webEngineAvailable)
        m_services.webEngineAvailable = webEngineLibrariesLoad;
    if (!m_services.systemOnline)
        m_services.systemOnline = [] { return platform::hasNetworkRoute(); };
    // Defaults made here are owned by the m_own members, while m_services holds only plain
    // pointers. A store or runner passed in by the caller stays the caller's and must outlive the
    // window.
    if (!m_services.settings) {
        m_ownSettings = std::make_unique<platform::SettingsStore>();
        m_services.settings = m_ownSettings.get();
    }
    if (!m_services.processRunner) {
        m_ownProcessRunner = std::make_unique<platform::ProcessRunner>();
        m_services.processRunner = m_ownProcessRunner.get();
    }
    if (!m_services.exitProgram)
        m_services.exitProgram = [](int code) { QCoreApplication::exit(code); };
    // The window's own dialogs go through runDialog, so a caller that supplies this function can
    // answer them without a modal loop.
    if (!m_services.runDialog)
        m_services.runDialog = [](QDialog& dialog) { return dialog.exec(); };
    m_selection = std::make_unique<EngineCurrentSelection>(m_state);

    setObjectName(QStringLiteral("MainForm"));
    // The areas come before createLayout and createCommands, which ask them for their tab pages
    // and let them connect their commands.
    m_database = new DatabaseArea(*this);
    m_tablesGrid = new TablesGridArea(*this);
    m_fieldsGrid = new FieldsGridArea(*this);
    m_inspectors = new InspectorsArea(*this);
    m_codeTab = new CodeTabArea(*this);
    m_generation = new GenerationArea(*this);
    // Takes the process runner settled above, so it cannot move ahead of the service defaults.
    m_startUpCommands = new BackgroundCommands(processRunner(), this);
    m_reports = new ReportsArea(*this);
    m_security = new SecurityArea(*this);
    m_options = new OptionsArea(*this);
    m_webColorDialog = new TWebColordlg(this);
    m_searchDialogs = new EditSearchDialogs(this, [this](QDialog& dialog) { return runDialog(dialog); });
    m_searchDialogs->setDefaultView(m_codeTab->smEvent());
    m_webColorDialog->prompter = m_services.prompter;

    createLayout();
    createCommands();
    RelationshipsPanel::of(*this);
    createStatusBar();
    createTimers();
    m_options->connectPreview();
    resize(1280, 800);

    m_messages = new platform::MessageReceiver(this);
    // The handler is looked up on arrival and copied out of the map, so it may register a
    // successor for its own number while it runs. Numbers without a handler are dropped.
    connect(m_messages, &platform::MessageReceiver::messagePosted, this,
            [this](int message, qint64 wParam, qint64 lParam) {
                const auto handler = m_messageHandlers.value(message);
                if (handler)
                    guarded([&] { handler(wParam, lParam); });
            });
    // The first parameter is the tab index in PageControl1; the second is ignored.
    setMessageHandler(WM_USER + 104, [this](qint64 wParam, qint64) { PageMessage(int(wParam)); });

    // Every state other than active counts as deactivation, hidden and suspended included.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState applicationState) {
                if (applicationState == Qt::ApplicationActive)
                    ApplicationEvents1Activate();
                else
                    ApplicationEvents1Deactivate();
            });

    // Has to be last, because its steps use commands, timers, status panels and areas by name or
    // pointer.
    FormCreate();
}

// This body runs while the child objects still exist. QObject deletes them only after the members,
// m_state among them, are gone, so the areas are detached and their engine objects released here.
TMainForm::~TMainForm()
{
    for (MainFormArea* area : findChildren<MainFormArea*>(Qt::FindDirectChildrenOnly))
        area->detachFromWindow();
    FormDestroy();
}

// ---------------------------------------------------------------- layout

void TMainForm::createLayout()
{
    // Holds the grids, the settings and an invisible page; commands switch between the first two.
    // PageControl1Change treats the table and field commands as usable only while the grids page
    // is current.
    m_pcMain = new QStackedWidget(this);
    m_pcMain->setObjectName(QStringLiteral("pcMain"));

    m_tsGrids = new QWidget;
    m_tsGrids->setObjectName(QStringLiteral("tsGrids"));
    m_pageControl1 = new QTabWidget(m_tsGrids);
    m_pageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The order of these calls fixes the indexes that PageMessage takes: 0 is Tables, 1 Fields, 2
    // Table, 3 Unsupported Fields, 4 Code and 5 Charts.
    m_pageControl1->addTab(m_tablesGrid->TabTables(), tr("Tables"));
    m_pageControl1->addTab(m_fieldsGrid->TabFields(), tr("Fields"));
    m_pageControl1->addTab(m_inspectors->TabTable(), tr("Table"));
    m_pageControl1->addTab(m_fieldsGrid->TabUnsupFields(), tr("Unsupported Fields"));
    m_pageControl1->addTab(m_codeTab->TabEvents(),
                           tr("Code (Server Events, Client Scripts and Custom Templates)"));
    m_pageControl1->addTab(m_reports->TabCharts(), tr("Charts"));
    auto* gridsLayout = new QVBoxLayout(m_tsGrids);
    gridsLayout->setContentsMargins(0, 0, 0, 0);
    gridsLayout->addWidget(m_pageControl1);

    m_tsSettings = new QWidget;
    m_tsSettings->setObjectName(QStringLiteral("tsSettings"));
    m_pageControl2 = new QTabWidget(m_tsSettings);
    m_pageControl2->setObjectName(QStringLiteral("PageControl2"));
    m_pageControl2->addTab(m_database->TabDatabase(), tr("Database"));
    m_pageControl2->addTab(m_generation->TabGenerate(), tr("Generate"));
    m_pageControl2->addTab(m_options->TabHTML(), tr("HTML"));
    m_pageControl2->addTab(m_options->TabASP(), tr("ASP.NET"));
    m_pageControl2->addTab(m_security->TabSecurity(), tr("Security"));
    auto* settingsLayout = new QVBoxLayout(m_tsSettings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addWidget(m_pageControl2);

    m_tsInvisible = new QWidget;
    m_tsInvisible->setObjectName(QStringLiteral("tsInvisible"));
    auto* charsets = new QTreeWidget(m_tsInvisible);
    charsets->setObjectName(QStringLiteral("LMDListBox1"));
    charsets->setColumnCount(3);

    m_pcMain->addWidget(m_tsGrids);
    m_pcMain->addWidget(m_tsSettings);
    m_pcMain->addWidget(m_tsInvisible);

    // The settings host fills the window; the Database pane docks beside it.
    auto* settingsPanel = new QWidget(this);
    settingsPanel->setObjectName(QStringLiteral("dpSettings"));
    auto* panelLayout = new QVBoxLayout(settingsPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_pcMain);
    setCentralWidget(settingsPanel);

    m_dpDatabase = new QDockWidget(tr("Database"), this);
    // saveState and restoreState recognise docks and bars by object name, so changing one loses
    // its place in layouts already stored.
    m_dpDatabase->setObjectName(QStringLiteral("dpDatabase"));
    m_dpDatabase->setWidget(m_database->plTreeView());
    addDockWidget(Qt::LeftDockWidgetArea, m_dpDatabase);

    m_dpRelationships = new QDockWidget(tr("Master/Detail"), this);
    m_dpRelationships->setObjectName(QStringLiteral("dpRelationships"));
    addDockWidget(Qt::BottomDockWidgetArea, m_dpRelationships);

    // Connected only after the tabs are in, since adding the first tab emits currentChanged and
    // would run the page handlers on a half-built window.
    connect(m_pageControl1, &QTabWidget::currentChanged, this,
            [this] { guarded([this] { PageControl1Change(); }); });
    connect(m_pageControl2, &QTabWidget::currentChanged, this,
            [this] { guarded([this] { PageControl2Change(); }); });
    // Shares the tab handler, because which commands apply depends on both the page of the stack
    // and the tab within it.
    connect(m_pcMain, &QStackedWidget::currentChanged, this,
            [this] { guarded([this] { PageControl1Change(); }); });
}

// Creates the action, files it under its name and returns it; placing it in a menu or bar is up to
// the caller. A command starts out with no handler, and updateCommandStates keeps it disabled
// until setCommandHandler supplies one.
QAction* TMainForm::addCommand(const QString& name, const QString& caption, const QKeySequence& shortcut,
                               const QString& hint)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // Without a hint the caption serves, minus its mnemonic marks: "Save &As..." gives the tip
    // "Save As...".
    const QString tip = hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint;
    action->setToolTip(tip);
    action->setStatusTip(tip);
    connect(action, &QAction::triggered, this, [this, name] {
        // Looked up at each trigger, not when connecting, so handlers can be set later or
        // replaced. The copy keeps the running handler alive if it replaces itself.
        const auto handler = m_handlers.value(name);
        if (handler)
            guarded(handler);
    });
    m_commands.insert(name, action);
    return action;
}

void TMainForm::createCommands()
{
    // Project menu.
    QMenu* fileMenu = menuBar()->addMenu(tr("&Project"));
    fileMenu->setObjectName(QStringLiteral("FileMenu"));
    // Filed by object name so that menu() can hand it to other parts of the window.
    m_menus.insert(QStringLiteral("FileMenu"), fileMenu);
    fileMenu->addAction(addCommand(QStringLiteral("FileNewItem"), tr("&New"), QKeySequence::New));
    fileMenu->addAction(addCommand(QStringLiteral("FileOpenItem"), tr("&Open..."), QKeySequence::Open));
    fileMenu->addAction(addCommand(QStringLiteral("FileOpenItem2"), tr("Open without Auto Sync...")));
    QMenu* recent = fileMenu->addMenu(tr("Recent Files"));
    recent->setObjectName(QStringLiteral("MRUList"));
    // Starts empty; updateCommandStates keeps it disabled until there is an engine and at least
    // one recent file.
    m_menus.insert(QStringLiteral("MRUList"), recent);
    fileMenu->addSeparator();
    fileMenu->addAction(addCommand(QStringLiteral("FileSaveItem"), tr("&Save"), QKeySequence::Save));
    fileMenu->addAction(
        addCommand(QStringLiteral("FileSaveAsItem"), tr("Save &As..."), QKeySequence::SaveAs));
    fileMenu->addAction(addCommand(QStringLiteral("dxBarBtnSaveCopy"), tr("Save a Copy...")));
    fileMenu->addAction(addCommand(QStringLiteral("SaveDefault1"), tr("Save Default")));
    fileMenu->addAction(addCommand(QStringLiteral("Close1"), tr("&Close")));
    fileMenu->addSeparator();
    fileMenu->addAction(addCommand(QStringLiteral("dxBarBtnHistory"), tr("History")));
    fileMenu->addAction(addCommand(QStringLiteral("dxBarBtnImport"), tr("&Import...")));
    fileMenu->addSeparator();
    fileMenu->addAction(addCommand(QStringLiteral("FileExitItem"), tr("E&xit"), QKeySequence::Quit));
    // Refreshed each time it opens, as the window's state may have changed since.
    connect(fileMenu, &QMenu::aboutToShow, this, [this] { guarded([this] { FileMenuPopup(); }); });

    // View menu.
    QMenu* viewMenu = menuBar()->addMenu(tr("&View"));
    viewMenu->setObjectName(QStringLiteral("ViewMenu"));
    m_menus.insert(QStringLiteral("ViewMenu"), viewMenu);
    QAction* showTree = addCommand(QStringLiteral("dxBarBtnShowTView"), tr("Database"), {}, tr("Database"));
    // Checked to match the dock, which is visible in the default layout. The visibilityChanged
    // connection below keeps the two in step.
    showTree->setCheckable(true);
    showTree->setChecked(true);
    viewMenu->addAction(showTree);
    QAction* loadedOnly =
        addCommand(QStringLiteral("dxBarBtnShowLoadedTablesOnly"), tr("Show Loaded Tables Only"));
    loadedOnly->setCheckable(true);
    viewMenu->addAction(loadedOnly);
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnTables"), tr("Tables")));
    viewMenu->addSeparator();
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnDbs"), tr("Select Database")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnHTML"), tr("HTML Settings")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnCode"), tr("ASP.NET Settings")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnCodeGeneral"), tr("ASP.NET General Settings")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnScriptListOption"), tr("Page Options (Global)")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnEmailSettings"), tr("Email Settings")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnHTMLGeneral"), tr("HTML General Settings")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnTbl"), tr("Theme")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnSecu"), tr("Security")));
    viewMenu->addSeparator();
    for (const auto& [name, caption] :
         {std::pair{"dxBarBtnViewTag", "View Tag"}, {"dxBarBtnEditTag", "Edit Tag"}}) {
        QAction* toggle = addCommand(QString::fromLatin1(name), tr(caption));
        toggle->setCheckable(true);
        toggle->setChecked(true);
        viewMenu->addAction(toggle);
    }
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnTableOptions"), tr("Table-specific Options")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnMasterDetail"), tr("Master/Detail")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnRelationships"), tr("Relationships")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnRptTblSettings"), tr("Report Table Settings")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnRptFldSettings"), tr("Report Field Settings")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnReportColors"), tr("Report Colors")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnXMLSettings"), tr("XML Settings")));
    viewMenu->addAction(addCommand(QStringLiteral("dxBarBtnStyles"), tr("Styles")));
    connect(viewMenu, &QMenu::aboutToShow, this, [this] { guarded([this] { ViewMenuPopup(); }); });

    // Tools menu.
    QMenu* toolsMenu = menuBar()->addMenu(tr("&Tools"));
    toolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
    m_menus.insert(QStringLiteral("ToolsMenu"), toolsMenu);
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnGenerateAll"), tr("Generate All Scripts"),
                                    QKeySequence(Qt::Key_F9)));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnGenerateLast"),
                                    tr("Generate Last Selected Files"), QKeySequence(Qt::CTRL | Qt::Key_F9)));
    toolsMenu->addSeparator();
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnSync"), tr("Synchronize")));
    QAction* autoSync = addCommand(QStringLiteral("dxBarBtnAutoSync"), tr("Auto Synchronize"));
    autoSync->setCheckable(true);
    toolsMenu->addAction(autoSync);
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnSortTables"), tr("Sort Tables Alphabetically")));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnCopyTableSettings"), tr("Copy Table Settings")));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnCopyFieldSettings"), tr("Copy Field Settings")));
    // Gets no menu entry. It is reached by name through command(), and its handler works on the
    // row of an open settings dialog.
    addCommand(QStringLiteral("dxBarBtnDeleteSetting"), tr("Delete"));
    toolsMenu->addSeparator();
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnCompat"), tr("Compatibility Properties")));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnLanguages"), tr("Languages")));
    toolsMenu->addAction(
        addCommand(QStringLiteral("dxBarBtnCaptions"), tr("Multi-Language Property Editor")));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnLocale"), tr("Locale Settings")));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnMenuEditor"), tr("Menu Editor")));
    toolsMenu->addSeparator();
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnCustomSettings"), tr("Advanced Settings")));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnAddPackage"), tr("NuGet &Packages")));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnNpmPackages"), tr("npm packages")));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnComposer"), tr("Composer")));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnScripts"), tr("Scripts and Stylesheets")));
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnExtensions"), tr("Extensions")));
    toolsMenu->addSeparator();
    toolsMenu->addAction(addCommand(QStringLiteral("dxBarBtnUpdateTemplate"), tr("Update Template")));
    connect(toolsMenu, &QMenu::aboutToShow, this, [this] { guarded([this] { updateCommandStates(); }); });

    // Git menu.
    QMenu* gitMenu = menuBar()->addMenu(tr("&Git"));
    gitMenu->setObjectName(QStringLiteral("GitMenu"));
    m_menus.insert(QStringLiteral("GitMenu"), gitMenu);
    gitMenu->addAction(addCommand(QStringLiteral("dxBarBtnGitFetch"), tr("Fetch")));
    gitMenu->addAction(addCommand(QStringLiteral("dxBarBtnGitPull"), tr("Pull")));
    gitMenu->addAction(addCommand(QStringLiteral("dxBarBtnGitPush"), tr("Push")));
    gitMenu->addAction(addCommand(QStringLiteral("dxBarBtnGitSync"), tr("Sync")));
    // Disables the menu as a whole. updateCommandStates touches only the actions inside it, so
    // setting handlers for them does not open the menu; that takes a setEnabled on the menu
    // itself.
    gitMenu->setEnabled(false);

    // Help menu.
    QMenu* helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    m_menus.insert(QStringLiteral("HelpMenu"), helpMenu);
    helpMenu->addAction(
        addCommand(QStringLiteral("HelpContentsItem"), tr("&Contents"), QKeySequence::HelpContents));
    helpMenu->addAction(
        addCommand(QStringLiteral("dxBarBtnHPage"), tr("Tavrin &Home Page"), {}, tr("Tavrin Home Page")));
    helpMenu->addAction(addCommand(QStringLiteral("AMCustomAboutDialog1"), tr("About Tavrin")));

    // Generate and the page buttons.
    QAction* generate =
        addCommand(QStringLiteral("dxBarBtnGen"), tr("Generate ASP.NET"), {}, tr("Generate ASP.NET"));

    // Toolbars, as the stored layout names them.
    const QStringList bars{
        QStringLiteral("Main"),        QStringLiteral("Project"),  QStringLiteral("Value"),
        QStringLiteral("View As"),     QStringLiteral("Edit Tag"), QStringLiteral("Relationships"),
        QStringLiteral("LookupTable"), QStringLiteral("Editor"),   QStringLiteral("Chart")};
    for (const QString& name : bars) {
        QToolBar* bar = addToolBar(name);
        // "View As" becomes BarViewAs, the name that stored layouts refer to, while m_toolbars
        // keeps the name with its space.
        bar->setObjectName(QStringLiteral("Bar") + QString(name).remove(QLatin1Char(' ')));
        m_toolbars.insert(name, bar);
    }
    // The project commands carry the platform's own pictures for their kind of work.
    for (const auto& [name, picture] : {std::pair{"FileNewItem", QStyle::SP_FileIcon},
                                        {"FileOpenItem", QStyle::SP_DialogOpenButton},
                                        {"FileSaveItem", QStyle::SP_DialogSaveButton},
                                        {"FileSaveAsItem", QStyle::SP_DriveFDIcon},
                                        {"Close1", QStyle::SP_DialogCloseButton},
                                        {"dxBarBtnHistory", QStyle::SP_FileDialogDetailedView},
                                        {"dxBarBtnImport", QStyle::SP_ArrowDown},
                                        {"FileExitItem", QStyle::SP_DialogCancelButton}})
        command(QString::fromLatin1(name))->setIcon(style()->standardIcon(picture));
    QToolBar* mainBar = m_toolbars.value(QStringLiteral("Main"));
    mainBar->addAction(command(QStringLiteral("FileNewItem")));
    mainBar->addAction(command(QStringLiteral("FileOpenItem")));
    mainBar->addAction(command(QStringLiteral("FileSaveItem")));
    mainBar->addSeparator();
    mainBar->addAction(command(QStringLiteral("dxBarBtnShowTView")));
    mainBar->addAction(command(QStringLiteral("dxBarBtnTables")));
    mainBar->addAction(command(QStringLiteral("dxBarBtnDbs")));
    mainBar->addAction(command(QStringLiteral("dxBarBtnHTML")));
    mainBar->addAction(command(QStringLiteral("dxBarBtnCode")));
    mainBar->addAction(command(QStringLiteral("dxBarBtnSecu")));
    mainBar->addSeparator();
    mainBar->addAction(generate);
    QToolBar* projectBar = m_toolbars.value(QStringLiteral("Project"));
    projectBar->addAction(command(QStringLiteral("FileSaveAsItem")));
    projectBar->addAction(command(QStringLiteral("Close1")));
    projectBar->addAction(command(QStringLiteral("dxBarBtnHistory")));
    projectBar->addAction(command(QStringLiteral("dxBarBtnImport")));
    projectBar->addAction(command(QStringLiteral("dxBarBtnShowLoadedTablesOnly")));
    QToolBar* viewAsBar = m_toolbars.value(QStringLiteral("View As"));
    viewAsBar->addAction(command(QStringLiteral("dxBarBtnViewTag")));
    viewAsBar->addAction(command(QStringLiteral("dxBarBtnEditTag")));
    viewAsBar->addAction(command(QStringLiteral("dxBarBtnTableOptions")));
    QToolBar* relationshipsBar = m_toolbars.value(QStringLiteral("Relationships"));
    relationshipsBar->addAction(command(QStringLiteral("dxBarBtnMasterDetail")));
    relationshipsBar->addAction(command(QStringLiteral("dxBarBtnRelationships")));
    // Captions fit the bars on one row; the menus show the pictures beside them.
    for (QToolBar* bar : std::as_const(m_toolbars))
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Bars whose buttons come with later areas stay out of sight until then.
    for (QToolBar* bar : std::as_const(m_toolbars))
        if (bar->actions().isEmpty())
            bar->hide();

    // Which commands need what.
    m_needsEngine = {QStringLiteral("FileNewItem"),
                     QStringLiteral("FileOpenItem"),
                     QStringLiteral("FileOpenItem2"),
                     QStringLiteral("FileSaveItem"),
                     QStringLiteral("FileSaveAsItem"),
                     QStringLiteral("dxBarBtnSaveCopy"),
                     QStringLiteral("SaveDefault1"),
                     QStringLiteral("Close1"),
                     QStringLiteral("dxBarBtnHistory"),
                     QStringLiteral("dxBarBtnImport"),
                     QStringLiteral("dxBarBtnShowLoadedTablesOnly"),
                     QStringLiteral("dxBarBtnGenerateAll"),
                     QStringLiteral("dxBarBtnGenerateLast"),
                     QStringLiteral("dxBarBtnSync"),
                     QStringLiteral("dxBarBtnAutoSync"),
                     QStringLiteral("dxBarBtnSortTables"),
                     QStringLiteral("dxBarBtnCopyTableSettings"),
                     QStringLiteral("dxBarBtnCopyFieldSettings"),
                     QStringLiteral("dxBarBtnCompat"),
                     QStringLiteral("dxBarBtnLanguages"),
                     QStringLiteral("dxBarBtnCaptions"),
                     QStringLiteral("dxBarBtnLocale"),
                     QStringLiteral("dxBarBtnMenuEditor"),
                     QStringLiteral("dxBarBtnAddPackage"),
                     QStringLiteral("dxBarBtnNpmPackages"),
                     QStringLiteral("dxBarBtnScripts"),
                     QStringLiteral("dxBarBtnGen"),
                     QStringLiteral("dxBarBtnGitFetch"),
                     QStringLiteral("dxBarBtnGitPull"),
                     QStringLiteral("dxBarBtnGitPush"),
                     QStringLiteral("dxBarBtnGitSync")};
    // Every name here is also in m_needsEngine, so these commands need both an engine and an open
    // project.
    m_needsProject = {QStringLiteral("FileSaveItem"),     QStringLiteral("FileSaveAsItem"),
                      QStringLiteral("dxBarBtnSaveCopy"), QStringLiteral("SaveDefault1"),
                      QStringLiteral("Close1"),           QStringLiteral("dxBarBtnImport")};

    // Handlers of this window's own commands.
    setCommandHandler(QStringLiteral("FileNewItem"), [this] { FileNew(); });
    // The argument separates the two open commands: 0 belongs to "Open without Auto Sync", and -1
    // is the plain open, which the command-line start passes to OpenProjFile too.
    setCommandHandler(QStringLiteral("FileOpenItem"), [this] { FileOpen(-1); });
    setCommandHandler(QStringLiteral("FileOpenItem2"), [this] { FileOpen(0); });
    setCommandHandler(QStringLiteral("FileSaveItem"), [this] { FileSave(); });
    setCommandHandler(QStringLiteral("FileSaveAsItem"), [this] { SaveProjAs(); });
    setCommandHandler(QStringLiteral("dxBarBtnSaveCopy"), [this] { dxBarBtnSaveCopyClick(); });
    setCommandHandler(QStringLiteral("SaveDefault1"), [this] { SaveDefault1Click(); });
    setCommandHandler(QStringLiteral("Close1"), [this] { CloseProj(false); });
    setCommandHandler(QStringLiteral("dxBarBtnHistory"), [this] { dxBarBtnHistoryClick(); });
    setCommandHandler(QStringLiteral("dxBarBtnMenuEditor"), [this] { dxBarBtnMenuEditorClick(); });
    setCommandHandler(QStringLiteral("dxBarBtnCaptions"), [this] { ShowPropertyEditor(1); });
    setCommandHandler(QStringLiteral("dxBarBtnImport"), [this] { dxBarBtnImportClick(); });
    setCommandHandler(QStringLiteral("FileExitItem"), [this] { FileExit(); });
    setCommandHandler(QStringLiteral("dxBarBtnShowTView"), [this] {
        m_dpDatabase->setVisible(command(QStringLiteral("dxBarBtnShowTView"))->isChecked());
    });
    // Minimising or hiding the window also hides the dock, and that must not clear the check mark.
    // setChecked does not emit triggered, so the command's handler is not run in return.
    connect(m_dpDatabase, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!isMinimized() && isVisible())
            command(QStringLiteral("dxBarBtnShowTView"))->setChecked(visible);
    });
    setCommandHandler(QStringLiteral("dxBarBtnDbs"), [this] {
        m_pcMain->setCurrentWidget(m_tsSettings);
        m_pageControl2->setCurrentWidget(m_database->TabDatabase());
        // Called outright because setCurrentWidget emits nothing when the Database tab is already
        // current, and the page would then keep old contents.
        m_database->TabDatabaseShow();
    });
    // Builds a handler that brings up the settings page and then the given tab. The handler keeps
    // the bare pointer, so the tab must live as long as the command can be triggered.
    const auto showSettingsTab = [this](QWidget* tab) {
        return [this, tab] {
            m_pcMain->setCurrentWidget(m_tsSettings);
            m_pageControl2->setCurrentWidget(tab);
        };
    };
    setCommandHandler(QStringLiteral("dxBarBtnCode"), showSettingsTab(m_options->TabASP()));
    setCommandHandler(QStringLiteral("dxBarBtnHTML"), showSettingsTab(m_options->TabHTML()));
    setCommandHandler(QStringLiteral("dxBarBtnSecu"), showSettingsTab(m_security->TabSecurity()));
    setCommandHandler(QStringLiteral("dxBarBtnGen"), showSettingsTab(m_generation->TabGenerate()));
    m_generation->connectCommands();
    setCommandHandler(QStringLiteral("dxBarBtnExtensions"), [this] { dxBarBtnExtClick(*this); });
    // A function instead of a dialog: each call makes a new one, owned by whoever called.
    m_fieldsGrid->setExtensionDialog([this] { return std::make_unique<ExtensionTagDialog>(*this); });
    m_options->connectCommands();
    setCommandHandler(QStringLiteral("HelpContentsItem"), [this] { HelpContentsItemClick(); });
    setCommandHandler(QStringLiteral("dxBarBtnDeleteSetting"), [this] { dxBarBtnDeleteSettingClick(); });
    setCommandHandler(QStringLiteral("dxBarBtnHPage"), [this] { dxBarBtnHPageClick(); });
    setCommandHandler(QStringLiteral("AMCustomAboutDialog1"), [this] { showAbout(); });
    addCommand(QStringLiteral("dxBarButton3"), tr("New Button"));
    setCommandHandler(QStringLiteral("dxBarButton3"), [this] { dxBarButton3Click(); });
}

void TMainForm::createStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // Least widths in pixels, with 0 for none. Panel 0 is for git, 1 the database, 2 the table, 3
    // the field and 4 the hint, which takes the remaining width.
    const int widths[] = {160, 200, 220, 200, 0};
    for (int index = 0; index < 5; ++index) {
        StatusPanel panel;
        panel.widget = new QWidget(statusBar());
        panel.widget->setObjectName(QStringLiteral("StatusPanel%1").arg(index));
        auto* layout = new QHBoxLayout(panel.widget);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(4);
        panel.icon = new QLabel(panel.widget);
        panel.icon->setFixedSize(16, 16);
        panel.label = new QLabel(panel.widget);
        layout->addWidget(panel.icon);
        layout->addWidget(panel.label, 1);
        if (widths[index] > 0)
            panel.widget->setMinimumWidth(widths[index]);
        if (index == 4)
            statusBar()->addWidget(panel.widget, 1);
        else
            statusBar()->addWidget(panel.widget);
        // The list stores a copy of the pointers; the widgets themselves belong to the status bar.
        m_panels.append(panel);
    }
    // Panel 0 holds the git state; it shows only while git is offered.
    m_panels[0].widget->setVisible(false);
    // A plain QWidget has no click signal, so eventFilter watches for the mouse release.
    m_panels[0].widget->installEventFilter(this);
    m_panels[0].widget->setToolTip(tr("Synchronize Changes"));
}

void TMainForm::createTimers()
{
    // Each entry gives the name, the interval in milliseconds and whether it fires once.
    // FetchTimer's 180000 is three minutes. Nothing is started here: a timer runs only after some
    // code calls start.
    const std::tuple<const char*, int, bool> timers[] = {
        {"Timer1", 5000, false},      {"Timer2", 50, true},  {"Timer3", 250, true},
        {"Timer4", 500, true},        {"Timer5", 250, true}, {"SearchTreeViewTimer", 250, true},
        {"FetchTimer", 180000, false}};
    for (const auto& [name, interval, singleShot] : timers) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        timer->setSingleShot(singleShot);
        m_timers.insert(timer->objectName(), timer);
    }
    // Timer1 repeats by its definition, so its handler has to stop it after the first tick.
    connect(timer(QStringLiteral("Timer1")), &QTimer::timeout, this,
            [this] { guarded([this] { Timer1Timer(); }); });
    connect(timer(QStringLiteral("Timer3")), &QTimer::timeout, this,
            [this] { guarded([this] { m_codeTab->Timer3Timer(); }); });
    connect(timer(QStringLiteral("Timer4")), &QTimer::timeout, this,
            [this] { guarded([this] { Timer4Timer(); }); });
    connect(timer(QStringLiteral("FetchTimer")), &QTimer::timeout, this,
            [this] { guarded([this] { m_generation->FetchTimerTimer(); }); });
}

// ---------------------------------------------------------------- commands

QAction* TMainForm::command(const QString& name) const
{
    // An unknown name gives a null pointer. Many callers in this class use the result unchecked,
    // so a command renamed in createCommands has to be renamed in those calls as well.
    return m_commands.value(name);
}

QMenu* TMainForm::menu(const QString& name) const
{
    return m_menus.value(name);
}

QToolBar* TMainForm::toolbar(const QString& name) const
{
    return m_toolbars.value(name);
}

QTimer* TMainForm::timer(const QString& name) const
{
    return m_timers.value(name);
}

// A later handler replaces the earlier one. The states are worked out again at once, since having
// a handler is the first condition for being enabled. An empty function counts as a handler too:
// the command would be enabled and do nothing.
void TMainForm::setCommandHandler(const QString& name, const std::function<void()>& handler)
{
    m_handlers.insert(name, handler);
    updateCommandStates();
}

// Recomputes every command from scratch, so it can be called at any time and as often as needed.
// Call it after changing the engine, the project, m_switchedOff or the recent files; none of these
// does so by itself.
void TMainForm::updateCommandStates()
{
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it) {
        const QString& name = it.key();
        // m_switchedOff is the temporary veto of the current page. It is kept apart from the
        // handlers so that PageControl1Change can lift it without registering anything again.
        bool enabled = m_handlers.contains(name) && !m_switchedOff.contains(name);
        if (m_needsEngine.contains(name) && !m_state.hasEngine())
            enabled = false;
        if (m_needsProject.contains(name) && !m_state.hasProject())
            enabled = false;
        it.value()->setEnabled(enabled);
    }
    if (QMenu* recent = menu(QStringLiteral("MRUList")))
        recent->setEnabled(m_state.hasEngine() && !m_recentFiles.isEmpty());
}

// Wraps the window's event handlers, because an exception must not travel through Qt's event loop.
bool TMainForm::guarded(const std::function<void()>& body)
{
    return runGuarded(prompter(), body);
}

bool TMainForm::runStep(const std::function<void()>& step)
{
    return guarded(step);
}

// ---------------------------------------------------------------- settings

QString TMainForm::settingsPath()
{
    return platform::SettingsStore::defaultBasePath();
}

QString TMainForm::readSetting(const QString& section, const QString& key, const QString& fallback) const
{
    try {
        return settings().readString(section, key, fallback);
    } catch (const std::exception&) {
        return fallback; // settings reads never fail; the default stands in
    }
}

// Unlike readSetting, this lets a failing store throw to the caller.
void TMainForm::writeSetting(const QString& section, const QString& key, const QString& value)
{
    settings().writeString(section, key, value);
}

bool TMainForm::deleteSetting(const QString& section, const QString& key)
{
    return settings().deleteValue(section, key);
}

// A store that cannot be read counts as having no layout, which makes FormCreate arrange the bars
// itself.
bool TMainForm::HasMenuLayoutKey() const
{
    try {
        return settings().sectionExists(QStringLiteral("Menu"));
    } catch (const std::exception&) {
        return false;
    }
}

void TMainForm::loadToolbarLayout()
{
    // restoreState only places bars and docks that already exist, so this must run after
    // createLayout and createCommands. An empty value leaves the present arrangement alone.
    const QByteArray layout = settings().registry().readBinary(
        platform::RegRoot::CurrentUser, settings().keyPath(QStringLiteral("Menu")), toolbarLayoutValue);
    if (!layout.isEmpty())
        restoreState(layout);
}

void TMainForm::saveToolbarLayout()
{
    // Writing this value also creates the "Menu" section that HasMenuLayoutKey looks for at the
    // next start.
    settings().registry().writeBinary(platform::RegRoot::CurrentUser,
                                      settings().keyPath(QStringLiteral("Menu")), toolbarLayoutValue,
                                      saveState());
}

void TMainForm::ArrangeToolbars()
{
    // The first row keeps the main bars; every other bar follows on a second
    // row, side by side from the left.
    const QStringList firstRow{QStringLiteral("Main"), QStringLiteral("Project")};
    bool breakAdded = false;
    for (const QString& name :
         {QStringLiteral("Main"), QStringLiteral("Project"), QStringLiteral("Value"),
          QStringLiteral("View As"), QStringLiteral("Edit Tag"), QStringLiteral("Relationships"),
          QStringLiteral("LookupTable"), QStringLiteral("Editor"), QStringLiteral("Chart")}) {
        QToolBar* bar = toolbar(name);
        if (!bar)
            continue;
        // The break goes in once, before the first name outside the first row. Main and Project
        // end up on row one, and Value and all later bars on row two.
        if (!firstRow.contains(name) && !breakAdded) {
            addToolBarBreak(Qt::TopToolBarArea);
            breakAdded = true;
        }
        // For a bar already in the window, addToolBar moves it to the end of the area, so walking
        // the names in order produces that order.
        addToolBar(Qt::TopToolBarArea, bar);
    }
}

CommandOutput TMainForm::runCommand(const QString& program, const QStringList& arguments,
                                    const QString& folder, std::chrono::milliseconds timeout) const
{
    // Before the generation area exists an empty environment map is passed, so the method does not
    // depend on how far the constructor has come.
    return RunCommandCapture(processRunner(), program, arguments, folder, timeout,
                             m_generation ? m_generation->childEnvironment(program)
                                          : QMap<QString, QString>());
}

// Two settings come before the real test. IsConnectedToInternet off means offline at once;
// otherwise CheckInternetConnection off means online without looking. Only with both on, which is
// the default, does systemOnline decide.
bool TMainForm::IsInternetAvailable() const
{
    if (!TextToBool(
            readSetting(generalSection, QStringLiteral("IsConnectedToInternet"), QStringLiteral("True"))))
        return false;
    if (!TextToBool(
            readSetting(generalSection, QStringLiteral("CheckInternetConnection"), QStringLiteral("True"))))
        return true;
    return m_services.systemOnline();
}

// Must be called after m_state.fen is set, and does nothing without it. FormDestroy takes both
// interfaces away again before the engine goes.
void TMainForm::connectAreasToEngine()
{
    // The areas that keep an engine interface of their own get it here, once
    // the engine exists; each reads FEN.Project afresh on every call.
    if (!m_state.fen)
        return;
    m_database->setDatabaseEngine(std::make_shared<ClientDatabaseEngine>(m_state.fen));
    DatabasePane::of(*this).setEngine(std::make_shared<ClientObjectTreeEngine>(m_state.fen));
}

void TMainForm::exitProgram(int code)
{
    m_services.exitProgram(code);
}

bool TMainForm::hasWebEngine() const
{
    return m_services.webEngineAvailable && m_services.webEngineAvailable();
}

int TMainForm::runDialog(QDialog& dialog) const
{
    return m_services.runDialog(dialog);
}

// ---------------------------------------------------------------- life cycle

void TMainForm::FormCreate()
{
    // Each step is guarded on its own: one failing step shows its error and
    // the rest of the window still comes up.
    runStep([this] {
        m_state.fillFixedLists();
        const QString mode =
            readSetting(generalSection, QStringLiteral("ScrollbarMode"), QStringLiteral("Default"));
        // The position in the list is the number applyScrollBarMode switches on, so the order of
        // scrollBarModes matters. A text not in the list, such as "touch" for "Touch", gives -1
        // and leaves the mode as it was.
        const qsizetype index = m_state.scrollBarModes.indexOf(mode); // the comparison keeps the case
        if (index >= 0) {
            m_scrollBarMode = int(index);
            applyScrollBarMode(this);
        }
    });
    runStep([this] {
        setWindowTitle(QString::fromLatin1(ApplicationTitle));
        command(QStringLiteral("dxBarBtnHPage"))->setText(tr("Tavrin &Home Page"));
        command(QStringLiteral("dxBarBtnHPage"))->setToolTip(tr("Tavrin Home Page"));
        command(QStringLiteral("dxBarBtnGen"))->setText(tr("Generate ASP.NET"));
        command(QStringLiteral("dxBarBtnGen"))->setToolTip(tr("Generate ASP.NET"));
        m_pageControl2->setTabText(m_pageControl2->indexOf(m_options->TabASP()), tr("ASP.NET"));
    });
    runStep([this] {
        m_options->showFirstHtmlPage();
        m_pageControl1->setCurrentWidget(m_tablesGrid->TabTables());
        m_pageControl2->setCurrentWidget(m_database->TabDatabase());
    });
    runStep([this] {
        // Comes before the working folder is chosen below, since the default folder name contains
        // version.year.
        m_state.setVersion(QString::fromLatin1(VersionText));
        m_state.version.documentationBase = readSetting(generalSection, QStringLiteral("HelpBaseUrl"),
                                                        QString::fromLatin1(documentationAddress));
    });
    runStep([this] {
        m_options->showFirstOptionsPage();
        if (auto* hint = m_database->TabDatabase()->findChild<QLabel*>(QStringLiteral("lciDbPathHint")))
            hint->setText(tr("(relative to wwwroot)"));
        for (const auto& [name, caption] : {std::pair{"dxBarBtnCode", "ASP.NET Settings"},
                                            {"dxBarBtnCodeGeneral", "ASP.NET General Settings"}}) {
            command(QString::fromLatin1(name))->setText(tr(caption));
            command(QString::fromLatin1(name))->setToolTip(tr(caption));
        }
        command(QStringLiteral("dxBarBtnAddPackage"))->setText(tr("NuGet &Packages"));
        command(QStringLiteral("dxBarBtnComposer"))->setVisible(false);
    });
    runStep([this] {
        command(QStringLiteral("dxBarBtnMasterDetail"))->setVisible(false);
        m_dpRelationships->show();
        for (const char* name :
             {"dxBarBtnRptTblSettings", "dxBarBtnRptFldSettings", "dxBarBtnReportColors", "dxBarBtnCompat"})
            command(QString::fromLatin1(name))->setVisible(false);
        m_fieldsGrid->LoadAutoUpdateValues();
    });
    runStep([this] {
        // main passes this box to the prompter only after the constructor has returned, so errors
        // reported by the steps of FormCreate are shown without it.
        m_messageBox = new TvyMessageBoxDlg(this);
        m_messageBox->MessageSpacing = 5;
        m_messageBox->ShowAgainBox = true;
        m_state.resetShowAgain();
        m_state.projectObjects.clear();
    });
    runStep([this] {
        m_pcMain->setCurrentWidget(m_tsSettings);
        m_fieldsGrid->dpEditTag()->show();
        m_fieldsGrid->dpLookupTable()->hide();
        m_fieldsGrid->dpUserValues()->hide();
        // The window opens on the settings page, where table and field commands have no target.
        // PageControl1Change later lifts the veto on five of these names; dxBarBtnRptFldSettings
        // and dxBarBtnXMLSettings are not among the ones it handles.
        for (const char* name :
             {"dxBarBtnViewTag", "dxBarBtnEditTag", "dxBarBtnTableOptions", "dxBarBtnMasterDetail",
              "dxBarBtnRptFldSettings", "dxBarBtnXMLSettings", "dxBarBtnRelationships"})
            m_switchedOff.insert(QString::fromLatin1(name));
        updateCommandStates();
    });
    runStep([this] {
        m_webColorDialog->RegPath = settingsPath();
        // Asked once, because the answer is needed twice: a stored layout is restored before the
        // grids are installed, while the default arrangement is made after them.
        const bool storedLayout = HasMenuLayoutKey();
        deleteSetting(QStringLiteral("Tables"), QStringLiteral("DefaultRowHeight"));
        if (storedLayout)
            loadToolbarLayout();
        m_tablesGrid->UpdateTableGridIndexes();
        m_tablesGrid->installOnForm();
        deleteSetting(QStringLiteral("Fields"), QStringLiteral("DefaultRowHeight"));
        m_fieldsGrid->UpdateFieldGridIndexes();
        m_fieldsGrid->installOnForm();
        if (!storedLayout)
            ArrangeToolbars();
    });
    // A step of its own, so an unreadable placement costs only the size and position and the
    // window keeps the size set in the constructor.
    runStep([this] { loadWindowPlacement(); });
    runStep([this] {
        if (!m_services.engineFactory)
            throw EngineError("The project engine is not available.");
        // Held in a local variable until the calls below have succeeded, so m_state does not keep
        // a half-started engine.
        std::shared_ptr<EngineApplication> engine = m_services.engineFactory->create();
        if (!engine)
            throw EngineError("The project engine could not be created.");
        // Any of the three first calls failing leaves the window without an
        // engine, as a failed creation does.
        engine->setWindowHandle(quintptr(winId()));
        const qelvo20::client::EngineApp fen = engine->fen();
        // An engine that hands out no application yields an empty project instead of an error
        // here, and connectAreasToEngine then connects nothing.
        qelvo20::client::EngineProject project = fen ? fen.Project() : qelvo20::client::EngineProject();
        m_state.engine = std::move(engine);
        m_state.fen = fen;
        m_state.project = std::move(project);
        connectAreasToEngine();
    });
    // Outside the step on purpose: it has to run when the engine failed as well, to leave the
    // commands that need one disabled.
    updateCommandStates();
    runStep([this] {
        // The GitPath setting wins. Otherwise the folder lies in the user's data location and
        // carries the year: with 2023 it ends in /Tavrin2023/.
        QString folder = readSetting(generalSection, QStringLiteral("GitPath"));
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QStringLiteral("/Tavrin") + m_state.version.year;
        // cleanPath drops a closing slash and doubled ones, and withTrailingSlash puts exactly one
        // back, so file names can be appended directly.
        m_state.workingFolder = withTrailingSlash(QDir::cleanPath(folder));
    });
    runStep([this] { m_codeTab->LoadCodeBase(); });
    runStep([this] { m_generation->LoadThemeVariables(); });
    runStep([this] { m_generation->LoadThemeList(); });
    runStep([this] {
        // The pictures of the connect and generate buttons.
        for (const auto& [name, index] :
             {std::pair{"BtnConnect", 3}, {"BtnGenerate", 29}, {"btnConnectOptions", 30}})
            if (auto* button = findChild<QAbstractButton*>(QString::fromLatin1(name)))
                button->setIcon(image(index));
    });
    runStep([this] { m_database->fillDatabaseKinds(); });
    runStep([this] {
        // Editors and menus follow the screen's pixel density.
        // (The HTML tab's style views get theirs when the tab is built.)
        for (const char* name :
             {"smEvent", "FieldGridPopupMenu", "FieldGridMultiSelectPopupMenu", "TreeViewPopupMenu"})
            if (auto* widget = findChild<QWidget*>(QString::fromLatin1(name)))
                ScaleFontByScreenDpi(widget);
    });
    runStep([this] { m_reports->fillChartTypes(); });
    runStep([this] { m_generation->ApplyGitSettings(); });
    runStep([this] { loadRecentFiles(); });
    // Clears the texts only, as no database is connected yet; the panels get their pictures from
    // applyStatus later.
    runStep([this] { UpdateStatusBar(true); });
}

void TMainForm::FormShow()
{
    // showEvent may queue this more than once before the first call runs, so the flag is tested
    // here as well and set before any work starts.
    if (m_formShowDone)
        return;
    m_formShowDone = true;

    runStep([this] {
        // If the tab is already current no signal follows, so the two page handlers are called by
        // hand to bring the page and the commands up to date.
        m_pageControl2->setCurrentWidget(m_database->TabDatabase());
        m_database->TabDatabaseShow();
        PageControl1Change();
    });

    // node and npm answer on a worker thread, so that the window paints and answers while they
    // start; each check still waits for the one before, and the rest of the start for all of them.
    m_startUpRunning = true;
    // First link of the start-up chain: node, then npm, then the editor, then startUpFinish.
    // m_startUpRunning stays true until the last link is done or a check ends the chain, so every
    // branch must either go on or clear it.
    m_startUpCommands->run(QStringLiteral("node"), {QStringLiteral("--version")}, QDir::homePath(),
                           std::chrono::seconds(60), [this](const CommandOutput& result) {
                               // Starts false: an exception in CheckNodeJs is reported by runStep
                               // and ends the chain as a failed check does. The references in the
                               // inner lambda are valid because runStep calls it before returning.
                               bool goOn = false;
                               runStep([this, &goOn, &result] { goOn = m_generation->CheckNodeJs(result); });
                               if (goOn)
                                   startUpCheckNpm();
                               else
                                   m_startUpRunning = false;
                           });
}

// Runs once node has passed. With the CheckNpm setting off the chain goes straight on to the
// editor.
void TMainForm::startUpCheckNpm()
{
    if (!TextToBool(readSetting(generalSection, QStringLiteral("CheckNpm"), QStringLiteral("True")))) {
        startUpEditor();
        return;
    }
    m_startUpCommands->run(
        QStringLiteral("npm"), {QStringLiteral("--version")}, QDir::homePath(), std::chrono::seconds(60),
        [this](const CommandOutput& result) {
            // Starts true, unlike in the node check: only the two cases below end the chain, while
            // an unexpected exception is reported and the start continues.
            bool goOn = true;
            runStep([this, &goOn, &result] {
                static const QRegularExpression versionPattern(QStringLiteral(R"(\d+\.\d+\.\d+)"));
                // Takes the first three-part number in the output, so text around it does no harm:
                // "10.2.4" followed by a line break gives 10.2.4.
                const QRegularExpressionMatch match = versionPattern.match(result.output);
                const QString major = QString::number(GenerationArea::RequiredNodeMajor);
                // An output without a version is what remains when npm could not be started, so it
                // is reported as not found.
                if (!match.hasMatch()) {
                    goOn = false;
                    prompter().error(QStringLiteral("npm not found. Please install Node.js v") + major +
                                     QStringLiteral(".x (with npm 8) or newer first."));
                } else if (VersionToInt(match.captured(0)) < VersionToInt(QStringLiteral("8.0.0"))) {
                    // Reached for versions such as 6.14.4. The comparison uses numbers because as
                    // text "10.2.4" would sort before "8.0.0" and be turned away.
                    goOn = false;
                    prompter().error(QStringLiteral("Please install Node.js v") + major +
                                     QStringLiteral(".x (with npm 8) or newer first."));
                }
            });
            if (goOn)
                startUpEditor();
            else
                m_startUpRunning = false;
        });
}

void TMainForm::startUpEditor()
{
    // Without the web engine the previews stay empty and the code tab keeps the
    // built-in editor; the rest of the start (the template update, the project
    // named on the command line) does not depend on it.
    bool webEngine = false;
    // Asked inside a step, so a failing load shows its error and leaves webEngine false.
    runStep([this, &webEngine] { webEngine = m_services.webEngineAvailable(); });

    // Shown first in every case, which leaves the code tab usable while the package is being
    // installed.
    runStep([this] { m_codeTab->showBuiltInEditor(); });
    // Both conditions are needed: a loaded web engine and a CodeEditor setting of exactly
    // "Default". Any other value keeps the built-in editor.
    const bool webEditor = webEngine && readSetting(generalSection, QStringLiteral("CodeEditor"),
                                                    QStringLiteral("Default")) == QLatin1String("Default");
    if (!webEditor) {
        startUpFinish(false);
        return;
    }
    // The proxy and the package are one step: a failure of the first skips the second.
    bool install = false;
    runStep([this, &install] {
        if (IsInternetAvailable()) {
            m_generation->SetNpmProxy();
            install = true;
        }
    });
    // Here install changes its meaning to "the callback will finish the start". It is cleared
    // before the call and set again only if ensureEditorPackage returns without throwing, so a
    // throwing call falls through to the direct startUpFinish below.
    if (install)
        runStep([this, &install] {
            install = false;
            m_generation->ensureEditorPackage(*m_startUpCommands, [this] { startUpFinish(true); });
            install = true;
        });
    // Offline, or after a failure, the web editor is still asked for, though no package was
    // fetched in this run.
    if (!install)
        startUpFinish(true);
}

void TMainForm::startUpFinish(bool webEditor)
{
    // The last link of the chain, reached with or without the web editor. Each part is a step of
    // its own, so a failed editor does not hold up the template update, nor that the project to
    // open.
    if (webEditor) {
        runStep([this] { m_codeTab->showWebEditor(); });
    }

    runStep([this] {
        // Without the template update the check still offers a newer program.
        if (IsInternetAvailable())
            m_generation->startTemplateUpdate(
                TextToBool(readSetting(generalSection, QStringLiteral("UpdateTemplateOnStart"),
                                       QStringLiteral("True")))
                    ? -1
                    : 0);
    });

    runStep([this] {
        if (m_services.arguments.isEmpty())
            return;
        // A path with unquoted spaces arrives in pieces: "my" and "site.lum" are joined to "my
        // site.lum". For the same reason all arguments together are taken as one path.
        QString file;
        for (const QString& argument : std::as_const(m_services.arguments))
            file += argument + QLatin1Char(' ');
        file = file.trimmed();
        // Without an engine the file cannot be opened; the engine's error was
        // shown when the window was made.
        if (QFileInfo(file).suffix().toLower() != QLatin1String("lum") || !QFileInfo(file).isFile() ||
            !m_state.hasFen())
            return;
        OpenProjFile(file, -1);
        // A project opened from the command line is a recent project like any other.
        if (m_state.hasProject())
            AddToMRU(m_state.projectFile);
    });
    m_startUpRunning = false;
}

// Refuses to close while a template update or a generation runs. The user is told why and has to
// close again later; nothing is remembered or retried.
bool TMainForm::FormCloseQuery()
{
    if (m_generation->templateUpdateMark() != 0) {
        prompter().information(QStringLiteral("Updating template, please wait until it is completed first."));
        return false;
    }
    if (m_generation->isGenerating()) {
        prompter().information(
            QStringLiteral("Generating scripts, please wait until it is completed first."));
        return false;
    }
    return true;
}

bool TMainForm::FormClose()
{
    // Comes first because the user can still refuse here. Up to this point nothing has been
    // cancelled, so a window that stays open goes on working as before.
    if (!CloseProj(true))
        return false;
    // A start-up check still running is given up: what it would lead to no longer matters.
    m_startUpCommands->cancel();
    m_startUpRunning = false;
    // Joins the workers before the window goes, so that none of them reports to an area that is
    // being taken down.
    for (MainFormArea* area : findChildren<MainFormArea*>(Qt::FindDirectChildrenOnly))
        area->cancelAndJoinWorkers();
    try {
        saveToolbarLayout();
        saveWindowPlacement();
    } catch (const std::exception&) {
        // The layout is a convenience; a store that cannot be written must not
        // keep the window open.
    }
    return true;
}

void TMainForm::FormDestroy()
{
    // Makes a second call harmless, as the engine objects must be released only once.
    if (m_destroyed)
        return;
    m_destroyed = true;
    // Repeats what FormClose does, because the window can also be destroyed without having been
    // closed by the user.
    m_startUpCommands->cancel();
    m_startUpRunning = false;
    for (MainFormArea* area : findChildren<MainFormArea*>(Qt::FindDirectChildrenOnly))
        area->cancelAndJoinWorkers();
    // A tick during the rest of the teardown would reach handlers that use the engine.
    for (QTimer* each : std::as_const(m_timers))
        each->stop();
    m_state.projectObjects.clear();
    m_state.bookmarks.clear();
    // Every engine object, the areas' included, goes with the window: the
    // engine factory leaves the COM runtime after it.
    if (m_state.fen) {
        // The areas hold engine interfaces of their own, made from fen in connectAreasToEngine.
        // They must be let go first, or engine objects would outlive the reset below.
        m_database->setDatabaseEngine(nullptr);
        // Searches for an existing pane and skips the call if there is none.
        if (auto* pane = findChild<DatabasePane*>(QString(), Qt::FindDirectChildrenOnly))
            pane->setEngine(nullptr);
    }
    // Released from the inside out: the project, then the application it came from, and the engine
    // last.
    m_state.project = {};
    m_state.fen = {};
    m_state.engine.reset();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only a release on the git panel matters. The event is still passed on, so the widget's own
    // handling is not cut off.
    if (!m_panels.isEmpty() && watched == m_panels[0].widget && event->type() == QEvent::MouseButtonRelease)
        guarded([this] { StatusBarPanels0Click(); });
    return QMainWindow::eventFilter(watched, event);
}

// FormShow is queued instead of called, so it runs from the event loop once showing has finished.
// main calls show before exec, which means the start-up checks begin only when the loop is
// running.
void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_formShowDone)
        QMetaObject::invokeMethod(
            this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Stays false if an exception ends the block, so an error while closing keeps the window open.
    // FormClose runs only after FormCloseQuery has agreed.
    bool mayClose = false;
    guarded([this, &mayClose] { mayClose = FormCloseQuery() && FormClose(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

// Restarts the half-second wait on each activation. Switching quickly between windows therefore
// leads to one BringToFront after the last activation, and ApplicationEvents1Deactivate cancels a
// wait still running.
void TMainForm::ApplicationEvents1Activate()
{
    QTimer* timer4 = timer(QStringLiteral("Timer4"));
    timer4->stop();
    timer4->start();
}

void TMainForm::ApplicationEvents1Deactivate()
{
    timer(QStringLiteral("Timer4"))->stop();
}

// Runs half a second after the last activation, if the program stayed active; without an engine
// there is nothing to bring forward.
void TMainForm::Timer4Timer()
{
    timer(QStringLiteral("Timer4"))->stop();
    if (m_state.fen)
        m_state.fen.BringToFront();
}

void TMainForm::Timer1Timer()
{
    // Forgetting the owner as well lets the same control start a full new period with its next
    // hint.
    m_panels[4].label->clear();
    m_hintOwner = nullptr;
    timer(QStringLiteral("Timer1"))->stop();
}

qint64 TMainForm::messageHandle() const
{
    return m_messages->handle();
}

// Sends to this window's own receiver, so the message comes back through the messagePosted
// connection. A number without a registered handler is dropped there; call setMessageHandler
// first.
bool TMainForm::postMessage(int message, qint64 wParam, qint64 lParam) const
{
    return platform::MessageDelivery::post(m_messages->handle(), message, wParam, lParam);
}

// One handler per number: registering again replaces the earlier one.
void TMainForm::setMessageHandler(int message, const std::function<void(qint64, qint64)>& handler)
{
    m_messageHandlers.insert(message, handler);
}

// Shows a tab of PageControl1 and gives its list the focus. It does not switch the outer stack, so
// with the settings page in front the change stays out of sight.
void TMainForm::PageMessage(int index)
{
    guarded([this, index] {
        if (index >= 0 && index < m_pageControl1->count() && m_pageControl1->isTabVisible(index)) {
            m_pageControl1->setCurrentIndex(index);
        } else {
            // The index is out of range or its tab hidden, so the first visible tab is taken: with
            // Tables hidden, index 0 or 99 leads to Fields if that is visible. With no visible tab
            // the current one stays.
            for (int page = 0; page < m_pageControl1->count(); ++page) {
                if (m_pageControl1->isTabVisible(page)) {
                    m_pageControl1->setCurrentIndex(page);
                    break;
                }
            }
        }
        // Read again, since the tab now current may not be the one asked for. A disabled list
        // cannot take the focus and is left out.
        QWidget* current = m_pageControl1->currentWidget();
        if (current == m_tablesGrid->TabTables() && m_tablesGrid->tlTables()->isEnabled())
            m_tablesGrid->tlTables()->setFocus();
        else if (current == m_fieldsGrid->TabFields() && m_fieldsGrid->tlFields()->isEnabled())
            m_fieldsGrid->tlFields()->setFocus();
    });
}

// Lifts or sets the page's veto on the table and field commands. It serves both the tab control
// and the outer stack, and FormShow calls it once to set the first state.
void TMainForm::PageControl1Change()
{
    // A tab keeps being current while the settings page covers it, so tables and fields also
    // require the grids page to be in front.
    const bool grids = m_pcMain->currentWidget() == m_tsGrids;
    const bool tables = grids && m_pageControl1->currentWidget() == m_tablesGrid->TabTables();
    const bool fields = grids && m_pageControl1->currentWidget() == m_fieldsGrid->TabFields();
    const auto setSwitch = [this](const char* name, bool on) {
        if (on)
            m_switchedOff.remove(QString::fromLatin1(name));
        else
            m_switchedOff.insert(QString::fromLatin1(name));
    };
    for (const char* name :
         {"dxBarBtnTableOptions", "dxBarBtnRptTblSettings", "dxBarBtnMasterDetail", "dxBarBtnRelationships"})
        setSwitch(name, tables);
    setSwitch("dxBarBtnViewTag", fields);
    setSwitch("dxBarBtnEditTag", fields);
    updateCommandStates();
    // Charts are only considered while the grids page shows, which spares the work when the user
    // is in the settings.
    if (grids)
        m_reports->loadChartsIfShown();
}

// Refreshes the tab that came up. HTML, Database and ASP.NET have a refresh here; Generate and
// Security are simply shown.
void TMainForm::PageControl2Change()
{
    if (m_pageControl2->currentWidget() == m_options->TabHTML())
        m_options->htmlTab().TabHTMLShow();
    // The Database tab shows the project's connection each time it comes up.
    else if (m_pageControl2->currentWidget() == m_database->TabDatabase())
        m_database->TabDatabaseShow();
    else if (m_pageControl2->currentWidget() == m_options->TabASP())
        m_options->TabASPShow();
}

// ---------------------------------------------------------------- caption and status

void TMainForm::UpdateCaption()
{
    QString title = QString::fromLatin1(ApplicationTitle);
    // A project named demo stored in demo.lum adds " - demo [demo.lum]" to the title. A project
    // not yet saved has no file and gets no brackets.
    if (m_state.hasProject()) {
        title += QStringLiteral(" - ") + m_state.projectName;
        if (!m_state.projectFile.isEmpty())
            title += QStringLiteral(" [") + QFileInfo(m_state.projectFile).fileName() + QLatin1Char(']');
    }
    setWindowTitle(title);
}

// The index must be within the five panels, as it is not checked.
void TMainForm::setStatusPanel(int index, const QString& text, int image)
{
    StatusPanel& panel = m_panels[index];
    panel.label->setText(text);
    // Remembered because applyStatus falls back on the previous picture when it knows none for an
    // object.
    panel.image = image;
    // A negative number clears the picture. "this->" is needed because the parameter hides the
    // method of the same name.
    panel.icon->setPixmap(image < 0 ? QPixmap() : this->image(image).pixmap(16, 16));
}

// Works in two halves: this method asks the engine and fills a StatusInfo, and applyStatus turns
// that into texts and pictures without any engine calls.
void TMainForm::UpdateStatusBar(bool clear)
{
    if (clear) {
        // Leaves out panel 0, which belongs to git. Pictures are not removed here, only the texts.
        for (int index = 1; index <= 4; ++index)
            m_panels[index].label->clear();
        return;
    }
    StatusInfo info;
    const qelvo20::client::EngineApp& fen = m_state.fen;
    // Without an engine the count keeps its default, and the queries below, which need fen, are
    // guarded by a count of at least 1.
    if (fen)
        info.databaseCount = fen.DBCnt();
    if (info.databaseCount >= 1) {
        info.databaseName = m_state.databaseName;
        const qelvo20::client::EngineDatabase database = fen.Project().DB();
        const qelvo20::client::EngineTables tables =
            database ? database.Tables() : qelvo20::client::EngineTables();
        info.tableCount = tables ? tables.Count() : 0;
        // Without a current table currentTable stays unset, which applyStatus treats differently
        // from a project with no tables.
        if (const qelvo20::client::EngineTable table = GetCurrentTable()) {
            info.currentTable = table.TblName();
            info.reportImage = ReportsArea::GetReportImageIndex(table);
            const qelvo20::client::EngineFields fields = table.Fields();
            if (fields && fields.Count() > 0)
                if (const qelvo20::client::EngineField field = GetCurrentField()) {
                    info.currentField = field.FldName();
                    info.fieldIsPrimaryKey = IsPrimaryKeyField(field);
                }
        }
    }
    applyStatus(info);
}

// Each level that is missing empties the panels after it: no database clears table and field, and
// no tables does the same while keeping the database name.
void TMainForm::applyStatus(const StatusInfo& info)
{
    if (info.databaseCount < 1) {
        // The database picture stays even without a name.
        setStatusPanel(1, QString(), 4);
        setStatusPanel(2, QString(), -1);
        setStatusPanel(3, QString(), -1);
        return;
    }
    setStatusPanel(1, info.databaseName, 4);
    if (info.tableCount < 1) {
        setStatusPanel(2, QString(), -1);
        setStatusPanel(3, QString(), -1);
        return;
    }
    if (!info.currentTable) {
        // Tables exist but none is selected, so the table picture appears without a text.
        setStatusPanel(2, QString(), 20);
    } else {
        // Starts from the picture now on the panel. It is kept if the object is not in
        // projectObjects, or if its kind is Other or Report.
        int image = m_panels[2].image;
        if (const std::optional<ObjectKind> kind = m_state.projectObjects.kindOf(*info.currentTable)) {
            switch (*kind) {
            case ObjectKind::Table:
                image = 20;
                break;
            case ObjectKind::View:
                image = 27;
                break;
            case ObjectKind::CustomView:
                image = 71;
                break;
            case ObjectKind::CustomFile:
                image = 120;
                break;
            case ObjectKind::LinkedTable:
                image = 122;
                break;
            case ObjectKind::Summary:
            case ObjectKind::Crosstab:
            case ObjectKind::Dashboard:
            case ObjectKind::CalendarReport:
                // Found beforehand by UpdateStatusBar, since it takes the engine's table to tell
                // the report kinds apart.
                image = info.reportImage;
                break;
            case ObjectKind::Other:
            case ObjectKind::Report:
                break;
            }
        }
        setStatusPanel(2, *info.currentTable, image);
    }
    // A primary key field gets picture 38 and any other field 8.
    if (!info.currentField)
        setStatusPanel(3, QString(), -1);
    else
        setStatusPanel(3, *info.currentField, info.fieldIsPrimaryKey ? 38 : 8);
}

// Shows a hint for up to five seconds. The period restarts only for another control: hints from
// one control at 0 and 3 seconds vanish at 5, while one from a second control at 3 seconds lasts
// until 8. This keeps a control that repeats its hint from holding it on screen.
void TMainForm::showStatusHint(QObject* control, const QString& text)
{
    m_panels[4].label->setText(text);
    QTimer* timer1 = timer(QStringLiteral("Timer1"));
    if (timer1->isActive() && m_hintOwner == control)
        return;
    m_hintOwner = control;
    timer1->start();
}

// Maps the program's picture numbers to the platform's standard icons. Numbers without a case of
// their own, such as 20 for tables, 120 for custom files and 3, 29 and 30 for the buttons, share
// the plain file icon.
QIcon TMainForm::image(int index) const
{
    QStyle* appStyle = style();
    switch (index) {
    case 4:
        return appStyle->standardIcon(QStyle::SP_DriveHDIcon);
    case 8:
        return appStyle->standardIcon(QStyle::SP_ArrowRight);
    case 27:
        return appStyle->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 38:
        return appStyle->standardIcon(QStyle::SP_DialogApplyButton);
    case 71:
        return appStyle->standardIcon(QStyle::SP_FileDialogContentsView);
    case 122:
        return appStyle->standardIcon(QStyle::SP_FileLinkIcon);
    case 128:
        return appStyle->standardIcon(QStyle::SP_BrowserReload);
    default:
        return appStyle->standardIcon(QStyle::SP_FileIcon);
    }
}

// ---------------------------------------------------------------- bookmarks and notices

CurrentSelection* TMainForm::currentSelection() const
{
    return m_selection.get();
}

qelvo20::client::EngineTable TMainForm::GetCurrentTable() const
{
    return currentTableOf(m_state.fen);
}

qelvo20::client::EngineField TMainForm::GetCurrentField() const
{
    return currentFieldOf(m_state.fen);
}

// Copies what the properties dialog shows out of the engine, so the dialog needs no engine
// objects. Without a current table there is no result.
std::optional<ObjectVariables> TMainForm::currentObjectVariables() const
{
    const qelvo20::client::EngineTable table = GetCurrentTable();
    if (!table)
        return std::nullopt;
    ObjectVariables object;
    object.name = table.TblName();
    object.variable = table.TblVar();
    object.tableType = table.TblType();
    // An object missing from projectObjects keeps the default image index of ObjectVariables.
    if (const std::optional<ObjectKind> kind = m_state.projectObjects.kindOf(object.name)) {
        switch (*kind) {
        case ObjectKind::Table:
            object.imageIndex = 20;
            break;
        case ObjectKind::View:
            object.imageIndex = 27;
            break;
        case ObjectKind::CustomView:
            object.imageIndex = 71;
            break;
        case ObjectKind::CustomFile:
            object.imageIndex = 120;
            break;
        case ObjectKind::LinkedTable:
            object.imageIndex = 122;
            break;
        case ObjectKind::Report:
        case ObjectKind::Summary:
        case ObjectKind::Crosstab:
        case ObjectKind::Dashboard:
        case ObjectKind::CalendarReport:
            // Report counts among the report kinds here, whereas applyStatus keeps the panel's
            // former picture for it.
            object.imageIndex = ReportsArea::GetReportImageIndex(table);
            break;
        case ObjectKind::Other:
            break;
        }
    }
    // Seq counts from 1, so the loop runs up to and including Count. A position that yields no
    // field is left out, and the list can therefore be shorter than Count.
    if (const qelvo20::client::EngineFields fields = table.Fields())
        for (int position = 1; position <= fields.Count(); ++position)
            if (const qelvo20::client::EngineField field = fields.Seq(position))
                object.fields.append({field.FldName(), field.FldParm()});
    return object;
}

// Returns false without showing anything when no table is current, so the caller can tell that the
// SQL and the error text were not seen.
bool TMainForm::ShowObjectProperties(const QString& sql, const QString& error)
{
    const std::optional<ObjectVariables> object = currentObjectVariables();
    if (!object)
        return false;
    TfrmProperties dialog(this);
    dialog.SQL = sql;
    dialog.Error = error;
    dialog.object = *object;
    dialog.imageForIndex = [this](int index) { return image(index); };
    runDialog(dialog);
    return true;
}

void TMainForm::SetBookmark()
{
    m_state.bookmarks.SetBookmark(currentSelection());
}

void TMainForm::GotoBookmark()
{
    m_state.bookmarks.GotoBookmark(currentSelection());
}

// Shows a notice until the user clears its "show again" box. The id is checked before the lookup,
// so a wrong number fails loudly instead of reaching past the stored flags.
void TMainForm::ShowAgainMessage(int id, MsgKind kind, const QString& text)
{
    if (id < AppState::FirstShowAgainId || id > AppState::LastShowAgainId)
        throw std::out_of_range("Show-again message id " + std::to_string(id) + " is out of range.");
    if (!m_state.showAgain(id))
        return;
    MessageRequest request;
    request.text = text;
    request.kind = kind;
    request.buttons = DlgButtons{DlgButton::Ok};
    request.showAgainBox = true;
    // The box starts ticked: just pressing OK keeps the notice coming, and only clearing the box
    // silences it.
    request.showAgain = true;
    const MessageAnswer answer = prompter().message(request);
    m_state.setShowAgain(id, answer.showAgain);
}

// ---------------------------------------------------------------- help

void TMainForm::HelpContentsItemClick()
{
    OpenUrl(m_state.version.documentationBase + QStringLiteral("index.html"));
}

void TMainForm::OpenHelpFile(const QString& page)
{
    // The page follows "#/": for the locale dialog's help the base is followed by
    // #/tools.html?id=locale.
    OpenUrl(m_state.version.documentationBase + QStringLiteral("#/") + page);
}

void TMainForm::dxBarBtnDeleteSettingClick()
{
    // Acts on whichever settings dialog is registered at the moment, not on anything of this
    // window, and does nothing if there is none.
    TfrmSetting* dialog = TfrmSetting::registered();
    if (!dialog)
        return;
    // Any answer but Yes, closing the box included, keeps the row.
    if (prompter().ask(tr("Are you sure you want to delete current row?"), MsgKind::Confirmation,
                       {DlgButton::Yes, DlgButton::No}) != DlgButton::Yes)
        return;
    // The focused row is asked for after the question, and there may be none.
    if (QTreeWidgetItem* row = dialog->vgSetting()->focusedRow())
        dialog->vgSetting()->removeRow(row);
}

void TMainForm::dxBarBtnHPageClick()
{
    OpenUrl(QString::fromLatin1(homePageAddress));
}

// Opens a web address, a folder or a file, and reports the reason itself when it fails. The result
// is for callers that need to know; they should not show a second message.
bool TMainForm::OpenUrl(const QString& target)
{
    const QString text = target.trimmed();
    // A malformed text has no scheme in strict mode and so takes the branch for paths.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    QString reason;
    bool opened = false;
    // Other schemes are not passed on: "mailto:x" goes to the branch below, is no absolute path
    // and ends in the error text.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        opened = processRunner().openUrl(text, &reason);
    } else {
        // A document: a path, or a file address of one; it must exist, so no
        // text is ever handed on to be started as a program.
        const QString path = scheme == QLatin1String("file") ? url.toLocalFile() : text;
        // Relative paths are refused, since their meaning would depend on the folder the program
        // was started in.
        const QFileInfo info(path);
        if (!path.isEmpty() && QDir::isAbsolutePath(path) && info.isDir())
            opened = processRunner().openFolder(path, &reason);
        else if (!path.isEmpty() && QDir::isAbsolutePath(path) && info.isFile())
            opened = processRunner().openFile(path, &reason);
        else
            reason =
                QStringLiteral("Only web addresses and existing files or folders can be opened, not \"") +
                text + QStringLiteral("\".");
    }
    if (!opened)
        prompter().error(reason);
    return opened;
}

// Reads the total memory where the system offers /proc/meminfo, a Linux file that counts in kB. If
// it cannot be opened or has no MemTotal line the figure is 0.
QString TMainForm::aboutText() const
{
    qint64 memoryKb = 0;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        static const QRegularExpression total(QStringLiteral(R"(MemTotal:\s+(\d+))"));
        // A line "MemTotal: 16303428 kB" gives 16303428, which is then written with the separators
        // of the user's locale.
        memoryKb = total.match(QString::fromLatin1(meminfo.readAll())).captured(1).toLongLong();
    }
    // The system's name, then its release in parentheses where it has one.
    QString system = QSysInfo::prettyProductName();
    const QString release = QSysInfo::kernelVersion();
    if (!release.isEmpty())
        system += QStringLiteral(" (") + release + QLatin1Char(')');
    return QStringLiteral("Physical Memory Available to Windows:") + QLatin1Char(' ') +
           QLocale().toString(memoryKb) + QStringLiteral(" KB\n") + system;
}

void TMainForm::showAbout()
{
    QMessageBox about(this);
    about.setObjectName(QStringLiteral("frmAboutDlg"));
    about.setWindowTitle(tr("About Tavrin"));
    // Takes the application's icon where the window has none of its own.
    const QIcon logo = windowIcon().isNull() ? qApp->windowIcon() : windowIcon();
    about.setIconPixmap(logo.pixmap(48, 48));
    about.setText(QStringLiteral("Tavrin v") + m_state.version.versionText);
    about.setInformativeText(aboutText());
    runDialog(about);
}

void TMainForm::dxBarButton3Click()
{
    // The toolbar's spare "New Button" has nothing to do.
}

bool IsPrimaryKeyField(const qelvo20::client::EngineField& field)
{
    return field.FldIsPrimaryKey();
}

void TMainForm::StatusBarPanels0Click()
{
    // An empty panel shows no git state, so a click on it has nothing to synchronise.
    if (m_panels[0].label->text().isEmpty())
        return;
    // Going through the action gives the click the same handler and the same conditions as the
    // menu entry.
    if (QAction* sync = command(QStringLiteral("dxBarBtnGitSync")); sync && sync->isEnabled())
        sync->trigger();
}

// The first hit ends the search; the second argument is not used.
void TMainForm::FileGrepFound(FileGrep& grep, const QString&)
{
    grep.Stop();
}

// Climbs from the control through its parents and closes the nearest popup. Without one, or with a
// null control, nothing happens.
void TMainForm::ClosePopupForm(QWidget* control)
{
    for (QWidget* widget = control; widget; widget = widget->parentWidget()) {
        // Compared with the whole mask because Popup shares the Window bit with ordinary windows;
        // testing for any common bit would close the main window.
        if ((widget->windowFlags() & Qt::Popup) == Qt::Popup) {
            widget->close();
            return;
        }
    }
}

// Works only on the areas that exist at the time of the call; views made later need their own call
// with themselves or a parent as root.
void TMainForm::applyScrollBarMode(QWidget* root)
{
    // Default keeps each grid's own bars; Touch scrolls by swiping with the
    // bars hidden; Classic always shows the vertical bar; Hybrid shows the
    // bars as needed and also scrolls by swiping.
    QList<QAbstractScrollArea*> areas = root->findChildren<QAbstractScrollArea*>();
    // findChildren leaves out the root itself, so it is added when it is a scroll area too.
    if (auto* own = qobject_cast<QAbstractScrollArea*>(root))
        areas.prepend(own);
    for (QAbstractScrollArea* area : std::as_const(areas)) {
        // An overlay scrolls with the grid beneath it and never shows bars of its own.
        if (area->property("scrollsWithParent").toBool())
            continue;
        // The numbers are positions in scrollBarModes: 1 is Touch, 2 Classic and 3 Hybrid. Default
        // changes nothing, so it does not undo a mode applied earlier.
        switch (m_scrollBarMode) {
        case 1:
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
            break;
        case 2:
            // The horizontal bar keeps the policy the grid chose for itself.
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            break;
        case 3:
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
            break;
        default:
            break;
        }
    }
}

void TMainForm::loadWindowPlacement()
{
    // The counterpart of saveWindowPlacement, with the same key and value. Without a stored
    // placement the window keeps the 1280 by 800 from the constructor.
    const QByteArray placement = settings().registry().readBinary(
        platform::RegRoot::CurrentUser, settings().keyPath(QStringLiteral("MainForm")), windowPlacementValue);
    if (!placement.isEmpty())
        restoreGeometry(placement);
}

void TMainForm::saveWindowPlacement()
{
    // Called from FormClose while the window still exists, right after the toolbar layout; if
    // writing that throws, the placement is not stored either.
    settings().registry().writeBinary(platform::RegRoot::CurrentUser,
                                      settings().keyPath(QStringLiteral("MainForm")), windowPlacementValue,
                                      saveGeometry());
}

} // namespace tavrin
