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

// The value of one "Key=value" item of a connection string (keys without regard to case).
QString connectionStringValue(const QString& connectionString, const QString& key)
{
    const QStringList items = connectionString.split(u';');
    for (const QString& item : items) {
        const qsizetype equalsSign = item.indexOf(u'=');
        if (equalsSign > 0 && item.left(equalsSign).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return item.mid(equalsSign + 1).trimmed();
    }
    return {};
}

// A port typed wrongly connects to the kind's usual port, as the Database tab does.
qint32 portOf(const QString& text, qint32 usual)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 ? port : usual;
}

} // namespace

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
    database.setDBConnstr(connStr);
    database.setDBSchema(schema);
    database.setDBHost(host);
    database.setDBPort(port);
    database.setDBUID(uid);
    database.setDBPwd(pwd);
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
        if (arguments.host.isEmpty()) {
            arguments.host = connectionStringValue(values.connStr, QStringLiteral("Data Source"));
            if (arguments.user.isEmpty())
                arguments.user = connectionStringValue(values.connStr, QStringLiteral("User Id"));
            if (arguments.password.isEmpty())
                arguments.password = connectionStringValue(values.connStr, QStringLiteral("Password"));
        }
        // The schema owner is the database of an Oracle connection.
        if (withDatabase)
            arguments.database = values.schema.trimmed().isEmpty() ? database : values.schema.trimmed();
        break;
    case SchemaKind::Sqlite:
        arguments.host = values.phyPath.trimmed();
        arguments.database = database;
        break;
    case SchemaKind::Other:
        // The whole connection string reaches the driver; the reader lists tables only when it is
        // given a database name, which this kind does not otherwise use.
        arguments.host = values.connStr;
        if (withDatabase && database.isEmpty()) {
            arguments.database = connectionStringValue(values.connStr, QStringLiteral("DSN"));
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
