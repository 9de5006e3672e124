/*
 * Presents an ODBC data source in the terms of ADO: connection strings, recordset fields and
 * schema rowsets. A connection string is split into attributes, translated to ODBC keywords and
 * opened through the data module, with errors scrubbed of its secrets. Query columns become ADO
 * fields by mapping the ODBC type code to an ADO type, a size and attribute flags. Schema requests
 * go to the ODBC catalogue functions, whose rows are filtered again and rearranged into the OLE DB
 * columns. Primary keys are cached for each table, because both the fields and the index rowset
 * need them.
 */
#include "schemareader/ado/adoconnection.h"

#include "schemareader/core/adotypes.h"

#include "database/data/connection.h"
#include "database/data/dataerror.h"
#include "database/data/dbkind.h"
#include "database/data/dmunidac.h"
#include "database/data/queryrunner.h"
#include "database/data/scrub.h"

#include <QSet>

#include <limits>
#include <optional>

namespace orlenta::ado {

namespace {

// ODBC SQL type codes (sql.h, sqlext.h), kept here so that no ODBC header is
// needed to map a type that the data layer already read.
namespace sqltype {
constexpr int Char = 1;
constexpr int Numeric = 2;
constexpr int Decimal = 3;
constexpr int Integer = 4;
constexpr int SmallInt = 5;
constexpr int Float = 6;
constexpr int Real = 7;
constexpr int Double = 8;
// Codes 9 to 11 are the date and time types of ODBC 2, and 91 to 93 those of ODBC 3. A driver may
// report either form, so the switches below list them in pairs.
constexpr int Date = 9;
constexpr int Time = 10;
constexpr int Timestamp = 11;
constexpr int VarChar = 12;
constexpr int TypeDate = 91;
constexpr int TypeTime = 92;
constexpr int TypeTimestamp = 93;
// The interval types fill this whole range, both ends included, and are tested as a range instead
// of one by one.
constexpr int IntervalFirst = 101;
constexpr int IntervalLast = 113;
constexpr int LongVarChar = -1;
constexpr int Binary = -2;
constexpr int VarBinary = -3;
constexpr int LongVarBinary = -4;
constexpr int BigInt = -5;
constexpr int TinyInt = -6;
constexpr int Bit = -7;
constexpr int WChar = -8;
constexpr int WVarChar = -9;
constexpr int WLongVarChar = -10;
constexpr int Guid = -11;
// The codes from here on belong to the SQL Server driver and are not part of the ODBC standard.
constexpr int SqlServerVariant = -150;
constexpr int SqlServerXml = -152;
constexpr int SqlServerTime = -154;
constexpr int SqlServerTimestampOffset = -155;
} // namespace sqltype

// ODBC nullability codes of SQLColumns.
constexpr int sqlNoNulls = 0;

// ---------------------------------------------------------------- connection strings

struct Attribute
{
    // Kept as written apart from the outer spaces; comparisons go through isName, which ignores
    // case.
    QString name;
    // Already without its quotes or braces, so it has to be quoted again before it goes into
    // another string.
    QString value;
};

// Reads "name=value;..." as ADO does: names trimmed, values trimmed unless
// enclosed in double quotes, apostrophes (the quote doubled inside) or braces
// ("}}" inside stands for "}").
QList<Attribute> parseAttributes(const QString& text)
{
    QList<Attribute> attributes;
    qsizetype i = 0;
    const qsizetype length = text.size();
    while (i < length) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
        // A semicolon before the next equals sign ends a piece that has no value: in "a;b=c" the
        // piece "a" is skipped and "b" is read. Without this test the name would become "a;b".
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // A piece without a value (an empty piece between two semicolons).
            if (semicolon < 0) {
                break;
            }
            i = semicolon + 1;
            continue;
        }
        Attribute attribute;
        attribute.name = text.mid(i, equals - i).trimmed();
        i = equals + 1;
        while (i < length && text.at(i).isSpace()) {
            ++i;
        }
        // When the text ends right after the equals sign, the null character matches no quote and
        // the plain branch stores an empty value.
        const QChar open = i < length ? text.at(i) : QChar();
        if (open == QLatin1Char('"') || open == QLatin1Char('\'') || open == QLatin1Char('{')) {
            const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
            ++i;
            QString value;
            while (i < length) {
                if (text.at(i) == close) {
                    // A doubled closing character stands for one and does not end the value:
                    // {a}}b} gives a}b. For quotes the opening and closing characters are the
                    // same, so the same test covers them.
                    if (i + 1 < length && text.at(i + 1) == close) {
                        value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i);
                ++i;
            }
            // Stored without trimming, because spaces inside quotes belong to the value. A quote
            // that is never closed takes the rest of the text.
            attribute.value = value;
            // Whatever stands between the closing quote and the next semicolon is dropped.
            const qsizetype next = text.indexOf(QLatin1Char(';'), i);
            i = next < 0 ? length : next + 1;
        } else {
            const qsizetype next = text.indexOf(QLatin1Char(';'), i);
            attribute.value = text.mid(i, (next < 0 ? length : next) - i).trimmed();
            i = next < 0 ? length : next + 1;
        }
        // A piece such as "=x" has no name and is left out.
        if (!attribute.name.isEmpty()) {
            attributes.append(attribute);
        }
    }
    return attributes;
}

bool isName(const QString& name, const char* expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

bool isOdbcProvider(const QString& provider)
{
    // A string without a provider counts as ODBC, since MSDASQL is the default provider of ADO.
    // The prefix accepts a name with a version, such as "MSDASQL.1".
    return provider.isEmpty() || isName(provider, "MSDASQL") ||
           provider.startsWith(QLatin1String("MSDASQL."), Qt::CaseInsensitive);
}

// Keywords of the ADO connection or of the ODBC bridge that no driver takes.
bool isDroppedKeyword(const QString& name)
{
    for (const char* keyword :
         {"Persist Security Info", "Prompt", "Mode", "Location", "Locale Identifier", "OLE DB Services",
          "Window Handle", "General Timeout", "Asynchronous Processing", "Cursor Location"}) {
        if (isName(name, keyword)) {
            return true;
        }
    }
    return false;
}

QStringList passwordsOf(const QString& connectionString)
{
    // Collects the passwords under both the ADO and the ODBC name. Extended Properties holds a
    // connection string of its own, so its value is searched by the same function: "DSN=a;PWD=b"
    // inside it yields b.
    QStringList passwords;
    for (const Attribute& attribute : parseAttributes(connectionString)) {
        if (isName(attribute.name, "Password") || isName(attribute.name, "PWD")) {
            passwords << attribute.value;
        }
        if (isName(attribute.name, "Extended Properties")) {
            passwords << passwordsOf(attribute.value);
        }
    }
    // An empty password has nothing to hide, and an empty search text would match at every
    // position of a message.
    passwords.removeAll(QString());
    return passwords;
}

// ---------------------------------------------------------------- schema rowsets

QString text(const QVariant& value)
{
    // Null and missing values both become an empty string, so callers need a single test with
    // isEmpty.
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::QByteArray) {
        return QString::fromUtf8(value.toByteArray());
    }
    return value.toString();
}

// An exact restriction on a catalogue or schema column: drivers without
// catalogues or schemas leave the column empty, and such a row stays.
bool matchesContainer(const QVariant& value, const QString& restriction)
{
    const QString actual = text(value);
    return restriction.isEmpty() || actual.isEmpty() || actual == restriction;
}

bool matchesName(const QVariant& value, const QString& restriction)
{
    // Stricter than matchesContainer: a row with an empty name does not pass a given restriction.
    return restriction.isEmpty() || text(value) == restriction;
}

QString restrictionAt(const QStringList& restrictions, int index)
{
    // An index past the end gives an empty string, which means no restriction, so callers may pass
    // a shorter list.
    return restrictions.value(index);
}

QVariant nullableInt(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return QVariant();
    }
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // Text that is no number becomes null, not 0, so that it cannot be mistaken for a real size or
    // position.
    return ok ? QVariant(number) : QVariant();
}

} // namespace

