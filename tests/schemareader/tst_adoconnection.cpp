// The ADO layer over unixODBC: connection strings, the type table, schema
// rowsets over hand-written catalogue rows, and fields and rowsets of the
// SQLite, MariaDB and PostgreSQL ODBC drivers.

#include "odbcsources.h"

#include "schemareader/ado/adoconnection.h"
#include "schemareader/core/adotypes.h"

#include "database/data/dmunidac.h"
#include "database/data/recordingqueryrunner.h"

#include <QTest>

// Lets a ColumnInfo travel in a QVariant, which addColumn and QFETCH need in
// describesFieldSizesAndAttributes. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(data::ColumnInfo)

using namespace orlenta;
using orlenta::ado::AdoConnection;
using orlenta::ado::AdoField;

namespace {

// Schema, base table and base column stay unset, so such a column has no known origin. A test that
// needs one, such as readsKeyColumnsOncePerTable, fills them in afterwards.
data::ColumnInfo column(int sqlType, qint64 length, data::Nullability nullability, bool readOnly = false,
                        bool autoIncrement = false)
{
    data::ColumnInfo info;
    info.name = QStringLiteral("c");
    info.nativeType = sqlType;
    info.length = length;
    info.nullability = nullability;
    info.readOnly = readOnly;
    info.autoIncrement = autoIncrement;
    return info;
}

// The pointer leads into the list passed in, so the recordset that owns the list must outlive it.
// An unknown name gives nullptr.
const AdoField* fieldNamed(const QList<AdoField>& fields, const QString& name)
{
    for (const AdoField& field : fields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

// Gives one text per row, so a whole column can be compared at once. Booleans become "true" and
// "false", while a null value becomes an empty text and can't be told from a really empty one.
QStringList columnValues(const data::QueryResult& result, const QString& column)
{
    QStringList values;
    const int index = result.columnIndex(column);
    for (const QVariantList& row : result.rows) {
        values << row.value(index).toString();
    }
    return values;
}

} // namespace

// Most slots work on plain functions or on a recording runner. opensDataSources and
// failedLoginShowsNoPasswordNorConnectionString go through real drivers and check first that these
// are there.
class TestAdoConnection : public QObject
{
    Q_OBJECT

private slots:
    void translatesConnectionStrings_data();
    void translatesConnectionStrings();
    void refusesOtherProviders_data();
    void refusesOtherProviders();
    void scrubsConnectionText();
    void mapsSqlTypes_data();
    void mapsSqlTypes();
    void describesFieldSizesAndAttributes_data();
    void describesFieldSizesAndAttributes();
    void restrictsSchemaRowsetsExactly();
    void escapesNamesGivenAsPatterns();
    void findsThePrimaryKeyIndex_data();
    void findsThePrimaryKeyIndex();
    void readsKeyColumnsOncePerTable();

    void opensDataSources_data();
    void opensDataSources();
    void failedLoginShowsNoPasswordNorConnectionString();
};

void TestAdoConnection::translatesConnectionStrings_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("odbc");
    QTest::addColumn<int>("timeout");

    // Without a Provider keyword the text counts as an ODBC connection string already and passes
    // through. 15 seconds is the timeout expected wherever the string names none.
    QTest::newRow("ODBC string unchanged") << "DSN=Sales;UID=app;PWD=secret"
                                           << "DSN=Sales;UID=app;PWD=secret" << 15;
    // The OLE DB names become DSN, UID, PWD and DATABASE, while Provider and Persist Security Info
    // are dropped. The password contains a semicolon, so its quotes must turn into braces; bare,
    // it would end at the semicolon and the rest would read as a new keyword.
    QTest::newRow("bridge keywords")
        << "Provider=MSDASQL.1;Persist Security Info=False;Data Source=Sales;User ID=app;Password=\"a;b\";"
           "Initial Catalog=shop"
        << "DSN=Sales;UID=app;PWD={a;b};DATABASE=shop" << 15;
    QTest::newRow("provider without version, any case") << "provider=msdasql;DSN=Sales"
                                                        << "DSN=Sales" << 15;
    // The quoted value is a connection string in itself and is unfolded into the result. The
    // braces around the driver name disappear because nothing in the name needs them.
    QTest::newRow("extended properties")
        << "Provider=MSDASQL;Extended Properties=\"DRIVER={SQLite3};Database=/tmp/a.db\""
        << "DRIVER=SQLite3;Database=/tmp/a.db" << 15;
    // Within apostrophes a doubled one stands for a single one, so the name is My 'Sales'. It has
    // no character that calls for braces in the result.
    QTest::newRow("apostrophes and a doubled quote") << "Provider=MSDASQL;Data Source='My ''Sales'''"
                                                     << "DSN=My 'Sales'" << 15;
    // A closing brace within braces is written twice, so the value read is x}y. It is put in
    // braces and doubled again on the way out, which makes the text look untouched.
    QTest::newRow("braces with an inner closing brace") << "DRIVER={SQLite3};PWD={x}}y}"
                                                        << "DRIVER=SQLite3;PWD={x}}y}" << 15;
    // The timeout is taken out of the string and handed on as a number, because it is a setting of
    // the connection and not a keyword for the driver.
    QTest::newRow("connect timeout") << "Provider=MSDASQL;DSN=Sales;Connect Timeout=5"
                                     << "DSN=Sales" << 5;
    // Blanks around names and values go, empty pieces between semicolons are skipped, and no
    // semicolon is left at the end.
    QTest::newRow("empty pieces and blanks") << " ; DSN = Sales ;; UID=app;"
                                             << "DSN=Sales;UID=app" << 15;
}

void TestAdoConnection::translatesConnectionStrings()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, odbc);
    QFETCH(int, timeout);

    // Translation works on the text alone and opens nothing, so this test needs no driver.
    const ado::OdbcConnectionSettings settings = ado::translateConnectionString(connectionString);
    QCOMPARE(settings.connectionString, odbc);
    QCOMPARE(settings.connectTimeoutSeconds, timeout);
}

