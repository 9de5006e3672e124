// The reader object on real databases, through COM as the engine uses it: an
// SQLite file made here, and the MariaDB and PostgreSQL servers that
// scripts/test.sh starts. Each test makes its own database or schemas and drops
// them afterwards. The data layer is linked only to build those fixtures.

#include "orlentatestsupport.h"
#include "testservers.h"

#include "database/data/connection.h"
#include "platform/com/com.h"
#include "schemareader/orlenta_tlb.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Appends the first 12 of the 32 hex digits of a fresh UUID, so "orl_" becomes a 16-character
// name. Runs that share a server therefore get different names, and a leftover from an aborted run
// does not collide.
QString uniqueName(const char* prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Only builds the path and creates nothing, which lets the missing-file test ask for a path in a
// directory that does not exist.
QString scratchFile(const QString& name)
{
    return QDir(qEnvironmentVariable("TAVRIN_TEST_SCRATCH")).filePath(name);
}

// Serves the fixture connection only; the reader gets the same server values through Load. TLS is
// required just when the server description carries a CA file, otherwise the data layer's default
// TLS settings stay.
data::ConnectionSettings settingsFor(const TestServer& server, data::DbKind kind)
{
    data::ConnectionSettings settings;
    settings.kind = kind;
    settings.host = server.host;
    settings.port = server.port;
    settings.user = server.user;
    settings.password = server.password;
    settings.database = server.database;
    if (!server.sslCa.isEmpty()) {
        settings.tls.mode = data::TlsSettings::Mode::Required;
        settings.tls.caFile = server.sslCa;
    }
    return settings;
}

// The arguments of one load. Tests fill it with designated initialisers, which must follow the
// declaration order; what they leave out stays a null string, or 0 for the port.
struct Load
{
    QString serverType = {};
    QString host = {};
    QString database = {};
    QString user = {};
    QString password = {};
    qint32 port = 0;
    QString schema = {};
    QString sslCa = {};
    QString sslMode = {};
};

// What a load left in the reader, read through the vtable.
struct Outcome
{
    // Starts as a failure, so an outcome that was never filled in cannot pass a check for S_OK.
    HRESULT hr = E_FAIL;
    QString error;
    QStringList tables;
    QStringList types;
    QString databaseNames;
    QString serverVersion;
    QString quote;
};

// Reads one string property through a pointer to its getter and takes over the returned BSTR,
// which the caller must free. The marker text makes a failing getter differ from a property that
// is really empty.
QString stringOf(IvySQL* reader, HRESULT (IvySQL::*getter)(BSTR*))
{
    BSTR text = nullptr;
    if (FAILED((reader->*getter)(&text)))
        return QStringLiteral("<failed>");
    return com::BStr::adopt(text).toQString();
}

// Collects the reader's state after a load made by the caller; hr is only carried along. A count
// that cannot be read stays 0 and leaves both lists empty. tables[i] and types[i] belong to the
// same entry.
Outcome outcomeOf(IvySQL* reader, HRESULT hr)
{
    Outcome outcome;
    outcome.hr = hr;
    outcome.error = stringOf(reader, &IvySQL::get_Error);
    std::int32_t count = 0;
    reader->get_TableCount(&count);
    for (std::int32_t i = 0; i < count; ++i) {
        // Fresh nulls on each pass: the strings of the previous pass have been adopted, and a call
        // that writes nothing must not hand them over a second time.
        BSTR name = nullptr, type = nullptr;
        reader->TableName(i, &name);
        reader->TableType(i, &type);
        outcome.tables << com::BStr::adopt(name).toQString();
        outcome.types << com::BStr::adopt(type).toQString();
    }
    outcome.databaseNames = stringOf(reader, &IvySQL::get_DatabaseNames);
    outcome.serverVersion = stringOf(reader, &IvySQL::get_ServerVersion);
    outcome.quote = stringOf(reader, &IvySQL::get_DbQuote);
    return outcome;
}

// Sets the properties that LoadDb has no parameter for, then loads. They have to be in place
// before the call, because the connection is made inside it.
Outcome load(IvySQL* reader, const Load& l)
{
    reader->put_ServerType(com::BStr(l.serverType).get());
    reader->put_Schema(com::BStr(l.schema).get());
    reader->put_SsLCaCert(com::BStr(l.sslCa).get());
    reader->put_SslMode(com::BStr(l.sslMode).get());
    // The temporary BStr objects live until the end of this full expression, so their raw pointers
    // stay valid for the whole of LoadDb, even while it handles events.
    const HRESULT hr = reader->LoadDb(com::BStr(l.host).get(), com::BStr(l.database).get(),
                                      com::BStr(l.user).get(), com::BStr(l.password).get(), l.port,
                                      com::BStr("Direct").get(), nullptr, com::BStr("utf8").get(), nullptr);
    return outcomeOf(reader, hr);
}

// Uses a new reader for each load, so nothing from an earlier load can show in the outcome. The
// reader may go away on return because the outcome holds copies.
Outcome load(const Load& l)
{
    const auto reader = CovySQL::Create();
    return load(reader.get(), l);
}

// The version rule of the readers, applied to a version text independently.
QString versionNumber(const QString& text)
{
    // Missing pieces stay 0: "17" gives 170000.
    int parts[3] = {0, 0, 0};
    // Splits at dots and blanks alike, so "16.4 (Debian)" yields "16", "4" and "(Debian)", and the
    // last piece counts as 0.
    const QStringList pieces = text.split(QRegularExpression(QStringLiteral("[. ]")));
    for (int i = 0; i < 3 && i < pieces.size(); ++i) {
        // Takes just the digits a piece starts with, so "10.11.6-MariaDB" gives 10, 11 and 6.
        const QRegularExpressionMatch digits = QRegularExpression(QStringLiteral("^\\d+")).match(pieces[i]);
        parts[i] = digits.hasMatch() ? digits.captured().toInt() : 0;
    }
    // The second and third parts are padded to two digits: 10, 11, 6 becomes "101106" and 3, 45, 1
    // becomes "34501". Without the padding 3.4.51 and 3.45.1 would give the same text.
    return QString::asprintf("%d%.2d%.2d", parts[0], parts[1], parts[2]);
}

// A port on loopback that nothing listens on: bound to learn a free number,
// then closed again before the reader connects.
quint16 closedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        // 0 stands for failure; the caller checks for it before using the port.
        return 0;
    }
    // Zeroed, so sin_port is 0 and bind picks a free port itself.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the buffer size and writes the real length back, so it must be set
    // beforehand.
    socklen_t length = sizeof(address);
    quint16 port = 0;
    // The chosen number is known only after bind, so getsockname has to read it back. listen is
    // not called, hence the port never accepts a connection.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

} // namespace

