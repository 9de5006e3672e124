/*
 * Describes a database's tables, columns, indexes and index columns as rows of one fixed shape per
 * kind, whichever database answers. open() drops the old result and calls fetch(), which has
 * request() check the connection, kind and restrictions and build a catalogue query with bound
 * values. That query runs through the runner, except for ODBC, where fetchOdbc() makes catalogue
 * calls and reshapes their rows. fetch() then filters by table type and uniqueness in memory.
 * Query and column list are matched by position alone, so their orders have to agree. Restrictions
 * have to be set before open() to affect its result.
 */
#include "metadata.h"

#include "dataerror.h"

#include <QSet>

namespace data {

namespace {

// The order here is a contract: fetch() renames result columns by position, so each SELECT for
// this kind, and the rows built in fetchOdbc(), must list their values in the same order.
const QStringList tableColumns{QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"),
                               QStringLiteral("TABLE_NAME"), QStringLiteral("TABLE_TYPE")};
// DATA_LENGTH, DATA_PRECISION and DATA_SCALE are null where they do not apply or the database does
// not report them, as in the SQLite query. NULLABLE is 1 or 0.
const QStringList columnColumns{
    QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"),    QStringLiteral("TABLE_NAME"),
    QStringLiteral("COLUMN_NAME"),   QStringLiteral("COLUMN_POSITION"), QStringLiteral("DATA_TYPE"),
    QStringLiteral("DATA_LENGTH"),   QStringLiteral("DATA_PRECISION"),  QStringLiteral("DATA_SCALE"),
    QStringLiteral("NULLABLE"),      QStringLiteral("DEFAULT_VALUE")};
// The table and the index each have a catalog and schema, because an index may live in a different
// schema from its table, as Oracle allows.
const QStringList indexColumns{QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"),
                               QStringLiteral("TABLE_NAME"),    QStringLiteral("INDEX_CATALOG"),
                               QStringLiteral("INDEX_SCHEMA"),  QStringLiteral("INDEX_NAME"),
                               QStringLiteral("UNIQUE")};
// One row stands for one column of one index, so UNIQUE repeats on each row of the same index.
// COLUMN_POSITION counts from 1.
const QStringList indexColumnColumns{QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"),
                                     QStringLiteral("TABLE_NAME"),    QStringLiteral("INDEX_CATALOG"),
                                     QStringLiteral("INDEX_SCHEMA"),  QStringLiteral("INDEX_NAME"),
                                     QStringLiteral("COLUMN_NAME"),   QStringLiteral("COLUMN_POSITION"),
                                     QStringLiteral("SORT_ORDER"),    QStringLiteral("UNIQUE")};

// Each value selects a column list, a set of allowed restrictions and a query per database. A
// value added without its own case in outputColumns() would get the index column list.
enum class Kind
{
    Tables,
    Columns,
    Indexes,
    IndexColumns
};

// Matching ignores case, so "indexcolumns" and "IndexColumns" are the same kind. Unknown text,
// including an empty name, throws instead of falling back to a default.
Kind kindOf(const QString& name)
{
    if (name.compare(QLatin1String("Tables"), Qt::CaseInsensitive) == 0)
        return Kind::Tables;
    if (name.compare(QLatin1String("Columns"), Qt::CaseInsensitive) == 0)
        return Kind::Columns;
    if (name.compare(QLatin1String("Indexes"), Qt::CaseInsensitive) == 0)
        return Kind::Indexes;
    if (name.compare(QLatin1String("IndexColumns"), Qt::CaseInsensitive) == 0)
        return Kind::IndexColumns;
    throw DataError(QStringLiteral("Unknown metadata kind \"%1\".").arg(name),
                    DataError::Reason::InvalidArgument);
}

// Returns a reference to one of the constants above, so nothing is copied here. IndexColumns
// leaves the switch to reach the final return, which gives the function a value on every path.
const QStringList& outputColumns(Kind kind)
{
    switch (kind) {
    case Kind::Tables:
        return tableColumns;
    case Kind::Columns:
        return columnColumns;
    case Kind::Indexes:
        return indexColumns;
    case Kind::IndexColumns:
        break;
    }
    return indexColumnColumns;
}

// The names are upper case because setRestriction() stores its keys that way and request() looks
// them up exactly. The three table names apply to each kind; the switch adds the ones specific to
// a kind.
QSet<QString> allowedRestrictions(Kind kind)
{
    QSet<QString> allowed{QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"),
                          QStringLiteral("TABLE_NAME")};
    switch (kind) {
    case Kind::Tables:
        allowed << QStringLiteral("TABLE_TYPE");
        break;
    case Kind::Columns:
        allowed << QStringLiteral("COLUMN_NAME");
        break;
    case Kind::Indexes:
    case Kind::IndexColumns:
        allowed << QStringLiteral("INDEX_NAME") << QStringLiteral("UNIQUE");
        break;
    }
    return allowed;
}

// Oracle folds unquoted names to upper case; a name in double quotes is exact.
QString oracleName(const QString& name)
{
    // The size check stops a single quote character from counting as both the opening and the
    // closing quote. Inside the quotes a doubled quote stands for one, so "a""b" becomes a"b,
    // while emp without quotes becomes EMP.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name.toUpper();
}

// Collects "AND <column> = <placeholder>" conditions with their bound values.
class Conditions
{
public:
    // Keeps a reference to the caller's list, so the list must outlive this object. Values added
    // here land directly in the request that is returned.
    Conditions(DbKind kind, QVariantList& params) : m_kind(kind), m_params(params) {}

