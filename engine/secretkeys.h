#pragma once
// Where the keys that seal a project's secrets come from.
//
// A project is sealed with its team encryption key when one is set for its file name, else with a
// per-user key made on first use. Both live in the secret store; the registry store only says which
// secret holds a project's team key:
//     HKEY_CURRENT_USER\Software\Tavrin\20\Settings\EncryptionKeys, value named after the project
//     file's name without folder, holding the secret's name (TeamKeys::secretName).
// TeamKeys::store and TeamKeys::read are the one way to keep that pair, for the engine and for the
// program's Advanced Settings alike.

#include "secretcipher.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qelvo {

// A named secret: read, write, remove.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // No value and an empty error when the secret does not exist.
    virtual std::optional<QByteArray> read(const QString& name, QString* error) = 0;
    virtual bool write(const QString& name, const QByteArray& value, QString* error) = 0;
    virtual bool remove(const QString& name) = 0;
};

// Secrets as files of their own (owner read and write only) under the user's data folder, for
// machines without a keyring, as in tests.
class FileSecretStore : public SecretStore
{
public:
    // The default folder is <data folder>/Tavrin/secrets.
    explicit FileSecretStore(QString folder = {});
    std::optional<QByteArray> read(const QString& name, QString* error) override;
    bool write(const QString& name, const QByteArray& value, QString* error) override;
    bool remove(const QString& name) override;

private:
    QString pathFor(const QString& name) const;
    QString m_folder;
};

// Says which secret holds the team key of a project file (by the file's name without folder).
class TeamKeyDirectory
{
public:
    virtual ~TeamKeyDirectory() = default;
    virtual QString secretNameFor(const QString& projectFileName) = 0;
};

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
    // Without arguments: the file secret store and, where the registry store is built in, the team
    // keys named there.
    DefaultSecretKeyProvider();
    DefaultSecretKeyProvider(std::shared_ptr<SecretStore> store, std::shared_ptr<TeamKeyDirectory> teamKeys);

    std::optional<SecretKey> sealingKey(const QString& projectFile, QString* error) override;
    std::vector<SecretKey> openingKeys(const QString& projectFile) override;

    static QString userKeySecretName() { return QStringLiteral("tavrin/engine/user-key"); }

private:
    std::optional<SecretKey> teamKey(const QString& projectFile);
    std::optional<SecretKey> userKey(bool create, QString* error);

    std::shared_ptr<SecretStore> m_store;
    std::shared_ptr<TeamKeyDirectory> m_teamKeys;
};

namespace TeamKeys {

QString registryKeyPath();
QString secretName(const QString& projectFileName);
// Keeps a team key for a project file (name without folder); an empty key removes it.
bool store(SecretStore& secrets, const QString& projectFileName, const QString& keyText, QString* error);
QString read(SecretStore& secrets, TeamKeyDirectory& directory, const QString& projectFileName);
// The registry store's directory, when the registry store is built in; null otherwise.
std::shared_ptr<TeamKeyDirectory> registryDirectory();

} // namespace TeamKeys

} // namespace qelvo
