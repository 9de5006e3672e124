// The table inspectors on the engine of the build with the inspectorfixture project (one object of every
// kind): the rows each kind shows as one table, values shown and written through the mappings, loading
// that writes nothing, integer typing without error boxes, the one Default object, "Use global
// settings" with its copy rules, the multi-page labels dialog, and the Filter editor's value in the row.

#include "gridtestsupport.h"

#include "app/inspectorsarea.h"
#include "app/relationshipspanel.h"
#include "database/pane/sqlbuilderform.h"
#include "database/pane/treefinders.h"
#include "tablesettings/frmmultipage.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

using namespace tavrin;
using widgets::VerticalGrid;
using widgets::VerticalGridRow;

// Drives the inspectors of a main window over a fixture project that is written once per run and
// opened again for each test. A case stores engine values where it needs them, calls select() to
// make an object current and load its rows, then acts on a row as a user would. The outcome is
// read back from the row, from the engine and from the recorded prompts. All of this state hangs
// on m_grids, whose window also takes the function that stands in for running a dialog. Values
// must be stored before select(), because the rows show what was loaded at that moment.
class TestTableInspector : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void visibleRows_data();
    void visibleRows();
    void loadingWritesNothing();
    void shownAndWritten_data();
    void shownAndWritten();
    void integerTyping();
    void oneDefault();
    void useGlobal_data();
    void useGlobal();
    void pageLabels();
    void filterEditorFillsRow();
    void applyToAll();
    void screenshot();

private:
    void select(const QString& name);
    void showTableTab();
    // One lookup serves both grids: vgrTblCaption sits in vgTable and vgrPagerStyle in
    // vgTableOptions, and callers need not say which. shownAndWritten() checks the result for null
    // before it uses it, since its names come from plain strings in the data table.
    VerticalGridRow row(const QString& name) const { return inspectors().row(name); }
    // Goes through the window at each call and keeps no reference, because init() and cleanup()
    // open and close the project around each test.
    InspectorsArea& inspectors() const { return m_grids.window->form->inspectors(); }
    // The visible rows of a grid: "Category: row,row" per visible category (names without "vgr"), top-level
    // editor rows on their own.
    static QStringList visible(const VerticalGrid& grid);

    gridtest::GridTest m_grids;
};

// The order matters: the engine is registered first, then the fixture tool writes the project to
// the scratch folder, and then the factory creates the engine object. QVERIFY2 leaves the function
// at the first failure, with the tool's output and error text as the message, and Qt Test then
// runs none of the test functions.
void TestTableInspector::initTestCase()
{
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.output + registration.errors));
    m_grids.fixture = QDir(panetest::scratchFolder()).filePath(QStringLiteral("inspector.lum"));
    const registeredengine::ToolRun fixture =
        registeredengine::runTool(QStringLiteral("inspectorfixture"), {m_grids.fixture});
    QVERIFY2(fixture.exitCode == 0, qPrintable(fixture.output + fixture.errors));
    m_grids.factory = std::make_unique<qelvo20::client::ComEngineFactory>();
    m_grids.fen = m_grids.factory->create();
    QVERIFY(m_grids.fen);
}

void TestTableInspector::cleanupTestCase()
{
    m_grids.stop();
}

// Qt Test calls this before each data row as well as before each plain test function, so every row
// of visibleRows() or shownAndWritten() begins with its own open of the fixture.
void TestTableInspector::init()
{
    m_grids.open(m_grids.fixture);
}

// Runs after a failed or skipped test too, so the project is closed even when a QVERIFY left the
// test early.
void TestTableInspector::cleanup()
{
    m_grids.close();
}

// LoadTableSettings() takes no name, so the engine's current table has to be set first; in the
// other order the previous object would be loaded again. Calling this for the object already shown
// is useful too: it brings values stored since the last load into the rows.
void TestTableInspector::select(const QString& name)
{
    m_grids.engine->setCurrentTable(name);
    inspectors().LoadTableSettings();
}

