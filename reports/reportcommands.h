#pragma once
// The report commands of the object tree: adding a summary report, "Edit Report" (also the tree's
// double click) dispatching by the report's kind, and the steps every report kind shares when a new
// report joins the tree and the tables grid or an edited one is renamed and refreshed.

#include "app/mainformarea.h"

#include <QString>

#include <functional>

class QTreeWidgetItem;

namespace qelvo20::client {
class EngineTable;
}

namespace tavrin {

class TfrmRptWiz;

// Visits the project's loaded objects by position, the bookmark kept around the walk.
void forEachLoadedObject(TMainForm& form,
                         const std::function<void(const qelvo20::client::EngineTable&)>& visit);

class ReportCommands : public MainFormArea
{
    Q_OBJECT
public:
    // The window's report commands, created with their handlers on first use.
    static ReportCommands& of(TMainForm& form);
    explicit ReportCommands(TMainForm& form);

    void dxBarBtnAddReportClick();
    // Queued, so that a double click has selected its node before the current table is read.
    void dxBarBtnEditReportClick();
    // The dispatch by the current table's TblReportType.
    void EditReport();
    void EditSummaryReport();
    // The calendar report's commands (the table of the calendar created first when asked).
    void dxBarBtnAddCalendarReportClick();
    void EditCalendarReport();
    void dxBarBtnAddReportCClick();
    void EditCrosstabReport();
    void dxBarBtnAddReportDClick();
    void EditDashboardReport();

    // The report's tree node and grid row under "Reports", found by name before a rename.
    struct ReportEntries
    {
        QString name;
        QTreeWidgetItem* node = nullptr;
        QTreeWidgetItem* row = nullptr;
    };
    ReportEntries findReportEntries(const QString& name) const;
    // Creates the report; a refused one shows the engine's error and gives false.
    bool loadReport(const QString& name, const QString& source);
    // loadReport, then the new report of that kind; a null one when the engine refused it.
    qelvo20::client::EngineTable createReport(const QString& name, const QString& source,
                                              const QString& kind);
    // A new report joins the tree, the grid and the object list, selected and shown.
    void addReportEntries(const QString& name);
    // createReport, then `write` fills the new report and it joins the tree, the grid and the object
    // list; nothing is written or added for a report the engine refused.
    void addReport(const QString& name, const QString& source, const QString& kind,
                   const std::function<void(const qelvo20::client::EngineTable&)>& write);
    // Renames the report when the name changed; a refused rename shows the engine's error and keeps
    // every entry on the old name. Gives false then.
    bool renameReport(ReportEntries& entries, const QString& newName);
    // After an edit's OK: the entries of the report found by its old name, renamed when the name
    // changed (a refused rename keeps the old name, and the settings are written all the same), and
    // the report itself.
    qelvo20::client::EngineTable editedReport(ReportEntries& entries, const QString& oldName,
                                              const QString& newName);
    // Synchronises the report and renews its node, row, its charts' check (summary and crosstab
    // reports) and the shown object; a crosstab report also reloads the table inspectors.
    void refreshEditedReport(const ReportEntries& entries, bool checkCharts, bool crosstab);
    // After an edit's OK: editedReport, `write` renews the report's settings, then refreshEditedReport.
    void finishEdit(const QString& oldName, const QString& newName,
                    const std::function<void(const qelvo20::client::EngineTable&)>& write, bool checkCharts,
                    bool crosstab);

private:
    void fillWizardSources(TfrmRptWiz& wizard) const;
    // Reads the fields of a source object by position, with their types, the bookmark kept.
    std::function<QList<std::pair<QString, int>>(const QString&)> fieldsReader() const;
};

} // namespace tavrin
