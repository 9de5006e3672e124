// SQLite through libsqlite3.

#include "backend.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <sqlite3.h>

namespace data::detail {

namespace {

// These numbers leave this code as ColumnInfo::nativeType. 5 is absent because
// describeSqliteDeclaredType gives it to columns without a declared type.
enum Affinity
{
    AffinityInteger = 1,
    AffinityReal = 2,
    AffinityText = 3,
    AffinityBlob = 4,
    AffinityNumeric = 6
};

// SQLite's own rules for the affinity of a declared type.
int affinityOf(const QString& declared)
{
    // The order of the tests decides when several words occur: "FLOATING POINT" has integer
    // affinity, because "POINT" contains "INT" and that test comes first.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return AffinityInteger;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return AffinityText;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return AffinityBlob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return AffinityReal;
    return AffinityNumeric;
}

FieldType fieldTypeOf(const QString& declared)
{
    // Type names that SQLite itself gives no special meaning are looked for first, and the
    // affinity decides the rest. "DATETIME" and "TIMESTAMP" must be tested before "DATE" and
    // "TIME", whose prefix tests would otherwise catch them.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("BOOL")))
        return FieldType::Boolean;
    if (type.contains(QLatin1String("DATETIME")) || type.contains(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
    if (type.startsWith(QLatin1String("DATE")))
        return FieldType::Date;
    if (type.startsWith(QLatin1String("TIME")))
        return FieldType::Time;
    if (type.contains(QLatin1String("GUID")) || type.contains(QLatin1String("UUID")))
        return FieldType::Guid;
    if (type.contains(QLatin1String("DECIMAL")) || type.contains(QLatin1String("NUMERIC")))
        return FieldType::Bcd;
    if (type.contains(QLatin1String("MONEY")) || type.contains(QLatin1String("CURRENCY")))
        return FieldType::Currency;
    switch (affinityOf(declared)) {
    case AffinityInteger:
        if (type.contains(QLatin1String("SMALLINT")) || type.contains(QLatin1String("TINYINT")))
            return FieldType::Smallint;
        // Only the exact word "INTEGER" or a name with "BIGINT" becomes 64 bits wide; "INT" and
        // "MEDIUMINT" fall through to Integer.
        if (type.contains(QLatin1String("BIGINT")) || type == QLatin1String("INTEGER"))
            return FieldType::Largeint;
        return FieldType::Integer;
    case AffinityText:
        // "TINYTEXT" gives a memo, "CHAR(10)" a fixed-width field, and "VARCHAR(40)", which
        // contains but does not start with "CHAR", a variable one.
        if (type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CLOB")))
            return FieldType::WideMemo;
        if (type.startsWith(QLatin1String("CHAR")) || type.startsWith(QLatin1String("NCHAR")))
            return FieldType::FixedWideChar;
        return FieldType::WideString;
    case AffinityReal:
        return FieldType::Float;
    case AffinityBlob:
        // Without a declared type a column may hold values of any kind, hence Variant; a declared
        // BLOB is known to be binary.
        return declared.isEmpty() ? FieldType::Variant : FieldType::Blob;
    default:
        return FieldType::Float;
    }
}

// The length in a declared type such as VARCHAR(40) or DECIMAL(10,2).
void declaredSize(const QString& declared, ColumnInfo& column)
{
    // Reads column.fieldType to choose the fields to fill, so that must be set beforehand.
    // "DECIMAL(10,2)" gives precision 10 and scale 2, "DECIMAL(10)" scale 0 because the missing
    // part converts to 0, and "VARCHAR(40)" gives both lengths 40.
    const int open = declared.indexOf(QLatin1Char('('));
    const int close = declared.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return;
    const QStringList parts = declared.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    bool ok = false;
    const int first = parts.value(0).trimmed().toInt(&ok);
    // Something like "VARCHAR(MAX)" or empty parentheses has no number, and the column keeps the
    // sizes it had.
    if (!ok)
        return;
    if (column.fieldType == FieldType::Bcd || column.fieldType == FieldType::Float) {
        column.precision = first;
        column.scale = parts.value(1).trimmed().toInt();
    } else {
        column.length = first;
        column.charLength = first;
    }
}

// Owns one SQLite connection and turns its failures into DataError, with SQLite's result code as
// the native code. The connection is opened without SQLite's own mutex, so one backend must not be
// used by two threads at the same time.
class SqliteBackend : public Backend
{
public:
    ~SqliteBackend() override { close(); }

    void open(const ConnectionSettings& settings) override
    {
        // The earlier connection goes first, so a failed open leaves the backend closed rather
        // than still attached to the previous file.
        close();
        const QString path = settings.database;
        if (path.trimmed().isEmpty())
            throw DataError(QStringLiteral("No SQLite database file was given."),
                            DataError::Reason::InvalidArgument);
        const QFileInfo info(path);
        // SQLite would otherwise create an empty database in place of a mistyped one.
        if (!info.exists())
            throw DataError(QStringLiteral("The SQLite database file \"%1\" does not exist.").arg(path));
        if (info.isDir())
            throw DataError(QStringLiteral("\"%1\" is a folder, not an SQLite database file.").arg(path));
        sqlite3* db = nullptr;
        const QByteArray name = QFile::encodeName(path);
        const int rc =
            sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // SQLite usually hands out a handle even when opening fails. The message belongs to that
        // handle, so it is read before the handle is closed; without a handle only the general
        // text for the code is available.
        if (rc != SQLITE_OK) {
            const QString message =
                db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(db);
            throw DataError(QStringLiteral("Cannot open the SQLite database \"%1\": %2").arg(path, message),
                            DataError::Reason::Failed, {}, rc);
        }
        m_db = db;
        // A database locked by another connection is retried for up to five seconds before a
        // statement fails as busy.
        sqlite3_busy_timeout(m_db, 5000);
        // From here on errors carry the detailed codes: a violated unique constraint reports 2067
        // instead of the general 19. Code that compares native codes must expect these.
        sqlite3_extended_result_codes(m_db, 1);
        // A file that is not a database opens fine and fails on first use: find out now.
        try {
            query(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, 1);
        } catch (const DataError& error) {
            // The caught error holds its own copy of the message, so closing first loses nothing,
            // and isOpen() is false once the exception leaves.
            close();
            throw DataError(
                QStringLiteral("Cannot open the SQLite database \"%1\": %2").arg(path, error.message()),
                error.reason(), error.sqlState(), error.nativeCode());
        }
    }

    void close() override
    {
        if (m_db) {
            // Unlike sqlite3_close, this accepts statements that are not yet finalised: SQLite
            // keeps the connection alive until the last of them is gone.
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
    }

    bool isOpen() const override { return m_db != nullptr; }

    QueryResult query(const QString& sql, const QVariantList& params, int maxRows) override
    {
        // The wrapper finalises the statement on every way out, including the exceptions thrown by
        // bind() and by a failed step.
        Statement statement(prepare(sql, true));
        bind(statement.handle, params);
        QueryResult result;
        // Read before the first step, so a result without rows still names its columns. The short
        // form without table facts is required here, because addTableFacts() itself runs through
        // query().
        result.columns = columnsOf(statement.handle, false);
        const int count = sqlite3_column_count(statement.handle);
        // A negative maxRows means no limit. The limit is tested before stepping, so with 1 the
        // second row is never fetched.
        while (maxRows < 0 || result.rows.size() < maxRows) {
            const int rc = sqlite3_step(statement.handle);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                throw error(rc);
            QVariantList row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row << value(statement.handle, i);
            result.rows << row;
        }
        // A statement without result columns is taken as one that changes data; for one with
        // columns the count would mean nothing, hence -1.
        result.rowsAffected = count == 0 ? sqlite3_changes(m_db) : -1;
        return result;
    }

    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        // The pointers below all point into this buffer, so it must outlive the loop. Positions
        // are counted in UTF-8 bytes, not in characters of the QString.
        const QByteArray text = sql.toUtf8();
        const char* head = text.constData();
        const char* const end = text.constData() + text.size();
        qint64 affected = 0;
        bool first = true;
        // Without parameters a script of several statements runs whole.
        while (head < end) {
            sqlite3_stmt* handle = nullptr;
            const char* tail = nullptr;
            const int rc = sqlite3_prepare_v2(m_db, head, int(end - head), &handle, &tail);
            if (rc != SQLITE_OK)
                throw error(rc);
            Statement statement(handle);
            // Moved on before the empty-handle test; otherwise a trailing comment or a stray
            // semicolon would be compiled again forever.
            head = tail;
            if (!handle)
                continue;
            if (!first && !params.isEmpty())
                throw DataError(QStringLiteral("Parameters can only be bound to a single statement."),
                                DataError::Reason::InvalidArgument);
            // bind() also runs with an empty list, so a first statement with placeholders but no
            // values is refused.
            if (first)
                bind(handle, params);
            first = false;
            int step = SQLITE_ROW;
            while (step == SQLITE_ROW)
                step = sqlite3_step(handle);
            if (step != SQLITE_DONE)
                throw error(step);
            // Overwritten by each statement: a script that inserts three rows and then one returns
            // 1, not 4.
            affected = sqlite3_changes(m_db);
        }
        return affected;
    }

    QList<ColumnInfo> describe(const QString& sql) override
    {
        // The statement is compiled but never stepped, so nothing is changed. The full form adds
        // default values and uniqueness from the table.
        Statement statement(prepare(sql, true));
        return columnsOf(statement.handle, true);
    }

    // This is the version of the SQLite library in use, so it can be asked without an open
    // connection.
    QString serverVersion() const override { return QString::fromLatin1(sqlite3_libversion()); }
    QString serverName() const override { return QStringLiteral("SQLite"); }
    QString driverVersion() const override { return serverVersion(); }

    // SQLite is in autocommit mode exactly when no transaction is open, hence the negation. The
    // handle is tested first because the function needs a valid connection.
    bool inTransaction() const override { return m_db && !sqlite3_get_autocommit(m_db); }
    // A plain BEGIN takes no lock yet; that happens at the first read or write, so a busy error
    // can surface there rather than here.
    void beginTransaction() override { execute(QStringLiteral("BEGIN"), {}); }
    void commit() override { execute(QStringLiteral("COMMIT"), {}); }
    void rollback() override { execute(QStringLiteral("ROLLBACK"), {}); }

private:
    // Sole owner of a prepared statement. Copying is forbidden because two owners would finalise
    // the same handle twice; a null handle is fine, as finalising it does nothing.
    struct Statement
    {
        explicit Statement(sqlite3_stmt* statement) : handle(statement) {}
        ~Statement() { sqlite3_finalize(handle); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        sqlite3_stmt* handle;
    };

    // SQLite keeps only the message of the latest call on the connection, so this must be called
    // straight after the failure. In "throw error(rc)" the text is read before unwinding finalises
    // the statement.
    DataError error(int rc) const
    {
        return DataError(QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)),
                         DataError::Reason::Failed, {}, rc);
    }

    // Compiles the text and passes ownership of the handle to the caller, which wraps it in a
    // Statement at once. Until then each error path here has to release it by hand.
    sqlite3_stmt* prepare(const QString& sql, bool single)
    {
        if (!m_db)
            throw DataError(QStringLiteral("The connection is not open."), DataError::Reason::NotOpen);
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* handle = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &handle, &tail);
        if (rc != SQLITE_OK)
            throw error(rc);
        // For blank text or a lone comment SQLite reports success but gives no handle.
        if (!handle)
            throw DataError(QStringLiteral("The statement is empty."), DataError::Reason::InvalidArgument);
        if (single && tail && QByteArray(tail).trimmed().size() > 0) {
            // Only comments may follow; anything else would be silently skipped.
            sqlite3_stmt* next = nullptr;
            // Compiling the rest tells comments from statements: "SELECT 1; -- note" yields no
            // second handle and passes, while "SELECT 1; SELECT 2" yields one and is refused. A
            // rest that does not compile is refused as well. The tail points into the text buffer,
            // which is why that is a named variable.
            const int rest = sqlite3_prepare_v2(m_db, tail, -1, &next, nullptr);
            sqlite3_finalize(next);
            if (rest != SQLITE_OK || next) {
                sqlite3_finalize(handle);
                throw DataError(QStringLiteral("Only one statement can be run at a time here."),
                                DataError::Reason::InvalidArgument);
            }
        }
        return handle;
    }

    void bind(sqlite3_stmt* statement, const QVariantList& params)
    {
        // SQLite reports the highest parameter index, so a numbered placeholder used several times
        // counts once. addTableFacts() relies on this: its second query repeats ?2 and still takes
        // three values.
        const int expected = sqlite3_bind_parameter_count(statement);
        if (expected != params.size())
            throw DataError(QStringLiteral("The statement has %1 parameters, %2 values were given.")
                                .arg(expected)
                                .arg(params.size()),
                            DataError::Reason::InvalidArgument);
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& value = params.at(i);
            // SQLite numbers parameters from 1, the list from 0.
            const int index = i + 1;
            int rc = SQLITE_OK;
            // Tested before the type, because a null variant can still have one; the switch would
            // then store that type's default, such as 0, instead of NULL.
            if (value.isNull()) {
                rc = sqlite3_bind_null(statement, index);
            } else {
                switch (value.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::Long:
                case QMetaType::ULong:
                    // SQLite has a single integer type of up to 64 bits, so the narrower types are
                    // widened and a Bool is stored as 1 or 0.
                    rc = sqlite3_bind_int64(statement, index, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(statement, index, value.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local
                    // array is gone before the statement is stepped.
                    rc = sqlite3_bind_blob64(statement, index, bytes.constData(),
                                             sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                    break;
                }
                case QMetaType::QDate:
                    // SQLite has no date or time types. ISO text with the largest unit first sorts
                    // in order of time even when compared as plain text.
                    rc = bindText(statement, index, value.toDate().toString(Qt::ISODate));
                    break;
                case QMetaType::QTime:
                    rc = bindText(statement, index, value.toTime().toString(Qt::ISODateWithMs));
                    break;
                case QMetaType::QDateTime:
                    // Written with a blank between date and time and with milliseconds, a form
                    // SQLite's own date functions understand. The time zone of the value is not
                    // written.
                    rc = bindText(statement, index,
                                  value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
                    break;
                default:
                    rc = bindText(statement, index, value.toString());
                    break;
                }
            }
            if (rc != SQLITE_OK)
                throw error(rc);
        }
    }

    static int bindText(sqlite3_stmt* statement, int index, const QString& text)
    {
        // The length passed on is that of the UTF-8 form in bytes, which exceeds the QString's
        // size for non-ASCII text. As with blobs, SQLite must copy it, since this buffer ends with
        // the function.
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text64(statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    static QVariant value(sqlite3_stmt* statement, int column)
    {
        // Goes by how this one value is stored, not by the column's declared type, so the same
        // column can yield a number in one row and text in the next.
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement, column));
        case SQLITE_TEXT:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                  sqlite3_column_bytes(statement, column)));
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
            // An empty blob becomes an empty QByteArray and so stays distinct from NULL, which
            // becomes an invalid variant below.
            return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement, column)));
        }
        default:
            return QVariant();
        }
    }

    QList<ColumnInfo> columnsOf(sqlite3_stmt* statement, bool full)
    {
        QList<ColumnInfo> columns;
        const int count = sqlite3_column_count(statement);
        for (int i = 0; i < count; ++i) {
            ColumnInfo column;
            column.name = QString::fromUtf8(sqlite3_column_name(statement, i));
            // An expression has no declared type; SQLite returns a null pointer, which turns into
            // an empty string and so into a Variant field.
            describeSqliteDeclaredType(QString::fromUtf8(sqlite3_column_decltype(statement, i)), column);
            // These three look through aliases: for "SELECT o.id AS n FROM orders o" the column is
            // named "n", but the table is "orders" and the origin "id".
            const char* database = sqlite3_column_database_name(statement, i);
            const char* table = sqlite3_column_table_name(statement, i);
            const char* origin = sqlite3_column_origin_name(statement, i);
            if (table && origin) {
                column.schema = QString::fromUtf8(database);
                column.baseTable = QString::fromUtf8(table);
                column.baseColumn = QString::fromUtf8(origin);
                int notNull = 0;
                int primaryKey = 0;
                int autoIncrement = 0;
                // If the lookup fails, nullability and key flags keep their defaults and the
                // column is still returned.
                if (sqlite3_table_column_metadata(m_db, database, table, origin, nullptr, nullptr, &notNull,
                                                  &primaryKey, &autoIncrement) == SQLITE_OK) {
                    column.nullability = notNull ? Nullability::NotNull : Nullability::Nullable;
                    column.primaryKey = primaryKey != 0;
                    column.autoIncrement = autoIncrement != 0;
                }
                // This test ends a recursion: addTableFacts() calls query(), which comes back here
                // with full set to false.
                if (full)
                    addTableFacts(column);
            } else {
                // A computed column such as count(*) has no table column behind it that could be
                // written to.
                column.readOnly = true;
            }
            columns << column;
        }
        return columns;
    }

    // Default and single-column uniqueness, from the table's pragmas (bound names).
    void addTableFacts(ColumnInfo& column)
    {
        const QString schema = column.schema.isEmpty() ? QStringLiteral("main") : column.schema;
        const QueryResult info =
            query(QStringLiteral("SELECT dflt_value FROM pragma_table_info(?1, ?2) WHERE name = ?3"),
                  {column.baseTable, schema, column.baseColumn}, 1);
        // The default is SQL text as declared, so a string default keeps its quotes. A column
        // without one gives NULL, which becomes an empty string.
        if (!info.rows.isEmpty())
            column.defaultExpression = info.rows.first().value(0).toString();
        // Counts unique indexes made of exactly this column. One on (a) marks a as unique, while
        // one on (a, b) marks neither, since only the pair is unique. An INTEGER PRIMARY KEY has
        // no index of its own and shows up only through primaryKey.
        const QueryResult unique = query(
            QStringLiteral("SELECT count(*) FROM pragma_index_list(?1, ?2) AS il WHERE il.\"unique\" = 1 "
                           "AND (SELECT count(*) FROM pragma_index_info(il.name, ?2)) = 1 "
                           "AND (SELECT name FROM pragma_index_info(il.name, ?2)) = ?3"),
            {column.baseTable, schema, column.baseColumn}, 1);
        column.uniqueKey = !unique.rows.isEmpty() && unique.rows.first().value(0).toLongLong() > 0;
    }

    // Null means closed; isOpen(), inTransaction() and prepare() all go by this.
    sqlite3* m_db = nullptr;
};

} // namespace

std::unique_ptr<Backend> makeSqliteBackend()
{
    // The backend starts closed; open() has to succeed before statements can run.
    return std::make_unique<SqliteBackend>();
}

} // namespace data::detail

namespace data {

// The field type must be set before declaredSize(), which uses it to choose between precision and
// length. "DECIMAL(10,2)" ends up with native type 6, field type Bcd, precision 10 and scale 2;
// "VARCHAR(40)" with 3, WideString and length 40.
void describeSqliteDeclaredType(const QString& declared, ColumnInfo& column)
{
    column.nativeTypeName = declared;
    column.nativeType = declared.isEmpty() ? 5 : detail::affinityOf(declared);
    column.fieldType = detail::fieldTypeOf(declared);
    detail::declaredSize(declared, column);
}

} // namespace data
