#pragma once
// Reports and charts: the chart page of the settings grids with its chart type list. The reports work fills
// it in.

#include "mainformarea.h"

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

private:
    QWidget* m_tab;
    QComboBox* m_chartType;
};

} // namespace tavrin
