// The engine's schema members over a schema reader of the test's own (a database in memory whose
// tables the test changes between calls): the reader's arguments per kind, the settings of new
// objects and fields, and what checking and synchronising find, change and keep.

#include "enginetestsupport.h"

#include "fen.h"
#include "fixturebuilder.h"
#include "schemaloader.h"
#include "schemasync.h"

#include <QtTest>

#include <map>

using namespace qelvo;

namespace {

// What the fake reader reads: a table list and the columns of each table.
struct FakeDatabase
{
    // Objects appear in the project in this order. The list is kept apart from the tables map, so
    // a name can be listed and still fail to be read.
    QList<SchemaEntry> listed;
    // Keyed by the exact name. The map's order is case-sensitive, so 'orders' and 'Orders' can
    // both be held, which namesDifferingInCaseOnlyKeepTheFirst needs.
    std::map<QString, SchemaTable> tables;
    // Names that stay in the list but whose columns FakeSource::read refuses to give, to play a
    // table the login can see and not describe.
    QSet<QString> unreadable;
    // When not empty, the next open fails with this text; clearing it makes the database reachable
    // again.
    QString openError;
    QStringList databases;
    // Counts calls of open, failed ones included, so a test can tell a reused connection from a
    // new one.
    int opens = 0;
    ReaderArguments lastArguments;

    // Writes name and type to both the list and the map. A test that later changes a type by hand
    // has to change both places, as the row "view became a table" does.
    void add(const SchemaTable& table)
    {
        listed.append({table.name, table.type});
        tables[table.name] = table;
    }
    // Takes the object out of the list and the map together. Leaving it in the list would make it
    // an unreadable table instead of a missing one.
    void remove(const QString& name)
    {
        listed.removeIf([&](const SchemaEntry& entry) { return entry.name == name; });
        tables.erase(name);
    }
    // Gives a reference into the map, so changes through it are what the next read returns. at()
    // throws for an unknown name, so a typing error in a test does not quietly create an empty
    // table.
    SchemaTable& table(const QString& name) { return tables.at(name); }
};

// Holds the database by shared pointer: the test goes on changing it while the engine owns the
// source, and neither has to outlive the other.
class FakeSource : public SchemaSource
{
public:
    explicit FakeSource(std::shared_ptr<FakeDatabase> database) : m_database(std::move(database)) {}

    // Records the call before deciding on success, so a failed attempt is counted too and its
    // arguments can be inspected. The second argument has no effect here.
    bool open(const ReaderArguments& arguments, qint32) override
    {
        ++m_database->opens;
        m_database->lastArguments = arguments;
        m_error = m_database->openError;
        // The list is copied at this moment, as a real reader would take it once per connection. A
        // table added afterwards is unknown to this source until open is called again;
        // onDemandLoadingKeepsItsConnection relies on that.
        m_listed = m_database->listed;
        return m_error.isEmpty();
    }
    QList<SchemaEntry> tables() const override { return m_listed; }
    QStringList databaseNames() const override { return m_database->databases; }
    // An empty name reads all listed objects, another name just the one. The optional is filled
    // even when tables fail: the readable ones are returned and the failures are told through
    // error(). A name absent from the list gives an empty vector and no error text.
    std::optional<std::vector<SchemaTable>> read(const QString& name) override
    {
        m_error.clear();
        std::vector<SchemaTable> result;
        QStringList failed;
        for (const SchemaEntry& entry : m_listed) {
            if (!name.isEmpty() && entry.name != name)
                continue;
            // Columns come from the shared database as it is now, unlike the list copied by open.
            // A table that was removed since then is therefore still listed and reported as
            // unreadable.
            const auto found = m_database->tables.find(entry.name);
            if (found == m_database->tables.end() || m_database->unreadable.contains(entry.name))
                failed.append(entry.name + QStringLiteral(": cannot be read"));
            else
                result.push_back(found->second);
        }
        // One line per failed table; with no failure the join is empty and so is the error.
        m_error = failed.join(QStringLiteral("\r\n"));
        return result;
    }
    // Fails for any statement, so custom views in these tests get no columns from the reader.
    std::optional<SchemaTable> readView(const QString& name, const QString&) override
    {
        m_error = QStringLiteral("%1: statements are not described here").arg(name);
        return std::nullopt;
    }
    QString error() const override { return m_error; }
    // Just the opening quote is given. loadSetsUpTheDatabase expects "]" as the closing one, so
    // the engine has to derive it.
    QString quote() const override { return QStringLiteral("["); }
    QString serverVersion() const override { return QStringLiteral("150002"); }

private:
    std::shared_ptr<FakeDatabase> m_database;
    QList<SchemaEntry> m_listed;
    QString m_error;
};

// An ordinary, writable, optional column. The native type repeats the ADO type, and the size stays
// 0 for types that have no useful length.
SchemaField column(const QString& name, int adoType, const QString& typeName, int size = 0)
{
    SchemaField field;
    field.name = name;
    field.adoType = adoType;
    field.nativeType = adoType;
    field.typeName = typeName;
    field.size = size;
    // Gives 100, different from the 0 of keyColumn, so the check of FldAttribute can tell a copied
    // value from a default one.
    field.adoAttributes = 4 | 96;
    return field;
}

// The automatic key column: it is required and unique but also read-only, the combination that
// makes a new field neither addable nor editable.
SchemaField keyColumn(const QString& name)
{
    SchemaField field = column(name, 3, QStringLiteral("int"), 4);
    field.primaryKey = true;
    field.autoIncrement = true;
    field.readOnly = true;
    field.required = true;
    field.unique = true;
    field.adoAttributes = 0;
    return field;
}

// The field order matters to the tests: index 0 is the key 'id' and index 1 is 'name', which
// alterations reach as fields[1] or drop with pop_back.
SchemaTable shopTable(const QString& name)
{
    return {name,
            QStringLiteral("TABLE"),
            QStringLiteral("dbo"),
            {keyColumn(QStringLiteral("id")),
             column(QStringLiteral("name"), 202, QStringLiteral("nvarchar"), 50)}};
}

// An engine wired to its own fake database, with a project but nothing loaded yet. Tests may
// change the database before calling load, to decide what the first load sees.
struct Engine
{
    std::shared_ptr<FakeDatabase> database = std::make_shared<FakeDatabase>();
    FEN fen;

