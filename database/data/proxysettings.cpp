/*
 * Loads the proxy settings of the current user: the password from the secret store, the rest from
 * the registry. Reading first moves values from old names to the present ones, so a read may also
 * write. The registry path also forms the name of the secret, which ties a password to its key.
 */
#include "proxysettings.h"

#include "platform/registrystore.h"
#include "platform/secretstore.h"

namespace {

const platform::RegRoot root = platform::RegRoot::CurrentUser;

QString readText(const platform::RegistryStore& store, const QString& path, const QString& name)
{
    // A missing value reads as empty text, and a number becomes decimal text, so a port stored as
    // the DWord 8080 gives "8080".
    const auto value = store.readValue(root, path, name);
    if (!value)
        return {};
    return value->type == platform::RegValueType::DWord ? QString::number(value->number) : value->text;
}

} // namespace

QString ProxyPasswordSecretName(const QString& registryPath)
{
    QString path = registryPath;
    // Leading backslashes are dropped so that \Software\X and Software\X lead to the same secret.
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    return QStringLiteral("HKEY_CURRENT_USER\\") + path + QStringLiteral("\\ProxyPassword");
}

void MoveOldProxySettings(platform::RegistryStore& store, const QString& registryPath)
{
    const std::pair<const char*, const char*> renamed[] = {{"ProxyHostname", "ProxyAddress"},
                                                           {"ProxyUsername", "ProxyUserName"}};
    const QStringList names = store.valueNames(root, registryPath);
    for (const auto& [oldName, newName] : renamed) {
        const QString from = QString::fromLatin1(oldName);
        // Names are compared as stored: the key finds names without regard to case.
        if (!names.contains(from))
            continue;
        const QString to = QString::fromLatin1(newName);
        // Only the spelling changes: the same value under its present name.
        if (from.compare(to, Qt::CaseInsensitive) == 0) {
            // Read and delete come before the write: the key ignores case, so deleting afterwards
            // would remove the value just written.
            const QString text = readText(store, registryPath, from);
            store.deleteValue(root, registryPath, from);
            store.writeString(root, registryPath, to, text);
            continue;
        }
        // A value already under the new name wins; the old one is deleted either way.
        if (!store.valueExists(root, registryPath, to))
            store.writeString(root, registryPath, to, readText(store, registryPath, from));
        store.deleteValue(root, registryPath, from);
    }
}

ProxySettings ReadProxySettings(platform::RegistryStore& store, const QString& registryPath)
{
    MoveOldProxySettings(store, registryPath);
    ProxySettings settings;
    settings.address = readText(store, registryPath, QStringLiteral("ProxyAddress"));
    settings.port = readText(store, registryPath, QStringLiteral("ProxyPort"));
    settings.userName = readText(store, registryPath, QStringLiteral("ProxyUserName"));
    settings.domain = readText(store, registryPath, QStringLiteral("ProxyDomain"));
    settings.password =
        platform::SecretStore::instance().read(ProxyPasswordSecretName(registryPath)).value_or(QString());
    return settings;
}
