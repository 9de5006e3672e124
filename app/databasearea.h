#pragma once
// The database side of the main window: the Database pane with its object tree and search box, and the
// Database tab with the connection settings. The connection, schema and tree work fills it in.

#include "mainformarea.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QWidget;

namespace tavrin {

class DatabaseArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit DatabaseArea(TMainForm& form);

    QWidget* plTreeView() const { return m_plTreeView; }
    QLineEdit* edSearchTreeView() const { return m_search; }
    QTreeWidget* TreeView1() const { return m_tree; }
    QWidget* TabDatabase() const { return m_tabDatabase; }
    QComboBox* cbDbType() const { return m_dbType; }

    // Fills the Database tab from the project; run each time the tab shows.
    void TabDatabaseShow();
    // The database kinds offered, SQL Server only when its ODBC driver is installed.
    void fillDatabaseKinds();
    bool IsSQLServerDriverInstalled() const;
    QStringList databaseKinds() const;

private:
    QWidget* m_plTreeView;
    QLineEdit* m_search;
    QTreeWidget* m_tree;
    QWidget* m_tabDatabase;
    QComboBox* m_dbType;
};

} // namespace tavrin
