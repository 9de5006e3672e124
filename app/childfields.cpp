/*
 * Edits how fields depend on a parent lookup field, in two independent pairs of an editor and a
 * dialog: one for child fields, one for auto-fill. The editors read and write field properties
 * through the ObjectTreeEngine, while the dialogs work on plain rows. Both sides use the same row
 * types, so what load() returns can go into the dialog and what the dialog returns can go into
 * save(). ChildFieldEditor has to load before it saves, because load() remembers the children that
 * may need unlinking.
 */
#include "childfields.h"

#include "database/pane/objecttreeengine.h"
#include "tablesettings/fieldlists.h"
#include "tablesettings/fieldtypes.h"
#include "widgets/verticalgrid.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace tavrin {

namespace {

// Offered as choices in the EditTag row. load() does not compare a stored tag with them.
const QStringList& childEditTags()
{
    static const QStringList tags{QStringLiteral("TEXT"), QStringLiteral("RADIO"), QStringLiteral("CHECKBOX"),
                                  QStringLiteral("SELECT")};
    return tags;
}

// The record fields in row order.
const QStringList& childColumns()
{
    static const QStringList columns{
        QStringLiteral("Field"),         QStringLiteral("EditTag"),       QStringLiteral("LookupTable"),
        QStringLiteral("LinkField"),     QStringLiteral("DisplayField1"), QStringLiteral("DisplayField2"),
        QStringLiteral("DisplayField3"), QStringLiteral("DisplayField4"), QStringLiteral("FilterField")};
    return columns;
}

// Maps a position in childColumns() to the record's member, so the two must keep the same order.
// Columns 4 to 7 are display fields 0 to 3; column 8 has its own case, because 8 - 4 would point
// past them.
QString& columnOf(ChildFieldRecord& record, int column)
{
    switch (column) {
    case 0:
        return record.Field;
    case 1:
        return record.EditTag;
    case 2:
        return record.LookupTable;
    case 3:
        return record.LinkField;
    case 8:
        return record.FilterField;
    default:
        return record.DisplayField.at(std::size_t(column - 4));
    }
}

// The cast lets the reading form share the switch above. The record is not changed, as the result
// is a copy.
QString columnOf(const ChildFieldRecord& record, int column)
{
    return columnOf(const_cast<ChildFieldRecord&>(record), column);
}

// Indexed by display field 0 to 3. The first name does not follow the pattern of the others, so
// the names are listed and not built from a number.
const char* const displayProperties[] = {"FldTagLnkDisplay", "FldTagLnkDisp2", "FldTagLnkDisp3",
                                         "FldTagLnkDisp4"};

} // namespace

// Slot 1 carries no number: 1 gives FldParentSelect, 3 gives FldParentSelect3.
QString parentSlotProperty(int slot)
{
    return slot == 1 ? QStringLiteral("FldParentSelect") : QStringLiteral("FldParentSelect%1").arg(slot);
}

// A parent and its filter field share one slot number, so this must be called with the slot the
// parent was found in.
QString filterSlotProperty(int slot)
{
    return slot == 1 ? QStringLiteral("FldSelectFilterFld")
                     : QStringLiteral("FldSelectFilterFld%1").arg(slot);
}

// ---------------------------------------------------------------- child fields

ChildFieldEditor::ChildFieldEditor(ObjectTreeEngine& engine, QString table, QString parent)
    : m_engine(engine), m_table(std::move(table)), m_parent(std::move(parent))
{
}

// A missing field or property reads as empty text. Where the difference matters, check() asks
// fieldValue() directly.
QString ChildFieldEditor::text(const QString& field, const QString& property) const
{
    return m_engine.fieldValue(m_table, field, property).value_or(QString()).toString();
}

// Gives the first of slots 1 to 4 that holds this parent, or 0 when none does. The comparison is
// exact, case included.
int ChildFieldEditor::slotOfParent(const QString& field) const
{
    for (int slot = 1; slot <= 4; ++slot)
        if (text(field, parentSlotProperty(slot)) == m_parent)
            return slot;
    return 0;
}

