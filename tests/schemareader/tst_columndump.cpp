// The columns the schema reader returns for one table of each kind with a
// column of every type, for the key cases and for custom statements, printed by
// columndump and compared with the expected files in tests/data/schemareader,
// which were written by hand from the mapping rules. Each case runs twice: with
// the column readers called directly, and through COM as the engine reads
// (the library registered here, vySQL created by class id, LoadDb, GetTable,
// GetView).

#include "odbcsources.h"
#include "orlentatestsupport.h"
#include "schemareader/core/typemapping.h"
#include "schemareader/schemareader.h"
#include "scratchdatabase.h"
#include "testservers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The SQLite tables behind sqlite(), and the base of the SQLite and ODBC over SQLite rows of the
// whole schema test, so a change to a column here also needs its expected file changed. In kinds,
// unique_col is unique on its own while c1 and c2 are unique as a pair, which makes neither of
// them unique alone. In SQLite, INTEGER PRIMARY KEY makes plain_key.id an alias of the rowid, but
// the added DESC in desc_key does not. A doubled quote inside a quoted identifier stands for one
// quote, so the sixth table's name includes its quotes.
const QStringList sqliteSchema{
    QStringLiteral("CREATE TABLE kinds (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                   "int_col INT NOT NULL DEFAULT 0, integer_col INTEGER, small_col SMALLINT, big_col BIGINT, "
                   "real_col REAL DEFAULT 1.5, double_col DOUBLE, float_col FLOAT, numeric_col NUMERIC, "
                   "decimal_col DECIMAL(10,2), money_col MONEY, bool_col BOOLEAN DEFAULT 1, date_col DATE, "
                   "time_col TIME, datetime_col DATETIME DEFAULT CURRENT_TIMESTAMP, timestamp_col TIMESTAMP, "
                   "char_col CHAR(5), nchar_col NCHAR(3), varchar_col VARCHAR(40) DEFAULT 'it''s', "
                   "nvarchar_col NVARCHAR(20), text_col TEXT NOT NULL DEFAULT '', clob_col CLOB, "
                   "blob_col BLOB, guid_col GUID, untyped_col, unique_col TEXT UNIQUE, c1 INT, c2 INT, "
                   "UNIQUE (c1, c2))"),
    QStringLiteral("CREATE TABLE plain_key (id INTEGER PRIMARY KEY, v TEXT)"),
    QStringLiteral("CREATE TABLE desc_key (id INTEGER PRIMARY KEY DESC, v TEXT)"),
    QStringLiteral("CREATE TABLE pairs (a TEXT, b INT, PRIMARY KEY (a, b))"),
    // Two tables whose names differ only by the quotes that belong to one of them.
    QStringLiteral("CREATE TABLE quoted (plain_a INT)"),
    QStringLiteral("CREATE TABLE \"\"\"quoted\"\"\" (other_b TEXT, other_c INT)"),
    QStringLiteral("CREATE TABLE generated (id INTEGER PRIMARY KEY, price REAL NOT NULL DEFAULT 1, qty INT, "
                   "total REAL GENERATED ALWAYS AS (price * qty) VIRTUAL, "
                   "label TEXT NOT NULL GENERATED ALWAYS AS ('n' || id) STORED)"),
};

// The values of enum_col and set_col hold a comma, doubled apostrophes and double quotes, so
// splitting the type text at every comma or quote would give wrong values: 'a,b' is one value and
// 'it''s' is it's. The character set is fixed for each table, because lengths in bytes depend on
// it: a utf8mb4 character takes up to four bytes. customers and orders must stay for the
// order_totals view that the whole schema test adds.
const QStringList mariaDbSchema{
    QStringLiteral(
        "CREATE TABLE kinds (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
        "tiny_col TINYINT NOT NULL DEFAULT 0, utiny_col TINYINT UNSIGNED, small_col SMALLINT DEFAULT -1, "
        "medium_col MEDIUMINT, big_col BIGINT UNSIGNED, zero_col INT(6) UNSIGNED ZEROFILL, "
        "float_col FLOAT, double_col DOUBLE DEFAULT 2.5, decimal_col DECIMAL(12,3) DEFAULT 1.250, "
        "bit_col BIT(4) DEFAULT b'1010', year_col YEAR, date_col DATE DEFAULT '2020-01-31', "
        "time_col TIME, datetime_col DATETIME DEFAULT CURRENT_TIMESTAMP, timestamp_col TIMESTAMP NULL, "
        "char_col CHAR(10) DEFAULT 'ab\"c', varchar_col VARCHAR(300) NOT NULL DEFAULT 'it''s', "
        "short_varchar VARCHAR(255), bin_collation VARCHAR(20) COLLATE utf8mb4_bin, "
        "binary_col BINARY(16), varbinary_col VARBINARY(100), tinytext_col TINYTEXT, text_col TEXT, "
        "mediumtext_col MEDIUMTEXT, longtext_col LONGTEXT, tinyblob_col TINYBLOB, blob_col BLOB, "
        "mediumblob_col MEDIUMBLOB, longblob_col LONGBLOB, json_col JSON, "
        "enum_col ENUM('small','it''s','a,b','say \"hi\"') NOT NULL DEFAULT 'small', "
        "set_col SET('x','y''z') DEFAULT 'x', unique_col VARCHAR(50) UNIQUE, geometry_col GEOMETRY) "
        "CHARACTER SET utf8mb4"),
    QStringLiteral(
        "CREATE TABLE pairs (a INT NOT NULL, b VARCHAR(10) NOT NULL, note VARCHAR(10) DEFAULT 'n/a', "
        "PRIMARY KEY (a, b)) CHARACTER SET utf8mb4"),
    QStringLiteral(
        "CREATE TABLE tokens (id CHAR(36) NOT NULL DEFAULT uuid(), label VARCHAR(20), PRIMARY KEY (id)) "
        "CHARACTER SET utf8mb4"),
    QStringLiteral("CREATE TABLE customers (id INT AUTO_INCREMENT PRIMARY KEY, "
                   "name VARCHAR(60) NOT NULL DEFAULT 'anon') CHARACTER SET utf8mb4"),
    QStringLiteral("CREATE TABLE orders (id INT AUTO_INCREMENT PRIMARY KEY, customer_id INT NOT NULL, "
                   "total DECIMAL(10,2) NOT NULL DEFAULT 0.00) CHARACTER SET utf8mb4"),
    QStringLiteral("CREATE TABLE generated (id INT AUTO_INCREMENT PRIMARY KEY, "
                   "price DECIMAL(10,2) NOT NULL DEFAULT 1, qty INT, "
                   "total DECIMAL(12,2) AS (price * qty) VIRTUAL, "
                   "label VARCHAR(20) AS (CONCAT('n', qty)) STORED, "
                   "placed DATETIME DEFAULT CURRENT_TIMESTAMP) CHARACTER SET utf8mb4"),
};

