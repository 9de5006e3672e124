#pragma once
// A main window over the real engine (libqelvo20.so and libOrlenta.so registered with regsvr in the
// test's own registry store, the engine created by class id by the window's factory), a scripted
// prompter, and a dialog runner that hands each modal dialog to the test.

#include "schematestsupport.h"
#include "scriptedprompter.h"

#include "app/databasearea.h"
#include "app/enginefactory.h"
#include "app/mainform.h"
#include "database/databasetab.h"
#include "database/pane/databasepane.h"
#include "platform/registrystore.h"

#include <QDialog>
#include <QDir>
#include <QFile>

#include <functional>
#include <memory>

namespace linktest {

// Registers the engine and the schema reader; the failure text, empty on success.
inline QString registerLibraries()
{
    for (const char* library : {"libqelvo20.so", "libOrlenta.so"}) {
        const QString failure = schematest::registerLibrary(library);
        if (!failure.isEmpty())
            return failure;
    }
    return {};
}

// The tests' support-table statements document, placed as the template's src/sql.xml of the working
// folder; returns its path.
inline QString copySupportDocument(const QString& workingFolder)
{
    QDir().mkpath(workingFolder + QStringLiteral("src"));
    const QString target = workingFolder + QStringLiteral("src/sql.xml");
    QFile::remove(target);
    QFile::copy(qEnvironmentVariable("TAVRIN_SOURCE_DIR") +
                    QStringLiteral("/tests/data/supporttables/sql.xml"),
                target);
    return target;
}

struct LinkWindow
{
    ScriptedPrompter prompter;
    // Answers each modal dialog the window runs; returns its result. Unset: Rejected.
    std::function<int(QDialog&)> onDialog;
    std::unique_ptr<tavrin::TMainForm> form;

    explicit LinkWindow(tavrin::EngineFactory& factory)
    {
        platform::RegistryStore::instance().deleteKey(platform::RegRoot::CurrentUser,
                                                      tavrin::TMainForm::settingsPath());
        platform::RegistryStore::instance().writeString(
            platform::RegRoot::CurrentUser,
            tavrin::TMainForm::settingsPath() + QStringLiteral("Settings\\General"),
            QStringLiteral("IsConnectedToInternet"), QStringLiteral("False"));
        tavrin::MainFormServices services;
        services.prompter = &prompter;
        services.engineFactory = &factory;
        services.webEngineAvailable = [] { return false; };
        services.systemOnline = [] { return false; };
        services.exitProgram = [](int) {};
        services.runDialog = [this](QDialog& dialog) {
            return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        };
        form = std::make_unique<tavrin::TMainForm>(services);
        form->databaseArea().tab().setDatabaseKinds(
            {QStringLiteral("Microsoft SQL Server"), QStringLiteral("MySQL"), QStringLiteral("PostgreSQL"),
             QStringLiteral("Oracle"), QStringLiteral("SQLite"), QStringLiteral("ODBC")});
        prompter.clear();
    }
    ~LinkWindow() { form.reset(); }

    const qelvo20::client::EngineApp& fen() const { return form->state().fen; }
    tavrin::DatabasePane& pane() const { return tavrin::DatabasePane::of(*form); }

    // A new project whose database is the given one, shown in the pane.
    bool openProjectOn(const schematest::Values& values)
    {
        fen().AddProj(QStringLiteral("Links"));
        if (!fen().LoadDB(schematest::connectionOf(values)))
            return false;
        form->state().projectName = QStringLiteral("Links");
        form->state().databaseName = values.dbName;
        pane().BrowseData();
        return true;
    }
};

} // namespace linktest
