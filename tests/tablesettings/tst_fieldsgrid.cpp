// The fields grid over the engine of the build with the gridfixture projects: both grids as filled for
// a table and a crosstab report (bands, captions, cells, pictures), MySQL native types, the click rules
// as one table of cases, "Select all", the edit-tag and aggregate checks, and row drops.

#include "gridtestsupport.h"

#include "database/pane/treefinders.h"
#include "reports/frmdrilldown.h"
#include "tablesettings/clickrules.h"

#include <QComboBox>
#include <QTreeWidget>

#include <QAction>

using namespace tavrin;

namespace {

// Fixes the notice numbers that these tests tell apart. A request matching one of them is listed
// in short form, such as "n3"; others appear as "info:" or "error:" followed by their text, so one
// list comparison covers both kinds.
QStringList notices(const ScriptedPrompter& prompter)
{
    return gridtest::notices(prompter, {2, 3, 4, 6, 7, 13, 47}, &fieldNoticeText);
}

} // namespace

// Qt Test calls init() and cleanup() around every data row, not just around every function, so a
// case may change engine values freely: the next row starts from a newly opened fixture. The cases
// drive the grid by calling its handlers directly with an item and a column, then compare cells,
// engine values and the requests the prompter recorded.
class TestFieldsGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void gridsAsFilled_data();
    void gridsAsFilled();
    void mySqlNativeTypes();
    void clicks_data();
    void clicks();
    void selectAll_data();
    void selectAll();
    void editTags_data();
    void editTags();
    void aggregates();
    void deleteClearsOperator2();
    void rowMenu_data();
    void rowMenu();
    void drops();
    void detailReport();
    void fieldLists();

private:
    void show(const QString& table) { m_grids.showFields(table); }
    QTreeWidgetItem* row(const QString& field) const { return m_grids.fieldRow(field); }
    QString value(const QString& path) const;
    // Takes "Path=value" in the same path form that value() reads. A failed QVERIFY2 returns from
    // this helper alone: the calling test is marked as failed but runs on, so later mismatches in
    // the same test can be mere consequences of the first.
    void setValue(const QString& assignment)
    {
        QVERIFY2(m_grids.setEngineValue(assignment), qPrintable(assignment));
    }

    gridtest::GridTest m_grids;
    // Reads the pointer at each call, so it follows what m_grids holds after a second open(), as
    // in mySqlNativeTypes().
    gridtest::RecordingEngine* engine() const { return m_grids.engine.get(); }
    panetest::PaneWindow* window() const { return m_grids.window.get(); }
};

// Runs once before all cases. If the start fails, Qt Test runs none of the test functions, and the
// failure text is what the log shows.
void TestFieldsGrid::initTestCase()
{
    QString failure;
    QVERIFY2(m_grids.start(&failure), qPrintable(failure));
}

void TestFieldsGrid::cleanupTestCase()
{
    m_grids.stop();
}

// Opens the standard fixture for each data row. A test that needs another project opens it on top
// of this one, and cleanup() closes whichever is open at the end.
void TestFieldsGrid::init()
{
    m_grids.open(m_grids.fixture);
}

void TestFieldsGrid::cleanup()
{
    m_grids.close();
}

// "Table.Property", "Table.Field.Property", "cell:Field.column" (T, F or -), "picture:Field" (grid row and
// pane node).
QString TestFieldsGrid::value(const QString& path) const
{
    FieldsGridArea& grid = window()->form->fieldsGrid();
    if (path.startsWith(QLatin1String("cell:"))) {
        // Cuts at the last dot, so the column is the final part and everything before it is the
        // field: "cell:Order ID.colEdit" gives "Order ID" and "colEdit". The 5 is the length of
        // "cell:".
        const QString field = path.mid(5).section(u'.', 0, -2);
        const int position = grid.grid()->columnPosition(path.section(u'.', -1));
        QTreeWidgetItem* found = row(field);
        // A field without a grid row yields a text that matches no expected cell, so the
        // comparison fails with a readable reason instead of following a null pointer.
        return found ? gridtest::cell(found->text(position)) : QStringLiteral("no row");
    }
    if (path.startsWith(QLatin1String("picture:"))) {
        const QString field = path.mid(8);
        // The node is looked up under the engine's current table, not under a table named in the
        // path. A "picture:" check therefore needs show() to have been called for the right table
        // first.
        QTreeWidgetItem* node = window()->pane->FindTableNode(engine()->currentTableName(), false);
        QTreeWidgetItem* child =
            node ? FindTreeNode(window()->pane->TreeView1(), node, field, false) : nullptr;
        // Gives grid picture, slash, pane picture, as in "38/38" when both agree. A field that has
        // no node in the pane gives -2 after the slash.
        return QStringLiteral("%1/%2").arg(nodeImage(row(field))).arg(child ? nodeImage(child) : -2);
    }
    // Everything else is an engine path, with two parts for a table property ("Lines.TblKey") or
    // three for a field property ("Lines.Qty.FldIsPrimaryKey").
    return m_grids.engineValue(path);
}

