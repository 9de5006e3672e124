// The tables grid over the engine of the build with the gridfixture project: the grid as filled
// (bands, captions, cells, pictures), the click rules as one table of cases (engine values, cells,
// notices), loading on the first click, drops within a group, and the expression notice's own flags.

#include "gridtestsupport.h"

#include "app/codetabarea.h"
#include "app/fieldsgridarea.h"
#include "app/inspectorsarea.h"
#include "app/reportsarea.h"
#include "database/pane/sqlbuilderform.h"
#include "database/pane/treefinders.h"
#include "reports/frmrptwiz.h"
#include "tablesettings/clickrules.h"

#include <QComboBox>

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>

using namespace tavrin;

namespace {

// Turns the recorded prompts into short strings that the data rows can list. A prompt whose text
// is that of notice 6 reads "n6"; others carry their kind, as in "error:no such table: Archive".
// The numbers given here are the seven that the click cases expect, so a case for a further notice
// should add its number.
QStringList notices(const ScriptedPrompter& prompter)
{
    return gridtest::notices(prompter, {6, 18, 23, 24, 29, 32, 49}, &tableNoticeText);
}

} // namespace

// Exercises the tables grid by calling its own handlers with a row and a column, without sending
// mouse events, and compares the engine values, the cells and the recorded prompts afterwards.
// Each test begins with the fixture open, Orders current, the grid filled and the prompter empty.
// A test that then changes engine values has to fill the grid again if the cells matter. The
// engine used here can be told that a table is gone, which lets load errors be tested.
class TestTablesGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void gridAsFilled();
    void clicks_data();
    void clicks();
    void dropsWithinGroup();
    void editsAndNotices();
    void tableOptionsPanel();
    void tablesCommand();
    void filterEditor();
    void sortEditor();

private:
    QTreeWidgetItem* row(const QString& name) const;
    QString value(const QString& path) const;
    // The assignment itself is the failure message, so a mistyped path in a data row can be found.
    // A failure returns from this helper only and the calling test continues, though it is already
    // marked as failed.
    void setValue(const QString& assignment)
    {
        QVERIFY2(m_grids.setEngineValue(assignment), qPrintable(assignment));
    }

    gridtest::GridTest m_grids;
    // Both accessors hand out plain pointers to objects that m_grids owns. They are meant for use
    // between init() and cleanup() and should not be kept longer.
    gridtest::RecordingEngine* engine() const { return m_grids.engine.get(); }
    panetest::PaneWindow* window() const { return m_grids.window.get(); }
};

void TestTablesGrid::initTestCase()
{
    QString failure;
    QVERIFY2(m_grids.start(&failure), qPrintable(failure));
}

void TestTablesGrid::cleanupTestCase()
{
    m_grids.stop();
}

// The current table is set before the grid is filled. Clearing the prompter comes last, so that
// nothing raised by opening or filling is counted as the result of a test.
void TestTablesGrid::init()
{
    m_grids.open(m_grids.fixture);
    engine()->setCurrentTable(QStringLiteral("Orders"));
    window()->form->tablesGrid().ShowTableGrid();
    window()->prompter.clear();
}

void TestTablesGrid::cleanup()
{
    m_grids.close();
}

// Finds group rows such as "Tables" and "Views" in the same way as table rows, as both are nodes
// of one tree. The result can be null, so callers that take names from data check it.
QTreeWidgetItem* TestTablesGrid::row(const QString& name) const
{
    return FindTreeListNode(window()->form->tablesGrid().tlTables(), name, nullptr);
}

// "Table.Property" or "Table.Field.Property" as the engine holds it now; "cell:Row.column" as the grid
// shows it (T, F or -).
QString TestTablesGrid::value(const QString& path) const
{
    // The prefix of five characters is cut and the rest is split at the dot: "cell:Custom
    // Files.colGenerate" gives the row "Custom Files" and the column "colGenerate". Blanks in a
    // row name do no harm, but a dot in one would.
    if (path.startsWith(QLatin1String("cell:"))) {
        const QStringList parts = path.mid(5).split(u'.');
        const int position = window()->form->tablesGrid().grid()->columnPosition(parts.at(1));
        QTreeWidgetItem* found = row(parts.at(0));
        // A missing row becomes a text that no expected cell contains, so the comparison fails
        // with a readable message and no null pointer is followed.
        return found ? gridtest::cell(found->text(position)) : QStringLiteral("no row");
    }
    return m_grids.engineValue(path);
}

