// The calendar report commands and the options of importing a report project, in an offscreen main
// window over the real engine and schema reader on a real SQLite database (the shop: customers with
// text and date fields, orders), with the template's statements and import options taken from
// tests/data/reports.

#include "../database/links/linkfixture.h"

#include "app/appstate.h"
#include "app/frmsetting.h"
#include "app/reportsarea.h"
#include "database/frmcreatetable.h"
#include "database/pane/objectkinds.h"
#include "database/pane/treefinders.h"
#include "reports/reportcommands.h"
#include "reports/reportimport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;
using qelvo20::client::EngineTable;
using schematest::Kind;
using widgets::VerticalGrid;
using widgets::VerticalGridRow;

namespace {

const QStringList calendarRows{"CalendarTitleField", "CalendarStartDateField", "CalendarEndDateField",
                               "CalendarNoteField"};

// The parts are simply joined, so workingFolder must end in a slash. TAVRIN_SOURCE_DIR has to be
// set in the environment; if the source file is not found, the copy fails and the result is false.
bool copyData(const QString& name, const QString& workingFolder)
{
    QDir().mkpath(workingFolder + QStringLiteral("src"));
    const QString target = workingFolder + QStringLiteral("src/") + name;
    // QFile::copy refuses to overwrite, so an older target has to go first.
    QFile::remove(target);
    return QFile::copy(
        qEnvironmentVariable("TAVRIN_SOURCE_DIR") + QStringLiteral("/tests/data/reports/") + name, target);
}

// Replaces the file's contents and creates its folder if needed. The result is true only if the
// file opened and the write took all bytes; the file is closed on return, so the code under test
// can read it at once.
bool writeText(const QString& file, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile output(file);
    return output.open(QIODevice::WriteOnly) && output.write(text) == text.size();
}

// The values of the name row's field rows, by row name.
QStringList fieldRowValues(const TfrmSetting& dialog)
{
    QStringList values;
    // Only the children of the name row are walked, in grid order. The source and name rows are
    // not among them, so callers add those themselves, and an empty value shows as
    // "CalendarNoteField=".
    for (const VerticalGridRow row : dialog.vgSetting()->childRows(dialog.rTargetTable()))
        values.append(VerticalGrid::rowName(row) + u'=' + VerticalGrid::valueText(row));
    return values;
}

// Closes the dialog with OK as a person would; its result tells whether it closed.
int pressOk(QDialog& dialog)
{
    // accept runs the dialog's own checks. When they refuse, the result stays as it was, and the
    // handler passes that on as the outcome.
    dialog.accept();
    return dialog.result();
}

} // namespace

// Each case and data row gets its own shop database, main window and working folder from init,
// while the engine factory serves the whole run. A test sets m_window->onDialog to play the person
// in front of a dialog, triggers a command, and afterwards checks the messages recorded by the
// prompter, the project's objects and the tree. The handlers only collect values, because QVERIFY
// and QCOMPARE leave the function with a plain return, which a lambda returning int cannot do.
class TestCalendarReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void addWithNewTable();
    void addWithoutTableAndCloseChecks();
    void editCancelOkAndReopen();
    void statementDocumentErrors_data();
    void statementDocumentErrors();

    void versionRule_data();
    void versionRule();
    void importOptions_data();
    void importOptions();
    void importOptionsRefused();
    void importAndOpenReportProject();

private:
    // Looks the report up in the project that is open now, so call it again after a rename or a
    // load; a name without an object gives a null table.
    EngineTable report(const QString& name) const
    {
        return m_window->fen().Project().DB().TableItem(QVariant(name));
    }
    // Searches the Reports group only and gives null when the name has no node there, which the
    // tests use as a check.
    QTreeWidgetItem* reportNode(const QString& name) const
    {
        DatabasePane& pane = m_window->pane();
        return FindTreeNode(pane.TreeView1(), pane.groupNode(group::Reports), name, false);
    }
    // A calendar report on customers as a person's earlier work left it (one setting naming a field
    // that the source does not have), selected in the tree.
    void addStoredReport();

    // Members are destroyed in reverse order, so the window goes before the database it has open
    // and before the factory it was built with. cleanup and cleanupTestCase keep the same order.
    std::unique_ptr<ComEngineFactory> m_factory;
    std::unique_ptr<schematest::TestDatabase> m_database;
    std::unique_ptr<linktest::LinkWindow> m_window;
    // Ends in a slash, since file names such as "src/sql.xml" are appended to it directly.
    QString m_working;
};

