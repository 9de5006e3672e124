#pragma once
// The object tree's engine calls over the project engine's client library.
// Every call starts again at FEN.Project (AddProj, DeleteProj and Load replace
// the project object, LoadDB its database) and finds objects by name; a
// failing call throws the client's EngineError with the engine's error text.

#include "objecttreeengine.h"

#include "engine/client/engineclient.h"

#include <QHash>

namespace tavrin {

class ClientObjectTreeEngine : public ObjectTreeEngine
{
public:
    explicit ClientObjectTreeEngine(qelvo20::client::EngineApp fen);
    const qelvo20::client::EngineApp& fen() const { return m_fen; }

    int DBCnt() override;
    QVariant GetV(const QString& name) override;
    bool SetV(const QString& name, const QVariant& value) override;
    bool LoadTable(const QString& name) override;
    bool UnLoadTable(const QString& name) override;
    bool SyncReport(const QString& name) override;
    bool DeleteMasterDetail(const QString& master, const QString& detail) override;

    bool ProjInit() override;
    QString ProjErr() override;
    bool extensionExists(const QString& name) override;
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
    bool setFieldValue(const QString& table, const QString& field, const QString& property,
                       const QVariant& value) override;
    QString currentFieldName(const QString& table) override;
    void setCurrentField(const QString& table, const QString& field) override;

    QList<MenuItemValues> menuItems() override;
    QList<MenuItemValues> menuList() override;
    bool DeleteMenu(int id) override;
    bool MenuHasId(int id) override;
    bool AddMenu(const MenuItemValues& values) override;
    bool ChangeMenu(const MenuItemValues& values) override;
    QVariant projectValue(const QString& name) override;
    bool setProjectValue(const QString& name, const QVariant& value) override;

    QList<MasterDetailValues> masterDetailItems() override;
    bool setMasterDetailFlags(const QString& master, const QString& detail, bool integrity, bool update,
                              bool cascadeDelete, int seq) override;
    bool AddMasterDetail(const QString& master, const QString& detail) override;
    bool deleteProjectMasterDetail(const QString& master, const QString& detail) override;
    void CheckMasterDetailSequence() override;
    bool AddRelation(const QString& master, const QString& detail, const QString& masterField,
                     const QString& detailField) override;

    void beginReading() override;
    void endReading() override;
    void readAhead(const QStringList& objects, const QStringList& objectSettings,
                   const QStringList& fieldSettings) override;

    bool LoadCustomField(const QString& table, const QString& field, const QString& sql) override;
    bool ChangeCustomField(const QString& table, const QString& field, const QString& sql) override;
    bool RenameCustomField(const QString& table, const QString& oldName, const QString& newName) override;
    bool UnloadCustomField(const QString& table, const QString& field) override;
    bool LoadReport(const QString& name, const QString& sourceTable) override;
    bool renameTable(const QString& oldName, const QString& newName) override;
    bool CopyTableSettings(const QString& source, const QString& target, bool copyMasterDetails,
                           bool copyEvents) override;
    bool CopyFieldSettings(const QString& sourceTable, const QString& sourceField, const QString& targetTable,
                           const QString& targetField) override;
    QString LoadLocale(const QString& id) override;
    bool DeleteLocale(const QString& id) override;

private:
    qelvo20::client::EngineDatabase database() const; // null without a loaded schema
    qelvo20::client::EngineTable table(const QString& name) const;
    qelvo20::client::EngineFields fields(const QString& table) const;

    void forgetReadings();
    void forgetReadAhead();
    // What readAhead fetched: nullptr when the object (by the name asked) was not read ahead.
    const qelvo20::ObjectReading* objectRead(const QString& name) const;
    std::optional<QVariant> fieldRead(const qelvo20::ObjectReading& object, const QString& field,
                                      const QString& property) const;

    qelvo20::client::EngineApp m_fen;
    // Kept only while reading (beginReading to endReading); a change made meanwhile clears them.
    int m_reading = 0;
    mutable std::optional<qelvo20::client::EngineDatabase> m_databaseRead;
    mutable QHash<QString, qelvo20::client::EngineTable> m_tablesRead;
    mutable QHash<QString, qelvo20::client::EngineFields> m_fieldsRead;
    QHash<QString, QStringList> m_fieldNamesRead;
    QHash<QString, QHash<QString, qelvo20::client::EngineField>> m_fieldObjectsRead; // table -> field name -> field
    // Read ahead in one call: the objects by name, their settings' places, and (when every object was
    // read) the names by position.
    QList<qelvo20::ObjectReading> m_objectsAhead;
    QHash<QString, qsizetype> m_objectAheadByName;
    // The place of a setting in what was read ahead; -1 when it was not read.
    class SettingPlaces
    {
    public:
        SettingPlaces() = default;
        explicit SettingPlaces(const QStringList& names);
        qsizetype placeOf(const QString& name) const;

    private:
        QStringList m_names;
        QHash<QString, qsizetype> m_places;
        mutable qsizetype m_next = 0;
    };
    SettingPlaces m_objectSettingsAhead;
    SettingPlaces m_fieldSettingsAhead;
    bool m_everyObjectAhead = false;
    QHash<QString, QString> m_databaseValuesRead;
    std::optional<int> m_databaseCountRead;
    mutable QHash<QString, QHash<QString, qsizetype>> m_fieldAheadByName; // table -> field name -> place
    mutable QString m_lastObjectAheadName;
    mutable const qelvo20::ObjectReading* m_lastObjectAhead = nullptr;
    mutable const QHash<QString, qsizetype>* m_lastFieldPlaces = nullptr;
};

} // namespace tavrin
