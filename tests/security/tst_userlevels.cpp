// The level-list text and the rules that keep level lists in step with the level tree.

#include "security/userlevels.h"

#include <QtTest/QTest>

using namespace tavrin::security;

Q_DECLARE_METATYPE(tavrin::security::LevelList)

namespace {

// Writes levels as "Default=8|Sales=13" for comparison. The stored position numbers do not appear,
// since the order of the items already shows them.
QString dump(const LevelList& levels)
{
    QStringList items;
    for (const UserLevel& level : levels)
        items.append(QStringLiteral("%1=%2").arg(level.name).arg(level.permit));
    return items.join(u'|');
}

} // namespace

// Follows a level list from its stored text to the editor and back: reading, normalising around
// the fixed levels, aligning with the level tree and writing. The lists are compared as the short
// text made by dump(), so a failing row can be read directly.
class TestUserLevels : public QObject
{
    Q_OBJECT
private slots:
    void readsLevelLists_data();
    void readsLevelLists();
    void writesRenumbered();
    void emptyTextIsDefaultWithoutRights();
    void quotedNamesRoundTrip();
    void normalizesDefaultLevels_data();
    void normalizesDefaultLevels();
    void alignsWithTheTree_data();
    void alignsWithTheTree();
    void valuesListFromAnonymous();
    void nameDialogKeepsBitsWithoutBoxes();
};

void TestUserLevels::readsLevelLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("levels");
    QTest::addColumn<int>("skipped");
    QTest::newRow("example") << "0,\"Default\",8;1,\"Sales\",13"
                             << "Default=8|Sales=13" << 0;
    QTest::newRow("doubled quote") << "0,\"a\"\"b\",4"
                                   << "a\"b=4" << 0;
    // Nothing between two semicolons is no entry at all, so it does not count as skipped.
    QTest::newRow("empty entries") << ";;0,\"Default\",1;;1,\"X\",2;"
                                   << "Default=1|X=2" << 0;
    // Separators are protected inside both kinds of quotes, but only double quotes are removed:
    // 'x,y' keeps its single quotes as part of the name.
    QTest::newRow("separators in quotes") << "0,\"a;b,c\",1;1,'x,y',2"
                                          << "a;b,c=1|'x,y'=2" << 0;
    // A line break separates entries just as a semicolon does.
    QTest::newRow("blanks and line breaks") << "  0,\"Default\",1\r\n1,\"X\",2"
                                            << "Default=1|X=2" << 0;
    // The leading numbers are ignored and the order in the text counts, so 5 and 9 become the
    // first and second level.
    QTest::newRow("positions not read") << "5,\"Default\",1;9,\"X\",2"
                                        << "Default=1|X=2" << 0;
    // A faulty entry is left out and counted, and reading goes on with the next one.
    QTest::newRow("too few items") << "0,\"Default\",8;1,\"Broken\";2,\"Clerk\",1"
                                   << "Default=8|Clerk=1" << 1;
    // "x1" and a missing number are both rejected instead of being read as 0, which gives two
    // skipped entries.
    QTest::newRow("permission not a number") << "0,\"Default\",8;1,\"Sales\",x1;2,\"Clerk\",;3,\"Ok\",2"
                                             << "Default=8|Ok=2" << 2;
    QTest::newRow("empty") << ""
                           << "" << 0;
}

void TestUserLevels::readsLevelLists()
{
    QFETCH(QString, text);
    QFETCH(QString, levels);
    QFETCH(int, skipped);
    const LevelListRead read = readLevelList(text);
    QCOMPARE(dump(read.levels), levels);
    QCOMPARE(read.skipped, skipped);
}

void TestUserLevels::writesRenumbered()
{
    TTableSecurity security(QStringLiteral("5,\"Default\",1;9,\"X\",2"));
    // Passing the list through unchanged is enough to renumber it, because positions are made up
    // when writing: 5 and 9 turn into 0 and 1.
    security.setStringList(security.StringList());
    QCOMPARE(security.Text(), QStringLiteral("0,\"Default\",1;1,\"X\",2"));
    // The writer adds no default level of its own; an empty list gives an empty text.
    QCOMPARE(writeLevelList({}), QString());
}

// Here TTableSecurity differs from readLevelList(), which returns no levels for an empty text: the
// class supplies "Default" with permission 0.
void TestUserLevels::emptyTextIsDefaultWithoutRights()
{
    const TTableSecurity security(QString{});
    QCOMPARE(security.Text(), QStringLiteral("0,\"Default\",0"));
    QCOMPARE(dump(security.StringList()), QStringLiteral("Default=0"));
}

