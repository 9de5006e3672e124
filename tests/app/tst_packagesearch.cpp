// The package search of the package-list dialogs against a loopback HTTP server standing for the
// npm and NuGet services: the request's path, query and user agent, the stopping of the request
// in flight, the replies of both services, and the rules that keep a bad name or version out.

#include "app/enginefactory.h"
#include "app/frmsetting.h"
#include "app/mainform.h"
#include "app/packagesearch.h"
#include "platform/registrystore.h"
#include "platform/settingsstore.h"
#include "scriptedprompter.h"

#include <QComboBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tavrin;
using widgets::VerticalGrid;

namespace {

const QString general = QStringLiteral("Settings\\General");

// Answers GET requests by the path and query; a query holding "slow" gets no answer.
class RegistryServer : public QTcpServer
{
public:
    QStringList requests; // path and query as sent
    QStringList userAgents;
    int dropped = 0;                    // connections closed by the client before an answer
    QHash<QString, QByteArray> replies; // by the value of q

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->readAll();
            const QList<QByteArray> lines = request.split('\n');
            const QByteArray target = lines.value(0).split(' ').value(1);
            requests << QString::fromLatin1(target);
            for (const QByteArray& line : lines)
                if (line.toLower().startsWith("user-agent:"))
                    userAgents << QString::fromLatin1(line.mid(11).trimmed());
            const QString query = QUrl(QString::fromLatin1(target)).query(QUrl::FullyDecoded);
            if (query.contains(QLatin1String("slow"))) {
                socket->setProperty("held", true);
                return;
            }
            QString q;
            for (const QString& item : query.split(u'&'))
                if (item.startsWith(QLatin1String("q=")))
                    q = item.mid(2);
            const QByteArray body = replies.value(q, "[]");
            const QByteArray status = replies.contains(q) ? "200 OK" : "404 Not Found";
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            if (socket->property("held").toBool())
                ++dropped;
            socket->deleteLater();
        });
    }
};

QStringList items(const QComboBox& box)
{
    QStringList names;
    for (int i = 0; i < box.count(); ++i)
        names << box.itemText(i);
    return names;
}

QStringList rows(const VerticalGrid& grid)
{
    QStringList lines;
    for (auto* row : grid.editorRows())
        lines << VerticalGrid::caption(row) + u'=' + VerticalGrid::valueText(row);
    return lines;
}

} // namespace

class TestPackageSearch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void requestUrl_data();
    void requestUrl();
    void validity_data();
    void validity();
    void npmSearchAndAdd();
    void previousRequestStopped();
    void nugetReplies();
    void badNameOrVersionRefused_data();
    void badNameOrVersionRefused();
    void pathTextStartsNothing();

private:
    std::unique_ptr<TfrmSetting> makeDialog(const QString& caption);
    void search(TfrmSetting& dialog, const QString& text);

    ScriptedPrompter m_prompter;
    UnavailableEngineFactory m_factory;
    std::unique_ptr<TMainForm> m_form;
    std::unique_ptr<RegistryServer> m_server;
};

void TestPackageSearch::init()
{
    m_prompter.clear();
    auto& store = platform::RegistryStore::instance();
    store.deleteKey(platform::RegRoot::CurrentUser, TMainForm::settingsPath());
    m_server = std::make_unique<RegistryServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(m_server->serverPort());
    store.writeString(platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
                      QLatin1String(packagesearch::NpmAddressSetting), base);
    store.writeString(platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
                      QLatin1String(packagesearch::NuGetAddressSetting), base + QStringLiteral("nuget"));
    MainFormServices services;
    services.prompter = &m_prompter;
    services.engineFactory = &m_factory;
    services.webEngineAvailable = [] { return false; };
    services.systemOnline = [] { return true; };
    services.exitProgram = [](int) {};
    m_form = std::make_unique<TMainForm>(services);
    m_prompter.clear();
}

void TestPackageSearch::cleanup()
{
    m_form.reset();
    m_server.reset();
}

std::unique_ptr<TfrmSetting> TestPackageSearch::makeDialog(const QString& caption)
{
    auto dialog = std::make_unique<TfrmSetting>(*m_form, m_form.get());
    dialog->setWindowTitle(caption);
    dialog->setAllowAdd(true);
    dialog->LoadFromJson(QStringLiteral(R"({"existing": "^1.0.0"})"));
    return dialog;
}

void TestPackageSearch::search(TfrmSetting& dialog, const QString& text)
{
    dialog.edSearch()->setEditText(text);
    dialog.edSearchKeyUp();
    QVERIFY(dialog.Timer1()->isActive());
    dialog.Timer1Timer();
    QVERIFY(!dialog.Button()->isEnabled());
    QTRY_VERIFY(!dialog.searchRunning());
}

