// The collection contract: 1-based positions, null on a miss, current member, renames and deletes
// that keep positions and look-ups consistent, and ordering by the sequence property.

#include "enginetestsupport.h"
#include "fixturebuilder.h"

#include <QtTest>

#include <functional>

using namespace qelvo;

namespace {

// One collection seen through the members every collection has.
struct Collection
{
    // The functions behind these members capture their collection by copy, so a Collection can be
    // returned from collectionOf without pointing at locals that are gone.
    std::function<int()> count;
    std::function<QString(const QVariant&)> itemName; // "" for null
    // Takes a position counted from 1; a position outside the range gives a null text, as a missed
    // name does.
    std::function<QString(int)> seqName;
    // True when the name was found. For charts this is a plain Item call, since looking a chart up
    // is what makes it current.
    std::function<bool(const QString&)> setItem;
    std::function<QString()> curName;
    std::function<bool(const QString&, const QString&)> rename;
    std::function<bool(const QString&)> remove;
    // Uses the result of Item without a null check, so the name must exist in the collection.
    std::function<void(const QString&, int)> setOrder;
};

template <typename T> QString nameOf(const std::shared_ptr<T>& member)
{
    // A null QString compares equal to an empty one, so the tests can check a miss with QCOMPARE
    // against QString().
    return member ? member->keyText() : QString();
}

// Binds the members for "tables", "fields" or, for other values, the charts. Fields and charts are
// read from table T without a null check, so buildABC has to run first.
Collection collectionOf(const QString& which, FEN& fen)
{
    const auto project = fen.Project();
    if (which == u"tables") {
        const auto tables = project->DB()->Tables();
        return {[=] { return tables->Count(); },
                [=](const QVariant& key) { return nameOf(tables->Item(key)); },
                [=](int position) { return nameOf(tables->Seq(position)); },
                [=](const QString& name) { return tables->SetItem(name); },
                [=] { return tables->curName(); },
                [=](const QString& from, const QString& to) { return tables->Change(from, to); },
                [=](const QString& name) { return tables->Delete(name); },
                [=](const QString& name, int seq) { tables->Item(name)->setTblSeq(seq); }};
    }
    if (which == u"fields") {
        const auto fields = project->table(QStringLiteral("T"))->Fields();
        return {[=] { return fields->Count(); },
                [=](const QVariant& key) { return nameOf(fields->Item(key)); },
                [=](int position) { return nameOf(fields->Seq(position)); },
                [=](const QString& name) { return fields->SetItem(name); },
                [=] { return fields->curName(); },
                [=](const QString& from, const QString& to) {
                    // Fields are renamed by writing their FldName setting. The null check comes
                    // first so that an unknown name gives false instead of a call on a null field.
                    const auto field = fields->Item(from);
                    return field && field->SetV(QStringLiteral("FldName"), to);
                },
                [=](const QString& name) { return fields->remove(name); },
                [=](const QString& name, int seq) { fields->Item(name)->setFldSeq(seq); }};
    }
    // Chart edits also take the name of the owning table. Change gets "t" and Delete gets "T": the
    // owner's name has to match in either case for the rename tests to pass.
    const auto charts = project->table(QStringLiteral("T"))->Charts();
    return {
        [=] { return charts->Count(); },
        [=](const QVariant& key) { return nameOf(charts->Item(key)); },
        [=](int position) { return nameOf(charts->Seq(position)); },
        [=](const QString& name) { return charts->Item(name) != nullptr; },
        [=] { return charts->curName(); },
        [=](const QString& from, const QString& to) { return charts->Change(QStringLiteral("t"), from, to); },
        [=](const QString& name) { return charts->Delete(QStringLiteral("T"), name); },
        [=](const QString& name, int seq) { charts->Item(name)->setChartSeq(seq); }};
}

// A project whose tables, fields of T and charts of T are all named A, B, C (tables: T, A, B, C).
void buildABC(FEN& fen)
{
    // The calls chained after table("T") fill T. Its charts have the same names as its fields, so
    // one set of test steps fits both collections.
    FixtureBuilder b(fen);
    b.table(QStringLiteral("T"))
        .field(QStringLiteral("A"), FieldKind::Integer)
        .field(QStringLiteral("B"), FieldKind::Text)
        .field(QStringLiteral("C"), FieldKind::Date)
        .chart(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"))
        .chart(QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B"))
        .chart(QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B"));
    // These tables need no fields, because the tests look at their names and order. They come
    // after T, which is why T has to be moved behind them.
    b.table(QStringLiteral("A")).table(QStringLiteral("B")).table(QStringLiteral("C"));
    // The tables collection then reads T, A, B, C; drop T from view by moving it last.
    fen.Project()->DB()->Tables()->Item(QStringLiteral("T"))->setTblSeq(100);
}

// Reads the names by position from 1 to the count inclusive. A gap in the positions shows up as a
// null name in the list and fails the comparison with the expected names.
QStringList namesOf(const Collection& c)
{
    QStringList names;
    for (int i = 1; i <= c.count(); ++i)
        names.append(c.seqName(i));
    return names;
}

} // namespace

// The contract tests run once for each kind of collection, with the rows of addCollectionRows.
// Each test builds a FEN of its own, so edits made in one row or test do not reach the next.
class tst_Collections : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the function ending in _data first and then runs the test of the same name
    // once for each row it added. The two names must stay in step.
    void positionsAndMisses_data();
    void positionsAndMisses();
    void currentMember_data();
    void currentMember();
    void renameKeepsConsistency_data();
    void renameKeepsConsistency();
    void deleteKeepsConsistency_data();
    void deleteKeepsConsistency();
    void orderFollowsSequence_data();
    void orderFollowsSequence();
    void tableItemDoesNotChangeCurrentButChartItemDoes();
    void renameMovesWhatBelongsToTheObject();
    void deleteRemovesWhatBelongsToTheObject();
    void detachedObjectsSurviveTheirProject();
    void generatedMenuItemsFollowEdits_data();
    void generatedMenuItemsFollowEdits();

private:
    // Kept out of the private slots, since Qt Test would otherwise run it as a test of its own.
    void addCollectionRows();
};

void tst_Collections::addCollectionRows()
{
    // Column names and types must match the QFETCH lines of the tests. A test may leave a column
    // unread, as currentMember does with "expected".
    QTest::addColumn<QString>("which");
    QTest::addColumn<QStringList>("expected");
    // T stands last because buildABC gives it sequence 100; the tables row therefore has four
    // names where the others have three.
    QTest::newRow("tables") << QStringLiteral("tables") << QStringList{"A", "B", "C", "T"};
    QTest::newRow("fields") << QStringLiteral("fields") << QStringList{"A", "B", "C"};
    QTest::newRow("charts") << QStringLiteral("charts") << QStringList{"A", "B", "C"};
}

void tst_Collections::positionsAndMisses_data()
{
    addCollectionRows();
}

void tst_Collections::positionsAndMisses()
{
    QFETCH(QString, which);
    QFETCH(QStringList, expected);
    FEN fen;
    buildABC(fen);
    const Collection c = collectionOf(which, fen);
    QCOMPARE(c.count(), expected.size());
    QCOMPARE(namesOf(c), expected);
    // The positions just outside the range: for the four tables these are 0, -1 and 5.
    QCOMPARE(c.seqName(0), QString());
    QCOMPARE(c.seqName(-1), QString());
    QCOMPARE(c.seqName(c.count() + 1), QString());
    // A number given to Item is a position with the same bounds as Seq, not a name to look for.
    QCOMPARE(c.itemName(QVariant(0)), QString());
    QCOMPARE(c.itemName(QVariant(c.count() + 1)), QString());
    QCOMPARE(c.itemName(QVariant(1)), expected.first());
    // A 64-bit integer has to count as a position as well; for the tables this asks for 4 and gets
    // T.
    QCOMPARE(c.itemName(QVariant(qlonglong(c.count()))), expected.last());
    // Names are found in any letter case, and the answer has the member's own spelling.
    QCOMPARE(c.itemName(QVariant(QStringLiteral("b"))), QStringLiteral("B"));
    QCOMPARE(c.itemName(QVariant(QStringLiteral("Nothing"))), QString());
    // An empty text and a variant without a value are misses too; neither may fall back to a first
    // or current member.
    QCOMPARE(c.itemName(QVariant(QString())), QString());
    QCOMPARE(c.itemName(QVariant()), QString());
}

void tst_Collections::currentMember_data()
{
    addCollectionRows();
}

void tst_Collections::currentMember()
{
    QFETCH(QString, which);
    FEN fen;
    buildABC(fen);
    const Collection c = collectionOf(which, fen);
    // buildABC has already looked T up with Item, so the tables row also shows that such a look-up
    // leaves no current table behind.
    QCOMPARE(c.curName(), QString());
    QVERIFY(c.setItem(QStringLiteral("c")));
    QCOMPARE(c.curName(), QStringLiteral("C")); // the member's own spelling
    // For tables and fields a failed SetItem also clears the current member, so C is no longer
    // current afterwards.
    QVERIFY(!c.setItem(QStringLiteral("Nothing")));
    if (which != u"charts") // a chart miss leaves the current chart alone
        QCOMPARE(c.curName(), QString());
}

void tst_Collections::renameKeepsConsistency_data()
{
    addCollectionRows();
}

void tst_Collections::renameKeepsConsistency()
{
    QFETCH(QString, which);
    QFETCH(QStringList, expected);
    FEN fen;
    buildABC(fen);
    const Collection c = collectionOf(which, fen);
    // B becomes current before its rename, so that the later curName check shows the current
    // member following the new name.
    c.setItem(QStringLiteral("B"));

    QVERIFY(c.rename(QStringLiteral("B"), QStringLiteral("Beta")));
    // Index 1 of the list is position 2 of the collection: A, B, C, T must become A, Beta, C, T,
    // with no member changing place.
    QStringList renamed = expected;
    renamed.replace(1, QStringLiteral("Beta"));
    QCOMPARE(namesOf(c), renamed);
    // The old name must leave the look-up and the new one must enter it in any letter case; a
    // stale entry would still find the member under B.
    QCOMPARE(c.itemName(QVariant(QStringLiteral("B"))), QString());
    QCOMPARE(c.itemName(QVariant(QStringLiteral("BETA"))), QStringLiteral("Beta"));
    QCOMPARE(c.curName(), QStringLiteral("Beta"));

    // Taken names (in any case) and empty names are refused and change nothing.
    QVERIFY(!c.rename(QStringLiteral("Beta"), QStringLiteral("a")));
    // A name made of blanks counts as empty.
    QVERIFY(!c.rename(QStringLiteral("Beta"), QStringLiteral("  ")));
    QCOMPARE(namesOf(c), renamed);
    // A change of letter case only is a rename.
    QVERIFY(c.rename(QStringLiteral("Beta"), QStringLiteral("BETA")));
    // Going from Beta to BETA meets the member's own name when case is ignored, so the check for
    // taken names must leave the member itself out.
    QCOMPARE(c.seqName(2), QStringLiteral("BETA"));
    QCOMPARE(c.itemName(QVariant(QStringLiteral("beta"))), QStringLiteral("BETA"));
    QVERIFY(!c.rename(QStringLiteral("Nothing"), QStringLiteral("X")));
}

void tst_Collections::deleteKeepsConsistency_data()
{
    addCollectionRows();
}

void tst_Collections::deleteKeepsConsistency()
{
    QFETCH(QString, which);
    QFETCH(QStringList, expected);
    FEN fen;
    buildABC(fen);
    const Collection c = collectionOf(which, fen);
    // A is made current and then deleted by its lower-case name, which must also leave the
    // collection without a current member.
    c.setItem(QStringLiteral("A"));
    QVERIFY(c.remove(QStringLiteral("a")));
    // QFETCH gives a local copy, so the list can be edited here without changing the row's data.
    expected.removeFirst();
    QCOMPARE(namesOf(c), expected);
    QCOMPARE(c.count(), expected.size());
    QCOMPARE(c.itemName(QVariant(QStringLiteral("A"))), QString());
    // The end of the range has to move down with the count: after one of four tables is gone,
    // position 4 must miss.
    QCOMPARE(c.seqName(c.count() + 1), QString());
    QCOMPARE(c.curName(), QString());
    // A second delete of the same name finds nothing and reports false.
    QVERIFY(!c.remove(QStringLiteral("A")));
    // A new member with the deleted name is possible again.
    QVERIFY(c.rename(QStringLiteral("B"), QStringLiteral("A")));
}

void tst_Collections::orderFollowsSequence_data()
{
    addCollectionRows();
}

void tst_Collections::orderFollowsSequence()
{
    QFETCH(QString, which);
    FEN fen;
    buildABC(fen);
    const Collection c = collectionOf(which, fen);
    c.setOrder(QStringLiteral("A"), 50);
    // A moves behind B and C. In the tables row T has sequence 100 and stays behind A at 50,
    // giving B, C, A, T; for fields and charts A is last. That is why two places are accepted.
    QCOMPARE(c.seqName(c.count()) == u"A" || c.seqName(c.count() - 1) == u"A", true);
    QCOMPARE(c.seqName(1), QStringLiteral("B"));
    // Sequence values may be negative: -5 puts C ahead of B.
    c.setOrder(QStringLiteral("C"), -5);
    QCOMPARE(c.seqName(1), QStringLiteral("C"));
}

void tst_Collections::tableItemDoesNotChangeCurrentButChartItemDoes()
{
    FEN fen;
    buildABC(fen);
    const auto db = fen.Project()->DB();
    // With A current, the three look-ups that follow, by name and by position, must leave it
    // current.
    db->Tables()->SetItem(QStringLiteral("A"));
    QVERIFY(db->TableItem(QStringLiteral("B")));
    QVERIFY(db->Tables()->Item(QStringLiteral("C")));
    QVERIFY(db->TableSeq(1));
    QCOMPARE(db->Tables()->curName(), QStringLiteral("A"));

    const auto charts = fen.Project()->table(QStringLiteral("T"))->Charts();
    // Looking up a chart makes it current, by name here and by position below. Code that reads a
    // chart in passing therefore changes curName.
    QVERIFY(charts->Item(QStringLiteral("b")));
    QCOMPARE(charts->curName(), QStringLiteral("B"));
    QVERIFY(charts->Item(QVariant(3)));
    QCOMPARE(charts->curName(), QStringLiteral("C"));
    // A miss keeps the last chart found, so C is still current.
    QVERIFY(!charts->Item(QStringLiteral("Nothing")));
    QCOMPARE(charts->curName(), QStringLiteral("C"));
    QVERIFY(!charts->Delete(QStringLiteral("A"), QStringLiteral("B"))); // not the owner's name
    // A refused delete leaves its reason in ProjErr. Table A does exist in this project, so the
    // refusal comes from A not owning the chart.
    QVERIFY(!fen.ProjErr().isEmpty());
}

void tst_Collections::renameMovesWhatBelongsToTheObject()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto project = fen.Project();
    const auto tables = project->DB()->Tables();
    QVERIFY(tables->Change(QStringLiteral("Orders"), QStringLiteral("Purchases")));
    // Orders is the detail of Customers and the master of OrderDetails, so both ends of a
    // relationship have to take the new name.
    QVERIFY(project->MasterDetailItem(QStringLiteral("Customers"), QStringLiteral("Purchases")));
    QVERIFY(project->MasterDetailItem(QStringLiteral("Purchases"), QStringLiteral("OrderDetails")));
    // The fifth part of a script address is the table name. The script must be found under
    // Purchases and no longer under Orders.
    QVERIFY(project->ScriptExist({"Server", "Table", "Row_Inserting", "", "Purchases", ""}));
    QVERIFY(!project->ScriptExist({"Server", "Table", "Row_Inserting", "", "Orders", ""}));
    bool menuFollowed = false;
    for (const auto& menu : project->menus()->items())
        menuFollowed = menuFollowed || menu->MenuUrl() == u"Purchases";
    QVERIFY(menuFollowed);

    const auto report = project->table(QStringLiteral("OrdersByCustomer"));
    // A chart's extension settings are looked up by table and chart name, so the rename has to
    // carry them along; the read below uses the new name.
    QVERIFY(report->Charts()->Change(QStringLiteral("OrdersByCustomer"), QStringLiteral("OrdersPerCustomer"),
                                     QStringLiteral("PerCustomer")));
    QCOMPARE(fen.GetExtChartAtt(QStringLiteral("@tavrin/chartjs"), QStringLiteral("OrdersByCustomer"),
                                QStringLiteral("PerCustomer"), QStringLiteral("legend.display")),
             QVariant(true));

    const auto customers = project->table(QStringLiteral("Customers"));
    QVERIFY(customers->Fields()
                ->Item(QStringLiteral("CustomerID"))
                ->SetV(QStringLiteral("FldName"), QStringLiteral("Id")));
    // Renaming the master field must reach the relationship. The detail side keeps CustomerID,
    // because that field belongs to Purchases and was not renamed.
    const auto relationship =
        project->MasterDetailItem(QStringLiteral("Customers"), QStringLiteral("Purchases"));
    QCOMPARE(relationship->MasterField(1), QStringLiteral("Id"));
    QCOMPARE(relationship->DetailField(1), QStringLiteral("CustomerID"));
}

void tst_Collections::deleteRemovesWhatBelongsToTheObject()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto project = fen.Project();
    // Counted before the delete, so the check below holds for whatever number of items the fixture
    // has: exactly one must go.
    const int menus = project->MenuCount();
    QVERIFY(project->DB()->Tables()->Delete(QStringLiteral("Orders")));
    // Relationships go with the table whether it was the detail or the master in them.
    QVERIFY(!project->MasterDetailItem(QStringLiteral("Customers"), QStringLiteral("Orders")));
    QVERIFY(!project->MasterDetailItem(QStringLiteral("Orders"), QStringLiteral("OrderDetails")));
    QVERIFY(!project->ScriptExist({"Server", "Table", "Row_Inserting", "", "Orders", ""}));
    QCOMPARE(project->MenuCount(), menus - 1);
    QVERIFY(fen.IsDirty());
}