void TestTablesGrid::gridAsFilled()
{
    const QStringList actual = gridtest::dumpGrid(window()->form->tablesGrid().grid());
    const QStringList expected = panetest::expectedLines(QFINDTESTDATA("data/tablesgrid.dump"));
    // Lines are compared before the counts, so a failure names the first line that differs. The
    // loop stops at the shorter list: with 40 actual and 42 expected lines and the first 40 equal,
    // it is the size check below that fails.
    for (qsizetype line = 0; line < std::min(actual.size(), expected.size()); ++line)
        QCOMPARE(actual.at(line), expected.at(line));
    QCOMPARE(actual.size(), expected.size());
    // The band row sits above the captions and spans its columns.
    BandedTreeGrid* grid = window()->form->tablesGrid().grid();
    QVERIFY(grid->isBandFixed(0));
    const QRect general = grid->bandRect(1);
    // Band 1 must begin exactly where its first column, colGenerate, begins in the header, or
    // captions and bands would drift apart.
    QCOMPARE(general.left(),
             grid->header()->sectionViewportPosition(grid->columnPosition(QStringLiteral("colGenerate"))));
    // QRect::right() is the last pixel inside the rectangle, so the strict comparison also holds
    // for bands that touch: one covering 100 to 199 ends at 199, and the next starts at 200.
    QVERIFY(grid->bandRect(1).right() < grid->bandRect(2).left());
}