// ---------------------------------------------------------------- translation

OdbcConnectionSettings translateConnectionString(const QString& connectionString)
{
    OdbcConnectionSettings settings;
    const QList<Attribute> attributes = parseAttributes(connectionString);
    QString provider;
    // The provider is found in a pass of its own, because it may stand after the other attributes
    // and a foreign one has to be refused before anything is translated. If it is given twice, the
    // last one counts.
    for (const Attribute& attribute : attributes) {
        if (isName(attribute.name, "Provider")) {
            provider = attribute.value;
        }
    }
    if (!isOdbcProvider(provider)) {
        throw data::DataError(
            QStringLiteral(
                "The OLE DB provider \"%1\" is not available: only ODBC data sources (the provider "
                "MSDASQL, or an ODBC connection string) can be read.")
                .arg(provider),
            data::DataError::Reason::InvalidArgument);
    }
    QStringList parts;
    auto add = [&parts](const QString& name, const QString& value) {
        // The parser removed the quotes, so the value is put into the form that an ODBC string
        // needs, for example when it contains a semicolon.
        parts << name + QLatin1Char('=') + data::odbcAttributeValue(value);
    };
    // For example, "Provider=MSDASQL;Data Source=Sales;Initial Catalog=North;Connect Timeout=5"
    // becomes DSN Sales and DATABASE North in the string, and the 5 goes into the settings.
    // Attributes keep their order.
    for (const Attribute& attribute : attributes) {
        const QString& name = attribute.name;
        if (isName(name, "Provider") || isDroppedKeyword(name)) {
            continue;
        }
        if (isName(name, "Data Source")) {
            // An empty data source is left out, so a string that names a driver does not also get
            // an empty DSN.
            if (!attribute.value.isEmpty()) {
                add(QStringLiteral("DSN"), attribute.value);
            }
        } else if (isName(name, "User ID")) {
            add(QStringLiteral("UID"), attribute.value);
        } else if (isName(name, "Password")) {
            add(QStringLiteral("PWD"), attribute.value);
        } else if (isName(name, "Initial Catalog")) {
            add(QStringLiteral("DATABASE"), attribute.value);
        } else if (isName(name, "Connect Timeout")) {
            bool ok = false;
            const int seconds = attribute.value.toInt(&ok);
            // The timeout travels outside the string. Text that is no number, zero and negative
            // values leave the default of the settings in place.
            if (ok && seconds > 0) {
                settings.connectTimeoutSeconds = seconds;
            }
        } else if (isName(name, "Extended Properties")) {
            // The inner attributes are already ODBC keywords, so they are passed on under their
            // own names without the translation above.
            for (const Attribute& inner : parseAttributes(attribute.value)) {
                add(inner.name, inner.value);
            }
        } else {
            add(name, attribute.value);
        }
    }
    // Reached, for example, by a string with nothing but a provider and dropped keywords.
    if (parts.isEmpty()) {
        throw data::DataError(QStringLiteral("The connection string names no ODBC data source or driver."),
                              data::DataError::Reason::InvalidArgument);
    }
    settings.connectionString = parts.join(QLatin1Char(';'));
    return settings;
}

