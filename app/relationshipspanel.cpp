/*
 * Shows the relationships of the current table as a grid with check boxes and writes the user's
 * edits to the engine. LoadRelationships copies the engine's matching entries into m_table, and
 * refreshGrid builds the rows from there in Seq order. Ticks and moves change a record first and
 * then post it through tblRelationshipAfterPost. A grid row number is a position in displayOrder,
 * not an index into the records, so the two must be rebuilt together. Larger changes go through
 * the relationships dialog, whose result applyRelationships swaps in as a set, restoring the old
 * set on refusal.
 */
#include "relationshipspanel.h"

#include "appstate.h"
#include "guards.h"
#include "mainform.h"

#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "database/pane/objecttreeimages.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrin {

namespace {

// The order must match the header labels set in the constructor, and columnCount has to stay last
// because it gives the number of columns.
enum Column
{
    colMasterTable,
    colDetailTable,
    colIntegrity,
    colDelete,
    colUpdate,
    colMasterFields,
    colDetailFields,
    colId,
    colSeq,
    columnCount
};

const QString fieldIntegrity = QStringLiteral("Integrity");
const QString fieldUpdate = QStringLiteral("Update");
const QString fieldDelete = QStringLiteral("Delete");

// Returns a reference into the record, so assigning to the result changes the flag. A name other
// than the first two selects Delete, so callers must pass one of the three field names.
bool& flagOf(RelationshipRecord& record, const QString& field)
{
    if (field == fieldIntegrity)
        return record.Integrity;
    if (field == fieldUpdate)
        return record.Update;
    return record.Delete;
}

// An empty result marks a column without a flag, which gridItemChanged uses to ignore it.
QString fieldOfColumn(int column)
{
    switch (column) {
    case colIntegrity:
        return fieldIntegrity;
    case colDelete:
        return fieldDelete;
    case colUpdate:
        return fieldUpdate;
    default:
        return {};
    }
}

TRelationship relationshipOf(const RelationshipRecord& record)
{
    TRelationship relationship;
    relationship.MasterTbl = record.MasterTable;
    relationship.DetailTbl = record.DetailTable;
    relationship.MasterFlds = record.MasterFields;
    relationship.DetailFlds = record.DetailFields;
    relationship.Integrity = record.Integrity;
    relationship.Update = record.Update;
    relationship.Delete = record.Delete;
    relationship.Seq = record.Seq;
    return relationship;
}

// Pairs are compared without regard to case but with regard to direction: A to B is not the same
// pair as B to A.
bool samePair(const QString& master, const QString& detail, const MasterDetailValues& values)
{
    return values.masterTable.compare(master, Qt::CaseInsensitive) == 0 &&
           values.detailTable.compare(detail, Qt::CaseInsensitive) == 0;
}

// Puts one relationship into the engine: the pair, its fields and its flags. Seq 0 keeps the number the
// engine gives.
bool addRelationship(ObjectTreeEngine& engine, const MasterDetailValues& values)
{
    if (!engine.AddMasterDetail(values.masterTable, values.detailTable))
        return false;
    // The pair has to exist before its fields are added. A detail list shorter than the master
    // list yields empty names for the missing places rather than an index out of range.
    for (int pair = 0; pair < values.masterFields.size(); ++pair)
        engine.AddRelation(values.masterTable, values.detailTable, values.masterFields.at(pair),
                           values.detailFields.value(pair));
    int seq = values.seq;
    // The flags call takes a number as well, so the one the engine has just assigned is looked up
    // and passed back with the flags.
    if (seq <= 0) {
        for (const MasterDetailValues& added : engine.masterDetailItems())
            if (samePair(values.masterTable, values.detailTable, added))
                seq = added.seq;
    }
    engine.setMasterDetailFlags(values.masterTable, values.detailTable, values.integrity, values.update,
                                values.cascadeDelete, seq);
    return true;
}

} // namespace

// ---------------------------------------------------------------- pure parts

QList<int> TblRelationship::displayOrder() const
{
    QList<int> order;
    for (int index = 0; index < records.size(); ++index)
        order.append(index);
    // The result holds indexes into records, which stay where they are: Seq values 7, 2, 4 give
    // the order 1, 2, 0. The stable sort keeps records of equal Seq in the order they were loaded.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return records.at(a).Seq < records.at(b).Seq; });
    return order;
}

