/*
 * Turns the three facts of a DbKindFacts into yes/no predicates, one TdbType, a provider name and
 * the quoting of SQL identifiers. Each function works on its arguments alone, so calls need no
 * order. GetDbType feeds providerNameOf once a database is loaded, while the predicates choose the
 * provider before that. GetSQLQuote supplies a pair that QuotedName applies and UnquotedName takes
 * off again.
 */
#include "dbkinds.h"

namespace tavrin {

namespace {

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool containsText(const QString& text, const QString& part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

// The stored type counts only while a database is loaded, so a leftover text without a connection
// matches nothing.
bool storedTypeIs(const DbKindFacts& facts, const QString& kind)
{
    return facts.connected && sameText(facts.storedType, kind);
}

} // namespace

// The kind predicates do not exclude one another: with PostgreSQL on the tab and a loaded MySQL
// database, both IsMySQL and IsPostgreSQL are true.
bool IsMySQL(const DbKindFacts& facts)
{
    return facts.tabKind == dbkind::MySQL || storedTypeIs(facts, dbkind::MySQL);
}

bool IsPostgreSQL(const DbKindFacts& facts)
{
    return facts.tabKind == dbkind::PostgreSQL || storedTypeIs(facts, dbkind::PostgreSQL);
}

bool IsOracle(const DbKindFacts& facts)
{
    return facts.tabKind == dbkind::Oracle || storedTypeIs(facts, dbkind::Oracle);
}

// The stored type only has to contain the kind's text here, so one with words added around it
// still matches.
bool IsMSSQL(const DbKindFacts& facts)
{
    return facts.tabKind == dbkind::MSSQL ||
           (facts.connected && containsText(facts.storedType, dbkind::MSSQL));
}

bool IsSQLite(const DbKindFacts& facts)
{
    return storedTypeIs(facts, dbkind::SQLite);
}

bool IsMySQLSelected(const DbKindFacts& facts)
{
    return facts.tabKind == dbkind::MySQL;
}

bool IsPostgreSQLSelected(const DbKindFacts& facts)
{
    return facts.tabKind == dbkind::PostgreSQL;
}

bool IsPHPMySQL(const DbKindFacts&)
{
    return false;
}

bool IsPHPPostgreSQL(const DbKindFacts&)
{
    return false;
}

TdbType GetDbType(const DbKindFacts& facts)
{
    if (!facts.connected)
        return TdbType::dbOther;
    const QString& n = facts.dbmsName;
    const QString& t = facts.storedType;
    // The first match wins, and ODBC comes last: a stored type "ODBC" with a reported name
    // containing "MySQL" gives dbMySQL, not dbODBC.
    if (containsText(n, dbkind::MySQL) || sameText(t, dbkind::MySQL))
        return TdbType::dbMySQL;
    if (containsText(n, dbkind::PostgreSQL) || sameText(t, dbkind::PostgreSQL))
        return TdbType::dbPostgreSQL;
    if (containsText(t, dbkind::MSSQL) ||
        (containsText(n, QStringLiteral("SQL")) && containsText(n, QStringLiteral("MICROSOFT"))))
        return TdbType::dbMSSQL;
    if (containsText(n, dbkind::Oracle) || sameText(t, dbkind::Oracle))
        return TdbType::dbOracle;
    if (containsText(n, dbkind::SQLite) || sameText(t, dbkind::SQLite))
        return TdbType::dbSQLite;
    if (containsText(n, dbkind::ODBC) || sameText(t, dbkind::ODBC))
        return TdbType::dbODBC;
    return TdbType::dbOther;
}

QString providerNameOf(TdbType type)
{
    switch (type) {
    case TdbType::dbMySQL:
        return QStringLiteral("MySQL");
    case TdbType::dbPostgreSQL:
        return QStringLiteral("PostgreSQL");
    case TdbType::dbOracle:
        return QStringLiteral("Oracle");
    case TdbType::dbMSSQL:
        return QStringLiteral("SQL Server");
    case TdbType::dbSQLite:
        return QStringLiteral("SQLite");
    // These kinds are listed instead of using a default, so a compiler can warn when a new
    // enumerator is not handled.
    case TdbType::dbAccess:
    case TdbType::dbMSSQLCE:
    case TdbType::dbODBC:
    case TdbType::dbOther:
        break;
    }
    return {};
}

QString GetProviderName(const DbKindFacts& facts)
{
    // Without a loaded database the predicates below see the tab's kind alone, so at most one of
    // them matches.
    if (facts.connected)
        return providerNameOf(GetDbType(facts));
    if (IsMySQL(facts))
        return providerNameOf(TdbType::dbMySQL);
    if (IsPostgreSQL(facts))
        return providerNameOf(TdbType::dbPostgreSQL);
    if (IsOracle(facts))
        return providerNameOf(TdbType::dbOracle);
    if (IsMSSQL(facts))
        return providerNameOf(TdbType::dbMSSQL);
    return {};
}

QuotePair GetSQLQuote(TdbType type)
{
    switch (type) {
    case TdbType::dbAccess:
    case TdbType::dbMSSQL:
        return {QStringLiteral("["), QStringLiteral("]")};
    case TdbType::dbMySQL:
        return {QStringLiteral("`"), QStringLiteral("`")};
    case TdbType::dbOracle:
    case TdbType::dbPostgreSQL:
    case TdbType::dbSQLite:
        return {QStringLiteral("\""), QStringLiteral("\"")};
    case TdbType::dbMSSQLCE:
    case TdbType::dbODBC:
    case TdbType::dbOther:
        break;
    }
    return {};
}

QString QuotedName(const QString& name, const QString& quoteStart, const QString& quoteEnd)
{
    // With equal quotes, a`b becomes `a``b`. Only the first character of a longer quote is used.
    if (!quoteEnd.isEmpty() && quoteStart == quoteEnd) {
        const QString quote = quoteEnd.left(1);
        QString inner = name;
        inner.replace(quote, quote + quote);
        return quote + inner + quote;
    }
    QString inner = name;
    // In a bracket pair only the closing bracket is doubled: a]b becomes [a]]b].
    if (!quoteEnd.isEmpty())
        inner.replace(quoteEnd, quoteEnd + quoteEnd);
    return quoteStart + inner + quoteEnd;
}

QString OracleCurrentSchemaSql(const QString& schema)
{
    const QuotePair quote = GetSQLQuote(TdbType::dbOracle);
    // Oracle takes a quoted identifier with its exact case, so the schema must be spelled as it is
    // stored.
    return QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + QuotedName(schema, quote.start, quote.end);
}

QString UnquotedName(const QString& name, const QString& quoteStart, const QString& quoteEnd)
{
    // A quote of more than one character never matches a single character, and
    // a lone quote character is not a quoted name.
    if (name.size() < 2 || name.left(1) != quoteStart || name.right(1) != quoteEnd)
        return name;
    // The outer pair goes first, then doubled closing quotes shrink: [a]]b] gives a]]b, then a]b.
    QString inner = name.mid(1, name.size() - 2);
    inner.replace(quoteEnd + quoteEnd, quoteEnd);
    return inner;
}

} // namespace tavrin
