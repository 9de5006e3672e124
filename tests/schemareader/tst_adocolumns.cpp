// The table lister and the column reader of data sources read through ODBC:
// on hand-written catalogue rows for the rules of the index rowset and the
// statements sent, and on the SQLite, MariaDB and PostgreSQL ODBC drivers for
// tables, views, schemas, keys, auto-increment, nullability and uniqueness.

#include "odbcsources.h"

#include "schemareader/adocolumns.h"
#include "schemareader/adotables.h"
#include "schemareader/core/adotypes.h"

#include "database/data/dmunidac.h"
#include "database/data/recordingqueryrunner.h"

#include <QTest>

using namespace orlenta;
using orlenta::ado::AdoConnection;
using Call = data::RecordingQueryRunner::Call;
using CallType = data::RecordingQueryRunner::CallType;

namespace {

// The names stand in the order of the thirteen values that indexRow builds. Rows are matched to
// names by position, so a name moved here without its value in indexRow would shift every later
// cell of the index rowset.
const QStringList statisticsColumns{"TABLE_CAT",       "TABLE_SCHEM", "TABLE_NAME",  "NON_UNIQUE",
                                    "INDEX_QUALIFIER", "INDEX_NAME",  "TYPE",        "ORDINAL_POSITION",
                                    "COLUMN_NAME",     "ASC_OR_DESC", "CARDINALITY", "PAGES",
                                    "FILTER_CONDITION"};
// Six names for the six cells of each key row in answerOrderItems. KEY_SEQ is the fifth and counts
// from 1 within the key.
const QStringList primaryKeyColumns{"TABLE_CAT",   "TABLE_SCHEM", "TABLE_NAME",
                                    "COLUMN_NAME", "KEY_SEQ",     "PK_NAME"};
// Eighteen names matching columnRow cell by cell. Nullability stands in it twice, as the number
// NULLABLE and as the text IS_NULLABLE, and columnRow has to keep both in step.
const QStringList columnColumns{"TABLE_CAT",        "TABLE_SCHEM",    "TABLE_NAME",       "COLUMN_NAME",
                                "DATA_TYPE",        "TYPE_NAME",      "COLUMN_SIZE",      "BUFFER_LENGTH",
                                "DECIMAL_DIGITS",   "NUM_PREC_RADIX", "NULLABLE",         "REMARKS",
                                "COLUMN_DEF",       "SQL_DATA_TYPE",  "SQL_DATETIME_SUB", "CHAR_OCTET_LENGTH",
                                "ORDINAL_POSITION", "IS_NULLABLE"};

// One row describes one column of an index, so a two-column index takes two rows with the same
// index name and positions 1 and 2.
QVariantList indexRow(const QString& table, const QString& index, bool unique, int position,
                      const QString& column)
{
    // NON_UNIQUE is the reverse of the parameter: unique = true puts 0 in the row, and false puts
    // 1.
    return {"shop",   "sales", table, unique ? 0 : 1, QVariant(), index,     3,
            position, column,  "A",   QVariant(),     QVariant(), QVariant()};
}

// The type cells say INT for each column, even for "code", which the result columns give as a
// varchar. The tests expect adVarChar for "code", so they also show that the type is taken from
// the result set and not from this rowset.
QVariantList columnRow(const QString& column, int nullable)
{
    return {
        "shop", "sales",  "order items", column,     4, "INT",      10,         4, 0,
        10,     nullable, QString(),     QVariant(), 4, QVariant(), QVariant(), 1, nullable ? "YES" : "NO"};
}

// Nullability is Nullable for every result column, so a field can become required only through the
// columns rowset. The base table and base column are filled in because the primary key is looked
// up by where a result column comes from.
data::ColumnInfo resultColumn(const QString& name, int sqlType, bool autoIncrement = false)
{
    data::ColumnInfo info;
    info.name = name;
    info.nativeType = sqlType;
    // Type 12 is the varchar of these tests and gets 40 characters. Other types get 10, which for
    // an integer counts digits, not bytes: the tests expect a size of 4 for it.
    info.length = sqlType == 12 ? 40 : 10;
    info.nullability = data::Nullability::Nullable;
    info.autoIncrement = autoIncrement;
    info.schema = QStringLiteral("sales");
    info.baseTable = QStringLiteral("order items");
    info.baseColumn = name;
    return info;
}

// A data source with the table "order items" of schema "sales" in database
// "shop": the result columns, the columns rowset and the index rowset.
void answerOrderItems(data::RecordingQueryRunner& runner, const QList<QVariantList>& indexes,
                      const QStringList& keyColumns)
{
    // The answer "shop" is the catalogue name that the later catalogue calls must carry as their
    // first argument.
    runner.answer("SELECT {fn DATABASE()}", data::QueryResult::fromRows({"database"}, {{"shop"}}));
    data::QueryResult select;
    // The order of these columns is the order of the fields in the description, and lists of field
    // names in the tests rely on it. "Line, No" has a comma in its name to show that joined key
    // names stay apart through their quotes.
    select.columns = {resultColumn("Order Id", 4, true), resultColumn("Line, No", 4),
                      resultColumn("code", 12), resultColumn("a", 4), resultColumn("b", 4)};
    runner.answer("SELECT * FROM", select);
    // "a" comes twice, first nullable and then not, and "b" has no row. Together they cover a
    // repeated name and a name the catalogue doesn't know; both are expected not to be required.
    runner.answerCatalogue(data::CatalogueCall::Columns,
                           data::QueryResult::fromRows(
                               columnColumns, {columnRow("Order Id", 0), columnRow("Line, No", 0),
                                               columnRow("code", 0), columnRow("a", 1), columnRow("a", 0)}));
    runner.answerCatalogue(data::CatalogueCall::Statistics,
                           data::QueryResult::fromRows(statisticsColumns, indexes));
    QList<QVariantList> keys;
    for (const QString& key : keyColumns) {
        // The list is still without the new row when its size is read, so KEY_SEQ runs 1, 2 and so
        // on. With the keys "Order Id" and "Line, No" the size is 0 and then 1, which gives 1 and
        // 2.
        keys << QVariantList{"shop", "sales", "order items", key, int(keys.size()) + 1, "pk"};
    }
    runner.answerCatalogue(data::CatalogueCall::PrimaryKeys,
                           data::QueryResult::fromRows(primaryKeyColumns, keys));
}

// Returns a pointer into table.fields, valid as long as the description lives and its list isn't
// changed. The comparison is exact in case, and a name that isn't there gives nullptr, which
// callers have to check before they read through it.
const ColumnDescription* field(const TableDescription& table, const QString& name)
{
    for (const ColumnDescription& column : table.fields) {
        if (column.name == name) {
            return &column;
        }
    }
    return nullptr;
}

// Turns each entry into text such as "dbo.totals:2", that is schema, name and table type. The
// result is sorted, so the tests compare what is listed and not the order in which a driver lists
// it. An empty schema leaves the leading dot, as in ".my view:1".
QStringList listed(const QList<ListedTable>& tables)
{
    QStringList entries;
    for (const ListedTable& table : tables) {
        entries << QStringLiteral("%1.%2:%3").arg(table.schema, table.name).arg(table.tableType);
    }
    entries.sort();
    return entries;
}

// Each object has its part in the live tests. "order items" has an auto-increment key, a column
// unique by itself and a pair unique only together; "line keys" has a key of two columns. "my
// view" is a plain table in spite of its name, and its single row with 7 shows later whether a
// custom view of that name left it alone.
QStringList sampleTables(OdbcSourceKind kind)
{
    return adaptDdl(kind,
                    {QStringLiteral("CREATE TABLE «order items» («Order Id» %1, «code» VARCHAR(20) NOT NULL "
                                    "UNIQUE, «a» INT, «b» INT, «note» VARCHAR(40), UNIQUE («a», «b»))")
                         .arg(autoKeyType(kind)),
                     QStringLiteral("CREATE TABLE «line keys» («Order Id» INT NOT NULL, «Line No» INT NOT "
                                    "NULL, «qty» INT, PRIMARY KEY («Order Id», «Line No»))"),
                     QStringLiteral("CREATE VIEW «open orders» AS SELECT «code», «note» FROM «order items»"),
                     QStringLiteral("CREATE TABLE «my view» («x» INT)"),
                     QStringLiteral("INSERT INTO «my view» («x») VALUES (7)")});
}

// The same names elsewhere: another schema (PostgreSQL) or database (MariaDB)
// holds a table "order items" whose columns are all nullable and unkeyed.
QStringList decoyTable(OdbcSourceKind kind, const QString& container)
{
    // The columns differ from the sample table on purpose: "code" is shorter (5 instead of 20) and
    // not unique, while "a" is unique by itself. Were catalogue rows of this table mixed into the
    // description of the other one, its flags would come out wrong.
    return adaptDdl(kind,
                    {QStringLiteral("CREATE TABLE %1.«order items» («Order Id» INT, «code» VARCHAR(5), «a» "
                                    "INT UNIQUE)")
                         .arg(data::quoteIdentifier(scratchKind(kind), container))});
}

} // namespace

