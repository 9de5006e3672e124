/*
 * Tests that a BookmarkScope puts the current table and field back when it ends, with a fake
 * selection in place of the engine. The tests change the fake's fields directly, as work inside a
 * scope would, so its call list holds nothing but what the bookmarks selected. Nested scopes share
 * one BookmarkStack, whose depth has to be 0 again at the end.
 */
#include "app/bookmarks.h"

#include <QTest>

using namespace tavrin;

namespace {

// The engine's current table and field, as the bookmark sees them.
class FakeSelection : public CurrentSelection
{
public:
    std::optional<QString> table;
    QString field;
    QStringList calls;

    std::optional<QString> currentTableName() const override { return table; }
    QString currentFieldName() const override { return field; }
    void selectTable(const QString& name) override
    {
        calls << QStringLiteral("table:") + name;
        table = name;
        // Selecting a table drops the field, so a restore has to select the table first and the
        // field after it; the other way round the field would be lost.
        field.clear();
    }
    void selectField(const QString& name) override
    {
        calls << QStringLiteral("field:") + name;
        field = name;
    }
};

} // namespace

class TestBookmarks : public QObject
{
    Q_OBJECT
private slots:
    void restoresTableAndField();
    void withoutCurrentTableChangesNothing();
    void innerPairWithoutTableKeepsOuterRestore();
    void nestedPairsRestoreInOrder();
    void restoresWhenWorkThrows();
};

void TestBookmarks::restoresTableAndField()
{
    BookmarkStack stack;
    FakeSelection selection;
    selection.table = QStringLiteral("orders");
    selection.field = QStringLiteral("id");
    {
        // The names are taken here and put back at the closing brace, after the two changes below.
        BookmarkScope scope(stack, &selection);
        selection.table = QStringLiteral("customers");
        selection.field = QStringLiteral("name");
    }
    QCOMPARE(selection.table, std::optional<QString>(QStringLiteral("orders")));
    QCOMPARE(selection.field, QStringLiteral("id"));
    QCOMPARE(stack.depth(), 0);
}

void TestBookmarks::withoutCurrentTableChangesNothing()
{
    BookmarkStack stack;
    FakeSelection selection;
    {
        BookmarkScope scope(stack, &selection);
        selection.table = QStringLiteral("customers");
    }
    // Without a table at the start there is nothing to go back to, so the end of the scope selects
    // nothing and "customers" stays current.
    QVERIFY(selection.calls.isEmpty());
    QCOMPARE(stack.depth(), 0);
}

void TestBookmarks::innerPairWithoutTableKeepsOuterRestore()
{
    // An inner pair made while no table is current must not cancel the outer
    // restore (one shared flag did).
    BookmarkStack stack;
    FakeSelection selection;
    selection.table = QStringLiteral("orders");
    selection.field = QStringLiteral("id");
    {
        BookmarkScope outer(stack, &selection);
        selection.table.reset();
        {
            BookmarkScope inner(stack, &selection);
            selection.table = QStringLiteral("customers");
        }
        // The end of the inner scope must select nothing; the restore to "orders" has to wait for
        // the end of the outer one.
        QVERIFY(selection.calls.isEmpty());
    }
    QCOMPARE(selection.table, std::optional<QString>(QStringLiteral("orders")));
    QCOMPARE(selection.field, QStringLiteral("id"));
}

void TestBookmarks::nestedPairsRestoreInOrder()
{
    BookmarkStack stack;
    FakeSelection selection;
    selection.table = QStringLiteral("a");
    {
        BookmarkScope outer(stack, &selection);
        selection.table = QStringLiteral("b");
        selection.field = QStringLiteral("f");
        {
            BookmarkScope inner(stack, &selection);
            selection.table = QStringLiteral("c");
        }
        QCOMPARE(selection.table, std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(selection.field, QStringLiteral("f"));
    }
    QCOMPARE(selection.table, std::optional<QString>(QStringLiteral("a")));
    // The inner end brings back "b" and "f", the outer end "a" alone: no field was current when
    // the outer scope began, so no field call follows.
    QCOMPARE(selection.calls, QStringList({"table:b", "field:f", "table:a"}));
}

void TestBookmarks::restoresWhenWorkThrows()
{
    BookmarkStack stack;
    FakeSelection selection;
    selection.table = QStringLiteral("a");
    try {
        BookmarkScope scope(stack, &selection);
        selection.table = QStringLiteral("b");
        // Leaving the block by the exception destroys the scope before the handler runs, so the
        // checks below already see the restored table.
        throw std::runtime_error("engine failure");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(selection.table, std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(stack.depth(), 0);
}

// No widgets are used, so the variant without a GUI application is enough. The generated include
// after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
