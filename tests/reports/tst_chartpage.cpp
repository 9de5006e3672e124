// The Charts page of the window over the engine of the build with the gridfixture project: the chart
// list and its commands, the show toggle, the inspector's rows and write-back, CheckCharts, the
// drill-down row, the Chart.js options from a manifest in a test working folder, and the crosstab
// field predicates and field-property reader the page relies on.

#include "gridtestsupport.h"

#include "app/frmcodeeditor.h"
#include "app/reportsarea.h"
#include "database/pane/objectkinds.h"
#include "reports/chartrules.h"
#include "reports/frmchartfields.h"
#include "reports/frmdrilldown.h"
#include "reports/frmpalette.h"
#include "widgets/verticalgrid.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace tavrin;
using qelvo20::client::EngineChart;
using qelvo20::client::EngineTable;
using widgets::VerticalGrid;

// Drives the Charts page of a real main window against a loaded project and compares what the page
// shows with what the engine stores after each step. A test usually creates charts through
// addChart, brings the page up with showCharts, acts through edit, click or pressButton, and then
// reads the engine and the grid rows. The tests share one harness, m_grids: it starts once, and
// the fixture project is opened before and closed after each test function and each data row.
// Dialogs do not wait for a user; a test puts a function in runDialog that fills the dialog in and
// returns its result. Messages collect in the prompter, which showCharts empties, so expected
// messages are checked after that call.
class TestChartPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fieldPredicates_data();
    void fieldPredicates();
    void chartList();
    void showToggle();
    void typeRows();
    void writeBack();
    void renameKeepsReferences();
    void configuration();
    void seriesAndPalette();
    void checkCharts();
    void drillDown();
    void chartJsOptions();
    void brokenManifestReadOnce();
    void floatOptionsThroughEditor();
    void colourRowsThroughEditor();
    void typeListThroughEditor();
    void seriesDialogKeepsSeries();
    void emptySeriesField_data();
    void emptySeriesField();
    void unknownObjectClearsLists();
    void summaryDefault_data();
    void summaryDefault();
    void screenshot();

private:
    // Looked up through the window on each call, so no test holds on to an area across a reopened
    // project.
    ReportsArea& area() const { return m_grids.window->form->reports(); }
    EngineTable table(const QString& name) const { return m_grids.fen.Project().DB().Tables().Item(name); }
    // By position, so that reading does not move the current chart.
    EngineChart chart(const QString& tableName, const QString& name) const;
    void showCharts(const QString& tableName);
    QStringList nodes() const;
    // Searches the inspector alone; rows of Chart.js options are found through vgChartAdvanced().
    // An unknown name gives no row, so check the result before using it where that can happen, as
    // edit does.
    QTreeWidgetItem* row(const QString& name) const { return area().inspChart()->findRow(name); }
    // Edits a shown row as the user does: through its own cell editor on the shown window (a list
    // item picked, text or a number typed over the old one), a check box by its check state.
    void edit(const QString& name, const QVariant& value);
    bool shown(const QString& name) const { return VerticalGrid::isRowVisible(row(name)); }
    // Gives the name of the row that holds this one, or an empty string for a top-level row.
    // typeRows uses it to see under which axis a field row has been placed.
    QString parentOf(const QString& name) const
    {
        return row(name)->parent() ? VerticalGrid::rowName(row(name)->parent()) : QString();
    }
    void click(const QString& command) { area().command(command)->trigger(); }
    // The row's button, as a click on it.
    void pressButton(const QString& name) { area().inspChart()->pressButton(row(name), 0); }
    void addChart(const QString& tableName, const QString& name, int type);
    // Opens the row's own cell editor on the shown window.
    QWidget* openEditor(VerticalGrid* grid, QTreeWidgetItem* target);
    // A working folder with an enabled Chart.js extension whose manifest holds these attributes.
    QString useManifest(QTemporaryDir& working, const QString& attributes);
    // The menu items whose URL is this one (the engine adds one per chart).
    int menuCount(const QString& url) const
    {
        // The engine's lists count from 1, here and in the other loops over menus and charts, so
        // the last valid position is Count() itself.
        const qelvo20::client::EngineMenus menus = m_grids.fen.MenuList();
        int count = 0;
        for (int i = 1; i <= menus.Count(); ++i)
            count += menus.Item(i).MenuUrl() == url ? 1 : 0;
        return count;
    }

    // One harness for the whole class: start and stop run once, open and close run around each
    // test.
    gridtest::GridTest m_grids;
};

void TestChartPage::initTestCase()
{
    QString failure;
    QVERIFY2(m_grids.start(&failure), qPrintable(failure));
}

// Pairs with the start in initTestCase; Qt Test calls it once, after the last cleanup.
void TestChartPage::cleanupTestCase()
{
    m_grids.stop();
}

void TestChartPage::init()
{
    // Reopening the fixture drops the charts and field settings of the test before, so tests may
    // reuse names such as "Chart1" and need no order among themselves.
    m_grids.open(m_grids.fixture);
}

void TestChartPage::cleanup()
{
    m_grids.close();
}

// Walks the charts by sequence number from 1 and compares names exactly, case included, so
// "chart2" is not found as "Chart2". When nothing matches it returns an empty EngineChart, which
// tests as false; QVERIFY(chart(...)) depends on that.
EngineChart TestChartPage::chart(const QString& tableName, const QString& name) const
{
    const qelvo20::client::EngineCharts charts = table(tableName).Charts();
    for (int position = 1; position <= charts.Count(); ++position)
        if (charts.Seq(position).ChartName() == name)
            return charts.Seq(position);
    return {};
}

// Selects the grids page and its Charts tab, then loads the table into them. Messages raised while
// loading are dropped at the end, so a later look at the prompter sees what the test itself
// caused. Call it after the engine has been prepared: the page reads charts and field settings
// here, and later engine changes need LoadChart or LoadCharts.
void TestChartPage::showCharts(const QString& tableName)
{
    TMainForm& form = *m_grids.window->form;
    form.pcMain()->setCurrentWidget(form.tsGrids());
    form.PageControl1()->setCurrentWidget(area().TabCharts());
    form.fieldsGrid().ShowFieldGrid(tableName, true);
    m_grids.window->prompter.clear();
}

// Returns the node texts in tree order and adds " (hidden)" where the state image is not 1. One
// comparison therefore checks the names, their order and the show state together.
QStringList TestChartPage::nodes() const
{
    QStringList texts;
    for (int i = 0; i < area().ctChart()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = area().ctChart()->topLevelItem(i);
        texts.append(node->text(0) + (ReportsArea::stateImage(node) == 1 ? "" : " (hidden)"));
    }
    return texts;
}

// LoadChart is given a name the table does not have yet, and the chart can be found under it
// afterwards, so here it creates the chart. The page is not told: call this before showCharts. A
// failed QVERIFY leaves this helper but not the calling test, which then goes on without the
// chart.
void TestChartPage::addChart(const QString& tableName, const QString& name, int type)
{
    QVERIFY(m_grids.fen.LoadChart(name, tableName));
    chart(tableName, name).setChartType(type);
}

// Chooses the way of entering the value by the kind of editor the row opens: check state, list
// item, spin box or text line. Numbers arrive as QVariant and are typed as their text, so 640 is
// typed as "640".
void TestChartPage::edit(const QString& name, const QVariant& value)
{
    VerticalGrid* grid = area().inspChart();
    QTreeWidgetItem* target = row(name);
    // This check and those below return from the helper, not from the test; the test is marked as
    // failed, but its next lines still run.
    QVERIFY2(target && VerticalGrid::isRowVisible(target), qPrintable(name + " is not shown"));
    const QString text = value.toString();
    // A check box row opens no editor, so its state is set on the item. The text must be exactly
    // "True" to tick it; any other text clears it.
    if (VerticalGrid::editor(target).kind == widgets::RowEditorKind::CheckBox) {
        target->setCheckState(1, text == "True" ? Qt::Checked : Qt::Unchecked);
        return;
    }
    QWidget* editor = openEditor(grid, target);
    QVERIFY2(editor, qPrintable(name + " has no editor"));
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        const int index = list->findText(text);
        QVERIFY2(index >= 0, qPrintable(text + " is not offered by " + name));
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand for handlers that wait for it.
        emit list->activated(index);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
        // Selecting the old text first makes the typed digits replace it instead of being added to
        // it.
        spin->selectAll();
        QTest::keyClicks(spin, text);
    } else {
        // The editor is either the text line itself or a container with one inside, as in the
        // colour rows, where it sits in a drop-down next to a button.
        QLineEdit* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            line = editor->findChild<QLineEdit*>();
        QVERIFY2(line, qPrintable(name + " takes no typing"));
        // An empty value types no keys, so the selected old text would stay; this branch can
        // replace a text but cannot clear it.
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    // Closing the editor commits what was typed, so the engine may be read as soon as edit
    // returns.
    grid->closeInPlaceEditor();
}

