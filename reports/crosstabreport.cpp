// The crosstab report commands: adding one and Edit Report on one, over TfrmCrosstab.

#include "frmcrosstab.h"
#include "reportcommands.h"

#include "app/appstate.h"
#include "app/mainform.h"
#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

namespace tavrin {

using qelvo20::client::EngineField;
using qelvo20::client::EngineFields;
using qelvo20::client::EngineTable;

namespace {

// What the dialog holds, written into the report and its fields (a chosen name the report has no
// field of is skipped, and a row heading so skipped uses up no number). Every field loses its old
// role first; a new report too, so the order a field brought from its source does not stay behind
// and the first edit confirmed without a change leaves the project as it was.
void writeCrosstabReport(const EngineTable& report, const TfrmCrosstab& dialog)
{
    // Steps in order: clear the old roles, store the report switches, then assign row headings,
    // the column heading and the values. The clearing must come first because the value step adds
    // to a field's summary ID and relies on it starting at 0.
    const EngineFields fields = report.Fields();
    const int count = fields.Count();
    for (int position = 1; position <= count; ++position) {
        const EngineField field = fields.Seq(position);
        field.setFldRowID(0);
        field.setFldColumnID(0);
        field.setFldSummaryID(0);
        field.setFldGroupByType(QString());
        field.setFldSummaryType(QString());
        field.setFldColumnDateSelect(false);
        field.setFldOrder(QString());
    }
    // A box that is disabled counts as off even if it still shows a tick. The empty-rows box is
    // the exception, read by its tick alone.
    const auto ticked = [](const QCheckBox* box) { return box->isEnabled() && box->isChecked(); };
    report.setTblRowSum(ticked(dialog.chkIncludeRowSums()));
    report.setTblRptShowGrandTotal(ticked(dialog.chkGrandSummary()));
    report.setTblRptShowPageTotal(ticked(dialog.chkPageSummary()));
    report.setTblShowEmptyRows(dialog.chkShowEmptyRows()->isChecked());
    // An empty or unknown name gives a default EngineField, which tests false, so each caller
    // below skips it in its own condition.
    const auto fieldOf = [&fields](const QString& name) {
        return !name.isEmpty() && fields.FieldExist(name) ? fields.Item(name) : EngineField();
    };
    // Order state 2 means descending; any other state is written as ascending.
    const auto orderText = [](const QToolButton* button) {
        return TfrmCrosstab::orderOf(button) == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC");
    };
    int rowId = 0;
    for (int row = 0; row < TfrmCrosstab::RowCount; ++row)
        if (const EngineField field = fieldOf(dialog.cbRow(row)->currentText())) {
            // Numbered by headings written, not by dialog row: with rows 0 and 2 filled and row 1
            // blank, the fields get 1 and 2.
            field.setFldRowID(++rowId);
            field.setFldOrder(orderText(dialog.btnRowOrder(row)));
            field.setFldGroupByShowSummary(dialog.chkRowSummary(row)->isChecked());
        }
    if (const EngineField field = fieldOf(dialog.cbCol()->currentText())) {
        // There is a single column heading, marked with 1, the value EditCrosstabReport looks for
        // when it reads the report back.
        field.setFldColumnID(1);
        if (dialog.cbInterval()->isEnabled())
            field.setFldColumnDateType(crosstabIntervalCode(dialog.cbInterval()->currentText()));
        field.setFldColumnDateSelect(ticked(dialog.chkYearSelect()));
        field.setFldOrder(orderText(dialog.btnColOrder()));
    }
    QStringList names;
    QStringList types;
    for (int row = 0; row < TfrmCrosstab::ValueCount; ++row) {
        const QString type = dialog.cbSummaryValue(row)->currentText();
        const EngineField field = fieldOf(dialog.cbValue(row)->currentText());
        if (!field || type.isEmpty())
            continue;
        // Each dialog row is one bit, so a field can serve several values: chosen in rows 0 and 2
        // it ends with 1 + 4 = 5.
        field.setFldSummaryID(field.FldSummaryID() + (1 << row));
        // The field holds one type, so for a field used in several rows the last one stays here.
        // The list below keeps a type for every value.
        field.setFldSummaryType(type);
        names.append(field.FldName());
        types.append(type);
    }
    // The two lists run in step: entry n of the types belongs to entry n of the names, and rows
    // lacking a field or a type are in neither.
    report.setCrosstabSummaryFields(names.join(QStringLiteral("||")));
    report.setCrosstabSummaryTypes(types.join(QStringLiteral("||")));
}

} // namespace

std::function<QList<std::pair<QString, int>>(const QString&)> ReportCommands::fieldsReader() const
{
    // The returned reader captures this and looks the source up by name on each call, so it must
    // not outlive the command object. A source that is not found gives an empty list.
    return [this](const QString& source) {
        QList<std::pair<QString, int>> fields;
        const BookmarkScope bookmark(form().state().bookmarks, DatabasePane::of(form()).selection());
        const EngineTable table = form().state().fen.Project().DB().TableItem(source);
        if (!table)
            return fields;
        const EngineFields list = table.Fields();
        const int count = list.Count();
        for (int position = 1; position <= count; ++position) {
            const EngineField field = list.Seq(position);
            fields.append({field.FldName(), field.FldType()});
        }
        return fields;
    };
}

void forEachLoadedObject(TMainForm& form, const std::function<void(const EngineTable&)>& visit)
{
    AppState& state = form.state();
    const auto database = state.fen.Project().DB();
    if (!database)
        return;
    const BookmarkScope bookmark(state.bookmarks, DatabasePane::of(form).selection());
    // The count is read once before the loop, so visit must not add or remove tables. Positions
    // run from 1 to the count, inclusive.
    const int count = database.TableCount();
    for (int position = 1; position <= count; ++position)
        if (const EngineTable table = database.TableSeq(position); table && table.TblLoaded())
            visit(table);
}

namespace {

// The sources a crosstab report may summarise: loaded tables, views, custom views and linked tables
// without an error, by their kind in the project object list.
QList<TfrmRptWiz::Source> crosstabSources(TMainForm& form)
{
    QList<TfrmRptWiz::Source> sources;
    const ProjectObjectList& objects = form.state().projectObjects;
    forEachLoadedObject(form, [&](const EngineTable& table) {
        // Reports cannot be a source for another crosstab, and an object with a custom error is
        // left out before its kind is looked up. A name missing from the project list counts as
        // Other.
        if (table.TblType() == objectType::Report || !table.TblCustomError().isEmpty())
            return;
        const int kind = int(objects.kindOf(table.TblName()).value_or(ObjectKind::Other));
        if (kind == 1 || kind == 2 || kind == 3 || kind == 6)
            sources.append({table.TblName(), objectKindDisplayName(kind), kind});
    });
    return sources;
}

} // namespace

void ReportCommands::dxBarBtnAddReportCClick()
{
    AppState& state = form().state();
    TfrmCrosstab dialog(state.projectObjects, &form(), &form().prompter());
    // The callbacks are set before the tables are filled and the dialog prepared, so they are in
    // place for whatever those steps trigger.
    dialog.readFields = fieldsReader();
    dialog.openHelp = [this] { form().OpenHelpFile(QStringLiteral("crosstabsetup.html")); };
    dialog.fillTables(crosstabSources(form()));
    dialog.ReportName = DatabasePane::of(form()).GetNewName(QStringLiteral("Crosstab"));
    dialog.prepare();
    if (form().runDialog(dialog) != QDialog::Accepted)
        return;
    // The writer holds the dialog by reference, so it has to run before this method returns. A
    // cancelled dialog never gets here, and no report is added.
    addReport(dialog.ReportName, dialog.TableName(), QStringLiteral("crosstab"),
              [&](const EngineTable& report) { writeCrosstabReport(report, dialog); });
}

void ReportCommands::EditCrosstabReport()
{
    AppState& state = form().state();
    const EngineTable current = form().GetCurrentTable();
    if (!current)
        return;
    const QString oldName = current.TblName();
    const BookmarkScope bookmark(form().state().bookmarks, form().currentSelection());

    TfrmCrosstab dialog(state.projectObjects, &form(), &form().prompter());
    dialog.readFields = fieldsReader();
    dialog.openHelp = [this] { form().OpenHelpFile(QStringLiteral("crosstabsetup.html")); };
    dialog.fillTables(crosstabSources(form()));
    dialog.ReportName = oldName;
    // The source is put in before the stored headings and values, and its box is then disabled: an
    // edit can change how the report summarises its source, but not which source it uses.
    dialog.setTableName(current.TblRptSrc());
    dialog.edTableName()->setEnabled(false);
    dialog.chkIncludeRowSums()->setChecked(current.TblRowSum());
    dialog.chkGrandSummary()->setChecked(current.TblRptShowGrandTotal());
    dialog.chkPageSummary()->setChecked(current.TblRptShowPageTotal());
    dialog.chkShowEmptyRows()->setChecked(current.TblShowEmptyRows());
    const EngineFields fields = current.Fields();
    const int count = fields.Count();
    QList<CrosstabValueField> valueFields;
    for (int position = 1; position <= count; ++position) {
        const EngineField field = fields.Seq(position);
        const bool descending = field.FldOrder() == QLatin1String("DESC");
        // Stored row numbers start at 1 and dialog rows at 0, so a field with row ID 2 goes to row
        // 1. A number outside the dialog's rows is not used as an index; the field is tried for
        // the other roles instead.
        if (const int row = field.FldRowID(); row >= 1 && row <= TfrmCrosstab::RowCount)
            dialog.setRow(row - 1, field.FldName(), descending, field.FldGroupByShowSummary());
        else if (field.FldColumnID() == 1)
            dialog.setColumn(field.FldName(), descending, crosstabIntervalName(field.FldColumnDateType()),
                             field.FldColumnDateSelect());
        else if (field.FldSummaryID() > 0)
            valueFields.append({field.FldName(), field.FldSummaryID(), field.FldSummaryType()});
    }
    const QList<std::pair<QString, QString>> values =
        crosstabValueRows(valueFields, current.CrosstabSummaryTypes());
    // Indexing with at() needs crosstabValueRows to give at least ValueCount entries; unused rows
    // come as an empty name and are left alone.
    for (int row = 0; row < TfrmCrosstab::ValueCount; ++row)
        if (!values.at(row).first.isEmpty())
            dialog.setValueRow(row, values.at(row).first, values.at(row).second);
    // Called once all stored choices are in the dialog, just before it is shown.
    dialog.prepare();
    if (form().runDialog(dialog) != QDialog::Accepted)
        return;

    // The old name goes along with the dialog's name, so a changed name can be told from an
    // unchanged one. The settings are rewritten in full by the same writer that a new report uses.
    finishEdit(
        oldName, dialog.ReportName, [&](const EngineTable& report) { writeCrosstabReport(report, dialog); },
        true, true);
}

} // namespace tavrin