void TestAdoConnection::refusesOtherProviders_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("message");

    QTest::newRow("Jet")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\db.mdb;Jet OLEDB:Database Password=pw"
        << "The OLE DB provider \"Microsoft.Jet.OLEDB.4.0\" is not available";
    QTest::newRow("SQL Server OLE DB") << "Provider=SQLOLEDB;Data Source=srv;Password=pw"
                                       << "The OLE DB provider \"SQLOLEDB\" is not available";
    // The provider is the accepted one, but nothing tells what to connect to. It gets the same
    // message as an empty string, so the check is on the missing data source or driver and not on
    // the provider.
    QTest::newRow("bridge alone") << "Provider=MSDASQL;Persist Security Info=True"
                                  << "The connection string names no ODBC data source or driver.";
    QTest::newRow("empty") << ""
                           << "The connection string names no ODBC data source or driver.";
}

void TestAdoConnection::refusesOtherProviders()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, message);

    try {
        // The call has to throw. If it returns, QFAIL ends the test, since the checks in the
        // handler would never be reached.
        ado::translateConnectionString(connectionString);
        QFAIL("the connection string was accepted");
    } catch (const data::DataError& error) {
        // Only the start is compared, so the message may go on after it. The next check makes sure
        // that whatever follows doesn't carry the password of the string.
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        QVERIFY(!error.message().contains(QLatin1String("pw")));
        QCOMPARE(error.reason(), data::DataError::Reason::InvalidArgument);
    }
}

void TestAdoConnection::scrubsConnectionText()
{
    const QString connectionString =
        QStringLiteral("Provider=MSDASQL.1;Data Source=Sales;User ID=app;Password=\"s3cr;et\"");
    // The password occurs three times, in three shapes: in braces as the ODBC string writes it, in
    // quotes within the whole OLE DB string, and bare at the end. Removing one shape would leave
    // the others.
    const QString message = QStringLiteral("Login failed for DSN=Sales;UID=app;PWD={s3cr;et} (") +
                            connectionString + QStringLiteral(") with s3cr;et");

    const QString scrubbed = ado::scrubConnectionText(message, connectionString);
    // Looks for the part before the semicolon, so a scrubber that stops at the semicolon or leaves
    // half of the password is caught as well.
    QVERIFY2(!scrubbed.contains(QLatin1String("s3cr")), qPrintable(scrubbed));
    QVERIFY2(!scrubbed.contains(QLatin1String("DSN=Sales;UID=app")), qPrintable(scrubbed));
    // What the driver said in front of the connection text must remain, otherwise the message
    // would be of no use to the user.
    QVERIFY(scrubbed.startsWith(QLatin1String("Login failed for ")));
}

