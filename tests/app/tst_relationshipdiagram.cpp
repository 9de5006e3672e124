// The relationships dialog's diagram model: boxes, duplicates, links and what they give back.

#include "app/relationshipdiagram.h"

#include <QTest>

using namespace tavrin;

namespace {

RelationshipDiagram diagramOf(const QString& tableName)
{
    RelationshipDiagram diagram([](const QString& name) -> std::optional<QStringList> {
        if (name == u"employees")
            return QStringList{QString(), "EmployeeID", "ManagerID"};
        if (name == u"customers")
            return QStringList{QString(), "CustomerID", "Name"};
        if (name == u"Orders")
            return QStringList{QString(), "OrderID", "CustomerID", "Odd\"Name"};
        if (name == u"Empty")
            return QStringList{QString()};
        return std::nullopt;
    });
    diagram.setTableName(tableName);
    return diagram;
}

} // namespace

class TestRelationshipDiagram : public QObject
{
    Q_OBJECT
private slots:
    void commaTexts_data();
    void commaTexts();
    void selfRelationGoesThroughTheDuplicate();
    void linkBetweenABoxAndItsDuplicateIsRefused();
    void tableDrops_data();
    void tableDrops();
    void twoLinksBecomeOneRelationship();
    void linkExists();
    void addLinkSkipsMissingFieldsAndUnknownObjects();
    void deleteAndClear();
};

void TestRelationshipDiagram::commaTexts_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringList{"a", "b"} << "a,b";
    QTest::newRow("blank and quote") << QStringList{"first name", "Odd\"Name"}
                                     << "\"first name\",\"Odd\"\"Name\"";
    QTest::newRow("comma and empty") << QStringList{"a,b", ""} << "\"a,b\",";
    QTest::newRow("one") << QStringList{"CustomerID"} << "CustomerID";
}

void TestRelationshipDiagram::commaTexts()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(toCommaText(items), text);
    QCOMPARE(fromCommaText(text), items);
}

void TestRelationshipDiagram::selfRelationGoesThroughTheDuplicate()
{
    RelationshipDiagram diagram = diagramOf(QStringLiteral("employees"));
    TRelationship self;
    self.MasterTbl = self.DetailTbl = QStringLiteral("employees");
    self.MasterFlds = QStringLiteral("EmployeeID");
    self.DetailFlds = QStringLiteral("ManagerID");
    self.Integrity = true;
    const int link = diagram.AddLink(self);
    QVERIFY(link >= 0);
    const int original = diagram.FindTable(QStringLiteral("employees"), TItemType::itOriginal);
    const int duplicate = diagram.FindTable(QStringLiteral("employees"), TItemType::itDuplicate);
    QVERIFY(original >= 0 && duplicate >= 0 && original != duplicate);
    QCOMPARE(diagram.item(original)->lines, (QStringList{"EmployeeID", "ManagerID"}));
    QCOMPARE(diagram.link(link)->beginItem, original);
    QCOMPARE(diagram.link(link)->endItem, duplicate);
    QVERIFY(diagram.LinkExists(original, duplicate, 1, 0));

    const QList<TRelationship> back = diagram.GetRelationships();
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().MasterTbl, QStringLiteral("employees"));
    QCOMPARE(back.first().DetailTbl, QStringLiteral("employees"));
    QCOMPARE(back.first().MasterFlds, QStringLiteral("\"EmployeeID\""));
    QVERIFY(back.first().Integrity);
    QCOMPARE(back.first().Seq, 0);
}

void TestRelationshipDiagram::linkBetweenABoxAndItsDuplicateIsRefused()
{
    RelationshipDiagram diagram = diagramOf(QStringLiteral("employees"));
    const int original = diagram.dropTable(QStringLiteral("employees"));
    const int duplicate = diagram.dropTable(QStringLiteral("employees"));
    QVERIFY(original >= 0 && duplicate >= 0);
    diagram.selectItem(original, 0);
    QVERIFY(!diagram.canDropLink(duplicate, 1));
    QCOMPARE(diagram.dropLink(duplicate, 1), -1);
    QVERIFY(!diagram.canDropLink(original, 1));
    QVERIFY(diagram.links().isEmpty());
}

void TestRelationshipDiagram::tableDrops_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("drops");    // names dropped one after the other
    QTest::addColumn<QString>("accepted"); // per drop
    QTest::newRow("own table twice, then refused") << "employees"
                                                   << "employees employees employees"
                                                   << "YYN";
    QTest::newRow("other table once") << "employees"
                                      << "customers customers"
                                      << "YN";
    QTest::newRow("not a project object") << "employees"
                                          << "Nothing"
                                          << "N";
}

void TestRelationshipDiagram::tableDrops()
{
    QFETCH(QString, tableName);
    QFETCH(QString, drops);
    QFETCH(QString, accepted);
    RelationshipDiagram diagram = diagramOf(tableName);
    QString actual;
    for (const QString& name : drops.split(u' ')) {
        const bool allowed = diagram.canDropTable(name);
        const bool added = diagram.dropTable(name) >= 0;
        actual += added ? u'Y' : u'N';
        QVERIFY(!added || allowed);
    }
    QCOMPARE(actual, accepted);
}

