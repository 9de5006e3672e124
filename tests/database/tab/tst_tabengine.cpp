// The Database tab over the real project engine, wired as the program wires
// it: the window's engine factory creates FEN by class id (libqelvo20.so and
// the schema reader libOrlenta.so registered with regsvr in the test's own
// registry store) and hands the Database tab and pane their engine.

#include "schemascriptserver.h"
#include "tabfixture.h"

#include "tests/engine/comenginetest.h"
#include "testservers.h"

#include "app/enginefactory.h"
#include "app/generationarea.h"
#include "database/clientdatabaseengine.h"
#include "database/data/dmunidac.h"
#include "platform/settingsstore.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;
namespace cet = comenginetest;

// Each test starts from the same point: init resets the fixture with the shared factory and opens
// the Shop project, so an SQLite database is already loaded when the test body begins. Tests that
// connect to something else therefore have to answer the question about replacing it, or close the
// project first.
class TestTabEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void tabShowsTheProjectsDatabase();
    void switchingToTheTabShowsTheProject();
    void databaseListThroughTheScript();
    void writeBackThroughTheEngine();
    void failedConnectLeavesNoDatabase();
    void connectWithoutProjectCreatesOne();
    void connectOdbcWithPassword();
    void connectSynchroniseReopen_data();
    void connectSynchroniseReopen();
    void wrongPasswordLoadsNothing_data();
    void wrongPasswordLoadsNothing();

private:
    // Makes the kind's test database (a table and a view), fills the tab for it and
    // gives the statement that alters the table; false (after QSKIP/QFAIL) when its
    // server is missing.
    bool prepareDatabase(const QString& kind, QString* alter);
    // Runs one statement on a connection of its own, outside the tab and the engine, so a test can
    // change a database without the project knowing. A kind other than SQLite or MySQL goes to the
    // PostgreSQL server. For server kinds the caller must already have checked that the server is
    // there, because its settings are read without a test.
    void runSql(const QString& kind, const QString& sql);
    void openProject(const QString& file);
    // The reference belongs to the current window, so do not keep it past cleanup.
    ClientDatabaseEngine& engine() const;
    // Lent to the windows as a plain pointer, so it must outlive every form that was made with it.
    std::unique_ptr<tavrin::ComEngineFactory> m_factory;
    TabFixture m_fixture;
    // The Shop project, written once for the whole run. Tests save under other names in m_scratch,
    // which leaves this file as the starting point for the next test.
    QString m_project;
    QString m_scratch;
};

void TestTabEngine::initTestCase()
{
    // Qt Test runs no test function when initTestCase fails, so each check here stops the whole
    // run with its own text instead of letting every test fail later for the same reason.
    QVERIFY2(!cet::binFolder().isEmpty(), "run through ctest");
    const cet::ToolRun registration = cet::registerServer();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    // The engine reads schemas through the schema reader, which it creates by class id too.
    const cet::ToolRun reader = cet::registerSchemaReader();
    QVERIFY2(reader.exitCode == 0, qPrintable(reader.errors));
    m_scratch = cet::scratchFolder();
    m_project = m_scratch + QStringLiteral("/shop.lum");
    const cet::ToolRun fixture = cet::writeFixture(m_project);
    QVERIFY2(fixture.exitCode == 0, qPrintable(fixture.errors));
    // Made after both registrations, because the engine is found by class id and the registry
    // store has to hold its entries by then.
    m_factory = std::make_unique<tavrin::ComEngineFactory>();
}

void TestTabEngine::init()
{
    m_fixture.reset({"MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"}, m_factory.get());
    QVERIFY(m_fixture.form->state().hasFen());
    // engine() dereferences this same cast without testing it. A window that got some other engine
    // fails here, and Qt Test then does not enter the test body.
    QVERIFY(dynamic_cast<ClientDatabaseEngine*>(m_fixture.area().databaseEngine()));
    // A failed comparison in openProject returns from that helper alone, but Qt Test has recorded
    // the failure and skips the test body all the same.
    openProject(m_project);
}

// Takes silence as success: the prompter is emptied first, so any message found afterwards came
// from this opening. The project name is compared too, since a file that was quietly ignored would
// also leave no message.
void TestTabEngine::openProject(const QString& file)
{
    m_fixture.prompter.clear();
    m_fixture.form->OpenProjFile(file, 0);
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    QCOMPARE(m_fixture.form->state().projectName, QStringLiteral("Shop"));
}