// Each row pairs a table with a file of expected lines, found relative to the test's own source or
// build directory through QFINDTESTDATA.
void TestFieldsGrid::gridsAsFilled_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("dump");
    QTest::newRow("table") << "Orders"
                           << "data/fields-orders.dump";
    QTest::newRow("crosstab report") << "Pivot"
                                     << "data/fields-pivot.dump";
    QTest::newRow("custom view") << "Recent"
                                 << "data/fields-recent.dump";
}

void TestFieldsGrid::gridsAsFilled()
{
    QFETCH(QString, table);
    QFETCH(QString, dump);
    show(table);
    FieldsGridArea& grid = window()->form->fieldsGrid();
    QStringList actual = gridtest::dumpGrid(grid.grid());
    // The rows of the second grid follow the main grid's lines, each with the prefix
    // "unsupported". That order is part of the expected file, so swapping the two steps would
    // break every comparison that has such rows.
    for (int index = 0; index < grid.UnSupFieldGrid()->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* unsupported = grid.UnSupFieldGrid()->topLevelItem(index);
        actual.append(
            QStringLiteral("unsupported %1|%2|%3")
                .arg(unsupported->text(0), unsupported->text(1), gridtest::cell(unsupported->text(2))));
    }
    const QStringList expected = panetest::expectedLines(QFINDTESTDATA(dump));
    // Compares the common length line by line first, so a failure shows the first differing text.
    // The size check after the loop catches what this one can't: surplus or missing lines at the
    // end of either list.
    for (qsizetype line = 0; line < std::min(actual.size(), expected.size()); ++line)
        QCOMPARE(actual.at(line), expected.at(line));
    QCOMPARE(actual.size(), expected.size());
    // The first row is focused and is the engine's current field.
    QCOMPARE(grid.tlFields()->currentItem(), grid.tlFields()->topLevelItem(0));
    QCOMPARE(grid.currentFieldName(), grid.tlFields()->topLevelItem(0)->text(0));
}

void TestFieldsGrid::mySqlNativeTypes()
{
    // Replaces the fixture that init() has just opened. Rows, engine and window have to be fetched
    // after this point.
    m_grids.open(m_grids.mySql);
    show(QStringLiteral("kinds"));
    QStringList cells;
    // Builds one text per field from name, type and key cell. Only "num" has a key cell that holds
    // a value (F); the dash of the others means a blank cell, and for "odd" the type is blank too.
    for (const char* field : {"mode", "tags", "yr", "num", "body", "odd"})
        cells.append(QString::fromLatin1(field) + u' ' +
                     value(QStringLiteral("cell:%1.colDataType").arg(QLatin1String(field))) + u' ' +
                     value(QStringLiteral("cell:%1.colPrimaryKey").arg(QLatin1String(field))));
    QCOMPARE(cells, (QStringList{"mode ENUM -", "tags SET -", "yr YEAR -", "num INTEGER F", "body TEXT -",
                                 "odd - -"}));
    // A SET column may not be a key.
    FieldsGridArea& grid = window()->form->fieldsGrid();
    grid.tlFields()->setCurrentItem(row(QStringLiteral("tags")));
    // The key cell of "tags" is blank, yet a click on it is still answered: it raises notice 3 and
    // leaves both the field's key flag and the table's key list as they were.
    grid.tlFieldsMouseUp(row(QStringLiteral("tags")), grid.column(FieldColumn::colPrimaryKey));
    QCOMPARE(notices(window()->prompter), QStringList{"n3"});
    QCOMPARE(value(QStringLiteral("kinds.tags.FldIsPrimaryKey")), QStringLiteral("F"));
    QCOMPARE(value(QStringLiteral("kinds.TblKey")), QString());
}

