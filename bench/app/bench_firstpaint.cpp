// Times a fresh process from its start to the first paint of its main window: a bare QMainWindow,
// and the program's window as main() makes it (the engine registered with regsvr in a registry
// store of the run's own) without a project, with the demo project and with a generated project of
// 1,000 tables named on the command line, each also with a stand-in npm first on PATH that takes
// two seconds to answer. Beside the first paint it prints when the start-up steps ended (the
// checks done, the project open). Each figure is the median of five runs. Figures only; it never
// fails on a time.
//
//     QT_QPA_PLATFORM=offscreen TAVRIN_BIN_DIR=<build>/bin bench_firstpaint [tables]

#include "bench/registeredproject.h"
#include "fixturebuilder.h"
#include "scriptedprompter.h"

#include "app/enginefactory.h"
#include "app/mainform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Prints one line when the first widget of the window paints.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget* window) : m_window(window) {}
    // Installed on the application, so it sees the events of every object before they are
    // delivered; the line is therefore printed just before the first paint is handled.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // A child widget's paint counts too, but other top-level windows do not.
            if (widget && widget->window() == m_window) {
                m_seen = true;
                std::printf("painted\n");
                // Standard output is a pipe here and would be buffered; without the flush the
                // parent would read the line late and time it wrongly.
                std::fflush(stdout);
            }
        }
        // The event is only watched, so it must go on to its widget.
        return false;
    }
    bool seen() const { return m_seen; }

private:
    QWidget* m_window;
    bool m_seen = false;
};

// The measured side, run in a process of its own. It reports by printing "painted" and, in window
// mode, "ready"; the parent does the timing.
int child(QApplication& app, const QString& mode, const QStringList& arguments)
{
    if (mode == QLatin1String("bare")) {
        QMainWindow window;
        window.resize(1200, 800);
        FirstPaint paint(&window);
        app.installEventFilter(&paint);
        window.show();
        QTimer::singleShot(0, &app, [] {});
        QTimer poll;
        // The filter only sets a flag, and this timer ends the loop, so the paint itself can
        // finish first.
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (paint.seen())
                app.quit();
        });
        poll.start(1);
        return app.exec();
    }
    // The prompter and the factory are declared before the window that gets pointers to them, so
    // they are destroyed after it.
    ScriptedPrompter prompter;
    tavrin::ComEngineFactory engineFactory;
    tavrin::MainFormServices services;
    services.prompter = &prompter;
    services.engineFactory = &engineFactory;
    services.arguments = arguments;
    services.systemOnline = [] { return false; };
    services.exitProgram = [&app](int code) { app.exit(code); };
    // Answers each dialog at once with 0, the value of QDialog::Rejected, so none waits for a
    // user.
    services.runDialog = [](QDialog&) { return 0; };
    tavrin::TMainForm window(services);
    window.resize(1200, 800);
    FirstPaint paint(&window);
    app.installEventFilter(&paint);
    window.show();
    QTimer poll;
    bool ready = false;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        // Paint is part of the condition, so "ready" never comes before "painted". The flag keeps
        // the line from being printed twice.
        if (!ready && window.formShowDone() && !window.startUpRunning() && paint.seen()) {
            ready = true;
            std::printf("ready %s\n", window.state().hasProject() ? "project" : "no-project");
            std::fflush(stdout);
            app.quit();
        }
    });
    poll.start(1);
    const int code = app.exec();
    window.FormDestroy();
    return code;
}

struct Run
{
    // -1 means that the child never reported the step; the bare window reports no "ready" at all.
    double painted = -1;
    double ready = -1;
    QString note;
};

