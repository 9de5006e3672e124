// The engine's schema members on real databases, with the real schema reader registered with regsvr
// in the test's own registry store and created by class id: an SQLite file made here and databases
// of their own on the MariaDB and PostgreSQL servers that scripts/test.sh starts.

#include "enginetestsupport.h"
#include "schematestsupport.h"

#include "fen.h"
#include "fixturebuilder.h"
#include "orlentaschemasource.h"
#include "platform/com/runtime.h"

#include <QtTest>

using namespace qelvo;
using schematest::Kind;
using schematest::TestDatabase;

namespace {

// Hands over twenty values by position. Many are texts, so two in the wrong order would still
// compile and only show up as a failed connection or a wrong setting.
bool loadDb(FEN& fen, const schematest::Values& v)
{
    return fen.LoadDB(v.dbName, v.dbType, v.path, v.phyPath, v.useServerMapPath, v.connStr, v.schema, v.host,
                      v.port, v.uid, v.pwd, v.sid, v.method, v.url, v.encoding, v.sslCaCert, v.sslCert,
                      v.sslCipherList, v.sslKey, v.sslMode);
}

// Keeps the engine's order, which may differ between the kinds of database, so the tests sort the
// result before they compare it.
QStringList objectList(const FENDatabase& database)
{
    QStringList objects;
    for (const auto& table : database.Tables()->items())
        objects.append(table->TblName() + u' ' + table->TblType());
    return objects;
}

// Keeps the order of the fields in the project, and the callers do not sort it: a comparison with
// this list checks the order as well as the names.
QStringList fieldNames(const FENTable& table)
{
    QStringList names;
    for (const auto& field : table.Fields()->items())
        names.append(field->FldName());
    return names;
}

// A file that cannot be opened gives an empty text, so a missing report fails the caller's search
// for a phrase in it.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs a test once for each kind. The name of the kind becomes the row's tag, which appears in the
// results and can pick out one row on the command line.
void addKindRows()
{
    QTest::addColumn<Kind>("kind");
    for (Kind kind : {Kind::SQLite, Kind::MariaDB, Kind::PostgreSQL})
        QTest::newRow(schematest::kindName(kind)) << kind;
}

// Each form adds the same column, phone with a length of 30, so the tests can expect one result
// for all kinds.
QString addColumnStatement(Kind kind)
{
    return kind == Kind::SQLite ? QStringLiteral("ALTER TABLE customers ADD COLUMN phone VARCHAR(30)")
                                : QStringLiteral("ALTER TABLE customers ADD phone VARCHAR(30)");
}

// Filled by position, like the call in loadDb: a change to the order of the values in
// ConnectionValues has to be followed here.
ConnectionValues connectionValues(const schematest::Values& v)
{
    return {v.dbName,    v.dbType,  v.path,          v.phyPath, v.useServerMapPath,
            v.connStr,   v.schema,  v.host,          v.port,    v.uid,
            v.pwd,       v.sid,     v.method,        v.url,     v.encoding,
            v.sslCaCert, v.sslCert, v.sslCipherList, v.sslKey,  v.sslMode};
}

// Columns of many kinds beside the shop's: defaults that need quoting, empty and computed ones, value
// lists, keys of several columns, and views.
QStringList variedStatements(Kind kind)
{
    switch (kind) {
    case Kind::SQLite:
        // 'it''s' is SQL for the text it's, so the default has to be unquoted once and not cut at
        // the inner quote. WITHOUT ROWID makes the text column k the real key of the table, and g
        // is computed from n.
        return {
            QStringLiteral("CREATE TABLE varied (k TEXT PRIMARY KEY, q TEXT DEFAULT 'it''s', e TEXT "
                           "NOT NULL DEFAULT '', n INT UNIQUE, b BLOB, g INT GENERATED ALWAYS AS (n * 2)) "
                           "WITHOUT ROWID"),
            QStringLiteral("CREATE TABLE pairs (a TEXT, b INT, PRIMARY KEY (a, b))"),
            QStringLiteral("CREATE VIEW joined AS SELECT c.name, o.total FROM customers c JOIN orders o "
                           "ON o.customer_id = c.id")};
    case Kind::MariaDB:
        // The value list holds the same trap as the default: 'b''c' is the single value b'c, and a
        // reader that stops at the first inner quote would split it.
        return {
            QStringLiteral("CREATE TABLE varied (k VARCHAR(10) PRIMARY KEY, q VARCHAR(20) DEFAULT 'it''s', "
                           "e VARCHAR(5) NOT NULL DEFAULT '', s ENUM('a','b''c') DEFAULT 'a', "
                           "t SET('x','y'), b BLOB, f BIT(1), g INT AS (LENGTH(k)) VIRTUAL)"),
            QStringLiteral("CREATE TABLE pairs (a VARCHAR(5), b INT, PRIMARY KEY (a, b))")};
    case Kind::PostgreSQL:
        // PostgreSQL leaves the switch for the return after it, so the function ends in a return
        // whatever value kind holds.
        break;
    }
    return {QStringLiteral("CREATE TABLE varied (k VARCHAR(10) PRIMARY KEY, q VARCHAR(20) DEFAULT 'it''s', "
                           "e TEXT NOT NULL DEFAULT '', b BYTEA, f BOOLEAN, u UUID, "
                           "g INT GENERATED ALWAYS AS (LENGTH(k)) STORED)"),
            QStringLiteral("CREATE TABLE pairs (a VARCHAR(5), b INT, PRIMARY KEY (a, b))")};
}

} // namespace

