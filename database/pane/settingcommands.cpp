/*
 * Carries answers from a settings dialog into the project engine and then brings the object tree,
 * the tables list or the fields grid back in line. Handlers that open the dialog fill its rows,
 * run it through the replaceable runner, leave when it is refused, and read the rows back by name.
 * Objects are addressed by name throughout, so a rename has to reach the engine, the project
 * object list, the bookmarks and the visible items together. The constructor ties the handlers to
 * pane commands, form commands and fields grid actions, and engine() throws when no project engine
 * exists.
 */
#include "settingcommands.h"

#include "databasepane.h"
#include "objectkinds.h"
#include "treefinders.h"

#include "app/databasearea.h"
#include "app/fieldsgridarea.h"
#include "app/frmsetting.h"
#include "app/guards.h"
#include "app/mainform.h"
#include "app/tablesgridarea.h"
#include "app/utilities.h"

#include <QAction>
#include <QDir>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>

namespace tavrin {

using widgets::VerticalGrid;
using widgets::VerticalGridRow;

namespace builtinsettings {

// The ids are the names under which the handlers look rows up, "FldSQL" for example. An id changed
// here must change in the handlers too, because a failed lookup yields empty text and no error.
const char* const CustomField = R"(<?xml version="1.0"?>
<vy-setting>
  <section>
    <setting name="Field Name" id="FldName"/>
    <setting name="Caption" id="FldCaption"/>
    <setting name="Expression" id="FldSQL" type="Memo"/>
  </section>
</vy-setting>
)";

// OutputFolder and IncludeFiles have the same names as the engine's table values, while the
// Caption row is stored as TblCaption by writeCustomFileRows.
const char* const CustomFile = R"(<?xml version="1.0"?>
<vy-setting>
  <section>
    <setting name="File Name" id="FileName"/>
    <setting name="Caption" id="Caption"/>
    <setting name="Include common files" id="IncludeFiles" type="Boolean" value="0"/>
    <setting name="Path" id="OutputFolder"/>
  </section>
</vy-setting>
)";

} // namespace builtinsettings

namespace {

// Gives trimmed text, and an empty string when the row does not exist. A caller that must tell a
// missing row from an empty one has to ask findRow itself, as writeCustomFileRows does.
QString rowText(const TfrmSetting& dialog, const QString& name)
{
    const VerticalGridRow row = dialog.vgSetting()->findRow(name);
    return row ? VerticalGrid::valueText(row).trimmed() : QString();
}

// A name without a row is skipped silently, so a handler can offer a value whether or not the
// loaded definition has a place for it.
void setRowText(TfrmSetting& dialog, const QString& name, const QVariant& value)
{
    if (const VerticalGridRow row = dialog.vgSetting()->findRow(name))
        dialog.vgSetting()->setValue(row, value);
}

// The settings of a custom file that its dialog edits, written from the rows.
void writeCustomFileRows(ObjectTreeEngine& engine, const QString& name, const TfrmSetting& dialog)
{
    // The caption is written unconditionally, so clearing the row clears the stored caption. The
    // two values below are written only if their rows exist, which leaves the stored ones alone
    // when a definition lacks them.
    engine.setTableValue(name, QStringLiteral("TblCaption"), rowText(dialog, QStringLiteral("Caption")));
    if (dialog.vgSetting()->findRow(QStringLiteral("OutputFolder")))
        engine.setTableValue(name, QStringLiteral("OutputFolder"),
                             rowText(dialog, QStringLiteral("OutputFolder")));
    // The row holds text, so it is turned into a bool before it is stored; dxBarBtnEditFileClick
    // does the reverse when it fills the row.
    if (dialog.vgSetting()->findRow(QStringLiteral("IncludeFiles")))
        engine.setTableValue(name, QStringLiteral("IncludeFiles"),
                             TextToBool(rowText(dialog, QStringLiteral("IncludeFiles"))));
}

void setUpDialog(TfrmSetting& dialog, const QString& caption, const QString& help, int headerWidth)
{
    dialog.setWindowTitle(caption);
    dialog.Help = help;
    dialog.resize(600, 250);
    dialog.vgSetting()->setHeaderWidth(headerWidth);
}

// The names arrive as one text with CR LF between them. "Orders\r\nItems\r\n" becomes an empty
// entry, "Orders" and "Items": the empty part after the last separator is dropped, and the leading
// empty entry is added on purpose so that a combo can be left unset.
void fillTableCombos(TfrmSetting& dialog, const QString& loadedTables)
{
    widgets::RowEditor editor;
    editor.kind = widgets::RowEditorKind::Combo;
    editor.items = QStringList{QString()} + loadedTables.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    dialog.vgSetting()->setEditor(dialog.rSourceTable(), editor);
    dialog.vgSetting()->setEditor(dialog.rTargetTable(), editor);
}

} // namespace

