// The column readers on live databases, for what the printed rows do not
// show: a custom statement that would modify data is only described and leaves
// every row, table and transaction as it was; MariaDB's zero-fill attribute.

#include "scratchdatabase.h"
#include "testservers.h"

#include "schemareader/columnreaders.h"

#include <QTest>

#include <memory>
#include <optional>

namespace {

// Runs column readers against a real database and checks both the columns they report and the
// state they leave behind. A data row names an engine, a statement and the expected columns; the
// engine name is turned into a database kind and an optional server, which select the table
// definition and the reader. The test fills a fresh notes table, takes a snapshot of its rows,
// calls the reader on that same connection and compares again. A separate test reads a plain table
// on MariaDB and needs no statement.
struct Kind
{
    data::DbKind kind;
    // Empty means there is no server to test on. SQLite gets a default-constructed value, so its
    // rows pass the same check as the others.
    std::optional<TestServer> server;
};

Kind kindFor(const QString& name)
{
    if (name == QLatin1String("SQLite")) {
        return Kind{data::DbKind::SQLite, TestServer()};
    }
    if (name == QLatin1String("MariaDB")) {
        return Kind{data::DbKind::MySQL, mariaDbServer()};
    }
    // Any name other than the two above ends up here, so a new engine needs its own branch first.
    return Kind{data::DbKind::PostgreSQL, postgresServer()};
}

orlenta::ColumnReadResult readStatement(data::DbKind kind, data::QueryRunner& runner,
                                        const QString& statement)
{
    switch (kind) {
    case data::DbKind::MySQL:
        return orlenta::ReadMySqlColumns(runner, QStringLiteral("notes"), statement);
    case data::DbKind::PostgreSQL:
        return orlenta::ReadPostgreSqlColumns(runner, QStringLiteral("notes"), statement);
    default:
        break;
    }
    return orlenta::ReadSqliteColumns(runner, QStringLiteral("notes"), statement);
}

QString createNotes(data::DbKind kind)
{
    switch (kind) {
    case data::DbKind::MySQL:
        return QStringLiteral("CREATE TABLE notes (id INT AUTO_INCREMENT PRIMARY KEY, note VARCHAR(20))");
    case data::DbKind::PostgreSQL:
        return QStringLiteral("CREATE TABLE notes (id serial PRIMARY KEY, note varchar(20))");
    default:
        break;
    }
    return QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, note VARCHAR(20))");
}

} // namespace

class TestLiveColumnReaders : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the next slot by the _data suffix and runs that slot once per row,
    // so rename both together.
    void statementChangesNothing_data();
    void statementChangesNothing();
    void mariaDbZerofill();
};

void TestLiveColumnReaders::statementChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("columns"); // empty: the reader reports an error

    // MariaDB tells the columns of a RETURNING clause only when the statement
    // runs, so those statements are refused there rather than run.
    for (const char* kind : {"SQLite", "MariaDB", "PostgreSQL"}) {
        const bool describable = QByteArray(kind) != "MariaDB";
        // The line break ends the SQL comment. If the statement were joined into one line, VALUES
        // and RETURNING would become part of the comment.
        QTest::addRow("%s insert returning", kind)
            << QString::fromLatin1(kind)
            << QStringLiteral("INSERT INTO notes (note) -- one more\nVALUES ('new') RETURNING id")
            << (describable ? QStringList{QStringLiteral("id")} : QStringList());
        // The closing semicolon is deliberate input: a reader that embeds the text in a larger
        // statement has to cope with it.
        QTest::addRow("%s delete returning", kind)
            << QString::fromLatin1(kind)
            << QStringLiteral("DELETE FROM notes\n-- all of them\nRETURNING id, note;")
            << (describable ? QStringList{QStringLiteral("id"), QStringLiteral("note")} : QStringList());
        QTest::addRow("%s update", kind)
            << QString::fromLatin1(kind) << QStringLiteral("UPDATE notes SET note = 'changed'")
            << QStringList();
        QTest::addRow("%s drop table", kind)
            << QString::fromLatin1(kind) << QStringLiteral("DROP TABLE notes") << QStringList();
    }
    QTest::newRow("SQLite update returning")
        << QStringLiteral("SQLite") << QStringLiteral("UPDATE notes SET note = 'changed' RETURNING note")
        << QStringList{QStringLiteral("note")};
    QTest::newRow("PostgreSQL update returning")
        << QStringLiteral("PostgreSQL") << QStringLiteral("UPDATE notes SET note = 'changed' RETURNING note")
        << QStringList{QStringLiteral("note")};
    // It starts with WITH and ends in a SELECT, yet deletes rows, so the first keyword alone does
    // not tell that it modifies data. PostgreSQL also accepts such a DELETE only at the top level,
    // not inside a view or subquery.
    QTest::newRow("PostgreSQL common table expression")
        << QStringLiteral("PostgreSQL")
        << QStringLiteral("WITH gone AS (DELETE FROM notes RETURNING id) SELECT count(*) AS n FROM gone")
        << QStringList{QStringLiteral("n")};
}

