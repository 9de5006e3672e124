// PostgreSQL through libpq.

#include "backend.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QTime>

#include <libpq-fe.h>

#include <optional>
#include <vector>

namespace data::detail {

namespace {

namespace oid {
// Object ids under which the server lists its built-in types in pg_type. PQftype reports these
// numbers, so they drive the field type, the length rules and the parsing of each value below.
constexpr unsigned Bool = 16, Bytea = 17, Char = 18, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25,
                   Oid = 26, Json = 114, Xml = 142, Float4 = 700, Float8 = 701, Money = 790, Bpchar = 1042,
                   Varchar = 1043, Date = 1082, Time = 1083, Timestamp = 1114, Timestamptz = 1184,
                   Interval = 1186, Timetz = 1266, Bit = 1560, Varbit = 1562, Numeric = 1700, Uuid = 2950,
                   Jsonb = 3802;
}

// Maps a server type to the program's field type. Char is PostgreSQL's internal one-byte "char",
// while Bpchar is the char(n) of ordinary SQL; both count as fixed width. An id without a case,
// such as an array, an enum or a domain from an extension, becomes WideString.
FieldType fieldTypeOf(unsigned type)
{
    switch (type) {
    case oid::Bool:
        return FieldType::Boolean;
    case oid::Bytea:
        return FieldType::Blob;
    case oid::Int8:
        return FieldType::Largeint;
    case oid::Int2:
        return FieldType::Smallint;
    case oid::Int4:
    case oid::Oid:
        return FieldType::Integer;
    case oid::Text:
    case oid::Json:
    case oid::Jsonb:
    case oid::Xml:
        return FieldType::WideMemo;
    case oid::Float4:
    case oid::Float8:
        return FieldType::Float;
    case oid::Money:
        return FieldType::Currency;
    case oid::Char:
    case oid::Bpchar:
        return FieldType::FixedWideChar;
    case oid::Name:
    case oid::Varchar:
    case oid::Interval:
        return FieldType::WideString;
    case oid::Date:
        return FieldType::Date;
    case oid::Time:
    case oid::Timetz:
        return FieldType::Time;
    case oid::Timestamp:
        return FieldType::DateTime;
    case oid::Timestamptz:
        return FieldType::DateTimeOffset;
    case oid::Numeric:
        return FieldType::Bcd;
    case oid::Uuid:
        return FieldType::Guid;
    default: // bit strings and every other type read as text
        return FieldType::WideString;
    }
}

// Turns the type modifier and the storage size of a result column into length, precision and
// scale. A modifier of -1 means the type was declared without a limit, and a negative size marks a
// variable-width type, so both are tested before use.
void applyTypeModifier(ColumnInfo& column, int size)
{
    const int modifier = column.pgTypeModifier;
    switch (unsigned(column.nativeType)) {
    case oid::Varchar:
    case oid::Bpchar:
        // The server stores the declared length plus 4: varchar(20) arrives as 24 and gives a
        // length of 20. An unlimited varchar has -1 and keeps the lengths it had.
        if (modifier >= 4)
            column.length = column.charLength = modifier - 4;
        break;
    case oid::Numeric:
        // After taking off the same 4, precision sits in the upper 16 bits and scale in the lower
        // ones. For numeric(10,2) the modifier is 655366; less 4 it is 655362, which splits into
        // 10 and 2.
        if (modifier >= 4) {
            column.precision = ((modifier - 4) >> 16) & 0xffff;
            column.scale = (modifier - 4) & 0xffff;
            column.length = column.precision;
        }
        break;
    case oid::Bit:
    case oid::Varbit:
        // Bit types carry their length without the added 4, so bit(8) arrives as plain 8.
        if (modifier > 0)
            column.length = modifier;
        break;
    case oid::Time:
    case oid::Timetz:
    case oid::Timestamp:
    case oid::Timestamptz:
        // For time types the modifier is the number of fractional second digits. Without one the
        // server keeps microseconds, hence 6.
        column.precision = modifier >= 0 ? modifier : 6;
        column.length = size > 0 ? size : 8;
        break;
    default:
        // Fixed-width types land here with their size in bytes, for example 4 for an int4; text
        // reports -1 and is left alone.
        if (size > 0)
            column.length = size;
        break;
    }
}

// Parses one non-null value from the server's text form. It relies on results being requested in
// text format, as query() does; a binary result would be misread. Types without a case, such as
// numeric, money and uuid, keep the server's text, so a numeric does not lose digits by passing
// through a double.
QVariant valueOf(unsigned type, const char* text, int length)
{
    const QString string = QString::fromUtf8(text, length);
    switch (type) {
    case oid::Bool:
        // In text format a boolean is sent as the single letter t or f.
        return QVariant(string == QLatin1String("t"));
    case oid::Int8:
    case oid::Int2:
    case oid::Int4:
    case oid::Oid:
        return QVariant(string.toLongLong());
    case oid::Float4:
    case oid::Float8:
        return QVariant(string.toDouble());
    case oid::Bytea: {
        size_t size = 0;
        // Decodes the escaped text, for example \x4142 into the two bytes AB. libpq allocates the
        // buffer, so the bytes are copied into the QByteArray first and the buffer is then
        // released with PQfreemem, not with free or delete.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(result);
    }
    case oid::Date: {
        const QDate date = QDate::fromString(string, Qt::ISODate);
        // A date such as "infinity" is valid for the server but has no QDate, so the text is
        // passed on instead of an empty value. Times and timestamps fall back in the same way.
        return date.isValid() ? QVariant(date) : QVariant(string);
    }
    case oid::Time: {
        const QTime time = QTime::fromString(string, Qt::ISODateWithMs);
        return time.isValid() ? QVariant(time) : QVariant(string);
    }
    case oid::Timestamp: {
        QDateTime stamp = QDateTime::fromString(string, Qt::ISODateWithMs);
        return stamp.isValid() ? QVariant(stamp) : QVariant(string);
    }
    default:
        return QVariant(string);
    }
}

// Owns one PGresult and clears it on every way out, including a thrown DataError. Copying is
// disabled because two guards would clear the same result twice. PQclear accepts null, so an empty
// guard needs no test.
struct ResultGuard
{
    explicit ResultGuard(PGresult* r = nullptr) : result(r) {}
    ~ResultGuard() { PQclear(result); }
    ResultGuard(const ResultGuard&) = delete;
    ResultGuard& operator=(const ResultGuard&) = delete;
    void reset(PGresult* r)
    {
        PQclear(result);
        result = r;
    }
    PGresult* result;
};

// Parameters in libpq's form: text for everything but byte arrays.
struct Params
{
    // Fills parallel arrays in which index i describes parameter $i+1. Bytes are collected in
    // storage first; the pointers are taken in a second pass, once storage no longer grows. The
    // object must live until the libpq call has returned, since libpq is handed bare pointers into
    // it.
    explicit Params(const QVariantList& values)
    {
        for (const QVariant& value : values) {
            QByteArray bytes;
            // Type 0 leaves it to the server to infer the parameter's type from the statement, so
            // a number sent as text can match an integer or a numeric column alike. Format 0 means
            // text.
            unsigned type = 0;
            int format = 0;
            bool null = value.isNull();
            if (!null) {
                switch (value.typeId()) {
                case QMetaType::Bool:
                    bytes = value.toBool() ? "true" : "false";
                    break;
                case QMetaType::QByteArray:
                    bytes = value.toByteArray();
                    // Byte arrays go in binary format with their type stated, which needs no
                    // escaping and lets them contain zero bytes. Here the length matters; libpq
                    // ignores it for text.
                    type = oid::Bytea;
                    format = 1;
                    break;
                case QMetaType::QDate:
                    bytes = value.toDate().toString(Qt::ISODate).toUtf8();
                    break;
                case QMetaType::QTime:
                    bytes = value.toTime().toString(Qt::ISODateWithMs).toUtf8();
                    break;
                case QMetaType::QDateTime:
                    bytes = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
                    break;
                default:
                    bytes = value.toString().toUtf8();
                    break;
                }
            }
            storage.push_back(bytes);
            types.push_back(type);
            formats.push_back(format);
            nulls.push_back(null);
        }
        for (size_t i = 0; i < storage.size(); ++i) {
            // A null pointer is how libpq recognises SQL NULL. An empty string keeps a valid
            // pointer to a terminating zero and so stays distinct from NULL.
            pointers.push_back(nulls[i] ? nullptr : storage[i].constData());
            lengths.push_back(int(storage[i].size()));
        }
    }
    int count() const { return int(storage.size()); }

