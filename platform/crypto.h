#pragma once
// Authenticated encryption (XChaCha20-Poly1305) for secrets kept in files.
// A sealed message is: version byte 1, a random 24-byte nonce, the cipher text
// and its 16-byte tag. The text form is "v1:" followed by the sealed message
// in base64. Opening fails (no value) for a wrong key, wrong associated data
// or any change to the message.

#include "platform_export.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace platform {

class PLATFORM_EXPORT CryptoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PLATFORM_EXPORT Crypto
{
public:
    static constexpr int KeySize = 32;

    static QByteArray randomKey();

    // Password hashing (Argon2id at libsodium's interactive limits): a key of KeySize bytes from a
    // passphrase and a salt of SaltSize bytes, so that each guess of the passphrase costs the same
    // work again. Throws CryptoError for a salt of another size or when the memory is not there.
    static constexpr int SaltSize = 16;
    static constexpr unsigned long long PassphraseOpsLimit = 2;          // interactive
    static constexpr size_t PassphraseMemoryLimit = 64ull * 1024 * 1024; // interactive, 64 MiB
    static QByteArray randomSalt();
    static QByteArray keyFromPassphrase(const QByteArray& passphrase, const QByteArray& salt);

    // Throws CryptoError for a key that is not KeySize bytes long.
    static QByteArray seal(const QByteArray& plain, const QByteArray& key,
                           const QByteArray& associatedData = {});
    static std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& key,
                                          const QByteArray& associatedData = {});

    static QString sealToText(const QByteArray& plain, const QByteArray& key,
                              const QByteArray& associatedData = {});
    static std::optional<QByteArray> openText(const QString& text, const QByteArray& key,
                                              const QByteArray& associatedData = {});
};

} // namespace platform
