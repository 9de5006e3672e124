// The Database pane over the real engine (created by class id through the COM runtime) with the
// fixture project of panefixture: the tree and the tables grid as built, the context menu's rules,
// the generate state icons, sorting, deleting invalid objects, loading on demand and the mends of
// the pane's lookups.

#include "panetestsupport.h"

#include "app/appstate.h"
#include "app/codetabarea.h"
#include "app/fieldsgridarea.h"
#include "app/tablesgridarea.h"
#include "database/pane/objecttreeimages.h"
#include "database/pane/treefinders.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace tavrin;
using panetest::PaneWindow;

namespace {

// The engine with loading and unloading recorded: the engine here has no database to load from, so
// a load marks the object loaded, as the engine does after reading it.
class RecordingEngine : public ClientObjectTreeEngine
{
public:
    using ClientObjectTreeEngine::ClientObjectTreeEngine;
    // Names in the order the pane asked for them, repeats included, so a second load of the same
    // table shows up as a second entry. init() makes a new engine for each test, so the lists
    // start empty.
    QStringList loads;
    QStringList unloads;

    // Records the request before it is carried out, so a refused one is seen too. Setting
    // TblLoaded makes the next selection of the same table find it loaded and skip the load, which
    // the load-on-demand test relies on.
    bool LoadTable(const QString& name) override
    {
        loads.append(name);
        return setTableValue(name, QStringLiteral("TblLoaded"), true);
    }
    // The mirror of LoadTable: it clears the loaded flag and leaves the object and its fields in
    // the project, so the table can be selected and loaded again.
    bool UnLoadTable(const QString& name) override
    {
        unloads.append(name);
        return setTableValue(name, QStringLiteral("TblLoaded"), false);
    }
};

// Shortens a grid cell for the dump. An empty cell becomes a dash so that its column stays visible
// between the separators: the cells "True", "" and "50" come out as T|-|50 once dumpPane joins
// them.
QString cell(const QString& text)
{
    if (text == QLatin1String("True"))
        return QStringLiteral("T");
    if (text == QLatin1String("False"))
        return QStringLiteral("F");
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Writes what the user would see as plain lines in three runs: T lines for the tree's nodes, O
// lines for the project's object list and R lines for the grid's rows. The order within each run
// is the order shown, so a node that moved counts as a difference just as a missing one does.
// Changing a format here means changing the expected dump file as well.
QStringList dumpPane(DatabasePane& pane, TablesGridArea& grid, const ProjectObjectList& objects)
{
    QStringList lines;
    // The iterator goes depth first and includes collapsed nodes, so fields are dumped although
    // their tables are closed. The level written after the T tells a child from a sibling, since
    // the lines are not indented.
    for (QTreeWidgetItemIterator it(pane.TreeView1()); *it; ++it) {
        QString line = QStringLiteral("T%1 %2 %3 %4")
                           .arg(nodeLevel(*it))
                           .arg((*it)->text(0))
                           .arg(nodeImage(*it))
                           .arg(nodeStateImage(*it));
        if (DatabasePane::isDrawnDisabled(*it))
            line += QStringLiteral(" disabled");
        lines.append(line);
    }
    for (int index = 0; index < objects.count(); ++index)
        lines.append(QStringLiteral("O %1 %2").arg(objects.nameAt(index)).arg(int(objects.kindAt(index))));
    for (QTreeWidgetItemIterator it(grid.tlTables()); *it; ++it) {
        QStringList cells;
        // Cells are looked up by column id, in the order columns() lists them, so the dump does
        // not depend on where the grid places a column.
        for (const TableColumnInfo& column : TablesGridArea::columns())
            cells.append(cell((*it)->text(grid.column(column.id))));
        lines.append(
            QStringLiteral("R%1 %2 %3").arg(nodeLevel(*it)).arg(nodeImage(*it)).arg(cells.join(u'|')));
    }
    return lines;
}

// Reads the state the last popup handler left on the commands, so TreeViewPopupMenuPopup() has to
// run first. A set is returned because the order of the commands does not matter to the callers.
QSet<QString> enabledCommands(DatabasePane& pane)
{
    QSet<QString> enabled;
    for (const QString& name : DatabasePane::commandNames())
        if (pane.command(name)->isEnabled())
            enabled.insert(name);
    return enabled;
}

} // namespace

// Each test gets a freshly loaded project, a new recording engine and a new window from init(),
// while the registered engine and its factory last for the whole run. QtTest calls init() and
// cleanup() around each data row too, so a row may delete or change objects without affecting the
// next. The tests call the pane's handlers directly instead of sending mouse and key events, and
// then check both the engine and the widgets.
class TestDatabasePane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void treeAndRowsAsBuilt();
    void emptyDatabaseShowsTheSixGroups();
    void everyShownImageIsDrawn();
    void loadedOnlyViewLeavesOutUnloadedObjects();
    void contextMenuEnabling_data();
    void contextMenuEnabling();
    void commandsWithoutTheirDialogsStayDisabled();
    void editMenuHoldsTheContextMenusCommands();
    void stateIconClickFlipsGenerate();
    void walksRunNoPendingEvents();
    void sortGivesOneCaseInsensitiveSequence();
    void sortAnsweredNoChangesNothing();
    void deleteInvalidObjects_data();
    void deleteInvalidObjects();
    void loadOnDemandCallsLoadTableOnce();
    void loadErrorIsShownAndLeavesTheTreeUsable();
    void unloadTableUsesTheSelectedNodesObject();
    void findTableNodeFindsCustomFiles();
    void updateTableSequenceSkipsRowsTheEngineDoesNotKnow();
    void updateTreeViewOrderFollowsTheEngine();
    void hints_data();
    void hints();
    void incrementalSearchScrollsWithoutSelecting();
    void groupSelectionShowsTheTablesGrid();
    void newNamesIgnoreCase();
    void eventsTreeFollowsTheObjectKind();
    void rightClickOnAnUnknownObjectShowsNoMenu();
    void fieldNodeOfTheShownObjectOnlyFocusesItsRow();
    void readingScopeAnswersFromMemoryUntilItEndsOrAChange();
    void readAheadAnswersAsTheEngineDoes();

private:
    QTreeWidgetItem* node(const QString& path) const;
    void select(const QString& path);

    // Declared before the objects that come from it. Members are destroyed in reverse order, so
    // the window goes first, then the engines, and the factory last, which is the order cleanup()
    // and cleanupTestCase() follow as well.
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
    QString m_fixture;
    // The same project that m_engine works on. Tests use it to change project settings, or to
    // change values without the pane's engine taking part.
    qelvo20::client::EngineApp m_fen;
    std::shared_ptr<RecordingEngine> m_engine;
    std::unique_ptr<PaneWindow> m_window;
};

// The registration has to be done before create(), because the factory finds the engine by its
// class id. A failure here makes QtTest skip the tests, and the message carries the output of the
// tool that failed.
void TestDatabasePane::initTestCase()
{
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
    QString failure;
    QVERIFY2(panetest::prepareEngine(&m_fixture, &failure), qPrintable(failure));
    m_fen = m_factory->create();
}

// Releases the engine before the factory that created it.
void TestDatabasePane::cleanupTestCase()
{
    m_fen = {};
    m_factory.reset();
}

// Loading comes first because it replaces the project, which undoes whatever the previous test
// changed. The pane gets its engine in the window's constructor but shows nothing of the project
// until BrowseData() builds the tree and the grid. A project that does not load throws here, so no
// test runs on leftovers.
void TestDatabasePane::init()
{
    panetest::loadFixture(m_fen, m_fixture);
    m_engine = std::make_shared<RecordingEngine>(m_fen);
    m_window = std::make_unique<PaneWindow>(m_engine);
    m_window->pane->BrowseData();
}

// The window goes first, since its pane still holds a reference to the engine.
void TestDatabasePane::cleanup()
{
    m_window.reset();
    m_engine.reset();
}