// Looks for an existing instance among the form's direct children and creates one if there is
// none. The constructor makes the new object such a child, so the next call finds it instead of
// registering all the handlers a second time.
SettingCommands& SettingCommands::of(TMainForm& form)
{
    auto* commands = form.findChild<SettingCommands*>(QString(), Qt::FindDirectChildrenOnly);
    return commands ? *commands : *new SettingCommands(form);
}

SettingCommands::SettingCommands(TMainForm& form) : MainFormArea(form)
{
    // This parent link is what of() searches for, and it also makes the form delete the object.
    setParent(&form);
    // Dialogs are run through this function object, which setDialogRunner can replace; run() is
    // the one place that calls it.
    m_runDialog = [](TfrmSetting& dialog) { return dialog.Execute(); };
    DatabasePane& tree = DatabasePane::of(form);
    const std::pair<const char*, void (SettingCommands::*)()> treeCommands[] = {
        {"dxBarBtnAddCustomField", &SettingCommands::dxBarBtnAddCustomFieldClick},
        {"dxBarBtnEditCustomField", &SettingCommands::dxBarBtnEditCustomFieldClick},
        {"dxBarBtnDeleteCustomField", &SettingCommands::dxBarBtnDeleteCustomFieldClick},
        {"dxBarBtnAddFile", &SettingCommands::dxBarBtnAddFileClick},
        {"dxBarBtnEditFile", &SettingCommands::dxBarBtnEditFileClick},
        {"dxBarBtnDeleteFile", &SettingCommands::dxBarBtnDeleteFileClick},
    };
    // The handler pointer is captured by copy, since the table is local to the constructor and is
    // gone by the time a command runs.
    for (const auto& [name, handler] : treeCommands)
        tree.setCommandHandler(QLatin1String(name), [this, handler] { (this->*handler)(); });
    form.setCommandHandler(QStringLiteral("dxBarBtnCopyTableSettings"),
                           [this] { dxBarBtnCopyTableSettingsClick(); });
    form.setCommandHandler(QStringLiteral("dxBarBtnCopyFieldSettings"),
                           [this] { dxBarBtnCopyFieldSettingsClick(); });
    // These are plain QAction signals, so each slot wraps its handler in the form's guarded(),
    // while the handlers registered above are handed over bare. Naming this object as the context
    // ends the connections when it is destroyed.
    FieldsGridArea& fields = form.fieldsGrid();
    connect(fields.dxBarBtnEditACustomField(), &QAction::triggered, this,
            [this] { this->form().guarded([this] { dxBarBtnEditACustomFieldClick(); }); });
    connect(fields.dxBarBtnDeleteCustomFields(), &QAction::triggered, this,
            [this] { this->form().guarded([this] { dxBarBtnDeleteCustomFieldsClick(); }); });
    connect(fields.dxBarBtnSetFieldProp(), &QAction::triggered, this,
            [this] { this->form().guarded([this] { dxBarBtnSetFieldPropClick(); }); });
}

DatabasePane& SettingCommands::pane() const
{
    return DatabasePane::of(form());
}

// Throws instead of returning null, so handlers use the reference without a check. Those that call
// it first stop before any dialog is shown.
ObjectTreeEngine& SettingCommands::engine() const
{
    ObjectTreeEngine* engine = pane().engine();
    if (!engine)
        throw std::runtime_error("The project engine is not available.");
    return *engine;
}

bool SettingCommands::run(TfrmSetting& dialog)
{
    return m_runDialog(dialog);
}

// Unlike setUpDialog it leaves the size and the header width as they are. The combos must be
// filled before the dialog runs, and withCustomFiles decides which list they get: true for copying
// table settings, false for field settings.
bool SettingCommands::runCopyDialog(TfrmSetting& dialog, const QString& caption, const QString& help,
                                    bool withCustomFiles)
{
    dialog.setWindowTitle(caption);
    dialog.Help = help;
    fillTableCombos(dialog, pane().LoadedTables(withCustomFiles));
    return run(dialog);
}

