/*
 * Runs statements on one database through a backend chosen by kind, and decides what happens when
 * the link drops. open stores the settings and creates the backend; queries, writes, catalogue
 * calls and transaction steps then pass through guarded, which reconnects with those stored
 * settings and repeats only reads made outside a transaction. Errors leaving open and guarded are
 * first stripped of passwords. The retry decision rests on the word scan at the end, which treats
 * a doubtful statement as a write.
 */
#include "connection.h"

#include "backend.h"
#include "scrub.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace data {

QString systemCaBundle()
{
    return QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
}

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

// Collects what must not appear in messages: the separate password and any password written inside
// the ODBC string.
QStringList Connection::secrets() const
{
    QStringList list{m_settings.password};
    // The braced alternative comes first so that a ";" within braces does not end the value. In
    // "DSN=x;PWD={a;b}}c}" it captures "{a;b}}c}", which is unwrapped below to "a;b}c", the text
    // as the user knows it.
    static const QRegularExpression passwordAttribute(
        QStringLiteral(R"(\b(?:pwd|password)\s*=\s*(\{(?:[^}]|\}\})*\}|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    auto it = passwordAttribute.globalMatch(m_settings.odbcConnectionString);
    while (it.hasNext()) {
        QString value = it.next().captured(1).trimmed();
        if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
            value = value.mid(1, value.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
        list << value;
    }
    return list;
}

// Only the message is rewritten. Reason, SQL state and native code are carried over, so callers
// can still tell a lost connection from a failed statement.
DataError Connection::scrubbed(const DataError& error) const
{
    return DataError(scrubSecrets(error.message(), secrets()).trimmed(), error.reason(), error.sqlState(),
                     error.nativeCode());
}

void Connection::open(const ConnectionSettings& settings)
{
    // The old connection goes first, so a failed open leaves the object closed rather than still
    // on the previous database.
    close();
    // The settings must be stored before the backend opens: scrubbed reads the password from them
    // if opening fails, and guarded later reconnects with them.
    m_settings = settings;
    std::unique_ptr<detail::Backend> backend;
    switch (settings.kind) {
    case DbKind::SQLite:
        backend = detail::makeSqliteBackend();
        break;
    case DbKind::PostgreSQL:
        backend = detail::makePostgresBackend();
        break;
    case DbKind::MySQL:
        backend = detail::makeMariaDbBackend();
        break;
    case DbKind::SqlServer:
    case DbKind::Odbc:
        backend = detail::makeOdbcBackend(settings.kind);
        break;
    case DbKind::Oracle:
        throw DataError(QStringLiteral("Oracle connections are not available: no Oracle client library is "
                                       "installed on this system."),
                        DataError::Reason::NotAvailable);
    }
    try {
        backend->open(settings);
    } catch (const DataError& error) {
        throw scrubbed(error);
    }
    // The backend becomes a member only once it has opened; after an exception m_backend stays
    // null and requireOpen rejects further calls.
    m_backend = std::move(backend);
}

void Connection::close()
{
    if (m_backend) {
        m_backend->close();
        m_backend.reset();
    }
}

bool Connection::isOpen() const
{
    return m_backend && m_backend->isOpen();
}

// Tests only that a backend exists, not that its link is alive. A dropped link must pass this
// check so that guarded can reach its reconnect step.
void Connection::requireOpen() const
{
    if (!m_backend)
        throw DataError(QStringLiteral("The connection is not open."), DataError::Reason::NotOpen);
}

// Repeating is allowed only for a row-returning read outside a transaction. A write may have taken
// effect before the link broke, and a new session does not have the earlier statements of an open
// transaction. A SELECT sent through execute is not repeated either, since its cause is Execute.
Connection::RetryMode Connection::defaultRetryMode(const LostContext& context)
{
    const bool reading = context.cause == LostCause::Query || context.cause == LostCause::Describe;
    if (reading && context.returnsRows && !context.inTransaction)
        return RetryMode::ReconnectExecute;
    return RetryMode::Reconnect;
}

// Runs one backend call and handles its failure. The operation must be a callable that can run
// twice, as the lambdas below can: they capture by reference and look up m_backend afresh.
template <typename Operation>
auto Connection::guarded(LostCause cause, const QString& sql, Operation operation) -> decltype(operation())
{
    requireOpen();
    // Read before the call, because after a lost link the backend may no longer tell whether a
    // transaction was open.
    const bool wasInTransaction = m_backend->inTransaction();
    try {
        return operation();
    } catch (const DataError& error) {
        // Ordinary statement errors, and lost links when reconnecting is switched off, go straight
        // to the caller.
        if (!error.connectionLost() || !m_settings.reconnectOnLoss)
            throw scrubbed(error);
        LostContext context;
        context.cause = cause;
        context.sql = sql;
        // Describe calls count as reading whatever their text, which also covers catalogue calls,
        // whose SQL is empty.
        context.returnsRows = cause == LostCause::Describe || isReadOnlyStatement(sql);
        context.inTransaction = wasInTransaction;
        RetryMode mode = m_lostHandler ? m_lostHandler(context) : defaultRetryMode(context);
        // Whatever a handler says, a write or a transaction's statement is never
        // sent twice.
        if (mode == RetryMode::ReconnectExecute && defaultRetryMode(context) != RetryMode::ReconnectExecute)
            mode = RetryMode::Reconnect;
        if (mode == RetryMode::Raise)
            throw scrubbed(error);
        try {
            // The same backend object is reused. If reopening fails it stays in place, so a later
            // call can try to reconnect again.
            m_backend->close();
            m_backend->open(m_settings);
        } catch (const DataError& reconnectError) {
            throw scrubbed(DataError(
                error.message() + QStringLiteral("\nReconnecting failed: ") + reconnectError.message(),
                DataError::Reason::ConnectionLost, error.sqlState(), error.nativeCode()));
        }
        // The second attempt is the last: if it fails, its own error is thrown and no further
        // reconnect follows.
        if (mode == RetryMode::ReconnectExecute) {
            try {
                return operation();
            } catch (const DataError& retryError) {
                throw scrubbed(retryError);
            }
        }
        // Even though the link is back, this is reported as a failure, because the caller must
        // learn that its statement was not repeated and that any open transaction is gone.
        throw scrubbed(DataError(error.message() +
                                     QStringLiteral("\nThe connection was re-established; the statement was "
                                                    "not run again."),
                                 DataError::Reason::ConnectionLost, error.sqlState(), error.nativeCode()));
    }
}

QueryResult Connection::query(const QString& sql, const QVariantList& params)
{
    return query(sql, params, -1);
}

QueryResult Connection::query(const QString& sql, const QVariantList& params, int maxRows)
{
    return guarded(LostCause::Query, sql, [&] { return m_backend->query(sql, params, maxRows); });
}

qint64 Connection::execute(const QString& sql, const QVariantList& params)
{
    return guarded(LostCause::Execute, sql, [&] { return m_backend->execute(sql, params); });
}

QList<ColumnInfo> Connection::describe(const QString& sql)
{
    return guarded(LostCause::Describe, sql, [&] { return m_backend->describe(sql); });
}

QueryResult Connection::catalogue(CatalogueCall call, const QStringList& arguments)
{
    // The Describe cause lets a catalogue call be repeated after a reconnect, unless a transaction
    // was open.
    return guarded(LostCause::Describe, QString(), [&] { return m_backend->catalogue(call, arguments); });
}

QString Connection::serverVersion() const
{
    requireOpen();
    return m_backend->serverVersion();
}

QString Connection::serverName() const
{
    requireOpen();
    return m_backend->serverName();
}

QString Connection::driverVersion() const
{
    requireOpen();
    return m_backend->driverVersion();
}

QString Connection::searchPatternEscape() const
{
    return m_backend ? m_backend->searchPatternEscape() : QString();
}

bool Connection::usesTls() const
{
    return m_backend && m_backend->usesTls();
}

QString Connection::quoteIdentifier(const QString& name) const
{
    if (m_backend) {
        const QString quote = m_backend->identifierQuote();
        // In ODBC a single blank as quote character means that the driver does not support quoted
        // identifiers, so the name goes out bare.
        if (quote == QStringLiteral(" "))
            return name;
        // The driver's own character is used for the generic ODBC kind only. With a double quote,
        // a"b becomes "a""b"; doubling keeps the inner quote from ending the name.
        if (!quote.isEmpty() && quote.size() == 1 && m_settings.kind == DbKind::Odbc) {
            QString inner = name;
            inner.replace(quote, quote + quote);
            return quote + inner + quote;
        }
    }
    return data::quoteIdentifier(m_settings.kind, name);
}

void Connection::beginTransaction()
{
    // Under the Transaction cause none of these three steps is sent again. A commit that loses its
    // link thus ends in an error, with its outcome on the server unknown.
    guarded(LostCause::Transaction, QString(), [&] { m_backend->beginTransaction(); });
}

void Connection::commit()
{
    guarded(LostCause::Transaction, QString(), [&] { m_backend->commit(); });
}

void Connection::rollback()
{
    guarded(LostCause::Transaction, QString(), [&] { m_backend->rollback(); });
}

bool Connection::inTransaction() const
{
    return m_backend && m_backend->inTransaction();
}

namespace {

// The lower-cased words of a statement outside literals, quoted names and comments.
// Where the kinds differ (a backslash inside a literal, "#"), the text is read so
// that words are found rather than skipped: a missed word could let a write pass
// for a read.
QStringList statementWords(const QString& sql)
{
    QStringList words;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed comment swallows the rest of the text; the same holds for an unclosed
            // bracket or dollar quote.
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    // A doubled quote stands for one quote inside the literal, so 'it''s' is
                    // skipped as a single literal.
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = sql.indexOf(QLatin1Char(']'), i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('$')) {
            // PostgreSQL dollar quoting: $tag$ ... $tag$
            static const QRegularExpression tag(QStringLiteral(R"(\$[A-Za-z_]*\$)"));
            const auto match = tag.match(sql, i, QRegularExpression::NormalMatch,
                                         QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch()) {
                const int end = sql.indexOf(match.captured(0), i + match.capturedLength());
                i = end < 0 ? n : end + match.capturedLength();
            } else {
                // A "$" that opens no tag, as in the parameter $1, is passed over alone and
                // scanning goes on right behind it.
                ++i;
            }
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = i;
            // Underscores and digits belong to the word, so a column named update_time is not
            // mistaken for "update".
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_')))
                ++i;
            words << sql.mid(start, i - start).toLower();
        } else {
            ++i;
        }
    }
    return words;
}

} // namespace

// The first word must be a reading one and no later word a writing one. "WITH x AS (DELETE ...)
// SELECT ..." fails on "delete", and "SELECT ... FOR UPDATE" on "update". A harmless SELECT
// calling replace() is refused too; that costs only the automatic repeat. Text without words
// counts as not read-only.
bool Connection::isReadOnlyStatement(const QString& sql)
{
    static const QSet<QString> leading{QStringLiteral("select"),   QStringLiteral("show"),
                                       QStringLiteral("describe"), QStringLiteral("desc"),
                                       QStringLiteral("explain"),  QStringLiteral("values"),
                                       QStringLiteral("table"),    QStringLiteral("with")};
    static const QSet<QString> writing{
        QStringLiteral("insert"),   QStringLiteral("update"),  QStringLiteral("delete"),
        QStringLiteral("merge"),    QStringLiteral("replace"), QStringLiteral("into"),
        QStringLiteral("call"),     QStringLiteral("analyze"), QStringLiteral("analyse"),
        QStringLiteral("create"),   QStringLiteral("drop"),    QStringLiteral("alter"),
        QStringLiteral("truncate"), QStringLiteral("grant"),   QStringLiteral("revoke"),
        QStringLiteral("execute"),  QStringLiteral("exec"),    QStringLiteral("do"),
        QStringLiteral("set"),      QStringLiteral("lock")};
    const QStringList words = statementWords(sql);
    if (words.isEmpty() || !leading.contains(words.first()))
        return false;
    for (const QString& word : words) {
        if (writing.contains(word))
            return false;
    }
    return true;
}

// Meant for use while another error is being handled: a DataError from the rollback is swallowed
// so that it does not replace the original failure.
void rollbackAfterFailure(Connection& connection)
{
    try {
        if (connection.inTransaction())
            connection.rollback();
    } catch (const DataError&) {
    }
}

} // namespace data
