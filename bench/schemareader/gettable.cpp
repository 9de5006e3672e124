// Reads every table of a generated database through the schema reader
// library as the engine does (vySQL created by class id, LoadDb, GetTable with
// no name) and prints the time and the number of statements the library sent
// beside the time the server's own client takes to dump the same schema once
// (sqlite3 .schema, mysqldump --no-data, pg_dump --schema-only), then the
// project engine's LoadDB of the same database with its statements, beside one
// query of every column from the server's own catalogue.
//
//   bench_gettable [--tables 1000,5000] [--columns 20] [--views 50] [--repeat 3]
//                  [--skip-dump] [--kinds sqlite,mariadb,postgresql,odbc]
//
// SQLite always runs (a file in a temporary folder), and "odbc" reads such a file
// through unixODBC and its SQLite3 driver; MariaDB and PostgreSQL run
// when the test servers' variables are set (TAVRIN_TEST_MYSQL_*,
// TAVRIN_TEST_PG_*, as scripts/test.sh exports them). Each size creates its own
// database and drops it at the end of its kind. The engine's LoadDB and the
// catalogue query are each run --repeat times, the sizes taking turns round by
// round, and their medians printed, and for every kind the growth of both from
// the first size to each further one. The library is registered in a registry
// store of the run's own unless TAVRIN_REGISTRY_DIR names one. Figures only:
// nothing here passes or fails.
//
// The statements are counted where the client libraries are entered: this
// program defines the client functions that send a statement (sqlite3_prepare_v2,
// PQexec, PQexecParams, PQprepare, PQsendQueryParams, mysql_real_query,
// mysql_stmt_prepare), which the data layer then calls in place of the client
// library's, counts the call and hands it on. Through ODBC the driver's own
// statements are counted so, and the catalogue functions and statements the
// data layer hands the driver manager (SQLTables, SQLColumns, SQLStatistics,
// SQLPrimaryKeys, SQLExecDirect, SQLPrepare) besides.

#include "schemareader/orlenta_tlb.h"

#include "benchserver.h"

#include "database/data/connection.h"
#include "database/data/dataerror.h"
#include "engine/fen.h"
#include "platform/com/com.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <dlfcn.h>

// Under callgrind (scripts/bench.sh counts LoadDB's instructions) only the loads are instrumented, so
// that generating the databases runs at near full speed; elsewhere these do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <ctime>

#include <atomic>
#include <memory>
#include <optional>

// ---------------------------------------------------------------- counting statements

namespace {

// Gates the counters, so that creating the schema and the comparison query are left out and only
// the measured loads are counted. The intercepted functions may be entered from any thread, hence
// the atomics.
std::atomic<bool> countingOn{false};
std::atomic<int> statementsSent{0};
// Kept apart from the statements because one call to the driver manager can make the SQLite driver
// prepare several statements of its own; a single sum would mix the two levels.
std::atomic<int> odbcCallsSent{0};

void countStatement()
{
    if (countingOn.load())
        ++statementsSent;
}

void countOdbcCall()
{
    if (countingOn.load())
        ++odbcCallsSent;
}

// RTLD_NEXT searches the libraries loaded after this program. An ordinary lookup of the same name
// would find the definition in this program, and the wrapper would call itself without end.
template <typename Function> Function nextDefinition(const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    // There is nothing to hand the call on to, and a made-up result would mislead the data layer,
    // so the run ends with the missing name on stderr.
    if (!symbol) {
        fprintf(stderr, "bench_gettable: %s not found in the client libraries\n", name);
        abort();
    }
    return reinterpret_cast<Function>(symbol);
}

// Counts a call of the ODBC driver manager's and hands it on to its own definition, looked up once.
template <typename... Arguments>
short handOnOdbcCall(short (*&next)(Arguments...), const char* name, Arguments... arguments)
{
    // The pointer is a reference to the calling wrapper's own static variable, so the lookup
    // happens on the first call and is remembered per function. The argument types are deduced
    // from both the pointer and the values, so a wrapper whose parameters differ from its pointer
    // type does not compile.
    if (!next)
        next = nextDefinition<short (*)(Arguments...)>(name);
    countOdbcCall();
    return next(arguments...);
}

} // namespace

// The clients' own declarations are not included: only the names and the
// argument layout matter to hand a call on.
extern "C" {
// These types stay incomplete: the wrappers pass pointers through and never look inside them.
struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;
struct st_mysql;
struct st_mysql_stmt;

// Default visibility keeps the symbol exportable even in a build that hides symbols by default; a
// hidden definition could not take the place of the library's for callers in other modules.
__attribute__((visibility("default"))) int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes,
                                                              sqlite3_stmt** statement, const char** tail)
{
    using Function = int (*)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    // A static local is initialised once, even when several threads arrive together, so dlsym runs
    // on the first call only.
    static const Function next = nextDefinition<Function>("sqlite3_prepare_v2");
    // The call comes first here because the count depends on its outcome. SQLite sets the
    // statement to null on an error, so failed prepares are not counted either. A text with
    // several statements counts once for each prepare that yields one.
    const int result = next(db, sql, bytes, statement, tail);
    // A text of comments only prepares to no statement.
    if (statement && *statement)
        countStatement();
    return result;
}

