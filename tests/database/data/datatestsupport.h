#pragma once
// Connection settings for the test servers, and throw-away databases on them.

#include "database/data/connection.h"
#include "testservers.h"

#include <QCoreApplication>
#include <QRandomGenerator>

inline data::ConnectionSettings serverSettings(data::DbKind kind, const TestServer& server)
{
    data::ConnectionSettings settings;
    settings.kind = kind;
    settings.host = server.host;
    settings.port = server.port;
    settings.user = server.user;
    settings.password = server.password;
    settings.database = server.database;
    return settings;
}

// The column of that name in a description, or an empty one when there is none.
inline const data::ColumnInfo& columnNamed(const QList<data::ColumnInfo>& columns, const QString& name)
{
    for (const data::ColumnInfo& column : columns) {
        if (column.name == name)
            return column;
    }
    static const data::ColumnInfo none;
    return none;
}

// A name no other test run uses at the same time.
inline QString uniqueName(const char* prefix)
{
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefix))
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate() % 1000000);
}

// A MariaDB database or PostgreSQL schema made for one test and dropped after it.
class ScratchArea
{
public:
    ScratchArea(data::DbKind kind, const TestServer& server) : m_kind(kind), m_name(uniqueName("tst_data"))
    {
        m_admin.open(serverSettings(kind, server));
        if (kind == data::DbKind::MySQL)
            m_admin.execute(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4")
                                .arg(data::quoteIdentifier(kind, m_name)));
        else
            m_admin.execute(QStringLiteral("CREATE SCHEMA %1").arg(data::quoteIdentifier(kind, m_name)));
    }
    ~ScratchArea()
    {
        try {
            if (m_kind == data::DbKind::MySQL)
                m_admin.execute(
                    QStringLiteral("DROP DATABASE %1").arg(data::quoteIdentifier(m_kind, m_name)));
            else
                m_admin.execute(
                    QStringLiteral("DROP SCHEMA %1 CASCADE").arg(data::quoteIdentifier(m_kind, m_name)));
        } catch (const data::DataError& error) {
            qWarning("dropping %s failed: %s", qPrintable(m_name), qPrintable(error.message()));
        }
    }
    ScratchArea(const ScratchArea&) = delete;
    ScratchArea& operator=(const ScratchArea&) = delete;

    QString name() const { return m_name; }
    // A second connection, for work beside the one under test.
    data::Connection& admin() { return m_admin; }

    // Settings of a connection into the scratch database (MariaDB) or schema (PostgreSQL).
    data::ConnectionSettings settings(const TestServer& server) const
    {
        data::ConnectionSettings settings = serverSettings(m_kind, server);
        if (m_kind == data::DbKind::MySQL)
            settings.database = m_name;
        else
            settings.schema = m_name;
        return settings;
    }

private:
    data::DbKind m_kind;
    QString m_name;
    data::Connection m_admin;
};
