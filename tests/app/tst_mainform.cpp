/*
 * Builds the whole main window against an in-memory prompter, stub node and npm scripts and the
 * registered engine, and checks how it starts, reports, stores its settings and closes. init()
 * wipes the settings and writes an offline start, a test changes what it needs, and makeForm()
 * then constructs the window, which reads those settings. The constructor creates the engine and
 * loads the code base; FormShow() begins the later start-up, which runs on the event loop until
 * startUpRunning() is false. The settings, the environment and the log of npm calls are shared by
 * all tests, so they have to be set before the form or the start that reads them.
 */
#include "app/codetabarea.h"
#include "app/databasearea.h"
#include "app/enginefactory.h"
#include "app/fieldsgridarea.h"
#include "app/generationarea.h"
#include "app/mainform.h"
#include "app/optionsarea.h"
#include "app/reportsarea.h"

#include "platform/registrystore.h"
#include "registeredengine.h"
#include "scriptedprompter.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace tavrin;

namespace {

// Settings key below TMainForm::settingsPath(), where the tests plant the options that a start
// reads.
const QString general = QStringLiteral("Settings\\General");

// The engine of the build, created by class id through the COM runtime; a
// failure set by a test stands for any engine that cannot be created.
class TestEngineFactory : public EngineFactory
{
public:
    QString failure; // empty: the engine is created
    // The text is looked at when the engine is created, which happens in the form's constructor,
    // so a test sets it before makeForm().
    std::shared_ptr<EngineApplication> create() override
    {
        if (!failure.isEmpty())
            throw EngineError(failure.toStdString());
        return m_engines.create();
    }

private:
    ComEngineFactory m_engines;
};

} // namespace

// There is no cleanup slot: each form is a local of its test and is destroyed at the end of it.
// What outlives a form, such as settings and environment, is put back by init() before the next
// test.
class TestMainForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void windowLayout();
    void projectCommandsReachable_data();
    void projectCommandsReachable();
    void npmVersions_data();
    void npmVersions();
    void checkNpmOffNeverRunsNpm();
    void nodeVersions_data();
    void nodeVersions();
    void webEngineMissingKeepsTheBuiltInEditor();
    void onlineStartInstallsPinnedEditorAndStartsUpdate();
    void engineCreationFails_data();
    void engineCreationFails();
    void engineCreated();
    void closeRefusedWhileTemplateUpdates();
    void closeJoinsWorkers();
    void updateCaption_data();
    void updateCaption();
    void showAgainMessageSilencesItsId();
    void statusBarImages_data();
    void statusBarImages();
    void pageMessageShowsFirstVisiblePage();
    void recentFiles();
    void projectNames_data();
    void projectNames();
    void workingFolder();
    void codeBaseBuildsEventsTree();
    void missingCodeBaseShowsItsErrorAndStartGoesOn();
    void placementSurvivesARestart();
    void scrollBarModeAndCaptionsOfStart_data();
    void scrollBarModeAndCaptionsOfStart();
    void scrollBarModeReachesPartsBuiltLater_data();
    void scrollBarModeReachesPartsBuiltLater();
    void aboutBoxTexts();
    void statusPanelZeroSynchronisesItsChanges();
    void closePopupFormClosesTheDropDownOnly();

private:
    // The caller owns the form, so a test can end one and make another to imitate a restart of the
    // program.
    std::unique_ptr<TMainForm> makeForm(const QStringList& arguments = {});
    QStringList npmCalls() const;
    QString m_scratch;
    QString m_project;
    QString m_workingFolder;
    // Shared by every form a test makes, so its record runs on across a restart unless the test
    // clears it.
    ScriptedPrompter m_prompter;
    TestEngineFactory m_factory;
    // These two flags are read by the services when the form asks, not when it is made, so a test
    // may still change them between makeForm() and FormShow().
    bool m_webEngine = true;
    bool m_online = false;
    // Exit codes the program would have ended with. Recording them keeps the test process alive.
    QList<int> m_exitCodes;
};

