// The statements of each view action per database kind with their bound values, the reading back of
// definitions on recorded catalogue rows (SQL Server, Oracle), and the normalising of statements and
// definitions.

#include "database/data/recordingqueryrunner.h"
#include "database/views/sqltokens.h"
#include "database/views/viewstatements.h"

#include <QtTest/QTest>

using namespace tavrin;

// Checks view handling at two levels: the statement lists built from an action, a name and a
// context alone, and the same actions run through a recording query runner that replies with
// canned rows or failures. The data-driven tests compare exact text, so a changed blank or quote
// in the SQL fails a row. Each test builds its own context and runner, so they share no state and
// can run in any order. The metatype declaration lets a database kind travel through the test
// tables as a column value.
Q_DECLARE_METATYPE(TdbType)

class TestViewStatements : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data before the slot of the same base name and runs the
    // latter once per row. The pairing is by name alone, so both must be renamed together.
    void statements_data();
    void statements();
    void showOnRecordedRows_data();
    void showOnRecordedRows();
    void alterRollsBackOnFailure();
    void createTakesTheDatabaseSpelling();
    void normalizeSql_data();
    void normalizeSql();
    void normalizeViewDefinition_data();
    void normalizeViewDefinition();
    void queryBuilderType();
};

// Every row uses the view name v`1 and the body SELECT 1. The backtick shows the quoting of each
// kind: MySQL doubles it to `v``1`, while double quotes and square brackets leave it as it is. An
// empty statement list stands for an action the kind does not support.
void TestViewStatements::statements_data()
{
    QTest::addColumn<TdbType>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QVariantList>("params"); // of the last step
    // True only in the rows where ALTER becomes DROP plus CREATE, since a failure between the two
    // would otherwise lose the view.
    QTest::addColumn<bool>("transaction");

    // The part common to all PostgreSQL SHOW rows; the view name is bound as $1, and any schema
    // filter is appended after it.
    const QString pgShow = QStringLiteral("SELECT viewname, definition FROM pg_views WHERE viewname = $1");
    QTest::newRow("mysql create") << TdbType::dbMySQL << "CREATE"
                                  << ""
                                  << "100611" << QStringList{"CREATE VIEW `v``1` AS SELECT 1"}
                                  << QVariantList{} << false;
    QTest::newRow("mysql alter") << TdbType::dbMySQL << "ALTER"
                                 << ""
                                 << "" << QStringList{"ALTER VIEW `v``1` AS SELECT 1"} << QVariantList{}
                                 << false;
    QTest::newRow("mysql show") << TdbType::dbMySQL << "SHOW"
                                << ""
                                << "" << QStringList{"SHOW CREATE VIEW `v``1`"} << QVariantList{} << false;
    QTest::newRow("mysql drop") << TdbType::dbMySQL << "DROP"
                                << ""
                                << "" << QStringList{"DROP VIEW `v``1`"} << QVariantList{} << false;
    // This row and the next expect the same pair of statements for 80300 and 150004, so the server
    // version does not affect how a PostgreSQL view is altered.
    QTest::newRow("pg alter old") << TdbType::dbPostgreSQL << "ALTER"
                                  << ""
                                  << "80300"
                                  << QStringList{"DROP VIEW \"v`1\"", "CREATE VIEW \"v`1\" AS SELECT 1"}
                                  << QVariantList{} << true;
    QTest::newRow("pg alter new") << TdbType::dbPostgreSQL << "ALTER"
                                  << ""
                                  << "150004"
                                  << QStringList{"DROP VIEW \"v`1\"", "CREATE VIEW \"v`1\" AS SELECT 1"}
                                  << QVariantList{} << true;
    // One below the 70300 limit: the schema list is ignored and no filter is added, so the name
    // remains the only bound value.
    QTest::newRow("pg show before gate") << TdbType::dbPostgreSQL << "SHOW"
                                         << "a, b"
                                         << "70299" << QStringList{pgShow} << QVariantList{"v`1"} << false;
    // The limit itself is included. With no schema given, only the system schemas are shut out,
    // and nothing more is bound.
    QTest::newRow("pg show no schema")
        << TdbType::dbPostgreSQL << "SHOW"
        << ""
        << "70300" << QStringList{pgShow + " AND schemaname NOT IN ('pg_catalog', 'information_schema')"}
        << QVariantList{"v`1"} << false;
    // A version text that is not a number as a whole counts as below the limit, even though it
    // contains 160000; the schema list is therefore dropped.
    QTest::newRow("pg show schemas") << TdbType::dbPostgreSQL << "SHOW"
                                     << " public, ,x'y "
                                     << "not a number 160000" << QStringList{pgShow} << QVariantList{"v`1"}
                                     << false;
    // The list is split at commas, trimmed, and its blank entry skipped, so " public, ,x'y " gives
    // two values. They are numbered from $2 because the name holds $1, and the apostrophe needs no
    // escaping as the value is bound.
    QTest::newRow("pg show schemas after gate")
        << TdbType::dbPostgreSQL << "SHOW"
        << " public, ,x'y "
        << "160000"
        << QStringList{pgShow +
                       " AND schemaname NOT IN ('pg_catalog', 'information_schema') AND schemaname IN "
                       "($2, $3)"}
        << QVariantList{"v`1", "public", "x'y"} << false;
    QTest::newRow("sqlite alter") << TdbType::dbSQLite << "ALTER"
                                  << ""
                                  << "" << QStringList{"DROP VIEW \"v`1\"", "CREATE VIEW \"v`1\" AS SELECT 1"}
                                  << QVariantList{} << true;
    // The name is bound raw here, as a value to compare with the catalogue, and not quoted as an
    // identifier as in the DROP and CREATE statements.
    QTest::newRow("sqlite show")
        << TdbType::dbSQLite << "SHOW"
        << ""
        << "" << QStringList{"SELECT name, sql FROM sqlite_master WHERE type = 'view' AND name = ?"}
        << QVariantList{"v`1"} << false;
    // Oracle replaces the view in one statement, so there is no gap to protect and no transaction
    // is asked for.
    QTest::newRow("oracle alter") << TdbType::dbOracle << "ALTER"
                                  << ""
                                  << "" << QStringList{"CREATE OR REPLACE VIEW \"v`1\" AS SELECT 1"}
                                  << QVariantList{} << false;
    QTest::newRow("mssql drop") << TdbType::dbMSSQL << "DROP"
                                << ""
                                << "" << QStringList{"DROP VIEW [v`1]"} << QVariantList{} << false;
    QTest::newRow("access show") << TdbType::dbAccess << "SHOW"
                                 << ""
                                 << "" << QStringList{} << QVariantList{} << false;
    QTest::newRow("other show") << TdbType::dbODBC << "SHOW"
                                << ""
                                << "" << QStringList{} << QVariantList{} << false;
    // The same kind that cannot SHOW can still CREATE, with double quotes around the name: support
    // is decided per action, not per kind.
    QTest::newRow("other create") << TdbType::dbODBC << "CREATE"
                                  << ""
                                  << "" << QStringList{"CREATE VIEW \"v`1\" AS SELECT 1"} << QVariantList{}
                                  << false;
}

