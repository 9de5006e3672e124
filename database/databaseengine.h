#pragma once
// What the Database tab asks of the project engine: the engine's members that
// load, check and synchronise the schema, and the settings of the project and
// of its database object that the tab reads and writes. The engine's client
// binding stands behind it in the program; tests hand in a fake.
//
// As with the engine itself, domain failures come back through ProjErr (empty
// means success); a broken call throws.

#include "connectioninfo.h"

#include <QString>

#include <optional>

namespace tavrin {

class DatabaseEngine
{
public:
    virtual ~DatabaseEngine();

    // FEN
    virtual int DBCnt() = 0;
    virtual bool ProjInit() = 0;
    virtual void LoadDB(const LoadDbArguments& arguments) = 0;
    virtual void UnLoadDB() = 0;
    // The server's databases, one per line (CR LF between names); only the
    // connection values of the arguments are read (dbType, host, port, uid, pwd,
    // sid, method, url, encoding and the SSL values).
    virtual QString LoadDatabaseNames(const LoadDbArguments& arguments) = 0;
    virtual int CheckDB() = 0;
    virtual void SynchronizeDB(bool checkLinkDb) = 0;
    virtual int CheckTable(const QString& name) = 0;
    virtual void SyncTable(const QString& name) = 0;
    virtual void SyncLinkTable(const QString& name) = 0;
    // The DBVar of the database whose synchronisation failed.
    virtual QString ProjErrDb() = 0;

    // FENProject
    virtual QString ProjErr() = 0;
    virtual QString SyncLog() = 0;
    virtual bool AutoSync() = 0;
    virtual void setAutoSync(bool on) = 0;
    virtual bool DynamicLoadDB() = 0;
    virtual void setDynamicLoadDB(bool on) = 0;
    virtual QString SecType() = 0;
    virtual void setSecType(const QString& type) = 0;

    // FENProject.DB: whether it exists, and its text properties by name
    // ("DBType", "DBName", "DBUID", "DBPwd", "DBQuoteS", "DBDBMSName", "DBVar", ...).
    virtual bool hasDatabase() = 0;
    virtual QString databaseValue(const QString& name) = 0;
    virtual void setDatabaseValue(const QString& name, const QString& value) = 0;
    virtual int tableCount() = 0;
    // A property of an object of the database (TblType, TblCustomError); nullopt when there is no such
    // object.
    virtual std::optional<QString> tableValue(const QString& table, const QString& name) = 0;
};

} // namespace tavrin
