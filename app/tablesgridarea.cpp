#include "tablesgridarea.h"

#include "mainform.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

TablesGridArea::TablesGridArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabTables"));
    m_grid = new QTreeWidget(m_tab);
    m_grid->setObjectName(QStringLiteral("tlTables"));
    m_grid->setHeaderLabels({tr("Table"), tr("Generate"), tr("Caption")});
    auto* layout = new QVBoxLayout(m_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void TablesGridArea::UpdateTableGridIndexes() {}

void TablesGridArea::UpdateTableGridChecks() {}

} // namespace tavrin
