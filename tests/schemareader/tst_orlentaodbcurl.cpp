// LoadDb and GetTable through COM for the two ways that do not use the data
// module's own connection: data sources read through ODBC (any server type
// without a reader of its own) on the SQLite, MariaDB and PostgreSQL ODBC
// drivers, and the remote schema script (the method "URL") against a script
// server of the test's own on loopback, with its HTTP tunnel page.

#include "odbcsources.h"
#include "orlentatestsupport.h"
#include "schemascriptserver.h"

#include "platform/com/com.h"
#include "schemareader/orlenta_tlb.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

namespace {

QString stringOf(IvySQL* reader, HRESULT (IvySQL::*getter)(BSTR*))
{
    BSTR text = nullptr;
    if (FAILED((reader->*getter)(&text)))
        return QStringLiteral("<failed>");
    return com::BStr::adopt(text).toQString();
}

QString errorOf(IvySQL* reader)
{
    return stringOf(reader, &IvySQL::get_Error);
}

// "name TYPE" of every entry of the table list, in list order.
QStringList listedOf(IvySQL* reader)
{
    std::int32_t count = 0;
    reader->get_TableCount(&count);
    QStringList listed;
    for (std::int32_t i = 0; i < count; ++i) {
        BSTR name = nullptr, type = nullptr;
        reader->TableName(i, &name);
        reader->TableType(i, &type);
        listed << com::BStr::adopt(name).toQString() + QLatin1Char(' ') + com::BStr::adopt(type).toQString();
    }
    return listed;
}

com::ComPtr<IDispatch> getTable(IvySQL* reader, const QString& name, HRESULT* hr = nullptr)
{
    com::ComPtr<IDispatch> result;
    const HRESULT called = reader->GetTable(name.isNull() ? nullptr : com::BStr(name).get(), result.put());
    if (hr)
        *hr = called;
    return result;
}

QString textOf(IDispatch* object, const char* property)
{
    if (!object)
        return QStringLiteral("<none>");
    return com::getProperty(object, QString::fromLatin1(property)).toQString();
}

QList<com::ComPtr<IDispatch>> itemsOf(IDispatch* collection)
{
    QList<com::ComPtr<IDispatch>> items;
    const int count = collection ? com::getProperty(collection, QStringLiteral("Count")).toInt() : 0;
    for (int i = 0; i < count; ++i) {
        const com::Variant item = com::call(collection, QStringLiteral("Item"), {com::Variant(i)});
        items << com::ComPtr<IDispatch>(item.dispatch());
    }
    return items;
}

QList<com::ComPtr<IDispatch>> fieldsOf(IDispatch* table)
{
    if (!table)
        return {};
    const com::Variant fields = com::getProperty(table, QStringLiteral("Fields"));
    return itemsOf(fields.dispatch());
}

// "name|type|schema|key list|column,column,..."
QString summaryOf(IDispatch* table)
{
    QStringList names;
    for (const auto& field : fieldsOf(table))
        names << textOf(field.get(), "Name");
    return QStringList{textOf(table, "Name"), textOf(table, "TableType"), textOf(table, "Schema"),
                       textOf(table, "PKField"), names.join(QLatin1Char(','))}
        .join(QLatin1Char('|'));
}

QStringList sortedSummaries(IDispatch* tables)
{
    QStringList summaries;
    for (const auto& table : itemsOf(tables))
        summaries << summaryOf(table.get());
    summaries.sort();
    return summaries;
}

com::ComPtr<IDispatch> tableNamed(IDispatch* tables, const QString& name)
{
    for (const auto& table : itemsOf(tables)) {
        if (textOf(table.get(), "Name") == name)
            return table;
    }
    return {};
}

com::ComPtr<IDispatch> fieldNamed(IDispatch* table, const QString& name)
{
    for (const auto& field : fieldsOf(table)) {
        if (textOf(field.get(), "Name") == name)
            return field;
    }
    return {};
}

// The flags of a column as "required readOnly autoIncrement unique primaryKey
// updatable" (1 or 0 each; updatable is the attribute bit 4).
QString flagsOf(IDispatch* field)
{
    if (!field)
        return QStringLiteral("<no field>");
    QStringList flags;
    for (const char* property : {"Required", "ReadOnly", "AutoIncrement", "Unique", "IsPrimaryKey"})
        flags << (com::getProperty(field, QString::fromLatin1(property)).toBool() ? QStringLiteral("1")
                                                                                  : QStringLiteral("0"));
    const int attributes = com::getProperty(field, QStringLiteral("ADOAttributes")).toInt();
    flags << ((attributes & 4) ? QStringLiteral("1") : QStringLiteral("0"));
    return flags.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------- ODBC

// A table with an auto-increment key, a required unique column and a
// two-column unique constraint; a table whose two-column key names hold
// blanks; a view.
QStringList shopTables(OdbcSourceKind kind)
{
    return adaptDdl(
        kind, {QStringLiteral("CREATE TABLE «order items» («Order Id» %1, «code» VARCHAR(20) NOT NULL "
                              "UNIQUE, «a» INT, «b» INT, «note» VARCHAR(40), UNIQUE («a», «b»))")
                   .arg(autoKeyType(kind)),
               QStringLiteral("CREATE TABLE «line keys» («Order Id» INT NOT NULL, «Line No» INT NOT "
                              "NULL, «qty» INT, PRIMARY KEY («Order Id», «Line No»))"),
               QStringLiteral("CREATE VIEW «open orders» AS SELECT «code», «note» FROM «order items»")});
}

// A same-named table in another schema (PostgreSQL) or database (MariaDB).
QStringList decoyTable(OdbcSourceKind kind, const QString& container)
{
    return adaptDdl(kind, {QStringLiteral("CREATE TABLE %1.«order items» («Order Id» INT, «code» VARCHAR(5) "
                                          "UNIQUE, «elsewhere» INT)")
                               .arg(data::quoteIdentifier(scratchKind(kind), container))});
}

HRESULT loadOdbc(IvySQL* reader, const QString& serverType, const QString& connectionString,
                 const QString& database, const QString& schema = {})
{
    reader->put_ServerType(com::BStr(serverType).get());
    reader->put_Schema(com::BStr(schema).get());
    return reader->LoadDb(com::BStr(connectionString).get(), com::BStr(database).get(), nullptr, nullptr, 0,
                          com::BStr("Direct").get(), nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------- remote script

HRESULT loadThroughUrl(IvySQL* reader, const QString& serverType, const QString& url, const QString& database,
                       const QString& password)
{
    reader->put_ServerType(com::BStr(serverType).get());
    return reader->LoadDb(com::BStr("db1").get(), com::BStr(database).get(), com::BStr("app").get(),
                          com::BStr(password).get(), 3306, com::BStr("url").get(), com::BStr(url).get(),
                          com::BStr("utf8").get(), nullptr);
}

// A loopback port that nothing listens on.
quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestOrlentaOdbcUrl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void odbcTablesAndColumns_data();
    void odbcTablesAndColumns();
    void odbcSchemaFilter();
    void odbcWithoutDatabaseName();
    void odbcRefusedLogin_data();
    void odbcRefusedLogin();
    void odbcUnknownSource();

    void scriptListAndTables();
    void scriptDatabaseList();
    void scriptRefusedConnection_data();
    void scriptRefusedConnection();
    void tunnelPage_data();
    void tunnelPage();

private:
    std::optional<com::ApartmentScope> m_apartment;
};

void TestOrlentaOdbcUrl::initTestCase()
{
    m_apartment.emplace();
    QVERIFY(SUCCEEDED(m_apartment->result()));
    REGISTER_ORLENTA();
}

void TestOrlentaOdbcUrl::cleanupTestCase()
{
    m_apartment.reset();
}

void TestOrlentaOdbcUrl::odbcTablesAndColumns_data()
{
    QTest::addColumn<OdbcSourceKind>("kind");
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("schema");
    // What the driver's catalogue says of the auto-increment key's nullability.
    QTest::addColumn<bool>("keyRequired");
    // Server types without a reader of their own all go through ODBC.
    QTest::newRow("SQLite driver") << OdbcSourceKind::Sqlite << "ODBC" << QString() << false;
    QTest::newRow("MariaDB driver") << OdbcSourceKind::MariaDb << "Microsoft Access" << QString() << false;
    QTest::newRow("PostgreSQL driver") << OdbcSourceKind::PostgreSql << "Generic ODBC"
                                       << "public" << true;
}

void TestOrlentaOdbcUrl::odbcTablesAndColumns()
{
    QFETCH(OdbcSourceKind, kind);
    QFETCH(QString, serverType);
    QFETCH(QString, schema);
    QFETCH(bool, keyRequired);
    REQUIRE_ODBC_SOURCE(kind);
    ScratchDatabase database(scratchKind(kind), serverFor(kind));
    database.run(shopTables(kind));
    // The connection's own database only: a MariaDB data source sees the others too.
    std::unique_ptr<ScratchDatabase> elsewhere;
    if (kind == OdbcSourceKind::MariaDb) {
        elsewhere = std::make_unique<ScratchDatabase>(scratchKind(kind), serverFor(kind));
        elsewhere->run(decoyTable(kind, elsewhere->name()));
    }

    const auto reader = CovySQL::Create();
    QCOMPARE(loadOdbc(reader.get(), serverType, adoConnectionString(kind, database), database.name()), S_OK);
    QCOMPARE(errorOf(reader.get()), QString());
    QStringList listed = listedOf(reader.get());
    listed.removeAll(QStringLiteral("sqlite_sequence TABLE"));
    listed.sort();
    QCOMPARE(listed, QStringList({"line keys TABLE", "open orders VIEW", "order items TABLE"}));
    QCOMPARE(stringOf(reader.get(), &IvySQL::get_DbQuote), QString());
    QCOMPARE(stringOf(reader.get(), &IvySQL::get_DatabaseNames), QString());
    bool numeric = false;
    stringOf(reader.get(), &IvySQL::get_ServerVersion).toInt(&numeric);
    QVERIFY(numeric);

    // Every table; key lists quote names with blanks; a view has no key.
    const com::ComPtr<IDispatch> all = getTable(reader.get(), {});
    QVERIFY(all);
    QCOMPARE(errorOf(reader.get()), QString());
    QStringList summaries = sortedSummaries(all.get());
    summaries.removeIf([](const QString& s) { return s.startsWith(QLatin1String("sqlite_sequence|")); });
    QCOMPARE(
        summaries,
        QStringList(
            {QStringLiteral("line keys|TABLE|%1|\"Order Id\",\"Line No\"|Order Id,Line No,qty").arg(schema),
             QStringLiteral("open orders|VIEW|%1||code,note").arg(schema),
             QStringLiteral("order items|TABLE|%1|\"Order Id\"|Order Id,code,a,b,note").arg(schema)}));

    const com::ComPtr<IDispatch> items = tableNamed(all.get(), QStringLiteral("order items"));
    // required readOnly autoIncrement unique primaryKey updatable
    QCOMPARE(flagsOf(fieldNamed(items.get(), QStringLiteral("Order Id")).get()),
             QStringLiteral("%1 1 1 1 1 0").arg(keyRequired ? 1 : 0));
    QCOMPARE(flagsOf(fieldNamed(items.get(), QStringLiteral("code")).get()), QStringLiteral("1 0 0 1 0 1"));
    // Columns of a two-column unique constraint are not unique each.
    for (const char* name : {"a", "b", "note"})
        QCOMPARE(flagsOf(fieldNamed(items.get(), QString::fromLatin1(name)).get()),
                 QStringLiteral("0 0 0 0 0 1"));

    // One table by its name with a blank: the key columns are required, neither unique.
    const com::ComPtr<IDispatch> one = getTable(reader.get(), QStringLiteral("line keys"));
    QCOMPARE(errorOf(reader.get()), QString());
    const auto lines = itemsOf(one.get());
    QCOMPARE(lines.size(), 1);
    for (const char* name : {"Order Id", "Line No"})
        QCOMPARE(flagsOf(fieldNamed(lines.first().get(), QString::fromLatin1(name)).get()),
                 QStringLiteral("1 0 0 0 1 1"));
    QCOMPARE(flagsOf(fieldNamed(lines.first().get(), QStringLiteral("qty")).get()),
             QStringLiteral("0 0 0 0 0 1"));

    // A custom statement on the same connection: no key, nothing required.
    const QString orders = data::quoteIdentifier(scratchKind(kind), QStringLiteral("order items"));
    com::ComPtr<IDispatch> custom;
    QCOMPARE(reader->GetView(com::BStr("cv").get(),
                             com::BStr(QStringLiteral("SELECT %1, code FROM %2")
                                           .arg(data::quoteIdentifier(scratchKind(kind), "Order Id"), orders))
                                 .get(),
                             custom.put()),
             S_OK);
    QVERIFY2(custom, qPrintable(errorOf(reader.get())));
    // Its schema is the Schema property's, which GetTable left as the caller set it.
    QCOMPARE(summaryOf(custom.get()), QStringLiteral("cv|CUSTOMVIEW|||Order Id,code"));
    for (const auto& field : fieldsOf(custom.get()))
        QVERIFY(!com::getProperty(field.get(), QStringLiteral("Required")).toBool());
}

void TestOrlentaOdbcUrl::odbcSchemaFilter()
{
    const OdbcSourceKind kind = OdbcSourceKind::PostgreSql;
    REQUIRE_ODBC_SOURCE(kind);
    ScratchDatabase database(scratchKind(kind), serverFor(kind));
    database.run(shopTables(kind));
    database.run({QStringLiteral("CREATE SCHEMA \"other side\"")});
    database.run(decoyTable(kind, QStringLiteral("other side")));
    const QString connection = adoConnectionString(kind, database);
    const auto reader = CovySQL::Create();

    // No schema: both schemas, each table with its own.
    QCOMPARE(loadOdbc(reader.get(), QStringLiteral("ODBC"), connection, database.name()), S_OK);
    QCOMPARE(errorOf(reader.get()), QString());
    QCOMPARE(listedOf(reader.get()).count(QStringLiteral("order items TABLE")), 2);

    // One schema: its tables only, and GetTable reads the table of that schema.
    QCOMPARE(loadOdbc(reader.get(), QStringLiteral("ODBC"), connection, database.name(),
                      QStringLiteral("other side")),
             S_OK);
    QCOMPARE(errorOf(reader.get()), QString());
    QCOMPARE(listedOf(reader.get()), QStringList{"order items TABLE"});
    const com::ComPtr<IDispatch> tables = getTable(reader.get(), QStringLiteral("order items"));
    QCOMPARE(errorOf(reader.get()), QString());
    QCOMPARE(sortedSummaries(tables.get()),
             QStringList{"order items|TABLE|other side||Order Id,code,elsewhere"});
    const auto decoy = itemsOf(tables.get()).value(0);
    QCOMPARE(flagsOf(fieldNamed(decoy.get(), QStringLiteral("code")).get()), QStringLiteral("0 0 0 1 0 1"));
    QCOMPARE(flagsOf(fieldNamed(decoy.get(), QStringLiteral("Order Id")).get()),
             QStringLiteral("0 0 0 0 0 1"));
    QCOMPARE(stringOf(reader.get(), &IvySQL::get_Schema), QStringLiteral("other side"));

    // A schema that holds nothing lists nothing.
    QCOMPARE(
        loadOdbc(reader.get(), QStringLiteral("ODBC"), connection, database.name(), QStringLiteral("Public")),
        S_OK);
    QCOMPARE(errorOf(reader.get()), QString());
    QCOMPARE(listedOf(reader.get()), QStringList());
}

void TestOrlentaOdbcUrl::odbcWithoutDatabaseName()
{
    const OdbcSourceKind kind = OdbcSourceKind::Sqlite;
    REQUIRE_ODBC_SOURCE(kind);
    ScratchDatabase database(scratchKind(kind), serverFor(kind));
    database.run(shopTables(kind));
    const auto reader = CovySQL::Create();

    // The ODBC kind has no database list: a blank name connects and lists nothing.
    QCOMPARE(loadOdbc(reader.get(), QStringLiteral("ODBC"), adoConnectionString(kind, database),
                      QStringLiteral("  ")),
             S_OK);
    QCOMPARE(errorOf(reader.get()), QString());
    QCOMPARE(listedOf(reader.get()), QStringList());
    QCOMPARE(stringOf(reader.get(), &IvySQL::get_DatabaseNames), QString());
}

void TestOrlentaOdbcUrl::odbcRefusedLogin_data()
{
    QTest::addColumn<OdbcSourceKind>("kind");
    QTest::newRow("MariaDB driver") << OdbcSourceKind::MariaDb;
    QTest::newRow("PostgreSQL driver") << OdbcSourceKind::PostgreSql;
}

void TestOrlentaOdbcUrl::odbcRefusedLogin()
{
    QFETCH(OdbcSourceKind, kind);
    REQUIRE_ODBC_SOURCE(kind);
    const TestServer server = serverFor(kind);
    const QString wrong = QStringLiteral("Wr0ng-%1").arg(server.password);
    const QString connection =
        kind == OdbcSourceKind::MariaDb
            ? QStringLiteral("Provider=MSDASQL.1;Data Source=%1;User ID=%2;Password=%3;Initial Catalog=%4")
                  .arg(mariaDbDsnName(), server.user, wrong, server.database)
            : QStringLiteral("DSN=%1;UID=%2;PWD=%3;Database=%4")
                  .arg(postgresDsnName(), server.user, wrong, server.database);
    const auto reader = CovySQL::Create();

    QCOMPARE(loadOdbc(reader.get(), QStringLiteral("ODBC"), connection, server.database), S_OK);
    const QString error = errorOf(reader.get());
    QVERIFY(!error.isEmpty());
    QCOMPARE(error, error.trimmed());
    QVERIFY2(!error.contains(wrong), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("PWD="), Qt::CaseInsensitive), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("Password="), Qt::CaseInsensitive), qPrintable(error));
    QCOMPARE(listedOf(reader.get()), QStringList());
}

void TestOrlentaOdbcUrl::odbcUnknownSource()
{
    TAVRIN_REQUIRE_ODBC();
    const auto reader = CovySQL::Create();
    for (const QString& connection : {QStringLiteral("DSN=NoSuchSource;UID=ann;PWD=Secr3t"),
                                      QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=shop.mdb;"
                                                     "Jet OLEDB:Database Password=Secr3t")}) {
        QCOMPARE(
            loadOdbc(reader.get(), QStringLiteral("Microsoft Access"), connection, QStringLiteral("shop")),
            S_OK);
        const QString error = errorOf(reader.get());
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(QLatin1String("Secr3t")), qPrintable(error));
        QVERIFY2(!error.contains(connection), qPrintable(error));
        QCOMPARE(listedOf(reader.get()), QStringList());
        QCOMPARE(stringOf(reader.get(), &IvySQL::get_DbQuote), QString());
    }
}

