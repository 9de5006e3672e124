#pragma once
// Shared by the Database pane's tests: the engine as the program reaches it (libqelvo20.so
// registered with regsvr in the test's own registry store and created by class id), the fixture
// project written by the panefixture tool, and a main window whose pane talks to that engine.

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
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace panetest {

inline QString scratchFolder()
{
    const QString scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    return scratch.isEmpty() ? QDir::tempPath() : scratch;
}

// Registers the engine in the test's registry store and writes the fixture project.
inline bool prepareEngine(QString* fixtureFile, QString* failure)
{
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    if (registration.exitCode != 0) {
        *failure = registration.output + u' ' + registration.errors;
        return false;
    }
    *fixtureFile = QDir(scratchFolder()).filePath(QStringLiteral("panefixture.lum"));
    const registeredengine::ToolRun fixture =
        registeredengine::runTool(QStringLiteral("panefixture"), {*fixtureFile});
    *failure = fixture.output + u' ' + fixture.errors;
    return fixture.exitCode == 0;
}

// Loads the fixture project into the engine (again: loading replaces the project).
inline void loadFixture(const qelvo20::client::EngineApp& fen, const QString& fixtureFile)
{
    if (!fen.Load(fixtureFile, false))
        throw std::runtime_error("The fixture does not load: " + fen.ProjErr().toStdString());
}

// A main window without an engine of its own (its commands that need one stay off) whose pane
// reaches the given engine.
struct PaneWindow
{
    explicit PaneWindow(std::shared_ptr<tavrin::ObjectTreeEngine> engine)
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
    }
    ~PaneWindow() { form.reset(); }

    ScriptedPrompter prompter;
    tavrin::UnavailableEngineFactory factory;
    // Answers the window's modal dialogs (Rejected when not set).
    std::function<int(QDialog&)> runDialog;
    std::unique_ptr<tavrin::TMainForm> form;
    tavrin::DatabasePane* pane = nullptr;
};

// The lines of a dump file written by hand, without empty lines and "#" comments.
inline QStringList expectedLines(const QString& file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("cannot read ") + file};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(input.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines.append(line);
    return lines;
}

} // namespace panetest
