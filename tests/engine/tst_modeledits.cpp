// Model edits without a database, as the program's commands call them: custom fields, views,
// reports, charts, dashboards, relationships, menus, scripts, extensions, locales, phrases and the
// copying of settings.

#include "enginetestsupport.h"
#include "fixturebuilder.h"

#include <QtTest>

#include <functional>

using namespace qelvo;

// Exercises model edits on a FEN engine object held in memory and reads the result back from the
// same model. Qt Test runs the private slots, with init() before each test function and each data
// row, so that m_folder starts out empty. The tests build their own FEN, and most fill it with
// FixtureBuilder's standard project, so no edit carries over from one test to the next. A refused
// edit returns false, often with a text in ProjErr(), and several tests then check that the model
// is unchanged. writeReportProject() supplies the input file for the last two tests, which import
// it directly and through a project load.
class tst_ModelEdits : public QObject
{
    Q_OBJECT

private slots:
    // Not a test itself: Qt Test knows this name and calls the slot before each test function and
    // each data row.
    void init();
    // Qt Test pairs this slot with customFieldCalls() by the _data suffix, so the two names have
    // to change together.
    void customFieldCalls_data();
    void customFieldCalls();
    void customFieldLifeCycle();
    void viewsAndCustomViews();
    void reportsAndCustomFiles();
    void chartsAndCopies();
    void dashboards();
    void relationships();
    void menus();
    void scripts();
    void extensions();
    void locales();
    void phrasesAndTheirFiles();
    void copyTableSettings();
    void copyFieldSettings();
    void reportProjectImport_data();
    void reportProjectImport();
    void relatedReportProjectOnLoad();

private:
    // A report project: the standard project with a dashboard showing its report, a phrase of the
    // report and one of its field, saved under a report project's extension.
    QString writeReportProject() const;
    // Set by init() from the running test's name, so all rows of one data-driven test use the same
    // path. writeReportProject() reads it and therefore works only once init() has run.
    QString m_folder;
};

void tst_ModelEdits::init()
{
    // currentTestFunction() gives the slot's name without the row, so each test function gets its
    // own folder below the scratch folder.
    m_folder =
        enginetest::scratchFolder() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction());
    // The rows of one test share this path, and an earlier run may have left files in it. Without
    // the removal a row could read a file that another row wrote.
    QDir(m_folder).removeRecursively();
    // A failed check here makes Qt Test skip the test function, so no test goes on without its
    // folder.
    QVERIFY(QDir().mkpath(m_folder));
}

// Each row holds a call to run on a fresh project, the result it must return and a fragment of the
// expected error text. The calls are stored as functions because the FEN they work on does not
// exist until the row runs.
void tst_ModelEdits::customFieldCalls_data()
{
    // Qt Test checks the type of each value streamed into a row against its column. A bare lambda
    // has a type of its own, which is why the rows wrap theirs in Call.
    QTest::addColumn<std::function<bool(FEN&)>>("call");
    QTest::addColumn<bool>("ok");
    // Holds part of a message, not the whole. It is empty in the rows that succeed, where
    // ProjErr() has to be empty instead.
    QTest::addColumn<QString>("error");

    using Call = std::function<bool(FEN&)>;
    // The lambdas run after this function has returned, so they capture by value. A reference to
    // this local string would dangle by then.
    const QString orders = QStringLiteral("Orders");
    QTest::newRow("add") << Call([=](FEN& f) {
        return f.LoadCustomField(orders, QStringLiteral("Total"), QStringLiteral("Freight * 2"));
    }) << true << QString();
    // The expression is two quote characters, not an empty string, so it passes the check that
    // refuses the two blanks further down.
    QTest::newRow("add an empty expression as sent by the program") << Call([=](FEN& f) {
        return f.LoadCustomField(orders, QStringLiteral("Blank"), QStringLiteral("''"));
    }) << true << QString();
    // The project has the field as Freight. Refusing freight shows that field names are compared
    // without regard to case.
    QTest::newRow("add a taken name in other case") << Call([=](FEN& f) {
        return f.LoadCustomField(orders, QStringLiteral("freight"), QStringLiteral("1"));
    }) << false << QStringLiteral("already exists");
    QTest::newRow("add an invalid name") << Call([=](FEN& f) {
        return f.LoadCustomField(orders, QStringLiteral("Bad Name"), QStringLiteral("1"));
    }) << false << QStringLiteral("Invalid field name");
    // The two blanks count as no expression at all: the text is judged without its surrounding
    // white space.
    QTest::newRow("add without expression")
        << Call([=](FEN& f) { return f.LoadCustomField(orders, QStringLiteral("X"), QStringLiteral("  ")); })
        << false << QStringLiteral("empty");
    QTest::newRow("add to an unknown object") << Call([=](FEN& f) {
        return f.LoadCustomField(QStringLiteral("Nothing"), QStringLiteral("X"), QStringLiteral("1"));
    }) << false << QStringLiteral("'Nothing' not found");
    // The name is found here, but it belongs to a database field. The refusal is therefore about
    // the kind of field and not about a missing one.
    QTest::newRow("change a database field") << Call([=](FEN& f) {
        return f.ChangeCustomField(orders, QStringLiteral("Freight"), QStringLiteral("1"));
    }) << false << QStringLiteral("not a custom field");
    // OrderYear is the custom field that the standard project already has. Addressing it as
    // orderyear shows that the lookup ignores case.
    QTest::newRow("change") << Call([=](FEN& f) {
        return f.ChangeCustomField(orders, QStringLiteral("orderyear"), QStringLiteral("2024"));
    }) << true << QString();
    // The field being renamed is a custom one, so the call gets past that test and fails on the
    // new name, which OrderDate already holds.
    QTest::newRow("rename to a taken name") << Call([=](FEN& f) {
        return f.RenameCustomField(orders, QStringLiteral("OrderYear"), QStringLiteral("OrderDate"));
    }) << false << QStringLiteral("already exists");
    QTest::newRow("rename a database field") << Call([=](FEN& f) {
        return f.RenameCustomField(orders, QStringLiteral("Freight"), QStringLiteral("Cost"));
    }) << false << QStringLiteral("not a custom field");
    QTest::newRow("unload a database field")
        << Call([=](FEN& f) { return f.UnloadCustomField(orders, QStringLiteral("Freight")); }) << false
        << QStringLiteral("not a custom field");
    QTest::newRow("unload") << Call([=](FEN& f) {
        return f.UnloadCustomField(orders, QStringLiteral("OrderYear"));
    }) << true << QString();
}

