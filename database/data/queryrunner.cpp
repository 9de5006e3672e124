/*
 * Supplies what runners of different kinds share: a refusal for catalogue calls, identifier
 * quoting by the runner's own kind, and an empty pattern escape. A runner overrides whichever its
 * database does differently, and the escape it reports is what escapeSearchPattern expects.
 */
#include "queryrunner.h"

#include "dataerror.h"

namespace data {

QueryRunner::~QueryRunner() = default;

QueryResult QueryRunner::catalogue(CatalogueCall /*call*/, const QStringList& /*arguments*/)
{
    throw DataError(
        QStringLiteral("Catalogue functions are not available for %1 connections.").arg(kindName(kind())),
        DataError::Reason::NotAvailable);
}

QString QueryRunner::quoteIdentifier(const QString& name) const
{
    return data::quoteIdentifier(kind(), name);
}

QString QueryRunner::searchPatternEscape() const
{
    return {};
}

QString escapeSearchPattern(const QString& name, const QString& escape)
{
    if (escape.isEmpty())
        return name;
    QString escaped;
    escaped.reserve(name.size() + 2);
    for (qsizetype i = 0; i < name.size();) {
        if (name.at(i) == QLatin1Char('_') || name.at(i) == QLatin1Char('%')) {
            escaped += escape;
            escaped += name.at(i++);
        } else if (QStringView(name).sliced(i).startsWith(escape)) {
            // The escape may be longer than one character, so it is doubled and stepped over
            // whole. With "\" as escape, "a_b\c" becomes "a\_b\\c".
            escaped += escape;
            escaped += escape;
            i += escape.size();
        } else {
            escaped += name.at(i++);
        }
    }
    return escaped;
}

} // namespace data
