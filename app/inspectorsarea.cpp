#include "inspectorsarea.h"

#include "mainform.h"
#include "relationshipspanel.h"

#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

InspectorsArea::InspectorsArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabTable"));
    auto* splitter = new QSplitter(Qt::Horizontal, m_tab);
    m_table = new QTreeWidget(splitter);
    m_table->setObjectName(QStringLiteral("vgTable"));
    m_table->setHeaderLabels({tr("Property"), tr("Value")});
    m_options = new QTreeWidget(splitter);
    m_options->setObjectName(QStringLiteral("vgTableOptions"));
    m_options->setHeaderLabels({tr("Option"), tr("Value")});
    auto* layout = new QVBoxLayout(m_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

void InspectorsArea::LoadTableSettings()
{
    RelationshipsPanel::of(form()).LoadRelationships();
}

} // namespace tavrin