// Each row gives the values to store, the cell to click, what must hold afterwards in the path
// forms of value(), and the exact list of prompts. Empty lists carry meaning: an empty "asked"
// demands silence, while an empty "expected" leaves the prompts and the restored current table as
// the checks.
void TestTablesGrid::clicks_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("asked");

    // One click on the group row sets both views, but the notice appears once and not once per
    // view. The two Copy values start out different, which shows that switching Add on leaves each
    // of them as it was.
    QTest::newRow("views group Add on: notice 6 once, Copy untouched")
        << QStringList{"OpenOrders.TblAdd=F", "BigOrders.TblAdd=F", "OpenOrders.TblCopy=T",
                       "BigOrders.TblCopy=F"}
        << "Views"
        << "colTableAdd"
        << QStringList{"OpenOrders.TblAdd=T", "BigOrders.TblAdd=T",       "OpenOrders.TblCopy=T",
                       "BigOrders.TblCopy=F", "cell:Views.colTableAdd=T", "cell:BigOrders.colTableAdd=T"}
        << QStringList{"n6"};
    QTest::newRow("views group Add off takes Copy along, no notice")
        << QStringList{"OpenOrders.TblAdd=T", "BigOrders.TblAdd=T", "OpenOrders.TblCopy=T"} << "Views"
        << "colTableAdd"
        << QStringList{"OpenOrders.TblAdd=F", "BigOrders.TblAdd=F",        "OpenOrders.TblCopy=F",
                       "BigOrders.TblCopy=F", "cell:Views.colTableCopy=F", "cell:OpenOrders.colTableCopy=F"}
        << QStringList{};
    // Copy depends on Add, and the rule works from both sides: switching Copy on brings Add along,
    // and in the next case switching Add off takes Copy away. The Inline pair further down follows
    // the same pattern.
    QTest::newRow("Copy on switches Add on")
        << QStringList{"Lines.TblAdd=F", "Lines.TblCopy=F"} << "Lines"
        << "colTableCopy" << QStringList{"Lines.TblAdd=T", "Lines.TblCopy=T", "cell:Lines.colTableAdd=T"}
        << QStringList{};
    QTest::newRow("Add off switches Copy off")
        << QStringList{"Lines.TblAdd=T", "Lines.TblCopy=T"} << "Lines"
        << "colTableAdd" << QStringList{"Lines.TblAdd=F", "Lines.TblCopy=F", "cell:Lines.colTableCopy=F"}
        << QStringList{};
    QTest::newRow("Inline Add off clears Inline Copy")
        << QStringList{"Orders.TblInlineAdd=T", "Orders.TblInlineCopy=T"} << "Orders"
        << "colInlineAdd"
        << QStringList{"Orders.TblInlineAdd=F", "Orders.TblInlineCopy=F", "cell:Orders.colInlineCopy=F"}
        << QStringList{};
    QTest::newRow("Inline Copy on sets Inline Add")
        << QStringList{"Orders.TblInlineAdd=F", "Orders.TblInlineCopy=F"} << "Orders"
        << "colInlineCopy"
        << QStringList{"Orders.TblInlineAdd=T", "Orders.TblInlineCopy=T", "cell:Orders.colInlineAdd=T"}
        << QStringList{};
    // Nothing is set up, so the case relies on the fixture having Delete on for Agenda. A calendar
    // report may toggle Delete, in contrast to the summary report in the next case.
    QTest::newRow("calendar Delete toggles")
        << QStringList{} << "Agenda"
        << "colTableDelete" << QStringList{"Agenda.TblDelete=F", "cell:Agenda.colTableDelete=F"}
        << QStringList{};
    // Here the notice stands for a refusal: the value remains F. Notices 6, 23, 24, 29 and 32 only
    // inform, and their cases expect the value to change all the same.
    QTest::newRow("summary Delete: notice 18, nothing changes")
        << QStringList{"Sales.TblDelete=F"} << "Sales"
        << "colTableDelete" << QStringList{"Sales.TblDelete=F"} << QStringList{"n18"};
    QTest::newRow("custom files group Generate toggles")
        << QStringList{"Readme.TblGen=T"} << "Custom Files"
        << "colGenerate"
        << QStringList{"Readme.TblGen=F", "cell:Readme.colGenerate=F", "cell:Custom Files.colGenerate=F"}
        << QStringList{};
    QTest::newRow("custom files group Add: notice 49")
        << QStringList{} << "Custom Files"
        << "colTableAdd" << QStringList{} << QStringList{"n49"};
    // Setting one table clears the table that had the mark, in the engine and in its cell. The
    // group row shows "-" for this column and does not sum up its tables.
    QTest::newRow("Default is exclusive")
        << QStringList{"Orders.TblDefault=T", "Notes.TblDefault=F"} << "Notes"
        << "colDefault"
        << QStringList{"Notes.TblDefault=T", "Orders.TblDefault=F", "cell:Orders.colDefault=F",
                       "cell:Notes.colDefault=T", "cell:Tables.colDefault=-"}
        << QStringList{};
    // All three fields of Lines are switched off for multi-update, so there is nothing to update
    // with. The option is still turned on, and the notice tells the user what is lacking.
    QTest::newRow("Multi-Update without a field: notice 29")
        << QStringList{"Lines.TblMultiUpdate=F", "Lines.LineID.FldMultiUpdate=F",
                       "Lines.Order ID.FldMultiUpdate=F", "Lines.Qty.FldMultiUpdate=F"}
        << "Lines"
        << "colTableMultiUpdate" << QStringList{"Lines.TblMultiUpdate=T"} << QStringList{"n29"};
    QTest::newRow("view Add: notice 6")
        << QStringList{"OpenOrders.TblAdd=F"} << "OpenOrders"
        << "colTableAdd" << QStringList{"OpenOrders.TblAdd=T"} << QStringList{"n6"};
    QTest::newRow("e-mail not ready: notice 23")
        << QStringList{"Orders.TblSendMailOnAdd=F"} << "Orders"
        << "colEmailOnAdd" << QStringList{"Orders.TblSendMailOnAdd=T"} << QStringList{"n23"};
    QTest::newRow("no audit path: notice 24")
        << QStringList{"Orders.TblAuditTrail=F"} << "Orders"
        << "colAuditTrail" << QStringList{"Orders.TblAuditTrail=T"} << QStringList{"n24"};
    QTest::newRow("no CAPTCHA extension: notice 32 on the group")
        << QStringList{"Orders.TblAddCaptcha=F"} << "Tables"
        << "colTableAddCaptcha"
        << QStringList{"Orders.TblAddCaptcha=T", "Lines.TblAddCaptcha=T", "cell:Tables.colTableAddCaptcha=T"}
        << QStringList{"n32"};
    QTest::newRow("report Filter: information")
        << QStringList{} << "Sales"
        << "colFilter" << QStringList{}
        << QStringList{"info:Report does not support Filter, but you can "
                       "setup Filter in the source table."};
    QTest::newRow("custom view Sort: information")
        << QStringList{} << "Recent"
        << "colTableSort" << QStringList{}
        << QStringList{
               "info:Custom View does not support Sort, you should use an ORDER BY clause in your SQL."};
    // The click falls on a column that has no group toggle, so the existing default must be left
    // alone and nothing may be asked.
    QTest::newRow("group row outside the toggle set does nothing")
        << QStringList{} << "Tables"
        << "colDefault" << QStringList{"Orders.TblDefault=T"} << QStringList{};
    // One click does two things: the table is loaded, which sets TblLoaded, and the toggle is then
    // applied to it. The next case expects TblLoaded to be F after the same TblView setup, so the
    // setup does not load the table by itself.
    QTest::newRow("unloaded table loads on the first click")
        << QStringList{"Archive.TblView=F"} << "Archive"
        << "colTableView"
        << QStringList{"Archive.TblView=T", "Archive.TblLoaded=T", "cell:Archive.colTableView=T"}
        << QStringList{};
    // When loading fails the toggle must not go ahead: the value, the loaded flag and the cell all
    // stay F, and the engine's error is the one prompt.
    QTest::newRow("a table gone from the database: error, nothing changes")
        << QStringList{"Archive.TblView=F", "gone:Archive"} << "Archive"
        << "colTableView"
        << QStringList{"Archive.TblView=F", "Archive.TblLoaded=F", "cell:Archive.colTableView=F"}
        << QStringList{"error:no such table: Archive"};
    // The stored error text is shown but does not stop the click, and Generate still goes on. That
    // is the difference from the failed load above.
    QTest::newRow("Generate on with an error text shows it first")
        << QStringList{"Orders.TblGen=F", "Orders.TblError=Source changed"} << "Orders"
        << "colGenerate" << QStringList{"Orders.TblGen=T", "cell:Orders.colGenerate=T"}
        << QStringList{"error:Source changed"};
}

