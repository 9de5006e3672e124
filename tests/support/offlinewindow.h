// A main window for tests that must not reach the network, a browser engine or
// the real exit: the services every window test starts from, and settings
// reset to an offline start.
#pragma once

#include "app/mainform.h"
#include "platform/registrystore.h"
#include "scriptedprompter.h"

#include <QDebug>
#include <QDialog>
#include <QString>

#include <memory>

namespace tavrin::testing {

// Offline services: no web engine, no network, exit ignored, every dialog
// cancelled unless the test sets runDialog itself.
inline MainFormServices offlineServices(Prompter* prompter, EngineFactory* factory)
{
    MainFormServices services;
    services.prompter = prompter;
    services.engineFactory = factory;
    services.webEngineAvailable = [] { return false; };
    services.systemOnline = [] { return false; };
    services.exitProgram = [](int) {};
    services.runDialog = [](QDialog&) { return int(QDialog::Rejected); };
    return services;
}

// Forgets every stored setting of the window and marks the machine offline, so
// start-up neither updates the template nor installs the editor package; a
// non-empty working folder becomes GitPath.
inline void resetOfflineSettings(const QString& workingFolder = {})
{
    const QString general = TMainForm::settingsPath() + QStringLiteral("Settings\\General");
    auto& store = platform::RegistryStore::instance();
    store.deleteKey(platform::RegRoot::CurrentUser, TMainForm::settingsPath());
    store.writeString(platform::RegRoot::CurrentUser, general, QStringLiteral("IsConnectedToInternet"),
                      QStringLiteral("False"));
    if (!workingFolder.isEmpty())
        store.writeString(platform::RegRoot::CurrentUser, general, QStringLiteral("GitPath"), workingFolder);
}

// The window on the services; what start-up told the prompter is shown as a
// warning and forgotten, so a test sees only the messages of its own steps.
inline std::unique_ptr<TMainForm> startForm(const MainFormServices& services, ScriptedPrompter& prompter)
{
    auto form = std::make_unique<TMainForm>(services);
    if (!prompter.messages().isEmpty())
        qWarning() << "start-up said:" << prompter.messages();
    prompter.clear();
    return form;
}

} // namespace tavrin::testing
