// tblMenu with no widget: the tree operations on small trees written as text, and loading and saving
// through the real engine on the fixture project.

#include "fixturewindow.h"

#include "app/menumodel.h"

#include <QTest>

using namespace tavrin;

namespace {

// A tree as text: names separated by blanks, children in parentheses: "A(B C) D". Every item is a
// user item (CustomUrl true) named by its letter; ids count from 1 in the order written.
TblMenu treeOf(const QString& text)
{
    // The two lists are stacks, one entry for each open parenthesis and one for the top level,
    // whose parent id is -1. In "A(B C) D", A gets id 1 and order 100, B and C get ids 2 and 3
    // under parent 1 with orders 100 and 200, and D gets id 4 at the top with order 200.
    TblMenu menu;
    QList<int> parents{-1};
    QList<int> orders{0};
    int id = 0;
    for (const QChar c : text) {
        if (c == u'(') {
            // The item made last becomes the parent, so a parenthesis has to follow its item's
            // letter directly.
            parents.append(id);
            orders.append(0);
        } else if (c == u')') {
            parents.removeLast();
            orders.removeLast();
        } else if (c.isLetter()) {
            // Every letter makes an item, so names are one letter long: "AB" would be two
            // siblings. Blanks and other characters are skipped. The level is not set here, which
            // the test of the moves has to allow for.
            MenuRow row;
            row.id = ++id;
            row.text = QString(c);
            row.parentId = parents.last();
            // The counter is raised before it is stored, so the first sibling gets 100. After a
            // closing parenthesis the outer counter goes on where it stopped.
            row.displayOrder = orders.last() += 100;
            menu.append(row);
        }
    }
    return menu;
}

// The reverse of treeOf: writes the children of the parent in their order and recurses into those
// that have children of their own. It starts at -1, so an item not reachable from the top would be
// absent from the text and the comparison would fail.
QString textOf(const TblMenu& menu, int parent = -1)
{
    QStringList parts;
    for (int id : menu.children(parent)) {
        QString part = menu.row(id)->text;
        if (!menu.children(id).isEmpty())
            part += u'(' + textOf(menu, id) + u')';
        parts.append(part);
    }
    return parts.join(u' ');
}

// Returns -1 for an unknown name, which is also the parent id of the top level. A misspelled drop
// target in the data would therefore mean the top, not an error.
int idOf(const TblMenu& menu, const QString& text)
{
    for (const MenuRow& row : menu.rows())
        if (row.text == text)
            return row.id;
    return -1;
}

// Siblings numbered 100, 200, ... under every parent that the move touched.
bool numberedWithoutGaps(const TblMenu& menu, int parent)
{
    int expected = 0;
    // The expected order is raised inside the condition, which is evaluated once for each child.
    // The stored parent is compared as well, so a child listed under a parent that its row does
    // not name fails. A parent without children passes.
    for (int id : menu.children(parent))
        if (menu.row(id)->displayOrder != (expected += 100) || menu.row(id)->parentId != parent)
            return false;
    return true;
}

} // namespace

// The tests up to saveNodeLevelsRewritesTheTree work on trees held in memory. Those after it load
// from the engine and, apart from the first, save back to it. The init slot also runs before each
// data row, so rows do not see each other's changes.
class TestMenuModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void moves_data();
    void moves();
    void buttonStates_data();
    void buttonStates();
    void warnings_data();
    void warnings();
    void newItemNamesAndOrder();
    void deletingAParentMovesItsChildrenUp();
    void saveNodeLevelsRewritesTheTree();

    void loadsFromTheEngine();
    void saveWritesEveryRowAndDeletesRemovedOnes();
    void chartItemsFollowTheProjectSetting_data();
    void chartItemsFollowTheProjectSetting();
    void tableAnonymousBits();
    void refusedCallsAreReportedOnce();

