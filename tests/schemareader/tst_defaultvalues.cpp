/*
 * Checks, row by row, how the default text of a column is turned into the form the reader reports.
 * A server type string selects a dialect, the dialect decides what is cut from the text, and the
 * column's ADO type code decides whether the result is put in double quotes. The first two tests
 * take the dialect choice and the quoting alone; the other four run NormalizeDefault, one dialect
 * each, over tables of the same shape. Those tables are laid out by addColumns and read by check,
 * so the two must agree on column names and types.
 */
#include "schemareader/core/defaultvalues.h"

#include <QTest>

using namespace orlenta;

// Lets a test table hold DefaultDialect values, which addColumn and QFETCH pass through the
// meta-type system. The macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(orlenta::DefaultDialect)

class TestDefaultValues : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs private slots as tests and calls the slot with the _data suffix first to fill the
    // table of the test it is named after. Renaming one of a pair without the other leaves the
    // test without its rows.
    void defaultDialectFor_data();
    void defaultDialectFor();
    void quoteDefault_data();
    void quoteDefault();
    void postgreSql_data();
    void postgreSql();
    void mySql_data();
    void mySql();
    void sqlServer_data();
    void sqlServer();
    void otherKindsUnchanged_data();
    void otherKindsUnchanged();

private:
    // These two helpers are kept out of the slots section, since QTest would otherwise try to run
    // a slot without parameters, such as addColumns, as a test.
    static void addColumns();
    static void check(DefaultDialect dialect);
};

void TestDefaultValues::defaultDialectFor_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<DefaultDialect>("expected");

    QTest::newRow("PostgreSQL") << "PostgreSQL" << DefaultDialect::PostgreSql;
    QTest::newRow("POSTGRESQL") << "POSTGRESQL" << DefaultDialect::PostgreSql;
    QTest::newRow("MySQL") << "MySQL" << DefaultDialect::MySql;
    QTest::newRow("MYSQL") << "MYSQL" << DefaultDialect::MySql;
    // The kind is compared by equality here, unlike the reader's kind flags.
    QTest::newRow("MySQL ODBC") << "MySQL ODBC" << DefaultDialect::Unchanged;
    QTest::newRow("Microsoft SQL Server") << "Microsoft SQL Server" << DefaultDialect::SqlServer;
    QTest::newRow("MICROSOFT SQL SERVER") << "MICROSOFT SQL SERVER" << DefaultDialect::SqlServer;
    QTest::newRow("SQL Server ODBC") << "SQL Server ODBC" << DefaultDialect::SqlServer;
    QTest::newRow("ORACLE") << "ORACLE" << DefaultDialect::Unchanged;
    QTest::newRow("SQLITE") << "SQLITE" << DefaultDialect::Unchanged;
    QTest::newRow("Microsoft Access") << "Microsoft Access" << DefaultDialect::Unchanged;
    QTest::newRow("empty") << "" << DefaultDialect::Unchanged;
}

void TestDefaultValues::defaultDialectFor()
{
    QFETCH(QString, serverType);
    QFETCH(DefaultDialect, expected);
    // The namespace is needed: inside this class the plain name finds the test slot of the same
    // name, which takes no argument.
    QCOMPARE(orlenta::defaultDialectFor(serverType), expected);
}

