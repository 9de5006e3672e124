#include "schemareader/core/remoteprotocol.h"

#include <QTest>
#include <QUrl>

using namespace orlenta;

namespace {

const QString scriptUrl = QStringLiteral("http://example.com/schema.php");

// The reader object of the protocol's own example: MySQL on db1, user app, no
// password, port 3306, utf8, the backquote, database shop.
RemoteConnection exampleConnection()
{
    RemoteConnection connection;
    connection.serverType = QStringLiteral("MYSQL");
    connection.host = QStringLiteral("db1");
    connection.user = QStringLiteral("app");
    connection.port = 3306;
    connection.encoding = QStringLiteral("utf8");
    connection.quoteChar = QLatin1Char('`');
    connection.url = scriptUrl;
    connection.databaseName = QStringLiteral("shop");
    return connection;
}

const QString exampleQuery =
    QStringLiteral("dbtype=mysql&host=db1&user=app&password=&port=3306&encoding=utf8&quotechr=%60");

} // namespace

class TestRemoteProtocol : public QObject
{
    Q_OBJECT

private slots:
    void remoteEncodeValue_data();
    void remoteEncodeValue();
    void listRequest_data();
    void listRequest();
    void tablesRequest_data();
    void tablesRequest();
    void viewRequest();
    void probeRequest();
    void isTunnelPage_data();
    void isTunnelPage();
    void fileUrl_data();
    void fileUrl();
    void scrubUrl_data();
    void scrubUrl();
    void requestUrlForMessage_data();
    void requestUrlForMessage();
    void scrubMessage_data();
    void scrubMessage();
    void scrubMessageLeavesOtherTexts_data();
    void scrubMessageLeavesOtherTexts();
    void decodeReplyBody_data();
    void decodeReplyBody();
};

void TestRemoteProtocol::remoteEncodeValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letters and digits") << "abc123"
                                        << "abc123";
    QTest::newRow("blank") << "a b"
                           << "a%20b";
    QTest::newRow("ampersand") << "p&w"
                               << "p%26w";
    QTest::newRow("plus") << "a+b"
                          << "a%2Bb";
    QTest::newRow("equals passes") << "a=b"
                                   << "a=b";
    QTest::newRow("question slash colon apostrophe pass") << "?/:'"
                                                          << "?/:'";
    QTest::newRow("other printable pass") << "!$(),-.;@_~"
                                          << "!$(),-.;@_~";
    QTest::newRow("backquote") << "`"
                               << "%60";
    QTest::newRow("double quote") << "\""
                                  << "%22";
    QTest::newRow("left square bracket") << "["
                                         << "%5B";
    QTest::newRow("the fifteen") << "*<>#%\"{}|\\^[]`+"
                                 << "%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60%2B";
    QTest::newRow("percent of an escape") << "%26"
                                          << "%2526";
    QTest::newRow("tab and newline") << "\t\n"
                                     << "%09%0A";
    QTest::newRow("two-byte UTF-8") << QStringLiteral("é") << "%C3%A9";
    QTest::newRow("three-byte UTF-8") << QStringLiteral("€") << "%E2%82%AC";
    QTest::newRow("four-byte UTF-8") << QStringLiteral("\U0001F600") << "%F0%9F%98%80";
}

void TestRemoteProtocol::remoteEncodeValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(orlenta::remoteEncodeValue(value), expected);
}

