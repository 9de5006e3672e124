// Proves the test set-up that scripts/test.sh makes: both servers accept the test
// user over TCP with a password and TLS, PostgreSQL's certificate verifies against
// the test CA and not against an unrelated one, and the ODBC drivers and DSNs work.

#include "testservers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest/QTest>

#include <optional>

namespace {

// Any driver other than QMYSQL counts as PostgreSQL, here and in serverFor. The name ends up in
// the message about a missing server, which missingServerFailsOnlyUnderCi looks for.
const char* serverName(const QString& driver)
{
    return driver == QLatin1String("QMYSQL") ? "MariaDB" : "PostgreSQL";
}

// The result is empty when the server is not configured, so callers pass it through
// TAVRIN_REQUIRE_SERVER before they dereference it.
std::optional<TestServer> serverFor(const QString& driver)
{
    return driver == QLatin1String("QMYSQL") ? mariaDbServer() : postgresServer();
}

// Each connection gets a name of its own; cleanup() removes them all.
QSqlDatabase newConnection(const QString& driver)
{
    // A fixed name would not do: addDatabase replaces an existing connection of the same name.
    return QSqlDatabase::addDatabase(driver, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Returns the connection set up but not opened, because some tests need open() to succeed and
// others need it to fail.
QSqlDatabase serverConnection(const QString& driver, const TestServer& server, const QString& password,
                              const QString& options = {})
{
    QSqlDatabase db = newConnection(driver);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setPassword(password);
    db.setDatabaseName(server.database);
    const QString timeout = driver == QLatin1String("QMYSQL") ? QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10")
                                                              : QStringLiteral("connect_timeout=10");
    // Options have to be set before open() to have any effect. They are joined with a semicolon,
    // as in "sslmode=require;connect_timeout=10"; with no extra options the timeout stands alone,
    // without a leading semicolon.
    db.setConnectOptions(options.isEmpty() ? timeout : options + QLatin1Char(';') + timeout);
    return db;
}

// Gives the first column of the first row, or an invalid QVariant when the query fails or finds no
// row. An invalid value reads as false, so a failed query cannot pass a check for true.
QVariant singleValue(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

} // namespace

class TestServers : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void loginAndCreateDatabase_data();
    void loginAndCreateDatabase();
    void passwordRequired_data();
    void passwordRequired();
    void postgresCertificate_data();
    void postgresCertificate();
    void odbcDsn_data();
    void odbcDsn();
    void odbcSqliteFile();
    void odbcDriverRegistered_data();
    void odbcDriverRegistered();
    void missingServerFailsOnlyUnderCi_data();
    void missingServerFailsOnlyUnderCi();
};

// Qt Test calls this after every data row, also after a failed or skipped one. By then the test's
// local QSqlDatabase and QSqlQuery objects are gone, which removeDatabase needs, as it warns about
// connections still in use.
void TestServers::cleanup()
{
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
}

// Each query asks the server, not the client, whether this very session is encrypted, and gives
// one truth value. MariaDB names the session's cipher, which is empty without TLS; PostgreSQL has
// a row for each backend, so the query picks its own.
void TestServers::loginAndCreateDatabase_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("tlsInUse");
    QTest::newRow("MariaDB") << "QMYSQL"
                             << "SELECT VARIABLE_VALUE <> '' FROM information_schema.SESSION_STATUS "
                                "WHERE VARIABLE_NAME = 'Ssl_cipher'";
    QTest::newRow("PostgreSQL") << "QPSQL"
                                << "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()";
}

void TestServers::loginAndCreateDatabase()
{
    QFETCH(QString, driver);
    QFETCH(QString, tlsInUse);
    const auto server = serverFor(driver);
    TAVRIN_REQUIRE_SERVER(server, serverName(driver));
    // With sslmode=require PostgreSQL must encrypt, but no CA is named here; checking the
    // certificate is left to postgresCertificate.
    const QString tlsOptions = driver == QLatin1String("QMYSQL") ? QLatin1String("SSL_CA=") + server->sslCa
                                                                 : QLatin1String("sslmode=require");
    QSqlDatabase db = serverConnection(driver, *server, server->password, tlsOptions);
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    QCOMPARE(singleValue(db, tlsInUse).toBool(), true);

    // Twelve hexadecimal digits keep runs on the same server apart. The Id128 form has no hyphens
    // or braces, so the name can stand in the SQL without quotes.
    const QString name = QLatin1String("tavrin_ci_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QSqlQuery query(db);
    // Runs outside a transaction, because PostgreSQL refuses CREATE DATABASE inside one.
    QVERIFY2(query.exec(QLatin1String("CREATE DATABASE ") + name), qPrintable(query.lastError().text()));
    QVERIFY2(query.exec(QLatin1String("DROP DATABASE ") + name), qPrintable(query.lastError().text()));
}

void TestServers::passwordRequired_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("password");
    QTest::newRow("MariaDB, wrong password") << "QMYSQL"
                                             << "not-the-password";
    QTest::newRow("MariaDB, no password") << "QMYSQL"
                                          << "";
    QTest::newRow("PostgreSQL, wrong password") << "QPSQL"
                                                << "not-the-password";
    QTest::newRow("PostgreSQL, no password") << "QPSQL"
                                             << "";
}

// A server that trusts its local users would let both kinds of row in, the wrong password as well
// as the empty one.
void TestServers::passwordRequired()
{
    QFETCH(QString, driver);
    QFETCH(QString, password);
    const auto server = serverFor(driver);
    TAVRIN_REQUIRE_SERVER(server, serverName(driver));
    QSqlDatabase db = serverConnection(driver, *server, password);
    QVERIFY(!db.open());
    QVERIFY(!db.lastError().text().isEmpty());
}

void TestServers::postgresCertificate_data()
{
    QTest::addColumn<bool>("rightCa");
    QTest::newRow("test CA") << true;
    QTest::newRow("unrelated CA") << false;
}

void TestServers::postgresCertificate()
{
    QFETCH(bool, rightCa);
    const auto server = postgresServer();
    TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
    const QString ca = rightCa ? server->sslCa : server->sslWrongCa;
    // With an empty path libpq would fall back to its default root certificate file, and the
    // result would say nothing about the CA under test.
    QVERIFY2(!ca.isEmpty(), "TAVRIN_TEST_PG_SSL_CA / TAVRIN_TEST_PG_SSL_WRONG_CA not set");
    // The mode verify-full checks the host name as well as the chain, so the configured host has
    // to match a name in the server's certificate.
    QSqlDatabase db = serverConnection(QStringLiteral("QPSQL"), *server, server->password,
                                       QLatin1String("sslmode=verify-full;sslrootcert=") + ca);
    if (rightCa) {
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QCOMPARE(singleValue(db, QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"))
                     .toBool(),
                 true);
    } else {
        QVERIFY(!db.open());
        // The error has to speak of a certificate; otherwise a refused login or a closed port
        // would pass as a rejected CA.
        QVERIFY2(db.lastError().text().contains(QLatin1String("certificate"), Qt::CaseInsensitive),
                 qPrintable(db.lastError().text()));
    }
}

void TestServers::odbcDsn_data()
{
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("whereAmI");
    QTest::addColumn<bool>("withPassword");
    // Both queries give the database name first and the port second, so one pair of comparisons
    // serves both servers. PostgreSQL's inet_server_port() is null on a Unix socket, which would
    // read as port 0, so a match also shows that the DSN connects over TCP.
    const QString mariaDbQuery = QStringLiteral("SELECT DATABASE(), @@port");
    const QString postgresQuery = QStringLiteral("SELECT current_database(), inet_server_port()");
    QTest::newRow("TavrinMariaDB") << mariaDbDsnName() << "QMYSQL" << mariaDbQuery << true;
    QTest::newRow("TavrinMariaDB holds no password") << mariaDbDsnName() << "QMYSQL" << mariaDbQuery << false;
    QTest::newRow("TavrinPostgreSQL") << postgresDsnName() << "QPSQL" << postgresQuery << true;
    QTest::newRow("TavrinPostgreSQL holds no password")
        << postgresDsnName() << "QPSQL" << postgresQuery << false;
}

void TestServers::odbcDsn()
{
    QFETCH(QString, dsn);
    QFETCH(QString, driver);
    QFETCH(QString, whereAmI);
    QFETCH(bool, withPassword);
    TAVRIN_REQUIRE_ODBC();
    const auto server = serverFor(driver);
    TAVRIN_REQUIRE_SERVER(server, serverName(driver));
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")));

    // QODBC takes the bare DSN name and adds UID and PWD itself.
    QSqlDatabase db = newConnection(QStringLiteral("QODBC"));
    db.setDatabaseName(dsn);
    db.setUserName(server->user);
    // Only the user name is set at this point. A password stored in the DSN would let open()
    // succeed and fail this row.
    if (!withPassword) {
        QVERIFY(!db.open());
        // Refused by the server, not by a driver manager that cannot find the DSN.
        QVERIFY2(!db.lastError().text().contains(QLatin1String("Data source name not found")),
                 qPrintable(db.lastError().text()));
        return;
    }
    db.setPassword(server->password);
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    QSqlQuery query(db);
    QVERIFY2(query.exec(whereAmI), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    // Compares with the configured server, so a DSN that leads to another database or port fails
    // even though it opens.
    QCOMPARE(query.value(0).toString(), server->database);
    QCOMPARE(query.value(1).toInt(), server->port);
}

void TestServers::odbcSqliteFile()
{
    TAVRIN_REQUIRE_ODBC();
    // The folder and the database file in it are deleted when this object goes out of scope.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("odbc.sqlite"));
    {
        // The inner block ends the ODBC connection and its query before the same file is opened
        // again below.
        QSqlDatabase db = newConnection(QStringLiteral("QODBC"));
        // The SQLite driver takes the path as it is: braces would become part of it.
        db.setDatabaseName(QLatin1String("DRIVER={SQLite3};Database=") + file);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        QVERIFY2(query.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)")),
                 qPrintable(query.lastError().text()));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)")));
        query.addBindValue(7);
        // The umlauts show encoding errors, and the semicolon and quotes show a value that was
        // pasted into the SQL or the connection string instead of being bound.
        query.addBindValue(QStringLiteral("Grüße; 'quoted'"));
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        db.close();
    }
    // Read back through the native driver: the ODBC driver wrote that very file.
    QSqlDatabase native = newConnection(QStringLiteral("QSQLITE"));
    native.setDatabaseName(file);
    QVERIFY2(native.open(), qPrintable(native.lastError().text()));
    QCOMPARE(singleValue(native, QStringLiteral("SELECT name FROM t WHERE id = 7")).toString(),
             QStringLiteral("Grüße; 'quoted'"));
}

void TestServers::odbcDriverRegistered_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("registered");
    QTest::newRow("FreeTDS") << "FreeTDS" << true;
    QTest::newRow("MariaDB Unicode") << "MariaDB Unicode" << true;
    QTest::newRow("PostgreSQL Unicode") << "PostgreSQL Unicode" << true;
    // The counter-check: without it, a change in the driver manager's wording would let every
    // registered row pass unnoticed.
    QTest::newRow("unregistered name") << "Tavrin No Such Driver" << false;
}