// Finds a node by the captions below the root, separated by slashes: "Tables/Orders/Amount" goes
// from the root to the group, the table and the field. An empty path is the root itself, or null
// when the tree is empty. The result is valid until the tree is rebuilt, so tests look a node up
// again after a call that rebuilds it.
QTreeWidgetItem* TestDatabasePane::node(const QString& path) const
{
    QTreeWidget* tree = m_window->pane->TreeView1();
    QTreeWidgetItem* found = tree->topLevelItem(0);
    if (path.isEmpty())
        return found;
    for (const QString& step : path.split(u'/')) {
        // Once a step is not found the rest are skipped. A null parent must not be passed on,
        // because FindTreeNode takes it as a search from the top of the tree and could find a node
        // in another place.
        found = found ? FindTreeNode(tree, found, step, false) : nullptr;
    }
    return found;
}

// Makes the node current, which runs the pane's change handler as a user's selection does: it may
// load the table, switch pages and move the engine's current table. The last check makes sure that
// the handler left the selection where it was put. QtTest's checks return from the function they
// stand in, so after a failure here the calling test goes on, already marked as failed.
void TestDatabasePane::select(const QString& path)
{
    QTreeWidgetItem* target = node(path);
    QVERIFY2(target, qPrintable(path));
    m_window->pane->TreeView1()->setCurrentItem(target);
    QCOMPARE(m_window->pane->TreeView1()->currentItem(), target);
}

void TestDatabasePane::treeAndRowsAsBuilt()
{
    const QStringList actual =
        dumpPane(*m_window->pane, m_window->form->tablesGrid(), m_window->form->state().projectObjects);
    const QStringList expected = panetest::expectedLines(QFINDTESTDATA("data/objecttree.dump"));
    // The lines are compared before the counts, so a failure names the first line that differs and
    // not just two sizes. If the dump file cannot be read, the expected list is one line saying
    // so, and that line appears in the first mismatch.
    for (qsizetype line = 0; line < std::min(actual.size(), expected.size()); ++line)
        QCOMPARE(actual.at(line), expected.at(line));
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(m_window->form->state().databaseName, QStringLiteral("Fixture"));
    QVERIFY(m_window->prompter.asked().isEmpty());
    // Root, groups and grid groups come expanded one level; objects collapsed.
    QVERIFY(node(QString())->isExpanded());
    QVERIFY(node(QStringLiteral("Tables"))->isExpanded());
    QVERIFY(!node(QStringLiteral("Tables/customers"))->isExpanded());
    QVERIFY(m_window->form->tablesGrid().tlTables()->topLevelItem(0)->isExpanded());
}

// Checks two directions: each image or state the fixture's nodes use has a drawing, and each
// drawing held is valid and renders at 16 pixels. It collects the indexes from the tree and the
// grid first, so a new kind of object in the fixture is covered without a change here.
void TestDatabasePane::everyShownImageIsDrawn()
{
    QSet<int> images;
    QSet<int> states;
    for (QTreeWidget* view : {m_window->pane->TreeView1(), m_window->form->tablesGrid().tlTables()})
        for (QTreeWidgetItemIterator it(view); *it; ++it) {
            // A negative index means that the node has no image, so there is nothing to look up
            // for it.
            if (nodeImage(*it) >= 0) {
                images.insert(nodeImage(*it));
                QVERIFY(!(*it)->icon(0).isNull());
            }
            if (nodeStateImage(*it) >= 0)
                states.insert(nodeStateImage(*it));
        }
    // Guards against an empty check: were the views empty, the loops over the collected indexes
    // would pass without testing anything.
    QVERIFY(images.size() > 10);
    const QList<int> held = objectTreeImageIndexes();
    QSet<QByteArray> drawings;
    for (const int index : held) {
        const QByteArray svg = objectTreeImageSvg(index);
        QVERIFY2(QSvgRenderer(svg).isValid(), qPrintable(QString::number(index)));
        QVERIFY(!objectTreeImage(index).pixmap(16).isNull());
        drawings.insert(svg);
    }
    // One drawing per index: an error object never looks like a sound one.
    QCOMPARE(drawings.size(), held.size());
    for (const int index : std::as_const(images))
        QVERIFY2(held.contains(index), qPrintable(QString::number(index)));
    for (const int state : {int(stateImage::Generated), int(stateImage::NotGenerated),
                            int(stateImage::GeneratedHot), int(stateImage::NotGeneratedHot)})
        QVERIFY(!objectTreeStateImage(state).isNull());
    for (const int state : std::as_const(states))
        QVERIFY(!objectTreeStateImage(state).isNull());
    // An unknown index and the state None give a null icon, so a node without an image draws
    // nothing.
    QVERIFY(objectTreeImage(9999).isNull());
    QVERIFY(objectTreeStateImage(stateImage::None).isNull());
}

// The objects are deleted straight in the engine, so the pane still shows the old project until
// BrowseData() reads it again. The groups are fixed and do not come from the objects: all six
// stay, in the order of groupCaptions(), expanded although they have no children.
void TestDatabasePane::emptyDatabaseShowsTheSixGroups()
{
    for (const QString& name : m_window->form->state().projectObjects.names())
        QVERIFY(m_engine->deleteTable(name));
    m_window->pane->BrowseData();
    QTreeWidgetItem* root = node(QString());
    QCOMPARE(root->childCount(), 6);
    for (int index = 0; index < 6; ++index) {
        QCOMPARE(root->child(index)->text(0), groupCaptions().at(index));
        QCOMPARE(root->child(index)->childCount(), 0);
        QVERIFY(root->child(index)->isExpanded());
    }
    QTreeWidget* rows = m_window->form->tablesGrid().tlTables();
    QCOMPARE(rows->topLevelItemCount(), 6);
    const int generate = m_window->form->tablesGrid().column(TableColumn::colGenerate);
    // With no tables below it, the group row shows False for generation.
    QCOMPARE(rows->topLevelItem(0)->text(generate), QStringLiteral("False"));
    QCOMPARE(m_window->form->state().projectObjects.count(), 0);
}

