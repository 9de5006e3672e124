// The background update check: the update service's reply (a loopback stub),
// the new-version offer and download, package.json completed with the reply's
// packages, npm's failures through a fake npm, the status display per run, and
// the template packages installed and updated by the real npm from a loopback
// registry serving tarballs packed from the core script.

#include "app/enginefactory.h"
#include "app/generationarea.h"
#include "app/mainform.h"
#include "app/templateupdate.h"

#include "database/data/proxysettings.h"
#include "loopbackhttp.h"
#include "offlinewindow.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"
#include "platform/shellfolders.h"
#include "registeredengine.h"
#include "scriptedprompter.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tavrin;

namespace {

const QString general = QStringLiteral("Settings\\General");

QByteArray encoded(const QByteArray& json)
{
    return json.toBase64();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    if (executable)
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

class TestTemplateUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void replies_data();
    void replies();
    void mergedPackageJson_data();
    void mergedPackageJson();
    void statusLines_data();
    void statusLines();
    void statusDisplayPerRun();
    void offer_data();
    void offer();
    void npmFailures_data();
    void npmFailures();
    void offlineCommand();
    void proxyReachesTheUpdate();
    void realNpmFromLoopbackRegistry();

private:
    std::unique_ptr<TMainForm> makeForm();
    void setGeneral(const QString& name, const QString& value);
    // Runs the command and waits for the check to end.
    void runCommand(TMainForm& form);
    QString scratch(const QString& name) const { return QDir(m_scratch).filePath(name); }

    QString m_scratch;
    QByteArray m_path; // the PATH the test started with (the real node and npm)
    ScriptedPrompter m_prompter;
    ComEngineFactory m_engines;
    std::unique_ptr<LoopbackHttp> m_service;
};

void TestTemplateUpdate::initTestCase()
{
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
    m_path = qgetenv("PATH");
    // The fake npm records its arguments and answers "outdated" as told.
    writeFile(scratch(QStringLiteral("fake/npm")),
              "#!/bin/sh\n"
              "echo \"$*\" >> \"$TAVRIN_TEST_SCRATCH/npm-calls\"\n"
              "echo \"$1|$npm_config_proxy|$npm_config_https_proxy\" >> \"$TAVRIN_TEST_SCRATCH/npm-env\"\n"
              "[ \"$1\" = outdated ] && printf '%b' \"$FAKE_NPM_OUTDATED\"\n"
              "exit 0\n",
              true);
    QVERIFY(QDir().mkpath(scratch(QStringLiteral("empty"))));
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_service = std::make_unique<LoopbackHttp>();
}

void TestTemplateUpdate::init()
{
    m_prompter.clear();
    testing::resetOfflineSettings();
    setGeneral(QStringLiteral("IsConnectedToInternet"), QStringLiteral("True"));
    setGeneral(QStringLiteral("CheckInternetConnection"), QStringLiteral("False"));
    setGeneral(QStringLiteral("UpdateServiceUrl"), m_service->url(QStringLiteral("/check")));
    setGeneral(QStringLiteral("CheckNewVersionOnStart"), QStringLiteral("False"));
    QFile::remove(scratch(QStringLiteral("npm-calls")));
    QFile::remove(scratch(QStringLiteral("npm-env")));
    platform::SecretStore::instance().remove(ProxyPasswordSecretName(TMainForm::settingsPath() + general));
    qputenv("PATH", scratch(QStringLiteral("fake")).toLocal8Bit() + ":/usr/bin:/bin");
    qunsetenv("FAKE_NPM_OUTDATED");
}

void TestTemplateUpdate::setGeneral(const QString& name, const QString& value)
{
    platform::RegistryStore::instance().writeString(platform::RegRoot::CurrentUser,
                                                    TMainForm::settingsPath() + general, name, value);
}

std::unique_ptr<TMainForm> TestTemplateUpdate::makeForm()
{
    auto form = std::make_unique<TMainForm>(testing::offlineServices(&m_prompter, &m_engines));
    // The template data is not installed here; what the window says of it is not the check's.
    m_prompter.clear();
    return form;
}

void TestTemplateUpdate::runCommand(TMainForm& form)
{
    QAction* command = form.command(QStringLiteral("dxBarBtnUpdateTemplate"));
    QVERIFY(command && command->isEnabled());
    command->trigger();
    QCOMPARE(form.generation().templateUpdateMark(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!form.generation().templateUpdate().running(), 180000);
    QCOMPARE(form.generation().templateUpdateMark(), 0);
}

void TestTemplateUpdate::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("dependencies");
    QTest::newRow("whole") << encoded(R"({"old":true,"version":"2024.1","url":"https://x/q.exe",)"
                                      R"("dependencies":["@tavrin/core","@tavrin/extra"]})")
                           << true << "2024.1" << QStringList{"@tavrin/core", "@tavrin/extra"};
    QTest::newRow("empty object") << encoded("{}") << true << "" << QStringList{};
    QTest::newRow("not base64") << QByteArray("{\"old\":true}") << false << "" << QStringList{};
    QTest::newRow("not JSON") << encoded("old=true") << false << "" << QStringList{};
    QTest::newRow("an array") << encoded("[1]") << false << "" << QStringList{};
}

void TestTemplateUpdate::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, readable);
    QFETCH(QString, version);
    QFETCH(QStringList, dependencies);
    const std::optional<UpdateReply> parsed = ParseUpdateReply(reply);
    QCOMPARE(parsed.has_value(), readable);
    if (!parsed)
        return;
    QCOMPARE(parsed->version, version);
    QCOMPARE(parsed->dependencies, dependencies);
    // Names npm may install: the template's own scope only.
    for (const char* name : {"@tavrin/core", "@tavrin/editor", "@tavrin/a.b_c-1"})
        QVERIFY(IsTemplatePackageName(QString::fromLatin1(name)));
    for (const char* name : {"left-pad", "@tavrin/../x", "@tavrin/Core", "@tavrin/x y", "@other/core",
                             "@tavrin/core@latest", "git+https://x/@tavrin/core"})
        QVERIFY2(!IsTemplatePackageName(QString::fromLatin1(name)), name);
    QCOMPARE(TemplateVersionRange(QStringLiteral("20"), QStringLiteral("7")), QStringLiteral("~20.7.0"));
}

