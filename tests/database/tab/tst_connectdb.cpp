/*
 * Drives the connect, synchronise and remove commands of the database area and checks what the
 * engine received, what the user was asked and what the window and its settings hold afterwards. A
 * test fills the tab's fields, scripts the fake engine's results and queues the prompter's answers
 * before it calls a click handler, because the handler uses them while it runs. The engine's call
 * list then shows the order of the steps, and its value map shows whether the project ended up
 * with the tab's values or its own. Data rows carry the expected messages as strings made by
 * entry(), which shown() produces from the prompter's record.
 */
#include "tabfixture.h"

#include "app/generationarea.h"
#include "platform/settingsstore.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;

namespace {

// Joins the kind and the text of a message into one string, so a single list comparison covers
// both, and a failure prints both.
QString entry(MsgKind kind, const QString& text)
{
    return QString::number(int(kind)) + QLatin1Char(':') + text;
}

// Keeps the messages in the order they were asked and leaves out other kinds of prompt, so a test
// that must rule out those as well looks at asked() itself.
QStringList shown(const ScriptedPrompter& prompter)
{
    QStringList result;
    for (const ScriptedPrompter::Asked& asked : prompter.asked())
        if (asked.kind == ScriptedPrompter::Kind::Message)
            result << entry(asked.message.kind, asked.message.text);
    return result;
}

// The values that are set, without those the engine holds empty.
QHash<QString, QString> setValues(const QHash<QString, QString>& values)
{
    // The fake's setDatabaseValue() inserts a key even for an empty value. Values written back
    // after a check can therefore leave empty entries that the map did not have before, and they
    // must not count as a difference.
    QHash<QString, QString> result;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!it.value().isEmpty())
            result.insert(it.key(), it.value());
    return result;
}

const QString altered =
    QStringLiteral("The database has been altered. Do you want to synchronize this project with it?");
const QString synchronized = QStringLiteral("Project has been successfully synchronized with the database.");
// Appended to the message it follows, so the offer of the report and the result of the
// synchronisation are one message with one answer.
const QString viewReport = QStringLiteral("\r\n\r\nDo you want to view the report of synchronization?");

// Answers every request with a fixed page (no tunnel script).
class PageServer : public QTcpServer
{
public:
    // Read anew for each reply, so a test can change the page between two connects.
    QByteArray page = "Connection script";

protected:
    // The server lives in the test's thread and answers only while that thread processes events.
    // The socket belongs to the server, so one that is still open goes away with it.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // The request is read and dropped, since the answer does not depend on its path or
            // headers.
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(page.size()) +
                          "\r\nConnection: close\r\n\r\n" + page);
            // Closing waits until the pending bytes are written, so the page still arrives
            // complete; the disconnected signal then deletes the socket.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

} // namespace

// The scratch folder and the database file are set up once for the whole run. The window, the
// settings key and the fake engine are renewed by init() before each test and each data row, so
// recent entries and recorded calls do not carry over.
class TestConnectDb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void connectSqliteLoadsAndRemembers();
    void connectFailureLeavesNothingLoaded();
    void connectAgainAsksFirst_data();
    void connectAgainAsksFirst();
    void connectOdbcKeepsPasswordApart();
    void connectMySqlHandsAllValues();
    void connectPostgresSavesSchemaAsSid();
    void connectByUrlShowsRemoteErrorAsText();
    void connectByUrlWarnsWithoutTables();
    void syncRefusesAnotherKind_data();
    void syncRefusesAnotherKind();
    void syncAltered_data();
    void syncAltered();
    void syncKeepsProjectValuesUnlessConfirmed_data();
    void syncKeepsProjectValuesUnlessConfirmed();
    void syncCheckResults_data();
    void syncCheckResults();
    void syncOpensReport();
    void syncTable_data();
    void syncTable();
    void removeDbSecurity_data();
    void removeDbSecurity();
    void autoSyncButton();

private:
    void selectSqlite();
    void prepareSync();
    QTreeWidgetItem* buildTree();
    TabFixture m_fixture;
    QString m_scratch;
    QString m_file;
};

void TestConnectDb::initTestCase()
{
    // Without the scratch folder this check fails, and Qt Test then runs none of the tests.
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
    m_file = QDir(m_scratch).filePath(QStringLiteral("shop.db"));
    // An empty file is enough, because the fake engine does not open it.
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A stand-in for the desktop's opener of files, recording what it was asked.
    const QString bin = QDir(m_scratch).filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile opener(QDir(bin).filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // The script appends its arguments to a file named "opened" in its own folder, where
    // syncOpensReport() reads them.
    opener.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/opened\"\n");
    opener.close();
    // A lookup through PATH takes only files that may be executed.
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The folder comes first in PATH, so this script is found before an installed xdg-open by this
    // process and the programs it starts.
    qputenv("PATH", (bin + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
}

void TestConnectDb::init()
{
    m_fixture.reset();
    // The state belongs to the window that reset() has just built, so the project name is set
    // after it.
    m_fixture.form->state().projectName = QStringLiteral("project1");
}

// The file name gets a leading space on purpose: connectSqliteLoadsAndRemembers() expects the
// space to reach the engine in phyPath but to be missing from the recent list.
void TestConnectDb::selectSqlite()
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("SQLite"));
    tab.FileOpenEdit()->setEditText(QLatin1Char(' ') + m_file);
    tab.edMappath()->setText(QStringLiteral("data\\"));
}