QString scrubConnectionText(const QString& text, const QString& connectionString)
{
    QString result = text;
    // An error message may quote the string as the user wrote it or as it was passed to the
    // driver, so both forms are looked for.
    QStringList forms{connectionString.trimmed()};
    try {
        forms << translateConnectionString(connectionString).connectionString;
    } catch (const data::DataError&) {
        // A string that cannot be translated has only its written form.
    }
    for (const QString& form : std::as_const(forms)) {
        if (!form.isEmpty()) {
            result.replace(form, QStringLiteral("<connection string>"));
        }
    }
    // The passwords come after the whole strings: replaced first, they would change the text so
    // that the full strings no longer matched, and the rest of their contents would stay readable.
    return data::scrubSecrets(result, passwordsOf(connectionString));
}

// ---------------------------------------------------------------- types

int adoTypeOfSqlType(int sqlType, bool isUnsigned)
{
    using namespace sqltype;
    // The sign matters for the four integer types alone; the other codes give the same ADO type
    // either way.
    switch (sqlType) {
    case Char:
        return adChar;
    case VarChar:
        return adVarChar;
    case LongVarChar:
        return adLongVarChar;
    case WChar:
        return adWChar;
    case WVarChar:
        return adVarWChar;
    case WLongVarChar:
        return adLongVarWChar;
    // Both exact decimal types share adNumeric, so the ADO type does not tell which of them the
    // column had.
    case Decimal:
    case Numeric:
        return adNumeric;
    case TinyInt:
        return isUnsigned ? adUnsignedTinyInt : adTinyInt;
    case SmallInt:
        return isUnsigned ? adUnsignedSmallInt : adSmallInt;
    case Integer:
        return isUnsigned ? adUnsignedInt : adInteger;
    case BigInt:
        return isUnsigned ? adUnsignedBigInt : adBigInt;
    case Real:
        return adSingle;
    // The FLOAT of ODBC has double precision, so it goes with DOUBLE; REAL is the single precision
    // type.
    case Float:
    case Double:
        return adDouble;
    case Bit:
        return adBoolean;
    case Binary:
        return adBinary;
    case VarBinary:
        return adVarBinary;
    case LongVarBinary:
        return adLongVarBinary;
    case TypeDate:
    case Date:
        return adDBDate;
    case TypeTime:
    case Time:
        return adDBTime;
    case TypeTimestamp:
    case Timestamp:
        return adDBTimeStamp;
    case Guid:
        return adGUID;
    case SqlServerVariant:
        return adVariant;
    case SqlServerXml:
        return adXml;
    case SqlServerTime:
        return adDBTime2;
    case SqlServerTimestampOffset:
        return adDBTimeStampOffset;
    default:
        break;
    }
    // ADO has no interval types, so such values are presented as text.
    if (sqlType >= IntervalFirst && sqlType <= IntervalLast) {
        return adVarChar;
    }
    // An unknown code gives adEmpty instead of an error, so one unusual column does not stop the
    // reading of the others.
    return adEmpty;
}

