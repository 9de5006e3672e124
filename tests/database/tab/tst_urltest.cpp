/*
 * Checks the Database tab's URL test and its plain HTTP reading against a small server on the
 * loopback address, so no outside host is needed. A test may set a handler that turns a request
 * head into a complete reply; it then fills the tab or calls the area directly, and reads the
 * outcome from the testUrlFinished signal, the scripted prompter and the server's list of
 * requests. The server shares the test's thread, so it can answer only while an event loop runs,
 * in QSignalSpy::wait or inside HTTPGet. init restores the default handler and an empty request
 * list before each test.
 */
#include "tabfixture.h"

#include "database/data/dmunidac.h"
#include "database/urlrequester.h"
#include "platform/secretstore.h"
#include "platform/settingsstore.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

using namespace tavrin;

namespace {

// A loopback HTTP server: each request's head goes to the handler, whose
// answer is written back whole; an empty answer leaves the client waiting.
class LoopbackHttpServer : public QTcpServer
{
public:
    std::function<QByteArray(const QByteArray& head)> handler;
    // The heads in order of arrival, without the blank line that ends them. A request is listed
    // even when the handler leaves it unanswered.
    QList<QByteArray> requests;

    // Content-Length is counted from the body, so an empty body gives 0 and the client does not
    // wait for more. Text in extraHeaders has to end each of its lines with a carriage return and
    // line feed, because the next header follows directly.
    static QByteArray reply(int status, const QByteArray& reason, const QByteArray& body,
                            const QByteArray& extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/html\r\n" +
               extraHeaders + "Content-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

protected:
    // Takes over the raw descriptor, so the connections are handled here and do not queue up for
    // nextPendingConnection.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        // Shared with the lambda, so the collected bytes live as long as the connection does.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // TCP may deliver the head in pieces, so nothing is handled until the blank line that
            // ends it has come.
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QByteArray head = buffer->left(buffer->indexOf("\r\n\r\n"));
            // Drops anything after the head too, which suits requests without a body such as GET.
            buffer->clear();
            requests << head;
            const QByteArray answer = handler ? handler(head) : QByteArray();
            if (!answer.isEmpty()) {
                socket->write(answer);
                // Closes only after the pending bytes have been written, so the reply is not cut
                // short.
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

// Gives a port on which nothing listens any more: the system picks a free one, and it is released
// again before the number is returned. Connecting to it is then refused.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestUrlTest : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void testUrlSucceeds();
    void testUrlFailures_data();
    void testUrlFailures();
    void testUrlChecksTheTabFirst_data();
    void testUrlChecksTheTabFirst();
    void remoteReplyShownAsPlainText();
    void buttonDisabledWhileWaiting();
    void httpGetAndTunnel();
    void proxyPasswordFromSecretStore();

private:
    void fillUrl(const QString& url);
    TabFixture m_fixture;
    LoopbackHttpServer m_server;
};

void TestUrlTest::init()
{
    m_fixture.reset();
    // Comes before listen, which fails on a server that is already listening.
    m_server.close();
    m_server.requests.clear();
    m_server.handler = [](const QByteArray&) {
        return LoopbackHttpServer::reply(200, "OK", "  script here \n");
    };
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
}

// The server name has to be there because the tab asks for it before it looks at the URL. The
// requests themselves go to the URL.
void TestUrlTest::fillUrl(const QString& url)
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("MySQL"));
    tab.cbDbServer()->setEditText(QStringLiteral("db.example"));
    tab.chkURLConnect()->setChecked(true);
    tab.edConnectUrl()->setEditText(url);
}

void TestUrlTest::testUrlSucceeds()
{
    // The blanks around the address must be trimmed; the request line checked below shows a plain
    // /tunnel.php.
    fillUrl(QStringLiteral(" http://127.0.0.1:%1/tunnel.php ").arg(m_server.serverPort()));
    // Created before the click, so a signal sent early is not missed.
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::testUrlFinished);
    m_fixture.area().btnTestURLClick();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(m_fixture.prompter.messages(MsgKind::Information), QStringList{"Test URL succeeded."});
    // Counts messages of all kinds, so a warning next to the success text would fail the test.
    QCOMPARE(m_fixture.prompter.messages().size(), 1);
    QCOMPARE(m_server.requests.size(), 1);
    QVERIFY(m_server.requests.first().startsWith("GET /tunnel.php HTTP/1.1"));
}

