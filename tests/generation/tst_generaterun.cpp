// A generation from the window, end to end: the engine of the build (created by class id), the
// sample SQLite project, the template stand-ins of the source tree, real node and the pinned
// style-sheet tools (TAVRIN_TEST_NODE_TOOLS, installed by scripts/test.sh), and a stand-in dotnet.

#include "app/databasearea.h"
#include "app/enginefactory.h"
#include "app/generationarea.h"
#include "app/mainform.h"
#include "generation/commandrunner.h"
#include "generation/generate.h"
#include "generation/generaterun.h"
#include "generation/progressfrm.h"
#include "platform/messagedelivery.h"
#include "platform/processrunner.h"
#include "platform/registrystore.h"
#include "registeredengine.h"
#include "scriptedprompter.h"
#include "templatefolders.h"
#include "testservers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <signal.h>
#include <unistd.h>

using namespace tavrin;
using namespace qelvo20::client;

namespace {

// The registry key of the internet settings, appended to TMainForm::settingsPath(). init() writes
// the offline state there and goOnline() the online one.
const QString general = QStringLiteral("Settings\\General");

using templatefolders::copyTree;

// A missing file reads as an empty string. A check that some text is absent would then pass by
// itself, so the tests pair it with a check for text that has to be there.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The old entry is removed before writing. If the path is a link, as the tools placed by
// useTools() are, this replaces the link; opening it directly would overwrite the file it points
// to.
bool writeText(const QString& path, const QByteArray& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    // Closing writes out the buffered text before the mode changes, so a script is complete when
    // it becomes executable.
    file.close();
    return !executable ||
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// Real processes, except that what the window opens is only recorded.
class RecordingOpener : public platform::ProcessRunner
{
public:
    // Returning true tells the caller that opening worked, so the run goes on as if a browser had
    // started. The two methods below do the same for folders and files.
    bool openUrl(const QString& url, QString*) override
    {
        opened.append(url);
        return true;
    }
    bool openFolder(const QString& path, QString*) override
    {
        opened.append(path);
        return true;
    }
    bool openFile(const QString& path, QString*) override
    {
        opened.append(path);
        return true;
    }
    // Addresses, folders and files share one list in call order, so a single comparison also shows
    // that nothing else was opened.
    QStringList opened;
};

// Passes creation on to the factory that finds the engine by its registered class id, so the
// libraries must be registered first, which initTestCase() does.
class TestEngineFactory : public EngineFactory
{
public:
    std::shared_ptr<EngineApplication> create() override { return m_engines.create(); }

private:
    tavrin::ComEngineFactory m_engines;
};

} // namespace

// initTestCase() prepares the tools, the engine, the sample and the working folder once. init()
// then resets the environment, the settings and the template for each test or data row and opens
// the sample in a new form. A test sets controls or project values, starts a run through the form,
// and checks the messages, the console lines, the recorded calls and the files. cleanup() stops a
// started site and destroys the form.
class TestGenerateRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void generatesFromTheButton();
    void generateAllWithoutDialog();
    void failures_data();
    void failures();
    void checkOrder_data();
    void checkOrder();
    void outputDialog();
    void outputDialogOnlyOtherFiles();
    void missingTheme_data();
    void missingTheme();
    void cancelDuringStyleSheets();
    void consoleTakesEngineLinesAndRunnerIsExclusive();
    void coreScriptRefusesPathsOutside();
    void readsViewDefinitions();
    void buildPublishBrowseEndToEnd();
    void buildAndBrowse_data();
    void buildAndBrowse();
    void publishFolderCheck_data();
    void publishFolderCheck();
    void clearFolderBeforeTheRun();
    void generateTabDefaults_data();
    void generateTabDefaults();
    void generateTabBindings();
    void showingTheTabOnlyReads();
    void rejectedTemplatePathOpensNoDialog_data();
    void rejectedTemplatePathOpensNoDialog();
    void testingUrlEnabling_data();
    void testingUrlEnabling();
    void prefixRefusesForbiddenCharacters_data();
    void prefixRefusesForbiddenCharacters();
    void syncReportOpensThroughOpenUrl();

private:
    // Runs the generation and keeps every console line, also of a window that closes.
    QStringList runWatched(bool withDialog = false);
    // The dotnet calls made in the folder: their arguments, tab-joined.
    QStringList dotnetCalls(const QString& folder) const;
    // Turns the settings written by init() into an online state. Tests call it when the form
    // already exists, so the program has to read the settings at the time of the run.
    void goOnline();
    void stopSite();
    QString m_dotnetLog;
    RecordingOpener m_opener;

    // Gives a null pointer when the project did not open, which init() turns into a failure before
    // a test can use the form.
    std::unique_ptr<TMainForm> openSample();
    // Read from the form's state at each use, so a test that opens another project goes on with
    // that one.
    EngineApp fen() const { return m_form->state().fen; }
    EngineTable table(const QString& name) const { return fen().Project().DB().TableItem(name); }
    // The folder is named after the test function and not after the data row, and init() does not
    // empty it. Rows of one test share it, so a test that checks for missing files has to clear it
    // itself, as failures() does.
    QString outFolder() const { return m_scratch + QStringLiteral("/out/") + QTest::currentTestFunction(); }
    // Without arguments it links the three real tools. The first argument is shell text that runs
    // before the real sass; the second is the body of a script that replaces cleancss.
    void useTools(const QString& sassWrapper = {}, const QByteArray& cleancss = {});

    QString m_scratch;
    QString m_sample;
    QString m_template;
    QString m_working;
    QString m_tools;
    QString m_bin;
    QByteArray m_path;
    ScriptedPrompter m_prompter;
    TestEngineFactory m_factory;
    // Answers the dialogs the form would run modally and returns their result. The form looks it
    // up at each call, so a test can replace it after the form was built.
    std::function<int(QDialog&)> m_dialog;
    // Counts the dialogs the form asked for, so a test can tell a run without a dialog from one
    // whose dialog was accepted.
    int m_dialogs = 0;
    // Declared after the prompter, the factory and the opener. The form holds pointers to them,
    // and members are destroyed in reverse order, so they outlive it.
    std::unique_ptr<TMainForm> m_form;
    // What the prompter recorded while the form was being constructed. openSample() clears the
    // prompter afterwards, so this copy is the one place where a start message can still be seen.
    QStringList m_startMessages;
};

