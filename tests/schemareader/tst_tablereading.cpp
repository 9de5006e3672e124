// The reading loop of GetTable and GetView without COM and without a server:
// the data module answers from hand-written catalogue rows and records what
// the readers send. Which column reader each kind gets, the schema each listed
// table is read in, how failed tables are reported, and what a message that
// unloads the reader between two tables does.

#include "schemareader/schemareader.h"

#include "database/data/recordingqueryrunner.h"

#include <QTest>

using data::DbKind;
using data::QueryResult;
using data::RecordingQueryRunner;
using orlenta::SchemaReader;
using orlenta::TableDescription;

namespace {

struct Fixture
{
    Fixture(DbKind kind, const QString& version, const QString& serverType) : runner(kind, version)
    {
        reader.dataModule().setQueryRunner(&runner);
        reader.setOpener([](TdmUniDac&, const TdmUniDac::OpenArguments&) {});
        reader.setMessagePump([this] {
            ++pumps;
            if (onPump)
                onPump(pumps);
        });
        reader.setServerType(serverType);
    }

    void load(const QString& database = QStringLiteral("shop"))
    {
        reader.LoadDb(QStringLiteral("db.example"), database, QStringLiteral("ann"), QStringLiteral("pw"), 0,
                      QStringLiteral("Direct"), {}, {}, {});
    }

    // Reads every table (or the named ones); the sink records
    // "schema.name TYPE key" and throws for the names in `refused`.
    QStringList getTable(const QString& name = {}, const QStringList& refused = {})
    {
        QStringList delivered;
        const bool collection = reader.GetTable(name, [&](TableDescription&& table) {
            const QString qualified = table.schema + QLatin1Char('.') + table.name;
            if (refused.contains(qualified))
                throw std::runtime_error("the collection refused it");
            delivered << qualified + QLatin1Char(' ') + table.tableType + QLatin1Char(' ') + table.pkField;
        });
        if (!collection)
            delivered << QStringLiteral("<no collection>");
        return delivered;
    }

    RecordingQueryRunner runner;
    SchemaReader reader;
    int pumps = 0;
    std::function<void(int pump)> onPump;
};

// A PostgreSQL reader loaded with three entries: a table of one name in two
// schemas and a view; every table read answers one key column, except that the
// first `vanishing` reads find their table gone.
std::unique_ptr<Fixture> postgresFixture(int vanishing = 0)
{
    auto fixture =
        std::make_unique<Fixture>(DbKind::PostgreSQL, QStringLiteral("15.4"), QStringLiteral("PostgreSQL"));
    fixture->runner.answer(
        QStringLiteral("FROM pg_tables"),
        QueryResult::fromRows({"tablename", "tabletype", "schemaname"},
                              {{"a", "TABLE", "north"}, {"a", "TABLE", "south"}, {"v", "VIEW", "north"}}));
    // Rules answer in the order they were added. The whole-schema read comes first and holds
    // every relation but a vanishing one, which is then asked for alone.
    QList<QVariantList> whole{
        {"id", "int4", 4, -1, true, false, 1, 23, QVariant(), false, true, true, "south", "a"},
        {"id", "int4", 4, -1, true, false, 1, 23, QVariant(), false, true, true, "north", "v"}};
    if (vanishing == 0)
        whole.prepend({"id", "int4", 4, -1, true, false, 1, 23, QVariant(), false, true, true, "north", "a"});
    fixture->runner.answer(QStringLiteral("n.nspname IN ("),
                           QueryResult::fromRows({"attname", "typname", "attlen", "atttypmod", "attnotnull",
                                                  "atthasdef", "attnum", "atttypid", "def", "identity",
                                                  "primary", "unique", "nspname", "relname"},
                                                 whole));
    if (vanishing > 0)
        fixture->runner.fail(QStringLiteral("pg_catalog.pg_get_expr"), QStringLiteral("relation vanished"),
                             data::DataError::Reason::Failed, vanishing);
    fixture->runner.answer(
        QStringLiteral("pg_catalog.pg_get_expr"),
        QueryResult::fromRows({"attname", "typname", "attlen", "atttypmod", "attnotnull", "atthasdef",
                               "attnum", "atttypid", "def", "identity", "primary", "unique"},
                              {{"id", "int4", 4, -1, true, false, 1, 23, QVariant(), false, true, true}}));
    fixture->reader.setSchema(QStringLiteral("north,south"));
    fixture->load();
    fixture->runner.clearCalls();
    fixture->pumps = 0;
    return fixture;
}

} // namespace

class TestTableReading : public QObject
{
    Q_OBJECT

private slots:
    void kindDispatch_data();
    void kindDispatch();
    void everyTableInItsListedSchema();
    void failedTablesAreNamed();
    void oneNameFailingKeepsTheReadersMessage();
    void unloadedBetweenTwoTables();
    void nothingLoaded();
};

