#pragma once
// The ODBC data sources of the ADO layer's tests: an SQLite file through the
// "SQLite3" driver, and a scratch database on the MariaDB and PostgreSQL test
// servers through the "TavrinMariaDB" and "TavrinPostgreSQL" data sources, each
// reached with an ADO connection string (provider MSDASQL).
//
//   const OdbcSourceKind kind = ...;              // a _data column
//   REQUIRE_ODBC_SOURCE(kind);
//   ScratchDatabase database(scratchKind(kind), serverFor(kind));
//   database.run(adaptDdl(kind, {"CREATE TABLE «t» («id» INT)"}));
//   adoConnectionString(kind, database);

#include "scratchdatabase.h"
#include "testservers.h"

#include "database/data/dbkind.h"

#include <QMetaType>
#include <QRegularExpression>

enum class OdbcSourceKind
{
    Sqlite,
    MariaDb,
    PostgreSql
};
Q_DECLARE_METATYPE(OdbcSourceKind)

inline data::DbKind scratchKind(OdbcSourceKind kind)
{
    switch (kind) {
    case OdbcSourceKind::Sqlite:
        return data::DbKind::SQLite;
    case OdbcSourceKind::MariaDb:
        return data::DbKind::MySQL;
    case OdbcSourceKind::PostgreSql:
        break;
    }
    return data::DbKind::PostgreSQL;
}

inline TestServer serverFor(OdbcSourceKind kind)
{
    const std::optional<TestServer> server = kind == OdbcSourceKind::MariaDb ? mariaDbServer()
                                             : kind == OdbcSourceKind::PostgreSql
                                                 ? postgresServer()
                                                 : std::optional<TestServer>();
    return server.value_or(TestServer());
}

// Returns from the calling test function when the driver list or the
// data source's server is missing (a failure under CI=true).
#define REQUIRE_ODBC_SOURCE(kind)                                                                            \
    do {                                                                                                     \
        TAVRIN_REQUIRE_ODBC();                                                                               \
        if ((kind) == OdbcSourceKind::MariaDb)                                                               \
            TAVRIN_REQUIRE_SERVER(mariaDbServer(), "MariaDB");                                               \
        if ((kind) == OdbcSourceKind::PostgreSql)                                                            \
            TAVRIN_REQUIRE_SERVER(postgresServer(), "PostgreSQL");                                           \
    } while (false)

// The column type of an integer key the database fills itself.
inline QString autoKeyType(OdbcSourceKind kind)
{
    switch (kind) {
    case OdbcSourceKind::Sqlite:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case OdbcSourceKind::MariaDb:
        return QStringLiteral("INT AUTO_INCREMENT PRIMARY KEY");
    case OdbcSourceKind::PostgreSql:
        break;
    }
    return QStringLiteral("SERIAL PRIMARY KEY");
}

// DDL written with «name» for quoted identifiers, in the kind's own quoting.
inline QStringList adaptDdl(OdbcSourceKind kind, const QStringList& statements)
{
    static const QRegularExpression quoted(QStringLiteral("«([^»]*)»"));
    QStringList adapted;
    for (QString statement : statements) {
        QRegularExpressionMatch match;
        while ((match = quoted.match(statement)).hasMatch()) {
            statement.replace(match.capturedStart(), match.capturedLength(),
                              data::quoteIdentifier(scratchKind(kind), match.captured(1)));
        }
        adapted << statement;
    }
    return adapted;
}

// The ADO connection string of the scratch database, as the Database tab would
// give it for an ODBC data source.
inline QString adoConnectionString(OdbcSourceKind kind, const ScratchDatabase& database)
{
    const TestServer& server = database.server();
    switch (kind) {
    case OdbcSourceKind::Sqlite:
        return QStringLiteral(
                   "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DRIVER={SQLite3};"
                   "Database=%1\"")
            .arg(database.name());
    case OdbcSourceKind::MariaDb:
        return QStringLiteral("Provider=MSDASQL.1;Data Source=%1;User ID=%2;Password=%3;Initial Catalog=%4")
            .arg(mariaDbDsnName(), server.user, odbcConnectionValue(server.password), database.name());
    case OdbcSourceKind::PostgreSql:
        break;
    }
    return QStringLiteral("DSN=%1;UID=%2;PWD=%3;Database=%4")
        .arg(postgresDsnName(), server.user, odbcConnectionValue(server.password), database.name());
}
