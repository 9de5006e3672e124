#pragma once
// Database kinds served by the data layer, and the identifier quoting of each.

#include "data_export.h"

#include <QString>
#include <QStringList>

namespace data {

enum class DbKind
{
    SQLite,
    MySQL,
    PostgreSQL,
    SqlServer,
    Oracle,
    Odbc
};

DATA_EXPORT QString kindName(DbKind kind);

// The placeholder of the n-th (1-based) bound parameter: "$n" for PostgreSQL,
// "?" for every other kind.
DATA_EXPORT QString placeholder(DbKind kind, int position);

// An identifier quoted for the kind, so that any text is taken as one name:
// MySQL `a``b`, SQL Server [a]]b], PostgreSQL/Oracle/SQLite/ODBC "a""b".
DATA_EXPORT QString quoteIdentifier(DbKind kind, const QString& name);

// schema.name with both parts quoted; an empty schema gives the quoted name alone.
DATA_EXPORT QString quoteQualifiedName(DbKind kind, const QString& schema, const QString& name);

// The names of a comma-separated list, trimmed, empty pieces dropped
// ("a, ,b," gives a and b).
DATA_EXPORT QStringList splitNameList(const QString& text);

// A value for an ODBC connection string, enclosed in braces (inner "}" doubled)
// whenever it holds a character that would end or split the attribute.
DATA_EXPORT QString odbcAttributeValue(const QString& value);

} // namespace data
