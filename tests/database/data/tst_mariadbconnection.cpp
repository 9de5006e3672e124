// MariaDB through libmariadb, against the test server of scripts/test.sh.

#include "database/data/dmunidac.h"
#include "database/data/metadata.h"
#include "datatestsupport.h"

#include <QtTest>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace data;

namespace {

// A server that speaks just enough of the MySQL protocol to greet a client without offering TLS
// and to accept its login, as an old or misconfigured server would.
class PlainGreetingServer
{
public:
    // Binding to port 0 lets the system pick a free port, which getsockname then reports. If a
    // step fails, the port stays 0 and no thread starts, so tests check port() before they
    // connect. The thread starts after listen, and a client that connects early simply waits in
    // the queue.
    PlainGreetingServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting the listener down wakes an accept that is still waiting; without it the join could
    // block forever. A client already accepted is different: serve() stays in its read loop until
    // that client closes. Tests therefore declare the data module after this server, so that it is
    // destroyed first.
    ~PlainGreetingServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        // After a failed constructor there is no thread, and joining one that is not joinable
        // would throw.
        if (m_thread.joinable())
            m_thread.join();
    }
    int port() const { return m_port; }

private:
    // Puts the MySQL packet header in front of the payload: three length bytes, lowest first, then
    // the sequence number. The 81-byte greeting below starts with 51 00 00 00 in hexadecimal.
    // MSG_NOSIGNAL keeps a client that has already gone from ending the test process with SIGPIPE.
    static void sendPacket(int socket, const QByteArray& payload, char sequence)
    {
        QByteArray packet;
        packet += char(payload.size() & 0xff);
        packet += char((payload.size() >> 8) & 0xff);
        packet += char((payload.size() >> 16) & 0xff);
        packet += sequence;
        packet += payload;
        (void)::send(socket, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL);
    }

    // Serves a single client on the background thread: greeting, login, acceptance, then silence.
    // A client that insists on TLS may leave after the greeting; the read then returns nothing and
    // no acceptance is sent.
    void serve()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        // Long password, found rows, long flag, connect with db, protocol 4.1, transactions, secure
        // connection, multi results, plugin auth: everything but SSL (0x800).
        const quint32 capabilities = 0x1 | 0x2 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x20000 | 0x80000;
        QByteArray greeting;
        // Protocol version 10, the first byte of the handshake.
        greeting += char(10);
        // The length of 14 takes in the terminating zero after the 13 characters, which the
        // protocol needs to end the version text.
        greeting += QByteArray("10.11.0-plain", 14);
        // Connection id 1 in four bytes, lowest first. The explicit length keeps the zero bytes,
        // which would otherwise end the string.
        greeting += QByteArray("\x01\x00\x00\x00", 4);
        // The first 8 bytes of the login challenge; the other 12 follow further down, because the
        // protocol splits it.
        greeting += QByteArray("abcdefgh");
        greeting += char(0);
        // The capability bits add up to 0xAA20F. They travel in two halves, each with its low byte
        // first: 0F A2 here, and 0A 00 after the status field.
        greeting += char(capabilities & 0xff);
        greeting += char((capabilities >> 8) & 0xff);
        greeting += char(45); // utf8mb4
        // Server status 0x0002, autocommit on.
        greeting += QByteArray("\x02\x00", 2);
        greeting += char((capabilities >> 16) & 0xff);
        greeting += char((capabilities >> 24) & 0xff);
        // Length of the whole challenge: 8 + 12 bytes and the closing zero make 21.
        greeting += char(21);
        greeting += QByteArray(10, '\0');
        greeting += QByteArray("ijklmnopqrst");
        greeting += char(0);
        greeting += QByteArray("mysql_native_password", 22);
        sendPacket(client, greeting, 0);
        char buffer[4096];
        // Whatever the login holds, it is answered with an OK packet: no affected rows, no insert
        // id, autocommit status, no warnings. The sequence number is 2 because the greeting was 0
        // and the client's login 1.
        if (::recv(client, buffer, sizeof(buffer), 0) > 0)
            sendPacket(client, QByteArray("\x00\x00\x00\x02\x00\x00\x00", 7), 2);
        // Reads and drops further data so that the link stays up until the client closes it.
        // Nothing is answered, so a test must not run a query on this server.
        while (::recv(client, buffer, sizeof(buffer), 0) > 0) {
        }
        ::close(client);
    }

    int m_listener = -1;
    // Stays 0 until the server is listening.
    int m_port = 0;
    std::thread m_thread;
};

} // namespace