// The selected object (a field node stands for its object) with the database, without asking and
// without a message unless the engine fails; its node is refreshed.
void SettingCommands::syncObjectSilently()
{
    // Level 2 is an object and level 3 a field below it. With no current node the level counts as
    // 0, and like a group or root node this does nothing.
    const QTreeWidgetItem* node = pane().TreeView1()->currentItem();
    const int level = node ? nodeLevel(node) : 0;
    if (level == 2 || level == 3)
        form().databaseArea().dxBarBtnSyncTableClick(false);
}

// ---------------------------------------------------------------- custom fields

void SettingCommands::dxBarBtnAddCustomFieldClick()
{
    ObjectTreeEngine& fen = engine();
    // The name can be empty, or can be one the engine does not hold; both cases end the command
    // before a dialog opens. Several handlers below start with the same test.
    const QString table = pane().currentTableName();
    if (table.isEmpty() || !fen.tableExists(table))
        return;
    TfrmSetting dialog(form(), nullptr);
    // Declared after the dialog, so it is destroyed first, while the dialog it points to still
    // exists. The other handlers keep the same order.
    const TfrmSetting::Registration registration(&dialog);
    setUpDialog(dialog, QStringLiteral("Add Custom Field"), QStringLiteral("customfields.html"), 150);
    // The definition's XML text is passed here, whereas dxBarBtnSetFieldPropClick passes a file
    // path and true as the second argument.
    dialog.LoadFromFile(QString::fromLatin1(builtinsettings::CustomField));
    if (!run(dialog))
        return;
    const QString name = rowText(dialog, QStringLiteral("FldName"));
    // The caption is written only to a field the engine knows under the entered name by now.
    // Otherwise the command ends without a message and without synchronising.
    if (!fen.fieldValue(table, name, QStringLiteral("FldName")))
        return;
    fen.setFieldValue(table, name, QStringLiteral("FldCaption"),
                      rowText(dialog, QStringLiteral("FldCaption")));
    syncObjectSilently();
}

void SettingCommands::dxBarBtnEditCustomFieldClick()
{
    ObjectTreeEngine& fen = engine();
    const QString table = pane().currentTableName();
    if (table.isEmpty() || !fen.tableExists(table))
        return;
    const QString field = fen.currentFieldName(table);
    // An empty optional means that the engine has no such field. The old name is kept through the
    // dialog, because the rename below needs both names.
    const std::optional<QVariant> oldName = fen.fieldValue(table, field, QStringLiteral("FldName"));
    if (field.isEmpty() || !oldName)
        return;
    TfrmSetting dialog(form(), nullptr);
    const TfrmSetting::Registration registration(&dialog);
    setUpDialog(dialog, QStringLiteral("Edit Custom Field"), QStringLiteral("customfields.html"), 150);
    dialog.LoadFromFile(QString::fromLatin1(builtinsettings::CustomField));
    setRowText(dialog, QStringLiteral("FldName"), oldName->toString());
    setRowText(dialog, QStringLiteral("FldSQL"),
               fen.fieldValue(table, field, QStringLiteral("FldSQL"))->toString());
    setRowText(dialog, QStringLiteral("FldCaption"),
               fen.fieldValue(table, field, QStringLiteral("FldCaption"))->toString());
    // Both custom field dialogs load the same definition; here the caption row is hidden, so the
    // user sees the name and the expression.
    if (const VerticalGridRow caption = dialog.vgSetting()->findRow(QStringLiteral("FldCaption")))
        dialog.vgSetting()->setRowVisible(caption, false);
    if (!run(dialog))
        return;
    const QString newName = rowText(dialog, QStringLiteral("FldName"));
    // The comparison is case-sensitive, so "Total" changed to "total" counts as a rename, while an
    // unchanged name never reaches RenameCustomField. A refused rename shows the engine's message
    // and skips the synchronisation.
    if (newName != oldName->toString() &&
        !fen.RenameCustomField(fen.tableText(table, QStringLiteral("TblName")), oldName->toString(),
                               newName)) {
        form().prompter().error(fen.ProjErr().trimmed());
        return;
    }
    if (fen.fieldValue(table, newName, QStringLiteral("FldName")))
        syncObjectSilently();
}

// One body serves the tree and the fields grid, because the field comes from the engine's
// currentFieldName and not from the clicked tree node.
void SettingCommands::dxBarBtnEditACustomFieldClick()
{
    dxBarBtnEditCustomFieldClick();
}