void TestRemoteProtocol::listRequest_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("quote"); // empty: no quote character
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the protocol's example")
        << "MYSQL"
        << "db1"
        << "" << 3306 << "`"
        << "shop" << scriptUrl
        << "http://example.com/schema.php?dbtype=mysql&host=db1&user=app&password=&port=3306&encoding=utf8"
           "&quotechr=%60&db=shop&cmd=test";
    QTest::newRow("blank database lists databases")
        << "MYSQL"
        << "db1"
        << "" << 3306 << "`"
        << "  " << scriptUrl << scriptUrl + "?" + exampleQuery + "&cmd=db";
    QTest::newRow("negative port sent empty")
        << "MYSQL"
        << "db1"
        << "" << -1 << "`"
        << "shop" << scriptUrl
        << scriptUrl +
               "?dbtype=mysql&host=db1&user=app&password=&port=&encoding=utf8&quotechr=%60&db=shop&cmd=test";
    QTest::newRow("port 0 sent")
        << "MYSQL"
        << "db1"
        << "" << 0 << "`"
        << "shop" << scriptUrl
        << scriptUrl +
               "?dbtype=mysql&host=db1&user=app&password=&port=0&encoding=utf8&quotechr=%60&db=shop&cmd=test";
    QTest::newRow("no quote character")
        << "MYSQL"
        << "db1"
        << "" << 3306 << ""
        << "shop" << scriptUrl
        << scriptUrl +
               "?dbtype=mysql&host=db1&user=app&password=&port=3306&encoding=utf8&quotechr=&db=shop&cmd=test";
    QTest::newRow("blank quote character trimmed away")
        << "MYSQL"
        << "db1"
        << "" << 3306 << " "
        << "shop" << scriptUrl
        << scriptUrl +
               "?dbtype=mysql&host=db1&user=app&password=&port=3306&encoding=utf8&quotechr=&db=shop&cmd=test";
    QTest::newRow("password with ampersand plus and equals")
        << "MYSQL"
        << "db1"
        << "p&w+x=y" << 3306 << "`"
        << "shop" << scriptUrl
        << scriptUrl +
               "?dbtype=mysql&host=db1&user=app&password=p%26w%2Bx=y&port=3306&encoding=utf8&quotechr=%60"
               "&db=shop&cmd=test";
    QTest::newRow("values and URL trimmed")
        << " MYSQL "
        << " db1 "
        << " pw " << 3306 << "`"
        << " shop "
        << "  " + scriptUrl + "\t"
        << scriptUrl +
               "?dbtype=mysql&host=db1&user=app&password=pw&port=3306&encoding=utf8&quotechr=%60&db=shop"
               "&cmd=test";
    QTest::newRow("PostgreSQL")
        << "POSTGRESQL"
        << "pg.local"
        << "" << 5432 << "\""
        << "shop" << scriptUrl
        << scriptUrl +
               "?dbtype=postgresql&host=pg.local&user=app&password=&port=5432&encoding=utf8&quotechr=%22"
               "&db=shop&cmd=test";
    // A kind text with blanks stays one value of the query.
    QTest::newRow("SQL Server")
        << "MICROSOFT SQL SERVER"
        << "sql1"
        << "" << 1433 << "["
        << "shop" << scriptUrl
        << scriptUrl + "?dbtype=microsoft%20sql%20server&host=sql1&user=app&password=&port=1433&encoding=utf8"
                       "&quotechr=%5B&db=shop&cmd=test";
    QTest::newRow("database with blank")
        << "MYSQL"
        << "db1"
        << "" << 3306 << "`"
        << "my shop" << scriptUrl << scriptUrl + "?" + exampleQuery + "&db=my%20shop&cmd=test";
    QTest::newRow("non-ASCII host")
        << "MYSQL" << QStringLiteral("bücher") << "" << 3306 << "`"
        << "shop" << scriptUrl
        << scriptUrl +
               "?dbtype=mysql&host=b%C3%BCcher&user=app&password=&port=3306&encoding=utf8&quotechr=%60"
               "&db=shop&cmd=test";
}

void TestRemoteProtocol::listRequest()
{
    QFETCH(QString, serverType);
    QFETCH(QString, host);
    QFETCH(QString, password);
    QFETCH(int, port);
    QFETCH(QString, quote);
    QFETCH(QString, database);
    QFETCH(QString, url);
    QFETCH(QString, expected);

    RemoteConnection connection = exampleConnection();
    connection.serverType = serverType;
    connection.host = host;
    connection.password = password;
    connection.port = port;
    connection.quoteChar = quote.isEmpty() ? QChar() : quote.at(0);
    connection.databaseName = database;
    connection.url = url;

    const RemoteRequest request = remoteListRequest(connection);
    QCOMPARE(request.url, expected);
    QCOMPARE(request.method, RemoteRequest::Method::Get);
    QVERIFY(request.body.isEmpty());
}

