#pragma once
// What the data layer tells about one result column, and a fetched result.

#include "data_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace data {

// The generic field type of a column, the vocabulary that type mappings
// (for example to ADO codes) start from.
enum class FieldType
{
    Unknown,
    String,        // variable-length 8-bit text
    FixedChar,     // fixed-length 8-bit text
    WideString,    // variable-length Unicode text
    FixedWideChar, // fixed-length Unicode text
    Memo,          // long 8-bit text
    WideMemo,      // long Unicode text
    Smallint,
    Integer,
    Largeint,
    Word, // unsigned 16-bit
    Boolean,
    Float,
    Currency,
    Bcd, // exact numeric with precision and scale
    Date,
    Time,
    DateTime,
    DateTimeOffset,
    Bytes,    // fixed-length binary
    VarBytes, // variable-length binary
    Blob,     // long binary
    Guid,
    Variant
};

DATA_EXPORT QString fieldTypeName(FieldType type);

enum class Nullability
{
    Unknown,
    Nullable,
    NotNull
};

// MariaDB column flags as the protocol sends them (the numbers are the protocol's).
namespace mysqlflag {
constexpr unsigned NotNull = 1;
constexpr unsigned PrimaryKey = 2;
constexpr unsigned UniqueKey = 4;
constexpr unsigned MultipleKey = 8;
constexpr unsigned Blob = 16;
constexpr unsigned Unsigned = 32;
constexpr unsigned Zerofill = 64;
constexpr unsigned Binary = 128;
constexpr unsigned Enum = 256;
constexpr unsigned AutoIncrement = 512;
constexpr unsigned Timestamp = 1024;
constexpr unsigned Set = 2048;
constexpr unsigned NoDefaultValue = 4096;
constexpr unsigned OnUpdateNow = 8192;
constexpr unsigned Num = 32768;
} // namespace mysqlflag

// The MariaDB charset number of binary strings (BINARY, VARBINARY, BLOB).
constexpr int mysqlBinaryCharset = 63;

struct DATA_EXPORT ColumnInfo
{
    QString name; // the result's label for the column

    // The client's own type code: the MariaDB wire type (MYSQL_TYPE_*), the
    // PostgreSQL type OID, the SQLite affinity (1 integer, 2 real, 3 text, 4 blob,
    // 5 none, 6 numeric) or the ODBC SQL type (SQL_INTEGER, SQL_WVARCHAR, ...).
    int nativeType = 0;
    // The type's name where the client tells it: PostgreSQL typname (from
    // describe()), the SQLite declared type, the ODBC driver's type name; for
    // MariaDB a name derived from the wire type and flags (VARCHAR, INT...).
    QString nativeTypeName;
    FieldType fieldType = FieldType::Unknown;

    // Declared length as the client reports it: MariaDB's length in bytes
    // (charLength gives characters), PostgreSQL's length from the type modifier
    // (varchar(40) gives 40) or the fixed size, ODBC's column size, 0 when unknown.
    qint64 length = 0;
    // Length in characters for text columns (MariaDB: length / the charset's
    // widest character; other kinds: the declared length).
    qint64 charLength = 0;
    int precision = 0;
    int scale = 0;
    Nullability nullability = Nullability::Unknown;

    QString catalog;           // database
    QString schema;            // schema (PostgreSQL, SQL Server, ODBC); "main" etc. for SQLite
    QString baseTable;         // table the column comes from; empty for a computed column
    QString baseColumn;        // name of the column in that table
    QString defaultExpression; // where known without another query (PostgreSQL and SQLite describe())

    bool primaryKey = false;
    bool uniqueKey =
        false; // part of a unique key (MariaDB), or alone in a unique index (PostgreSQL, SQLite describe())
    bool multipleKey = false; // part of a non-unique index (MariaDB)
    bool autoIncrement = false;
    bool isEnum = false;
    bool isSet = false;
    bool zerofill = false;
    bool isUnsigned = false;
    bool isBinary = false; // binary string or binary charset
    bool readOnly = false; // computed column or the client says it cannot be updated

    unsigned mysqlFlags = 0; // the raw MariaDB flags (see mysqlflag)
    int charsetNumber = 0;   // MariaDB charset number; mysqlBinaryCharset for binary data

    unsigned pgTableOid = 0; // PostgreSQL: OID of the base table, 0 when none
    int pgColumnNumber = 0;  // PostgreSQL: attnum in that table
    int pgTypeModifier = -1; // PostgreSQL: atttypmod as the result describes it

    bool required() const { return nullability == Nullability::NotNull; }
};

// What an SQLite declared type tells of a column, as a described statement
// gives it: the type's name, affinity, field type, and length or precision and
// scale.
DATA_EXPORT void describeSqliteDeclaredType(const QString& declared, ColumnInfo& column);

// A fetched result: the columns and every row (values in column order).
struct DATA_EXPORT QueryResult
{
    QList<ColumnInfo> columns;
    QList<QVariantList> rows;
    qint64 rowsAffected = -1; // for statements without rows, -1 where unknown

    int columnIndex(const QString& name) const; // case-insensitive, -1 when missing
    QStringList columnNames() const;

    // A result made of plain text columns and the given rows: for tests and
    // for answers that are built rather than fetched.
    static QueryResult fromRows(const QStringList& columnNames, const QList<QVariantList>& rows);
};

} // namespace data