void TestConnectDb::connectSqliteLoadsAndRemembers()
{
    selectSqlite();
    m_fixture.tab().chkDynamicLoad()->setChecked(true);
    // Set on the engine and not on the button, so the checked button further down shows that
    // connecting took the state over from the engine.
    m_fixture.engine->autoSync = true;
    DatabaseArea& area = m_fixture.area();
    area.BtnConnectClick();

    FakeDatabaseEngine& engine = *m_fixture.engine;
    QCOMPARE(shown(m_fixture.prompter), QStringList{});
    // Just the first two calls are compared, because the values written back afterwards are
    // recorded as "set ..." calls. LoadDB also clears the fake's values, so writing them before
    // the load would lose them.
    QCOMPARE(engine.calls.mid(0, 2), (QStringList{"UnLoadDB", "LoadDB"}));
    QCOMPARE(engine.loads.size(), 1);
    const LoadDbArguments& load = engine.loads.first();
    // For SQLite the database name is the file name in capitals, so shop.db becomes SHOP.DB.
    QCOMPARE(load.dbName, QStringLiteral("SHOP.DB"));
    QCOMPARE(load.dbType, QStringLiteral("SQLITE"));
    QCOMPARE(load.phyPath, QLatin1Char(' ') + m_file);
    QCOMPARE(load.path, QStringLiteral("data\\"));
    QVERIFY(engine.dynamicLoad);
    // The values written back into the project's database.
    QCOMPARE(engine.values.value(QStringLiteral("DBName")), QStringLiteral("SHOP.DB"));
    QCOMPARE(engine.values.value(QStringLiteral("DBType")), QStringLiteral("SQLITE"));
    QCOMPARE(engine.values.value(QStringLiteral("DBPath")), QStringLiteral("data\\"));
    QVERIFY(!engine.values.contains(QStringLiteral("DBHost")));

    QCOMPARE(m_fixture.form->state().databaseName, QStringLiteral("SHOP.DB"));
    QCOMPARE(m_fixture.form->statusPanel(1).label->text(), QStringLiteral("SHOP.DB  "));
    QCOMPARE(m_fixture.form->statusPanel(4).label->text(), QString());
    QVERIFY(m_fixture.tab().BtnConnect()->isEnabled());
    QVERIFY(m_fixture.form->command(QStringLiteral("dxBarBtnAutoSync"))->isChecked());
    QCOMPARE(m_fixture.form->settings().readList(DatabaseArea::dbMRUList(), 4), QStringList{m_file});

    // Connecting again (confirmed) keeps one entry per file, whatever its case.
    m_fixture.tab().FileOpenEdit()->setEditText(m_file.toUpper());
    QFile::copy(m_file, m_file.toUpper());
    // The window holds a database name by now, so this connect asks first and needs a queued
    // answer.
    m_fixture.prompter.answerButton(DlgButton::Ok);
    area.BtnConnectClick();
    QCOMPARE(m_fixture.form->settings().readList(DatabaseArea::dbMRUList(), 4), QStringList{m_file});
    QFile::remove(m_file.toUpper());
}

void TestConnectDb::connectFailureLeavesNothingLoaded()
{
    selectSqlite();
    m_fixture.engine->loadError = QStringLiteral("file is not a database");
    m_fixture.area().BtnConnectClick();
    QCOMPARE(shown(m_fixture.prompter), QStringList{entry(MsgKind::Error, "file is not a database")});
    QCOMPARE(m_fixture.engine->DBCnt(), 0);
    QCOMPARE(m_fixture.form->state().databaseName, QString());
    for (int panel = 1; panel <= 4; ++panel)
        QCOMPARE(m_fixture.form->statusPanel(panel).label->text(), QString());
    // LoadDB empties the map, and any value written after it would show up here, so a failed load
    // must not be followed by the write-back.
    QVERIFY(m_fixture.engine->values.isEmpty());
    QCOMPARE(m_fixture.form->settings().readList(DatabaseArea::dbMRUList(), 4), QStringList{});
    QVERIFY(m_fixture.tab().BtnConnect()->isEnabled());

    // With the name empty, the next connect asks nothing.
    m_fixture.engine->loadError.clear();
    // Clearing the record drops the first connect's error, so the empty list below speaks for the
    // second connect alone.
    m_fixture.prompter.clear();
    m_fixture.area().BtnConnectClick();
    QCOMPARE(shown(m_fixture.prompter), QStringList{});
    QCOMPARE(m_fixture.engine->DBCnt(), 1);
}

