#pragma once
// The fields grid with its docked panels (view tag, edit tag, lookup table, user values) and the grid of
// unsupported fields. One row per field of the current object, its settings as text cells read from the
// engine when the grid is filled and written back the moment they change; the focused row is the engine's
// current field.

#include "mainformarea.h"
#include "tablesettings/fieldgridcolumns.h"
#include "tablesettings/fieldlists.h"
#include "tablesettings/fieldtypes.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QDockWidget;
class QMainWindow;
class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace widgets {
class LazyBuild;
}

namespace tavrin {

class BandedTreeGrid;
class FieldInspectors;
class ObjectTreeEngine;
class TagExtensionDialog;

// The texts of the show-again notices of the fields grid by id.
QString fieldNoticeText(int id);

class FieldsGridArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit FieldsGridArea(TMainForm& form);

    QWidget* TabFields() const { return m_tab; }
    QWidget* TabUnsupFields() const { return m_unsupportedTab; }
    QTreeWidget* tlFields() const;
    BandedTreeGrid* grid() const { return m_grid; }
    QTreeWidget* UnSupFieldGrid() const { return m_unsupported; }
    QDockWidget* dpViewTag() const { return m_viewTag; }
    QDockWidget* dpEditTag() const { return m_editTag; }
    QDockWidget* dpLookupTable() const { return m_lookupTable; }
    QDockWidget* dpUserValues() const { return m_userValues; }
    // The pane beside the grid that holds the four panels.
    QWidget* spFieldDockSite() const;
    QMenu* FieldGridPopupMenu() const { return m_headerMenu; }
    // The menu of the grid's selected rows; its commands get their handlers from the custom-field work.
    QMenu* FieldGridMultiSelectPopupMenu() const { return m_multiSelectMenu; }
    QAction* dxBarBtnEditACustomField() const { return m_editCustomField; }
    QAction* dxBarBtnDeleteCustomFields() const { return m_deleteCustomFields; }
    QAction* dxBarBtnSetFieldProp() const { return m_setFieldProp; }
    // Enables the menu's commands for the selection: only custom fields, one of them to edit.
    void FieldGridMultiSelectPopupMenuPopup();
    // The field names of the selected rows, in selection order.
    QStringList selectedFieldNames() const;

    // Records the position of every column after the stored layout was loaded.
    void UpdateFieldGridIndexes();
    // Keeps the Fields tab's own bars where the layout put them, once the layout is loaded.
    void installOnForm();
    // Whether a bar (by its old name, "EditTag", "ViewAs", ...) may be docked elsewhere.
    static bool dxBarManager1Docking(const QString& oldName);
    // The position of a column, as UpdateFieldGridIndexes recorded it.
    int column(FieldColumn column) const { return m_index[std::size_t(column)]; }
    FieldColumn columnAt(int position) const;
    // The drop-down of the auto-update column: an empty item, then the setting AutoUpdateValues.
    void LoadAutoUpdateValues();
    const QStringList& autoUpdateValues() const { return m_autoUpdateValues; }

    // Makes the object the engine's current table and fills both grids from it; without clearing, the
    // existing row of each field (found by name, ignoring case) is updated in place.
    void ShowFieldGrid(const QString& tableName, bool clear);
    // Report mode of the last fill (summary and crosstab reports).
    bool reportMode() const { return m_reportMode; }
    // The engine's current field name; empty when none.
    QString currentFieldName() const;
    // What the rules read of a field of the current table.
    FieldFacts fieldFacts(const QString& table, const QString& field) const;

    // The drop-downs of field names of a project object, each after an empty item.
    FieldList GetFld(const QString& tableName, FieldPredicate predicate) const;
    FieldList GetLnkFld(const QString& tableName) const { return GetFld(tableName, IsLinkableField); }
    FieldList GetFld2(const QString& tableName) const { return GetFld(tableName, IsLookupField); }
    FieldList GetFld3(const QString& tableName, bool needUpdatable) const
    {
        return GetFld(tableName, needUpdatable ? IsUpdatableNumericField : IsNumericField);
    }
    FieldList GetFld4(const QString& tableName) const { return GetFld(tableName, IsUpdatableSimpleField); }
    FieldList GetFld5(const QString& tableName) const { return GetFld(tableName, IsRegisterField); }
    FieldList GetFld6(const QString& tableName) const { return GetFld(tableName, IsUpdatableMemoField); }
    FieldList GetFld7(const QString& tableName) const
    {
        return GetFld(tableName, IsUpdatableTextOrNumericField);
    }