// Runs one row's call on a new standard project. A call that succeeds must leave no error and a
// dirty project; one that is refused must give the expected message and leave both the field count
// and the clean state as they were.
void tst_ModelEdits::customFieldCalls()
{
    QFETCH(std::function<bool(FEN&)>, call);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    // Taken before the call and compared only when the call is refused. Successful calls change
    // the count differently: an add raises it, an unload lowers it, and a change or rename keeps
    // it.
    const int fieldsBefore = fen.Project()->table(QStringLiteral("Orders"))->Fields()->Count();
    QCOMPARE(call(fen), ok);
    if (ok) {
        QCOMPARE(fen.ProjErr(), QString());
        // This means something only because the freshly built project is not dirty, which the
        // other branch relies on as well.
        QVERIFY(fen.IsDirty());
    } else {
        QVERIFY2(fen.ProjErr().contains(error), qPrintable(fen.ProjErr()));
        QCOMPARE(fen.Project()->table(QStringLiteral("Orders"))->Fields()->Count(), fieldsBefore);
        QVERIFY(!fen.IsDirty());
    }
}

// Follows one custom field through add, rename and removal, and watches its position and the
// collection's current name on the way. The same fields collection is used throughout, so each
// edit has to show up in it without being fetched again.
void tst_ModelEdits::customFieldLifeCycle()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto fields = fen.Project()->table(QStringLiteral("Orders"))->Fields();
    QVERIFY(fen.LoadCustomField(QStringLiteral("Orders"), QStringLiteral("Total"),
                                QStringLiteral("Freight * 2")));
    const auto total = fields->Item(QStringLiteral("Total"));
    QVERIFY(total);
    QCOMPARE(total->FldSQL(), QStringLiteral("Freight * 2"));
    // Seq() counts from 1, so the index Count() is the last field.
    QCOMPARE(fields->Seq(fields->Count()), total); // appended last
    // A field made by LoadCustomField() starts with FldEdit off.
    QVERIFY(!total->FldEdit());
    // Makes Total the current field, so that the rename and the removal below can be seen to act
    // on curName() too.
    fields->SetItem(QStringLiteral("Total"));
    const int position = fields->positionOf(QStringLiteral("Total"));
    QVERIFY(
        fen.RenameCustomField(QStringLiteral("Orders"), QStringLiteral("Total"), QStringLiteral("Twice")));
    // A rename works in place: the field keeps its position and is not removed and appended again
    // at the end.
    QCOMPARE(fields->positionOf(QStringLiteral("Twice")), position);
    QVERIFY(!fields->Item(QStringLiteral("Total")));
    // The current name follows the rename. If it stayed at Total, it would name a field that no
    // longer exists.
    QCOMPARE(fields->curName(), QStringLiteral("Twice"));
    QVERIFY(fen.UnloadCustomField(QStringLiteral("Orders"), QStringLiteral("Twice")));
    QVERIFY(!fields->FieldExist(QStringLiteral("Twice")));
    // Unloading the current field leaves no current field, rather than moving on to a neighbour.
    QCOMPARE(fields->curName(), QString());
}

// Covers the two kinds of view and the step from one to the other. A custom view keeps its
// statement in TblCustomSQL and a database view in TblSQL, so the conversion has to move the text
// as well as change the type.
void tst_ModelEdits::viewsAndCustomViews()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto db = fen.Project()->DB();
    QVERIFY(fen.LoadCustomView(QStringLiteral("CustomView1"), QStringLiteral("SELECT 1"), true));
    // Looked up in lower case on purpose, because object names are found without regard to case.
    const auto custom = db->TableItem(QStringLiteral("customview1"));
    QCOMPARE(custom->TblType(), QStringLiteral("CUSTOMVIEW"));
    QCOMPARE(custom->TblCustomSQL(), QStringLiteral("SELECT 1"));
    // Reads back the third argument of LoadCustomView(), which was true above.
    QVERIFY(custom->copySettingsRequested());
    QVERIFY(!fen.LoadCustomView(QStringLiteral("CUSTOMVIEW1"), QStringLiteral("SELECT 2"), false));
    QVERIFY(fen.ProjErr().contains(QStringLiteral("already exists")));
    QVERIFY(!fen.LoadCustomView(QStringLiteral("CustomView2"), QString(), false));
    // The empty statement was refused before anything was added, so no half-made object is left
    // behind.
    QVERIFY(!db->TableItem(QStringLiteral("CustomView2")));

    QVERIFY(fen.LoadView(QStringLiteral("View1"), QStringLiteral("SELECT * FROM Orders"), false));
    QCOMPARE(db->TableItem(QStringLiteral("View1"))->TblType(), QStringLiteral("VIEW"));
    QCOMPARE(db->TableItem(QStringLiteral("View1"))->TblSQL(), QStringLiteral("SELECT * FROM Orders"));

    // Converting: the object becomes a view under the database's spelling of its name.
    db->Tables()->SetItem(QStringLiteral("CustomView1"));
    // CustomView1 was made current just before, so this call must change the object, its name and
    // the collection's current name together.
    QVERIFY(fen.ChangeCustomViewToView(QStringLiteral("CustomView1"), QStringLiteral("CUSTOMVIEW1_DB")));
    QVERIFY(!db->TableItem(QStringLiteral("CustomView1")));
    const auto converted = db->TableItem(QStringLiteral("CUSTOMVIEW1_DB"));
    // The very same object is converted and renamed, so a pointer taken before the call still
    // refers to it.
    QCOMPARE(converted, custom);
    QCOMPARE(converted->TblType(), QStringLiteral("VIEW"));
    QCOMPARE(converted->TblSQL(), QStringLiteral("SELECT 1"));
    // The statement has moved to TblSQL, and the custom text is cleared so that it is not held in
    // both places.
    QCOMPARE(converted->TblCustomSQL(), QString());
    QCOMPARE(db->Tables()->curName(), QStringLiteral("CUSTOMVIEW1_DB"));
    QVERIFY(!fen.ChangeCustomViewToView(QStringLiteral("View1"), QStringLiteral("View1")));
    QVERIFY(fen.ProjErr().contains(QStringLiteral("not a custom view")));
    // Here the object is a custom view, but the new name orders belongs to the table Orders in
    // other case. The call is refused and the type stays CUSTOMVIEW.
    QVERIFY(!fen.ChangeCustomViewToView(QStringLiteral("CustomerOrders"), QStringLiteral("orders")));
    QCOMPARE(db->TableItem(QStringLiteral("CustomerOrders"))->TblType(), QStringLiteral("CUSTOMVIEW"));
}