// Returns the present children in the table's field order, followed by blank records the user can
// fill to add more.
QList<ChildFieldRecord> ChildFieldEditor::load(const QStringList& candidates)
{
    QList<ChildFieldRecord> records;
    // Begins afresh, so that children from an earlier load() are not unlinked by the next save().
    m_oldChildren.clear();
    for (const QString& field : m_engine.fieldNames(m_table)) {
        const int slot = slotOfParent(field);
        if (slot == 0)
            continue;
        m_oldChildren.append(field);
        ChildFieldRecord record;
        record.Field = text(field, QStringLiteral("FldName"));
        record.EditTag = text(field, QStringLiteral("FldHtmlTag"));
        record.LookupTable = text(field, QStringLiteral("FldTagLnkTbl"));
        record.LinkField = text(field, QStringLiteral("FldTagLnkFld"));
        for (int display = 0; display < 4; ++display)
            record.DisplayField.at(std::size_t(display)) =
                text(field, QString::fromLatin1(displayProperties[display]));
        // Only the filter of this parent's slot is read; the other slots serve other parents.
        record.FilterField = text(field, filterSlotProperty(slot));
        records.append(record);
    }
    // Counts the candidates that have a name, as an empty entry in the list offers no field.
    int empty = 0;
    for (const QString& candidate : candidates)
        empty += candidate.isEmpty() ? 0 : 1;
    // Five named candidates and two children give three blank records. When there are already as
    // many children as candidates, nothing is added and nothing is dropped.
    while (records.size() < empty)
        records.append(ChildFieldRecord());
    return records;
}

// Gives one message for each record that cannot be saved and an empty list when all can. It writes
// nothing.
QStringList ChildFieldEditor::check(const QList<ChildFieldRecord>& records) const
{
    QStringList faults;
    const QStringList fields = m_engine.fieldNames(m_table);
    for (const ChildFieldRecord& record : records) {
        if (record.isEmpty())
            continue;
        // Comes before the slot test, because text() would read an unknown field's slots as empty
        // and the field would seem to have room.
        if (!m_engine.fieldValue(m_table, record.Field, QStringLiteral("FldName"))) {
            faults.append(QStringLiteral("The table '%1' has no field '%2'.").arg(m_table, record.Field));
            continue;
        }
        // A field already linked to this parent keeps its slot and needs no free one.
        if (slotOfParent(record.Field) != 0)
            continue;
        bool freeSlot = false;
        for (int slot = 1; slot <= 4 && !freeSlot; ++slot)
            freeSlot = text(record.Field, parentSlotProperty(slot)).isEmpty();
        if (!freeSlot)
            faults.append(QStringLiteral("The field '%1' already depends on four parent fields and cannot be "
                                         "linked to '%2'.")
                              .arg(record.Field, m_parent));
    }
    return faults;
}

// Checks all records first, so one fault stops the save before any property is written. Then it
// stores each record and its link, and last unlinks the children that no record names any more. An
// empty list means success.
QStringList ChildFieldEditor::save(const QList<ChildFieldRecord>& records)
{
    const QStringList faults = check(records);
    if (!faults.isEmpty())
        return faults;
    QStringList oldChildren = m_oldChildren;
    const auto set = [this](const QString& field, const QString& property, const QVariant& value) {
        m_engine.setFieldValue(m_table, field, property, value);
    };
    for (const ChildFieldRecord& record : records) {
        if (record.isEmpty())
            continue;
        const QString field = record.Field;
        set(field, QStringLiteral("FldHtmlTag"), record.EditTag);
        set(field, QStringLiteral("FldTagLnkTbl"), record.LookupTable);
        set(field, QStringLiteral("FldTagLnkFld"), record.LinkField);
        for (int display = 0; display < 4; ++display)
            set(field, QString::fromLatin1(displayProperties[display]),
                record.DisplayField.at(std::size_t(display)));
        // Keeps the slot the child already has for this parent, else takes the lowest empty one:
        // slots holding A, nothing, C, nothing give 2. check() has refused fields without room, so
        // slot is 1 to 4 when the filter is written.
        int slot = slotOfParent(field);
        for (int free = 1; free <= 4 && slot == 0; ++free)
            if (text(field, parentSlotProperty(free)).isEmpty()) {
                slot = free;
                set(field, parentSlotProperty(slot), m_parent);
            }
        set(field, filterSlotProperty(slot), record.FilterField);
        set(field, QStringLiteral("FldAjax"), true);
        // What remains in the list after the loop are the children that were removed or replaced.
        oldChildren.removeAll(field);
    }
    // Empties only the slot of this parent. Links to other parents stay, and so do the field's
    // edit tag and lookup table.
    for (const QString& field : std::as_const(oldChildren)) {
        const int slot = slotOfParent(field);
        if (slot == 0)
            continue;
        set(field, parentSlotProperty(slot), QString());
        set(field, filterSlotProperty(slot), QString());
    }
    return {};
}

