#pragma once
// Sealing of the project's secrets (passwords, private keys) with the platform's authenticated
// cipher. A sealed value reads
//     $sealed1$<source>$<fingerprint>$<the platform's sealed text>
// where source is "user" or "team" and the fingerprint tells which key sealed it, so that a project
// opened without that key can say so instead of reporting a damaged value. The property's name is
// bound to the cipher text, so a sealed value cannot be moved to another property.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace qelvo {

inline constexpr int secretKeyLength = 32;

struct SecretKey
{
    QString source;   // "user" or "team"
    QByteArray bytes; // secretKeyLength bytes

    QString fingerprint() const;
};

namespace SecretCipher {

bool isSealed(const QString& text);
// The sealed text; empty with an error when the key is unfit.
QString seal(const QString& plain, const SecretKey& key, const QString& propertyName, QString* error);
// The plain text; no value (with the reason) when no key opens it.
std::optional<QString> open(const QString& sealed, const std::vector<SecretKey>& keys,
                            const QString& propertyName, QString* reason);
QByteArray randomKeyBytes();
// A key from a team key text (hashed, so any text gives a key of full length).
QByteArray keyBytesFromText(const QString& text);

} // namespace SecretCipher

} // namespace qelvo