void TestOrlentaOdbcUrl::scriptListAndTables()
{
    ScriptServer script;
    QVERIFY(script.listen());
    const auto reader = CovySQL::Create();

    QCOMPARE(loadThroughUrl(reader.get(), QStringLiteral("MySQL"), QLatin1String("  ") + script.url() + "\t",
                            QStringLiteral("shop"), QStringLiteral("p&ss+w=rd")),
             S_OK);
    QCOMPARE(errorOf(reader.get()), QString());
    // The probe first (the URL alone), then the list request.
    QCOMPARE(script.targets,
             QStringList({"/schema.php", "/schema.php?dbtype=mysql&host=db1&user=app&password=p%26ss%2Bw=rd"
                                         "&port=3306&encoding=utf8&quotechr=%60&db=shop&cmd=test"}));
    QCOMPARE(listedOf(reader.get()), QStringList({"orders TABLE", "recent VIEW"}));
    QCOMPARE(stringOf(reader.get(), &IvySQL::get_ServerVersion), QStringLiteral("80031"));
    QCOMPARE(stringOf(reader.get(), &IvySQL::get_DbQuote), QStringLiteral("`"));
    QCOMPARE(stringOf(reader.get(), &IvySQL::get_DatabaseNames), QString());

    // Every table with its columns through the script.
    script.targets.clear();
    const com::ComPtr<IDispatch> all = getTable(reader.get(), {});
    QVERIFY(all);
    QCOMPARE(errorOf(reader.get()), QString());
    QCOMPARE(script.targets.size(), 1);
    QVERIFY2(script.targets.first().endsWith(QLatin1String("&db=shop&cmd=tbl")),
             qPrintable(script.targets.first()));
    QCOMPARE(sortedSummaries(all.get()),
             QStringList({"orders|BASE TABLE||id|id,code,note", "recent|VIEW|||id"}));
    const com::ComPtr<IDispatch> orders = tableNamed(all.get(), QStringLiteral("orders"));
    // required readOnly autoIncrement unique primaryKey updatable
    QCOMPARE(flagsOf(fieldNamed(orders.get(), QStringLiteral("id")).get()), QStringLiteral("0 1 1 1 1 0"));
    QCOMPARE(flagsOf(fieldNamed(orders.get(), QStringLiteral("code")).get()), QStringLiteral("1 0 0 1 0 1"));
    QCOMPARE(flagsOf(fieldNamed(orders.get(), QStringLiteral("note")).get()), QStringLiteral("0 0 0 0 0 1"));
    // A column whose base table is empty is read-only, and so not required.
    const com::ComPtr<IDispatch> one = getTable(reader.get(), QStringLiteral("recent"));
    QCOMPARE(sortedSummaries(one.get()), QStringList{"recent|VIEW|||id"});
    QCOMPARE(flagsOf(fieldNamed(itemsOf(one.get()).value(0).get(), QStringLiteral("id")).get()),
             QStringLiteral("0 1 0 0 0 0"));

    // Kinds other than MySQL and PostgreSQL send no probe.
    script.targets.clear();
    QCOMPARE(loadThroughUrl(reader.get(), QStringLiteral("Microsoft SQL Server"), script.url(),
                            QStringLiteral("shop"), QString()),
             S_OK);
    QCOMPARE(errorOf(reader.get()), QString());
    QCOMPARE(script.targets.size(), 1);
    QVERIFY2(script.targets.first().startsWith(QLatin1String("/schema.php?dbtype=microsoft%20sql%20server&")),
             qPrintable(script.targets.first()));
    QCOMPARE(listedOf(reader.get()), QStringList({"orders TABLE", "recent VIEW"}));
}

