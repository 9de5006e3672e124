// PostgreSQL through libpq, against the test server of scripts/test.sh.

#include "database/data/dmunidac.h"
#include "database/data/metadata.h"
#include "datatestsupport.h"

#include <QtTest>

#include <memory>

using namespace data;

Q_DECLARE_METATYPE(data::TlsSettings::Mode)

class TestPostgresConnection : public QObject
{
    Q_OBJECT

private:
    // Empty when no PostgreSQL server is configured; init() checks that before anything
    // dereferences it.
    std::optional<TestServer> m_server;
    // Held by pointer because it can be built only once the server is known, and because cleanup()
    // must be able to end it between tests.
    std::unique_ptr<ScratchArea> m_scratch;
    // Declared last and therefore destroyed first, before the scratch area its settings came from.
    Connection m_connection;

private slots:
    // Runs before every test and every data row, so each starts with an empty customer table and a
    // serial counter at 1. The scratch area comes first because the connection takes its settings
    // from it.
    void init()
    {
        m_server = postgresServer();
        TAVRIN_REQUIRE_SERVER(m_server, "PostgreSQL");
        m_scratch = std::make_unique<ScratchArea>(DbKind::PostgreSQL, *m_server);
        m_connection.open(m_scratch->settings(*m_server));
        // Two statements go in one string, which PostgreSQL accepts only without bound parameters.
        // The columns are chosen for the later checks: a serial and an identity column, a single
        // and a two-column UNIQUE, a numeric with scale, and a view.
        m_connection.execute(R"(
            CREATE TABLE customer (
                id serial PRIMARY KEY,
                code varchar(40) NOT NULL UNIQUE,
                ident int GENERATED ALWAYS AS IDENTITY,
                amount numeric(12, 4) DEFAULT 0,
                flag boolean,
                photo bytea,
                seen timestamp,
                born date,
                a int, b int,
                UNIQUE (a, b));
            CREATE VIEW customer_codes AS SELECT code FROM customer;)");
    }

    void cleanup()
    {
        // The connection goes first, so it no longer uses the scratch schema when the scratch area
        // ends.
        m_connection.close();
        m_scratch.reset();
    }

    void valuesRoundTrip()
    {
        const QString code = "Zoë'); DROP TABLE customer; --";
        // The length is given because the first byte is zero and would otherwise end the literal.
        // With it come a backslash and a byte that is not valid UTF-8, so the value survives only
        // if it is handled as binary.
        const QByteArray photo("\x00\x5c\xff", 3);
        QCOMPARE(m_connection.execute("INSERT INTO customer (code, amount, flag, photo, seen, born) "
                                      "VALUES ($1, $2, $3, $4, $5, $6)",
                                      {code, "12.5", true, photo,
                                       QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), QDate(1999, 12, 31)}),
                 qint64(1));
        const QueryResult result = m_connection.query(
            "SELECT id, code, amount, flag, photo, seen, born, a FROM customer WHERE code = $1", {code});
        QCOMPARE(result.rows.size(), 1);
        const QVariantList row = result.rows.first();
        QCOMPARE(row.at(0).toLongLong(), 1LL);
        QCOMPARE(row.at(1).toString(), code);
        // The column has scale 4, so "12.5" comes back as "12.5000". Comparing text shows that the
        // exact decimal arrives; a double would lose the trailing zeros.
        QCOMPARE(row.at(2).toString(), QString("12.5000"));
        QCOMPARE(row.at(3), QVariant(true));
        QCOMPARE(row.at(4).toByteArray(), photo);
        QCOMPARE(row.at(5).toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(row.at(6).toDate(), QDate(1999, 12, 31));
        // Column a was left out of the INSERT and has no default. It must arrive as null and not
        // as 0.
        QVERIFY(row.at(7).isNull());
        // The table was found through the schema search path the connection set.
        QCOMPARE(m_connection.query("SELECT current_schema()").rows.at(0).at(0).toString(),
                 m_scratch->name());
    }

