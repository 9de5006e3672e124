/*
 * Reads object settings as text or flags on top of tableValue, and lets the bookmark stack read
 * and move the engine's current table and field. EngineSelection holds only a reference, so the
 * engine must outlive it and each call asks for the current state again. Its field methods go
 * through currentTableName first and do nothing without a current table.
 */
#include "objecttreeengine.h"

#include "app/utilities.h"

namespace tavrin {

ObjectTreeEngine::~ObjectTreeEngine() = default;

QString ObjectTreeEngine::tableText(const QString& table, const QString& property)
{
    const std::optional<QVariant> value = tableValue(table, property);
    return value ? value->toString() : QString();
}

bool ObjectTreeEngine::tableFlag(const QString& table, const QString& property)
{
    const std::optional<QVariant> value = tableValue(table, property);
    if (!value || !value->isValid())
        return false;
    // Converting to text first is needed only for values that are not already boolean.
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    return TextToBool(value->toString());
}

std::optional<QString> EngineSelection::currentTableName() const
{
    if (m_engine.DBCnt() < 1 || !m_engine.hasDatabase())
        return std::nullopt;
    const QString name = m_engine.currentTableName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString EngineSelection::currentFieldName() const
{
    const std::optional<QString> table = currentTableName();
    return table ? m_engine.currentFieldName(*table) : QString();
}

void EngineSelection::selectTable(const QString& name)
{
    if (m_engine.hasDatabase())
        m_engine.setCurrentTable(name);
}

void EngineSelection::selectField(const QString& name)
{
    if (const std::optional<QString> table = currentTableName())
        m_engine.setCurrentField(*table, name);
}

} // namespace tavrin
