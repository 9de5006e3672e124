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

} // namespace data
