/*
 * Maps a section and a value name to a key below one base path in the current user's part of the
 * registry store, and passes the access on. Reads convert between stored types where that makes
 * sense and otherwise give the caller's default. Lists are built on top of this as numbered
 * values: they are read whole, changed in memory and written back whole. The object holds only the
 * base path and a reference to the registry store, which must outlive it.
 */
#include "settingsstore.h"

namespace platform {

namespace {

// Reading and writing of lists both take their names from here, so the numbering, which starts at
// 0, stays the same on both sides.
QString itemName(int index)
{
    return QStringLiteral("Item") + QString::number(index);
}

} // namespace

QString SettingsStore::defaultBasePath()
{
    return QStringLiteral("\\Software\\Tavrin\\20\\");
}

SettingsStore::SettingsStore(RegistryStore& registry, const QString& basePath)
    : m_registry(registry), m_basePath(basePath)
{
}

// Puts a single backslash between base and section, whichever of them brings one:
// "\Software\Tavrin\20" and "\Menu" give "\Software\Tavrin\20\Menu". An empty section gives the
// base path with its closing backslash.
QString SettingsStore::keyPath(const QString& section) const
{
    QString path = m_basePath;
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
    QString tail = section;
    while (tail.startsWith(QLatin1Char('\\')))
        tail.remove(0, 1);
    return path + tail;
}

QString SettingsStore::readString(const QString& section, const QString& name,
                                  const QString& defaultValue) const
{
    const auto value = m_registry.readValue(RegRoot::CurrentUser, keyPath(section), name);
    if (!value)
        return defaultValue;
    switch (value->type) {
    case RegValueType::String:
        // A stored empty text is returned as it is; the default stands in only for a missing or
        // binary value.
        return value->text;
    case RegValueType::DWord:
        return QString::number(value->number);
    case RegValueType::Binary:
        break;
    }
    return defaultValue;
}

bool SettingsStore::readBool(const QString& section, const QString& name, bool defaultValue) const
{
    const auto value = m_registry.readValue(RegRoot::CurrentUser, keyPath(section), name);
    if (!value)
        return defaultValue;
    switch (value->type) {
    case RegValueType::String: {
        const QString text = value->text.trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        bool isNumber = false;
        const qlonglong number = text.toLongLong(&isNumber);
        // Text that is neither "True" nor a number gives false, even when the default is true. So
        // " 5 " is true after trimming, while "0" and "yes" are false.
        return isNumber && number != 0;
    }
    case RegValueType::DWord:
        return value->number != 0;
    case RegValueType::Binary:
        break;
    }
    return defaultValue;
}

int SettingsStore::readInteger(const QString& section, const QString& name, int defaultValue) const
{
    return m_registry.readInt(RegRoot::CurrentUser, keyPath(section), name, defaultValue);
}

void SettingsStore::writeString(const QString& section, const QString& name, const QString& text)
{
    m_registry.writeString(RegRoot::CurrentUser, keyPath(section), name, text);
}

void SettingsStore::writeBool(const QString& section, const QString& name, bool value)
{
    // These two spellings are what readBool understands: "True" is matched there, and "False" ends
    // up as false because it is not a number.
    writeString(section, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void SettingsStore::writeInteger(const QString& section, const QString& name, int value)
{
    m_registry.writeInt(RegRoot::CurrentUser, keyPath(section), name, value);
}

bool SettingsStore::valueExists(const QString& section, const QString& name) const
{
    return m_registry.valueExists(RegRoot::CurrentUser, keyPath(section), name);
}

bool SettingsStore::deleteValue(const QString& section, const QString& name)
{
    return m_registry.deleteValue(RegRoot::CurrentUser, keyPath(section), name);
}

bool SettingsStore::sectionExists(const QString& section) const
{
    return m_registry.keyExists(RegRoot::CurrentUser, keyPath(section));
}

bool SettingsStore::deleteSection(const QString& section)
{
    return m_registry.deleteKey(RegRoot::CurrentUser, keyPath(section));
}

QStringList SettingsStore::subKeys(const QString& section) const
{
    return m_registry.subKeys(RegRoot::CurrentUser, keyPath(section));
}

QStringList SettingsStore::valueNames(const QString& section) const
{
    return m_registry.valueNames(RegRoot::CurrentUser, keyPath(section));
}

// Tries all the numbers below maxCount instead of stopping at the first gap: with Item0 "a", no
// Item1 and Item2 "c", the result is "a", "c". Empty entries are skipped as well.
QStringList SettingsStore::readList(const QString& section, int maxCount) const
{
    QStringList items;
    for (int i = 0; i < maxCount; ++i) {
        const QString item = readString(section, itemName(i));
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

void SettingsStore::writeList(const QString& section, const QStringList& items, int maxCount)
{
    QList<QPair<QString, RegValue>> values;
    for (const QString& item : items) {
        if (values.size() >= maxCount)
            break;
        if (item.isEmpty())
            continue;
        RegValue value;
        value.text = item;
        // The number comes from the values kept so far, not from the position in items, so skipped
        // empty entries leave no gap: "a", "", "b" become Item0 "a" and Item1 "b".
        values.append({itemName(int(values.size())), value});
    }
    m_registry.replaceValues(RegRoot::CurrentUser, keyPath(section), values);
}

// The old entry is removed before the new one goes in front, so the new spelling wins when case is
// ignored. writeList then cuts the end: with a limit of 3, adding "d" to "a", "b", "c" leaves "d",
// "a", "b".
void SettingsStore::addToFront(const QString& section, const QString& item, int maxCount,
                               Qt::CaseSensitivity sensitivity)
{
    QStringList items = readList(section, maxCount);
    items.removeIf([&](const QString& entry) { return entry.compare(item, sensitivity) == 0; });
    items.prepend(item);
    writeList(section, items, maxCount);
}

bool SettingsStore::appendIfMissing(const QString& section, const QString& item, int maxCount,
                                    Qt::CaseSensitivity sensitivity)
{
    QStringList items = readList(section, maxCount);
    // An entry that is already there keeps its place and spelling, and nothing is written.
    if (items.contains(item, sensitivity))
        return false;
    items.append(item);
    // The front must be trimmed before writeList, which cuts at the end and would drop the new
    // item. With a limit of 3, adding "d" to "a", "b", "c" leaves "b", "c", "d".
    while (items.size() > maxCount)
        items.removeFirst();
    writeList(section, items, maxCount);
    return true;
}

} // namespace platform