void TestGenerateRun::initTestCase()
{
    m_tools = qEnvironmentVariable("TAVRIN_TEST_NODE_TOOLS");
    if (m_tools.isEmpty() || !QFileInfo::exists(m_tools + QStringLiteral("/.bin/sass")) ||
        QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
        // A developer's machine may lack node and the tools, and the tests are then skipped. Under
        // CI the same gap is a failure, so the tests cannot drop out unnoticed.
        if (testRunsUnderCi())
            QFAIL("node or the style-sheet tools (TAVRIN_TEST_NODE_TOOLS) are missing under CI");
        QSKIP("node or the style-sheet tools (TAVRIN_TEST_NODE_TOOLS) are missing");
    }
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    const QString source = qEnvironmentVariable("TAVRIN_SOURCE_DIR");
    QVERIFY(!m_scratch.isEmpty() && !source.isEmpty());
    // A temporary folder of this test's own, so that what a run leaves there can be checked.
    QVERIFY(QDir().mkpath(m_scratch + QStringLiteral("/tmp")));
    qputenv("TMPDIR", (m_scratch + QStringLiteral("/tmp")).toLocal8Bit());

    // The stand-in dotnet first on PATH.
    m_bin = m_scratch + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(m_bin));
    // QFile::copy() does not overwrite, so the scratch folder has to be new for each run of this
    // program; a dotnet left there would fail the test case here.
    QVERIFY(QFile::copy(source + QStringLiteral("/tests/tools/dotnet"), m_bin + QStringLiteral("/dotnet")));
    QVERIFY(QFile(m_bin + QStringLiteral("/dotnet"))
                .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_path = (m_bin + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit();
    qputenv("PATH", m_path);

    // The engine is created by class id, so both libraries have to be registered before the first
    // form is built. The tool gets an absolute path with links resolved, which does not depend on
    // its current folder.
    for (const char* library : {"libqelvo20.so", "libOrlenta.so"}) {
        const registeredengine::ToolRun run = registeredengine::runTool(
            QStringLiteral("regsvr"),
            {QFileInfo(QDir(registeredengine::binFolder()).filePath(QString::fromLatin1(library)))
                 .canonicalFilePath()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    }
    const registeredengine::ToolRun sample =
        registeredengine::runTool(QStringLiteral("tavrin-sample"), {m_scratch + QStringLiteral("/sample")});
    QVERIFY2(sample.exitCode == 0, qPrintable(sample.errors));
    // The sample tool prints the path of the project it made, and the tests open that path.
    m_sample = sample.output;

    // The working folder as a first start finds it once the template package is installed.
    m_working =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavrin2023");
    QVERIFY(copyTree(source + QStringLiteral("/template/working"), m_working));
    // The core script is placed where an installed node package would be.
    // coreScriptRefusesPathsOutside() starts it from this place directly.
    QVERIFY(copyTree(source + QStringLiteral("/template/core"),
                     m_working + QStringLiteral("/node_modules/@tavrin/core")));
    // Only the path is set here. init() copies the template there anew each time, because tests
    // overwrite its manifest and style sheets.
    m_template = m_scratch + QStringLiteral("/template");
}

void TestGenerateRun::useTools(const QString& sassWrapper, const QByteArray& cleancss)
{
    const QString bin = m_working + QStringLiteral("/node_modules/.bin/");
    QDir().mkpath(bin);
    // The links are made anew on each call, so a wrapper left by an earlier test is replaced by
    // the real tool.
    for (const char* tool : {"sass", "rtlcss", "cleancss"}) {
        QFile::remove(bin + QString::fromLatin1(tool));
        QVERIFY(QFile::link(m_tools + QStringLiteral("/.bin/") + QString::fromLatin1(tool),
                            bin + QString::fromLatin1(tool)));
    }
    // The wrapper runs the given text, then exec hands over to the real sass with the arguments
    // unchanged. With "sleep 2" each style sheet compiles normally but two seconds later.
    if (!sassWrapper.isEmpty()) {
        QFile::remove(bin + QStringLiteral("sass"));
        QVERIFY(writeText(
            bin + QStringLiteral("sass"),
            ("#!/bin/sh\n" + sassWrapper + "\nexec \"" + m_tools + "/.bin/sass\" \"$@\"\n").toLocal8Bit(),
            true));
    }
    // Unlike the sass wrapper, this script does not go on to the real tool, so its text alone
    // decides the output and the exit code.
    if (!cleancss.isEmpty()) {
        QFile::remove(bin + QStringLiteral("cleancss"));
        QVERIFY(writeText(bin + QStringLiteral("cleancss"), "#!/bin/sh\n" + cleancss, true));
    }
}

void TestGenerateRun::init()
{
    m_prompter.clear();
    m_dialogs = 0;
    // By default each dialog is accepted, as if the user pressed OK at once. Returning result()
    // instead of a fixed value matters where accept() can be refused, as in the file selection.
    m_dialog = [](QDialog& dialog) {
        dialog.accept();
        return dialog.result();
    };
    qputenv("PATH", m_path);
    qputenv("TAVRIN_DOTNET_VERSION", "7.0.400");
    qunsetenv("TAVRIN_CORE_FAULT");
    m_opener.opened.clear();
    m_dotnetLog = m_scratch + QStringLiteral("/dotnet-") + QString::fromLatin1(QTest::currentTestFunction()) +
                  QStringLiteral(".log");
    QFile::remove(m_dotnetLog);
    qputenv("TAVRIN_DOTNET_LOG", m_dotnetLog.toLocal8Bit());
    for (const char* name :
         {"TAVRIN_DOTNET_BUILD_OUTPUT", "TAVRIN_DOTNET_BUILD_EXIT", "TAVRIN_DOTNET_PUBLISH_OUTPUT",
          "TAVRIN_DOTNET_PUBLISH_EXIT", "TAVRIN_DOTNET_DEVCERTS_OUTPUT", "TAVRIN_DOTNET_DEVCERTS_EXIT"})
        qunsetenv(name);
    auto& store = platform::RegistryStore::instance();
    // The settings are deleted first and the offline state written afterwards, both before
    // openSample() builds the form. A test therefore starts offline whatever an earlier one left,
    // and one that needs the network calls goOnline().
    store.deleteKey(platform::RegRoot::CurrentUser, TMainForm::settingsPath());
    store.writeString(platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
                      QStringLiteral("IsConnectedToInternet"), QStringLiteral("False"));
    QDir(m_template).removeRecursively();
    QVERIFY(copyTree(qEnvironmentVariable("TAVRIN_SOURCE_DIR") + QStringLiteral("/template/aspnetcore"),
                     m_template));
    // Undoes tool wrappers of the previous test. The working folder is set up once for all tests,
    // so this part of it has to be restored here.
    useTools();
    m_form = openSample();
    QVERIFY(m_form);
}

void TestGenerateRun::cleanup()
{
    // Has to come first, as the process id of the site is kept in the form that the next line
    // destroys. Qt Test calls cleanup() after a failed test too, so no site is left running.
    stopSite();
    m_form.reset();
}

void TestGenerateRun::stopSite()
{
    if (!m_form)
        return;
    // A reference, so that setting it to 0 below changes the run itself, and a second call then
    // finds nothing to stop.
    qint64& pid = m_form->generation().run().sitePid;
    if (pid <= 0)
        return;
    // The site runs in a process group of its own; the whole group goes.
    const pid_t group = ::getpgid(pid_t(pid));
    // getpgid() gives -1 on failure, and kill() with the negated value would then signal process
    // 1. A group of 1 would become kill(-1), which signals every process the user may reach. Both
    // are ruled out before the sign is turned.
    if (group > 1)
        ::kill(-group, SIGTERM);
    ::kill(pid_t(pid), SIGTERM);
    pid = 0;
}

// A successful run closes its window, and the lines go with it. A timer therefore copies them
// while the run is going on, and a last copy is taken afterwards if the window is still there.
QStringList TestGenerateRun::runWatched(bool withDialog)
{
    QStringList lines;
    QTimer watch;
    // The timer fires from the event loop that the run keeps going inside BtnGenerateClick(). Each
    // tick replaces the whole list, so no line is collected twice.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (const TProgressForm* progress = m_form->generation().ProgressForm())
            lines = progress->lines();
    });
    // The interval has to stay below closeDelayMs, which tests set to 10. With 5 ms a tick falls
    // between the last line and the closing of the window.
    watch.start(5);
    m_form->generation().BtnGenerateClick(withDialog);
    watch.stop();
    // The window of a failed run stays open, so lines added after the last tick are still read
    // here.
    if (const TProgressForm* progress = m_form->generation().ProgressForm())
        lines = progress->lines();
    return lines;
}

QStringList TestGenerateRun::dotnetCalls(const QString& folder) const
{
    QStringList calls;
    const QString wanted = QDir::cleanPath(folder);
    for (const QString& line : readText(m_dotnetLog).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Only the first tab separates the folder from the call. A line "/s/out/x", tab,
        // "publish", tab, "-o", tab, "/p" gives the call "publish", "-o", "/p", still joined by
        // tabs, so a space inside an argument stays visible.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Lines without a folder in front are skipped. Both paths are cleaned, so a trailing slash
        // makes no difference.
        if (tab > 0 && QDir::cleanPath(line.left(tab)) == wanted)
            calls.append(line.mid(tab + 1));
    }
    return calls;
}

void TestGenerateRun::goOnline()
{
    auto& store = platform::RegistryStore::instance();
    store.writeString(platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
                      QStringLiteral("IsConnectedToInternet"), QStringLiteral("True"));
    // The connection check is switched off because systemOnline in openSample() answers false, so
    // asking the system would contradict the setting.
    store.writeString(platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
                      QStringLiteral("CheckInternetConnection"), QStringLiteral("False"));
}

std::unique_ptr<TMainForm> TestGenerateRun::openSample()
{
    MainFormServices services;
    services.prompter = &m_prompter;
    services.engineFactory = &m_factory;
    services.processRunner = &m_opener;
    services.webEngineAvailable = [] { return true; };
    services.systemOnline = [] { return false; };
    // Replaced by a function that does nothing, so a request to end the program cannot end the
    // test process.
    services.exitProgram = [](int) {};
    // m_dialog is called through this object and not copied, so the function a test sets later is
    // the one that answers.
    services.runDialog = [this](QDialog& dialog) {
        ++m_dialogs;
        return m_dialog(dialog);
    };
    auto form = std::make_unique<TMainForm>(services);
    // The working folder the template package leaves gives a start without error boxes.
    m_startMessages = m_prompter.messages();
    form->OpenProjFile(m_sample, 0);
    // A project that failed to open leaves no engine or an uninitialised one. The null result lets
    // init() stop with a clear failure.
    if (!form->state().fen || !form->state().fen.ProjInit())
        return nullptr;
    // The template and output folders are entered through the controls of the tab, the way a user
    // would, and reach the project from there.
    form->generation().TemplateOpenEdit()->setText(m_template);
    form->generation().BrowEditDestFolder()->setText(outFolder());
    // How long the window stays after success. generatesFromTheButton() measures these two
    // seconds; most other tests that finish a run shorten it to 10 ms.
    form->generation().run().closeDelayMs = 2000;
    // The sample's product pictures are uploads.
    form->state().fen.Project().setUploadPath(QStringLiteral("uploads"));
    // Messages from opening the sample are dropped, so a test compares just what it caused itself.
    m_prompter.clear();
    return form;
}

// The widest check of a successful run: changed field settings, a report, two languages, leftover
// project files and all the style sheets go through one click on the button. The texts searched
// for below differ from the sample's defaults or come from a tool, so each shows that a certain
// step took effect.
void TestGenerateRun::generatesFromTheButton()
{
    // Settings changed in the program show in the output.
    const EngineTable customers = table(QStringLiteral("customers"));
    customers.Fields().Item(QStringLiteral("email")).setFldCaption(QStringLiteral("E-mail address"));
    customers.Fields().Item(QStringLiteral("city")).setFldList(false);
    customers.Fields().Item(QStringLiteral("notes")).setFldHtmlTag(QStringLiteral("TEXTAREA"));
    customers.Fields().Item(QStringLiteral("created")).setFldAdd(false);
    customers.Fields().Item(QStringLiteral("created")).setFldEdit(false);
    fen().Project().setBodyFont(QStringLiteral("Roboto, Arial"));
    fen().Project().setMultiLanguage(true);
    // Arabic is written from right to left, so listing it next to English is what asks for the
    // mirrored style sheets checked further down.
    fen().Project().setLanguageFiles(QStringLiteral("ar-SA.xml,en-US.xml"));
    fen().Project().setDefaultLanguageFile(QStringLiteral("en-US.xml"));
    // A report is loaded over the customers table and then turned into a calendar. The title field
    // set here has to come back as data-calendartitlefield in the page.
    QVERIFY(fen().LoadReport(QStringLiteral("Agenda"), QStringLiteral("customers")));
    table(QStringLiteral("Agenda")).setTblReportType(QStringLiteral("calendar"));
    table(QStringLiteral("Agenda")).SetV(QStringLiteral("CalendarTitleField"), QStringLiteral("name"));
    // A stale project file of another name goes; a hidden one and a link stay.
    const QString out = outFolder();
    QVERIFY(writeText(out + QStringLiteral("/Old.csproj"), "<Project/>"));
    QVERIFY(writeText(out + QStringLiteral("/.hidden.csproj"), "<Project/>"));
    // The link is made before its target exists, which is allowed. The second condition accepts a
    // link left in the folder by an earlier run, since QFile::link() fails when the name is taken.
    QVERIFY(QFile::link(out + QStringLiteral("/Old.csproj.keep"), out + QStringLiteral("/Link.csproj")) ||
            QFileInfo(out + QStringLiteral("/Link.csproj")).isSymLink());
    QVERIFY(writeText(out + QStringLiteral("/Old.csproj.keep"), "x"));

    // A click on a disabled button is ignored, and the test would then check a folder in which
    // nothing was generated.
    m_form->generation().BtnGenerate()->setEnabled(true);
    QElapsedTimer clock;
    clock.start();
    // The click returns when the whole run is over, including the delay before the window closes,
    // so the results can be checked directly.
    QTest::mouseClick(m_form->generation().BtnGenerate(), Qt::LeftButton);
    QCOMPARE(m_dialogs, 1);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.messages().join('\n')));
    // Shows that the success line stayed visible for the time set in openSample() and the window
    // was not closed at once.
    QVERIFY(clock.elapsed() >= 2000);
    // The window is closed and given up 2 s after the success line.
    QVERIFY(!m_form->generation().ProgressForm());

    const QString list = readText(out + QStringLiteral("/Views/customers/List.cshtml"));
    QVERIFY2(list.contains(QStringLiteral(">E-mail address</th>")), qPrintable(list));
    // The absence counts because the caption was found in the same file just above: the page
    // exists, and the column left it through setFldList(false).
    QVERIFY(!list.contains(QStringLiteral("data-field=\"city\"")));
    const QString edit = readText(out + QStringLiteral("/Views/customers/AddEdit.cshtml"));
    QVERIFY(edit.contains(QStringLiteral("<textarea name=\"notes\">")));
    QVERIFY(!edit.contains(QStringLiteral("data-field=\"created\"")));
    // A calendar report's page is its calendar over the source, with the field roles it was given.
    const QString calendar = readText(out + QStringLiteral("/Views/Agenda/List.cshtml"));
    QVERIFY2(calendar.contains(QStringLiteral(
                 "<div class=\"calendar\" data-source=\"customers\" data-calendartitlefield=\"name\">")),
             qPrintable(calendar));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/Program.cs")));
    // The project file takes the name of the project, Sample. Old.csproj is removed because two
    // project files in one folder leave a dotnet command without a clear target; the hidden file
    // and the link are left alone.
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/Sample.csproj")));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/Old.csproj")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/.hidden.csproj")));
    QVERIFY(QFileInfo(out + QStringLiteral("/Link.csproj")).isSymLink());
    QVERIFY(readText(out + QStringLiteral("/Tavrin.log"))
                .contains(QStringLiteral("Views/customers/List.cshtml")));

    const QString css = readText(out + QStringLiteral("/wwwroot/css/site.css"));
    QVERIFY2(css.contains(QStringLiteral("#0d6efd")), qPrintable(css));
    // The setting "Roboto, Arial" is one string. It has to arrive in the style sheet as two names,
    // each in its own quotes.
    QVERIFY2(css.contains(QStringLiteral("\"Roboto\", \"Arial\"")), qPrintable(css));
    QVERIFY(css.contains(QStringLiteral("margin-left: 16px")));
    QVERIFY(readText(out + QStringLiteral("/wwwroot/css/site.min.css")).contains(QStringLiteral("#0d6efd")));
    const QString rtl = readText(out + QStringLiteral("/wwwroot/css/site.rtl.css"));
    // The margin is the proof of mirroring: margin-left: 16px in site.css becomes margin-right:
    // 16px in the file rtlcss made from it.
    QVERIFY2(rtl.contains(QStringLiteral("margin-right: 16px")), qPrintable(rtl));
    QVERIFY(QFileInfo(out + QStringLiteral("/wwwroot/css/site.rtl.min.css")).size() > 0);
    // Sass treats a file whose name begins with an underscore as a part to be included by others,
    // so it must not get a style sheet of its own.
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/wwwroot/css/_mixins.css")));
    QVERIFY(readText(out + QStringLiteral("/wwwroot/css/bootstrap.css")).contains(QStringLiteral("#0d6efd")));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/wwwroot/css/bootstrap.rtl.css")));
    // The engine's script folder and the private style-sheet files are gone.
    QCOMPARE(QDir(QDir::tempPath())
                 .entryList({QStringLiteral("tavrin-gen-*"), QStringLiteral("tavrin-css-*")}, QDir::Dirs),
             QStringList());
    QCOMPARE(fen().GetV(QStringLiteral("DotNetCliVersion")).toString(), QStringLiteral("7.0.400"));
    QVERIFY(m_form->generation().BtnGenerate()->isEnabled());
}

