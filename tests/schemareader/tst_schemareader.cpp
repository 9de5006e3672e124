// The reader object's state and its table lists, driven without a server: the
// data module answers from hand-written catalogue rows (every row in this file
// is written by hand, none was recorded from a server) and records what the
// readers send, and the step that opens the connection is replaced by one that
// records its arguments. Live servers are read in tst_orlentalive.

#include "schemareader/schemareader.h"

#include "database/data/recordingqueryrunner.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using data::DbKind;
using data::QueryResult;
using data::RecordingQueryRunner;
using orlenta::SchemaReader;

namespace {

// A reader whose data module talks to a recording runner.
struct Fixture
{
    // The callbacks below capture this, so a Fixture has to stay at the address where it was
    // built. The default version suits the MySQL tests; a test whose result depends on the version
    // of another kind passes its own text.
    explicit Fixture(DbKind kind, const QString& version = QStringLiteral("8.0.31")) : runner(kind, version)
    {
        // The data module gets the address of a member, so the runner must outlive the reader; the
        // order of the fields sees to that.
        reader.dataModule().setQueryRunner(&runner);
        // Stands in for the step that connects. The arguments are recorded before the failure is
        // thrown, so a refused open is counted in opens just like a successful one.
        reader.setOpener([this](TdmUniDac&, const TdmUniDac::OpenArguments& arguments) {
            opens << arguments;
            if (!openFailure.isEmpty())
                throw data::DataError(openFailure);
        });
        // LoadDb calls the pump while it is working, so whatever onPump does runs inside the load
        // that is still in progress. The two re-entrancy tests at the end depend on this.
        reader.setMessagePump([this] {
            ++pumps;
            if (onPump)
                onPump();
        });
    }

    // User, password and encoding are fixed here: ann and s3cret come back in the openText()
    // expectations, and s3cret is the text that error messages are searched for. A port of 0 is
    // passed on as it is, not replaced by a default.
    void load(const QString& host, const QString& database, qint32 port = 0,
              const QString& method = QStringLiteral("Direct"), const QString& url = {},
              const QString& quote = {})
    {
        reader.LoadDb(host, database, QStringLiteral("ann"), QStringLiteral("s3cret"), port, method, url,
                      QStringLiteral("utf8"), quote);
    }

    // Goes through the indexed accessors rather than tableList(), so a comparison with this result
    // also covers TableCount() and TableName().
    QStringList tableNames() const
    {
        QStringList names;
        for (qint32 i = 0; i < reader.TableCount(); ++i)
            names << reader.TableName(i);
        return names;
    }
    QStringList tableTypes() const
    {
        QStringList types;
        for (qint32 i = 0; i < reader.TableCount(); ++i)
            types << reader.TableType(i);
        return types;
    }
    // An entry whose info pointer is null gives a marker text, so a comparison fails with a
    // readable difference instead of the test crashing on the pointer.
    QStringList schemas() const
    {
        QStringList result;
        for (const orlenta::TableListEntry& entry : reader.tableList())
            result << (entry.info ? entry.info->Schema : QStringLiteral("<no info>"));
        return result;
    }

    // Fields are destroyed in reverse order, so the reader goes first while the runner it points
    // to still exists. Keep the runner above the reader.
    RecordingQueryRunner runner;
    SchemaReader reader;
    QList<TdmUniDac::OpenArguments> opens;
    // Empty means that opening succeeds. A text set here makes every later open throw until it is
    // cleared.
    QString openFailure;
    int pumps = 0;
    std::function<void()> onPump;
};

// Writes the flags in a fixed order, joined by blanks, so one string shows both a missing flag and
// a surplus one. A reader with two flags set gives, for example, "MySQL ODBC".
QString flagText(const SchemaReader& reader)
{
    QStringList flags;
    if (reader.isMySql())
        flags << QStringLiteral("MySQL");
    if (reader.isPostgreSql())
        flags << QStringLiteral("PostgreSQL");
    if (reader.isOracle())
        flags << QStringLiteral("Oracle");
    if (reader.isSqlServer())
        flags << QStringLiteral("SqlServer");
    if (reader.isSqlite())
        flags << QStringLiteral("SQLite");
    if (reader.isOdbc())
        flags << QStringLiteral("ODBC");
    return flags.join(QLatin1Char(' '));
}

// Flattens the arguments into 15 texts so that one comparison covers them together and a field
// filled by mistake shows up as well. Counting from 0, the database is at 5, the schema at 6, the
// SSL fields at 7 to 11, the client library at 12 and the encryption fields at 13 and 14. The
// expected lists in the tests rely on this order.
QStringList openText(const TdmUniDac::OpenArguments& a)
{
    return {a.ProviderName,  a.Server,
            a.Port,          a.Username,
            a.Password,      a.Database,
            a.Schema,        a.SslCaCert,
            a.SslCert,       a.SslCipherList,
            a.SslKey,        a.SslMode,
            a.ClientLibrary, a.EncryptionAlgorithm,
            a.EncryptionKey};
}

QueryResult rows(const QStringList& columns, const QList<QVariantList>& values)
{
    return QueryResult::fromRows(columns, values);
}

// An HTTP tunnel page on loopback: every request gets it.
class TunnelPage
{
public:
    // The page lives on the test's own thread and is driven by signals, so it answers only while
    // that thread's events are processed. A load that talks to it must therefore let events run
    // while it waits for the reply.
    TunnelPage()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // Drains the queue until nextPendingConnection() returns null, so connections that
            // arrived together are all taken up by one signal.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The server owns the sockets, so they stay allocated until the page itself is
                // destroyed.
                socket->setParent(&m_server);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                    // The blank line marks the end of the request headers; nothing is sent before
                    // it is seen. Method, path and query are not looked at, so the reply is the
                    // same whatever was asked.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    const QByteArray body = "<html><body>HttpTunnel ready</body></html>";
                    // The length is taken from the body, so the text can be changed without
                    // touching the header. disconnectFromHost() still sends what is waiting to be
                    // written before it closes the connection.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    // No port is named, so the system picks a free one and parallel test runs do not collide.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    // Valid only after listen() has succeeded, because serverPort() is 0 until then.
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/tunnel.php").arg(m_server.serverPort());
    }
    // Counts the requests that were answered, which lets a test tell a single probe from a listing
    // fetched over HTTP.
    int requests = 0;

private:
    QTcpServer m_server;
};

} // namespace

