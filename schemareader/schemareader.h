#pragma once
// The state and the reading work of one schema reader object, without COM:
// the vySQL automation object (vysql.h) forwards its members here. Kept apart
// so that the readers can be driven with hand-written catalogue rows: a test
// gives the data module a recording query runner and replaces the step that
// opens the connection.
//
// Database and network failures never escape LoadDb: they end up in Error().
// Caller errors (a table index outside the list) throw std::out_of_range.

#include "schemareader/columnreaders.h"

#include "database/data/dmunidac.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orlenta {

struct RemoteConnection;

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
    // What GetTable does with each table it read (the COM layer makes the
    // automation objects of it). It may throw: the table then counts as one
    // that failed.
    using TableSink = std::function<void(TableDescription&& table)>;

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

    // ---- tables and views on demand
    // Reads every entry of the table list (ATableName empty) or the entries of
    // exactly that name (case-sensitive), handing each table read to the sink;
    // the progress window shows only while every entry is read. Returns false
    // when there is no collection to return (a remote reply that failed).
    // Error names every table that could not be read and why; a read that a
    // message handled meanwhile superseded (LoadDb, UnLoadDb) stops there and
    // says so.
    bool GetTable(const QString& ATableName, const TableSink& sink);
    // The columns of the table AName (ASQL empty) or of the custom statement
    // ASQL described as the custom view AName; nothing after a failure (Error
    // says why) or before any LoadDb.
    std::optional<TableDescription> GetView(const QString& AName, const QString& ASQL);
    // The column reader of the kind, in the kind order, for direct access.
    ColumnReadResult readColumns(const QString& name, const QString& customSql, const QString& schema,
                                 const SqliteCatalogue* sqliteCatalogue = nullptr,
                                 const PostgreSqlCatalogue* postgreSqlCatalogue = nullptr,
                                 const MySqlCatalogue* mySqlCatalogue = nullptr,
                                 const AdoCatalogue* adoCatalogue = nullptr);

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

    // GetTable's Error when tables failed: "Could not read 2 of 9 tables and
    // views:" and one "name: message" line per failed table (CR LF between).
    struct TableFailure
    {
        QString name; // schema-qualified when the entry has a schema
        QString message;
    };
    static QString failedTablesMessage(const QList<TableFailure>& failures, qsizetype tablesAsked);
    static QString readSupersededMessage();

private:
    // The table-list readers, one per kind.
    void ReadMySqlTables();
    void ReadPostgreSqlTables();
    void ReadOracleTables();
    void ReadSqlServerTables();
    void ReadSqliteTables();
    void ReadAdoTables();
    // LoadDb with the method "URL": the remote schema script's list request,
    // or for MySQL and PostgreSQL the direct reader through an HTTP tunnel.
    void ReadRemoteTables();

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
    bool readTablesDirect(const QString& ATableName, const TableSink& sink);
    bool readTablesRemote(const QString& ATableName, const TableSink& sink);
    std::optional<TableDescription> readViewRemote(const QString& AName, const QString& ASQL);
    // The reader's settings as the remote schema script takes them.
    RemoteConnection remoteConnection() const;
    // Hands a table to the sink; a throwing sink makes it a failed table.
    static void deliver(const TableSink& sink, TableDescription&& table, QList<TableFailure>& failures);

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
