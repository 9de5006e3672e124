// The dashboard report dialog and its commands on the engine of the build with the gridfixture
// project and charts added to it, in an offscreen main window whose dialogs the test answers: the
// offered items, adding and editing into the engine and the saved project, stored items beyond the
// offered ones, the close checks and a refused report.

#include "reportwindowfixture.h"

#include "reports/frmdashboard.h"

#include "screenshot.h"
#include "testservers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

using namespace tavrin;
using reporttest::childTexts;
using reporttest::comboItems;

namespace {

// Drives the row through its widgets as typing would. An item text is either a table name or
// "table|chart", and a blank or null text empties the box it is given to.
void setRow(TfrmDashboard& dialog, int row, const QString& item, const QString& width, const QString& height)
{
    dialog.itemBox(row)->setCurrentText(item);
    dialog.widthBox(row)->setText(width);
    dialog.heightBox(row)->setText(height);
}

} // namespace

// One fixture serves the whole class: prepare() runs once, start() before each test and finish()
// at the end, while the window is dropped after each test. A test may therefore change the project
// freely, but it must take what it needs from init() and not from the test before it.
class TestDashboardReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { m_run.window.reset(); }
    void cleanupTestCase() { m_run.finish(); }

    void itemPlans();
    void addAndEditRoundTrip();
    void offeredItems();
    void storedItemsBeyondTheOffer();
    void closeChecks_data();
    void closeChecks();
    void refusedReport();
    void generatedPages();

private:
    // Flattens the stored items of a dashboard, read from the engine and not from the dialog, into
    // "name/type/table/chart/width/height". A table item has no chart, so its text shows two
    // slashes in a row: "Item1/Table/Sales//300/0".
    QStringList items(const QString& name) const
    {
        QStringList texts;
        const auto report = m_run.table(name);
        // The engine numbers dashboard items from 1, so the loop includes the count itself.
        for (int index = 1; index <= report.DashboardCount(); ++index) {
            const auto item = report.DashboardItem(index);
            texts.append(QStringList{item.Name(), item.Type(), item.SourceTable(), item.SourceChart(),
                                     QString::number(item.ChartWidth()), QString::number(item.ChartHeight())}
                             .join(u'/'));
        }
        return texts;
    }

    reporttest::ReportWindow m_run;
};

void TestDashboardReport::initTestCase()
{
    QString failure;
    // A failure here stops Qt Test from running the test functions at all, so the fixture's own
    // text is the one clue printed.
    QVERIFY2(m_run.prepare(QStringLiteral("dashboard"), &failure), qPrintable(failure));
}

void TestDashboardReport::init()
{
    m_run.start();
    // Both charts hang on Orders. With Sales and Pivot they make the four entries the dialog
    // offers by default, and the row counts expected below depend on that number.
    QVERIFY(m_run.fen.LoadChart(QStringLiteral("Chart1"), QStringLiteral("Orders")));
    QVERIFY(m_run.fen.LoadChart(QStringLiteral("Chart2"), QStringLiteral("Orders")));
}

void TestDashboardReport::itemPlans()
{
    // Four grid rows give three plans. The row with a blank item is dropped despite its sizes and
    // uses up no number, so the row after it becomes Item2. A bar makes the entry a chart even
    // when nothing follows it ("A|"), a part after the second is ignored, and a size of "" or "x"
    // reads as 0.
    QStringList plans;
    for (const DashboardItemPlan& plan : dashboardItemPlans(
             {{"Sales", "300", ""}, {"", "5", "5"}, {"Orders|Chart1|x", "", "40"}, {"A|", "x", ""}}))
        plans.append(QStringList{plan.name, plan.type, plan.table, plan.chart, QString::number(plan.width),
                                 QString::number(plan.height)}
                         .join(u'/'));
    QCOMPARE(plans, (QStringList{"Item1/Table/Sales//300/0", "Item2/Chart/Orders/Chart1/0/40",
                                 "Item3/Chart/A//0/0"}));
}