void TestGenerateRun::generateAllWithoutDialog()
{
    // Looked at in this test alone: building the form with a complete working folder must not show
    // a message.
    QCOMPARE(m_startMessages, QStringList());
    m_form->generation().run().closeDelayMs = 10;
    // The toolbar command runs the same generation without the file selection, so no dialog may be
    // counted.
    m_form->command(QStringLiteral("dxBarBtnGenerateAll"))->trigger();
    QCOMPARE(m_dialogs, 0);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.messages().join('\n')));
    QVERIFY(QFileInfo::exists(outFolder() + QStringLiteral("/wwwroot/css/site.css")));
    // GenAll marks this kind of run and has to be down afterwards, or a later run from the button
    // would still count as one for everything.
    QCOMPARE(fen().GetV(QStringLiteral("GenAll")).toBool(), false);
    QCOMPARE(m_form->PageControl2()->currentWidget(), m_form->generation().TabGenerate());

    // Also after a failure.
    m_form->generation().TemplateOpenEdit()->clear();
    // The emptied template box makes the run stop at an early check. The flag has to be reset on
    // this way out too.
    m_form->command(QStringLiteral("dxBarBtnGenerateAll"))->trigger();
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("Please specify template file.")});
    QCOMPARE(fen().GetV(QStringLiteral("GenAll")).toBool(), false);
}

void TestGenerateRun::failures_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("withoutNode");
    QTest::addColumn<QString>("brokenScss");
    QTest::addColumn<QByteArray>("cleancss");
    QTest::addColumn<QString>("expected"); // an error line that must show
    // Tells whether site.css may exist after the failure. Errors in the script or in starting node
    // come before the style sheets, the other two after.
    QTest::addColumn<bool>("cssWritten");
    QTest::newRow("thrown error") << QByteArray("throw") << false << QString() << QByteArray()
                                  << "TypeError: Simulated failure of the core script" << false;
    // The script ends without printing an error, so the exit code is all there is to report, and
    // the line has to be made from it.
    QTest::newRow("silent exit 3") << QByteArray("exit") << false << QString() << QByteArray()
                                   << "Error: Node.js ended with exit code 3." << false;
    QTest::newRow("no node on PATH") << QByteArray() << true << QString() << QByteArray()
                                     << "Error: Failed to start Node.js" << false;
    // sass leaves its error, as a comment, in the CSS file.
    QTest::newRow("broken scss") << QByteArray() << false << "body { color: ; " << QByteArray()
                                 << "Error: Failed to compile .scss file." << true;
    // The compiled sheet is there, since minifying comes after sass. What fails is replacing
    // site.min.css.
    QTest::newRow("failing cleancss")
        << QByteArray() << false << QString() << QByteArray("echo cleancss broke >&2\nexit 1\n")
        << "Error: Failed to generate site.min.css." << true;
}

void TestGenerateRun::failures()
{
    QFETCH(QByteArray, fault);
    QFETCH(bool, withoutNode);
    QFETCH(QString, brokenScss);
    QFETCH(QByteArray, cleancss);
    QFETCH(QString, expected);
    QFETCH(bool, cssWritten);
    const QString out = outFolder();
    // The rows share one folder, and a site.css from an earlier row would make the check on
    // cssWritten meaningless.
    QDir(out).removeRecursively();
    if (!fault.isEmpty())
        qputenv("TAVRIN_CORE_FAULT", fault);
    if (withoutNode)
        qputenv("PATH", m_bin.toLocal8Bit());
    if (!brokenScss.isEmpty())
        QVERIFY(writeText(m_template + QStringLiteral("/wwwroot/css/site.scss"), brokenScss.toUtf8()));
    const QString minified = out + QStringLiteral("/wwwroot/css/site.min.css");
    // The old content is put in place first, to show that a failed minifier leaves the earlier
    // file as it was.
    if (!cleancss.isEmpty()) {
        useTools({}, cleancss);
        QVERIFY(writeText(minified, "OLD MINIFIED"));
    }

    // Started without the dialog and with no closeDelayMs set, as the window of a failed run stays
    // open until the user closes it.
    m_form->generation().BtnGenerateClick(false);
    qputenv("PATH", m_path);
    // A guarded pointer becomes null when the window is destroyed, so a run that wrongly closed it
    // gives a failed check and not a crash.
    const QPointer<TProgressForm> progress = m_form->generation().ProgressForm();
    QVERIFY(progress);
    const QStringList lines = progress->lines();
    // Compares the beginning of a line, because an error line may go on with details that depend
    // on the machine.
    const auto shows = [&lines](const QString& start) {
        for (const QString& line : lines)
            if (line.startsWith(start))
                return true;
        return false;
    };
    QVERIFY2(shows(expected), qPrintable(lines.join('\n')));
    QVERIFY(progress->HasError);
    QCOMPARE(lines.last(),
             QStringLiteral("Generation completed with error(s), please scroll up (if necessary) to "
                            "check error(s) highlighted in red."));
    // The fonts run parallel to the lines, so the last font belongs to the closing line. It is a
    // warning, while the error lines above it are shown as errors.
    QCOMPARE(progress->lineFonts().last(), TFontType::ftWarning);
    QCOMPARE(progress->btnCancel()->text(), QStringLiteral("Close"));
    QVERIFY(progress->btnCancel()->isEnabled());
    QCOMPARE(QFileInfo::exists(out + QStringLiteral("/wwwroot/css/site.css")), cssWritten);
    // A stack line names the script with a position, as in "tavrin.js:12". Text and font at the
    // same index are compared, as the text alone would not show that the line is red.
    if (fault == "throw") {
        // The stack lines of the script are red.
        int redStack = 0;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(QStringLiteral("tavrin.js:")) &&
                progress->lineFonts()[i] == TFontType::ftError)
                ++redStack;
        QVERIFY2(redStack > 0, qPrintable(lines.join('\n')));
        QVERIFY(shows(QStringLiteral("Error(s) occurred. Compilation of .scss files skipped.")));
    }
    if (!brokenScss.isEmpty())
        QVERIFY2(lines.join('\n').contains(QStringLiteral("Expected expression")),
                 qPrintable(lines.join('\n')));
    // The old minified sheet has to survive: an outdated file is kept rather than an empty or
    // half-written one.
    if (!cleancss.isEmpty())
        QCOMPARE(readText(minified), QStringLiteral("OLD MINIFIED"));
}

void TestGenerateRun::checkOrder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("messages");
    // The position of a check shows when two conditions are broken at once. This row also clears
    // the template, yet the database message has to be the one that appears, so the database is
    // checked first.
    QTest::newRow("no database first") << "nodb" << QStringList{"Please select a database first."};
    QTest::newRow("upload folder") << "upload"
                                   << QStringList{
                                          "Upload folder is unspecified. If you use file upload, please "
                                          "specify an upload folder and setup write permission."};
    // The same project as in the upload row, but with the notice switched off. The run then
    // reaches the next broken condition, the empty template box.
    QTest::newRow("upload notice off") << "uploadoff" << QStringList{"Please specify template file."};
    QTest::newRow("listed file field without inline editing")
        << "uploadlisted" << QStringList{"Please specify template file."};
    QTest::newRow("hard-coded login")
        << "hardcode" << QStringList{"Administrator login name and password cannot be blank."};
    QTest::newRow("user table") << "usetable"
                                << QStringList{
                                       "To enable security, all of the following properties must be "
                                       "provided:\r\nUser Table, Login Name Field and Password Field."};
    QTest::newRow("template empty") << "notemplate" << QStringList{"Please specify template file."};
    // FILE here, and MANIFEST and FOLDER below, hold the place of messages with paths that are
    // known at run time; checkOrder() puts the full texts in.
    QTest::newRow("template a file") << "templatefile" << QStringList{"FILE does not exist."};
    QTest::newRow("broken manifest") << "badmanifest" << QStringList{"MANIFEST"};
    QTest::newRow("file outside the project folder")
        << "escape" << QStringList{"The output file ../escaped.txt lies outside the project folder."};
    QTest::newRow("no project folder") << "nodest" << QStringList{"Please specify project folder."};
    QTest::newRow("uncreatable folder") << "badfolder" << QStringList{"Failed to create FOLDER"};
    QTest::newRow("dotnet missing") << "nodotnet"
                                    << QStringList{
                                           ".NET Command Line Tools not found. Please install first.\r\n"};
    QTest::newRow("dotnet 2.1.0") << "dotnet210"
                                  << QStringList{
                                         ".NET Command Line Tools (2.1.0) is not supported. Please install "
                                         "v2.1.1 or newer."};
    // The positive case: no message at all, and the run gets as far as the file selection, which
    // is cancelled.
    QTest::newRow("dotnet 7.0.400, dialog cancelled") << "dotnet7" << QStringList{};
}