// Archive is the one object the fixture marks as not loaded, so it alone tells the filtered view
// from the full one. The filter affects the pane's object list as well as the tree, but not the
// engine, which is why Archive is back once the filter is off.
void TestDatabasePane::loadedOnlyViewLeavesOutUnloadedObjects()
{
    m_fen.Project().setDynamicLoadDB(true);
    select(QStringLiteral("Tables/customers"));
    QAction* button = m_window->form->command(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
    // setChecked() does not emit the triggered signal a real click would, so the click handler is
    // called by hand after it. The order matters: the handler has to find the button in its new
    // state.
    button->setChecked(true);
    m_window->pane->dxBarBtnShowLoadedTablesOnlyClick();
    QVERIFY(m_window->pane->IsShowLoadedTablesOnly());
    QVERIFY(!node(QStringLiteral("Tables/Archive")));
    QVERIFY(node(QStringLiteral("Tables/customers")));
    QCOMPARE(node(QString())->childCount(), 6);
    QVERIFY(!m_window->form->state().projectObjects.contains(QStringLiteral("Archive")));
    // The table that was current is selected again.
    QCOMPARE(m_window->pane->TreeView1()->currentItem(), node(QStringLiteral("Tables/customers")));

    button->setChecked(false);
    m_window->pane->dxBarBtnShowLoadedTablesOnlyClick();
    QVERIFY(node(QStringLiteral("Tables/Archive")));
}

// Each row names a node, the project's state and the full set of commands to be enabled there. The
// sets are built from shared parts: 8 adding commands wherever a database is loaded, 2 more on an
// object's node, and then what the kind of object allows. A table thus has 8 + 2 + 2 = 12
// commands, and 13 with dynamic loading, which adds unloading. A new command has to be added to
// the part it belongs to, or the rows fail with it as unexpected.
void TestDatabasePane::contextMenuEnabling_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("database");
    QTest::addColumn<bool>("dynamicLoad");
    QTest::addColumn<QStringList>("enabled");

    const QStringList adding{
        QStringLiteral("dxBarBtnAddView"),    QStringLiteral("dxBarBtnAddCustomView"),
        QStringLiteral("dxBarBtnAddReport"),  QStringLiteral("dxBarBtnAddReportC"),
        QStringLiteral("dxBarBtnAddReportD"), QStringLiteral("dxBarBtnAddCalendarReport"),
        QStringLiteral("dxBarBtnAddFile"),    QStringLiteral("dxBarBtnAddLinkTable")};
    // Expected in each row with a database, whatever node is selected, because it depends on the
    // invalid objects in the project and the fixture has several.
    const QString invalid = QStringLiteral("dxBarBtnDeleteInvalidObjects");
    const QString properties = QStringLiteral("dxBarBtnProperties");
    const QStringList object{QStringLiteral("dxBarBtnSyncTable"), QStringLiteral("dxBarBtnAddCustomField")};

    QTest::newRow("no database") << QString() << false << false << QStringList();
    QTest::newRow("root") << QString() << true << false << adding + QStringList{invalid, properties};
    QTest::newRow("group") << QStringLiteral("Tables") << true << false << adding + QStringList{invalid};
    QTest::newRow("table") << QStringLiteral("Tables/customers") << true << false
                           << adding + object + QStringList{invalid, properties};
    QTest::newRow("table, dynamic loading")
        << QStringLiteral("Tables/customers") << true << true
        << adding + object + QStringList{invalid, properties, QStringLiteral("dxBarBtnUnloadTable")};
    // A field's node does not offer its table's commands: synchronizing, adding a custom field and
    // the properties are left out, which leaves 8 + 1 = 9. A custom field adds its own two, delete
    // and edit.
    QTest::newRow("field") << QStringLiteral("Tables/customers/Name") << true << false
                           << adding + QStringList{invalid};
    QTest::newRow("custom field") << QStringLiteral("Views/ActiveCustomers/Greeting") << true << false
                                  << adding + QStringList{invalid,
                                                          QStringLiteral("dxBarBtnDeleteCustomField"),
                                                          QStringLiteral("dxBarBtnEditCustomField")};
    QTest::newRow("view") << QStringLiteral("Views/ActiveCustomers") << true << false
                          << adding + object +
                                 QStringList{invalid, properties, QStringLiteral("dxBarBtnAlterView"),
                                             QStringLiteral("dxBarBtnDropView")};
    QTest::newRow("custom view") << QStringLiteral("Custom Views/BigOrders") << true << false
                                 << adding + object +
                                        QStringList{invalid, properties,
                                                    QStringLiteral("dxBarBtnDeleteCustomView"),
                                                    QStringLiteral("dxBarBtnEditCustomView"),
                                                    QStringLiteral("dxBarBtnConvertCustomView")};
    QTest::newRow("report") << QStringLiteral("Reports/Sales") << true << false
                            << adding + object +
                                   QStringList{invalid, properties, QStringLiteral("dxBarBtnDeleteReport"),
                                               QStringLiteral("dxBarBtnEditReport")};
    QTest::newRow("custom file") << QStringLiteral("Custom Files/Readme") << true << false
                                 << adding + object +
                                        QStringList{invalid, properties, QStringLiteral("dxBarBtnDeleteFile"),
                                                    QStringLiteral("dxBarBtnEditFile")};
    QTest::newRow("linked table") << QStringLiteral("Linked Tables/RemoteItems") << true << false
                                  << adding + object +
                                         QStringList{invalid, properties,
                                                     QStringLiteral("dxBarBtnDeleteLinkTable")};
}

// Runs the popup handler on the selected node and compares the enabled commands with the row's
// set. The dynamic loading setting is made before the node is selected, so both the change handler
// and the popup handler see it.
void TestDatabasePane::contextMenuEnabling()
{
    QFETCH(QString, path);
    QFETCH(bool, database);
    QFETCH(bool, dynamicLoad);
    QFETCH(QStringList, enabled);

    DatabasePane& pane = *m_window->pane;
    // Every command has a handler here, so that only the rules decide.
    for (const QString& name : DatabasePane::commandNames())
        if (!pane.hasCommandHandler(name))
            pane.setCommandHandler(name, [] {});
    m_fen.Project().setDynamicLoadDB(dynamicLoad);
    if (database) {
        select(path);
    } else {
        // Unloading alone does not change the tree; the pane has to browse again before the root
        // is gone. The popup handler then runs with no current node.
        m_fen.UnLoadDB();
        pane.BrowseData();
        QCOMPARE(pane.TreeView1()->topLevelItemCount(), 0);
    }

    pane.TreeViewPopupMenuPopup();
    const QSet<QString> expected(enabled.cbegin(), enabled.cend());
    const QSet<QString> actual = enabledCommands(pane);
    // The two differences are compared with an empty list one after the other, so a failure names
    // the commands that are wrongly enabled or wrongly disabled.
    QCOMPARE(QStringList((actual - expected).values()), QStringList());
    QCOMPARE(QStringList((expected - actual).values()), QStringList());
}

// Unlike the test above, this one adds no handlers, so a command is enabled only if the rules
// allow it and the pane can carry it out. On a custom view that gives the same 15 commands as the
// "custom view" row, so none of them is waiting for its dialog.
void TestDatabasePane::commandsWithoutTheirDialogsStayDisabled()
{
    select(QStringLiteral("Custom Views/BigOrders"));
    m_window->pane->TreeViewPopupMenuPopup();
    const QSet<QString> enabled = enabledCommands(*m_window->pane);
    // The view, custom-view, linked-table, custom-field, custom-file, summary, crosstab, dashboard and
    // calendar report commands have their dialogs.
    const QSet<QString> expected{QStringLiteral("dxBarBtnSyncTable"),          QStringLiteral("dxBarBtnProperties"),
                                 QStringLiteral("dxBarBtnDeleteInvalidObjects"), QStringLiteral("dxBarBtnAddLinkTable"),
                                 QStringLiteral("dxBarBtnAddView"),              QStringLiteral("dxBarBtnAddCustomView"),
                                 QStringLiteral("dxBarBtnEditCustomView"),       QStringLiteral("dxBarBtnDeleteCustomView"),
                                 QStringLiteral("dxBarBtnConvertCustomView"),    QStringLiteral("dxBarBtnAddCustomField"),
                                 QStringLiteral("dxBarBtnAddFile"),             QStringLiteral("dxBarBtnAddReport"),
                                 QStringLiteral("dxBarBtnAddReportC"),          QStringLiteral("dxBarBtnAddReportD"),
                                 QStringLiteral("dxBarBtnAddCalendarReport")};
    QCOMPARE(enabled, expected);
}

// The two menus are compared by their texts, with a dash for a separator, so the grouping is
// checked along with the order. Comparing them with each other and then one with the full list
// means that both have to follow when a command is added.
void TestDatabasePane::editMenuHoldsTheContextMenusCommands()
{
    QMenu* edit = m_window->pane->EditMenu();
    QVERIFY(m_window->form->menuBar()->actions().contains(edit->menuAction()));
    const auto commandsOf = [](QMenu* menu) {
        QStringList names;
        for (QAction* action : menu->actions())
            names.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return names;
    };
    QCOMPARE(commandsOf(edit), commandsOf(m_window->pane->TreeViewPopupMenu()));
    QCOMPARE(commandsOf(edit), (QStringList{"Synchronize Table",
                                            "Unload Table",
                                            "-",
                                            "Add Custom Field",
                                            "Delete Custom Field",
                                            "Edit Custom Field",
                                            "-",
                                            "Add Linked Tables",
                                            "Delete Linked Table",
                                            "-",
                                            "Create View",
                                            "Alter View",
                                            "Drop View",
                                            "-",
                                            "Add Custom View",
                                            "Delete Custom View",
                                            "Edit Custom View",
                                            "Convert Custom View to View",
                                            "-",
                                            "Add Summary Report",
                                            "Add Crosstab Report",
                                            "Add Dashboard Report",
                                            "Add Calandar Report",
                                            "Delete Report",
                                            "Edit Report",
                                            "-",
                                            "Add File",
                                            "Delete File",
                                            "Edit File",
                                            "-",
                                            "Object Properties",
                                            "Delete Invalid Objects"}));
    // The menu bar shows "Edit" after the project menu, before the view menu.
    const QList<QAction*> bar = m_window->form->menuBar()->actions();
    // The edit menu is known to be in the bar from the check at the top, so its index is at least
    // 0. A missing view menu gives -1 and cannot match by accident.
    QCOMPARE(bar.indexOf(edit->menuAction()) + 1,
             bar.indexOf(m_window->form->menu("ViewMenu")->menuAction()));
}