void TestConnectDb::connectAgainAsksFirst_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    // The wording depends on the current name: one equal to the SHOP.DB taken from the file asks
    // about connecting again and points to Synchronize, while another name asks about removing
    // that database.
    QTest::newRow("same database, cancelled")
        << "SHOP.DB" << int(DlgButton::Cancel)
        << "Are you sure you want to connect to the database 'SHOP.DB' again?\r\n\r\nWARNING: If you "
           "continue, all "
           "current settings (except project level settings) will be lost. If you have altered the database "
           "and "
           "just want to update the project, you should click Tools -> Synchronize.";
    QTest::newRow("same database, confirmed")
        << "SHOP.DB" << int(DlgButton::Ok)
        << "Are you sure you want to connect to the database 'SHOP.DB' again?\r\n\r\nWARNING: If you "
           "continue, all "
           "current settings (except project level settings) will be lost. If you have altered the database "
           "and "
           "just want to update the project, you should click Tools -> Synchronize.";
    QTest::newRow("other database, cancelled")
        << "OLD.DB" << int(DlgButton::Cancel)
        << "Are you sure you want to remove the current database 'OLD.DB' and connect to "
           "'SHOP.DB'?\r\n\r\nWARNING: "
           "If you continue, all current settings (except project level settings) will be lost.";
    QTest::newRow("other database, confirmed")
        << "OLD.DB" << int(DlgButton::Ok)
        << "Are you sure you want to remove the current database 'OLD.DB' and connect to "
           "'SHOP.DB'?\r\n\r\nWARNING: "
           "If you continue, all current settings (except project level settings) will be lost.";
}

void TestConnectDb::connectAgainAsksFirst()
{
    QFETCH(QString, current);
    QFETCH(int, answer);
    QFETCH(QString, question);
    selectSqlite();
    // A connected project has to be set up on both sides: the engine holds a loaded database, and
    // the window's state holds its name.
    m_fixture.engine->loadDatabase({{"DBType", "SQLITE"}, {"DBName", current}});
    m_fixture.form->state().databaseName = current;
    m_fixture.prompter.answerButton(DlgButton(answer));
    m_fixture.area().BtnConnectClick();

    QCOMPARE(shown(m_fixture.prompter).first(), entry(MsgKind::Warning, question));
    QCOMPARE(m_fixture.prompter.asked().first().message.buttons,
             (DlgButtons{DlgButton::Ok, DlgButton::Cancel}));
    if (DlgButton(answer) == DlgButton::Cancel) {
        // Cancelling must stop the connect before its first engine call, so not even UnLoadDB may
        // be recorded.
        QCOMPARE(m_fixture.engine->calls, QStringList{});
        QCOMPARE(m_fixture.form->state().databaseName, current);
        QCOMPARE(m_fixture.engine->values.value(QStringLiteral("DBName")), current);
    } else {
        // There is one UnLoadDB more than in a first connect, which records a single one before
        // LoadDB; the current database is taken out before the new one is loaded.
        QCOMPARE(m_fixture.engine->calls.mid(0, 3), (QStringList{"UnLoadDB", "UnLoadDB", "LoadDB"}));
        QCOMPARE(m_fixture.form->state().databaseName, QStringLiteral("SHOP.DB"));
        QCOMPARE(m_fixture.prompter.messages().size(), 1);
    }
}

void TestConnectDb::connectOdbcKeepsPasswordApart()
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("ODBC"));
    tab.edDSN()->setEditText(QStringLiteral("Sales"));
    tab.edUID()->setText(QStringLiteral("ann"));
    // A semicolon and a closing brace have a meaning of their own in an ODBC connection string.
    // The password therefore travels in pwd and DBPwd as typed, and the connection string ends
    // after UID=ann.
    tab.edPWD()->setText(QStringLiteral("p;w}d"));
    m_fixture.area().BtnConnectClick();
    QCOMPARE(shown(m_fixture.prompter), QStringList{});
    const LoadDbArguments& load = m_fixture.engine->loads.first();
    QCOMPARE(load.connStr, QStringLiteral("DSN=Sales;UID=ann"));
    QCOMPARE(load.pwd, QStringLiteral("p;w}d"));
    // The name comes from the data source, in capitals: Sales becomes SALES.
    QCOMPARE(load.dbName, QStringLiteral("SALES"));
    QCOMPARE(m_fixture.engine->values.value(QStringLiteral("DBConnstr")),
             QStringLiteral("DSN=Sales;UID=ann"));
    QCOMPARE(m_fixture.engine->values.value(QStringLiteral("DBPwd")), QStringLiteral("p;w}d"));
    // ODBC adds no recent entry.
    QCOMPARE(m_fixture.form->settings().readList(DatabaseArea::serverMRUList(), 10), QStringList{});
}

