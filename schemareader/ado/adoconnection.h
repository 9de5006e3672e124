#pragma once
// The part of ADO that the readers of ODBC data sources use, over unixODBC:
// an ADO connection string opened through the driver manager, the fields of a
// recordset with their ADO type, size, attributes and dynamic properties, and
// the schema rowsets of tables, columns, indexes and primary keys built from
// the ODBC catalogue functions.
//
//   orlenta::ado::AdoConnection::open(dataModule, "Provider=MSDASQL.1;Data Source=Sales");
//   auto connection = orlenta::ado::AdoConnection::over(dataModule.ADOConnection1);
//   const data::QueryResult tables = connection.openSchema(orlenta::ado::adSchemaTables, {});
//   const orlenta::ado::AdoRecordset recordset = connection.open("SELECT * FROM orders WHERE 1=0");
//   recordset.fields.at(0).property("ISAUTOINCREMENT").toBool();
//
// Everything goes through the data layer's query seam, so a test hands the
// connection a recording runner of the ODBC kind instead of a live data source.
//
// ODBC SQL type -> ADO type (Type), DefinedSize and the fixed/long attribute:
//
//   SQL type                       ADO type                      DefinedSize    attribute
//   SQL_CHAR (1)                   adChar 129                    column size    fixed
//   SQL_VARCHAR (12)               adVarChar 200                 column size
//   SQL_LONGVARCHAR (-1)           adLongVarChar 201             column size    long
//   SQL_WCHAR (-8)                 adWChar 130                   column size    fixed
//   SQL_WVARCHAR (-9)              adVarWChar 202                column size
//   SQL_WLONGVARCHAR (-10)         adLongVarWChar 203            column size    long
//   SQL_DECIMAL (3), SQL_NUMERIC (2) adNumeric 131               19             fixed
//   SQL_TINYINT (-6)               adTinyInt 16, unsigned 17     1              fixed
//   SQL_SMALLINT (5)               adSmallInt 2, unsigned 18     2              fixed
//   SQL_INTEGER (4)                adInteger 3, unsigned 19      4              fixed
//   SQL_BIGINT (-5)                adBigInt 20, unsigned 21      8              fixed
//   SQL_REAL (7)                   adSingle 4                    4              fixed
//   SQL_FLOAT (6), SQL_DOUBLE (8)  adDouble 5                    8              fixed
//   SQL_BIT (-7)                   adBoolean 11                  2              fixed
//   SQL_BINARY (-2)                adBinary 128                  column size    fixed
//   SQL_VARBINARY (-3)             adVarBinary 204               column size
//   SQL_LONGVARBINARY (-4)         adLongVarBinary 205           column size    long
//   SQL_TYPE_DATE (91), SQL_DATE (9)        adDBDate 133         6              fixed
//   SQL_TYPE_TIME (92), SQL_TIME (10)       adDBTime 134         6              fixed
//   SQL_TYPE_TIMESTAMP (93), SQL_TIMESTAMP (11) adDBTimeStamp 135 16            fixed
//   SQL_GUID (-11)                 adGUID 72                     16             fixed
//   SQL_INTERVAL_* (101 to 113)    adVarChar 200                 column size
//   SQL Server sql_variant (-150)  adVariant 12                  16             fixed
//   SQL Server xml (-152)          XML 141                       column size    long
//   SQL Server time (-154)         time with fractions 145       10             fixed
//   SQL Server datetimeoffset (-155) date and time with offset 146 20           fixed
//   any other type                 adEmpty 0                     column size
//
// A column size beyond 32 bits gives DefinedSize -1. The other attribute bits:
// adFldUpdatable (4) unless the driver calls the column read-only or it is
// auto-incremented; adFldIsNullable (32) and adFldMayBeNull (64) for a
// nullable column, adFldMayBeNull alone when the driver does not know;
// adFldKeyColumn (32768) for a column of its base table's primary key.
//
// Dynamic properties of every field: "BASECATALOGNAME", "BASESCHEMANAME",
// "BASETABLENAME", "BASECOLUMNNAME" (texts, empty for a computed column),
// "ISAUTOINCREMENT" (the driver's auto-unique-value flag) and "KEYCOLUMN" (the
// column belongs to the primary key of its base table, from SQLPrimaryKeys).

#include "database/data/columninfo.h"
#include "database/data/queryrunner.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TdmUniDac;

namespace data {
class Connection;
class QueryRunner;
struct QueryResult;
} // namespace data

