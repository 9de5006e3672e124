// The SQL Server column reader on hand-written catalogue rows: every result
// column, key, index and INFORMATION_SCHEMA row below is written by hand (there
// is no SQL Server here), answered through the recording query runner, which
// also shows the statements and bound values the reader sends. The last test
// runs the real FreeTDS driver against a closed port.

#include "schemareader/schemareader.h"
#include "schemareader/sqlservercolumns.h"

#include "database/data/recordingqueryrunner.h"

#include <QTcpServer>
#include <QTest>

using namespace orlenta;
using CallType = data::RecordingQueryRunner::CallType;

namespace {

using data::FieldType;

// A result column as the ODBC driver describes it (hand-written).
data::ColumnInfo resultColumn(const QString& name, const QString& typeName, int sqlType, FieldType fieldType,
                              qint64 length, bool notNull = false)
{
    // Auto-increment and read-only keep their default values; a test that needs them sets them on
    // the returned column.
    data::ColumnInfo info;
    info.name = name;
    info.nativeTypeName = typeName;
    info.nativeType = sqlType;
    info.fieldType = fieldType;
    info.length = length;
    info.nullability = notNull ? data::Nullability::NotNull : data::Nullability::Nullable;
    return info;
}

// Columns without rows, which is what a statement ending in WHERE 1=0 gives back.
data::QueryResult selectResult(const QList<data::ColumnInfo>& columns)
{
    data::QueryResult result;
    result.columns = columns;
    return result;
}

// Hand-written rows of INFORMATION_SCHEMA (table, schema, column, type, nullable, default, computed);
// a fourth entry "computed" marks a computed column.
data::QueryResult declaredRows(const QString& table, const QList<QStringList>& columns)
{
    // Every row says nullable YES, even for columns the driver describes as NOT NULL. The
    // attributes expected below follow the driver: qty is YES here and still must not count as
    // nullable.
    QList<QVariantList> rows;
    for (const QStringList& column : columns) {
        // Entries may be shorter than four, as value() gives an empty string past the end. An
        // empty default becomes a null, the catalogue's way of saying there is none; this lets a
        // computed column skip its default, as in "doubled", "int", "", "computed".
        rows << QVariantList{table,
                             "dbo",
                             column.value(0),
                             column.value(1),
                             "YES",
                             column.size() > 2 && !column.value(2).isEmpty() ? QVariant(column.value(2))
                                                                             : QVariant(),
                             column.value(3) == QLatin1String("computed") ? 1 : 0};
    }
    return data::QueryResult::fromRows({"TABLE_NAME", "TABLE_SCHEMA", "COLUMN_NAME", "DATA_TYPE",
                                        "IS_NULLABLE", "COLUMN_DEFAULT", "IsComputed"},
                                       rows);
}

// Hand-written unique index columns (index, column), in the metadata's shape.
data::QueryResult uniqueIndexRows(const QString& table, const QList<QStringList>& indexColumns)
{
    // The position runs on through the whole list and does not restart with each index, so rows
    // belong together by their index name alone. The schema is always dbo, also for tests that ask
    // for another one; those check the schema through the bound values.
    QList<QVariantList> rows;
    int position = 0;
    for (const QStringList& entry : indexColumns) {
        rows << QVariantList{"shop",         "dbo",          table,      "shop", "dbo",
                             entry.value(0), entry.value(1), ++position, "ASC",  1};
    }
    return data::QueryResult::fromRows({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "INDEX_CATALOG",
                                        "INDEX_SCHEMA", "INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION",
                                        "SORT_ORDER", "UNIQUE"},
                                       rows);
}

// One row per key column, in the order given; an empty list stands for a table without a primary
// key.
data::QueryResult keyRows(const QStringList& columns)
{
    QList<QVariantList> rows;
    for (const QString& column : columns) {
        rows << QVariantList{column};
    }
    return data::QueryResult::fromRows({"COLUMN_NAME"}, rows);
}

// Prepares the answers for one table read: the driver's description, the key, the unique indexes
// and the declared columns. Each answer is tied to a piece of SQL text, so a statement of the
// reader that is reworded at that place needs its piece changed here and in the tests that search
// the calls for it.
void answerTable(data::RecordingQueryRunner& runner, const QString& table,
                 const QList<data::ColumnInfo>& columns, const QStringList& keys,
                 const QList<QStringList>& uniqueIndexes, const QList<QStringList>& declared)
{
    runner.answer(QStringLiteral("SELECT * FROM"), selectResult(columns));
    runner.answer(QStringLiteral("KEY_COLUMN_USAGE"), keyRows(keys));
    runner.answer(QStringLiteral("JOIN sys.index_columns"), uniqueIndexRows(table, uniqueIndexes));
    runner.answer(QStringLiteral("INFORMATION_SCHEMA.COLUMNS"), declaredRows(table, declared));
}

// An empty schema makes the reader use the bare table name. Only the opening bracket is given as
// quote character; the statements checked below show the reader closing it with the matching one.
ColumnReaderSettings inSchema(const QString& schema)
{
    ColumnReaderSettings settings;
    settings.schema = schema;
    settings.quoteChar = QLatin1Char('[');
    return settings;
}

// Returns a reference into the table, which must outlive it; that is why the tests keep the result
// in a local variable. The name is matched with its case. An unknown name ends the whole test
// program through qFatal, so no return is needed after the loop.
const ColumnDescription& fieldOf(const TableDescription& table, const QString& name)
{
    for (const ColumnDescription& column : table.fields) {
        if (column.name == name) {
            return column;
        }
    }
    qFatal("no column %s", qPrintable(name));
}

} // namespace

