/*
 * Drives the database tab of a form through a fixture and checks what a user would see and what
 * the project engine would receive. A test selects a kind or loads stored properties into the
 * fixture's engine, fills editors, calls a DatabaseArea method, and compares row visibility,
 * editor texts, recorded messages or recorded engine calls. The prompter stands in for message
 * boxes and file dialogs, so its answers have to be queued before the action that asks. Many tests
 * are table-driven, with a _data function supplying rows to the test of the same name. The one
 * fixture is shared by all tests and reset before each run.
 */
#include "tabfixture.h"
#include "testservers.h"

#include "app/utilities.h"
#include "platform/settingsstore.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

using namespace tavrin;

namespace {

struct Message
{
    MsgKind kind;
    QString text;
};

// Turns the prompter's record into "number:text" strings in the order asked, so one list
// comparison checks kind, wording, order and count together. Other prompts, such as file dialogs,
// are left out. An empty list therefore means that no message was shown.
QStringList kindsAndTexts(const ScriptedPrompter& prompter)
{
    QStringList result;
    for (const ScriptedPrompter::Asked& asked : prompter.asked())
        if (asked.kind == ScriptedPrompter::Kind::Message)
            result << QString::number(int(asked.message.kind)) + QLatin1Char(':') + asked.message.text;
    return result;
}

// Builds an expected entry in the format kindsAndTexts() produces. The two must change together,
// along with the prefixes that checkConnectionInfo_data() puts together itself.
QString message(MsgKind kind, const QString& text)
{
    return QString::number(int(kind)) + QLatin1Char(':') + text;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data fills the table for the slot without the suffix, and initTestCase() and
// init() are called by the framework rather than counted as tests.
class TestDatabaseTab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void layoutPerKind_data();
    void layoutPerKind();
    void urlMethodShowsUrlRow();
    void connectOptionsGroup();
    void sslModesPerKind();
    void kindsOfferSqlServerWithItsDriver();
    void connectionInfo_data();
    void connectionInfo();
    void portTyping_data();
    void portTyping();
    void databaseName_data();
    void databaseName();
    void checkConnectionInfo_data();
    void checkConnectionInfo();
    void tabDatabaseShow_data();
    void tabDatabaseShow();
    void tabDatabaseShowWithoutSqlServer();
    void tabDatabaseShowSslModeOfStoredKind();
    void tabDatabaseShowDynamicLoad();
    void writeThroughWhileConnected();
    void recentListDropDowns();
    void odbcDataSources();
    void filePickers();
    void kindPredicatesFollowTabAndProject();
    void quotedNamesUseLoadedDatabase();
    void httpUrlOfLoadedDatabase_data();
    void httpUrlOfLoadedDatabase();

private:
    // Shared by all tests, so changes made by one would reach the next if init() did not reset it.
    TabFixture m_fixture;
    // Folder taken from the environment. checkConnectionInfo() creates a file in it and
    // filePickers() uses it as a folder that exists.
    QString m_scratch;
};

void TestDatabaseTab::initTestCase()
{
    // A failed check in initTestCase() makes Qt Test run none of the test functions, so a missing
    // variable shows up once here rather than as odd path errors later.
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
}

// Qt Test calls this before every test function and again before every data row, so rows do not
// inherit selections, texts or recorded calls from one another.
void TestDatabaseTab::init()
{
    m_fixture.reset();
}

// The layout items in the order of the table below; '1' shown, '0' hidden.
static const QStringList layoutItems{QStringLiteral("lciDbFile"),
                                     QStringLiteral("lcgDbPath"),
                                     QStringLiteral("lciServer"),
                                     QStringLiteral("lciPort"),
                                     QStringLiteral("lciDbName"),
                                     QStringLiteral("lciDSN"),
                                     QStringLiteral("lciOracleServiceName"),
                                     QStringLiteral("lciUserId"),
                                     QStringLiteral("lciPassword"),
                                     QStringLiteral("lciSchema"),
                                     QStringLiteral("lciConnectMethod"),
                                     QStringLiteral("lciConnectOptions"),
                                     QStringLiteral("lcgConnectOptions"),
                                     QStringLiteral("lciPHPDbURL"),
                                     QStringLiteral("lcgPHPURLConnect")};

// Each digit of "shown" belongs to the entry of layoutItems at the same position. For Oracle,
// "000000111100000" has ones at indexes 6 to 9: service name, user, password and schema. Adding or
// moving an item in that list means editing every row here.
void TestDatabaseTab::layoutPerKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");
    // Object name of the widget that firstEditor() should return for the kind.
    QTest::addColumn<QString>("firstEditor");
    QTest::newRow("SQL Server") << "Microsoft SQL Server"
                                << "001110011100000"
                                << "cbDbServer";
    // Differs from the PostgreSQL row in one digit, index 9: MySQL has no schema row.
    QTest::newRow("MySQL") << "MySQL"
                           << "001110011011000"
                           << "cbDbServer";
    QTest::newRow("PostgreSQL") << "PostgreSQL"
                                << "001110011111000"
                                << "cbDbServer";
    QTest::newRow("Oracle") << "Oracle"
                            << "000000111100000"
                            << "edOracleServiceName";
    // A file database shows just the file and path rows, with user and password hidden as well.
    QTest::newRow("SQLite") << "SQLite"
                            << "110000000000000"
                            << "FileOpenEdit";
    QTest::newRow("ODBC") << "ODBC"
                          << "000001011000000"
                          << "edDSN";
}

// Selects each kind from three different starting kinds and reads all rows back as a digit string,
// so a failure shows at which position the layout differs.
void TestDatabaseTab::layoutPerKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    QFETCH(QString, firstEditor);
    DatabaseTab& tab = m_fixture.tab();
    // From every other kind, so that nothing left over from the kind before counts.
    for (const QString& before :
         {QStringLiteral("SQLite"), QStringLiteral("Microsoft SQL Server"), QStringLiteral("ODBC")}) {
        // When the row's own kind is also the starting kind, this selects it twice in a row, which
        // must give the same layout.
        m_fixture.select(before);
        m_fixture.select(kind);
        QString got;
        for (const QString& item : layoutItems)
            got += tab.itemShown(item) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(got, shown);
        QCOMPARE(tab.firstEditor()->objectName(), firstEditor);
    }
    // The captions are compared for every row of the table, so they have to hold even where the
    // kind hides the item.
    QCOMPARE(tab.itemCaption(QStringLiteral("lciOracleServiceName")), QStringLiteral("TNS name"));
    QCOMPARE(tab.itemCaption(QStringLiteral("lciPort")), QStringLiteral("Port (if not default)"));
    QCOMPARE(tab.itemCaption(QStringLiteral("lciDSN")), QStringLiteral("System DSN"));
    QCOMPARE(tab.edPWD()->echoMode(), QLineEdit::Password);
}

