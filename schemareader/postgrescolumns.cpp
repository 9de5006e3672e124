// The PostgreSQL column reader: a table's columns, defaults and keys from the
// system catalogue, or a custom statement's columns from the server's
// description of the prepared statement.

#include "schemareader/columnreaders.h"
#include "schemareader/columnreadersupport.h"
#include "schemareader/core/typemapping.h"

#include "database/data/dbkind.h"
#include "database/data/queryrunner.h"

#include <exception>

namespace orlenta {

namespace {

QString typeNameOf(const QString& typname)
{
    // citext is text that compares without letter case; for the program it is text.
    return typname == QLatin1String("citext") ? QStringLiteral("text") : typname;
}

// Columns, defaults and key flags of one relation in one query. The relation
// is found by schema and name together, and the defaults and indexes are
// joined by its identifier, so that a table of the same name in another
// schema never lends its defaults or keys. A relation without columns still
// gives one row (all column values null), which tells it apart from a name
// that is not there.
//
// With schemaCount above 0 it is the whole-schema read: every relation of
// that many schemas ($1 to $n), with the relation's schema and name added
// after the columns.
QString columnQuery(int serverVersion, int schemaCount = 0)
{
    // Partitioned tables (10), materialised views (9.3), identity columns (10),
    // included non-key index columns (11).
    const QString relationKinds = serverVersion >= 100000  ? QStringLiteral("'r','v','m','p'")
                                  : serverVersion >= 90300 ? QStringLiteral("'r','v','m'")
                                                           : QStringLiteral("'r','v'");
    const QString identity =
        serverVersion >= 100000 ? QStringLiteral("a.attidentity <> ''") : QStringLiteral("false");
    const QString keyCount =
        serverVersion >= 110000 ? QStringLiteral("i.indnkeyatts") : QStringLiteral("i.indnatts");
    // Generated columns (12): their pg_attrdef row is the generation expression, not a default.
    const QString generated =
        serverVersion >= 120000 ? QStringLiteral("a.attgenerated <> ''") : QStringLiteral("false");
    // The key columns come as one array per relation, looked up by the
    // relation's identifier: for one relation a correlated EXISTS per column
    // lets the planner hash all of pg_index instead, which grows with the
    // database; for all of them, hashing pg_index once is what is wanted.
    const QString primaryKeys = QStringLiteral("(i.indkey::pg_catalog.int2[])[0:%1 - 1]").arg(keyCount);
    const QString primaryOf = QStringLiteral("FROM pg_catalog.pg_index i WHERE i.indisprimary");
    const QString uniqueKeys = QStringLiteral("pg_catalog.array_agg(i.indkey[0])");
    const QString uniqueOf =
        QStringLiteral("FROM pg_catalog.pg_index i WHERE i.indisunique AND %1 = 1").arg(keyCount);
    QString keys, keyJoins, moreColumns, relations, order;
    if (schemaCount == 0) {
        keys = QStringLiteral("a.attnum = ANY (COALESCE((SELECT %1 %2 AND i.indrelid = c.oid), '{}')), "
                              "a.attnum = ANY (COALESCE((SELECT %3 %4 AND i.indrelid = c.oid), '{}'))")
                   .arg(primaryKeys, primaryOf, uniqueKeys, uniqueOf);
        relations = QStringLiteral("c.relname = $1 AND n.nspname = $2");
        order = QStringLiteral("a.attnum");
    } else {
        keys = QStringLiteral(
            "a.attnum = ANY (COALESCE(pk.keys, '{}')), a.attnum = ANY (COALESCE(uq.keys, '{}'))");
        keyJoins = QStringLiteral("LEFT JOIN (SELECT i.indrelid, %1 AS keys %2) pk ON pk.indrelid = c.oid "
                                  "LEFT JOIN (SELECT i.indrelid, %3 AS keys %4 GROUP BY i.indrelid) uq "
                                  "ON uq.indrelid = c.oid ")
                       .arg(primaryKeys, primaryOf, uniqueKeys, uniqueOf);
        moreColumns = QStringLiteral(", n.nspname, c.relname");
        QStringList placeholders;
        for (int schema = 1; schema <= schemaCount; ++schema)
            placeholders << QStringLiteral("$%1").arg(schema);
        relations = QStringLiteral("n.nspname IN (%1)").arg(placeholders.join(QLatin1String(", ")));
        order = QStringLiteral("n.nspname, c.relname, a.attnum");
    }
    return QStringLiteral(
               "SELECT a.attname, t.typname, a.attlen, a.atttypmod, a.attnotnull, a.atthasdef, a.attnum, "
               "a.atttypid::int8, pg_catalog.pg_get_expr(d.adbin, d.adrelid), %1, %2, %8%3 "
               "FROM pg_catalog.pg_class c "
               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
               "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 "
               "AND NOT a.attisdropped "
               "LEFT JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
               "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
               "%4WHERE %5 AND c.relkind IN (%6) "
               "ORDER BY %7")
        .arg(identity, keys, moreColumns, keyJoins, relations, relationKinds, order, generated);
}

enum ColumnQueryField
{
    AttName,
    TypName,
    AttLen,
    AttTypMod,
    AttNotNull,
    AttHasDef,
    AttNum,
    AttTypId,
    DefaultExpression,
    IsIdentity,
    IsPrimaryKey,
    IsUniqueAlone,
    IsGenerated,
};

qint32 sizeOf(const QString& dataTypeName, qint64 attlen, qint64 atttypmod)
{
    qint64 size = attlen;
    if (size < 1) {
        const bool isBit = dataTypeName.compare(QLatin1String("bit"), Qt::CaseInsensitive) == 0 ||
                           dataTypeName.compare(QLatin1String("varbit"), Qt::CaseInsensitive) == 0;
        size = isBit ? atttypmod : atttypmod - 4;
        if (size < 1) {
            size = 0;
        }
        // numeric(p,s) keeps its precision in the upper 16 bits.
        if (dataTypeName == QLatin1String("numeric")) {
            size >>= 16;
        }
    }
    return detail::sizeProperty(size);
}

ColumnDescription tableColumn(const QVariantList& row, DefaultDialect dialect)
{
    ColumnDescription field;
    field.name = detail::catalogueText(row.value(AttName));
    field.dataTypeName = typeNameOf(detail::catalogueText(row.value(TypName)));
    field.adoDataType = PgTypeToAdo(field.dataTypeName);
    field.size =
        sizeOf(field.dataTypeName, row.value(AttLen).toLongLong(), row.value(AttTypMod).toLongLong());

    const bool hasDefault = row.value(AttHasDef).toBool() && !row.value(DefaultExpression).isNull() &&
                            !row.value(IsGenerated).toBool();
    QString normalizedDefault;
    if (hasDefault) {
        normalizedDefault =
            NormalizeDefault(detail::catalogueText(row.value(DefaultExpression)), field.adoDataType, dialect);
        field.defaultValue = QVariant(QString(normalizedDefault));
    }

    field.isPrimaryKey = row.value(IsPrimaryKey).toBool();
    field.unique = row.value(IsUniqueAlone).toBool();
    // Only a key of its own that the server fills counts: a sequence or uuid
    // generator default, or an identity column, which is the standard form of
    // the same thing.
    const bool generated = (hasDefault && (normalizedDefault.startsWith(QLatin1String("nextval(")) ||
                                           normalizedDefault.startsWith(QLatin1String("uuid_generate_")))) ||
                           row.value(IsIdentity).toBool();
    field.autoIncrement = field.unique && field.isPrimaryKey && generated;
    field.readOnly = field.autoIncrement;
    field.required = row.value(AttNotNull).toBool();
    detail::setAttributes(field);
    field.nativeDataType = qint32(quint32(row.value(AttTypId).toLongLong()));
    if (row.value(IsGenerated).toBool())
        detail::markGenerated(field);
    return field;
}

ColumnReadResult readTable(data::QueryRunner& runner, const QString& name,
                           const ColumnReaderSettings& settings)
{
    const DefaultDialect dialect = settings.defaultDialect.value_or(DefaultDialect::PostgreSql);
    // The name goes to the catalogue as a value, so it is taken as it is.
    const QString& tableName = name;
    QStringList schemas = data::splitNameList(settings.schema);
    if (schemas.isEmpty()) {
        schemas << QStringLiteral("public");
    }
    const QString sql = columnQuery(detail::serverVersionOf(runner, settings));

    ColumnReadResult result;
    for (const QString& schema : schemas) {
        const PostgreSqlCatalogue* catalogue = settings.postgreSqlCatalogue;
        const auto known =
            catalogue ? catalogue->constFind({schema, tableName}) : PostgreSqlCatalogue::const_iterator();
        data::QueryResult rows;
        if (catalogue && known != catalogue->cend())
            rows.rows = *known;
        else
            rows = runner.query(sql, {tableName, schema});
        if (rows.rows.isEmpty()) {
            continue;
        }
        TableDescription table;
        table.schema = schema;
        table.name = name;
        table.tableType = QStringLiteral("TABLE");
        for (const QVariantList& row : rows.rows) {
            if (row.value(AttName).isNull()) {
                continue; // a relation without columns
            }
            table.fields.append(tableColumn(row, dialect));
        }
        table.pkField = detail::keyList(table.fields);
        result.table = table;
        return result;
    }
    result.error = schemas.size() == 1
                       ? QStringLiteral("The table \"%1\" was not found in the schema \"%2\".")
                             .arg(tableName, schemas.first())
                       : QStringLiteral("The table \"%1\" was not found in the schemas %2.")
                             .arg(tableName, QLatin1Char('"') + schemas.join(QLatin1String("\", \"")) +
                                                 QLatin1Char('"'));
    return result;
}

ColumnReadResult readStatement(data::QueryRunner& runner, const QString& name, const QString& customSql,
                               const ColumnReaderSettings& settings)
{
    const DefaultDialect dialect = settings.defaultDialect.value_or(DefaultDialect::PostgreSql);
    ColumnReadResult result;
    const QString statement = PrepareCustomSql(customSql);
    if (const QString error = detail::emptyStatementError(statement); !error.isEmpty()) {
        result.error = error;
        return result;
    }
    // Prepared and described, never run: the server plans nothing and
    // changes nothing, whatever the statement does.
    const QList<data::ColumnInfo> columns = runner.describe(statement);
    if (columns.isEmpty()) {
        result.error = detail::noColumnsError();
        return result;
    }
    TableDescription table;
    table.name = name;
    table.tableType = QStringLiteral("CUSTOMVIEW");
    for (const data::ColumnInfo& column : columns) {
        ColumnDescription field;
        field.name = column.name;
        field.autoIncrement = column.autoIncrement;
        field.readOnly = field.autoIncrement || column.readOnly;
        field.required = column.required();
        detail::setAttributes(field);
        field.nativeDataType = column.nativeType;
        field.dataTypeName = typeNameOf(column.nativeTypeName);
        field.adoDataType = PgTypeToAdo(field.dataTypeName);
        field.size = detail::sizeProperty(qMax<qint64>(column.length, 0));
        field.defaultValue =
            QVariant(QString(NormalizeDefault(column.defaultExpression, field.adoDataType, dialect)));
        table.fields.append(field);
    }
    result.table = table;
    return result;
}

} // namespace

PostgreSqlCatalogue ReadPostgreSqlCatalogue(data::QueryRunner& runner, const QStringList& schemas,
                                            const ColumnReaderSettings& settings)
{
    PostgreSqlCatalogue catalogue;
    if (schemas.isEmpty())
        return catalogue;
    QVariantList values;
    for (const QString& schema : schemas)
        values << schema;
    const data::QueryResult result =
        runner.query(columnQuery(detail::serverVersionOf(runner, settings), int(schemas.size())), values);
    for (QVariantList row : result.rows) {
        const qsizetype columns = row.size();
        if (columns < 2)
            continue;
        const QString relation = detail::catalogueText(row.takeLast());
        const QString schema = detail::catalogueText(row.takeLast());
        catalogue[{schema, relation}].append(std::move(row));
    }
    return catalogue;
}

ColumnReadResult ReadPostgreSqlColumns(data::QueryRunner& runner, const QString& name,
                                       const QString& customSql, const ColumnReaderSettings& settings)
{
    try {
        return customSql.isEmpty() ? readTable(runner, name, settings)
                                   : readStatement(runner, name, customSql, settings);
    } catch (const std::exception& error) {
        ColumnReadResult result;
        result.error = detail::describeFailure(error);
        return result;
    }
}

} // namespace orlenta
