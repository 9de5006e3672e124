/*
 * Checks, table by table, the functions that tell which database a project uses, quote and unquote
 * SQL names, read items out of connection strings, build ODBC strings and lay out the arguments
 * for loading a database. Qt Test runs a slot ending in _data first and then calls its namesake
 * once per row, where QFETCH picks the values up by column name. The last slot has no table and
 * checks one filled record directly. Inputs are built afresh in each call, so rows share no state
 * and can run alone or in a different order.
 */
#include "database/connectioninfo.h"
#include "database/dbkinds.h"

#include <QTest>

using namespace tavrin;

// QTest::addColumn and QFETCH carry values through the meta-type system, so the enum has to be
// registered before the first table uses it. The macro must stand at global scope, which is why
// the name is fully qualified.
Q_DECLARE_METATYPE(tavrin::TdbType)

namespace {

// The server name defaults to an empty string, so the tests of the predicates and the provider
// name depend on the tab, the connected flag and the stored type alone.
DbKindFacts facts(const QString& tab, bool connected, const QString& stored, const QString& dbms = {})
{
    DbKindFacts result;
    result.tabKind = tab;
    result.connected = connected;
    result.storedType = stored;
    result.dbmsName = dbms;
    return result;
}

} // namespace

class TestDbKinds : public QObject
{
    Q_OBJECT
private slots:
    void predicates_data();
    void predicates();
    void getDbType_data();
    void getDbType();
    void providerName_data();
    void providerName();
    void sqlQuote_data();
    void sqlQuote();
    void quoting_data();
    void quoting();
    void unquotedLeavesOthers_data();
    void unquotedLeavesOthers();
    void connStrValue_data();
    void connStrValue();
    void odbcStrings_data();
    void odbcStrings();
    void loadDbArgumentsInOrder();
};

// Columns: MySQL, PostgreSQL, Oracle, MSSQL, SQLite, MySQLSelected, PostgreSQLSelected.
void TestDbKinds::predicates_data()
{
    // Rows stream string literals, which Qt Test stores as QString. A column declared with another
    // string type would not match them.
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing") << QString() << false << QString() << "0000000";
    // Reading the flags: the first 1 is IsMySQL and the sixth is IsMySQLSelected, so with nothing
    // loaded the tab alone switches on both.
    QTest::newRow("tab MySQL") << "MySQL" << false << QString() << "1000010";
    QTest::newRow("tab PostgreSQL") << "PostgreSQL" << false << QString() << "0100001";
    QTest::newRow("tab Oracle before connecting") << "Oracle" << false << QString() << "0010000";
    QTest::newRow("tab SQL Server") << "Microsoft SQL Server" << false << QString() << "0001000";
    // Unlike the four kinds above, SQLite is not recognised from the tab. It takes a loaded
    // database whose stored type says so, as in the two SQLite rows below.
    QTest::newRow("tab SQLite before connecting is not SQLite")
        << "SQLite" << false << QString() << "0000000";
    // The tab text is case-sensitive, while the stored type is not: "mysql" counts as MySQL in the
    // stored row further down.
    QTest::newRow("tab compared exactly") << "mysql" << false << QString() << "0000000";
    // The predicates do not exclude each other. The tab makes IsMySQL true and the stored type
    // makes IsPostgreSQL true, giving 11 at the front; the Selected pair follows the tab only,
    // hence 10 at the end. Code that branches on them therefore depends on the order of its tests.
    QTest::newRow("tab MySQL, PostgreSQL loaded") << "MySQL" << true << "PostgreSQL"
                                                  << "1100010";
    QTest::newRow("stored SQLITE") << "ODBC" << true << "SQLITE"
                                   << "0000100";
    QTest::newRow("stored sqlite, tab SQLite") << "SQLite" << true << "sqlite"
                                               << "0000100";
    QTest::newRow("stored mysql in another case") << QString() << true << "mysql"
                                                  << "1000000";
    // The stored SQL Server type may carry trailing text such as a year, so an exact comparison
    // would fail here.
    QTest::newRow("stored SQL Server with a suffix") << QString() << true << "Microsoft SQL Server 2019"
                                                     << "0001000";
    // A stored type counts only while connected is true; a leftover value from an unloaded
    // database must not switch a flag on.
    QTest::newRow("stored type without a database loaded") << QString() << false << "MySQL"
                                                           << "0000000";
    QTest::newRow("stored Oracle, tab Oracle") << "Oracle" << true << "ORACLE"
                                               << "0010000";
}