    // Grid events (public so that the rules can be run without a mouse).
    void tlFieldsFocusedNodeChanged(QTreeWidgetItem* row);
    void tlFieldsFocusedColumnChanged();
    void tlFieldsEditValueChanged(QTreeWidgetItem* row, int column, const QString& value);
    void tlFieldsEdited(QTreeWidgetItem* row, int column);
    void tlFieldsMouseUp(QTreeWidgetItem* row, int column);
    void FieldGridSetAll(int column, bool value);
    void FieldGridSelectallClick();
    void FieldGridUnselectallClick();
    // Opens the header menu's rules for a column (the column becomes the focused one).
    void FieldGridPopupMenuPopup(int column);
    void colAggregatePropertiesCloseUp(QTreeWidgetItem* row, const QString& value);
    void colAutoUpdateValuePropertiesCloseUp(const QString& value);
    void colEditTagPropertiesCloseUp(QTreeWidgetItem* row, const QString& value);
    void colViewTagPropertiesCloseUp(const QString& value);
    void colDetailReportPropertiesButtonClick(QTreeWidgetItem* row);
    // The captions editor on the fields' captions (2) or titles (3).
    void colCaptionPropertiesButtonClick();
    void colTitlePropertiesButtonClick();

    // Drag and drop of rows, and the renumbering of FldSeq.
    bool tlFieldsBeginDragNode(QTreeWidgetItem* row, int column);
    bool tlFieldsDragOver(QTreeWidgetItem* target, bool onIndentArea) const;
    void tlFieldsDragDrop(QTreeWidgetItem* target);
    void tlFieldsEndDrag();
    void UpdateFieldSequence();
    // Only the Page No. column sorts: by page number, then by the fields' sequence numbers.
    bool tlFieldsCompare(QTreeWidgetItem* first, QTreeWidgetItem* second) const;
    void sortByPageNo(Qt::SortOrder order);
    void tlFieldsSorted();

    // The key list of a table.
    void AddKeyField(const QString& table, const QString& field);
    void RemoveKeyField(const QString& table, const QString& field);
    bool TableHasKey(const QString& table) const;

    // The field inspectors of the tab's panels, built when the tab is first shown or first asked for.
    FieldInspectors& inspectors() const;
    // Makes the template extension dialog of the custom tags' pickers (kept until the inspectors exist).
    void setExtensionDialog(std::function<std::unique_ptr<TagExtensionDialog>()> factory);
    void FillSearchOperators();
    void RefreshTagButtons();
    void SyncTagButtons(const QString& tag, bool reload);
    void SetupReportSettingsRows();
    void ReShowTab();

private:
    ObjectTreeEngine* engine() const;
    void writeRow(QTreeWidgetItem* row, ObjectTreeEngine& engine, const QString& table, const QString& field,
                  bool mySql);
    void setKeyPicture(const QString& table, const QString& field, QTreeWidgetItem* row, bool key);
    void showError(const QString& text);
    void showInformation(const QString& text);

    QWidget* m_tab;
    QWidget* m_unsupportedTab;
    QMainWindow* m_host;
    BandedTreeGrid* m_grid;
    QTreeWidget* m_unsupported;
    QDockWidget* m_viewTag;
    QDockWidget* m_editTag;
    QDockWidget* m_lookupTable;
    QDockWidget* m_userValues;
    FieldInspectors* m_inspectors = nullptr;
    widgets::LazyBuild* m_inspectorsBuild = nullptr;
    std::function<std::unique_ptr<TagExtensionDialog>()> m_extensionDialog;
    QMenu* m_headerMenu;
    QMenu* m_multiSelectMenu;
    QAction* m_editCustomField;
    QAction* m_deleteCustomFields;
    QAction* m_setFieldProp;
    QStringList m_autoUpdateValues;
    std::array<int, std::size_t(FieldColumn::Count)> m_index{};
    bool m_reportMode = false;
    bool m_dropped = false;
    int m_menuTag = 0;
    Qt::SortOrder m_pageOrder = Qt::DescendingOrder;
};

} // namespace tavrin
