#pragma once
// Shared by the schema reader library's tests: where the built library and the
// registration tool are, and registering the library in the test's own store.

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

inline QString binFolder()
{
    return qEnvironmentVariable("TAVRIN_BIN_DIR");
}

inline QString orlentaLibraryPath()
{
    return QFileInfo(binFolder() + QLatin1String("/libOrlenta.so")).canonicalFilePath();
}

struct ToolRun
{
    bool started = false;
    int exitCode = -1;
    QString output; // standard output and error together
};

// Runs a program with an argument list, closed input and a time-out.
inline ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ToolRun run;
    run.started = process.waitForStarted(10000);
    if (!run.started)
        return run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

inline ToolRun runRegsvr(const QStringList& arguments)
{
    return runTool(binFolder() + QLatin1String("/regsvr"), arguments);
}

// Registers the library in the test's registry store; returns from the calling
// test function on failure.
#define REGISTER_ORLENTA()                                                                                   \
    do {                                                                                                     \
        QVERIFY2(!orlentaLibraryPath().isEmpty(), "libOrlenta.so is not in TAVRIN_BIN_DIR");                 \
        const ToolRun registration = runRegsvr({orlentaLibraryPath()});                                      \
        QVERIFY2(registration.started&& registration.exitCode == 0, qPrintable(registration.output));        \
    } while (false)
