/*
 * Builds search requests for the npm and NuGet registries, reads their JSON replies into hits, and
 * checks package names and versions typed by hand. Nothing here touches the network: requestUrl
 * makes the address from a base such as baseAddress gives, and readReply takes the body that came
 * back. Each step takes the registry as an argument and branches on it, since the two differ in
 * path, reply shape and syntax. No state is kept between calls apart from compiled patterns.
 */
#include "packagesearch.h"

#include "platform/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace tavrin::packagesearch {

namespace {

const QString generalSection = QStringLiteral("Settings\\General");

bool matchesWhole(const QRegularExpression& pattern, const QString& text)
{
    // The match may start anywhere in the text, so the patterns passed in must carry "^" and "$"
    // themselves.
    return pattern.match(text).hasMatch();
}

// One comparator of an npm range: an operator and a (partial) version.
bool isNpmComparator(const QString& token)
{
    static const QRegularExpression comparator(QStringLiteral(
        R"(^(?:[<>]=?|=|\^|~)?v?(?:0|[1-9]\d*|[xX*])(?:\.(?:0|[1-9]\d*|[xX*])){0,2})"
        R"((?:-[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?(?:\+[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?$)"));
    return matchesWhole(comparator, token);
}

// One to four numeric parts with optional prerelease and build suffixes. It has no anchors because
// isValidVersion also embeds it twice in the range pattern.
QString nugetVersionPattern()
{
    return QStringLiteral(R"((?:0|[1-9]\d*)(?:\.(?:0|[1-9]\d*)){0,3}(?:-[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?)"
                          R"((?:\+[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?)");
}

} // namespace

QString baseAddress(const platform::SettingsStore& settings, PackageRegistry registry)
{
    const bool npm = registry == PackageRegistry::Npm;
    const QString address =
        settings.readString(generalSection, QLatin1String(npm ? NpmAddressSetting : NuGetAddressSetting))
            .trimmed();
    // The setting is trimmed first, so one holding only blanks also falls back to the default.
    return address.isEmpty() ? QLatin1String(npm ? NpmDefaultAddress : NuGetDefaultAddress) : address;
}

QUrl requestUrl(PackageRegistry registry, const QString& base, const QString& text)
{
    QUrl url(base);
    QString path = url.path();
    // Base paths "/api" and "/api/" must both end up as "/api/query", without a double slash.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QLatin1String(registry == PackageRegistry::Npm ? "/search/suggestions" : "/query"));
    QUrlQuery query;
    if (registry == PackageRegistry::NuGet)
        query.addQueryItem(QStringLiteral("prerelease"), QStringLiteral("false"));
    // Encoded as a query value: "&", "+", "=" and "#" of the text stay part of it.
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed())));
    // Replaces any query the base address carried. The text is already encoded, so strict mode
    // takes it without repairing it.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

// Hits are assigned only after the reply's shape has been checked; until then every exit returns
// the reply as constructed. Invalid JSON gives a null document, which is neither array nor object
// and leaves the same way.
PackageReply readReply(PackageRegistry registry, const QByteArray& body)
{
    PackageReply reply;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (registry == PackageRegistry::Npm) {
        if (!document.isArray() || document.array().isEmpty())
            return reply;
        QList<PackageHit> hits;
        for (const QJsonValue& element : document.array()) {
            // An element that is not an object becomes an empty one here and is skipped by the
            // name check.
            const QJsonObject object = element.toObject();
            if (object.contains(QStringLiteral("name")))
                hits.append({object.value(QStringLiteral("name")).toString(), object.toVariantMap()});
        }
        reply.hits = hits;
        return reply;
    }
    if (!document.isObject())
        return reply;
    const QJsonObject object = document.object();
    const QJsonValue total = object.value(QStringLiteral("totalHits"));
    // Only a numeric total below 1 ends the reading; a missing total still lets "data" decide.
    if (total.isDouble() && total.toDouble() < 1)
        return reply;
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!data.isArray())
        return reply;
    QList<PackageHit> hits;
    for (const QJsonValue& element : data.toArray()) {
        const QJsonObject entry = element.toObject();
        if (entry.contains(QStringLiteral("id")))
            hits.append({entry.value(QStringLiteral("id")).toString(),
                         entry.value(QStringLiteral("version")).toString()});
    }
    reply.hits = hits;
    return reply;
}

bool isValidName(PackageRegistry registry, const QString& name)
{
    if (registry == PackageRegistry::Npm) {
        // Letters of either case: names from before lower case was required are still published.
        static const QRegularExpression npmName(
            QStringLiteral(R"(^(?:@[A-Za-z0-9~-][A-Za-z0-9._~-]*/)?[A-Za-z0-9~-][A-Za-z0-9._~-]*$)"));
        // The limit of 214 counts the scope too, as in "@scope/name".
        return name.size() <= 214 && matchesWhole(npmName, name);
    }
    // Single dots or hyphens may only join runs of word characters: "A.B-C" passes, "A..B" and
    // "A." do not.
    static const QRegularExpression nugetId(QStringLiteral(R"(^[A-Za-z0-9_]+(?:[.-][A-Za-z0-9_]+)*$)"));
    return name.size() <= 100 && matchesWhole(nugetId, name);
}

bool isValidVersion(PackageRegistry registry, const QString& version)
{
    const QString text = version.trimmed();
    // An empty version counts as valid, so callers needing one must check for it themselves.
    if (text.isEmpty())
        return true;
    if (registry == PackageRegistry::NuGet) {
        const QString v = nugetVersionPattern();
        static const QRegularExpression exact(QStringLiteral("^") + v + QStringLiteral("$"));
        // Takes "*", "1.*" and up to "1.2.3.*".
        static const QRegularExpression floating(QStringLiteral(R"(^(?:\d+\.){0,3}\*$)"));
        // Either bound may be left out, as in "(,2.0]", so the pattern alone would also match "[]"
        // and "()"; the return below excludes those two.
        static const QRegularExpression range(QStringLiteral(R"(^[\[(]\s*(?:)") + v +
                                              QStringLiteral(R"()?\s*(?:,\s*(?:)") + v +
                                              QStringLiteral(R"()?\s*)?[\])]$)"));
        return matchesWhole(exact, text) || matchesWhole(floating, text) ||
               (matchesWhole(range, text) && text != u"[]" && text != u"()");
    }
    // An npm range: alternatives joined by "||", each comparators separated by blanks or a hyphen
    // range. Tags, paths, URLs and git addresses are not versions.
    if (text == u"latest")
        return true;
    for (const QString& alternative : text.split(QStringLiteral("||"))) {
        const QStringList tokens = alternative.simplified().split(u' ', Qt::SkipEmptyParts);
        // The split keeps empty parts, so "^1 ||" yields an empty alternative and is refused.
        if (tokens.isEmpty())
            return false;
        for (int i = 0; i < tokens.size(); ++i) {
            // In "1.0 - 2.0" the hyphen is token 1 of 3 and is skipped; at either end it reaches
            // the comparator check and fails.
            if (tokens.at(i) == u"-" && i > 0 && i + 1 < tokens.size())
                continue;
            if (!isNpmComparator(tokens.at(i)))
                return false;
        }
    }
    return true;
}

// Looks only at how the text begins, two backslashes or a drive letter with a colon; the disk is
// not consulted.
bool isPathText(const QString& text)
{
    static const QRegularExpression drive(QStringLiteral(R"(^[A-Za-z]:)"));
    return text.startsWith(QStringLiteral("\\\\")) || drive.match(text).hasMatch();
}

} // namespace tavrin::packagesearch