// The tab is made visible and current before the form is shown, so the window is exposed with the
// Table tab in front. A QVERIFY that fails here returns from this helper alone: the failure is
// recorded, but the calling test goes on.
void TestTableInspector::showTableTab()
{
    TMainForm& form = *m_grids.window->form;
    form.PageControl1()->setTabVisible(form.PageControl1()->indexOf(inspectors().TabTable()), true);
    form.PageControl1()->setCurrentWidget(inspectors().TabTable());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Lines and names keep the order of the grid, so comparing the result checks the order of the rows
// as well as their visibility.
QStringList TestTableInspector::visible(const VerticalGrid& grid)
{
    QStringList lines;
    // Cuts the first three characters without looking at them: "vgrTblCaption" gives "TblCaption".
    // A row whose name lacked the prefix would lose part of its real name.
    const auto shortName = [](VerticalGridRow item) { return VerticalGrid::rowName(item).mid(3); };
    for (int index = 0; index < grid.topLevelItemCount(); ++index) {
        VerticalGridRow top = grid.topLevelItem(index);
        // A hidden category is left out together with its children, whatever their own visibility
        // says.
        if (!VerticalGrid::isRowVisible(top))
            continue;
        if (!VerticalGrid::isCategory(top)) {
            lines.append(shortName(top));
            continue;
        }
        QStringList rows;
        for (VerticalGridRow child : grid.childRows(top))
            if (VerticalGrid::isRowVisible(child))
                rows.append(shortName(child));
        // A visible category without a visible child still gives a line, such as "Paging: " with
        // nothing behind it. An empty category therefore shows up as a difference in the
        // comparison.
        lines.append(shortName(top) + QStringLiteral(": ") + rows.join(u','));
    }
    return lines;
}

// The expected lists are built from shared pieces, so a row that moves between categories is
// changed in one place. Objects that differ slightly from a plain table get a copy of plainTable
// with single lines replaced.
void TestTableInspector::visibleRows_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("optionsEnabled");

    const QString list = QStringLiteral(
        "TableList: "
        "TblInlineAdd,TblInlineCopy,TblInlineEdit,TblGridAdd,TblGridEdit,TblMultiEdit,TblModalGridAdd,"
        "TblModalGridEdit,TblModalMultiEdit,TblImport,TblShowBlankListPage,TblDisplayRowCount,TblDetailAdd,"
        "TblDetailEdit,TblDetailView,TblShowMultipleDetails,TblDetailShowCount,UseColumnVisibility,"
        "PreviewField");
    const QString search = QStringLiteral(
        "TableSearch: TblBasicSearch,TblBasicSearchDefault,BasicSearchType,TblExtendedBasicSearch,"
        "TblExtSearchFldPerRow,TblSearch,TblQuery,TblModalSearch,TblSearchHighlight");
    const QStringList pages{
        QStringLiteral("TableView: TblView,TblModalView"),
        QStringLiteral("TableAdd: TblAdd,TblCopy,TblAddCaptcha,TblAddConfirm,TblModalAdd"),
        QStringLiteral("TableDelete: TblDelete,TblInlineDelete"),
        QStringLiteral(
            "TableEdit: TblEdit,TblEditCaptcha,TblEditConfirm,TblCheckConcurrentUpdate,TblModalEdit"),
        QStringLiteral("TableMultiUpdate: TblMultiUpdate,TblMultiUpdateConfirm,TblModalUpdate"),
        QStringLiteral("AuditTrail: TblAuditTrail"),
        QStringLiteral("EmailNotify: TblSendMailOnAdd,TblSendMailOnEdit,TblSendMailOnDelete"),
    };
    const QString multiPage = QStringLiteral(
        "MultiPage: TblMultiPageType,MultiPageLabels,TblMultiPageAdd,TblMultiPageEdit,TblMultiPageView,"
        "TblMultiPageSearch");
    const QString returnPages =
        QStringLiteral("ReturnPages: ReturnOnAdd,ReturnOnEdit,ReturnOnGridAdd,ReturnOnGridEdit");
    // The TableGeneral line must stay first: the custom view case below replaces index 0. The page
    // categories are inserted between the search line and the multi-page line, in the order in
    // which the grid shows them.
    const QStringList plainTable =
        QStringList{QStringLiteral("TableGeneral: TableName,TblGen,TblCaption,TblFilter,"
                                   "TableSort,TblDefault"),
                    list, search}
        << pages << multiPage << returnPages;
    const QStringList plainOptions{
        QStringLiteral("TableOptionsUseGlobal"),
        QStringLiteral("Paging: PagerStyle,TopPager,BottomPager"),
        QStringLiteral("Export: ExportPrint,ExportCSV,ExportHTML,ExportExcel,ExportWord,ExportXML,ExportPDF,"
                       "ExportEmail,ExportOptionBtnDropdown"),
        QStringLiteral("ListPageOptions: RecPerPage,PageSizes,LinksOnLeft,LinkButton,ListOptionBtnDropdown,"
                       "PagerBtnDropdown,MultiDelete,SortType,MultiColumn,ListPageExport,ExportType"),
        QStringLiteral("ViewPageOptions: ViewPagePager,ViewPageExport"),
        QStringLiteral("EditPageOptions: EditPagePager"),
    };
    // Compared with the plain options, reports lack ExportCSV, ExportHTML and ExportXML. HTML is
    // still written for them, through the Print row, as a case of shownAndWritten() checks.
    const QString reportExport = QStringLiteral(
        "Export: ExportPrint,ExportExcel,ExportWord,ExportPDF,ExportEmail,ExportOptionBtnDropdown");

    QTest::newRow("table") << "Orders" << plainTable << plainOptions << true;
    // The lines to change are found by their full text, which works because plainTable was built
    // from the same strings. QString::replace() edits in place, so it works on a copy of the
    // shared multiPage text. The result reads
    // "...TblMultiPageView,RegisterMultiPage,TblMultiPageSearch".
    QStringList users = plainTable;
    users.replace(users.indexOf(multiPage),
                  QString(multiPage).replace(QLatin1String("TblMultiPageView,"),
                                             QLatin1String("TblMultiPageView,RegisterMultiPage,")));
    users.replace(users.indexOf(returnPages), returnPages + QStringLiteral(",ReturnOnRegister"));
    QTest::newRow("user table: registration rows") << "Users" << users << plainOptions << true;
    QTest::newRow("view") << "OpenOrders" << plainTable << plainOptions << true;
    // Only the first line differs: TableSort is gone from TableGeneral. The tables grid refuses
    // Sort for a custom view as well.
    QStringList customView = plainTable;
    customView.replace(0, QStringLiteral("TableGeneral: TableName,TblGen,TblCaption,TblFilter,TblDefault"));
    QTest::newRow("custom view: no Sort") << "Recent" << customView << plainOptions << true;
    QTest::newRow("linked table") << "Remote" << plainTable << plainOptions << true;

    // SortType and ExportType are expected under Reports here, while a plain table has them under
    // ListPageOptions. The tests look these rows up by name, so the category matters only in this
    // comparison.
    const QStringList reportOptions{
        QStringLiteral("TableOptionsUseGlobal"), QStringLiteral("Paging: PagerStyle,TopPager,BottomPager"),
        reportExport, QStringLiteral("Reports: GroupPerPage,GroupPageSizes,SortType,ExportType")};
    const QString reportGeneral =
        QStringLiteral("TableGeneral: TableName,TblGen,TblCaption,TableSort,TblDefault");
    const QString reportSearch =
        QStringLiteral("TableSearch: TblExtendedBasicSearch,TblExtSearchFldPerRow,TblQuery");
    QTest::newRow("summary report")
        << "Sales"
        << QStringList{reportGeneral, reportSearch,
                       QStringLiteral(
                           "TblReportSettings: TblExportPageBreakCount,TblShowReport,TblRptShowDetails,"
                           "TblRptShowPageTotal,TblRptShowGrandTotal,TblRptShowSummaryView,"
                           "ShowCompactSummaryFooter,ShowGroupHeaderAsRow,TblShowBlankListPage")}
        << reportOptions << true;
    QTest::newRow("crosstab report")
        << "Pivot"
        << QStringList{reportGeneral, reportSearch,
                       QStringLiteral("TblReportSettings: TblExportPageBreakCount,TblShowReport,TblRowSum,"
                                      "TblRptShowPageTotal,TblRptShowGrandTotal,ShowCompactSummaryFooter,"
                                      "ShowGroupHeaderAsRow,TblShowBlankListPage")}
        << reportOptions << true;
    // Dashboards and calendar reports share this short general line, with neither a Filter nor a
    // Sort row. They differ in the options: the dashboard keeps the Export category and an enabled
    // grid, while the calendar shows just the "use global" row in a disabled one.
    const QString bare = QStringLiteral("TableGeneral: TableName,TblGen,TblCaption,TblDefault");
    QTest::newRow("dashboard") << "Board" << QStringList{bare}
                               << QStringList{QStringLiteral("TableOptionsUseGlobal"), reportExport} << true;
    QTest::newRow("calendar report") << "Agenda"
                                     << QStringList{bare, QStringLiteral("TableAdd: TblAdd,TblCopy"),
                                                    QStringLiteral("TableDelete: TblDelete"),
                                                    QStringLiteral("TableEdit: TblEdit")}
                                     << QStringList{QStringLiteral("TableOptionsUseGlobal")} << false;
    QTest::newRow("custom file with layout")
        << "Readme"
        << QStringList{QStringLiteral("TableGeneral: TableName,TblGen,TblCaption,IncludeFiles,TblDefault")}
        << QStringList{QStringLiteral("TableOptionsUseGlobal")} << false;
    // Differs from the case above by a single row: OutputFolder is visible when the file has no
    // layout.
    QTest::newRow("custom file without layout")
        << "Plain"
        << QStringList{QStringLiteral(
               "TableGeneral: TableName,TblGen,TblCaption,OutputFolder,IncludeFiles,TblDefault")}
        << QStringList{QStringLiteral("TableOptionsUseGlobal")} << false;
}