// LoadReport() makes two kinds of object. With a source it builds a report that takes over the
// source's fields, and with an empty source it makes a custom file without fields.
void tst_ModelEdits::reportsAndCustomFiles()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto db = fen.Project()->DB();
    // Counted before the first report is loaded, because loading one also adds its menu item.
    const int menus = fen.Project()->MenuCount();
    QVERIFY(fen.LoadReport(QStringLiteral("Sales"), QStringLiteral("orders")));
    const auto report = db->TableItem(QStringLiteral("Sales"));
    QCOMPARE(report->TblType(), QStringLiteral("REPORT"));
    // The source is kept in the spelling of the call, orders, although the table is called Orders.
    // Code that compares it with a table name has to ignore case.
    QCOMPARE(report->TblRptSrc(), QStringLiteral("orders"));
    const auto source = db->TableItem(QStringLiteral("Orders"));
    QCOMPARE(report->Fields()->Count(), source->Fields()->Count());
    // More than the field names is copied: the link from CustomerID to Customers comes along from
    // the source field.
    QCOMPARE(report->Fields()->Item(QStringLiteral("CustomerID"))->FldTagLnkTbl(),
             QStringLiteral("Customers"));
    QCOMPARE(fen.Project()->MenuCount(), menus + 1);

    QVERIFY(fen.LoadReport(QStringLiteral("Contact"), QString()));
    QCOMPARE(db->TableItem(QStringLiteral("Contact"))->Fields()->Count(), 0);
    // A custom file has no source to follow: synchronising it has nothing to do.
    QVERIFY(fen.SyncReport(QStringLiteral("Contact")));
    QCOMPARE(fen.ProjErr(), QString());
    // An unknown name is an error, unlike a custom file, for which there is simply nothing to
    // synchronise.
    QVERIFY(!fen.SyncReport(QStringLiteral("NoSuchReport")));
    QVERIFY(fen.ProjErr().contains(QStringLiteral("NoSuchReport")));
    QVERIFY(!fen.LoadReport(QStringLiteral("Broken"), QStringLiteral("Nothing")));
    QVERIFY(fen.ProjErr().contains(QStringLiteral("Nothing")));
    // The source is resolved before the report is kept, so an unknown one leaves no object named
    // Broken.
    QVERIFY(!db->TableItem(QStringLiteral("Broken")));
}

// Copying a chart has to carry over everything stored under its name, including what lives outside
// the chart object: scripts, phrases and extension attributes. Deleting the copy has to take
// scripts and attributes away again.
void tst_ModelEdits::chartsAndCopies()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const QString table = QStringLiteral("OrdersByCustomer");
    const auto charts = fen.Project()->table(table)->Charts();
    QVERIFY(fen.LoadChart(QStringLiteral("Second"), table));
    // The standard project already has one chart on this report, OrdersPerCustomer, so the new one
    // is the second.
    QCOMPARE(charts->Count(), 2);
    QCOMPARE(charts->Seq(2)->ChartName(), QStringLiteral("Second"));
    QVERIFY(!fen.LoadChart(QStringLiteral("second"), table));
    QVERIFY(fen.ProjErr().contains(QStringLiteral("already exists")));
    QVERIFY(!fen.LoadChart(QString(), table));

    // The original gets a value in each store before it is copied: typed properties, a free value
    // through SetV(), a script and a phrase. A store that the copy overlooked would show in the
    // checks below.
    const auto original = charts->Item(QStringLiteral("OrdersPerCustomer"));
    original->setChartType(2001);
    original->setChartColorPalette(QStringLiteral("FF0000|00FF00"));
    original->SetV(QStringLiteral("TemplateOption"), QStringLiteral("x"));
    fen.AddCustomScript(QStringLiteral("Client"), QStringLiteral("Chart"), QStringLiteral("Config"),
                        QString(), table, QStringLiteral("OrdersPerCustomer"), QStringLiteral("config code"));
    fen.Project()->Language()->SetChartPhrase(QStringLiteral("de"), table,
                                              QStringLiteral("OrdersPerCustomer"),
                                              QStringLiteral("ChartCaption"), QStringLiteral("Bestellungen"));
    QVERIFY(fen.CopyChart(QStringLiteral("OrdersPerCustomer"), QStringLiteral("Copy"), table));
    const auto copy = charts->Item(QStringLiteral("Copy"));
    QCOMPARE(copy->ChartType(), 2001);
    QCOMPARE(copy->ChartColorPalette(), QStringLiteral("FF0000|00FF00"));
    QCOMPARE(copy->ChartXFldName(), original->ChartXFldName());
    QCOMPARE(copy->GetV(QStringLiteral("TemplateOption")).toString(), QStringLiteral("x"));
    QCOMPARE(charts->Seq(charts->Count()), copy);
    // Nothing in this test sets the attribute. It has to be there under the new chart's name as
    // soon as the copy is made.
    QCOMPARE(fen.GetExtChartAtt(QStringLiteral("@tavrin/chartjs"), table, QStringLiteral("Copy"),
                                QStringLiteral("legend.display")),
             QVariant(true));
    QCOMPARE(fen.GetCustomScript(QStringLiteral("Client"), QStringLiteral("Chart"), QStringLiteral("Config"),
                                 QString(), table, QStringLiteral("Copy")),
             QStringLiteral("config code"));
    QCOMPARE(fen.Project()->Language()->GetChartPhrase(QStringLiteral("de"), table, QStringLiteral("Copy"),
                                                       QStringLiteral("ChartCaption")),
             QStringLiteral("Bestellungen"));
    // Copy exists by now, so COPY is refused as the same name.
    QVERIFY(!fen.CopyChart(QStringLiteral("OrdersPerCustomer"), QStringLiteral("COPY"), table));
    QVERIFY(!fen.CopyChart(QStringLiteral("Nothing"), QStringLiteral("Other"), table));

    // The checks after this ask for the copy's script and extension attribute by name. Left
    // behind, they would attach themselves to a later chart called Copy.
    QVERIFY(charts->Delete(table, QStringLiteral("Copy")));
    QCOMPARE(fen.GetCustomScript(QStringLiteral("Client"), QStringLiteral("Chart"), QStringLiteral("Config"),
                                 QString(), table, QStringLiteral("Copy")),
             QString());
    // An attribute that is not set comes back as an invalid QVariant, which can be told apart from
    // one set to false.
    QVERIFY(!fen.GetExtChartAtt(QStringLiteral("@tavrin/chartjs"), table, QStringLiteral("Copy"),
                                QStringLiteral("legend.display"))
                 .isValid());
}