void TestRemoteProtocol::tablesRequest_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no schema") << "" << scriptUrl + "?" + exampleQuery + "&db=shop&cmd=tbl";
    QTest::newRow("blank schema") << "   " << scriptUrl + "?" + exampleQuery + "&db=shop&cmd=tbl";
    QTest::newRow("schema") << "public" << scriptUrl + "?" + exampleQuery + "&db=shop&cmd=tbl&schema=public";
    QTest::newRow("schema trimmed and encoded")
        << " my schema " << scriptUrl + "?" + exampleQuery + "&db=shop&cmd=tbl&schema=my%20schema";
}

void TestRemoteProtocol::tablesRequest()
{
    QFETCH(QString, schema);
    QFETCH(QString, expected);
    RemoteConnection connection = exampleConnection();
    connection.schema = schema;
    const RemoteRequest request = remoteTablesRequest(connection);
    QCOMPARE(request.url, expected);
    QCOMPARE(request.method, RemoteRequest::Method::Get);
}

void TestRemoteProtocol::viewRequest()
{
    RemoteConnection connection = exampleConnection();
    connection.schema = QStringLiteral("sales");
    const RemoteRequest request =
        remoteViewRequest(connection, QStringLiteral(" My View "),
                          QStringLiteral("SELECT a+b, 'x&y' AS \"c\" FROM t WHERE d = 1;\n"));
    QCOMPARE(request.method, RemoteRequest::Method::Post);
    QCOMPARE(request.url, scriptUrl + "?" + exampleQuery + "&db=shop&cmd=cv&schema=sales");
    QCOMPARE(request.body,
             QByteArray("cv=My%20View&sql=SELECT%20a%2Bb,%20'x%26y'%20AS%20%22c%22%20FROM%20t%20WHERE"
                        "%20d%20=%201;"));
    QCOMPARE(request.contentType, QByteArray("application/x-www-form-urlencoded"));
}

void TestRemoteProtocol::probeRequest()
{
    RemoteConnection connection = exampleConnection();
    connection.url = QStringLiteral(" ") + scriptUrl + QStringLiteral(" ");
    connection.password = QStringLiteral("secret");
    const RemoteRequest request = remoteProbeRequest(connection);
    QCOMPARE(request.url, scriptUrl);
    QCOMPARE(request.method, RemoteRequest::Method::Get);
    QVERIFY(request.body.isEmpty());
}

void TestRemoteProtocol::isTunnelPage_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("expected");

    QTest::newRow("tunnel") << "<html><body>HttpTunnel version 1</body></html>" << true;
    QTest::newRow("any case") << "httptunnel" << true;
    QTest::newRow("schema script") << "<mirelock><error>no db</error></mirelock>" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRemoteProtocol::isTunnelPage()
{
    QFETCH(QString, reply);
    QFETCH(bool, expected);
    QCOMPARE(orlenta::isTunnelPage(reply), expected);
}

void TestRemoteProtocol::fileUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<QString>("message");

    QTest::newRow("file") << "file:///tmp/schema.php" << true
                          << "Cannot connect to database via file:///tmp/schema.php.";
    QTest::newRow("upper case, blank before")
        << " FILE://share/x" << true << "Cannot connect to database via  FILE://share/x.";
    QTest::newRow("http") << scriptUrl << false << "Cannot connect to database via " + scriptUrl + ".";
    QTest::newRow("credentials removed from the message")
        << "https://user:pass@example.com/s.php" << false
        << "Cannot connect to database via https://example.com/s.php.";
}