// The order matters: citext must exist before kinds uses it as a column type, each schema before
// its tables, and measures before its partition measures_eu. The two rows put in north.pairs leave
// note out, so both get the default 'n/a', and postgreSqlStatementChangesNothing() checks for
// exactly these rows afterwards.
const QStringList postgresSchema{
    QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
    QStringLiteral(
        "CREATE TABLE public.kinds (id serial PRIMARY KEY, small_col smallint DEFAULT 1, "
        "int_col integer NOT NULL DEFAULT 0, big_col bigint, real_col real, "
        "double_col double precision DEFAULT 1.5, numeric_col numeric(12,4) DEFAULT 0, "
        "plain_numeric numeric, money_col money, bool_col boolean DEFAULT true, "
        "char_col char(5) DEFAULT 'ab', varchar_col varchar(40) DEFAULT 'it''s', "
        "text_col text DEFAULT 'x', citext_col citext, bytea_col bytea, "
        "date_col date DEFAULT CURRENT_DATE, time_col time, timestamp_col timestamp DEFAULT now(), "
        "timestamptz_col timestamptz, interval_col interval, uuid_col uuid UNIQUE, json_col json, "
        "jsonb_col jsonb, xml_col xml, bit_col bit(8), varbit_col bit varying(16), inet_col inet, "
        "int_array integer[])"),
    // Two tables of one name in two schemas, with different keys and defaults.
    QStringLiteral("CREATE SCHEMA north"),
    QStringLiteral("CREATE SCHEMA south"),
    QStringLiteral("CREATE TABLE north.same (id serial PRIMARY KEY, label varchar(10) DEFAULT 'first')"),
    QStringLiteral("CREATE TABLE south.same (code text PRIMARY KEY, label varchar(20) DEFAULT 'second', "
                   "id int UNIQUE)"),
    QStringLiteral("CREATE TABLE north.ident (id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                   "always_id int GENERATED ALWAYS AS IDENTITY, label text)"),
    QStringLiteral("CREATE TABLE north.pairs (a int, b text, note text DEFAULT 'n/a', PRIMARY KEY (a, b))"),
    QStringLiteral("INSERT INTO north.pairs (a, b) VALUES (1, 'one'), (2, 'two')"),
    QStringLiteral("CREATE TABLE north.measures (id int NOT NULL, region text NOT NULL, v int DEFAULT 5, "
                   "PRIMARY KEY (id, region)) PARTITION BY LIST (region)"),
    QStringLiteral("CREATE TABLE north.measures_eu PARTITION OF north.measures FOR VALUES IN ('eu')"),
    QStringLiteral(
        "CREATE TABLE north.generated (id serial PRIMARY KEY, price numeric(10,2) NOT NULL DEFAULT 1, "
        "qty int, total numeric(12,2) GENERATED ALWAYS AS (price * qty) STORED, "
        "label text NOT NULL GENERATED ALWAYS AS ('n' || id) STORED)"),
};

// With TAVRIN_SOURCE_DIR unset the path becomes relative to the working directory. initTestCase()
// stops the run in that case, so the tests can use the result without checking it.
QString dataFile(const QString& name)
{
    return QDir(qEnvironmentVariable("TAVRIN_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/data/schemareader/") + name);
}