void TestTableInspector::visibleRows()
{
    QFETCH(QString, object);
    QFETCH(QStringList, table);
    QFETCH(QStringList, options);
    QFETCH(bool, optionsEnabled);
    // Loading another kind first shows that every row is set again, not left from before.
    select(object == QLatin1String("Agenda") ? QStringLiteral("Sales") : QStringLiteral("Agenda"));
    // The object loaded just before is always of another kind: Agenda for most cases, and Sales
    // when Agenda itself is under test.
    select(object);
    QCOMPARE(visible(*inspectors().vgTable()), table);
    QCOMPARE(visible(*inspectors().vgTableOptions()), options);
    QCOMPARE(inspectors().vgTableOptions()->isGridEnabled(), optionsEnabled);
    QCOMPARE(VerticalGrid::valueText(row(QStringLiteral("vgrTableName"))), object);
    // The same row carries two captions, depending on the kind of object. The caption is compared
    // for kinds that hide the row too, so a text left over from an earlier object is noticed even
    // where a user would not see it.
    const bool custom = object == QLatin1String("Readme") || object == QLatin1String("Plain");
    QCOMPARE(VerticalGrid::caption(row(QStringLiteral("vgrIncludeFiles"))),
             custom ? QStringLiteral("Use layout") : QStringLiteral("Include common files"));
    const QStringList exportTypes = VerticalGrid::editor(row(QStringLiteral("vgrExportType"))).items;
    // The kind is read from the expected options instead of a further data column. The line is
    // present for Orders, Users, OpenOrders, Recent and Remote, so those five must offer "Selected
    // records" and have the relationships button enabled; reports, the dashboard, the calendar and
    // the custom files must not.
    const bool plain = options.contains(QStringLiteral("EditPageOptions: EditPagePager"));
    QCOMPARE(exportTypes.contains(QStringLiteral("Selected records")), plain);
    // The object loaded before was a report, which turned "Modify..." off.
    QCOMPARE(RelationshipsPanel::of(*m_grids.window->form).dxBarBtnEditRelationships()->isEnabled(), plain);
}

