// The column readers on hand-written catalogue answers: what they send (bound
// catalogue values, quoted names, custom statements only described), the
// PostgreSQL key and auto-increment rules, and how failures come back.

#include "schemareader/columnreaders.h"

#include "database/data/recordingqueryrunner.h"

#include <QTest>

#include <algorithm>
#include <functional>

using data::RecordingQueryRunner;
using orlenta::ColumnReaderSettings;
using orlenta::ColumnReadResult;

namespace {

using Reader = ColumnReadResult (*)(data::QueryRunner&, const QString&, const QString&,
                                    const ColumnReaderSettings&);

// Gives the tests that run once per database kind a plain function pointer. Default arguments
// don't travel through a pointer, so callers have to pass the settings themselves, and they do so
// as {}.
Reader readerFor(data::DbKind kind)
{
    switch (kind) {
    case data::DbKind::MySQL:
        return &orlenta::ReadMySqlColumns;
    case data::DbKind::PostgreSQL:
        return &orlenta::ReadPostgreSqlColumns;
    default:
        break;
    }
    // Every kind other than MySQL and PostgreSQL ends here, so a kind added to the enum later
    // would be tested against the SQLite reader until it gets a case of its own.
    return &orlenta::ReadSqliteColumns;
}

// Calls add once for each of the three kinds, so a data function writes its rows once and gets
// them for every reader. The name goes into the row tag, which keeps the tags of the kinds apart
// when one call adds several rows.
void addKindRows(const std::function<void(const char* name, data::DbKind kind)>& add)
{
    add("PostgreSQL", data::DbKind::PostgreSQL);
    add("SQLite", data::DbKind::SQLite);
    add("MySQL", data::DbKind::MySQL);
}

// Header of the faked PostgreSQL catalogue answer. It has twelve names in the order in which
// postgresRow lists its values; the two must change together, or a value lands under the wrong
// name.
const QStringList postgresColumns{
    QStringLiteral("attname"),   QStringLiteral("typname"),    QStringLiteral("attlen"),
    QStringLiteral("atttypmod"), QStringLiteral("attnotnull"), QStringLiteral("atthasdef"),
    QStringLiteral("attnum"),    QStringLiteral("atttypid"),   QStringLiteral("def"),
    QStringLiteral("identity"),  QStringLiteral("primary"),    QStringLiteral("unique_alone")};

// Builds one catalogue row for a single column. Passing {} as the default expression makes an
// invalid QVariant, which stands for a column without a default. The type oid falls back to 23,
// that of int4, so rows for other types pass their own where it should match.
QVariantList postgresRow(const QString& name, const QString& type, int attlen, int typmod, bool notNull,
                         const QVariant& defaultExpression, bool identity, bool primary, bool uniqueAlone,
                         qint64 typeOid = 23)
{
    // The has-default flag is derived from the expression, so the two can't contradict each other.
    // The column number is fixed at 1, which is enough for tables of one column; a row set with
    // several columns would need distinct numbers.
    return {name,     type,    attlen,
            typmod,   notNull, defaultExpression.isValid(),
            1,        typeOid, defaultExpression,
            identity, primary, uniqueAlone};
}

// Builds what describing a statement reports for one MySQL result column. An empty table name
// means a computed column, which is marked read-only. The base column starts equal to the shown
// name, so a test of an alias has to overwrite it afterwards.
data::ColumnInfo mySqlColumn(const QString& name, const QString& database, const QString& table, int wireType)
{
    data::ColumnInfo column;
    column.name = name;
    column.baseColumn = name;
    column.catalog = database;
    column.baseTable = table;
    column.nativeType = wireType;
    column.length = 11;
    column.charLength = 11;
    column.readOnly = table.isEmpty();
    return column;
}

// Shared SHOW COLUMNS answer with an auto-increment key and a decimal column that has the default
// 0.00. The key's default is an invalid QVariant, as a database NULL would be. Several tests
// compare against these values, so a change here reaches all of them.
const data::QueryResult showColumns =
    data::QueryResult::fromRows({QStringLiteral("Field"), QStringLiteral("Type"), QStringLiteral("Null"),
                                 QStringLiteral("Key"), QStringLiteral("Default"), QStringLiteral("Extra")},
                                {{QStringLiteral("id"), QStringLiteral("int(11)"), QStringLiteral("NO"),
                                  QStringLiteral("PRI"), QVariant(), QStringLiteral("auto_increment")},
                                 {QStringLiteral("total"), QStringLiteral("decimal(10,2)"),
                                  QStringLiteral("NO"), QString(), QStringLiteral("0.00"), QString()}});

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// fill its rows, so a pair must be renamed together. Each test that reads columns builds its own
// RecordingQueryRunner, so neither the canned answers nor the recorded calls leak from one test
// into the next.
class TestColumnReaders : public QObject
{
    Q_OBJECT

private slots:
    void prepareCustomSql_data();
    void prepareCustomSql();
    void quoteName_data();
    void quoteName();

    void postgresTableIsReadByBoundSchemaAndName();
    void postgresSchemaListTakesTheFirstThatHoldsTheTable();
    void postgresMissingTableIsAnError();
    void postgresQueryFormsFollowTheServerVersion_data();
    void postgresQueryFormsFollowTheServerVersion();
    void postgresKeysAndAutoIncrement_data();
    void postgresKeysAndAutoIncrement();
    void postgresSizes_data();
    void postgresSizes();

