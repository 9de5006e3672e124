/*
 * Starts child programs through QProcess, either waiting for them or letting them go. The waiting
 * calls share one blocking loop, run(), and differ in what they do with the bytes it hands them:
 * capture and captureMerged gather them, while stream cuts them into lines with an
 * OutputLineSplitter. A detached start shares only the set-up in prepare(), so it has no time-out,
 * cancel flag or collected output. The calls that open an address, folder or file check their
 * argument first and then go through the virtual startDetached, so an override of that method
 * receives them too.
 */
#include "processrunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <csignal>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A time-out or cancel is checked this often while the child runs.
constexpr int pollMs = 50;

// Common set-up for waited-for and detached children; it must run before the process is started.
void prepare(QProcess& process, const QString& program, const QStringList& arguments,
             const QString& workingDir, const ProcessRunner::Environment& extraEnvironment)
{
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    // Setting a process environment replaces the inherited one as a whole, so the additions go on
    // top of a copy of it. With no additions the child simply inherits.
    if (!extraEnvironment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = extraEnvironment.begin(); it != extraEnvironment.end(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
    }
    // A child that reads its input meets the end of file at once instead of waiting for input
    // nobody will give.
    process.setStandardInputFile(QProcess::nullDevice());
}

QString startError(const QProcess& process, const QString& program)
{
    return QStringLiteral("The program \"%1\" could not be started: %2").arg(program, process.errorString());
}

// Ends the child and everything in its process group.
void stopGroup(QProcess& process)
{
    // The child leads a group whose number is its own process id, and a negative id addresses that
    // whole group. The test for a positive id matters: kill with 0 would signal this program's own
    // group. The wait afterwards collects the ended child, for at most 5 seconds.
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    process.waitForFinished(5000);
}

using ChunkHandler = std::function<void(const QByteArray& bytes, bool isError)>;

// Blocks the calling thread until the child has ended or was stopped, and calls onChunk on that
// same thread. With merged set, onChunk gets both channels as one stream and isError is false
// throughout.
ProcessResult run(const QString& program, const QStringList& arguments, const QString& workingDir,
                  int timeoutMs, const ProcessRunner::Environment& extraEnvironment,
                  const std::atomic_bool* cancel, const ChunkHandler& onChunk, bool merged = false)
{
    ProcessResult result;
    QProcess process;
    prepare(process, program, arguments, workingDir, extraEnvironment);
    if (merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program is loaded. The two zeros make the child the leader of a
    // new group numbered like its process id, which stopGroup relies on.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    // The clock starts before the child does, so start-up time counts towards the time-out. Any
    // negative value means no limit.
    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    process.start();
    if (!process.waitForStarted(-1)) {
        result.errorText = startError(process, program);
        return result;
    }
    result.started = true;

    // Empty reads are not passed on, so onChunk is called only when there are bytes.
    const auto drain = [&] {
        const QByteArray out = process.readAllStandardOutput();
        if (!out.isEmpty())
            onChunk(out, false);
        if (merged)
            return;
        const QByteArray err = process.readAllStandardError();
        if (!err.isEmpty())
            onChunk(err, true);
    };
    while (process.state() != QProcess::NotRunning) {
        // The cancel flag is tested before the deadline, so when both apply the result says
        // cancelled and not timed out. A flag set before the start still lets the child start and
        // stops it here.
        if (cancel && cancel->load()) {
            result.cancelled = true;
            stopGroup(process);
            break;
        }
        if (deadline.hasExpired()) {
            result.timedOut = true;
            stopGroup(process);
            break;
        }
        // With a time-out set, the wait is cut short near the deadline: with 400 ms left it lasts
        // up to 50 ms, with 20 ms left up to 20. It returns earlier when the child ends.
        process.waitForFinished(int(qMin<qint64>(pollMs, qMax<qint64>(1, deadline.remainingTime()))));
        drain();
    }
    // Leaving the loop by break skips the drain inside it, so output that arrived before the stop
    // is fetched here.
    drain();

    // A child ended by SIGKILL also reports a crash exit, so the time-out and cancel cases must be
    // tested before the crash case. In all three the exit code stays at -1.
    if (result.timedOut) {
        result.errorText = QStringLiteral("The program \"%1\" did not end within %2 ms and was stopped.")
                               .arg(program)
                               .arg(timeoutMs);
    } else if (result.cancelled) {
        result.errorText = QStringLiteral("The program \"%1\" was stopped.").arg(program);
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.crashed = true;
        result.errorText = QStringLiteral("The program \"%1\" crashed.").arg(program);
    } else {
        result.exitCode = process.exitCode();
    }
    return result;
}

// Hands the gathered bytes on as one line, leaving none gathered.
void handOver(QByteArray& pending, const OutputLineSplitter::Handler& onLine)
{
    // The buffer is emptied before the handler is called, so the next line starts clean whatever
    // the handler does.
    const QByteArray line = std::exchange(pending, {});
    if (onLine)
        onLine(QString::fromUtf8(line));
}

} // namespace

// The unfinished line and the CR flag outlive the call. For the chunks "ab\r" and "\ncd", the
// first hands over "ab" at once, the LF opening the second is swallowed, and "cd" waits for a
// later line break or finish(). Two line breaks in a row give an empty line.
void OutputLineSplitter::add(const QByteArray& bytes)
{
    for (const char byte : bytes) {
        const bool afterCr = m_afterCr;
        m_afterCr = false;
        if (byte == '\0')
            continue;
        if (byte == '\n' && afterCr)
            continue;
        if (byte == '\r' || byte == '\n') {
            m_afterCr = byte == '\r';
            handOver(m_pending, m_onLine);
            continue;
        }
        m_pending += byte;
    }
}

// Output that ended with a line break leaves nothing pending, so no extra empty line is handed
// over. Clearing the flag lets the splitter take a new stream.
void OutputLineSplitter::finish()
{
    m_afterCr = false;
    if (!m_pending.isEmpty())
        handOver(m_pending, m_onLine);
}

ProcessRunner::~ProcessRunner() = default;

ProcessResult ProcessRunner::capture(const QString& program, const QStringList& arguments,
                                     const QString& workingDir, int timeoutMs,
                                     const Environment& extraEnvironment)
{
    // Raw bytes are gathered and decoded once at the end, so a character split between two chunks
    // stays whole. What was read before a time-out is returned as well.
    QByteArray out;
    QByteArray err;
    ProcessResult result =
        run(program, arguments, workingDir, timeoutMs, extraEnvironment, nullptr,
            [&](const QByteArray& bytes, bool isError) { (isError ? err : out) += bytes; });
    result.stdOut = QString::fromLocal8Bit(out);
    result.stdErr = QString::fromLocal8Bit(err);
    return result;
}

ProcessResult ProcessRunner::captureMerged(const QString& program, const QStringList& arguments,
                                           const QString& workingDir, int timeoutMs,
                                           const Environment& extraEnvironment)
{
    QByteArray out;
    ProcessResult result = run(
        program, arguments, workingDir, timeoutMs, extraEnvironment, nullptr,
        [&](const QByteArray& bytes, bool) { out += bytes; }, true);
    result.stdOut = QString::fromLocal8Bit(out);
    return result;
}

ProcessResult ProcessRunner::stream(const QString& program, const QStringList& arguments,
                                    const QString& workingDir, int timeoutMs, const LineHandler& onLine,
                                    const std::atomic_bool* cancel, const Environment& extraEnvironment)
{
    OutputLineSplitter lines([&onLine](const QString& line) {
        if (onLine)
            onLine(line, false);
    });
    ProcessResult result = run(
        program, arguments, workingDir, timeoutMs, extraEnvironment, cancel,
        [&](const QByteArray& bytes, bool) { lines.add(bytes); }, true);
    // Needed after a time-out or cancel too: a last line without a line break would otherwise be
    // lost.
    lines.finish();
    return result;
}

// True means only that the program was started; how it ends is not reported. On success errorText
// is cleared and processId filled in, on failure processId is left untouched.
bool ProcessRunner::startDetached(const QString& program, const QStringList& arguments,
                                  const QString& workingDir, const Environment& extraEnvironment,
                                  QString* errorText, qint64* processId)
{
    QProcess process;
    prepare(process, program, arguments, workingDir, extraEnvironment);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (errorText)
            *errorText = startError(process, program);
        return false;
    }
    if (processId)
        *processId = pid;
    if (errorText)
        errorText->clear();
    return true;
}

