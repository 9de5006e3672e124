// The commands that run the settings dialog, through the window's own engine (registered and
// created by class id) on a SQLite database made here and loaded with the Database tab's Connect:
// custom fields from the tree and the fields grid, custom files, and copying table and field
// settings, checked in the engine, in the pane and in the saved project file. The dialogs are
// answered by a runner that fills the rows and presses OK as a person would.

#include "../tab/tabfixture.h"

#include "tests/engine/comenginetest.h"

#include "app/fieldsgridarea.h"
#include "app/frmsetting.h"
#include "app/utilities.h"
#include "database/data/dmunidac.h"
#include "database/pane/clientobjecttreeengine.h"
#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "database/pane/settingcommands.h"
#include "database/pane/treefinders.h"
#include "engine/client/comenginefactory.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;
using widgets::VerticalGrid;
namespace cet = comenginetest;

namespace {

// The engine as the window has it, with the calls of the custom-field dialog recorded.
class RecordingEngine : public ClientObjectTreeEngine
{
public:
    using ClientObjectTreeEngine::ClientObjectTreeEngine;
    // Entries are added before the call is forwarded, so a call the engine refuses is recorded
    // too. An entry reads like "rename customers Greeting Salutation". The texts are put in with
    // one arg call, so a percent sign within an expression is not taken for a placeholder.
    QStringList calls;
    bool ChangeCustomField(const QString& table, const QString& field, const QString& sql) override
    {
        calls << QStringLiteral("change %1 %2 %3").arg(table, field, sql);
        return ClientObjectTreeEngine::ChangeCustomField(table, field, sql);
    }
    bool RenameCustomField(const QString& table, const QString& oldName, const QString& newName) override
    {
        calls << QStringLiteral("rename %1 %2 %3").arg(table, oldName, newName);
        return ClientObjectTreeEngine::RenameCustomField(table, oldName, newName);
    }
    bool LoadCustomField(const QString& table, const QString& field, const QString& sql) override
    {
        calls << QStringLiteral("load %1 %2 %3").arg(table, field, sql);
        return ClientObjectTreeEngine::LoadCustomField(table, field, sql);
    }
};

// One answer of a dialog: the rows to fill (by name, or a child of the target row by caption),
// then OK; a refused OK is recorded and the dialog cancelled.
struct Answer
{
    // Filled in list order. A row that hangs below the target table, such as city in the field
    // copy, therefore comes after the entry that chooses the table.
    QList<std::pair<QString, QVariant>> rows;
    // The rows are still filled before the dialog is cancelled, which lets a test prove that
    // edited values are thrown away.
    bool cancel = false;
};

} // namespace

// Runs each settings command against a freshly built database and project. init makes the tables,
// connects through the tab, swaps the pane's engine for the recording one and installs a dialog
// runner. A test then selects an object, queues answers and calls a command; the command opens its
// dialog, the runner takes the next answer, and the outcome is read from the engine, the tree, the
// grids or the saved file. Answers must be queued before the command that uses them, because a
// dialog that finds none is cancelled.
class TestSettingCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void addCustomFieldSavedAndReopened();
    void editCustomField_data();
    void editCustomField();
    void deleteCustomFields();
    void multiSelectMenu();
    void setFieldProperties();
    void customFiles();
    void copySettings();

private:
    void runSql(const QString& sql);
    // Queues one answer for one dialog; answers are used up in the order they were added.
    void answer(const Answer& next) { m_answers.append(next); }
    void selectNode(const QString& group, const QString& object, const QString& field = {});
    QTreeWidgetItem* objectNode(const QString& group, const QString& object) const;
    QStringList childTexts(QTreeWidgetItem* node) const;
    QString saveAndRead();

    std::unique_ptr<ComEngineFactory> m_factory;
    TabFixture m_fixture;
    // Shared with the pane, so the calls that commands make through the pane are recorded where
    // the test can read them.
    std::shared_ptr<RecordingEngine> m_engine;
    // Emptied by init, so an answer left unused by one test cannot reach a dialog of the next.
    QList<Answer> m_answers;
    QStringList m_refusals; // the captions of dialogs whose OK was refused
    QString m_scratch;
    QString m_database;
};

