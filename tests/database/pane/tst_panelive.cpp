// End to end: a database of the test's own (SQLite, and on the test servers MariaDB and PostgreSQL)
// loaded by the real engine through the real schema reader, both created by class id, shown in the
// Database pane: its tables and views with the key image on key fields, and the tables grid beside
// it. A picture of the window is left in the test's working folder (pane_<kind>.png).

#include "panetestsupport.h"
#include "schematestsupport.h"

#include "app/databasearea.h"
#include "app/tablesgridarea.h"
#include "database/clientdatabaseengine.h"
#include "database/databasetab.h"
#include "database/dropdowncombobox.h"
#include "database/pane/objecttreeimages.h"
#include "database/pane/treefinders.h"

#include <QAction>
#include <QImage>
#include <QTreeWidget>

using namespace tavrin;
using schematest::connectionOf;
using schematest::Kind;

// Drives the pane from a real database to visible tree nodes. Each test opens a shop database,
// creates an engine from the shared factory, loads the connection into it and puts a pane window
// on top; BrowseData then fills the tree that the checks read. The window lives in an inner block,
// so it and its engine wrappers are destroyed before the test drops its own engine handle, and the
// factory outlives both.
class TestPaneLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadedSchemaShowsInThePane_data();
    void loadedSchemaShowsInThePane();
    void synchronizeTableFromTheMenu();

private:
    // Created once the libraries are registered and shared by the tests; it is released only in
    // cleanupTestCase, after their engines are gone.
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
};

void TestPaneLive::initTestCase()
{
    // Registration reports failure as text, so an empty string means success. Both libraries must
    // be registered before an engine is created, because creation looks classes up by id.
    for (const char* library : {"libqelvo20.so", "libOrlenta.so"}) {
        const QString failure = schematest::registerLibrary(library);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
}

void TestPaneLive::cleanupTestCase()
{
    m_factory.reset();
}

void TestPaneLive::loadedSchemaShowsInThePane_data()
{
    QTest::addColumn<Kind>("kind");
    for (Kind kind : {Kind::SQLite, Kind::MariaDB, Kind::PostgreSQL})
        QTest::newRow(schematest::kindName(kind)) << kind;
}

void TestPaneLive::loadedSchemaShowsInThePane()
{
    QFETCH(Kind, kind);
    const std::unique_ptr<schematest::TestDatabase> database = schematest::openShop(kind);
    // Without a database of this kind there is nothing to load, so the row ends here. The
    // synchronisation test, which needs only SQLite, treats the same null as a failure.
    if (!database)
        return;
    const schematest::Values values = database->values();
    const qelvo20::client::DatabaseConnection connection = connectionOf(values);

    qelvo20::client::EngineApp fen = m_factory->create();
    fen.AddProj(QStringLiteral("Shop"));
    // LoadDB returns only success or failure; the reason has to be read from the project's error
    // text.
    QVERIFY2(fen.LoadDB(connection), qPrintable(fen.Project().ProjErr()));
    {
        panetest::PaneWindow window(std::make_shared<ClientObjectTreeEngine>(fen));
        // Server databases take their name from the Database tab, as after a connect.
        window.form->databaseArea().tab().cbDbName()->setEditText(values.dbName);
        // The tree is filled here from the loaded project, so the node lookups below must come
        // after it.
        window.pane->BrowseData();

        QTreeWidget* tree = window.pane->TreeView1();
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QVERIFY(root);
        QVERIFY(!root->text(0).isEmpty());
        QCOMPARE(nodeImage(root), int(image::Database));
        QTreeWidgetItem* tables = FindTreeNode(tree, root, QStringLiteral("Tables"), false);
        QTreeWidgetItem* views = FindTreeNode(tree, root, QStringLiteral("Views"), false);
        QStringList tableNames;
        for (int index = 0; index < tables->childCount(); ++index) {
            tableNames.append(tables->child(index)->text(0));
            QCOMPARE(nodeImage(tables->child(index)), int(image::Table));
        }
        // Sorted because the order in which a database lists its tables is not part of what is
        // checked.
        tableNames.sort();
        QCOMPARE(tableNames, (QStringList{"customers", "orders"}));
        QCOMPARE(views->childCount(), 1);
        QCOMPARE(views->child(0)->text(0), QStringLiteral("big_orders"));
        QCOMPARE(nodeImage(views->child(0)), int(image::View));

        QTreeWidgetItem* customers = FindTreeNode(tree, tables, QStringLiteral("customers"), false);
        // Each entry joins a field's caption and its image number, so "name 8" is the field name
        // drawn with image 8. The list is left unsorted, which makes the field order part of the
        // check.
        QStringList fields;
        for (int index = 0; index < customers->childCount(); ++index)
            fields.append(customers->child(index)->text(0) + u' ' +
                          QString::number(nodeImage(customers->child(index))));
        QCOMPARE(fields, (QStringList{"id 38", "name 8", "email 8", "notes 8", "born 8"}));
        QTreeWidgetItem* orders = FindTreeNode(tree, tables, QStringLiteral("orders"), false);
        // Only id carries the key image in orders; customer_id is drawn as a plain field although
        // its name also ends in id.
        QCOMPARE(nodeImage(FindTreeNode(tree, orders, QStringLiteral("id"), false)), int(image::KeyField));
        QCOMPARE(nodeImage(FindTreeNode(tree, orders, QStringLiteral("customer_id"), false)),
                 int(image::Field));

        // The same objects must also appear in the grid, and each is looked up from its own
        // group's row, so a view listed under Tables would not satisfy the check.
        QTreeWidget* rows = window.form->tablesGrid().tlTables();
        QVERIFY(FindTreeListNode(rows, QStringLiteral("orders"),
                                 window.pane->groupRow(QStringLiteral("Tables"))));
        QVERIFY(FindTreeListNode(rows, QStringLiteral("big_orders"),
                                 window.pane->groupRow(QStringLiteral("Views"))));

        // The window as a user sees it: the tree open on the customers' fields, the tables grid beside it.
        window.form->FormShow();
        // The start-up that FormShow sets off continues in the event loop, so the test waits for
        // it to end before clearing its messages and arranging the window for the picture.
        QTRY_VERIFY(!window.form->startUpRunning());
        window.prompter.clear();
        customers->setExpanded(true);
        tree->setCurrentItem(tables);
        window.form->resize(1200, 700);
        window.form->show();
        // The grab waits until the window is exposed, so that the picture is taken of a window
        // already laid out at its new size.
        QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));
        const QImage picture = window.form->grab().toImage();
        QVERIFY(!picture.isNull());
        QVERIFY(picture.save(QDir(panetest::scratchFolder())
                                 .filePath(QStringLiteral("pane_%1.png").arg(schematest::kindName(kind)))));
    }
    fen = {};
}

