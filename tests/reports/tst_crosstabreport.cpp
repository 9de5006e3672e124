// The crosstab report dialog and its commands on the engine of the build with the gridfixture
// project, in an offscreen main window whose dialogs the test answers: adding and editing into the
// engine and the saved project, the field checks, the summary types per field type, the column
// interval, the close checks, the read-back of the value rows and the ways Edit Report opens it.

#include "reportwindowfixture.h"

#include "screenshot.h"

#include "app/fieldsgridarea.h"
#include "reports/frmcrosstab.h"
#include "widgets/bandedtreegrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

using namespace tavrin;
using reporttest::childTexts;
using reporttest::comboItems;

// Drives the crosstab dialog in two ways. The round-trip, opening and refusal tests register an
// answer with m_run and then fire a real command, so the answer runs against the dialog which that
// command opens, and the engine is read afterwards. The field, summary and close tests build a
// dialog of their own through openDialog() and read its boxes and the scripted prompter directly.
// The value row test needs no dialog and calls crosstabValueRows() alone. All of them share m_run,
// whose project is prepared once, while its window is started before and dropped after each test.
class TestCrosstabReport : public QObject
{
    Q_OBJECT
private slots:
    // A failed check in here makes Qt Test skip all the test functions, so none of them has to
    // cope with a project that was not prepared.
    void initTestCase();
    // Qt Test calls init() and cleanup() around each data row as well as each plain test, so two
    // rows of one table do not share a window.
    void init() { m_run.start(); }
    void cleanup() { m_run.window.reset(); }
    void cleanupTestCase() { m_run.finish(); }

    void valueRowsReadBack_data();
    void valueRowsReadBack();
    void addAndEditRoundTrip();
    void fieldChecks_data();
    void fieldChecks();
    void summaryTypesAndOptions();
    void closeChecks_data();
    void closeChecks();
    void openedFromTreeAndGrid();
    void refusedReport();

private:
    // Reads one engine property of a field as text. Booleans become "T" or "F", which lets a test
    // join several properties into one string and compare them at once, such as "1" + "DESC" + "T"
    // as "1DESCT".
    QString field(const QString& table, const QString& field, const char* property) const
    {
        const QVariant value = m_run.table(table).Fields().Item(field).GetV(QString::fromLatin1(property));
        return value.typeId() == QMetaType::Bool ? (value.toBool() ? "T" : "F") : value.toString();
    }
    // A dialog on the fixture's object list with Orders chosen, shown offscreen.
    std::unique_ptr<TfrmCrosstab> openDialog(ScriptedPrompter* prompter)
    {
        auto dialog =
            std::make_unique<TfrmCrosstab>(m_run.window->form->state().projectObjects, nullptr, prompter);
        dialog->fillTables({{"Orders", "Table", 1}, {"OpenOrders", "View", 2}});
        // Gives the same five fields whatever table is asked for, so a test can switch to
        // OpenOrders without new data. The number beside each name is its field type, on which the
        // offered summary types and the interval box depend.
        dialog->readFields = [](const QString&) {
            return QList<std::pair<QString, int>>{
                {"OrderID", 3}, {"Customer", 202}, {"Amount", 6}, {"Shipped", 133}, {"Notes", 203}};
        };
        // Set before prepare(), as the report's own name. The last row of closeChecks_data()
        // relies on it when it enters the same name in capitals.
        dialog->ReportName = QStringLiteral("Crosstab1");
        dialog->prepare();
        dialog->show();
        dialog->chooseTable(QStringLiteral("Orders (Table)"));
        return dialog;
    }

    // Holds what outlives a single test, such as the prepared project, next to the window, which
    // is valid only between init() and cleanup().
    reporttest::ReportWindow m_run;
};

void TestCrosstabReport::initTestCase()
{
    QString failure;
    QVERIFY2(m_run.prepare(QStringLiteral("crosstab"), &failure), qPrintable(failure));
}