// A file that cannot be opened comes back as a single line with its path. The caller's comparison
// then fails and shows the reason, with no separate error path. Blank lines are dropped here and
// in runColumnDump() alike, so they do not count in a comparison.
QStringList expectedLines(const QString& file, const QString& citextOid)
{
    QFile expected(dataFile(file));
    if (!expected.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("cannot read ") + expected.fileName()};
    }
    QString text = QString::fromUtf8(expected.readAll());
    // The identifier differs from one database to the next, so the expected file holds a
    // placeholder: with an identifier of 16390, "<citext>" is compared as "16390". The SQLite and
    // MariaDB tests pass an empty string, which would simply remove the placeholder.
    text.replace(QLatin1String("<citext>"), citextOid);
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The exit code stays at -1 when the tool is stopped for taking too long or ends by a crash. The
// cases expect 0 or 2, so such a run cannot match any of them.
struct DumpOutput
{
    QStringList lines;
    int exitCode = -1;
    QString errors;
};

// Runs the tool to its end and collects what it wrote. The password is handed over in the child's
// environment and is not part of the arguments. For SQLite it is empty.
DumpOutput runColumnDump(const QStringList& arguments, const QString& password)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAVRIN_COLUMNDUMP_PASSWORD"), password);
    process.setProcessEnvironment(environment);
    // With the null device as input, a read from standard input ends at once instead of holding
    // the child until the time limit.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QDir(qEnvironmentVariable("TAVRIN_BIN_DIR")).filePath(QStringLiteral("columndump")),
                  arguments);
    DumpOutput output;
    // The result is also false when the program could not be started. Output written before the
    // limit is dropped, and only errors is filled in, which the callers that compare lines check
    // first. The second wait lets the killed child end before process is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        output.errors = QStringLiteral("columndump did not finish: ") + process.errorString();
        return output;
    }
    // Reading after the end is enough, because QProcess takes in the child's output while it
    // waits. A long dump therefore does not block on a full pipe.
    output.lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    output.errors = QString::fromUtf8(process.readAllStandardError());
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    output.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return output;
}

// The connection arguments for a server database. The password is left out, and callers give it to
// runColumnDump() separately. The schema is not included either: a case that needs one adds
// --schema itself.
QStringList serverArguments(const QString& serverType, const ScratchDatabase& database)
{
    const TestServer& server = database.server();
    QStringList arguments{QStringLiteral("--server-type"), serverType,
                          QStringLiteral("--host"),        server.host,
                          QStringLiteral("--port"),        QString::number(server.port),
                          QStringLiteral("--user"),        server.user,
                          QStringLiteral("--database"),    database.name()};
    if (!server.sslCa.isEmpty()) {
        arguments << QStringLiteral("--ssl-ca") << server.sslCa;
    }
    return arguments;
}

} // namespace

// Qt Test calls each function once for every row of its _data function. Apart from initTestCase(),
// every test function builds a new scratch database for each row, so a row does not depend on what
// an earlier one left behind. The expected output is therefore tied only to the schema lists above
// and to the row's arguments.
class TestColumnDump : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sqlite_data();
    void sqlite();
    void mariaDb_data();
    void mariaDb();
    void postgreSql_data();
    void postgreSql();
    void postgreSqlStatementChangesNothing_data();
    void postgreSqlStatementChangesNothing();
    void wholeSchemaReadsAsEachTable_data();
    void wholeSchemaReadsAsEachTable();

private:
    // A read through COM goes by the table list: a table is read in the schema
    // it was listed under, so the direct readers' own rules about a schema
    // that was not given have no counterpart there.
    enum class Paths
    {
        DirectAndCom,
        DirectOnly
    };
    void addCases();
    void addRows(const char* name, const QStringList& arguments, const QString& expectedFile, int exitCode,
                 Paths paths = Paths::DirectAndCom);
};

// A failure here keeps Qt Test from running the test functions, so a missing tool or data
// directory is reported once and not by every row. Registration comes last, after both checks have
// passed, and has to be done before the first row that passes --com.
void TestColumnDump::initTestCase()
{
    const QString tool = QDir(qEnvironmentVariable("TAVRIN_BIN_DIR")).filePath(QStringLiteral("columndump"));
    QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool + QStringLiteral(" is missing")));
    QVERIFY2(QFileInfo::exists(dataFile(QStringLiteral("sqlite_types.tsv"))), "TAVRIN_SOURCE_DIR is not set");
    REGISTER_ORLENTA();
}

// The names and types must match the QFETCH lines in sqlite(), mariaDb() and postgreSql(), and
// addRows() must fill the columns in this order. Qt Test checks both only at run time.
void TestColumnDump::addCases()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expectedFile");
    QTest::addColumn<int>("exitCode");
}

// Adds the direct row and, unless told otherwise, a second one with --com in front of the same
// arguments. "generated columns" thus also gives "generated columns, through COM". Both rows share
// the expected file and exit code, so the two ways of reading must print identical text.
void TestColumnDump::addRows(const char* name, const QStringList& arguments, const QString& expectedFile,
                             int exitCode, Paths paths)
{
    QTest::newRow(name) << arguments << expectedFile << exitCode;
    // addRow() takes a printf format where newRow() takes the name as it is, so the name goes in
    // through %s and a percent sign in it would do no harm.
    if (paths == Paths::DirectAndCom) {
        QTest::addRow("%s, through COM", name)
            << QStringList{QStringLiteral("--com")} + arguments << expectedFile << exitCode;
    }
}

