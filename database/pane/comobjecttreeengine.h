#pragma once
// The object tree's engine calls over the project engine's automation
// interfaces. Every call starts again at FEN.Project (AddProj, DeleteProj and
// Load replace the project object) and finds objects by name; a failing
// HRESULT throws com::ComError with the engine's error description.

#include "objecttreeengine.h"

#include "engine/qelvo20_tlb.h"

namespace tavrin {

class ComObjectTreeEngine : public ObjectTreeEngine
{
public:
    explicit ComObjectTreeEngine(com::ComPtr<IFEN> fen);
    IFEN* fen() const { return m_fen.get(); }

    int DBCnt() override;
    QVariant GetV(const QString& name) override;
    bool SetV(const QString& name, const QVariant& value) override;
    bool LoadTable(const QString& name) override;
    bool UnLoadTable(const QString& name) override;
    bool SyncReport(const QString& name) override;
    bool DeleteMasterDetail(const QString& master, const QString& detail) override;

    bool ProjInit() override;
    QString ProjErr() override;
    bool DynamicLoadDB() override;
    QList<MasterDetailPair> masterDetails() override;

    bool hasDatabase() override;
    QString databaseValue(const QString& name) override;
    int tableCount() override;
    std::optional<QString> tableNameAt(int position) override;
    bool tableExists(const QString& name) override;
    bool TableLoaded(const QString& name) override;
    bool deleteTable(const QString& name) override;
    QString currentTableName() override;
    void setCurrentTable(const QString& name) override;

    std::optional<QVariant> tableValue(const QString& table, const QString& property) override;
    bool setTableValue(const QString& table, const QString& property, const QVariant& value) override;

    QStringList fieldNames(const QString& table) override;
    std::optional<QVariant> fieldValue(const QString& table, const QString& field,
                                       const QString& property) override;
    QString currentFieldName(const QString& table) override;
    void setCurrentField(const QString& table, const QString& field) override;

private:
    com::ComPtr<IFENProject> project();
    com::ComPtr<IFENDatabase> database(); // null without a loaded schema
    com::ComPtr<IFENTables> tables();     // null without a loaded schema
    com::ComPtr<IFENTable> table(const QString& name);
    com::ComPtr<IFENFields> fields(const QString& table);

    com::ComPtr<IFEN> m_fen;
};

} // namespace tavrin
