// The Oracle column reader on hand-written catalogue rows: every column,
// default, key, index, identity and trigger row below is written by hand
// (there is no Oracle client here), answered through the recording query
// runner, which also shows the statements and bind values the reader sends.

#include "schemareader/oraclecolumns.h"
#include "schemareader/schemareader.h"

#include "database/data/recordingqueryrunner.h"

#include <QRegularExpression>
#include <QTest>

using namespace orlenta;
using CallType = data::RecordingQueryRunner::CallType;

namespace {

// A column row of the catalogue: name, type, length, precision, scale, nullable.
struct CatalogueColumn
{
    // Aggregate initialised by position, so the field order is part of how the tests are written:
    // {"CODE", "VARCHAR2", 20} fills name, type and length and leaves precision and scale null and
    // the column nullable.
    QString name;
    QString type;
    int length = 22;
    // An invalid QVariant plays the part of a catalogue NULL and must not turn into 0. A NUMBER
    // with null precision is expected as 139 when the scale is null too, but as 131 when the scale
    // is 0.
    QVariant precision = QVariant();
    QVariant scale = QVariant();
    bool nullable = true;
};

// Builds the answer to the column query. Row order is column order, and an empty list gives a
// result with its column names but no rows.
data::QueryResult columnRows(const QString& table, const QList<CatalogueColumn>& columns)
{
    QList<QVariantList> rows;
    int position = 0;
    for (const CatalogueColumn& column : columns) {
        // The values go by position and must stay in step with the names passed to fromRows below.
        // DEFAULT_VALUE is left null, so a default that shows up in a result has to come from
        // defaultRows or from a trigger body.
        rows << QVariantList{QVariant(),    "SHOP",
                             table,         column.name,
                             ++position,    column.type,
                             column.length, column.precision,
                             column.scale,  column.nullable ? 1 : 0,
                             QVariant()};
    }
    return data::QueryResult::fromRows({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME",
                                        "COLUMN_POSITION", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION",
                                        "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"},
                                       rows);
}

// Unique index columns (index, column) in the metadata's shape.
data::QueryResult uniqueIndexRows(const QString& table, const QList<QStringList>& indexColumns)
{
    // One row per index column: {"UX_PAIR", "CODE"}, {"UX_PAIR", "NOTE"} describes a single index
    // over two columns. The position counts on across indexes, so a following {"UX_CODE", "CODE"}
    // gets position 3.
    QList<QVariantList> rows;
    int position = 0;
    for (const QStringList& entry : indexColumns) {
        // value() yields an empty string for a missing part instead of asserting. The closing 1
        // marks the row as unique; there is no way to describe a non-unique index here.
        rows << QVariantList{QVariant(),     "SHOP",         table,      QVariant(), "SHOP",
                             entry.value(0), entry.value(1), ++position, "ASC",      1};
    }
    return data::QueryResult::fromRows({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "INDEX_CATALOG",
                                        "INDEX_SCHEMA", "INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION",
                                        "SORT_ORDER", "UNIQUE"},
                                       rows);
}

// The order of the names becomes the key position, from 1 up, which
// twoColumnKeyIsNeverAutoIncrement expects to find again in pkField. An empty list stands for a
// table without a primary key.
data::QueryResult keyRows(const QString& table, const QStringList& columns)
{
    QList<QVariantList> rows;
    int position = 0;
    for (const QString& column : columns) {
        rows << QVariantList{table, column, ++position, "ENABLED", "SHOP"};
    }
    return data::QueryResult::fromRows({"TABLE_NAME", "COLUMN_NAME", "POSITION", "STATUS", "OWNER"}, rows);
}

// Takes pairs of column name and default text. A column without a default has no row here, which
// is different from a row holding an empty text. The text is passed on as written, trailing blanks
// included.
data::QueryResult defaultRows(const QList<QStringList>& defaults)
{
    QList<QVariantList> rows;
    for (const QStringList& entry : defaults) {
        rows << QVariantList{entry.value(0), entry.value(1)};
    }
    return data::QueryResult::fromRows({"COLUMN_NAME", "DATA_DEFAULT"}, rows);
}

// Takes pairs of trigger type and body. The other values are fixed, so the row says ORDERS even in
// a test whose table has another name.
data::QueryResult triggerRows(const QList<QStringList>& triggers)
{
    QList<QVariantList> rows;
    for (const QStringList& entry : triggers) {
        rows << QVariantList{"TRG", entry.value(0), "INSERT", "SHOP", "ORDERS", entry.value(1)};
    }
    return data::QueryResult::fromRows(
        {"TRIGGER_NAME", "TRIGGER_TYPE", "TRIGGERING_EVENT", "TABLE_OWNER", "TABLE_NAME", "TRIGGER_BODY"},
        rows);
}

// One row per identity column. No rows means that the table has no identity column, and the reader
// has to look for another source of generated values.
data::QueryResult identityRows(const QStringList& columns)
{
    QList<QVariantList> rows;
    for (const QString& column : columns) {
        rows << QVariantList{"SHOP", "ORDERS", column, "ALWAYS"};
    }
    return data::QueryResult::fromRows({"OWNER", "TABLE_NAME", "COLUMN_NAME", "GENERATION_TYPE"}, rows);
}

// Describes one table for answer(). Parts left empty are still answered, with results that have no
// rows, so a test sets just what it is about.
struct Catalogue
{
    QString table = QStringLiteral("ORDERS");
    QList<CatalogueColumn> columns;
    QStringList keys;
    // Pairs of index and column name. Their order matters, because the first unique index holding
    // a column decides whether it counts as unique.
    QList<QStringList> uniqueIndexes;
    // Pairs of column name and default text.
    QList<QStringList> defaults;
    QStringList identities;
    QList<QStringList> triggers; // type, body
    // Makes the trigger query fail instead of returning no rows; the trigger list is then not
    // used.
    bool triggersFail = false;
};

// Ties a canned result to a fragment of each statement the reader is expected to send. The
// fragments must follow the reader's SQL: reword a select list there and the match here goes with
// it. The rows are built at once, so the catalogue has to be filled before this call.
void answer(data::RecordingQueryRunner& runner, const Catalogue& catalogue)
{
    runner.answer(QStringLiteral("SELECT COLUMN_NAME, DATA_DEFAULT FROM SYS.ALL_TAB_COLUMNS"),
                  defaultRows(catalogue.defaults));
    runner.answer(QStringLiteral("FROM ALL_CONSTRAINTS CONS"), keyRows(catalogue.table, catalogue.keys));
    // Recognised by part of its select list, which the defaults query, also on the column
    // catalogue, does not contain.
    runner.answer(QStringLiteral("COLUMN_ID, DATA_TYPE"), columnRows(catalogue.table, catalogue.columns));
    runner.answer(QStringLiteral("FROM ALL_IND_COLUMNS"),
                  uniqueIndexRows(catalogue.table, catalogue.uniqueIndexes));
    // Registered whatever the server version, so in the tests for version 11 it is the reader's
    // own version check that keeps identity out, not a lack of data.
    runner.answer(QStringLiteral("ALL_TAB_IDENTITY_COLS"), identityRows(catalogue.identities));
    if (catalogue.triggersFail) {
        runner.fail(QStringLiteral("ALL_TRIGGERS"),
                    QStringLiteral("ORA-00942: table or view does not exist"));
    } else {
        runner.answer(QStringLiteral("ALL_TRIGGERS"), triggerRows(catalogue.triggers));
    }
}

// The schema equals the owner written into the rows above, and it is the owner value the tests
// expect among the bind values.
ColumnReaderSettings owner()
{
    ColumnReaderSettings settings;
    settings.schema = QStringLiteral("SHOP");
    settings.quoteChar = QLatin1Char('"');
    return settings;
}

// Returns a reference into the table, so the ColumnReadResult must outlive it. The name is
// compared exactly, letter case included. A missing column ends the whole test program through
// qFatal, which is why no return follows the loop.
const ColumnDescription& fieldOf(const TableDescription& table, const QString& name)
{
    for (const ColumnDescription& column : table.fields) {
        if (column.name == name) {
            return column;
        }
    }
    qFatal("no column %s", qPrintable(name));
}

// Replaces the generated table name by a known one, so that the CREATE and DROP statements can be
// compared as whole strings and the catalogue rows can carry the same name.
OracleReaderOptions fixedName()
{
    OracleReaderOptions options;
    options.temporaryTableName = [] { return QStringLiteral("TEMP_CUSTOM_VIEW_0A1B2C3D"); };
    return options;
}

// NUMBER(10,0) NOT NULL, shared by the tests that need a plausible generated key.
const CatalogueColumn idColumn{QStringLiteral("ID"), QStringLiteral("NUMBER"), 22, 10, 0, false};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. The catalogue tests build a runner of their own, so no
// recorded call or answer carries over from one to the next.
class TestOracleColumns : public QObject
{
    Q_OBJECT

private slots:
    void mapsTypes_data();
    void mapsTypes();
    void recognisesAutoIncrement_data();
    void recognisesAutoIncrement();
    void twoColumnKeyIsNeverAutoIncrement();
    void uniqueIsTheFirstUniqueIndexAlone_data();
    void uniqueIsTheFirstUniqueIndexAlone();
    void defaultsAndAttributes();
    void catalogueValuesAreBindVariables();
    void columnNameWithADoubleQuote();
    void customStatementThroughItsOwnTemporaryTable();
    void failedCreateDropsNothing();
    void laterFailureStillDrops();
    void temporaryNamesDiffer();
    void textBetween_data();
    void textBetween();
    void loadWithoutOracleClient();
};

// The rows cover the limits between type codes and names that contain one another. The length is
// what the catalogue reports and is expected back unchanged as the size.
void TestOracleColumns::mapsTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("precision");
    QTest::addColumn<QVariant>("scale");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("adoType");

