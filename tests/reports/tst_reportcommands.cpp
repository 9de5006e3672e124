// The report commands on the engine of the build with the gridfixture project (Orders has numeric,
// text and date fields; Sales is a summary report), in an offscreen main window whose modal dialogs
// the test answers: the summary wizard's add and edit round trip into the engine and the saved
// project, its pages and close checks, the Edit Report dispatch, renames, refusals of the engine.

#include "../database/pane/panetestsupport.h"

#include "screenshot.h"

#include "app/appstate.h"
#include "database/pane/objectkinds.h"
#include "database/pane/treefinders.h"
#include "reports/frmrptwiz.h"
#include "reports/reportcommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace tavrin;
using qelvo20::client::EngineApp;
using qelvo20::client::EngineTable;

namespace {

// An unreadable file gives an empty array, so two failed reads would compare equal. The tests
// verify Save() before each call for that reason.
QByteArray fileBytes(const QString& file)
{
    QFile input(file);
    return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

// Sets the state of each row, so rows not named are deselected. A name that is not in the list is
// passed over without a failure.
void selectItems(QListWidget* list, const QStringList& names)
{
    for (int index = 0; index < list->count(); ++index)
        list->item(index)->setSelected(names.contains(list->item(index)->text()));
}

// The blank first line of a combo box is part of the result, so expected lists begin with "".
QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int index = 0; index < box->count(); ++index)
        items.append(box->itemText(index));
    return items;
}

// Direct children only, by the text of their first column. A null node gives an empty list, so a
// group that was not found needs no check by the caller.
QStringList childTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int index = 0; node && index < node->childCount(); ++index)
        texts.append(node->child(index)->text(0));
    return texts;
}

} // namespace

// The engine object is created once and shared; init() reloads the fixture into it and builds a
// new window for each test. Tests set runDialog to play the user before they start a command,
// because the command opens its modal dialog through it.
class TestReportCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void entryLists_data();
    void entryLists();
    void addSummaryReportAndEditUnchanged();
    void groupLevelsAndSelection();
    void sortOnlyOffersNonGroupFields();
    void closeChecks_data();
    void closeChecks();
    void renameAndRefusals();
    void doubleClickDispatch();
    void renameFollowsDashboardItems();

private:
    // The handle converts to bool, false when the name is unknown, and the tests use that to ask
    // whether an object exists.
    EngineTable table(const QString& name) const { return m_fen.Project().DB().TableItem(name); }
    // Reads a property by its name and turns it into text, so several can be joined and compared
    // at once: group level 1, order "ASC" and a true flag read "1ASCT". Booleans become T or F to
    // stay distinct from numbers.
    QString field(const QString& table, const QString& field, const char* property) const
    {
        // The parameter hides the method of the same name, hence the explicit this.
        const QVariant value = this->table(table).Fields().Item(field).GetV(QString::fromLatin1(property));
        return value.typeId() == QMetaType::Bool ? (value.toBool() ? "T" : "F") : value.toString();
    }
    void selectReport(const QString& name)
    {
        // The search starts at the Reports node, so a table or view of the same name is not picked
        // up.
        QTreeWidgetItem* node =
            FindTreeNode(m_window->pane->TreeView1(), m_window->pane->groupNode(group::Reports), name, true);
        // A failure here returns from this helper alone; the calling test goes on, but Qt Test has
        // already recorded it.
        QVERIFY2(node, qPrintable(name));
        m_window->pane->TreeView1Change(node);
    }
    // Runs Edit Report as the toolbar does and lets the queued dispatch run.
    void editReport()
    {
        // The click only queues the dispatch, and the dialog opens inside processEvents().
        // runDialog must therefore be set before this method is called, and its results can be
        // read as soon as it returns.
        ReportCommands::of(*m_window->form).dxBarBtnEditReportClick();
        QCoreApplication::processEvents();
    }
    void reopen();

    // Declared before the engine object made from it, so that the reverse order of destruction
    // releases the engine first and the factory after it. The window, declared last, goes before
    // both.
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
    EngineApp m_fen;
    QString m_fixture;
    QString m_project;
    std::unique_ptr<panetest::PaneWindow> m_window;
};

