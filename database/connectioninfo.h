#pragma once
// The connection settings of one database as the Database tab and the linked
// databases hand them to the project engine, and the small text rules around
// them: the engine's twenty LoadDB values, items of a stored connection
// string, and ODBC connection strings.

#include <QString>
#include <QVariant>

namespace tavrin {

struct TConnectionInfo
{
    QString dbID;      // id of a linked database; the Database tab leaves it empty
    QString dbName;    // display name (DatabaseArea::GetDatabaseName)
    QString dbType;    // "MySQL", "PostgreSQL", "Microsoft SQL Server", "Oracle", "SQLITE", "ODBC"
    QString dbUID;     // as typed
    QString dbPWD;     // as typed
    QString dbSchema;  //
    QString dbConnStr; // ODBC: data source and user; never the password
    QString dbPhyPath; // full path of a database file
    QString dbPath;    // path relative to the web application's root
    bool dbUseServerMappath = false;
    QString dbHost;          // server; for Oracle the TNS name
    QVariant dbPort;         // an integer for MySQL and PostgreSQL, text for the others
    QString URL;             // URL of the remote connection script
    QString Encoding;        //
    QString dbConnectMethod; // "DIRECT" or "URL" for MySQL and PostgreSQL
    QString dbSID;           //
    QString dbSslCaCert;
    QString dbSslCert;
    QString dbSslCipherList;
    QString dbSslKey;
    QString dbSslMode;
    QString dbClientLibrary;
    QString dbEncryptionAlgorithm;
    QString dbEncryptionKey;

    // The port as text: an integer port as its decimal digits, empty when unset.
    QString portText() const;
    bool operator==(const TConnectionInfo& other) const = default;
};

// The twenty values of the engine's LoadDB, in its order.
struct LoadDbArguments
{
    QString dbName, dbType, path, phyPath;
    bool useServerMapPath = false;
    QString connStr, schema, host, port, uid, pwd, sid, method, url, encoding, sslCaCert, sslCert,
        sslCipherList, sslKey, sslMode;
    bool operator==(const LoadDbArguments& other) const = default;
};
LoadDbArguments loadDbArguments(const TConnectionInfo& info);

// The value of an item of a connection string ("Server=a;Uid=b"): the key is
// found ignoring case, only where an item starts and only directly before "=";
// the value keeps its letter case and runs to the next ";" or the end. Empty
// when the key is missing.
QString GetConnStrValue(const QString& connectionString, const QString& key);

// One value of an ODBC connection string, enclosed in braces with "}" doubled
// when it holds a character that would end or split the item (";", "{", "}",
// "=", blanks at either end); empty stays empty.
QString odbcValue(const QString& value);
// "DSN=...;UID=..." as the project keeps it: the password is kept once, as a
// secret of its own, never inside the connection string.
QString odbcConnectionString(const QString& dataSource, const QString& user);
// The connection string a live connection opens: the kept string with the
// password added as its last item.
QString odbcConnectionStringWithPassword(const QString& connectionString, const QString& password);

} // namespace tavrin