// The first check is a precondition: a project already dirty after opening would prove nothing
// about loading.
void TestTableInspector::loadingWritesNothing()
{
    QVERIFY(!m_grids.fen.IsDirty());
    // These are the objects of visibleRows() plus Lines, which has no primary key and has a field
    // on a page above the field count. The dirty flag is read once after the loop, so a failure
    // tells that some load wrote a value but not which one.
    for (const char* name : {"Orders", "Lines", "Users", "OpenOrders", "Recent", "Remote", "Sales", "Pivot",
                             "Board", "Agenda", "Readme", "Plain"})
        select(QLatin1String(name));
    QVERIFY(!m_grids.fen.IsDirty());
    // The relationship of Orders is listed, and listing it posted nothing.
    select(QStringLiteral("Orders"));
    QCOMPARE(RelationshipsPanel::of(*m_grids.window->form).tblRelationship().records.size(), 1);
    QVERIFY(!m_grids.fen.IsDirty());
}

// Each row is a round trip: a stored value, the text it is shown as, a value entered in the row,
// and the engine value that results. The table to select is taken from the part of "stored" before
// the first dot. "written" may name a different property than "stored", which lets a case check a
// side effect.
void TestTableInspector::shownAndWritten_data()
{
    QTest::addColumn<QString>("stored"); // "Table.Property=value" before loading
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("entered"); // the row's new value
    QTest::addColumn<QString>("written");  // "Table.Property=value" afterwards
    QTest::addColumn<int>("notice");       // the notice shown (0: none)

    // The stored code is lower case and is still recognised, while the code written back is in
    // upper case: "_list" shows as "List Page", and "View Page" is stored as "_VIEW".
    QTest::newRow("return page code")
        << "Orders.TblAddReturnPage=_list"
        << "vgrReturnOnAdd"
        << "List Page" << QVariant("View Page") << "Orders.TblAddReturnPage=_VIEW" << 0;
    // A text that is not one of the named pages is stored as typed, so a user can return to a file
    // such as done.html.
    QTest::newRow("return page typed")
        << "Orders.TblEditReturnPage=_EDIT"
        << "vgrReturnOnEdit"
        << "Edit Page" << QVariant("done.html") << "Orders.TblEditReturnPage=done.html" << 0;
    // A code that matches no choice shows an empty row and raises no notice; the stored value is
    // replaced once a choice is entered.
    QTest::newRow("quick search type")
        << "Orders.TblBasicSearchTypeDefault=X"
        << "vgrBasicSearchType"
        << "" << QVariant("All words") << "Orders.TblBasicSearchTypeDefault=AND" << 0;
    // The second equals sign is the stored value itself. Entering an empty text has to store an
    // empty value, so the search type can be cleared again.
    QTest::newRow("exact match") << "Orders.TblBasicSearchTypeDefault=="
                                 << "vgrBasicSearchType"
                                 << "Exact match" << QVariant("") << "Orders.TblBasicSearchTypeDefault=" << 0;
    // Fallbacks differ between rows: a stored 5 is shown as "Single column" here, while a pager
    // style of 0 in the next case shows nothing.
    QTest::newRow("sort type") << "Orders.TblSortType=5"
                               << "vgrSortType"
                               << "Single column" << QVariant("Multiple column") << "Orders.TblSortType=2"
                               << 0;
    QTest::newRow("pager style") << "Orders.TblPagerStyle=0"
                                 << "vgrPagerStyle"
                                 << "" << QVariant("NextPrev") << "Orders.TblPagerStyle=2" << 0;
    QTest::newRow("export type with a key")
        << "Orders.TblExportType=ALL"
        << "vgrExportType"
        << "All pages" << QVariant("Selected records") << "Orders.TblExportType=SELECTED" << 0;
    // Exporting selected records needs a primary key, which Lines lacks. The entry is not simply
    // refused: PAGE is stored in place of SELECTED, and notice 40 tells the user.
    QTest::newRow("selected records without a key")
        << "Lines.TblExportType=ALL"
        << "vgrExportType"
        << "All pages" << QVariant("Selected records") << "Lines.TblExportType=PAGE" << 40;
    // Blanks are dropped on both sides of the commas, so "10, 20 , 50" is stored as "10,20,50".
    QTest::newRow("page sizes lose blanks")
        << "Orders.TblRecPerPageList="
        << "vgrPageSizes"
        << "" << QVariant("10, 20 , 50") << "Orders.TblRecPerPageList=10,20,50" << 0;
    QTest::newRow("records per row") << "Orders.TblRecPerRow=0"
                                     << "vgrMultiColumn"
                                     << "0" << QVariant("3") << "Orders.TblRecPerRow=3" << 0;
    QTest::newRow("bound check box") << "Orders.TblInlineAdd=F"
                                     << "vgrTblInlineAdd"
                                     << "False" << QVariant("True") << "Orders.TblInlineAdd=T" << 0;
    QTest::newRow("bound text") << "Orders.TblCaption=Orders"
                                << "vgrTblCaption"
                                << "Orders" << QVariant("Orders list") << "Orders.TblCaption=Orders list"
                                << 0;
    QTest::newRow("layout of a custom file") << "Plain.IncludeFiles=F"
                                             << "vgrIncludeFiles"
                                             << "False" << QVariant("True") << "Plain.IncludeFiles=T" << 0;
    QTest::newRow("PDF shows its notice") << "Orders.TblExportPDF=F"
                                          << "vgrExportPDF"
                                          << "False" << QVariant("True") << "Orders.TblExportPDF=T" << 41;
    // The case sets the Print row and compares the HTML property, because a report has no visible
    // row of its own for HTML and depends on this side effect.
    QTest::newRow("print of a report writes HTML too")
        << "Sales.TblPrinterFriendly=F"
        << "vgrExportPrint"
        << "False" << QVariant("True") << "Sales.TblExportHtml=T" << 0;
}

