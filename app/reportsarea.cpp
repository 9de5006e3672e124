#include "reportsarea.h"

#include "mainform.h"

#include <QComboBox>
#include <QFormLayout>

namespace tavrin {

ReportsArea::ReportsArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabCharts"));
    m_chartType = new QComboBox(m_tab);
    m_chartType->setObjectName(QStringLiteral("rChartType"));
    auto* layout = new QFormLayout(m_tab);
    layout->addRow(tr("Chart type"), m_chartType);
}

void ReportsArea::fillChartTypes()
{
    const ChartTypeRegistry& registry = form().state().chartTypes;
    m_chartType->clear();
    for (int code : registry.allTypes())
        m_chartType->addItem(registry.name(code), code);
}

} // namespace tavrin