// Drives the mouse handler with points taken from stateIconRect(), so it depends on the layout of
// the tree and not on fixed coordinates. After each click both the engine's TblGen and the node's
// icon are checked, since the handler has to keep the two in step. The node found at the start is
// used throughout: a click changes its icon and does not rebuild the tree.
void TestDatabasePane::stateIconClickFlipsGenerate()
{
    DatabasePane& pane = *m_window->pane;
    QTreeWidgetItem* orders = node(QStringLiteral("Tables/Orders"));
    QVERIFY(!m_engine->tableFlag(QStringLiteral("Orders"), QStringLiteral("TblGen")));
    const QRect icon = pane.stateIconRect(orders);
    QVERIFY(!icon.isEmpty());

    pane.TreeView1MouseUp(Qt::LeftButton, icon.center());
    QVERIFY(m_engine->tableFlag(QStringLiteral("Orders"), QStringLiteral("TblGen")));
    QCOMPARE(nodeStateImage(orders), int(stateImage::Generated));

    pane.TreeView1MouseUp(Qt::LeftButton, icon.center());
    QVERIFY(!m_engine->tableFlag(QStringLiteral("Orders"), QStringLiteral("TblGen")));
    QCOMPARE(nodeStateImage(orders), int(stateImage::NotGenerated));

    // A click on the node's text, or with the other button, changes nothing.
    const QRect text = pane.TreeView1()->visualItemRect(orders);
    // Thirty pixels right of the icon, at the height of the same row, is on the node's text.
    pane.TreeView1MouseUp(Qt::LeftButton, QPoint(icon.right() + 30, text.center().y()));
    pane.TreeView1MouseUp(Qt::RightButton, icon.center());
    QVERIFY(!m_engine->tableFlag(QStringLiteral("Orders"), QStringLiteral("TblGen")));
    // Field nodes have no state icon.
    QVERIFY(pane.stateIconRect(node(QStringLiteral("Tables/Orders/Amount"))).isEmpty());
}

// Checks that the pane's walks over its nodes do not run the event loop. Two callbacks wait in it
// and count when they run; a walk that processed events would run them, and the count would no
// longer be 0 when it returns.
void TestDatabasePane::walksRunNoPendingEvents()
{
    // A pending click stands in for anything that could take nodes out from
    // under a walk: it must still be waiting when each walk returns.
    DatabasePane& pane = *m_window->pane;
    int ran = 0;
    // Posts by both routes, a queued call and a timer of zero length, because event processing can
    // deliver one kind without the other.
    const auto post = [&ran] {
        QMetaObject::invokeMethod(
            qApp, [&ran] { ++ran; }, Qt::QueuedConnection);
        QTimer::singleShot(0, qApp, [&ran] { ++ran; });
    };
    post();
    pane.BrowseData();
    QCOMPARE(ran, 0);
    pane.RefreshTableGenStates(QStringLiteral("Orders"));
    QCOMPARE(ran, 0);
    pane.RefreshReportImages();
    QCOMPARE(ran, 0);
    pane.TreeView1MouseUp(Qt::LeftButton, pane.stateIconRect(node(QStringLiteral("Tables/Orders"))).center());
    QVERIFY(m_engine->tableFlag(QStringLiteral("Orders"), QStringLiteral("TblGen")));
    QCOMPARE(ran, 0);
    // Now the loop may run. Reaching 2 proves that both callbacks were really waiting during the
    // walks, without which the zeros above would mean nothing. It also ends them while the counter
    // they refer to still exists.
    QTRY_COMPARE(ran, 2);
}

// The answer is queued before the click because the handler asks for confirmation while it runs.
// The new order covers the whole project and not each group by itself: customers, in lower case,
// comes seventh, between BrokenView and Misc, where a comparison by character code would put it
// last.
void TestDatabasePane::sortGivesOneCaseInsensitiveSequence()
{
    m_window->prompter.answerButton(DlgButton::Yes);
    m_window->pane->dxBarBtnSortTablesClick();
    QCOMPARE(m_window->prompter.messages(MsgKind::Confirmation).size(), 1);

    QStringList sequence;
    // The engine counts its tables from 1. A position it cannot name gives an empty string, which
    // then shows up in the comparison of the lists.
    for (int position = 1; position <= m_engine->tableCount(); ++position)
        sequence.append(m_engine->tableNameAt(position).value_or(QString()));
    QCOMPARE(sequence,
             (QStringList{"ActiveCustomers", "Archive", "BigOrders", "BrokenPivot", "BrokenSales",
                          "BrokenView", "customers", "Misc", "Mystery", "Orders", "Overview", "Pivot",
                          "Quotes", "Readme", "RemoteBroken", "RemoteItems", "Sales", "Schedule"}));
    // The numbers have to be rewritten without gaps from 1 to 18, so the number of an object
    // equals its position.
    for (int position = 1; position <= m_engine->tableCount(); ++position)
        QCOMPARE(m_engine->tableValue(sequence.at(position - 1), QStringLiteral("TblSeq"))->toInt(),
                 position);
    // The tree is rebuilt in the new order and its root selected.
    QTreeWidgetItem* tables = node(QStringLiteral("Tables"));
    // Within the group the tables keep their order from the project: Archive is 2, customers 7 and
    // Orders 10.
    QCOMPARE(tables->child(0)->text(0), QStringLiteral("Archive"));
    QCOMPARE(tables->child(1)->text(0), QStringLiteral("customers"));
    QCOMPARE(tables->child(2)->text(0), QStringLiteral("Orders"));
    QCOMPARE(m_window->pane->TreeView1()->currentItem(), node(QString()));
}

void TestDatabasePane::sortAnsweredNoChangesNothing()
{
    m_window->prompter.answerButton(DlgButton::No);
    m_window->pane->dxBarBtnSortTablesClick();
    QCOMPARE(m_engine->tableNameAt(1).value_or(QString()), QStringLiteral("customers"));
    QCOMPARE(m_engine->tableNameAt(2).value_or(QString()), QStringLiteral("Orders"));
}

// The answers are in the order of the questions, which follows the objects' sequence numbers:
// BrokenView is 5, BrokenSales 7, BrokenPivot 9, Readme 13 and RemoteBroken 15. In the row "some"
// the two refusals therefore keep the two reports.
void TestDatabasePane::deleteInvalidObjects_data()
{
    QTest::addColumn<QList<int>>("answers"); // one a question; 0 leaves the question unanswered
    QTest::addColumn<QStringList>("deleted");

    const int yes = int(DlgButton::Yes);
    const int no = int(DlgButton::No);
    QTest::newRow("all yes") << QList<int>{yes, yes, yes, yes, yes}
                             << QStringList{"BrokenView", "BrokenSales", "BrokenPivot", "Readme",
                                            "RemoteBroken"};
    QTest::newRow("some") << QList<int>{yes, no, no, yes, yes}
                          << QStringList{"BrokenView", "Readme", "RemoteBroken"};
    QTest::newRow("all no") << QList<int>{no, no, no, no, no} << QStringList{};
    QTest::newRow("closed boxes mean no") << QList<int>{0, 0, 0, 0, 0} << QStringList{};
}