// Qt Test calls each private slot, and a slot ending in _data fills the table of rows for the slot
// it is named after. The slots up to providerVersionMustBeAnInteger work on recorded answers and
// need no driver; those after it start with a check that the ODBC source they need is there.
class TestAdoColumns : public QObject
{
    Q_OBJECT

private slots:
    void readsFieldsKeysAndNullability();
    void uniqueOnlyForSingleColumnUniqueIndexes_data();
    void uniqueOnlyForSingleColumnUniqueIndexes();
    void describesCustomStatementWithoutRunningIt();
    void quotesWithTheDriversQuote_data();
    void quotesWithTheDriversQuote();
    void failureBecomesTheError();
    void listsTablesOfTheRowset_data();
    void listsTablesOfTheRowset();
    void providerVersionMustBeAnInteger();

    void listsLiveDataSources_data();
    void listsLiveDataSources();
    void readsLiveColumns_data();
    void readsLiveColumns();
    void liveCustomViewKeepsTheUsersTable_data();
    void liveCustomViewKeepsTheUsersTable();
    void unreachableDataSourceGivesTrimmedError();
};

void TestAdoColumns::readsFieldsKeysAndNullability()
{
    // The index "pk" has two columns, so neither of them may be flagged unique, while "code" has a
    // unique index of its own. The key columns are also answered to the primary key call in the
    // same order.
    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    answerOrderItems(runner,
                     {indexRow("order items", "pk", true, 1, "Order Id"),
                      indexRow("order items", "pk", true, 2, "Line, No"),
                      indexRow("order items", "code_key", true, 1, "code")},
                     {"Order Id", "Line, No"});
    AdoConnection connection(runner, QStringLiteral("03.01"));
    ColumnReaderSettings settings;
    settings.schema = QStringLiteral("sales");

    const ColumnReadResult result = ReadAdoColumns(connection, QStringLiteral("order items"), {}, settings);

    QVERIFY2(result.ok(), qPrintable(result.error));
    const TableDescription& table = *result.table;
    QCOMPARE(table.name, QStringLiteral("order items"));
    QCOMPARE(table.schema, QStringLiteral("sales"));
    QCOMPARE(table.tableType, QStringLiteral("TABLE"));
    // The key columns are quoted and joined with commas in key order. Without the quotes, "Line,
    // No" would read as two columns.
    QCOMPARE(table.pkField, QStringLiteral("\"Order Id\",\"Line, No\""));

    const ColumnDescription* key = field(table, "Order Id");
    QVERIFY(key);
    QVERIFY(key->autoIncrement);
    QVERIFY(key->readOnly);
    QVERIFY(key->isPrimaryKey);
    // The result column calls itself nullable, so this can only come from the "NO" in the columns
    // rowset.
    QVERIFY(key->required);
    QVERIFY(!key->unique);
    // An AutoNumber key keeps the provider's attributes: nothing is added.
    QCOMPARE(key->adoAttributes, 16 | 32 | 64 | 0x8000);
    QCOMPARE(key->adoDataType, int(adInteger));
    QCOMPARE(key->nativeDataType, int(adInteger));
    // The size is that of the stored integer in bytes, not the 10 digits which the result column
    // gives as its length.
    QCOMPARE(key->size, 4);
    QCOMPARE(key->dataTypeName, QString());
    QVERIFY(!key->defaultValue.isValid());

    const ColumnDescription* code = field(table, "code");
    QVERIFY(code);
    QVERIFY(code->unique);
    QVERIFY(!code->readOnly);
    QVERIFY(code->required);
    // The bits 32 and 64 go with a nullable result column, although the field is required two
    // lines up. Attributes follow the result set and required follows the catalogue; the two may
    // differ and are not brought into line.
    QCOMPARE(code->adoAttributes, 4 | 32 | 64);
    QCOMPARE(code->adoDataType, int(adVarChar));
    QCOMPARE(code->size, 40);
    // The first IS_NULLABLE met for a name counts.
    QVERIFY(!field(table, "a")->required);
    QVERIFY(!field(table, "b")->required);

    const QStringList statements = runner.statements();
    // The condition 1=0 holds for no row, so the statement yields the columns without any data.
    // The schema from the settings goes in front of the table name and is quoted separately.
    QVERIFY2(statements.contains(QStringLiteral("SELECT * FROM \"sales\".\"order items\" WHERE 1=0")),
             qPrintable(statements.join('\n')));
    for (const Call& call : runner.calls()) {
        // Key calls are passed over because they may be made from a result column's origin, and
        // resultColumn names a schema and a table there but no catalogue. The other catalogue
        // calls must carry all three names in the order catalogue, schema, table.
        if (call.type == CallType::Catalogue && call.sql != QLatin1String("PrimaryKeys")) {
            QCOMPARE(call.params.value(0).toString(), QStringLiteral("shop"));
            QCOMPARE(call.params.value(1).toString(), QStringLiteral("sales"));
            QCOMPARE(call.params.value(2).toString(), QStringLiteral("order items"));
        }
    }
}

