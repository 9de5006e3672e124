// Catalogue rows through the query seam: the statements sent, the values bound,
// and the one shape of the rows, on hand-written catalogue rows.

#include "database/data/dataset.h"
#include "database/data/metadata.h"
#include "database/data/recordingqueryrunner.h"
#include "database/data/table.h"

#include <QtTest>

using namespace data;

// Lets DbKind values pass through the meta-type system, which addColumn and QFETCH in
// restrictionsAreBound rely on to carry them.
Q_DECLARE_METATYPE(data::DbKind)

namespace {

// A restriction value that would break out of a spliced literal.
const QString hostile = QStringLiteral("x' OR '1'='1");

// The columns are named c0, c1 and so on, and there are no rows. It suits tests that look only at
// what was sent, since the answer then carries no data to read.
QueryResult anyRows(int columns)
{
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names << QStringLiteral("c%1").arg(i);
    return QueryResult::fromRows(names, {});
}

} // namespace

// Each test gives a RecordingQueryRunner its canned answers first, then opens a MetaData, Query or
// Table on it, and last reads the recorded calls or the resulting rows. Every test builds its own
// runner, so calls().first() and calls().last() see that test's statements alone and no database
// is needed.
class TestMetaData : public QObject
{
    Q_OBJECT

private slots:
    // Five database kinds times four metadata kinds give twenty rows. The marker differs for
    // PostgreSQL alone, which numbers its parameters.
    void restrictionsAreBound_data()
    {
        QTest::addColumn<DbKind>("kind");
        QTest::addColumn<QString>("metaKind");
        QTest::addColumn<QString>("placeholderText");
        for (const auto& [kind, name, marker] :
             {std::tuple{DbKind::SqlServer, "SQL Server", "?"}, std::tuple{DbKind::Oracle, "Oracle", "?"},
              std::tuple{DbKind::MySQL, "MySQL", "?"}, std::tuple{DbKind::PostgreSQL, "PostgreSQL", "$1"},
              std::tuple{DbKind::SQLite, "SQLite", "?"}}) {
            // The row name joins both loops, as in "Oracle Columns", so a failing combination can
            // be told from the test output.
            for (const char* metaKind : {"Tables", "Columns", "Indexes", "IndexColumns"})
                QTest::addRow("%s %s", name, metaKind) << kind << QString(metaKind) << QString(marker);
        }
    }
    // One hostile table name goes through every kind. It must be missing from the SQL text and
    // present among the bound values.
    void restrictionsAreBound()
    {
        QFETCH(DbKind, kind);
        QFETCH(QString, metaKind);
        QFETCH(QString, placeholderText);
        RecordingQueryRunner runner(kind);
        // The pattern "." matches any statement with a character in it, so the test need not know
        // which catalogue query each database kind sends.
        runner.answer(QRegularExpression("."), anyRows(11));
        MetaData metaData(&runner);
        metaData.setMetaDataKind(metaKind);
        metaData.setRestriction("TABLE_NAME", hostile);
        metaData.open();
        // Also guards the next line, since first() needs a list that is not empty.
        QCOMPARE(runner.calls().size(), 1);
        const auto& call = runner.calls().first();
        // The fragment has no lower-case letters, so it would be found in the SQL even after the
        // upper-casing Oracle names go through.
        QVERIFY2(!call.sql.contains("OR '1'"), qPrintable(call.sql));
        QVERIFY2(call.sql.contains(placeholderText), qPrintable(call.sql));
        // The name is not in double quotes, so for Oracle it is folded like any other unquoted
        // name and arrives as "X' OR '1'='1".
        const QString expected = kind == DbKind::Oracle ? hostile.toUpper() : hostile;
        // Membership is enough here, because the position of the table name and the other bound
        // values may differ between kinds.
        QVERIFY(call.params.contains(expected));
    }

