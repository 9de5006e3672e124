/*
 * Qt Test cases that drive the database tab's two drop-down lists, databases and schemas, and
 * check what ends up in the combo boxes, the prompter and the engine. A case picks a kind through
 * the shared fixture, fills the tab's fields, calls a drop-down handler on the fixture's area and
 * reads the finished signal, the items and the messages. A database list is done when its handler
 * returns, while a schema list is read in the background and has to be waited for. Cases against a
 * live server create and drop their own objects over a separate connection; others script the
 * reader, the engine's answer or the query runner.
 */
#include "tabfixture.h"
#include "testservers.h"

#include "database/connectioninfo.h"
#include "database/data/dataerror.h"
#include "database/data/dmunidac.h"
#include "database/data/recordingqueryrunner.h"
#include "database/databaselists.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace tavrin;

namespace {

// Upper limit of 30 seconds, used both for waiting on a schema list and for the scripted reader
// that blocks on a semaphore.
constexpr int listWaitMs = 30000;

// Returns the texts in list order. The text typed into an editable box is not part of it, so the
// tests check that separately through currentText().
QStringList items(const QComboBox* box)
{
    QStringList result;
    for (int index = 0; index < box->count(); ++index)
        result << box->itemText(index);
    return result;
}

// Runs one statement over a connection of its own, so setup and cleanup do not depend on the tab's
// values. Each call connects anew, and no session state carries over to the next statement.
void execute(const TestServer& server, const QString& provider, const QString& database, const QString& sql)
{
    TdmUniDac dm;
    dm.Open(provider, server.host, QString::number(server.port), server.user, server.password, database, {},
            {}, {}, {}, {}, {}, {}, {}, {});
    dm.UniQuery1.execute(sql);
    dm.Close();
}

// The server's LIKE for the patterns the schema statement uses: "%", "_" and
// one-character classes such as "[_]"; no SQL Server runs here to ask.
bool serverLike(QStringView text, QStringView pattern)
{
    // A used-up pattern matches only used-up text. This ties the match to the end of the name:
    // "db" does not match "dbo".
    if (pattern.isEmpty())
        return text.isEmpty();
    // Tries each split, from "%" taking nothing to "%" taking the whole rest. The bound includes
    // text.size(), so that a trailing "%" also matches when no text is left.
    if (pattern.front() == u'%')
        for (qsizetype skip = 0; skip <= text.size(); ++skip)
            if (serverLike(text.mid(skip), pattern.mid(1)))
                return true;
    // A "%" that gets here has failed at each split and must not be compared as a plain character.
    // Returning on empty text also keeps the text.front() calls below valid.
    if (pattern.front() == u'%' || text.isEmpty())
        return false;
    // The number of pattern characters the current element takes up: one for a plain character or
    // "_", more for a class.
    qsizetype length = 1;
    bool matches = pattern.front() == u'_' || pattern.front().toLower() == text.front().toLower();
    // A class replaces the plain comparison made above. For "[_]" the closing bracket is at 2, so
    // length is 3 and the only member is "_". With "db[_]%", "db_owner" passes this step and "%"
    // takes "owner", while "dbXsales" fails because X is not a member.
    if (pattern.front() == u'[') {
        const qsizetype close = pattern.indexOf(u']');
        length = close + 1;
        matches = pattern.mid(1, close - 1).contains(text.front(), Qt::CaseInsensitive);
    }
    // One character of text is used up per element, however long the element is in the pattern.
    return matches && serverLike(text.mid(1), pattern.mid(length));
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name. A failed check returns from the slot at once, so cleanup statements at the end
// of a test are then skipped, and setup has to cope with leftovers.
class TestDatabaseLists : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void mariaDbDatabases();
    void mariaDbPasswordAsTyped();
    void mariaDbWrongPassword();
    void postgresDatabases();
    void postgresSchemas();
    void sqlServerSchemaListKeepsTypedSchema();
    void sqlServerSchemaListHidesOnlyRoleSchemas_data();
    void sqlServerSchemaListHidesOnlyRoleSchemas();
    void oracleSchemaListNotAvailable();
    void incompleteValuesAskNothing_data();
    void incompleteValuesAskNothing();
    void kindsWithoutListsAskNothing();
    void databaseListAsksTheEngine_data();
    void databaseListAsksTheEngine();
    void windowRunsWhileSchemaListReads();
    void odbcPasswordWithSemicolonAndBrace();
    void oracleCurrentSchema_data();
    void oracleCurrentSchema();

private:
    void fillServer(const QString& kind, const TestServer& server);
    // Shared by all tests of the class. It holds the tab, the area with the drop-down handlers,
    // the recording prompter and the engine.
    TabFixture m_fixture;
};

void TestDatabaseLists::init()
{
    // Qt Test calls init before each test and each data row. Several tests count messages and
    // engine requests from zero, so nothing recorded earlier may remain.
    m_fixture.reset();
}

void TestDatabaseLists::fillServer(const QString& kind, const TestServer& server)
{
    DatabaseTab& tab = m_fixture.tab();
    // The kind is selected first, so the server's own values are written after anything the change
    // of kind sets. The database name is not filled in; tests that list schemas set it themselves.
    m_fixture.select(kind);
    tab.cbDbServer()->setEditText(server.host);
    tab.edDbPort()->setText(QString::number(server.port));
    tab.edUID()->setText(server.user);
    tab.edPWD()->setText(server.password);
}

void TestDatabaseLists::mariaDbDatabases()
{
    const auto server = mariaDbServer();
    // The server is dereferenced from here on, so this check has to stay ahead of the first use.
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    // A name of the test's own shows that the list really comes from this server. IF NOT EXISTS
    // accepts a database left behind by a run that stopped before the DROP below.
    execute(*server, QStringLiteral("MySQL"), server->database,
            QStringLiteral("CREATE DATABASE IF NOT EXISTS tavrin_tab_list"));
    fillServer(QStringLiteral("MySQL"), *server);
    DatabaseTab& tab = m_fixture.tab();
    tab.cbDbName()->setEditText(QStringLiteral("typed"));

    // The spy must exist before the drop-down call, because the signal is emitted during that call
    // and would otherwise be missed.
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::databaseListFinished);
    QVERIFY(m_fixture.area().cbDbNameDropDown());
    QCOMPARE(finished.size(), 1);
    // The first argument of the first emission is the success flag. On failure the check prints
    // the prompter's messages, which hold the reason.
    QVERIFY2(finished.first().first().toBool(), qPrintable(m_fixture.prompter.messages().join(", ")));
    const QStringList names = items(tab.cbDbName());
    QVERIFY2(names.contains(server->database), qPrintable(names.join(", ")));
    QVERIFY2(names.contains(QStringLiteral("tavrin_tab_list")), qPrintable(names.join(", ")));
    // Filling the list must not replace the text the user has typed.
    QCOMPARE(tab.cbDbName()->currentText(), QStringLiteral("typed"));
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    execute(*server, QStringLiteral("MySQL"), server->database,
            QStringLiteral("DROP DATABASE tavrin_tab_list"));
}