// Aims each driver at a closed port: a registered driver loads and reports the
// refused connection itself; only an unknown one draws the driver manager's error.
void TestServers::odbcDriverRegistered()
{
    QFETCH(QString, driver);
    QFETCH(bool, registered);
    TAVRIN_REQUIRE_ODBC();
    QSqlDatabase db = newConnection(QStringLiteral("QODBC"));
    // One string has to suit several drivers, so it gives the server under both SERVER and
    // Servername.
    db.setDatabaseName(QLatin1String("DRIVER=") + odbcConnectionValue(driver) +
                       QLatin1String(";SERVER=127.0.0.1;Servername=127.0.0.1;PORT=1;DATABASE=none;"
                                     "UID=nobody;PWD=none;LoginTimeout=5;TDS_Version=7.4"));
    // Opening fails in every row, so only the text of the error can tell the cases apart.
    QVERIFY(!db.open());
    const QString error = db.lastError().text();
    // The first text means that the name is unknown, the second that the name is known but its
    // library does not load; neither counts as registered.
    const bool managerError = error.contains(QLatin1String("Data source name not found")) ||
                              error.contains(QLatin1String("Can't open lib"));
    // The two must be opposites: FreeTDS gives false and true, the unknown name true and false.
    // Equal values fail.
    QVERIFY2(managerError != registered, qPrintable(error));
}

