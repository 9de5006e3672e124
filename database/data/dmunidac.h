#pragma once
// The live data module: one database connection with the queries, metadata
// objects and table object that its callers use after Open. The main program
// keeps one; each schema reader object keeps its own.
//
//   TdmUniDac dm;
//   dm.HttpUrl.clear();
//   dm.Open("PostgreSQL", host, port, user, password, database, schema,
//           sslCaCert, sslCert, sslCipherList, sslKey, sslMode, {}, {}, {});
//   dm.UniQuery1.open("SELECT n.nspname FROM pg_namespace n ORDER BY 1");
//   for (dm.UniQuery1.first(); !dm.UniQuery1.eof(); dm.UniQuery1.next()) ...
//   dm.Close();
//
// Every query, metadata and table object runs through runner(): the live
// connection, or a test's RecordingQueryRunner given to setQueryRunner.

#include "connection.h"
#include "data_export.h"
#include "dataset.h"
#include "metadata.h"
#include "table.h"

#include <QString>

#include <optional>

class DATA_EXPORT TdmUniDac
{
public:
    // The fifteen texts of Open, in their order.
    struct OpenArguments
    {
        QString ProviderName, Server, Port, Username, Password, Database, Schema, SslCaCert, SslCert,
            SslCipherList, SslKey, SslMode, ClientLibrary, EncryptionAlgorithm, EncryptionKey;
    };

    // The name under which the secret store keeps the proxy password of the
    // settings under registryPath (the registry store holds no password).
    static QString proxyPasswordSecretName(const QString& registryPath);

    // The program's own settings key, where the main program's proxy settings live.
    static QString generalSettingsPath() { return QStringLiteral("Software\\Tavrin\\20\\Settings\\General"); }

    TdmUniDac();
    ~TdmUniDac();
    TdmUniDac(const TdmUniDac&) = delete;
    TdmUniDac& operator=(const TdmUniDac&) = delete;

    // A key under HKEY_CURRENT_USER that may hold the proxy settings of the HTTP
    // tunnel; empty: no proxy.
    QString FRegistryPath;
    // URL of an HTTP tunnel script; empty: a direct connection. Open does not reset it.
    QString HttpUrl;

    data::Connection UniConnection1;
    data::Query UniQuery1;
    data::Query UniQuery2;
    data::Query UniQuery3;
    data::Query qryKey;
    data::Query qryDefault;
    data::Query qryColumn;
    data::Table UniTable1;
    data::MetaData MetaData;
    data::MetaData MetaData2;
    data::MetaData MetaData3;

    // The ODBC side, for data sources opened by a whole connection string.
    data::Connection ADOConnection1;
    data::Query ADODataSet1;
    data::Query ADODataSet2;
    data::Query ADOQuery1;

    // Closes, then opens UniConnection1. Throws data::DataError with the
    // client's message (never a password): refused connection, unknown provider,
    // a port that is not a number, a missing SQLite file, a certificate that does
    // not verify, a proxy value missing from the registry, or a kind that is not
    // available here (Oracle, HTTP tunnel, encrypted SQLite).
    void Open(const QString& ProviderName, const QString& Server, const QString& Port,
              const QString& Username, const QString& Password, const QString& Database,
              const QString& Schema, const QString& SslCaCert, const QString& SslCert,
              const QString& SslCipherList, const QString& SslKey, const QString& SslMode,
              const QString& ClientLibrary, const QString& EncryptionAlgorithm, const QString& EncryptionKey);
    void Open(const OpenArguments& arguments);

    // Opens ADOConnection1 on an ODBC connection string (DSN=... or DRIVER=...);
    // an OLE DB "Provider=MSDASQL" attribute is dropped. Closes first.
    void OpenOdbc(const QString& connectionString);

    // Closes every dataset, then the connections. Closing what is closed does nothing.
    void Close();
    void DataModuleDestroy() { Close(); }

    // Decides what happens after the link broke (see data::Connection): only a
    // statement that returns rows, sent outside a transaction, runs again.
    data::Connection::RetryMode UniConnection1ConnectionLost(const data::Connection::LostContext& context);

    // The runner every query, metadata and table object uses: the live
    // connection, or the one a test set.
    data::QueryRunner& runner();
    void setQueryRunner(data::QueryRunner* runner);

    // Open's translation of its texts into connection settings, without
    // connecting (the proxy settings are not read). Throws data::DataError for
    // what Open refuses before connecting.
    static data::ConnectionSettings connectionSettings(const OpenArguments& arguments,
                                                       const QString& httpUrl = {});

    // The port rule: an empty or blank text gives the default; a text of digits
    // its number (the default when it does not fit); anything else -1.
    static int portFromText(const QString& port, int defaultPort);

    // The proxy settings the last Open took from the registry (empty when none).
    struct ProxySettings
    {
        QString hostName, port, userName, password;
    };
    const ProxySettings& proxySettings() const { return m_proxy; }

private:
    class Forwarder;

    void SetProxyOptions();

    Forwarder* m_forwarder;
    ProxySettings m_proxy;
};