    const QVariant none;
    // With scale 0 the precision picks the code: up to 4 digits gives 2, 5 to 9 gives 3, and 10
    // gives 20. The rows sit on both sides of each step, since an error by one would show just
    // there.
    QTest::newRow("NUMBER(4,0)") << "NUMBER" << QVariant(4) << QVariant(0) << 22 << 2;
    QTest::newRow("NUMBER(5,0)") << "NUMBER" << QVariant(5) << QVariant(0) << 22 << 3;
    QTest::newRow("NUMBER(9,0)") << "NUMBER" << QVariant(9) << QVariant(0) << 22 << 3;
    QTest::newRow("NUMBER(10,0)") << "NUMBER" << QVariant(10) << QVariant(0) << 22 << 20;
    // A scale other than 0 takes the column out of the whole-number codes, although 9 digits with
    // scale 0 would give 3.
    QTest::newRow("NUMBER(9,2)") << "NUMBER" << QVariant(9) << QVariant(2) << 22 << 131;
    QTest::newRow("NUMBER") << "NUMBER" << none << none << 22 << 139;
    QTest::newRow("NUMBER(*,0)") << "NUMBER" << none << QVariant(0) << 22 << 131;
    QTest::newRow("VARCHAR2(100)") << "VARCHAR2" << none << none << 100 << 202;
    // The catalogue length counts bytes, so 30 national characters at two bytes each arrive as 60.
    // The expected size stays 60 and is not turned back into characters.
    QTest::newRow("NVARCHAR2(30)") << "NVARCHAR2" << none << none << 60 << 202;
    QTest::newRow("CHAR(3)") << "CHAR" << none << none << 3 << 130;
    QTest::newRow("NCHAR(2)") << "NCHAR" << none << none << 4 << 130;
    QTest::newRow("DATE") << "DATE" << none << none << 7 << 135;
    // The catalogue puts the precision into the type name itself, so a comparison with the bare
    // word TIMESTAMP would not match. The two time zone forms below must end at the same code.
    QTest::newRow("TIMESTAMP(6)") << "TIMESTAMP(6)" << none << QVariant(6) << 11 << 135;
    QTest::newRow("TIMESTAMP WITH TIME ZONE")
        << "TIMESTAMP(6) WITH TIME ZONE" << none << QVariant(6) << 13 << 135;
    QTest::newRow("TIMESTAMP WITH LOCAL TIME ZONE")
        << "TIMESTAMP(6) WITH LOCAL TIME ZONE" << none << QVariant(6) << 11 << 135;
    // Intervals map to the same code as VARCHAR2, in spite of having a precision and a scale.
    QTest::newRow("INTERVAL DAY TO SECOND")
        << "INTERVAL DAY(2) TO SECOND(6)" << QVariant(2) << QVariant(6) << 11 << 202;
    QTest::newRow("RAW(16)") << "RAW" << none << none << 16 << 204;
    // RAW, LONG RAW and LONG share words but have three different codes: 204, 205 and 203. A loose
    // match on part of the name would mix them up.
    QTest::newRow("LONG RAW") << "LONG RAW" << none << none << 0 << 205;
    QTest::newRow("BLOB") << "BLOB" << none << none << 4000 << 205;
    QTest::newRow("BFILE") << "BFILE" << none << none << 530 << 205;
    QTest::newRow("CLOB") << "CLOB" << none << none << 4000 << 203;
    QTest::newRow("NCLOB") << "NCLOB" << none << none << 4000 << 203;
    QTest::newRow("LONG") << "LONG" << none << none << 0 << 203;
    // The precision of 126 is in binary digits, so FLOAT must be told by its name and not go
    // through the NUMBER rules.
    QTest::newRow("FLOAT") << "FLOAT" << QVariant(126) << none << 22 << 5;
    QTest::newRow("BINARY_DOUBLE") << "BINARY_DOUBLE" << none << none << 8 << 5;
    QTest::newRow("BINARY_FLOAT") << "BINARY_FLOAT" << none << none << 4 << 4;
    QTest::newRow("ROWID") << "ROWID" << none << none << 10 << 129;
    QTest::newRow("UROWID") << "UROWID" << none << none << 4000 << 129;
    // A type the mapping does not know gives 0, and the read as a whole still succeeds.
    QTest::newRow("XMLTYPE") << "XMLTYPE" << none << none << 2000 << 0;
}