void TestSettingCommands::initTestCase()
{
    // The tools and libraries are found through a folder that the test run supplies; an empty path
    // means the program was started without it.
    QVERIFY2(!cet::binFolder().isEmpty(), "run through ctest");
    const cet::ToolRun registration = cet::registerServer();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    // The schema reader is registered separately from the engine. Both must be in place before the
    // first connect, which creates the engine by class id and loads the tables through the reader.
    const cet::ToolRun reader = cet::registerSchemaReader();
    QVERIFY2(reader.exitCode == 0, qPrintable(reader.errors));
    m_scratch = cet::scratchFolder();
    m_database = m_scratch + QStringLiteral("/commands.db");
    m_factory = std::make_unique<ComEngineFactory>();
}

// Changes the database over a connection of its own, bypassing the engine. The connection is
// closed before returning, so it does not stay open beside the one the engine makes.
void TestSettingCommands::runSql(const QString& sql)
{
    TdmUniDac dm;
    dm.Open(QStringLiteral("SQLite"), {}, {}, {}, {}, m_database, {}, {}, {}, {}, {}, {}, {}, {}, {});
    dm.UniQuery1.execute(sql);
    dm.Close();
}

void TestSettingCommands::init()
{
    // The form is rebuilt for each test with an engine from the shared factory. hasFen confirms
    // that the engine was really created, since the steps below depend on it.
    m_fixture.reset({"MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"}, m_factory.get());
    QVERIFY(m_fixture.form->state().hasFen());
    QFile::remove(m_database);
    // Leaves an empty file, which SQLite accepts as a database without tables. The temporary QFile
    // closes at the end of the statement, before runSql opens the same path.
    QFile(m_database).open(QIODevice::WriteOnly);
    runSql(QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT)"));
    // NAME is in capitals here but lower case in customers. The field copy test relies on this
    // difference to prove that names are matched regardless of case.
    runSql(QStringLiteral(
        "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER, total REAL, NAME TEXT)"));
    runSql(QStringLiteral("CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 100"));
    // The kind is chosen before the file is entered, and Connect comes last because it reads both.
    // An empty message list afterwards shows that the database was loaded without complaint.
    m_fixture.select(QStringLiteral("SQLite"));
    m_fixture.tab().FileOpenEdit()->setEditText(m_database);
    m_fixture.area().BtnConnectClick();
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    DatabasePane& pane = DatabasePane::of(*m_fixture.form);
    // Built on the engine that Connect has just loaded, so the recorder works on the same project
    // as the window and only adds the list of calls.
    m_engine = std::make_shared<RecordingEngine>(m_fixture.form->state().fen);
    pane.setEngine(m_engine);
    m_answers.clear();
    m_refusals.clear();
    // Stands in for showing the dialog. True means OK was accepted, and false means the command
    // must treat the dialog as cancelled, whether by choice, for want of an answer or because OK
    // was refused.
    SettingCommands::of(*m_fixture.form).setDialogRunner([this](TfrmSetting& dialog) {
        if (m_answers.isEmpty())
            return false;
        const Answer next = m_answers.takeFirst();
        VerticalGrid& grid = *dialog.vgSetting();
        for (const auto& [name, value] : next.rows) {
            auto* row = grid.findRow(name);
            // The child rows are tried only when no row has the given name. They are read anew for
            // each entry, after earlier entries have been set, so children that appear with the
            // chosen target table can be found.
            for (auto* child : grid.childRows(dialog.rTargetTable()))
                if (!row && VerticalGrid::caption(child) == name)
                    row = child;
            if (!row)
                qFatal("no row %s", qPrintable(name));
            grid.setValue(row, value);
        }
        if (next.cancel)
            return false;
        // Stands for pressing OK. A refusal would keep a real dialog open; here its title is noted
        // and the dialog is cancelled, so the test can continue.
        if (dialog.FormCloseQuery())
            return true;
        m_refusals << dialog.windowTitle();
        return false;
    });
    // Each test starts with no messages, which lets it compare the complete list with what its own
    // commands produced.
    m_fixture.prompter.clear();
}

void TestSettingCommands::cleanup()
{
    // Drops the test's reference before the form goes, so the pane's is the last one and the
    // engine wrapper ends together with the window.
    m_engine.reset();
    m_fixture.form.reset();
}

void TestSettingCommands::cleanupTestCase()
{
    m_factory.reset();
}

