// ODBC data sources through unixODBC: the test DSNs of MariaDB and PostgreSQL,
// the SQLite3 driver, SQL Server through FreeTDS, and Oracle's absence.

#include "database/data/dmunidac.h"
#include "database/data/metadata.h"
#include "datatestsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace data;

namespace {

// The ten-second limit keeps a test from waiting long on a server that does not answer.
ConnectionSettings odbcSettings(const QString& connectionString)
{
    ConnectionSettings settings;
    settings.kind = DbKind::Odbc;
    settings.odbcConnectionString = connectionString;
    settings.connectTimeoutSeconds = 10;
    return settings;
}

// A loopback port nobody listens on.
quint16 closedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    // Read before close(), because a closed QTcpServer reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

// The data source tests differ mainly in how they connect; exercise() then runs the same steps
// over each driver. The remaining tests cover connections that must fail, and check what the error
// says and what it leaves out. The checks for ODBC and for a server come before the optional
// server is dereferenced.
class TestOdbcConnection : public QObject
{
    Q_OBJECT

private:
    // Braces only where a value needs them: the PostgreSQL driver takes braces
    // around a user name literally.
    QString dsnString(const QString& dsn, const TestServer& server)
    {
        // User and password go through odbcAttributeValue because a semicolon in them would
        // otherwise end the attribute early.
        return "DSN=" + dsn + ";UID=" + odbcAttributeValue(server.user) +
               ";PWD=" + odbcAttributeValue(server.password);
    }

    // One table through one connection: create, bound insert, select, describe, catalogue.
    // describesNullability: the driver's result description tells NOT NULL (the
    // SQLite driver's does not; its catalogue does).
    void exercise(Connection& connection, const QString& table, bool describesNullability = true)
    {
        // The quoted form goes into SQL text. The catalogue restrictions further down take the
        // plain name, since there it is a value to compare.
        const QString quoted = connection.quoteIdentifier(table);
        connection.execute(QString("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(30), "
                                   "amount DECIMAL(8,2))")
                               .arg(quoted));
        // Set up once the table exists. A failing QCOMPARE returns from the method at once, and
        // the guard still drops the table. Errors are caught inside because an exception leaving
        // the guard's destructor would end the whole program.
        auto dropLater = qScopeGuard([&] {
            try {
                connection.execute("DROP TABLE " + quoted);
            } catch (const DataError&) {
            }
        });
        // Holds a letter outside ASCII, a quote and statement text, so both encoding and binding
        // are tried in one value.
        const QString name = "Zoë'; DROP TABLE x; --";
        QCOMPARE(connection.execute(QString("INSERT INTO %1 (id, name, amount) VALUES (?, ?, ?)").arg(quoted),
                                    {7, name, 1.25}),
                 qint64(1));
        // Selecting by the same name checks the parameter on the way in as well as the result on
        // the way out.
        const QueryResult rows =
            connection.query(QString("SELECT id, name, amount FROM %1 WHERE name = ?").arg(quoted), {name});
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.rows.at(0).at(0).toLongLong(), 7LL);
        QCOMPARE(rows.rows.at(0).at(1).toString(), name);
        // 1.25 has two decimals and is exact in binary, so neither DECIMAL(8,2) nor the conversion
        // to double changes it.
        QCOMPARE(rows.rows.at(0).at(2).toDouble(), 1.25);

        const QList<ColumnInfo> columns = connection.describe(QString("SELECT id, name FROM %1").arg(quoted));
        QCOMPARE(columns.size(), 2);
        // Compared in lower case because databases differ in the case they report for unquoted
        // names.
        QCOMPARE(columns.at(0).name.toLower(), QString("id"));
        if (describesNullability)
            QCOMPARE(columns.at(0).nullability, Nullability::NotNull);
        QCOMPARE(columns.at(1).length, qint64(30));

        // Described, not run: the row stays.
        QVERIFY(connection.describe(QString("DELETE FROM %1").arg(quoted)).isEmpty());
        QCOMPARE(connection.query(QString("SELECT count(*) FROM %1").arg(quoted)).rows.at(0).at(0).toInt(),
                 1);

