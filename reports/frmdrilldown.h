#pragma once
// The drill-down link of a report field: the detail report and the pairs of a field of the current
// report (source) and a field of the detail report (target). The caller sets the three properties,
// runs the dialog and reads them back; the pair lists are joined with "||" and are read from the grid.
// Every stored pair gets a row, also beyond the fields the current report offers as sources.

#include "chartrules.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QTreeWidget;

namespace tavrin {

class ObjectTreeEngine;

// What a confirmed link does to its detail report: the report is generated and each target field (the
// "||" list) becomes a drill-down parameter; fields the report no longer holds are passed over. False
// when the project has no object of that name.
bool MarkDetailReport(ObjectTreeEngine& engine, const QString& report, const QString& targets);

class TfrmDrillDown : public QDialog
{
    Q_OBJECT
public:
    // The engine's current table is the report being edited; objects are the project's object names.
    TfrmDrillDown(ObjectTreeEngine& engine, const QStringList& objects, QWidget* parent = nullptr);

    QString DetailReport;
    void setSourceFields(const QString& fields) { m_sourceFields = fields; }
    void setTargetFields(const QString& fields) { m_targetFields = fields; }
    // The complete pairs of the grid, in row order.
    QString SourceFields() const;
    QString TargetFields() const;

    // Shows the stored link: the detail report chosen and the grid loaded.
    void prepare();
    QComboBox* cbDetailReport() const { return m_detailReport; }
    QTreeWidget* tlDrillDown() const { return m_grid; }
    // The drop-downs of a grid row: column 0 the source, 1 the target.
    QComboBox* cell(int row, int column) const;

private:
    void loadGrid();
    QList<DrillRow> rows() const;

    ObjectTreeEngine& m_engine;
    QStringList m_objects;
    QString m_sourceFields;
    QString m_targetFields;
    QComboBox* m_detailReport;
    QTreeWidget* m_grid;
    QStringList m_sourceList;
    QStringList m_targetList;
};

} // namespace tavrin
