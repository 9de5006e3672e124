// The query builder without widgets: SQL to visual query to formatted SQL, the dialects' INTO rule,
// unknown objects and text outside the subset, and the metadata helpers.

#include "database/views/querymodel.h"
#include "shopmetadata.h"

#include <QtTest/QTest>

using namespace tavrin;

// Feeds SQL text to QueryParser, which fills a VisualQuery, and checks what QueryFormatter,
// QueryLinks and the column criteria functions make of that model. A parse that fails has to
// describe itself through TParserError, so the refusal rows compare message, token and position as
// well as the result. Most tests are tables: a data slot lists the input with the expected output,
// and the slot of the same name runs once per row. The two metatype declarations let the enum and
// the link list travel through those table columns. No database is opened; table names come from
// shopMetadata() or are left unchecked.
Q_DECLARE_METATYPE(TqbType)
Q_DECLARE_METATYPE(QList<tavrin::QueryLink>)

class TestQueryModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs these slots by name: roundTrip_data() fills the table and roundTrip() then
    // runs once for each row. Renaming one slot without the other breaks the pair.
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
    void quoteAllIdentifiers();
    void metadataHelpers();
    void links_data();
    void links();
    void criteria_data();
    void criteria();
};

void TestQueryModel::roundTrip_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("formatted");

    // Each top-level AND or OR starts its own line, while the one inside brackets and the AND that
    // belongs to BETWEEN stay where they are. The input also shows the normal form: "count(*) n"
    // gains AS, keywords become upper case and the closing semicolon goes.
    QTest::newRow("joins and clauses")
        << "select distinct c.name, count(*) n from customers c inner join orders o on c.id = o.customer_id "
           "left outer join \"Big Orders\" b on b.id = o.id where o.total > 10 and (c.name like 'A%' or c.id "
           "= 1) "
           "or o.id between 1 and 5 group by c.name having count(*) > 1 order by c.name, n desc;"
        << "SELECT DISTINCT\n  c.name,\n  count(*) AS n\nFROM\n  customers c INNER JOIN orders o ON c.id = "
           "o.customer_id LEFT OUTER JOIN \"Big Orders\" b ON b.id = o.id\nWHERE\n  o.total > 10\n  AND "
           "(c.name "
           "LIKE 'A%' OR c.id = 1)\n  OR o.id BETWEEN 1 AND 5\nGROUP BY\n  c.name\nHAVING\n  count(*) > "
           "1\nORDER "
           "BY\n  c.name,\n  n DESC";
    // Only the outer statement is laid out in lines. The sub-query's own line breaks shrink to
    // single blanks, and its WHERE does not start a new line.
    QTest::newRow("sub-query on one line") << "SELECT id FROM orders WHERE customer_id IN (SELECT id\n FROM "
                                              "customers\n WHERE name = 'x') AND total > 0"
                                           << "SELECT\n  id\nFROM\n  orders\nWHERE\n  customer_id IN (SELECT "
                                              "id FROM customers WHERE name = 'x')\n  AND "
                                              "total > 0";
    // A joined table stays on the line of its left neighbour, while a table after a comma starts a
    // new one. RIGHT JOIN is written out as RIGHT OUTER JOIN, and the quoted alias keeps its
    // quotes and its blank.
    QTest::newRow("right join and comma") << "SELECT o.id AS \"Order No\" FROM orders o RIGHT JOIN customers "
                                             "c ON o.customer_id = c.id, customers d"
                                          << "SELECT\n  o.id AS \"Order No\"\nFROM\n  orders o RIGHT OUTER "
                                             "JOIN customers c ON o.customer_id = c.id,\n  "
                                             "customers d";
}

void TestQueryModel::roundTrip()
{
    QFETCH(QString, sql);
    QFETCH(QString, formatted);
    const QueryMetadata metadata = shopMetadata();
    VisualQuery query;
    TParserError error;
    QVERIFY2(QueryParser(TqbType::qbMySQL, &metadata).parse(sql, &query, &error), qPrintable(error.ErrMsg));
    const QueryFormatter formatter(TqbType::qbMySQL);
    // The formatter works from the parsed model alone, without the source text, so a clause the
    // parser dropped would show up as a difference here.
    QCOMPARE(formatter.format(query), formatted);
    // The formatted text parses to the same query.
    VisualQuery again;
    QVERIFY(QueryParser(TqbType::qbMySQL, &metadata).parse(formatted, &again, &error));
    QCOMPARE(formatter.format(again), formatted);
    // The one-line form must equal the laid-out form with its breaks turned into blanks. The break
    // with indent has to be replaced first: "SELECT\n  id\nFROM" becomes "SELECT id FROM", whereas
    // replacing the bare break first would leave three blanks before "id".
    QCOMPARE(
        formatter.plain(again),
        formatter.format(again).replace(QStringLiteral("\n  "), QStringLiteral(" ")).replace(u'\n', u' '));
}