void TestAdoConnection::mapsSqlTypes_data()
{
    QTest::addColumn<int>("sqlType");
    // The sign makes a difference for the integer types only, where each size has a signed and an
    // unsigned partner. ODBC reports it apart from the type number, hence the separate column.
    QTest::addColumn<bool>("isUnsigned");
    QTest::addColumn<int>("adoType");

    QTest::newRow("char") << 1 << false << int(adChar);
    QTest::newRow("varchar") << 12 << false << int(adVarChar);
    QTest::newRow("longvarchar") << -1 << false << int(adLongVarChar);
    QTest::newRow("wchar") << -8 << false << int(adWChar);
    QTest::newRow("wvarchar") << -9 << false << int(adVarWChar);
    QTest::newRow("wlongvarchar") << -10 << false << int(adLongVarWChar);
    // Both exact decimal types of ODBC end in the one type adNumeric, so decimal and numeric can't
    // be told apart afterwards.
    QTest::newRow("decimal") << 3 << false << int(adNumeric);
    QTest::newRow("numeric") << 2 << false << int(adNumeric);
    QTest::newRow("tinyint") << -6 << false << int(adTinyInt);
    QTest::newRow("unsigned tinyint") << -6 << true << int(adUnsignedTinyInt);
    QTest::newRow("smallint") << 5 << false << int(adSmallInt);
    QTest::newRow("unsigned smallint") << 5 << true << int(adUnsignedSmallInt);
    QTest::newRow("integer") << 4 << false << int(adInteger);
    QTest::newRow("unsigned integer") << 4 << true << int(adUnsignedInt);
    QTest::newRow("bigint") << -5 << false << int(adBigInt);
    QTest::newRow("unsigned bigint") << -5 << true << int(adUnsignedBigInt);
    QTest::newRow("real") << 7 << false << int(adSingle);
    // An ODBC float has double precision, so it maps to adDouble together with double; real alone
    // becomes adSingle.
    QTest::newRow("float") << 6 << false << int(adDouble);
    QTest::newRow("double") << 8 << false << int(adDouble);
    QTest::newRow("bit") << -7 << false << int(adBoolean);
    QTest::newRow("binary") << -2 << false << int(adBinary);
    QTest::newRow("varbinary") << -3 << false << int(adVarBinary);
    QTest::newRow("longvarbinary") << -4 << false << int(adLongVarBinary);
    QTest::newRow("date") << 91 << false << int(adDBDate);
    // Number 9 is the date type as older ODBC drivers report it and must give the same result as
    // 91.
    QTest::newRow("old date") << 9 << false << int(adDBDate);
    QTest::newRow("time") << 92 << false << int(adDBTime);
    QTest::newRow("timestamp") << 93 << false << int(adDBTimeStamp);
    QTest::newRow("guid") << -11 << false << int(adGUID);
    // Intervals have no partner among the ADO types used here and are treated as text.
    QTest::newRow("interval day") << 103 << false << int(adVarChar);
    QTest::newRow("sql_variant") << -150 << false << int(adVariant);
    QTest::newRow("xml") << -152 << false << int(adXml);
    QTest::newRow("time with fractions") << -154 << false << int(adDBTime2);
    QTest::newRow("datetimeoffset") << -155 << false << int(adDBTimeStampOffset);
    // A number outside the table gives adEmpty and no error, so one odd column doesn't stop the
    // others from being described.
    QTest::newRow("unknown") << 1234 << false << int(adEmpty);
}

void TestAdoConnection::mapsSqlTypes()
{
    QFETCH(int, sqlType);
    QFETCH(bool, isUnsigned);
    QFETCH(int, adoType);
    QCOMPARE(ado::adoTypeOfSqlType(sqlType, isUnsigned), adoType);
}

void TestAdoConnection::describesFieldSizesAndAttributes_data()
{
    QTest::addColumn<data::ColumnInfo>("info");
    QTest::addColumn<bool>("keyColumn");
    QTest::addColumn<int>("definedSize");
    QTest::addColumn<int>("attributes");

    using data::Nullability;
    // Variable text keeps its length in characters as its size. Compared with the next row, the
    // bits 32 and 64 come with nullability and 16 with the fixed length of char.
    QTest::newRow("nullable varchar")
        << column(12, 40, Nullability::Nullable) << false << 40 << (4 | 32 | 64);
    QTest::newRow("not null char") << column(1, 3, Nullability::NotNull) << false << 3 << (4 | 16);
    // The length 10 counts digits, but the size is the 4 bytes of the integer. The key adds 0x8000
    // and changes nothing else.
    QTest::newRow("integer key") << column(4, 10, Nullability::NotNull) << true << 4 << (4 | 16 | 0x8000);
    // The bit 4 is gone although the column isn't marked read-only: a value the database counts up
    // by itself is not to be written.
    QTest::newRow("auto-increment") << column(4, 10, Nullability::NotNull, false, true) << true << 4
                                    << (16 | 0x8000);
    // Unknown nullability sets 64 but not 32, so the column may turn out to hold nulls without
    // being declared so. Being read-only removes the bit 4.
    QTest::newRow("read-only, nullability unknown")
        << column(-9, 20, Nullability::Unknown, true) << false << 20 << 64;
    // The bit 128 appears on the two long types in this table, text here and binary below, and
    // comes on top of the bits for nullability.
    QTest::newRow("long text") << column(-10, 65535, Nullability::Nullable) << false << 65535
                               << (4 | 32 | 64 | 128);
    // The size belongs to the type and not to the column: 19 for the decimal, whatever its 12
    // digits, and 16 for the timestamp with length 26.
    QTest::newRow("decimal") << column(3, 12, Nullability::Nullable) << false << 19 << (4 | 16 | 32 | 64);
    QTest::newRow("timestamp") << column(93, 26, Nullability::NotNull) << false << 16 << (4 | 16);
    // 1 shifted by 32 is 4294967296, more than an int can hold, so the size is given as -1 instead
    // of a cut-off number. The cast to qint64 is needed because shifting a plain int that far is
    // undefined.
    QTest::newRow("size beyond 32 bits")
        << column(-4, qint64(1) << 32, Nullability::Nullable) << false << -1 << (4 | 32 | 64 | 128);
}

