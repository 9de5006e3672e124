#pragma once
// Sealing of the project's secrets (passwords, private keys) with the platform's authenticated
// cipher. A sealed value reads
//     $sealed1$user$<fingerprint>$<the platform's sealed text>
//     $sealed2$team$<salt>$<fingerprint>$<the platform's sealed text>
// The fingerprint tells which key sealed it, so that a project opened without that key can say so
// instead of reporting a damaged value. A team key is derived from its passphrase with password
// hashing and the project's salt (hex), so the fingerprint confirms a guessed passphrase only after
// the same slow derivation; "$sealed1$team$" values, from a fast unsalted hash, are still opened and
// are sealed again the new way on the next save. The property's name is bound to the cipher text, so
// a sealed value cannot be moved to another property.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qelvo {

inline constexpr int secretKeyLength = 32;

struct SecretKey
{
    QString source;     // "user" or "team"
    QByteArray bytes;   // secretKeyLength bytes (a team key: the old unsalted form, for older files)
    QString passphrase; // a team key's text
    // The team key derived for each salt met, so that each is derived once.
    std::shared_ptr<QHash<QByteArray, QByteArray>> derivedBySalt =
        std::make_shared<QHash<QByteArray, QByteArray>>();

    QString fingerprint() const;
    bool isSalted() const { return source == u"team" && !passphrase.isEmpty(); }
    // The team key for a salt; throws platform::CryptoError when it cannot be derived.
    QByteArray derived(const QByteArray& salt) const;
};

namespace SecretCipher {

bool isSealed(const QString& text);
// The sealed text; empty with an error when the key is unfit. A team key seals with the given salt.
QString seal(const QString& plain, const SecretKey& key, const QString& propertyName, QString* error,
             const QByteArray& salt = {});
// What a sealed text says of its key: the fingerprint, and the salt of a salted team key (else empty).
QString fingerprintOf(const QString& sealed);
QByteArray saltOf(const QString& sealed);
QString fingerprintOfKeyBytes(const QByteArray& bytes);
// The plain text; no value (with the reason) when no key opens it.
std::optional<QString> open(const QString& sealed, const std::vector<SecretKey>& keys,
                            const QString& propertyName, QString* reason);
QByteArray randomKeyBytes();
// A key from a team key text (hashed, so any text gives a key of full length).
QByteArray keyBytesFromText(const QString& text);

} // namespace SecretCipher

} // namespace qelvo