void TestRelationshipDiagram::twoLinksBecomeOneRelationship()
{
    RelationshipDiagram diagram = diagramOf(QStringLiteral("customers"));
    const int customers = diagram.dropTable(QStringLiteral("customers"));
    const int orders = diagram.dropTable(QStringLiteral("Orders"));
    diagram.selectItem(customers, 1);          // Name
    QVERIFY(diagram.dropLink(orders, 2) >= 0); // Odd"Name
    diagram.selectItem(customers, 0);          // CustomerID
    QVERIFY(diagram.dropLink(orders, 1) >= 0);
    // The other way round is a relationship of its own.
    diagram.selectItem(orders, 0);
    QVERIFY(diagram.dropLink(customers, 0) >= 0);

    const QList<TRelationship> back = diagram.GetRelationships();
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.at(0).MasterTbl, QStringLiteral("customers"));
    QCOMPARE(back.at(0).DetailTbl, QStringLiteral("Orders"));
    QCOMPARE(back.at(0).MasterFlds, QStringLiteral("\"Name\",\"CustomerID\""));
    QCOMPARE(back.at(0).DetailFlds, QStringLiteral("\"Odd\"\"Name\",\"CustomerID\""));
    QCOMPARE(fromCommaText(back.at(0).DetailFlds), (QStringList{"Odd\"Name", "CustomerID"}));
    QVERIFY(!back.at(0).Integrity && !back.at(0).Update && !back.at(0).Delete);
    QCOMPARE(back.at(1).MasterTbl, QStringLiteral("Orders"));
}

void TestRelationshipDiagram::linkExists()
{
    RelationshipDiagram diagram = diagramOf(QStringLiteral("customers"));
    TRelationship relationship;
    relationship.MasterTbl = QStringLiteral("customers");
    relationship.DetailTbl = QStringLiteral("Orders");
    relationship.MasterFlds = QStringLiteral("CustomerID");
    relationship.DetailFlds = QStringLiteral("customerid");
    QVERIFY(diagram.AddLink(relationship) >= 0);
    const int customers = diagram.FindTable(QStringLiteral("customers"), TItemType::itOriginal);
    const int orders = diagram.FindTable(QStringLiteral("Orders"), TItemType::itOriginal);
    QVERIFY(diagram.LinkExists(customers, orders, 1, 0));
    QVERIFY(!diagram.LinkExists(orders, customers, 0, 1));
    QVERIFY(!diagram.LinkExists(customers, orders, 0, 0));
    // The same relationship again adds nothing.
    QCOMPARE(diagram.AddLink(relationship), -1);
    QCOMPARE(diagram.links().size(), 1);
}

void TestRelationshipDiagram::addLinkSkipsMissingFieldsAndUnknownObjects()
{
    RelationshipDiagram diagram = diagramOf(QStringLiteral("customers"));
    TRelationship gone;
    gone.MasterTbl = QStringLiteral("customers");
    gone.DetailTbl = QStringLiteral("Empty");
    gone.MasterFlds = QStringLiteral("CustomerID");
    gone.DetailFlds = QStringLiteral("CustomerID");
    QCOMPARE(diagram.AddLink(gone), -1);
    QVERIFY(diagram.FindTable(QStringLiteral("Empty"), TItemType::itOriginal) >= 0);
    QVERIFY(diagram.item(diagram.FindTable(QStringLiteral("Empty"), TItemType::itOriginal))->lines.isEmpty());
    gone.DetailTbl = QStringLiteral("Nothing");
    QCOMPARE(diagram.AddLink(gone), -1);
    QCOMPARE(diagram.FindTable(QStringLiteral("Nothing"), TItemType::itOriginal), -1);
}

void TestRelationshipDiagram::deleteAndClear()
{
    RelationshipDiagram diagram = diagramOf(QStringLiteral("customers"));
    QVERIFY(!diagram.canDelete() && !diagram.canClear());
    const int customers = diagram.dropTable(QStringLiteral("customers"));
    const int orders = diagram.dropTable(QStringLiteral("Orders"));
    diagram.selectItem(customers, 0);
    const int link = diagram.dropLink(orders, 1);
    diagram.selectLink(link);
    QVERIFY(diagram.canDelete());
    diagram.deleteSelected();
    QVERIFY(diagram.links().isEmpty());
    QCOMPARE(diagram.items().size(), 2);

    diagram.selectItem(customers, 0);
    diagram.dropLink(orders, 1);
    diagram.selectItem(orders);
    diagram.deleteSelected();
    QVERIFY(diagram.links().isEmpty());
    QCOMPARE(diagram.items().size(), 1);
    QVERIFY(diagram.canClear());
    diagram.clear();
    QVERIFY(!diagram.canClear() && !diagram.canDelete());
}

QTEST_MAIN(TestRelationshipDiagram)
#include "tst_relationshipdiagram.moc"
