#pragma once
// Shared by the tests of the engine's schema members on real databases: registering the schema
// reader (and the engine) with regsvr in the test's own registry store, and a database of the
// test's own (an SQLite file, or a database with a unique name on the MariaDB or PostgreSQL test
// server, dropped again when the object goes) with the twenty connection values that reach it.

#include "comenginetest.h"
#include "testservers.h"

#include "database/data/connection.h"
#include "engine/client/engineclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <memory>

namespace schematest {

// The twenty LoadDB values as the Database tab gives them.
struct Values
{
    QString dbName, dbType, path, phyPath;
    bool useServerMapPath = false;
    QString connStr, schema, host, port, uid, pwd, sid, method, url, encoding, sslCaCert, sslCert,
        sslCipherList, sslKey, sslMode;
};

inline QString libraryPath(const char* name)
{
    return QFileInfo(comenginetest::binFolder() + u'/' + QLatin1String(name)).canonicalFilePath();
}

// Registers a COM server library of the build in the test's registry store; the output on failure.
inline QString registerLibrary(const char* name)
{
    const QString path = libraryPath(name);
    if (path.isEmpty())
        return QStringLiteral("%1 is not in TAVRIN_BIN_DIR").arg(QLatin1String(name));
    const comenginetest::ToolRun run = comenginetest::runTool(QStringLiteral("regsvr"), {path});
    return run.exitCode == 0 ? QString() : run.output + u' ' + run.errors;
}

enum class Kind
{
    SQLite,
    MariaDB,
    PostgreSQL,
};

inline const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::SQLite:
        return "SQLite";
    case Kind::MariaDB:
        return "MariaDB";
    case Kind::PostgreSQL:
        break;
    }
    return "PostgreSQL";
}

inline std::optional<TestServer> serverFor(Kind kind)
{
    if (kind == Kind::MariaDB)
        return mariaDbServer();
    if (kind == Kind::PostgreSQL)
        return postgresServer();
    return TestServer{};
}

class TestDatabase
{
public:
    // Throws data::DataError when the server refuses.
    TestDatabase(Kind kind, const TestServer& server) : m_kind(kind), m_server(server)
    {
        if (kind == Kind::SQLite) {
            m_name =
                QDir(comenginetest::scratchFolder())
                    .filePath(QStringLiteral("schema_%1.db").arg(QUuid::createUuid().toString(QUuid::Id128)));
            // The data layer opens existing files only.
            QFile file(m_name);
            if (!file.open(QIODevice::WriteOnly))
                throw data::DataError(QStringLiteral("Cannot create %1").arg(m_name));
            file.close();
            m_connection.open(settings(m_name));
            return;
        }
        m_name = QStringLiteral("tavrin_schema_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
        data::Connection administration;
        administration.open(settings(server.database));
        administration.execute(QStringLiteral("CREATE DATABASE ") + administration.quoteIdentifier(m_name));
        try {
            m_connection.open(settings(m_name));
        } catch (const data::DataError&) {
            drop();
            throw;
        }
    }

    ~TestDatabase()
    {
        m_connection.close();
        if (m_kind == Kind::SQLite)
            QFile::remove(m_name);
        else
            drop();
    }

    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; }
    const TestServer& server() const { return m_server; }

    void run(const QStringList& statements)
    {
        for (const QString& statement : statements)
            m_connection.execute(statement);
    }

    data::QueryResult query(const QString& sql, const QVariantList& parameters = {})
    {
        return m_connection.query(sql, parameters);
    }

    // The values the Database tab would pass for this database; `password` replaces the server's.
    Values values(const std::optional<QString>& password = std::nullopt) const
    {
        Values v;
        switch (m_kind) {
        case Kind::SQLite:
            v.dbName = QFileInfo(m_name).fileName().toUpper();
            v.dbType = QStringLiteral("SQLITE");
            v.phyPath = m_name;
            return v;
        case Kind::MariaDB:
            v.dbType = QStringLiteral("MySQL");
            break;
        case Kind::PostgreSQL:
            v.dbType = QStringLiteral("PostgreSQL");
            v.sslMode = QStringLiteral("Require");
            break;
        }
        v.dbName = m_name;
        v.host = m_server.host;
        v.port = QString::number(m_server.port);
        v.uid = m_server.user;
        v.pwd = password.value_or(m_server.password);
        v.method = QStringLiteral("DIRECT");
        v.sslCaCert = m_server.sslCa;
        return v;
    }

private:
    data::ConnectionSettings settings(const QString& database) const
    {
        data::ConnectionSettings settings;
        settings.kind = m_kind == Kind::SQLite    ? data::DbKind::SQLite
                        : m_kind == Kind::MariaDB ? data::DbKind::MySQL
                                                  : data::DbKind::PostgreSQL;
        settings.database = database;
        if (m_kind == Kind::SQLite)
            return settings;
        settings.host = m_server.host;
        settings.port = m_server.port;
        settings.user = m_server.user;
        settings.password = m_server.password;
        if (!m_server.sslCa.isEmpty()) {
            settings.tls.mode = data::TlsSettings::Mode::Required;
            settings.tls.caFile = m_server.sslCa;
        }
        return settings;
    }