    std::vector<QByteArray> storage;
    std::vector<unsigned> types;
    std::vector<int> formats;
    std::vector<bool> nulls;
    std::vector<const char*> pointers;
    std::vector<int> lengths;
};

// Runs one libpq connection for the Backend interface. open() builds it through connect(), and the
// statement methods check for it before use. query() streams rows, execute() returns just a count,
// and describe() reports columns without running the statement. Failures leave as DataError, with
// the reason telling a lost connection from a failed statement. m_conn is shared by all of them,
// and a libpq connection handles one command at a time, so results must be fully read before the
// next one starts.
class PostgresBackend : public Backend
{
public:
    ~PostgresBackend() override { close(); }

    void open(const ConnectionSettings& settings) override
    {
        close();
        if (settings.tls.mode == TlsSettings::Mode::Preferred) {
            try {
                // connect() sets m_conn only on success, so a failed attempt leaves nothing to
                // undo before the second one.
                connect(settings, true);
            } catch (const DataError& error) {
                // "prefer": plain only when the server has no TLS at all; a
                // certificate that does not verify stays an error.
                if (!error.message().contains(QLatin1String("does not support SSL")))
                    throw;
                connect(settings, false);
            }
        } else {
            connect(settings, settings.tls.mode == TlsSettings::Mode::Required);
        }
        // The quoted names are joined into one list and bound as a parameter, since SET itself
        // takes none. The final false makes the setting last for the session instead of just the
        // current transaction.
        const QStringList schemas = splitNameList(settings.schema);
        if (!schemas.isEmpty()) {
            QStringList quoted;
            for (const QString& schema : schemas)
                quoted << quoteIdentifier(DbKind::PostgreSQL, schema);
            query(QStringLiteral("SELECT pg_catalog.set_config('search_path', $1, false)"),
                  {quoted.join(", ")}, -1);
        }
    }