// The rows pair a type code with the expected quoting. Character, GUID, date and time codes get
// double quotes; the number, boolean, binary and 0 codes give the text back untouched, even when
// it contains a quote, as the last row shows.
void TestDefaultValues::quoteDefault_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("adoType");
    QTest::addColumn<QString>("expected");

    // Empty text stays empty even for a character type. A pair of quotes here would turn "no
    // default" into a default of the empty string.
    QTest::newRow("empty string column") << "" << 200 << "";
    QTest::newRow("varchar") << "abc" << 200 << R"x("abc")x";
    QTest::newRow("integer unchanged") << "0" << 3 << "0";
    QTest::newRow("boolean unchanged") << "true" << 11 << "true";
    QTest::newRow("empty type unchanged") << "x" << 0 << "x";
    QTest::newRow("bstr") << "x" << 8 << R"x("x")x";
    QTest::newRow("guid") << "x" << 72 << R"x("x")x";
    QTest::newRow("char") << "x" << 129 << R"x("x")x";
    QTest::newRow("wchar") << "x" << 130 << R"x("x")x";
    QTest::newRow("long varchar") << "x" << 201 << R"x("x")x";
    QTest::newRow("varwchar") << "x" << 202 << R"x("x")x";
    QTest::newRow("long varwchar") << "x" << 203 << R"x("x")x";
    QTest::newRow("date") << "2020-01-31" << 133 << R"x("2020-01-31")x";
    QTest::newRow("automation date") << "x" << 7 << R"x("x")x";
    QTest::newRow("time") << "12:00" << 134 << R"x("12:00")x";
    QTest::newRow("timestamp") << "x" << 135 << R"x("x")x";
    QTest::newRow("double quote escaped") << R"x(say "hi")x" << 200 << R"x("say \"hi\"")x";
    // The backslash at the end is why backslashes are doubled too: left single, it would escape
    // the closing quote and the text would have no end.
    QTest::newRow("backslash escaped") << R"x(C:\dir\)x" << 200 << R"x("C:\\dir\\")x";
    // Shows that the two escapes must not work on each other's output. The input a\"b becomes
    // a\\\"b; escaping the quote first and doubling backslashes afterwards would give a\\\\"b,
    // with the quote left bare.
    QTest::newRow("backslash before quote") << R"x(a\"b)x" << 200 << R"x("a\\\"b")x";
    QTest::newRow("binary type unchanged") << R"x(a"b)x" << 205 << R"x(a"b)x";
}

void TestDefaultValues::quoteDefault()
{
    QFETCH(QString, text);
    QFETCH(int, adoType);
    QFETCH(QString, expected);
    QCOMPARE(QuoteDefault(text, adoType), expected);
}

// Rows stream their values in this order: the default as the server gives it, the type code, the
// expected text. A value of another type than its column makes QTest abort.
void TestDefaultValues::addColumns()
{
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<int>("adoType");
    QTest::addColumn<QString>("expected");
}

void TestDefaultValues::check(DefaultDialect dialect)
{
    QFETCH(QString, defaultText);
    QFETCH(int, adoType);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeDefault(defaultText, adoType, dialect), expected);
}

// A default passes through several steps here: a cast at the end is cut, parentheses and
// apostrophes around the value go, and the type code then decides on double quotes. Generator
// calls and current-time calls on date types are special cases.
void TestDefaultValues::postgreSql_data()
{
    addColumns();
    // A sequence call is kept whole with the cast inside it, and the next row shows that its
    // letter case is kept as well.
    QTest::newRow("sequence kept") << "nextval('a_id_seq'::regclass)" << 3 << "nextval('a_id_seq'::regclass)";
    QTest::newRow("sequence any case") << "NEXTVAL('s')" << 20 << "NEXTVAL('s')";
    QTest::newRow("uuid generator kept") << "uuid_generate_v4()" << 72 << "uuid_generate_v4()";
    QTest::newRow("gen_random_uuid kept") << "gen_random_uuid()" << 72 << "gen_random_uuid()";
    QTest::newRow("typed null") << "NULL::character varying" << 200 << "";
    // A current-time default on a date, time or timestamp column is reported as empty text. The
    // type decides: the same now() is kept for code 0 and quoted as plain text for code 201.
    QTest::newRow("now of timestamp") << "now()" << 135 << "";
    QTest::newRow("CURRENT_TIMESTAMP") << "CURRENT_TIMESTAMP" << 135 << "";
    QTest::newRow("CURRENT_DATE") << "CURRENT_DATE" << 133 << "";
    QTest::newRow("LOCALTIME") << "LOCALTIME" << 134 << "";
    QTest::newRow("localtimestamp") << "localtimestamp" << 135 << "";
    QTest::newRow("timeofday") << "timeofday()" << 7 << "";
    // timestamptz maps to no code, so its now() is no date default.
    QTest::newRow("now of unmapped type") << "now()" << 0 << "now()";
    // The delimiter x in these raw strings is needed because the text itself holds a parenthesis
    // followed by a quote, which would end a raw string without a delimiter.
    QTest::newRow("now of text column") << "now()" << 201 << R"x("now()")x";
    QTest::newRow("numeric in parentheses") << "(0)::numeric" << 14 << "0";
    QTest::newRow("negative in parentheses") << "(-1.5)::numeric" << 14 << "-1.5";
    QTest::newRow("varchar literal") << "'x'::character varying" << 200 << R"x("x")x";
    // Three steps in one row: the cast goes, leaving 'it''s'; the outer apostrophes go and the
    // doubled one becomes single, leaving it's; type 201 then adds the double quotes.
    QTest::newRow("doubled apostrophe") << "'it''s'::text" << 201 << R"x("it's")x";
    QTest::newRow("double quote inside") << R"x('say "hi"'::text)x" << 201 << R"x("say \"hi\"")x";
    // The apostrophes go whatever the type is, but double quotes come back for text and date types
    // alone, so an integer column gives a bare -1.
    QTest::newRow("literal of number type") << "'-1'::integer" << 3 << "-1";
    QTest::newRow("timestamp literal")
        << "'2020-01-01 00:00:00'::timestamp without time zone" << 135 << R"x("2020-01-01 00:00:00")x";
    QTest::newRow("array literal") << "'{}'::integer[]" << 0 << "{}";
    QTest::newRow("quoted type name") << R"x('x'::"My Type")x" << 0 << "x";
    QTest::newRow("chained casts") << "'x'::character varying::text" << 201 << R"x("x")x";
    // The cast that ends the value is cut, not a "::" inside the literal.
    QTest::newRow("inet literal with colons") << "'::1'::inet" << 200 << R"x("::1")x";
    QTest::newRow("colons inside text") << "'a::b'::text" << 201 << R"x("a::b")x";
    // A cast inside a call or followed by more expression is part of the value.
    QTest::newRow("cast inside a call")
        << "to_char(now(), 'YYYY'::text)" << 201 << R"x("to_char(now(), 'YYYY'::text)")x";
    QTest::newRow("expression of casts")
        << "'a'::text || 'b'::text" << 201 << R"x("'a'::text || 'b'::text")x";
    QTest::newRow("plain number") << "42" << 3 << "42";
    QTest::newRow("boolean") << "true" << 11 << "true";
    QTest::newRow("empty") << "" << 200 << "";
}

