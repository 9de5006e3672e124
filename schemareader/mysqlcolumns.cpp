// The MySQL and MariaDB column reader: the driver's description of the result
// columns, completed by what only SHOW COLUMNS tells (the declared type, the
// ENUM and SET values, the default).

#include "schemareader/columnreaders.h"
#include "schemareader/columnreadersupport.h"
#include "schemareader/core/adotypes.h"
#include "schemareader/core/mysqltypes.h"
#include "schemareader/core/typemapping.h"
#include "schemareader/core/valuelist.h"

#include "database/data/queryrunner.h"

#include <QHash>

#include <QRegularExpression>

#include <exception>
#include <optional>

namespace orlenta {

namespace {

// One row of SHOW COLUMNS.
struct ShowColumnsEntry
{
    QString field;
    QString type;
    QString defaultText;
    bool generated = false;
};

using ShowColumns = QList<ShowColumnsEntry>;

// The statement names the table as an identifier; a table of another
// database (a custom statement's join) is looked up in that database.
ShowColumns ReadShowColumns(data::QueryRunner& runner, const QString& table, const QString& database = {})
{
    QString sql = QStringLiteral("SHOW COLUMNS FROM ") + runner.quoteIdentifier(table);
    if (!database.isEmpty()) {
        sql += QStringLiteral(" FROM ") + runner.quoteIdentifier(database);
    }
    const data::QueryResult result = runner.query(sql);
    const int fieldColumn = result.columnIndex(QStringLiteral("Field"));
    const int typeColumn = result.columnIndex(QStringLiteral("Type"));
    const int defaultColumn = result.columnIndex(QStringLiteral("Default"));
    const int extraColumn = result.columnIndex(QStringLiteral("Extra"));
    // "VIRTUAL GENERATED", "STORED GENERATED" (older servers "PERSISTENT GENERATED"); not the
    // "DEFAULT_GENERATED" of a column whose default is an expression.
    static const QRegularExpression generatedColumn(
        QStringLiteral("\\b(VIRTUAL|STORED|PERSISTENT) GENERATED\\b"),
        QRegularExpression::CaseInsensitiveOption);
    ShowColumns entries;
    entries.reserve(result.rows.size());
    for (const QVariantList& row : result.rows) {
        entries.append({detail::catalogueText(row.value(fieldColumn)),
                        detail::catalogueText(row.value(typeColumn)),
                        detail::catalogueText(row.value(defaultColumn)),
                        extraColumn >= 0 &&
                            generatedColumn.match(detail::catalogueText(row.value(extraColumn))).hasMatch()});
    }
    return entries;
}

// The first entry of the name, compared exactly.
std::optional<ShowColumnsEntry> findEntry(const ShowColumns& entries, const QString& name)
{
    for (const ShowColumnsEntry& entry : entries) {
        if (entry.field == name) {
            return entry;
        }
    }
    return std::nullopt;
}

// The native type code: ENUM and SET travel as STRING with a flag, and the
// blob types as BLOB whatever their size, which the declared type tells.
int nativeTypeOf(const data::ColumnInfo& column, const QString& dataTypeName)
{
    if (column.nativeType == MySqlString && (column.mysqlFlags & data::mysqlflag::Enum)) {
        return MySqlEnum;
    }
    if (column.nativeType == MySqlString && (column.mysqlFlags & data::mysqlflag::Set)) {
        return MySqlSet;
    }
    if (column.nativeType == MySqlBlob) {
        if (dataTypeName.contains(QLatin1String("tiny"), Qt::CaseInsensitive)) {
            return MySqlTinyBlob;
        }
        if (dataTypeName.contains(QLatin1String("medium"), Qt::CaseInsensitive)) {
            return MySqlMediumBlob;
        }
        if (dataTypeName.contains(QLatin1String("long"), Qt::CaseInsensitive)) {
            return MySqlLongBlob;
        }
        return MySqlBlob;
    }
    return column.nativeType;
}

ColumnDescription describeColumn(const data::ColumnInfo& column, const std::optional<ShowColumnsEntry>& entry,
                                 bool isTable, DefaultDialect dialect)
{
    ColumnDescription field;
    field.name = column.name;

    QString defaultText;
    if (entry) {
        defaultText = entry->defaultText;
        const qsizetype open = entry->type.indexOf(QLatin1Char('('));
        field.dataTypeName = (open < 0 ? entry->type : entry->type.left(open)).toUpper();
        if ((field.dataTypeName == QLatin1String("SET") || field.dataTypeName == QLatin1String("ENUM")) &&
            open >= 0) {
            field.fieldTagValues = ParseValueList(entry->type.mid(open + 1, entry->type.size() - open - 2));
        }
    }

    field.autoIncrement = column.autoIncrement;
    field.readOnly = field.autoIncrement || column.readOnly || column.baseTable.isEmpty();
    field.required = column.mysqlFlags & data::mysqlflag::NotNull;
    detail::setAttributes(field);

    // Text lengths in characters: the protocol counts bytes of the widest
    // character of the column's character set (four for utf8mb4).
    const qint64 length = column.isBinary ? column.length : column.charLength;
    field.size = detail::sizeProperty(length);
    field.nativeDataType = nativeTypeOf(column, field.dataTypeName);
    // Mapped from the driver's own type code, as the remote script maps the
    // type name: every blob size the driver reports as BLOB is a long binary
    // (or long text) column on both paths. ENUM and SET keep their native
    // codes, which the driver only tells by its flags. Binary columns are told
    // by their character set (63), not by the binary flag, which a text column
    // of a binary collation carries too.
    const int mappedType = column.nativeType == MySqlBlob ? MySqlBlob : field.nativeDataType;
    field.adoDataType = MySqlWireTypeToAdo(mappedType, column.isUnsigned, column.isBinary, length);

    const QString longText = field.dataTypeName.toLower();
    if (longText == QLatin1String("tinytext")) {
        field.adoDataType = adVarChar;
        field.size = 255;
    } else if (longText == QLatin1String("text")) {
        field.adoDataType = adLongVarChar;
        field.size = 65535;
    } else if (longText == QLatin1String("mediumtext")) {
        field.adoDataType = adLongVarChar;
        field.size = 16777215;
    } else if (longText == QLatin1String("longtext")) {
        field.adoDataType = adLongVarChar;
        field.size = -1;
    }

    field.defaultValue = QVariant(QString(NormalizeDefault(defaultText, field.adoDataType, dialect)));
    field.unique = column.mysqlFlags & data::mysqlflag::UniqueKey;
    if (isTable) {
        field.isPrimaryKey = column.mysqlFlags & data::mysqlflag::PrimaryKey;
    }
    if (field.isPrimaryKey && defaultText.startsWith(QLatin1String("uuid"), Qt::CaseInsensitive)) {
        field.autoIncrement = true;
    }
    field.zerofill = column.mysqlFlags & data::mysqlflag::Zerofill;
    if (entry && entry->generated)
        detail::markGenerated(field);
    return field;
}

} // namespace

ColumnReadResult ReadMySqlColumns(data::QueryRunner& runner, const QString& name, const QString& customSql,
                                  const ColumnReaderSettings& settings)
{
    const bool isTable = customSql.isEmpty();
    const DefaultDialect dialect = settings.defaultDialect.value_or(DefaultDialect::MySql);
    const QString tableName = name;
    ColumnReadResult result;
    try {
        QString statement;
        // Column information by base table: a custom statement's columns may
        // come from several tables, each read once.
        QHash<QString, ShowColumns> information;
        const auto key = [](const QString& database, const QString& table) {
            return database + QChar(0) + table;
        };
        if (isTable) {
            information.insert(key({}, tableName), ReadShowColumns(runner, tableName));
            statement = QStringLiteral("SELECT * FROM ") + runner.quoteIdentifier(tableName);
        } else {
            statement = PrepareCustomSql(customSql);
            if (const QString error = detail::emptyStatementError(statement); !error.isEmpty()) {
                result.error = error;
                return result;
            }
        }

        const QList<data::ColumnInfo> columns = runner.describe(statement);
        if (!isTable && columns.isEmpty()) {
            result.error = detail::noColumnsError();
            return result;
        }
        TableDescription table;
        table.name = name;
        table.tableType = isTable ? QStringLiteral("TABLE") : QStringLiteral("CUSTOMVIEW");
        for (const data::ColumnInfo& column : columns) {
            std::optional<ShowColumnsEntry> entry;
            if (isTable) {
                entry = findEntry(information.value(key({}, tableName)), column.name);
            } else if (!column.baseTable.isEmpty()) {
                const QString tableKey = key(column.catalog, column.baseTable);
                if (!information.contains(tableKey)) {
                    information.insert(tableKey, ReadShowColumns(runner, column.baseTable, column.catalog));
                }
                // By the column's own name in its table, which an alias hides.
                const QString baseName = column.baseColumn.isEmpty() ? column.name : column.baseColumn;
                entry = findEntry(information.value(tableKey), baseName);
            }
            table.fields.append(describeColumn(column, entry, isTable, dialect));
        }
        if (isTable) {
            table.pkField = detail::keyList(table.fields);
        }
        result.table = table;
    } catch (const std::exception& error) {
        result.error = detail::describeFailure(error);
    }
    return result;
}

} // namespace orlenta