    void close() override
    {
        if (m_conn) {
            PQfinish(m_conn);
            m_conn = nullptr;
        }
    }

    // Reads the state libpq last recorded without asking the server, so a dropped connection shows
    // only after a call has run into it.
    bool isOpen() const override { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

    // Runs one statement and collects at most maxRows rows; a negative maxRows means no limit and
    // 0 yields columns alone. With a limit of 2 and five rows, the first two are stored, the third
    // sets stopped, and the rest are read and discarded.
    QueryResult query(const QString& sql, const QVariantList& params, int maxRows) override
    {
        requireConnection();
        const QByteArray text = sql.toUtf8();
        const Params p(params);
        if (!PQsendQueryParams(m_conn, text.constData(), p.count(), p.types.data(), p.pointers.data(),
                               p.lengths.data(), p.formats.data(), 0))
            throw connectionError();
        // Must come right after the send and before the first PQgetResult. Each row then arrives
        // in its own PGresult instead of the whole set being buffered in memory by libpq.
        PQsetSingleRowMode(m_conn);
        QueryResult result;
        bool haveColumns = false;
        bool stopped = false;
        // An error is kept until the loop has ended, because the connection accepts no new command
        // until PQgetResult has returned null. The first error wins, and rows gathered before it
        // are dropped when it is thrown.
        std::optional<DataError> failure;
        while (PGresult* raw = PQgetResult(m_conn)) {
            ResultGuard guard(raw);
            const ExecStatusType status = PQresultStatus(raw);
            if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
                // The columns come from the first result with tuples. A query without rows still
                // ends in an empty PGRES_TUPLES_OK, so its columns are known too.
                if (!haveColumns) {
                    result.columns = columnsOf(raw);
                    haveColumns = true;
                }
                if (stopped)
                    continue;
                // Rows past the limit are read and dropped: a cancel request could
                // arrive late and hit the connection's next statement instead.
                for (int row = 0; row < PQntuples(raw); ++row) {
                    if (maxRows >= 0 && result.rows.size() >= maxRows) {
                        stopped = true;
                        break;
                    }
                    result.rows << rowOf(raw, row);
                }
            } else if (status == PGRES_COMMAND_OK) {
                // PQcmdTuples gives the count as text, such as "3" after an update of three rows.
                // It is empty for commands without a count, which converts to 0.
                result.rowsAffected = QByteArray(PQcmdTuples(raw)).toLongLong();
            } else if (!failure) {
                failure = resultError(raw);
            }
        }
        if (failure)
            throw *failure;
        return result;
    }