void TestMainForm::initTestCase()
{
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
    const QString bin = QDir(m_scratch).filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    // Writes a shell script and makes it executable for the owner; without that permission the
    // start could not run it.
    const auto writeTool = [&bin](const QString& name, const QByteArray& body) {
        QFile file(QDir(bin).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    };
    // The version comes from the environment, so a test picks it without rewriting the script:
    // "18.17.0" prints v18.17.0. The word "none" ends the script with exit code 1 and no output,
    // like a node that does not work.
    writeTool(QStringLiteral("node"),
              "[ \"$FAKE_NODE_VERSION\" = none ] && exit 1\necho \"v$FAKE_NODE_VERSION\"\n");
    // Every call first adds its arguments as one line to npm-calls, which npmCalls() reads, and
    // then answers by its first word. The answer to "ls" reports an empty tree, so the editor
    // package counts as not installed. The answer to "install" is one fetch line of the kind the
    // status bar shows.
    writeTool(QStringLiteral("npm"), "echo \"$*\" >> \"$TAVRIN_TEST_SCRATCH/npm-calls\"\n"
                                     "case \"$1\" in\n"
                                     "  --version) printf '%s\\n' \"$FAKE_NPM_VERSION\" ;;\n"
                                     "  ls) echo \"tavrin@ /work\"; echo '`-- (empty)' ;;\n"
                                     "  install) echo 'npm http fetch GET 200 "
                                     "https://registry.npmjs.org/@tavrin%2feditor 5ms' ;;\n"
                                     "esac\n");
    // The old PATH stays behind the new folder, so the shell and everything else are still found.
    qputenv("PATH", (bin + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());

    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    // The blank in the folder name is intended: npmVersions() splits the path there to imitate an
    // unquoted command line.
    m_project = QDir(m_scratch).filePath(QStringLiteral("my projects/demo.lum"));
    const registeredengine::ToolRun sample = registeredengine::writeDemo(m_project);
    QVERIFY2(sample.exitCode == 0, qPrintable(sample.errors));

    // A working folder with the template's code base.
    m_workingFolder = QDir(m_scratch).filePath(QStringLiteral("template"));
    QVERIFY(QDir().mkpath(m_workingFolder + QStringLiteral("/src")));
    QFile codeBase(m_workingFolder + QStringLiteral("/src/tavrincodebase.xml"));
    QVERIFY(codeBase.open(QIODevice::WriteOnly));
    // The smallest code base that gives a tree: one Server group, one Global code type and one set
    // of scripts with two events. codeBaseBuildsEventsTree() depends on this nesting and on
    // Page_Unloaded being the second event.
    codeBase.write(
        "<?xml version=\"1.0\"?>\n"
        "<tavrin.codebase version=\"2023\">"
        "<customscripts type=\"Server\" desc=\"Server Events\" id=\"s\">"
        "<scriptcode type=\"Global\" desc=\"Global\">"
        "<scripts for=\"all\" id=\"g\"><script name=\"Page_Loading\"/><script name=\"Page_Unloaded\"/>"
        "</scripts></scriptcode></customscripts></tavrin.codebase>\n");
}

// Puts each test at a first start of the program: no stored settings, versions of node and npm
// that pass, no recorded calls, and an engine that can be created.
void TestMainForm::init()
{
    m_prompter.clear();
    m_factory.failure.clear();
    m_webEngine = true;
    m_online = false;
    m_exitCodes.clear();
    // The npm script only appends, so calls of the test before would otherwise still be there.
    QFile::remove(QDir(m_scratch).filePath(QStringLiteral("npm-calls")));
    qputenv("FAKE_NODE_VERSION", "18.17.0");
    qputenv("FAKE_NPM_VERSION", "9.6.7");
    auto& store = platform::RegistryStore::instance();
    // The whole key goes first and the two values are written after it; the other way round they
    // would be deleted again.
    store.deleteKey(platform::RegRoot::CurrentUser, TMainForm::settingsPath());
    // Offline unless a test says otherwise: no template update, no editor package.
    store.writeString(platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
                      QStringLiteral("IsConnectedToInternet"), QStringLiteral("False"));
    // Points the window at the folder with the small code base, so an ordinary start shows no
    // error.
    store.writeString(platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
                      QStringLiteral("GitPath"), m_workingFolder);
}

// Builds the window on the test's services. The constructor already creates the engine and reads
// the settings, so everything a test wants changed there has to be done before this call.
std::unique_ptr<TMainForm> TestMainForm::makeForm(const QStringList& arguments)
{
    MainFormServices services;
    services.prompter = &m_prompter;
    services.engineFactory = &m_factory;
    services.arguments = arguments;
    services.webEngineAvailable = [this] { return m_webEngine; };
    services.systemOnline = [this] { return m_online; };
    // A real exit would end the test run.
    services.exitProgram = [this](int code) { m_exitCodes << code; };
    return std::make_unique<TMainForm>(services);
}

// One entry for each run of npm, holding its arguments joined with blanks. No file means that npm
// was never run and gives an empty list.
QStringList TestMainForm::npmCalls() const
{
    QFile file(QDir(m_scratch).filePath(QStringLiteral("npm-calls")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestMainForm::windowLayout()
{
    auto form = makeForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023"));
    // A start on sound settings says nothing, so any message in the other tests has a cause of its
    // own.
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(form->command(QStringLiteral("dxBarBtnGenerateAll"))->shortcut(), QKeySequence(Qt::Key_F9));
    QCOMPARE(form->command(QStringLiteral("dxBarBtnGenerateLast"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_F9));
    QCOMPARE(form->command(QStringLiteral("dxBarBtnHPage"))->text(), QStringLiteral("Tavrin &Home Page"));
    QCOMPARE(form->command(QStringLiteral("dxBarBtnGen"))->text(), QStringLiteral("Generate ASP.NET"));
    for (const char* name : {"dxBarBtnGen", "dxBarBtnCode", "dxBarBtnCodeGeneral"}) // caption and hint alike
        QCOMPARE(form->command(QString::fromLatin1(name))->toolTip(),
                 form->command(QString::fromLatin1(name))->text());
    QCOMPARE(form->command(QStringLiteral("dxBarBtnCode"))->text(), QStringLiteral("ASP.NET Settings"));
    QCOMPARE(form->command(QStringLiteral("dxBarBtnAddPackage"))->text(), QStringLiteral("NuGet &Packages"));
    QVERIFY(!form->command(QStringLiteral("dxBarBtnComposer"))->isVisible());
    // The timers exist from the start, but none runs before something needs it.
    for (const char* name :
         {"Timer1", "Timer2", "Timer3", "Timer4", "Timer5", "SearchTreeViewTimer", "FetchTimer"})
        QVERIFY2(form->timer(QString::fromLatin1(name)) &&
                     !form->timer(QString::fromLatin1(name))->isActive(),
                 name);
    QCOMPARE(form->timer(QStringLiteral("Timer1"))->interval(), 5000);
    QCOMPARE(form->timer(QStringLiteral("Timer4"))->interval(), 500);
    QCOMPARE(form->PageControl2()->currentIndex(), 0);
    QCOMPARE(form->pcMain()->currentWidget(), form->tsSettings());
    // The texts are parts of one version: "2023.7" has the year before the dot and the minor
    // number after it.
    QCOMPARE(form->state().version.versionText, QStringLiteral("2023.7"));
    QCOMPARE(form->state().version.year, QStringLiteral("2023"));
    QCOMPARE(form->state().version.major, QStringLiteral("20"));
    QCOMPARE(form->state().version.minor, QStringLiteral("7"));
    QCOMPARE(form->state().chartTypes.allTypes().size(), 16);
    QCOMPARE(form->state().chartTypes.combinationTypes(), QList<int>({4001, 4021, 4031}));
    // The one type with two axes is also among the combination types, so both lists must contain
    // it.
    QCOMPARE(form->state().chartTypes.dualAxisTypes(), QList<int>({4031}));
    for (const char* bar : {"Main", "Project", "Value", "View As", "Edit Tag", "Relationships", "LookupTable",
                            "Editor", "Chart"})
        QVERIFY2(form->toolbar(QString::fromLatin1(bar)), bar);
    // A first start stores no layout until the window closes.
    QVERIFY(form->FormCloseQuery() && form->FormClose());
    QVERIFY(form->HasMenuLayoutKey());
}

// An empty shortcut means that the command has none, and an empty bar that it is found in the
// menus only.
void TestMainForm::projectCommandsReachable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("bar");
    // Standard keys are used where the platform defines one, so the expected sequence follows the
    // platform the test runs on.
    QTest::newRow("new") << "FileNewItem"
                         << "&New" << QKeySequence(QKeySequence::New) << "Main";
    QTest::newRow("open") << "FileOpenItem"
                          << "&Open..." << QKeySequence(QKeySequence::Open) << "Main";
    QTest::newRow("open without sync") << "FileOpenItem2"
                                       << "Open without Auto Sync..." << QKeySequence() << "";
    QTest::newRow("save") << "FileSaveItem"
                          << "&Save" << QKeySequence(QKeySequence::Save) << "Main";
    QTest::newRow("save as") << "FileSaveAsItem"
                             << "Save &As..." << QKeySequence(QKeySequence::SaveAs) << "Project";
    QTest::newRow("save a copy") << "dxBarBtnSaveCopy"
                                 << "Save a Copy..." << QKeySequence() << "";
    QTest::newRow("save default") << "SaveDefault1"
                                  << "Save Default" << QKeySequence() << "";
    QTest::newRow("close") << "Close1"
                           << "&Close" << QKeySequence() << "Project";
    QTest::newRow("history") << "dxBarBtnHistory"
                             << "History" << QKeySequence() << "Project";
    QTest::newRow("import") << "dxBarBtnImport"
                            << "&Import..." << QKeySequence() << "Project";
    QTest::newRow("exit") << "FileExitItem"
                          << "E&xit" << QKeySequence(QKeySequence::Quit) << "";
    QTest::newRow("about") << "AMCustomAboutDialog1"
                           << "About Tavrin" << QKeySequence() << "";
}

// Checks for each command that a user can get to it and that it works: text and shortcut, a place
// in the menus, a place on a toolbar where one is named, and being enabled once a project is open.
void TestMainForm::projectCommandsReachable()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, bar);
    auto form = makeForm();
    QAction* action = form->command(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    // Reachable by walking the menu bar and its submenus, as a user would.
    std::function<bool(const QList<QAction*>&)> holds = [&](const QList<QAction*>& actions) {
        for (QAction* entry : actions) {
            if (entry == action)
                return true;
            if (entry->menu() && holds(entry->menu()->actions()))
                return true;
        }
        return false;
    };
    QVERIFY(holds(form->menuBar()->actions()));
    if (!bar.isEmpty()) {
        // The window is not shown, so isVisible() would be false. isVisibleTo() tells whether the
        // bar would show together with the form.
        QVERIFY(form->toolbar(bar)->isVisibleTo(form.get()));
        QVERIFY(form->toolbar(bar)->actions().contains(action));
    }
    // With the engine created, the command has its handler: open a project so
    // that the ones needing one are on too.
    form->OpenProjFile(m_project, 0);
    QVERIFY(form->state().hasProject());
    // Called as opening the File menu would call it, since the menu sets its commands on or off at
    // that moment.
    form->FileMenuPopup();
    QVERIFY(action->isEnabled());
}

void TestMainForm::npmVersions_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("error");
    // The limit lies between 7.24.0 and 8.0.0. The row for npm 10 shows that the numbers are
    // compared and not the texts, where "10" would sort before "8".
    QTest::newRow("old npm") << QByteArray("7.24.0")
                             << "Please install Node.js v16.x (with npm 8) or newer first.";
    // A tool that runs but prints nothing is reported as not found, with a message that differs
    // from the one for an old version.
    QTest::newRow("no npm output")
        << QByteArray("") << "npm not found. Please install Node.js v16.x (with npm 8) or newer first.";
    QTest::newRow("npm 8") << QByteArray("8.0.0") << "";
    QTest::newRow("npm 10") << QByteArray("10.2.4") << "";
}

void TestMainForm::npmVersions()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, error);
    qputenv("FAKE_NPM_VERSION", version);
    // The command line's words are joined with blanks; the extension's case is ignored.
    const QString folder = QFileInfo(m_project).absolutePath();
    // The path is cut at its last blank into two arguments, ending in "my" and beginning with
    // "projects/demo.lum". Joined with one blank they must give the project's path again.
    auto form =
        makeForm({folder.left(folder.lastIndexOf(QLatin1Char(' '))),
                  folder.mid(folder.lastIndexOf(QLatin1Char(' ')) + 1) + QStringLiteral("/demo.lum")});
    // Called directly, so the window does not have to appear. It only begins the start-up, whose
    // steps go on from the event loop.
    form->FormShow();
    // Keeps the event loop running until the start-up has ended; a plain check would look too
    // early.
    QTRY_VERIFY(!form->startUpRunning());
    QVERIFY(npmCalls().contains(QStringLiteral("--version")));
    if (error.isEmpty()) {
        QCOMPARE(m_prompter.messages(), QStringList());
        QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - demo [demo.lum]"));
        QCOMPARE(form->state().projectFile, m_project);
        // A project opened from the command line enters the recent list just like one opened by
        // hand.
        QCOMPARE(form->recentFiles().value(0), m_project);
        QVERIFY(form->state().fen.ProjInit());
    } else {
        // An unsuitable npm ends the start-up before the project is opened, but the program stays
        // open, as the empty list of exit codes shows.
        QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList{error});
        QVERIFY(!form->state().hasProject());
        QVERIFY(!form->state().fen.ProjInit());
        QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023"));
        QVERIFY(form->recentFiles().isEmpty());
        QVERIFY(!form->codeTab().webEditorShown()); // the later steps did not run
    }
    QVERIFY(m_exitCodes.isEmpty());
}