// Each row applies one setting to Pivot.Amount and gives five flags in the order crosstab, row,
// column, summary, not crosstab. "TFTFF" thus reads: a crosstab field, and it is a column.
void TestChartPage::fieldPredicates_data()
{
    QTest::addColumn<QString>("settings"); // field settings of Pivot.Amount
    QTest::addColumn<QString>("expected"); // crosstab, row, column, summary, not crosstab
    QTest::newRow("row 1") << "FldRowID=1"
                           << "TTFFF";
    QTest::newRow("row 6") << "FldRowID=6"
                           << "TTFFF";
    // Together with the row above this marks the upper edge: row ID 6 still makes a row field,
    // while 7 makes the field no crosstab field at all. The next case does the same below zero
    // with -1.
    QTest::newRow("row 7") << "FldRowID=7"
                           << "FFFFT";
    QTest::newRow("row -1") << "FldRowID=-1"
                            << "FFFFT";
    QTest::newRow("column") << "FldColumnID=1"
                            << "TFTFF";
    QTest::newRow("summary") << "FldSummaryID=4"
                             << "TFFTF";
    // A field used just for filtering belongs to the crosstab although it is neither row, column
    // nor summary, which is why the first flag is not simply the three others combined.
    QTest::newRow("filter only") << "FldExtendedBasicSearch=T"
                                 << "TFFFF";
}

void TestChartPage::fieldPredicates()
{
    QFETCH(QString, settings);
    QFETCH(QString, expected);
    // The three IDs and the search flag are reset first, so the setting of the data row is the
    // sole reason for the result, whatever the fixture holds for this field.
    ObjectTreeEngine& e = *m_grids.engine;
    for (const char* name : {"FldRowID", "FldColumnID", "FldSummaryID"})
        e.setFieldValue("Pivot", "Amount", name, 0);
    e.setFieldValue("Pivot", "Amount", "FldExtendedBasicSearch", false);
    // The harness takes table, field, property and value as one string, here for example
    // "Pivot.Amount.FldRowID=1".
    QVERIFY(m_grids.setEngineValue("Pivot.Amount." + settings));
    // The five answers are joined into one string, so a failure shows the whole pattern at once.
    // For FldSummaryID=4 the calls give T, F, F, T, F, that is "TFFTF".
    const auto flag = [](bool value) { return value ? QChar('T') : QChar('F'); };
    QString actual;
    actual += flag(IsCrosstabField(e, "Pivot", "Amount"));
    actual += flag(IsCrosstabRowField(e, "Pivot", "Amount"));
    actual += flag(IsCrosstabColumnField(e, "Pivot", "Amount"));
    actual += flag(IsCrosstabSummaryField(e, "Pivot", "Amount"));
    actual += flag(IsNotCrosstabField(e, "Pivot", "Amount"));
    QCOMPARE(actual, expected);
    // On a table nothing is a crosstab field, and no field is "not crosstab" either.
    QVERIFY(!IsCrosstabField(e, "Orders", "Amount"));
    QVERIFY(!IsNotCrosstabField(e, "Orders", "Amount"));

    // The field-property reader works on the current table by short names in any case.
    e.setCurrentTable("Pivot");
    e.setFieldValue("Pivot", "Amount", "FldCaption", "Total");
    // The marker value shows whether the reader wrote to its output. For an unknown property or
    // field it leaves the variable alone instead of clearing it, so callers must give it a
    // sensible start value.
    QVariant value = "untouched";
    GetFieldProperty(e, "Amount", "caption", value);
    QCOMPARE(value, QVariant("Total"));
    value = "untouched";
    // The full name with its "Fld" prefix does not count as a short name, so nothing is read even
    // though "caption" worked just before.
    GetFieldProperty(e, "Amount", "FldCaption", value);
    QCOMPARE(value, QVariant("untouched"));
    GetFieldProperty(e, "Amount", "rowid", value);
    // The engine's value is turned into an int first, so the comparison is between two numbers of
    // the same type.
    QCOMPARE(value, QVariant(e.fieldValue("Pivot", "Amount", "FldRowID")->toInt()));
    value = "untouched";
    GetFieldProperty(e, "NoSuchField", "Caption", value);
    QCOMPARE(value, QVariant("untouched"));
}

// Runs one long story on the chart list of Orders; each step builds on the names and the order
// left by the step before, so a new step in the middle changes the expected names further down.
void TestChartPage::chartList()
{
    showCharts("Orders");
    QCOMPARE(nodes(), QStringList());
    QVERIFY(!area().inspChart()->isGridEnabled());
    QVERIFY(!area().vgChartAdvanced()->isGridEnabled());

    // Two additions in a row show that names are numbered from the first free one and that the new
    // chart becomes the current one: the inspector ends on Chart2.
    click("dxBarBtnAddChart");
    click("dxBarBtnAddChart");
    QCOMPARE(nodes(), QStringList({"Chart1", "Chart2"}));
    QVERIFY(area().inspChart()->isGridEnabled());
    QCOMPARE(VerticalGrid::valueText(row("rChartName")), QString("Chart2"));

    // Removing Chart1 frees its name; a chart named in another case still holds its name.
    area().ctChart()->setCurrentItem(area().ctChart()->topLevelItem(0));
    // With Chart1 gone the next addition takes the lowest free number again, but its node goes to
    // the end of the list: Chart2, Chart1.
    click("dxBarBtnRemoveChart");
    QCOMPARE(nodes(), QStringList({"Chart2"}));
    click("dxBarBtnAddChart");
    QCOMPARE(nodes(), QStringList({"Chart2", "Chart1"}));
    // A rename goes to the engine and the node; a chart named in another case holds its name.
    area().ctChart()->setCurrentItem(area().ctChart()->topLevelItem(0));
    edit("rChartName", "Sales");
    QCOMPARE(nodes(), QStringList({"Sales", "Chart1"}));
    QVERIFY(chart("Orders", "Sales"));
    // "chart2" is created directly in the engine, so the page must reload its list before the next
    // click. Chart1 is in use, and "chart2" blocks Chart2 because case does not count, so the new
    // chart becomes Chart3.
    QVERIFY(m_grids.fen.LoadChart("chart2", "Orders"));
    area().LoadCharts("Orders");
    click("dxBarBtnAddChart");
    QVERIFY(chart("Orders", "Chart3"));
    QCOMPARE(m_grids.window->prompter.messages(), QStringList());

    // Moving renumbers every chart in tree order; the ends do not move.
    QStringList order = nodes();
    // The list is now Sales, Chart1, chart2, Chart3.
    QCOMPARE(order.size(), 4);
    area().ctChart()->setCurrentItem(area().ctChart()->topLevelItem(0));
    // Moving the first chart up must change nothing; the same holds below for moving the last one
    // down.
    click("dxBarBtnMoveUpChart");
    QCOMPARE(nodes(), order);
    click("dxBarBtnMoveDownChart");
    // Sales and Chart1 change places, and the selection has to follow the moved chart, so the
    // current node is now the second one.
    order.swapItemsAt(0, 1);
    QCOMPARE(nodes(), order);
    QCOMPARE(area().ctChart()->currentItem()->text(0), order.at(1));
    area().ctChart()->setCurrentItem(area().ctChart()->topLevelItem(3));
    click("dxBarBtnMoveDownChart");
    QCOMPARE(nodes(), order);
    // Sequence numbers start at 1 and must match the tree positions without gaps, for the charts
    // that did not move as well.
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(chart("Orders", order.at(i)).ChartSeq(), i + 1);

    // A copy takes the next free name as its caption.
    area().ctChart()->setCurrentItem(area().ctChart()->topLevelItem(0));
    // The first chart is Chart1 by now. It gets a caption of its own so that the copy can be seen
    // to use its new name, Chart4, instead of the copied text "Sales by month".
    chart("Orders", order.at(0)).setChartCaption("Sales by month");
    click("dxBarBtnCopyChart");
    QCOMPARE(nodes(), order + QStringList{"Chart4"});
    QCOMPARE(chart("Orders", "Chart4").ChartCaption(), QString("Chart4"));
    QCOMPARE(VerticalGrid::valueText(row("rChartName")), QString("Chart4"));

    // A name in use or an empty one is not applied, and the chart keeps its whole name.
    edit("rChartName", "chart1");
    // While "chart1" is typed, the text passes through free names such as "c" and "chart". None of
    // these may stay behind: the row, the node and the engine all have to show Chart4.
    QCOMPARE(VerticalGrid::valueText(row("rChartName")), QString("Chart4"));
    QCOMPARE(area().ctChart()->currentItem()->text(0), QString("Chart4"));
    QVERIFY(chart("Orders", "Chart4"));

    // Copy without a selection asks for one.
    area().ctChart()->setCurrentItem(nullptr);
    click("dxBarBtnCopyChart");
    QCOMPARE(m_grids.window->prompter.messages(), QStringList({"Please select a chart first."}));

    // Removing the last chart clears and greys out both grids.
    while (area().ctChart()->topLevelItemCount() > 0) {
        // Picking the first node on every pass keeps the loop independent of which node the page
        // selects after a removal.
        area().ctChart()->setCurrentItem(area().ctChart()->topLevelItem(0));
        click("dxBarBtnRemoveChart");
    }
    QCOMPARE(table("Orders").Charts().Count(), 0);
    QVERIFY(!area().inspChart()->isGridEnabled());
    QVERIFY(!area().vgChartAdvanced()->isGridEnabled());
    // A cleared row holds an invalid QVariant, not an empty string.
    QCOMPARE(VerticalGrid::value(row("rChartName")), QVariant());
}