private:
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
    qelvo20::client::EngineApp m_fen;
    QString m_fixture;
    std::shared_ptr<ClientObjectTreeEngine> m_engine;
};

// The engine has to be registered before the factory creates the application. A failure here keeps
// Qt Test from running the tests.
void TestMenuModel::initTestCase()
{
    QString failure;
    QVERIFY2(fixturewindow::registerEngine(&failure), qPrintable(failure));
    m_fixture = fixturewindow::writeFixture(QStringLiteral("SQLITE"));
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
    m_fen = m_factory->create();
}

// Reloading puts back the items, table values and project settings that a test saved through the
// shared application.
void TestMenuModel::init()
{
    fixturewindow::loadFixture(m_fen, m_fixture);
    m_engine = std::make_shared<ClientObjectTreeEngine>(m_fen);
}

// Each row gives a tree, the letter to move, the move and the tree expected. A drop is written as
// drop:target:index, the index counting among the target's children from 0. Up and down go through
// the items as displayed and may change the parent; the level moves change the depth.
void TestMenuModel::moves_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("after");

    QTest::newRow("up among siblings") << "A B C"
                                       << "C"
                                       << "up"
                                       << "A C B";
    // The line above C is B, one level deeper, so C joins B's parent A and lands after B.
    QTest::newRow("up after a deeper node") << "A(B) C"
                                            << "C"
                                            << "up"
                                            << "A(B C)";
    // A first child has no sibling to pass, so it leaves its parent and lands just before it.
    QTest::newRow("up past the parent") << "A(B C)"
                                        << "B"
                                        << "up"
                                        << "B A(C)";
    QTest::newRow("up at the start") << "A B"
                                     << "A"
                                     << "up"
                                     << "A B";
    QTest::newRow("down past a leaf") << "A B C"
                                      << "A"
                                      << "down"
                                      << "B A C";
    // B has children, so the line after it is C; A becomes B's first child instead of jumping over
    // the whole subtree.
    QTest::newRow("down into a parent") << "A B(C) D"
                                        << "A"
                                        << "down"
                                        << "B(A C) D";
    // A last child moves out and lands right after its former parent.
    QTest::newRow("down out of a parent") << "A(B) C"
                                          << "B"
                                          << "down"
                                          << "A B C";
    // A takes B along. Its own children do not count as the next line, so it passes C.
    QTest::newRow("down with its subtree") << "A(B) C"
                                           << "A"
                                           << "down"
                                           << "C A(B)";
    QTest::newRow("down at the end") << "A B"
                                     << "B"
                                     << "down"
                                     << "A B";
    // B lands directly behind its former parent. Its later sibling C stays under A and is not
    // taken over.
    QTest::newRow("level up") << "A(B C) D"
                              << "B"
                              << "levelUp"
                              << "A(C) B D";
    QTest::newRow("level up at the top") << "A B"
                                         << "A"
                                         << "levelUp"
                                         << "A B";
    QTest::newRow("level down") << "A B C"
                                << "B"
                                << "levelDown"
                                << "A(B) C";
    // The previous sibling becomes the parent, and the item goes behind the children already
    // there.
    QTest::newRow("level down as last child") << "A(X) B"
                                              << "B"
                                              << "levelDown"
                                              << "A(X B)";
    // B is the first child and has no previous sibling to go under, so nothing changes.
    QTest::newRow("level down without a previous sibling") << "A(B) C"
                                                           << "B"
                                                           << "levelDown"
                                                           << "A(B) C";
    QTest::newRow("drop into another parent") << "A(B) C"
                                              << "C"
                                              << "drop:A:0"
                                              << "A(C B)";
    // B is inside A; accepting the drop would make A its own ancestor and cut both off from the
    // top.
    QTest::newRow("drop into its own subtree refused") << "A(B) C"
                                                       << "A"
                                                       << "drop:B:0"
                                                       << "A(B) C";
}

