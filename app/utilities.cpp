/*
 * Gathers stateless helpers for registry and environment lookups, file searches, version numbers,
 * text conversion, path clean-up, placeholder formatting and captured command output. The integer
 * readers rest on readsAsInt64, VersionToInt hands its parts to MakeVersionInt, and CleanPath asks
 * IsWindowsPath which separator applies. Both ways of running a command end in commandOutputOf, so
 * their results follow the same rules for exit codes and text. Failure is usually told by a plain
 * value, such as empty text or zero, that callers cannot tell from a real one; FormatText throws
 * FormatError instead.
 */
#include "utilities.h"

#include "guards.h"

#include "platform/com/typelib.h"
#include "platform/registrystore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QWidget>

#include <cmath>
#include <limits>

namespace tavrin {

// True only for a 32-bit build running on a 64-bit processor. A 64-bit build has a pointer size of
// 8 and gets false, and the operating system itself is not looked at.
bool IsWindows64()
{
    static const QStringList wide{QStringLiteral("x86_64"),  QStringLiteral("arm64"),
                                  QStringLiteral("ia64"),    QStringLiteral("power64"),
                                  QStringLiteral("riscv64"), QStringLiteral("s390x")};
    return QT_POINTER_SIZE == 4 && wide.contains(QSysInfo::currentCpuArchitecture());
}

namespace {

// An empty result may mean an empty value or a failed read, and callers cannot tell which.
QString readRegistryString(platform::RegRoot root, const QString& keyPath, const QString& valueName)
{
    try {
        return platform::RegistryStore::instance().readString(root, keyPath, valueName);
    } catch (const std::exception&) {
        return {}; // registry reads never fail: an unreadable value reads as empty
    }
}

} // namespace

QString ReadHKLMString(const QString& keyPath, const QString& valueName)
{
    return readRegistryString(platform::RegRoot::LocalMachine, keyPath, valueName);
}

QString ReadHKCUString(const QString& keyPath, const QString& valueName)
{
    return readRegistryString(platform::RegRoot::CurrentUser, keyPath, valueName);
}

int IdentityInt(int value)
{
    return value;
}

// Replaces %NAME% in a single pass, so percent signs inside an inserted value are not expanded
// again. With HOME set to /home/u, "%HOME%/a.xml" becomes "/home/u/a.xml". A name that is not set
// stays as written, percent signs included, while one set to nothing disappears.
QString ExpandEnvironmentStrings(const QString& text)
{
    static const QRegularExpression variable(QStringLiteral("%([^%]+)%"));
    QString result;
    qsizetype last = 0;
    for (auto it = variable.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Copies the plain text between the previous match and this one; the return statement adds
        // what follows the last match.
        result += text.mid(last, match.capturedStart() - last);
        const QByteArray name = match.captured(1).toLocal8Bit();
        result += qEnvironmentVariableIsSet(name.constData()) ? qEnvironmentVariable(name.constData())
                                                              : match.captured(0);
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

QString GetLongFileName(const QString& fileName)
{
    // Wildcards must not get further, because the names are used as filters for the folder
    // listings below and would match other entries.
    if (fileName.contains(QLatin1String("\\\\")) || fileName.contains(QLatin1Char('*')) ||
        fileName.contains(QLatin1Char('?')))
        return fileName;
    const QFileInfo info(fileName);
    if (!info.exists())
        return fileName;
    // Each level as the folder above lists it, from the file up to the root.
    const QFileInfo full(QDir::cleanPath(info.absoluteFilePath()));
    QStringList levels;
    QDir folder(full.absolutePath());
    QString name = full.fileName();
    // For /home/u/a.txt the loop collects "a.txt", then "u", then "home", and stops once the
    // folder is the root. The next name has to be taken before cdUp moves the folder away from it.
    // A level that cannot be listed keeps the name it was given.
    for (;;) {
        const QStringList entries =
            folder.entryList({name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        levels.prepend(entries.isEmpty() ? name : entries.first());
        if (folder.isRoot())
            break;
        name = QFileInfo(folder.absolutePath()).fileName();
        if (!folder.cdUp())
            break;
    }
    return QDir::rootPath() + levels.join(QLatin1Char('/'));
}

void GetFileVersion(const QString& fileName, int& major, int& minor, int& release, int& build)
{
    QString base = QFileInfo(fileName).fileName();
    if (base.startsWith(QLatin1String("lib")))
        base = base.mid(3);
    base = base.section(QLatin1Char('.'), 0, 0).toLower();
    QByteArray contents;
    QString error;
    if (base.isEmpty() || !com::readElfSection(fileName, "." + base.toUtf8() + "_version", &contents, &error))
        return;
    static const QRegularExpression version(QStringLiteral(R"(FileVersion=(\d+)\.(\d+)\.(\d+)\.(\d+))"));
    const QRegularExpressionMatch match = version.match(QString::fromUtf8(contents));
    if (!match.hasMatch())
        return;
    major = match.captured(1).toInt();
    minor = match.captured(2).toInt();
    release = match.captured(3).toInt();
    build = match.captured(4).toInt();
}

// Counts the files that contain Text, not its occurrences, ignoring letter case. Files that cannot
// be opened are skipped. Each file is read whole into memory, and an empty Text matches every file
// that opens.
int FileGrep::Execute()
{
    m_stopped = false;
    int found = 0;
    QDirIterator files(Folder, NameFilters, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (!m_stopped && files.hasNext()) {
        const QString file = files.next();
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            continue;
        if (!QString::fromUtf8(input.readAll()).contains(Text, Qt::CaseInsensitive))
            continue;
        ++found;
        // The callback gets this object, and m_stopped is checked again before the next file, so a
        // stop made during the callback still counts the current file.
        if (OnFound)
            OnFound(*this, file);
    }
    return found;
}

int MakeVersionInt(int a, int b, int c, int d)
{
    // Computed wide so that a version with absurdly large parts saturates
    // instead of overflowing.
    const qint64 value = qint64(a) * 1000000 + qint64(b) * 10000 + qint64(c) * 100 + qint64(d);
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

int VersionToInt(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d+)(?:\.(\d+)(?:\.(\d+)(?:\.(\d+))?)?)?)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    int parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const QString captured = match.captured(i + 1);
        if (captured.isEmpty())
            continue;
        bool ok = false;
        const qint64 value = captured.toLongLong(&ok);
        // The cap lets every part fit an int, including one too long for 64 bits. A first part of
        // 100000 is still large enough to make MakeVersionInt saturate.
        parts[i] = (!ok || value > 100000) ? 100000 : int(value);
    }
    return MakeVersionInt(parts[0], parts[1], parts[2], parts[3]);
}

QString BoolToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

static bool readsAsInt64(const QString& text, qint64* value)
{
    // Integers as the user or the registry writes them: optional sign and
    // decimal digits, nothing else.
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?\d+$)"));
    // The pattern comes first because toLongLong alone would accept blanks around the number.
    // After it, the conversion fails only for values beyond 64 bits, and then the caller's
    // variable is left as it was.
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok, 10);
    if (ok && value)
        *value = parsed;
    return ok;
}

// "TRUE", "1" and "-1" read as true; "0", "yes" and empty text read as false.
bool TextToBool(const QString& text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    qint64 value = 0;
    return readsAsInt64(text, &value) && value != 0;
}

bool IsFloatText(const QString& text)
{
    bool ok = false;
    // The C locale makes the point the decimal sign, whatever the user's regional settings are.
    QLocale::c().toDouble(text, &ok);
    return ok;
}

bool IsInt64Text(const QString& text)
{
    return readsAsInt64(text, nullptr);
}

// Tries ever longer prefixes and keeps the last one that is an integer within int range: "12ab"
// gives 12 and "ab" gives 0. With 99999999999 the tenth digit no longer fits, so the result is
// 999999999.
int LeadingInt(const QString& text)
{
    int result = 0;
    for (int length = 1; length <= text.size(); ++length) {
        qint64 value = 0;
        if (!readsAsInt64(text.left(length), &value) || value > std::numeric_limits<int>::max() ||
            value < std::numeric_limits<int>::min())
            break;
        result = int(value);
    }
    return result;
}

// From "x<b>c</b>" with the markers "<b>" and "</b>" it takes "c". If the end marker is empty or
// not found, the rest of the text is taken.
QString ExtractBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       bool includeMarkers)
{
    const qsizetype start = text.indexOf(startMarker, 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    QString part = text.mid(start + startMarker.size());
    const qsizetype end = endMarker.isEmpty() ? -1 : part.indexOf(endMarker, 0, Qt::CaseInsensitive);
    if (end >= 0)
        part.truncate(end);
    // The markers are added in the caller's spelling, not the one found in the text, and empty
    // content stays empty.
    if (includeMarkers && !part.isEmpty())
        return startMarker + part + endMarker;
    return part;
}

QString ReadUtf8TextFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Every kind of line break is first reduced to a line feed and then widened to CR LF. Widening
    // directly would double the breaks that are already CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Sizes are meant for 96 dots per inch: 10 at 120 dpi is 12.5 and rounds to 13. Without a screen
// the size is returned unchanged.
int ScaleByScreenDpi(int size)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return int(std::lround(size * dpi / 96.0));
}

void ScaleFontByScreenDpi(QWidget* widget)
{
    QFont font = widget->font();
    // A font sized in pixels reports -1 points and is left alone. The current size is the starting
    // point, so a second call scales it again.
    if (font.pointSize() > 0) {
        font.setPointSize(ScaleByScreenDpi(font.pointSize()));
        widget->setFont(font);
    }
}

bool IsWindowsPath(const QString& path)
{
    static const QRegularExpression driveAbsolute(QStringLiteral(R"(^(\\\\[.?]\\)?[A-Za-z]:\\)"));
    if (driveAbsolute.match(path).hasMatch())
        return true;
    return path.startsWith(QLatin1String("\\\\"));
}

// Gives a path one kind of separator and exactly one at its end: "/srv//www" with "/" becomes
// "/srv/www/". The delimiter counts only for other than Windows paths, which get backslashes. An
// empty path stays empty, and an empty delimiter stops after the trimming and unquoting.
QString CleanPath(const QString& path, const QString& delimiter)
{
    QString result = path.trimmed();
    if (result.size() >= 2 && result.startsWith(QLatin1Char('"')) && result.endsWith(QLatin1Char('"')))
        result = result.mid(1, result.size() - 2);
    if (result.size() >= 2 && result.startsWith(QLatin1Char('\'')) && result.endsWith(QLatin1Char('\'')))
        result = result.mid(1, result.size() - 2);

    const bool windowsPath = IsWindowsPath(result);
    const QString separator = windowsPath ? QStringLiteral("\\") : delimiter;
    if (separator.isEmpty())
        return result;

    static const QRegularExpression doubleSlash(QStringLiteral("(?<!:)//"));
    // Repeated until none is left, so that a run of three or more slashes
    // becomes one delimiter too.
    while (result.contains(doubleSlash)) {
        // A delimiter that is itself two slashes would put back what was matched, so the loop ends
        // once a round changes nothing.
        const QString before = result;
        result.replace(doubleSlash, separator);
        if (result == before)
            break;
    }
    result.replace(QLatin1Char('/'), separator);
    // Windows paths skip this step because it would collapse the two backslashes that begin a
    // network path.
    if (!windowsPath) {
        while (result.contains(QLatin1String("\\\\")))
            result.replace(QLatin1String("\\\\"), separator);
        result.replace(QLatin1Char('\\'), separator);
    }

    // A path that is only the root ("/") stays the root instead of vanishing.
    const bool onlyRoot = !result.isEmpty() && result.startsWith(separator) &&
                          result.count(separator) * separator.size() == result.size();
    while (!result.isEmpty() && result.endsWith(separator, Qt::CaseInsensitive))
        result.chop(separator.size());
    if (!result.isEmpty() || onlyRoot)
        result += separator;
    return result;
}

// Tries the name as written, then in lower and in upper case, and returns the lookup's own text
// for the first hit. Without a lookup function or a hit the name comes back unchanged.
QString GetProjectTableName(const QString& name,
                            const std::function<std::optional<QString>(const QString&)>& tableItemName)
{
    if (!tableItemName)
        return name;
    for (const QString& candidate : {name, name.toLower(), name.toUpper()})
        if (const std::optional<QString> found = tableItemName(candidate))
            return *found;
    return name;
}

// Fills placeholders of the form %, optional minus, width, point and precision, then a type
// letter, taking the arguments in order: "%6.2f" with 3.14159 gives "  3.14". Surplus arguments
// are ignored. A missing argument, an unknown type, a value that does not convert or a format
// ending inside a placeholder throws.
QString FormatText(const QString& format, const QVariantList& arguments)
{
    // With no arguments the text is not scanned at all, so even "%%" stays doubled.
    if (arguments.isEmpty())
        return format;

    QString result;
    qsizetype next = 0;
    const qsizetype length = format.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        qsizetype j = i + 1;
        if (j < length && format.at(j) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            i = j;
            continue;
        }
        bool leftAlign = false;
        if (j < length && format.at(j) == QLatin1Char('-')) {
            leftAlign = true;
            ++j;
        }
        int width = 0;
        while (j < length && format.at(j).isDigit())
            width = width * 10 + format.at(j++).digitValue();
        // -1 means that no precision was given, whereas a point without digits means 0.
        int precision = -1;
        if (j < length && format.at(j) == QLatin1Char('.')) {
            ++j;
            precision = 0;
            while (j < length && format.at(j).isDigit())
                precision = precision * 10 + format.at(j++).digitValue();
        }
        if (j >= length)
            throw FormatError("Format '" + format.toStdString() + "' invalid or incompatible with argument");
        const QChar type = format.at(j).toLower();
        if (next >= arguments.size())
            throw FormatError("Format '" + format.toStdString() + "' invalid or incompatible with argument");
        const QVariant& argument = arguments.at(next++);
        QString piece;
        bool ok = true;
        switch (type.unicode()) {
        case 's':
            piece = argument.toString();
            if (precision >= 0)
                piece.truncate(precision);
            break;
        case 'd':
        case 'u': {
            const qlonglong value = argument.toLongLong(&ok);
            piece = QString::number(value);
            // Precision is the least number of digits, and the sign is set aside while the zeros
            // go in: -7 with "%.3d" gives "-007".
            if (precision > 0) {
                const bool negative = value < 0;
                QString digits = negative ? piece.mid(1) : piece;
                digits = digits.rightJustified(precision, QLatin1Char('0'));
                piece = negative ? QLatin1Char('-') + digits : digits;
            }
            break;
        }
        case 'x': {
            const qulonglong value = argument.toULongLong(&ok);
            piece = QString::number(value, 16);
            // type was lowered for the switch, so the format is read again to tell X from x.
            if (format.at(j) == QLatin1Char('X'))
                piece = piece.toUpper();
            if (precision > 0)
                piece = piece.rightJustified(precision, QLatin1Char('0'));
            break;
        }
        case 'f':
        case 'g':
        case 'e': {
            const double value = argument.toDouble(&ok);
            piece =
                QString::number(value, type.toLatin1(), precision >= 0 ? precision : (type == 'g' ? 15 : 2));
            break;
        }
        default:
            ok = false;
        }
        if (!ok)
            throw FormatError("Format '" + format.toStdString() + "' invalid or incompatible with argument");
        // Width only pads and does not cut: "ab" with "%-4s" gets two blanks on the right, while a
        // longer piece passes whole.
        if (piece.size() < width)
            piece = leftAlign ? piece.leftJustified(width) : piece.rightJustified(width);
        result += piece;
        i = j;
    }
    return result;
}

} // namespace tavrin

