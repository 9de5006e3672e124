// Pushes the lines of a child process through the command runner into the progress console and
// prints how long that took, for comparison between versions. Figures only; it never fails on a
// time. Runs offscreen when no display is set.
//
//     bench_console [lines] [screenshot.png]
//
// With a file name it also shows a few lines of every kind and saves a picture of the window
// (under a real or virtual display: xvfb-run -a bench_console 200 console.png).

#include "app/enginefactory.h"
#include "app/generationarea.h"
#include "app/mainform.h"
#include "generation/commandrunner.h"
#include "generation/progressfrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>

using namespace tavrin;

namespace {

// Messages go to the terminal; nothing waits for a person.
class PrintingPrompter : public Prompter
{
public:
    MessageAnswer message(const MessageRequest& request) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return {DlgButton::Ok, true};
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const FileDialogRequest&) override { return {}; }
    QString saveFile(const FileDialogRequest&) override { return {}; }
    QString selectFolder(const QString&, const QString&) override { return {}; }
};

// The console needs no engine.
class NoEngine : public EngineFactory
{
public:
    std::shared_ptr<EngineApplication> create() override { throw EngineError("no engine in the benchmark"); }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
    PrintingPrompter prompter;
    NoEngine engines;
    MainFormServices services;
    services.prompter = &prompter;
    services.engineFactory = &engines;
    services.webEngineAvailable = [] { return false; };
    services.systemOnline = [] { return false; };
    services.exitProgram = [](int) {};
    TMainForm form(services);
    auto* progress = new TProgressForm(form, form.generation().runner());
    form.generation().setProgressForm(progress);
    progress->show();

    const QString script =
        QStringLiteral("i=0; while [ $i -lt %1 ]; do echo \"    at line $i (/w/a.js:$i:1)\"; "
                       "i=$((i+1)); done")
            .arg(lines);
    QElapsedTimer clock;
    clock.start();
    const auto result = form.generation().runner().ExecuteThreadAndWait(QStringLiteral("sh"),
                                                                        {QStringLiteral("-c"), script}, {});
    const qint64 ms = clock.elapsed();
    std::printf("lines sent        %d\n", lines);
    std::printf("lines shown       %lld\n", static_cast<long long>(progress->lines().size()));
    std::printf("child started     %s\n", result && result->started ? "yes" : "no");
    std::printf("total             %lld ms\n", static_cast<long long>(ms));
    std::printf("per 1,000 lines   %.1f ms\n", lines > 0 ? double(ms) * 1000.0 / lines : 0.0);
    if (argc > 2) {
        progress->AddMessageToConsole(QStringLiteral("Compiling site.scss..."), TFontType::ftNormal);
        progress->AddMessageToConsole(QStringLiteral("Warning: 2 deprecated rules"), TFontType::ftNormal);
        progress->AddMessageToConsole(QStringLiteral("TypeError: x is not a function"), TFontType::ftNormal);
        progress->AddMessageToConsole(QStringLiteral("    at main (/w/tavrin.js:12:15)"),
                                      TFontType::ftNormal);
        progress->AddMessageToConsole(QStringLiteral("Failed to compile .scss file."), TFontType::ftError);
        progress->AddMessageToConsole(
            QStringLiteral("Generation completed with error(s), please scroll up (if "
                           "necessary) to check error(s) highlighted in red."),
            TFontType::ftWarning);
        progress->SetProgress(100);
        progress->btnCancel()->setText(QStringLiteral("Close"));
        progress->resize(800, 500);
        QApplication::processEvents();
        std::printf("screenshot        %s\n",
                    progress->grab().save(QString::fromLocal8Bit(argv[2])) ? argv[2] : "failed");
    }
    form.generation().setProgressForm(nullptr);
    return 0;
}
