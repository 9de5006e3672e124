/*
 * Moves a file or folder into the freedesktop.org trash by renaming it, without copying any
 * content. A rename works only within one volume, so trashFor first picks or creates a trash
 * folder on the item's own volume. The info file is then created under a free name, which reserves
 * that name, and only after it is fully written is the item renamed into files/. When a step after
 * the reservation fails, the info file is removed again and the item stays where it was.
 */
#include "recyclebin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Does not follow links: a link is examined, and later moved, as itself, so one whose target is
// gone can still go to the trash.
bool lstatPath(const QString& path, struct stat& info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Creates the folder (mode 0700) and its parents; true when it is a folder.
bool makeFolder(const QString& path)
{
    struct stat info
    {
    };
    if (lstatPath(path, info))
        return S_ISDIR(info.st_mode);
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makeFolder(parent))
        return false;
    // Another program may create the folder between the check above and this call; that counts as
    // success as long as it really is a folder.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 ||
           (errno == EEXIST && lstatPath(path, info) && S_ISDIR(info.st_mode));
}

struct Trash
{
    QString folder; // holds files/ and info/
    QString topDir; // info paths are relative to it; empty: absolute paths
};

// The highest folder above path that is still on the same volume.
QString mountTop(const QString& path, dev_t device)
{
    // With a volume mounted at /media/usb, the path /media/usb/a/b climbs to /media/usb and stops
    // there, because /media reports another device.
    QString top = path;
    for (;;) {
        const QString parent = QFileInfo(top).path();
        struct stat info
        {
        };
        if (parent == top || !lstatPath(parent, info) || info.st_dev != device)
            return top;
        top = parent;
    }
}

// The volume of path, or of its nearest existing parent.
dev_t volumeOf(QString path)
{
    struct stat info
    {
    };
    // The trash folder may not exist yet, so the nearest existing parent answers for it. Links are
    // followed here, giving the volume where the data would really land.
    while (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return 0;
        path = parent;
    }
    return info.st_dev;
}

// Finds the trash for an item on the given device and creates its two subfolders. errorText must
// not be null, as it is written without a test on failure.
std::optional<Trash> trashFor(const QString& path, dev_t device, QString* errorText)
{
    const QString home = homeTrashPath();
    if (volumeOf(home) == device) {
        if (!makeFolder(home + QLatin1String("/files")) || !makeFolder(home + QLatin1String("/info"))) {
            *errorText = QStringLiteral("The trash folder \"%1\" cannot be created.").arg(home);
            return std::nullopt;
        }
        return Trash{home, {}};
    }

    // Another volume: its shared ".Trash" folder when an administrator made
    // one (sticky, not a link), else a folder of this user's own.
    const QString top = mountTop(QFileInfo(path).path(), device);
    // For user 1000 the folder is .Trash/1000 inside the shared one, or else .Trash-1000 at the
    // top of the volume.
    const QString uid = QString::number(::getuid());
    const QString shared = QDir(top).filePath(QStringLiteral(".Trash"));
    struct stat sharedInfo
    {
    };
    QString folder;
    if (lstatPath(shared, sharedInfo) && S_ISDIR(sharedInfo.st_mode) && (sharedInfo.st_mode & S_ISVTX))
        folder = shared + QLatin1Char('/') + uid;
    else
        folder = QDir(top).filePath(QStringLiteral(".Trash-") + uid);
    struct stat folderInfo
    {
    };
    // The device is compared once more on the finished folder, since a trash folder on another
    // volume would make the later rename fail.
    if (!makeFolder(folder + QLatin1String("/files")) || !makeFolder(folder + QLatin1String("/info")) ||
        !lstatPath(folder, folderInfo) || folderInfo.st_dev != device) {
        *errorText =
            QStringLiteral("\"%1\" is on another volume than the home folder, and its trash folder \"%2\" "
                           "cannot be created.")
                .arg(path, folder);
        return std::nullopt;
    }
    return Trash{folder, top};
}

// "name", "name.2", ...; for "report.pdf": "report.2.pdf".
QString candidateName(const QString& name, int number)
{
    if (number == 1)
        return name;
    // A dot in first place starts a hidden name and not an extension: ".bashrc" becomes
    // ".bashrc.2". Only the last dot counts, so "a.tar.gz" becomes "a.tar.2.gz".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QLatin1Char('.') + QString::number(number);
    return name.left(dot) + QLatin1Char('.') + QString::number(number) + name.mid(dot);
}