// Answers the questions as the row says and checks that each invalid object is either gone or
// still there in four places: the engine, the pane's object list, the tree and the grid. The
// messages must be the same for each row, since a refusal does not end the run of questions.
void TestDatabasePane::deleteInvalidObjects()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, deleted);

    select(QStringLiteral("Tables/customers"));
    // Clears what selecting the node may have recorded, so that the messages below are the
    // questions of this command.
    m_window->prompter.clear();
    // A 0 puts nothing in the queue, so the answers after it would move up by one question. The
    // rows therefore hold either no 0 at all or nothing but zeros.
    for (const int answer : answers)
        if (answer != 0)
            m_window->prompter.answerButton(DlgButton(answer));
    m_window->pane->dxBarBtnDeleteInvalidObjectsClick();

    QCOMPARE(m_window->prompter.messages(), (QStringList{"Are you sure you want to delete 'BrokenView'?",
                                                         "Are you sure you want to delete 'BrokenSales'?",
                                                         "Are you sure you want to delete 'BrokenPivot'?",
                                                         "Are you sure you want to delete 'Readme'?",
                                                         "Are you sure you want to delete 'RemoteBroken'?"}));
    // Every kind leaves the tree and the grid: the custom file from "Custom Files".
    const QStringList invalid{"BrokenView", "BrokenSales", "BrokenPivot", "Readme", "RemoteBroken"};
    const QHash<QString, QString> groups{{"BrokenView", "Custom Views"},
                                         {"BrokenSales", "Reports"},
                                         {"BrokenPivot", "Reports"},
                                         {"Readme", "Custom Files"},
                                         {"RemoteBroken", "Linked Tables"}};
    QTreeWidget* rows = m_window->form->tablesGrid().tlTables();
    for (const QString& name : invalid) {
        const bool gone = deleted.contains(name);
        QCOMPARE(m_engine->tableExists(name), !gone);
        QCOMPARE(m_window->form->state().projectObjects.contains(name), !gone);
        QCOMPARE(node(groups.value(name) + u'/' + name) == nullptr, gone);
        // The search is limited to the row of the object's own group, so an object that moved to
        // another group would count as gone.
        QCOMPARE(FindTreeListNode(rows, name, m_window->pane->groupRow(groups.value(name))) == nullptr, gone);
    }

    // Deleting an object takes its relations with it, on either side: BrokenView is a master of
    // Orders, RemoteBroken a detail of customers. The two relations between valid objects must
    // stay. Both lists are sorted because the order of the relations is not part of the check.
    QStringList relations;
    for (const MasterDetailPair& pair : m_engine->masterDetails())
        relations.append(pair.masterTable + QStringLiteral(">") + pair.detailTable);
    QStringList expected{"customers>Orders", "customers>RemoteItems"};
    if (!deleted.contains(QStringLiteral("BrokenView")))
        expected.append(QStringLiteral("BrokenView>Orders"));
    if (!deleted.contains(QStringLiteral("RemoteBroken")))
        expected.append(QStringLiteral("customers>RemoteBroken"));
    relations.sort();
    expected.sort();
    QCOMPARE(relations, expected);

    // The command stays offered while an invalid custom view, summary report or linked table is shown.
    m_window->pane->TreeViewPopupMenuPopup();
    QCOMPARE(m_window->pane->command(QStringLiteral("dxBarBtnDeleteInvalidObjects"))->isEnabled(),
             deleted.size() < invalid.size());
}

// Selecting a table that is not loaded loads it once, without a question to the user, and makes it
// the engine's current table. The busy flag of the fields grid has to be off again afterwards.
void TestDatabasePane::loadOnDemandCallsLoadTableOnce()
{
    QVERIFY(!m_engine->tableFlag(QStringLiteral("Archive"), QStringLiteral("TblLoaded")));
    select(QStringLiteral("Tables/Archive"));
    QCOMPARE(m_engine->loads, QStringList{QStringLiteral("Archive")});
    QVERIFY(m_window->prompter.asked().isEmpty());
    QVERIFY(!m_window->form->state().fieldsGridBusy);
    QCOMPARE(m_engine->currentTableName(), QStringLiteral("Archive"));

    // Goes away and comes back, and then clicks the node that is already current. The list of
    // loads must stay at one entry, because the table is marked loaded by now.
    select(QStringLiteral("Tables/customers"));
    select(QStringLiteral("Tables/Archive"));
    m_window->pane->TreeView1Click();
    QCOMPARE(m_engine->loads, QStringList{QStringLiteral("Archive")});
}

// Replaces the recording engine with the plain one, whose LoadTable really fails for this project.
// The pane has to show the engine's own error text once, and reset the busy flag on this path as
// well.
void TestDatabasePane::loadErrorIsShownAndLeavesTheTreeUsable()
{
    // The engine itself cannot load without a database connection and says so.
    auto engine = std::make_shared<ClientObjectTreeEngine>(m_fen);
    m_window->pane->setEngine(engine);
    select(QStringLiteral("Tables/Archive"));
    const QStringList errors = m_window->prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first(), engine->ProjErr());
    QVERIFY(!errors.first().isEmpty());
    QVERIFY(!m_window->form->state().fieldsGridBusy);
    // After the failed load the next selection must work in full, down to the current field in the
    // engine.
    select(QStringLiteral("Tables/customers/Name"));
    QCOMPARE(engine->currentTableName(), QStringLiteral("customers"));
    QCOMPARE(engine->currentFieldName(QStringLiteral("customers")), QStringLiteral("Name"));
}

// The selected node and the engine's current table can differ, and the command has to follow the
// node. The test first makes them differ on purpose, and then unloads from a field's node, where
// the object is the node's parent.
void TestDatabasePane::unloadTableUsesTheSelectedNodesObject()
{
    m_fen.Project().setDynamicLoadDB(true);
    DatabasePane& pane = *m_window->pane;

    // customers is the current table and loaded; the selected node's object is not loaded.
    select(QStringLiteral("Tables/customers"));
    {
        // With the change handler detached, the tree moves to Archive while the engine stays on
        // customers. The inner block ends the detachment before the command runs, so the pane is
        // back to normal for the click.
        const DatabasePane::ChangeHandlerDetached detached(pane);
        pane.TreeView1()->setCurrentItem(node(QStringLiteral("Tables/Archive")));
    }
    QCOMPARE(m_engine->currentTableName(), QStringLiteral("customers"));
    pane.dxBarBtnUnloadTableClick();
    // Archive is not loaded, so nothing is unloaded. If the command used the engine's current
    // table, customers would be in this list.
    QVERIFY(m_engine->unloads.isEmpty());

    // On a field node the field's table is unloaded: its field nodes go, the node stays.
    select(QStringLiteral("Tables/Orders/Amount"));
    pane.dxBarBtnUnloadTableClick();
    QCOMPARE(m_engine->unloads, QStringList{QStringLiteral("Orders")});
    QTreeWidgetItem* orders = node(QStringLiteral("Tables/Orders"));
    QVERIFY(orders);
    // The field nodes are taken out, the selected Amount among them, so the tree ends with no
    // current node. The table's node keeps its state icon, since TblGen is not changed by
    // unloading.
    QCOMPARE(orders->childCount(), 0);
    QCOMPARE(nodeStateImage(orders), int(stateImage::NotGenerated));
    QVERIFY(!pane.TreeView1()->currentItem());
}

// The lookup takes a bare object name and finds its node in whatever group holds it. With true as
// the second argument it also makes the node current; with false the selection stays as it is.
void TestDatabasePane::findTableNodeFindsCustomFiles()
{
    DatabasePane& pane = *m_window->pane;
    QCOMPARE(pane.FindTableNode(QStringLiteral("Readme"), false),
             node(QStringLiteral("Custom Files/Readme")));
    QCOMPARE(pane.FindTableNode(QStringLiteral("Sales"), false), node(QStringLiteral("Reports/Sales")));
    QCOMPARE(pane.FindTableNode(QStringLiteral("RemoteItems"), true),
             node(QStringLiteral("Linked Tables/RemoteItems")));
    QCOMPARE(pane.TreeView1()->currentItem(), node(QStringLiteral("Linked Tables/RemoteItems")));
    // Mystery exists in the engine but has a type the tree does not show, so it gives null just
    // like a name that does not exist.
    QVERIFY(!pane.FindTableNode(QStringLiteral("Mystery"), false));
    QVERIFY(!pane.FindTableNode(QStringLiteral("NoSuchObject"), false));
}