void TestTablesGrid::clicks()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, row);
    QFETCH(QString, column);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, asked);
    for (const QString& assignment : setup) {
        // "gone:Archive" is not an engine value: the name behind the prefix joins the engine's
        // list of tables that no longer exist. Other entries are plain assignments.
        if (assignment.startsWith(QLatin1String("gone:")))
            engine()->gone.append(assignment.mid(5));
        else
            setValue(assignment);
    }
    TablesGridArea& grid = window()->form->tablesGrid();
    // init() filled the grid before the setup values were stored, so it is filled again; otherwise
    // a click would start from outdated cells.
    grid.ShowTableGrid();
    // Orders is made current so that the last check has a known table to return to, even when the
    // click works on other rows or fails to load one.
    engine()->setCurrentTable(QStringLiteral("Orders"));
    window()->prompter.clear();
    QTreeWidgetItem* clicked = this->row(row);
    QVERIFY(clicked);
    grid.tlTablesMouseUp(clicked, grid.grid()->columnPosition(column));
    QCOMPARE(notices(window()->prompter), asked);
    // Splits at the first equals sign, reads the path and compares the complete assignment, so
    // that a failure names the path along with the value.
    for (const QString& check : expected)
        QCOMPARE(check.section(u'=', 0, 0) + u'=' + value(check.section(u'=', 0, 0)), check);
    // The table that was current is current again, whatever the click did.
    QCOMPARE(engine()->currentTableName(), QStringLiteral("Orders"));
}