    void drop()
    {
        try {
            data::Connection administration;
            administration.open(settings(m_server.database));
            QString statement =
                QStringLiteral("DROP DATABASE IF EXISTS ") + administration.quoteIdentifier(m_name);
            if (m_kind == Kind::PostgreSQL)
                statement += QStringLiteral(" WITH (FORCE)");
            administration.execute(statement);
        } catch (const data::DataError& error) {
            qWarning("Could not drop the test database %s: %s", qPrintable(m_name),
                     qPrintable(error.message()));
        }
    }

    Kind m_kind;
    TestServer m_server;
    QString m_name;
    data::Connection m_connection;
};

// A shop: customers, orders with a foreign key, an ENUM-like status where the kind has one, and a
// view.
inline QStringList shopStatements(Kind kind)
{
    const QString serial = kind == Kind::SQLite    ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                           : kind == Kind::MariaDB ? QStringLiteral("INT AUTO_INCREMENT PRIMARY KEY")
                                                   : QStringLiteral("SERIAL PRIMARY KEY");
    const QString memo = kind == Kind::MariaDB ? QStringLiteral("LONGTEXT") : QStringLiteral("TEXT");
    return {
        QStringLiteral("CREATE TABLE customers (id %1, name VARCHAR(60) NOT NULL, email VARCHAR(120) UNIQUE, "
                       "notes %2, born DATE)")
            .arg(serial, memo),
        QStringLiteral("CREATE TABLE orders (id %1, customer_id INT NOT NULL REFERENCES customers(id), "
                       "total DECIMAL(10,2) DEFAULT 0, ordered_at TIMESTAMP NULL)")
            .arg(serial),
        QStringLiteral("CREATE VIEW big_orders AS SELECT id, total FROM orders WHERE total > 100"),
    };
}

// A database of the kind with the shop in it. Null when the kind's server is not configured (the
// test is skipped, or fails under CI) or refuses: the caller returns.
// The engine's connection values for the values the Database tab would pass.
inline qelvo20::client::DatabaseConnection connectionOf(const Values& v)
{
    qelvo20::client::DatabaseConnection c;
    c.dbName = v.dbName;
    c.dbType = v.dbType;
    c.path = v.path;
    c.phyPath = v.phyPath;
    c.useServerMapPath = v.useServerMapPath;
    c.connStr = v.connStr;
    c.schema = v.schema;
    c.host = v.host;
    c.port = v.port;
    c.uid = v.uid;
    c.pwd = v.pwd;
    c.sid = v.sid;
    c.method = v.method;
    c.url = v.url;
    c.encoding = v.encoding;
    c.sslCaCert = v.sslCaCert;
    c.sslCert = v.sslCert;
    c.sslCipherList = v.sslCipherList;
    c.sslKey = v.sslKey;
    c.sslMode = v.sslMode;
    return c;
}

inline std::unique_ptr<TestDatabase> openShop(Kind kind)
{
    const auto server = serverFor(kind);
    if (!server) {
        const QByteArray message = missingServerMessage(kindName(kind), "TAVRIN_TEST_* variables");
        if (testRunsUnderCi())
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        else
            QTest::qSkip(message.constData(), __FILE__, __LINE__);
        return nullptr;
    }
    try {
        auto database = std::make_unique<TestDatabase>(kind, *server);
        database->run(shopStatements(kind));
        return database;
    } catch (const data::DataError& error) {
        QTest::qFail(qPrintable(error.message()), __FILE__, __LINE__);
        return nullptr;
    }
}

} // namespace schematest