namespace {

// The byte size of a fixed-size type; nullopt for types sized by the column.
std::optional<qint32> fixedSizeOf(int sqlType)
{
    using namespace sqltype;
    // The sizes are those of the OLE DB value structures, not of the database's storage. Two
    // callers also use the mere presence of a size: isFixedLength, and the column rowset, which
    // uses it to choose between length and precision. A type added here changes those results too.
    switch (sqlType) {
    case TinyInt:
        return 1;
    case SmallInt:
    // An OLE DB boolean takes two bytes, although the database stores a single bit.
    case Bit:
        return 2;
    case Integer:
    case Real:
        return 4;
    case BigInt:
    case Float:
    case Double:
        return 8;
    case Decimal:
    case Numeric:
        // The numeric structure has one byte each for precision, scale and sign and 16 for the
        // digits: 3 + 16 = 19, whatever the column's own precision.
        return 19;
    case TypeDate:
    case Date:
    case TypeTime:
    case Time:
        // Both structures consist of three 16-bit parts, 3 * 2 = 6.
        return 6;
    case SqlServerTime:
        // Three 16-bit parts and a 32-bit fraction: 6 + 4 = 10.
        return 10;
    case TypeTimestamp:
    case Timestamp:
    case Guid:
    case SqlServerVariant:
        return 16;
    case SqlServerTimestampOffset:
        // A timestamp of 16 bytes followed by two 16-bit parts for the offset: 16 + 4 = 20.
        return 20;
    default:
        return std::nullopt;
    }
}

bool isFixedLength(int sqlType)
{
    // CHAR, WCHAR and BINARY have a fixed length too, but their size comes from the column, so
    // fixedSizeOf has no value for them.
    return fixedSizeOf(sqlType).has_value() || sqlType == sqltype::Char || sqlType == sqltype::WChar ||
           sqlType == sqltype::Binary;
}

bool isLong(int sqlType)
{
    return sqlType == sqltype::LongVarChar || sqlType == sqltype::WLongVarChar ||
           sqlType == sqltype::LongVarBinary || sqlType == sqltype::SqlServerXml;
}

} // namespace

qint32 definedSizeOf(const data::ColumnInfo& column)
{
    // Comes before the column's length, because for a number that length may count digits and not
    // bytes.
    if (const auto fixed = fixedSizeOf(column.nativeType)) {
        return *fixed;
    }
    // A length that does not fit 32 bits, such as 2147483648, or a negative one is reported as -1
    // instead of being cut to a wrong number.
    if (column.length > std::numeric_limits<qint32>::max() || column.length < 0) {
        return -1;
    }
    return qint32(column.length);
}

int attributesOf(const data::ColumnInfo& column, bool keyColumn)
{
    int attributes = 0;
    // A column that the database numbers itself counts as not updatable, even when the driver does
    // not call it read-only.
    if (!column.readOnly && !column.autoIncrement) {
        attributes |= adFldUpdatable;
    }
    // Nullable sets both flags, since the column accepts nulls and may hold them. Unknown sets
    // just the second, as nothing is known about writing, and a column without nulls gets neither.
    if (column.nullability == data::Nullability::Nullable) {
        attributes |= adFldIsNullable | adFldMayBeNull;
    } else if (column.nullability == data::Nullability::Unknown) {
        attributes |= adFldMayBeNull;
    }
    if (isFixedLength(column.nativeType)) {
        attributes |= adFldFixed;
    }
    if (isLong(column.nativeType)) {
        attributes |= adFldLong;
    }
    if (keyColumn) {
        attributes |= adFldKeyColumn;
    }
    return attributes;
}

QVariant AdoField::property(const QString& propertyName) const
{
    // The name has to match exactly, with upper and lower case told apart. An unknown name gives
    // an invalid value, not an error.
    for (const AdoProperty& entry : properties) {
        if (entry.name == propertyName) {
            return entry.value;
        }
    }
    return QVariant();
}

// ---------------------------------------------------------------- connection

AdoConnection::AdoConnection(data::QueryRunner& runner, const QString& providerVersion)
    : m_runner(runner), m_providerVersion(providerVersion), m_patternEscape(runner.searchPatternEscape())
{
}

