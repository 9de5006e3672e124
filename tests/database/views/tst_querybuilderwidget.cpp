// The visual builder as a user handles it: objects dragged from the tables tree onto the diagram,
// the links drawn between field rows, and conditions typed into the criteria grid.

#include "database/views/querybuilderwidget.h"
#include "shopmetadata.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;

namespace {

// Searches all levels for the exact caption and takes the first match; null when there is none.
QTreeWidgetItem* treeItem(QTreeWidget* tree, const QString& name)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// What a drop of the tree's drag data on the diagram does; true when the diagram took it.
bool drop(QueryBuilderWidget& builder, const QList<QTreeWidgetItem*>& items)
{
    QTreeWidget* tree = builder.tablesTree();
    QModelIndexList indexes;
    for (QTreeWidgetItem* item : items)
        indexes.append(tree->indexFromItem(item));
    // The model hands over ownership of the data, and the events merely point to it, so it has to
    // live until both have been delivered.
    std::unique_ptr<QMimeData> data(tree->model()->mimeData(indexes));
    if (!data)
        return false;
    QWidget* diagram = builder.diagram();
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(diagram, &enter);
    // A widget that refuses the drag on entering never receives a drop, so the helper stops here
    // as a real drag would.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(diagram, &dropped);
    return dropped.isAccepted();
}

} // namespace

class TestQueryBuilderWidget : public QObject
{
    Q_OBJECT

private slots:
    void dragFromTheTree();
    void linksAreDrawn();
    void criteriaColumn();
};

