// GetTable and GetView of the reader object through COM, as the engine calls
// them, on an SQLite file made here and on the MariaDB and PostgreSQL test
// servers: one table and every table, custom statements, tables that fail in
// the middle of a read, and reads that a message handled meanwhile unloads,
// reloads or releases. This program has a core application and no GUI: the
// progress window module must never be loaded (tst_progresswindow shows it).

#include "orlentatestsupport.h"
#include "scratchdatabase.h"
#include "testservers.h"

#include "platform/com/com.h"
#include "schemareader/orlenta_tlb.h"
#include "schemareader/tablehandover.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <functional>

namespace {

// Reads a text property through a pointer to its getter. A failed call gives "<failed>" and not an
// empty string, because many tests compare with an empty text and would otherwise pass on an
// error.
template <typename I> QString textOf(I* object, HRESULT (I::*getter)(BSTR*))
{
    BSTR text = nullptr;
    if (FAILED((object->*getter)(&text)))
        return QStringLiteral("<failed>");
    // Under COM rules the caller owns a string returned through an out parameter, so the wrapper
    // takes it over instead of making a second copy.
    return com::BStr::adopt(text).toQString();
}

// The result code is not looked at: a getter that fails without writing reads as false. Comparing
// with VARIANT_FALSE makes any other value true, as VARIANT_TRUE is -1 and not 1.
template <typename I> bool flagOf(I* object, HRESULT (I::*getter)(VARIANT_BOOL*))
{
    VARIANT_BOOL value = VARIANT_FALSE;
    (object->*getter)(&value);
    return value != VARIANT_FALSE;
}

// Gives the text put into the reader's ServerType property. LOADED_READER also uses it to name the
// server in its message when that server is missing.
QString serverTypeOf(data::DbKind kind)
{
    switch (kind) {
    case data::DbKind::MySQL:
        return QStringLiteral("MySQL");
    case data::DbKind::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    default:
        return QStringLiteral("SQLite");
    }
}

// An empty optional means that the server of this kind is not there and the test cannot run.
// SQLite needs no server, so it gets a default TestServer, which counts as present.
std::optional<TestServer> serverOf(data::DbKind kind)
{
    if (kind == data::DbKind::MySQL)
        return mariaDbServer();
    if (kind == data::DbKind::PostgreSQL)
        return postgresServer();
    return TestServer{};
}

// Sets up the reader and loads the database. The properties are put before LoadDb because the
// connection is made with them.
HRESULT load(IvySQL* reader, const ScratchDatabase& database)
{
    const TestServer& server = database.server();
    reader->put_ServerType(com::BStr(serverTypeOf(database.kind())).get());
    // For SQLite the first argument, which is the host for the servers, carries the database name;
    // the other arguments stay null or 0.
    if (database.kind() == data::DbKind::SQLite)
        return reader->LoadDb(com::BStr(database.name()).get(), nullptr, nullptr, nullptr, 0, nullptr,
                              nullptr, nullptr, nullptr);
    reader->put_SsLCaCert(com::BStr(server.sslCa).get());
    // PostgreSQL is told to require SSL just when the test server comes with a CA certificate;
    // without one the mode is left as the reader has it.
    if (database.kind() == data::DbKind::PostgreSQL && !server.sslCa.isEmpty())
        reader->put_SslMode(com::BStr("Require").get());
    return reader->LoadDb(com::BStr(server.host).get(), com::BStr(database.name()).get(),
                          com::BStr(server.user).get(), com::BStr(server.password).get(), server.port,
                          com::BStr("Direct").get(), nullptr, com::BStr("utf8").get(), nullptr);
}

// A null QString, which callers write as {}, is passed as a null BSTR and asks for every table. A
// name asks for that one table. An empty pointer comes back when the call itself fails.
com::ComPtr<IvySQLTables> getTable(IvySQL* reader, const QString& name)
{
    com::ComPtr<IDispatch> result;
    if (FAILED(reader->GetTable(name.isNull() ? nullptr : com::BStr(name).get(), result.put())))
        return {};
    return result.as<IvySQLTables>();
}

com::ComPtr<IvySQLTable> itemOf(IvySQLTables* tables, std::int32_t index)
{
    com::ComPtr<IDispatch> item;
    tables->Item(index, item.put());
    return item.as<IvySQLTable>();
}

// Starts from -1 so that a getter that fails without writing does not look like a collection with
// no tables, which several tests expect as a valid result.
std::int32_t countOf(IvySQLTables* tables)
{
    std::int32_t count = -1;
    tables->get_Count(&count);
    return count;
}

// A missing collection gives an empty list, since the count then stays 0 and the loop never
// touches the null pointer.
QList<com::ComPtr<IvySQLField>> fieldsOf(IvySQLTable* table)
{
    com::ComPtr<IDispatch> collection;
    table->get_Fields(collection.put());
    const auto fields = collection.as<IvySQLFields>();
    QList<com::ComPtr<IvySQLField>> result;
    std::int32_t count = 0;
    if (fields)
        fields->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i) {
        com::ComPtr<IDispatch> item;
        fields->Item(i, item.put());
        result << item.as<IvySQLField>();
    }
    return result;
}

