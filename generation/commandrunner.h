#pragma once
// Runs one child at a time on a worker thread of the main window, while the
// GUI thread that started it keeps its event loop running. Every output line
// (standard output and error merged, in writing order) is handed to the GUI
// thread by a blocking call, so lines never overtake each other.

#include "platform/processrunner.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class QThread;

namespace tavrin {

class CommandRunner : public QObject
{
    Q_OBJECT
public:
    using LineSink = std::function<void(const QString& line)>;

    CommandRunner(platform::ProcessRunner& processes, LineSink sink, QObject* parent = nullptr);
    ~CommandRunner() override;

    // Starts the program and returns when it has ended; nullopt, with nothing
    // started, while another run is still going.
    std::optional<platform::ProcessResult>
    ExecuteThreadAndWait(const QString& program, const QStringList& arguments, const QString& directory,
                         const platform::ProcessRunner::Environment& environment = {});

    bool OneThreadIsRunning() const { return m_thread != nullptr; }
    bool Terminated() const { return m_terminate.load(); }
    // Ends the running child with its process group; false when none runs.
    bool terminate();

private:
    platform::ProcessRunner& m_processes;
    LineSink m_sink;
    QThread* m_thread = nullptr;
    std::atomic_bool m_terminate = false;
};

} // namespace tavrin
