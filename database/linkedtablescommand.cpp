/*
 * Runs the linked-tables dialog, has the engine add each ticked row, then refreshes the object
 * pane and selects one of the new tables. The dialog lives on the stack for a single run, and
 * runningDialog points at it only for that time. The tree is searched after the refresh, so that
 * the new rows are there to be found.
 */
#include "linkedtablescommand.h"

#include "frmlinktable.h"

#include "app/guards.h"
#include "app/mainform.h"
#include "app/tablesgridarea.h"
#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "database/pane/treefinders.h"

#include <QComboBox>
#include <QTreeWidget>

#include <stdexcept>

namespace tavrin {

namespace {

TfrmLinkTable* runningDialog = nullptr;

} // namespace

TfrmLinkTable* frmLinkTable()
{
    return runningDialog;
}

void dxBarBtnAddLinkTableClick(TMainForm& form)
{
    if (!form.state().hasFen())
        throw std::runtime_error("This command needs the project engine, which is not available.");
    DatabasePane& pane = DatabasePane::of(form);
    TfrmLinkTable dialog(form);
    runningDialog = &dialog;
    // Declared after the dialog and so destroyed before it: runningDialog is null again before the
    // dialog goes, on a return as on an exception.
    struct Finish
    {
        DatabasePane& pane;
        ~Finish()
        {
            runningDialog = nullptr;
            pane.TreeView1()->viewport()->update();
        }
    } finish{pane};

    QStringList added;
    if (dialog.Execute()) {
        const qelvo20::client::EngineApp& fen = form.state().fen;
        // The combo box counts from 0 and Seq from 1, so index 0 reads Seq(1); the list must keep
        // the engine's order.
        const QString id = fen.Project().LINKDBS().Seq(dialog.edDatabase()->currentIndex() + 1).DBID();
        OverrideCursorScope cursor;
        QTreeWidget* rows = dialog.tlTables();
        QStringList failures;
        for (int index = 0; index < rows->topLevelItemCount(); ++index) {
            QTreeWidgetItem* row = rows->topLevelItem(index);
            if (!TfrmLinkTable::rowChosen(row))
                continue;
            const QString name = row->text(TfrmLinkTable::colLinkTableName).trimmed();
            // A refused row does not stop the others; its error text is read before the next call
            // can replace it.
            if (fen.LoadLinkTable(id, row->text(TfrmLinkTable::colTableName), name))
                added << name;
            else
                failures << fen.Project().ProjErr();
        }
        if (!failures.isEmpty())
            form.prompter().error(failures.join(QStringLiteral("\r\n")));
    }
    // Synchronizing counts even when the dialog was then cancelled, so the pane is refreshed
    // although nothing was added.
    if (!dialog.Synchronized && added.isEmpty())
        return;
    pane.BrowseData();
    if (added.isEmpty())
        return;
    const qelvo20::client::EngineDatabase database = form.state().fen.Project().DB();
    for (const QString& name : added) {
        if (database.isNull() || database.TableItem(QVariant(name)).isNull())
            continue;
        if (QTreeWidgetItem* group = pane.groupNode(group::LinkedTables))
            FindTreeNode(pane.TreeView1(), group, name, true);
        if (QTreeWidgetItem* row = pane.groupRow(group::LinkedTables))
            row->setExpanded(true);
        break;
    }
}

} // namespace tavrin