void TestOracleColumns::mapsTypes()
{
    // The names and types must agree with the addColumn calls of the data slot; QFETCH stops the
    // test when they do not.
    QFETCH(QString, type);
    QFETCH(QVariant, precision);
    QFETCH(QVariant, scale);
    QFETCH(int, length);
    QFETCH(int, adoType);

    data::RecordingQueryRunner runner(data::DbKind::Oracle, QStringLiteral("19.0.0.0.0"));
    Catalogue catalogue;
    catalogue.columns = {{QStringLiteral("C"), type, length, precision, scale, true}};
    answer(runner, catalogue);

    // The empty third argument is the custom statement: without one, the named table is read
    // directly and no temporary table is made.
    const ColumnReadResult result = ReadOracleColumns(runner, QStringLiteral("ORDERS"), {}, owner());

    // Checked first because the lines below dereference result.table, which has a value to look at
    // only after a successful read.
    QVERIFY2(result.ok(), qPrintable(result.error));
    const ColumnDescription& column = result.table->fields.first();
    QCOMPARE(column.adoDataType, adoType);
    QCOMPARE(column.nativeDataType, adoType);
    // The type name comes back as the catalogue wrote it, so TIMESTAMP(6) keeps its brackets even
    // though its code is shared.
    QCOMPARE(column.dataTypeName, type);
    QCOMPARE(column.size, length);
}