// Tests of whole loads. Qt Test runs initTestCase first and cleanupTestCase last; the slots
// between share only the COM apartment and build their own fixtures, so any of them can be run
// alone.
class TestOrlentaLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sqliteFile();
    void sqliteMissingFileIsNotCreated();
    void mariaDbTables();
    void mariaDbDatabaseNames();
    void mariaDbWrongPassword();
    void postgreSqlTables();
    void postgreSqlDatabaseNames();
    void postgreSqlWrongPassword();
    // Qt Test pairs this with postgreSqlTls by the _data suffix and runs that test once per row.
    void postgreSqlTls_data();
    void postgreSqlTls();
    void oracleHasNoClient();
    void odbcKindUnknownSource();
    void sqlServerClosedPort();
    void lastReferenceReleasedDuringLoad();
    void unloadedDuringLoad();

private:
    // Optional, so that the apartment is entered and left at set moments, in initTestCase and
    // cleanupTestCase, instead of with the test object's own lifetime.
    std::optional<com::ApartmentScope> m_apartment;
};

// COM must be initialised on this thread before the library is registered and readers are created.
// A failed check returns before the registration.
void TestOrlentaLive::initTestCase()
{
    m_apartment.emplace();
    QVERIFY(SUCCEEDED(m_apartment->result()));
    REGISTER_ORLENTA();
}

// Leaves the apartment after the last test, when the readers held in the tests' local variables
// are gone.
void TestOrlentaLive::cleanupTestCase()
{
    m_apartment.reset();
}

