// Reads every table of a generated database with the column readers and
// prints the time and the number of catalogue requests beside the time the
// server's own client takes to dump the same schema once.
//
//   bench_columnreaders [--tables 1000] [--columns 20]
//
// SQLite always runs (a file in a temporary folder); MariaDB and PostgreSQL run
// when the test servers' variables are set (TAVRIN_TEST_MYSQL_*, TAVRIN_TEST_PG_*,
// as scripts/test.sh exports them). Each run creates its own database and drops
// it afterwards. Figures only: nothing here passes or fails.

#include "schemareader/columnreaders.h"

#include "benchserver.h"

#include "database/data/connection.h"
#include "database/data/dataerror.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

namespace {

using namespace benchserver;

// Forwards to the connection and counts what the readers ask of the database.
class CountingRunner : public data::QueryRunner
{
public:
    // Only a reference is kept, so the wrapped connection has to outlive the runner; readAll makes
    // the runner on its own stack around a connection the caller still holds.
    explicit CountingRunner(data::QueryRunner& target) : m_target(target) {}

    int requests() const { return m_requests; }

    // kind, serverVersion and quoteIdentifier are handed on without touching the count, so the
    // figure covers query, execute and describe only.
    data::DbKind kind() const override { return m_target.kind(); }
    data::QueryResult query(const QString& sql, const QVariantList& params) override
    {
        // Counted before the call is handed on, so a request that ends in an exception is still
        // part of the total.
        ++m_requests;
        return m_target.query(sql, params);
    }
    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        ++m_requests;
        return m_target.execute(sql, params);
    }
    QList<data::ColumnInfo> describe(const QString& sql) override
    {
        ++m_requests;
        return m_target.describe(sql);
    }
    QString serverVersion() const override { return m_target.serverVersion(); }
    QString quoteIdentifier(const QString& name) const override { return m_target.quoteIdentifier(name); }

private:
    data::QueryRunner& m_target;
    int m_requests = 0;
};

// One table of the generated schema: a key, a unique column, defaults, and
// columns of the common types.
QString createTable(data::DbKind kind, int table, int columns)
{
    // Each kind gets six types, spelt as its server knows them; PostgreSQL, for instance, has no
    // DATETIME. The order matters because createTable picks a type by the column's number.
    const QStringList types = kind == data::DbKind::PostgreSQL
                                  ? QStringList{QStringLiteral("integer"),
                                                QStringLiteral("varchar(40) DEFAULT 'x'"),
                                                QStringLiteral("numeric(12,2) DEFAULT 0"),
                                                QStringLiteral("text"),
                                                QStringLiteral("timestamp DEFAULT now()"),
                                                QStringLiteral("boolean")}
                                  : QStringList{QStringLiteral("INTEGER"),
                                                QStringLiteral("VARCHAR(40) DEFAULT 'x'"),
                                                QStringLiteral("DECIMAL(12,2) DEFAULT 0"),
                                                QStringLiteral("TEXT"),
                                                QStringLiteral("DATETIME"),
                                                QStringLiteral("SMALLINT")};
    QStringList definitions{benchserver::autoKeyColumn(kind)};
    definitions << QStringLiteral("code VARCHAR(20) UNIQUE");
    // The key and "code" are columns 0 and 1, so the numbering starts at 2 and the table ends up
    // with exactly the requested count. The types repeat in a cycle of six: c2 takes the type at
    // index 2, c6 the one at index 0. With two columns the loop adds nothing.
    for (int column = 2; column < columns; ++column) {
        definitions << QStringLiteral("c%1 %2").arg(column).arg(types.at(column % types.size()));
    }
    // The number is padded to four digits, so table 7 becomes t0007, while 12345 stays t12345. The
    // pattern has to match tableName, which the readers are later asked for.
    return QStringLiteral("CREATE TABLE t%1 (%2)")
        .arg(table, 4, 10, QLatin1Char('0'))
        .arg(definitions.join(", "));
}

QString tableName(int table)
{
    return QStringLiteral("t%1").arg(table, 4, 10, QLatin1Char('0'));
}

// Totals over all tables of one kind. Only the first error text is kept, since a cause shared by a
// thousand tables would otherwise fill the output.
struct Figures
{
    qint64 readMilliseconds = 0;
    int requests = 0;
    int columns = 0;
    int failures = 0;
    QString firstFailure;
};