    void rowLimitReadsOnlyWhatIsAsked()
    {
        // The third argument caps the rows at 3 of 1000. libpq needs a running result finished or
        // cancelled before the next statement, so the query after this one would fail if the rest
        // were left pending.
        QCOMPARE(m_connection.query("SELECT g FROM generate_series(1, 1000) g", {}, 3).rows,
                 QList<QVariantList>({{1LL}, {2LL}, {3LL}}));
        // The connection is in a good state afterwards.
        QCOMPARE(m_connection.query("SELECT 42").rows.at(0).at(0).toInt(), 42);
    }

    void describeGivesCatalogueFacts()
    {
        // Mixes plain columns, an expression and a view column, because each gets its facts in a
        // different way.
        const QList<ColumnInfo> columns = m_connection.describe(
            "SELECT c.id, c.code, c.ident, c.amount, c.a, c.amount * 2 AS doubled, v.code AS viewcode "
            "FROM customer c, customer_codes v");
        const ColumnInfo& id = columnNamed(columns, "id");
        QVERIFY(id.primaryKey);
        QVERIFY(id.uniqueKey);
        QVERIFY(id.autoIncrement);
        QVERIFY(id.required());
        // A serial column is an integer with a sequence default, and that default is visible here.
        QVERIFY(id.defaultExpression.startsWith("nextval("));
        // PostgreSQL's type number for int4, the name checked on the next line.
        QCOMPARE(id.nativeType, 23);
        QCOMPARE(id.nativeTypeName, QString("int4"));
        QCOMPARE(id.schema, m_scratch->name());
        QCOMPARE(id.baseTable, QString("customer"));
        QCOMPARE(id.catalog, m_server->database);
        const ColumnInfo& code = columnNamed(columns, "code");
        QCOMPARE(code.length, qint64(40));
        QVERIFY(code.uniqueKey);
        QVERIFY(!code.primaryKey);
        // An identity column has no nextval default, unlike id, so it must be recognised by its
        // identity property.
        QVERIFY(columnNamed(columns, "ident").autoIncrement);
        const ColumnInfo& amount = columnNamed(columns, "amount");
        QCOMPARE(amount.precision, 12);
        QCOMPARE(amount.scale, 4);
        QCOMPARE(amount.fieldType, FieldType::Bcd);
        QCOMPARE(amount.nullability, Nullability::Nullable);
        // Column a is unique only together with b. Calling it a key by itself would let two rows
        // with the same a be taken for one.
        QVERIFY(!columnNamed(columns, "a").uniqueKey);
        // An expression has no column behind it that could be written to, though its type is still
        // known.
        QVERIFY(columnNamed(columns, "doubled").readOnly);
        QCOMPARE(columnNamed(columns, "doubled").nativeTypeName, QString("numeric"));
        QVERIFY(columnNamed(columns, "viewcode").readOnly);
        // The base is the view named in the query, not the customer table beneath it.
        QCOMPARE(columnNamed(columns, "viewcode").baseTable, QString("customer_codes"));
    }