void TestCrosstabReport::valueRowsReadBack_data()
{
    // The id is a bit mask of the value rows a field fills: 1, 2, 4 and 8 stand for rows 1 to 4.
    // "B:4:" therefore lands in row 3, and "A:3:AVG" in rows 1 and 2 because 3 = 1 + 2.
    QTest::addColumn<QStringList>("fields"); // name:summaryId:FldSummaryType
    QTest::addColumn<QString>("types");
    QTest::addColumn<QStringList>("rows");
    // The type list has no entries for empty rows. It is used up by the filled ones in order, so
    // MAX, the second entry, goes to row 3 and not to row 2.
    QTest::newRow("rows 1 and 3") << QStringList{"A:1:", "B:4:"} << "SUM||MAX"
                                  << QStringList{"A=SUM", "=", "B=MAX", "="};
    QTest::newRow("one field in rows 1 and 2")
        << QStringList{"A:3:AVG"} << "SUM||AVG" << QStringList{"A=SUM", "A=AVG", "=", "="};
    // MIN is the list's one entry and row 1 takes it. Nothing is left for row 4, which then uses
    // the field's own type, COUNT.
    QTest::newRow("short list falls back")
        << QStringList{"A:1:", "B:8:COUNT"} << "MIN" << QStringList{"A=MIN", "=", "=", "B=COUNT"};
    // Bars around a type do not count as entries: COUNT is still the first type and goes to the
    // first filled row, which is row 2 for id 2.
    QTest::newRow("single bars") << QStringList{"A:2:"} << "|COUNT|" << QStringList{"=", "A=COUNT", "=", "="};
}

void TestCrosstabReport::valueRowsReadBack()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, types);
    QFETCH(QStringList, rows);
    QList<CrosstabValueField> values;
    // The third section runs to the end of the text, so "A:1:" gives an empty own type rather than
    // a missing one.
    for (const QString& item : fields)
        values.append({item.section(u':', 0, 0), item.section(u':', 1, 1).toInt(), item.section(u':', 2)});
    // Each row is flattened to "name=type", which makes an empty row a bare "=" and keeps its
    // position visible in the comparison.
    QStringList read;
    for (const auto& [name, type] : crosstabValueRows(values, types))
        read.append(name + u'=' + type);
    QCOMPARE(read, rows);
}