// Dashboard items are numbered from 1 without gaps, and an index outside that range gives null or
// false.
void tst_ModelEdits::dashboards()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    // The dashboard is built on an object without a source, since its items name their own source
    // tables.
    QVERIFY(fen.LoadReport(QStringLiteral("Board"), QString()));
    const auto board = fen.Project()->table(QStringLiteral("Board"));
    board->setTblReportType(QStringLiteral("dashboard"));
    QVERIFY(board->AddDashboard(QStringLiteral("One"), QStringLiteral("Chart"),
                                QStringLiteral("OrdersByCustomer"), QStringLiteral("OrdersPerCustomer"), 500,
                                400));
    QVERIFY(board->AddDashboard(QStringLiteral("Two"), QStringLiteral("Table"), QStringLiteral("Orders"),
                                QString(), 0, 0));
    QCOMPARE(board->DashboardCount(), 2);
    QCOMPARE(board->DashboardItem(1)->ChartWidth(), 500);
    QCOMPARE(board->DashboardItem(2)->SourceTable(), QStringLiteral("Orders"));
    // With two items the valid indexes are 1 and 2, so 0 and 3 mark both edges.
    QVERIFY(!board->DashboardItem(0));
    QVERIFY(!board->DashboardItem(3));
    QVERIFY(!board->DeleteDashboard(3));
    // Deleting item 1 moves the next one down to 1, so repeating it empties the list. The loop
    // cannot run forever on a refusal, because a failed QVERIFY leaves the function.
    while (board->DashboardCount() >= 1)
        QVERIFY(board->DeleteDashboard(1));
    QCOMPARE(board->DashboardCount(), 0);
}

// Relationships are identified by their master and detail tables and ordered by their Seq numbers.
// The test adds one to the fixture's two, swaps the first two, deletes one and has the numbers
// closed up again.
void tst_ModelEdits::relationships()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto project = fen.Project();
    QCOMPARE(project->MasterDetailCount(), 2);
    QCOMPARE(project->MasterDetailSeq(1)->Seq(), 1);
    QCOMPARE(project->MasterDetailSeq(2)->Seq(), 2);
    QVERIFY(!project->MasterDetailSeq(0));
    QVERIFY(!project->MasterDetailSeq(3));
    // Customers to Orders exists already. The pair is compared without regard to case, so this
    // second one is refused.
    QVERIFY(!project->AddMasterDetail(QStringLiteral("customers"), QStringLiteral("ORDERS")));
    QVERIFY(project->AddMasterDetail(QStringLiteral("Employees"), QStringLiteral("Orders")));
    const auto added = project->MasterDetailItem(QStringLiteral("Employees"), QStringLiteral("Orders"));
    // A new relationship goes to the end: after 1 and 2 it gets 3.
    QCOMPARE(added->Seq(), 3);
    QVERIFY(added->AddRelation(QStringLiteral("EmployeeID"), QStringLiteral("EmployeeID")));
    // The same pair of fields can be added only once to a relationship, while a different pair is
    // accepted next.
    QVERIFY(!added->AddRelation(QStringLiteral("EmployeeID"), QStringLiteral("EmployeeID")));
    QVERIFY(added->AddRelation(QStringLiteral("LastName"), QStringLiteral("Name")));
    QCOMPARE(added->FieldCount(), 2);
    QCOMPARE(added->MasterField(2), QStringLiteral("LastName"));
    QCOMPARE(added->DetailField(2), QStringLiteral("Name"));
    // Field pairs count from 1, and an index past the last of them gives an empty name instead of
    // failing.
    QCOMPARE(added->MasterField(3), QString());

    // Moving down as the relationships panel does: swap Seq numbers, the order follows.
    project->MasterDetailSeq(1)->setSeq(2);
    // At this moment both of the first two relationships hold the number 2. The lookup must still
    // reach Orders to OrderDetails here, or the first one would just get its 1 back and nothing
    // would be swapped.
    project->MasterDetailSeq(2)->setSeq(1);
    QCOMPARE(project->MasterDetailSeq(1)->MasterTable(), QStringLiteral("Orders"));
    // This is the relationship that the swap has put first.
    QVERIFY(fen.DeleteMasterDetail(QStringLiteral("Orders"), QStringLiteral("OrderDetails")));
    QVERIFY(!fen.DeleteMasterDetail(QStringLiteral("Orders"), QStringLiteral("OrderDetails")));
    QVERIFY(!fen.ProjErr().isEmpty());
    // The two that are left had the numbers 2 and 3 before the delete. This call makes them 1 and
    // 2, so that they can be reached by those numbers.
    project->CheckMasterDetailSequence();
    QCOMPARE(project->MasterDetailSeq(1)->Seq(), 1);
    QCOMPARE(project->MasterDetailSeq(2)->Seq(), 2);
    QCOMPARE(project->MasterDetailSeq(2)->DetailTable(), QStringLiteral("Orders"));
}

// Starts from the menu that the engine makes for the standard project, then adds, changes and
// deletes one item by its id. The project and fen.MenuList() show the same items, so an edit made
// through one is visible through the other.
void tst_ModelEdits::menus()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto project = fen.Project();
    // One item per object and one per chart, made by the engine.
    QCOMPARE(project->MenuCount(), project->DB()->TableCount() + 1);
    const auto first = project->MenuItem(1);
    QCOMPARE(first->MenuUrl(), QStringLiteral("Customers"));
    QVERIFY(!first->MenuCustomUrl());
    // Without this flag the loop would also pass if the menu held no chart item at all.
    bool chartItem = false;
    for (int i = 1; i <= project->MenuCount(); ++i) {
        const auto item = project->MenuItem(i);
        if (item->MenuType() == u"Chart") {
            chartItem = true;
            // A chart item's address is the table and the chart name joined by a bar.
            QCOMPARE(item->MenuUrl(), QStringLiteral("OrdersByCustomer|OrdersPerCustomer"));
        }
    }
    QVERIFY(chartItem);

    // Asking for the next id does not reserve it; the id is taken only when AddMenu() is called
    // with it.
    const int id = fen.MenuList()->nextId();
    QVERIFY(!project->MenuHasId(id));
    QVERIFY(project->AddMenu(id, QStringLiteral("Home"), -1, false, QString(), QString(), 8, QString(),
                             QStringLiteral("home"), true, 0, true, 100, QStringLiteral("fa-home"), true));
    QVERIFY(project->MenuHasId(id));
    // Ids are unique, so the second add with the same id is refused even though the text differs.
    QVERIFY(!project->AddMenu(id, QStringLiteral("Again"), -1, false, QString(), QString(), 8, QString(),
                              QString(), true, 0, true, 100, QString(), false));
    // The arguments run in the same order as in AddMenu(), and this call gives a new value for
    // each instead of only those that differ. The third is the parent, the fourth the group flag,
    // the twelfth the show flag and the thirteenth the display order.
    QVERIFY(project->ChangeMenu(id, QStringLiteral("Start"), first->MenuId(), true, QString(), QString(), 0,
                                QStringLiteral("sec"), QStringLiteral("start"), true, 1, false, 200,
                                QString(), false));
    const auto changed = fen.MenuList()->findId(id);
    QCOMPARE(changed->MenuText(), QStringLiteral("Start"));
    QCOMPARE(changed->MenuParentId(), first->MenuId());
    QVERIFY(changed->MenuGroup());
    QVERIFY(!changed->MenuShow());
    QCOMPARE(changed->MenuDisplayOrder(), 200);
    QVERIFY(!project->ChangeMenu(id + 1, QString(), -1, false, QString(), QString(), 0, QString(), QString(),
                                 false, 0, true, 0, QString(), false));
    const int count = fen.MenuList()->Count();
    QVERIFY(fen.MenuList()->DeleteMenu(id));
    QCOMPARE(fen.MenuList()->Count(), count - 1);
    QVERIFY(!fen.MenuList()->DeleteMenu(id));
    QVERIFY(!fen.MenuList()->Item(0));
    // The index counts from 1. The variable still holds the number from before the delete, so it
    // now points one past the last item.
    QVERIFY(!fen.MenuList()->Item(count));
}

