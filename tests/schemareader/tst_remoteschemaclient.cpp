// The remote schema script's client against an HTTP server of the test's own
// on loopback: what arrives on the wire, how replies of every kind end up, the
// tunnel probe, failures without a response, and certificate checking.

#include "schemareader/remote/remoteschemaclient.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

Q_DECLARE_METATYPE(orlenta::RemoteConnection)

using namespace orlenta;

namespace {

// One request as the server read it.
struct ReceivedRequest
{
    QByteArray method;
    QByteArray target;                    // path and query, exactly as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// What the server does with one request.
struct Answer
{
    enum class Kind
    {
        Reply,
        Hang, // reads the request and never answers
        Close // closes the connection without answering
    };
    Kind kind = Kind::Reply;
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
};

} // namespace

// A small HTTP/1.1 server: one request per connection, answered from a queue
// (the last answer repeats when the queue runs dry).
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit TestHttpServer(QTcpServer* server = new QTcpServer) : m_server(server)
    {
        m_server->setParent(this);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::accept);
    }

    bool listen() { return m_server->listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server->serverPort(); }
    QString url(const QString& path = QStringLiteral("/schema.php")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

    void enqueue(const Answer& answer) { m_answers << answer; }
    void reply(const QByteArray& body, int status = 200,
               const QByteArray& contentType = "text/xml; charset=utf-8")
    {
        enqueue({Answer::Kind::Reply, status, contentType, body});
    }
    const QList<ReceivedRequest>& requests() const { return m_requests; }

private slots:
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
                connect(ssl, &QSslSocket::encrypted, this, [this, socket] { read(socket); });
            }
        }
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        ReceivedRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0) {
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
            }
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        m_requests << request;
        const Answer answer = m_answers.size() > 1 ? m_answers.takeFirst() : m_answers.value(0);
        switch (answer.kind) {
        case Answer::Kind::Hang:
            return;
        case Answer::Kind::Close:
            socket->abort();
            return;
        case Answer::Kind::Reply:
            break;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) +
                              " Status\r\nContent-Type: " + answer.contentType +
                              "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                              "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer* m_server;
    QList<Answer> m_answers;
    QList<ReceivedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

namespace {

RemoteConnection mysqlShop(const QString& url)
{
    RemoteConnection connection;
    connection.serverType = QStringLiteral("MYSQL");
    connection.host = QStringLiteral("db1");
    connection.user = QStringLiteral("app");
    connection.password = QString();
    connection.port = 3306;
    connection.encoding = QStringLiteral("utf8");
    connection.quoteChar = QLatin1Char('`');
    connection.url = url;
    connection.databaseName = QStringLiteral("shop");
    return connection;
}

QByteArray listReply(const QByteArray& inside)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mirelock><phpversion>8.2.7</phpversion>" + inside +
           "</mirelock>\n";
}

const QByteArray twoTables =
    "<serverversion>8.0.31</serverversion><tables><dbquote>`</dbquote>"
    "<table name=\"orders\" schema=\"\" tabletype=\"BASE TABLE\"><fields>"
    "<field name=\"id\" type=\"int\" size=\"11\" unsigned=\"true\" null=\"false\" primarykey=\"true\" "
    "default=\"\" autoincrement=\"true\" uniquekey=\"true\"/>"
    "<field name=\"state\" type=\"enum\" size=\"1\" null=\"true\" primarykey=\"false\" default=\"S\" "
    "autoincrement=\"false\" uniquekey=\"false\" valuelist=\"'S','M'\"/></fields></table>"
    "<table name=\"recent\" tabletype=\"view\"><fields>"
    "<field name=\"id\" table=\"\" type=\"int\" size=\"11\" unsigned=\"false\" null=\"false\" "
    "primarykey=\"false\" "
    "default=\"\" autoincrement=\"false\" uniquekey=\"false\"/></fields></table></tables>";

// A certificate for 127.0.0.1 that no authority signed, made with openssl.
bool makeSelfSignedCertificate(const QString& folder)
{
    QProcess openssl;
    openssl.setStandardInputFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", folder + "/key.pem", "-out",
                   folder + "/cert.pem"});
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

} // namespace