// Checks that a click changes a chart's show state just when it lands on the check mark, and that
// the node, the engine and the inspector row agree afterwards.
void TestChartPage::showToggle()
{
    addChart("Orders", "Chart1", 1001);
    showCharts("Orders");
    QTreeWidget* tree = area().ctChart();
    QTreeWidgetItem* node = tree->topLevelItem(0);
    const QRect rect = tree->visualItemRect(node);
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = rect;
    // The style lays out a check indicator only for an option that carries this feature; without
    // it there would be no rectangle to click into.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator =
        tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);

    // The click near the right end of the row comes first: it may select the node but must not
    // hide the chart. The rectangle is in viewport coordinates, so the event goes to the viewport,
    // not to the tree.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
    QCOMPARE(nodes(), QStringList({"Chart1"}));
    QVERIFY(chart("Orders", "Chart1").ShowChart());

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, indicator.center());
    QCOMPARE(nodes(), QStringList({"Chart1 (hidden)"}));
    QVERIFY(!chart("Orders", "Chart1").ShowChart());
    QCOMPARE(VerticalGrid::valueText(row("rChartShow")), QString("False"));

    // The "Show" row works the other way round.
    edit("rChartShow", "True");
    QCOMPARE(nodes(), QStringList({"Chart1"}));
    QVERIFY(chart("Orders", "Chart1").ShowChart());
}

// Changes the type of one chart and follows which inspector rows appear, disappear or move, and
// how values shared by several rows are joined for the engine.
void TestChartPage::typeRows()
{
    addChart("Orders", "Chart1", 1001);
    showCharts("Orders");
    QVERIFY(shown("rChartYFieldName"));
    QVERIFY(!shown("rChartSeries"));

    // A dual-Y combination: "Title 2" and "Series fields", the series type forced per field.
    edit("rChartType", "Multi-series 2D Dual Y Combination Chart (Column/Line/Area)");
    // The list is picked by its text, while the engine stores the number behind it. The series
    // type becomes 1, one series per field, and its row is hidden because this kind of chart
    // leaves no choice.
    QCOMPARE(chart("Orders", "Chart1").ChartType(), 4031);
    QCOMPARE(chart("Orders", "Chart1").ChartSeriesType(), 1);
    QVERIFY(shown("rChartYCaption2"));
    QVERIFY(shown("rChartSeriesColumns"));
    QVERIFY(!shown("rChartSeriesType"));
    QVERIFY(!shown("rChartYFieldName"));
    // Changing the type shows and hides many rows; the focus must still be on the row the user is
    // working in.
    QCOMPARE(area().inspChart()->focusedRow(), row("rChartType"));
    edit("rChartYCaption", "t1");
    edit("rChartYCaption2", "t2");
    // Both axis titles share one engine property, joined with "|" in the order title, title 2.
    QCOMPARE(chart("Orders", "Chart1").ChartYAxisName(), QString("t1|t2"));

    // A candlestick: the name field under the X axis, the four price fields joined.
    chart("Orders", "Chart1").setChartType(CandlestickChartType);
    // The type was set in the engine behind the page's back, so the chart has to be loaded again
    // before its rows match.
    area().LoadChart(chart("Orders", "Chart1"));
    QVERIFY(shown("rChartXNameFieldName"));
    QCOMPARE(parentOf("rChartXNameFieldName"), QString("rChartXAxis"));
    QCOMPARE(parentOf("rOpenFieldName"), QString("rChartYAxis"));
    QVERIFY(!shown("rChartYFieldName"));
    QVERIFY(!shown("rChartSummaryValue"));
    edit("rOpenFieldName", "OrderID");
    edit("rHighFieldName", "Amount");
    edit("rLowFieldName", "Stamp");
    edit("rCloseFieldName", "Amount");
    // The four fields are stored by position: open, high, low, close. The same field may appear
    // twice, as Amount does here, so the list must not be reduced to distinct names. Read back,
    // the second part belongs to the high row.
    QCOMPARE(chart("Orders", "Chart1").ChartYFldName(), QString("OrderID|Amount|Stamp|Amount"));
    area().LoadChart(chart("Orders", "Chart1"));
    QCOMPARE(VerticalGrid::valueText(row("rHighFieldName")), QString("Amount"));

    // Back to a single-series type: value rows again, the candlestick rows gone.
    edit("rChartType", "Column 2D Chart");
    QVERIFY(shown("rChartYFieldName"));
    QVERIFY(!shown("rOpenFieldName"));
    QVERIFY(!shown("rChartXNameFieldName"));
}

// Edits many rows of one chart and checks the value that reaches the engine, including the values
// that follow from an edit, such as axis titles and the menu text.
void TestChartPage::writeBack()
{
    addChart("Orders", "Chart1", 2001);
    // The handle refers to the engine's chart, so values the page writes later are seen through it
    // without fetching the chart again.
    const EngineChart c = chart("Orders", "Chart1");
    // An empty summary is replaced when the chart is loaded, and the replacement SUM is stored in
    // the engine, not just displayed.
    c.setChartSummaryType(QString());
    // The captions differ from the field names, so the axis titles below can be seen to come from
    // the caption: picking Customer gives "Customer name".
    m_grids.engine->setFieldValue("Orders", "Customer", "FldCaption", "Customer name");
    m_grids.engine->setFieldValue("Orders", "Amount", "FldCaption", "Amount due");
    showCharts("Orders");
    QCOMPARE(c.ChartSummaryType(), QString("SUM"));
    QCOMPARE(VerticalGrid::valueText(row("rChartSummaryValue")), QString("SUM"));

    edit("rChartXFieldName", "Customer");
    QCOMPARE(c.ChartXFldName(), QString("Customer"));
    QCOMPARE(c.ChartXAxisName(), QString("Customer name"));
    QCOMPARE(VerticalGrid::valueText(row("rChartXCaption")), QString("Customer name"));
    edit("rChartYFieldName", "Amount");
    QCOMPARE(c.ChartYAxisName(), QString("Amount due"));

    // On a plain table any field of the Series list splits the series.
    edit("rChartSeriesFieldName", "Customer");
    QCOMPARE(c.ChartSeriesFldName(), QString("Customer"));
    QCOMPARE(m_grids.window->prompter.messages(), QStringList());
    // Going back to the blank entry is accepted as an edit, but on a plain table it brings up a
    // message.
    edit("rChartSeriesFieldName", QString());
    QCOMPARE(m_grids.window->prompter.messages(), QStringList({"Missing series field."}));

    edit("rChartPosition", "Left");
    edit("rChartSortType", "Y DESC");
    edit("rChartWidth", 640);
    edit("rChartAlpha", 30);
    // Rows hidden on the page are shown here to reach their editors.
    for (const char* hidden : {"rChartShowLabels", "rChartBgColor"})
        area().inspChart()->setRowVisible(row(hidden), true);
    // This row is a check box, so the value goes to its check state; the engine keeps it under
    // ChartShowNames.
    edit("rChartShowLabels", "False");
    // List rows store numbers: "Left" becomes 2 and "Y DESC" becomes 4.
    QCOMPARE(c.ChartPosition(), 2);
    QCOMPARE(c.ChartSortType(), 4);
    QCOMPARE(c.ChartWidth(), 640);
    QCOMPARE(c.ChartAlpha(), 30);
    QVERIFY(!c.ChartShowNames());

    // The message about the missing series field is still in the prompter and would spoil the next
    // check.
    m_grids.window->prompter.clear();
    edit("rChartCaption", "Orders by customer");
    QCOMPARE(m_grids.window->prompter.messages(), QStringList());
    QCOMPARE(c.ChartCaption(), QString("Orders by customer"));
    // A chart's menu item is recognised by its URL, table and chart name joined with "|". The new
    // caption must arrive in the text of the existing item; the count below shows that no second
    // item was added for it.
    const qelvo20::client::EngineMenus menus = m_grids.fen.MenuList();
    QString text;
    for (int i = 1; i <= menus.Count(); ++i)
        if (menus.Item(i).MenuUrl() == "Orders|Chart1")
            text = menus.Item(i).MenuText();
    QCOMPARE(text, QString("Orders by customer"));

    QCOMPARE(menuCount("Orders|Chart1"), 1);

    // A background colour stored with "#" is written back without it.
    c.setChartBgColor("#00ff00");
    area().LoadChart(c);
    // Loading alone already rewrites the stored colour. An edit then goes through the same form:
    // "#0000FF" ends as "0000ff", in lower case and without "#".
    QCOMPARE(c.ChartBgColor(), QString("00ff00"));
    edit("rChartBgColor", "#0000FF");
    QCOMPARE(c.ChartBgColor(), QString("0000ff"));
    // Hides the two rows again that were made visible for this test.
    for (const char* hidden : {"rChartShowLabels", "rChartBgColor"})
        area().inspChart()->setRowVisible(row(hidden), false);
}