// With the check switched off, the start opens the project without running npm even once. The
// version 1.0.0 would be refused if anyone asked for it, so an accidental check would show up as
// an error too.
void TestMainForm::checkNpmOffNeverRunsNpm()
{
    platform::RegistryStore::instance().writeString(platform::RegRoot::CurrentUser,
                                                    TMainForm::settingsPath() + general,
                                                    QStringLiteral("CheckNpm"), QStringLiteral("False"));
    qputenv("FAKE_NPM_VERSION", "1.0.0");
    auto form = makeForm({m_project});
    form->FormShow();
    QTRY_VERIFY(!form->startUpRunning());
    QCOMPARE(npmCalls(), QStringList());
    QCOMPARE(m_prompter.messages(), QStringList());
    QCOMPARE(form->state().projectName, QStringLiteral("demo"));
}

void TestMainForm::nodeVersions_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("error");
    // A node that fails and one that answers with something other than a version give the same
    // message.
    QTest::newRow("missing")
        << QByteArray("none")
        << "Node.js not found, please download and install Node.js v16.x (or newer) first.";
    QTest::newRow("junk") << QByteArray("junk")
                          << "Node.js not found, please download and install Node.js v16.x (or newer) first.";
    // These two rows enclose the limit: 16.10.0 is refused and 16.11.0 accepted, so the minor
    // number counts as well.
    QTest::newRow("16.10") << QByteArray("16.10.0")
                           << "Node.js >= 16 is required, please download and install Node.js first.";
    QTest::newRow("16.11") << QByteArray("16.11.0") << "";
    QTest::newRow("20") << QByteArray("20.1.0") << "";
}