    // The column goes into the SQL as written and so must be a fixed name from this code, while
    // the value is only bound. Conditions must be added in the order they appear in the text,
    // since text() joins them in that order.
    void add(const QString& column, const QString& value)
    {
        // The value is appended first because the placeholder number is the new list size: the
        // first condition gets 1, the second 2.
        m_params << value;
        m_text += QStringLiteral(" AND ") + column + QStringLiteral(" = ") +
                  placeholder(m_kind, int(m_params.size()));
    }
    // The text is empty or starts with " AND ", so the query it is attached to must already have a
    // WHERE clause. That is why several queries carry "WHERE 1 = 1".
    QString text() const { return m_text; }

private:
    DbKind m_kind;
    QVariantList& m_params;
    QString m_text;
};

} // namespace

// Keys are stored in upper case, so setting "table_name" and then "TABLE_NAME" leaves one entry
// with the later value. The name is not checked here; request() rejects one that does not fit the
// kind. An empty value acts as no restriction.
void MetaData::setRestriction(const QString& name, const QString& value)
{
    m_restrictions.insert(name.toUpper(), value);
}

// Checks everything before it builds SQL, so a bad kind or restriction throws before the database
// is asked. TABLE_TYPE and UNIQUE are valid here but are left to fetch(), apart from the Oracle
// table query, which also uses the types to choose its sources.
MetaData::Request MetaData::request() const
{
    if (!m_runner)
        throw DataError(QStringLiteral("The metadata object has no connection."), DataError::Reason::NotOpen);
    const Kind kind = kindOf(m_kind);
    const QSet<QString> allowed = allowedRestrictions(kind);
    // One restriction of the wrong kind is enough to fail, for example COLUMN_NAME set while the
    // kind is Tables. Ignoring it would return more rows than the caller asked for.
    for (auto it = m_restrictions.cbegin(); it != m_restrictions.cend(); ++it) {
        if (!allowed.contains(it.key()))
            throw DataError(
                QStringLiteral("The restriction \"%1\" does not apply to \"%2\".").arg(it.key(), m_kind),
                DataError::Reason::InvalidArgument);
    }
    const DbKind dbKind = m_runner->kind();
    Request request;
    // ODBC has no common catalogue tables to query, so the request stays empty and fetchOdbc()
    // does the work. The checks above have still run for it.
    if (dbKind == DbKind::Odbc)
        return request;
    // A restriction that was not set comes back as an empty string, which the branches below read
    // as "no condition". Oracle names are folded here once, so each Oracle query compares with the
    // stored spelling.
    auto restriction = [&](const char* name) {
        QString value = m_restrictions.value(QString::fromLatin1(name));
        if (dbKind == DbKind::Oracle && !value.isEmpty())
            value = oracleName(value);
        return value;
    };
    const QString schema = restriction("TABLE_SCHEMA");
    const QString table = restriction("TABLE_NAME");
    const QString column = restriction("COLUMN_NAME");
    const QString index = restriction("INDEX_NAME");
    Conditions where(dbKind, request.params);
    // An alias for the field of the returned object, so assigning to sql in the branches fills the
    // request.
    QString& sql = request.sql;

    switch (dbKind) {
    case DbKind::MySQL: {
        // MariaDB's schemas are its databases; without a restriction, the connection's own.
        auto schemaCondition = [&](const QString& column) {
            // DATABASE() is evaluated by the server and needs no bound value, so this condition is
            // returned as text. A given schema goes into where instead and the returned text is
            // empty; callers join both parts and exactly one of them carries the schema condition.
            if (schema.isEmpty())
                return QStringLiteral(" AND ") + column + QStringLiteral(" = DATABASE()");
            where.add(column, schema);
            return QString();
        };
        switch (kind) {
        case Kind::Tables: {
            // Called before where.text() is read, because the call may add the schema condition to
            // where. Calling it inside the concatenation would make the result depend on
            // evaluation order.
            const QString schemaSql = schemaCondition(QStringLiteral("TABLE_SCHEMA"));
            if (!table.isEmpty())
                where.add(QStringLiteral("TABLE_NAME"), table);
            // Any type ending in VIEW, such as SYSTEM VIEW, is reported as VIEW and the rest as
            // TABLE, so the type filter in fetch() has only two values to match.
            sql =
                QStringLiteral(
                    "SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, CASE WHEN TABLE_TYPE LIKE '%VIEW' "
                    "THEN 'VIEW' ELSE 'TABLE' END AS TABLE_TYPE FROM information_schema.TABLES WHERE 1 = 1") +
                schemaSql + where.text() + QStringLiteral(" ORDER BY TABLE_SCHEMA, TABLE_NAME");
            break;
        }
        case Kind::Columns: {
            const QString schemaSql = schemaCondition(QStringLiteral("TABLE_SCHEMA"));
            if (!table.isEmpty())
                where.add(QStringLiteral("TABLE_NAME"), table);
            if (!column.isEmpty())
                where.add(QStringLiteral("COLUMN_NAME"), column);
            // IS_NULLABLE holds the text YES or NO, which becomes 1 or 0 to match the NULLABLE
            // values of the other databases.
            sql = QStringLiteral(
                      "SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, "
                      "DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
                      "CASE WHEN IS_NULLABLE = 'YES' THEN 1 ELSE 0 END, COLUMN_DEFAULT "
                      "FROM information_schema.COLUMNS WHERE 1 = 1") +
                  schemaSql + where.text() +
                  QStringLiteral(" ORDER BY TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION");
            break;
        }
        case Kind::Indexes:
        case Kind::IndexColumns: {
            const QString schemaSql = schemaCondition(QStringLiteral("TABLE_SCHEMA"));
            if (!table.isEmpty())
                where.add(QStringLiteral("TABLE_NAME"), table);
            if (!index.isEmpty())
                where.add(QStringLiteral("INDEX_NAME"), index);
            // STATISTICS has one row per index column, so an index over two columns appears twice;
            // DISTINCT reduces it to one row for Indexes, while IndexColumns keeps both.
            // NON_UNIQUE is turned round by 1 - NON_UNIQUE, so 0 becomes 1 for a unique index.
            if (kind == Kind::Indexes)
                sql = QStringLiteral(
                          "SELECT DISTINCT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_CATALOG, "
                          "INDEX_SCHEMA, INDEX_NAME, 1 - NON_UNIQUE FROM information_schema.STATISTICS "
                          "WHERE 1 = 1") +
                      schemaSql + where.text() +
                      QStringLiteral(" ORDER BY TABLE_SCHEMA, TABLE_NAME, INDEX_NAME");
            else
                sql = QStringLiteral(
                          "SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_CATALOG, INDEX_SCHEMA, "
                          "INDEX_NAME, COLUMN_NAME, SEQ_IN_INDEX, CASE WHEN COLLATION = 'D' THEN 'DESC' "
                          "ELSE 'ASC' END, 1 - NON_UNIQUE FROM information_schema.STATISTICS WHERE 1 = 1") +
                      schemaSql + where.text() +
                      QStringLiteral(" ORDER BY TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX");
            break;
        }
        }
        break;
    }
    case DbKind::PostgreSQL: {
        // System schemas are hidden only when no schema is named, so asking for pg_catalog by name
        // still works. The backslash makes the underscore literal in LIKE, where it would
        // otherwise match any character.
        const QString systemSchemas =
            schema.isEmpty()
                ? QStringLiteral(" AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND "
                                 "n.nspname NOT LIKE 'pg\\_toast%'")
                : QString();
        // Schema and table are added before the inner switch because the three queries share the
        // aliases n and c. Column or index conditions follow, which keeps placeholder numbers in
        // text order.
        if (!schema.isEmpty())
            where.add(QStringLiteral("n.nspname"), schema);
        if (!table.isEmpty())
            where.add(QStringLiteral("c.relname"), table);
        switch (kind) {
        case Kind::Tables:
            // Ordinary, partitioned and foreign tables are reported as TABLE, plain and
            // materialized views as VIEW. The relkind list also keeps indexes and sequences out,
            // since pg_class holds those too. ORDER BY 2, 3 means schema, then name.
            sql = QStringLiteral(
                      "SELECT pg_catalog.current_database(), n.nspname, c.relname, CASE WHEN c.relkind IN "
                      "('v', 'm') THEN 'VIEW' ELSE 'TABLE' END FROM pg_catalog.pg_class c JOIN "
                      "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p', "
                      "'v', 'm', 'f')") +
                  systemSchemas + where.text() + QStringLiteral(" ORDER BY 2, 3");
            break;
        case Kind::Columns:
            if (!column.isEmpty())
                where.add(QStringLiteral("a.attname"), column);
            // Length, precision and scale are unpacked from atttypmod, which carries an offset of
            // 4 for types 1042, 1043 and 1700. A stored 24 gives length 20; 655366 less 4 is
            // 655362, whose high 16 bits give precision 10 and low 16 bits scale 2. Columns with
            // attnum of 0 or less and dropped columns are left out. The default is a left join so
            // that columns without one still appear.
            sql =
                QStringLiteral(
                    "SELECT pg_catalog.current_database(), n.nspname, c.relname, a.attname, a.attnum::int4, "
                    "t.typname, CASE WHEN a.atttypid IN (1042, 1043) AND a.atttypmod >= 4 THEN a.atttypmod - "
                    "4 "
                    "WHEN a.atttypid IN (1560, 1562) AND a.atttypmod > 0 THEN a.atttypmod "
                    "WHEN t.typlen > 0 THEN t.typlen::int4 END, "
                    "CASE WHEN a.atttypid = 1700 AND a.atttypmod >= 4 THEN ((a.atttypmod - 4) >> 16) & 65535 "
                    "END, "
                    "CASE WHEN a.atttypid = 1700 AND a.atttypmod >= 4 THEN (a.atttypmod - 4) & 65535 END, "
                    "CASE WHEN a.attnotnull THEN 0 ELSE 1 END, pg_catalog.pg_get_expr(d.adbin, d.adrelid) "
                    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                    "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT "
                    "a.attisdropped "
                    "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                    "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                    "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f')") +
                systemSchemas + where.text() + QStringLiteral(" ORDER BY 2, 3, 5");
            break;
        case Kind::Indexes:
        case Kind::IndexColumns: {
            if (!index.isEmpty())
                where.add(QStringLiteral("ic.relname"), index);
            // Both index queries share these joins: c is the table and ic the index, each with its
            // own schema row, n and ni. The restrictions on schema and table apply to c, not to
            // the index.
            const QString from =
                QStringLiteral(" FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
                               "JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                               "JOIN pg_catalog.pg_namespace ni ON ni.oid = ic.relnamespace");
            // In the column query, unnest WITH ORDINALITY numbers the key entries from 1 while
            // indoption counts from 0, hence k.position - 1. The lowest bit of the option marks
            // descending order, and & binds tighter than = in PostgreSQL, unlike in C++. An index
            // entry that is an expression has attnum 0, matches no attribute and gives no row.
            if (kind == Kind::Indexes)
                sql = QStringLiteral("SELECT pg_catalog.current_database(), n.nspname, c.relname, "
                                     "pg_catalog.current_database(), ni.nspname, ic.relname, "
                                     "CASE WHEN i.indisunique THEN 1 ELSE 0 END") +
                      from + QStringLiteral(" WHERE true") + systemSchemas + where.text() +
                      QStringLiteral(" ORDER BY 2, 3, 6");
            else
                sql = QStringLiteral(
                          "SELECT pg_catalog.current_database(), n.nspname, c.relname, "
                          "pg_catalog.current_database(), ni.nspname, ic.relname, a.attname, "
                          "k.position::int4, CASE WHEN i.indoption[k.position - 1] & 1 = 1 THEN 'DESC' "
                          "ELSE 'ASC' END, CASE WHEN i.indisunique THEN 1 ELSE 0 END") +
                      from +
                      QStringLiteral(
                          " CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, position) "
                          "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
                          "WHERE true") +
                      systemSchemas + where.text() + QStringLiteral(" ORDER BY 2, 3, 6, 8");
            break;
        }
        }
        break;
    }
    case DbKind::SQLite: {
        // The name filter is on m, the sqlite_master row, which is the table or view in each of
        // the four queries.
        if (!table.isEmpty())
            where.add(QStringLiteral("m.name"), table);
        const QString tables = QStringLiteral(" FROM sqlite_master m");
        // SQLite's LIKE has no default escape character, so ESCAPE has to name the backslash.
        // Without it the underscore would be a wildcard and a user table called "sqliteXdata"
        // would be hidden as well.
        const QString userObjects = QStringLiteral(" AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        switch (kind) {
        case Kind::Tables:
            // SQLite reports no catalog or schema here, so two NULLs hold their places and keep
            // the later columns at the expected positions. sqlite_master stores the type in lower
            // case, hence upper().
            sql = QStringLiteral("SELECT NULL, NULL, m.name, upper(m.type)") + tables +
                  QStringLiteral(" WHERE m.type IN ('table', 'view')") + userObjects + where.text() +
                  QStringLiteral(" ORDER BY m.name");
            break;
        case Kind::Columns:
            if (!column.isEmpty())
                where.add(QStringLiteral("p.name"), column);
            sql = QStringLiteral("SELECT NULL, NULL, m.name, p.name, p.cid + 1, p.type, NULL, NULL, NULL, "
                                 "CASE WHEN p.\"notnull\" THEN 0 ELSE 1 END, p.dflt_value") +
                  tables +
                  QStringLiteral(" JOIN pragma_table_info(m.name) p WHERE m.type IN ('table', 'view')") +
                  userObjects + where.text() + QStringLiteral(" ORDER BY m.name, p.cid");
            break;
        case Kind::Indexes:
            if (!index.isEmpty())
                where.add(QStringLiteral("il.name"), index);
            // Only tables are scanned, since views have no indexes in SQLite. Row order is left to
            // SQLite.
            sql = QStringLiteral("SELECT NULL, NULL, m.name, NULL, NULL, il.name, il.\"unique\"") + tables +
                  QStringLiteral(" JOIN pragma_index_list(m.name) il WHERE m.type = 'table'") + userObjects +
                  where.text();
            break;
        case Kind::IndexColumns:
            if (!index.isEmpty())
                where.add(QStringLiteral("il.name"), index);
            sql = QStringLiteral("SELECT NULL, NULL, m.name, NULL, NULL, il.name, ii.name, ii.seqno + 1, "
                                 "CASE WHEN ii.\"desc\" THEN 'DESC' ELSE 'ASC' END, il.\"unique\"") +
                  tables +
                  QStringLiteral(" JOIN pragma_index_list(m.name) il JOIN pragma_index_xinfo(il.name) ii "
                                 "WHERE m.type = 'table' AND ii.key = 1") +
                  userObjects + where.text();
            break;
        }
        break;
    }
    case DbKind::SqlServer: {
        switch (kind) {
        case Kind::Tables:
            if (!schema.isEmpty())
                where.add(QStringLiteral("TABLE_SCHEMA"), schema);
            if (!table.isEmpty())
                where.add(QStringLiteral("TABLE_NAME"), table);
            // The server calls a table BASE TABLE; it is renamed so that a TABLE restriction
            // matches in fetch(). VIEW passes through unchanged.
            sql = QStringLiteral(
                      "SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, CASE TABLE_TYPE WHEN 'BASE TABLE' "
                      "THEN 'TABLE' ELSE TABLE_TYPE END FROM INFORMATION_SCHEMA.TABLES WHERE 1 = 1") +
                  where.text() + QStringLiteral(" ORDER BY TABLE_SCHEMA, TABLE_NAME");
            break;
        case Kind::Columns:
            if (!schema.isEmpty())
                where.add(QStringLiteral("TABLE_SCHEMA"), schema);
            if (!table.isEmpty())
                where.add(QStringLiteral("TABLE_NAME"), table);
            if (!column.isEmpty())
                where.add(QStringLiteral("COLUMN_NAME"), column);
            sql = QStringLiteral(
                      "SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, "
                      "DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
                      "CASE IS_NULLABLE WHEN 'YES' THEN 1 ELSE 0 END, COLUMN_DEFAULT "
                      "FROM INFORMATION_SCHEMA.COLUMNS WHERE 1 = 1") +
                  where.text() + QStringLiteral(" ORDER BY TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION");
            break;
        case Kind::Indexes:
        case Kind::IndexColumns: {
            if (!schema.isEmpty())
                where.add(QStringLiteral("s.name"), schema);
            if (!table.isEmpty())
                where.add(QStringLiteral("t.name"), table);
            if (!index.isEmpty())
                where.add(QStringLiteral("i.name"), index);
            // Joins sys.objects rather than sys.tables so that indexed views are found too; the
            // t.type test in both queries then keeps only user tables and views. An index shares
            // the schema of its object, so s.name serves both schema columns.
            const QString from =
                QStringLiteral(" FROM sys.indexes i JOIN sys.objects t ON t.object_id = i.object_id "
                               "JOIN sys.schemas s ON s.schema_id = t.schema_id");
            // i.name IS NOT NULL drops the entry that sys.indexes holds for a table stored as a
            // heap. Included columns are left out of the column query because they are not part of
            // the key. The bit columns are cast to int so that UNIQUE is a number, as in the other
            // databases.
            if (kind == Kind::Indexes)
                sql = QStringLiteral("SELECT DB_NAME(), s.name, t.name, DB_NAME(), s.name, i.name, "
                                     "CAST(i.is_unique AS int)") +
                      from + QStringLiteral(" WHERE i.name IS NOT NULL AND t.type IN ('U', 'V')") +
                      where.text() + QStringLiteral(" ORDER BY s.name, t.name, i.name");
            else
                sql = QStringLiteral(
                          "SELECT DB_NAME(), s.name, t.name, DB_NAME(), s.name, i.name, c.name, "
                          "CAST(ic.key_ordinal AS int), CASE WHEN ic.is_descending_key = 1 THEN 'DESC' "
                          "ELSE 'ASC' END, CAST(i.is_unique AS int)") +
                      from +
                      QStringLiteral(
                          " JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = "
                          "i.index_id JOIN sys.columns c ON c.object_id = ic.object_id AND "
                          "c.column_id = ic.column_id WHERE i.name IS NOT NULL AND t.type IN ('U', 'V') "
                          "AND ic.is_included_column = 0") +
                      where.text() + QStringLiteral(" ORDER BY s.name, t.name, i.name, ic.key_ordinal");
            break;
        }
        }
        break;
    }
    case DbKind::Oracle: {
        switch (kind) {
        case Kind::Tables: {
            // The type list is read here, ahead of the filter in fetch(), so that a dictionary
            // view nobody asked for is not scanned.
            const QStringList types = m_restrictions.value(QStringLiteral("TABLE_TYPE"))
                                          .toUpper()
                                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
            // With no types given, both sources are wanted. The second test allows for one space
            // after a comma: "table, view" splits into "TABLE" and " VIEW", and both are found.
            auto wanted = [&](const char* type) {
                return types.isEmpty() || types.contains(QString::fromLatin1(type)) ||
                       types.contains(QLatin1Char(' ') + QString::fromLatin1(type));
            };
            QStringList branches;
            // Builds one SELECT of the union. Its column count and order must be the same for each
            // branch, as UNION ALL requires.
            auto branch = [&](const QString& nameColumn, const QString& view, const QString& type) {
                QString text = QStringLiteral("SELECT NULL AS TABLE_CATALOG, OWNER AS TABLE_SCHEMA, ") +
                               nameColumn + QStringLiteral(" AS TABLE_NAME, '") + type +
                               QStringLiteral("' AS TABLE_TYPE FROM ") + view +
                               QStringLiteral(" WHERE 1 = 1");
                if (!schema.isEmpty()) {
                    // Values are appended as each "?" is written, so their order follows the text
                    // across all branches. Schema HR and table EMP with both branches give HR,
                    // EMP, HR, EMP. The where object is not used for this query.
                    request.params << schema;
                    text += QStringLiteral(" AND OWNER = ?");
                }
                if (!table.isEmpty()) {
                    request.params << table;
                    text += QStringLiteral(" AND ") + nameColumn + QStringLiteral(" = ?");
                }
                branches << text;
            };
            if (wanted("TABLE"))
                branch(QStringLiteral("TABLE_NAME"), QStringLiteral("ALL_TABLES"), QStringLiteral("TABLE"));
            if (wanted("VIEW"))
                branch(QStringLiteral("VIEW_NAME"), QStringLiteral("ALL_VIEWS"), QStringLiteral("VIEW"));
            // If neither type is wanted, for example for "SYNONYM", the table query still runs so
            // that the result has its columns. fetch() then drops the rows because their type does
            // not match.
            if (branches.isEmpty())
                branch(QStringLiteral("TABLE_NAME"), QStringLiteral("ALL_TABLES"), QStringLiteral("TABLE"));
            // The branches are disjoint by type, so UNION ALL avoids a pointless search for
            // duplicates. The ORDER BY applies to the whole union and uses positions because the
            // name column differs between the sources.
            sql = branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 2, 3");
            break;
        }
        case Kind::Columns:
            if (!schema.isEmpty())
                where.add(QStringLiteral("OWNER"), schema);
            if (!table.isEmpty())
                where.add(QStringLiteral("TABLE_NAME"), table);
            if (!column.isEmpty())
                where.add(QStringLiteral("COLUMN_NAME"), column);
            // ALL_TAB_COLUMNS lists what the connected user may access, so other schemas appear
            // unless OWNER is restricted.
            sql = QStringLiteral(
                      "SELECT NULL, OWNER, TABLE_NAME, COLUMN_NAME, COLUMN_ID, DATA_TYPE, DATA_LENGTH, "
                      "DATA_PRECISION, DATA_SCALE, CASE NULLABLE WHEN 'Y' THEN 1 ELSE 0 END, "
                      "DATA_DEFAULT FROM ALL_TAB_COLUMNS WHERE 1 = 1") +
                  where.text() + QStringLiteral(" ORDER BY OWNER, TABLE_NAME, COLUMN_ID");
            break;
        case Kind::Indexes:
            if (!schema.isEmpty())
                where.add(QStringLiteral("TABLE_OWNER"), schema);
            if (!table.isEmpty())
                where.add(QStringLiteral("TABLE_NAME"), table);
            if (!index.isEmpty())
                where.add(QStringLiteral("INDEX_NAME"), index);
            // The schema restriction is tested against TABLE_OWNER, the table's schema. OWNER is
            // the index's schema and goes into INDEX_SCHEMA.
            sql = QStringLiteral(
                      "SELECT NULL, TABLE_OWNER, TABLE_NAME, NULL, OWNER, INDEX_NAME, CASE UNIQUENESS "
                      "WHEN 'UNIQUE' THEN 1 ELSE 0 END FROM ALL_INDEXES WHERE 1 = 1") +
                  where.text() + QStringLiteral(" ORDER BY TABLE_OWNER, TABLE_NAME, INDEX_NAME");
            break;
        case Kind::IndexColumns:
            if (!schema.isEmpty())
                where.add(QStringLiteral("ic.TABLE_OWNER"), schema);
            if (!table.isEmpty())
                where.add(QStringLiteral("ic.TABLE_NAME"), table);
            if (!index.isEmpty())
                where.add(QStringLiteral("ic.INDEX_NAME"), index);
            // Uniqueness is not in ALL_IND_COLUMNS, hence the join to ALL_INDEXES. It needs both
            // owner and name, because two schemas may each have an index of the same name; joining
            // on the name alone would multiply rows.
            sql = QStringLiteral(
                      "SELECT NULL, ic.TABLE_OWNER, ic.TABLE_NAME, NULL, ic.INDEX_OWNER, ic.INDEX_NAME, "
                      "ic.COLUMN_NAME, ic.COLUMN_POSITION, ic.DESCEND, CASE i.UNIQUENESS WHEN 'UNIQUE' "
                      "THEN 1 ELSE 0 END FROM ALL_IND_COLUMNS ic JOIN ALL_INDEXES i ON i.OWNER = "
                      "ic.INDEX_OWNER AND i.INDEX_NAME = ic.INDEX_NAME WHERE 1 = 1") +
                  where.text() +
                  QStringLiteral(" ORDER BY ic.TABLE_OWNER, ic.TABLE_NAME, ic.INDEX_NAME, "
                                 "ic.COLUMN_POSITION");
            break;
        }
        break;
    }
    // Already handled by the early return above.
    case DbKind::Odbc:
        break;
    }
    return request;
}

// Calls the driver's catalogue functions and copies their rows into the order given by
// outputColumns(). ODBC numbers result columns from 1 and row.value() from 0, so column 17 is read
// as row.value(16). A position past the end of a short row gives a null value instead of failing.
QueryResult MetaData::fetchOdbc(QueryRunner& runner)
{
    const Kind kind = kindOf(m_kind);
    const QString catalog = m_restrictions.value(QStringLiteral("TABLE_CATALOG"));
    const QString schema = m_restrictions.value(QStringLiteral("TABLE_SCHEMA"));
    const QString table = m_restrictions.value(QStringLiteral("TABLE_NAME"));
    // Starts with the column names and no rows, so even an empty answer has the columns that
    // fetch() looks up by name.
    QueryResult shaped = QueryResult::fromRows(outputColumns(kind), {});
    // Restrictions are exact: a name given to a pattern argument matches only itself.
    const QString escape = runner.searchPatternEscape();
    const auto pattern = [&](const QString& name) { return escapeSearchPattern(name, escape); };
    switch (kind) {
    case Kind::Tables: {
        // The last argument, the table types, is left empty and the types are filtered in the loop
        // instead. Other types a driver reports, such as SYSTEM TABLE, are skipped.
        const QueryResult rows = runner.catalogue(
            CatalogueCall::Tables, {pattern(catalog), pattern(schema), pattern(table), QString()});
        for (const QVariantList& row : rows.rows) {
            const QString type = row.value(3).toString().toUpper();
            if (type != QLatin1String("TABLE") && type != QLatin1String("VIEW"))
                continue;
            shaped.rows << QVariantList{row.value(0), row.value(1), row.value(2), type};
        }
        break;
    }
    case Kind::Columns: {
        // The catalog is passed without escaping because SQLColumns does not treat it as a search
        // pattern, unlike the three names after it. Escaping it would change a name that contains
        // an underscore.
        const QueryResult rows = runner.catalogue(
            CatalogueCall::Columns, {catalog, pattern(schema), pattern(table),
                                     pattern(m_restrictions.value(QStringLiteral("COLUMN_NAME")))});
        // SQLColumns: 1 TABLE_CAT, 2 TABLE_SCHEM, 3 TABLE_NAME, 4 COLUMN_NAME, 5 DATA_TYPE, 6 TYPE_NAME,
        // 7 COLUMN_SIZE, 9 DECIMAL_DIGITS, 11 NULLABLE, 13 COLUMN_DEF, 17 ORDINAL_POSITION.
        for (const QVariantList& row : rows.rows) {
            const int sqlType = row.value(4).toInt();
            const bool numeric = sqlType == 2 || sqlType == 3; // SQL_NUMERIC, SQL_DECIMAL
            // COLUMN_SIZE means precision for the two numeric types and length for the others, so
            // it fills one field and leaves the other null. DECIMAL(10,2) gives no length,
            // precision 10 and scale 2; VARCHAR(50) gives length 50 alone. A NULLABLE of 0 means
            // no nulls; any other value, including "unknown", is reported as 1.
            shaped.rows << QVariantList{row.value(0),
                                        row.value(1),
                                        row.value(2),
                                        row.value(3),
                                        row.value(16),
                                        row.value(5),
                                        numeric ? QVariant() : row.value(6),
                                        numeric ? row.value(6) : QVariant(),
                                        numeric ? row.value(8) : QVariant(),
                                        row.value(10).toInt() == 0 ? 0 : 1,
                                        row.value(12)};
        }
        break;
    }
    case Kind::Indexes:
    case Kind::IndexColumns: {
        // SQLStatistics works on one table at a time, so the other index queries' option of
        // listing all tables is not available here.
        if (table.isEmpty())
            throw DataError(QStringLiteral("Index information of an ODBC data source needs a table name."),
                            DataError::Reason::InvalidArgument);
        // None of these arguments is a search pattern in SQLStatistics, so the names go in
        // unescaped.
        const QueryResult rows = runner.catalogue(CatalogueCall::Statistics, {catalog, schema, table});
        // SQLStatistics: 1 TABLE_CAT, 2 TABLE_SCHEM, 3 TABLE_NAME, 4 NON_UNIQUE, 5 INDEX_QUALIFIER,
        // 6 INDEX_NAME, 7 TYPE, 8 ORDINAL_POSITION, 9 COLUMN_NAME, 10 ASC_OR_DESC.
        const QString index = m_restrictions.value(QStringLiteral("INDEX_NAME"));
        QSet<QString> seen;
        for (const QVariantList& row : rows.rows) {
            if (row.value(6).toInt() == 0 || row.value(5).isNull()) // SQL_TABLE_STAT rows describe no index
                continue;
            const QString name = row.value(5).toString();
            // SQLStatistics has no argument for an index name, so the restriction is applied here.
            // The comparison is case-sensitive.
            if (!index.isEmpty() && name != index)
                continue;
            const int unique = row.value(3).toInt() == 0 ? 1 : 0;
            if (kind == Kind::Indexes) {
                // The driver returns one row per index column. For Indexes only the first row of
                // each name is kept, so an index over two columns is listed once.
                if (seen.contains(name))
                    continue;
                seen << name;
                shaped.rows << QVariantList{row.value(0), row.value(1), row.value(2), row.value(0),
                                            row.value(4), name,         unique};
            } else {
                // Only "D" counts as descending; "A" and a null, which a driver may return when it
                // has no sort order, both become ASC.
                shaped.rows << QVariantList{row.value(0),
                                            row.value(1),
                                            row.value(2),
                                            row.value(0),
                                            row.value(4),
                                            name,
                                            row.value(8),
                                            row.value(7),
                                            row.value(9).toString() == QLatin1String("D")
                                                ? QStringLiteral("DESC")
                                                : QStringLiteral("ASC"),
                                            unique};
            }
        }
        break;
    }
    }
    return shaped;
}

// Runs the query or the ODBC calls, gives the columns their common names and then filters the
// rows. It changes no member itself; open() stores the result.
QueryResult MetaData::fetch()
{
    // Must come first, since this call throws when there is no runner and the next line
    // dereferences it.
    const Request request = this->request();
    QueryRunner& runner = *m_runner;
    const Kind kind = kindOf(m_kind);
    QueryResult result;
    if (runner.kind() == DbKind::Odbc) {
        result = fetchOdbc(runner);
    } else {
        result = runner.query(request.sql, request.params);
        // One set of column names, whatever case the server gave the labels.
        const QStringList names = outputColumns(kind);
        // Many of the selected expressions have no alias, so their labels differ between servers.
        // The rename has to happen before the columnIndex() lookups below, which depend on these
        // names. The double bound guards against a result that is shorter or longer than the list.
        for (int i = 0; i < result.columns.size() && i < names.size(); ++i)
            result.columns[i].name = names.at(i);
    }
    // Restrictions on lists and flags are applied here, alike for every kind.
    const QString types = m_restrictions.value(QStringLiteral("TABLE_TYPE"));
    const QString unique = m_restrictions.value(QStringLiteral("UNIQUE"));
    const int typeColumn = result.columnIndex(QStringLiteral("TABLE_TYPE"));
    const int uniqueColumn = result.columnIndex(QStringLiteral("UNIQUE"));
    // Spaces are trimmed and case is folded, so "table, View" becomes TABLE and VIEW. An empty set
    // means that no type filter applies.
    QSet<QString> wantedTypes;
    for (const QString& type : types.split(QLatin1Char(','), Qt::SkipEmptyParts))
        wantedTypes << type.trimmed().toUpper();
    QList<QVariantList> kept;
    // std::as_const keeps the loop from detaching the shared list and copying it just to read it.
    for (const QVariantList& row : std::as_const(result.rows)) {
        // A missing column turns the filter off instead of dropping every row, since the lookup
        // result must be 0 or more before a value is compared.
        if (!wantedTypes.isEmpty() && typeColumn >= 0 &&
            !wantedTypes.contains(row.value(typeColumn).toString().toUpper()))
            continue;
        // Both sides are compared as integers, so "1" keeps unique indexes and "0" the others.
        if (!unique.isEmpty() && uniqueColumn >= 0 && row.value(uniqueColumn).toInt() != unique.toInt())
            continue;
        kept << row;
    }
    result.rows = kept;
    return result;
}

// Reads the description afresh at each call, with the kind and restrictions set at that time.
void MetaData::open()
{
    // Closing comes before any check, so the previous rows are given up even if this attempt then
    // throws.
    close();
    if (!m_runner)
        throw DataError(QStringLiteral("The metadata object has no connection."), DataError::Reason::NotOpen);
    // fetch() completes before setResult() is called, so an exception from it never leaves a
    // partly read result in place.
    setResult(fetch());
}

} // namespace data
