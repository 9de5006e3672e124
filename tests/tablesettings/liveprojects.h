#pragma once
// Shared by the tests that read real schemas: the engine and the schema reader registered, and a new
// project of the engine on a test database.

#include "schematestsupport.h"

#include "engine/client/comenginefactory.h"

namespace liveprojects {

// Registers the engine and the schema reader; the failure text, empty on success.
inline QString registerLibraries()
{
    for (const char* library : {"libqelvo20.so", "libOrlenta.so"}) {
        const QString failure = schematest::registerLibrary(library);
        if (!failure.isEmpty())
            return failure;
    }
    return {};
}

// A new project "Live" of a new engine, its database loaded from the test database (a refusal is
// logged; the caller checks DBCnt).
inline qelvo20::client::EngineApp load(qelvo20::client::ComEngineFactory& factory,
                                       const schematest::TestDatabase& database)
{
    const schematest::Values values = database.values();
    qelvo20::client::DatabaseConnection connection;
    connection.dbName = values.dbName;
    connection.dbType = values.dbType;
    connection.phyPath = values.phyPath;
    connection.host = values.host;
    connection.port = values.port;
    connection.uid = values.uid;
    connection.pwd = values.pwd;
    connection.method = values.method;
    connection.sslCaCert = values.sslCaCert;
    qelvo20::client::EngineApp fen = factory.create();
    fen.AddProj(QStringLiteral("Live"));
    if (!fen.LoadDB(connection))
        qWarning("%s", qPrintable(fen.Project().ProjErr()));
    return fen;
}

} // namespace liveprojects