void TestAdoColumns::uniqueOnlyForSingleColumnUniqueIndexes_data()
{
    QTest::addColumn<QList<QVariantList>>("indexes");
    QTest::addColumn<QStringList>("unique");
    QTest::addColumn<QString>("pkField");

    // The single-column index is the last one, so it has no following row with another name that
    // could mark its end. A reader that judges an index when the next one begins must also judge
    // the last one.
    QTest::newRow("single-column unique index last in the rowset")
        << QList<QVariantList>{indexRow("order items", "pair", true, 1, "a"),
                               indexRow("order items", "pair", true, 2, "b"),
                               indexRow("order items", "code_key", true, 1, "code")}
        << QStringList{"code"} << QString();
    QTest::newRow("a non-unique index makes nothing unique")
        << QList<QVariantList>{indexRow("order items", "by_code", false, 1, "code")} << QStringList()
        << QString();
    // The foreign row has an index on "code", a column name that exists in "order items" as well.
    // Only the table name in the row tells that it doesn't count here.
    QTest::newRow("another table's rows are passed over")
        << QList<QVariantList>{indexRow("other", "code_key", true, 1, "code"),
                               indexRow("order items", "a_key", true, 1, "a")}
        << QStringList{"a"} << QString();
    // One index over "a" alone is enough to make it unique; being part of a pair as well takes
    // nothing away. "b" is only in the pair and stays out.
    QTest::newRow("a column in a single and in a two-column unique index")
        << QList<QVariantList>{indexRow("order items", "a_key", true, 1, "a"),
                               indexRow("order items", "pair", true, 1, "a"),
                               indexRow("order items", "pair", true, 2, "b")}
        << QStringList{"a"} << QString();
    // The rows of "pk" are split by another index. The repeated row must neither make "pk" look
    // like an index of two columns, which would cost "Order Id" its unique flag, nor put the name
    // into the key field twice.
    QTest::newRow("a key index met twice lists its column once")
        << QList<QVariantList>{indexRow("order items", "pk", true, 1, "Order Id"),
                               indexRow("order items", "code_key", true, 1, "code"),
                               indexRow("order items", "pk", true, 1, "Order Id")}
        << QStringList{"Order Id", "code"} << QStringLiteral("\"Order Id\"");
}