__attribute__((visibility("default"))) pg_result* PQexec(pg_conn* connection, const char* sql)
{
    using Function = pg_result* (*)(pg_conn*, const char*);
    static const Function next = nextDefinition<Function>("PQexec");
    // Counted before the call, so a statement the server rejects is included. A text holding
    // several statements separated by semicolons counts as one, since it is one call.
    countStatement();
    return next(connection, sql);
}

// The parameter types are libpq's Oid values, which are unsigned int, so the layout matches the
// library's without its header.
__attribute__((visibility("default"))) pg_result* PQexecParams(pg_conn* connection, const char* sql,
                                                               int count, const unsigned int* types,
                                                               const char* const* values, const int* lengths,
                                                               const int* formats, int resultFormat)
{
    using Function = pg_result* (*)(pg_conn*, const char*, int, const unsigned int*, const char* const*,
                                    const int*, const int*, int);
    static const Function next = nextDefinition<Function>("PQexecParams");
    countStatement();
    return next(connection, sql, count, types, values, lengths, formats, resultFormat);
}

// The count goes up at the prepare. Running the prepared statement goes through another libpq
// function that is not intercepted here, so it counts once however often it is executed.
__attribute__((visibility("default"))) pg_result*
PQprepare(pg_conn* connection, const char* name, const char* sql, int count, const unsigned int* types)
{
    using Function = pg_result* (*)(pg_conn*, const char*, const char*, int, const unsigned int*);
    static const Function next = nextDefinition<Function>("PQprepare");
    countStatement();
    return next(connection, name, sql, count, types);
}

// The asynchronous form returns an int for whether the statement could be sent, not a result; the
// results are fetched by other calls, which are not counted.
__attribute__((visibility("default"))) int PQsendQueryParams(pg_conn* connection, const char* sql, int count,
                                                             const unsigned int* types,
                                                             const char* const* values, const int* lengths,
                                                             const int* formats, int resultFormat)
{
    using Function = int (*)(pg_conn*, const char*, int, const unsigned int*, const char* const*, const int*,
                             const int*, int);
    static const Function next = nextDefinition<Function>("PQsendQueryParams");
    countStatement();
    return next(connection, sql, count, types, values, lengths, formats, resultFormat);
}

// The length is passed on as given, because the text may contain zero bytes and need not end in
// one.
__attribute__((visibility("default"))) int mysql_real_query(st_mysql* connection, const char* sql,
                                                            unsigned long length)
{
    using Function = int (*)(st_mysql*, const char*, unsigned long);
    static const Function next = nextDefinition<Function>("mysql_real_query");
    countStatement();
    return next(connection, sql, length);
}

// As with PQprepare, a prepared statement counts once, and its later executions add nothing.
__attribute__((visibility("default"))) int mysql_stmt_prepare(st_mysql_stmt* statement, const char* sql,
                                                              unsigned long length)
{
    using Function = int (*)(st_mysql_stmt*, const char*, unsigned long);
    static const Function next = nextDefinition<Function>("mysql_stmt_prepare");
    countStatement();
    return next(statement, sql, length);
}

// unixODBC's wide entry points (SQLHSTMT, SQLWCHAR*, SQLSMALLINT and SQLINTEGER spelt out).
using Name = unsigned short*;
using FourNames = short (*)(void*, Name, short, Name, short, Name, short, Name, short);

__attribute__((visibility("default"))) short SQLTablesW(void* statement, Name catalog, short l1, Name schema,
                                                        short l2, Name table, short l3, Name types, short l4)
{
    // Starts as null and is filled in by handOnOdbcCall through its reference parameter on the
    // first call.
    static FourNames next = nullptr;
    return handOnOdbcCall(next, "SQLTablesW", statement, catalog, l1, schema, l2, table, l3, types, l4);
}

__attribute__((visibility("default"))) short SQLColumnsW(void* statement, Name catalog, short l1, Name schema,
                                                         short l2, Name table, short l3, Name column,
                                                         short l4)
{
    static FourNames next = nullptr;
    return handOnOdbcCall(next, "SQLColumnsW", statement, catalog, l1, schema, l2, table, l3, column, l4);
}

__attribute__((visibility("default"))) short SQLStatisticsW(void* statement, Name catalog, short l1,
                                                            Name schema, short l2, Name table, short l3,
                                                            unsigned short unique, unsigned short reserved)
{
    // The last two arguments are flags of type unsigned short rather than a name and its length,
    // so this function needs a pointer type of its own instead of FourNames.
    static short (*next)(void*, Name, short, Name, short, Name, short, unsigned short, unsigned short) =
        nullptr;
    return handOnOdbcCall(next, "SQLStatisticsW", statement, catalog, l1, schema, l2, table, l3, unique,
                          reserved);
}

__attribute__((visibility("default"))) short SQLPrimaryKeysW(void* statement, Name catalog, short l1,
                                                             Name schema, short l2, Name table, short l3)
{
    static short (*next)(void*, Name, short, Name, short, Name, short) = nullptr;
    return handOnOdbcCall(next, "SQLPrimaryKeysW", statement, catalog, l1, schema, l2, table, l3);
}

// The length of a statement text is an int, while the names in the catalogue functions carry short
// lengths; the pointer type has to follow that for the arguments to arrive intact.
__attribute__((visibility("default"))) short SQLExecDirectW(void* statement, Name sql, int length)
{
    static short (*next)(void*, Name, int) = nullptr;
    return handOnOdbcCall(next, "SQLExecDirectW", statement, sql, length);
}

