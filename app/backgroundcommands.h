#pragma once
// Commands run on a worker thread, each handing its output back on the
// owner's thread: the start-up checks (node, npm, the editor package) run so,
// and the window keeps painting and answering while a slow tool takes its
// time. Commands run one after the other in the order started; cancel() ends a
// running child with its process group, and no result is handed back after it
// (nor after the object is gone).
//
//   BackgroundCommands commands(processRunner, this);
//   commands.run("node", {"--version"}, QDir::homePath(), std::chrono::seconds(60),
//                [this](const CommandOutput& result) { ...checks result.output... });

#include "utilities.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>

class QThread;

namespace platform {
class ProcessRunner;
}

namespace tavrin {

// CaptureCommandOutput that also hands each output line to eachLine as it
// comes, on the thread that runs the command.
CommandOutput CaptureCommandOutput(platform::ProcessRunner& runner, const QString& program,
                                   const QStringList& arguments, const QString& folder,
                                   std::chrono::milliseconds timeout, const std::atomic_bool* cancel,
                                   const QMap<QString, QString>& environment,
                                   const std::function<void(const QString& line)>& eachLine);

class BackgroundCommands : public QObject
{
    Q_OBJECT

public:
    using Continuation = std::function<void(const CommandOutput& result)>;

    BackgroundCommands(platform::ProcessRunner& runner, QObject* parent);
    ~BackgroundCommands() override;

    // environment is set on top of the program's for this child only; lines,
    // when given, receives each output line on the owner's thread as it comes.
    void run(const QString& program, const QStringList& arguments, const QString& folder,
             std::chrono::milliseconds timeout, Continuation then,
             const QMap<QString, QString>& environment = {},
             std::function<void(const QString& line)> lines = {});
    // Stops the running command and waits for its thread; its continuation never runs.
    void cancel();
    bool busy() const { return m_thread != nullptr; }

private:
    platform::ProcessRunner& m_runner;
    QThread* m_thread = nullptr;
    std::atomic_bool m_cancel{false};
};

} // namespace tavrin