QString relationshipPreview(const RelationshipRecord& record, const QuotePair& quotes)
{
    const QStringList masterFields = fromCommaText(record.MasterFields);
    const QStringList detailFields = fromCommaText(record.DetailFields);
    const auto quoted = [&quotes](const QString& name) { return QuotedName(name, quotes.start, quotes.end); };
    QStringList lines;
    // Pairs stop at the shorter list, so a field without a partner is not shown. Master table A
    // with "id,no" and detail table B with "a_id" give one line equating A.id with B.a_id, each
    // name in the engine's quotes.
    for (int pair = 0; pair < std::min(masterFields.size(), detailFields.size()); ++pair)
        lines.append(quoted(record.MasterTable) + u'.' + quoted(masterFields.at(pair)) +
                     QStringLiteral(" = ") + quoted(record.DetailTable) + u'.' +
                     quoted(detailFields.at(pair)));
    return lines.join(u'\n');
}

QList<RelationshipObject> relationshipObjects(const ProjectObjectList& objects, ObjectTreeEngine& engine,
                                              const std::function<bool(const QString&)>& isLoaded)
{
    QStringList names = objects.names();
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The list comes out grouped by kind in this order and by name within a kind, because the
    // names were sorted beforehand. An image of -1 means that the picture depends on the single
    // object and is worked out from its facts.
    const QList<std::pair<ObjectKind, int>> kinds = {{ObjectKind::Table, image::Table},
                                                     {ObjectKind::View, image::View},
                                                     {ObjectKind::CustomView, image::CustomView},
                                                     {ObjectKind::Report, -1},
                                                     {ObjectKind::LinkedTable, image::LinkedTable},
                                                     {ObjectKind::Summary, -1}};
    QList<RelationshipObject> result;
    for (const auto& [kind, image] : kinds) {
        for (const QString& name : std::as_const(names)) {
            if (objects.kindOf(name) != kind || !isLoaded(name))
                continue;
            int shown = image;
            if (image < 0) {
                const ObjectFacts facts = objectFacts(engine, name);
                // Custom reports are left out of the choice altogether, whatever the case in which
                // their type is written.
                if (facts.reportType.compare(QStringLiteral("custom"), Qt::CaseInsensitive) == 0)
                    continue;
                shown = GetReportImageIndex(facts);
            }
            result.append({name, shown});
        }
    }
    return result;
}

// ---------------------------------------------------------------- the panel

RelationshipsPanel& RelationshipsPanel::of(TMainForm& form)
{
    // Only direct children of the form are searched, and a panel is created when none is found, so
    // callers need not create it beforehand.
    auto* panel = form.findChild<RelationshipsPanel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!panel)
        panel = new RelationshipsPanel(form);
    return *panel;
}