// The URL row depends on two things at once: the kind has to support the method and the box has to
// be ticked. The test changes one at a time.
void TestDatabaseTab::urlMethodShowsUrlRow()
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("MySQL"));
    // The kind is not selected again after ticking, so the box itself has to update the layout.
    tab.chkURLConnect()->setChecked(true);
    QVERIFY(tab.itemShown(QStringLiteral("lciPHPDbURL")));
    QVERIFY(tab.itemShown(QStringLiteral("lcgPHPURLConnect")));
    // A kind without the URL method hides the row even with the box ticked.
    m_fixture.select(QStringLiteral("Oracle"));
    QVERIFY(!tab.itemShown(QStringLiteral("lcgPHPURLConnect")));
    // The box was not touched while Oracle was selected. The row coming back here shows that
    // hiding it did not clear the tick.
    m_fixture.select(QStringLiteral("PostgreSQL"));
    QVERIFY(tab.itemShown(QStringLiteral("lcgPHPURLConnect")));
    tab.chkURLConnect()->setChecked(false);
    QVERIFY(!tab.itemShown(QStringLiteral("lciPHPDbURL")));
    QVERIFY(!tab.itemShown(QStringLiteral("lcgPHPURLConnect")));
}

// Follows the options group through clicks and kind changes. Its visibility is state the tab
// carries along, so the outcome depends on the kinds visited before and not just on the current
// one.
void TestDatabaseTab::connectOptionsGroup()
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("MySQL"));
    QVERIFY(!tab.itemShown(QStringLiteral("lcgConnectOptions")));
    // The button toggles: this first click opens the group, which starts closed.
    tab.btnConnectOptions()->click();
    QVERIFY(tab.itemShown(QStringLiteral("lcgConnectOptions")));
    // PostgreSQL leaves the group as it was.
    m_fixture.select(QStringLiteral("PostgreSQL"));
    QVERIFY(tab.itemShown(QStringLiteral("lcgConnectOptions")));
    // Any other kind hides it, and coming back leaves it hidden.
    m_fixture.select(QStringLiteral("SQLite"));
    QVERIFY(!tab.itemShown(QStringLiteral("lcgConnectOptions")));
    m_fixture.select(QStringLiteral("MySQL"));
    QVERIFY(!tab.itemShown(QStringLiteral("lcgConnectOptions")));
    // Two clicks from the hidden state open the group and close it again.
    tab.btnConnectOptions()->click();
    tab.btnConnectOptions()->click();
    QVERIFY(!tab.itemShown(QStringLiteral("lcgConnectOptions")));
}

// Checks that the mode list is replaced when the kind changes, as MySQL and PostgreSQL name their
// modes differently.
void TestDatabaseTab::sslModesPerKind()
{
    DatabaseTab& tab = m_fixture.tab();
    // Reads the box anew at each call, because select() changes its entries between the two
    // comparisons.
    const auto modes = [&tab] {
        QStringList items;
        for (int index = 0; index < tab.cbSslMode()->count(); ++index)
            items << tab.cbSslMode()->itemText(index);
        return items;
    };
    m_fixture.select(QStringLiteral("MySQL"));
    // Both "Preferred" and "Prefered" are expected entries. The second one puts "Required" at
    // index 3, the index connectionInfo() selects, so dropping it would shift that test too.
    QCOMPARE(modes(), (QStringList{"None", "Preferred", "Prefered", "Required", "VerifyCA", "VerifyFull"}));
    // No click on the options button comes first, so these items count as shown while the options
    // group is still closed.
    QVERIFY(tab.itemShown(QStringLiteral("lciSslKey")));
    QVERIFY(tab.itemShown(QStringLiteral("lciSslMode")));
    QCOMPARE(tab.itemCaption(QStringLiteral("lciSslCaCert")), QStringLiteral("CA certificate file"));
    QCOMPARE(tab.itemCaption(QStringLiteral("lciSslCipherList")), QStringLiteral("Ciphers"));
    m_fixture.select(QStringLiteral("PostgreSQL"));
    QCOMPARE(modes(), (QStringList{"Disable", "Allow", "Prefer", "Require", "VerifyCA", "VerifyFull"}));
}

// Refills the kind list against the real ODBC configuration instead of the list the fixture was
// reset with, and checks entries, order and the resulting selection.
void TestDatabaseTab::kindsOfferSqlServerWithItsDriver()
{
    // On a CI machine a missing configuration is a failure, so a broken setup cannot hide behind a
    // skipped test. Elsewhere the test is skipped.
    if (!odbcAvailable()) {
        if (testRunsUnderCi())
            QFAIL("The test ODBC configuration is missing (ODBCSYSINI, ODBCINI).");
        QSKIP("The test ODBC configuration is missing (ODBCSYSINI, ODBCINI).");
    }
    // The test configuration registers the FreeTDS driver.
    QVERIFY(m_fixture.area().IsSQLServerDriverInstalled());
    m_fixture.area().fillDatabaseKinds();
    const QStringList expected{"Microsoft SQL Server", "MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"};
    QStringList kinds;
    for (int index = 0; index < m_fixture.tab().cbDbType()->count(); ++index)
        kinds << m_fixture.tab().cbDbType()->itemText(index);
    // The order matters as well as the content, since other tests pick kinds by index and
    // TabDatabaseShow() falls back to the first entry.
    QCOMPARE(kinds, expected);
    // Refilling has to leave the first entry selected, not an empty box.
    QCOMPARE(m_fixture.tab().selectedKind(), expected.first());
}

