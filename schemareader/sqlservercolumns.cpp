/*
 * Describes the columns of one SQL Server table, or of a custom statement, as a TableDescription.
 * ReadSqlServerColumns first takes the columns as the driver reports them; for a table it then
 * settles the schema and asks the catalogue for key columns, unique columns and declared types.
 * One loop merges these sources by column name, with declared facts replacing the driver's where
 * both exist. A custom statement leaves the catalogue sets empty, so the same loop falls back to
 * the driver's description alone.
 */
#include "schemareader/sqlservercolumns.h"

#include "schemareader/ado/adoconnection.h"
#include "schemareader/columnreadersupport.h"
#include "schemareader/core/adotypes.h"
#include "schemareader/core/typemapping.h"
#include "schemareader/keylist.h"

#include "database/data/metadata.h"
#include "database/data/queryrunner.h"

#include <QHash>
#include <QSet>

#include <exception>

namespace orlenta {

namespace {

// What the catalogue knows of one column and the driver's description may lack. The default stays
// a raw QVariant, so a NULL default is turned into text only when the columns are merged.
struct DeclaredColumn
{
    QString dataType;
    QVariant defaultText;
    bool computed = false;
};

// Used when the driver gives no type name. Several codes can share a name: 6 and 8 both give
// "float", 12 and -1 both give "varchar". An unlisted code gives a null string, which the caller
// passes on to the type mapping together with the field type.
QString sqlServerNameOfOdbcType(int sqlType)
{
    switch (sqlType) {
    case -7:
        return QStringLiteral("bit");
    case -6:
        return QStringLiteral("tinyint");
    case 5:
        return QStringLiteral("smallint");
    case 4:
        return QStringLiteral("int");
    case -5:
        return QStringLiteral("bigint");
    case 3:
        return QStringLiteral("decimal");
    case 2:
        return QStringLiteral("numeric");
    case 7:
        return QStringLiteral("real");
    case 6:
    case 8:
        return QStringLiteral("float");
    case 91:
        return QStringLiteral("date");
    case 93:
        return QStringLiteral("datetime");
    case -154:
        return QStringLiteral("time");
    case -155:
        return QStringLiteral("datetimeoffset");
    case 1:
        return QStringLiteral("char");
    case 12:
    case -1:
        return QStringLiteral("varchar");
    case -8:
        return QStringLiteral("nchar");
    case -9:
    case -10:
        return QStringLiteral("nvarchar");
    case -2:
        return QStringLiteral("binary");
    case -3:
    case -4:
        return QStringLiteral("varbinary");
    case -11:
        return QStringLiteral("uniqueidentifier");
    case -150:
        return QStringLiteral("sql_variant");
    case -152:
        return QStringLiteral("xml");
    default:
        return {};
    }
}

// The schema SQL Server resolves a bare table name to: the caller's default
// schema when it holds the table, else dbo.
QString resolvedSchema(data::QueryRunner& runner, const QString& quotedName)
{
    // OBJECT_ID parses its argument as an identifier of one or more parts, so the name must come
    // quoted: an unquoted a.b would be read as table b in schema a. When the name resolves to no
    // object the inner call is NULL and COALESCE falls back to the caller's default schema.
    const data::QueryResult result = runner.query(
        QStringLiteral("SELECT COALESCE(OBJECT_SCHEMA_NAME(OBJECT_ID(?)), SCHEMA_NAME())"), {quotedName});
    return result.rows.isEmpty() ? QString() : detail::catalogueText(result.rows.first().value(0));
}

// The names come in key order, but the reader only tests membership in this list; the key list it
// reports follows the order of the selected columns.
QStringList primaryKeyColumns(data::QueryRunner& runner, const QString& schema, const QString& table)
{
    const data::QueryResult result = runner.query(
        QStringLiteral(
            "SELECT kcu.COLUMN_NAME FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS tc JOIN "
            "INFORMATION_SCHEMA.KEY_COLUMN_USAGE kcu ON kcu.CONSTRAINT_CATALOG = tc.CONSTRAINT_CATALOG "
            "AND kcu.CONSTRAINT_SCHEMA = tc.CONSTRAINT_SCHEMA AND kcu.CONSTRAINT_NAME = "
            "tc.CONSTRAINT_NAME AND kcu.TABLE_SCHEMA = tc.TABLE_SCHEMA AND kcu.TABLE_NAME = "
            "tc.TABLE_NAME WHERE tc.CONSTRAINT_TYPE = 'PRIMARY KEY' AND tc.TABLE_SCHEMA = ? AND "
            "tc.TABLE_NAME = ? ORDER BY kcu.ORDINAL_POSITION"),
        {schema, table});
    QStringList columns;
    for (const QVariantList& row : result.rows) {
        columns << detail::catalogueText(row.value(0));
    }
    return columns;
}

// Keyed by the exact column name, case included, since the merge looks columns up by the name the
// driver gave. A table without catalogue rows gives an empty hash, and its columns keep the
// driver's types.
QHash<QString, DeclaredColumn> declaredColumns(data::QueryRunner& runner, const QString& schema,
                                               const QString& table)
{
    const data::QueryResult result = runner.query(
        QStringLiteral(
            "SELECT t.TABLE_NAME, t.TABLE_SCHEMA, c.COLUMN_NAME, c.DATA_TYPE, c.IS_NULLABLE, "
            "c.COLUMN_DEFAULT, COLUMNPROPERTY(OBJECT_ID(QUOTENAME(c.TABLE_SCHEMA) + '.' + "
            "QUOTENAME(c.TABLE_NAME)), c.COLUMN_NAME, 'IsComputed') "
            "FROM INFORMATION_SCHEMA.TABLES t JOIN INFORMATION_SCHEMA.COLUMNS c ON "
            "c.TABLE_CATALOG = t.TABLE_CATALOG AND c.TABLE_SCHEMA = t.TABLE_SCHEMA AND c.TABLE_NAME = "
            "t.TABLE_NAME WHERE t.TABLE_SCHEMA = ? AND t.TABLE_NAME = ?"),
        {schema, table});
    QHash<QString, DeclaredColumn> columns;
    for (const QVariantList& row : result.rows) {
        const QString name = detail::catalogueText(row.value(2));
        // The first row for a name wins; a later duplicate does not overwrite it.
        if (!columns.contains(name)) {
            // Positions follow the select list above: 3 is DATA_TYPE, 5 is COLUMN_DEFAULT, 6 is
            // the IsComputed property. A NULL property converts to 0 and so counts as not
            // computed.
            columns.insert(name,
                           {detail::catalogueText(row.value(3)), row.value(5), row.value(6).toInt() == 1});
        }
    }
    return columns;
}

// Unique exactly when the column belongs to a single-column unique index and
// to no unique index of more columns.
QSet<QString> uniqueColumns(data::QueryRunner& runner, const QString& schema, const QString& table)
{
    // The restrictions must be set before open(), because they decide which index rows are
    // fetched.
    data::MetaData indexColumns(&runner);
    indexColumns.setMetaDataKind(QStringLiteral("IndexColumns"));
    indexColumns.setRestriction(QStringLiteral("TABLE_SCHEMA"), schema);
    indexColumns.setRestriction(QStringLiteral("TABLE_NAME"), table);
    indexColumns.setRestriction(QStringLiteral("UNIQUE"), QStringLiteral("1"));
    indexColumns.open();
    // Each row is one column of one index, so an index's size is known only once all rows are
    // grouped by index name.
    QHash<QString, QStringList> columnsOfIndex;
    for (indexColumns.first(); !indexColumns.eof(); indexColumns.next()) {
        columnsOfIndex[indexColumns.text(QStringLiteral("INDEX_NAME"))]
            << indexColumns.text(QStringLiteral("COLUMN_NAME"));
    }
    QSet<QString> single;
    QSet<QString> shared;
    for (auto it = columnsOfIndex.cbegin(); it != columnsOfIndex.cend(); ++it) {
        for (const QString& column : it.value()) {
            (it.value().size() == 1 ? single : shared) << column;
        }
    }
    // With unique indexes A(id), B(code) and C(id, region), single is {id, code} and shared is
    // {id, region}, so only code remains: id is dropped because C also holds it.
    return single - shared;
}

// A substring test, since SQL Server stores defaults in parentheses: "(newid())" and "(NEWID())"
// both match, "(newsequentialid())" does not.
bool isNewIdDefault(const QString& defaultValue)
{
    return defaultValue.contains(QLatin1String("newid()"), Qt::CaseInsensitive);
}

} // namespace

QString sqlServerTypeNameOf(const data::ColumnInfo& column)
{
    // Trimming comes before the suffix test so that trailing blanks cannot hide the suffix. "INT
    // IDENTITY" becomes "int identity", loses its last 9 characters and leaves "int".
    QString name = column.nativeTypeName.trimmed().toLower();
    if (name.endsWith(QLatin1String(" identity"))) {
        name.chop(int(qstrlen(" identity")));
    }
    return name.isEmpty() ? sqlServerNameOfOdbcType(column.nativeType) : name.trimmed();
}

ColumnReadResult ReadSqlServerColumns(data::QueryRunner& runner, const QString& name,
                                      const QString& customSql, const ColumnReaderSettings& settings)
{
    const DefaultDialect dialect = settings.defaultDialect.value_or(DefaultDialect::SqlServer);
    ColumnReadResult result;
    try {
        TableDescription table;
        table.name = name;
        // The schema is reported as the caller gave it, even when empty; the resolved one below
        // serves only the catalogue queries.
        table.schema = settings.schema;
        const bool custom = !customSql.isEmpty();
        QList<data::ColumnInfo> columns;
        QStringList keys;
        QSet<QString> unique;
        QHash<QString, DeclaredColumn> declared;
        if (custom) {
            table.tableType = QStringLiteral("CUSTOMVIEW");
            const QString statement = PrepareCustomSql(customSql);
            // Checked after preparation, so a text that becomes empty only then is also refused
            // before the server is asked.
            if (const QString error = detail::emptyStatementError(statement); !error.isEmpty()) {
                result.error = error;
                return result;
            }
            columns = runner.describe(statement);
            if (columns.isEmpty()) {
                result.error = detail::noColumnsError();
                return result;
            }
        } else {
            table.tableType = QStringLiteral("TABLE");
            const QString tableName = name;
            QString schema = settings.schema;
            const QString quotedTable = runner.quoteIdentifier(tableName);
            // The false condition yields column metadata without fetching rows. Object names
            // cannot be bound parameters, so they are quoted into the text.
            columns = runner
                          .query(QStringLiteral("SELECT * FROM ") +
                                 (schema.isEmpty() ? QString()
                                                   : runner.quoteIdentifier(schema) + QLatin1Char('.')) +
                                 quotedTable + QStringLiteral(" WHERE 1=0"))
                          .columns;
            // This must precede the three catalogue queries: they compare the schema for equality,
            // and an empty one would match no table.
            if (schema.isEmpty()) {
                schema = resolvedSchema(runner, quotedTable);
            }
            keys = primaryKeyColumns(runner, schema, tableName);
            unique = uniqueColumns(runner, schema, tableName);
            declared = declaredColumns(runner, schema, tableName);
        }

        QStringList keyList;
        for (const data::ColumnInfo& info : std::as_const(columns)) {
            ColumnDescription column;
            column.name = info.name;
            const TFieldType fieldType = toTFieldType(info.fieldType);
            // A provisional type from the driver's name. It stands for custom statements and for
            // columns the catalogue did not return; a declared type replaces it below.
            column.adoDataType = SqlServerTypeToAdo(sqlServerTypeNameOf(info), fieldType);
            column.nativeDataType = column.adoDataType;
            column.size = ado::definedSizeOf(info);
            // Either source is enough, so a key the driver does not flag is still found through
            // the catalogue.
            column.isPrimaryKey = info.primaryKey || keys.contains(info.name);
            if (column.isPrimaryKey) {
                keyList << info.name;
            }
            column.autoIncrement = info.autoIncrement;
            column.required = info.required();
            const auto facts = declared.constFind(info.name);
            // A computed column takes no value, whatever the driver makes of it.
            const bool computed = facts != declared.constEnd() && facts->computed;
            column.readOnly = info.readOnly || computed;
            // Starts as nullable and is then adjusted: a required, writable column ends with
            // adFldUpdatable alone, a nullable read-only one with adFldIsNullable alone.
            column.adoAttributes = adFldIsNullable;
            if (!column.readOnly) {
                column.adoAttributes |= adFldUpdatable;
            }
            if (column.required) {
                column.adoAttributes &= ~adFldIsNullable;
            }
            column.unique = unique.contains(info.name);
            if (facts != declared.constEnd()) {
                column.dataTypeName = facts->dataType;
                // Set before the default is normalized, because NormalizeDefault takes the final
                // ADO type.
                column.adoDataType = SqlServerTypeToAdo(facts->dataType, fieldType);
                column.nativeDataType = column.adoDataType;
                column.defaultValue = QVariant(
                    NormalizeDefault(detail::catalogueText(facts->defaultText), column.adoDataType, dialect));
                // A GUID key filled by newid() gets its value from the server, so it is presented
                // like an identity column and its default is cleared. The test needs the
                // normalized default and must run before that clearing.
                if (column.isPrimaryKey && column.adoDataType == adGUID &&
                    isNewIdDefault(column.defaultValue.toString())) {
                    column.autoIncrement = true;
                    column.defaultValue = QVariant(QString(QLatin1String("")));
                }
                if (computed)
                    column.defaultValue = QVariant(QString());
            }
            table.fields.append(column);
        }
        // A custom statement reports no key list, even if the driver flagged some of its columns
        // as key columns.
        table.pkField = custom ? QString() : commaText(keyList);
        // Assigned last, so a failure halfway leaves only the error and no partly filled table.
        result.table = table;
    } catch (const std::exception& error) {
        result.error = detail::describeFailure(error);
    }
    return result;
}

} // namespace orlenta