void TestOrlentaLive::sqliteFile()
{
    const QString file = scratchFile(QStringLiteral("live.db"));
    {
        // Lives in its own block, so the fixture's connection is destroyed before the reader opens
        // the same file.
        data::Connection connection;
        data::ConnectionSettings settings;
        settings.kind = data::DbKind::SQLite;
        settings.database = file;
        // The data layer opens existing files only: start from an empty one.
        QFile empty(file);
        // WriteOnly also truncates, so a file left by an earlier run starts empty again. SQLite
        // accepts a file of zero bytes as an empty database.
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        connection.open(settings);
        // The blank in the name forces quoting here; the reader has to list the name without
        // quotes.
        connection.execute(QStringLiteral("CREATE TABLE \"order lines\" (id INTEGER PRIMARY KEY)"));
        // AUTOINCREMENT makes SQLite add its internal table sqlite_sequence, which the list below
        // must not show.
        connection.execute(QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT)"));
        connection.execute(QStringLiteral("CREATE VIEW recent AS SELECT * FROM customers"));
    }
    // The database name is ignored for SQLite; sqlite_sequence is left out.
    const Outcome o =
        load({.serverType = QStringLiteral("SQLite"), .host = file, .database = QStringLiteral("ignored")});
    // S_OK alone does not prove a load worked: a failed connection returns it too and reports
    // through Error. Success therefore needs the empty error text checked next.
    QCOMPARE(o.hr, S_OK);
    QCOMPARE(o.error, QString());
    // In creation order, unlike the MariaDB list, which is sorted by name.
    QCOMPARE(o.tables, QStringList({"order lines", "customers", "recent"}));
    QCOMPARE(o.types, QStringList({"TABLE", "TABLE", "VIEW"}));
    QCOMPARE(o.databaseNames, QString());
    QCOMPARE(o.quote, QStringLiteral("\""));
    // 3.0.0 becomes "30000" under the version rule, so any SQLite 3 passes, while empty or
    // non-numeric text converts to 0 and fails.
    QVERIFY2(o.serverVersion.toInt() >= 30000, qPrintable(o.serverVersion));
}

// Covers a file in a missing directory and a file missing from an existing one. The second is the
// sharper case, as SQLite's default open mode would create that file.
void TestOrlentaLive::sqliteMissingFileIsNotCreated()
{
    const QString file = scratchFile(QStringLiteral("missing/nothing.db"));
    const QString sibling = scratchFile(QStringLiteral("absent.db"));
    for (const QString& path : {file, sibling}) {
        const Outcome o = load({.serverType = QStringLiteral("SQLite"), .host = path});
        QCOMPARE(o.hr, S_OK);
        QVERIFY(!o.error.isEmpty());
        QVERIFY(o.tables.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
    }
    // The parent directory must not have been made on the way either.
    QVERIFY(!QFileInfo::exists(scratchFile(QStringLiteral("missing"))));
}

// Builds a database with two tables and a view over a separate connection, then checks what the
// reader lists for it and that the version matches the one the data layer reports.
void TestOrlentaLive::mariaDbTables()
{
    const auto server = mariaDbServer();
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    const QString database = uniqueName("orl_");
    data::Connection admin;
    admin.open(settingsFor(*server, data::DbKind::MySQL));
    admin.execute(QStringLiteral("CREATE DATABASE ") + admin.quoteIdentifier(database));
    // A failed check returns from the test early, and the guard still drops the database then. It
    // is declared after admin, so it runs while that connection is still open.
    const auto dropDatabase = qScopeGuard(
        [&] { admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + admin.quoteIdentifier(database)); });
    const QString q = admin.quoteIdentifier(database);
    // The names are qualified with the database because admin stays connected to the server's
    // default one.
    admin.execute(QStringLiteral("CREATE TABLE %1.customers (id INT PRIMARY KEY)").arg(q));
    admin.execute(QStringLiteral("CREATE TABLE %1.`order lines` (id INT PRIMARY KEY)").arg(q));
    admin.execute(
        QStringLiteral("CREATE VIEW %1.big_customers AS SELECT id FROM %1.customers WHERE id > 9").arg(q));
    // The server's raw text; versionNumber reduces it apart from the reader, so the two results
    // can be compared.
    const QString version = admin.serverVersion();

    const Outcome o = load({.serverType = QStringLiteral("MySQL"),
                            .host = server->host,
                            .database = database,
                            .user = server->user,
                            .password = server->password,
                            .port = server->port,
                            .sslCa = server->sslCa});
    QCOMPARE(o.hr, S_OK);
    QCOMPARE(o.error, QString());
    // Tables and views come in one list sorted by name: the view was created last and is listed
    // first.
    QCOMPARE(o.tables, QStringList({"big_customers", "customers", "order lines"}));
    QCOMPARE(o.types, QStringList({"VIEW", "TABLE", "TABLE"}));
    QCOMPARE(o.quote, QStringLiteral("`"));
    QCOMPARE(o.serverVersion, versionNumber(version));
    // Database names are listed only when no database was asked for.
    QCOMPARE(o.databaseNames, QString());
}