class TestRemoteSchemaClient : public QObject
{
    Q_OBJECT

private slots:
    void sendsExactRequests_data();
    void sendsExactRequests();
    void postsTheCustomView();
    void readsReplies_data();
    void readsReplies();
    void listsDatabases();
    void probesForATunnel_data();
    void probesForATunnel();
    void failedProbeKeepsItsMessage();
    void readsTablesAndViews();
    void tableErrorEndsTheTablesRequest();
    void refusesFileUrlsWithoutARequest();
    void refusedConnectionShowsNoPassword();
    void timesOut();
    void fetchesOnlyHttp();
    void verifiesCertificates();
};

void TestRemoteSchemaClient::sendsExactRequests_data()
{
    QTest::addColumn<RemoteConnection>("connection");
    QTest::addColumn<QByteArray>("target");

    RemoteConnection example = mysqlShop({});
    QTest::newRow("the list request of the example")
        << example
        << QByteArray(
               "/schema.php?dbtype=mysql&host=db1&user=app&password=&port=3306&encoding=utf8&quotechr=%60"
               "&db=shop&cmd=test");

    RemoteConnection awkward = example;
    awkward.serverType = QStringLiteral("PostgreSQL");
    awkward.host = QStringLiteral(" db 2 ");
    awkward.password = QStringLiteral("a&b+c=d e\"é");
    awkward.port = -1;
    awkward.quoteChar = QChar();
    awkward.databaseName = QStringLiteral("shop[1]");
    QTest::newRow("values encoded, negative port and no quote character empty")
        << awkward
        << QByteArray(
               "/schema.php?dbtype=postgresql&host=db%202&user=app&password=a%26b%2Bc=d%20e%22%C3%A9&port="
               "&encoding=utf8&quotechr=&db=shop%5B1%5D&cmd=test");

    RemoteConnection databases = example;
    databases.databaseName = QStringLiteral("  ");
    QTest::newRow("blank database name lists databases")
        << databases
        << QByteArray(
               "/schema.php?dbtype=mysql&host=db1&user=app&password=&port=3306&encoding=utf8&quotechr=%60"
               "&cmd=db");
}

void TestRemoteSchemaClient::sendsExactRequests()
{
    QFETCH(RemoteConnection, connection);
    QFETCH(QByteArray, target);

    TestHttpServer server;
    QVERIFY(server.listen());
    server.reply(listReply("<tables/>"));
    connection.url = server.url();

    RemoteSchemaClient().list(connection);

    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().method, QByteArray("GET"));
    QCOMPARE(server.requests().first().target, target);
    QVERIFY(server.requests().first().body.isEmpty());
}

void TestRemoteSchemaClient::postsTheCustomView()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.reply(
        listReply("<tables><table name=\"Big Orders\" tabletype=\"CUSTOMVIEW\"><fields>"
                  "<field name=\"total\" type=\"decimal\" size=\"10\" null=\"true\" primarykey=\"true\" "
                  "default=\"\" autoincrement=\"false\" uniquekey=\"false\"/></fields></table></tables>"));
    RemoteConnection connection = mysqlShop(server.url());
    connection.schema = QStringLiteral("sales");
    connection.password = QStringLiteral("p w");

    const RemoteViewResult result =
        RemoteSchemaClient().view(connection, QStringLiteral(" Big Orders "),
                                  QStringLiteral("SELECT * FROM `orders` WHERE total > 100 & 1"));

    QCOMPARE(server.requests().size(), 1);
    const ReceivedRequest& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target,
             QByteArray("/schema.php?dbtype=mysql&host=db1&user=app&password=p%20w&port=3306&encoding="
                        "utf8&quotechr=%60&db=shop&cmd=cv&schema=sales"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body,
             QByteArray("cv=Big%20Orders&sql=SELECT%20%2A%20FROM%20%60orders%60%20WHERE%20total%20%3E%20"
                        "100%20%26%201"));
    QCOMPARE(result.error, QString());
    QVERIFY(result.table.has_value());
    QCOMPARE(result.table->name, QStringLiteral("Big Orders"));
    QCOMPARE(result.table->tableType, QStringLiteral("CUSTOMVIEW"));
    QCOMPARE(result.table->pkField, QString());
    QVERIFY(!result.table->fields.first().isPrimaryKey);
}

