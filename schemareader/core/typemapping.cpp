/*
 * Turns column type descriptions into ADO type codes by lookup alone: switches for numeric codes,
 * tables and ordered tests for names, adEmpty where no rule fits. MySQL columns arrive by two
 * routes, as a wire type from the driver or as a type name from the remote script. The name is
 * first made a wire type, and both routes then try the shared number and date mapping before their
 * own rules for text, blobs and the rest. PostgreSQL and SQL Server names are looked up in hashes
 * built on first use and constant afterwards; Oracle names go through a chain of comparisons.
 */
#include "schemareader/core/typemapping.h"

#include "schemareader/core/adotypes.h"
#include "schemareader/core/mysqltypes.h"

#include <QHash>
#include <QStringList>

#include <initializer_list>
#include <iterator>

namespace orlenta {

namespace {

// Case counts here, so a caller either lowers the name first, as the MySQL lookup does, or relies
// on the catalogue's spelling, as the Oracle one does.
bool equalsAny(const QString& text, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (text == QLatin1String(name)) {
            return true;
        }
    }
    return false;
}

int signedOrUnsigned(bool isUnsigned, int signedType, int unsignedType)
{
    return isUnsigned ? unsignedType : signedType;
}

// The numbers, dates and times map alike whether the wire type came from the
// client library or from a remote script's type name; adEmpty for the rest.
int numericOrTemporalToAdo(int wireType, bool isUnsigned)
{
    // Both callers read adEmpty as "not handled here" and go on to their own switch, so a type
    // given a code here never reaches their rules. The unsigned flag matters for the integer types
    // alone.
    switch (wireType) {
    case MySqlDecimal:
    case MySqlNewDecimal:
        return adNumeric;
    case MySqlTiny:
        return signedOrUnsigned(isUnsigned, adTinyInt, adUnsignedTinyInt);
    case MySqlShort:
        return signedOrUnsigned(isUnsigned, adSmallInt, adUnsignedSmallInt);
    case MySqlLong:
    // ADO has no 24-bit integer, so MEDIUMINT is widened to the 32-bit codes.
    case MySqlInt24:
        return signedOrUnsigned(isUnsigned, adInteger, adUnsignedInt);
    case MySqlLongLong:
        return signedOrUnsigned(isUnsigned, adBigInt, adUnsignedBigInt);
    case MySqlYear:
        return adUnsignedSmallInt;
    case MySqlFloat:
        return adSingle;
    case MySqlDouble:
        return adDouble;
    // This also decides what an unknown type name becomes: MySqlTypeNameToWireType answers
    // MySqlNull for it, so RemoteFieldToAdo returns adVariant and not adEmpty.
    case MySqlNull:
        return adVariant;
    case MySqlTimestamp:
    case MySqlDateTime:
    case MySqlNewDate:
        return adDBTimeStamp;
    case MySqlDate:
        return adDBDate;
    case MySqlTime:
        return adDBTime;
    default:
        return adEmpty;
    }
}

} // namespace

int MySqlWireTypeToAdo(int wireType, bool isUnsigned, bool isBinary, qint64 length)
{
    if (const int adoType = numericOrTemporalToAdo(wireType, isUnsigned); adoType != adEmpty) {
        return adoType;
    }
    switch (wireType) {
    case MySqlBit:
        return adInteger;
    case MySqlVarChar:
    case MySqlVarString:
        // The limit is inclusive: length 255 stays a short type and 256 becomes a long one. The
        // MySQL column reader passes bytes for binary columns and characters for text, so a text
        // column is judged by its characters.
        if (isBinary) {
            return length > 255 ? adLongVarBinary : adVarBinary;
        }
        return length > 255 ? adLongVarChar : adVarChar;
    case MySqlString:
        return isBinary ? adBinary : adChar;
    // Taken when the wire type itself says tiny. The MySQL column reader passes plain MySqlBlob
    // for whatever the driver reports as BLOB, even if the declared type is TINYBLOB, and such a
    // column gets a long type below.
    case MySqlTinyBlob:
        return isBinary ? adVarBinary : adVarChar;
    case MySqlMediumBlob:
    case MySqlLongBlob:
    case MySqlBlob:
        return isBinary ? adLongVarBinary : adLongVarChar;
    case MySqlJson:
        return adLongVarChar;
    case MySqlEnum:
    case MySqlSet:
    case MySqlGeometry:
        return adVarChar;
    default:
        return adEmpty;
    }
}