class TestSchemaReader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot ending in _data first and then calls its partner once for each row it
    // added. The two names have to match apart from that ending.
    void serverTypeFlags_data();
    void serverTypeFlags();
    void connectionMethod_data();
    void connectionMethod();
    void tunnelPageConnectsDirect_data();
    void tunnelPageConnectsDirect();
    void quoteCharacter_data();
    void quoteCharacter();
    void serverVersion_data();
    void serverVersion();
    void unloadClearsTheLoadedState();
    void tableIndexOutOfRange();
    void tableExistsIgnoresCase();

    void mySqlDatabases();
    void mySqlTables_data();
    void mySqlTables();
    void postgreSqlDatabases();
    void postgreSqlTables_data();
    void postgreSqlTables();
    void postgreSqlSchemaNamesAreBound();
    void oracleTables();
    void oracleUsers();
    void oracleLiveHasNoClient();
    void sqlServerTables_data();
    void sqlServerTables();
    void sqlServerDatabases();
    void sqliteTables();
    void odbcKindUsesTheDriverManager();

    void openFailureKeepsListsEmpty();
    void listingFailureKeepsWhatWasRead();
    void reentrantUnloadDuringRead();
    void reentrantLoadDuringRead();
};

// The name is stored in capitals, and the kind is derived without regard to case. "SQL Server" is
// recognised inside a longer name, whereas PostgreSQL and SQLite have to be the whole text. A name
// that fits no kind counts as ODBC.
void TestSchemaReader::serverTypeFlags_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("flags");
    QTest::newRow("SQL Server") << "Microsoft SQL Server"
                                << "MICROSOFT SQL SERVER"
                                << "SqlServer";
    QTest::newRow("lower-case mysql") << "mysql"
                                      << "MYSQL"
                                      << "MySQL";
    // One name can set two flags: the text contains MySQL and is an ODBC source as well. Code that
    // branches on the flags has to allow for both being true.
    QTest::newRow("MySQL ODBC") << "MySQL ODBC"
                                << "MYSQL ODBC"
                                << "MySQL ODBC";
    QTest::newRow("Access") << "Microsoft Access"
                            << "MICROSOFT ACCESS"
                            << "ODBC";
    // Setting an empty name gives the ODBC flag. That differs from UnLoadDb, which empties the
    // name but leaves the flags as they were.
    QTest::newRow("empty") << ""
                           << ""
                           << "ODBC";
    QTest::newRow("PostgreSQL") << "PostgreSQL"
                                << "POSTGRESQL"
                                << "PostgreSQL";
    QTest::newRow("PostgreSQL must be whole") << "PostgreSQL 15"
                                              << "POSTGRESQL 15"
                                              << "ODBC";
    QTest::newRow("oracle") << "oracle"
                            << "ORACLE"
                            << "Oracle";
    QTest::newRow("SQLite") << "SQLite"
                            << "SQLITE"
                            << "SQLite";
    QTest::newRow("SQLite must be whole") << "SQLite3"
                                          << "SQLITE3"
                                          << "ODBC";
    QTest::newRow("sql server in lower case") << "sql server"
                                              << "SQL SERVER"
                                              << "SqlServer";
}

void TestSchemaReader::serverTypeFlags()
{
    QFETCH(QString, serverType);
    QFETCH(QString, stored);
    QFETCH(QString, flags);
    SchemaReader reader;
    // A first type is set on purpose, so that a MySQL flag which setServerType() forgot to reset
    // would appear in the rows for the other kinds.
    reader.setServerType(QStringLiteral("MySQL"));
    reader.setServerType(serverType);
    QCOMPARE(reader.ServerType(), stored);
    QCOMPARE(flagText(reader), flags);
}

// Only the word url, in any mix of case, selects the URL method. Everything else, the empty text
// included, is stored as DIRECT and its URL is dropped. A URL that is kept loses the blanks and
// tabs around it.
void TestSchemaReader::connectionMethod_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("storedMethod");
    QTest::addColumn<QString>("storedUrl");
    // Port 1 of loopback: the script request is refused at once, without a network.
    QTest::newRow("url") << "url"
                         << "  https://127.0.0.1:1/schema.php \t"
                         << "URL"
                         << "https://127.0.0.1:1/schema.php";
    QTest::newRow("Url") << "Url"
                         << "http://127.0.0.1:1/"
                         << "URL"
                         << "http://127.0.0.1:1/";
    QTest::newRow("Direct") << "Direct"
                            << "http://127.0.0.1:1/"
                            << "DIRECT"
                            << "";
    QTest::newRow("empty") << ""
                           << "http://127.0.0.1:1/"
                           << "DIRECT"
                           << "";
    QTest::newRow("other word") << "tunnel"
                                << "http://127.0.0.1:1/"
                                << "DIRECT"
                                << "";
}

void TestSchemaReader::connectionMethod()
{
    QFETCH(QString, method);
    QFETCH(QString, url);
    QFETCH(QString, storedMethod);
    QFETCH(QString, storedUrl);
    Fixture f(DbKind::SQLite, QStringLiteral("3.40.1"));
    // Prepared for the DIRECT rows, which go on to list one table. The URL rows must leave this
    // answer unused.
    f.runner.answer(QStringLiteral("FROM sqlite_master"), rows({"name", "type"}, {{"t", "table"}}));
    f.reader.setServerType(QStringLiteral("SQLite"));
    f.load(QStringLiteral("/data/shop.db"), {}, 0, method, url);
    QCOMPARE(f.reader.connectionMethod(), storedMethod);
    QCOMPARE(f.reader.url(), storedUrl);
    if (storedMethod == QLatin1String("URL")) {
        // The remote schema script was asked instead of the database.
        QVERIFY(!f.reader.Error().isEmpty());
        // The load was given this password, so an error built from the request or its parameters
        // would reveal it here.
        QVERIFY2(!f.reader.Error().contains(QLatin1String("s3cret")), qPrintable(f.reader.Error()));
        QVERIFY(f.opens.isEmpty());
        QVERIFY(f.runner.calls().isEmpty());
        QCOMPARE(f.reader.TableCount(), 0);
    } else {
        QCOMPARE(f.reader.Error(), QString());
        QCOMPARE(f.opens.size(), 1);
        QCOMPARE(f.tableNames(), QStringList({"t"}));
    }
}