void TestRemoteSchemaClient::readsReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error"); // a prefix of the expected error; "*": any error
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<QStringList>("tables");

    QTest::newRow("tables and a version") << 200 << QByteArray("text/xml") << listReply(twoTables)
                                          << QString() << 80031 << QStringList{"orders:1", "recent:2"};
    QTest::newRow("two-part version")
        << 200 << QByteArray("text/xml") << listReply("<serverversion>14.5</serverversion><tables/>")
        << QString() << 140500 << QStringList();
    QTest::newRow("version with a letter in the third part")
        << 200 << QByteArray("text/xml") << listReply("<serverversion>10.11.6-log</serverversion><tables/>")
        << QString() << 101106 << QStringList();
    QTest::newRow("version that is no number")
        << 200 << QByteArray("text/xml") << listReply("<serverversion>x.5</serverversion>" + twoTables)
        << QStringLiteral("*") << 0 << QStringList();
    QTest::newRow("root error") << 200 << QByteArray("text/xml")
                                << listReply("<error>Access denied for user 'app'@'db1'</error>" + twoTables)
                                << QStringLiteral("Access denied for user 'app'@'db1'") << 0 << QStringList();
    QTest::newRow("error page with a title, any status")
        << 404 << QByteArray("text/html")
        << QByteArray("<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>")
        << QStringLiteral("404 Not Found") << 0 << QStringList();
    QTest::newRow("page body without a title")
        << 500 << QByteArray("text/html") << QByteArray("<html><body>Fatal error: oops</body></html>")
        << QStringLiteral("Fatal error: oops") << 0 << QStringList();
    QTest::newRow("plain text") << 200 << QByteArray("text/plain") << QByteArray("  Script disabled.\n")
                                << QStringLiteral("Script disabled.") << 0 << QStringList();
    QTest::newRow("malformed XML") << 200 << QByteArray("text/xml")
                                   << QByteArray("<?xml version=\"1.0\"?><mirelock><tables></mirelock>")
                                   << QString() << 0 << QStringList();
    QTest::newRow("empty") << 200 << QByteArray("text/xml") << QByteArray(" \r\n ")
                           << QStringLiteral("Empty response from server.") << 0 << QStringList();
    QTest::newRow("XML with another root")
        << 200 << QByteArray("text/xml") << QByteArray("<?xml version=\"1.0\"?><other/>") << QString() << 0
        << QStringList();
}

void TestRemoteSchemaClient::readsReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(int, serverVersion);
    QFETCH(QStringList, tables);

    TestHttpServer server;
    QVERIFY(server.listen());
    server.reply(body, status, contentType);

    const RemoteListResult result = RemoteSchemaClient().list(mysqlShop(server.url()));

    if (body.startsWith("<?xml") && !body.contains("mirelock><phpversion")) {
        // The parser's message, CR LF, then the whole reply.
        QVERIFY2(result.error.endsWith(QStringLiteral("\r\n") + QString::fromUtf8(body)),
                 qPrintable(result.error));
        QVERIFY(result.error.size() > body.size() + 2);
    } else if (error.isEmpty()) {
        QCOMPARE(result.error, QString());
    } else if (error == QLatin1String("*")) {
        QVERIFY(!result.error.isEmpty());
    } else {
        QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
    }
    QCOMPARE(result.serverVersion, serverVersion);
    QStringList listed;
    for (const RemoteTableEntry& entry : result.tables) {
        listed << QStringLiteral("%1:%2").arg(entry.name).arg(entry.tableType);
    }
    QCOMPARE(listed, tables);
    if (!QString::fromUtf8(body).trimmed().isEmpty()) {
        QCOMPARE(result.reply, QString::fromUtf8(body).trimmed());
    }
}

void TestRemoteSchemaClient::listsDatabases()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.reply(listReply("<serverversion>8.0.31</serverversion><databases><database>shop</database>"
                           "<database>crm</database></databases>"));
    RemoteConnection connection = mysqlShop(server.url());
    connection.databaseName.clear();

    const RemoteListResult result = RemoteSchemaClient().list(connection);

    QCOMPARE(result.error, QString());
    QCOMPARE(result.databases, (QStringList{"shop", "crm"}));
    QVERIFY(result.tables.isEmpty());
    QVERIFY(server.requests().first().target.endsWith("&cmd=db"));
}

