#include "backgroundcommands.h"

#include "platform/processrunner.h"

#include <QThread>

#include <memory>

namespace tavrin {

BackgroundCommands::BackgroundCommands(platform::ProcessRunner& runner, QObject* parent)
    : QObject(parent), m_runner(runner)
{
}

BackgroundCommands::~BackgroundCommands()
{
    cancel();
}

void BackgroundCommands::run(const QString& program, const QStringList& arguments, const QString& folder,
                             std::chrono::milliseconds timeout, Continuation then,
                             const QMap<QString, QString>& environment,
                             std::function<void(const QString& line)> lines)
{
    // One command at a time: a later one waits for the running one's thread.
    if (m_thread)
        m_thread->wait();
    m_cancel = false;
    auto output = std::make_shared<CommandOutput>();
    m_thread = QThread::create([this, output, program, arguments, folder, timeout, environment, lines] {
        std::function<void(const QString&)> eachLine;
        if (lines)
            eachLine = [this, lines](const QString& line) {
                // Queued to the owner, and dropped there once the command was cancelled.
                QMetaObject::invokeMethod(
                    this,
                    [this, lines, line] {
                        if (!m_cancel)
                            lines(line);
                    },
                    Qt::QueuedConnection);
            };
        *output = CaptureCommandOutput(m_runner, program, arguments, folder, timeout, &m_cancel, environment,
                                       eachLine);
    });
    QThread* thread = m_thread;
    connect(thread, &QThread::finished, this, [this, thread, output, then = std::move(then)] {
        // A thread cancel() has joined was freed there; its pointer is only compared.
        if (thread != m_thread)
            return;
        m_thread = nullptr;
        thread->deleteLater();
        if (then)
            then(*output);
    });
    thread->start();
}

void BackgroundCommands::cancel()
{
    QThread* thread = m_thread;
    if (!thread)
        return;
    m_thread = nullptr;
    m_cancel = true;
    thread->wait();
    thread->disconnect(this);
    delete thread;
}

} // namespace tavrin