void TestUrlTest::testUrlFailures_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reason"); // part of the error text

    QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:%1/t.php").arg(closedPort())
                                 << "Connection refused";
    // The real port is put in by the test itself, because Qt Test calls the data function before
    // init and the server is not listening yet.
    QTest::newRow("not found") << "http://127.0.0.1:@port/missing.php"
                               << "Not Found";
    QTest::newRow("silent server times out") << "http://127.0.0.1:@port/silent.php"
                                             << "No answer within";
    // This address and the one without a host are refused by the check on the URL, so no request
    // goes out for them.
    QTest::newRow("file address") << "file:///etc/passwd"
                                  << "is not an http or https address";
    QTest::newRow("no host") << "http:///t.php"
                             << "is not an http or https address";
}

void TestUrlTest::testUrlFailures()
{
    QFETCH(QString, url);
    QFETCH(QString, reason);
    m_server.handler = [](const QByteArray& head) -> QByteArray {
        if (head.contains("/silent.php"))
            return {};
        return LoopbackHttpServer::reply(404, "Not Found", "");
    };
    // Short enough for the silent row to end well within the ten seconds allowed below.
    m_fixture.area().urlRequester().setTimeout(std::chrono::milliseconds(400));
    fillUrl(QString(url).replace(QStringLiteral("@port"), QString::number(m_server.serverPort())));
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::testUrlFinished);
    m_fixture.area().btnTestURLClick();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), false);
    const QStringList errors = m_fixture.prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Test URL failed: ")), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(reason, Qt::CaseInsensitive), qPrintable(errors.first()));
    QCOMPARE(m_fixture.prompter.messages(MsgKind::Information), QStringList{});
    // These rows do not point at this server, so it must have seen nothing.
    if (!url.contains(QStringLiteral("@port")))
        QCOMPARE(m_server.requests.size(), 0);
}

void TestUrlTest::testUrlChecksTheTabFirst_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("text");
    QTest::newRow("no server") << QString() << "http://127.0.0.1/t.php"
                               << "Please enter host or server name or IP.";
    QTest::newRow("no URL") << "db.example"
                            << "  "
                            << "Please enter the URL.";
}

void TestUrlTest::testUrlChecksTheTabFirst()
{
    QFETCH(QString, server);
    QFETCH(QString, url);
    QFETCH(QString, text);
    fillUrl(url);
    // Follows fillUrl, which would otherwise put its own server name back. For the row without a
    // URL the two blanks must count as empty.
    m_fixture.tab().cbDbServer()->setEditText(server);
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::testUrlFinished);
    m_fixture.area().btnTestURLClick();
    QCOMPARE(m_fixture.prompter.messages(), QStringList{text});
    // No request was started, so the signal must stay away; a passing run spends the full 200 ms
    // here.
    QVERIFY(!finished.wait(200));
    QCOMPARE(m_server.requests.size(), 0);
    QVERIFY(m_fixture.tab().btnTestURL()->isEnabled());
}

void TestUrlTest::remoteReplyShownAsPlainText()
{
    const QByteArray page =
        "<html><body><img src=\"http://tracker.example/x.png\"><b>Script error</b></body></html>";
    m_server.handler = [page](const QByteArray&) {
        return LoopbackHttpServer::reply(500, "Internal Server Error", page);
    };
    fillUrl(QStringLiteral("http://127.0.0.1:%1/t.php").arg(m_server.serverPort()));
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::testUrlFinished);
    m_fixture.area().btnTestURLClick();
    QVERIFY(finished.wait(10000));
    // The last question asked is the error box, with its flags as well as its text.
    const ScriptedPrompter::Asked& asked = m_fixture.prompter.asked().last();
    QCOMPARE(asked.message.kind, MsgKind::Error);
    // With markup off the tags are shown as text, so a remote page can neither format the message
    // nor have its image loaded.
    QVERIFY(!asked.message.markup);
    QVERIFY(asked.message.text.contains(QString::fromLatin1(page)));
}

