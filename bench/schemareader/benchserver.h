#pragma once
// What the schema benchmarks share: the test servers taken from the variables
// scripts/test.sh exports, connection settings for them, and the timing of the
// server's own client dumping a schema, which the figures are set beside.

#include "database/data/connection.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

namespace benchserver {

struct Server
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
    QString sslCa;
};

// The server named by the variables with the prefix (TAVRIN_TEST_MYSQL_,
// TAVRIN_TEST_PG_); nullopt when they are not set.
inline std::optional<Server> serverFromEnvironment(const char* prefix)
{
    const auto variable = [prefix](const char* name) {
        return qEnvironmentVariable(QByteArray(prefix).append(name).constData());
    };
    Server server;
    server.host = variable("HOST");
    server.port = variable("PORT").toInt();
    server.user = variable("USER");
    server.password = variable("PASSWORD");
    server.database = variable("DATABASE");
    server.sslCa = variable("SSL_CA");
    if (server.host.isEmpty() || server.port <= 0 || server.user.isEmpty() || server.database.isEmpty())
        return std::nullopt;
    return server;
}

inline data::ConnectionSettings settingsFor(data::DbKind kind, const Server& server, const QString& database)
{
    data::ConnectionSettings settings;
    settings.kind = kind;
    settings.host = server.host;
    settings.port = server.port;
    settings.user = server.user;
    settings.password = server.password;
    settings.database = database;
    if (!server.sslCa.isEmpty()) {
        settings.tls.mode = data::TlsSettings::Mode::Required;
        settings.tls.caFile = server.sslCa;
    }
    return settings;
}

// The client's own schema dump, its output thrown away; nullopt when the
// client is missing or fails.
inline std::optional<qint64> timeDump(const QString& program, const QStringList& arguments,
                                      const QProcessEnvironment& environment, QString& problem)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        problem = program + QStringLiteral(" not found");
        return std::nullopt;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(path, arguments);
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
        problem = program + QStringLiteral(" did not finish");
        return std::nullopt;
    }
    const qint64 elapsed = timer.elapsed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        problem =
            program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return std::nullopt;
    }
    return elapsed;
}

// mysqldump --no-data or pg_dump --schema-only of the database on the server;
// the password goes through the client's environment variable, never the
// command line.
inline std::optional<qint64> timeServerDump(data::DbKind kind, const Server& server, const QString& database,
                                            QString& problem)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (kind == data::DbKind::MySQL) {
        environment.insert(QStringLiteral("MYSQL_PWD"), server.password);
        QStringList arguments{QStringLiteral("--no-defaults"), QStringLiteral("--no-data"),
                              QStringLiteral("--host=") + server.host,
                              QStringLiteral("--port=") + QString::number(server.port),
                              QStringLiteral("--user=") + server.user};
        if (!server.sslCa.isEmpty())
            arguments << QStringLiteral("--ssl-ca=") + server.sslCa;
        arguments << database;
        return timeDump(QStringLiteral("mysqldump"), arguments, environment, problem);
    }
    environment.insert(QStringLiteral("PGPASSWORD"), server.password);
    if (!server.sslCa.isEmpty()) {
        environment.insert(QStringLiteral("PGSSLMODE"), QStringLiteral("verify-full"));
        environment.insert(QStringLiteral("PGSSLROOTCERT"), server.sslCa);
    }
    return timeDump(QStringLiteral("pg_dump"),
                    {QStringLiteral("--schema-only"), QStringLiteral("--host=") + server.host,
                     QStringLiteral("--port=") + QString::number(server.port),
                     QStringLiteral("--username=") + server.user, QStringLiteral("--no-password"),
                     QStringLiteral("--dbname=") + database},
                    environment, problem);
}

// The auto-increment key column every generated table starts with.
inline QString autoKeyColumn(data::DbKind kind)
{
    switch (kind) {
    case data::DbKind::MySQL:
        return QStringLiteral("id INT AUTO_INCREMENT PRIMARY KEY");
    case data::DbKind::PostgreSQL:
        return QStringLiteral("id serial PRIMARY KEY");
    default:
        return QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    }
}

} // namespace benchserver