// A database name of blanks counts as none: the load succeeds, lists no tables and fills
// DatabaseNames instead.
void TestOrlentaLive::mariaDbDatabaseNames()
{
    const auto server = mariaDbServer();
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    const Outcome o = load({.serverType = QStringLiteral("MySQL"),
                            .host = server->host,
                            .database = QStringLiteral("  "),
                            .user = server->user,
                            .password = server->password,
                            .port = server->port,
                            .sslCa = server->sslCa});
    QCOMPARE(o.error, QString());
    QVERIFY(o.tables.isEmpty());
    // Each name is followed by a line break, the last one too, so "a\r\nb\r\n" splits into "a",
    // "b" and an empty piece that SkipEmptyParts drops.
    QVERIFY(o.databaseNames.endsWith(QLatin1String("\r\n")));
    const QStringList names = o.databaseNames.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Looks for single names instead of comparing the list, since other databases may exist on the
    // server.
    QVERIFY2(names.contains(server->database), qPrintable(o.databaseNames));
    QVERIFY(names.contains(QStringLiteral("information_schema")));
}

void TestOrlentaLive::mariaDbWrongPassword()
{
    const auto server = mariaDbServer();
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    // A suffix on the real password is sure to differ from it and is distinctive enough to search
    // for in the error text.
    const QString wrong = server->password + QStringLiteral("-wrong");
    const Outcome o = load({.serverType = QStringLiteral("MySQL"),
                            .host = server->host,
                            .database = server->database,
                            .user = server->user,
                            .password = wrong,
                            .port = server->port,
                            .sslCa = server->sslCa});
    // A refused login is not a COM failure: the call returns S_OK, and the reason is in Error.
    QCOMPARE(o.hr, S_OK);
    QVERIFY(!o.error.isEmpty());
    QVERIFY(!o.error.contains(wrong));
    // The message must come without blanks or line breaks at either end.
    QVERIFY(o.error == o.error.trimmed());
    QVERIFY(o.tables.isEmpty());
    QCOMPARE(o.databaseNames, QString());
}

