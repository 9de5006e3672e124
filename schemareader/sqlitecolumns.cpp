// The SQLite column reader: the columns as the library describes a select of
// the table, completed by the table's declared types, defaults and unique
// indexes.

#include "schemareader/columnreaders.h"
#include "schemareader/columnreadersupport.h"
#include "schemareader/core/typemapping.h"

#include "database/data/queryrunner.h"

#include <QHash>

#include <exception>

namespace orlenta {

namespace {

// What the table itself declares of each column: the declared type, the
// default, and whether a unique index holds this column alone.
struct DeclaredColumn
{
    QString type;
    QString defaultText;
    bool uniqueAlone = false;
    bool generated = false; // GENERATED ALWAYS AS, virtual or stored: the database computes it
};

QHash<QString, DeclaredColumn> readDeclaredColumns(data::QueryRunner& runner, const QString& table)
{
    const data::QueryResult result = runner.query(
        // The table's single-column unique indexes are listed once, not per column.
        QStringLiteral("WITH single AS (SELECT il.name FROM pragma_index_list(?1) AS il "
                       "WHERE il.\"unique\" = 1 AND (SELECT count(*) FROM pragma_index_info(il.name)) = 1) "
                       "SELECT ti.name, ti.type, ti.dflt_value, "
                       "ti.name IN (SELECT ii.name FROM single, pragma_index_info(single.name) AS ii), "
                       "ti.hidden IN (2, 3) "
                       "FROM pragma_table_xinfo(?1) AS ti ORDER BY ti.cid"),
        {table});
    QHash<QString, DeclaredColumn> columns;
    for (const QVariantList& row : result.rows) {
        const QString name = detail::catalogueText(row.value(0));
        if (columns.contains(name)) {
            continue;
        }
        columns.insert(name, {detail::catalogueText(row.value(1)), detail::catalogueText(row.value(2)),
                              row.value(3).toLongLong() != 0, row.value(4).toLongLong() != 0});
    }
    return columns;
}

ColumnDescription describeColumn(const data::ColumnInfo& column, DefaultDialect dialect)
{
    ColumnDescription field;
    field.name = column.name;
    field.autoIncrement = column.autoIncrement;
    field.readOnly = field.autoIncrement || column.readOnly || column.baseTable.isEmpty();
    field.required = column.required();
    detail::setAttributes(field);
    field.size = detail::sizeProperty(column.length);
    field.nativeDataType = column.nativeType;
    field.adoDataType = FieldTypeToAdo(toTFieldType(column.fieldType));
    field.dataTypeName = column.nativeTypeName;
    field.defaultValue =
        QVariant(QString(NormalizeDefault(column.defaultExpression, field.adoDataType, dialect)));
    return field;
}

} // namespace

ColumnReadResult ReadSqliteColumns(data::QueryRunner& runner, const QString& name, const QString& customSql,
                                   const ColumnReaderSettings& settings)
{
    const DefaultDialect dialect = settings.defaultDialect.value_or(DefaultDialect::Unchanged);
    ColumnReadResult result;
    try {
        TableDescription table;
        table.name = name;
        if (customSql.isEmpty()) {
            table.tableType = QStringLiteral("TABLE");
            const QString tableName = name;
            const QHash<QString, DeclaredColumn> declared = readDeclaredColumns(runner, tableName);
            // LIMIT 0 reads no row; the library still describes every column.
            const data::QueryResult select =
                runner.query(QStringLiteral("SELECT * FROM ") + runner.quoteIdentifier(tableName) +
                             QStringLiteral(" LIMIT 0"));
            for (const data::ColumnInfo& column : select.columns) {
                ColumnDescription field = describeColumn(column, dialect);
                const DeclaredColumn facts = declared.value(column.name);
                field.dataTypeName = facts.type;
                field.defaultValue =
                    QVariant(QString(NormalizeDefault(facts.defaultText, field.adoDataType, dialect)));
                field.unique = facts.uniqueAlone;
                field.isPrimaryKey = column.primaryKey;
                if (facts.generated)
                    detail::markGenerated(field);
                table.fields.append(field);
            }
            table.pkField = detail::keyList(table.fields);
        } else {
            table.tableType = QStringLiteral("CUSTOMVIEW");
            const QString statement = PrepareCustomSql(customSql);
            if (const QString error = detail::emptyStatementError(statement); !error.isEmpty()) {
                result.error = error;
                return result;
            }
            // Prepared, never stepped: nothing runs and nothing is created, so
            // no table of the custom view's name is needed to describe it.
            const QList<data::ColumnInfo> columns = runner.describe(statement);
            if (columns.isEmpty()) {
                result.error = detail::noColumnsError();
                return result;
            }
            for (const data::ColumnInfo& column : columns) {
                table.fields.append(describeColumn(column, dialect));
            }
        }
        result.table = table;
    } catch (const std::exception& error) {
        result.error = detail::describeFailure(error);
    }
    return result;
}

} // namespace orlenta