// Finds an object below its group in the tree. The node is looked up on each call, because
// commands redraw the tree and an old pointer may no longer be valid.
QTreeWidgetItem* TestSettingCommands::objectNode(const QString& group, const QString& object) const
{
    DatabasePane& pane = DatabasePane::of(*m_fixture.form);
    return FindTreeNode(pane.TreeView1(), pane.groupNode(group), object, false);
}

// Selects the object and then, if a field is given, the field below it. The closing check proves
// that the selection has reached the engine, since the commands work on its current object. With a
// field selected, the current table is still the parent table.
void TestSettingCommands::selectNode(const QString& group, const QString& object, const QString& field)
{
    QTreeWidget* tree = DatabasePane::of(*m_fixture.form).TreeView1();
    QTreeWidgetItem* node = objectNode(group, object);
    QVERIFY2(node, qPrintable(object));
    tree->setCurrentItem(node);
    if (!field.isEmpty()) {
        QTreeWidgetItem* child = FindTreeNode(tree, node, field, false);
        QVERIFY2(child, qPrintable(field));
        tree->setCurrentItem(child);
    }
    QCOMPARE(m_engine->currentTableName(), object);
}

// Returns the captions in tree order. A null node gives an empty list, the same result as a node
// without children.
QStringList TestSettingCommands::childTexts(QTreeWidgetItem* node) const
{
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// Saves the project and returns its text. The old file is removed first, so what is read can only
// come from this save. A failed save or read gives an empty string, which fails the callers'
// checks for contained text. The file is left in place for tests that reopen it.
QString TestSettingCommands::saveAndRead()
{
    const QString file = m_scratch + QStringLiteral("/commands.lum");
    QFile::remove(file);
    if (!m_fixture.form->SaveProjFile(file))
        return {};
    QFile saved(file);
    return saved.open(QIODevice::ReadOnly) ? QString::fromUtf8(saved.readAll()) : QString();
}

void TestSettingCommands::addCustomFieldSavedAndReopened()
{
    SettingCommands& commands = SettingCommands::of(*m_fixture.form);
    selectNode(group::Tables, QStringLiteral("customers"));
    // A refused name keeps the dialog open; an empty expression goes to the engine as ''.
    answer({{{QStringLiteral("FldName"), QStringLiteral("full name")}}});
    commands.dxBarBtnAddCustomFieldClick();
    QCOMPARE(m_refusals, QStringList{QStringLiteral("Add Custom Field")});
    // The blanks around the name and caption are there to be trimmed: " Hello " must be stored as
    // "Hello", and an expression of two blanks counts as empty.
    answer({{{QStringLiteral("FldName"), QStringLiteral(" Greeting ")},
             {QStringLiteral("FldCaption"), QStringLiteral(" Hello ")},
             {QStringLiteral("FldSQL"), QStringLiteral("  ")}}});
    commands.dxBarBtnAddCustomFieldClick();
    // The single entry also proves that the refused name never reached the engine.
    QCOMPARE(m_engine->calls, QStringList{QStringLiteral("load customers Greeting ''")});
    QCOMPARE(m_engine->fieldValue("customers", "Greeting", "FldCaption"), QVariant(QStringLiteral("Hello")));
    // Synchronised with the database, the field stays and shows in the tree.
    QVERIFY(childTexts(objectNode(group::Tables, QStringLiteral("customers")))
                .contains(QStringLiteral("Greeting")));
    QCOMPARE(m_fixture.prompter.messages(),
             QStringList{QStringLiteral("Invalid field name. Please use alphanumeric characters only.")});

    const QString saved = saveAndRead();
    QVERIFY(saved.contains(QStringLiteral("Greeting")));
    m_fixture.form->CloseProj(false);
    m_fixture.form->OpenProjFile(m_scratch + QStringLiteral("/commands.lum"), 0);
    // Read from the engine the pane has after reopening rather than from m_engine, which was made
    // for the project that has been closed.
    ObjectTreeEngine& reopened = *DatabasePane::of(*m_fixture.form).engine();
    QCOMPARE(reopened.fieldValue("customers", "Greeting", "FldSQL"), QVariant(QStringLiteral("''")));
    QCOMPARE(reopened.fieldValue("customers", "Greeting", "FldCaption"), QVariant(QStringLiteral("Hello")));
}

void TestSettingCommands::editCustomField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<QString>("sqlAfter");
    // Only the difference from the stored field may reach the engine: a new name with an unchanged
    // expression gives one rename and no change call.
    QTest::newRow("name only") << "Salutation"
                               << "'Hi ' || name" << QStringList{"rename customers Greeting Salutation"}
                               << "Salutation"
                               << "'Hi ' || name";
    // The blanks around the expression are trimmed before the call, so both the recorded text and
    // the stored one are "upper(name)".
    QTest::newRow("expression only") << "Greeting"
                                     << " upper(name) "
                                     << QStringList{"change customers Greeting upper(name)"} << "Greeting"
                                     << "upper(name)";
    // Greeting and GREETING differ only in case, yet this must count as a rename, or the new
    // spelling would be lost.
    QTest::newRow("case of the name")
        << "GREETING"
        << "'Hi ' || name" << QStringList{"rename customers Greeting GREETING"} << "GREETING"
        << "'Hi ' || name";
    QTest::newRow("empty expression") << "Greeting"
                                      << "" << QStringList{"change customers Greeting ''"} << "Greeting"
                                      << "''";
    // OK with both values as they were must leave the engine alone, hence the empty list of calls.
    QTest::newRow("nothing changed") << "Greeting"
                                     << "'Hi ' || name" << QStringList{} << "Greeting"
                                     << "'Hi ' || name";
}

