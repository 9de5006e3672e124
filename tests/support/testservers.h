#pragma once

// Connection parameters of the database servers that scripts/test.sh starts for
// the tests, read from the environment it exports:
//   TAVRIN_TEST_MYSQL_{HOST,PORT,USER,PASSWORD,DATABASE,SSL_CA,SSL_WRONG_CA}
//   TAVRIN_TEST_PG_{HOST,PORT,USER,PASSWORD,DATABASE,SSL_CA,SSL_WRONG_CA}
//   ODBCSYSINI, ODBCINI (drivers "SQLite3", "MariaDB Unicode", "PostgreSQL Unicode",
//   "FreeTDS"; DSNs "TavrinMariaDB", "TavrinPostgreSQL", without passwords).
// The test user may create databases and schemas; a test creates and drops its own.
//
//   const auto server = mariaDbServer();
//   TAVRIN_REQUIRE_SERVER(server, "MariaDB");
//   db.setHostName(server->host); ...
//
// A missing server skips the test on a developer's machine but fails it under
// CI=true, so that a broken server set-up can never pass as skipped tests.

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QtTest/QTest>

#include <optional>

struct TestServer
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
    QString sslCa;      // the CA that signed the server's certificate
    QString sslWrongCa; // an unrelated CA: verifying against it must fail
};

// Reads one server's parameters; nullopt when any of the parameters needed to
// connect is missing or the port is not a number.
inline std::optional<TestServer> testServerFromEnvironment(const char* prefix)
{
    const auto variable = [prefix](const char* name) {
        return qEnvironmentVariable(QByteArray(prefix).append(name).constData());
    };
    TestServer server;
    server.host = variable("HOST");
    bool portOk = false;
    server.port = variable("PORT").toInt(&portOk);
    server.user = variable("USER");
    server.password = variable("PASSWORD");
    server.database = variable("DATABASE");
    server.sslCa = variable("SSL_CA");
    server.sslWrongCa = variable("SSL_WRONG_CA");
    if (server.host.isEmpty() || !portOk || server.port <= 0 || server.user.isEmpty() ||
        server.database.isEmpty())
        return std::nullopt;
    return server;
}

inline std::optional<TestServer> mariaDbServer()
{
    return testServerFromEnvironment("TAVRIN_TEST_MYSQL_");
}

inline std::optional<TestServer> postgresServer()
{
    return testServerFromEnvironment("TAVRIN_TEST_PG_");
}

inline bool testRunsUnderCi()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// The test ODBC configuration is present: driver list and DSN file exist.
inline bool odbcAvailable()
{
    const QString systemFolder = qEnvironmentVariable("ODBCSYSINI");
    const QString userFile = qEnvironmentVariable("ODBCINI");
    return !systemFolder.isEmpty() && !userFile.isEmpty() &&
           QFileInfo::exists(systemFolder + QLatin1String("/odbcinst.ini")) && QFileInfo::exists(userFile);
}

inline QString mariaDbDsnName()
{
    return QStringLiteral("TavrinMariaDB");
}

inline QString postgresDsnName()
{
    return QStringLiteral("TavrinPostgreSQL");
}

// Braces keep a value with ';', '=' or surrounding blanks from breaking an ODBC
// connection string; plain values go bare, since some drivers (PostgreSQL's) take
// a braced user name literally.
inline QString odbcConnectionValue(const QString& value)
{
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('=')) ||
                             value.contains(QLatin1Char('{')) || value.contains(QLatin1Char('}')) ||
                             value != value.trimmed();
    if (!needsBraces)
        return value;
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) +
           QLatin1Char('}');
}

// "DSN=...;UID=...;PWD=..." for SQLDriverConnect with one of the test DSNs and its
// server's login. Qt's QODBC wants the bare DSN name instead (setDatabaseName(dsn),
// setUserName, setPassword): it prefixes "DSN=" itself.
inline QString odbcDsnConnectionString(const QString& dsn, const TestServer& server)
{
    return QLatin1String("DSN=") + dsn + QLatin1String(";UID=") + odbcConnectionValue(server.user) +
           QLatin1String(";PWD=") + odbcConnectionValue(server.password);
}

inline QByteArray missingServerMessage(const char* what, const char* variables)
{
    return QByteArray(what) + " test server not configured (" + variables +
           " missing): run the tests through scripts/test.sh";
}

// Both macros return from the calling test function when the server is missing.
#define TAVRIN_SKIP_OR_FAIL_(what, variables)                                                                \
    do {                                                                                                     \
        const QByteArray tavrinMissingMessage_ = missingServerMessage(what, variables);                      \
        if (testRunsUnderCi())                                                                               \
            QFAIL(tavrinMissingMessage_.constData());                                                        \
        QSKIP(tavrinMissingMessage_.constData());                                                            \
    } while (false)

#define TAVRIN_REQUIRE_SERVER(optionalServer, name)                                                          \
    do {                                                                                                     \
        if (!(optionalServer))                                                                               \
            TAVRIN_SKIP_OR_FAIL_(name, "TAVRIN_TEST_* variables");                                           \
    } while (false)

#define TAVRIN_REQUIRE_ODBC()                                                                                \
    do {                                                                                                     \
        if (!odbcAvailable())                                                                                \
            TAVRIN_SKIP_OR_FAIL_("ODBC", "ODBCSYSINI/ODBCINI");                                              \
    } while (false)
