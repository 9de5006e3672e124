#include "schemareader/adocolumns.h"

#include "schemareader/columnreadersupport.h"
#include "schemareader/core/adotypes.h"
#include "schemareader/keylist.h"

#include "database/data/queryrunner.h"

#include <QHash>
#include <QSet>

#include <exception>
#include <optional>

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

// Computed columns from the standard information_schema: %1 the columns selected, %2 the table.
const QString generatedColumnsSql =
    QStringLiteral("SELECT %1 FROM information_schema.columns WHERE %2 AND is_generated <> 'NEVER'");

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
    const QString sql = generatedColumnsSql.arg(QStringLiteral("column_name"),
                                                QStringLiteral("table_name = ? AND table_schema = %1"));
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

// The computed columns of every table of one schema, by table name, as generatedColumnsOf finds
// them table by table; nullopt where that cannot be told for all tables at once.
std::optional<QHash<QString, QSet<QString>>>
generatedColumnsOfAll(data::QueryRunner& runner, const QString& catalog, const QString& schema)
{
    using Names = QHash<QString, QSet<QString>>;
    const auto collect = [&](const QString& sql, const QVariantList& params) -> std::optional<Names> {
        try {
            Names names;
            for (const QVariantList& row : runner.query(sql, params).rows)
                names[detail::catalogueText(row.value(0))].insert(detail::catalogueText(row.value(1)));
            return names;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    if (auto names =
            collect(QStringLiteral("SELECT m.name, x.name FROM sqlite_master AS m, "
                                   "pragma_table_xinfo(m.name) AS x WHERE m.type IN ('table', 'view') "
                                   "AND x.hidden IN (2, 3)"),
                    {}))
        return names;
    // SQLite, with an object that cannot be described alone: each table asks for itself.
    if (collect(QStringLiteral("SELECT name, name FROM sqlite_master LIMIT 1"), {}))
        return std::nullopt;
    const QString sql = generatedColumnsSql.arg(QStringLiteral("table_name, column_name"),
                                                QStringLiteral("table_schema = %1"));
    if (!schema.isEmpty())
        return collect(sql.arg(QStringLiteral("?")), {schema}).value_or(Names());
    Names current = collect(sql.arg(QStringLiteral("current_schema()")), {}).value_or(Names());
    if (catalog.isEmpty())
        return current;
    // The current database's own computed columns where it has any for the table, else the current schema's.
    if (const std::optional<Names> inCatalog = collect(sql.arg(QStringLiteral("?")), {catalog})) {
        for (auto it = inCatalog->constBegin(); it != inCatalog->constEnd(); ++it) {
            if (!it->isEmpty())
                current.insert(it.key(), *it);
        }
    }
    return current;
}

} // namespace

AdoCatalogue ReadAdoCatalogue(ado::AdoConnection& connection, const QStringList& schemas)
{
    AdoCatalogue catalogue;
    catalogue.catalog = connection.defaultDatabase();
    for (const QString& schema : schemas) {
        const data::QueryResult columns =
            connection.openSchema(ado::adSchemaColumns, {catalogue.catalog, schema, QString()});
        const int tableColumn = columns.columnIndex(QStringLiteral("TABLE_NAME"));
        QHash<QString, data::QueryResult> byTable;
        for (const QVariantList& row : columns.rows) {
            data::QueryResult& own = byTable[detail::catalogueText(row.value(tableColumn))];
            if (own.columns.isEmpty())
                own.columns = columns.columns;
            own.rows << row;
        }
        const std::optional<QHash<QString, QSet<QString>>> generated =
            generatedColumnsOfAll(connection.runner(), catalogue.catalog, schema);
        for (auto it = byTable.constBegin(); it != byTable.constEnd(); ++it) {
            AdoTableCatalogue& table = catalogue.tables[{schema, it.key()}];
            table.nullable = nullabilityOf(*it);
            if (generated)
                table.generated = generated->value(it.key());
        }
    }
    return catalogue;
}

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
        const AdoTableCatalogue* known = nullptr;
        if (settings.adoCatalogue) {
            const auto found = settings.adoCatalogue->tables.constFind({schema, tableName});
            if (found != settings.adoCatalogue->tables.constEnd())
                known = &*found;
        }
        const QString catalog =
            settings.adoCatalogue ? settings.adoCatalogue->catalog : connection.defaultDatabase();
        const QHash<QString, bool> nullable =
            known ? known->nullable
                  : nullabilityOf(connection.openSchema(ado::adSchemaColumns, {catalog, schema, tableName}));
        // SQLStatistics and SQLPrimaryKeys answer for one named table only, so even a whole read asks
        // for each table's indexes and key here; the recordset below reuses the key where it names the
        // table alike.
        const data::QueryResult indexes =
            connection.openSchema(ado::adSchemaIndexes, {catalog, schema, QString(), QString(), tableName});

        const ado::AdoRecordset recordset = connection.open(statement);
        const QSet<QString> generated = known && known->generated
                                            ? *known->generated
                                            : generatedColumnsOf(connection, catalog, schema, tableName);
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
