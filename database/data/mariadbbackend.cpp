// MariaDB and MySQL servers through libmariadb.

#include "backend.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <mysql.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace data::detail {

namespace {

// Runs SQL on a MariaDB or MySQL server through the client library and turns its replies into
// column descriptions and QVariant rows. Everything works on one handle, which open sets once the
// connection has passed its checks and close gives back. SQL without parameters goes out as plain
// text and its rows are streamed; SQL with parameters is prepared, bound and fetched into text
// buffers. Both ways share columnOf for the columns and valueOf for the values, so a value is
// converted from the same textual form on either path. Failures are thrown as DataError, with lost
// links marked apart from other errors.
bool isTextType(int type)
{
    switch (type) {
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
    case MYSQL_TYPE_JSON:
        return true;
    default:
        return false;
    }
}

// Picks the narrowest field type that holds the column's whole range, so signedness counts: an
// unsigned SMALLINT reaches 65535 and becomes Word, an unsigned INT reaches 4294967295 and needs
// Largeint, while an unsigned MEDIUMINT stops at 16777215 and still fits Integer. For strings and
// blobs the binary character set separates bytes from text, since the wire type is the same for
// both.
FieldType fieldTypeOf(const MYSQL_FIELD& field)
{
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    const bool binary = field.charsetnr == unsigned(mysqlBinaryCharset);
    switch (field.type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return FieldType::Bcd;
    case MYSQL_TYPE_TINY:
        return FieldType::Smallint;
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? FieldType::Word : FieldType::Smallint;
    case MYSQL_TYPE_LONG:
        return isUnsigned ? FieldType::Largeint : FieldType::Integer;
    case MYSQL_TYPE_INT24:
        return FieldType::Integer;
    case MYSQL_TYPE_LONGLONG:
        return FieldType::Largeint;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldType::Float;
    case MYSQL_TYPE_NULL:
        return FieldType::Variant;
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME:
        return FieldType::DateTime;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldType::Date;
    case MYSQL_TYPE_TIME:
        return FieldType::Time;
    case MYSQL_TYPE_YEAR:
        return FieldType::Smallint;
    case MYSQL_TYPE_BIT:
        return FieldType::Largeint;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        return binary ? FieldType::VarBytes : FieldType::WideString;
    case MYSQL_TYPE_STRING:
        // The server sends ENUM and SET columns as plain strings and marks them by flag, so the
        // flags must be tested before the binary check. Without this they would come out as fixed
        // width text.
        if (field.flags & (ENUM_FLAG | SET_FLAG))
            return FieldType::WideString;
        return binary ? FieldType::Bytes : FieldType::FixedWideChar;
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        return FieldType::WideString;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return binary ? FieldType::Blob : FieldType::WideMemo;
    case MYSQL_TYPE_JSON:
        return FieldType::WideMemo;
    case MYSQL_TYPE_GEOMETRY:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

// Gives the SQL name of the column's type without length or sign. It follows the same splits as
// fieldTypeOf: the binary character set tells VARBINARY from VARCHAR, and the flags tell ENUM and
// SET from CHAR. A type not listed gives a null string, so a new type has to be added to both
// switches.
QString typeNameOf(const MYSQL_FIELD& field)
{
    const bool binary = field.charsetnr == unsigned(mysqlBinaryCharset);
    switch (field.type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QStringLiteral("DECIMAL");
    case MYSQL_TYPE_TINY:
        return QStringLiteral("TINYINT");
    case MYSQL_TYPE_SHORT:
        return QStringLiteral("SMALLINT");
    case MYSQL_TYPE_LONG:
        return QStringLiteral("INT");
    case MYSQL_TYPE_INT24:
        return QStringLiteral("MEDIUMINT");
    case MYSQL_TYPE_LONGLONG:
        return QStringLiteral("BIGINT");
    case MYSQL_TYPE_FLOAT:
        return QStringLiteral("FLOAT");
    case MYSQL_TYPE_DOUBLE:
        return QStringLiteral("DOUBLE");
    case MYSQL_TYPE_NULL:
        return QStringLiteral("NULL");
    case MYSQL_TYPE_TIMESTAMP:
        return QStringLiteral("TIMESTAMP");
    case MYSQL_TYPE_DATETIME:
        return QStringLiteral("DATETIME");
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return QStringLiteral("DATE");
    case MYSQL_TYPE_TIME:
        return QStringLiteral("TIME");
    case MYSQL_TYPE_YEAR:
        return QStringLiteral("YEAR");
    case MYSQL_TYPE_BIT:
        return QStringLiteral("BIT");
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        return binary ? QStringLiteral("VARBINARY") : QStringLiteral("VARCHAR");
    case MYSQL_TYPE_STRING:
        if (field.flags & ENUM_FLAG)
            return QStringLiteral("ENUM");
        if (field.flags & SET_FLAG)
            return QStringLiteral("SET");
        return binary ? QStringLiteral("BINARY") : QStringLiteral("CHAR");
    case MYSQL_TYPE_ENUM:
        return QStringLiteral("ENUM");
    case MYSQL_TYPE_SET:
        return QStringLiteral("SET");
    case MYSQL_TYPE_TINY_BLOB:
        return binary ? QStringLiteral("TINYBLOB") : QStringLiteral("TINYTEXT");
    case MYSQL_TYPE_MEDIUM_BLOB:
        return binary ? QStringLiteral("MEDIUMBLOB") : QStringLiteral("MEDIUMTEXT");
    case MYSQL_TYPE_LONG_BLOB:
        return binary ? QStringLiteral("LONGBLOB") : QStringLiteral("LONGTEXT");
    case MYSQL_TYPE_BLOB:
        return binary ? QStringLiteral("BLOB") : QStringLiteral("TEXT");
    case MYSQL_TYPE_JSON:
        return QStringLiteral("JSON");
    case MYSQL_TYPE_GEOMETRY:
        return QStringLiteral("GEOMETRY");
    default:
        return {};
    }
}

// A name with the same bytes as the previous column's shares that column's text rather than being
// converted again: the columns of a result come table by table, each repeating its database and table.
QString nameOf(const char* text, unsigned length, const char* previousText, unsigned previousLength,
               const QString& previous)
{
    // The lengths are compared first, so memcmp never reads past the shorter name. Returning
    // previous shares its text, because QString copies are reference counted.
    if (previousText && length == previousLength && std::memcmp(text, previousText, length) == 0)
        return previous;
    return QString::fromUtf8(text, int(length));
}

// previous: the column before this one in the same result, with its field.
ColumnInfo columnOf(const MYSQL_FIELD& field, const MYSQL_FIELD* previousField = nullptr,
                    const ColumnInfo* previous = nullptr)
{
    // The names are converted with their lengths, and the key and type flags come straight from
    // the field. Both optional arguments go together: when previous is given, previousField is
    // read without a check.
    ColumnInfo column;
    column.name = QString::fromUtf8(field.name, int(field.name_length));
    column.nativeType = int(field.type);
    column.nativeTypeName = typeNameOf(field);
    column.fieldType = fieldTypeOf(field);
    column.length = qint64(field.length);
    column.charsetNumber = int(field.charsetnr);
    column.mysqlFlags = field.flags;
    if (previous) {
        column.catalog = nameOf(field.db, field.db_length, previousField->db, previousField->db_length,
                                previous->catalog);
        column.baseTable = nameOf(field.org_table, field.org_table_length, previousField->org_table,
                                  previousField->org_table_length, previous->baseTable);
    } else {
        column.catalog = QString::fromUtf8(field.db, int(field.db_length));
        column.baseTable = QString::fromUtf8(field.org_table, int(field.org_table_length));
    }
    column.baseColumn = QString::fromUtf8(field.org_name, int(field.org_name_length));
    column.nullability = (field.flags & NOT_NULL_FLAG) ? Nullability::NotNull : Nullability::Nullable;
    column.primaryKey = field.flags & PRI_KEY_FLAG;
    column.uniqueKey = field.flags & UNIQUE_KEY_FLAG;
    column.multipleKey = field.flags & MULTIPLE_KEY_FLAG;
    column.autoIncrement = field.flags & AUTO_INCREMENT_FLAG;
    column.isEnum = (field.flags & ENUM_FLAG) || field.type == MYSQL_TYPE_ENUM;
    column.isSet = (field.flags & SET_FLAG) || field.type == MYSQL_TYPE_SET;
    column.zerofill = field.flags & ZEROFILL_FLAG;
    column.isUnsigned = field.flags & UNSIGNED_FLAG;
    // Numbers and dates also carry the binary character set, so the type has to be tested too;
    // otherwise an INT column would count as binary.
    column.isBinary = isTextType(field.type) && field.charsetnr == unsigned(mysqlBinaryCharset);
    // A computed column such as COUNT(*) has no table behind it, so the server leaves the original
    // table name empty; there is nothing to write back to.
    column.readOnly = column.baseTable.isEmpty();
    if (field.type == MYSQL_TYPE_DECIMAL || field.type == MYSQL_TYPE_NEWDECIMAL) {
        // For a signed DECIMAL(10,2) the server reports length 12 and 2 decimals: 12 less one for
        // the point and one for the sign gives precision 10. Unsigned, the length is 11 and only
        // the point is taken off, again giving 10.
        column.scale = int(field.decimals);
        // The length counts the digits, the point and the sign.
        column.precision = int(field.length) - (field.decimals > 0 ? 1 : 0) - (column.isUnsigned ? 0 : 1);
    } else if (field.type == MYSQL_TYPE_FLOAT || field.type == MYSQL_TYPE_DOUBLE) {
        column.precision = int(field.length);
        // Floating columns without a fixed number of decimals report 31 or more, which is no real
        // scale, so it becomes 0. A FLOAT(7,2) keeps its 2.
        column.scale = field.decimals < 31 ? int(field.decimals) : 0;
    } else if (field.type == MYSQL_TYPE_DATETIME || field.type == MYSQL_TYPE_TIMESTAMP ||
               field.type == MYSQL_TYPE_TIME) {
        // For time types the decimals are the digits of the fractional second, so DATETIME(3) gets
        // precision 3.
        column.precision = int(field.decimals);
    }
    // The length is in bytes, which is also the character count for binary columns and one byte
    // character sets. The block below corrects it for wider ones.
    column.charLength = column.length;
    if (isTextType(field.type) && !column.isBinary) {
        // The server reports the length as characters times the widest character of the set. A
        // VARCHAR(50) in utf8mb4 arrives as 200 and is divided by 4 to give 50. For a character
        // set the library doesn't know, the byte length stays.
        if (const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_nr(field.charsetnr)) {
            if (charset->char_maxlen > 1)
                column.charLength = column.length / charset->char_maxlen;
        }
    }
    return column;
}

// Converts one value from its text form, for both query paths. A null pointer is SQL NULL and
// gives an invalid QVariant, whereas an empty string has a pointer and length 0. The length must
// be passed along because binary values may contain zero bytes.
QVariant valueOf(const MYSQL_FIELD& field, const char* text, unsigned long length)
{
    if (!text)
        return QVariant();
    const bool binary = field.charsetnr == unsigned(mysqlBinaryCharset);
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        // The conversion is to base 10, so the leading zeros of a ZEROFILL column do no harm:
        // 00042 gives 42.
        return QVariant(QByteArray(text, qsizetype(length)).toLongLong());
    case MYSQL_TYPE_LONGLONG:
        // An unsigned BIGINT can reach 18446744073709551615, which a signed 64-bit number can't
        // hold, so it is kept as an unsigned variant. Callers can therefore meet either variant
        // type in a Largeint field.
        if (field.flags & UNSIGNED_FLAG)
            return QVariant(QByteArray(text, qsizetype(length)).toULongLong());
        return QVariant(QByteArray(text, qsizetype(length)).toLongLong());
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return QVariant(QByteArray(text, qsizetype(length)).toDouble());
    case MYSQL_TYPE_BIT: {
        // BIT values come as raw bytes, highest byte first, not as digits. The two bytes 1 and 2
        // give 1 * 256 + 2 = 258.
        quint64 value = 0;
        for (unsigned long i = 0; i < length; ++i)
            value = (value << 8) | static_cast<unsigned char>(text[i]);
        return QVariant(qulonglong(value));
    }
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: {
        const QString string = QString::fromLatin1(text, qsizetype(length));
        const QDate date = QDate::fromString(string, Qt::ISODate);
        // MySQL can store dates that QDate can't hold, such as 0000-00-00. These are passed on as
        // their text, so a reader of a Date field must be ready for a string.
        return date.isValid() ? QVariant(date) : QVariant(string);
    }
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: {
        QString string = QString::fromLatin1(text, qsizetype(length));
        // The server puts a space between date and time where the ISO form has a T. The
        // replacement is made on a copy, so the fallback still returns the text as the server sent
        // it.
        const QDateTime stamp = QDateTime::fromString(
            QString(string).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
        return stamp.isValid() ? QVariant(stamp) : QVariant(string);
    }
    case MYSQL_TYPE_TIME: {
        const QString string = QString::fromLatin1(text, qsizetype(length));
        const QTime time = QTime::fromString(string, Qt::ISODateWithMs);
        // A TIME column holds durations as well as times of day, so a value like 25:00:00 is no
        // valid QTime and stays text.
        return time.isValid() ? QVariant(time) : QVariant(string);
    }
    case MYSQL_TYPE_GEOMETRY:
        return QVariant(QByteArray(text, qsizetype(length)));
    default:
        // What is left here is text, bytes and decimals. Bytes must not pass through UTF-8
        // decoding, which would replace invalid sequences. Decimals stay strings, so no digit is
        // lost to a double.
        if (isTextType(field.type) && binary)
            return QVariant(QByteArray(text, qsizetype(length)));
        return QVariant(QString::fromUtf8(text, qsizetype(length)));
    }
}

// Both error builders use this to choose between ConnectionLost and Failed. A code added here
// changes how callers see that error, since ConnectionLost says that the link is gone and not just
// that the statement failed.
bool isLostConnection(unsigned code)
{
    // Gone away, lost during the query, lost (extended), killed, shutting down,
    // idle too long.
    return code == 2006 || code == 2013 || code == 2055 || code == 1927 || code == 1053 || code == 4031;
}

// Owns one client handle and keeps no other state between calls. The handle is either null or
// fully connected, so the methods need to check nothing but null.
class MariaDbBackend : public Backend
{
public:
    ~MariaDbBackend() override { close(); }

    void open(const ConnectionSettings& settings) override
    {
        // Reopening drops the former connection first. If the new attempt then fails, the object
        // is left closed, not on its old connection.
        close();
        static std::once_flag once;
        // The library's global setup must not run in two threads at once, and each connection may
        // be opened from its own thread. The once flag is shared by all objects of this class.
        std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
        // The handle stays in a local variable until every check has passed, so each failure below
        // has to close it itself before throwing.
        MYSQL* mysql = mysql_init(nullptr);
        if (!mysql)
            throw DataError(QStringLiteral("Out of memory while connecting to MySQL."));
        // All SQL, names and text values are converted as UTF-8 here, so the session has to use
        // the same character set. The options take effect at connect time and must be set before
        // it.
        mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        unsigned int timeout = unsigned(settings.connectTimeoutSeconds);
        mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        // The server must never be able to ask for a local file.
        unsigned int localInfile = 0;
        mysql_optionsv(mysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
        // A silent reconnect would lose the open transaction, temporary tables and session
        // variables, and later statements would run as if nothing had happened. With it off, a
        // broken link shows up as an error.
        my_bool noReconnect = 0;
        mysql_optionsv(mysql, MYSQL_OPT_RECONNECT, &noReconnect);

        const TlsSettings& tls = settings.tls;
        // The converted texts are held in named variables so that the pointers handed to the
        // library don't point into temporaries that are already destroyed.
        const QByteArray ca = (tls.caFile.isEmpty() ? systemCaBundle() : tls.caFile).toUtf8();
        const QByteArray cert = tls.certFile.toUtf8();
        const QByteArray key = tls.keyFile.toUtf8();
        const QByteArray cipher = tls.cipherList.toUtf8();
        if (tls.mode != TlsSettings::Mode::Off) {
            // A CA file (or, to verify the server, the system's authorities) makes the library check
            // the certificate's chain; verifying the server certificate adds the host name.
            my_bool on = 1;
            mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
            // The system's bundle counts only when the server is to be verified. Without
            // verification and without a CA file of its own, the settings leave this option unset
            // although ca has a value.
            if (tls.verifyServer || !tls.caFile.isEmpty())
                mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, ca.constData());
            if (tls.verifyServer && tls.verifyHostName)
                mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
            if (!cert.isEmpty())
                mysql_optionsv(mysql, MYSQL_OPT_SSL_CERT, cert.constData());
            if (!key.isEmpty())
                mysql_optionsv(mysql, MYSQL_OPT_SSL_KEY, key.constData());
            if (!cipher.isEmpty())
                mysql_optionsv(mysql, MYSQL_OPT_SSL_CIPHER, cipher.constData());
        }

        const QByteArray host = settings.host.toUtf8();
        const QByteArray user = settings.user.toUtf8();
        const QByteArray password = settings.password.toUtf8();
        const QByteArray database = settings.database.toUtf8();
        // An empty host is passed as null, which the library takes as the local server, and an
        // empty database as null, which selects none. Port 0 means the library's default.
        // CLIENT_FOUND_ROWS makes an UPDATE report the rows it matched rather than those it
        // changed: setting 3 rows to the values they already hold gives 3, not 0.
        if (!mysql_real_connect(mysql, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                                password.constData(), database.isEmpty() ? nullptr : database.constData(),
                                unsigned(qMax(0, settings.port)), nullptr, CLIENT_FOUND_ROWS)) {
            // The message, state and code live inside the handle, so they are copied out before it
            // is closed.
            const DataError error(QString::fromUtf8(mysql_error(mysql)), DataError::Reason::Failed,
                                  QString::fromLatin1(mysql_sqlstate(mysql)), int(mysql_errno(mysql)));
            mysql_close(mysql);
            throw error;
        }
        // The library falls back to a plain connection when the server offers no TLS; a mode that
        // asks for TLS must not go on without it.
        if (tls.mode == TlsSettings::Mode::Required && !mysql_get_ssl_cipher(mysql)) {
            mysql_close(mysql);
            throw DataError(QStringLiteral("The server does not support TLS, which the SSL mode requires; "
                                           "no connection was made."),
                            DataError::Reason::Failed);
        }
        // Ownership passes to the object here, after the last step that can throw.
        m_mysql = mysql;
    }

    // May be called repeatedly; open and the destructor both rely on that. Setting the pointer to
    // null is what makes isOpen and requireConnection see the object as closed.
    void close() override
    {
        if (m_mysql) {
            mysql_close(m_mysql);
            m_mysql = nullptr;
        }
    }

    // Tells whether a handle is held, not whether the server still answers. After a lost link it
    // stays true until close is called.
    bool isOpen() const override { return m_mysql != nullptr; }

    // A negative maxRows keeps all rows, 0 keeps none, and the columns are filled in either case.
    // Throws NotOpen without a connection.
    QueryResult query(const QString& sql, const QVariantList& params, int maxRows) override
    {
        requireConnection();
        // Without values the text protocol saves the extra prepare step and also takes statements
        // that the server refuses to prepare.
        if (params.isEmpty())
            return textQuery(sql, maxRows);
        return preparedQuery(sql, params, maxRows);
    }

    // The limit of 0 still reads a returned result set to its end, leaving the connection ready
    // for the next command. The count is set for statements without a result set.
    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        return query(sql, params, 0).rowsAffected;
    }

    // Prepares the statement but doesn't execute it, so the SQL has no effect on data and may
    // contain unfilled parameters. A statement that returns no columns gives an empty list.
    QList<ColumnInfo> describe(const QString& sql) override
    {
        requireConnection();
        Statement statement(prepare(sql));
        QList<ColumnInfo> columns;
        if (MYSQL_RES* metadata = mysql_stmt_result_metadata(statement.handle)) {
            const unsigned count = mysql_num_fields(metadata);
            const MYSQL_FIELD* fields = mysql_fetch_fields(metadata);
            columns.reserve(count);
            // Field i - 1 and the last column in the list describe the same column, which lets
            // columnOf reuse its database and table names. This holds because exactly one column
            // is appended per round.
            for (unsigned i = 0; i < count; ++i)
                columns << (i ? columnOf(fields[i], &fields[i - 1], &columns.constLast()) : columnOf(fields[i]));
            mysql_free_result(metadata);
        }
        return columns;
    }

    QString serverVersion() const override
    {
        return m_mysql ? QString::fromUtf8(mysql_get_server_info(m_mysql)) : QString();
    }
    // MariaDB servers put their name into the version text and MySQL servers don't. A closed
    // connection has an empty version and so answers MySQL.
    QString serverName() const override
    {
        return serverVersion().contains(QLatin1String("MariaDB"), Qt::CaseInsensitive)
                   ? QStringLiteral("MariaDB")
                   : QStringLiteral("MySQL");
    }
    QString driverVersion() const override { return QString::fromUtf8(mysql_get_client_info()); }
    bool usesTls() const override { return m_mysql && mysql_get_ssl_cipher(m_mysql) != nullptr; }

    // Reads the status flags that came with the server's last reply, so asking costs no round
    // trip. Without a connection, or if the flags can't be read, the answer is false.
    bool inTransaction() const override
    {
        if (!m_mysql)
            return false;
        unsigned int status = 0;
        if (mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
            return false;
        // With autocommit off every statement runs inside a transaction.
        return (status & SERVER_STATUS_IN_TRANS) || !(status & SERVER_STATUS_AUTOCOMMIT);
    }
    // These three have no parameters and so go through the text protocol. START TRANSACTION
    // implicitly commits a transaction that is already open, so calls must not be nested.
    void beginTransaction() override { execute(QStringLiteral("START TRANSACTION"), {}); }
    void commit() override { execute(QStringLiteral("COMMIT"), {}); }
    void rollback() override { execute(QStringLiteral("ROLLBACK"), {}); }

private:
    // Closes a prepared statement on every way out of a method, exceptions included. Copying is
    // forbidden because two copies would close the same handle twice.
    struct Statement
    {
        explicit Statement(MYSQL_STMT* statement) : handle(statement) {}
        ~Statement() { mysql_stmt_close(handle); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        MYSQL_STMT* handle;
    };

    void requireConnection() const
    {
        if (!m_mysql)
            throw DataError(QStringLiteral("The connection is not open."), DataError::Reason::NotOpen);
    }

    // Reads the handle's latest error, so it must be called before another library call on the
    // handle overwrites it. The texts are copied, and the result outlives the handle.
    DataError connectionError() const
    {
        const unsigned code = mysql_errno(m_mysql);
        return DataError(QString::fromUtf8(mysql_error(m_mysql)),
                         isLostConnection(code) ? DataError::Reason::ConnectionLost
                                                : DataError::Reason::Failed,
                         QString::fromLatin1(mysql_sqlstate(m_mysql)), int(code));
    }

    // Errors of a prepared statement are stored on the statement and not on the connection, hence
    // the separate reader. The statement must still be open when this is called.
    static DataError statementError(MYSQL_STMT* statement)
    {
        const unsigned code = mysql_stmt_errno(statement);
        return DataError(QString::fromUtf8(mysql_stmt_error(statement)),
                         isLostConnection(code) ? DataError::Reason::ConnectionLost
                                                : DataError::Reason::Failed,
                         QString::fromLatin1(mysql_stmt_sqlstate(statement)), int(code));
    }

    QueryResult textQuery(const QString& sql, int maxRows)
    {
        const QByteArray text = sql.toUtf8();
        if (mysql_real_query(m_mysql, text.constData(), (unsigned long)text.size()) != 0)
            throw connectionError();
        QueryResult result;
        // Rows are streamed from the server instead of being stored first, which saves memory for
        // large results. In return, the connection can take no other command until the last row
        // has been read.
        MYSQL_RES* rows = mysql_use_result(m_mysql);
        if (!rows) {
            // A null result means either a statement without rows or a failed read. A field count
            // above zero shows that columns were due, so it is an error; with zero, the affected
            // rows are the answer.
            if (mysql_field_count(m_mysql) != 0)
                throw connectionError();
            result.rowsAffected = qint64(mysql_affected_rows(m_mysql));
            return result;
        }
        const unsigned count = mysql_num_fields(rows);
        const MYSQL_FIELD* fields = mysql_fetch_fields(rows);
        for (unsigned i = 0; i < count; ++i)
            result.columns << columnOf(fields[i]);
        while (MYSQL_ROW row = mysql_fetch_row(rows)) {
            // Rows past the limit are read and dropped (the protocol has no way to stop).
            if (maxRows >= 0 && result.rows.size() >= maxRows)
                continue;
            // The lengths belong to the row just fetched and change with the next fetch. They are
            // the sole way to find the end of values that contain zero bytes.
            const unsigned long* lengths = mysql_fetch_lengths(rows);
            QVariantList values;
            values.reserve(int(count));
            for (unsigned i = 0; i < count; ++i)
                values << valueOf(fields[i], row[i], lengths[i]);
            result.rows << values;
        }
        // The fetch returns null both at the end of the rows and on an error, so the error code
        // has to tell them apart. Otherwise a link that broke halfway would pass for a short but
        // complete result.
        const unsigned code = mysql_errno(m_mysql);
        if (code != 0) {
            const DataError error = connectionError();
            mysql_free_result(rows);
            throw error;
        }
        mysql_free_result(rows);
        return result;
    }

    // Returns an open statement that the caller must close; both callers wrap it in Statement at
    // once. On failure it is closed here, after its error has been copied.
    MYSQL_STMT* prepare(const QString& sql)
    {
        MYSQL_STMT* statement = mysql_stmt_init(m_mysql);
        if (!statement)
            throw connectionError();
        const QByteArray text = sql.toUtf8();
        if (mysql_stmt_prepare(statement, text.constData(), (unsigned long)text.size()) != 0) {
            const DataError error = statementError(statement);
            mysql_stmt_close(statement);
            throw error;
        }
        return statement;
    }

    // Binds the values, executes, and reads the rows as text so that valueOf can treat them like
    // those of textQuery. The values are sent apart from the SQL and need no quoting.
    QueryResult preparedQuery(const QString& sql, const QVariantList& params, int maxRows)
    {
        Statement statement(prepare(sql));
        MYSQL_STMT* handle = statement.handle;
        const unsigned expected = mysql_stmt_param_count(handle);
        // The bind call takes an array without its size and reads one entry per parameter, so with
        // too few values it would read past the end.
        if (expected != unsigned(params.size()))
            throw DataError(QStringLiteral("The statement has %1 parameters, %2 values were given.")
                                .arg(expected)
                                .arg(params.size()),
                            DataError::Reason::InvalidArgument);

        // Each bind entry holds pointers into these vectors. They get their full size up front and
        // must not grow or go away before the statement has executed, or the pointers would
        // dangle.
        std::vector<MYSQL_BIND> binds(params.size());
        std::vector<QByteArray> storage(params.size());
        std::vector<long long> integers(params.size());
        std::vector<double> doubles(params.size());
        std::vector<MYSQL_TIME> times(params.size());
        std::vector<char> nulls(params.size());
        std::vector<unsigned long> lengths(params.size());
        for (int i = 0; i < params.size(); ++i) {
            MYSQL_BIND& bind = binds[size_t(i)];
            std::memset(&bind, 0, sizeof bind);
            const QVariant& value = params.at(i);
            if (value.isNull()) {
                // An SQL NULL needs no buffer; the type alone says it.
                bind.buffer_type = MYSQL_TYPE_NULL;
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
                integers[size_t(i)] = value.toLongLong();
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = &integers[size_t(i)];
                break;
            case QMetaType::ULongLong:
                // The slot is signed, so the bits are stored unchanged and is_unsigned tells the
                // library how to read them: 18446744073709551615 is held as -1 and sent as the
                // large number.
                integers[size_t(i)] = static_cast<long long>(value.toULongLong());
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.is_unsigned = 1;
                bind.buffer = &integers[size_t(i)];
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                doubles[size_t(i)] = value.toDouble();
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                bind.buffer = &doubles[size_t(i)];
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime:
            case QMetaType::QTime: {
                MYSQL_TIME& time = times[size_t(i)];
                std::memset(&time, 0, sizeof time);
                const QDateTime stamp =
                    value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
                if (value.typeId() == QMetaType::QTime) {
                    const QTime t = value.toTime();
                    time.hour = unsigned(t.hour());
                    time.minute = unsigned(t.minute());
                    time.second = unsigned(t.second());
                    // The library counts in microseconds and Qt in milliseconds, so 250 ms becomes
                    // 250000.
                    time.second_part = (unsigned long)(t.msec()) * 1000;
                    time.time_type = MYSQL_TIMESTAMP_TIME;
                    bind.buffer_type = MYSQL_TYPE_TIME;
                } else {
                    // The parts are taken as the value shows them in its own time zone, without
                    // converting to the server's zone.
                    time.year = unsigned(stamp.date().year());
                    time.month = unsigned(stamp.date().month());
                    time.day = unsigned(stamp.date().day());
                    time.hour = unsigned(stamp.time().hour());
                    time.minute = unsigned(stamp.time().minute());
                    time.second = unsigned(stamp.time().second());
                    time.second_part = (unsigned long)(stamp.time().msec()) * 1000;
                    const bool dateOnly = value.typeId() == QMetaType::QDate;
                    time.time_type = dateOnly ? MYSQL_TIMESTAMP_DATE : MYSQL_TIMESTAMP_DATETIME;
                    bind.buffer_type = dateOnly ? MYSQL_TYPE_DATE : MYSQL_TYPE_DATETIME;
                }
                bind.buffer = &time;
                break;
            }
            // Bytes are bound as a blob so that the server doesn't treat them as text in the
            // session's character set.
            case QMetaType::QByteArray:
                storage[size_t(i)] = value.toByteArray();
                bind.buffer_type = MYSQL_TYPE_BLOB;
                break;
            // Other types go as their text, and the server converts it to what the column or
            // expression needs.
            default:
                storage[size_t(i)] = value.toString().toUtf8();
                bind.buffer_type = MYSQL_TYPE_STRING;
                break;
            }
            if (bind.buffer_type == MYSQL_TYPE_BLOB || bind.buffer_type == MYSQL_TYPE_STRING) {
                // The pointer is taken only now, because assigning to the storage entry above may
                // replace its buffer.
                bind.buffer = storage[size_t(i)].data();
                lengths[size_t(i)] = (unsigned long)storage[size_t(i)].size();
                bind.buffer_length = lengths[size_t(i)];
                bind.length = &lengths[size_t(i)];
            }
        }
        if (!binds.empty() && mysql_stmt_bind_param(handle, binds.data()) != 0)
            throw statementError(handle);
        if (mysql_stmt_execute(handle) != 0)
            throw statementError(handle);

        QueryResult result;
        MYSQL_RES* metadata = mysql_stmt_result_metadata(handle);
        // No metadata means that the statement returns no result set, so the affected rows are the
        // whole answer.
        if (!metadata) {
            result.rowsAffected = qint64(mysql_stmt_affected_rows(handle));
            return result;
        }
        const unsigned count = mysql_num_fields(metadata);
        const MYSQL_FIELD* fields = mysql_fetch_fields(metadata);
        for (unsigned i = 0; i < count; ++i)
            result.columns << columnOf(fields[i]);

        // Every column is fetched as text (the client converts), like the text protocol.
        std::vector<MYSQL_BIND> columns(count);
        std::vector<QByteArray> buffers(count);
        std::vector<unsigned long> columnLengths(count);
        // These vectors need a real address per element for the binds below. my_bool is a char
        // type and gives one, which a vector of bool would not.
        std::vector<my_bool> columnNulls(count);
        std::vector<my_bool> truncated(count);
        for (unsigned i = 0; i < count; ++i) {
            MYSQL_BIND& bind = columns[i];
            std::memset(&bind, 0, sizeof bind);
            // Most values fit into 256 bytes, and the buffers are reused for every row. Longer
            // values are fetched again below, so the size affects speed but not results.
            buffers[i].resize(256);
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = buffers[i].data();
            bind.buffer_length = (unsigned long)buffers[i].size();
            bind.length = &columnLengths[i];
            bind.is_null = &columnNulls[i];
            bind.error = &truncated[i];
        }
        if (mysql_stmt_bind_result(handle, columns.data()) != 0) {
            mysql_free_result(metadata);
            throw statementError(handle);
        }
        for (;;) {
            const int rc = mysql_stmt_fetch(handle);
            if (rc == MYSQL_NO_DATA)
                break;
            // A return of 1 is an error. The code for truncated data is let through on purpose,
            // since the length check per column deals with it.
            if (rc == 1) {
                const DataError error = statementError(handle);
                mysql_free_result(metadata);
                throw error;
            }
            // As with plain text queries, the remaining rows are fetched and dropped so that the
            // connection is free afterwards.
            if (maxRows >= 0 && result.rows.size() >= maxRows)
                continue;
            QVariantList values;
            values.reserve(int(count));
            for (unsigned i = 0; i < count; ++i) {
                // The null flag goes first: for a NULL column the buffer and length say nothing
                // about this row.
                if (columnNulls[i]) {
                    values << QVariant();
                    continue;
                }
                // The library stores the full length even when it cut the value. A 1000 byte text
                // reports 1000 against a buffer of 256 and is fetched again, while one of exactly
                // 256 bytes is used as it is.
                if (columnLengths[i] > (unsigned long)buffers[i].size()) {
                    // Too long for the buffer: fetch this column again, whole.
                    QByteArray whole(qsizetype(columnLengths[i]), Qt::Uninitialized);
                    MYSQL_BIND again;
                    std::memset(&again, 0, sizeof again);
                    unsigned long wholeLength = 0;
                    again.buffer_type = MYSQL_TYPE_STRING;
                    again.buffer = whole.data();
                    again.buffer_length = (unsigned long)whole.size();
                    again.length = &wholeLength;
                    // Reads column i of the current row from offset 0, so it has to happen before
                    // the next fetch moves on.
                    if (mysql_stmt_fetch_column(handle, &again, i, 0) != 0) {
                        const DataError error = statementError(handle);
                        mysql_free_result(metadata);
                        throw error;
                    }
                    values << valueOf(fields[i], whole.constData(), wholeLength);
                } else {
                    values << valueOf(fields[i], buffers[i].constData(), columnLengths[i]);
                }
            }
            result.rows << values;
        }
        // The field descriptions belong to the metadata and valueOf reads them for each row, so it
        // can't be freed earlier.
        mysql_free_result(metadata);
        return result;
    }

    // Owned by this object; null means closed.
    MYSQL* m_mysql = nullptr;
};

} // namespace

// Gives a closed backend that the caller owns and must open before running queries.
std::unique_ptr<Backend> makeMariaDbBackend()
{
    return std::make_unique<MariaDbBackend>();
}

} // namespace data::detail