// Reads the tables one by one through a counting runner, so the time and the request count
// describe the same loop. The tables must already exist under the names createTable gave them.
Figures readAll(data::DbKind kind, data::QueryRunner& connection, int tables)
{
    CountingRunner runner(connection);
    orlenta::ColumnReaderSettings settings;
    settings.quoteChar = kind == data::DbKind::MySQL ? QLatin1Char('`') : QLatin1Char('"');
    // The tables are created without a schema name, which by default puts them in "public" on
    // PostgreSQL; the other kinds get an empty schema.
    settings.schema = kind == data::DbKind::PostgreSQL ? QStringLiteral("public") : QString();
    Figures figures;
    QElapsedTimer timer;
    timer.start();
    for (int table = 0; table < tables; ++table) {
        orlenta::ColumnReadResult result;
        switch (kind) {
        case data::DbKind::MySQL:
            result = orlenta::ReadMySqlColumns(runner, tableName(table), {}, settings);
            break;
        case data::DbKind::PostgreSQL:
            result = orlenta::ReadPostgreSqlColumns(runner, tableName(table), {}, settings);
            break;
        // Any kind other than the two servers goes to the SQLite reader; within this program that
        // is SQLite itself.
        default:
            result = orlenta::ReadSqliteColumns(runner, tableName(table), {}, settings);
            break;
        }
        // The table in the result is touched only when ok() holds. In the other branch the old
        // value of the failure count is compared before it goes up, so the error text is stored
        // for the first failure and later ones are only counted.
        if (result.ok()) {
            figures.columns += int(result.table->fields.size());
        } else if (figures.failures++ == 0) {
            figures.firstFailure = result.error;
        }
    }
    figures.readMilliseconds = timer.elapsed();
    figures.requests = runner.requests();
    return figures;
}

void printFigures(QTextStream& out, const QString& kind, int tables, int columnsPerTable,
                  qint64 createMilliseconds, const Figures& figures,
                  const std::optional<qint64>& dumpMilliseconds, const QString& problem)
{
    out << kind << ": " << tables << " tables x " << columnsPerTable << " columns (created in "
        << createMilliseconds << " ms)\n";
    out << "  column readers: " << figures.readMilliseconds << " ms, " << figures.requests
        << " catalogue requests, " << figures.columns << " columns";
    if (figures.failures > 0) {
        out << ", " << figures.failures << " tables failed (" << figures.firstFailure << ")";
    }
    out << '\n';
    // The divisor is at least 1, so a dump that rounds to 0 ms does not divide by zero. Readers at
    // 1500 ms beside a dump of 500 ms print a ratio of 3.0.
    if (dumpMilliseconds) {
        out << "  client's schema dump: " << *dumpMilliseconds << " ms; ratio "
            << QString::number(double(figures.readMilliseconds) / double(qMax<qint64>(*dumpMilliseconds, 1)),
                               'f', 1)
            << '\n';
    } else {
        out << "  client's schema dump: not measured (" << problem << ")\n";
    }
    // Flushed after each kind, so finished figures are visible while the next kind is still
    // running.
    out.flush();
}

// Runs the statements in order, and an exception from any of them leaves before the commit. One
// transaction around the batch spares SQLite and PostgreSQL a commit, with its write to disk, for
// every table.
void runBatch(data::Connection& connection, const QStringList& statements, bool inTransaction)
{
    if (inTransaction) {
        connection.beginTransaction();
    }
    for (const QString& statement : statements) {
        connection.execute(statement);
    }
    if (inTransaction) {
        connection.commit();
    }
}

QStringList schemaStatements(data::DbKind kind, int tables, int columns)
{
    QStringList statements;
    for (int table = 0; table < tables; ++table) {
        statements << createTable(kind, table, columns);
    }
    return statements;
}

void benchSqlite(QTextStream& out, int tables, int columns)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.db"));
    // An empty file is a valid empty SQLite database, so creating it first shows that the folder
    // can be written to and gives the connection a file to fill.
    QFile created(file);
    if (!created.open(QIODevice::WriteOnly)) {
        out << "SQLite: cannot create " << file << '\n';
        return;
    }
    created.close();
    data::ConnectionSettings settings;
    settings.kind = data::DbKind::SQLite;
    settings.database = file;
    data::Connection connection;
    connection.open(settings);
    QElapsedTimer timer;
    timer.start();
    // The statements are built inside the timed span, so the creation time includes making their
    // text as well as running them.
    runBatch(connection, schemaStatements(data::DbKind::SQLite, tables, columns), true);
    const qint64 createdMilliseconds = timer.elapsed();
    const Figures figures = readAll(data::DbKind::SQLite, connection, tables);
    // Closed before the dump, so the sqlite3 program opens a file that this process no longer
    // holds.
    connection.close();
    QString problem;
    const auto dump = timeDump(QStringLiteral("sqlite3"), {file, QStringLiteral(".schema")},
                               QProcessEnvironment::systemEnvironment(), problem);
    printFigures(out, QStringLiteral("SQLite"), tables, columns, createdMilliseconds, figures, dump, problem);
}