// ---------------------------------------------------------------- auto fill

AutoFillEditor::AutoFillEditor(ObjectTreeEngine& engine, QString table, QString field)
    : m_engine(engine), m_table(std::move(table)), m_field(std::move(field))
{
}

QString AutoFillEditor::text(const QString& property) const
{
    return m_engine.fieldValue(m_table, m_field, property).value_or(QString()).toString();
}

QString AutoFillEditor::improperParentText()
{
    return QStringLiteral("The current field has not been properly setup as parent field. Make sure this "
                          "field uses lookup table "
                          "and allows\r\nsingle selection only. If it uses 'TEXT' Edit Tag, also make sure "
                          "'Force selection' is "
                          "enabled.");
}

// The early returns follow the conditions that improperParentText() tells the user: a lookup
// field, a single selection, and a forced selection for TEXT. The link field and the first display
// field must be set as well.
bool AutoFillEditor::isProperParent() const
{
    const FieldFacts facts = readFieldFacts(m_engine, m_table, m_field);
    if (!IsLookupField(facts, nullptr))
        return false;
    const QString tag = text(QStringLiteral("FldHtmlTag"));
    // Compares the flag by its cell text; a missing property counts as false.
    const auto flag = [this](const char* property) {
        return boolCellText(
                   m_engine.fieldValue(m_table, m_field, QString::fromLatin1(property)).value_or(false)) ==
               QLatin1String("True");
    };
    if (tag == QLatin1String("TEXT") && !flag("FldSelectForceSelection"))
        return false;
    if (tag == QLatin1String("SELECT") && flag("FldSelectMultiple"))
        return false;
    // Here the field's own type decides: CHECKBOX is refused on a text field and passes on other
    // types.
    if (tag == QLatin1String("CHECKBOX") && IsTextField(facts))
        return false;
    return !text(QStringLiteral("FldTagLnkFld")).isEmpty() &&
           !text(QStringLiteral("FldTagLnkDisplay")).isEmpty();
}

// Gives one row for each named target. The two stored properties are parallel lists joined by ||:
// with targets City||Zip and sources Town||Code, Zip is at index 1 and gets Code.
QList<AutoFillRow> AutoFillEditor::load(const QStringList& targets, const QStringList& sources) const
{
    const QStringList storedTargets =
        text(QStringLiteral("FldAutoFillTargetFields")).split(QStringLiteral("||"));
    const QStringList storedSources =
        text(QStringLiteral("FldAutoFillSourceFields")).split(QStringLiteral("||"));
    QList<AutoFillRow> rows;
    for (const QString& target : targets) {
        if (target.isEmpty())
            continue;
        AutoFillRow row;
        row.target = target;
        const qsizetype at = storedTargets.indexOf(target);
        // The source stays empty when the target was not stored, when the source list is shorter,
        // or when the stored source is no longer among those offered.
        if (at >= 0 && at < storedSources.size() && sources.contains(storedSources.at(at)))
            row.source = storedSources.at(at);
        rows.append(row);
    }
    return rows;
}

// Stores complete pairs only, so both lists have the same length and load() can match them by
// index. Without a complete pair both properties become empty, which clears an earlier setup.
void AutoFillEditor::save(const QList<AutoFillRow>& rows)
{
    QStringList targets;
    QStringList sources;
    for (const AutoFillRow& row : rows) {
        if (row.target.isEmpty() || row.source.isEmpty())
            continue;
        targets.append(row.target);
        sources.append(row.source);
    }
    m_engine.setFieldValue(m_table, m_field, QStringLiteral("FldAutoFillTargetFields"),
                           targets.join(QStringLiteral("||")).trimmed());
    m_engine.setFieldValue(m_table, m_field, QStringLiteral("FldAutoFillSourceFields"),
                           sources.join(QStringLiteral("||")).trimmed());
}

// ---------------------------------------------------------------- child-fields dialog

