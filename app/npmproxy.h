#pragma once
// The program's proxy for npm and for its own requests. npm's configuration
// holds the address and port only; user name and password reach npm and npx
// through their own environment, never the program's or npm's files.

#include "database/data/proxysettings.h"
#include "platform/processrunner.h"
#include "utilities.h"

#include <QNetworkProxy>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrin {

// "ProxyPort" when it is a port number, else 8080.
int ProxyPortNumber(const ProxySettings& settings);

// A host name, IPv4 address or bracketed IPv6 address, optionally with ":port";
// anything that could carry a scheme, credentials, a path or a second argument is refused.
bool IsProxyAddress(const QString& address);

// "//" + address + ":" + port (an address with its own port keeps it); empty when
// the trimmed address is empty or not an address.
QString NpmProxyUrl(const ProxySettings& settings);

// "//" + user + ":" + password + "@" + address + ":" + port, user and password
// percent-encoded; empty unless both are set and the address is usable.
QString NpmCredentialUrl(const ProxySettings& settings);

// Brings npm's proxy configuration in line with the settings through npm (each
// call runs npm with the given arguments and returns what it wrote) and returns
// the environment that npm and npx children get on top of the program's.
using NpmCall = std::function<CommandOutput(const QStringList& arguments)>;
platform::ProcessRunner::Environment SetNpmProxy(const ProxySettings& settings, const NpmCall& npm);

// True for npm and npx (by file name, with or without a Windows extension).
bool IsNpmProgram(const QString& program);

// The settings as a proxy for the program's own requests; an empty address is no proxy.
QNetworkProxy ApplyProxySettings(const ProxySettings& settings);

} // namespace tavrin