// Renames a chart that is mentioned in four other places: its script, an extension option, a menu
// item and another table's dashboard. The project is saved and opened again before the check, so
// the result is what the file holds.
void TestChartPage::renameKeepsReferences()
{
    addChart("Orders", "Chart1", 1001);
    // Typing the new name passes through another chart's name.
    addChart("Orders", "Mon", 1001);
    // "Chart 1" equals the name Chart1 once blanks are ignored, which marks it as a caption that
    // was not chosen separately and should follow the rename.
    chart("Orders", "Chart1").setChartCaption("Chart 1");
    // The last two parts of the address are the table and the chart name, so the script would be
    // lost to the chart if its key did not change with the name.
    const qelvo20::client::ScriptAddress key{"Client", "Chart", "Config", "", "Orders", "Chart1"};
    QVERIFY(m_grids.fen.Project().AddScript(key));
    m_grids.fen.Project().ScriptItem(key).setScriptCode("options.responsive = true;");
    QVERIFY(m_grids.fen.SetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "plugins.legend.display", "1"));
    // The dashboard belongs to Sales but shows a chart of Orders, so the rename has to look beyond
    // the chart's own table.
    QVERIFY(table("Sales").AddDashboard("Item1", "Chart", "Orders", "Chart1", 300, 200));
    showCharts("Orders");
    QCOMPARE(VerticalGrid::valueText(row("rChartConfig")), QString("options.responsive = true;"));

    // After three letters the text is "Mon", the name of the second chart. The edit must neither
    // stop there nor take over that chart's script, options or menu item.
    edit("rChartName", "Monthly");
    // The caption was the old name (blanks aside), so it follows with the menu text.
    QCOMPARE(chart("Orders", "Monthly").ChartCaption(), QString("Monthly"));
    QCOMPARE(nodes(), QStringList({"Monthly", "Mon"}));

    const QString saved = QDir(panetest::scratchFolder()).filePath("renamed.lum");
    QVERIFY2(m_grids.fen.Save(saved), qPrintable(m_grids.fen.ProjErr()));
    // Opening the saved file replaces the loaded project, so everything below is looked up afresh
    // instead of through the earlier addresses and handles.
    m_grids.open(saved);
    const qelvo20::client::ScriptAddress moved{"Client", "Chart", "Config", "", "Orders", "Monthly"};
    QVERIFY(m_grids.fen.Project().ScriptExist(moved));
    QCOMPARE(m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Monthly", "plugins.legend.display"),
             QVariant("1"));
    // All menu URLs of Orders are collected, so an item left under the old name or under a
    // half-typed one would show up as an extra entry.
    QStringList urls;
    QString text;
    const qelvo20::client::EngineMenus menus = m_grids.fen.MenuList();
    for (int i = 1; i <= menus.Count(); ++i)
        if (menus.Item(i).MenuUrl().startsWith("Orders|")) {
            urls << menus.Item(i).MenuUrl();
            if (menus.Item(i).MenuUrl() == "Orders|Monthly")
                text = menus.Item(i).MenuText();
        }
    QCOMPARE(urls, QStringList({"Orders|Monthly", "Orders|Mon"}));
    QCOMPARE(text, QString("Monthly"));
    QCOMPARE(table("Sales").DashboardItem(1).SourceChart(), QString("Monthly"));
}

void TestChartPage::configuration()
{
    addChart("Orders", "Chart1", 1001);
    showCharts("Orders");
    const qelvo20::client::ScriptAddress key{"Client", "Chart", "Config", "", "Orders", "Chart1"};
    // Blanks in front and empty lines behind are part of the input, to show that the script is
    // stored trimmed.
    QString script = "  config.type = 'bar';\n\n";
    // The script is captured by reference, so the same function serves both button presses and
    // enters whatever the variable holds at that time.
    m_grids.window->runDialog = [&script](QDialog& dialog) {
        // Casting to a reference throws if the button opens a different dialog, so a wrong dialog
        // cannot pass unnoticed. The other dialog functions in these tests do the same.
        auto& editor = dynamic_cast<TfrmCodeEditor&>(dialog);
        editor.smEditor()->setText(script);
        return int(QDialog::Accepted);
    };
    pressButton("rChartConfig");
    QVERIFY(m_grids.fen.Project().ScriptExist(key));
    QCOMPARE(m_grids.fen.Project().ScriptItem(key).ScriptCode(), QString("config.type = 'bar';"));
    QCOMPARE(VerticalGrid::valueText(row("rChartConfig")), QString("config.type = 'bar';"));

    // Text made of white space alone counts as no script: the entry is removed from the project
    // instead of being kept empty.
    script = "  \n\t \n";
    pressButton("rChartConfig");
    QVERIFY(!m_grids.fen.Project().ScriptExist(key));
    QCOMPARE(VerticalGrid::valueText(row("rChartConfig")), QString());
}