void TestTablesGrid::dropsWithinGroup()
{
    TablesGridArea& grid = window()->form->tablesGrid();
    QTreeWidget* rows = grid.tlTables();
    // The rules below concern drags of two rows, and this mode allows more than one row to be
    // selected.
    rows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A drag holding a group row, or aimed at another group, is refused.
    rows->clearSelection();
    row(QStringLiteral("Tables"))->setSelected(true);
    QVERIFY(!grid.tlTablesDragOver(nullptr));
    QVERIFY(
        !grid.tlTablesBeginDragNode(row(QStringLiteral("Tables")), grid.column(TableColumn::colTableName)));
    rows->clearSelection();
    row(QStringLiteral("Orders"))->setSelected(true);
    row(QStringLiteral("Lines"))->setSelected(true);
    // OpenOrders belongs to the Views group, so tables may not be dropped there; Archive is in the
    // same group as the dragged rows and is accepted.
    QVERIFY(!grid.tlTablesDragOver(row(QStringLiteral("OpenOrders"))));
    QVERIFY(grid.tlTablesDragOver(row(QStringLiteral("Archive"))));
    QVERIFY(
        grid.tlTablesBeginDragNode(row(QStringLiteral("Orders")), grid.column(TableColumn::colTableName)));
    // A drag may start in the name column alone. In other columns, such as Generate, pressing the
    // mouse belongs to the click rules.
    QVERIFY(
        !grid.tlTablesBeginDragNode(row(QStringLiteral("Orders")), grid.column(TableColumn::colGenerate)));

    // On the background: to the end of their group, in selection order; the group's numbers handed out again.
    rows->setCurrentItem(row(QStringLiteral("Orders")));
    // setCurrentItem() selects the row as well, so the selection is cleared after it and built
    // anew, Orders before Lines. That order decides the order in which the rows arrive.
    rows->clearSelection();
    row(QStringLiteral("Orders"))->setSelected(true);
    row(QStringLiteral("Lines"))->setSelected(true);
    // A null target stands for the empty background. The drop is followed by the end-of-drag call,
    // as in a real drag, before any result is read.
    grid.tlTablesDragDrop(nullptr);
    grid.tlTablesEndDrag();
    QTreeWidgetItem* tables = row(QStringLiteral("Tables"));
    QStringList order;
    for (int child = 0; child < tables->childCount(); ++child)
        order.append(tables->child(child)->text(0));
    QCOMPARE(order, (QStringList{"Notes", "Archive", "Orders", "Lines"}));
    QCOMPARE(value(QStringLiteral("Notes.TblSeq")), QStringLiteral("10"));
    QCOMPARE(value(QStringLiteral("Archive.TblSeq")), QStringLiteral("20"));
    QCOMPARE(value(QStringLiteral("Orders.TblSeq")), QStringLiteral("30"));
    QCOMPARE(value(QStringLiteral("Lines.TblSeq")), QStringLiteral("40"));
    // Other groups keep their numbers, and the pane follows the grid.
    QCOMPARE(value(QStringLiteral("OpenOrders.TblSeq")), QStringLiteral("50"));
    QTreeWidgetItem* paneGroup = window()->pane->groupNode(QStringLiteral("Tables"));
    QStringList paneOrder;
    for (int child = 0; child < paneGroup->childCount(); ++child)
        paneOrder.append(paneGroup->child(child)->text(0));
    QCOMPARE(paneOrder, order);
}