// The rows vary just the kind, the URL box and the port. connectionInfo() types the same texts
// into the other editors for every row, so the expected lists show which editors count for a kind
// and how their text is changed on the way.
void TestDatabaseTab::connectionInfo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("url");
    QTest::addColumn<QString>("port");
    // Entries are compared as whole "name=value" strings after sorting, so their order here is
    // free but blanks inside a value count.
    QTest::addColumn<QStringList>("expected"); // name=value of the fields that must be set; all others empty

    // Server, port and URL lose their outer blanks (" 3307 " becomes 3307), while user, password
    // and certificate path keep theirs. The URL is reported even though the method is DIRECT.
    QTest::newRow("MySQL") << "MySQL" << false << " 3307 "
                           << QStringList{"dbName=Shop db",         "dbType=MySQL",
                                          "dbUID= admin ",          "dbPWD= p;w ",
                                          "dbHost=db.example",      "dbPort=3307",
                                          "dbConnectMethod=DIRECT", "URL=https://example/tunnel.php",
                                          "dbSslCaCert= ca.pem",    "dbSslCert=cert.pem",
                                          "dbSslCipherList=AES256", "dbSslKey=key.pem",
                                          "dbSslMode=Required"};
    // An empty port gives 3306 for MySQL, and the ticked box changes nothing but the method.
    QTest::newRow("MySQL by URL, empty port")
        << "MySQL" << true << "" << QStringList{"dbName=Shop db",         "dbType=MySQL",
                                                "dbUID= admin ",          "dbPWD= p;w ",
                                                "dbHost=db.example",      "dbPort=3306",
                                                "dbConnectMethod=URL",    "URL=https://example/tunnel.php",
                                                "dbSslCaCert= ca.pem",    "dbSslCert=cert.pem",
                                                "dbSslCipherList=AES256", "dbSslKey=key.pem",
                                                "dbSslMode=Required"};
    // "54a" is not a whole number, so 5432 is used and no part of the typed text survives. Unlike
    // MySQL, the schema is reported.
    QTest::newRow("PostgreSQL, port with a letter")
        << "PostgreSQL" << false << "54a"
        << QStringList{"dbName=Shop db",      "dbType=PostgreSQL",      "dbUID= admin ",
                       "dbPWD= p;w ",         "dbSchema=sales",         "dbHost=db.example",
                       "dbPort=5432",         "dbConnectMethod=DIRECT", "URL=https://example/tunnel.php",
                       "dbSslCaCert= ca.pem", "dbSslCert=cert.pem",     "dbSslCipherList=AES256",
                       "dbSslKey=key.pem",    "dbSslMode=Require"};
    // The port stays text here: " 14x " is trimmed to "14x" and passed on without a check for
    // digits.
    QTest::newRow("SQL Server") << "Microsoft SQL Server" << false << " 14x "
                                << QStringList{"dbName=Shop db",
                                               "dbType=Microsoft SQL Server",
                                               "dbUID= admin ",
                                               "dbPWD= p;w ",
                                               "dbSchema=sales",
                                               "dbHost=db.example",
                                               "dbPort=14x",
                                               "dbPath=data/",
                                               "dbPhyPath=/srv/files/shop.db"};
    // The database name comes from the schema editor and the host from the TNS name, trimmed from
    // " ORCL ". The typed port 1521 and server name do not appear.
    QTest::newRow("Oracle") << "Oracle" << false << "1521"
                            << QStringList{"dbName=sales",   "dbType=Oracle",
                                           "dbUID= admin ",  "dbPWD= p;w ",
                                           "dbSchema=sales", "dbHost=ORCL",
                                           "dbPath=data/",   "dbPhyPath=/srv/files/shop.db"};
    // The name is the file part of the path in upper case, "/srv/files/shop.db" giving "SHOP.DB".
    // The type is written in upper case too, unlike the caption in the kind list.
    QTest::newRow("SQLite") << "SQLite" << false << "1"
                            << QStringList{"dbName=SHOP.DB",
                                           "dbType=SQLITE",
                                           "dbUID= admin ",
                                           "dbPWD= p;w ",
                                           "dbSchema=sales",
                                           "dbPath=data/",
                                           "dbPhyPath=/srv/files/shop.db"};
    // The data source name is upper-cased for dbName but keeps its spelling inside the connection
    // string. The user name is put in braces there with its blanks kept.
    QTest::newRow("ODBC") << "ODBC" << false << "1"
                          << QStringList{"dbName=SALESDSN", "dbType=ODBC",
                                         "dbUID= admin ",   "dbPWD= p;w ",
                                         "dbSchema=sales",  "dbConnStr=DSN=SalesDsn;UID={ admin }",
                                         "dbPath=data/",    "dbPhyPath=/srv/files/shop.db"};
}

// Fills nearly every editor of the tab, whatever the kind, then lists the non-empty fields of the
// result. A value leaking from an editor that the kind should ignore becomes an extra entry and
// fails the comparison.
void TestDatabaseTab::connectionInfo()
{
    QFETCH(QString, kind);
    QFETCH(bool, url);
    QFETCH(QString, port);
    QFETCH(QStringList, expected);
    DatabaseTab& tab = m_fixture.tab();
    // The kind has to be chosen before the editors are filled, because selecting one sets up the
    // SSL mode list used further down.
    m_fixture.select(kind);
    m_fixture.setText(tab.FileOpenEdit(), QStringLiteral("/srv/files/shop.db"));
    tab.edMappath()->setText(QStringLiteral("data/"));
    m_fixture.setText(tab.cbDbServer(), QStringLiteral("  db.example "));
    tab.edDbPort()->blockSignals(true); // the port message is a test of its own
    tab.edDbPort()->setText(port);
    tab.edDbPort()->blockSignals(false);
    m_fixture.setText(tab.edDSN(), QStringLiteral("SalesDsn"));
    tab.edOracleServiceName()->setText(QStringLiteral(" ORCL "));
    tab.edUID()->setText(QStringLiteral(" admin "));
    tab.edPWD()->setText(QStringLiteral(" p;w "));
    tab.chkURLConnect()->setChecked(url);
    m_fixture.setText(tab.edConnectUrl(), QStringLiteral(" https://example/tunnel.php "));
    m_fixture.setText(tab.cbDbName(), QStringLiteral("Shop db"));
    m_fixture.setText(tab.cbSchema(), QStringLiteral("sales"));
    tab.edSslCaCert()->setText(QStringLiteral(" ca.pem"));
    tab.edSslCert()->setText(QStringLiteral("cert.pem"));
    tab.edSslKey()->setText(QStringLiteral("key.pem"));
    tab.edSslCipherList()->setText(QStringLiteral("AES256"));
    // Index 3 is "Required" for MySQL and "Require" for PostgreSQL, which is why their rows expect
    // different texts. The other kinds are expected to report no mode.
    tab.cbSslMode()->setCurrentIndex(3);

    const TConnectionInfo info = m_fixture.area().connectionInfo();
    // Fields that no row expects, such as dbID, Encoding and dbSID, are listed as well, so setting
    // one of them by accident is noticed. A new text field needs an entry here to be covered.
    const QList<std::pair<QString, QString>> fields{{"dbID", info.dbID},
                                                    {"dbName", info.dbName},
                                                    {"dbType", info.dbType},
                                                    {"dbUID", info.dbUID},
                                                    {"dbPWD", info.dbPWD},
                                                    {"dbSchema", info.dbSchema},
                                                    {"dbConnStr", info.dbConnStr},
                                                    {"dbPhyPath", info.dbPhyPath},
                                                    {"dbPath", info.dbPath},
                                                    {"dbHost", info.dbHost},
                                                    {"dbPort", info.portText()},
                                                    {"URL", info.URL},
                                                    {"Encoding", info.Encoding},
                                                    {"dbConnectMethod", info.dbConnectMethod},
                                                    {"dbSID", info.dbSID},
                                                    {"dbSslCaCert", info.dbSslCaCert},
                                                    {"dbSslCert", info.dbSslCert},
                                                    {"dbSslCipherList", info.dbSslCipherList},
                                                    {"dbSslKey", info.dbSslKey},
                                                    {"dbSslMode", info.dbSslMode},
                                                    {"dbClientLibrary", info.dbClientLibrary},
                                                    {"dbEncryptionAlgorithm", info.dbEncryptionAlgorithm},
                                                    {"dbEncryptionKey", info.dbEncryptionKey}};
    QStringList got;
    for (const auto& [name, value] : fields)
        if (!value.isEmpty())
            got << name + QLatin1Char('=') + value;
    // The struct order used for got differs from the order in the table, so both lists are sorted
    // before they are compared.
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    // A flag has no empty text form, so it cannot go through the list above and is checked on its
    // own.
    QVERIFY(!info.dbUseServerMappath);
    // MySQL and PostgreSQL ports are numbers, the others' text.
    if (kind == QLatin1String("MySQL") || kind == QLatin1String("PostgreSQL"))
        QCOMPARE(info.dbPort.typeId(), QMetaType::Int);
    // The ODBC password is never part of the connection string.
    QVERIFY(!info.dbConnStr.contains(QStringLiteral("p;w")));
}