#include "backgroundcommands.h"
#include "platform/processrunner.h"

namespace tavrin {

namespace {

// The exit code counts only when the program ran to its own end; otherwise it is -1. A crash or a
// cancel shows only through that -1, as started and timedOut do not cover them. The text is cut at
// its first null character.
CommandOutput commandOutputOf(const platform::ProcessResult& result, QString text)
{
    CommandOutput output;
    output.started = result.started;
    output.timedOut = result.timedOut;
    output.exitCode =
        (result.started && !result.timedOut && !result.crashed && !result.cancelled) ? result.exitCode : -1;
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    if (zero >= 0)
        text.truncate(zero);
    output.output = text;
    return output;
}

} // namespace

CommandOutput RunCommandCapture(platform::ProcessRunner& runner, const QString& program,
                                const QStringList& arguments, const QString& folder,
                                std::chrono::milliseconds timeout, const QMap<QString, QString>& environment)
{
    // Held until the function returns, so the cursor stays overridden for the whole run.
    OverrideCursorScope cursor;
    // One channel for both streams: the output reads as the program wrote it,
    // and the child never blocks on a full second pipe.
    const platform::ProcessResult result =
        runner.captureMerged(program, arguments, folder, int(timeout.count()), environment);
    return commandOutputOf(result, result.stdOut);
}

CommandOutput CaptureCommandOutput(platform::ProcessRunner& runner, const QString& program,
                                   const QStringList& arguments, const QString& folder,
                                   std::chrono::milliseconds timeout, const std::atomic_bool* cancel,
                                   const QMap<QString, QString>& environment)
{
    return CaptureCommandOutput(runner, program, arguments, folder, timeout, cancel, environment, {});
}

CommandOutput CaptureCommandOutput(platform::ProcessRunner& runner, const QString& program,
                                   const QStringList& arguments, const QString& folder,
                                   std::chrono::milliseconds timeout, const std::atomic_bool* cancel,
                                   const QMap<QString, QString>& environment,
                                   const std::function<void(const QString& line)>& eachLine)
{
    QString text;
    const platform::ProcessResult result = runner.stream(
        program, arguments, folder, int(timeout.count()),
        [&text, &eachLine](const QString& line, bool) {
            // A line feed follows each line, the last one too, so the text may end in a break the
            // program did not write. eachLine is called while the stream is being read, before the
            // result exists.
            text += line + QLatin1Char('\n');
            if (eachLine)
                eachLine(line);
        },
        cancel, environment);
    return commandOutputOf(result, text);
}

// Items separated by commas; an item in double quotes may hold commas (a doubled quote stands for one).
QStringList CommaTextToList(const QString& text)
{
    // Splits a, "b,c" , "d""e" into a then b,c then d"e. Empty text gives one empty item and a
    // trailing comma adds another. Items are trimmed even when quoted, and an unclosed quote runs
    // to the end of the text.
    QStringList items;
    QString item;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                item += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                item += c;
            }
        } else if (c == u'"' && item.trimmed().isEmpty()) {
            // Only blanks precede a quote that opens an item, and they are dropped; a quote after
            // other characters is kept as plain text.
            item.clear();
            quoted = true;
        } else if (c == u',') {
            items.append(item.trimmed());
            item.clear();
        } else {
            item += c;
        }
    }
    items.append(item.trimmed());
    return items;
}

QString JsonValueText(const QJsonValue& value)
{
    // A JSON document needs an array or object at the top, so the value is wrapped in an array and
    // the two brackets are cut off again. The compact form matters, as it puts no blanks or line
    // breaks beside them.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace tavrin