void benchServer(QTextStream& out, data::DbKind kind, const Server& server, int tables, int columns)
{
    const QString kindName =
        kind == data::DbKind::MySQL ? QStringLiteral("MariaDB") : QStringLiteral("PostgreSQL");
    // The process id and a random number below one million keep runs on the same server from
    // choosing the same database name.
    const QString database = QStringLiteral("tavrin_bench_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->bounded(1000000));
    // This connection stays on the server's existing database throughout, because PostgreSQL
    // refuses to drop the database a session is connected to. It creates the benchmark database
    // and later drops it.
    data::Connection administration;
    administration.open(settingsFor(kind, server, server.database));
    administration.execute(QStringLiteral("CREATE DATABASE ") + data::quoteIdentifier(kind, database));
    const auto drop = [&] {
        QString statement =
            QStringLiteral("DROP DATABASE IF EXISTS ") + data::quoteIdentifier(kind, database);
        // FORCE makes PostgreSQL end sessions still connected to the database instead of refusing
        // the drop; MariaDB has no such clause.
        if (kind == data::DbKind::PostgreSQL) {
            statement += QStringLiteral(" WITH (FORCE)");
        }
        administration.execute(statement);
    };
    // A DataError is printed here rather than passed on, so control still reaches the drop below.
    // An error from CREATE DATABASE comes before this block and goes to main instead.
    try {
        data::Connection connection;
        connection.open(settingsFor(kind, server, database));
        QElapsedTimer timer;
        timer.start();
        // Only PostgreSQL gets the transaction: MariaDB commits implicitly at each CREATE TABLE,
        // so one would group nothing.
        runBatch(connection, schemaStatements(kind, tables, columns), kind == data::DbKind::PostgreSQL);
        const qint64 createdMilliseconds = timer.elapsed();
        const Figures figures = readAll(kind, connection, tables);
        connection.close();

        QString problem;
        const auto dump = timeServerDump(kind, server, database, problem);
        printFigures(out, kindName, tables, columns, createdMilliseconds, figures, dump, problem);
    } catch (const data::DataError& error) {
        out << kindName << ": " << error.message() << '\n';
    }
    // By now the inner connection has gone out of scope, whether the run succeeded or threw.
    drop();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the column readers over a generated schema."));
    parser.addHelpOption();
    const QCommandLineOption tablesOption(QStringLiteral("tables"),
                                          QStringLiteral("Number of tables (1000)."), QStringLiteral("n"),
                                          QStringLiteral("1000"));
    const QCommandLineOption columnsOption(QStringLiteral("columns"),
                                           QStringLiteral("Columns per table, at least 2 (20)."),
                                           QStringLiteral("n"), QStringLiteral("20"));
    parser.addOptions({tablesOption, columnsOption});
    parser.process(app);
    // Text that is not a number converts to 0, which the lower bound turns into 1 table. Columns
    // stop at 2 because createTable always writes the key and "code".
    const int tables = qMax(1, parser.value(tablesOption).toInt());
    const int columns = qMax(2, parser.value(columnsOption).toInt());

    QTextStream out(stdout);
    // An SQLite error is printed and the servers still get their turn.
    try {
        benchSqlite(out, tables, columns);
    } catch (const data::DataError& error) {
        out << "SQLite: " << error.message() << '\n';
    }
    const struct
    {
        data::DbKind kind;
        const char* prefix;
        const char* name;
    } servers[] = {{data::DbKind::MySQL, "TAVRIN_TEST_MYSQL_", "MariaDB"},
                   {data::DbKind::PostgreSQL, "TAVRIN_TEST_PG_", "PostgreSQL"}};
    for (const auto& entry : servers) {
        // Without settings for a server the entry is reported as skipped and the loop goes on to
        // the next one.
        const std::optional<Server> server = serverFromEnvironment(entry.prefix);
        if (!server) {
            out << entry.name << ": skipped (" << entry.prefix << "* not set)\n";
            continue;
        }
        try {
            benchServer(out, entry.kind, *server, tables, columns);
        } catch (const data::DataError& error) {
            out << entry.name << ": " << error.message() << '\n';
        }
    }
    return 0;
}
