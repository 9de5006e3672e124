// columndump: prints the columns the schema reader returns for tables and
// custom statements, one tab-separated row per column, so that tests compare
// them with expected files written by hand.
//
//   columndump --server-type PostgreSQL --host 127.0.0.1 --port 5432 --user u
//              --database d --schema s --table orders --table items
//   columndump --server-type SQLite --host file.db --view v --sql-file query.sql
//   columndump --com --server-type MySQL --host 127.0.0.1 ... --table orders
//
// By default the column readers are called directly on a connection of the
// tool's own. With --com the tool goes the way the engine does: it creates the
// reader object vySQL by class id (the library must be registered in the
// registry store, as regsvr does), calls LoadDb, then GetTable for each table
// (every entry of the table list of that exact name, in the list's order) and
// GetView for the custom statement, and prints the automation objects.
//
// The password is taken from the environment variable TAVRIN_COLUMNDUMP_PASSWORD,
// never from the command line. Output, for each table or view in the order
// asked:
//   table <TAB> name <TAB> table type <TAB> key list
//   one row per column: name, native type, ADO type, type name, size, default,
//   required, read-only, auto-increment, unique, primary key, attributes, tag values
// Booleans are True or False; a default that was never read is <empty>; a
// carriage return, line feed or tab inside a text is written \r, \n or \t.
// A read that fails prints "error <TAB> message" and makes the exit status 2.

#include "schemareader/columnreaders.h"
#include "schemareader/orlenta_tlb.h"

#include "database/data/dataerror.h"
#include "database/data/dmunidac.h"
#include "platform/com/com.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