// One write may take only part of the data or be interrupted by a signal, so it goes on from where
// the last one stopped. After a failed write errno still holds the reason for the caller.
bool writeAll(int fd, const QByteArray& data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

QString homeTrashPath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is ignored, since it would make the trash depend on the current folder.
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QLatin1String("/.local/share");
    return QDir::cleanPath(data + QLatin1String("/Trash"));
}

bool moveToRecycleBin(const QString& path, QString* errorText, QString* trashedPath)
{
    QString ignored;
    // Binding to a local string when the caller passed null lets the code below set the error
    // without testing.
    QString& error = errorText ? *errorText : ignored;
    error.clear();
    if (path.isEmpty()) {
        error = QStringLiteral("No file was named to move to the trash.");
        return false;
    }
    // Cleaning also drops a trailing slash, without which the file name taken further down would
    // be empty. Links in the path are not resolved.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat itemInfo
    {
    };
    if (!lstatPath(absolute, itemInfo)) {
        error = QStringLiteral("\"%1\" cannot be moved to the trash: %2").arg(absolute, systemError(errno));
        return false;
    }
    if (absolute == QLatin1String("/")) {
        error = QStringLiteral("The root folder cannot be moved to the trash.");
        return false;
    }
    const auto trash = trashFor(absolute, itemInfo.st_dev, &error);
    if (!trash)
        return false;
    // A folder cannot be renamed into itself: with the trash in /home/u/.local/share/Trash,
    // /home/u is refused. The added slash keeps a mere common beginning, such as /home/u/.loc,
    // from matching.
    if (absolute == trash->folder || trash->folder.startsWith(absolute + QLatin1Char('/'))) {
        error = QStringLiteral("\"%1\" holds the trash folder and cannot be moved into it.").arg(absolute);
        return false;
    }

    // On a volume of its own the path is kept relative to the top, so it stays right when the
    // volume is mounted elsewhere.
    const QString infoPath =
        trash->topDir.isEmpty() ? absolute : QDir(trash->topDir).relativeFilePath(absolute);
    // The path's bytes are percent-encoded except for the slashes, so "my file" is stored as
    // my%20file and a line break in a name cannot break the format. The date is local time.
    const QByteArray info =
        "[Trash Info]\nPath=" + QFile::encodeName(infoPath).toPercentEncoding("/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
    const QString name = QFileInfo(absolute).fileName();
    for (int number = 1; number < 10000; ++number) {
        const QString candidate = candidateName(name, number);
        const QString infoFile =
            trash->folder + QLatin1String("/info/") + candidate + QLatin1String(".trashinfo");
        const QString target = trash->folder + QLatin1String("/files/") + candidate;
        // Creating the info file exclusively reserves the name against other
        // programs trashing at the same time.
        const int fd =
            ::open(QFile::encodeName(infoFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Only a name already taken leads on to the next number; any other error would recur with
        // each name, so it ends the attempt.
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = QStringLiteral("The trash information file \"%1\" cannot be created: %2")
                        .arg(infoFile, systemError(errno));
            return false;
        }
        struct stat targetInfo
        {
        };
        // A rename would silently replace a file already at the target, so the reservation is
        // given up and the next number tried.
        if (lstatPath(target, targetInfo)) { // an entry without its info file
            ::close(fd);
            ::unlink(QFile::encodeName(infoFile).constData());
            continue;
        }
        const bool written = writeAll(fd, info);
        // Saved at once, because close and unlink may change errno before the message is built.
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(QFile::encodeName(infoFile).constData());
            error = QStringLiteral("The trash information file \"%1\" cannot be written: %2")
                        .arg(infoFile, systemError(writeError));
            return false;
        }
        // The last step that can fail. Until it succeeds the item is untouched at its old place,
        // so undoing means only removing the info file.
        if (::rename(QFile::encodeName(absolute).constData(), QFile::encodeName(target).constData()) != 0) {
            const int renameError = errno;
            ::unlink(QFile::encodeName(infoFile).constData());
            error = QStringLiteral("\"%1\" cannot be moved to the trash: %2")
                        .arg(absolute, systemError(renameError));
            return false;
        }
        if (trashedPath)
            *trashedPath = target;
        return true;
    }
    // Reached only when all 9999 candidate names were taken.
    error = QStringLiteral("The trash holds too many items named \"%1\".").arg(name);
    return false;
}

} // namespace platform