void TestSettingCommands::editCustomField()
{
    QFETCH(QString, name);
    QFETCH(QString, sql);
    QFETCH(QStringList, calls);
    QFETCH(QString, fieldAfter);
    QFETCH(QString, sqlAfter);
    // The field is created straight through the engine, so the tree does not know it yet;
    // BrowseData draws it before it can be selected.
    QVERIFY(m_engine->LoadCustomField(QStringLiteral("customers"), QStringLiteral("Greeting"),
                                      QStringLiteral("'Hi ' || name")));
    DatabasePane::of(*m_fixture.form).BrowseData();
    selectNode(group::Tables, QStringLiteral("customers"), QStringLiteral("Greeting"));
    // Creating the field was recorded as a load call, which has to go before the dialog's own
    // calls are compared.
    m_engine->calls.clear();
    answer({{{QStringLiteral("FldName"), name}, {QStringLiteral("FldSQL"), sql}}});
    SettingCommands::of(*m_fixture.form).dxBarBtnEditCustomFieldClick();
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    // The whole list is compared, so an extra call fails the row just as a missing or wrong one
    // does.
    QCOMPARE(m_engine->calls, calls);
    QCOMPARE(m_engine->fieldValue("customers", fieldAfter, "FldSQL"), QVariant(sqlAfter));
    QVERIFY(childTexts(objectNode(group::Tables, QStringLiteral("customers"))).contains(fieldAfter));
}

void TestSettingCommands::deleteCustomFields()
{
    for (const char* field : {"One", "Two", "Three"})
        QVERIFY(m_engine->LoadCustomField(QStringLiteral("customers"), QLatin1String(field),
                                          QStringLiteral("1")));
    DatabasePane::of(*m_fixture.form).BrowseData();
    SettingCommands& commands = SettingCommands::of(*m_fixture.form);

    // From the tree: without a question.
    selectNode(group::Tables, QStringLiteral("customers"), QStringLiteral("Three"));
    commands.dxBarBtnDeleteCustomFieldClick();
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    // The lookup yields no value for a field that does not exist, which is how the test tells a
    // deleted field from one with an empty value.
    QVERIFY(!m_engine->fieldValue("customers", "Three", "FldName"));
    QVERIFY(!childTexts(objectNode(group::Tables, QStringLiteral("customers")))
                 .contains(QStringLiteral("Three")));

    // From the grid: one question for all selected rows; Cancel keeps them.
    selectNode(group::Tables, QStringLiteral("customers"));
    QTreeWidget* grid = m_fixture.form->fieldsGrid().tlFields();
    grid->clearSelection();
    for (const QString& field : {QStringLiteral("One"), QStringLiteral("Two")})
        grid->findItems(field, Qt::MatchExactly).value(0)->setSelected(true);
    // The refused question must leave the rows selected as well as the fields in place, because
    // the second click works on the same selection.
    m_fixture.prompter.answerButton(DlgButton::Cancel);
    commands.dxBarBtnDeleteCustomFieldsClick();
    QVERIFY(m_engine->fieldValue("customers", "One", "FldName"));
    m_fixture.prompter.answerButton(DlgButton::Ok);
    commands.dxBarBtnDeleteCustomFieldsClick();
    // Two questions for two clicks: one per command, not one per field, and none from the earlier
    // deletion in the tree.
    QCOMPARE(m_fixture.prompter.messages(),
             QStringList(2, QStringLiteral("Delete selected Custom Field(s)?")));
    // The engine and the tree are compared separately, since a field could be gone from one and
    // still be listed in the other.
    QCOMPARE(m_engine->fieldNames(QStringLiteral("customers")), (QStringList{"id", "name", "city"}));
    QCOMPARE(childTexts(objectNode(group::Tables, QStringLiteral("customers"))),
             (QStringList{"id", "name", "city"}));
}