void TestGenerateRun::checkOrder()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, messages);
    GenerationArea& area = m_form->generation();
    const EngineProject project = fen().Project();
    // Turns the picture field into a file field and empties the upload folder. What differs
    // between the rows is whether a page lets the user upload: adding and editing do, a list does
    // just with inline editing.
    const auto fileField = [this](bool add, bool list, bool inlineEdit) {
        const EngineTable products = table(QStringLiteral("products"));
        const EngineField picture = products.Fields().Item(QStringLiteral("picture"));
        picture.setFldHtmlTag(QStringLiteral("FILE"));
        picture.setFldAdd(add);
        picture.setFldEdit(add);
        picture.setFldList(list);
        products.setTblInlineEdit(inlineEdit);
        fen().Project().setUploadPath(QString());
    };
    QString folder;
    if (setup == QLatin1String("nodb")) {
        // The database is unloaded while the project stays open, so the check has to look at the
        // database itself.
        fen().UnLoadDB();
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("upload")) {
        fileField(true, false, false);
    } else if (setup == QLatin1String("uploadoff")) {
        fileField(true, false, false);
        m_form->state().setShowAgain(48, false);
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("uploadlisted")) {
        // The field shows in the list, but inline editing is off and adding and editing are off
        // too. No page can upload, so the missing folder is not worth a message.
        fileField(false, true, false);
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("hardcode")) {
        // A login name is given but no password. One of the two being empty is enough for the
        // message.
        project.SetV(QStringLiteral("SecType"), QStringLiteral("Both"));
        project.SetV(QStringLiteral("SecLoginID"), QStringLiteral("admin"));
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("usetable")) {
        // The user table is named, but its login name and password fields are not, so the setup
        // stays incomplete.
        project.SetV(QStringLiteral("SecType"), QStringLiteral("Use Table"));
        project.SetV(QStringLiteral("SecTbl"), QStringLiteral("customers"));
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("notemplate")) {
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("templatefile")) {
        // The box names the manifest itself where a folder is expected. The file exists, so the
        // check has to ask for a folder and not just for an entry of that name.
        folder = m_template + QStringLiteral("/template.xml");
        area.TemplateOpenEdit()->setText(folder);
        messages = {folder + QStringLiteral(" does not exist.")};
    } else if (setup == QLatin1String("badmanifest")) {
        // The text is 22 characters long, 13 for the first tag and 9 for the second, and closes
        // neither element. The parser reaches the end at column 22, and the message has to pass on
        // that position.
        QVERIFY(writeText(m_template + QStringLiteral("/template.xml"), "<vy-template><project>"));
        messages = {QStringLiteral("Template manifest ") + m_template +
                    QStringLiteral("/template.xml, line 1, column 22: Premature end of document.")};
    } else if (setup == QLatin1String("escape")) {
        QVERIFY(writeText(m_template + QStringLiteral("/template.xml"),
                          "<vy-template><project><file id=\"x\" name=\"x\" dest=\"../escaped.txt\"/>"
                          "</project></vy-template>"));
    } else if (setup == QLatin1String("nodest")) {
        // Three spaces have to count as an empty box, so the text is trimmed before it is checked.
        area.BrowEditDestFolder()->setText(QStringLiteral("   "));
    } else if (setup == QLatin1String("badfolder")) {
        // A plain file stands where the path needs a folder, so creating a-file/sub fails for any
        // user, also for one with full rights.
        QVERIFY(writeText(m_scratch + QStringLiteral("/a-file"), "x"));
        folder = m_scratch + QStringLiteral("/a-file/sub");
        area.BrowEditDestFolder()->setText(folder);
        // The folder shows with a slash added at its end, the form in which the program keeps it.
        messages = {QStringLiteral("Failed to create ") + folder + QLatin1Char('/')};
    } else if (setup == QLatin1String("nodotnet")) {
        qputenv("TAVRIN_DOTNET_VERSION", "");
    } else if (setup == QLatin1String("dotnet210")) {
        qputenv("TAVRIN_DOTNET_VERSION", "2.1.0");
    } else if (setup == QLatin1String("dotnet7")) {
        // Rejecting the dialog ends the run right after the checks, so this row needs no
        // generation.
        m_dialog = [](QDialog& dialog) {
            dialog.reject();
            return dialog.result();
        };
    }
    // One answer is queued for the single message box a row can show. The order of the checks is
    // tested by there being no second one.
    m_prompter.answerButton(DlgButton::Ok);
    area.BtnGenerateClick(setup == QLatin1String("dotnet7"));
    QCOMPARE(m_prompter.messages(), messages);
    // No row gets a progress window, as all these checks, and the dialog too, come before it is
    // opened.
    QVERIFY(!area.ProgressForm());
    // Missing tools are not just reported: the variables must not keep a version or a project file
    // setting from an earlier check.
    if (setup == QLatin1String("nodotnet")) {
        QCOMPARE(fen().GetV(QStringLiteral("UseCsProj")).toBool(), false);
        QCOMPARE(fen().GetV(QStringLiteral("DotNetCliVersion")).toString(), QString());
    }
    if (setup == QLatin1String("dotnet7")) {
        QCOMPARE(m_dialogs, 1);
        QCOMPARE(fen().GetV(QStringLiteral("DotNetCliVersion")).toString(), QStringLiteral("7.0.400"));
        QCOMPARE(fen().GetV(QStringLiteral("UseCsProj")).toBool(), true);
    }
}

// Follows the choices of the file selection through a full circle: from the manifest into the
// tree, from the tree into the stored lists, and back into the project. Then it covers the refusal
// of an empty choice, the reset and the search.
void TestGenerateRun::outputDialog()
{
    // A manifest whose ids need quoting in the stored lists.
    QVERIFY(writeText(
        m_template + QStringLiteral("/template.xml"),
        "<vy-template>"
        "<project><file id=\"a b\" name=\"a.txt\" dest=\"a.txt\" source=\"Program.cs\"/>"
        "<file id=\"c,d\" name=\"c.xyzq\" dest=\"c.xyzq\" source=\"Program.cs\"/></project>"
        "<table><file id='say \"x\"' name=\"{TblVar}.cshtml\" dest=\"{TblVar}.cshtml\" page=\"list\""
        " headerfooter=\"true\"/>"
        "<file id=\"plain\" name=\"{TblVar}.js\" dest=\"{TblVar}.js\" page=\"list\"/></table>"
        "</vy-template>"));
    fen().Project().setTemplate(m_template);
    fen().Project().setDestination(outFolder() + QLatin1Char('/'));
    // A custom view has no primary key.
    QVERIFY2(
        fen().LoadCustomView(QStringLiteral("names"), QStringLiteral("SELECT name FROM customers"), false),
        qPrintable(fen().ProjErr()));
    QVERIFY2(fen().GenCheck(), qPrintable(fen().ProjErr()));

    // The dialog is filled by calling FormShow() directly instead of running it, so the test can
    // work on the tree without a modal loop.
    TfrmGenerate dialog(*m_form);
    dialog.FormShow();
    QTreeWidget* tree = dialog.tlGenerate();
    QStringList tops;
    // Joins the name and the note of each top row. A table with a primary key has no note, hence
    // "customers|".
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tops << tree->topLevelItem(i)->text(0) + u'|' + tree->topLevelItem(i)->text(3);
    QCOMPARE(tops.first(), QStringLiteral("customers|"));
    QVERIFY2(tops.contains(QStringLiteral(
                 "names|* NOTE: NO PRIMARY KEY. Only add/list/search page will be generated.")),
             qPrintable(tops.join('\n')));
    QCOMPARE(tops.last(),
             QStringLiteral("Other files|Includes all required folders and files other than above "
                            "table-specific pages."));
    QTreeWidgetItem* customers = tree->topLevelItem(0);
    QCOMPARE(customers->childCount(), 2);
    QTreeWidgetItem* page = customers->child(0);
    QTreeWidgetItem* script = customers->child(1);
    // The picture follows the extension of the file: 30 for the .cshtml page and 18 for the .js
    // file. The made-up extension .xyzq has no picture of its own and gives -1.
    QCOMPARE(page->data(0, TfrmGenerate::ImageRole).toInt(), 30);
    QCOMPARE(script->data(0, TfrmGenerate::ImageRole).toInt(), 18);
    QTreeWidgetItem* other = tree->topLevelItem(tree->topLevelItemCount() - 1);
    QCOMPARE(other->child(1)->data(0, TfrmGenerate::ImageRole).toInt(), -1); // the system's icon
    // Parent states: all on, then one file off makes Output grey; a page without the
    // header/footer option has no check box there.
    QCOMPARE(TfrmGenerate::cell(customers, 1).toString(), QStringLiteral("True"));
    // A null cell has two meanings. On a file row it stands for no check box; on a parent row, as
    // two lines below, it stands for a mixed state, here one of two files ticked.
    QVERIFY(TfrmGenerate::cell(script, 2).isNull());
    dialog.toggleCell(script, 1);
    QVERIFY(TfrmGenerate::cell(customers, 1).isNull());
    // Ticks the header and footer option of the page. Its parent is then fully on, because the
    // script has no check box in this column and does not count.
    dialog.toggleCell(page, 2);
    QCOMPARE(TfrmGenerate::cell(customers, 2).toString(), QStringLiteral("True"));
    dialog.toggleCell(script, 2); // no check box: nothing changes
    QVERIFY(TfrmGenerate::cell(script, 2).isNull());
    dialog.toggleCell(customers, 1); // the object row sets all its files
    QCOMPARE(TfrmGenerate::cell(script, 1).toString(), QStringLiteral("True"));
    // The first of the other files is taken out, so the stored list below has one entry with 0 and
    // one with 1.
    dialog.toggleCell(other->child(0), 1);

    // Cancel writes the choices with quoted ids.
    dialog.reject();
    // An entry is quoted as a whole when its id has a space or a comma. Without the quotes "c,d=1"
    // would be read back as two entries.
    QCOMPARE(fen().Project().OtherGenList(), QStringLiteral("\"a b=0\",\"c,d=1\""));
    // Quotes inside an id are doubled. The number joins both columns: the page has Output and the
    // header and footer option ticked and gets 3, the script has Output alone and gets 1.
    QCOMPARE(table(QStringLiteral("customers")).TblGenList(), QStringLiteral("\"say \"\"x\"\"=3\",plain=1"));
    // After this check the control lists have to show the stored choices, which proves that the
    // quoted ids are found again: "a b" is off, and the page leaves out header and footer.
    QVERIFY2(fen().GenCheck(), qPrintable(fen().ProjErr()));
    QVERIFY(!fen().Project().ControlList().Item(QStringLiteral("a b")).ItemGen());
    QVERIFY(table(QStringLiteral("customers"))
                .ControlList()
                .Item(QStringLiteral("say \"x\""))
                .ItemSkipHeaderFooter());

    // None ticked: OK is refused and the dialog stays open.
    TfrmGenerate second(*m_form);
    // Unticks everything and presses OK. The dialog refuses, so result() keeps its starting value,
    // Rejected, and Execute() gives false.
    m_dialog = [](QDialog& d) {
        static_cast<TfrmGenerate&>(d).miOutputNoneClick();
        d.accept();
        return d.result();
    };
    QCOMPARE(second.Execute(), false);
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("No file is selected.")});
    // Reset gives the defaults back.
    second.miResetDefaultOutputClick();
    // After a reset the stored list is empty, and an empty list stands for the defaults: the rows
    // are ticked again without an entry for each file.
    QCOMPARE(fen().Project().OtherGenList(), QString());
    QCOMPARE(TfrmGenerate::cell(second.tlGenerate()->topLevelItem(0), 1).toString(), QStringLiteral("True"));
    m_prompter.clear();
    m_dialog = [](QDialog& d) {
        d.accept();
        return d.result();
    };
    QCOMPARE(second.Execute(), true);
    QVERIFY(m_prompter.messages().isEmpty());
    // Search focuses the first match.
    second.edSearch()->setText(QStringLiteral("ORDER_T"));
    // The search text is in capitals and incomplete, so the match ignores letter case and accepts
    // a part of the name.
    QCOMPARE(second.tlGenerate()->currentItem()->text(0), QStringLiteral("order_totals"));
}

