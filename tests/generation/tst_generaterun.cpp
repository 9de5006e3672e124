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
#include "platform/registrystore.h"
#include "registeredengine.h"
#include "scriptedprompter.h"
#include "testservers.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace tavrin;
using namespace qelvo20::client;

namespace {

const QString general = QStringLiteral("Settings\\General");

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeText(const QString& path, const QByteArray& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return !executable ||
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

class TestEngineFactory : public EngineFactory
{
public:
    std::shared_ptr<EngineApplication> create() override { return m_engines.create(); }

private:
    tavrin::ComEngineFactory m_engines;
};

} // namespace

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

private:
    std::unique_ptr<TMainForm> openSample();
    EngineApp fen() const { return m_form->state().fen; }
    EngineTable table(const QString& name) const { return fen().Project().DB().TableItem(name); }
    QString outFolder() const { return m_scratch + QStringLiteral("/out/") + QTest::currentTestFunction(); }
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
    std::function<int(QDialog&)> m_dialog;
    int m_dialogs = 0;
    std::unique_ptr<TMainForm> m_form;
    QStringList m_startMessages;
};

void TestGenerateRun::initTestCase()
{
    m_tools = qEnvironmentVariable("TAVRIN_TEST_NODE_TOOLS");
    if (m_tools.isEmpty() || !QFileInfo::exists(m_tools + QStringLiteral("/.bin/sass")) ||
        QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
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
    QVERIFY(QFile::copy(source + QStringLiteral("/tests/tools/dotnet"), m_bin + QStringLiteral("/dotnet")));
    QVERIFY(QFile(m_bin + QStringLiteral("/dotnet"))
                .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_path = (m_bin + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit();
    qputenv("PATH", m_path);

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
    m_sample = sample.output;

    // The working folder as a first start finds it once the template package is installed.
    m_working =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavrin2023");
    QVERIFY(copyTree(source + QStringLiteral("/template/working"), m_working));
    QVERIFY(copyTree(source + QStringLiteral("/template/core"),
                     m_working + QStringLiteral("/node_modules/@tavrin/core")));
    m_template = m_scratch + QStringLiteral("/template");
}

void TestGenerateRun::useTools(const QString& sassWrapper, const QByteArray& cleancss)
{
    const QString bin = m_working + QStringLiteral("/node_modules/.bin/");
    QDir().mkpath(bin);
    for (const char* tool : {"sass", "rtlcss", "cleancss"}) {
        QFile::remove(bin + QString::fromLatin1(tool));
        QVERIFY(QFile::link(m_tools + QStringLiteral("/.bin/") + QString::fromLatin1(tool),
                            bin + QString::fromLatin1(tool)));
    }
    if (!sassWrapper.isEmpty()) {
        QFile::remove(bin + QStringLiteral("sass"));
        QVERIFY(writeText(
            bin + QStringLiteral("sass"),
            ("#!/bin/sh\n" + sassWrapper + "\nexec \"" + m_tools + "/.bin/sass\" \"$@\"\n").toLocal8Bit(),
            true));
    }
    if (!cleancss.isEmpty()) {
        QFile::remove(bin + QStringLiteral("cleancss"));
        QVERIFY(writeText(bin + QStringLiteral("cleancss"), "#!/bin/sh\n" + cleancss, true));
    }
}

void TestGenerateRun::init()
{
    m_prompter.clear();
    m_dialogs = 0;
    m_dialog = [](QDialog& dialog) {
        dialog.accept();
        return dialog.result();
    };
    qputenv("PATH", m_path);
    qputenv("TAVRIN_DOTNET_VERSION", "7.0.400");
    qunsetenv("TAVRIN_CORE_FAULT");
    auto& store = platform::RegistryStore::instance();
    store.deleteKey(platform::RegRoot::CurrentUser, TMainForm::settingsPath());
    store.writeString(platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
                      QStringLiteral("IsConnectedToInternet"), QStringLiteral("False"));
    QDir(m_template).removeRecursively();
    QVERIFY(copyTree(qEnvironmentVariable("TAVRIN_SOURCE_DIR") + QStringLiteral("/template/aspnetcore"),
                     m_template));
    useTools();
    m_form = openSample();
    QVERIFY(m_form);
}

void TestGenerateRun::cleanup()
{
    m_form.reset();
}

std::unique_ptr<TMainForm> TestGenerateRun::openSample()
{
    MainFormServices services;
    services.prompter = &m_prompter;
    services.engineFactory = &m_factory;
    services.webEngineAvailable = [] { return true; };
    services.systemOnline = [] { return false; };
    services.exitProgram = [](int) {};
    services.runDialog = [this](QDialog& dialog) {
        ++m_dialogs;
        return m_dialog(dialog);
    };
    auto form = std::make_unique<TMainForm>(services);
    // The working folder the template package leaves gives a start without error boxes.
    m_startMessages = m_prompter.messages();
    form->OpenProjFile(m_sample, 0);
    if (!form->state().fen || !form->state().fen.ProjInit())
        return nullptr;
    form->generation().TemplateOpenEdit()->setText(m_template);
    form->generation().BrowEditDestFolder()->setText(outFolder());
    form->generation().run().closeDelayMs = 2000;
    // The sample's product pictures are uploads.
    form->state().fen.Project().setUploadPath(QStringLiteral("uploads"));
    m_prompter.clear();
    return form;
}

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
    fen().Project().setLanguageFiles(QStringLiteral("ar-SA.xml,en-US.xml"));
    fen().Project().setDefaultLanguageFile(QStringLiteral("en-US.xml"));
    // A stale project file of another name goes; a hidden one and a link stay.
    const QString out = outFolder();
    QVERIFY(writeText(out + QStringLiteral("/Old.csproj"), "<Project/>"));
    QVERIFY(writeText(out + QStringLiteral("/.hidden.csproj"), "<Project/>"));
    QVERIFY(QFile::link(out + QStringLiteral("/Old.csproj.keep"), out + QStringLiteral("/Link.csproj")) ||
            QFileInfo(out + QStringLiteral("/Link.csproj")).isSymLink());
    QVERIFY(writeText(out + QStringLiteral("/Old.csproj.keep"), "x"));

    m_form->generation().BtnGenerate()->setEnabled(true);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(m_form->generation().BtnGenerate(), Qt::LeftButton);
    QCOMPARE(m_dialogs, 1);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.messages().join('\n')));
    QVERIFY(clock.elapsed() >= 2000);
    // The window is closed and given up 2 s after the success line.
    QVERIFY(!m_form->generation().ProgressForm());

    const QString list = readText(out + QStringLiteral("/Views/customers/List.cshtml"));
    QVERIFY2(list.contains(QStringLiteral(">E-mail address</th>")), qPrintable(list));
    QVERIFY(!list.contains(QStringLiteral("data-field=\"city\"")));
    const QString edit = readText(out + QStringLiteral("/Views/customers/AddEdit.cshtml"));
    QVERIFY(edit.contains(QStringLiteral("<textarea name=\"notes\">")));
    QVERIFY(!edit.contains(QStringLiteral("data-field=\"created\"")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/Program.cs")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/Sample.csproj")));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/Old.csproj")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/.hidden.csproj")));
    QVERIFY(QFileInfo(out + QStringLiteral("/Link.csproj")).isSymLink());
    QVERIFY(readText(out + QStringLiteral("/Tavrin.log"))
                .contains(QStringLiteral("Views/customers/List.cshtml")));

    const QString css = readText(out + QStringLiteral("/wwwroot/css/site.css"));
    QVERIFY2(css.contains(QStringLiteral("#0d6efd")), qPrintable(css));
    QVERIFY2(css.contains(QStringLiteral("\"Roboto\", \"Arial\"")), qPrintable(css));
    QVERIFY(css.contains(QStringLiteral("margin-left: 16px")));
    QVERIFY(readText(out + QStringLiteral("/wwwroot/css/site.min.css")).contains(QStringLiteral("#0d6efd")));
    const QString rtl = readText(out + QStringLiteral("/wwwroot/css/site.rtl.css"));
    QVERIFY2(rtl.contains(QStringLiteral("margin-right: 16px")), qPrintable(rtl));
    QVERIFY(QFileInfo(out + QStringLiteral("/wwwroot/css/site.rtl.min.css")).size() > 0);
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
    QCOMPARE(m_startMessages, QStringList());
    m_form->generation().run().closeDelayMs = 10;
    m_form->command(QStringLiteral("dxBarBtnGenerateAll"))->trigger();
    QCOMPARE(m_dialogs, 0);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.messages().join('\n')));
    QVERIFY(QFileInfo::exists(outFolder() + QStringLiteral("/wwwroot/css/site.css")));
    QCOMPARE(fen().GetV(QStringLiteral("GenAll")).toBool(), false);
    QCOMPARE(m_form->PageControl2()->currentWidget(), m_form->generation().TabGenerate());

    // Also after a failure.
    m_form->generation().TemplateOpenEdit()->clear();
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
    QTest::addColumn<bool>("cssWritten");
    QTest::newRow("thrown error") << QByteArray("throw") << false << QString() << QByteArray()
                                  << "TypeError: Simulated failure of the core script" << false;
    QTest::newRow("silent exit 3") << QByteArray("exit") << false << QString() << QByteArray()
                                   << "Error: Node.js ended with exit code 3." << false;
    QTest::newRow("no node on PATH") << QByteArray() << true << QString() << QByteArray()
                                     << "Error: Failed to start Node.js" << false;
    // sass leaves its error, as a comment, in the CSS file.
    QTest::newRow("broken scss") << QByteArray() << false << "body { color: ; " << QByteArray()
                                 << "Error: Failed to compile .scss file." << true;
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
    QDir(out).removeRecursively();
    if (!fault.isEmpty())
        qputenv("TAVRIN_CORE_FAULT", fault);
    if (withoutNode)
        qputenv("PATH", m_bin.toLocal8Bit());
    if (!brokenScss.isEmpty())
        QVERIFY(writeText(m_template + QStringLiteral("/wwwroot/css/site.scss"), brokenScss.toUtf8()));
    const QString minified = out + QStringLiteral("/wwwroot/css/site.min.css");
    if (!cleancss.isEmpty()) {
        useTools({}, cleancss);
        QVERIFY(writeText(minified, "OLD MINIFIED"));
    }

    m_form->generation().BtnGenerateClick(false);
    qputenv("PATH", m_path);
    const QPointer<TProgressForm> progress = m_form->generation().ProgressForm();
    QVERIFY(progress);
    const QStringList lines = progress->lines();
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
    QCOMPARE(progress->lineFonts().last(), TFontType::ftWarning);
    QCOMPARE(progress->btnCancel()->text(), QStringLiteral("Close"));
    QVERIFY(progress->btnCancel()->isEnabled());
    QCOMPARE(QFileInfo::exists(out + QStringLiteral("/wwwroot/css/site.css")), cssWritten);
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
    if (!cleancss.isEmpty())
        QCOMPARE(readText(minified), QStringLiteral("OLD MINIFIED"));
}