// "name|type|schema|key list|column,column,..."
QString summaryOf(IvySQLTable* table)
{
    QStringList names;
    for (const auto& field : fieldsOf(table))
        names << textOf(field.get(), &IvySQLField::get_Name);
    // Empty parts keep their place between the bars: on SQLite, which has no schema here, the
    // second table reads "order_lines|TABLE||order_id,line|order_id,line,qty". The comma in the
    // key part comes from the property itself.
    return QStringList{textOf(table, &IvySQLTable::get_Name), textOf(table, &IvySQLTable::get_TableType),
                       textOf(table, &IvySQLTable::get_Schema), textOf(table, &IvySQLTable::get_PKField),
                       names.join(QLatin1Char(','))}
        .join(QLatin1Char('|'));
}

// Asking for items has an effect on the collection: it ends the hand-over of described tables, so
// a test of that hand-over must not call this or namesOf beforehand.
QStringList summariesOf(IvySQLTables* tables)
{
    QStringList result;
    for (std::int32_t i = 0; i < countOf(tables); ++i)
        result << summaryOf(itemOf(tables, i).get());
    return result;
}

QStringList namesOf(IvySQLTables* tables)
{
    QStringList result;
    for (std::int32_t i = 0; i < countOf(tables); ++i)
        result << textOf(itemOf(tables, i).get(), &IvySQLTable::get_Name);
    return result;
}

// Takes the names from the list the reader keeps after loading, not from a read of the tables.
// Tests compare it with namesOf to see that a whole read follows the same order.
QStringList listedNames(IvySQL* reader)
{
    std::int32_t count = 0;
    reader->get_TableCount(&count);
    QStringList names;
    for (std::int32_t i = 0; i < count; ++i) {
        BSTR name = nullptr;
        reader->TableName(i, &name);
        names << com::BStr::adopt(name).toQString();
    }
    return names;
}

// The facts a column's flags and default give: "required readOnly
// autoIncrement unique primaryKey attributes default".
QString flagsOf(IvySQLField* field)
{
    // Preset to -1, which no expected row contains, so a getter that fails without writing shows
    // up in the comparison.
    std::int32_t attributes = -1;
    field->get_ADOAttributes(&attributes);
    // An empty variant and an empty string are different results: the first prints "<empty>", the
    // second prints nothing and leaves the line ending in a space, as in "1 1 1 0 1 0 ".
    com::Variant defaultValue;
    field->get_DefaultValue(defaultValue.out());
    const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringList{flag(flagOf(field, &IvySQLField::get_Required)),
                       flag(flagOf(field, &IvySQLField::get_ReadOnly)),
                       flag(flagOf(field, &IvySQLField::get_AutoIncrement)),
                       flag(flagOf(field, &IvySQLField::get_Unique)),
                       flag(flagOf(field, &IvySQLField::get_IsPrimaryKey)),
                       QString::number(attributes),
                       defaultValue.isEmpty() ? QStringLiteral("<empty>") : defaultValue.toQString()}
        .join(QLatin1Char(' '));
}