    Engine()
    {
        // The lambda takes its own copy of the shared pointer, so sources made by the engine stay
        // valid whatever happens to this struct. The member initialisers have already run, so the
        // pointer is set by now.
        fen.setSchemaSourceFactory([db = database] { return std::make_unique<FakeSource>(db); });
        // The order of these three is relied upon: 'sales' is listed[2] in the row that turns the
        // view into a table, and objects() is compared as an ordered list.
        database->add(shopTable(QStringLiteral("customers")));
        database->add(shopTable(QStringLiteral("orders")));
        database->add({QStringLiteral("sales"),
                       QStringLiteral("VIEW"),
                       QStringLiteral("dbo"),
                       {column(QStringLiteral("total"), 131, QStringLiteral("decimal"), 18)}});
        // LoadDB works on a project, so one is added here. Its name comes back in the heading of
        // the synchronisation report.
        fen.AddProj(QStringLiteral("Fake shop"));
    }

    // The host is the one setting tests vary; the others are fixed so that loadSetsUpTheDatabase
    // can look for them in the project and in the reader's arguments.
    bool load(const QString& host = QStringLiteral("server"))
    {
        return fen.LoadDB(QStringLiteral("shop"), QStringLiteral("Microsoft SQL Server"), {}, {}, false, {},
                          QStringLiteral("dbo"), host, {}, QStringLiteral("sa"), QStringLiteral("secret"), {},
                          {}, {}, {}, {}, {}, {}, {}, {});
    }
    std::shared_ptr<FENDatabase> db() const { return fen.Project()->DB(); }
    std::shared_ptr<FENTable> table(const QString& name) const { return db()->TableItem(name); }
    // Name and type of the project's objects in project order, for example "customers TABLE", so
    // one comparison covers presence, kind, spelling and place.
    QStringList objects() const
    {
        QStringList list;
        for (const auto& table : db()->Tables()->items())
            list.append(table->TblName() + u' ' + table->TblType());
        return list;
    }
    // Field names in project order, custom fields included. The table has to exist in the project,
    // since the result of the lookup is used unchecked.
    QStringList fields(const QString& name) const
    {
        QStringList list;
        for (const auto& field : table(name)->Fields()->items())
            list.append(field->FldName());
        return list;
    }
};

// Gives an empty string when the file cannot be opened, including an empty path, so a test that
// looks for a line in a report then fails at that check.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Saves the project and returns the file's content, empty when saving or reading fails. Comparing
// two such results shows a change in anything that is saved, not just in the members a test thinks
// of.
QByteArray savedBytes(FEN& fen, const QString& name)
{
    const QString file = enginetest::scratchFolder() + u'/' + name;
    if (!fen.Save(file))
        return {};
    QFile saved(file);
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

} // namespace

// QTest columns need these types known to Qt's meta-type system. The macro specialises a Qt
// template and so has to stand at global scope, after the unnamed namespace that defines
// FakeDatabase.
Q_DECLARE_METATYPE(qelvo::ConnectionValues)
Q_DECLARE_METATYPE(qelvo::SchemaField)
Q_DECLARE_METATYPE(std::function<void(FakeDatabase&)>)

class TestSchemaSync : public QObject
{
    Q_OBJECT

private slots:
    void readerArguments_data()
    {
        QTest::addColumn<ConnectionValues>("values");
        // False asks for arguments to list the server's databases, where no database may be named
        // yet.
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<QStringList>("expected"); // host, database, port, schema, ssl mode

        ConnectionValues mysql;
        mysql.dbType = QStringLiteral("MySQL");
        // The blanks around name and host are expected to be gone in the arguments. The port is
        // left empty, so the usual one, 3306, is filled in.
        mysql.dbName = QStringLiteral(" shop ");
        mysql.host = QStringLiteral(" db.local ");
        mysql.sslMode = QStringLiteral("Required");
        QTest::newRow("MySQL, usual port")
            << mysql << true << QStringList{"db.local", "shop", "3306", "", "Required"};
        // The rows above keep their own copy of the values, so the same variable can be altered
        // for the next row. The port holds a letter 'o', is no number, and falls back to 3306
        // instead of 0.
        mysql.port = QStringLiteral("33o6");
        QTest::newRow("MySQL, port not a number")
            << mysql << true << QStringList{"db.local", "shop", "3306", "", "Required"};
        // The name is still set in the values; the flag alone empties it in the arguments.
        QTest::newRow("MySQL, databases of the server")
            << mysql << false << QStringList{"db.local", "", "3306", "", "Required"};

        ConnectionValues pg;
        pg.dbType = QStringLiteral("PostgreSQL");
        pg.dbName = QStringLiteral("shop");
        pg.host = QStringLiteral("pg");
        pg.port = QStringLiteral("6432");
        // A list of schemas is handed on as one text; splitting it is not done at this stage. The
        // port 6432 shows that a valid number wins over the usual one.
        pg.schema = QStringLiteral("a,b");
        pg.sslMode = QStringLiteral("VerifyFull");
        QTest::newRow("PostgreSQL") << pg << true << QStringList{"pg", "shop", "6432", "a,b", "VerifyFull"};

        ConnectionValues mssql;
        mssql.dbType = QStringLiteral("Microsoft SQL Server");
        mssql.dbName = QStringLiteral("shop");
        mssql.host = QStringLiteral("sql");
        mssql.schema = QStringLiteral("dbo");
        // An SSL mode has no meaning for this kind, so the text given here must come out empty,
        // while the schema is kept and the port becomes 1433.
        mssql.sslMode = QStringLiteral("ignored");
        QTest::newRow("SQL Server") << mssql << true << QStringList{"sql", "shop", "1433", "dbo", ""};

        ConnectionValues oracle;
        oracle.dbType = QStringLiteral("Oracle");
        oracle.dbName = QStringLiteral("SCOTT");
        // Not passed on: for this kind the expected schema is empty and the port 0, with the
        // service name in the place of the host.
        oracle.schema = QStringLiteral("SCOTT");
        oracle.host = QStringLiteral("ORCL");
        QTest::newRow("Oracle") << oracle << true << QStringList{"ORCL", "SCOTT", "0", "", ""};
        // Without a host the engine has to take it from the connection string: Data Source gives
        // TNS1. User and password come from there too, which readerArguments() checks separately.
        oracle.host.clear();
        oracle.connStr = QStringLiteral("Provider=OraOLEDB;Data Source=TNS1;User Id=scott;Password=tiger");
        QTest::newRow("Oracle, older connection string")
            << oracle << true << QStringList{"TNS1", "SCOTT", "0", "", ""};

        ConnectionValues sqlite;
        sqlite.dbType = QStringLiteral("SQLITE");
        sqlite.dbName = QStringLiteral("SHOP.DB");
        // The physical path wins over this relative one and is passed as the host; the database
        // name is passed unchanged.
        sqlite.path = QStringLiteral("data/shop.db");
        sqlite.phyPath = QStringLiteral("/srv/shop.db");
        QTest::newRow("SQLite") << sqlite << true << QStringList{"/srv/shop.db", "SHOP.DB", "0", "", ""};

        ConnectionValues odbc;
        odbc.dbType = QStringLiteral("ODBC");
        // The semicolon inside the braces belongs to the password. Splitting there would break the
        // string, which is expected whole as the host.
        odbc.connStr = QStringLiteral("DSN=Shop;UID=u;PWD={a;b}");
        // Without a database name the name of the data source stands in, so "DSN=Shop" gives
        // "Shop". The next row shows that a given name comes first.
        QTest::newRow("ODBC without a name")
            << odbc << true << QStringList{odbc.connStr, "Shop", "0", "", ""};
        odbc.dbName = QStringLiteral("SHOP");
        QTest::newRow("ODBC") << odbc << true << QStringList{odbc.connStr, "SHOP", "0", "", ""};
        odbc.connStr = QStringLiteral("DSN=Sales");
        odbc.uid = QStringLiteral("ann");
        // Needs both kinds of quoting: the semicolon calls for braces, and a closing brace within
        // them is doubled. So p;w} becomes p;w}} and then {p;w}}}, appended to the string after
        // the user.
        odbc.pwd = QStringLiteral("p;w}");
        QTest::newRow("ODBC, login kept apart")
            << odbc << true << QStringList{"DSN=Sales;UID=ann;PWD={p;w}}}", "SHOP", "0", "", ""};
    }

