/*
 * Pins the functions that turn the column types of MySQL, PostgreSQL, Oracle and SQL Server, and
 * the values of TFieldType, into ADO type codes. Qt Test runs a _data function first and then
 * calls the test of the same name once per row, which fetches the row's columns by name and
 * compares the result. The expected codes in the rows are bare numbers, so a constant changed in
 * the headers shows up as a failure instead of moving both sides of the comparison. The tests
 * share no state and may run alone or in any order.
 */
#include "schemareader/core/adotypes.h"
#include "schemareader/core/mysqltypes.h"
#include "schemareader/core/typemapping.h"

#include <QTest>

using namespace orlenta;

// Qt Test finds the tests through the meta-object, so they have to be private slots, and it pairs
// a test with its rows by the _data suffix: rename one of the two and the other must follow.
class TestTypeMapping : public QObject
{
    Q_OBJECT

private slots:
    void adoTypeSets_data();
    void adoTypeSets();
    void mySqlWireTypeToAdo_data();
    void mySqlWireTypeToAdo();
    void mySqlTypeNameToWireType_data();
    void mySqlTypeNameToWireType();
    void remoteFieldToAdo_data();
    void remoteFieldToAdo();
    void pgTypeToAdo_data();
    void pgTypeToAdo();
    void oracleTypeToAdo_data();
    void oracleTypeToAdo();
    void sqlServerTypeToAdo_data();
    void sqlServerTypeToAdo();
    void sqlServerTypeName_data();
    void sqlServerTypeName();
    // Has no _data partner, so it runs once and walks the codes in a loop of its own.
    void everySqlServerTypeNameIsMapped();
    void fieldTypeToAdo_data();
    void fieldTypeToAdo();
};

// The three groups cover codes of the string set, codes of the date set and codes in neither; no
// row expects both flags.
void TestTypeMapping::adoTypeSets_data()
{
    QTest::addColumn<int>("adoType");
    QTest::addColumn<bool>("isString");
    QTest::addColumn<bool>("isDate");

    // 72 belongs to the strings here. It is the code that uuid and uniqueidentifier get in the
    // tables below, so such a column counts as a string.
    for (int code : {8, 72, 129, 130, 200, 201, 202, 203}) {
        QTest::addRow("string %d", code) << code << true << false;
    }
    // 7 is accepted next to 133, 134 and 135, the three codes that the MySQL and PostgreSQL rows
    // below expect for date, time and timestamp.
    for (int code : {7, 133, 134, 135}) {
        QTest::addRow("date %d", code) << code << false << true;
    }
    // 145 and 146, which SQL Server's time and datetimeoffset map to, are no dates for
    // isAdoDateType, and 141, the code for xml, is no string. Code that branches on the two sets
    // must deal with them separately.
    for (int code : {0, 2, 3, 5, 11, 12, 14, 131, 139, 141, 145, 146, 204, 205}) {
        QTest::addRow("other %d", code) << code << false << false;
    }
}

void TestTypeMapping::adoTypeSets()
{
    QFETCH(int, adoType);
    QFETCH(bool, isString);
    QFETCH(bool, isDate);
    // Both predicates are asked about the same code, so a string code added to the date set by
    // mistake fails too.
    QCOMPARE(isAdoStringType(adoType), isString);
    QCOMPARE(isAdoDateType(adoType), isDate);
}