// Outer blanks are tolerated but a blank between digits is not. "-1" passes because the check asks
// for an integer, not for a port in range.
void TestDatabaseTab::portTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("complains");
    QTest::newRow("digits") << "3307" << false;
    QTest::newRow("blank") << "  " << false;
    QTest::newRow("letter") << "33a" << true;
    QTest::newRow("inner blank") << "33 07" << true;
    QTest::newRow("minus sign number") << "-1" << false;
}

// The check runs as a reaction to the text changing, so setText() alone has to bring up the
// message. The list comparison also requires that it appears exactly once.
void TestDatabaseTab::portTyping()
{
    QFETCH(QString, typed);
    QFETCH(bool, complains);
    m_fixture.select(QStringLiteral("MySQL"));
    m_fixture.tab().edDbPort()->setText(typed);
    const QStringList expected =
        complains ? QStringList{message(MsgKind::Error, QStringLiteral("Port number is not a valid integer"))}
                  : QStringList{};
    QCOMPARE(kindsAndTexts(m_fixture.prompter), expected);
}

// The expected name shows both which editor is the source for a kind and whether the text is
// changed: upper case for SQLite and ODBC, untouched including blanks for the server kinds.
void TestDatabaseTab::databaseName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("SQLite: file name upper-cased") << "SQLite"
                                                   << "SHOP.DB3";
    QTest::newRow("Oracle: the schema") << "Oracle"
                                        << "Sales";
    QTest::newRow("ODBC: the data source upper-cased") << "ODBC"
                                                       << "SALESDSN";
    QTest::newRow("MySQL: the database as typed") << "MySQL"
                                                  << " Shop ";
    QTest::newRow("PostgreSQL") << "PostgreSQL"
                                << " Shop ";
    QTest::newRow("SQL Server") << "Microsoft SQL Server"
                                << " Shop ";
}

// All four possible source editors hold different texts, so taking the name from the wrong one
// cannot give the right result by chance.
void TestDatabaseTab::databaseName()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(kind);
    m_fixture.setText(tab.FileOpenEdit(), QStringLiteral("/data/files/shop.db3"));
    m_fixture.setText(tab.cbSchema(), QStringLiteral("Sales"));
    m_fixture.setText(tab.edDSN(), QStringLiteral("SalesDsn"));
    m_fixture.setText(tab.cbDbName(), QStringLiteral(" Shop "));
    QCOMPARE(m_fixture.area().GetDatabaseName(), name);
}

// Each row sets just the editors it needs, leaving the rest as the fixture's reset left them, and
// names the first thing the check should object to. With checkDb false the check serves listing
// databases, so a missing database or schema is accepted while a missing server is not.
void TestDatabaseTab::checkConnectionInfo_data()
{
    QTest::addColumn<QString>("kind");
    // Applied by object name. The text "@file" is replaced by the path of a file that exists.
    QTest::addColumn<QStringList>("values"); // editor=text
    QTest::addColumn<bool>("checkDb");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("shown");  // kind:text of the one message, empty for none
    QTest::addColumn<QString>("editor"); // the editor at fault

    // The number in front is the message kind, as kindsAndTexts() writes it. MySQL rows expect a
    // warning where the other kinds use an information box for a missing entry.
    const QString warning = QString::number(int(MsgKind::Warning)) + QLatin1Char(':');
    const QString info = QString::number(int(MsgKind::Information)) + QLatin1Char(':');
    const QString error = QString::number(int(MsgKind::Error)) + QLatin1Char(':');

    // Two blanks count as no server, so the check has to trim before testing for empty.
    QTest::newRow("MySQL without server") << "MySQL" << QStringList{"cbDbServer=  "} << true << false
                                          << warning + "Please enter host or server name or IP."
                                          << "cbDbServer";
    QTest::newRow("MySQL without database")
        << "MySQL" << QStringList{"cbDbServer=h"} << true << false << warning + "Please select a database."
        << "cbDbName";
    QTest::newRow("MySQL listing needs no database")
        << "MySQL" << QStringList{"cbDbServer=h"} << false << true << QString() << QString();
    // The schema is left blank and still accepted, while Oracle with checkDb true insists on one.
    QTest::newRow("PostgreSQL never asks for schema or SSL")
        << "PostgreSQL" << QStringList{"cbDbServer=h", "cbDbName=d"} << true << true << QString()
        << QString();
    // An empty kind means that no entry of the kind list is selected.
    QTest::newRow("no kind") << QString() << QStringList{} << true << false
                             << info + "Please select a database type first."
                             << "cbDbType";
    QTest::newRow("SQLite without file") << "SQLite" << QStringList{"FileOpenEdit= "} << true << false
                                         << info + "Please select a database first."
                                         << "FileOpenEdit";
    // checkDb is false here, yet the file has to exist: for SQLite its existence is tested in
    // either mode.
    QTest::newRow("SQLite file missing") << "SQLite" << QStringList{"FileOpenEdit=/no/such/file.db"} << false
                                         << false << error + "Database does not exist."
                                         << "FileOpenEdit";
    QTest::newRow("SQLite file there")
        << "SQLite" << QStringList{"FileOpenEdit=@file"} << true << true << QString() << QString();
    QTest::newRow("ODBC without data source")
        << "ODBC" << QStringList{} << true << false << info + "Please select a database first."
        << "edDSN";
    QTest::newRow("ODBC") << "ODBC" << QStringList{"edDSN=x"} << true << true << QString() << QString();
    QTest::newRow("Oracle without TNS name")
        << "Oracle" << QStringList{} << false << false << info + "Please enter TNS name."
        << "edOracleServiceName";
    QTest::newRow("Oracle without schema") << "Oracle" << QStringList{"edOracleServiceName=ORCL"} << true
                                           << false << info + "Please enter schema name."
                                           << "cbSchema";
    QTest::newRow("Oracle listing needs no schema")
        << "Oracle" << QStringList{"edOracleServiceName=ORCL"} << false << true << QString() << QString();
    QTest::newRow("SQL Server without server") << "Microsoft SQL Server" << QStringList{} << false << false
                                               << info + "Please enter server name or IP."
                                               << "cbDbServer";
    QTest::newRow("SQL Server without database") << "Microsoft SQL Server" << QStringList{"cbDbServer=h"}
                                                 << true << false << info + "Please enter database name."
                                                 << "cbDbName";
    QTest::newRow("SQL Server listing")
        << "Microsoft SQL Server" << QStringList{"cbDbServer=h"} << false << true << QString() << QString();
}

