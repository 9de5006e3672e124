#pragma once
// Passwords and keys of the program (database, git and proxy passwords,
// project encryption keys), kept apart from the registry store.
//
// instance() uses the system keyring (the D-Bus secret service, through
// QtKeychain) when one answers, else an encrypted file: secrets.dat in
// $XDG_DATA_HOME/Tavrin, sealed with a random per-user key in secrets.key
// beside it (mode 0600). When the keyring fails later (locked, gone), that
// secret goes to the file, and reads look in both. TAVRIN_SECRET_STORE=file
// chooses the file always. Values never appear in messages or logs.

#include "platform_export.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace platform {

// The keyring failed, or the secret file cannot be read or written. A damaged
// secret file is renamed aside (both paths are in the message) before this is
// thrown.
class PLATFORM_EXPORT SecretStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PLATFORM_EXPORT SecretStore
{
public:
    static SecretStore& instance();

    // The encrypted-file store in folder (created on the first write); for
    // tests and for the fallback.
    static std::unique_ptr<SecretStore> openFileStore(const QString& folder);

    virtual ~SecretStore();

    virtual std::optional<QString> read(const QString& name) = 0; // no value: none stored
    virtual void write(const QString& name, const QString& value) = 0;
    virtual bool remove(const QString& name) = 0; // false: none stored
    virtual QString kind() const = 0;             // "keyring" or "file"
};

} // namespace platform