void TestDbKinds::predicates()
{
    QFETCH(QString, tab);
    QFETCH(bool, connected);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const DbKindFacts f = facts(tab, connected, stored);
    QString got;
    // The order of this list must match the column order given above the table. Joining the
    // results into one string makes a failure show all seven answers at once, and the position of
    // the differing digit names the predicate.
    for (bool value : {IsMySQL(f), IsPostgreSQL(f), IsOracle(f), IsMSSQL(f), IsSQLite(f), IsMySQLSelected(f),
                       IsPostgreSQLSelected(f)})
        got += value ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(got, expected);
    // Both PHP variants must stay false for each row, including those where the plain MySQL or
    // PostgreSQL predicate is true.
    QVERIFY(!IsPHPMySQL(f));
    QVERIFY(!IsPHPPostgreSQL(f));
}

void TestDbKinds::getDbType_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("dbms");
    QTest::addColumn<TdbType>("expected");

    // Without a connection the result is dbOther, even though the stored type, the server name and
    // the tab all say MySQL.
    QTest::newRow("not connected") << false << "MySQL"
                                   << "MySQL" << TdbType::dbOther;
    QTest::newRow("stored MySQL") << true << "MySQL" << QString() << TdbType::dbMySQL;
    // The text passed as the server name is "MySQL"; it decides the result although the stored
    // type is only ODBC.
    QTest::newRow("server name MariaDB reports MySQL") << true << "ODBC"
                                                       << "MySQL" << TdbType::dbMySQL;
    QTest::newRow("stored PostgreSQL") << true << "postgresql" << QString() << TdbType::dbPostgreSQL;
    // The two sources disagree here, and the server name wins over the stored Oracle. It also
    // matches with a version behind it.
    QTest::newRow("server name before stored type") << true << "Oracle"
                                                    << "PostgreSQL 15" << TdbType::dbPostgreSQL;
    QTest::newRow("stored SQL Server") << true << "Microsoft SQL Server" << QString() << TdbType::dbMSSQL;
    QTest::newRow("ODBC to SQL Server") << true << "ODBC"
                                        << "Microsoft SQL Server" << TdbType::dbMSSQL;
    // Both words are needed, but not the full product name or its capitals: "microsoft sql" is
    // enough.
    QTest::newRow("SQL and MICROSOFT apart") << true << "ODBC"
                                             << "microsoft sql" << TdbType::dbMSSQL;
    // With only one of the two words the server name decides nothing, so the result falls back to
    // the stored type, ODBC.
    QTest::newRow("MICROSOFT alone") << true << "ODBC"
                                     << "Microsoft Access" << TdbType::dbODBC;
    QTest::newRow("stored Oracle") << true << "Oracle" << QString() << TdbType::dbOracle;
    QTest::newRow("stored SQLITE") << true << "SQLITE" << QString() << TdbType::dbSQLite;
    QTest::newRow("ODBC to SQLite") << true << "ODBC"
                                    << "SQLite" << TdbType::dbSQLite;
    QTest::newRow("stored ODBC") << true << "ODBC" << QString() << TdbType::dbODBC;
    // A stored ACCESS is reported as dbOther, not as the dbAccess value that the quoting table
    // below uses.
    QTest::newRow("stored ACCESS") << true << "ACCESS" << QString() << TdbType::dbOther;
    QTest::newRow("nothing known") << true << QString() << QString() << TdbType::dbOther;
}

void TestDbKinds::getDbType()
{
    QFETCH(bool, connected);
    QFETCH(QString, stored);
    QFETCH(QString, dbms);
    QFETCH(TdbType, expected);
    // The tab is fixed at MySQL for all rows. Rows such as "nothing known", which expect dbOther,
    // thereby prove that the tab has no say in GetDbType.
    QCOMPARE(GetDbType(facts(QStringLiteral("MySQL"), connected, stored, dbms)), expected);
}

