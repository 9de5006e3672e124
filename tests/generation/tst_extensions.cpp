// The extensions dialog on the engine of the build: fixture packages of every kind in a working folder, a
// window on the captions fixture project (objects of every kind, one not loaded), the dialog driven through
// its own objects, and the values followed into the saved project file and the generated site.

#include "app/enginefactory.h"
#include "app/fieldinspectors.h"
#include "app/fieldsgridarea.h"
#include "app/htmltab.h"
#include "app/inspectorsarea.h"
#include "app/mainform.h"
#include "generation/extensions2.h"
#include "widgets/bandedtreegrid.h"
#include "widgets/verticalgrid.h"

#include "codetabfixture.h"
#include "registeredengine.h"
#include "screenshot.h"
#include "scriptedprompter.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;
using widgets::VerticalGrid;

namespace {

// Drives the extensions dialog through its handlers and reads the results back from the engine,
// the settings, the saved project and a generated site. initTestCase() prepares the fixture and
// working folder once; init() opens a new window per test run and cleanup() removes it. A test
// builds a dialog on that window and calls FormShow() before using it, and the setting grids exist
// only after enterAdvanced(). fen() reads the engine of the current window, so it changes when a
// test replaces m_form. Prompts and dialog runs are answered by m_prompter and m_runDialog, so
// nothing waits for a user.
const QString datePicker = QStringLiteral("@tavrin/datepicker");
// Both packages are of the same type, which is why enabling one disables the other.
const QString dateLite = QStringLiteral("date-lite");

// Stands in for the browser: it loads nothing and keeps the addresses in the order they were
// requested.
class RecordingBrowser : public PreviewBrowser
{
public:
    void navigate(const QUrl& url) override { visited.append(url); }
    QList<QUrl> visited;
};

// Counts the settings written, then writes them.
class RecordingEngine : public ExtensionEngine
{
public:
    using ExtensionEngine::ExtensionEngine;
    void SetExtTblAtt(const QString& id, const QString& table, const QString& attribute,
                      const QVariant& value) override
    {
        // An invalid value turns into an empty text, so a cleared setting is recorded as
        // "customers.PageSize=" with nothing after the sign.
        writes.append(table + u'.' + attribute + u'=' + value.toString());
        ExtensionEngine::SetExtTblAtt(id, table, attribute, value);
    }
    void SetExtFldAtt(const QString& id, const QString& table, const QString& field, const QString& attribute,
                      const QVariant& value) override
    {
        // A field's entry has three parts before the sign, as in "Orders.Amount.Format=", which
        // keeps it apart from a table's entry.
        writes.append(table + u'.' + field + u'.' + attribute + u'=' + value.toString());
        ExtensionEngine::SetExtFldAtt(id, table, field, attribute, value);
    }
    QStringList writes;
};

// Gives the position that setCurrentPackage() and tvExtEditValueChanged() take. The result is -1
// when the mode does not list the id, so check it before using it as an index if that can happen.
int packageIndex(const TfrmExtension& dialog, const QString& id)
{
    for (int index = 0; index < dialog.packages().size(); ++index) {
        if (dialog.packages()[index].ID == id)
            return index;
    }
    return -1;
}

// Finds a row by the table name in column 0 and the field name in column 2. Without a field the
// first row of the table is returned, which suits the table grid, and nullptr means no match. The
// tree owns the row, and entering the Advanced page again builds new ones, so look it up afresh
// after that.
QTreeWidgetItem* dataRow(const TfrmExtension& dialog, BandedTreeGrid* grid, const QString& table,
                         const QString& field = {})
{
    for (QTreeWidgetItem* row : dialog.dataRows(grid)) {
        if (row->text(0) == table && (field.isEmpty() || row->text(2) == field))
            return row;
    }
    return nullptr;
}

} // namespace

class TestExtensions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls these three by name: initTestCase() once before the tests, init() and
    // cleanup() around each test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    void listingPerMode_data();
    void listingPerMode();
    void enablingOneOfAType();
    void settingsReachFileAndSite();
    void writeBack();
    void applyToAll();
    void commandRunsTheDialog();
    void defaultMode();
    void tagPickerThroughTheInspector();
    void descriptionPage();

private:
    std::unique_ptr<TMainForm> openWindow(bool withProject);
    void enterAdvanced(TfrmExtension& dialog);
    // Goes through m_form on each call, so a reference kept from before a window was replaced must
    // not be used afterwards.
    const qelvo20::client::EngineApp& fen() const { return m_form->state().fen; }

    QString m_scratch;
    QString m_fixture;
    QString m_workingFolder;
    // Members are destroyed in reverse order, so m_form, declared last, goes before the prompter,
    // factory and dialog callback it was given. Keep it last.
    ScriptedPrompter m_prompter;
    std::unique_ptr<ComEngineFactory> m_factory;
    // Decides what happens when the window runs a dialog. While it is empty a dialog counts as
    // rejected.
    std::function<int(QDialog&)> m_runDialog;
    std::unique_ptr<TMainForm> m_form;
};