void TestAdoConnection::describesFieldSizesAndAttributes()
{
    QFETCH(data::ColumnInfo, info);
    QFETCH(bool, keyColumn);
    QFETCH(int, definedSize);
    QFETCH(int, attributes);
    QCOMPARE(ado::definedSizeOf(info), definedSize);
    // Whether a column belongs to the key is passed separately, since it comes from a catalogue
    // call and not from the column's own description.
    QCOMPARE(ado::attributesOf(info, keyColumn), attributes);
}

void TestAdoConnection::restrictsSchemaRowsetsExactly()
{
    // A driver takes the table name as a pattern: "order_items" also matches
    // "order items", and a same-named table of another schema comes along.
    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    const QStringList columns{"TABLE_CAT",        "TABLE_SCHEM",    "TABLE_NAME",       "COLUMN_NAME",
                              "DATA_TYPE",        "TYPE_NAME",      "COLUMN_SIZE",      "BUFFER_LENGTH",
                              "DECIMAL_DIGITS",   "NUM_PREC_RADIX", "NULLABLE",         "REMARKS",
                              "COLUMN_DEF",       "SQL_DATA_TYPE",  "SQL_DATETIME_SUB", "CHAR_OCTET_LENGTH",
                              "ORDINAL_POSITION", "IS_NULLABLE"};
    // The size fills three cells: column size, buffer length and octet length. The last cell,
    // IS_NULLABLE, stays empty, so the nullability in the finished rowset can only come from the
    // number in NULLABLE.
    auto row = [](const QString& catalog, const QString& schema, const QString& table, const QString& column,
                  int sqlType, int size, int nullable, const QVariant& defaultValue) {
        return QVariantList{catalog,      schema,  table,      column, sqlType,  QString(),
                            size,         size,    0,          10,     nullable, QString(),
                            defaultValue, sqlType, QVariant(), size,   1,        QString()};
    };
    // Two rows must go: the table with a blank in place of the underscore, and the one in schema
    // "other". The row with empty catalogue and schema must stay, because a driver that doesn't
    // fill these cells says nothing against the match.
    runner.answerCatalogue(
        data::CatalogueCall::Columns,
        data::QueryResult::fromRows(columns,
                                    {row("shop", "public", "order_items", "id", 4, 10, 0, QVariant()),
                                     row("shop", "public", "order items", "id", 4, 10, 1, QVariant()),
                                     row("shop", "other", "order_items", "id", 4, 10, 1, QVariant()),
                                     row("", "", "order_items", "note", 12, 40, 1, QStringLiteral("'x'")),
                                     row("shop", "public", "order_items", "price", 3, 12, 1, QVariant())}));
    AdoConnection connection(runner, QStringLiteral("03.01.0015"));

    const data::QueryResult result =
        connection.openSchema(ado::adSchemaColumns, {QStringLiteral("shop"), QStringLiteral("public"),
                                                     QStringLiteral("order_items")});

    QCOMPARE(columnValues(result, "COLUMN_NAME"), (QStringList{"id", "note", "price"}));
    QCOMPARE(columnValues(result, "IS_NULLABLE"), (QStringList{"false", "true", "true"}));
    QCOMPARE(columnValues(result, "COLUMN_HASDEFAULT"), (QStringList{"false", "true", "false"}));
    // The type numbers are translated to ADO ones on the way: integer 4 becomes 3, varchar 12
    // becomes 200 and decimal 3 becomes 131.
    QCOMPARE(columnValues(result, "DATA_TYPE"), (QStringList{"3", "200", "131"}));
    // The one COLUMN_SIZE of the driver is split by type: 40 is a length for the text column, 10
    // and 12 are precisions for the numbers. The cell that doesn't apply stays empty.
    QCOMPARE(columnValues(result, "CHARACTER_MAXIMUM_LENGTH"), (QStringList{"", "40", ""}));
    QCOMPARE(columnValues(result, "NUMERIC_PRECISION"), (QStringList{"10", "", "12"}));
    QCOMPARE(runner.calls().size(), 1);
    // Three restrictions were given, but the driver call takes four arguments. The missing column
    // name is passed as an empty text, which doesn't limit the columns.
    QCOMPARE(runner.calls().first().params, (QVariantList{QStringLiteral("shop"), QStringLiteral("public"),
                                                          QStringLiteral("order_items"), QString()}));
}