void TestDatabaseLists::mariaDbPasswordAsTyped()
{
    const auto server = mariaDbServer();
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    // A password with blanks at its ends, as Connect passes it.
    execute(*server, QStringLiteral("MySQL"), server->database,
            QStringLiteral("CREATE OR REPLACE USER 'tab_blank'@'127.0.0.1' IDENTIFIED BY ' two words '"));
    // Only user and password differ from the real server. The original entry stays in use for
    // creating and dropping the account.
    TestServer blank = *server;
    blank.user = QStringLiteral("tab_blank");
    // Trimming would send "two words" without the outer blanks, and the server would refuse the
    // login.
    blank.password = QStringLiteral(" two words ");
    fillServer(QStringLiteral("MySQL"), blank);
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::databaseListFinished);
    QVERIFY(m_fixture.area().cbDbNameDropDown());
    QCOMPARE(finished.size(), 1);
    // Compared before the flag, so that a failure shows the error text and not just false.
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    QCOMPARE(finished.first().first().toBool(), true);
    // The new user has no grants, but information_schema is visible to any account that can log
    // in, so it is enough to prove a successful read.
    QVERIFY(items(m_fixture.tab().cbDbName()).contains(QStringLiteral("information_schema")));
    execute(*server, QStringLiteral("MySQL"), server->database,
            QStringLiteral("DROP USER 'tab_blank'@'127.0.0.1'"));
}

