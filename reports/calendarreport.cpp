// The calendar report commands: which source field plays which part of a calendar comes from the
// template's "Calendar" statement (src/sql.xml), one settings row per field element, stored as the
// report's settings by the element's id.

#include "reportcommands.h"

#include "app/appstate.h"
#include "app/frmsetting.h"
#include "app/mainform.h"
#include "app/prompter.h"
#include "database/pane/databasepane.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tavrin {

using qelvo20::client::EngineTable;
using widgets::VerticalGrid;
using widgets::VerticalGridRow;

namespace {

// The field elements of the "Calendar" statement; nothing (the error shown) when the document is
// missing or cannot be read.
std::optional<QList<QDomElement>> calendarFieldNodes(TMainForm& form, QDomDocument& document)
{
    const QString path = form.state().workingFolder + QStringLiteral("src/sql.xml");
    if (!QFileInfo(path).isFile()) {
        form.prompter().error(QStringLiteral("File ") + path + QStringLiteral(" not found."));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) {
        form.prompter().error(QStringLiteral("Failed to load ") + path + u'.');
        return std::nullopt;
    }
    QList<QDomElement> nodes;
    for (QDomElement statement = document.documentElement()
                                     .firstChildElement(QStringLiteral("statements"))
                                     .firstChildElement(QStringLiteral("statement"));
         !statement.isNull(); statement = statement.nextSiblingElement(QStringLiteral("statement"))) {
        if (statement.attribute(QStringLiteral("id")) != u"Calendar")
            continue;
        for (QDomElement field = statement.firstChildElement(QStringLiteral("field")); !field.isNull();
             field = field.nextSiblingElement(QStringLiteral("field")))
            nodes.append(field);
    }
    return nodes;
}

// The dialog's two fixed rows as the calendar commands show them: the source among the loaded
// objects (custom files left out), the report's name as text.
void setUpCalendarDialog(TfrmSetting& dialog, DatabasePane& pane, const QString& title)
{
    dialog.setWindowTitle(title);
    dialog.Help = QStringLiteral("calendarsetup.html");
    VerticalGrid* grid = dialog.vgSetting();
    grid->setCaption(dialog.rSourceTable(), QStringLiteral("Source Table"));
    widgets::RowEditor sources(widgets::RowEditorKind::Combo);
    sources.items =
        QStringList{QString()} + pane.LoadedTables(false).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    sources.dropDownRows = 20;
    grid->setEditor(dialog.rSourceTable(), sources);
    grid->setCaption(dialog.rTargetTable(), QStringLiteral("Calendar Report Name"));
    grid->setEditor(dialog.rTargetTable(), widgets::RowEditor{});
    dialog.resize(600, 400);
    dialog.setFixedSize(dialog.size());
}

QString rowText(VerticalGridRow row)
{
    return VerticalGrid::valueText(row);
}

// Every field row's value stored as the report's setting of the row's name, in order.
void writeCalendarSettings(const EngineTable& report, const TfrmSetting& dialog)
{
    report.setTblRptSrc(rowText(dialog.rSourceTable()));
    for (const VerticalGridRow row : dialog.vgSetting()->childRows(dialog.rTargetTable()))
        report.SetV(VerticalGrid::rowName(row), rowText(row));
}

} // namespace

void ReportCommands::dxBarBtnAddCalendarReportClick()
{
    QDomDocument document;
    const std::optional<QList<QDomElement>> nodes = calendarFieldNodes(form(), document);
    if (!nodes)
        return;
    DatabasePane& pane = DatabasePane::of(form());
    QString newTable;
    if (form().prompter().ask(
            QStringLiteral("Do you want to create a new table for the new Calendar report?"),
            MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No}) == DlgButton::Yes) {
        form().CreateCalendarTable(newTable);
        if (!newTable.isEmpty())
            pane.EnsureTableLoaded(newTable);
    }

    TfrmSetting dialog(form(), nullptr);
    setUpCalendarDialog(dialog, pane, QStringLiteral("Calendar Report"));
    dialog.TableName = newTable;
    dialog.LoadFromNodes(*nodes, dialog.rTargetTable());
    if (!newTable.isEmpty()) {
        // Choosing the source fills the field rows with its fields and their defaults.
        dialog.vgSetting()->setValue(dialog.rSourceTable(), newTable);
        dialog.vgSetting()->setReadOnly(dialog.rSourceTable(), true);
    }
    if (!dialog.Execute())
        return;

    addReport(rowText(dialog.rTargetTable()).trimmed(), rowText(dialog.rSourceTable()),
              QStringLiteral("calendar"),
              [&](const EngineTable& report) { writeCalendarSettings(report, dialog); });
}

void ReportCommands::EditCalendarReport()
{
    QDomDocument document;
    const std::optional<QList<QDomElement>> nodes = calendarFieldNodes(form(), document);
    if (!nodes)
        return;
    const EngineTable current = form().GetCurrentTable();
    if (!current)
        return;
    const QString oldName = current.TblName();
    const BookmarkScope bookmark(form().state().bookmarks, form().currentSelection());

    TfrmSetting dialog(form(), nullptr);
    setUpCalendarDialog(dialog, DatabasePane::of(form()), QStringLiteral("Calendar Report - ") + oldName);
    dialog.ReportName = oldName;
    const QString source = current.TblRptSrc();
    dialog.TableName = source;
    dialog.LoadFromNodes(*nodes, dialog.rTargetTable());
    VerticalGrid* grid = dialog.vgSetting();
    grid->setValue(dialog.rSourceTable(), source);
    grid->setValue(dialog.rTargetTable(), oldName);
    // A stored field the source no longer has shows empty; only OK writes it so.
    for (const VerticalGridRow row : grid->childRows(dialog.rTargetTable())) {
        const QString stored = current.GetV(VerticalGrid::rowName(row)).toString();
        grid->setValue(row, VerticalGrid::editor(row).items.contains(stored) ? QVariant(stored) : QVariant());
    }
    if (!dialog.Execute())
        return;

    // A refused rename leaves every entry on the old name; the settings are written all the same.
    finishEdit(
        oldName, rowText(dialog.rTargetTable()).trimmed(),
        [&](const EngineTable& report) { writeCalendarSettings(report, dialog); }, false, false);
}

} // namespace tavrin
