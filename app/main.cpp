#include "app/enginefactory.h"
#include "app/mainform.h"
#include "app/prompter.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavrin"));
    app.setApplicationDisplayName(QString::fromLatin1(tavrin::TMainForm::ApplicationTitle));

    tavrin::QtPrompter prompter;
    tavrin::UnavailableEngineFactory engineFactory;
    tavrin::MainFormServices services;
    services.prompter = &prompter;
    services.engineFactory = &engineFactory;
    services.arguments = app.arguments().mid(1);

    tavrin::TMainForm window(services);
    prompter.setParentWidget(&window);
    window.show();
    return app.exec();
}