void TestSettingCommands::multiSelectMenu()
{
    QVERIFY(
        m_engine->LoadCustomField(QStringLiteral("customers"), QStringLiteral("One"), QStringLiteral("1")));
    QVERIFY(
        m_engine->LoadCustomField(QStringLiteral("customers"), QStringLiteral("Two"), QStringLiteral("2")));
    DatabasePane::of(*m_fixture.form).BrowseData();
    selectNode(group::Tables, QStringLiteral("customers"));
    FieldsGridArea& fields = m_fixture.form->fieldsGrid();
    QTreeWidget* grid = fields.tlFields();
    // Selects the given rows, opens the menu and sums up its state as two letters: E when Edit is
    // enabled, D when Delete is, and a dash for each that is not. "-D" for One and Two means that
    // several custom fields can be deleted together but not edited. One with name gives "--",
    // because name is a column of the database.
    const auto enabled = [&](const QStringList& selected) {
        grid->clearSelection();
        for (const QString& field : selected)
            grid->findItems(field, Qt::MatchExactly).value(0)->setSelected(true);
        fields.FieldGridMultiSelectPopupMenuPopup();
        return QStringLiteral("%1%2").arg(fields.dxBarBtnEditACustomField()->isEnabled() ? "E" : "-",
                                          fields.dxBarBtnDeleteCustomFields()->isEnabled() ? "D" : "-");
    };
    QCOMPARE(enabled({}), QStringLiteral("--"));
    QCOMPARE(enabled({"One"}), QStringLiteral("ED"));
    QCOMPARE(enabled({"One", "Two"}), QStringLiteral("-D"));
    QCOMPARE(enabled({"One", "name"}), QStringLiteral("--"));

    // Edit from the grid's menu edits the current field.
    enabled({"Two"});
    m_engine->setCurrentField(QStringLiteral("customers"), QStringLiteral("Two"));
    // Only the expression is filled in. The name row keeps what the dialog put there, so the field
    // is still called Two afterwards.
    answer({{{QStringLiteral("FldSQL"), QStringLiteral("3")}}});
    fields.dxBarBtnEditACustomField()->trigger();
    QCOMPARE(m_engine->fieldValue("customers", "Two", "FldSQL"), QVariant(QStringLiteral("3")));
}

