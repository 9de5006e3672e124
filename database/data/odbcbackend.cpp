// SQL Server (through the FreeTDS driver) and any ODBC data source, through unixODBC.

#include "backend.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>
#include <mutex>

#include <vector>

namespace data::detail {

namespace {

// Drivers that read a data source's settings from odbc.ini (the SQLite driver among them) load the
// driver manager's configuration library themselves and unload it again when they disconnect. The
// settings that library cached while it was loaded are then lost, once per connection (about 1.6 KB
// a read; the leak is the driver's and unixODBC's, not ours). Loaded here once and never unloaded,
// the library stays one instance, whose cache is reused and stays reachable.
void keepConfigurationLibraryLoaded()
{
    static std::once_flag once;
    // Connections may be opened from several threads, so the load runs once per process. If
    // neither name can be loaded the lambda just ends, and opening the connection goes on without
    // it.
    std::call_once(once, [] {
        // The name with the version suffix is tried first, since the plain one is often installed
        // only with development packages. The handle from dlopen is dropped on purpose:
        // RTLD_NODELETE keeps the library mapped whatever is closed later.
        for (const char* name : {"libodbcinst.so.2", "libodbcinst.so"}) {
            if (dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE))
                return;
        }
    });
}

// wide() and fromWide() reinterpret pointers between the two types without converting anything.
// With a 4-byte SQLWCHAR every string passed to or read from ODBC would be garbage, so the build
// stops here instead.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC uses UTF-16 wide characters");

// SQL Server's own types as drivers report them.
constexpr SQLSMALLINT sqlServerVariant = -150;
constexpr SQLSMALLINT sqlServerXml = -152;
constexpr SQLSMALLINT sqlServerTime2 = -154;
constexpr SQLSMALLINT sqlServerTimestampOffset = -155;

// Gives a view of the string's own buffer, not a copy: the pointer holds only while text is alive
// and unchanged. The const is cast away because the ODBC functions declare input strings as
// non-const; use it for input only.
SQLWCHAR* wide(const QString& text)
{
    return reinterpret_cast<SQLWCHAR*>(
        const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

// A length of -1 means the text is null-terminated. Callers that pass a length clamp it to their
// buffer first, because ODBC reports the full length even when it had to cut the text.
QString fromWide(const SQLWCHAR* text, qsizetype length = -1)
{
    if (!text)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// ODBC passes integer attribute values in its pointer argument.
SQLPOINTER integerAttribute(SQLULEN value)
{
    return reinterpret_cast<SQLPOINTER>(value); // NOLINT(performance-no-int-to-ptr)
}

// SQL_SUCCESS_WITH_INFO counts as success, which readChunks() relies on: a piece cut to the buffer
// size comes back with that code. SQL_NO_DATA does not count, so callers for which it is a normal
// outcome test for it themselves.
bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Maps an ODBC type code to the field type that columnsOf() stores. Both the ODBC 3 date and time
// codes (SQL_TYPE_DATE) and the older ones (SQL_DATE) are accepted, as drivers may report either.
// A code not listed gives Unknown, and value() still reads such a column as text.
FieldType fieldTypeOf(SQLSMALLINT type, bool isUnsigned)
{
    switch (type) {
    case SQL_CHAR:
        return FieldType::FixedChar;
    case SQL_VARCHAR:
        return FieldType::String;
    case SQL_LONGVARCHAR:
        return FieldType::Memo;
    case SQL_WCHAR:
        return FieldType::FixedWideChar;
    case SQL_WVARCHAR:
        return FieldType::WideString;
    case SQL_WLONGVARCHAR:
    case sqlServerXml:
        return FieldType::WideMemo;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return FieldType::Bcd;
    case SQL_TINYINT:
    case SQL_SMALLINT:
        // An unsigned SMALLINT reaches 65535, past the signed limit of 32767, so it becomes Word.
        // TINYINT fits in Smallint with or without a sign, since its largest value is 255.
        return isUnsigned && type == SQL_SMALLINT ? FieldType::Word : FieldType::Smallint;
    case SQL_INTEGER:
        return FieldType::Integer;
    case SQL_BIGINT:
        return FieldType::Largeint;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return FieldType::Float;
    case SQL_BIT:
        return FieldType::Boolean;
    case SQL_BINARY:
        return FieldType::Bytes;
    case SQL_VARBINARY:
        return FieldType::VarBytes;
    case SQL_LONGVARBINARY:
        return FieldType::Blob;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case sqlServerTime2:
        return FieldType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case sqlServerTimestampOffset:
        return FieldType::DateTimeOffset;
    case SQL_GUID:
        return FieldType::Guid;
    case sqlServerVariant:
        return FieldType::Variant;
    default:
        return FieldType::Unknown;
    }
}

// SQLSTATEs of class 08 that mean an existing connection is gone: the link failed (08S01), the
// connection is not open (08003), or it failed during a transaction (08007). Other states leave
// the error as an ordinary failure.
bool isLostState(const QString& state)
{
    return state == QLatin1String("08S01") || state == QLatin1String("08003") ||
           state == QLatin1String("08007");
}

// Diagnostics of a handle, one line each, without duplicates.
DataError diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback)
{
    QStringList messages;
    QString firstState;
    int firstNative = 0;
    // Records are numbered from 1 and the count is not known beforehand, so the loop runs until
    // SQLGetDiagRecW has no more to give. On a handle without records it ends at once and the
    // fallback text is used.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(2048);
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                            SQLSMALLINT(text.size()), &length);
        if (!succeeded(rc))
            break;
        // length is the full message length, even if the text was cut to the buffer. A message of
        // 3000 characters gives min(3000, 2047) = 2047, which leaves out the terminating null.
        const QString message =
            fromWide(text.data(), qMin<qsizetype>(length, qsizetype(text.size()) - 1)).trimmed();
        // The first record with a state supplies the state and native code of the whole error, and
        // so decides between ConnectionLost and Failed. Later records only add their message text.
        if (firstState.isEmpty()) {
            firstState = fromWide(state, 5);
            firstNative = int(native);
        }
        if (!message.isEmpty() && !messages.contains(message))
            messages << message;
    }
    const QString message = messages.isEmpty() ? fallback : messages.join(QLatin1Char('\n'));
    return DataError(message.trimmed(),
                     isLostState(firstState) ? DataError::Reason::ConnectionLost : DataError::Reason::Failed,
                     firstState, firstNative);
}

// Owns one statement handle and frees it on every way out of a method, exceptions included. An
// error is built from the handle's diagnostics before the stack unwinds, so the handle still
// exists when they are read.
struct StatementHandle
{
    StatementHandle() = default;
    ~StatementHandle()
    {
        if (handle)
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
    // A copy would free the same handle twice.
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT handle = SQL_NULL_HSTMT;
};

// Bound parameter buffers, alive until the statement has run.
struct BoundParams
{
    // Each vector gets one slot per parameter, and bind() fills only the slot of the vector that
    // suits the value's type. The indicators are used for every parameter.
    std::vector<QString> texts;
    std::vector<QByteArray> bytes;
    std::vector<SQLBIGINT> integers;
    std::vector<double> doubles;
    std::vector<unsigned char> bits;
    // For text and binary values this is the length in bytes, and SQL_NULL_DATA marks a null. ODBC
    // reads it when the statement runs, not when the parameter is bound.
    std::vector<SQLLEN> indicators;
};

class OdbcBackend : public Backend
{
public:
    explicit OdbcBackend(DbKind kind) : m_kind(kind) {}
    ~OdbcBackend() override { close(); }