// The wire code picks the family, and the unsigned flag, the binary flag and the length choose
// inside it. length is a qint64 because the long_blob and json rows use 4294967295, which a 32-bit
// int cannot hold.
void TestTypeMapping::mySqlWireTypeToAdo_data()
{
    QTest::addColumn<int>("wireType");
    QTest::addColumn<bool>("isUnsigned");
    QTest::addColumn<bool>("isBinary");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("expected");

    // Codes 0 and 246 are two wire forms of decimal and share one result.
    QTest::newRow("decimal") << 0 << false << false << qint64(10) << 131;
    QTest::newRow("newdecimal") << 246 << false << false << qint64(10) << 131;
    // The sign splits the integer types: code 1 gives 16 when signed and 17 when unsigned, code 2
    // gives 2 or 18, code 3 gives 3 or 19, and code 8 gives 20 or 21.
    QTest::newRow("tiny") << 1 << false << false << qint64(4) << 16;
    QTest::newRow("tiny unsigned") << 1 << true << false << qint64(3) << 17;
    QTest::newRow("short") << 2 << false << false << qint64(6) << 2;
    QTest::newRow("short unsigned") << 2 << true << false << qint64(5) << 18;
    QTest::newRow("long") << 3 << false << false << qint64(11) << 3;
    QTest::newRow("long unsigned") << 3 << true << false << qint64(10) << 19;
    // The 24-bit type has no ADO code of its own and takes the 32-bit ones, 3 and 19, the next
    // size that can hold it.
    QTest::newRow("int24") << 9 << false << false << qint64(9) << 3;
    QTest::newRow("int24 unsigned") << 9 << true << false << qint64(8) << 19;
    QTest::newRow("longlong") << 8 << false << false << qint64(20) << 20;
    QTest::newRow("longlong unsigned") << 8 << true << false << qint64(20) << 21;
    // Gives 18, the unsigned 16-bit code, although the flag passed in says signed.
    QTest::newRow("year ignores sign") << 13 << false << false << qint64(4) << 18;
    // Gives 3 here, while RemoteFieldToAdo below expects 200 for a bit column, so the two
    // functions cannot stand in for each other.
    QTest::newRow("bit") << 16 << false << false << qint64(1) << 3;
    QTest::newRow("float") << 4 << false << false << qint64(12) << 4;
    QTest::newRow("double unsigned flag ignored") << 5 << true << false << qint64(22) << 5;
    QTest::newRow("null") << 6 << false << false << qint64(0) << 12;
    // Codes 7, 12 and 14 all become 135, the code for a full timestamp; the plain date, 10, and
    // the plain time, 11, have results of their own.
    QTest::newRow("timestamp") << 7 << false << false << qint64(19) << 135;
    QTest::newRow("datetime") << 12 << false << false << qint64(19) << 135;
    QTest::newRow("newdate") << 14 << false << false << qint64(10) << 135;
    QTest::newRow("date") << 10 << false << false << qint64(10) << 133;
    QTest::newRow("time") << 11 << false << false << qint64(10) << 134;
    QTest::newRow("varchar short") << 15 << false << false << qint64(10) << 200;
    // The limit between the short and the long form lies at 255: length 255 gives 200 or, with the
    // binary flag, 204, and length 256 gives 201 or 205. A comparison off by one fails on one of
    // these four rows.
    QTest::newRow("var_string 255") << 253 << false << false << qint64(255) << 200;
    QTest::newRow("var_string 256") << 253 << false << false << qint64(256) << 201;
    QTest::newRow("var_string binary 255") << 253 << false << true << qint64(255) << 204;
    QTest::newRow("var_string binary 256") << 253 << false << true << qint64(256) << 205;
    // A length past 16 bits must not wrap round to a short column.
    QTest::newRow("var_string 65536") << 253 << false << false << qint64(65536) << 201;
    QTest::newRow("var_string binary 65792") << 253 << false << true << qint64(65792) << 205;
    // Fixed-length strings have their own pair, 129 for text and 128 for binary, so code 254 must
    // not share the branch of 253, where so short a text gives 200.
    QTest::newRow("string") << 254 << false << false << qint64(36) << 129;
    QTest::newRow("string binary") << 254 << false << true << qint64(16) << 128;
    // The blob codes stand for text columns as well, and the binary flag tells the two apart:
    // without it 249 gives 200, with it 204. The larger ones below give 201 and 205 in the same
    // way.
    QTest::newRow("tiny_blob") << 249 << false << false << qint64(255) << 200;
    QTest::newRow("tiny_blob binary") << 249 << false << true << qint64(255) << 204;
    QTest::newRow("medium_blob") << 250 << false << false << qint64(16777215) << 201;
    QTest::newRow("long_blob binary") << 251 << false << true << qint64(4294967295LL) << 205;
    QTest::newRow("blob") << 252 << false << false << qint64(65535) << 201;
    QTest::newRow("blob binary") << 252 << false << true << qint64(65535) << 205;
    QTest::newRow("json") << 245 << false << false << qint64(4294967295LL) << 201;
    QTest::newRow("enum") << 247 << false << false << qint64(6) << 200;
    QTest::newRow("set") << 248 << false << false << qint64(6) << 200;
    QTest::newRow("geometry") << 255 << false << false << qint64(0) << 200;
    // 17 and 244 lie next to the mapped codes 16 and 245; an unknown code gives 0.
    QTest::newRow("17 unknown") << 17 << false << false << qint64(0) << 0;
    QTest::newRow("244 unknown") << 244 << false << false << qint64(0) << 0;
    // Cut down to one byte, -1 would be 255 and come out as geometry's 200, and 256 would be 0 and
    // come out as decimal's 131. The two rows make sure the code is looked up at full width.
    QTest::newRow("negative") << -1 << false << false << qint64(0) << 0;
    QTest::newRow("256 outside") << 256 << false << false << qint64(0) << 0;
}