// Puts the form on screen, fills the editors by name, runs the check and compares three results:
// the return value, the messages, and the editor that received the focus.
void TestDatabaseTab::checkConnectionInfo()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, values);
    QFETCH(bool, checkDb);
    QFETCH(bool, result);
    QFETCH(QString, shown);
    QFETCH(QString, editor);

    // An empty file is enough, since the check is expected to look for the file's presence, not
    // its content.
    const QString file = QDir(m_scratch).filePath(QStringLiteral("present.db"));
    QFile present(file);
    QVERIFY(present.open(QIODevice::WriteOnly));
    present.close();

    // The form has to be visible with the database page in front, because Qt gives keyboard focus
    // to widgets that can be seen in an active window. Without these steps the focus comparison
    // below would fail whatever the check did.
    m_fixture.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture.form.get()));
    m_fixture.form->pcMain()->setCurrentWidget(m_fixture.form->tsSettings());
    m_fixture.form->PageControl2()->setCurrentWidget(m_fixture.area().TabDatabase());
    DatabaseTab& tab = m_fixture.tab();
    if (kind.isEmpty())
        tab.cbDbType()->setCurrentIndex(-1);
    else
        m_fixture.select(kind);
    for (const QString& value : values) {
        // Split at the first equals sign; everything after it, further equals signs included,
        // belongs to the text.
        const QString name = value.section(QLatin1Char('='), 0, 0);
        QString text = value.section(QLatin1Char('='), 1);
        if (text == QLatin1String("@file"))
            text = file;
        QObject* control = tab.findChild<QObject*>(name);
        // A misspelt name in the table ends the test here with that name in the output instead of
        // running into a null pointer.
        QVERIFY2(control, qPrintable(name));
        // Combo boxes take the text in their edit field, so it need not match a list entry.
        // Everything else named in the table has to be a line edit.
        if (auto* box = qobject_cast<QComboBox*>(control))
            box->setEditText(text);
        else
            qobject_cast<QLineEdit*>(control)->setText(text);
    }
    // Parks the focus on a button, so that finding it on an editor afterwards proves the check
    // moved it there.
    tab.BtnConnect()->setFocus();
    // Filling the editors may already have produced messages; those must not count towards the
    // check.
    m_fixture.prompter.clear();

    QCOMPARE(m_fixture.area().CheckConnectionInfo(checkDb), result);
    QCOMPARE(kindsAndTexts(m_fixture.prompter), shown.isEmpty() ? QStringList{} : QStringList{shown});
    // Rows that pass name no editor, and for them the focus is not examined.
    if (!editor.isEmpty()) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        const QWidget* expected = tab.findChild<QWidget*>(editor);
        // Composite editors may hand the focus to a child, so a focused widget inside the named
        // one is accepted too.
        QVERIFY2(focused == expected || expected->isAncestorOf(focused),
                 qPrintable(focused->objectName() + QStringLiteral(" has the focus")));
    }
    // Applies to the row with the missing file: the whole path should be selected, ready to be
    // typed over.
    if (editor == QLatin1String("FileOpenEdit") && shown.endsWith(QLatin1String("does not exist.")))
        QCOMPARE(tab.FileOpenEdit()->lineEdit()->selectedText(), QStringLiteral("/no/such/file.db"));
}

