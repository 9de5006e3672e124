// MariaDB through libmariadb, against the test server of scripts/test.sh.

#include "database/data/dmunidac.h"
#include "database/data/metadata.h"
#include "datatestsupport.h"

#include <QtTest>

#include <memory>

using namespace data;

class TestMariaDbConnection : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServer> m_server;
    std::unique_ptr<ScratchArea> m_scratch;
    Connection m_connection;

private slots:
    void init()
    {
        m_server = mariaDbServer();
        TAVRIN_REQUIRE_SERVER(m_server, "MariaDB");
        m_scratch = std::make_unique<ScratchArea>(DbKind::MySQL, *m_server);
        ConnectionSettings settings = m_scratch->settings(*m_server);
        settings.reconnectOnLoss = true;
        m_connection.open(settings);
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

    void cleanup()
    {
        m_connection.close();
        m_scratch.reset();
    }

    void valuesRoundTripBothProtocols()
    {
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
        QCOMPARE(prepared.rows, text.rows);
        const QVariantList row = text.rows.first();
        QCOMPARE(row.at(0).toLongLong(), 1LL);
        QCOMPARE(row.at(2).toString(), note);
        QCOMPARE(row.at(3).toByteArray(), picture);
        QCOMPARE(row.at(4).toString(), QString("12.34"));
        QCOMPARE(row.at(5).toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(row.at(6).toByteArray(), QByteArray("\x00\x01", 2));
        QCOMPARE(row.at(7).toLongLong(), 7LL);
        QVERIFY(row.at(8).isNull());
        QCOMPARE(m_connection.query("SELECT code FROM item", {}, 0).rows.size(), 0);
    }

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
        QTest::newRow("zerofill") << "qty"
                                  << "zn";
        QTest::newRow("binary charset") << "raw"
                                        << "b";
        QTest::newRow("text is not binary") << "body"
                                            << "";
        QTest::newRow("blob is binary") << "picture"
                                        << "b";
        QTest::newRow("indexed") << "k"
                                 << "m";
        QTest::newRow("computed") << "total"
                                  << "o";
    }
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

    void columnFacts()
    {
        const QList<ColumnInfo> columns =
            m_connection.describe("SELECT i.note AS remark, i.status, i.body, i.raw, i.price FROM item i");
        const ColumnInfo& remark = columnNamed(columns, "remark");
        QCOMPARE(remark.baseTable, QString("item"));
        QCOMPARE(remark.baseColumn, QString("note"));
        QCOMPARE(remark.catalog, m_scratch->name());
        QCOMPARE(remark.nativeType, 253); // VAR_STRING
        QCOMPARE(remark.length, qint64(80));
        QCOMPARE(remark.charLength, qint64(20));
        QVERIFY(remark.charsetNumber != mysqlBinaryCharset);
        QCOMPARE(columnNamed(columns, "status").nativeType, 254); // STRING with the ENUM flag
        QVERIFY(columnNamed(columns, "status").mysqlFlags & mysqlflag::Enum);
        QCOMPARE(columnNamed(columns, "body").nativeType, 252);
        QCOMPARE(columnNamed(columns, "body").fieldType, FieldType::WideMemo);
        QCOMPARE(columnNamed(columns, "raw").charsetNumber, mysqlBinaryCharset);
        QCOMPARE(columnNamed(columns, "raw").fieldType, FieldType::VarBytes);
        QCOMPARE(columnNamed(columns, "price").precision, 10);
        QCOMPARE(columnNamed(columns, "price").scale, 2);
    }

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
        m_connection.execute("INSERT INTO item (code) VALUES ('kept')");
        QVERIFY(m_connection.describe(sql).isEmpty());
        QCOMPARE(m_connection.query("SELECT code FROM item").rows, QList<QVariantList>({{"kept"}}));
    }

    void tlsWithTheRightCa()
    {
        if (m_server->sslCa.isEmpty())
            QSKIP("no CA certificate of the test server");
        TdmUniDac dm;
        // Only the CA file: TLS with the server's certificate verified.
        dm.Open("MySQL", m_server->host, QString::number(m_server->port), m_server->user, m_server->password,
                m_server->database, "", m_server->sslCa, "", "", "", "", "", "", "");
        QVERIFY(dm.UniConnection1.usesTls());
        dm.UniQuery1.open("SHOW SESSION STATUS LIKE 'Ssl_cipher'");
        QVERIFY(!dm.UniQuery1.fieldByName("Value").toString().isEmpty());
    }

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

    void wrongPasswordErrorCarriesNoPassword()
    {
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
            QCOMPARE(error.message(), error.message().trimmed());
        }
    }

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

    void lostConnectionRerunsOnlyReads()
    {
        auto killSession = [&] {
            const qlonglong id = m_connection.query("SELECT CONNECTION_ID()").rows.at(0).at(0).toLongLong();
            m_scratch->admin().execute(QString("KILL %1").arg(id));
            return id;
        };
        // A read outside a transaction runs again on the new link.
        const qlonglong first = killSession();
        const QueryResult again = m_connection.query("SELECT CONNECTION_ID()");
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
        QCOMPARE(m_connection.query("SELECT count(*) FROM item").rows.at(0).at(0).toLongLong(), 0LL);

        // A read inside a transaction is not run again either: the transaction is gone.
        m_connection.beginTransaction();
        m_connection.execute("INSERT INTO item (code) VALUES ('tx')");
        killSession();
        QVERIFY_THROWS_EXCEPTION(DataError, m_connection.query("SELECT count(*) FROM item"));
        QVERIFY(!m_connection.inTransaction());
        QCOMPARE(m_connection.query("SELECT count(*) FROM item").rows.at(0).at(0).toLongLong(), 0LL);
    }

    void dataModuleReconnectsMySqlOnly()
    {
        TdmUniDac dm;
        dm.Open("MySQL", m_server->host, QString::number(m_server->port), m_server->user, m_server->password,
                m_scratch->name(), "", "", "", "", "", "", "", "", "");
        dm.UniQuery1.open("SELECT CONNECTION_ID()");
        m_scratch->admin().execute(QString("KILL %1").arg(dm.UniQuery1.value(0).toLongLong()));
        dm.UniQuery1.open("SELECT code FROM item");
        QVERIFY(dm.UniQuery1.isEmpty());
    }

    void metadataRows()
    {
        MetaData tables(&m_connection);
        tables.setMetaDataKind("Tables");
        tables.open();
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
        QCOMPARE(columns.fieldByName("DATA_LENGTH").toInt(), 20);
        QCOMPARE(columns.fieldByName("NULLABLE").toInt(), 1);

        MetaData unique(&m_connection);
        unique.setMetaDataKind("IndexColumns");
        unique.setRestriction("TABLE_SCHEMA", m_scratch->name());
        unique.setRestriction("TABLE_NAME", "item");
        unique.setRestriction("UNIQUE", "1");
        unique.open();
        QStringList names;
        for (unique.first(); !unique.eof(); unique.next())
            names << unique.text("INDEX_NAME") + "." + unique.text("COLUMN_NAME");
        QCOMPARE(names, QStringList({"code.code", "PRIMARY.id"}));
    }
};

QTEST_GUILESS_MAIN(TestMariaDbConnection)
#include "tst_mariadbconnection.moc"