// Lets QFETCH and addColumn carry the field type in a QVariant. The macro has to stand outside
// every namespace.
Q_DECLARE_METATYPE(data::FieldType)

class TestSqlServerColumns : public QObject
{
    Q_OBJECT

private slots:
    void mapsTypes_data();
    void mapsTypes();
    void readsKeysIdentityDefaultsAndAttributes();
    void uniqueOnlyAloneInUniqueIndexes_data();
    void uniqueOnlyAloneInUniqueIndexes();
    void uniqueIdentifierKey_data();
    void uniqueIdentifierKey();
    void catalogueQueriesBindValuesAndNameTheSchema();
    void resolvesTheSchemaOfABareName();
    void customStatementIsDescribedOnly();
    void failureBecomesTheError();
    void closedPortGivesTrimmedError();
};

// Neither the type name nor the SQL type settles the result alone. The two varchar rows share a
// name and differ by SQL type, 12 against -1; varchar(max) and text share -1 and differ by name.
void TestSqlServerColumns::mapsTypes_data()
{
    QTest::addColumn<QString>("driverType"); // the driver's type name
    QTest::addColumn<int>("sqlType");
    QTest::addColumn<FieldType>("fieldType");
    QTest::addColumn<QString>("declaredType"); // INFORMATION_SCHEMA's DATA_TYPE
    QTest::addColumn<int>("adoType");

    // The driver adds identity to the type name while the catalogue says plain int; both have to
    // lead to 3.
    QTest::newRow("int identity") << "int identity" << 4 << FieldType::Integer << "int" << 3;
    QTest::newRow("bigint") << "bigint" << -5 << FieldType::Largeint << "bigint" << 20;
    QTest::newRow("smallint") << "smallint" << 5 << FieldType::Smallint << "smallint" << 2;
    QTest::newRow("tinyint") << "tinyint" << -6 << FieldType::Smallint << "tinyint" << 17;
    QTest::newRow("bit") << "bit" << -7 << FieldType::Boolean << "bit" << 11;
    QTest::newRow("decimal") << "decimal" << 3 << FieldType::Bcd << "decimal" << 131;
    // Same SQL type and field type as decimal, so only the name separates 6 from 131.
    QTest::newRow("money") << "money" << 3 << FieldType::Bcd << "money" << 6;
    QTest::newRow("float") << "float" << 8 << FieldType::Float << "float" << 5;
    QTest::newRow("real") << "real" << 7 << FieldType::Float << "real" << 4;
    QTest::newRow("char") << "char" << 1 << FieldType::FixedChar << "char" << 129;
    QTest::newRow("varchar(50)") << "varchar" << 12 << FieldType::String << "varchar" << 200;
    QTest::newRow("varchar(max)") << "varchar" << -1 << FieldType::Memo << "varchar" << 201;
    // Described by the driver just like varchar(max), yet expected as 200 and not 201.
    QTest::newRow("text") << "text" << -1 << FieldType::Memo << "text" << 200;
    QTest::newRow("nchar") << "nchar" << -8 << FieldType::FixedWideChar << "nchar" << 130;
    QTest::newRow("nvarchar(50)") << "nvarchar" << -9 << FieldType::WideString << "nvarchar" << 202;
    QTest::newRow("nvarchar(max)") << "nvarchar" << -10 << FieldType::WideMemo << "nvarchar" << 203;
    QTest::newRow("ntext") << "ntext" << -10 << FieldType::WideMemo << "ntext" << 203;
    QTest::newRow("binary") << "binary" << -2 << FieldType::Bytes << "binary" << 128;
    QTest::newRow("varbinary(max)") << "varbinary" << -4 << FieldType::Blob << "varbinary" << 204;
    // Differs from varbinary(max) in the name alone: 205 against 204.
    QTest::newRow("image") << "image" << -4 << FieldType::Blob << "image" << 205;
    // The column type rowversion appears as timestamp in both sources. It shares SQL type -2 and
    // the field type with binary but maps to 204, not 128.
    QTest::newRow("rowversion") << "timestamp" << -2 << FieldType::Bytes << "timestamp" << 204;
    QTest::newRow("date") << "date" << 91 << FieldType::Date << "date" << 133;
    QTest::newRow("datetime") << "datetime" << 93 << FieldType::DateTime << "datetime" << 135;
    QTest::newRow("datetime2") << "datetime2" << 93 << FieldType::DateTime << "datetime2" << 135;
    QTest::newRow("smalldatetime") << "smalldatetime" << 93 << FieldType::DateTime << "smalldatetime" << 135;
    QTest::newRow("time") << "time" << -154 << FieldType::Time << "time" << 145;
    QTest::newRow("datetimeoffset (time zone)")
        << "datetimeoffset" << -155 << FieldType::DateTimeOffset << "datetimeoffset" << 146;
    QTest::newRow("uniqueidentifier")
        << "uniqueidentifier" << -11 << FieldType::Guid << "uniqueidentifier" << 72;
    QTest::newRow("xml") << "xml" << -152 << FieldType::WideMemo << "xml" << 141;
    QTest::newRow("sql_variant") << "sql_variant" << -150 << FieldType::Variant << "sql_variant" << 12;
    // A type described as a blob that is nevertheless expected as 200, unlike the blobs above.
    QTest::newRow("geography") << "geography" << -4 << FieldType::Blob << "geography" << 200;
    // With an empty driver name the result must still be found, for a custom statement from the
    // SQL type and field type alone.
    QTest::newRow("driver without type names") << "" << -9 << FieldType::WideString << "nvarchar" << 202;
}