// Covers the dialogs behind the series and palette rows. Series are kept as parallel lists, fields
// joined with "|" and summaries and axes with commas, and the n-th entry of each list describes
// the n-th series, so any change has to treat them alike.
void TestChartPage::seriesAndPalette()
{
    addChart("Orders", "Chart1", 2001);
    const EngineChart c = chart("Orders", "Chart1");
    c.setChartSeriesType(1);
    c.setChartYFldName("Amount|OrderID|Stamp");
    c.setChartSummaryType("SUM,AVG,MAX");
    c.setChartSeriesYAxis("1,2,1");
    showCharts("Orders");
    QVERIFY(shown("rChartSeriesColumns"));
    QCOMPARE(VerticalGrid::valueText(row("rChartSeriesColumns")), QString("Amount,OrderID,Stamp"));

    // The series dialog: every field a row, numeric fields to pick; an emptied row drops out.
    m_grids.window->runDialog = [](QDialog& dialog) {
        auto& fields = dynamic_cast<TfrmChartFields&>(dialog);
        // A check macro cannot be used in a function that returns a value, so a mismatch is
        // reported by rejecting the dialog. Nothing is stored then, and the comparisons after the
        // button press fail.
        if (fields.rowCount() != 11 || fields.windowTitle() != "Multi-Series Chart" ||
            fields.fieldBox(0)->currentText() != "Amount" || fields.summaryBox(2)->currentText() != "MAX")
            return int(QDialog::Rejected);
        // Entry 0 is the blank one. It empties the second series, OrderID with AVG, and both parts
        // have to go: "Amount|OrderID|Stamp" becomes "Amount|Stamp" and "SUM,AVG,MAX" becomes
        // "SUM,MAX".
        fields.fieldBox(1)->setCurrentIndex(0);
        return int(QDialog::Accepted);
    };
    pressButton("rChartSeriesColumns");
    QCOMPARE(c.ChartYFldName(), QString("Amount|Stamp"));
    QCOMPARE(c.ChartSummaryType(), QString("SUM,MAX"));
    QCOMPARE(VerticalGrid::valueText(row("rChartSeriesColumns")), QString("Amount,Stamp"));

    // "Series Field" cuts the lists to their first items.
    c.setChartYFldName("Amount|OrderID|Stamp");
    // The lists are filled up to three entries again so that the cut can be seen; the summary
    // still holds "SUM,MAX" from the dialog.
    c.setChartSeriesYAxis("1,2,1");
    edit("rChartSeriesType", "Series Field");
    // Type 0 splits one value by a series field, so there is room for a single value field with
    // its summary and axis.
    QCOMPARE(c.ChartSeriesType(), 0);
    QCOMPARE(c.ChartYFldName(), QString("Amount"));
    QCOMPARE(c.ChartSummaryType(), QString("SUM"));
    QCOMPARE(c.ChartSeriesYAxis(), QString("1"));
    QVERIFY(shown("rChartSeriesFieldName"));
    QVERIFY(!shown("rChartSeriesColumns"));

    // More stored series than the table has fields: each keeps a row.
    addChart("Lines", "Chart1", 2001);
    chart("Lines", "Chart1").setChartSeriesType(1);
    // Two fields are used twice each. The number of rows must follow the four stored series, and
    // repeated fields must not be merged.
    chart("Lines", "Chart1").setChartYFldName("Qty|LineID|Qty|LineID");
    showCharts("Lines");
    m_grids.window->runDialog = [](QDialog& dialog) {
        auto& fields = dynamic_cast<TfrmChartFields&>(dialog);
        return fields.rowCount() == 4 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    pressButton("rChartSeriesColumns");
    QCOMPARE(chart("Lines", "Chart1").ChartYFldName(), QString("Qty|LineID|Qty|LineID"));

    // Combination mode: "Y Axis" (1 or 2) for dual-Y types, "Render As" with "Area"; a picked field
    // fills the empty summary.
    TfrmChartFields combination(*m_grids.engine);
    // Type and mode come before the table name, since setting the table is what fills the rows.
    combination.ChartType = 4031;
    combination.SetMode(TChartType::ctCombination);
    combination.setTableName("Orders");
    QVERIFY(combination.yAxisVisible());
    QVERIFY(combination.renderAsVisible());
    QCOMPARE(combination.renderAsBox(0)->count(), 3);
    QCOMPARE(combination.summaryBox(0)->count(), 5);
    QCOMPARE(combination.summaryBox(0)->currentText(), QString());
    QCOMPARE(combination.yAxisBox(0)->minimum(), 1);
    QCOMPARE(combination.yAxisBox(0)->maximum(), 2);
    QCOMPARE(combination.fieldBox(0)->count(), 4); // blank, OrderID, Amount, Stamp
    combination.fieldBox(0)->setCurrentIndex(2);
    // The dialog is not shown, so the handler is called directly with the index of the changed
    // row. Entry 2 is Amount, and its empty summary becomes SUM.
    combination.tlFieldsEditValueChanged(0);
    QCOMPARE(combination.summaryBox(0)->currentText(), QString("SUM"));
    QCOMPARE(combination.yAxisBox(0)->value(), 1);
    // The page still shows Lines; the palette button acts on the chart on display, and c belongs
    // to Orders.
    showCharts("Orders");

    // The palette: the 16 defaults for a chart without one, stored in lower case.
    m_grids.window->runDialog = [](QDialog& dialog) {
        auto& palette = dynamic_cast<TfrmPalette&>(dialog);
        return palette.inspPalette()->topLevelItemCount() == 16 ? int(QDialog::Accepted)
                                                                : int(QDialog::Rejected);
    };
    pressButton("rChartColorPalette");
    // The expected text is made by decoding and encoding the defaults, which gives them the same
    // spelling that the dialog stores.
    QCOMPARE(c.ChartColorPalette(), encodePalette(decodePalette(QString::fromLatin1(DefaultPalette))));

    // Editing the palette: remove the first, add one, move it up.
    m_grids.window->runDialog = [](QDialog& dialog) {
        auto& palette = dynamic_cast<TfrmPalette&>(dialog);
        // Traced through: removing the first leaves black, adding appends an empty focused row,
        // that row becomes red, and moving it up gives "#ff0000|#000000".
        palette.setColors("#FFF|#000000");
        palette.inspPalette()->focusRow(palette.inspPalette()->topLevelItem(0));
        palette.btnRemoveClick();
        palette.btnAddClick();
        palette.inspPalette()->setValue(palette.inspPalette()->focusedRow(), "Red");
        palette.btnUpClick();
        return int(QDialog::Accepted);
    };
    pressButton("rChartColorPalette");
    QCOMPARE(c.ChartColorPalette(), QString("#ff0000|#000000"));
}

// Shows which chart fields are tidied up when fields leave the list of a report, and then which
// fields the inspector offers on a crosstab.
void TestChartPage::checkCharts()
{
    ObjectTreeEngine& e = *m_grids.engine;
    e.setFieldValue("Sales", "Customer", "FldList", true);
    // Amount is taken off the list, so it can no longer serve as a category. Chart1 uses it on the
    // X axis and loses both field and title; Chart2 uses it as a value and keeps it.
    e.setFieldValue("Sales", "Amount", "FldList", false);
    addChart("Sales", "Chart1", 1001);
    addChart("Sales", "Chart2", 2001);
    chart("Sales", "Chart1").setChartXFldName("Amount");
    chart("Sales", "Chart1").setChartXAxisName("Amount");
    chart("Sales", "Chart1").setChartYFldName("Customer");
    chart("Sales", "Chart2").setChartXFldName("Customer");
    chart("Sales", "Chart2").setChartYFldName("Amount|Customer");
    e.setCurrentTable("Sales");
    // Notes is made the current field so that the last check can show that walking through the
    // fields puts the selection back.
    e.setCurrentField("Sales", "Notes");
    area().CheckCharts("Sales");
    QCOMPARE(chart("Sales", "Chart1").ChartXFldName(), QString());
    QCOMPARE(chart("Sales", "Chart1").ChartXAxisName(), QString());
    QCOMPARE(chart("Sales", "Chart1").ChartYFldName(), QString("Customer"));
    QCOMPARE(chart("Sales", "Chart2").ChartXFldName(), QString("Customer"));
    QCOMPARE(chart("Sales", "Chart2").ChartYFldName(), QString("Amount|Customer"));
    QCOMPARE(e.currentFieldName("Sales"), QString("Notes"));

    // On a crosstab report only row and column fields are categories, only summary fields values.
    e.setFieldValue("Pivot", "Customer", "FldRowID", 1);
    e.setFieldValue("Pivot", "Amount", "FldSummaryID", 1);
    showCharts("Pivot");
    // Customer has a row ID and Amount a summary ID, so each appears in the one list that fits its
    // role. The series list adds a blank entry for no series field.
    QCOMPARE(VerticalGrid::editor(row("rChartXFieldName")).items, QStringList({"Customer"}));
    QCOMPARE(VerticalGrid::editor(row("rChartYFieldName")).items, QStringList({"Amount"}));
    QCOMPARE(VerticalGrid::editor(row("rChartSeriesFieldName")).items, QStringList({"", "Customer"}));
    showCharts("Agenda");
    QCOMPARE(VerticalGrid::editor(row("rChartXFieldName")).items, QStringList());
}

// Opens the drill-down dialog on stored field pairs and checks what OK writes to the chart and to
// the detail report, then clears it all by choosing the blank report.
void TestChartPage::drillDown()
{
    ObjectTreeEngine& e = *m_grids.engine;
    // Listing and grouping are switched off for all fields first, so the two settings after the
    // loop leave exactly two eligible fields: Customer through grouping and Amount through the
    // list.
    for (const QString& field : e.fieldNames("Sales")) {
        e.setFieldValue("Sales", field, "FldList", false);
        e.setFieldValue("Sales", field, "FldGroupBy", 0);
    }
    e.setFieldValue("Sales", "Customer", "FldGroupBy", 1);
    e.setFieldValue("Sales", "Amount", "FldList", true);
    addChart("Sales", "Chart1", 1001);
    chart("Sales", "Chart1").setChartDrillTable("Orders");
    // Source and target are separate lists joined with "||" and matched by position: Customer to
    // Customer, Amount to Amount, and Customer once more to OrderID.
    chart("Sales", "Chart1").setChartDrillSourceFields("Customer||Amount||Customer");
    chart("Sales", "Chart1").setChartDrillTargetFields("Customer||Amount||OrderID");
    showCharts("Sales");
    // Switched off so that OK can be seen to switch it on again for the chosen detail report.
    e.setTableValue("Orders", "TblGen", false);
    QStringList seen;
    m_grids.window->runDialog = [&seen](QDialog& dialog) {
        auto& drill = dynamic_cast<TfrmDrillDown&>(dialog);
        // The findings are collected here and compared after the button press, where the check
        // macros can be used.
        seen << QString::number(drill.tlDrillDown()->topLevelItemCount())
             << drill.cbDetailReport()->currentText();
        return int(QDialog::Accepted);
    };
    pressButton("rChartDetailReport");
    // Three stored pairs with two eligible fields all survive OK.
    QCOMPARE(seen, QStringList({"3", "Orders"}));
    QCOMPARE(chart("Sales", "Chart1").ChartDrillSourceFields(), QString("Customer||Amount||Customer"));
    QCOMPARE(chart("Sales", "Chart1").ChartDrillTargetFields(), QString("Customer||Amount||OrderID"));
    QCOMPARE(m_grids.engineValue("Orders.TblGen"), QString("T"));
    // OrderID is the target of a pair, so OK marks it as a drill parameter in the detail table.
    QCOMPARE(m_grids.engineValue("Orders.OrderID.FldDrillParameter"), QString("T"));
    QCOMPARE(VerticalGrid::valueText(row("rChartDetailReport")), QString("Orders"));

    // The blank detail report clears the pairs.
    m_grids.window->runDialog = [](QDialog& dialog) {
        dynamic_cast<TfrmDrillDown&>(dialog).cbDetailReport()->setCurrentIndex(0);
        return int(QDialog::Accepted);
    };
    pressButton("rChartDetailReport");
    QCOMPARE(chart("Sales", "Chart1").ChartDrillTable(), QString());
    QCOMPARE(chart("Sales", "Chart1").ChartDrillSourceFields(), QString());
}

// Follows the option grid through its states in turn: no package description, extension not
// enabled, options listed and written, manifest changed, and package description unusable.
void TestChartPage::chartJsOptions()
{
    QTemporaryDir working;
    QVERIFY(working.isValid());
    // The working folder is stored with its trailing slash, and useManifest sets it the same way.
    m_grids.window->form->state().workingFolder = working.path() + '/';
    QDir(working.path()).mkpath("extensions/chartjs");
    const QString manifest = working.filePath("extensions/chartjs/chartjs.xml");
    // The file object closes at the end of this function, so the manifest is on disk before the
    // page is asked to read it.
    const auto writeManifest = [&manifest](const QString& attributes) {
        QFile file(manifest);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<vy-extension><project><database><table><chart>" + attributes.toUtf8() +
                   "</chart></table></database></project></vy-extension>");
    };
    // The four attributes cover different cases: a flag, a number with a list of options, a name
    // that contains an underscore and has no category, and a colour.
    writeManifest(
        R"(<attribute name="plugins.legend.display" type="BOOLEAN" category="Legend"/>)"
        R"(<attribute name="plugins.legend.position" type="INTEGER" category="Legend" option="top,left"/>)"
        R"(<attribute name="a.b_c" type="STRING"/>)"
        R"(<attribute name="color.fill" type="COLOR"/>)");
    addChart("Orders", "Chart1", 1001);
    QVERIFY(
        m_grids.fen.SetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "plugins.legend.display", true));
    QVERIFY(m_grids.fen.SetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "color.fill", "#00FF00"));

    // No package description beside the manifest: no manifest, greyed out, nothing said.
    showCharts("Orders");
    QVERIFY(!area().vgChartAdvanced()->isGridEnabled());
    QCOMPARE(m_grids.window->prompter.messages(), QStringList());

    // A package of an extension the project does not enable.
    QFile package(working.filePath("extensions/chartjs/package.json"));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write(R"({"name": "@tavrin/chartjs"})");
    package.close();
    area().LoadChart(chart("Orders", "Chart1"));
    QCOMPARE(m_grids.window->prompter.messages(), QStringList({"The Chart.js extension is not enabled."}));
    m_grids.window->prompter.clear();

    // Being registered is not enough; the extension must also be enabled in the project before its
    // options can be edited.
    QVERIFY(m_grids.fen.AddExtension("@tavrin/chartjs", "", manifest));
    m_grids.fen.Project().Extensions().Item("@tavrin/chartjs").setEnabled(true);
    area().LoadChart(chart("Orders", "Chart1"));
    VerticalGrid* grid = area().vgChartAdvanced();
    QVERIFY(grid->isGridEnabled());
    QStringList rows;
    for (QTreeWidgetItem* option : grid->allRows())
        rows << VerticalGrid::rowName(option) + '=' + VerticalGrid::caption(option) + '=' +
                    VerticalGrid::valueText(option);
    // Each entry is row name, caption and value. Dots in the option name become underscores in the
    // row name, and the caption is the part after the last dot, so "a.b_c" gives "a_b_c" and
    // "b_c". Options without a category go under General. The colour appears as a plain decimal
    // number: green, 0x00FF00, is 65280.
    QCOMPARE(rows, QStringList({"Category0=Legend=", "plugins_legend_display=display=1",
                                "plugins_legend_position=position=", "Category2=General=", "a_b_c=b_c=",
                                "color_fill=fill=" + QString::number(0x00FF00)}));
    // The option list decides the editor here, although the attribute's type is INTEGER.
    QCOMPARE(VerticalGrid::editor(grid->findRow("plugins_legend_position")).kind,
             widgets::RowEditorKind::Combo);

    // Writing keeps the manifest's own name; colours go as six digits.
    grid->setValue(grid->findRow("a_b_c"), "x");
    QCOMPARE(m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "a.b_c"), QVariant("x"));
    // The row name "a_b_c" could stand for "a.b_c" or "a.b.c", so it cannot be turned back into an
    // option name; the manifest's name has to be kept with the row.
    QVERIFY(!m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "a.b.c").isValid());
    grid->setValue(grid->findRow("color_fill"), "#0000FF");
    QCOMPARE(m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "color.fill"),
             QVariant("0000ff"));
    grid->setValue(grid->findRow("color_fill"), "ff8000");
    QCOMPARE(m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "color.fill"),
             QVariant("ff8000"));

    // The rows are rebuilt only when the manifest's time changes.
    writeManifest(R"(<attribute name="title.text" type="STRING"/>)");
    QFile(manifest).open(QIODevice::ReadWrite);
    {
        QFile touched(manifest);
        // The time can be set just on an open file. An hour in the past differs for certain from
        // the first write, even if both writes fell into the same tick of the clock, and it shows
        // that an older time counts as a change too.
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                    QFileDevice::FileModificationTime));
    }
    area().LoadChart(chart("Orders", "Chart1"));
    QCOMPARE(grid->findRow("a_b_c"), nullptr);
    QVERIFY(grid->findRow("title_text"));
    // The row object itself is remembered: finding the same pointer after another load shows that
    // the grid was left as it was.
    QTreeWidgetItem* kept = grid->findRow("title_text");
    area().LoadChart(chart("Orders", "Chart1"));
    QCOMPARE(grid->findRow("title_text"), kept);

    // A package description that is not an object: no manifest again.
    QVERIFY(package.open(QIODevice::WriteOnly | QIODevice::Truncate));
    package.write("[1, 2]");
    package.close();
    area().LoadChart(chart("Orders", "Chart1"));
    // The grid is switched off without a message, as in the case where the description is absent.
    QVERIFY(!grid->isGridEnabled());
    QCOMPARE(m_grids.window->prompter.messages(), QStringList());
}

