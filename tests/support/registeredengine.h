#pragma once
// The project engine as the main program reaches it in tests: libqelvo20.so of
// the build registered with regsvr into the test's own registry store, so that
// the window's engine factory creates FEN by class id; sample projects written
// by the tavrindemo tool (the engine's fixture builder). Needs the targets
// qelvo20, regsvr and tavrindemo built (add_dependencies on them).

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace registeredengine {

struct ToolRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

inline QString binFolder()
{
    return qEnvironmentVariable("TAVRIN_BIN_DIR");
}

inline ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(QDir(binFolder()).filePath(program));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    ToolRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.errors = program + QStringLiteral(" did not finish");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

// Registers (or unregisters) the engine in the registry store of this test.
inline ToolRun registerEngine(bool unregister = false)
{
    QStringList arguments;
    if (unregister)
        arguments << QStringLiteral("-u");
    arguments << QFileInfo(QDir(binFolder()).filePath(QStringLiteral("libqelvo20.so"))).canonicalFilePath();
    return runTool(QStringLiteral("regsvr"), arguments);
}

// Writes the sample project "demo" to the file (when missing); the tool prints the path.
inline ToolRun writeDemo(const QString& file)
{
    return runTool(QStringLiteral("tavrindemo"), {file});
}

} // namespace registeredengine