// The tests share only the apartment: projects, readers and connections are locals of each test,
// so one that fails leaves no half-changed project to the next.
class TestSchemaLoading : public QObject
{
    Q_OBJECT

private:
    std::optional<com::ApartmentScope> m_apartment;

private slots:
    void initTestCase()
    {
        m_apartment.emplace();
        // Checked by itself, because emplace does not return whether COM could be entered;
        // otherwise a failure would first show as an error of the reader.
        QVERIFY(SUCCEEDED(m_apartment->result()));
        const QString failure = schematest::registerLibrary("libOrlenta.so");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanupTestCase() { m_apartment.reset(); }

    void loadsTablesViewsAndFields_data() { addKindRows(); }
    void loadsTablesViewsAndFields()
    {
        QFETCH(Kind, kind);
        const auto database = schematest::openShop(kind);
        // Without a database there is nothing to test for this kind, and the row has to end before
        // the pointer is used.
        if (!database)
            return;
        FEN fen;
        // The project comes first: LoadDB puts the database it reads into it.
        fen.AddProj(QStringLiteral("Shop"));
        const schematest::Values values = database->values();
        QVERIFY(loadDb(fen, values));
        QCOMPARE(fen.ProjErr(), QString());
        QCOMPARE(fen.DBCnt(), 1);
        const auto db = fen.Project()->DB();
        QVERIFY(db);
        QStringList objects = objectList(*db);
        // Sorted by the whole text, name and type together, so the expected list is alphabetical.
        objects.sort();
        QCOMPARE(objects, QStringList({"big_orders VIEW", "customers TABLE", "orders TABLE"}));

        // The connection values became the database's settings; quoting and server from the reader.
        QCOMPARE(db->DBName(), values.dbName);
        QCOMPARE(db->DBType(), values.dbType);
        QCOMPARE(db->DBPhyPath(), values.phyPath);
        QCOMPARE(db->DBHost(), values.host);
        QCOMPARE(db->DBPort(), values.port);
        QCOMPARE(db->DBPwd(), values.pwd);
        QCOMPARE(db->DBSslCaCert(), values.sslCaCert);
        // MariaDB quotes names with backticks, the other two with double quotes; for all three the
        // opening and closing marks are the same.
        const QString quote = kind == Kind::MariaDB ? QStringLiteral("`") : QStringLiteral("\"");
        QCOMPARE(db->DBQuoteS(), quote);
        QCOMPARE(db->DBQuoteE(), quote);
        // MariaDB reports itself under the name MySQL here, while DBType above keeps the value the
        // caller gave.
        QCOMPARE(db->DBDBMSName(), kind == Kind::MariaDB      ? QStringLiteral("MySQL")
                                   : kind == Kind::PostgreSQL ? QStringLiteral("PostgreSQL")
                                                              : QStringLiteral("SQLite"));
        // The version is one whole number held as text. A dotted one such as "3.45.1" would give 0
        // from toInt and fail.
        QVERIFY2(db->DBDBMSVer().toInt() > 30000, qPrintable(db->DBDBMSVer()));

        const auto customers = db->TableItem(QStringLiteral("customers"));
        QVERIFY(customers);
        QCOMPARE(customers->TblCaption(), QStringLiteral("customers"));
        QVERIFY(customers->TblGen());
        QVERIFY(customers->TblLoaded());
        QVERIFY(db->TableLoaded(QStringLiteral("customers")));
        // Only PostgreSQL puts its tables in a schema that is reported, its default one, public;
        // for the others the text stays empty.
        QCOMPARE(customers->TblSchema(), kind == Kind::PostgreSQL ? QStringLiteral("public") : QString());
        QCOMPARE(fieldNames(*customers), QStringList({"id", "name", "email", "notes", "born"}));
        QCOMPARE(customers->TblKey(), QStringLiteral("id"));

        const auto id = customers->Fields()->Item(QStringLiteral("id"));
        QVERIFY(id->FldIsPrimaryKey());
        QVERIFY(id->FldAutoIncrement());
        QVERIFY(id->FldSupport());
        // The database numbers this column itself, so it is supported but offered neither for Add
        // nor for Edit.
        QVERIFY(!id->FldAdd());
        QVERIFY(!id->FldEdit());
        QVERIFY(id->FldType() == 3 || id->FldType() == 20);

        const auto name = customers->Fields()->Item(QStringLiteral("name"));
        QCOMPARE(name->FldCaption(), QStringLiteral("name"));
        QVERIFY(name->FldReq());
        QVERIFY(name->FldRequired());
        QVERIFY(name->FldAdd());
        QVERIFY(name->FldEdit());
        QVERIFY(name->FldBasicSearch());
        QCOMPARE(name->FldSize(), 60);
        QCOMPARE(name->FldHtmlTag(), QStringLiteral("TEXT"));
        // The kinds spell the type differently, for example VARCHAR or character varying, so only
        // the part they share is looked for, in either case.
        QVERIFY2(name->FldTypeName().contains(QLatin1String("char"), Qt::CaseInsensitive),
                 qPrintable(name->FldTypeName()));
        // Tests one bit of the attribute and leaves the others open.
        QVERIFY(name->FldAttribute() & 4);

        const auto email = customers->Fields()->Item(QStringLiteral("email"));
        QVERIFY(email->FldUnique());
        // Unique does not imply required: the two are read separately.
        QVERIFY(!email->FldReq());

        const auto notes = customers->Fields()->Item(QStringLiteral("notes"));
        // A long text gets a TEXTAREA, where the short name above gets a TEXT input.
        QCOMPARE(notes->FldHtmlTag(), QStringLiteral("TEXTAREA"));
        QVERIFY(notes->FldSupport());

        const auto view = db->TableItem(QStringLiteral("big_orders"));
        QCOMPARE(fieldNames(*view), QStringList({"id", "total"}));
        // Views are loaded with their fields but are not offered for adding or editing, unlike the
        // tables.
        QVERIFY(!view->TblAdd());
        QVERIFY(!view->TblEdit());

        // Every object got its menu item.
        QCOMPARE(fen.Project()->MenuCount(), 3);
        // Loading a database changes the project, which so far exists only in memory and has to be
        // saved.
        QVERIFY(fen.IsDirty());
    }

    void wrongLoginLeavesNoDatabase_data() { addKindRows(); }
    void wrongLoginLeavesNoDatabase()
    {
        QFETCH(Kind, kind);
        const auto database = schematest::openShop(kind);
        if (!database)
            return;
        FEN fen;
        fen.AddProj(QStringLiteral("Shop"));
        schematest::Values values = database->values(database->server().password + QStringLiteral("-wrong"));
        // SQLite knows no password, so the wrong one above would not stop it; a missing file takes
        // its place.
        if (kind == Kind::SQLite)
            values.phyPath = database->name() + QStringLiteral(".missing");
        QVERIFY(!loadDb(fen, values));
        QVERIFY(!fen.ProjErr().isEmpty());
        // The suffix is a text that would hardly occur in an error by chance, so finding it would
        // mean that the message repeats the password.
        QVERIFY(!fen.ProjErr().contains(QLatin1String("-wrong")));
        QCOMPARE(fen.DBCnt(), 0);
        QVERIFY(!fen.Project()->DB());
        // SQLite by default creates a file that it is asked to open and does not find. A failed
        // load must not leave such an empty database behind.
        if (kind == Kind::SQLite)
            QVERIFY(!QFileInfo::exists(values.phyPath));
    }

    void addedColumnIsSynchronisedKeepingSettings_data() { addKindRows(); }
    void addedColumnIsSynchronisedKeepingSettings()
    {
        QFETCH(Kind, kind);
        const auto database = schematest::openShop(kind);
        if (!database)
            return;
        FEN fen;
        fen.AddProj(QStringLiteral("Shop"));
        QVERIFY(loadDb(fen, database->values()));
        const auto db = fen.Project()->DB();
        // Shows that a fresh load agrees with its database, so the differences found further down
        // can only come from the ALTER statement.
        QCOMPARE(fen.CheckDB(), 0);
        QCOMPARE(fen.ProjErr(), QString());

        // Settings of the user's, which synchronisation must keep.
        auto customers = db->TableItem(QStringLiteral("customers"));
        customers->setTblCaption(QStringLiteral("Our customers"));
        customers->setTblInlineEdit(true);
        customers->Fields()->Item(QStringLiteral("name"))->setFldCaption(QStringLiteral("Full name"));
        customers->Fields()->Item(QStringLiteral("notes"))->setFldHtmlTag(QStringLiteral("TEXT"));
        customers->Fields()->Item(QStringLiteral("born"))->setFldSeq(1);
        db->TableItem(QStringLiteral("orders"))
            ->Fields()
            ->Item(QStringLiteral("customer_id"))
            ->setFldTagLnkTbl(QStringLiteral("customers"));
        // This relation and the link set above reach from one table to another. They would be lost
        // if synchronising replaced a table and forgot what refers to it.
        QVERIFY(fen.Project()->AddMasterDetail(QStringLiteral("customers"), QStringLiteral("orders")));
        // Taken after born was given its new place, so it holds the user's order and not that of
        // the database.
        const QStringList orderBefore = fieldNames(*customers);

        database->run({addColumnStatement(kind)});
        QVERIFY(fen.CheckDB() >= 1);
        QCOMPARE(fen.ProjErr(), QString());
        QVERIFY(fen.SynchronizeDB(true));
        QCOMPARE(fen.ProjErr(), QString());
        QCOMPARE(fen.ProjErrDb(), QString());

        // Looked up again, since the list may now hold another object for the table; the pointer
        // kept from before would then show the old state.
        customers = db->TableItem(QStringLiteral("customers"));
        // The new column goes to the end and moves no other: the user's order, followed by phone.
        QCOMPARE(fieldNames(*customers), orderBefore + QStringList{"phone"});
        const auto phone = customers->Fields()->Item(QStringLiteral("phone"));
        QCOMPARE(phone->FldCaption(), QStringLiteral("phone"));
        // The length comes from VARCHAR(30) in the added column.
        QCOMPARE(phone->FldSize(), 30);
        QVERIFY(phone->FldSupport());
        QCOMPARE(customers->TblCaption(), QStringLiteral("Our customers"));
        QVERIFY(customers->TblInlineEdit());
        QCOMPARE(customers->Fields()->Item(QStringLiteral("name"))->FldCaption(),
                 QStringLiteral("Full name"));
        QCOMPARE(customers->Fields()->Item(QStringLiteral("notes"))->FldHtmlTag(), QStringLiteral("TEXT"));
        QCOMPARE(db->TableItem(QStringLiteral("orders"))
                     ->Fields()
                     ->Item(QStringLiteral("customer_id"))
                     ->FldTagLnkTbl(),
                 QStringLiteral("customers"));
        QCOMPARE(fen.Project()->MasterDetailCount(), 1);

        // SyncLog gives the path of the report, not its text, so the file has to be read.
        const QString report = readText(fen.Project()->SyncLog());
        QVERIFY2(report.contains(QLatin1String("added field 'phone'")), qPrintable(report));
        // A second check finds nothing left, so one synchronisation is enough and does not bring
        // up new differences.
        QCOMPARE(fen.CheckDB(), 0);
    }

    // A column the database computes takes no value: not offered for Add and Edit, like an
    // auto-increment key.
    void generatedColumnIsReadOnly_data() { addKindRows(); }
    void generatedColumnIsReadOnly()
    {
        QFETCH(Kind, kind);
        const auto database = schematest::openShop(kind);
        if (!database)
            return;
        // The same computed column in three dialects: PostgreSQL stores the value, MariaDB
        // computes it when read, and SQLite does so too when neither word is given.
        const QString total =
            kind == Kind::PostgreSQL
                ? QStringLiteral("total numeric(12,2) GENERATED ALWAYS AS (price * qty) STORED")
            : kind == Kind::MariaDB ? QStringLiteral("total DECIMAL(12,2) AS (price * qty) VIRTUAL")
                                    : QStringLiteral("total REAL GENERATED ALWAYS AS (price * qty)");
        database->run(
            {QStringLiteral("CREATE TABLE line_totals (id INT PRIMARY KEY, price DECIMAL(10,2) DEFAULT 1, "
                            "qty INT, %1)")
                 .arg(total)});
        FEN fen;
        fen.AddProj(QStringLiteral("Shop"));
        QVERIFY(loadDb(fen, database->values()));
        const auto lineTotals = fen.Project()->DB()->TableItem(QStringLiteral("line_totals"));
        QVERIFY(lineTotals);
        const auto computed = lineTotals->Fields()->Item(QStringLiteral("total"));
        QVERIFY(computed);
        QVERIFY(!computed->FldAdd());
        QVERIFY(!computed->FldEdit());
        // PostgreSQL keeps the expression of a generated column in the same catalogue as ordinary
        // defaults. It must not come through as a default, or new records would be offered price *
        // qty as a value.
        QCOMPARE(computed->FldDefault(), QString());
        // The counterpart: an ordinary default, here 1, does not make a column read-only.
        const auto price = lineTotals->Fields()->Item(QStringLiteral("price"));
        QVERIFY(price->FldAdd() && price->FldEdit());
    }

    void droppedTableIsRemoved_data() { addKindRows(); }
    void droppedTableIsRemoved()
    {
        QFETCH(Kind, kind);
        const auto database = schematest::openShop(kind);
        if (!database)
            return;
        FEN fen;
        fen.AddProj(QStringLiteral("Shop"));
        QVERIFY(loadDb(fen, database->values()));
        // Ties customers to orders, so that dropping orders also leaves a relation to be cleared
        // up.
        QVERIFY(fen.Project()->AddMasterDetail(QStringLiteral("customers"), QStringLiteral("orders")));
        fen.Project()->DB()->TableItem(QStringLiteral("customers"))->setTblCaption(QStringLiteral("People"));

        // The view goes first because it reads orders, and PostgreSQL refuses to drop a table that
        // a view still depends on.
        database->run({QStringLiteral("DROP VIEW big_orders"), QStringLiteral("DROP TABLE orders"),
                       QStringLiteral("CREATE TABLE products (code VARCHAR(20) PRIMARY KEY, price REAL)")});
        // Three differences: the view big_orders and the table orders are gone, and the table
        // products is new.
        QCOMPARE(fen.CheckDB(), 3);
        QVERIFY(fen.SynchronizeDB(false));
        const auto db = fen.Project()->DB();
        QStringList objects = objectList(*db);
        objects.sort();
        QCOMPARE(objects, QStringList({"customers TABLE", "products TABLE"}));
        // The relation lost its detail table and went with it; customers itself stays, caption
        // included.
        QCOMPARE(fen.Project()->MasterDetailCount(), 0);
        QCOMPARE(db->TableItem(QStringLiteral("customers"))->TblCaption(), QStringLiteral("People"));
        QCOMPARE(db->TableItem(QStringLiteral("products"))->TblKey(), QStringLiteral("code"));
        const QString report = readText(fen.Project()->SyncLog());
        QVERIFY(report.contains(QLatin1String("Removed table 'orders'")));
        QVERIFY(report.contains(QLatin1String("Removed view 'big_orders'")));
        QVERIFY(report.contains(QLatin1String("Added table 'products'")));
    }

    void savedProjectReopensWithoutConnection_data() { addKindRows(); }
    void savedProjectReopensWithoutConnection()
    {
        QFETCH(Kind, kind);
        const QString file =
            comenginetest::scratchFolder() + QStringLiteral("/reopen_%1.lum").arg(schematest::kindName(kind));
        // Declared outside the block because it has to outlive the test database, which goes at
        // the end of the block.
        FEN fen;
        {
            const auto database = schematest::openShop(kind);
            if (!database)
                return;
            fen.AddProj(QStringLiteral("Shop"));
            QVERIFY(loadDb(fen, database->values()));
            const auto db = fen.Project()->DB();
            db->TableItem(QStringLiteral("orders"))->setTblCaption(QStringLiteral("Orders of the shop"));
            db->TableItem(QStringLiteral("customers"))
                ->Fields()
                ->Item(QStringLiteral("email"))
                ->setFldViewTag(QStringLiteral("IMAGE"));
            // Saved with the project, so that the later load with true really tries to
            // synchronise.
            fen.Project()->setAutoSync(true);
            QVERIFY2(fen.Save(file), qPrintable(fen.ProjErr()));
        }
        // The database is gone: what comes back comes from the project file alone.
        const std::shared_ptr<FENProject> saved = fen.Project();
        // The pointer taken above shares ownership of the project, so its contents can still be
        // compared after the engine lets go of it.
        fen.DeleteProj();
        QCOMPARE(fen.DBCnt(), 0);
        QVERIFY2(fen.Load(file, false), qPrintable(fen.ProjErr()));
        QCOMPARE(fen.DBCnt(), 1);
        // An empty text means that no difference was found. Otherwise the failed comparison prints
        // the difference, which is why this is not a plain yes or no.
        QCOMPARE(projectDifference(*saved, *fen.Project()), QString());
        // Loading without synchronising leaves the project equal to its file, so there is nothing
        // to save.
        QVERIFY(!fen.IsDirty());
        QCOMPARE(fen.Project()->DB()->TableItem(QStringLiteral("orders"))->TblCaption(),
                 QStringLiteral("Orders of the shop"));

        // Opening with the automatic synchronisation while the database is away still opens it.
        QVERIFY2(fen.Load(file, true), qPrintable(fen.ProjErr()));
        QCOMPARE(fen.ProjErr(), QString());
        QCOMPARE(fen.Project()->ProjErrDb(), QString());
        QCOMPARE(fen.Project()->SyncLog(), QString());
        // The failed synchronisation shows here alone: the engine names the database, while the
        // load succeeds and the error text, the project's own ProjErrDb and the log stay empty.
        QCOMPARE(fen.ProjErrDb(), QStringLiteral("DB"));
        QCOMPARE(projectDifference(*saved, *fen.Project()), QString());
    }

    // SQLite is left out because its database is a file, with no server whose databases could be
    // listed.
    void listsDatabases_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("MariaDB") << Kind::MariaDB;
        QTest::newRow("PostgreSQL") << Kind::PostgreSQL;
    }
    void listsDatabases()
    {
        QFETCH(Kind, kind);
        const auto database = schematest::openShop(kind);
        if (!database)
            return;
        const schematest::Values v = database->values();
        // No project is added: the listing works from the connection values alone.
        FEN fen;
        const QString names =
            fen.LoadDatabaseNames(v.dbType, v.host, v.port, v.uid, v.pwd, v.sid, v.method, v.url, v.encoding,
                                  v.sslCaCert, v.sslCert, v.sslCipherList, v.sslKey, v.sslMode);
        QCOMPARE(fen.ProjErr(), QString());
        // The line end stands between the names only. One after the last name would give an empty
        // entry when the text is split.
        QVERIFY(!names.endsWith(QLatin1String("\r\n")));
        const QStringList list = names.split(QStringLiteral("\r\n"));
        QVERIFY2(list.contains(database->name()), qPrintable(names));
        // The list covers the whole server and not just the database in use: the test's own
        // database and the one the server was set up with are both in it.
        QVERIFY(list.contains(database->server().database));
        QVERIFY(!list.contains(QStringLiteral("template0")));

        // Asked on the same engine after a success, so the error has to be set anew. The empty
        // text alone could also mean an empty list, which is why ProjErr is checked with it.
        const QString none = fen.LoadDatabaseNames(
            v.dbType, v.host, v.port, v.uid, v.pwd + QStringLiteral("x"), v.sid, v.method, v.url, v.encoding,
            v.sslCaCert, v.sslCert, v.sslCipherList, v.sslKey, v.sslMode);
        QCOMPARE(none, QString());
        QVERIFY(!fen.ProjErr().isEmpty());
    }

