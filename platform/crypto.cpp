/*
 * Encrypts and authenticates byte arrays with libsodium's XChaCha20-Poly1305, and makes the keys
 * for it, either at random or from a passphrase and salt. A sealed value carries its version and
 * nonce in front of the ciphertext, so opening it needs only the key and the same associated data.
 * The text forms wrap the binary ones in Base64 behind a prefix. Misuse while sealing or deriving
 * a key throws CryptoError, whereas opening reports failure as an empty optional.
 */
#include "crypto.h"

#include <sodium.h>

namespace platform {

namespace {

constexpr char version = 1;
constexpr int nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
const QLatin1String textPrefix("v1:");

static_assert(Crypto::KeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

void initialise()
{
    // Every public operation that calls libsodium gets here first; repeated calls are harmless
    // because sodium_init returns 1 when it has already run.
    if (sodium_init() < 0)
        throw CryptoError("The cryptography library cannot be initialised.");
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

QByteArray Crypto::randomKey()
{
    initialise();
    QByteArray key(KeySize, Qt::Uninitialized);
    crypto_aead_xchacha20poly1305_ietf_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

static_assert(Crypto::SaltSize == crypto_pwhash_SALTBYTES);
// The limits are inputs to the derivation, so a different value would give different keys for the
// same passphrase. If the library's values ever differ, the build stops here.
static_assert(Crypto::PassphraseOpsLimit == crypto_pwhash_OPSLIMIT_INTERACTIVE);
static_assert(Crypto::PassphraseMemoryLimit == crypto_pwhash_MEMLIMIT_INTERACTIVE);

QByteArray Crypto::randomSalt()
{
    initialise();
    QByteArray salt(SaltSize, Qt::Uninitialized);
    randombytes_buf(salt.data(), size_t(salt.size()));
    return salt;
}

QByteArray Crypto::keyFromPassphrase(const QByteArray& passphrase, const QByteArray& salt)
{
    initialise();
    if (salt.size() != SaltSize)
        throw CryptoError("The salt of the passphrase has the wrong size.");
    QByteArray key(KeySize, Qt::Uninitialized);
    // The same passphrase and salt give the same key again, so the salt must be kept. The
    // algorithm is named explicitly so that a changed library default cannot alter the result.
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()),
                      passphrase.constData(), size_t(passphrase.size()), bytes(salt), PassphraseOpsLimit,
                      PassphraseMemoryLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw CryptoError("There is not enough memory to derive the key from the passphrase.");
    return key;
}

QByteArray Crypto::seal(const QByteArray& plain, const QByteArray& key, const QByteArray& associatedData)
{
    initialise();
    if (key.size() != KeySize)
        throw CryptoError("The encryption key has the wrong size.");
    // The layout is version byte, 24-byte nonce, ciphertext, 16-byte tag: 5 bytes of plain text
    // make 1 + 24 + 5 + 16 = 46.
    QByteArray sealed(1 + nonceSize + plain.size() + tagSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    out[0] = version;
    // A fresh random nonce for each call makes sealing the same data twice give different results;
    // XChaCha20's nonce is long enough to be chosen at random.
    randombytes_buf(out + 1, nonceSize);
    unsigned long long cipherLength = 0;
    // The associated data is covered by the tag but not stored in the output, so the caller must
    // supply the same bytes to open.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        out + 1 + nonceSize, &cipherLength, bytes(plain), (unsigned long long)plain.size(),
        bytes(associatedData), (unsigned long long)associatedData.size(), nullptr, out + 1, bytes(key));
    sealed.truncate(1 + nonceSize + qsizetype(cipherLength));
    return sealed;
}

std::optional<QByteArray> Crypto::open(const QByteArray& sealed, const QByteArray& key,
                                       const QByteArray& associatedData)
{
    initialise();
    // The length test comes before the read of the first byte and keeps the sizes below from going
    // negative. The minimum is 41 bytes, which is a sealed empty array. A key of the wrong size is
    // a plain failure here, not an exception as in seal.
    if (key.size() != KeySize || sealed.size() < 1 + nonceSize + tagSize || sealed.at(0) != version)
        return std::nullopt;
    const unsigned char* in = bytes(sealed);
    const qsizetype cipherLength = sealed.size() - 1 - nonceSize;
    QByteArray plain(cipherLength - tagSize, Qt::Uninitialized);
    unsigned long long plainLength = 0;
    // A wrong key, different associated data and altered bytes all fail the tag check and look
    // alike to the caller. An empty plain text succeeds and returns an empty array, which is not
    // the same as no value.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &plainLength, nullptr, in + 1 + nonceSize,
            (unsigned long long)cipherLength, bytes(associatedData),
            (unsigned long long)associatedData.size(), in + 1, bytes(key)) != 0)
        return std::nullopt;
    plain.truncate(qsizetype(plainLength));
    return plain;
}

QString Crypto::sealToText(const QByteArray& plain, const QByteArray& key, const QByteArray& associatedData)
{
    return textPrefix + QString::fromLatin1(seal(plain, key, associatedData).toBase64());
}

std::optional<QByteArray> Crypto::openText(const QString& text, const QByteArray& key,
                                           const QByteArray& associatedData)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(textPrefix))
        return std::nullopt;
    // Without the abort option, invalid characters would be skipped and damaged text decoded
    // anyway.
    const auto decoded = QByteArray::fromBase64Encoding(trimmed.mid(textPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return open(*decoded, key, associatedData);
}

} // namespace platform
