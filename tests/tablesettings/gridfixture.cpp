// gridfixture <file.lum> <mysql.lum>: writes the projects of the grids' tests: one of every kind of
// object with fields of every type class (time 145, code 304, long binary 205, a read-only field, an
// auto-increment key, an unsupported field) and the reports the fields grid shows in report mode; and
// a MySQL project whose fields carry only native types, so that the grid names them itself.

#include "fixturebuilder.h"
#include "fixturetool.h"

using qelvo::FieldKind;
using qelvo::FixtureBuilder;

namespace {

// Adds tables, views, a custom view, reports and a custom file to one project, numbering them as
// it goes. Orders carries the varied field types and the sort settings; the other objects mainly
// differ in their kind or their table options. The views and reports refer to Orders by name, so
// renaming it or its OrderID and Customer fields means changing their SQL and report sources too.
void build(qelvo::FEN& fen)
{
    FixtureBuilder b(fen, QStringLiteral("Grids"));
    int sequence = 0;
    const auto next = [&b, &sequence] { b.currentTable()->setTblSeq(++sequence * 10); };

    b.table(QStringLiteral("Orders"));
    next();
    b.currentTable()->setTblDefault(true);
    b.field(QStringLiteral("OrderID"), FieldKind::Integer).primaryKey().autoIncrement();
    b.field(QStringLiteral("Customer"), FieldKind::Text, 50);
    // Customer sorts second, descending, and Amount first, ascending, so the sort order runs
    // against the order in which the fields are added.
    b.currentField()->setFldOrderBy(2);
    b.currentField()->setFldOrder(QStringLiteral("DESC"));
    b.field(QStringLiteral("Notes"), FieldKind::Memo);
    b.field(QStringLiteral("Amount"), FieldKind::Currency);
    b.currentField()->setFldOrderBy(1);
    b.currentField()->setFldOrder(QStringLiteral("ASC"));
    b.field(QStringLiteral("Due"), FieldKind::Text).typeCode(145);
    // Besides the numeric code this passes a native type name, which the neighbouring typeCode
    // calls leave out.
    b.field(QStringLiteral("Odd"), FieldKind::Text).typeCode(304, QStringLiteral("hierarchyid"));
    b.field(QStringLiteral("Scan"), FieldKind::Binary).typeCode(205);
    b.field(QStringLiteral("Paid"), FieldKind::Boolean);
    b.field(QStringLiteral("Stamp"), FieldKind::Integer).attribute(0x10);
    b.field(QStringLiteral("Blob"), FieldKind::Binary);
    b.currentField()->setFldSupport(false);
    b.field(QStringLiteral("Shipped"), FieldKind::Date);
    b.currentField()->setFldHtmlTag(QStringLiteral("NO"));
    b.currentField()->setFldViewTag(QString());

    b.table(QStringLiteral("Lines"));
    next();
    b.currentTable()->setTblAdd(false);
    b.currentTable()->setTblCopy(false);
    b.field(QStringLiteral("LineID"), FieldKind::Integer).primaryKey();
    // The second primaryKey() call gives Lines a key of two fields, and this one has a space in
    // its name.
    b.field(QStringLiteral("Order ID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("Qty"), FieldKind::Integer);

    b.table(QStringLiteral("Notes"));
    next();
    b.currentTable()->setTblAdd(true);
    b.field(QStringLiteral("NoteID"), FieldKind::Integer).primaryKey();

    b.table(QStringLiteral("Archive"));
    next();
    // Marks Archive as not loaded, the state that a successful LoadTable of the tests' recording
    // engine changes to true.
    b.currentTable()->setTblLoaded(false);
    b.field(QStringLiteral("ID"), FieldKind::Integer).primaryKey();

    b.view(QStringLiteral("OpenOrders"), QStringLiteral("SELECT OrderID, Customer FROM Orders"));
    next();
    b.field(QStringLiteral("OrderID"), FieldKind::Integer);
    b.field(QStringLiteral("Customer"), FieldKind::Text, 50);
    b.view(QStringLiteral("BigOrders"), QStringLiteral("SELECT OrderID FROM Orders"));
    next();
    b.field(QStringLiteral("OrderID"), FieldKind::Integer);

    b.customView(QStringLiteral("Recent"), QStringLiteral("SELECT OrderID FROM Orders"));
    next();
    b.field(QStringLiteral("OrderID"), FieldKind::Integer);
    // The source name is qualified with its table, whereas the same field in the plain views above
    // has no source name set here.
    b.currentField()->setFldSourceName(QStringLiteral("Orders.OrderID"));

    b.report(QStringLiteral("Sales"), QStringLiteral("Orders"));
    next();
    b.report(QStringLiteral("Pivot"), QStringLiteral("Orders"), QStringLiteral("crosstab"));
    next();
    b.report(QStringLiteral("Agenda"), QStringLiteral("Orders"), QStringLiteral("calendar"));
    next();
    b.currentTable()->setTblView(true);
    b.currentTable()->setTblAdd(true);
    b.currentTable()->setTblDelete(true);
    b.customFile(QStringLiteral("Readme"));
    next();
}

void buildMySql(qelvo::FEN& fen)
{
    FixtureBuilder b(fen, QStringLiteral("Kinds"), QStringLiteral("MySQL"));
    b.table(QStringLiteral("kinds"));
    b.currentTable()->setTblSeq(1);
    // The third argument tells apart fields that share a type code: mode and tags both have 200
    // and differ only in 247 and 248.
    b.field(QStringLiteral("mode"), FieldKind::Text, 5).typeCode(200, {}, 247);
    b.field(QStringLiteral("tags"), FieldKind::Text, 20).typeCode(200, {}, 248);
    b.field(QStringLiteral("yr"), FieldKind::Integer).typeCode(2, {}, 13);
    b.field(QStringLiteral("num"), FieldKind::Integer).typeCode(3, {}, 3);
    b.field(QStringLiteral("body"), FieldKind::Memo).typeCode(201, {}, 252);
    // body and odd have the same kind and the same codes, so the sizes 65535 and 1000 are what
    // distinguishes them.
    b.currentField()->setFldSize(65535);
    b.field(QStringLiteral("odd"), FieldKind::Memo).typeCode(201, {}, 252);
    b.currentField()->setFldSize(1000);
}

} // namespace

int main(int argc, char** argv)
{
    // Two paths are required; index 1 receives the general project and index 2 the MySQL one, in
    // the order of the usage text.
    return tavrin::test::runFixtureTool(argc, argv, 2, "gridfixture <file.lum> <mysql.lum>",
                                        [](const QStringList& arguments) {
                                            tavrin::test::saveFixtureProject(arguments.at(1), build);
                                            tavrin::test::saveFixtureProject(arguments.at(2), buildMySql);
                                        });
}
