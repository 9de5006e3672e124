/*
 * Reads the tables and views of a database into a list and then, on demand, the columns of single
 * tables, of the whole list or of a custom SELECT. setServerType has to come before LoadDb, which
 * stores the connection details, empties the lists and picks a reader by server kind or by URL;
 * GetTable and GetView then work on that state. Direct reads share one data module and its
 * connection, while URL reads send HTTP requests. Messages handled in the middle of a read may
 * load or unload the reader again, so LoadDb and UnLoadDb raise m_generation, and a read that
 * finds it changed gives way to the newer state. Failures of a read are reported as text in
 * FError.
 */
#include "schemareader.h"

#include "messagepump.h"
#include "progresswindow.h"
#include "schemareader/adocolumns.h"
#include "schemareader/adotables.h"
#include "schemareader/core/defaultvalues.h"
#include "schemareader/core/serverversion.h"
#include "schemareader/core/sqltext.h"
#include "schemareader/oraclecolumns.h"
#include "schemareader/remote/remoteschemaclient.h"
#include "schemareader/sqlservercolumns.h"

#include <QScopeGuard>

#include <stdexcept>

namespace orlenta {

namespace {

// A DataError is asked for its own message, which needs no decoding here; the what() bytes of
// other exceptions are decoded from the local 8-bit encoding.
QString exceptionMessage(const std::exception& error)
{
    if (const auto* dataError = dynamic_cast<const data::DataError*>(&error))
        return dataError->message();
    return QString::fromLocal8Bit(error.what());
}

// The match is exact and case-sensitive. Any other value, a null one included, makes the callers
// list the object as a table.
bool isView(const QVariant& tableType)
{
    return tableType.toString() == QLatin1String("VIEW");
}

} // namespace

// Both hooks get working defaults, so the reader can be used without setOpener or setMessagePump.
// The default opener calls Open of the data module itself.
SchemaReader::SchemaReader()
    : m_opener([](TdmUniDac& dataModule, const TdmUniDac::OpenArguments& arguments) {
          dataModule.Open(arguments);
      }),
      m_pump(&processPendingMessages)
{
}

SchemaReader::~SchemaReader()
{
    // Destructors are noexcept by default, so an exception that left this one would end the
    // program.
    try {
        m_dataModule.Close();
    } catch (...) {
        // Freeing the reader goes on whatever the connection says on closing.
    }
}

void SchemaReader::setOpener(Opener opener)
{
    m_opener = std::move(opener);
}

void SchemaReader::setMessagePump(MessagePump pump)
{
    m_pump = std::move(pump);
}

void SchemaReader::pumpMessages()
{
    // A copy, so that a message that replaces the pump does not free the one running.
    const MessagePump pump = m_pump;
    // An empty pump is allowed and turns this call into a no-op.
    if (pump)
        pump();
}

// ---------------------------------------------------------------- properties

void SchemaReader::setServerType(const QString& serverType)
{
    // Some kinds are found by a part of the name and others by the whole name, without regard to
    // case. "Microsoft SQL Server" sets IsSqlServer, but "PostgreSQL 9" is not equal to POSTGRESQL
    // and ends up as IsOdbc.
    FServerType = serverType.toUpper();
    IsSqlServer = serverType.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive);
    IsMySql = serverType.contains(QLatin1String("MYSQL"), Qt::CaseInsensitive);
    IsPostgreSql = serverType.compare(QLatin1String("POSTGRESQL"), Qt::CaseInsensitive) == 0;
    IsOracle = serverType.compare(QLatin1String("ORACLE"), Qt::CaseInsensitive) == 0;
    IsSqlite = serverType.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0;
    // ODBC is also the fallback for an unknown or empty name. A name such as "MySQL ODBC" sets two
    // flags; LoadDb and readColumns test IsMySql first, so it is read as MySQL.
    IsOdbc = serverType.contains(QLatin1String("ODBC"), Qt::CaseInsensitive) ||
             !(IsSqlServer || IsMySql || IsPostgreSql || IsOracle || IsSqlite);
}

void SchemaReader::setRegPath(const QString& regPath)
{
    FRegPath = regPath;
    m_dataModule.FRegistryPath = regPath;
}

QString SchemaReader::DbQuote() const
{
    // The null character stands for no quoting and gives an empty string, not a string that holds
    // a NUL.
    return FQuoteChr.isNull() ? QString() : QString(FQuoteChr);
}

QString SchemaReader::DatabaseNames() const
{
    QString names;
    // Each name is followed by a line break, the last one too: the databases a and b give
    // "a\r\nb\r\n", and an empty list gives an empty string.
    for (const QString& name : FDbList)
        names += name + QLatin1String("\r\n");
    return names;
}

QString SchemaReader::TableName(qint32 Index) const
{
    // Valid indexes run from 0 to the list size minus 1, so an empty list throws for every Index.
    if (Index < 0 || Index >= FTblList.size())
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1)").arg(Index).toStdString());
    return FTblList.at(Index).name;
}

