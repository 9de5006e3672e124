// The rows the migration of the static user levels writes, in their order, and how a table in
// another schema is addressed.

#include "security/securitytables.h"

#include <QTest>

using namespace tavrin::security;

// Checks two pure functions on plain values, with no engine or project behind them.
// migrationRows() turns static level lists into the rows to insert, and QualifiedTableName()
// decides whether a table needs its schema in front.
class TestSecurityTableRules : public QObject
{
    Q_OBJECT
private slots:
    void migrationRowsInOrder();
    void qualifiedTableName_data();
    void qualifiedTableName();
};

void TestSecurityTableRules::migrationRowsInOrder()
{
    // Both tables have the same level names but different permissions, so a row that took its
    // permission from the wrong table would show.
    const LevelList first{{DefaultLevel, 8}, {QStringLiteral("Sales"), 13}};
    const LevelList second{{DefaultLevel, 1}, {QStringLiteral("Sales"), 2}};
    // The second argument gives each table its anonymous permission, the third its level list.
    // "P1" is put in front of the table names, so "a" is written as "P1a".
    const QList<MigrationRow> rows =
        migrationRows(QStringLiteral("P1"), {{QStringLiteral("a"), 64}, {QStringLiteral("b"), 0}},
                      {{QStringLiteral("a"), first}, {QStringLiteral("b"), second}});
    // A row starting with false is a level with its number and name; one starting with true is a
    // permission for that level number on a table. The anonymous permissions 64 and 0 come right
    // after their level, and the other levels are numbered from 0.
    const QList<MigrationRow> expected{
        {false, -2, QStringLiteral("Anonymous"), 0},
        {true, -2, QStringLiteral("P1a"), 64},
        {true, -2, QStringLiteral("P1b"), 0},
        {false, -1, QStringLiteral("Administrator"), 0},
        // The levels come from the first table only; no permission row for Administrator.
        {false, 0, QStringLiteral("Default"), 0},
        {false, 1, QStringLiteral("Sales"), 0},
        {true, 0, QStringLiteral("P1a"), 8},
        {true, 1, QStringLiteral("P1a"), 13},
        {true, 0, QStringLiteral("P1b"), 1},
        {true, 1, QStringLiteral("P1b"), 2},
    };
    QCOMPARE(rows, expected);
    // Without tables the two fixed levels alone.
    QCOMPARE(migrationRows(QString(), {}, {}).size(), 2);
}

void TestSecurityTableRules::qualifiedTableName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inProject");
    QTest::addColumn<QString>("tableSchema");
    QTest::addColumn<QString>("databaseSchema");
    QTest::addColumn<QString>("schema"); // empty: the name alone

    QTest::newRow("another schema") << "rights" << true << "secure"
                                    << "public"
                                    << "secure";
    QTest::newRow("the database's schema") << "rights" << true << "public"
                                           << "public"
                                           << "";
    QTest::newRow("no schema") << "rights" << true << ""
                               << "public"
                               << "";
    QTest::newRow("not in the project") << "rights" << false << ""
                                        << "public"
                                        << "";
    // A name that already contains a point is taken as it is; adding the schema would give
    // "secure.secure.rights".
    QTest::newRow("a point in the name") << "secure.rights" << true << "secure"
                                         << "public"
                                         << "";
    // Being one of several listed schemas is not enough for the name to stand alone: "secure" is
    // still put in front.
    QTest::newRow("several schemas listed") << "rights" << true << "secure"
                                            << "public,secure"
                                            << "secure";
}

void TestSecurityTableRules::qualifiedTableName()
{
    QFETCH(QString, name);
    QFETCH(bool, inProject);
    QFETCH(QString, tableSchema);
    QFETCH(QString, databaseSchema);
    QFETCH(QString, schema);
    // A table outside the project is passed as nullopt, which is different from a project table
    // with an empty schema. The name itself comes back unchanged in all rows.
    QCOMPARE(QualifiedTableName(name, inProject ? std::optional<QString>(tableSchema) : std::nullopt,
                                databaseSchema),
             (TableAddress{schema, name}));
}

QTEST_GUILESS_MAIN(TestSecurityTableRules)
#include "tst_securitytablerules.moc"