// Shows the main window on first use, since an editor can be worked with like a user does only on
// a visible grid, and then opens the editor of the given row. The result is null if the row opens
// none, so callers check it first.
QWidget* TestChartPage::openEditor(VerticalGrid* grid, QTreeWidgetItem* target)
{
    TMainForm& form = *m_grids.window->form;
    if (!form.isVisible()) {
        form.resize(1100, 760);
        form.show();
    }
    // A previous editor is closed, which commits it, and its delayed deletion is carried out at
    // once. No event loop runs between the steps of a test, so the old widget could otherwise
    // still be among the grid's children.
    grid->closeInPlaceEditor();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->focusRow(target, true);
    return grid->inPlaceEditor();
}

// Writes manifest and package description, then registers and enables the extension. It returns
// the manifest's path, or an empty string if a file cannot be written; callers have to check that,
// because check macros do not work in a function with a result. The folder belongs to the caller
// and must outlive the test's use of the page.
QString TestChartPage::useManifest(QTemporaryDir& working, const QString& attributes)
{
    m_grids.window->form->state().workingFolder = working.path() + '/';
    QDir(working.path()).mkpath("extensions/chartjs");
    const QString manifest = working.filePath("extensions/chartjs/chartjs.xml");
    QFile file(manifest);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<vy-extension><project><database><table><chart>" + attributes.toUtf8() +
               "</chart></table></database></project></vy-extension>");
    file.close();
    QFile package(working.filePath("extensions/chartjs/package.json"));
    if (!package.open(QIODevice::WriteOnly))
        return {};
    package.write(R"({"name": "@tavrin/chartjs"})");
    package.close();
    // Added just once, so the helper also works on a project that already has the extension.
    if (!m_grids.fen.Project().Extensions().Item("@tavrin/chartjs"))
        m_grids.fen.AddExtension("@tavrin/chartjs", "", manifest);
    m_grids.fen.Project().Extensions().Item("@tavrin/chartjs").setEnabled(true);
    return manifest;
}

void TestChartPage::brokenManifestReadOnce()
{
    QTemporaryDir working;
    QVERIFY(working.isValid());
    const QString manifest = useManifest(working, R"(<attribute name="title.text" type="STRING"/>)");
    QVERIFY(!manifest.isEmpty());
    addChart("Orders", "Chart1", 1001);
    showCharts("Orders");
    VerticalGrid* grid = area().vgChartAdvanced();
    QVERIFY(grid->findRow("title_text"));

    // A manifest that does not bind keeps the rows; it is not read again while its time stays.
    const QDateTime stamp = QDateTime::currentDateTime().addSecs(-7200);
    // Both rewrites give the file the same time stamp. The first differs from the time of the
    // original and causes a read; the second looks unchanged although its content is new.
    const auto rewrite = [&](const QByteArray& text) {
        QFile file(manifest);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close(); // written out before the time is set
        QFile touched(manifest);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(stamp, QFileDevice::FileModificationTime));
    };
    rewrite("<vy-extension><project>");
    area().LoadChart(chart("Orders", "Chart1"));
    QVERIFY(grid->findRow("title_text"));
    // This manifest is valid and would replace the rows if it were read. As the stamp equals that
    // of the broken one, legend_display must not appear and title_text stays.
    rewrite("<vy-extension><project><database><table><chart><attribute name=\"legend.display\" "
            "type=\"BOOLEAN\"/></chart></table></database></project></vy-extension>");
    area().LoadChart(chart("Orders", "Chart1"));
    QVERIFY(grid->findRow("title_text"));
    QVERIFY(!grid->findRow("legend_display"));
    QCOMPARE(m_grids.window->prompter.messages(), QStringList());
}

// Works on number options through their real editors and follows the three states of an option:
// unset, set and cleared. The text colour of the value cell shows which one applies.
void TestChartPage::floatOptionsThroughEditor()
{
    QTemporaryDir working;
    QVERIFY(working.isValid());
    QVERIFY(!useManifest(working, R"(<attribute name="layout.padding" type="FLOAT" min="0" max="50"/>)"
                                  R"(<attribute name="line.tension" type="DOUBLE"/>)")
                 .isEmpty());
    addChart("Orders", "Chart1", 1001);
    QVERIFY(m_grids.fen.SetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "line.tension", "0.4"));
    showCharts("Orders");
    // The options sit on a page of their own, which has to be in front for their editors to take
    // keys.
    area().chartPages()->setCurrentWidget(area().vgChartAdvanced());
    VerticalGrid* grid = area().vgChartAdvanced();
    QTreeWidgetItem* padding = grid->findRow("layout_padding");
    QTreeWidgetItem* tension = grid->findRow("line_tension");
    QVERIFY(padding && tension);
    // Unset options are drawn in the palette's dark colour and set ones in black, so the brush
    // tells them apart even where the text does not.
    const QBrush unset = grid->palette().brush(QPalette::Dark);
    QCOMPARE(padding->foreground(1), unset);
    QCOMPARE(tension->foreground(1), QBrush(Qt::black));

    // A float spin with the manifest's bounds; leaving it untouched keeps the option unset.
    auto* spin = qobject_cast<QDoubleSpinBox*>(openEditor(grid, padding));
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), 0.0);
    QCOMPARE(spin->maximum(), 50.0);
    grid->closeInPlaceEditor();
    // The spin box shows some number as soon as it opens. That number must not be taken for input,
    // or looking at an option would already set it.
    QVERIFY(!VerticalGrid::value(padding).isValid());
    QVERIFY(!m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "layout.padding").isValid());
    QCOMPARE(padding->foreground(1), unset);

    // Typed into the spin and committed: written, and drawn as set.
    spin = qobject_cast<QDoubleSpinBox*>(openEditor(grid, padding));
    QVERIFY(spin);
    spin->selectAll();
    // The spin box reads numbers in the current locale, so the separator is taken from there; with
    // a decimal comma the keys are "12,5".
    QTest::keyClicks(spin, QString("12") + QLocale().decimalPoint() + "5");
    grid->closeInPlaceEditor();
    QCOMPARE(m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "layout.padding").toDouble(),
             12.5);
    QCOMPARE(padding->foreground(1), QBrush(Qt::black));
    spin = qobject_cast<QDoubleSpinBox*>(openEditor(grid, tension));
    QVERIFY(spin);
    QCOMPARE(spin->value(), 0.4);
    spin->selectAll();
    QTest::keyClicks(spin, "2");
    grid->closeInPlaceEditor();
    QCOMPARE(m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "line.tension").toDouble(),
             2.0);

    // Del clears the option again.
    openEditor(grid, padding);
    // Opening and closing leaves the row focused without an editor, so the Delete key reaches the
    // grid and clears the option instead of removing a character in a text box.
    grid->closeInPlaceEditor();
    QTest::keyClick(grid, Qt::Key_Delete);
    QVERIFY(m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "layout.padding")
                .toString()
                .isEmpty());
    QCOMPARE(padding->foreground(1), unset);
}

