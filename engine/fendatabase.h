#pragma once
// The project's database (connection settings, security model settings and the objects collection)
// and the collection of linked databases, which carry the same connection settings and a DBID.

#include "fentable.h"
#include "namedcollection.h"

#include <memory>

namespace qelvo {

class FENDatabase : public FENObject
{
public:
    FENDatabase(const ProjectContextPtr& context, bool linked);

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, DatabaseProp::name)
#include "catalogue_database.def"
#undef PROP

    bool isLinked() const
    {
        return m_linked;
    }

    std::shared_ptr<FENTables> Tables() const
    {
        return m_tables;
    }
    // By name or position, without making the object current.
    std::shared_ptr<FENTable> TableItem(const QVariant& key) const
    {
        return m_tables->Item(key);
    }
    std::shared_ptr<FENTable> TableSeq(int position) const
    {
        return m_tables->Seq(position);
    }
    int TableCount() const
    {
        return m_tables->Count();
    }
    // False for an unknown name.
    bool TableLoaded(const QVariant& name) const;

    // Model building: a new object of the given kind ("TABLE", "VIEW", ...); null when the name is
    // empty or taken. The project gives it a menu item.
    std::shared_ptr<FENTable> addTable(const QString& name, const QString& type);

protected:
    PropValue computedValue(int index) const override;

private:
    bool m_linked;
    std::shared_ptr<FENTables> m_tables;
};

// Linked databases, addressed by position or DBID.
class FENDatabases : public NamedCollection<FENDatabase>
{
public:
    int Count() const { return count(); }
    Ptr Seq(int position) const { return at(position); }
    Ptr Item(const QVariant& key) const { return item(key); }
};

} // namespace qelvo