    void describeDoesNotRunTheStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert") << "INSERT INTO customer (code) VALUES ('ghost')";
        QTest::newRow("delete") << "DELETE FROM customer";
        // This one both changes rows and returns columns, so it has a result to describe and would
        // do damage if it were run to get it.
        QTest::newRow("delete returning") << "DELETE FROM customer RETURNING id";
    }
    void describeDoesNotRunTheStatement()
    {
        QFETCH(QString, sql);
        m_connection.execute("INSERT INTO customer (code) VALUES ('kept')");
        m_connection.describe(sql);
        // One row named "kept" settles all cases: a run INSERT would add "ghost", and a run DELETE
        // would leave nothing.
        QCOMPARE(m_connection.query("SELECT code FROM customer").rows, QList<QVariantList>({{"kept"}}));
    }

    void tlsModes_data()
    {
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("tls");
        // Qt calls the data function before init(), so m_server cannot be used yet. Without a
        // server the paths stay empty.
        const auto server = postgresServer();
        const QString right = server ? server->sslCa : QString();
        const QString wrong = server ? server->sslWrongCa : QString();
        QTest::newRow("no mode, right CA") << "" << right << true << true;
        // Giving a CA is enough to have the certificate checked, even when no mode is named.
        QTest::newRow("no mode, wrong CA") << "" << wrong << false << false;
        QTest::newRow("VerifyFull, right CA") << "VerifyFull" << right << true << true;
        QTest::newRow("VerifyCA, wrong CA") << "VerifyCA" << wrong << false << false;
        QTest::newRow("Require, no CA: system authorities do not know it") << "Require"
                                                                           << "" << false << false;
        // Prefer may do without TLS when the server offers none, but a certificate that fails the
        // check must end the attempt and not lead to a plain connection.
        QTest::newRow("Prefer never falls back past a bad certificate")
            << "Prefer" << wrong << false << false;
        QTest::newRow("Disable") << "Disable"
                                 << "" << true << false;
    }
    void tlsModes()
    {
        QFETCH(QString, sslMode);
        QFETCH(QString, ca);
        QFETCH(bool, connects);
        QFETCH(bool, tls);
        // With an empty path the rows for a right and a wrong CA would be the same case, and their
        // expected results would mean nothing.
        if (m_server->sslCa.isEmpty() || m_server->sslWrongCa.isEmpty())
            QSKIP("the test server's CA files are not given");
        TdmUniDac dm;
        bool opened = true;
        try {
            dm.Open("PostgreSQL", m_server->host, QString::number(m_server->port), m_server->user,
                    m_server->password, m_server->database, "", ca, "", "", "", sslMode, "", "", "");
        } catch (const DataError& error) {
            opened = false;
            QVERIFY(!error.message().contains(m_server->password));
        }
        QCOMPARE(opened, connects);
        // Must also be false after a failed open, so a refused connection does not look encrypted.
        QCOMPARE(dm.UniConnection1.usesTls(), tls);
    }

    void wrongPasswordErrorCarriesNoPassword()
    {
        // Built from the right password with text in front, so it is sure to differ from it.
        const QString password = "Wr0ng-" + m_server->password;
        TdmUniDac dm;
        try {
            dm.Open("PostgreSQL", m_server->host, QString::number(m_server->port), m_server->user, password,
                    m_server->database, "", "", "", "", "", "", "", "", "");
            QFAIL("a wrong password must not log in");
        } catch (const DataError& error) {
            // The server's own wording must get through: an error stripped to nothing would hide
            // the password but also the cause.
            QVERIFY2(error.message().contains("password authentication failed"), qPrintable(error.message()));
            QVERIFY(!error.message().contains(password));
            QCOMPARE(error.message(), error.message().trimmed());
        }
    }

    void databaseNameIsNeverAConnectionString()
    {
        ConnectionSettings settings = serverSettings(DbKind::PostgreSQL, *m_server);
        // libpq can read a database name containing "=" as a whole connection string, and this one
        // would then log in as another user. Taken as a plain name, it matches no database and the
        // open fails.
        settings.database = QString("%1 user=postgres").arg(m_server->database);
        QVERIFY_THROWS_EXCEPTION(DataError, Connection().open(settings));
    }

    void schemaNamesAreIdentifiers()
    {
        // A quote, a comma and a blank in one name, so both the quoting and the splitting of the
        // schema list are tried.
        const QString odd = "we\"ird, schema";
        m_scratch->admin().execute(QString("CREATE SCHEMA %1").arg(quoteIdentifier(DbKind::PostgreSQL, odd)));
        m_scratch->admin().execute(
            QString("CREATE TABLE %1.t (x int)").arg(quoteIdentifier(DbKind::PostgreSQL, odd)));
        TdmUniDac dm;
        // A comma separates schema names; each name is taken whole as an identifier.
        dm.Open("PostgreSQL", m_server->host, QString::number(m_server->port), m_server->user,
                m_server->password, m_server->database, "missing_schema, " + odd.section(',', 0, 0), "", "",
                "", "", "Disable", "", "", "");
        // Cut at the comma, the list names missing_schema and we"ird, neither of which exists.
        // Open still succeeds, as PostgreSQL allows unknown schemas in the search path, and the
        // error comes when t is not found.
        QVERIFY_THROWS_EXCEPTION(DataError, dm.UniQuery1.open("SELECT x FROM t"));
        // This schema lies outside the scratch schema, so the test drops it itself. CASCADE takes
        // table t along.
        m_scratch->admin().execute(
            QString("DROP SCHEMA %1 CASCADE").arg(quoteIdentifier(DbKind::PostgreSQL, odd)));
        dm.Close();
        dm.Open("PostgreSQL", m_server->host, QString::number(m_server->port), m_server->user,
                m_server->password, m_server->database, m_scratch->name(), "", "", "", "", "Disable", "", "",
                "");
        // The same object is opened again with another schema and now finds customer without a
        // prefix, so nothing of the old search path remains.
        dm.UniQuery1.open("SELECT count(*) FROM customer");
        QCOMPARE(dm.UniQuery1.value(0).toInt(), 0);
    }

    void metadataRows()
    {
        MetaData tables(&m_connection);
        tables.setMetaDataKind("Tables");
        tables.setRestriction("TABLE_SCHEMA", m_scratch->name());
        tables.setRestriction("TABLE_TYPE", "VIEW");
        tables.open();
        // The schema also holds the customer table, so one row shows that the type restriction
        // works.
        QCOMPARE(tables.recordCount(), 1);
        QCOMPARE(tables.text("TABLE_NAME"), QString("customer_codes"));

        MetaData columns(&m_connection);
        columns.setMetaDataKind("Columns");
        columns.setRestriction("TABLE_SCHEMA", m_scratch->name());
        columns.setRestriction("TABLE_NAME", "customer");
        columns.open();
        // All ten columns of customer, in the order of the CREATE TABLE, as the next line relies
        // on by reading "id" from the first row.
        QCOMPARE(columns.recordCount(), 10);
        QCOMPARE(columns.text("COLUMN_NAME"), QString("id"));
        QVERIFY(columns.text("DEFAULT_VALUE").startsWith("nextval("));
        // Setting a filter moves to the first matching row, so the fields can be read at once
        // without first().
        columns.setFilter("COLUMN_NAME", "amount");
        QCOMPARE(columns.fieldByName("DATA_PRECISION").toInt(), 12);
        QCOMPARE(columns.fieldByName("DATA_SCALE").toInt(), 4);
        columns.setFilter("COLUMN_NAME", "code");
        QCOMPARE(columns.fieldByName("DATA_LENGTH").toInt(), 40);
        QCOMPARE(columns.fieldByName("NULLABLE").toInt(), 0);

        MetaData indexColumns(&m_connection);
        indexColumns.setMetaDataKind("IndexColumns");
        indexColumns.setRestriction("TABLE_SCHEMA", m_scratch->name());
        indexColumns.setRestriction("TABLE_NAME", "customer");
        indexColumns.setRestriction("UNIQUE", "1");
        indexColumns.open();
        QStringList names;
        for (indexColumns.first(); !indexColumns.eof(); indexColumns.next())
            names << indexColumns.text("INDEX_NAME") + "." + indexColumns.text("COLUMN_NAME");
        // The two-column constraint gives two rows, a before b as in the key, and the indexes come
        // sorted by name. PostgreSQL builds these names itself from table and columns, since the
        // CREATE TABLE gives none.
        QCOMPARE(names, QStringList({"customer_a_b_key.a", "customer_a_b_key.b", "customer_code_key.code",
                                     "customer_pkey.id"}));
    }
};

QTEST_GUILESS_MAIN(TestPostgresConnection)
#include "tst_postgresconnection.moc"