void TestTemplateUpdate::mergedPackageJson_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("after"); // empty: refused
    const QStringList core{QStringLiteral("@tavrin/core")};
    // Already complete: the same content, indented by four, slashes no longer escaped.
    QTest::newRow("complete") << QByteArray(R"({"name":"a\/b","dependencies":{"@tavrin/core":"~20.7.0",)"
                                            R"("@tavrin/editor":"file:..\/x.tgz"}})")
                              << QStringList{"@tavrin/core", "@tavrin/editor"}
                              << QByteArray(
                                     "{\n    \"dependencies\": {\n        \"@tavrin/core\": \"~20.7.0\",\n"
                                     "        \"@tavrin/editor\": \"file:../x.tgz\"\n    },\n"
                                     "    \"name\": \"a/b\"\n}\n");
    QTest::newRow("missing added, others kept")
        << QByteArray(R"({"dependencies":{"@tavrin/editor":"file:/opt/e.tgz"}})") << core
        << QByteArray("{\n    \"dependencies\": {\n        \"@tavrin/core\": \"~20.7.0\",\n"
                      "        \"@tavrin/editor\": \"file:/opt/e.tgz\"\n    }\n}\n");
    QTest::newRow("no dependencies yet")
        << QByteArray("{}") << core
        << QByteArray("{\n    \"dependencies\": {\n        \"@tavrin/core\": \"~20.7.0\"\n    }\n}\n");
    QTest::newRow("dependencies not an object") << QByteArray(R"({"dependencies":[]})") << core
                                                << QByteArray("{\n    \"dependencies\": [\n    ]\n}\n");
    QTest::newRow("broken") << QByteArray(R"({"dependencies":)") << core << QByteArray();
}