// A single-column key can count as generated through an identity column, a sequence default or a
// trigger that fills it from a sequence. The rows try each source alone, then the cases that look
// alike but must not qualify.
void TestOracleColumns::recognisesAutoIncrement_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("identities");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QList<QStringList>>("triggers");
    QTest::addColumn<bool>("triggersFail");
    QTest::addColumn<bool>("autoIncrement");
    QTest::addColumn<QString>("defaultValue");

    const QString before = QStringLiteral("BEFORE EACH ROW");
    const QString compound = QStringLiteral("COMPOUND");
    QTest::newRow("identity column") << "19.3.0.0.0" << QStringList{"ID"} << QString() << QList<QStringList>()
                                     << false << true << QString();
    // The same identity row as above, but with a server version that has no identity columns: the
    // result must be false because the reader does not ask.
    QTest::newRow("identity unknown before version 12")
        << "11.2.0.4.0" << QStringList{"ID"} << QString() << QList<QStringList>() << false << false
        << QString();
    // The lower-case nextval, the quoted names and the trailing blank are all kept in the default
    // value while the sequence is still recognised.
    QTest::newRow("sequence default")
        << "12.1.0.2.0" << QStringList() << "\"SHOP\".\"ORDERS_SEQ\".nextval " << QList<QStringList>()
        << false << true << "\"SHOP\".\"ORDERS_SEQ\".nextval ";
    // A column default could not use a sequence before version 12, so the text is reported as an
    // ordinary default and the column is not generated.
    QTest::newRow("sequence default before version 12")
        << "11.2.0.4.0" << QStringList() << "ORDERS_SEQ.NEXTVAL" << QList<QStringList>() << false << false
        << "ORDERS_SEQ.NEXTVAL";
    // The sequence expression becomes the default value of the column: from ":NEW.ID :=
    // ORDERS_SEQ.NEXTVAL;" the reader is expected to take "ORDERS_SEQ.NEXTVAL", without the
    // semicolon. Triggers count for version 11 too.
    QTest::newRow("trigger assigning the sequence")
        << "11.2.0.4.0" << QStringList() << QString()
        << QList<QStringList>{{before, "BEGIN\n  :NEW.ID := ORDERS_SEQ.NEXTVAL;\nEND;"}} << false << true
        << "ORDERS_SEQ.NEXTVAL";
    // The body is in lower case while the catalogue says ID, so the match must ignore letter case.
    // The default value keeps the spelling of the body.
    QTest::newRow("trigger selecting into the column")
        << "19.3.0.0.0" << QStringList() << QString()
        << QList<QStringList>{{before, "BEGIN\n  SELECT orders_seq.nextval INTO :new.id FROM dual;\nEND;"}}
        << false << true << "orders_seq.nextval";
    QTest::newRow("trigger naming the column quoted")
        << "19.3.0.0.0" << QStringList() << QString()
        << QList<QStringList>{{before, "BEGIN :NEW.\"ID\" := S.NEXTVAL; END;"}} << false << true
        << "S.NEXTVAL";
    // A sequence in a trigger is not enough; it has to go into the key column. CODE gets the value
    // here and is not marked either, since it is not the key.
    QTest::newRow("trigger filling another column")
        << "19.3.0.0.0" << QStringList() << QString()
        << QList<QStringList>{{before, "BEGIN :NEW.CODE := CODE_SEQ.NEXTVAL; END;"}} << false << false
        << QString();
    // The search must go on after a trigger that fills another column. Stopping at the first body
    // would miss ID_SEQ.
    QTest::newRow("second trigger qualifies")
        << "19.3.0.0.0" << QStringList() << QString()
        << QList<QStringList>{{before, "BEGIN :NEW.CODE := CODE_SEQ.NEXTVAL; END;"},
                              {before, "BEGIN :NEW.ID := ID_SEQ.NEXTVAL; END;"}}
        << false << true << "ID_SEQ.NEXTVAL";
    QTest::newRow("compound trigger, before each row")
        << "19.3.0.0.0" << QStringList() << QString()
        << QList<QStringList>{{compound, "COMPOUND TRIGGER\nBEFORE EACH ROW IS\nBEGIN\n  :NEW.ID := "
                                         "ORDERS_SEQ.NEXTVAL;\nEND BEFORE EACH ROW;\nEND;"}}
        << false << true << "ORDERS_SEQ.NEXTVAL";
    // The assignment stands in the AFTER EACH ROW section, and the section before each row does
    // nothing. Searching the whole body would wrongly find ORDERS_SEQ, so just the right section
    // may be looked at.
    QTest::newRow("compound trigger, other section")
        << "19.3.0.0.0" << QStringList() << QString()
        << QList<QStringList>{{compound,
                               "COMPOUND TRIGGER\nBEFORE EACH ROW IS\nBEGIN\n  NULL;\nEND BEFORE EACH "
                               "ROW;\nAFTER EACH ROW IS\nBEGIN\n  :NEW.ID := ORDERS_SEQ.NEXTVAL;\nEND "
                               "AFTER EACH ROW;\nEND;"}}
        << false << false << QString();
    // Without access to the trigger catalogue the columns are still read: the test below expects
    // ok() here too, with the key simply not marked as generated.
    QTest::newRow("triggers not readable")
        << "19.3.0.0.0" << QStringList() << QString() << QList<QStringList>() << true << false << QString();
}