    void mySqlNamesAreQuotedOnce_data();
    void mySqlNamesAreQuotedOnce();
    void mySqlCustomStatementReadsEachBaseTableOnce();
    void mySqlCatalogueKeepsColumnOrder_data();
    void mySqlCatalogueKeepsColumnOrder();

    void customStatementIsOnlyDescribed_data();
    void customStatementIsOnlyDescribed();
    void unusableCustomStatements_data();
    void unusableCustomStatements();
    void failuresComeBackAsErrorText_data();
    void failuresComeBackAsErrorText();

    void sqliteCatalogueRowsOutOfOrderAreAskedForSorted();
};

void TestColumnReaders::prepareCustomSql_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("prepared");

    QTest::newRow("trailing semicolons and blanks")
        << QStringLiteral("  SELECT 1;;  ") << QStringLiteral("SELECT 1");
    QTest::newRow("semicolons between blanks")
        << QStringLiteral("\tSELECT 1 ; ;\r\n") << QStringLiteral("SELECT 1");
    // The line breaks are part of the meaning: if they were folded into blanks, the text after
    // "--" would swallow "FROM t". Only the end is cut, here the semicolon and the line break
    // before it, while the closing comment line stays.
    QTest::newRow("comment lines keep their line breaks")
        << QStringLiteral("SELECT a -- the key\r\nFROM t\n-- done\n;")
        << QStringLiteral("SELECT a -- the key\r\nFROM t\n-- done");
    // The two blanks inside the literal must survive, so blanks can't be collapsed across the
    // whole statement.
    QTest::newRow("blanks inside literals stay")
        << QStringLiteral("SELECT 'a  b'") << QStringLiteral("SELECT 'a  b'");
    // Expects a null QString. QString's comparison treats null and empty as equal, so either
    // result passes.
    QTest::newRow("nothing but semicolons") << QStringLiteral(" ;; ") << QString();
}

void TestColumnReaders::prepareCustomSql()
{
    QFETCH(QString, statement);
    QFETCH(QString, prepared);
    QCOMPARE(orlenta::PrepareCustomSql(statement), prepared);
}

void TestColumnReaders::quoteName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QChar>("quoteChar");
    QTest::addColumn<QString>("quoted");

    // Brackets open and close with different characters, and only the closing one ends the name.
    // So a]b becomes a]]b inside the pair, while an opening bracket in a name is left single, as
    // the next row shows.
    QTest::newRow("bracket doubles the closing bracket")
        << QStringLiteral("a]b") << QChar(u'[') << QStringLiteral("[a]]b]");
    // A name spelt with quotes around it is a name of its own, quoted like any other.
    QTest::newRow("bracketed name is quoted")
        << QStringLiteral("[x]") << QChar(u'[') << QStringLiteral("[[x]]]");
    QTest::newRow("double quote doubled")
        << QStringLiteral("a\"b") << QChar(u'"') << QStringLiteral("\"a\"\"b\"");
    QTest::newRow("name in double quotes is quoted")
        << QStringLiteral("\"x\"") << QChar(u'"') << QStringLiteral("\"\"\"x\"\"\"");
    // Each of the four backquotes in the name is doubled and one more is put at either end, so the
    // result starts and ends with three and has four in the middle.
    QTest::newRow("name in backquotes is quoted")
        << QStringLiteral("`a``b`") << QChar(u'`') << QStringLiteral("```a````b```");
    QTest::newRow("backquote doubled") << QStringLiteral("a`b") << QChar(u'`') << QStringLiteral("`a``b`");
    // A null QChar switches quoting off: the name comes back unchanged, even with a blank in it.
    QTest::newRow("no quote character") << QStringLiteral("a b") << QChar() << QStringLiteral("a b");
}

void TestColumnReaders::quoteName()
{
    QFETCH(QString, name);
    QFETCH(QChar, quoteChar);
    QFETCH(QString, quoted);
    QCOMPARE(orlenta::QuoteName(name, quoteChar), quoted);
}

void TestColumnReaders::postgresTableIsReadByBoundSchemaAndName()
{
    RecordingQueryRunner runner(data::DbKind::PostgreSQL, QStringLiteral("15.4"));
    runner.answer(QStringLiteral("FROM pg_catalog.pg_class"),
                  data::QueryResult::fromRows(postgresColumns,
                                              {postgresRow(QStringLiteral("id"), QStringLiteral("int4"), 4,
                                                           -1, true, {}, false, false, false)}));
    // The name holds both kinds of quote and a statement separator, so it would break the SQL or
    // show up in it if it were pasted into the text instead of bound.
    const QString name = QStringLiteral("it's \"odd\"; DROP TABLE x");

    const ColumnReadResult result = orlenta::ReadPostgreSqlColumns(runner, name, {});

    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.table->name, name);
    // No schema is set, so the reader falls back to "public" and reports it on the table.
    QCOMPARE(result.table->schema, QStringLiteral("public"));
    QCOMPARE(runner.calls().size(), 1);
    // The order of the bound values matters: the table name is first and the schema second. The
    // schema-list test relies on this as well when it looks at value 1 of each call.
    QCOMPARE(runner.calls().first().params, (QVariantList{name, QStringLiteral("public")}));
    // Looking for a fragment is enough to show that neither the name nor the schema was written
    // into the statement, whatever form of quoting might have been used.
    QVERIFY(!runner.calls().first().sql.contains(QLatin1String("odd")));
    QVERIFY(!runner.calls().first().sql.contains(QLatin1String("public")));
}

