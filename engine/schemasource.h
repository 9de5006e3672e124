#pragma once
// What the engine needs from a schema reader, in plain values: the connection values of a database,
// the arguments a reader connects with, the tables and views it lists and the columns it reads. The
// engine reads schemas only through SchemaSource; the real one is the schema reader library created
// by class id (orlentaschemasource.h), tests may put their own in its place.

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qelvo {

class FENDatabase;

// The twenty values of LoadDB, in their order; the database object keeps them as its DB* settings.
struct ConnectionValues
{
    QString dbName;
    QString dbType;
    QString path;
    QString phyPath;
    bool useServerMapPath = false;
    QString connStr;
    QString schema;
    QString host;
    QString port;
    QString uid;
    QString pwd;
    QString sid;
    QString method;
    QString url;
    QString encoding;
    QString sslCaCert;
    QString sslCert;
    QString sslCipherList;
    QString sslKey;
    QString sslMode;

    static ConnectionValues fromDatabase(const FENDatabase& database);
    void storeIn(FENDatabase& database) const;
    bool operator==(const ConnectionValues&) const = default;
};

// Database kinds as the schema reader tells them apart by the type text (tested in this order).
enum class SchemaKind
{
    MySql,
    PostgreSql,
    Oracle,
    SqlServer,
    Sqlite,
    Other, // ODBC and every other text: read through the connection string
};
SchemaKind schemaKindOf(const QString& dbType);
// The product name the engine records as DBDBMSName.
QString productNameOf(SchemaKind kind);

// What a reader is set up with and connects with (LoadDb's arguments and the properties set before).
struct ReaderArguments
{
    QString serverType;
    QString host;
    QString database;
    QString user;
    QString password;
    qint32 port = 0;
    QString method;
    QString url;
    QString encoding;
    QString schema;
    QString sslCaCert;
    QString sslCert;
    QString sslCipherList;
    QString sslKey;
    QString sslMode;
};

// The reader's arguments for the values: with the database to list its tables, or without
// (withDatabase false) to list the server's databases.
ReaderArguments readerArguments(const ConnectionValues& values, bool withDatabase);

// A connection string without its password item ("PWD", "Password"); the password it held goes to
// *password unless that holds one already.
QString withoutPassword(const QString& connectionString, QString* password);
// A connection string with the user and password added as "UID" and "PWD" where it names none.
QString withLogin(const QString& connectionString, const QString& user, const QString& password);

// One column as the reader describes it.
struct SchemaField
{
    QString name;
    int adoType = 0;
    int nativeType = 0;
    QString typeName;
    int size = 0;
    int adoAttributes = 0;
    bool required = false;
    bool unique = false;
    bool autoIncrement = false;
    bool primaryKey = false;
    bool readOnly = false;
    bool isEnum = false;
    bool isSet = false;
    QString defaultValue;
    QString tagValues;

    bool operator==(const SchemaField&) const = default;
};

// One table or view with its columns.
struct SchemaTable
{
    QString name;
    QString type; // "TABLE" or "VIEW"
    QString schema;
    std::vector<SchemaField> fields;

    bool operator==(const SchemaTable&) const = default;
};

// One entry of the table list.
struct SchemaEntry
{
    QString name;
    QString type; // "TABLE" or "VIEW"
};

// A connected schema reader. open() connects and lists; the other members work on what it opened.
class SchemaSource
{
public:
    virtual ~SchemaSource() = default;

    // Connects with the arguments and lists the tables and views (or, without a database, the
    // server's databases). False when the reader reports an error (error() holds its text).
    virtual bool open(const ReaderArguments& arguments, qint32 appHandle) = 0;
    virtual QList<SchemaEntry> tables() const = 0;
    // The server's databases, one name per entry.
    virtual QStringList databaseNames() const = 0;
    // The columns of one table (name given, matched exactly) or of every listed one (name empty).
    // Tables that could not be read are missing; error() then says which and why. Nothing at all
    // (nullopt) when the reader gave no answer.
    virtual std::optional<std::vector<SchemaTable>> read(const QString& name) = 0;
    // The columns of a statement's result, as the object `name` (a custom view). Nothing (nullopt)
    // when the statement cannot be described; error() then says why.
    virtual std::optional<SchemaTable> readView(const QString& name, const QString& sql) = 0;
    virtual QString error() const = 0;
    // The identifier quote character ("" when none, "[" for bracket quoting).
    virtual QString quote() const = 0;
    virtual QString serverVersion() const = 0;
};

using SchemaSourceFactory = std::function<std::unique_ptr<SchemaSource>()>;

} // namespace qelvo