// Rows pair the properties of a stored project with the kind and editor texts the tab should show
// for them. Editors not listed are not checked.
void TestDatabaseTab::tabDatabaseShow_data()
{
    QTest::addColumn<QStringList>("stored"); // property=value of the loaded database
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("editors"); // editor=text expected

    QTest::newRow("SQLITE") << QStringList{"DBType=SQLITE", "DBPath=data\\", "DBPhyPath=/srv/shop.db"}
                            << "SQLite" << QStringList{"edMappath=data\\", "FileOpenEdit=/srv/shop.db"};
    // The stored type carries a year after the name and still has to be recognised as SQL Server.
    QTest::newRow("SQL Server") << QStringList{"DBType=Microsoft SQL Server 2019",
                                               "DBHost=sql1",
                                               "DBPort=1444",
                                               "DBUID=sa",
                                               "DBPwd=pw",
                                               "DBName=Shop",
                                               "DBSchema=dbo"}
                                << "Microsoft SQL Server"
                                << QStringList{"cbDbServer=sql1", "edDbPort=1444", "edUID=sa",
                                               "edPWD=pw",        "cbDbName=Shop", "cbSchema=dbo"};
    // Type and method are matched without regard to case, "url" ticking the box. The schema stays
    // empty although one is stored, since MySQL has none.
    QTest::newRow("mysql in lower case")
        << QStringList{"DBType=mysql",
                       "DBHost=h",
                       "DBPort=3307",
                       "DBUID=u",
                       "DBPwd=p",
                       "DBName=Shop",
                       "DBConnectionMethod=url",
                       "DBURL=https://x/t.php",
                       "DBSslCaCert=ca",
                       "DBSslKey=k",
                       "DBSslMode=Required",
                       "DBSchema=ignored"}
        << "MySQL" << QStringList{"cbDbServer=h",    "edDbPort=3307",
                                  "edUID=u",         "edPWD=p",
                                  "cbDbName=Shop",   "edConnectUrl=https://x/t.php",
                                  "chkURLConnect=1", "edSslCaCert=ca",
                                  "edSslKey=k",      "cbSslMode=Required",
                                  "cbSchema="};
    // The connection string wins over DBHost. Its keys match in any case, and "Database" without
    // an equals sign yields an empty name rather than an error. A mode the kind does not know
    // leaves the SSL box empty.
    QTest::newRow("PostgreSQL from its connection string")
        << QStringList{"DBType=PostgreSQL", "DBHost=ignored",
                       "DBConnstr=sERVER=Pg1;port=5433;UID=Ann;pwd=Se;Database", "DBSchema=sales",
                       "DBSslMode=Nonsense"}
        << "PostgreSQL" << QStringList{"cbDbServer=Pg1", "edDbPort=5433",  "edUID=Ann",  "edPWD=Se",
                                       "cbDbName=",      "cbSchema=sales", "cbSslMode=", "chkURLConnect=0"};
    // The data source name is read from DBName, matching connectionInfo(), which puts it there.
    QTest::newRow("ODBC") << QStringList{"DBType=ODBC", "DBName=SALES", "DBUID=u", "DBPwd=p"} << "ODBC"
                          << QStringList{"edDSN=SALES", "edUID=u", "edPWD=p"};
    QTest::newRow("Oracle") << QStringList{"DBType=Oracle", "DBHost=ORCL", "DBUID=u", "DBPwd=p",
                                           "DBSchema=HR"}
                            << "Oracle"
                            << QStringList{"edOracleServiceName=ORCL", "edUID=u", "edPWD=p", "cbSchema=HR"};
    // With a connection string present, the TNS name comes from "Data Source" and user and
    // password from "User Id" and "Password". The schema is still read from its own property.
    QTest::newRow("Oracle from its connection string")
        << QStringList{"DBType=Oracle", "DBConnstr=Data Source=TNS1;User Id=Scott;Password=Tiger",
                       "DBSchema=HR"}
        << "Oracle" << QStringList{"edOracleServiceName=TNS1", "edUID=Scott", "edPWD=Tiger", "cbSchema=HR"};
    // The kind list has no such entry, so the first one is selected, yet path, file and password
    // are still filled in.
    QTest::newRow("ACCESS is not offered")
        << QStringList{"DBType=ACCESS", "DBPath=p", "DBPhyPath=/a.mdb", "DBPwd=x"} << "Microsoft SQL Server"
        << QStringList{"edMappath=p", "FileOpenEdit=/a.mdb", "edPWD=x"};
    // The expected values are the ones tabDatabaseShow() sets up before loading, ODBC and "typed",
    // so the row fails if anything is overwritten.
    QTest::newRow("unknown kind changes nothing")
        << QStringList{"DBType=Informix", "DBHost=h"} << "ODBC" << QStringList{"cbDbServer=typed"};
}

// Gives the tab a known earlier state, loads the stored properties into the engine, lets
// TabDatabaseShow() fill the editors and reads them back by object name.
void TestDatabaseTab::tabDatabaseShow()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, kind);
    QFETCH(QStringList, editors);
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("ODBC"));
    m_fixture.setText(tab.cbDbServer(), QStringLiteral("typed"));
    QHash<QString, QString> properties;
    for (const QString& entry : stored)
        properties.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    // Has to come before TabDatabaseShow(), which fills the tab from the loaded database.
    m_fixture.engine->loadDatabase(properties);
    if (kind == QLatin1String("Microsoft SQL Server"))
        tab.cbDbType()->setCurrentIndex(3); // ACCESS: no kind matches, the first is taken

    m_fixture.area().TabDatabaseShow();

    QCOMPARE(tab.selectedKind(), kind);
    for (const QString& entry : editors) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString expected = entry.section(QLatin1Char('='), 1);
        QObject* control = tab.findChild<QObject*>(name);
        QVERIFY2(control, qPrintable(name));
        // Each widget type is read as text so one comparison serves all: combo boxes by their
        // current text, line edits by their content, and anything else as a check box giving "1"
        // or "0".
        QString got;
        if (auto* box = qobject_cast<QComboBox*>(control))
            got = box->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            got = edit->text();
        else
            got = qobject_cast<QCheckBox*>(control)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        QCOMPARE(got, expected);
    }
    // Filling the tab writes nothing back and asks nothing.
    QVERIFY(!m_fixture.engine->calls.join(QLatin1Char(',')).contains(QStringLiteral("set ")));
    QCOMPARE(kindsAndTexts(m_fixture.prompter), QStringList{});
}

// Covers a SQL Server project on a machine whose kind list lacks SQL Server. The first entry,
// MySQL, is shown instead, but the editors are still filled as for SQL Server, including the
// schema that a real MySQL project would leave empty.
void TestDatabaseTab::tabDatabaseShowWithoutSqlServer()
{
    // Replaces the setup made by init() with a shorter kind list.
    m_fixture.reset({"MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"});
    m_fixture.select(QStringLiteral("ODBC"));
    m_fixture.engine->loadDatabase({{"DBType", "Microsoft SQL Server"},
                                    {"DBHost", "sql1"},
                                    {"DBPort", "1444"},
                                    {"DBUID", "sa"},
                                    {"DBPwd", "pw"},
                                    {"DBName", "Shop"},
                                    {"DBSchema", "dbo"}});
    // With nothing selected beforehand, ending on MySQL has to be the work of TabDatabaseShow().
    m_fixture.tab().cbDbType()->setCurrentIndex(-1);
    m_fixture.area().TabDatabaseShow();
    DatabaseTab& tab = m_fixture.tab();
    QCOMPARE(tab.selectedKind(), QStringLiteral("MySQL"));
    QCOMPARE(tab.cbDbServer()->currentText(), QStringLiteral("sql1"));
    QCOMPARE(tab.edDbPort()->text(), QStringLiteral("1444"));
    QCOMPARE(tab.edUID()->text(), QStringLiteral("sa"));
    QCOMPARE(tab.edPWD()->text(), QStringLiteral("pw"));
    QCOMPARE(tab.cbDbName()->currentText(), QStringLiteral("Shop"));
    QCOMPARE(tab.cbSchema()->currentText(), QStringLiteral("dbo"));
}

