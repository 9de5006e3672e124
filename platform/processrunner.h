#pragma once
// Child processes, always started from an argument list (never a shell
// string), with standard input closed. Each child runs in a process group of
// its own, so a time-out or a cancel ends it together with the processes it
// started. The main window holds a ProcessRunner; tests substitute it or put
// fake tools first on PATH.

#include "platform_export.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace platform {

struct ProcessResult
{
    bool started = false;   // false: the program could not be started (see errorText)
    bool timedOut = false;  // stopped at the time-out
    bool cancelled = false; // stopped by the cancel flag
    bool crashed = false;   // ended by a signal
    int exitCode = -1;
    QString stdOut;    // capture only
    QString stdErr;    // capture only
    QString errorText; // why it did not start or did not end normally; empty otherwise
};

// Cuts a child's output into lines as it arrives in chunks of any size: CR LF,
// LF and a lone CR each end a line (also when a CR LF pair is split between two
// chunks), a NUL byte is dropped on its own, and a line is decoded as UTF-8
// only once it is whole, so a character split between chunks stays intact.
class PLATFORM_EXPORT OutputLineSplitter
{
public:
    using Handler = std::function<void(const QString& line)>;
    explicit OutputLineSplitter(Handler onLine) : m_onLine(std::move(onLine)) {}

    void add(const QByteArray& bytes);
    // The text after the last line break, when there is any, as a last line.
    void finish();

private:
    Handler m_onLine;
    QByteArray m_pending;
    bool m_afterCr = false; // the previous chunk ended in CR: an LF now belongs to it
};

class PLATFORM_EXPORT ProcessRunner
{
public:
    static constexpr int NoTimeout = -1;
    using Environment = QMap<QString, QString>; // set on top of this process's environment
    using LineHandler = std::function<void(const QString& line, bool isError)>;

    ProcessRunner() = default;
    virtual ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    // Runs the program to its end and returns all its output.
    virtual ProcessResult capture(const QString& program, const QStringList& arguments,
                                  const QString& workingDir = {}, int timeoutMs = NoTimeout,
                                  const Environment& extraEnvironment = {});

    // Runs the program and hands each output line (without its line break) to
    // onLine on the calling thread. Standard output and standard error are one
    // merged stream, so lines come in the order the child wrote them; isError is
    // always false (a line's kind is judged from its text). cancel, when given
    // and set, stops the program and its process group (within about 50 ms).
    virtual ProcessResult stream(const QString& program, const QStringList& arguments,
                                 const QString& workingDir, int timeoutMs, const LineHandler& onLine,
                                 const std::atomic_bool* cancel = nullptr,
                                 const Environment& extraEnvironment = {});

    // Starts the program without waiting for it.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDir = {}, const Environment& extraEnvironment = {},
                               QString* errorText = nullptr, qint64* processId = nullptr);

    // Opens an http or https address in the user's browser (through xdg-open);
    // any other kind of address is refused.
    virtual bool openUrl(const QString& url, QString* errorText = nullptr);

    // Opens an existing folder in the user's file manager (through xdg-open).
    virtual bool openFolder(const QString& path, QString* errorText = nullptr);
    // Opens an existing file with its default program (through xdg-open).
    virtual bool openFile(const QString& path, QString* errorText = nullptr);

    // As capture, with standard output and standard error read through one
    // channel: stdOut holds both, in the order the program wrote them.
    virtual ProcessResult captureMerged(const QString& program, const QStringList& arguments,
                                        const QString& workingDir = {}, int timeoutMs = NoTimeout,
                                        const Environment& extraEnvironment = {});
};

} // namespace platform
