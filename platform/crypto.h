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
