/*
 * Spells names, placeholders and quoting the way each database kind expects. Identifiers pass
 * through one helper that wraps them in the kind's marks, and a qualified name is built from parts
 * quoted separately, so a dot inside a part stays in that part. The functions share no state.
 */
#include "dbkind.h"

namespace data {

QString kindName(DbKind kind)
{
    switch (kind) {
    case DbKind::SQLite:
        return QStringLiteral("SQLite");
    case DbKind::MySQL:
        return QStringLiteral("MySQL");
    case DbKind::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    case DbKind::SqlServer:
        return QStringLiteral("SQL Server");
    case DbKind::Oracle:
        return QStringLiteral("Oracle");
    case DbKind::Odbc:
        return QStringLiteral("ODBC");
    }
    // Reached only by a value outside the enum. With no default label, the compiler can warn when
    // a new kind is not handled above.
    return {};
}

QString placeholder(DbKind kind, int position)
{
    if (kind == DbKind::PostgreSQL)
        return QLatin1Char('$') + QString::number(position);
    return QStringLiteral("?");
}

namespace {

QString enclose(const QString& name, QChar open, QChar close)
{
    QString inner = name;
    // Only the closing mark can end the name, so only that one is doubled: for SQL Server a]b
    // becomes [a]]b], while a[b becomes [a[b].
    inner.replace(close, QString(2, close));
    return open + inner + close;
}

} // namespace

QString quoteIdentifier(DbKind kind, const QString& name)
{
    switch (kind) {
    case DbKind::MySQL:
        return enclose(name, QLatin1Char('`'), QLatin1Char('`'));
    case DbKind::SqlServer:
        return enclose(name, QLatin1Char('['), QLatin1Char(']'));
    case DbKind::PostgreSQL:
    case DbKind::Oracle:
    case DbKind::SQLite:
    case DbKind::Odbc:
        break;
    }
    return enclose(name, QLatin1Char('"'), QLatin1Char('"'));
}

QString quoteQualifiedName(DbKind kind, const QString& schema, const QString& name)
{
    if (schema.isEmpty())
        return quoteIdentifier(kind, name);
    return quoteIdentifier(kind, schema) + QLatin1Char('.') + quoteIdentifier(kind, name);
}

QStringList splitNameList(const QString& text)
{
    QStringList names;
    // A comma separates even inside quotes, so a name in the list cannot contain one.
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString odbcAttributeValue(const QString& value)
{
    // An empty value and one with outer spaces are enclosed too. For example, p;1 becomes {p;1},
    // a}b becomes {a}}b}, and abc stays as it is.
    const bool plain = !value.isEmpty() && !value.contains(QLatin1Char(';')) &&
                       !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}')) &&
                       !value.contains(QLatin1Char('=')) && value.trimmed() == value;
    if (plain)
        return value;
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QStringLiteral("}}")) +
           QLatin1Char('}');
}

} // namespace data