void TestExtensions::initTestCase()
{
    // The scratch folder comes from the environment. Without it the check fails here, and Qt Test
    // then runs none of the tests.
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_fixture = QDir(m_scratch).filePath(QStringLiteral("extensions.lum"));
    // The project file is made by a separate tool, so its output and errors are put into the
    // failure message.
    const registeredengine::ToolRun run =
        registeredengine::runTool(QStringLiteral("captionsfixture"), {m_fixture, QStringLiteral("off")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    // The slash at the end matters: descriptionPage() appends relative paths to this text
    // directly.
    m_workingFolder = QDir(m_scratch).filePath(QStringLiteral("work/"));
    // Tests write into the working folder, so they get a copy and the source data stays as it is.
    QVERIFY(codetabfixture::copyFolder(qEnvironmentVariable("TAVRIN_SOURCE_DIR") +
                                           QStringLiteral("/tests/data/extensions/work"),
                                       m_workingFolder));
    m_factory = std::make_unique<ComEngineFactory>();
}

// Opens a window with the services replaced by test doubles, on the fixture project or on none.
// The caller owns the result and has to put it into m_form before fen() can see it.
std::unique_ptr<TMainForm> TestExtensions::openWindow(bool withProject)
{
    MainFormServices services;
    services.prompter = &m_prompter;
    services.engineFactory = m_factory.get();
    // The callback is looked up when a dialog runs, not when the window opens, so a test can set
    // m_runDialog afterwards.
    services.runDialog = [this](QDialog& dialog) {
        return m_runDialog ? m_runDialog(dialog) : int(QDialog::Rejected);
    };
    std::unique_ptr<TMainForm> form;
    if (withProject) {
        form = codetabfixture::openWindow(services, m_fixture, m_scratch);
    } else {
        // Without the fixture helper the remaining services are set here: no web engine, not
        // online, and a request to exit does not end the test process.
        services.webEngineAvailable = [] { return false; };
        services.systemOnline = [] { return false; };
        services.exitProgram = [](int) {};
        form = std::make_unique<TMainForm>(services);
    }
    // Messages from opening the window are dropped, so a test compares only those it caused
    // itself.
    m_prompter.clear();
    return form;
}

void TestExtensions::init()
{
    m_prompter.clear();
    // The previous test's callback may hold references to local variables that are gone by now, so
    // it has to be dropped before a dialog can run.
    m_runDialog = nullptr;
    // defaultMode() writes settings that would mark a package as enabled for later tests, so they
    // are reset before a window opens.
    codetabfixture::resetSettings(m_workingFolder);
    m_form = openWindow(true);
    // Without an open project the dialog would go into its default mode, and the project checks
    // would mean nothing.
    QVERIFY(fen().ProjInit());
    // Only loaded objects are listed: "Archive" is not.
    fen().Project().setDynamicLoadDB(true);
    fen().SetV(QStringLiteral("ShowLoadedTablesOnly"), QStringLiteral("True"));
}

void TestExtensions::cleanup()
{
    // Runs after a failed or skipped test as well, so the window does not outlive its test there
    // either.
    m_form.reset();
}

void TestExtensions::enterAdvanced(TfrmExtension& dialog)
{
    // Showing the page is what fills the setting grids. A tab widget reports only a change of
    // page, so filling them again needs another page shown in between.
    dialog.pcExt()->setCurrentWidget(dialog.tsAdvanced());
}

// The expected ids are in sorted order, because listingPerMode() sorts what it finds before
// comparing.
void TestExtensions::listingPerMode_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("expected");
    // Left out everywhere: no package.json, no product keyword, a broken manifest.
    QTest::newRow("extensions") << "Extensions"
                                << QStringList{"../../escaped", datePicker, dateLite, "time-picker"};
    QTest::newRow("view tags") << "Custom View Tags" << QStringList{"rating-tag"};
    QTest::newRow("edit tags") << "Custom Edit Tags" << QStringList{"masked-input"};
}

void TestExtensions::listingPerMode()
{
    QFETCH(QString, caption);
    TfrmExtension dialog(*m_form);
    // The caption selects the mode and has to be set before FormShow(), which lists the packages.
    // The other tests leave it alone and get the extensions.
    dialog.FCaption = caption;
    dialog.FormShow();
    QStringList ids;
    for (const ExtensionPackage& package : dialog.packages())
        ids.append(package.ID);
    // The order in which packages are found is not part of the check.
    ids.sort();
    QFETCH(QStringList, expected);
    QCOMPARE(ids, expected);
    // The extensions are grouped by type, the tag pickers are not.
    const bool grouped = caption == QLatin1String("Extensions");
    // In a grouped grid the first top-level row is a type with packages below it; in a flat one it
    // is a package without children.
    QCOMPARE(dialog.dgExt()->topLevelItem(0)->childCount() > 0, grouped);
    QCOMPARE(dialog.windowTitle(), caption + " - " + dialog.packages().at(dialog.currentPackage()).Name);
}

void TestExtensions::enablingOneOfAType()
{
    // The project starts with two scripts of its own, out of order. Enabling a package merges its
    // scripts in and sorts the list, so js/z.js moves to the end.
    fen().Project().setJavaScripts(QStringLiteral("js/z.js|js/popup.js"));
    TfrmExtension dialog(*m_form);
    dialog.FormShow();
    const int picker = packageIndex(dialog, datePicker);
    const int lite = packageIndex(dialog, dateLite);
    QVERIFY(picker >= 0 && lite >= 0);
    QVERIFY(!dialog.packages()[picker].Enabled);

    dialog.tvExtEditValueChanged(picker, true);
    // This object is fetched once and read again after later changes, so it has to show the
    // project's current state and not a copy from this moment.
    const auto extensions = fen().Project().Extensions();
    QVERIFY(extensions.ExtensionExist(datePicker));
    QVERIFY(extensions.Item(datePicker).Enabled());
    QCOMPARE(extensions.Item(datePicker).ManifestFile(), QStringLiteral("datepicker.xml"));
    // The template is stored as the package id, not as its title "Date Picker".
    QCOMPARE(extensions.Item(datePicker).Template(), datePicker);
    QCOMPARE(fen().Project().JavaScripts(), QStringLiteral("js/datepicker.js|js/popup.js|js/z.js"));
    QCOMPARE(fen().Project().StyleSheets(), QStringLiteral("css/datepicker.css"));
    QVERIFY(TfrmExtension::isPageVisible(dialog.pcExt(), dialog.tsAdvanced()));
    QVERIFY(TfrmExtension::isPageVisible(dialog.pcExt2(), dialog.tsCode()));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Extensions - Date Picker"));

    // A second package of the same type disables the first, in the grid and in the project.
    dialog.tvExtEditValueChanged(lite, true);
    // The package that gives way is switched off in the project and in the dialog's list, but
    // js/datepicker.js stays among the scripts, as the comparison below shows.
    QVERIFY(!extensions.Item(datePicker).Enabled());
    QVERIFY(!dialog.packages()[picker].Enabled);
    // The current row moves to the package just enabled, so the pages belong to it.
    QCOMPARE(dialog.dgExt()->currentItem()->text(0), dateLite);
    QVERIFY(extensions.Item(dateLite).Enabled());
    QCOMPARE(fen().Project().JavaScripts(),
             QStringLiteral("js/datepicker.js|js/lite.js|js/popup.js|js/z.js"));
    // No code page; the Advanced page follows the enabling, and a focus change shows it only with settings.
    QVERIFY(TfrmExtension::isPageVisible(dialog.pcExt(), dialog.tsAdvanced()));
    QVERIFY(!TfrmExtension::isPageVisible(dialog.pcExt2(), dialog.tsCode()));
    // Called by hand, this stands for the user moving to the row; the page then goes, because the
    // package has no settings.
    dialog.tvExtFocusedRecordChanged();
    QVERIFY(!TfrmExtension::isPageVisible(dialog.pcExt(), dialog.tsAdvanced()));

    // Disabling by hand takes out the package's scripts. js/lite.js goes, and so does js/popup.js,
    // although the project had it beforehand.
    dialog.tvExtEditValueChanged(lite, false);
    QVERIFY(!extensions.Item(dateLite).Enabled());
    QCOMPARE(fen().Project().JavaScripts(), QStringLiteral("js/datepicker.js|js/z.js"));
    QCOMPARE(fen().Project().StyleSheets(), QStringLiteral("css/datepicker.css"));
}

// Follows the same settings through four stages: edited in the grid, saved and reopened, shown
// again in a new dialog, and written into the generated site. Each stage uses what the one before
// it left behind, so their order is fixed.
void TestExtensions::settingsReachFileAndSite()
{
    {
        // The inner block ends the dialog before the window it refers to is replaced further down.
        TfrmExtension dialog(*m_form);
        dialog.FormShow();
        dialog.tvExtEditValueChanged(packageIndex(dialog, datePicker), true);
        enterAdvanced(dialog);
        QCOMPARE(dialog.pcExt()->currentWidget(), dialog.tsAdvanced());
        QCOMPARE(dialog.pcAdvanced()->currentWidget(), dialog.tsProj());

        // Defaults where nothing is stored.
        VerticalGrid* project = dialog.dgProj();
        QCOMPARE(VerticalGrid::valueText(project->findRow("Theme")), QStringLiteral("light"));
        QCOMPARE(VerticalGrid::valueText(project->findRow("WeekStart")), QStringLiteral("1"));
        // A setting without a default has an invalid value, which is not the same as False.
        QVERIFY(!VerticalGrid::value(project->findRow("AutoClose")).isValid());
        // The grid holds the colour as a number: 0x0000FF is red, and the saved file is expected
        // to hold "#ff0000" for it.
        QCOMPARE(VerticalGrid::valueText(project->findRow("Highlight")), QString::number(0x0000FF));

        // Loaded objects that are no custom files, by kind.
        QStringList tables;
        // Each row becomes one text of kind, table and value, for example "Tables/Orders=True".
        // The kind is read from the parent row, which proves the grouping as well.
        for (QTreeWidgetItem* row : dialog.dataRows(dialog.dgTbl()))
            tables.append(row->parent()->text(0) + u'/' + row->text(0) + u'=' +
                          dialog.cellValue(dialog.dgTbl(), row, "UsePicker").toString());
        // Sorting is by character code, so "Orders" comes before "customers" within the tables.
        tables.sort();
        QCOMPARE(tables, (QStringList{"Custom Views/BigOrders=True", "Linked Tables/Remote=True",
                                      "Reports/Sales=True", "Tables/Orders=True", "Tables/customers=True",
                                      "Views/ActiveCustomers=True"}));
        // Two bands: "General" and the "Paging" category; the kind is the hidden grouping column.
        QCOMPARE(dialog.dgTbl()->bandCount(), 2);
        QCOMPARE(dialog.dgTbl()->bandCaption(1), QStringLiteral("Paging"));
        QCOMPARE(dialog.dgTbl()->headerItem()->text(dialog.dgTbl()->columnPosition("PageSize")),
                 QStringLiteral("Rows per page"));
        // Two fixed columns, the table's name and kind, and two settings, UsePicker and PageSize.
        QCOMPARE(dialog.dgTbl()->columnCount(), 4);
        QVERIFY(!dialog.dgTbl()->isColumnShown(dialog.dgTbl()->columnPosition("tvTbl__TblType")));
        // Three fixed columns, for kind, table and field, and the two settings Format and Marker.
        QCOMPARE(dialog.dgFld()->columnCount(), 5);
        QVERIFY(dataRow(dialog, dialog.dgFld(), "Orders", "Amount"));
        // The field grid is grouped by its hidden kind and table columns: the tree and the group
        // captions sit in the field column. Its one band needs no band row.
        BandedTreeGrid* fields = dialog.dgFld();
        QVERIFY(!fields->isColumnShown(fields->columnPosition("tvFld__TblName")));
        QVERIFY(!fields->isColumnShown(fields->columnPosition("tvFld__TblType")));
        const int fieldColumn = fields->columnPosition("tvFld__FldName");
        QVERIFY(fields->isColumnShown(fieldColumn));
        QCOMPARE(fields->treePosition(), fieldColumn);
        QTreeWidgetItem* ordersGroup = dataRow(dialog, fields, "Orders", "Amount")->parent();
        QCOMPARE(ordersGroup->text(fieldColumn), QStringLiteral("Orders"));
        // A spanned row would draw only the hidden first column.
        QVERIFY(!ordersGroup->isFirstColumnSpanned());
        QCOMPARE(fields->bandRowHeight(), 0);
        QVERIFY(dialog.dgTbl()->bandRowHeight() > 0);
        QVERIFY(dialog.dgTbl()->isColumnShown(dialog.dgTbl()->columnPosition("tvTbl__TblName")));

        // Set as a number here and expected as the text "3" after the reload.
        project->setValue(project->findRow("WeekStart"), 3);
        project->setValue(project->findRow("AutoClose"), QStringLiteral("True"));
        dialog.setCellValue(dialog.dgTbl(), dataRow(dialog, dialog.dgTbl(), "customers"), "PageSize", "25");
        dialog.setCellValue(dialog.dgFld(), dataRow(dialog, dialog.dgFld(), "Orders", "Amount"), "Format",
                            "yyyy-MM");
        dialog.setCellValue(dialog.dgFld(), dataRow(dialog, dialog.dgFld(), "Orders", "Amount"), "Marker",
                            QString::number(0x0080FF));
        // The page has to be the current one for the picture to show its grid.
        dialog.pcAdvanced()->setCurrentWidget(dialog.tsTbl());
        keepScreenshot(dialog, QStringLiteral("extensions-tables.png"));
        dialog.pcAdvanced()->setCurrentWidget(dialog.tsFld());
        keepScreenshot(dialog, QStringLiteral("extensions-fields.png"));
        // The dialog was never run, so its closing step is called by hand. It has to come before
        // FileSave() for the file to hold what the grids show.
        dialog.FormClose();
    }
    // The path is copied before the window that holds it is destroyed.
    const QString file = m_form->state().projectFile;
    QVERIFY(m_form->FileSave());
    // The old window goes first and the new one opens without a project, so the values below can
    // come only from the file. From here on fen() is the new window's engine.
    m_form.reset();
    m_form = openWindow(false);
    m_form->OpenProjFile(file, 0);
    QCOMPARE(fen().GetExtProjAtt(datePicker, "WeekStart").toString(), QStringLiteral("3"));
    // Nobody edited this setting: the default shown in the grid was stored too, turned from the
    // number 0x0000FF into a colour text.
    QCOMPARE(fen().GetExtProjAtt(datePicker, "Highlight").toString(), QStringLiteral("#ff0000"));
    // Only the meaning of a stored boolean is checked, not how it is spelled.
    QVERIFY(TextToBool(fen().GetExtProjAtt(datePicker, "AutoClose").toString()));
    QCOMPARE(fen().GetExtTblAtt(datePicker, "customers", "PageSize").toString(), QStringLiteral("25"));
    QVERIFY(TextToBool(fen().GetExtTblAtt(datePicker, "Orders", "UsePicker").toString()));
    QCOMPARE(fen().GetExtFldAtt(datePicker, "Orders", "Amount", "Format").toString(),
             QStringLiteral("yyyy-MM"));
    QCOMPARE(fen().GetExtFldAtt(datePicker, "Orders", "Amount", "Marker").toString(),
             QStringLiteral("#ff8000"));
    {
        // Shown again from the file.
        TfrmExtension dialog(*m_form);
        // A new dialog has to find the package enabled by itself, since no handler is called to
        // enable it this time.
        dialog.FormShow();
        QVERIFY(dialog.packages()[packageIndex(dialog, datePicker)].Enabled);
        dialog.setCurrentPackage(packageIndex(dialog, datePicker));
        enterAdvanced(dialog);
        // Entered again: built anew, not added to.
        dialog.pcExt()->setCurrentWidget(dialog.tsGeneral());
        enterAdvanced(dialog);
        // Had the second visit added to the grids, there would be more than 4 columns and 6 rows.
        QCOMPARE(dialog.dgTbl()->columnCount(), 4);
        QCOMPARE(dialog.dataRows(dialog.dgTbl()).size(), 6);
        QCOMPARE(VerticalGrid::valueText(dialog.dgProj()->findRow("WeekStart")), QStringLiteral("3"));
        QCOMPARE(
            dialog.cellValue(dialog.dgFld(), dataRow(dialog, dialog.dgFld(), "Orders", "Amount"), "Marker"),
            QVariant(QString::number(0x0080FF)));
    }

    // The generated site's layout part carries the lists and the settings.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // The skip leaves the function here. The checks above have run by then, but the test is
    // reported as skipped.
    if (node.isEmpty())
        QSKIP("node is not installed");
    const QString site = QDir(m_scratch).filePath(QStringLiteral("site"));
    // Files from an earlier run are removed, or an old page could satisfy the checks below.
    QDir(site).removeRecursively();
    const QString source = qEnvironmentVariable("TAVRIN_SOURCE_DIR");
    fen().Project().setDestination(site);
    fen().Project().setTemplate(source + QStringLiteral("/template/aspnetcore"));
    // An empty result means that no script was made, and ProjErr() then holds the reason for the
    // failure message.
    const QString script = fen().GenScript();
    QVERIFY2(!script.isEmpty(), qPrintable(fen().ProjErr()));
    QProcess core;
    core.start(node, {source + QStringLiteral("/template/core/tavrin.js"), script});
    // Finishing in time is not success: a run that ends with an error also finishes, so the exit
    // code is checked separately.
    QVERIFY(core.waitForFinished(60000));
    QCOMPARE(core.exitCode(), 0);
    QFile part(site + QStringLiteral("/Views/Shared/_Extensions.cshtml"));
    QVERIFY(part.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(part.readAll());
    QVERIFY(text.contains(QStringLiteral("<link rel=\"stylesheet\" href=\"~/css/datepicker.css\">")));
    QVERIFY(text.contains(QStringLiteral("<script src=\"~/js/popup.js\"></script>")));
    QVERIFY2(text.contains(QStringLiteral("\"\\u0040tavrin/datepicker\":{\"project\":{")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\"WeekStart\":")));
    QVERIFY(text.contains(QStringLiteral("\"customers\":{\"PageSize\":\"25\"")));
    // The closing brace belongs to the check: the field carries these two settings and no others
    // after them.
    QVERIFY(text.contains(QStringLiteral("\"Amount\":{\"Format\":\"yyyy-MM\",\"Marker\":\"#ff8000\"}")));
}

void TestExtensions::writeBack()
{
    // A field setting already stored, which the user clears.
    fen().SetExtFldAtt(datePicker, "Orders", "Amount", "Format", "dd");
    fen().SetExtTblAtt(datePicker, "customers", "PageSize", "10");
    auto engine = std::make_unique<RecordingEngine>(*m_form);
    // The dialog takes over the engine, so this plain pointer is the way to read its records, and
    // it is valid only while the dialog lives.
    RecordingEngine* recording = engine.get();
    TfrmExtension dialog(*m_form, std::move(engine));
    dialog.FormShow();
    dialog.tvExtEditValueChanged(packageIndex(dialog, datePicker), true);
    enterAdvanced(dialog);
    QVERIFY(dataRow(dialog, dialog.dgFld(), "Orders", "OrderID"));
    QTreeWidgetItem* amount = dataRow(dialog, dialog.dgFld(), "Orders", "Amount");
    QCOMPARE(dialog.cellValue(dialog.dgFld(), amount, "Format"), QVariant("dd"));
    // An empty QVariant stands for a cleared cell, unlike an empty text, which would be a value.
    dialog.setCellValue(dialog.dgFld(), amount, "Format", {});
    dialog.setCellValue(dialog.dgTbl(), dataRow(dialog, dialog.dgTbl(), "customers"), "PageSize", {});
    // Enabling the package and filling the grids may already have written settings. Dropping those
    // records leaves the ones made on closing.
    recording->writes.clear();
    // Cancel writes too.
    dialog.reject();
    // A null field setting over an empty stored one is not written; a cleared one is.
    QVERIFY(!recording->writes.contains("Orders.OrderID.Format="));
    QVERIFY(recording->writes.contains("Orders.Amount.Format="));
    // Null table settings are written.
    QVERIFY(recording->writes.contains("customers.PageSize="));
    QVERIFY(recording->writes.contains("Orders.PageSize="));
    // The grid holds the text "True" but a real boolean is written, and that turns into "true" in
    // lower case.
    QVERIFY(recording->writes.contains("Orders.UsePicker=true"));
    // Writing an empty value takes the stored one away: "dd" and "10" from the start of the test
    // are gone.
    QVERIFY(!fen().GetExtFldAtt(datePicker, "Orders", "Amount", "Format").isValid());
    QVERIFY(!fen().GetExtTblAtt(datePicker, "customers", "PageSize").isValid());
}

void TestExtensions::applyToAll()
{
    TfrmExtension dialog(*m_form);
    dialog.FormShow();
    dialog.tvExtEditValueChanged(packageIndex(dialog, datePicker), true);
    enterAdvanced(dialog);
    dialog.pcAdvanced()->setCurrentWidget(dialog.tsTbl());
    BandedTreeGrid* grid = dialog.dgTbl();
    QTreeWidgetItem* focused = dataRow(dialog, grid, "customers");
    // The focused row now differs from the others in both settings, so the spread of each one can
    // be seen on its own.
    dialog.setCellValue(grid, focused, "PageSize", "25");
    dialog.setCellValue(grid, focused, "UsePicker", "False");
    // The current column decides what ApplyColToAll() copies, and the current row where the value
    // comes from.
    grid->setCurrentItem(focused, grid->columnPosition("PageSize"));
    // The menu items get their enabled state when the menu opens. No menu is opened here, so the
    // handler has to run before each look at them.
    dialog.ExtensionPopupMenuPopup();
    QVERIFY(dialog.miApplyColToAll()->isEnabled());
    QVERIFY(dialog.miApplyRowToAll()->isEnabled());
    // Collects the distinct values of a column: one entry means that all rows agree.
    const auto column = [&](const QString& name) {
        QStringList values;
        for (QTreeWidgetItem* row : dialog.dataRows(grid))
            values.append(dialog.cellValue(grid, row, name).toString());
        values.removeDuplicates();
        return values;
    };

    // The answer is queued before the call, because the question is asked and answered inside it.
    m_prompter.answerButton(DlgButton::No);
    dialog.ApplyColToAll();
    QCOMPARE(m_prompter.messages(), QStringList{"Are you sure you want to apply PageSize=\"25\" to all rows? "
                                                "This action cannot be undone."});
    // After No there are still two values, "25" in the focused row and an empty one in the others.
    QCOMPARE(column("PageSize").size(), 2);

    m_prompter.answerButton(DlgButton::Yes);
    dialog.ApplyColToAll();
    QCOMPARE(column("PageSize"), QStringList{"25"});
    // Applying a column leaves the other one alone: UsePicker still has both True and False.
    QCOMPARE(column("UsePicker").size(), 2);
    QCOMPARE(grid->currentItem(), focused);

    m_prompter.answerButton(DlgButton::Yes);
    // Takes every setting of the focused row, so False replaces True in the other rows.
    dialog.ApplyRowToAll();
    QCOMPARE(column("UsePicker"), QStringList{"False"});
    // The fixed columns stay each row's own.
    QVERIFY(dataRow(dialog, grid, "Orders"));

    // Not on a settings page: nothing to apply.
    grid->setCurrentItem(focused, grid->columnPosition("tvTbl__TblName"));
    dialog.ExtensionPopupMenuPopup();
    QVERIFY(!dialog.miApplyColToAll()->isEnabled());
    dialog.pcExt()->setCurrentWidget(dialog.tsGeneral());
    dialog.ExtensionPopupMenuPopup();
    QVERIFY(!dialog.miApplyRowToAll()->isEnabled());
}

void TestExtensions::commandRunsTheDialog()
{
    // The callback only records what it sees, because the Qt Test check macros return without a
    // value and cannot be used in a lambda that returns an int. The checks follow after the
    // command.
    bool ran = false;
    bool cancelShown = true;
    QString caption;
    m_runDialog = [&](QDialog& shown) {
        // Casting to a reference throws if the command opened some other dialog, so a wrong one
        // cannot pass unnoticed.
        auto& dialog = dynamic_cast<TfrmExtension&>(shown);
        ran = true;
        // Only OK: the settings are written as they are edited.
        cancelShown = dialog.buttons()->button(QDialogButtonBox::Cancel)->isVisibleTo(&dialog);
        caption = dialog.windowTitle();
        dialog.tvExtEditValueChanged(packageIndex(dialog, datePicker), true);
        enterAdvanced(dialog);
        dialog.pcAdvanced()->setCurrentWidget(dialog.tsTbl());
        QTreeWidgetItem* focused = dataRow(dialog, dialog.dgTbl(), "customers");
        dialog.setCellValue(dialog.dgTbl(), focused, "PageSize", "40");
        dialog.dgTbl()->setCurrentItem(focused, dialog.dgTbl()->columnPosition("PageSize"));
        // The window's apply command reaches the open dialog.
        m_prompter.answerButton(DlgButton::Yes);
        // The command belongs to the window's inspectors but has to act on the grid of the open
        // dialog. Only "customers" was set to 40, so the values checked below for Orders and
        // Remote prove that it did.
        m_form->inspectors().miApplyColToAllClick();
        return int(QDialog::Accepted);
    };
    // The dialog runs inside this call, so the variables above are filled when it returns.
    m_form->command(QStringLiteral("dxBarBtnExtensions"))->trigger();
    QVERIFY(ran);
    QVERIFY(!cancelShown);
    QVERIFY(caption.startsWith(QStringLiteral("Extensions - ")));
    QCOMPARE(fen().GetExtTblAtt(datePicker, "Orders", "PageSize").toString(), QStringLiteral("40"));
    QCOMPARE(fen().GetExtTblAtt(datePicker, "Remote", "PageSize").toString(), QStringLiteral("40"));
    // Closed: the window's command has nothing to act on.
    m_prompter.clear();
    m_form->inspectors().miApplyColToAllClick();
    QVERIFY(m_prompter.messages().isEmpty());
}

// Without a project the dialog keeps a default package per type in the program's settings instead
// of enabling it in a project.
void TestExtensions::defaultMode()
{
    m_form = openWindow(false);
    QVERIFY(!fen().ProjInit());
    // The section is named after the package type, "Date", so the two date packages share it and
    // only one can be the default.
    const QString dateSection = QStringLiteral("Extensions\\Date");
    {
        TfrmExtension dialog(*m_form);
        dialog.FormShow();
        const int picker = packageIndex(dialog, datePicker);
        dialog.setCurrentPackage(picker);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Extensions [Default] - Date Picker"));
        dialog.tvExtEditValueChanged(picker, true);
        QCOMPARE(m_form->readSetting(dateSection, "Name"), QStringLiteral("Date Picker"));
        QCOMPARE(m_form->readSetting(dateSection, "Template"), datePicker);
        QCOMPARE(m_form->readSetting(dateSection, "XmlFile"), QStringLiteral("datepicker.xml"));
        // Written only when the name differs.
        m_form->writeSetting(dateSection, "Template", "kept");
        dialog.tvExtEditValueChanged(picker, true);
        QCOMPARE(m_form->readSetting(dateSection, "Template"), QStringLiteral("kept"));

        // Read-only settings with the defaults, one "(All)" row each.
        enterAdvanced(dialog);
        QVERIFY(!dialog.dgProj()->isGridEnabled());
        QCOMPARE(VerticalGrid::valueText(dialog.dgProj()->findRow("Theme")), QStringLiteral("light"));
        const QList<QTreeWidgetItem*> tables = dialog.dataRows(dialog.dgTbl());
        // There are no tables to list without a project, so one row stands for them and shows the
        // defaults, which cannot be edited.
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables[0]->text(0), QStringLiteral("(All)"));
        QCOMPARE(dialog.cellValue(dialog.dgTbl(), tables[0], "UsePicker"), QVariant("True"));
        QVERIFY(!dialog.dgTbl()->canEdit(tables[0], dialog.dgTbl()->columnPosition("PageSize")));
        const QList<QTreeWidgetItem*> fields = dialog.dataRows(dialog.dgFld());
        QCOMPARE(fields.size(), 1);
        QCOMPARE((QStringList{fields[0]->text(0), fields[0]->text(1), fields[0]->text(2)}),
                 (QStringList{"(All)", "(All)", "(All)"}));
        dialog.FormClose();
    }
    {
        // The next dialog shows the default package enabled; disabling it clears the section.
        TfrmExtension dialog(*m_form);
        dialog.FormShow();
        const int picker = packageIndex(dialog, datePicker);
        QVERIFY(dialog.packages()[picker].Enabled);
        QVERIFY(!dialog.packages()[packageIndex(dialog, dateLite)].Enabled);
        dialog.tvExtEditValueChanged(picker, false);
        QCOMPARE(m_form->readSetting(dateSection, "Name"), QString());
        QCOMPARE(m_form->readSetting(dateSection, "XmlFile"), QString());
    }
}