void tst_Collections::detachedObjectsSurviveTheirProject()
{
    // Declared outside the block so that it outlives the engine. The table first loses its
    // collection, then its project, then the FEN itself.
    std::shared_ptr<FENTable> kept;
    {
        FEN fen;
        buildABC(fen);
        kept = fen.Project()->table(QStringLiteral("A"));
        QVERIFY(fen.Project()->DB()->Tables()->Delete(QStringLiteral("A")));
        fen.DeleteProj();
    }
    // A caller may still hold an object whose project is gone: it stays usable on its own.
    QVERIFY(kept->SetV(QStringLiteral("TblCaption"), QStringLiteral("still here")));
    // Changing the name of a table in a project involves its collection; here it has to work with
    // no owner at all.
    QVERIFY(kept->SetV(QStringLiteral("TblName"), QStringLiteral("Renamed")));
    QCOMPARE(kept->TblName(), QStringLiteral("Renamed"));
    QVERIFY(kept->addField(QStringLiteral("F")));
}

// The main function made here starts a QCoreApplication without a user interface. The moc file may
// stand before the last two function bodies, because the class is already complete above.
QTEST_GUILESS_MAIN(tst_Collections)
#include "tst_collections.moc"

// The menu list keeps its highest id and its number of top-level items as tables are added; every
// other way of changing the items must leave the next generated item as a full count would place it.
void tst_Collections::generatedMenuItemsFollowEdits_data()
{
    using Edit = std::function<void(FENProject&)>;
    // A column can hold a function, so each row brings its own edit and the checks stay the same.
    QTest::addColumn<Edit>("edit");
    QTest::newRow("tables added only") << Edit([](FENProject&) {});
    // The item stops being top-level, so the next generated item must get a display order 100
    // lower than if nothing had moved.
    QTest::newRow("item moved under another") << Edit([](FENProject& project) {
        project.menus()->Item(2)->setMenuParentId(project.menus()->Item(1)->MenuId());
    });
    // The way back goes through SetV by setting name instead of the setter, so both ways of
    // writing the parent must keep the count right. A parent of -1 means top level.
    QTest::newRow("item moved back to the top") << Edit([](FENProject& project) {
        project.menus()->Item(2)->setMenuParentId(project.menus()->Item(1)->MenuId());
        project.menus()->Item(2)->SetV(QStringLiteral("MenuParentId"), -1);
    });
    // The next ids must go on from the raised one: 501, then 502.
    QTest::newRow("id raised") << Edit([](FENProject& project) { project.menus()->Item(1)->setMenuId(500); });
    // Deleting the last item can lower the highest id, so a remembered maximum must not outlive
    // the item that had it.
    QTest::newRow("highest item deleted") << Edit([](FENProject& project) {
        QVERIFY(project.menus()->DeleteMenu(project.menus()->Item(project.MenuCount())->MenuId()));
    });
    // With 900 as the highest id, the generated items must get 901 and 902. An item under another
    // one does not add to the number of top-level items.
    QTest::newRow("user item added under another") << Edit([](FENProject& project) {
        QVERIFY(project.AddMenu(900, QStringLiteral("Mine"), 1, false, {}, {}, 0, {}, QStringLiteral("x"),
                                true, 1, true, 0, {}, false));
    });
    // Here the menu item goes as a side effect of deleting its table, without a direct call on the
    // menu list.
    QTest::newRow("table deleted") << Edit(
        [](FENProject& project) { QVERIFY(project.DB()->Tables()->Delete(QStringLiteral("Orders"))); });
}

