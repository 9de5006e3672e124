#include "reportsarea.h"

#include "mainform.h"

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

int ReportsArea::GetReportImageIndex(const qelvo20::client::EngineTable& table)
{
    if (!table || table.TblType() != QLatin1String("REPORT"))
        return 0;
    const QString type = table.TblReportType();
    const bool failed = !table.TblCustomError().isEmpty();
    if (type == QLatin1String("summary"))
        return failed ? 78 : 69;
    if (type == QLatin1String("crosstab"))
        return failed ? 104 : 103;
    if (type == QLatin1String("dashboard"))
        return 127;
    if (type == QLatin1String("calendar"))
        return 129;
    if (type == QLatin1String("custom"))
        return 120;
    return 0;
}

int ReportsArea::GetReportType(const qelvo20::client::EngineTable& table)
{
    if (!table || table.TblType() != QLatin1String("REPORT"))
        return 0;
    const QString type = table.TblReportType();
    if (type == QLatin1String("summary"))
        return 7;
    if (type == QLatin1String("crosstab"))
        return 8;
    if (type == QLatin1String("dashboard"))
        return 9;
    if (type == QLatin1String("calendar"))
        return 10;
    if (type == QLatin1String("custom"))
        return 5;
    return 0;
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