// "setup" holds assignments made before the table is shown, "expected" holds path=value pairs for
// value(), and "asked" is the complete list of requests the click may raise. An empty "asked"
// therefore asserts silence, not indifference.
void TestFieldsGrid::clicks_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("asked");

    // The new key goes to the end of the existing list, and a name with a space stands in quotes
    // there: LineID,"Order ID" becomes LineID,"Order ID",Qty. The picture must change in the grid
    // and in the pane alike.
    QTest::newRow("INT key on: key list and pictures")
        << QStringList{} << "Lines"
        << "Qty"
        << "colPrimaryKey"
        << QStringList{"Lines.Qty.FldIsPrimaryKey=T", "Lines.TblKey=LineID,\"Order ID\",Qty",
                       "cell:Qty.colPrimaryKey=T", "picture:Qty=38/38"}
        << QStringList{"n2"};
    // LineID remains as a key, so the list is not empty and nothing is asked. The next case
    // removes the sole key of its table and gets notice 7 for it.
    QTest::newRow("one of two keys off: no notice")
        << QStringList{} << "Lines"
        << "Order ID"
        << "colPrimaryKey"
        << QStringList{"Lines.TblKey=LineID", "Lines.Order ID.FldIsPrimaryKey=F", "picture:Order ID=8/8"}
        << QStringList{};
    QTest::newRow("last key off: notice 7")
        << QStringList{} << "Notes"
        << "NoteID"
        << "colPrimaryKey" << QStringList{"Notes.TblKey=", "cell:NoteID.colPrimaryKey=F"}
        << QStringList{"n7"};
    QTest::newRow("currency may not be a key: notice 3")
        << QStringList{} << "Orders"
        << "Amount"
        << "colPrimaryKey" << QStringList{"Orders.Amount.FldIsPrimaryKey=F"} << QStringList{"n3"};
    // Edit and Add differ for the same auto-increment field: here the click turns F into T, while
    // in the next case it is refused with notice 4 and the value stays F.
    QTest::newRow("auto-increment Edit toggles")
        << QStringList{"Orders.OrderID.FldEdit=F"} << "Orders"
        << "OrderID"
        << "colEdit" << QStringList{"Orders.OrderID.FldEdit=T", "cell:OrderID.colEdit=T"} << QStringList{};
    QTest::newRow("auto-increment Add: notice 4")
        << QStringList{"Orders.OrderID.FldAdd=F"} << "Orders"
        << "OrderID"
        << "colAdd" << QStringList{"Orders.OrderID.FldAdd=F"} << QStringList{"n4"};
    // Notice 6 informs without refusing: the value still changes from F to T. Compare notices 3
    // and 4, after which the value is unchanged.
    QTest::newRow("view Add: notice 6")
        << QStringList{"OpenOrders.Customer.FldAdd=F"} << "OpenOrders"
        << "Customer"
        << "colAdd" << QStringList{"OpenOrders.Customer.FldAdd=T"} << QStringList{"n6"};
    // A blank cell means that the column doesn't apply to the field. The click leaves the engine
    // value alone and raises no notice.
    QTest::newRow("time Quick Search: nothing")
        << QStringList{"Orders.Due.FldBasicSearch=F"} << "Orders"
        << "Due"
        << "colQuickSearch" << QStringList{"Orders.Due.FldBasicSearch=F", "cell:Due.colQuickSearch=-"}
        << QStringList{};
    QTest::newRow("memo Quick Search toggles")
        << QStringList{"Orders.Notes.FldBasicSearch=F"} << "Orders"
        << "Notes"
        << "colQuickSearch" << QStringList{"Orders.Notes.FldBasicSearch=T"} << QStringList{};
    QTest::newRow("Search on a binary: nothing")
        << QStringList{"Orders.Scan.FldSearch=F"} << "Orders"
        << "Scan"
        << "colSearch" << QStringList{"Orders.Scan.FldSearch=F"} << QStringList{};
    QTest::newRow("Filter on code 304 toggles")
        << QStringList{"Orders.Odd.FldFilter=F"} << "Orders"
        << "Odd"
        << "colHeaderFilter" << QStringList{"Orders.Odd.FldFilter=T"} << QStringList{};
    QTest::newRow("Wrap toggles from an odd cell to off")
        << QStringList{"Orders.Paid.FldColumnWrap=T"} << "Orders"
        << "Paid"
        << "colWrap" << QStringList{"Orders.Paid.FldColumnWrap=F"} << QStringList{};
    // For a crosstab report the click on List changes nothing itself. It runs a command, and the
    // handler set in clicks() turns that into the request expected here.
    QTest::newRow("crosstab List runs Edit Report")
        << QStringList{"Pivot.Customer.FldList=T"} << "Pivot"
        << "Customer"
        << "colList" << QStringList{"Pivot.Customer.FldList=T", "cell:Customer.colList=T"}
        << QStringList{"info:edit report"};
}

void TestFieldsGrid::clicks()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, asked);
    // The assignments come before show(), so that the grid is filled with the values the click is
    // to start from.
    for (const QString& assignment : setup)
        setValue(assignment);
    // The replacement handler reports through the same prompter as the notices do. Running the
    // command thus becomes an entry in the list compared below, and an unwanted run would fail any
    // other case.
    window()->pane->setCommandHandler(QStringLiteral("dxBarBtnEditReport"), [this] {
        MessageRequest request;
        request.text = QStringLiteral("edit report");
        window()->form->prompter().message(request);
    });
    window()->pane->command(QStringLiteral("dxBarBtnEditReport"))->setEnabled(true);
    show(table);
    FieldsGridArea& grid = window()->form->fieldsGrid();
    QTreeWidgetItem* clicked = row(field);
    QVERIFY(clicked);
    grid.tlFields()->setCurrentItem(clicked);
    // Drops whatever filling the grid and moving the focus may have asked, so that the list holds
    // the click's requests alone.
    window()->prompter.clear();
    grid.tlFieldsMouseUp(clicked, grid.grid()->columnPosition(column));
    QCOMPARE(notices(window()->prompter), asked);
    // The path is the text before the first equals sign. The read value is joined to it again and
    // compared with the whole entry, so a failure names the path, for example
    // "Lines.TblKey=LineID" against "Lines.TblKey=".
    for (const QString& check : expected)
        QCOMPARE(check.section(u'=', 0, 0) + u'=' + value(check.section(u'=', 0, 0)), check);
}