void TestCrosstabReport::addAndEditRoundTrip()
{
    QStringList sources;
    // Registered before the command because the click does not return until its dialog is done.
    // The lambda fills sources by reference, and the checks on it come after the click.
    m_run.answer<TfrmCrosstab>([&](TfrmCrosstab& dialog) {
        for (int index = 0; index < dialog.edTableName()->count(); ++index)
            sources.append(dialog.edTableName()->itemText(index));
        dialog.chooseTable(QStringLiteral("Orders (Table)"));
        // Row boxes 0 and 2 are filled and box 1 is left empty on purpose, to show that saving
        // closes the gap. The click on the order button turns the default ascending order into
        // descending.
        dialog.chooseField(dialog.cbRow(0), QStringLiteral("Customer"));
        dialog.btnRowOrder(0)->click();
        dialog.chkRowSummary(0)->setChecked(true);
        dialog.chooseField(dialog.cbRow(2), QStringLiteral("Paid"));
        dialog.chkShowEmptyRows()->setChecked(true);
        dialog.chooseField(dialog.cbCol(), QStringLiteral("Shipped"));
        dialog.chooseInterval(QStringLiteral("Month"));
        dialog.chkYearSelect()->setChecked(true);
        // The first Amount row is left with its preselected SUM, so this also covers a type nobody
        // picked. Value row 2 stays empty, and unlike a gap in the row headings this one is kept:
        // Notes is stored with the bit of row 4.
        dialog.chooseField(dialog.cbValue(0), QStringLiteral("Amount"));
        dialog.chooseField(dialog.cbValue(1), QStringLiteral("Amount"));
        dialog.cbSummaryValue(1)->setCurrentText(QStringLiteral("AVG"));
        dialog.chooseField(dialog.cbValue(3), QStringLiteral("Notes"));
        dialog.cbSummaryValue(3)->setCurrentText(QStringLiteral("COUNT"));
        dialog.chkIncludeRowSums()->setChecked(true);
        dialog.chkGrandSummary()->setChecked(true);
        dialog.showPage(TfrmCrosstab::Value);
        keepScreenshot(dialog, QStringLiteral("crosstab-dialog.png"), 100);
        dialog.accept();
    });
    m_run.commands().dxBarBtnAddReportCClick();
    QVERIFY2(m_run.window->prompter.messages().isEmpty(),
             qPrintable(m_run.window->prompter.messages().join(u'\n')));
    // Loaded tables, views, custom views and linked tables; never reports or objects not loaded.
    QVERIFY(sources.contains(QStringLiteral("Orders (Table)")));
    QVERIFY(sources.contains(QStringLiteral("OpenOrders (View)")));
    QVERIFY(sources.contains(QStringLiteral("Recent (Custom View)")));
    QVERIFY(!sources.contains(QStringLiteral("Archive (Table)")));
    QVERIFY(!sources.contains(QStringLiteral("Sales (Summary)")));

    // No name was entered in the dialog, so Crosstab1 is the name the add command proposed by
    // itself.
    const auto report = m_run.table(QStringLiteral("Crosstab1"));
    QVERIFY(report);
    QCOMPARE(report.TblReportType(), QStringLiteral("crosstab"));
    QCOMPARE(report.TblRptSrc(), QStringLiteral("Orders"));
    // Rows 1 and 3 close up to 1 and 2.
    QCOMPARE(field("Crosstab1", "Customer", "FldRowID") + field("Crosstab1", "Customer", "FldOrder") +
                 field("Crosstab1", "Customer", "FldGroupByShowSummary"),
             QStringLiteral("1DESCT"));
    QCOMPARE(field("Crosstab1", "Paid", "FldRowID") + field("Crosstab1", "Paid", "FldOrder"),
             QStringLiteral("2ASC"));
    QCOMPARE(field("Crosstab1", "Shipped", "FldColumnID") +
                 field("Crosstab1", "Shipped", "FldColumnDateType") +
                 field("Crosstab1", "Shipped", "FldColumnDateSelect"),
             QStringLiteral("1mT"));
    // One field as SUM and AVG: bits 1 and 2, the last type, both lists with the field twice.
    QCOMPARE(field("Crosstab1", "Amount", "FldSummaryID") + field("Crosstab1", "Amount", "FldSummaryType"),
             QStringLiteral("3AVG"));
    // Notes sits in value row 4, hence 8. In the two lists below it is the third entry, since the
    // empty row 3 leaves no trace there.
    QCOMPARE(field("Crosstab1", "Notes", "FldSummaryID"), QStringLiteral("8"));
    QCOMPARE(report.CrosstabSummaryFields(), QStringLiteral("Amount||Amount||Notes"));
    QCOMPARE(report.CrosstabSummaryTypes(), QStringLiteral("SUM||AVG||COUNT"));
    // In order: row sums, grand total, page total and empty rows. The page total was the one box
    // not ticked, so its 0 shows that the settings are not mixed up with each other.
    QCOMPARE(QStringList({QString::number(report.TblRowSum()), QString::number(report.TblRptShowGrandTotal()),
                          QString::number(report.TblRptShowPageTotal()),
                          QString::number(report.TblShowEmptyRows())}),
             (QStringList{"1", "1", "0", "1"}));
    QCOMPARE(m_run.window->pane->TreeView1()->currentItem()->text(0), QStringLiteral("Crosstab1"));
    QCOMPARE(nodeImage(m_run.reportNode(QStringLiteral("Crosstab1"))), 103);
    QCOMPARE(m_run.window->form->state().projectObjects.kindOf(QStringLiteral("Crosstab1")),
             std::optional<ObjectKind>(ObjectKind::Crosstab));

    // Saved and reopened, Edit Report shows every choice; OK without a change keeps the file as it was.
    m_run.saveAndReopen();
    // Has to be read before the edit, because the save further down writes to the same path and
    // would leave nothing to compare with.
    const QByteArray saved = reporttest::fileBytes(m_run.saved);
    m_run.selectReport(QStringLiteral("Crosstab1"));
    QStringList shown;
    // The choices are recorded before accept(), while the boxes still show what was read back from
    // the engine. The table box is expected to be disabled here: an existing report keeps its
    // source.
    m_run.answer<TfrmCrosstab>([&](TfrmCrosstab& dialog) {
        shown << dialog.windowTitle() << (dialog.edTableName()->isEnabled() ? "enabled" : "fixed")
              << dialog.edTableName()->currentText();
        // The gap closed at the first save shows here: Paid, chosen in the third box, comes back
        // in the second, and the third is blank with the default order.
        for (int row = 0; row < 3; ++row)
            shown << dialog.cbRow(row)->currentText() + u'/' + dialog.btnRowOrder(row)->text() + u'/' +
                         (dialog.chkRowSummary(row)->isChecked() ? "S" : "-");
        shown << dialog.cbCol()->currentText() + u'/' + dialog.cbInterval()->currentText() + u'/' +
                     (dialog.chkYearSelect()->isChecked() ? "Y" : "-");
        // Walks all the value rows, so the empty third one appears as "/" between Amount/AVG and
        // Notes/COUNT. This is where the bit masks 3 and 8 are turned back into positions.
        for (int row = 0; row < TfrmCrosstab::ValueCount; ++row)
            shown << dialog.cbValue(row)->currentText() + u'/' + dialog.cbSummaryValue(row)->currentText();
        shown << (dialog.chkIncludeRowSums()->isChecked() ? "sums" : "-");
        dialog.accept();
    });
    m_run.editReport();
    QCOMPARE(shown, (QStringList{"Crosstab - Crosstab1", "fixed", "Orders (Table)", "Customer/Descending/S",
                                 "Paid/Ascending/-", "/Ascending/-", "Shipped/Month/Y", "Amount/SUM",
                                 "Amount/AVG", "/", "Notes/COUNT", "sums"}));
    QVERIFY(m_run.fen.Save(m_run.saved));
    QCOMPARE(reporttest::fileBytes(m_run.saved), saved);

    // A changed value row and "Date" as interval: the year filter is written false even though ticked.
    m_run.answer<TfrmCrosstab>([](TfrmCrosstab& dialog) {
        dialog.chooseInterval(QStringLiteral("Date"));
        dialog.chooseField(dialog.cbValue(1), QString());
        dialog.chooseField(dialog.cbValue(2), QStringLiteral("OrderID"));
        dialog.cbSummaryValue(2)->setCurrentText(QStringLiteral("MIN"));
        dialog.edReportName()->setText(QStringLiteral("Pivot2"));
        dialog.accept();
    });
    // The new name makes this a rename as well as an edit: afterwards the old name must be gone
    // from the engine and the new one must be listed in the tree.
    m_run.editReport();
    QVERIFY(!m_run.table(QStringLiteral("Crosstab1")));
    QVERIFY(childTexts(m_run.window->pane->groupNode(group::Reports)).contains(QStringLiteral("Pivot2")));
    QCOMPARE(field("Pivot2", "Shipped", "FldColumnDateType") +
                 field("Pivot2", "Shipped", "FldColumnDateSelect"),
             QStringLiteral("dF"));
    // Three ids side by side, not one number. Amount lost row 2 and falls from 3 to 1, OrderID in
    // row 3 gives 4, and Notes stays at 8.
    QCOMPARE(field("Pivot2", "Amount", "FldSummaryID") + field("Pivot2", "OrderID", "FldSummaryID") +
                 field("Pivot2", "Notes", "FldSummaryID"),
             QStringLiteral("148"));
    QCOMPARE(m_run.table(QStringLiteral("Pivot2")).CrosstabSummaryTypes(), QStringLiteral("SUM||MIN||COUNT"));
}

