/*
 * Keeps extension attributes in one flat store, where a key is a list of five strings from level
 * name down to attribute. Reads and writes build the full key, while renames, removals and copies
 * match on parts of it and ignore the extension part, so they reach the attributes of every
 * extension at once. Table and object names are matched there without regard to case, level names
 * exactly.
 */
#include "fenextension.h"

namespace qelvo {

namespace {

// Zero and false count as real values and get stored; only invalid, null and empty-string variants
// are empty.
bool isEmptyValue(const QVariant& value)
{
    return !value.isValid() || value.isNull() ||
           (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString ExtensionAttributes::levelName(ExtensionLevel level)
{
    switch (level) {
    case ExtensionLevel::Project:
        return QStringLiteral("Project");
    case ExtensionLevel::Table:
        return QStringLiteral("Table");
    case ExtensionLevel::Field:
        return QStringLiteral("Field");
    case ExtensionLevel::Chart:
        return QStringLiteral("Chart");
    }
    return {};
}

bool ExtensionAttributes::levelFromName(const QString& name, ExtensionLevel* level)
{
    // The comparison is case-sensitive, so "table" is refused, and on failure *level keeps its old
    // value.
    for (const auto candidate :
         {ExtensionLevel::Project, ExtensionLevel::Table, ExtensionLevel::Field, ExtensionLevel::Chart}) {
        if (name == levelName(candidate)) {
            *level = candidate;
            return true;
        }
    }
    return false;
}

QVariant ExtensionAttributes::get(ExtensionLevel level, const QString& extension, const QString& table,
                                  const QString& object, const QString& attribute) const
{
    const QVariant* value = m_store.find({levelName(level), extension, table, object, attribute});
    return value ? *value : QVariant();
}

bool ExtensionAttributes::set(ExtensionLevel level, const QString& extension, const QString& table,
                              const QString& object, const QString& attribute, const QVariant& value)
{
    const QStringList key{levelName(level), extension, table, object, attribute};
    if (isEmptyValue(value))
        return m_store.remove(key);
    return m_store.set(key, value);
}

void ExtensionAttributes::renameTable(const QString& oldName, const QString& newName)
{
    m_store.rewriteKeys([&](QStringList& key) {
        // Project entries stay as they are even if their table part matches. Renaming Orders to
        // Sales turns {Field, X, orders, Id, width} into {Field, X, Sales, Id, width}.
        if (key[0] == levelName(ExtensionLevel::Project) || !same(key[2], oldName))
            return false;
        key[2] = newName;
        return true;
    });
}

void ExtensionAttributes::renameObject(ExtensionLevel level, const QString& table, const QString& oldName,
                                       const QString& newName)
{
    m_store.rewriteKeys([&](QStringList& key) {
        // The level test keeps a field and a chart of the same name in one table apart.
        if (key[0] != levelName(level) || !same(key[2], table) || !same(key[3], oldName))
            return false;
        key[3] = newName;
        return true;
    });
}

void ExtensionAttributes::removeTable(const QString& table)
{
    m_store.removeIf([&](const auto& entry) {
        // Field and chart entries of the table go too, since they carry its name in the same
        // place.
        return entry.key[0] != levelName(ExtensionLevel::Project) && same(entry.key[2], table);
    });
}

void ExtensionAttributes::removeObject(ExtensionLevel level, const QString& table, const QString& object)
{
    m_store.removeIf([&](const auto& entry) {
        return entry.key[0] == levelName(level) && same(entry.key[2], table) && same(entry.key[3], object);
    });
}

void ExtensionAttributes::copyObject(ExtensionLevel level, const QString& fromTable,
                                     const QString& fromObject, const QString& toTable,
                                     const QString& toObject)
{
    // Copies are gathered first because m_store.set may add entries to the list being looped over.
    // Attributes that only the target has are not touched.
    std::vector<KeyedStore<QVariant>::Entry> copies;
    for (const auto& entry : m_store.entries()) {
        if (entry.key[0] == levelName(level) && same(entry.key[2], fromTable) &&
            same(entry.key[3], fromObject)) {
            QStringList key = entry.key;
            key[2] = toTable;
            key[3] = toObject;
            copies.push_back({key, entry.value});
        }
    }
    for (const auto& copy : copies)
        m_store.set(copy.key, copy.value);
}

} // namespace qelvo
