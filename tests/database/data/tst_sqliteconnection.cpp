// SQLite through the data layer, on database files the test makes.

#include "database/data/connection.h"
#include "database/data/dmunidac.h"
#include "database/data/metadata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace data;

namespace {

// Sets just the kind and the file path and leaves the other settings at their defaults. For SQLite
// the path travels in the database field, so the bad-file test can pass a folder or an empty name
// the same way.
ConnectionSettings sqliteSettings(const QString& path)
{
    ConnectionSettings settings;
    settings.kind = DbKind::SQLite;
    settings.database = path;
    return settings;
}

// The pointer aims into the caller's list, so that list must stay alive and unchanged while it is
// used. Names are compared with letter case, the first match wins, and an unknown name gives
// nullptr.
const ColumnInfo* column(const QList<ColumnInfo>& columns, const QString& name)
{
    for (const ColumnInfo& c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each of its data rows, so
// every run starts on a fresh database while sharing m_connection. A test may close that
// connection itself, as the data module test does.
class TestSqliteConnection : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_path;
    Connection m_connection;

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // Data rows of one function share this name: the insert, delete and update rows all use
        // test-describeDoesNotRunTheStatement.db.
        m_path = m_folder.filePath(QString("test-%1.db").arg(QTest::currentTestFunction()));
        // An empty file is an empty SQLite database.
        QFile file(m_path);
        // WriteOnly also truncates, so a second data row finds an empty file again and its CREATE
        // TABLE does not clash with the first row's. The file has to exist before open, which
        // refuses a missing one.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        m_connection.open(sqliteSettings(m_path));
        // One execute call takes several statements, whereas query refuses a second one. The
        // columns are chosen for the facts checked later: a length, a precision and scale, a
        // default, a one-column and a two-column unique key, and a descending index.
        m_connection.execute(R"(
            CREATE TABLE customer (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                name VARCHAR(40) NOT NULL,
                code TEXT UNIQUE,
                score DECIMAL(10,2) DEFAULT 0,
                photo BLOB,
                born DATE,
                a INTEGER, b INTEGER,
                UNIQUE (a, b));
            CREATE VIEW customer_names AS SELECT name, upper(name) AS shout FROM customer;
            CREATE INDEX customer_name_desc ON customer (name DESC);)");
    }

    // Also runs after a test that has already closed the connection, so closing twice has to work.
    void cleanup() { m_connection.close(); }

    // The name contains a quote and a DROP TABLE text. Pasted into the SQL it would end the
    // literal; bound, it is plain data, and the last check still finds the table in sqlite_master.
    void valuesRoundTripThroughBoundParameters()
    {
        const QString name = "Zoë'); DROP TABLE customer; --";
        // The length is given because the array would otherwise end at the leading zero byte and
        // be empty. The bytes 00 and ff show that the blob is not passed through a text
        // conversion.
        const QByteArray photo("\x00\x01\xff", 3);
        QCOMPARE(m_connection.execute(
                     "INSERT INTO customer (name, code, score, photo, born) VALUES (?, ?, ?, ?, ?)",
                     {name, QVariant(), 12.5, photo, QDate(2001, 2, 3)}),
                 qint64(1));
        const QueryResult result = m_connection.query(
            "SELECT id, name, code, score, photo, born FROM customer WHERE name = ?", {name});
        QCOMPARE(result.rows.size(), 1);
        const QVariantList row = result.rows.first();
        QCOMPARE(row.at(0).toLongLong(), 1LL);
        QCOMPARE(row.at(1).toString(), name);
        // The unset QVariant was bound as NULL and has to come back as null, not as an empty
        // string.
        QVERIFY(row.at(2).isNull());
        QCOMPARE(row.at(3).toDouble(), 12.5);
        QCOMPARE(row.at(4).toByteArray(), photo);
        // SQLite has no storage class for dates, so the value is compared as ISO text.
        QCOMPARE(row.at(5).toString(), QString("2001-02-03"));
        QCOMPARE(
            m_connection.query("SELECT count(*) FROM sqlite_master WHERE name = 'customer'").rows.at(0).at(0),
            QVariant(1LL));
    }

    void rowLimitAndParameterCount()
    {
        m_connection.execute("INSERT INTO customer (name) VALUES ('a'), ('b'), ('c')");
        QCOMPARE(m_connection.query("SELECT name FROM customer ORDER BY name", {}, 2).rows.size(), 2);
        // One placeholder with no value has to raise an error rather than run with NULL in its
        // place.
        QVERIFY_THROWS_EXCEPTION(DataError, m_connection.query("SELECT * FROM customer WHERE name = ?", {}));
        QVERIFY_THROWS_EXCEPTION(DataError, m_connection.query("SELECT 1; SELECT 2"));
        QVERIFY_THROWS_EXCEPTION(DataError, m_connection.query("SELECT * FROM nowhere"));
    }

    void describeGivesTheColumnFacts()
    {
        // The table is read under the alias c, yet baseTable has to give the real name customer.
        // The last column is an expression, so it has no base table and is read-only.
        const QList<ColumnInfo> columns = m_connection.describe(
            "SELECT c.id, c.name, c.code, c.score, c.a, length(c.name) AS len FROM customer c");
        QCOMPARE(columns.size(), 6);
        const ColumnInfo* id = column(columns, "id");
        QVERIFY(id->primaryKey);
        QVERIFY(id->autoIncrement);
        QCOMPARE(id->baseTable, QString("customer"));
        QCOMPARE(id->nativeTypeName, QString("INTEGER"));
        QCOMPARE(id->nativeType, 1);
        const ColumnInfo* name = column(columns, "name");
        QVERIFY(name->required());
        // SQLite does not enforce the 40, so it can come only from the declared type VARCHAR(40).
        // In the same way DECIMAL(10,2) gives precision 10 and scale 2 below.
        QCOMPARE(name->length, qint64(40));
        QCOMPARE(name->fieldType, FieldType::WideString);
        QVERIFY(!name->uniqueKey);
        QVERIFY(column(columns, "code")->uniqueKey);
        QCOMPARE(column(columns, "code")->nullability, Nullability::Nullable);
        QCOMPARE(column(columns, "score")->defaultExpression, QString("0"));
        QCOMPARE(column(columns, "score")->precision, 10);
        QCOMPARE(column(columns, "score")->scale, 2);
        QVERIFY2(!column(columns, "a")->uniqueKey,
                 "a column of a two-column unique index is not unique alone");
        const ColumnInfo* len = column(columns, "len");
        QVERIFY(len->readOnly);
        QVERIFY(len->baseTable.isEmpty());
    }

    // Run for real, each statement would change the single row 'kept': the insert would give two
    // rows, the delete none, and the update would turn the name into 'x'.
    void describeDoesNotRunTheStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert") << "INSERT INTO customer (name) VALUES ('ghost')";
        QTest::newRow("delete") << "DELETE FROM customer";
        QTest::newRow("update") << "UPDATE customer SET name = 'x'";
    }
    void describeDoesNotRunTheStatement()
    {
        QFETCH(QString, sql);
        m_connection.execute("INSERT INTO customer (name) VALUES ('kept')");
        // None of the three statements has a result set, so the column list is empty; the rows
        // read next show that nothing was executed.
        QVERIFY(m_connection.describe(sql).isEmpty());
        const QueryResult rows = m_connection.query("SELECT name FROM customer");
        QCOMPARE(rows.rows, QList<QVariantList>({{"kept"}}));
    }