// Takes colours through typing, the drop-down and the picker button in three places: the
// background row, a Chart.js option and the palette dialog. The first two store six hex digits
// without "#", the palette stores them with it.
void TestChartPage::colourRowsThroughEditor()
{
    QTemporaryDir working;
    QVERIFY(working.isValid());
    QVERIFY(!useManifest(working, R"(<attribute name="color.fill" type="COLOR"/>)").isEmpty());
    addChart("Orders", "Chart1", 1001);
    const EngineChart c = chart("Orders", "Chart1");
    c.setChartBgColor("#336699");
    showCharts("Orders");
    VerticalGrid* inspector = area().inspChart();
    QTreeWidgetItem* background = row("rChartBgColor");
    inspector->setRowVisible(background, true); // hidden on the page, shown here to reach its editor
    QCOMPARE(c.ChartBgColor(), QString("336699"));
    QCOMPARE(background->text(1), QString("336699"));

    // A missing editor gives a null box, which the check in the caller reports.
    const auto colourBox = [](QWidget* editor) { return editor ? editor->findChild<QComboBox*>() : nullptr; };
    // Does for a drop-down in either grid what edit does for the inspector: replace the text, then
    // close the editor to commit it.
    const auto type = [&](VerticalGrid* grid, QTreeWidgetItem* target, const QString& text) {
        QComboBox* box = colourBox(openEditor(grid, target));
        QVERIFY(box);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        grid->closeInPlaceEditor();
    };

    // The drop-down: "Default", then the X11 colours in their order; colours named in hexadecimal.
    QComboBox* box = colourBox(openEditor(inspector, background));
    QVERIFY(box);
    QCOMPARE(box->itemText(0), QString("Default"));
    QCOMPARE(box->itemText(1), x11Colours().first().name);
    // "Default" takes entry 0, so the colours are shifted by one against the X11 list.
    QCOMPARE(box->count(), x11Colours().size() + 1);
    inspector->closeInPlaceEditor();
    type(inspector, background, "Red");
    QCOMPARE(c.ChartBgColor(), QString("ff0000"));
    QCOMPARE(background->text(1), QString("ff0000"));
    type(inspector, background, "00ff7f");
    QCOMPARE(c.ChartBgColor(), QString("00ff7f"));
    // Text that is not a colour is dropped and the row goes back to the stored value.
    type(inspector, background, "no colour");
    QCOMPARE(c.ChartBgColor(), QString("00ff7f"));
    QCOMPARE(background->text(1), QString("00ff7f"));
    // "Default" is a display text; the engine stores an empty string for it.
    type(inspector, background, "Default");
    QCOMPARE(c.ChartBgColor(), QString());
    QCOMPARE(background->text(1), QString("Default"));

    // The custom colour: the picker at the grid's right edge, below the focused row.
    QPoint pickedAt;
    QString chosen = "#123456";
    // This function stands in for the colour picker. It records where the picker would open and
    // returns the text in chosen.
    area().pickColour = [&](QPoint at, int) {
        pickedAt = at;
        return chosen;
    };
    QWidget* editor = openEditor(inspector, background);
    QVERIFY(editor);
    auto* custom = editor->findChild<QToolButton*>("button0");
    QVERIFY(custom);
    custom->click();
    QCOMPARE(c.ChartBgColor(), QString("123456"));
    // The expected x is the grid's left edge on the screen plus its width, less 207 and 22. With a
    // left edge at 100 and a width of 400 that is 271. The corner is mapped through the parent
    // because geometry() is given in the parent's coordinates.
    QCOMPARE(pickedAt.x(), inspector->parentWidget()->mapToGlobal(inspector->geometry().topLeft()).x() +
                               inspector->width() - 207 - 22);
    QVERIFY(pickedAt.y() > inspector->mapToGlobal(inspector->visualItemRect(background).topLeft()).y());
    chosen.clear(); // no choice: the colour stays
    // The editor is opened anew, and this time the picker returns an empty text, which must leave
    // the colour at "123456".
    editor = openEditor(inspector, background);
    editor->findChild<QToolButton*>("button0")->click();
    inspector->closeInPlaceEditor();
    QCOMPARE(c.ChartBgColor(), QString("123456"));

    // A Chart.js colour option: the same drop-down, stored as six digits.
    area().chartPages()->setCurrentWidget(area().vgChartAdvanced());
    VerticalGrid* options = area().vgChartAdvanced();
    QTreeWidgetItem* fill = options->findRow("color_fill");
    QVERIFY(fill);
    QCOMPARE(fill->text(1), QString("Default"));
    type(options, fill, "Navy");
    QCOMPARE(m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "color.fill"),
             QVariant("000080"));
    chosen = "#abcdef";
    editor = openEditor(options, fill);
    QVERIFY(editor);
    editor->findChild<QToolButton*>("button0")->click();
    QCOMPARE(m_grids.fen.GetExtChartAtt("@tavrin/chartjs", "Orders", "Chart1", "color.fill"),
             QVariant("abcdef"));
    // The function refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    area().pickColour = nullptr;

    // The palette's rows: the X11 list, named "#rrggbb"; the unbound bar handler works by index.
    TfrmPalette palette;
    palette.setColors("#ff0000|#00ff00");
    VerticalGrid* rows = palette.inspPalette();
    palette.show();
    rows->focusRow(rows->topLevelItem(1), true);
    QComboBox* paletteBox = colourBox(rows->inPlaceEditor());
    QVERIFY(paletteBox);
    // Unlike the two grids above, a palette row has no "Default", so the list begins directly with
    // the first X11 colour.
    QCOMPARE(paletteBox->itemText(0), x11Colours().first().name);
    QCOMPARE(rows->topLevelItem(0)->text(1), QString("#ff0000"));
    paletteBox->lineEdit()->selectAll();
    QTest::keyClicks(paletteBox->lineEdit(), "Blue");
    rows->closeInPlaceEditor();
    QCOMPARE(palette.Colors(), QString("#ff0000|#0000ff"));
    // The second row, just changed to blue, is still focused and moves above red.
    palette.plButtonButtonClick(2); // up
    QCOMPARE(palette.Colors(), QString("#0000ff|#ff0000"));
    palette.plButtonButtonClick(0); // add an empty row
    QCOMPARE(rows->topLevelItemCount(), 3);
    palette.plButtonButtonClick(1); // remove it
    QCOMPARE(rows->topLevelItemCount(), 2);
    QCOMPARE(palette.Colors(), QString("#0000ff|#ff0000"));
    // A custom colour for the focused row.
    palette.selectCustomColor = [](VerticalGrid*) { return std::optional<TColor>(0x00FF00); };
    // The second row is focused, so green replaces red there and the blue row above stays.
    rows->focusRow(rows->topLevelItem(1), true);
    QVERIFY(rows->inPlaceEditor());
    rows->inPlaceEditor()->findChild<QToolButton*>("button0")->click();
    QCOMPARE(palette.Colors(), QString("#0000ff|#00ff00"));
}