void TestAdoColumns::uniqueOnlyForSingleColumnUniqueIndexes()
{
    QFETCH(QList<QVariantList>, indexes);
    QFETCH(QStringList, unique);
    QFETCH(QString, pkField);

    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    // The primary key answer follows the expected key: no expectation gives an empty key rowset,
    // otherwise it holds "Order Id". So in the first four rows no column may come out as a key.
    answerOrderItems(runner, indexes, pkField.isEmpty() ? QStringList() : QStringList{"Order Id"});
    AdoConnection connection(runner, QStringLiteral("1"));
    ColumnReaderSettings settings;
    settings.schema = QStringLiteral("sales");

    const ColumnReadResult result = ReadAdoColumns(connection, QStringLiteral("order items"), {}, settings);

    QVERIFY2(result.ok(), qPrintable(result.error));
    // Names are gathered in field order, which is the order of the result columns and not that of
    // the index rows. The expected lists in the data have to be written in that order too, such as
    // "Order Id" before "code".
    QStringList actual;
    for (const ColumnDescription& column : result.table->fields) {
        if (column.unique) {
            actual << column.name;
        }
    }
    QCOMPARE(actual, unique);
    QCOMPARE(result.table->pkField, pkField);
}

void TestAdoColumns::describesCustomStatementWithoutRunningIt()
{
    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    // The answer is given to a describe call, not to a query. Its second column comes from "order
    // items" and is the key there, so the test can see which key facts a custom statement takes
    // over.
    runner.answerDescribe("SELECT code", {resultColumn("code", 12), resultColumn("Order Id", 4, true)});
    runner.answerCatalogue(data::CatalogueCall::PrimaryKeys,
                           data::QueryResult::fromRows(
                               primaryKeyColumns, {{"shop", "sales", "order items", "Order Id", 1, "pk"}}));
    AdoConnection connection(runner, QStringLiteral("1"));

    // The text has blanks around it and two closing semicolons. These must go before the statement
    // is described, while the line break within it has to stay.
    const ColumnReadResult result = ReadAdoColumns(connection, QStringLiteral("my view"),
                                                   QStringLiteral("  SELECT code, \"Order Id\"\n FROM x;; "));

    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.table->tableType, QStringLiteral("CUSTOMVIEW"));
    QCOMPARE(result.table->name, QStringLiteral("my view"));
    QCOMPARE(result.table->pkField, QString());
    for (const ColumnDescription& column : result.table->fields) {
        QVERIFY(!column.required);
    }
    // The field is flagged as a key through the table it comes from, yet pkField above is empty: a
    // custom view is given no key of its own.
    QVERIFY(result.table->fields.at(1).isPrimaryKey);
    QVERIFY(result.table->fields.at(1).autoIncrement);
    // Describing and the key lookup are the only calls allowed. A query, or another catalogue
    // rowset asked for under the name of the view, makes the test fail here and shows its text.
    for (const Call& call : runner.calls()) {
        QVERIFY2(call.type == CallType::Describe || call.sql == QLatin1String("PrimaryKeys"),
                 qPrintable(call.sql));
    }
    QCOMPARE(runner.calls().first().sql, QStringLiteral("SELECT code, \"Order Id\"\n FROM x"));
}