    void loadsObjectsOnDemand_data() { addKindRows(); }
    void loadsObjectsOnDemand()
    {
        QFETCH(Kind, kind);
        const auto database = schematest::openShop(kind);
        if (!database)
            return;
        FEN fen;
        fen.AddProj(QStringLiteral("Shop"));
        // Set before the load, since it decides whether LoadDB reads the fields or only the names
        // of the objects.
        fen.Project()->setDynamicLoadDB(true);
        QVERIFY(loadDb(fen, database->values()));
        const auto db = fen.Project()->DB();
        QCOMPARE(db->TableCount(), 3);
        for (const auto& table : db->Tables()->items()) {
            QVERIFY(!table->TblLoaded());
            // Unloaded tables are not marked for generation either, unlike those of a full load,
            // where TblGen is set.
            QVERIFY(!table->TblGen());
            QCOMPARE(table->Fields()->Count(), 0);
        }
        QVERIFY(fen.LoadTable(QStringLiteral("orders")));
        QCOMPARE(fen.ProjErr(), QString());
        QVERIFY(db->TableLoaded(QStringLiteral("orders")));
        QCOMPARE(fieldNames(*db->TableItem(QStringLiteral("orders"))),
                 QStringList({"id", "customer_id", "total", "ordered_at"}));
        // Loading one table leaves the others unloaded.
        QVERIFY(!db->TableLoaded(QStringLiteral("customers")));

        // A table that appears later is found by a check and added unloaded, then loads on demand.
        database->run({QStringLiteral("CREATE TABLE later (id INT PRIMARY KEY)"), addColumnStatement(kind)});
        // Two things changed but one is counted: the new table. The column phone was added to
        // customers, which is not loaded yet and so has no fields to compare.
        QCOMPARE(fen.CheckDB(), 1);
        QVERIFY(fen.SynchronizeDB(false));
        QVERIFY(!db->TableLoaded(QStringLiteral("later")));
        QVERIFY(fen.LoadTable(QStringLiteral("later")));
        QCOMPARE(fieldNames(*db->TableItem(QStringLiteral("later"))), QStringList({"id"}));
        // Its fields are read now for the first time, after the ALTER statement, so phone is there
        // without a synchronisation.
        QVERIFY(fen.LoadTable(QStringLiteral("customers")));
        QVERIFY(fieldNames(*db->TableItem(QStringLiteral("customers"))).contains(QStringLiteral("phone")));

        QVERIFY(fen.UnLoadTable(QStringLiteral("orders")));
        QVERIFY(!db->TableLoaded(QStringLiteral("orders")));
        // Unloading takes the fields away but leaves the table in the list, ready to be loaded
        // again.
        QCOMPARE(db->TableItem(QStringLiteral("orders"))->Fields()->Count(), 0);
        // A name that is not among the tables fails with an error and is not quietly passed over.
        QVERIFY(!fen.LoadTable(QStringLiteral("nothing")));
        QVERIFY(!fen.ProjErr().isEmpty());
    }

