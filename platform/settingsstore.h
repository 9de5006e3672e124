#pragma once
// The main window's settings: values below "\Software\Tavrin\20\" in
// HKEY_CURRENT_USER of the registry store, addressed by section ("Settings\General",
// "Settings\Project", "Extensions", "Menu", "ProjectMRUList", ...) and name.
// Booleans are stored as the texts "True"/"False"; integers as 32-bit numbers.

#include "platform_export.h"
#include "registrystore.h"

#include <QString>
#include <QStringList>

namespace platform {

class PLATFORM_EXPORT SettingsStore
{
public:
    static QString defaultBasePath(); // "\Software\Tavrin\20\"

    explicit SettingsStore(RegistryStore& registry = RegistryStore::instance(),
                           const QString& basePath = defaultBasePath());

    RegistryStore& registry() const { return m_registry; }
    QString basePath() const { return m_basePath; }
    QString keyPath(const QString& section) const; // the registry key of a section

    // A missing value, or one of a type that does not convert, gives the default.
    // readString gives a stored integer as its decimal text; readBool is true for
    // a text "True" in any case or an integer (stored or as text) other than 0.
    QString readString(const QString& section, const QString& name, const QString& defaultValue = {}) const;
    bool readBool(const QString& section, const QString& name, bool defaultValue = false) const;
    int readInteger(const QString& section, const QString& name, int defaultValue = 0) const;

    void writeString(const QString& section, const QString& name, const QString& text);
    void writeBool(const QString& section, const QString& name, bool value);
    void writeInteger(const QString& section, const QString& name, int value);

    bool valueExists(const QString& section, const QString& name) const;
    bool deleteValue(const QString& section, const QString& name);
    bool sectionExists(const QString& section) const;
    bool deleteSection(const QString& section); // with its subsections
    QStringList subKeys(const QString& section) const;
    QStringList valueNames(const QString& section) const;

    // Recent-entry lists: the entries of a section in their order, kept as the
    // values "Item0", "Item1", ... (at most maxCount are read or written).
    QStringList readList(const QString& section, int maxCount) const;
    void writeList(const QString& section, const QStringList& items, int maxCount);
    // Puts item first, moving it there when the list holds it already.
    void addToFront(const QString& section, const QString& item, int maxCount,
                    Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);
    // Appends item unless the list holds it; false when it was there. Beyond
    // maxCount the first (oldest) entries are dropped.
    bool appendIfMissing(const QString& section, const QString& item, int maxCount,
                         Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);

private:
    RegistryStore& m_registry;
    QString m_basePath;
};

} // namespace platform