void TestCalendarReport::initTestCase()
{
    // An empty text means success; otherwise it is the reason. A failure here makes QtTest skip
    // the test functions, as none of them can work without the libraries.
    const QString failure = linktest::registerLibraries();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_factory = std::make_unique<ComEngineFactory>();
}

void TestCalendarReport::init()
{
    m_database = schematest::openShop(Kind::SQLite);
    QVERIFY(m_database);
    m_window = std::make_unique<linktest::LinkWindow>(*m_factory);
    // The folder is named after the test function, so the data rows of one function share it; that
    // is why it is emptied before each of them.
    m_working = QDir(comenginetest::scratchFolder())
                    .filePath(QStringLiteral("calendar_%1/").arg(QTest::currentTestFunction()));
    QDir(m_working).removeRecursively();
    // The add and edit commands need sql.xml and the import needs convert.xml. Tests of a missing
    // or broken document remove or overwrite these copies, never the originals.
    QVERIFY(copyData(QStringLiteral("sql.xml"), m_working));
    QVERIFY(copyData(QStringLiteral("convert.xml"), m_working));
    // Has to be set before a command runs, because the commands look for their documents in src/
    // below this folder.
    m_window->form->state().workingFolder = m_working;
    QVERIFY2(m_window->openProjectOn(m_database->values()), qPrintable(m_window->fen().Project().ProjErr()));
    // Drops what opening the project may have reported, so that a test can compare the complete
    // list of messages with its own.
    m_window->prompter.clear();
}

void TestCalendarReport::cleanup()
{
    // The window goes first because its project is open on the database.
    m_window.reset();
    m_database.reset();
}

void TestCalendarReport::cleanupTestCase()
{
    m_factory.reset();
}