int MySqlTypeNameToWireType(const QString& typeName)
{
    const QString name = typeName.toLower();
    // Searching inside the name accepts "int(11)" with its width. The numeric codes go through
    // equalsAny instead, or "1" would also match "10" and "13".
    const auto contains = [&name](const char* part) { return name.contains(QLatin1String(part)); };

    // The order matters: "contains int" would also catch tinyint, smallint,
    // mediumint and bigint, so those come first.
    if (contains("tinyint") || equalsAny(name, {"tiny", "1"})) {
        return MySqlTiny;
    }
    if (contains("smallint") || equalsAny(name, {"short", "2"})) {
        return MySqlShort;
    }
    if (contains("mediumint") || equalsAny(name, {"9"})) {
        return MySqlInt24;
    }
    if (contains("bigint") || equalsAny(name, {"longlong", "8"})) {
        return MySqlLongLong;
    }
    if (contains("int") || equalsAny(name, {"long", "3"})) {
        return MySqlLong;
    }

    // These names are compared whole, because many contain one another: a search for "date" would
    // also catch "datetime", "time" would catch "timestamp", and "char" would catch "varchar".
    // With whole names the order of the rows does not matter.
    struct ExactRule
    {
        std::initializer_list<const char*> names;
        int wireType;
    };
    static const ExactRule exactRules[] = {
        {{"float", "4"}, MySqlFloat},
        {{"double", "5", "real"}, MySqlDouble},
        {{"decimal", "0"}, MySqlDecimal},
        {{"246"}, MySqlNewDecimal},
        {{"date", "10"}, MySqlDate},
        {{"time", "11"}, MySqlTime},
        {{"timestamp", "7"}, MySqlTimestamp},
        {{"datetime", "12"}, MySqlDateTime},
        {{"year", "13"}, MySqlYear},
        {{"char", "254"}, MySqlString},
        {{"json", "245"}, MySqlJson},
        {{"geometry", "255"}, MySqlGeometry},
        {{"varchar", "253", "15", "string"}, MySqlVarString},
        {{"enum", "247"}, MySqlEnum},
        {{"set", "248"}, MySqlSet},
        {{"tinyblob", "tinytext", "249"}, MySqlTinyBlob},
        {{"blob", "text", "252"}, MySqlBlob},
        {{"mediumblob", "mediumtext", "250"}, MySqlMediumBlob},
        {{"longblob", "longtext", "251"}, MySqlLongBlob},
        {{"bit", "16"}, MySqlBit},
    };
    for (const ExactRule& rule : exactRules) {
        if (equalsAny(name, rule.names)) {
            return rule.wireType;
        }
    }
    return MySqlNull;
}

// Works without the binary flag the driver route has, so its results differ in places: CHAR gives
// adVarChar or adLongVarChar by size instead of adChar, and BIT gives adVarChar instead of
// adInteger.
int RemoteFieldToAdo(const QString& typeName, qint64 size, bool isUnsigned)
{
    const int wireType = MySqlTypeNameToWireType(typeName);
    if (const int adoType = numericOrTemporalToAdo(wireType, isUnsigned); adoType != adEmpty) {
        return adoType;
    }
    switch (wireType) {
    case MySqlVarChar:
    case MySqlVarString:
    case MySqlString:
        return size > 255 ? adLongVarChar : adVarChar;
    case MySqlBit:
    case MySqlEnum:
    case MySqlSet:
        return adVarChar;
    case MySqlTinyBlob:
    case MySqlMediumBlob:
    case MySqlLongBlob:
    case MySqlBlob:
        // The wire type no longer tells TEXT from BLOB, as "tinytext" and "tinyblob" both became
        // MySqlTinyBlob, so the name is asked again. A code such as "252" holds no "blob" and is
        // treated as text: size 255 gives adVarChar, 256 gives adLongVarChar.
        if (typeName.contains(QLatin1String("blob"), Qt::CaseInsensitive)) {
            return adLongVarBinary;
        }
        return size < 256 ? adVarChar : adLongVarChar;
    case MySqlJson:
        return adLongVarChar;
    default:
        return adEmpty;
    }
}