void TestColumnDump::sqlite_data()
{
    addCases();
    addRows("a column of each type", QStringList{QStringLiteral("--table"), QStringLiteral("kinds")},
            QStringLiteral("sqlite_types.tsv"), 0);
    // One run dumps several tables, and their output is compared as a whole with one file. The
    // order of the --table arguments therefore has to agree with the order in that file.
    addRows("keys and unique indexes",
            QStringList{QStringLiteral("--table"), QStringLiteral("plain_key"), QStringLiteral("--table"),
                        QStringLiteral("desc_key"), QStringLiteral("--table"), QStringLiteral("pairs")},
            QStringLiteral("sqlite_keys.tsv"), 0);
    // No table or view called labels exists in sqliteSchema. The columns come from the statement
    // in the file, and the name only accompanies it.
    addRows("custom statement with comment lines",
            QStringList{QStringLiteral("--view"), QStringLiteral("labels"), QStringLiteral("--sql-file"),
                        dataFile(QStringLiteral("sqlite_view.sql"))},
            QStringLiteral("sqlite_view.tsv"), 0);
    // The quotes in the second name are part of the name. If they were stripped as quoting, both
    // arguments would lead to the table with plain_a, and other_b and other_c would be missing
    // from the output.
    addRows("a name in quotes beside the same name without",
            QStringList{QStringLiteral("--table"), QStringLiteral("quoted"), QStringLiteral("--table"),
                        QStringLiteral("\"quoted\"")},
            QStringLiteral("sqlite_quoted.tsv"), 0);
    addRows("generated columns", QStringList{QStringLiteral("--table"), QStringLiteral("generated")},
            QStringLiteral("sqlite_generated.tsv"), 0);
}

void TestColumnDump::sqlite()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expectedFile);
    QFETCH(int, exitCode);

    QString error;
    // SQLite needs no server, so an empty TestServer is passed, and the database name serves as
    // the file given to the tool as --host.
    const auto database = ScratchDatabase::create(data::DbKind::SQLite, {}, sqliteSchema, error);
    QVERIFY2(database, qPrintable(error));
    // The tool opens the same file from another process, so this connection is closed first and
    // holds no lock or open handle on it.
    database->connection().close();

    const DumpOutput output =
        runColumnDump(QStringList{QStringLiteral("--server-type"), QStringLiteral("SQLite"),
                                  QStringLiteral("--host"), database->name()} +
                          arguments,
                      {});
    // Checked before the lines, so that a failed run shows the tool's own message and not just a
    // difference in the output. Anything written to standard error fails the case, even when the
    // lines are right.
    QVERIFY2(output.errors.isEmpty(), qPrintable(output.errors));
    QCOMPARE(output.lines, expectedLines(expectedFile, {}));
    QCOMPARE(output.exitCode, exitCode);
}

void TestColumnDump::mariaDb_data()
{
    addCases();
    addRows("a column of each type", QStringList{QStringLiteral("--table"), QStringLiteral("kinds")},
            QStringLiteral("mariadb_types.tsv"), 0);
    addRows("composite and uuid keys",
            QStringList{QStringLiteral("--table"), QStringLiteral("pairs"), QStringLiteral("--table"),
                        QStringLiteral("tokens")},
            QStringLiteral("mariadb_keys.tsv"), 0);
    addRows("join with a computed column and comment lines",
            QStringList{QStringLiteral("--view"), QStringLiteral("order_lines"), QStringLiteral("--sql-file"),
                        dataFile(QStringLiteral("mariadb_view.sql"))},
            QStringLiteral("mariadb_view.tsv"), 0);
    addRows("generated columns", QStringList{QStringLiteral("--table"), QStringLiteral("generated")},
            QStringLiteral("mariadb_generated.tsv"), 0);
}

// The check for a server has to stand before *server is used, since there may be none to
// dereference. The same order is kept in the PostgreSQL tests.
void TestColumnDump::mariaDb()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expectedFile);
    QFETCH(int, exitCode);

    const auto server = mariaDbServer();
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    QString error;
    const auto database = ScratchDatabase::create(data::DbKind::MySQL, *server, mariaDbSchema, error);
    QVERIFY2(database, qPrintable(error));

    const DumpOutput output =
        runColumnDump(serverArguments(QStringLiteral("MySQL"), *database) + arguments, server->password);
    QVERIFY2(output.errors.isEmpty(), qPrintable(output.errors));
    QCOMPARE(output.lines, expectedLines(expectedFile, {}));
    QCOMPARE(output.exitCode, exitCode);
    // A blob column gives the ADO type the remote script gives for its type name.
    for (const QString& line : output.lines) {
        // In the tool's tab-separated lines, field 0 is the column name and field 2 its ADO type.
        // value() gives an empty string for a field that is not there, so a short line is passed
        // over without an index error. tinyblob_col belongs to kinds, so in rows that dump other
        // tables the loop compares nothing.
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.value(0) == QLatin1String("tinyblob_col"))
            QCOMPARE(columns.value(2).toInt(),
                     orlenta::RemoteFieldToAdo(QStringLiteral("tinyblob"), 255, false));
    }
}