void TestQueryBuilderWidget::dragFromTheTree()
{
    QueryBuilderWidget builder;
    builder.setSyntax(TqbType::qbSQLite, false);
    builder.setMetadata(shopMetadata());
    QVERIFY(builder.tablesTree()->dragEnabled());
    // The database node and the group captions are no objects.
    QCOMPARE(builder.tablesTree()->topLevelItem(0)->text(0), QStringLiteral("shop"));
    // Neither this node nor the Tables caption may add a source, which the count of two further
    // down confirms.
    QVERIFY(!drop(builder, {builder.tablesTree()->topLevelItem(0)}));
    QVERIFY(!drop(builder, {treeItem(builder.tablesTree(), "Tables")}));
    QVERIFY(drop(builder, {treeItem(builder.tablesTree(), "customers")}));
    QVERIFY(drop(builder, {treeItem(builder.tablesTree(), "orders")}));
    QCOMPARE(builder.query().sources.size(), 2);
    // Nobody typed this condition: the metadata relates customers.id to orders.customer_id, and
    // dropping orders second puts the join on source 1.
    QCOMPARE(builder.query().sources.at(1).condition, QStringLiteral("customers.id = orders.customer_id"));
    // Sources are numbered in the order they were dropped, so 1 is orders.
    builder.setFieldChecked(1, QStringLiteral("total"), true);
    // The query's structure follows.
    QTreeWidgetItem* unions = builder.queryTree()->topLevelItem(0);
    QCOMPARE(unions->text(0), QStringLiteral("UNIONS"));
    QCOMPARE(unions->child(0)->text(0), QStringLiteral("FIELDS"));
    QCOMPARE(unions->child(0)->child(0)->text(0), QStringLiteral("orders.total"));
    QCOMPARE(unions->child(1)->text(0), QStringLiteral("FROM"));
    QCOMPARE(unions->child(1)->childCount(), 2);
    // Text from elsewhere is no object.
    QMimeData text;
    text.setText(QStringLiteral("orders"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(builder.diagram(), &enter);
    QVERIFY(!enter.isAccepted());
}

void TestQueryBuilderWidget::linksAreDrawn()
{
    QueryBuilderWidget builder;
    builder.setSyntax(TqbType::qbSQLite, false);
    builder.setMetadata(shopMetadata());
    builder.resize(900, 600);
    // The equality between two fields is what should appear as a line between the boxes.
    QVERIFY(builder.setSyncSQL(
        QStringLiteral("SELECT c.name FROM orders o LEFT JOIN customers c ON o.customer_id = c.id")));
    builder.show();
    // The boxes need their final places before the gap between them can be measured.
    QVERIFY(QTest::qWaitForWindowExposed(&builder));
    QWidget* diagram = builder.diagram();
    const QImage picture = diagram->grab().toImage();
    QVERIFY(diagram->findChild<QWidget*>(QStringLiteral("source0")) &&
            diagram->findChild<QWidget*>(QStringLiteral("source1")));
    // Ink in the gap between the two boxes, and none there without a link.
    const auto inkBetween = [&] {
        // Found again on every call, because a new statement is set between the two measurements.
        const QWidget* first = diagram->findChild<QWidget*>(QStringLiteral("source0"));
        const QWidget* second = diagram->findChild<QWidget*>(QStringLiteral("source1"));
        const QImage now = diagram->grab().toImage();
        const QColor background = diagram->palette().base().color();
        int ink = 0;
        // Starts and ends a little away from the boxes, so their borders are not counted as ink.
        // Only the height of the first box is scanned.
        for (int x = first->geometry().right() + 2; x < second->geometry().left() - 1; ++x) {
            for (int y = first->geometry().top(); y < first->geometry().bottom(); ++y)
                ink += now.pixelColor(x, y) != background ? 1 : 0;
        }
        return ink;
    };
    QVERIFY(!picture.isNull());
    // Asks for more than a few stray pixels without depending on the exact shape of the line.
    QVERIFY(inkBetween() > 20);
    // A comparison other than equality is still accepted as a join condition, but no link is drawn
    // for it.
    QVERIFY(builder.setSyncSQL(
        QStringLiteral("SELECT c.name FROM orders o LEFT JOIN customers c ON o.total > c.id")));
    QCOMPARE(inkBetween(), 0);
}

void TestQueryBuilderWidget::criteriaColumn()
{
    QueryBuilderWidget builder;
    builder.setSyntax(TqbType::qbSQLite, false);
    builder.setMetadata(shopMetadata());
    QVERIFY(builder.setSyncSQL(QStringLiteral("SELECT id, total FROM orders WHERE total > 5")));
    QTableWidget* grid = builder.criteriaGrid();
    QCOMPARE(grid->horizontalHeaderItem(4)->text(), QStringLiteral("Criteria"));
    // Rows follow the selected fields, id in row 0 and total in row 1, so the condition on total
    // is shown in the second row.
    QCOMPARE(grid->item(1, 4)->text(), QStringLiteral("> 5"));
    int updates = 0;
    connect(&builder, &QueryBuilderWidget::sqlUpdated, this, [&updates] { ++updates; });
    grid->item(0, 4)->setText(QStringLiteral("<> 3"));
    // One edit must give one signal; a second would mean that refreshing the grid was taken for
    // another edit.
    QCOMPARE(updates, 1);
    // The new condition is added after the existing one with AND, although its row stands first in
    // the grid.
    QCOMPARE(builder.plainSQL(), QStringLiteral("SELECT id, total FROM orders WHERE total > 5 AND id <> 3"));
    // Clearing a cell removes that field's condition and leaves the others in the WHERE.
    grid->item(1, 4)->setText(QString());
    QCOMPARE(builder.plainSQL(), QStringLiteral("SELECT id, total FROM orders WHERE id <> 3"));
    // A WHERE with a top-level OR is not split over the columns.
    QVERIFY(builder.setSyncSQL(QStringLiteral("SELECT id FROM orders WHERE id = 1 OR id = 2")));
    // Neither half of the OR could be changed from a cell on its own without altering the meaning
    // of the whole, so the cell is locked.
    QVERIFY(!(grid->item(0, 4)->flags() & Qt::ItemIsEditable));
}

QTEST_MAIN(TestQueryBuilderWidget)
#include "tst_querybuilderwidget.moc"
