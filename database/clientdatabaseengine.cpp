/*
 * Passes the calls of the database interface on to one held engine handle, at one of three levels.
 * Loading, checking, synchronizing and the database error text go to the handle itself; the
 * project error, the log and the stored options go to its project; settings and table lookups go
 * through database(). LoadDB and LoadDatabaseNames first turn their arguments into the client
 * library's connection structure. When there is no database, the lookups answer with an empty
 * string, zero or nullopt.
 */
#include "clientdatabaseengine.h"

#include <stdexcept>

namespace tavrin {

using qelvo20::client::EngineDatabase;

ClientDatabaseEngine::ClientDatabaseEngine(qelvo20::client::EngineApp fen) : m_fen(std::move(fen)) {}

// Callers take the result into a local once, so that their null test and the call after it act on
// the same object.
EngineDatabase ClientDatabaseEngine::database() const
{
    return m_fen.Project().DB();
}

int ClientDatabaseEngine::DBCnt()
{
    return m_fen.DBCnt();
}

bool ClientDatabaseEngine::ProjInit()
{
    return m_fen.ProjInit();
}

namespace {

// Copies field by field for both LoadDB and LoadDatabaseNames. A member added to LoadDbArguments
// must be added here too, or the engine will not receive it.
qelvo20::client::DatabaseConnection connectionOf(const LoadDbArguments& arguments)
{
    qelvo20::client::DatabaseConnection connection;
    connection.dbName = arguments.dbName;
    connection.dbType = arguments.dbType;
    connection.path = arguments.path;
    connection.phyPath = arguments.phyPath;
    connection.useServerMapPath = arguments.useServerMapPath;
    connection.connStr = arguments.connStr;
    connection.schema = arguments.schema;
    connection.host = arguments.host;
    connection.port = arguments.port;
    connection.uid = arguments.uid;
    connection.pwd = arguments.pwd;
    connection.sid = arguments.sid;
    connection.method = arguments.method;
    connection.url = arguments.url;
    connection.encoding = arguments.encoding;
    connection.sslCaCert = arguments.sslCaCert;
    connection.sslCert = arguments.sslCert;
    connection.sslCipherList = arguments.sslCipherList;
    connection.sslKey = arguments.sslKey;
    connection.sslMode = arguments.sslMode;
    return connection;
}

} // namespace

void ClientDatabaseEngine::LoadDB(const LoadDbArguments& arguments)
{
    m_fen.LoadDB(connectionOf(arguments));
}

QString ClientDatabaseEngine::LoadDatabaseNames(const LoadDbArguments& arguments)
{
    return m_fen.LoadDatabaseNames(connectionOf(arguments));
}

void ClientDatabaseEngine::UnLoadDB()
{
    m_fen.UnLoadDB();
}

int ClientDatabaseEngine::CheckDB()
{
    return m_fen.CheckDB();
}

void ClientDatabaseEngine::SynchronizeDB(bool checkLinkDb)
{
    m_fen.SynchronizeDB(checkLinkDb);
}

int ClientDatabaseEngine::CheckTable(const QString& name)
{
    return m_fen.CheckTable(name);
}

void ClientDatabaseEngine::SyncTable(const QString& name)
{
    m_fen.SyncTable(name);
}

void ClientDatabaseEngine::SyncLinkTable(const QString& name)
{
    m_fen.SyncLinkTable(name);
}

QString ClientDatabaseEngine::ProjErrDb()
{
    return m_fen.ProjErrDb();
}

QString ClientDatabaseEngine::ProjErr()
{
    return m_fen.Project().ProjErr();
}

QString ClientDatabaseEngine::SyncLog()
{
    return m_fen.Project().SyncLog();
}

bool ClientDatabaseEngine::AutoSync()
{
    return m_fen.Project().AutoSync();
}

void ClientDatabaseEngine::setAutoSync(bool on)
{
    m_fen.Project().setAutoSync(on);
}

bool ClientDatabaseEngine::DynamicLoadDB()
{
    return m_fen.Project().DynamicLoadDB();
}

void ClientDatabaseEngine::setDynamicLoadDB(bool on)
{
    m_fen.Project().setDynamicLoadDB(on);
}

QString ClientDatabaseEngine::SecType()
{
    return m_fen.Project().SecType();
}

void ClientDatabaseEngine::setSecType(const QString& type)
{
    m_fen.Project().setSecType(type);
}

bool ClientDatabaseEngine::hasDatabase()
{
    return !database().isNull();
}

// An empty result can mean an empty setting or no database; hasDatabase tells the two apart.
QString ClientDatabaseEngine::databaseValue(const QString& name)
{
    const EngineDatabase db = database();
    return db ? db.GetV(name).toString() : QString();
}

// Without a database the call does nothing and reports nothing. A value that SetV refuses raises
// std::runtime_error, whose message names the setting but leaves out the value.
void ClientDatabaseEngine::setDatabaseValue(const QString& name, const QString& value)
{
    const EngineDatabase db = database();
    if (db && !db.SetV(name, value))
        throw std::runtime_error(
            QStringLiteral("The database setting %1 cannot take the value given.").arg(name).toStdString());
}

int ClientDatabaseEngine::tableCount()
{
    const EngineDatabase db = database();
    return db ? db.TableCount() : 0;
}

// nullopt means that there is no database or no such table. Once the table is found the optional
// holds a string, even an empty one.
std::optional<QString> ClientDatabaseEngine::tableValue(const QString& table, const QString& name)
{
    const EngineDatabase db = database();
    if (!db)
        return std::nullopt;
    const qelvo20::client::EngineTable object = db.TableItem(table);
    if (!object)
        return std::nullopt;
    return object.GetV(name).toString();
}

} // namespace tavrin