void TestTablesGrid::editsAndNotices()
{
    TablesGridArea& grid = window()->form->tablesGrid();
    QTreeWidgetItem* orders = row(QStringLiteral("Orders"));
    const int caption = grid.column(TableColumn::colTableCaption);
    // The return value says whether an editor may open in the cell. That depends on the row and
    // the column together: a calendar report takes a Filter but no Sort, a custom view takes no
    // Filter, a group row has no caption to edit, and Generate changes by clicking, not by typing.
    QVERIFY(grid.tlTablesChangeCell(orders, caption));
    QVERIFY(!grid.tlTablesChangeCell(row(QStringLiteral("Tables")), caption));
    QVERIFY(!grid.tlTablesChangeCell(row(QStringLiteral("Recent")), grid.column(TableColumn::colFilter)));
    QVERIFY(grid.tlTablesChangeCell(row(QStringLiteral("Agenda")), grid.column(TableColumn::colFilter)));
    QVERIFY(!grid.tlTablesChangeCell(row(QStringLiteral("Agenda")), grid.column(TableColumn::colTableSort)));
    QVERIFY(!grid.tlTablesChangeCell(row(QStringLiteral("Sales")),
                                     grid.column(TableColumn::colTableSearchDefault)));
    QVERIFY(!grid.tlTablesChangeCell(orders, grid.column(TableColumn::colGenerate)));
    // This handler writes to the engine itself, so the value is there without an editor having
    // been opened or closed.
    grid.tlTablesEditValueChanged(orders, caption, QStringLiteral("All orders"));
    QCOMPARE(value(QStringLiteral("Orders.TblCaption")), QStringLiteral("All orders"));
    grid.tlTablesEditValueChanged(orders, grid.column(TableColumn::colTableSearchFieldsPerRow),
                                  QStringLiteral("4"));
    QCOMPARE(value(QStringLiteral("Orders.TblExtSearchFldPerRow")), QStringLiteral("4"));

    // An empty default value shows nothing; a value shows the notice with its label.
    const int searchDefault = grid.column(TableColumn::colTableSearchDefault);
    // The cell text is set by hand and the handler for a finished edit is called directly, which
    // tests the notice without opening an editor.
    orders->setText(searchDefault, QString());
    grid.tlTablesEdited(orders, searchDefault);
    QVERIFY(window()->prompter.asked().isEmpty());
    orders->setText(searchDefault, QStringLiteral("1"));
    grid.tlTablesEdited(orders, searchDefault);
    QCOMPARE(
        window()->prompter.messages(),
        QStringList{"Make sure that 'Default value' is a valid C# expression. If it is a string, it must be "
                    "double-quoted."});

    // Silencing the expression notice of "Default year" (7) leaves notice 7 of the fields grid alone.
    window()->prompter.clear();
    // The false means that the notice is not to be shown again. The first call asks once and the
    // second stays silent, which leaves the count at 1.
    window()->prompter.answerButton(DlgButton::Ok, false);
    grid.ShowExpressionNotice(QStringLiteral("2020"), 7);
    grid.ShowExpressionNotice(QStringLiteral("2021"), 7);
    QCOMPARE(window()->prompter.asked().size(), 1);
    // Uses the same number 7 through the form's general notice. It must still appear and bring the
    // count to 2, so the two kinds of notice need separate flags even where their numbers agree.
    window()->form->ShowAgainMessage(7, MsgKind::Warning, QStringLiteral("key"));
    QCOMPARE(window()->prompter.asked().size(), 2);
    // Number 39 names a script argument, so the text must speak of JavaScript, not of C# as the
    // notices above do. Just the beginning is compared.
    QVERIFY(TablesGridArea::expressionNoticeText(QStringLiteral("x"), 39)
                .startsWith(QStringLiteral(
                    "Make sure that 'Arguments (client-side)' is a valid JavaScript expression.")));
}

void TestTablesGrid::tableOptionsPanel()
{
    TablesGridArea& grid = window()->form->tablesGrid();
    grid.installOnForm();
    QDockWidget* panel = grid.dpTableOptions();
    QVERIFY(panel);
    // The panel holds the very widget that the inspectors fill and not a second grid, so both
    // places show the same rows.
    QCOMPARE(panel->widget(), window()->form->inspectors().vgTableOptions());
    QAction* button = window()->form->command(QStringLiteral("dxBarBtnTableOptions"));
    QVERIFY(button && button->isCheckable());
    // isVisible() is true only if all parent windows are shown too, so the form has to be shown
    // before the panel is checked.
    window()->form->show();
    button->setChecked(true);
    QVERIFY(panel->isVisible());
    // The link runs both ways: the button opens the panel, and closing the panel by its own means
    // must release the button, or the next click would appear to do nothing.
    panel->close();
    QVERIFY(!button->isChecked());
}