void TestDatabaseLists::mariaDbWrongPassword()
{
    const auto server = mariaDbServer();
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    TestServer wrong = *server;
    wrong.password = QStringLiteral("not-the-password");
    fillServer(QStringLiteral("MySQL"), wrong);
    // Items from an earlier read. They must be gone after the failure, or the user could pick a
    // database that belongs to other connection values.
    m_fixture.tab().cbDbName()->addItems({"old1", "old2"});
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::databaseListFinished);
    QVERIFY(m_fixture.area().cbDbNameDropDown());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    const QStringList errors = m_fixture.prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    // The server's own reason has to reach the user, in one single error message.
    QVERIFY2(errors.first().contains(QStringLiteral("Access denied"), Qt::CaseInsensitive),
             qPrintable(errors.first()));
    // The password must not show up in the message text.
    QVERIFY(!errors.first().contains(wrong.password));
    QCOMPARE(items(m_fixture.tab().cbDbName()), QStringList{});
}

void TestDatabaseLists::postgresDatabases()
{
    const auto server = postgresServer();
    TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
    fillServer(QStringLiteral("PostgreSQL"), *server);
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::databaseListFinished);
    QVERIFY(m_fixture.area().cbDbNameDropDown());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    const QStringList names = items(m_fixture.tab().cbDbName());
    QVERIFY2(names.contains(server->database), qPrintable(names.join(", ")));
    QVERIFY(names.contains(QStringLiteral("postgres")));
    // The template databases exist on a standard PostgreSQL server but must be left out of the
    // list.
    QVERIFY(!names.contains(QStringLiteral("template0")));
    QVERIFY(!names.contains(QStringLiteral("template1")));
}

void TestDatabaseLists::postgresSchemas()
{
    const auto server = postgresServer();
    TAVRIN_REQUIRE_SERVER(server, "PostgreSQL");
    execute(*server, QStringLiteral("PostgreSQL"), server->database,
            QStringLiteral("CREATE SCHEMA IF NOT EXISTS tab_sales"));
    // Guards the filter for system schemas. In LIKE a bare "_" matches any one character, so
    // "pg_%" would also hide "pgnot_system", with "n" in place of the underscore.
    execute(*server, QStringLiteral("PostgreSQL"), server->database,
            QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"pgnot_system\""));
    fillServer(QStringLiteral("PostgreSQL"), *server);
    DatabaseTab& tab = m_fixture.tab();
    // PostgreSQL schemas belong to one database, so the request needs its name as well as the
    // server.
    tab.cbDbName()->setEditText(server->database);
    tab.cbSchema()->setEditText(QStringLiteral("typed"));

    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::schemaListFinished);
    QVERIFY(m_fixture.area().cbSchemaDropDown());
    // A PostgreSQL list starts with an empty schema.
    QCOMPARE(tab.cbSchema()->currentText(), QString());
    // The handler only starts the read. The items are valid once this signal has arrived.
    QVERIFY(finished.wait(listWaitMs));
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    const QStringList names = items(tab.cbSchema());
    QVERIFY2(names.contains(QStringLiteral("public")), qPrintable(names.join(", ")));
    QVERIFY(names.contains(QStringLiteral("tab_sales")));
    QVERIFY(names.contains(QStringLiteral("pgnot_system")));
    // Only names with a real "pg_" prefix and information_schema count as system schemas here.
    for (const QString& name : names) {
        QVERIFY2(!name.startsWith(QStringLiteral("pg_")), qPrintable(name));
        QVERIFY(name != QLatin1String("information_schema"));
    }
    execute(*server, QStringLiteral("PostgreSQL"), server->database, QStringLiteral("DROP SCHEMA tab_sales"));
    execute(*server, QStringLiteral("PostgreSQL"), server->database,
            QStringLiteral("DROP SCHEMA pgnot_system"));
}