    void checksAndSynchronisesOneTable_data() { addKindRows(); }
    void checksAndSynchronisesOneTable()
    {
        QFETCH(Kind, kind);
        const auto database = schematest::openShop(kind);
        if (!database)
            return;
        FEN fen;
        fen.AddProj(QStringLiteral("Shop"));
        QVERIFY(loadDb(fen, database->values()));
        const auto db = fen.Project()->DB();
        database->run({addColumnStatement(kind)});
        // Looks at the named table only, so the column added to customers does not count here.
        QCOMPARE(fen.CheckTable(QStringLiteral("orders")), 0);
        QCOMPARE(fen.ProjErr(), QString());
        // One difference for the one added column; after SyncTable the same check gives 0.
        QCOMPARE(fen.CheckTable(QStringLiteral("customers")), 1);
        QVERIFY(fen.SyncTable(QStringLiteral("customers")));
        QVERIFY(db->TableItem(QStringLiteral("customers"))->Fields()->FieldExist(QStringLiteral("phone")));
        QCOMPARE(fen.CheckTable(QStringLiteral("customers")), 0);

        database->run({QStringLiteral("DROP VIEW big_orders")});
        // A negative result means that the check itself failed, apart from 0 for no difference and
        // 1 for one.
        QCOMPARE(fen.CheckTable(QStringLiteral("big_orders")), -1);
        QVERIFY(fen.ProjErr().contains(QLatin1String("no longer in the database")));
        QVERIFY(!fen.Project()->SyncLog().isEmpty());
        QVERIFY(!fen.SyncTable(QStringLiteral("big_orders")));
        // SyncTable does not remove an object that has gone from the database; SynchronizeDB does,
        // as droppedTableIsRemoved shows.
        QVERIFY(db->TableItem(QStringLiteral("big_orders")));
    }