void TestColumnDump::postgreSql_data()
{
    addCases();
    // No --schema is given here, and kinds is created in public, so this is the successful side of
    // the empty schema rule. The row that asks for same without a schema is the failing side.
    addRows("a column of each type, empty schema",
            QStringList{QStringLiteral("--table"), QStringLiteral("kinds")},
            QStringLiteral("postgres_types.tsv"), 0);
    // One --schema applies to the four tables that follow. same also exists in south with another
    // key, another default and one more column, so reading from the wrong schema would show in the
    // lines.
    addRows("serial, identity, composite and partitioned",
            QStringList{QStringLiteral("--schema"), QStringLiteral("north"), QStringLiteral("--table"),
                        QStringLiteral("same"), QStringLiteral("--table"), QStringLiteral("ident"),
                        QStringLiteral("--table"), QStringLiteral("pairs"), QStringLiteral("--table"),
                        QStringLiteral("measures")},
            QStringLiteral("postgres_north.tsv"), 0);
    addRows("the same name in another schema",
            QStringList{QStringLiteral("--schema"), QStringLiteral("south"), QStringLiteral("--table"),
                        QStringLiteral("same")},
            QStringLiteral("postgres_south.tsv"), 0);
    // same exists in north and in south but not in public, so the tool must end with code 2 and
    // not pick one of the two. postgreSql() still requires standard error to be empty, so the
    // failure may show only in the exit code and on standard output.
    addRows("empty schema is public, not any schema",
            QStringList{QStringLiteral("--table"), QStringLiteral("same")},
            QStringLiteral("postgres_missing.tsv"), 2, Paths::DirectOnly);
    // Here just the printed columns are compared. Whether the statement left the rows alone is
    // checked by postgreSqlStatementChangesNothing(), which passes the same file.
    addRows("data-modifying statement with comment lines",
            QStringList{QStringLiteral("--schema"), QStringLiteral("north"), QStringLiteral("--view"),
                        QStringLiteral("changed"), QStringLiteral("--sql-file"),
                        dataFile(QStringLiteral("postgres_view.sql"))},
            QStringLiteral("postgres_view.tsv"), 0);
    addRows("generated columns",
            QStringList{QStringLiteral("--schema"), QStringLiteral("north"), QStringLiteral("--table"),
                        QStringLiteral("generated")},
            QStringLiteral("postgres_generated.tsv"), 0);
}

void TestColumnDump::postgreSql()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expectedFile);
    QFETCH(int, exitCode);

    const auto server = postgresServer();
    TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
    QString error;
    const auto database = ScratchDatabase::create(data::DbKind::PostgreSQL, *server, postgresSchema, error);
    QVERIFY2(database, qPrintable(error));
    // The extension's type gets its identifier when the extension is created.
    const QString citextOid = database->connection()
                                  .query(QStringLiteral("SELECT 'citext'::regtype::oid::int8"))
                                  .rows.value(0)
                                  .value(0)
                                  .toString();

    const DumpOutput output =
        runColumnDump(serverArguments(QStringLiteral("PostgreSQL"), *database) + arguments, server->password);
    QVERIFY2(output.errors.isEmpty(), qPrintable(output.errors));
    QCOMPARE(output.lines, expectedLines(expectedFile, citextOid));
    QCOMPARE(output.exitCode, exitCode);
}

void TestColumnDump::postgreSqlStatementChangesNothing_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::newRow("direct") << QStringList();
    QTest::newRow("through COM") << QStringList{QStringLiteral("--com")};
}

// Describing a statement that modifies data must not carry it out. The tool gets such a statement
// for north.pairs, and the table is then read back over the test's own connection, which stays
// open during the run.
void TestColumnDump::postgreSqlStatementChangesNothing()
{
    QFETCH(QStringList, path);
    const auto server = postgresServer();
    TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
    QString error;
    const auto database = ScratchDatabase::create(data::DbKind::PostgreSQL, *server, postgresSchema, error);
    QVERIFY2(database, qPrintable(error));

    const DumpOutput output = runColumnDump(
        path + serverArguments(QStringLiteral("PostgreSQL"), *database) +
            QStringList{QStringLiteral("--schema"), QStringLiteral("north"), QStringLiteral("--view"),
                        QStringLiteral("changed"), QStringLiteral("--sql-file"),
                        dataFile(QStringLiteral("postgres_view.sql"))},
        server->password);
    // A run that failed early would leave the rows unchanged too, so the check of the rows proves
    // something only once the tool has succeeded.
    QCOMPARE(output.exitCode, 0);
    const data::QueryResult notes =
        database->connection().query(QStringLiteral("SELECT a, note FROM north.pairs ORDER BY a"));
    // These are the two inserted rows with the default note. A changed note, a removed row or an
    // added one each makes the lists differ, and ORDER BY a keeps the order fixed.
    QCOMPARE(notes.rows, (QList<QVariantList>{{1LL, QStringLiteral("n/a")}, {2LL, QStringLiteral("n/a")}}));
}

// Makes a main() with a QCoreApplication, which needs no display. The class is declared in a
// source file, so the moc output has to be included here. The member functions defined further
// down are still found, because the class declares them above.
QTEST_GUILESS_MAIN(TestColumnDump)
#include "tst_columndump.moc"