void TestDbKinds::providerName_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tab MySQL") << "MySQL" << false << QString() << "MySQL";
    QTest::newRow("tab PostgreSQL") << "PostgreSQL" << false << QString() << "PostgreSQL";
    QTest::newRow("tab Oracle") << "Oracle" << false << QString() << "Oracle";
    // The provider name is shorter than the tab text, so the tab text cannot simply be passed
    // through.
    QTest::newRow("tab SQL Server") << "Microsoft SQL Server" << false << QString() << "SQL Server";
    // An empty result means that there is no provider name. QCOMPARE treats null and empty strings
    // as equal, so the rows do not tell the two apart.
    QTest::newRow("tab SQLite, nothing loaded") << "SQLite" << false << QString() << QString();
    QTest::newRow("tab ODBC") << "ODBC" << false << QString() << QString();
    // A loaded project's connections use the project's own kind, whatever the tab shows.
    QTest::newRow("tab MySQL, PostgreSQL loaded") << "MySQL" << true << "PostgreSQL"
                                                  << "PostgreSQL";
    QTest::newRow("tab PostgreSQL, SQLite loaded") << "PostgreSQL" << true << "SQLITE"
                                                   << "SQLite";
    // Once a database is loaded there is no falling back to the tab: ODBC has no provider name, so
    // the result is empty although the tab says MySQL.
    QTest::newRow("tab MySQL, ODBC loaded") << "MySQL" << true << "ODBC" << QString();
    QTest::newRow("tab Oracle, SQL Server loaded") << "Oracle" << true << "Microsoft SQL Server"
                                                   << "SQL Server";
}

void TestDbKinds::providerName()
{
    QFETCH(QString, tab);
    QFETCH(bool, connected);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(GetProviderName(facts(tab, connected, stored)), expected);
}

void TestDbKinds::sqlQuote_data()
{
    QTest::addColumn<TdbType>("type");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // Start and end are separate values because brackets differ at the two ends; for the other
    // quoting kinds both are the same character.
    QTest::newRow("Access") << TdbType::dbAccess << "["
                            << "]";
    QTest::newRow("SQL Server") << TdbType::dbMSSQL << "["
                                << "]";
    QTest::newRow("MySQL") << TdbType::dbMySQL << "`"
                           << "`";
    QTest::newRow("Oracle") << TdbType::dbOracle << "\""
                            << "\"";
    QTest::newRow("PostgreSQL") << TdbType::dbPostgreSQL << "\""
                                << "\"";
    QTest::newRow("SQLite") << TdbType::dbSQLite << "\""
                            << "\"";
    // These last kinds get an empty pair, which QuotedName and UnquotedName take as "leave the
    // name alone".
    QTest::newRow("SQL Server CE") << TdbType::dbMSSQLCE << QString() << QString();
    QTest::newRow("ODBC") << TdbType::dbODBC << QString() << QString();
    QTest::newRow("other") << TdbType::dbOther << QString() << QString();
}

void TestDbKinds::sqlQuote()
{
    QFETCH(TdbType, type);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const QuotePair pair = GetSQLQuote(type);
    QCOMPARE(pair.start, start);
    QCOMPARE(pair.end, end);
}

void TestDbKinds::quoting_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("brackets") << "["
                              << "]"
                              << "Order Details"
                              << "[Order Details]";
    // Only the closing quote is doubled, since only it could end the name early: a]b[c becomes
    // [a]]b[c], with the inner [ untouched.
    QTest::newRow("closing bracket doubled, opening kept") << "["
                                                           << "]"
                                                           << "a]b[c"
                                                           << "[a]]b[c]";
    QTest::newRow("backquote doubled") << "`"
                                       << "`"
                                       << "it`s"
                                       << "`it``s`";
    QTest::newRow("double quote doubled") << "\""
                                          << "\""
                                          << "say \"hi\""
                                          << "\"say \"\"hi\"\"\"";
    // The one-character name is doubled to two and then wrapped, which makes four quote
    // characters. Unquoting has to strip the outer pair before halving the rest.
    QTest::newRow("only quotes") << "\""
                                 << "\""
                                 << "\""
                                 << "\"\"\"\"";
    QTest::newRow("empty name") << "`"
                                << "`" << QString() << "``";
    // With an empty pair nothing is wrapped or doubled, even though the name contains characters
    // that other kinds use as quotes.
    QTest::newRow("no quotes") << QString() << QString() << "a\"b]c"
                               << "a\"b]c";
}

void TestDbKinds::quoting()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    // Each row is used in both directions, so a new row must hold a name that survives the round
    // trip.
    QCOMPARE(QuotedName(name, start, end), quoted);
    QCOMPARE(UnquotedName(quoted, start, end), name);
}