void TestDefaultValues::postgreSql()
{
    check(DefaultDialect::PostgreSql);
}

void TestDefaultValues::mySql_data()
{
    addColumns();
    QTest::newRow("varchar") << "abc" << 200 << R"x("abc")x";
    QTest::newRow("integer") << "0" << 3 << "0";
    QTest::newRow("decimal") << "1.50" << 131 << "1.50";
    QTest::newRow("CURRENT_TIMESTAMP") << "CURRENT_TIMESTAMP" << 135 << "";
    QTest::newRow("current_timestamp()") << "current_timestamp()" << 135 << "";
    QTest::newRow("now()") << "now()" << 135 << "";
    QTest::newRow("curdate()") << "curdate()" << 133 << "";
    QTest::newRow("curtime()") << "curtime()" << 134 << "";
    QTest::newRow("utc_timestamp()") << "utc_timestamp()" << 135 << "";
    QTest::newRow("unix_timestamp()") << "unix_timestamp()" << 135 << "";
    QTest::newRow("year()") << "year(now())" << 133 << "";
    QTest::newRow("date literal") << "2020-01-31" << 133 << R"x("2020-01-31")x";
    QTest::newRow("zero datetime") << "0000-00-00 00:00:00" << 135 << R"x("0000-00-00 00:00:00")x";
    // The word without its parentheses is ordinary text on a varchar column. Treating it as a time
    // function would lose a real default.
    QTest::newRow("now on a varchar is text") << "now" << 200 << R"x("now")x";
    // A bit literal gives its digits in double quotes although the column has number type 3, where
    // a plain 0 stays bare.
    QTest::newRow("bit literal") << "b'1'" << 3 << R"x("1")x";
    QTest::newRow("bit literal of several bits") << "b'101'" << 3 << R"x("101")x";
    QTest::newRow("upper-case B is no bit literal") << "B'1'" << 3 << "B'1'";
    // Begins like a bit literal but has no closing apostrophe, so it is handled as two characters
    // of text. Cutting a prefix and a suffix here would run past the end.
    QTest::newRow("b and apostrophe only") << "b'" << 200 << R"x("b'")x";
    // Generator calls stay without quotes on character columns, so they can be told from a text
    // default that happens to read the same.
    QTest::newRow("uuid() of char kept") << "uuid()" << 129 << "uuid()";
    QTest::newRow("UUID() of varchar kept") << "UUID()" << 200 << "UUID()";
    QTest::newRow("uuid_to_bin of binary") << "uuid_to_bin(uuid())" << 128 << "uuid_to_bin(uuid())";
    QTest::newRow("double quote inside") << R"x(he said "x")x" << 200 << R"x("he said \"x\"")x";
    QTest::newRow("empty") << "" << 200 << "";
}

