#pragma once
// The fields grid with its docked panels (view tag, edit tag, lookup table, user values) and the grid of
// unsupported fields. The field settings work fills it in.

#include "mainformarea.h"

#include <QStringList>

class QDockWidget;
class QMainWindow;
class QTreeWidget;
class QWidget;

namespace tavrin {

class FieldsGridArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit FieldsGridArea(TMainForm& form);

    QWidget* TabFields() const { return m_tab; }
    QWidget* TabUnsupFields() const { return m_unsupportedTab; }
    QTreeWidget* tlFields() const { return m_grid; }
    QTreeWidget* UnSupFieldGrid() const { return m_unsupported; }
    QDockWidget* dpViewTag() const { return m_viewTag; }
    QDockWidget* dpEditTag() const { return m_editTag; }
    QDockWidget* dpLookupTable() const { return m_lookupTable; }
    QDockWidget* dpUserValues() const { return m_userValues; }

    void UpdateFieldGridIndexes();
    // The drop-down of the auto-update column: an empty item, then the setting AutoUpdateValues.
    void LoadAutoUpdateValues();
    const QStringList& autoUpdateValues() const { return m_autoUpdateValues; }

private:
    QWidget* m_tab;
    QWidget* m_unsupportedTab;
    QMainWindow* m_host;
    QTreeWidget* m_grid;
    QTreeWidget* m_unsupported;
    QDockWidget* m_viewTag;
    QDockWidget* m_editTag;
    QDockWidget* m_lookupTable;
    QDockWidget* m_userValues;
    QStringList m_autoUpdateValues;
};

} // namespace tavrin
