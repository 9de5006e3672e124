/*
 * Seals a secret into text that names its own key, and later picks the right key from a list to
 * open it. seal gets 32 key bytes, encrypts with the property name bound in, and writes prefix,
 * source, salt if there is one, fingerprint and cipher text. open goes the other way: partsOf
 * splits the text, each candidate key is matched by fingerprint, and decryption runs only with the
 * one that fits. Failures of the platform's cipher inside seal and open come back as text, not as
 * exceptions.
 */
#include "secretcipher.h"

#include "textbytes.h"

#include "platform/crypto.h"

#include <QCryptographicHash>
#include <QStringList>

namespace qelvo {

namespace {

// Both prefixes end with their own $, so what follows starts directly with the key source.
const QString sealedPrefix = QStringLiteral("$sealed1$");
const QString saltedPrefix = QStringLiteral("$sealed2$");

// The fields of a sealed value after splitting, still unverified: only decrypting shows whether
// data is intact.
struct SealedParts
{
    QString source;
    QByteArray salt; // salted team values only
    QString fingerprint;
    // Must not contain $, or the count of parts in partsOf would no longer fit.
    QString data;
};

// Gives no value for an unknown prefix or a wrong number of parts. For example
// "$sealed1$user$ab$xyz" leaves "user$ab$xyz", which splits into the three parts expected.
std::optional<SealedParts> partsOf(const QString& sealed)
{
    if (sealed.startsWith(sealedPrefix)) {
        const QStringList parts = sealed.mid(sealedPrefix.size()).split(u'$');
        if (parts.size() == 3)
            return SealedParts{parts[0], {}, parts[1], parts[2]};
    } else if (sealed.startsWith(saltedPrefix)) {
        const QStringList parts = sealed.mid(saltedPrefix.size()).split(u'$');
        if (parts.size() == 4 && parts[0] == u"team") {
            const QByteArray salt = QByteArray::fromHex(parts[1].toLatin1());
            // fromHex skips characters that are not hex digits, so the bytes are turned back and
            // compared: "zzab" would decode to one byte, whose hex "ab" differs. Upper case is
            // refused too, since toHex writes lower case.
            if (salt.size() == platform::Crypto::SaltSize && salt.toHex() == parts[1].toLatin1())
                return SealedParts{parts[0], salt, parts[2], parts[3]};
        }
    }
    return std::nullopt;
}

// Changing this text or renaming a property makes values sealed before impossible to open.
QByteArray associatedData(const QString& propertyName)
{
    return QByteArrayLiteral("tavrin-project-secret:") + propertyName.toUtf8();
}

} // namespace

// For a team key this is the fingerprint of the unsalted form, not the one written into salted
// values.
QString SecretKey::fingerprint() const
{
    return SecretCipher::fingerprintOfKeyBytes(bytes);
}

// Copies of a key share this cache through the shared pointer. It is indexed by salt alone, so the
// passphrase must stay the same once a key was derived.
QByteArray SecretKey::derived(const QByteArray& salt) const
{
    const auto known = derivedBySalt->constFind(salt);
    if (known != derivedBySalt->constEnd())
        return *known;
    const QByteArray key = platform::Crypto::keyFromPassphrase(passphrase.toUtf8(), salt);
    derivedBySalt->insert(salt, key);
    return key;
}

namespace SecretCipher {

QString fingerprintOfKeyBytes(const QByteArray& bytes)
{
    if (bytes.size() != secretKeyLength)
        return {};
    const QByteArray digest = QCryptographicHash::hash(QByteArrayLiteral("tavrin-key-fingerprint:") + bytes,
                                                       QCryptographicHash::Blake2b_256);
    // Eight of the 32 digest bytes are kept, giving 16 hex digits.
    return QString::fromLatin1(digest.left(8).toHex());
}

// Looks at the prefix only, so a damaged value still counts as sealed and open can report the
// damage.
bool isSealed(const QString& text)
{
    return text.startsWith(sealedPrefix) || text.startsWith(saltedPrefix);
}

QString fingerprintOf(const QString& sealed)
{
    const auto parts = partsOf(sealed);
    return parts ? parts->fingerprint : QString();
}

QByteArray saltOf(const QString& sealed)
{
    const auto parts = partsOf(sealed);
    return parts ? parts->salt : QByteArray();
}

QString seal(const QString& plain, const SecretKey& key, const QString& propertyName, QString* error,
             const QByteArray& salt)
{
    try {
        // A user key ignores the salt. For a salted team key it must have SaltSize bytes, because
        // partsOf reads back no other length.
        const QByteArray bytes = key.isSalted() ? key.derived(salt) : key.bytes;
        if (bytes.size() != secretKeyLength) {
            *error = QStringLiteral("The key for project secrets is not usable.");
            return {};
        }
        const QString sealed =
            platform::Crypto::sealToText(textToBytes(plain), bytes, associatedData(propertyName));
        if (key.isSalted())
            return saltedPrefix + key.source + u'$' + QString::fromLatin1(salt.toHex()) + u'$' +
                   fingerprintOfKeyBytes(bytes) + u'$' + sealed;
        return sealedPrefix + key.source + u'$' + fingerprintOfKeyBytes(bytes) + u'$' + sealed;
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
    const auto parts = partsOf(sealed);
    if (!parts) {
        *reason = QStringLiteral("the sealed value is damaged");
        return std::nullopt;
    }
    const QString& source = parts->source;
    QByteArray keyBytes;
    try {
        for (const SecretKey& candidate : keys) {
            const QByteArray bytes =
                parts->salt.isEmpty()
                    ? candidate.bytes
                    : (candidate.isSalted() ? candidate.derived(parts->salt) : QByteArray());
            // Empty bytes mean that this candidate cannot apply, as with a user key and a salted
            // value.
            if (!bytes.isEmpty() && fingerprintOfKeyBytes(bytes) == parts->fingerprint) {
                keyBytes = bytes;
                break;
            }
        }
    } catch (const std::exception& e) {
        *reason = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    // The source only chooses the message; the keys were tried whatever it says.
    if (keyBytes.isEmpty()) {
        *reason = source == u"team"
                      ? QStringLiteral("the team encryption key of this project is not set on this computer")
                      : QStringLiteral("it was saved by another user or on another computer");
        return std::nullopt;
    }
    try {
        const auto plain = platform::Crypto::openText(parts->data, keyBytes, associatedData(propertyName));
        if (!plain) {
            *reason = QStringLiteral("the sealed value is damaged or belongs to another setting");
            return std::nullopt;
        }
        if (const auto text = textFromBytes(*plain))
            return *text;
        *reason = QStringLiteral("the sealed value does not hold text");
        return std::nullopt;
    } catch (const std::exception& e) {
        *reason = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QByteArray randomKeyBytes()
{
    return platform::Crypto::randomKey();
}

// Unsalted, so the same text gives the same key on any computer; this is what opens older team
// values.
QByteArray keyBytesFromText(const QString& text)
{
    return QCryptographicHash::hash(QByteArrayLiteral("tavrin-team-key-v1:") + text.toUtf8(),
                                    QCryptographicHash::Blake2b_256);
}

} // namespace SecretCipher

} // namespace qelvo