void TestTypeMapping::mySqlWireTypeToAdo()
{
    QFETCH(int, wireType);
    QFETCH(bool, isUnsigned);
    QFETCH(bool, isBinary);
    QFETCH(qint64, length);
    QFETCH(int, expected);
    QCOMPARE(MySqlWireTypeToAdo(wireType, isUnsigned, isBinary, length), expected);
}

// The name may be a declared type, a short wire name or the code itself written as text. 6 is the
// answer for a name that is not recognised, and MySqlWireTypeToAdo turns that code into 12.
void TestTypeMapping::mySqlTypeNameToWireType_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("expected");

    // Letter case does not matter, as TINYINT(1) and BLOB show. The integer names are found inside
    // longer text, so int(11), smallint(6) and bigint unsigned still resolve, and the more
    // specific ones must win over plain int: TINYINT(1) contains int too and would otherwise give
    // 3 instead of 1. A number written as text returns itself, except that 15 is folded into 253
    // and 14 is unknown.
    const QList<std::pair<const char*, int>> rows = {
        {"tinyint", 1},
        {"TINYINT(1)", 1},
        {"tiny", 1},
        {"1", 1},
        {"smallint(6)", 2},
        {"short", 2},
        {"2", 2},
        {"mediumint", 9},
        {"9", 9},
        {"bigint unsigned", 8},
        {"longlong", 8},
        {"8", 8},
        {"int(11)", 3},
        {"integer", 3},
        {"long", 3},
        {"3", 3},
        // "contains int" also catches a point: the rule is a substring test.
        {"point", 3},
        {"float", 4},
        {"4", 4},
        {"double", 5},
        {"real", 5},
        {"5", 5},
        {"decimal", 0},
        {"0", 0},
        {"246", 246},
        {"date", 10},
        {"10", 10},
        {"time", 11},
        {"11", 11},
        {"timestamp", 7},
        {"7", 7},
        {"datetime", 12},
        {"12", 12},
        {"year", 13},
        {"13", 13},
        {"char", 254},
        {"254", 254},
        {"json", 245},
        {"245", 245},
        {"geometry", 255},
        {"255", 255},
        {"varchar", 253},
        {"253", 253},
        {"15", 253},
        {"string", 253},
        {"enum", 247},
        {"247", 247},
        {"set", 248},
        {"248", 248},
        {"tinyblob", 249},
        {"tinytext", 249},
        {"249", 249},
        {"blob", 252},
        {"text", 252},
        {"252", 252},
        {"mediumblob", 250},
        {"mediumtext", 250},
        {"250", 250},
        {"longblob", 251},
        {"longtext", 251},
        {"251", 251},
        {"bit", 16},
        {"16", 16},
        {"BLOB", 252},
        // No exact match: the declared form with a length is unknown.
        {"varchar(50)", 6},
        {"char(10)", 6},
        {"decimal(10,2)", 6},
        {"", 6},
        {"14", 6},
        {"unknown", 6},
    };
    // The names pass through %s because they are data and not a format, and the empty name gets a
    // label so that its row can be picked out in the report.
    for (const auto& [name, code] : rows) {
        QTest::addRow("%s", *name ? name : "(empty)") << QString::fromLatin1(name) << code;
    }
}

void TestTypeMapping::mySqlTypeNameToWireType()
{
    QFETCH(QString, typeName);
    QFETCH(int, expected);
    QCOMPARE(MySqlTypeNameToWireType(typeName), expected);
}

