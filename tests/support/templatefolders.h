#pragma once
// The template's folders in a test's working folder, as the run command installs them. The
// language files matter to every window test that shows the options page: it lists them and
// reports a folder that has none.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace templatefolders {

// Every file below `from` copied to the same place below `to`, replacing what is there.
inline bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

inline bool copyLanguages(const QString& workingFolder)
{
    const QString from =
        qEnvironmentVariable("TAVRIN_SOURCE_DIR") + QStringLiteral("/template/working/languages");
    return QDir(from).exists() && copyTree(from, QDir(workingFolder).filePath(QStringLiteral("languages")));
}

} // namespace templatefolders