// Spreads tables and views over three schemas, then loads twice: once limited to two of them, once
// with no schema given.
void TestOrlentaLive::postgreSqlTables()
{
    const auto server = postgresServer();
    TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
    data::Connection admin;
    admin.open(settingsFor(*server, data::DbKind::PostgreSQL));
    // DROP SCHEMA ... CASCADE sends a notice about the objects it takes along; this keeps such
    // notices out of the session.
    admin.execute(QStringLiteral("SET client_min_messages = warning"));
    const QString a = uniqueName("orl_a_"), b = uniqueName("orl_b_"), c = uniqueName("orl_c_");
    // Set up before the schemas exist, so IF EXISTS is needed for a run that stops halfway.
    // CASCADE is needed because the views in b depend on the table in a.
    const auto dropSchemas = qScopeGuard([&] {
        for (const QString& schema : {a, b, c})
            admin.execute(
                QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(admin.quoteIdentifier(schema)));
    });
    for (const QString& schema : {a, b, c})
        admin.execute(QStringLiteral("CREATE SCHEMA ") + admin.quoteIdentifier(schema));
    const QString qa = admin.quoteIdentifier(a), qb = admin.quoteIdentifier(b), qc = admin.quoteIdentifier(c);
    admin.execute(QStringLiteral("CREATE TABLE %1.customers (id int PRIMARY KEY)").arg(qa));
    // Lies in a schema that is asked for, so its absence from the list can only come from its
    // name.
    admin.execute(QStringLiteral("CREATE TABLE %1.pg_hidden (id int)").arg(qa));
    admin.execute(QStringLiteral("CREATE VIEW %1.customer_ids AS SELECT id FROM %2.customers").arg(qb, qa));
    // A materialized view has its own kind in PostgreSQL's catalog; the reader is expected to
    // report it as a plain VIEW.
    admin.execute(
        QStringLiteral("CREATE MATERIALIZED VIEW %1.customer_count AS SELECT count(*) AS n FROM %2.customers")
            .arg(qb, qa));
    // Sits in the schema left out of the first load and shows up only in the second.
    admin.execute(QStringLiteral("CREATE TABLE %1.elsewhere (id int)").arg(qc));
    const QString version = admin.serverVersion();

    // Two schemas of three, written with blanks, an empty piece and a trailing comma.
    Load l{.serverType = QStringLiteral("PostgreSQL"),
           .host = server->host,
           .database = server->database,
           .user = server->user,
           .password = server->password,
           .port = server->port,
           .schema = QStringLiteral(" %1 , ,%2,").arg(a, b),
           .sslCa = server->sslCa,
           .sslMode = QStringLiteral("Require")};
    Outcome o = load(l);
    QCOMPARE(o.error, QString());
    // Name and type are joined before sorting so that they stay paired; the order in which the
    // reader lists them is not tested here.
    QStringList listed;
    for (int i = 0; i < o.tables.size(); ++i)
        listed << o.tables[i] + QLatin1Char(' ') + o.types[i];
    listed.sort();
    // An exact comparison, so it also proves that elsewhere and pg_hidden are missing.
    // "customer_ids" sorts before "customers" because the underscore comes before "s".
    QCOMPARE(listed, QStringList({"customer_count VIEW", "customer_ids VIEW", "customers TABLE"}));
    QCOMPARE(o.quote, QStringLiteral("\""));
    QCOMPARE(o.serverVersion, versionNumber(version));

    // Every schema but the system ones; names starting with pg_ are left out.
    l.schema.clear();
    // This overload creates another reader, so nothing of the first load can leak into the result.
    o = load(l);
    QCOMPARE(o.error, QString());
    QVERIFY(o.tables.contains(QStringLiteral("customers")));
    QVERIFY(o.tables.contains(QStringLiteral("elsewhere")));
    QVERIFY(!o.tables.contains(QStringLiteral("pg_hidden")));
    // pg_class belongs to the schema pg_catalog and "tables" to information_schema; the second has
    // no pg_ prefix, so only leaving out its schema can remove it.
    QVERIFY(!o.tables.contains(QStringLiteral("pg_class")));
    QVERIFY(!o.tables.contains(QStringLiteral("tables")));
}

// The PostgreSQL counterpart of the blank database name, here with a null string.
void TestOrlentaLive::postgreSqlDatabaseNames()
{
    const auto server = postgresServer();
    TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
    const Outcome o = load({.serverType = QStringLiteral("PostgreSQL"),
                            .host = server->host,
                            .database = QString(),
                            .user = server->user,
                            .password = server->password,
                            .port = server->port,
                            .sslCa = server->sslCa,
                            .sslMode = QStringLiteral("Require")});
    QCOMPARE(o.error, QString());
    QVERIFY(o.tables.isEmpty());
    const QStringList names = o.databaseNames.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY2(names.contains(server->database), qPrintable(o.databaseNames));
    // Both template databases exist in a standard cluster, so their absence shows that the reader
    // filters them out.
    QVERIFY(!names.contains(QStringLiteral("template0")));
    QVERIFY(!names.contains(QStringLiteral("template1")));
    QVERIFY(o.databaseNames.endsWith(QLatin1String("\r\n")));
}

// As for MariaDB, a refused login has to leave a readable error without the password, no tables
// and no database names.
void TestOrlentaLive::postgreSqlWrongPassword()
{
    const auto server = postgresServer();
    TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
    const QString wrong = server->password + QStringLiteral("-wrong");
    const Outcome o = load({.serverType = QStringLiteral("PostgreSQL"),
                            .host = server->host,
                            .database = server->database,
                            .user = server->user,
                            .password = wrong,
                            .port = server->port,
                            .sslCa = server->sslCa,
                            .sslMode = QStringLiteral("Require")});
    QCOMPARE(o.hr, S_OK);
    QVERIFY(!o.error.isEmpty());
    QVERIFY(!o.error.contains(wrong));
    QVERIFY(o.tables.isEmpty());
    QCOMPARE(o.databaseNames, QString());
}

