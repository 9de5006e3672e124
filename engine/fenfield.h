#pragma once
// A field of a project object and the fields collection of an object.

#include "fenobject.h"
#include "namedcollection.h"

#include <memory>

namespace qelvo {

class FENTable;

class FENField : public FENObject
{
public:
    explicit FENField(ProjectContextPtr context);

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, FieldProp::name)
#include "catalogue_field.def"
#undef PROP

protected:
    PropValue computedValue(int index) const override;
    // Template data files name further field settings (read and written by name).
    bool keepsExtras() const override
    {
        return true;
    }
};

class FENFields : public NamedCollection<FENField>
{
public:
    explicit FENFields(ProjectContextPtr context);

    void setTable(const std::weak_ptr<FENTable>& table) { m_table = table; }
    std::shared_ptr<FENTable> table() const { return m_table.lock(); }

    int Count() const { return count(); }
    Ptr Seq(int position) const { return at(position); }
    Ptr Item(const QVariant& key) const { return item(key); }
    bool SetItem(const QString& name) { return setCurrent(name); }
    QString curName() const { return currentName(); }
    bool FieldExist(const QString& name) const { return contains(name); }

    // Removes a field; references to it elsewhere in the project go with it.
    bool remove(const QString& name);

protected:
    void renamed(const QString& oldName, const QString& newName) override;

private:
    ProjectContextPtr m_context;
    std::weak_ptr<FENTable> m_table;
};

// A name made fit for an identifier of the generated code: letters, digits and "_", not starting
// with a digit.
QString identifierFromName(const QString& name);

} // namespace qelvo