void TestColumnReaders::postgresSchemaListTakesTheFirstThatHoldsTheTable()
{
    RecordingQueryRunner runner(data::DbKind::PostgreSQL, QStringLiteral("15.4"));
    // Both answers have the same fragment, so their order and the count of 1 matter: the first
    // lookup must get the empty answer and the second the row with the key. That makes the first
    // schema miss and the second one hit.
    runner.answer(QStringLiteral("FROM pg_catalog.pg_class"),
                  data::QueryResult::fromRows(postgresColumns, {}), 1);
    runner.answer(QStringLiteral("FROM pg_catalog.pg_class"),
                  data::QueryResult::fromRows(postgresColumns,
                                              {postgresRow(QStringLiteral("id"), QStringLiteral("int4"), 4,
                                                           -1, true, {}, false, true, true)}));
    ColumnReaderSettings settings;
    // Entries are trimmed and blank ones dropped, which leaves sales, stock and archive. The blank
    // between the commas and the one after the last comma must not cost a query.
    settings.schema = QStringLiteral(" sales , ,stock, archive,");

    const ColumnReadResult result =
        orlenta::ReadPostgreSqlColumns(runner, QStringLiteral("items"), {}, settings);

    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.table->schema, QStringLiteral("stock"));
    QCOMPARE(result.table->pkField, QStringLiteral("id"));
    // Two calls prove two things: the empty entry wasn't asked for, and the search stopped at
    // stock without going on to archive.
    QCOMPARE(runner.calls().size(), 2);
    QCOMPARE(runner.calls().at(0).params.value(1), QVariant(QStringLiteral("sales")));
    QCOMPARE(runner.calls().at(1).params.value(1), QVariant(QStringLiteral("stock")));
}

void TestColumnReaders::postgresMissingTableIsAnError()
{
    RecordingQueryRunner runner(data::DbKind::PostgreSQL, QStringLiteral("15.4"));
    // This answer has no count, so it serves the lookup in schema a as well as the one in b, and
    // both come back empty.
    runner.answer(QStringLiteral("FROM pg_catalog.pg_class"),
                  data::QueryResult::fromRows(postgresColumns, {}));
    ColumnReaderSettings settings;
    settings.schema = QStringLiteral("a,b");

    const ColumnReadResult result =
        orlenta::ReadPostgreSqlColumns(runner, QStringLiteral("gone"), {}, settings);

    QVERIFY(!result.ok());
    // An empty answer is no failure for the query runner, so the reader has to word this error
    // itself. It names each schema searched, in the order of the setting.
    QCOMPARE(result.error, QStringLiteral("The table \"gone\" was not found in the schemas \"a\", \"b\"."));
}

void TestColumnReaders::postgresQueryFormsFollowTheServerVersion_data()
{
    // The flags tell which parts the query may hold for a server version. Partitioned tables and
    // identity columns came with PostgreSQL 10 and materialised views with 9.3; asking an older
    // server for attidentity would fail, as the column doesn't exist there.
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("partitioned");
    QTest::addColumn<bool>("identity");
    QTest::addColumn<bool>("materialised");

    QTest::newRow("9.2") << QStringLiteral("9.2.24") << false << false << false;
    QTest::newRow("9.6") << QStringLiteral("9.6.2") << false << false << true;
    // Version 10 must count as later than 9.6. Comparing the version as text would put "10.1"
    // before "9.6.2" and turn both newer features off.
    QTest::newRow("10") << QStringLiteral("10.1") << true << true << true;
    // Some builds add packaging text after the number, and the version has to be read from the
    // front part alone.
    QTest::newRow("15") << QStringLiteral("15.4 (Debian 15.4-1)") << true << true << true;
}

void TestColumnReaders::postgresQueryFormsFollowTheServerVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, partitioned);
    QFETCH(bool, identity);
    QFETCH(bool, materialised);

    RecordingQueryRunner runner(data::DbKind::PostgreSQL, version);
    runner.answer(QStringLiteral("FROM pg_catalog.pg_class"),
                  data::QueryResult::fromRows(postgresColumns, {}));
    // The result is dropped on purpose: with no rows the read ends in a not-found error, but the
    // statement it sent is already recorded, and that is what this test looks at.
    orlenta::ReadPostgreSqlColumns(runner, QStringLiteral("t"), {});

    QCOMPARE(runner.calls().size(), 1);
    const QString sql = runner.calls().first().sql;
    // The search covers the whole statement, quotes included. For the older versions a literal 'p'
    // used anywhere else in the query, such as a constraint type, would fail this check too.
    QCOMPARE(sql.contains(QLatin1String("'p'")), partitioned);
    QCOMPARE(sql.contains(QLatin1String("attidentity")), identity);
    QCOMPARE(sql.contains(QLatin1String("'m'")), materialised);
}