void TestPackageSearch::requestUrl_data()
{
    QTest::addColumn<int>("registry");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("npm") << int(PackageRegistry::Npm) << "https://www.npmjs.com"
                         << " react "
                         << "https://www.npmjs.com/search/suggestions?q=react";
    QTest::newRow("npm: query characters stay in the value")
        << int(PackageRegistry::Npm) << "http://h/"
        << "@scope/a b&c=d#e+f"
        << "http://h/search/suggestions?q=%40scope%2Fa%20b%26c%3Dd%23e%2Bf";
    QTest::newRow("nuget below a path") << int(PackageRegistry::NuGet) << "http://h/v3/"
                                        << "Newtonsoft.Json"
                                        << "http://h/v3/query?prerelease=false&q=Newtonsoft.Json";
}

void TestPackageSearch::requestUrl()
{
    QFETCH(int, registry);
    QFETCH(QString, base);
    QFETCH(QString, text);
    QFETCH(QString, url);
    QCOMPARE(packagesearch::requestUrl(PackageRegistry(registry), base, text).toString(QUrl::FullyEncoded),
             url);
}

void TestPackageSearch::validity_data()
{
    QTest::addColumn<int>("registry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("nameValid");
    QTest::addColumn<bool>("versionValid");
    const int npm = int(PackageRegistry::Npm);
    const int nuget = int(PackageRegistry::NuGet);
    QTest::newRow("npm plain") << npm << "left-pad"
                               << "^1.3.0" << true << true;
    QTest::newRow("npm scoped") << npm << "@types/node"
                                << ">=18.0.0 <21" << true << true;
    QTest::newRow("npm range alternatives") << npm << "a.b_c"
                                            << "1.x || ~2.1.0-beta.1" << true << true;
    QTest::newRow("npm hyphen range") << npm << "x"
                                      << "1.0.0 - 2.0.0" << true << true;
    QTest::newRow("npm empty version") << npm << "x"
                                       << "" << true << true;
    QTest::newRow("npm path name") << npm << "../evil"
                                   << "1.0.0" << false << true;
    QTest::newRow("npm blank in name") << npm << "a b"
                                       << "1.0.0" << false << true;
    QTest::newRow("npm leading dot") << npm << ".hidden"
                                     << "1" << false << true;
    QTest::newRow("npm git url as version") << npm << "x"
                                            << "git+https://example.com/x.git" << true << false;
    QTest::newRow("npm file version") << npm << "x"
                                      << "file:../x" << true << false;
    QTest::newRow("npm shell text") << npm << "x;rm"
                                    << "1.0.0; rm -rf" << false << false;
    QTest::newRow("nuget id") << nuget << "Newtonsoft.Json"
                              << "13.0.3" << true << true;
    QTest::newRow("nuget range") << nuget << "My_Pkg-2"
                                 << "[1.0,2.0)" << true << true;
    QTest::newRow("nuget floating") << nuget << "A"
                                    << "6.*" << true << true;
    QTest::newRow("nuget slash") << nuget << "A/B"
                                 << "1.0" << false << true;
    QTest::newRow("nuget double dot") << nuget << "A..B"
                                      << "1.0" << false << true;
    QTest::newRow("nuget word version") << nuget << "A"
                                        << "latest" << true << false;
    QTest::newRow("nuget drive path") << nuget << "C:\\pkg"
                                      << "False" << false << false;
}

void TestPackageSearch::validity()
{
    QFETCH(int, registry);
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(bool, nameValid);
    QFETCH(bool, versionValid);
    QCOMPARE(packagesearch::isValidName(PackageRegistry(registry), name), nameValid);
    QCOMPARE(packagesearch::isValidVersion(PackageRegistry(registry), version), versionValid);
}

void TestPackageSearch::npmSearchAndAdd()
{
    m_server->replies.insert(
        QStringLiteral("rea ct"),
        R"([{"name": "react", "version": "18.2.0"}, {"name": "react-dom", "version": "18.2.0"},
                                 {"noname": 1}])");
    auto dialog = makeDialog(QStringLiteral("npm Packages"));
    search(*dialog, QStringLiteral(" rea ct "));
    QCOMPARE(m_server->requests, QStringList{QStringLiteral("/search/suggestions?q=rea%20ct")});
    QCOMPARE(m_server->userAgents, QStringList{QStringLiteral("JEDI-VCL")});
    QCOMPARE(items(*dialog->edSearch()), (QStringList{"react", "react-dom"}));
    QVERIFY(dialog->Button()->isEnabled());

    // A chosen suggestion gives its version as a caret range; a typed name gives no version.
    dialog->edSearch()->setCurrentIndex(0);
    dialog->ButtonClick();
    dialog->edSearch()->setEditText(QStringLiteral("left-pad"));
    dialog->ButtonClick();
    // A name that is a row already is focused, not added again.
    dialog->edSearch()->setEditText(QStringLiteral("EXISTING"));
    dialog->ButtonClick();
    QCOMPARE(VerticalGrid::caption(dialog->vgSetting()->focusedRow()), QStringLiteral("existing"));
    QCOMPARE(rows(*dialog->vgSetting()), (QStringList{"existing=^1.0.0", "react=^18.2.0", "left-pad="}));
    QCOMPARE(m_prompter.messages(), QStringList{});
}