AdoConnection AdoConnection::over(data::Connection& connection)
{
    // The connection serves as the query runner itself, and its driver version is passed as the
    // provider version.
    return AdoConnection(connection, connection.driverVersion());
}

void AdoConnection::open(TdmUniDac& dataModule, const QString& connectionString)
{
    // The old connection is closed before the new string is even looked at, so a string that
    // cannot be translated leaves the module closed.
    dataModule.Close();
    try {
        // Translation stands inside the try block, so that its own messages are scrubbed as well.
        const OdbcConnectionSettings translated = translateConnectionString(connectionString);
        data::ConnectionSettings settings;
        settings.kind = data::DbKind::Odbc;
        settings.odbcConnectionString = translated.connectionString;
        settings.connectTimeoutSeconds = translated.connectTimeoutSeconds;
        dataModule.ADOConnection1.open(settings);
    } catch (const data::DataError& error) {
        // Just the message changes; the reason, SQL state and native code are carried over, so
        // callers can still tell the errors apart.
        throw data::DataError(scrubConnectionText(error.message(), connectionString), error.reason(),
                              error.sqlState(), error.nativeCode());
    }
}

QString AdoConnection::defaultDatabase()
{
    if (!m_defaultDatabaseRead) {
        // Set before the query, so that a failure is remembered as well and the driver is not
        // asked again on each call.
        m_defaultDatabaseRead = true;
        try {
            // The braces are the ODBC escape for a scalar function, which the driver turns into
            // the database's own syntax.
            const data::QueryResult result = m_runner.query(QStringLiteral("SELECT {fn DATABASE()}"));
            if (!result.rows.isEmpty()) {
                m_defaultDatabase = text(result.rows.first().value(0));
            }
        } catch (const data::DataError&) {
            // Drivers without catalogues (SQLite) or without the function
            // (PostgreSQL) have no database to tell apart from others.
        }
    }
    return m_defaultDatabase;
}

const data::QueryResult& AdoConnection::primaryKeyRows(const QString& catalog, const QString& schema,
                                                       const QString& table)
{
    // The null characters keep the parts apart: without them schema "a" with table "bc" and schema
    // "ab" with table "c" would share one entry.
    const QString key = catalog + QChar(0) + schema + QChar(0) + table;
    auto cached = m_primaryKeys.find(key);
    if (cached == m_primaryKeys.end()) {
        data::QueryResult keys;
        try {
            // Leads back into openSchema, whose primary key branch does not call this function, so
            // the index branch can use the cache without endless recursion.
            keys = openSchema(adSchemaPrimaryKeys, {catalog, schema, table});
        } catch (const data::DataError&) {
            // A driver without SQLPrimaryKeys reports no key column.
        }
        // An empty result after an error is stored too, so a driver without key support is asked
        // once for each table. The caller gets a reference to the cached entry, not a copy.
        cached = m_primaryKeys.insert(key, keys);
    }
    return *cached;
}

QList<AdoField> AdoConnection::fieldsOf(const QList<data::ColumnInfo>& columns)
{
    QList<AdoField> fields;
    for (const data::ColumnInfo& column : columns) {
        // Some drivers name the table but not the column; the result column's name then stands in.
        // It can differ from the real one when the query uses an alias.
        const QString baseColumn =
            column.baseColumn.isEmpty() && !column.baseTable.isEmpty() ? column.name : column.baseColumn;
        bool keyColumn = column.primaryKey;
        // The catalogue is read just when the driver has not marked the column as a key itself. An
        // expression has no base table and is not looked up.
        if (!keyColumn && !column.baseTable.isEmpty()) {
            for (const QVariantList& row :
                 primaryKeyRows(column.catalog, column.schema, column.baseTable).rows) {
                // Position 3 is COLUMN_NAME in the rowset of openSchema. The names are compared
                // exactly.
                keyColumn = keyColumn || text(row.value(3)) == baseColumn;
            }
        }
        AdoField field;
        field.name = column.name;
        field.type = adoTypeOfSqlType(column.nativeType, column.isUnsigned);
        field.definedSize = definedSizeOf(column);
        field.attributes = attributesOf(column, keyColumn);
        field.precision = column.precision;
        field.numericScale = column.scale;
        // The names are in the upper case that AdoField::property has to be asked with. For an
        // expression BASECOLUMNNAME stays empty, even if the driver gave a base column.
        field.properties = {
            {QStringLiteral("BASECATALOGNAME"), column.catalog},
            {QStringLiteral("BASESCHEMANAME"), column.schema},
            {QStringLiteral("BASETABLENAME"), column.baseTable},
            {QStringLiteral("BASECOLUMNNAME"), column.baseTable.isEmpty() ? QString() : baseColumn},
            {QStringLiteral("ISAUTOINCREMENT"), column.autoIncrement},
            {QStringLiteral("KEYCOLUMN"), keyColumn},
        };
        fields << field;
    }
    return fields;
}