// Two tables and a view on the first: keys, an auto-increment column, a
// unique column, a default, a composite key.
QStringList shopStatements(data::DbKind kind)
{
    // The view selects from order_lines and so has to come last. The versions differ in types and
    // in how the id counts up, but keep the same table and column names, so tests can share their
    // expected names.
    switch (kind) {
    case data::DbKind::MySQL:
        return {
            QStringLiteral("CREATE TABLE customers (id INT AUTO_INCREMENT PRIMARY KEY, "
                           "name VARCHAR(40) NOT NULL DEFAULT 'anon', email VARCHAR(80) UNIQUE)"),
            QStringLiteral("CREATE TABLE order_lines (order_id INT NOT NULL, line INT NOT NULL, "
                           "qty INT DEFAULT 1, PRIMARY KEY (order_id, line))"),
            QStringLiteral("CREATE VIEW big_lines AS SELECT order_id, qty FROM order_lines WHERE qty > 10")};
    case data::DbKind::PostgreSQL:
        return {
            QStringLiteral("CREATE TABLE customers (id serial PRIMARY KEY, "
                           "name varchar(40) NOT NULL DEFAULT 'anon', email varchar(80) UNIQUE)"),
            QStringLiteral("CREATE TABLE order_lines (order_id int NOT NULL, line int NOT NULL, "
                           "qty int DEFAULT 1, PRIMARY KEY (order_id, line))"),
            QStringLiteral("CREATE VIEW big_lines AS SELECT order_id, qty FROM order_lines WHERE qty > 10")};
    default:
        return {
            QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                           "name VARCHAR(40) NOT NULL DEFAULT 'anon', email TEXT UNIQUE)"),
            QStringLiteral("CREATE TABLE order_lines (order_id INTEGER NOT NULL, line INTEGER NOT NULL, "
                           "qty INTEGER DEFAULT 1, PRIMARY KEY (order_id, line))"),
            QStringLiteral("CREATE VIEW big_lines AS SELECT order_id, qty FROM order_lines WHERE qty > 10")};
    }
}

// Adds a row for each database kind through a callback, so that a test can append columns of its
// own to the row. MariaDB runs under the MySQL kind.
void addKindRows(const std::function<void(const char*, data::DbKind)>& add)
{
    add("SQLite", data::DbKind::SQLite);
    add("MariaDB", data::DbKind::MySQL);
    add("PostgreSQL", data::DbKind::PostgreSQL);
}

} // namespace

// Makes the kind's scratch database with the statements and a reader loaded
// on it; returns from the test function when the server is missing or fails.
#define LOADED_READER(kind, statements)                                                                      \
    const std::optional<TestServer> server = serverOf(kind);                                                 \
    TAVRIN_REQUIRE_SERVER(server, qPrintable(serverTypeOf(kind)));                                           \
    QString fixtureError;                                                                                    \
    const std::unique_ptr<ScratchDatabase> database =                                                        \
        ScratchDatabase::create(kind, *server, statements, fixtureError);                                    \
    QVERIFY2(database, qPrintable(fixtureError));                                                            \
    const com::ComPtr<IvySQL> reader = CovySQL::Create();                                                    \
    QCOMPARE(load(reader.get(), *database), S_OK);                                                           \
    QCOMPARE(textOf(reader.get(), &IvySQL::get_Error), QString())

class TestGetTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void oneAndAllTables_data();
    void oneAndAllTables();
    void failedTableIsNamed_data();
    void failedTableIsNamed();
    void customStatements_data();
    void customStatements();
    void messageDuringRead_data();
    void messageDuringRead();
    void unloadBeforeCustomStatement();
    void noWindowWithoutGui();
    void unregisteredResultClasses();
    void describedTablesUntilAnItemIsAsked();

private:
    // Held in an optional so that COM is entered in initTestCase, where a failure can be reported,
    // and left in cleanupTestCase, not when the test object is built and destroyed.
    std::optional<com::ApartmentScope> m_apartment;
};

void TestGetTable::initTestCase()
{
    m_apartment.emplace();
    // Checked before the registration, so that a failed COM start is reported as such and not as a
    // failure to register.
    QVERIFY(SUCCEEDED(m_apartment->result()));
    REGISTER_ORLENTA();
}

void TestGetTable::cleanupTestCase()
{
    // Runs after the last test, when the COM pointers local to the test functions are gone; they
    // must not outlive the apartment.
    m_apartment.reset();
}