void TestCalendarReport::addWithNewTable()
{
    // Answers the question whether to create a table, which comes before the report's own dialog.
    m_window->prompter.answerButton(DlgButton::Yes);
    QString title;
    bool sourceReadOnly = false;
    QStringList defaults;
    QString help;
    // With Yes, two dialogs pass through this handler in turn: the one creating the table,
    // recognised by its type, and then the settings of the report.
    m_window->onDialog = [&](QDialog& shown) {
        if (auto* create = dynamic_cast<TfrmCreateTable*>(&shown)) {
            create->btnOKClick();
            return create->result();
        }
        // The cast to a reference throws for a dialog of another type, so an unexpected dialog
        // cannot pass unnoticed.
        auto& dialog = dynamic_cast<TfrmSetting&>(shown);
        title = dialog.windowTitle();
        help = dialog.Help;
        sourceReadOnly = VerticalGrid::editor(dialog.rSourceTable()).readOnly;
        // Taken before the handler changes anything, so the list holds the values that the dialog
        // itself filled in.
        defaults = QStringList{VerticalGrid::valueText(dialog.rSourceTable()),
                               VerticalGrid::valueText(dialog.rTargetTable())} +
                   fieldRowValues(dialog);
        // The blanks around the name are there to be trimmed: the report is looked up as "Agenda"
        // below.
        dialog.vgSetting()->setValue(dialog.rTargetTable(), QStringLiteral("  Agenda  "));
        // The end date row has no default, so its field is chosen by hand; the value is checked in
        // the stored report below.
        dialog.vgSetting()->setValue(dialog.vgSetting()->findRow(QStringLiteral("CalendarEndDateField")),
                                     QStringLiteral("EndDate"));
        return pressOk(dialog);
    };
    ReportCommands::of(*m_window->form).dxBarBtnAddCalendarReportClick();
    // The list is complete and in order: the question first, then the note that the table exists.
    // Nothing else may be reported.
    QCOMPARE(m_window->prompter.messages(),
             (QStringList{"Do you want to create a new table for the new Calendar report?",
                          "Table 'events' has been created successfully."}));
    QCOMPARE(title, QStringLiteral("Calendar Report"));
    QCOMPARE(help, QStringLiteral("calendarsetup.html"));
    QVERIFY(sourceReadOnly);
    // The default-field rule: "Calendar" and "(Date)Field" dropped, compared without letter case;
    // "End" is no field of the table and "Note" none either.
    QCOMPARE(defaults, (QStringList{"events", "", "CalendarTitleField=Title", "CalendarStartDateField=start",
                                    "CalendarEndDateField=", "CalendarNoteField="}));

    const EngineTable agenda = report(QStringLiteral("Agenda"));
    QVERIFY(!agenda.isNull());
    QCOMPARE(agenda.TblName(), QStringLiteral("Agenda"));
    QCOMPARE(agenda.TblReportType(), QStringLiteral("calendar"));
    QCOMPARE(agenda.TblRptSrc(), QStringLiteral("events"));
    QCOMPARE(agenda.GetV(QStringLiteral("CalendarTitleField")).toString(), QStringLiteral("Title"));
    QCOMPARE(agenda.GetV(QStringLiteral("CalendarEndDateField")).toString(), QStringLiteral("EndDate"));
    // The new table must have become a loaded object of the project, not just a table in the
    // database.
    QVERIFY(report(QStringLiteral("events")).TblLoaded());
    QVERIFY(m_window->form->state().projectObjects.contains(QStringLiteral("Agenda")));
    // The command also selects the new report in the tree, so the next command applies to it.
    QCOMPARE(m_window->pane().TreeView1()->currentItem(), reportNode(QStringLiteral("Agenda")));
}

void TestCalendarReport::addWithoutTableAndCloseChecks()
{
    // No skips the table dialog, so the handler sees the settings dialog only and the source has
    // to be chosen there.
    m_window->prompter.answerButton(DlgButton::No);
    QStringList before;
    QStringList afterSource;
    QStringList refusals;
    m_window->onDialog = [&](QDialog& shown) {
        auto& dialog = dynamic_cast<TfrmSetting&>(shown);
        VerticalGrid* grid = dialog.vgSetting();
        before = fieldRowValues(dialog);
        before.append(VerticalGrid::editor(dialog.rSourceTable()).readOnly ? "read-only" : "editable");
        // Choosing a source refills the field rows at once; afterSource records their values and
        // the list now offered by the title row.
        grid->setValue(dialog.rSourceTable(), QStringLiteral("customers"));
        afterSource = fieldRowValues(dialog);
        afterSource.append(VerticalGrid::editor(grid->findRow(QStringLiteral("CalendarTitleField"))).items);
        // An object's name, in another letter case, is taken.
        grid->setValue(dialog.rTargetTable(), QStringLiteral("ORDERS"));
        const VerticalGridRow title = grid->findRow(QStringLiteral("CalendarTitleField"));
        // The remaining rows get valid fields first, so the taken name is the only reason for the
        // first refusal.
        grid->setValue(title, QStringLiteral("name"));
        grid->setValue(grid->findRow(QStringLiteral("CalendarStartDateField")), QStringLiteral("born"));
        grid->setValue(grid->findRow(QStringLiteral("CalendarEndDateField")), QStringLiteral("born"));
        // Each of the three accept calls meets exactly one obstacle: the taken name, then the
        // blank name, then the missing title field. The dialog stays usable after each refusal, so
        // the handler can correct one value and try again.
        dialog.accept();
        // A single blank counts as no name, in line with the trimming of names.
        grid->setValue(dialog.rTargetTable(), QStringLiteral(" "));
        dialog.accept();
        grid->setValue(dialog.rTargetTable(), QStringLiteral("Birthdays"));
        // A null value empties the row. The name is valid by now, so the refusal can only concern
        // the title.
        grid->setValue(title, QVariant());
        dialog.accept();
        // Read before the final OK, so the list holds the three refusals and no later error.
        refusals = m_window->prompter.messages(MsgKind::Error);
        grid->setValue(title, QStringLiteral("name"));
        grid->setValue(grid->findRow(QStringLiteral("CalendarNoteField")), QStringLiteral("notes"));
        return pressOk(dialog);
    };
    ReportCommands::of(*m_window->form).dxBarBtnAddCalendarReportClick();
    // Without a new table the rows are text boxes without defaults until a source is chosen.
    QCOMPARE(before, (QStringList{"CalendarTitleField=", "CalendarStartDateField=", "CalendarEndDateField=",
                                  "CalendarNoteField=", "editable"}));
    // "Note" is not "notes": no field of the source takes a row by the rule.
    QCOMPARE(afterSource,
             (QStringList{"CalendarTitleField=", "CalendarStartDateField=", "CalendarEndDateField=",
                          "CalendarNoteField=", "", "id", "name", "email", "notes", "born"}));
    QCOMPARE(refusals, (QStringList{"\"ORDERS\" already exists.", "Please enter Calendar Report Name",
                                    "Please select Title field"}));
    // Only the corrected name may have led to a report, with the source and fields as they stood
    // at the last OK.
    const EngineTable birthdays = report(QStringLiteral("Birthdays"));
    QVERIFY(!birthdays.isNull());
    QCOMPARE(birthdays.TblRptSrc(), QStringLiteral("customers"));
    QCOMPARE(birthdays.GetV(QStringLiteral("CalendarStartDateField")).toString(), QStringLiteral("born"));
    QCOMPARE(birthdays.GetV(QStringLiteral("CalendarNoteField")).toString(), QStringLiteral("notes"));
}

