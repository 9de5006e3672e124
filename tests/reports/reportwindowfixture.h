#pragma once
// The report dialogs' tests share this: the engine of the build (registered with regsvr, created by
// class id), the gridfixture project (Orders with numeric, text and date fields; Sales a summary,
// Pivot a crosstab and Agenda a calendar report over it) and an offscreen main window on them whose
// modal dialogs the test answers through runDialog.

#include "../database/pane/panetestsupport.h"

#include "app/appstate.h"
#include "database/pane/objectkinds.h"
#include "database/pane/objecttreeimages.h"
#include "database/pane/treefinders.h"
#include "reports/reportcommands.h"

#include <QComboBox>
#include <QTreeWidget>

namespace reporttest {

inline QByteArray fileBytes(const QString& file)
{
    QFile input(file);
    return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

inline QStringList childTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int index = 0; node && index < node->childCount(); ++index)
        texts.append(node->child(index)->text(0));
    return texts;
}

inline QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int index = 0; index < box->count(); ++index)
        items.append(box->itemText(index));
    return items;
}

class ReportWindow
{
public:
    // Registers the engine and writes the fixture; false with the reason on failure.
    bool prepare(const QString& baseName, QString* failure)
    {
        const registeredengine::ToolRun registration = registeredengine::registerEngine();
        if (registration.exitCode != 0) {
            *failure = registration.errors;
            return false;
        }
        const QDir scratch(panetest::scratchFolder());
        m_fixture = scratch.filePath(baseName + QStringLiteral(".lum"));
        const registeredengine::ToolRun run =
            registeredengine::runTool(QStringLiteral("gridfixture"),
                                      {m_fixture, scratch.filePath(baseName + QStringLiteral("-kinds.lum"))});
        if (run.exitCode != 0) {
            *failure = run.output + run.errors;
            return false;
        }
        saved = scratch.filePath(baseName + QStringLiteral("-saved.lum"));
        m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
        fen = m_factory->create();
        return bool(fen);
    }
    // The fixture loaded afresh in a new window.
    void start() { load(m_fixture); }
    // A project file loaded in a new window, as the program opens one.
    void load(const QString& file)
    {
        window.reset();
        panetest::loadFixture(fen, file);
        window =
            std::make_unique<panetest::PaneWindow>(std::make_shared<tavrin::ClientObjectTreeEngine>(fen));
        window->form->state().fen = fen;
        window->form->state().readProject();
        window->pane->BrowseData();
        window->prompter.clear();
    }
    // Saves the project and opens it again.
    void saveAndReopen()
    {
        QVERIFY(fen.Save(saved));
        load(saved);
    }
    void finish()
    {
        window.reset();
        fen = {};
        m_factory.reset();
    }

    qelvo20::client::EngineTable table(const QString& name) const
    {
        return fen.Project().DB().TableItem(name);
    }
    tavrin::ReportCommands& commands() const { return tavrin::ReportCommands::of(*window->form); }
    QTreeWidgetItem* reportNode(const QString& name) const
    {
        return tavrin::FindTreeNode(window->pane->TreeView1(),
                                    window->pane->groupNode(tavrin::group::Reports), name, true);
    }
    void selectReport(const QString& name) const
    {
        QTreeWidgetItem* node = reportNode(name);
        QVERIFY2(node, qPrintable(name));
        window->pane->TreeView1Change(node);
    }
    // Runs Edit Report as the toolbar does and lets the queued dispatch run.
    void editReport() const
    {
        commands().dxBarBtnEditReportClick();
        QCoreApplication::processEvents();
    }
    // Answers the window's next dialogs with a body that drives a dialog of type D.
    template <typename D> void answer(std::function<void(D&)> body)
    {
        window->runDialog = [body](QDialog& dialog) {
            auto* typed = dynamic_cast<D*>(&dialog);
            if (!typed)
                return int(QDialog::Rejected);
            body(*typed);
            return dialog.result();
        };
    }

    qelvo20::client::EngineApp fen;
    std::unique_ptr<panetest::PaneWindow> window;
    QString saved;

private:
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
    QString m_fixture;
};

} // namespace reporttest