void TestGetTable::oneAndAllTables_data()
{
    QTest::addColumn<data::DbKind>("kind");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("idEmailName");
    // Builds the expected summaries for one kind, in alphabetical order because the test sorts
    // what it read. The test also takes the entry at index 2 as the summary of order_lines, so the
    // order must stay.
    const auto tables = [](const QString& schema, const QString& viewKey) {
        // The view is a VIEW whatever its reader says. Its key is what the
        // client library tells of its base columns (MariaDB, SQLite); the
        // PostgreSQL catalogue gives a view no key.
        return QStringList{
            QStringLiteral("big_lines|VIEW|%1|%2|order_id,qty").arg(schema, viewKey),
            QStringLiteral("customers|TABLE|%1|id|id,name,email").arg(schema),
            QStringLiteral("order_lines|TABLE|%1|order_id,line|order_id,line,qty").arg(schema),
        };
    };
    // id: a NOT NULL auto-increment key, read-only; email: unique and
    // nullable; name: required, with its default in the kind's form. Defaults
    // of MySQL and SQLite columns are always read (empty text when none).
    QTest::newRow("SQLite") << data::DbKind::SQLite << tables(QString(), QStringLiteral("order_id"))
                            << QStringList{"1 1 1 0 1 0 ", "0 0 0 1 0 100 ", "1 0 0 0 0 4 'anon'"};
    // SQLite gives the default of name in the single quotes of its declaration; MariaDB and
    // PostgreSQL give it in double quotes.
    QTest::newRow("MariaDB") << data::DbKind::MySQL << tables(QString(), QStringLiteral("order_id"))
                             << QStringList{"1 1 1 0 1 0 ", "0 0 0 1 0 100 ", "1 0 0 0 0 4 \"anon\""};
    // A single-column key is unique too; serial gives a sequence default.
    QTest::newRow("PostgreSQL") << data::DbKind::PostgreSQL << tables(QStringLiteral("public"), QString())
                                << QStringList{"1 1 1 1 1 0 nextval('customers_id_seq'::regclass)",
                                               "0 0 0 1 0 100 <empty>", "1 0 0 0 0 4 \"anon\""};
}

// Reads the same database in four ways: every table, one table by name, a name in the wrong case,
// and a late-bound call without a name.
void TestGetTable::oneAndAllTables()
{
    QFETCH(data::DbKind, kind);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, idEmailName);
    LOADED_READER(kind, shopStatements(kind));

    // Every table in the order of the list, each with its columns.
    const auto all = getTable(reader.get(), {});
    QVERIFY(all);
    QCOMPARE(textOf(reader.get(), &IvySQL::get_Error), QString());
    // Compared before any sorting, as the order itself is the point here. The summaries below are
    // sorted first, because the order of the list may differ between kinds.
    QCOMPARE(namesOf(all.get()), listedNames(reader.get()));
    QStringList summaries = summariesOf(all.get());
    summaries.sort();
    QCOMPARE(summaries, expected);

    // The position is looked up by name since the order of the list is not fixed by the test.
    const auto customers =
        fieldsOf(itemOf(all.get(), std::int32_t(namesOf(all.get()).indexOf("customers"))).get());
    QCOMPARE(customers.size(), 3);
    // The columns come in table order id, name, email, while the expected list has id, email,
    // name; hence the indexes 0, 2, 1.
    QCOMPARE(
        (QStringList{flagsOf(customers[0].get()), flagsOf(customers[2].get()), flagsOf(customers[1].get())}),
        idEmailName);

    // One table, by its exact name only.
    const auto one = getTable(reader.get(), QStringLiteral("order_lines"));
    QVERIFY(one);
    QCOMPARE(summariesOf(one.get()), QStringList{expected[2]});
    QCOMPARE(textOf(reader.get(), &IvySQL::get_Error), QString());

    // GetTable matches the case of a name exactly and answers a miss with an empty collection, not
    // with a failure. TableExists ignores case, so the same name counts as existing there.
    const auto otherCase = getTable(reader.get(), QStringLiteral("ORDER_LINES"));
    QVERIFY(otherCase);
    QCOMPARE(countOf(otherCase.get()), 0);
    VARIANT_BOOL exists = VARIANT_FALSE;
    QCOMPARE(reader->TableExists(com::BStr("ORDER_LINES").get(), &exists), S_OK);
    QCOMPARE(exists, VARIANT_TRUE);

    // A late-bound caller leaves the name out.
    const com::Variant late = com::call(reader.get(), QStringLiteral("GetTable"));
    QVERIFY(late.dispatch());
    QCOMPARE(com::getProperty(late.dispatch(), QStringLiteral("Count")).toInt(), 3);
}

void TestGetTable::failedTableIsNamed_data()
{
    QTest::addColumn<data::DbKind>("kind");
    QTest::addColumn<QString>("failedName");
    // PostgreSQL tables are reported with their schema in front, the other kinds by the bare name.
    addKindRows([](const char* name, data::DbKind kind) {
        QTest::newRow(name) << kind
                            << (kind == data::DbKind::PostgreSQL ? QStringLiteral("public.customers")
                                                                 : QStringLiteral("customers"));
    });
}

