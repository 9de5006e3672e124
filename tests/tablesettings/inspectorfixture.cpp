// inspectorfixture <file.lum>: writes the project of the table inspectors' tests: one object of every
// kind (table, view, custom view, linked table, summary, crosstab, dashboard and calendar reports, custom
// files with and without layout), a user table for registration, fields spread over pages, and global
// page options that differ from the tables' own.

#include "fixturebuilder.h"
#include "fixturetool.h"

using qelvo::FieldKind;
using qelvo::FixtureBuilder;

namespace {

void build(qelvo::FEN& fen)
{
    FixtureBuilder b(fen, QStringLiteral("Inspect"));
    int sequence = 0;
    const auto next = [&b, &sequence] { b.currentTable()->setTblSeq(++sequence * 10); };

    b.table(QStringLiteral("Orders"));
    next();
    b.currentTable()->setTblDefault(true);
    b.currentTable()->setTblPageCaptions(QStringLiteral("Details|\"More info\"|Third|Fourth"));
    b.field(QStringLiteral("OrderID"), FieldKind::Integer).primaryKey();
    b.currentField()->setFldPageIndex(0);
    b.field(QStringLiteral("Customer"), FieldKind::Text, 50);
    b.currentField()->setFldPageIndex(1);
    b.field(QStringLiteral("Notes"), FieldKind::Memo);
    b.currentField()->setFldPageIndex(2);

    // No key; page numbers 1, 2 and 5 (5 is above the field count).
    b.table(QStringLiteral("Lines"));
    next();
    b.field(QStringLiteral("Qty"), FieldKind::Integer);
    b.currentField()->setFldPageIndex(1);
    b.field(QStringLiteral("Price"), FieldKind::Currency);
    b.currentField()->setFldPageIndex(2);
    b.field(QStringLiteral("Code"), FieldKind::Text, 10);
    b.currentField()->setFldPageIndex(5);

    b.relationship(QStringLiteral("Orders"), QStringLiteral("Lines"),
                   {{QStringLiteral("OrderID"), QStringLiteral("Qty")}});

    b.table(QStringLiteral("Users"));
    next();
    b.field(QStringLiteral("UserID"), FieldKind::Integer).primaryKey();
    b.currentField()->setFldPageIndex(1);
    b.field(QStringLiteral("Login"), FieldKind::Text, 20);
    b.currentField()->setFldPageIndex(1);
    b.project()->setSecTbl(QStringLiteral("Users"));

    b.view(QStringLiteral("OpenOrders"), QStringLiteral("SELECT OrderID FROM Orders"));
    next();
    b.field(QStringLiteral("OrderID"), FieldKind::Integer);
    b.customView(QStringLiteral("Recent"), QStringLiteral("SELECT OrderID FROM Orders"));
    next();
    b.field(QStringLiteral("OrderID"), FieldKind::Integer);
    b.table(QStringLiteral("Remote"));
    b.currentTable()->setTblType(QStringLiteral("LINKTABLE"));
    next();
    b.field(QStringLiteral("RemoteID"), FieldKind::Integer).primaryKey();

    b.report(QStringLiteral("Sales"), QStringLiteral("Orders"));
    next();
    b.report(QStringLiteral("Pivot"), QStringLiteral("Orders"), QStringLiteral("crosstab"));
    next();
    b.report(QStringLiteral("Board"), QStringLiteral("Orders"), QStringLiteral("dashboard"));
    next();
    b.report(QStringLiteral("Agenda"), QStringLiteral("Orders"), QStringLiteral("calendar"));
    next();
    b.customFile(QStringLiteral("Readme"));
    next();
    b.customFile(QStringLiteral("Plain"));
    next();
    b.currentTable()->setIncludeFiles(false);

    // Global page options unlike the tables' defaults, "SELECTED" export among them.
    const auto project = b.project();
    project->SetV(QStringLiteral("RecPerPage"), 50);
    project->SetV(QStringLiteral("RecPerPageList"), QStringLiteral("10,50"));
    project->SetV(QStringLiteral("ExportType"), QStringLiteral("SELECTED"));
    project->SetV(QStringLiteral("ExportXml"), true);
    project->SetV(QStringLiteral("ExportCsv"), true);
    project->SetV(QStringLiteral("InlineDelete"), true);
    project->SetV(QStringLiteral("SortType"), 2);
}

} // namespace

int main(int argc, char** argv)
{
    return tavrin::test::runFixtureTool(
        argc, argv, 1, "inspectorfixture <file.lum>",
        [](const QStringList& arguments) { tavrin::test::saveFixtureProject(arguments.at(1), build); });
}