void TestRemoteProtocol::fileUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, isFile);
    QFETCH(QString, message);
    QCOMPARE(isFileUrl(url), isFile);
    QCOMPARE(cannotConnectMessage(url), message);
}

void TestRemoteProtocol::scrubUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    QTest::newRow("user and password") << "https://u:p@host/s.php"
                                       << "https://host/s.php";
    QTest::newRow("user only") << "http://user@host:8080/x"
                               << "http://host:8080/x";
    QTest::newRow("at sign in password") << "http://u:p@ss@host/"
                                         << "http://host/";
    QTest::newRow("no path") << "http://u:p@host"
                             << "http://host";
    QTest::newRow("at sign in query kept") << "http://host/x?a=b@c"
                                           << "http://host/x?a=b@c";
    QTest::newRow("at sign in path kept") << "http://host/a@b"
                                          << "http://host/a@b";
    QTest::newRow("no credentials") << scriptUrl << scriptUrl;
    QTest::newRow("without scheme") << "u:p@host/x"
                                    << "host/x";
    QTest::newRow("scheme-relative") << "//u:p@host/x"
                                     << "//host/x";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRemoteProtocol::scrubUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(orlenta::scrubUrl(url), expected);
}

void TestRemoteProtocol::requestUrlForMessage_data()
{
    QTest::addColumn<QString>("requestUrl");
    QTest::addColumn<QString>("expected");

    QTest::newRow("query removed") << scriptUrl + "?dbtype=mysql&password=secret" << scriptUrl;
    QTest::newRow("credentials and query removed") << "https://u:p@example.com/s.php?password=secret"
                                                   << "https://example.com/s.php";
    QTest::newRow("fragment removed") << scriptUrl + "#top" << scriptUrl;
    QTest::newRow("plain") << scriptUrl << scriptUrl;
}

void TestRemoteProtocol::requestUrlForMessage()
{
    QFETCH(QString, requestUrl);
    QFETCH(QString, expected);
    QCOMPARE(orlenta::requestUrlForMessage(requestUrl), expected);
}

void TestRemoteProtocol::scrubMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("requestUrl");
    QTest::addColumn<QString>("expectedPart"); // must remain; empty: nothing in particular

    RemoteConnection connection = exampleConnection();
    connection.password = QStringLiteral("S3cr&t p+w/é");
    connection.url = QStringLiteral("https://webuser:webpass@example.com/s.php");
    const QString requestUrl = remoteListRequest(connection).url;
    const QString safeUrl = QStringLiteral("https://example.com/s.php");
    const QUrl parsed(requestUrl);
    const QString query = requestUrl.mid(requestUrl.indexOf(QLatin1Char('?')) + 1);

    QTest::newRow("as sent") << "Error transferring " + requestUrl + " - server replied: Not Found"
                             << requestUrl
                             << "Error transferring " + safeUrl + " - server replied: Not Found";
    QTest::newRow("as a URL object prints it")
        << "Error transferring " + parsed.toString() + " - server replied: Forbidden" << requestUrl
        << safeUrl;
    QTest::newRow("fully encoded") << "Failed: " + parsed.toString(QUrl::FullyEncoded) << requestUrl
                                   << safeUrl;
    // A whole URL has no fully decoded form in QUrl: its pieces, each fully decoded.
    const QString fullyDecoded = parsed.scheme() + "://" + parsed.userName(QUrl::FullyDecoded) + ':' +
                                 parsed.password(QUrl::FullyDecoded) + '@' + parsed.host() +
                                 parsed.path(QUrl::FullyDecoded) + '?' + parsed.query(QUrl::FullyDecoded);
    QTest::newRow("fully decoded") << "Failed: " + fullyDecoded << requestUrl << safeUrl;
    QTest::newRow("display form") << "Failed: " + parsed.toDisplayString() << requestUrl << safeUrl;
    QTest::newRow("percent-decoded") << "Failed: " + QUrl::fromPercentEncoding(requestUrl.toUtf8())
                                     << requestUrl << safeUrl;
    QTest::newRow("HTML page echoing the URL")
        << "<title>Bad request " + requestUrl.toHtmlEscaped() + "</title>" << requestUrl << safeUrl;
    QTest::newRow("path and query only") << "Not Found: /s.php?" + query << requestUrl << "Not Found: /s.php";
    QTest::newRow("decoded query only")
        << "params " + QUrl::fromPercentEncoding(query.toUtf8()) << requestUrl << "params ";
    QTest::newRow("credentials of the script URL")
        << "Host webuser:webpass@example.com unreachable" << requestUrl << "Host example.com unreachable";
    QTest::newRow("probe URL with credentials")
        << "Error transferring https://webuser:webpass@example.com/s.php - server replied: Not Found"
        << connection.url << "Error transferring https://example.com/s.php - server replied: Not Found";
}