// The reader took its list when it was loaded, so it still names customers after the drop. The
// read must go on past that table, return the other two and tell which one failed.
void TestGetTable::failedTableIsNamed()
{
    QFETCH(data::DbKind, kind);
    QFETCH(QString, failedName);
    LOADED_READER(kind, shopStatements(kind));

    // The table goes after it was listed: its read fails in the middle of the others.
    database->run({QStringLiteral("DROP TABLE customers")});
    const auto all = getTable(reader.get(), {});
    QVERIFY(all);
    QStringList names = namesOf(all.get());
    names.sort();
    QCOMPARE(names, QStringList({"big_lines", "order_lines"}));
    const QString error = textOf(reader.get(), &IvySQL::get_Error);
    // The total counts the view too: two tables and one view make 3. On SQLite the head is "Could
    // not read 1 of 3 tables and views:", a line break, then "customers: "; the size check makes
    // sure that a reason follows.
    const QString head =
        QStringLiteral("Could not read 1 of 3 tables and views:\r\n") + failedName + QStringLiteral(": ");
    QVERIFY2(error.startsWith(head) && error.size() > head.size(), qPrintable(error));
    // The Schema property is the caller's again.
    QCOMPARE(textOf(reader.get(), &IvySQL::get_Schema), QString());

    // Asked for alone, the table gives no object and the reader's own message.
    const auto one = getTable(reader.get(), QStringLiteral("customers"));
    QVERIFY(one);
    QCOMPARE(countOf(one.get()), 0);
    // The summary head belongs to whole reads. A single read must give a message without it, but
    // not an empty one, since an empty collection alone could also mean an unknown name.
    const QString alone = textOf(reader.get(), &IvySQL::get_Error);
    QVERIFY2(!alone.isEmpty() && !alone.startsWith(QLatin1String("Could not read")), qPrintable(alone));

    // The next read that works clears it.
    QVERIFY(getTable(reader.get(), QStringLiteral("order_lines")));
    QCOMPARE(textOf(reader.get(), &IvySQL::get_Error), QString());
}

// Each statement has line comments, so its line breaks must survive: joined into one line,
// everything after the first -- would be a comment. Computed columns are expected to be read-only,
// without a default, and here without a type name.
void TestGetTable::customStatements_data()
{
    QTest::addColumn<data::DbKind>("kind");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // Per column: "readOnly dataTypeName|default"
    QTest::addColumn<QStringList>("facts");
    QTest::addColumn<QString>("unchangedQuery");
    QTest::addColumn<QString>("unchangedValue");

    QTest::newRow("MariaDB join with a computed column")
        << data::DbKind::MySQL
        << QStringLiteral("SELECT c.id, c.name AS customer, -- who\n"
                          "       l.qty * 2 AS doubled\n"
                          "FROM customers c JOIN order_lines l ON l.order_id = c.id\n"
                          "-- every line\n;")
        << QStringList{"id", "customer", "doubled"} << QStringList{"1 INT|", "0 VARCHAR|\"anon\"", "1 |"}
        << QString() << QString();
    // Describing this statement must not change data. The query afterwards gives "1,2" from the
    // rows the test inserts; had the update taken effect, it would give "99,99".
    QTest::newRow("PostgreSQL data-modifying statement")
        << data::DbKind::PostgreSQL
        << QStringLiteral("UPDATE order_lines SET qty = 99 -- all of them\n"
                          "RETURNING order_id, qty, qty + 1 AS next_qty;")
        << QStringList{"order_id", "qty", "next_qty"} << QStringList{"0 int4|", "0 int4|1", "1 int4|"}
        << QStringLiteral("SELECT string_agg(qty::text, ',' ORDER BY line) FROM order_lines")
        << QStringLiteral("1,2");
    // A comment stands before the SELECT, so the statement cannot be recognised by its first word.
    // SQLite gives the type name as declared, with the length.
    QTest::newRow("SQLite statement with comment lines")
        << data::DbKind::SQLite
        << QStringLiteral("-- the names\nSELECT name, -- shown\n  length(email) AS email_length\n"
                          "FROM customers")
        << QStringList{"name", "email_length"} << QStringList{"0 VARCHAR(40)|'anon'", "1 |"} << QString()
        << QString();
}