void TestColumnReaders::postgresKeysAndAutoIncrement_data()
{
    // A column counts as auto-increment when it is the whole key by itself and is filled by
    // nextval, uuid_generate_v4() or identity. The rows drop one condition at a time. The expected
    // attributes follow: 0 for auto-increment columns, 4 for the other NOT NULL ones and 100 for
    // the nullable one.
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<bool>("autoIncrement");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QString>("pkField");

    const QVariant noDefault;
    QTest::newRow("serial key of its own")
        << postgresRow(QStringLiteral("id"), QStringLiteral("int4"), 4, -1, true,
                       QStringLiteral("nextval('t_id_seq'::regclass)"), false, true, true)
        << true << 0 << QVariant(QStringLiteral("nextval('t_id_seq'::regclass)")) << QStringLiteral("id");
    QTest::newRow("uuid generator key")
        << postgresRow(QStringLiteral("id"), QStringLiteral("uuid"), 16, -1, true,
                       QStringLiteral("uuid_generate_v4()"), false, true, true, 2950)
        << true << 0 << QVariant(QStringLiteral("uuid_generate_v4()")) << QStringLiteral("id");
    // Differs from the row before only in the generator function, and that alone turns
    // auto-increment off. The column stays writable and is still the key field.
    QTest::newRow("random uuid key is not counted")
        << postgresRow(QStringLiteral("id"), QStringLiteral("uuid"), 16, -1, true,
                       QStringLiteral("gen_random_uuid()"), false, true, true, 2950)
        << false << 4 << QVariant(QStringLiteral("gen_random_uuid()")) << QStringLiteral("id");
    QTest::newRow("identity key") << postgresRow(QStringLiteral("id"), QStringLiteral("int8"), 8, -1, true,
                                                 noDefault, true, true, true, 20)
                                  << true << 0 << noDefault << QStringLiteral("id");
    // Identity alone isn't enough: outside the key the column is an ordinary writable one and the
    // table gets no key field.
    QTest::newRow("identity outside the key") << postgresRow(QStringLiteral("n"), QStringLiteral("int8"), 8,
                                                             -1, true, noDefault, true, false, false, 20)
                                              << false << 4 << noDefault << QString();
    QTest::newRow("serial outside the key")
        << postgresRow(QStringLiteral("n"), QStringLiteral("int4"), 4, -1, true,
                       QStringLiteral("nextval('t_n_seq'::regclass)"), false, false, false)
        << false << 4 << QVariant(QStringLiteral("nextval('t_n_seq'::regclass)")) << QString();
    // Primary is true but unique_alone is false, as the key has further columns. The column is
    // still reported as key field, yet it isn't auto-increment, since it doesn't identify a row by
    // itself.
    QTest::newRow("serial in a composite key")
        << postgresRow(QStringLiteral("n"), QStringLiteral("int4"), 4, -1, true,
                       QStringLiteral("nextval('t_n_seq'::regclass)"), false, true, false)
        << false << 4 << QVariant(QStringLiteral("nextval('t_n_seq'::regclass)")) << QStringLiteral("n");
    // A default that is only a typed NULL comes back as a valid but empty value, not as the
    // missing default of the identity rows. The attributes are 96 for the nullable column plus the
    // 4 that the writable columns above carry.
    QTest::newRow("nullable column with a null default")
        << postgresRow(QStringLiteral("note"), QStringLiteral("varchar"), -1, 14, false,
                       QStringLiteral("NULL::character varying"), false, false, false, 1043)
        << false << 100 << QVariant(QString()) << QString();
}

void TestColumnReaders::postgresKeysAndAutoIncrement()
{
    QFETCH(QVariantList, row);
    QFETCH(bool, autoIncrement);
    QFETCH(int, attributes);
    QFETCH(QVariant, defaultValue);
    QFETCH(QString, pkField);

    RecordingQueryRunner runner(data::DbKind::PostgreSQL, QStringLiteral("15.4"));
    runner.answer(QStringLiteral("FROM pg_catalog.pg_class"),
                  data::QueryResult::fromRows(postgresColumns, {row}));
    const ColumnReadResult result = orlenta::ReadPostgreSqlColumns(runner, QStringLiteral("t"), {});

    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.table->fields.size(), 1);
    const orlenta::ColumnDescription& field = result.table->fields.first();
    QCOMPARE(field.autoIncrement, autoIncrement);
    // In a table read of these rows a column is read-only exactly when it is auto-increment, so
    // one expected flag serves for both.
    QCOMPARE(field.readOnly, autoIncrement);
    QCOMPARE(field.adoAttributes, attributes);
    // Validity is compared apart from the text, because a missing default and an empty one both
    // give an empty string. Without this line the identity rows and the typed NULL row couldn't be
    // told apart.
    QCOMPARE(field.defaultValue.isValid(), defaultValue.isValid());
    QCOMPARE(field.defaultValue.toString(), defaultValue.toString());
    QCOMPARE(result.table->pkField, pkField);
}