void TestCalendarReport::addStoredReport()
{
    const auto& fen = m_window->fen();
    QVERIFY(fen.LoadReport(QStringLiteral("Diary"), QStringLiteral("customers")));
    const EngineTable diary = report(QStringLiteral("Diary"));
    diary.setTblReportType(QStringLiteral("calendar"));
    diary.SetV(QStringLiteral("CalendarTitleField"), QStringLiteral("name"));
    diary.SetV(QStringLiteral("CalendarStartDateField"), QStringLiteral("born"));
    diary.SetV(QStringLiteral("CalendarEndDateField"), QStringLiteral("born"));
    // customers has the fields id, name, email, notes and born, so "gone" matches none of them.
    diary.SetV(QStringLiteral("CalendarNoteField"), QStringLiteral("gone"));
    // A setting for which the dialog has no row; it shows whether an edit leaves alone what it
    // does not display.
    diary.SetV(QStringLiteral("CalendarKeptField"), QStringLiteral("kept"));
    // The report was added through the engine, so the tree has to be read again before its node
    // can be found.
    m_window->pane().BrowseData();
    QTreeWidgetItem* node = reportNode(QStringLiteral("Diary"));
    QVERIFY(node);
    m_window->pane().TreeView1()->setCurrentItem(node);
    // The pane's handler is called directly, so the pane takes the report as its current object,
    // which is the one Edit Report works on.
    m_window->pane().TreeView1Change(node);
}