namespace orlenta::ado {

// Schema rowsets (the published SchemaEnum numbers). Restrictions come in the
// rowset's order; an empty restriction means any value, and every other one
// must match exactly (the ODBC pattern characters of a name match only
// themselves: where the catalogue function takes the name as a pattern, its
// "_" and "%" go with the driver's search-pattern escape, and the rows are
// checked again, for drivers without one). The index and primary-key rowsets
// need a table name: SQLStatistics and SQLPrimaryKeys take exactly one table
// and no pattern, so they are read table by table.
enum SchemaEnum : int
{
    // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME ->
    // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION,
    // COLUMN_HASDEFAULT (bool), COLUMN_DEFAULT, IS_NULLABLE (bool), DATA_TYPE (ADO
    // type), CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, DESCRIPTION
    adSchemaColumns = 4,
    // TABLE_CATALOG, TABLE_SCHEMA, INDEX_NAME, TYPE, TABLE_NAME (required) ->
    // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA,
    // INDEX_NAME, PRIMARY_KEY (bool), UNIQUE (bool), CLUSTERED (bool), TYPE (2 hash,
    // 4 other), ORDINAL_POSITION, COLUMN_NAME, COLLATION (1 ascending, 2
    // descending), CARDINALITY, PAGES, FILTER_CONDITION; one row per index column
    // in the driver's order
    adSchemaIndexes = 12,
    // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ->
    // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE, DESCRIPTION
    adSchemaTables = 20,
    // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME (required) ->
    // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL, PK_NAME
    adSchemaPrimaryKeys = 28,
};

// Field attribute bits beyond the ones the readers set themselves (adotypes.h).
enum FieldAttribute : int
{
    adFldUnknownUpdatable = 8,
    adFldFixed = 16,
    adFldLong = 128,
    adFldKeyColumn = 0x8000,
};

// What a connection string asks for, in the driver manager's terms.
struct OdbcConnectionSettings
{
    QString connectionString; // for SQLDriverConnect
    int connectTimeoutSeconds = 15;
};

// An ADO connection string made an ODBC one. No provider, or the provider
// MSDASQL (with or without a version suffix), is ODBC: its own keywords become
// the driver manager's ("Data Source" DSN, "User ID" UID, "Password" PWD,
// "Initial Catalog" DATABASE, "Extended Properties" the ODBC attributes it
// holds, "Connect Timeout" the login time-out), the ones that mean nothing to
// a driver ("Persist Security Info", "Prompt", "Mode" ...) are dropped, and
// every other attribute goes to the driver unchanged. Values may be enclosed
// in double quotes, apostrophes or braces. Any other provider throws
// data::DataError (InvalidArgument) naming it; so does a string that names no
// data source or driver.
OdbcConnectionSettings translateConnectionString(const QString& connectionString);

// The text without the connection string in it, in its written or its
// translated form, and without any password the string holds.
QString scrubConnectionText(const QString& text, const QString& connectionString);

// The table above.
int adoTypeOfSqlType(int sqlType, bool isUnsigned);
qint32 definedSizeOf(const data::ColumnInfo& column);
int attributesOf(const data::ColumnInfo& column, bool keyColumn);

struct AdoProperty
{
    QString name;
    QVariant value;
};

struct AdoField
{
    QString name;
    int type = 0; // ADO DataTypeEnum
    qint32 definedSize = 0;
    int attributes = 0;
    int precision = 0;
    int numericScale = 0;
    QList<AdoProperty> properties;

    // The property of that exact name; invalid when the field has none.
    QVariant property(const QString& propertyName) const;
};

struct AdoRecordset
{
    QList<AdoField> fields;
    QList<QVariantList> rows;
};

class AdoConnection
{
public:
    // runner: an open connection to an ODBC data source (or a test's runner
    // of the ODBC kind); providerVersion: the "Provider Version" property.
    AdoConnection(data::QueryRunner& runner, const QString& providerVersion);

    // The ODBC connection of the data module, with the driver's version as
    // the provider version.
    static AdoConnection over(data::Connection& connection);

    // Closes every dataset and connection of the data module, then opens its
    // ADOConnection1 on the connection string. Throws data::DataError with a
    // message that holds neither the connection string nor its password.
    static void open(TdmUniDac& dataModule, const QString& connectionString);

    data::QueryRunner& runner() const { return m_runner; }

    // "Provider Version" (the ODBC driver's version, "03.01.0015").
    QString providerVersion() const { return m_providerVersion; }

    // The database the connection works in (the ODBC DATABASE() function);
    // empty where the driver has no such notion or does not tell.
    QString defaultDatabase();

    // Runs a statement and keeps its fields and rows. Throws data::DataError.
    AdoRecordset open(const QString& sql);
    // The fields of a statement without running it. Throws data::DataError.
    QList<AdoField> describe(const QString& sql);

    // A schema rowset, restricted as the enumeration above says. Throws
    // data::DataError.
    data::QueryResult openSchema(SchemaEnum schema, const QStringList& restrictions);

private:
    QList<AdoField> fieldsOf(const QList<data::ColumnInfo>& columns);
    // The primary-key rowset of one table (no rows where the driver cannot
    // tell), read once per connection object: the index rowset and the key
    // columns of a recordset share it.
    const data::QueryResult& primaryKeyRows(const QString& catalog, const QString& schema,
                                            const QString& table);
    // A name as a catalogue function's pattern argument.
    QString pattern(const QString& name) const { return data::escapeSearchPattern(name, m_patternEscape); }

    data::QueryRunner& m_runner;
    QString m_providerVersion;
    QString m_patternEscape; // the driver's search-pattern escape, asked once
    bool m_defaultDatabaseRead = false;
    QString m_defaultDatabase;
    QHash<QString, data::QueryResult> m_primaryKeys;
};

} // namespace orlenta::ado
