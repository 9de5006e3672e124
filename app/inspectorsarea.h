#pragma once
// The inspectors of one object: its settings ("Table" tab, vgTable) and its page and export options
// (vgTableOptions, shown in the tables grid's "Table-specific Options" panel), filled from the engine
// whenever the current object changes and written back row by row as the user edits them.

#include "mainformarea.h"

#include "widgets/verticalgrid.h"

namespace widgets {
class LazyBuild;
}

class QAction;
class QWidget;

namespace tavrin {

class ObjectTreeEngine;

// What "Apply current property to all rows" and "Apply all properties of current row to all rows" act
// on: the extensions dialog while it is open.
class ApplyToAllTarget
{
public:
    virtual ~ApplyToAllTarget() = default;
    virtual void ApplyColToAll() = 0;
    virtual void ApplyRowToAll() = 0;
};

class InspectorsArea : public MainFormArea
{
    Q_OBJECT
public:
    // The tag of rows that hold an integer.
    static constexpr int IntegerTag = 1;

    explicit InspectorsArea(TMainForm& form);

    QWidget* TabTable() const { return m_tab; }
    // The grids' rows are made when either grid is first shown, first loaded or first asked for
    // (vgTable(), row()); vgTableOptions() gives the grid as it is, for placing it.
    widgets::VerticalGrid* vgTable() const;
    widgets::VerticalGrid* vgTableOptions() const { return m_options; }
    // A row of either inspector by name; null when there is none.
    widgets::VerticalGridRow row(const QString& name) const;

    // Fills both inspectors and the Master/Detail list from the engine's current object; nothing
    // is written to the engine.
    void LoadTableSettings();
    void SetGridEnabled(widgets::VerticalGrid* grid, bool enabled);
    void SetRowsEnabled(widgets::VerticalGridRow row, bool enabled);

    // Multi-page forms: the page count and the multi-page rule of an object, the "Page labels" row.
    int GetPageCount(const QString& table) const;
    bool IsMultiPage(const QString& table) const;
    void UpdatePageLabels();

    // The grids' value-changed events: the edited row is written to the engine.
    void vgTableEditValueChanged(widgets::VerticalGridRow row);
    void vgTableOptionsEditValueChanged(widgets::VerticalGridRow row);
    void vgrTblCaptionEditPropertiesButtonClick();
    // Button 0 opens the labels dialog, button 1 the captions editor on the page names.
    void vgrMultiPageLabelsEditPropertiesButtonClick(int button);

    // Shows a value an editor elsewhere chose for the shown object (the Filter and Sort editors of the
    // tables grid), without writing it again.
    void showEditedValue(const QString& rowName, const QString& value);

    QAction* miApplyColToAll() const { return m_applyColumn; }
    QAction* miApplyRowToAll() const { return m_applyRow; }
    void miApplyColToAllClick();
    void miApplyRowToAllClick();
    // The open extensions dialog registers itself here (nullptr when it closes).
    void setExtensionsDialog(ApplyToAllTarget* dialog) { m_extensions = dialog; }

private:
    ObjectTreeEngine* engine() const;
    void buildTableRows();
    void buildOptionRows();
    void loadTableInspector(ObjectTreeEngine& engine, const QString& name);
    void loadOptionsInspector(ObjectTreeEngine& engine, const QString& name);
    void placeSortAndExportRows(bool plain, bool reportWithGroups);
    void useGlobalChanged(ObjectTreeEngine& engine, const QString& name, bool useGlobal);
    void setShown(widgets::VerticalGridRow row, const QVariant& value);
    QList<int> pageIndexes(const QString& table) const;

    QWidget* m_tab;
    widgets::LazyBuild* m_rowsBuild = nullptr;
    widgets::VerticalGrid* m_table;
    widgets::VerticalGrid* m_options;
    QAction* m_applyColumn;
    QAction* m_applyRow;
    ApplyToAllTarget* m_extensions = nullptr;
    QString m_shown;
    bool m_loading = false;
};

} // namespace tavrin