// There is no binary flag here, so text and binary columns have to be told apart by the name. The
// results do not simply follow from chaining the two functions above: char gives 200 where wire
// code 254 gives 129, and geometry gives 0 where 255 gives 200.
void TestTypeMapping::remoteFieldToAdo_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("isUnsigned");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << "decimal" << qint64(12) << false << 131;
    QTest::newRow("246") << "246" << qint64(12) << false << 131;
    QTest::newRow("tinyint") << "tinyint" << qint64(4) << false << 16;
    QTest::newRow("tinyint unsigned") << "tinyint" << qint64(3) << true << 17;
    QTest::newRow("smallint") << "smallint" << qint64(6) << false << 2;
    QTest::newRow("smallint unsigned") << "smallint" << qint64(5) << true << 18;
    QTest::newRow("year") << "year" << qint64(4) << true << 18;
    QTest::newRow("int") << "int" << qint64(11) << false << 3;
    QTest::newRow("int unsigned") << "int" << qint64(10) << true << 19;
    QTest::newRow("mediumint unsigned") << "mediumint" << qint64(8) << true << 19;
    QTest::newRow("float") << "float" << qint64(12) << false << 4;
    QTest::newRow("real") << "real" << qint64(22) << false << 5;
    // varchar(50) is no known name, which makes the column 12, the same code that wire type 6 gets
    // above.
    QTest::newRow("unknown is null") << "varchar(50)" << qint64(50) << false << 12;
    QTest::newRow("bigint") << "bigint" << qint64(20) << false << 20;
    QTest::newRow("bigint unsigned") << "bigint" << qint64(20) << true << 21;
    QTest::newRow("date") << "date" << qint64(10) << false << 133;
    QTest::newRow("time") << "time" << qint64(10) << false << 134;
    QTest::newRow("timestamp") << "timestamp" << qint64(19) << false << 135;
    QTest::newRow("datetime") << "datetime" << qint64(19) << false << 135;
    // The size limit is the one of the wire types: 255 stays at 200 and 256 moves to 201.
    QTest::newRow("varchar 255") << "varchar" << qint64(255) << false << 200;
    QTest::newRow("varchar 256") << "varchar" << qint64(256) << false << 201;
    QTest::newRow("string 1000") << "string" << qint64(1000) << false << 201;
    QTest::newRow("char 36") << "char" << qint64(36) << false << 200;
    QTest::newRow("bit") << "bit" << qint64(1) << false << 200;
    QTest::newRow("enum") << "enum" << qint64(6) << false << 200;
    QTest::newRow("set") << "set" << qint64(6) << false << 200;
    // For text the size decides as well, not the name: size 255 gives 200 and size 256 gives 201.
    QTest::newRow("text 65535") << "text" << qint64(65535) << false << 201;
    QTest::newRow("text 255") << "text" << qint64(255) << false << 200;
    QTest::newRow("text 256") << "text" << qint64(256) << false << 201;
    QTest::newRow("tinytext") << "tinytext" << qint64(255) << false << 200;
    // A blob name gives 205 whatever the size: 255, 65535 and 10 all end there, and upper case
    // makes no difference.
    QTest::newRow("tinyblob") << "tinyblob" << qint64(255) << false << 205;
    QTest::newRow("blob") << "blob" << qint64(65535) << false << 205;
    QTest::newRow("LONGBLOB") << "LONGBLOB" << qint64(10) << false << 205;
    // Code 252 is what blob resolves to, but as a number it carries no blob name, so the size rule
    // applies and 10 gives 200.
    QTest::newRow("252 as code") << "252" << qint64(10) << false << 200;
    // json stays 201 even at size 10, so it must not fall under the size rule.
    QTest::newRow("json") << "json" << qint64(10) << false << 201;
    QTest::newRow("geometry") << "geometry" << qint64(0) << false << 0;
}

void TestTypeMapping::remoteFieldToAdo()
{
    QFETCH(QString, typeName);
    QFETCH(qint64, size);
    QFETCH(bool, isUnsigned);
    QFETCH(int, expected);
    QCOMPARE(RemoteFieldToAdo(typeName, size, isUnsigned), expected);
}