        MetaData tables(&connection);
        tables.setMetaDataKind("Tables");
        tables.setRestriction("TABLE_NAME", table);
        tables.open();
        QCOMPARE(tables.recordCount(), 1);
        QCOMPARE(tables.text("TABLE_TYPE"), QString("TABLE"));

        MetaData tableColumns(&connection);
        tableColumns.setMetaDataKind("Columns");
        tableColumns.setRestriction("TABLE_NAME", table);
        tableColumns.open();
        // Counts the three columns of the CREATE TABLE above. After open() the first row is
        // current, so "id" can be read without first().
        QCOMPARE(tableColumns.recordCount(), 3);
        QCOMPARE(tableColumns.text("COLUMN_NAME").toLower(), QString("id"));
        // Checked for every driver, also where describesNullability is false: the catalogue knows
        // NOT NULL even when the result description does not.
        QCOMPARE(tableColumns.fieldByName("NULLABLE").toInt(), 0);

        MetaData indexes(&connection);
        indexes.setMetaDataKind("IndexColumns");
        indexes.setRestriction("TABLE_NAME", table);
        indexes.setRestriction("UNIQUE", "1");
        indexes.open();
        // The primary key is the table's one unique index and has one column, hence a single row.
        QCOMPARE(indexes.recordCount(), 1);
        QCOMPARE(indexes.text("COLUMN_NAME").toLower(), QString("id"));
    }

private slots:
    // The SQLite driver reads a data source's settings through the driver manager's configuration
    // library, which it loads and unloads on each connection; what that library cached must not be
    // left behind (the sanitizer's leak check at exit fails the test otherwise).
    void sqliteDataSourceLeavesNothingBehind()
    {
        TAVRIN_REQUIRE_ODBC();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString database = folder.filePath("source.db");
        const QString ini = folder.filePath("odbc.ini");
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The section name must equal the DSN in the connection string below.
        file.write("[TavrinSQLiteFile]\nDriver = SQLite3\nDatabase = " + database.toUtf8() + "\n");
        // Closing writes the buffered text to disk before the driver reads the file.
        file.close();
        const QByteArray previous = qgetenv("ODBCINI");
        // Must be set before the first open(), as this variable tells unixODBC which user file to
        // look in for data sources.
        qputenv("ODBCINI", ini.toLocal8Bit());
        // Runs on an early return too. It is declared after the folder and so is destroyed before
        // it, which means the variable no longer points there when the folder is removed.
        const auto restore = qScopeGuard([&] { qputenv("ODBCINI", previous); });
        // A new Connection in each round makes the driver load its settings again. The table is
        // made in the first round only, and the file keeps the rows, so the counts are 1, 2 and 3.
        for (int read = 0; read < 3; ++read) {
            Connection connection;
            connection.open(odbcSettings("DSN=TavrinSQLiteFile"));
            if (read == 0)
                connection.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
            connection.execute("INSERT INTO t (v) VALUES (?)", {QString("row %1").arg(read)});
            // value() gives an empty default when there is no row, so a missing result fails the
            // comparison instead of reading past the end.
            QCOMPARE(connection.query("SELECT count(*) FROM t").rows.value(0).value(0).toInt(), read + 1);
            connection.close();
        }
    }

    void mariaDbDataSource()
    {
        TAVRIN_REQUIRE_ODBC();
        const auto server = mariaDbServer();
        TAVRIN_REQUIRE_SERVER(server, "MariaDB");
        Connection connection;
        connection.open(odbcSettings(dsnString(mariaDbDsnName(), *server)));
        // Either name is accepted, since MariaDB can be reached through drivers of both families.
        QVERIFY(connection.serverName().contains("MariaDB", Qt::CaseInsensitive) ||
                connection.serverName().contains("MySQL", Qt::CaseInsensitive));
        exercise(connection, uniqueName("odbc"));
    }

    void postgresDataSource()
    {
        TAVRIN_REQUIRE_ODBC();
        const auto server = postgresServer();
        TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
        Connection connection;
        connection.open(odbcSettings(dsnString(postgresDsnName(), *server)));
        QCOMPARE(connection.serverName(), QString("PostgreSQL"));
        exercise(connection, uniqueName("odbc"));
    }