// Runs each type through both ways of reading, as a table with catalogue rows and as a custom
// statement with the driver's description only. Both must give the same type number, so a type
// that only the catalogue could settle would fail in the second half.
void TestSqlServerColumns::mapsTypes()
{
    QFETCH(QString, driverType);
    QFETCH(int, sqlType);
    QFETCH(FieldType, fieldType);
    QFETCH(QString, declaredType);
    QFETCH(int, adoType);

    const data::ColumnInfo column = resultColumn(QStringLiteral("c"), driverType, sqlType, fieldType, 50);
    {
        // A runner of its own for each half keeps the answers of one from serving the other.
        data::RecordingQueryRunner runner(data::DbKind::SqlServer, QStringLiteral("15.0.2000"));
        answerTable(runner, QStringLiteral("t"), {column}, {}, {}, {{"c", declaredType}});
        const ColumnReadResult result =
            ReadSqlServerColumns(runner, QStringLiteral("t"), {}, inSchema("dbo"));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.table->fields.first().adoDataType, adoType);
        QCOMPARE(result.table->fields.first().nativeDataType, adoType);
        // The name reported is the catalogue's, so a column the driver calls int identity is
        // listed as int.
        QCOMPARE(result.table->fields.first().dataTypeName, declaredType);
    }
    {
        // A custom statement has only the driver's description.
        data::RecordingQueryRunner runner(data::DbKind::SqlServer, QStringLiteral("15.0.2000"));
        runner.answerDescribe(QStringLiteral("SELECT c"), {column});
        const ColumnReadResult result = ReadSqlServerColumns(
            runner, QStringLiteral("cv"), QStringLiteral("SELECT c FROM t"), inSchema("dbo"));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.table->fields.first().adoDataType, adoType);
        // Without catalogue rows the type name stays empty; the driver's name is not used in its
        // place.
        QCOMPARE(result.table->fields.first().dataTypeName, QString());
    }
}

