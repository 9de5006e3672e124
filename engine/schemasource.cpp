/*
 * Turns the stored settings of a database into the arguments a schema reader connects with.
 * ConnectionValues carries the settings out of a FENDatabase and back into it; readerArguments
 * then decides, by the kind schemaKindOf finds in the type text, which values become host,
 * database and port. Connection strings go through one parser, connectionItems, on which password
 * removal, login completion and single value lookup all rest. storeIn and readerArguments depend
 * on each other: the first takes the password out of the connection string, the second puts it
 * back for kinds read through that string.
 */
#include "schemasource.h"

#include "fendatabase.h"

namespace qelvo {

namespace {

bool contains(const QString& text, const char* part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

bool equals(const QString& text, const char* other)
{
    return text.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

// One "key=value" item of a connection string: its key, its value (braces taken off) and its text as
// written.
struct ConnectionItem
{
    QString key;
    QString value;
    // withoutPassword joins these texts again, so the braces, spacing and letter case of the items
    // it keeps survive unchanged.
    QString text;
};

// The items of a connection string. A value may be enclosed in braces, which then hold ";" and "="
// freely and write "}" as "}}".
QList<ConnectionItem> connectionItems(const QString& connectionString)
{
    QList<ConnectionItem> items;
    const qsizetype n = connectionString.size();
    qsizetype i = 0;
    // Each round reads one item up to its ";". For "PWD={a}}b};DSN=x" the first round gives key
    // "PWD" and value "a}b", the second key "DSN" and value "x". An item without "=" keeps its key
    // and has an empty value.
    while (i < n) {
        const qsizetype start = i;
        ConnectionItem item;
        while (i < n && connectionString[i] != u'=' && connectionString[i] != u';')
            item.key.append(connectionString[i++]);
        if (i < n && connectionString[i] == u'=') {
            ++i;
            while (i < n && connectionString[i] == u' ')
                ++i;
            if (i < n && connectionString[i] == u'{') {
                ++i;
                while (i < n) {
                    if (connectionString[i] == u'}') {
                        // A doubled brace stands for one "}" of the value and must be tested
                        // before the closing brace, or the value would end at its first "}". If
                        // the closing brace is missing, the value runs to the end of the string.
                        if (i + 1 < n && connectionString[i + 1] == u'}') {
                            item.value.append(u'}');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item.value.append(connectionString[i++]);
                }
                // Text between the closing brace and the next ";" does not belong to the value,
                // but it stays in the item's text.
                while (i < n && connectionString[i] != u';')
                    ++i;
            } else {
                while (i < n && connectionString[i] != u';')
                    item.value.append(connectionString[i++]);
                // Outer blanks are dropped from a plain value only; braces are the way to keep
                // them, which is why connectionValue adds braces to a value with outer blanks.
                item.value = item.value.trimmed();
            }
        }
        item.key = item.key.trimmed();
        item.text = connectionString.mid(start, i - start);
        // Blank items, as in "DSN=x;;" or after a last ";", are left out.
        if (!item.text.trimmed().isEmpty())
            items.append(item);
        if (i < n)
            ++i; // the ";"
    }
    return items;
}

bool isKey(const ConnectionItem& item, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (equals(item.key, key))
            return true;
    }
    return false;
}

// withoutPassword and withLogin share this list, so a spelling that the first takes out is also
// one that stops the second from adding a password.
const std::initializer_list<const char*> passwordKeys{"PWD", "Password"};
const std::initializer_list<const char*> userKeys{"UID", "User ID", "User"};

// The value of one item of a connection string (keys without regard to case).
QString connectionStringValue(const QString& connectionString, const char* key)
{
    // The first item with the key wins. An absent key and an empty value both give an empty
    // string, so callers can only test for "nothing usable".
    for (const ConnectionItem& item : connectionItems(connectionString)) {
        if (isKey(item, {key}))
            return item.value;
    }
    return {};
}

// A value as an ODBC connection string holds it: in braces when it would otherwise break the string.
QString connectionValue(const QString& value)
{
    // The reverse of what connectionItems reads: "a;b}" becomes "{a;b}}}", which parses back to
    // "a;b}". The value is copied before the replacement because replace changes the string it is
    // called on.
    const bool braces = value.contains(u';') || value.contains(u'=') || value.contains(u'{') ||
                        value.contains(u'}') || value != value.trimmed();
    if (!braces)
        return value;
    return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
}

} // namespace

// A password that *password already holds wins over the one in the string, though the item is
// removed either way; among several items the first with a value counts. "DSN=x;PWD=a;" gives
// "DSN=x". A string without a password item comes back exactly as it was, blank items and last ";"
// included.
QString withoutPassword(const QString& connectionString, QString* password)
{
    QStringList kept;
    bool removed = false;
    for (const ConnectionItem& item : connectionItems(connectionString)) {
        if (isKey(item, passwordKeys)) {
            removed = true;
            if (password->isEmpty())
                *password = item.value;
            continue;
        }
        kept.append(item.text);
    }
    return removed ? kept.join(u';') : connectionString;
}

// A user or password item in the string wins over the argument, even when its value is empty.
// "DSN=x" with user "u" and password "p;1" becomes "DSN=x;UID=u;PWD={p;1}"; an empty argument adds
// nothing.
QString withLogin(const QString& connectionString, const QString& user, const QString& password)
{
    bool hasUser = false;
    bool hasPassword = false;
    for (const ConnectionItem& item : connectionItems(connectionString)) {
        hasUser = hasUser || isKey(item, userKeys);
        hasPassword = hasPassword || isKey(item, passwordKeys);
    }
    QString result = connectionString;
    const auto append = [&](const char* key, const QString& value) {
        if (!result.isEmpty() && !result.endsWith(u';'))
            result.append(u';');
        result.append(QLatin1String(key) + u'=' + connectionValue(value));
    };
    if (!hasUser && !user.isEmpty())
        append("UID", user);
    if (!hasPassword && !password.isEmpty())
        append("PWD", password);
    return result;
}

namespace {

// A port typed wrongly connects to the kind's usual port, as the Database tab does.
qint32 portOf(const QString& text, qint32 usual)
{
    // Empty text, text that is not a number, "0" and negative numbers all give the usual port.
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 ? port : usual;
}

} // namespace

// Has to read each setting that storeIn writes: one left out here would keep its default and be
// blanked when the values are stored back.
ConnectionValues ConnectionValues::fromDatabase(const FENDatabase& database)
{
    ConnectionValues values;
    values.dbName = database.DBName();
    values.dbType = database.DBType();
    values.path = database.DBPath();
    values.phyPath = database.DBPhyPath();
    values.useServerMapPath = database.DBUseServerMapPath();
    values.connStr = database.DBConnstr();
    values.schema = database.DBSchema();
    values.host = database.DBHost();
    values.port = database.DBPort();
    values.uid = database.DBUID();
    values.pwd = database.DBPwd();
    values.sid = database.DBSID();
    values.method = database.DBConnectionMethod();
    values.url = database.DBURL();
    values.encoding = database.DBEncoding();
    values.sslCaCert = database.DBSslCaCert();
    values.sslCert = database.DBSslCert();
    values.sslCipherList = database.DBSslCipherList();
    values.sslKey = database.DBSslKey();
    values.sslMode = database.DBSslMode();
    return values;
}

void ConnectionValues::storeIn(FENDatabase& database) const
{
    database.setDBName(dbName);
    database.setDBType(dbType);
    database.setDBPath(path);
    database.setDBPhyPath(phyPath);
    database.setDBUseServerMapPath(useServerMapPath);
    // A password written into the connection string is kept sealed with the database's password,
    // not in the clear with the connection string; connecting puts it back (withLogin).
    QString password = pwd;
    database.setDBConnstr(withoutPassword(connStr, &password));
    // Must follow the withoutPassword call above, which fills password from the connection string
    // when pwd is empty.
    database.setDBPwd(password);
    database.setDBSchema(schema);
    database.setDBHost(host);
    database.setDBPort(port);
    database.setDBUID(uid);
    database.setDBSID(sid);
    database.setDBConnectionMethod(method);
    database.setDBURL(url);
    database.setDBEncoding(encoding);
    database.setDBSslCaCert(sslCaCert);
    database.setDBSslCert(sslCert);
    database.setDBSslCipherList(sslCipherList);
    database.setDBSslKey(sslKey);
    database.setDBSslMode(sslMode);
}

// MySQL and SQL Server are recognised anywhere in the text, the other kinds by the whole text.
// MySQL has to come first, since "MySQL Server" also contains "SQL Server".
SchemaKind schemaKindOf(const QString& dbType)
{
    if (contains(dbType, "MYSQL"))
        return SchemaKind::MySql;
    if (equals(dbType, "POSTGRESQL"))
        return SchemaKind::PostgreSql;
    if (equals(dbType, "ORACLE"))
        return SchemaKind::Oracle;
    if (contains(dbType, "SQL Server"))
        return SchemaKind::SqlServer;
    if (equals(dbType, "SQLITE"))
        return SchemaKind::Sqlite;
    return SchemaKind::Other;
}

QString productNameOf(SchemaKind kind)
{
    switch (kind) {
    case SchemaKind::MySql:
        return QStringLiteral("MySQL");
    case SchemaKind::PostgreSql:
        return QStringLiteral("PostgreSQL");
    case SchemaKind::Oracle:
        return QStringLiteral("Oracle");
    case SchemaKind::SqlServer:
        return QStringLiteral("Microsoft SQL Server");
    case SchemaKind::Sqlite:
        return QStringLiteral("SQLite");
    case SchemaKind::Other:
        break;
    }
    return QStringLiteral("ODBC");
}

ReaderArguments readerArguments(const ConnectionValues& values, bool withDatabase)
{
    ReaderArguments arguments;
    arguments.serverType = values.dbType;
    arguments.user = values.uid;
    arguments.password = values.pwd;
    arguments.method = values.method;
    arguments.url = values.url;
    arguments.encoding = values.encoding;
    // Empty when the server's databases are to be listed, so the branches below can assign it
    // without testing withDatabase again.
    const QString database = withDatabase ? values.dbName.trimmed() : QString();
    switch (schemaKindOf(values.dbType)) {
    case SchemaKind::MySql:
    case SchemaKind::PostgreSql:
        arguments.host = values.host.trimmed();
        arguments.database = database;
        arguments.port = portOf(values.port, schemaKindOf(values.dbType) == SchemaKind::MySql ? 3306 : 5432);
        arguments.schema = values.schema;
        arguments.sslCaCert = values.sslCaCert;
        arguments.sslCert = values.sslCert;
        arguments.sslCipherList = values.sslCipherList;
        arguments.sslKey = values.sslKey;
        arguments.sslMode = values.sslMode;
        break;
    case SchemaKind::SqlServer:
        arguments.host = values.host.trimmed();
        arguments.database = database;
        arguments.port = portOf(values.port, 1433);
        arguments.schema = values.schema;
        break;
    case SchemaKind::Oracle:
        // Projects of older versions kept the TNS name and login in the connection string only.
        arguments.host = values.host.trimmed();
        // The connection string is consulted only when there is no host, and even then a user or
        // password set on its own is kept.
        if (arguments.host.isEmpty()) {
            arguments.host = connectionStringValue(values.connStr, "Data Source");
            if (arguments.user.isEmpty())
                arguments.user = connectionStringValue(values.connStr, "User Id");
            if (arguments.password.isEmpty())
                arguments.password = connectionStringValue(values.connStr, "Password");
        }
        // The schema owner is the database of an Oracle connection.
        if (withDatabase)
            arguments.database = values.schema.trimmed().isEmpty() ? database : values.schema.trimmed();
        break;
    case SchemaKind::Sqlite:
        // An SQLite database is a file, so its physical path takes the place of the host.
        arguments.host = values.phyPath.trimmed();
        arguments.database = database;
        break;
    case SchemaKind::Other:
        // The whole connection string reaches the driver; the reader lists tables only when it is
        // given a database name, which this kind does not otherwise use.
        arguments.host = withLogin(values.connStr, values.uid, values.pwd);
        // "DSN=Shop" without a database name gives "Shop", and a string without a DSN gives
        // "ODBC". When databases are to be listed, the name stays empty.
        if (withDatabase && database.isEmpty()) {
            arguments.database = connectionStringValue(values.connStr, "DSN");
            if (arguments.database.isEmpty())
                arguments.database = QStringLiteral("ODBC");
        } else if (withDatabase) {
            arguments.database = database;
        }
        break;
    }
    return arguments;
}

} // namespace qelvo