    // Without parameters the simple protocol is used, which accepts several statements and returns
    // the result of the last one run. With parameters the server accepts exactly one statement.
    // Rows that come back are discarded and just their count is returned.
    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        requireConnection();
        const QByteArray text = sql.toUtf8();
        ResultGuard guard;
        if (params.isEmpty()) {
            // A script of several statements runs whole, in one round trip.
            guard.reset(PQexec(m_conn, text.constData()));
        } else {
            const Params p(params);
            guard.reset(PQexecParams(m_conn, text.constData(), p.count(), p.types.data(), p.pointers.data(),
                                     p.lengths.data(), p.formats.data(), 0));
        }
        // A null result, which libpq returns when it cannot send or runs out of memory, reads as
        // PGRES_FATAL_ERROR, so it needs no test of its own.
        const ExecStatusType status = PQresultStatus(guard.result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw resultError(guard.result);
        return QByteArray(PQcmdTuples(guard.result)).toLongLong();
    }

    QList<ColumnInfo> describe(const QString& sql) override
    {
        requireConnection();
        const QByteArray text = sql.toUtf8();
        // The empty name is the unnamed statement, which the next prepare or parameterised query
        // replaces. It must therefore be described before addCatalogueFacts() runs its own
        // queries; the description itself is held by the guard.
        ResultGuard prepared(PQprepare(m_conn, "", text.constData(), 0, nullptr));
        if (PQresultStatus(prepared.result) != PGRES_COMMAND_OK)
            throw resultError(prepared.result);
        ResultGuard described(PQdescribePrepared(m_conn, ""));
        if (PQresultStatus(described.result) != PGRES_COMMAND_OK)
            throw resultError(described.result);
        QList<ColumnInfo> columns = columnsOf(described.result);
        addCatalogueFacts(columns);
        return columns;
    }

    QString serverVersion() const override
    {
        return m_conn ? QString::fromUtf8(PQparameterStatus(m_conn, "server_version")) : QString();
    }
    QString serverName() const override { return QStringLiteral("PostgreSQL"); }
    QString driverVersion() const override
    {
        // The number packs major and minor version: 160002 gives 160002 / 10000 = 16 and 160002 %
        // 10000 = 2, hence "16.2".
        const int version = PQlibVersion();
        return QStringLiteral("%1.%2").arg(version / 10000).arg(version % 10000);
    }
    bool usesTls() const override { return m_conn && PQsslInUse(m_conn); }

    bool inTransaction() const override
    {
        if (!m_conn)
            return false;
        const PGTransactionStatusType status = PQtransactionStatus(m_conn);
        // A transaction with a failed statement counts as open, since the server refuses further
        // work until it is rolled back. ACTIVE means a command is still in progress.
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
    }
    void beginTransaction() override { execute(QStringLiteral("BEGIN"), {}); }
    void commit() override { execute(QStringLiteral("COMMIT"), {}); }
    void rollback() override { execute(QStringLiteral("ROLLBACK"), {}); }

private:
    // Makes one connection attempt, with or without TLS, and throws on failure. libpq returns an
    // object even when connecting fails, so the message is copied out before PQfinish frees it.
    void connect(const ConnectionSettings& settings, bool tls)
    {
        std::vector<QByteArray> keys;
        std::vector<QByteArray> values;
        auto add = [&](const char* key, const QString& value) {
            // Empty settings are left out so that libpq applies its own default, for example for
            // the port or the user.
            if (value.isEmpty())
                return;
            keys.emplace_back(key);
            values.push_back(value.toUtf8());
        };
        add("host", settings.host);
        if (settings.port > 0)
            add("port", QString::number(settings.port));
        add("user", settings.user);
        add("password", settings.password);
        add("dbname", settings.database);
        add("client_encoding", QStringLiteral("UTF8"));
        add("application_name", QStringLiteral("Tavrin"));
        add("connect_timeout", QString::number(settings.connectTimeoutSeconds));
        if (tls) {
            // The server's certificate is always checked: against the given CA, or
            // against the system's trusted authorities.
            add("sslmode",
                settings.tls.verifyHostName ? QStringLiteral("verify-full") : QStringLiteral("verify-ca"));
            add("sslrootcert", settings.tls.caFile.isEmpty() ? systemCaBundle() : settings.tls.caFile);
            add("sslcert", settings.tls.certFile);
            add("sslkey", settings.tls.keyFile);
        } else {
            // Stated outright because libpq's own default would try TLS first, and without
            // checking the certificate.
            add("sslmode", QStringLiteral("disable"));
        }
        std::vector<const char*> keyPointers;
        std::vector<const char*> valuePointers;
        for (size_t i = 0; i < keys.size(); ++i) {
            keyPointers.push_back(keys[i].constData());
            valuePointers.push_back(values[i].constData());
        }
        // Both arrays must end in null, and keys and values must match by index. The strings stay
        // owned by keys and values, which outlive the call.
        keyPointers.push_back(nullptr);
        valuePointers.push_back(nullptr);
        // expand_dbname 0: a database name is only ever a name, never a connection string.
        PGconn* conn = PQconnectdbParams(keyPointers.data(), valuePointers.data(), 0);
        if (!conn)
            throw DataError(QStringLiteral("Out of memory while connecting to PostgreSQL."));
        if (PQstatus(conn) != CONNECTION_OK) {
            const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            PQfinish(conn);
            throw DataError(message);
        }
        m_conn = conn;
    }

