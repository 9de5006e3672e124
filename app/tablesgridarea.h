#pragma once
// The tables grid: one row per group of project objects and below it one row
// per object, with the object's page and feature settings as text cells
// ("True"/"False" in the check columns). The Database pane fills the rows
// (BrowseData, AddTableNode, RefreshTableNode) and keeps them in step with its
// tree; the group cells are computed from their children.

#include "mainformarea.h"

#include <QList>
#include <QString>

#include <array>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavrin {

class ObjectTreeEngine;

// The grid's columns by component name, in the grid's order.
enum class TableColumn : int
{
    colTableName,
    colGenerate,
    colTableCaption,
    colFilter,
    colTableSort,
    colDefault,
    colSequenceNo,
    colInlineAdd,
    colInlineCopy,
    colInlineEdit,
    colGridAdd,
    colGridEdit,
    colDetailAdd,
    colDetailEdit,
    colDetailView,
    colMultipleDetailTables,
    colDetailRecordCount,
    colSearchCriteria,
    colColumnVisibility,
    colTableView,
    colTableViewModal,
    colTableAdd,
    colTableCopy,
    colTableAddCaptcha,
    colTableAddConfirm,
    colTableAddModal,
    colTableDelete,
    colTableDeleteModal,
    colTableEdit,
    colTableEditCaptcha,
    colTableEditConfirm,
    colCheckConflicts,
    colTableEditModal,
    colTableMultiUpdate,
    colMultiUpdateConfirm,
    colTableMultiUpdateModal,
    colTableQuickSearch,
    colTableExtendedSearch,
    colTableAdvancedSearch,
    colTableSearchModal,
    colTableSearchDefault,
    colTableSearchFieldsPerRow,
    colTableSearchHighlight,
    colTableQuery,
    colAuditTrail,
    colEmailOnAdd,
    colEmailOnDelete,
    colEmailOnEdit,
    colTableSearch,     // never shown
    colTableSearchType, // never shown
    Count
};

// How a column's cell of an object row comes from the engine.
enum class RowValueRule
{
    Plain,        // the engine value
    Editable,     // the engine value, "False" for reports
    Search,       // the engine value, "False" for reports
    SearchText,   // the engine value, empty for reports
    SearchNumber, // the engine value, 0 for reports
    SortText,     // the object's sort text
    NotWritten,   // left as it is
};

enum class ColumnKind
{
    Text,
    Check,
    Number,
};

struct TableColumnInfo
{
    TableColumn id;
    QString name;    // component name
    QString caption; // header text
    QString band;
    ColumnKind kind;
    QString property; // the object's setting; empty when none
    RowValueRule rule;
    bool hidden;
};

class TablesGridArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit TablesGridArea(TMainForm& form);

    QWidget* TabTables() const { return m_tab; }
    QTreeWidget* tlTables() const { return m_grid; }

    static const QList<TableColumnInfo>& columns();
    static const TableColumnInfo& columnInfo(TableColumn column);
    // The index variable of a column, as UpdateTableGridIndexes recorded it.
    int column(TableColumn column) const { return m_index[std::size_t(column)]; }

    // Records the position of every column after the stored layout was loaded.
    void UpdateTableGridIndexes();
    // Recomputes the group cells of every check column that groups toggle.
    void UpdateTableGridChecks();
    // The group rule for one column: "True" when every child is "True", "False"
    // when none is (or there are no children), empty when mixed.
    void UpdateTableGroupCheck(int column);
    // Whether a column takes part in the group cells.
    static bool isGroupToggleColumn(TableColumn column);

    // Rows as the Database pane builds them.
    QTreeWidgetItem* addGroupRow(const QString& caption);
    QTreeWidgetItem* addObjectRow(QTreeWidgetItem* groupRow, const QString& name);
    // Writes an object's cells; reports (editable false) show "False", empty
    // texts and 0 in their editable and search columns.
    void writeObjectRow(QTreeWidgetItem* row, ObjectTreeEngine& engine, const QString& name, bool editable);

    // Shows the grid with every object row rewritten from the engine and the
    // current table's row focused.
    void ShowTableGrid();
    // "quoted name ASC, ..." from the fields ordered by FldOrderBy 1 to 6.
    QString GetTableSortText(ObjectTreeEngine& engine, const QString& table) const;

private:
    QWidget* m_tab;
    QTreeWidget* m_grid;
    std::array<int, std::size_t(TableColumn::Count)> m_index{};
};

} // namespace tavrin