void TestSettingCommands::setFieldProperties()
{
    const QString working = m_scratch + QStringLiteral("/working/");
    QDir().mkpath(working + QStringLiteral("src"));
    // The test writes a small definition of its own, so the rows in the dialog do not depend on an
    // installed one. It must be closed before the dialog opens, so that its contents are on disk.
    QFile definition(working + QStringLiteral("src/field.xml"));
    QVERIFY(definition.open(QIODevice::WriteOnly));
    definition.write(R"(<?xml version="1.0"?>
<vy-setting name="Field Properties">
  <section name="Common">
    <setting name="Caption" id="FldCaption"/>
    <setting name="Column width" id="FldColumnWidth" type="INTEGER" min="0"/>
    <setting name="Required" id="FldReq" type="Boolean"/>
  </section>
  <section name="Search">
    <setting name="Quick search" id="FldBasicSearch" type="Boolean"/>
  </section>
</vy-setting>
)");
    definition.close();
    // The folder ends in a slash because file names are appended to it directly.
    m_fixture.form->state().workingFolder = working;
    // A width of 7 is stored first so that the later 0 can only come from the emptied row. NAME is
    // marked as required to show that a field outside the selection is not touched.
    QVERIFY(m_engine->setFieldValue("orders", "total", "FldColumnWidth", 7));
    QVERIFY(m_engine->setFieldValue("orders", "NAME", "FldReq", true));
    selectNode(group::Tables, QStringLiteral("orders"));
    FieldsGridArea& fields = m_fixture.form->fieldsGrid();
    QTreeWidget* grid = fields.tlFields();
    grid->clearSelection();
    // Three of the four columns are selected; NAME is left out on purpose and checked at the end.
    for (const QString& field :
         {QStringLiteral("id"), QStringLiteral("customer_id"), QStringLiteral("total")})
        grid->findItems(field, Qt::MatchExactly).value(0)->setSelected(true);
    fields.FieldGridMultiSelectPopupMenuPopup();
    QVERIFY(fields.dxBarBtnSetFieldProp()->isEnabled());

    // Cancel writes nothing; OK writes the changed rows (an emptied integer as 0) to the three fields.
    answer({{{QStringLiteral("FldCaption"), QStringLiteral("Cancelled")}}, true});
    fields.dxBarBtnSetFieldProp()->trigger();
    QVERIFY(m_engine->fieldValue("orders", "id", "FldCaption") != QVariant(QStringLiteral("Cancelled")));
    // The Required row is not filled in, so it counts as unchanged and must not be written to the
    // selected fields.
    answer({{{QStringLiteral("FldCaption"), QStringLiteral("Shown")},
             {QStringLiteral("FldColumnWidth"), QString()},
             {QStringLiteral("FldBasicSearch"), QStringLiteral("True")}}});
    fields.dxBarBtnSetFieldProp()->trigger();
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    for (const char* field : {"id", "customer_id", "total"}) {
        QCOMPARE(m_engine->fieldValue("orders", field, "FldCaption")->toString(), QStringLiteral("Shown"));
        QCOMPARE(m_engine->fieldValue("orders", field, "FldColumnWidth")->toInt(), 0);
        QVERIFY(TextToBool(m_engine->fieldValue("orders", field, "FldBasicSearch")->toString()));
        QVERIFY(!TextToBool(m_engine->fieldValue("orders", field, "FldReq")->toString()));
        // The grid has to show the new values without being loaded again by the test: for total
        // the width goes from 7 to 0 in both the engine and the row.
        QTreeWidgetItem* row = grid->findItems(QLatin1String(field), Qt::MatchExactly).value(0);
        QCOMPARE(row->text(fields.column(FieldColumn::colCaption)), QStringLiteral("Shown"));
        QCOMPARE(row->text(fields.column(FieldColumn::colWidth)), QStringLiteral("0"));
    }
    // The field left out of the selection keeps its values.
    QVERIFY(m_engine->fieldValue("orders", "NAME", "FldCaption")->toString() != QStringLiteral("Shown"));
    QVERIFY(TextToBool(m_engine->fieldValue("orders", "NAME", "FldReq")->toString()));
}

