/*
 * Plays back prepared answers in place of a database. The set-up methods append rules to one list,
 * and each call is first logged and then handed to take(), which picks a rule, counts it down and
 * either throws or returns it. The caller then reads from the rule only the part its call type
 * needs: the result, its columns or the affected rows. Rules must therefore be added before the
 * code under test runs.
 */
#include "recordingqueryrunner.h"

#include "dataerror.h"

namespace data {

namespace {

QString catalogueCallName(CatalogueCall call)
{
    switch (call) {
    case CatalogueCall::Tables:
        return QStringLiteral("Tables");
    case CatalogueCall::Columns:
        return QStringLiteral("Columns");
    case CatalogueCall::Statistics:
        return QStringLiteral("Statistics");
    case CatalogueCall::PrimaryKeys:
        return QStringLiteral("PrimaryKeys");
    }
    return {};
}

} // namespace

RecordingQueryRunner::RecordingQueryRunner(DbKind kind, const QString& serverVersion)
    : m_kind(kind), m_serverVersion(serverVersion)
{
}

QString RecordingQueryRunner::normalized(const QString& sql)
{
    // Outer blanks go too, so "  SELECT *\n FROM T " becomes "select * from t". Rule texts and
    // statements both pass through here, which is what makes them comparable.
    return sql.simplified().toLower();
}

void RecordingQueryRunner::answer(const QString& sqlContains, const QueryResult& result, int times)
{
    Rule rule;
    rule.contains = normalized(sqlContains);
    rule.result = result;
    rule.remaining = times;
    m_rules << rule;
}

void RecordingQueryRunner::answer(const QRegularExpression& pattern, const QueryResult& result, int times)
{
    Rule rule;
    // The pattern is later matched against the statement as sent, not the normalised form, so case
    // and line breaks matter unless its own options say otherwise.
    rule.pattern = pattern;
    rule.result = result;
    rule.remaining = times;
    m_rules << rule;
}

void RecordingQueryRunner::answerExecute(const QString& sqlContains, qint64 rowsAffected, int times)
{
    Rule rule;
    rule.contains = normalized(sqlContains);
    rule.rowsAffected = rowsAffected;
    rule.only = CallType::Execute;
    rule.remaining = times;
    m_rules << rule;
}

void RecordingQueryRunner::answerDescribe(const QString& sqlContains, const QList<ColumnInfo>& columns,
                                          int times)
{
    Rule rule;
    rule.contains = normalized(sqlContains);
    // The columns travel in the result because describe() reads them from there; the rows stay
    // empty.
    rule.result.columns = columns;
    rule.only = CallType::Describe;
    rule.remaining = times;
    m_rules << rule;
}

void RecordingQueryRunner::fail(const QString& sqlContains, const QString& message, DataError::Reason reason,
                                int times)
{
    Rule rule;
    rule.contains = normalized(sqlContains);
    // No call type is set, so a matching answerExecute or answerDescribe rule is still tried
    // before this failure.
    rule.failure = true;
    rule.failureMessage = message;
    rule.failureReason = reason;
    rule.remaining = times;
    m_rules << rule;
}

void RecordingQueryRunner::answerCatalogue(CatalogueCall call, const QueryResult& result, int times)
{
    Rule rule;
    rule.catalogueCall = call;
    rule.result = result;
    rule.remaining = times;
    m_rules << rule;
}

QStringList RecordingQueryRunner::statements() const
{
    QStringList list;
    for (const Call& call : m_calls)
        list << call.sql;
    return list;
}

RecordingQueryRunner::Rule& RecordingQueryRunner::take(CallType type, const QString& sql,
                                                       std::optional<CatalogueCall> call)
{
    const QString text = normalized(sql);
    auto matches = [&](const Rule& rule) {
        // A used-up rule stays in the list but no longer matches, which lets a later rule for the
        // same text take over.
        if (rule.remaining == 0)
            return false;
        // Keeps the two worlds apart: if only one side has a catalogue call, the comparison is
        // false, so a statement never takes a catalogue rule's answer.
        if (call || rule.catalogueCall)
            return rule.catalogueCall == call;
        if (rule.pattern.pattern().isEmpty())
            return text.contains(rule.contains);
        return rule.pattern.match(sql).hasMatch();
    };
    // Rules for this call type first, then the plain ones, each in the order added.
    for (const bool typed : {true, false}) {
        for (Rule& rule : m_rules) {
            if (typed ? rule.only != type : rule.only.has_value())
                continue;
            if (!matches(rule))
                continue;
            // Counted down before the throw below, so a failure added with times = 1 happens once
            // and the next call moves on. A negative count is left alone and never runs out.
            if (rule.remaining > 0)
                --rule.remaining;
            if (rule.failure)
                throw DataError(rule.failureMessage, rule.failureReason);
            // The reference points into m_rules, so callers copy what they need at once; adding a
            // rule could move the list.
            return rule;
        }
    }
    // Indexed by the number of the call type, so the order must follow CallType.
    static const char* const names[] = {"query", "execute", "describe", "catalogue call"};
    throw DataError(
        QStringLiteral("No recorded answer for %1: %2").arg(QLatin1String(names[int(type)]), sql));
}

QueryResult RecordingQueryRunner::query(const QString& sql, const QVariantList& params)
{
    // Logged before take(), so a call that ends in an exception still shows up in calls().
    m_calls << Call{CallType::Query, sql, params};
    return take(CallType::Query, sql).result;
}

qint64 RecordingQueryRunner::execute(const QString& sql, const QVariantList& params)
{
    m_calls << Call{CallType::Execute, sql, params};
    return take(CallType::Execute, sql).rowsAffected;
}

QList<ColumnInfo> RecordingQueryRunner::describe(const QString& sql)
{
    m_calls << Call{CallType::Describe, sql, {}};
    return take(CallType::Describe, sql).result.columns;
}

QueryResult RecordingQueryRunner::catalogue(CatalogueCall call, const QStringList& arguments)
{
    QVariantList params;
    for (const QString& argument : arguments)
        params << argument;
    const QString name = catalogueCallName(call);
    m_calls << Call{CallType::Catalogue, name, params};
    return take(CallType::Catalogue, name, call).result;
}

} // namespace data