// Works from the tree node alone: its text is the field name and its parent's text the object
// name, which is why a node on another level than 3 is turned away.
void SettingCommands::dxBarBtnDeleteCustomFieldClick()
{
    QTreeWidgetItem* node = pane().TreeView1()->currentItem();
    if (!node || nodeLevel(node) != 3)
        return;
    ObjectTreeEngine& fen = engine();
    // A refusal is reported, but the object is synchronised all the same.
    if (!fen.UnloadCustomField(node->parent()->text(0), node->text(0)))
        form().prompter().error(fen.ProjErr().trimmed());
    syncObjectSilently();
}

void SettingCommands::dxBarBtnDeleteCustomFieldsClick()
{
    ObjectTreeEngine& fen = engine();
    const QString table = pane().currentTableName();
    if (table.isEmpty() || !fen.tableExists(table))
        return;
    if (form().prompter().ask(tr("Delete selected Custom Field(s)?"), MsgKind::Confirmation,
                              {DlgButton::Ok, DlgButton::Cancel}) == DlgButton::Cancel)
        return;
    const QString tableName = fen.tableText(table, QStringLiteral("TblName"));
    // Refusals are collected so that one refused field does not hold up the others. With three
    // fields selected and the second refused, the first and third are still unloaded and a single
    // message follows. ProjErr is read right after the failing call, before the next one.
    QStringList refused;
    for (const QString& field : form().fieldsGrid().selectedFieldNames())
        if (!fen.UnloadCustomField(tableName, field))
            refused.append(fen.ProjErr().trimmed());
    if (!refused.isEmpty())
        form().prompter().error(refused.join(QStringLiteral("\r\n")));
    syncObjectSilently();
}

void SettingCommands::dxBarBtnSetFieldPropClick()
{
    TfrmSetting dialog(form(), nullptr);
    const TfrmSetting::Registration registration(&dialog);
    dialog.setWindowTitle(QStringLiteral("Set Field Properties for Selected Fields"));
    dialog.Help = QStringLiteral("fieldsetup.html");
    // This definition comes from the project's working folder, so the properties offered follow
    // the file found there.
    dialog.LoadFromFile(QDir(form().state().workingFolder).filePath(QStringLiteral("src/field.xml")), true);
    // Widens the header to at least 300 and never narrows it: 220 becomes 300, 340 stays.
    dialog.vgSetting()->setHeaderWidth(std::max(300, dialog.vgSetting()->headerWidth()));
    if (!run(dialog))
        return;
    ObjectTreeEngine& fen = engine();
    const QString table = pane().currentTableName();
    if (table.isEmpty() || !fen.tableExists(table))
        return;
    // Read once before the loop, so each changed property goes to the same set of fields.
    const QStringList fields = form().fieldsGrid().selectedFieldNames();
    // A definition with one section has no category rows, so every editor row is looked at;
    // only the rows the user ticked as changed are written.
    for (const VerticalGridRow row : dialog.vgSetting()->editorRows()) {
        // An image at or below Unchecked means the row was not ticked. Writing such a row would
        // overwrite the differing values of the selected fields with whatever the dialog happened
        // to show.
        if (VerticalGrid::headerImage(row) <= settingImage::Unchecked)
            continue;
        QVariant value = VerticalGrid::value(row);
        // A ticked integer row that was left empty is stored as the number 0, not as empty text.
        if (VerticalGrid::tag(row) == settingTag::Integer && VerticalGrid::valueText(row).isEmpty())
            value = 0;
        // The row name is the property name. Two ticked rows and three selected fields make six
        // writes.
        for (const QString& field : fields)
            fen.setFieldValue(table, field, VerticalGrid::rowName(row), value);
    }
    // The grid is shown again once, after all the writes, so it displays the new values.
    form().fieldsGrid().ShowFieldGrid(fen.tableText(table, QStringLiteral("TblName")), false);
}

// ---------------------------------------------------------------- custom files

