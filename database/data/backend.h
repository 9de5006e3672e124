#pragma once
// The part of a connection that speaks to one client library. Internal to the
// data library: Connection owns one and adds reconnection and scrubbing.

#include "columninfo.h"
#include "connectionsettings.h"
#include "dataerror.h"
#include "queryrunner.h"

#include <memory>

namespace data::detail {

class Backend
{
public:
    virtual ~Backend() = default;

    virtual void open(const ConnectionSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual QueryResult query(const QString& sql, const QVariantList& params, int maxRows) = 0;
    virtual qint64 execute(const QString& sql, const QVariantList& params) = 0;
    virtual QList<ColumnInfo> describe(const QString& sql) = 0;
    virtual QueryResult catalogue(CatalogueCall /*call*/, const QStringList& /*arguments*/)
    {
        throw DataError(QStringLiteral("Catalogue functions are not available for this connection."),
                        DataError::Reason::NotAvailable);
    }

    virtual QString serverVersion() const = 0;
    virtual QString serverName() const = 0;
    virtual QString driverVersion() const = 0;
    virtual bool usesTls() const { return false; }
    virtual QString identifierQuote() const { return {}; }     // empty: the kind's usual quoting
    virtual QString searchPatternEscape() const { return {}; } // empty: names go to patterns as they are

    virtual bool inTransaction() const = 0;
    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

std::unique_ptr<Backend> makeSqliteBackend();
std::unique_ptr<Backend> makePostgresBackend();
std::unique_ptr<Backend> makeMariaDbBackend();
std::unique_ptr<Backend> makeOdbcBackend(DbKind kind);

} // namespace data::detail