// A name must match only itself: SQLTables takes catalogue, schema and table as patterns, SQLColumns
// schema, table and column (its catalogue is taken as it is).
void TestAdoConnection::escapesNamesGivenAsPatterns()
{
    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    // The escape character is a property of the driver. Here it is a backslash, so a backslash
    // within a name has to be escaped as well.
    runner.setSearchPatternEscape(QStringLiteral("\\"));
    // Empty rowsets are enough, as the test looks at the arguments that reach the driver and not
    // at any result.
    runner.answerCatalogue(data::CatalogueCall::Tables, data::QueryResult());
    runner.answerCatalogue(data::CatalogueCall::Columns, data::QueryResult());
    AdoConnection connection(runner, QStringLiteral("1"));

    connection.openSchema(ado::adSchemaTables, {QStringLiteral("my_db"), QStringLiteral("s_1"),
                                                QStringLiteral("a_b%c\\d"), QStringLiteral("TABLE")});
    connection.openSchema(ado::adSchemaColumns, {QStringLiteral("my_db"), QStringLiteral("s_1"),
                                                 QStringLiteral("a_b"), QStringLiteral("100%")});

    QCOMPARE(runner.calls().size(), 2);
    // In the table name the underscore, the percent sign and the backslash each get a backslash in
    // front. The table type in the last place is a list of types and no pattern, so it is passed
    // as it is.
    QCOMPARE(runner.calls().at(0).params,
             (QVariantList{QStringLiteral("my\\_db"), QStringLiteral("s\\_1"),
                           QStringLiteral("a\\_b\\%c\\\\d"), QStringLiteral("TABLE")}));
    // The catalogue keeps its bare underscore here, whereas the tables call above escapes the same
    // name. An added backslash would make it the name of another database.
    QCOMPARE(runner.calls().at(1).params, (QVariantList{QStringLiteral("my_db"), QStringLiteral("s\\_1"),
                                                        QStringLiteral("a\\_b"), QStringLiteral("100\\%")}));
}

void TestAdoConnection::findsThePrimaryKeyIndex_data()
{
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QStringList>("primaryFlags");

    // Rows: PRIMARY (id), code_key (code), pair (a, b); the key is on id.
    QTest::newRow("by the key's name") << "PRIMARY" << QStringList{"true", "false", "false", "false"};
    // Without a name, the index is recognised by having the same columns as the key: "id" alone
    // matches PRIMARY, but not code_key or the pair.
    QTest::newRow("by the key's columns when the key has no name")
        << QString() << QStringList{"true", "false", "false", "false"};
    // The key has a name that no index carries. The search must then fall back on the columns
    // instead of leaving the table without a primary index.
    QTest::newRow("by the key's columns when no index has its name")
        << "pk_elsewhere" << QStringList{"true", "false", "false", "false"};
}