// Only the type name goes in, so the split between 200 and 201 rests on it alone: varchar and name
// are short, while text, citext and json are long.
void TestTypeMapping::pgTypeToAdo_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("expected");

    // Names are matched whole and without regard to case: Int4 is 3, but int2vector is 0 although
    // it contains int2. The array name _varchar takes the code of varchar. numeric and decimal
    // share 14 with money, unlike the 131 that decimals get in the other databases' tables. The
    // types with a time zone, timestamptz and timetz among them, are unmapped and give 0, while
    // the spelled-out forms without a time zone map like the short names.
    const QList<std::pair<const char*, int>> rows = {
        {"interval", 200},
        {"character varying", 200},
        {"varchar", 200},
        {"name", 200},
        {"bpchar", 200},
        {"_varchar", 200},
        {"inet", 200},
        {"macaddr", 200},
        {"char", 129},
        {"character", 129},
        {"text", 201},
        {"citext", 201},
        {"json", 201},
        {"jsonb", 201},
        {"bytea", 205},
        {"image", 205},
        {"blob", 205},
        {"bit", 3},
        {"varbit", 3},
        {"bit varying", 3},
        {"bool", 11},
        {"boolean", 11},
        {"date", 133},
        {"time", 134},
        {"time without time zone", 134},
        {"datetime", 135},
        {"timestamp without time zone", 135},
        {"timestamp", 135},
        {"integer", 3},
        {"int4", 3},
        {"Int4", 3},
        {"INT", 3},
        {"oid", 3},
        {"serial", 3},
        {"serial4", 3},
        {"smallint", 2},
        {"int2", 2},
        {"bigint", 20},
        {"int8", 20},
        {"bigserial", 20},
        {"float4", 4},
        {"real", 4},
        {"float8", 5},
        {"double precision", 5},
        {"money", 14},
        {"numeric", 14},
        {"decimal", 14},
        {"uuid", 72},
        {"xml", 141},
        {"timestamptz", 0},
        {"timetz", 0},
        {"int2vector", 0},
        {"timestamp with time zone", 0},
        {"", 0},
    };
    for (const auto& [name, code] : rows) {
        QTest::addRow("%s", *name ? name : "(empty)") << QString::fromLatin1(name) << code;
    }
}

void TestTypeMapping::pgTypeToAdo()
{
    QFETCH(QString, typeName);
    QFETCH(int, expected);
    QCOMPARE(PgTypeToAdo(typeName), expected);
}