// The mode list depends on the kind, so TabDatabaseShow() has to switch to PostgreSQL before it
// looks up the mode. Done the other way round, "Prefer" would be searched among the MySQL modes,
// which hold "Preferred" but not "Prefer".
void TestDatabaseTab::tabDatabaseShowSslModeOfStoredKind()
{
    // The tab shows MySQL; the project is PostgreSQL with a mode only PostgreSQL has.
    m_fixture.select(QStringLiteral("MySQL"));
    m_fixture.engine->loadDatabase({{"DBType", "PostgreSQL"}, {"DBSslMode", "Prefer"}});
    m_fixture.area().TabDatabaseShow();
    QCOMPARE(m_fixture.tab().cbSslMode()->currentText(), QStringLiteral("Prefer"));
}

// The box takes the engine's dynamicLoad value just when projInit is set. The first call therefore
// leaves it unticked although dynamicLoad is true, and the second ticks it.
void TestDatabaseTab::tabDatabaseShowDynamicLoad()
{
    m_fixture.engine->dynamicLoad = true;
    m_fixture.engine->projInit = false;
    m_fixture.area().TabDatabaseShow();
    QVERIFY(!m_fixture.tab().chkDynamicLoad()->isChecked());
    m_fixture.engine->projInit = true;
    m_fixture.area().TabDatabaseShow();
    QVERIFY(m_fixture.tab().chkDynamicLoad()->isChecked());
    // The user's change goes to the project at once.
    m_fixture.tab().chkDynamicLoad()->setChecked(false);
    QVERIFY(!m_fixture.engine->dynamicLoad);
}

// Separates the two editors that write to the loaded project as they change, path and URL, from
// those that do not. The same edits are made first with nothing loaded, where they must have no
// effect.
void TestDatabaseTab::writeThroughWhileConnected()
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("MySQL"));
    // Not connected: nothing reaches the engine.
    tab.edMappath()->setText(QStringLiteral("db//files"));
    m_fixture.setText(tab.edConnectUrl(), QStringLiteral("https://a/t.php"));
    QVERIFY(m_fixture.engine->calls.isEmpty());

    m_fixture.engine->loadDatabase({{"DBType", "MySQL"}});
    // The trailing slash makes this text differ from the one typed before loading; setting an
    // equal text would not signal a change, and nothing would be written.
    tab.edMappath()->setText(QStringLiteral("db//files/"));
    // The expected value is computed with CleanPath() itself, so this checks that the path passes
    // through it with a backslash as separator, not what it makes of the path.
    QCOMPARE(m_fixture.engine->values.value(QStringLiteral("DBPath")),
             CleanPath(QStringLiteral("db//files/"), "\\"));
    m_fixture.setText(tab.edConnectUrl(), QStringLiteral("https://b/t.php"));
    QCOMPARE(m_fixture.engine->values.value(QStringLiteral("DBURL")), QStringLiteral("https://b/t.php"));
    // Other editors wait for Connect or Synchronize.
    m_fixture.setText(tab.cbDbServer(), QStringLiteral("other"));
    tab.edUID()->setText(QStringLiteral("other"));
    // An exact list: one write for each of the two editors, in order, and none caused by the
    // server or user name typed afterwards.
    QCOMPARE(m_fixture.engine->calls, (QStringList{"set DBPath", "set DBURL"}));
}

// Stores recent lists in the settings and checks that opening a drop-down loads them into the box
// without losing what the user has typed.
void TestDatabaseTab::recentListDropDowns()
{
    platform::SettingsStore& settings = m_fixture.form->settings();
    settings.writeList(DatabaseArea::serverMRUList(), {"db1", "LOCALHOST"}, 10);
    settings.writeList(DatabaseArea::dbMRUList(), {"/a.db", "/b.db"}, 4);
    settings.writeList(DatabaseArea::urlMRUList(), {"https://x/t.php"}, 4);
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.setText(tab.cbDbServer(), QStringLiteral("typed"));

    // Collects the list entries alone; the text in the edit field is compared separately.
    const auto items = [](QComboBox* box) {
        QStringList result;
        for (int index = 0; index < box->count(); ++index)
            result << box->itemText(index);
        return result;
    };
    m_fixture.area().cbDbServerDropDown();
    // "LOCALHOST" already stands for the local machine regardless of case, so no second entry is
    // added.
    QCOMPARE(items(tab.cbDbServer()), (QStringList{"db1", "LOCALHOST"}));
    QCOMPARE(tab.cbDbServer()->currentText(), QStringLiteral("typed"));
    // Without it in the stored list, the next drop-down appends "localhost". The list also has to
    // be rebuilt, as leftovers from the first opening would show up here.
    settings.writeList(DatabaseArea::serverMRUList(), {"db1"}, 10);
    m_fixture.area().cbDbServerDropDown();
    QCOMPARE(items(tab.cbDbServer()), (QStringList{"db1", "localhost"}));
    m_fixture.area().FileOpenEditDropDown();
    QCOMPARE(items(tab.FileOpenEdit()), (QStringList{"/a.db", "/b.db"}));
    m_fixture.area().edConnectURLDropDown();
    QCOMPARE(items(tab.edConnectUrl()), (QStringList{"https://x/t.php"}));
}

// Lists the data sources of the real ODBC configuration, so it needs the same setup as the driver
// test and skips or fails on the same terms.
void TestDatabaseTab::odbcDataSources()
{
    if (!odbcAvailable()) {
        if (testRunsUnderCi())
            QFAIL("The test ODBC configuration is missing (ODBCSYSINI, ODBCINI).");
        QSKIP("The test ODBC configuration is missing (ODBCSYSINI, ODBCINI).");
    }
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("ODBC"));
    m_fixture.setText(tab.edDSN(), QStringLiteral("typed"));
    m_fixture.area().edDSNDropDown();
    QStringList names;
    for (int index = 0; index < tab.edDSN()->count(); ++index)
        names << tab.edDSN()->itemText(index);
    // Looks for single names rather than comparing the whole list, so further data sources on the
    // machine do no harm.
    QVERIFY2(names.contains(QStringLiteral("TavrinMariaDB")), qPrintable(names.join(", ")));
    QVERIFY2(names.contains(QStringLiteral("TavrinPostgreSQL")), qPrintable(names.join(", ")));
    QCOMPARE(tab.edDSN()->currentText(), QStringLiteral("typed"));
    QCOMPARE(kindsAndTexts(m_fixture.prompter), QStringList{});
}

