// The CREATE statements of sqlite_master read for the facts the library's
// pragmas report: on a real database, every table read from its statement must
// match pragma table_xinfo column by column and the unique indexes the table's
// index list holds alone, and whatever the reading does not understand is left
// to the pragmas.

#include "scratchdatabase.h"

#include "schemareader/core/sqlitecreatestatement.h"

#include <QTest>

#include <algorithm>

namespace {

// Puts a column on one line, so that a failed comparison shows all its facts at once. The default
// text stands in angle brackets to keep two cases apart: a column without a default gives null,
// one declared DEFAULT with the text null gives <null>.
QString describe(const orlenta::SqliteStatementColumn& column)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(column.name, column.type,
             column.defaultText ? u'<' + *column.defaultText + u'>' : QStringLiteral("null"))
        .arg(column.notNull)
        .arg(column.keyPosition)
        .arg(column.hidden);
}

// Takes its list by value, so the caller's list keeps its order. Comparisons of names go through
// it because the order of sqlite_master rows, of map keys and of index lists says nothing about
// correctness.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// The first test compares the reading with a live database, one schema per data row; the second
// checks which library versions may be read this way at all.
class TestSqliteCreateStatement : public QObject
{
    Q_OBJECT

private slots:
    void readsAsThePragmasReport_data();
    void readsAsThePragmasReport();
    void libraryVersions_data();
    void libraryVersions();
};