// Unlike an unsuitable npm, an unsuitable node ends the program.
void TestMainForm::nodeVersions()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, error);
    qputenv("FAKE_NODE_VERSION", version);
    auto form = makeForm({m_project});
    form->FormShow();
    QTRY_VERIFY(!form->startUpRunning());
    if (error.isEmpty()) {
        QVERIFY(m_exitCodes.isEmpty());
        QVERIFY(form->state().hasProject());
    } else {
        QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList{error});
        // Exactly one exit with code 1. As the recorded exit does not really stop anything, the
        // checks after it show that the start-up itself went no further.
        QCOMPARE(m_exitCodes, QList<int>{1});
        QVERIFY(!form->state().hasProject());
        // Node is checked before npm, so after a refusal npm has not even been asked for its
        // version.
        QCOMPARE(npmCalls(), QStringList());
    }
}

void TestMainForm::webEngineMissingKeepsTheBuiltInEditor()
{
    m_webEngine = false;
    auto form = makeForm({m_project});
    form->FormShow();
    QTRY_VERIFY(!form->startUpRunning());
    // The lack of the web engine is no error: the start is silent and keeps the built-in editor.
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList{});
    QVERIFY(!form->codeTab().webEditorShown());
    // The rest of the start goes on: the project named on the command line opens.
    QVERIFY(form->state().hasProject());
}

void TestMainForm::onlineStartInstallsPinnedEditorAndStartsUpdate()
{
    // Going online takes both this setting and the system's own answer, which m_online gives
    // below.
    platform::RegistryStore::instance().writeString(
        platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
        QStringLiteral("IsConnectedToInternet"), QStringLiteral("True"));
    m_online = true;
    auto form = makeForm();
    // Written by the worker thread and read by the test, hence atomic. The worker holds a
    // reference to it and is joined below, before the variable goes out of scope.
    std::atomic<bool> started{false};
    // Replaces the real update with work that lasts until it is told to stop. It must be set
    // before FormShow(), which starts the update.
    form->generation().templateUpdateWork = [&started] {
        started = true;
        while (!QThread::currentThread()->isInterruptionRequested())
            QThread::msleep(5);
    };
    form->FormShow();
    QTRY_VERIFY(!form->startUpRunning());
    const QStringList calls = npmCalls();
    // The package is looked up first. As the npm script answers with an empty tree, the install
    // follows.
    QVERIFY(calls.contains(QStringLiteral("ls @tavrin/editor")));
    // The editor comes from an archive next to the executable, with its version in the file name,
    // so the install does not depend on what is newest in the registry.
    QCOMPARE(GenerationArea::editorPackageTarball(),
             QCoreApplication::applicationDirPath() + QStringLiteral("/tavrin-editor-2023.7.0.tgz"));
    QVERIFY(QFileInfo(GenerationArea::editorPackageTarball()).isFile());
    QVERIFY2(calls.contains(QStringLiteral("install ") + GenerationArea::editorPackageTarball() +
                            QStringLiteral(" --loglevel http --no-fund --audit false")),
             qPrintable(calls.join(QLatin1Char('\n'))));
    QVERIFY(form->codeTab().webEditorShown());
    // The install's lines pass through the status bar, shaped as the update's, until Timer1.
    QCOMPARE(form->statusPanel(4).label->text(), QStringLiteral("GET 200 @tavrin/editor 5ms"));
    QVERIFY(form->timer(QStringLiteral("Timer1"))->isActive());
    // A mark other than 0 means that an update is going on and makes closing impossible; here the
    // start has set it to -1.
    QCOMPARE(form->generation().templateUpdateMark(), -1);
    // The worker starts on its own thread, so its first step is waited for.
    QTRY_VERIFY(started);

    // Closing is refused while the update runs.
    QVERIFY(!form->FormCloseQuery());
    QCOMPARE(m_prompter.messages(MsgKind::Information),
             QStringList{QStringLiteral("Updating template, please wait until it is completed first.")});
    // Asks the workers to stop and waits for them. Only then does the close query agree.
    form->generation().cancelAndJoinWorkers();
    QCOMPARE(form->generation().runningWorkers(), 0);
    QVERIFY(form->FormCloseQuery());
}

void TestMainForm::engineCreationFails_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    // The two rows fail at different places: the first in the test's factory with a known text,
    // the second in the real one, whose message is only checked for a part of it.
    QTest::newRow("factory fails") << true << "The project engine is broken."
                                   << "The project engine is broken.";
    QTest::newRow("not registered") << false << ""
                                    << "is not registered";
}