    // Guards against using a null handle, no more: a connection that has dropped passes here and
    // is reported as ConnectionLost by the call that fails.
    void requireConnection() const
    {
        if (!m_conn)
            throw DataError(QStringLiteral("The connection is not open."), DataError::Reason::NotOpen);
    }

    DataError connectionError() const
    {
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        const bool lost = PQstatus(m_conn) != CONNECTION_OK;
        return DataError(message, lost ? DataError::Reason::ConnectionLost : DataError::Reason::Failed);
    }

    // Builds the error from the result, or from the connection when the result is null or has no
    // message. SQLSTATE class 08 covers connection exceptions and 57P01 is a shutdown by the
    // administrator, so both count as a lost connection even if libpq still considers it good.
    DataError resultError(const PGresult* result) const
    {
        QString message =
            QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn)).trimmed();
        if (message.isEmpty())
            message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        const QString state =
            result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
        const bool lost = PQstatus(m_conn) != CONNECTION_OK || state.startsWith(QLatin1String("08")) ||
                          state == QLatin1String("57P01");
        return DataError(message, lost ? DataError::Reason::ConnectionLost : DataError::Reason::Failed,
                         state);
    }

    static QList<ColumnInfo> columnsOf(const PGresult* result)
    {
        QList<ColumnInfo> columns;
        const int count = PQnfields(result);
        for (int i = 0; i < count; ++i) {
            ColumnInfo column;
            column.name = QString::fromUtf8(PQfname(result, i));
            column.nativeType = int(PQftype(result, i));
            column.fieldType = fieldTypeOf(PQftype(result, i));
            column.pgTypeModifier = PQfmod(result, i);
            column.pgTableOid = PQftable(result, i);
            column.pgColumnNumber = PQftablecol(result, i);
            // The table id is 0 when a column is an expression, such as a sum, and does not come
            // straight from a table; there is nothing to write back to.
            column.readOnly = column.pgTableOid == 0;
            column.isBinary = PQftype(result, i) == oid::Bytea;
            applyTypeModifier(column, PQfsize(result, i));
            columns << column;
        }
        return columns;
    }

    static QVariantList rowOf(const PGresult* result, int row)
    {
        QVariantList values;
        const int count = PQnfields(result);
        values.reserve(count);
        for (int i = 0; i < count; ++i) {
            // PQgetvalue returns an empty string for NULL, so this test is what keeps the two
            // apart.
            if (PQgetisnull(result, row, i))
                values << QVariant();
            else
                values << valueOf(PQftype(result, i), PQgetvalue(result, row, i),
                                  PQgetlength(result, row, i));
        }
        return values;
    }

    // Writes the ids as a PostgreSQL array literal, for example {23,25}, so a list of any length
    // fits in one parameter.
    static QString oidArray(const QList<unsigned>& oids)
    {
        QStringList items;
        for (unsigned value : oids)
            items << QString::number(value);
        return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
    }

