// regsvr [-u] <library>: loads an in-process COM server and calls its
// DllRegisterServer (or, with -u, DllUnregisterServer). Exit code 0 on
// success, 1 on any failure.

#include "platform/com/runtime.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

using RegistrationFunction = HRESULT (*)();

void printLine(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stream, "%s\n", bytes.constData());
}

// Returns the exit code for wrong arguments, so callers can return its result directly. The help
// option prints the same text but drops this 1 and exits with 0.
int usage()
{
    printLine(stderr, QStringLiteral("Usage: regsvr [-u] <library>\n"
                                     "Registers an in-process COM server; -u unregisters it."));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    QString library;
    // Options and the library may come in either order. A second library name or an unknown option
    // ends in the usage text.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-u" || argument == "/u")
            unregister = true;
        else if (argument == "-h" || argument == "--help")
            return usage(), 0;
        else if (argument.startsWith('-') || !library.isEmpty())
            return usage();
        else
            library = QFile::decodeName(argument);
    }
    if (library.isEmpty())
        return usage();

    // The registry records the path given here, so make it absolute; a bare
    // name would also let dlopen search the library path.
    const QFileInfo file(library);
    if (!file.exists()) {
        printLine(stderr, QStringLiteral("%1 does not exist.").arg(library));
        return 1;
    }
    const QString path = file.canonicalFilePath();
    // The same string is used to look up the entry point and to name it in the messages.
    const char* function = unregister ? "DllUnregisterServer" : "DllRegisterServer";

    // RTLD_NOW resolves the library's functions while loading, so a missing one is reported here
    // and not in the middle of registration.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, which must not reach the string conversion.
        const char* why = dlerror();
        printLine(stderr,
                  QStringLiteral("Cannot load %1: %2").arg(path, QString::fromLocal8Bit(why ? why : "")));
        return 1;
    }
    auto entry = reinterpret_cast<RegistrationFunction>(dlsym(handle, function));
    if (!entry) {
        printLine(stderr, QStringLiteral("%1 has no %2 export.").arg(path, QLatin1String(function)));
        dlclose(handle);
        return 1;
    }
    const HRESULT hr = entry();
    int status = 0;
    if (SUCCEEDED(hr)) {
        printLine(stdout, QStringLiteral("%1 in %2 succeeded.").arg(QLatin1String(function), path));
    } else {
        // The error details are fetched while the server is still loaded; they only add to the
        // message, which already has the result code's text.
        com::ErrorDetails details;
        QString message =
            QStringLiteral("%1 in %2 failed: %3.").arg(QLatin1String(function), path, com::hresultText(hr));
        if (com::takeErrorInfo(&details) && !details.description.isEmpty())
            message += u' ' + details.description;
        printLine(stderr, message);
        status = 1;
    }
    // Unloading comes last, after the entry point has returned and the outcome is printed.
    dlclose(handle);
    return status;
}