void SettingCommands::dxBarBtnAddFileClick()
{
    ObjectTreeEngine& fen = engine();
    TfrmSetting dialog(form(), nullptr);
    const TfrmSetting::Registration registration(&dialog);
    setUpDialog(dialog, QStringLiteral("Custom File"), QStringLiteral("customfile.html"), 250);
    // The tag is 0 when a file is added and 1 when dxBarBtnEditFileClick opens the same dialog.
    dialog.Tag = 0;
    dialog.LoadFromFile(QString::fromLatin1(builtinsettings::CustomFile));
    if (!run(dialog))
        return;
    const QString name = rowText(dialog, QStringLiteral("FileName"));
    // The engine must hold the new object before any value can be stored under its name, so both
    // the load and the lookup have to succeed; otherwise the tree and the grid stay untouched.
    if (!fen.LoadReport(name, QString()) || !fen.tableExists(name)) {
        form().prompter().error(fen.ProjErr().trimmed());
        return;
    }
    // The type and the settings are in place before the tree, the list and the grid are brought up
    // to date.
    fen.setTableValue(name, QStringLiteral("TblReportType"), QStringLiteral("custom"));
    writeCustomFileRows(fen, name, dialog);
    DatabasePane& tree = pane();
    tree.AddTableNode(name);
    tree.UpdateTableSequence();
    // The returned node is not used; the call is made for its effect with true.
    // dxBarBtnEditFileClick passes false when it just wants the node.
    FindTreeNode(tree.TreeView1(), tree.groupNode(group::CustomFiles), name, true);
    if (QTreeWidgetItem* files = tree.groupRow(group::CustomFiles))
        files->setExpanded(true);
    form().tablesGrid().UpdateTableGridChecks();
}

void SettingCommands::dxBarBtnEditFileClick()
{
    ObjectTreeEngine& fen = engine();
    const QString current = pane().currentTableName();
    if (current.isEmpty() || !fen.tableExists(current))
        return;
    const QString oldName = fen.tableText(current, QStringLiteral("TblName"));
    form().SetBookmark();
    // Runs on each way out from here on, a cancelled dialog included, so SetBookmark is always
    // matched by one GotoBookmark. The dialog is declared later and is therefore gone before the
    // bookmark is followed.
    const auto restore = qScopeGuard([this] { form().GotoBookmark(); });

    TfrmSetting dialog(form(), nullptr);
    const TfrmSetting::Registration registration(&dialog);
    setUpDialog(dialog, QStringLiteral("Custom File"), QStringLiteral("customfile.html"), 250);
    dialog.Tag = 1;
    dialog.LoadFromFile(QString::fromLatin1(builtinsettings::CustomFile));
    setRowText(dialog, QStringLiteral("FileName"), oldName);
    setRowText(dialog, QStringLiteral("Caption"), fen.tableText(oldName, QStringLiteral("TblCaption")));
    setRowText(dialog, QStringLiteral("OutputFolder"),
               fen.tableText(oldName, QStringLiteral("OutputFolder")));
    setRowText(dialog, QStringLiteral("IncludeFiles"),
               fen.tableFlag(oldName, QStringLiteral("IncludeFiles")) ? QStringLiteral("True")
                                                                      : QStringLiteral("False"));
    if (!run(dialog))
        return;

    DatabasePane& tree = pane();
    // Both items are looked up while they still carry the old name; after the rename a search for
    // it could fail. Either may be null, hence the tests before their texts are set.
    QTreeWidgetItem* node =
        FindTreeNode(tree.TreeView1(), tree.groupNode(group::CustomFiles), oldName, false);
    QTreeWidgetItem* filesRow = tree.groupRow(group::CustomFiles);
    QTreeWidgetItem* row = filesRow ? FindTreeListNode(tree.tlTables(), oldName, filesRow) : nullptr;
    QString name = rowText(dialog, QStringLiteral("FileName"));
    // Written under the old name and before the rename, so these values are stored even if the
    // engine refuses the new name.
    writeCustomFileRows(fen, oldName, dialog);
    if (name != oldName) {
        // The project list, the bookmarks and the two items follow only once the engine has
        // accepted the name. From here on, name is whatever the object is really called: the new
        // name on success, the old one after a refusal.
        if (fen.renameTable(oldName, name)) {
            ProjectObjectList& objects = form().state().projectObjects;
            objects.rename(oldName, name);
            // The bookmark taken before the dialog names the file; popping it selects it again.
            form().state().bookmarks.renameTable(oldName, name);
            if (node)
                node->setText(0, name);
            if (row)
                row->setText(0, name);
        } else {
            // The tree, the list and the grid keep showing the object by the name it still has.
            form().prompter().error(fen.ProjErr().trimmed());
            name = oldName;
        }
    }
    tree.SyncReportNode(name);
    if (!fen.tableExists(name))
        return;
    tree.RefreshTableNode(name, node, row);
    // Changing an item's text does not change the current item and so raises no signal for it; the
    // handler is called directly.
    if (node)
        tree.TreeView1Change(node);
}