// One row for each of two kinds. The listing column is a fragment of the statement that the kind's
// reader sends, and the runner uses it to choose the prepared rows.
void TestSchemaReader::tunnelPageConnectsDirect_data()
{
    QTest::addColumn<DbKind>("kind");
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QueryResult>("listed");
    QTest::newRow("MySQL") << DbKind::MySQL << "MySQL"
                           << "SHOW FULL TABLES"
                           << rows({"Tables_in_shop", "Table_type"}, {{"orders", "BASE TABLE"}});
    QTest::newRow("PostgreSQL") << DbKind::PostgreSQL << "PostgreSQL"
                                << "FROM pg_tables"
                                << rows({"tablename", "tabletype", "schemaname"},
                                        {{"orders", "TABLE", "public"}});
}

// The URL method is asked for, but the address answers with a plain HTML page instead of schema
// data. The reader then has to change over to the direct way on its own, keep the URL as a tunnel
// for the connection, and finish without an error.
void TestSchemaReader::tunnelPageConnectsDirect()
{
    QFETCH(DbKind, kind);
    QFETCH(QString, serverType);
    QFETCH(QString, listing);
    QFETCH(QueryResult, listed);
    TunnelPage tunnel;
    QVERIFY(tunnel.listen());
    Fixture f(kind);
    f.runner.answer(listing, listed);
    f.reader.setServerType(serverType);

    // The same port is passed for both kinds; the opener merely records it, so its value has no
    // influence on the result.
    f.load(QStringLiteral("db"), QStringLiteral("shop"), 3306, QStringLiteral("URL"), tunnel.url());
    QCOMPARE(f.reader.Error(), QString());
    // Only the probe was sent; the kind's own reader opened the connection
    // with the tunnel's URL and listed the tables.
    QCOMPARE(tunnel.requests, 1);
    QCOMPARE(f.reader.connectionMethod(), QStringLiteral("DIRECT"));
    QCOMPARE(f.opens.size(), 1);
    QCOMPARE(f.opens.first().ProviderName, serverType);
    // The tunnel URL survives the change to DIRECT. A load that asks for Direct from the start
    // empties HttpUrl instead, as mySqlDatabases() checks.
    QCOMPARE(f.reader.dataModule().HttpUrl, tunnel.url());
    QCOMPARE(f.tableNames(), QStringList{"orders"});
}

// A quote argument wins over the kind, and only its first character is used: "`x" gives "`" even
// for PostgreSQL. Without an argument the kind decides, and SQL Server is represented by its
// opening bracket alone.
void TestSchemaReader::quoteCharacter_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("quoteArgument");
    QTest::addColumn<QString>("dbQuote");
    QTest::newRow("apostrophe whatever the kind") << "MySQL"
                                                  << "'"
                                                  << "'";
    QTest::newRow("first character only") << "PostgreSQL"
                                          << "`x"
                                          << "`";
    QTest::newRow("MySQL") << "MySQL"
                           << ""
                           << "`";
    QTest::newRow("PostgreSQL") << "PostgreSQL"
                                << ""
                                << "\"";
    QTest::newRow("Oracle") << "Oracle"
                            << ""
                            << "\"";
    QTest::newRow("SQLite") << "SQLite"
                            << ""
                            << "\"";
    QTest::newRow("SQL Server") << "Microsoft SQL Server"
                                << ""
                                << "[";
    // A source that is ODBC and nothing else has no known quote, so the result is empty rather
    // than a guess.
    QTest::newRow("Access") << "Microsoft Access"
                            << ""
                            << "";
    // This type sets both the MySQL and the ODBC flag, so the MySQL rule has to take precedence;
    // otherwise the quote would be empty as for Access.
    QTest::newRow("MySQL ODBC takes MySQL's") << "MySQL ODBC"
                                              << ""
                                              << "`";
}

void TestSchemaReader::quoteCharacter()
{
    QFETCH(QString, serverType);
    QFETCH(QString, quoteArgument);
    QFETCH(QString, dbQuote);
    Fixture f(DbKind::SQLite);
    // The pattern matches any statement that is not empty, so one answer without rows serves the
    // listings of the different kinds. Error() is not compared here: the quote is expected
    // whatever becomes of the load itself.
    f.runner.answer(QRegularExpression(QStringLiteral(".")), rows({"name", "type"}, {}));
    f.reader.setServerType(serverType);
    f.load(QStringLiteral("h"), QStringLiteral("d"), 0, QStringLiteral("Direct"), {}, quoteArgument);
    QCOMPARE(f.reader.DbQuote(), dbQuote);
    // The two accessors have to agree: an empty DbQuote() goes with a null character, and a filled
    // one with a character that is not null.
    QCOMPARE(f.reader.quoteChar().isNull(), dbQuote.isEmpty());
}

// The number is made of three parts written one after the other with at least two digits each, and
// leading zeros are dropped. So 8.0.31 becomes 8, 00, 31 and gives 80031, while 14.5 lacks its
// third part and becomes 14, 05, 00, which gives 140500.
void TestSchemaReader::serverVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::newRow("8.0.31") << "8.0.31"
                            << "80031";
    QTest::newRow("log suffix") << "5.7.40-log"
                                << "50740";
    QTest::newRow("two parts") << "14.5"
                               << "140500";
    QTest::newRow("SQLite") << "3.27.2"
                            << "32702";
    QTest::newRow("no dots") << "14"
                             << "140000";
    // A part that does not begin with a digit counts as zero: 00, 05, 00 gives 500.
    QTest::newRow("letter first") << "x.5"
                                  << "500";
    // Reading a part stops at the first letter, so 2a4 is 2 and the 4 is lost. The result is 2,
    // 01, 00.
    QTest::newRow("letters inside") << "2a4.1"
                                    << "20100";
    // The digits in the suffix must not leak into the third part, which is 6 and is written as 06.
    QTest::newRow("MariaDB") << "10.11.6-MariaDB-0+deb12u1"
                             << "101106";
    // The text has to end at the first blank. Cutting the whole text at its dots would make "4-1)"
    // the third part and give 150404 instead of 150400.
    QTest::newRow("PostgreSQL with blanks") << "15.4 (Debian 15.4-1)"
                                            << "150400";
}