// The cells are listed in grid order: OrderID, Customer, Notes, Amount, Due, Odd, Scan, Paid,
// Stamp, Shipped. In the Edit case the two dashes are thus OrderID (auto-increment) and Stamp (not
// updatable). A single click can still turn on OrderID's Edit, as clicks_data() shows; "Select
// all" passes it over.
void TestFieldsGrid::selectAll_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("cells"); // the column's cells of Orders' rows
    QTest::newRow("Edit: updatable only, auto-increment not") << "colEdit" << true << "-|T|T|T|T|T|T|T|-|T";
    QTest::newRow("Quick Search off") << "colQuickSearch" << false << "F|F|F|F|-|-|-|-|F|F";
    QTest::newRow("Search on") << "colSearch" << true << "T|T|T|T|T|T|-|T|T|T";
    QTest::newRow("Wrap on, always") << "colWrap" << true << "T|T|T|T|T|T|T|T|T|T";
    QTest::newRow("Caption, never") << "colCaption" << true << "-|-|-|-|-|-|-|-|-|-";
}

void TestFieldsGrid::selectAll()
{
    QFETCH(QString, column);
    QFETCH(bool, on);
    QFETCH(QString, cells);
    show(QStringLiteral("Orders"));
    FieldsGridArea& grid = window()->form->fieldsGrid();
    const int position = grid.grid()->columnPosition(column);
    grid.FieldGridSetAll(position, on);
    QStringList actual;
    for (int index = 0; index < grid.tlFields()->topLevelItemCount(); ++index) {
        QTreeWidgetItem* item = grid.tlFields()->topLevelItem(index);
        actual.append(gridtest::cell(item->text(position)));
        // Where the cell is set, the engine holds it; elsewhere the engine is untouched.
        const QString property = fieldColumnInfo(grid.columnAt(position)).property;
        if (!item->text(position).isEmpty())
            QCOMPARE(value(QStringLiteral("Orders.%1.%2").arg(item->text(0), property)), on ? "T" : "F");
    }
    QCOMPARE(actual.join(u'|'), cells);
    // Setting a column for all rows must leave the current field on the first row, where show()
    // put it.
    QCOMPARE(grid.currentFieldName(), QStringLiteral("OrderID"));
}

// Two outcomes are told apart. An "error:" request goes with a refused tag, and engine and cell
// keep the old one; a numbered notice goes with a tag that is stored all the same.
void TestFieldsGrid::editTags_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("empty with Edit on: refused, cell reverted")
        << QStringList{"Orders.Customer.FldEdit=T", "Orders.Customer.FldHtmlTag=TEXT"} << "Customer"
        << "" << QStringList{"Orders.Customer.FldHtmlTag=TEXT", "cell:Customer.colEditTag=TEXT"}
        << QStringList{"error:The Edit Tag value \"\" is not applicable to the field \"Customer\"."};
    // The engine stores the empty choice as NO, while the cell stays blank. Code that compares the
    // two must allow for this difference.
    QTest::newRow("empty with Edit off: NO")
        << QStringList{"Orders.Customer.FldEdit=F"} << "Customer"
        << "" << QStringList{"Orders.Customer.FldHtmlTag=NO", "cell:Customer.colEditTag=-"} << QStringList{};
    // Choosing FILE also writes FileNameFld, which gets the field's own name. The tag is kept even
    // though notice 13 is raised.
    QTest::newRow("FILE on text without upload folder")
        << QStringList{} << "Customer"
        << "FILE" << QStringList{"Orders.Customer.FldHtmlTag=FILE", "Orders.Customer.FileNameFld=Customer"}
        << QStringList{"n13"};
    QTest::newRow("TEXT on binary: refused")
        << QStringList{"Orders.Scan.FldHtmlTag=FILE"} << "Scan"
        << "TEXT" << QStringList{"Orders.Scan.FldHtmlTag=FILE", "cell:Scan.colEditTag=FILE"}
        << QStringList{"error:The Edit Tag value \"TEXT\" is not applicable to "
                       "the field \"Scan\"."};
    QTest::newRow("not updatable: notice 47")
        << QStringList{} << "Stamp"
        << "TEXT" << QStringList{"Orders.Stamp.FldHtmlTag=TEXT"} << QStringList{"n47"};
}