// One table with a column for each fact to be read: key, identity, the forms of default text, and
// two computed columns, one known from the driver and one from the catalogue.
void TestSqlServerColumns::readsKeysIdentityDefaultsAndAttributes()
{
    data::RecordingQueryRunner runner(data::DbKind::SqlServer, QStringLiteral("15.0.2000"));
    data::ColumnInfo id = resultColumn("Order Id", "int identity", 4, FieldType::Integer, 10, true);
    // The identity is told by this flag; the catalogue rows have no column for it.
    id.autoIncrement = true;
    data::ColumnInfo computed = resultColumn("total", "decimal", 3, FieldType::Bcd, 18);
    // The catalogue row for total does not mark it as computed, so read-only must also be taken
    // from the driver.
    computed.readOnly = true;
    answerTable(runner, QStringLiteral("orders"),
                {id, resultColumn("qty", "int", 4, FieldType::Integer, 10, true),
                 resultColumn("note", "varchar", 12, FieldType::String, 40),
                 resultColumn("title", "nvarchar", -9, FieldType::WideString, 50),
                 resultColumn("placed", "datetime", 93, FieldType::DateTime, 23), computed,
                 // The driver calls this one updatable; the catalogue knows it is computed.
                 resultColumn("doubled", "int", 4, FieldType::Integer, 10, true)},
                {"Order Id"}, {{"PK_orders", "Order Id"}},
                {{"Order Id", "int"},
                 {"qty", "int", "((0))"},
                 {"note", "varchar", "('abc')"},
                 {"title", "nvarchar", "(N'it''s')"},
                 {"placed", "datetime", "(getdate())"},
                 {"total", "decimal"},
                 {"doubled", "int", "", "computed"}});

    const ColumnReadResult result =
        ReadSqlServerColumns(runner, QStringLiteral("orders"), {}, inSchema("dbo"));

    QVERIFY2(result.ok(), qPrintable(result.error));
    const TableDescription& table = *result.table;
    QCOMPARE(table.name, QStringLiteral("orders"));
    QCOMPARE(table.schema, QStringLiteral("dbo"));
    QCOMPARE(table.tableType, QStringLiteral("TABLE"));
    // The key name comes back in double quotes, although the settings quote with a bracket.
    QCOMPARE(table.pkField, QStringLiteral("\"Order Id\""));

    const ColumnDescription& key = fieldOf(table, "Order Id");
    QVERIFY(key.isPrimaryKey);
    QVERIFY(key.autoIncrement);
    // Follows from PK_orders, a unique index that holds this column alone.
    QVERIFY(key.unique);
    QVERIFY(key.required);
    QCOMPARE(key.adoDataType, 3);
    QCOMPARE(key.nativeDataType, 3);
    // The driver's length of 10 is not used for an int; the size expected is 4. For the varchar
    // column note below, the length of 40 does become the size.
    QCOMPARE(key.size, 4);
    // The attributes are a sum, 4 for updatable and 32 for nullable. The key is updatable and NOT
    // NULL, which leaves 4.
    QCOMPARE(key.adoAttributes, 4);
    // A table column without a default holds an empty string, whereas a column of a custom
    // statement holds an invalid value.
    QCOMPARE(key.defaultValue, QVariant(QString()));

    const ColumnDescription& qty = fieldOf(table, "qty");
    // SQL Server stores defaults in parentheses, numbers in two pairs. ((0)) loses both, and a
    // number stays without quotes.
    QCOMPARE(qty.defaultValue.toString(), QStringLiteral("0"));
    QCOMPARE(qty.adoAttributes, 4); // updatable and NOT NULL
    QVERIFY(!qty.unique && !qty.isPrimaryKey && !qty.autoIncrement);
    // Parentheses and single quotes are removed and the text is put in double quotes: ('abc')
    // becomes "abc".
    QCOMPARE(fieldOf(table, "note").defaultValue.toString(), QStringLiteral("\"abc\""));
    QCOMPARE(fieldOf(table, "note").adoAttributes, 4 | 32);
    QCOMPARE(fieldOf(table, "note").size, 40);
    // The N before the string is dropped and the doubled quote becomes one: (N'it''s') becomes
    // "it's".
    QCOMPARE(fieldOf(table, "title").defaultValue.toString(), QStringLiteral("\"it's\""));
    // Only the outer parentheses go; the pair that belongs to the call stays, and the expression
    // is quoted like a text.
    QCOMPARE(fieldOf(table, "placed").defaultValue.toString(), QStringLiteral("\"getdate()\""));
    const ColumnDescription& total = fieldOf(table, "total");
    QVERIFY(total.readOnly);
    QCOMPARE(total.adoAttributes, 32); // a nullable computed column
    QCOMPARE(total.defaultValue.toString(), QString());
    const ColumnDescription& doubled = fieldOf(table, "doubled");
    QVERIFY(doubled.readOnly);
    QCOMPARE(doubled.adoAttributes, 0); // computed and NOT NULL: neither updatable nor nullable
    QCOMPARE(doubled.defaultValue.toString(), QString());
}