void TestSchemaReader::serverVersion()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    Fixture f(DbKind::SQLite, text);
    f.runner.answer(QStringLiteral("FROM sqlite_master"), rows({"name", "type"}, {}));
    f.reader.setServerType(QStringLiteral("SQLite"));
    // Before a load the version is the text "0", not an empty string, so it can be read as a
    // number at any time.
    QCOMPARE(f.reader.ServerVersion(), QStringLiteral("0"));
    f.load(QStringLiteral("/data/x.db"), {});
    QCOMPARE(f.reader.Error(), QString());
    QCOMPARE(f.reader.ServerVersion(), number);
}

// Fills the reader through its setters and a real load, then checks field by field what UnLoadDb()
// resets and what it keeps. A new property of the reader belongs in one of the two groups.
void TestSchemaReader::unloadClearsTheLoadedState()
{
    Fixture f(DbKind::MySQL, QStringLiteral("8.0.31"));
    f.runner.answer(QStringLiteral("SHOW FULL TABLES"),
                    rows({"Tables_in_shop", "Table_type"}, {{"t", "BASE TABLE"}}));
    f.reader.setServerType(QStringLiteral("MySQL"));
    f.reader.setRegPath(QStringLiteral("Software\\Caller"));
    f.reader.setSchema(QStringLiteral("s"));
    f.reader.setSsLCaCert(QStringLiteral("/ca.pem"));
    f.reader.setSslCert(QStringLiteral("/cert.pem"));
    f.reader.setSslCipherList(QStringLiteral("HIGH"));
    f.reader.setSslKey(QStringLiteral("/key.pem"));
    f.reader.setSslMode(QStringLiteral("Require"));
    f.reader.setClientLibrary(QStringLiteral("/lib/sqlcipher.so"));
    f.reader.setEncryptionAlgorithm(QStringLiteral("AES256"));
    f.reader.setEncryptionKey(QStringLiteral("k"));
    f.reader.setAppHandle(12);
    f.load(QStringLiteral("db.example"), QStringLiteral("shop"), 3306);
    QCOMPARE(f.reader.TableCount(), 1);
    // Set by hand because the load succeeded; without it the check for an empty Error() after
    // unloading would prove nothing.
    f.reader.setError(QStringLiteral("left over"));

    f.reader.UnLoadDb();
    QCOMPARE(f.reader.TableCount(), 0);
    QCOMPARE(f.reader.DatabaseNames(), QString());
    QCOMPARE(f.reader.Error(), QString());
    QCOMPARE(f.reader.ServerType(), QString());
    // The name is gone but the flags still describe the last kind. Emptying the name through
    // setServerType() would have turned them into ODBC.
    QCOMPARE(flagText(f.reader), QStringLiteral("MySQL"));
    // Unloading puts the version back to "0", whereas a load that fails to open keeps the earlier
    // one; see openFailureKeepsListsEmpty().
    QCOMPARE(f.reader.ServerVersion(), QStringLiteral("0"));
    QCOMPARE(f.reader.DbQuote(), QString());
    QCOMPARE(f.reader.Schema(), QString());
    QCOMPARE(f.reader.RegPath(), QString());
    QCOMPARE(f.reader.host(), QString());
    QCOMPARE(f.reader.databaseName(), QString());
    QCOMPARE(f.reader.user(), QString());
    QCOMPARE(f.reader.port(), 0);
    QCOMPARE(f.reader.connectionMethod(), QString());
    QCOMPARE(f.reader.encoding(), QString());
    for (const QString& ssl : {f.reader.SsLCaCert(), f.reader.SslCert(), f.reader.SslCipherList(),
                               f.reader.SslKey(), f.reader.SslMode()})
        QCOMPARE(ssl, QString());
    // What UnLoadDb leaves alone.
    QCOMPARE(f.reader.ClientLibrary(), QStringLiteral("/lib/sqlcipher.so"));
    QCOMPARE(f.reader.EncryptionAlgorithm(), QStringLiteral("AES256"));
    QCOMPARE(f.reader.EncryptionKey(), QStringLiteral("k"));
    QCOMPARE(f.reader.appHandle(), 12);
    // RegPath() of the reader is empty by now, yet the data module still holds the path that was
    // set before the load.
    QCOMPARE(f.reader.dataModule().FRegistryPath, QStringLiteral("Software\\Caller"));
}

void TestSchemaReader::tableIndexOutOfRange()
{
    Fixture f(DbKind::SQLite);
    f.runner.answer(QStringLiteral("FROM sqlite_master"), rows({"name", "type"}, {{"a", "table"}}));
    f.reader.setServerType(QStringLiteral("SQLite"));
    f.load(QStringLiteral("/x.db"), {});
    QCOMPARE(f.reader.TableName(0), QStringLiteral("a"));
    // With one table the only valid index is 0. One past the end and a negative index both have to
    // throw instead of returning an empty text.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.reader.TableName(1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.reader.TableType(-1));
}

void TestSchemaReader::tableExistsIgnoresCase()
{
    Fixture f(DbKind::SQLite);
    // The second name begins with a capital letter outside ASCII, so the comparison has to fold
    // case for Unicode and not just for A to Z.
    f.runner.answer(QStringLiteral("FROM sqlite_master"),
                    rows({"name", "type"}, {{"Orders", "table"}, {"\u00c9tats", "table"}}));
    f.reader.setServerType(QStringLiteral("SQLite"));
    // Asked before the load, while the list is still empty: the answer is false, not an exception.
    QVERIFY(!f.reader.TableExists(QStringLiteral("orders")));
    f.load(QStringLiteral("/x.db"), {});
    QVERIFY(f.reader.TableExists(QStringLiteral("orders")));
    QVERIFY(f.reader.TableExists(QStringLiteral("ORDERS")));
    QVERIFY(f.reader.TableExists(QStringLiteral("\u00e9tats")));
    // Part of a name is no match, and neither is a null string.
    QVERIFY(!f.reader.TableExists(QStringLiteral("order")));
    QVERIFY(!f.reader.TableExists(QString()));
}