void TestMenuModel::moves()
{
    QFETCH(QString, before);
    QFETCH(QString, item);
    QFETCH(QString, move);
    QFETCH(QString, after);

    TblMenu menu = treeOf(before);
    const int id = idOf(menu, item);
    if (move == u"up")
        menu.moveUp(id);
    else if (move == u"down")
        menu.moveDown(id);
    else if (move == u"levelUp")
        menu.moveUpOneLevel(id);
    else if (move == u"levelDown")
        menu.moveDownOneLevel(id);
    else {
        // For "drop:A:0" the parts are drop, A and 0: the target's name and the position among its
        // children.
        const QStringList parts = move.split(u':');
        menu.moveTo(id, idOf(menu, parts.at(1)), parts.at(2).toInt());
    }
    QCOMPARE(textOf(menu), after);
    // Looks at the parent the item ended up under, which may differ from the one it started from.
    QVERIFY(numberedWithoutGaps(menu, menu.treeParent(id)));
    // Moves that change the tree must leave every row's level equal to its depth. treeOf sets no
    // levels, so where the tree stays as it was the value is compared with itself and the check
    // has no effect.
    for (const MenuNode& node : menu.treeOrder())
        QCOMPARE(menu.row(node.id)->level, before == after ? menu.row(node.id)->level : node.depth);
}

// The expected string has one character for each button in the order given beside the column: X
// for enabled, a dash for disabled. For A, "XXX---X" means add child, edit, remove and move down.
void TestMenuModel::buttonStates_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("customUrl");
    QTest::addColumn<QString>("enabled"); // addChild edit remove levelUp levelDown moveUp moveDown

    QTest::newRow("nothing focused") << "" << true << "-------";
    QTest::newRow("first top item") << "A" << true << "XXX---X";
    // B has no previous sibling, so level down is off, but move up is on because it can still
    // leave its parent upwards.
    QTest::newRow("first child") << "B" << true << "XXXX-XX";
    QTest::newRow("second child") << "C" << true << "XXXXXXX";
    // D is already at the top and nothing follows it, so level up and move down are off. Level
    // down is on because A can take it as a child.
    QTest::newRow("last top item") << "D" << true << "XXX-XX-";
    // Same position as the row before; without CustomUrl the item loses the delete button and
    // nothing else.
    QTest::newRow("item for a table") << "D" << false << "XX--XX-";
}

void TestMenuModel::buttonStates()
{
    QFETCH(QString, focused);
    QFETCH(bool, customUrl);
    QFETCH(QString, enabled);

    TblMenu menu = treeOf(QStringLiteral("A(B C) D"));
    // Stays empty when nothing is focused, which has to switch every button off.
    std::optional<int> id;
    if (!focused.isEmpty()) {
        id = idOf(menu, focused);
        menu.setValue(*id, menuField::CustomUrl, customUrl);
    }
    const MenuButtonStates states = menu.buttonStates(id);
    QString actual;
    for (bool on : {states.addChild, states.edit, states.remove, states.levelUp, states.levelDown,
                    states.moveUp, states.moveDown})
        actual += on ? u'X' : u'-';
    QCOMPARE(actual, enabled);
}