// Builds the statements without any runner, then compares texts, last bound values, the
// transaction flag and the unsupported flag with the row.
void TestViewStatements::statements()
{
    QFETCH(TdbType, kind);
    QFETCH(QString, action);
    QFETCH(QString, schema);
    QFETCH(QString, version);
    QFETCH(QStringList, sql);
    QFETCH(QVariantList, params);
    QFETCH(bool, transaction);
    ViewContext context;
    context.kind = kind;
    context.dbName = QStringLiteral("shop");
    context.dbSchema = schema;
    context.dbmsVer = version;
    const ViewStatements built =
        buildViewStatements(action, QStringLiteral("v`1"), QStringLiteral("SELECT 1"), context);
    QStringList texts;
    for (const SqlStep& step : built.steps)
        texts.append(step.sql);
    QCOMPARE(texts, sql);
    // The guard is needed because last() must not be called on an empty list, which the
    // unsupported rows produce.
    QCOMPARE(built.steps.isEmpty() ? QVariantList{} : built.steps.last().params, params);
    QCOMPARE(built.transaction, transaction);
    QCOMPARE(built.unsupported, sql.isEmpty());
}

// The expected parameter order follows the question marks in the text, so a reordered condition
// needs its values moved too.
void TestViewStatements::showOnRecordedRows_data()
{
    QTest::addColumn<TdbType>("kind");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("params");

    // The database name is bound first and the view name second; a schema, when given, is appended
    // as a third condition in the next row.
    QTest::newRow("sql server")
        << TdbType::dbMSSQL << ""
        << "SELECT v.TABLE_NAME, OBJECT_DEFINITION(OBJECT_ID(QUOTENAME(v.TABLE_SCHEMA) + '.' + "
           "QUOTENAME(v.TABLE_NAME))) AS VIEW_DEFINITION FROM INFORMATION_SCHEMA.VIEWS v WHERE "
           "v.TABLE_CATALOG = ? "
           "AND v.TABLE_NAME = ?"
        << QVariantList{"shop", "Big Orders"};
    QTest::newRow("sql server with schema")
        << TdbType::dbMSSQL << "sales"
        << "SELECT v.TABLE_NAME, OBJECT_DEFINITION(OBJECT_ID(QUOTENAME(v.TABLE_SCHEMA) + '.' + "
           "QUOTENAME(v.TABLE_NAME))) AS VIEW_DEFINITION FROM INFORMATION_SCHEMA.VIEWS v WHERE "
           "v.TABLE_CATALOG = ? "
           "AND v.TABLE_NAME = ? AND v.TABLE_SCHEMA = ?"
        << QVariantList{"shop", "Big Orders", "sales"};
    // The schema is matched against OWNER, and the context's database name takes no part in the
    // query.
    QTest::newRow("oracle") << TdbType::dbOracle << "SHOP"
                            << "SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ? AND OWNER = ?"
                            << QVariantList{"Big Orders", "SHOP"};
}