void TestFieldsGrid::editTags()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, field);
    QFETCH(QString, tag);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, asked);
    for (const QString& assignment : setup)
        setValue(assignment);
    show(QStringLiteral("Orders"));
    FieldsGridArea& grid = window()->form->fieldsGrid();
    QTreeWidgetItem* item = row(field);
    grid.tlFields()->setCurrentItem(item);
    window()->prompter.clear();
    // The in-place editor has the chosen text when the list closes; it is not written on its own.
    const int position = grid.column(FieldColumn::colEditTag);
    // The cell must hold the new text before the handlers run. Otherwise the refused cases would
    // prove nothing, since the cell would still show the old tag without having been reverted.
    item->setText(position, tag);
    grid.tlFieldsEditValueChanged(item, position, tag);
    grid.colEditTagPropertiesCloseUp(item, tag);
    QCOMPARE(notices(window()->prompter), asked);
    for (const QString& check : expected)
        QCOMPARE(check.section(u'=', 0, 0) + u'=' + value(check.section(u'=', 0, 0)), check);
}

void TestFieldsGrid::aggregates()
{
    setValue(QStringLiteral("Orders.Customer.FldAggregate=COUNT"));
    show(QStringLiteral("Orders"));
    FieldsGridArea& grid = window()->form->fieldsGrid();
    QTreeWidgetItem* item = row(QStringLiteral("Customer"));
    grid.tlFields()->setCurrentItem(item);
    window()->prompter.clear();
    const int position = grid.column(FieldColumn::colAggregate);
    // Puts the refused text in the cell first, so that finding COUNT there afterwards shows that
    // the handler wrote the old value back.
    item->setText(position, QStringLiteral("TOTAL"));
    grid.colAggregatePropertiesCloseUp(item, QStringLiteral("TOTAL"));
    QCOMPARE(notices(window()->prompter),
             QStringList{"error:The aggregate value \"TOTAL\" is not applicable to the field \"Customer\"."});
    QCOMPARE(value(QStringLiteral("Orders.Customer.FldAggregate")), QStringLiteral("COUNT"));
    QCOMPARE(item->text(position), QStringLiteral("COUNT"));
    window()->prompter.clear();
    // An empty aggregate is accepted without any request and clears the engine value, unlike an
    // empty edit tag on a field with Edit on, which is refused.
    grid.colAggregatePropertiesCloseUp(item, QString());
    QVERIFY(window()->prompter.asked().isEmpty());
    QCOMPARE(value(QStringLiteral("Orders.Customer.FldAggregate")), QString());
    grid.tlFields()->setCurrentItem(row(QStringLiteral("Amount")));
    // The same handler accepts an aggregate that suits the field: AVERAGE goes through for Amount,
    // where TOTAL was refused for Customer.
    grid.colAggregatePropertiesCloseUp(row(QStringLiteral("Amount")), QStringLiteral("AVERAGE"));
    QCOMPARE(value(QStringLiteral("Orders.Amount.FldAggregate")), QStringLiteral("AVERAGE"));
}

void TestFieldsGrid::deleteClearsOperator2()
{
    setValue(QStringLiteral("Orders.Customer.FldSrchOpr2=LIKE"));
    // Both operators start as LIKE, so a Delete that reached the wrong one would show up as a lost
    // value.
    setValue(QStringLiteral("Orders.Customer.FldSrchOpr=LIKE"));
    show(QStringLiteral("Orders"));
    FieldsGridArea& grid = window()->form->fieldsGrid();
    BandedTreeGrid* view = grid.grid();
    QTreeWidgetItem* item = row(QStringLiteral("Customer"));
    const int second = grid.column(FieldColumn::colSearchOperator2);
    const int first = grid.column(FieldColumn::colSearchOperator);
    QCOMPARE(item->text(second), QStringLiteral("LIKE"));

    // On the focused cell: only Operator 2 is cleared, in the grid and the engine.
    view->setCurrentItem(item, first);
    // With the focus on the first operator's cell the key must have no effect on its engine value.
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(value(QStringLiteral("Orders.Customer.FldSrchOpr")), QStringLiteral("LIKE"));
    view->setCurrentItem(item, second);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(item->text(second), QString());
    QCOMPARE(value(QStringLiteral("Orders.Customer.FldSrchOpr2")), QString());

    // In its open list.
    setValue(QStringLiteral("Orders.Customer.FldSrchOpr2=LIKE"));
    // The assignment above reaches the engine but the grid isn't filled again, so the cell, blank
    // since the first Delete, is set by hand to match.
    item->setText(second, QStringLiteral("LIKE"));
    // The list has to contain LIKE for the opened editor to start on it, which the check of
    // currentText() relies on.
    view->setColumnItems(second, {QStringLiteral("="), QStringLiteral("LIKE")});
    QVERIFY(view->editCell(item, second));
    auto* list = qobject_cast<QComboBox*>(view->openEditor());
    QVERIFY(list);
    QCOMPARE(list->currentText(), QStringLiteral("LIKE"));
    // The key goes to the open list, not to the grid, and the engine value must be gone at once,
    // before editing ends.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(value(QStringLiteral("Orders.Customer.FldSrchOpr2")), QString());
    // Closing the editor must not write its former LIKE back; the cell has to stay blank.
    view->finishEditing();
    QCOMPARE(item->text(second), QString());
}