    void readerArguments()
    {
        QFETCH(ConnectionValues, values);
        QFETCH(bool, withDatabase);
        QFETCH(QStringList, expected);
        // The qualification is needed: inside this class the plain name means the test slot, which
        // hides the engine's function.
        const ReaderArguments arguments = qelvo::readerArguments(values, withDatabase);
        QCOMPARE(arguments.serverType, values.dbType);
        QCOMPARE(QStringList({arguments.host, arguments.database, QString::number(arguments.port),
                              arguments.schema, arguments.sslMode}),
                 expected);
        // True for just the row whose login is inside the connection string; the five expected
        // values have no place for user and password.
        if (values.dbType == u"Oracle" && values.host.isEmpty()) {
            QCOMPARE(arguments.user, QStringLiteral("scott"));
            QCOMPARE(arguments.password, QStringLiteral("tiger"));
        }
    }

    void passwordOfAConnectionStringIsKeptApart_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("storedString");
        QTest::addColumn<QString>("storedPassword");
        // The string the reader is given once the stored string and the stored password are joined
        // again.
        QTest::addColumn<QString>("connectsWith");

        // The password is stored in its plain form: the outer braces go and }} becomes }, so
        // {a;b}}c} is kept as a;b}c. For connecting it is quoted again and gives the same string
        // as at the start.
        QTest::newRow("braced") << "DSN=Shop;UID=u;PWD={a;b}}c}"
                                << ""
                                << "DSN=Shop;UID=u"
                                << "a;b}c"
                                << "DSN=Shop;UID=u;PWD={a;b}}c}";
        // The key is recognised in small letters and as the long word. It is cut out with its
        // separator and returns at the end as PWD; "tiger" has no special character and so gets no
        // braces.
        QTest::newRow("in the middle, any case") << "Data Source=TNS;password=tiger;User Id=scott"
                                                 << ""
                                                 << "Data Source=TNS;User Id=scott"
                                                 << "tiger"
                                                 << "Data Source=TNS;User Id=scott;PWD=tiger";
        // A password given on its own replaces the one in the string; the old one must survive in
        // neither place.
        QTest::newRow("given apart too") << "DSN=Shop;PWD=old"
                                         << "new"
                                         << "DSN=Shop"
                                         << "new"
                                         << "DSN=Shop;PWD=new";
        // With no password nothing is appended, not even an empty PWD, and the braces of the
        // driver name are left as written.
        QTest::newRow("none") << "Driver={SQLite3};Database=/x.db"
                              << ""
                              << "Driver={SQLite3};Database=/x.db"
                              << ""
                              << "Driver={SQLite3};Database=/x.db";
    }