// Every test function, and every data row, gets its own scratch database, a new item table and an
// open connection from init(). Tests of Open use a separate data module with its own link.
class TestMariaDbConnection : public QObject
{
    Q_OBJECT

private:
    // Empty when no test server is available.
    std::optional<TestServer> m_server;
    std::unique_ptr<ScratchArea> m_scratch;
    Connection m_connection;

private slots:
    // The server is dereferenced right after the macro, so the macro has to leave this function
    // when there is none.
    void init()
    {
        m_server = mariaDbServer();
        TAVRIN_REQUIRE_SERVER(m_server, "MariaDB");
        m_scratch = std::make_unique<ScratchArea>(DbKind::MySQL, *m_server);
        ConnectionSettings settings = m_scratch->settings(*m_server);
        // Set by hand because these settings do not pass through connectionSettings; the test of
        // lost connections depends on it.
        settings.reconnectOnLoss = true;
        m_connection.open(settings);
        // The columns are chosen to give columnFlags one case each, and metadataRows counts on
        // this being the only table and on its two unique indexes. A change here has to be carried
        // over to both.
        m_connection.execute(R"(
            CREATE TABLE item (
                id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
                code VARCHAR(10) NOT NULL UNIQUE,
                status ENUM('active', 'closed') DEFAULT 'active',
                tags SET('red', 'green'),
                qty INT(5) ZEROFILL,
                raw VARBINARY(16),
                note VARCHAR(20) CHARACTER SET utf8mb4,
                body TEXT,
                picture BLOB,
                price DECIMAL(10, 2),
                made DATETIME,
                k INT,
                INDEX (k)))");
    }

    // The connection closes before the scratch area it works in is released. This also runs after
    // a skipped init(), when there is no scratch area to release.
    void cleanup()
    {
        m_connection.close();
        m_scratch.reset();
    }

    void valuesRoundTripBothProtocols()
    {
        // Both kinds of quotes, a comment start and a non-ASCII letter would break or change the
        // statement if the value were pasted into it unescaped.
        const QString note = "Zoë \"quoted\" ' -- x";
        const QByteArray picture(3000, '\x7f');
        QCOMPARE(
            m_connection.execute("INSERT INTO item (code, note, picture, price, made, raw, qty) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                                 {"c1", note, picture, "12.34", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)),
                                  QByteArray("\x00\x01", 2), 7}),
            qint64(1));
        // Without parameters the text protocol runs, with them the prepared one: same values.
        const QueryResult text =
            m_connection.query("SELECT id, code, note, picture, price, made, raw, qty, body "
                               "FROM item WHERE code = 'c1'");
        const QueryResult prepared =
            m_connection.query("SELECT id, code, note, picture, price, made, raw, qty, body "
                               "FROM item WHERE code = ?",
                               {"c1"});
        QCOMPARE(text.rows.size(), 1);
        // Comparing complete rows lets the checks below look at the text result alone and still
        // hold for the prepared one.
        QCOMPARE(prepared.rows, text.rows);
        const QVariantList row = text.rows.first();
        QCOMPARE(row.at(0).toLongLong(), 1LL);
        QCOMPARE(row.at(2).toString(), note);
        QCOMPARE(row.at(3).toByteArray(), picture);
        // Compared as text, so that a detour through floating point would not go unnoticed.
        QCOMPARE(row.at(4).toString(), QString("12.34"));
        QCOMPARE(row.at(5).toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(row.at(6).toByteArray(), QByteArray("\x00\x01", 2));
        // The text protocol sends this ZEROFILL column padded, as 00007; the value must still be
        // the number 7.
        QCOMPARE(row.at(7).toLongLong(), 7LL);
        // The insert left body out, so it has to arrive as null and not as an empty string.
        QVERIFY(row.at(8).isNull());
        // The last argument limits the rows: 0 means none, not unlimited, although the table holds
        // one row.
        QCOMPARE(m_connection.query("SELECT code FROM item", {}, 0).rows.size(), 0);
    }