void TestDashboardReport::addAndEditRoundTrip()
{
    // The lambda runs while the command is still inside its modal dialog, so what it sees is
    // copied to locals and compared once the command has returned.
    int rows = 0;
    QString caption;
    m_run.answer<TfrmDashboard>([&](TfrmDashboard& dialog) {
        rows = dialog.rowCount();
        caption = dialog.windowTitle() + u'|' + dialog.cbType()->currentText();
        // The blanks around the name must be gone from the engine, the tree and the object list;
        // the lookups further down use "Dash" without them.
        dialog.edName()->setText(QStringLiteral("  Dash  "));
        dialog.cbType()->setCurrentText(QStringLiteral("Horizontal"));
        setRow(dialog, 0, QStringLiteral("Sales"), QStringLiteral("300"), QString());
        // Chart2 is put here first and blanked again below, while row 3 names it too. The finished
        // grid thus has a hole in its second row, and the chart is stored once, from the later
        // row.
        setRow(dialog, 1, QStringLiteral("Orders|Chart2"), QStringLiteral("1"), QStringLiteral("1"));
        setRow(dialog, 2, QStringLiteral("Orders|Chart1"), QStringLiteral("200"), QStringLiteral("100"));
        setRow(dialog, 3, QStringLiteral("Orders|Chart2"), QString(), QString());
        // Blanking the item leaves "1" in both size boxes, which shows that a row counts by its
        // item and not by its sizes.
        setRow(dialog, 1, QString(), QStringLiteral("1"), QStringLiteral("1"));
        keepScreenshot(dialog, QStringLiteral("dashboard-dialog.png"), 100);
        dialog.accept();
    });
    m_run.commands().dxBarBtnAddReportDClick();
    QVERIFY2(m_run.window->prompter.messages().isEmpty(),
             qPrintable(m_run.window->prompter.messages().join(u'\n')));
    // In add mode every offered entry has a row, a current table or not.
    QCOMPARE(rows, 4);
    // The dialog opened with a free default name and a type already chosen, before the lambda
    // changed either.
    QCOMPARE(caption, QStringLiteral("Dashboard - Dashboard1|Vertical"));
    // Created, listed and selected under the trimmed name.
    QVERIFY(m_run.table(QStringLiteral("Dash")));
    // The engine keeps both type texts in lower case, although the combo box shows "Horizontal".
    QCOMPARE(m_run.table(QStringLiteral("Dash")).TblReportType(), QStringLiteral("dashboard"));
    QCOMPARE(m_run.table(QStringLiteral("Dash")).TblDashboardType(), QStringLiteral("horizontal"));
    QCOMPARE(m_run.window->pane->TreeView1()->currentItem()->text(0), QStringLiteral("Dash"));
    QVERIFY(m_run.window->form->state().projectObjects.contains(QStringLiteral("Dash")));
    QCOMPARE(nodeImage(m_run.reportNode(QStringLiteral("Dash"))), 127);
    // Row 2 emptied: three items numbered without a gap; an empty size is 0.
    QCOMPARE(items(QStringLiteral("Dash")),
             (QStringList{"Item1/Table/Sales//300/0", "Item2/Chart/Orders/Chart1/200/100",
                          "Item3/Chart/Orders/Chart2/0/0"}));

    // Saved and reopened, Edit Report shows the items; OK without a change keeps the file as it was.
    m_run.saveAndReopen();
    // The bytes are taken before the edit, because the later Save writes over the same file and
    // would destroy the copy to compare with.
    const QByteArray saved = reporttest::fileBytes(m_run.saved);
    // Edit Report acts on the report selected in the tree, so this has to come before
    // editReport().
    m_run.selectReport(QStringLiteral("Dash"));
    QStringList shown;
    m_run.answer<TfrmDashboard>([&](TfrmDashboard& dialog) {
        shown << dialog.windowTitle() << dialog.cbType()->currentText();
        for (int row = 0; row < dialog.rowCount(); ++row)
            shown << dialog.itemBox(row)->currentText() + u'/' + dialog.widthBox(row)->text() + u'/' +
                         dialog.heightBox(row)->text();
        dialog.accept();
    });
    m_run.editReport();
    // Three stored items still open in four rows, one for each offered entry, so the last row is
    // blank and reads "//". A size left empty when the report was added comes back as "0".
    QCOMPARE(shown, (QStringList{"Dashboard - Dash", "Horizontal", "Sales/300/0", "Orders|Chart1/200/100",
                                 "Orders|Chart2/0/0", "//"}));
    QVERIFY(m_run.fen.Save(m_run.saved));
    QCOMPARE(reporttest::fileBytes(m_run.saved), saved);

    // Renamed (only the letter case) and retyped: the items are rebuilt in grid order.
    m_run.answer<TfrmDashboard>([](TfrmDashboard& dialog) {
        dialog.edName()->setText(QStringLiteral("DASH"));
        dialog.cbType()->setCurrentText(QStringLiteral("Custom"));
        dialog.itemBox(0)->setCurrentText(QString());
        dialog.accept();
    });
    m_run.editReport();
    QVERIFY2(m_run.window->prompter.messages().isEmpty(),
             qPrintable(m_run.window->prompter.messages().join(u'\n')));
    // The name is read back from the object found, so the exact letters are checked and not just
    // that a lookup succeeded.
    QCOMPARE(m_run.table(QStringLiteral("DASH")).TblName(), QStringLiteral("DASH"));
    QCOMPARE(m_run.table(QStringLiteral("DASH")).TblDashboardType(), QStringLiteral("custom"));
    QVERIFY(childTexts(m_run.window->pane->groupNode(group::Reports)).contains(QStringLiteral("DASH")));
    QCOMPARE(items(QStringLiteral("DASH")),
             (QStringList{"Item1/Chart/Orders/Chart1/200/100", "Item2/Chart/Orders/Chart2/0/0"}));
}

