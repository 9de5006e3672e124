#pragma once
// The series of a multi-series or combination chart: one row per field of the table, each with the
// value field it shows, its summary function and, for combination charts, its Y axis and rendering.
// Only numeric fields can be picked.

#include "chartrules.h"

#include <QDialog>

class QComboBox;
class QSpinBox;
class QTreeWidget;

namespace tavrin {

class ObjectTreeEngine;

class TfrmChartFields : public QDialog
{
    Q_OBJECT
public:
    enum Column
    {
        columnSeries,
        columnFieldName,
        columnSummary,
        columnYAxis,
        columnRenderAs,
        columnID,
    };

    TfrmChartFields(ObjectTreeEngine& engine, QWidget* parent = nullptr);

    int ChartType = 0; // set before SetMode
    QString HelpPage;
    QString ReportName;
    QString OldReportName;
    // Opens the help page (the main window's help).
    std::function<void(const QString&)> openHelp;

    void SetMode(TChartType mode);
    TChartType Mode() const { return m_mode; }
    QString caption() const { return m_caption; }
    // Loads the table's fields as rows; nothing for a table the engine does not know.
    void setTableName(const QString& name);
    QString TableName() const { return m_tableName; }

    QTreeWidget* tlFields() const { return m_grid; }
    int rowCount() const;
    // The cell editors of a row.
    QComboBox* fieldBox(int row) const;
    QComboBox* summaryBox(int row) const;
    QSpinBox* yAxisBox(int row) const;
    QComboBox* renderAsBox(int row) const;
    bool yAxisVisible() const { return m_columns.yAxisVisible; }
    bool renderAsVisible() const { return m_columns.renderAsVisible; }
    // Adds a row; one for a stored series beyond the table's fields also offers that series' field.
    void addRow(const QString& storedField = QString());
    // Puts a stored series into a row: its field (offered in that row even when the table no longer
    // offers it), summary and, where shown, Y axis and rendering.
    void setSeries(int row, const QString& field, const QString& summary, const QString& yAxis,
                   const QString& renderAs);

    void FormShow();
    void DlgButtonsClickHelp();
    // A field picked in a row: an empty summary becomes "SUM", in combination mode an empty Y axis 1.
    void tlFieldsEditValueChanged(int row);

private:
    QWidget* cellWidget(int row, int column) const;

    ObjectTreeEngine& m_engine;
    TChartType m_mode = TChartType::ctMultiSeries;
    SeriesColumns m_columns;
    QString m_caption;
    QString m_tableName;
    QStringList m_fieldItems;
    QTreeWidget* m_grid;
};

} // namespace tavrin