void TestOrlentaOdbcUrl::scriptDatabaseList()
{
    ScriptServer script;
    QVERIFY(script.listen());
    const auto reader = CovySQL::Create();

    QCOMPARE(loadThroughUrl(reader.get(), QStringLiteral("PostgreSQL"), script.url(), QStringLiteral(" "),
                            QString()),
             S_OK);
    QCOMPARE(errorOf(reader.get()), QString());
    QCOMPARE(script.targets.size(), 2);
    QVERIFY2(script.targets.last().endsWith(QLatin1String("&quotechr=%22&cmd=db")),
             qPrintable(script.targets.last()));
    QCOMPARE(stringOf(reader.get(), &IvySQL::get_DatabaseNames), QStringLiteral("shop\r\narchive\r\n"));
    QCOMPARE(listedOf(reader.get()), QStringList());
}

void TestOrlentaOdbcUrl::scriptRefusedConnection_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::newRow("with the probe") << "MySQL";
    QTest::newRow("without the probe") << "SQLite";
}

void TestOrlentaOdbcUrl::scriptRefusedConnection()
{
    QFETCH(QString, serverType);
    const quint16 port = closedPort();
    QVERIFY(port != 0);
    const QString url = QStringLiteral("http://webuser:UrlSecr3t@127.0.0.1:%1/schema.php").arg(port);
    const auto reader = CovySQL::Create();

    QCOMPARE(
        loadThroughUrl(reader.get(), serverType, url, QStringLiteral("shop"), QStringLiteral("DbSecr3t")),
        S_OK);
    const QString error = errorOf(reader.get());
    QVERIFY(!error.isEmpty());
    for (const char* secret : {"DbSecr3t", "UrlSecr3t", "webuser", "password="})
        QVERIFY2(!error.contains(QLatin1String(secret)), qPrintable(error));
    QCOMPARE(listedOf(reader.get()), QStringList());
    QCOMPARE(stringOf(reader.get(), &IvySQL::get_DatabaseNames), QString());

    // GetTable asks the script again, fails the same way and returns nothing.
    HRESULT hr = E_FAIL;
    QVERIFY(!getTable(reader.get(), {}, &hr));
    QCOMPARE(hr, S_OK);
    QVERIFY(!errorOf(reader.get()).isEmpty());
    QVERIFY(!errorOf(reader.get()).contains(QLatin1String("DbSecr3t")));
}