// Reading every table at once may take the catalogue of the whole schema in a few statements; each
// table must still come out exactly as when it is asked for alone, with the same failures.
void TestColumnDump::wholeSchemaReadsAsEachTable_data()
{
    // serverType is the reader's setting, while odbcOver names the database behind the data
    // source. A row through ODBC has "ODBC" in the first and, for example, "MariaDB" in the
    // second. An empty odbcOver means that the reader connects directly.
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QStringList>("schema");
    QTest::addColumn<QString>("schemas");  // the reader's Schema setting
    QTest::addColumn<QString>("odbcOver"); // read through ODBC from a data source of this kind
    // A copy, so the tables added below do not reach sqlite(). The indexes on the table indexed
    // are near misses for a single unique column: one is partial, one is not unique, one covers
    // two columns and one is on an expression. In SQLite none of them makes a column unique over
    // the whole table by itself.
    QStringList sqlite = sqliteSchema;
    // In words, AUTOINCREMENT appears as a column name, in a comment and in a default, and none of
    // these makes k count up. In the three counted tables it is the real keyword, in the column or
    // in the key list. SQLite takes characters beyond ASCII as part of a name, so k€autoincrement
    // is one identifier. Searching the statement for the word would get these cases wrong.
    sqlite << QStringLiteral("CREATE TABLE \"Mixed Case\" (\"a b\" INT UNIQUE, \"it's\" TEXT DEFAULT 'x')")
           << QStringLiteral("CREATE TABLE lonely (v TEXT PRIMARY KEY, w INT UNIQUE) WITHOUT ROWID")
           << QStringLiteral("CREATE VIEW plain_view AS SELECT id, v FROM plain_key")
           << QStringLiteral(
                  "CREATE TABLE words (\"autoincrement\" INT, k INTEGER PRIMARY KEY /* AUTOINCREMENT */, "
                  "note TEXT DEFAULT 'AUTOINCREMENT')")
           << QStringLiteral(
                  "CREATE TABLE counted (k INTEGER PRIMARY KEY ASC ON CONFLICT ABORT AUTOINCREMENT)")
           << QStringLiteral("CREATE TABLE counted_listed (k INTEGER, v TEXT, PRIMARY KEY (k AUTOINCREMENT))")
           << QStringLiteral(
                  "CREATE TABLE counted_quoted (k INTEGER, PRIMARY KEY (\"k\" COLLATE nocase AUTOINCREMENT))")
           << QStringLiteral("CREATE TABLE named_like_it (k€autoincrement INTEGER PRIMARY KEY, v TEXT)")
           << QStringLiteral("CREATE VIRTUAL TABLE docs USING fts5(title, body)")
           << QStringLiteral("CREATE TABLE indexed (x TEXT PRIMARY KEY, y INT, z INT, w INT)")
           << QStringLiteral("CREATE UNIQUE INDEX indexed_y ON indexed (y) WHERE y > 0")
           << QStringLiteral("CREATE INDEX indexed_z ON indexed (z)")
           << QStringLiteral("CREATE UNIQUE INDEX indexed_zw ON indexed (z, w)")
           << QStringLiteral("CREATE UNIQUE INDEX indexed_expr ON indexed (lower(w))")
           << QStringLiteral("CREATE TABLE rowless_pair (a INT, b INT, c INT UNIQUE, PRIMARY KEY (a, b)) "
                             "WITHOUT ROWID")
           // Statements read as the library reads them, and one (a keyword for a name) left to it.
           << QStringLiteral(
                  "CREATE TABLE [odd types] (\"k\" \"INTEGER\" PRIMARY KEY DESC, v 'varchar' (10), "
                  "w unsigned  big /* c */ int DEFAULT -  1, x int GENERATED ALWAYS AS (k + 1), "
                  "y TEXT DEFAULT (datetime('now')) NOT NULL, 'z''q' [double], u /* c */ UNIQUE)")
           << QStringLiteral("ALTER TABLE [odd types] ADD COLUMN added REAL DEFAULT 1.5  ")
           << QStringLiteral("CREATE UNIQUE INDEX odd_w ON [odd types] (W COLLATE nocase)")
           << QStringLiteral("CREATE TABLE strict_one (a INT PRIMARY KEY, b ANY) STRICT")
           << QStringLiteral("CREATE TABLE keyword (key TEXT UNIQUE, action INT)");
    // Qt Test stores a plain string literal as a QString, so it fits the columns declared above.
    // The two empty strings mean no Schema setting and no ODBC.
    QTest::newRow("SQLite") << "SQLite" << sqlite << QString() << QString();
    // A view whose table is gone cannot be described at all: the rest is read all the same.
    QTest::newRow("SQLite with a broken view")
        << "SQLite"
        << (QStringList(sqliteSchema) << QStringLiteral("CREATE TABLE gone (x INT)")
                                      << QStringLiteral("CREATE VIEW broken AS SELECT x FROM gone")
                                      << QStringLiteral("DROP TABLE gone"))
        << QString() << QString();
    // More tables than one statement may join, literal defaults that need quoting or escapes, text
    // and blob defaults (kept as expressions), an invisible column, a unique key that stands in for the
    // primary key, views, and a view whose table is gone.
    QStringList mariaDb = mariaDbSchema;
    // Each backslash is written twice for C++ and then read once more by the server: 'a\\nb'
    // arrives as a\nb and means a line break, while 'a\\\\b' arrives as a\\b and means one
    // backslash. In '''q''' the inner quotes belong to the value. The text 'NULL' and the keyword
    // NULL are both used as defaults and must stay distinct.
    mariaDb << QStringLiteral(
                   "CREATE TABLE oddities (id INT PRIMARY KEY, newline VARCHAR(20) DEFAULT 'a\\nb', "
                   "empty VARCHAR(10) NOT NULL DEFAULT '', null_text VARCHAR(10) DEFAULT 'NULL', "
                   "no_default VARCHAR(10) DEFAULT NULL, sum_col INT DEFAULT (1 + 2), "
                   "joined VARCHAR(20) DEFAULT (concat('x', 'y')), slash VARCHAR(10) DEFAULT 'a\\\\b', "
                   "quoted VARCHAR(10) DEFAULT '''q''', hidden INT INVISIBLE DEFAULT 3, "
                   "unique_id INT NOT NULL, UNIQUE (unique_id)) CHARACTER SET utf8mb4")
            << QStringLiteral(
                   "CREATE TABLE escaped_texts (tab VARCHAR(10) DEFAULT 'a\\tb', ctrl_z VARCHAR(10) "
                   "DEFAULT 'a\\Zb', backspace VARCHAR(10) DEFAULT 'a\\bb', nul VARCHAR(10) DEFAULT "
                   "'a\\0b', cr VARCHAR(10) DEFAULT 'a\\rb', percent VARCHAR(10) DEFAULT 'a\\%b', "
                   "dquote VARCHAR(10) DEFAULT 'a\"b', squote VARCHAR(10) DEFAULT 'a\\'b', "
                   "number VARCHAR(10) DEFAULT 5, bits BIT(4) DEFAULT b'101', "
                   "stamp TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP)")
            << QStringLiteral("CREATE TABLE text_defaults (bl BLOB DEFAULT 'x', tx TEXT DEFAULT ('t'), "
                              "tq TEXT DEFAULT 'it''s', tb TEXT DEFAULT 'a\\\\b', tn TEXT DEFAULT NULL, "
                              "js JSON DEFAULT '{}', lt LONGTEXT DEFAULT 'NULL')")
            << QStringLiteral("CREATE TABLE promoted (code INT NOT NULL, other INT NOT NULL, UNIQUE (code), "
                              "UNIQUE (other, code))")
            << QStringLiteral("CREATE VIEW order_totals AS SELECT o.id, o.total * 2 AS doubled, c.name "
                              "FROM orders o JOIN customers c ON c.id = o.customer_id")
            << QStringLiteral("CREATE TABLE gone (x INT)")
            << QStringLiteral("CREATE VIEW broken AS SELECT x FROM gone")
            << QStringLiteral("DROP TABLE gone");
    // MariaDB joins at most 61 tables in one statement. The 70 tables filler_0 to filler_69 exceed
    // that by themselves, whatever else the schema holds.
    for (int i = 0; i < 70; ++i)
        mariaDb
            << QStringLiteral("CREATE TABLE filler_%1 (id INT PRIMARY KEY, v VARCHAR(5) DEFAULT 'v')").arg(i);
    QTest::newRow("MariaDB") << "MySQL" << mariaDb << QString() << QString();
    // same is in both north and south, so with these three schemas the table list can hold one
    // name twice. The test has to tell such tables apart by schema as well as by name.
    QTest::newRow("PostgreSQL") << "PostgreSQL" << postgresSchema << QStringLiteral("public,north,south")
                                << QString();
    // A table read alone names itself in catalogue patterns, where "_" would also match the other one.
    const QStringList lookalikes{QStringLiteral("CREATE TABLE odd_name (k INT NOT NULL, v TEXT)"),
                                 QStringLiteral("CREATE TABLE oddXname (k INT, w TEXT NOT NULL, x INT)")};
    // odd_name taken as a pattern matches oddXname too, as "_" stands for any one character.
    // Columns k and v would then be joined by k, w and x, giving five instead of two, which the
    // comparison of field counts catches. The ODBC rows use the basic schemas, without the extra
    // tables of the direct rows.
    QTest::newRow("ODBC over SQLite")
        << "ODBC" << (QStringList(sqliteSchema) << lookalikes) << QString() << "SQLite";
    QTest::newRow("ODBC over MariaDB")
        << "ODBC" << (QStringList(mariaDbSchema) << lookalikes) << QString() << "MariaDB";
    QTest::newRow("ODBC over PostgreSQL")
        << "ODBC" << (QStringList(postgresSchema) << lookalikes) << QString() << "PostgreSQL";
}