void TestTemplateUpdate::mergedPackageJson()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, after);
    QString error;
    const std::optional<QByteArray> merged =
        MergeTemplateDependencies(before, names, QStringLiteral("~20.7.0"), &error);
    QCOMPARE(merged.value_or(QByteArray()), after);
    QCOMPARE(error.isEmpty(), !after.isEmpty());
}

void TestTemplateUpdate::statusLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("progress");
    QTest::newRow("fetch") << "npm http fetch GET 200 https://registry.npmjs.org/@tavrin%2fcore 82ms"
                           << "GET 200 @tavrin/core 82ms" << true;
    QTest::newRow("fetch, other registry") << "npm http fetch GET 200 http://127.0.0.1:9/@tavrin%2Fcore 5ms"
                                           << "GET 200 http://127.0.0.1:9/@tavrin/core 5ms" << true;
    QTest::newRow("error, npm 10") << "npm error code E404"
                                   << "code E404" << false;
    QTest::newRow("error, older npm") << "npm ERR! code E404"
                                      << "code E404" << false;
    QTest::newRow("login advice") << "npm ERR! 401\nnpm ERR! To correct this please trying logging in again "
                                     "with:\nnpm ERR!     npm login\n"
                                  << "401\n"
                                  << false;
    QTest::newRow("checking") << "Checking packages, please wait..."
                              << "Checking packages, please wait..." << true;
    QTest::newRow("download") << "Downloading new version... 40%"
                              << "Downloading new version... 40%" << true;
    QTest::newRow("summary") << "added 1 package in 2s"
                             << "added 1 package in 2s" << false;
}

void TestTemplateUpdate::statusLines()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QFETCH(bool, progress);
    const UpdateStatusLine shaped = ShapeUpdateStatus(line, QStringLiteral("https://registry.npmjs.org/"));
    QCOMPARE(shaped.text, shown);
    QCOMPARE(shaped.progress, progress);
}

void TestTemplateUpdate::statusDisplayPerRun()
{
    auto form = makeForm();
    TemplateUpdate& update = form->generation().templateUpdate();
    QLabel* panel = form->statusPanel(4).label;
    QTimer* timer1 = form->timer(QStringLiteral("Timer1"));

    // The command's run: passing lines in the status bar, the others in a box.
    form->generation().setTemplateUpdateMark(1);
    update.ShowUpdateTemplateStatus(QStringLiteral("npm http fetch GET 200 "
                                                   "https://registry.npmjs.org/@tavrin%2fcore 82ms  \nmore"),
                                    MsgKind::Information);
    QCOMPARE(panel->text(), QStringLiteral("GET 200 @tavrin/core 82ms"));
    update.ShowUpdateTemplateStatus(QStringLiteral("npm error code E404"), MsgKind::Information);
    QCOMPARE(panel->text(), QString());
    QCOMPARE(m_prompter.messages(MsgKind::Information), QStringList{QStringLiteral("code E404")});
    QCOMPARE(m_prompter.asked().last().message.width, 300);
    QVERIFY(!m_prompter.asked().last().message.showAgainBox);
    update.ShowUpdateTemplateStatus(QStringLiteral("  "), MsgKind::Information);
    QCOMPARE(m_prompter.messages().size(), 1);

    // The start-up run: every line replaces the one before until Timer1 clears it.
    m_prompter.clear();
    form->generation().setTemplateUpdateMark(-1);
    update.ShowUpdateTemplateStatus(QStringLiteral("first"), MsgKind::Information);
    update.ShowUpdateTemplateStatus(QStringLiteral("npm ERR! code E404\nnpm ERR! 404 Not Found"),
                                    MsgKind::Information);
    QCOMPARE(panel->text(), QStringLiteral("code E404"));
    QVERIFY(timer1->isActive());
    QMetaObject::invokeMethod(timer1, "timeout", Qt::DirectConnection);
    QCOMPARE(panel->text(), QString());
    QCOMPARE(m_prompter.messages(), QStringList());

    // No run: nothing shows.
    form->generation().setTemplateUpdateMark(0);
    update.ShowUpdateTemplateStatus(QStringLiteral("added 1 package"), MsgKind::Information);
    QCOMPARE(panel->text(), QString());
    QCOMPARE(m_prompter.messages(), QStringList());
}