void TestCrosstabReport::fieldChecks_data()
{
    // A box is written as its kind plus an index counted from 0, so "row1" is the second row box;
    // "col" has no index. The second choice is the one that may be refused.
    QTest::addColumn<QString>("first");  // box:field chosen first
    QTest::addColumn<QString>("second"); // box:field then
    QTest::addColumn<QString>("message");
    QTest::newRow("row already a row") << "row0:Customer"
                                       << "row1:Customer"
                                       << "The field \"Customer\" has already been selected as row heading.";
    QTest::newRow("value already a row")
        << "row0:Customer"
        << "value0:Customer"
        << "The field \"Customer\" has already been selected as row heading.";
    QTest::newRow("row already the column")
        << "col:Shipped"
        << "row0:Shipped"
        << "The field \"Shipped\" has already been selected as column heading.";
    QTest::newRow("row already a value") << "value0:Amount"
                                         << "row0:Amount"
                                         << "The field \"Amount\" has already been selected as value field.";
    QTest::newRow("column already a value")
        << "value2:Amount"
        << "col:Amount"
        << "The field \"Amount\" has already been selected as value field.";
    // The one pair that is accepted. The same field may be summarized in several ways, as the SUM
    // and AVG of Amount in the round trip are.
    QTest::newRow("two value rows may share") << "value0:Amount"
                                              << "value1:Amount"
                                              << "";
}