void TestRemoteProtocol::scrubMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, requestUrl);
    QFETCH(QString, expectedPart);

    const QString scrubbed = orlenta::scrubMessage(message, requestUrl);
    QVERIFY2(!scrubbed.contains(QLatin1String("S3cr")), qPrintable(scrubbed));
    QVERIFY2(!scrubbed.contains(QLatin1String("webpass")), qPrintable(scrubbed));
    QVERIFY2(!scrubbed.contains(QLatin1String("password=")), qPrintable(scrubbed));
    QVERIFY2(scrubbed.contains(expectedPart), qPrintable(scrubbed));
}

void TestRemoteProtocol::scrubMessageLeavesOtherTexts_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("refused") << "Connection refused";
    QTest::newRow("host lookup") << "Host db1 not found";
    QTest::newRow("empty") << "";
}

void TestRemoteProtocol::scrubMessageLeavesOtherTexts()
{
    QFETCH(QString, message);
    const QString requestUrl = remoteListRequest(exampleConnection()).url;
    QCOMPARE(orlenta::scrubMessage(message, requestUrl), message);
}

void TestRemoteProtocol::decodeReplyBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");

    const QString cafe = QStringLiteral("café");
    QTest::newRow("UTF-8 without header") << QByteArray("caf\xc3\xa9") << QByteArray() << cafe;
    QTest::newRow("UTF-8 by header") << QByteArray("caf\xc3\xa9") << QByteArray("text/xml; charset=UTF-8")
                                     << cafe;
    QTest::newRow("Latin-1 by header")
        << QByteArray("caf\xe9") << QByteArray("text/html; charset=ISO-8859-1") << cafe;
    QTest::newRow("quoted charset") << QByteArray("caf\xe9")
                                    << QByteArray("text/html; charset=\"iso-8859-1\"") << cafe;
    QTest::newRow("UTF-16 byte order mark") << QByteArray("\xff\xfe"
                                                          "c\0a\0f\0\xe9\0",
                                                          10)
                                            << QByteArray() << cafe;
    QTest::newRow("UTF-8 byte order mark") << QByteArray("\xef\xbb\xbf"
                                                         "caf\xc3\xa9")
                                           << QByteArray() << cafe;
    QTest::newRow("XML declaration")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>") << QByteArray()
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>café</a>");
    // Bytes that are no UTF-8 are not dropped.
    QTest::newRow("not UTF-8, no charset") << QByteArray("caf\xe9") << QByteArray() << cafe;
    QTest::newRow("unknown charset") << QByteArray("caf\xe9") << QByteArray("text/html; charset=x-unknown")
                                     << cafe;
    QTest::newRow("blanks and controls trimmed") << QByteArray("\r\n \t<a/>\n\x01") << QByteArray() << "<a/>";
    QTest::newRow("empty") << QByteArray() << QByteArray() << "";
}

void TestRemoteProtocol::decodeReplyBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);
    QCOMPARE(orlenta::decodeReplyBody(body, contentType), expected);
}

QTEST_GUILESS_MAIN(TestRemoteProtocol)
#include "tst_remoteprotocol.moc"