ClientDatabaseEngine& TestTabEngine::engine() const
{
    // Looked up on every call, because the window and its area are replaced between tests.
    return *dynamic_cast<ClientDatabaseEngine*>(m_fixture.area().databaseEngine());
}

void TestTabEngine::cleanup()
{
    // Every engine object goes before the factory leaves the COM runtime.
    m_fixture.form.reset();
}

void TestTabEngine::cleanupTestCase()
{
    // cleanup has already dropped the last window, so no engine object is left that could need the
    // factory.
    m_factory.reset();
}

void TestTabEngine::tabShowsTheProjectsDatabase()
{
    DatabaseArea& area = m_fixture.area();
    QVERIFY(area.connected());
    // Moves the tab away from the project's kind, so the SQLite found below must come from
    // TabDatabaseShow and not from what opening the project left selected.
    m_fixture.select(QStringLiteral("MySQL"));
    area.TabDatabaseShow();
    QCOMPARE(m_fixture.tab().selectedKind(), QStringLiteral("SQLite"));
    QCOMPARE(m_fixture.tab().FileOpenEdit()->currentText(), QStringLiteral("Shop.db"));
    QVERIFY(area.IsSQLite());
    QCOMPARE(area.GetDbType(), TdbType::dbSQLite);
    QCOMPARE(area.GetProviderName(), QStringLiteral("SQLite"));
    // Quotes inside the name are doubled and the whole is then wrapped in quotes: the two around
    // Lines become four, and with the outer pair the result holds six.
    QCOMPARE(area.QuotedName(QStringLiteral("Order \"Lines\"")), QStringLiteral("\"Order \"\"Lines\"\"\""));
    QCOMPARE(engine().tableValue(QStringLiteral("Customers"), QStringLiteral("TblType")),
             QStringLiteral("TABLE"));
    // An unknown table gives no value at all, which keeps it apart from a table whose value is an
    // empty text.
    QCOMPARE(engine().tableValue(QStringLiteral("NoSuchTable"), QStringLiteral("TblType")), std::nullopt);
}

void TestTabEngine::switchingToTheTabShowsTheProject()
{
    QTabWidget* pages = m_fixture.form->PageControl2();
    // The Database page must not be the current one at first, since QTabWidget reports no change
    // when the current page is selected again and the tab would not be refreshed.
    pages->setCurrentWidget(m_fixture.form->generation().TabGenerate());
    m_fixture.select(QStringLiteral("MySQL"));
    // Text typed but never connected has to give way to the loaded project once the page is shown
    // again.
    m_fixture.tab().cbDbServer()->setEditText(QStringLiteral("typed-but-not-connected"));
    pages->setCurrentWidget(m_fixture.area().TabDatabase());
    QCOMPARE(m_fixture.tab().selectedKind(), QStringLiteral("SQLite"));
    QCOMPARE(m_fixture.tab().FileOpenEdit()->currentText(), QStringLiteral("Shop.db"));
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
}

void TestTabEngine::databaseListThroughTheScript()
{
    // Plays the script on the web server. With the URL option ticked the list of names is fetched
    // through it, so this test needs no MySQL server.
    ScriptServer script;
    QVERIFY(script.listen());
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("MySQL"));
    tab.cbDbServer()->setEditText(QStringLiteral("db1"));
    tab.edUID()->setText(QStringLiteral("app"));
    tab.chkURLConnect()->setChecked(true);
    tab.edConnectUrl()->setEditText(script.url());
    QVERIFY(m_fixture.area().cbDbNameDropDown());
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    QStringList names;
    for (int index = 0; index < tab.cbDbName()->count(); ++index)
        names << tab.cbDbName()->itemText(index);
    // The order counts as well: shop stands before archive, so the names are kept as they arrived
    // and not sorted.
    QCOMPARE(names, (QStringList{"shop", "archive"}));
    // Shows that the names came from a database list request to the script. On failure all
    // requested targets are printed, which tells a wrong command from a request that never came.
    QVERIFY2(script.targets.last().contains(QLatin1String("cmd=db")), qPrintable(script.targets.join(u' ')));
    // The loaded project's database is left as it was.
    QVERIFY(m_fixture.area().connected());
}