void TestCrosstabReport::fieldChecks()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    ScriptedPrompter prompter;
    const auto dialog = openDialog(&prompter);
    // Turns a box name from the data table into the dialog's combo box. "col" is handled first
    // because it does not end in a digit to read.
    const auto box = [&dialog](const QString& name) {
        if (name == QLatin1String("col"))
            return dialog->cbCol();
        const int index = name.right(1).toInt();
        return name.startsWith(QLatin1String("row")) ? dialog->cbRow(index) : dialog->cbValue(index);
    };
    dialog->chooseField(box(first.section(u':', 0, 0)), first.section(u':', 1));
    QComboBox* changed = box(second.section(u':', 0, 0));
    dialog->chooseField(changed, second.section(u':', 1));
    // A refusal has three effects to check: exactly one message, the second box emptied again, and
    // the first box left with its field. An empty expected message means that both choices stand.
    QCOMPARE(prompter.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(changed->currentText(), message.isEmpty() ? second.section(u':', 1) : QString());
    QCOMPARE(box(first.section(u':', 0, 0))->currentText(), first.section(u':', 1));
}

void TestCrosstabReport::summaryTypesAndOptions()
{
    ScriptedPrompter prompter;
    const auto dialog = openDialog(&prompter);
    // A text value offers COUNT, MAX and MIN and preselects MAX; a numeric one all five, SUM first chosen.
    dialog->chooseField(dialog->cbValue(0), QStringLiteral("Customer"));
    QCOMPARE(comboItems(dialog->cbSummaryValue(0)), (QStringList{"COUNT", "MAX", "MIN"}));
    QCOMPARE(dialog->cbSummaryValue(0)->currentText(), QStringLiteral("MAX"));
    // MAX of a text field sums nothing: the three boxes are off.
    QVERIFY(!dialog->chkIncludeRowSums()->isEnabled());
    dialog->cbSummaryValue(0)->setCurrentText(QStringLiteral("COUNT"));
    QVERIFY(dialog->chkIncludeRowSums()->isEnabled());
    // A numeric field keeps the chosen COUNT, a field without one gets SUM.
    dialog->chooseField(dialog->cbValue(0), QStringLiteral("Amount"));
    // SUM is the default for a numeric field, but COUNT was already chosen and is also valid for
    // Amount, so it survives the change of field. The second value row had no type yet and
    // therefore shows the default.
    QCOMPARE(comboItems(dialog->cbSummaryValue(0)), (QStringList{"AVG", "COUNT", "MAX", "MIN", "SUM"}));
    QCOMPARE(dialog->cbSummaryValue(0)->currentText(), QStringLiteral("COUNT"));
    dialog->chooseField(dialog->cbValue(1), QStringLiteral("OrderID"));
    QCOMPARE(dialog->cbSummaryValue(1)->currentText(), QStringLiteral("SUM"));
    // Clearing the field empties the type list too, so no type can be left behind without a field.
    dialog->chooseField(dialog->cbValue(1), QString());
    QCOMPARE(dialog->cbSummaryValue(1)->count(), 0);

    // A date column gets "Quarter"; the year filter goes with Quarter and Month only; a text column
    // has no interval.
    QVERIFY(!dialog->cbInterval()->isEnabled());
    dialog->chooseField(dialog->cbCol(), QStringLiteral("Shipped"));
    QCOMPARE(dialog->cbInterval()->currentText(), QStringLiteral("Quarter"));
    QVERIFY(dialog->chkYearSelect()->isEnabled());
    dialog->chooseInterval(QStringLiteral("Month"));
    QVERIFY(dialog->chkYearSelect()->isEnabled());
    dialog->chooseInterval(QStringLiteral("Date"));
    QVERIFY(!dialog->chkYearSelect()->isEnabled());
    dialog->chooseField(dialog->cbCol(), QStringLiteral("Customer"));
    QVERIFY(!dialog->cbInterval()->isEnabled());
    QVERIFY(!dialog->chkYearSelect()->isEnabled());

    // An opened list offers the fields no row or column drop-down shows; value choices stay offered.
    dialog->chooseField(dialog->cbRow(0), QStringLiteral("OrderID"));
    // Called directly in place of opening the popup. At this point OrderID is in row 1, Customer
    // is the column and Amount is a value, so the first two are missing from the list while Amount
    // is still offered.
    dialog->dropDownOpened(dialog->cbRow(1));
    QCOMPARE(comboItems(dialog->cbRow(1)), (QStringList{"", "Amount", "Shipped", "Notes"}));
    dialog->dropDownOpened(dialog->cbRow(0));
    // A box also lists its own current field, which would otherwise be lost on opening. It is
    // appended at the end, so OrderID comes last here although it is first in the table.
    QCOMPARE(comboItems(dialog->cbRow(0)), (QStringList{"", "Amount", "Shipped", "Notes", "OrderID"}));
    QCOMPARE(dialog->cbRow(0)->currentText(), QStringLiteral("OrderID"));

    // Choosing another table clears every choice and the summing boxes, keeping orders.
    dialog->chkGrandSummary()->setChecked(true);
    dialog->chooseTable(QStringLiteral("OpenOrders (View)"));
    // TableName() gives the bare name, without the "(View)" the box shows behind it.
    QCOMPARE(dialog->TableName(), QStringLiteral("OpenOrders"));
    // The three texts are joined, so the result is empty only if all three boxes are.
    QCOMPARE(dialog->cbRow(0)->currentText() + dialog->cbCol()->currentText() +
                 dialog->cbValue(0)->currentText(),
             QString());
    QVERIFY(!dialog->chkGrandSummary()->isChecked());
    QVERIFY(prompter.messages().isEmpty());
}

