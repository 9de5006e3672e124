#pragma once
// The registry store: keys under three roots, values that are strings, 32-bit
// integers or binary, persisted in one file and shared by every process of the
// program (main program, engine, schema reader, registration tool).
//
// Key paths use backslashes ("Software\Tavrin\20\Settings\General"); a leading
// backslash is ignored. Key and value names are found without regard to case
// and keep the case they were created with. The empty value name is the key's
// default value.

#include "platform_export.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace platform {

enum class RegRoot
{
    CurrentUser,
    LocalMachine,
    ClassesRoot
};

enum class RegValueType
{
    String,
    DWord,
    Binary
};

struct RegValue
{
    RegValueType type = RegValueType::String;
    QString text;      // String
    qint32 number = 0; // DWord
    QByteArray bytes;  // Binary
};

// Thrown when the store file cannot be read, parsed or written. A damaged file
// is renamed aside (its new name is in the message) before this is thrown.
class PLATFORM_EXPORT RegistryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every call reads the file again when another process changed it, and every
// change is made under an exclusive lock on "<file>.lock" and written to a
// temporary file that is renamed over the store, so several processes can
// write at once without losing values. One object may be used from several
// threads.
class PLATFORM_EXPORT RegistryStore
{
public:
    // The store of this process: the file "registry.xml" in $TAVRIN_REGISTRY_DIR,
    // else in $XDG_CONFIG_HOME/Tavrin (~/.config/Tavrin).
    static RegistryStore& instance();

    // A store on an explicit file, for tests and tools.
    explicit RegistryStore(const QString& filePath);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    QString filePath() const;

    bool keyExists(RegRoot root, const QString& key) const;
    void createKey(RegRoot root, const QString& key);               // creates missing parents
    bool deleteKey(RegRoot root, const QString& key);               // with its subkeys; false if absent
    QStringList subKeys(RegRoot root, const QString& key) const;    // creation order
    QStringList valueNames(RegRoot root, const QString& key) const; // creation order

    bool valueExists(RegRoot root, const QString& key, const QString& name) const;
    std::optional<RegValue> readValue(RegRoot root, const QString& key, const QString& name) const;
    void writeValue(RegRoot root, const QString& key, const QString& name,
                    const RegValue& value); // creates the key
    bool deleteValue(RegRoot root, const QString& key, const QString& name);
    // Replaces all values of the key (created when missing) in one write, in the
    // given order; for lists that are rewritten as a whole.
    void replaceValues(RegRoot root, const QString& key, const QList<QPair<QString, RegValue>>& values);

    // Conveniences; a missing value or one of another type gives the fallback
    // (an integer stored as text is read as a number when it parses).
    QString readString(RegRoot root, const QString& key, const QString& name,
                       const QString& fallback = {}) const;
    qint32 readInt(RegRoot root, const QString& key, const QString& name, qint32 fallback = 0) const;
    QByteArray readBinary(RegRoot root, const QString& key, const QString& name) const;
    void writeString(RegRoot root, const QString& key, const QString& name, const QString& text);
    void writeInt(RegRoot root, const QString& key, const QString& name, qint32 number);
    void writeBinary(RegRoot root, const QString& key, const QString& name, const QByteArray& bytes);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace platform