// The column name must be the one QFETCH asks for in the test.
void TestOrlentaLive::postgreSqlTls_data()
{
    QTest::addColumn<bool>("rightCa");
    QTest::newRow("right CA") << true;
    QTest::newRow("wrong CA") << false;
}

void TestOrlentaLive::postgreSqlTls()
{
    QFETCH(bool, rightCa);
    const auto server = postgresServer();
    TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
    // The two rows differ in the CA file alone; host, user and password are the same, so a
    // different result comes from checking the server's certificate.
    const QString ca = rightCa ? server->sslCa : server->sslWrongCa;
    // Each row looks at its own path only, so one can run where the other has no certificate.
    if (ca.isEmpty())
        TAVRIN_SKIP_OR_FAIL_("PostgreSQL TLS", "TAVRIN_TEST_PG_SSL_CA/TAVRIN_TEST_PG_SSL_WRONG_CA");
    const Outcome o = load({.serverType = QStringLiteral("PostgreSQL"),
                            .host = server->host,
                            .database = server->database,
                            .user = server->user,
                            .password = server->password,
                            .port = server->port,
                            .sslCa = ca,
                            .sslMode = QStringLiteral("Require")});
    QCOMPARE(o.hr, S_OK);
    if (rightCa) {
        QCOMPARE(o.error, QString());
    } else {
        // The wrong CA must stop the load before any table is read; a list of tables would mean
        // the connection was made regardless.
        QVERIFY(!o.error.isEmpty());
        QVERIFY(o.tables.isEmpty());
    }
}

// Without an Oracle client the load has to end in a message that names Oracle and does not show
// the password. The port and service are part of the host text here, so port stays 0.
void TestOrlentaLive::oracleHasNoClient()
{
    const Outcome o = load({.serverType = QStringLiteral("Oracle"),
                            .host = QStringLiteral("orahost:1521/ORCL"),
                            .database = QStringLiteral("SCOTT"),
                            .user = QStringLiteral("scott"),
                            .password = QStringLiteral("tiger")});
    QCOMPARE(o.hr, S_OK);
    QVERIFY2(o.error.contains(QLatin1String("Oracle")), qPrintable(o.error));
    QVERIFY(!o.error.contains(QLatin1String("tiger")));
    QVERIFY(o.tables.isEmpty());
    // The quote character is set although no connection came about, so it follows from the server
    // type and not from the session.
    QCOMPARE(o.quote, QStringLiteral("\""));
}

// Here the host holds a whole ODBC connection string, password included. The driver manager's
// complaint about the unknown source must reach Error without any part of that string.
void TestOrlentaLive::odbcKindUnknownSource()
{
    const Outcome o = load({.serverType = QStringLiteral("Microsoft Access"),
                            .host = QStringLiteral("DSN=NoSuchShop;PWD=secret"),
                            .database = QStringLiteral("shop")});
    QCOMPARE(o.hr, S_OK);
    QVERIFY(!o.error.isEmpty());
    QVERIFY2(!o.error.contains(QLatin1String("DSN=")), qPrintable(o.error));
    QVERIFY(!o.error.contains(QLatin1String("secret")));
    QVERIFY(o.tables.isEmpty());
    QCOMPARE(o.quote, QString());
}