void TestTemplateUpdate::offer_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("answer");        // to the download question; 0: none asked
    QTest::addColumn<QStringList>("shown"); // every box after the question
    QTest::addColumn<QByteArray>("downloaded");

    const QString question = QStringLiteral("Tavrin v2024.1 is released, do you want to download now?");
    QTest::newRow("not old") << QByteArray(R"({"old":false,"version":"2024.1","url":"https://x/q.exe"})") << 0
                             << QStringList{} << QByteArray();
    QTest::newRow("no version") << QByteArray(R"({"old":true,"version":"","url":"https://x/q.exe"})") << 0
                                << QStringList{} << QByteArray();
    QTest::newRow("no url") << QByteArray(R"({"old":true,"version":"2024.1","url":""})") << 0 << QStringList{}
                            << QByteArray();
    QTest::newRow("declined") << QByteArray(R"({"old":true,"version":"2024.1","url":"https://x/q.exe"})")
                              << int(DlgButton::Cancel) << QStringList{} << QByteArray();
    // Never over plain http from elsewhere: the download would be anyone's.
    QTest::newRow("plain http")
        << QByteArray(R"({"old":true,"version":"2024.1","url":"http://example.com/q.exe"})")
        << int(DlgButton::Ok)
        << QStringList{"Failed to download new version: http://example.com/q.exe is not an https address."}
        << QByteArray();
    QTest::newRow("not found") << QByteArray(R"({"old":true,"version":"2024.1","url":"@/missing.exe"})")
                               << int(DlgButton::Ok) << QStringList{"Failed to download new version: "}
                               << QByteArray("kept");
    QTest::newRow("downloaded") << QByteArray(R"({"old":true,"version":"2024.1","url":"@/q.exe"})")
                                << int(DlgButton::Ok) << QStringList{"The new version is downloaded at "}
                                << QByteArray("installer bytes");
}

void TestTemplateUpdate::offer()
{
    QFETCH(QByteArray, json);
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    QFETCH(QByteArray, downloaded);
    setGeneral(QStringLiteral("CheckNewVersionOnStart"), QStringLiteral("True"));
    m_service->set(QStringLiteral("/q.exe"), {"200 OK", "application/octet-stream", "installer bytes"});
    const QString target = QDir(platform::shellFolderPath(platform::ShellFolder::Downloads))
                               .filePath(QStringLiteral("qelvo.exe"));
    // A file of that name stays until a whole new one replaces it.
    writeFile(target, "kept");
    json.replace("@/", m_service->url(QStringLiteral("/")).toUtf8());
    m_service->set(QStringLiteral("/check"), {"200 OK", "text/plain", encoded(json)});
    // The offer alone, as a start-up without the template update runs it.
    auto form = makeForm();
    if (answer)
        m_prompter.answerButton(DlgButton(answer));
    QVERIFY(form->generation().templateUpdate().start(0));
    QTRY_VERIFY_WITH_TIMEOUT(!form->generation().templateUpdate().running(), 60000);
    QStringList boxes = m_prompter.messages();
    if (answer) {
        QCOMPARE(boxes.value(0), QStringLiteral("Tavrin v2024.1 is released, do you want to download now?"));
        boxes.removeFirst();
    }
    QCOMPARE(boxes.size(), shown.size());
    for (int i = 0; i < shown.size(); ++i)
        QVERIFY2(boxes.at(i).startsWith(shown.at(i)), qPrintable(boxes.at(i)));
    if (!downloaded.isEmpty() && downloaded != "kept")
        QCOMPARE(boxes.value(0), QStringLiteral("The new version is downloaded at ") + target +
                                     QStringLiteral(", please install."));
    QCOMPARE(readFile(target), downloaded.isEmpty() ? QByteArray("kept") : downloaded);
    // The offer-only run touches no package.
    QCOMPARE(readFile(scratch(QStringLiteral("npm-calls"))), QByteArray());
}

void TestTemplateUpdate::npmFailures_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("npm");
    QTest::addColumn<QByteArray>("outdated");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("lastCall");

    const QByteArray core = encoded(R"({"dependencies":["@tavrin/core"]})");
    QTest::newRow("up to date") << core << true << QByteArray() << QStringList{"Packages are up-to-date"}
                                << "outdated";
    QTest::newRow("outdated fails") << core << true
                                    << QByteArray(
                                           "npm error code ECONNREFUSED\\nnpm error syscall connect\\n")
                                    << QStringList{"code ECONNREFUSED\nsyscall connect"} << "outdated";
    QTest::newRow("outdated fails, older npm")
        << core << true << QByteArray("npm ERR! code E401\\n") << QStringList{"code E401"} << "outdated";
    QTest::newRow("missing") << core << true
                             << QByteArray("Package Current Wanted\\n@tavrin/core MISSING 20.7.0\\n")
                             << QStringList{} << "install --loglevel http --no-fund --audit false";
    QTest::newRow("outdated") << core << true << QByteArray("@tavrin/core 20.7.0 20.7.1\\n") << QStringList{}
                              << "update --loglevel http --no-fund --audit false";
    QTest::newRow("no npm")
        << core << false << QByteArray()
        << QStringList{"npm not found. Please install Node.js v16.x (with npm 8) or newer first."} << "";
    QTest::newRow("unreadable reply")
        << QByteArray("***") << true << QByteArray() << QStringList{"Response cannot be parsed."} << "";
    QTest::newRow("foreign package")
        << encoded(R"({"dependencies":["@tavrin/core","evil"]})") << true << QByteArray()
        << QStringList{"Response names a package that is not a template package: evil"} << "";
}

void TestTemplateUpdate::npmFailures()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, npm);
    QFETCH(QByteArray, outdated);
    QFETCH(QStringList, boxes);
    QFETCH(QString, lastCall);
    const QString folder =
        platform::shellFolderPath(platform::ShellFolder::RoamingAppData) + QStringLiteral("/Tavrin2023/");
    QFile::remove(folder + QStringLiteral("package.json"));
    m_service->set(QStringLiteral("/check"), {"200 OK", "text/plain", reply});
    qputenv("FAKE_NPM_OUTDATED", outdated);
    if (!npm)
        qputenv("PATH", scratch(QStringLiteral("empty")).toLocal8Bit());
    auto form = makeForm();
    runCommand(*form);
    QCOMPARE(m_prompter.messages(), boxes);
    const QStringList calls = QString::fromLocal8Bit(readFile(scratch(QStringLiteral("npm-calls"))))
                                  .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(calls.value(calls.size() - 1), lastCall);
    // The reply reached the service with the program's version.
    QVERIFY(m_service->requests().contains(QStringLiteral("/check?version=2023.7")));
    // An untrusted reply writes nothing.
    if (boxes.value(0).startsWith(QStringLiteral("Response")))
        QVERIFY(!QFile::exists(folder + QStringLiteral("package.json")));
    else
        QCOMPARE(QJsonDocument::fromJson(readFile(folder + QStringLiteral("package.json")))
                     .object()
                     .value(QStringLiteral("dependencies"))
                     .toObject()
                     .value(QStringLiteral("@tavrin/core"))
                     .toString(),
                 QStringLiteral("~20.7.0"));
}