void TestTabEngine::writeBackThroughTheEngine()
{
    DatabaseArea& area = m_fixture.area();
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("ODBC"));
    tab.edDSN()->setEditText(QStringLiteral("Sales"));
    tab.edUID()->setText(QStringLiteral("ann"));
    // The semicolon and the closing brace both have a meaning in ODBC connection strings, so a
    // password that was pasted into one, or cut out of one, would come back changed.
    tab.edPWD()->setText(QStringLiteral("p;w}d"));
    // Nothing connects here: saving the connection info must by itself carry the tab's fields into
    // the engine.
    area.SaveConnectionInfo(area.connectionInfo());
    QCOMPARE(engine().databaseValue(QStringLiteral("DBType")), QStringLiteral("ODBC"));
    // The name is the data source in upper case, Sales becoming SALES, while the connection string
    // below keeps the typed spelling.
    QCOMPARE(engine().databaseValue(QStringLiteral("DBName")), QStringLiteral("SALES"));
    // Holds the source and the user but not the password, which has a value of its own.
    QCOMPARE(engine().databaseValue(QStringLiteral("DBConnstr")), QStringLiteral("DSN=Sales;UID=ann"));
    QCOMPARE(engine().databaseValue(QStringLiteral("DBPwd")), QStringLiteral("p;w}d"));

    // Saved and opened again (the window's Open), the tab shows what was written.
    QVERIFY(engine().fen().Save(m_scratch + QStringLiteral("/written.lum")));
    m_fixture.form->CloseProj(false);
    QVERIFY(!area.connected());
    // Empties the source and the password, so what these two show after reopening must have been
    // loaded and cannot be left over from the typing above.
    tab.edDSN()->setEditText(QString());
    tab.edPWD()->clear();
    m_fixture.form->OpenProjFile(m_scratch + QStringLiteral("/written.lum"), 0);
    QCOMPARE(tab.selectedKind(), QStringLiteral("ODBC"));
    // The upper-case form agrees with the stored DBName, not with the spelling inside DBConnstr.
    QCOMPARE(tab.edDSN()->currentText(), QStringLiteral("SALES"));
    QCOMPARE(tab.edUID()->text(), QStringLiteral("ann"));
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
    // The file exists and has content but lacks the header of an SQLite database, so the connect
    // fails on what is in the file and not on a missing one.
    file.write(QByteArray(4096, 'x'));
    file.close();
    m_fixture.select(QStringLiteral("SQLite"));
    m_fixture.tab().FileOpenEdit()->setEditText(notADatabase);
    // Puts a name in place, so that the comparison with an empty name below proves it was cleared.
    m_fixture.form->state().databaseName = QStringLiteral("Shop");
    // Agrees to give up the project's current database. It is not brought back when the connect
    // fails, which is why the count below is 0 and not 1.
    m_fixture.prompter.answerButton(DlgButton::Ok);
    m_fixture.area().BtnConnectClick();

    const QStringList errors = m_fixture.prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(!errors.first().isEmpty());
    QCOMPARE(engine().DBCnt(), 0);
    QVERIFY(!engine().hasDatabase());
    QCOMPARE(m_fixture.form->state().databaseName, QString());
    // A file that could not be opened must not enter the list of recent databases.
    QCOMPARE(m_fixture.form->settings().readList(DatabaseArea::dbMRUList(), 4), QStringList{});
}

void TestTabEngine::connectWithoutProjectCreatesOne()
{
    QVERIFY(m_fixture.form->CloseProj(false));
    QCOMPARE(m_fixture.form->state().projectName, QString());
    QString alter;
    // QVERIFY is enough here because the SQLite branch needs no server and returns true; the
    // server kinds may skip, and their tests have to return instead.
    QVERIFY(prepareDatabase(QStringLiteral("SQLite"), &alter));
    m_fixture.prompter.clear();
    m_fixture.area().BtnConnectClick();
    // With no project open there is no database to replace, so no question is expected and no
    // answer is scripted.
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    QVERIFY(!m_fixture.form->state().projectName.isEmpty());
    QCOMPARE(engine().DBCnt(), 1);
    QCOMPARE(engine().tableValue(QStringLiteral("orders"), QStringLiteral("TblType")),
             QStringLiteral("TABLE"));
    // The name is the file's name in upper case with its extension kept: e2e.db becomes E2E.DB.
    QCOMPARE(m_fixture.form->state().databaseName, QStringLiteral("E2E.DB"));
}

