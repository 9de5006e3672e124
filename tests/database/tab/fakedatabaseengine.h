#pragma once
// A project engine for the Database tab's tests: it keeps the project's
// database values in a map, records every call, and answers LoadDB, CheckDB
// and the synchronisations as the test scripts them.

#include "database/databaseengine.h"
#include "database/databaselists.h"

#include <QHash>
#include <QStringList>

#include <functional>

class FakeDatabaseEngine : public tavrin::DatabaseEngine
{
public:
    // Scripted answers.
    QString loadError; // ProjErr after LoadDB; empty: the load succeeds
    int checkResult = 0;
    QString checkError; // ProjErr after CheckDB
    QString syncError;  // ProjErr after SynchronizeDB
    QString syncLog;
    QString projErrDb;
    int checkTableResult = 0;
    QHash<QString, QHash<QString, QString>> tables; // name -> property -> value
    bool projInit = true;
    // Runs inside LoadDB with the arguments (a test checks what the engine got).
    std::function<void(const tavrin::LoadDbArguments&)> onLoad;
    // Answers LoadDatabaseNames; without it the server named by the arguments
    // is asked directly, so the tests of the lists read real servers.
    std::function<tavrin::DatabaseListResult(const tavrin::LoadDbArguments&)> onDatabaseNames;
    QList<tavrin::LoadDbArguments> databaseNameRequests;

    // State.
    bool loaded = false;
    QHash<QString, QString> values; // the database object's properties
    QString projErr;
    bool autoSync = false;
    bool dynamicLoad = false;
    QString secType = QStringLiteral("None");
    QStringList calls;
    QList<tavrin::LoadDbArguments> loads;
    QHash<QString, QString> valuesAtCheck; // the database values CheckDB saw

    // Puts a loaded database of the kind in place, as after a successful load.
    void loadDatabase(const QHash<QString, QString>& properties)
    {
        loaded = true;
        values = properties;
    }

    int DBCnt() override { return loaded ? 1 : 0; }
    bool ProjInit() override { return projInit; }
    void LoadDB(const tavrin::LoadDbArguments& arguments) override
    {
        calls << QStringLiteral("LoadDB");
        loads << arguments;
        if (onLoad)
            onLoad(arguments);
        projErr = loadError;
        loaded = loadError.isEmpty();
        values.clear();
    }
    QString LoadDatabaseNames(const tavrin::LoadDbArguments& arguments) override
    {
        calls << QStringLiteral("LoadDatabaseNames");
        databaseNameRequests << arguments;
        tavrin::DatabaseListResult result;
        if (onDatabaseNames) {
            result = onDatabaseNames(arguments);
        } else {
            tavrin::DatabaseListRequest request;
            request.kind = arguments.dbType == QLatin1String("SQL Server")
                               ? QStringLiteral("Microsoft SQL Server")
                               : arguments.dbType;
            request.server = arguments.host;
            request.port = arguments.port;
            request.user = arguments.uid;
            request.password = arguments.pwd;
            request.sslCaCert = arguments.sslCaCert;
            request.sslCert = arguments.sslCert;
            request.sslCipherList = arguments.sslCipherList;
            request.sslKey = arguments.sslKey;
            request.sslMode = arguments.sslMode;
            result = tavrin::readDatabaseList(request);
        }
        projErr = result.error;
        return result.names.join(QStringLiteral("\r\n"));
    }
    void UnLoadDB() override
    {
        calls << QStringLiteral("UnLoadDB");
        loaded = false;
        values.clear();
    }
    int CheckDB() override
    {
        calls << QStringLiteral("CheckDB");
        valuesAtCheck = values;
        projErr = checkError;
        return checkResult;
    }
    void SynchronizeDB(bool checkLinkDb) override
    {
        calls << QStringLiteral("SynchronizeDB(%1)")
                     .arg(checkLinkDb ? QStringLiteral("true") : QStringLiteral("false"));
        projErr = syncError;
    }
    int CheckTable(const QString& name) override
    {
        calls << QStringLiteral("CheckTable(%1)").arg(name);
        return checkTableResult;
    }
    void SyncTable(const QString& name) override { calls << QStringLiteral("SyncTable(%1)").arg(name); }
    void SyncLinkTable(const QString& name) override
    {
        calls << QStringLiteral("SyncLinkTable(%1)").arg(name);
    }
    QString ProjErrDb() override { return projErrDb; }
    QString ProjErr() override { return projErr; }
    QString SyncLog() override { return syncLog; }
    bool AutoSync() override { return autoSync; }
    void setAutoSync(bool on) override { autoSync = on; }
    bool DynamicLoadDB() override { return dynamicLoad; }
    void setDynamicLoadDB(bool on) override { dynamicLoad = on; }
    QString SecType() override { return secType; }
    void setSecType(const QString& type) override { secType = type; }
    bool hasDatabase() override { return loaded; }
    QString databaseValue(const QString& name) override { return values.value(name); }
    void setDatabaseValue(const QString& name, const QString& value) override
    {
        calls << QStringLiteral("set %1").arg(name);
        values.insert(name, value);
    }
    int tableCount() override { return int(tables.size()); }
    std::optional<QString> tableValue(const QString& table, const QString& name) override
    {
        if (!tables.contains(table))
            return std::nullopt;
        return tables.value(table).value(name);
    }
};
