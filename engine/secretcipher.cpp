#include "secretcipher.h"

#include <QStringList>

#include <sodium.h>

namespace qelvo {

namespace {

const QString sealedPrefix = QStringLiteral("$sealed1$");

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray associatedData(const QString& propertyName)
{
    return QByteArrayLiteral("tavrin-project-secret:") + propertyName.toUtf8();
}

} // namespace

QString SecretKey::fingerprint() const
{
    if (!sodiumReady() || bytes.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES)
        return {};
    static const QByteArray label = QByteArrayLiteral("tavrin-key-fingerprint");
    unsigned char out[8];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(label.constData()),
                       std::size_t(label.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                       std::size_t(bytes.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

namespace SecretCipher {

bool isSealed(const QString& text)
{
    return text.startsWith(sealedPrefix);
}

QString seal(const QString& plain, const SecretKey& key, const QString& propertyName, QString* error)
{
    if (!sodiumReady()) {
        *error = QStringLiteral("The cipher library could not be initialised.");
        return {};
    }
    if (key.bytes.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES) {
        *error = QStringLiteral("The key for project secrets is not usable.");
        return {};
    }
    const QByteArray message = plain.toUtf8();
    const QByteArray ad = associatedData(propertyName);
    QByteArray box(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + message.size() +
                       crypto_aead_xchacha20poly1305_ietf_ABYTES,
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long cipherLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &cipherLength,
        reinterpret_cast<const unsigned char*>(message.constData()), std::size_t(message.size()),
        reinterpret_cast<const unsigned char*>(ad.constData()), std::size_t(ad.size()), nullptr, nonce,
        reinterpret_cast<const unsigned char*>(key.bytes.constData()));
    box.resize(qsizetype(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + cipherLength));
    return sealedPrefix + key.source + u'$' + key.fingerprint() + u'$' + QString::fromLatin1(box.toBase64());
}

std::optional<QString> open(const QString& sealed, const std::vector<SecretKey>& keys,
                            const QString& propertyName, QString* reason)
{
    if (!sodiumReady()) {
        *reason = QStringLiteral("the cipher library could not be initialised");
        return std::nullopt;
    }
    if (!isSealed(sealed)) {
        *reason = QStringLiteral("the value is not sealed");
        return std::nullopt;
    }
    const QStringList parts = sealed.mid(sealedPrefix.size()).split(u'$');
    if (parts.size() != 3) {
        *reason = QStringLiteral("the sealed value is damaged");
        return std::nullopt;
    }
    const QString& source = parts[0];
    const QString& fingerprint = parts[1];
    const QByteArray box =
        QByteArray::fromBase64(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (box.size() <
        qsizetype(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES)) {
        *reason = QStringLiteral("the sealed value is damaged");
        return std::nullopt;
    }
    const SecretKey* key = nullptr;
    for (const SecretKey& candidate : keys) {
        if (candidate.fingerprint() == fingerprint) {
            key = &candidate;
            break;
        }
    }
    if (!key) {
        *reason = source == u"team"
                      ? QStringLiteral("the team encryption key of this project is not set on this computer")
                      : QStringLiteral("it was saved by another user or on another computer");
        return std::nullopt;
    }
    const QByteArray ad = associatedData(propertyName);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const auto* cipher = nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    const std::size_t cipherLength = std::size_t(box.size()) - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    QByteArray message(qsizetype(cipherLength), Qt::Uninitialized);
    unsigned long long messageLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(message.data()), &messageLength, nullptr, cipher, cipherLength,
            reinterpret_cast<const unsigned char*>(ad.constData()), std::size_t(ad.size()), nonce,
            reinterpret_cast<const unsigned char*>(key->bytes.constData())) != 0) {
        *reason = QStringLiteral("the sealed value is damaged or belongs to another setting");
        return std::nullopt;
    }
    message.resize(qsizetype(messageLength));
    return QString::fromUtf8(message);
}

QByteArray randomKeyBytes()
{
    QByteArray key(crypto_aead_xchacha20poly1305_ietf_KEYBYTES, Qt::Uninitialized);
    if (!sodiumReady())
        return {};
    crypto_aead_xchacha20poly1305_ietf_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

QByteArray keyBytesFromText(const QString& text)
{
    if (!sodiumReady())
        return {};
    const QByteArray input = QByteArrayLiteral("tavrin-team-key-v1:") + text.toUtf8();
    QByteArray key(crypto_aead_xchacha20poly1305_ietf_KEYBYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), std::size_t(key.size()),
                       reinterpret_cast<const unsigned char*>(input.constData()), std::size_t(input.size()),
                       nullptr, 0);
    return key;
}

} // namespace SecretCipher

} // namespace qelvo
