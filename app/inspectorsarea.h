#pragma once
// The inspectors of one table: its settings and its options. The table settings work fills them in.

#include "mainformarea.h"

class QTreeWidget;
class QWidget;

namespace tavrin {

class InspectorsArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit InspectorsArea(TMainForm& form);

    QWidget* TabTable() const { return m_tab; }
    QTreeWidget* vgTable() const { return m_table; }
    QTreeWidget* vgTableOptions() const { return m_options; }

    // Loads the settings of the engine's current object; for now its Master/Detail rows.
    void LoadTableSettings();

private:
    QWidget* m_tab;
    QTreeWidget* m_table;
    QTreeWidget* m_options;
};

} // namespace tavrin