// A column is unique only if it stands in some unique index and every unique index holding it has
// no other column. The rows vary number and order of the indexes, since the index rows arrive as
// one flat list.
void TestSqlServerColumns::uniqueOnlyAloneInUniqueIndexes_data()
{
    QTest::addColumn<QList<QStringList>>("indexes");
    QTest::addColumn<bool>("aUnique");
    QTest::addColumn<bool>("bUnique");

    QTest::newRow("alone") << QList<QStringList>{{"ux_a", "a"}} << true << false;
    // The pair ux_ab takes the mark away from a again, although ux_a would grant it.
    QTest::newRow("single first, pair after")
        << QList<QStringList>{{"ux_a", "a"}, {"ux_ab", "a"}, {"ux_ab", "b"}} << false << false;
    // The same indexes in reverse: a later single index must not bring the mark back.
    QTest::newRow("pair first, single after")
        << QList<QStringList>{{"ux_ab", "a"}, {"ux_ab", "b"}, {"ux_a", "a"}} << false << false;
    // Two indexes on the same column must not be mistaken for one index with two columns.
    QTest::newRow("two single indexes") << QList<QStringList>{{"ux_a", "a"}, {"ux_a2", "a"}} << true << false;
    QTest::newRow("none") << QList<QStringList>{} << false << false;
}

