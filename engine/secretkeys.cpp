#include "secretkeys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef TAVRIN_ENGINE_HAVE_REGISTRY
#include "platform/registrystore.h"
#endif

namespace qelvo {

FileSecretStore::FileSecretStore(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                   QStringLiteral("/Tavrin/secrets");
}

QString FileSecretStore::pathFor(const QString& name) const
{
    // The file name is a hash of the secret's name, so no name can reach outside the folder.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex();
    return m_folder + u'/' + QString::fromLatin1(digest);
}

std::optional<QByteArray> FileSecretStore::read(const QString& name, QString* error)
{
    QFile file(pathFor(name));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the secret %1: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    return QByteArray::fromBase64(file.readAll().trimmed());
}

bool FileSecretStore::write(const QString& name, const QByteArray& value, QString* error)
{
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("Cannot create the folder %1.").arg(m_folder);
        return false;
    }
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(pathFor(name));
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Cannot write the secret %1: %2").arg(name, file.errorString());
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(value.toBase64());
    if (!file.commit()) {
        *error = QStringLiteral("Cannot write the secret %1: %2").arg(name, file.errorString());
        return false;
    }
    return true;
}

bool FileSecretStore::remove(const QString& name)
{
    return QFile::remove(pathFor(name));
}

namespace {

#ifdef TAVRIN_ENGINE_HAVE_REGISTRY
class RegistryTeamKeyDirectory : public TeamKeyDirectory
{
public:
    QString secretNameFor(const QString& projectFileName) override
    {
        try {
            return platform::RegistryStore::instance().readString(
                platform::RegRoot::CurrentUser, TeamKeys::registryKeyPath(), projectFileName);
        } catch (const std::exception&) {
            return {};
        }
    }
};
#endif

QString fileNameOf(const QString& projectFile)
{
    return QFileInfo(projectFile).fileName();
}

} // namespace

DefaultSecretKeyProvider::DefaultSecretKeyProvider()
    : DefaultSecretKeyProvider(std::make_shared<FileSecretStore>(), TeamKeys::registryDirectory())
{
}

DefaultSecretKeyProvider::DefaultSecretKeyProvider(std::shared_ptr<SecretStore> store,
                                                   std::shared_ptr<TeamKeyDirectory> teamKeys)
    : m_store(std::move(store)), m_teamKeys(std::move(teamKeys))
{
}

std::optional<SecretKey> DefaultSecretKeyProvider::teamKey(const QString& projectFile)
{
    if (!m_teamKeys || projectFile.isEmpty())
        return std::nullopt;
    const QString text = TeamKeys::read(*m_store, *m_teamKeys, fileNameOf(projectFile));
    if (text.isEmpty())
        return std::nullopt;
    return SecretKey{QStringLiteral("team"), SecretCipher::keyBytesFromText(text)};
}

std::optional<SecretKey> DefaultSecretKeyProvider::userKey(bool create, QString* error)
{
    QString readError;
    const auto stored = m_store->read(userKeySecretName(), &readError);
    if (stored && stored->size() == secretKeyLength)
        return SecretKey{QStringLiteral("user"), *stored};
    if (!readError.isEmpty()) {
        *error = readError;
        return std::nullopt;
    }
    if (!create)
        return std::nullopt;
    const QByteArray fresh = SecretCipher::randomKeyBytes();
    if (fresh.isEmpty()) {
        *error = QStringLiteral("The cipher library could not make a key.");
        return std::nullopt;
    }
    if (!m_store->write(userKeySecretName(), fresh, error))
        return std::nullopt;
    return SecretKey{QStringLiteral("user"), fresh};
}

std::optional<SecretKey> DefaultSecretKeyProvider::sealingKey(const QString& projectFile, QString* error)
{
    if (auto team = teamKey(projectFile))
        return team;
    return userKey(true, error);
}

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

bool store(SecretStore& secrets, const QString& projectFileName, const QString& keyText, QString* error)
{
    const QString name = secretName(projectFileName);
    if (keyText.isEmpty()) {
        secrets.remove(name);
#ifdef TAVRIN_ENGINE_HAVE_REGISTRY
        try {
            platform::RegistryStore::instance().deleteValue(platform::RegRoot::CurrentUser, registryKeyPath(),
                                                            projectFileName);
        } catch (const std::exception& e) {
            *error = QString::fromUtf8(e.what());
            return false;
        }
#endif
        return true;
    }
    if (!secrets.write(name, keyText.toUtf8(), error))
        return false;
#ifdef TAVRIN_ENGINE_HAVE_REGISTRY
    try {
        platform::RegistryStore::instance().writeString(platform::RegRoot::CurrentUser, registryKeyPath(),
                                                        projectFileName, name);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
#endif
    return true;
}

QString read(SecretStore& secrets, TeamKeyDirectory& directory, const QString& projectFileName)
{
    const QString name = directory.secretNameFor(projectFileName);
    if (name.isEmpty())
        return {};
    QString ignored;
    const auto value = secrets.read(name, &ignored);
    return value ? QString::fromUtf8(*value) : QString();
}

std::shared_ptr<TeamKeyDirectory> registryDirectory()
{
#ifdef TAVRIN_ENGINE_HAVE_REGISTRY
    return std::make_shared<RegistryTeamKeyDirectory>();
#else
    return nullptr;
#endif
}

} // namespace TeamKeys

} // namespace qelvo