void TestChartPage::typeListThroughEditor()
{
    addChart("Orders", "Chart1", 1001);
    showCharts("Orders");
    auto* combo = qobject_cast<QComboBox*>(openEditor(area().inspChart(), row("rChartType")));
    QVERIFY(combo);
    const ChartTypeRegistry& types = m_grids.window->form->state().chartTypes;
    QCOMPARE(combo->count(), types.allTypes().size());
    // The list must follow the registry's order, with the type number as item data and its name as
    // text.
    for (int i = 0; i < combo->count(); ++i) {
        QCOMPARE(combo->itemData(i).toInt(), types.allTypes().at(i));
        QCOMPARE(combo->itemText(i), types.name(types.allTypes().at(i)));
    }
    QTest::keyClicks(combo, "Stacked Col");
    area().inspChart()->closeInPlaceEditor();
    // The typed letters lead to type 3001, a multi-series type, which is why the series rows
    // appear.
    QCOMPARE(chart("Orders", "Chart1").ChartType(), 3001);
    QVERIFY(shown("rChartSeries"));

    // The sort list through its editor.
    combo = qobject_cast<QComboBox*>(openEditor(area().inspChart(), row("rChartSortType")));
    QVERIFY(combo);
    QTest::keyClicks(combo, "R");
    area().inspChart()->closeInPlaceEditor();
    // "R" leads to the entry stored as 5.
    QCOMPARE(chart("Orders", "Chart1").ChartSortType(), 5);
}

// Checks that pressing OK in the series dialog neither loses stored series nor brings back removed
// ones. The chart has type 4031, so the Y axis and "Render As" lists are in use beside fields and
// summaries.
void TestChartPage::seriesDialogKeepsSeries()
{
    addChart("Orders", "Chart1", 4031);
    const EngineChart c = chart("Orders", "Chart1");
    c.setChartYFldName("Amount|OrderID");
    c.setChartSummaryType("AVG,MAX");
    c.setChartSeriesYAxis("2,1");
    c.setChartSeriesRenderAs("Line,Area");
    showCharts("Orders");

    // A stored series whose field is not numeric keeps its row and survives OK.
    c.setChartYFldName("Amount|Customer");
    m_grids.window->runDialog = [](QDialog& dialog) {
        auto& fields = dynamic_cast<TfrmChartFields&>(dialog);
        // Customer is not among the numeric fields the dialog offers, yet its row has to show it;
        // otherwise OK would store the chart without its second series.
        return fields.fieldBox(1)->currentText() == "Customer" ? int(QDialog::Accepted)
                                                               : int(QDialog::Rejected);
    };
    pressButton("rChartSeriesColumns");
    QCOMPARE(c.ChartYFldName(), QString("Amount|Customer"));
    c.setChartYFldName("Amount|OrderID");

    // Every field emptied: OK stores what the user chose, no series (the dialog had rows).
    QStringList seen;
    m_grids.window->runDialog = [&seen](QDialog& dialog) {
        auto& fields = dynamic_cast<TfrmChartFields&>(dialog);
        // The stored lists must arrive in the right rows: the first axis of "2,1" is 2, and the
        // second entry of "Line,Area" is Area.
        seen << QString::number(fields.yAxisBox(0)->value()) << fields.renderAsBox(1)->currentText();
        // Entry 0 is blank, so this removes each series, and the four lists must become empty
        // together.
        for (int i = 0; i < fields.rowCount(); ++i)
            fields.fieldBox(i)->setCurrentIndex(0);
        return int(QDialog::Accepted);
    };
    pressButton("rChartSeriesColumns");
    QCOMPARE(seen, QStringList({"2", "Area"}));
    QCOMPARE(c.ChartYFldName(), QString());
    QCOMPARE(c.ChartSummaryType(), QString());
    QCOMPARE(c.ChartSeriesYAxis(), QString());
    QCOMPARE(c.ChartSeriesRenderAs(), QString());

    // A table the engine does not know gives no rows.
    TfrmChartFields unknown(*m_grids.engine);
    unknown.ChartType = 2001;
    unknown.SetMode(TChartType::ctMultiSeries);
    unknown.setTableName("NoSuchTable");
    QCOMPARE(unknown.rowCount(), 0);
}

// Whether leaving the series field empty is reported depends on the category field. On a summary
// report the message comes if the category is grouped, on a crosstab if it is a row field; a
// category that is a crosstab column brings none.
void TestChartPage::emptySeriesField_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("category"); // settings of the category field Customer
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("summary, category not grouped") << "Sales"
                                                   << "FldGroupBy=0" << QStringList();
    QTest::newRow("summary, category grouped") << "Sales"
                                               << "FldGroupBy=1" << QStringList({"Missing series field."});
    QTest::newRow("crosstab, category a column") << "Pivot"
                                                 << "FldColumnID=1" << QStringList();
    QTest::newRow("crosstab, category a row") << "Pivot"
                                              << "FldRowID=1" << QStringList({"Missing series field."});
}

void TestChartPage::emptySeriesField()
{
    QFETCH(QString, report);
    QFETCH(QString, category);
    QFETCH(QStringList, messages);
    QVERIFY(m_grids.setEngineValue(report + ".Customer." + category));
    addChart(report, "Chart1", 2001);
    const EngineChart c = chart(report, "Chart1");
    c.setChartXFldName("Customer");
    // The series starts out filled, so choosing the blank entry is a real change.
    c.setChartSeriesFldName("Customer");
    showCharts(report);
    QVERIFY(shown("rChartSeriesFieldName"));
    auto* combo = qobject_cast<QComboBox*>(openEditor(area().inspChart(), row("rChartSeriesFieldName")));
    QVERIFY(combo);
    QCOMPARE(combo->itemText(0), QString());
    combo->setCurrentIndex(0);
    // Choosing the entry from code does not emit activated, so the signal is sent as a user's
    // choice would send it.
    emit combo->activated(0);
    area().inspChart()->closeInPlaceEditor();
    QCOMPARE(m_grids.window->prompter.messages(), messages);
    // The message is just a notice: the field is emptied in the cases with a message as well.
    QCOMPARE(c.ChartSeriesFldName(), QString());
}

void TestChartPage::unknownObjectClearsLists()
{
    addChart("Orders", "Chart1", 1001);
    showCharts("Orders");
    // Makes sure the list was filled before, so that finding it empty later means something.
    QVERIFY(!VerticalGrid::editor(row("rChartXFieldName")).items.isEmpty());
    // LoadCharts is called directly with a name the engine does not know; the field lists of
    // Orders must not remain on the page.
    area().LoadCharts("NoSuchTable");
    QCOMPARE(VerticalGrid::editor(row("rChartXFieldName")).items, QStringList());
    QCOMPARE(VerticalGrid::editor(row("rChartYFieldName")).items, QStringList());
    QCOMPARE(VerticalGrid::editor(row("rOpenFieldName")).items, QStringList());
    // The series list keeps its blank entry even when no fields are left.
    QCOMPARE(VerticalGrid::editor(row("rChartSeriesFieldName")).items, QStringList({""}));
    QCOMPARE(nodes(), QStringList());
    QVERIFY(!area().inspChart()->isGridEnabled());
    QCOMPARE(VerticalGrid::value(row("rChartName")), QVariant());
}

// The default is the value field's own summary in upper case, provided a category is set and the
// summary is one the list offers. With Customer as category "avg" gives AVG, while "median" or an
// empty summary falls back to SUM, and so does "avg" without a category.
void TestChartPage::summaryDefault_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("fieldSummary"); // FldSummaryType of the value field Amount
    QTest::addColumn<QString>("expected");
    QTest::newRow("no category field") << ""
                                       << "avg"
                                       << "SUM";
    QTest::newRow("the value field's own summary") << "Customer"
                                                   << "avg"
                                                   << "AVG";
    QTest::newRow("value field without one") << "Customer"
                                             << ""
                                             << "SUM";
    QTest::newRow("not a summary of the list") << "Customer"
                                               << "median"
                                               << "SUM";
}

void TestChartPage::summaryDefault()
{
    QFETCH(QString, category);
    QFETCH(QString, fieldSummary);
    QFETCH(QString, expected);
    m_grids.engine->setFieldValue("Orders", "Amount", "FldSummaryType", fieldSummary);
    addChart("Orders", "Chart1", 1001);
    const EngineChart c = chart("Orders", "Chart1");
    c.setChartXFldName(category);
    c.setChartYFldName("Amount");
    // The default is filled in just for a chart without a summary, and loading the page is what
    // stores it.
    c.setChartSummaryType(QString());
    showCharts("Orders");
    QCOMPARE(c.ChartSummaryType(), expected);
    QCOMPARE(VerticalGrid::valueText(row("rChartSummaryValue")), expected);
}

void TestChartPage::screenshot()
{
    // Under a real display (TAVRIN_SCREENSHOT names the file) the page is drawn and saved.
    const QString file = qEnvironmentVariable("TAVRIN_SCREENSHOT");
    addChart("Orders", "Sales by customer", 3001);
    addChart("Orders", "Chart2", 1001);
    const EngineChart c = chart("Orders", "Sales by customer");
    c.setChartXFldName("Customer");
    c.setChartSeriesType(1);
    c.setChartYFldName("Amount|OrderID");
    showCharts("Orders");
    // These checks come before the early return, so they run without a file name too, and without
    // showing the window.
    QVERIFY(shown("rChartSeriesColumns"));
    QCOMPARE(VerticalGrid::valueText(row("rChartSeriesColumns")), QString("Amount,OrderID"));
    if (file.isEmpty())
        return;
    TMainForm& form = *m_grids.window->form;
    form.resize(1100, 760);
    form.show();
    // The window has to be on the screen before it is grabbed, or the picture could be taken
    // before the page is laid out. The suffix of the file name decides the image format.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(area().TabCharts()->grab().save(file));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestChartPage)
#include "tst_chartpage.moc"