void TestLiveColumnReaders::statementChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, statement);
    QFETCH(QStringList, columns);

    const Kind target = kindFor(kind);
    // Has to stay ahead of the try block, which dereferences the optional.
    TAVRIN_REQUIRE_SERVER(target.server, qPrintable(kind));
    // Declared outside the try block because the connection reference taken below is borrowed from
    // it until the test ends.
    std::unique_ptr<ScratchDatabase> database;
    try {
        database = std::make_unique<ScratchDatabase>(target.kind, *target.server);
        database->run({createNotes(target.kind), QStringLiteral("INSERT INTO notes (note) VALUES ('first')"),
                       QStringLiteral("INSERT INTO notes (note) VALUES ('second')")});
    } catch (const data::DataError& error) {
        QFAIL(qPrintable(error.message()));
    }
    data::Connection& connection = database->connection();
    const QString rows = QStringLiteral("SELECT id, note FROM notes ORDER BY id");
    // The comparison is by position, so the query's ORDER BY is needed for a stable result.
    const QList<QVariantList> before = connection.query(rows).rows;

    const orlenta::ColumnReadResult result = readStatement(target.kind, connection, statement);

    if (columns.isEmpty()) {
        // The exact text is compared so that some other failure, such as a syntax error from the
        // server, does not pass as the expected refusal.
        QCOMPARE(
            result.error,
            QStringLiteral("The custom SQL statement gives no columns that can be read without running it."));
    } else {
        QVERIFY2(result.ok(), qPrintable(result.error));
        QStringList names;
        for (const orlenta::ColumnDescription& field : result.table->fields) {
            names << field.name;
        }
        QCOMPARE(names, columns);
    }
    QVERIFY(!connection.inTransaction());
    // The snapshot holds 'first' and 'second'. An executed INSERT would add a third row, and an
    // UPDATE would turn both notes into 'changed'.
    QCOMPARE(connection.query(rows).rows, before);
    if (target.kind == data::DbKind::SQLite) {
        // No table of the custom view's name was made to describe it.
        QCOMPARE(connection.query(QStringLiteral("SELECT count(*) FROM sqlite_temp_master"))
                     .rows.value(0)
                     .value(0),
                 QVariant(0LL));
    }
}

void TestLiveColumnReaders::mariaDbZerofill()
{
    const auto server = mariaDbServer();
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    std::unique_ptr<ScratchDatabase> database;
    try {
        database = std::make_unique<ScratchDatabase>(data::DbKind::MySQL, *server);
        // MariaDB makes a ZEROFILL column unsigned by itself, so both columns are unsigned
        // integers and the attribute is what the flag must tell apart.
        database->run({QStringLiteral("CREATE TABLE padded (code INT(5) ZEROFILL, plain INT UNSIGNED)")});
    } catch (const data::DataError& error) {
        QFAIL(qPrintable(error.message()));
    }

    const orlenta::ColumnReadResult result =
        orlenta::ReadMySqlColumns(database->connection(), QStringLiteral("padded"), {});

    QVERIFY2(result.ok(), qPrintable(result.error));
    // Checked first because at() below requires a valid index.
    QCOMPARE(result.table->fields.size(), 2);
    QVERIFY(result.table->fields.at(0).zerofill);
    QVERIFY(!result.table->fields.at(1).zerofill);
    QCOMPARE(result.table->fields.at(0).adoDataType, 19);
    // Neither reader fills these.
    QCOMPARE(result.table->fields.at(0).caption, QString());
    QVERIFY(!result.table->fields.at(0).allowZeroLength);
}

QTEST_GUILESS_MAIN(TestLiveColumnReaders)
#include "tst_livecolumnreaders.moc"