// In the tree used, A is a top item with children, D a top item without, and B a child. The two
// expected texts are independent: the same settings can give one, both or neither.
void TestMenuModel::warnings_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("navbar");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("groupWarning");
    QTest::addColumn<QString>("navbarWarning");

    const QString groupUrl = QStringLiteral("Group Title does not support URL.");
    const QString vertical =
        QStringLiteral("Using Group Title only at the root level for vertical menu is recommended.");
    const QString asNavbar =
        QStringLiteral("Using Group Title as navbar item at root level is not recommended. "
                       "If enabled, it will only be rendered as a dropdown menu.");
    const QString subMenu = QStringLiteral("Root level navbar menu item with sub menu does not support URL. "
                                           "Clicking the menu item will always open sub menu.");

    QTest::newRow("group at the top, no URL") << "D" << true << false << ""
                                              << ""
                                              << "";
    // Below the top the URL sentence comes together with the advice on the root level. The row for
    // B with group and navbar but no URL expects neither.
    QTest::newRow("group with a URL, below the top")
        << "B" << true << false << "x" << groupUrl + "\n\n" + vertical << "";
    // Both flags on a top item give the same sentence from both sides, whichever of the two was
    // edited last.
    QTest::newRow("group and navbar at the top") << "D" << true << true << "" << asNavbar << asNavbar;
    QTest::newRow("group and navbar below the top") << "B" << true << true << ""
                                                    << ""
                                                    << "";
    // The sub menu sentence needs a top item with children and a URL. D has no children and B is
    // not at the top, so the two rows below expect nothing.
    QTest::newRow("navbar parent with a URL") << "A" << false << true << "x"
                                              << "" << subMenu;
    QTest::newRow("navbar leaf with a URL") << "D" << false << true << "x"
                                            << ""
                                            << "";
    QTest::newRow("navbar child with a URL") << "B" << false << true << "x"
                                             << ""
                                             << "";
    // Parts are joined by a blank line, and each side puts its URL sentence before the shared one.
    QTest::newRow("all at once at the top")
        << "A" << true << true << "x" << groupUrl + "\n\n" + asNavbar << subMenu + "\n\n" + asNavbar;
}

void TestMenuModel::warnings()
{
    QFETCH(QString, item);
    QFETCH(bool, group);
    QFETCH(bool, navbar);
    QFETCH(QString, url);

    TblMenu menu = treeOf(QStringLiteral("A(B C) D"));
    const int id = idOf(menu, item);
    menu.setValue(id, menuField::Group, group);
    menu.setValue(id, menuField::Navbar, navbar);
    menu.setValue(id, menuField::Url, url);
    // QTEST compares with the named column of the current data row.
    QTEST(menu.groupTitleWarning(id), "groupWarning");
    QTEST(menu.navbarWarning(id), "navbarWarning");
}

// The second argument is the focused item and the third asks for a child of it. Without a focused
// item the new one goes to the top; otherwise it becomes a sibling or a child, numbered after
// those already there.
void TestMenuModel::newItemNamesAndOrder()
{
    TblMenu menu;
    const int first = menu.add(QStringLiteral("Menu Item"), std::nullopt, false);
    QCOMPARE(menu.row(first)->text, QStringLiteral("New Menu Item"));
    QCOMPARE(menu.row(first)->displayOrder, 100);
    QCOMPARE(menu.row(first)->parentId, -1);
    QVERIFY(menu.row(first)->show);
    QVERIFY(menu.row(first)->customUrl);
    QCOMPARE(menu.row(first)->anonymous, 8);

    const int second = menu.add(QStringLiteral("Menu Item"), first, false);
    QCOMPARE(menu.row(second)->text, QStringLiteral("New Menu Item (2)"));
    QCOMPARE(menu.row(second)->displayOrder, 200);
    const int child = menu.add(QStringLiteral("Menu Item"), first, true);
    // Names are counted over the whole tree: this is the first item under its parent but the third
    // new one, so it gets (3), while its order starts again at 100.
    QCOMPARE(menu.row(child)->text, QStringLiteral("New Menu Item (3)"));
    QCOMPARE(menu.row(child)->parentId, first);
    QCOMPARE(menu.row(child)->displayOrder, 100);
    const int sibling = menu.add(QStringLiteral("Menu Item"), child, false);
    // The focused item is itself a child, so its sibling goes under the same parent, not to the
    // top.
    QCOMPARE(menu.row(sibling)->parentId, first);
    QCOMPARE(menu.row(sibling)->displayOrder, 200);

    // Another spelling counts as taken too.
    TblMenu other = treeOf(QStringLiteral("A"));
    other.setValue(1, menuField::Text, QStringLiteral("new menu item"));
    QCOMPARE(other.newItemName(QStringLiteral("Menu Item"), 1), QStringLiteral("New Menu Item (2)"));
}