    // The two restrictions take different ways: the schema travels to the server as a parameter,
    // while the type list is applied to the rows that come back.
    void sqlServerTablesFromRecordedRows()
    {
        RecordingQueryRunner runner(DbKind::SqlServer, "15.0.2000");
        // Hand-written rows, as INFORMATION_SCHEMA.TABLES would give them.
        runner.answer("INFORMATION_SCHEMA.TABLES",
                      QueryResult::fromRows({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
                                            {{"shop", "dbo", "orders", "TABLE"},
                                             {"shop", "dbo", "order_totals", "VIEW"},
                                             {"shop", "dbo", "queue", "SYSTEM TABLE"}}));
        MetaData metaData(&runner);
        metaData.setMetaDataKind("Tables");
        metaData.setRestriction("TABLE_SCHEMA", "dbo");
        metaData.setRestriction("TABLE_TYPE", "TABLE,VIEW");
        metaData.open();
        // One bound value for two restrictions: "TABLE,VIEW" is not sent. That is why the canned
        // answer can still hold a row of another type for MetaData to drop.
        QCOMPARE(runner.calls().first().params, QVariantList{"dbo"});
        QCOMPARE(metaData.recordCount(), 2);
        QStringList seen;
        // The second column is asked for in lower case on purpose: field lookup must ignore case.
        // The type is matched whole, so "SYSTEM TABLE" does not pass merely because it contains
        // "TABLE".
        for (metaData.first(); !metaData.eof(); metaData.next())
            seen << metaData.text("TABLE_NAME") + "/" + metaData.text("table_type");
        QCOMPARE(seen, QStringList({"orders/TABLE", "order_totals/VIEW"}));
    }

    void oracleNamesFollowOracleCase_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("bound");
        // Oracle stores unquoted names in upper case, so a catalogue lookup for "scott" would find
        // nothing unless the bound value is folded.
        QTest::newRow("unquoted goes upper") << "scott"
                                             << "SCOTT";
        QTest::newRow("quoted stays exact") << "\"MixedCase\""
                                            << "MixedCase";
        // Inside a quoted name a doubled quote stands for one. The outer pair is removed and the
        // inner pair collapses, which leaves a, one quote, b.
        QTest::newRow("quoted with inner quote") << "\"a\"\"b\""
                                                 << "a\"b";
    }
    void oracleNamesFollowOracleCase()
    {
        QFETCH(QString, given);
        QFETCH(QString, bound);
        RecordingQueryRunner runner(DbKind::Oracle);
        runner.answer("ALL_IND_COLUMNS", anyRows(10));
        MetaData metaData(&runner);
        metaData.setMetaDataKind("IndexColumns");
        metaData.setRestriction("TABLE_SCHEMA", given);
        metaData.setRestriction("TABLE_NAME", given);
        metaData.setRestriction("UNIQUE", "1");
        metaData.open();
        // The given name is bound twice, for schema and table, and both copies follow the same
        // case rule. UNIQUE adds no parameter, because it is applied to the returned rows.
        QCOMPARE(runner.calls().first().params, QVariantList({bound, bound}));
    }

