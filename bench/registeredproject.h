#pragma once
// Shared by the benchmarks that reach the engine as the program does: a registry store of their own in
// a temporary folder, the engine registered there with regsvr, and the project built through the
// engine's model and saved beside it.

#include "fen.h"
#include "registeredengine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace bench {

// Call before the application object is made, so that the registry store is the temporary one.
inline void useOwnRegistry(const QTemporaryDir& temporary)
{
    qputenv("TAVRIN_REGISTRY_DIR", QFile::encodeName(temporary.filePath(QStringLiteral("registry"))));
}

// Registers the engine and saves the project that `build` makes under the name; the file, or the empty
// text after a message on standard error.
inline QString saveRegisteredProject(const QTemporaryDir& temporary, const QString& name,
                                     const std::function<void(qelvo::FEN&)>& build)
{
    if (registeredengine::registerEngine().exitCode != 0) {
        std::fprintf(stderr, "the engine could not be registered (is TAVRIN_BIN_DIR set?)\n");
        return {};
    }
    const QString file = temporary.filePath(name);
    qelvo::FEN fen;
    build(fen);
    if (!fen.Save(file)) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(fen.ProjErr()));
        return {};
    }
    return file;
}

inline double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1.0e6;
}

} // namespace bench