// Both kinds must give the same SELECT, though SQL Server's row holds a whole CREATE VIEW
// statement and Oracle's only the query. Both answers are registered in each run; the fragments
// differ, so each kind's statement contains just one of them.
void TestViewStatements::showOnRecordedRows()
{
    QFETCH(TdbType, kind);
    QFETCH(QString, schema);
    QFETCH(QString, statement);
    QFETCH(QVariantList, params);
    data::RecordingQueryRunner runner(kind == TdbType::dbMSSQL ? data::DbKind::SqlServer
                                                               : data::DbKind::Oracle);
    // A definition longer than the 4,000 characters INFORMATION_SCHEMA cuts at comes back whole.
    const QString longList = QStringLiteral("a, ").repeated(2000);
    // The list alone is 6,000 characters, three for each of 2,000 repeats. The line break before
    // FROM must come back as a single blank.
    runner.answer(QStringLiteral("VIEW_NAME = ?"),
                  data::QueryResult::fromRows({"VIEW_NAME", "TEXT"},
                                              {{"Big Orders", "SELECT " + longList + "b\r\nFROM t"}}));
    runner.answer(QStringLiteral("TABLE_NAME = ?"),
                  data::QueryResult::fromRows(
                      {"TABLE_NAME", "VIEW_DEFINITION"},
                      {{"Big Orders", "CREATE VIEW [Big Orders] AS SELECT " + longList + "b\r\nFROM t"}}));
    ViewContext context;
    context.kind = kind;
    context.dbName = QStringLiteral("shop");
    context.dbSchema = schema;
    // Not const, because runViewAction can write to the name as well as to the SQL text; for SHOW
    // the SQL text is the result.
    QString name = QStringLiteral("Big Orders");
    QString sql;
    QString error;
    QVERIFY2(runViewAction(runner, QStringLiteral("SHOW"), name, sql, context, &error), qPrintable(error));
    QCOMPARE(sql, "SELECT " + longList + "b FROM t");
    // SHOW must manage with a single query, so an additional lookup would fail here.
    QCOMPARE(runner.calls().size(), 1);
    QCOMPARE(runner.calls().first().sql, statement);
    QCOMPARE(runner.calls().first().params, params);

    // A query that succeeds but returns no rows must still make SHOW fail, with a message of its
    // own.
    data::RecordingQueryRunner empty(runner.kind());
    empty.answer(QStringLiteral("SELECT"), data::QueryResult::fromRows({"A", "B"}, {}));
    QVERIFY(!runViewAction(empty, QStringLiteral("SHOW"), name, sql, context, &error));
    QCOMPARE(error, QStringLiteral("The view was not found in the database."));
}