void TestRemoteSchemaClient::probesForATunnel_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("withProbe");
    QTest::addColumn<bool>("tunnel");
    QTest::addColumn<int>("requests");

    QTest::newRow("tunnel page") << QByteArray("<html>httptunnel 1.2 ready</html>") << true << true << 1;
    QTest::newRow("schema script") << listReply("<tables/>") << true << false << 2;
    QTest::newRow("kind without a probe") << QByteArray("HttpTunnel") << false << false << 1;
}

void TestRemoteSchemaClient::probesForATunnel()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, withProbe);
    QFETCH(bool, tunnel);
    QFETCH(int, requests);

    TestHttpServer server;
    QVERIFY(server.listen());
    server.reply(page, 200, "text/html");

    const RemoteLoadResult result = RemoteSchemaClient().load(mysqlShop(server.url()), withProbe);

    QCOMPARE(result.tunnel, tunnel);
    QCOMPARE(server.requests().size(), requests);
    if (withProbe) {
        QCOMPARE(server.requests().first().target, QByteArray("/schema.php"));
    }
    if (!tunnel) {
        QVERIFY(server.requests().last().target.endsWith("&cmd=test"));
    }
}

void TestRemoteSchemaClient::failedProbeKeepsItsMessage()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.enqueue({Answer::Kind::Hang, 0, {}, {}});
    server.reply(listReply(twoTables));

    const RemoteLoadResult result =
        RemoteSchemaClient(HttpRequester(500)).load(mysqlShop(server.url()), true);

    QCOMPARE(server.requests().size(), 2);
    QVERIFY(!result.tunnel);
    QVERIFY2(result.list.error.contains(QLatin1String("did not answer")), qPrintable(result.list.error));
    QVERIFY(result.list.tables.isEmpty());
    QVERIFY(result.list.reply.contains(QLatin1String("orders")));
}

void TestRemoteSchemaClient::readsTablesAndViews()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.reply(listReply(twoTables));
    RemoteConnection connection = mysqlShop(server.url());
    QStringList labels;
    RemoteTablesProgress progress;
    progress.reading = [&labels](const QString& label) { labels << label; };

    const RemoteTablesResult all = RemoteSchemaClient().tables(connection, {}, progress);
    const RemoteTablesResult one = RemoteSchemaClient().tables(connection, QStringLiteral("recent"));
    const RemoteTablesResult none = RemoteSchemaClient().tables(connection, QStringLiteral("RECENT"));

    QVERIFY(server.requests().first().target.endsWith("&db=shop&cmd=tbl"));
    QCOMPARE(all.error, QString());
    QVERIFY(all.hasCollection);
    QCOMPARE(all.tables.size(), 2);
    QCOMPARE(labels, (QStringList{"Reading orders...", "Reading recent..."}));
    const TableData& orders = all.tables.first();
    QCOMPARE(orders.pkField, QStringLiteral("id"));
    QCOMPARE(orders.fields.at(0).adoDataType, 19);
    QVERIFY(orders.fields.at(0).autoIncrement);
    QCOMPARE(orders.fields.at(1).nativeDataType, 247);
    QCOMPARE(orders.fields.at(1).fieldTagValues, QStringLiteral("\"S\",\"S\"\r\n\"M\",\"M\"\r\n"));
    QCOMPARE(orders.fields.at(1).defaultValue, QStringLiteral("\"S\""));
    QCOMPARE(one.tables.size(), 1);
    QCOMPARE(one.tables.first().tableType, QStringLiteral("view"));
    QVERIFY(one.tables.first().fields.first().readOnly);
    QVERIFY(none.hasCollection);
    QVERIFY(none.tables.isEmpty());
    QCOMPARE(none.error, QString());
}

void TestRemoteSchemaClient::tableErrorEndsTheTablesRequest()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.reply(listReply("<tables><table name=\"a\"><fields/></table><table name=\"b\"><error>Table 'b' is "
                           "marked as crashed</error><fields/></table></tables>"));

    const RemoteTablesResult result = RemoteSchemaClient().tables(mysqlShop(server.url()), {});

    QVERIFY(!result.hasCollection);
    QCOMPARE(result.error, QStringLiteral("Table 'b' is marked as crashed"));
}

