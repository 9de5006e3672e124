#include "schemareader/core/defaultvalues.h"

#include "schemareader/core/adotypes.h"
#include "schemareader/core/sqltext.h"

#include <initializer_list>

namespace orlenta {

namespace {

bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// What may follow the "::" of a cast that ends the value: a type name such as
// character varying, "My Type", public.t, integer[] or numeric(10,2), or a
// chain of such casts. Anything else (an operator, a literal) means the cast
// sits inside a larger expression.
bool isTypeNameChain(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return false;
    }
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) {
                return false;
            }
            i = close + 1;
            continue;
        }
        const bool allowed = c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
                             c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('[') ||
                             c == QLatin1Char(']') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
                             c == QLatin1Char(',') || c == QLatin1Char(':');
        if (!allowed) {
            return false;
        }
        ++i;
    }
    return true;
}

QString normalizePostgreSql(const QString& text, int adoType)
{
    if (startsWithAny(text, {"nextval(", "uuid_generate_", "gen_random_uuid()"})) {
        return text;
    }
    if (isAdoDateType(adoType) &&
        startsWithAny(text, {"current_date", "current_time", "current_timestamp", "localtime",
                             "localtimestamp", "now()", "timeofday()"})) {
        return {};
    }
    // Only the cast that ends the value is cut: "::" inside a literal
    // ('::1'::inet) or inside a call (to_char(x, 'YYYY'::text)) belongs to the
    // value, and a cast followed by more expression leaves the text whole.
    const qsizetype cast = indexOfTopLevel(text, QStringLiteral("::"));
    if (cast < 0 || !isTypeNameChain(text.mid(cast + 2))) {
        return QuoteDefault(text, adoType);
    }
    QString value = text.left(cast);
    if (value == QLatin1String("NULL")) {
        value.clear();
    } else if (isSingleQuotedLiteral(value)) {
        value = unquoteSingleQuotedLiteral(value);
    } else if (isEnclosedInParentheses(value)) {
        value = value.mid(1, value.size() - 2);
    }
    return QuoteDefault(value, adoType);
}

QString normalizeMySql(const QString& text, int adoType)
{
    if (isAdoStringType(adoType) && text.startsWith(QLatin1String("uuid()"), Qt::CaseInsensitive)) {
        return text;
    }
    if (isAdoDateType(adoType) &&
        startsWithAny(text, {"current_date", "current_time", "localtime", "curdate", "curtime", "date",
                             "time", "year", "now", "timestamp", "unix_timestamp", "utc_"})) {
        return {};
    }
    if (text.size() >= 3 && text.startsWith(QLatin1String("b'")) && text.endsWith(QLatin1Char('\''))) {
        return QuoteDefault(text.mid(2, text.size() - 3), adVarChar);
    }
    return QuoteDefault(text, adoType);
}

QString normalizeSqlServer(const QString& text, int adoType)
{
    // One matching pair at a time: ((0)) gives 0, while ((1)+(2)) gives
    // (1)+(2), whose first and last parentheses are not a pair.
    QString value = text;
    while (isEnclosedInParentheses(value)) {
        value = value.mid(1, value.size() - 2);
    }
    if (value.startsWith(QLatin1String("N'")) && isSingleQuotedLiteral(value.mid(1))) {
        value = unquoteSingleQuotedLiteral(value.mid(1));
    } else if (isSingleQuotedLiteral(value)) {
        value = unquoteSingleQuotedLiteral(value);
    }
    return QuoteDefault(value, adoType);
}

} // namespace

DefaultDialect defaultDialectFor(const QString& serverType)
{
    if (serverType.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        return DefaultDialect::PostgreSql;
    }
    if (serverType.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) == 0) {
        return DefaultDialect::MySql;
    }
    if (serverType.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive)) {
        return DefaultDialect::SqlServer;
    }
    return DefaultDialect::Unchanged;
}

QString QuoteDefault(const QString& text, int adoType)
{
    if (text.isEmpty() || !(isAdoStringType(adoType) || isAdoDateType(adoType))) {
        return text;
    }
    // The backslash is escaped too: it is the escape character of the quoted
    // form, so a default ending in a backslash must not swallow the closing quote.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString NormalizeDefault(const QString& defaultText, int adoType, DefaultDialect dialect)
{
    switch (dialect) {
    case DefaultDialect::PostgreSql:
        return normalizePostgreSql(defaultText, adoType);
    case DefaultDialect::MySql:
        return normalizeMySql(defaultText, adoType);
    case DefaultDialect::SqlServer:
        return normalizeSqlServer(defaultText, adoType);
    case DefaultDialect::Unchanged:
        break;
    }
    return defaultText;
}

} // namespace orlenta
