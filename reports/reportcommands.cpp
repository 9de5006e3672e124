/*
 * Connects the report commands of the object tree with the summary report wizard and the engine.
 * Adding a report runs the wizard, creates the report in the engine, writes the collected settings
 * and then adds its tree and grid entries. Editing loads the current report's fields into the
 * wizard and, after OK, renames, writes and refreshes in that order, the later steps finding the
 * report by the name that the rename left in ReportEntries. The steps common to both paths take
 * the writing of the settings as a callback, so they know nothing of the wizard.
 */
#include "reportcommands.h"

#include "frmrptwiz.h"

#include "app/appstate.h"
#include "app/databasearea.h"
#include "app/inspectorsarea.h"
#include "app/mainform.h"
#include "app/prompter.h"
#include "app/reportsarea.h"
#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "database/pane/treefinders.h"

#include <QComboBox>
#include <QTreeWidget>

namespace tavrin {

using qelvo20::client::EngineField;
using qelvo20::client::EngineFields;
using qelvo20::client::EngineTable;

namespace {

// The six summary flags of a field, in bit order 1, 2, 4, 8, 16, 32.
int summaryFlags(const EngineField& field)
{
    // The bits are those of the wizard's SummaryFields values, so the number goes into an entry
    // unchanged: a field with Sum and Count gives 1 | 16 = 17. A result of 0 means that the field
    // needs no entry.
    return (field.FldRptAggSum() ? 1 : 0) | (field.FldRptAggAvg() ? 2 : 0) | (field.FldRptAggMin() ? 4 : 0) |
           (field.FldRptAggMax() ? 8 : 0) | (field.FldRptAggCnt() ? 16 : 0) |
           (field.FldRptSkipNull() ? 32 : 0);
}

void setSummaryFlags(const EngineField& field, int flags)
{
    // The reverse of summaryFlags. Cleared bits are written as well, so 17 turns Sum and Count on
    // and the other four off, and 0 resets the field.
    field.setFldRptAggSum(flags & 1);
    field.setFldRptAggAvg(flags & 2);
    field.setFldRptAggMin(flags & 4);
    field.setFldRptAggMax(flags & 8);
    field.setFldRptAggCnt(flags & 16);
    field.setFldRptSkipNull(flags & 32);
}

QString orderText(int order)
{
    // Every number other than 2 gives ascending, which also covers the 0 of an entry without an
    // order.
    return order == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC");
}

// What the wizard collected, written into the report: every field reset first, then the group,
// sort and summary entries (an entry naming no field of the report uses up its number all the same).
void writeSummaryReport(const EngineTable& report, const TfrmRptWiz& wizard)
{
    const EngineFields fields = report.Fields();
    const int count = fields.Count();
    for (int position = 1; position <= count; ++position) {
        const EngineField field = fields.Seq(position);
        // Membership goes by the exact name, upper and lower case told apart. The order of
        // SelectedFields is not written.
        field.setFldList(wizard.SelectedFields.contains(field.FldName()));
        // Without this reset a field taken out of a list would keep its old number, and
        // EditSummaryReport, which finds the levels by these numbers, would bring it back into the
        // wizard.
        field.setFldGroupBy(0);
        field.setFldGroupByShowSummary(false);
        field.setFldOrderBy(0);
        field.setFldOrder(QString());
        setSummaryFlags(field, 0);
    }
    // Asks for existence before taking the item and gives an empty field otherwise, so that the
    // conditions below can pass over a name the report lacks.
    const auto fieldOf = [&fields](const QString& name) {
        return fields.FieldExist(name) ? fields.Item(name) : EngineField();
    };
    const QList<WizardEntry> groups = wizardEntries(wizard.GroupFields);
    for (qsizetype k = 0; k < groups.size(); ++k)
        if (const EngineField field = fieldOf(groups.at(k).field)) {
            // Levels count from 1, because 0 is the reset value of a field that is not grouped.
            field.setFldGroupBy(int(k + 1));
            // The remainder holds the summary mark and the quotient the order: 513 gives 513 % 256
            // = 1 (summary shown) and 513 / 256 = 2 (DESC), while 256 gives no summary and ASC.
            field.setFldGroupByShowSummary(groups.at(k).value % 256 != 0);
            field.setFldOrder(orderText(groups.at(k).value / 256));
        }
    const QList<WizardEntry> sorts = wizardEntries(wizard.SortFields);
    for (qsizetype k = 0; k < sorts.size(); ++k)
        if (const EngineField field = fieldOf(sorts.at(k).field)) {
            field.setFldOrderBy(int(k + 1));
            // Grouping and sorting share FldOrder. As the sort entries are written second, a field
            // in both lists ends up with its sort direction.
            field.setFldOrder(orderText(sorts.at(k).value));
        }
    for (const WizardEntry& entry : wizardEntries(wizard.SummaryFields))
        if (const EngineField field = fieldOf(entry.field))
            setSummaryFlags(field, entry.value);
    report.setTblRptShowDetails(wizard.ShowDetailSummary);
    report.setTblRptShowGrandTotal(wizard.ShowGrandSummary);
    report.setTblRptShowPageTotal(wizard.ShowPageSummary);
    report.setTblRptShowSummaryView(wizard.ShowSummaryView);
}

} // namespace

ReportCommands& ReportCommands::of(TMainForm& form)
{
    // The direct children are enough, because the constructor parents the object to the window.
    // That parent also owns the object created here, so nobody has to delete it.
    auto* commands = form.findChild<ReportCommands*>(QString(), Qt::FindDirectChildrenOnly);
    return commands ? *commands : *new ReportCommands(form);
}

ReportCommands::ReportCommands(TMainForm& form) : MainFormArea(form)
{
    // Makes the window the owner and lets of() find this object on its next call; without it each
    // call would create another one and register the handlers again.
    setParent(&form);
    DatabasePane& pane = DatabasePane::of(form);
    // The handlers capture this object, so it has to live as long as the pane may call them.
    pane.setCommandHandler(QStringLiteral("dxBarBtnAddReport"), [this] { dxBarBtnAddReportClick(); });
    pane.setCommandHandler(QStringLiteral("dxBarBtnEditReport"), [this] { dxBarBtnEditReportClick(); });
    pane.setCommandHandler(QStringLiteral("dxBarBtnAddCalendarReport"),
                           [this] { dxBarBtnAddCalendarReportClick(); });
    pane.setCommandHandler(QStringLiteral("dxBarBtnAddReportC"), [this] { dxBarBtnAddReportCClick(); });
    pane.setCommandHandler(QStringLiteral("dxBarBtnAddReportD"), [this] { dxBarBtnAddReportDClick(); });
}

void ReportCommands::dxBarBtnEditReportClick()
{
    // Passing this as the context drops the queued call if the object is destroyed first. The
    // guarded call sits inside the queued one, since the click has long returned when EditReport
    // runs.
    QMetaObject::invokeMethod(
        this, [this] { form().guarded([this] { EditReport(); }); }, Qt::QueuedConnection);
}

void ReportCommands::EditReport()
{
    const EngineTable table = form().GetCurrentTable();
    if (!table)
        return;
    // The kind is compared exactly with the text that createReport stored. A table of some other
    // kind, or one that is no report, matches no branch and nothing happens.
    const QString kind = table.TblReportType();
    if (kind == QLatin1String("summary"))
        EditSummaryReport();
    else if (kind == QLatin1String("calendar"))
        EditCalendarReport();
    else if (kind == QLatin1String("crosstab"))
        EditCrosstabReport();
    else if (kind == QLatin1String("dashboard"))
        EditDashboardReport();
}

void ReportCommands::fillWizardSources(TfrmRptWiz& wizard) const
{
    // Without a database the wizard gets no sources and neither of the two callbacks.
    const auto database = form().state().fen.Project().DB();
    if (!database)
        return;
    const int count = database.TableCount();
    for (int position = 1; position <= count; ++position) {
        const EngineTable table = database.TableSeq(position);
        // Objects that are not loaded or carry an error of their own are not offered as a source.
        if (!table || !table.TblLoaded() || !table.TblCustomError().isEmpty())
            continue;
        const int kind = GetTableKind(table.TblType());
        if (kind == 1 || kind == 2 || kind == 3 || kind == 6)
            wizard.Sources.append({table.TblName(), objectKindDisplayName(kind), kind});
    }
    wizard.readFields = fieldsReader();
    wizard.openHelp = [this] { form().OpenHelpFile(QStringLiteral("reportsetup.html")); };
}

bool ReportCommands::loadReport(const QString& name, const QString& source)
{
    const auto fen = form().state().fen;
    // The engine's answer alone is not enough: the report must also be found in the database by
    // its name, since createReport looks it up that way right afterwards.
    const bool loaded = fen.LoadReport(name, source);
    const auto database = fen.Project().DB();
    if (loaded && database && database.TableItem(name))
        return true;
    // Nothing is written and no entry added for a report the engine did not create.
    form().prompter().error(fen.ProjErr().trimmed());
    return false;
}

EngineTable ReportCommands::createReport(const QString& name, const QString& source, const QString& kind)
{
    if (!loadReport(name, source))
        return {};
    const EngineTable report = form().state().fen.Project().DB().TableItem(name);
    // Set before any settings are written, because EditReport later chooses the editor by this
    // text.
    report.setTblReportType(kind);
    return report;
}

EngineTable ReportCommands::editedReport(ReportEntries& entries, const QString& oldName,
                                         const QString& newName)
{
    // The entries are looked up before the rename, while the tree and the grid still show the old
    // name. The result of renameReport is not needed: entries.name holds the new name after a
    // success and the old one after a refusal, so the last line finds the report either way.
    entries = findReportEntries(oldName);
    renameReport(entries, newName);
    return form().state().fen.Project().DB().TableItem(entries.name);
}

void ReportCommands::addReportEntries(const QString& name)
{
    form().databaseArea().showNewObject(name, group::Reports);
}

void ReportCommands::addReport(const QString& name, const QString& source, const QString& kind,
                               const std::function<void(const EngineTable&)>& write)
{
    const EngineTable report = createReport(name, source, kind);
    if (!report)
        return;
    // The settings come first, because adding the entries also selects and shows the report.
    write(report);
    addReportEntries(name);
}

ReportCommands::ReportEntries ReportCommands::findReportEntries(const QString& name) const
{
    DatabasePane& pane = DatabasePane::of(form());
    ReportEntries entries;
    entries.name = name;
    // A missing group leaves the pointer null, and the rename and the refresh then skip that part.
    // The items belong to their widgets, not to ReportEntries.
    if (QTreeWidgetItem* reports = pane.groupNode(group::Reports))
        entries.node = FindTreeNode(pane.TreeView1(), reports, name, false);
    if (QTreeWidgetItem* reports = pane.groupRow(group::Reports))
        entries.row = FindTreeListNode(pane.tlTables(), name, reports);
    return entries;
}

bool ReportCommands::renameReport(ReportEntries& entries, const QString& newName)
{
    if (newName == entries.name)
        return true;
    const auto fen = form().state().fen;
    // The engine goes first, so that a refusal returns before a bookmark, node or row has changed.
    if (!fen.Project().DB().Tables().Change(entries.name, newName)) {
        form().prompter().error(fen.ProjErr().trimmed());
        return false;
    }
    form().state().projectObjects.rename(entries.name, newName);
    form().state().bookmarks.renameTable(entries.name, newName);
    if (entries.node)
        entries.node->setText(0, newName);
    if (entries.row)
        entries.row->setText(0, newName);
    // Changed last, as the calls above still need the old name to find their entries.
    entries.name = newName;
    return true;
}

void ReportCommands::refreshEditedReport(const ReportEntries& entries, bool checkCharts, bool crosstab)
{
    DatabasePane& pane = DatabasePane::of(form());
    pane.SyncReportNode(entries.name);
    const auto database = form().state().fen.Project().DB();
    // Asked after the synchronisation, so that nothing below works with a name the database does
    // not have.
    if (!database || !database.TableItem(entries.name))
        return;
    pane.RefreshTableNode(entries.name, entries.node, entries.row);
    if (checkCharts)
        form().reports().CheckCharts(entries.name);
    // Called directly, since the selected node has not changed and the tree itself would report no
    // change.
    if (entries.node)
        pane.TreeView1Change(entries.node);
    if (crosstab)
        form().inspectors().LoadTableSettings();
}

void ReportCommands::finishEdit(const QString& oldName, const QString& newName,
                                const std::function<void(const EngineTable&)>& write, bool checkCharts,
                                bool crosstab)
{
    ReportEntries entries;
    // editedReport fills the entries while the argument is worked out, so they are complete before
    // the refresh uses them.
    write(editedReport(entries, oldName, newName));
    refreshEditedReport(entries, checkCharts, crosstab);
}

void ReportCommands::dxBarBtnAddReportClick()
{
    AppState& state = form().state();
    TfrmRptWiz wizard(&form(), &form().prompter());
    wizard.ReportName = DatabasePane::of(form()).GetNewName(QStringLiteral("Report"));
    wizard.TableList = state.projectObjects.names();
    fillWizardSources(wizard);
    // Comes after the members are filled, because the pages build their controls from them.
    wizard.prepare();
    if (form().runDialog(wizard) != QDialog::Accepted)
        return;
    // The callback holds the wizard by reference, which works because addReport calls it before
    // returning.
    addReport(wizard.ReportName, wizard.TableName, QStringLiteral("summary"),
              [&](const EngineTable& report) { writeSummaryReport(report, wizard); });
}

void ReportCommands::EditSummaryReport()
{
    AppState& state = form().state();
    const EngineTable current = form().GetCurrentTable();
    if (!current)
        return;
    const QString oldName = current.TblName();
    const BookmarkScope bookmark(form().state().bookmarks, form().currentSelection());

    TfrmRptWiz wizard(&form(), &form().prompter());
    wizard.ReportName = oldName;
    wizard.TableList = state.projectObjects.names();
    wizard.TableName = current.TblRptSrc();
    fillWizardSources(wizard);
    // The source of an existing report cannot be changed; finishEdit writes no source either.
    wizard.edTableName()->setEnabled(false);
    QList<WizardEntry> groups;
    QList<WizardEntry> sorts;
    QList<WizardEntry> summaries;
    const EngineFields fields = current.Fields();
    const int count = fields.Count();
    // Keeps the fields for the two numbered searches below, which then need no further walk
    // through the engine.
    QList<EngineField> byPosition;
    for (int position = 1; position <= count; ++position) {
        const EngineField field = fields.Seq(position);
        byPosition.append(field);
        if (field.FldList()) {
            wizard.SelectedFields.append(field.FldName());
            wizard.SelectedFieldTypes.append(field.FldType());
        } else {
            wizard.AvailableFields.append(field.FldName());
            wizard.AvailableFieldTypes.append(field.FldType());
        }
        if (const int flags = summaryFlags(field))
            summaries.append({field.FldName(), flags});
    }
    const auto orderOf = [](const EngineField& field) {
        return field.FldOrder() == QLatin1String("DESC") ? 2 : 1;
    };
    // The outer loop runs over the levels, so the entries come in level order, and the first field
    // with a number wins. Gaps close: fields on levels 1 and 3 become entries one and two and are
    // stored as levels 1 and 2 after OK.
    for (int level = 1; level <= TfrmRptWiz::Levels; ++level)
        for (const EngineField& field : std::as_const(byPosition))
            if (field.FldGroupBy() == level) {
                // A descending level with its summary gives 2 * 256 + 1 = 513, an ascending one
                // without gives 256; writeSummaryReport takes the number apart again.
                groups.append(
                    {field.FldName(), orderOf(field) * 256 + (field.FldGroupByShowSummary() ? 1 : 0)});
                break;
            }
    for (int place = 1; place <= TfrmRptWiz::SortRows; ++place)
        for (const EngineField& field : std::as_const(byPosition))
            if (field.FldOrderBy() == place) {
                sorts.append({field.FldName(), orderOf(field)});
                break;
            }
    wizard.GroupFields = wizardEntryText(groups);
    wizard.SortFields = wizardEntryText(sorts);
    wizard.SummaryFields = wizardEntryText(summaries);
    wizard.ShowDetailSummary = current.TblRptShowDetails();
    wizard.ShowGrandSummary = current.TblRptShowGrandTotal();
    wizard.ShowPageSummary = current.TblRptShowPageTotal();
    wizard.ShowSummaryView = current.TblRptShowSummaryView();
    wizard.prepare();
    if (form().runDialog(wizard) != QDialog::Accepted)
        return;

    // oldName was read before the dialog, because wizard.ReportName may now hold another name. The
    // flags ask for the check of the charts but not for the reload of the inspectors.
    finishEdit(
        oldName, wizard.ReportName, [&](const EngineTable& report) { writeSummaryReport(report, wizard); },
        true, false);
}

} // namespace tavrin