// With no table to generate, the dialog has to ask whether the other files alone are wanted. The
// answer decides between staying open and going on.
void TestGenerateRun::outputDialogOnlyOtherFiles()
{
    const EngineDatabase database = fen().Project().DB();
    // Positions in the engine's table list start at 1 and include the count itself.
    for (int position = 1; position <= database.TableCount(); ++position)
        database.TableItem(position).setTblGen(false);
    fen().Project().setTemplate(m_template);
    fen().Project().setDestination(outFolder() + QLatin1Char('/'));
    QVERIFY(fen().GenCheck());
    TfrmGenerate dialog(*m_form);
    // The answers are taken in order: the first Execute() meets No and the second Yes. That makes
    // two questions from one dialog.
    m_prompter.answerButton(DlgButton::No);
    m_prompter.answerButton(DlgButton::Yes);
    QCOMPARE(dialog.Execute(), false); // No keeps it open
    // Tables switched off for generation get no row, so just the row of the other files is left.
    QCOMPARE(dialog.tlGenerate()->topLevelItemCount(), 1);
    QCOMPARE(dialog.tlGenerate()->topLevelItem(0)->text(0), QStringLiteral("Other files"));
    QCOMPARE(dialog.Execute(), true);
    QCOMPARE(m_prompter.messages(MsgKind::Warning).size(), 2);
    QVERIFY(m_prompter.messages().first().startsWith(QStringLiteral("No tables are selected to generate.")));
}

void TestGenerateRun::missingTheme_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// Moves the default theme away and answers the question about going on. In both rows no style
// sheet is made; they differ in whether the run ends as a success or as an error.
void TestGenerateRun::missingTheme()
{
    // Without the template's default theme the variables cannot be completed.
    QFETCH(bool, goOn);
    const QString defaults = m_working + QStringLiteral("/themes/bootstrap.xml");
    QVERIFY(QFile::rename(defaults, defaults + QStringLiteral(".away")));
    // The working folder is shared by all tests and set up once. The guard also runs when a failed
    // check leaves the function early, so the following tests find the theme again.
    const auto restore = qScopeGuard([&] { QFile::rename(defaults + QStringLiteral(".away"), defaults); });
    m_form->generation().run().closeDelayMs = 10;
    m_prompter.answerButton(goOn ? DlgButton::Yes : DlgButton::No);
    m_form->generation().BtnGenerateClick(false);
    // The template has more than one style sheet that needs the theme, but one answer has to count
    // for all of them.
    QCOMPARE(m_prompter.messages().size(), 1); // asked once for the whole run
    QVERIFY(m_prompter.messages().first().startsWith(
        QStringLiteral("Missing theme settings. Do you want to continue?")));
    QVERIFY(!QFileInfo::exists(outFolder() + QStringLiteral("/wwwroot/css/site.css")));
    // After Yes the run leaves out the style sheets and still ends well, so the window closes by
    // itself. After No it stays open with the error as its last line.
    if (goOn) {
        QVERIFY(!m_form->generation().ProgressForm());
        return;
    }
    const QPointer<TProgressForm> progress = m_form->generation().ProgressForm();
    QVERIFY(progress);
    QCOMPARE(progress->lines().last(),
             QStringLiteral("Error: Missing theme settings. Generation aborted by user."));
    QCOMPARE(progress->btnCancel()->text(), QStringLiteral("Close"));
}

// Interferes with a run from inside: while sass is sleeping, a second generation, closing the main
// window and Cancel are tried. The results are kept in variables and checked after the run has
// returned.
void TestGenerateRun::cancelDuringStyleSheets()
{
    // sass sleeps before compiling; Cancel then stops the run after that sheet.
    useTools(QStringLiteral("sleep 2"));
    GenerationArea& area = m_form->generation();
    bool clicked = false;
    bool f9Refused = false;
    bool closeRefused = false;
    QTimer poll;
    // The timer fires inside BtnGenerateClick(), as the run keeps the event loop going while sass
    // works. A test function has no other way to act in the middle of the call.
    connect(&poll, &QTimer::timeout, this, [&] {
        TProgressForm* progress = area.ProgressForm();
        // Waits for the line that announces the first sheet. Cancelling earlier would stop the run
        // before any style sheet and would not show that the current one is finished.
        if (clicked || !progress || !progress->lines().contains(QStringLiteral("Compiling site.scss...")))
            return;
        // Set before anything else, because the steps below may process events, and a further tick
        // must not start them a second time.
        clicked = true;
        // One answer for each refusal: the second generation and the attempt to close the main
        // window both show a message box.
        m_prompter.answerButton(DlgButton::Ok);
        m_prompter.answerButton(DlgButton::Ok);
        m_form->command(QStringLiteral("dxBarBtnGenerateAll"))->trigger();
        // Exactly one message means the command was refused at once. The count is taken here,
        // before the attempt to close adds its own message.
        f9Refused = m_prompter.messages().size() == 1;
        closeRefused = !m_form->FormCloseQuery();
        QVERIFY(progress->btnCancel()->isEnabled());
        QTest::mouseClick(progress->btnCancel(), Qt::LeftButton);
    });
    poll.start(20);
    area.BtnGenerateClick(false);
    poll.stop();
    // Checked first: if the timer never found its moment, the other values would say nothing.
    QVERIFY(clicked);
    QVERIFY(f9Refused);
    QVERIFY(closeRefused);
    QCOMPARE(m_prompter.messages().first(),
             QStringLiteral("Generating scripts, please wait until it is completed first."));
    const QPointer<TProgressForm> progress = area.ProgressForm();
    QVERIFY(progress);
    QCOMPARE(progress->lines().last(), QStringLiteral("Error: Generation aborted by user."));
    // The sheet being compiled was finished; the next one was never started.
    QVERIFY(QFileInfo::exists(outFolder() + QStringLiteral("/wwwroot/css/site.css")));
    // The pair of files shows where the run stopped: site.css was being compiled and is there,
    // while bootstrap.css comes after it and was not begun.
    QVERIFY(!QFileInfo::exists(outFolder() + QStringLiteral("/wwwroot/css/bootstrap.css")));
    QCOMPARE(progress->btnCancel()->text(), QStringLiteral("Close"));
    progress->show();
    // The same button now works as Close and hides the window. It is shown first, so that the
    // check afterwards has something to see.
    QTest::mouseClick(progress->btnCancel(), Qt::LeftButton);
    QVERIFY(!progress->isVisible());
    // The next run starts with the cancel flag down.
    useTools();
    m_form->generation().run().closeDelayMs = 10;
    // A full run straight after the cancelled one. It writes bootstrap.css, which it would not
    // reach if the cancel state had been kept.
    area.BtnGenerateClick(false);
    QVERIFY(!area.ProgressForm());
    QVERIFY(QFileInfo::exists(outFolder() + QStringLiteral("/wwwroot/css/bootstrap.css")));
}

// Covers the ways by which lines reach the user: from the engine by message, from a child process
// through the runner, and to the status bar when there is no window. Then it shows that one runner
// does not start two children at a time.
void TestGenerateRun::consoleTakesEngineLinesAndRunnerIsExclusive()
{
    GenerationArea& area = m_form->generation();
    auto* progress = new TProgressForm(*m_form, area.runner());
    area.setProgressForm(progress);
    // Engine lines: a negative kind is an error; a NUL ends the text.
    QVERIFY(platform::MessageDelivery::send(progress->messageHandle(), QStringLiteral("disk full"), true));
    // Puts a NUL between "step" and "rest". The text ends there, so just "step" may show.
    QVERIFY(platform::MessageDelivery::send(progress->messageHandle(),
                                            QStringLiteral("step%1rest").arg(QChar(0)), false));
    // The messages arrive through the event loop, so the comparison is repeated until both lines
    // are there.
    QTRY_COMPARE(progress->lines(), (QStringList{"Error: disk full", "step"}));
    QVERIFY(progress->HasError);
    // The number stands between colour codes of the terminal. The progress bar has to find 45 all
    // the same and not take the 32 of the colour.
    progress->AddMessageToConsole(QStringLiteral("half \x1b[32m45%\x1b[0m"), TFontType::ftNormal);
    QCOMPARE(progress->ProgressBar1()->value(), 45);

    // Without a progress window the lines go to the status bar.
    area.setProgressForm(nullptr);
    // The command prints two lines, and the status bar has room for one, so the later one stays.
    QVERIFY(area.runner().ExecuteThreadAndWait(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo first; echo last")}, {}));
    QCOMPARE(m_form->statusPanel(4).label->text(), QStringLiteral("last"));

    // One child at a time: a second start while one runs starts nothing.
    std::optional<std::optional<platform::ProcessResult>> nested;
    CommandRunner runner(m_form->processRunner(), [&](const QString&) {
        // Called for a line of the first child, so that child still occupies the runner. Storing
        // the result keeps later lines from trying again.
        if (!nested)
            nested = runner.ExecuteThreadAndWait(QStringLiteral("true"), {}, {});
    });
    const auto first = runner.ExecuteThreadAndWait(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf 'a\\n'; printf 'b' >&2")}, {});
    QVERIFY(first && first->started);
    QVERIFY(nested);
    // The inner value is empty, which differs from a process that could not be started: such a one
    // would give a result whose started is false.
    QVERIFY(!nested->has_value());
}

// The script that node runs checks the paths by itself, apart from the check on the manifest made
// before a run. Here it is started directly with a hand-written list, so no earlier check can step
// in.
void TestGenerateRun::coreScriptRefusesPathsOutside()
{
    const QString out = outFolder();
    QVERIFY(QDir().mkpath(out));
    const QString script = m_scratch + QStringLiteral("/escape.js");
    // The list is a JavaScript module. It names itself as the source of both items, so no template
    // is needed. The first target leaves the folder by a dot-dot path; the second is absolute but
    // lies inside.
    QVERIFY(
        writeText(script, ("module.exports = {\"destination\": \"" + out +
                           "\", \"objects\": {}, \"items\": ["
                           "{\"id\": \"a\", \"file\": \"a\", \"dest\": \"../escaped.txt\", \"source\": \"" +
                           script +
                           "\"},"
                           "{\"id\": \"b\", \"file\": \"b\", \"dest\": \"" +
                           out + "/inside.txt\", \"source\": \"" + script + "\"}]};\n")
                              .toUtf8()));
    QProcess node;
    node.start(QStringLiteral("node"),
               {m_working + QStringLiteral("/node_modules/@tavrin/core/tavrin.js"), script});
    QVERIFY(node.waitForFinished(60000));
    const QString printed = QString::fromUtf8(node.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("Error: ../escaped.txt lies outside the project folder")),
             qPrintable(printed));
    // outFolder() is one level below out, so ../escaped.txt would land right there.
    QVERIFY(!QFileInfo::exists(m_scratch + QStringLiteral("/out/escaped.txt")));
    // The second item is still written, so a refused path is reported without ending the work on
    // the rest.
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/inside.txt")));
    // Absolute paths, as clearing the folder reads them; the launch settings come with every run.
    QCOMPARE(readText(out + QStringLiteral("/Tavrin.log")),
             out + QStringLiteral("/inside.txt\n") + out +
                 QStringLiteral("/Properties/launchSettings.json\n"));
}

// One run with everything switched on: generate, build, publish, start the site and open its
// address once it answers. The site is a real process, which cleanup() stops.
void TestGenerateRun::buildPublishBrowseEndToEnd()
{
    {
        // The site needs port 8080. If another program answers there, the run would take it for
        // the started site, so the test is skipped. The block closes the socket before the run
        // begins.
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), 8080);
        if (probe.waitForConnected(500))
            QSKIP("something else answers on port 8080 of this machine");
    }
    goOnline();
    // The space in the name shows whether the path stays one argument for dotnet and gets its
    // quotes in build.bat.
    const QString published = m_scratch + QStringLiteral("/published site");
    fen().SetV(QStringLiteral("HttpSysPort"), QStringLiteral("8080"));
    fen().SetV(QStringLiteral("AreaName"), QStringLiteral("admin"));
    // Given with a slash at the end. The publish call below has the path without it, while the
    // console line shows it.
    fen().SetV(QStringLiteral("PublishOutput"), published + QLatin1Char('/'));
    GenerationArea& area = m_form->generation();
    area.chkPublish()->setChecked(true);
    area.chkbxBrowse()->setChecked(true);
    area.setRgWebServerIndex(0);
    area.run().closeDelayMs = 10;
    area.run().browsePollMs = 200;
    // Together with the interval this gives the site 100 times 200 ms, about 20 seconds, to answer
    // before the run gives up.
    area.run().browsePolls = 100;

    const QStringList lines = runWatched();
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.messages().join('\n')));
    QVERIFY2(lines.contains(QStringLiteral("The project will now be built and published.")),
             qPrintable(lines.join('\n')));
    QVERIFY2(
        lines.contains(QStringLiteral("Project has been published to ") + published + QStringLiteral("/.")),
        qPrintable(lines.join('\n')));
    QVERIFY(!area.ProgressForm());
    const QStringList calls = dotnetCalls(outFolder());
    // The first three calls follow each other, so their order is fixed. The site is started on its
    // own and writes its call in its own time, so "run" is looked for without a position.
    QCOMPARE(calls.mid(0, 3), (QStringList{QStringLiteral("--info"), QStringLiteral("build"),
                                           QStringLiteral("publish\t-o\t") + published}));
    QVERIFY(calls.contains(QStringLiteral("run")));
    // The batch file is meant for Windows, hence the quoted path and the CRLF at the end of the
    // line.
    QVERIFY(readText(outFolder() + QStringLiteral("/build.bat"))
                .contains(QStringLiteral("dotnet publish -o \"") + published + QStringLiteral("\"\r\n")));
    // The address is put together from the port and the area name set above.
    QCOMPARE(m_opener.opened, QStringList{QStringLiteral("http://localhost:8080/admin")});
    // The id has to be kept in the run, as stopSite() finds the process by it.
    QVERIFY(area.run().sitePid > 0);
}

