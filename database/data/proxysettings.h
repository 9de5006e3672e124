#pragma once
// The program's HTTP proxy: address, port, user name and domain in the settings
// key, the password in the secret store. One set serves npm, the program's own
// requests and the data module's tunnel.

#include "data_export.h"

#include <QString>

namespace platform {
class RegistryStore;
}

struct DATA_EXPORT ProxySettings
{
    QString address; // as stored
    QString port;    // as stored; empty when absent
    QString userName;
    QString password;
    QString domain;
};

// Values stored under the earlier names "ProxyHostname" and "ProxyUsername" move
// to their present names once; a value already under the present name wins and
// the old one is dropped. A password is only ever read from the secret store.
DATA_EXPORT void MoveOldProxySettings(platform::RegistryStore& store, const QString& registryPath);

// The settings under registryPath (HKEY_CURRENT_USER) after MoveOldProxySettings.
// Throws platform::SecretStoreError when the secret store cannot be read.
DATA_EXPORT ProxySettings ReadProxySettings(platform::RegistryStore& store, const QString& registryPath);

// Where the secret store keeps the proxy password of the settings under registryPath.
DATA_EXPORT QString ProxyPasswordSecretName(const QString& registryPath);