    // Names, nullability, keys and defaults of the base columns, and the type names.
    void addCatalogueFacts(QList<ColumnInfo>& columns)
    {
        if (columns.isEmpty())
            return;
        QList<unsigned> types;
        QList<unsigned> tables;
        QStringList numbers;
        for (const ColumnInfo& column : columns) {
            if (!types.contains(unsigned(column.nativeType)))
                types << unsigned(column.nativeType);
            // Expressions have no catalogue row. For the others, tables and numbers grow together,
            // because the query pairs them by position through unnest.
            if (column.pgTableOid != 0) {
                tables << column.pgTableOid;
                numbers << QString::number(column.pgColumnNumber);
            }
        }
        const QueryResult typeNames = query(
            QStringLiteral("SELECT oid::int8, typname FROM pg_catalog.pg_type WHERE oid = ANY ($1::oid[])"),
            {oidArray(types)}, -1);
        QHash<unsigned, QString> typeName;
        for (const QVariantList& row : typeNames.rows)
            typeName.insert(unsigned(row.value(0).toLongLong()), row.value(1).toString());
        for (ColumnInfo& column : columns)
            column.nativeTypeName = typeName.value(unsigned(column.nativeType));
        if (tables.isEmpty())
            return;

        // The attidentity column exists from PostgreSQL 10 on, reported as 100000. Naming it to an
        // older server would fail the whole query, so a constant false takes its place.
        const bool identity = PQserverVersion(m_conn) >= 100000;
        const QString sql =
            QStringLiteral(
                "SELECT a.attrelid::int8, a.attnum::int4, n.nspname, c.relname, a.attname, a.attnotnull, "
                "pg_catalog.pg_get_expr(d.adbin, d.adrelid), %1, "
                "EXISTS (SELECT 1 FROM pg_catalog.pg_index i WHERE i.indrelid = a.attrelid AND "
                "i.indisprimary "
                "AND a.attnum = ANY (i.indkey)), "
                "EXISTS (SELECT 1 FROM pg_catalog.pg_index i WHERE i.indrelid = a.attrelid AND i.indisunique "
                "AND i.indnatts = 1 AND i.indkey[0] = a.attnum), "
                "c.relkind::text, pg_catalog.current_database() "
                "FROM pg_catalog.pg_attribute a "
                "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                "WHERE (a.attrelid, a.attnum) IN (SELECT * FROM unnest($1::oid[], $2::int2[]))")
                .arg(identity ? QStringLiteral("a.attidentity <> ''") : QStringLiteral("false"));
        const QueryResult facts = query(
            sql, {oidArray(tables), QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}')},
            -1);
        for (const QVariantList& row : facts.rows) {
            const unsigned table = unsigned(row.value(0).toLongLong());
            const int number = row.value(1).toInt();
            // There is no break after a match: a statement may select the same table column twice,
            // while the catalogue returns it once, and each copy needs the facts.
            for (ColumnInfo& column : columns) {
                if (column.pgTableOid != table || column.pgColumnNumber != number)
                    continue;
                column.schema = row.value(2).toString();
                column.baseTable = row.value(3).toString();
                column.baseColumn = row.value(4).toString();
                column.nullability = row.value(5).toBool() ? Nullability::NotNull : Nullability::Nullable;
                column.defaultExpression = row.value(6).toString();
                // Identity columns have no default expression, whereas serial columns show one
                // that starts with nextval(, so both signs are checked.
                column.autoIncrement =
                    row.value(7).toBool() || column.defaultExpression.startsWith(QLatin1String("nextval("));
                // True for each member of a composite primary key. The unique flag is narrower and
                // needs an index on this column alone.
                column.primaryKey = row.value(8).toBool();
                column.uniqueKey = row.value(9).toBool();
                const QString relationKind = row.value(10).toString();
                // Columns of views and materialised views cannot be written through.
                column.readOnly = relationKind != QLatin1String("r") && relationKind != QLatin1String("p");
                column.catalog = row.value(11).toString();
            }
        }
    }

    PGconn* m_conn = nullptr;
};

} // namespace

std::unique_ptr<Backend> makePostgresBackend()
{
    return std::make_unique<PostgresBackend>();
}

} // namespace data::detail