void tst_Collections::generatedMenuItemsFollowEdits()
{
    // The type is written out because the alias Edit is local to the data function; it must be the
    // same type as the column's.
    QFETCH(std::function<void(FENProject&)>, edit);
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto project = fen.Project();
    edit(*project);
    // The first table shows that the edit was taken into account, the second that the list's own
    // numbers were carried on correctly after an addition.
    for (const QString& name : {QStringLiteral("Added1"), QStringLiteral("Added2")}) {
        // Both numbers are counted afresh from the items before the table is added, independent of
        // what the list remembers.
        int highest = 0;
        int topLevel = 0;
        for (const auto& menu : project->menus()->items()) {
            highest = std::max(highest, menu->MenuId());
            // A negative parent id marks a top-level item.
            topLevel += menu->MenuParentId() < 0 ? 1 : 0;
        }
        QVERIFY(project->DB()->addTable(name, QStringLiteral("TABLE")));
        // The generated item is expected in the last place, so the new count is also its position.
        const auto added = project->menus()->Item(project->MenuCount());
        QCOMPARE(added->MenuUrl(), name);
        QCOMPARE(added->MenuId(), highest + 1);
        // With five top-level items before the addition, the new one gets display order 600.
        QCOMPARE(added->MenuDisplayOrder(), (topLevel + 1) * 100);
        QCOMPARE(project->MenuHasId(highest + 1), true);
    }
}
