#pragma once
// Shared helpers of the tests that reach the engine only as the main program does: the server
// library registered with regsvr into the test's own registry store and created by class id. These
// tests link neither the server nor the model; the standard fixture project comes from the
// qelvo20fixture tool.

#include "registeredengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

namespace comenginetest {

using registeredengine::binFolder;
using registeredengine::runTool;
using registeredengine::ToolRun;

inline QString scratchFolder()
{
    const QString scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    return scratch.isEmpty() ? QDir::tempPath() : scratch;
}

// The server library's canonical path (what the registry records).
inline QString serverPath()
{
    return QFileInfo(binFolder() + QStringLiteral("/libqelvo20.so")).canonicalFilePath();
}

inline ToolRun registerServer(bool unregister = false)
{
    return registeredengine::registerEngine(unregister);
}

// Registers the schema reader, which the engine creates by class id to read a database.
inline ToolRun registerSchemaReader()
{
    return runTool(QStringLiteral("regsvr"),
                   {QFileInfo(binFolder() + QStringLiteral("/libOrlenta.so")).canonicalFilePath()});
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