void TestSettingCommands::customFiles()
{
    SettingCommands& commands = SettingCommands::of(*m_fixture.form);
    DatabasePane& pane = DatabasePane::of(*m_fixture.form);
    // Refused: a view's name, then a path outside the site; the third answer is taken.
    answer({{{QStringLiteral("FileName"), QStringLiteral("BIG_ORDERS")}}});
    commands.dxBarBtnAddFileClick();
    answer({{{QStringLiteral("FileName"), QStringLiteral("Extra")},
             {QStringLiteral("OutputFolder"), QStringLiteral("../up")}}});
    commands.dxBarBtnAddFileClick();
    // Both attempts were refused under the same title, and the check after it shows that the
    // second one, whose name was valid, left no object behind.
    QCOMPARE(m_refusals, QStringList(2, QStringLiteral("Custom File")));
    QVERIFY(!m_engine->tableExists(QStringLiteral("Extra")));
    answer({{{QStringLiteral("FileName"), QStringLiteral(" Extra ")},
             {QStringLiteral("Caption"), QStringLiteral(" Extra page ")},
             {QStringLiteral("IncludeFiles"), QStringLiteral("True")},
             {QStringLiteral("OutputFolder"), QStringLiteral("pages/extra")}}});
    commands.dxBarBtnAddFileClick();
    // A custom file is kept among the engine's tables and told apart by its report type, which is
    // why the table functions are used to read it.
    QCOMPARE(m_engine->tableText(QStringLiteral("Extra"), QStringLiteral("TblReportType")),
             QStringLiteral("custom"));
    QCOMPARE(m_engine->tableText(QStringLiteral("Extra"), QStringLiteral("TblCaption")),
             QStringLiteral("Extra page"));
    QCOMPARE(m_engine->tableText(QStringLiteral("Extra"), QStringLiteral("OutputFolder")),
             QStringLiteral("pages/extra"));
    QVERIFY(m_engine->tableFlag(QStringLiteral("Extra"), QStringLiteral("IncludeFiles")));
    // The new file becomes the current item by itself. The edits below rely on this, as they
    // select nothing first.
    QCOMPARE(pane.TreeView1()->currentItem(), objectNode(group::CustomFiles, QStringLiteral("Extra")));
    QVERIFY(m_fixture.form->state().projectObjects.contains(QStringLiteral("Extra")));

    // Edit: a change of case renames everywhere; the include switch shows the object's value.
    answer({{{QStringLiteral("FileName"), QStringLiteral("EXTRA")},
             {QStringLiteral("IncludeFiles"), QStringLiteral("False")}}});
    commands.dxBarBtnEditFileClick();
    QCOMPARE(m_engine->tableText(QStringLiteral("EXTRA"), QStringLiteral("TblName")),
             QStringLiteral("EXTRA"));
    QVERIFY(!m_engine->tableFlag(QStringLiteral("EXTRA"), QStringLiteral("IncludeFiles")));
    // Exactly one child is expected in the tree and in the grid, so an entry left under the old
    // spelling would be noticed.
    QCOMPARE(childTexts(pane.groupNode(group::CustomFiles)), QStringList{QStringLiteral("EXTRA")});
    QCOMPARE(childTexts(pane.groupRow(group::CustomFiles)), QStringList{QStringLiteral("EXTRA")});
    // The lookup with "extra" ignores case, so finding an entry proves little; the stored spelling
    // has to be read back to see that it was renamed.
    QCOMPARE(m_fixture.form->state().projectObjects.nameAt(
                 m_fixture.form->state().projectObjects.indexOf(QStringLiteral("extra"))),
             QStringLiteral("EXTRA"));
    // A new name and back: the renamed file stays the current object once the dialog has gone.
    for (const QString& name : {QStringLiteral("Extra2"), QStringLiteral("EXTRA")}) {
        answer({{{QStringLiteral("FileName"), name}}});
        commands.dxBarBtnEditFileClick();
        QCOMPARE(pane.currentTableName(), name);
    }
    // A refused path leaves the stored values as they were.
    answer({{{QStringLiteral("Caption"), QStringLiteral("Changed")},
             {QStringLiteral("OutputFolder"), QStringLiteral("/etc")}}});
    commands.dxBarBtnEditFileClick();
    QCOMPARE(m_engine->tableText(QStringLiteral("EXTRA"), QStringLiteral("TblCaption")),
             QStringLiteral("Extra page"));
    QCOMPARE(m_engine->tableText(QStringLiteral("EXTRA"), QStringLiteral("OutputFolder")),
             QStringLiteral("pages/extra"));

    // Delete: only an explicit Yes.
    pane.TreeView1()->setCurrentItem(objectNode(group::CustomFiles, QStringLiteral("EXTRA")));
    // Earlier messages are dropped so that the list below holds just the two questions, one for No
    // and one for Yes.
    m_fixture.prompter.clear();
    m_fixture.prompter.answerButton(DlgButton::No);
    commands.dxBarBtnDeleteFileClick();
    QVERIFY(m_engine->tableExists(QStringLiteral("EXTRA")));
    m_fixture.prompter.answerButton(DlgButton::Yes);
    commands.dxBarBtnDeleteFileClick();
    QCOMPARE(m_fixture.prompter.messages(),
             QStringList(2, QStringLiteral("Are you sure you want to delete 'EXTRA'?")));
    // A deleted file must disappear from the engine, the tree, the grid and the project's list of
    // objects, so each is checked on its own.
    QVERIFY(!m_engine->tableExists(QStringLiteral("EXTRA")));
    QCOMPARE(childTexts(pane.groupNode(group::CustomFiles)), QStringList{});
    QCOMPARE(childTexts(pane.groupRow(group::CustomFiles)), QStringList{});
    QVERIFY(!m_fixture.form->state().projectObjects.contains(QStringLiteral("EXTRA")));
}

