/*
 * Builds the SQL that creates, alters, drops or reads back a view for one database kind, then runs
 * it. buildViewStatements only makes the list of steps, with showStep supplying the query for
 * SHOW. runViewAction executes them, inside a transaction when the plan asks for one, and passes
 * the stored name or definition back through its reference arguments. View names that become part
 * of a statement are quoted, while catalogue search values go through Binder.
 */
#include "viewstatements.h"

#include "sqltokens.h"

#include "database/data/dataerror.h"
#include "database/data/metadata.h"
#include "database/data/queryrunner.h"

namespace tavrin {

namespace {

// The database's quotes, else the kind's, else double quotes: a name is never written bare.
QString quoted(const QString& name, const ViewContext& context)
{
    QuotePair quotes = context.quotes;
    // The defaults run in this order: an empty start takes the kind's pair, a still empty one
    // takes double quotes, and a start mark without an end, such as a lone backquote, serves as
    // both.
    if (quotes.start.isEmpty())
        quotes = GetSQLQuote(context.kind);
    if (quotes.start.isEmpty())
        quotes = {QStringLiteral("\""), QStringLiteral("\"")};
    if (quotes.end.isEmpty())
        quotes.end = quotes.start;
    return QuotedName(name, quotes.start, quotes.end);
}

// Collects the values of one query and returns the placeholder for each. PostgreSQL's are numbered
// ($1, $2); the plain ? of the other kinds is matched by position, so bind must be called in the
// order the placeholders appear in the SQL.
class Binder
{
public:
    explicit Binder(TdbType kind) : m_kind(kind) {}
    QString bind(const QVariant& value)
    {
        m_params.append(value);
        return m_kind == TdbType::dbPostgreSQL ? QStringLiteral("$%1").arg(m_params.size())
                                               : QStringLiteral("?");
    }
    QVariantList params() const { return m_params; }

private:
    TdbType m_kind;
    QVariantList m_params;
};

// Each query returns the definition as its second column, which runViewAction relies on. A kind
// without a branch sets the unsupported flag and gives an empty step that the caller drops.
SqlStep showStep(const QString& name, const ViewContext& context, bool* unsupported)
{
    Binder binder(context.kind);
    QString sql;
    switch (context.kind) {
    case TdbType::dbMySQL:
        // SHOW takes no bound values: the name goes in quoted.
        return {QStringLiteral("SHOW CREATE VIEW ") + quoted(name, context), {}};
    case TdbType::dbPostgreSQL: {
        const QString viewParameter = binder.bind(name);
        sql = QStringLiteral("SELECT viewname, definition FROM pg_views WHERE viewname = ") + viewParameter;
        // A version text that is not a plain integer reads as 0 and skips both schema conditions.
        if (dbmsVersionNumber(context.dbmsVer) > 70299) {
            sql += QStringLiteral(" AND schemaname NOT IN ('pg_catalog', 'information_schema')");
            QStringList schemas;
            // With the view as $1, a dbSchema of "public, sales" adds IN ($2, $3). Blank items are
            // left out; if none remain, only the system schemas are excluded.
            for (const QString& item : context.dbSchema.split(u',')) {
                if (!item.trimmed().isEmpty())
                    schemas.append(binder.bind(item.trimmed()));
            }
            if (!schemas.isEmpty())
                sql += QStringLiteral(" AND schemaname IN (") + schemas.join(QStringLiteral(", ")) + u')';
        }
        break;
    }
    case TdbType::dbMSSQL: {
        // VIEW_DEFINITION stops at 4,000 characters; the module's definition is whole.
        const QString catalogueParameter = binder.bind(context.dbName);
        // Both values are bound ahead of the concatenation because C++ does not fix the order in
        // which the operands of + are evaluated, and ? needs the catalogue first, then the view.
        const QString viewParameter = binder.bind(name);
        sql = QStringLiteral(
                  "SELECT v.TABLE_NAME, OBJECT_DEFINITION(OBJECT_ID(QUOTENAME(v.TABLE_SCHEMA) + '.' + "
                  "QUOTENAME(v.TABLE_NAME))) AS VIEW_DEFINITION FROM INFORMATION_SCHEMA.VIEWS v "
                  "WHERE v.TABLE_CATALOG = ") +
              catalogueParameter + QStringLiteral(" AND v.TABLE_NAME = ") + viewParameter;
        if (!context.dbSchema.trimmed().isEmpty())
            sql += QStringLiteral(" AND v.TABLE_SCHEMA = ") + binder.bind(context.dbSchema.trimmed());
        break;
    }
    case TdbType::dbOracle:
        sql = QStringLiteral("SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ") + binder.bind(name);
        if (!context.dbSchema.isEmpty())
            sql += QStringLiteral(" AND OWNER = ") + binder.bind(context.dbSchema);
        break;
    // sqlite_master keeps the whole CREATE VIEW text; NormalizeViewDefinition later cuts it down
    // to the SELECT.
    case TdbType::dbSQLite:
        sql = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view' AND name = ") +
              binder.bind(name);
        break;
    default:
        *unsupported = true;
        return {};
    }
    return {sql, binder.params()};
}

} // namespace

TqbType queryBuilderTypeOf(TdbType kind)
{
    switch (kind) {
    case TdbType::dbAccess:
        return TqbType::qbAccess;
    case TdbType::dbMSSQL:
        return TqbType::qbMSSQL;
    case TdbType::dbMySQL:
        return TqbType::qbMySQL;
    case TdbType::dbOracle:
        return TqbType::qbOracle;
    case TdbType::dbPostgreSQL:
        return TqbType::qbPostgreSQL;
    case TdbType::dbSQLite:
        return TqbType::qbSQLite;
    default:
        return TqbType::qbSQL;
    }
}

int dbmsVersionNumber(const QString& text)
{
    bool ok = false;
    // Only a plain integer counts: 120004 is taken, while 12.4 fails in toInt and gives 0.
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : 0;
}

// The action is compared exactly, so "create" in lower case ends as unsupported. The sql is
// inserted as given, with no values bound to it.
ViewStatements buildViewStatements(const QString& action, const QString& name, const QString& sql,
                                   const ViewContext& context)
{
    ViewStatements result;
    const QString view = quoted(name, context);
    if (action == u"CREATE") {
        result.steps.append({QStringLiteral("CREATE VIEW ") + view + QStringLiteral(" AS ") + sql, {}});
    } else if (action == u"ALTER") {
        if (context.kind == TdbType::dbOracle) {
            result.steps.append(
                {QStringLiteral("CREATE OR REPLACE VIEW ") + view + QStringLiteral(" AS ") + sql, {}});
        } else if (context.kind == TdbType::dbSQLite || context.kind == TdbType::dbPostgreSQL) {
            // Neither can alter a view's query in place: drop and create, undone together on a failure.
            result.transaction = true;
            result.steps.append({QStringLiteral("DROP VIEW ") + view, {}});
            result.steps.append({QStringLiteral("CREATE VIEW ") + view + QStringLiteral(" AS ") + sql, {}});
        } else {
            // Kinds not handled above, dbOther among them, get a plain ALTER VIEW.
            result.steps.append({QStringLiteral("ALTER VIEW ") + view + QStringLiteral(" AS ") + sql, {}});
        }
    } else if (action == u"DROP") {
        result.steps.append({QStringLiteral("DROP VIEW ") + view, {}});
    } else if (action == u"SHOW") {
        const SqlStep step = showStep(name, context, &result.unsupported);
        if (!result.unsupported)
            result.steps.append(step);
    } else {
        result.unsupported = true;
    }
    return result;
}

// name and sql are both input and output. error must point to a string, which is written only on
// failure.
bool runViewAction(data::QueryRunner& runner, const QString& action, QString& name, QString& sql,
                   const ViewContext& context, QString* error)
{
    const ViewStatements statements = buildViewStatements(action, name, sql, context);
    if (statements.unsupported) {
        *error = QStringLiteral("This action is not available for this database.");
        return false;
    }
    if (action == u"SHOW") {
        try {
            const data::QueryResult result =
                runner.query(statements.steps.first().sql, statements.steps.first().params);
            // With fewer than two columns there is no definition to read at index 1. The caller's
            // sql is normalised on this path, but stays untouched when the query throws.
            if (result.rows.isEmpty() || result.columns.size() < 2) {
                *error = QStringLiteral("The view was not found in the database.");
                sql = NormalizeViewDefinition(sql);
                return false;
            }
            sql = NormalizeViewDefinition(result.rows.first().at(1).toString());
            return true;
        } catch (const data::DataError& failure) {
            *error = failure.message();
            return false;
        }
    }
    bool begun = false;
    try {
        if (statements.transaction) {
            runner.execute(QStringLiteral("BEGIN TRANSACTION"));
            // Set only once BEGIN has succeeded, so a failed BEGIN is not rolled back, while a
            // failed COMMIT is.
            begun = true;
        }
        for (const SqlStep& step : statements.steps)
            runner.execute(step.sql, step.params);
        if (begun)
            runner.execute(QStringLiteral("COMMIT"));
    } catch (const data::DataError& failure) {
        *error = failure.message();
        if (begun) {
            try {
                runner.execute(QStringLiteral("ROLLBACK"));
            } catch (const data::DataError&) {
                // The failure of the statement is the news; the connection is closed after it anyway.
            }
        }
        return false;
    }
    // The database may store the name in another case, for instance ORDERS for orders, so the
    // listing is searched and the first match replaces name.
    if (action == u"CREATE") {
        try {
            data::MetaData tables(&runner);
            tables.setMetaDataKind(QStringLiteral("Tables"));
            tables.setRestriction(QStringLiteral("TABLE_TYPE"), QStringLiteral("TABLE,VIEW"));
            tables.open();
            QuotePair quotes = context.quotes.start.isEmpty() ? GetSQLQuote(context.kind) : context.quotes;
            for (tables.first(); !tables.eof(); tables.next()) {
                const QString listed = tables.text(QStringLiteral("TABLE_NAME"));
                if (UnquotedName(listed, quotes.start, quotes.end).compare(name, Qt::CaseInsensitive) == 0) {
                    name = listed;
                    break;
                }
            }
        } catch (const data::DataError&) {
            // The view exists; only its spelling could not be read, so the name stays as given.
        }
    }
    return true;
}

} // namespace tavrin