void TestGenerateRun::checkOrder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("no database first") << "nodb" << QStringList{"Please select a database first."};
    QTest::newRow("upload folder") << "upload"
                                   << QStringList{
                                          "Upload folder is unspecified. If you use file upload, please "
                                          "specify an upload folder and setup write permission."};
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
    QTest::newRow("dotnet 7.0.400, dialog cancelled") << "dotnet7" << QStringList{};
}

void TestGenerateRun::checkOrder()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, messages);
    GenerationArea& area = m_form->generation();
    const EngineProject project = fen().Project();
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
        fen().UnLoadDB();
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("upload")) {
        fileField(true, false, false);
    } else if (setup == QLatin1String("uploadoff")) {
        fileField(true, false, false);
        m_form->state().setShowAgain(48, false);
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("uploadlisted")) {
        fileField(false, true, false);
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("hardcode")) {
        project.SetV(QStringLiteral("SecType"), QStringLiteral("Both"));
        project.SetV(QStringLiteral("SecLoginID"), QStringLiteral("admin"));
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("usetable")) {
        project.SetV(QStringLiteral("SecType"), QStringLiteral("Use Table"));
        project.SetV(QStringLiteral("SecTbl"), QStringLiteral("customers"));
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("notemplate")) {
        area.TemplateOpenEdit()->clear();
    } else if (setup == QLatin1String("templatefile")) {
        folder = m_template + QStringLiteral("/template.xml");
        area.TemplateOpenEdit()->setText(folder);
        messages = {folder + QStringLiteral(" does not exist.")};
    } else if (setup == QLatin1String("badmanifest")) {
        QVERIFY(writeText(m_template + QStringLiteral("/template.xml"), "<vy-template><project>"));
        messages = {QStringLiteral("Template manifest ") + m_template +
                    QStringLiteral("/template.xml, line 1, column 22: Premature end of document.")};
    } else if (setup == QLatin1String("escape")) {
        QVERIFY(writeText(m_template + QStringLiteral("/template.xml"),
                          "<vy-template><project><file id=\"x\" name=\"x\" dest=\"../escaped.txt\"/>"
                          "</project></vy-template>"));
    } else if (setup == QLatin1String("nodest")) {
        area.BrowEditDestFolder()->setText(QStringLiteral("   "));
    } else if (setup == QLatin1String("badfolder")) {
        QVERIFY(writeText(m_scratch + QStringLiteral("/a-file"), "x"));
        folder = m_scratch + QStringLiteral("/a-file/sub");
        area.BrowEditDestFolder()->setText(folder);
        messages = {QStringLiteral("Failed to create ") + folder + QLatin1Char('/')};
    } else if (setup == QLatin1String("nodotnet")) {
        qputenv("TAVRIN_DOTNET_VERSION", "");
    } else if (setup == QLatin1String("dotnet210")) {
        qputenv("TAVRIN_DOTNET_VERSION", "2.1.0");
    } else if (setup == QLatin1String("dotnet7")) {
        m_dialog = [](QDialog& dialog) {
            dialog.reject();
            return dialog.result();
        };
    }
    m_prompter.answerButton(DlgButton::Ok);
    area.BtnGenerateClick(setup == QLatin1String("dotnet7"));
    QCOMPARE(m_prompter.messages(), messages);
    QVERIFY(!area.ProgressForm());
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

    TfrmGenerate dialog(*m_form);
    dialog.FormShow();
    QTreeWidget* tree = dialog.tlGenerate();
    QStringList tops;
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
    QCOMPARE(page->data(0, TfrmGenerate::ImageRole).toInt(), 30);
    QCOMPARE(script->data(0, TfrmGenerate::ImageRole).toInt(), 18);
    QTreeWidgetItem* other = tree->topLevelItem(tree->topLevelItemCount() - 1);
    QCOMPARE(other->child(1)->data(0, TfrmGenerate::ImageRole).toInt(), -1); // the system's icon
    // Parent states: all on, then one file off makes Output grey; a page without the
    // header/footer option has no check box there.
    QCOMPARE(TfrmGenerate::cell(customers, 1).toString(), QStringLiteral("True"));
    QVERIFY(TfrmGenerate::cell(script, 2).isNull());
    dialog.toggleCell(script, 1);
    QVERIFY(TfrmGenerate::cell(customers, 1).isNull());
    dialog.toggleCell(page, 2);
    QCOMPARE(TfrmGenerate::cell(customers, 2).toString(), QStringLiteral("True"));
    dialog.toggleCell(script, 2); // no check box: nothing changes
    QVERIFY(TfrmGenerate::cell(script, 2).isNull());
    dialog.toggleCell(customers, 1); // the object row sets all its files
    QCOMPARE(TfrmGenerate::cell(script, 1).toString(), QStringLiteral("True"));
    dialog.toggleCell(other->child(0), 1);

    // Cancel writes the choices with quoted ids.
    dialog.reject();
    QCOMPARE(fen().Project().OtherGenList(), QStringLiteral("\"a b=0\",\"c,d=1\""));
    QCOMPARE(table(QStringLiteral("customers")).TblGenList(), QStringLiteral("\"say \"\"x\"\"=3\",plain=1"));
    QVERIFY2(fen().GenCheck(), qPrintable(fen().ProjErr()));
    QVERIFY(!fen().Project().ControlList().Item(QStringLiteral("a b")).ItemGen());
    QVERIFY(table(QStringLiteral("customers"))
                .ControlList()
                .Item(QStringLiteral("say \"x\""))
                .ItemSkipHeaderFooter());

    // None ticked: OK is refused and the dialog stays open.
    TfrmGenerate second(*m_form);
    m_dialog = [](QDialog& d) {
        static_cast<TfrmGenerate&>(d).miOutputNoneClick();
        d.accept();
        return d.result();
    };
    QCOMPARE(second.Execute(), false);
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("No file is selected.")});
    // Reset gives the defaults back.
    second.miResetDefaultOutputClick();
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
    QCOMPARE(second.tlGenerate()->currentItem()->text(0), QStringLiteral("order_totals"));
}