void TestOrlentaLive::sqlServerClosedPort()
{
    // SQL Server is reached through the driver manager and FreeTDS; with no
    // server here only the refused connection runs for real.
    if (qEnvironmentVariableIsEmpty("ODBCSYSINI")) {
        // In CI a missing setup is a failure, because a skip there could go unnoticed; elsewhere
        // the test is just skipped.
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {
            QFAIL("ODBCSYSINI missing: run the tests through scripts/test.sh");
        }
        QSKIP("ODBCSYSINI missing: the FreeTDS driver is not configured");
    }
    const quint16 port = closedLoopbackPort();
    QVERIFY(port != 0);
    // The password holds a semicolon, which separates the attributes of an ODBC connection string,
    // so this also covers a value that needs quoting there.
    const Outcome o = load({.serverType = QStringLiteral("Microsoft SQL Server"),
                            .host = QStringLiteral("127.0.0.1"),
                            .database = QStringLiteral("shop"),
                            .user = QStringLiteral("sa"),
                            .password = QStringLiteral("Pa55;word"),
                            .port = port});
    QCOMPARE(o.hr, S_OK);
    QVERIFY(!o.error.isEmpty());
    QCOMPARE(o.error, o.error.trimmed());
    // Searches for the part before the semicolon, which finds the password both whole and cut off
    // at the separator.
    QVERIFY2(!o.error.contains(QLatin1String("Pa55")), qPrintable(o.error));
    // Neither attribute name may appear, as that would mean the connection string was copied into
    // the message.
    QVERIFY2(!o.error.contains(QLatin1String("PWD="), Qt::CaseInsensitive), qPrintable(o.error));
    QVERIFY2(!o.error.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive), qPrintable(o.error));
    QVERIFY(o.tables.isEmpty());
}

// Releases the reader from inside its own LoadDb, then asks the library whether anything is still
// alive. The empty file is enough, because the tables do not matter here.
void TestOrlentaLive::lastReferenceReleasedDuringLoad()
{
    const QString file = scratchFile(QStringLiteral("release.db"));
    QFile empty(file);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    // The caller's only reference goes away in a message handled while the
    // reader works; the reader must finish on an object that is still alive.
    IvySQL* reader = CovySQL::Create().detach();
    // The single reference is now held by a raw pointer, so no smart pointer will release it a
    // second time.
    reader->put_ServerType(com::BStr("SQLite").get());
    bool released = false;
    // A zero timer fires at the next event processing. None happens in this function itself, so
    // the lambda can run only while LoadDb handles events.
    QTimer::singleShot(0, [&] {
        reader->Release();
        released = true;
    });
    const HRESULT hr = reader->LoadDb(com::BStr(file).get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      nullptr, nullptr);
    // From here on the reader must not be touched, as its last reference is gone.
    QCOMPARE(hr, S_OK);
    // Proves that the release happened inside LoadDb and not after it; otherwise the test would
    // have shown nothing.
    QVERIFY(released);

    // Nothing of the library is alive any more.
    void* handle = dlopen(QFile::encodeName(orlentaLibraryPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD yields a handle only if the library is loaded already, so a null here means the
    // wrong path or an unloaded library. The handle counts as one more use, which dlclose gives
    // back.
    QVERIFY(handle);
    const auto canUnloadNow = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
    QVERIFY(canUnloadNow);
    // S_OK means no live objects and no locks; a leaked reader, or an object it kept, would give
    // S_FALSE.
    QCOMPARE(canUnloadNow(), S_OK);
    dlclose(handle);
}

// Calls UnLoadDb while LoadDb is still working. The unload has to win: the load ends without an
// error and without tables.
void TestOrlentaLive::unloadedDuringLoad()
{
    const QString file = scratchFile(QStringLiteral("unload.db"));
    {
        data::Connection connection;
        data::ConnectionSettings settings;
        settings.kind = data::DbKind::SQLite;
        settings.database = file;
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        connection.open(settings);
        // One table is there to be found, so an empty list after the first load can only come from
        // the unload.
        connection.execute(QStringLiteral("CREATE TABLE t (id INTEGER)"));
    }
    const auto reader = CovySQL::Create();
    reader->put_ServerType(com::BStr("SQLite").get());
    // Fires once, so the second load below runs undisturbed.
    QTimer::singleShot(0, [&] { reader->UnLoadDb(); });
    QCOMPARE(reader->LoadDb(com::BStr(file).get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                            nullptr),
             S_OK);
    // The result code was checked above; S_OK only fills the parameter.
    const Outcome o = outcomeOf(reader.get(), S_OK);
    QCOMPARE(o.error, QString());
    QVERIFY(o.tables.isEmpty());

    // The reader works normally afterwards.
    QCOMPARE(reader->LoadDb(com::BStr(file).get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                            nullptr),
             S_OK);
    QCOMPARE(outcomeOf(reader.get(), S_OK).tables, QStringList({"t"}));
}

// Creates a QCoreApplication without a GUI. The timers in the last two tests need it, since they
// depend on event handling.
QTEST_GUILESS_MAIN(TestOrlentaLive)
#include "tst_orlentalive.moc"