void TestConnectDb::connectMySqlHandsAllValues()
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("MySQL"));
    // The server name loses its surrounding spaces on the way to the engine, while the password "
    // pw " keeps them, since spaces can be part of a password.
    tab.cbDbServer()->setEditText(QStringLiteral(" db1 "));
    tab.edUID()->setText(QStringLiteral("ann"));
    tab.edPWD()->setText(QStringLiteral(" pw "));
    tab.edSslCaCert()->setText(QStringLiteral("/ca.pem"));
    tab.cbSslMode()->setCurrentIndex(3);

    // Without a database the connect stops before anything changes.
    m_fixture.area().BtnConnectClick();
    QCOMPARE(shown(m_fixture.prompter), QStringList{entry(MsgKind::Warning, "Please select a database.")});
    // The empty call list shows that the missing name is noticed before the current database is
    // unloaded.
    QCOMPARE(m_fixture.engine->calls, QStringList{});

    m_fixture.prompter.clear();
    tab.cbDbName()->setEditText(QStringLiteral("shop"));
    m_fixture.area().BtnConnectClick();
    QCOMPARE(shown(m_fixture.prompter), QStringList{});
    const LoadDbArguments& load = m_fixture.engine->loads.first();
    // All text arguments are compared at once, so a value that lands in the wrong field shows up
    // as well as one that is missing. The port 3306 and the method DIRECT were not entered by the
    // test, and index 3 of the SSL modes arrives as "Required".
    const QStringList texts{load.dbName,  load.dbType,        load.path,   load.phyPath,  load.connStr,
                            load.schema,  load.host,          load.port,   load.uid,      load.pwd,
                            load.sid,     load.method,        load.url,    load.encoding, load.sslCaCert,
                            load.sslCert, load.sslCipherList, load.sslKey, load.sslMode};
    QCOMPARE(texts, (QStringList{"shop", "MySQL", "", "", "", "", "db1", "3306", "ann", " pw ", "", "DIRECT",
                                 "", "", "/ca.pem", "", "", "", "Required"}));
    const FakeDatabaseEngine& engine = *m_fixture.engine;
    QCOMPARE(engine.values.value(QStringLiteral("DBHost")), QStringLiteral("db1"));
    QCOMPARE(engine.values.value(QStringLiteral("DBPort")), QStringLiteral("3306"));
    QCOMPARE(engine.values.value(QStringLiteral("DBConnectionMethod")), QStringLiteral("DIRECT"));
    QCOMPARE(engine.values.value(QStringLiteral("DBSslMode")), QStringLiteral("Required"));
    // The key itself must be absent, not just its value empty, because the fake stores a key for
    // each value that is set.
    QVERIFY(!engine.values.contains(QStringLiteral("DBSID")));
    QCOMPARE(m_fixture.form->state().databaseName, QStringLiteral("shop"));
    QCOMPARE(m_fixture.form->settings().readList(DatabaseArea::serverMRUList(), 10), QStringList{"db1"});
}

void TestConnectDb::connectPostgresSavesSchemaAsSid()
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("PostgreSQL"));
    tab.cbDbServer()->setEditText(QStringLiteral("pg1"));
    tab.cbDbName()->setEditText(QStringLiteral("shop"));
    tab.cbSchema()->setEditText(QStringLiteral("sales"));
    m_fixture.area().BtnConnectClick();
    // The test enters no port; 5432 comes with the choice of PostgreSQL.
    QCOMPARE(m_fixture.engine->loads.first().port, QStringLiteral("5432"));
    QCOMPARE(m_fixture.engine->loads.first().schema, QStringLiteral("sales"));
    // The schema goes to LoadDB in its own argument but is kept in the project under DBSID, so
    // code that reads it back has to look there.
    QCOMPARE(m_fixture.engine->values.value(QStringLiteral("DBSID")), QStringLiteral("sales"));
}

void TestConnectDb::connectByUrlShowsRemoteErrorAsText()
{
    PageServer server;
    // No port is given, so the system picks a free one, and the address below is built from
    // serverPort().
    QVERIFY(server.listen(QHostAddress::LocalHost));
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("MySQL"));
    tab.cbDbServer()->setEditText(QStringLiteral("db1"));
    tab.cbDbName()->setEditText(QStringLiteral("shop"));
    tab.chkURLConnect()->setChecked(true);
    tab.edConnectUrl()->setEditText(
        QStringLiteral("http://127.0.0.1:%1/schema.php").arg(server.serverPort()));
    const QString page = QStringLiteral("<?xml version=\"1.0\"?><error><img src=\"http://x.example/t.png\"/>"
                                        "Access denied</error>");
    m_fixture.engine->loadError = page;
    m_fixture.area().BtnConnectClick();
    QCOMPARE(m_fixture.prompter.asked().size(), 1);
    const MessageRequest& request = m_fixture.prompter.asked().first().message;
    // The remote text arrives unchanged and with markup off, so its image tag is shown as
    // characters and no picture is requested.
    QCOMPARE(request.text, page);
    QVERIFY(!request.markup);
    QCOMPARE(m_fixture.form->state().databaseName, QString());
    QCOMPARE(m_fixture.form->statusPanel(1).label->text(), QString());
}