// The fetched variable named row hides the member function, which is why the lookup below is
// written with this->.
void TestTableInspector::shownAndWritten()
{
    QFETCH(QString, stored);
    QFETCH(QString, row);
    QFETCH(QString, shown);
    QFETCH(QVariant, entered);
    QFETCH(QString, written);
    QFETCH(int, notice);
    // Stored before select(), because loading is what carries the value into the row.
    QVERIFY(m_grids.setEngineValue(stored));
    select(stored.section(u'.', 0, 0));
    const VerticalGridRow target = this->row(row);
    QVERIFY(target);
    QCOMPARE(VerticalGrid::valueText(target), shown);
    // The row may belong to either of the two grids, so the grid is taken from the row itself.
    // vgrReturnOnAdd leads to vgTable, for example, and vgrPagerStyle to vgTableOptions.
    static_cast<VerticalGrid*>(target->treeWidget())->setValue(target, entered);
    // The property name is put in front of the value read back, so a failure prints which property
    // is wrong, as in "Orders.TblSortType=5" against "Orders.TblSortType=2".
    QCOMPARE(written.section(u'=', 0, 0) + u'=' + m_grids.engineValue(written.section(u'=', 0, 0)), written);
    const QStringList asked = m_grids.window->prompter.messages();
    // The number of messages is compared even when no notice is expected, so an unwanted prompt
    // fails the case. A non-zero notice number stands for exactly one message.
    QCOMPARE(asked.size(), notice ? 1 : 0);
    // After the correction the row must show what was really stored: PAGE appears as "Current
    // page", not as the "Selected records" that was entered.
    if (notice == 40) {
        QVERIFY(asked.first().startsWith(QLatin1String("This table has no primary key")));
        QCOMPARE(VerticalGrid::valueText(target), QStringLiteral("Current page"));
    } else if (notice == 41) {
        QVERIFY(asked.first().contains(QLatin1String("PDF Export extension")));
    }
}

