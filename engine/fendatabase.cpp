/*
 * Answers for the tables of one database, main or linked: whether one is loaded, how a new one is
 * added, and what DBVar reads as.
 */
#include "fendatabase.h"

#include "fenproject.h"

namespace qelvo {

FENDatabase::FENDatabase(const ProjectContextPtr& context, bool linked)
    : FENObject(ObjectKind::Database, context), m_linked(linked),
      m_tables(std::make_shared<FENTables>(context))
{
}

bool FENDatabase::TableLoaded(const QVariant& name) const
{
    // Converting the key to text makes a numeric 3 arrive as the string "3", not as a position.
    const auto table = m_tables->Item(QVariant(name.toString()));
    return table && table->TblLoaded();
}

std::shared_ptr<FENTable> FENDatabase::addTable(const QString& name, const QString& type)
{
    if (name.trimmed().isEmpty() || m_tables->contains(name))
        return nullptr;
    auto table = FENTable::create(context());
    // Name and type are set before append and objectAdded, so both receive a named object.
    table->bag().setValue(TableProp::TblName, PropValue(name));
    table->bag().setValue(TableProp::TblType, PropValue(type));
    m_tables->append(table);
    markChanged();
    if (context() && context()->project && !m_linked)
        context()->project->objectAdded(*table);
    return table;
}

PropValue FENDatabase::computedValue(int index) const
{
    if (index == DatabaseProp::DBVar)
        return m_linked ? DBID() : QStringLiteral("DB");
    return FENObject::computedValue(index);
}

} // namespace qelvo