void TestCrosstabReport::closeChecks_data()
{
    QTest::addColumn<QString>("name");
    // Each level includes the ones below it. Level 4 needs no step of its own in closeChecks(),
    // since choosing Amount already brings SUM with it.
    QTest::addColumn<int>("filled"); // 0 nothing, 1 rows, 2 + column, 3 + value field, 4 + type
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focused");
    QTest::newRow("empty name") << "" << 4 << "Please enter report name." << 0 << "edReportName";
    // Differs from the table Orders in case alone, so the search for a taken name has to ignore
    // case.
    QTest::newRow("taken name") << "orders" << 4 << "\"orders\" already exists." << 0 << "edReportName";
    // Object names count from 1 and the accessors from 0, so "cbRow1" is the box that cbRow(0)
    // returns.
    QTest::newRow("no rows") << "Crosstab1" << 0 << "Please select at least one field for row headings." << 1
                             << "cbRow1";
    QTest::newRow("no column") << "Crosstab1" << 1 << "Please select a field for column headings." << 2
                               << "cbCol";
    QTest::newRow("no value") << "Crosstab1" << 2 << "Please select a field to summarize." << 3 << "cbValue";
    // Differs only in case from the name openDialog() gave the dialog, and must be accepted
    // without a message.
    QTest::newRow("own name, other case") << "CROSSTAB1" << 4 << "" << 0 << "";
}