// UpdateTableSequence() hands the group's existing numbers out again in the order of the rows,
// without making new ones. The tables hold 1, 2, 17 and 18; with Archive moved to the top, Archive
// gets 1, customers 2 and Orders 17. Objects in other groups keep their numbers that way.
void TestDatabasePane::updateTableSequenceSkipsRowsTheEngineDoesNotKnow()
{
    DatabasePane& pane = *m_window->pane;
    TablesGridArea& grid = m_window->form->tablesGrid();
    select(QStringLiteral("Tables/customers"));
    // The grid's Tables group reordered by hand, with a row the engine does not know in the middle.
    QTreeWidgetItem* tables = pane.groupRow(QStringLiteral("Tables"));
    // Index 2 is Archive, since the group is in sequence order: customers, Orders, Archive,
    // Quotes.
    QTreeWidgetItem* archive = tables->takeChild(2);
    tables->insertChild(0, archive);
    grid.addObjectRow(tables, QStringLiteral("Ghost"));
    // The new row is at the end of the group and is moved to second place, so that it stands
    // between two known tables. If it used up a number, customers would get 17 here and not 2.
    tables->insertChild(1, tables->takeChild(tables->childCount() - 1));
    const int customers =
        m_engine->tableValue(QStringLiteral("customers"), QStringLiteral("TblSeq"))->toInt();
    const int orders = m_engine->tableValue(QStringLiteral("Orders"), QStringLiteral("TblSeq"))->toInt();
    const int archiveNumber =
        m_engine->tableValue(QStringLiteral("Archive"), QStringLiteral("TblSeq"))->toInt();

    pane.UpdateTableSequence();

    QVERIFY(m_window->prompter.messages(MsgKind::Error).isEmpty());
    QCOMPARE(m_engine->tableValue(QStringLiteral("Archive"), QStringLiteral("TblSeq"))->toInt(), customers);
    QCOMPARE(m_engine->tableValue(QStringLiteral("customers"), QStringLiteral("TblSeq"))->toInt(), orders);
    QCOMPARE(m_engine->tableValue(QStringLiteral("Orders"), QStringLiteral("TblSeq"))->toInt(),
             archiveNumber);
    // Writing the numbers must not leave another table current in the engine.
    QCOMPARE(m_engine->currentTableName(), QStringLiteral("customers"));
}

// Orders the tree's group by the engine's numbers, the opposite direction to
// UpdateTableSequence(). With 0 Archive comes before customers, which has 1. The nodes are moved
// without losing the selection.
void TestDatabasePane::updateTreeViewOrderFollowsTheEngine()
{
    DatabasePane& pane = *m_window->pane;
    select(QStringLiteral("Tables/customers"));
    m_engine->setTableValue(QStringLiteral("Archive"), QStringLiteral("TblSeq"), 0);
    pane.UpdateTreeViewOrder(QStringLiteral("Tables"));
    QTreeWidgetItem* tables = node(QStringLiteral("Tables"));
    QCOMPARE(tables->child(0)->text(0), QStringLiteral("Archive"));
    QCOMPARE(tables->child(1)->text(0), QStringLiteral("customers"));
    QCOMPARE(pane.TreeView1()->currentItem(), node(QStringLiteral("Tables/customers")));
    // Custom files have no type of their own to order by.
    pane.UpdateTreeViewOrder(QStringLiteral("Custom Files"));
    QCOMPARE(node(QStringLiteral("Custom Files"))->childCount(), 1);
}

// An error text gives a hint with "Error: " before it on custom views, linked tables and reports.
// BrokenView/Total shows that a field does not take over the hint of its object, and a group has
// none even though it holds an object with an error.
void TestDatabasePane::hints_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("hint");
    QTest::newRow("custom view with an error")
        << QStringLiteral("Custom Views/BrokenView") << QStringLiteral("Error: no such column: Total");
    QTest::newRow("custom view") << QStringLiteral("Custom Views/BigOrders") << QString();
    QTest::newRow("linked table with an error")
        << QStringLiteral("Linked Tables/RemoteBroken") << QStringLiteral("Error: connection refused");
    QTest::newRow("report with an error")
        << QStringLiteral("Reports/BrokenSales") << QStringLiteral("Error: Source table changed");
    QTest::newRow("table") << QStringLiteral("Tables/customers") << QString();
    QTest::newRow("field") << QStringLiteral("Custom Views/BrokenView/Total") << QString();
    QTest::newRow("group") << QStringLiteral("Custom Views") << QString();
}

// The hint is asked for directly by node, so no mouse position or delay is involved. An empty
// string stands for no hint.
void TestDatabasePane::hints()
{
    QFETCH(QString, path);
    QFETCH(QString, hint);
    QTreeWidgetItem* target = node(path);
    QVERIFY(target);
    QCOMPARE(m_window->pane->TreeView1Hint(target), hint);
    // Tables and views never get the hint, whatever they hold.
    m_engine->setTableValue(QStringLiteral("customers"), QStringLiteral("TblCustomError"),
                            QStringLiteral("x"));
    QCOMPARE(m_window->pane->TreeView1Hint(node(QStringLiteral("Tables/customers"))), QString());
}

// The search brings the first matching node to the top of the view and leaves the current node
// alone. It matches without regard to case and inside a name: "IVO" finds Pivot, which stands
// before BrokenPivot, as its number is 8 and the other's is 9.
void TestDatabasePane::incrementalSearchScrollsWithoutSelecting()
{
    DatabasePane& pane = *m_window->pane;
    QTreeWidget* tree = pane.TreeView1();
    // Scrolling needs a laid-out view: the pane is shown on its own for this test.
    QDockWidget* dock = m_window->form->dpDatabase();
    QWidget* panel = dock->widget();
    // Without a parent the panel becomes a window of its own. At 120 pixels high it cannot show
    // the whole tree, so there is something to scroll.
    panel->setParent(nullptr);
    panel->resize(240, 120);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // Puts the panel back into its dock on each way out from here, a failed check included,
    // because the window still expects it there when it is destroyed.
    const auto giveBack = qScopeGuard([dock, panel] { dock->setWidget(panel); });

    select(QStringLiteral("Tables/customers"));
    tree->scrollToTop();
    pane.edSearchTreeView()->setText(QStringLiteral("IVO"));
    // A key press just starts the timer. The timer's handler is then called directly, so the test
    // does not wait, and has to stop the timer itself so that one key press gives one search.
    pane.edSearchTreeViewKeyDown();
    QTimer* timer = m_window->form->timer(QStringLiteral("SearchTreeViewTimer"));
    QVERIFY(timer->isActive());
    pane.SearchTreeViewTimerTimer();
    QVERIFY(!timer->isActive());
    QCOMPARE(tree->currentItem(), node(QStringLiteral("Tables/customers")));
    // A point just inside the top left corner of the view, so the item there is the first one
    // visible.
    QCOMPARE(tree->itemAt(QPoint(5, 2)), node(QStringLiteral("Reports/Pivot")));

    // An empty box finds nothing and leaves the view where it is.
    const int position = tree->verticalScrollBar()->value();
    // Proves that the first search really scrolled; at 0 an unchanged position would say nothing
    // about the empty box.
    QVERIFY(position > 0);
    pane.edSearchTreeView()->clear();
    pane.SearchTreeViewTimerTimer();
    QCOMPARE(tree->verticalScrollBar()->value(), position);
}