// Loads one scratch database into a reader, reads it once with an empty name and once name by
// name, and compares both results. No expected file is involved: the reads of single tables are
// the reference, so a mistake common to both ways has to be caught by the tests above.
void TestColumnDump::wholeSchemaReadsAsEachTable()
{
    QFETCH(QString, serverType);
    QFETCH(QStringList, schema);
    QFETCH(QString, schemas);
    QFETCH(QString, odbcOver);

    // Starts with an empty TestServer and not with an empty optional, so *server can be used for
    // SQLite too, where no branch below sets it.
    std::optional<TestServer> server = TestServer();
    data::DbKind kind = data::DbKind::SQLite;
    // An empty odbcOver also ends up as Sqlite here, so the value means something only when
    // odbcOver is set. Each later use is behind that test.
    const OdbcSourceKind odbcKind = odbcOver == u"MariaDB"      ? OdbcSourceKind::MariaDb
                                    : odbcOver == u"PostgreSQL" ? OdbcSourceKind::PostgreSql
                                                                : OdbcSourceKind::Sqlite;
    // Comes first because the server type "ODBC" does not say which database to create. The kind
    // and the server are taken from the data source instead. When no branch applies, the initial
    // SQLite values stand.
    if (!odbcOver.isEmpty()) {
        REQUIRE_ODBC_SOURCE(odbcKind);
        kind = scratchKind(odbcKind);
        server = serverFor(odbcKind);
    } else if (serverType == u"MySQL") {
        kind = data::DbKind::MySQL;
        server = mariaDbServer();
        TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    } else if (serverType == u"PostgreSQL") {
        kind = data::DbKind::PostgreSQL;
        server = postgresServer();
        TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
    }
    QString error;
    const auto database = ScratchDatabase::create(kind, *server, schema, error);
    QVERIFY2(database, qPrintable(error));
    // The kind is also SQLite for ODBC over SQLite, so the file is released for the driver as well
    // as for the direct reader.
    if (kind == data::DbKind::SQLite)
        database->connection().close();

    // Server type, schema and certificate are set before LoadDb(), as it connects and builds the
    // table list the rest of the test walks through.
    orlenta::SchemaReader reader;
    reader.setMessagePump({});
    reader.setServerType(serverType);
    reader.setSchema(schemas);
    reader.setSsLCaCert(server->sslCa);
    const bool sqliteFile = kind == data::DbKind::SQLite;
    // The first argument changes its meaning: a connection string for ODBC, the file for SQLite,
    // the host for a server. For SQLite the database name stays empty because the file already
    // identifies it. The ODBC call passes no separate user or password and a port of 0.
    if (!odbcOver.isEmpty())
        reader.LoadDb(adoConnectionString(odbcKind, *database), database->name(), {}, {}, 0,
                      QStringLiteral("Direct"), {}, {}, {});
    else
        reader.LoadDb(sqliteFile ? database->name() : server->host, sqliteFile ? QString() : database->name(),
                      server->user, server->password, server->port, QStringLiteral("Direct"), {}, {}, {});
    QVERIFY2(reader.Error().isEmpty(), qPrintable(reader.Error()));
    // With an empty table list, both results would be empty and every comparison below would pass
    // without testing anything.
    QVERIFY(reader.TableCount() > 0);

    // An empty name asks for every table, and the callback receives them one at a time. A view
    // that cannot be described must not make the call return false: the failure is expected in
    // Error(), next to the tables that were read.
    QList<orlenta::TableDescription> whole;
    QVERIFY(reader.GetTable(QString(), [&](orlenta::TableDescription&& table) { whole << table; }));
    // Copied now, because the single reads below use the same reader and its error text then
    // belongs to them.
    const QString wholeError = reader.Error();
    QStringList aloneErrors;
    QList<orlenta::TableDescription> alone;
    for (qint32 i = 0; i < reader.TableCount(); ++i) {
        const QString name = reader.TableName(i);
        // Two entries named same in the list lead to two calls, and each may deliver the north and
        // the south table. The four results are reduced to two by comparing name and schema;
        // without that, the sizes could not agree with the whole read.
        QVERIFY(reader.GetTable(name, [&](orlenta::TableDescription&& table) {
            // A name listed in two schemas is read in each by the whole read; alone, in each too.
            if (!std::any_of(alone.begin(), alone.end(), [&](const auto& read) {
                    return read.name == table.name && read.schema == table.schema;
                }))
                alone << table;
        }));
        if (!reader.Error().isEmpty())
            aloneErrors << reader.Error();
    }
    // The loop below walks through whole, so it would not notice a table that only the single
    // reads returned. Comparing the sizes first covers that direction.
    QCOMPARE(whole.size(), alone.size());
    for (const orlenta::TableDescription& table : whole) {
        const auto match = std::find_if(alone.begin(), alone.end(), [&](const auto& read) {
            return read.name == table.name && read.schema == table.schema;
        });
        // Has to come before match is dereferenced, since find_if() gives end() for a table that
        // the single reads did not return.
        QVERIFY2(match != alone.end(), qPrintable(table.name));
        QCOMPARE(table.tableType, match->tableType);
        QCOMPARE(table.pkField, match->pkField);
        // Guards the loop, which uses one index for both lists. Columns are compared by position,
        // so the same columns in another order count as a difference.
        QCOMPARE(table.fields.size(), match->fields.size());
        for (qsizetype i = 0; i < table.fields.size(); ++i) {
            const orlenta::ColumnDescription& a = table.fields.at(i);
            const orlenta::ColumnDescription& b = match->fields.at(i);
            // Names the failing column as schema, table and column, for example north.pairs.note,
            // because the comparison itself yields just true or false.
            const QByteArray where = (table.schema + u'.' + table.name + u'.' + a.name).toUtf8();
            QVERIFY2(a == b, where.constData());
        }
    }
    // A table that fails alone fails within the whole read too, with its own message.
    for (const QString& message : aloneErrors)
        QVERIFY2(wholeError.contains(QStringLiteral(": ") + message), qPrintable(wholeError));
    // The loop above finds messages missing from the whole read. This line covers the reverse, an
    // error in the whole read when no single read failed. In the rows with a broken view, both
    // sides are expected to hold errors.
    QCOMPARE(wholeError.isEmpty(), aloneErrors.isEmpty());
}