// Each digit of "enabled" is one action in the order named at its column. "101" for two custom
// fields means that properties can be set and both fields deleted, but editing is off because it
// takes exactly one field. One blank expression in the selection turns off both custom field
// actions, giving "100".
void TestFieldsGrid::rowMenu_data()
{
    QTest::addColumn<QStringList>("expressions"); // FldSQL of Customer and Amount
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("enabled"); // set properties, edit custom, delete custom: 1 or 0

    QTest::newRow("nothing selected") << QStringList{"", ""} << QStringList{} << "000";
    QTest::newRow("one custom field") << QStringList{"Qty * Price", ""} << QStringList{"Customer"} << "111";
    QTest::newRow("two custom fields")
        << QStringList{"Qty * Price", "Qty + 1"} << QStringList{"Customer", "Amount"} << "101";
    QTest::newRow("a blank expression is no custom field")
        << QStringList{"Qty * Price", "  "} << QStringList{"Customer", "Amount"} << "100";
    QTest::newRow("blank alone") << QStringList{"  ", ""} << QStringList{"Customer"} << "100";
}

void TestFieldsGrid::rowMenu()
{
    QFETCH(QStringList, expressions);
    QFETCH(QStringList, selected);
    QFETCH(QString, enabled);
    setValue(QStringLiteral("Orders.Customer.FldSQL=") + expressions.at(0));
    setValue(QStringLiteral("Orders.Amount.FldSQL=") + expressions.at(1));
    show(QStringLiteral("Orders"));
    FieldsGridArea& grid = window()->form->fieldsGrid();
    // Filling the grid focuses the first row, so the selection is cleared to make "nothing
    // selected" true and to keep OrderID out of the other cases.
    grid.tlFields()->clearSelection();
    for (const QString& field : selected)
        row(field)->setSelected(true);
    // Runs the handler that updates the actions when the menu opens; no menu has to appear for
    // their states to be read.
    grid.FieldGridMultiSelectPopupMenuPopup();
    const QString actual = QString::number(int(grid.dxBarBtnSetFieldProp()->isEnabled())) +
                           QString::number(int(grid.dxBarBtnEditACustomField()->isEnabled())) +
                           QString::number(int(grid.dxBarBtnDeleteCustomFields()->isEnabled()));
    QCOMPARE(actual, enabled);
}

