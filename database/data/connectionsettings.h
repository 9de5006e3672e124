#pragma once
// Everything needed to open one connection, in the data layer's own terms.
// TdmUniDac::Open turns the program's connection texts into these.

#include "data_export.h"
#include "dbkind.h"

#include <QString>

namespace data {

// The system's bundle of trusted certificate authorities, used to verify a
// server's certificate when no CA file is given.
DATA_EXPORT QString systemCaBundle();

struct DATA_EXPORT TlsSettings
{
    enum class Mode
    {
        Off,      // plain connection
        Required, // TLS, server certificate verified; no TLS means no connection
        Preferred // TLS with a verified certificate when the server offers TLS at all,
                  // plain only when it offers none (a certificate that fails
                  // verification is still an error)
    };

    Mode mode = Mode::Off;
    bool verifyHostName = true; // false: the chain is verified, the host name is not
    // MariaDB only. false: encrypted, but the certificate is checked only against a CA file when one
    // is given (the "Required" and "Preferred" SSL modes ask for no more).
    bool verifyServer = true;
    QString caFile;     // empty: systemCaBundle()
    QString certFile;   // client certificate
    QString keyFile;    // client key
    QString cipherList; // MariaDB only; libpq has no client-side cipher choice
};

struct DATA_EXPORT ConnectionSettings
{
    DbKind kind = DbKind::SQLite;

    QString host;
    int port = 0; // 0: the client's default
    QString user;
    QString password;
    QString database; // SQLite: the database file
    // PostgreSQL: the schema search path, a comma-separated list of names
    // (each name is taken literally, quoted as an identifier).
    QString schema;
    TlsSettings tls;

    // SQL Server: the ODBC driver to use, and Windows (Kerberos) authentication
    // instead of a login when the user name is empty.
    QString odbcDriver = QStringLiteral("FreeTDS");
    bool integratedSecurity = false;

    // ODBC: the whole connection string (DSN=...; or DRIVER=...;). Its password
    // attribute is scrubbed from every error message.
    QString odbcConnectionString;

    int connectTimeoutSeconds = 15;

    // After a lost connection the connection is re-established; a statement that
    // returns rows and ran outside a transaction is then run again, anything
    // else reports the error (see Connection::setConnectionLostHandler).
    bool reconnectOnLoss = false;
};

} // namespace data