// C and D take the place of B between A and F, and D keeps its own child E. The top level is
// renumbered from 100 to 400, and no row may still name the deleted parent.
void TestMenuModel::deletingAParentMovesItsChildrenUp()
{
    TblMenu menu = treeOf(QStringLiteral("A B(C D(E)) F"));
    QVERIFY(menu.remove(idOf(menu, QStringLiteral("B"))));
    QCOMPARE(textOf(menu), QStringLiteral("A C D(E) F"));
    QVERIFY(numberedWithoutGaps(menu, -1));
    for (const MenuRow& row : menu.rows())
        QVERIFY(row.parentId == -1 || menu.row(row.parentId));
}

void TestMenuModel::saveNodeLevelsRewritesTheTree()
{
    TblMenu menu = treeOf(QStringLiteral("A(B(C)) D"));
    // A parent that is no row puts its item at the top, after the others of equal order.
    MenuRow stray;
    stray.id = 20;
    stray.text = QStringLiteral("S");
    stray.parentId = 99;
    stray.displayOrder = 150;
    menu.append(stray);
    menu.SaveNodeLevels();
    // Order 150 lies between A at 100 and D at 200, so the stray item is placed there. Renumbering
    // then gives 100, 200 and 300, which moves D from 200 to 300.
    QCOMPARE(textOf(menu), QStringLiteral("A(B(C)) S D"));
    QCOMPARE(menu.row(20)->parentId, -1);
    QCOMPARE(menu.row(20)->displayOrder, 200);
    QCOMPARE(menu.row(idOf(menu, QStringLiteral("C")))->level, 2);
    QCOMPARE(menu.row(idOf(menu, QStringLiteral("D")))->displayOrder, 300);
    // New ids follow the highest one in use, here 20, and do not fill the gap after 4.
    QCOMPARE(menu.newId(), 21);
}

// Checks the fixture as the other engine tests rely on it: seven rows with ids up to 9, where 1 is
// Home with the children 4 and 5, and 3, 6, 9 and 7 stand beside it at the top.
void TestMenuModel::loadsFromTheEngine()
{
    TblMenu menu;
    menu.load(*m_engine);
    QCOMPARE(menu.rows().size(), 7);
    QCOMPARE(menu.newId(), 10);
    const QList<std::pair<int, int>> anonymous = {{1, 8}, {3, 8}, {4, 0}, {5, 0}, {6, 0}, {9, 8}, {7, 0}};
    for (const auto& [id, expected] : anonymous)
        QCOMPARE(menu.row(id)->anonymous, expected);
    const MenuRow* home = menu.row(1);
    QCOMPARE(home->security, QStringLiteral("sec"));
    QCOMPARE(home->iconClass, QStringLiteral("fa-home"));
    QVERIFY(home->navbar);
    QCOMPARE(menu.row(4)->parentId, 1);
    QCOMPARE(menu.row(9)->source, QStringLiteral("other"));
    QCOMPARE(textOf(menu), QStringLiteral("Home(Orders Gone table) customers Hidden Imported Sales chart"));
    // The id handed out is the one newId announced above.
    QCOMPARE(menu.add(QStringLiteral("Menu Item"), std::nullopt, false), 10);
}

