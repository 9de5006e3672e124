#pragma once
// Template extensions of the project and their attributes. Attributes are kept per extension at
// four levels (project, object, field, chart); a value is a variant, and an empty or null value
// means "not set" (setting one removes the attribute). Attributes do not need the extension to be
// listed first: the chart options of the chart extension are written under its package name alone.

#include "fenobject.h"
#include "keyedstore.h"
#include "namedcollection.h"

#include <QVariant>

namespace qelvo {

class FENExtension : public FENObject
{
public:
    explicit FENExtension(ProjectContextPtr context) : FENObject(ObjectKind::Extension, std::move(context)) {}

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, ExtensionProp::name)
#include "catalogue_extension.def"
#undef PROP
};

class FENExtensions : public NamedCollection<FENExtension>
{
public:
    bool ExtensionExist(const QString& package) const { return contains(package); }
    Ptr Item(const QString& package) const { return find(package); }
    int Count() const { return count(); }
};

enum class ExtensionLevel
{
    Project,
    Table,
    Field,
    Chart
};

class ExtensionAttributes
{
public:
    QVariant get(ExtensionLevel level, const QString& extension, const QString& table, const QString& object,
                 const QString& attribute) const;
    // True when something changed.
    bool set(ExtensionLevel level, const QString& extension, const QString& table, const QString& object,
             const QString& attribute, const QVariant& value);

    void renameTable(const QString& oldName, const QString& newName);
    void renameObject(ExtensionLevel level, const QString& table, const QString& oldName,
                      const QString& newName);
    void removeTable(const QString& table);
    void removeObject(ExtensionLevel level, const QString& table, const QString& object);
    // Copies the attributes of one object (Table: object empty) to another.
    void copyObject(ExtensionLevel level, const QString& fromTable, const QString& fromObject,
                    const QString& toTable, const QString& toObject);

    static QString levelName(ExtensionLevel level);
    static bool levelFromName(const QString& name, ExtensionLevel* level);

    const KeyedStore<QVariant>& store() const { return m_store; }
    void setLoaded(const QStringList& key, const QVariant& value) { m_store.set(key, value); }
    void clear() { m_store.clear(); }

private:
    KeyedStore<QVariant> m_store; // key: level, extension, table, object, attribute
};

} // namespace qelvo