void SettingCommands::dxBarBtnDeleteFileClick()
{
    DatabasePane& tree = pane();
    QTreeWidgetItem* node = tree.TreeView1()->currentItem();
    if (!node)
        return;
    // Copied now, because the node is deleted before the command ends and the steps between still
    // need the name.
    const QString name = node->text(0);
    // Only an explicit Yes deletes: a closed box is no consent.
    if (form().prompter().ask(tr("Are you sure you want to delete '%1'?").arg(name), MsgKind::Confirmation,
                              {DlgButton::Yes, DlgButton::No}) != DlgButton::Yes)
        return;
    // engine() throws before anything has been removed when there is no engine, so the tree and
    // the list cannot lose an object that was never deleted.
    engine().deleteTable(name);
    form().state().projectObjects.remove(name);
    if (QTreeWidgetItem* filesRow = tree.groupRow(group::CustomFiles))
        delete FindTreeListNode(tree.tlTables(), name, filesRow);
    delete node;
    form().UpdateStatusBar(false);
    // The sequence and the grid checks are updated after both items are gone, so the deleted file
    // no longer takes part.
    tree.UpdateTableSequence();
    form().tablesGrid().UpdateTableGridChecks();
}

// ---------------------------------------------------------------- copying settings

void SettingCommands::dxBarBtnCopyTableSettingsClick()
{
    ObjectTreeEngine& fen = engine();
    DatabasePane& tree = pane();
    TfrmSetting dialog(form(), nullptr);
    const TfrmSetting::Registration registration(&dialog);
    if (!runCopyDialog(dialog, QStringLiteral("Copy Table Settings"), QStringLiteral("tools.html#copyt"),
                       true))
        return;
    const QString source = VerticalGrid::valueText(dialog.rSourceTable());
    const QString target = VerticalGrid::valueText(dialog.rTargetTable());
    const OverrideCursorScope hourglass;
    tree.TreeView1()->setUpdatesEnabled(false);
    // Painting comes back on every exit, including the failed copy below.
    const auto resume = qScopeGuard([&tree] { tree.TreeView1()->setUpdatesEnabled(true); });
    // The answer does not decide whether to copy, just whether events and scripts go along;
    // anything but Yes copies the settings without them.
    const bool events =
        form().prompter().ask(
            tr("Do you want to copy server events and client scripts also? If yes, make sure you "
               "check if your code also works for the new table after copying."),
            MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No}) == DlgButton::Yes;
    if (!fen.CopyTableSettings(source, target, true, events)) {
        form().prompter().error(fen.ProjErr().trimmed());
        return;
    }
    if (!fen.tableExists(target))
        return;
    QTreeWidgetItem* node = tree.FindTableNode(target, true);
    // A custom file is a report kept under "Custom Files".
    const QString groupCaption = groupOf(objectFacts(fen, target));
    QTreeWidgetItem* groupRow = groupCaption.isEmpty() ? nullptr : tree.groupRow(groupCaption);
    QTreeWidgetItem* row = groupRow ? FindTreeListNode(tree.tlTables(), target, groupRow) : nullptr;
    tree.RefreshTableNode(target, node, row);
}

void SettingCommands::dxBarBtnCopyFieldSettingsClick()
{
    ObjectTreeEngine& fen = engine();
    DatabasePane& tree = pane();
    TfrmSetting dialog(form(), nullptr);
    const TfrmSetting::Registration registration(&dialog);
    if (!runCopyDialog(dialog, QStringLiteral("Copy Field Settings"), QStringLiteral("tools.html#copy"),
                       false))
        return;
    const QString source = VerticalGrid::valueText(dialog.rSourceTable());
    const QString target = VerticalGrid::valueText(dialog.rTargetTable());
    {
        const OverrideCursorScope hourglass;
        // Each child row pairs two fields: its caption is the target field and its value the
        // source field. A row captioned "City" with the value "Town" copies the settings of Town
        // in the source table to City in the target table. Rows without a caption are passed over.
        for (VerticalGridRow row : dialog.vgSetting()->childRows(dialog.rTargetTable())) {
            const QString targetField = VerticalGrid::caption(row);
            if (!targetField.isEmpty())
                fen.CopyFieldSettings(source, VerticalGrid::valueText(row), target, targetField);
        }
    }
    // The target is looked up with true only if the fields tab is in front; on another tab the
    // tree is left alone.
    if (form().PageControl1()->currentWidget() == form().fieldsGrid().TabFields())
        tree.FindTableNode(target, true);
}

} // namespace tavrin