// Precision and scale come next to the type because Oracle uses the one type NUMBER for integers
// and fractions alike. They travel as QVariant so that a column of the test table can hold either
// a number or no value.
void TestTypeMapping::oracleTypeToAdo_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QVariant>("precision"); // invalid: null in the catalogue
    QTest::addColumn<QVariant>("scale");
    QTest::addColumn<int>("expected");

    const QVariant null;
    QTest::newRow("VARCHAR2") << "VARCHAR2" << null << null << 202;
    QTest::newRow("NVARCHAR2") << "NVARCHAR2" << null << null << 202;
    // The digits in brackets vary from column to column, so the interval types cannot be compared
    // as whole strings.
    QTest::newRow("INTERVAL DAY TO SECOND") << "INTERVAL DAY(2) TO SECOND(6)" << null << null << 202;
    QTest::newRow("INTERVAL YEAR TO MONTH") << "INTERVAL YEAR(2) TO MONTH" << null << null << 202;
    // With neither precision nor scale the result is 139, a code apart from the 131 of the other
    // NUMBER rows that are no integers.
    QTest::newRow("NUMBER") << "NUMBER" << null << null << 139;
    // With scale 0 the precision picks the integer size: 4 digits reach 9999 and fit 16 bits, 5
    // digits reach 99999 and need 32, 9 digits reach 999999999 and still fit, and 10 digits go to
    // the 64-bit code 20. The rows sit on both sides of each step, and 38 digits give 20 as well.
    QTest::newRow("NUMBER(1,0)") << "NUMBER" << QVariant(1) << QVariant(0) << 2;
    QTest::newRow("NUMBER(4,0)") << "NUMBER" << QVariant(4) << QVariant(0) << 2;
    QTest::newRow("NUMBER(5,0)") << "NUMBER" << QVariant(5) << QVariant(0) << 3;
    QTest::newRow("NUMBER(9,0)") << "NUMBER" << QVariant(9) << QVariant(0) << 3;
    QTest::newRow("NUMBER(10,0)") << "NUMBER" << QVariant(10) << QVariant(0) << 20;
    QTest::newRow("NUMBER(38,0)") << "NUMBER" << QVariant(38) << QVariant(0) << 20;
    // The next five rows end at 131 because the scale is not zero, because one of the two values
    // is missing, or because the precision is 0. A null is therefore not the same as 0: null for
    // both gives 139, 0 for both gives 131.
    QTest::newRow("NUMBER(9,2)") << "NUMBER" << QVariant(9) << QVariant(2) << 131;
    QTest::newRow("NUMBER(*,0)") << "NUMBER" << null << QVariant(0) << 131;
    QTest::newRow("NUMBER(5) scale null") << "NUMBER" << QVariant(5) << null << 131;
    QTest::newRow("NUMBER precision 0") << "NUMBER" << QVariant(0) << QVariant(0) << 131;
    QTest::newRow("NUMBER(5,-2)") << "NUMBER" << QVariant(5) << QVariant(-2) << 131;
    // Oracle's DATE holds a time of day too, hence 135 and not the pure date code 133.
    QTest::newRow("DATE") << "DATE" << null << null << 135;
    // Neither the precision in brackets nor the zone suffix changes the result; a comparison with
    // the bare word TIMESTAMP would miss all three forms.
    QTest::newRow("TIMESTAMP(6)") << "TIMESTAMP(6)" << null << null << 135;
    QTest::newRow("TIMESTAMP WITH TIME ZONE") << "TIMESTAMP(6) WITH TIME ZONE" << null << null << 135;
    QTest::newRow("TIMESTAMP WITH LOCAL TIME ZONE")
        << "TIMESTAMP(6) WITH LOCAL TIME ZONE" << null << null << 135;
    QTest::newRow("RAW") << "RAW" << null << null << 204;
    // LONG RAW is binary and gives 205, while plain LONG is text and gives 203, so a check on the
    // leading word LONG alone would mix them up.
    QTest::newRow("LONG RAW") << "LONG RAW" << null << null << 205;
    QTest::newRow("BLOB") << "BLOB" << null << null << 205;
    QTest::newRow("BFILE") << "BFILE" << null << null << 205;
    QTest::newRow("CLOB") << "CLOB" << null << null << 203;
    QTest::newRow("NCLOB") << "NCLOB" << null << null << 203;
    QTest::newRow("LONG") << "LONG" << null << null << 203;
    // The precision of 126 must not send FLOAT through the NUMBER rule, where a null scale gives
    // 131.
    QTest::newRow("FLOAT") << "FLOAT" << QVariant(126) << null << 5;
    QTest::newRow("BINARY_DOUBLE") << "BINARY_DOUBLE" << null << null << 5;
    QTest::newRow("BINARY_FLOAT") << "BINARY_FLOAT" << null << null << 4;
    QTest::newRow("ROWID") << "ROWID" << null << null << 129;
    QTest::newRow("UROWID") << "UROWID" << null << null << 129;
    QTest::newRow("CHAR") << "CHAR" << null << null << 130;
    QTest::newRow("NCHAR") << "NCHAR" << null << null << 130;
    // Letter case counts in this mapping, unlike in the MySQL, PostgreSQL and SQL Server ones.
    QTest::newRow("lower case is not Oracle's") << "varchar2" << null << null << 0;
    QTest::newRow("XMLTYPE") << "XMLTYPE" << null << null << 0;
}

void TestTypeMapping::oracleTypeToAdo()
{
    QFETCH(QString, dataType);
    QFETCH(QVariant, precision);
    QFETCH(QVariant, scale);
    QFETCH(int, expected);
    // Turns an invalid QVariant into nullopt but keeps a real 0 as a value, since OracleTypeToAdo
    // answers the two differently.
    const auto optional = [](const QVariant& value) {
        return value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
    };
    QCOMPARE(OracleTypeToAdo(dataType, optional(precision), optional(scale)), expected);
}

