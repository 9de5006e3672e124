#pragma once
// Shared by the menu editor's and the relationships panel's tests: the engine as the program reaches
// it (libqelvo20.so registered with regsvr and created by class id), fixture projects written by the
// menufixture tool for a database type, and a main window whose pane talks to that engine and whose
// modal dialogs are answered by the test.

#include "registeredengine.h"
#include "scriptedprompter.h"

#include "app/enginefactory.h"
#include "app/mainform.h"
#include "database/pane/clientobjecttreeengine.h"
#include "database/pane/databasepane.h"

#include "engine/client/comenginefactory.h"
#include "engine/client/engineclient.h"

#include <QDialog>
#include <QDir>
#include <QFile>

#include <functional>
#include <memory>

namespace fixturewindow {

inline QString scratchFolder()
{
    const QString scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    return scratch.isEmpty() ? QDir::tempPath() : scratch;
}

inline bool registerEngine(QString* failure)
{
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    *failure = registration.output + u' ' + registration.errors;
    return registration.exitCode == 0;
}

// Writes the fixture project for a database type ("SQLITE", "PostgreSQL", ...) and gives its path.
inline QString writeFixture(const QString& databaseType)
{
    const QString file =
        QDir(scratchFolder()).filePath(QStringLiteral("menufixture-%1.lum").arg(databaseType));
    QFile::remove(file);
    const registeredengine::ToolRun run =
        registeredengine::runTool(QStringLiteral("menufixture"), {file, databaseType});
    if (run.exitCode != 0)
        throw std::runtime_error(("menufixture: " + run.output + u' ' + run.errors).toStdString());
    return file;
}

inline void load(const qelvo20::client::EngineApp& fen, const QString& file)
{
    if (!fen.Load(file, false))
        throw std::runtime_error("The fixture does not load: " + fen.ProjErr().toStdString());
}

// A main window without an engine of its own whose pane reaches the given engine; runDialog answers
// every modal dialog (QDialog::Rejected when not set).
struct Window
{
    explicit Window(std::shared_ptr<tavrin::ObjectTreeEngine> engine)
    {
        tavrin::MainFormServices services;
        services.prompter = &prompter;
        services.engineFactory = &factory;
        services.webEngineAvailable = [] { return false; };
        services.systemOnline = [] { return false; };
        services.exitProgram = [](int) {};
        services.runDialog = [this](QDialog& dialog) {
            return runDialog ? runDialog(dialog) : int(QDialog::Rejected);
        };
        form = std::make_unique<tavrin::TMainForm>(services);
        prompter.clear();
        pane = &tavrin::DatabasePane::of(*form);
        pane->setEngine(std::move(engine));
        pane->BrowseData();
    }
    ~Window() { form.reset(); }

    ScriptedPrompter prompter;
    tavrin::UnavailableEngineFactory factory;
    std::function<int(QDialog&)> runDialog;
    std::unique_ptr<tavrin::TMainForm> form;
    tavrin::DatabasePane* pane = nullptr;
};

} // namespace fixturewindow