// A script is found by all six parts of its ScriptKey, compared without regard to case.
// AddScript() makes an entry only where there is none, while AddCustomScript() also replaces the
// code of an existing one.
void tst_ModelEdits::scripts()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto project = fen.Project();
    const ScriptKey key{QStringLiteral("Client"), QStringLiteral("Field"),
                        QStringLiteral("Events"), QString(),
                        QStringLiteral("Orders"), QStringLiteral("Freight")};
    QVERIFY(!project->ScriptExist(key));
    QVERIFY(!project->ScriptItem(key));
    // The new entry has no code yet; that is set on the item afterwards.
    QVERIFY(project->AddScript(key));
    QVERIFY(!project->AddScript(key));
    project->ScriptItem(key)->setScriptCode(QStringLiteral("onchange"));
    const ScriptKey otherCase{QStringLiteral("client"), QStringLiteral("FIELD"),
                              QStringLiteral("events"), QString(),
                              QStringLiteral("orders"), QStringLiteral("freight")};
    QCOMPARE(project->ScriptItem(otherCase)->ScriptCode(), QStringLiteral("onchange"));
    QCOMPARE(fen.GetCustomScript(QStringLiteral("Client"), QStringLiteral("Field"), QStringLiteral("Events"),
                                 QString(), QStringLiteral("Orders"), QStringLiteral("Freight")),
             QStringLiteral("onchange"));
    // The key is already in use here. The call overwrites the code, where a second AddScript() was
    // refused.
    fen.AddCustomScript(QStringLiteral("Client"), QStringLiteral("Field"), QStringLiteral("Events"),
                        QString(), QStringLiteral("Orders"), QStringLiteral("Freight"),
                        QStringLiteral("replaced"));
    QCOMPARE(project->ScriptItem(key)->ScriptCode(), QStringLiteral("replaced"));
    // A field rename takes its scripts along; the field's delete removes them.
    const auto freight = project->table(QStringLiteral("Orders"))->Fields()->Item(QStringLiteral("Freight"));
    // The rename goes through the general SetV() and not through a rename method, and the scripts
    // still have to follow.
    QVERIFY(freight->SetV(QStringLiteral("FldName"), QStringLiteral("Cost")));
    QVERIFY(!project->ScriptExist(key));
    // For a field's script the last part of the key is the field name, so only that part differs
    // after the rename.
    ScriptKey renamed = key;
    renamed.l2Key = QStringLiteral("Cost");
    QVERIFY(project->ScriptExist(renamed));
    QVERIFY(project->DeleteScript(renamed));
    QVERIFY(!project->DeleteScript(renamed));
}

// Covers the list of extensions and the attributes stored for them at project, table and field
// level. Extension, table, field and attribute names are matched without regard to case.
void tst_ModelEdits::extensions()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto extensions = fen.Project()->Extensions();
    QVERIFY(!extensions->ExtensionExist(QStringLiteral("CAPTCHA")));
    QVERIFY(!extensions->Item(QStringLiteral("CAPTCHA")));
    QVERIFY(
        fen.AddExtension(QStringLiteral("CAPTCHA"), QStringLiteral("File"), QStringLiteral("captcha.xml")));
    QVERIFY(extensions->ExtensionExist(QStringLiteral("captcha")));
    // A newly added extension is off until it is switched on.
    QVERIFY(!extensions->Item(QStringLiteral("CAPTCHA"))->Enabled());
    // Switched on so that the second AddExtension() below can be seen to keep this state.
    extensions->Item(QStringLiteral("CAPTCHA"))->setEnabled(true);
    QVERIFY(
        fen.AddExtension(QStringLiteral("captcha"), QStringLiteral("File"), QStringLiteral("captcha2.xml")));
    // Adding a name that is known already updates the entry: the count stays at 1, the enabled
    // state is kept, and only the manifest file is new.
    QCOMPARE(extensions->Count(), 1);
    QVERIFY(extensions->Item(QStringLiteral("CAPTCHA"))->Enabled());
    QCOMPARE(extensions->Item(QStringLiteral("CAPTCHA"))->ManifestFile(), QStringLiteral("captcha2.xml"));

    const QString ext = QStringLiteral("CAPTCHA");
    QVERIFY(!fen.GetExtProjAtt(ext, QStringLiteral("size")).isValid());
    // The same attribute name gets a different value at each level: 6 for the project, the text
    // table for the table and true for the field. Reading one level in place of another would show
    // at once.
    QVERIFY(fen.SetExtProjAtt(ext, QStringLiteral("size"), 6));
    QVERIFY(fen.SetExtTblAtt(ext, QStringLiteral("Orders"), QStringLiteral("size"), QStringLiteral("table")));
    QVERIFY(fen.SetExtFldAtt(ext, QStringLiteral("Orders"), QStringLiteral("Freight"), QStringLiteral("size"),
                             true));
    QCOMPARE(fen.GetExtProjAtt(ext, QStringLiteral("SIZE")), QVariant(6));
    QCOMPARE(fen.GetExtTblAtt(ext, QStringLiteral("orders"), QStringLiteral("size")),
             QVariant(QStringLiteral("table")));
    QCOMPARE(
        fen.GetExtFldAtt(ext, QStringLiteral("Orders"), QStringLiteral("freight"), QStringLiteral("size")),
        QVariant(true));
    // The table and the project both have a size, yet a field without its own gets none. The
    // levels do not fall back on each other.
    QVERIFY(
        !fen.GetExtFldAtt(ext, QStringLiteral("Orders"), QStringLiteral("OrderID"), QStringLiteral("size"))
             .isValid());
    // An empty value means "not set".
    QVERIFY(fen.SetExtProjAtt(ext, QStringLiteral("size"), QString()));
    QVERIFY(!fen.GetExtProjAtt(ext, QStringLiteral("size")).isValid());
    // An invalid QVariant removes the value just as the empty string did at project level.
    QVERIFY(fen.SetExtTblAtt(ext, QStringLiteral("Orders"), QStringLiteral("size"), QVariant()));
    QVERIFY(!fen.GetExtTblAtt(ext, QStringLiteral("Orders"), QStringLiteral("size")).isValid());
    // An attribute has to belong to an extension, so an empty extension name is refused.
    QVERIFY(!fen.SetExtProjAtt(QString(), QStringLiteral("size"), 1));
}