void TestFieldsGrid::drops()
{
    show(QStringLiteral("Orders"));
    FieldsGridArea& grid = window()->form->fieldsGrid();
    QTreeWidget* rows = grid.tlFields();
    const int name = grid.column(FieldColumn::colFieldName);
    // A drag may start from the field name column alone; the caption cell of the same row refuses
    // it.
    QVERIFY(
        !grid.tlFieldsBeginDragNode(row(QStringLiteral("Customer")), grid.column(FieldColumn::colCaption)));
    QVERIFY(grid.tlFieldsBeginDragNode(row(QStringLiteral("Customer")), name));
    // The busy flag is raised when a drag begins and lowered by tlFieldsEndDrag(), so each drop
    // below is followed by that call.
    QVERIFY(window()->form->state().fieldsGridBusy);
    // Over a row's cells no drop; over its indent area or the background one.
    QVERIFY(!grid.tlFieldsDragOver(row(QStringLiteral("Notes")), false));
    QVERIFY(grid.tlFieldsDragOver(row(QStringLiteral("Notes")), true));
    QVERIFY(grid.tlFieldsDragOver(nullptr, false));
    rows->clearSelection();
    row(QStringLiteral("Customer"))->setSelected(true);
    row(QStringLiteral("OrderID"))->setSelected(true);
    // A null target stands for the grid's background and sends the selected rows to the end,
    // Customer ahead of OrderID.
    grid.tlFieldsDragDrop(nullptr);
    grid.tlFieldsEndDrag();
    QVERIFY(!window()->form->state().fieldsGridBusy);
    QStringList order;
    for (int index = 0; index < rows->topLevelItemCount(); ++index)
        order.append(rows->topLevelItem(index)->text(name));
    QCOMPARE(order, (QStringList{"Notes", "Amount", "Due", "Odd", "Scan", "Paid", "Stamp", "Shipped",
                                 "Customer", "OrderID"}));
    QStringList sequence;
    // Reads the numbers from the engine to show that the drop is stored, not just displayed. Blob
    // has no row in this grid, yet it is numbered too: the ten rows take 1 to 10 and Blob follows
    // with 11.
    for (const QString& field : engine()->fieldNames(QStringLiteral("Orders")))
        sequence.append(field + u'=' + value(QStringLiteral("Orders.%1.FldSeq").arg(field)));
    QCOMPARE(sequence, (QStringList{"Notes=1", "Amount=2", "Due=3", "Odd=4", "Scan=5", "Paid=6", "Stamp=7",
                                    "Shipped=8", "Customer=9", "OrderID=10", "Blob=11"}));

    // Sorting by Page No. keeps equal pages in field order and renumbers the fields.
    setValue(QStringLiteral("Orders.Paid.FldPageIndex=1"));
    setValue(QStringLiteral("Orders.Notes.FldPageIndex=2"));
    show(QStringLiteral("Orders"));
    // Paid is on page 1 and Notes on page 2, so they go behind the other eight rows, which keep
    // their order from Amount to OrderID. Positions 8 and 9 then become FldSeq 9 and 10, one more
    // than the row index.
    grid.sortByPageNo(Qt::AscendingOrder);
    QCOMPARE(rows->topLevelItem(0)->text(name), QStringLiteral("Amount"));
    QCOMPARE(rows->topLevelItem(7)->text(name), QStringLiteral("OrderID"));
    QCOMPARE(rows->topLevelItem(8)->text(name), QStringLiteral("Paid"));
    QCOMPARE(rows->topLevelItem(9)->text(name), QStringLiteral("Notes"));
    QCOMPARE(value(QStringLiteral("Orders.Paid.FldSeq")), QStringLiteral("9"));
    QCOMPARE(value(QStringLiteral("Orders.Blob.FldSeq")), QStringLiteral("11"));

    // With every row selected nothing moves, and the fields are still renumbered.
    rows->selectAll();
    grid.tlFieldsDragDrop(nullptr);
    grid.tlFieldsEndDrag();
    QCOMPARE(rows->topLevelItem(0)->text(name), QStringLiteral("Amount"));
    QCOMPARE(value(QStringLiteral("Orders.Notes.FldSeq")), QStringLiteral("10"));

    // Dropped on a row's indent area, the selected rows take its place in their own order.
    QStringList expected;
    // Takes the order before the drop, from which the expected result is worked out without
    // repeating names. At this point index 4 is Stamp.
    for (int index = 0; index < rows->topLevelItemCount(); ++index)
        expected.append(rows->topLevelItem(index)->text(name));
    const QString target = expected.at(4);
    rows->clearSelection();
    row(QStringLiteral("Notes"))->setSelected(true);
    row(QStringLiteral("Amount"))->setSelected(true);
    grid.tlFieldsDragDrop(row(target));
    grid.tlFieldsEndDrag();
    // Removes both moved names, then puts Notes before the target and Amount before Notes. The
    // result is Due, Odd, Scan, Amount, Notes, Stamp and so on: Amount leads because it stood
    // higher in the grid, although Notes was selected first.
    expected.removeAll(QStringLiteral("Notes"));
    expected.removeAll(QStringLiteral("Amount"));
    expected.insert(expected.indexOf(target), QStringLiteral("Notes"));
    expected.insert(expected.indexOf(QStringLiteral("Notes")), QStringLiteral("Amount"));
    order.clear();
    for (int index = 0; index < rows->topLevelItemCount(); ++index)
        order.append(rows->topLevelItem(index)->text(name));
    QCOMPARE(order, expected);
}

