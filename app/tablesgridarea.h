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

class QDockWidget;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavrin {

class BandedTreeGrid;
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

struct TableClickFacts;
// The texts of the show-again notices of the tables grid by id.
QString tableNoticeText(int id);

class TablesGridArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit TablesGridArea(TMainForm& form);

    QWidget* TabTables() const { return m_tab; }
    QTreeWidget* tlTables() const;
    BandedTreeGrid* grid() const { return m_grid; }
    QDockWidget* dpTableOptions() const { return m_tableOptions; }
    QMenu* TableGridPopupMenu() const { return m_headerMenu; }
    // The header menu over a column (-1: none): the column is focused and "Best fit column" enabled.
    void TableGridPopupMenuPopup(int column);
    // Puts the handlers on the window's commands and the table options into their dock, once those exist.
    void installOnForm();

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
    // The Default cells after `name` became the one default object: True on its row, False elsewhere.
    void showDefaultObject(const QString& name);
    // Whether a column takes part in the group cells.
    static bool isGroupToggleColumn(TableColumn column);
    // The columns that apply to reports and custom files, and those that apply to calendar reports.
    static bool isReportSetColumn(TableColumn column);
    static bool isCalendarSetColumn(TableColumn column);
    // The column at a position; Count when none.
    TableColumn columnAt(int position) const;

    // What a row is, by its group (the row's own caption for a group row) and its image.
    static bool isGroupRow(const QTreeWidgetItem* row);
    QString groupCaptionOf(const QTreeWidgetItem* row) const;
    static bool isCalendarRow(const QTreeWidgetItem* row);
    static bool isDashboardRow(const QTreeWidgetItem* row);
    QString rowName(const QTreeWidgetItem* row) const;

    // Rows as the Database pane builds them.
    QTreeWidgetItem* addGroupRow(const QString& caption);
    QTreeWidgetItem* addObjectRow(QTreeWidgetItem* groupRow, const QString& name);
    // A row not yet in the grid: filled before it is added, it announces no cell one by one.
    QTreeWidgetItem* newObjectRow(const QString& name) const;
    // The object and field settings that writeObjectRow reads, for ObjectTreeEngine::readAhead.
    static const QStringList& rowSettings();
    static const QStringList& sortFieldSettings();
    // Writes an object's cells; reports (editable false) show "False", empty
    // texts and 0 in their editable and search columns.
    void writeObjectRow(QTreeWidgetItem* row, ObjectTreeEngine& engine, const QString& name, bool editable);

    // Shows the grid with every object row rewritten from the engine and the
    // current table's row focused.
    void ShowTableGrid();
    // "quoted name ASC, ..." from the fields ordered by FldOrderBy 1 to 6.
    QString GetTableSortText(ObjectTreeEngine& engine, const QString& table) const;

    // The notice that a value must be a valid expression, under its own show-again flags: their ids
    // are the places' numbers, which other notices use too.
    void ShowExpressionNotice(const QString& value, int id);
    static QString expressionNoticeText(const QString& value, int id);

    // Grid events (public so that the rules can be run without a mouse).
    void tlTablesMouseUp(QTreeWidgetItem* row, int column);
    void tlTablesFocusedNodeChanged(QTreeWidgetItem* row);
    void tlTablesFocusedColumnChanged();
    // Whether the focused cell may be edited in place.
    bool tlTablesChangeCell(QTreeWidgetItem* row, int column) const;
    void tlTablesEditValueChanged(QTreeWidgetItem* row, int column, const QString& value);
    void tlTablesEdited(QTreeWidgetItem* row, int column);
    void tlTablesDblClick(QTreeWidgetItem* row, int column);
    void colTableCaptionPropertiesButtonClick();
    void colFilterPropertiesButtonClick();
    void colTableSortPropertiesButtonClick();
    // Drag and drop of object rows within their group.
    bool tlTablesBeginDragNode(QTreeWidgetItem* row, int column) const;
    bool tlTablesDragOver(QTreeWidgetItem* target) const;
    void tlTablesDragDrop(QTreeWidgetItem* target);
    void tlTablesEndDrag();
    void dxBarBtnTableOptionsClick(bool down);
    // The "Tables" command: the grid refreshed and shown.
    void dxBarBtnTablesClick();

private:
    void toggleGroup(QTreeWidgetItem* groupRow, TableColumn column, const TableClickFacts& facts);
    void clickObjectRow(QTreeWidgetItem* row, TableColumn column, TableClickFacts facts);
    void setCell(QTreeWidgetItem* row, TableColumn column, bool value);
    // Shows a value an editor chose for an object in its cell (and the cell's open editor) and in the
    // inspector row of that name.
    void showEditedValue(const QString& name, TableColumn column, const QString& inspectorRow,
                         const QString& value);
    void showInformation(const QString& text);
    void showError(const QString& text);
    ObjectTreeEngine* engine() const;

    QWidget* m_tab;
    BandedTreeGrid* m_grid;
    QDockWidget* m_tableOptions = nullptr;
    QMenu* m_headerMenu = nullptr;
    int m_dropTag = 0;
    std::array<bool, 64> m_expressionShowAgain;
    std::array<int, std::size_t(TableColumn::Count)> m_index{};
};

} // namespace tavrin