void TestQueryModel::refused_data()
{
    QTest::addColumn<TqbType>("type");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("token");
    // Line and column count from 1 and point at the first character of the offending token.
    // Accepted rows expect -1 for both.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    const QString into = QStringLiteral("SELECT id\nINTO archive FROM orders");
    const QString intoRefused =
        QStringLiteral("The INTO clause is not supported in a query of this database.");
    QTest::newRow("into mssql") << TqbType::qbMSSQL << into << intoRefused << "INTO" << 2 << 1;
    QTest::newRow("into mysql") << TqbType::qbMySQL << into << intoRefused << "INTO" << 2 << 1;
    QTest::newRow("into access") << TqbType::qbAccess << into << intoRefused << "INTO" << 2 << 1;
    QTest::newRow("into postgres") << TqbType::qbPostgreSQL << into << intoRefused << "INTO" << 2 << 1;
    // Oracle and SQLite are the two dialects in this table that accept INTO. The empty message
    // marks success, and refused() then looks for the target table in the formatted text.
    QTest::newRow("into oracle") << TqbType::qbOracle << into << ""
                                 << "" << -1 << -1;
    QTest::newRow("into sqlite") << TqbType::qbSQLite << into << ""
                                 << "" << -1 << -1;
    // "SELECT * FROM orders, " is 22 characters long, so the unknown name starts at column 23. The
    // known table before it passes, which shows that each source is looked up on its own.
    QTest::newRow("unknown table") << TqbType::qbSQL << "SELECT * FROM orders, nosuch"
                                   << "Unknown object: nosuch"
                                   << "nosuch" << 1 << 23;
    QTest::newRow("union") << TqbType::qbSQL << "SELECT id FROM orders UNION SELECT id FROM customers"
                           << "\"UNION\" cannot be shown visually."
                           << "UNION" << 1 << 23;
    QTest::newRow("full join") << TqbType::qbSQL << "SELECT id FROM orders FULL JOIN customers ON 1 = 1"
                               << "Only INNER, LEFT and RIGHT joins can be shown visually."
                               << "FULL" << 1 << 23;
    QTest::newRow("update") << TqbType::qbSQL << "UPDATE orders SET total = 0"
                            << "Only a SELECT statement can be shown visually."
                            << "UPDATE" << 1 << 1;
    // The tags in the select list get through as expression text; the parse stops at the first
    // token after FROM, where a name is required. "SELECT <b>x</b> FROM " has 21 characters, hence
    // column 22.
    QTest::newRow("markup is plain text") << TqbType::qbSQL << "SELECT <b>x</b> FROM <i>orders</i>"
                                          << "A table or view name is expected."
                                          << "<" << 1 << 22;
}

void TestQueryModel::refused()
{
    QFETCH(TqbType, type);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QFETCH(QString, token);
    QFETCH(int, line);
    QFETCH(int, column);
    const QueryMetadata metadata = shopMetadata();
    VisualQuery query;
    TParserError error;
    const bool parsed = QueryParser(type, &metadata).parse(sql, &query, &error);
    // An empty expected message means the parse must succeed. The comparisons below run in both
    // cases, so a successful parse must also leave the message and token empty and the position at
    // -1.
    QCOMPARE(parsed, message.isEmpty());
    QCOMPARE(error.ErrMsg, message);
    QCOMPARE(error.Token, token);
    QCOMPARE(error.LineNo, line);
    QCOMPARE(error.LinePos, column);
    // Reached by the Oracle and SQLite rows: the target must survive in the model and be written
    // between the select list and FROM.
    if (parsed && sql.contains("INTO"))
        QVERIFY(QueryFormatter(type).format(query).contains("INTO\n  archive\nFROM"));
}