void TestCalendarReport::editCancelOkAndReopen()
{
    addStoredReport();
    QString title;
    QStringList shown;
    m_window->onDialog = [&](QDialog& dialog) {
        auto& setting = dynamic_cast<TfrmSetting&>(dialog);
        title = setting.windowTitle();
        shown = QStringList{VerticalGrid::valueText(setting.rSourceTable()),
                            VerticalGrid::valueText(setting.rTargetTable())} +
                fieldRowValues(setting);
        // Cancel, after only reading the rows.
        return int(QDialog::Rejected);
    };
    ReportCommands& commands = ReportCommands::of(*m_window->form);
    commands.dxBarBtnEditReportClick();
    // Edit Report is dispatched through the event queue, so the dialog appears only while events
    // are processed. Without this call the checks below would run before the command.
    QCoreApplication::processEvents();
    QCOMPARE(title, QStringLiteral("Calendar Report - Diary"));
    // A stored field the source lacks shows empty; Cancel keeps it stored.
    QCOMPARE(shown,
             (QStringList{"customers", "Diary", "CalendarTitleField=name", "CalendarStartDateField=born",
                          "CalendarEndDateField=born", "CalendarNoteField="}));
    QCOMPARE(report(QStringLiteral("Diary")).GetV(QStringLiteral("CalendarNoteField")).toString(),
             QStringLiteral("gone"));

    m_window->onDialog = [&](QDialog& dialog) {
        auto& setting = dynamic_cast<TfrmSetting&>(dialog);
        // The name is both changed and padded with blanks. The title is read right after, before
        // OK, to see how it follows the typing.
        setting.vgSetting()->setValue(setting.rTargetTable(), QStringLiteral(" Journal "));
        title = setting.windowTitle();
        setting.vgSetting()->setValue(setting.vgSetting()->findRow(QStringLiteral("CalendarTitleField")),
                                      QStringLiteral("email"));
        return pressOk(setting);
    };
    commands.dxBarBtnEditReportClick();
    QCoreApplication::processEvents();
    // The title shows the name as typed, hence two blanks before Journal and one after it, while
    // the stored name is trimmed.
    QCOMPARE(title, QStringLiteral("Calendar Report -  Journal "));
    // The edit renames the report instead of adding a second one, so the old name must lead
    // nowhere.
    QVERIFY(report(QStringLiteral("Diary")).isNull());
    const EngineTable journal = report(QStringLiteral("Journal"));
    QVERIFY(!journal.isNull());
    QCOMPARE(journal.TblName(), QStringLiteral("Journal"));
    // OK writes every row: the setting naming no field is cleared now.
    QCOMPARE(journal.GetV(QStringLiteral("CalendarNoteField")).toString(), QString());
    QCOMPARE(journal.GetV(QStringLiteral("CalendarTitleField")).toString(), QStringLiteral("email"));
    // This setting has no row in the dialog, so it has to survive both the rename and the writing
    // of the rows.
    QCOMPARE(journal.GetV(QStringLiteral("CalendarKeptField")).toString(), QStringLiteral("kept"));
    QVERIFY(reportNode(QStringLiteral("Journal")));
    QVERIFY(m_window->form->state().projectObjects.contains(QStringLiteral("Journal")));
    QVERIFY(!m_window->form->state().projectObjects.contains(QStringLiteral("Diary")));
    // The bookmark follows the rename: the report stays the current object.
    QCOMPARE(m_window->pane().currentTableName(), QStringLiteral("Journal"));

    // Saved and opened again, the report keeps its kind, source and settings.
    const QString file = m_working + QStringLiteral("calendar.lum");
    QVERIFY2(m_window->fen().Save(file), qPrintable(m_window->fen().ProjErr()));
    QVERIFY(m_window->fen().Load(file, false));
    // Looked up again, since journal was taken from the project as it was before Load.
    const EngineTable reopened = report(QStringLiteral("Journal"));
    QCOMPARE(reopened.TblReportType(), QStringLiteral("calendar"));
    QCOMPARE(reopened.TblRptSrc(), QStringLiteral("customers"));
    QCOMPARE(reopened.GetV(QStringLiteral("CalendarStartDateField")).toString(), QStringLiteral("born"));
    QCOMPARE(reopened.GetV(QStringLiteral("CalendarTitleField")).toString(), QStringLiteral("email"));
}

