#include "schemareader/adocolumns.h"

#include "schemareader/columnreadersupport.h"
#include "schemareader/core/adotypes.h"
#include "schemareader/keylist.h"

#include "database/data/queryrunner.h"

#include <QHash>
#include <QSet>

#include <exception>

namespace orlenta {

namespace {

// The first IS_NULLABLE met for each column name.
QHash<QString, bool> nullabilityOf(const data::QueryResult& columns)
{
    const int nameColumn = columns.columnIndex(QStringLiteral("COLUMN_NAME"));
    const int nullableColumn = columns.columnIndex(QStringLiteral("IS_NULLABLE"));
    QHash<QString, bool> nullable;
    for (const QVariantList& row : columns.rows) {
        const QString name = detail::catalogueText(row.value(nameColumn));
        if (!nullable.contains(name)) {
            nullable.insert(name, row.value(nullableColumn).toBool());
        }
    }
    return nullable;
}

// The columns the database computes. ODBC has no catalogue call for them, so the data source's own
// catalogue is asked: SQLite's table_xinfo, else the standard information_schema (MariaDB, MySQL,
// PostgreSQL). A data source that knows neither (Access, a text driver) reports none.
QSet<QString> generatedColumnsOf(ado::AdoConnection& connection, const QString& catalog,
                                 const QString& schema, const QString& table)
{
    data::QueryRunner& runner = connection.runner();
    QSet<QString> names;
    const auto collect = [&](const QString& sql, const QVariantList& params) {
        try {
            for (const QVariantList& row : runner.query(sql, params).rows)
                names.insert(detail::catalogueText(row.value(0)));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    if (collect(QStringLiteral("SELECT name FROM pragma_table_xinfo(?) WHERE hidden IN (2, 3)"), {table}))
        return names;
    // The table's own schema: the one asked for, else the current database (MariaDB) or the
    // current schema (PostgreSQL), so that a table of the same name elsewhere lends nothing.
    const QString sql =
        QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_name = ? "
                       "AND table_schema = %1 AND is_generated <> 'NEVER'");
    if (!schema.isEmpty())
        collect(sql.arg(QStringLiteral("?")), {table, schema});
    else if (!catalog.isEmpty() && collect(sql.arg(QStringLiteral("?")), {table, catalog}) &&
             !names.isEmpty())
        return names;
    else
        collect(sql.arg(QStringLiteral("current_schema()")), {table});
    return names;
}

ColumnDescription describeField(const ado::AdoField& field)
{
    ColumnDescription column;
    column.name = field.name;
    column.adoDataType = field.type;
    column.nativeDataType = field.type;
    column.size = field.definedSize;
    column.adoAttributes = field.attributes;
    for (const ado::AdoProperty& property : field.properties) {
        if (property.name == QLatin1String("ISAUTOINCREMENT")) {
            column.autoIncrement = property.value.toBool();
        } else if (property.name == QLatin1String("KEYCOLUMN")) {
            column.isPrimaryKey = property.value.toBool();
        }
    }
    // Read-only also where the driver says the column cannot be written (its attributes carry
    // neither "updatable" nor "updatability unknown").
    column.readOnly = column.autoIncrement || !(field.attributes & (adFldUpdatable | adFldUnknownUpdatable));
    if (!column.readOnly) {
        column.adoAttributes |= adFldUpdatable;
    }
    return column;
}

// Walks the index rowset in groups of consecutive rows of one index: keys go
// to the key list, and a unique index over one column makes that column unique.
void applyIndexes(const data::QueryResult& indexes, const QString& table, TableDescription& description,
                  QStringList& keyList)
{
    const int tableColumn = indexes.columnIndex(QStringLiteral("TABLE_NAME"));
    const int indexColumn = indexes.columnIndex(QStringLiteral("INDEX_NAME"));
    const int primaryColumn = indexes.columnIndex(QStringLiteral("PRIMARY_KEY"));
    const int uniqueColumn = indexes.columnIndex(QStringLiteral("UNIQUE"));
    const int columnColumn = indexes.columnIndex(QStringLiteral("COLUMN_NAME"));

    QList<QVariantList> group;
    auto closeGroup = [&] {
        if (group.isEmpty()) {
            return;
        }
        const bool unique = group.last().value(uniqueColumn).toBool();
        int namedColumns = 0;
        for (const QVariantList& row : std::as_const(group)) {
            const QString column = detail::catalogueText(row.value(columnColumn));
            if (!column.isEmpty()) {
                ++namedColumns;
            }
            if (row.value(primaryColumn).toBool() && !keyList.contains(column)) {
                keyList << column;
            }
        }
        if (unique && namedColumns == 1) {
            const QString column = detail::catalogueText(group.last().value(columnColumn));
            for (ColumnDescription& field : description.fields) {
                if (field.name == column) {
                    field.unique = true;
                }
            }
        }
        group.clear();
    };
    for (const QVariantList& row : indexes.rows) {
        const QVariant index = row.value(indexColumn);
        if (index.isNull() || !index.isValid() || detail::catalogueText(row.value(tableColumn)) != table) {
            continue;
        }
        if (!group.isEmpty() && detail::catalogueText(group.last().value(indexColumn)) != index.toString()) {
            closeGroup();
        }
        group << row;
    }
    closeGroup();
}

} // namespace

ColumnReadResult ReadAdoColumns(ado::AdoConnection& connection, const QString& name, const QString& customSql,
                                const ColumnReaderSettings& settings)
{
    ColumnReadResult result;
    try {
        TableDescription table;
        table.name = name;
        table.schema = settings.schema;
        if (!customSql.isEmpty()) {
            table.tableType = QStringLiteral("CUSTOMVIEW");
            const QString statement = PrepareCustomSql(customSql);
            if (const QString error = detail::emptyStatementError(statement); !error.isEmpty()) {
                result.error = error;
                return result;
            }
            const QList<ado::AdoField> fields = connection.describe(statement);
            if (fields.isEmpty()) {
                result.error = detail::noColumnsError();
                return result;
            }
            for (const ado::AdoField& field : fields) {
                table.fields.append(describeField(field));
            }
            result.table = table;
            return result;
        }

        table.tableType = QStringLiteral("TABLE");
        const QString tableName = name;
        const QString schema = settings.schema;
        data::QueryRunner& runner = connection.runner();
        // The table's name is quoted with the driver's own identifier quote, even where the reader's
        // quote character is empty, so that a name with blanks reads. (A choice of ours: the reader's
        // quote character alone would leave such a name unquoted.)
        const QString statement =
            QStringLiteral("SELECT * FROM ") +
            (schema.isEmpty() ? QString() : runner.quoteIdentifier(schema) + QLatin1Char('.')) +
            runner.quoteIdentifier(tableName) + QStringLiteral(" WHERE 1=0");
        // The column and index look-ups are restricted to the table's own schema, so that
        // same-named tables in two schemas do not mix. (A choice of ours: the plain look-up by table
        // name would merge them.)
        const QString catalog = connection.defaultDatabase();
        const QHash<QString, bool> nullable =
            nullabilityOf(connection.openSchema(ado::adSchemaColumns, {catalog, schema, tableName}));
        const data::QueryResult indexes =
            connection.openSchema(ado::adSchemaIndexes, {catalog, schema, QString(), QString(), tableName});

        const ado::AdoRecordset recordset = connection.open(statement);
        const QSet<QString> generated = generatedColumnsOf(connection, catalog, schema, tableName);
        for (const ado::AdoField& field : recordset.fields) {
            ColumnDescription column = describeField(field);
            if (generated.contains(column.name)) {
                column.readOnly = true;
                column.adoAttributes &= ~adFldUpdatable;
            }
            const auto known = nullable.constFind(column.name);
            if (known != nullable.constEnd()) {
                column.required = !*known;
            }
            table.fields.append(column);
        }
        QStringList keys;
        applyIndexes(indexes, tableName, table, keys);
        table.pkField = commaText(keys);
        result.table = table;
    } catch (const std::exception& error) {
        result.error = detail::describeFailure(error);
    }
    return result;
}

} // namespace orlenta