void TestMainForm::engineCreationFails()
{
    QFETCH(bool, registered);
    QFETCH(QString, failure);
    QFETCH(QString, message);
    m_factory.failure = failure;
    // With true as its argument the tool takes the registration away, so the real factory cannot
    // find the class.
    if (!registered)
        QCOMPARE(registeredengine::registerEngine(true).exitCode, 0);
    // Registers the engine again however the test ends. A failed check returns from the function
    // early, and every later test needs the engine.
    const auto reRegister = qScopeGuard([registered] {
        if (!registered)
            registeredengine::registerEngine();
    });
    auto form = makeForm({m_project});
    // The error is shown while the form is constructed, exactly once, and the constructor still
    // finishes.
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    QVERIFY2(m_prompter.messages(MsgKind::Error).first().contains(message),
             qPrintable(m_prompter.messages(MsgKind::Error).first()));
    QVERIFY(!form->state().hasEngine());
    QVERIFY(!form->state().hasFen());
    // Everything that would call the engine is switched off, while leaving the program and the
    // about box stay possible.
    for (const char* name : {"FileNewItem", "FileOpenItem", "FileOpenItem2", "FileSaveItem", "Close1",
                             "dxBarBtnHistory", "dxBarBtnImport", "dxBarBtnGenerateAll", "dxBarBtnGen"})
        QVERIFY2(!form->command(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(form->command(QStringLiteral("FileExitItem"))->isEnabled());
    QVERIFY(form->command(QStringLiteral("AMCustomAboutDialog1"))->isEnabled());
    // The rest of start-up still ran.
    QVERIFY(!form->state().workingFolder.isEmpty());
    QCOMPARE(form->state().chartTypes.allTypes().size(), 16);
    // Menus opening later keep the engine commands off, and the command line
    // project is left alone: the engine's error has been shown already.
    form->FileMenuPopup();
    QVERIFY(!form->command(QStringLiteral("FileNewItem"))->isEnabled());
    m_prompter.clear();
    form->FormShow();
    QTRY_VERIFY(!form->startUpRunning());
    QVERIFY(!form->state().hasProject());
    QCOMPARE(m_prompter.messages(), QStringList());
    // A command that reaches its handler anyway says why it cannot run.
    QVERIFY(!form->guarded([&form] { form->FileNew(); }));
}

// The counterpart to the failing case: the engine and its project object exist right after
// construction, though no project is open, which is why ProjInit() is still false.
void TestMainForm::engineCreated()
{
    auto form = makeForm();
    QVERIFY(m_prompter.messages().isEmpty());
    QVERIFY(form->state().hasEngine());
    QVERIFY(form->state().fen.hwnd() != 0);
    QVERIFY(form->state().project);
    QVERIFY(!form->state().fen.ProjInit());
    QVERIFY(form->command(QStringLiteral("FileNewItem"))->isEnabled());
    QVERIFY(form->command(QStringLiteral("FileOpenItem"))->isEnabled());
    // Without an open project the project's own commands stay off.
    QVERIFY(!form->command(QStringLiteral("FileSaveItem"))->isEnabled());
    QVERIFY(!form->command(QStringLiteral("Close1"))->isEnabled());
}

// Closing through Qt's own close() and asking the query directly must both be refused, each with
// its message, which makes two.
void TestMainForm::closeRefusedWhileTemplateUpdates()
{
    auto form = makeForm();
    // Set by hand, so no worker has to run. The mark alone decides: 1 refuses, 0 lets the window
    // close.
    form->generation().setTemplateUpdateMark(1);
    QVERIFY(!form->close());
    QVERIFY(!form->FormCloseQuery());
    QCOMPARE(m_prompter.messages(MsgKind::Information).size(), 2);
    form->generation().setTemplateUpdateMark(0);
    QVERIFY(form->FormCloseQuery());
}

// Closing must not return while a worker is still running, because the work may use the form.
void TestMainForm::closeJoinsWorkers()
{
    auto form = makeForm();
    std::atomic<bool> stopped{false};
    // The work ends only when it is interrupted, and it sets the flag as its last step. A flag
    // that is set therefore proves that the worker was asked to stop and also came to its end.
    form->generation().startWorker([&stopped] {
        while (!QThread::currentThread()->isInterruptionRequested())
            QThread::msleep(5);
        stopped = true;
    });
    QCOMPARE(form->generation().runningWorkers(), 1);
    QVERIFY(form->FormClose());
    // Checked without waiting, since FormClose() must have joined the thread before it returned.
    QVERIFY(stopped);
    QCOMPARE(form->generation().runningWorkers(), 0);
}

void TestMainForm::updateCaption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("no project") << ""
                                << ""
                                << "Tavrin 2023";
    // A project that has never been saved has a name but no file, so the title has no brackets.
    // For a saved one only the file name is shown, without its folder.
    QTest::newRow("never saved") << "project1"
                                 << ""
                                 << "Tavrin 2023 - project1";
    QTest::newRow("saved") << "demo"
                           << "/home/u/Projects/demo.lum"
                           << "Tavrin 2023 - demo [demo.lum]";
}

void TestMainForm::updateCaption()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, title);
    auto form = makeForm();
    // The state is filled in directly, so the title is tested without opening a project.
    form->state().projectName = name;
    form->state().projectFile = file;
    form->UpdateCaption();
    QCOMPARE(form->windowTitle(), title);
}

void TestMainForm::showAgainMessageSilencesItsId()
{
    auto form = makeForm();
    // The answer is prepared in advance; its second part is the state in which the user leaves the
    // "show again" box.
    m_prompter.answerButton(DlgButton::Ok, false); // the user ticks "Don't show again"
    form->ShowAgainMessage(28, MsgKind::Warning,
                           QStringLiteral("Note that this feature supports GIF, JPEG and PNG images only."));
    QCOMPARE(m_prompter.asked().size(), 1);
    QVERIFY(m_prompter.asked().first().message.showAgainBox);
    // The recorded question shows the box as it was offered, still ticked, and not as the user
    // left it.
    QVERIFY(m_prompter.asked().first().message.showAgain);
    QCOMPARE(m_prompter.asked().first().message.kind, MsgKind::Warning);

    form->ShowAgainMessage(28, MsgKind::Warning, QStringLiteral("again"));
    // Still one question: number 28 is silenced whatever its text is. The next call shows that
    // another number is not affected.
    QCOMPARE(m_prompter.asked().size(), 1);
    form->ShowAgainMessage(13, MsgKind::Warning, QStringLiteral("another notice"));
    QCOMPARE(m_prompter.asked().size(), 2);
    form->ShowAgainMessage(13, MsgKind::Warning, QStringLiteral("another notice"));
    QCOMPARE(m_prompter.asked().size(), 3); // left ticked: shows again

    // Numbers outside the range of the notices are refused with an exception, here 52 above it and
    // 0 below it. Run through guarded(), the exception becomes a false result.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                             form->ShowAgainMessage(52, MsgKind::Warning, QStringLiteral("x")));
    QVERIFY(!form->guarded([&form] { form->ShowAgainMessage(0, MsgKind::Warning, QStringLiteral("x")); }));

    // A new run starts with every notice on.
    auto next = makeForm();
    QVERIFY(next->state().showAgain(28));
}