// Without a database name the load lists databases instead of tables. The optional settings are
// filled in beforehand to show which of them reach the opener for this kind.
void TestSchemaReader::mySqlDatabases()
{
    Fixture f(DbKind::MySQL);
    f.runner.answer(QStringLiteral("SHOW DATABASES"), rows({"Database"}, {{"information_schema"}, {"shop"}}));
    f.reader.setServerType(QStringLiteral("MySQL"));
    f.reader.setSsLCaCert(QStringLiteral("/ca.pem"));
    f.reader.setSslCert(QStringLiteral("/cert.pem"));
    f.reader.setSslCipherList(QStringLiteral("HIGH"));
    f.reader.setSslKey(QStringLiteral("/key.pem"));
    f.reader.setSslMode(QStringLiteral("Require"));
    f.reader.setClientLibrary(QStringLiteral("/lib/x.so"));
    // Left as if by an earlier tunnelled connection, so that the check at the end can see the
    // direct load remove it.
    f.reader.dataModule().HttpUrl = QStringLiteral("http://old.tunnel/");
    f.load(QStringLiteral("db.example"), QStringLiteral("  "), 3307);
    QCOMPARE(f.reader.Error(), QString());
    // Each name is followed by CR and LF, the last one too, so splitting the text at line ends
    // yields an empty piece at the end.
    QCOMPARE(f.reader.DatabaseNames(), QStringLiteral("information_schema\r\nshop\r\n"));
    QCOMPARE(f.reader.TableCount(), 0);
    QCOMPARE(f.runner.statements(), QStringList({"SHOW DATABASES"}));
    QCOMPARE(f.opens.size(), 1);
    // MySQL gets no SSL mode and no client library; the direct method clears the
    // tunnel; a name of blanks is no database.
    QCOMPARE(openText(f.opens.first()),
             QStringList({"MySQL", "db.example", "3307", "ann", "s3cret", "", "", "/ca.pem", "/cert.pem",
                          "HIGH", "/key.pem", "", "", "", ""}));
    QCOMPARE(f.reader.dataModule().HttpUrl, QString());
    // The pump runs once during this load. The re-entrancy tests rely on its being called at all.
    QCOMPARE(f.pumps, 1);
}

// SHOW FULL TABLES is used from 5.0.2 on, so the first two rows sit on either side of the limit,
// as 50001 and 50002. Below it no type column is available and the types stay empty. The third row
// is 101106, which sorts before 50002 as text, so the versions have to be compared as numbers.
void TestSchemaReader::mySqlTables_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("types");
    QTest::newRow("5.0.1") << "5.0.1"
                           << "SHOW TABLES" << QStringList({"", "", ""});
    QTest::newRow("5.0.2") << "5.0.2"
                           << "SHOW FULL TABLES" << QStringList({"TABLE", "VIEW", "TABLE"});
    QTest::newRow("10.11") << "10.11.6-MariaDB"
                           << "SHOW FULL TABLES" << QStringList({"TABLE", "VIEW", "TABLE"});
}

void TestSchemaReader::mySqlTables()
{
    QFETCH(QString, version);
    QFETCH(QString, statement);
    QFETCH(QStringList, types);
    Fixture f(DbKind::MySQL, version);
    // The lower-case "view" has to become VIEW, so case is ignored, but "SYSTEM VIEW" becomes
    // TABLE, so the word must be the whole text. Everything that is not a view is reported as a
    // table.
    const QList<QVariantList> handWritten{
        {"orders", "BASE TABLE"}, {"big_orders", "view"}, {"stats", "SYSTEM VIEW"}};
    // Both answers are prepared for each row, and the version alone decides which is used. Neither
    // fragment occurs in the other statement, so they cannot be mixed up.
    f.runner.answer(QStringLiteral("SHOW FULL TABLES"), rows({"Tables_in_shop", "Table_type"}, handWritten));
    f.runner.answer(QStringLiteral("SHOW TABLES"),
                    rows({"Tables_in_shop"}, {{"orders"}, {"big_orders"}, {"stats"}}));
    f.reader.setServerType(QStringLiteral("MySQL"));
    f.load(QStringLiteral("db"), QStringLiteral("shop"), 0);
    QCOMPARE(f.reader.Error(), QString());
    QCOMPARE(f.runner.statements(), QStringList({statement}));
    QCOMPARE(f.tableNames(), QStringList({"orders", "big_orders", "stats"}));
    QCOMPARE(f.tableTypes(), types);
    QCOMPARE(f.reader.DatabaseNames(), QString());
    QCOMPARE(f.opens.first().Port, QStringLiteral("0"));
    QCOMPARE(f.opens.first().Database, QStringLiteral("shop"));
}

// A server of this kind can't be asked without connecting to some database, so "postgres" is
// opened when none is named. Schema and SSL mode are passed to the opener here, whereas the MySQL
// load leaves its SSL mode out.
void TestSchemaReader::postgreSqlDatabases()
{
    Fixture f(DbKind::PostgreSQL, QStringLiteral("15.4"));
    f.runner.answer(QStringLiteral("FROM pg_database"), rows({"datname"}, {{"postgres"}, {"shop"}}));
    f.reader.setServerType(QStringLiteral("PostgreSQL"));
    f.reader.setSchema(QStringLiteral("sales"));
    f.reader.setSslMode(QStringLiteral("Require"));
    f.load(QStringLiteral("pg.example"), QString(), 5433);
    QCOMPARE(f.reader.Error(), QString());
    QCOMPARE(
        f.runner.statements(),
        QStringList(
            {"SELECT datname FROM pg_database WHERE datname NOT IN ('template0','template1') ORDER BY 1"}));
    QCOMPARE(f.reader.DatabaseNames(), QStringLiteral("postgres\r\nshop\r\n"));
    QCOMPARE(openText(f.opens.first()),
             QStringList({"PostgreSQL", "pg.example", "5433", "ann", "s3cret", "postgres", "sales", "", "",
                          "", "", "Require", "", "", ""}));
}

void TestSchemaReader::postgreSqlTables_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<int>("filterPlaces");
    QTest::addColumn<bool>("materialisedViews");
    QTest::newRow("9.4, all schemas") << "9.4.1"
                                      << "" << QVariantList() << 0 << true;
    QTest::newRow("9.4, two schemas") << "12.3"
                                      << " a , ,b," << QVariantList({"a", "b"}) << 3 << true;
    QTest::newRow("9.3, one schema") << "9.3.25"
                                     << "public" << QVariantList({"public"}) << 2 << false;
    QTest::newRow("7.3") << "7.3.0"
                         << "" << QVariantList() << 0 << false;
}