void TestServers::missingServerFailsOnlyUnderCi_data()
{
    QTest::addColumn<QString>("ci");
    QTest::addColumn<bool>("fails");
    QTest::newRow("CI=true") << "true" << true;
    // A null string stands for a variable that is not there at all, which differs from one set to
    // empty text.
    QTest::newRow("CI unset") << QString() << false;
    QTest::newRow("CI=false") << "false" << false;
}

// Runs one server test of this program again without the MariaDB variables: under
// CI it must fail, or a server that did not start would pass as skipped tests.
void TestServers::missingServerFailsOnlyUnderCi()
{
    QFETCH(QString, ci);
    QFETCH(bool, fails);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so removing entries does not disturb the loop.
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("TAVRIN_TEST_MYSQL_")))
            environment.remove(name);
    // This test may itself run under CI, so the inherited value has to go before the row's value
    // is put in.
    environment.remove(QStringLiteral("CI"));
    if (!ci.isNull())
        environment.insert(QStringLiteral("CI"), ci);

    QProcess child;
    child.setProcessEnvironment(environment);
    // Both output streams are merged, so the one read below sees the messages wherever they were
    // written.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    // Naming one function and one row keeps the child from reaching this test, which would start
    // another child in turn.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("loginAndCreateDatabase:MariaDB")});
    QVERIFY2(child.waitForFinished(60000), "the test program did not finish");
    const QString output = QString::fromLocal8Bit(child.readAll());
    // A crash would also give a non-zero exit code, so it is ruled out before the code is judged.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // Qt Test exits with the number of failures, and skipped tests do not count: a skip gives 0, a
    // failure at least 1.
    QVERIFY2((child.exitCode() != 0) == fails, qPrintable(output));
    // Shows that the child stopped because of the missing configuration and not because of some
    // other error.
    QVERIFY2(output.contains(QLatin1String("MariaDB test server not configured")), qPrintable(output));
    QVERIFY2(output.contains(fails ? QLatin1String("FAIL!") : QLatin1String("SKIP")), qPrintable(output));
}

// Needs only a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestServers)
#include "tst_testservers.moc"