QString SchemaReader::TableType(qint32 Index) const
{
    if (Index < 0 || Index >= FTblList.size())
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1)").arg(Index).toStdString());
    const std::optional<TvyTableInfo>& info = FTblList.at(Index).info;
    // An entry without info comes from the SHOW TABLES branch of ReadMySqlTables, where only names
    // are read. Its type is reported as an empty string.
    if (!info)
        return {};
    switch (info->TableType) {
    case TvyTableInfo::Table:
        return QStringLiteral("TABLE");
    case TvyTableInfo::View:
        return QStringLiteral("VIEW");
    default:
        return {};
    }
}

bool SchemaReader::TableExists(const QString& Name) const
{
    // The search ignores case, so a true answer for "orders" may rest on an entry "Orders";
    // readTablesDirect compares names exactly.
    for (const TableListEntry& entry : FTblList) {
        if (entry.name.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void SchemaReader::SetServerVersion(const QString& versionText)
{
    // FServerVersion changes only when the text could be parsed. Otherwise the exception leaves
    // the old number in place, which is why readAfterOpen sets it to 0 beforehand.
    const VersionNumber version = ServerVersionFromText(versionText);
    if (!version.ok)
        throw std::runtime_error(version.error.toStdString());
    FServerVersion = version.number;
}

// ---------------------------------------------------------------- loading

void SchemaReader::LoadDb(const QString& Host, const QString& DatabaseName, const QString& User,
                          const QString& Password, qint32 Port, const QString& ConnectionMethod,
                          const QString& URL, const QString& Encoding, const QString& QuoteChr)
{
    // Raised before the fields change, so that an older read, interrupted by the message that led
    // here, sees the difference and stops.
    ++m_generation;
    FHost = Host;
    FDatabaseName = DatabaseName;
    FUser = User;
    FPassword = Password;
    FPort = Port;
    FConnectionMethod = ConnectionMethod.toUpper();
    // Anything other than URL, an empty text included, counts as DIRECT. Lower-case "url" is
    // accepted because of the toUpper above.
    if (FConnectionMethod != QLatin1String("URL"))
        FConnectionMethod = QStringLiteral("DIRECT");
    // In direct mode the URL argument is dropped, which leaves HttpUrl of the data module empty
    // for MySQL and PostgreSQL. Only a URL load that finds a tunnel page hands an address on to
    // these readers.
    FURL = FConnectionMethod == QLatin1String("URL") ? trimBlanksAndControls(URL) : QString();
    FEncoding = Encoding;
    // A given quote text wins over the default of the kind, and only its first character is used:
    // "[]" gives [. ODBC and unknown kinds have no default and get the null character.
    if (!QuoteChr.isEmpty())
        FQuoteChr = QuoteChr.at(0);
    else if (IsMySql)
        FQuoteChr = QLatin1Char('`');
    else if (IsPostgreSql || IsOracle || IsSqlite)
        FQuoteChr = QLatin1Char('"');
    else if (IsSqlServer)
        FQuoteChr = QLatin1Char('[');
    else
        FQuoteChr = QChar();
    // The old results go before the new read starts, so a connection that cannot be opened leaves
    // empty lists and not those of the previous database. LoadDb returns nothing: the caller
    // learns of a failure from FError.
    FError.clear();
    FXML.clear();
    FDbList.clear();
    FTblList.clear();

    // The busy cursor while the lists are read (only where a GUI runs).
    const WaitCursor cursor;
    if (FConnectionMethod == QLatin1String("DIRECT")) {
        if (IsMySql)
            ReadMySqlTables();
        else if (IsPostgreSql)
            ReadPostgreSqlTables();
        else if (IsOracle)
            ReadOracleTables();
        else if (IsSqlServer)
            ReadSqlServerTables();
        else if (IsSqlite)
            ReadSqliteTables();
        else
            ReadAdoTables();
        return;
    }
    ReadRemoteTables();
}

void SchemaReader::UnLoadDb()
{
    // A direct read that runs this through a message finds the new generation afterwards and stops
    // before it uses the closed connection again.
    ++m_generation;
    m_dataModule.Close();
    FError.clear();
    FXML.clear();
    FDbList.clear();
    FTblList.clear();
    FHost.clear();
    FDatabaseName.clear();
    FSchema.clear();
    FUser.clear();
    FPassword.clear();
    FPort = 0;
    FServerType.clear();
    FServerVersion = 0;
    // An empty method is neither DIRECT nor URL, so GetView gives nothing after an unload.
    // GetTable takes the direct path and walks an empty list.
    FConnectionMethod.clear();
    FURL.clear();
    FEncoding.clear();
    FQuoteChr = QChar();
    FRegPath.clear();
    FSSLCACert.clear();
    FSSLCert.clear();
    FSSLCipherList.clear();
    FSSLKey.clear();
    FSSLMode.clear();
}

bool SchemaReader::databaseNameGiven() const
{
    // For MySQL, PostgreSQL, Oracle and SQL Server this test decides what a direct load lists: the
    // tables of the named database, or the databases or users to choose from.
    return !FDatabaseName.trimmed().isEmpty();
}

// A name of blanks only means no database: handed to a server it would name a
// database that cannot exist.
QString SchemaReader::databaseArgument() const
{
    return databaseNameGiven() ? FDatabaseName : QString();
}

bool SchemaReader::openConnection(const TdmUniDac::OpenArguments& arguments)
{
    // A result of false means that FError holds the reason and the caller must not go on reading.
    // Only exceptions derived from std::exception are turned into text here; others pass through
    // to the caller of LoadDb.
    try {
        m_opener(m_dataModule, arguments);
        return true;
    } catch (const std::exception& error) {
        FError = trimBlanksAndControls(exceptionMessage(error));
    }
    return false;
}

// Runs the listing of one server kind on an open connection: first the pending messages, then the
// server version, which some listings compare with, then the listing itself. Afterwards only the
// query and the metadata are closed, because GetTable and GetView go on using the connection.
template <typename Listing> void SchemaReader::readAfterOpen(Listing listing)
{
    try {
        // A message handled here may load or unload the reader again; the read
        // that call started (or the state it left) is then the one that counts.
        const quint64 generation = m_generation;
        pumpMessages();
        // The early return skips the close calls at the end as well, since the data module may by
        // now serve the newer load.
        if (generation != m_generation)
            return;
        // Without this, a version text that cannot be parsed would leave the number of an earlier
        // server. The exception thrown in that case skips the listing and ends up in FError.
        FServerVersion = 0;
        SetServerVersion(m_dataModule.runner().serverVersion());
        listing();
    } catch (const std::exception& error) {
        // Entries added before the failure stay in the lists, so an error can stand beside a
        // partial list.
        FError = exceptionMessage(error);
    }
    m_dataModule.UniQuery1.close();
    m_dataModule.MetaData.close();
}

void SchemaReader::addTable(const QString& name, const QString& schema, int tableType)
{
    FTblList.append(TableListEntry{name, TvyTableInfo{schema, name, tableType}});
}

void SchemaReader::ReadMySqlTables()
{
    TdmUniDac::OpenArguments arguments;
    arguments.ProviderName = QStringLiteral("MySQL");
    arguments.Server = FHost;
    arguments.Port = QString::number(FPort);
    arguments.Username = FUser;
    arguments.Password = FPassword;
    arguments.Database = databaseArgument();
    arguments.SslCaCert = FSSLCACert;
    arguments.SslCert = FSSLCert;
    arguments.SslCipherList = FSSLCipherList;
    arguments.SslKey = FSSLKey;
    // Assigned on every MySQL load, also when FURL is empty, so the address of an earlier tunnel
    // does not carry over to this one.
    m_dataModule.HttpUrl = FURL;
    if (!openConnection(arguments))
        return;
    readAfterOpen([this] {
        data::Query& query = m_dataModule.UniQuery1;
        if (!databaseNameGiven()) {
            query.open(QStringLiteral("SHOW DATABASES"));
            for (query.first(); !query.eof(); query.next())
                FDbList.append(query.value(0).toString());
            return;
        }
        // readAfterOpen has just set FServerVersion from this server. Below 50002 only names are
        // read and the entries carry no info; from 50002 on, the second column tells views from
        // tables.
        if (FServerVersion < 50002) {
            query.open(QStringLiteral("SHOW TABLES"));
            for (query.first(); !query.eof(); query.next())
                FTblList.append(TableListEntry{query.value(0).toString(), std::nullopt});
            return;
        }
        query.open(QStringLiteral("SHOW FULL TABLES"));
        for (query.first(); !query.eof(); query.next()) {
            // Only VIEW itself counts, in any case of letters. Other values, such as BASE TABLE or
            // the SYSTEM VIEW of information_schema, are listed as tables.
            const bool view =
                query.value(1).toString().compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
            addTable(query.value(0).toString(), QString(), view ? TvyTableInfo::View : TvyTableInfo::Table);
        }
    });
}

void SchemaReader::ReadPostgreSqlTables()
{
    TdmUniDac::OpenArguments arguments;
    arguments.ProviderName = QStringLiteral("PostgreSQL");
    arguments.Server = FHost;
    arguments.Port = QString::number(FPort);
    arguments.Username = FUser;
    arguments.Password = FPassword;
    arguments.Database = databaseArgument();
    arguments.Schema = FSchema;
    arguments.SslCaCert = FSSLCACert;
    arguments.SslCert = FSSLCert;
    arguments.SslCipherList = FSSLCipherList;
    arguments.SslKey = FSSLKey;
    arguments.SslMode = FSSLMode;
    m_dataModule.HttpUrl = FURL;
    // Listing the databases needs a connection to one of them; without a name
    // the client would pick the user's name, which is rarely a database. The
    // maintenance database is there on every server.
    if (!databaseNameGiven())
        arguments.Database = QStringLiteral("postgres");
    if (!openConnection(arguments))
        return;
    readAfterOpen([this] {
        data::Query& query = m_dataModule.UniQuery1;
        if (!databaseNameGiven()) {
            query.open(QStringLiteral("SELECT datname FROM pg_database WHERE datname NOT IN "
                                      "('template0','template1') ORDER BY 1"));
            for (query.first(); !query.eof(); query.next())
                FDbList.append(query.fieldByName(QStringLiteral("datname")).toString());
            return;
        }
        // Both statements give the columns tablename, tabletype and schemaname, so one loop below
        // reads either. The older form fills schemaname with an empty text and does not filter by
        // FSchema.
        if (FServerVersion < 70300) {
            query.open(QStringLiteral(
                "SELECT tablename, 'TABLE' AS tabletype, '' AS schemaname FROM pg_tables WHERE tablename NOT "
                "LIKE 'pg\\_%' AND tablename NOT IN ('sql_features', 'sql_implementation_info', "
                "'sql_languages', 'sql_packages', 'sql_sizing', 'sql_sizing_profiles') UNION SELECT "
                "viewname, "
                "'VIEW' AS tabletype, '' AS schemaname FROM pg_views WHERE viewname NOT LIKE 'pg\\_%'"));
        } else {
            // The schema names are bound, one placeholder each; every place of the
            // statement that filters by schema refers to the same parameters.
            const QStringList schemas = data::splitNameList(FSchema);
            // The parameter is added before its placeholder is made, so numbering starts at 1: the
            // schemas a and b get the placeholders for parameters 1 and 2.
            QVariantList params;
            QStringList placeholders;
            for (const QString& schema : schemas) {
                params << schema;
                placeholders << data::placeholder(m_dataModule.runner().kind(), int(params.size()));
            }
            // Without schemas the filter has to vanish, because an empty IN () is a syntax error.
            // The spaces at both ends keep it apart from the SQL it is pasted into.
            const QString filter = schemas.isEmpty()
                                       ? QString()
                                       : QStringLiteral(" AND schemaname IN (") +
                                             placeholders.join(QLatin1Char(',')) + QStringLiteral(") ");
            QString sql =
                QStringLiteral(
                    "SELECT tablename, 'TABLE' AS tabletype, schemaname FROM pg_tables WHERE tablename "
                    "NOT LIKE 'pg\\_%' AND schemaname NOT IN ('pg_catalog','information_schema') ") +
                filter +
                QStringLiteral("UNION SELECT viewname, 'VIEW' AS tabletype, schemaname FROM pg_views "
                               "WHERE viewname NOT LIKE 'pg\\_%' AND schemaname NOT IN "
                               "('pg_catalog','information_schema') ") +
                filter;
            // Materialized views are added from 90400 on and marked VIEW, so the list shows them
            // as views. A UNION takes its column names from the first SELECT, which is why the
            // loop finds their names under tablename too.
            if (FServerVersion >= 90400)
                sql += QStringLiteral("UNION SELECT matviewname, 'VIEW' AS tabletype, schemaname FROM "
                                      "pg_matviews WHERE matviewname NOT LIKE 'pg\\_%' ") +
                       filter;
            query.open(sql, params);
        }
        for (query.first(); !query.eof(); query.next()) {
            addTable(query.fieldByName(QStringLiteral("tablename")).toString(),
                     query.fieldByName(QStringLiteral("schemaname")).toString(),
                     isView(query.fieldByName(QStringLiteral("tabletype"))) ? TvyTableInfo::View
                                                                            : TvyTableInfo::Table);
        }
    });
}

// Lists tables and views through the metadata component, for Oracle and SQL Server. schemaFromRows
// says where the schema of an entry comes from: from each row for SQL Server, where one database
// can hold several schemas, or from FSchema for Oracle, where it is the one schema asked for.
void SchemaReader::readMetaDataTables(bool schemaFromRows)
{
    data::MetaData& metaData = m_dataModule.MetaData;
    metaData.setMetaDataKind(QStringLiteral("Tables"));
    // Cleared first so that the schema of an earlier read cannot narrow this one: with an empty
    // FSchema no new TABLE_SCHEMA restriction would replace it.
    metaData.clearRestrictions();
    if (!FSchema.isEmpty())
        metaData.setRestriction(QStringLiteral("TABLE_SCHEMA"), FSchema);
    metaData.setRestriction(QStringLiteral("TABLE_TYPE"), QStringLiteral("TABLE,VIEW"));
    metaData.open();
    for (metaData.first(); !metaData.eof(); metaData.next()) {
        addTable(metaData.text(QStringLiteral("TABLE_NAME")),
                 schemaFromRows ? metaData.text(QStringLiteral("TABLE_SCHEMA")) : FSchema,
                 isView(metaData.fieldByName(QStringLiteral("TABLE_TYPE"))) ? TvyTableInfo::View
                                                                            : TvyTableInfo::Table);
    }
}

void SchemaReader::ReadOracleTables()
{
    const bool databaseGiven = databaseNameGiven();
    TdmUniDac::OpenArguments arguments;
    arguments.ProviderName = QStringLiteral("Oracle");
    arguments.Server = FHost;
    // FPort is not used for this kind.
    arguments.Port = QStringLiteral("-1");
    arguments.Username = FUser;
    arguments.Password = FPassword;
    arguments.Database = databaseArgument();
    // On Oracle the given database name serves as a schema. It goes to the connection and, through
    // FSchema, to the restriction in readMetaDataTables, so it replaces a schema set earlier, even
    // when the connection then fails.
    if (databaseGiven) {
        arguments.Schema = FDatabaseName;
        FSchema = FDatabaseName;
    }
    if (!openConnection(arguments))
        return;
    readAfterOpen([this, databaseGiven] {
        if (databaseGiven) {
            readMetaDataTables(false);
            return;
        }
        data::Query& query = m_dataModule.UniQuery1;
        query.open(QStringLiteral("SELECT USERNAME FROM ALL_USERS WHERE USERNAME NOT IN "
                                  "('SYS','SYSTEM','DBSNMP','OUTLN') ORDER BY 1"));
        for (query.first(); !query.eof(); query.next())
            FDbList.append(query.fieldByName(QStringLiteral("USERNAME")).toString());
    });
}

void SchemaReader::ReadSqlServerTables()
{
    TdmUniDac::OpenArguments arguments;
    arguments.ProviderName = QStringLiteral("SQL Server");
    arguments.Server = FHost;
    arguments.Port = QString::number(FPort);
    arguments.Username = FUser;
    arguments.Password = FPassword;
    arguments.Database = databaseArgument();
    arguments.Schema = FSchema;
    if (!openConnection(arguments))
        return;
    readAfterOpen([this] {
        // The rows bring their own schemas, so dbo.Orders and sales.Orders become two entries that
        // share the name Orders and differ in their info.
        if (databaseNameGiven()) {
            readMetaDataTables(true);
            return;
        }
        data::Query& query = m_dataModule.UniQuery1;
        query.open(QStringLiteral("select name from sys.databases WHERE name NOT IN ('master', 'tempdb', "
                                  "'model', 'msdb') ORDER BY name"));
        for (query.first(); !query.eof(); query.next())
            FDbList.append(query.fieldByName(QStringLiteral("name")).toString());
    });
}

void SchemaReader::ReadSqliteTables()
{
    TdmUniDac::OpenArguments arguments;
    arguments.ProviderName = QStringLiteral("SQLite");
    // The database is named by FHost; FDatabaseName plays no part, so the tables are listed even
    // when no database name is given.
    arguments.Database = FHost;
    if (!openConnection(arguments))
        return;
    readAfterOpen([this] {
        data::Query& query = m_dataModule.UniQuery1;
        // SQLite reserves names that begin with sqlite_ for its own objects, such as
        // sqlite_sequence, and these are left out.
        query.open(QStringLiteral("SELECT name, type FROM sqlite_master WHERE NOT (name LIKE 'sqlite_%') AND "
                                  "(type = 'table' OR type = 'view')"));
        for (query.first(); !query.eof(); query.next()) {
            const bool view =
                query.value(1).toString().compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
            addTable(query.value(0).toString(), QString(), view ? TvyTableInfo::View : TvyTableInfo::Table);
        }
    });
}

void SchemaReader::ReadAdoTables()
{
    const quint64 generation = m_generation;
    // The lister hands back the version, the tables and the error in one value, so the reader's
    // fields are filled from it only after the generation has been compared.
    const AdoTableListing listing =
        ReadAdoTableList(m_dataModule, FHost, databaseNameGiven(), FSchema, [this] { pumpMessages(); });
    // A message handled while the lister waited loaded or unloaded the reader:
    // the state that call left is the one that counts.
    if (generation != m_generation)
        return;
    if (listing.serverVersion)
        FServerVersion = *listing.serverVersion;
    for (const ListedTable& table : listing.tables)
        addTable(table.name, table.schema, table.tableType);
    FError = listing.error;
}

void SchemaReader::ReadRemoteTables()
{
    // Taken after LoadDb raised the counter, so it stands for this very load. It is compared after
    // each point where messages may run.
    const quint64 generation = m_generation;
    const WaitCursor cursor;
    pumpMessages();
    if (generation != m_generation)
        return;
    // The requests wait in a local event loop, where a message may load or
    // unload the reader again; its state then stays as that call left it.
    const RemoteLoadResult result = RemoteSchemaClient().load(remoteConnection(), IsMySql || IsPostgreSql);
    if (generation != m_generation)
        return;
    if (result.tunnel) {
        // The page is an HTTP tunnel: the direct reader connects through it,
        // and GetTable and GetView go direct from now on.
        FConnectionMethod = QStringLiteral("DIRECT");
        // The probe is asked for with MySQL and PostgreSQL only, so a tunnel without IsMySql means
        // PostgreSQL.
        if (IsMySql)
            ReadMySqlTables();
        else
            ReadPostgreSqlTables();
        return;
    }
    // The reply is kept on failure too, so that the caller can see what the server sent. The
    // version and the lists are taken over only without an error.
    FXML = result.list.reply;
    FError = result.list.error;
    if (!FError.isEmpty())
        return;
    FServerVersion = result.list.serverVersion;
    FDbList = result.list.databases;
    for (const RemoteTableEntry& table : result.list.tables)
        addTable(table.name, table.schema, table.tableType);
}

// ---------------------------------------------------------------- tables and views on demand

namespace {

const QString directMethod = QStringLiteral("DIRECT");
const QString urlMethod = QStringLiteral("URL");

// A table of the remote script's reply in the form the column readers give.
TableDescription describedTable(const TableData& table)
{
    TableDescription described;
    described.schema = table.schema;
    described.name = table.name;
    described.tableType = table.tableType;
    described.pkField = table.pkField;
    described.fields.reserve(table.fields.size());
    for (const FieldData& field : table.fields) {
        ColumnDescription column;
        column.name = field.name;
        column.caption = field.caption;
        column.size = field.size;
        column.required = field.required;
        column.unique = field.unique;
        column.autoIncrement = field.autoIncrement;
        column.adoDataType = field.adoDataType;
        column.adoAttributes = field.adoAttributes;
        column.readOnly = field.readOnly;
        column.nativeDataType = field.nativeDataType;
        column.defaultValue = field.defaultValue;
        column.fieldTagValues = field.fieldTagValues;
        column.dataTypeName = field.dataTypeName;
        column.isPrimaryKey = field.isPrimaryKey;
        column.zerofill = field.zerofill;
        column.allowZeroLength = field.allowZeroLength;
        described.fields.append(std::move(column));
    }
    return described;
}

QString failureName(const QString& schema, const QString& name)
{
    // The schema sales and the name Orders give "sales.Orders"; an empty schema gives just
    // "Orders", without a leading dot.
    return schema.isEmpty() ? name : schema + QLatin1Char('.') + name;
}

} // namespace

QString SchemaReader::failedTablesMessage(const QList<TableFailure>& failures, qsizetype tablesAsked)
{
    // One table can add two failures, one from the sink and one from a message handled after it.
    // The total is therefore raised to at least the number of failures: 2 failures with 1 table
    // asked for read "2 of 2".
    QString message = QStringLiteral("Could not read %1 of %2 tables and views:")
                          .arg(failures.size())
                          .arg(qMax(tablesAsked, failures.size()));
    for (const TableFailure& failure : failures)
        message += QLatin1String("\r\n") + failure.name + QLatin1String(": ") + failure.message;
    return message;
}

QString SchemaReader::readSupersededMessage()
{
    return QStringLiteral("Reading the tables stopped: the database was unloaded or loaded again meanwhile. "
                          "Only the tables read before are returned.");
}

// Hands one table, view or custom SELECT to the column reader of the server kind, with the
// settings taken from the last load. readTablesDirect passes an empty SQL text and the catalogue
// it read beforehand, or null pointers; GetView passes its SQL and no catalogue.
ColumnReadResult SchemaReader::readColumns(const QString& name, const QString& customSql,
                                           const QString& schema, const SqliteCatalogue* sqliteCatalogue,
                                           const PostgreSqlCatalogue* postgreSqlCatalogue,
                                           const MySqlCatalogue* mySqlCatalogue,
                                           const AdoCatalogue* adoCatalogue)
{
    ColumnReaderSettings settings;
    settings.schema = schema;
    settings.sqliteCatalogue = sqliteCatalogue;
    settings.postgreSqlCatalogue = postgreSqlCatalogue;
    settings.mySqlCatalogue = mySqlCatalogue;
    settings.adoCatalogue = adoCatalogue;
    settings.serverVersion = FServerVersion;
    settings.quoteChar = FQuoteChr;
    settings.defaultDialect = defaultDialectFor(FServerType);
    data::QueryRunner& runner = m_dataModule.runner();
    if (IsMySql)
        return ReadMySqlColumns(runner, name, customSql, settings);
    if (IsPostgreSql)
        return ReadPostgreSqlColumns(runner, name, customSql, settings);
    if (IsOracle)
        return ReadOracleColumns(runner, name, customSql, settings);
    if (IsSqlServer)
        return ReadSqlServerColumns(runner, name, customSql, settings);
    if (IsSqlite)
        return ReadSqliteColumns(runner, name, customSql, settings);
    // What remains here is ODBC and unknown kinds, which read over the data module's ADO
    // connection and not through the runner.
    ado::AdoConnection connection = ado::AdoConnection::over(m_dataModule.ADOConnection1);
    return ReadAdoColumns(connection, name, customSql, settings);
}

void SchemaReader::deliver(const TableSink& sink, TableDescription&& table, QList<TableFailure>& failures)
{
    // Built before the move: once the sink has been given the table, its name may no longer be
    // there for the message.
    const QString name = failureName(table.schema, table.name);
    // An exception from the sink counts as a failure of this one table, and the caller's loop goes
    // on with the next.
    try {
        sink(std::move(table));
    } catch (const std::exception& error) {
        failures.append({name, exceptionMessage(error)});
    }
}

// An empty ATableName asks for the whole list. The result tells whether there is a collection, not
// whether the tables could be read: the direct path returns true even if each table failed, so the
// caller has to look at FError as well.
bool SchemaReader::GetTable(const QString& ATableName, const TableSink& sink)
{
    if (FConnectionMethod == urlMethod)
        return readTablesRemote(ATableName, sink);
    // Before any LoadDb the table list is empty: an empty collection.
    return readTablesDirect(ATableName, sink);
}

// Walks the table list and hands each table to the sink as soon as its columns are read, so what
// was delivered before a stop or a failure stays delivered. A single name takes the same walk,
// without the window and without a shared catalogue.
bool SchemaReader::readTablesDirect(const QString& ATableName, const TableSink& sink)
{
    const bool allTables = ATableName.isEmpty();
    // A copy and a mark: a message handled between tables may unload or load
    // the reader, which ends this read (its connection and list are gone).
    const QList<TableListEntry> entries = FTblList;
    const quint64 generation = m_generation;
    const auto superseded = [&] { return generation != m_generation; };
    // The schema of each table is set for its reader; the caller's setting
    // comes back afterwards, so that a later LoadDb lists what it listed before.
    const QString callerSchema = FSchema;

    TDLLForm* form = allTables ? ShowDLLForm(FAppHandle, QStringLiteral("Reading schema")) : nullptr;
    // Set up right after the window is made, so that every way out closes it, an exception from
    // the message pump below included.
    const auto closeForm = qScopeGuard([&] { CloseDLLForm(form); });
    pumpMessages();
    const WaitCursor cursor;

    // A whole schema's catalogue is read in one statement where the kind allows; should that fail
    // (a view whose tables are gone), each table asks for its own and fails alone.
    std::optional<SqliteCatalogue> sqliteCatalogue;
    std::optional<PostgreSqlCatalogue> postgreSqlCatalogue;
    std::optional<MySqlCatalogue> mySqlCatalogue;
    std::optional<AdoCatalogue> adoCatalogue;
    // The messages handled above may already have ended the connection that these statements need,
    // hence the superseded() test.
    if (allTables && !entries.isEmpty() && !superseded()) {
        try {
            if (IsSqlite) {
                sqliteCatalogue = ReadSqliteCatalogue(m_dataModule.runner(), defaultDialectFor(FServerType));
            } else if (IsPostgreSql) {
                // The schemas are collected once each, in list order. An entry that names no
                // schema counts as public, so entries in public, sales and no schema give public
                // and sales.
                QStringList schemas;
                for (const TableListEntry& entry : entries) {
                    QStringList names = data::splitNameList(entry.info ? entry.info->Schema : QString());
                    if (names.isEmpty())
                        names << QStringLiteral("public");
                    for (const QString& name : names) {
                        if (!schemas.contains(name))
                            schemas << name;
                    }
                }
                ColumnReaderSettings settings;
                settings.serverVersion = FServerVersion;
                postgreSqlCatalogue = ReadPostgreSqlCatalogue(m_dataModule.runner(), schemas, settings);
            } else if (IsMySql) {
                QStringList tables;
                tables.reserve(entries.size());
                for (const TableListEntry& entry : entries)
                    tables << entry.name;
                ColumnReaderSettings settings;
                settings.serverVersion = FServerVersion;
                mySqlCatalogue = ReadMySqlCatalogue(m_dataModule.runner(), tables, settings);
            } else if (!IsOracle && !IsSqlServer) {
                // Oracle and SQL Server get no shared catalogue and are read table by table. For
                // the ADO kinds an empty schema stays in the list as a value of its own, so that
                // entries without a schema are asked for too.
                QStringList schemas;
                for (const TableListEntry& entry : entries) {
                    const QString schema = entry.info ? entry.info->Schema : QString();
                    if (!schemas.contains(schema))
                        schemas << schema;
                }
                ado::AdoConnection connection = ado::AdoConnection::over(m_dataModule.ADOConnection1);
                adoCatalogue = ReadAdoCatalogue(connection, schemas);
            }
        } catch (const std::exception&) {
            // Empty catalogues become null pointers in the readColumns call below.
            sqliteCatalogue.reset();
            postgreSqlCatalogue.reset();
            mySqlCatalogue.reset();
            adoCatalogue.reset();
        }
    }

    QList<TableFailure> failures;
    // Counts the entries that matched, for the total in the message. It stays 0 when the name is
    // not in the list; no failure is recorded then and the sink is not called.
    qsizetype asked = 0;
    bool stopped = superseded();
    for (qsizetype i = 0; i < entries.size() && !stopped; ++i) {
        const TableListEntry& entry = entries.at(i);
        // The name has to match exactly, and the loop goes on after a match: with dbo.Orders and
        // sales.Orders in the list, "Orders" reads both.
        if (!allTables && entry.name != ATableName)
            continue;
        ++asked;
        const QString schema = entry.info ? entry.info->Schema : QString();
        const bool view = entry.info && entry.info->TableType == TvyTableInfo::View;
        FSchema = schema;
        FError.clear();
        try {
            if (allTables)
                SetDLLFormLabel(form, QLatin1String("Reading ") + entry.name + QLatin1String("..."));
            pumpMessages();
            // Asked between the pump and the read, because a message may just have closed the
            // connection that readColumns would use.
            if (superseded()) {
                stopped = true;
                break;
            }
            ColumnReadResult result = readColumns(
                entry.name, QString(), schema, sqliteCatalogue ? &*sqliteCatalogue : nullptr,
                postgreSqlCatalogue ? &*postgreSqlCatalogue : nullptr,
                mySqlCatalogue ? &*mySqlCatalogue : nullptr, adoCatalogue ? &*adoCatalogue : nullptr);
            if (result.ok()) {
                TableDescription table = std::move(*result.table);
                // The schema of the list entry replaces the one from the column reader, so that
                // the table goes by the schema under which it was listed. The type is replaced for
                // views only.
                table.schema = schema;
                if (view)
                    table.tableType = QStringLiteral("VIEW");
                deliver(sink, std::move(table), failures);
            } else {
                failures.append({failureName(schema, entry.name), result.error});
            }
            // Finished entries are counted, so the first of 4 gives 25 and the last gives 100; the
            // division rounds down, so 1 of 3 gives 33.
            if (allTables)
                SetDLLFormPercent(form, int((i + 1) * 100 / entries.size()));
            pumpMessages();
            stopped = superseded();
        } catch (const std::exception& error) {
            // The exception ends this table only. The loop goes on, and the text joins the other
            // failures.
            failures.append({failureName(schema, entry.name), exceptionMessage(error)});
        }
    }

    QStringList problems;
    // A superseded read does not put the old schema back, since that would overwrite the state of
    // the load or unload that came in between.
    if (stopped) {
        problems << readSupersededMessage();
    } else {
        FSchema = callerSchema;
    }
    // One table asked for and not read: its reader's message as it stands.
    if (failures.size() == 1 && asked == 1 && !allTables && !stopped)
        problems << failures.constFirst().message;
    else if (!failures.isEmpty())
        problems << failedTablesMessage(failures, asked);
    // The stop message comes first and the failures follow on the next lines. Without problems the
    // join gives an empty text, so FError ends up empty after a clean read.
    FError = problems.join(QLatin1String("\r\n"));
    return true;
}

// Built anew for each request from the current fields, so LoadDb must have filled them before.
RemoteConnection SchemaReader::remoteConnection() const
{
    RemoteConnection connection;
    connection.serverType = FServerType;
    connection.host = FHost;
    connection.user = FUser;
    connection.password = FPassword;
    connection.port = FPort;
    connection.encoding = FEncoding;
    connection.quoteChar = FQuoteChr;
    connection.url = FURL;
    connection.databaseName = FDatabaseName;
    connection.schema = FSchema;
    return connection;
}

bool SchemaReader::readTablesRemote(const QString& ATableName, const TableSink& sink)
{
    // Declared before the guard and the callbacks, which hold it by reference. It stays null until
    // started runs, so a request that fails on the way shows no window.
    TDLLForm* form = nullptr;
    const auto closeForm = qScopeGuard([&] { CloseDLLForm(form); });
    const WaitCursor cursor;
    // The progress calls come from the reading of the reply, after the transfer has ended. For a
    // single table they stay unset and no window appears.
    RemoteTablesProgress progress;
    if (ATableName.isEmpty()) {
        progress.started = [&] {
            form = ShowDLLForm(FAppHandle, QStringLiteral("Reading schema"));
            pumpMessages();
        };
        progress.reading = [&](const QString& label) {
            SetDLLFormLabel(form, label);
            pumpMessages();
        };
        progress.percent = [&](int percent) {
            SetDLLFormPercent(form, percent);
            pumpMessages();
        };
    }
    const RemoteTablesResult result = RemoteSchemaClient().tables(remoteConnection(), ATableName, progress);
    FXML = result.reply;
    FError = result.error;
    // FXML and FError are already set at this point, so a caller that gets false can still see the
    // message and the reply.
    if (!result.hasCollection)
        return false;
    QList<TableFailure> failures;
    // The tables reach the sink only after the whole reply has been read. A sink that throws for
    // one of them does not keep the others from being delivered, and the message then counts
    // against the tables in the reply.
    for (const TableData& table : result.tables)
        deliver(sink, describedTable(table), failures);
    if (!failures.isEmpty())
        FError = failedTablesMessage(failures, result.tables.size());
    return true;
}

// Describes one view or custom SELECT by the method of the last load. When neither method is set,
// as after UnLoadDb, it returns nothing and adds no message of its own.
std::optional<TableDescription> SchemaReader::GetView(const QString& AName, const QString& ASQL)
{
    FError.clear();
    pumpMessages();
    try {
        // Read after the messages ran: one of them may have unloaded the reader.
        if (FConnectionMethod == directMethod) {
            // Here FSchema is the setting in force for the whole reader, not the schema of a list
            // entry.
            ColumnReadResult result = readColumns(AName, ASQL, FSchema);
            if (!result.ok())
                FError = result.error;
            // A member of a local object is not moved on return by itself; without std::move the
            // column list would be copied.
            return std::move(result.table);
        }
        if (FConnectionMethod == urlMethod)
            return readViewRemote(AName, ASQL);
    } catch (const std::exception& error) {
        FError = exceptionMessage(error);
    }
    return std::nullopt;
}

std::optional<TableDescription> SchemaReader::readViewRemote(const QString& AName, const QString& ASQL)
{
    const RemoteViewResult result = RemoteSchemaClient().view(remoteConnection(), AName, ASQL);
    // Both fields are replaced on success and failure alike, so they tell about the latest request
    // and not an earlier one.
    FXML = result.reply;
    FError = result.error;
    if (!result.table)
        return std::nullopt;
    return describedTable(*result.table);
}

} // namespace orlenta
