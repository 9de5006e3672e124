#include "app/enginefactory.h"
#include "app/mainform.h"
#include "app/prompter.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // No display name: the platform would append it to the window's own title
    // ("Tavrin 2023 - demo [demo.lum]"), which already names the program.
    app.setApplicationName(QStringLiteral("Tavrin"));

    tavrin::QtPrompter prompter;
    // The factory joins this thread to the COM runtime; it outlives the window,
    // which releases every engine object when it goes.
    tavrin::ComEngineFactory engineFactory;
    tavrin::MainFormServices services;
    services.prompter = &prompter;
    services.engineFactory = &engineFactory;
    services.arguments = app.arguments().mid(1);

    tavrin::TMainForm window(services);
    prompter.setParentWidget(&window);
    prompter.setMessageBox(&window.messageBox());
    window.show();
    return app.exec();
}