void TestDashboardReport::offeredItems()
{
    // A summary report not shown as a report offers only its charts, an object not generated
    // nothing, a dashboard never anything.
    QVERIFY(m_run.fen.LoadChart(QStringLiteral("Trend"), QStringLiteral("Sales")));
    m_run.table(QStringLiteral("Sales")).setTblShowReport(false);
    QVERIFY(m_run.fen.LoadChart(QStringLiteral("Hidden"), QStringLiteral("Lines")));
    m_run.table(QStringLiteral("Lines")).setTblGen(false);
    QVERIFY(m_run.fen.LoadReport(QStringLiteral("Board"), QString()));
    m_run.table(QStringLiteral("Board")).setTblReportType(QStringLiteral("dashboard"));
    QVERIFY(m_run.fen.LoadChart(QStringLiteral("Own"), QStringLiteral("Board")));
    QStringList offered;
    QList<int> images;
    // The lambda just reads the lists and does not call accept(), since nothing is to be stored. A
    // check that fails inside it leaves the lambda, not the test function, so the comparisons
    // after the command still run.
    m_run.answer<TfrmDashboard>([&](TfrmDashboard& dialog) {
        offered = comboItems(dialog.itemBox(0));
        // Every entry but the blank one shows its picture.
        for (int index = 1; index < dialog.itemBox(0)->count(); ++index)
            QVERIFY(!dialog.itemBox(0)->itemIcon(index).isNull());
        // Entries has no element for the blank line at the top of the combo box: five texts stand
        // against four pictures, and combo index 1 is Entries index 0.
        for (const TfrmDashboard::Entry& entry : std::as_const(dialog.Entries))
            images.append(entry.image);
    });
    m_run.commands().dxBarBtnAddReportDClick();
    QCOMPARE(offered, (QStringList{"", "Orders|Chart1", "Orders|Chart2", "Sales|Trend", "Pivot"}));
    QCOMPARE(images, (QList<int>{101, 101, 101, 103}));
}

void TestDashboardReport::storedItemsBeyondTheOffer()
{
    // Five stored items against four offered entries, one naming a chart that no longer exists:
    // each gets a row and all five survive OK.
    QVERIFY(m_run.fen.LoadReport(QStringLiteral("Board"), QString()));
    // A handle onto the engine's object: its setters write through although the variable is const,
    // and the items added below land in the same report.
    const auto board = m_run.table(QStringLiteral("Board"));
    board.setTblReportType(QStringLiteral("dashboard"));
    board.setTblDashboardType(QStringLiteral("vertical"));
    // A bar marks a chart source, as in the dialog. Deleting a chart is imitated by storing the
    // name "Gone", which Orders does not have.
    const QStringList sources{"Sales", "Pivot", "Orders|Chart1", "Orders|Gone", "Orders|Chart2"};
    for (int index = 0; index < sources.size(); ++index) {
        const QStringList parts = sources.at(index).split(u'|');
        // The widths run from 10 to 50, so each item can be told apart after the round trip. For
        // index 3 this stores Item4, Chart, Orders, Gone, 40, 0. value(1) yields an empty chart
        // name for a table, where at(1) would be out of range.
        QVERIFY(board.AddDashboard(QStringLiteral("Item%1").arg(index + 1),
                                   parts.size() > 1 ? QStringLiteral("Chart") : QStringLiteral("Table"),
                                   parts.at(0), parts.value(1), 10 * (index + 1), 0));
    }
    m_run.saveAndReopen();
    m_run.selectReport(QStringLiteral("Board"));
    int rows = 0;
    m_run.answer<TfrmDashboard>([&rows](TfrmDashboard& dialog) {
        rows = dialog.rowCount();
        dialog.accept();
    });
    m_run.editReport();
    // One row more than the dialog offers entries, so the grid grows with the stored items; with
    // fewer items than entries it stays at four rows.
    QCOMPARE(rows, 5);
    QCOMPARE(
        items(QStringLiteral("Board")),
        (QStringList{"Item1/Table/Sales//10/0", "Item2/Table/Pivot//20/0", "Item3/Chart/Orders/Chart1/30/0",
                     "Item4/Chart/Orders/Gone/40/0", "Item5/Chart/Orders/Chart2/50/0"}));
}