void TestTemplateUpdate::offlineCommand()
{
    setGeneral(QStringLiteral("IsConnectedToInternet"), QStringLiteral("False"));
    auto form = makeForm();
    form->command(QStringLiteral("dxBarBtnUpdateTemplate"))->trigger();
    QCOMPARE(m_prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("Please connected to the internet before updating template.")});
    QVERIFY(!form->generation().templateUpdate().running());
    QCOMPARE(form->generation().templateUpdateMark(), 0);

    // An unreachable service: said so, and the folder's packages are still checked.
    setGeneral(QStringLiteral("IsConnectedToInternet"), QStringLiteral("True"));
    setGeneral(QStringLiteral("UpdateServiceUrl"), m_service->url(QStringLiteral("/gone")));
    m_prompter.clear();
    runCommand(*form);
    QCOMPARE(m_prompter.messages().size(), 2);
    QVERIFY2(
        m_prompter.messages().first().startsWith(QStringLiteral("The update service cannot be reached: ")),
        qPrintable(m_prompter.messages().first()));
    QCOMPARE(m_prompter.messages().last(), QStringLiteral("Packages are up-to-date"));
}

void TestTemplateUpdate::proxyReachesTheUpdate()
{
    // A proxy on a closed loopback port: the service request goes through it and fails at once.
    setGeneral(QStringLiteral("ProxyAddress"), QStringLiteral("127.0.0.1"));
    setGeneral(QStringLiteral("ProxyPort"), QStringLiteral("9"));
    setGeneral(QStringLiteral("ProxyUserName"), QStringLiteral("u"));
    platform::SecretStore::instance().write(ProxyPasswordSecretName(TMainForm::settingsPath() + general),
                                            QStringLiteral("p@ss"));
    qputenv("FAKE_NPM_OUTDATED", "@tavrin/core 20.7.0 20.7.1\\n");
    auto form = makeForm();
    runCommand(*form);
    QVERIFY2(
        m_prompter.messages().value(0).startsWith(QStringLiteral("The update service cannot be reached: ")),
        qPrintable(m_prompter.messages().join(u'\n')));
    const QString calls = QString::fromLocal8Bit(readFile(scratch(QStringLiteral("npm-calls"))));
    QVERIFY2(calls.contains(QStringLiteral("config set proxy http://127.0.0.1:9\n")), qPrintable(calls));
    QVERIFY(!calls.contains(QStringLiteral("p%40ss")));
    // npm's configuration commands run without the credentials, npm's update with them.
    const QStringList environments =
        QString::fromLocal8Bit(readFile(scratch(QStringLiteral("npm-env")))).split(u'\n', Qt::SkipEmptyParts);
    const QString credentials = QStringLiteral("http://u:p%40ss@127.0.0.1:9");
    QVERIFY(environments.contains(QStringLiteral("outdated|") + credentials + u'|' + credentials));
    QVERIFY(environments.contains(QStringLiteral("update|") + credentials + u'|' + credentials));
    QVERIFY(environments.contains(QStringLiteral("config||")));
    for (const QString& line : environments)
        QVERIFY2(!line.startsWith(QStringLiteral("config|h")), qPrintable(line));
}

