#pragma once
// The two dialogs that complete the lookup of a parent field: the child lookup fields of the current
// table (their edit tag, lookup, display fields and the filter field the parent's value is matched
// against) and the auto-fill pairs (which fields of the table are filled from which fields of the lookup
// table). Their loading and saving live in plain classes over the engine, so that they can be run
// without the dialogs; the dialogs only show and edit the records.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace widgets {
class VerticalGrid;
}

namespace tavrin {

class ObjectTreeEngine;

// One record of the child-fields table; every column a text.
struct ChildFieldRecord
{
    QString Field;
    QString EditTag;
    QString LookupTable;
    QString LinkField;
    std::array<QString, 4> DisplayField;
    QString FilterField;
    bool isEmpty() const { return Field.isEmpty(); }
    void clear() { *this = ChildFieldRecord(); }
};

class ChildFieldEditor
{
public:
    ChildFieldEditor(ObjectTreeEngine& engine, QString table, QString parent);

    // The parent slot (1 to 4) of a field that holds the parent; 0 when none does.
    int slotOfParent(const QString& field) const;
    // The children first, then empty records up to one per candidate name.
    QList<ChildFieldRecord> load(const QStringList& candidates);
    const QStringList& oldChildren() const { return m_oldChildren; }
    // The faults that keep the records from being written: a field the table does not have, a child
    // whose four parent slots are taken by other parents. Empty when all can be written.
    QStringList check(const QList<ChildFieldRecord>& records) const;
    // Writes the records and unlinks the old children that no record names any more; nothing is written
    // when check finds a fault (its texts are returned).
    QStringList save(const QList<ChildFieldRecord>& records);

private:
    QString text(const QString& field, const QString& property) const;
    ObjectTreeEngine& m_engine;
    QString m_table;
    QString m_parent;
    QStringList m_oldChildren;
};

// The engine names of the four parent slots and their filter fields.
QString parentSlotProperty(int slot);
QString filterSlotProperty(int slot);

// One row of the auto-fill dialog.
struct AutoFillRow
{
    QString target;
    QString source;
};

class AutoFillEditor
{
public:
    AutoFillEditor(ObjectTreeEngine& engine, QString table, QString field);
    // A lookup field that allows one choice only (see the error text).
    bool isProperParent() const;
    static QString improperParentText();
    // One row per target, with the stored source when the sources still offer it.
    QList<AutoFillRow> load(const QStringList& targets, const QStringList& sources) const;
    // Writes the complete pairs joined by "||".
    void save(const QList<AutoFillRow>& rows);

private:
    QString text(const QString& property) const;
    ObjectTreeEngine& m_engine;
    QString m_table;
    QString m_field;
};

// The child-fields dialog: one column per record of the multi-record grid vgChildField.
class TfrmChildField : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChildField(QWidget* parent = nullptr);
    // The lists of the rows; lookupFields gives the link-capable fields of a lookup table.
    void setUp(const QStringList& candidates, const QStringList& tableNames,
               std::function<QStringList(const QString&)> lookupFields);
    void setRecords(const QList<ChildFieldRecord>& records);
    QList<ChildFieldRecord> records() const;
    int currentRecord() const { return m_current; }
    void setCurrentRecord(int record);
    void LoadLookupTableFields();
    void RemoveCurrentField();
    void btnClearClick();
    // Rows by their record field name ("Field", "EditTag", ...).
    widgets::VerticalGrid* vgChildField() const { return m_grid; }
    // The list of a row as it stands.
    QStringList items(const QString& column) const;
    // The row menu's "Remove current field" and "Remove all fields".
    QAction* removeCurrentAction() const { return m_removeCurrent; }
    QAction* removeAllAction() const { return m_removeAll; }
    bool Execute();
    // The link, display and filter lists follow the focused record and its lookup table.
    void vgChildFieldFocusedRecordChanged();
    void vgChildFieldLookupTableEditPropertiesEditValueChanged(QTreeWidgetItem* row, int record);

protected:
    // FormShow: the records take the focus.
    void showEvent(QShowEvent* event) override;

private:
    widgets::VerticalGrid* m_grid;
    QAction* m_removeCurrent;
    QAction* m_removeAll;
    std::function<QStringList(const QString&)> m_lookupFields;
    int m_current = 0;
};

// The auto-fill dialog over tlAutoFill.
class TfrmAutoFill : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAutoFill(QWidget* parent = nullptr);
    void setUp(const QString& lookupTable, const QString& table, const QStringList& sources,
               const QList<AutoFillRow>& rows);
    QList<AutoFillRow> rows() const;
    void setSource(int row, const QString& source);
    QTreeWidget* tlAutoFill() const { return m_list; }
    bool Execute();

private:
    QTreeWidget* m_list;
};

} // namespace tavrin