void TestDatabaseLists::sqlServerSchemaListKeepsTypedSchema()
{
    TAVRIN_REQUIRE_ODBC();
    // No SQL Server runs here: a closed port gives the driver's refusal.
    QTcpServer closed;
    // Listening without a port number lets the system choose a free one. After close() nothing
    // listens there, so the connection is refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("Microsoft SQL Server"));
    tab.cbDbServer()->setEditText(QStringLiteral("127.0.0.1"));
    tab.edDbPort()->setText(QString::number(port));
    tab.edUID()->setText(QStringLiteral("sa"));
    tab.edPWD()->setText(QStringLiteral("pw"));
    tab.cbDbName()->setEditText(QStringLiteral("Shop"));
    tab.cbSchema()->setEditText(QStringLiteral("typed"));
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::schemaListFinished);
    QVERIFY(m_fixture.area().cbSchemaDropDown());
    // Unlike PostgreSQL, this kind keeps the typed schema when the read starts. The check at the
    // end shows that a failed read keeps it too.
    QCOMPARE(tab.cbSchema()->currentText(), QStringLiteral("typed"));
    QVERIFY(finished.wait(listWaitMs));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(m_fixture.prompter.messages(MsgKind::Error).size(), 1);
    QCOMPARE(tab.cbSchema()->currentText(), QStringLiteral("typed"));
}

void TestDatabaseLists::sqlServerSchemaListHidesOnlyRoleSchemas_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<bool>("listed");
    // dbo, dbadmin and dbXsales all fit "db_%" when "_" is a wildcard; dbo fits with "%" taking
    // nothing. They stay listed only if the statement treats the underscore as a literal
    // character.
    QTest::newRow("dbo") << "dbo" << true;
    QTest::newRow("dbadmin") << "dbadmin" << true;
    QTest::newRow("dbXsales") << "dbXsales" << true;
    QTest::newRow("sales") << "sales" << true;
    QTest::newRow("db_owner") << "db_owner" << false;
    QTest::newRow("db_datareader") << "db_datareader" << false;
    QTest::newRow("sys") << "sys" << false;
    QTest::newRow("INFORMATION_SCHEMA") << "INFORMATION_SCHEMA" << false;
}

void TestDatabaseLists::sqlServerSchemaListHidesOnlyRoleSchemas()
{
    QFETCH(QString, schema);
    QFETCH(bool, listed);
    // Only the statement's text is examined: its NOT LIKE pattern and NOT IN list are cut out and
    // applied to the name here.
    const QString sql = schemaListSql(QStringLiteral("Microsoft SQL Server"));
    // Both expressions use the first match in the statement. A second NOT LIKE or NOT IN condition
    // would go unnoticed by this test.
    static const QRegularExpression notLike(QStringLiteral("NOT LIKE '([^']*)'"));
    static const QRegularExpression notIn(QStringLiteral("NOT IN \\(([^)]*)\\)"));
    const QRegularExpressionMatch like = notLike.match(sql);
    const QRegularExpressionMatch in = notIn.match(sql);
    QVERIFY2(like.hasMatch() && in.hasMatch(), qPrintable(sql));
    // The name is searched for with its quotes, so only a whole entry counts: 'sys' is found in a
    // list holding 'sys', but a name such as "sy" would not be.
    const bool excluded =
        serverLike(schema, like.captured(1)) || in.captured(1).contains(u'\'' + schema + u'\'');
    QCOMPARE(!excluded, listed);
}

void TestDatabaseLists::oracleSchemaListNotAvailable()
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("Oracle"));
    // With the service name filled in, the request passes the check for missing values, so the
    // error below is about the kind itself.
    tab.edOracleServiceName()->setText(QStringLiteral("ORCL"));
    tab.cbSchema()->setEditText(QStringLiteral("typed"));
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::schemaListFinished);
    // The drop-down still counts as started; that no list is available is reported later, through
    // the signal and one error.
    QVERIFY(m_fixture.area().cbSchemaDropDown());
    QCOMPARE(tab.cbSchema()->currentText(), QString());
    QVERIFY(finished.wait(listWaitMs));
    QCOMPARE(finished.first().first().toBool(), false);
    const QStringList errors = m_fixture.prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("Oracle")), qPrintable(errors.first()));
}