    // Connects in the order ODBC demands: environment, ODBC version, connection handle, login
    // timeout, then the connection itself. Every failure throws and leaves the object closed, so
    // open() can be called again.
    void open(const ConnectionSettings& settings) override
    {
        // Releases the handles of an earlier connection, which would be lost when the members are
        // overwritten below.
        close();
        QString connectionString;
        // Only SQL Server has its string put together from the single settings. For any other kind
        // the caller's connection string is used as it is, and host, port, user and password are
        // not looked at.
        if (m_kind == DbKind::SqlServer) {
            QStringList parts;
            parts << QStringLiteral("DRIVER=") + odbcAttributeValue(settings.odbcDriver);
            parts << QStringLiteral("SERVER=") + odbcAttributeValue(settings.host);
            // A port of 0 or less leaves the choice to the driver; 1433 adds "PORT=1433".
            if (settings.port > 0)
                parts << QStringLiteral("PORT=%1").arg(settings.port);
            if (!settings.database.isEmpty())
                parts << QStringLiteral("DATABASE=") + odbcAttributeValue(settings.database);
            if (settings.integratedSecurity) {
                parts << QStringLiteral("Trusted_Connection=Yes");
            } else {
                parts << QStringLiteral("UID=") + odbcAttributeValue(settings.user);
                parts << QStringLiteral("PWD=") + odbcAttributeValue(settings.password);
            }
            parts << QStringLiteral("ClientCharset=UTF-8");
            connectionString = parts.join(QLatin1Char(';'));
        } else {
            connectionString = settings.odbcConnectionString;
        }
        // Can only happen with a caller's own string, because the SQL Server one at least holds
        // "DRIVER=". A string of blanks counts as missing.
        if (connectionString.trimmed().isEmpty())
            throw DataError(QStringLiteral("No ODBC connection string was given."),
                            DataError::Reason::InvalidArgument);

        keepConfigurationLibraryLoaded();
        // There is no handle yet to read diagnostics from, hence the fixed message.
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
            throw DataError(QStringLiteral("The ODBC driver manager could not be initialised."));
        // Must come before the connection handle is allocated: the driver manager refuses that
        // while the environment has no ODBC version. Version 3 also selects the SQL_TYPE_DATE
        // family of type codes.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, integerAttribute(SQL_OV_ODBC3), 0);
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
            // The error is read before close() frees the environment that holds its records.
            const DataError error =
                diagnostics(SQL_HANDLE_ENV, m_env, QStringLiteral("ODBC connection failed."));
            close();
            throw error;
        }
        // The login timeout applies to the connect call only, so it has to be set before it. In
        // ODBC a value of 0 means to wait without limit. The return code is not checked: a driver
        // without this option still connects.
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT,
                          integerAttribute(SQLULEN(settings.connectTimeoutSeconds)), 0);
        SQLSMALLINT outLength = 0;
        // SQL_DRIVER_NOPROMPT keeps the driver from opening a dialog, so missing details make the
        // call fail. The completed connection string is not asked for.
        const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, wide(connectionString), SQL_NTS, nullptr, 0,
                                               &outLength, SQL_DRIVER_NOPROMPT);
        if (!succeeded(rc)) {
            // The records belong to the connection handle, so they are copied into error before it
            // is freed. Setting m_dbc to null then keeps close() from freeing it again.
            DataError error = diagnostics(SQL_HANDLE_DBC, m_dbc, QStringLiteral("ODBC connection failed."));
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            m_dbc = SQL_NULL_HDBC;
            close();
            // Failing to connect is never a lost connection.
            throw DataError(error.message(), DataError::Reason::Failed, error.sqlState(), error.nativeCode());
        }
        // Set only after the connect succeeded, because close() uses it to decide whether
        // SQLDisconnect is needed.
        m_connected = true;
    }

    // Can be called at any time, also twice or after a failed open(), since every handle is tested
    // and then set to null. The order matters: ODBC will not free a connection handle that is
    // still connected, nor an environment that still has connections.
    void close() override
    {
        if (m_dbc) {
            if (m_connected)
                SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            m_dbc = SQL_NULL_HDBC;
        }
        if (m_env) {
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
            m_env = SQL_NULL_HENV;
        }
        m_connected = false;
        m_inTransaction = false;
    }

    // Reports the flag kept by open() and close(); nothing is sent to the server.
    bool isOpen() const override { return m_connected; }

    // Runs the statement and returns the first result that has columns, up to maxRows rows
    // (negative for all). Parameters are bound before execution, and bound stays in scope until
    // the rows are read.
    QueryResult query(const QString& sql, const QVariantList& params, int maxRows) override
    {
        StatementHandle statement;
        allocate(statement);
        BoundParams bound;
        bind(statement.handle, params, bound);
        const SQLRETURN rc = SQLExecDirectW(statement.handle, wide(sql), SQL_NTS);
        // SQL_NO_DATA is no failure: an UPDATE or DELETE that matched no row may return it.
        // fetchAll() then finds no columns and returns an empty result.
        if (!succeeded(rc) && rc != SQL_NO_DATA)
            throw diagnostics(SQL_HANDLE_STMT, statement.handle, QStringLiteral("The statement failed."));
        return fetchAll(statement.handle, maxRows);
    }

    // Returns the number of rows affected, or -1 if the driver cannot tell. In a batch this is the
    // count of the first statement, since the later results are not visited.
    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        StatementHandle statement;
        allocate(statement);
        BoundParams bound;
        bind(statement.handle, params, bound);
        const SQLRETURN rc = SQLExecDirectW(statement.handle, wide(sql), SQL_NTS);
        if (rc == SQL_NO_DATA)
            return 0;
        if (!succeeded(rc))
            throw diagnostics(SQL_HANDLE_STMT, statement.handle, QStringLiteral("The statement failed."));
        SQLLEN count = -1;
        SQLRowCount(statement.handle, &count);
        return qint64(count);
    }

    // Prepares the statement without running it and reads the column descriptions. No parameters
    // are needed, and a statement that returns no rows gives an empty list.
    QList<ColumnInfo> describe(const QString& sql) override
    {
        StatementHandle statement;
        allocate(statement);
        if (!succeeded(SQLPrepareW(statement.handle, wide(sql), SQL_NTS)))
            throw diagnostics(SQL_HANDLE_STMT, statement.handle,
                              QStringLiteral("The statement cannot be prepared."));
        return columnsOf(statement.handle);
    }

    QueryResult catalogue(CatalogueCall call, const QStringList& arguments) override
    {
        StatementHandle statement;
        allocate(statement);
        QStringList args = arguments;
        // Arguments go by position: catalogue, schema, table, then the table types for Tables or
        // the column for Columns. Padding lets a caller leave out trailing ones; Statistics and
        // PrimaryKeys ignore the fourth.
        while (args.size() < 4)
            args << QString();
        // An empty argument means "any", which ODBC spells as a null pointer.
        auto argument = [&](int i) { return args.at(i).isEmpty() ? nullptr : wide(args[i]); };
        // Goes with the pointer from argument(): 0 for the null pointer, otherwise SQL_NTS, as
        // QString data is null-terminated.
        auto length = [&](int i) { return args.at(i).isEmpty() ? SQLSMALLINT(0) : SQLSMALLINT(SQL_NTS); };
        // Starts as an error, so a call value that matches no case throws instead of reading from
        // a statement that never ran.
        SQLRETURN rc = SQL_ERROR;
        switch (call) {
        case CatalogueCall::Tables:
            rc = SQLTablesW(statement.handle, argument(0), length(0), argument(1), length(1), argument(2),
                            length(2), argument(3), length(3));
            break;
        case CatalogueCall::Columns:
            rc = SQLColumnsW(statement.handle, argument(0), length(0), argument(1), length(1), argument(2),
                             length(2), argument(3), length(3));
            break;
        case CatalogueCall::Statistics:
            // SQL_INDEX_ALL asks for unique and other indexes alike. SQL_QUICK spares the server
            // from computing statistics it does not have at hand. Besides the index rows the
            // result can hold one about the table itself, marked by its TYPE column.
            rc = SQLStatisticsW(statement.handle, argument(0), length(0), argument(1), length(1), argument(2),
                                length(2), SQL_INDEX_ALL, SQL_QUICK);
            break;
        case CatalogueCall::PrimaryKeys:
            rc = SQLPrimaryKeysW(statement.handle, argument(0), length(0), argument(1), length(1),
                                 argument(2), length(2));
            break;
        }
        if (!succeeded(rc))
            throw diagnostics(SQL_HANDLE_STMT, statement.handle,
                              QStringLiteral("The catalogue call failed."));
        return fetchAll(statement.handle, -1);
    }

    QString serverVersion() const override { return info(SQL_DBMS_VER); }
    QString serverName() const override { return info(SQL_DBMS_NAME); }
    QString driverVersion() const override { return info(SQL_DRIVER_VER); }
    // ODBC returns a single blank when the data source has no quoted identifiers, and that blank
    // is passed on as it is.
    QString identifierQuote() const override { return info(SQL_IDENTIFIER_QUOTE_CHAR); }
    QString searchPatternEscape() const override { return info(SQL_SEARCH_PATTERN_ESCAPE); }

    bool inTransaction() const override { return m_inTransaction; }

    // ODBC has no call to begin a transaction: with autocommit off, the next statement starts one.
    // The flag is set only once the driver has accepted the change. A second call does not nest.
    void beginTransaction() override
    {
        requireConnection();
        if (!succeeded(
                SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, integerAttribute(SQL_AUTOCOMMIT_OFF), 0)))
            throw diagnostics(SQL_HANDLE_DBC, m_dbc, QStringLiteral("Cannot start a transaction."));
        m_inTransaction = true;
    }
    void commit() override { endTransaction(SQL_COMMIT); }
    void rollback() override { endTransaction(SQL_ROLLBACK); }