// Covers both commands with a missing and with an unreadable statement document. The malformed
// texts leave elements or the tag itself unclosed, so no XML reader accepts them.
void TestCalendarReport::statementDocumentErrors_data()
{
    QTest::addColumn<QByteArray>("document"); // empty: no file
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("message"); // %1: the document's path
    QTest::newRow("add, missing") << QByteArray() << false << "File %1 not found.";
    QTest::newRow("add, malformed") << QByteArray("<sqls><statements>") << false << "Failed to load %1.";
    QTest::newRow("edit, missing") << QByteArray() << true << "File %1 not found.";
    QTest::newRow("edit, malformed") << QByteArray("<sqls") << true << "Failed to load %1.";
}

void TestCalendarReport::statementDocumentErrors()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, edit);
    QFETCH(QString, message);
    const QString path = m_working + QStringLiteral("src/sql.xml");
    // init has put a good copy here; it must go, or the rows without a document would find it.
    QFile::remove(path);
    if (!document.isEmpty())
        QVERIFY(writeText(path, document));
    if (edit) {
        // Edit needs a selected report; the messages are cleared afterwards so that only those of
        // the command remain.
        addStoredReport();
        m_window->prompter.clear();
    }
    // Counted after the report for the edit rows was added, so an equal count later means that the
    // command itself added nothing.
    const int objects = m_window->form->state().projectObjects.count();
    bool shown = false;
    // Accepts on purpose: if a dialog did appear, its OK could change the project, and the checks
    // below would notice that as well.
    m_window->onDialog = [&](QDialog&) {
        shown = true;
        return int(QDialog::Accepted);
    };
    ReportCommands& commands = ReportCommands::of(*m_window->form);
    if (edit) {
        commands.dxBarBtnEditReportClick();
        // Only Edit Report goes through the event queue; the add command has done its work when
        // the call returns.
        QCoreApplication::processEvents();
    } else {
        commands.dxBarBtnAddCalendarReportClick();
    }
    QVERIFY(!shown);
    // The error must be the only message. For the add command this also shows that the document is
    // checked before the question about a new table is asked.
    QCOMPARE(m_window->prompter.messages(), QStringList{message.arg(path)});
    QCOMPARE(m_window->form->state().projectObjects.count(), objects);
    // An accepted edit would have cleared this setting, as editCancelOkAndReopen shows, so "gone"
    // proves that nothing was written.
    if (edit)
        QCOMPARE(report(QStringLiteral("Diary")).GetV(QStringLiteral("CalendarNoteField")).toString(),
                 QStringLiteral("gone"));
}

void TestCalendarReport::versionRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("major");
    // FormatVersion stands before Version here, so a search that stops at the first attribute
    // ending in "Version" would give 1 instead of 12.
    QTest::newRow("12.0.7") << R"(<Project FormatVersion="1" Version="12.0.7">)"
                            << "12";
    QTest::newRow("exactly 12") << R"(<Project Version="12">)"
                                << "12";
    QTest::newRow("2023.1") << R"(<Project Version="2023.1">)"
                            << "2023";
    // The major version runs up to the dot, so "120.1" gives 120; comparing only the first
    // characters would take it for 12.
    QTest::newRow("120.1 is not 12") << R"(<Project Version="120.1">)"
                                     << "120";
    // FormatVersion alone does not count even though it holds 12; without a Version attribute the
    // result is empty.
    QTest::newRow("none") << R"(<Project FormatVersion="12">)"
                          << "";
}

void TestCalendarReport::versionRule()
{
    QFETCH(QString, text);
    QFETCH(QString, major);
    QCOMPARE(reportProjectMajorVersion(text), major);
}

// The two additional options are offered only for major version 12, with or without further parts.
// Another version or none leaves just the option for charts.
void TestCalendarReport::importOptions_data()
{
    QTest::addColumn<QString>("version"); // empty: no Version attribute
    QTest::addColumn<bool>("offered");
    QTest::newRow("12.0.7") << "12.0.7" << true;
    QTest::newRow("12") << "12" << true;
    QTest::newRow("2023.1") << "2023.1" << false;
    QTest::newRow("none") << "" << false;
}