void TestPaneLive::synchronizeTableFromTheMenu()
{
    const std::unique_ptr<schematest::TestDatabase> database = schematest::openShop(Kind::SQLite);
    QVERIFY(database);
    qelvo20::client::EngineApp fen = m_factory->create();
    fen.AddProj(QStringLiteral("Shop"));
    QVERIFY2(fen.LoadDB(connectionOf(database->values())), qPrintable(fen.Project().ProjErr()));
    {
        panetest::PaneWindow window(std::make_shared<ClientObjectTreeEngine>(fen));
        window.form->databaseArea().setDatabaseEngine(std::make_shared<ClientDatabaseEngine>(fen));
        DatabasePane& pane = *window.pane;
        pane.BrowseData();
        QTreeWidget* tree = pane.TreeView1();
        QTreeWidgetItem* tables = FindTreeNode(tree, tree->topLevelItem(0), QStringLiteral("Tables"), false);
        // Runs the menu command once, as a right click on customers would. The messages are
        // cleared first, so each check afterwards sees only those of the latest run. The popup
        // handler comes before the command is tested for being enabled. The Tables node itself is
        // kept between runs; only the table's node is looked up again.
        const auto synchronize = [&] {
            // The table's node, found afresh: a synchronisation redraws it.
            tree->setCurrentItem(FindTreeNode(tree, tables, QStringLiteral("customers"), false));
            window.prompter.clear();
            pane.TreeViewPopupMenuPopup();
            QAction* command = pane.command(QStringLiteral("dxBarBtnSyncTable"));
            QVERIFY(command && command->isEnabled());
            command->trigger();
        };

        synchronize();
        // Compared without a message kind, so an extra warning or error would fail this as well.
        QCOMPARE(window.prompter.messages(),
                 QStringList{QStringLiteral("The table 'customers' has not been altered.")});

        // The column is added directly in the database, so the engine still holds the old field
        // list until the next synchronisation.
        database->run({QStringLiteral("ALTER TABLE customers ADD COLUMN phone TEXT")});
        synchronize();
        QCOMPARE(window.prompter.messages(MsgKind::Information),
                 QStringList{QStringLiteral(
                     "The table 'customers' has been successfully synchronized with the database.")});
        // Looked up again after the run, because a pointer taken earlier could refer to a node
        // that was redrawn.
        QTreeWidgetItem* customers = FindTreeNode(tree, tables, QStringLiteral("customers"), false);
        QVERIFY(FindTreeNode(tree, customers, QStringLiteral("phone"), false));

        // A table gone from the database: the engine's error, never a success.
        database->run({QStringLiteral("DROP TABLE customers")});
        synchronize();
        QCOMPARE(window.prompter.messages(MsgKind::Information), QStringList{});
        const QStringList errors = window.prompter.messages(MsgKind::Error);
        // Exactly one error is expected, and only the part naming the missing table is compared,
        // which leaves the rest of the wording free.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QLatin1String("'customers' is no longer in the database")),
                 qPrintable(errors.first()));
    }
    fen = {};
}

QTEST_MAIN(TestPaneLive)
#include "tst_panelive.moc"