void TestSqliteCreateStatement::readsAsThePragmasReport_data()
{
    // The order within a list matters: an index or ALTER statement needs its table created by an
    // earlier entry.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("unread"); // tables left to the pragmas

    // Type text in many spellings: quoted in each style, with blanks, comments, signs and sizes.
    // The words always and generated in x and y belong to the type, since only both together
    // followed by AS start a generated column. The line break after the -- comment has to stay, or
    // the comment would swallow the rest of the statement.
    QTest::newRow("types")
        << QStringList{QStringLiteral(
               "CREATE TABLE types (a int, b INTEGER, c varchar ( 10 , 2 ), d \"varchar\"(5), e 'text', "
               "f [int], g unsigned  big   int, h Real, i blob, j any, k VARCHAR(40), l INT(5), "
               "m int unsigned, n double precision, o \"int\"(5), p \"var\"\"char\", q 'a' 'b', r \"int\", "
               "s 'te\"xt', t [in t], u `blob`, v int(-5, +3), w 'x'(1), x int always, y int generated, "
               "z decimal(10,2), aa integer (5), ab \"\", ac my/*c*/type, ad DATE -- why\n, ae `a``b`)")}
        << QStringList();
    // Generated columns show in the hidden value, 2 for virtual and 3 for stored, and a column
    // that names neither is virtual. The words GENERATED ALWAYS must not end up in the type,
    // whatever case, blanks or comment they come with; t15 runs them straight into a type letter.
    QTest::newRow("generated")
        << QStringList{QStringLiteral(
               "CREATE TABLE gen (a INT, h int /*x*/ generated always as (a+1) stored, i generated always as "
               "(2), "
               "q Int GENERATED ALWAYS AS (1) VIRTUAL, t7 varchar(5) generated always as (1), "
               "t15 xgenerated always as (1), s TEXT NOT NULL GENERATED ALWAYS AS ('n' || a) STORED, "
               "v REAL AS (a * 2), w as (a) virtual, x TEXT GENERATED  ALWAYS  AS (a))")}
        << QStringList();
    // The default is compared as text, not as a value, so signs, quotes and inner blanks count.
    // Outer parentheses fall away, ( 5 ) being reported as 5. In d28 the closing parenthesis
    // inside the string must not end the expression, and in d16 the value follows only after a
    // comment and a line break.
    QTest::newRow("defaults")
        << QStringList{QStringLiteral(
               "CREATE TABLE defaults (d1 default ( 5 ) , d2 default +5, d3 default -5.5e3, d5 default 'a' "
               "/*c*/, "
               "d6 DEFAULT CURRENT_DATE, d7 default \"abc\", d8 default abc, d9 default - 'x', d10 default "
               "X'AB', "
               "d12 default .5, d13 default 5., d14 default 1e5, d15 default(\n 'multi' -- c\n ), d16 "
               "default -- c\n 7, "
               "d17 default 1 not null, d18 default null, d19 default true, d20 DEFAULT CURRENT_TIMESTAMP, "
               "d21 default 'it''s', d22 default (datetime('now', 'localtime')), d23 default -  1, "
               "d24 default (1 + /*c*/ 2), d25 default current_time, d26 default -null, d27 default ''''"
               ", d28 default(')'), d29 default FALSE)")}
        << QStringList();
    // Names lose their quotes and a doubled quote becomes one, so "a""b" is the column a"b. The
    // last statement is written in lower case with a schema name, but SQLite stores it starting
    // with CREATE TABLE and without the schema, which the prefix check in the test relies on.
    QTest::newRow("names") << QStringList{QStringLiteral("CREATE TABLE \"c\"\"q\" (\"a\"\"b\", [a b], "
                                                         "`a``b`, 'x''y', \"ÄÖ\" int, Ünï text, "
                                                         "\"key\" TEXT, [select] INT UNIQUE, _x$1 INT)"),
                                          QStringLiteral("CREATE TABLE 'single' (a)"),
                                          QStringLiteral("CREATE TABLE [brackets] ([x y] INT, [q\"r] [T])"),
                                          QStringLiteral("create table if not exists main.lower(x)")}
                           << QStringList();
    // Clauses that must be passed over without losing the place: conflict rules, references,
    // collations and checks, one of them with a parenthesis inside a string. Table b has no commas
    // between its table constraints, which SQLite accepts. Its columns a, by the primary key, and
    // b, by unique(b), are unique alone, while c occurs only in the pair (c, a).
    QTest::newRow("constraints")
        << QStringList{QStringLiteral("CREATE TABLE ref (t1 PRIMARY KEY)"),
                       QStringLiteral(
                           "CREATE TABLE d (a int constraint pk primary key on conflict replace not null "
                           "collate nocase "
                           "check (a>0) references ref(t1) on delete cascade deferrable initially deferred, "
                           "b text default 'x' not null unique on conflict ignore, c constraint cc check(c "
                           "<> ')') "
                           "default 1, e null, f references ref on update set null match simple not "
                           "deferrable, "
                           "g int not null on conflict fail collate \"binary\")"),
                       QStringLiteral("CREATE TABLE b (a, b, c, unique(b) constraint x unique (c, a) "
                                      "check(a>0) primary key(a))"),
                       QStringLiteral(
                           "CREATE TABLE fk (a INT, b TEXT, CONSTRAINT f FOREIGN KEY (a, b) REFERENCES d (a, "
                           "b) "
                           "ON DELETE SET DEFAULT ON UPDATE NO ACTION DEFERRABLE INITIALLY IMMEDIATE, "
                           "CHECK (a > 0) ON CONFLICT ABORT, UNIQUE ([b] COLLATE nocase DESC))"),
                       QStringLiteral(
                           "CREATE TABLE twice (a TEXT, b, unique(a COLLATE nocase DESC, b), unique(b, a))")}
        << QStringList();
    // A column typed exactly INTEGER as the only key is the rowid itself and has no index, so id
    // of alias is not unique alone. With int, or with DESC written at the column, the key gets an
    // index and is; DESC in a table constraint changes nothing. Key positions follow the key list:
    // primary key(c,a) gives c 1 and a 2. WITHOUT ROWID also makes key columns NOT NULL.
    // AUTOINCREMENT adds the table sqlite_sequence, which has to be read as well.
    QTest::newRow("keys")
        << QStringList{QStringLiteral("CREATE TABLE alias (id INTEGER PRIMARY KEY, v)"),
                       QStringLiteral("CREATE TABLE desc_alias (id integer primary key desc, x unique)"),
                       QStringLiteral("CREATE TABLE table_desc (id INTEGER, y, primary key(id desc))"),
                       QStringLiteral("CREATE TABLE asc_key (x integer primary key asc)"),
                       QStringLiteral(
                           "CREATE TABLE conflict_key (x integer, primary key(x) on conflict ignore)"),
                       QStringLiteral("CREATE TABLE int_key (a int primary key, b)"),
                       QStringLiteral("CREATE TABLE quoted_key (a \"INTEGER\" primary key, b)"),
                       QStringLiteral("CREATE TABLE sized_key (a INTEGER(5) primary key, b)"),
                       QStringLiteral("CREATE TABLE text_key (a text primary key, b)"),
                       QStringLiteral("CREATE TABLE both_key (a integer primary key unique)"),
                       QStringLiteral("CREATE TABLE auto_key (a integer primary key autoincrement, b)"),
                       QStringLiteral(
                           "CREATE TABLE auto_table (a integer, b, primary key (a autoincrement))"),
                       QStringLiteral("CREATE TABLE pair (x integer, y, primary key(y, x))"),
                       QStringLiteral("CREATE TABLE pair_rowless (a, b, c, primary key(c,a)) without rowid"),
                       QStringLiteral("CREATE TABLE int_rowless (a integer primary key, b) WITHOUT ROWID"),
                       QStringLiteral("CREATE TABLE text_rowless (a text primary key, b unique, unique(b)) "
                                      "without rowid"),
                       QStringLiteral("CREATE TABLE strict_rowless (a INT, b TEXT NOT NULL, PRIMARY KEY (b)) "
                                      "STRICT, WITHOUT ROWID"),
                       QStringLiteral("CREATE TABLE strict_only (a int, b text, c any) strict"),
                       QStringLiteral("CREATE TABLE strict_int (a INT PRIMARY KEY, b ANY) STRICT"),
                       QStringLiteral(
                           "CREATE TABLE collated_key (a integer, b, primary key(a collate nocase))"),
                       QStringLiteral("CREATE TABLE collated_alias (a integer primary key collate nocase)"),
                       QStringLiteral("CREATE TABLE named_key (a integer, primary key(\"A\"))"),
                       QStringLiteral("CREATE TABLE named_desc (a integer constraint x primary key desc on "
                                      "conflict ignore)"),
                       QStringLiteral("CREATE TABLE strict_rowid (a INTEGER PRIMARY KEY, b ANY) STRICT"),
                       QStringLiteral("CREATE TABLE strict_desc (a INTEGER PRIMARY KEY DESC) STRICT"),
                       QStringLiteral(
                           "CREATE TABLE strict_pair (a INTEGER, b TEXT, PRIMARY KEY(b,a)) STRICT")}
        << QStringList();
    // Unique indexes made by statements of their own. In t, i1 makes b unique alone and i3 makes
    // c, partial or not; i5 is not unique and i4 spans two columns. The expression in i7 does not
    // keep t from being read, as an index with two entries makes no column unique alone. Names
    // match without regard to case, so the index on U (B) belongs to u and its column b.
    QTest::newRow("indexes")
        << QStringList{QStringLiteral("CREATE TABLE t (a, b, c, d INT, e)"),
                       QStringLiteral("CREATE UNIQUE INDEX i1 ON t (b)"),
                       QStringLiteral("CREATE UNIQUE INDEX i3 ON t(\"C\" collate nocase desc) where a > 1"),
                       QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS main.i4 ON t (d, e)"),
                       QStringLiteral("CREATE INDEX i5 ON t (e)"),
                       QStringLiteral("CREATE UNIQUE INDEX i6 ON t (a, a)"),
                       QStringLiteral("CREATE UNIQUE INDEX i7 ON t (lower(e), d)"),
                       QStringLiteral("CREATE TABLE u (a INTEGER PRIMARY KEY, b)"),
                       QStringLiteral("CREATE UNIQUE INDEX u_b ON U (B)"),
                       QStringLiteral("CREATE UNIQUE INDEX u_a ON u (a)")}
        << QStringList();
    // ALTER TABLE makes SQLite edit the stored statement, so the reading meets text that was
    // pieced together: added columns sit behind the table's primary key clause and renamed ones
    // come quoted. For CREATE TABLE AS, SQLite stores a column list made from the result, not the
    // SELECT.
    QTest::newRow("altered")
        << QStringList{QStringLiteral("CREATE TABLE grown (a, b, c, primary key(c, a))"),
                       QStringLiteral("ALTER TABLE grown ADD COLUMN   d int default 5  ; "),
                       QStringLiteral("ALTER TABLE grown ADD e TEXT NOT NULL DEFAULT 'x' CHECK (e <> '')"),
                       QStringLiteral("ALTER TABLE grown RENAME COLUMN b TO \"bee\""),
                       QStringLiteral("ALTER TABLE grown RENAME TO \"grown up\""),
                       QStringLiteral("CREATE TABLE source (x INT, y TEXT)"),
                       QStringLiteral(
                           "CREATE TABLE copied AS SELECT x, y, 1.5 AS z, x'00' AS w, null AS v FROM source")}
        << QStringList();
    // What the reading leaves to the pragmas: expressions and names it does not resolve, keywords for
    // names, hexadecimal numbers, non-ASCII types; views and virtual tables are never read.
    QTest::newRow("left to the pragmas")
        << QStringList{QStringLiteral("CREATE TABLE expr (a, b)"),
                       QStringLiteral("CREATE UNIQUE INDEX expr_i ON expr (a + 1)"),
                       QStringLiteral("CREATE TABLE literal (a, b)"),
                       QStringLiteral("CREATE UNIQUE INDEX literal_i ON literal (\"zz\")"),
                       QStringLiteral("CREATE TABLE parenthesised (a, b)"),
                       QStringLiteral("CREATE UNIQUE INDEX parenthesised_i ON parenthesised ((a))"),
                       QStringLiteral("CREATE TABLE keyword (key TEXT, action INT)"),
                       QStringLiteral("CREATE TABLE hex (a DEFAULT 0x1F)"),
                       QStringLiteral("CREATE TABLE accent (a café)"),
                       QStringLiteral("CREATE TABLE doubled (a, b, PRIMARY KEY (a, A)) WITHOUT ROWID"),
                       QStringLiteral("CREATE TABLE kept (a, b)"),
                       QStringLiteral("CREATE TABLE hidden_type (a INT HIDDEN, b)"),
                       QStringLiteral("CREATE VIEW v AS SELECT a FROM kept"),
                       QStringLiteral("CREATE VIRTUAL TABLE docs USING fts5(title, body)")}
        << QStringList{QStringLiteral("expr"),          QStringLiteral("literal"),
                       QStringLiteral("parenthesised"), QStringLiteral("keyword"),
                       QStringLiteral("hex"),           QStringLiteral("accent"),
                       QStringLiteral("doubled"),       QStringLiteral("hidden_type")};
}

