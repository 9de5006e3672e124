#pragma once
// SQLite's CREATE TABLE and CREATE UNIQUE INDEX statements as sqlite_master
// keeps them, read for what the library's table_xinfo and index_info pragmas
// report of them. The library builds its schema from these very texts, so a
// statement read here tells what the pragmas would, without the library
// preparing a pragma per table. The reading is strict: any statement holding
// something it does not plainly know (a keyword for a name, a non-ASCII type,
// an expression where a column belongs) is not read, and its object is asked
// of the library as before.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlenta {

// One column as pragma table_xinfo reports it (its cid is its place).
struct SqliteStatementColumn
{
    QString name;
    QString type;                       // as reported: standard names upper-cased, quotes removed
    std::optional<QString> defaultText; // the default's text; none for no default and generated columns
    bool notNull = false;
    int keyPosition = 0; // pk: the place in the primary key from 1, 0 outside it
    int hidden = 0;      // 2: generated virtual, 3: generated stored

    bool operator==(const SqliteStatementColumn&) const = default;
};

struct SqliteCreateTable
{
    QString sql; // the statement read
    QList<SqliteStatementColumn> columns;
    bool withoutRowid = false;
    // The columns a unique index holds alone (a UNIQUE or key constraint's index, the key of a
    // WITHOUT ROWID table, and once added, a CREATE UNIQUE INDEX), by their declared names.
    QStringList uniqueAlone;
};

// nullopt: not a statement read here.
std::optional<SqliteCreateTable> ParseSqliteCreateTable(const QString& sql);

struct SqliteCreateIndex
{
    QString table;
    qsizetype columnCount = 0;
    QString column; // the one indexed column as written, when there is one column
};

// A CREATE UNIQUE INDEX statement; nullopt for any other, or one whose single indexed term is not
// a plain column.
std::optional<SqliteCreateIndex> ParseSqliteCreateUniqueIndex(const QString& sql);

// One row of sqlite_master.
struct SqliteSchemaObject
{
    QString type;
    QString name;
    QString tableName;
    std::optional<QString> sql;
};

struct SqliteSchemaStatements
{
    // Plain tables read from their statements, their unique indexes included, by name.
    QHash<QString, SqliteCreateTable> tables;
    // Plain tables whose statements (or indexes' statements) were not read.
    QStringList otherTables;
    // Views and virtual tables.
    QStringList otherObjects;
};

// readStatements false leaves every table to the pragmas (a library older than the rules read
// here: standard type names came with 3.37).
SqliteSchemaStatements ReadSqliteSchemaStatements(const QList<SqliteSchemaObject>& objects,
                                                  bool readStatements = true);

// Whether the statements of a library of this version (sqlite3_libversion) are read.
bool ReadsSqliteStatements(const QString& libraryVersion);

} // namespace orlenta