    // The engine takes a whole read's tables as the library described them; any other client reads
    // the library's objects. Both must give the same, field by field.
    void handedOverTablesReadAsTheObjects_data() { addKindRows(); }
    void handedOverTablesReadAsTheObjects()
    {
        QFETCH(Kind, kind);
        const auto database = schematest::openShop(kind);
        if (!database)
            return;
        // Added to the shop before either reader opens, so both see the same objects.
        database->run(variedStatements(kind));
        const ReaderArguments arguments = readerArguments(connectionValues(database->values()), true);
        // Filled in the order of ways: index 0 holds the tables as described, index 1 those read
        // from the objects. They live outside the loop because each source is gone after its own
        // turn.
        std::optional<std::vector<SchemaTable>> tables[2];
        const OrlentaSchemaSource::TableHandOver ways[2] = {OrlentaSchemaSource::TableHandOver::Described,
                                                            OrlentaSchemaSource::TableHandOver::Objects};
        for (int i = 0; i < 2; ++i) {
            OrlentaSchemaSource source(ways[i]);
            QVERIFY2(source.open(arguments, 0), qPrintable(source.error()));
            tables[i] = source.read(QString());
            QCOMPARE(source.error(), QString());
        }
        QVERIFY(tables[0] && tables[1]);
        QCOMPARE(tables[0]->size(), tables[1]->size());
        // The shop's three objects with varied and pairs make five; SQLite has the view joined as
        // a sixth. This keeps the comparison from passing on two lists that are equally short.
        QVERIFY(tables[0]->size() >= 5);
        // Tables are matched by position, so both ways must also give them in the same order; the
        // names are compared first to show it when they do not.
        for (std::size_t t = 0; t < tables[0]->size(); ++t) {
            const SchemaTable& handed = tables[0]->at(t);
            const SchemaTable& read = tables[1]->at(t);
            QCOMPARE(handed.name, read.name);
            QCOMPARE(handed.type, read.type);
            QCOMPARE(handed.schema, read.schema);
            // Must hold before the inner loop, which uses one index for both lists of fields.
            QCOMPARE(handed.fields.size(), read.fields.size());
            for (std::size_t f = 0; f < handed.fields.size(); ++f) {
                const SchemaField& a = handed.fields[f];
                const SchemaField& b = read.fields[f];
                // Table and field name, such as varied.q, for the failure messages: inside the
                // loops the values alone would not tell which field differed.
                const QByteArray where = (handed.name + u'.' + a.name).toUtf8();
                QVERIFY2(a == b, where.constData());
                // Texts come out of the objects never null; handed over, alike.
                const QString* texts[] = {&a.name, &a.typeName, &a.tagValues};
                const QString* readTexts[] = {&b.name, &b.typeName, &b.tagValues};
                // QString counts a null text and an empty one as equal, so the comparison above
                // cannot tell them apart and isNull has to be asked as well.
                for (std::size_t i = 0; i < std::size(texts); ++i)
                    QVERIFY2(texts[i]->isNull() == readTexts[i]->isNull(), where.constData());
                // For a default the distinction carries meaning: column e of varied has the empty
                // text as its default, while b has none.
                QVERIFY2(a.defaultValue.isNull() == b.defaultValue.isNull(), where.constData());
            }
        }
    }

