#pragma once
// Shared helpers of the tests that reach the engine only as the main program does: the server
// library registered with regsvr into the test's own registry store and created by class id. These
// tests link neither the server nor the model; the standard fixture project comes from the
// qelvo20fixture tool.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <dlfcn.h>

namespace comenginetest {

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

inline QString scratchFolder()
{
    const QString scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    return scratch.isEmpty() ? QDir::tempPath() : scratch;
}

inline ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(binFolder() + u'/' + program);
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

// The server library's canonical path (what the registry records).
inline QString serverPath()
{
    return QFileInfo(binFolder() + QStringLiteral("/libqelvo20.so")).canonicalFilePath();
}

inline ToolRun registerServer(bool unregister = false)
{
    QStringList arguments;
    if (unregister)
        arguments << QStringLiteral("-u");
    arguments << serverPath();
    return runTool(QStringLiteral("regsvr"), arguments);
}

// Writes the standard fixture project (customers, orders, a view, a report with a chart ...).
inline ToolRun writeFixture(const QString& file)
{
    return runTool(QStringLiteral("qelvo20fixture"), {file});
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the dynamic loader has the library mapped.
inline bool isLoaded(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// An export of the loaded library, called without keeping the library loaded; E_UNEXPECTED when the
// library is not loaded or lacks it.
template <typename Result, typename... Args>
Result callExport(const QString& path, const char* name, Result otherwise, Args... args)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return otherwise;
    using Function = Result (*)(Args...);
    auto function = reinterpret_cast<Function>(dlsym(handle, name));
    const Result result = function ? function(args...) : otherwise;
    dlclose(handle);
    return result;
}

// Whether the loaded library exports the symbol.
inline bool exports(const QString& path, const char* name)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    const bool found = dlsym(handle, name) != nullptr;
    dlclose(handle);
    return found;
}

} // namespace comenginetest