// Counted when prepared; the later execution is a separate ODBC call that is not intercepted.
__attribute__((visibility("default"))) short SQLPrepareW(void* statement, Name sql, int length)
{
    static short (*next)(void*, Name, int) = nullptr;
    return handOnOdbcCall(next, "SQLPrepareW", statement, sql, length);
}
}

// ---------------------------------------------------------------- the run

namespace {

using namespace benchserver;

// One table: a key the server fills, a unique column, and columns of common
// types with and without defaults.
QString createTable(data::DbKind kind, int table, int columns)
{
    // PostgreSQL has no DATETIME, so it gets TIMESTAMP at the same position; the other five types
    // are spelt alike for every kind.
    const bool postgres = kind == data::DbKind::PostgreSQL;
    const QStringList types{QStringLiteral("INTEGER"),
                            QStringLiteral("VARCHAR(40) DEFAULT 'x'"),
                            QStringLiteral("DECIMAL(12,2) DEFAULT 0"),
                            QStringLiteral("TEXT"),
                            postgres ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME"),
                            QStringLiteral("SMALLINT NOT NULL DEFAULT 1")};
    QStringList definitions{benchserver::autoKeyColumn(kind)};
    definitions << QStringLiteral("code VARCHAR(20) UNIQUE");
    // Numbering starts at 2 after the key and "code". Types repeat every six columns: with 20
    // columns the loop makes c2 to c19, where c5 takes SMALLINT and c6 starts again with INTEGER.
    for (int column = 2; column < columns; ++column)
        definitions << QStringLiteral("c%1 %2").arg(column).arg(types.at(column % types.size()));
    return QStringLiteral("CREATE TABLE t%1 (%2)")
        .arg(table, 4, 10, QLatin1Char('0'))
        .arg(definitions.join(QLatin1String(", ")));
}

// Views over the first tables, each joining two of them.
QString createView(int view, int tables)
{
    // The remainder keeps both numbers inside the tables that exist. With 1000 tables, view 49
    // joins t0049 and t0050, while view 999 joins t0999 and t0000. With a single table it is
    // joined to itself, which the aliases a and b allow.
    const int first = view % tables;
    const int second = (view + 1) % tables;
    return QStringLiteral("CREATE VIEW v%1 AS SELECT a.id, a.code, b.c2 FROM t%2 a JOIN t%3 b ON b.id = a.id")
        .arg(view, 4, 10, QLatin1Char('0'))
        .arg(first, 4, 10, QLatin1Char('0'))
        .arg(second, 4, 10, QLatin1Char('0'));
}

void createSchema(data::Connection& connection, data::DbKind kind, int tables, int columns, int views)
{
    // MariaDB commits each CREATE TABLE on its own anyway.
    const bool transaction = kind != data::DbKind::MySQL;
    if (transaction)
        connection.beginTransaction();
    // Tables come before views because each view names two of them. The commit is reached only
    // when every statement has succeeded.
    for (int table = 0; table < tables; ++table)
        connection.execute(createTable(kind, table, columns));
    for (int view = 0; view < views; ++view)
        connection.execute(createView(view, tables));
    if (transaction)
        connection.commit();
}

// main fills one of these from the command line, then copies it for each size and sets the tables
// and views of that copy.
struct Options
{
    int tables = 1000;
    int columns = 20;
    int views = 50;
    int repeat = 3;
    bool dump = true;
};

// The arguments of one LoadDb call. The empty defaults let callers name only the members they
// need; for SQLite the host carries the file path, and for ODBC it carries the connection string.
struct Load
{
    QString serverType = {};
    QString host = {};
    QString database = {};
    QString user = {};
    QString password = {};
    qint32 port = 0;
    QString sslCa = {};
};

// LoadDb and GetTable are measured apart, as the first connects and the second reads every table.
// A non-empty error can stand beside valid figures when only GetTable reported a problem.
struct Figures
{
    QString error;
    qint64 loadMilliseconds = 0;
    int loadStatements = 0;
    qint64 readMilliseconds = 0;
    int readStatements = 0;
    int readOdbcCalls = 0;
    int tables = 0;
    int columns = 0;
};

// The property hands over a string that the caller owns; adopt takes it over, so it is released
// once the text has been copied into the QString.
QString errorOf(IvySQL* reader)
{
    BSTR text = nullptr;
    reader->get_Error(&text);
    return com::BStr::adopt(text).toQString();
}

Figures readThroughCom(const Load& load)
{
    Figures figures;
    try {
        // Creating the object and setting its properties come before the timer starts, so finding
        // and loading the library is not part of the LoadDb figure.
        const com::ComPtr<IvySQL> reader = CovySQL::Create();
        com::check(reader->put_ServerType(com::BStr(load.serverType).get()));
        com::check(reader->put_SsLCaCert(com::BStr(load.sslCa).get()));
        QElapsedTimer timer;
        // Both counters are cleared before counting is switched on, so nothing left from an
        // earlier run is added to this one.
        statementsSent = 0;
        odbcCallsSent = 0;
        countingOn = true;
        timer.start();
        com::check(reader->LoadDb(com::BStr(load.host).get(), com::BStr(load.database).get(),
                                  com::BStr(load.user).get(), com::BStr(load.password).get(), load.port,
                                  com::BStr("Direct").get(), nullptr, com::BStr("utf8").get(), nullptr));
        figures.loadMilliseconds = timer.elapsed();
        // exchange reads the count and resets it in one step, so GetTable's count starts from zero
        // while counting stays on. The ODBC calls made so far are dropped: only those of GetTable
        // are reported.
        figures.loadStatements = statementsSent.exchange(0);
        odbcCallsSent = 0;
        // A call can succeed as far as COM is concerned and still leave an error text, so both are
        // looked at. After a failed load there is nothing to read; counting is switched off first
        // because this return skips the line that normally does it.
        if (const QString error = errorOf(reader.get()); !error.isEmpty()) {
            countingOn = false;
            figures.error = QStringLiteral("LoadDb: ") + error;
            return figures;
        }
        // Restarted after the error check, so that check belongs to neither figure.
        timer.restart();
        com::ComPtr<IDispatch> result;
        com::check(reader->GetTable(nullptr, result.put()));
        figures.readMilliseconds = timer.elapsed();
        figures.readStatements = statementsSent.exchange(0);
        countingOn = false;
        figures.readOdbcCalls = odbcCallsSent.exchange(0);
        // Keeps at most the first two lines of the text: "a", "b" and "c" on three lines become
        // "a" and "b". There is no return here, so whatever tables did arrive are still counted
        // below.
        if (const QString error = errorOf(reader.get()); !error.isEmpty())
            figures.error = QStringLiteral("GetTable: ") + error.section(QLatin1Char('\n'), 0, 1);
        // If the result does not offer the table list, the pointer is null and the count stays 0
        // instead of failing.
        const auto tables = result.as<IvySQLTables>();
        std::int32_t count = 0;
        if (tables)
            com::check(tables->get_Count(&count));
        figures.tables = count;
        // Walking the tables and their fields happens after the clock and the counters have
        // stopped, so adding up the columns costs the figures nothing.
        for (std::int32_t i = 0; i < count; ++i) {
            com::ComPtr<IDispatch> item;
            com::check(tables->Item(i, item.put()));
            com::ComPtr<IDispatch> fields;
            com::check(item.as<IvySQLTable>()->get_Fields(fields.put()));
            std::int32_t columns = 0;
            com::check(fields.as<IvySQLFields>()->get_Count(&columns));
            figures.columns += columns;
        }
    } catch (const com::ComError& error) {
        // The exception may come from inside the counted span, so counting is switched off here
        // too; otherwise work for the next size would be counted.
        countingOn = false;
        figures.error = error.message();
    }
    return figures;
}

// The engine's LoadDB of the whole database (every table read) and one query of every column of
// the same database from the catalogue, over a connection opened beforehand.
struct EngineFigures
{
    QString error;
    qint64 loadMilliseconds = 0;
    int statements = 0;
    int odbcCalls = 0;
    qint64 queryMilliseconds = 0;
    int queryRows = 0;
    // This process's processor time during the load: what the client spends, the rest is waiting
    // for the server.
    qint64 clientMilliseconds = 0;
};

// The clock covers all threads of this process and does not advance while they sleep. 1 s and
// 250,000,000 ns give 1250. Only the difference between two readings has a meaning.
qint64 processorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Everything is text, including the port, because the engine's LoadDB takes it that way. Callers
// name the members their kind needs and leave the others empty.
struct EngineLoad
{
    QString dbName{}, dbType{}, phyPath{}, host{}, port{}, uid{}, pwd{}, sslCaCert{}, sslMode{}, connStr{};
};

QString allColumnsQuery(data::DbKind kind)
{
    switch (kind) {
    // DATABASE() limits the rows to the connection's current database, so the connection must have
    // been opened on the generated one.
    case data::DbKind::MySQL:
        return QStringLiteral("SELECT * FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()");
    // Positive attribute numbers leave out PostgreSQL's system columns, and dropped columns, which
    // stay in the catalogue, are filtered out as well. The LEFT JOIN keeps columns without a
    // default. The relation kinds are tables, views, materialised views and partitioned tables.
    case data::DbKind::PostgreSQL:
        return QStringLiteral(
            "SELECT c.relname, a.attname, t.typname, a.attlen, a.atttypmod, a.attnotnull, "
            "pg_catalog.pg_get_expr(d.adbin, d.adrelid) FROM pg_catalog.pg_attribute a "
            "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
            "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "WHERE n.nspname = 'public' AND a.attnum > 0 AND NOT a.attisdropped "
            "AND c.relkind IN ('r', 'v', 'm', 'p')");
    default:
        return QStringLiteral("SELECT m.name, ti.* FROM sqlite_master AS m, pragma_table_info(m.name) AS ti "
                              "WHERE m.type IN ('table', 'view')");
    }
}

// Takes the list by value because sorting reorders it. 30, 10 and 20 give 20; an even number of
// values gives the upper of the middle two, so 10, 20, 30 and 40 give 30. An empty list, as after
// a failed preparation, gives 0.
qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// What one size's rounds gave: each round one catalogue query and one LoadDB.
struct EngineRounds
{
    QString error = {};
    QList<qint64> queries = {}, loads = {}, client = {};
    int statements = 0;
    int odbcCalls = 0;
    int queryRows = 0;

