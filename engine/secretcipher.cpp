#include "secretcipher.h"

#include "platform/crypto.h"

#include <QCryptographicHash>
#include <QStringList>

namespace qelvo {

namespace {

const QString sealedPrefix = QStringLiteral("$sealed1$");

QByteArray associatedData(const QString& propertyName)
{
    return QByteArrayLiteral("tavrin-project-secret:") + propertyName.toUtf8();
}

} // namespace

QString SecretKey::fingerprint() const
{
    if (bytes.size() != secretKeyLength)
        return {};
    const QByteArray digest = QCryptographicHash::hash(QByteArrayLiteral("tavrin-key-fingerprint:") + bytes,
                                                       QCryptographicHash::Blake2b_256);
    return QString::fromLatin1(digest.left(8).toHex());
}

namespace SecretCipher {

bool isSealed(const QString& text)
{
    return text.startsWith(sealedPrefix);
}

QString seal(const QString& plain, const SecretKey& key, const QString& propertyName, QString* error)
{
    if (key.bytes.size() != secretKeyLength) {
        *error = QStringLiteral("The key for project secrets is not usable.");
        return {};
    }
    try {
        const QString sealed =
            platform::Crypto::sealToText(plain.toUtf8(), key.bytes, associatedData(propertyName));
        return sealedPrefix + key.source + u'$' + key.fingerprint() + u'$' + sealed;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return {};
    }
}

std::optional<QString> open(const QString& sealed, const std::vector<SecretKey>& keys,
                            const QString& propertyName, QString* reason)
{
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
    try {
        const auto plain = platform::Crypto::openText(parts[2], key->bytes, associatedData(propertyName));
        if (!plain) {
            *reason = QStringLiteral("the sealed value is damaged or belongs to another setting");
            return std::nullopt;
        }
        return QString::fromUtf8(*plain);
    } catch (const std::exception& e) {
        *reason = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QByteArray randomKeyBytes()
{
    return platform::Crypto::randomKey();
}

QByteArray keyBytesFromText(const QString& text)
{
    return QCryptographicHash::hash(QByteArrayLiteral("tavrin-team-key-v1:") + text.toUtf8(),
                                    QCryptographicHash::Blake2b_256);
}

} // namespace SecretCipher

} // namespace qelvo