void TestGenerateRun::outputDialogOnlyOtherFiles()
{
    const EngineDatabase database = fen().Project().DB();
    for (int position = 1; position <= database.TableCount(); ++position)
        database.TableItem(position).setTblGen(false);
    fen().Project().setTemplate(m_template);
    fen().Project().setDestination(outFolder() + QLatin1Char('/'));
    QVERIFY(fen().GenCheck());
    TfrmGenerate dialog(*m_form);
    m_prompter.answerButton(DlgButton::No);
    m_prompter.answerButton(DlgButton::Yes);
    QCOMPARE(dialog.Execute(), false); // No keeps it open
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

void TestGenerateRun::missingTheme()
{
    // Without the template's default theme the variables cannot be completed.
    QFETCH(bool, goOn);
    const QString defaults = m_working + QStringLiteral("/themes/bootstrap.xml");
    QVERIFY(QFile::rename(defaults, defaults + QStringLiteral(".away")));
    const auto restore = qScopeGuard([&] { QFile::rename(defaults + QStringLiteral(".away"), defaults); });
    m_form->generation().run().closeDelayMs = 10;
    m_prompter.answerButton(goOn ? DlgButton::Yes : DlgButton::No);
    m_form->generation().BtnGenerateClick(false);
    QCOMPARE(m_prompter.messages().size(), 1); // asked once for the whole run
    QVERIFY(m_prompter.messages().first().startsWith(
        QStringLiteral("Missing theme settings. Do you want to continue?")));
    QVERIFY(!QFileInfo::exists(outFolder() + QStringLiteral("/wwwroot/css/site.css")));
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

void TestGenerateRun::cancelDuringStyleSheets()
{
    // sass sleeps before compiling; Cancel then stops the run after that sheet.
    useTools(QStringLiteral("sleep 2"));
    GenerationArea& area = m_form->generation();
    bool clicked = false;
    bool f9Refused = false;
    bool closeRefused = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        TProgressForm* progress = area.ProgressForm();
        if (clicked || !progress || !progress->lines().contains(QStringLiteral("Compiling site.scss...")))
            return;
        clicked = true;
        m_prompter.answerButton(DlgButton::Ok);
        m_prompter.answerButton(DlgButton::Ok);
        m_form->command(QStringLiteral("dxBarBtnGenerateAll"))->trigger();
        f9Refused = m_prompter.messages().size() == 1;
        closeRefused = !m_form->FormCloseQuery();
        QVERIFY(progress->btnCancel()->isEnabled());
        QTest::mouseClick(progress->btnCancel(), Qt::LeftButton);
    });
    poll.start(20);
    area.BtnGenerateClick(false);
    poll.stop();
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
    QVERIFY(!QFileInfo::exists(outFolder() + QStringLiteral("/wwwroot/css/bootstrap.css")));
    QCOMPARE(progress->btnCancel()->text(), QStringLiteral("Close"));
    progress->show();
    QTest::mouseClick(progress->btnCancel(), Qt::LeftButton);
    QVERIFY(!progress->isVisible());
    // The next run starts with the cancel flag down.
    useTools();
    m_form->generation().run().closeDelayMs = 10;
    area.BtnGenerateClick(false);
    QVERIFY(!area.ProgressForm());
    QVERIFY(QFileInfo::exists(outFolder() + QStringLiteral("/wwwroot/css/bootstrap.css")));
}

