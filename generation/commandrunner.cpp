/*
 * Lets a blocking process run look synchronous to its caller while the GUI stays alive: a worker
 * thread streams the output, and a nested event loop runs until that thread finishes. m_thread
 * marks a run in progress, and the atomic m_terminate carries the stop request to the worker.
 * Events are served meanwhile, so a handler may call in again; a second start then gets nullopt.
 */
#include "commandrunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace tavrin {

CommandRunner::CommandRunner(platform::ProcessRunner& processes, LineSink sink, QObject* parent)
    : QObject(parent), m_processes(processes), m_sink(std::move(sink))
{
}

CommandRunner::~CommandRunner()
{
    if (!m_thread)
        return;
    m_terminate = true;
    // The worker may be inside a blocking call to this thread: keep serving it.
    while (!m_thread->wait(10))
        QCoreApplication::processEvents();
}

std::optional<platform::ProcessResult>
CommandRunner::ExecuteThreadAndWait(const QString& program, const QStringList& arguments,
                                    const QString& directory,
                                    const platform::ProcessRunner::Environment& environment)
{
    if (m_thread)
        return std::nullopt;
    m_terminate = false;
    platform::ProcessResult result;
    // Capturing locals by reference works because the function waits for the thread before they go
    // out of scope.
    QThread* thread = QThread::create([&] {
        result = m_processes.stream(
            program, arguments, directory, platform::ProcessRunner::NoTimeout,
            [this](const QString& line, bool) {
                // Once a stop is requested, later lines are dropped instead of waiting for the GUI
                // thread.
                if (m_terminate.load())
                    return;
                QMetaObject::invokeMethod(
                    this,
                    [this, line] {
                        if (m_sink)
                            m_sink(line);
                    },
                    Qt::BlockingQueuedConnection);
            },
            &m_terminate, environment);
    });
    m_thread = thread;
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    delete thread;
    m_thread = nullptr;
    return result;
}

bool CommandRunner::terminate()
{
    if (!m_thread)
        return false;
    m_terminate = true;
    return true;
}

} // namespace tavrin