void TestPackageSearch::previousRequestStopped()
{
    m_server->replies.insert(QStringLiteral("lodash"), R"([{"name": "lodash", "version": "4.17.21"}])");
    auto dialog = makeDialog(QStringLiteral("npm Packages"));
    dialog->edSearch()->setEditText(QStringLiteral("slow"));
    dialog->Timer1Timer();
    QTRY_COMPARE(m_server->requests.size(), 1);
    QVERIFY(dialog->searchRunning());
    search(*dialog, QStringLiteral("lodash"));
    QCOMPARE(items(*dialog->edSearch()), QStringList{QStringLiteral("lodash")});
    QTRY_COMPARE(m_server->dropped, 1);
}

void TestPackageSearch::nugetReplies()
{
    m_server->replies.insert(QStringLiteral("json"),
                             R"({"totalHits": 2, "data": [{"id": "Newtonsoft.Json", "version": "13.0.3"},
                                                          {"id": "System.Text.Json", "version": "8.0.0"}]})");
    m_server->replies.insert(QStringLiteral("nothing"), R"({"totalHits": 0, "data": []})");
    auto dialog = makeDialog(QStringLiteral("NuGet Packages"));
    search(*dialog, QStringLiteral("json"));
    QCOMPARE(m_server->requests, QStringList{QStringLiteral("/nuget/query?prerelease=false&q=json")});
    QCOMPARE(items(*dialog->edSearch()), (QStringList{"Newtonsoft.Json", "System.Text.Json"}));
    search(*dialog, QStringLiteral("nothing"));
    QVERIFY(dialog->Button()->isEnabled());
    QCOMPARE(items(*dialog->edSearch()), (QStringList{"Newtonsoft.Json", "System.Text.Json"}));
    // A failed request enables Add again and says nothing.
    search(*dialog, QStringLiteral("unknown"));
    QVERIFY(dialog->Button()->isEnabled());

    dialog->edSearch()->setCurrentIndex(0);
    dialog->ButtonClick();
    QCOMPARE(rows(*dialog->vgSetting()), (QStringList{"existing=^1.0.0", "Newtonsoft.Json=13.0.3"}));
    QCOMPARE(m_prompter.messages(), QStringList{});
}

void TestPackageSearch::badNameOrVersionRefused_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("npm name") << "npm Packages" << QByteArray("[]") << "../../etc"
                              << "'../../etc' is not a valid package name.";
    QTest::newRow("npm version from the reply")
        << "npm Packages" << QByteArray(R"([{"name": "evil", "version": "1.0.0 || file:/x"}])") << "evil"
        << "'^1.0.0 || file:/x' is not a valid version of evil.";
    QTest::newRow("nuget version from the reply")
        << "NuGet Packages" << QByteArray(R"({"totalHits": 1, "data": [{"id": "Evil", "version": "1.0;x"}]})")
        << "Evil"
        << "'1.0;x' is not a valid version of Evil.";
    QTest::newRow("nuget name from the reply")
        << "NuGet Packages" << QByteArray(R"({"totalHits": 1, "data": [{"id": "a b", "version": "1.0"}]})")
        << "a b"
        << "'a b' is not a valid package name.";
}

void TestPackageSearch::badNameOrVersionRefused()
{
    QFETCH(QString, caption);
    QFETCH(QByteArray, reply);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    m_server->replies.insert(typed, reply);
    auto dialog = makeDialog(caption);
    search(*dialog, typed);
    const int found = dialog->edSearch()->findText(typed);
    dialog->edSearch()->setCurrentIndex(found);
    dialog->edSearch()->setEditText(typed);
    dialog->ButtonClick();
    QCOMPARE(m_prompter.messages(), QStringList{message});
    QCOMPARE(rows(*dialog->vgSetting()), QStringList{QStringLiteral("existing=^1.0.0")});
}

void TestPackageSearch::pathTextStartsNothing()
{
    auto dialog = makeDialog(QStringLiteral("npm Packages"));
    for (const QString& path : {QStringLiteral("C:\\folder"), QStringLiteral("\\\\server\\share")}) {
        dialog->edSearch()->setEditText(path);
        dialog->Timer1Timer();
        QVERIFY(!dialog->searchRunning());
        QVERIFY(dialog->Button()->isEnabled());
    }
    // Offline: no request at all.
    m_form->settings().writeString(general, QStringLiteral("IsConnectedToInternet"), QStringLiteral("False"));
    dialog->edSearch()->setEditText(QStringLiteral("react"));
    dialog->Timer1Timer();
    QVERIFY(!dialog->searchRunning());
    QTest::qWait(50);
    QVERIFY(m_server->requests.isEmpty());
}

QTEST_MAIN(TestPackageSearch)
#include "tst_packagesearch.moc"