void TestGenerateRun::consoleTakesEngineLinesAndRunnerIsExclusive()
{
    GenerationArea& area = m_form->generation();
    auto* progress = new TProgressForm(*m_form, area.runner());
    area.setProgressForm(progress);
    // Engine lines: a negative kind is an error; a NUL ends the text.
    QVERIFY(platform::MessageDelivery::send(progress->messageHandle(), QStringLiteral("disk full"), true));
    QVERIFY(platform::MessageDelivery::send(progress->messageHandle(),
                                            QStringLiteral("step%1rest").arg(QChar(0)), false));
    QTRY_COMPARE(progress->lines(), (QStringList{"Error: disk full", "step"}));
    QVERIFY(progress->HasError);
    progress->AddMessageToConsole(QStringLiteral("half \x1b[32m45%\x1b[0m"), TFontType::ftNormal);
    QCOMPARE(progress->ProgressBar1()->value(), 45);

    // Without a progress window the lines go to the status bar.
    area.setProgressForm(nullptr);
    QVERIFY(area.runner().ExecuteThreadAndWait(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo first; echo last")}, {}));
    QCOMPARE(m_form->statusPanel(4).label->text(), QStringLiteral("last"));

    // One child at a time: a second start while one runs starts nothing.
    std::optional<std::optional<platform::ProcessResult>> nested;
    CommandRunner runner(m_form->processRunner(), [&](const QString&) {
        if (!nested)
            nested = runner.ExecuteThreadAndWait(QStringLiteral("true"), {}, {});
    });
    const auto first = runner.ExecuteThreadAndWait(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf 'a\\n'; printf 'b' >&2")}, {});
    QVERIFY(first && first->started);
    QVERIFY(nested);
    QVERIFY(!nested->has_value());
}

void TestGenerateRun::coreScriptRefusesPathsOutside()
{
    const QString out = outFolder();
    QVERIFY(QDir().mkpath(out));
    const QString script = m_scratch + QStringLiteral("/escape.js");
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
    QVERIFY(!QFileInfo::exists(m_scratch + QStringLiteral("/out/escaped.txt")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/inside.txt")));
    QCOMPARE(readText(out + QStringLiteral("/Tavrin.log")), QStringLiteral("inside.txt\n"));
}

// Generated views without a statement read it from the database when the project synchronises
// automatically; a view that cannot be read keeps its empty statement and the others go on.
void TestGenerateRun::readsViewDefinitions()
{
    DatabaseArea& area = m_form->databaseArea();
    for (const char* name : {"Gone", "Totals", "Quiet"}) {
        QString view = QString::fromLatin1(name);
        QString sql = QStringLiteral("SELECT id, name FROM customers WHERE id > 1");
        QVERIFY(area.DoView(QStringLiteral("CREATE"), view, sql));
        QVERIFY2(fen().LoadView(view, sql, false), qPrintable(fen().ProjErr()));
        table(view).setTblSQL(QString());
        table(view).setTblGen(view != u"Quiet");
    }
    // The sample's own view too.
    table(QStringLiteral("order_totals")).setTblSQL(QString());
    QString gone = QStringLiteral("Gone");
    QString none;
    QVERIFY(area.DoView(QStringLiteral("DROP"), gone, none));
    m_dialog = [](QDialog& dialog) {
        dialog.reject();
        return dialog.result();
    };

    fen().Project().setAutoSync(false);
    m_form->generation().run().BtnGenerateClick(true);
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(table(QStringLiteral("Totals")).TblSQL(), QString());

    fen().Project().setAutoSync(true);
    m_prompter.clear();
    m_form->generation().run().BtnGenerateClick(true);
    QCOMPARE(m_dialogs, 2);
    QVERIFY2(table(QStringLiteral("Totals")).TblSQL().contains(QStringLiteral("id > 1")),
             qPrintable(table(QStringLiteral("Totals")).TblSQL()));
    QVERIFY(table(QStringLiteral("order_totals"))
                .TblSQL()
                .startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive));
    QCOMPARE(table(QStringLiteral("Gone")).TblSQL(), QString());
    QCOMPARE(table(QStringLiteral("Quiet")).TblSQL(), QString());
    // The view that is gone says so, once.
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    QVERIFY(m_prompter.messages(MsgKind::Error).first().startsWith(QStringLiteral("Gone: ")));
}

QTEST_MAIN(TestGenerateRun)
#include "tst_generaterun.moc"