void TestUrlTest::buttonDisabledWhileWaiting()
{
    m_server.handler = [](const QByteArray&) { return QByteArray(); };
    // The handler never answers, so this timeout is what ends the request and enables the button
    // again.
    m_fixture.area().urlRequester().setTimeout(std::chrono::milliseconds(500));
    fillUrl(QStringLiteral("http://127.0.0.1:%1/t.php").arg(m_server.serverPort()));
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::testUrlFinished);
    m_fixture.area().btnTestURLClick();
    // The call returns at once; the window goes on while the request waits.
    QVERIFY(!m_fixture.tab().btnTestURL()->isEnabled());
    // No event loop has run since the click, so the request cannot have finished yet.
    QCOMPARE(finished.size(), 0);
    QVERIFY(finished.wait(10000));
    QVERIFY(m_fixture.tab().btnTestURL()->isEnabled());
}

void TestUrlTest::httpGetAndTunnel()
{
    DatabaseArea& area = m_fixture.area();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    m_server.handler = [](const QByteArray& head) {
        // One handler serves both cases, told apart by the path. The plain body has blanks and a
        // line end around it, which HTTPGet must trim.
        return LoopbackHttpServer::reply(200, "OK",
                                         head.contains("/tunnel") ? "<p>httptunnel 1.2</p>" : " plain \r\n");
    };
    QCOMPARE(area.HTTPGet(base + QStringLiteral("/x")), QStringLiteral("plain"));
    QVERIFY(area.IsHttpTunnel(base + QStringLiteral("/tunnel")));
    QVERIFY(!area.IsHttpTunnel(base + QStringLiteral("/x")));

    // An empty argument means the tab's URL; with that empty too, no request is made.
    m_fixture.tab().edConnectUrl()->setEditText(base + QStringLiteral("/tunnel"));
    QVERIFY(area.IsHttpTunnel(QString()));
    // Remembered so that the comparison below proves the empty URL caused no request, whatever the
    // calls before it sent.
    const qsizetype before = m_server.requests.size();
    m_fixture.tab().edConnectUrl()->setEditText(QString());
    QVERIFY(!area.IsHttpTunnel(QString()));
    QCOMPARE(m_server.requests.size(), before);

    // A refused connection reaches the caller of HTTPGet as an exception, whereas the button turns
    // it into a message.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             area.HTTPGet(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())));
}

void TestUrlTest::proxyPasswordFromSecretStore()
{
    // The loopback server plays the proxy: it asks for credentials, then answers.
    const QByteArray expected = "Proxy-Authorization: Basic " + QByteArray("ann:pr;xy").toBase64();
    // A request without the credentials gets a 407 with a Basic challenge, and the client has to
    // repeat it with the user and password encoded in the header. The final text therefore proves
    // that the password was found and sent.
    m_server.handler = [expected](const QByteArray& head) {
        if (!head.contains(expected))
            return LoopbackHttpServer::reply(407, "Proxy Authentication Required", "",
                                             "Proxy-Authenticate: Basic realm=\"test\"\r\n");
        return LoopbackHttpServer::reply(200, "OK", "through the proxy");
    };
    platform::SettingsStore& settings = m_fixture.form->settings();
    settings.writeString(QStringLiteral("Settings\\General"), QStringLiteral("ProxyHostname"),
                         QStringLiteral("127.0.0.1"));
    settings.writeString(QStringLiteral("Settings\\General"), QStringLiteral("ProxyPort"),
                         QString::number(m_server.serverPort()));
    settings.writeString(QStringLiteral("Settings\\General"), QStringLiteral("ProxyUsername"),
                         QStringLiteral("ann"));
    // The password goes to the secret store under the name TdmUniDac builds for the settings path;
    // the host, port and user are ordinary settings.
    platform::SecretStore::instance().write(
        TdmUniDac::proxyPasswordSecretName(TdmUniDac::generalSettingsPath()), QStringLiteral("pr;xy"));

    // Names under .invalid are reserved and do not resolve, so the text can only have come through
    // the proxy.
    QCOMPARE(m_fixture.area().HTTPGet(QStringLiteral("http://tunnel.invalid/t.php")),
             QStringLiteral("through the proxy"));
    // A full address in the request line is the form used towards a proxy; a direct request would
    // name the path alone.
    QVERIFY(m_server.requests.last().startsWith("GET http://tunnel.invalid/t.php"));
    // Using the password must not leave a copy of it among the settings.
    QVERIFY(!settings.valueExists(QStringLiteral("Settings\\General"), QStringLiteral("ProxyPassword")));
}

QTEST_MAIN(TestUrlTest)
#include "tst_urltest.moc"