void TestColumnReaders::postgresSizes_data()
{
    // The size comes from the type modifier where there is one, otherwise from attlen, and it is 0
    // when both are -1. All rows keep the helper's default type oid, so the expected names and
    // types have to follow from the type name.
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("attlen");
    QTest::addColumn<int>("typmod");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("adoType");

    // For varchar the modifier holds the length plus 4, so 44 gives 40.
    QTest::newRow("varchar(40)") << QStringLiteral("varchar") << -1 << 44 << 40 << QStringLiteral("varchar")
                                 << 200;
    QTest::newRow("text") << QStringLiteral("text") << -1 << -1 << 0 << QStringLiteral("text") << 201;
    // The modifier of bit is the plain length without the extra 4; subtracting it here as for
    // varchar would give 4 instead of 8.
    QTest::newRow("bit(8)") << QStringLiteral("bit") << -1 << 8 << 8 << QStringLiteral("bit") << 3;
    // A numeric modifier packs precision and scale as ((precision << 16) | scale) + 4, here
    // 786440. Taking off 4 and shifting right by 16 gives the precision 12. The plus binds tighter
    // than the streaming operator, so the sum goes in as one value and the 12 after it is the
    // expected size.
    QTest::newRow("numeric(12,4)") << QStringLiteral("numeric") << -1 << ((12 << 16) | 4) + 4 << 12
                                   << QStringLiteral("numeric") << 14;
    QTest::newRow("int4") << QStringLiteral("int4") << 4 << -1 << 4 << QStringLiteral("int4") << 3;
    // The extension type is reported under the name text and with the same type number as text, so
    // callers see no separate type.
    QTest::newRow("citext is text") << QStringLiteral("citext") << -1 << -1 << 0 << QStringLiteral("text")
                                    << 201;
}

void TestColumnReaders::postgresSizes()
{
    QFETCH(QString, type);
    QFETCH(int, attlen);
    QFETCH(int, typmod);
    QFETCH(int, size);
    QFETCH(QString, typeName);
    QFETCH(int, adoType);

    RecordingQueryRunner runner(data::DbKind::PostgreSQL, QStringLiteral("15.4"));
    runner.answer(
        QStringLiteral("FROM pg_catalog.pg_class"),
        data::QueryResult::fromRows(postgresColumns, {postgresRow(QStringLiteral("c"), type, attlen, typmod,
                                                                  false, {}, false, false, false)}));
    const ColumnReadResult result = orlenta::ReadPostgreSqlColumns(runner, QStringLiteral("t"), {});

    QVERIFY2(result.ok(), qPrintable(result.error));
    const orlenta::ColumnDescription& field = result.table->fields.first();
    QCOMPARE(field.size, size);
    QCOMPARE(field.dataTypeName, typeName);
    QCOMPARE(field.adoDataType, adoType);
}

void TestColumnReaders::mySqlNamesAreQuotedOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain") << QStringLiteral("orders") << QStringLiteral("`orders`");
    QTest::newRow("inner backquote") << QStringLiteral("we`ird") << QStringLiteral("`we``ird`");
    // A table whose real name has backquotes around it is that table, not `we``ird`.
    QTest::newRow("backquotes in the real name")
        << QStringLiteral("`we``ird`") << QStringLiteral("```we````ird```");
}

void TestColumnReaders::mySqlNamesAreQuotedOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);

    RecordingQueryRunner runner(data::DbKind::MySQL, QStringLiteral("10.11.6-MariaDB"));
    runner.answer(QStringLiteral("SHOW COLUMNS"), showColumns);
    // Describing the table yields no columns here, and the read must still succeed from the SHOW
    // COLUMNS rows. For a custom statement the same empty answer is an error.
    runner.answerDescribe(QStringLiteral("SELECT * FROM"), {});
    ColumnReaderSettings settings;
    settings.quoteChar = QLatin1Char('`');

    const ColumnReadResult result = orlenta::ReadMySqlColumns(runner, name, {}, settings);

    QVERIFY2(result.ok(), qPrintable(result.error));
    // Fixes the exact text and the order: the declared columns are asked for first, then the table
    // is described. Comparing whole statements also catches a name that was quoted twice or had
    // its own backquotes stripped.
    QCOMPARE(runner.statements(), (QStringList{QStringLiteral("SHOW COLUMNS FROM ") + quoted,
                                               QStringLiteral("SELECT * FROM ") + quoted}));
}