void TestAdoConnection::findsThePrimaryKeyIndex()
{
    QFETCH(QString, keyName);
    QFETCH(QStringList, primaryFlags);

    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    const QStringList statistics{"TABLE_CAT",       "TABLE_SCHEM", "TABLE_NAME",  "NON_UNIQUE",
                                 "INDEX_QUALIFIER", "INDEX_NAME",  "TYPE",        "ORDINAL_POSITION",
                                 "COLUMN_NAME",     "ASC_OR_DESC", "CARDINALITY", "PAGES",
                                 "FILTER_CONDITION"};
    // Index, column and order are variants so that the first row of the answer can leave them
    // null. Catalogue and schema are empty, as with a driver that has neither.
    auto row = [](const QVariant& index, int nonUnique, int type, int position, const QVariant& column,
                  const QVariant& order) {
        return QVariantList{"",       "",     "t",   nonUnique,  QVariant(), index,     type,
                            position, column, order, QVariant(), QVariant(), QVariant()};
    };
    // The first row names no index and no column; it speaks of the table as a whole and must not
    // reach the result. Five rows go in and four come out.
    runner.answerCatalogue(
        data::CatalogueCall::Statistics,
        data::QueryResult::fromRows(
            statistics, {row(QVariant(), 0, 0, 0, QVariant(), QVariant()), row("PRIMARY", 0, 1, 1, "id", "A"),
                         row("code_key", 0, 3, 1, "code", "D"), row("pair", 1, 2, 1, "a", "A"),
                         row("pair", 1, 2, 2, "b", "A")}));
    // An empty keyName is turned into a null, since that is how a driver reports a key without a
    // name.
    runner.answerCatalogue(
        data::CatalogueCall::PrimaryKeys,
        data::QueryResult::fromRows(
            {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"},
            {{"", "", "t", "id", 1, keyName.isEmpty() ? QVariant() : keyName}}));
    AdoConnection connection(runner, QStringLiteral("1"));

    // The table is the fifth restriction of the index rowset, whereas the columns rowset takes it
    // third. The empty ones before it don't limit anything.
    const data::QueryResult result = connection.openSchema(
        ado::adSchemaIndexes, {QString(), QString(), QString(), QString(), QStringLiteral("t")});

    QCOMPARE(columnValues(result, "INDEX_NAME"), (QStringList{"PRIMARY", "code_key", "pair", "pair"}));
    QCOMPARE(columnValues(result, "PRIMARY_KEY"), primaryFlags);
    // The driver's NON_UNIQUE is turned round: 0, 0, 1, 1 become true, true, false, false.
    QCOMPARE(columnValues(result, "UNIQUE"), (QStringList{"true", "true", "false", "false"}));
    // Type 1 is what makes an index clustered here, and PRIMARY is the only row that has it. The
    // next check shows the translated types: 1 and 3 become 4, and 2 stays 2.
    QCOMPARE(columnValues(result, "CLUSTERED"), (QStringList{"true", "false", "false", "false"}));
    QCOMPARE(columnValues(result, "TYPE"), (QStringList{"4", "4", "2", "2"}));
    // The sort order letters become numbers, "A" gives 1 and "D" gives 2, so only code_key is
    // descending.
    QCOMPARE(columnValues(result, "COLLATION"), (QStringList{"1", "2", "1", "1"}));
    QCOMPARE(columnValues(result, "COLUMN_NAME"), (QStringList{"id", "code", "a", "b"}));
}

void TestAdoConnection::readsKeyColumnsOncePerTable()
{
    data::RecordingQueryRunner runner(data::DbKind::Odbc);
    data::ColumnInfo id = column(4, 10, data::Nullability::NotNull, false, true);
    id.name = QStringLiteral("id");
    id.schema = QStringLiteral("sales");
    id.baseTable = QStringLiteral("orders");
    id.baseColumn = QStringLiteral("id");
    data::ColumnInfo total = column(3, 12, data::Nullability::Nullable);
    total.name = QStringLiteral("total");
    total.schema = QStringLiteral("sales");
    total.baseTable = QStringLiteral("orders");
    total.baseColumn = QStringLiteral("total");
    // The computed column keeps its base table and base column empty. It therefore has no table
    // whose key could be asked for, and its KEYCOLUMN must be false and not missing.
    data::ColumnInfo computed = column(4, 10, data::Nullability::Nullable, true);
    computed.name = QStringLiteral("twice");
    data::QueryResult select;
    select.columns = {id, total, computed};
    runner.answer("SELECT", select);
    runner.answerCatalogue(data::CatalogueCall::PrimaryKeys,
                           data::QueryResult::fromRows({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME",
                                                        "COLUMN_NAME", "KEY_SEQ", "PK_NAME"},
                                                       {{"", "sales", "orders", "id", 1, "pk"}}));
    // The index rowset may be empty here: what counts is that asking for it reads the key of the
    // table along the way.
    runner.answerCatalogue(data::CatalogueCall::Statistics, data::QueryResult());
    AdoConnection connection(runner, QStringLiteral("1"));

    // The index rowset of the table reads its key too; the recordset asks for it no more.
    connection.openSchema(ado::adSchemaIndexes, {QString(), QStringLiteral("sales"), QString(), QString(),
                                                 QStringLiteral("orders")});
    // "id" and "total" come from the same table as the index rowset above, so their key must be
    // taken from what the connection has kept.
    const ado::AdoRecordset recordset =
        connection.open(QStringLiteral("SELECT id, total, id * 2 AS twice FROM orders"));

    QCOMPARE(recordset.fields.size(), 3);
    const AdoField& key = recordset.fields.at(0);
    QCOMPARE(key.type, int(adInteger));
    QCOMPARE(key.property("KEYCOLUMN").toBool(), true);
    QCOMPARE(key.property("ISAUTOINCREMENT").toBool(), true);
    QCOMPARE(key.property("BASETABLENAME").toString(), QStringLiteral("orders"));
    QCOMPARE(key.attributes, 16 | 0x8000);
    QCOMPARE(recordset.fields.at(1).property("KEYCOLUMN").toBool(), false);
    QCOMPARE(recordset.fields.at(2).property("BASECOLUMNNAME").toString(), QString());
    QCOMPARE(recordset.fields.at(2).property("KEYCOLUMN").toBool(), false);
    // An unknown property gives an invalid value and no failure, so a caller can tell "not there"
    // from false or empty.
    QVERIFY(!recordset.fields.at(2).property("NO SUCH PROPERTY").isValid());
    // Index rowset and recordset together may ask for the key once. The arguments compared are
    // catalogue, schema and table, with no catalogue known here.
    int keyCalls = 0;
    for (const auto& call : runner.calls()) {
        if (call.type == data::RecordingQueryRunner::CallType::Catalogue && call.sql == u"PrimaryKeys") {
            ++keyCalls;
            QCOMPARE(call.params,
                     (QVariantList{QString(), QStringLiteral("sales"), QStringLiteral("orders")}));
        }
    }
    QCOMPARE(keyCalls, 1);
}

void TestAdoConnection::opensDataSources_data()
{
    QTest::addColumn<OdbcSourceKind>("kind");
    QTest::newRow("SQLite") << OdbcSourceKind::Sqlite;
    QTest::newRow("MariaDB") << OdbcSourceKind::MariaDb;
    QTest::newRow("PostgreSQL") << OdbcSourceKind::PostgreSql;
}

void TestAdoConnection::opensDataSources()
{
    QFETCH(OdbcSourceKind, kind);
    REQUIRE_ODBC_SOURCE(kind);

    ScratchDatabase database(scratchKind(kind), serverFor(kind));
    // The three databases write an auto-increment key differently. The tests below expect the same
    // field properties from all three.
    const QString autoKey =
        kind == OdbcSourceKind::Sqlite    ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
        : kind == OdbcSourceKind::MariaDb ? QStringLiteral("INT AUTO_INCREMENT PRIMARY KEY")
                                          : QStringLiteral("SERIAL PRIMARY KEY");
    // The second table has a name close to the first and must not appear in any rowset asked for
    // "order items".
    database.run(
        adaptDdl(kind, {QStringLiteral("CREATE TABLE «order items» («Order Id» %1, «code» VARCHAR(20) NOT "
                                       "NULL UNIQUE, «note» VARCHAR(40))")
                            .arg(autoKey),
                        QStringLiteral("CREATE TABLE «orderXitems» («x» INT)")}));
    TdmUniDac dataModule;
    AdoConnection::open(dataModule, adoConnectionString(kind, database));
    AdoConnection connection = AdoConnection::over(dataModule.ADOConnection1);
    QVERIFY(!connection.providerVersion().isEmpty());

    // The condition lets no row through, so the fields arrive without data. The name is quoted by
    // the open connection because it contains a blank and the quote differs between databases.
    const ado::AdoRecordset recordset =
        connection.open(QStringLiteral("SELECT * FROM ") +
                        dataModule.ADOConnection1.quoteIdentifier(QStringLiteral("order items")) +
                        QStringLiteral(" WHERE 1=0"));
    QCOMPARE(recordset.rows.size(), 0);
    const AdoField* key = fieldNamed(recordset.fields, QStringLiteral("Order Id"));
    QVERIFY(key);
    QCOMPARE(key->type, int(adInteger));
    QCOMPARE(key->definedSize, 4);
    QCOMPARE(key->property("ISAUTOINCREMENT").toBool(), true);
    QCOMPARE(key->property("KEYCOLUMN").toBool(), true);
    QCOMPARE(key->property("BASETABLENAME").toString(), QStringLiteral("order items"));
    QVERIFY(key->attributes & ado::adFldKeyColumn);
    QVERIFY(!(key->attributes & adFldUpdatable));
    const AdoField* note = fieldNamed(recordset.fields, QStringLiteral("note"));
    QVERIFY(note);
    // Drivers report text as narrow or wide characters, so both types are accepted. The size of 40
    // has to be the same either way.
    QVERIFY2(note->type == adVarChar || note->type == adVarWChar, qPrintable(QString::number(note->type)));
    QCOMPARE(note->definedSize, 40);
    QCOMPARE(note->property("KEYCOLUMN").toBool(), false);
    QVERIFY(note->attributes & adFldUpdatable);
    QVERIFY(note->attributes & adFldMayBeNull);

    // The statement is described without being opened. Its second column is an expression, so only
    // the first one can name the table it comes from.
    const QList<AdoField> described =
        connection.describe(QStringLiteral("SELECT code, 1 + 1 AS two FROM ") +
                            dataModule.ADOConnection1.quoteIdentifier(QStringLiteral("order items")));
    QCOMPARE(described.size(), 2);
    QCOMPARE(described.at(0).property("BASETABLENAME").toString(), QStringLiteral("order items"));

    const QString schema = kind == OdbcSourceKind::PostgreSql ? QStringLiteral("public") : QString();
    // The catalogue is asked of the connection and passed on as a restriction. For MariaDB it must
    // be the scratch database; for the others no particular value is expected.
    const QString catalog = connection.defaultDatabase();
    if (kind == OdbcSourceKind::MariaDb) {
        QCOMPARE(catalog, database.name());
    }
    const data::QueryResult tables =
        connection.openSchema(ado::adSchemaTables, {catalog, schema, QStringLiteral("order items")});
    QCOMPARE(columnValues(tables, "TABLE_NAME"), QStringList{"order items"});
    QCOMPARE(columnValues(tables, "TABLE_TYPE"), QStringList{"TABLE"});

    const data::QueryResult columns =
        connection.openSchema(ado::adSchemaColumns, {catalog, schema, QStringLiteral("order items")});
    QCOMPARE(columnValues(columns, "COLUMN_NAME"), (QStringList{"Order Id", "code", "note"}));
    // "code" and "note" are checked, but not the key at place 0: drivers don't agree on whether an
    // auto-increment key may be null, as readsLiveColumns in the column reader's tests shows.
    QCOMPARE(columnValues(columns, "IS_NULLABLE").at(1), QStringLiteral("false"));
    QCOMPARE(columnValues(columns, "IS_NULLABLE").at(2), QStringLiteral("true"));

    const data::QueryResult indexes = connection.openSchema(
        ado::adSchemaIndexes, {catalog, schema, QString(), QString(), QStringLiteral("order items")});
    QStringList primary;
    QStringList unique;
    // One pass over the rows sorts the column names into two lists. The key column must appear in
    // both, as its index is unique too.
    for (const QVariantList& row : indexes.rows) {
        const QString columnName = row.value(indexes.columnIndex("COLUMN_NAME")).toString();
        if (row.value(indexes.columnIndex("PRIMARY_KEY")).toBool()) {
            primary << columnName;
        }
        if (row.value(indexes.columnIndex("UNIQUE")).toBool()) {
            unique << columnName;
        }
    }
    QCOMPARE(primary, QStringList{"Order Id"});
    // The order in which a driver lists its indexes isn't fixed, so the names are sorted before
    // the comparison.
    unique.sort();
    QCOMPARE(unique, (QStringList{"Order Id", "code"}));

    const data::QueryResult keys =
        connection.openSchema(ado::adSchemaPrimaryKeys, {catalog, schema, QStringLiteral("order items")});
    QCOMPARE(columnValues(keys, "COLUMN_NAME"), QStringList{"Order Id"});
}

void TestAdoConnection::failedLoginShowsNoPasswordNorConnectionString()
{
    TAVRIN_REQUIRE_ODBC();
    const auto server = mariaDbServer();
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");

    // The semicolon makes the password hard to pass on and to remove again. It has to stand in
    // quotes in the connection string, and the check below looks for its first part.
    const QString password = QStringLiteral("Wr0ng;Pass");
    const QString connectionString =
        QStringLiteral("Provider=MSDASQL.1;Data Source=%1;User ID=%2;Password=\"%3\"")
            .arg(mariaDbDsnName(), server->user, password);
    TdmUniDac dataModule;
    try {
        AdoConnection::open(dataModule, connectionString);
        QFAIL("a wrong password was accepted");
    } catch (const data::DataError& error) {
        QVERIFY(!error.message().isEmpty());
        QVERIFY2(!error.message().contains(QLatin1String("Wr0ng")), qPrintable(error.message()));
        // Neither form may show up in the message: "Data Source=" belongs to the string as given
        // and "DSN=" to the one translated for the driver.
        QVERIFY2(!error.message().contains(QLatin1String("Data Source=")), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(QLatin1String("DSN=")), qPrintable(error.message()));
    }
    // A failed login must leave the connection closed, so that the data module can be used again,
    // as the next attempt does.
    QVERIFY(!dataModule.ADOConnection1.isOpen());

    // This attempt is turned down by its provider name alone. The name may and must appear in the
    // message, so the user learns which provider is not supported.
    try {
        AdoConnection::open(dataModule,
                            QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=x.accdb"));
        QFAIL("an OLE DB provider was accepted");
    } catch (const data::DataError& error) {
        QVERIFY2(error.message().contains(QLatin1String("Microsoft.ACE.OLEDB.12.0")),
                 qPrintable(error.message()));
    }
}

// Needs no GUI, like the column reader's tests, and for the same reason includes the moc output of
// its class at the end.
QTEST_GUILESS_MAIN(TestAdoConnection)
#include "tst_adoconnection.moc"
