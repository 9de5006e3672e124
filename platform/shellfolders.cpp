/*
 * Translates a folder kind into Qt's standard location, makes sure the directory exists and
 * returns its path, or an empty path with a reason if the caller passed errorText.
 */
#include "shellfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString shellFolderPath(ShellFolder folder, QString* errorText)
{
    QStandardPaths::StandardLocation location = QStandardPaths::DocumentsLocation;
    switch (folder) {
    case ShellFolder::Documents:
        location = QStandardPaths::DocumentsLocation;
        break;
    case ShellFolder::RoamingAppData:
        // The generic location is the bare data root; the application-specific one would append
        // the program's name.
        location = QStandardPaths::GenericDataLocation;
        break;
    case ShellFolder::Downloads:
        location = QStandardPaths::DownloadLocation;
        break;
    }
    QString path = QDir::cleanPath(QStandardPaths::writableLocation(location));
    // Checked before mkpath, which would create a relative path below the working directory.
    if (path.isEmpty() || QDir::isRelativePath(path)) {
        if (errorText)
            *errorText = QStringLiteral("The folder cannot be determined (is HOME set?).");
        return {};
    }
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        if (errorText)
            *errorText = QStringLiteral("The folder \"%1\" cannot be created.").arg(path);
        return {};
    }
    return path;
}

} // namespace platform