void TestMainForm::statusBarImages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<int>("image");
    QTest::newRow("table") << int(ObjectKind::Table) << true << 20;
    QTest::newRow("view") << int(ObjectKind::View) << true << 27;
    QTest::newRow("custom view") << int(ObjectKind::CustomView) << true << 71;
    QTest::newRow("custom file") << int(ObjectKind::CustomFile) << true << 120;
    QTest::newRow("linked table") << int(ObjectKind::LinkedTable) << true << 122;
    // This image is not fixed by the kind but comes from the status information, where the test
    // puts 103.
    QTest::newRow("crosstab report image") << int(ObjectKind::Crosstab) << true << 103;
    // The 7 in the last two rows is the image the panel has beforehand, so it shows that the panel
    // was left alone.
    QTest::newRow("other keeps image") << int(ObjectKind::Other) << true << 7;
    QTest::newRow("not listed keeps image") << int(ObjectKind::Table) << false << 7;
}

// Feeds made-up status information to the bar and checks text and image of each panel, from a full
// selection down to no database at all.
void TestMainForm::statusBarImages()
{
    QFETCH(int, kind);
    QFETCH(bool, listed);
    QFETCH(int, image);
    auto form = makeForm();
    // The object is listed as "Orders" and the current table is "orders", so the rows with an
    // image of their own also show that the lookup ignores case.
    if (listed)
        form->state().projectObjects.append(QStringLiteral("Orders"), ObjectKind(kind));
    // Gives the panel a known image first; without it, "keeps its image" could not be told from
    // "has none".
    form->setStatusPanel(2, QString(), 7);
    StatusInfo info;
    info.databaseCount = 1;
    info.databaseName = QStringLiteral("northwind");
    info.tableCount = 3;
    info.currentTable = QStringLiteral("orders");
    info.reportImage = 103;
    info.currentField = QStringLiteral("id");
    info.fieldIsPrimaryKey = true;
    form->applyStatus(info);
    QCOMPARE(form->statusPanel(1).label->text(), QStringLiteral("northwind"));
    QCOMPARE(form->statusPanel(2).label->text(), QStringLiteral("orders"));
    QCOMPARE(form->statusPanel(2).image, image);
    QCOMPARE(form->statusPanel(3).image, 38);

    // Both are optional. With no table and no field the panels go back to the table image and an
    // empty text, whatever kind the listed object has.
    info.currentField.reset();
    info.currentTable.reset();
    form->applyStatus(info);
    QCOMPARE(form->statusPanel(2).image, 20);
    QCOMPARE(form->statusPanel(3).label->text(), QString());

    // The count decides and not the name: "northwind" is still in the information, yet the panel
    // is emptied.
    info.databaseCount = 0;
    form->applyStatus(info);
    QCOMPARE(form->statusPanel(1).image, 4);
    QCOMPARE(form->statusPanel(1).label->text(), QString());
    QCOMPARE(form->statusPanel(2).image, -1);

    // A hint goes to the last panel and starts Timer1, which limits how long it stays.
    form->showStatusHint(this, QStringLiteral("hint"));
    QCOMPARE(form->statusPanel(4).label->text(), QStringLiteral("hint"));
    QVERIFY(form->timer(QStringLiteral("Timer1"))->isActive());
    // With true it empties the panels, the hint among them.
    form->UpdateStatusBar(true);
    QCOMPARE(form->statusPanel(1).label->text(), QString());
    QCOMPARE(form->statusPanel(4).label->text(), QString());
}

void TestMainForm::pageMessageShowsFirstVisiblePage()
{
    auto form = makeForm();
    QTabWidget* pages = form->PageControl1();
    // With page 0 hidden, the first visible page is 1. That is where a request for a hidden page
    // and one for a page that does not exist both lead.
    pages->setTabVisible(0, false);
    pages->setCurrentIndex(3);
    form->PageMessage(0); // hidden page
    QCOMPARE(pages->currentIndex(), 1);
    pages->setCurrentIndex(3);
    form->PageMessage(99); // out of range
    QCOMPARE(pages->currentIndex(), 1);
    form->PageMessage(4);
    QCOMPARE(pages->currentIndex(), 4);

    // Posted, the messages run in their order once the events before them have.
    QList<qint64> handled;
    // A handler of the test's own for one message, to record its two parameters.
    form->setMessageHandler(TMainForm::WM_USER + 107,
                            [&handled](qint64 wParam, qint64 lParam) { handled << wParam << lParam; });
    QVERIFY(form->postMessage(TMainForm::WM_USER + 104, 2));
    QVERIFY(form->postMessage(TMainForm::WM_USER + 107, 7, 8));
    QVERIFY(form->postMessage(TMainForm::WM_USER + 101)); // nobody's yet: nothing happens
    // Posting returns at once, so the page is still the one chosen before.
    QCOMPARE(pages->currentIndex(), 4);
    // Lets the event loop run until the second message has arrived. The first was posted before it
    // and has been handled by then, so the page can be checked without another wait.
    QTRY_COMPARE(handled, (QList<qint64>{7, 8}));
    QCOMPARE(pages->currentIndex(), 2);
    QCOMPARE(m_prompter.messages(), QStringList{});
}

void TestMainForm::recentFiles()
{
    const QString missing = QDir(m_scratch).filePath(QStringLiteral("gone.lum"));
    {
        auto form = makeForm();
        // Twelve names for a list of ten: project11 ends up in front, and project0 and project1
        // drop out.
        for (int i = 0; i < 12; ++i)
            form->AddToMRU(QStringLiteral("/p/project%1.lum").arg(i));
        // Already in the list, so it moves to the front and does not appear twice. The missing
        // file added next takes the first place and pushes project2 out.
        form->AddToMRU(QStringLiteral("/p/project5.lum"));
        form->AddToMRU(missing);
        QCOMPARE(form->recentFiles().size(), 10);
        QCOMPARE(form->recentFiles().at(0), missing);
        QCOMPARE(form->recentFiles().at(1), QStringLiteral("/p/project5.lum"));
        QCOMPARE(form->recentFiles().count(QStringLiteral("/p/project5.lum")), 1);
    }
    // The first form is gone, so this one can have the list only from the settings.
    auto form = makeForm();
    QCOMPARE(form->recentFiles().size(), 10);
    QCOMPARE(form->recentFiles().at(0), missing);
    // A file that is gone gives an error and opens nothing, but its entry stays, as it may only be
    // out of reach for now.
    form->MRUListClick(missing);
    QCOMPARE(m_prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("Project file ") + missing + QStringLiteral(" does not exist.")});
    QVERIFY(form->recentFiles().contains(missing));
    QVERIFY(!form->state().hasProject());
    // The submenu is filled when the File menu opens, so that is imitated before its entries are
    // counted.
    form->FileMenuPopup();
    QCOMPARE(form->menu(QStringLiteral("MRUList"))->actions().size(), 10);
}