// Each row gives the settings of a run and what has to follow from them: the calls to dotnet, one
// console line, at most one message and the opened addresses. An empty list of calls means that
// dotnet was not asked for anything, not even its version.
void TestGenerateRun::buildAndBrowse_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("browse");
    QTest::addColumn<bool>("publish");
    QTest::addColumn<QString>("variables"); // name=value;... of project variables
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("testingUrl");
    QTest::addColumn<QByteArray>("buildOutput");
    QTest::addColumn<QByteArray>("buildExit");
    QTest::addColumn<QStringList>("calls"); // dotnet calls in the project folder after --info
    QTest::addColumn<QString>("line");      // a console line that must show
    QTest::addColumn<QString>("message");   // the one message box, if any
    QTest::addColumn<QStringList>("opened");
    // Nothing has to answer at this address, since opening is just recorded.
    const QString other = QStringLiteral("http://localhost:1/app");
    // The run stops before the first call to dotnet, even though browsing alone was asked for.
    QTest::newRow("offline with browse")
        << false << true << false << QString() << 1 << other << QByteArray() << QByteArray() << QStringList()
        << QString() << "To browser and/or publish project, please connect to the internet." << QStringList();
    QTest::newRow("browse only") << true << true << false << QString() << 1 << other << QByteArray()
                                 << QByteArray() << QStringList{"build"} << "The project will now be built."
                                 << QString() << QStringList{other};
    // HTTPS redirection adds the call that trusts the development certificate, and it has to come
    // after the build.
    QTest::newRow("browse with the certificate")
        << true << true << false << "UseHttpsRedirection=True" << 1 << QString() << QByteArray()
        << QByteArray() << QStringList{"build", "dev-certs\thttps\t--trust"} << QString() << QString()
        << QStringList();
    // An empty configuration must not give a lone "-c", so the call is plain "publish". Without a
    // folder of its own the output goes to bin in the project folder.
    QTest::newRow("publish, empty configuration")
        << true << false << true << "PublishConfiguration=" << 0 << QString() << QByteArray() << QByteArray()
        << QStringList{"build", "publish"} << "Project has been published to OUT/bin." << QString()
        << QStringList();
    // The value holds a semicolon and a space. It has to reach dotnet as one argument between two
    // tabs; a command line put together for a shell would split it there.
    QTest::newRow("configuration stays one argument")
        << true << false << true << "PublishConfiguration=Release;rm x|PublishFramework=net7.0" << 0
        << QString() << QByteArray() << QByteArray()
        << QStringList{"build", "publish\t-c\tRelease;rm x\t-f\tnet7.0"} << QString() << QString()
        << QStringList();
    // The build prints a compiler error but exits with 0. The publish call is still made, yet the
    // run has to count as failed because of the text. In the next row the exit code 1 stops the
    // run before publishing.
    QTest::newRow("compiler error") << true << true << true << QString() << 1 << other
                                    << QByteArray("Program.cs(3,10): error CS1002: ; expected")
                                    << QByteArray("0") << QStringList{"build", "publish"}
                                    << "Failed to publish project." << QString() << QStringList();
    QTest::newRow("build exits 1") << true << true << true << QString() << 1 << other << QByteArray()
                                   << QByteArray("1") << QStringList{"build"} << "Failed to publish project."
                                   << QString() << QStringList();
    // Watch mode takes the place of a plain start of the site, and the run itself then opens no
    // address.
    QTest::newRow("watch opens nothing")
        << true << true << false << "UseDotnetWatch=True" << 0 << other << QByteArray() << QByteArray()
        << QStringList{"build", "watch\trun"} << QString() << QString() << QStringList();
    QTest::newRow("other with an empty address")
        << true << true << false << QString() << 1 << QString() << QByteArray() << QByteArray()
        << QStringList{"build"} << QString() << QString() << QStringList();
    // The build is done as usual and just the opening is refused. The check is on the scheme, so
    // the next row, a path to a program, is refused by the same rule.
    QTest::newRow("script address refused")
        << true << true << false << QString() << 1 << "javascript:alert(1)" << QByteArray() << QByteArray()
        << QStringList{"build"} << QString()
        << "The testing root URL \"javascript:alert(1)\" is not a web address (http or https); it is not "
           "opened."
        << QStringList();
    QTest::newRow("file path refused")
        << true << true << false << QString() << 1 << "/usr/bin/xterm" << QByteArray() << QByteArray()
        << QStringList{"build"} << QString()
        << "The testing root URL \"/usr/bin/xterm\" is not a web address (http or "
           "https); it is not opened."
        << QStringList();
}

void TestGenerateRun::buildAndBrowse()
{
    QFETCH(bool, online);
    QFETCH(bool, browse);
    QFETCH(bool, publish);
    QFETCH(QString, variables);
    QFETCH(int, server);
    QFETCH(QString, testingUrl);
    QFETCH(QByteArray, buildOutput);
    QFETCH(QByteArray, buildExit);
    QFETCH(QStringList, calls);
    QFETCH(QString, line);
    QFETCH(QString, message);
    QFETCH(QStringList, opened);
    if (online)
        goOnline();
    // Pairs are separated by a vertical bar, so a value may hold a semicolon. The value is all
    // text after the first equals sign and may be empty, as in "PublishConfiguration=".
    for (const QString& pair : variables.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        fen().SetV(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    qputenv("TAVRIN_DOTNET_BUILD_OUTPUT", buildOutput);
    // An empty column stands for success, so "0" is put in for it.
    qputenv("TAVRIN_DOTNET_BUILD_EXIT", buildExit.isEmpty() ? QByteArray("0") : buildExit);
    GenerationArea& area = m_form->generation();
    area.chkbxBrowse()->setChecked(browse);
    area.chkPublish()->setChecked(publish);
    area.setRgWebServerIndex(server);
    area.edTestingURL()->setText(testingUrl);
    area.run().closeDelayMs = 10;

    const QStringList lines = runWatched();
    QCOMPARE(m_prompter.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // A run that uses dotnet asks for its version first. That call is added here once instead of
    // in each row.
    if (!calls.isEmpty())
        calls.prepend(QStringLiteral("--info"));
    // A detached start writes its call when it gets to it.
    QTRY_COMPARE_WITH_TIMEOUT(dotnetCalls(outFolder()), calls, 10000);
    if (!line.isEmpty()) {
        // OUT stands for the output folder, whose path is known at run time.
        line.replace(QStringLiteral("OUT"), outFolder());
        // The row gives the text without its kind, so the line may show plain or with "Error: " in
        // front.
        QVERIFY2(lines.contains(line) || lines.contains(QStringLiteral("Error: ") + line),
                 qPrintable(lines.join('\n')));
    }
    // Taken from the input of the row: printed compiler text or exit code 1 makes the run fail,
    // and the window of a failed run stays open.
    const bool failed = !buildOutput.isEmpty() || buildExit == "1";
    QCOMPARE(bool(area.ProgressForm()), failed);
    if (failed)
        QVERIFY(area.ProgressForm()->HasError);
    QCOMPARE(m_opener.opened, opened);
}

void TestGenerateRun::publishFolderCheck_data()
{
    // BIN is the folder used when none is set, OUT the project folder itself and HOME the home
    // folder. The last two hold far more than published files and must not be emptied, whatever
    // the user answers.
    QTest::addColumn<QString>("folder"); // BIN, OUT, HOME
    QTest::addColumn<QString>("sub");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("OK clears bin") << "BIN"
                                   << "approot" << int(DlgButton::Ok) << true << true;
    QTest::newRow("Cancel keeps bin") << "BIN"
                                      << "output" << int(DlgButton::Cancel) << true << false;
    QTest::newRow("project folder refused") << "OUT"
                                            << "approot" << int(DlgButton::Ok) << false << false;
    QTest::newRow("home refused") << "HOME"
                                  << "output" << int(DlgButton::Ok) << false << false;
}

// A folder with leftovers of an earlier publish is cleared only after a question, and some folders
// are refused without one. The file app.dll shows which of these happened.
void TestGenerateRun::publishFolderCheck()
{
    QFETCH(QString, folder);
    QFETCH(QString, sub);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, cleared);
    goOnline();
    const QString out = outFolder();
    const QString target = folder == QLatin1String("BIN")   ? out + QStringLiteral("/bin")
                           : folder == QLatin1String("OUT") ? out
                                                            : QDir::homePath();
    // For BIN the variable stays unset, so this row also tests which folder is taken by default.
    if (folder != QLatin1String("BIN"))
        fen().SetV(QStringLiteral("PublishOutputFolder"), target);
    // In the HOME row this file goes into the home folder of the process and stays there after the
    // test, as that folder is not cleared.
    QVERIFY(writeText(target + QLatin1Char('/') + sub + QStringLiteral("/app.dll"), "old"));
    GenerationArea& area = m_form->generation();
    area.chkPublish()->setChecked(true);
    area.run().closeDelayMs = 10;
    m_prompter.answerButton(DlgButton(answer));

    const QStringList lines = runWatched();
    // The question has to show the folder with links resolved, so the user sees the place that
    // would really be emptied.
    const QString question = QStringLiteral("Output folder ") + QFileInfo(target).canonicalFilePath();
    QCOMPARE(m_prompter.messages().size(), asked ? 1 : 0);
    // A refused folder gives a console line instead of a question. The prepared answer then stays
    // unused, and the number of messages is 0.
    if (asked)
        QVERIFY2(m_prompter.messages().first().startsWith(question),
                 qPrintable(m_prompter.messages().join('\n')));
    else
        QVERIFY2(lines.join('\n').contains(QStringLiteral("it is not cleared")),
                 qPrintable(lines.join('\n')));
    QCOMPARE(QFileInfo::exists(target + QLatin1Char('/') + sub + QStringLiteral("/app.dll")), !cleared);
    // The build is called exactly when the folder was cleared: after Cancel or a refusal the run
    // does not go on to build over old output.
    QCOMPARE(dotnetCalls(out).contains(QStringLiteral("build")), cleared);
    // The files were generated before the question came, and they stay whatever the answer.
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/Program.cs")));
}

// Two runs into one folder. Between them the folder gets a stale page, a file of the user, an
// asset folder and a restore file; the second run, with clearing switched on, has to treat each in
// its own way.
void TestGenerateRun::clearFolderBeforeTheRun()
{
    const QString out = outFolder();
    m_form->generation().run().closeDelayMs = 10;
    m_form->generation().BtnGenerateClick(false);
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/Views/customers/List.cshtml")));
    // A page the template no longer writes, a file of the user's, an asset
    // folder with a link out, and the restore file of the build.
    const QString stale = out + QStringLiteral("/Views/gone/List.cshtml");
    QVERIFY(writeText(stale, "stale"));
    // Clearing goes by the log, so the stale page has to be listed there as if an earlier run had
    // written it. mine.txt is not added and therefore has to stay.
    QVERIFY(writeText(out + QStringLiteral("/Tavrin.log"),
                      readText(out + QStringLiteral("/Tavrin.log")).toUtf8() + stale.toUtf8() + "\n"));
    QVERIFY(writeText(out + QStringLiteral("/mine.txt"), "mine"));
    QVERIFY(writeText(m_scratch + QStringLiteral("/keep.js"), "keep"));
    QVERIFY(writeText(out + QStringLiteral("/wwwroot/ckeditor/ckeditor.js"), "ck"));
    // A link from an earlier run in the same scratch folder would make QFile::link() fail, so it
    // is removed first.
    QFile::remove(out + QStringLiteral("/wwwroot/ckeditor/link.js"));
    QVERIFY(QFile::link(m_scratch + QStringLiteral("/keep.js"),
                        out + QStringLiteral("/wwwroot/ckeditor/link.js")));
    // The restore result is not in the log and is removed all the same when clearing is switched
    // on.
    QVERIFY(writeText(out + QStringLiteral("/obj/project.assets.json"), "{}"));

    QVERIFY(!m_form->generation().layoutItem(QStringLiteral("lciClearFolder"))->isHidden());
    m_form->generation().chkClearFolder()->setChecked(true);
    // The check box writes to the project at once, and as the text "1" or "0", not as a truth
    // value.
    QCOMPARE(fen().GetV(QStringLiteral("ClearFolder")).toString(), QStringLiteral("1"));
    m_form->generation().BtnGenerateClick(false);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.messages().join('\n')));
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/Views/customers/List.cshtml")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/mine.txt")));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/wwwroot/ckeditor")));
    // The asset folder went with its link, but the file the link pointed to has to keep its
    // content.
    QCOMPARE(readText(m_scratch + QStringLiteral("/keep.js")), QStringLiteral("keep"));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/obj/project.assets.json")));
    // The log lists this run's files once each.
    const QString log = readText(out + QStringLiteral("/Tavrin.log"));
    // Program.cs was written by both runs. One entry shows that the old list was cleared before
    // the new one was added.
    QCOMPARE(log.count(out + QStringLiteral("/Program.cs\n")), 1);
    QVERIFY(!log.contains(stale));
    m_form->generation().chkClearFolder()->setChecked(false);
    QCOMPARE(fen().GetV(QStringLiteral("ClearFolder")).toString(), QStringLiteral("0"));
}

