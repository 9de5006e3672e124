#pragma once
// Reports and charts: the chart page of the settings grids with its chart type
// list, and what the project commands and the status bar need of reports. The
// reports work fills in the rest.

#include "mainformarea.h"

#include "engine/client/engineclient.h"

class QComboBox;
class QWidget;

namespace tavrin {

class ReportsArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit ReportsArea(TMainForm& form);

    QWidget* TabCharts() const { return m_tab; }
    QComboBox* rChartType() const { return m_chartType; }

    // The chart inspector's type list, in registration order, with the codes as data.
    void fillChartTypes();

    // The image of a report by its type (0 for anything that is not a report).
    static int GetReportImageIndex(const qelvo20::client::EngineTable& table);
    // The kind code of a report by its type (0 for anything that is not a report).
    static int GetReportType(const qelvo20::client::EngineTable& table);

    // The options of importing a report project (verb "Open" or "Import"):
    // needs the template's src/convert.xml; true when the user goes on.
    bool ImportReportProject(const QString& verb, const QString& file);

private:
    QWidget* m_tab;
    QComboBox* m_chartType;
};

} // namespace tavrin