AdoRecordset AdoConnection::open(const QString& sql)
{
    const data::QueryResult result = m_runner.query(sql);
    AdoRecordset recordset;
    // Key lookups may send further catalogue calls, which is why the query's result is held
    // complete in a local before the fields are built.
    recordset.fields = fieldsOf(result.columns);
    recordset.rows = result.rows;
    return recordset;
}

QList<AdoField> AdoConnection::describe(const QString& sql)
{
    // Goes through the same mapping as open(), so a described statement gives fields of the same
    // form without a recordset.
    return fieldsOf(m_runner.describe(sql));
}

data::QueryResult AdoConnection::openSchema(SchemaEnum schema, const QStringList& restrictions)
{
    using data::CatalogueCall;
    using data::QueryResult;
    // The branches work alike: read the restrictions by position, call the catalogue function,
    // drop the rows that do not match exactly, and place the rest under the OLE DB names. A result
    // without rows still has its columns.
    switch (schema) {
    case adSchemaTables: {
        const QString catalog = restrictionAt(restrictions, 0);
        const QString schemaName = restrictionAt(restrictions, 1);
        const QString table = restrictionAt(restrictions, 2);
        const QString type = restrictionAt(restrictions, 3);
        // SQLTables: 0 TABLE_CAT, 1 TABLE_SCHEM, 2 TABLE_NAME, 3 TABLE_TYPE, 4 REMARKS.
        const QueryResult rows = m_runner.catalogue(
            CatalogueCall::Tables, {pattern(catalog), pattern(schemaName), pattern(table), type});
        QueryResult shaped = QueryResult::fromRows(
            {QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
             QStringLiteral("TABLE_TYPE"), QStringLiteral("DESCRIPTION")},
            {});
        for (const QVariantList& row : rows.rows) {
            // The driver's search is not exact: an underscore is a wildcard in ODBC patterns, so
            // "A_B" can also bring "AXB" where it is not escaped. Comparing again here removes
            // such rows.
            if (!matchesContainer(row.value(0), catalog) || !matchesContainer(row.value(1), schemaName) ||
                !matchesName(row.value(2), table) || !matchesName(row.value(3), type)) {
                continue;
            }
            shaped.rows << QVariantList{row.value(0), row.value(1), row.value(2), row.value(3), row.value(4)};
        }
        return shaped;
    }
    case adSchemaColumns: {
        const QString catalog = restrictionAt(restrictions, 0);
        const QString schemaName = restrictionAt(restrictions, 1);
        const QString table = restrictionAt(restrictions, 2);
        const QString column = restrictionAt(restrictions, 3);
        // SQLColumns: 0 TABLE_CAT, 1 TABLE_SCHEM, 2 TABLE_NAME, 3 COLUMN_NAME, 4 DATA_TYPE, 5 TYPE_NAME,
        // 6 COLUMN_SIZE, 8 DECIMAL_DIGITS, 10 NULLABLE, 11 REMARKS, 12 COLUMN_DEF, 16 ORDINAL_POSITION.
        // The catalogue is an ordinary argument of SQLColumns, the other three are patterns.
        const QueryResult rows = m_runner.catalogue(
            CatalogueCall::Columns, {catalog, pattern(schemaName), pattern(table), pattern(column)});
        QueryResult shaped = QueryResult::fromRows(
            {QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
             QStringLiteral("COLUMN_NAME"), QStringLiteral("ORDINAL_POSITION"),
             QStringLiteral("COLUMN_HASDEFAULT"), QStringLiteral("COLUMN_DEFAULT"),
             QStringLiteral("IS_NULLABLE"), QStringLiteral("DATA_TYPE"),
             QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), QStringLiteral("NUMERIC_PRECISION"),
             QStringLiteral("NUMERIC_SCALE"), QStringLiteral("DESCRIPTION")},
            {});
        for (const QVariantList& row : rows.rows) {
            if (!matchesContainer(row.value(0), catalog) || !matchesContainer(row.value(1), schemaName) ||
                !matchesName(row.value(2), table) || !matchesName(row.value(3), column)) {
                continue;
            }
            const int sqlType = row.value(4).toInt();
            // Decides where COLUMN_SIZE goes: a VARCHAR(50) gives length 50 and no precision, a
            // DECIMAL(10,2) gives precision 10, scale 2 and no length. Dates and GUIDs have a
            // fixed size too and so count as numeric here.
            const bool numeric = fixedSizeOf(sqlType).has_value();
            const QVariant defaultValue = row.value(12);
            // SQLColumns has no sign column, so integers get the signed ADO type here, while
            // fieldsOf can give the unsigned one for the same column. Nullability is No for code 0
            // alone; an unknown one counts as nullable.
            shaped.rows << QVariantList{row.value(0),
                                        row.value(1),
                                        row.value(2),
                                        row.value(3),
                                        nullableInt(row.value(16)),
                                        !defaultValue.isNull() && defaultValue.isValid(),
                                        defaultValue,
                                        row.value(10).toInt() != sqlNoNulls,
                                        adoTypeOfSqlType(sqlType, false),
                                        numeric ? QVariant() : nullableInt(row.value(6)),
                                        numeric ? nullableInt(row.value(6)) : QVariant(),
                                        numeric ? nullableInt(row.value(8)) : QVariant(),
                                        row.value(11)};
        }
        return shaped;
    }
    case adSchemaIndexes: {
        const QString catalog = restrictionAt(restrictions, 0);
        const QString schemaName = restrictionAt(restrictions, 1);
        const QString index = restrictionAt(restrictions, 2);
        const QString type = restrictionAt(restrictions, 3);
        const QString table = restrictionAt(restrictions, 4);
        // SQLStatistics works on one table at a time and takes no pattern, so a list over all
        // tables cannot be given.
        if (table.isEmpty()) {
            throw data::DataError(
                QStringLiteral("The index rowset of an ODBC data source needs a table name."),
                data::DataError::Reason::InvalidArgument);
        }
        // SQLStatistics: 0 TABLE_CAT, 1 TABLE_SCHEM, 2 TABLE_NAME, 3 NON_UNIQUE, 4 INDEX_QUALIFIER,
        // 5 INDEX_NAME, 6 TYPE, 7 ORDINAL_POSITION, 8 COLUMN_NAME, 9 ASC_OR_DESC, 10 CARDINALITY,
        // 11 PAGES, 12 FILTER_CONDITION.
        const QueryResult rows = m_runner.catalogue(CatalogueCall::Statistics, {catalog, schemaName, table});
        // The type restriction is not applied yet, because the search for the primary index below
        // has to see the indexes of every type.
        QList<QVariantList> kept;
        for (const QVariantList& row : rows.rows) {
            // The table's own statistics row describes no index.
            if (row.value(6).toInt() == 0 || row.value(5).isNull() || !row.value(5).isValid()) {
                continue;
            }
            if (!matchesContainer(row.value(0), catalog) || !matchesContainer(row.value(1), schemaName) ||
                !matchesName(row.value(2), table) || !matchesName(row.value(5), index)) {
                continue;
            }
            kept << row;
        }
        // The primary key's index: the one named like the key, else the
        // unique one over exactly the key's columns.
        const data::QueryResult& keys = primaryKeyRows(catalog, schemaName, table);
        QSet<QString> keyColumns;
        QString keyName;
        for (const QVariantList& row : keys.rows) {
            keyColumns << text(row.value(3));
            // Each row of a key repeats its name, so the first one that is not empty is enough.
            // Some drivers give none, and the comparison by columns then takes over.
            if (keyName.isEmpty()) {
                keyName = text(row.value(5));
            }
        }
        QHash<QString, QSet<QString>> indexColumns;
        QHash<QString, bool> indexUnique;
        for (const QVariantList& row : std::as_const(kept)) {
            // SQLStatistics gives one row for each column of an index, so the columns are gathered
            // under the index name before they can be compared with the key.
            indexColumns[text(row.value(5))] << text(row.value(8));
            // The ODBC column says "not unique", so 0 means unique.
            indexUnique[text(row.value(5))] = row.value(3).toInt() == 0;
        }
        QString primaryIndex;
        // Without this test a table that has no key would go on to compare its indexes with an
        // empty set.
        if (!keyColumns.isEmpty()) {
            if (!keyName.isEmpty() && indexColumns.contains(keyName)) {
                primaryIndex = keyName;
            } else {
                for (const QVariantList& row : std::as_const(kept)) {
                    const QString name = text(row.value(5));
                    // Sets ignore the order of the columns: a key over A and B matches a unique
                    // index over B and A, but not one over A, B and C. If several match, the first
                    // in the driver's order is taken.
                    if (indexUnique.value(name) && indexColumns.value(name) == keyColumns) {
                        primaryIndex = name;
                        break;
                    }
                }
            }
        }
        QueryResult shaped = QueryResult::fromRows(
            {QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
             QStringLiteral("INDEX_CATALOG"), QStringLiteral("INDEX_SCHEMA"), QStringLiteral("INDEX_NAME"),
             QStringLiteral("PRIMARY_KEY"), QStringLiteral("UNIQUE"), QStringLiteral("CLUSTERED"),
             QStringLiteral("TYPE"), QStringLiteral("ORDINAL_POSITION"), QStringLiteral("COLUMN_NAME"),
             QStringLiteral("COLLATION"), QStringLiteral("CARDINALITY"), QStringLiteral("PAGES"),
             QStringLiteral("FILTER_CONDITION")},
            {});
        constexpr int odbcClustered = 1;
        constexpr int odbcHashed = 2;
        constexpr int oledbHash = 2;
        constexpr int oledbOther = 4;
        for (const QVariantList& row : std::as_const(kept)) {
            const QString name = text(row.value(5));
            const int odbcType = row.value(6).toInt();
            // OLE DB reports clustering in a column of its own and not as a type, so a clustered
            // index becomes "other" here and true under CLUSTERED.
            const int oledbType = odbcType == odbcHashed ? oledbHash : oledbOther;
            // The restriction arrives as text and is compared with the OLE DB number, not the ODBC
            // one: "4" selects everything but hashed indexes.
            if (!type.isEmpty() && type != QString::number(oledbType)) {
                continue;
            }
            const QString order = text(row.value(9));
            // The letters of ODBC become the OLE DB numbers, 1 ascending and 2 descending; a
            // driver that gives no order leaves the value null.
            const QVariant collation = order == QLatin1String("A")   ? QVariant(1)
                                       : order == QLatin1String("D") ? QVariant(2)
                                                                     : QVariant();
            // ODBC has no catalogue for the index itself, so the table's is used twice, and the
            // index qualifier takes the place of the index schema.
            shaped.rows << QVariantList{row.value(0),
                                        row.value(1),
                                        row.value(2),
                                        row.value(0),
                                        row.value(4),
                                        name,
                                        !primaryIndex.isEmpty() && name == primaryIndex,
                                        row.value(3).toInt() == 0,
                                        odbcType == odbcClustered,
                                        oledbType,
                                        nullableInt(row.value(7)),
                                        row.value(8),
                                        collation,
                                        nullableInt(row.value(10)),
                                        nullableInt(row.value(11)),
                                        row.value(12)};
        }
        return shaped;
    }
    case adSchemaPrimaryKeys: {
        const QString catalog = restrictionAt(restrictions, 0);
        const QString schemaName = restrictionAt(restrictions, 1);
        const QString table = restrictionAt(restrictions, 2);
        // SQLPrimaryKeys also needs one exact table name. primaryKeyRows catches this error and
        // treats it as a table without a key.
        if (table.isEmpty()) {
            throw data::DataError(
                QStringLiteral("The primary key rowset of an ODBC data source needs a table name."),
                data::DataError::Reason::InvalidArgument);
        }
        // SQLPrimaryKeys: 0 TABLE_CAT, 1 TABLE_SCHEM, 2 TABLE_NAME, 3 COLUMN_NAME, 4 KEY_SEQ, 5 PK_NAME.
        const QueryResult rows = m_runner.catalogue(CatalogueCall::PrimaryKeys, {catalog, schemaName, table});
        QueryResult shaped = QueryResult::fromRows(
            {QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
             QStringLiteral("COLUMN_NAME"), QStringLiteral("ORDINAL"), QStringLiteral("PK_NAME")},
            {});
        for (const QVariantList& row : rows.rows) {
            if (!matchesContainer(row.value(0), catalog) || !matchesContainer(row.value(1), schemaName) ||
                !matchesName(row.value(2), table)) {
                continue;
            }
            // The positions matter beyond this branch: fieldsOf and the index branch read
            // COLUMN_NAME at 3 and PK_NAME at 5 by number, so a new column belongs at the end.
            shaped.rows << QVariantList{
                row.value(0), row.value(1), row.value(2), row.value(3), nullableInt(row.value(4)),
                row.value(5)};
        }
        return shaped;
    }
    }
    // A rowset without a branch above is an error with its own reason, so that callers can tell it
    // from a rowset that is merely empty.
    throw data::DataError(QStringLiteral("The schema rowset %1 is not available.").arg(int(schema)),
                          data::DataError::Reason::NotAvailable);
}

} // namespace orlenta::ado