void TestColumnReaders::mySqlCustomStatementReadsEachBaseTableOnce()
{
    RecordingQueryRunner runner(data::DbKind::MySQL, QStringLiteral("10.11.6-MariaDB"));
    runner.answer(QStringLiteral("SHOW COLUMNS"), showColumns);
    data::ColumnInfo key =
        mySqlColumn(QStringLiteral("order_id"), QStringLiteral("shop"), QStringLiteral("orders"), 3);
    // Makes the column an alias: it is shown as order_id but comes from id, so its declared type
    // can be found only through the base column.
    key.baseColumn = QStringLiteral("id");
    // Four columns from three sources: two from shop.orders, one computed without a base table,
    // and one from archive.orders. The two tables share their name and differ only in the
    // database, so the database must be part of what decides whether a table was already read.
    runner.answerDescribe(
        QStringLiteral("SELECT"),
        {key, mySqlColumn(QStringLiteral("total"), QStringLiteral("shop"), QStringLiteral("orders"), 246),
         mySqlColumn(QStringLiteral("twice"), QString(), QString(), 246),
         mySqlColumn(QStringLiteral("id"), QStringLiteral("archive"), QStringLiteral("orders"), 3)});

    const ColumnReadResult result = orlenta::ReadMySqlColumns(
        runner, QStringLiteral("v"), QStringLiteral("SELECT ... -- joined\nFROM ..."));

    QVERIFY2(result.ok(), qPrintable(result.error));
    // The statement is described first, because only its result tells which base tables to ask.
    // Each pair of database and table then gets one SHOW COLUMNS in order of first appearance, and
    // the computed column causes none. The backquotes are there although no settings were passed.
    QCOMPARE(runner.statements(), (QStringList{QStringLiteral("SELECT ... -- joined\nFROM ..."),
                                               QStringLiteral("SHOW COLUMNS FROM `orders` FROM `shop`"),
                                               QStringLiteral("SHOW COLUMNS FROM `orders` FROM `archive`")}));
    const QList<orlenta::ColumnDescription>& fields = result.table->fields;
    QCOMPARE(fields.size(), 4);
    // An alias still finds its column's declared type.
    QCOMPARE(fields.at(0).dataTypeName, QStringLiteral("INT"));
    QCOMPARE(fields.at(1).defaultValue, QVariant(QStringLiteral("0.00")));
    // A computed column has no declared type to look up, so the type name stays empty, it is
    // read-only and its default is a valid but empty value.
    QCOMPARE(fields.at(2).dataTypeName, QString());
    QVERIFY(fields.at(2).readOnly);
    QCOMPARE(fields.at(2).defaultValue, QVariant(QString()));
    QCOMPARE(result.table->tableType, QStringLiteral("CUSTOMVIEW"));
    // The id columns are marked PRI in their base tables, but a joined result may repeat them, so
    // no key field is taken over for a custom statement.
    QCOMPARE(result.table->pkField, QString());
}

void TestColumnReaders::customStatementIsOnlyDescribed_data()
{
    // The kind travels through the data table as an int and is cast back to data::DbKind in the
    // test, so the column type, the rows and the fetch have to agree on int.
    QTest::addColumn<int>("kind");
    addKindRows([](const char* name, data::DbKind kind) { QTest::newRow(name) << int(kind); });
}

void TestColumnReaders::customStatementIsOnlyDescribed()
{
    QFETCH(int, kind);

    RecordingQueryRunner runner(data::DbKind(kind), QStringLiteral("15.4"));
    data::ColumnInfo computed;
    computed.name = QStringLiteral("n");
    computed.readOnly = true;
    runner.answerDescribe(QStringLiteral("DELETE FROM t"), {computed});
    // A statement that would change data if it were run. The line break has to survive, or the
    // comment would swallow the RETURNING part, while the closing semicolon is cut before sending.
    const QString statement = QStringLiteral("DELETE FROM t -- every row\nRETURNING 1 AS n;");

    const ColumnReadResult result =
        readerFor(data::DbKind(kind))(runner, QStringLiteral("gone"), statement, {});

    QVERIFY2(result.ok(), qPrintable(result.error));
    // One call in all, and that one a Describe, proves that the DELETE wasn't executed and that no
    // catalogue query was made for the table name, which serves only as a label on the result.
    QCOMPARE(runner.calls().size(), 1);
    QCOMPARE(runner.calls().first().type, RecordingQueryRunner::CallType::Describe);
    QCOMPARE(runner.calls().first().sql, QStringLiteral("DELETE FROM t -- every row\nRETURNING 1 AS n"));
    QCOMPARE(result.table->name, QStringLiteral("gone"));
    QCOMPARE(result.table->tableType, QStringLiteral("CUSTOMVIEW"));
    QCOMPARE(result.table->fields.size(), 1);
    QVERIFY(result.table->fields.first().readOnly);
    // The same 96 as in the nullable row of the PostgreSQL key test, without the 4 for a writable
    // column, as this one is read-only.
    QCOMPARE(result.table->fields.first().adoAttributes, 96);
}

void TestColumnReaders::unusableCustomStatements_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QString>("error");

    // Adds two rows per kind, six in all. The blank statement expects 0 calls, as nothing is left
    // to send once semicolons and blanks are cut. The UPDATE expects 1, as only the describe shows
    // that it has no result columns.
    addKindRows([](const char* name, data::DbKind kind) {
        QTest::addRow("%s blank", name) << int(kind) << QStringLiteral(" ;\n ") << 0
                                        << QStringLiteral("The custom SQL statement is empty.");
        QTest::addRow("%s without result columns", name)
            << int(kind) << QStringLiteral("UPDATE t SET a = 1") << 1
            << QStringLiteral(
                   "The custom SQL statement gives no columns that can be read without running it.");
    });
}