void TestConnectDb::connectByUrlWarnsWithoutTables()
{
    PageServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("PostgreSQL"));
    tab.cbDbServer()->setEditText(QStringLiteral("pg1"));
    tab.cbDbName()->setEditText(QStringLiteral("shop"));
    tab.chkURLConnect()->setChecked(true);
    tab.edConnectUrl()->setEditText(
        QStringLiteral("http://127.0.0.1:%1/schema.php").arg(server.serverPort()));
    // The load succeeds, but the fake has no tables, so tableCount() is 0 and the warning is due.
    m_fixture.area().BtnConnectClick();
    const QStringList warnings = m_fixture.prompter.messages(MsgKind::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith(QStringLiteral("No tables found.")));
    QCOMPARE(m_fixture.engine->loads.first().method, QStringLiteral("URL"));

    // A tunnel script is no remote schema script: no warning.
    server.page = "HttpTunnel script";
    m_fixture.prompter.clear();
    m_fixture.prompter.answerButton(DlgButton::Ok);
    m_fixture.area().BtnConnectClick();
    QCOMPARE(m_fixture.prompter.messages(MsgKind::Warning).size(), 1); // the confirmation to connect again
}

// Sets the tab and the project apart on purpose: the tab names server db2 and password new-pw, the
// project db1 and old-pw. Whichever pair is found later tells whose values are in force.
// loadDatabase() writes the map directly, so this setup adds no "set" calls to the record.
void TestConnectDb::prepareSync()
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("MySQL"));
    tab.cbDbServer()->setEditText(QStringLiteral("db2"));
    tab.cbDbName()->setEditText(QStringLiteral("shop"));
    tab.edUID()->setText(QStringLiteral("ann"));
    tab.edPWD()->setText(QStringLiteral("new-pw"));
    m_fixture.engine->loadDatabase({{"DBType", "MySQL"},
                                    {"DBName", "shop"},
                                    {"DBHost", "db1"},
                                    {"DBPort", "3306"},
                                    {"DBUID", "ann"},
                                    {"DBPwd", "old-pw"},
                                    {"DBConnectionMethod", "DIRECT"},
                                    {"DBVar", "DB"}});
    m_fixture.form->state().databaseName = QStringLiteral("shop");
    m_fixture.area().BrowseData();
}