// Lets the DROP succeed and the CREATE fail, the case in which the transaction has to bring the
// old view back.
void TestViewStatements::alterRollsBackOnFailure()
{
    data::RecordingQueryRunner runner(data::DbKind::PostgreSQL, QStringLiteral("150004"));
    runner.answerExecute(QStringLiteral("BEGIN TRANSACTION"), -1);
    runner.answerExecute(QStringLiteral("DROP VIEW"), -1);
    runner.fail(QStringLiteral("CREATE VIEW"), QStringLiteral("relation \"nosuch\" does not exist"));
    runner.answerExecute(QStringLiteral("ROLLBACK"), -1);
    ViewContext context;
    context.kind = TdbType::dbPostgreSQL;
    context.dbmsVer = QStringLiteral("80300");
    QString name = QStringLiteral("v");
    // The user's text says ALTER VIEW; the new view is built from the name and the SELECT alone.
    QString sql = QStringLiteral("SELECT 'ALTER VIEW' FROM nosuch");
    QString error;
    QVERIFY(!runViewAction(runner, QStringLiteral("ALTER"), name, sql, context, &error));
    // The CREATE's message must reach the caller; the ROLLBACK that follows it must not replace or
    // clear it.
    QCOMPARE(error, QStringLiteral("relation \"nosuch\" does not exist"));
    // The order matters: BEGIN comes before the DROP, and the list ends in ROLLBACK with no
    // commit. The words ALTER VIEW inside the literal arrive unchanged.
    QCOMPARE(runner.statements(),
             (QStringList{"BEGIN TRANSACTION", "DROP VIEW \"v\"",
                          "CREATE VIEW \"v\" AS SELECT 'ALTER VIEW' FROM nosuch", "ROLLBACK"}));
}

void TestViewStatements::createTakesTheDatabaseSpelling()
{
    data::RecordingQueryRunner runner(data::DbKind::Oracle);
    runner.answerExecute(QStringLiteral("CREATE VIEW"), -1);
    // The object list read from the catalogue holds the view as BIGVIEW, differing from the
    // requested BigView only in case, beside a table that must not be picked.
    runner.answer(
        QStringLiteral("FROM ALL_"),
        data::QueryResult::fromRows({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
                                    {{"", "SHOP", "ORDERS", "TABLE"}, {"", "SHOP", "BIGVIEW", "VIEW"}}));
    ViewContext context;
    context.kind = TdbType::dbOracle;
    QString name = QStringLiteral("BigView");
    QString sql = QStringLiteral("SELECT 1 FROM DUAL");
    QString error;
    QVERIFY2(runViewAction(runner, QStringLiteral("CREATE"), name, sql, context, &error), qPrintable(error));
    // The caller's variable now holds the catalogue's spelling, so later actions by that name
    // address the object as it is stored.
    QCOMPARE(name, QStringLiteral("BIGVIEW"));
}

void TestViewStatements::normalizeSql_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // CRLF, a lone CR, tab, vertical tab and runs of blanks each shrink to one blank; outer blanks
    // and both closing semicolons go.
    QTest::newRow("plain lines") << "  SELECT a,\r\n\tb\n FROM   t\r WHERE\vx = 1 ;; \n"
                                 << "SELECT a, b FROM t WHERE x = 1";
    QTest::newRow("literal keeps blanks") << "SELECT 'A  B', \"c  d\" FROM t"
                                          << "SELECT 'A  B', \"c  d\" FROM t";
    QTest::newRow("literal keeps line break") << "SELECT 'a\nb' FROM t"
                                              << "SELECT 'a\nb' FROM t";
    // The comment has to be removed before the lines are joined: otherwise WHERE would end up
    // behind the dashes and the UPDATE would hit every row.
    QTest::newRow("comment line keeps WHERE") << "UPDATE t SET x = 1 -- only one row\nWHERE id = 2;"
                                              << "UPDATE t SET x = 1 WHERE id = 2";
    QTest::newRow("comment inside literal") << "SELECT '--x' FROM t"
                                            << "SELECT '--x' FROM t";
    // A doubled quote does not end the literal, so the two blanks after it are still inside and
    // stay.
    QTest::newRow("quote doubled") << "SELECT 'it''s  ok' FROM t;"
                                   << "SELECT 'it''s  ok' FROM t";
    // The NUL is added as a QChar because a C string literal would end at it; it counts as a
    // blank.
    QTest::newRow("nul and tab") << QString("SELECT\t1") + QChar(0) + "FROM t"
                                 << "SELECT 1 FROM t";
    QTest::newRow("empty") << " ; "
                           << "";
}

