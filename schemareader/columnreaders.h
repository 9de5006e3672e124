#pragma once
// The column readers of the three kinds that run here: the columns of one
// table or view, or of one custom SQL statement, with their mapped types, keys,
// defaults, value lists and auto-increment. They talk to the database only
// through the query seam, so the COM layer hands them its data module's runner
// (TdmUniDac::runner()) and tests may hand them a recording one.
//
//   orlenta::ColumnReaderSettings settings;
//   settings.schema = listedSchema;
//   const orlenta::ColumnReadResult result =
//       orlenta::ReadPostgreSqlColumns(dataModule.runner(), "orders", {}, settings);
//   if (!result.ok()) error = result.error;
//
// A custom statement is described without being run (the client prepares it
// and tells its columns), so a statement that modifies data changes nothing.
// Every failure of the database comes back as the error text; the readers
// throw nothing.

#include "schemareader/columndescription.h"
#include "schemareader/core/defaultvalues.h"
#include "schemareader/core/fieldtypes.h"

#include "database/data/columninfo.h"

#include <QChar>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace data {
class QueryRunner;
}

namespace orlenta {

// What an SQLite table declares of each column: the declared type, the
// default, whether a unique index holds this column alone, and whether the
// database computes it.
struct SqliteDeclaredColumn
{
    QString type;
    QString defaultText;
    bool uniqueAlone = false;
    bool generated = false; // GENERATED ALWAYS AS, virtual or stored: the database computes it
};
using SqliteDeclaredColumns = QHash<QString, SqliteDeclaredColumn>;
struct SqliteTableCatalogue
{
    // A view or a virtual table: its declared columns by name, for the columns
    // it is described with alone.
    SqliteDeclaredColumns declared;
    // A plain table: its columns as SELECT * describes them, completed by what
    // the table declares of each; nullopt for a view or a virtual table.
    std::optional<QList<ColumnDescription>> fields;
};
// By table name as the database lists it.
using SqliteCatalogue = QHash<QString, SqliteTableCatalogue>;

// One row of MySQL's SHOW COLUMNS as the column reader uses it.
struct MySqlShowColumn
{
    QString field;
    QString type;
    QString defaultText;
    bool generated = false;
};

// What the one-table MySQL read asks of one table: its SHOW COLUMNS rows and
// the description of SELECT * FROM it.
struct MySqlTableCatalogue
{
    QList<MySqlShowColumn> showColumns;
    QList<data::ColumnInfo> columns;
};
// By table name as the database lists it.
using MySqlCatalogue = QHash<QString, MySqlTableCatalogue>;

// The catalogue rows of every relation of some PostgreSQL schemas, by schema
// and relation name, each as the one-table read gets them.
using PostgreSqlCatalogue = QHash<std::pair<QString, QString>, QList<QVariantList>>;

// What the ODBC reader asks of a data source's own catalogue for one table:
// the nullability of each column and the columns the database computes.
struct AdoTableCatalogue
{
    QHash<QString, bool> nullable;
    std::optional<QSet<QString>> generated; // nullopt: asked for the table alone
};
// The same for every table of a whole read, by schema and table name, with the
// connection's own database.
struct AdoCatalogue
{
    QString catalog;
    QHash<std::pair<QString, QString>, AdoTableCatalogue> tables;
};

struct ColumnReaderSettings
{
    // PostgreSQL: the schema the table was listed under, or a comma-separated
    // list of schemas (the first that holds the table is read); empty means
    // "public". The other kinds have no schema here.
    QString schema;
    // The reader object's server version number (80031 for 8.0.31); 0 takes it
    // from the runner's version text.
    int serverVersion = 0;
    // The reader object's quote character: a name already enclosed in it is
    // unquoted first, so that it is never quoted twice. Names are then quoted
    // with the kind's own quoting whatever this character is.
    QChar quoteChar;
    // The default-value syntax of the reader object's server type; nullopt: the
    // reader's own kind.
    std::optional<DefaultDialect> defaultDialect;
    // SQLite: the declared columns of every table, read once for a whole
    // schema; a table it does not hold is asked for on its own.
    const SqliteCatalogue* sqliteCatalogue = nullptr;
    // PostgreSQL: the same for the schemas of a whole read.
    const PostgreSqlCatalogue* postgreSqlCatalogue = nullptr;
    // MySQL: the same for the tables of a whole read.
    const MySqlCatalogue* mySqlCatalogue = nullptr;
    // ODBC: the same.
    const AdoCatalogue* adoCatalogue = nullptr;
};

// An empty customSql reads the table or view `name`; otherwise the statement is
// described as the custom view `name` (TableType "CUSTOMVIEW", no key list).
ColumnReadResult ReadMySqlColumns(data::QueryRunner& runner, const QString& name, const QString& customSql,
                                  const ColumnReaderSettings& settings = {});
ColumnReadResult ReadPostgreSqlColumns(data::QueryRunner& runner, const QString& name,
                                       const QString& customSql, const ColumnReaderSettings& settings = {});
ColumnReadResult ReadSqliteColumns(data::QueryRunner& runner, const QString& name, const QString& customSql,
                                   const ColumnReaderSettings& settings = {});

// The declared columns of every table and view of an SQLite database, as
// ReadSqliteColumns reads them table by table: tables from their statements in
// sqlite_master, views, virtual tables and statements not read there in one
// statement of pragmas. Throws the database's error (a view whose tables are
// gone cannot be described).
SqliteCatalogue ReadSqliteCatalogue(data::QueryRunner& runner,
                                    DefaultDialect dialect = DefaultDialect::Unchanged);

// The catalogue rows of every table and view of the schemas in one statement,
// as ReadPostgreSqlColumns reads them table by table. Throws the database's
// error.
PostgreSqlCatalogue ReadPostgreSqlCatalogue(data::QueryRunner& runner, const QStringList& schemas,
                                            const ColumnReaderSettings& settings = {});

// What SHOW COLUMNS and SELECT * tell of each of the tables, read for all of
// them at once: one information_schema statement and one description per 61
// tables (the server's limit of tables in one join). A table that cannot be
// read so (a batch holding a broken view, a name the catalogue spells
// otherwise) is left out, to be read alone. Only MariaDB from 10.2.7 on, whose
// information_schema defaults are SHOW COLUMNS' with literal quoting, is read
// so; any other server gives an empty catalogue. Throws the database's error.
MySqlCatalogue ReadMySqlCatalogue(data::QueryRunner& runner, const QStringList& tables,
                                  const ColumnReaderSettings& settings = {});

// A custom statement made ready to describe: blanks and control characters
// trimmed from both ends and trailing semicolons removed. Its lines are kept as
// they are, so that a "--" comment ends at its own line break.
QString PrepareCustomSql(const QString& statement);

// The quoting rule of the reader object: "[" or "]" encloses in brackets (a
// name already in brackets is kept, an inner "]" doubled); any other character
// q unquotes a name already enclosed in q, then encloses it in q with each
// inner q doubled; no character leaves the name as it is.
QString QuoteName(const QString& name, QChar quoteChar);

// The data-set field type of a column as the data layer classifies it.
TFieldType toTFieldType(data::FieldType type);

} // namespace orlenta