void TestTemplateUpdate::realNpmFromLoopbackRegistry()
{
    qputenv("PATH", m_path);
    LoopbackHttp registry;
    // The user's npm configuration, in the test's own home, names the registry.
    writeFile(QDir::home().filePath(QStringLiteral(".npmrc")),
              "registry=" + registry.url(QStringLiteral("/")).toUtf8() +
                  "\nupdate-notifier=false\nfetch-retries=0\nprefer-online=true\n");

    // Two versions of the core script, packed by npm from the template's own.
    QMap<QString, QByteArray> tarballs;
    const QString core = qEnvironmentVariable("TAVRIN_SOURCE_DIR") + QStringLiteral("/template/core");
    for (const QString& version : {QStringLiteral("20.7.0"), QStringLiteral("20.7.1")}) {
        const QString folder = scratch(QStringLiteral("pack-") + version);
        QVERIFY(QDir().mkpath(folder));
        QJsonObject manifest =
            QJsonDocument::fromJson(readFile(core + QStringLiteral("/package.json"))).object();
        manifest.insert(QStringLiteral("version"), version);
        writeFile(folder + QStringLiteral("/package.json"), QJsonDocument(manifest).toJson());
        writeFile(folder + QStringLiteral("/tavrin.js"), readFile(core + QStringLiteral("/tavrin.js")));
        QProcess pack;
        pack.setWorkingDirectory(folder);
        pack.start(QStringLiteral("npm"), {QStringLiteral("pack"), QStringLiteral("--silent")});
        QVERIFY(pack.waitForFinished(120000));
        QCOMPARE(pack.exitCode(), 0);
        tarballs.insert(version, readFile(folder + QLatin1Char('/') +
                                          QString::fromUtf8(pack.readAllStandardOutput()).trimmed()));
        QVERIFY(!tarballs.value(version).isEmpty());
    }
    const auto publish = [&](const QStringList& versions) {
        QJsonObject all;
        for (const QString& version : versions) {
            const QByteArray& tarball = tarballs[version];
            const QString path = QStringLiteral("/@tavrin/core/-/core-") + version + QStringLiteral(".tgz");
            registry.set(path, {"200 OK", "application/octet-stream", tarball});
            all.insert(
                version,
                QJsonObject{
                    {"name", "@tavrin/core"},
                    {"version", version},
                    {"dist",
                     QJsonObject{
                         {"tarball", registry.url(path)},
                         {"shasum", QString::fromLatin1(
                                        QCryptographicHash::hash(tarball, QCryptographicHash::Sha1).toHex())},
                         {"integrity", QStringLiteral("sha512-") +
                                           QString::fromLatin1(
                                               QCryptographicHash::hash(tarball, QCryptographicHash::Sha512)
                                                   .toBase64())}}}});
        }
        const QJsonObject packument{{"name", "@tavrin/core"},
                                    {"dist-tags", QJsonObject{{"latest", versions.last()}}},
                                    {"versions", all}};
        registry.set(QStringLiteral("/@tavrin/core"),
                     {"200 OK", "application/json", QJsonDocument(packument).toJson(QJsonDocument::Compact)});
    };
    publish({QStringLiteral("20.7.0")});
    m_service->set(QStringLiteral("/check"),
                   {"200 OK", "text/plain", encoded(R"({"old":false,"dependencies":["@tavrin/core"]})")});

    const QString folder =
        platform::shellFolderPath(platform::ShellFolder::RoamingAppData) + QStringLiteral("/Tavrin2023/");
    QFile::remove(folder + QStringLiteral("package.json"));
    auto form = makeForm();
    const auto installedVersion = [&folder] {
        return QJsonDocument::fromJson(
                   readFile(folder + QStringLiteral("node_modules/@tavrin/core/package.json")))
            .object()
            .value(QStringLiteral("version"))
            .toString();
    };

    // Missing: installed; the fetch lines passed through the status bar, npm's summary in a box.
    runCommand(*form);
    QCOMPARE(installedVersion(), QStringLiteral("20.7.0"));
    QCOMPARE(readFile(folder + QStringLiteral("node_modules/@tavrin/core/tavrin.js")),
             readFile(core + QStringLiteral("/tavrin.js")));
    QVERIFY(registry.requests().contains(QStringLiteral("/@tavrin%2fcore")));
    const QStringList installed = m_prompter.messages();
    QVERIFY2(!installed.isEmpty() && installed.last().startsWith(QStringLiteral("added 1 package")),
             qPrintable(installed.join(u'\n')));
    for (const QString& box : installed)
        QVERIFY2(!box.contains(QStringLiteral("http fetch")) && !box.startsWith(QStringLiteral("npm ")),
                 qPrintable(box));

    // A newer 20.7 release: updated.
    publish({QStringLiteral("20.7.0"), QStringLiteral("20.7.1")});
    m_prompter.clear();
    runCommand(*form);
    QCOMPARE(installedVersion(), QStringLiteral("20.7.1"));

    // Nothing newer: only the note.
    m_prompter.clear();
    runCommand(*form);
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("Packages are up-to-date")});

    // A refused registry: npm's error in a box, no update.
    registry.set(QStringLiteral("/@tavrin/core"), {"500 Internal Server Error", "text/plain", "down"});
    QDir(folder + QStringLiteral("node_modules")).removeRecursively();
    QDir(QDir::home().filePath(QStringLiteral(".npm"))).removeRecursively();
    m_prompter.clear();
    runCommand(*form);
    QCOMPARE(m_prompter.messages().size(), 1);
    QVERIFY2(m_prompter.messages().first().startsWith(QStringLiteral("code E500\n")),
             qPrintable(m_prompter.messages().first()));
    QVERIFY(!QFile::exists(folder + QStringLiteral("node_modules/@tavrin/core/tavrin.js")));
}

QTEST_MAIN(TestTemplateUpdate)
#include "tst_templateupdate.moc"
