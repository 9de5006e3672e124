// The SQLite column reader: the columns as the library describes a select of
// the table, completed by the table's declared types, defaults and unique
// indexes.

#include "schemareader/columnreaders.h"
#include "schemareader/columnreadersupport.h"
#include "schemareader/core/typemapping.h"

#include "database/data/queryrunner.h"

#include <QHash>
#include <QSet>

#include <exception>

namespace orlenta {

namespace {

// The one-table and the whole-schema reads name the same pragmas with the same arguments, so a
// table reads the same facts alone as within the whole schema.
const QString uniqueAloneColumns =
    QStringLiteral("pragma_index_list(%1) AS il, pragma_index_info(il.name) AS ii "
                   "WHERE il.\"unique\" = 1 AND (SELECT count(*) FROM pragma_index_info(il.name)) = 1");

// The columns of a row: name, declared type, default, whether the database computes the column.
void addDeclaredColumn(SqliteDeclaredColumns& columns, const QVariantList& row, int first, bool uniqueAlone)
{
    const QString name = detail::catalogueText(row.value(first));
    if (columns.contains(name)) {
        return;
    }
    columns.insert(name,
                   {detail::catalogueText(row.value(first + 1)), detail::catalogueText(row.value(first + 2)),
                    uniqueAlone, row.value(first + 3).toLongLong() != 0});
}

SqliteDeclaredColumns readDeclaredColumns(data::QueryRunner& runner, const QString& table)
{
    const data::QueryResult result = runner.query(
        QStringLiteral(
            "SELECT ti.name, ti.type, ti.dflt_value, ti.hidden IN (2, 3), ti.name IN (SELECT ii.name "
            "FROM ") +
            uniqueAloneColumns.arg(QStringLiteral("?1")) +
            QStringLiteral(") FROM pragma_table_xinfo(?1) AS ti ORDER BY ti.cid"),
        {table});
    SqliteDeclaredColumns columns;
    for (const QVariantList& row : result.rows) {
        addDeclaredColumn(columns, row, 0, row.value(4).toLongLong() != 0);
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

SqliteCatalogue ReadSqliteCatalogue(data::QueryRunner& runner)
{
    // Two statements, so that each table's indexes are listed once rather than once per column.
    const QString objects = QStringLiteral("m.type IN ('table', 'view')");
    const data::QueryResult unique =
        runner.query(QStringLiteral("SELECT m.name, ii.name FROM sqlite_master AS m, ") +
                     uniqueAloneColumns.arg(QStringLiteral("m.name")) + QStringLiteral(" AND ") + objects);
    QSet<std::pair<QString, QString>> uniqueAlone;
    for (const QVariantList& row : unique.rows) {
        uniqueAlone.insert({detail::catalogueText(row.value(0)), detail::catalogueText(row.value(1))});
    }
    const data::QueryResult columns =
        runner.query(QStringLiteral("SELECT m.name, ti.name, ti.type, ti.dflt_value, ti.hidden IN (2, 3) "
                                    "FROM sqlite_master AS m, pragma_table_xinfo(m.name) AS ti WHERE ") +
                     objects + QStringLiteral(" ORDER BY m.name, ti.cid"));
    SqliteCatalogue catalogue;
    for (const QVariantList& row : columns.rows) {
        const QString table = detail::catalogueText(row.value(0));
        addDeclaredColumn(catalogue[table], row, 1,
                          uniqueAlone.contains({table, detail::catalogueText(row.value(1))}));
    }
    return catalogue;
}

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
            const SqliteDeclaredColumns declared =
                settings.sqliteCatalogue && settings.sqliteCatalogue->contains(tableName)
                    ? settings.sqliteCatalogue->value(tableName)
                    : readDeclaredColumns(runner, tableName);
            // LIMIT 0 reads no row; the library still describes every column.
            const data::QueryResult select =
                runner.query(QStringLiteral("SELECT * FROM ") + runner.quoteIdentifier(tableName) +
                             QStringLiteral(" LIMIT 0"));
            for (const data::ColumnInfo& column : select.columns) {
                ColumnDescription field = describeColumn(column, dialect);
                const SqliteDeclaredColumn facts = declared.value(column.name);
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