void TestCalendarReport::importOptions()
{
    QFETCH(QString, version);
    QFETCH(bool, offered);
    const QString file = m_working + QStringLiteral("old.dov");
    // The attribute brings its own leading blank, so the element stays well formed with and
    // without it.
    const QString attribute = version.isEmpty() ? QString() : QStringLiteral(" Version=\"%1\"").arg(version);
    QVERIFY(writeText(file, QStringLiteral("<Project FormatVersion=\"1\"%1/>").arg(attribute).toUtf8()));
    const auto& fen = m_window->fen();
    // What an earlier import left must not survive a project without the two options.
    fen.SetV(QStringLiteral("UpdateReportProject"), true);
    fen.SetV(QStringLiteral("ReportProjectFolder"), QStringLiteral("/earlier"));
    QString title;
    QStringList rows;
    m_window->onDialog = [&](QDialog& shown) {
        auto& dialog = dynamic_cast<TfrmSetting&>(shown);
        title = dialog.windowTitle();
        // Read before any value is set, so these are the rows and defaults that the dialog offers.
        // The number of rows matters as much as their values.
        for (const VerticalGridRow row : dialog.vgSetting()->editorRows())
            rows.append(VerticalGrid::rowName(row) + u'=' + VerticalGrid::valueText(row));
        VerticalGrid* grid = dialog.vgSetting();
        grid->setValue(grid->findRow(QStringLiteral("ImportReportCharts")), QStringLiteral("False"));
        // Without the offer these rows do not exist, so there is nothing to find or set.
        if (offered) {
            grid->setValue(grid->findRow(QStringLiteral("UpdateReportProject")), QStringLiteral("True"));
            grid->setValue(grid->findRow(QStringLiteral("ReportProjectFolder")), QStringLiteral("/reports"));
        }
        return pressOk(dialog);
    };
    // The first argument opens the dialog's title, which becomes "Import Rondel Project"; OK makes
    // the call return true.
    QVERIFY(m_window->form->reports().ImportReportProject(QStringLiteral("Import"), file));
    QCOMPARE(title, QStringLiteral("Import Rondel Project"));
    if (offered)
        QCOMPARE(rows, (QStringList{"ImportReportCharts=True", "UpdateReportProject=False",
                                    "ReportProjectFolder="}));
    else
        QCOMPARE(rows, QStringList{"ImportReportCharts=True"});
    QCOMPARE(fen.GetV(QStringLiteral("ImportReportCharts")).toString(), QStringLiteral("False"));
    // Where the options were not offered, the true set above must be gone. Where they were, the
    // text "True" converts to true.
    QCOMPARE(fen.GetV(QStringLiteral("UpdateReportProject")).toBool(), offered);
    // The folder left from before must be replaced by "/reports" or emptied; "/earlier" may remain
    // in neither case.
    QCOMPARE(fen.GetV(QStringLiteral("ReportProjectFolder")).toString(),
             offered ? QStringLiteral("/reports") : QString());
}

