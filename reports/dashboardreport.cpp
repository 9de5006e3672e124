// The dashboard report commands: adding one and Edit Report on one, over TfrmDashboard.

#include "frmdashboard.h"
#include "reportcommands.h"

#include "app/appstate.h"
#include "app/mainform.h"
#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "database/pane/objecttreeimages.h"

#include <QComboBox>

namespace tavrin {

using qelvo20::client::EngineCharts;
using qelvo20::client::EngineTable;

namespace {

// What a dashboard may show: the generated summary and crosstab reports that show as reports, and
// every chart of every generated object, dashboards never.
QList<TfrmDashboard::Entry> dashboardEntries(TMainForm& form)
{
    QList<TfrmDashboard::Entry> entries;
    forEachLoadedObject(form, [&entries](const EngineTable& table) {
        // Dashboards are left out together with their charts, and so is an object whose TblGen is
        // false, because this return comes before either kind of entry is added.
        if (table.TblReportType() == QLatin1String("dashboard") || !table.TblGen())
            return;
        const QString name = table.TblName();
        const ObjectFacts facts{table.TblType(), table.TblReportType(), table.TblCustomError()};
        if (table.TblShowReport() &&
            (facts.reportType == QLatin1String("summary") || facts.reportType == QLatin1String("crosstab")))
            entries.append({name, GetReportImageIndex(facts)});
        const EngineCharts charts = table.Charts();
        const int chartCount = charts.Count();
        // Charts are numbered from 1 up to and including the count. The key joins object and chart
        // with a bar, so chart Monthly of Orders becomes "Orders|Monthly". An object that also
        // passed the test above contributes both its plain name and its chart keys.
        for (int chart = 1; chart <= chartCount; ++chart)
            entries.append({name + QLatin1Char('|') + charts.Seq(chart).ChartName(), image::Chart});
    });
    return entries;
}

// Adds one dashboard item per plan, in plan order. It removes nothing, so a caller changing an
// existing report has to empty its list first.
void writeDashboardItems(const EngineTable& report, const TfrmDashboard& dialog)
{
    for (const DashboardItemPlan& item : dashboardItemPlans(dialog.rows()))
        report.AddDashboard(item.name, item.type, item.table, item.chart, item.width, item.height);
}

} // namespace

void ReportCommands::dxBarBtnAddReportDClick()
{
    AppState& state = form().state();
    TfrmDashboard dialog(state.projectObjects, &form(), &form().prompter());
    dialog.openHelp = [this] { form().OpenHelpFile(QStringLiteral("dashboardsetup.html")); };
    dialog.ReportName = DatabasePane::of(form()).GetNewName(QStringLiteral("Dashboard"));
    dialog.IsAdd = true;
    dialog.cbType()->setCurrentText(QStringLiteral("Vertical"));
    dialog.Entries = dashboardEntries(form());
    dialog.prepare();
    if (form().runDialog(dialog) != QDialog::Accepted)
        return;
    // The callback captures the dialog by reference, so it must run before this method returns.
    addReport(dialog.ReportName, QString(), QStringLiteral("dashboard"), [&](const EngineTable& report) {
        // The type is stored in lower case, "Vertical" as "vertical"; EditDashboardReport raises
        // the first letter again when it loads it.
        report.setTblDashboardType(dialog.cbType()->currentText().toLower());
        writeDashboardItems(report, dialog);
    });
}

void ReportCommands::EditDashboardReport()
{
    AppState& state = form().state();
    const EngineTable current = form().GetCurrentTable();
    if (!current)
        return;
    const QString oldName = current.TblName();
    // The scope object lives until the method returns, so it spans the dialog, the write and the
    // cancelled path alike.
    const BookmarkScope bookmark(form().state().bookmarks, form().currentSelection());

    TfrmDashboard dialog(state.projectObjects, &form(), &form().prompter());
    dialog.openHelp = [this] { form().OpenHelpFile(QStringLiteral("dashboardsetup.html")); };
    dialog.ReportName = oldName;
    const QString type = current.TblDashboardType();
    // Rebuilds the combo text from the stored type, "vertical" to "Vertical". A type that matches
    // no item gives -1, which leaves the box without a choice.
    dialog.cbType()->setCurrentIndex(dialog.cbType()->findText(type.left(1).toUpper() + type.mid(1)));
    dialog.Entries = dashboardEntries(form());
    const int count = current.DashboardCount();
    for (int index = 1; index <= count; ++index) {
        const auto item = current.DashboardItem(index);
        // An item without a chart refers to the report itself and keeps the bare table name.
        // Otherwise the bar form is built exactly as in dashboardEntries, so that stored items and
        // offered entries use the same key.
        const QString chart = item.SourceChart();
        dialog.Items.append({item.SourceTable() + (chart.isEmpty() ? QString() : QLatin1Char('|') + chart),
                             QString::number(item.ChartWidth()), QString::number(item.ChartHeight())});
    }
    dialog.prepare();
    if (form().runDialog(dialog) != QDialog::Accepted)
        return;

    finishEdit(
        oldName, dialog.ReportName,
        [&](const EngineTable& report) {
            report.setTblDashboardType(dialog.cbType()->currentText().toLower());
            // The old items go first, because writeDashboardItems only adds. Item 1 is deleted
            // again and again until the count reaches 0; the break stops a refused deletion from
            // looping forever.
            while (report.DashboardCount() >= 1)
                if (!report.DeleteDashboard(1))
                    break;
            writeDashboardItems(report, dialog);
        },
        false, false);
}

} // namespace tavrin
