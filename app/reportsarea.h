#pragma once
// Reports and charts: the Charts page of the settings grids (the chart tree with its bar, the chart
// inspector and the Chart.js options), and what the project commands and the status bar need of
// reports. Charts live in the engine; the page keeps nothing of its own but the rows of the options
// grid, rebuilt when the extension's manifest changes.

#include "mainformarea.h"

#include "engine/client/engineclient.h"
#include "reports/chartrules.h"
#include "widgets/lazybuild.h"

#include <QDateTime>
#include <QHash>
#include <QPoint>
#include <QVariant>

#include <functional>

class QAction;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace widgets {
class VerticalGrid;
}

namespace tavrin {

class ObjectTreeEngine;

class ReportsArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit ReportsArea(TMainForm& form);

    // The page's contents are built when it is first shown, its charts first loaded or a part of it
    // first asked for.
    QWidget* TabCharts() const { return m_tab; }
    QTreeWidget* ctChart() const { return m_chartsBuild->ensure(), m_tree; }
    widgets::VerticalGrid* inspChart() const { return m_chartsBuild->ensure(), m_inspector; }
    widgets::VerticalGrid* vgChartAdvanced() const { return m_chartsBuild->ensure(), m_advanced; }
    QTabWidget* chartPages() const { return m_chartsBuild->ensure(), m_pages; }
    QTreeWidgetItem* rChartType() const;
    QAction* command(const QString& name) const;

    // The chart inspector's type list, in registration order, with the codes as data.
    void fillChartTypes();

    // The image of a report by its type (0 for anything that is not a report).
    static int GetReportImageIndex(const qelvo20::client::EngineTable& table);
    // The kind code of a report by its type (0 for anything that is not a report).
    static int GetReportType(const qelvo20::client::EngineTable& table);

    // The options of importing a report project (verb "Open" or "Import"):
    // needs the template's src/convert.xml; true when the user goes on.
    bool ImportReportProject(const QString& verb, const QString& file);

    // --- The chart list ---
    // Fills the inspector's field lists for the object and rebuilds the tree.
    void LoadCharts(const QString& table);
    // Rebuilds the page for the current object when it is the page shown.
    void loadChartsIfShown();
    void AddChart(const qelvo20::client::EngineChart& chart, bool load);
    qelvo20::client::EngineChart GetCurrentChart() const;
    QString GetNewChartName() const;
    void UpdateChartGrid();
    void ClearChartGrid();
    void MoveChart(bool moveUp);
    // After a summary or crosstab report changed: clears category and value fields it no longer offers.
    void CheckCharts(const QString& table);
    void ctChartChange();
    // A mouse release on a node; only over its state image does it toggle the chart's "Show".
    void ctChartMouseUp(QTreeWidgetItem* node, bool overStateImage);
    void dxBarBtnAddChartClick();
    void dxBarBtnRemoveChartClick();
    void dxBarBtnCopyChartClick();
    // 1 shown, 2 hidden.
    static int stateImage(QTreeWidgetItem* node);

    // --- The chart inspector ---
    void LoadChart(const qelvo20::client::EngineChart& chart);
    void LoadChartType(const qelvo20::client::EngineChart& chart);
    void LoadChartSeriesType(const qelvo20::client::EngineChart& chart);
    QString GetChartConfig(const qelvo20::client::EngineChart& chart) const;
    void inspChartEditValueChanged(QTreeWidgetItem* row);
    // The row buttons, by row name (also a double click on the row).
    void rowButtonClick(const QString& rowName);
    void rChartCaptionEditPropertiesButtonClick();
    void rChartXCaptionEditPropertiesButtonClick();
    void rChartYCaptionEditPropertiesButtonClick();
    void rChartYCaption2EditPropertiesButtonClick();
    void rChartConfigEditPropertiesButtonClick();
    void rChartDetailReportEditPropertiesButtonClick();
    void rChartSeriesColumnsEditPropertiesButtonClick();
    void rChartColorPaletteEditPropertiesButtonClick();
    // The web colour picker for the focused colour row of the page shown.
    void rChartBgColorEditPropertiesSelectCustomColor();

    // --- The Chart.js options ---
    void LoadChartOptions(const QString& table, const qelvo20::client::EngineChart& chart);
    // Rebuilds the option rows from the manifest's chart attributes.
    void AddChartOptionRows(const QList<ChartOptionAttribute>& attributes);
    void vgChartAdvancedEditValueChanged(QTreeWidgetItem* row);
    void vgChartAdvancedDrawValue(QTreeWidgetItem* row);
    // The engine attribute a row stands for.
    QString optionAttribute(QTreeWidgetItem* row) const;

    // Runs the web colour picker at a screen point below a row of the given height; the chosen colour
    // text or empty. The window's picker unless a test puts its own.
    std::function<QString(QPoint, int)> pickColour;

private:
    void createChartPage();
    ObjectTreeEngine* engine() const;
    qelvo20::client::EngineApp fen() const;
    qelvo20::client::EngineTable currentTable() const;
    QTreeWidgetItem* row(const QString& name) const;
    void setRow(const QString& name, const QVariant& value);
    QString rowText(const QString& name) const;
    void setRowItems(const QString& name, const QStringList& items);
    void placeRows(const qelvo20::client::EngineChart& chart);
    void writeYTitle(const qelvo20::client::EngineChart& chart, const QString& title);
    void writeCaption(const qelvo20::client::EngineChart& chart, const QString& caption);
    bool acceptSeriesField(const QString& field);
    // A colour row left with a text that is no colour shows the stored colour again.
    bool refuseNonColour(widgets::VerticalGrid* grid, QTreeWidgetItem* row, const QVariant& stored);
    void setupColourRows(widgets::VerticalGrid* grid);
    // The summary a chart without one starts with.
    QString defaultSummaryType(const qelvo20::client::EngineChart& chart) const;
    qelvo20::client::ScriptAddress configKey(const qelvo20::client::EngineChart& chart) const;

    QWidget* m_tab;
    widgets::LazyBuild* m_chartsBuild = nullptr;
    bool m_chartTypesWanted = false;
    QTreeWidget* m_tree = nullptr;
    QTabWidget* m_pages = nullptr;
    widgets::VerticalGrid* m_inspector = nullptr;
    widgets::VerticalGrid* m_advanced = nullptr;
    QHash<QString, QAction*> m_commands;
    QHash<QString, QString> m_optionAttributes; // row name -> attribute name
    QDateTime m_manifestTime;
    QString m_manifestFile;
    bool m_loading = false;
    bool m_optionsAvailable = false;
};

} // namespace tavrin