void TestMainForm::projectNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // The valid names are made of letters, digits and underscores and do not begin with a digit.
    // Everything else is refused, an empty name included.
    QTest::newRow("letters") << "demo" << true;
    QTest::newRow("underscore") << "my_project2" << true;
    QTest::newRow("leading underscore") << "_x" << true;
    QTest::newRow("digit first") << "2demo" << false;
    QTest::newRow("blank") << "my project" << false;
    QTest::newRow("hyphen") << "my-project" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMainForm::projectNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    auto form = makeForm();
    QCOMPARE(form->IsValidProjectName(name), valid);
    // A refusal shows exactly one error and a valid name shows none, so the check itself tells the
    // user and its callers need not.
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), valid ? 0 : 1);
}

void TestMainForm::workingFolder()
{
    // Without the setting the window chooses a default folder, of which only the last part is the
    // same on every machine.
    platform::RegistryStore::instance().deleteValue(
        platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general, QStringLiteral("GitPath"));
    {
        auto form = makeForm();
        QVERIFY(form->state().workingFolder.endsWith(QStringLiteral("/Tavrin2023/")));
    }
    // Stored without a slash at the end; the form adds one, so that file names can be appended
    // directly.
    platform::RegistryStore::instance().writeString(
        platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general, QStringLiteral("GitPath"),
        m_scratch + QStringLiteral("/work"));
    m_prompter.clear();
    auto form = makeForm();
    QCOMPARE(form->state().workingFolder, m_scratch + QStringLiteral("/work/"));
    // No code base there: its error is shown and the rest of start-up runs.
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    QVERIFY(m_prompter.messages(MsgKind::Error).first().contains(QLatin1String("tavrincodebase.xml")));
    QCOMPARE(form->state().chartTypes.allTypes().size(), 16);
    QVERIFY(form->state().hasEngine());
}

// The tree is built during construction, one level for each level of the XML.
void TestMainForm::codeBaseBuildsEventsTree()
{
    auto form = makeForm();
    QTreeWidget* events = form->codeTab().tvEvents();
    QCOMPARE(events->topLevelItemCount(), 1);
    // Goes down from the Server group through the Global type and the script set to the second
    // event.
    QTreeWidgetItem* leaf = events->topLevelItem(0)->child(0)->child(0)->child(1);
    QCOMPARE(leaf->text(0), QStringLiteral("Page_Unloaded"));
    const TCustomScript* script = form->codeTab().scriptOf(leaf);
    QVERIFY(script);
    QCOMPARE(script->ScriptType, QStringLiteral("Server"));
    QCOMPARE(script->ScriptCodeType, QStringLiteral("Global"));
    QCOMPARE(script->ScriptID, QStringLiteral("g"));
    // Only the events at the bottom carry a script; a group gives null, so callers have to check
    // the result.
    QVERIFY(!form->codeTab().scriptOf(events->topLevelItem(0)));
}

void TestMainForm::missingCodeBaseShowsItsErrorAndStartGoesOn()
{
    // The folder exists but holds no code base, so only the load of that file can fail.
    const QString empty = QDir(m_scratch).filePath(QStringLiteral("no code base"));
    QVERIFY(QDir().mkpath(empty));
    platform::RegistryStore::instance().writeString(platform::RegRoot::CurrentUser,
                                                    TMainForm::settingsPath() + general,
                                                    QStringLiteral("GitPath"), empty);
    auto form = makeForm({m_project});
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    QVERIFY2(m_prompter.messages(MsgKind::Error).first().contains(QLatin1String("tavrincodebase.xml")),
             qPrintable(m_prompter.messages(MsgKind::Error).first()));
    QCOMPARE(form->codeTab().tvEvents()->topLevelItemCount(), 0);
    // The steps after it still ran, and the engine's commands are on.
    QVERIFY(form->state().hasEngine());
    QCOMPARE(form->state().chartTypes.allTypes().size(), 16);
    QVERIFY(form->command(QStringLiteral("FileOpenItem"))->isEnabled());
    // The error has been seen once. Clearing it shows that the later start-up does not report it
    // again.
    m_prompter.clear();
    form->FormShow();
    QTRY_VERIFY(!form->startUpRunning());
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList());
    // The project named on the command line opens in spite of the missing code base.
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - demo [demo.lum]"));
}

void TestMainForm::placementSurvivesARestart()
{
    // Differs from any size the form would take by itself and is small enough for an ordinary test
    // screen.
    const QRect placed(40, 30, 700, 500);
    {
        auto form = makeForm();
        form->setGeometry(placed);
        // Closing is what stores the placement, and the scope then destroys the form, so the next
        // one has to read it from the settings.
        QVERIFY(form->FormCloseQuery() && form->FormClose());
    }
    auto form = makeForm();
    // The placement is already restored by the constructor, before the window is shown.
    QCOMPARE(form->geometry(), placed);
    QVERIFY(platform::RegistryStore::instance().keyExists(
        platform::RegRoot::CurrentUser, TMainForm::settingsPath() + QStringLiteral("MainForm")));
}

void TestMainForm::scrollBarModeAndCaptionsOfStart_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("policy");
    // The policy is kept as a plain integer so that it fits into a data column; it is compared as
    // one below.
    QTest::newRow("classic") << "Classic" << 2 << int(Qt::ScrollBarAlwaysOn);
    // The comparison keeps the case: another spelling leaves the grids as they are.
    QTest::newRow("other case") << "classic" << 0 << int(Qt::ScrollBarAsNeeded);
    QTest::newRow("unknown") << "Fancy" << 0 << int(Qt::ScrollBarAsNeeded);
}

