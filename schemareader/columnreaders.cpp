/*
 * Supplies the text, type and attribute steps that column readers share. Custom SQL is trimmed by
 * PrepareCustomSql and its result tested by emptyStatementError, while catalogue values of varying
 * type become plain text in catalogueText. A column's flags are turned into ADO attributes by
 * setAttributes, so readOnly and required must be final before it runs. No state is kept between
 * calls.
 */
#include "schemareader/columnreaders.h"

#include "schemareader/columnreadersupport.h"
#include "schemareader/core/adotypes.h"
#include "schemareader/core/serverversion.h"
#include "schemareader/core/sqltext.h"

#include "database/data/dataerror.h"
#include "database/data/queryrunner.h"

#include <limits>

namespace orlenta {

QString PrepareCustomSql(const QString& statement)
{
    // The lines are not joined: a "--" comment would otherwise run on over
    // the rest of the statement.
    QString text = trimBlanksAndControls(statement);
    // Trimming after each chop also removes semicolons separated by blanks: "SELECT 1 ; ;" ends as
    // "SELECT 1". Text made only of semicolons ends empty. A semicolon inside the statement stays.
    while (text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
        text = trimBlanksAndControls(text);
    }
    return text;
}

// Names reach the readers as the catalogue spells them: one that begins and ends with the quote
// character is a name of its own (a table may really be called "quoted"), so it is quoted like any
// other and never taken for a name quoted before.
QString QuoteName(const QString& name, QChar quoteChar)
{
    // A null quote character turns quoting off, and the name comes back without any escaping.
    if (quoteChar.isNull()) {
        return name;
    }
    // Either bracket selects the pair. Only the closing one ends a bracketed name, so only it is
    // doubled: a]b becomes [a]]b].
    if (quoteChar == QLatin1Char('[') || quoteChar == QLatin1Char(']')) {
        return QLatin1Char('[') + QString(name).replace(QLatin1Char(']'), QLatin1String("]]")) +
               QLatin1Char(']');
    }
    return quoteChar + QString(name).replace(quoteChar, QString(2, quoteChar)) + quoteChar;
}

TFieldType toTFieldType(data::FieldType type)
{
    using data::FieldType;
    // There is no default label, so a compiler that checks enum switches can point out an unmapped
    // type. Such a value falls through to ftUnknown.
    switch (type) {
    case FieldType::String:
        return TFieldType::ftString;
    case FieldType::FixedChar:
        return TFieldType::ftFixedChar;
    case FieldType::WideString:
        return TFieldType::ftWideString;
    case FieldType::FixedWideChar:
        return TFieldType::ftFixedWideChar;
    case FieldType::Memo:
        return TFieldType::ftMemo;
    case FieldType::WideMemo:
        return TFieldType::ftWideMemo;
    case FieldType::Smallint:
        return TFieldType::ftSmallint;
    case FieldType::Integer:
        return TFieldType::ftInteger;
    case FieldType::Largeint:
        return TFieldType::ftLargeint;
    case FieldType::Word:
        return TFieldType::ftWord;
    case FieldType::Boolean:
        return TFieldType::ftBoolean;
    case FieldType::Float:
        return TFieldType::ftFloat;
    case FieldType::Currency:
        return TFieldType::ftCurrency;
    case FieldType::Bcd:
        return TFieldType::ftBCD;
    case FieldType::Date:
        return TFieldType::ftDate;
    case FieldType::Time:
        return TFieldType::ftTime;
    case FieldType::DateTime:
        return TFieldType::ftDateTime;
    case FieldType::DateTimeOffset:
        return TFieldType::ftTimeStampOffset;
    case FieldType::Bytes:
        return TFieldType::ftBytes;
    case FieldType::VarBytes:
        return TFieldType::ftVarBytes;
    case FieldType::Blob:
        return TFieldType::ftBlob;
    case FieldType::Guid:
        return TFieldType::ftGuid;
    case FieldType::Variant:
        return TFieldType::ftVariant;
    case FieldType::Unknown:
        break;
    }
    return TFieldType::ftUnknown;
}

namespace detail {

int serverVersionOf(const data::QueryRunner& runner, const ColumnReaderSettings& settings)
{
    // A positive version in the settings wins and the runner is not asked. Zero or less means not
    // given, and 0 is also the answer when the server's text cannot be parsed.
    if (settings.serverVersion > 0) {
        return settings.serverVersion;
    }
    const VersionNumber version = ServerVersionFromText(runner.serverVersion());
    return version.ok ? version.number : 0;
}

QString catalogueText(const QVariant& value)
{
    // Invalid and NULL values both give an empty string, so callers can test isEmpty alone.
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::QByteArray) {
        return QString::fromUtf8(value.toByteArray());
    }
    return value.toString();
}

qint32 sizeProperty(qint64 length)
{
    // The range is checked before narrowing, because the cast would otherwise change the number:
    // 2147483647 is kept, while 4294967295 gives -1.
    if (length > std::numeric_limits<qint32>::max() || length < std::numeric_limits<qint32>::min()) {
        return -1;
    }
    return qint32(length);
}

void setAttributes(ColumnDescription& column)
{
    // Starts from zero, so attribute bits set earlier are lost. A writable, required column ends
    // with adFldUpdatable alone.
    column.adoAttributes = 0;
    if (!column.readOnly) {
        column.adoAttributes |= adFldUpdatable;
    }
    if (!column.required) {
        column.adoAttributes |= adFldIsNullable | adFldMayBeNull;
    }
}

void markGenerated(ColumnDescription& column)
{
    column.readOnly = true;
    // A valid variant holding an empty string counts as a default that was read, unlike an invalid
    // one, which means none was.
    column.defaultValue = QVariant(QString());
    // Must follow the readOnly assignment, or the column would keep adFldUpdatable.
    setAttributes(column);
}

QString keyList(const QList<ColumnDescription>& fields)
{
    QStringList names;
    // Names follow the order of the fields, not that of the key: a key on (b, a) over columns a, b
    // gives "a,b".
    for (const ColumnDescription& field : fields) {
        if (field.isPrimaryKey) {
            names << field.name;
        }
    }
    return names.join(QLatin1Char(','));
}

QString emptyStatementError(const QString& preparedSql)
{
    // Expects text already passed through PrepareCustomSql, since blanks or a lone semicolon would
    // not count as empty here.
    if (preparedSql.isEmpty()) {
        return QStringLiteral("The custom SQL statement is empty.");
    }
    return {};
}

QString noColumnsError()
{
    return QStringLiteral("The custom SQL statement gives no columns that can be read without running it.");
}

QString describeFailure(const std::exception& error)
{
    if (const auto* dataError = dynamic_cast<const data::DataError*>(&error)) {
        return dataError->message();
    }
    return QString::fromLocal8Bit(error.what());
}

} // namespace detail

} // namespace orlenta