    void passwordOfAConnectionStringIsKeptApart()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, password);
        QFETCH(QString, storedString);
        QFETCH(QString, storedPassword);
        QFETCH(QString, connectsWith);
        // A plain FEN is enough: no reader is opened, since the settings are only stored in a
        // database object and turned back into arguments.
        FEN fen;
        fen.AddProj(QStringLiteral("p"));
        const auto database = fen.Project()->createDatabase();
        ConnectionValues values;
        values.dbType = QStringLiteral("ODBC");
        values.connStr = connectionString;
        values.pwd = password;
        // The first half of the round trip: storing splits the password off. The second half,
        // fromDatabase followed by readerArguments, has to join both parts, so the two functions
        // must agree on the quoting.
        values.storeIn(*database);
        QCOMPARE(database->DBConnstr(), storedString);
        QCOMPARE(database->DBPwd(), storedPassword);
        QCOMPARE(qelvo::readerArguments(ConnectionValues::fromDatabase(*database), true).host, connectsWith);
    }

    void settingsOfNewFields_data()
    {
        QTest::addColumn<SchemaField>("read");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("editTag");
        QTest::addColumn<QString>("viewTag");
        QTest::addColumn<bool>("quickSearch");
        QTest::addColumn<bool>("sortable");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<bool>("writable");
        // Carries the column size for short text, and 0, meaning no limit is set, for the other
        // types below.
        QTest::addColumn<int>("maxLength");

        const QString text = QStringLiteral("TEXT");
        const QString formatted = QStringLiteral("FORMATTED TEXT");
        QTest::newRow("varchar") << column("title", 200, "varchar", 40) << true << text << formatted << true
                                 << true << false << true << 40;
        // The size 65535 is known but deliberately not expected as a maximum length. Long text
        // gets a text area and can be searched but not sorted, in contrast to the varchar row.
        QTest::newRow("long text") << column("notes", 201, "text", 65535) << true
                                   << QStringLiteral("TEXTAREA") << formatted << true << false << false
                                   << true << 0;
        QTest::newRow("wide long text") << column("notes", 203, "ntext") << true << QStringLiteral("TEXTAREA")
                                        << formatted << true << false << false << true << 0;
        SchemaField active = column("active", 11, "bit");
        // Makes the row test the exception for booleans: the column is required in the database,
        // yet the form field must not be, or a cleared check box could not be submitted.
        active.required = true;
        QTest::newRow("boolean") << active << true << QStringLiteral("CHECKBOX") << formatted << false << true
                                 << false << true << 0;
        // The one row whose view tag is not formatted text; binary content is also neither
        // searched nor sorted.
        QTest::newRow("binary") << column("photo", 205, "blob") << true << QStringLiteral("FILE")
                                << QStringLiteral("IMAGE") << false << false << false << true << 0;
        // The calendar belongs to this row and not to the time below. The size 10 is not taken as
        // a maximum length, because the column is no text.
        QTest::newRow("date") << column("born", 133, "date", 10) << true << text << formatted << false << true
                              << true << true << 0;
        QTest::newRow("time") << column("at", 134, "time") << true << text << formatted << false << true
                              << false << true << 0;
        QTest::newRow("decimal") << column("total", 131, "decimal", 18) << true << text << formatted << false
                                 << true << false << true << 0;
        QTest::newRow("guid") << column("uid", 72, "uuid", 16) << true << text << formatted << false << true
                              << false << true << 0;
        // Both add and edit must be off for an automatic key, and although the column is required
        // the field is not, since the user never enters it.
        QTest::newRow("key") << keyColumn("code") << true << text << formatted << false << true << false
                             << false << 0;
        // The value list makes a selection of a plain text type. The engine has to hand the tag
        // values on exactly as the reader formats them, one quoted pair per line.
        SchemaField status = column("status", 200, "enum('new','paid')", 4);
        status.isEnum = true;
        status.tagValues = QStringLiteral("\"new\",\"new\"\r\n\"paid\",\"paid\"\r\n");
        QTest::newRow("enum") << status << true << QStringLiteral("SELECT") << formatted << true << true
                              << false << true << 4;
        // Several values can be chosen at once, hence check boxes where the enum has a selection
        // list; otherwise it is treated as text, with search and a maximum length.
        SchemaField flags = column("flags", 200, "set('a','b')", 3);
        flags.isSet = true;
        QTest::newRow("set") << flags << true << QStringLiteral("CHECKBOX") << formatted << true << true
                             << false << true << 3;
        // A type number of 0 means the reader found no match. The field is still created with
        // plain settings and is just marked as unsupported, so the column is not lost from the
        // project. The two rows after it show the same for numbers that are known but not
        // supported.
        QTest::newRow("unmapped type") << column("span", 0, "timestamptz") << false << text << formatted
                                       << false << true << false << true << 0;
        QTest::newRow("variant") << column("any", 12, "sql_variant") << false << text << formatted << false
                                 << true << false << true << 0;
        QTest::newRow("interface") << column("obj", 13, "object") << false << text << formatted << false
                                   << true << false << true << 0;
    }

    void settingsOfNewFields()
    {
        QFETCH(SchemaField, read);
        QFETCH(bool, supported);
        QFETCH(QString, editTag);
        QFETCH(QString, viewTag);
        QFETCH(bool, quickSearch);
        QFETCH(bool, sortable);
        QFETCH(bool, calendar);
        QFETCH(bool, writable);
        QFETCH(int, maxLength);

        Engine engine;
        engine.database->remove(QStringLiteral("orders"));
        // The column is added before loading, so it goes through the path for new objects, next to
        // the existing 'id' and 'name'.
        engine.database->table(QStringLiteral("customers")).fields.push_back(read);
        QVERIFY(engine.load());
        const auto field = engine.table(QStringLiteral("customers"))->Fields()->Item(read.name);
        QVERIFY(field);
        QCOMPARE(field->FldSupport(), supported);
        // The field's mark and the general function must agree, so both are compared with the same
        // expectation.
        QCOMPARE(AdoType::isSupported(read.adoType), supported);
        QCOMPARE(field->FldHtmlTag(), editTag);
        QCOMPARE(field->FldViewTag(), viewTag);
        QCOMPARE(field->FldBasicSearch(), quickSearch);
        QCOMPARE(field->FldSort(), sortable);
        QCOMPARE(field->FldPopCalendar(), calendar);
        QCOMPARE(field->FldAdd(), writable);
        QCOMPARE(field->FldEdit(), writable);
        QCOMPARE(field->FldTagMaxLength(), qint64(maxLength));
        QCOMPARE(field->FldCaption(), read.name);
        QCOMPARE(field->FldType(), read.adoType);
        QCOMPARE(field->FldTypeName(), read.typeName);
        QCOMPARE(field->FldTagValues(), read.tagValues);
        QCOMPARE(field->FldAttribute(), read.adoAttributes);
        QCOMPARE(field->FldReq(), read.required);
        // FldReq repeats the database, FldRequired is the rule for the form. It needs a required
        // column that can be written and is no boolean: the key row has required true and writable
        // false and gives false, the boolean row fails on type 11.
        QCOMPARE(field->FldRequired(), read.required && writable && read.adoType != 11);
        QCOMPARE(field->FldUnique(), read.unique);
    }

    void loadSetsUpTheDatabase()
    {
        Engine engine;
        QVERIFY(engine.load());
        QCOMPARE(engine.fen.ProjErr(), QString());
        QCOMPARE(engine.objects(), QStringList({"customers TABLE", "orders TABLE", "sales VIEW"}));
        const auto db = engine.db();
        QCOMPARE(db->DBQuoteS(), QStringLiteral("["));
        QCOMPARE(db->DBQuoteE(), QStringLiteral("]"));
        QCOMPARE(db->DBDBMSName(), QStringLiteral("Microsoft SQL Server"));
        QCOMPARE(db->DBDBMSVer(), QStringLiteral("150002"));
        QCOMPARE(db->DBHost(), QStringLiteral("server"));
        // The password must reach both places: the project, for later connections, and the reader,
        // for this one.
        QCOMPARE(db->DBPwd(), QStringLiteral("secret"));
        QCOMPARE(engine.database->lastArguments.password, QStringLiteral("secret"));
        QCOMPARE(engine.table(QStringLiteral("orders"))->TblSchema(), QStringLiteral("dbo"));
        // Taken from the column marked as primary key, which is 'id' in shopTable.
        QCOMPARE(engine.table(QStringLiteral("orders"))->TblKey(), QStringLiteral("id"));
        QCOMPARE(engine.fen.Project()->ProjErrDb(), QString());
    }

    void failedLoadKeepsTheProject()
    {
        Engine engine;
        QVERIFY(engine.load());
        // A setting that a fresh load would not produce. Without it, a project thrown away and
        // read again could look the same as one that was kept.
        engine.table(QStringLiteral("orders"))->setTblCaption(QStringLiteral("Orders"));
        const QByteArray before = savedBytes(engine.fen, QStringLiteral("keep1.lum"));

        engine.database->openError = QStringLiteral("Login failed for user 'sa'.");
        // The host differs from the first load, so the new settings must not be left in the
        // project by the failed attempt; the comparison of the saved bytes would show it.
        QVERIFY(!engine.load(QStringLiteral("elsewhere")));
        QCOMPARE(engine.fen.ProjErr(), QStringLiteral("Login failed for user 'sa'."));
        QCOMPARE(engine.fen.DBCnt(), 1);
        QCOMPARE(savedBytes(engine.fen, QStringLiteral("keep2.lum")), before);

        // The same failure from an empty start: with no database before, the attempt must not
        // leave a half-made one behind.
        engine.fen.UnLoadDB();
        QVERIFY(!engine.load());
        QCOMPARE(engine.fen.DBCnt(), 0);
    }

    void unreadableTableIsLoadedLater()
    {
        Engine engine;
        engine.database->unreadable.insert(QStringLiteral("orders"));
        // One unreadable table does not fail the load and is no project error. It shows on the
        // table itself and in ProjErrDb, and the table is not generated.
        QVERIFY(engine.load());
        QCOMPARE(engine.fen.ProjErr(), QString());
        // This pointer is used again after LoadTable succeeds, so the test also shows that the
        // existing object is filled in and not replaced.
        const auto orders = engine.table(QStringLiteral("orders"));
        QVERIFY(!orders->TblLoaded());
        QVERIFY(!orders->TblGen());
        QCOMPARE(orders->TblError(), QStringLiteral("orders: cannot be read"));
        QVERIFY(engine.fen.Project()->ProjErrDb().contains(QLatin1String("'orders' was not loaded")));
        QVERIFY(engine.table(QStringLiteral("customers"))->TblLoaded());

        // Loading this table was the whole request, so now the same text does become the project
        // error.
        QVERIFY(!engine.fen.LoadTable(QStringLiteral("orders")));
        QCOMPARE(engine.fen.ProjErr(), QStringLiteral("orders: cannot be read"));
        engine.database->unreadable.clear();
        QVERIFY(engine.fen.LoadTable(QStringLiteral("orders")));
        QVERIFY(orders->TblLoaded());
        QVERIFY(orders->TblGen());
        QCOMPARE(orders->TblError(), QString());
        QCOMPARE(engine.fields(QStringLiteral("orders")), QStringList({"id", "name"}));
    }

    void unloadedTableIsLoadedBySynchronisation()
    {
        Engine engine;
        engine.database->unreadable.insert(QStringLiteral("orders"));
        QVERIFY(engine.load());
        QVERIFY(!engine.table(QStringLiteral("orders"))->TblLoaded());
        // Two results to keep apart: -1 while the table cannot be read and no other difference is
        // found, then 1 once it can be, because a table whose loading failed counts as a
        // difference.
        QCOMPARE(engine.fen.CheckDB(), -1);
        engine.database->unreadable.clear();
        QCOMPARE(engine.fen.CheckDB(), 1);
        // The synchronisation reads the columns itself; LoadTable need not be called first, and
        // the earlier table error is cleared.
        QVERIFY(engine.fen.SynchronizeDB(false));
        QVERIFY(engine.table(QStringLiteral("orders"))->TblLoaded());
        QCOMPARE(engine.table(QStringLiteral("orders"))->TblError(), QString());
        QCOMPARE(engine.fields(QStringLiteral("orders")), QStringList({"id", "name"}));
        QVERIFY(readText(engine.fen.Project()->SyncLog()).contains(QLatin1String("Loaded 'orders'")));
    }

    void namesDifferingInCaseOnlyKeepTheFirst()
    {
        Engine engine;
        // The map accepts it as a second key, so the reader lists both. The one listed first stays
        // in the project and the other is mentioned in ProjErrDb.
        engine.database->add(shopTable(QStringLiteral("Orders")));
        QVERIFY(engine.load());
        QCOMPARE(engine.objects(), QStringList({"customers TABLE", "orders TABLE", "sales VIEW"}));
        QVERIFY(engine.fen.Project()->ProjErrDb().contains(QLatin1String("more than one")));
        // The name left out must not be counted as a missing table, or no synchronisation could
        // ever bring the count to 0.
        QCOMPARE(engine.fen.CheckDB(), 0);
    }

    void synchronisation_data()
    {
        // Changes the fake database between the first load and the check; the remaining columns
        // say what must be seen after it.
        QTest::addColumn<std::function<void(FakeDatabase&)>>("alter");
        QTest::addColumn<int>("differences");
        QTest::addColumn<QStringList>("objects");
        QTest::addColumn<QStringList>("orderFields");
        QTest::addColumn<QString>("reportLine");

        const QStringList all{"customers TABLE", "orders TABLE", "sales VIEW"};
        // 'note' is the custom field that synchronisation() adds. It is in no database table, so
        // it must survive in all rows and stand behind the two loaded fields.
        const QStringList fields{"id", "name", "note"};
        QTest::newRow("unchanged") << std::function<void(FakeDatabase&)>([](FakeDatabase&) {}) << 0 << all
                                   << fields << "already the same";
        // The new field goes to the end, behind the custom field, and does not take the place the
        // column has in the table.
        QTest::newRow("column added") << std::function<void(FakeDatabase&)>([](FakeDatabase& db) {
            db.table("orders").fields.push_back(column("shipped", 135, "datetime", 8));
        }) << 1 << all << QStringList{"id", "name", "note", "shipped"}
                                      << "'orders': added field 'shipped' (datetime)";
        QTest::newRow("column removed") << std::function<void(FakeDatabase&)>([](FakeDatabase& db) {
            db.table("orders").fields.pop_back();
        }) << 1 << all << QStringList{"id", "note"}
                                        << "'orders': removed field 'name'";
        // Type and size change together but in one column, so the count is 1. The report shows the
        // size just where there is one: nvarchar(50) against ntext.
        QTest::newRow("column changed") << std::function<void(FakeDatabase&)>([](FakeDatabase& db) {
            db.table("orders").fields[1] = column("name", 203, "ntext");
        }) << 1 << all << fields << "'orders': field 'name': type nvarchar(50) -> ntext";
        // A change of case is one renaming, not a removal plus an addition. That would count 2 and
        // lose the field's settings.
        QTest::newRow("column renamed in case") << std::function<void(FakeDatabase&)>([](FakeDatabase& db) {
            db.table("orders").fields[1].name = QStringLiteral("Name");
        }) << 1 << all << QStringList{"id", "Name", "note"}
                                                << "'orders': renamed field 'name' to 'Name'";
        QTest::newRow("table added") << std::function<void(FakeDatabase&)>([](FakeDatabase& db) {
            db.add(shopTable("products"));
        }) << 1 << QStringList{"customers TABLE", "orders TABLE", "sales VIEW", "products TABLE"}
                                     << fields << "Added table 'products'";
        QTest::newRow("table removed")
            << std::function<void(FakeDatabase&)>([](FakeDatabase& db) { db.remove("customers"); }) << 1
            << QStringList{"orders TABLE", "sales VIEW"} << fields << "Removed table 'customers'";
        QTest::newRow("view became a table") << std::function<void(FakeDatabase&)>([](FakeDatabase& db) {
            // The type is held in the list and in the table, so both are set to give the engine a
            // consistent picture.
            db.listed[2].type = QStringLiteral("TABLE");
            db.table("sales").type = QStringLiteral("TABLE");
        }) << 1 << QStringList{"customers TABLE", "orders TABLE", "sales TABLE"}
                                             << fields << "'sales' is now a table";
        QTest::newRow("table renamed in case") << std::function<void(FakeDatabase&)>([](FakeDatabase& db) {
            // A copy is needed, not a reference: remove erases the element it would refer to. The
            // add puts the table at the end of the list, yet the expected objects keep it in
            // front, so the project's order does not follow the reader's.
            SchemaTable customers = db.table("customers");
            db.remove("customers");
            customers.name = QStringLiteral("Customers");
            db.add(customers);
        }) << 1 << QStringList{"Customers TABLE", "orders TABLE", "sales VIEW"}
                                               << fields << "Renamed 'customers' to 'Customers'";
        QTest::newRow("schema changed") << std::function<void(FakeDatabase&)>([](FakeDatabase& db) {
            db.table("orders").schema = QStringLiteral("sales");
        }) << 1 << all << fields << "'orders': schema is now 'sales'";
    }

    void synchronisation()
    {
        QFETCH(std::function<void(FakeDatabase&)>, alter);
        QFETCH(int, differences);
        QFETCH(QStringList, objects);
        QFETCH(QStringList, orderFields);
        QFETCH(QString, reportLine);

        Engine engine;
        QVERIFY(engine.load());
        FEN& fen = engine.fen;
        // The user's settings and a custom field, which no synchronisation touches.
        const auto orders = engine.table(QStringLiteral("orders"));
        orders->setTblCaption(QStringLiteral("Our orders"));
        orders->Fields()->Item(QStringLiteral("id"))->setFldCaption(QStringLiteral("Number"));
        QVERIFY(fen.LoadCustomField(QStringLiteral("orders"), QStringLiteral("note"), QStringLiteral("'x'")));
        engine.table(QStringLiteral("sales"))->setTblCaption(QStringLiteral("Sales figures"));
        // Saving leaves the project unmodified, so the checks of IsDirty below speak about CheckDB
        // and SynchronizeDB alone.
        QVERIFY(fen.Save(enginetest::scratchFolder() + QStringLiteral("/sync.lum")));

        alter(*engine.database);
        QCOMPARE(fen.CheckDB(), differences);
        QCOMPARE(fen.ProjErr(), QString());
        // Checking just counts and must not mark the project as modified, even when it finds
        // differences.
        QCOMPARE(fen.IsDirty(), false);
        QVERIFY(fen.SynchronizeDB(true));
        QCOMPARE(fen.ProjErr(), QString());
        // A synchronisation with nothing to do leaves the project unmodified, so the user is not
        // asked to save for no reason.
        QCOMPARE(fen.IsDirty(), differences > 0);
        QCOMPARE(engine.objects(), objects);
        QCOMPARE(engine.fields(QStringLiteral("orders")), orderFields);
        const QString report = readText(fen.Project()->SyncLog());
        QVERIFY2(report.contains(reportLine), qPrintable(report));
        QVERIFY(
            report.startsWith(QLatin1String("Synchronisation of project 'Fake shop' with database 'shop'")));
        // After synchronising, a second check has to find nothing. A difference that is reported
        // but not carried over would show up here.
        QCOMPARE(fen.CheckDB(), 0);

        QCOMPARE(engine.table(QStringLiteral("orders"))->TblCaption(), QStringLiteral("Our orders"));
        QCOMPARE(engine.table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("id"))->FldCaption(),
                 QStringLiteral("Number"));
        QCOMPARE(engine.table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("note"))->FldSQL(),
                 QStringLiteral("'x'"));
        QCOMPARE(engine.table(QStringLiteral("sales"))->TblCaption(), QStringLiteral("Sales figures"));
    }

    void changedColumnKeepsFieldSettings()
    {
        Engine engine;
        QVERIFY(engine.load());
        // Kept across the synchronisation and read afterwards, so the field object is updated in
        // place; a replaced one would leave this pointer with the old size of 50.
        auto name = engine.table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("name"));
        // A changed column brings new facts from the database, but tag, lookup table and caption
        // are choices of the user. The settings for new fields must not be applied a second time.
        name->setFldHtmlTag(QStringLiteral("SELECT"));
        name->setFldTagLnkTbl(QStringLiteral("customers"));
        name->setFldCaption(QStringLiteral("Customer"));
        SchemaField wider = column(QStringLiteral("name"), 202, QStringLiteral("nvarchar"), 200);
        // Size, required and unique change at once. They count as one difference and appear on one
        // report line, in the order checked below.
        wider.required = true;
        wider.unique = true;
        engine.database->table(QStringLiteral("orders")).fields[1] = wider;
        QCOMPARE(engine.fen.CheckDB(), 1);
        QVERIFY(engine.fen.SynchronizeDB(false));
        QCOMPARE(name->FldSize(), 200);
        QVERIFY(name->FldReq());
        QVERIFY(name->FldUnique());
        QCOMPARE(name->FldHtmlTag(), QStringLiteral("SELECT"));
        QCOMPARE(name->FldTagLnkTbl(), QStringLiteral("customers"));
        QCOMPARE(name->FldCaption(), QStringLiteral("Customer"));
        const QString report = readText(engine.fen.Project()->SyncLog());
        QVERIFY2(report.contains(
                     QLatin1String("nvarchar(50) -> nvarchar(200), required no -> yes, unique no -> yes")),
                 qPrintable(report));
    }

    void projectObjectsOfTheSameNameAreKept()
    {
        Engine engine;
        QVERIFY(engine.load());
        QVERIFY(engine.fen.LoadCustomView(QStringLiteral("products"), QStringLiteral("SELECT 1"), false));
        engine.database->add(shopTable(QStringLiteral("products")));
        // The table of the same name can never be taken over while the custom view exists, so it
        // is no difference. The report mentions it, and the synchronisation still succeeds.
        QCOMPARE(engine.fen.CheckDB(), 0);
        QVERIFY(engine.fen.SynchronizeDB(false));
        QCOMPARE(engine.table(QStringLiteral("products"))->TblType(), QStringLiteral("CUSTOMVIEW"));
        QVERIFY(readText(engine.fen.Project()->SyncLog())
                    .contains(QLatin1String("table 'products' is not added: the project has a custom view")));
    }

    void removedTableLeavesNotesWhereItIsNamed()
    {
        Engine engine;
        QVERIFY(engine.load());
        // Two references to 'customers' are set, one in a field and one in the project. Removing
        // the table must name each of them in the report, so that the user can find what now
        // points to nothing.
        engine.table(QStringLiteral("orders"))
            ->Fields()
            ->Item(QStringLiteral("name"))
            ->setFldTagLnkTbl(QStringLiteral("customers"));
        engine.fen.Project()->setSecTbl(QStringLiteral("customers"));
        engine.database->remove(QStringLiteral("customers"));
        QVERIFY(engine.fen.SynchronizeDB(false));
        const QString report = readText(engine.fen.Project()->SyncLog());
        QVERIFY2(report.contains(QLatin1String("the lookup table of field 'orders.name'")),
                 qPrintable(report));
        QVERIFY(report.contains(QLatin1String("the security table")));
    }

    void unreadableTableIsLeftAsItIs()
    {
        Engine engine;
        QVERIFY(engine.load());
        engine.database->remove(QStringLiteral("customers"));
        engine.database->add(shopTable(QStringLiteral("products")));
        engine.database->table(QStringLiteral("orders")).fields.pop_back();
        engine.database->unreadable.insert(QStringLiteral("orders"));

        // Counts the removed 'customers' and the added 'products'. The lost column of 'orders'
        // cannot be seen because the table is unreadable, and being unreadable is neither counted
        // nor an error while other differences exist.
        QCOMPARE(engine.fen.CheckDB(), 2);
        QCOMPARE(engine.fen.ProjErr(), QString());
        // False although most of the work was done: the result tells that something was left out,
        // and the error text names it.
        QVERIFY(!engine.fen.SynchronizeDB(true));
        QVERIFY2(engine.fen.ProjErr().contains(QLatin1String("left as they were:\r\norders: cannot be read")),
                 qPrintable(engine.fen.ProjErr()));
        // The database was reached: no failing database, and the rest is synchronised.
        QCOMPARE(engine.fen.ProjErrDb(), QString());
        QCOMPARE(engine.objects(), QStringList({"orders TABLE", "sales VIEW", "products TABLE"}));
        // The fake table has already lost 'name'. The field is still there, because a table that
        // could not be read must not be mistaken for one without columns.
        QCOMPARE(engine.fields(QStringLiteral("orders")), QStringList({"id", "name"}));
        const QString report = readText(engine.fen.Project()->SyncLog());
        QVERIFY(report.contains(QLatin1String("orders: cannot be read")));
        QVERIFY(report.contains(QLatin1String("Removed table 'customers'")));
        QVERIFY(report.contains(QLatin1String("Added table 'products'")));
    }

    void unreadableTableAloneIsAnError()
    {
        Engine engine;
        QVERIFY(engine.load());
        const QByteArray before = savedBytes(engine.fen, QStringLiteral("unread1.lum"));
        engine.database->unreadable.insert(QStringLiteral("sales"));
        // With no other difference the count would be 0 and look like agreement, so -1 and an
        // error are given instead. Compare the result 2 in unreadableTableIsLeftAsItIs.
        QCOMPARE(engine.fen.CheckDB(), -1);
        QVERIFY(engine.fen.ProjErr().contains(QLatin1String("sales: cannot be read")));
        QVERIFY(readText(engine.fen.Project()->SyncLog()).contains(QLatin1String("sales: cannot be read")));
        QCOMPARE(engine.fen.ProjErrDb(), QString());
        QVERIFY(!engine.fen.SynchronizeDB(true));
        QVERIFY(!engine.fen.IsDirty());
        // The failed synchronisation has changed nothing that is saved, and the mark for
        // modifications, cleared by the first save, is still off.
        QCOMPARE(savedBytes(engine.fen, QStringLiteral("unread2.lum")), before);
    }

    void unreachableDatabase()
    {
        Engine engine;
        QVERIFY(engine.load());
        engine.database->openError = QStringLiteral("Server not found.");
        // Here the result is 0, not the -1 of an unreadable table, so a caller has to look at
        // ProjErr to tell a failed connection from no differences.
        QCOMPARE(engine.fen.CheckDB(), 0);
        QCOMPARE(engine.fen.ProjErr(), QStringLiteral("Server not found."));
        // Names the database that failed. It stays empty when the connection worked and just a
        // table could not be read.
        QCOMPARE(engine.fen.ProjErrDb(), QStringLiteral("DB"));
        // A check that never reached the database writes no report, while the synchronisation
        // below does write one with the reason.
        QCOMPARE(engine.fen.Project()->SyncLog(), QString());
        QVERIFY(!engine.fen.SynchronizeDB(true));
        QCOMPARE(engine.fen.ProjErr(), QStringLiteral("Server not found."));
        QVERIFY(readText(engine.fen.Project()->SyncLog()).contains(QLatin1String("Server not found.")));
        QCOMPARE(engine.fen.CheckTable(QStringLiteral("orders")), 0);
        QCOMPARE(engine.fen.ProjErr(), QStringLiteral("Server not found."));

        // The next call that works forgets the failure.
        engine.database->openError.clear();
        QCOMPARE(engine.fen.CheckDB(), 0);
        QCOMPARE(engine.fen.ProjErrDb(), QString());
    }

    void onlyTablesAndViewsAreComparedOneByOne()
    {
        Engine engine;
        QVERIFY(engine.load());
        QVERIFY(engine.fen.LoadCustomView(QStringLiteral("cv"), QStringLiteral("SELECT 1"), false));
        // Custom views have nothing in the database to compare with. As for a failed connection
        // the result is 0, and the error text carries the reason.
        QCOMPARE(engine.fen.CheckTable(QStringLiteral("cv")), 0);
        QVERIFY(engine.fen.ProjErr().contains(QLatin1String("only tables and views")));
        QVERIFY(!engine.fen.SyncTable(QStringLiteral("nothing")));
        QVERIFY(engine.fen.ProjErr().contains(QLatin1String("not found")));
        // Loading and unloading are refused for the same kind of object, and the refusal must
        // leave the custom view in the project as it was.
        QVERIFY(!engine.fen.LoadTable(QStringLiteral("cv")));
        QVERIFY(!engine.fen.UnLoadTable(QStringLiteral("cv")));
        QCOMPARE(engine.table(QStringLiteral("cv"))->TblType(), QStringLiteral("CUSTOMVIEW"));
    }

    void onDemandLoadingKeepsItsConnection()
    {
        Engine engine;
        // Has to be set before load, which then connects once and leaves the columns to later
        // calls of LoadTable.
        engine.fen.Project()->setDynamicLoadDB(true);
        QVERIFY(engine.load());
        QCOMPARE(engine.database->opens, 1);
        QVERIFY(engine.fen.LoadTable(QStringLiteral("orders")));
        QVERIFY(engine.fen.LoadTable(QStringLiteral("sales")));
        // Still 1: both tables were read over the connection that load had opened.
        QCOMPARE(engine.database->opens, 1);
        QVERIFY(engine.fen.UnLoadTable(QStringLiteral("orders")));
        QVERIFY(!engine.db()->TableLoaded(QStringLiteral("orders")));
        QVERIFY(!engine.table(QStringLiteral("orders"))->TblGen());

        // Changed settings open a new connection; a table added since is found by a new one too.
        engine.db()->setDBHost(QStringLiteral("other"));
        QVERIFY(engine.fen.LoadTable(QStringLiteral("orders")));
        QCOMPARE(engine.database->opens, 2);
        QCOMPARE(engine.database->lastArguments.host, QStringLiteral("other"));
        engine.database->add(shopTable(QStringLiteral("later")));
        // The project learns of the table by hand, since the open connection's list is older than
        // the table. Marking it as not loaded makes LoadTable read the columns, for which a new
        // connection is needed.
        QVERIFY(engine.db()->addTable(QStringLiteral("later"), QStringLiteral("TABLE")));
        engine.table(QStringLiteral("later"))->setTblLoaded(false);
        QVERIFY(engine.fen.LoadTable(QStringLiteral("later")));
        QCOMPARE(engine.fields(QStringLiteral("later")), QStringList({"id", "name"}));

        // Unloaded objects are compared by presence only.
        engine.database->table(QStringLiteral("customers")).fields.pop_back();
        QCOMPARE(engine.fen.CheckDB(), 0);
        engine.fen.UnLoadDB();
        QCOMPARE(engine.fen.DBCnt(), 0);
    }

    void databaseNames()
    {
        Engine engine;
        engine.database->databases = QStringList{"one", "two"};
        QCOMPARE(engine.fen.LoadDatabaseNames(QStringLiteral("MySQL"), QStringLiteral("h"), {}, {}, {}, {},
                                              {}, {}, {}, {}, {}, {}, {}, {}),
                 QStringLiteral("one\r\ntwo"));
        // No database is chosen yet, so none may be passed; this is the case withDatabase = false
        // of the reader's arguments.
        QCOMPARE(engine.database->lastArguments.database, QString());
        engine.database->openError = QStringLiteral("Access denied");
        // A failure gives an empty text, the same as a server without databases, so the reason has
        // to be taken from ProjErr.
        QCOMPARE(engine.fen.LoadDatabaseNames(QStringLiteral("MySQL"), QStringLiteral("h"), {}, {}, {}, {},
                                              {}, {}, {}, {}, {}, {}, {}, {}),
                 QString());
        QCOMPARE(engine.fen.ProjErr(), QStringLiteral("Access denied"));
    }

    void reportStaysInItsFolder()
    {
        Engine engine;
        // The project name goes into the report's name, and this one holds separators and parent
        // folders. The checks below expect the file to exist directly in the report folder.
        engine.fen.Project()->setProjName(QStringLiteral("../../etc/evil name"));
        QVERIFY(engine.load());
        QVERIFY(engine.fen.SynchronizeDB(false));
        const QFileInfo report(engine.fen.Project()->SyncLog());
        QVERIFY(report.exists());
        QCOMPARE(report.absolutePath(), QFileInfo(syncReportFolder()).absoluteFilePath());
    }
};

// These tests need no window system, so the program runs with a core application. The moc output
// is included afterwards because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestSchemaSync)
#include "tst_schemasync.moc"