// The driver's own identifier quote, whatever the reader's quote character is (even none), so that
// a name with blanks reads.
void TestAdoColumns::quotesWithTheDriversQuote_data()
{
    QTest::addColumn<QChar>("quoteChar");
    QTest::newRow("bracket") << QChar(u'[');
    // A default QChar is the null character and stands for no quote character at all.
    QTest::newRow("none") << QChar();
}

void TestAdoColumns::quotesWithTheDriversQuote()
{
    QFETCH(QChar, quoteChar);
    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    answerOrderItems(runner, {}, {});
    AdoConnection connection(runner, QStringLiteral("1"));
    ColumnReaderSettings settings;
    // No schema is set, so the expected statement names the table alone, unlike the one in
    // readsFieldsKeysAndNullability with "sales" in front. The double quotes must appear for both
    // rows of data.
    settings.quoteChar = quoteChar;

    const ColumnReadResult result = ReadAdoColumns(connection, QStringLiteral("order items"), {}, settings);

    QVERIFY2(result.ok(), qPrintable(result.error));
    QVERIFY2(runner.statements().contains(QStringLiteral("SELECT * FROM \"order items\" WHERE 1=0")),
             qPrintable(runner.statements().join('\n')));
}

void TestAdoColumns::failureBecomesTheError()
{
    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    // The columns and index rowsets answer with no rows, which is not an error by itself. The
    // failure therefore has to come from the SELECT, and its text must arrive unchanged, with the
    // driver's prefix.
    runner.answerCatalogue(data::CatalogueCall::Columns, data::QueryResult::fromRows(columnColumns, {}));
    runner.answerCatalogue(data::CatalogueCall::Statistics,
                           data::QueryResult::fromRows(statisticsColumns, {}));
    runner.fail("SELECT * FROM", QStringLiteral("[Driver] no such table: gone"));
    AdoConnection connection(runner, QStringLiteral("1"));

    const ColumnReadResult result = ReadAdoColumns(connection, QStringLiteral("gone"), {});

    QVERIFY(!result.ok());
    QCOMPARE(result.error, QStringLiteral("[Driver] no such table: gone"));

    // Once blanks and semicolons are taken off, nothing is left to describe. That has to end in an
    // error with some text, while the wording is left open.
    const ColumnReadResult empty = ReadAdoColumns(connection, QStringLiteral("cv"), QStringLiteral(" ;; "));
    QVERIFY(!empty.ok());
    QVERIFY(!empty.error.isEmpty());
}

void TestAdoColumns::listsTablesOfTheRowset_data()
{
    QTest::addColumn<bool>("databaseNameGiven");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("all schemas") << true << QString()
                                 << QStringList{"dbo.orders:1", "dbo.totals:2", "sales.linked:1",
                                                "sales.orders:1"};
    // The schema is compared exactly, case included: "Sales.upper" must not appear when "sales" is
    // asked for.
    QTest::newRow("one schema, exactly")
        << true << "sales" << QStringList{"sales.linked:1", "sales.orders:1"};
    QTest::newRow("no database name: nothing") << false << QString() << QStringList();
}