// What the window shows depends on the level of the node. An object shows the grids page without
// the tables tab, a group makes that tab visible and current, and the root switches to the
// settings page.
void TestDatabasePane::groupSelectionShowsTheTablesGrid()
{
    select(QStringLiteral("Tables/customers"));
    QTabWidget* pages = m_window->form->PageControl1();
    QVERIFY(!pages->isTabVisible(pages->indexOf(m_window->form->tablesGrid().TabTables())));
    QCOMPARE(m_window->form->pcMain()->currentWidget(), m_window->form->tsGrids());
    select(QStringLiteral("Views"));
    QVERIFY(pages->isTabVisible(pages->indexOf(m_window->form->tablesGrid().TabTables())));
    QCOMPARE(pages->currentWidget(), m_window->form->tablesGrid().TabTables());
    // The grid's focused row follows the engine's current table.
    QCOMPARE(m_window->form->tablesGrid().tlTables()->currentItem()->text(0), QStringLiteral("customers"));
    select(QString());
    QCOMPARE(m_window->form->pcMain()->currentWidget(), m_window->form->tsSettings());
}

// A new name is the base with the first free number, counted from 1. Here View1 and view2 are both
// taken although one is in lower case, so the result is View3; for CustomView nothing is taken, so
// it starts at 1. The names are added to the pane's list and not to the engine, so the list is
// what GetNewName() looks at.
void TestDatabasePane::newNamesIgnoreCase()
{
    ProjectObjectList& objects = m_window->form->state().projectObjects;
    objects.append(QStringLiteral("View1"), ObjectKind::View);
    objects.append(QStringLiteral("view2"), ObjectKind::View);
    QCOMPARE(m_window->pane->GetNewName(QStringLiteral("View")), QStringLiteral("View3"));
    QCOMPARE(m_window->pane->GetNewName(QStringLiteral("CustomView")), QStringLiteral("CustomView1"));
    // Custom files are listed only on request.
    QVERIFY(!m_window->pane->LoadedTables(false)
                 .split(QStringLiteral("\r\n"))
                 .contains(QStringLiteral("Readme")));
    QVERIFY(
        m_window->pane->LoadedTables(true).split(QStringLiteral("\r\n")).contains(QStringLiteral("Readme")));
}

// The code base written here has three branches of table events, and the tree shows the one that
// suits the selected object: Common for tables and views, Summary Report for a summary report. The
// test also checks that branches are replaced only when the kind changes, and that the scripts
// attached to the leaves are released along with them.
void TestDatabasePane::eventsTreeFollowsTheObjectKind()
{
    const QString folder = QDir(panetest::scratchFolder()).filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/src")));
    QFile codeBase(folder + QStringLiteral("/src/tavrincodebase.xml"));
    QVERIFY(codeBase.open(QIODevice::WriteOnly | QIODevice::Truncate));
    codeBase.write(R"(<?xml version="1.0" encoding="utf-8"?>
<tavrin.codebase date="2023-07-01" version="2023.7" desc="Events" author="tests">
  <customscripts type="Server" desc="Server Events" id="server">
    <scriptcode type="Global" desc="Global">
      <scripts for="All Pages" id="global"><script name="Page_Loading"/></scripts>
    </scriptcode>
    <scriptcode type="Table" desc="Table-Specific">
      <scripts for="Common" id="table"><script name="Row_Inserting"/><script name="Row_Deleting"/></scripts>
      <scripts for="Summary Report" id="Summary"><script name="Page_Load"/></scripts>
      <scripts for="Crosstab Report" id="crosstab"><script name="Page_Load"/></scripts>
    </scriptcode>
  </customscripts>
</tavrin.codebase>
)");
    // Closing writes the buffered text to disk before LoadCodeBase() reads the file. The working
    // folder is set before that call too, with a slash at its end.
    codeBase.close();
    m_window->form->state().workingFolder = folder + QLatin1Char('/');
    m_window->form->codeTab().LoadCodeBase();
    QTreeWidget* events = m_window->form->codeTab().tvEvents();
    QTreeWidgetItem* tableEvents = FindTreeNode(events, FindTreeNode(events, nullptr, "Server Events", false),
                                                QStringLiteral("Table-Specific"), false);
    QVERIFY(tableEvents);
    // Looks the nodes up anew on each call, because a change of the object's kind replaces the
    // branches and makes older pointers to them useless. The result has one string for each
    // branch, such as "Common: Row_Inserting,Row_Deleting".
    const auto branches = [events] {
        QTreeWidgetItem* node = FindTreeNode(events, FindTreeNode(events, nullptr, "Server Events", false),
                                             QStringLiteral("Table-Specific"), false);
        QStringList names;
        for (int index = 0; index < node->childCount(); ++index) {
            QStringList leaves;
            for (int leaf = 0; leaf < node->child(index)->childCount(); ++leaf)
                leaves.append(node->child(index)->child(leaf)->text(0));
            names.append(node->child(index)->text(0) + QStringLiteral(": ") + leaves.join(u','));
        }
        return names;
    };

    select(QStringLiteral("Tables/customers"));
    QCOMPARE(branches(), QStringList{QStringLiteral("Common: Row_Inserting,Row_Deleting")});
    QCOMPARE(events->property("Tag").toInt(), 1);
    QTreeWidgetItem* leaf = FindTreeNode(events, FindTreeNode(events, tableEvents, "Common", false),
                                         QStringLiteral("Row_Deleting"), false);
    // The leaf shows just the script's name; the type, code type and id come from the elements
    // above it in the code base.
    const TCustomScript* script = m_window->pane->eventScriptOf(leaf);
    QVERIFY(script);
    QCOMPARE(script->ScriptType, QStringLiteral("Server"));
    QCOMPARE(script->ScriptCodeType, QStringLiteral("Table"));
    QCOMPARE(script->ScriptID, QStringLiteral("table"));
    QCOMPARE(script->ScriptName, QStringLiteral("Row_Deleting"));

    // Another table keeps the branches as they are; a summary report gets its own.
    leaf->setText(0, QStringLiteral("marked"));
    select(QStringLiteral("Tables/Orders"));
    QCOMPARE(branches(), QStringList{QStringLiteral("Common: Row_Inserting,marked")});
    select(QStringLiteral("Reports/Sales"));
    QCOMPARE(branches(), QStringList{QStringLiteral("Summary Report: Page_Load")});
    QCOMPARE(events->property("Tag").toInt(), 7);
    select(QStringLiteral("Views/ActiveCustomers"));
    QCOMPARE(branches(), QStringList{QStringLiteral("Common: Row_Inserting,Row_Deleting")});
    // The scripts of replaced branches go with them: back and forth, the
    // scripts held stay those of the leaves shown.
    // One owner holds the scripts of every leaf, those of the code base's own
    // branches included.
    const int held = m_window->pane->eventScriptCount();
    int leaves = 0;
    for (QTreeWidgetItemIterator it(events); *it; ++it)
        if (m_window->pane->eventScriptOf(*it))
            ++leaves;
    QCOMPARE(held, leaves);
    QVERIFY(held >= 2);
    // Six changes of kind that end where they began. If scripts of replaced branches stayed
    // behind, the count would grow with each round.
    for (int round = 0; round < 3; ++round) {
        select(QStringLiteral("Reports/Sales"));
        select(QStringLiteral("Tables/customers"));
    }
    QCOMPARE(m_window->pane->eventScriptCount(), held);
}

// The return value says whether the menu may be shown. A known object's node is made current
// first, so that the menu applies to it, and null, for a click beside the nodes, still allows the
// menu.
void TestDatabasePane::rightClickOnAnUnknownObjectShowsNoMenu()
{
    DatabasePane& pane = *m_window->pane;
    QVERIFY(pane.TreeView1NodeContextMenu(node(QStringLiteral("Tables/Orders"))));
    QCOMPARE(pane.TreeView1()->currentItem(), node(QStringLiteral("Tables/Orders")));
    QVERIFY(pane.TreeView1NodeContextMenu(nullptr));
    // The constructor adds the node to the Tables group, which then owns it, so it is not deleted
    // here. The engine has no object of that name.
    QTreeWidgetItem* ghost = new QTreeWidgetItem(node(QStringLiteral("Tables")), {QStringLiteral("Ghost")});
    QVERIFY(!pane.TreeView1NodeContextMenu(ghost));
}

