// The Database tab over the real project engine, created by class id as the
// program creates it (libqelvo20.so registered with regsvr in the test's own
// registry store) and reached through the engine's client library.

#include "tabfixture.h"

#include "tests/engine/comenginetest.h"

#include "database/clientdatabaseengine.h"
#include "database/data/dmunidac.h"
#include "engine/client/comenginefactory.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tavrin;
namespace cet = comenginetest;

class TestTabEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void tabShowsTheProjectsDatabase();
    void writeBackThroughTheEngine();
    void failedConnectLeavesNoDatabase();
    void connectLoadsTheSchema();

private:
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
    std::shared_ptr<ClientDatabaseEngine> m_engine;
    TabFixture m_fixture;
    QString m_project;
    QString m_scratch;
};

void TestTabEngine::initTestCase()
{
    QVERIFY2(!cet::binFolder().isEmpty(), "run through ctest");
    const cet::ToolRun registration = cet::registerServer();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_scratch = cet::scratchFolder();
    m_project = m_scratch + QStringLiteral("/shop.lum");
    const cet::ToolRun fixture = cet::writeFixture(m_project);
    QVERIFY2(fixture.exitCode == 0, qPrintable(fixture.errors));
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
}

void TestTabEngine::init()
{
    m_fixture.reset({"MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"});
    qelvo20::client::EngineApp fen = m_factory->create();
    QVERIFY2(fen.Load(m_project, false), qPrintable(fen.ProjErr()));
    m_engine = std::make_shared<ClientDatabaseEngine>(fen);
    m_fixture.area().setDatabaseEngine(m_engine);
    m_fixture.form->state().projectName = QStringLiteral("Shop");
}

void TestTabEngine::cleanup()
{
    // Every engine object goes before the factory leaves the COM runtime.
    m_fixture.form.reset();
    m_engine.reset();
}

void TestTabEngine::cleanupTestCase()
{
    m_factory.reset();
}

void TestTabEngine::tabShowsTheProjectsDatabase()
{
    DatabaseArea& area = m_fixture.area();
    QVERIFY(area.connected());
    m_fixture.select(QStringLiteral("MySQL"));
    area.TabDatabaseShow();
    QCOMPARE(m_fixture.tab().selectedKind(), QStringLiteral("SQLite"));
    QCOMPARE(m_fixture.tab().FileOpenEdit()->currentText(), QStringLiteral("Shop.db"));
    QVERIFY(area.IsSQLite());
    QCOMPARE(area.GetDbType(), TdbType::dbSQLite);
    QCOMPARE(area.GetProviderName(), QStringLiteral("SQLite"));
    QCOMPARE(area.QuotedName(QStringLiteral("Order \"Lines\"")), QStringLiteral("\"Order \"\"Lines\"\"\""));
    QCOMPARE(m_engine->tableValue(QStringLiteral("Customers"), QStringLiteral("TblType")),
             QStringLiteral("TABLE"));
    QCOMPARE(m_engine->tableValue(QStringLiteral("NoSuchTable"), QStringLiteral("TblType")), std::nullopt);
}

