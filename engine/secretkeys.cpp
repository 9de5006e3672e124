/*
 * Finds the keys for a project file: a team key looked up by file name, and a user key that is
 * created when sealing first needs one. Sealing takes the team key if there is one and falls back
 * to the user key, while opening offers both. A team key is reached in two steps, from the
 * registry value to the name of a secret and from there to the key text.
 */
#include "secretkeys.h"

#include "platform/registrystore.h"
#include "platform/secretstore.h"

#include <QFileInfo>

namespace qelvo {

// The pointers are borrowed, so stores passed in must outlive the provider.
DefaultSecretKeyProvider::DefaultSecretKeyProvider(platform::SecretStore* secrets,
                                                   platform::RegistryStore* registry)
    : m_secrets(secrets), m_registry(registry)
{
}

platform::SecretStore& DefaultSecretKeyProvider::secrets() const
{
    return m_secrets ? *m_secrets : platform::SecretStore::instance();
}

platform::RegistryStore& DefaultSecretKeyProvider::registry() const
{
    return m_registry ? *m_registry : platform::RegistryStore::instance();
}

// Only the file name counts: "C:/work/shop.prj" is looked up as "shop.prj", so moving the project
// to another folder keeps its key.
std::optional<SecretKey> DefaultSecretKeyProvider::teamKey(const QString& projectFile) const
{
    if (projectFile.isEmpty())
        return std::nullopt;
    const QString text = TeamKeys::read(secrets(), registry(), QFileInfo(projectFile).fileName());
    if (text.isEmpty())
        return std::nullopt;
    // Carries both forms: the hashed bytes open older values, and the text makes isSalted true, so
    // new values are sealed with a salt.
    return SecretKey{QStringLiteral("team"), SecretCipher::keyBytesFromText(text), text};
}

std::optional<SecretKey> DefaultSecretKeyProvider::userKey(bool create, QString* error) const
{
    try {
        const auto stored = secrets().read(userKeySecretName());
        if (stored) {
            const QByteArray bytes = QByteArray::fromBase64(stored->toLatin1());
            // Stored text that does not decode to exactly 32 bytes is treated like a missing key.
            if (bytes.size() == secretKeyLength)
                return SecretKey{QStringLiteral("user"), bytes, {}};
        }
        if (!create)
            return std::nullopt;
        // A missing or unusable key is replaced: what it sealed could not be opened anyway.
        const QByteArray fresh = SecretCipher::randomKeyBytes();
        // Stored before it is returned: if writing throws, no key comes back, and nothing gets
        // sealed with a key that was not kept.
        secrets().write(userKeySecretName(), QString::fromLatin1(fresh.toBase64()));
        return SecretKey{QStringLiteral("user"), fresh, {}};
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

std::optional<SecretKey> DefaultSecretKeyProvider::sealingKey(const QString& projectFile, QString* error)
{
    if (auto team = teamKey(projectFile))
        return team;
    return userKey(true, error);
}

// The team key comes first, but order does not decide: SecretCipher::open picks by fingerprint.
// Passing false keeps the mere reading of a project from creating a user key.
std::vector<SecretKey> DefaultSecretKeyProvider::openingKeys(const QString& projectFile)
{
    std::vector<SecretKey> keys;
    if (auto team = teamKey(projectFile))
        keys.push_back(*team);
    QString ignored;
    if (auto user = userKey(false, &ignored))
        keys.push_back(*user);
    return keys;
}

namespace TeamKeys {

QString registryKeyPath()
{
    return QStringLiteral("Software\\Tavrin\\20\\Settings\\EncryptionKeys");
}

QString secretName(const QString& projectFileName)
{
    return QStringLiteral("TeamEncryptionKey/") + projectFileName;
}

bool store(platform::SecretStore& secrets, platform::RegistryStore& registry, const QString& projectFileName,
           const QString& keyText, QString* error)
{
    const QString name = secretName(projectFileName);
    try {
        if (keyText.isEmpty()) {
            secrets.remove(name);
            registry.deleteValue(platform::RegRoot::CurrentUser, registryKeyPath(), projectFileName);
            return true;
        }
        // The secret is written before the registry value that points to it, so a failure here
        // leaves no new pointer to a key that was not stored.
        secrets.write(name, keyText);
        registry.writeString(platform::RegRoot::CurrentUser, registryKeyPath(), projectFileName, name);
        return true;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
}

QString read(platform::SecretStore& secrets, platform::RegistryStore& registry,
             const QString& projectFileName)
{
    try {
        // The name comes from the registry value, not from secretName, so without that value a
        // stored secret is not found.
        const QString name =
            registry.readString(platform::RegRoot::CurrentUser, registryKeyPath(), projectFileName);
        if (name.isEmpty())
            return {};
        return secrets.read(name).value_or(QString());
    } catch (const std::exception&) {
        // An unreadable store means no team key here; the project then says which secrets stayed closed.
        return {};
    }
}

} // namespace TeamKeys

} // namespace qelvo