    EngineFigures figures() const
    {
        // The designated initialisers have to follow the order in which EngineFigures declares its
        // members; moving a member there means moving it here.
        return {.error = error,
                .loadMilliseconds = median(loads),
                .statements = statements,
                .odbcCalls = odbcCalls,
                .queryMilliseconds = median(queries),
                .queryRows = queryRows,
                .clientMilliseconds = median(client)};
    }
};

// One round: the query, then the load, so both see the server in the same state.
void loadThroughEngine(const EngineLoad& load, const data::ConnectionSettings& catalogue, EngineRounds& rounds)
{
    {
        // The inner block closes this connection before the engine starts. It is opened before the
        // timer, so the query figure leaves out connecting, whereas the engine's load includes it.
        data::Connection connection;
        connection.open(catalogue);
        QElapsedTimer timer;
        timer.start();
        // Through ODBC: one SQLColumns call over every table.
        const data::QueryResult rows = catalogue.kind == data::DbKind::Odbc
                                           ? connection.catalogue(data::CatalogueCall::Columns, {})
                                           : connection.query(allColumnsQuery(catalogue.kind));
        rounds.queries << timer.elapsed();
        rounds.queryRows = int(rows.rows.size());
    }
    // A new engine object for every round, so no load can profit from what an earlier one kept in
    // it.
    qelvo::FEN fen;
    QElapsedTimer timer;
    statementsSent = 0;
    odbcCallsSent = 0;
    countingOn = true;
    // The processor reading and the timer are taken next to each other at both ends, so the two
    // figures cover nearly the same span and can be compared.
    const qint64 processorStart = processorMilliseconds();
    timer.start();
    CALLGRIND_START_INSTRUMENTATION;
    // Only the servers have a host, and they get "DIRECT". SQLite is found by its path and ODBC by
    // its connection string, so for both that argument stays empty.
    const bool loaded = fen.LoadDB(load.dbName, load.dbType, {}, load.phyPath, false, load.connStr, {}, load.host,
                                   load.port, load.uid, load.pwd, {},
                                   load.host.isEmpty() ? QString() : QStringLiteral("DIRECT"), {}, {},
                                   load.sslCaCert, {}, {}, {}, load.sslMode);
    CALLGRIND_STOP_INSTRUMENTATION;
    // The times are read first, before the counters are collected, so that the bookkeeping is not
    // measured.
    rounds.loads << timer.elapsed();
    rounds.client << processorMilliseconds() - processorStart;
    countingOn = false;
    rounds.statements = statementsSent.exchange(0);
    rounds.odbcCalls = odbcCallsSent.exchange(0);
    // The timings of the failed round are already in the lists, but the error makes the caller
    // leave this size out of the remaining rounds.
    if (!loaded)
        rounds.error = fen.ProjErr();
}

// A generated database of one size, kept (its folder, or the database on the server) until every
// size has been loaded.
struct Prepared
{
    int tables = 0;
    QString error = {};
    EngineLoad load = {};
    data::ConnectionSettings catalogue = {};
    // A shared_ptr to void remembers how its object is to be destroyed, so the same member can
    // hold a temporary folder or a deleter that drops a database.
    std::shared_ptr<void> keep = {};
};

void printEngineFigures(QTextStream& out, const QString& kind, int tables, const EngineFigures& figures, int repeat)
{
    out << kind << ", " << tables << " tables: engine LoadDB (median of " << repeat << "): " << figures.loadMilliseconds << " ms, "
        << figures.statements << " statements, client processor " << figures.clientMilliseconds << " ms";
    // Left out when zero, as it is for kinds that do not go through the driver manager.
    if (figures.odbcCalls > 0)
        out << ", " << figures.odbcCalls << " ODBC catalogue calls and statements";
    if (!figures.error.isEmpty())
        out << " (" << figures.error << ")";
    // The query time is raised to at least 1 ms before dividing. A LoadDB of 600 ms beside a query
    // of 40 ms prints 15.0.
    out << "\n  one all-columns catalogue query: " << figures.queryMilliseconds << " ms ("
        << figures.queryRows << " rows); LoadDB / query "
        << QString::number(
               double(figures.loadMilliseconds) / double(qMax<qint64>(figures.queryMilliseconds, 1)), 'f', 1)
        << '\n';
    out.flush();
}

void printFigures(QTextStream& out, const QString& kind, const Options& options, qint64 createMilliseconds,
                  const Figures& figures, const std::optional<qint64>& dumpMilliseconds,
                  const QString& problem)
{
    out << kind << ": " << options.tables << " tables x " << options.columns << " columns, " << options.views
        << " views (created in " << createMilliseconds << " ms)\n";
    out << "  LoadDb through COM: " << figures.loadMilliseconds << " ms, " << figures.loadStatements
        << " catalogue queries\n";
    out << "  GetTable (every table) through COM: " << figures.readMilliseconds << " ms, "
        << figures.readStatements << " catalogue queries, " << figures.tables << " tables, "
        << figures.columns << " columns";
    if (figures.readOdbcCalls > 0)
        out << ", " << figures.readOdbcCalls << " ODBC catalogue calls and statements";
    if (!figures.error.isEmpty())
        out << " (" << figures.error << ")";
    out << '\n';
    // There are three outcomes: a measured time, a reason why none was measured, or neither. The
    // last happens when dumps are switched off, and then no line is printed.
    if (dumpMilliseconds) {
        out << "  client's schema dump: " << *dumpMilliseconds << " ms; GetTable / dump "
            << QString::number(double(figures.readMilliseconds) / double(qMax<qint64>(*dumpMilliseconds, 1)),
                               'f', 1)
            << '\n';
    } else if (!problem.isEmpty()) {
        out << "  client's schema dump: not measured (" << problem << ")\n";
    }
    out.flush();
}

// throughOdbc: the same file read through unixODBC and its SQLite3 driver.
Prepared prepareSqlite(QTextStream& out, const Options& options, bool throughOdbc = false)
{
    const QString kindName = throughOdbc ? QStringLiteral("ODBC (SQLite3 driver)") : QStringLiteral("SQLite");
    // Shared, because the folder must survive this function: the copy in the returned value keeps
    // the file on disk for the engine rounds, and the folder is deleted when the last copy goes.
    auto folder = std::make_shared<QTemporaryDir>();
    const QString file = folder->filePath(QStringLiteral("bench.db"));
    QFile created(file);
    if (!created.open(QIODevice::WriteOnly)) {
        out << kindName << ": cannot create " << file << '\n';
        // The error marks this size as unusable, so the rounds skip it while it keeps its place in
        // the list.
        return {.tables = options.tables, .error = QStringLiteral("cannot create ") + file};
    }
    created.close();
    QElapsedTimer timer;
    timer.start();
    {
        // The block closes the writing connection before the library, the dump and the engine open
        // the same file. Opening and closing fall inside the creation time.
        data::ConnectionSettings settings;
        settings.kind = data::DbKind::SQLite;
        settings.database = file;
        data::Connection connection;
        connection.open(settings);
        createSchema(connection, data::DbKind::SQLite, options.tables, options.columns, options.views);
    }
    const qint64 createdMilliseconds = timer.elapsed();
    // The library and the engine get the OLE DB form, where MSDASQL is the provider for ODBC and
    // the driver's own string sits in the extended properties. The data layer's connection further
    // down takes the bare driver string.
    const QString odbcString =
        QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DRIVER={SQLite3};Database=%1\"").arg(file);
    const Figures figures =
        throughOdbc
            ? readThroughCom({.serverType = QStringLiteral("ODBC"), .host = odbcString, .database = file})
            : readThroughCom({.serverType = QStringLiteral("SQLite"), .host = file});
    QString problem;
    // Stays empty when dumps are switched off, and the reason stays empty with it, which tells
    // printFigures to say nothing.
    std::optional<qint64> dump;
    if (options.dump)
        dump = timeDump(QStringLiteral("sqlite3"), {file, QStringLiteral(".schema")},
                        QProcessEnvironment::systemEnvironment(), problem);
    printFigures(out, kindName, options, createdMilliseconds, figures, dump, problem);
    data::ConnectionSettings catalogue;
    catalogue.kind = throughOdbc ? data::DbKind::Odbc : data::DbKind::SQLite;
    catalogue.database = file;
    catalogue.odbcConnectionString = QStringLiteral("DRIVER={SQLite3};Database=%1").arg(file);
    // Returning the folder in keep is what holds the file: without it the temporary directory
    // would be removed on return and the rounds would find nothing.
    return {.tables = options.tables,
            .load = throughOdbc ? EngineLoad{.dbName = QStringLiteral("BENCH"),
                                             .dbType = QStringLiteral("ODBC"),
                                             .connStr = odbcString}
                                : EngineLoad{.dbName = QStringLiteral("BENCH.DB"),
                                             .dbType = QStringLiteral("SQLITE"),
                                             .phyPath = file},
            .catalogue = catalogue,
            .keep = folder};
}

