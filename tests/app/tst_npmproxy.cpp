// The program's proxy: npm's configuration through a fake npm on a narrowed
// PATH, the credentials in npm's and npx's environment only, the settings under
// their earlier names, and the proxy of the program's own requests.

#include "app/enginefactory.h"
#include "app/generationarea.h"
#include "app/mainform.h"
#include "app/npmproxy.h"

#include "platform/processrunner.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"
#include "registeredengine.h"
#include "scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tavrin;

namespace {

const QString general = QStringLiteral("Settings\\General");

QString generalKey()
{
    return TMainForm::settingsPath() + general;
}

} // namespace

class TestNpmProxy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void npmConfiguration_data();
    void npmConfiguration();
    void credentialsReachOnlyNpmChildren();
    void oldNamesAreMovedOnce();
    void requestProxy();

private:
    QString scratchFile(const QString& name) const { return QDir(m_scratch).filePath(name); }
    QString readScratch(const QString& name) const;

    QString m_scratch;
    ScriptedPrompter m_prompter;
};

void TestNpmProxy::initTestCase()
{
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
    const QString bin = scratchFile(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const auto writeTool = [&bin](const QString& name, const QByteArray& body) {
        QFile file(QDir(bin).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    };
    writeTool(QStringLiteral("npm"),
              "echo \"$*\" >> \"$TAVRIN_TEST_SCRATCH/npm-calls\"\n"
              "printf '%s|%s\\n' \"$npm_config_proxy\" \"$npm_config_https_proxy\" > "
              "\"$TAVRIN_TEST_SCRATCH/npm-env\"\n"
              "[ \"$1 $2 $3\" = 'config get proxy' ] && printf '%s\\n' \"$FAKE_NPM_PROXY\"\n"
              "exit 0\n");
    writeTool(QStringLiteral("dotnet"),
              "printf '%s|%s\\n' \"$npm_config_proxy\" \"$npm_config_https_proxy\" > "
              "\"$TAVRIN_TEST_SCRATCH/dotnet-env\"\n");
    // Only the fakes and the shell's own tools: a real npm must never be reached.
    qputenv("PATH", (bin + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
}

void TestNpmProxy::init()
{
    m_prompter.clear();
    for (const char* name : {"npm-calls", "npm-env", "dotnet-env"})
        QFile::remove(scratchFile(QString::fromLatin1(name)));
    auto& store = platform::RegistryStore::instance();
    store.deleteKey(platform::RegRoot::CurrentUser, TMainForm::settingsPath());
    store.writeString(platform::RegRoot::CurrentUser, generalKey(), QStringLiteral("IsConnectedToInternet"),
                      QStringLiteral("False"));
    platform::SecretStore::instance().remove(ProxyPasswordSecretName(generalKey()));
    qunsetenv("npm_config_proxy");
    qunsetenv("npm_config_https_proxy");
}

QString TestNpmProxy::readScratch(const QString& name) const
{
    QFile file(scratchFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).trimmed();
}

void TestNpmProxy::npmConfiguration_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("reported"); // what "npm config get proxy" answers
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("environment");

    const QString get = QStringLiteral("config get proxy");
    const QStringList setBoth{get, QStringLiteral("config set proxy http://proxy.lan:3128"),
                              QStringLiteral("config set https-proxy http://proxy.lan:3128")};
    QTest::newRow("no credentials") << "proxy.lan"
                                    << ""
                                    << "" << QByteArray("null") << setBoth << "";
    QTest::newRow("already set") << " proxy.lan "
                                 << ""
                                 << "" << QByteArray("http://PROXY.lan:3128/") << QStringList{get} << "";
    QTest::newRow("user without password") << "proxy.lan"
                                           << "u"
                                           << "" << QByteArray("null") << setBoth << "";
    // npm's files keep the address only; the user and password are encoded for the URL.
    QTest::newRow("credentials") << "proxy.lan"
                                 << "u"
                                 << "p@ss:%" << QByteArray("null") << setBoth
                                 << "http://u:p%40ss%3A%25@proxy.lan:3128";
    QTest::newRow("address with its own port") << "10.0.0.7:8000"
                                               << ""
                                               << "" << QByteArray("null")
                                               << QStringList{get, "config set proxy http://10.0.0.7:8000",
                                                              "config set https-proxy http://10.0.0.7:8000"}
                                               << "";
    QTest::newRow("no address, none set") << ""
                                          << "u"
                                          << "p" << QByteArray("null") << QStringList{get} << "";
    QTest::newRow("no address, one set")
        << ""
        << ""
        << "" << QByteArray("http://old:1")
        << QStringList{get, "config delete proxy", "config delete https-proxy"} << "";
    // No argument may come from an address that is not one.
    QTest::newRow("not an address") << "x --globalconfig=/tmp/evil"
                                    << "u"
                                    << "p" << QByteArray("null") << QStringList{} << "";
    QTest::newRow("address with a scheme") << "http://proxy.lan"
                                           << ""
                                           << "" << QByteArray("null") << QStringList{} << "";
}

void TestNpmProxy::npmConfiguration()
{
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, reported);
    QFETCH(QStringList, calls);
    QFETCH(QString, environment);
    qputenv("FAKE_NPM_PROXY", reported);
    ProxySettings settings{address, QStringLiteral("3128"), user, password, {}};
    platform::ProcessRunner runner;
    const platform::ProcessRunner::Environment result =
        SetNpmProxy(settings, [&runner](const QStringList& arguments) {
            return RunCommandCapture(runner, QStringLiteral("npm"), arguments, QDir::rootPath());
        });
    const QString calls0 = readScratch(QStringLiteral("npm-calls"));
    QCOMPARE(calls0.isEmpty() ? QStringList() : calls0.split(u'\n'), calls);
    QVERIFY(!calls0.contains(QStringLiteral("p@ss")) && !calls0.contains(QStringLiteral("%40")));
    QCOMPARE(result.value(QStringLiteral("npm_config_proxy")), environment);
    QCOMPARE(result.value(QStringLiteral("npm_config_https_proxy")), environment);
    QCOMPARE(result.size(), environment.isEmpty() ? 0 : 2);
}

void TestNpmProxy::credentialsReachOnlyNpmChildren()
{
    auto& store = platform::RegistryStore::instance();
    store.writeString(platform::RegRoot::CurrentUser, generalKey(), QStringLiteral("ProxyAddress"),
                      QStringLiteral("proxy.lan"));
    store.writeInt(platform::RegRoot::CurrentUser, generalKey(), QStringLiteral("ProxyPort"), 3128);
    store.writeString(platform::RegRoot::CurrentUser, generalKey(), QStringLiteral("ProxyUserName"),
                      QStringLiteral("u"));
    platform::SecretStore::instance().write(ProxyPasswordSecretName(generalKey()), QStringLiteral("p@ss:%"));
    qputenv("FAKE_NPM_PROXY", "null");

    MainFormServices services;
    services.prompter = &m_prompter;
    ComEngineFactory engines;
    services.engineFactory = &engines;
    services.webEngineAvailable = [] { return false; };
    services.systemOnline = [] { return false; };
    services.exitProgram = [](int) {};
    TMainForm form(services);
    form.generation().SetNpmProxy();
    const QString credentials = QStringLiteral("http://u:p%40ss%3A%25@proxy.lan:3128");
    // The configuration commands ran without the credentials.
    QCOMPARE(readScratch(QStringLiteral("npm-env")), QStringLiteral("|"));

    form.runCommand(QStringLiteral("npm"), {QStringLiteral("ls")}, QDir::rootPath());
    QCOMPARE(readScratch(QStringLiteral("npm-env")), credentials + u'|' + credentials);
    form.runCommand(QStringLiteral("dotnet"), {QStringLiteral("--info")}, QDir::rootPath());
    QCOMPARE(readScratch(QStringLiteral("dotnet-env")), QStringLiteral("|"));
    // Never the program's own environment, nor npm's files, nor the settings.
    QVERIFY(!qEnvironmentVariableIsSet("npm_config_proxy"));
    QVERIFY(!readScratch(QStringLiteral("npm-calls")).contains(QStringLiteral("p%40ss")));
    QVERIFY(
        !store.valueExists(platform::RegRoot::CurrentUser, generalKey(), QStringLiteral("ProxyPassword")));

    // Without a password the next run drops them again.
    platform::SecretStore::instance().remove(ProxyPasswordSecretName(generalKey()));
    form.generation().SetNpmProxy();
    form.runCommand(QStringLiteral("npx"), {QStringLiteral("ejs")}, QDir::rootPath());
    QCOMPARE(readScratch(QStringLiteral("npm-env")), QStringLiteral("|"));
}

void TestNpmProxy::oldNamesAreMovedOnce()
{
    auto& store = platform::RegistryStore::instance();
    const auto root = platform::RegRoot::CurrentUser;
    store.writeString(root, generalKey(), QStringLiteral("ProxyHostname"), QStringLiteral("old.lan"));
    store.writeString(root, generalKey(), QStringLiteral("ProxyUsername"), QStringLiteral("ann"));
    store.writeString(root, generalKey(), QStringLiteral("ProxyDomain"), QStringLiteral("CORP"));
    ProxySettings settings = ReadProxySettings(store, generalKey());
    QCOMPARE(settings.address, QStringLiteral("old.lan"));
    QCOMPARE(settings.userName, QStringLiteral("ann"));
    QCOMPARE(settings.domain, QStringLiteral("CORP"));
    const QStringList names = store.valueNames(root, generalKey());
    QVERIFY(names.contains(QStringLiteral("ProxyAddress")) &&
            names.contains(QStringLiteral("ProxyUserName")));
    QVERIFY(!names.contains(QStringLiteral("ProxyHostname")) &&
            !names.contains(QStringLiteral("ProxyUsername")));

    // A value under the present name wins over one left under the earlier name.
    store.writeString(root, generalKey(), QStringLiteral("ProxyHostname"), QStringLiteral("stale.lan"));
    store.writeString(root, generalKey(), QStringLiteral("ProxyAddress"), QStringLiteral("new.lan"));
    settings = ReadProxySettings(store, generalKey());
    QCOMPARE(settings.address, QStringLiteral("new.lan"));
    QVERIFY(!store.valueNames(root, generalKey()).contains(QStringLiteral("ProxyHostname")));
}

void TestNpmProxy::requestProxy()
{
    QCOMPARE(ApplyProxySettings(ProxySettings{}).type(), QNetworkProxy::DefaultProxy);
    const QNetworkProxy proxy = ApplyProxySettings(ProxySettings{QStringLiteral("proxy.lan"),
                                                                 {},
                                                                 QStringLiteral("ann"),
                                                                 QStringLiteral("pw"),
                                                                 QStringLiteral("CORP")});
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxy.hostName(), QStringLiteral("proxy.lan"));
    QCOMPARE(proxy.port(), quint16(8080));
    QCOMPARE(proxy.user(), QStringLiteral("CORP\\ann"));
    QCOMPARE(proxy.password(), QStringLiteral("pw"));
}

QTEST_MAIN(TestNpmProxy)
#include "tst_npmproxy.moc"