void TestUserLevels::quotedNamesRoundTrip()
{
    // A quote inside a name is doubled when written, and the separators in "x;y,z" rely on the
    // quotes around the name. Without either, reading back would split or cut the names.
    const LevelList levels{{DefaultLevel, 0}, {QStringLiteral("a\"b"), 5}, {QStringLiteral("x;y,z"), 6}};
    QCOMPARE(writeLevelList(levels), QStringLiteral("0,\"Default\",0;1,\"a\"\"b\",5;2,\"x;y,z\",6"));
    QCOMPARE(readLevelList(writeLevelList(levels)).levels, levels);
}

void TestUserLevels::normalizesDefaultLevels_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("kept") << "0,\"Default\",8;1,\"Sales\",13"
                          << "Default=8|Sales=13";
    QTest::newRow("default missing") << "0,\"Sales\",13"
                                     << "Default=0|Sales=13";
    // The default level is found whatever its case. It moves to the front, takes the standard
    // spelling and keeps its 8.
    QTest::newRow("default moved first, renamed") << "0,\"Sales\",13;1,\"DEFAULT\",8"
                                                  << "Default=8|Sales=13";
    // Administrator and Anonymous have fixed meanings and no place in a table's list, so they are
    // removed in any case, along with their permissions.
    QTest::newRow("fixed levels dropped")
        << "0,\"Administrator\",1;1,\"Default\",8;2,\"anonymous\",2;3,\"Clerk\",1"
        << "Default=8|Clerk=1";
    QTest::newRow("empty") << ""
                           << "Default=0";
}

void TestUserLevels::normalizesDefaultLevels()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(dump(normalizeDefaultLevels(readLevelList(before).levels)), after);
}

// The tree decides which levels there are, their order and their spelling; the old list only
// contributes permissions, matched by name without regard to case. A level new to the list starts
// with 0.
void TestUserLevels::alignsWithTheTree_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("after");
    const QStringList tree{"Default", "Sales", "Clerk"};
    QTest::newRow("already aligned") << "0,\"Default\",8;1,\"Sales\",13;2,\"Clerk\",1" << tree
                                     << "Default=8|Sales=13|Clerk=1";
    QTest::newRow("empty setting") << "0,\"Default\",0" << tree << "Default=0|Sales=0|Clerk=0";
    QTest::newRow("reordered") << "0,\"Clerk\",1;1,\"Default\",8;2,\"Sales\",13" << tree
                               << "Default=8|Sales=13|Clerk=1";
    QTest::newRow("case of the tree")
        << "0,\"default\",8;1,\"SALES\",13" << tree << "Default=8|Sales=13|Clerk=0";
    QTest::newRow("deleted level and fixed levels dropped")
        << "0,\"Default\",8;1,\"Gone\",4;2,\"Administrator\",1;3,\"Sales\",13;4,\"Anonymous\",2" << tree
        << "Default=8|Sales=13|Clerk=0";
    // Alignment does not force "Default" to the front as normalising does: with the tree order
    // Clerk, Default, Sales, the permissions follow their names to the new places.
    QTest::newRow("dragged above default")
        << "0,\"Default\",8;1,\"Sales\",13;2,\"Clerk\",1" << QStringList{"Clerk", "Default", "Sales"}
        << "Clerk=1|Default=8|Sales=13";
}

void TestUserLevels::alignsWithTheTree()
{
    QFETCH(QString, before);
    QFETCH(QStringList, tree);
    QFETCH(QString, after);
    QCOMPARE(dump(alignLevels(readLevelList(before).levels, tree)), after);
}

// Numbering starts at -2 with the first name, so the fourth gets 1. Both parts are quoted, quotes
// inside a name are doubled, and the last line ends with a line break too.
void TestUserLevels::valuesListFromAnonymous()
{
    QCOMPARE(levelValuesList({"Anonymous", "Administrator", "Default", "Say \"hi\""}),
             QStringLiteral("\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n\"0\",\"Default\"\r\n"
                            "\"1\",\"Say \"\"hi\"\"\"\r\n"));
}

// Add has a box in the name dialog, so its old bit gives way to what the boxes say, here List
// alone. Export, Import and Push have none and must survive from the old permission.
void TestUserLevels::nameDialogKeepsBitsWithoutBoxes()
{
    QCOMPARE(mergeNameDialogPermit(PermExport | PermImport | PermPush | PermAdd, PermList),
             PermExport | PermImport | PermPush | PermList);
}

QTEST_GUILESS_MAIN(TestUserLevels)
#include "tst_userlevels.moc"