// Locale texts are kept by name in the order they were saved. The test needs only an empty
// project, so it calls AddProj() instead of building the standard one.
void tst_ModelEdits::locales()
{
    FEN fen;
    fen.AddProj(QStringLiteral("p"));
    QCOMPARE(fen.GetLocales(), QString());
    // A locale that is not there gives an empty text, the same as the empty list above.
    QCOMPARE(fen.LoadLocale(QStringLiteral("fr-FR")), QString());
    QVERIFY(fen.SaveLocale(QStringLiteral("fr-FR"), QStringLiteral("{\"a\":1}")));
    QVERIFY(fen.SaveLocale(QStringLiteral("de-DE"), QStringLiteral("{\"b\":2}")));
    QCOMPARE(fen.GetLocales(), QStringLiteral("fr-FR,de-DE"));
    // The name is found in other case, and the text comes back exactly as it was saved.
    QCOMPARE(fen.LoadLocale(QStringLiteral("FR-fr")), QStringLiteral("{\"a\":1}"));
    QVERIFY(fen.IsDirty());
    QVERIFY(fen.DeleteLocale(QStringLiteral("fr-FR")));
    QVERIFY(!fen.DeleteLocale(QStringLiteral("fr-FR")));
    QCOMPARE(fen.GetLocales(), QStringLiteral("de-DE"));
    // Saving an empty text removes the locale, so the list is empty afterwards.
    QVERIFY(fen.SaveLocale(QStringLiteral("de-DE"), QString()));
    QCOMPARE(fen.GetLocales(), QString());
}

// Sets phrases for fields, the project and a menu item, writes them to a file, takes some out of
// the model and loads the file to bring them back. Files that are damaged, missing or cannot be
// written have to be refused.
void tst_ModelEdits::phrasesAndTheirFiles()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto language = fen.Project()->Language();
    language->SetFieldPhrase(QStringLiteral("de"), QStringLiteral("Orders"), QStringLiteral("Freight"),
                             QStringLiteral("FldCaption"), QStringLiteral("Fracht"));
    // This value has a line break in it. XML readers turn a raw line break inside an attribute
    // into a blank, so a file format has to take care to keep it.
    language->SetFieldPhrase(QStringLiteral("de"), QStringLiteral("Orders"), QStringLiteral("Freight"),
                             QStringLiteral("FldTagCaption1"), QStringLiteral("Seite\n1"));
    language->SetProjectPhrase(QStringLiteral("de"), QStringLiteral("BodyTitle"), QStringLiteral("Laden"));
    language->SetMenuPhrase(QStringLiteral("de"), 3, QStringLiteral("MenuText"),
                            QStringLiteral("Bestellungen"));
    QCOMPARE(language->GetFieldPhrase(QStringLiteral("DE"), QStringLiteral("orders"),
                                      QStringLiteral("FREIGHT"), QStringLiteral("fldcaption")),
             QStringLiteral("Fracht"));
    // There is no French phrase, and the German one is not used in its place.
    QCOMPARE(language->GetFieldPhrase(QStringLiteral("fr"), QStringLiteral("Orders"),
                                      QStringLiteral("Freight"), QStringLiteral("FldCaption")),
             QString());
    // These questions name only the property, without a language or an object, and are true if a
    // phrase for it exists somewhere.
    QVERIFY(language->HasFieldPhrase(QStringLiteral("FldTagCaption1")));
    QVERIFY(!language->HasFieldPhrase(QStringLiteral("FldTagCaption2")));
    // No line above sets a table phrase; this one comes with the standard project.
    QVERIFY(language->HasTablePhrase(QStringLiteral("TblCaption")));
    QVERIFY(language->HasMenuPhrase(QStringLiteral("MenuText")));
    QCOMPARE(language->GetMenuPhrase(QStringLiteral("de"), 3, QStringLiteral("MenuText")),
             QStringLiteral("Bestellungen"));

    const QString file = m_folder + QStringLiteral("/phrases.xml");
    QVERIFY2(fen.SaveLanguagePhrasesToFile(file), qPrintable(fen.ProjErr()));
    // Clears the property for all fields at once, as the check after it shows.
    language->ResetFieldPhrase(QStringLiteral("FldCaption"));
    QVERIFY(!language->HasFieldPhrase(QStringLiteral("FldCaption")));
    language->SetProjectPhrase(QStringLiteral("de"), QStringLiteral("BodyTitle"), QString()); // empty removes
    QVERIFY(!language->HasProjectPhrase(QStringLiteral("BodyTitle")));

    // The caption and the title are gone from the model at this point, so the two checks for them
    // can pass only with what the file brings back.
    QVERIFY2(fen.LoadLanguagePhrasesFromFile(file), qPrintable(fen.ProjErr()));
    QCOMPARE(language->GetFieldPhrase(QStringLiteral("de"), QStringLiteral("Orders"),
                                      QStringLiteral("Freight"), QStringLiteral("FldCaption")),
             QStringLiteral("Fracht"));
    QCOMPARE(language->GetFieldPhrase(QStringLiteral("de"), QStringLiteral("Orders"),
                                      QStringLiteral("Freight"), QStringLiteral("FldTagCaption1")),
             QStringLiteral("Seite\n1"));
    QCOMPARE(language->GetProjectPhrase(QStringLiteral("de"), QStringLiteral("BodyTitle")),
             QStringLiteral("Laden"));

    QFile damaged(m_folder + QStringLiteral("/damaged.xml"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The text stops inside a start tag, so an XML reader reaches the end of the file before the
    // element is complete.
    damaged.write("<vy-phrases><Phrase Kind=\"Table\"");
    damaged.close();
    QVERIFY(!fen.LoadLanguagePhrasesFromFile(damaged.fileName()));
    QVERIFY(fen.ProjErr().contains(QStringLiteral("damaged.xml")));
    QVERIFY(!fen.LoadLanguagePhrasesFromFile(m_folder + QStringLiteral("/missing.xml")));
    // The folders on this path do not exist. Saving does not create them but reports failure.
    QVERIFY(!fen.SaveLanguagePhrasesToFile(m_folder + QStringLiteral("/no/such/folder/p.xml")));
}

// Copies the settings of Orders to two other tables, with the last two flags set the opposite way
// each time. The third argument decides whether relationships come along and the fourth whether
// scripts do.
void tst_ModelEdits::copyTableSettings()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto project = fen.Project();
    const auto source = project->table(QStringLiteral("Orders"));
    const auto target = project->table(QStringLiteral("Employees"));
    source->setTblInlineEdit(true);
    source->setTblRecPerPage(75);
    // The caption and the default flag are set on the source only to show below that they are not
    // copied; they belong to one table alone.
    source->setTblCaption(QStringLiteral("Orders caption"));
    source->setTblDefault(true);
    source->SetV(QStringLiteral("CalendarTitleField"), QStringLiteral("OrderDate"));
    // The extension was never added with AddExtension(). Its attributes are stored all the same.
    fen.SetExtTblAtt(QStringLiteral("ext"), QStringLiteral("Orders"), QStringLiteral("a"), 1);

    // Relationships are wanted here and scripts are not.
    QVERIFY(fen.CopyTableSettings(QStringLiteral("Orders"), QStringLiteral("Employees"), true, false));
    QVERIFY(target->TblInlineEdit());
    QCOMPARE(target->TblRecPerPage(), 75);
    QCOMPARE(target->TblName(), QStringLiteral("Employees"));
    QCOMPARE(target->TblCaption(), QString());
    QVERIFY(!target->TblDefault());
    QCOMPARE(target->TblType(), QStringLiteral("TABLE"));
    QCOMPARE(target->GetV(QStringLiteral("CalendarTitleField")).toString(), QStringLiteral("OrderDate"));
    QCOMPARE(fen.GetExtTblAtt(QStringLiteral("ext"), QStringLiteral("Employees"), QStringLiteral("a")),
             QVariant(1));
    // Each relationship of Orders is repeated with Employees in its place, on whichever side
    // Orders stood. Customers to Orders gives Customers to Employees, and Orders to OrderDetails
    // gives Employees to OrderDetails.
    const auto copied = project->MasterDetailItem(QStringLiteral("Customers"), QStringLiteral("Employees"));
    QVERIFY(copied);
    QCOMPARE(copied->MasterField(1), QStringLiteral("CustomerID"));
    QVERIFY(project->MasterDetailItem(QStringLiteral("Employees"), QStringLiteral("OrderDetails")));
    // Orders has a Row_Inserting script in the standard project, which the second copy below does
    // take over. Here the flag keeps it back.
    QVERIFY(!project->ScriptExist({"Server", "Table", "Row_Inserting", "", "Employees", ""}));

    // The flags are the other way round, so the script arrives and no relationship is made.
    QVERIFY(fen.CopyTableSettings(QStringLiteral("Orders"), QStringLiteral("Products"), false, true));
    QVERIFY(!project->MasterDetailItem(QStringLiteral("Customers"), QStringLiteral("Products")));
    QVERIFY(project->ScriptExist({"Server", "Table", "Row_Inserting", "", "Products", ""}));

    // Source and target are the same table in different case, so copying is refused.
    QVERIFY(!fen.CopyTableSettings(QStringLiteral("Orders"), QStringLiteral("orders"), true, true));
    QVERIFY(!fen.CopyTableSettings(QString(), QStringLiteral("Orders"), true, true));
}