void TestViewStatements::normalizeSql()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeSQL(text), expected);
    // The SELECT check runs on normalised text, and its expected answer is derived from the
    // expected column: the UPDATE row and the empty row must give false.
    QCOMPARE(IsSelectStatement(NormalizeSQL(text)), expected.startsWith("SELECT "));
}

void TestViewStatements::normalizeViewDefinition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Cuts at the AS that follows the view name, past the options before it; the later AS `id`
    // belongs to the query and stays.
    QTest::newRow("mysql options")
        << "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`%` SQL SECURITY DEFINER VIEW `big orders` AS select "
           "`orders`.`id` AS `id`\nfrom `orders`"
        << "select `orders`.`id` AS `id` from `orders`";
    // The AS within the quoted name must not be taken for the keyword, or the result would start
    // in the middle of the name.
    QTest::newRow("view name holds AS") << "CREATE VIEW \" AS x\" AS SELECT 1"
                                        << "SELECT 1";
    // Without a CREATE header only the blanks are normalised. The closing semicolon stays, unlike
    // in NormalizeSQL, and so do the two blanks in the literal.
    QTest::newRow("postgres definition")
        << " SELECT orders.id,\n    orders.total\n   FROM orders\n  WHERE 'A  B' = x;"
        << "SELECT orders.id, orders.total FROM orders WHERE 'A  B' = x;";
    QTest::newRow("comment line") << "CREATE VIEW v AS SELECT a -- why\nFROM t WHERE a > 1"
                                  << "SELECT a FROM t WHERE a > 1";
    QTest::newRow("not create") << "SELECT   1"
                                << "SELECT 1";
}

void TestViewStatements::normalizeViewDefinition()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeViewDefinition(text), expected);
}

// Kinds with a builder type of their own map one to one, while ODBC gets the general qbSQL.
void TestViewStatements::queryBuilderType()
{
    QCOMPARE(queryBuilderTypeOf(TdbType::dbAccess), TqbType::qbAccess);
    QCOMPARE(queryBuilderTypeOf(TdbType::dbMSSQL), TqbType::qbMSSQL);
    QCOMPARE(queryBuilderTypeOf(TdbType::dbMySQL), TqbType::qbMySQL);
    QCOMPARE(queryBuilderTypeOf(TdbType::dbOracle), TqbType::qbOracle);
    QCOMPARE(queryBuilderTypeOf(TdbType::dbPostgreSQL), TqbType::qbPostgreSQL);
    QCOMPARE(queryBuilderTypeOf(TdbType::dbSQLite), TqbType::qbSQLite);
    QCOMPARE(queryBuilderTypeOf(TdbType::dbODBC), TqbType::qbSQL);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestViewStatements)
#include "tst_viewstatements.moc"
