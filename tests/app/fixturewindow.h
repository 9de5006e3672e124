#pragma once
// Shared by the menu editor's and the relationships panel's tests: the engine as the program reaches
// it (libqelvo20.so registered with regsvr and created by class id), fixture projects written by the
// menufixture tool for a database type, and the Database pane's test window, whose pane talks to
// that engine and whose modal dialogs the test answers.

#include "tests/database/pane/panetestsupport.h"

#include <QFile>

namespace fixturewindow {

using panetest::scratchFolder;
using Window = panetest::PaneWindow;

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

using panetest::loadFixture;

// Changing any menu item names an id the engine does not have, which the engine refuses with its
// ProjErr.
class MenuRefusingEngine : public tavrin::ClientObjectTreeEngine
{
public:
    using ClientObjectTreeEngine::ClientObjectTreeEngine;
    bool ChangeMenu(const tavrin::MenuItemValues& values) override
    {
        tavrin::MenuItemValues unknown = values;
        unknown.id = 99999;
        return ClientObjectTreeEngine::ChangeMenu(unknown);
    }
};

} // namespace fixturewindow