void TestTableInspector::integerTyping()
{
    select(QStringLiteral("Sales"));
    QVERIFY(m_grids.setEngineValue(QStringLiteral("Sales.TblExtSearchFldPerRow=4")));
    // Loads again, so that the row shows the 4 just stored. The refused entries below are then
    // checked against that 4.
    select(QStringLiteral("Sales"));
    VerticalGrid& grid = *inspectors().vgTable();
    showTableTab();
    // Opens the row's spin box afresh (the closed one is deleted first, so the lookup finds the new
    // one), clears it and types.
    const auto retype = [&](const QString& text) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid.focusRow(row(QStringLiteral("vgrTblExtSearchFldPerRow")), true);
        auto* spin = grid.viewport()->findChild<QSpinBox*>();
        QVERIFY(spin);
        QLineEdit* line = spin->findChild<QLineEdit*>();
        // Selecting the whole text and pressing Backspace empties the editor first; otherwise the
        // typed characters would join the old number. A failing QVERIFY above leaves just this
        // lambda, not the test.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
    };
    const auto stored = [&] { return m_grids.engineValue(QStringLiteral("Sales.TblExtSearchFldPerRow")); };
    const ScriptedPrompter& prompter = m_grids.window->prompter;

    // A lone minus sign could be the start of a number, so typing it must neither store anything
    // nor raise a prompt. The complaint comes when the editor closes, and it quotes an empty text,
    // so the minus sign did not count as input.
    retype(QStringLiteral("-"));
    QCOMPARE(stored(), QStringLiteral("4"));
    QVERIFY(prompter.asked().isEmpty());
    grid.closeInPlaceEditor();
    QCOMPARE(prompter.messages(MsgKind::Error), QStringList{"'' is not a valid integer value"});
    QCOMPARE(stored(), QStringLiteral("4"));

    // A whole number below the range is refused as out of range, not as a non-number.
    retype(QStringLiteral("0"));
    grid.closeInPlaceEditor();
    // The prompter is not cleared between the steps, so its counts add up: one error from the
    // minus sign and one from the zero. The same total after the valid 12 shows that no third
    // prompt came.
    QCOMPARE(prompter.asked().size(), 2);
    QCOMPARE(prompter.messages(MsgKind::Error).last(),
             QStringLiteral("'0' is out of range: \"Fields per row (Extended)\" takes 1 to 999"));
    QCOMPARE(stored(), QStringLiteral("4"));

    retype(QStringLiteral("12"));
    // A valid number reaches the engine while the editor is still open; closing it then has
    // nothing to complain about.
    QCOMPARE(stored(), QStringLiteral("12"));
    grid.closeInPlaceEditor();
    QCOMPARE(prompter.asked().size(), 2);
}

// The tables grid is filled before the change and not filled again by the test, so the cells
// compared at the end must have been updated by the inspector's own write.
void TestTableInspector::oneDefault()
{
    m_grids.window->form->tablesGrid().ShowTableGrid();
    select(QStringLiteral("Lines"));
    const VerticalGridRow target = row(QStringLiteral("vgrTblDefault"));
    QCOMPARE(VerticalGrid::valueText(target), QStringLiteral("False"));
    inspectors().vgTable()->setValue(target, QStringLiteral("True"));
    // Collects every object of the list that still counts as the default. Comparing the whole list
    // with "Lines" alone proves both halves: the new default is set, and no other listed object
    // keeps the mark.
    QStringList defaults;
    for (const char* name : {"Orders", "Lines", "Users", "OpenOrders", "Sales", "Readme"})
        if (m_grids.engineValue(QLatin1String(name) + QStringLiteral(".TblDefault")) == QLatin1String("T"))
            defaults.append(QLatin1String(name));
    QCOMPARE(defaults, QStringList{"Lines"});
    TablesGridArea& tables = m_grids.window->form->tablesGrid();
    const int column = tables.grid()->columnPosition(QStringLiteral("colDefault"));
    QCOMPARE(FindTreeListNode(tables.tlTables(), QStringLiteral("Lines"), nullptr)->text(column),
             QStringLiteral("True"));
    QCOMPARE(FindTreeListNode(tables.tlTables(), QStringLiteral("Orders"), nullptr)->text(column),
             QStringLiteral("False"));
}

// The expected values also reveal the global options in use: 50 records per page, the list 10,50,
// SELECTED, and XML export on. "asked" counts all prompts of the switch, so a case with 1 allows
// the copy question and nothing further, even where SELECTED has to become PAGE.
void TestTableInspector::useGlobal_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("equalFirst"); // the table's options are made equal to the global ones first
    QTest::addColumn<int>("answer");      // Yes or No
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("asked");

    // The 50 comes from the preparation, which overwrites the 20 set first, and not from the
    // switch. The answer column has no effect here, as no question is asked.
    QTest::newRow("equal options ask nothing")
        << "Orders" << true << int(DlgButton::Yes) << QStringList{"Orders.TblRecPerPage=50"} << 0;
    QTest::newRow("Yes copies every global option, SELECTED kept with a key")
        << "Orders" << false << int(DlgButton::Yes)
        << QStringList{"Orders.TblRecPerPage=50",       "Orders.TblRecPerPageList=10,50",
                       "Orders.TblExportType=SELECTED", "Orders.TblInlineDelete=T",
                       "Orders.TblSortType=2",          "Orders.TblExportXml=T"}
        << 1;
    QTest::newRow("without a key SELECTED becomes PAGE")
        << "Lines" << false << int(DlgButton::Yes)
        << QStringList{"Lines.TblExportType=PAGE", "Lines.TblRecPerPage=50"} << 1;
    // XML is on globally, as the Orders case shows by receiving T, and yet the report keeps F.
    // Options that suit a report, such as the page size, are still copied.
    QTest::newRow("a report gets no XML and CSV")
        << "Sales" << false << int(DlgButton::Yes)
        << QStringList{"Sales.TblExportXml=F", "Sales.TblExportCsv=F", "Sales.TblRecPerPage=50"} << 1;
    // Answering No refuses the copying, not the switch: the table keeps its 20, and the test still
    // expects "use global" to be off afterwards.
    QTest::newRow("No copies nothing")
        << "Orders" << false << int(DlgButton::No)
        << QStringList{"Orders.TblRecPerPage=20", "Orders.TblInlineDelete=F"} << 1;
}