void TestOracleColumns::recognisesAutoIncrement()
{
    QFETCH(QString, version);
    QFETCH(QStringList, identities);
    QFETCH(QString, defaultText);
    QFETCH(QList<QStringList>, triggers);
    QFETCH(bool, triggersFail);
    QFETCH(bool, autoIncrement);
    QFETCH(QString, defaultValue);

    data::RecordingQueryRunner runner(data::DbKind::Oracle, version);
    Catalogue catalogue;
    catalogue.columns = {idColumn, {QStringLiteral("CODE"), QStringLiteral("VARCHAR2"), 20}};
    catalogue.keys = {QStringLiteral("ID")};
    catalogue.uniqueIndexes = {{QStringLiteral("PK_ORDERS"), QStringLiteral("ID")}};
    // An empty text means no default, so no row is made. A row with an empty text would be a
    // different catalogue answer.
    if (!defaultText.isEmpty()) {
        catalogue.defaults = {{QStringLiteral("ID"), defaultText}};
    }
    catalogue.identities = identities;
    catalogue.triggers = triggers;
    catalogue.triggersFail = triggersFail;
    answer(runner, catalogue);

    const ColumnReadResult result = ReadOracleColumns(runner, QStringLiteral("ORDERS"), {}, owner());

    QVERIFY2(result.ok(), qPrintable(result.error));
    const ColumnDescription& id = fieldOf(*result.table, "ID");
    QVERIFY(id.isPrimaryKey);
    QVERIFY(id.unique);
    QCOMPARE(id.autoIncrement, autoIncrement);
    // A generated column must not be written by the caller, so readOnly goes along with
    // autoIncrement.
    QCOMPARE(id.readOnly, autoIncrement);
    // NOT NULL, and updatable only when not generated.
    QCOMPARE(id.adoAttributes, autoIncrement ? 0 : 4);
    // toString() turns an invalid QVariant into an empty string, so the rows with an empty
    // expectation accept a column without a default.
    QCOMPARE(id.defaultValue.toString(), defaultValue);
    QCOMPARE(result.table->pkField, QStringLiteral("ID"));
    QVERIFY(!fieldOf(*result.table, "CODE").autoIncrement);
    // Exactly one identity query is expected from version 12 on. For the version 11 rows the
    // comparison below needs this to be false, which holds when the query was not sent.
    const bool identityAsked =
        runner.statements().filter(QStringLiteral("ALL_TAB_IDENTITY_COLS")).size() == 1;
    QCOMPARE(identityAsked, !version.startsWith(QLatin1String("11.")));
}

// Identity and trigger both point at ID here, and each would be enough for a single-column key.
// The second key column alone must switch the recognition off.
void TestOracleColumns::twoColumnKeyIsNeverAutoIncrement()
{
    data::RecordingQueryRunner runner(data::DbKind::Oracle, QStringLiteral("19.3.0.0.0"));
    Catalogue catalogue;
    catalogue.columns = {idColumn, {QStringLiteral("LINE"), QStringLiteral("NUMBER"), 22, 5, 0, false}};
    catalogue.keys = {QStringLiteral("ID"), QStringLiteral("LINE")};
    // Both rows name the same index, so the pair is unique but neither column is by itself.
    catalogue.uniqueIndexes = {{QStringLiteral("PK_LINES"), QStringLiteral("ID")},
                               {QStringLiteral("PK_LINES"), QStringLiteral("LINE")}};
    catalogue.identities = {QStringLiteral("ID")};
    catalogue.triggers = {
        {QStringLiteral("BEFORE EACH ROW"), QStringLiteral("BEGIN :NEW.ID := S.NEXTVAL; END;")}};
    answer(runner, catalogue);

    const ColumnReadResult result = ReadOracleColumns(runner, QStringLiteral("ORDERS"), {}, owner());

    QVERIFY2(result.ok(), qPrintable(result.error));
    // Key columns are joined by a comma without a blank, in key order.
    QCOMPARE(result.table->pkField, QStringLiteral("ID,LINE"));
    for (const char* name : {"ID", "LINE"}) {
        const ColumnDescription& column = fieldOf(*result.table, name);
        QVERIFY2(column.isPrimaryKey && !column.unique && !column.autoIncrement && !column.readOnly, name);
    }
}

// The first unique index that contains the column decides: the column is unique when it is the
// only column of that index. Later indexes do not change the answer.
void TestOracleColumns::uniqueIsTheFirstUniqueIndexAlone_data()
{
    QTest::addColumn<QList<QStringList>>("indexes");
    QTest::addColumn<bool>("codeUnique");

    QTest::newRow("alone") << QList<QStringList>{{"UX_CODE", "CODE"}} << true;
    // CODE is met first in UX_PAIR, together with NOTE, so it is not unique, although UX_CODE
    // holds it alone. The next row has the same indexes the other way round and expects true.
    QTest::newRow("first index has two columns")
        << QList<QStringList>{{"UX_PAIR", "CODE"}, {"UX_PAIR", "NOTE"}, {"UX_CODE", "CODE"}} << false;
    QTest::newRow("first index alone, a pair after")
        << QList<QStringList>{{"UX_CODE", "CODE"}, {"UX_PAIR", "CODE"}, {"UX_PAIR", "NOTE"}} << true;
    QTest::newRow("in no unique index") << QList<QStringList>{{"UX_NOTE", "NOTE"}} << false;
}