void TestCalendarReport::importOptionsRefused()
{
    const QString file = m_working + QStringLiteral("old.dov");
    // Version 12.1 has major version 12, so this file would bring up the dialog with all three
    // options.
    QVERIFY(writeText(file, "<Project FormatVersion=\"1\" Version=\"12.1\"/>"));
    const auto& fen = m_window->fen();
    int dialogs = 0;
    // Counts the dialogs, so the later calls can show that they failed before opening one.
    m_window->onDialog = [&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    // Cancel stores nothing.
    QVERIFY(!m_window->form->reports().ImportReportProject(QStringLiteral("Open"), file));
    QCOMPARE(dialogs, 1);
    // A value never stored may come back as an invalid variant or as an empty text; both mean that
    // Cancel wrote nothing.
    QVERIFY(!fen.GetV(QStringLiteral("ImportReportCharts")).isValid() ||
            fen.GetV(QStringLiteral("ImportReportCharts")).toString().isEmpty());
    // Without the definition: its message, no dialog, false.
    QFile::remove(m_working + QStringLiteral("src/convert.xml"));
    QVERIFY(!m_window->form->reports().ImportReportProject(QStringLiteral("Open"), file));
    // Still 1 from the cancelled call, so the missing definition was noticed before a dialog
    // opened.
    QCOMPARE(dialogs, 1);
    QCOMPARE(m_window->prompter.messages(),
             QStringList{QStringLiteral("File %1src/convert.xml not found.").arg(m_working)});
    // A definition that cannot be read: its message, no dialog, false.
    m_window->prompter.clear();
    // The root element is left open, so the file exists but cannot be parsed, which leads to the
    // other message.
    QVERIFY(writeText(m_working + QStringLiteral("src/convert.xml"), "<?xml version=\"1.0\"?><vy-setting>"));
    QVERIFY(!m_window->form->reports().ImportReportProject(QStringLiteral("Open"), file));
    QCOMPARE(dialogs, 1);
    QCOMPARE(m_window->prompter.messages(),
             QStringList{QStringLiteral("Failed to load %1src/convert.xml.").arg(m_working)});
}

void TestCalendarReport::importAndOpenReportProject()
{
    // The report project: this project with a calendar report, saved under a report project's
    // extension with the version of the program that wrote it.
    const auto& fen = m_window->fen();
    const QString base = m_working + QStringLiteral("base.lum");
    // Saved before the report is added, so loading this file later gives the same project without
    // Diary.
    QVERIFY(fen.Save(base));
    addStoredReport();
    const QString reports = m_working + QStringLiteral("reports.dov");
    QVERIFY(fen.Save(reports));
    QFile file(reports);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // Puts a Version attribute first in the Project element, so the file counts as version 12 and
    // the import offers all its options.
    text.replace("<Project ", "<Project Version=\"12.0.7\" ");
    QVERIFY(writeText(reports, text));

    // Back to the project without the report. The tree is read again to match, and the messages of
    // the preparation are dropped.
    QVERIFY(fen.Load(base, false));
    m_window->pane().BrowseData();
    m_window->prompter.clear();
    // Confirms each options dialog with its defaults.
    m_window->onDialog = [](QDialog& dialog) { return pressOk(dialog); };
    // The same file is imported twice. The first time the name Diary is free; the second time it
    // is taken, so the report arrives as Diary1.
    for (const QString& expected : {QStringLiteral("Diary"), QStringLiteral("Diary1")}) {
        // Answers the prompt for the file to import; each import needs its own answer.
        m_window->prompter.answerText(reports);
        m_window->form->dxBarBtnImportClick();
        // On failure the recorded messages are printed, as they may say why the import gave no
        // report.
        QVERIFY2(reportNode(expected), qPrintable(m_window->prompter.messages().join(u'\n')));
        QCOMPARE(report(expected).TblReportType(), QStringLiteral("calendar"));
        QCOMPARE(report(expected).GetV(QStringLiteral("CalendarTitleField")).toString(),
                 QStringLiteral("name"));
    }
    // The second import renamed the report and said so.
    QCOMPARE(m_window->prompter.messages(MsgKind::Information),
             QStringList{"Report 'Diary' was imported as 'Diary1': the project already has an object of that "
                         "name."});

    // Opening the report project itself, after its options.
    m_window->prompter.clear();
    // This opens the file as the project instead of importing into the current one, so its report
    // keeps the name Diary.
    m_window->form->OpenProjFile(reports, 0);
    QCOMPARE(m_window->prompter.messages(MsgKind::Error), QStringList());
    // The opened project is marked as coming from a report project.
    QCOMPARE(fen.GetV(QStringLiteral("ImportReportProject")).toBool(), true);
    QVERIFY(reportNode(QStringLiteral("Diary")));
}

// The window, its tree and the dialogs are widgets and need a QApplication, which QTEST_MAIN
// creates; the guiless variant would not do here.
QTEST_MAIN(TestCalendarReport)
#include "tst_calendarreport.moc"