int PgTypeToAdo(const QString& typeName)
{
    // Filled once, on the first call. The keys must be upper case because the lookup upper-cases
    // the name, and the name must match whole: "varchar" is found, "varchar(20)" gives adEmpty.
    static const QHash<QString, int> types = [] {
        QHash<QString, int> map;
        const auto add = [&map](std::initializer_list<const char*> names, int adoType) {
            for (const char* name : names) {
                map.insert(QString::fromLatin1(name), adoType);
            }
        };
        add({"INTERVAL", "CHARACTER VARYING", "VARCHAR", "NAME", "BPCHAR", "_VARCHAR", "INET", "MACADDR"},
            adVarChar);
        add({"CHAR", "CHARACTER"}, adChar);
        add({"TEXT", "CITEXT", "JSON", "JSONB"}, adLongVarChar);
        add({"BYTEA", "IMAGE", "BLOB"}, adLongVarBinary);
        add({"BIT", "VARBIT", "BIT VARYING"}, adInteger);
        add({"BOOL", "BOOLEAN"}, adBoolean);
        add({"DATE"}, adDBDate);
        add({"TIME", "TIME WITHOUT TIME ZONE"}, adDBTime);
        add({"DATETIME", "TIMESTAMP WITHOUT TIME ZONE", "TIMESTAMP"}, adDBTimeStamp);
        add({"INTEGER", "INT4", "INT", "OID", "SERIAL", "SERIAL4"}, adInteger);
        add({"SMALLINT", "INT2"}, adSmallInt);
        add({"BIGINT", "INT8", "BIGSERIAL"}, adBigInt);
        add({"FLOAT4", "REAL"}, adSingle);
        add({"FLOAT8", "DOUBLE PRECISION"}, adDouble);
        add({"MONEY", "NUMERIC", "DECIMAL"}, adDecimal);
        add({"UUID"}, adGUID);
        add({"XML"}, adXml);
        return map;
    }();
    return types.value(typeName.toUpper(), adEmpty);
}

int OracleTypeToAdo(const QString& dataType, std::optional<qint64> precision, std::optional<qint64> scale)
{
    // Interval names are matched by their start because Oracle writes precisions into them, as in
    // INTERVAL DAY(2) TO SECOND(6). TIMESTAMP(6) below is matched by its start for the same
    // reason.
    if (dataType == QLatin1String("VARCHAR2") || dataType == QLatin1String("NVARCHAR2") ||
        dataType.startsWith(QLatin1String("INTERVAL"))) {
        return adVarWChar;
    }
    if (dataType == QLatin1String("NUMBER")) {
        // A plain NUMBER, declared without precision or scale, has no fixed form and gets a code
        // of its own.
        if (!precision && !scale) {
            return adVarNumeric;
        }
        // Whole numbers take the smallest integer that holds all their digits: 4 digits (9999) fit
        // 16 bits but 5 may not, and 9 digits fit 32 bits but 10 may not. So NUMBER(5,0) gives
        // adInteger and NUMBER(10,0) adBigInt. A scale of 0 with a null precision fails this test
        // and ends as adNumeric, as does any scale other than 0.
        if (scale && *scale == 0 && precision && *precision > 0) {
            if (*precision <= 4) {
                return adSmallInt;
            }
            if (*precision <= 9) {
                return adInteger;
            }
            return adBigInt;
        }
        return adNumeric;
    }
    // An Oracle DATE holds a time of day as well, so adDBDate would lose part of it.
    if (dataType == QLatin1String("DATE") || dataType.startsWith(QLatin1String("TIMESTAMP"))) {
        return adDBTimeStamp;
    }
    if (dataType == QLatin1String("RAW")) {
        return adVarBinary;
    }
    if (equalsAny(dataType, {"LONG RAW", "BLOB", "BFILE"})) {
        return adLongVarBinary;
    }
    if (equalsAny(dataType, {"CLOB", "NCLOB", "LONG"})) {
        return adLongVarWChar;
    }
    if (equalsAny(dataType, {"FLOAT", "BINARY_DOUBLE"})) {
        return adDouble;
    }
    if (dataType == QLatin1String("BINARY_FLOAT")) {
        return adSingle;
    }
    if (equalsAny(dataType, {"ROWID", "UROWID"})) {
        return adChar;
    }
    if (equalsAny(dataType, {"CHAR", "NCHAR"})) {
        return adWChar;
    }
    return adEmpty;
}