void TestSchemaReader::postgreSqlTables()
{
    QFETCH(QString, version);
    QFETCH(QString, schema);
    QFETCH(QVariantList, params);
    QFETCH(int, filterPlaces);
    QFETCH(bool, materialisedViews);
    Fixture f(DbKind::PostgreSQL, version);
    // "odd" carries a lower-case view, which stays a TABLE for this kind, unlike for MySQL and
    // SQLite, where case does not matter.
    f.runner.answer(QStringLiteral("FROM pg_tables"),
                    rows({"tablename", "tabletype", "schemaname"},
                         {{"orders", "TABLE", "a"}, {"order_view", "VIEW", "b"}, {"odd", "view", "a"}}));
    f.reader.setServerType(QStringLiteral("PostgreSQL"));
    f.reader.setSchema(schema);
    f.load(QStringLiteral("pg"), QStringLiteral("shop"), 5432);
    QCOMPARE(f.reader.Error(), QString());
    QCOMPARE(f.runner.calls().size(), 1);
    const QString sql = f.runner.calls().first().sql;
    // The names are bound once although the filter occurs two or three times, because numbered
    // placeholders such as $1 can be used again within one statement.
    QCOMPARE(f.runner.calls().first().params, params);
    QCOMPARE(sql.count(QStringLiteral("schemaname IN ($1")), filterPlaces);
    if (params.size() == 2)
        QCOMPARE(sql.count(QStringLiteral("schemaname IN ($1,$2) ")), filterPlaces);
    QCOMPARE(sql.contains(QLatin1String("pg_matviews")), materialisedViews);
    // The backslash makes the underscore an ordinary character; in LIKE a bare one would match any
    // character, and a name such as pgadmin would be shut out too.
    QVERIFY(sql.contains(QLatin1String("NOT LIKE 'pg\\_%'")));
    // The percent sign must arrive single, with no doubling left over from building the text.
    QVERIFY(!sql.contains(QLatin1String("%%")));
    QVERIFY(sql.contains(QLatin1String("schemaname NOT IN ('pg_catalog','information_schema')")));

    QCOMPARE(f.tableNames(), QStringList({"orders", "order_view", "odd"}));
    // Only the exact text VIEW makes a view.
    QCOMPARE(f.tableTypes(), QStringList({"TABLE", "VIEW", "TABLE"}));
    QCOMPARE(f.schemas(), QStringList({"a", "b", "a"}));
}

void TestSchemaReader::postgreSqlSchemaNamesAreBound()
{
    Fixture f(DbKind::PostgreSQL, QStringLiteral("15.4"));
    f.runner.answer(QStringLiteral("FROM pg_tables"), rows({"tablename", "tabletype", "schemaname"}, {}));
    f.reader.setServerType(QStringLiteral("PostgreSQL"));
    // Contains a quote, a bracket and a comment sign, but no comma, so the list still splits into
    // exactly two names.
    const QString hostile = QStringLiteral("x') OR 1=1 --");
    f.reader.setSchema(QStringLiteral("o'brien,") + hostile);
    f.load(QStringLiteral("pg"), QStringLiteral("shop"));
    QCOMPARE(f.reader.Error(), QString());
    const auto call = f.runner.calls().first();
    // Both names have to arrive unchanged as parameters, while the statement itself contains
    // nothing of them. Pasting a name into the SQL text would break at its first quote.
    QCOMPARE(call.params, QVariantList({"o'brien", hostile}));
    QVERIFY(!call.sql.contains(QLatin1String("brien")));
    QVERIFY(!call.sql.contains(QLatin1String("OR 1=1")));
}

// For this kind the database argument is taken as the schema, and the host text carries the whole
// address. The schema is handled in two spellings: as given in the reader and its entries, in
// capitals when it is bound to the statement.
void TestSchemaReader::oracleTables()
{
    Fixture f(DbKind::Oracle, QStringLiteral("19.3.0.0.0"));
    f.runner.answer(QStringLiteral("FROM ALL_TABLES"),
                    rows({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
                         {{QVariant(), "SCOTT", "BONUS", "TABLE"},
                          {QVariant(), "SCOTT", "DEPT", "TABLE"},
                          {QVariant(), "SCOTT", "EMP_VIEW", "VIEW"}}));
    f.reader.setServerType(QStringLiteral("Oracle"));
    f.load(QStringLiteral("orahost:1521/ORCL"), QStringLiteral("scott"), 1521);
    QCOMPARE(f.reader.Error(), QString());
    // The port argument of 1521 is not passed on; the opener gets -1. The name given as database
    // fills both the database and the schema position.
    QCOMPARE(openText(f.opens.first()), QStringList({"Oracle", "orahost:1521/ORCL", "-1", "ann", "s3cret",
                                                     "scott", "scott", "", "", "", "", "", "", "", ""}));
    // No schema was set beforehand, so this value comes from the database argument of the load.
    QCOMPARE(f.reader.Schema(), QStringLiteral("scott"));
    QCOMPARE(f.tableNames(), QStringList({"BONUS", "DEPT", "EMP_VIEW"}));
    QCOMPARE(f.tableTypes(), QStringList({"TABLE", "TABLE", "VIEW"}));
    // Entries take the reader's schema text.
    QCOMPARE(f.schemas(), QStringList({"scott", "scott", "scott"}));
    const auto call = f.runner.calls().first();
    QVERIFY(call.sql.contains(QLatin1String("ALL_VIEWS")));
    // Bound twice, once for the tables and once for the views. In capitals, because Oracle stores
    // names that were created without quotes that way.
    QCOMPARE(call.params, QVariantList({"SCOTT", "SCOTT"}));
    QVERIFY(!call.sql.contains(QLatin1String("SCOTT")));
    QCOMPARE(f.reader.DatabaseNames(), QString());
}

// Without a database name the users are listed, as they are what this kind has in place of
// databases. The reader's own schema is neither sent to the opener nor changed.
void TestSchemaReader::oracleUsers()
{
    Fixture f(DbKind::Oracle, QStringLiteral("19.3.0.0.0"));
    f.runner.answer(QStringLiteral("FROM ALL_USERS"), rows({"USERNAME"}, {{"HR"}, {"SCOTT"}}));
    f.reader.setServerType(QStringLiteral("ORACLE"));
    f.reader.setSchema(QStringLiteral("kept"));
    f.load(QStringLiteral("orcl"), QString());
    QCOMPARE(f.reader.Error(), QString());
    QCOMPARE(f.runner.statements(), QStringList({"SELECT USERNAME FROM ALL_USERS WHERE USERNAME NOT IN "
                                                 "('SYS','SYSTEM','DBSNMP','OUTLN') ORDER BY 1"}));
    QCOMPARE(f.reader.DatabaseNames(), QStringLiteral("HR\r\nSCOTT\r\n"));
    QCOMPARE(f.opens.first().Schema, QString());
    QCOMPARE(f.reader.Schema(), QStringLiteral("kept"));
}

void TestSchemaReader::oracleLiveHasNoClient()
{
    // Built without the Fixture, so the reader's real opening step runs. The pump is set to an
    // empty function, and the load has to cope with that.
    SchemaReader reader;
    reader.setMessagePump({});
    reader.setServerType(QStringLiteral("Oracle"));
    reader.LoadDb(QStringLiteral("orcl"), QStringLiteral("SCOTT"), QStringLiteral("scott"),
                  QStringLiteral("tiger"), 0, QStringLiteral("Direct"), {}, {}, {});
    // The message has to name the kind and say that it is not available, and it must not contain
    // the password that was passed in.
    QVERIFY2(reader.Error().contains(QLatin1String("Oracle")), qPrintable(reader.Error()));
    QVERIFY2(reader.Error().contains(QLatin1String("not available")), qPrintable(reader.Error()));
    QVERIFY(!reader.Error().contains(QLatin1String("tiger")));
    QCOMPARE(reader.TableCount(), 0);
}

// An empty schema means no filter and no parameters; a given one is bound as the single parameter.
void TestSchemaReader::sqlServerTables_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QVariantList>("params");
    QTest::newRow("every schema") << "" << QVariantList();
    QTest::newRow("dbo only") << "dbo" << QVariantList({"dbo"});
}

