#include "folderclearing.h"

#include "platform/recyclebin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace tavrin {

namespace {

// The canonical form of a folder, or empty when it does not exist.
QString canonicalFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

// Removes one entry without following a link at its place: a link or file is
// unlinked, a real folder removed with its contents (the walk does not enter
// linked folders either).
bool removeEntry(const QString& path, bool toRecycleBin)
{
    if (toRecycleBin)
        return platform::moveToRecycleBin(path);
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

struct LogText
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    bool bom = false;
    QString lineBreak = QStringLiteral("\n");
    QStringList lines;
};

LogText decodeLog(const QByteArray& bytes)
{
    LogText log;
    QByteArrayView body(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        log.bom = true;
        body = body.sliced(3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        log.bom = true;
        log.encoding = QStringConverter::Utf16LE;
        body = body.sliced(2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        log.bom = true;
        log.encoding = QStringConverter::Utf16BE;
        body = body.sliced(2);
    }
    QStringDecoder decoder(log.encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    // The log's own line break, as its first line ends.
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak > 0 && text.at(firstBreak - 1) == QLatin1Char('\r'))
        log.lineBreak = QStringLiteral("\r\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    log.lines = text.split(QLatin1Char('\n'));
    return log;
}

QByteArray encodeLog(const LogText& log)
{
    QString text;
    for (const QString& line : log.lines)
        text += line + log.lineBreak;
    QStringEncoder encoder(log.encoding,
                           log.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

} // namespace

QStringList assetFolders()
{
    return {QStringLiteral("wwwroot/filemanager"), QStringLiteral("wwwroot/ckeditor"),
            QStringLiteral("wwwroot/tinymce")};
}

bool liesInsideFolder(const QString& folder, const QString& path)
{
    const QString root = canonicalFolder(folder);
    if (root.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QString cleaned = QDir::cleanPath(path);
    const QFileInfo entry(cleaned);
    if (entry.fileName().isEmpty())
        return false;
    // The folder holding the entry, with every link on the way resolved (from
    // the nearest folder that exists); the entry itself is taken as it is, so
    // a link is judged by where it lies.
    QString existing = entry.absolutePath();
    QString rest;
    while (canonicalFolder(existing).isEmpty()) {
        const QFileInfo up(existing);
        if (up.isSymLink() || existing == QLatin1String("/"))
            return false; // a dangling link on the way leads nowhere known
        rest = up.fileName() + QLatin1Char('/') + rest;
        existing = up.absolutePath();
    }
    const QString resolved = QDir(canonicalFolder(existing)).filePath(rest + entry.fileName());
    return resolved.startsWith(root + QLatin1Char('/')) && resolved.size() > root.size() + 1;
}

bool ClearOutputFolder(const QString& folder, bool toRecycleBin, QString* errorText)
{
    if (!QFileInfo(folder).isDir())
        return true;
    const QString logPath = QDir(folder).filePath(QString::fromLatin1(GenerationLogName));
    const QFileInfo logInfo(logPath);
    if (!logInfo.exists() && !logInfo.isSymLink())
        return true;
    // The log is the template's, inside the folder; a link there could make
    // the program rewrite some other file.
    if (logInfo.isSymLink() || !logInfo.isFile()) {
        if (errorText)
            *errorText = logPath + QStringLiteral(" is not a regular file.");
        return false;
    }
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = QStringLiteral("Cannot read ") + logPath + QStringLiteral(": ") + file.errorString();
        return false;
    }
    LogText log = decodeLog(file.readAll());
    file.close();
    if (!log.lines.isEmpty() && log.lines.constLast().isEmpty())
        log.lines.removeLast();
    for (qsizetype index = log.lines.size() - 1; index >= 0; --index) {
        const QString line = log.lines.at(index).trimmed();
        if (line.isEmpty()) {
            log.lines.removeAt(index);
            continue;
        }
        if (!liesInsideFolder(folder, line))
            continue;
        const QFileInfo entry(QDir::cleanPath(line));
        // Only files (or links) are listed; a folder of that name is left alone.
        if (entry.isSymLink() || entry.isFile())
            removeEntry(entry.filePath(), toRecycleBin);
        log.lines.removeAt(index);
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(encodeLog(log)) < 0 ||
        !file.flush()) {
        if (errorText)
            *errorText =
                QStringLiteral("Cannot write ") + logPath + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

void removeAssetFolders(const QString& folder, bool toRecycleBin)
{
    for (const QString& asset : assetFolders()) {
        const QString path = QDir(folder).filePath(asset);
        const QFileInfo info(path);
        if ((info.exists() || info.isSymLink()) && liesInsideFolder(folder, path))
            removeEntry(path, toRecycleBin);
    }
}

} // namespace tavrin
