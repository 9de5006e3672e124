// The grids on schemas read by the real schema reader through the engine: MariaDB's ENUM, SET and YEAR
// columns may not be keys, an INT column may; on SQLite a table that is not loaded loads on the first
// click, and one dropped from the file since shows the engine's error and changes nothing. Pictures
// of both tabs are written to the scratch folder.

#include "../database/pane/panetestsupport.h"
#include "liveprojects.h"

#include "app/fieldsgridarea.h"
#include "app/tablesgridarea.h"
#include "database/pane/treefinders.h"
#include "widgets/bandedtreegrid.h"

#include <QImage>
#include <QTabWidget>

using namespace tavrin;
using schematest::Kind;

// Each test makes its own database, has the engine read it, drives a pane window inside an inner
// block and lets go of the project last. Only the factory is shared between the tests.
class TestGridsLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mariaDbKeyCells();
    void sqliteLoadsOnFirstClick();

private:
    qelvo20::client::EngineApp load(const schematest::TestDatabase& database);
    // Set in initTestCase and released in cleanupTestCase. load() dereferences it, so it may be
    // called only between the two.
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
};

void TestGridsLive::initTestCase()
{
    // An empty text means the libraries are registered. Otherwise initTestCase fails and Qt Test
    // runs none of the tests, so no test meets a null factory.
    const QString failure = liveprojects::registerLibraries();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
}

void TestGridsLive::cleanupTestCase()
{
    m_factory.reset();
}

qelvo20::client::EngineApp TestGridsLive::load(const schematest::TestDatabase& database)
{
    return liveprojects::load(*m_factory, database);
}

void TestGridsLive::mariaDbKeyCells()
{
    const auto server = schematest::serverFor(Kind::MariaDB);
    if (!server) {
        // Kept in a variable because QFAIL and QSKIP take a bare character pointer. Without a
        // server the test fails under CI, where one is expected, and is skipped elsewhere; QFAIL
        // returns, so the skip is not reached after it.
        const QByteArray message = missingServerMessage("MariaDB", "TAVRIN_TEST_* variables");
        if (testRunsUnderCi())
            QFAIL(message.constData());
        QSKIP(message.constData());
    }
    schematest::TestDatabase database(Kind::MariaDB, *server);
    database.run({QStringLiteral("CREATE TABLE kinds (id INT AUTO_INCREMENT PRIMARY KEY, mode ENUM('a','b'), "
                                 "tags SET('x','y'), yr YEAR, num INT, body TEXT)")});
    qelvo20::client::EngineApp fen = load(database);
    QVERIFY(fen.DBCnt() > 0);
    {
        // The window and the tree engine live only in this block, so both are gone before the
        // project is released below it.
        panetest::PaneWindow window(std::make_shared<ClientObjectTreeEngine>(fen));
        window.pane->BrowseData();
        FieldsGridArea& fields = window.form->fieldsGrid();
        fields.ShowFieldGrid(QStringLiteral("kinds"), true);
        QTreeWidget* grid = fields.tlFields();
        QStringList keys;
        // Collects name=cell pairs, so one comparison checks the cells, the set of fields and
        // their order.
        for (int index = 0; index < grid->topLevelItemCount(); ++index)
            keys.append(grid->topLevelItem(index)->text(0) + u'=' +
                        grid->topLevelItem(index)->text(fields.column(FieldColumn::colPrimaryKey)));
        // id is the key. num could be one and shows False, while the ENUM, SET, YEAR and TEXT
        // columns stay empty because they may not be keys.
        QCOMPARE(keys, (QStringList{"id=True", "mode=", "tags=", "yr=", "num=False", "body="}));
    }
    fen = {};
}

