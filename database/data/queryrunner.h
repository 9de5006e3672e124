#pragma once
// The query seam: everything a catalogue reader needs from a database, behind one
// interface. The live connection implements it; RecordingQueryRunner (below, in
// recordingqueryrunner.h) answers from hand-written rows and records what was sent.
//
// Parameters are positional. Placeholders are the kind's own: "?" for MariaDB,
// SQLite and ODBC (SQL Server, Oracle), "$1", "$2"... for PostgreSQL
// (data::placeholder() gives the right one).

#include "columninfo.h"
#include "data_export.h"
#include "dbkind.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace data {

// The ODBC catalogue functions, for the kinds read through an ODBC driver
// without a catalogue of their own (the "other" kind). Empty arguments mean
// any value. Tables and Columns take names as patterns (escapeSearchPattern
// makes a name match only itself; the catalogue of Columns is taken as it is);
// Statistics and PrimaryKeys take one table by its name, never a pattern.
enum class CatalogueCall
{
    Tables,      // arguments: catalogue, schema, table, table types ("TABLE,VIEW")
    Columns,     // arguments: catalogue, schema, table, column
    Statistics,  // arguments: catalogue, schema, table (all indexes, unique and not)
    PrimaryKeys, // arguments: catalogue, schema, table
};

class DATA_EXPORT QueryRunner
{
public:
    virtual ~QueryRunner();

    virtual DbKind kind() const = 0;

    // Runs a statement and returns its columns and all its rows. Throws DataError.
    virtual QueryResult query(const QString& sql, const QVariantList& params = {}) = 0;

    // Runs a statement without rows and returns the rows it affected (-1 when the
    // client does not tell). Throws DataError.
    virtual qint64 execute(const QString& sql, const QVariantList& params = {}) = 0;

    // Describes the result columns of a statement without running it (the
    // statement is prepared, never executed; a statement without rows gives no
    // columns). Gives the fullest facts the kind has: on PostgreSQL this also
    // looks the base columns up in the catalogue (names, nullability, keys,
    // defaults). Throws DataError.
    virtual QList<ColumnInfo> describe(const QString& sql) = 0;

    // An ODBC catalogue function's result set. Kinds with their own catalogue
    // throw DataError (NotAvailable).
    virtual QueryResult catalogue(CatalogueCall call, const QStringList& arguments);

    // The server's version text as it reports it ("10.11.6-MariaDB", "15.4", "3.40.1").
    virtual QString serverVersion() const = 0;

    // An identifier quoted for this runner's kind (data::quoteIdentifier).
    virtual QString quoteIdentifier(const QString& name) const;

    // ODBC: the text that makes "_" and "%" of a name literal in a catalogue
    // function's pattern argument (SQL_SEARCH_PATTERN_ESCAPE); empty where the
    // driver has none and for the other kinds.
    virtual QString searchPatternEscape() const;
};

// A name as a pattern argument of an ODBC catalogue function: each "_", "%"
// and escape of the name preceded by the escape, so that it matches only
// itself. An empty escape leaves the name as it is.
DATA_EXPORT QString escapeSearchPattern(const QString& name, const QString& escape);

} // namespace data
