#pragma once
// DatabaseEngine over the project engine's client library: every call goes to
// FEN, and to its current project and database object read afresh (AddProj,
// DeleteProj and Load replace the project; LoadDB replaces the database).

#include "databaseengine.h"

#include "engine/client/engineclient.h"

namespace tavrin {

class ClientDatabaseEngine : public DatabaseEngine
{
public:
    explicit ClientDatabaseEngine(qelvo20::client::EngineApp fen);
    const qelvo20::client::EngineApp& fen() const { return m_fen; }

    int DBCnt() override;
    bool ProjInit() override;
    void LoadDB(const LoadDbArguments& arguments) override;
    void UnLoadDB() override;
    QString LoadDatabaseNames(const LoadDbArguments& arguments) override;
    int CheckDB() override;
    void SynchronizeDB(bool checkLinkDb) override;
    int CheckTable(const QString& name) override;
    void SyncTable(const QString& name) override;
    void SyncLinkTable(const QString& name) override;
    QString ProjErrDb() override;

    QString ProjErr() override;
    QString SyncLog() override;
    bool AutoSync() override;
    void setAutoSync(bool on) override;
    bool DynamicLoadDB() override;
    void setDynamicLoadDB(bool on) override;
    QString SecType() override;
    void setSecType(const QString& type) override;

    bool hasDatabase() override;
    QString databaseValue(const QString& name) override;
    void setDatabaseValue(const QString& name, const QString& value) override;
    int tableCount() override;
    std::optional<QString> tableValue(const QString& table, const QString& name) override;

private:
    qelvo20::client::EngineDatabase database() const;
    qelvo20::client::EngineApp m_fen;
};

} // namespace tavrin
