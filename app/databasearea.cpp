#include "databasearea.h"

#include "mainform.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

DatabaseArea::DatabaseArea(TMainForm& form) : MainFormArea(form)
{
    m_plTreeView = new QWidget;
    m_plTreeView->setObjectName(QStringLiteral("plTreeView"));
    m_search = new QLineEdit(m_plTreeView);
    m_search->setObjectName(QStringLiteral("edSearchTreeView"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    m_tree = new QTreeWidget(m_plTreeView);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    auto* paneLayout = new QVBoxLayout(m_plTreeView);
    paneLayout->setContentsMargins(2, 2, 2, 2);
    paneLayout->addWidget(m_search);
    paneLayout->addWidget(m_tree, 1);

    m_tabDatabase = new QWidget;
    m_tabDatabase->setObjectName(QStringLiteral("TabDatabase"));
    m_dbType = new QComboBox(m_tabDatabase);
    m_dbType->setObjectName(QStringLiteral("cbDbType"));
    auto* tabLayout = new QFormLayout(m_tabDatabase);
    tabLayout->addRow(tr("Database type"), m_dbType);
}

void DatabaseArea::TabDatabaseShow() {}

bool DatabaseArea::IsSQLServerDriverInstalled() const
{
    return false;
}

QStringList DatabaseArea::databaseKinds() const
{
    QStringList kinds;
    if (IsSQLServerDriverInstalled())
        kinds << QStringLiteral("Microsoft SQL Server");
    kinds << QStringLiteral("MySQL") << QStringLiteral("PostgreSQL") << QStringLiteral("Oracle")
          << QStringLiteral("SQLite") << QStringLiteral("ODBC");
    return kinds;
}

void DatabaseArea::fillDatabaseKinds()
{
    m_dbType->clear();
    m_dbType->addItems(databaseKinds());
    m_dbType->setCurrentIndex(-1);
}

} // namespace tavrin