bool ProcessRunner::openUrl(const QString& url, QString* errorText)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("Only http and https addresses can be opened, not \"%1\".").arg(url);
        return false;
    }
    // The fully encoded form holds no spaces or raw non-ASCII characters, and having passed the
    // scheme test it begins with "http", so it cannot be read as an option.
    return startDetached(QStringLiteral("xdg-open"), {parsed.toString(QUrl::FullyEncoded)}, {}, {},
                         errorText);
}

bool ProcessRunner::openFolder(const QString& path, QString* errorText)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir()) {
        if (errorText)
            *errorText = QStringLiteral("The folder \"%1\" does not exist.").arg(path);
        return false;
    }
    // An absolute path begins with "/", so xdg-open never takes it for an option.
    return startDetached(QStringLiteral("xdg-open"), {QDir::cleanPath(folder.absoluteFilePath())}, {}, {},
                         errorText);
}

bool ProcessRunner::openFile(const QString& path, QString* errorText)
{
    // The test follows links, so a link to a file is accepted while a folder is refused.
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile()) {
        if (errorText)
            *errorText = QStringLiteral("The file \"%1\" does not exist.").arg(path);
        return false;
    }
    return startDetached(QStringLiteral("xdg-open"), {QDir::cleanPath(file.absoluteFilePath())}, {}, {},
                         errorText);
}

} // namespace platform