void TestTabEngine::connectOdbcWithPassword()
{
    const auto server = mariaDbServer();
    // Has to come before the first use of server, which is dereferenced from here to the end of
    // the test.
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    TAVRIN_REQUIRE_ODBC();
    // The data source names the server, the database and the user; the password comes from the tab.
    runSql(QStringLiteral("MySQL"),
           QStringLiteral("CREATE TABLE IF NOT EXISTS `%1`.tab_odbc_orders (id INT PRIMARY KEY)")
               .arg(server->database));
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("ODBC"));
    tab.edDSN()->setEditText(mariaDbDsnName());
    tab.edUID()->setText(server->user);
    tab.edPWD()->setText(server->password);
    m_fixture.prompter.answerButton(DlgButton::Ok);
    m_fixture.area().BtnConnectClick();
    // Looks at errors alone, since the question about replacing Shop is among the messages too.
    // The failure text joins them all to show what led up to the error.
    QVERIFY2(m_fixture.prompter.messages(MsgKind::Error).isEmpty(),
             qPrintable(m_fixture.prompter.messages().join(" | ")));
    QCOMPARE(engine().DBCnt(), 1);
    QCOMPARE(engine().tableValue(QStringLiteral("tab_odbc_orders"), QStringLiteral("TblType")),
             QStringLiteral("TABLE"));
    // The driver needs the password to connect, but the connection string kept in the project must
    // not carry it.
    QVERIFY(!engine().databaseValue(QStringLiteral("DBConnstr")).contains(server->password));
    // A failed check above leaves the function before this line, so the table may survive a broken
    // run. That is why it is created with IF NOT EXISTS.
    runSql(QStringLiteral("MySQL"), QStringLiteral("DROP TABLE `%1`.tab_odbc_orders").arg(server->database));
}

void TestTabEngine::runSql(const QString& kind, const QString& sql)
{
    TdmUniDac dm;
    if (kind == QLatin1String("SQLite")) {
        dm.Open(kind, {}, {}, {}, {}, m_scratch + QStringLiteral("/e2e.db"), {}, {}, {}, {}, {}, {}, {}, {},
                {});
    } else {
        const std::optional<TestServer> server =
            kind == QLatin1String("MySQL") ? mariaDbServer() : postgresServer();
        // MySQL is opened without a default database, because prepareDatabase drops and creates
        // the one it uses. Statements for this kind must therefore name the database in full, as
        // in tavrin_tab_e2e.orders.
        const QString database = kind == QLatin1String("MySQL") ? QString() : server->database;
        dm.Open(kind, server->host, QString::number(server->port), server->user, server->password, database,
                {}, {}, {}, {}, {}, {}, {}, {}, {});
    }
    dm.UniQuery1.execute(sql);
    // Each call closes its connection, so the tab and the engine do not meet one that the test
    // still holds open.
    dm.Close();
}

bool TestTabEngine::prepareDatabase(const QString& kind, QString* alter)
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(kind);
    if (kind == QLatin1String("SQLite")) {
        const QString file = m_scratch + QStringLiteral("/e2e.db");
        // An e2e.db left by an earlier test already has the orders table, and CREATE TABLE would
        // fail on it.
        QFile::remove(file);
        // Leaves a file of zero bytes, which SQLite accepts as an empty database.
        QFile(file).open(QIODevice::WriteOnly);
        runSql(kind, QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, total REAL)"));
        runSql(kind, QStringLiteral("CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 100"));
        tab.FileOpenEdit()->setEditText(file);
        *alter = QStringLiteral("ALTER TABLE orders ADD COLUMN note TEXT");
        return true;
    }
    const std::optional<TestServer> server =
        kind == QLatin1String("MySQL") ? mariaDbServer() : postgresServer();
    if (!server) {
        // The functions behind QFAIL and QSKIP are called directly, because the macros contain a
        // return without a value and this method returns bool. Under CI a missing server counts as
        // a failure, elsewhere as a skip. Neither call leaves the method, so false tells the
        // caller to stop.
        const QByteArray message = missingServerMessage(qPrintable(kind), "TAVRIN_TEST_* variables");
        if (testRunsUnderCi())
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        else
            QTest::qSkip(message.constData(), __FILE__, __LINE__);
        return false;
    }
    tab.cbDbServer()->setEditText(server->host);
    tab.edDbPort()->setText(QString::number(server->port));
    tab.edUID()->setText(server->user);
    tab.edPWD()->setText(server->password);
    if (kind == QLatin1String("MySQL")) {
        // Cleans up before the work and not after it, so the leftovers of a run that broke off,
        // such as an orders table that already has the note column, do no harm.
        runSql(kind, QStringLiteral("DROP DATABASE IF EXISTS tavrin_tab_e2e"));
        runSql(kind, QStringLiteral("CREATE DATABASE tavrin_tab_e2e"));
        runSql(kind, QStringLiteral("CREATE TABLE tavrin_tab_e2e.orders (id INT PRIMARY KEY, total DOUBLE)"));
        runSql(kind,
               QStringLiteral("CREATE VIEW tavrin_tab_e2e.big_orders AS SELECT * FROM tavrin_tab_e2e.orders "
                              "WHERE total > 100"));
        tab.cbDbName()->setEditText(QStringLiteral("tavrin_tab_e2e"));
        *alter = QStringLiteral("ALTER TABLE tavrin_tab_e2e.orders ADD COLUMN note VARCHAR(40)");
    } else {
        // PostgreSQL gets a schema of its own inside the configured database, not a separate
        // database. CASCADE drops the table and the view along with the schema.
        runSql(kind, QStringLiteral("DROP SCHEMA IF EXISTS tab_e2e CASCADE"));
        runSql(kind, QStringLiteral("CREATE SCHEMA tab_e2e"));
        runSql(kind, QStringLiteral(
                         "CREATE TABLE tab_e2e.orders (id INTEGER PRIMARY KEY, total DOUBLE PRECISION)"));
        runSql(kind,
               QStringLiteral("CREATE VIEW tab_e2e.big_orders AS SELECT * FROM tab_e2e.orders WHERE total > "
                              "100"));
        tab.cbDbName()->setEditText(server->database);
        tab.cbSchema()->setEditText(QStringLiteral("tab_e2e"));
        *alter = QStringLiteral("ALTER TABLE tab_e2e.orders ADD COLUMN note VARCHAR(40)");
    }
    return true;
}

