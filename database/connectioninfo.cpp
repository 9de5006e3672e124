/*
 * Turns a database's settings into the forms other code consumes: the flat argument set for the
 * project engine, single items picked out of a connection string, and ODBC strings with their
 * values escaped. The ODBC functions build on one another: odbcValue escapes one value,
 * odbcConnectionString joins source and user, and the password is appended separately when a
 * connection is to be opened. Nothing here keeps state or checks that settings are complete.
 */
#include "connectioninfo.h"

namespace tavrin {

QString TConnectionInfo::portText() const
{
    if (!dbPort.isValid() || dbPort.isNull())
        return {};
    return dbPort.toString();
}

// The id, client library and encryption fields have no counterpart in the arguments and are
// dropped here.
LoadDbArguments loadDbArguments(const TConnectionInfo& info)
{
    LoadDbArguments arguments;
    arguments.dbName = info.dbName;
    arguments.dbType = info.dbType;
    arguments.path = info.dbPath;
    arguments.phyPath = info.dbPhyPath;
    arguments.useServerMapPath = info.dbUseServerMappath;
    arguments.connStr = info.dbConnStr;
    arguments.schema = info.dbSchema;
    arguments.host = info.dbHost;
    arguments.port = info.portText();
    arguments.uid = info.dbUID;
    arguments.pwd = info.dbPWD;
    arguments.sid = info.dbSID;
    arguments.method = info.dbConnectMethod;
    arguments.url = info.URL;
    arguments.encoding = info.Encoding;
    arguments.sslCaCert = info.dbSslCaCert;
    arguments.sslCert = info.dbSslCert;
    arguments.sslCipherList = info.dbSslCipherList;
    arguments.sslKey = info.dbSslKey;
    arguments.sslMode = info.dbSslMode;
    return arguments;
}

QString GetConnStrValue(const QString& connectionString, const QString& key)
{
    // The added leading ";" lets the first item match like the others. For "Server=a;Uid=b" and
    // key "uid", the needle ";uid=" is found at 9 and the value starts at 14, giving "b". A key
    // "id" finds nothing, and of repeated keys the first wins.
    const QString prefixed = QLatin1Char(';') + connectionString;
    const QString needle = QLatin1Char(';') + key + QLatin1Char('=');
    const qsizetype at = prefixed.indexOf(needle, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype start = at + needle.size();
    const qsizetype end = prefixed.indexOf(QLatin1Char(';'), start);
    return prefixed.mid(start, end < 0 ? -1 : end - start);
}

QString odbcValue(const QString& value)
{
    if (value.isEmpty())
        return value;
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
                       !value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char('=')) &&
                       value.trimmed() == value;
    if (plain)
        return value;
    // The copy is needed because replace changes its string in place. For example, "a;b}" becomes
    // "{a;b}}}".
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QStringLiteral("}}")) +
           QLatin1Char('}');
}

QString odbcConnectionString(const QString& dataSource, const QString& user)
{
    return QStringLiteral("DSN=") + odbcValue(dataSource) + QStringLiteral(";UID=") + odbcValue(user);
}

QString odbcConnectionStringWithPassword(const QString& connectionString, const QString& password)
{
    QString result = connectionString;
    // The separator is added only where one is missing, so an empty string yields just the PWD
    // item.
    if (!result.isEmpty() && !result.endsWith(QLatin1Char(';')))
        result += QLatin1Char(';');
    return result + QStringLiteral("PWD=") + odbcValue(password);
}

} // namespace tavrin
