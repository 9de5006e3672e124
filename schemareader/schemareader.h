#pragma once
// The state and the reading work of one schema reader object, without COM:
// the vySQL automation object (vysql.h) forwards its members here. Kept apart
// so that the readers can be driven with hand-written catalogue rows: a test
// gives the data module a recording query runner and replaces the step that
// opens the connection.
//
// Database and network failures never escape LoadDb: they end up in Error().
// Caller errors (a table index outside the list) throw std::out_of_range.

#include "database/data/dmunidac.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orlenta {

// What a table-list reader knows about one table or view.
struct TvyTableInfo
{
    enum Type
    {
        Table = 1,
        View = 2
    };

    QString Schema;
    QString Name;
    int TableType = Table;

    bool operator==(const TvyTableInfo&) const = default;
};

// One entry of the table list: the name, and its table info where the reader
// could tell (MySQL servers below 5.0.2 do not).
struct TableListEntry
{
    QString name;
    std::optional<TvyTableInfo> info;

    bool operator==(const TableListEntry&) const = default;
};

class SchemaReader
{
public:
    // Opens the data module's connection; the live one calls TdmUniDac::Open.
    using Opener = std::function<void(TdmUniDac& dataModule, const TdmUniDac::OpenArguments& arguments)>;
    // Lets pending messages run between the steps of a read.
    using MessagePump = std::function<void()>;

    SchemaReader();
    ~SchemaReader();
    SchemaReader(const SchemaReader&) = delete;
    SchemaReader& operator=(const SchemaReader&) = delete;

    TdmUniDac& dataModule() { return m_dataModule; }
    void setOpener(Opener opener);
    void setMessagePump(MessagePump pump);

    // ---- members of the reader object
    void LoadDb(const QString& Host, const QString& DatabaseName, const QString& User,
                const QString& Password, qint32 Port, const QString& ConnectionMethod, const QString& URL,
                const QString& Encoding, const QString& QuoteChr);
    void UnLoadDb();
    bool TableExists(const QString& Name) const;

    QString Error() const { return FError; }
    void setError(const QString& error) { FError = error; }
    QString DatabaseNames() const;
    void setAppHandle(qint32 handle) { FAppHandle = handle; }
    qint32 appHandle() const { return FAppHandle; }
    QString ServerType() const { return FServerType; }
    void setServerType(const QString& serverType);
    QString RegPath() const { return FRegPath; }
    void setRegPath(const QString& regPath);
    QString DbQuote() const;
    QString ServerVersion() const { return QString::number(FServerVersion); }
    QString Schema() const { return FSchema; }
    void setSchema(const QString& schema) { FSchema = schema; }
    qint32 TableCount() const { return qint32(FTblList.size()); }
    QString TableName(qint32 Index) const;
    QString TableType(qint32 Index) const;

    QString SsLCaCert() const { return FSSLCACert; }
    void setSsLCaCert(const QString& value) { FSSLCACert = value; }
    QString SslCert() const { return FSSLCert; }
    void setSslCert(const QString& value) { FSSLCert = value; }
    QString SslCipherList() const { return FSSLCipherList; }
    void setSslCipherList(const QString& value) { FSSLCipherList = value; }
    QString SslKey() const { return FSSLKey; }
    void setSslKey(const QString& value) { FSSLKey = value; }
    QString SslMode() const { return FSSLMode; }
    void setSslMode(const QString& value) { FSSLMode = value; }
    QString ClientLibrary() const { return FClientLibrary; }
    void setClientLibrary(const QString& value) { FClientLibrary = value; }
    QString EncryptionAlgorithm() const { return FEncryptionAlgorithm; }
    void setEncryptionAlgorithm(const QString& value) { FEncryptionAlgorithm = value; }
    QString EncryptionKey() const { return FEncryptionKey; }
    void setEncryptionKey(const QString& value) { FEncryptionKey = value; }

    // ---- state the automation members do not show, for the column readers and tests
    bool isSqlServer() const { return IsSqlServer; }
    bool isMySql() const { return IsMySql; }
    bool isPostgreSql() const { return IsPostgreSql; }
    bool isOracle() const { return IsOracle; }
    bool isOdbc() const { return IsOdbc; }
    bool isSqlite() const { return IsSqlite; }
    QString connectionMethod() const { return FConnectionMethod; }
    QString url() const { return FURL; }
    QString encoding() const { return FEncoding; }
    QChar quoteChar() const { return FQuoteChr; }
    qint32 serverVersionNumber() const { return FServerVersion; }
    QString host() const { return FHost; }
    QString databaseName() const { return FDatabaseName; }
    QString user() const { return FUser; }
    qint32 port() const { return FPort; }
    // A copy: a message handled during a read may change the list.
    QList<TableListEntry> tableList() const { return FTblList; }
    QStringList databaseList() const { return FDbList; }

    // The version text as one number "%d%.2d%.2d" (8.0.31 gives 80031).
    void SetServerVersion(const QString& versionText);

    // Texts of the features that arrive with later work.
    static QString odbcNotAvailableMessage();
    static QString urlNotAvailableMessage();

private:
    // The table-list readers, one per kind.
    void ReadMySqlTables();
    void ReadPostgreSqlTables();
    void ReadOracleTables();
    void ReadSqlServerTables();
    void ReadSqliteTables();
    void ReadAdoTables();

    bool databaseNameGiven() const;
    QString databaseArgument() const;
    // Opens the data module; on failure sets FError to the trimmed message.
    bool openConnection(const TdmUniDac::OpenArguments& arguments);
    // Runs the steps after a successful open under one trap: version, then the
    // kind's listing; datasets are closed also after a failure.
    template <typename Listing> void readAfterOpen(Listing listing);
    void pumpMessages();
    void addTable(const QString& name, const QString& schema, int tableType);
    void readMetaDataTables(bool schemaFromRows);

    TdmUniDac m_dataModule;
    Opener m_opener;
    MessagePump m_pump;
    // Counts LoadDb and UnLoadDb calls, so that a read can tell that a message
    // handled while it waited started another one.
    quint64 m_generation = 0;

    qint32 FAppHandle = 0;
    QList<TableListEntry> FTblList;
    QStringList FDbList;
    QString FError;
    QString FXML;
    QString FHost;
    QString FDatabaseName;
    QString FSchema;
    QString FUser;
    QString FPassword;
    qint32 FPort = 0;
    QString FServerType;
    qint32 FServerVersion = 0;
    QString FConnectionMethod;
    QString FURL;
    QString FEncoding;
    QChar FQuoteChr;
    QString FRegPath;
    QString FSSLCACert;
    QString FSSLCert;
    QString FSSLCipherList;
    QString FSSLKey;
    QString FSSLMode;
    QString FClientLibrary;
    QString FEncryptionAlgorithm;
    QString FEncryptionKey;
    bool IsSqlServer = false;
    bool IsMySql = false;
    bool IsPostgreSql = false;
    bool IsOracle = false;
    bool IsOdbc = false;
    bool IsSqlite = false;
};

} // namespace orlenta