// One row is removed and one added, so the count stays at seven. Home's children have to move up,
// since an item saved with parent 1 would point to a row that no longer exists.
void TestMenuModel::saveWritesEveryRowAndDeletesRemovedOnes()
{
    TblMenu menu;
    menu.load(*m_engine);
    QVERIFY(menu.remove(1));
    const int added = menu.add(QStringLiteral("Menu Item"), 3, true);
    menu.setValue(added, menuField::Url, QStringLiteral("new.html"));
    // Done before saving so that the rows carry the parents, orders and levels of the tree as it
    // now stands.
    menu.SaveNodeLevels();
    QVERIFY(menu.SaveMenuItems(*m_engine).isEmpty());

    QList<MenuItemValues> saved = m_engine->menuItems();
    QCOMPARE(saved.size(), 7);
    QSet<int> ids;
    for (const MenuItemValues& item : saved)
        ids.insert(item.id);
    for (const MenuItemValues& item : saved) {
        QVERIFY2(item.parentId == -1 || ids.contains(item.parentId), qPrintable(item.text));
        QVERIFY(item.id != 1);
    }
    // Dereferences the search result without testing for the end, so it may be called only with
    // ids known to be in the saved list.
    const auto find = [&saved](int id) {
        return *std::find_if(saved.begin(), saved.end(),
                             [id](const MenuItemValues& v) { return v.id == id; });
    };
    QCOMPARE(find(4).parentId, -1);
    // Home was the first top item, so its first child inherits that place and the order 100.
    QCOMPARE(find(4).displayOrder, 100);
    QCOMPARE(find(added).parentId, 3);
    QCOMPARE(find(added).level, 1);
    QCOMPARE(find(added).url, QStringLiteral("new.html"));
    // A row nobody edited is written too and must keep its value.
    QCOMPARE(find(6).show, false);
}

void TestMenuModel::chartItemsFollowTheProjectSetting_data()
{
    QTest::addColumn<bool>("chartMenuItems");
    QTest::newRow("chart items kept") << false;
    QTest::newRow("chart items deleted") << true;
}

// Removes a chart item, 7, and an ordinary one, 6. The ordinary item goes in both cases; the chart
// item disappears from the engine only if ChartMenuItems is on.
void TestMenuModel::chartItemsFollowTheProjectSetting()
{
    QFETCH(bool, chartMenuItems);
    m_fen.Project().SetV(QStringLiteral("ChartMenuItems"), chartMenuItems);
    TblMenu menu;
    menu.load(*m_engine);
    menu.remove(7);
    menu.remove(6);
    QVERIFY(menu.SaveMenuItems(*m_engine).isEmpty());
    QVERIFY(!m_engine->MenuHasId(6));
    QCOMPARE(m_engine->MenuHasId(7), !chartMenuItems);
}

// Saving a menu item also updates the value of the table behind it. Unticking item 3 leaves 0 for
// customers. Ticking item 4 adds 8 and 64 to the 1 that Orders had, which gives 73, so bits set
// elsewhere are kept.
void TestMenuModel::tableAnonymousBits()
{
    m_engine->setTableValue(QStringLiteral("Orders"), QStringLiteral("TblAnonymous"), 1);
    TblMenu menu;
    menu.load(*m_engine);
    menu.setValue(3, menuField::Anonymous, 0);
    menu.setValue(4, menuField::Anonymous, 8);
    QVERIFY(menu.SaveMenuItems(*m_engine).isEmpty());
    QCOMPARE(m_engine->tableValue(QStringLiteral("customers"), QStringLiteral("TblAnonymous"))->toInt(), 0);
    QCOMPARE(m_engine->tableValue(QStringLiteral("Orders"), QStringLiteral("TblAnonymous"))->toInt(),
             1 | 8 | 64);
}

// Loading from the refusing engine works; saving does not. The result is a list of messages, empty
// on success, and here it must hold the refusal once although seven rows were saved.
void TestMenuModel::refusedCallsAreReportedOnce()
{
    fixturewindow::MenuRefusingEngine engine(m_fen);
    TblMenu menu;
    menu.load(engine);
    QCOMPARE(menu.SaveMenuItems(engine),
             QStringList{QStringLiteral("There is no menu item with the id 99999.")});
}

QTEST_MAIN(TestMenuModel)
#include "tst_menumodel.moc"