RelationshipsPanel::RelationshipsPanel(TMainForm& form) : MainFormArea(form)
{
    m_widget = new QWidget;
    m_widget->setObjectName(QStringLiteral("relationshipsPanel"));
    auto* bar = new QToolBar(tr("Relationships"), m_widget);
    bar->setObjectName(QStringLiteral("barRelationships"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_up = bar->addAction(tr("Move up"));
    m_up->setObjectName(QStringLiteral("dxBarBtnRelUp"));
    m_down = bar->addAction(tr("Move down"));
    m_down->setObjectName(QStringLiteral("dxBarBtnRelDown"));
    bar->addSeparator();
    m_modify = bar->addAction(tr("Modify..."));
    m_modify->setObjectName(QStringLiteral("dxBarBtnEditRelationships"));

    m_grid = new QTreeWidget(m_widget);
    m_grid->setObjectName(QStringLiteral("dgRelationship"));
    m_grid->setColumnCount(columnCount);
    m_grid->setHeaderLabels({tr("Master Table"), tr("Detail Table"), tr("Referential Integrity"),
                             tr("Cascade Delete"), tr("Cascade Update"), QStringLiteral("MasterFields"),
                             QStringLiteral("DetailFields"), QStringLiteral("Id"), QStringLiteral("Seq")});
    // The hidden columns carry the record's remaining values as text. The code here reads them
    // from m_table, not from these cells.
    for (int column : {colMasterFields, colDetailFields, colId, colSeq})
        m_grid->setColumnHidden(column, true);
    // Sorting by the header is kept off because a top-level row number must equal the position in
    // displayOrder. Rows cannot be collapsed, so the preview line beneath each stays in view.
    m_grid->setSortingEnabled(false);
    m_grid->setRootIsDecorated(false);
    m_grid->setItemsExpandable(false);
    m_grid->header()->setSectionsClickable(false);

    auto* layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_grid);
    if (QDockWidget* dock = form.dpRelationships()) {
        // The previous content is fetched before setWidget replaces it and deleted afterwards,
        // since the dock does not delete a widget it gives up.
        QWidget* old = dock->widget();
        dock->setWidget(m_widget);
        delete old;
        // The connection is kept so that detachFromWindow can cut it. Only hiding is handled here:
        // it unticks the command so that the button matches the dock.
        m_dockToggled = connect(dock->toggleViewAction(), &QAction::toggled, this, [this](bool shown) {
            if (!shown)
                runGuarded(this->form().prompter(), [this] { dpRelationshipsClose(); });
        });
    }
    if (QAction* button = form.command(QStringLiteral("dxBarBtnRelationships"))) {
        button->setCheckable(true);
        button->setChecked(true);
    }
    form.setCommandHandler(QStringLiteral("dxBarBtnRelationships"), [this] { dxBarBtnRelationshipsClick(); });

    // Wraps a handler so that it runs under runGuarded with the form's prompter. The form is asked
    // for its prompter at each call, not once when connecting.
    const auto guardedCall = [this](void (RelationshipsPanel::*handler)()) {
        return
            [this, handler] { runGuarded(this->form().prompter(), [this, handler] { (this->*handler)(); }); };
    };
    connect(m_up, &QAction::triggered, this, guardedCall(&RelationshipsPanel::dxBarBtnRelUpClick));
    connect(m_down, &QAction::triggered, this, guardedCall(&RelationshipsPanel::dxBarBtnRelDownClick));
    connect(m_modify, &QAction::triggered, this,
            guardedCall(&RelationshipsPanel::dxBarBtnEditRelationshipsClick));
    connect(m_grid, &QTreeWidget::currentItemChanged, this,
            guardedCall(&RelationshipsPanel::tvRelationshipFocusedRecordChanged));
    // This signal also comes for changes made by code, which is why m_filling is set around the
    // panel's own writes to the grid.
    connect(m_grid, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        runGuarded(this->form().prompter(), [&] { gridItemChanged(item, column); });
    });
    tvRelationshipFocusedRecordChanged();
}

ObjectTreeEngine* RelationshipsPanel::engine() const
{
    return DatabasePane::of(form()).engine();
}

// The table is emptied first, so with no engine, no database or no current table the grid ends up
// empty instead of showing old rows.
void RelationshipsPanel::LoadRelationships()
{
    m_table = {};
    ObjectTreeEngine* fen = engine();
    const QString table = DatabasePane::of(form()).currentTableName();
    if (fen && fen->DBCnt() > 0 && !table.isEmpty()) {
        const QList<MasterDetailValues> all = fen->masterDetailItems();
        m_table.Tag = int(all.size()) + 1;
        // Id and Seq are 1-based positions in the engine's whole list, not among the rows shown.
        // If the table takes part in the second and fifth of five relationships, its records get 2
        // and 5, and Tag becomes 6.
        for (int position = 1; position <= all.size(); ++position) {
            const MasterDetailValues& values = all.at(position - 1);
            if (values.masterTable != table && values.detailTable != table)
                continue;
            RelationshipRecord record;
            record.Id = position;
            record.MasterTable = values.masterTable;
            record.DetailTable = values.detailTable;
            record.Integrity = values.integrity;
            record.Update = values.update;
            record.Delete = values.cascadeDelete;
            record.Seq = position;
            record.MasterFields = toCommaText(values.masterFields);
            record.DetailFields = toCommaText(values.detailFields);
            // Filling the list is reading: the rows are not posted, so nothing goes back to the
            // engine until the user edits a row.
            m_table.records.append(record);
        }
    }
    refreshGrid();
    for (int column = 0; column < m_grid->columnCount(); ++column)
        if (!m_grid->isColumnHidden(column))
            m_grid->resizeColumnToContents(column);
}

