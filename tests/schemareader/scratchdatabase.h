#pragma once
// A database of its own for one test: an SQLite file in a temporary folder, or
// a database with a unique name on the MariaDB or PostgreSQL test server,
// dropped again when the object goes.
//
//   ScratchDatabase database(data::DbKind::PostgreSQL, *postgresServer());
//   database.run({"CREATE TABLE t (id serial PRIMARY KEY)"});
//   ... database.connection(), database.name() ...

#include "testservers.h"

#include "database/data/connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

class ScratchDatabase
{
public:
    // Throws data::DataError when the server refuses.
    ScratchDatabase(data::DbKind kind, const TestServer& server = {}) : m_kind(kind), m_server(server)
    {
        if (kind == data::DbKind::SQLite) {
            m_folder = std::make_unique<QTemporaryDir>();
            m_name = m_folder->filePath(QStringLiteral("scratch.db"));
            // The data layer opens existing files only.
            m_connection.open(sqliteCreation());
            return;
        }
        m_name = QStringLiteral("tavrin_cols_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(100000000));
        data::Connection administration;
        administration.open(settings(server.database));
        administration.execute(QStringLiteral("CREATE DATABASE ") + data::quoteIdentifier(kind, m_name));
        try {
            m_connection.open(settings(m_name));
        } catch (const data::DataError&) {
            drop();
            throw;
        }
    }

    // The database with the statements run, or null with the reason in error.
    static std::unique_ptr<ScratchDatabase> create(data::DbKind kind, const TestServer& server,
                                                   const QStringList& statements, QString& error)
    {
        try {
            auto database = std::make_unique<ScratchDatabase>(kind, server);
            database->run(statements);
            return database;
        } catch (const data::DataError& failure) {
            error = failure.message();
            return nullptr;
        }
    }

    ~ScratchDatabase()
    {
        m_connection.close();
        if (m_kind != data::DbKind::SQLite) {
            drop();
        }
    }

    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    data::DbKind kind() const { return m_kind; }
    // The database name, or the SQLite file.
    QString name() const { return m_name; }
    const TestServer& server() const { return m_server; }
    data::Connection& connection() { return m_connection; }

    // Runs the statements one by one.
    void run(const QStringList& statements)
    {
        for (const QString& statement : statements) {
            m_connection.execute(statement);
        }
    }

    data::ConnectionSettings settings(const QString& database) const
    {
        data::ConnectionSettings settings;
        settings.kind = m_kind;
        settings.host = m_server.host;
        settings.port = m_server.port;
        settings.user = m_server.user;
        settings.password = m_server.password;
        settings.database = database;
        if (!m_server.sslCa.isEmpty()) {
            settings.tls.mode = data::TlsSettings::Mode::Required;
            settings.tls.caFile = m_server.sslCa;
        }
        return settings;
    }

private:
    void drop()
    {
        try {
            data::Connection administration;
            administration.open(settings(m_server.database));
            QString statement =
                QStringLiteral("DROP DATABASE IF EXISTS ") + data::quoteIdentifier(m_kind, m_name);
            if (m_kind == data::DbKind::PostgreSQL) {
                statement += QStringLiteral(" WITH (FORCE)");
            }
            administration.execute(statement);
        } catch (const data::DataError& error) {
            qWarning("Could not drop the test database %s: %s", qPrintable(m_name),
                     qPrintable(error.message()));
        }
    }

    data::ConnectionSettings sqliteCreation() const
    {
        QFile file(m_name);
        if (!file.open(QIODevice::WriteOnly)) {
            throw data::DataError(QStringLiteral("Cannot create %1").arg(m_name));
        }
        file.close();
        data::ConnectionSettings settings;
        settings.kind = data::DbKind::SQLite;
        settings.database = m_name;
        return settings;
    }

    data::DbKind m_kind;
    TestServer m_server;
    QString m_name;
    std::unique_ptr<QTemporaryDir> m_folder;
    data::Connection m_connection;
};