void TestExtensions::tagPickerThroughTheInspector()
{
    // The table is selected first, because the field is looked up in the current table.
    m_form->currentSelection()->selectTable(QStringLiteral("Orders"));
    m_form->currentSelection()->selectField(QStringLiteral("Amount"));
    VerticalGrid* grid = m_form->fieldsGrid().inspectors().vgViewTag();
    QTreeWidgetItem* row = grid->findRow(QStringLiteral("vgrViewTemplate"));
    // An empty reason means that the button can be pressed.
    QVERIFY(VerticalGrid::buttonDisabledReason(row, 0).isEmpty());
    QStringList captions;
    // The same callback serves two openings, so it enables the package only if it is not enabled
    // yet and notes what it finds before changing anything.
    m_runDialog = [&](QDialog& shown) {
        auto& dialog = dynamic_cast<TfrmExtension&>(shown);
        captions.append(dialog.windowTitle());
        // With another number of packages the steps below would act on the wrong one. Rejecting
        // leaves the list of captions short, and the comparison after the run fails.
        if (dialog.packages().size() != 1)
            return int(QDialog::Rejected);
        if (!dialog.packages()[0].Enabled)
            dialog.tvExtEditValueChanged(0, true);
        enterAdvanced(dialog);
        captions.append(dialog.pcExt()->tabText(dialog.pcExt()->indexOf(dialog.tsAdvanced())));
        VerticalGrid* settings = dialog.dgProj();
        // Noted before the edit: the default 5 on the first opening, the stored 7 on the second.
        captions.append(VerticalGrid::valueText(settings->findRow("Stars")));
        // A field of the current table can be chosen.
        if (VerticalGrid::editor(settings->findRow("Source")).items.contains(QStringLiteral("CustomerID")))
            settings->setValue(settings->findRow("Source"), QStringLiteral("CustomerID"));
        settings->setValue(settings->findRow("Stars"), 7);
        return int(QDialog::Accepted);
    };
    // Runs the dialog through m_runDialog and stores its result in the field before it returns.
    grid->pressButton(row, 0);
    // Settings nobody chose, here "Colour" and "Half", are stored as null and not left out.
    const QString settings =
        R"({"name":"rating-tag","Stars":7,"Colour":null,"Half":null,"Source":"CustomerID"})";
    const auto field = m_form->GetCurrentField();
    QCOMPARE(field.GetV(QStringLiteral("FldViewTemplate")).toString(), settings);
    // Besides the settings, the package's template code is stored as a custom script under this
    // address, which names the table and the field.
    const qelvo20::client::ScriptAddress key{"Template", "Field", "ViewTemplate", "", "Orders", "Amount"};
    QCOMPARE(fen().GetCustomScript(key), QStringLiteral("<span class=\"rating\"></span>"));
    QCOMPARE(captions, (QStringList{"Custom View Tags - Rating", "Settings", "5"}));

    // Opened again: the stored settings choose the package and fill the grid.
    captions.clear();
    grid->pressButton(row, 0);
    QCOMPARE(captions, (QStringList{"Custom View Tags - Rating", "Settings", "7"}));
    QCOMPARE(field.GetV(QStringLiteral("FldViewTemplate")).toString(), settings);

    // OK without showing the settings keeps them.
    m_runDialog = [](QDialog&) { return int(QDialog::Accepted); };
    grid->pressButton(row, 0);
    QCOMPARE(field.GetV(QStringLiteral("FldViewTemplate")).toString(), settings);
}