// Posts the three flags and the number together, finding the entry by its table pair. Without an
// engine the change stays in the record alone.
void RelationshipsPanel::tblRelationshipAfterPost(const RelationshipRecord& record)
{
    if (ObjectTreeEngine* fen = engine())
        fen->setMasterDetailFlags(record.MasterTable, record.DetailTable, record.Integrity, record.Update,
                                  record.Delete, record.Seq);
}

QString RelationshipsPanel::tvRelationshipPreviewGetDisplayText(const RelationshipRecord& record) const
{
    ObjectTreeEngine* fen = engine();
    if (!fen)
        return {};
    return relationshipPreview(record, identifierQuotes(*fen));
}

void RelationshipsPanel::refreshGrid(int focusRecordId)
{
    // With no record asked for, the one at the focused row is kept in focus. This must be read
    // before the grid is cleared. Ids start at 1, so a value still negative afterwards matches no
    // record.
    if (focusRecordId < 0) {
        const int row = focusedRow();
        const QList<int> order = m_table.displayOrder();
        if (row >= 0 && row < order.size())
            focusRecordId = m_table.records.at(order.at(row)).Id;
    }
    // Setting texts and check states raises itemChanged for items in the grid. Without this flag,
    // filling the rows would be taken for user edits and posted to the engine.
    m_filling = true;
    m_grid->setUpdatesEnabled(false);
    m_grid->clear();
    QTreeWidgetItem* focus = nullptr;
    for (int index : m_table.displayOrder()) {
        const RelationshipRecord& record = m_table.records.at(index);
        auto* row = new QTreeWidgetItem(m_grid);
        row->setText(colMasterTable, record.MasterTable);
        row->setText(colDetailTable, record.DetailTable);
        row->setText(colMasterFields, record.MasterFields);
        row->setText(colDetailFields, record.DetailFields);
        row->setText(colId, QString::number(record.Id));
        row->setText(colSeq, QString::number(record.Seq));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(colIntegrity, record.Integrity ? Qt::Checked : Qt::Unchecked);
        row->setCheckState(colDelete, record.Delete ? Qt::Checked : Qt::Unchecked);
        row->setCheckState(colUpdate, record.Update ? Qt::Checked : Qt::Unchecked);
        const QString preview = tvRelationshipPreviewGetDisplayText(record);
        if (!preview.isEmpty()) {
            // The preview is a child row across the full width, enabled but not selectable. The
            // span is set after the child has its parent, because it needs the item to be in the
            // tree.
            auto* line = new QTreeWidgetItem(row, {preview});
            line->setFlags(Qt::ItemIsEnabled);
            line->setFirstColumnSpanned(true);
        }
        if (record.Id == focusRecordId)
            focus = row;
    }
    m_grid->expandAll();
    if (focus)
        m_grid->setCurrentItem(focus);
    m_grid->setUpdatesEnabled(true);
    m_filling = false;
    // The number of rows may have changed even where the focus did not, so the move buttons are
    // brought up to date explicitly.
    tvRelationshipFocusedRecordChanged();
}

void RelationshipsPanel::gridItemChanged(QTreeWidgetItem* item, int column)
{
    // Preview lines have a parent and carry no flags, so changes to them are ignored along with
    // those made while filling.
    if (m_filling || item->parent())
        return;
    const QString field = fieldOfColumn(column);
    if (field.isEmpty())
        return;
    setFlag(m_grid->indexOfTopLevelItem(item), field, item->checkState(column) == Qt::Checked);
}

void RelationshipsPanel::setFlag(int row, const QString& field, bool value)
{
    const QList<int> order = m_table.displayOrder();
    if (row < 0 || row >= order.size())
        return;
    // The grid row is translated through displayOrder to reach the record. The new value is stored
    // first, because the post sends the whole record.
    RelationshipRecord& record = m_table.records[order.at(row)];
    flagOf(record, field) = value;
    tblRelationshipAfterPost(record);
    if (QTreeWidgetItem* item = m_grid->topLevelItem(row)) {
        const int column = field == fieldIntegrity ? colIntegrity
                           : field == fieldUpdate  ? colUpdate
                                                   : colDelete;
        // When the edit came from a click, the box already shows this value. Setting it here also
        // covers a direct call, and the flag keeps that from coming back as another edit.
        m_filling = true;
        item->setCheckState(column, value ? Qt::Checked : Qt::Unchecked);
        m_filling = false;
    }
}