// Starts this same program as a child and stamps each line with the time at which it is read. The
// clock starts before the process does, so the cost of launching it is included.
Run runChild(const QString& mode, const QStringList& arguments, const QString& pathPrefix)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Put in front, so its tools are found before the system's own. An empty prefix leaves PATH as
    // inherited.
    if (!pathPrefix.isEmpty())
        environment.insert(QStringLiteral("PATH"),
                           pathPrefix + u':' + environment.value(QStringLiteral("PATH")));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    Run run;
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QStringLiteral("--child"), mode} + arguments);
    QByteArray pending;
    // No event loop runs here, so waitForReadyRead is what moves the process state and its output
    // along. The second condition drains output left over after the child has ended.
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(20);
        pending += process.readAllStandardOutput();
        qsizetype end;
        // A read may hold several lines or part of one; an unfinished line stays in pending for
        // the next read.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(end));
            pending.remove(0, end + 1);
            const double at = bench::ms(timer);
            if (line == QLatin1String("painted"))
                run.painted = at;
            else if (line.startsWith(QLatin1String("ready"))) {
                run.ready = at;
                // Skips "ready " and keeps the rest, "project" or "no-project", to show whether
                // the project really opened.
                run.note = line.mid(6);
            }
        }
        // A child that hangs is ended after two minutes, so that the remaining cases still run.
        if (timer.elapsed() > 120000) {
            process.kill();
            break;
        }
    }
    process.waitForFinished();
    return run;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // Of five values this takes index 2, the third; an even count gives the upper of the two
    // middle ones. An empty list gives -1.
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before any set-up, so a child spends no time on the fixtures. Only the child needs a
    // QApplication, as the parent shows no window.
    if (argc > 2 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        app.setApplicationName(QStringLiteral("Tavrin"));
        // Drops the program name, "--child" and the mode, leaving the project file, if there is
        // one.
        return child(app, QString::fromLocal8Bit(argv[2]), app.arguments().mid(3));
    }
    QTemporaryDir temporary;
    bench::useOwnRegistry(temporary);
    // The children inherit this, so their home directory is the temporary one, not the user's.
    qputenv("HOME", QFile::encodeName(temporary.path()));
    QCoreApplication app(argc, argv);
    const int tables = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 1000;
    const QString large =
        bench::saveRegisteredProject(temporary, QStringLiteral("large.lum"), [tables](qelvo::FEN& fen) {
            qelvo::FixtureBuilder b(fen, QStringLiteral("Large"));
            for (int t = 0; t < tables; ++t) {
                b.table(QStringLiteral("Table%1").arg(t, 4, 10, QLatin1Char('0')));
                b.currentTable()->setTblSeq(t);
                for (int f = 1; f <= 20; ++f) {
                    // Every third field is an integer, which gives 14 text and 6 integer fields
                    // per table.
                    b.field(QStringLiteral("Field%1").arg(f, 2, 10, QLatin1Char('0')),
                            f % 3 ? qelvo::FieldKind::Text : qelvo::FieldKind::Integer, 50);
                    if (f == 1)
                        b.primaryKey().autoIncrement();
                }
            }
        });
    if (large.isEmpty())
        return 1;
    const QString demo = temporary.filePath(QStringLiteral("demo.lum"));
    if (registeredengine::writeDemo(demo).exitCode != 0) {
        std::fprintf(stderr, "the demo project could not be written\n");
        return 1;
    }
    // The stand-in npm: two seconds, then a version npm 8 would give.
    const QString slowTools = temporary.filePath(QStringLiteral("slow"));
    QDir().mkpath(slowTools);
    {
        QFile npm(slowTools + QStringLiteral("/npm"));
        npm.open(QIODevice::WriteOnly);
        npm.write("#!/bin/sh\nsleep 2\necho 10.2.4\n");
        npm.close();
        // Without the execute permission the script could not be run from PATH.
        npm.setPermissions(npm.permissions() | QFileDevice::ExeOwner);
    }

    struct Case
    {
        const char* label;
        QString mode;
        QStringList arguments;
        QString pathPrefix;
    };
    const QList<Case> cases{
        {"bare Qt main window", QStringLiteral("bare"), {}, {}},
        {"no project", QStringLiteral("window"), {}, {}},
        {"no project, slow npm", QStringLiteral("window"), {}, slowTools},
        {"demo project", QStringLiteral("window"), {demo}, {}},
        {"demo project, slow npm", QStringLiteral("window"), {demo}, slowTools},
        {"1,000-table project", QStringLiteral("window"), {large}, {}},
        {"1,000-table project, slow npm", QStringLiteral("window"), {large}, slowTools},
    };
    std::printf("first paint (median of 5 runs; ms from process start)\n");
    std::printf("  %-32s %10s %12s\n", "", "painted", "start done");
    for (const Case& each : cases) {
        QList<double> painted;
        QList<double> ready;
        QString note;
        for (int i = 0; i < 5; ++i) {
            const Run run = runChild(each.mode, each.arguments, each.pathPrefix);
            painted << run.painted;
            // Runs without the step are left out, so the bare window ends with an empty list and
            // prints -1.0.
            if (run.ready >= 0)
                ready << run.ready;
            // The note of the last run stands for all five.
            note = run.note;
        }
        std::printf("  %-32s %10.1f %12.1f  %s\n", each.label, median(painted), median(ready),
                    qPrintable(note));
    }
    return 0;
}