    // Each expected text lists the flags that must be set; a flag that is set but not listed fails
    // the row too.
    void columnFlags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // p primary, a auto-increment, u unique, m multiple, e enum, s set, z zerofill,
        // n unsigned, b binary, r required, o read-only
        QTest::newRow("auto-increment key") << "id"
                                            << "panr";
        QTest::newRow("unique") << "code"
                                << "ur";
        QTest::newRow("enum") << "status"
                              << "e";
        QTest::newRow("set") << "tags"
                             << "s";
        // The table never says UNSIGNED for this column; MySQL adds it to any ZEROFILL column.
        QTest::newRow("zerofill") << "qty"
                                  << "zn";
        QTest::newRow("binary charset") << "raw"
                                        << "b";
        // TEXT and BLOB arrive with the same native type, so the character set has to tell them
        // apart.
        QTest::newRow("text is not binary") << "body"
                                            << "";
        QTest::newRow("blob is binary") << "picture"
                                        << "b";
        QTest::newRow("indexed") << "k"
                                 << "m";
        // An expression has no table column behind it that could be written to.
        QTest::newRow("computed") << "total"
                                  << "o";
    }
    // Letters are appended in a fixed order, so expected texts must follow it: "panr" matches,
    // "rnap" would not.
    void columnFlags()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString sql =
            "SELECT id, code, status, tags, qty, raw, body, picture, k, price * 2 AS total FROM item";
        // The description before running and the one of a run agree.
        for (const QList<ColumnInfo>& columns :
             {m_connection.describe(sql), m_connection.query(sql).columns}) {
            const ColumnInfo& c = columnNamed(columns, name);
            QCOMPARE(c.name, name);
            QString flags;
            flags += c.primaryKey ? "p" : "";
            flags += c.autoIncrement ? "a" : "";
            flags += c.uniqueKey ? "u" : "";
            flags += c.multipleKey ? "m" : "";
            flags += c.isEnum ? "e" : "";
            flags += c.isSet ? "s" : "";
            flags += c.zerofill ? "z" : "";
            flags += c.isUnsigned ? "n" : "";
            flags += c.isBinary ? "b" : "";
            flags += c.required() ? "r" : "";
            flags += c.readOnly ? "o" : "";
            QCOMPARE(flags, expected);
        }
    }

    // The alias must change only the column's name; table, catalog and original column name still
    // lead back to the source.
    void columnFacts()
    {
        const QList<ColumnInfo> columns =
            m_connection.describe("SELECT i.note AS remark, i.status, i.body, i.raw, i.price FROM item i");
        const ColumnInfo& remark = columnNamed(columns, "remark");
        QCOMPARE(remark.baseTable, QString("item"));
        QCOMPARE(remark.baseColumn, QString("note"));
        QCOMPARE(remark.catalog, m_scratch->name());
        QCOMPARE(remark.nativeType, 253); // VAR_STRING
        // The server gives the length in bytes: 20 characters of utf8mb4 at up to 4 bytes each
        // make 80. The character length divides that back to 20.
        QCOMPARE(remark.length, qint64(80));
        QCOMPARE(remark.charLength, qint64(20));
        QVERIFY(remark.charsetNumber != mysqlBinaryCharset);
        QCOMPARE(columnNamed(columns, "status").nativeType, 254); // STRING with the ENUM flag
        QVERIFY(columnNamed(columns, "status").mysqlFlags & mysqlflag::Enum);
        // Native type 252 is shared with BLOB, yet the field becomes a memo because its character
        // set is not the binary one.
        QCOMPARE(columnNamed(columns, "body").nativeType, 252);
        QCOMPARE(columnNamed(columns, "body").fieldType, FieldType::WideMemo);
        QCOMPARE(columnNamed(columns, "raw").charsetNumber, mysqlBinaryCharset);
        QCOMPARE(columnNamed(columns, "raw").fieldType, FieldType::VarBytes);
        QCOMPARE(columnNamed(columns, "price").precision, 10);
        QCOMPARE(columnNamed(columns, "price").scale, 2);
    }

    // All three statements would visibly change the table if they ran: an extra row "ghost", no
    // rows at all, or an extra row "keptx".
    void describeDoesNotRunTheStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert") << "INSERT INTO item (code) VALUES ('ghost')";
        QTest::newRow("delete") << "DELETE FROM item";
        QTest::newRow("insert select") << "INSERT INTO item (code) SELECT concat(code, 'x') FROM item";
    }
    void describeDoesNotRunTheStatement()
    {
        QFETCH(QString, sql);
        // Without a row to begin with, a DELETE or INSERT SELECT that did run would leave no
        // trace.
        m_connection.execute("INSERT INTO item (code) VALUES ('kept')");
        // Statements without a result set have no columns to describe.
        QVERIFY(m_connection.describe(sql).isEmpty());
        QCOMPARE(m_connection.query("SELECT code FROM item").rows, QList<QVariantList>({{"kept"}}));
    }

    // The CA file is the eighth of Open's fifteen texts and the SSL mode, empty here, the twelfth.
    void tlsWithTheRightCa()
    {
        if (m_server->sslCa.isEmpty())
            QSKIP("no CA certificate of the test server");
        TdmUniDac dm;
        // Only the CA file: TLS with the server's certificate verified.
        dm.Open("MySQL", m_server->host, QString::number(m_server->port), m_server->user, m_server->password,
                m_server->database, "", m_server->sslCa, "", "", "", "", "", "", "");
        QVERIFY(dm.UniConnection1.usesTls());
        // Asks the server itself, whose cipher status is empty on a plain session, so the check
        // does not rest on usesTls() alone.
        dm.UniQuery1.open("SHOW SESSION STATUS LIKE 'Ssl_cipher'");
        QVERIFY(!dm.UniQuery1.fieldByName("Value").toString().isEmpty());
    }

    // The server offers TLS and the login is right, so the unrelated CA is what makes Open fail.
    // There must be no fallback to a plain link.
    void tlsWithAWrongCaFails()
    {
        if (m_server->sslWrongCa.isEmpty())
            QSKIP("no unrelated CA certificate");
        TdmUniDac dm;
        QVERIFY_THROWS_EXCEPTION(DataError, dm.Open("MySQL", m_server->host, QString::number(m_server->port),
                                                    m_server->user, m_server->password, m_server->database,
                                                    "", m_server->sslWrongCa, "", "", "", "", "", "", ""));
        QVERIFY(!dm.UniConnection1.isOpen());
    }

    // Each SSL mode against the test server, whose CA no system store holds.
    void sslModes_data()
    {
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("tls");
        // Qt Test builds the rows before init() runs, so m_server is not filled yet and the server
        // has to be looked up here. Without one the paths are empty and init() deals with the
        // rows.
        const auto server = mariaDbServer();
        const QString right = server ? server->sslCa : QString();
        const QString wrong = server ? server->sslWrongCa : QString();
        QTest::newRow("None, no files: plain") << "None"
                                               << "" << true << false;
        QTest::newRow("None, right CA: verified TLS") << "None" << right << true << true;
        QTest::newRow("Preferred, no files: encrypted") << "Preferred"
                                                        << "" << true << true;
        // The spelling with one r is accepted as well and must behave the same.
        QTest::newRow("Prefered, no files: encrypted") << "Prefered"
                                                       << "" << true << true;
        QTest::newRow("Required, no files: encrypted") << "Required"
                                                       << "" << true << true;
        // Required without a CA encrypts without checking who answers, as the row above shows.
        // Once a CA is given it is checked, so a wrong one ends the attempt.
        QTest::newRow("Required, wrong CA: the given CA is checked") << "Required" << wrong << false << false;
        QTest::newRow("VerifyCA, no CA: system authorities do not know it") << "VerifyCA"
                                                                            << "" << false << false;
        QTest::newRow("VerifyCA, right CA") << "VerifyCA" << right << true << true;
        QTest::newRow("VerifyCA, wrong CA") << "VerifyCA" << wrong << false << false;
        QTest::newRow("VerifyFull, no CA: system authorities do not know it") << "VerifyFull"
                                                                              << "" << false << false;
        QTest::newRow("VerifyFull, right CA") << "VerifyFull" << right << true << true;
    }
    void sslModes()
    {
        QFETCH(QString, sslMode);
        QFETCH(QString, ca);
        QFETCH(bool, connects);
        QFETCH(bool, tls);
        // Without both files, rows meant to carry a CA would run with an empty text and test a
        // different case.
        if (m_server->sslCa.isEmpty() || m_server->sslWrongCa.isEmpty())
            QSKIP("no CA certificates of the test server");
        TdmUniDac dm;
        // One call serves both branches, so the refused and the accepted rows differ in nothing
        // but their data.
        auto open = [&] {
            dm.Open("MySQL", m_server->host, QString::number(m_server->port), m_server->user,
                    m_server->password, m_server->database, "", ca, "", "", "", sslMode, "", "", "");
        };
        if (!connects) {
            QVERIFY_THROWS_EXCEPTION(DataError, open());
            QVERIFY(!dm.UniConnection1.isOpen());
            return;
        }
        open();
        QCOMPARE(dm.UniConnection1.usesTls(), tls);
        dm.UniQuery1.open("SHOW SESSION STATUS LIKE 'Ssl_cipher'");
        // The client's view and the server's cipher status must agree, for plain links as well as
        // encrypted ones.
        QCOMPARE(!dm.UniQuery1.fieldByName("Value").toString().isEmpty(), tls);
    }

    // Preferred is left out because it may fall back; these three modes must fail instead.
    void requiredTlsFailsAgainstAPlainServer_data()
    {
        QTest::addColumn<QString>("sslMode");
        QTest::newRow("Required") << "Required";
        QTest::newRow("VerifyCA") << "VerifyCA";
        QTest::newRow("VerifyFull") << "VerifyFull";
    }
    void requiredTlsFailsAgainstAPlainServer()
    {
        QFETCH(QString, sslMode);
        // Declared before the data module so that it outlives it; its destructor waits for the
        // client to close.
        PlainGreetingServer plain;
        QVERIFY(plain.port() > 0);
        TdmUniDac dm;
        try {
            dm.Open("MySQL", "127.0.0.1", QString::number(plain.port()), "someone", "secret", "", "", "", "",
                    "", "", sslMode, "", "", "");
            QFAIL("a plain server must not be accepted");
        } catch (const DataError& error) {
            // Since this server accepts any login, the message has to show that missing TLS was
            // the reason and not something else.
            QVERIFY2(error.message().contains("TLS") || error.message().contains("SSL"),
                     qPrintable(error.message()));
        }
        QVERIFY(!dm.UniConnection1.isOpen());
    }

    // The counterpart to the test above: the same server without TLS, but a mode that allows a
    // plain link. The made-up login works because the server never looks at it.
    void preferredFallsBackToAPlainServer()
    {
        PlainGreetingServer plain;
        QVERIFY(plain.port() > 0);
        TdmUniDac dm;
        dm.Open("MySQL", "127.0.0.1", QString::number(plain.port()), "someone", "secret", "", "", "", "", "",
                "", "Preferred", "", "", "");
        QVERIFY(dm.UniConnection1.isOpen());
        QVERIFY(!dm.UniConnection1.usesTls());
    }

    void wrongPasswordErrorCarriesNoPassword()
    {
        // The wrong password contains the right one, so a message that quoted it would fail both
        // checks below. The test server's password must not be empty, since every text contains
        // the empty one.
        const QString password = "Wr0ng-" + m_server->password;
        TdmUniDac dm;
        try {
            dm.Open("MySQL", m_server->host, QString::number(m_server->port), m_server->user, password,
                    m_server->database, "", "", "", "", "", "", "", "", "");
            QFAIL("a wrong password must not log in");
        } catch (const DataError& error) {
            QVERIFY2(error.message().contains("Access denied"), qPrintable(error.message()));
            QVERIFY(!error.message().contains(password));
            QVERIFY(!error.message().contains(m_server->password));
            // No blanks or line breaks may be left at either end of the message.
            QCOMPARE(error.message(), error.message().trimmed());
        }
    }

    // The host and login are valid, so an Open that quietly used a default port could succeed; the
    // refusal has to come from the port text.
    void portMinusOneIsAnError()
    {
        TdmUniDac dm;
        try {
            dm.Open("MySQL", m_server->host, "-1", m_server->user, m_server->password, m_server->database, "",
                    "", "", "", "", "", "", "", "");
            QFAIL("port -1 must be refused");
        } catch (const DataError& error) {
            QCOMPARE(error.reason(), DataError::Reason::InvalidArgument);
        }
    }

    // After a lost link a statement is repeated only if that cannot change the outcome: a read
    // outside a transaction. Writes and reads inside a transaction report the error, while the
    // connection itself is reopened in either case.
    void lostConnectionRerunsOnlyReads()
    {
        // Kills the session from the scratch area's separate admin connection, so m_connection
        // learns of the loss only with its next statement. Returns the id of the killed session.
        auto killSession = [&] {
            const qlonglong id = m_connection.query("SELECT CONNECTION_ID()").rows.at(0).at(0).toLongLong();
            m_scratch->admin().execute(QString("KILL %1").arg(id));
            return id;
        };
        // A read outside a transaction runs again on the new link.
        const qlonglong first = killSession();
        const QueryResult again = m_connection.query("SELECT CONNECTION_ID()");
        // A different id proves that the answer came from a new session.
        QVERIFY(again.rows.at(0).at(0).toLongLong() != first);

        // A write is not sent twice: the error is reported, the link is back.
        killSession();
        try {
            m_connection.execute("INSERT INTO item (code) VALUES (?)", {"once"});
            QFAIL("the write on a lost link must report the error");
        } catch (const DataError& error) {
            QCOMPARE(error.reason(), DataError::Reason::ConnectionLost);
        }
        QVERIFY(m_connection.isOpen());
        // Had the insert been repeated on the new link, the count would be 1.
        QCOMPARE(m_connection.query("SELECT count(*) FROM item").rows.at(0).at(0).toLongLong(), 0LL);

        // A read inside a transaction is not run again either: the transaction is gone.
        m_connection.beginTransaction();
        // This row belongs to the open transaction, so the server rolls it back when the session
        // is killed.
        m_connection.execute("INSERT INTO item (code) VALUES ('tx')");
        killSession();
        // Repeating this read would answer from a new session without the uncommitted row, and the
        // caller would not notice that its work was lost.
        QVERIFY_THROWS_EXCEPTION(DataError, m_connection.query("SELECT count(*) FROM item"));
        // The flag has to be cleared along with the transaction; the next line then reads normally
        // and finds the table empty.
        QVERIFY(!m_connection.inTransaction());
        QCOMPARE(m_connection.query("SELECT count(*) FROM item").rows.at(0).at(0).toLongLong(), 0LL);
    }

    // Here reconnecting comes from the settings that Open builds, not from a flag set by the test.
    void dataModuleReconnectsMySqlOnly()
    {
        TdmUniDac dm;
        dm.Open("MySQL", m_server->host, QString::number(m_server->port), m_server->user, m_server->password,
                m_scratch->name(), "", "", "", "", "", "", "", "", "");
        dm.UniQuery1.open("SELECT CONNECTION_ID()");
        m_scratch->admin().execute(QString("KILL %1").arg(dm.UniQuery1.value(0).toLongLong()));
        // Open must not throw although its session was just killed. The table has no rows, so an
        // empty result is the right answer.
        dm.UniQuery1.open("SELECT code FROM item");
        QVERIFY(dm.UniQuery1.isEmpty());
    }

    // Goes from no restriction to several, each narrowing the rows that the metadata query
    // returns.
    void metadataRows()
    {
        MetaData tables(&m_connection);
        tables.setMetaDataKind("Tables");
        tables.open();
        // No schema is given, yet only the scratch table appears, so the listing keeps to the
        // connection's own database.
        QCOMPARE(tables.recordCount(), 1);
        QCOMPARE(tables.text("TABLE_NAME"), QString("item"));
        QCOMPARE(tables.text("TABLE_SCHEMA"), m_scratch->name());

        MetaData columns(&m_connection);
        columns.setMetaDataKind("Columns");
        columns.setRestriction("TABLE_NAME", "item");
        columns.setRestriction("COLUMN_NAME", "note");
        columns.open();
        QCOMPARE(columns.recordCount(), 1);
        QCOMPARE(columns.text("DATA_TYPE"), QString("varchar"));
        // The length is in characters, as declared, and not the 80 bytes that a result column
        // reports.
        QCOMPARE(columns.fieldByName("DATA_LENGTH").toInt(), 20);
        QCOMPARE(columns.fieldByName("NULLABLE").toInt(), 1);

        MetaData unique(&m_connection);
        unique.setMetaDataKind("IndexColumns");
        unique.setRestriction("TABLE_SCHEMA", m_scratch->name());
        unique.setRestriction("TABLE_NAME", "item");
        // Leaves out the plain index on k, so that only the primary key and the unique code
        // remain.
        unique.setRestriction("UNIQUE", "1");
        unique.open();
        QStringList names;
        for (unique.first(); !unique.eof(); unique.next())
            names << unique.text("INDEX_NAME") + "." + unique.text("COLUMN_NAME");
        // The order is part of the check: code comes before PRIMARY, which is alphabetical without
        // regard to case.
        QCOMPARE(names, QStringList({"code.code", "PRIMARY.id"}));
    }
};

QTEST_GUILESS_MAIN(TestMariaDbConnection)
#include "tst_mariadbconnection.moc"