void TestTypeMapping::sqlServerTypeToAdo_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("fieldType");
    QTest::addColumn<int>("expected");

    // plain leaves the type name in charge; the two memo types can turn varchar and nvarchar into
    // their long forms.
    const int plain = static_cast<int>(TFieldType::ftString);
    const int memo = static_cast<int>(TFieldType::ftMemo);
    const int wideMemo = static_cast<int>(TFieldType::ftWideMemo);
    // The first text labels the row and the second is the type name; they differ where a name
    // comes up again with another field type. The memo kind has to fit the character width:
    // varchar becomes 201 with ftMemo but stays 200 with ftWideMemo, and nvarchar becomes 203 with
    // ftWideMemo but stays 202 with ftMemo. varchar(50) and nvarchar(50) are accepted with their
    // length, while char(10) is not and gives 0.
    const QList<std::tuple<const char*, const char*, int, int>> rows = {
        {"bigint", "bigint", plain, 20},
        {"binary", "binary", plain, 128},
        {"varbinary", "varbinary", plain, 204},
        {"varbinary(max)", "varbinary(max)", plain, 204},
        {"bit", "bit", plain, 11},
        {"char", "char", plain, 129},
        {"varchar", "varchar", plain, 200},
        {"varchar(50)", "varchar(50)", plain, 200},
        {"varchar(max)", "varchar(max)", memo, 201},
        {"VARCHAR", "VARCHAR", memo, 201},
        {"varchar wide memo", "varchar", wideMemo, 200},
        {"date", "date", plain, 133},
        {"datetime", "datetime", plain, 135},
        {"datetime2", "datetime2", plain, 135},
        {"smalldatetime", "smalldatetime", plain, 135},
        {"datetimeoffset", "datetimeoffset", plain, 146},
        {"decimal", "decimal", plain, 131},
        {"numeric", "numeric", plain, 131},
        {"float", "float", plain, 5},
        {"real", "real", plain, 4},
        {"image", "image", plain, 205},
        {"int", "int", plain, 3},
        {"smallint", "smallint", plain, 2},
        {"tinyint", "tinyint", plain, 17},
        {"money", "money", plain, 6},
        {"smallmoney", "smallmoney", plain, 6},
        {"nchar", "nchar", plain, 130},
        {"ntext", "ntext", plain, 203},
        {"nvarchar", "nvarchar", plain, 202},
        {"nvarchar(50)", "nvarchar(50)", plain, 202},
        {"nvarchar(max)", "nvarchar(max)", wideMemo, 203},
        {"nvarchar memo", "nvarchar", memo, 202},
        {"text", "text", memo, 200},
        {"time", "time", plain, 145},
        {"timestamp", "timestamp", plain, 204},
        {"uniqueidentifier", "uniqueidentifier", plain, 72},
        {"sql_variant", "sql_variant", plain, 12},
        {"xml", "xml", plain, 141},
        {"hierarchyid", "hierarchyid", plain, 200},
        {"geography", "geography", plain, 200},
        {"geometry", "geometry", plain, 200},
        {"char(10)", "char(10)", plain, 0},
        {"sysname", "sysname", plain, 0},
        {"", "", plain, 0},
    };
    for (const auto& [label, name, fieldType, code] : rows) {
        QTest::addRow("%s", *label ? label : "(empty)") << QString::fromLatin1(name) << fieldType << code;
    }
}

void TestTypeMapping::sqlServerTypeToAdo()
{
    QFETCH(QString, typeName);
    QFETCH(int, fieldType);
    QFETCH(int, expected);
    QCOMPARE(SqlServerTypeToAdo(typeName, static_cast<TFieldType>(fieldType)), expected);
}

// 300 and 330 probe the values just beyond the named codes 301 and 329, and -301 makes sure the
// sign is not dropped. An unknown code gives an empty name and no error.
void TestTypeMapping::sqlServerTypeName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("301") << 301 << "bit";
    QTest::newRow("302") << 302 << "tinyint";
    QTest::newRow("304") << 304 << "int";
    QTest::newRow("306") << 306 << "decimal";
    QTest::newRow("311") << 311 << "datetime";
    QTest::newRow("315") << 315 << "datetime2";
    QTest::newRow("316") << 316 << "datetimeoffset";
    QTest::newRow("318") << 318 << "varchar";
    QTest::newRow("321") << 321 << "nvarchar";
    QTest::newRow("326") << 326 << "timestamp";
    QTest::newRow("327") << 327 << "uniqueidentifier";
    QTest::newRow("329") << 329 << "xml";
    QTest::newRow("300") << 300 << "";
    QTest::newRow("330") << 330 << "";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("-301") << -301 << "";
}

void TestTypeMapping::sqlServerTypeName()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(SqlServerTypeName(code), expected);
}