Prepared prepareServer(QTextStream& out, data::DbKind kind, const Server& server, const Options& options)
{
    const bool mariaDb = kind == data::DbKind::MySQL;
    const QString kindName = mariaDb ? QStringLiteral("MariaDB") : QStringLiteral("PostgreSQL");
    // The process id and a random number keep the databases of several sizes, and of runs at the
    // same time, from sharing a name.
    const QString database = QStringLiteral("tavrin_bench_gettable_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->bounded(1000000));
    // Shared with the deleter below, which needs a live connection long after this function has
    // returned. It stays on the server's existing database, as PostgreSQL does not let a session
    // drop the one it is using.
    auto administration = std::make_shared<data::Connection>();
    administration->open(settingsFor(kind, server, server.database));
    // If this throws, the guard that drops the database does not exist yet, and the exception goes
    // to the loop over the sizes, which records it.
    administration->execute(QStringLiteral("CREATE DATABASE ") + data::quoteIdentifier(kind, database));
    // Dropped when the last holder lets go, after every size has been loaded.
    std::shared_ptr<void> drop(nullptr, [administration, kind, database, mariaDb](void*) {
        // This deleter runs although the stored pointer is null: a shared_ptr calls its deleter
        // whenever it owns something, even a null pointer. A unique_ptr would not.
        QString statement = QStringLiteral("DROP DATABASE IF EXISTS ") + data::quoteIdentifier(kind, database);
        if (!mariaDb)
            statement += QStringLiteral(" WITH (FORCE)");
        // The deleter runs while a shared_ptr is being destroyed, where an escaping exception
        // would end the program, so an error from the drop stops here.
        try {
            administration->execute(statement);
        } catch (const data::DataError&) {
            // a database left behind goes with the throw-away server
        }
    });
    // The guard goes into the result at once, so the database is dropped on the error path too,
    // when the caller lets go of the result.
    Prepared prepared{.tables = options.tables, .keep = drop};
    try {
        QElapsedTimer timer;
        timer.start();
        {
            // Closed at the end of the block, so the tables are committed and this session is gone
            // before the library connects.
            data::Connection connection;
            connection.open(settingsFor(kind, server, database));
            createSchema(connection, kind, options.tables, options.columns, options.views);
        }
        const qint64 createdMilliseconds = timer.elapsed();
        const Figures figures =
            readThroughCom({.serverType = mariaDb ? QStringLiteral("MySQL") : QStringLiteral("PostgreSQL"),
                            .host = server.host,
                            .database = database,
                            .user = server.user,
                            .password = server.password,
                            .port = server.port,
                            .sslCa = server.sslCa});

        QString problem;
        std::optional<qint64> dump;
        if (options.dump)
            dump = timeServerDump(kind, server, database, problem);
        printFigures(out, kindName, options, createdMilliseconds, figures, dump, problem);
        // The TLS mode is set only for PostgreSQL, and only when a CA certificate is configured;
        // MariaDB receives the certificate with an empty mode. An error earlier in the block
        // leaves these settings empty, and the recorded error keeps the rounds from using them.
        prepared.load = {.dbName = database,
                         .dbType = mariaDb ? QStringLiteral("MySQL") : QStringLiteral("PostgreSQL"),
                         .host = server.host,
                         .port = QString::number(server.port),
                         .uid = server.user,
                         .pwd = server.password,
                         .sslCaCert = server.sslCa,
                         .sslMode = server.sslCa.isEmpty() || mariaDb ? QString() : QStringLiteral("Require")};
        prepared.catalogue = settingsFor(kind, server, database);
    } catch (const data::DataError& error) {
        out << kindName << ": " << error.message() << '\n';
        prepared.error = error.message();
    }
    return prepared;
}

// LoadDB and the catalogue query at each size beside the first size.
void printGrowth(QTextStream& out, const QString& kind, const QList<int>& sizes,
                 const QList<EngineFigures>& figures)
{
    // Growth needs a second size and a usable first one, since every ratio is taken against the
    // first.
    if (figures.size() < 2 || !figures.first().error.isEmpty())
        return;
    const auto ratio = [](qint64 a, qint64 b) {
        return QString::number(double(a) / double(qMax<qint64>(b, 1)), 'f', 1);
    };
    // The same index is used for sizes and figures, which holds because the caller appends one
    // entry per size, failed or not. Going from 1000 to 5000 tables with LoadDB rising from 200 to
    // 1000 ms prints 5.0, growth in step with the size.
    for (qsizetype i = 1; i < figures.size(); ++i) {
        if (!figures.at(i).error.isEmpty())
            continue;
        out << kind << ": from " << sizes.first() << " to " << sizes.at(i) << " tables LoadDB grows "
            << ratio(figures.at(i).loadMilliseconds, figures.first().loadMilliseconds)
            << " times, the catalogue query "
            << ratio(figures.at(i).queryMilliseconds, figures.first().queryMilliseconds) << " times\n";
    }
    out.flush();
}

// Registers the library beside this program in the registry store in use.
bool registerLibrary(QTextStream& out)
{
    const QString folder = QCoreApplication::applicationDirPath();
    QProcess regsvr;
    // Both output streams are merged, so the message below shows whatever the tool wrote, on
    // either one.
    regsvr.setProcessChannelMode(QProcess::MergedChannels);
    // With an empty input the tool cannot sit waiting for an answer from the terminal.
    regsvr.setStandardInputFile(QProcess::nullDevice());
    // The child inherits this process's environment, including the registry folder main has set,
    // so it registers the library in the store that this process reads later.
    regsvr.start(folder + QStringLiteral("/regsvr"), {folder + QStringLiteral("/libOrlenta.so")});
    // The wait fails if the tool could not start or is still running after 60 seconds. A crash and
    // a non-zero exit code are checked apart, because the exit code means nothing after a crash.
    if (!regsvr.waitForFinished(60000) || regsvr.exitStatus() != QProcess::NormalExit ||
        regsvr.exitCode() != 0) {
        out << "cannot register libOrlenta.so: " << regsvr.errorString() << ' '
            << QString::fromLocal8Bit(regsvr.readAll()).trimmed() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // A registry store of the run's own, unless the caller chose one.
    std::optional<QTemporaryDir> registryFolder;
    // True for an unset variable and for an empty one. The variable must be set before
    // registerLibrary starts its child process. The folder is declared first in main, so it is
    // removed after the other objects there are gone.
    if (qEnvironmentVariableIsEmpty("TAVRIN_REGISTRY_DIR")) {
        registryFolder.emplace();
        qputenv("TAVRIN_REGISTRY_DIR", QFile::encodeName(registryFolder->path()));
    }
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times GetTable of every table through the schema reader library."));
    parser.addHelpOption();
    const QCommandLineOption tablesOption(
        QStringLiteral("tables"), QStringLiteral("Numbers of tables, comma-separated (1000,5000)."),
        QStringLiteral("list"), QStringLiteral("1000,5000"));
    const QCommandLineOption columnsOption(QStringLiteral("columns"),
                                           QStringLiteral("Columns per table, at least 2 (20)."),
                                           QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption viewsOption(QStringLiteral("views"), QStringLiteral("Views (50)."),
                                         QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"),
                                          QStringLiteral("Engine loads and catalogue queries per size (3)."),
                                          QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption skipDumpOption(QStringLiteral("skip-dump"),
                                            QStringLiteral("Do not time the servers' own schema dumps."));
    const QCommandLineOption kindsOption(QStringLiteral("kinds"),
                                         QStringLiteral("Kinds to run (sqlite,mariadb,postgresql,odbc)."),
                                         QStringLiteral("list"), QStringLiteral("sqlite,mariadb,postgresql"));
    parser.addOptions({tablesOption, columnsOption, viewsOption, repeatOption, skipDumpOption, kindsOption});
    parser.process(app);
    QList<int> sizes;
    // Empty parts are skipped and spaces around a number are ignored. Text that is not a number
    // becomes 0 and then 1, so each remaining part gives a size of at least one table.
    for (const QString& size : parser.value(tablesOption).split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes << qMax(1, size.trimmed().toInt());
    // Reached when the list holds nothing but commas or is empty.
    if (sizes.isEmpty())
        sizes << 1000;
    Options options;
    options.columns = qMax(2, parser.value(columnsOption).toInt());
    options.views = qMax(0, parser.value(viewsOption).toInt());
    // At least one round, so a size that could be prepared has a median to print.
    options.repeat = qMax(1, parser.value(repeatOption).toInt());
    options.dump = !parser.isSet(skipDumpOption);
    // Lower-cased, so the names match in any case, and names that match no kind have no effect.
    // ODBC is missing from the default list and runs only when it is asked for.
    const QStringList kinds = parser.value(kindsOption).toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);

    QTextStream out(stdout);
    // Has to come before any COM object is created, because creation by class id looks the library
    // up in the registry store.
    if (!registerLibrary(out))
        return 1;
    // Lives until main returns, so COM stays initialised for every object made in the runs; those
    // are all released earlier, inside the functions that make them.
    const com::ApartmentScope apartment;
    if (FAILED(apartment.result())) {
        out << "cannot initialise COM\n";
        return 1;
    }
    // Every size is generated first; then the rounds go through the sizes in turn, so that each
    // size's loads see the machine and the server alike and the growth is not a drift between them.
    const auto forEachSize = [&](const QString& kind, const auto& prepare) {
        // This list owns every generated database through its entries, so they all exist until the
        // end of the lambda and go away before the next kind starts.
        QList<Prepared> prepared;
        for (const int size : sizes) {
            Options sized = options;
            sized.tables = size;
            // No more views than tables, so a run with 10 tables and the default of 50 views makes
            // 10.
            sized.views = qMin(options.views, size);
            try {
                prepared << prepare(sized);
            } catch (const data::DataError& error) {
                out << kind << ": " << error.message() << '\n';
                // A failed size still takes its place, so the indexes of sizes, prepared, rounds
                // and figures stay in step.
                prepared << Prepared{.tables = size, .error = error.message()};
            }
        }
        QList<EngineRounds> rounds(prepared.size());
        // With sizes 1000 and 5000 and three rounds the order is 1000, 5000, 1000, 5000, 1000,
        // 5000.
        for (int round = 0; round < options.repeat; ++round) {
            for (qsizetype i = 0; i < prepared.size(); ++i) {
                // A size that failed once, in preparation or in a round, is not tried again; the
                // other sizes go on.
                if (!prepared.at(i).error.isEmpty() || !rounds.at(i).error.isEmpty())
                    continue;
                try {
                    loadThroughEngine(prepared.at(i).load, prepared.at(i).catalogue, rounds[i]);
                } catch (const data::DataError& error) {
                    rounds[i].error = error.message();
                }
            }
        }
        QList<EngineFigures> figures;
        for (qsizetype i = 0; i < prepared.size(); ++i) {
            EngineFigures each = rounds.at(i).figures();
            // A preparation error was printed when it happened, so such a size gets no line of
            // figures and the error is only carried along for printGrowth to skip. An error from a
            // round is printed with the figures.
            if (!prepared.at(i).error.isEmpty())
                each.error = prepared.at(i).error;
            else
                printEngineFigures(out, kind, prepared.at(i).tables, each, options.repeat);
            figures << each;
        }
        printGrowth(out, kind, sizes, figures);
    };
    if (kinds.contains(QLatin1String("sqlite")))
        forEachSize(QStringLiteral("SQLite"), [&](const Options& sized) { return prepareSqlite(out, sized); });
    if (kinds.contains(QLatin1String("odbc"))) {
        forEachSize(QStringLiteral("ODBC (SQLite3 driver)"),
                    [&](const Options& sized) { return prepareSqlite(out, sized, true); });
    }
    // The prefix finds the server's environment variables, the name is for the output, and the
    // option is the lower-case word looked up in the list of kinds.
    const struct
    {
        data::DbKind kind;
        const char* prefix;
        const char* name;
        const char* option;
    } servers[] = {{data::DbKind::MySQL, "TAVRIN_TEST_MYSQL_", "MariaDB", "mariadb"},
                   {data::DbKind::PostgreSQL, "TAVRIN_TEST_PG_", "PostgreSQL", "postgresql"}};
    for (const auto& entry : servers) {
        if (!kinds.contains(QLatin1String(entry.option)))
            continue;
        const std::optional<Server> server = serverFromEnvironment(entry.prefix);
        if (!server) {
            out << entry.name << ": skipped (" << entry.prefix << "* not set)\n";
            continue;
        }
        // The inner lambda fits prepareServer to the one-argument call that forEachSize makes. It
        // may hold the entry and the server by reference, as forEachSize finishes with it before
        // returning.
        forEachSize(QString::fromLatin1(entry.name), [&](const Options& sized) {
            return prepareServer(out, entry.kind, *server, sized);
        });
    }
    // Failed sizes and skipped servers are only printed; the exit code is 1 only when registering
    // the library or initialising COM fails.
    return 0;
}