    void brokenViewIsLeftAsItIs()
    {
        // SQLite lets a table go while a view still reads it; the view can then not be read.
        const auto database = schematest::openShop(Kind::SQLite);
        if (!database)
            return;
        FEN fen;
        fen.AddProj(QStringLiteral("Shop"));
        QVERIFY(loadDb(fen, database->values()));
        const auto db = fen.Project()->DB();
        // A setting of the user's on the view, to show further down that the unreadable view is
        // left untouched and not read anew.
        db->TableItem(QStringLiteral("big_orders"))->setTblCaption(QStringLiteral("Big ones"));
        database->run({QStringLiteral("DROP TABLE orders")});

        // The one difference is the dropped table orders; the view that cannot be read is not
        // counted.
        QCOMPARE(fen.CheckDB(), 1);
        // False although part of the work is done: orders leaves the project, the view stays, and
        // the error names it.
        QVERIFY(!fen.SynchronizeDB(true));
        QVERIFY2(fen.ProjErr().contains(QLatin1String("big_orders")), qPrintable(fen.ProjErr()));
        // Empty because the database itself could be reached; the trouble lies with one object in
        // it.
        QCOMPARE(fen.ProjErrDb(), QString());
        QStringList objects = objectList(*db);
        objects.sort();
        QCOMPARE(objects, QStringList({"big_orders VIEW", "customers TABLE"}));
        QCOMPARE(db->TableItem(QStringLiteral("big_orders"))->TblCaption(), QStringLiteral("Big ones"));
        // The fields are those of the first load, when the view could still be read.
        QCOMPARE(fieldNames(*db->TableItem(QStringLiteral("big_orders"))), QStringList({"id", "total"}));

        // Loaded afresh, the view is there, not loaded, with the reason.
        FEN fresh;
        fresh.AddProj(QStringLiteral("Again"));
        // One unreadable view does not make the whole load fail.
        QVERIFY(loadDb(fresh, database->values()));
        const auto view = fresh.Project()->DB()->TableItem(QStringLiteral("big_orders"));
        QVERIFY(view);
        QVERIFY(!view->TblLoaded());
        QVERIFY(!view->TblError().isEmpty());
        QVERIFY(fresh.Project()->ProjErrDb().contains(QLatin1String("big_orders")));
        // Not a count this time: this project never had the fields of the view, while the first
        // one had loaded them and got 1.
        QCOMPARE(fresh.CheckDB(), -1);
    }