void TestSqlServerColumns::uniqueOnlyAloneInUniqueIndexes()
{
    QFETCH(QList<QStringList>, indexes);
    QFETCH(bool, aUnique);
    QFETCH(bool, bUnique);

    data::RecordingQueryRunner runner(data::DbKind::SqlServer, QStringLiteral("15.0.2000"));
    // The table has no key, so the marks on a and b can only come from the index rows.
    answerTable(runner, QStringLiteral("t"),
                {resultColumn("a", "int", 4, FieldType::Integer, 10),
                 resultColumn("b", "int", 4, FieldType::Integer, 10)},
                {}, indexes, {{"a", "int"}, {"b", "int"}});

    const ColumnReadResult result = ReadSqlServerColumns(runner, QStringLiteral("t"), {}, inSchema("dbo"));

    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(fieldOf(*result.table, "a").unique, aUnique);
    QCOMPARE(fieldOf(*result.table, "b").unique, bUnique);
}

// A key filled by newid() counts as generated: it is auto-increment and its default is left empty.
// With newsequentialid() the column stays an ordinary one whose default is shown.
void TestSqlServerColumns::uniqueIdentifierKey_data()
{
    QTest::addColumn<QString>("columnDefault");
    QTest::addColumn<bool>("autoIncrement");
    QTest::addColumn<QString>("defaultValue");

    QTest::newRow("newid()") << "(newid())" << true << "";
    // The function name is compared without regard to case.
    QTest::newRow("NEWID() in capitals") << "(NEWID())" << true << "";
    QTest::newRow("newsequentialid()") << "(newsequentialid())" << false << "\"newsequentialid()\"";
}

void TestSqlServerColumns::uniqueIdentifierKey()
{
    QFETCH(QString, columnDefault);
    QFETCH(bool, autoIncrement);
    QFETCH(QString, defaultValue);

    data::RecordingQueryRunner runner(data::DbKind::SqlServer, QStringLiteral("15.0.2000"));
    // The second column has the default newid() as well but is not in the key, which tests the two
    // conditions apart.
    answerTable(runner, QStringLiteral("docs"),
                {resultColumn("id", "uniqueidentifier", -11, FieldType::Guid, 36, true),
                 resultColumn("other", "uniqueidentifier", -11, FieldType::Guid, 36)},
                {"id"}, {{"PK_docs", "id"}},
                {{"id", "uniqueidentifier", columnDefault}, {"other", "uniqueidentifier", "(newid())"}});

    const ColumnReadResult result = ReadSqlServerColumns(runner, QStringLiteral("docs"), {}, inSchema("dbo"));

    QVERIFY2(result.ok(), qPrintable(result.error));
    const ColumnDescription& id = fieldOf(*result.table, "id");
    QCOMPARE(id.autoIncrement, autoIncrement);
    // Qt treats a null and an empty string as equal here, so either form of no default passes.
    QCOMPARE(id.defaultValue.toString(), defaultValue);
    QCOMPARE(id.adoDataType, 72);
    // Only a key column is generated by its default.
    QVERIFY(!fieldOf(*result.table, "other").autoIncrement);
}

