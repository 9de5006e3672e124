#pragma once

// The shared body of the fixture tools: each writes one or more projects for the tests that reach the
// engine only by class id and so cannot build the projects themselves.

#include "fen.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <stdexcept>

namespace tavrin::test {

// Builds a project with `build` and saves it to `path`; a refused save throws with the engine's error.
inline void saveFixtureProject(const QString& path, const std::function<void(qelvo::FEN&)>& build)
{
    qelvo::FEN fen;
    build(fen);
    if (!fen.Save(path))
        throw std::runtime_error(fen.ProjErr().toStdString());
}

// Runs a fixture tool: the tool takes exactly `argumentCount` arguments (else `usage` and exit code 2);
// `write` saves its projects (saveFixtureProject), and any failure becomes a message and exit code 1.
inline int runFixtureTool(int argc, char** argv, qsizetype argumentCount, const char* usage,
                          const std::function<void(const QStringList& arguments)>& write)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QTextStream errors(stderr);
    if (arguments.size() != argumentCount + 1) {
        errors << "Usage: " << usage << '\n';
        return 2;
    }
    try {
        write(arguments);
    } catch (const std::exception& failure) {
        errors << failure.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace tavrin::test
