/*
 * Reads the names of a server's databases or schemas, either directly or on a background thread.
 * The tab's kind is mapped to a provider and a statement; readDatabaseList connects with them and
 * collects the first column of each row. DatabaseListFetcher runs that reader on a thread of its
 * own, one read at a time, and queues the result back to the thread it lives on.
 */
#include "databaselists.h"

#include "dbkinds.h"

#include "database/data/dataerror.h"
#include "database/data/dmunidac.h"

#include <QThread>

#include <exception>

namespace tavrin {

QString listProviderName(const QString& kind)
{
    if (kind == dbkind::MySQL)
        return QStringLiteral("MySQL");
    if (kind == dbkind::PostgreSQL)
        return QStringLiteral("PostgreSQL");
    // This kind is matched as a part of the text in any case, while the others must be equal. The
    // two SQL functions test it the same way, so provider and statement agree.
    if (kind.contains(dbkind::MSSQL, Qt::CaseInsensitive))
        return QStringLiteral("SQL Server");
    if (kind == dbkind::Oracle)
        return QStringLiteral("Oracle");
    return {};
}

QString databaseListSql(const QString& kind)
{
    if (kind == dbkind::MySQL)
        return QStringLiteral("SHOW DATABASES");
    if (kind == dbkind::PostgreSQL)
        return QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate AND datallowconn "
                              "ORDER BY datname");
    if (kind.contains(dbkind::MSSQL, Qt::CaseInsensitive))
        return QStringLiteral("SELECT name FROM sys.databases ORDER BY name");
    // Oracle has no database list here, so it ends in the empty text although listProviderName
    // knows it.
    return {};
}

QString schemaListSql(const QString& kind)
{
    if (kind.contains(dbkind::MSSQL, Qt::CaseInsensitive))
        // Only the fixed database roles ("db_owner", "db_datareader", ...) own
        // schemas of the form db_...; "_" alone would match any character.
        return QStringLiteral("SELECT name FROM sys.schemas WHERE name NOT IN ('INFORMATION_SCHEMA', 'sys') "
                              "AND name NOT LIKE 'db[_]%' ORDER BY name");
    if (kind == dbkind::PostgreSQL)
        return QStringLiteral("SELECT n.nspname FROM pg_namespace n WHERE n.nspname <> 'information_schema' "
                              "and n.nspname !~ E'^pg_' ORDER BY n.nspname");
    if (kind == dbkind::Oracle)
        return QStringLiteral("SELECT USERNAME FROM SYS.ALL_USERS WHERE USERNAME NOT IN "
                              "('SYS','SYSTEM','DBSNMP','OUTLN') ORDER BY 1");
    return {};
}

DatabaseListResult readDatabaseList(const DatabaseListRequest& request)
{
    DatabaseListResult result;
    const bool schemas = request.what == DatabaseListRequest::What::Schemas;
    const QString provider = listProviderName(request.kind);
    const QString sql = schemas ? schemaListSql(request.kind) : databaseListSql(request.kind);
    // A kind without a provider or statement gives an empty list and no error, and no connection
    // is tried.
    if (provider.isEmpty() || sql.isEmpty())
        return result;

    TdmUniDac dm;
    dm.FRegistryPath = request.registryPath;
    dm.HttpUrl = request.httpUrl;
    try {
        TdmUniDac::OpenArguments arguments;
        arguments.ProviderName = provider;
        // Oracle gets only server, user and password; port, database and the SSL values of the
        // request are not passed on.
        if (provider == QLatin1String("Oracle")) {
            arguments.Server = request.server;
            arguments.Username = request.user;
            arguments.Password = request.password;
        } else {
            arguments.Server = request.server;
            arguments.Port = request.port;
            arguments.Username = request.user;
            arguments.Password = request.password;
            arguments.Database = request.database;
            // PostgreSQL always connects to one database; for the list of them
            // the maintenance database, which every server has, answers.
            if (!schemas && provider == QLatin1String("PostgreSQL"))
                arguments.Database = QStringLiteral("postgres");
            arguments.SslCaCert = request.sslCaCert;
            arguments.SslCert = request.sslCert;
            arguments.SslCipherList = request.sslCipherList;
            arguments.SslKey = request.sslKey;
            arguments.SslMode = request.sslMode;
        }
        dm.Open(arguments);
        dm.UniQuery1.open(sql);
        for (dm.UniQuery1.first(); !dm.UniQuery1.eof(); dm.UniQuery1.next())
            result.names << dm.UniQuery1.value(0).toString();
    } catch (const data::DataError& error) {
        // The error is stored and not rethrown, so names read before the failure stay in the
        // result and the closing calls below still run.
        result.error = error.message();
    } catch (const std::exception& error) {
        result.error = QString::fromUtf8(error.what());
    }
    dm.UniQuery1.close();
    dm.Close();
    return result;
}

DatabaseListFetcher::DatabaseListFetcher(QObject* parent) : QObject(parent), m_reader(readDatabaseList) {}

DatabaseListFetcher::~DatabaseListFetcher()
{
    wait();
}

// This turns false as soon as the thread ends, which can be before the queued done has run.
bool DatabaseListFetcher::busy() const
{
    return m_thread && !m_thread->isFinished();
}

bool DatabaseListFetcher::start(const DatabaseListRequest& request,
                                std::function<void(const DatabaseListResult&)> done)
{
    if (busy())
        return false;
    // Only a finished thread can be left at this point, so this does not block for a read; it
    // clears the old thread away before the next one is stored.
    wait();
    // The thread works on its own copy, so setReader during a read affects only the next one.
    Reader reader = m_reader;
    // The destructor joins the thread, so this object outlives it.
    m_thread.reset(QThread::create([this, reader, request, done = std::move(done)] {
        DatabaseListResult result;
        try {
            // An exception leaving the thread's function would end the program, so a reader that
            // throws a std::exception is reported through the error text.
            result = reader(request);
        } catch (const std::exception& error) {
            result.error = QString::fromUtf8(error.what());
        }
        // Delivered through this object's event queue: dropped when it is gone by then.
        QMetaObject::invokeMethod(
            this, [done, result] { done(result); }, Qt::QueuedConnection);
    }));
    m_thread->start();
    return true;
}

void DatabaseListFetcher::wait()
{
    if (m_thread) {
        // A QThread must not be destroyed while it runs, so it is joined before reset deletes it.
        m_thread->wait();
        m_thread.reset();
    }
}

} // namespace tavrin