void TestDatabaseLists::incompleteValuesAskNothing_data()
{
    QTest::addColumn<QString>("kind");
    // Chooses the handler and the combo box to check: true for schemas, false for databases.
    QTest::addColumn<bool>("schemas");
    QTest::addColumn<QString>("text");
    QTest::newRow("MySQL databases without server")
        << "MySQL" << false << "Please enter host or server name or IP.";
    QTest::newRow("PostgreSQL schemas without server")
        << "PostgreSQL" << true << "Please enter host or server name or IP.";
    QTest::newRow("Oracle schemas without TNS name") << "Oracle" << true << "Please enter TNS name.";
    QTest::newRow("SQL Server databases without server")
        << "Microsoft SQL Server" << false << "Please enter server name or IP.";
}

void TestDatabaseLists::incompleteValuesAskNothing()
{
    QFETCH(QString, kind);
    QFETCH(bool, schemas);
    QFETCH(QString, text);
    m_fixture.select(kind);
    // A refused drop-down must leave the old items alone, whereas a read that fails empties the
    // database list.
    m_fixture.tab().cbDbName()->addItems({"kept"});
    m_fixture.tab().cbSchema()->addItems({"kept"});
    bool readerRan = false;
    // Replaces the real reader, so the test notices a started read without needing a server.
    m_fixture.area().listFetcher().setReader([&readerRan](const DatabaseListRequest&) {
        readerRan = true;
        return DatabaseListResult();
    });
    // A handler returns false when it has started nothing.
    QVERIFY(!(schemas ? m_fixture.area().cbSchemaDropDown() : m_fixture.area().cbDbNameDropDown()));
    QCOMPARE(m_fixture.prompter.messages(), QStringList{text});
    QVERIFY(!m_fixture.area().listFetcher().busy());
    QVERIFY(!readerRan);
    // Database names are asked from the engine and schemas from the reader, so both paths are
    // checked for silence.
    QVERIFY(m_fixture.engine->databaseNameRequests.isEmpty());
    QCOMPARE(items(schemas ? m_fixture.tab().cbSchema() : m_fixture.tab().cbDbName()), QStringList{"kept"});
}

void TestDatabaseLists::kindsWithoutListsAskNothing()
{
    const QString file =
        QDir(qEnvironmentVariable("TAVRIN_TEST_SCRATCH")).filePath(QStringLiteral("shop.db"));
    QFile sqlite(file);
    // Opening for writing creates the file, so the path entered in the tab exists. It can stay
    // empty, as no list is read from it.
    QVERIFY(sqlite.open(QIODevice::WriteOnly));
    sqlite.close();
    m_fixture.select(QStringLiteral("SQLite"));
    m_fixture.tab().FileOpenEdit()->setEditText(file);
    QVERIFY(!m_fixture.area().cbDbNameDropDown());
    QVERIFY(!m_fixture.area().cbSchemaDropDown());
    m_fixture.select(QStringLiteral("ODBC"));
    m_fixture.tab().edDSN()->setEditText(QStringLiteral("x"));
    QVERIFY(!m_fixture.area().cbSchemaDropDown());
    // A kind without a list is passed over silently, unlike missing values, which bring up a
    // message.
    QCOMPARE(m_fixture.prompter.messages(), QStringList{});
    QVERIFY(!m_fixture.area().listFetcher().busy());
    QVERIFY(m_fixture.engine->databaseNameRequests.isEmpty());
}

void TestDatabaseLists::databaseListAsksTheEngine_data()
{
    QTest::addColumn<bool>("urlMethod");
    QTest::addColumn<QString>("method");
    QTest::newRow("direct") << false << "";
    QTest::newRow("through the script") << true << "URL";
}