void TestTableInspector::useGlobal()
{
    QFETCH(QString, object);
    QFETCH(bool, equalFirst);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    QFETCH(int, asked);
    // The flag must be on, or setting the row to False would change nothing. The 20 differs from
    // the global 50 and so ensures a difference to ask about.
    QVERIFY(m_grids.setEngineValue(object + QStringLiteral(".TblUseGlobal=T")));
    QVERIFY(m_grids.setEngineValue(object + QStringLiteral(".TblRecPerPage=20")));
    // Copies each listed project option to the table property of the same name with "Tbl" in
    // front: RecPerPage goes to TblRecPerPage. InlineDelete is not listed although Yes copies it,
    // so the first case also shows that a difference in that option alone brings no question.
    if (equalFirst)
        for (const char* option : {"RecPerPage",
                                   "RecPerPageList",
                                   "PagerStyle",
                                   "GrpPerPage",
                                   "GrpPerPageList",
                                   "TopPageLink",
                                   "BottomPageLink",
                                   "MultiDelete",
                                   "RecPerRow",
                                   "SortType",
                                   "LinkOnLeft",
                                   "PrinterFriendly",
                                   "ExportWord",
                                   "ExportExcel",
                                   "ExportEmail",
                                   "ExportType",
                                   "DetailViewPaging",
                                   "DetailEditPaging",
                                   "ViewExport",
                                   "ListExport",
                                   "UseButtonsForLinks",
                                   "UseDropDownForListOptions",
                                   "UseDropDownForExport",
                                   "UseDropDownForAction",
                                   "ExportPDF",
                                   "ExportHtml",
                                   "ExportXml",
                                   "ExportCsv"})
            m_grids.engine->setTableValue(object, QStringLiteral("Tbl") + QLatin1String(option),
                                          m_grids.engine->projectValue(QLatin1String(option)));
    select(object);
    // This pointer is used again after the switch, so the row object has to survive it: the switch
    // may change the state of rows but may not rebuild them.
    const VerticalGridRow listPage = row(QStringLiteral("vgrListPageOptions"));
    QVERIFY(!VerticalGrid::isRowEnabled(row(QStringLiteral("vgrPaging"))));
    // Prompts raised before this point are dropped, so the count below covers the switch alone.
    // The answer has to be queued in advance, because the question is asked inside setValue().
    m_grids.window->prompter.clear();
    m_grids.window->prompter.answerButton(DlgButton(answer));
    inspectors().vgTableOptions()->setValue(row(QStringLiteral("vgrTableOptionsUseGlobal")),
                                            QStringLiteral("False"));
    QCOMPARE(m_grids.window->prompter.asked().size(), asked);
    QCOMPARE(m_grids.engineValue(object + QStringLiteral(".TblUseGlobal")), QStringLiteral("F"));
    for (const QString& assignment : expected)
        QCOMPARE(assignment.section(u'=', 0, 0) + u'=' + m_grids.engineValue(assignment.section(u'=', 0, 0)),
                 assignment);
    QVERIFY(VerticalGrid::isRowEnabled(row(QStringLiteral("vgrPaging"))));
    QVERIFY(VerticalGrid::isRowEnabled(listPage));
    // An enabled category is not enough; its child rows must accept edits again as well.
    QVERIFY(row(QStringLiteral("vgrRecPerPage"))->flags() & Qt::ItemIsEditable);
}