void TestCrosstabReport::closeChecks()
{
    QFETCH(QString, name);
    QFETCH(int, filled);
    QFETCH(QString, message);
    QFETCH(int, page);
    QFETCH(QString, focused);
    ScriptedPrompter prompter;
    const auto dialog = openDialog(&prompter);
    if (filled >= 1)
        dialog->chooseField(dialog->cbRow(1), QStringLiteral("Customer"));
    if (filled >= 2)
        dialog->chooseField(dialog->cbCol(), QStringLiteral("Shipped"));
    if (filled >= 3)
        dialog->chooseField(dialog->cbValue(0), QStringLiteral("Amount"));
    // Starts on the column page so that the cases about the name, the rows and the value show that
    // accept() itself moves to the page at fault.
    dialog->showPage(TfrmCrosstab::ColumnHeadings);
    dialog->edReportName()->setText(name);
    dialog->accept();
    QCOMPARE(prompter.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // Rejected is also the result a dialog has before it is closed, so a refused accept() leaves
    // the value as it was.
    QCOMPARE(dialog->result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (!message.isEmpty()) {
        QCOMPARE(int(dialog->activePage()), page);
        // focusWidget() names the child that last took the focus within the dialog, even if the
        // offscreen window is not the active one.
        QCOMPARE(dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString(), focused);
    }
}

void TestCrosstabReport::openedFromTreeAndGrid()
{
    // The fixture's crosstab has a row and a value field; a double click opens it filled, and so
    // does a click on the List column of its fields grid.
    const auto pivot = m_run.table(QStringLiteral("Pivot"));
    // Written straight into the engine, without the dialog. Row id 1 is the first row heading,
    // summary id 1 is the bit of the first value row, and AVG is the type for that row.
    pivot.Fields().Item(QStringLiteral("Customer")).setFldRowID(1);
    pivot.Fields().Item(QStringLiteral("Amount")).setFldSummaryID(1);
    pivot.setCrosstabSummaryTypes(QStringLiteral("AVG"));
    QStringList opened;
    // Records what the dialog shows and does not accept it, so the report stays unchanged. The
    // same answer serves both ways of opening, which is why opened grows by one entry for each.
    m_run.answer<TfrmCrosstab>([&opened](TfrmCrosstab& dialog) {
        opened << dialog.ReportName + u':' + dialog.cbRow(0)->currentText() + u':' +
                      dialog.cbValue(0)->currentText() + u'/' + dialog.cbSummaryValue(0)->currentText();
    });
    m_run.selectReport(QStringLiteral("Pivot"));
    m_run.window->pane->TreeView1DblClick();
    // Lets pending events run before the check, so a dialog opened from the event loop is counted
    // too.
    QCoreApplication::processEvents();
    QCOMPARE(opened, QStringList{"Pivot:Customer:Amount/AVG"});

    FieldsGridArea& grid = m_run.window->form->fieldsGrid();
    grid.ShowFieldGrid(QStringLiteral("Pivot"), true);
    // Looks up the row by its field name, not by a fixed position. Notes has no role in this
    // report, yet a click in its List column must open the whole report all the same.
    QTreeWidgetItem* row = nullptr;
    for (int index = 0; index < grid.tlFields()->topLevelItemCount(); ++index)
        if (grid.tlFields()->topLevelItem(index)->text(grid.column(FieldColumn::colFieldName)) ==
            QLatin1String("Notes"))
            row = grid.tlFields()->topLevelItem(index);
    QVERIFY(row);
    grid.tlFieldsMouseUp(row, grid.grid()->columnPosition(QStringLiteral("colList")));
    QCoreApplication::processEvents();
    QCOMPARE(opened, (QStringList{"Pivot:Customer:Amount/AVG", "Pivot:Customer:Amount/AVG"}));
}

void TestCrosstabReport::refusedReport()
{
    // The engine refuses a report over a source it does not know: its error, nothing added.
    const int before = m_run.window->form->state().projectObjects.count();
    m_run.answer<TfrmCrosstab>([](TfrmCrosstab& dialog) {
        dialog.chooseTable(QStringLiteral("Orders (Table)"));
        dialog.chooseField(dialog.cbRow(0), QStringLiteral("Customer"));
        dialog.chooseField(dialog.cbCol(), QStringLiteral("Shipped"));
        dialog.chooseField(dialog.cbValue(0), QStringLiteral("Amount"));
        dialog.accept();
        // What the engine no longer knows by the time OK returns.
        QVERIFY(dialog.result() == QDialog::Accepted);
        // Swapped in after accept() but before the command reads the dialog, because the answer is
        // still running. The dialog's checks thus saw Orders, and the engine is asked for Gone.
        dialog.setTableName(QStringLiteral("Gone"));
    });
    m_run.commands().dxBarBtnAddReportCClick();
    // Filtered to errors, so the engine's own text is compared without messages of other kinds.
    QCOMPARE(m_run.window->prompter.messages(MsgKind::Error), QStringList{"Source table 'Gone' not found."});
    QCOMPARE(m_run.window->form->state().projectObjects.count(), before);
    QVERIFY(!m_run.table(QStringLiteral("Crosstab1")));
    QVERIFY(!childTexts(m_run.window->pane->groupNode(group::Reports)).contains(QStringLiteral("Crosstab1")));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCrosstabReport)
#include "tst_crosstabreport.moc"
