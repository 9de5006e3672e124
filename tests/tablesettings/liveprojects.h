#pragma once
// Shared by the grids' tests that read real schemas: a new project of the engine on a test database
// (the libraries are registered as the link tests do it).

#include "../database/links/linkfixture.h"

#include "engine/client/comenginefactory.h"

namespace liveprojects {

using linktest::registerLibraries;

// A new project "Live" of a new engine, its database loaded from the test database (a refusal is
// logged; the caller checks DBCnt).
inline qelvo20::client::EngineApp load(qelvo20::client::ComEngineFactory& factory,
                                       const schematest::TestDatabase& database)
{
    qelvo20::client::EngineApp fen = factory.create();
    fen.AddProj(QStringLiteral("Live"));
    if (!fen.LoadDB(schematest::connectionOf(database.values())))
        qWarning("%s", qPrintable(fen.Project().ProjErr()));
    return fen;
}

} // namespace liveprojects