void TestOrlentaOdbcUrl::tunnelPage_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<bool>("direct");
    QTest::newRow("MySQL") << "MySQL" << true;
    QTest::newRow("PostgreSQL") << "PostgreSQL" << true;
    // Other kinds never probe: the tunnel page is the list request's reply.
    QTest::newRow("SQLite") << "SQLite" << false;
}

void TestOrlentaOdbcUrl::tunnelPage()
{
    QFETCH(QString, serverType);
    QFETCH(bool, direct);
    ScriptServer script;
    script.tunnel = true;
    QVERIFY(script.listen());
    const auto reader = CovySQL::Create();

    QCOMPARE(loadThroughUrl(reader.get(), serverType, script.url(), QStringLiteral("shop"),
                            QStringLiteral("DbSecr3t")),
             S_OK);
    const QString error = errorOf(reader.get());
    QCOMPARE(listedOf(reader.get()), QStringList());
    QCOMPARE(script.targets.size(), 1);
    if (direct) {
        // Only the probe went out; the direct reader connects through the
        // tunnel, which this system's data layer cannot do.
        QCOMPARE(script.targets.first(), QStringLiteral("/schema.php"));
        QVERIFY2(error.contains(QLatin1String("HTTP tunnel")), qPrintable(error));
    } else {
        QVERIFY(script.targets.first().contains(QLatin1String("&cmd=test")));
        // The page's title is the message.
        QCOMPARE(error, QStringLiteral("HttpTunnel"));
    }
    QVERIFY(!error.contains(QLatin1String("DbSecr3t")));

    // GetTable goes direct after the switch (no request; the list is empty),
    // and through the script otherwise.
    HRESULT hr = E_FAIL;
    const com::ComPtr<IDispatch> tables = getTable(reader.get(), {}, &hr);
    QCOMPARE(hr, S_OK);
    if (direct) {
        QVERIFY(tables);
        QCOMPARE(itemsOf(tables.get()).size(), 0);
        QCOMPARE(script.targets.size(), 1);
    } else {
        QVERIFY(!tables);
        QCOMPARE(script.targets.size(), 2);
        QVERIFY(script.targets.last().contains(QLatin1String("&cmd=tbl")));
    }
}

QTEST_GUILESS_MAIN(TestOrlentaOdbcUrl)
#include "tst_orlentaodbcurl.moc"