// The apostrophe in the table name shows how the name travels: bound as a value or put in brackets
// it stays single, while pasted into a string literal it would have to be doubled.
void TestSqlServerColumns::catalogueQueriesBindValuesAndNameTheSchema()
{
    data::RecordingQueryRunner runner(data::DbKind::SqlServer, QStringLiteral("15.0.2000"));
    answerTable(runner, QStringLiteral("O'Brien"), {resultColumn("a", "int", 4, FieldType::Integer, 10)}, {},
                {}, {{"a", "int"}});

    const ColumnReadResult result =
        ReadSqlServerColumns(runner, QStringLiteral("O'Brien"), {}, inSchema("sales"));

    QVERIFY2(result.ok(), qPrintable(result.error));
    const auto& calls = runner.calls();
    // The describing statement comes first and is the one place where the table name is part of
    // the SQL, as a name cannot be bound. WHERE 1=0 gives the columns without reading a row.
    QCOMPARE(calls.first().sql, QStringLiteral("SELECT * FROM [sales].[O'Brien] WHERE 1=0"));
    bool sawColumns = false;
    bool sawKeys = false;
    bool sawIndexes = false;
    for (const auto& call : calls) {
        QVERIFY2(!call.sql.contains(QLatin1String("O''Brien")), qPrintable(call.sql));
        if (call.sql.contains(QLatin1String("INFORMATION_SCHEMA.COLUMNS"))) {
            sawColumns = true;
            // Schema and table are both compared in the join; with the name alone, a table of the
            // same name in another schema would add its columns.
            QVERIFY(call.sql.contains(QLatin1String("c.TABLE_SCHEMA = t.TABLE_SCHEMA")));
            QVERIFY(call.sql.contains(QLatin1String("c.TABLE_NAME = t.TABLE_NAME")));
            QVERIFY(call.sql.contains(QLatin1String("t.TABLE_SCHEMA = ?")));
            // The order counts, schema before table, because the values are matched to the
            // question marks by position.
            QCOMPARE(call.params, (QVariantList{QStringLiteral("sales"), QStringLiteral("O'Brien")}));
        } else if (call.sql.contains(QLatin1String("KEY_COLUMN_USAGE"))) {
            sawKeys = true;
            QVERIFY(call.sql.contains(QLatin1String("tc.TABLE_SCHEMA = ?")));
            QCOMPARE(call.params, (QVariantList{QStringLiteral("sales"), QStringLiteral("O'Brien")}));
        } else if (call.sql.contains(QLatin1String("sys.index_columns"))) {
            sawIndexes = true;
            // For the index statement only the presence of both values is required, not their
            // place or number.
            QVERIFY(call.params.contains(QStringLiteral("sales")));
            QVERIFY(call.params.contains(QStringLiteral("O'Brien")));
        }
    }
    // The checks in the loop apply only to statements that were sent, so the flags make sure that
    // each of the three kinds was.
    QVERIFY(sawColumns && sawKeys && sawIndexes);
}

// Without a schema in the settings, the server says which one the bare name belongs to, and the
// catalogue statements that follow are bound to that answer.
void TestSqlServerColumns::resolvesTheSchemaOfABareName()
{
    data::RecordingQueryRunner runner(data::DbKind::SqlServer, QStringLiteral("15.0.2000"));
    runner.answer(QStringLiteral("OBJECT_SCHEMA_NAME"), data::QueryResult::fromRows({"schema"}, {{"sales"}}));
    answerTable(runner, QStringLiteral("orders"), {resultColumn("a", "int", 4, FieldType::Integer, 10)}, {},
                {}, {{"a", "int"}});

    const ColumnReadResult result = ReadSqlServerColumns(runner, QStringLiteral("orders"), {}, inSchema({}));

    QVERIFY2(result.ok(), qPrintable(result.error));
    // The schema found is used for the statements only; the description keeps the empty schema it
    // was asked with.
    QCOMPARE(result.table->schema, QString());
    QCOMPARE(result.table->name, QStringLiteral("orders"));
    const auto& calls = runner.calls();
    // The table is described first under its bare name, and the lookup of the schema is the second
    // call.
    QCOMPARE(calls.at(0).sql, QStringLiteral("SELECT * FROM [orders] WHERE 1=0"));
    QVERIFY(calls.at(1).sql.contains(QLatin1String("OBJECT_SCHEMA_NAME(OBJECT_ID(?))")));
    // The name is bound with its brackets, since OBJECT_ID parses its argument as an SQL name and
    // would split a plain name at a dot.
    QCOMPARE(calls.at(1).params, QVariantList{QStringLiteral("[orders]")});
    // Starts at 2, after the describing statement and the lookup, the two calls that cannot know
    // the schema yet.
    for (int i = 2; i < calls.size(); ++i) {
        QVERIFY2(calls.at(i).params.contains(QStringLiteral("sales")), qPrintable(calls.at(i).sql));
    }
}

