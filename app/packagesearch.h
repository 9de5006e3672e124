#pragma once
// The package search of the package-list dialogs: the request to the npm
// suggestion service or the NuGet search service, the reading of their
// replies, and the rules a package name and a version must meet before they
// become a row (npm and dotnet receive them later, so nothing else may pass).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace platform {
class SettingsStore;
}

namespace tavrin {

enum class PackageRegistry
{
    Npm,
    NuGet,
};

// One suggestion: the name shown and what is kept with it (npm: the whole result object; NuGet:
// the version text).
struct PackageHit
{
    QString name;
    QVariant data;
};

// The reply read: nullopt items when the reply is not of the expected shape or has no hits, in
// which case the items shown before stay.
struct PackageReply
{
    std::optional<QList<PackageHit>> hits;
};

namespace packagesearch {

inline constexpr const char* UserAgent = "JEDI-VCL";
// The settings (Settings\General) that hold the services' base addresses, and their defaults.
inline constexpr const char* NpmAddressSetting = "NpmSearchAddress";
inline constexpr const char* NuGetAddressSetting = "NuGetSearchAddress";
inline constexpr const char* NpmDefaultAddress = "https://www.npmjs.com";
inline constexpr const char* NuGetDefaultAddress = "https://azuresearch-usnc.nuget.org";

QString baseAddress(const platform::SettingsStore& settings, PackageRegistry registry);
// The search request for the trimmed text below the base address.
QUrl requestUrl(PackageRegistry registry, const QString& baseAddress, const QString& text);
PackageReply readReply(PackageRegistry registry, const QByteArray& body);

bool isValidName(PackageRegistry registry, const QString& name);
// An empty version is valid (no requirement).
bool isValidVersion(PackageRegistry registry, const QString& version);
// A drive-rooted ("C:") or UNC ("\\") path, which starts no search.
bool isPathText(const QString& text);

} // namespace packagesearch

} // namespace tavrin
