#pragma once
// Where the keys that seal a project's secrets come from.
//
// A project is sealed with its team encryption key when one is set for its file name, else with a
// per-user key made on first use. Both live in the program's secret store; the registry store only
// says which secret holds a project's team key:
//     HKEY_CURRENT_USER\Software\Tavrin\20\Settings\EncryptionKeys, a value named after the project
//     file's name without folder, holding the secret's name (TeamKeys::secretName).
// TeamKeys::store and TeamKeys::read are the one way to keep that pair, for the engine and for the
// program's Advanced Settings alike (the key itself never stands in the registry).

#include "secretcipher.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform {
class RegistryStore;
class SecretStore;
} // namespace platform

namespace qelvo {

class SecretKeyProvider
{
public:
    virtual ~SecretKeyProvider() = default;
    // The key that seals the secrets of a project saved as projectFile.
    virtual std::optional<SecretKey> sealingKey(const QString& projectFile, QString* error) = 0;
    // The keys that may open the secrets of a project read from projectFile.
    virtual std::vector<SecretKey> openingKeys(const QString& projectFile) = 0;
};

class DefaultSecretKeyProvider : public SecretKeyProvider
{
public:
    // Null stands for the program's own store (reached on first use, not before).
    explicit DefaultSecretKeyProvider(platform::SecretStore* secrets = nullptr,
                                      platform::RegistryStore* registry = nullptr);

    std::optional<SecretKey> sealingKey(const QString& projectFile, QString* error) override;
    std::vector<SecretKey> openingKeys(const QString& projectFile) override;

    static QString userKeySecretName() { return QStringLiteral("Tavrin/ProjectSecretsKey"); }

private:
    platform::SecretStore& secrets() const;
    platform::RegistryStore& registry() const;
    std::optional<SecretKey> teamKey(const QString& projectFile) const;
    std::optional<SecretKey> userKey(bool create, QString* error) const;

    platform::SecretStore* m_secrets;
    platform::RegistryStore* m_registry;
};

namespace TeamKeys {

QString registryKeyPath();
QString secretName(const QString& projectFileName);
// Keeps a team key for a project file (name without folder); an empty key removes it.
bool store(platform::SecretStore& secrets, platform::RegistryStore& registry, const QString& projectFileName,
           const QString& keyText, QString* error);
QString read(platform::SecretStore& secrets, platform::RegistryStore& registry,
             const QString& projectFileName);

} // namespace TeamKeys

} // namespace qelvo
