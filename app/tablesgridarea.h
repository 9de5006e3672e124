#pragma once
// The tables grid: one row per project object with its generation settings. The table settings work fills it
// in.

#include "mainformarea.h"

class QTreeWidget;
class QWidget;

namespace tavrin {

class TablesGridArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit TablesGridArea(TMainForm& form);

    QWidget* TabTables() const { return m_tab; }
    QTreeWidget* tlTables() const { return m_grid; }

    // Records the column positions after the stored layout was loaded.
    void UpdateTableGridIndexes();
    void UpdateTableGridChecks();

private:
    QWidget* m_tab;
    QTreeWidget* m_grid;
};

} // namespace tavrin