void TestTablesGrid::tablesCommand()
{
    TMainForm& form = *window()->form;
    TablesGridArea& grid = form.tablesGrid();
    grid.installOnForm();
    QCOMPARE(form.command(QStringLiteral("dxBarBtnTableOptions"))->text(),
             QStringLiteral("Table-specific Options"));
    QAction* tables = form.command(QStringLiteral("dxBarBtnTables"));
    QVERIFY(tables && tables->isEnabled());
    QCOMPARE(tables->text(), QStringLiteral("Tables"));

    // From elsewhere in the window: the grid is read again and shown, the other settings tabs go.
    setValue(QStringLiteral("Lines.TblAdd=T"));
    QTabWidget* pages = form.PageControl1();
    // These tabs are all made visible first, and a different page is brought to the front, so that
    // the hiding and the switching done by the command can be seen. Tabs hidden from the start
    // would pass the check unnoticed.
    const QList<QWidget*> others{form.fieldsGrid().TabUnsupFields(), form.fieldsGrid().TabFields(),
                                 form.inspectors().TabTable(), form.reports().TabCharts(),
                                 form.codeTab().TabEvents()};
    for (QWidget* page : others)
        pages->setTabVisible(pages->indexOf(page), true);
    pages->setCurrentWidget(form.fieldsGrid().TabFields());
    form.pcMain()->setCurrentWidget(form.tsSettings());
    tables->trigger();
    QCOMPARE(value(QStringLiteral("cell:Lines.colTableAdd")), QStringLiteral("T"));
    QCOMPARE(form.pcMain()->currentWidget(), form.tsGrids());
    QCOMPARE(pages->currentWidget(), grid.TabTables());
    for (QWidget* page : others)
        QVERIFY2(!pages->isTabVisible(pages->indexOf(page)),
                 qPrintable(pages->tabText(pages->indexOf(page))));
    // Orders is the engine's current table since init(), and the command must place the grid's
    // cursor on its row.
    QCOMPARE(grid.tlTables()->currentItem(), row(QStringLiteral("Orders")));
}

void TestTablesGrid::filterEditor()
{
    TablesGridArea& grid = window()->form->tablesGrid();
    BandedTreeGrid* view = grid.grid();
    QString offered;
    // Notes what the editor was offered before overwriting it, then confirms with 1. The blanks
    // around the new text are there to be trimmed.
    window()->runDialog = [&](QDialog& dialog) {
        auto& editor = static_cast<TSQLBuilderForm&>(dialog);
        offered = editor.mmWhere()->toPlainText();
        editor.mmWhere()->setPlainText(QStringLiteral("  Amount > 10 "));
        return 1;
    };
    // The engine's value changes after the grid was filled, and the editor is expected to offer
    // this newer text.
    setValue(QStringLiteral("Orders.TblFilter=Amount > 5"));
    engine()->setCurrentTable(QStringLiteral("Orders"));
    QTreeWidgetItem* orders = row(QStringLiteral("Orders"));
    const int filter = grid.column(TableColumn::colFilter);
    const int caption = grid.column(TableColumn::colTableCaption);

    // From the Filter cell's own editor: the editor, the cell and the engine take the trimmed text.
    QVERIFY(view->editCell(orders, filter));
    // Works on the cell that is open at the moment, so the case depends on the Filter cell having
    // been put into edit mode first.
    grid.colFilterPropertiesButtonClick();
    QCOMPARE(offered, QStringLiteral("Amount > 5"));
    QCOMPARE(qobject_cast<QLineEdit*>(view->openEditor())->text(), QStringLiteral("Amount > 10"));
    QCOMPARE(orders->text(filter), QStringLiteral("Amount > 10"));
    QCOMPARE(value(QStringLiteral("Orders.TblFilter")), QStringLiteral("Amount > 10"));
    // Comparing the whole list also shows that the notice came once, although the text went to
    // three places: the open editor, the cell and the engine.
    QCOMPARE(window()->prompter.messages(),
             QStringList{"Make sure that 'Filter' is a valid C# expression. If it is a string, it must be "
                         "double-quoted."});
    view->finishEditing();

    // While another cell is open (the inspector's row started the editor), that cell keeps its text.
    setValue(QStringLiteral("Orders.TblFilter="));
    QVERIFY(view->editCell(orders, caption));
    // Remembered before the call, because the editor of the caption must hold exactly the same
    // text afterwards. A filter written into whichever editor is open would overwrite the caption.
    const QString heldCaption = qobject_cast<QLineEdit*>(view->openEditor())->text();
    grid.colFilterPropertiesButtonClick();
    QCOMPARE(qobject_cast<QLineEdit*>(view->openEditor())->text(), heldCaption);
    QCOMPARE(orders->text(filter), QStringLiteral("Amount > 10"));
    // The filter was emptied before this part, so the engine's new text proves that the filter is
    // stored even when its own cell is not being edited.
    QCOMPARE(value(QStringLiteral("Orders.TblFilter")), QStringLiteral("Amount > 10"));
    view->finishEditing();
}