void TestTableReading::kindDispatch_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<DbKind>("kind");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("firstStatement");
    QTest::addColumn<QVariantList>("params");

    // The kinds in their fixed order: a server type that sets two flags gets
    // the first kind's reader.
    QTest::newRow("MySQL") << "MySQL" << DbKind::MySQL << "10.11.6-MariaDB"
                           << "SHOW COLUMNS FROM `orders`" << QVariantList{};
    QTest::newRow("MySQL ODBC") << "MySQL ODBC" << DbKind::MySQL << "10.11.6-MariaDB"
                                << "SHOW COLUMNS FROM `orders`" << QVariantList{};
    QTest::newRow("PostgreSQL") << "PostgreSQL" << DbKind::PostgreSQL << "15.4"
                                << "pg_catalog.pg_get_expr" << QVariantList{"orders", "sales"};
    // LoadDb makes the database name the Oracle schema.
    QTest::newRow("Oracle") << "Oracle" << DbKind::Oracle << "19.3.0"
                            << "FROM SYS.ALL_TAB_COLUMNS" << QVariantList{"orders", "shop"};
    QTest::newRow("SQL Server") << "Microsoft SQL Server" << DbKind::SqlServer << "15.0.2000"
                                << "SELECT * FROM [sales].[orders] WHERE 1=0" << QVariantList{};
    QTest::newRow("SQLite") << "SQLite" << DbKind::SQLite << "3.40.1"
                            << "pragma_table_xinfo" << QVariantList{"orders"};
}

void TestTableReading::kindDispatch()
{
    QFETCH(QString, serverType);
    QFETCH(DbKind, kind);
    QFETCH(QString, version);
    QFETCH(QString, firstStatement);
    QFETCH(QVariantList, params);

    Fixture fixture(kind, version, serverType);
    fixture.reader.setSchema(QStringLiteral("sales"));
    fixture.load();
    fixture.runner.clearCalls();

    // Nothing answers: the reader's own message (naming its statement) is the Error.
    QVERIFY(!fixture.reader.GetView(QStringLiteral("orders"), QString()));
    QVERIFY(!fixture.runner.calls().isEmpty());
    const RecordingQueryRunner::Call& first = fixture.runner.calls().constFirst();
    QVERIFY2(first.sql.contains(firstStatement), qPrintable(first.sql));
    QCOMPARE(first.params, params);
    QVERIFY2(fixture.reader.Error().contains(firstStatement), qPrintable(fixture.reader.Error()));
}

void TestTableReading::everyTableInItsListedSchema()
{
    const auto fixture = postgresFixture();
    QCOMPARE(fixture->getTable(), QStringList({"north.a TABLE id", "south.a TABLE id", "north.v VIEW id"}));
    QCOMPARE(fixture->reader.Error(), QString());
    QList<QVariantList> params;
    for (const RecordingQueryRunner::Call& call : fixture->runner.calls())
        params << call.params;
    // One statement for the catalogue of both schemas, none per table.
    QCOMPARE(params, (QList<QVariantList>{{"north", "south"}}));
    // The caller's schema setting is back, so a later LoadDb lists the same schemas.
    QCOMPARE(fixture->reader.Schema(), QStringLiteral("north,south"));
    // Before, between and after the tables: the window repaints.
    QCOMPARE(fixture->pumps, 1 + 2 * 3);
}

void TestTableReading::failedTablesAreNamed()
{
    // A table the reader cannot find, and one its collection refuses.
    const auto fixture = postgresFixture(1);
    QCOMPARE(fixture->getTable({}, {QStringLiteral("north.v")}), QStringList{"south.a TABLE id"});
    QCOMPARE(fixture->reader.Error(), QStringLiteral("Could not read 2 of 3 tables and views:\r\n"
                                                     "north.a: relation vanished\r\n"
                                                     "north.v: the collection refused it"));
}

void TestTableReading::oneNameFailingKeepsTheReadersMessage()
{
    const auto fixture = postgresFixture(1);
    QCOMPARE(fixture->getTable(QStringLiteral("v")), QStringList());
    QCOMPARE(fixture->reader.Error(), QStringLiteral("relation vanished"));

    // A name listed in two schemas asks for two tables.
    const auto twice = postgresFixture(1);
    QCOMPARE(twice->getTable(QStringLiteral("a")), QStringList{"south.a TABLE id"});
    QCOMPARE(twice->reader.Error(),
             QStringLiteral("Could not read 1 of 2 tables and views:\r\nnorth.a: relation vanished"));
}

void TestTableReading::unloadedBetweenTwoTables()
{
    const auto fixture = postgresFixture();
    // The third chance for messages comes right after the first table.
    fixture->onPump = [&](int pump) {
        if (pump == 3)
            fixture->reader.UnLoadDb();
    };
    QCOMPARE(fixture->getTable(), QStringList{"north.a TABLE id"});
    QCOMPARE(fixture->reader.Error(), SchemaReader::readSupersededMessage());
    QCOMPARE(fixture->runner.calls().size(), 1);
    // What UnLoadDb cleared stays cleared.
    QCOMPARE(fixture->reader.Schema(), QString());
    QCOMPARE(fixture->reader.TableCount(), 0);
}

void TestTableReading::nothingLoaded()
{
    Fixture fixture(DbKind::SQLite, QStringLiteral("3.40.1"), QStringLiteral("SQLite"));
    QCOMPARE(fixture.getTable(), QStringList());
    QCOMPARE(fixture.reader.Error(), QString());
    QVERIFY(!fixture.reader.GetView(QStringLiteral("t"), QStringLiteral("SELECT 1")));
    QCOMPARE(fixture.reader.Error(), QString());
    QVERIFY(fixture.runner.calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestTableReading)
#include "tst_tablereading.moc"