void TestGridsLive::sqliteLoadsOnFirstClick()
{
    // SQLite needs no server, so a default TestServer is enough and this test is not skipped.
    schematest::TestDatabase database(Kind::SQLite, TestServer{});
    database.run({QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, label TEXT)"),
                  QStringLiteral("CREATE TABLE parts (id INTEGER PRIMARY KEY, code TEXT)")});
    qelvo20::client::EngineApp fen = load(database);
    QVERIFY(fen.DBCnt() > 0);
    {
        auto engine = std::make_shared<ClientObjectTreeEngine>(fen);
        panetest::PaneWindow window(engine);
        window.pane->BrowseData();
        // Both tables are unloaded first, otherwise the click would find them in memory and the
        // loading path would not run.
        QVERIFY(engine->UnLoadTable(QStringLiteral("items")));
        QVERIFY(engine->UnLoadTable(QStringLiteral("parts")));
        TablesGridArea& grid = window.form->tablesGrid();
        const int view = grid.column(TableColumn::colTableView);
        QTreeWidgetItem* items = FindTreeListNode(grid.tlTables(), QStringLiteral("items"), nullptr);
        // This row is still used after the clicks, which holds only as long as a click updates the
        // tree's rows in place and does not rebuild them.
        QTreeWidgetItem* parts = FindTreeListNode(grid.tlTables(), QStringLiteral("parts"), nullptr);
        QVERIFY(items && parts);

        // The table that is not clicked is made current, so the later check can tell that loading
        // items did not move the current table.
        engine->setCurrentTable(QStringLiteral("parts"));
        const bool viewBefore = engine->tableFlag(QStringLiteral("items"), QStringLiteral("TblView"));
        grid.tlTablesMouseUp(items, view);
        QVERIFY(window.prompter.asked().isEmpty());
        QVERIFY(engine->TableLoaded(QStringLiteral("items")));
        // One click both loads the table and toggles the flag, hence the comparison with the
        // opposite of the value read before it.
        QCOMPARE(engine->tableFlag(QStringLiteral("items"), QStringLiteral("TblView")), !viewBefore);
        QCOMPARE(engine->currentTableName(), QStringLiteral("parts"));

        // A table dropped from the file since: the engine's error, no change, the current table kept.
        database.run({QStringLiteral("DROP TABLE parts")});
        engine->setCurrentTable(QStringLiteral("items"));
        // parts has stayed unloaded since the start, so the click must read it from the file. The
        // flag and the cell are noted first to show that the failed load leaves both as they were.
        const bool partsView = engine->tableFlag(QStringLiteral("parts"), QStringLiteral("TblView"));
        const QString cell = parts->text(view);
        grid.tlTablesMouseUp(parts, view);
        QCOMPARE(window.prompter.messages(MsgKind::Error).size(), 1);
        // The wording belongs to the engine, so the test asks only that there is some.
        QVERIFY(!window.prompter.messages(MsgKind::Error).constFirst().isEmpty());
        QCOMPARE(engine->tableFlag(QStringLiteral("parts"), QStringLiteral("TblView")), partsView);
        QCOMPARE(parts->text(view), cell);
        QCOMPARE(engine->currentTableName(), QStringLiteral("items"));

        // Both tabs as a user sees them, bands above the captions.
        window.form->tablesGrid().ShowTableGrid();
        window.form->resize(1400, 700);
        window.form->show();
        // Waits until the window is on screen, so the pictures show it laid out at the size set
        // above.
        QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));
        const QDir scratch(panetest::scratchFolder());
        QVERIFY(window.form->grab().toImage().save(scratch.filePath(QStringLiteral("grids_tables.png"))));
        FieldsGridArea& fields = window.form->fieldsGrid();
        fields.ShowFieldGrid(QStringLiteral("items"), true);
        // The Fields tab is made visible before it is selected, since a hidden tab can't be shown
        // to the user as the current page.
        window.form->PageControl1()->setTabVisible(window.form->PageControl1()->indexOf(fields.TabFields()),
                                                   true);
        window.form->PageControl1()->setCurrentWidget(fields.TabFields());
        QVERIFY(window.form->grab().toImage().save(scratch.filePath(QStringLiteral("grids_fields.png"))));
    }
    fen = {};
}

// Creates the application object that the windows above need.
QTEST_MAIN(TestGridsLive)
#include "tst_gridslive.moc"