void TestTabEngine::writeBackThroughTheEngine()
{
    DatabaseArea& area = m_fixture.area();
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("ODBC"));
    tab.edDSN()->setEditText(QStringLiteral("Sales"));
    tab.edUID()->setText(QStringLiteral("ann"));
    tab.edPWD()->setText(QStringLiteral("p;w}d"));
    area.SaveConnectionInfo(area.connectionInfo());
    QCOMPARE(m_engine->databaseValue(QStringLiteral("DBType")), QStringLiteral("ODBC"));
    QCOMPARE(m_engine->databaseValue(QStringLiteral("DBName")), QStringLiteral("SALES"));
    QCOMPARE(m_engine->databaseValue(QStringLiteral("DBConnstr")), QStringLiteral("DSN=Sales;UID=ann"));
    QCOMPARE(m_engine->databaseValue(QStringLiteral("DBPwd")), QStringLiteral("p;w}d"));

    // Saved and opened again, the tab shows what was written.
    QVERIFY(m_engine->fen().Save(m_scratch + QStringLiteral("/written.lum")));
    qelvo20::client::EngineApp reopened = m_factory->create();
    QVERIFY2(reopened.Load(m_scratch + QStringLiteral("/written.lum"), false),
             qPrintable(reopened.ProjErr()));
    m_engine = std::make_shared<ClientDatabaseEngine>(reopened);
    area.setDatabaseEngine(m_engine);
    tab.edDSN()->setEditText(QString());
    tab.edPWD()->clear();
    area.TabDatabaseShow();
    QCOMPARE(tab.selectedKind(), QStringLiteral("ODBC"));
    QCOMPARE(tab.edDSN()->currentText(), QStringLiteral("SALES"));
    QCOMPARE(tab.edPWD()->text(), QStringLiteral("p;w}d"));
    QFile file(m_scratch + QStringLiteral("/written.lum"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(!file.readAll().contains("p;w}d"), "the password is kept out of the project file in the clear");
}

void TestTabEngine::failedConnectLeavesNoDatabase()
{
    const QString notADatabase = m_scratch + QStringLiteral("/garbage.db");
    QFile file(notADatabase);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    m_fixture.select(QStringLiteral("SQLite"));
    m_fixture.tab().FileOpenEdit()->setEditText(notADatabase);
    m_fixture.form->state().databaseName = QStringLiteral("Shop");
    m_fixture.prompter.answerButton(DlgButton::Ok);
    m_fixture.area().BtnConnectClick();

    const QStringList errors = m_fixture.prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(!errors.first().isEmpty());
    QCOMPARE(m_engine->DBCnt(), 0);
    QVERIFY(!m_engine->hasDatabase());
    QCOMPARE(m_fixture.form->state().databaseName, QString());
    QCOMPARE(m_fixture.form->settings().readList(DatabaseArea::dbMRUList(), 4), QStringList{});
}

void TestTabEngine::connectLoadsTheSchema()
{
    const QString database = m_scratch + QStringLiteral("/orders.db");
    QFile::remove(database);
    QFile(database).open(QIODevice::WriteOnly);
    {
        TdmUniDac dm;
        dm.Open(QStringLiteral("SQLite"), {}, {}, {}, {}, database, {}, {}, {}, {}, {}, {}, {}, {}, {});
        dm.UniQuery1.execute(QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, total REAL)"));
        dm.UniQuery1.execute(
            QStringLiteral("CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 100"));
        dm.Close();
    }
    m_fixture.select(QStringLiteral("SQLite"));
    m_fixture.tab().FileOpenEdit()->setEditText(database);
    m_fixture.form->state().databaseName = QStringLiteral("Shop");
    m_fixture.prompter.answerButton(DlgButton::Ok);
    m_fixture.area().BtnConnectClick();

    const QStringList errors = m_fixture.prompter.messages(MsgKind::Error);
    if (errors.size() == 1 && errors.first().contains(QStringLiteral("not available yet")))
        QSKIP("This version of the project engine does not load schemas yet.");
    QCOMPARE(errors, QStringList{});
    QCOMPARE(m_engine->DBCnt(), 1);
    QCOMPARE(m_engine->tableValue(QStringLiteral("orders"), QStringLiteral("TblType")),
             QStringLiteral("TABLE"));
    QCOMPARE(m_engine->tableValue(QStringLiteral("big_orders"), QStringLiteral("TblType")),
             QStringLiteral("VIEW"));
    QCOMPARE(m_engine->databaseValue(QStringLiteral("DBType")), QStringLiteral("SQLITE"));
    QCOMPARE(m_fixture.form->state().databaseName, QStringLiteral("ORDERS.DB"));
    QCOMPARE(m_fixture.form->settings().readList(DatabaseArea::dbMRUList(), 4), QStringList{database});
}

QTEST_MAIN(TestTabEngine)
#include "tst_tabengine.moc"