// A preview line counts as the relationship above it, so the move buttons work on either. The
// result is -1 when nothing is current.
int RelationshipsPanel::focusedRow() const
{
    QTreeWidgetItem* current = m_grid->currentItem();
    if (!current)
        return -1;
    if (current->parent())
        current = current->parent();
    return m_grid->indexOfTopLevelItem(current);
}

// A negative row takes the focus away, which disables both move buttons.
void RelationshipsPanel::setFocusedRow(int row)
{
    m_grid->setCurrentItem(row >= 0 ? m_grid->topLevelItem(row) : nullptr);
    tvRelationshipFocusedRecordChanged();
}

// Up needs a row above and Down a row below: of three rows, row 0 allows only Down and row 2 only
// Up.
void RelationshipsPanel::tvRelationshipFocusedRecordChanged()
{
    const int row = focusedRow();
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_grid->topLevelItemCount() - 1);
}

void RelationshipsPanel::swapWith(int row, int other)
{
    const QList<int> order = m_table.displayOrder();
    if (row < 0 || other < 0 || row >= order.size() || other >= order.size())
        return;
    RelationshipRecord& current = m_table.records[order.at(row)];
    RelationshipRecord& neighbour = m_table.records[order.at(other)];
    // The two records exchange their numbers and nothing is renumbered. Records with 2 and 5
    // become 5 and 2, so relationships of other tables that lie between them in the engine's list
    // keep their places.
    const int currentSeq = current.Seq;
    current.Seq = neighbour.Seq;
    tblRelationshipAfterPost(current);
    neighbour.Seq = currentSeq;
    tblRelationshipAfterPost(neighbour);
    // The Id is passed explicitly because the grid still shows the old order. Left to work it out,
    // refreshGrid would map the focused row to the neighbour that has taken its place.
    refreshGrid(current.Id);
}

void RelationshipsPanel::dxBarBtnRelDownClick()
{
    const int row = focusedRow();
    if (row >= 0 && row < m_grid->topLevelItemCount() - 1)
        swapWith(row, row + 1);
}

void RelationshipsPanel::dxBarBtnRelUpClick()
{
    const int row = focusedRow();
    if (row > 0)
        swapWith(row, row - 1);
}

// The dock follows the command's checked state, and the toggle connection in the constructor
// carries a hidden dock back to the command.
void RelationshipsPanel::dxBarBtnRelationshipsClick()
{
    QAction* button = form().command(QStringLiteral("dxBarBtnRelationships"));
    QDockWidget* dock = form().dpRelationships();
    if (button && dock)
        dock->setVisible(button->isChecked());
}

void RelationshipsPanel::dpRelationshipsClose()
{
    if (QAction* button = form().command(QStringLiteral("dxBarBtnRelationships")))
        button->setChecked(false);
}

// After this call, hiding the dock no longer reaches the form's command. If the form had no dock,
// the connection is empty and disconnecting it does nothing.
void RelationshipsPanel::detachFromWindow()
{
    disconnect(m_dockToggled);
}

