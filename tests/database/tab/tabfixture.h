#pragma once
// A main window for the Database tab's tests: scripted prompter, an engine
// factory that succeeds, and a fake database engine handed to the area.

#include "fakedatabaseengine.h"
#include "scriptedprompter.h"

#include "app/databasearea.h"
#include "app/enginefactory.h"
#include "app/mainform.h"
#include "database/databasetab.h"
#include "database/dropdowncombobox.h"

#include "platform/registrystore.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>

class TabTestEngine : public tavrin::EngineApplication
{
public:
    void setWindowHandle(quintptr) override {}
};

class TabTestEngineFactory : public tavrin::EngineFactory
{
public:
    std::shared_ptr<tavrin::EngineApplication> create() override { return std::make_shared<TabTestEngine>(); }
};

struct TabFixture
{
    ScriptedPrompter prompter;
    TabTestEngineFactory factory;
    std::shared_ptr<FakeDatabaseEngine> engine = std::make_shared<FakeDatabaseEngine>();
    std::unique_ptr<tavrin::TMainForm> form;

    // A fresh window with an empty settings key; the kinds as the tests want
    // them (SQL Server first, as where its driver is installed).
    // With an engine factory of the caller, the window binds its areas to that
    // engine itself and the fake stays out.
    void reset(const QStringList& kinds = {QStringLiteral("Microsoft SQL Server"), QStringLiteral("MySQL"),
                                           QStringLiteral("PostgreSQL"), QStringLiteral("Oracle"),
                                           QStringLiteral("SQLite"), QStringLiteral("ODBC")},
               tavrin::EngineFactory* engineFactory = nullptr)
    {
        form.reset();
        platform::RegistryStore::instance().deleteKey(platform::RegRoot::CurrentUser,
                                                      tavrin::TMainForm::settingsPath());
        platform::RegistryStore::instance().writeString(
            platform::RegRoot::CurrentUser,
            tavrin::TMainForm::settingsPath() + QStringLiteral("Settings\\General"),
            QStringLiteral("IsConnectedToInternet"), QStringLiteral("False"));
        engine = std::make_shared<FakeDatabaseEngine>();
        tavrin::MainFormServices services;
        services.prompter = &prompter;
        services.engineFactory = engineFactory ? engineFactory : &factory;
        services.webEngineAvailable = [] { return true; };
        services.systemOnline = [] { return false; };
        services.exitProgram = [](int) {};
        form = std::make_unique<tavrin::TMainForm>(services);
        if (!engineFactory)
            area().setDatabaseEngine(engine);
        tab().setDatabaseKinds(kinds);
        prompter.clear();
    }

    tavrin::DatabaseArea& area() const { return form->databaseArea(); }
    tavrin::DatabaseTab& tab() const { return area().tab(); }

    void select(const QString& kind) const { tab().selectKind(kind); }
    static void setText(QComboBox* box, const QString& text) { box->setEditText(text); }
    static void setText(QLineEdit* edit, const QString& text) { edit->setText(text); }
};