void TestGetTable::customStatements()
{
    QFETCH(data::DbKind, kind);
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QStringList, facts);
    QFETCH(QString, unchangedQuery);
    QFETCH(QString, unchangedValue);
    QStringList statements = shopStatements(kind);
    statements << QStringLiteral("INSERT INTO order_lines (order_id, line, qty) VALUES (1, 1, 1), (1, 2, 2)");
    LOADED_READER(kind, statements);

    com::ComPtr<IDispatch> result;
    // With a statement given, the name is just a label: "my view" exists in no database, and the
    // result is a CUSTOMVIEW without a key.
    QCOMPARE(reader->GetView(com::BStr("my view").get(), com::BStr(sql).get(), result.put()), S_OK);
    QCOMPARE(textOf(reader.get(), &IvySQL::get_Error), QString());
    const auto view = result.as<IvySQLTable>();
    QVERIFY(view);
    QCOMPARE(textOf(view.get(), &IvySQLTable::get_Name), QStringLiteral("my view"));
    QCOMPARE(textOf(view.get(), &IvySQLTable::get_TableType), QStringLiteral("CUSTOMVIEW"));
    QCOMPARE(textOf(view.get(), &IvySQLTable::get_PKField), QString());
    QStringList readNames;
    QStringList readFacts;
    for (const auto& field : fieldsOf(view.get())) {
        readNames << textOf(field.get(), &IvySQLField::get_Name);
        com::Variant defaultValue;
        field->get_DefaultValue(defaultValue.out());
        // Puts a column into one text such as "0 int4|1": not read-only, type int4, default 1. An
        // empty variant and an empty string both end in a bare bar here, unlike in flagsOf.
        readFacts << (flagOf(field.get(), &IvySQLField::get_ReadOnly) ? QStringLiteral("1 ")
                                                                      : QStringLiteral("0 ")) +
                         textOf(field.get(), &IvySQLField::get_DataTypeName) + QLatin1Char('|') +
                         (defaultValue.isEmpty() ? QString() : defaultValue.toQString());
    }
    QCOMPARE(readNames, names);
    QCOMPARE(readFacts, facts);
    if (!unchangedQuery.isEmpty()) {
        // Asked through the fixture's own connection and not through the reader, so the check sees
        // what is really stored.
        const data::QueryResult rows = database->connection().query(unchangedQuery);
        QCOMPARE(rows.rows.value(0).value(0).toString(), unchangedValue);
    }
}

void TestGetTable::messageDuringRead_data()
{
    // The superseded column tells whether the action takes the database away from the outer read.
    // Then the read stops early with a message; otherwise it must still deliver all six tables.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("superseded");
    QTest::newRow("unloaded") << QStringLiteral("unload") << true;
    QTest::newRow("loaded again") << QStringLiteral("load") << true;
    QTest::newRow("last reference released") << QStringLiteral("release") << false;
    QTest::newRow("read again") << QStringLiteral("read") << false;
}

// A timer acts from inside GetTable, while the reader lets messages run, and uses the reader again
// from there. In each case the outer call must return normally, and what it returns must fit the
// action.
void TestGetTable::messageDuringRead()
{
    QFETCH(QString, action);
    QFETCH(bool, superseded);
    QStringList statements;
    // Six tables leave enough of the read after the fourth message for an early stop to show as a
    // smaller count.
    for (int i = 1; i <= 6; ++i)
        statements << QStringLiteral("CREATE TABLE t%1 (id INTEGER PRIMARY KEY, v TEXT)").arg(i);
    QString error;
    const auto database = ScratchDatabase::create(data::DbKind::SQLite, {}, statements, error);
    QVERIFY2(database, qPrintable(error));
    const auto other = ScratchDatabase::create(data::DbKind::SQLite, {},
                                               {QStringLiteral("CREATE TABLE other (x INT)")}, error);
    QVERIFY2(other, qPrintable(error));

    // The reader is held through a raw reference that a message may release.
    IvySQL* reader = CovySQL::Create().detach();
    // Releases the reader on every way out, including a failed check that returns early.
    auto releaseReader = qScopeGuard([&] { reader->Release(); });
    QCOMPARE(load(reader, *database), S_OK);

    // A message runs each time the reader lets them run; the fourth acts
    // while the tables are being read.
    int fired = 0;
    QTimer timer;
    // With an interval of 0 the timer fires whenever pending events are handled, so it counts how
    // often the reader lets messages run.
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&] {
        // The action happens once, at exactly the fourth firing. The load and the nested read may
        // let messages run themselves, and the count then passes 4 without starting a second
        // action.
        if (++fired != 4)
            return;
        if (action == QLatin1String("unload")) {
            reader->UnLoadDb();
        } else if (action == QLatin1String("load")) {
            load(reader, *other);
        } else if (action == QLatin1String("release")) {
            // The guard is dismissed before the release, or the same reference would be given up
            // twice. GetTable is still running at this moment, so the reader has to stay alive
            // until that call returns.
            releaseReader.dismiss();
            reader->Release();
        } else {
            // A nested read of one table; the outer read goes on with its own schema.
            const auto nested = getTable(reader, QStringLiteral("t6"));
            QCOMPARE(countOf(nested.get()), 1);
        }
    });
    timer.start();
    com::ComPtr<IDispatch> result;
    // The call reports success for every action, including those that stop the read; a stop is
    // told through the Error property and a shorter collection.
    QCOMPARE(reader->GetTable(nullptr, result.put()), S_OK);
    timer.stop();
    // Without this check the rows that expect a full result would pass even if no message had run
    // during the read.
    QVERIFY(fired >= 4);
    const auto tables = result.as<IvySQLTables>();
    QVERIFY(tables);

    // The reader's last reference is gone, so nothing below may touch the pointer. The returned
    // collection holds its tables on its own.
    if (action == QLatin1String("release")) {
        QCOMPARE(countOf(tables.get()), 6);
        return;
    }
    const QString message = textOf(reader, &IvySQL::get_Error);
    if (superseded) {
        QVERIFY2(message.startsWith(QLatin1String("Reading the tables stopped")), qPrintable(message));
        QVERIFY(countOf(tables.get()) < 6);
    } else {
        QCOMPARE(message, QString());
        QCOMPARE(countOf(tables.get()), 6);
    }
    // The outer read must not bring back any state of the database that was unloaded under it.
    if (action == QLatin1String("unload")) {
        QCOMPARE(listedNames(reader), QStringList());
        QCOMPARE(textOf(reader, &IvySQL::get_ServerType), QString());
    }
    // The list belongs to the database loaded by the message; the stopped outer read must not have
    // put its own t1 to t6 back.
    if (action == QLatin1String("load"))
        QCOMPARE(listedNames(reader), QStringList{"other"});

    // The reader works as before afterwards.
    QCOMPARE(load(reader, *database), S_OK);
    QCOMPARE(countOf(getTable(reader, {}).get()), 6);
}