// The replacements can run in either order, since none of them puts in a character that a later
// one looks for. A CR LF pair becomes the four characters \r\n. This keeps each record on one line
// and each value in its own cell. Backslashes already in the text stay single.
QString escaped(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return text;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Keeps two cases apart: an invalid QVariant prints the marker <empty>, while a valid one holding
// an empty string leaves the cell blank.
QString defaultText(const QVariant& value)
{
    return value.isValid() ? escaped(value.toString()) : QStringLiteral("<empty>");
}

// Direct-path twin of printComTable. Both write the same header and the same thirteen cells in the
// same order, so one expected file can serve both paths. A cell added, moved or formatted
// differently here has to change there too.
void printTable(QTextStream& out, const orlenta::TableDescription& table)
{
    out << "table\t" << escaped(table.name) << '\t' << table.tableType << '\t' << escaped(table.pkField)
        << '\n';
    for (const orlenta::ColumnDescription& field : table.fields) {
        const QStringList cells{escaped(field.name),
                                QString::number(field.nativeDataType),
                                QString::number(field.adoDataType),
                                escaped(field.dataTypeName),
                                QString::number(field.size),
                                defaultText(field.defaultValue),
                                boolText(field.required),
                                boolText(field.readOnly),
                                boolText(field.autoIncrement),
                                boolText(field.unique),
                                boolText(field.isPrimaryKey),
                                QString::number(field.adoAttributes),
                                escaped(field.fieldTagValues)};
        // Joining puts a tab between the cells, not after each one: thirteen cells give twelve
        // tabs. Empty cells keep their place, so a column without tag values ends its row with a
        // tab.
        out << cells.join(QLatin1Char('\t')) << '\n';
    }
}

// ---- the COM path

template <typename I> QString textOf(I* object, HRESULT (I::*getter)(BSTR*))
{
    // Starts as null so that there is a defined value to adopt if the getter leaves it alone.
    // Under COM rules the caller owns a returned BSTR, so it is adopted rather than copied, and
    // the QString is built while that owner still holds it.
    BSTR text = nullptr;
    com::check((object->*getter)(&text));
    return com::BStr::adopt(text).toQString();
}

template <typename I> bool flagOf(I* object, HRESULT (I::*getter)(VARIANT_BOOL*))
{
    VARIANT_BOOL value = VARIANT_FALSE;
    com::check((object->*getter)(&value));
    // VARIANT_TRUE is -1, not 1, so the value is compared with VARIANT_FALSE. Any nonzero value
    // counts as true.
    return value != VARIANT_FALSE;
}

template <typename I> qint32 numberOf(I* object, HRESULT (I::*getter)(std::int32_t*))
{
    std::int32_t value = 0;
    com::check((object->*getter)(&value));
    return value;
}

// Walks the automation objects instead of the reader's own structures, but must print exactly the
// layout of printTable. The table is borrowed: the caller keeps its reference for the length of
// the call.
void printComTable(QTextStream& out, IvySQLTable* table)
{
    out << "table\t" << escaped(textOf(table, &IvySQLTable::get_Name)) << '\t'
        << textOf(table, &IvySQLTable::get_TableType) << '\t'
        << escaped(textOf(table, &IvySQLTable::get_PKField)) << '\n';
    com::ComPtr<IDispatch> collection;
    com::check(table->get_Fields(collection.put()));
    // Fields is handed out as a plain IDispatch, so the typed interface has to be asked for. When
    // that gives null the count is taken as 0, and only the table's header line is printed.
    const auto fields = collection.as<IvySQLFields>();
    const qint32 count = fields ? numberOf(fields.get(), &IvySQLFields::get_Count) : 0;
    // Item is called with indexes from 0 to count - 1, here as well as for the table collection in
    // dumpThroughCom.
    for (qint32 i = 0; i < count; ++i) {
        com::ComPtr<IDispatch> item;
        com::check(fields->Item(i, item.put()));
        const auto field = item.as<IvySQLField>();
        // Declared inside the loop so that one column's default can't carry over to the next. The
        // test for an empty variant below plays the part of defaultText on the direct path and
        // must print the same <empty> marker.
        com::Variant defaultValue;
        com::check(field->get_DefaultValue(defaultValue.out()));
        const QStringList cells{escaped(textOf(field.get(), &IvySQLField::get_Name)),
                                QString::number(numberOf(field.get(), &IvySQLField::get_NativeDataType)),
                                QString::number(numberOf(field.get(), &IvySQLField::get_ADODataType)),
                                escaped(textOf(field.get(), &IvySQLField::get_DataTypeName)),
                                QString::number(numberOf(field.get(), &IvySQLField::get_Size)),
                                defaultValue.isEmpty() ? QStringLiteral("<empty>")
                                                       : escaped(defaultValue.toQString()),
                                boolText(flagOf(field.get(), &IvySQLField::get_Required)),
                                boolText(flagOf(field.get(), &IvySQLField::get_ReadOnly)),
                                boolText(flagOf(field.get(), &IvySQLField::get_AutoIncrement)),
                                boolText(flagOf(field.get(), &IvySQLField::get_Unique)),
                                boolText(flagOf(field.get(), &IvySQLField::get_IsPrimaryKey)),
                                QString::number(numberOf(field.get(), &IvySQLField::get_ADOAttributes)),
                                escaped(textOf(field.get(), &IvySQLField::get_FieldTagValues))};
        out << cells.join(QLatin1Char('\t')) << '\n';
    }
}

// main fills this with a braced list by position. The first eight members are all QString, so
// reordering them here without changing that list would still compile and send, say, the user name
// as the port.
struct ComRequest
{
    QString serverType, host, port, user, password, database, schema, sslCa;
    QStringList tables;
    // A null view means that no custom view was asked for, and dumpThroughCom tests exactly that.
    // The statement is used only together with a view.
    QString view, statement;
};

// The tables and the custom view through the reader object; 2 when a read failed.
int dumpThroughCom(QTextStream& out, const ComRequest& request)
{
    // Must stay the first local. Locals are destroyed in reverse order, so every COM pointer
    // declared below is released before the apartment scope ends.
    const com::ApartmentScope apartment;
    com::check(apartment.result());
    const com::ComPtr<IvySQL> reader = CovySQL::Create();
    // Server type, schema and certificate are not among the arguments of the LoadDb call below.
    // They are handed over as properties, before that call.
    com::check(reader->put_ServerType(com::BStr(request.serverType).get()));
    com::check(reader->put_Schema(com::BStr(request.schema).get()));
    com::check(reader->put_SsLCaCert(com::BStr(request.sslCa).get()));
    // Each temporary BStr lives until the end of the full expression, so the raw pointers stay
    // valid during the call. An empty or non-numeric port becomes 0 through toInt. For SQLite the
    // file name is passed as the host here, whereas the direct path in main passes it as the
    // database.
    com::check(reader->LoadDb(com::BStr(request.host).get(), com::BStr(request.database).get(),
                              com::BStr(request.user).get(), com::BStr(request.password).get(),
                              request.port.toInt(), com::BStr("Direct").get(), nullptr,
                              com::BStr("utf8").get(), nullptr));
    // The error text is looked at separately from the HRESULT checked above, so a load that
    // returns success but leaves a message still ends here, before any table is asked for.
    if (const QString error = textOf(reader.get(), &IvySQL::get_Error); !error.isEmpty()) {
        out << "error\t" << escaped(error) << '\n';
        return 2;
    }
    // Changes only from 0 to 2. A failed table does not stop the loop, and a later one that
    // succeeds does not clear the status.
    int status = 0;
    for (const QString& name : request.tables) {
        com::ComPtr<IDispatch> result;
        com::check(reader->GetTable(com::BStr(name).get(), result.put()));
        const auto tables = result.as<IvySQLTables>();
        const qint32 count = tables ? numberOf(tables.get(), &IvySQLTables::get_Count) : 0;
        for (qint32 i = 0; i < count; ++i) {
            com::ComPtr<IDispatch> item;
            com::check(tables->Item(i, item.put()));
            printComTable(out, item.as<IvySQLTable>().get());
        }
        // Read after the rows are printed, so a table can give both rows and an error line. With
        // no entries and no message, the tool supplies its own text: a mistyped name then shows up
        // as an error and exit status 2 instead of as missing output.
        QString error = textOf(reader.get(), &IvySQL::get_Error);
        if (count == 0 && error.isEmpty())
            error = QStringLiteral("The table \"%1\" is not in the table list.").arg(name);
        if (!error.isEmpty()) {
            out << "error\t" << escaped(error) << '\n';
            status = 2;
        }
    }
    if (!request.view.isNull()) {
        com::ComPtr<IDispatch> result;
        com::check(
            reader->GetView(com::BStr(request.view).get(), com::BStr(request.statement).get(), result.put()));
        // Here the missing object is the sign of failure: the error text is fetched only when no
        // view came back, unlike in the table loop, which reads it each time.
        if (const auto view = result.as<IvySQLTable>()) {
            printComTable(out, view.get());
        } else {
            out << "error\t" << escaped(textOf(reader.get(), &IvySQL::get_Error)) << '\n';
            status = 2;
        }
    }
    return status;
}

// Picked once in main from --server-type. It then decides the arguments for opening the
// connection, the quote character and the column reader, so a new server type needs a decision at
// each of these places.
enum class Kind
{
    MySql,
    PostgreSql,
    Sqlite
};

} // namespace