// Selecting a field of the object already shown must not refill the fields grid. Both the row's
// address and a value stored in it are checked, because a new row could happen to get the address
// of the old one.
void TestDatabasePane::fieldNodeOfTheShownObjectOnlyFocusesItsRow()
{
    select(QStringLiteral("Tables/customers"));
    QTreeWidget* fields = m_window->form->fieldsGrid().tlFields();
    // CustomerID and Name are in the main grid, while Photo, which is not supported, is in a grid
    // of its own. Name is therefore the row at index 1.
    QCOMPARE(fields->topLevelItemCount(), 2);
    QCOMPARE(m_window->form->fieldsGrid().UnSupFieldGrid()->topLevelItemCount(), 1);
    QTreeWidgetItem* name = fields->topLevelItem(1);
    name->setData(0, Qt::UserRole, QStringLiteral("kept"));

    select(QStringLiteral("Tables/customers/Name"));
    QCOMPARE(fields->topLevelItem(1), name);
    QCOMPARE(name->data(0, Qt::UserRole).toString(), QStringLiteral("kept"));
    QCOMPARE(fields->currentItem(), name);
    QCOMPARE(m_engine->currentFieldName(QStringLiteral("customers")), QStringLiteral("Name"));

    // A field of another object shows that object's fields first.
    select(QStringLiteral("Tables/Orders/Amount"));
    QCOMPARE(m_engine->currentTableName(), QStringLiteral("Orders"));
    // OrderID, CustomerID, Amount and the field with a quote in its name. The grid has to be
    // filled before the row of Amount can be found and made current.
    QCOMPARE(fields->topLevelItemCount(), 4);
    QCOMPARE(fields->currentItem()->text(0), QStringLiteral("Amount"));
}

// While a ReadingScope lives, the pane's engine may answer from what it has already read. The test
// writes through m_fen, which that engine does not notice, to tell what is remembered from what is
// read again: field lists are remembered, and values are not.
void TestDatabasePane::readingScopeAnswersFromMemoryUntilItEndsOrAChange()
{
    const QString table = QStringLiteral("customers");
    const QString field = QStringLiteral("Name");
    const QString property = QStringLiteral("FldCaption");
    const auto caption = [&] { return m_engine->fieldValue(table, field, property).value_or(QVariant()); };
    // Sets the value on the project's own field object, past m_engine. As a lambda it returns to
    // the test after a failed check, and the comparison that follows then fails as well.
    const auto setDirectly = [&](const QString& text) {
        QVERIFY(m_fen.Project().DB().TableItem(table).Fields().Item(field).SetV(property, text));
    };
    setDirectly(QStringLiteral("before"));
    {
        // The scope ends with this block, when the object is destroyed, so the last comparison
        // after the block reads without it.
        const ReadingScope reading(*m_engine);
        QCOMPARE(caption(), QVariant(QStringLiteral("before")));
        const QStringList names = m_engine->fieldNames(table);
        // Behind the pane's back, which nothing does while the pane reads: the list of fields read
        // stands, while values still come from the objects kept, so they are never stale.
        setDirectly(QStringLiteral("behind"));
        QCOMPARE(caption(), QVariant(QStringLiteral("behind")));
        QCOMPARE(m_engine->fieldNames(table), names);
        // A change through the pane's engine is seen at once.
        QVERIFY(m_engine->setTableValue(table, QStringLiteral("TblCaption"), QStringLiteral("Clients")));
        QCOMPARE(caption(), QVariant(QStringLiteral("behind")));
        // A field that does not exist gives no value at all, which is different from an empty
        // value, also inside the scope.
        QVERIFY(!m_engine->fieldValue(table, QStringLiteral("NoSuchField"), property));
    }
    setDirectly(QStringLiteral("after"));
    QCOMPARE(caption(), QVariant(QStringLiteral("after")));
}

// What the pane reads ahead in one call is what it would read object by object, and anything else
// (another spelling, a setting not read ahead, an unknown name) still reaches the engine.
void TestDatabasePane::readAheadAnswersAsTheEngineDoes()
{
    ClientObjectTreeEngine plain(m_fen);
    const QStringList objectSettings{QStringLiteral("TblType"), QStringLiteral("TblLoaded"),
                                     QStringLiteral("TblSeq"), QStringLiteral("NoSuchSetting")};
    const QStringList fieldSettings{QStringLiteral("FldSupport"), QStringLiteral("FldOrderBy"),
                                    QStringLiteral("FldCaption")};
    const QStringList asked = objectSettings + QStringList{QStringLiteral("TblCaption")};
    const QStringList askedOfFields = fieldSettings + QStringList{QStringLiteral("FldIsPrimaryKey")};
    // Two answers are the same if both are missing, or if type, value and null state agree. The
    // comparison of QVariant alone is not enough, because it can convert between number types and
    // can treat a null number as equal to 0.
    const auto same = [](const std::optional<QVariant>& a, const std::optional<QVariant>& b) {
        return a.has_value() == b.has_value() &&
               (!a || (a->typeId() == b->typeId() && *a == *b && a->isNull() == b->isNull()));
    };
    // Asks both engines everything about one object. For customers that is 5 object settings, and
    // 4 field settings for each of 5 names: its three fields, CUSTOMERID and NoSuchField. An
    // object without fields is asked about an empty field name instead of the one in capitals,
    // since value(0) of an empty list is an empty string.
    const auto compareObject = [&](const QString& name) {
        QCOMPARE(m_engine->tableExists(name), plain.tableExists(name));
        for (const QString& setting : asked)
            QVERIFY2(same(m_engine->tableValue(name, setting), plain.tableValue(name, setting)),
                     qPrintable(name + u'.' + setting));
        const QStringList fields = plain.fieldNames(name);
        QCOMPARE(m_engine->fieldNames(name), fields);
        for (const QString& field :
             fields + QStringList{fields.value(0).toUpper(), QStringLiteral("NoSuchField")})
            for (const QString& setting : askedOfFields)
                QVERIFY2(
                    same(m_engine->fieldValue(name, field, setting), plain.fieldValue(name, field, setting)),
                    qPrintable(name + u'.' + field + u'.' + setting));
    };
    {
        const ReadingScope reading(*m_engine);
        m_engine->readAhead({}, objectSettings, fieldSettings);
        const int count = plain.tableCount();
        // Makes sure that the loop below has objects to compare.
        QVERIFY(count >= 3);
        QCOMPARE(m_engine->tableCount(), count);
        for (int position = 1; position <= count; ++position) {
            const std::optional<QString> name = plain.tableNameAt(position);
            QVERIFY(name);
            QCOMPARE(m_engine->tableNameAt(position), name);
            compareObject(*name);
            compareObject(name->toUpper());
        }
        compareObject(QStringLiteral("NoSuchObject"));
        // Reads ahead a second time in the same scope, now for named objects, one in another
        // spelling and one that does not exist. The comparisons after it check that neither the
        // spelling nor the unknown name spoils the answers for the others.
        m_engine->readAhead({QStringLiteral("CUSTOMERS"), QStringLiteral("NoSuchObject")}, objectSettings,
                            fieldSettings);
        compareObject(QStringLiteral("CUSTOMERS"));
        compareObject(QStringLiteral("customers"));
        compareObject(QStringLiteral("NoSuchObject"));
        // A change through the pane's engine is seen at once.
        QVERIFY(m_engine->setTableValue(QStringLiteral("customers"), QStringLiteral("TblLoaded"), false));
        QCOMPARE(m_engine->tableFlag(QStringLiteral("CUSTOMERS"), QStringLiteral("TblLoaded")), false);
    }
    QVERIFY(m_engine->setTableValue(QStringLiteral("customers"), QStringLiteral("TblLoaded"), true));
    QCOMPARE(m_engine->tableFlag(QStringLiteral("CUSTOMERS"), QStringLiteral("TblLoaded")), true);
}

// Makes a main function that creates the application object the widgets need and then runs the
// slots. The moc file is included after it because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(TestDatabasePane)
#include "tst_databasepane.moc"