    void transactionsRollBack()
    {
        m_connection.beginTransaction();
        QVERIFY(m_connection.inTransaction());
        m_connection.execute("INSERT INTO customer (name) VALUES ('temp')");
        m_connection.rollback();
        QVERIFY(!m_connection.inTransaction());
        QCOMPARE(m_connection.query("SELECT count(*) FROM customer").rows.at(0).at(0).toInt(), 0);
    }

    void badFilesAreErrorsAndNothingIsCreated_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("folder") << "folder";
        QTest::newRow("not a database") << "text";
        QTest::newRow("empty name") << "empty";
    }
    void badFilesAreErrorsAndNothingIsCreated()
    {
        QFETCH(QString, what);
        // A folder of its own, so the listings before and after hold just what this row put there.
        // The "missing" row has no branch below and leaves the folder empty.
        QTemporaryDir folder;
        QString path = folder.filePath("x.db");
        if (what == "folder") {
            QVERIFY(QDir(folder.path()).mkdir("x.db"));
        } else if (what == "text") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // These bytes lack the header of an SQLite file. SQLite itself reads the header late,
            // so open has to touch the content to fail here instead of at the first query.
            file.write(QByteArray(4096, 'x'));
            file.close();
        } else if (what == "empty") {
            // SQLite takes an empty file name as a private temporary database, so the error has to
            // come from the data layer.
            path.clear();
        }
        // Taken after the set-up, so the row's own file or folder counts as already present.
        const QStringList before = QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        Connection connection;
        QVERIFY_THROWS_EXCEPTION(DataError, connection.open(sqliteSettings(path)));
        QVERIFY(!connection.isOpen());
        QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
    }

    // Every MetaData gets its kind first, then its restrictions, then open. Restriction values are
    // text even for number columns, such as "1" for UNIQUE.
    void metadataRows()
    {
        MetaData tables(&m_connection);
        tables.setMetaDataKind("Tables");
        tables.open();
        QStringList names;
        for (tables.first(); !tables.eof(); tables.next())
            names << tables.text("TABLE_NAME") + ":" + tables.text("TABLE_TYPE");
        // The AUTOINCREMENT table sqlite_sequence is SQLite's own and is left out.
        QCOMPARE(names, QStringList({"customer:TABLE", "customer_names:VIEW"}));

        MetaData columns(&m_connection);
        columns.setMetaDataKind("Columns");
        columns.setRestriction("TABLE_NAME", "customer");
        columns.setRestriction("COLUMN_NAME", "name");
        columns.open();
        QCOMPARE(columns.recordCount(), 1);
        QCOMPARE(columns.text("DATA_TYPE"), QString("VARCHAR(40)"));
        QCOMPARE(columns.fieldByName("NULLABLE").toInt(), 0);
        // Positions count from 1: id is 1, name is 2.
        QCOMPARE(columns.fieldByName("COLUMN_POSITION").toInt(), 2);

        MetaData indexes(&m_connection);
        indexes.setMetaDataKind("Indexes");
        indexes.setRestriction("TABLE_NAME", "customer");
        // This drops customer_name_desc. The INTEGER PRIMARY KEY is the row id itself and has no
        // index that could be counted.
        indexes.setRestriction("UNIQUE", "1");
        indexes.open();
        QCOMPARE(indexes.recordCount(), 2); // code's and (a, b)'s

        MetaData indexColumns(&m_connection);
        indexColumns.setMetaDataKind("IndexColumns");
        indexColumns.setRestriction("TABLE_NAME", "customer");
        indexColumns.setRestriction("INDEX_NAME", "customer_name_desc");
        indexColumns.open();
        QCOMPARE(indexColumns.recordCount(), 1);
        QCOMPARE(indexColumns.text("COLUMN_NAME"), QString("name"));
        QCOMPARE(indexColumns.text("SORT_ORDER"), QString("DESC"));
        QCOMPARE(indexColumns.fieldByName("UNIQUE").toInt(), 0);
    }

    void dataModuleOpensAndEditsATable()
    {
        // Leaves the data module's own connection as the only one this test has on the file.
        m_connection.close();
        TdmUniDac dm;
        dm.Open("SQLite", "", "", "", "", m_path, "", "", "", "", "", "", "", "", "");
        dm.UniQuery1.execute("INSERT INTO customer (name, code) VALUES (?, ?)", {"Ann", "A1"});
        dm.UniTable1.setTableName("customer");
        // The schema is quoted apart: "main"."customer".
        dm.UniTable1.setSchemaName("main");
        dm.UniTable1.open();
        // The names are split at the semicolon and matched with the values in order. The found row
        // becomes the current one, which is what edit changes next.
        QVERIFY(dm.UniTable1.locate("name;code", {"Ann", "A1"}));
        dm.UniTable1.edit();
        dm.UniTable1.setFieldValue("code", "A2");
        dm.UniTable1.post();
        dm.UniTable1.append();
        dm.UniTable1.setFieldValue("name", "Bob");
        dm.UniTable1.post();
        dm.UniTable1.close();
        dm.UniQuery1.open("SELECT name, code FROM customer ORDER BY id");
        // Bob was appended without a code, so his second value is null. Ordering by id keeps Ann,
        // the first inserted, in front.
        QCOMPARE(dm.UniQuery1.result().rows, QList<QVariantList>({{"Ann", "A2"}, {"Bob", QVariant()}}));
        dm.Close();
        QVERIFY(!dm.UniConnection1.isOpen());
    }
};

// The data layer needs no window, so the test runs on a core application. The moc include below is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSqliteConnection)
#include "tst_sqliteconnection.moc"