void TestFieldsGrid::detailReport()
{
    FieldsGridArea& grid = window()->form->fieldsGrid();
    // A field of a table takes no part in a summary or crosstab report.
    show(QStringLiteral("Orders"));
    grid.colDetailReportPropertiesButtonClick(row(QStringLiteral("OrderID")));
    QCOMPARE(notices(window()->prompter), QStringList{"info:This field cannot have detail report."});

    setValue(QStringLiteral("Sales.Notes.FldList=F"));
    setValue(QStringLiteral("Pivot.TblGen=F"));
    // The report's TblGen and Amount's drill parameter start as F, so that finding T later proves
    // that accepting the dialog set them.
    setValue(QStringLiteral("Pivot.Amount.FldDrillParameter=F"));
    show(QStringLiteral("Sales"));
    QStringList sources;
    // Stands in for the user: the button handler below runs this function with its dialog, and the
    // return value is the dialog's result. It holds "sources" by reference, so it must not outlive
    // this test's locals while it can still be called.
    window()->runDialog = [&](QDialog& dialog) {
        auto& drill = static_cast<TfrmDrillDown&>(dialog);
        drill.cbDetailReport()->setCurrentText(QStringLiteral("Pivot"));
        // Starts at 1 to leave out the list's first entry; the rest are the fields offered as
        // sources.
        for (int index = 1; index < drill.cell(0, 0)->count(); ++index)
            sources.append(drill.cell(0, 0)->itemText(index));
        // Column 0 of a row is the source field and column 1 the target field.
        drill.cell(0, 0)->setCurrentText(QStringLiteral("Customer"));
        drill.cell(0, 1)->setCurrentText(QStringLiteral("Amount"));
        // A row with a source alone is no pair.
        drill.cell(1, 0)->setCurrentText(QStringLiteral("Amount"));
        return int(QDialog::Accepted);
    };
    QTreeWidgetItem* customer = row(QStringLiteral("Customer"));
    grid.tlFields()->setCurrentItem(customer);
    window()->prompter.clear();
    grid.colDetailReportPropertiesButtonClick(customer);
    QVERIFY(window()->prompter.asked().isEmpty());
    // Only listed (or grouped) fields of a summary report are sources.
    QVERIFY(!sources.contains(QStringLiteral("Notes")));
    QVERIFY(sources.contains(QStringLiteral("Customer")));
    QCOMPARE(value(QStringLiteral("Sales.Customer.FldDrillTable")), QStringLiteral("Pivot"));
    // The incomplete second row has left no trace: the source list is "Customer", not
    // "Customer,Amount", so sources and targets stay equal in number.
    QCOMPARE(value(QStringLiteral("Sales.Customer.FldDrillSourceFields")), QStringLiteral("Customer"));
    QCOMPARE(value(QStringLiteral("Sales.Customer.FldDrillTargetFields")), QStringLiteral("Amount"));
    QCOMPARE(value(QStringLiteral("Pivot.TblGen")), QStringLiteral("T"));
    QCOMPARE(value(QStringLiteral("Pivot.Amount.FldDrillParameter")), QStringLiteral("T"));
    QCOMPARE(value(QStringLiteral("cell:Customer.colDetailReport")), QStringLiteral("Pivot"));

    // The blank report empties the pairs.
    window()->runDialog = [](QDialog& dialog) {
        static_cast<TfrmDrillDown&>(dialog).cbDetailReport()->setCurrentIndex(0);
        return int(QDialog::Accepted);
    };
    grid.colDetailReportPropertiesButtonClick(customer);
    // Choosing no report clears the table name and the source list together, so no pairs are left
    // behind without a report.
    QCOMPARE(value(QStringLiteral("Sales.Customer.FldDrillTable")), QString());
    QCOMPARE(value(QStringLiteral("Sales.Customer.FldDrillSourceFields")), QString());
}

void TestFieldsGrid::fieldLists()
{
    FieldsGridArea& grid = window()->form->fieldsGrid();
    // Makes Lines current, so the lists of Orders below are built for a table other than the
    // current one.
    show(QStringLiteral("Lines"));
    const QString field = grid.currentFieldName();
    // An unknown table and an empty name both give a list with one blank entry rather than an
    // empty list, so callers can rely on a first entry.
    QCOMPARE(grid.GetFld(QStringLiteral("Nowhere"), nullptr).names, QStringList{QString()});
    QCOMPARE(grid.GetFld(QString(), nullptr).names, QStringList{QString()});
    // Names and types run in parallel, and the blank first entry has type 0. With the flag false,
    // OrderID and Stamp (type 3) and Amount (type 6) are listed; with true, the two of type 3 drop
    // out.
    const FieldList numeric = grid.GetFld3(QStringLiteral("Orders"), false);
    QCOMPARE(numeric.names, (QStringList{"", "OrderID", "Amount", "Stamp"}));
    QCOMPARE(numeric.types, (QList<int>{0, 3, 6, 3}));
    QCOMPARE(grid.GetFld3(QStringLiteral("Orders"), true).names, (QStringList{"", "Amount"}));
    QCOMPARE(grid.GetLnkFld(QStringLiteral("Orders")).names,
             (QStringList{"", "OrderID", "Customer", "Notes", "Amount", "Due", "Odd", "Paid", "Stamp",
                          "Shipped"}));
    QCOMPARE(grid.GetFld6(QStringLiteral("Orders")).names, (QStringList{"", "Notes"}));
    // Twelve is the blank entry plus all eleven fields, including Blob, which the link list above
    // leaves out together with Scan.
    QCOMPARE(grid.GetFld(QStringLiteral("Orders"), nullptr).names.size(), 12);
    // The engine's current table and field stay where they were.
    QCOMPARE(engine()->currentTableName(), QStringLiteral("Lines"));
    QCOMPARE(grid.currentFieldName(), field);
}

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in
// this source file; without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestFieldsGrid)
#include "tst_fieldsgrid.moc"