void TestSettingCommands::copySettings()
{
    SettingCommands& commands = SettingCommands::of(*m_fixture.form);
    // Set only on orders, so finding 4 on customers later can come only from the copy.
    QVERIFY(m_engine->setTableValue(QStringLiteral("orders"), QStringLiteral("TblExtSearchFldPerRow"), 4));
    qelvo20::client::EngineFields orderFields =
        m_fixture.form->state().fen.Project().DB().TableItem(QStringLiteral("orders")).Fields();
    // The titles are given to id and NAME, whose counterparts in customers are id and name. One
    // pair matches exactly and the other only when case is ignored.
    orderFields.Item(QStringLiteral("id")).setFldTitle(QStringLiteral("Order number"));
    orderFields.Item(QStringLiteral("NAME")).setFldTitle(QStringLiteral("Label"));

    // Table settings: both combos offer the loaded objects with an empty entry first; No still copies.
    answer({{{QStringLiteral("rSourceTable"), QStringLiteral("orders")},
             {QStringLiteral("rTargetTable"), QStringLiteral("customers")}}});
    // The question concerns events and scripts alone. No leaves those out but does not cancel the
    // copy of the settings.
    m_fixture.prompter.answerButton(DlgButton::No);
    commands.dxBarBtnCopyTableSettingsClick();
    QCOMPARE(m_engine->tableValue(QStringLiteral("customers"), QStringLiteral("TblExtSearchFldPerRow")),
             QVariant(4));

    // Field settings: target fields preset to the source field of the same name, ignoring case.
    answer({{{QStringLiteral("rSourceTable"), QStringLiteral("orders")},
             {QStringLiteral("rTargetTable"), QStringLiteral("customers")},
             {QStringLiteral("city"), QStringLiteral("total")}}});
    commands.dxBarBtnCopyFieldSettingsClick();
    // Reads a title from customers. The result is used without a test for a missing value, so the
    // field must exist.
    const auto title = [this](const char* field) {
        return m_engine
            ->fieldValue(QStringLiteral("customers"), QLatin1String(field), QStringLiteral("FldTitle"))
            ->toString();
    };
    QCOMPARE(title("id"), QStringLiteral("Order number"));
    QCOMPARE(title("name"), QStringLiteral("Label"));
    // The one question comes from the table copy; the field copy adds no message of its own.
    QCOMPARE(m_fixture.prompter.messages(),
             QStringList{
                 QStringLiteral("Do you want to copy server events and client scripts also? If yes, make "
                                "sure you check if your code also works for the new table after copying.")});

    // A copy the engine refuses says why.
    m_fixture.prompter.clear();
    // There is no object called gone, so the engine refuses the copy after the question has been
    // answered.
    answer({{{QStringLiteral("rSourceTable"), QStringLiteral("gone")},
             {QStringLiteral("rTargetTable"), QStringLiteral("customers")}}});
    m_fixture.prompter.answerButton(DlgButton::Yes);
    commands.dxBarBtnCopyTableSettingsClick();
    // The question comes first and the engine's error second. The error is shown trimmed, so the
    // engine's text is trimmed before the comparison.
    QCOMPARE(m_fixture.prompter.messages().size(), 2);
    QCOMPARE(m_fixture.prompter.messages().at(1), m_engine->ProjErr().trimmed());
    QVERIFY(m_engine->ProjErr().contains(QStringLiteral("gone")));

    // Both survive the project file.
    const QString saved = saveAndRead();
    QVERIFY(saved.contains(QStringLiteral("Order number")));
    m_fixture.form->CloseProj(false);
    m_fixture.form->OpenProjFile(m_scratch + QStringLiteral("/commands.lum"), 0);
    // Taken from the pane again, because the checks must read the reopened project and not the one
    // that was closed.
    ObjectTreeEngine& reopened = *DatabasePane::of(*m_fixture.form).engine();
    QCOMPARE(reopened.tableValue(QStringLiteral("customers"), QStringLiteral("TblExtSearchFldPerRow")),
             QVariant(4));
    // The title on name was itself copied from NAME, so this shows that a copied value is saved
    // like one entered directly.
    QCOMPARE(reopened.fieldValue("customers", "name", "FldTitle"), QVariant(QStringLiteral("Label")));
}

QTEST_MAIN(TestSettingCommands)
#include "tst_settingcommands.moc"