void TestTabEngine::connectSynchroniseReopen_data()
{
    // The row names are labels for the test log; the kind column holds the name the tab uses, so
    // the MariaDB row selects MySQL. The second column names the settings list that must receive
    // the entry: files and servers are remembered apart.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("recentList");
    QTest::newRow("SQLite") << "SQLite"
                            << "DbMRUList";
    QTest::newRow("MariaDB") << "MySQL"
                             << "ServerMRUList";
    QTest::newRow("PostgreSQL") << "PostgreSQL"
                                << "ServerMRUList";
}

// Follows one project through its life: connect, an alteration made outside, synchronise, save,
// close and reopen. The steps build on each other, so the first failure ends the row.
void TestTabEngine::connectSynchroniseReopen()
{
    QFETCH(QString, kind);
    QFETCH(QString, recentList);
    QString alter;
    if (!prepareDatabase(kind, &alter))
        return;
    // Read before connecting, because the same text is expected in the recent list and again in
    // the tab after reopening.
    const QString recentEntry = kind == QLatin1String("SQLite")
                                    ? m_fixture.tab().FileOpenEdit()->currentText()
                                    : m_fixture.tab().cbDbServer()->currentText();
    DatabaseArea& area = m_fixture.area();
    m_fixture.prompter.answerButton(DlgButton::Ok); // replace the project's database
    area.BtnConnectClick();
    QCOMPARE(m_fixture.prompter.messages(MsgKind::Error), QStringList{});
    QVERIFY(m_fixture.prompter.messages(MsgKind::Warning)
                .first()
                .startsWith(QStringLiteral("Are you sure you want to remove the current database 'Shop'")));
    // The first node is selected after loading, except for MySQL and PostgreSQL.
    QTreeWidget* tree = area.TreeView1();
    QVERIFY(tree->topLevelItemCount() == 1);
    QCOMPARE(tree->currentItem() == tree->topLevelItem(0), kind == QLatin1String("SQLite"));
    QCOMPARE(engine().DBCnt(), 1);
    QCOMPARE(engine().tableValue(QStringLiteral("orders"), QStringLiteral("TblType")),
             QStringLiteral("TABLE"));
    QCOMPARE(engine().tableValue(QStringLiteral("big_orders"), QStringLiteral("TblType")),
             QStringLiteral("VIEW"));
    QCOMPARE(m_fixture.form->settings().readList(recentList, 10), QStringList{recentEntry});
    QCOMPARE(m_fixture.form->state().databaseName, m_fixture.area().GetDatabaseName());
    // The engine writes SQLite in capitals and the other kinds as the tab spells them. After
    // reopening, the tab must still show its own spelling.
    QCOMPARE(engine().databaseValue(QStringLiteral("DBType")),
             kind == QLatin1String("SQLite") ? "SQLITE" : kind);

    // A setting of the project that synchronising must keep.
    qelvo20::client::EngineTable orders = engine().fen().Project().DB().TableItem(QStringLiteral("orders"));
    orders.setTblCaption(QStringLiteral("All our orders"));

    runSql(kind, alter);
    m_fixture.prompter.clear();
    // Answers are queued in the order of the questions, so this one has to stand before the answer
    // about the report.
    m_fixture.prompter.answerButton(DlgButton::Yes); // synchronise
    m_fixture.prompter.answerButton(DlgButton::No);  // no report, when one is offered
    area.dxBarBtnSyncClick();
    const QStringList messages = m_fixture.prompter.messages();
    // Exactly two: the question and the result. A third would mean an extra prompt or an error.
    QVERIFY2(messages.size() == 2, qPrintable(messages.join(" | ")));
    // After synchronising the first node is current for every kind, unlike after connecting.
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QCOMPARE(
        messages.at(0),
        QStringLiteral("The database has been altered. Do you want to synchronize this project with it?"));
    QVERIFY2(messages.at(1).startsWith(
                 QStringLiteral("Project has been successfully synchronized with the database.")),
             qPrintable(messages.at(1)));
    // Fetched again, so that the new column is looked for in the synchronised project and not
    // through an object taken before it.
    orders = engine().fen().Project().DB().TableItem(QStringLiteral("orders"));
    QVERIFY(orders.Fields().FieldExist(QStringLiteral("note")));
    QCOMPARE(orders.TblCaption(), QStringLiteral("All our orders"));

    // Saved, closed and opened again: everything is back without connecting.
    const QString saved = m_scratch + QStringLiteral("/e2e.lum");
    QVERIFY2(engine().fen().Save(saved), qPrintable(engine().fen().ProjErr()));
    m_fixture.form->CloseProj(false);
    QCOMPARE(engine().DBCnt(), 0);
    // Both fields are emptied whatever the kind is, so the text compared below can only have come
    // from the saved project.
    m_fixture.tab().cbDbServer()->setEditText(QString());
    m_fixture.tab().FileOpenEdit()->setEditText(QString());
    m_fixture.prompter.clear();
    m_fixture.form->OpenProjFile(saved, 0);
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    QCOMPARE(m_fixture.tab().selectedKind(), kind);
    QCOMPARE(recentEntry, kind == QLatin1String("SQLite") ? m_fixture.tab().FileOpenEdit()->currentText()
                                                          : m_fixture.tab().cbDbServer()->currentText());
    orders = engine().fen().Project().DB().TableItem(QStringLiteral("orders"));
    QVERIFY(orders);
    QVERIFY(orders.Fields().FieldExist(QStringLiteral("note")));
    QCOMPARE(orders.TblCaption(), QStringLiteral("All our orders"));
    QCOMPARE(engine().tableValue(QStringLiteral("big_orders"), QStringLiteral("TblType")),
             QStringLiteral("VIEW"));
}