private:
    void requireConnection() const
    {
        if (!m_connected)
            throw DataError(QStringLiteral("The connection is not open."), DataError::Reason::NotOpen);
    }

    // Every statement starts here, so a closed connection is reported as NotOpen before ODBC is
    // called.
    void allocate(StatementHandle& statement)
    {
        requireConnection();
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement.handle))) {
            // Makes sure the destructor has nothing to free. The error is read from the
            // connection, as there is no statement to hold it.
            statement.handle = SQL_NULL_HSTMT;
            throw diagnostics(SQL_HANDLE_DBC, m_dbc, QStringLiteral("Cannot create an ODBC statement."));
        }
    }

    void endTransaction(SQLSMALLINT completion)
    {
        requireConnection();
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion);
        m_inTransaction = false;
        // Returns to autocommit, so that statements outside a transaction take effect on their own
        // again.
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, integerAttribute(SQL_AUTOCOMMIT_ON), 0);
        if (!succeeded(rc))
            throw diagnostics(SQL_HANDLE_DBC, m_dbc, QStringLiteral("The transaction could not be ended."));
    }

    // Asks the driver for one text property. A closed connection or a property the driver does not
    // know gives an empty string, not an exception.
    QString info(SQLUSMALLINT type) const
    {
        if (!m_connected)
            return {};
        std::vector<SQLWCHAR> buffer(512);
        SQLSMALLINT length = 0;
        if (!succeeded(SQLGetInfoW(m_dbc, type, buffer.data(), SQLSMALLINT(buffer.size() * sizeof(SQLWCHAR)),
                                   &length)))
            return {};
        // SQLGetInfoW counts in bytes, both for the buffer (1024) and for the length returned. A
        // text of 10 characters reports 20, and 20 / 2 = 10; a longer text that was cut is limited
        // to 511 characters.
        return fromWide(buffer.data(), qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511));
    }

    // Binds each value to the "?" at its position. SQLBindParameter keeps only the addresses, and
    // the driver reads the values when the statement runs, so bound must outlive the execution and
    // must not change after this.
    void bind(SQLHSTMT statement, const QVariantList& params, BoundParams& bound)
    {
        const size_t count = size_t(params.size());
        // All vectors get their final size before the first address is taken. Growing them inside
        // the loop would move the elements and leave earlier parameters pointing at freed memory.
        bound.texts.resize(count);
        bound.bytes.resize(count);
        bound.integers.resize(count);
        bound.doubles.resize(count);
        bound.bits.resize(count);
        bound.indicators.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const QVariant& value = params.at(qsizetype(i));
            // ODBC numbers parameters from 1.
            const SQLUSMALLINT number = SQLUSMALLINT(i + 1);
            SQLRETURN rc = SQL_SUCCESS;
            // A null carries no usable type, so it is sent as wide text with no data; the
            // indicator alone makes it NULL. The declared size is 1, as a size of 0 can be refused
            // as an invalid precision.
            if (value.isNull()) {
                bound.indicators[i] = SQL_NULL_DATA;
                rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                                      nullptr, 0, &bound.indicators[i]);
            } else {
                switch (value.typeId()) {
                case QMetaType::Bool:
                    bound.bits[i] = value.toBool() ? 1 : 0;
                    bound.indicators[i] = 0;
                    rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0,
                                          &bound.bits[i], 0, &bound.indicators[i]);
                    break;
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::Long:
                case QMetaType::ULong:
                    // All integer types go through one signed 64-bit buffer, so a single binding
                    // serves them all; 19 is the number of decimal digits of a BIGINT.
                    bound.integers[i] = value.toLongLong();
                    // For values of fixed length the indicator only has to differ from
                    // SQL_NULL_DATA.
                    bound.indicators[i] = 0;
                    rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19,
                                          0, &bound.integers[i], 0, &bound.indicators[i]);
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    bound.doubles[i] = value.toDouble();
                    bound.indicators[i] = 0;
                    rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                          &bound.doubles[i], 0, &bound.indicators[i]);
                    break;
                case QMetaType::QByteArray:
                    bound.bytes[i] = value.toByteArray();
                    // The length in the indicator tells an empty array from a null: 5 bytes give
                    // size 5 and indicator 5, while an empty array gives size 1 and indicator 0.
                    bound.indicators[i] = SQLLEN(bound.bytes[i].size());
                    rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY,
                                          SQLULEN(qMax<qsizetype>(1, bound.bytes[i].size())), 0,
                                          bound.bytes[i].data(), SQLLEN(bound.bytes[i].size()),
                                          &bound.indicators[i]);
                    break;
                default: {
                    // Dates, times and every type without a case of its own travel as text, which
                    // the server converts to the parameter's type. A date and time is written like
                    // "2024-03-05 07:08:09.010", to the millisecond and without its time zone.
                    QString text;
                    if (value.typeId() == QMetaType::QDateTime)
                        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                    else if (value.typeId() == QMetaType::QDate)
                        text = value.toDate().toString(Qt::ISODate);
                    else if (value.typeId() == QMetaType::QTime)
                        text = value.toTime().toString(Qt::ISODateWithMs);
                    else
                        text = value.toString();
                    // The copy in bound is what gets bound, since text ends with this block.
                    bound.texts[i] = text;
                    // Indicator and buffer length count bytes, but the declared size counts
                    // characters: "abc" gives 6, 6 and 3. An empty string gives 0, 0 and 1, so it
                    // arrives as empty and not as NULL.
                    bound.indicators[i] = SQLLEN(text.size() * qsizetype(sizeof(SQLWCHAR)));
                    rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                          SQLULEN(qMax<qsizetype>(1, text.size())), 0, wide(bound.texts[i]),
                                          SQLLEN(text.size() * qsizetype(sizeof(SQLWCHAR))),
                                          &bound.indicators[i]);
                    break;
                }
                }
            }
            if (!succeeded(rc))
                throw diagnostics(SQL_HANDLE_STMT, statement,
                                  QStringLiteral("A parameter could not be bound."));
        }
    }

    // Describes the result columns of a prepared or executed statement; without a result set the
    // list is empty. fetchAll() depends on nativeType from here, as value() picks its way of
    // reading by it.
    QList<ColumnInfo> columnsOf(SQLHSTMT statement)
    {
        SQLSMALLINT count = 0;
        if (!succeeded(SQLNumResultCols(statement, &count)))
            throw diagnostics(SQL_HANDLE_STMT, statement, QStringLiteral("The result cannot be described."));
        QList<ColumnInfo> columns;
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            SQLWCHAR name[512] = {};
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
            if (!succeeded(SQLDescribeColW(statement, i, name, SQLSMALLINT(std::size(name)), &nameLength,
                                           &type, &size, &digits, &nullable)))
                throw diagnostics(SQL_HANDLE_STMT, statement,
                                  QStringLiteral("The result cannot be described."));
            ColumnInfo column;
            // nameLength is the full length even if the name was cut, so 600 becomes 511.
            column.name = fromWide(name, qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
            column.nativeType = type;
            // Drivers report non-numeric columns as unsigned too, so CHAR and VARCHAR are kept
            // out. If the attribute cannot be read, the -1 from numberAttribute() makes this
            // false.
            column.isUnsigned = numberAttribute(statement, i, SQL_DESC_UNSIGNED) == SQL_TRUE &&
                                type != SQL_CHAR && type != SQL_VARCHAR;
            column.fieldType = fieldTypeOf(type, column.isUnsigned);
            column.length = qint64(size);
            column.charLength = qint64(size);
            // What size and digits mean depends on the type. DECIMAL(10,2) reports 10 and 2, which
            // become precision and scale. For times and timestamps digits is the number of
            // fractional second digits, so 3 means milliseconds and is stored as the precision.
            if (type == SQL_DECIMAL || type == SQL_NUMERIC || type == SQL_FLOAT || type == SQL_DOUBLE ||
                type == SQL_REAL) {
                column.precision = int(size);
                column.scale = digits;
            } else if (type == SQL_TYPE_TIMESTAMP || type == SQL_TYPE_TIME || type == sqlServerTime2 ||
                       type == sqlServerTimestampOffset) {
                column.precision = digits;
            }
            // Unknown is kept apart from Nullable, because a driver may be unable to tell, for
            // instance for a computed column.
            column.nullability = nullable == SQL_NO_NULLS   ? Nullability::NotNull
                                 : nullable == SQL_NULLABLE ? Nullability::Nullable
                                                            : Nullability::Unknown;
            column.nativeTypeName = textAttribute(statement, i, SQL_DESC_TYPE_NAME);
            column.baseTable = textAttribute(statement, i, SQL_DESC_BASE_TABLE_NAME);
            // Some drivers fill in only the plain table name, which may be an alias from the
            // query, so it serves just as a fallback.
            if (column.baseTable.isEmpty())
                column.baseTable = textAttribute(statement, i, SQL_DESC_TABLE_NAME);
            column.baseColumn = textAttribute(statement, i, SQL_DESC_BASE_COLUMN_NAME);
            column.schema = textAttribute(statement, i, SQL_DESC_SCHEMA_NAME);
            column.catalog = textAttribute(statement, i, SQL_DESC_CATALOG_NAME);
            column.autoIncrement = numberAttribute(statement, i, SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
            column.readOnly = numberAttribute(statement, i, SQL_DESC_UPDATABLE) == SQL_ATTR_READONLY;
            column.isBinary = type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
            columns << column;
        }
        return columns;
    }

    // Reads one text attribute of a column; one the driver does not support gives an empty string,
    // so a missing detail does not fail the whole description. Buffer size and length are in
    // bytes, as in info().
    static QString textAttribute(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field)
    {
        SQLWCHAR buffer[512] = {};
        SQLSMALLINT length = 0;
        if (!succeeded(SQLColAttributeW(statement, column, field, buffer, SQLSMALLINT(sizeof buffer), &length,
                                        nullptr)))
            return {};
        return fromWide(buffer, qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511));
    }

    // Returns -1 when the attribute cannot be read. Zero would not do, since it is a real answer:
    // SQL_ATTR_READONLY is 0, and a failed read would mark the column as read-only.
    static SQLLEN numberAttribute(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field)
    {
        SQLLEN value = -1;
        if (!succeeded(SQLColAttributeW(statement, column, field, nullptr, 0, nullptr, &value)))
            return -1;
        return value;
    }

    // Moves to the first result with columns, describes it and reads its rows. It serves both
    // query() and catalogue().
    QueryResult fetchAll(SQLHSTMT statement, int maxRows)
    {
        QueryResult result;
        SQLSMALLINT count = 0;
        // Skip results without columns (row counts of earlier statements of a batch).
        for (;;) {
            if (!succeeded(SQLNumResultCols(statement, &count)))
                throw diagnostics(SQL_HANDLE_STMT, statement, QStringLiteral("The result cannot be read."));
            if (count > 0)
                break;
            SQLLEN affected = -1;
            SQLRowCount(statement, &affected);
            // Overwritten on every round, so a batch without any result set reports its last
            // count: an INSERT of 3 rows followed by an UPDATE of 5 gives 5.
            result.rowsAffected = qint64(affected);
            const SQLRETURN more = SQLMoreResults(statement);
            if (more == SQL_NO_DATA)
                return result;
            if (!succeeded(more))
                throw diagnostics(SQL_HANDLE_STMT, statement, QStringLiteral("The result cannot be read."));
        }
        // Drops the count of an earlier statement in the batch: after an INSERT of 3 rows and a
        // SELECT, the result has the rows of the SELECT and -1 here.
        result.rowsAffected = -1;
        result.columns = columnsOf(statement);
        for (;;) {
            // Tested before fetching, so no row is read beyond the limit. With 0 the caller gets
            // the columns and no rows; a negative value means no limit.
            if (maxRows >= 0 && result.rows.size() >= maxRows)
                break;
            const SQLRETURN rc = SQLFetch(statement);
            if (rc == SQL_NO_DATA)
                break;
            if (!succeeded(rc))
                throw diagnostics(SQL_HANDLE_STMT, statement, QStringLiteral("Fetching a row failed."));
            QVariantList values;
            values.reserve(count);
            // Columns are read strictly from left to right, because many drivers allow SQLGetData
            // only in rising column order.
            for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i)
                values << value(statement, i, SQLSMALLINT(result.columns.at(i - 1).nativeType));
            result.rows << values;
        }
        // Ends the reading even if rows are left after maxRows; any further results of the batch
        // are discarded.
        SQLCloseCursor(statement);
        return result;
    }

    // Reads one column of the current row in the C type that suits its SQL type. NULL becomes an
    // invalid QVariant in every branch. Types without a branch of their own are read as text.
    static QVariant value(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT type)
    {
        SQLLEN indicator = 0;
        switch (type) {
        case SQL_BIT: {
            unsigned char bit = 0;
            if (!succeeded(SQLGetData(statement, column, SQL_C_BIT, &bit, sizeof bit, &indicator)))
                throw diagnostics(SQL_HANDLE_STMT, statement, QStringLiteral("Reading a value failed."));
            return indicator == SQL_NULL_DATA ? QVariant() : QVariant(bit != 0);
        }
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: {
            // A signed 64-bit target holds every smaller integer type, so the driver does the
            // widening and callers get a qlonglong whatever the column's width.
            SQLBIGINT number = 0;
            if (!succeeded(SQLGetData(statement, column, SQL_C_SBIGINT, &number, sizeof number, &indicator)))
                throw diagnostics(SQL_HANDLE_STMT, statement, QStringLiteral("Reading a value failed."));
            return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(number));
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double number = 0;
            if (!succeeded(SQLGetData(statement, column, SQL_C_DOUBLE, &number, sizeof number, &indicator)))
                throw diagnostics(SQL_HANDLE_STMT, statement, QStringLiteral("Reading a value failed."));
            return indicator == SQL_NULL_DATA ? QVariant() : QVariant(number);
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: {
            // A false return means NULL. A value of zero length returns true and gives a QVariant
            // with an empty array, so the two stay distinct.
            QByteArray bytes;
            if (!readChunks(statement, column, SQL_C_BINARY, bytes, 0))
                return QVariant();
            return QVariant(bytes);
        }
        default:
            break;
        }
        // DECIMAL and NUMERIC come this way as well, which keeps all their digits where a double
        // would round them. Dates and times are also fetched as text and parsed below.
        QByteArray raw;
        if (!readChunks(statement, column, SQL_C_WCHAR, raw, qsizetype(sizeof(SQLWCHAR))))
            return QVariant();
        // raw holds bytes without a terminator, so the length is passed in UTF-16 units: 6 bytes
        // make 3.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()),
                                                raw.size() / qsizetype(sizeof(SQLWCHAR)));
        switch (type) {
        case SQL_TYPE_DATE:
        case SQL_DATE: {
            // If the text does not parse, the caller gets it unchanged, so an unusual driver
            // format loses no data. Timestamps and times below do the same.
            const QDate date = QDate::fromString(text, Qt::ISODate);
            return date.isValid() ? QVariant(date) : QVariant(text);
        }
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP: {
            // Drivers put a blank between date and time where the ISO form has a T: "2024-03-05
            // 07:08:09.010" is parsed as "2024-03-05T07:08:09.010".
            const QDateTime stamp = QDateTime::fromString(
                QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
            return stamp.isValid() ? QVariant(stamp) : QVariant(text);
        }
        case SQL_TYPE_TIME:
        case SQL_TIME: {
            const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
            return time.isValid() ? QVariant(time) : QVariant(text);
        }
        // SQL Server's own time and timestamp with offset types end up here and stay text, as do
        // decimals and GUIDs.
        default:
            return QVariant(text);
        }
    }

    // Reads a value of any length in pieces; false for NULL. terminator: bytes of
    // the terminating null the driver appends to every piece (text only).
    static bool readChunks(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, QByteArray& out,
                           qsizetype terminator)
    {
        QByteArray buffer(8192, Qt::Uninitialized);
        // Each further SQLGetData call on the same column continues where the last one stopped, so
        // the loop joins the pieces in order.
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc =
                SQLGetData(statement, column, cType, buffer.data(), SQLLEN(buffer.size()), &indicator);
            // Everything was already delivered by the earlier calls, so out is complete.
            if (rc == SQL_NO_DATA)
                return true;
            if (!succeeded(rc))
                throw diagnostics(SQL_HANDLE_STMT, statement, QStringLiteral("Reading a value failed."));
            if (indicator == SQL_NULL_DATA)
                return false;
            // The part of the buffer that can hold data: 8190 bytes for text, because the last 2
            // take the terminating null, and all 8192 for binary.
            const qsizetype room = buffer.size() - terminator;
            // The indicator gives what was left before this call, or SQL_NO_TOTAL if the driver
            // cannot say. More than room means the piece was cut. Text of 20000 bytes reports
            // 20000, then 11810, then 3620: two pieces of 8190 are appended here and the last 3620
            // below, 20000 in all.
            if (indicator == SQL_NO_TOTAL || indicator > room) {
                out.append(buffer.constData(), room - (room % qsizetype(terminator > 0 ? terminator : 1)));
                continue;
            }
            out.append(buffer.constData(), qsizetype(indicator));
            return true;
        }
    }

    // Only open() looks at the kind, to choose how the connection string is made.
    DbKind m_kind;
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    bool m_inTransaction = false;
};

} // namespace

// The backend comes back unconnected; until open() succeeds, its statements and transactions throw
// NotOpen.
std::unique_ptr<Backend> makeOdbcBackend(DbKind kind)
{
    return std::make_unique<OdbcBackend>(kind);
}

} // namespace data::detail
