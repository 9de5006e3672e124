#pragma once
// The template's language files in a test's working folder, as the run command installs them:
// showing the general options page lists them and reports a folder that has none.

#include <QDir>
#include <QFile>
#include <QString>

namespace templatelanguages {

inline bool copyInto(const QString& workingFolder)
{
    const QString from =
        qEnvironmentVariable("TAVRIN_SOURCE_DIR") + QStringLiteral("/template/working/languages");
    const QString to = QDir(workingFolder).filePath(QStringLiteral("languages"));
    if (!QDir().mkpath(to))
        return false;
    const QStringList names = QDir(from).entryList({QStringLiteral("*.xml")}, QDir::Files);
    for (const QString& name : names) {
        QFile::remove(QDir(to).filePath(name));
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return !names.isEmpty();
}

} // namespace templatelanguages