void TestSqliteCreateStatement::readsAsThePragmasReport()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, unread);

    QString error;
    const auto database = ScratchDatabase::create(data::DbKind::SQLite, {}, statements, error);
    QVERIFY2(database, qPrintable(error));
    data::Connection& connection = database->connection();

    // The rows are sorted here independently of the reader: plain tables and other objects are
    // collected by name, while every row goes into objects.
    QList<orlenta::SqliteSchemaObject> objects;
    QStringList plainTables;
    QStringList otherObjects;
    for (const QVariantList& row :
         connection.query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master")).rows) {
        orlenta::SqliteSchemaObject object{row.at(0).toString(), row.at(1).toString(), row.at(2).toString(),
                                           std::nullopt};
        // The indexes SQLite makes itself for UNIQUE and PRIMARY KEY have a null statement, which
        // must stay distinct from an empty text.
        if (!row.at(3).isNull())
            object.sql = row.at(3).toString();
        // A virtual table also has the type table, but its statement starts with CREATE VIRTUAL
        // TABLE, so it falls to the other objects, as a view does. The plain tables that fts5
        // creates for its own storage do pass this check and therefore have to be read.
        if (object.type == u"table" && object.sql && object.sql->startsWith(u"CREATE TABLE"))
            plainTables << object.name;
        else if (object.type != u"index" && object.type != u"trigger")
            otherObjects << object.name;
        // Indexes are handed over too, since a CREATE UNIQUE INDEX can decide whether a column is
        // unique alone.
        objects << object;
    }
    const orlenta::SqliteSchemaStatements read = orlenta::ReadSqliteSchemaStatements(objects);
    QCOMPARE(sorted(read.otherTables), sorted(unread));
    QCOMPARE(sorted(read.otherObjects), sorted(otherObjects));
    // Together both lists must give each plain table exactly once: one dropped by the reader, or
    // put into both lists, would make the sorted lists differ.
    QCOMPARE(sorted(read.tables.keys() + read.otherTables), sorted(plainTables));

    for (auto table = read.tables.constBegin(); table != read.tables.constEnd(); ++table) {
        QStringList expected;
        // table_xinfo is used because it also lists generated columns, which table_info leaves
        // out. The order by cid matters, as the columns are compared by position and not by name.
        for (const QVariantList& row :
             connection
                 .query(QStringLiteral("SELECT name, type, dflt_value, \"notnull\", pk, hidden "
                                       "FROM pragma_table_xinfo(?1) ORDER BY cid"),
                        {table.key()})
                 .rows) {
            orlenta::SqliteStatementColumn column{
                row.at(0).toString(),        row.at(1).toString(),        std::nullopt,
                row.at(3).toLongLong() != 0, int(row.at(4).toLongLong()), int(row.at(5).toLongLong())};
            // A null here means no DEFAULT clause; a declared DEFAULT NULL arrives as text and has
            // to be kept.
            if (!row.at(2).isNull())
                column.defaultText = row.at(2).toString();
            expected << describe(column);
        }
        QStringList actual;
        for (const orlenta::SqliteStatementColumn& column : table->columns)
            actual << describe(column);
        // Comparing the whole lists also catches a column too many or too few.
        QCOMPARE(actual, expected);
        // The statement is limited to main because table_list reports the tables of every schema
        // of the connection, and a temporary table could have the same name.
        const data::QueryResult list = connection.query(
            QStringLiteral("SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1"),
            {table.key()});
        QCOMPARE(table->withoutRowid, list.rows.value(0).value(0).toLongLong() != 0);

        // The unique indexes of one column, the key index of a WITHOUT ROWID table among them.
        QStringList uniqueAlone;
        // Takes each unique index of the table, keeps those with a single column and returns that
        // column's name. DISTINCT is needed because two such indexes may cover the same column, as
        // unique(b) beside b unique in text_rowless. A rowid key does not appear, having no index.
        for (const QVariantList& row :
             connection
                 .query(QStringLiteral("SELECT DISTINCT ii.name FROM pragma_index_list(?1) AS il, "
                                       "pragma_index_info(il.name) AS ii WHERE il.\"unique\" = 1 AND "
                                       "(SELECT count(*) FROM pragma_index_info(il.name)) = 1"),
                        {table.key()})
                 .rows)
            uniqueAlone << row.at(0).toString();
        // The message names the table and both lists, since one data row covers many tables.
        QVERIFY2(sorted(table->uniqueAlone) == sorted(uniqueAlone),
                 qPrintable(QStringLiteral("%1: %2 / %3")
                                .arg(table.key(), table->uniqueAlone.join(u','), uniqueAlone.join(u','))));
    }
}

