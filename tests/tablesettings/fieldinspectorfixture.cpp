// fieldinspectorfixture <file.lum>: writes the project of the field inspectors' tests: a lookup table whose
// code allows multiple selection, a detail table with lookups, children of a parent field and one
// child whose four parent slots are taken, fields of every tag class (BLOB, GUID, memo, auto-increment),
// and a summary and a crosstab report over the detail table.

#include "fixturebuilder.h"
#include "fixturetool.h"

using qelvo::FieldKind;
using qelvo::FixtureBuilder;

namespace {

// Creates the objects in dependency order: Customers first, then Orders, whose lookups and
// relationship name Customers, then the two reports built on Orders. currentTable() and
// currentField() refer to the object or field added last, so a setter has to follow its own
// field() or table() call; moving it past the next one would change a different item.
void build(qelvo::FEN& fen)
{
    FixtureBuilder b(fen, QStringLiteral("Inspectors"));
    b.table(QStringLiteral("Customers"));
    b.currentTable()->setTblSeq(10);
    b.field(QStringLiteral("CustID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("Name"), FieldKind::Text, 50);
    b.field(QStringLiteral("Code"), FieldKind::Text, 10);
    b.currentField()->setFldSelectMultiple(true);
    b.field(QStringLiteral("Region"), FieldKind::Integer);
    b.field(QStringLiteral("Stamp"), FieldKind::Integer).attribute(0x10);

    b.table(QStringLiteral("Orders"));
    b.currentTable()->setTblSeq(20);
    b.currentTable()->setTblDetailAdd(true);
    b.field(QStringLiteral("OrderID"), FieldKind::Integer).primaryKey().autoIncrement();
    b.field(QStringLiteral("CustID"), FieldKind::Integer)
        .lookup(QStringLiteral("Customers"), QStringLiteral("CustID"), QStringLiteral("Name"));
    // The lookup field gets LIKE as its search operator even though it is an integer. Ref below
    // repeats this with a text field, so both kinds of lookup are present.
    b.currentField()->setFldSrchOpr(QStringLiteral("LIKE"));
    b.field(QStringLiteral("Ref"), FieldKind::Text, 30)
        .lookup(QStringLiteral("Customers"), QStringLiteral("Name"), QStringLiteral("Name"));
    b.currentField()->setFldSrchOpr(QStringLiteral("LIKE"));
    b.field(QStringLiteral("Big"), FieldKind::BigInt);
    b.field(QStringLiteral("Photo"), FieldKind::Binary);
    b.field(QStringLiteral("Tag"), FieldKind::Guid);
    b.field(QStringLiteral("Notes"), FieldKind::Memo);
    b.field(QStringLiteral("City"), FieldKind::Text, 20);
    b.currentField()->setFldParentSelect(QStringLiteral("CustID"));
    b.currentField()->setFldSelectFilterFld(QStringLiteral("Region"));
    b.currentField()->setFldHtmlTag(QStringLiteral("SELECT"));
    b.field(QStringLiteral("Street"), FieldKind::Text, 20);
    // Street fills its second parent slot with a real parent, CustID, while the first slot gets
    // "Other", which is not a field of Orders.
    b.currentField()->setFldParentSelect2(QStringLiteral("CustID"));
    b.currentField()->setFldSelectFilterFld2(QStringLiteral("Name"));
    b.currentField()->setFldParentSelect(QStringLiteral("Other"));
    b.field(QStringLiteral("Zip"), FieldKind::Text, 10);
    b.field(QStringLiteral("Full"), FieldKind::Integer);
    // A, B, C and D are not fields of this table; they only occupy the four slots, leaving none
    // free for another parent.
    b.currentField()->setFldParentSelect(QStringLiteral("A"));
    b.currentField()->setFldParentSelect2(QStringLiteral("B"));
    b.currentField()->setFldParentSelect3(QStringLiteral("C"));
    b.currentField()->setFldParentSelect4(QStringLiteral("D"));
    b.field(QStringLiteral("Shipped"), FieldKind::Date);
    b.field(QStringLiteral("Sent"), FieldKind::Date);
    b.relationship(QStringLiteral("Customers"), QStringLiteral("Orders"),
                   {{QStringLiteral("CustID"), QStringLiteral("CustID")}});

    b.report(QStringLiteral("Sales"), QStringLiteral("Orders"));
    // After report() the current table is the report itself, so the sequence goes on with 30 and
    // 40 after the tables' 10 and 20.
    b.currentTable()->setTblSeq(30);
    b.report(QStringLiteral("Pivot"), QStringLiteral("Orders"), QStringLiteral("crosstab"));
    b.currentTable()->setTblSeq(40);
}

} // namespace

int main(int argc, char** argv)
{
    // The 1 matches the single path in the usage text, and the path is read at index 1, not 0.
    return tavrin::test::runFixtureTool(
        argc, argv, 1, "fieldinspectorfixture <file.lum>",
        [](const QStringList& arguments) { tavrin::test::saveFixtureProject(arguments.at(1), build); });
}