void TestTableInspector::pageLabels()
{
    // Orders: fields on pages 0, 1 and 2, four labels stored.
    select(QStringLiteral("Orders"));
    // Page 0 is not counted as a page of its own: fields on 0, 1 and 2 give two pages.
    QCOMPARE(inspectors().GetPageCount(QStringLiteral("Orders")), 2);
    QVERIFY(inspectors().IsMultiPage(QStringLiteral("Orders")));
    const VerticalGridRow labels = row(QStringLiteral("vgrMultiPageLabels"));
    // Two of the four stored labels are shown, one for each page. The row separates them with
    // commas and quotes a label that contains a blank.
    QCOMPARE(VerticalGrid::valueText(labels), QStringLiteral("Details,\"More info\""));
    QStringList offered;
    QString title;
    // Stands in for the user at the dialog. The cast is to a reference, so it throws if some other
    // dialog is run. What the dialog offered is copied out before the captions are edited, because
    // the dialog is reached only inside this call.
    m_grids.window->runDialog = [&](QDialog& dialog) {
        auto& pages = dynamic_cast<TfrmMultiPage&>(dialog);
        title = pages.windowTitle();
        offered = pages.captions();
        pages.tlCaption()->topLevelItem(0)->setText(1, QStringLiteral("First page"));
        pages.tlCaption()->topLevelItem(1)->setText(1, QStringLiteral("Second"));
        return int(QDialog::Accepted);
    };
    inspectors().vgTable()->pressButton(labels, 0);
    QCOMPARE(title, QStringLiteral("Multi-Page - Orders"));
    QCOMPARE(offered, (QStringList{"Details", "More info"}));
    // The engine's form is separated by bars, and again only the label with a blank is quoted. The
    // third and fourth labels belong to no present page but must survive the edit, so they are
    // there again if the table gets more pages.
    QCOMPARE(m_grids.engineValue(QStringLiteral("Orders.TblPageCaptions")),
             QStringLiteral("\"First page\"|Second|Third|Fourth"));
    QCOMPARE(VerticalGrid::valueText(labels), QStringLiteral("\"First page\",Second"));

    // Lines: pages 1, 2 and 5 (above the field count) give 2 pages, none labelled; OK stores defaults.
    select(QStringLiteral("Lines"));
    QCOMPARE(inspectors().GetPageCount(QStringLiteral("Lines")), 2);
    m_grids.window->runDialog = [&](QDialog& dialog) {
        offered = dynamic_cast<TfrmMultiPage&>(dialog).captions();
        return int(QDialog::Accepted);
    };
    inspectors().vgTable()->pressButton(row(QStringLiteral("vgrMultiPageLabels")), 0);
    // With no labels stored, the dialog offers numbered defaults. Accepting them unchanged still
    // writes them, in quotes because "Page 1" contains a blank.
    QCOMPARE(offered, (QStringList{"Page 1", "Page 2"}));
    QCOMPARE(m_grids.engineValue(QStringLiteral("Lines.TblPageCaptions")),
             QStringLiteral("\"Page 1\"|\"Page 2\""));

    // Cancel changes nothing; one page leaves the row empty.
    m_grids.window->runDialog = [](QDialog&) { return int(QDialog::Rejected); };
    select(QStringLiteral("Users"));
    QVERIFY(!inspectors().IsMultiPage(QStringLiteral("Users")));
    QCOMPARE(VerticalGrid::valueText(row(QStringLiteral("vgrMultiPageLabels"))), QString());
    // Stored directly in the engine after the row was checked. The unusual text gives the
    // cancelled dialog something to damage: any write would replace "Kept".
    QVERIFY(m_grids.setEngineValue(QStringLiteral("Users.TblPageCaptions=Kept")));
    inspectors().vgTable()->pressButton(row(QStringLiteral("vgrMultiPageLabels")), 0);
    QCOMPARE(m_grids.engineValue(QStringLiteral("Users.TblPageCaptions")), QStringLiteral("Kept"));
}

// The text is given with a blank at each end, and both the engine and the row must have it
// trimmed. The dialog function returns 1, the value of QDialog::Accepted.
void TestTableInspector::filterEditorFillsRow()
{
    select(QStringLiteral("Orders"));
    m_grids.window->runDialog = [](QDialog& dialog) {
        dynamic_cast<TSQLBuilderForm&>(dialog).mmWhere()->setPlainText(QStringLiteral(" Customer = 'A' "));
        return 1;
    };
    inspectors().vgTable()->pressButton(row(QStringLiteral("vgrTblFilter")), 0);
    QCOMPARE(m_grids.engineValue(QStringLiteral("Orders.TblFilter")), QStringLiteral("Customer = 'A'"));
    QCOMPARE(VerticalGrid::valueText(row(QStringLiteral("vgrTblFilter"))), QStringLiteral("Customer = 'A'"));
}

void TestTableInspector::applyToAll()
{
    // A small recorder behind the interface the inspectors call. Both methods append to one list,
    // so the final comparison checks the order as well as the number of calls.
    struct Dialog : ApplyToAllTarget
    {
        QStringList calls;
        void ApplyColToAll() override { calls.append(QStringLiteral("column")); }
        void ApplyRowToAll() override { calls.append(QStringLiteral("row")); }
    } dialog;
    inspectors().miApplyColToAll()->trigger(); // nothing without the dialog
    inspectors().setExtensionsDialog(&dialog);
    inspectors().miApplyColToAll()->trigger();
    inspectors().miApplyRowToAll()->trigger();
    // The recorder is a local object, while the inspectors live on after this function, so the
    // pointer has to be taken away before it goes out of scope. The trigger that follows must then
    // reach nobody: of four triggers, two are recorded.
    inspectors().setExtensionsDialog(nullptr);
    inspectors().miApplyRowToAll()->trigger();
    QCOMPARE(dialog.calls, (QStringList{"column", "row"}));
}

// With TAVRIN_SCREENSHOT_DIR set, the Table tab of a table is saved there as table-tab.png.
void TestTableInspector::screenshot()
{
    const QString folder = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("TAVRIN_SCREENSHOT_DIR not set");
    showTableTab();
    m_grids.window->form->resize(1100, 800);
    select(QStringLiteral("Orders"));
    // save() picks the format from the file suffix and does not create the folder. A missing or
    // read-only folder makes it return false, which fails the test.
    QVERIFY(inspectors().TabTable()->grab().save(QDir(folder).filePath(QStringLiteral("table-tab.png"))));
}

// Creates the application object that widgets need and defines main(). The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTableInspector)
#include "tst_tableinspector.moc"