// A statement given by the caller is only described by the driver: no catalogue is asked, so there
// is no key, type name or default, and the identity flag is the driver's.
void TestSqlServerColumns::customStatementIsDescribedOnly()
{
    data::RecordingQueryRunner runner(data::DbKind::SqlServer, QStringLiteral("15.0.2000"));
    data::ColumnInfo id = resultColumn("id", "int identity", 4, FieldType::Integer, 10, true);
    id.autoIncrement = true;
    runner.answerDescribe(QStringLiteral("SELECT id"),
                          {id, resultColumn("name", "nvarchar", -9, FieldType::WideString, 30)});

    // The statement ends in a blank and a semicolon and has a line break inside; the end must be
    // cut off and the inside left as it is.
    const ColumnReadResult result =
        ReadSqlServerColumns(runner, QStringLiteral("recent"),
                             QStringLiteral("SELECT id, name\r\nFROM dbo.orders ;"), inSchema("dbo"));

    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.table->tableType, QStringLiteral("CUSTOMVIEW"));
    QCOMPARE(result.table->pkField, QString());
    QCOMPARE(result.table->fields.size(), 2);
    QVERIFY(result.table->fields.at(0).autoIncrement);
    for (const ColumnDescription& column : result.table->fields) {
        QCOMPARE(column.dataTypeName, QString());
        // Invalid, not an empty string: the default is unknown here, which differs from a column
        // known to have none.
        QVERIFY(!column.defaultValue.isValid());
    }
    // A single call of the describing kind proves that the statement was not run and no catalogue
    // was queried.
    QCOMPARE(runner.calls().size(), 1);
    QCOMPARE(runner.calls().first().type, CallType::Describe);
    QCOMPARE(runner.calls().first().sql, QStringLiteral("SELECT id, name\r\nFROM dbo.orders"));
}

// The first statement of the read fails, and the server's message must reach the caller word for
// word.
void TestSqlServerColumns::failureBecomesTheError()
{
    data::RecordingQueryRunner runner(data::DbKind::SqlServer, QStringLiteral("15.0.2000"));
    runner.fail(QStringLiteral("SELECT * FROM"), QStringLiteral("Invalid object name 'dbo.gone'."));

    const ColumnReadResult result = ReadSqlServerColumns(runner, QStringLiteral("gone"), {}, inSchema("dbo"));

    QVERIFY(!result.ok());
    QCOMPARE(result.error, QStringLiteral("Invalid object name 'dbo.gone'."));
}

// Takes the whole path through SchemaReader and the real driver to a connection that is refused,
// and checks the error text and the empty table list.
void TestSqlServerColumns::closedPortGivesTrimmedError()
{
    if (qEnvironmentVariableIsEmpty("ODBCSYSINI")) {
        // On the build server a driver that is not set up is a failure, since a skipped test would
        // go unnoticed there; on a developer's machine the test is skipped.
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {
            QFAIL("ODBCSYSINI missing: run the tests through scripts/test.sh");
        }
        QSKIP("ODBCSYSINI missing: the FreeTDS driver is not configured");
    }
    quint16 port = 0;
    {
        // Listening without a port number makes the system pick a free one. The block ends the
        // probe and closes the port again, so the connection below meets a number that was just
        // free and has no listener.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    SchemaReader reader;
    reader.setServerType(QStringLiteral("Microsoft SQL Server"));
    // The password holds a semicolon, the character that separates the entries of an ODBC
    // connection string.
    reader.LoadDb(QStringLiteral("127.0.0.1"), QStringLiteral("shop"), QStringLiteral("sa"),
                  QStringLiteral("Pa55;word"), port, QStringLiteral("Direct"), {}, {}, {});

    const QString error = reader.Error();
    QVERIFY(!error.isEmpty());
    QCOMPARE(error, error.trimmed());
    // Looks for the part before the semicolon only, so a password that was cut there would be
    // found in the message too.
    QVERIFY2(!error.contains(QLatin1String("Pa55")), qPrintable(error));
    QCOMPARE(reader.TableCount(), 0);
}

// A QCoreApplication is enough for these tests, the socket in the last one included.
QTEST_GUILESS_MAIN(TestSqlServerColumns)
#include "tst_sqlservercolumns.moc"