void TestDatabaseLists::databaseListAsksTheEngine()
{
    QFETCH(bool, urlMethod);
    QFETCH(QString, method);
    // The first member of the result holds the names, the second the error text; an empty text
    // means success.
    m_fixture.engine->onDatabaseNames = [](const LoadDbArguments&) {
        return DatabaseListResult{{"a", "b"}, {}};
    };
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("MySQL"));
    // The blanks around server, user, password and URL show which values are trimmed on their way
    // to the engine.
    tab.cbDbServer()->setEditText(QStringLiteral(" h1 "));
    tab.edUID()->setText(QStringLiteral(" u "));
    tab.edPWD()->setText(QStringLiteral(" p "));
    tab.chkURLConnect()->setChecked(urlMethod);
    // Filled in for both rows. The URL reaches the engine either way, and only the method depends
    // on the check box.
    tab.edConnectUrl()->setEditText(QStringLiteral(" https://x/t.php "));
    tab.cbDbName()->setEditText(QStringLiteral("typed"));
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::databaseListFinished);
    QVERIFY(m_fixture.area().cbDbNameDropDown());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(items(tab.cbDbName()), (QStringList{"a", "b"}));
    QCOMPARE(tab.cbDbName()->currentText(), QStringLiteral("typed"));
    // The kind's name and default port, the server and user trimmed, the
    // password as typed, the method only with the URL method on, the URL trimmed.
    QCOMPARE(m_fixture.engine->databaseNameRequests.size(), 1);
    const LoadDbArguments seen = m_fixture.engine->databaseNameRequests.first();
    QCOMPARE(seen.dbType, QStringLiteral("MySQL"));
    QCOMPARE(seen.port, QStringLiteral("3306"));
    QCOMPARE(seen.host, QStringLiteral("h1"));
    QCOMPARE(seen.uid, QStringLiteral("u"));
    QCOMPARE(seen.pwd, QStringLiteral(" p "));
    QCOMPARE(seen.method, method);
    QCOMPARE(seen.url, QStringLiteral("https://x/t.php"));
    QCOMPARE(seen.sid, QString());
    QCOMPARE(seen.encoding, QString());

    // The engine's error is shown and the list stays empty.
    m_fixture.engine->onDatabaseNames = [](const LoadDbArguments&) {
        return DatabaseListResult{{}, QStringLiteral("The server could not be reached.")};
    };
    QVERIFY(m_fixture.area().cbDbNameDropDown());
    QCOMPARE(m_fixture.prompter.messages(MsgKind::Error), QStringList{"The server could not be reached."});
    // The names a and b from the first, successful call must not survive the failed one.
    QCOMPARE(items(tab.cbDbName()), QStringList{});
}

void TestDatabaseLists::windowRunsWhileSchemaListReads()
{
    // The reader holds references to both locals, so they must outlive the read. The test looks at
    // seen only after the finished signal, when the reader is done writing it.
    QSemaphore release;
    DatabaseListRequest seen;
    m_fixture.area().listFetcher().setReader([&release, &seen](const DatabaseListRequest& request) {
        seen = request;
        // The limited wait lets the reader return by itself if the test stops before releasing it.
        release.tryAcquire(1, listWaitMs);
        return DatabaseListResult{{"a", "b"}, {}};
    });
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("PostgreSQL"));
    tab.cbDbServer()->setEditText(QStringLiteral("h1"));
    tab.edUID()->setText(QStringLiteral("u"));
    tab.edPWD()->setText(QStringLiteral(" p "));
    tab.cbDbName()->setEditText(QStringLiteral("shop"));
    QSignalSpy finished(&m_fixture.area(), &DatabaseArea::schemaListFinished);
    QVERIFY(m_fixture.area().cbSchemaDropDown());
    // While the reader waits, the window's own events still run, and a second drop-down starts nothing.
    bool timerRan = false;
    // The timer can fire only if the event loop runs while the reader is still blocked. A read on
    // the window's own thread would already have held up the drop-down call above.
    QTimer::singleShot(10, [&timerRan] { timerRan = true; });
    QTRY_VERIFY(timerRan);
    // Must be checked before the release, as it proves that the timer ran during the read and not
    // after it.
    QVERIFY(m_fixture.area().listFetcher().busy());
    QVERIFY(!m_fixture.area().cbSchemaDropDown());
    release.release();
    QVERIFY(finished.wait(listWaitMs));
    QCOMPARE(items(tab.cbSchema()), (QStringList{"a", "b"}));
    QCOMPARE(seen.database, QStringLiteral("shop"));
    QCOMPARE(seen.password, QStringLiteral(" p "));
}