    void valueListsOfMariaDb()
    {
        const auto database = schematest::openShop(Kind::MariaDB);
        if (!database)
            return;
        // One column that takes a single value, one that takes several, and a value with a quote
        // in it.
        database->run(
            {QStringLiteral("CREATE TABLE tickets (id INT PRIMARY KEY, state ENUM('open','it''s done') "
                            "NOT NULL DEFAULT 'open', tags SET('a','b'), flag BOOLEAN)")});
        FEN fen;
        fen.AddProj(QStringLiteral("Tickets"));
        QVERIFY(loadDb(fen, database->values()));
        const auto fields = fen.Project()->DB()->TableItem(QStringLiteral("tickets"))->Fields();
        const auto state = fields->Item(QStringLiteral("state"));
        QCOMPARE(state->FldHtmlTag(), QStringLiteral("SELECT"));
        // Each value is written twice in double quotes, with a line end after every pair, the last
        // one included. The doubled quote of the SQL text has become a single one: it's done.
        QCOMPARE(state->FldTagValues(),
                 QStringLiteral("\"open\",\"open\"\r\n\"it's done\",\"it's done\"\r\n"));
        // The default carries double quotes as part of its text, so 'open' in SQL becomes "open"
        // here.
        QCOMPARE(state->FldDefault(), QStringLiteral("\"open\""));
        QCOMPARE(state->NativeDataType(), 247);
        // A SET can hold several of its values at once, hence checkboxes; an ENUM holds one, hence
        // the SELECT above.
        QCOMPARE(fields->Item(QStringLiteral("tags"))->FldHtmlTag(), QStringLiteral("CHECKBOX"));
        QCOMPARE(fields->Item(QStringLiteral("tags"))->NativeDataType(), 248);
        QVERIFY(fields->Item(QStringLiteral("flag"))->FldSupport());
    }