void TestDefaultValues::mySql()
{
    check(DefaultDialect::MySql);
}

void TestDefaultValues::sqlServer_data()
{
    addColumns();
    QTest::newRow("((0))") << "((0))" << 3 << "0";
    QTest::newRow("((1))") << "((1))" << 3 << "1";
    QTest::newRow("((-1))") << "((-1))" << 3 << "-1";
    // One matching pair at a time: the outer parentheses of (1)+(2) are no pair.
    QTest::newRow("((1)+(2))") << "((1)+(2))" << 3 << "(1)+(2)";
    QTest::newRow("(1)+(2)") << "(1)+(2)" << 3 << "(1)+(2)";
    // Unlike the current-time calls of the other two dialects, this one is not emptied: just the
    // parentheses go, and the date type adds quotes.
    QTest::newRow("getdate") << "(getdate())" << 135 << R"x("getdate()")x";
    QTest::newRow("plain literal") << "('abc')" << 200 << R"x("abc")x";
    QTest::newRow("unicode literal") << "(N'x')" << 202 << R"x("x")x";
    QTest::newRow("unicode doubled apostrophe") << "(N'it''s')" << 202 << R"x("it's")x";
    QTest::newRow("lower-case n is no unicode literal") << "(n'x')" << 202 << R"x("n'x'")x";
    // Parentheses inside a literal must not be counted. Counting them would close the outer pair
    // after the a and leave the text unstripped.
    QTest::newRow("parentheses inside literal") << "('a)b(')" << 200 << R"x("a)b(")x";
    QTest::newRow("literal in literal parentheses") << "('(x)')" << 200 << R"x("(x)")x";
    // The text starts and ends with an apostrophe yet is no single literal. Cutting the two ends
    // would leave a'+'b.
    QTest::newRow("two literals stay whole") << "('a'+'b')" << 200 << R"x("'a'+'b'")x";
    QTest::newRow("newid") << "(newid())" << 72 << R"x("newid()")x";
    // The word NULL is not emptied in this dialect, so on a text column it gives the same result
    // as the literal 'NULL' two rows below.
    QTest::newRow("null of a text column") << "(NULL)" << 200 << R"x("NULL")x";
    QTest::newRow("null of a number column") << "(NULL)" << 3 << "NULL";
    QTest::newRow("the text NULL") << "('NULL')" << 200 << R"x("NULL")x";
    QTest::newRow("date literal") << "('2020-01-31')" << 133 << R"x("2020-01-31")x";
    QTest::newRow("unbalanced") << "((0)" << 3 << "((0)";
    QTest::newRow("empty") << "" << 200 << "";
}

void TestDefaultValues::sqlServer()
{
    check(DefaultDialect::SqlServer);
}

// Texts that another dialect would strip, empty or quote come back as they are. Even the varchar
// row gets no double quotes, so the type code has no effect here.
void TestDefaultValues::otherKindsUnchanged_data()
{
    addColumns();
    QTest::newRow("quoted literal") << "'abc'" << 200 << "'abc'";
    QTest::newRow("sequence") << "ORDERS_SEQ.NEXTVAL" << 3 << "ORDERS_SEQ.NEXTVAL";
    QTest::newRow("parentheses") << "((0))" << 3 << "((0))";
    QTest::newRow("cast") << "'x'::text" << 201 << "'x'::text";
    QTest::newRow("CURRENT_TIMESTAMP") << "CURRENT_TIMESTAMP" << 135 << "CURRENT_TIMESTAMP";
}

void TestDefaultValues::otherKindsUnchanged()
{
    check(DefaultDialect::Unchanged);
}

QTEST_GUILESS_MAIN(TestDefaultValues)
#include "tst_defaultvalues.moc"