void TestQueryModel::quoteAllIdentifiers()
{
    VisualQuery query;
    TParserError error;
    // With a null metadata pointer the names are not checked against a schema, so the statement
    // parses whatever tables exist.
    QVERIFY(QueryParser(TqbType::qbPostgreSQL, nullptr)
                .parse("SELECT o.Total, upper(c.name) AS Who FROM Orders o JOIN \"Customers\" c ON o.cid = "
                       "c.id WHERE "
                       "o.total::numeric > 1",
                       &query, &error));
    // PostgreSQL folds unquoted names to lower case, so quoting must write the folded form:
    // o.Total becomes "o"."total". "Customers" was quoted in the input and keeps its capital. The
    // function name and the type after :: are not identifiers to quote and stay bare.
    QCOMPARE(QueryFormatter(TqbType::qbPostgreSQL, true).plain(query),
             QStringLiteral(
                 "SELECT \"o\".\"total\", upper(\"c\".\"name\") AS \"who\" FROM \"orders\" \"o\" INNER JOIN "
                 "\"Customers\" \"c\" ON \"o\".\"cid\" = \"c\".\"id\" WHERE \"o\".\"total\"::numeric > 1"));
    // Oracle folds the other way, so id becomes "ID". The same VisualQuery is used again, and
    // nothing of the first statement may be left in it.
    QVERIFY(QueryParser(TqbType::qbOracle, nullptr).parse("SELECT id FROM orders", &query, &error));
    QCOMPARE(QueryFormatter(TqbType::qbOracle, true).plain(query),
             QStringLiteral("SELECT \"ID\" FROM \"ORDERS\""));
}

void TestQueryModel::metadataHelpers()
{
    const QuotePair quotes{QStringLiteral("\""), QStringLiteral("\"")};
    // The rule depends on the dialect. MySQL leaves plain names bare even with a capital letter,
    // PostgreSQL needs quotes to keep the capital in "Orders", and Oracle gets quotes even for an
    // upper-case name.
    QCOMPARE(QuoteMetadataName("orders", TqbType::qbMySQL, {"`", "`"}), QStringLiteral("orders"));
    QCOMPARE(QuoteMetadataName("Orders", TqbType::qbMySQL, {"`", "`"}), QStringLiteral("Orders"));
    QCOMPARE(QuoteMetadataName("Orders", TqbType::qbPostgreSQL, quotes), QStringLiteral("\"Orders\""));
    QCOMPARE(QuoteMetadataName("ORDERS", TqbType::qbOracle, quotes), QStringLiteral("\"ORDERS\""));
    // A blank forces quotes, and the opening and closing marks of the pair may differ.
    QCOMPARE(QuoteMetadataName("order details", TqbType::qbMSSQL, {"[", "]"}),
             QStringLiteral("[order details]"));
    // An empty name still yields the two quote marks and not an empty string.
    QCOMPARE(QuoteMetadataName("", TqbType::qbSQL, quotes), QStringLiteral("\"\""));
    // The optional second argument decides how code 131 is mapped: ftBCD by default, ftFloat when
    // it is false. A code the mapping does not know, such as 999 below, gives ftUnknown.
    QCOMPARE(FieldTypeFromAdoType(131), TFieldType::ftBCD);
    QCOMPARE(FieldTypeFromAdoType(131, false), TFieldType::ftFloat);
    QCOMPARE(FieldTypeFromAdoType(202), TFieldType::ftWideString);
    QCOMPARE(FieldTypeFromAdoType(135), TFieldType::ftDateTime);
    QCOMPARE(FieldTypeFromAdoType(17), TFieldType::ftWord);
    QCOMPARE(FieldTypeFromAdoType(999), TFieldType::ftUnknown);
    const QueryMetadata metadata = shopMetadata();
    // The lookup strips double quotes or backticks and ignores letter case, so names can be passed
    // as they stand in a statement.
    QVERIFY(metadata.find("\"BIG ORDERS\""));
    QVERIFY(metadata.find("`Orders`"));
    QVERIFY(!metadata.find("invoices"));
}

void TestQueryModel::links_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<QueryLink>>("links");
    using J = QuerySource;
    // A link holds source index and field for each side, then the join kind. Sources count from 0
    // in FROM order, and "from" is the left side of the equals sign: o.customer_id = c.id gives 1,
    // customer_id, 0, id. The second pair is written the other way round and keeps its own
    // direction.
    QTest::newRow("either side, two pairs")
        << "SELECT c.id FROM customers c INNER JOIN orders o ON o.customer_id = c.id AND c.name = o.id"
        << QList<QueryLink>{{1, "customer_id", 0, "id", J::Inner}, {0, "name", 1, "id", J::Inner}};
    QTest::newRow("quoted names with blanks, outer join")
        << "SELECT 1 FROM orders LEFT JOIN \"Big Orders\" ON \"Big Orders\".\"the id\" = orders.id"
        << QList<QueryLink>{{1, "the id", 0, "id", J::Left}};
    // Without aliases the table name itself qualifies a field, and it is matched without regard to
    // letter case: ORDERS finds source 1 and Customers source 0.
    QTest::newRow("no alias, letters otherwise")
        << "SELECT 1 FROM customers RIGHT JOIN orders ON ORDERS.customer_id = Customers.id"
        << QList<QueryLink>{{1, "customer_id", 0, "id", J::Right}};
    // Each condition misses the rule for its own reason: not an equality, a constant on one side,
    // a function call, a qualifier that names no source, and two fields of the same source. The
    // statement itself still parses.
    QTest::newRow("not links") << "SELECT 1 FROM customers c JOIN orders o ON o.total > c.id AND o.id = 5 "
                                  "AND lower(c.name) = o.id AND x.id = o.id AND o.id = o.customer_id"
                               << QList<QueryLink>{};
}