void TestAdoColumns::listsTablesOfTheRowset()
{
    QFETCH(bool, databaseNameGiven);
    QFETCH(QString, schema);
    QFETCH(QStringList, expected);

    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    runner.answer("SELECT {fn DATABASE()}", data::QueryResult::fromRows({"database"}, {{"shop"}}));
    // The rows cover what the lister keeps and drops. TABLE and LINK are listed as type 1 and VIEW
    // as type 2, while SYSTEM TABLE and SYNONYM are left out. The last row belongs to another
    // database and has to go although its schema and type would fit.
    runner.answerCatalogue(
        data::CatalogueCall::Tables,
        data::QueryResult::fromRows({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
                                    {{"shop", "dbo", "orders", "TABLE", ""},
                                     {"shop", "dbo", "totals", "VIEW", ""},
                                     {"shop", "sys", "objects", "SYSTEM TABLE", ""},
                                     {"shop", "Sales", "upper", "TABLE", ""},
                                     {"shop", "sales", "orders", "TABLE", ""},
                                     {"shop", "sales", "linked", "LINK", ""},
                                     {"shop", "sales", "synonym", "SYNONYM", ""},
                                     {"other", "sales", "elsewhere", "TABLE", ""}}));
    AdoConnection connection(runner, QStringLiteral("10.00.19041"));

    const AdoTableListing listing = ListAdoTables(connection, databaseNameGiven, schema);

    QCOMPARE(listing.error, QString());
    // The version is the part before the first dot, 10 here, and it is expected even in the row
    // where no database name is given and no table is listed.
    QCOMPARE(listing.serverVersion, std::optional<qint32>(10));
    QStringList actual = listed(listing.tables);
    // The entry with the capital S is expected only when no schema is asked for. Sorting is by
    // character code, where "S" comes before "d", so the list must be sorted again after the
    // addition.
    if (schema.isEmpty() && databaseNameGiven) {
        expected << "Sales.upper:1";
        expected.sort();
    }
    QCOMPARE(actual, expected);
    // The rowset of tables is the last call made, after the question for the current database
    // whose answer "shop" it carries as its catalogue.
    if (databaseNameGiven) {
        const Call& tablesCall = runner.calls().last();
        QCOMPARE(tablesCall.sql, QStringLiteral("Tables"));
        QCOMPARE(tablesCall.params.value(0).toString(), QStringLiteral("shop"));
    }
}

void TestAdoColumns::providerVersionMustBeAnInteger()
{
    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    // The part before the dot is "v3", which is not a number. The lister has to stop there: the
    // version is given as 0, no table is listed and the runner sees no call.
    AdoConnection connection(runner, QStringLiteral("v3.1"));

    const AdoTableListing listing = ListAdoTables(connection, true, {});

    QCOMPARE(listing.error, QStringLiteral("\"v3\" is not a valid integer value."));
    QCOMPARE(listing.serverVersion, std::optional<qint32>(0));
    QVERIFY(listing.tables.isEmpty());
    QVERIFY(runner.calls().isEmpty());
    // Leading zeros are dropped, so "03" gives 3. A real major version of 0 is accepted as well
    // and must not be taken for a failure.
    QCOMPARE(providerMajorVersion(QStringLiteral("03.52.0000")), 3);
    QCOMPARE(providerMajorVersion(QStringLiteral("0.9998")), 0);
}

void TestAdoColumns::listsLiveDataSources_data()
{
    QTest::addColumn<OdbcSourceKind>("kind");
    QTest::newRow("SQLite") << OdbcSourceKind::Sqlite;
    QTest::newRow("MariaDB") << OdbcSourceKind::MariaDb;
    QTest::newRow("PostgreSQL") << OdbcSourceKind::PostgreSql;
}

void TestAdoColumns::listsLiveDataSources()
{
    QFETCH(OdbcSourceKind, kind);
    REQUIRE_ODBC_SOURCE(kind);

    ScratchDatabase database(scratchKind(kind), serverFor(kind));
    database.run(sampleTables(kind));
    // The second database is held until the end of the test, so it exists during the listings.
    // MariaDB keeps like-named tables apart by database and PostgreSQL by schema, hence the two
    // ways; SQLite gets no decoy.
    std::unique_ptr<ScratchDatabase> elsewhere;
    if (kind == OdbcSourceKind::MariaDb) {
        elsewhere = std::make_unique<ScratchDatabase>(scratchKind(kind), serverFor(kind));
        elsewhere->run(decoyTable(kind, elsewhere->name()));
    } else if (kind == OdbcSourceKind::PostgreSql) {
        database.run({QStringLiteral("CREATE SCHEMA other")});
        database.run(decoyTable(kind, QStringLiteral("other")));
    }
    const QString schema = kind == OdbcSourceKind::PostgreSql ? QStringLiteral("public") : QString();
    TdmUniDac dataModule;
    // Counts the calls of the function handed to the lister, which is expected exactly once per
    // listing.
    int pumped = 0;

    const AdoTableListing listing = ReadAdoTableList(dataModule, adoConnectionString(kind, database), true,
                                                     schema, [&pumped] { ++pumped; });

    QCOMPARE(listing.error, QString());
    QCOMPARE(pumped, 1);
    // The connection in the data module stays open after the list is read, and the version check
    // below relies on it by asking the same connection for its driver version.
    QVERIFY(dataModule.ADOConnection1.isOpen());
    QCOMPARE(listing.serverVersion,
             std::optional<qint32>(providerMajorVersion(dataModule.ADOConnection1.driverVersion())));
    QStringList expected{schema + ".line keys:1", schema + ".my view:1", schema + ".open orders:2",
                         schema + ".order items:1"};
    if (kind == OdbcSourceKind::Sqlite) {
        // SQLite itself creates this table as soon as a table with an AUTOINCREMENT key exists,
        // and its driver lists it as an ordinary table.
        expected << ".sqlite_sequence:1";
    }
    expected.sort();
    QCOMPARE(listed(listing.tables), expected);

    if (kind == OdbcSourceKind::PostgreSql) {
        // The same data module is used again with another schema. Only the decoy may come back,
        // which shows that the schema limits the list in both directions.
        const AdoTableListing other =
            ReadAdoTableList(dataModule, adoConnectionString(kind, database), true, QStringLiteral("other"));
        QCOMPARE(listed(other.tables), QStringList{"other.order items:1"});
    }
    // Without a database name the connection still opens and there is no error, but the list is
    // empty.
    const AdoTableListing noDatabase =
        ReadAdoTableList(dataModule, adoConnectionString(kind, database), false, {});
    QCOMPARE(noDatabase.error, QString());
    QVERIFY(noDatabase.tables.isEmpty());
}

void TestAdoColumns::readsLiveColumns_data()
{
    QTest::addColumn<OdbcSourceKind>("kind");
    QTest::addColumn<bool>("keyRequired"); // what the driver's catalogue says of the auto-increment key

    // Only the PostgreSQL driver reports the auto-increment key as not nullable. The expectation
    // is kept per driver because the reader passes on what the catalogue says.
    QTest::newRow("SQLite") << OdbcSourceKind::Sqlite << false;
    QTest::newRow("MariaDB") << OdbcSourceKind::MariaDb << false;
    QTest::newRow("PostgreSQL") << OdbcSourceKind::PostgreSql << true;
}

void TestAdoColumns::readsLiveColumns()
{
    QFETCH(OdbcSourceKind, kind);
    QFETCH(bool, keyRequired);
    REQUIRE_ODBC_SOURCE(kind);

    ScratchDatabase database(scratchKind(kind), serverFor(kind));
    database.run(sampleTables(kind));
    std::unique_ptr<ScratchDatabase> elsewhere;
    if (kind == OdbcSourceKind::MariaDb) {
        elsewhere = std::make_unique<ScratchDatabase>(scratchKind(kind), serverFor(kind));
        elsewhere->run(decoyTable(kind, elsewhere->name()));
    } else if (kind == OdbcSourceKind::PostgreSql) {
        database.run({QStringLiteral("CREATE SCHEMA other")});
        database.run(decoyTable(kind, QStringLiteral("other")));
    }
    TdmUniDac dataModule;
    // Open fills the connection of the data module from the connection string, and over then wraps
    // that open connection. The data module must outlive the wrapper, and the order can't be
    // turned round.
    AdoConnection::open(dataModule, adoConnectionString(kind, database));
    AdoConnection connection = AdoConnection::over(dataModule.ADOConnection1);
    ColumnReaderSettings settings;
    settings.schema = kind == OdbcSourceKind::PostgreSql ? QStringLiteral("public") : QString();

    const ColumnReadResult orders = ReadAdoColumns(connection, QStringLiteral("order items"), {}, settings);
    QVERIFY2(orders.ok(), qPrintable(orders.error));
    QCOMPARE(orders.table->tableType, QStringLiteral("TABLE"));
    QCOMPARE(orders.table->schema, settings.schema);
    QCOMPARE(orders.table->pkField, QStringLiteral("\"Order Id\""));
    QCOMPARE(orders.table->fields.size(), 5);
    const ColumnDescription* key = field(*orders.table, "Order Id");
    QVERIFY(key->autoIncrement);
    QVERIFY(key->readOnly);
    QVERIFY(key->isPrimaryKey);
    // The key has one column, so it is unique by itself, unlike the key columns of "line keys"
    // further down.
    QVERIFY(key->unique);
    QCOMPARE(key->required, keyRequired);
    QVERIFY(!(key->adoAttributes & adFldUpdatable));
    QCOMPARE(key->adoDataType, int(adInteger));
    const ColumnDescription* code = field(*orders.table, "code");
    QVERIFY(code->required);
    QVERIFY(code->unique);
    QVERIFY(!code->isPrimaryKey);
    QVERIFY(!code->autoIncrement);
    QVERIFY(!code->readOnly);
    QVERIFY(code->adoAttributes & adFldUpdatable);
    // The sample table has 20 characters and the decoy 5, so this also tells whether the right
    // table was read.
    QCOMPARE(code->size, 20);
    // "a" and "b" are unique only as a pair, so neither carries the flag. The column name is
    // passed on as the message, because otherwise a failure in the loop wouldn't say which column
    // it was.
    for (const char* name : {"a", "b", "note"}) {
        const ColumnDescription* column = field(*orders.table, name);
        QVERIFY2(!column->required && !column->unique && !column->isPrimaryKey, name);
    }

    const ColumnReadResult lines = ReadAdoColumns(connection, QStringLiteral("line keys"), {}, settings);
    QVERIFY2(lines.ok(), qPrintable(lines.error));
    QCOMPARE(lines.table->pkField, QStringLiteral("\"Order Id\",\"Line No\""));
    // Both columns are part of the key and required, but neither is unique alone: the same "Order
    // Id" may come with several "Line No" values.
    for (const char* name : {"Order Id", "Line No"}) {
        const ColumnDescription* column = field(*lines.table, name);
        QVERIFY2(column->isPrimaryKey && column->required && !column->unique && !column->autoIncrement, name);
    }
    QVERIFY(!field(*lines.table, "qty")->isPrimaryKey);

    // A view read by its name is described like a table, with tableType "TABLE" and no key,
    // although the lister gives views a type of their own.
    const ColumnReadResult view = ReadAdoColumns(connection, QStringLiteral("open orders"), {}, settings);
    QVERIFY2(view.ok(), qPrintable(view.error));
    QCOMPARE(view.table->tableType, QStringLiteral("TABLE"));
    QCOMPARE(view.table->fields.size(), 2);
    QCOMPARE(view.table->fields.at(0).name, QStringLiteral("code"));
    QCOMPARE(view.table->pkField, QString());

    // A column the database computes is read-only, whatever the driver makes of it.
    database.run({QStringLiteral("CREATE TABLE totals (id INT PRIMARY KEY, price DECIMAL(10,2), qty INT, "
                                 "total DECIMAL(12,2) GENERATED ALWAYS AS (price * qty) %1)")
                      .arg(kind == OdbcSourceKind::PostgreSql ? QStringLiteral("STORED")
                                                              : QStringLiteral("VIRTUAL"))});
    const ColumnReadResult totals = ReadAdoColumns(connection, QStringLiteral("totals"), {}, settings);
    QVERIFY2(totals.ok(), qPrintable(totals.error));
    const ColumnDescription* total = field(*totals.table, "total");
    QVERIFY(total->readOnly);
    QVERIFY(!(total->adoAttributes & adFldUpdatable));
    // An invalid value and an empty text both pass here. What must not appear is the expression of
    // the computed column as if it were a default.
    QCOMPARE(total->defaultValue.toString(), QString());
    // The plain column beside it has to stay writable, so the read-only mark belongs to the one
    // column and not to the table.
    QVERIFY(!field(*totals.table, "price")->readOnly);
    QVERIFY(field(*totals.table, "price")->adoAttributes & adFldUpdatable);
}

void TestAdoColumns::liveCustomViewKeepsTheUsersTable_data()
{
    // Uses the same three sources as the listing test, so a source added there is covered here as
    // well.
    listsLiveDataSources_data();
}

void TestAdoColumns::liveCustomViewKeepsTheUsersTable()
{
    QFETCH(OdbcSourceKind, kind);
    REQUIRE_ODBC_SOURCE(kind);

    ScratchDatabase database(scratchKind(kind), serverFor(kind));
    database.run(sampleTables(kind));
    TdmUniDac dataModule;
    AdoConnection::open(dataModule, adoConnectionString(kind, database));
    AdoConnection connection = AdoConnection::over(dataModule.ADOConnection1);
    const QString orders = dataModule.ADOConnection1.quoteIdentifier(QStringLiteral("order items"));

    // The custom view is named like a table of the user's.
    const ColumnReadResult custom =
        ReadAdoColumns(connection, QStringLiteral("my view"),
                       QStringLiteral("SELECT code, a FROM %1 WHERE a > 0;\n").arg(orders));
    QVERIFY2(custom.ok(), qPrintable(custom.error));
    QCOMPARE(custom.table->tableType, QStringLiteral("CUSTOMVIEW"));
    QCOMPARE(custom.table->pkField, QString());
    QCOMPARE(custom.table->fields.size(), 2);
    // "code" is NOT NULL in its table, yet no column of a custom view counts as required.
    for (const ColumnDescription& column : custom.table->fields) {
        QVERIFY(!column.required);
        QVERIFY(!column.isPrimaryKey);
    }
    // The table is read over the scratch database's own connection, not the one that did the
    // describing. Its row with 7 shows that the like-named table was neither dropped nor replaced.
    const data::QueryResult kept =
        database.connection().query(QStringLiteral("SELECT x FROM ") +
                                    data::quoteIdentifier(scratchKind(kind), QStringLiteral("my view")));
    QCOMPARE(kept.rows.size(), 1);
    QCOMPARE(kept.rows.first().value(0).toInt(), 7);

    // A statement that would change data is described, never run.
    const ColumnReadResult deleting =
        ReadAdoColumns(connection, QStringLiteral("cv"),
                       QStringLiteral("DELETE FROM ") +
                           dataModule.ADOConnection1.quoteIdentifier(QStringLiteral("my view")));
    // A DELETE has no result columns to describe, so it must end in an error. The count after it
    // shows that the row is still there.
    QVERIFY(!deleting.ok());
    QCOMPARE(database.connection()
                 .query(QStringLiteral("SELECT x FROM ") +
                        data::quoteIdentifier(scratchKind(kind), QStringLiteral("my view")))
                 .rows.size(),
             1);
}

void TestAdoColumns::unreachableDataSourceGivesTrimmedError()
{
    TAVRIN_REQUIRE_ODBC();
    TdmUniDac dataModule;

    // The data source name isn't set up, so the connection fails at opening and the failure has to
    // come back in the listing instead of as an exception.
    const AdoTableListing listing = ReadAdoTableList(
        dataModule, QStringLiteral("Provider=MSDASQL.1;Data Source=NoSuchSource;User ID=u;Password=Secr3t"),
        true, {});

    QVERIFY(!listing.error.isEmpty());
    QCOMPARE(listing.error, listing.error.trimmed());
    QVERIFY2(!listing.error.contains(QLatin1String("Secr3t")), qPrintable(listing.error));
    // No version at all, in contrast to providerVersionMustBeAnInteger, where it is 0: here the
    // connection was never made, so there was none to read.
    QVERIFY(!listing.serverVersion.has_value());
    QVERIFY(listing.tables.isEmpty());
}

// Runs the slots with a core application and no GUI, so no display is needed. The moc output is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAdoColumns)
#include "tst_adocolumns.moc"