TfrmChildField::TfrmChildField(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChildField"));
    m_grid = new widgets::VerticalGrid(this);
    m_grid->setObjectName(QStringLiteral("vgChildField"));
    // Rows made without items get their choices later, from setUp() or LoadLookupTableFields().
    const auto fixed = [](const QStringList& items = {}) {
        widgets::RowEditor editor(widgets::RowEditorKind::Combo);
        editor.items = items;
        return editor;
    };
    // The first argument is the key that findRow() looks for, so it must match an entry of
    // childColumns(). The caption can change freely.
    m_grid->addRow(QStringLiteral("Field"), tr("Child field"), fixed());
    m_grid->addRow(QStringLiteral("EditTag"), tr("Edit tag"), fixed(childEditTags()));
    widgets::VerticalGridRow lookup =
        m_grid->addCategory(QStringLiteral("vgrLookupTable"), tr("Lookup Table"));
    m_grid->addRow(QStringLiteral("LookupTable"), tr("Table name"), fixed(), lookup);
    m_grid->addRow(QStringLiteral("LinkField"), tr("Link field"), fixed(), lookup);
    widgets::VerticalGridRow display =
        m_grid->addCategory(QStringLiteral("vgrDisplayFields"), tr("Display Fields"), lookup);
    for (int number = 1; number <= 4; ++number)
        m_grid->addRow(QStringLiteral("DisplayField%1").arg(number), tr("Display field #%1").arg(number),
                       fixed(), display);
    m_grid->addRow(QStringLiteral("FilterField"), tr("Filter field"), fixed(), lookup);
    m_grid->expandAll();
    // The row menu acts on the focused record; its commands belong to the main window, which reaches
    // the dialog while it runs (see removeCurrentAction).
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_removeCurrent = new QAction(tr("Remove current field"), m_grid);
    m_removeCurrent->setObjectName(QStringLiteral("dxBarBtnRemoveChildField"));
    m_removeAll = new QAction(tr("Remove all fields"), m_grid);
    m_removeAll->setObjectName(QStringLiteral("dxBarBtnRemoveAllChildField"));
    m_grid->addActions({m_removeCurrent, m_removeAll});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    resize(720, 360);
    connect(m_grid, &QTreeWidget::currentItemChanged, this,
            &TfrmChildField::vgChildFieldFocusedRecordChanged);
    connect(m_grid, &widgets::VerticalGrid::recordValueChanged, this,
            &TfrmChildField::vgChildFieldLookupTableEditPropertiesEditValueChanged);
}

void TfrmChildField::vgChildFieldFocusedRecordChanged()
{
    // The record whose lists are loaded follows the focused value column.
    const int column = m_grid->currentColumn();
    // Column 0 holds the row captions, so value column 3 is record 2. Moving between rows of the
    // same record reloads nothing.
    if (column >= 1 && column - 1 != m_current) {
        m_current = column - 1;
        LoadLookupTableFields();
    }
}

void TfrmChildField::vgChildFieldLookupTableEditPropertiesEditValueChanged(QTreeWidgetItem* row, int record)
{
    // The field lists depend on the lookup table alone, so edits in other rows need no reload.
    if (widgets::VerticalGrid::rowName(row) != QLatin1String("LookupTable"))
        return;
    m_current = record;
    LoadLookupTableFields();
}

// Sets the choices that are the same for every record. Call it before setRecords(), which already
// uses the callback for the first record. The callback is kept, so whatever it captures must
// outlive its use here.
void TfrmChildField::setUp(const QStringList& candidates, const QStringList& tableNames,
                           std::function<QStringList(const QString&)> lookupFields)
{
    m_lookupFields = std::move(lookupFields);
    m_grid->setItems(m_grid->findRow(QStringLiteral("Field")), candidates);
    m_grid->setItems(m_grid->findRow(QStringLiteral("LookupTable")), tableNames);
}

void TfrmChildField::setRecords(const QList<ChildFieldRecord>& records)
{
    // Keeps the value-changed handler from running while the cells are filled; it would move
    // m_current and reload the lists for one record after another.
    const QSignalBlocker blocker(m_grid);
    m_grid->setRecordCount(int(records.size()));
    for (int record = 0; record < records.size(); ++record) {
        m_grid->setRecordCaption(record, QString::number(record + 1));
        for (int column = 0; column < childColumns().size(); ++column)
            m_grid->setValue(m_grid->findRow(childColumns().at(column)), columnOf(records.at(record), column),
                             record);
    }
    // Loads the lists once, for the first record. With no records they come out empty.
    m_current = 0;
    LoadLookupTableFields();
}

// Blank records are returned too; check() and save() pass over them.
QList<ChildFieldRecord> TfrmChildField::records() const
{
    QList<ChildFieldRecord> result;
    for (int record = 0; record < m_grid->recordCount(); ++record) {
        ChildFieldRecord item;
        for (int column = 0; column < childColumns().size(); ++column)
            columnOf(item, column) =
                widgets::VerticalGrid::valueText(m_grid->findRow(childColumns().at(column)), record);
        result.append(item);
    }
    return result;
}

