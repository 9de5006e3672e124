#pragma once
// Shared by the Security tab's and the advanced dialog's tests: the engine as the program reaches it
// (created by class id), the project of the securityfixture tool, and a main window whose pane and
// state reach that engine and whose modal dialogs the test answers.

#include "tests/database/pane/panetestsupport.h"

#include "app/securityarea.h"
#include "security/frmadvsecu.h"

#include <QFile>

namespace securitywindow {

inline QString writeFixture()
{
    const QString file = QDir(panetest::scratchFolder()).filePath(QStringLiteral("securityfixture.lum"));
    QFile::remove(file);
    const registeredengine::ToolRun run =
        registeredengine::runTool(QStringLiteral("securityfixture"), {file});
    if (run.exitCode != 0)
        throw std::runtime_error(("securityfixture: " + run.output + u' ' + run.errors).toStdString());
    return file;
}

// The test's window over the loaded fixture.
struct Window : panetest::PaneWindow
{
    explicit Window(const qelvo20::client::EngineApp& fen)
        : PaneWindow(std::make_shared<tavrin::ClientObjectTreeEngine>(fen))
    {
        form->state().fen = fen;
        form->state().readProject();
        pane->BrowseData();
        prompter.clear();
    }
    tavrin::SecurityArea& security() const { return form->security(); }
};

// The fixture's project and database through the client.
inline qelvo20::client::EngineDatabase database(const qelvo20::client::EngineApp& fen)
{
    return fen.Project().DB();
}

inline qelvo20::client::EngineTable table(const qelvo20::client::EngineApp& fen, const QString& name)
{
    return fen.Project().DB().TableItem(name);
}

} // namespace securitywindow
