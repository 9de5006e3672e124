// panefixture <file.lum>: writes the object tree's fixture project, so that the pane's tests, which
// reach the engine only through the COM runtime, have every kind of object to show: tables, a view,
// custom views, reports of every type, a custom file, linked tables, an object of a type the tree
// does not show, objects with error texts, unsupported fields and a table that is not loaded.

#include "fixturebuilder.h"
#include "fixturetool.h"

using qelvo::FieldKind;
using qelvo::FixtureBuilder;

namespace {

// Builds the project in one pass. The builder keeps a current table and a current field: each
// object call starts a new current table, and the field and setter calls after it apply to that
// table. A setter moved below the next object call would change the wrong object. The
// relationships come last and refer by name to tables and fields added above.
void build(qelvo::FEN& fen)
{
    FixtureBuilder b(fen, QStringLiteral("Fixture"));
    int sequence = 0;
    // Numbers the current table, so it is called once after each new object and before the next.
    // The numbers run from 1 for customers and 2 for Orders to 17 for Archive and 18 for Quotes.
    // The pane's tests rely on this order, so an object inserted in the middle shifts the numbers
    // of those after it.
    const auto next = [&b, &sequence] { b.currentTable()->setTblSeq(++sequence); };

    b.table(QStringLiteral("customers")).caption(QStringLiteral("Customers"));
    next();
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer).primaryKey().autoIncrement();
    b.field(QStringLiteral("Name"), FieldKind::Text, 50);
    b.field(QStringLiteral("Photo"), FieldKind::Binary);
    // Applies to Photo, the field just added, which leaves customers with two supported fields and
    // one unsupported one.
    b.currentField()->setFldSupport(false);

    b.table(QStringLiteral("Orders"));
    next();
    auto orders = b.currentTable();
    // Orders starts with generation off, so that the test of the state icon can turn it on with
    // one click and off with the next.
    orders->setTblGen(false);
    orders->setTblFilter(QStringLiteral("Amount > 0"));
    orders->setTblAdd(false);
    orders->setTblInlineAdd(true);
    orders->setTblShowBlankListPage(true);
    orders->setTblExtSearchFldPerRow(3);
    orders->setTblBasicSearchDefault(QStringLiteral("x"));
    orders->setTblBasicSearchTypeDefault(QStringLiteral("AND"));
    b.field(QStringLiteral("OrderID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer);
    b.field(QStringLiteral("Amount"), FieldKind::Decimal);
    // Amount sorts first and descending, and the field with a quote in its name sorts second and
    // ascending, so Orders has a sort order of two fields in different directions.
    b.currentField()->setFldOrderBy(1);
    b.currentField()->setFldOrder(QStringLiteral("DESC"));
    b.field(QStringLiteral("Odd\"Name"), FieldKind::Text, 20);
    b.currentField()->setFldOrderBy(2);
    b.currentField()->setFldOrder(QStringLiteral("ASC"));

    b.view(QStringLiteral("ActiveCustomers"), QStringLiteral("SELECT CustomerID, Name FROM customers"));
    next();
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("Name"), FieldKind::Text, 50);
    b.customField(QStringLiteral("Greeting"), QStringLiteral("'Hi ' || Name"));

    b.customView(QStringLiteral("BigOrders"),
                 QStringLiteral("SELECT OrderID FROM Orders WHERE Amount > 100"));
    next();
    b.field(QStringLiteral("OrderID"), FieldKind::Integer);

    b.customView(QStringLiteral("BrokenView"), QStringLiteral("SELECT Total FROM Orders"));
    next();
    // The error text is what makes an object invalid for the pane. Five objects get one:
    // BrokenView, BrokenSales, BrokenPivot, Readme and RemoteBroken.
    b.currentTable()->setTblCustomError(QStringLiteral("no such column: Total"));
    b.field(QStringLiteral("Total"), FieldKind::Decimal);

    b.report(QStringLiteral("Sales"), QStringLiteral("Orders"));
    next();
    b.report(QStringLiteral("BrokenSales"), QStringLiteral("customers"));
    next();
    b.currentTable()->setTblCustomError(QStringLiteral("Source table changed"));
    b.report(QStringLiteral("Pivot"), QStringLiteral("customers"), QStringLiteral("crosstab"));
    next();
    b.report(QStringLiteral("BrokenPivot"), QStringLiteral("customers"), QStringLiteral("crosstab"));
    next();
    b.currentTable()->setTblCustomError(QStringLiteral("No summary field"));
    b.customFile(QStringLiteral("Overview"));
    next();
    // A custom file with a report type is not shown under Custom Files. Overview and Misc both get
    // one, so the tests find Readme as the single child of that group.
    b.currentTable()->setTblReportType(QStringLiteral("dashboard"));
    b.report(QStringLiteral("Schedule"), QStringLiteral("customers"), QStringLiteral("calendar"));
    next();
    b.customFile(QStringLiteral("Misc"));
    next();
    b.currentTable()->setTblReportType(QStringLiteral("other"));
    b.customFile(QStringLiteral("Readme"), QStringLiteral("Read me"));
    next();
    b.currentTable()->setTblCustomError(QStringLiteral("File not found: readme.html"));

    b.table(QStringLiteral("RemoteItems"));
    next();
    b.currentTable()->setTblType(QStringLiteral("LINKTABLE"));
    b.field(QStringLiteral("ItemID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("Label"), FieldKind::Text, 30);

    b.table(QStringLiteral("RemoteBroken"));
    next();
    b.currentTable()->setTblType(QStringLiteral("LINKTABLE"));
    b.currentTable()->setTblCustomError(QStringLiteral("connection refused"));
    b.field(QStringLiteral("Code"), FieldKind::Text, 10);

    b.table(QStringLiteral("Mystery"));
    next();
    b.currentTable()->setTblType(QStringLiteral("SEQUENCE"));

    b.table(QStringLiteral("Archive"));
    next();
    // The table keeps its number and its place in the tree, but selecting it makes the pane load
    // it first.
    b.currentTable()->setTblLoaded(false);

    // Names that need escaping in quoted identifiers and strings.
    b.table(QStringLiteral("Quotes"));
    next();
    b.field(QStringLiteral("ID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("a]b"), FieldKind::Text, 10);
    // Without the C++ escapes this name is c, a backslash, a double quote and d.
    b.field(QStringLiteral("c\\\"d"), FieldKind::Text, 10);
    b.field(QStringLiteral("Unseen"), FieldKind::Binary);
    b.currentField()->setFldSupport(false);

    b.relationship(QStringLiteral("customers"), QStringLiteral("Orders"),
                   {{QStringLiteral("CustomerID"), QStringLiteral("CustomerID")}});
    b.relationship(QStringLiteral("BrokenView"), QStringLiteral("Orders"),
                   {{QStringLiteral("Total"), QStringLiteral("Amount")}});
    b.relationship(QStringLiteral("customers"), QStringLiteral("RemoteBroken"),
                   {{QStringLiteral("Name"), QStringLiteral("Code")}});
    b.relationship(QStringLiteral("customers"), QStringLiteral("RemoteItems"),
                   {{QStringLiteral("CustomerID"), QStringLiteral("ItemID")}});
}

} // namespace

int main(int argc, char** argv)
{
    // The argument list starts with the program name, so the file to write is at index 1.
    return tavrin::test::runFixtureTool(
        argc, argv, 1, "panefixture <file.lum>",
        [](const QStringList& arguments) { tavrin::test::saveFixtureProject(arguments.at(1), build); });
}