// The single shot waits for the first time GetView lets messages run, and unloads the database
// before the statement is read. The call then succeeds with no object and without an error text.
void TestGetTable::unloadBeforeCustomStatement()
{
    QString error;
    const auto database =
        ScratchDatabase::create(data::DbKind::SQLite, {}, shopStatements(data::DbKind::SQLite), error);
    QVERIFY2(database, qPrintable(error));
    const auto reader = CovySQL::Create();
    QCOMPARE(load(reader.get(), *database), S_OK);
    QTimer::singleShot(0, this, [&] { reader->UnLoadDb(); });
    com::ComPtr<IDispatch> result;
    QCOMPARE(reader->GetView(com::BStr("v").get(), com::BStr("SELECT * FROM customers").get(), result.put()),
             S_OK);
    QVERIFY(!result);
    QCOMPARE(textOf(reader.get(), &IvySQL::get_Error), QString());
}

void TestGetTable::noWindowWithoutGui()
{
    QString error;
    const auto database =
        ScratchDatabase::create(data::DbKind::SQLite, {}, shopStatements(data::DbKind::SQLite), error);
    QVERIFY2(database, qPrintable(error));
    const auto reader = CovySQL::Create();
    QCOMPARE(load(reader.get(), *database), S_OK);
    // A whole read comes first, as this is where a progress window would be wanted. Looking for
    // the module without it would prove nothing.
    QCOMPARE(countOf(getTable(reader.get(), {}).get()), 3);
    const QByteArray module = QFile::encodeName(binFolder() + QLatin1String("/libOrlentaProgress.so"));
    // The file must be there: with a wrong path dlopen would return null and the test would pass
    // for the wrong reason.
    QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(module)));
    // RTLD_NOLOAD does not load the library; it gives a handle just when the process already has
    // it.
    void* handle = dlopen(module.constData(), RTLD_NOW | RTLD_NOLOAD);
    // A handle obtained this way still raises the reference count, so it is closed before the
    // check can return from the function.
    if (handle)
        dlclose(handle);
    QVERIFY2(!handle, "the progress window module was loaded in a process without a GUI");
}