void TestTablesGrid::sortEditor()
{
    TablesGridArea& grid = window()->form->tablesGrid();
    QStringList offered;
    QString sortFields;
    // The wizard must come in its sort-only form. If it does not, the function returns 0 as for a
    // cancelled dialog, and the comparisons of the sort values below fail.
    window()->runDialog = [&](QDialog& dialog) {
        auto& wizard = static_cast<TfrmRptWiz&>(dialog);
        offered = wizard.SelectedFields;
        sortFields = wizard.SortFields;
        if (!wizard.SortOnly)
            return 0;
        wizard.sortField(0)->setCurrentText(QStringLiteral("Customer"));
        // The order codes are seen in the results: 2 gives DESC for Customer, and 1 gives ASC for
        // Notes.
        TfrmRptWiz::setOrder(wizard.btnSortFieldOrder(0), 2);
        wizard.sortField(1)->setCurrentText(QStringLiteral("Notes"));
        TfrmRptWiz::setOrder(wizard.btnSortFieldOrder(1), 1);
        wizard.sortField(2)->setCurrentIndex(0);
        // No user closes the dialog here, so accept() is called for the wizard's own closing work
        // and the result is returned by hand to the code that ran it.
        wizard.accept();
        return int(QDialog::Accepted);
    };
    engine()->setCurrentTable(QStringLiteral("Orders"));
    grid.colTableSortPropertiesButtonClick();
    // Binary fields are never offered; the sort list comes in position order.
    QCOMPARE(offered, (QStringList{"OrderID", "Customer", "Notes", "Amount", "Due", "Odd", "Paid", "Stamp",
                                   "Shipped"}));
    // The sort list before the edit. Afterwards Customer moves from second to first place, Notes
    // becomes second, and Amount drops out.
    QCOMPARE(sortFields, QStringLiteral("Amount=1,Customer=2"));
    // Position and direction are joined to be checked in one comparison: "1" and "DESC" give
    // "1DESC".
    QCOMPARE(value(QStringLiteral("Orders.Customer.FldOrderBy")) +
                 value(QStringLiteral("Orders.Customer.FldOrder")),
             QStringLiteral("1DESC"));
    QCOMPARE(value(QStringLiteral("Orders.Notes.FldOrderBy")) +
                 value(QStringLiteral("Orders.Notes.FldOrder")),
             QStringLiteral("2ASC"));
    // A field taken out of the sort gets position 0 and an empty direction, so the joined text is
    // just "0". A direction left behind would show here.
    QCOMPARE(value(QStringLiteral("Orders.Amount.FldOrderBy")) +
                 value(QStringLiteral("Orders.Amount.FldOrder")),
             QStringLiteral("0"));
    QCOMPARE(row(QStringLiteral("Orders"))->text(grid.column(TableColumn::colTableSort)),
             QStringLiteral("\"Customer\" DESC, \"Notes\" ASC"));
    QCOMPARE(engine()->currentTableName(), QStringLiteral("Orders"));
}

// Defines its own main(), as every Qt Test source of this kind does, so this file and the
// inspector test are built as separate programs.
QTEST_MAIN(TestTablesGrid)
#include "tst_tablesgrid.moc"