void TestColumnReaders::unusableCustomStatements()
{
    QFETCH(int, kind);
    QFETCH(QString, statement);
    QFETCH(int, calls);
    QFETCH(QString, error);

    RecordingQueryRunner runner(data::DbKind(kind), QStringLiteral("15.4"));
    // Describing succeeds but reports no columns. That isn't an error for the runner, so the
    // readers have to turn it into one themselves.
    runner.answerDescribe(QStringLiteral("UPDATE"), {});
    const ColumnReadResult result = readerFor(data::DbKind(kind))(runner, QStringLiteral("v"), statement, {});

    QVERIFY(!result.ok());
    QCOMPARE(result.error, error);
    QCOMPARE(runner.calls().size(), calls);
}

void TestColumnReaders::failuresComeBackAsErrorText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("customSql");

    // A null custom statement selects the table read, so each reader is tried on both of its
    // paths: the catalogue query and the describe.
    addKindRows([](const char* name, data::DbKind kind) {
        QTest::addRow("%s table", name) << int(kind) << QString();
        QTest::addRow("%s custom statement", name) << int(kind) << QStringLiteral("SELECT broken");
    });
}

void TestColumnReaders::failuresComeBackAsErrorText()
{
    QFETCH(int, kind);
    QFETCH(QString, customSql);

    RecordingQueryRunner runner(data::DbKind(kind), QStringLiteral("15.4"));
    runner.fail(QStringLiteral(""), QStringLiteral("server said no"));
    const ColumnReadResult result = readerFor(data::DbKind(kind))(runner, QStringLiteral("t"), customSql, {});

    QVERIFY(!result.ok());
    // The server's text must arrive unchanged, without a prefix or wording of the reader's own,
    // and be the same for each kind and path.
    QCOMPARE(result.error, QStringLiteral("server said no"));
}

// The columns of a whole SQLite read that the pragmas give come object by object from the join;
// rows that come otherwise are asked for again sorted, and give the same catalogue.
void TestColumnReaders::sqliteCatalogueRowsOutOfOrderAreAskedForSorted()
{
    // These names must stay in step with the eleven values that the row helper below returns. Only
    // the object, the column, its type and the cid vary; the flags are all 0 and the default and
    // SQL are null.
    const QStringList columns{"m.name",     "ti.name", "ti.type", "ti.dflt_value", "generated", "ti.hidden",
                              "ti.notnull", "ti.pk",   "plain",   "m.sql",         "ti.cid"};
    const auto row = [](const char* view, const char* column, const char* type, int cid) {
        return QVariantList{QString::fromLatin1(view),
                            QString::fromLatin1(column),
                            QString::fromLatin1(type),
                            QVariant(),
                            0,
                            0,
                            0,
                            0,
                            0,
                            QVariant(),
                            cid};
    };
    const QVariantList ax = row("a", "x", "INT", 0);
    const QVariantList ay = row("a", "y", "TEXT", 1);
    const QVariantList bz = row("b", "z", "REAL", 0);
    // Runs one whole read on a fresh runner with the given row order. It returns what was found
    // together with the number of sorted queries, so each check below covers the content and the
    // cost at once.
    const auto read = [&](const QList<QVariantList>& rows) {
        RecordingQueryRunner runner(data::DbKind::SQLite, QStringLiteral("3.40.1"));
        runner.answer(
            QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"),
            data::QueryResult::fromRows({"type", "name", "tbl_name", "sql"},
                                        {{"view", "a", "a", "CREATE VIEW a AS SELECT 1 AS x, '' AS y"},
                                         {"view", "b", "b", "CREATE VIEW b AS SELECT 1.5 AS z"}}));
        // The narrower fragment is registered ahead of the wider one, because a sorted query that
        // contains both texts has to be answered with the sorted rows.
        runner.answer(QStringLiteral("ORDER BY m.name, ti.cid"),
                      data::QueryResult::fromRows(columns, {ax, ay, bz}));
        runner.answer(QStringLiteral("pragma_table_xinfo(m.name)"),
                      data::QueryResult::fromRows(columns, rows));
        const orlenta::SqliteCatalogue catalogue = orlenta::ReadSqliteCatalogue(runner);
        QStringList described;
        for (const QString& view : {QStringLiteral("a"), QStringLiteral("b")}) {
            const orlenta::SqliteDeclaredColumns declared = catalogue.value(view).declared;
            // The names are sorted so that the order in which the container hands out its keys
            // doesn't matter. What is compared is which columns each view has and their types.
            QStringList names = declared.keys();
            names.sort();
            for (const QString& name : names)
                described << view + u'.' + name + u' ' + declared.value(name).type;
        }
        // The size of the filtered list is a qsizetype, which is why the expected pairs below
        // spell out that type; with a plain int the pair types would differ.
        return std::make_pair(described, runner.statements().filter(QStringLiteral("ORDER BY")).size());
    };
    const QStringList expected{"a.x INT", "a.y TEXT", "b.z REAL"};
    QCOMPARE(read({ax, ay, bz}), std::make_pair(expected, qsizetype(0)));
    // Two ways to be out of order: here view b comes between the two columns of a, and in the next
    // check the cids of a fall from 1 to 0. Either one must cost exactly one more query.
    QCOMPARE(read({ax, bz, ay}), std::make_pair(expected, qsizetype(1)));
    QCOMPARE(read({ay, ax, bz}), std::make_pair(expected, qsizetype(1)));
}