    void odbcDataSource()
    {
        // Needs two things, ODBC itself and a PostgreSQL server behind it, and each is checked
        // before it is used.
        TAVRIN_REQUIRE_ODBC();
        const auto server = postgresServer();
        TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
        // The data source reaches the server's own test database: the table gets a name of its own.
        const QString table =
            QStringLiteral("odbc_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        // A connection of the test's own makes and drops the table, so neither step depends on the
        // engine or on ODBC.
        data::Connection admin;
        data::ConnectionSettings settings;
        settings.kind = data::DbKind::PostgreSQL;
        settings.host = server->host;
        settings.port = server->port;
        settings.user = server->user;
        settings.password = server->password;
        settings.database = server->database;
        settings.tls.mode = data::TlsSettings::Mode::Required;
        settings.tls.caFile = server->sslCa;
        admin.open(settings);
        admin.execute(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, label VARCHAR(20))").arg(table));
        // Drops the table on every way out, also when a failed check returns early. Declared after
        // admin, it runs before that connection is destroyed.
        const auto dropTable =
            qScopeGuard([&] { admin.execute(QStringLiteral("DROP TABLE %1").arg(table)); });

        // Host, user and password stay unset: for ODBC the login travels inside the connection
        // string.
        schematest::Values values;
        values.dbType = QStringLiteral("ODBC");
        values.dbName = postgresDsnName().toUpper();
        values.connStr = odbcDsnConnectionString(postgresDsnName(), *server);
        FEN fen;
        fen.AddProj(QStringLiteral("Odbc"));
        QVERIFY2(loadDb(fen, values), qPrintable(fen.ProjErr()));
        const auto db = fen.Project()->DB();
        QCOMPARE(db->DBDBMSName(), QStringLiteral("ODBC"));
        // The password is kept apart from the connection string, and sealed in the project file.
        QVERIFY(!db->DBConnstr().contains(server->password));
        QCOMPARE(db->DBPwd(), server->password);
        const QString file = comenginetest::scratchFolder() + QStringLiteral("/odbc.lum");
        QVERIFY(fen.Save(file));
        // The saved file is searched as raw bytes, so the password is found wherever it might
        // stand in clear.
        QVERIFY(!comenginetest::fileBytes(file).contains(server->password.toUtf8()));
        const auto object = db->TableItem(table);
        QVERIFY(object);
        QCOMPARE(fieldNames(*object), QStringList({"id", "label"}));
        QVERIFY(object->Fields()->Item(QStringLiteral("id"))->FldIsPrimaryKey());
        // Other tests share the database: only this table is compared.
        QCOMPARE(fen.CheckTable(table), 0);
        QCOMPARE(fen.ProjErr(), QString());
    }

    void automaticSynchronisationOnOpen()
    {
        const auto database = schematest::openShop(Kind::SQLite);
        if (!database)
            return;
        const QString file = comenginetest::scratchFolder() + QStringLiteral("/autosync.lum");
        FEN fen;
        fen.AddProj(QStringLiteral("Auto"));
        QVERIFY(loadDb(fen, database->values()));
        // Synchronising on open takes two things: this setting in the project and true in the call
        // to Load. The loads below go through the combinations.
        fen.Project()->setAutoSync(true);
        QVERIFY(fen.Save(file));
        // Unchanged: nothing to report.
        QVERIFY(fen.Load(file, true));
        QCOMPARE(fen.Project()->SyncLog(), QString());
        // A synchronisation that finds nothing to do must not mark the project as changed.
        QVERIFY(!fen.IsDirty());

        database->run({addColumnStatement(Kind::SQLite)});
        // With false the setting is ignored, so the project still lacks the column that the
        // database already has.
        QVERIFY(fen.Load(file, false));
        QVERIFY(!fen.Project()
                     ->DB()
                     ->TableItem(QStringLiteral("customers"))
                     ->Fields()
                     ->FieldExist(QStringLiteral("phone")));
        // Setting and argument now agree, so the column is added during the load.
        QVERIFY(fen.Load(file, true));
        QCOMPARE(fen.ProjErr(), QString());
        QVERIFY(fen.Project()
                    ->DB()
                    ->TableItem(QStringLiteral("customers"))
                    ->Fields()
                    ->FieldExist(QStringLiteral("phone")));
        QVERIFY(readText(fen.Project()->SyncLog()).contains(QLatin1String("phone")));
        // The project in memory has phone and the file does not yet, so there is something to
        // save.
        QVERIFY(fen.IsDirty());

        // A project that does not ask for it is not synchronised.
        fen.Project()->setAutoSync(false);
        // Writes phone and the switched-off setting together, which leaves fax, added next, as the
        // only difference the load could pick up.
        QVERIFY(fen.Save(file));
        database->run({QStringLiteral("ALTER TABLE customers ADD COLUMN fax VARCHAR(30)")});
        QVERIFY(fen.Load(file, true));
        QVERIFY(!fen.Project()
                     ->DB()
                     ->TableItem(QStringLiteral("customers"))
                     ->Fields()
                     ->FieldExist(QStringLiteral("fax")));
    }
};

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestSchemaLoading)
#include "tst_schemaloading.moc"
