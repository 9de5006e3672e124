// captionsfixture <file.lum> on|off: writes the project of the captions editor's tests:
// objects of every kind in mixed database order (one not loaded), multi-page tables, user values with
// a pair that is no pair, charts, a nested menu with an item that is its own parent, and a few phrases
// in two languages. The second argument turns multi-language on or off.

#include "fixturebuilder.h"
#include "fixturetool.h"

using qelvo::FieldKind;
using qelvo::FixtureBuilder;

namespace {

void build(qelvo::FEN& fen, bool multiLanguage)
{
    // The order of the calls below matters: currentTable() and currentField() mean the object
    // added last, so a setter has to follow the table or field it is meant for.
    FixtureBuilder b(fen, QStringLiteral("CaptionsFixture"));
    b.table(QStringLiteral("customers"));
    b.currentTable()->setTblCaption(QStringLiteral("Our customers"));
    // The entry after the "|" is empty although the fields below use pages 1 and 2, so page 2 has
    // no name of its own.
    b.currentTable()->setTblPageCaptions(QStringLiteral("General|"));
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer).primaryKey().caption(QStringLiteral("No."));
    b.currentField()->setFldPageIndex(1);
    b.field(QStringLiteral("Name"), FieldKind::Text, 50);
    b.currentField()->setFldPageIndex(2);
    // Four entries, parted by "|" and once by a line break. The comma inside the second caption is
    // written as an entity because a plain comma parts value from caption; "odd" has no caption,
    // and the last entry has no quotes.
    b.currentField()->setFldTagValues(
        QStringLiteral("\"1\",\"One\"|\"2\",\"Two&#44; three\"\r\n\"odd\"|3,Three times"));
    b.view(QStringLiteral("ActiveCustomers"), QStringLiteral("SELECT CustomerID FROM customers"));
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer);
    b.table(QStringLiteral("Orders"));
    b.currentTable()->setTblCaption(QStringLiteral("All orders"));
    b.field(QStringLiteral("OrderID"), FieldKind::Integer).primaryKey();
    b.currentField()->setFldPageIndex(1);
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer)
        .lookup(QStringLiteral("customers"), QStringLiteral("CustomerID"), QStringLiteral("Name"));
    b.currentField()->setFldPageIndex(2);
    b.field(QStringLiteral("Amount"), FieldKind::Decimal);
    b.currentField()->setFldPageIndex(3);
    // "bad" has no caption and stands between two full pairs, so "c" is the third entry but only
    // the second pair.
    b.currentField()->setFldTagValues(QStringLiteral("\"a\",\"A\"|\"bad\"|\"c\",\"C\""));
    b.chart(QStringLiteral("AmountChart"), QStringLiteral("CustomerID"), QStringLiteral("Amount"));
    b.currentTable()
        ->Charts()
        ->find(QStringLiteral("AmountChart"))
        ->setChartCaption(QStringLiteral("Amounts"));
    b.table(QStringLiteral("Archive"));
    b.field(QStringLiteral("ArchiveID"), FieldKind::Integer);
    b.currentTable()->setTblLoaded(false);
    b.customView(QStringLiteral("BigOrders"), QStringLiteral("SELECT * FROM Orders WHERE Amount > 100"));
    b.field(QStringLiteral("OrderID"), FieldKind::Integer);
    b.report(QStringLiteral("Sales"), QStringLiteral("Orders"));
    b.chart(QStringLiteral("SalesChart"), QStringLiteral("CustomerID"), QStringLiteral("Amount"));
    b.customFile(QStringLiteral("Readme"));
    // Added to the database object itself and not through the builder, which is why its caption
    // and field are set through the returned pointers.
    const auto remote = b.project()->DB()->addTable(QStringLiteral("Remote"), QStringLiteral("LINKTABLE"));
    remote->setTblCaption(QStringLiteral("Remote rows"));
    remote->addField(QStringLiteral("RemoteID"))->setFldCaption(QStringLiteral("Remote key"));

    const auto project = b.project();
    project->setMultiLanguage(multiLanguage);
    // Two language files, while the phrases further down are addressed by language id, "en-US" and
    // "de-AT".
    project->setLanguageFiles(QStringLiteral("english.xml,german.xml"));
    project->setDefaultLanguageFile(QStringLiteral("english.xml"));
    project->setBodyTitle(QStringLiteral("Shop"));

    // The menu is emptied first, so that the items below, with their fixed ids, are the whole of
    // it.
    project->menus()->clear();
    // id, text, parent, group, source, external URL, anonymous, security, URL, custom URL, level, show,
    // order, icon class, navbar
    project->AddMenu(1, QStringLiteral("Home"), -1, false, {}, {}, 8, {}, QStringLiteral("home"), true, 0,
                     true, 100, {}, false);
    // Child of Home (1) and parent of Deep (8): the chain 1, 4, 8 gives the tree three levels,
    // numbered 0 to 2 in the level argument.
    project->AddMenu(4, QStringLiteral("Orders"), 1, false, {}, {}, 8, {}, QStringLiteral("Orders"), false, 1,
                     true, 100, {}, false);
    project->AddMenu(8, QStringLiteral("Deep"), 4, false, {}, {}, 8, {}, QStringLiteral("deep"), true, 2,
                     true, 100, {}, false);
    // The show argument is false, which makes this a hidden item beside Orders under the same
    // parent; its order of 200 puts it after Orders with 100.
    project->AddMenu(6, QStringLiteral("Hidden"), 1, false, {}, {}, 8, {}, QStringLiteral("hidden"), true, 1,
                     false, 200, {}, false);
    // Its own parent: every top item is also its child.
    project->AddMenu(-1, QStringLiteral("Loop"), -1, false, {}, {}, 8, {}, QStringLiteral("loop"), true, 0,
                     true, 200, {}, false);
    // Parent -1 is both the mark of a top item and the id of Loop, so this item stands beside Home
    // and below Loop at once.
    project->AddMenu(3, QStringLiteral("customers"), -1, false, {}, {}, 8, {}, QStringLiteral("customers"),
                     false, 0, true, 300, {}, false);

    const auto language = project->Language();
    // Differs from the table's own caption "Our customers", so a test can tell which of the two
    // sources a text came from.
    language->SetTablePhrase(QStringLiteral("de-AT"), QStringLiteral("customers"),
                             QStringLiteral("TblCaption"), QStringLiteral("Kunden"));
    // The number at the end picks the entry of the field's value list, counted from 1: here the
    // one with value "2".
    language->SetFieldPhrase(QStringLiteral("de-AT"), QStringLiteral("customers"), QStringLiteral("Name"),
                             QStringLiteral("FldTagCaption2"), QStringLiteral("Zwei"));
    // Menu phrases are addressed by item id; 4 is the Orders item added above.
    language->SetMenuPhrase(QStringLiteral("de-AT"), 4, QStringLiteral("MenuText"),
                            QStringLiteral("Bestellungen"));
    // Again unlike the chart's own caption, which is "Amounts".
    language->SetChartPhrase(QStringLiteral("en-US"), QStringLiteral("Orders"), QStringLiteral("AmountChart"),
                             QStringLiteral("ChartCaption"), QStringLiteral("Order amounts"));
    // Page names with a page in between that has none.
    language->SetTablePhrase(QStringLiteral("en-US"), QStringLiteral("Orders"),
                             QStringLiteral("TblPageCaption1"), QStringLiteral("Main"));
    language->SetTablePhrase(QStringLiteral("de-AT"), QStringLiteral("Orders"),
                             QStringLiteral("TblPageCaption3"), QStringLiteral("Mehr"));
    // The number 3 reaches "c" only when the captionless "bad" is counted as an entry; counted by
    // full pairs, the field has just two.
    language->SetFieldPhrase(QStringLiteral("en-US"), QStringLiteral("Orders"), QStringLiteral("Amount"),
                             QStringLiteral("FldTagCaption3"), QStringLiteral("Third"));
}

} // namespace

int main(int argc, char** argv)
{
    // The function reads the file name at index 1 and the switch at index 2, in the order of the
    // usage text.
    return tavrin::test::runFixtureTool(
        argc, argv, 2, "captionsfixture <file.lum> on|off", [](const QStringList& arguments) {
            tavrin::test::saveFixtureProject(arguments.at(1), [&arguments](qelvo::FEN& fen) {
                // Only the exact word "off" turns multi-language off; another text, "OFF"
                // included, leaves it on.
                build(fen, arguments.at(2) != QLatin1String("off"));
            });
        });
}