void TestSchemaReader::sqlServerTables()
{
    QFETCH(QString, schema);
    QFETCH(QVariantList, params);
    Fixture f(DbKind::SqlServer, QStringLiteral("15.00.2000"));
    // The runner returns these three rows for both data rows, so the sales table is expected even
    // when dbo is asked for. Restricting the schemas is left to the statement; the reader does not
    // filter the result a second time.
    f.runner.answer(QStringLiteral("FROM INFORMATION_SCHEMA.TABLES"),
                    rows({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
                         {{"shop", "dbo", "Orders", "TABLE"},
                          {"shop", "dbo", "OrderTotals", "VIEW"},
                          {"shop", "sales", "Leads", "TABLE"}}));
    f.reader.setServerType(QStringLiteral("Microsoft SQL Server"));
    f.reader.setSchema(schema);
    f.load(QStringLiteral("mssql"), QStringLiteral("shop"), 1433);
    QCOMPARE(f.reader.Error(), QString());
    // Each part is written with at least two digits, so a four-digit build number stays whole.
    QCOMPARE(f.reader.ServerVersion(), QStringLiteral("15002000"));
    // The provider is the fixed name "SQL Server", not the longer server type that was set.
    QCOMPARE(openText(f.opens.first()), QStringList({"SQL Server", "mssql", "1433", "ann", "s3cret", "shop",
                                                     schema, "", "", "", "", "", "", "", ""}));
    QCOMPARE(f.runner.calls().first().params, params);
    QCOMPARE(f.tableNames(), QStringList({"Orders", "OrderTotals", "Leads"}));
    QCOMPARE(f.tableTypes(), QStringList({"TABLE", "VIEW", "TABLE"}));
    QCOMPARE(f.schemas(), QStringList({"dbo", "dbo", "sales"}));
    QCOMPARE(f.reader.DbQuote(), QStringLiteral("["));
}

void TestSchemaReader::sqlServerDatabases()
{
    Fixture f(DbKind::SqlServer, QStringLiteral("15.00.2000"));
    // The statement that is sent has a lower-case from, so the runner must find this fragment
    // without regard to case.
    f.runner.answer(QStringLiteral("FROM sys.databases"), rows({"name"}, {{"shop"}, {"stock"}}));
    f.reader.setServerType(QStringLiteral("SQL Server"));
    f.load(QStringLiteral("mssql"), QString());
    QCOMPARE(f.reader.Error(), QString());
    // The four system databases are left out by the statement itself, so the reader can take over
    // the names as they come.
    QCOMPARE(f.runner.statements(),
             QStringList({"select name from sys.databases WHERE name NOT IN ('master', "
                          "'tempdb', 'model', 'msdb') ORDER BY name"}));
    QCOMPARE(f.reader.DatabaseNames(), QStringLiteral("shop\r\nstock\r\n"));
}

void TestSchemaReader::sqliteTables()
{
    Fixture f(DbKind::SQLite, QStringLiteral("3.40.1"));
    // The third type is in capitals: it has to be recognised as a view just like the lower-case
    // one, and the reader returns both as VIEW.
    f.runner.answer(QStringLiteral("FROM sqlite_master"),
                    rows({"name", "type"}, {{"orders", "table"}, {"totals", "view"}, {"Stats", "VIEW"}}));
    f.reader.setServerType(QStringLiteral("SQLite"));
    f.reader.setClientLibrary(QStringLiteral("/lib/sqlcipher.so"));
    f.reader.setEncryptionKey(QStringLiteral("k"));
    // The database name is ignored: the file is the host.
    f.load(QStringLiteral("/data/shop.db"), QString(), 99);
    QCOMPARE(f.reader.Error(), QString());
    QCOMPARE(f.runner.statements(), QStringList({"SELECT name, type FROM sqlite_master WHERE NOT (name LIKE "
                                                 "'sqlite_%') AND (type = 'table' OR type = 'view')"}));
    // Besides the provider only the file is passed, in the position of the database. Server, port,
    // user and password stay empty although the load was given them, and so do the client library
    // and the key set above.
    QCOMPARE(openText(f.opens.first()),
             QStringList({"SQLite", "", "", "", "", "/data/shop.db", "", "", "", "", "", "", "", "", ""}));
    QCOMPARE(f.tableNames(), QStringList({"orders", "totals", "Stats"}));
    QCOMPARE(f.tableTypes(), QStringList({"TABLE", "VIEW", "VIEW"}));
    // The entries do have their info, otherwise the marker text would appear here; only the schema
    // in it is empty.
    QCOMPARE(f.schemas(), QStringList({"", "", ""}));
    QCOMPARE(f.reader.DatabaseNames(), QString());
}

void TestSchemaReader::odbcKindUsesTheDriverManager()
{
    // The connection string goes to the driver manager, never to the data
    // module's opener; a source that does not exist gives its message without
    // the string or its password.
    for (const QString& database : {QString(), QStringLiteral("shop")}) {
        // A new fixture for each name, with and without a database, so that nothing left by the
        // first round can influence the second.
        Fixture f(DbKind::Odbc);
        f.reader.setServerType(QStringLiteral("Microsoft Access"));
        f.load(QStringLiteral("DSN=NoSuchShop;UID=ann;PWD=Pa55word"), database);
        QVERIFY(!f.reader.Error().isEmpty());
        QVERIFY2(!f.reader.Error().contains(QLatin1String("Pa55word")), qPrintable(f.reader.Error()));
        // Passes only if the message has no blanks or line ends around it.
        QCOMPARE(f.reader.Error(), f.reader.Error().trimmed());
        QVERIFY(f.opens.isEmpty());
        QVERIFY(f.runner.calls().isEmpty());
        QCOMPARE(f.reader.TableCount(), 0);
        // The failed attempt must not leave the connection object open.
        QVERIFY(!f.reader.dataModule().ADOConnection1.isOpen());
    }
}

// Three loads on one reader: one that works, one that cannot open, and one that works again. This
// shows what a failed open clears, what it keeps, and that the reader can still be used
// afterwards.
void TestSchemaReader::openFailureKeepsListsEmpty()
{
    Fixture f(DbKind::MySQL, QStringLiteral("8.0.31"));
    f.runner.answer(QStringLiteral("SHOW FULL TABLES"),
                    rows({"Tables_in_shop", "Table_type"}, {{"t", "BASE TABLE"}}));
    f.reader.setServerType(QStringLiteral("MySQL"));
    f.load(QStringLiteral("db"), QStringLiteral("shop"));
    QCOMPARE(f.reader.TableCount(), 1);
    QCOMPARE(f.reader.ServerVersion(), QStringLiteral("80031"));

    // Blanks and line ends are put around the message because errors from opening are expected to
    // be trimmed.
    f.openFailure = QStringLiteral(" \r\nAccess denied for user 'ann'@'host' (using password: YES)\r\n ");
    f.load(QStringLiteral("db"), QStringLiteral("shop"));
    QCOMPARE(f.reader.Error(), QStringLiteral("Access denied for user 'ann'@'host' (using password: YES)"));
    // The first load had listed a table, so the zero shows that the old list is dropped even when
    // the new load gets no further than opening.
    QCOMPARE(f.reader.TableCount(), 0);
    QCOMPARE(f.reader.DatabaseNames(), QString());
    // The version of the earlier load stays.
    QCOMPARE(f.reader.ServerVersion(), QStringLiteral("80031"));
    // Still the one statement of the first load: after a failed open nothing is sent to the
    // server.
    QCOMPARE(f.runner.statements().size(), 1);

    // The next successful load clears the error.
    f.openFailure.clear();
    f.load(QStringLiteral("db"), QStringLiteral("shop"));
    QCOMPARE(f.reader.Error(), QString());
}

void TestSchemaReader::listingFailureKeepsWhatWasRead()
{
    Fixture f(DbKind::PostgreSQL, QStringLiteral("15.4"));
    // The blanks around this message are deliberate: unlike an error from opening, one from the
    // listing keeps them.
    f.runner.fail(QStringLiteral("FROM pg_tables"), QStringLiteral(" permission denied for pg_tables "));
    f.reader.setServerType(QStringLiteral("PostgreSQL"));
    f.load(QStringLiteral("pg"), QStringLiteral("shop"));
    // A failure after opening is reported as it came.
    QCOMPARE(f.reader.Error(), QStringLiteral(" permission denied for pg_tables "));
    QCOMPARE(f.reader.TableCount(), 0);
    // The version is taken over before the tables are listed, so it is already present when the
    // listing fails: 15, 04, 00.
    QCOMPARE(f.reader.ServerVersion(), QStringLiteral("150400"));
    // The query has to be closed on the way out of a failure too, not just after the rows have
    // been read.
    QVERIFY(!f.reader.dataModule().UniQuery1.active());
}

void TestSchemaReader::reentrantUnloadDuringRead()
{
    Fixture f(DbKind::SQLite);
    f.runner.answer(QStringLiteral("FROM sqlite_master"), rows({"name", "type"}, {{"a", "table"}}));
    f.reader.setServerType(QStringLiteral("SQLite"));
    // Unloads the reader from within its own load. When the pump returns, the load has to notice
    // that its state was taken away and stop without listing.
    f.onPump = [&f] { f.reader.UnLoadDb(); };
    f.load(QStringLiteral("/x.db"), {});
    // The unload that ran in between is the last word: nothing is listed afterwards.
    QCOMPARE(f.reader.TableCount(), 0);
    QCOMPARE(f.reader.Error(), QString());
    QCOMPARE(f.reader.ServerType(), QString());
    // No listing was sent at all, which also shows that the pump runs before the tables are asked
    // for.
    QVERIFY(f.runner.calls().isEmpty());
}

void TestSchemaReader::reentrantLoadDuringRead()
{
    Fixture f(DbKind::SQLite);
    f.runner.answer(QStringLiteral("FROM sqlite_master"),
                    rows({"name", "type"}, {{"a", "table"}, {"b", "view"}}));
    f.reader.setServerType(QStringLiteral("SQLite"));
    // The inner load calls the pump as well, so without this flag it would start another load each
    // time and never come to an end.
    bool nested = false;
    f.onPump = [&f, &nested] {
        if (nested)
            return;
        nested = true;
        f.load(QStringLiteral("/second.db"), {});
    };
    f.load(QStringLiteral("/first.db"), {});
    // The load started in between is the one whose list stands, once, not mixed.
    QCOMPARE(f.tableNames(), QStringList({"a", "b"}));
    QCOMPARE(f.reader.host(), QStringLiteral("/second.db"));
    // Both loads open a connection, but just one listing is sent: the inner load finishes its
    // work, and the outer one finds itself replaced and gives up. Two listings would show up here,
    // or as doubled names above.
    QCOMPARE(f.runner.calls().size(), 1);
    QCOMPARE(f.opens.size(), 2);
}

// Creates an application object without a GUI, which is enough for the event handling that sockets
// and the message pump need. The .moc file is included below because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSchemaReader)
#include "tst_schemareader.moc"