    // The answer names its columns a to j, so MetaData can find its fields only by position. The
    // last column holds the uniqueness flag: 1 for PK_T, 0 for IX_T.
    void uniqueRestrictionFiltersRows()
    {
        RecordingQueryRunner runner(DbKind::Oracle);
        runner.answer(
            "ALL_IND_COLUMNS",
            QueryResult::fromRows({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
                                  {{QVariant(), "S", "T", QVariant(), "S", "PK_T", "ID", 1, "ASC", 1},
                                   {QVariant(), "S", "T", QVariant(), "S", "IX_T", "NAME", 1, "ASC", 0}}));
        MetaData metaData(&runner);
        metaData.setMetaDataKind("IndexColumns");
        metaData.setRestriction("TABLE_NAME", "T");
        metaData.setRestriction("UNIQUE", "1");
        metaData.open();
        // The restriction is the text "1" and the flag a number, yet they must match. PK_T stays
        // and IX_T goes.
        QCOMPARE(metaData.recordCount(), 1);
        QCOMPARE(metaData.text("INDEX_NAME"), QString("PK_T"));
        // Position 6 was called "g" in the answer. The names callers see come from MetaData, so
        // they are the same whatever the server calls its columns.
        QCOMPARE(metaData.fieldNames().at(6), QString("COLUMN_NAME"));
    }

    // With ODBC there is no catalogue SQL to send. One canned statistics answer feeds both index
    // kinds, which shape it differently.
    void odbcIndexesComeFromStatistics()
    {
        RecordingQueryRunner runner(DbKind::Odbc);
        const QStringList statistics{"TABLE_CAT",       "TABLE_SCHEM", "TABLE_NAME", "NON_UNIQUE",
                                     "INDEX_QUALIFIER", "INDEX_NAME",  "TYPE",       "ORDINAL_POSITION",
                                     "COLUMN_NAME",     "ASC_OR_DESC"};
        // The first row has type 0, which ODBC uses for statistics of the table itself, and so has
        // no index name. The index "ix" takes two rows, one for each of its columns.
        runner.answerCatalogue(
            CatalogueCall::Statistics,
            QueryResult::fromRows(statistics, {{"db", QVariant(), "t", QVariant(), QVariant(), QVariant(), 0,
                                                QVariant(), QVariant(), QVariant()},
                                               {"db", QVariant(), "t", 0, "", "pk", 1, 1, "id", "A"},
                                               {"db", QVariant(), "t", 1, "", "ix", 3, 1, "b", "D"},
                                               {"db", QVariant(), "t", 1, "", "ix", 3, 2, "c", "A"}}));
        MetaData indexes(&runner);
        indexes.setMetaDataKind("Indexes");
        indexes.setRestriction("TABLE_NAME", "t");
        indexes.open();
        // Four rows become two indexes: the table's own row is dropped and the two rows of "ix"
        // are folded into one.
        QCOMPARE(indexes.recordCount(), 2);
        QCOMPARE(indexes.text("INDEX_NAME"), QString("pk"));
        // ODBC reports NON_UNIQUE, so the value is turned round: 0 for "pk" becomes UNIQUE 1.
        QCOMPARE(indexes.fieldByName("UNIQUE").toInt(), 1);

        MetaData columns(&runner);
        columns.setMetaDataKind("IndexColumns");
        columns.setRestriction("TABLE_NAME", "t");
        columns.setRestriction("INDEX_NAME", "ix");
        columns.open();
        // Here the rows of "ix" stay apart, one for each column, b before c. The first has "D" as
        // its direction, which becomes "DESC".
        QCOMPARE(columns.recordCount(), 2);
        QCOMPARE(columns.text("SORT_ORDER"), QString("DESC"));
        // The recorded arguments start with catalogue, schema and table, so the table name is at
        // index 2.
        QCOMPARE(runner.calls().last().params.at(2).toString(), QString("t"));

        // The statistics call works on one named table, so leaving out TABLE_NAME must end in an
        // error.
        MetaData withoutTable(&runner);
        withoutTable.setMetaDataKind("Indexes");
        QVERIFY_THROWS_EXCEPTION(DataError, withoutTable.open());
    }

    // A name restricts to itself alone: where the catalogue function takes it as a pattern, its "_",
    // "%" and escape go escaped; SQLColumns takes the catalogue as it is.
    void odbcNamesMatchOnlyThemselves()
    {
        RecordingQueryRunner runner(DbKind::Odbc);
        runner.setSearchPatternEscape("\\");
        runner.answerCatalogue(CatalogueCall::Tables, anyRows(5));
        runner.answerCatalogue(CatalogueCall::Columns, anyRows(18));
        // Opens a new MetaData on each call, so restrictions of the one before cannot linger, and
        // returns the arguments of the catalogue call just recorded.
        const auto open = [&](const QString& kind, const QString& table, const QString& other,
                              const QString& value) {
            MetaData metaData(&runner);
            metaData.setMetaDataKind(kind);
            metaData.setRestriction("TABLE_CATALOG", "my_db");
            metaData.setRestriction("TABLE_NAME", table);
            metaData.setRestriction(other, value);
            metaData.open();
            return runner.calls().last().params;
        };
        // Each special character gets one backslash in front, the backslash itself included:
        // a_b%c\d is sent as a\_b\%c\\d. The empty last argument is the table type, which was not
        // restricted.
        QCOMPARE(open("Tables", "a_b%c\\d", "TABLE_SCHEMA", "s_1"),
                 QVariantList({"my\\_db", "s\\_1", "a\\_b\\%c\\\\d", ""}));
        // The catalogue stays my_db here, while the table and column names are escaped. The schema
        // was not restricted and goes out empty.
        QCOMPARE(open("Columns", "a_b", "COLUMN_NAME", "100%"),
                 QVariantList({"my_db", "", "a\\_b", "100\\%"}));
    }

    // The setters take any text; the refusal comes from open(). The same object is used again
    // after the first error, with a valid kind but a restriction that Tables does not have.
    void unknownKindOrRestrictionIsRefused()
    {
        RecordingQueryRunner runner(DbKind::MySQL);
        MetaData metaData(&runner);
        metaData.setMetaDataKind("Procedures");
        QVERIFY_THROWS_EXCEPTION(DataError, metaData.open());
        metaData.setMetaDataKind("Tables");
        metaData.setRestriction("COLUMN_NAME", "a");
        QVERIFY_THROWS_EXCEPTION(DataError, metaData.open());
        // Both refusals must come before anything reaches the server.
        QVERIFY(runner.calls().isEmpty());
    }

    void datasetWalksAndFilters()
    {
        RecordingQueryRunner runner(DbKind::SqlServer);
        runner.answer("sys.indexes",
                      QueryResult::fromRows({"INDEX_NAME", "COLUMN_NAME"},
                                            {{"a", "x"}, {"b", "y"}, {"a", "z"}, {"it's", "w"}}));
        Query query(&runner);
        query.open("SELECT * FROM sys.indexes");
        QVERIFY(query.active());
        QCOMPARE(query.recordCount(), 4);
        // Filtering works on the rows already fetched: rows one and three match, and the walk
        // below must skip the one between them.
        query.setFilter("INDEX_NAME", "a");
        QStringList columns;
        for (query.first(); !query.eof(); query.next())
            columns << query.text("COLUMN_NAME");
        QCOMPARE(columns, QStringList({"x", "z"}));
        // A new filter replaces the old one; if both applied, no row would be left. The quote in
        // the value is plain data to compare.
        query.setFilter("INDEX_NAME", "it's");
        QCOMPARE(query.recordCount(), 1);
        query.clearFilter();
        QCOMPARE(query.recordCount(), 4);
        QVERIFY_THROWS_EXCEPTION(DataError, query.fieldByName("missing"));
        query.close();
        QVERIFY(!query.active());
        QVERIFY(query.eof());
        // INDEX_NAME existed while the query was open, so this error comes from the closed state
        // and not from an unknown name.
        QVERIFY_THROWS_EXCEPTION(DataError, query.fieldByName("INDEX_NAME"));
    }

    // The Table reads once, then writes through generated statements. The canned results decide
    // how each post() ends: one row changed, one inserted, none found.
    void tableWritesThroughBoundStatements()
    {
        RecordingQueryRunner runner(DbKind::PostgreSQL);
        // Anchored at both ends, so only this exact statement gets the rows. The blank in the
        // table name makes the quotes necessary.
        runner.answer(QRegularExpression("^SELECT \\* FROM \"user levels\"$"),
                      QueryResult::fromRows({"id", "name"}, {{1, "admin"}, {2, "guest"}}));
        ColumnInfo id;
        id.name = "id";
        // This flag makes "id" the column that the generated UPDATE uses in its WHERE clause.
        id.primaryKey = true;
        ColumnInfo name;
        name.name = "name";
        runner.answerDescribe("SELECT * FROM \"user levels\"", {id, name});
        runner.answerExecute("UPDATE", 1, 1);
        runner.answerExecute("INSERT", 1);
        runner.answerExecute("UPDATE", 0);

        Table table(&runner);
        table.setTableName("user levels");
        table.open();
        // Field names are joined by semicolons and the values follow in the same order. On success
        // the row found becomes the current one.
        QVERIFY(table.locate("id;name", {2, "guest"}));
        // A search without a hit must leave the current row alone, as the next line shows: it is
        // still "guest".
        QVERIFY(!table.locate("name", QVariant("nobody")));
        QCOMPARE(table.text("name"), QString("guest"));
        table.edit();
        table.setFieldValue("name", "visitor'; DROP TABLE x; --");
        table.post();
        const auto update = runner.calls().last();
        // Only the changed column is set. Numbering runs from the SET part into WHERE, so the new
        // name is $1 and the key is $2, and the bound values must follow that order.
        QCOMPARE(update.sql, QString("UPDATE \"user levels\" SET \"name\" = $1 WHERE \"id\" = $2"));
        QCOMPARE(update.params, QVariantList({"visitor'; DROP TABLE x; --", 2}));
        // The canned SELECT still says "guest", so the new text comes from the row the Table
        // holds.
        QCOMPARE(table.text("name"), QString("visitor'; DROP TABLE x; --"));

        table.append();
        table.setFieldValue("id", 3);
        table.setFieldValue("name", "auditor");
        table.post();
        QCOMPARE(runner.calls().last().sql,
                 QString("INSERT INTO \"user levels\" (\"id\", \"name\") VALUES ($1, $2)"));
        QCOMPARE(table.recordCount(), 3);

        // Someone else removed the row: the update finds nothing and says so.
        QVERIFY(table.locate("id", 1));
        table.edit();
        table.setFieldValue("name", "root");
        // The UPDATE reports zero changed rows here. Without the error the caller would take the
        // edit for saved.
        QVERIFY_THROWS_EXCEPTION(DataError, table.post());
    }
};

QTEST_GUILESS_MAIN(TestMetaData)
#include "tst_metadata.moc"