// The whole-schema read takes the catalogue's columns unsorted when each table's come in order, and
// asks for them sorted otherwise; either way each table keeps its column order.
void TestColumnReaders::mySqlCatalogueKeepsColumnOrder_data()
{
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<bool>("sortedAsked");
    // The values follow the header list in the test function, with the position last; the sort
    // there picks table and position by index 0 and 5.
    const auto row = [](const char* table, const char* column, int position) {
        return QVariantList{QString::fromLatin1(table),
                            QString::fromLatin1(column),
                            QStringLiteral("int(11)"),
                            QVariant(),
                            QString(),
                            position};
    };
    // Table b has z at position 1 and w at 2, so ordering the columns by name instead of by
    // position would show up as w,z.
    QTest::newRow("table by table") << QList<QVariantList>{row("a", "x", 1), row("a", "y", 2),
                                                           row("b", "z", 1), row("b", "w", 2)}
                                    << false;
    // Unlike the SQLite read, mixed tables are accepted here: positions rise within a (1, 2) and
    // within b (1, 2), so collecting the rows per table already gives the right order.
    QTest::newRow("tables interleaved")
        << QList<QVariantList>{row("a", "x", 1), row("b", "z", 1), row("a", "y", 2), row("b", "w", 2)}
        << false;
    // Position 2 of table a arrives before 1, so its order can't be taken as it comes and the
    // sorted query is due.
    QTest::newRow("positions falling")
        << QList<QVariantList>{row("a", "y", 2), row("a", "x", 1), row("b", "z", 1), row("b", "w", 2)}
        << true;
}

void TestColumnReaders::mySqlCatalogueKeepsColumnOrder()
{
    QFETCH(QList<QVariantList>, rows);
    QFETCH(bool, sortedAsked);

    QList<QVariantList> sorted = rows;
    // Produces what the server would return for the sorted query, by table name and then by
    // position. The position is compared as a number, so 10 would come after 9.
    std::sort(sorted.begin(), sorted.end(), [](const QVariantList& left, const QVariantList& right) {
        return std::pair(left.at(0).toString(), left.at(5).toInt()) <
               std::pair(right.at(0).toString(), right.at(5).toInt());
    });
    const QStringList header{"TABLE_NAME",     "COLUMN_NAME", "COLUMN_TYPE",
                             "COLUMN_DEFAULT", "EXTRA",       "ORDINAL_POSITION"};
    RecordingQueryRunner runner(data::DbKind::MySQL, QStringLiteral("10.11.6-MariaDB"));
    // Registered ahead of the plain catalogue answer, since the sorted query reads from the same
    // catalogue table and would match that fragment too.
    runner.answer(QStringLiteral("ORDER BY TABLE_NAME, ORDINAL_POSITION"),
                  data::QueryResult::fromRows(header, sorted));
    runner.answer(QStringLiteral("FROM information_schema.COLUMNS"),
                  data::QueryResult::fromRows(header, rows));
    const QList<data::ColumnInfo> a{
        mySqlColumn(QStringLiteral("x"), QStringLiteral("d"), QStringLiteral("a"), 3),
        mySqlColumn(QStringLiteral("y"), QStringLiteral("d"), QStringLiteral("a"), 3)};
    const QList<data::ColumnInfo> b{
        mySqlColumn(QStringLiteral("z"), QStringLiteral("d"), QStringLiteral("b"), 3),
        mySqlColumn(QStringLiteral("w"), QStringLiteral("d"), QStringLiteral("b"), 3)};
    // Both tables are described with one joined SELECT, and the result columns follow the order of
    // its FROM list. Either order of the tables is accepted, each with its matching columns, so
    // the test doesn't depend on which one the reader picks.
    runner.answerDescribe(QStringLiteral("SELECT * FROM `a`, `b`"), a + b);
    runner.answerDescribe(QStringLiteral("SELECT * FROM `b`, `a`"), b + a);

    const orlenta::MySqlCatalogue catalogue =
        orlenta::ReadMySqlCatalogue(runner, {QStringLiteral("a"), QStringLiteral("b")}, {});

    // Puts both sources for a table side by side: the declared columns from the catalogue and the
    // described ones cut out of the joined SELECT. They have to agree in order, or a column would
    // be paired with the declaration of another.
    const auto names = [&](const QString& table) {
        QStringList shown, described;
        for (const orlenta::MySqlShowColumn& column : catalogue.value(table).showColumns)
            shown << column.field;
        for (const data::ColumnInfo& column : catalogue.value(table).columns)
            described << column.name;
        return QStringList{shown.join(QLatin1Char(',')), described.join(QLatin1Char(','))};
    };
    QCOMPARE(names(QStringLiteral("a")), (QStringList{"x,y", "x,y"}));
    QCOMPARE(names(QStringLiteral("b")), (QStringList{"z,w", "z,w"}));
    // Counts the sorted queries, so a read that always sorted would fail the first two rows even
    // though its columns were right.
    QCOMPARE(runner.statements().filter(QStringLiteral("ORDER BY")).size(), sortedAsked ? 1 : 0);
}

// The tests need no windows, so the main function sets up only a core application and runs without
// a display. The moc file has to be included here because the class with Q_OBJECT is declared in a
// .cpp file.
QTEST_GUILESS_MAIN(TestColumnReaders)
#include "tst_columnreaders.moc"