void TestTabEngine::wrongPasswordLoadsNothing_data()
{
    // SQLite has no row, since its connection here uses neither user nor password.
    QTest::addColumn<QString>("kind");
    QTest::newRow("MariaDB") << "MySQL";
    QTest::newRow("PostgreSQL") << "PostgreSQL";
}

void TestTabEngine::wrongPasswordLoadsNothing()
{
    QFETCH(QString, kind);
    QString alter;
    if (!prepareDatabase(kind, &alter))
        return;
    // Must follow prepareDatabase, which fills in the right password and would overwrite this one.
    m_fixture.tab().edPWD()->setText(QStringLiteral("not-the-password"));
    m_fixture.prompter.answerButton(DlgButton::Ok);
    m_fixture.area().BtnConnectClick();
    const QStringList errors = m_fixture.prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    // The servers word it differently: MariaDB speaks of denied access, PostgreSQL of failed
    // password authentication. Either word will do.
    QVERIFY2(errors.first().contains(QStringLiteral("denied"), Qt::CaseInsensitive) ||
                 errors.first().contains(QStringLiteral("password"), Qt::CaseInsensitive),
             qPrintable(errors.first()));
    QVERIFY(!errors.first().contains(QStringLiteral("not-the-password")));
    // Shop was given up before the login failed, so the project ends with no database and no name.
    QCOMPARE(engine().DBCnt(), 0);
    QCOMPARE(m_fixture.form->state().databaseName, QString());
}

QTEST_MAIN(TestTabEngine)
#include "tst_tabengine.moc"
