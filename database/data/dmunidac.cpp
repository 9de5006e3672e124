/*
 * Turns the program's connection texts into typed settings and opens one of two connections:
 * UniConnection1 for a named provider, ADOConnection1 for an ODBC string. Open closes everything,
 * checks and maps the texts, refuses what cannot be served and only then connects. The Uni
 * queries, table and metadata sets reach their connection through a forwarder, so another runner
 * can take its place; the ADO sets are tied to ADOConnection1. Within Open, proxy values are read
 * only when a tunnel URL is set for MySQL or PostgreSQL.
 */
#include "dmunidac.h"

#include "proxysettings.h"

#include "platform/registrystore.h"
#include "platform/secretstore.h"

#include <QFileInfo>

using data::ConnectionSettings;
using data::DataError;
using data::DbKind;
using data::TlsSettings;

namespace {

// Text made only of spaces counts as not given.
bool anyText(std::initializer_list<QString> texts)
{
    for (const QString& text : texts) {
        if (!text.trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

// Sends every request to the live connection, or to the runner a test set.
class TdmUniDac::Forwarder : public data::QueryRunner
{
public:
    explicit Forwarder(data::Connection& connection) : m_connection(connection) {}

    // Looked up again on every request, so a changed target takes effect at once and the queries
    // keep the same runner pointer.
    data::QueryRunner& target() const { return m_target ? *m_target : m_connection; }
    void setTarget(data::QueryRunner* target) { m_target = target; }

    DbKind kind() const override { return target().kind(); }
    data::QueryResult query(const QString& sql, const QVariantList& params) override
    {
        return target().query(sql, params);
    }
    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        return target().execute(sql, params);
    }
    QList<data::ColumnInfo> describe(const QString& sql) override { return target().describe(sql); }
    data::QueryResult catalogue(data::CatalogueCall call, const QStringList& arguments) override
    {
        return target().catalogue(call, arguments);
    }
    QString serverVersion() const override { return target().serverVersion(); }
    QString quoteIdentifier(const QString& name) const override { return target().quoteIdentifier(name); }
    QString searchPatternEscape() const override { return target().searchPatternEscape(); }

private:
    data::Connection& m_connection;
    // Borrowed, never deleted here; null means the live connection.
    data::QueryRunner* m_target = nullptr;
};

QString TdmUniDac::proxyPasswordSecretName(const QString& registryPath)
{
    return ProxyPasswordSecretName(registryPath);
}

TdmUniDac::TdmUniDac() : m_forwarder(new Forwarder(UniConnection1))
{
    for (data::Query* query : {&UniQuery1, &UniQuery2, &UniQuery3, &qryKey, &qryDefault, &qryColumn})
        query->setRunner(m_forwarder);
    UniTable1.setRunner(m_forwarder);
    for (data::MetaData* metaData : {&MetaData, &MetaData2, &MetaData3})
        metaData->setRunner(m_forwarder);
    // These three bypass the forwarder, so setQueryRunner has no effect on them.
    for (data::Query* query : {&ADODataSet1, &ADODataSet2, &ADOQuery1})
        query->setRunner(&ADOConnection1);
    // The handler captures this object, so it must not be called after the object is gone.
    UniConnection1.setConnectionLostHandler([this](const data::Connection::LostContext& context) {
        return UniConnection1ConnectionLost(context);
    });
}

TdmUniDac::~TdmUniDac()
{
    DataModuleDestroy();
    // The queries hold a plain pointer to the forwarder, so nothing may be run through them after
    // this.
    delete m_forwarder;
}

data::QueryRunner& TdmUniDac::runner()
{
    return *m_forwarder;
}

// Null goes back to the live connection. The runner stays the caller's and must live for as long
// as it is set.
void TdmUniDac::setQueryRunner(data::QueryRunner* runner)
{
    m_forwarder->setTarget(runner);
}

// Blank text gives the default port. Text such as "54a" gives -1, which connectionSettings reports
// as an invalid port.
int TdmUniDac::portFromText(const QString& port, int defaultPort)
{
    const QString trimmed = port.trimmed();
    if (trimmed.isEmpty())
        return defaultPort;
    // Tested digit by digit because toInt would also accept a sign, as in "+3306".
    for (const QChar c : port) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    bool ok = false;
    const int number = port.toInt(&ok);
    return ok ? number : defaultPort;
}

namespace {

// The MySQL SSL modes, each meaning what it says: "Required" encrypts or fails, "VerifyCA" also
// checks the server's certificate against the CA file (the system's authorities when none is
// given), "VerifyFull" the host name as well; "Preferred" encrypts when the server can. With no
// mode (or "None"), any SSL file means TLS with the server fully verified, so that a login never
// goes out in the clear just because no mode was picked.
TlsSettings::Mode mySqlTlsMode(const TdmUniDac::OpenArguments& a, TlsSettings* tls)
{
    // Mode names are compared without regard to case or outer spaces.
    const QString mode = a.SslMode.trimmed();
    auto is = [&](const char* name) { return mode.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // A cipher list alone is enough for Required, while four blank texts give Off. The
    // verification flags keep their default of true.
    if (mode.isEmpty() || is("None"))
        return anyText({a.SslCaCert, a.SslCert, a.SslCipherList, a.SslKey}) ? TlsSettings::Mode::Required
                                                                            : TlsSettings::Mode::Off;
    if (is("Preferred") || is("Prefered") || is("Required")) {
        // Reads the CA file from tls, so the caller must fill that in before the call. With a CA
        // file the certificate is checked, without one the link is only encrypted; the host name
        // is not compared in either case.
        tls->verifyServer = !tls->caFile.isEmpty();
        tls->verifyHostName = false;
        return is("Required") ? TlsSettings::Mode::Required : TlsSettings::Mode::Preferred;
    }
    if (is("VerifyCA")) {
        // verifyServer stays true from its default, so only the host name check is dropped.
        tls->verifyHostName = false;
        return TlsSettings::Mode::Required;
    }
    if (is("VerifyFull"))
        return TlsSettings::Mode::Required;
    throw DataError(QStringLiteral("The SSL mode \"%1\" is not known.").arg(a.SslMode),
                    DataError::Reason::InvalidArgument);
}

} // namespace

// Works on the texts alone and opens nothing. The provider is settled first because the port
// default, the TLS rules and the meaning of the database text all depend on the kind. A bad
// provider, port or SSL mode throws InvalidArgument.
ConnectionSettings TdmUniDac::connectionSettings(const OpenArguments& a, const QString& httpUrl)
{
    ConnectionSettings settings;
    // Unlike the SSL modes, provider names must match exactly: "mysql" is refused as unknown. No
    // name here leads to ODBC, which is opened by OpenOdbc.
    const QString provider = a.ProviderName;
    if (provider == QLatin1String("MySQL"))
        settings.kind = DbKind::MySQL;
    else if (provider == QLatin1String("PostgreSQL"))
        settings.kind = DbKind::PostgreSQL;
    else if (provider == QLatin1String("SQL Server"))
        settings.kind = DbKind::SqlServer;
    else if (provider == QLatin1String("SQLite"))
        settings.kind = DbKind::SQLite;
    else if (provider == QLatin1String("Oracle"))
        settings.kind = DbKind::Oracle;
    else if (provider.isEmpty())
        throw DataError(QStringLiteral("No database provider was given."),
                        DataError::Reason::InvalidArgument);
    else
        throw DataError(QStringLiteral("The database provider \"%1\" is not known.").arg(provider),
                        DataError::Reason::InvalidArgument);

    settings.host = a.Server;
    settings.user = a.Username;
    settings.password = a.Password;

    if (settings.kind == DbKind::MySQL || settings.kind == DbKind::PostgreSQL ||
        settings.kind == DbKind::SqlServer) {
        const int defaultPort = settings.kind == DbKind::MySQL        ? 3306
                                : settings.kind == DbKind::PostgreSQL ? 5432
                                                                      : 1433;
        const int port = portFromText(a.Port, defaultPort);
        // A port that is not a number is the user's mistake: say so instead of
        // trying some other port.
        if (port < 0)
            throw DataError(QStringLiteral("The port \"%1\" is not a valid port number.").arg(a.Port),
                            DataError::Reason::InvalidArgument);
        // portFromText lets any run of digits through as a number, so 0 and 70000 are turned away
        // here.
        if (port < 1 || port > 65535)
            throw DataError(QStringLiteral("The port %1 is outside the range 1 to 65535.").arg(port),
                            DataError::Reason::InvalidArgument);
        // For SQL Server this may be overwritten below: server db1\main with a blank port first
        // gets 1433 here and ends with 0.
        settings.port = port;
        settings.database = a.Database;
    }

    // With a tunnel URL, MySQL and PostgreSQL leave the switch early: TLS and reconnect settings
    // keep their defaults and the SSL mode is not checked. Open refuses such a connection
    // afterwards.
    const bool tunnel = !httpUrl.isEmpty();
    switch (settings.kind) {
    case DbKind::MySQL:
        if (tunnel)
            break;
        // No other kind turns this on here, so UniConnection1ConnectionLost is consulted only for
        // MySQL connections.
        settings.reconnectOnLoss = true;
        // The file names must be in place before mySqlTlsMode runs, since it decides on
        // verification by looking at caFile.
        settings.tls.caFile = a.SslCaCert.trimmed();
        settings.tls.certFile = a.SslCert.trimmed();
        settings.tls.keyFile = a.SslKey.trimmed();
        settings.tls.cipherList = a.SslCipherList.trimmed();
        settings.tls.mode = mySqlTlsMode(a, &settings.tls);
        break;
    case DbKind::PostgreSQL: {
        // Blank text means the public schema. Other text is passed on unchanged and may be a list,
        // such as "app,public".
        settings.schema = a.Schema.trimmed().isEmpty() ? QStringLiteral("public") : a.Schema;
        if (tunnel)
            break;
        settings.tls.caFile = a.SslCaCert.trimmed();
        settings.tls.certFile = a.SslCert.trimmed();
        settings.tls.keyFile = a.SslKey.trimmed();
        settings.tls.cipherList = a.SslCipherList.trimmed();
        const QString mode = a.SslMode.trimmed();
        auto is = [&](const char* name) {
            return mode.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        };
        if (mode.isEmpty()) {
            // The cipher list counts as a request for TLS even though libpq cannot apply it, so
            // giving one never leads to a plain connection.
            settings.tls.mode = anyText({a.SslCaCert, a.SslCert, a.SslKey, a.SslCipherList})
                                    ? TlsSettings::Mode::Required
                                    : TlsSettings::Mode::Off;
        } else if (is("Disable")) {
            settings.tls.mode = TlsSettings::Mode::Off;
        } else if (is("Allow") || is("Prefer")) {
            settings.tls.mode = TlsSettings::Mode::Preferred;
        } else if (is("Require") || is("VerifyFull")) {
            // Both verification flags stay true, so "Require" demands as much as "VerifyFull".
            // This is stricter than "Required" for MySQL, which skips the host name.
            settings.tls.mode = TlsSettings::Mode::Required;
        } else if (is("VerifyCA")) {
            settings.tls.mode = TlsSettings::Mode::Required;
            settings.tls.verifyHostName = false;
        } else {
            throw DataError(QStringLiteral("The SSL mode \"%1\" is not known.").arg(a.SslMode),
                            DataError::Reason::InvalidArgument);
        }
        break;
    }
    case DbKind::SqlServer:
        settings.integratedSecurity = a.Username.isEmpty();
        // A named instance is found through the server's browser service unless a port was typed.
        if (a.Port.trimmed().isEmpty() && a.Server.contains(QLatin1Char('\\')))
            settings.port = 0;
        break;
    case DbKind::SQLite:
        settings.database = a.Database;
        // The encryption settings need the client library they name; this system
        // has only the plain SQLite library.
        if (!a.ClientLibrary.isEmpty() && QFileInfo(a.ClientLibrary).isFile() && !a.EncryptionKey.isEmpty())
            throw DataError(QStringLiteral("Encrypted SQLite databases are not available: the client library "
                                           "\"%1\" cannot be used on this system.")
                                .arg(a.ClientLibrary),
                            DataError::Reason::NotAvailable);
        break;
    case DbKind::Oracle:
        settings.schema = a.Schema;
        break;
    // No provider name produces this kind; the label keeps the switch complete.
    case DbKind::Odbc:
        break;
    }
    return settings;
}

void TdmUniDac::Open(const QString& ProviderName, const QString& Server, const QString& Port,
                     const QString& Username, const QString& Password, const QString& Database,
                     const QString& Schema, const QString& SslCaCert, const QString& SslCert,
                     const QString& SslCipherList, const QString& SslKey, const QString& SslMode,
                     const QString& ClientLibrary, const QString& EncryptionAlgorithm,
                     const QString& EncryptionKey)
{
    // The fields are filled by position and all these arguments are text, so a swapped pair would
    // still compile and send, say, the password as the database name.
    Open(OpenArguments{ProviderName, Server, Port, Username, Password, Database, Schema, SslCaCert, SslCert,
                       SslCipherList, SslKey, SslMode, ClientLibrary, EncryptionAlgorithm, EncryptionKey});
}

void TdmUniDac::Open(const OpenArguments& arguments)
{
    // Comes before any check, so a refused or failed Open leaves no connection or rows from the
    // previous one.
    Close();
    // Drops the values of an earlier attempt, including one where SetProxyOptions threw halfway
    // and left them partly filled.
    m_proxy = ProxySettings();
    const ConnectionSettings settings = connectionSettings(arguments, HttpUrl);
    if (settings.kind == DbKind::Oracle)
        throw DataError(QStringLiteral("Oracle connections are not available: no Oracle client library is "
                                       "installed on this system."),
                        DataError::Reason::NotAvailable);
    if (!HttpUrl.isEmpty() && (settings.kind == DbKind::MySQL || settings.kind == DbKind::PostgreSQL)) {
        // Runs before the refusal, so a missing proxy value or an unreadable password is reported
        // in place of the tunnel message.
        SetProxyOptions();
        throw DataError(QStringLiteral("Connections through an HTTP tunnel are not available: connect to the "
                                       "database server directly."),
                        DataError::Reason::NotAvailable);
    }
    // SQLite and SQL Server arrive here even when HttpUrl is set; the URL does not affect them.
    UniConnection1.open(settings);
}

void TdmUniDac::OpenOdbc(const QString& connectionString)
{
    Close();
    // "Provider=MSDASQL" names the OLE DB bridge to ODBC; the driver manager is
    // reached directly here, and some drivers refuse attributes they do not know.
    QStringList kept;
    // "Provider=MSDASQL;DSN=shop;" comes out as "DSN=shop;". A semicolon inside a braced value is
    // split as well, but joining with the same character puts it back.
    for (const QString& part : connectionString.split(QLatin1Char(';'))) {
        // The attribute is dropped whatever its value, in any letter case and with spaces before
        // it.
        if (part.trimmed().startsWith(QLatin1String("Provider="), Qt::CaseInsensitive))
            continue;
        kept << part;
    }
    ConnectionSettings settings;
    settings.kind = DbKind::Odbc;
    settings.odbcConnectionString = kept.join(QLatin1Char(';'));
    ADOConnection1.open(settings);
}

void TdmUniDac::SetProxyOptions()
{
    // Without a registry path there is nowhere to read from, and m_proxy stays as it was.
    if (FRegistryPath.isEmpty())
        return;
    const platform::RegistryStore& store = platform::RegistryStore::instance();
    const platform::RegRoot root = platform::RegRoot::CurrentUser;
    // Must come before the test for ProxyAddress, so that the test and the reads below see the
    // registry as this call leaves it.
    MoveOldProxySettings(platform::RegistryStore::instance(), FRegistryPath);
    // ProxyAddress decides whether a proxy is configured at all. When it is absent the method
    // returns quietly; when it is present, the port, user name and password must exist too, or
    // DataError is thrown.
    if (!store.valueExists(root, FRegistryPath, QStringLiteral("ProxyAddress")))
        return;
    auto read = [&](const char* name) {
        const auto value = store.readValue(root, FRegistryPath, QString::fromLatin1(name));
        if (!value)
            throw DataError(QStringLiteral("The proxy setting \"%1\" is missing under \"%2\".")
                                .arg(QString::fromLatin1(name), FRegistryPath));
        // A value may be stored as a number or as text; a DWORD of 8080 becomes "8080", so both
        // forms give the same setting.
        return value->type == platform::RegValueType::DWord ? QString::number(value->number) : value->text;
    };
    m_proxy.hostName = read("ProxyAddress");
    m_proxy.port = read("ProxyPort");
    m_proxy.userName = read("ProxyUserName");
    // The password is kept in the secret store, never in the registry.
    std::optional<QString> password;
    // A secret store failure is turned into DataError, the exception type that the rest of this
    // module throws.
    try {
        password = platform::SecretStore::instance().read(proxyPasswordSecretName(FRegistryPath));
    } catch (const platform::SecretStoreError& error) {
        throw DataError(
            QStringLiteral("The proxy password cannot be read: %1").arg(QString::fromUtf8(error.what())));
    }
    // Only a missing entry is an error; a stored empty password is accepted.
    if (!password)
        throw DataError(
            QStringLiteral("The proxy password for \"%1\" is not in the secret store.").arg(FRegistryPath));
    m_proxy.password = *password;
}

// Both groups are closed whichever one was in use, because Open and OpenOdbc each start here and
// must not leave the other's connection open. In each group the datasets go before their
// connection, so no rows stay on show from a database that is no longer connected.
void TdmUniDac::Close()
{
    UniTable1.close();
    UniQuery1.close();
    UniQuery2.close();
    UniQuery3.close();
    qryColumn.close();
    qryKey.close();
    qryDefault.close();
    MetaData.close();
    MetaData2.close();
    MetaData3.close();
    UniConnection1.close();
    ADODataSet1.close();
    ADODataSet2.close();
    ADOQuery1.close();
    ADOConnection1.close();
}

data::Connection::RetryMode
TdmUniDac::UniConnection1ConnectionLost(const data::Connection::LostContext& context)
{
    // Gives the same answer as having no handler: a SELECT sent outside a transaction is run again
    // after the reconnect, while an UPDATE is not, since the server may already have applied it.
    return data::Connection::defaultRetryMode(context);
}
