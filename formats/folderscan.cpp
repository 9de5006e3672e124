/*
 * Lists files of a folder, with or without its sub-folders, as cleaned paths in a fixed order. The
 * public functions share one collector and differ in the pattern, the depth and, for exact names,
 * a second filter.
 */
#include "formats/folderscan.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace formats {

namespace {

void sortPaths(QStringList& paths)
{
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        // Paths that differ only in letter case fall back to an exact comparison; otherwise their
        // order would be left open.
        return folded != 0 ? folded < 0 : a < b;
    });
}

QStringList collect(const QString& folder, const QString& pattern, QDirIterator::IteratorFlags flags)
{
    QStringList result;
    // An empty path must be caught first, because QDir takes it as the current directory.
    if (folder.isEmpty() || !QDir(folder).exists())
        return result;
    QDir dir(folder);
    dir.setNameFilters({pattern});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QDirIterator it(dir, flags);
    while (it.hasNext())
        result.append(QDir::cleanPath(it.next()));
    sortPaths(result);
    return result;
}

} // namespace

QStringList xmlFilesIn(const QString& folder)
{
    return collect(folder, QStringLiteral("*.xml"), QDirIterator::NoIteratorFlags);
}

QStringList xmlFilesBelow(const QString& folder)
{
    return collect(folder, QStringLiteral("*.xml"), QDirIterator::Subdirectories);
}

QStringList filesNamedBelow(const QString& folder, const QString& fileName)
{
    // A name with wildcard characters would match other files; the caller means
    // one exact name.
    QStringList result;
    // Used as a pattern, "page[1].xml" would find "page1.xml". The matches keep the sorted order
    // of collect.
    for (const QString& path : collect(folder, QStringLiteral("*"), QDirIterator::Subdirectories)) {
        if (QFileInfo(path).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            result.append(path);
    }
    return result;
}

} // namespace formats