void TestMainForm::scrollBarModeAndCaptionsOfStart()
{
    QFETCH(QString, mode);
    QFETCH(int, index);
    QFETCH(int, policy);
    // Written before the form is made, because the mode is read during construction.
    platform::RegistryStore::instance().writeString(platform::RegRoot::CurrentUser,
                                                    TMainForm::settingsPath() + general,
                                                    QStringLiteral("ScrollbarMode"), mode);
    auto form = makeForm();
    QCOMPARE(form->scrollBarMode(), index);
    // Found by its object name, so the test needs no access to the part of the window that owns
    // it.
    auto* grid = form->findChild<QAbstractScrollArea*>(QStringLiteral("tlTables"));
    QVERIFY(grid);
    QCOMPARE(int(grid->verticalScrollBarPolicy()), policy);
    auto* hint = form->findChild<QLabel*>(QStringLiteral("lciDbPathHint"));
    QVERIFY(hint);
    QCOMPARE(hint->text(), QStringLiteral("(relative to wwwroot)"));
}

// The second column tells when the mode is set: in the settings before the start, or on the
// running form.
void TestMainForm::scrollBarModeReachesPartsBuiltLater_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<bool>("atStart");
    QTest::newRow("field inspectors") << "vgEditTag" << true;
    QTest::newRow("HTML tab") << "vgTheme" << true;
    QTest::newRow("charts") << "inspChart" << true;
    QTest::newRow("charts, mode changed later") << "inspChart" << false;
    QTest::newRow("query builder, mode changed later") << "DBGrid" << false;
}

// Parts of the window that are made only when they are first asked for must take over the scroll
// bar mode in force, whether it came from the settings or was changed afterwards.
void TestMainForm::scrollBarModeReachesPartsBuiltLater()
{
    QFETCH(QString, grid);
    QFETCH(bool, atStart);
    if (atStart)
        platform::RegistryStore::instance().writeString(
            platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
            QStringLiteral("ScrollbarMode"), QStringLiteral("Classic"));
    auto form = makeForm();
    // The mode is changed while the parts do not exist yet, so they have to pick it up when they
    // are built. The 2 stands for the Classic mode.
    if (!atStart)
        form->setScrollBarMode(2);
    // These four calls build the parts, and before them findChild() could not find the grid. All
    // four run for each row, so the row only has to name the grid.
    form->fieldsGrid().inspectors();
    form->options().htmlTab();
    form->reports().ctChart();
    form->databaseArea().frmQueryBuilder();
    auto* area = form->findChild<QAbstractScrollArea*>(grid);
    QVERIFY(area);
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Makes its own services because it needs a dialog runner, which makeForm() does not set.
void TestMainForm::aboutBoxTexts()
{
    QString caption;
    QString text;
    QString details;
    // The box runs through the window's dialog runner, which a test answers.
    MainFormServices services;
    services.prompter = &m_prompter;
    services.engineFactory = &m_factory;
    services.webEngineAvailable = [] { return false; };
    services.systemOnline = [] { return false; };
    services.exitProgram = [](int) {};
    // Takes the texts from the finished box without showing it. A dialog of another class would
    // leave the texts empty and so fail the comparison.
    services.runDialog = [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            text = box->text();
            details = box->informativeText();
        }
        return 0;
    };
    auto form = std::make_unique<TMainForm>(services);
    form->command(QStringLiteral("AMCustomAboutDialog1"))->trigger();
    QCOMPARE(caption, QStringLiteral("About Tavrin"));
    QCOMPARE(text, QStringLiteral("Tavrin v2023.7"));
    // The amount of memory differs between machines, so only the beginning and the unit at the end
    // of the first line are compared.
    QVERIFY2(details.startsWith(QLatin1String("Physical Memory Available to Windows: ")),
             qPrintable(details));
    QVERIFY2(details.section(QLatin1Char('\n'), 0, 0).endsWith(QLatin1String(" KB")), qPrintable(details));
    // The toolbar's spare button is there and does nothing.
    QAction* spare = form->command(QStringLiteral("dxBarButton3"));
    QVERIFY(spare);
    QCOMPARE(spare->text(), QStringLiteral("New Button"));
    // Triggered to show that it raises no message.
    spare->trigger();
    QCOMPARE(m_prompter.messages(), QStringList{});
}

void TestMainForm::statusPanelZeroSynchronisesItsChanges()
{
    auto form = makeForm();
    int synchronised = 0;
    // Replaces the real synchronisation with a counter, so no repository is needed.
    form->setCommandHandler(QStringLiteral("dxBarBtnGitSync"), [&synchronised] { ++synchronised; });
    // A disabled action ignores trigger(), so it is switched on to make sure that only the panel's
    // text decides.
    form->command(QStringLiteral("dxBarBtnGitSync"))->setEnabled(true);
    form->StatusBarPanels0Click();
    QCOMPARE(synchronised, 0); // nothing to synchronise while the panel is empty
    // With text in the panel the click goes through to the command. The -1 leaves the panel
    // without an image.
    form->setStatusPanel(0, QStringLiteral("2 changes"), -1);
    form->StatusBarPanels0Click();
    QCOMPARE(synchronised, 1);
}

// The function looks upwards from the control it is given for a drop-down window around it and
// closes that one, never the ordinary window behind it.
void TestMainForm::closePopupFormClosesTheDropDownOnly()
{
    QWidget window;
    QWidget popup(&window, Qt::Popup);
    // The widget between them shows that the search goes on past the direct parent. Both objects
    // made with new belong to their parents and are deleted with them.
    auto* inner = new QWidget(&popup);
    auto* list = new QLabel(inner);
    window.show();
    popup.show();
    TMainForm::ClosePopupForm(list);
    QVERIFY(!popup.isVisible());
    QVERIFY(window.isVisible());
    // A control in no drop-down closes nothing.
    auto* plain = new QLabel(&window);
    // This label sits directly in an ordinary window, and the call after it passes no control at
    // all; both must leave the window open.
    TMainForm::ClosePopupForm(plain);
    TMainForm::ClosePopupForm(nullptr);
    QVERIFY(window.isVisible());
}

// Provides the QApplication and runs the slots. The moc file has to follow the class, as its
// Q_OBJECT declaration is in this source file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