void TestDatabaseLists::odbcPasswordWithSemicolonAndBrace()
{
    const auto server = mariaDbServer();
    TAVRIN_REQUIRE_SERVER(server, "MariaDB");
    TAVRIN_REQUIRE_ODBC();
    // In an ODBC connection string ";" ends an item and "}" ends a value in braces. By the ODBC
    // rule such a value is put in braces with the closing brace doubled: {p;UID=root}}x}.
    const QString password = QStringLiteral("p;UID=root}x");
    execute(*server, QStringLiteral("MySQL"), server->database,
            QStringLiteral("CREATE OR REPLACE USER 'tab_odbc'@'127.0.0.1' IDENTIFIED BY 'p;UID=root}x'"));
    // A newly created user has no grants, so it is given read access to the test database before
    // connecting.
    execute(*server, QStringLiteral("MySQL"), server->database,
            QStringLiteral("GRANT SELECT ON `%1`.* TO 'tab_odbc'@'127.0.0.1'").arg(server->database));

    // The tab keeps the data source and the user; the password joins only the live connection.
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("ODBC"));
    tab.edDSN()->setEditText(mariaDbDsnName());
    tab.edUID()->setText(QStringLiteral("tab_odbc"));
    tab.edPWD()->setText(password);
    const TConnectionInfo info = m_fixture.area().connectionInfo();
    // The word root occurs in the password, so finding it here would mean the password had been
    // written into the tab's connection string.
    QVERIFY(!info.dbConnStr.contains(QStringLiteral("root")));

    TdmUniDac dm;
    // Turns a driver error into a test failure with its message; an exception leaving the slot
    // would break off the run.
    try {
        dm.OpenOdbc(odbcConnectionStringWithPassword(info.dbConnStr, info.dbPWD));
        dm.ADOQuery1.open(QStringLiteral("SELECT CURRENT_USER()"));
    } catch (const data::DataError& error) {
        QFAIL(qPrintable(error.message()));
    }
    // CURRENT_USER() gives the account the server authenticated, as name@host. The prefix proves
    // that the UID inside the password did not take over.
    QVERIFY(dm.ADOQuery1.value(0).toString().startsWith(QStringLiteral("tab_odbc@")));
    dm.Close();

    // Spliced in bare, the same password would end the item early and be refused.
    bool refused = false;
    try {
        // Here the driver reads PWD=p followed by a separate item UID=root}x, so the login cannot
        // succeed with the intended password.
        dm.OpenOdbc(info.dbConnStr + QStringLiteral(";PWD=") + password);
    } catch (const data::DataError&) {
        refused = true;
    }
    QVERIFY(refused);
    dm.Close();
    execute(*server, QStringLiteral("MySQL"), server->database,
            QStringLiteral("DROP USER 'tab_odbc'@'127.0.0.1'"));
}

void TestDatabaseLists::oracleCurrentSchema_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("statement"); // empty: none
    QTest::newRow("Oracle") << "Oracle"
                            << "HR"
                            << "ALTER SESSION SET CURRENT_SCHEMA = \"HR\"";
    // Within a quoted Oracle identifier a quote is written twice, so A"B becomes "A""B".
    QTest::newRow("quote doubled") << "Oracle"
                                   << "A\"B"
                                   << "ALTER SESSION SET CURRENT_SCHEMA = \"A\"\"B\"";
    // A schema of blanks counts as none, so no statement is sent.
    QTest::newRow("blank schema") << "Oracle"
                                  << "  " << QString();
    QTest::newRow("other kind") << "PostgreSQL"
                                << "sales" << QString();
}

void TestDatabaseLists::oracleCurrentSchema()
{
    QFETCH(QString, type);
    QFETCH(QString, schema);
    QFETCH(QString, statement);
    // The runner is an Oracle one in each row, so for the PostgreSQL row it is the loaded
    // connection's type that must hold back the statement.
    data::RecordingQueryRunner runner(data::DbKind::Oracle);
    runner.answerExecute(QStringLiteral("ALTER SESSION"), 0);
    // Type and schema have to be loaded before the after-connect handler is called, since the
    // handler receives only the runner.
    m_fixture.engine->loadDatabase({{"DBType", type}, {"DBSchema", schema}});
    m_fixture.area().ADOConnectionAfterConnect(runner);
    QStringList sent;
    for (const auto& call : runner.calls())
        sent << call.sql;
    // Comparing the whole list also catches a repeated or additional statement, not just a wrong
    // one.
    QCOMPARE(sent, statement.isEmpty() ? QStringList{} : QStringList{statement});
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDatabaseLists)
#include "tst_databaselists.moc"
