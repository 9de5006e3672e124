// The schema members as the main program reaches them: the engine and the schema reader both
// registered with regsvr and created by class id (the engine creates the reader itself), called
// through the client library. Neither library is linked; the data layer only builds the databases.

#include "schematestsupport.h"

#include "client/comenginefactory.h"

#include <QtTest>

using namespace qelvo20::client;
using schematest::connectionOf;
using schematest::Kind;
using schematest::TestDatabase;

namespace {

// TableSeq counts from 1, so the loop runs up to and including TableCount. The list is sorted
// because the order may differ between the kinds of database; the expected lists are therefore
// alphabetical, with big_orders first.
QStringList objectsOf(const EngineDatabase& db)
{
    QStringList objects;
    for (int i = 1; i <= db.TableCount(); ++i) {
        const EngineTable table = db.TableSeq(i);
        objects.append(table.TblName() + u' ' + table.TblType());
    }
    objects.sort();
    return objects;
}

} // namespace

class TestSchemaCom : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ComEngineFactory> m_factory;

private slots:
    void initTestCase()
    {
        // Checked before anything is registered, so that the registrations below do not go into a
        // store shared with other programs.
        QVERIFY2(!qEnvironmentVariableIsEmpty("TAVRIN_REGISTRY_DIR"), "needs a registry store of its own");
        // Both are needed: with the engine alone an EngineApp could be created, but LoadDB would
        // find no reader.
        for (const char* library : {"libqelvo20.so", "libOrlenta.so"}) {
            const QString failure = schematest::registerLibrary(library);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        // Made after the registrations, since the engines it creates are looked up by class id.
        m_factory = std::make_unique<ComEngineFactory>();
    }

    void cleanupTestCase() { m_factory.reset(); }

    void connectSynchroniseAndReopen_data()
    {
        QTest::addColumn<Kind>("kind");
        for (Kind kind : {Kind::SQLite, Kind::MariaDB, Kind::PostgreSQL})
            QTest::newRow(schematest::kindName(kind)) << kind;
    }

    void connectSynchroniseAndReopen()
    {
        QFETCH(Kind, kind);
        const QString file =
            comenginetest::scratchFolder() + QStringLiteral("/com_%1.lum").arg(schematest::kindName(kind));
        // Declared outside the block because it is compared after the database object, which knows
        // it, has gone.
        QString password;
        {
            // The block bounds the life of the test database and of the first engine. openShop may
            // give nothing, and the row must then end here, as the lines below use the database.
            const auto database = schematest::openShop(kind);
            if (!database)
                return;
            password = kind == Kind::SQLite ? QString() : database->server().password;
            EngineApp fen = m_factory->create();
            fen.AddProj(QStringLiteral("Shop"));

            // A wrong login: the reader's text, no database.
            const DatabaseConnection wrong =
                connectionOf(database->values(database->server().password + QStringLiteral("x")));
            // SQLite has no login to refuse, so its failing case is a path to a file that is not
            // there.
            DatabaseConnection missing = connectionOf(database->values());
            missing.phyPath += QStringLiteral(".missing");
            QVERIFY(!fen.LoadDB(kind == Kind::SQLite ? missing : wrong));
            // The project added above outlives the failed load, so the error can be read from it
            // although it has no database.
            QVERIFY(!fen.Project().ProjErr().isEmpty());
            QCOMPARE(fen.DBCnt(), 0);
            QVERIFY(fen.Project().DB().isNull());

            const DatabaseConnection connection = connectionOf(database->values());
            QVERIFY2(fen.LoadDB(connection), qPrintable(fen.Project().ProjErr()));
            QCOMPARE(fen.DBCnt(), 1);
            EngineDatabase db = fen.Project().DB();
            QCOMPARE(objectsOf(db), QStringList({"big_orders VIEW", "customers TABLE", "orders TABLE"}));
            QCOMPARE(db.DBName(), connection.dbName);
            QCOMPARE(db.DBSslCaCert(), connection.sslCaCert);
            QVERIFY(db.TableLoaded(QStringLiteral("orders")));
            EngineTable customers = db.TableItem(QStringLiteral("customers"));
            QCOMPARE(customers.Fields().Count(), 5);
            QVERIFY(customers.Fields().Item(QStringLiteral("id")).FldIsPrimaryKey());
            QVERIFY(customers.Fields().Item(QStringLiteral("email")).FldUnique());

            // Both captions are set before the column is added, one on the table and one on a
            // field, to show that synchronising keeps settings at both levels.
            customers.setTblCaption(QStringLiteral("Clients"));
            customers.Fields().Item(QStringLiteral("name")).setFldCaption(QStringLiteral("Client name"));
            database->run({kind == Kind::SQLite
                               ? QStringLiteral("ALTER TABLE customers ADD COLUMN phone VARCHAR(30)")
                               : QStringLiteral("ALTER TABLE customers ADD phone VARCHAR(30)")});
            QVERIFY(fen.CheckDB() >= 1);
            QVERIFY(fen.SynchronizeDB(true));
            QCOMPARE(fen.Project().ProjErr(), QString());
            QVERIFY(!fen.Project().SyncLog().isEmpty());
            // Fetched again through the project, so that the checks read the table as it stands
            // after the synchronisation and not through an object handed out before it.
            customers = fen.Project().DB().TableItem(QStringLiteral("customers"));
            QVERIFY(customers.Fields().FieldExist(QStringLiteral("phone")));
            QCOMPARE(customers.TblCaption(), QStringLiteral("Clients"));
            QCOMPARE(customers.Fields().Item(QStringLiteral("name")).FldCaption(),
                     QStringLiteral("Client name"));
            QVERIFY(fen.Save(file));
        }
        // Reopened after the database is gone: all from the project file, no connection.
        EngineApp fen = m_factory->create();
        QVERIFY2(fen.Load(file, false), qPrintable(fen.ProjErr()));
        QCOMPARE(fen.DBCnt(), 1);
        EngineDatabase db = fen.Project().DB();
        QCOMPARE(objectsOf(db), QStringList({"big_orders VIEW", "customers TABLE", "orders TABLE"}));
        const EngineTable customers = db.TableItem(QStringLiteral("customers"));
        QCOMPARE(customers.TblCaption(), QStringLiteral("Clients"));
        QVERIFY(customers.Fields().FieldExist(QStringLiteral("phone")));
        // The password comes back from the file in clear to the caller; for SQLite it is empty.
        QCOMPARE(db.DBPwd(), password);

        // The check names the failing database so the caller knows which one it was.
        QCOMPARE(fen.CheckDB(), 0);
        // The count of 0 above does not by itself mean that nothing differs: it is also the answer
        // when the database cannot be reached. The error text tells the two apart.
        QVERIFY(!fen.Project().ProjErr().isEmpty());
        QCOMPARE(fen.ProjErrDb(), db.DBVar());
        QVERIFY(!fen.SynchronizeDB(true));
        QCOMPARE(fen.ProjErrDb(), QStringLiteral("DB"));
        // A synchronisation that fails must not take the unreachable tables for dropped ones: all
        // three objects stay.
        QCOMPARE(objectsOf(fen.Project().DB()),
                 QStringList({"big_orders VIEW", "customers TABLE", "orders TABLE"}));
    }

    void listsDatabasesOfAServer()
    {
        const auto server = postgresServer();
        // The server is used without a further check below, so the test has to end here when there
        // is none.
        TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
        EngineApp fen = m_factory->create();
        DatabaseConnection c;
        c.dbType = QStringLiteral("PostgreSQL");
        c.host = server->host;
        c.port = QString::number(server->port);
        c.uid = server->user;
        c.pwd = server->password;
        c.sslCaCert = server->sslCa;
        c.sslMode = QStringLiteral("Require");
        // The names arrive as one text with CR LF between them, for example "a\r\nb" for two
        // databases.
        const QStringList names = fen.LoadDatabaseNames(c).split(QStringLiteral("\r\n"));
        QCOMPARE(fen.Project().ProjErr(), QString());
        QVERIFY(names.contains(server->database));
        // PostgreSQL creates template1 in a new cluster by default, so its absence shows that
        // template databases are filtered out of the list.
        QVERIFY(!names.contains(QStringLiteral("template1")));
    }
};

QTEST_GUILESS_MAIN(TestSchemaCom)
#include "tst_schemacom.moc"