void TestGenerateRun::generateTabDefaults_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("shown"); // DEFAULT: the WebSites folder
    QTest::newRow("empty") << ""
                           << "DEFAULT/Sample/";
    // The bare folder for all sites is not used for a project directly: the project's name is
    // added, just as for an empty value. Any other folder is left as it is.
    QTest::newRow("the bare default") << "DEFAULT"
                                      << "DEFAULT/Sample/";
    QTest::newRow("the default in other letters") << "DEFAULT-UPPER/"
                                                  << "DEFAULT/Sample/";
    QTest::newRow("any other folder") << "/srv/sites/x/"
                                      << "/srv/sites/x/";
}

void TestGenerateRun::generateTabDefaults()
{
    QFETCH(QString, destination);
    QFETCH(QString, shown);
    const QString websites = m_form->GetDocumentsFolder() + QStringLiteral("WebSites");
    // The longer marker has to be replaced first. "DEFAULT" is also the beginning of
    // "DEFAULT-UPPER", and in the other order the second row would become the plain path followed
    // by "-UPPER/".
    destination.replace(QStringLiteral("DEFAULT-UPPER"), websites.toUpper());
    destination.replace(QStringLiteral("DEFAULT"), websites);
    shown.replace(QStringLiteral("DEFAULT"), websites);
    fen().Project().setDestination(destination);
    // A variable between percent signs has to be replaced by its value, in the box as well as in
    // the project.
    fen().Project().setTemplate(QStringLiteral("%HOME%/templates/aspnetcore"));
    // Called directly in place of switching to the tab; it moves the project's values into the
    // controls.
    m_form->generation().TabGenerateShow();
    QCOMPARE(m_form->generation().BrowEditDestFolder()->text(), shown);
    // The completed folder is also stored, so the project and the box agree without the user
    // touching anything.
    QCOMPARE(fen().Project().Destination(), shown);
    QCOMPARE(fen().Project().Template(), QDir::homePath() + QStringLiteral("/templates/aspnetcore"));
    QCOMPARE(m_form->generation().TemplateOpenEdit()->text(), fen().Project().Template());
}

// Goes both ways: project values into the controls when the tab is shown, then changes in the
// controls back into the project, first by typing and then through the folder dialogs.
void TestGenerateRun::generateTabBindings()
{
    GenerationArea& area = m_form->generation();
    fen().Project().SetV(QStringLiteral("Publish"), true);
    fen().Project().SetV(QStringLiteral("AutoBrowse"), true);
    fen().Project().SetV(QStringLiteral("AutoBrowseURL"), QStringLiteral("http://localhost:9/x"));
    fen().Project().SetV(QStringLiteral("StartPage"), QStringLiteral("Home"));
    fen().Project().SetV(QStringLiteral("TestWebServer"), 2);
    fen().Project().SetV(QStringLiteral("OutputNameType"), QStringLiteral("Suffix"));
    fen().Project().SetV(QStringLiteral("OutputNameExt"), QStringLiteral("_x"));
    fen().SetV(QStringLiteral("ClearFolder"), 1);
    area.TabGenerateShow();
    QVERIFY(area.chkPublish()->isChecked());
    QVERIFY(area.chkbxBrowse()->isChecked());
    QVERIFY(area.chkClearFolder()->isChecked());
    QCOMPARE(area.edTestingURL()->text(), QStringLiteral("http://localhost:9/x"));
    QCOMPARE(area.edStartPage()->text(), QStringLiteral("Home"));
    // The project counts the servers from 1 and the control from 0, so the stored 2 becomes index
    // 1.
    QCOMPARE(area.rgWebServerIndex(), 1);
    // Suffix is the fourth entry of the list. Further down index 1 gives Prefix, so the two checks
    // cover both directions.
    QCOMPARE(area.cbOutputFileName()->currentIndex(), 3);
    QCOMPARE(area.EditOutFileExt()->text(), QStringLiteral("_x"));
    QVERIFY(area.BtnGenerate()->isEnabled());
    // The hidden parts of the tab stay hidden.
    for (const char* name : {"lcgOutputFilename", "lciAppRoot", "lciRestore"})
        QVERIFY2(area.layoutItem(QString::fromLatin1(name))->isHidden(), name);
    // Each change is written at once.
    area.edStartPage()->setText(QStringLiteral("Index"));
    area.chkPublish()->setChecked(false);
    area.chkbxLowercase()->setChecked(true);
    area.cbOutputFileName()->setCurrentIndex(1);
    area.edTestingURL()->setText(QStringLiteral("  http://localhost:9/y "));
    area.BrowEditDestFolder()->setText(QStringLiteral("/srv/site/"));
    QCOMPARE(fen().Project().GetV(QStringLiteral("StartPage")).toString(), QStringLiteral("Index"));
    QCOMPARE(fen().Project().GetV(QStringLiteral("Publish")).toBool(), false);
    QCOMPARE(fen().Project().GetV(QStringLiteral("OutputNameLCase")).toBool(), true);
    QCOMPARE(fen().Project().GetV(QStringLiteral("OutputNameType")).toString(), QStringLiteral("Prefix"));
    // The address is stored without the spaces around it.
    QCOMPARE(fen().Project().GetV(QStringLiteral("AutoBrowseURL")).toString(),
             QStringLiteral("http://localhost:9/y"));
    // One box feeds two values: the project folder and the application root follow the same text.
    QCOMPARE(fen().Project().GetV(QStringLiteral("AppRootFolder")).toString(), QStringLiteral("/srv/site/"));
    QCOMPARE(fen().Project().Destination(), QStringLiteral("/srv/site/"));
    // The folder dialogs, through the prompter.
    m_prompter.answerText(QStringLiteral("/srv/other"));
    area.ExeBrowDestFolderDlg(area.BrowEditDestFolder());
    QCOMPARE(fen().Project().Destination(), QStringLiteral("/srv/other"));
    m_prompter.answerCancel();
    area.ExeBrowDestFolderDlg(area.TemplateOpenEdit());
    // The buttons of the boxes: the template's stores the chosen folder.
    area.TemplateOpenEdit()->setText(QStringLiteral("/srv/templates/a/"));
    m_prompter.answerText(QStringLiteral("/srv/templates/b"));
    // The button is found by its object name, which has to stay as it is for this test to reach
    // it.
    area.TabGenerate()->findChild<QToolButton*>(QStringLiteral("TemplateOpenEditButton"))->click();
    QCOMPARE(fen().Project().Template(), QStringLiteral("/srv/templates/b"));
    m_prompter.answerText(QStringLiteral("/srv/third"));
    area.TabGenerate()->findChild<QToolButton*>(QStringLiteral("BrowEditDestFolderButton"))->click();
    QCOMPARE(fen().Project().Destination(), QStringLiteral("/srv/third"));
    m_prompter.answerCancel();
    area.edAppRootButtonClick();
    // Five dialogs: the project folder, the cancelled template folder, then both buttons, and last
    // the application root. The cancelled ones count as asked too.
    QCOMPARE(m_prompter.asked().size(), 5);
    QCOMPARE(m_prompter.asked().at(0).caption, QStringLiteral("Select project folder"));
    QCOMPARE(m_prompter.asked().at(1).caption, QStringLiteral("Select template folder"));
    QCOMPARE(m_prompter.asked().at(2).caption, QStringLiteral("Select template folder"));
    // For the template the dialog starts in the parent: the box holds /srv/templates/a/, so it
    // opens /srv/templates, where the sibling templates are.
    QCOMPARE(m_prompter.asked().at(2).initial, QStringLiteral("/srv/templates"));
    QCOMPARE(m_prompter.asked().at(4).caption, QStringLiteral("Select folder"));
}

