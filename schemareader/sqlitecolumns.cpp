// The SQLite column reader: the columns as the library describes a select of
// the table, completed by the table's declared types, defaults and unique
// indexes.

#include "schemareader/columnreaders.h"
#include "schemareader/columnreadersupport.h"
#include "schemareader/core/sqlitecreatestatement.h"
#include "schemareader/core/typemapping.h"

#include "database/data/queryrunner.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <exception>

namespace orlenta {

namespace {

// The columns a unique index holds alone, as the one-table read finds them (the whole-schema read
// finds the same through sqlite_master).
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

// A column as the library describes it, completed by what its table declares of it.
ColumnDescription declaredField(const data::ColumnInfo& column, const SqliteDeclaredColumn& facts,
                                DefaultDialect dialect)
{
    ColumnDescription field = describeColumn(column, dialect);
    field.dataTypeName = facts.type;
    field.defaultValue = QVariant(QString(NormalizeDefault(facts.defaultText, field.adoDataType, dialect)));
    field.unique = facts.uniqueAlone;
    field.isPrimaryKey = column.primaryKey;
    if (facts.generated)
        detail::markGenerated(field);
    return field;
}

} // namespace

namespace {

// Whether a table's statement gives its key AUTOINCREMENT: the keyword outside
// quotes and comments. The library takes it for a name nowhere, so wherever it
// stands bare it is the key's, after the key's own words or, in a table's key
// list, after the column. Words and blanks are the library's: every character
// outside ASCII belongs to a word.
bool declaresAutoIncrement(const QString& sql)
{
    const auto inWord = [](QChar c) {
        return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == u'_' || c == u'$';
    };
    const qsizetype size = sql.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = sql.at(i);
        if (c == u'-' && i + 1 < size && sql.at(i + 1) == u'-') {
            while (i < size && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < size && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? size : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < size) {
                if (sql.at(i) == close) {
                    if (close != u']' && i + 1 < size && sql.at(i + 1) == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (inWord(c)) {
            const qsizetype start = i;
            while (i < size && inWord(sql.at(i)))
                ++i;
            if (QStringView(sql)
                    .mid(start, i - start)
                    .compare(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive) == 0)
                return true;
        } else {
            ++i;
        }
    }
    return false;
}

// Whether a catalogue value is the text, without copying it out of the value.
bool sameText(const QVariant& value, const QString& text)
{
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(value.constData()) == text;
    return detail::catalogueText(value) == text;
}

// Whether the catalogue rows (object name first, column number last) come object by object, each
// object's columns in their order from the first.
bool tableByTable(const QList<QVariantList>& rows)
{
    QString table;
    qlonglong next = 0;
    for (const QVariantList& row : rows) {
        const qlonglong number = row.constLast().toLongLong();
        if (number == 0)
            table = detail::catalogueText(row.at(0));
        else if (number != next || !sameText(row.at(0), table))
            return false;
        next = number + 1;
    }
    return true;
}

// The statements of sqlite_master, read for what the pragmas would report of each table.
SqliteSchemaStatements readSchemaStatements(data::QueryRunner& runner)
{
    QList<SqliteSchemaObject> objects;
    const data::QueryResult result =
        runner.query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
    objects.reserve(result.rows.size());
    for (const QVariantList& row : result.rows) {
        SqliteSchemaObject object{detail::catalogueText(row.at(0)), detail::catalogueText(row.at(1)),
                                  detail::catalogueText(row.at(2)), std::nullopt};
        if (!row.at(3).isNull())
            object.sql = detail::catalogueText(row.at(3));
        objects.append(std::move(object));
    }
    return ReadSqliteSchemaStatements(objects, ReadsSqliteStatements(runner.serverVersion()));
}

// The catalogue, object by object: a plain table's columns as SELECT * describes them, hidden ones
// left out, completed by what the table declares of each; a view or a virtual table is described
// alone, its declared columns looked up by name (the first of a name counts).
class CatalogueBuilder
{
public:
    CatalogueBuilder(SqliteCatalogue& catalogue, DefaultDialect dialect)
        : m_catalogue(catalogue), m_dialect(dialect)
    {
    }

    // columns: how many the table declares where known, so that its field list is allocated once.
    void startTable(const QString& table, bool plainTable, bool autoIncrement, qsizetype columns = 0)
    {
        m_table = table;
        m_entry = &m_catalogue[table];
        m_plainTable = plainTable;
        m_autoIncrement = autoIncrement;
        m_columns = columns;
    }

    void addColumn(const QString& name, SqliteDeclaredColumn&& declared, qlonglong hidden, bool notNull,
                   bool primaryKey)
    {
        if (!m_plainTable) {
            if (!m_entry->declared.contains(name))
                m_entry->declared.insert(name, std::move(declared));
            return;
        }
        if (hidden == 1)
            return;
        // The few declared types a schema uses are described once each.
        auto type = m_typed.constFind(declared.type);
        if (type == m_typed.constEnd()) {
            data::ColumnInfo described;
            data::describeSqliteDeclaredType(declared.type, described);
            described.schema = QStringLiteral("main");
            type = m_typed.insert(declared.type, described);
        }
        data::ColumnInfo column = *type;
        column.name = name;
        column.baseTable = m_table;
        column.baseColumn = name;
        column.nullability = notNull ? data::Nullability::NotNull : data::Nullability::Nullable;
        column.primaryKey = primaryKey;
        // Only an INTEGER PRIMARY KEY may carry the keyword, so it marks the table's one key column.
        column.autoIncrement = column.primaryKey && m_autoIncrement;
        if (!m_entry->fields) {
            m_entry->fields.emplace();
            m_entry->fields->reserve(m_columns);
        }
        m_entry->fields->append(declaredField(column, declared, m_dialect));
    }

    // A table read from its statement, as the columns statement's rows would give it.
    void addStatement(const QString& table, const SqliteCreateTable& read,
                      const QSet<std::pair<QString, QString>>& uniqueAlone)
    {
        // The rows would name no table without columns.
        if (read.columns.isEmpty())
            return;
        startTable(table, true, declaresAutoIncrement(read.sql), read.columns.size());
        for (const SqliteStatementColumn& column : read.columns) {
            const bool unique = read.uniqueAlone.contains(column.name) ||
                                (!uniqueAlone.isEmpty() && uniqueAlone.contains({table, column.name}));
            addColumn(column.name,
                      {column.type, column.defaultText.value_or(QString()), unique,
                       column.hidden == 2 || column.hidden == 3},
                      column.hidden, column.notNull, column.keyPosition != 0);
        }
    }

private:
    SqliteCatalogue& m_catalogue;
    DefaultDialect m_dialect;
    QHash<QString, data::ColumnInfo> m_typed;
    SqliteTableCatalogue* m_entry = nullptr;
    QString m_table;
    bool m_plainTable = false;
    bool m_autoIncrement = false;
    qsizetype m_columns = 0;
};

} // namespace

SqliteCatalogue ReadSqliteCatalogue(data::QueryRunner& runner, DefaultDialect dialect)
{
    // Most tables are read from their statements in sqlite_master, which is what the library
    // builds its own schema from; the pragmas, which make the library prepare statements of its own
    // for each table, are asked only of the rest (views, virtual tables, statements not read).
    const SqliteSchemaStatements statements = readSchemaStatements(runner);
    const QStringList pragmaObjects = statements.otherTables + statements.otherObjects;
    const auto namesParameter = [](const QStringList& names) {
        return QVariantList{QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact))};
    };
    // The unique indexes come from sqlite_master, one index look-up each, rather than an index list
    // per table: a constraint's index (no statement of its own) is unique, as is one made by CREATE
    // UNIQUE INDEX. A WITHOUT ROWID table's key index is not listed there; its key columns are.
    const data::QueryResult unique =
        statements.otherTables.isEmpty()
            ? data::QueryResult()
            : runner.query(
                  QStringLiteral("SELECT m.tbl_name, m.name, ii.name FROM sqlite_master AS m, "
                                 "pragma_index_info(m.name) AS ii "
                                 "WHERE m.type = 'index' AND (m.sql IS NULL OR m.sql LIKE 'CREATE UNIQUE "
                                 "INDEX%') AND m.tbl_name IN (SELECT value FROM json_each(?1))"),
                  namesParameter(statements.otherTables));
    QHash<std::pair<QString, QString>, QStringList> uniqueIndexColumns;
    for (const QVariantList& row : unique.rows) {
        uniqueIndexColumns[{detail::catalogueText(row.value(0)), detail::catalogueText(row.value(1))}]
            << detail::catalogueText(row.value(2));
    }
    QSet<std::pair<QString, QString>> uniqueAlone;
    for (auto it = uniqueIndexColumns.constBegin(); it != uniqueIndexColumns.constEnd(); ++it) {
        if (it->size() == 1)
            uniqueAlone.insert({it.key().first, it->constFirst()});
    }
    QSet<QString> withoutRowid;
    if (!statements.otherTables.isEmpty()) {
        for (const QVariantList& row :
             runner
                 .query(QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' AND wr = 1"))
                 .rows)
            withoutRowid.insert(detail::catalogueText(row.value(0)));
    }
    // Each object's columns come together and in their order, as the join reads them; should the
    // database answer otherwise, they are asked for sorted (a sort of every row costs more than
    // this check).
    const QString columnsStatement =
        QStringLiteral("SELECT m.name, ti.name, ti.type, ti.dflt_value, ti.hidden IN (2, 3), ti.hidden, "
                       "ti.\"notnull\", ti.pk, m.type = 'table' AND m.sql LIKE 'CREATE TABLE%', "
                       "CASE WHEN ti.cid = 0 THEN m.sql END, ti.cid "
                       "FROM sqlite_master AS m, pragma_table_xinfo(m.name) AS ti "
                       "WHERE m.type IN ('table', 'view') AND m.name IN (SELECT value FROM json_each(?1))");
    data::QueryResult columns;
    if (!pragmaObjects.isEmpty()) {
        const QVariantList names = namesParameter(pragmaObjects);
        columns = runner.query(columnsStatement, names);
        if (!tableByTable(columns.rows))
            columns = runner.query(columnsStatement + QStringLiteral(" ORDER BY m.name, ti.cid"), names);
    }
    // The key columns of each WITHOUT ROWID table: alone, the key is a unique index over one column.
    if (!withoutRowid.isEmpty()) {
        QHash<QString, QStringList> rowidlessKeys;
        for (const QVariantList& row : columns.rows) {
            if (row.at(7).toLongLong() == 0)
                continue;
            const QString table = detail::catalogueText(row.at(0));
            if (withoutRowid.contains(table))
                rowidlessKeys[table] << detail::catalogueText(row.at(1));
        }
        for (auto it = rowidlessKeys.constBegin(); it != rowidlessKeys.constEnd(); ++it) {
            if (it->size() == 1)
                uniqueAlone.insert({it.key(), it->constFirst()});
        }
    }
    SqliteCatalogue catalogue;
    catalogue.reserve(statements.tables.size() + pragmaObjects.size());
    CatalogueBuilder builder(catalogue, dialect);
    QString table;
    bool started = false;
    for (const QVariantList& row : columns.rows) {
        if (!started || !sameText(row.at(0), table)) {
            table = detail::catalogueText(row.at(0));
            const bool plainTable = row.at(8).toLongLong() != 0;
            builder.startTable(table, plainTable,
                               plainTable && declaresAutoIncrement(detail::catalogueText(row.at(9))));
            started = true;
        }
        const QString name = detail::catalogueText(row.at(1));
        builder.addColumn(name,
                          {detail::catalogueText(row.at(2)), detail::catalogueText(row.at(3)),
                           !uniqueAlone.isEmpty() && uniqueAlone.contains({table, name}),
                           row.at(4).toLongLong() != 0},
                          row.at(5).toLongLong(), row.at(6).toLongLong() != 0, row.at(7).toLongLong() != 0);
    }
    // Tables read from their statements go straight into the catalogue.
    for (auto read = statements.tables.constBegin(); read != statements.tables.constEnd(); ++read)
        builder.addStatement(read.key(), *read, uniqueAlone);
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
            const SqliteTableCatalogue* known = nullptr;
            if (settings.sqliteCatalogue) {
                const auto found = settings.sqliteCatalogue->constFind(tableName);
                if (found != settings.sqliteCatalogue->constEnd())
                    known = &*found;
            }
            if (known && known->fields) {
                table.fields = *known->fields;
            } else {
                const SqliteDeclaredColumns declared =
                    known ? known->declared : readDeclaredColumns(runner, tableName);
                // LIMIT 0 reads no row; the library still describes every column.
                const QList<data::ColumnInfo> selected =
                    runner
                        .query(QStringLiteral("SELECT * FROM ") + runner.quoteIdentifier(tableName) +
                               QStringLiteral(" LIMIT 0"))
                        .columns;
                for (const data::ColumnInfo& column : selected)
                    table.fields.append(declaredField(column, declared.value(column.name), dialect));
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
