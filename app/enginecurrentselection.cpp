/*
 * Walks from the engine's application object through project, database and tables to whatever is
 * current there, and reads or moves that position. The two lookups give a null handle at the first
 * gap they test for, and the class methods turn that into nullopt, an empty string or no action.
 * The field methods and the table name all rest on the current table, so that has to be set first.
 */
#include "enginecurrentselection.h"

#include "appstate.h"

namespace tavrin {

using namespace qelvo20::client;

EngineTable currentTableOf(const EngineApp& fen)
{
    // The handle is tested before it is asked for its count, and a count below 1 ends the walk
    // before the project is touched.
    if (!fen || fen.DBCnt() < 1)
        return {};
    const EngineDatabase database = fen.Project().DB();
    if (!database)
        return {};
    const EngineTables tables = database.Tables();
    if (!tables)
        return {};
    const QString name = tables.curName();
    if (name.isEmpty())
        return {};
    return database.TableItem(name);
}

EngineField currentFieldOf(const EngineApp& fen)
{
    const EngineTable table = currentTableOf(fen);
    if (!table)
        return {};
    const EngineFields fields = table.Fields();
    if (!fields)
        return {};
    const QString name = fields.curName();
    if (name.isEmpty())
        return {};
    return fields.Item(name);
}

std::optional<QString> EngineCurrentSelection::currentTableName() const
{
    const EngineTable table = currentTableOf(m_state.fen);
    if (!table)
        return std::nullopt;
    return table.TblName();
}

QString EngineCurrentSelection::currentFieldName() const
{
    const EngineField field = currentFieldOf(m_state.fen);
    return field ? field.FldName() : QString();
}

void EngineCurrentSelection::selectTable(const QString& name)
{
    // Needs no table to be current yet, so it walks to the collection itself instead of using
    // currentTableOf.
    if (!m_state.fen)
        return;
    const EngineDatabase database = m_state.fen.Project().DB();
    if (!database)
        return;
    if (const EngineTables tables = database.Tables())
        tables.SetItem(name);
}

void EngineCurrentSelection::selectField(const QString& name)
{
    // The name is looked for in the current table only; for a field of another table, call
    // selectTable first.
    const EngineTable table = currentTableOf(m_state.fen);
    if (!table)
        return;
    if (const EngineFields fields = table.Fields())
        fields.SetItem(name);
}

} // namespace tavrin