// Filling a control can set off the same signals as a user's change. This test makes sure that
// showing the tab does not write the control's idea of a value back over the project's.
void TestGenerateRun::showingTheTabOnlyReads()
{
    // Values the controls cannot show as they are stay as the project has them.
    fen().Project().SetV(QStringLiteral("OutputNameType"), QStringLiteral("Unknown"));
    // The vertical bar is forbidden in this box. If filling it were treated as typing, the user
    // would get an error just for opening the tab.
    fen().Project().SetV(QStringLiteral("OutputNameExt"), QStringLiteral("bad|"));
    fen().Project().SetV(QStringLiteral("AutoBrowseURL"), QStringLiteral(" http://localhost:9/ "));
    fen().Project().SetV(QStringLiteral("TestWebServer"), 2);
    m_form->generation().TabGenerateShow();
    // The unknown value falls back to the first entry in the control, while the project has to
    // keep the text as it was.
    QCOMPARE(m_form->generation().cbOutputFileName()->currentIndex(), 0);
    QCOMPARE(fen().Project().GetV(QStringLiteral("OutputNameType")).toString(), QStringLiteral("Unknown"));
    QCOMPARE(fen().Project().GetV(QStringLiteral("AutoBrowseURL")).toString(),
             QStringLiteral(" http://localhost:9/ "));
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestGenerateRun::rejectedTemplatePathOpensNoDialog_data()
{
    QTest::addColumn<QString>("folder");
    // 300 letters in one name are more than the 255 bytes common Linux file systems allow. The
    // next row keeps the names short, but 3000 times "/x" gives 6000 characters, beyond the usual
    // limit of 4096 for a path.
    QTest::newRow("a name too long") << QStringLiteral("/srv/") + QString(300, QLatin1Char('n'));
    QTest::newRow("a path too long") << QStringLiteral("/x").repeated(3000);
    // A NUL ends a path in the system's calls, so just "/srv/a" would be used, which is not what
    // the box holds.
    QTest::newRow("a NUL character") << QStringLiteral("/srv/a") + QChar(0) + QStringLiteral("b");
}

// A path that cannot exist has to be reported once, instead of opening a folder dialog with it as
// the starting place.
void TestGenerateRun::rejectedTemplatePathOpensNoDialog()
{
    QFETCH(QString, folder);
    GenerationArea& area = m_form->generation();
    area.TemplateOpenEdit()->setText(folder);
    area.TabGenerate()->findChild<QToolButton*>(QStringLiteral("TemplateOpenEditButton"))->click();
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    for (const ScriptedPrompter::Asked& asked : m_prompter.asked())
        QVERIFY(asked.kind != ScriptedPrompter::Kind::Folder);
}

void TestGenerateRun::testingUrlEnabling_data()
{
    QTest::addColumn<bool>("browse");
    QTest::addColumn<int>("server");
    QTest::addColumn<bool>("serverHidden");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("other and browse") << true << 1 << false << true;
    QTest::newRow("HTTP.sys and browse") << true << 0 << false << false;
    QTest::newRow("other without browse") << false << 1 << false << false;
    // The choice still holds HTTP.sys, but it is hidden. The address box then follows the browse
    // check box alone.
    QTest::newRow("server hidden, HTTP.sys, browse") << true << 0 << true << true;
    QTest::newRow("server hidden, no browse") << false << 0 << true << false;
}

void TestGenerateRun::testingUrlEnabling()
{
    QFETCH(bool, browse);
    QFETCH(int, server);
    QFETCH(bool, serverHidden);
    QFETCH(bool, enabled);
    GenerationArea& area = m_form->generation();
    area.layoutItem(QStringLiteral("lciTestingWebServer"))->setHidden(serverHidden);
    area.setRgWebServerIndex(server);
    // The check box is set to the opposite first, so the second call is a real change in every row
    // and its signal is sent.
    area.chkbxBrowse()->setChecked(!browse);
    area.chkbxBrowse()->setChecked(browse);
    QCOMPARE(area.layoutItem(QStringLiteral("lciTestingURL"))->isEnabled(), enabled);
    QCOMPARE(fen().Project().GetV(QStringLiteral("TestWebServer")).toInt(), server + 1);
    // The state has to come out the same when the tab is shown again, not only after a change of a
    // control.
    area.TabGenerateShow();
    QCOMPARE(area.layoutItem(QStringLiteral("lciTestingURL"))->isEnabled(), enabled);

    // The testing address is used whatever the choice holds when the choice is hidden.
    if (!serverHidden || !browse)
        return;
    goOnline();
    area.edTestingURL()->setText(QStringLiteral("http://localhost:1/hidden"));
    area.run().closeDelayMs = 10;
    area.BtnGenerateClick(false);
    // The stored choice alone would start the site; as it is hidden, the address typed in is
    // opened.
    QCOMPARE(m_opener.opened, QStringList{QStringLiteral("http://localhost:1/hidden")});
}

void TestGenerateRun::prefixRefusesForbiddenCharacters_data()
{
    QTest::addColumn<QString>("character");
    // The characters Windows forbids in file names. Each is used as the name of its row, so a
    // failure shows which one got through.
    for (const char* character : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
        QTest::newRow(character) << QString::fromLatin1(character);
}

void TestGenerateRun::prefixRefusesForbiddenCharacters()
{
    QFETCH(QString, character);
    GenerationArea& area = m_form->generation();
    // An allowed text comes first. It is the value to fall back to, and a refused input must leave
    // it both in the project and in the box.
    area.EditOutFileExt()->setText(QStringLiteral("ok_"));
    QCOMPARE(fen().Project().GetV(QStringLiteral("OutputNameExt")).toString(), QStringLiteral("ok_"));
    area.EditOutFileExt()->setText(QStringLiteral("bad") + character);
    QCOMPARE(m_prompter.messages(),
             QStringList{QStringLiteral("Prefix/Infix/Suffix cannot contain \\ / : * ? \" < > |")});
    QCOMPARE(fen().Project().GetV(QStringLiteral("OutputNameExt")).toString(), QStringLiteral("ok_"));
    QCOMPARE(area.EditOutFileExt()->text(), QStringLiteral("ok_"));
    // After the text is put back the cursor stands behind it, at position 3 of "ok_", so the user
    // can go on typing.
    QCOMPARE(area.EditOutFileExt()->cursorPosition(), 3);
}

void TestGenerateRun::syncReportOpensThroughOpenUrl()
{
    // The sample saved with automatic synchronisation, then opened again after
    // the database gained a table.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 shell is missing");
    const QString database = QFileInfo(m_sample).dir().filePath(QStringLiteral("sample.db"));
    // Changes the database from outside the program through the sqlite3 shell, and gives false on
    // a time-out or a non-zero exit code.
    const auto sql = [&database](const QString& statement) {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {database, statement});
        return shell.waitForFinished(30000) && shell.exitCode() == 0;
    };
    QVERIFY(sql(QStringLiteral("CREATE TABLE sync_extra (id INTEGER PRIMARY KEY)")));
    // The other tests use the same sample database, so the extra table has to go even when a check
    // fails.
    const auto drop = qScopeGuard([&sql] { sql(QStringLiteral("DROP TABLE sync_extra")); });
    fen().Project().SetV(QStringLiteral("AutoSync"), true);
    // The project is saved under another name, so the sample file does not keep automatic
    // synchronisation for later tests.
    const QString copy = m_scratch + QStringLiteral("/autosync.lum");
    QFile::remove(copy);
    QVERIFY(fen().Save(copy));
    m_prompter.clear();
    // Prepared for the question that opening the copy may bring.
    m_prompter.answerButton(DlgButton::Yes);
    m_form->OpenProjFile(copy, 1);
    const QString report = fen().Project().GetV(QStringLiteral("SyncLog")).toString();
    // An empty path means that no report was written; the messages then tell why.
    QVERIFY2(!report.isEmpty(), qPrintable(m_prompter.messages().join('\n')));
    // The report is a local file, yet it goes through the same recorder as a web address, with its
    // absolute path.
    QCOMPARE(m_opener.opened, QStringList{QFileInfo(report).absoluteFilePath()});
    // Anything else than a web address or an existing document is refused.
    m_opener.opened.clear();
    m_prompter.clear();
    // A script address, the bare name of a program and a document that does not exist. Each has to
    // give false and one message, and none may reach the opener.
    for (const QString& refused : {QStringLiteral("javascript:alert(1)"), QStringLiteral("xterm"),
                                   m_scratch + QStringLiteral("/missing.html")})
        QVERIFY(!m_form->OpenUrl(refused));
    QCOMPARE(m_prompter.messages().size(), 3);
    QVERIFY(m_form->OpenUrl(QStringLiteral("https://example.test/a")));
    QCOMPARE(m_opener.opened, QStringList{QStringLiteral("https://example.test/a")});
}

// Generated views without a statement read it from the database when the project synchronises
// automatically; a view that cannot be read keeps its empty statement and the others go on.
void TestGenerateRun::readsViewDefinitions()
{
    DatabaseArea& area = m_form->databaseArea();
    // Three views with the same statement and different fates: Gone is dropped from the database,
    // Totals is read, and Quiet is not selected for generation.
    for (const char* name : {"Gone", "Totals", "Quiet"}) {
        // Named variables are needed here, as DoView() takes both strings by reference.
        QString view = QString::fromLatin1(name);
        QString sql = QStringLiteral("SELECT id, name FROM customers WHERE id > 1");
        QVERIFY(area.DoView(QStringLiteral("CREATE"), view, sql));
        QVERIFY2(fen().LoadView(view, sql, false), qPrintable(fen().ProjErr()));
        // The statement is emptied after loading, so what is found later can just have come from
        // the database.
        table(view).setTblSQL(QString());
        table(view).setTblGen(view != u"Quiet");
    }
    // The sample's own view too.
    table(QStringLiteral("order_totals")).setTblSQL(QString());
    QString gone = QStringLiteral("Gone");
    QString none;
    // Dropped from the database alone. The project still lists the view, and reading its
    // definition has to fail.
    QVERIFY(area.DoView(QStringLiteral("DROP"), gone, none));
    // Cancelling ends the run at the file selection. The definitions are read before that, so no
    // files have to be written.
    m_dialog = [](QDialog& dialog) {
        dialog.reject();
        return dialog.result();
    };

    fen().Project().setAutoSync(false);
    m_form->generation().run().BtnGenerateClick(true);
    QCOMPARE(m_dialogs, 1);
    // Without automatic synchronisation the run leaves the empty statement alone, which is the
    // counterpart to the second run.
    QCOMPARE(table(QStringLiteral("Totals")).TblSQL(), QString());

    fen().Project().setAutoSync(true);
    m_prompter.clear();
    m_form->generation().run().BtnGenerateClick(true);
    QCOMPARE(m_dialogs, 2);
    // The condition "id > 1" was part of the created view, so finding it shows the database's own
    // definition and not a general select over the table.
    QVERIFY2(table(QStringLiteral("Totals")).TblSQL().contains(QStringLiteral("id > 1")),
             qPrintable(table(QStringLiteral("Totals")).TblSQL()));
    QVERIFY(table(QStringLiteral("order_totals"))
                .TblSQL()
                .startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive));
    // Both statements stay empty for different reasons: Gone could not be read, and Quiet was not
    // asked for because it is not generated.
    QCOMPARE(table(QStringLiteral("Gone")).TblSQL(), QString());
    QCOMPARE(table(QStringLiteral("Quiet")).TblSQL(), QString());
    // The view that is gone says so, once.
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    QVERIFY(m_prompter.messages(MsgKind::Error).first().startsWith(QStringLiteral("Gone: ")));
}

// The tests click buttons and open forms, so they need the full QApplication, unlike the folder
// clearing tests.
QTEST_MAIN(TestGenerateRun)
#include "tst_generaterun.moc"