// Copies the settings of one field to a field in another table. What describes the target itself,
// its name, data type and position, has to stay.
void tst_ModelEdits::copyFieldSettings()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto project = fen.Project();
    const auto from = project->table(QStringLiteral("Orders"))->Fields()->Item(QStringLiteral("Freight"));
    const auto to = project->table(QStringLiteral("Products"))->Fields()->Item(QStringLiteral("UnitPrice"));
    from->setFldCaption(QStringLiteral("Shipping"));
    from->setFldFmtType(QStringLiteral("Currency"));
    from->setFldSearch(true);
    QVERIFY(fen.CopyFieldSettings(QStringLiteral("Orders"), QStringLiteral("Freight"),
                                  QStringLiteral("Products"), QStringLiteral("UnitPrice")));
    QCOMPARE(to->FldCaption(), QStringLiteral("Shipping"));
    QCOMPARE(to->FldFmtType(), QStringLiteral("Currency"));
    QVERIFY(to->FldSearch());
    QCOMPARE(to->FldName(), QStringLiteral("UnitPrice"));
    QCOMPARE(to->FldType(), 6); // the data type belongs to the field
    // The position stays as well. Taking over the one from Freight could upset the order of fields
    // in Products.
    QCOMPARE(to->FldSeq(), 3);

    // An empty source field name is accepted and the call succeeds, while a name that does not
    // exist, as in the next call, is an error.
    QVERIFY(fen.CopyFieldSettings(QStringLiteral("Orders"), QString(), QStringLiteral("Products"),
                                  QStringLiteral("Weight")));
    QVERIFY(!fen.CopyFieldSettings(QStringLiteral("Orders"), QStringLiteral("Nothing"),
                                   QStringLiteral("Products"), QStringLiteral("Weight")));
    QVERIFY(!fen.CopyFieldSettings(QStringLiteral("Orders"), QStringLiteral("Freight"),
                                   QStringLiteral("Nothing"), QStringLiteral("Weight")));
}

// Returns the path of the saved file, or an empty string if the report could not be made or the
// file not saved. Callers have to check for that before they use it.
QString tst_ModelEdits::writeReportProject() const
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const QString report = QStringLiteral("OrdersByCustomer");
    // Phrases are stored under the name of the report, so an import that renames the report has to
    // rename them too. There is one for the report and one for a field to cover both kinds.
    fen.Project()->Language()->SetTablePhrase(QStringLiteral("de"), report, QStringLiteral("TblCaption"),
                                              QStringLiteral("Kunden"));
    fen.Project()->Language()->SetFieldPhrase(QStringLiteral("de"), report, QStringLiteral("OrderID"),
                                              QStringLiteral("FldCaption"), QStringLiteral("Nummer"));
    // QVERIFY cannot be used here, because it leaves with a plain return and this function has a
    // value to give back.
    if (!fen.LoadReport(QStringLiteral("Board"), QString()))
        return {};
    const auto board = fen.Project()->table(QStringLiteral("Board"));
    board->setTblReportType(QStringLiteral("dashboard"));
    // The item refers to the report by name, which gives the import a reference to adjust when the
    // report gets another name.
    board->AddDashboard(QStringLiteral("Item1"), QStringLiteral("Chart"), report,
                        QStringLiteral("OrdersPerCustomer"), 500, 400);
    const QString file = m_folder + QStringLiteral("/reports.dov");
    return fen.Save(file) ? file : QString();
}

// The two rows cover the two ways to deal with a report whose name is already taken: import it
// under another name, or replace the one that is there.
void tst_ModelEdits::reportProjectImport_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("charts");
    QTest::addColumn<QString>("imported"); // the name the clashing report gets
    // With only OrdersByCustomer taken the next free name ends in 1. The test then occupies that
    // name as well and expects the one after it.
    QTest::newRow("clash gets the next free name") << false << true << "OrdersByCustomer1";
    QTest::newRow("update replaces, without charts") << true << false << "OrdersByCustomer";
}