void TestReportCommands::initTestCase()
{
    // COM finds a class through its registration, so this has to succeed before the factory
    // creates the engine at the end of the method.
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_fixture = QDir(panetest::scratchFolder()).filePath(QStringLiteral("reports.lum"));
    // The tool takes two output paths; this class goes on to use the first one.
    const registeredengine::ToolRun run = registeredengine::runTool(
        QStringLiteral("gridfixture"),
        {m_fixture, QDir(panetest::scratchFolder()).filePath(QStringLiteral("reports-kinds.lum"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    // Saving goes to a separate file, which keeps the fixture as the tool wrote it for init() to
    // load again.
    m_project = QDir(panetest::scratchFolder()).filePath(QStringLiteral("reports-saved.lum"));
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
    m_fen = m_factory->create();
}

void TestReportCommands::reopen()
{
    // Plain assignment would build the new window while the old one still exists; the reset keeps
    // two windows from sharing the engine at the same time.
    m_window.reset();
    m_window = std::make_unique<panetest::PaneWindow>(std::make_shared<ClientObjectTreeEngine>(m_fen));
    // The state needs the engine before readProject() can read from it, and the tree is filled
    // last. Clearing the prompter then leaves each test with just the messages it causes itself.
    m_window->form->state().fen = m_fen;
    m_window->form->state().readProject();
    m_window->pane->BrowseData();
    m_window->prompter.clear();
}

void TestReportCommands::init()
{
    // Loading the fixture again discards what the test before changed in the shared engine. The
    // window comes second because it reads the project when it is built.
    panetest::loadFixture(m_fen, m_fixture);
    reopen();
}

void TestReportCommands::cleanup()
{
    m_window.reset();
}

void TestReportCommands::cleanupTestCase()
{
    // The engine handle is let go before the factory that created it; cleanup() has already
    // removed the last window using it.
    m_fen = {};
    m_factory.reset();
}

void TestReportCommands::entryLists_data()
{
    // Each text is parsed and written back, so it has to be in the exact form the writer produces.
    // A "=" or "," inside a field name is escaped, since both separate parts of the list, and a
    // name with a blank puts quotes around the whole entry, number included.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("plain") << "A=256,B=513" << QStringList{"A", "B"} << QList<int>{256, 513};
    QTest::newRow("escaped") << "a&#61;b=1,c&#44;d=2" << QStringList{"a=b", "c,d"} << QList<int>{1, 2};
    QTest::newRow("quoted blank") << "\"Unit Price=8\"" << QStringList{"Unit Price"} << QList<int>{8};
    QTest::newRow("empty") << "" << QStringList{} << QList<int>{};
}

void TestReportCommands::entryLists()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QFETCH(QList<int>, values);
    const QList<WizardEntry> entries = wizardEntries(text);
    QStringList names;
    QList<int> read;
    for (const WizardEntry& entry : entries) {
        names.append(entry.field);
        read.append(entry.value);
    }
    QCOMPARE(names, fields);
    QCOMPARE(read, values);
    // The writer must restore the input character for character; an edit without changes relies on
    // such round trips to leave the project file alone.
    QCOMPARE(wizardEntryText(entries), text);
}

void TestReportCommands::addSummaryReportAndEditUnchanged()
{
    // The source's fields as the wizard offers them, then the four pages filled as a person would.
    QStringList offered;
    QStringList textCells;
    QStringList sources;
    // Stands in for the modal loop: the command waits in this call, and the returned value is what
    // it sees as the dialog's result.
    m_window->runDialog = [&](QDialog& dialog) {
        // The cast to a reference throws if a different dialog turns up, so the lambda cannot go
        // on with the wrong type.
        auto& wizard = dynamic_cast<TfrmRptWiz&>(dialog);
        for (int index = 0; index < wizard.edTableName()->count(); ++index)
            sources.append(wizard.edTableName()->itemText(index));
        // The source comes first, because choosing it fills the field list that is read and
        // selected from next.
        wizard.chooseTable(QStringLiteral("Orders (Table)"));
        for (int index = 0; index < wizard.SrcList()->count(); ++index)
            offered.append(wizard.SrcList()->item(index)->text());
        // OrderID is left behind on purpose: its FldList must be F later, against T for Customer.
        selectItems(wizard.SrcList(), {"Customer", "Amount", "Shipped", "Notes", "Paid"});
        wizard.IncBtnClick();
        wizard.showPage(TfrmRptWiz::GroupingLevels);
        wizard.edGpFld(0)->setCurrentText(QStringLiteral("Customer"));
        wizard.chkGpFldSummary(0)->setChecked(true);
        // Position 1 is stored as group level 2. One click on its order button turns the ascending
        // default into DESC, while the untouched level above stays ASC.
        wizard.edGpFld(1)->setCurrentText(QStringLiteral("Shipped"));
        wizard.btnGrpFldOrder(1)->click();
        wizard.showPage(TfrmRptWiz::SortOrder);
        wizard.sortField(0)->setCurrentText(QStringLiteral("Amount"));
        wizard.showPage(TfrmRptWiz::SummaryValues);
        QTreeWidget* summary = wizard.tlSummary();
        for (int row = 0; row < summary->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = summary->topLevelItem(row);
            // The cells are recorded before this row is clicked, so they show the initial state:
            // "0" for a box that is off and an empty text where there is no box.
            QStringList cells;
            for (int column = 0; column < summary->columnCount(); ++column)
                cells.append(item->text(column));
            textCells.append(cells.join(u'|'));
            // Column 1 is the sum and column 5 the count, as FldRptAggSum and FldRptAggCnt confirm
            // below. Amount accepts a click in column 1; Notes has no box there and takes its
            // click in column 5.
            if (item->text(0) == QLatin1String("Amount"))
                wizard.tlSummaryCellClick(row, 1);
            if (item->text(0) == QLatin1String("Notes")) {
                wizard.tlSummaryCellClick(row, 1); // no check box: nothing changes
                wizard.tlSummaryCellClick(row, 5);
            }
        }
        wizard.rbSummaryOnly()->setChecked(true);
        wizard.chkPageSummary()->setChecked(true);
        wizard.chkSummaryView()->setChecked(true);
        keepScreenshot(wizard, QStringLiteral("summary-wizard.png"), 100);
        wizard.accept();
        return wizard.result();
    };
    ReportCommands::of(*m_window->form).dxBarBtnAddReportClick();
    QVERIFY2(m_window->prompter.messages().isEmpty(), qPrintable(m_window->prompter.messages().join(u'\n')));
    QVERIFY(!sources.isEmpty());
    // The first entry is blank, so no source is preselected. Sales must be missing from the list
    // because a summary report cannot be the source of another one.
    QCOMPARE(sources.first(), QString());
    QVERIFY(sources.contains(QStringLiteral("Orders (Table)")));
    QVERIFY(sources.contains(QStringLiteral("OpenOrders (View)")));
    QVERIFY(!sources.contains(QStringLiteral("Sales (Summary)")));
    QCOMPARE(offered.first(), QStringLiteral("OrderID"));
    // Grouped fields have no summary row; a text field offers Count and Skip null/0 only.
    QCOMPARE(textCells, (QStringList{"Notes|||||0|0", "Amount|0|0|0|0|0|0", "Paid|||||0|0"}));

    // The lambda leaves the name alone, so the report is stored under the default name the command
    // proposed.
    const EngineTable report = table(QStringLiteral("Report1"));
    QVERIFY(report);
    QCOMPARE(report.TblReportType(), QStringLiteral("summary"));
    QCOMPARE(report.TblRptSrc(), QStringLiteral("Orders"));
    QCOMPARE(field("Report1", "Customer", "FldGroupBy") + field("Report1", "Customer", "FldOrder") +
                 field("Report1", "Customer", "FldGroupByShowSummary"),
             QStringLiteral("1ASCT"));
    QCOMPARE(field("Report1", "Shipped", "FldGroupBy") + field("Report1", "Shipped", "FldOrder") +
                 field("Report1", "Shipped", "FldGroupByShowSummary"),
             QStringLiteral("2DESCF"));
    QCOMPARE(field("Report1", "Amount", "FldOrderBy") + field("Report1", "Amount", "FldRptAggSum") +
                 field("Report1", "Amount", "FldRptAggAvg"),
             QStringLiteral("1TF"));
    QCOMPARE(field("Report1", "Notes", "FldRptAggSum") + field("Report1", "Notes", "FldRptAggCnt"),
             QStringLiteral("FT"));
    QCOMPARE(field("Report1", "Customer", "FldList") + field("Report1", "OrderID", "FldList"),
             QStringLiteral("TF"));
    // Details are off because of the summary-only choice. The grand total is on although the
    // lambda sets nothing for it, so that is the default of a new report.
    QCOMPARE(QStringList({QString::number(report.TblRptShowDetails()),
                          QString::number(report.TblRptShowGrandTotal()),
                          QString::number(report.TblRptShowPageTotal()),
                          QString::number(report.TblRptShowSummaryView())}),
             (QStringList{"0", "1", "1", "1"}));
    // Shown under Reports, selected, and in the sorted object list.
    QCOMPARE(m_window->pane->TreeView1()->currentItem()->text(0), QStringLiteral("Report1"));
    QVERIFY(childTexts(m_window->pane->groupRow(group::Reports)).contains(QStringLiteral("Report1")));
    QVERIFY(m_window->pane->groupRow(group::Reports)->isExpanded());
    QStringList sorted = m_window->form->state().projectObjects.names();
    QVERIFY(sorted.contains(QStringLiteral("Report1")));
    // The list is compared with a copy of itself sorted without regard to case, which proves that
    // the new name went to its place and was not simply appended.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(m_window->form->state().projectObjects.names(), sorted);

    // Saved and reopened, Edit Report with OK and no change leaves the project file as it was.
    QVERIFY(m_fen.Save(m_project));
    // Read now, because the Save after the edit goes to the same path. The project is then loaded
    // from this file into the engine and a new window is built, so the wizard is filled from saved
    // values and not from what is left of the first dialog.
    const QByteArray saved = fileBytes(m_project);
    panetest::loadFixture(m_fen, m_project);
    reopen();
    selectReport(QStringLiteral("Report1"));
    QString caption;
    bool sourceFixed = false;
    m_window->runDialog = [&](QDialog& dialog) {
        auto& wizard = dynamic_cast<TfrmRptWiz&>(dialog);
        caption = wizard.windowTitle();
        // An existing report keeps its source: in edit mode the table box is disabled.
        sourceFixed = !wizard.edTableName()->isEnabled();
        wizard.accept();
        return wizard.result();
    };
    editReport();
    QCOMPARE(caption, QStringLiteral("Report - Report1"));
    QVERIFY(sourceFixed);
    QVERIFY(m_fen.Save(m_project));
    QCOMPARE(fileBytes(m_project), saved);
}

void TestReportCommands::groupLevelsAndSelection()
{
    // Levels 1 and 3 come back as levels 1 and 2; a deselected group field drops its level.
    EngineTable sales = table(QStringLiteral("Sales"));
    // Builds a state the wizard itself would not leave behind: a gap at level 2 and two fields
    // sharing level 3.
    sales.Fields().Item(QStringLiteral("Customer")).setFldGroupBy(1);
    sales.Fields().Item(QStringLiteral("Shipped")).setFldGroupBy(3);
    sales.Fields().Item(QStringLiteral("Amount")).setFldGroupBy(3);
    selectReport(QStringLiteral("Sales"));
    QStringList levels;
    m_window->runDialog = [&](QDialog& dialog) {
        auto& wizard = dynamic_cast<TfrmRptWiz&>(dialog);
        wizard.showPage(TfrmRptWiz::GroupingLevels);
        // The loop reads all levels, empty ones too, so that a field left over on a lower level
        // would show up.
        for (int level = 0; level < TfrmRptWiz::Levels; ++level)
            levels.append(wizard.edGpFld(level)->currentText());
        wizard.accept();
        return wizard.result();
    };
    editReport();
    // Two fields on level 3: the first by position keeps it, the other loses its level.
    QCOMPARE(levels, (QStringList{"Customer", "Amount", "", "", "", ""}));
    // After OK the closed-up levels are in the engine: Customer 1, Amount 2 and Shipped 0, which
    // means not grouped. Joined in that order they read "120".
    QCOMPARE(field("Sales", "Customer", "FldGroupBy") + field("Sales", "Amount", "FldGroupBy") +
                 field("Sales", "Shipped", "FldGroupBy"),
             QStringLiteral("120"));

    // A chart of the report follows the edit: its category field, no longer listed, is cleared; a
    // list of value fields is left alone.
    QVERIFY(m_fen.LoadChart(QStringLiteral("Chart1"), QStringLiteral("Sales")));
    // The handle is kept across the edit and read again after it, so the values below are those
    // the command left in the engine.
    const qelvo20::client::EngineChart chart = sales.Charts().Item(QStringLiteral("Chart1"));
    chart.setChartXFldName(QStringLiteral("Customer"));
    chart.setChartXAxisName(QStringLiteral("Customer"));
    chart.setChartYFldName(QStringLiteral("Amount|Customer"));

    levels.clear();
    m_window->runDialog = [&](QDialog& dialog) {
        auto& wizard = dynamic_cast<TfrmRptWiz&>(dialog);
        // Taking Customer out of the chosen fields frees level 1, and Amount moves up from level
        // 2. Afterwards Customer has level 0 and is not listed, and Amount has level 1: "0F1".
        selectItems(wizard.DstList(), {"Customer"});
        wizard.ExclBtnClick();
        wizard.showPage(TfrmRptWiz::GroupingLevels);
        for (int level = 0; level < 2; ++level)
            levels.append(wizard.edGpFld(level)->currentText());
        wizard.accept();
        return wizard.result();
    };
    editReport();
    QCOMPARE(levels, (QStringList{"Amount", ""}));
    QCOMPARE(field("Sales", "Customer", "FldGroupBy") + field("Sales", "Customer", "FldList") +
                 field("Sales", "Amount", "FldGroupBy"),
             QStringLiteral("0F1"));
    QCOMPARE(chart.ChartXFldName(), QString());
    QCOMPARE(chart.ChartXAxisName(), QString());
    // The value list still names Customer although the field is no longer listed; the cleanup
    // covers the category field and its axis name, not this list.
    QCOMPARE(chart.ChartYFldName(), QStringLiteral("Amount|Customer"));
}

void TestReportCommands::sortOnlyOffersNonGroupFields()
{
    // The wizard stands alone here, with no parent, prompter or project; its public fields are the
    // input and SortFields is also the output. They have to be set before prepare(), which builds
    // the page from them.
    TfrmRptWiz wizard(nullptr, nullptr);
    wizard.SortOnly = true;
    wizard.SelectedFields = {"A", "B", "C", "D"};
    wizard.SelectedFieldTypes = {3, 3, 200, 200};
    wizard.GroupFields = QStringLiteral("A=256,C=513");
    // A is also a group field, so its sort entry is dropped and D moves up to the first row. There
    // the value 2 shows as "descending".
    wizard.SortFields = QStringLiteral("A=1,D=2");
    wizard.prepare();
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Sort"));
    QCOMPARE(wizard.activePage(), TfrmRptWiz::SortOrder);
    // A and C are grouped, which leaves B and D.
    QCOMPARE(comboItems(wizard.sortField(0)), (QStringList{"", "B", "D"}));
    QCOMPARE(wizard.sortField(0)->currentText(), QStringLiteral("D"));
    QCOMPARE(wizard.btnSortFieldOrder(0)->text(), QStringLiteral("descending"));
    // Opening a list offers every selected field no drop-down shows, its own choice kept.
    wizard.dropDownOpened(wizard.sortField(1));
    QCOMPARE(comboItems(wizard.sortField(1)), (QStringList{"", "A", "B", "C"}));
    wizard.sortField(1)->setCurrentText(QStringLiteral("B"));
    wizard.accept();
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    // The rows are written from top to bottom. D keeps its 2, and B, whose order button was not
    // touched, gets 1.
    QCOMPARE(wizard.SortFields, QStringLiteral("D=2,B=1"));
}

void TestReportCommands::closeChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("withFields");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    // Each failing row breaks one rule and meets the others, so the message can come from just
    // that check. "lines" clashes with Lines regardless of case, while "REPORT1" is accepted
    // although Report1 is in the list, because it is the report's own name.
    QTest::newRow("empty name") << ""
                                << "Orders" << true << "Please enter report name."
                                << "edReportName";
    QTest::newRow("taken name") << "lines"
                                << "Orders" << true << "\"lines\" already exists."
                                << "edReportName";
    QTest::newRow("no table") << "Report9"
                              << "" << true << "Please select table or view."
                              << "edTableName";
    QTest::newRow("no fields") << "Report9"
                               << "Orders" << false << "Please select fields."
                               << "SrcList";
    QTest::newRow("own name, other case") << "REPORT1"
                                          << "Orders" << true << ""
                                          << "";
}

void TestReportCommands::closeChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(bool, withFields);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    ScriptedPrompter prompter;
    TfrmRptWiz wizard(nullptr, &prompter);
    wizard.ReportName = QStringLiteral("Report1");
    wizard.TableList = {"Lines", "Orders", "Report1"};
    // A stub in place of the project: whatever the source, it has the single field A, enough to
    // tell "fields chosen" from "none chosen".
    wizard.readFields = [](const QString&) { return QList<std::pair<QString, int>>{{"A", 3}}; };
    wizard.Sources = {{"Orders", "Table", 1}};
    wizard.prepare();
    wizard.show();
    // The combo box shows a source with its kind in brackets, so "Orders" has to be looked up as
    // "Orders (Table)".
    if (!source.isEmpty())
        wizard.chooseTable(source + QStringLiteral(" (Table)"));
    if (withFields)
        wizard.IncAllBtnClick();
    // Accepting from the last page makes the page check below meaningful: a refused wizard has to
    // go back to the General page by itself and focus the box at fault.
    wizard.showPage(TfrmRptWiz::SummaryValues);
    wizard.edReportName()->setText(name);
    wizard.accept();
    QCOMPARE(prompter.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // A refused accept() leaves the result at its starting value, which equals Rejected.
    QCOMPARE(wizard.result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (!message.isEmpty()) {
        QCOMPARE(wizard.activePage(), TfrmRptWiz::General);
        // Without a focused widget the comparison gets an empty name and fails with a readable
        // text instead of following a null pointer.
        QCOMPARE(wizard.focusWidget() ? wizard.focusWidget()->objectName() : QString(), focused);
    }
}

void TestReportCommands::renameAndRefusals()
{
    // A reference suffices because this test does not rebuild the window, and it shows each later
    // change of the list.
    ProjectObjectList& objects = m_window->form->state().projectObjects;
    int shown = 0;
    // Sets the answer and runs Edit Report on whatever is selected. The inner lambda copies the
    // new name, since it stays stored in the window after this call has returned, and counts its
    // runs in shown.
    const auto rename = [this, &shown](const QString& to) {
        m_window->runDialog = [to, &shown](QDialog& dialog) {
            ++shown;
            auto& wizard = dynamic_cast<TfrmRptWiz&>(dialog);
            wizard.edReportName()->setText(to);
            wizard.accept();
            return wizard.result();
        };
        editReport();
    };
    // Entries are found by their place under "Reports", so a database name holding the tree's
    // path delimiters does not hide them.
    m_window->pane->rootNode()->setText(0, QStringLiteral("C:\\Shop|Data"));
    // The one selection of this test. The renames after it rely on the renamed report staying
    // selected.
    selectReport(QStringLiteral("Sales"));
    rename(QStringLiteral("Agenda2"));
    QVERIFY(table(QStringLiteral("Agenda2")));
    QVERIFY(!table(QStringLiteral("Sales")));
    QVERIFY(childTexts(m_window->pane->groupNode(group::Reports)).contains(QStringLiteral("Agenda2")));
    QVERIFY(childTexts(m_window->pane->groupRow(group::Reports)).contains(QStringLiteral("Agenda2")));
    QVERIFY(!objects.contains(QStringLiteral("Sales")));
    // The renamed entry moves to its sorted place: Agenda2 belongs directly behind Agenda, not
    // where Sales used to be.
    QCOMPARE(objects.indexOf(QStringLiteral("Agenda2")), objects.indexOf(QStringLiteral("Agenda")) + 1);
    // Changing only the case of its own name is a rename.
    rename(QStringLiteral("AGENDA2"));
    // Proves that the wizard really opened for both renames; without it an edit that did nothing
    // would be harder to tell from a wrong one.
    QCOMPARE(shown, 2);
    QVERIFY2(m_window->prompter.messages().isEmpty(), qPrintable(m_window->prompter.messages().join(u'\n')));
    QCOMPARE(table(QStringLiteral("AGENDA2")).TblName(), QStringLiteral("AGENDA2"));
    QCOMPARE(objects.nameAt(objects.indexOf(QStringLiteral("agenda2"))), QStringLiteral("AGENDA2"));
    QVERIFY(childTexts(m_window->pane->groupNode(group::Reports)).contains(QStringLiteral("AGENDA2")));

    // A rename the engine refuses shows its error and renames nothing.
    rename(QStringLiteral("  "));
    // Exactly one error is expected, and then the engine, the object list and the tree must still
    // agree on the old name.
    QCOMPARE(m_window->prompter.messages(MsgKind::Error).size(), 1);
    QVERIFY(table(QStringLiteral("AGENDA2")));
    QVERIFY(objects.contains(QStringLiteral("AGENDA2")));
    QVERIFY(childTexts(m_window->pane->groupNode(group::Reports)).contains(QStringLiteral("AGENDA2")));

    // A report the engine refuses to create shows its error and adds nothing.
    m_window->prompter.clear();
    const int before = objects.count();
    m_window->runDialog = [](QDialog& dialog) {
        auto& wizard = dynamic_cast<TfrmRptWiz&>(dialog);
        wizard.chooseTable(QStringLiteral("Orders (Table)"));
        wizard.IncAllBtnClick();
        // Set after the source and fields were chosen properly, so the wizard's own checks pass
        // and it is the engine that meets a source it does not have.
        wizard.TableName = QStringLiteral("Gone");
        wizard.accept();
        return wizard.result();
    };
    ReportCommands::of(*m_window->form).dxBarBtnAddReportClick();
    QCOMPARE(m_window->prompter.messages(MsgKind::Error), QStringList{"Source table 'Gone' not found."});
    QCOMPARE(objects.count(), before);
    QVERIFY(!table(QStringLiteral("Report1")));
    QVERIFY(!childTexts(m_window->pane->groupNode(group::Reports)).contains(QStringLiteral("Report1")));
}

void TestReportCommands::doubleClickDispatch()
{
    int shown = 0;
    m_window->runDialog = [&shown](QDialog& dialog) {
        // The pointer form of the cast gives null for another kind of dialog, so only the wizard
        // is counted. The lambda returns Rejected, so the report stays unchanged.
        shown += dynamic_cast<TfrmRptWiz*>(&dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    QTreeWidgetItem* orders =
        FindTreeNode(m_window->pane->TreeView1(), m_window->pane->groupNode(group::Tables),
                     QStringLiteral("Orders"), true);
    m_window->pane->TreeView1Change(orders);
    m_window->pane->TreeView1DblClick();
    // Pending events run before the check, because a wizard queued by mistake for the table would
    // not be visible yet.
    QCoreApplication::processEvents();
    QCOMPARE(shown, 0);
    selectReport(QStringLiteral("Sales"));
    m_window->pane->TreeView1DblClick();
    QCOMPARE(shown, 0); // queued: the double click's selection comes first
    QCoreApplication::processEvents();
    QCOMPARE(shown, 1);
}

void TestReportCommands::renameFollowsDashboardItems()
{
    const EngineTable agenda = table(QStringLiteral("Agenda"));
    // Works on the engine alone, without a dialog. The item on Agenda refers to its source by
    // name, so renaming Sales must update that name in a different object, or the dashboard would
    // point to a table that is gone.
    QVERIFY(agenda.AddDashboard(QStringLiteral("Item1"), QStringLiteral("Table"), QStringLiteral("Sales"),
                                QString(), 0, 0));
    QVERIFY(m_fen.Project().DB().Tables().Change(QStringLiteral("Sales"), QStringLiteral("Revenue")));
    QCOMPARE(agenda.DashboardItem(1).SourceTable(), QStringLiteral("Revenue"));
}

QTEST_MAIN(TestReportCommands)
#include "tst_reportcommands.moc"