void TestDbKinds::unquotedLeavesOthers_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("name");

    QTest::newRow("starts with the quote only") << "\""
                                                << "\""
                                                << "\"abc";
    QTest::newRow("ends with the quote only") << "["
                                              << "]"
                                              << "abc]";
    QTest::newRow("other quotes") << "["
                                  << "]"
                                  << "\"abc\"";
    // The single character is both the first and the last one, so checking the two ends is not
    // enough; a quoted name needs at least two characters.
    QTest::newRow("lone quote") << "\""
                                << "\""
                                << "\"";
    // Only single-character quotes are recognised, so the text comes back whole although it starts
    // and ends with the given pair.
    QTest::newRow("quote of two characters never matches") << "[["
                                                           << "]]"
                                                           << "[[abc]]";
    QTest::newRow("no quotes") << QString() << QString() << "[abc]";
    QTest::newRow("empty") << "`"
                           << "`" << QString();
}

void TestDbKinds::unquotedLeavesOthers()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, name);
    // The input doubles as the expected value: a name that is not properly quoted must come back
    // unchanged, without partial stripping.
    QCOMPARE(UnquotedName(name, start, end), name);
}

void TestDbKinds::connStrValue_data()
{
    QTest::addColumn<QString>("connStr");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // The keys are deliberately in mixed case, and the Pwd value holds a semicolon to show where a
    // value is cut off.
    const QString c = QStringLiteral("Server=Host1;PORT=3307;uid=Admin;Pwd=Se;cret;Database=Shop");
    QTest::newRow("first item") << c << "Server"
                                << "Host1";
    QTest::newRow("key in another case, value keeps its case") << c << "Port"
                                                               << "3307";
    QTest::newRow("lower-case key") << c << "Uid"
                                    << "Admin";
    // The reader knows no quoting or escaping: Pwd yields "Se", and "cret" is left as an item of
    // its own without an equals sign.
    QTest::newRow("value ends at the next semicolon") << c << "Pwd"
                                                      << "Se";
    QTest::newRow("last item") << c << "Database"
                               << "Shop";
    // A missing key gives an empty string, so a caller cannot tell it from a key with an empty
    // value by this result.
    QTest::newRow("missing") << c << "Charset" << QString();
    // The equals sign must follow the key directly; blanks are not skipped, so "Server =x" does
    // not count as Server.
    QTest::newRow("blank before =") << "Server =x;Port=1"
                                    << "Server" << QString();
    // A key matches only at the start of the string or after a semicolon. A plain search for
    // "Server=" would hit inside MyServer and return "a".
    QTest::newRow("only where an item starts") << "MyServer=a;Server=b"
                                               << "Server"
                                               << "b";
    QTest::newRow("empty string") << QString() << "Server" << QString();
    QTest::newRow("key with a blank") << "Data Source=tns;User Id=u;Password=p"
                                      << "User Id"
                                      << "u";
}

void TestDbKinds::connStrValue()
{
    QFETCH(QString, connStr);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(GetConnStrValue(connStr, key), value);
}

void TestDbKinds::odbcStrings_data()
{
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // The kept string has no password; the live one is the kept string with PWD added at the end.
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("live");

    QTest::newRow("plain") << "Sales"
                           << "ann"
                           << "secret"
                           << "DSN=Sales;UID=ann"
                           << "DSN=Sales;UID=ann;PWD=secret";
    // The PWD item is written even when the password is empty, so the live string still differs
    // from the kept one.
    QTest::newRow("empty password") << "Sales"
                                    << "ann" << QString() << "DSN=Sales;UID=ann"
                                    << "DSN=Sales;UID=ann;PWD=";
    // Braces turn the whole value into one item. Without them, the text after the semicolon would
    // read as a second UID item and could change the user.
    QTest::newRow("semicolon stays inside the password") << "Sales"
                                                         << "ann"
                                                         << "a;UID=root"
                                                         << "DSN=Sales;UID=ann"
                                                         << "DSN=Sales;UID=ann;PWD={a;UID=root}";
    // Inside braces a closing brace would end the value, so it is doubled: x}y becomes {x}}y}. The
    // brace alone is reason enough to quote, with no semicolon present.
    QTest::newRow("closing brace doubled") << "Sales"
                                           << "ann"
                                           << "x}y"
                                           << "DSN=Sales;UID=ann"
                                           << "DSN=Sales;UID=ann;PWD={x}}y}";
    QTest::newRow("both") << "Sales"
                          << "ann"
                          << "p;}w"
                          << "DSN=Sales;UID=ann"
                          << "DSN=Sales;UID=ann;PWD={p;}}w}";
    QTest::newRow("blanks at the ends kept") << "Sales"
                                             << "ann"
                                             << " pw "
                                             << "DSN=Sales;UID=ann"
                                             << "DSN=Sales;UID=ann;PWD={ pw }";
    // The data source and the user follow the same quoting rule as the password, and an equals
    // sign triggers it as well. The harmless password "p" stays bare.
    QTest::newRow("data source and user quoted") << "My;DSN"
                                                 << "a=b"
                                                 << "p"
                                                 << "DSN={My;DSN};UID={a=b}"
                                                 << "DSN={My;DSN};UID={a=b};PWD=p";
    QTest::newRow("no user") << "Sales" << QString() << "p"
                             << "DSN=Sales;UID="
                             << "DSN=Sales;UID=;PWD=p";
}