// Checks what the file dialogs are asked for (start folder and filter) and where their answer ends
// up.
void TestDatabaseTab::filePickers()
{
    DatabaseTab& tab = m_fixture.tab();
    m_fixture.select(QStringLiteral("SQLite"));
    // The file itself is not created here; what matters is that its folder exists and can be
    // offered as the start folder.
    m_fixture.setText(tab.FileOpenEdit(), m_scratch + QStringLiteral("/old.db"));
    // The prompter answers from what was queued, so the answer has to be given before the button
    // is clicked.
    m_fixture.prompter.answerText(QStringLiteral("/chosen/shop.sqlite"));
    m_fixture.area().FileOpenEditButtonClick();
    QCOMPARE(tab.FileOpenEdit()->currentText(), QStringLiteral("/chosen/shop.sqlite"));
    const FileDialogRequest asked = m_fixture.prompter.asked().last().file;
    QVERIFY(asked.filter.startsWith(QStringLiteral("SQLite database (*.db *.db3 *.sqlite *.sqlite3")));
    // Compared as QDir objects, so a difference in spelling, such as a trailing slash, does not
    // count.
    QCOMPARE(QDir(asked.folder), QDir(m_scratch));

    // A cancelled dialog keeps the text; a folder that does not exist is not offered.
    m_fixture.prompter.answerCancel();
    m_fixture.area().FileOpenEditButtonClick();
    QCOMPARE(tab.FileOpenEdit()->currentText(), QStringLiteral("/chosen/shop.sqlite"));
    // The editor now holds "/chosen/shop.sqlite", so the folder being looked for is "/chosen", and
    // the request carries an empty one instead.
    QCOMPARE(m_fixture.prompter.asked().last().file.folder, QString());

    tab.edSslCaCert()->setText(m_scratch + QStringLiteral("/ca.pem"));
    m_fixture.prompter.answerText(QStringLiteral("/certs/ca.pem"));
    m_fixture.area().edSslCaCertPropertiesButtonClick();
    QCOMPARE(tab.edSslCaCert()->text(), QStringLiteral("/certs/ca.pem"));
    // Certificates are picked without a filter, unlike the database file.
    QCOMPARE(m_fixture.prompter.asked().last().file.filter, QString());
    QCOMPARE(QDir(m_fixture.prompter.asked().last().file.folder), QDir(m_scratch));
    m_fixture.prompter.answerText(QStringLiteral("/certs/key.pem"));
    m_fixture.area().edSslKeyPropertiesButtonClick();
    QCOMPARE(tab.edSslKey()->text(), QStringLiteral("/certs/key.pem"));
    // The key dialog must leave the certificate editor alone, which shows that each button writes
    // to its own field.
    QCOMPARE(tab.edSslCaCert()->text(), QStringLiteral("/certs/ca.pem"));
}

// Sets the tab and the loaded project to different kinds to see which of them each query follows.
void TestDatabaseTab::kindPredicatesFollowTabAndProject()
{
    DatabaseArea& area = m_fixture.area();
    m_fixture.select(QStringLiteral("MySQL"));
    m_fixture.engine->loadDatabase({{"DBType", "PostgreSQL"}});
    // Both are true at once: one matches the tab and the other the loaded database, so these two
    // cannot be treated as exclusive.
    QVERIFY(area.IsMySQL());
    QVERIFY(area.IsPostgreSQL());
    // Type, provider name and quote characters follow the loaded database while there is one, not
    // the tab.
    QCOMPARE(area.GetDbType(), TdbType::dbPostgreSQL);
    QCOMPARE(area.GetProviderName(), QStringLiteral("PostgreSQL"));
    QString start, end;
    area.GetSQLQuote(start, end);
    // Start and end quote are joined, so two double quotes in a row mean one of each.
    QCOMPARE(start + end, QStringLiteral("\"\""));

    m_fixture.engine->UnLoadDB();
    m_fixture.select(QStringLiteral("SQLite"));
    // With nothing loaded, SQLite on the tab does not count for IsSQLite(), and the type is
    // dbOther. Oracle below behaves differently: there the tab's selection is enough for
    // IsOracle() and the provider name.
    QVERIFY(!area.IsSQLite());
    QCOMPARE(area.GetDbType(), TdbType::dbOther);
    m_fixture.select(QStringLiteral("Oracle"));
    QVERIFY(area.IsOracle());
    QCOMPARE(area.GetProviderName(), QStringLiteral("Oracle"));
}

// The quote characters come from the loaded database's DBQuoteS and DBQuoteE properties.
void TestDatabaseTab::quotedNamesUseLoadedDatabase()
{
    DatabaseArea& area = m_fixture.area();
    // With nothing loaded there are no quote characters, and the name comes back unchanged.
    QCOMPARE(area.QuotedName(QStringLiteral("a]b")), QStringLiteral("a]b"));
    m_fixture.engine->loadDatabase({{"DBType", "ODBC"}, {"DBQuoteS", "["}, {"DBQuoteE", "]"}});
    // A closing quote inside the name is doubled, so "a]b" becomes "[a]]b]" and the end of the
    // name stays unambiguous. UnquotedName() undoes both steps.
    QCOMPARE(area.QuotedName(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
    QCOMPARE(area.UnquotedName(QStringLiteral("[a]]b]")), QStringLiteral("a]b"));
}

// A URL is expected just when a database is loaded, its method is URL in any case, and the URL is
// not blank; it is returned trimmed. In the other rows the result is empty.
void TestDatabaseTab::httpUrlOfLoadedDatabase_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("URL method") << true << "URL"
                                << " https://a/t.php "
                                << "https://a/t.php";
    QTest::newRow("method in another case") << true << "url"
                                            << "https://a/t.php"
                                            << "https://a/t.php";
    QTest::newRow("direct") << true << "DIRECT"
                            << "https://a/t.php" << QString();
    QTest::newRow("blank URL") << true << "URL"
                               << "   " << QString();
    // With loaded false the method and URL of this row are not passed to the engine at all.
    QTest::newRow("nothing loaded") << false << "URL"
                                    << "https://a/t.php" << QString();
}

void TestDatabaseTab::httpUrlOfLoadedDatabase()
{
    QFETCH(bool, loaded);
    QFETCH(QString, method);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    // The tab's own URL never counts.
    m_fixture.select(QStringLiteral("MySQL"));
    // Ticks the box and types a different address on the tab, so a result taken from the tab would
    // be noticed, above all in the rows that expect an empty text.
    m_fixture.tab().chkURLConnect()->setChecked(true);
    m_fixture.tab().edConnectUrl()->setEditText(QStringLiteral("https://tab/t.php"));
    if (loaded)
        m_fixture.engine->loadDatabase({{"DBType", "MySQL"}, {"DBConnectionMethod", method}, {"DBURL", url}});
    QCOMPARE(m_fixture.area().GetHttpUrl(), expected);
}

// Supplies main(), which creates the application object the widgets need and runs the tests. The
// moc include after it is needed because the Q_OBJECT class is defined in a source file and not in
// a header.
QTEST_MAIN(TestDatabaseTab)
#include "tst_databasetab.moc"