void TestConnectDb::syncRefusesAnotherKind_data()
{
    QTest::addColumn<QString>("tabKind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("allowed");
    // The stored kind is compared without regard to letter case, and SQL Server names with a
    // version behind them count as the same kind. ODBC stays a kind of its own, even for a project
    // on SQL Server.
    QTest::newRow("MySQL to PostgreSQL") << "PostgreSQL"
                                         << "MySQL" << false;
    QTest::newRow("letter case") << "MySQL"
                                 << "mysql" << true;
    QTest::newRow("SQL Server entries") << "Microsoft SQL Server"
                                        << "Microsoft SQL Server 2019" << true;
    QTest::newRow("SQL Server to ODBC") << "Microsoft SQL Server"
                                        << "ODBC" << false;
}

void TestConnectDb::syncRefusesAnotherKind()
{
    QFETCH(QString, tabKind);
    QFETCH(QString, stored);
    QFETCH(bool, allowed);
    prepareSync();
    // Both changes come after prepareSync(), which has set the stored kind and the tab to MySQL.
    m_fixture.engine->values.insert(QStringLiteral("DBType"), stored);
    m_fixture.select(tabKind);
    m_fixture.area().dxBarBtnSyncClick();
    if (allowed) {
        // This row is about getting past the comparison of kinds, so reaching CheckDB is enough;
        // the messages that follow belong to syncCheckResults().
        QVERIFY(m_fixture.engine->calls.contains(QStringLiteral("CheckDB")));
    } else {
        QCOMPARE(shown(m_fixture.prompter),
                 QStringList{entry(
                     MsgKind::Error,
                     "Changing database type of a project is not allowed. Synchronization cancelled.")});
        QVERIFY(!m_fixture.engine->calls.contains(QStringLiteral("CheckDB")));
    }
    // The command has to be usable again whether the synchronisation was refused or went on.
    QVERIFY(m_fixture.form->command(QStringLiteral("dxBarBtnSync"))->isEnabled());
}

void TestConnectDb::syncAltered_data()
{
    QTest::addColumn<QString>("syncLog");
    QTest::addColumn<QString>("syncError");
    QTest::addColumn<QStringList>("expected");
    // A log path adds the question about the report to the success and to the error message; with
    // an empty path the message stands alone. Spaces around the engine's error text are removed
    // before it is shown.
    QTest::newRow("synchronised with a report")
        << "/tmp/sync.log" << QString()
        << QStringList{entry(MsgKind::Confirmation, altered),
                       entry(MsgKind::Information, synchronized + viewReport)};
    QTest::newRow("synchronised without a report")
        << QString() << QString()
        << QStringList{entry(MsgKind::Confirmation, altered), entry(MsgKind::Information, synchronized)};
    QTest::newRow("synchronisation failed")
        << "/tmp/sync.log"
        << " Field id cannot change. "
        << QStringList{entry(MsgKind::Confirmation, altered),
                       entry(MsgKind::Error, "Field id cannot change." + viewReport)};
}

void TestConnectDb::syncAltered()
{
    QFETCH(QString, syncLog);
    QFETCH(QString, syncError);
    QFETCH(QStringList, expected);
    prepareSync();
    // A positive result means altered; 2 here and 1 in other tests lead to the same question.
    m_fixture.engine->checkResult = 2;
    m_fixture.engine->syncLog = syncLog;
    m_fixture.engine->syncError = syncError;
    m_fixture.prompter.answerButton(DlgButton::Yes);
    // The second answer is queued just for rows that offer the report. A needless one would stay
    // behind and fail the check of pending() below.
    if (!syncLog.isEmpty())
        m_fixture.prompter.answerButton(DlgButton::No);
    m_fixture.area().dxBarBtnSyncClick();
    QCOMPARE(shown(m_fixture.prompter), expected);
    QCOMPARE(m_fixture.prompter.pending(), 0);
    QVERIFY(m_fixture.engine->calls.contains(QStringLiteral("SynchronizeDB(true)")));
    // Confirmed: the tab's values are the project's now.
    QCOMPARE(m_fixture.engine->values.value(QStringLiteral("DBHost")), QStringLiteral("db2"));
    // This also holds for the row whose synchronisation fails: once the user has agreed, the
    // project keeps the tab's values.
    QCOMPARE(m_fixture.engine->values.value(QStringLiteral("DBPwd")), QStringLiteral("new-pw"));
    QVERIFY(m_fixture.form->command(QStringLiteral("dxBarBtnSync"))->isEnabled());
}

void TestConnectDb::syncKeepsProjectValuesUnlessConfirmed_data()
{
    QTest::addColumn<int>("checkResult");
    QTest::addColumn<QString>("checkError");
    QTest::addColumn<bool>("kept");
    // The outcome depends on the result and the error text together: 0 without a text means that
    // project and database agree, while 0 with a text is a failed check, after which the old
    // values return.
    QTest::newRow("user says No") << 1 << QString() << false;
    QTest::newRow("not altered") << 0 << QString() << true;
    QTest::newRow("check failed") << 0 << "Cannot connect" << false;
    QTest::newRow("check failed with a report") << -1 << "Cannot connect" << false;
}

void TestConnectDb::syncKeepsProjectValuesUnlessConfirmed()
{
    QFETCH(int, checkResult);
    QFETCH(QString, checkError);
    QFETCH(bool, kept);
    prepareSync();
    // Differs from the tab's name, so it shows whether the window took the new name over or was
    // left alone.
    m_fixture.form->state().databaseName = QStringLiteral("old name");
    const QHash<QString, QString> before = m_fixture.engine->values;
    m_fixture.engine->checkResult = checkResult;
    m_fixture.engine->checkError = checkError;
    // Results 1 and -1 both lead to one question, about synchronising or about viewing the report,
    // and No answers either.
    if (checkResult != 0)
        m_fixture.prompter.answerButton(DlgButton::No);
    m_fixture.area().dxBarBtnSyncClick();
    QCOMPARE(m_fixture.prompter.pending(), 0);
    // The check compared the database the tab names...
    QCOMPARE(m_fixture.engine->valuesAtCheck.value(QStringLiteral("DBHost")), QStringLiteral("db2"));
    // ...and keeps them when the check agreed with the project; without the
    // user's yes, or after a failed check, the project keeps its own values.
    if (kept) {
        QCOMPARE(m_fixture.engine->values, m_fixture.engine->valuesAtCheck);
        QCOMPARE(m_fixture.form->state().databaseName, m_fixture.area().GetDatabaseName());
    } else {
        // The comparison covers the whole map, so entries such as DBVar must survive the check
        // too.
        QCOMPARE(setValues(m_fixture.engine->values), before);
        QCOMPARE(m_fixture.form->state().databaseName, QStringLiteral("old name"));
    }
    // The joined list is searched for the bare name, so a call with either argument would be
    // found.
    QVERIFY(!m_fixture.engine->calls.join(QLatin1Char(',')).contains(QStringLiteral("SynchronizeDB")));
}

void TestConnectDb::syncCheckResults_data()
{
    QTest::addColumn<int>("checkResult");
    QTest::addColumn<QString>("checkError");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("not altered") << 0 << QString()
                                 << QStringList{
                                        entry(MsgKind::Information, "The database has not been altered.")};
    QTest::newRow("error without report")
        << 0 << "Cannot connect" << QStringList{entry(MsgKind::Error, "Cannot connect")};
    // The value -1 marks a failed check with a report: the offer to view it appears although the
    // test sets no log path. Without an error text -1 shows no message at all.
    QTest::newRow("error with report")
        << -1 << " Cannot connect " << QStringList{entry(MsgKind::Error, "Cannot connect" + viewReport)};
    QTest::newRow("report without error text") << -1 << QString() << QStringList{};
    QTest::newRow("other failure with its text")
        << -2 << "Orlenta is not registered"
        << QStringList{entry(MsgKind::Error, "Orlenta is not registered")};
    // Other negative results show the engine's text, and when there is none, a general message
    // that carries the number.
    QTest::newRow("other failure without text")
        << -3 << QString()
        << QStringList{
               entry(MsgKind::Error, "The database could not be checked against the project (error -3).")};
}

void TestConnectDb::syncCheckResults()
{
    QFETCH(int, checkResult);
    QFETCH(QString, checkError);
    QFETCH(QStringList, expected);
    prepareSync();
    m_fixture.engine->checkResult = checkResult;
    m_fixture.engine->checkError = checkError;
    // Only the offer to open the report has two buttons.
    if (checkResult == -1 && !checkError.isEmpty())
        m_fixture.prompter.answerButton(DlgButton::No);
    m_fixture.area().dxBarBtnSyncClick();
    QCOMPARE(shown(m_fixture.prompter), expected);
    // Together with the expected list this shows that the queued answer was used and that no
    // further question came.
    QCOMPARE(m_fixture.prompter.pending(), 0);
}

void TestConnectDb::syncOpensReport()
{
    const QString log = QDir(m_scratch).filePath(QStringLiteral("sync report.log"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString opened = QDir(m_scratch).filePath(QStringLiteral("bin/opened"));
    // The script appends to its record, so one from an earlier run in the same folder would spoil
    // the comparison.
    QFile::remove(opened);
    prepareSync();
    m_fixture.engine->checkResult = 1;
    m_fixture.engine->syncLog = log;
    // The first Yes agrees to the synchronisation, the second to viewing the report.
    m_fixture.prompter.answerButton(DlgButton::Yes);
    m_fixture.prompter.answerButton(DlgButton::Yes);
    m_fixture.area().dxBarBtnSyncClick();
    // The opener is a separate process that may write its record after the click handler has
    // returned, so the test waits for the file.
    QTRY_VERIFY(QFile::exists(opened));
    QFile record(opened);
    QVERIFY(record.open(QIODevice::ReadOnly));
    // The record must be the plain path, its space included; trimming removes the line end that
    // echo adds.
    QCOMPARE(QString::fromUtf8(record.readAll()).trimmed(), log);
}

// Fills the tree and the engine with matching names: a node's caption is the key under which the
// fake finds the table's properties. The items belong to the tree through their parents, and the
// returned root is where syncTable() starts its walk.
QTreeWidgetItem* TestConnectDb::buildTree()
{
    m_fixture.engine->loadDatabase({{"DBType", "MySQL"}, {"DBName", "shop"}});
    // The nodes as the pane lays them out: database, group, object, field.
    auto* root = new QTreeWidgetItem(m_fixture.area().TreeView1(), {"shop"});
    auto* tables = new QTreeWidgetItem(root, {"Tables"});
    auto* orders = new QTreeWidgetItem(tables, {"orders"});
    new QTreeWidgetItem(orders, {"id"});
    auto* linked = new QTreeWidgetItem(root, {"Linked Tables"});
    new QTreeWidgetItem(linked, {"remote"});
    m_fixture.engine->tables.insert(QStringLiteral("orders"), {{"TblType", "TABLE"}});
    // The error text stored with this table lets a check that finds no change still end in an
    // error message.
    m_fixture.engine->tables.insert(
        QStringLiteral("remote"),
        {{"TblType", "LINKTABLE"}, {"TblCustomError", "Linked database is offline."}});
    return root;
}

void TestConnectDb::syncTable_data()
{
    QTest::addColumn<QString>("path"); // node captions below the root
    QTest::addColumn<bool>("fromButton");
    QTest::addColumn<int>("checkResult");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("field node checks its table")
        << "Tables/orders/id" << true << 0 << QStringList{"CheckTable(orders)"}
        << QStringList{entry(MsgKind::Information, "The table 'orders' has not been altered.")};
    QTest::newRow("altered table") << "Tables/orders" << true << 1
                                   << QStringList{"CheckTable(orders)", "SyncTable(orders)"}
                                   << QStringList{entry(MsgKind::Information,
                                                        "The table 'orders' has been "
                                                        "successfully synchronized with the "
                                                        "database.")};
    // The check returns 0, yet the table's own error text is shown in place of the news that
    // nothing has changed.
    QTest::newRow("linked table with an error")
        << "Linked Tables/remote" << true << 0 << QStringList{"CheckTable(remote)"}
        << QStringList{entry(MsgKind::Error, "Linked database is offline.")};
    // A result of 3 leads to synchronising, through SyncLinkTable because of the table's type, and
    // the success message appears although the stored error text is still there.
    QTest::newRow("altered linked table")
        << "Linked Tables/remote" << true << 3 << QStringList{"CheckTable(remote)", "SyncLinkTable(remote)"}
        << QStringList{entry(MsgKind::Information, "The table 'remote' has been successfully "
                                                   "synchronized with the database.")};
    // With fromButton false the table is synchronised without asking CheckTable, so the result 0
    // does not hold it back. The field node still leads to its table.
    QTest::newRow("from a tree command: no check, no message")
        << "Tables/orders/id" << false << 0 << QStringList{"SyncTable(orders)"} << QStringList{};
}

void TestConnectDb::syncTable()
{
    QFETCH(QString, path);
    QFETCH(bool, fromButton);
    QFETCH(int, checkResult);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, expected);
    QTreeWidgetItem* node = buildTree();
    for (const QString& caption : path.split(QLatin1Char('/'))) {
        QTreeWidgetItem* next = nullptr;
        for (int index = 0; index < node->childCount(); ++index)
            if (node->child(index)->text(0) == caption)
                next = node->child(index);
        // Stops at a caption that is not in the tree, before the null pointer would be used for
        // the next step.
        QVERIFY2(next, qPrintable(caption));
        node = next;
    }
    m_fixture.area().TreeView1()->setCurrentItem(node);
    // Cleared after the node is made current, so calls recorded during the setup stay out of the
    // exact comparison below.
    m_fixture.engine->calls.clear();
    m_fixture.engine->checkTableResult = checkResult;
    m_fixture.area().dxBarBtnSyncTableClick(fromButton);
    QCOMPARE(m_fixture.engine->calls, calls);
    QCOMPARE(shown(m_fixture.prompter), expected);
}

void TestConnectDb::removeDbSecurity_data()
{
    QTest::addColumn<bool>("useTable");
    QTest::addColumn<bool>("hardCode");
    QTest::addColumn<QString>("secType");
    // The first box decides whether the security type changes at all; the second then chooses
    // between "Hard Code" and "None". With the first box off, the type stays as it was whatever
    // the second says.
    QTest::newRow("use table only") << true << false << "None";
    QTest::newRow("both") << true << true << "Hard Code";
    QTest::newRow("hard code only") << false << true << "Hard Code (kept)";
    QTest::newRow("neither") << false << false << "Hard Code (kept)";
}

void TestConnectDb::removeDbSecurity()
{
    QFETCH(bool, useTable);
    QFETCH(bool, hardCode);
    QFETCH(QString, secType);
    // The two boxes are tied to the window just by their parent and object names, so these names
    // have to match the ones the area looks for.
    auto* table = new QCheckBox(m_fixture.form.get());
    table->setObjectName(QStringLiteral("chkSecuUseTbl"));
    table->setChecked(useTable);
    auto* hard = new QCheckBox(m_fixture.form.get());
    hard->setObjectName(QStringLiteral("chkSecuHardCode"));
    hard->setChecked(hardCode);
    // A value that neither outcome writes, so a type left alone can be told from one set to "Hard
    // Code" again.
    m_fixture.engine->secType = QStringLiteral("Hard Code (kept)");
    buildTree();
    m_fixture.form->state().databaseName = QStringLiteral("shop");
    // Enabled beforehand, so finding it disabled below is the work of RemoveDB().
    m_fixture.form->generation().BtnGenerate()->setEnabled(true);

    m_fixture.area().RemoveDB(false);
    QCOMPARE(m_fixture.engine->secType, secType);
    // Removal has to clear each place that knows the database: the engine, the window's state and
    // the tree. The tree's panel stays enabled, generating is no longer possible, and the settings
    // page comes to the front.
    QCOMPARE(m_fixture.engine->DBCnt(), 0);
    QCOMPARE(m_fixture.form->state().databaseName, QString());
    QCOMPARE(m_fixture.area().TreeView1()->topLevelItemCount(), 0);
    QVERIFY(m_fixture.area().plTreeView()->isEnabled());
    QVERIFY(!m_fixture.form->generation().BtnGenerate()->isEnabled());
    QCOMPARE(m_fixture.form->pcMain()->currentWidget(), m_fixture.form->tsSettings());
}

void TestConnectDb::autoSyncButton()
{
    QAction* autoSync = m_fixture.form->command(QStringLiteral("dxBarBtnAutoSync"));
    QVERIFY(autoSync);
    autoSync->setChecked(true);
    // The handler is called by hand, because setChecked() does not emit triggered(). It copies the
    // button's state to the engine, so both directions are tried.
    m_fixture.area().dxBarBtnAutoSyncClick();
    QVERIFY(m_fixture.engine->autoSync);
    autoSync->setChecked(false);
    m_fixture.area().dxBarBtnAutoSyncClick();
    QVERIFY(!m_fixture.engine->autoSync);
}

// Creates the application object that the widgets need and runs the private slots. The .moc file
// is included below because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestConnectDb)
#include "tst_connectdb.moc"