// Looks for the whole lower-cased name first, then for the variable-length types by their start.
// Those are kept out of the table because their names may carry a length, as in "varchar(50)", and
// because two of them also depend on the field type.
int SqlServerTypeToAdo(const QString& typeName, TFieldType fieldType)
{
    static const QHash<QString, int> exactTypes = [] {
        QHash<QString, int> map;
        const auto add = [&map](std::initializer_list<const char*> names, int adoType) {
            for (const char* name : names) {
                map.insert(QString::fromLatin1(name), adoType);
            }
        };
        add({"bigint"}, adBigInt);
        add({"binary"}, adBinary);
        add({"bit"}, adBoolean);
        add({"char"}, adChar);
        add({"date"}, adDBDate);
        add({"datetime", "datetime2", "smalldatetime"}, adDBTimeStamp);
        add({"datetimeoffset"}, adDBTimeStampOffset);
        add({"decimal", "numeric"}, adNumeric);
        add({"float"}, adDouble);
        add({"real"}, adSingle);
        add({"image"}, adLongVarBinary);
        add({"int"}, adInteger);
        add({"smallint"}, adSmallInt);
        // SQL Server's tinyint runs from 0 to 255, hence the unsigned code, unlike MySQL's, which
        // is signed unless declared otherwise.
        add({"tinyint"}, adUnsignedTinyInt);
        add({"money", "smallmoney"}, adCurrency);
        add({"nchar"}, adWChar);
        add({"ntext"}, adLongVarWChar);
        // The server's text type is deliberately the short string code.
        add({"text"}, adVarChar);
        add({"time"}, adDBTime2);
        // SQL Server's timestamp is a binary row version, not a date or time.
        add({"timestamp"}, adVarBinary);
        add({"uniqueidentifier"}, adGUID);
        add({"sql_variant"}, adVariant);
        add({"xml"}, adXml);
        add({"hierarchyid", "geography", "geometry"}, adVarChar);
        return map;
    }();

    const QString name = typeName.toLower();
    if (const auto it = exactTypes.constFind(name); it != exactTypes.cend()) {
        return it.value();
    }
    // The field type is not consulted here, so varbinary(max) gets the same code as a short
    // varbinary.
    if (name.startsWith(QLatin1String("varbinary"))) {
        return adVarBinary;
    }
    if (name.startsWith(QLatin1String("varchar"))) {
        return fieldType == TFieldType::ftMemo ? adLongVarChar : adVarChar;
    }
    if (name.startsWith(QLatin1String("nvarchar"))) {
        return fieldType == TFieldType::ftWideMemo ? adLongVarWChar : adVarWChar;
    }
    return adEmpty;
}

QString SqlServerTypeName(int sqlServerTypeCode)
{
    // The position is the meaning: entry 0 belongs to sqlServerTypeCodeFirst, and each next entry
    // to the next code. The spellings are ones SqlServerTypeToAdo recognises.
    static const char* const names[] = {
        "bit",
        "tinyint",
        "smallint",
        "int",
        "bigint",
        "decimal",
        "smallmoney",
        "money",
        "float",
        "real",
        "datetime",
        "smalldatetime",
        "date",
        "time",
        "datetime2",
        "datetimeoffset",
        "char",
        "varchar",
        "text",
        "nchar",
        "nvarchar",
        "ntext",
        "binary",
        "varbinary",
        "image",
        "timestamp",
        "uniqueidentifier",
        "sql_variant",
        "xml",
    };
    // 329 - 301 + 1 = 29 names. This catches a name added or dropped without moving the range, but
    // not two names swapped.
    static_assert(std::size(names) == sqlServerTypeCodeLast - sqlServerTypeCodeFirst + 1);
    if (sqlServerTypeCode < sqlServerTypeCodeFirst || sqlServerTypeCode > sqlServerTypeCodeLast) {
        return {};
    }
    // Code 304 reads entry 3, "int". The range check above keeps the index inside the array.
    return QString::fromLatin1(names[sqlServerTypeCode - sqlServerTypeCodeFirst]);
}

// Uses the field type alone, so it is coarser than the server mappings: the BCD types become
// adCurrency, while SqlServerTypeToAdo gives adNumeric for a decimal.
int FieldTypeToAdo(TFieldType fieldType)
{
    switch (fieldType) {
    case TFieldType::ftString:
        return adVarChar;
    case TFieldType::ftSmallint:
        return adSmallInt;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return adInteger;
    case TFieldType::ftWord:
        return adUnsignedSmallInt;
    case TFieldType::ftBoolean:
        return adBoolean;
    case TFieldType::ftFloat:
        return adDouble;
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return adCurrency;
    case TFieldType::ftDate:
        return adDBDate;
    case TFieldType::ftTime:
        return adDBTime;
    case TFieldType::ftDateTime:
        return adDBTimeStamp;
    case TFieldType::ftBytes:
        return adBinary;
    case TFieldType::ftVarBytes:
        return adVarBinary;
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    // A formatted memo goes with the binary types, unlike ftMemo and ftWideMemo, which map to long
    // text.
    case TFieldType::ftFmtMemo:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
        return adLongVarBinary;
    case TFieldType::ftMemo:
        return adLongVarChar;
    case TFieldType::ftFixedChar:
        return adChar;
    case TFieldType::ftWideString:
        return adVarWChar;
    case TFieldType::ftLargeint:
        return adBigInt;
    case TFieldType::ftVariant:
        return adVariant;
    case TFieldType::ftInterface:
        return adIUnknown;
    case TFieldType::ftIDispatch:
        return adIDispatch;
    case TFieldType::ftGuid:
        return adGUID;
    case TFieldType::ftFixedWideChar:
        return adWChar;
    case TFieldType::ftWideMemo:
        return adLongVarWChar;
    default:
        return adEmpty;
    }
}

} // namespace orlenta