void TestExtensions::descriptionPage()
{
    // One package id contains "../../". Used in a file name it could place the page at this path,
    // so a leftover file is removed first and the last check looks for a new one.
    QString outside = QDir::tempPath() + QStringLiteral("/escaped.html");
    QFile::remove(outside);
    // The style sheet has to be in the working folder before a page is made, since its text is
    // copied into the page.
    QDir(m_workingFolder).mkpath(QStringLiteral("themes/preview"));
    QFile css(m_workingFolder + QStringLiteral("themes/preview/bootstrap-reboot.min.css"));
    QVERIFY(css.open(QIODevice::WriteOnly));
    css.write("body{margin:0}");
    css.close();
    TfrmExtension dialog(*m_form);
    RecordingBrowser* browser = nullptr;
    // Set before FormShow(), so the dialog makes this browser and not a real one. The dialog owns
    // it, and the test keeps a plain pointer that is valid as long as the dialog.
    dialog.createBrowser = [&browser](QWidget*) -> std::unique_ptr<PreviewBrowser> {
        auto made = std::make_unique<RecordingBrowser>();
        browser = made.get();
        return made;
    };
    dialog.FormShow();
    // The browser is expected after a change to the description page, so another page is shown
    // first to make sure that there is a change.
    dialog.pcExt2()->setCurrentWidget(dialog.tsCode());
    dialog.pcExt2()->setCurrentWidget(dialog.tsDesc());
    QVERIFY(browser);
    for (const QString& id : {QStringLiteral("../../escaped"), dateLite}) {
        dialog.setCurrentPackage(packageIndex(dialog, id));
        // The page may appear only after events have run, so the comparison is repeated for a
        // while. The file name is built from the package's index and not from its id.
        QTRY_COMPARE(QFileInfo(dialog.descriptionFile()).fileName(),
                     QStringLiteral("tavrin%1.html").arg(packageIndex(dialog, id)));
        QCOMPARE(browser->visited.last(), QUrl::fromLocalFile(dialog.descriptionFile()));
        // Pages of both packages have to lie in the folder of the first one visited, whatever
        // their ids contain.
        QCOMPARE(QFileInfo(dialog.descriptionFile()).absolutePath(),
                 QFileInfo(browser->visited.first().toLocalFile()).absolutePath());
        QFile page(dialog.descriptionFile());
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        QVERIFY(html.contains("<style>body{margin:0}</style>"));
        QVERIFY(!html.contains("<script"));
    }
    QVERIFY(!QFileInfo::exists(outside));
}

// The dialogs are widgets, so this main creates a full application object, unlike a main without a
// GUI.
QTEST_MAIN(TestExtensions)
#include "tst_extensions.moc"