void TestQueryModel::links()
{
    QFETCH(QString, sql);
    QFETCH(QList<QueryLink>, links);
    const QueryMetadata metadata = shopMetadata();
    VisualQuery query;
    TParserError error;
    QVERIFY2(QueryParser(TqbType::qbSQLite, &metadata).parse(sql, &query, &error), qPrintable(error.ErrMsg));
    const QList<QueryLink> found = QueryLinks(query);
    // QCOMPARE leaves the function on a mismatch, so the loop below cannot index past the end of
    // the found list. Order counts too, since entries are compared position by position.
    QCOMPARE(found.size(), links.size());
    for (qsizetype index = 0; index < links.size(); ++index) {
        QCOMPARE(found.at(index).from, links.at(index).from);
        QCOMPARE(found.at(index).fromField, links.at(index).fromField);
        QCOMPARE(found.at(index).to, links.at(index).to);
        QCOMPARE(found.at(index).toField, links.at(index).toField);
        QCOMPARE(found.at(index).join, links.at(index).join);
    }
}

void TestQueryModel::criteria_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("column"); // of "o.total, o.id, c.name"
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("newWhere"); // "-": refused, the WHERE stays
    QTest::newRow("added") << "" << 0 << ""
                           << "> 100"
                           << "o.total > 100";
    // The condition is shown without its column and with its spacing untouched, ">5". The new one
    // takes the same place, and the AND inside BETWEEN is not taken for a separator between
    // conditions.
    QTest::newRow("replaced in place") << "o.id = 1 AND o.total>5 AND c.name LIKE 'A%'" << 0 << ">5"
                                       << "BETWEEN 1 AND 9"
                                       << "o.id = 1 AND o.total BETWEEN 1 AND 9 AND c.name LIKE 'A%'";
    // Entering nothing removes the condition together with the AND that joined it to the next one.
    QTest::newRow("removed") << "o.total > 5 AND o.id = 1" << 0 << "> 5"
                             << ""
                             << "o.id = 1";
    // o.id_x begins with o.id but must not match it. O.ID does match, and the new condition is
    // written with the column's own spelling.
    QTest::newRow("a longer name is another column") << "o.id_x = 1 AND O.ID IN (1, 2)" << 1 << "IN (1, 2)"
                                                     << "IS NULL"
                                                     << "o.id_x = 1 AND o.id IS NULL";
    // AND binds tighter than OR, so without the brackets the row filter would read as (c.name <>
    // 'x' AND o.total = 1) OR o.total = 2.
    QTest::newRow("own OR kept together") << "c.name <> 'x'" << 0 << ""
                                          << "= 1 OR o.total = 2"
                                          << "c.name <> 'x' AND (o.total = 1 OR o.total = 2)";
    // With an OR at the top level no single condition can be exchanged without changing the
    // meaning, so nothing is shown for the column and the change is refused.
    QTest::newRow("top-level OR refused") << "o.total > 1 OR o.id = 2" << 0 << ""
                                          << "= 3"
                                          << "-";
    QTest::newRow("OR inside brackets is fine") << "(o.id = 1 OR o.id = 2) AND c.name = 'x'" << 2 << "= 'x'"
                                                << "= 'y'"
                                                << "(o.id = 1 OR o.id = 2) AND c.name = 'y'";
}

void TestQueryModel::criteria()
{
    QFETCH(QString, where);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(QString, entered);
    QFETCH(QString, newWhere);
    VisualQuery query;
    // The model is filled by hand with just the columns and the WHERE text; the criteria functions
    // need no parse before them.
    query.columns = {{"o.total", {}}, {"o.id", {}}, {"c.name", {}}};
    query.where = where;
    QCOMPARE(ColumnCriteria(query, column), shown);
    QCOMPARE(SetColumnCriteria(query, column, entered), newWhere != u"-");
    QCOMPARE(query.where, newWhere == u"-" ? where : newWhere);
    // What was entered must read back unchanged. Refused and emptied rows have nothing to read
    // back, and an entry with its own OR is stored in brackets with the column repeated.
    if (newWhere != u"-" && !entered.isEmpty() && !entered.contains("OR"))
        QCOMPARE(ColumnCriteria(query, column), entered);
}

// No widget is created here, so the main function without a GUI application is enough. The moc
// include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestQueryModel)
#include "tst_querymodel.moc"