void TestDbKinds::odbcStrings()
{
    QFETCH(QString, dsn);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, kept);
    QFETCH(QString, live);
    const QString stored = odbcConnectionString(dsn, user);
    QCOMPARE(stored, kept);
    // A string always contains the empty string, hence the exception for an empty password.
    // Passwords in new rows must not occur by chance in the data source or user, or this check
    // fails.
    QVERIFY(password.isEmpty() || !stored.contains(password));
    // The live string is built from the kept one, not from the data source and user again, so
    // quoting already applied there must pass through unchanged.
    QCOMPARE(odbcConnectionStringWithPassword(stored, password), live);
}

void TestDbKinds::loadDbArgumentsInOrder()
{
    TConnectionInfo info;
    // The values number the places in the argument order, so a swapped pair shows up at once.
    // Number 5 is left out because useServerMapPath is a bool and is checked separately; 9 is the
    // port, and 12 and 15 are sid and encoding, which are expected to be empty.
    info.dbName = QStringLiteral("1");
    info.dbType = QStringLiteral("2");
    info.dbPath = QStringLiteral("3");
    info.dbPhyPath = QStringLiteral("4");
    info.dbConnStr = QStringLiteral("6");
    info.dbSchema = QStringLiteral("7");
    info.dbHost = QStringLiteral("8");
    // The port is a number here but text in the arguments, so 3307 has to arrive as "3307".
    info.dbPort = 3307;
    info.dbUID = QStringLiteral("10");
    info.dbPWD = QStringLiteral("11");
    info.dbConnectMethod = QStringLiteral("13");
    info.URL = QStringLiteral("14");
    info.dbSslCaCert = QStringLiteral("16");
    info.dbSslCert = QStringLiteral("17");
    info.dbSslCipherList = QStringLiteral("18");
    info.dbSslKey = QStringLiteral("19");
    info.dbSslMode = QStringLiteral("20");
    // This marker must not turn up in any of the compared arguments; the expected list has no
    // place for it.
    info.dbClientLibrary = QStringLiteral("not passed");
    const LoadDbArguments a = loadDbArguments(info);
    // The list follows the argument order and must stay aligned with the expected numbers below
    // when an argument is added.
    const QStringList texts{a.dbName,  a.dbType,        a.path,   a.phyPath,  a.connStr,
                            a.schema,  a.host,          a.port,   a.uid,      a.pwd,
                            a.sid,     a.method,        a.url,    a.encoding, a.sslCaCert,
                            a.sslCert, a.sslCipherList, a.sslKey, a.sslMode};
    QCOMPARE(texts, (QStringList{"1", "2", "3", "4", "6", "7", "8", "3307", "10", "11", "", "13", "14", "",
                                 "16", "17", "18", "19", "20"}));
    QVERIFY(!a.useServerMapPath);
    // A default-constructed record must give an empty port text, not a written-out number such as
    // "0".
    QCOMPARE(loadDbArguments(TConnectionInfo()).port, QString());
}

// The generated main creates no application object, so code under test must not rely on one. The
// .moc include after it is needed because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_APPLESS_MAIN(TestDbKinds)
#include "tst_dbkinds.moc"