// Imports the file from writeReportProject() into a project that already has a report of the same
// name. Fields, charts, phrases and the dashboard's reference must all end up under the name the
// report gets. At the end, two files that cannot be imported must leave the object count alone.
void tst_ModelEdits::reportProjectImport()
{
    QFETCH(bool, update);
    QFETCH(bool, charts);
    QFETCH(QString, imported);
    const QString file = writeReportProject();
    QVERIFY(!file.isEmpty());

    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    const auto tables = fen.Project()->DB()->Tables();
    if (!update)
        QVERIFY(fen.LoadReport(QStringLiteral("OrdersByCustomer1"), QString())); // taken as well
    // Counted after the extra report was loaded, so that one is not part of the difference. With
    // an update the report is replaced and only Board is new, which makes one more object;
    // otherwise the renamed report and Board make two.
    const int before = tables->Count();
    // The import takes its options from variables of the FEN and not from arguments, so they have
    // to be set before the call.
    fen.SetV(QStringLiteral("UpdateReportProject"), update);
    fen.SetV(QStringLiteral("ImportReportCharts"), charts);
    fen.SetV(QStringLiteral("ReportProjectFolder"), m_folder);
    QVERIFY(fen.ImportReportProj(file));
    // OrdersByCustomer and OrdersByCustomer1 are both taken in this case, so the next free name is
    // OrdersByCustomer2.
    if (!update)
        imported = QStringLiteral("OrdersByCustomer2");
    // The custom file of the report project stays behind; the report and the dashboard come.
    QCOMPARE(tables->Count(), before + (update ? 1 : 2));
    const auto report = tables->find(imported);
    QVERIFY(report);
    QCOMPARE(report->TblRptSrc(), QStringLiteral("Orders"));
    QCOMPARE(report->Fields()->Count(), fen.Project()->table(QStringLiteral("Orders"))->Fields()->Count());
    // In the update row the replaced report had a chart before. The count of 0 shows that it does
    // not survive when charts are left out.
    QCOMPARE(report->Charts()->Count(), charts ? 1 : 0);
    QCOMPARE(fen.Project()->Language()->GetTablePhrase(QStringLiteral("de"), imported,
                                                       QStringLiteral("TblCaption")),
             QStringLiteral("Kunden"));
    QCOMPARE(fen.Project()->Language()->GetFieldPhrase(
                 QStringLiteral("de"), imported, QStringLiteral("OrderID"), QStringLiteral("FldCaption")),
             QStringLiteral("Nummer"));
    const auto board = tables->find(QStringLiteral("Board"));
    QVERIFY(board);
    QCOMPARE(board->TblReportType(), QStringLiteral("dashboard"));
    QCOMPARE(board->DashboardCount(), 1);
    // The file says OrdersByCustomer. After a rename the dashboard has to point to
    // OrdersByCustomer2, or it would show the project's own report.
    QCOMPARE(board->DashboardItem(1)->SourceTable(), imported);
    // Only an update ties the project to the report project: its path, made of the folder variable
    // and the file name, is stored and there is no message. Otherwise the path stays empty, and
    // ProjErr() holds a notice about the new name although the import returned true.
    if (update) {
        QCOMPARE(fen.ProjErr(), QString());
        QCOMPARE(fen.Project()->AppRelatedProject(), QDir(m_folder).filePath(QStringLiteral("reports.dov")));
    } else {
        QCOMPARE(fen.ProjErr(),
                 QStringLiteral("Report 'OrdersByCustomer' was imported as 'OrdersByCustomer2': "
                                "the project already has an object of that name."));
        QCOMPARE(fen.Project()->AppRelatedProject(), QString());
    }

    // A file that is no project changes nothing.
    const QString broken = m_folder + QStringLiteral("/broken.dov");
    QFile output(broken);
    QVERIFY(output.open(QIODevice::WriteOnly));
    output.write("<not a project");
    output.close();
    // Counted again after the successful import, so that the two failing ones are measured against
    // the present state.
    const int count = tables->Count();
    QVERIFY(!fen.ImportReportProj(broken));
    QVERIFY(fen.ProjErr().contains(broken));
    QVERIFY(!fen.ImportReportProj(m_folder + QStringLiteral("/missing.dov")));
    QCOMPARE(tables->Count(), count);
}

// A project can name a report project that is imported while it loads, but only if the
// ImportReportProject variable is set. The test loads the same file without and with the variable,
// and then loads the report project itself.
void tst_ModelEdits::relatedReportProjectOnLoad()
{
    const QString reports = writeReportProject();
    QVERIFY(!reports.isEmpty());
    // A project that names its report project, relative to its own folder.
    FEN writer;
    FixtureBuilder::buildStandardProject(writer);
    writer.Project()->setAppRelatedProject(QStringLiteral("reports.dov"));
    const QString project = m_folder + QStringLiteral("/shop.lum");
    QVERIFY(writer.Save(project));

    // Without the import variable the project loads as it is.
    FEN fen;
    // Load() is given an empty project to fill; variables set on it before the load are what the
    // import sees.
    fen.AddProj(QString());
    QVERIFY(fen.Load(project, false));
    QVERIFY(!fen.Project()->table(QStringLiteral("Board")));

    // With it, the options set on the empty project reach the import.
    fen.AddProj(QString());
    fen.SetV(QStringLiteral("ImportReportProject"), true);
    // UpdateReportProject is not set, so the clashing report comes in under a new name.
    // OrdersByCustomer1 is still free in this project, unlike in the direct import above.
    fen.SetV(QStringLiteral("ImportReportCharts"), false);
    QVERIFY(fen.Load(project, false));
    QCOMPARE(fen.ProjErr(), QString());
    QVERIFY(fen.Project()->table(QStringLiteral("Board")));
    QCOMPARE(fen.Project()->table(QStringLiteral("OrdersByCustomer1"))->Charts()->Count(), 0);
    // During a load the notice about the new name goes to the project's ProjErrDb(), while
    // ProjErr() stays empty as checked before.
    QVERIFY(fen.Project()->ProjErrDb().contains(QStringLiteral("OrdersByCustomer1")));

    // The report project itself opens as a project.
    fen.AddProj(QString());
    fen.SetV(QStringLiteral("ImportReportProject"), true);
    // The report project is opened directly with the variable set. Board is its own object here
    // and does not come from an import.
    QVERIFY(fen.Load(reports, false));
    QVERIFY(fen.Project()->table(QStringLiteral("Board")));
    // The variable keeps its value through the load.
    QCOMPARE(fen.GetV(QStringLiteral("ImportReportProject")).toBool(), true);
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The moc file has to
// be included after the class because Q_OBJECT is used in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_ModelEdits)
#include "tst_modeledits.moc"
