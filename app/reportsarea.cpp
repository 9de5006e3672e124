#include "reportsarea.h"

#include "mainform.h"

#include "database/pane/objectkinds.h"

#include <QComboBox>
#include <QFileInfo>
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

// The reports area and the object tree share one table of report images and kinds.
static ObjectFacts reportFacts(const qelvo20::client::EngineTable& table)
{
    if (!table)
        return {};
    return {table.TblType(), table.TblReportType(), table.TblCustomError()};
}

int ReportsArea::GetReportImageIndex(const qelvo20::client::EngineTable& table)
{
    return tavrin::GetReportImageIndex(reportFacts(table));
}

int ReportsArea::GetReportType(const qelvo20::client::EngineTable& table)
{
    return tavrin::GetReportType(reportFacts(table));
}

bool ReportsArea::ImportReportProject(const QString& verb, const QString& file)
{
    const QString convert = form().state().workingFolder + QStringLiteral("src/convert.xml");
    if (!QFileInfo(convert).isFile()) {
        form().prompter().error(QStringLiteral("File ") + convert + QStringLiteral(" not found."));
        return false;
    }
    // The import options come as a settings grid with the reports work; until
    // then the user confirms the import with the engine's defaults.
    MessageRequest request;
    request.caption = verb + QStringLiteral(" Rondel Project");
    request.text = QStringLiteral("Import the reports of ") + QFileInfo(file).fileName() + QLatin1Char('?');
    request.kind = MsgKind::Confirmation;
    request.buttons = DlgButtons{DlgButton::Ok, DlgButton::Cancel};
    return form().prompter().message(request).button == DlgButton::Ok;
}

} // namespace tavrin