// Checks the arguments, then takes one of two separate paths: dumpThroughCom, or a connection of
// its own with the column readers. Returns 1 for a bad server type, an unreadable statement file
// or a refused option combination, 2 when connecting or reading fails, and otherwise 0.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints the columns of tables and custom statements."));
    parser.addHelpOption();
    const QCommandLineOption serverType(QStringLiteral("server-type"),
                                        QStringLiteral("MySQL, PostgreSQL or SQLite."),
                                        QStringLiteral("type"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Server, or the SQLite file."),
                                  QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port."), QStringLiteral("port"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Login."), QStringLiteral("user"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database."),
                                      QStringLiteral("database"));
    const QCommandLineOption schema(QStringLiteral("schema"), QStringLiteral("Schema (PostgreSQL)."),
                                    QStringLiteral("schema"));
    const QCommandLineOption sslCa(QStringLiteral("ssl-ca"), QStringLiteral("CA certificate file."),
                                   QStringLiteral("file"));
    // The one option read with values(), which keeps every occurrence in the order given, so a
    // name given twice is printed twice. The others are read with value(), where the last
    // occurrence counts.
    const QCommandLineOption table(QStringLiteral("table"),
                                   QStringLiteral("A table or view to read (repeatable)."),
                                   QStringLiteral("name"));
    const QCommandLineOption view(QStringLiteral("view"), QStringLiteral("Name of the custom view of --sql."),
                                  QStringLiteral("name"));
    const QCommandLineOption sql(QStringLiteral("sql"), QStringLiteral("Custom SQL statement."),
                                 QStringLiteral("statement"));
    const QCommandLineOption sqlFile(QStringLiteral("sql-file"),
                                     QStringLiteral("File holding the custom SQL statement."),
                                     QStringLiteral("file"));
    const QCommandLineOption throughCom(
        QStringLiteral("com"), QStringLiteral("Read through the registered schema reader library (vySQL)."));
    parser.addOptions(
        {serverType, host, port, user, database, schema, sslCa, table, view, sql, sqlFile, throughCom});
    // Handles --help and unknown options by itself and ends the process there, so the code below
    // sees only arguments that parsed.
    parser.process(app);

    // Read failures go to standard output, because they are part of the result being compared;
    // messages about usage go to standard error. Both streams are buffered and flushed when main
    // returns, so leaving through exit() below this point could lose output.
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString type = parser.value(serverType);
    Kind kind;
    QString provider;
    // The comparison ignores case, and provider then gets one fixed spelling: "mysql" and "MYSQL"
    // both reach the data module or the reader object as "MySQL". Each branch sets kind or
    // returns, so it is never used unset.
    if (type.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) == 0) {
        kind = Kind::MySql;
        provider = QStringLiteral("MySQL");
    } else if (type.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        kind = Kind::PostgreSql;
        provider = QStringLiteral("PostgreSQL");
    } else if (type.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        kind = Kind::Sqlite;
        provider = QStringLiteral("SQLite");
    } else {
        err << "columndump: --server-type must be MySQL, PostgreSQL or SQLite\n";
        return 1;
    }

    QString statement = parser.value(sql);
    // The file wins when --sql is given too. Its text is taken as UTF-8 and not trimmed, so a
    // final line feed remains part of the statement.
    if (parser.isSet(sqlFile)) {
        QFile file(parser.value(sqlFile));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "columndump: cannot read " << file.fileName() << ": " << file.errorString() << '\n';
            return 1;
        }
        statement = QString::fromUtf8(file.readAll());
    }
    const bool customView = parser.isSet(view);
    if (customView == statement.isEmpty() ? (customView || !parser.isSet(table)) : false) {
        err << "columndump: give --table, or --view with --sql or --sql-file\n";
        return 1;
    }

    const QString password = qEnvironmentVariable("TAVRIN_COLUMNDUMP_PASSWORD");
    if (parser.isSet(throughCom)) {
        ComRequest request{provider,
                           parser.value(host),
                           parser.value(port),
                           parser.value(user),
                           password,
                           parser.value(database),
                           parser.value(schema),
                           parser.value(sslCa),
                           parser.values(table),
                           customView ? parser.value(view) : QString(),
                           statement};
        // Rows written before a ComError stay in the output, with the error line after them. By
        // the time the handler runs, unwinding has already released the reader and closed the
        // apartment.
        try {
            return dumpThroughCom(out, request);
        } catch (const com::ComError& error) {
            out << "error\t" << escaped(error.message()) << '\n';
            return 2;
        }
    }

    // Declared outside the try block because the readers below keep using its runner after the
    // connection is open.
    TdmUniDac dataModule;
    try {
        if (kind == Kind::Sqlite) {
            // SQLite has no server, so the file given as --host goes into the argument that holds
            // the database name for the other kinds. Port, login, password and --database are not
            // used on this path.
            dataModule.Open(provider, {}, {}, {}, {}, parser.value(host), {}, {}, {}, {}, {}, {}, {}, {}, {});
        } else {
            dataModule.Open(provider, parser.value(host), parser.value(port), parser.value(user), password,
                            parser.value(database), parser.value(schema), parser.value(sslCa), {}, {}, {}, {},
                            {}, {}, {});
        }
    } catch (const data::DataError& error) {
        out << "error\t" << escaped(error.message()) << '\n';
        return 2;
    }

    orlenta::ColumnReaderSettings settings;
    settings.schema = parser.value(schema);
    // MySQL quotes identifiers with backticks by default, PostgreSQL and SQLite with double
    // quotes: `orders` against "orders".
    settings.quoteChar = kind == Kind::MySql ? QLatin1Char('`') : QLatin1Char('"');
    // The return type is deduced, so all three readers have to return the same type. The SQLite
    // case leaves the switch for the final return, which gives the lambda a result on every path.
    const auto read = [&](const QString& name, const QString& customSql) {
        switch (kind) {
        case Kind::MySql:
            return orlenta::ReadMySqlColumns(dataModule.runner(), name, customSql, settings);
        case Kind::PostgreSql:
            return orlenta::ReadPostgreSqlColumns(dataModule.runner(), name, customSql, settings);
        case Kind::Sqlite:
            break;
        }
        return orlenta::ReadSqliteColumns(dataModule.runner(), name, customSql, settings);
    };

    int status = 0;
    // Failures arrive inside the result, not as exceptions. ok() has to be tested before table is
    // dereferenced, and status is captured by reference so that one failure marks the whole run
    // while the remaining reads go on.
    const auto print = [&](const orlenta::ColumnReadResult& result) {
        if (result.ok()) {
            printTable(out, *result.table);
        } else {
            out << "error\t" << escaped(result.error) << '\n';
            status = 2;
        }
    };
    // An empty statement asks for the table itself; the custom view below passes its SQL instead.
    // Tables come first and the view last, the same order as on the COM path.
    for (const QString& name : parser.values(table)) {
        print(read(name, {}));
    }
    if (parser.isSet(view)) {
        print(read(parser.value(view), statement));
    }
    return status;
}