void TestRemoteSchemaClient::refusesFileUrlsWithoutARequest()
{
    RemoteConnection connection = mysqlShop(QStringLiteral("FILE://alice:S3cret@host/schema.php"));

    const RemoteViewResult result =
        RemoteSchemaClient().view(connection, QStringLiteral("v"), QStringLiteral("SELECT 1"));

    QCOMPARE(result.error, QStringLiteral("Cannot connect to database via FILE://host/schema.php."));
    QVERIFY(!result.table.has_value());
}

void TestRemoteSchemaClient::refusedConnectionShowsNoPassword()
{
    // A port bound but never listening refuses every connection, and no other
    // program can take it while the test runs (a port merely freed can be).
    const int bound = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(bound >= 0);
    const auto closeBound = qScopeGuard([bound] { ::close(bound); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(bound, reinterpret_cast<sockaddr*>(&address), length) == 0);
    QVERIFY(::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    const quint16 port = ntohs(address.sin_port);
    RemoteConnection connection =
        mysqlShop(QStringLiteral("http://alice:UrlS3cret@127.0.0.1:%1/schema.php").arg(port));
    connection.password = QStringLiteral("QueryS3cret");

    const RemoteListResult list = RemoteSchemaClient().list(connection);
    const RemoteTablesResult tables = RemoteSchemaClient().tables(connection, {});
    const RemoteViewResult view =
        RemoteSchemaClient().view(connection, QStringLiteral("v"), QStringLiteral("x"));

    for (const QString& error : {list.error, tables.error, view.error}) {
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(QLatin1String("S3cret")), qPrintable(error));
        QVERIFY2(!error.contains(QLatin1String("password=")), qPrintable(error));
        QVERIFY2(!error.contains(QLatin1String("alice")), qPrintable(error));
    }
    QVERIFY(list.tables.isEmpty());
    QVERIFY(!tables.hasCollection);
}

void TestRemoteSchemaClient::timesOut()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.enqueue({Answer::Kind::Hang, 0, {}, {}});
    RemoteConnection connection = mysqlShop(server.url());
    connection.password = QStringLiteral("S3cret");

    const RemoteListResult result = RemoteSchemaClient(HttpRequester(300)).list(connection);

    QVERIFY2(result.error.contains(QLatin1String("did not answer within 0.3 seconds")),
             qPrintable(result.error));
    QVERIFY(!result.error.contains(QLatin1String("S3cret")));
    QCOMPARE(server.requests().size(), 1);
}

void TestRemoteSchemaClient::fetchesOnlyHttp()
{
    for (const QString& url : {QStringLiteral("ftp://host/schema.php"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("schema.php"), QString()}) {
        RemoteConnection connection = mysqlShop(url);
        connection.password = QStringLiteral("S3cret");
        const RemoteListResult result = RemoteSchemaClient().list(connection);
        QVERIFY2(result.error.contains(QLatin1String("only http and https")), qPrintable(result.error));
        QVERIFY(!result.error.contains(QLatin1String("S3cret")));
    }
}

void TestRemoteSchemaClient::verifiesCertificates()
{
    if (!QSslSocket::supportsSsl()) {
        QSKIP("this Qt has no TLS backend");
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY2(makeSelfSignedCertificate(folder.path()), "openssl could not make a certificate");
    QFile certificateFile(folder.filePath(QStringLiteral("cert.pem")));
    QFile keyFile(folder.filePath(QStringLiteral("key.pem")));
    QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    auto* tls = new QSslServer;
    tls->setSslConfiguration(configuration);
    TestHttpServer server(tls);
    QVERIFY(server.listen());
    server.reply(listReply(twoTables));
    RemoteConnection connection =
        mysqlShop(QStringLiteral("https://127.0.0.1:%1/schema.php").arg(server.port()));
    connection.password = QStringLiteral("S3cret");

    const RemoteListResult result = RemoteSchemaClient().list(connection);

    // The certificate is sound but signed by no trusted authority: no request
    // is sent, so the password never leaves.
    QVERIFY(!result.error.isEmpty());
    QVERIFY2(!result.error.contains(QLatin1String("S3cret")), qPrintable(result.error));
    QVERIFY(result.tables.isEmpty());
    QVERIFY(server.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestRemoteSchemaClient)
#include "tst_remoteschemaclient.moc"
