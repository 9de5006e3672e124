#pragma once
// One live connection over a native client library: libsqlite3, libpq,
// libmariadb, or unixODBC (SQL Server through the FreeTDS driver, and any ODBC
// data source). Oracle and HTTP tunnels are not available (DataError NotAvailable).
//
//   data::ConnectionSettings settings;
//   settings.kind = data::DbKind::PostgreSQL; settings.host = ...;
//   data::Connection connection;
//   connection.open(settings);
//   const auto result = connection.query("SELECT relname FROM pg_class WHERE relnamespace =
//   $1::regnamespace",
//                                        {"public"});
//
// Every failure throws DataError, with the client's message scrubbed of the
// password and of password attributes.

#include "columninfo.h"
#include "connectionsettings.h"
#include "data_export.h"
#include "dataerror.h"
#include "queryrunner.h"

#include <functional>
#include <memory>

namespace data {

namespace detail {
class Backend;
}

class DATA_EXPORT Connection : public QueryRunner
{
public:
    // What was being done when the link broke.
    enum class LostCause
    {
        Query,
        Execute,
        Describe,
        Transaction
    };
    // What to do about it: report the error; reconnect and report it; reconnect
    // and run the statement again.
    enum class RetryMode
    {
        Raise,
        Reconnect,
        ReconnectExecute
    };

    struct LostContext
    {
        LostCause cause = LostCause::Query;
        QString sql;
        bool returnsRows = false;   // the statement only reads rows (see isReadOnlyStatement)
        bool inTransaction = false; // a transaction was open when it was sent
    };
    using ConnectionLostHandler = std::function<RetryMode(const LostContext&)>;

    Connection();
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Closes any open connection first. Throws DataError.
    void open(const ConnectionSettings& settings);
    void close();
    bool isOpen() const;
    const ConnectionSettings& settings() const { return m_settings; }

    DbKind kind() const override { return m_settings.kind; }
    QueryResult query(const QString& sql, const QVariantList& params = {}) override;
    // At most maxRows rows are fetched (the rest are left unread); maxRows < 0: all.
    QueryResult query(const QString& sql, const QVariantList& params, int maxRows);
    qint64 execute(const QString& sql, const QVariantList& params = {}) override;
    QList<ColumnInfo> describe(const QString& sql) override;
    QueryResult catalogue(CatalogueCall call, const QStringList& arguments) override;
    QString serverVersion() const override;
    QString quoteIdentifier(const QString& name) const override;
    QString searchPatternEscape() const override;

    // The product the server says it is ("MariaDB", "MySQL", "PostgreSQL",
    // "SQLite", or the ODBC driver's DBMS name such as "Microsoft SQL Server").
    QString serverName() const;
    // ODBC: the driver's version text; other kinds: the client library's version.
    QString driverVersion() const;
    // The open connection is encrypted with TLS.
    bool usesTls() const;

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Called when the link to the server breaks during a request, while
    // settings().reconnectOnLoss is on. Without a handler the rule of
    // defaultRetryMode applies.
    void setConnectionLostHandler(ConnectionLostHandler handler) { m_lostHandler = std::move(handler); }

    // The safe rule: only a statement that returns rows, sent outside a
    // transaction, is run again after the reconnect (running a write twice would
    // duplicate it; a transaction's earlier work is gone with the old link).
    static RetryMode defaultRetryMode(const LostContext& context);

    // The statement only reads: it starts with SELECT, SHOW, DESCRIBE, EXPLAIN,
    // VALUES, TABLE or WITH, and names no writing word (INSERT, UPDATE, DELETE,
    // MERGE, REPLACE, INTO, CALL, ANALYZE...) outside literals and comments.
    static bool isReadOnlyStatement(const QString& sql);

private:
    template <typename Operation>
    auto guarded(LostCause cause, const QString& sql, Operation operation) -> decltype(operation());
    DataError scrubbed(const DataError& error) const;
    QStringList secrets() const;
    void requireOpen() const;

    ConnectionSettings m_settings;
    std::unique_ptr<detail::Backend> m_backend;
    ConnectionLostHandler m_lostHandler;
};

// Rolls back the connection's open transaction, if any, dropping a failure of the rollback
// itself: on the way out of a failed statement, that statement's error is the one to show.
DATA_EXPORT void rollbackAfterFailure(Connection& connection);

} // namespace data