void TestDashboardReport::closeChecks_data()
{
    // An empty message marks a row where the dialog has to close. "sales " clashes with Sales once
    // it is trimmed and compared without case, and the message quotes the trimmed text.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::newRow("blank name") << "   " << true << "Please enter report name."
                                << "edName";
    QTest::newRow("taken name") << "sales " << true << "\"sales\" already exists."
                                << "edName";
    QTest::newRow("no type") << "Dash" << false << "Please select Dashboard type."
                             << "cbType";
    QTest::newRow("own name, other case") << "DASHBOARD1" << true << ""
                                          << "";
}

void TestDashboardReport::closeChecks()
{
    QFETCH(QString, name);
    QFETCH(bool, typed);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    ScriptedPrompter prompter;
    // The dialog is built directly, without the command around it, on the window's real object
    // list so that "sales" meets an existing name. It gets its own prompter, which keeps the
    // messages of each data row apart.
    TfrmDashboard dialog(m_run.window->form->state().projectObjects, nullptr, &prompter);
    dialog.ReportName = QStringLiteral("Dashboard1");
    dialog.IsAdd = true;
    // The fields and the type are set before prepare(), as a caller would do. prepare() picks no
    // type itself, which is what lets the "no type" row reach its message.
    if (typed)
        dialog.cbType()->setCurrentText(QStringLiteral("Vertical"));
    dialog.prepare();
    // show() instead of exec() keeps control here, so accept() can be called directly and its
    // outcome inspected.
    dialog.show();
    dialog.edName()->setText(name);
    dialog.accept();
    QCOMPARE(prompter.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // Rejected is also the result a dialog starts with, so a refused accept() is recognised by the
    // value staying as it was.
    QCOMPARE(dialog.result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (!message.isEmpty())
        QCOMPARE(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), focused);
    else
        QCOMPARE(dialog.ReportName, name.trimmed());
}

void TestDashboardReport::refusedReport()
{
    // The engine already holds the name when OK returns: its error, and nothing joins the tree.
    const int before = m_run.window->form->state().projectObjects.count();
    // The order matters: accept() has to pass the dialog's checks while the name is still free,
    // and then the engine takes the name before the command goes on to create the report.
    m_run.answer<TfrmDashboard>([this](TfrmDashboard& dialog) {
        dialog.accept();
        QVERIFY(m_run.fen.LoadReport(QStringLiteral("Dashboard1"), QStringLiteral("Orders")));
    });
    m_run.commands().dxBarBtnAddReportDClick();
    QCOMPARE(m_run.window->prompter.messages(MsgKind::Error),
             QStringList{"Object 'Dashboard1' already exists."});
    // The count stays the same although the engine holds one more object, because that report was
    // loaded past the window.
    QCOMPARE(m_run.window->form->state().projectObjects.count(), before);
    QVERIFY(
        !childTexts(m_run.window->pane->groupNode(group::Reports)).contains(QStringLiteral("Dashboard1")));
    // The report already there was not turned into a dashboard by the refused command.
    QCOMPARE(m_run.table(QStringLiteral("Dashboard1")).TblReportType(), QString());
}

void TestDashboardReport::generatedPages()
{
    // The generator runs on node. A developer's machine without it skips the test, while under CI
    // the same gap is a failure, so the check cannot drop out unnoticed.
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
        if (testRunsUnderCi())
            QFAIL("node is missing under CI");
        QSKIP("node is missing");
    }
    // A crosstab with two row headings, a month column and two values, on a custom dashboard with
    // the crosstab and a chart: both pages of the generated site show their layout.
    const auto pivot = m_run.table(QStringLiteral("Pivot"));
    // The row IDs decide the order of the headings: Customer comes out before Paid although it is
    // set second.
    pivot.Fields().Item(QStringLiteral("Paid")).setFldRowID(2);
    pivot.Fields().Item(QStringLiteral("Customer")).setFldRowID(1);
    pivot.Fields().Item(QStringLiteral("Shipped")).setFldColumnID(1);
    pivot.Fields().Item(QStringLiteral("Shipped")).setFldColumnDateType(QStringLiteral("m"));
    // Fields and types are two lists matched by position: Amount goes with SUM and Notes with
    // COUNT, so a change to one list needs the same change in the other.
    pivot.setCrosstabSummaryFields(QStringLiteral("Amount||Notes"));
    pivot.setCrosstabSummaryTypes(QStringLiteral("SUM||COUNT"));
    m_run.answer<TfrmDashboard>([](TfrmDashboard& dialog) {
        dialog.cbType()->setCurrentText(QStringLiteral("Custom"));
        // Each item gets one size and leaves the other blank, so the page must show a single style
        // property for each of them.
        setRow(dialog, 0, QStringLiteral("Pivot"), QStringLiteral("640"), QString());
        setRow(dialog, 1, QStringLiteral("Orders|Chart2"), QString(), QStringLiteral("300"));
        dialog.accept();
    });
    m_run.commands().dxBarBtnAddReportDClick();
    QVERIFY(m_run.table(QStringLiteral("Dashboard1")));

    const QString out = QDir(panetest::scratchFolder()).filePath(QStringLiteral("dashboard-site"));
    // Pages left from an earlier run would otherwise satisfy the checks even if nothing were
    // generated now.
    QDir(out).removeRecursively();
    const QString source = qEnvironmentVariable("TAVRIN_SOURCE_DIR");
    m_run.fen.Project().setTemplate(source + QStringLiteral("/template/aspnetcore"));
    m_run.fen.Project().setDestination(out);
    const QString script = m_run.fen.GenScript();
    // The text returned is the script node is given below; an empty one means failure, with the
    // reason in ProjErr().
    QVERIFY2(!script.isEmpty(), qPrintable(m_run.fen.ProjErr()));
    QProcess node;
    node.start(QStringLiteral("node"), {source + QStringLiteral("/template/core/tavrin.js"), script});
    // False if node did not start or was still running after 60 seconds; the exit code has a
    // meaning only once the process has finished.
    QVERIFY(node.waitForFinished(60000));
    QCOMPARE(node.exitCode(), 0);
    const auto page = [&out](const QString& object) {
        return QString::fromUtf8(
            reporttest::fileBytes(out + QStringLiteral("/Views/") + object + QStringLiteral("/List.cshtml")));
    };
    const QString crosstab = page(QStringLiteral("Pivot"));
    // The headings are searched as one piece of text, line breaks and indent included, so their
    // order and adjacency are checked too. The column heading is an empty cell that carries its
    // field and the interval "m".
    QVERIFY2(crosstab.contains(QStringLiteral("<th data-row=\"Customer\">Customer</th>\n    "
                                              "<th data-row=\"Paid\">Paid</th>\n    "
                                              "<th data-column=\"Shipped\" data-interval=\"m\"></th>")),
             qPrintable(crosstab));
    QVERIFY(crosstab.contains(QStringLiteral("value SUM(Amount)")) &&
            crosstab.contains(QStringLiteral("value COUNT(Notes)")));
    const QString dashboard = page(QStringLiteral("Dashboard1"));
    // The block runs from the opening to the closing tag, so an extra item, another order or a
    // "0px" for a blank size would break the match.
    QVERIFY2(dashboard.contains(QStringLiteral("<div class=\"dashboard dashboard-custom\">\n"
                                               "  <div class=\"dashboard-item\" data-type=\"Table\" "
                                               "data-table=\"Pivot\" style=\"width: 640px;\"></div>\n"
                                               "  <div class=\"dashboard-item\" data-type=\"Chart\" "
                                               "data-table=\"Orders\" data-chart=\"Chart2\" "
                                               "style=\"height: 300px;\"></div>\n</div>")),
             qPrintable(dashboard));
}

QTEST_MAIN(TestDashboardReport)
#include "tst_dashboardreport.moc"