void TestOracleColumns::uniqueIsTheFirstUniqueIndexAlone()
{
    QFETCH(QList<QStringList>, indexes);
    QFETCH(bool, codeUnique);

    data::RecordingQueryRunner runner(data::DbKind::Oracle, QStringLiteral("19.3.0.0.0"));
    Catalogue catalogue;
    catalogue.columns = {{QStringLiteral("CODE"), QStringLiteral("VARCHAR2"), 20},
                         {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2"), 40}};
    catalogue.uniqueIndexes = indexes;
    answer(runner, catalogue);

    const ColumnReadResult result = ReadOracleColumns(runner, QStringLiteral("ORDERS"), {}, owner());

    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(fieldOf(*result.table, "CODE").unique, codeUnique);
}

void TestOracleColumns::defaultsAndAttributes()
{
    data::RecordingQueryRunner runner(data::DbKind::Oracle, QStringLiteral("19.3.0.0.0"));
    Catalogue catalogue;
    catalogue.columns = {
        {QStringLiteral("STATUS"), QStringLiteral("VARCHAR2"), 10, QVariant(), QVariant(), false},
        {QStringLiteral("PLACED"), QStringLiteral("DATE"), 7},
        {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2"), 40}};
    // The blank after 'NEW' belongs to the stored default text and must survive. NOTE has no
    // entry, so that a column without a default can be told from one with an empty default.
    catalogue.defaults = {{QStringLiteral("STATUS"), QStringLiteral("'NEW' ")},
                          {QStringLiteral("PLACED"), QStringLiteral("SYSDATE")}};
    answer(runner, catalogue);

    const ColumnReadResult result = ReadOracleColumns(runner, QStringLiteral("ORDERS"), {}, owner());

    QVERIFY2(result.ok(), qPrintable(result.error));
    const TableDescription& table = *result.table;
    QCOMPARE(table.tableType, QStringLiteral("TABLE"));
    QCOMPARE(table.name, QStringLiteral("ORDERS"));
    QCOMPARE(table.pkField, QString());
    const ColumnDescription& status = fieldOf(table, "STATUS");
    QCOMPARE(status.defaultValue, QVariant(QStringLiteral("'NEW' ")));
    QVERIFY(status.required);
    // A required column that can be written has 4 alone. The nullable PLACED below adds 32 and 64,
    // which makes 100.
    QCOMPARE(status.adoAttributes, 4);
    const ColumnDescription& placed = fieldOf(table, "PLACED");
    QCOMPARE(placed.defaultValue, QVariant(QStringLiteral("SYSDATE")));
    QVERIFY(!placed.required);
    QCOMPARE(placed.adoAttributes, 4 | 32 | 64);
    // No row in the defaults: no default at all.
    QVERIFY(!fieldOf(table, "NOTE").defaultValue.isValid());
}

// Uses names with apostrophes and double quotes, which would break or change a statement if pasted
// into it, and then looks at each recorded call to see that they travel as bind values.
void TestOracleColumns::catalogueValuesAreBindVariables()
{
    data::RecordingQueryRunner runner(data::DbKind::Oracle, QStringLiteral("19.3.0.0.0"));
    Catalogue catalogue;
    catalogue.table = QStringLiteral("O'Brien \"x\"");
    catalogue.columns = {{QStringLiteral("IT'S"), QStringLiteral("NUMBER"), 22, 10, 0, false},
                         {QStringLiteral("B"), QStringLiteral("NUMBER"), 22, 10, 0, true}};
    catalogue.keys = {QStringLiteral("IT'S")};
    catalogue.uniqueIndexes = {{QStringLiteral("PK'X"), QStringLiteral("IT'S")}};
    // The trigger has to name this column in double quotes because of its apostrophe, and the
    // reader must still match it with the bare name IT'S from the catalogue.
    catalogue.triggers = {
        {QStringLiteral("BEFORE EACH ROW"), QStringLiteral("BEGIN :NEW.\"IT'S\" := Q.NEXTVAL; END;")}};
    answer(runner, catalogue);

    const ColumnReadResult result = ReadOracleColumns(runner, catalogue.table, {}, owner());

    QVERIFY2(result.ok(), qPrintable(result.error));
    const ColumnDescription& key = fieldOf(*result.table, "IT'S");
    QVERIFY(key.isPrimaryKey);
    QVERIFY(key.unique);
    QVERIFY(key.autoIncrement);
    QCOMPARE(result.table->pkField, QStringLiteral("IT'S"));
    // The order matters: the statements checked against this list bind the table first and the
    // owner second.
    const QVariantList tableAndOwner{catalogue.table, QStringLiteral("SHOP")};
    int bound = 0;
    for (const auto& call : runner.calls()) {
        QVERIFY2(!call.sql.contains(QLatin1String("O'Brien")) && !call.sql.contains(QLatin1String("SHOP")),
                 qPrintable(call.sql));
        // These four statements must bind exactly the table and the owner, with nothing else. The
        // two catalogue queries in the other branch may have further parameters, so they are
        // checked just for containing both values.
        if (call.sql.contains(QLatin1String("SYS.ALL_TAB_COLUMNS")) ||
            call.sql.contains(QLatin1String("ALL_CONSTRAINTS")) ||
            call.sql.contains(QLatin1String("ALL_TAB_IDENTITY_COLS")) ||
            call.sql.contains(QLatin1String("ALL_TRIGGERS"))) {
            QCOMPARE(call.params, tableAndOwner);
            QVERIFY(call.sql.contains(QLatin1String("TABLE_NAME = ?")));
            ++bound;
        } else {
            // The column and index catalogue: the owner and the exact name.
            QVERIFY2(call.params.contains(QStringLiteral("SHOP")), qPrintable(call.sql));
            QVERIFY2(call.params.contains(catalogue.table), qPrintable(call.sql));
            ++bound;
        }
    }
    // Columns, indexes, keys, defaults, identity and triggers make six calls. The count also keeps
    // the loop from passing on an empty call list, and it shows when a query is added or repeated.
    QCOMPARE(bound, 6);
}

void TestOracleColumns::columnNameWithADoubleQuote()
{
    // A trigger names such a column with the quote doubled; the catalogue rows
    // carry it bare, and it must still be found as key, default and sequence target.
    data::RecordingQueryRunner runner(data::DbKind::Oracle, QStringLiteral("19.3.0.0.0"));
    Catalogue catalogue;
    catalogue.columns = {{QStringLiteral("SAY \"HI\""), QStringLiteral("NUMBER"), 22, 10, 0, false},
                         {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2"), 20}};
    catalogue.keys = {QStringLiteral("SAY \"HI\"")};
    catalogue.uniqueIndexes = {{QStringLiteral("PK_ORDERS"), QStringLiteral("SAY \"HI\"")}};
    // Double quotes inside a default are plain text. Whatever is done to quotes in column names
    // must leave this value as it is.
    catalogue.defaults = {{QStringLiteral("NOTE"), QStringLiteral("'say \"hi\"' ")}};
    // In PL/SQL the name SAY "HI" is written "SAY ""HI""": an opening quote, the inner quotes
    // doubled, and a closing quote. The last three quotes are therefore one doubled quote and the
    // end of the name.
    catalogue.triggers = {{QStringLiteral("BEFORE EACH ROW"),
                           QStringLiteral("BEGIN :NEW.\"SAY \"\"HI\"\"\" := Q.NEXTVAL; END;")}};
    answer(runner, catalogue);

    const ColumnReadResult result = ReadOracleColumns(runner, catalogue.table, {}, owner());

    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.table->fields.size(), 2);
    const ColumnDescription& key = fieldOf(*result.table, QStringLiteral("SAY \"HI\""));
    QVERIFY(key.isPrimaryKey);
    QVERIFY(key.unique);
    QVERIFY(key.autoIncrement);
    QCOMPARE(key.defaultValue, QVariant(QStringLiteral("Q.NEXTVAL")));
    QCOMPARE(result.table->pkField, QStringLiteral("SAY \"HI\""));
    const ColumnDescription& note = fieldOf(*result.table, QStringLiteral("NOTE"));
    QVERIFY(!note.autoIncrement);
    QVERIFY(!note.isPrimaryKey);
    QCOMPARE(note.defaultValue, QVariant(QStringLiteral("'say \"hi\"' ")));
}

// A custom statement has no catalogue rows of its own, so the reader creates a temporary table
// from it, reads that table's columns and drops it again. The test follows this order through the
// recorded statements.
void TestOracleColumns::customStatementThroughItsOwnTemporaryTable()
{
    data::RecordingQueryRunner runner(data::DbKind::Oracle, QStringLiteral("19.3.0.0.0"));
    runner.answerExecute(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE"), 0);
    runner.answerExecute(QStringLiteral("DROP TABLE"), 0);
    // The session schema differs on purpose from the SHOP of owner(), so the check at the end can
    // tell which of the two was used for the lookup.
    runner.answer(QStringLiteral("SYS_CONTEXT"), data::QueryResult::fromRows({"SCHEMA"}, {{"APP_USER"}}));
    Catalogue catalogue;
    // Must be the name that fixedName() returns, since that is the table the reader looks up after
    // creating it.
    catalogue.table = QStringLiteral("TEMP_CUSTOM_VIEW_0A1B2C3D");
    catalogue.columns = {{QStringLiteral("ID"), QStringLiteral("NUMBER"), 22, 10, 0, false},
                         {QStringLiteral("TOTAL"), QStringLiteral("NUMBER"), 22, 12, 2, true}};
    answer(runner, catalogue);

    const ColumnReadResult result = ReadOracleColumns(
        runner, QStringLiteral("Big Orders"),
        QStringLiteral("SELECT id, total\nFROM orders WHERE total > 100;"), owner(), fixedName());

    QVERIFY2(result.ok(), qPrintable(result.error));
    // The caller gets back the name it asked for, blank included; the temporary name must not show
    // in the result.
    QCOMPARE(result.table->name, QStringLiteral("Big Orders"));
    QCOMPARE(result.table->tableType, QStringLiteral("CUSTOMVIEW"));
    QCOMPARE(result.table->fields.size(), 2);
    const QStringList statements = runner.statements();
    // The final semicolon of the custom statement is gone, as Oracle does not accept one inside a
    // statement sent by a client, while the line break within it is kept.
    QCOMPARE(statements.first(),
             QStringLiteral("CREATE GLOBAL TEMPORARY TABLE TEMP_CUSTOM_VIEW_0A1B2C3D ON COMMIT "
                            "DELETE ROWS AS SELECT id, total\nFROM orders WHERE total > 100"));
    QCOMPARE(statements.last(), QStringLiteral("DROP TABLE TEMP_CUSTOM_VIEW_0A1B2C3D"));
    // An underscore is a word character, so \b does not match before the suffix. The pattern finds
    // just the bare name, which must not be used because separate reads would then share one
    // table.
    QCOMPARE(statements.filter(QRegularExpression(QStringLiteral("TEMP_CUSTOM_VIEW\\b"))).size(), 0);
    // The table is looked up where the session created it.
    for (const auto& call : runner.calls()) {
        if (call.sql.contains(QLatin1String("SYS.ALL_TAB_COLUMNS"))) {
            QCOMPARE(call.params,
                     (QVariantList{QStringLiteral("TEMP_CUSTOM_VIEW_0A1B2C3D"), QStringLiteral("APP_USER")}));
        }
    }
}

void TestOracleColumns::failedCreateDropsNothing()
{
    data::RecordingQueryRunner runner(data::DbKind::Oracle, QStringLiteral("19.3.0.0.0"));
    runner.fail(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE"),
                QStringLiteral("ORA-00942: table or view does not exist"));
    // Answered although it must not be sent: a DROP would then be recorded as a normal call and be
    // caught by the two checks at the end.
    runner.answerExecute(QStringLiteral("DROP TABLE"), 0);

    const ColumnReadResult result = ReadOracleColumns(
        runner, QStringLiteral("cv"), QStringLiteral("SELECT * FROM nowhere"), owner(), fixedName());

    QVERIFY(!result.ok());
    // The server's message reaches the caller unchanged.
    QCOMPARE(result.error, QStringLiteral("ORA-00942: table or view does not exist"));
    // The CREATE is the single call: after its failure there is nothing to look up and nothing to
    // drop.
    QCOMPARE(runner.calls().size(), 1);
    QVERIFY(runner.statements().filter(QStringLiteral("DROP")).isEmpty());
}

// Once the CREATE has succeeded, the table has to be dropped however the read ends, or each failed
// read would leave one behind in the schema.
void TestOracleColumns::laterFailureStillDrops()
{
    data::RecordingQueryRunner runner(data::DbKind::Oracle, QStringLiteral("19.3.0.0.0"));
    runner.answerExecute(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE"), 0);
    runner.answerExecute(QStringLiteral("DROP TABLE"), 0);
    runner.answer(QStringLiteral("SYS_CONTEXT"), data::QueryResult::fromRows({"SCHEMA"}, {{"SHOP"}}));
    runner.fail(QStringLiteral("SELECT COLUMN_NAME, DATA_DEFAULT"),
                QStringLiteral("ORA-01031: insufficient privileges"));

    const ColumnReadResult result = ReadOracleColumns(
        runner, QStringLiteral("cv"), QStringLiteral("SELECT 1 AS x FROM dual"), owner(), fixedName());

    QVERIFY(!result.ok());
    // The first error is the one reported. The DROP that follows succeeds and must not clear it.
    QCOMPARE(result.error, QStringLiteral("ORA-01031: insufficient privileges"));
    QCOMPARE(runner.statements().last(), QStringLiteral("DROP TABLE TEMP_CUSTOM_VIEW_0A1B2C3D"));
}

// The definition of a global temporary table is visible to other sessions of the schema, so two
// reads with the same name would collide. Hence a fresh suffix for each call.
void TestOracleColumns::temporaryNamesDiffer()
{
    const QString first = temporaryCustomViewName();
    const QString second = temporaryCustomViewName();
    QVERIFY(QRegularExpression(QStringLiteral("^TEMP_CUSTOM_VIEW_[0-9A-F]{8}$")).match(first).hasMatch());
    // Older Oracle versions limit identifiers to 30 bytes. The prefix has 17 characters and the
    // suffix 8, which makes 25.
    QVERIFY(first.size() <= 30);
    QVERIFY(first != second);
}

void TestOracleColumns::textBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("between");

    // The opening marker is part of the result and the closing one is not; the blank before the
    // closing marker stays.
    QTest::newRow("both") << "x BEFORE EACH ROW IS a END BEFORE EACH ROW y"
                          << "BEFORE EACH ROW IS a ";
    // The closing marker contains BEFORE EACH ROW but not the IS after it, so it must not be taken
    // for an opening.
    QTest::newRow("no opening") << "x END BEFORE EACH ROW"
                                << "";
    QTest::newRow("no closing") << "BEFORE EACH ROW IS a"
                                << "";
    // The closing marker is at position 0 and the opening at 20. This order must give an empty
    // text and not a negative length.
    QTest::newRow("closing first") << "END BEFORE EACH ROW BEFORE EACH ROW IS"
                                   << "";
    // The lower-case opening is not found, unlike the sequence and column names in trigger bodies,
    // which are recognised in either case.
    QTest::newRow("letter case counts") << "before each row is a END BEFORE EACH ROW"
                                        << "";
}

void TestOracleColumns::textBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, between);
    // The markers are the ones around the section before each row in the compound trigger bodies
    // above.
    QCOMPARE(TextBetween(text, QStringLiteral("BEFORE EACH ROW IS"), QStringLiteral("END BEFORE EACH ROW")),
             between);
}

// Goes through SchemaReader without a recording runner. A failed load is expected to leave a
// message in Error() and no tables, not to throw or end the process.
void TestOracleColumns::loadWithoutOracleClient()
{
    SchemaReader reader;
    reader.setServerType(QStringLiteral("Oracle"));
    reader.LoadDb(QStringLiteral("db1"), QStringLiteral("SCOTT"), QStringLiteral("scott"),
                  QStringLiteral("tiger"), 0, QStringLiteral("Direct"), {}, {}, {});

    QVERIFY2(reader.Error().contains(QLatin1String("no Oracle client"), Qt::CaseInsensitive),
             qPrintable(reader.Error()));
    // The error text may be shown or logged, so it must not repeat the password given to LoadDb.
    QVERIFY(!reader.Error().contains(QLatin1String("tiger")));
    QCOMPARE(reader.TableCount(), 0);
}

// The guiless main creates a QCoreApplication and needs no display. The moc include after it is
// required because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestOracleColumns)
#include "tst_oraclecolumns.moc"