    void sqliteDriver()
    {
        TAVRIN_REQUIRE_ODBC();
        QTemporaryDir folder;
        const QString path = folder.filePath("odbc.db");
        QFile file(path);
        // Creates an empty file, which SQLite takes as a new database.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TdmUniDac dm;
        // The bridge's provider attribute is dropped; the driver gets the rest.
        dm.OpenOdbc("Provider=MSDASQL;DRIVER=SQLite3;Database=" + odbcAttributeValue(path));
        // Passes false because this driver's result description does not report NOT NULL.
        exercise(dm.ADOConnection1, "items", false);
        // sqlite_version() exists in SQLite alone, so an answer shows which database is behind the
        // connection, and that the query object works on the one just opened.
        dm.ADOQuery1.open("SELECT sqlite_version()");
        QVERIFY(!dm.ADOQuery1.value(0).toString().isEmpty());
        dm.Close();
        QVERIFY(!dm.ADOConnection1.isOpen());
    }

    void wrongPasswordThroughADataSource()
    {
        TAVRIN_REQUIRE_ODBC();
        const auto server = mariaDbServer();
        TAVRIN_REQUIRE_SERVER(server, "MariaDB");
        // A copy with one field changed: data source and user stay right, so the password is what
        // fails.
        TestServer wrong = *server;
        // The semicolon and the closing brace are the characters that can break a connection
        // string, so this also tries the quoting in dsnString.
        wrong.password = "Wr0ng;pass}word-" + server->password;
        Connection connection;
        try {
            connection.open(odbcSettings(dsnString(mariaDbDsnName(), wrong)));
            QFAIL("a wrong password must not log in");
        } catch (const DataError& error) {
            QVERIFY(!error.message().isEmpty());
            QVERIFY(!error.message().contains(wrong.password));
            // Looks for the front part as well. Had the value been cut at the semicolon, a message
            // could show "Wr0ng" without containing the full password.
            QVERIFY(!error.message().contains("Wr0ng"));
        }
    }

    void sqlServerToAClosedPortGivesATrimmedError()
    {
        TAVRIN_REQUIRE_ODBC();
        const QString password = "Secret-Sa-Password";
        TdmUniDac dm;
        QElapsedTimer timer;
        timer.start();
        try {
            // The port is passed as text. The password is given here so that the check below can
            // look for it in the message.
            dm.Open("SQL Server", "127.0.0.1", QString::number(closedPort()), "sa", password, "master", "",
                    "", "", "", "", "", "", "", "");
            QFAIL("nothing listens on the port");
        } catch (const DataError& error) {
            QVERIFY(!error.message().isEmpty());
            QCOMPARE(error.message(), error.message().trimmed());
            QVERIFY(!error.message().contains(password));
            // An attempt that was made and refused counts as Failed; oracleIsNotAvailable expects
            // the other reason.
            QCOMPARE(error.reason(), DataError::Reason::Failed);
        }
        QVERIFY(!dm.UniConnection1.isOpen());
        // A wide limit that tells a refusal from a hang and does not measure speed.
        QVERIFY2(timer.elapsed() < 60000, "a refused connection must not hang");
    }

    void oracleIsNotAvailable()
    {
        ConnectionSettings settings;
        settings.kind = DbKind::Oracle;
        settings.host = "//db:1521/orcl";
        Connection connection;
        try {
            connection.open(settings);
            QFAIL("Oracle has no client library here");
        } catch (const DataError& error) {
            // The reason of its own lets a caller tell a missing client library from a server that
            // refused.
            QCOMPARE(error.reason(), DataError::Reason::NotAvailable);
            QVERIFY(error.message().contains("Oracle"));
        }
    }

    void emptyConnectionStringIsRefused()
    {
        Connection connection;
        // Two blanks stand for an empty string here, so the check must look past white space.
        QVERIFY_THROWS_EXCEPTION(DataError, connection.open(odbcSettings("  ")));
    }
};

QTEST_GUILESS_MAIN(TestOdbcConnection)
#include "tst_odbcconnection.moc"
