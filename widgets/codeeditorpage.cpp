/*
 * Sorts the page's navigations, makes the address of its first page and turns a request of the
 * same scheme and host into a file on disk. editorPageAddress builds addresses that
 * pageNavigationOf allows and whose path servedFile looks up under its folder. A refused or
 * missing file comes back as an empty string.
 */
#include "codeeditorpage.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace tavrin {

PageNavigation pageNavigationOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == EditorScheme && url.host() == EditorHost && url.port() == -1 && url.userInfo().isEmpty())
        return PageNavigation::Allow;
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return PageNavigation::OpenExternally;
    return PageNavigation::Drop;
}

QUrl editorPageAddress(const QString& packagePath)
{
    QUrl url;
    url.setScheme(EditorScheme);
    url.setHost(EditorHost);
    url.setPath(QLatin1Char('/') + packagePath + QStringLiteral("/index.html"));
    url.setQuery(QStringLiteral("rnd=") + QString::number(QRandomGenerator::global()->bounded(2147483647)));
    return url;
}

QString servedFile(const QString& folder, const QUrl& url)
{
    if (url.scheme().toLower() != EditorScheme || url.host() != EditorHost)
        return {};
    // Decoded before the split, so that "%2e%2e" is seen as ".." by the check below.
    const QString path = url.path(QUrl::FullyDecoded);
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == QLatin1String("..") || part == QLatin1String(".") || part.contains(QLatin1Char('\\')))
            return {};
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || parts.isEmpty())
        return {};
    const QString file = QFileInfo(QDir(root).filePath(parts.join(QLatin1Char('/')))).canonicalFilePath();
    // The slash in the prefix keeps "/w/web2" from passing as part of "/w/web". A path that does
    // not exist has an empty canonical form.
    if (file.isEmpty() || !file.startsWith(root + QLatin1Char('/')) || !QFileInfo(file).isFile())
        return {};
    return file;
}

} // namespace tavrin