void RelationshipsPanel::dxBarBtnEditRelationshipsClick()
{
    ObjectTreeEngine* fen = engine();
    DatabasePane& pane = DatabasePane::of(form());
    const QString table = pane.currentTableName();
    if (!fen || table.isEmpty())
        return;

    const ProjectObjectList& objects = form().state().projectObjects;
    // A name outside the project gives nullopt, which tells the diagram not to add a box, while a
    // project object gives its field names from the engine.
    const auto fields = [fen, &objects](const QString& name) -> std::optional<QStringList> {
        if (!objects.contains(name))
            return std::nullopt;
        return fen->fieldNames(name);
    };
    TfrmRelationships dialog(
        relationshipObjects(objects, *fen, [&pane](const QString& name) { return pane.IsLoaded(name); }),
        fields, &form());
    dialog.SetCaption(table);
    dialog.openHelp = [this](const QString& page) { form().OpenHelpFile(page); };

    // A relationship whose partner is not loaded has no link the diagram could show: it is kept as it
    // stands instead of being lost on OK.
    QList<MasterDetailValues> kept;
    for (const RelationshipRecord& record : std::as_const(m_table.records)) {
        if (dialog.AddLink(relationshipOf(record)) >= 0)
            continue;
        const QString partner = record.MasterTable == table ? record.DetailTable : record.MasterTable;
        if (objects.contains(partner) && fen->TableLoaded(partner))
            continue;
        MasterDetailValues values;
        // The pair alone is enough here, since applyRelationships uses these entries just to
        // recognise what it must leave in place.
        values.masterTable = record.MasterTable;
        values.detailTable = record.DetailTable;
        kept.append(values);
    }

    // Nothing has been written to the engine up to this point, so cancelling leaves the
    // relationships as they were.
    if (!dialog.Execute([this](QDialog& shown) { return form().runDialog(shown); }))
        return;

    QList<TRelationship> relationships;
    dialog.GetRelationships(relationships);
    const QString error = applyRelationships(*fen, table, relationships, kept);
    // The sequence call comes before the reload because LoadRelationships takes its numbers from
    // the positions in the engine's list. The error is shown last, when the grid already shows the
    // resulting state.
    fen->CheckMasterDetailSequence();
    LoadRelationships();
    if (!error.isEmpty())
        form().prompter().error(error);
}

// Replaces the table's relationships in the engine with those given, except for the kept pairs.
// The result is empty on success and otherwise holds the reason for the refusal.
QString RelationshipsPanel::applyRelationships(ObjectTreeEngine& fen, const QString& table,
                                               const QList<TRelationship>& relationships,
                                               const QList<MasterDetailValues>& kept)
{
    const auto isKept = [&kept](const QString& master, const QString& detail) {
        return std::any_of(kept.begin(), kept.end(), [&](const MasterDetailValues& values) {
            return samePair(master, detail, values);
        });
    };
    // Whole entries are copied before anything is deleted, because fields, flags and numbers are
    // needed again if the old set has to be put back.
    QList<MasterDetailValues> old;
    for (const MasterDetailValues& values : fen.masterDetailItems())
        if ((values.masterTable == table || values.detailTable == table) &&
            !isKept(values.masterTable, values.detailTable))
            old.append(values);

    QList<MasterDetailValues> wanted;
    for (const TRelationship& relationship : relationships) {
        // A kept pair was not deleted and is still in the engine, so it must not be added a second
        // time.
        if (isKept(relationship.MasterTbl, relationship.DetailTbl))
            continue;
        MasterDetailValues values;
        values.masterTable = relationship.MasterTbl;
        values.detailTable = relationship.DetailTbl;
        values.masterFields = fromCommaText(relationship.MasterFlds);
        values.detailFields = fromCommaText(relationship.DetailFlds);
        values.integrity = relationship.Integrity;
        values.update = relationship.Update;
        values.cascadeDelete = relationship.Delete;
        wanted.append(values);
    }

    // The engine keys relationships by their pair, so the old ones go first; should a new one be
    // refused, the ones added are taken out again and the old set is put back as it was.
    for (const MasterDetailValues& values : std::as_const(old))
        fen.deleteProjectMasterDetail(values.masterTable, values.detailTable);
    QList<MasterDetailValues> added;
    QString error;
    for (const MasterDetailValues& values : std::as_const(wanted)) {
        if (!addRelationship(fen, values)) {
            // The engine's message is read before the restoring calls below. An empty one is
            // replaced by a text of our own, because an empty error counts as success further
            // down.
            error = fen.ProjErr();
            if (error.isEmpty())
                error = tr("The relationship between \"%1\" and \"%2\" could not be added.")
                            .arg(values.masterTable, values.detailTable);
            break;
        }
        added.append(values);
    }
    if (error.isEmpty())
        return {};
    // The new entries go out before the old ones return, since the same pair may be in both sets.
    // An old entry with a number above 0 gets that number back through addRelationship.
    for (const MasterDetailValues& values : std::as_const(added))
        fen.deleteProjectMasterDetail(values.masterTable, values.detailTable);
    for (const MasterDetailValues& values : std::as_const(old))
        addRelationship(fen, values);
    return error;
}

} // namespace tavrin