// Chains the two functions tested above over the range between the two header constants, so a name
// added without a mapping, or a range extended without a name, fails here.
void TestTypeMapping::everySqlServerTypeNameIsMapped()
{
    // The reader feeds the name of each code to the ADO mapping: none may fall through.
    for (int code = sqlServerTypeCodeFirst; code <= sqlServerTypeCodeLast; ++code) {
        const QString name = SqlServerTypeName(code);
        // Checked before the mapping because an empty name maps to 0 as well; this way the report
        // shows the code concerned and not a blank.
        QVERIFY2(!name.isEmpty(), qPrintable(QString::number(code)));
        // ftUnknown gives the mapping no memo hint, so the name alone has to be enough.
        QVERIFY2(SqlServerTypeToAdo(name, TFieldType::ftUnknown) != adEmpty, qPrintable(name));
    }
}

void TestTypeMapping::fieldTypeToAdo_data()
{
    QTest::addColumn<int>("fieldType");
    QTest::addColumn<int>("expected");

    using F = TFieldType;
    // Several field types share a code: ftBCD and ftFMTBcd go with ftCurrency to 6, and the
    // graphic, OLE and typed binary fields go with ftBlob to 205. ftFmtMemo belongs to that binary
    // group, unlike ftMemo with 201 and ftWideMemo with 203. The last eight rows pin types that
    // have no mapping and give 0, so mapping one of them later means changing its row too.
    const QList<std::tuple<const char*, F, int>> rows = {
        {"ftString", F::ftString, 200},
        {"ftSmallint", F::ftSmallint, 2},
        {"ftInteger", F::ftInteger, 3},
        {"ftAutoInc", F::ftAutoInc, 3},
        {"ftWord", F::ftWord, 18},
        {"ftBoolean", F::ftBoolean, 11},
        {"ftFloat", F::ftFloat, 5},
        {"ftCurrency", F::ftCurrency, 6},
        {"ftBCD", F::ftBCD, 6},
        {"ftFMTBcd", F::ftFMTBcd, 6},
        {"ftDate", F::ftDate, 133},
        {"ftTime", F::ftTime, 134},
        {"ftDateTime", F::ftDateTime, 135},
        {"ftBytes", F::ftBytes, 128},
        {"ftVarBytes", F::ftVarBytes, 204},
        {"ftBlob", F::ftBlob, 205},
        {"ftGraphic", F::ftGraphic, 205},
        {"ftFmtMemo", F::ftFmtMemo, 205},
        {"ftParadoxOle", F::ftParadoxOle, 205},
        {"ftDBaseOle", F::ftDBaseOle, 205},
        {"ftTypedBinary", F::ftTypedBinary, 205},
        {"ftMemo", F::ftMemo, 201},
        {"ftFixedChar", F::ftFixedChar, 129},
        {"ftWideString", F::ftWideString, 202},
        {"ftLargeint", F::ftLargeint, 20},
        {"ftVariant", F::ftVariant, 12},
        {"ftInterface", F::ftInterface, 13},
        {"ftIDispatch", F::ftIDispatch, 9},
        {"ftGuid", F::ftGuid, 72},
        {"ftFixedWideChar", F::ftFixedWideChar, 130},
        {"ftWideMemo", F::ftWideMemo, 203},
        {"ftUnknown", F::ftUnknown, 0},
        {"ftTimeStamp", F::ftTimeStamp, 0},
        {"ftTimeStampOffset", F::ftTimeStampOffset, 0},
        {"ftLongWord", F::ftLongWord, 0},
        {"ftShortint", F::ftShortint, 0},
        {"ftByte", F::ftByte, 0},
        {"ftExtended", F::ftExtended, 0},
        {"ftSingle", F::ftSingle, 0},
    };
    for (const auto& [name, fieldType, code] : rows) {
        // The value is stored as an int, the type its column was declared with; Qt Test checks the
        // two against each other at run time and would reject a TFieldType here.
        QTest::addRow("%s", name) << static_cast<int>(fieldType) << code;
    }
}

void TestTypeMapping::fieldTypeToAdo()
{
    QFETCH(int, fieldType);
    QFETCH(int, expected);
    QCOMPARE(FieldTypeToAdo(static_cast<TFieldType>(fieldType)), expected);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTypeMapping)
#include "tst_typemapping.moc"