// The reader is made and loaded while the library is still registered, so what fails afterwards is
// the making of the result objects.
void TestGetTable::unregisteredResultClasses()
{
    QString error;
    const auto database =
        ScratchDatabase::create(data::DbKind::SQLite, {}, shopStatements(data::DbKind::SQLite), error);
    QVERIFY2(database, qPrintable(error));
    const auto reader = CovySQL::Create();
    QCOMPARE(load(reader.get(), *database), S_OK);

    const ToolRun removal = runRegsvr({QStringLiteral("-u"), orlentaLibraryPath()});
    QVERIFY2(removal.started && removal.exitCode == 0, qPrintable(removal.output));
    // Registers the library again even when a check below returns early, because the tests that
    // follow need its classes.
    const auto registerAgain = qScopeGuard([] { runRegsvr({orlentaLibraryPath()}); });

    com::ComPtr<IDispatch> result;
    // The call itself still succeeds: the failure shows as a null result and a text in Error.
    // Callers that look at the HRESULT alone would miss it.
    QCOMPARE(reader->GetTable(nullptr, result.put()), S_OK);
    QVERIFY(!result);
    QVERIFY2(textOf(reader.get(), &IvySQL::get_Error).contains(QLatin1String("not registered")),
             qPrintable(textOf(reader.get(), &IvySQL::get_Error)));
    // Without a statement GetView is asked for the existing table customers, and it must fail in
    // the same way as GetTable.
    QCOMPARE(reader->GetView(com::BStr("customers").get(), nullptr, result.put()), S_OK);
    QVERIFY(!result);
    QVERIFY(textOf(reader.get(), &IvySQL::get_Error).contains(QLatin1String("not registered")));
}

// A whole read's tables are handed over as described while no client has asked for an item; the
// first item asked for makes every table an object, once, and ends the hand-over.
void TestGetTable::describedTablesUntilAnItemIsAsked()
{
    LOADED_READER(data::DbKind::SQLite, shopStatements(data::DbKind::SQLite));
    const auto all = getTable(reader.get(), {});
    QVERIFY(all);
    const auto handOver = all.as<IvySQLTableHandOver>();
    QVERIFY(handOver);
    // The list is lent by the collection: the test gets a pointer to const and frees nothing.
    const QList<orlenta::TableDescription>* described = nullptr;
    QCOMPARE(handOver->DescribedTables(&described), S_OK);
    QVERIFY(described);
    QCOMPARE(described->size(), 3);
    // Asking for the count does not end the hand-over; the names below are still read through the
    // same pointer.
    QCOMPARE(countOf(all.get()), 3);
    // The names are copied now, since the pointer is not to be used once an item has been asked
    // for. The copy is compared with the objects further down.
    QStringList names;
    for (const orlenta::TableDescription& table : *described)
        names << table.name;
    QCOMPARE(names, listedNames(reader.get()));

    // Asked for through the enumeration, then by index: the same objects each time.
    com::ComPtr<IUnknown> enumerator;
    QCOMPARE(all->get__NewEnum(enumerator.put()), S_OK);
    com::Variant first;
    std::uint32_t fetched = 0;
    QCOMPARE(enumerator.as<IEnumVARIANT>()->Next(1, first.out(), &fetched), S_OK);
    QCOMPARE(fetched, 1u);
    // Compares addresses, not contents: the enumeration and the index must lead to the same
    // object, or changes made through one would not be seen through the other.
    QCOMPARE(first.dispatch(), static_cast<IDispatch*>(itemOf(all.get(), 0).get()));
    QCOMPARE(itemOf(all.get(), 2).get(), itemOf(all.get(), 2).get());
    QCOMPARE(namesOf(all.get()), names);
    // S_FALSE is a success code, so FAILED would not notice it. The pointer is cleared as well,
    // which keeps a caller from using the earlier list.
    QCOMPARE(handOver->DescribedTables(&described), S_FALSE);
    QVERIFY(!described);

    // A collection of one table hands over as well; after an Append, not.
    const auto one = getTable(reader.get(), QStringLiteral("customers"));
    QVERIFY(one);
    QCOMPARE(one.as<IvySQLTableHandOver>()->DescribedTables(&described), S_OK);
    QCOMPARE(described->size(), 1);
    // The appended table comes as an object from another collection and has no description here,
    // so the list could no longer stand for the whole collection. No item of this collection was
    // asked for before that.
    QCOMPARE(one->Append(itemOf(all.get(), 0).get()), S_OK);
    QCOMPARE(countOf(one.get()), 2);
    QCOMPARE(one.as<IvySQLTableHandOver>()->DescribedTables(&described), S_FALSE);
    // The table that was still a description at the time of the Append keeps its place at index 0
    // and has its full contents as an object.
    QCOMPARE(summaryOf(itemOf(one.get(), 0).get()), QStringLiteral("customers|TABLE||id|id,name,email"));
}

QTEST_GUILESS_MAIN(TestGetTable)
#include "tst_gettable.moc"
