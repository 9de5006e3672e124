#include "clientobjecttreeengine.h"

#include <stdexcept>

namespace tavrin {

using qelvo20::client::EngineDatabase;
using qelvo20::client::EngineFields;
using qelvo20::client::EngineTable;

ClientObjectTreeEngine::ClientObjectTreeEngine(qelvo20::client::EngineApp fen) : m_fen(std::move(fen))
{
    if (m_fen.isNull())
        throw std::invalid_argument("The object tree needs the project engine.");
}

EngineDatabase ClientObjectTreeEngine::database() const
{
    return m_fen.Project().DB();
}

EngineTable ClientObjectTreeEngine::table(const QString& name) const
{
    if (name.isEmpty())
        return {};
    const EngineDatabase db = database();
    return db ? db.TableItem(name) : EngineTable();
}

EngineFields ClientObjectTreeEngine::fields(const QString& tableName) const
{
    const EngineTable object = table(tableName);
    return object ? object.Fields() : EngineFields();
}

int ClientObjectTreeEngine::DBCnt()
{
    return m_fen.DBCnt();
}

QVariant ClientObjectTreeEngine::GetV(const QString& name)
{
    return m_fen.GetV(name);
}

bool ClientObjectTreeEngine::SetV(const QString& name, const QVariant& value)
{
    return m_fen.SetV(name, value);
}

bool ClientObjectTreeEngine::LoadTable(const QString& name)
{
    return m_fen.LoadTable(name);
}

bool ClientObjectTreeEngine::UnLoadTable(const QString& name)
{
    return m_fen.UnLoadTable(name);
}

bool ClientObjectTreeEngine::SyncReport(const QString& name)
{
    return m_fen.SyncReport(name);
}

bool ClientObjectTreeEngine::DeleteMasterDetail(const QString& master, const QString& detail)
{
    return m_fen.DeleteMasterDetail(master, detail);
}

bool ClientObjectTreeEngine::ProjInit()
{
    return m_fen.ProjInit();
}

QString ClientObjectTreeEngine::ProjErr()
{
    return m_fen.Project().ProjErr();
}

bool ClientObjectTreeEngine::DynamicLoadDB()
{
    return m_fen.Project().DynamicLoadDB();
}

QList<MasterDetailPair> ClientObjectTreeEngine::masterDetails()
{
    const qelvo20::client::EngineProject project = m_fen.Project();
    QList<MasterDetailPair> result;
    const int count = project.MasterDetailCount();
    for (int position = 1; position <= count; ++position)
        if (const qelvo20::client::EngineMasterDetail relation = project.MasterDetailSeq(position))
            result.append({relation.MasterTable(), relation.DetailTable()});
    return result;
}

bool ClientObjectTreeEngine::hasDatabase()
{
    return bool(database());
}

QString ClientObjectTreeEngine::databaseValue(const QString& name)
{
    const EngineDatabase db = database();
    return db ? db.GetV(name).toString() : QString();
}

int ClientObjectTreeEngine::tableCount()
{
    const EngineDatabase db = database();
    return db ? db.Tables().Count() : 0;
}

std::optional<QString> ClientObjectTreeEngine::tableNameAt(int position)
{
    const EngineDatabase db = database();
    if (!db)
        return std::nullopt;
    const EngineTable object = db.Tables().Seq(position);
    if (!object)
        return std::nullopt;
    return object.TblName();
}

bool ClientObjectTreeEngine::tableExists(const QString& name)
{
    return bool(table(name));
}

bool ClientObjectTreeEngine::TableLoaded(const QString& name)
{
    const EngineDatabase db = database();
    return db && db.TableLoaded(name);
}

bool ClientObjectTreeEngine::deleteTable(const QString& name)
{
    const EngineDatabase db = database();
    return db && db.Tables().Delete(name);
}

QString ClientObjectTreeEngine::currentTableName()
{
    const EngineDatabase db = database();
    return db ? db.Tables().curName() : QString();
}

void ClientObjectTreeEngine::setCurrentTable(const QString& name)
{
    if (const EngineDatabase db = database())
        db.Tables().SetItem(name);
}

std::optional<QVariant> ClientObjectTreeEngine::tableValue(const QString& tableName, const QString& property)
{
    const EngineTable object = table(tableName);
    if (!object)
        return std::nullopt;
    return object.GetV(property);
}

bool ClientObjectTreeEngine::setTableValue(const QString& tableName, const QString& property,
                                           const QVariant& value)
{
    const EngineTable object = table(tableName);
    return object && object.SetV(property, value);
}

QStringList ClientObjectTreeEngine::fieldNames(const QString& tableName)
{
    QStringList result;
    const EngineFields collection = fields(tableName);
    if (!collection)
        return result;
    const int count = collection.Count();
    for (int position = 1; position <= count; ++position)
        if (const qelvo20::client::EngineField field = collection.Seq(position))
            result.append(field.FldName());
    return result;
}

std::optional<QVariant> ClientObjectTreeEngine::fieldValue(const QString& tableName, const QString& fieldName,
                                                           const QString& property)
{
    const EngineFields collection = fields(tableName);
    if (!collection)
        return std::nullopt;
    const qelvo20::client::EngineField field = collection.Item(fieldName);
    if (!field)
        return std::nullopt;
    return field.GetV(property);
}

QString ClientObjectTreeEngine::currentFieldName(const QString& tableName)
{
    const EngineFields collection = fields(tableName);
    return collection ? collection.curName() : QString();
}

void ClientObjectTreeEngine::setCurrentField(const QString& tableName, const QString& fieldName)
{
    if (const EngineFields collection = fields(tableName))
        collection.SetItem(fieldName);
}

} // namespace tavrin