// The rules read here (standard type names upper-cased, STRICT tables) came with 3.37; an older
// library's tables are all left to the pragmas.
void TestSqliteCreateStatement::libraryVersions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("reads");
    QTest::newRow("3.40.1") << "3.40.1" << true;
    QTest::newRow("3.37.0") << "3.37.0" << true;
    QTest::newRow("3.36.0") << "3.36.0" << false;
    // An empty version cannot be placed before or after 3.37, so nothing is read.
    QTest::newRow("unknown") << "" << false;
}

void TestSqliteCreateStatement::libraryVersions()
{
    QFETCH(QString, version);
    QFETCH(bool, reads);
    QCOMPARE(orlenta::ReadsSqliteStatements(version), reads);
    // One plain table, readable by any rule, so that the outcome depends on the flag alone.
    const QList<orlenta::SqliteSchemaObject> objects{{QStringLiteral("table"), QStringLiteral("t"),
                                                      QStringLiteral("t"),
                                                      QStringLiteral("CREATE TABLE t (a)")}};
    // The verdict on the version goes in as the second argument. The other test leaves it out and
    // still gets tables read, so reading is the default.
    const orlenta::SqliteSchemaStatements read = orlenta::ReadSqliteSchemaStatements(objects, reads);
    QCOMPARE(read.tables.contains(QStringLiteral("t")), reads);
    QCOMPARE(read.otherTables, reads ? QStringList() : QStringList{QStringLiteral("t")});
}

// This main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSqliteCreateStatement)
#include "tst_sqlitecreatestatement.moc"