// Changes which record the lists are loaded for without moving the focus in the grid. A number
// past the last record gives empty lists.
void TfrmChildField::setCurrentRecord(int record)
{
    m_current = record;
    LoadLookupTableFields();
}

QStringList TfrmChildField::items(const QString& column) const
{
    return widgets::VerticalGrid::editor(m_grid->findRow(column)).items;
}

// The choices belong to a grid row and are shared by all records, so they have to be loaded again
// whenever another record becomes current or its table changes.
void TfrmChildField::LoadLookupTableFields()
{
    const QString table =
        m_current < m_grid->recordCount()
            ? widgets::VerticalGrid::valueText(m_grid->findRow(QStringLiteral("LookupTable")), m_current)
            : QString();
    // Without a table or a callback the lists are emptied, so the fields of the previous table are
    // not offered.
    const QStringList fields = !table.isEmpty() && m_lookupFields ? m_lookupFields(table) : QStringList();
    // mid(3) skips Field, EditTag and LookupTable, which leaves LinkField, the four display fields
    // and FilterField.
    for (const QString& column : childColumns().mid(3))
        m_grid->setItems(m_grid->findRow(column), fields);
}

// Blanks the record but keeps its column. The engine is not touched here: the link goes when
// save() finds that no record names the child.
void TfrmChildField::RemoveCurrentField()
{
    if (m_current < 0 || m_current >= m_grid->recordCount())
        return;
    for (const QString& column : childColumns())
        m_grid->setValue(m_grid->findRow(column), QString(), m_current);
}

void TfrmChildField::btnClearClick()
{
    // Holds back painting until all cells are blank.
    m_grid->setUpdatesEnabled(false);
    for (int record = 0; record < m_grid->recordCount(); ++record)
        for (const QString& column : childColumns())
            m_grid->setValue(m_grid->findRow(column), QString(), record);
    m_grid->setUpdatesEnabled(true);
    // The first record has no table now, so this also empties the field lists.
    setCurrentRecord(0);
}

void TfrmChildField::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_grid->setFocus();
}

bool TfrmChildField::Execute()
{
    return exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- auto-fill dialog

TfrmAutoFill::TfrmAutoFill(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAutoFill"));
    setWindowTitle(tr("Select Fields to Auto-Fill"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("tlAutoFill"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(560, 360);
}

// Builds one line for each row, with the target as text and a combo box for the source. The text
// of column 1 is a second copy of the choice, and that copy is what rows() reads.
void TfrmAutoFill::setUp(const QString& lookupTable, const QString& table, const QStringList& sources,
                         const QList<AutoFillRow>& rows)
{
    // colTarget, then colSource.
    m_list->setHeaderLabels(
        {QStringLiteral("Target Field (Table - ") + table + QLatin1Char(')'),
         QStringLiteral("Source Field (Lookup Table - ") + lookupTable + QLatin1Char(')')});
    m_list->clear();
    for (const AutoFillRow& row : rows) {
        auto* item = new QTreeWidgetItem(m_list, {row.target, QString()});
        auto* source = new QComboBox(m_list);
        source->addItems(sources);
        source->setCurrentText(row.source);
        // The view takes ownership of the box, so it goes when the view or its item does.
        m_list->setItemWidget(item, 1, source);
        // Written by hand because the connection that keeps it in step is made only afterwards.
        item->setText(1, row.source);
        connect(source, &QComboBox::currentTextChanged, this,
                [item](const QString& text) { item->setText(1, text); });
    }
}

// Rows with an empty source are returned too; AutoFillEditor::save() leaves them out.
QList<AutoFillRow> TfrmAutoFill::rows() const
{
    QList<AutoFillRow> result;
    for (int index = 0; index < m_list->topLevelItemCount(); ++index)
        result.append({m_list->topLevelItem(index)->text(0), m_list->topLevelItem(index)->text(1)});
    return result;
}

// Goes through the combo box, whose signal then updates the text that rows() reads. The box is not
// editable, so a source missing from its entries changes nothing.
void TfrmAutoFill::setSource(int row, const QString& source)
{
    if (auto* box = qobject_cast<QComboBox*>(m_list->itemWidget(m_list->topLevelItem(row), 1)))
        box->setCurrentText(source);
}

// Returns once the dialog is closed, with false after Cancel. The rows can still be read then, so
// the caller has to look at the result before saving them.
bool TfrmAutoFill::Execute()
{
    return exec() == QDialog::Accepted;
}

} // namespace tavrin
