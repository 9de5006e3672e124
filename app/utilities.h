#pragma once
// Small routines that every area of the main window uses: conversions, version
// numbers, text and path helpers, the hidden command runner and the Internet gate.

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace platform {
class ProcessRunner;
}

namespace tavrin {

// The program's title: the main window's caption and the caption of every
// message box that names none of its own.
inline constexpr const char* ApplicationTitle = "Tavrin 2023";

// True when this process is a 32-bit program running on a 64-bit system.
bool IsWindows64();

// A string value of the registry store under HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER; empty when the key or value is missing or unreadable.
QString ReadHKLMString(const QString& keyPath, const QString& valueName);
QString ReadHKCUString(const QString& keyPath, const QString& valueName);

// The same integer (where field sizes are shown).
int IdentityInt(int value);

// The full name of an existing file with every level as it is stored on disk;
// a name holding a double backslash, "*" or "?", or naming no existing file,
// comes back unchanged.
QString GetLongFileName(const QString& fileName);

// %NAME% replaced by the environment variable's value; unknown names stay as written.
QString ExpandEnvironmentStrings(const QString& text);

// The file version a library carries in its version section (the section
// named after the library: libOrlenta.so has ".orlenta_version", holding
// "FileVersion=a.b.c.d"). The outputs stay untouched when the file has none.
void GetFileVersion(const QString& fileName, int& major, int& minor, int& release, int& build);

// Searches the files below a folder whose names match the filters for a text
// (case-insensitive); OnFound runs for every file that holds it and may Stop
// the search.
class FileGrep
{
public:
    QString Folder;
    QStringList NameFilters; // empty: every file
    QString Text;
    std::function<void(FileGrep& grep, const QString& file)> OnFound;

    // The number of files found before the search ended.
    int Execute();
    void Stop() { m_stopped = true; }

private:
    bool m_stopped = false;
};

// a × 1000000 + b × 10000 + c × 100 + d.
int MakeVersionInt(int a, int b, int c, int d);
// "8.0.0" → 8000000; the leading dotted numbers only; no number → 0.
int VersionToInt(const QString& text);

QString BoolToText(bool value);
// "True" in any case → true; an integer text → true unless it is exactly "0"; else false.
bool TextToBool(const QString& text);
bool IsFloatText(const QString& text);
bool IsInt64Text(const QString& text);
// The value of the longest prefix that reads as an integer; 0 when none.
int LeadingInt(const QString& text);

// The part after the first start marker up to the first end marker after it
// (markers found ignoring case); empty when the start marker is missing.
QString ExtractBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       bool includeMarkers);

// The whole file as UTF-8 with line breaks made CR LF; empty when unreadable.
QString ReadUtf8TextFile(const QString& fileName);

// One JSON value as compact text (a JSON object written member by member keeps its order).
QString JsonValueText(const QJsonValue& value);

int ScaleByScreenDpi(int size);
// Scales a widget's point-sized font for the screen's pixel density.
void ScaleFontByScreenDpi(QWidget* widget);

// True for a drive-absolute path ("C:\", also after "\\.\") or a UNC path.
bool IsWindowsPath(const QString& path);
// Trims and unquotes the path, turns "/" and "//" (not after ":") into the
// delimiter ("\" for Windows paths), collapses doubled backslashes of other
// paths and ends a non-empty result with exactly one delimiter.
QString CleanPath(const QString& path, const QString& delimiter);

// Formats a message the way the message box does: %s %d %u %x %X %f %g %e with
// optional "-", width and ".precision"; "%%" is a percent sign. Without any
// argument the text is returned as it stands (a lone "%" stays). Throws
// FormatError when the specifiers do not match the arguments.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
QString FormatText(const QString& format, const QVariantList& arguments);

// The name under which the project holds a table: the engine's lookup by name
// is tried with the name unchanged, in lower case and in upper case; the first
// hit's own name, or the name unchanged when none hits. The lookup gives the
// found table's TblName, nullopt on a miss.
QString GetProjectTableName(const QString& name,
                            const std::function<std::optional<QString>(const QString&)>& tableItemName);

// Result of a command run to its end.
struct CommandOutput
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QString output; // standard output followed by standard error
};

// Runs a program hidden with an argument list (never a shell string), its
// standard input closed, in the given folder, and returns all it wrote. A
// program that cannot be started gives an empty output and started false; one
// that runs past the time-out is ended (timedOut true). environment is set on
// top of the program's for this child only.
CommandOutput RunCommandCapture(platform::ProcessRunner& runner, const QString& program,
                                const QStringList& arguments, const QString& folder,
                                std::chrono::milliseconds timeout = std::chrono::seconds(60),
                                const QMap<QString, QString>& environment = {});

// The same without the busy cursor, for any thread: each line of output ends in
// a line break, and setting cancel ends the program with its process group.
CommandOutput CaptureCommandOutput(platform::ProcessRunner& runner, const QString& program,
                                   const QStringList& arguments, const QString& folder,
                                   std::chrono::milliseconds timeout, const std::atomic_bool* cancel,
                                   const QMap<QString, QString>& environment = {});

// Items separated by commas only; an item in double quotes may hold commas (a doubled quote stands for
// one); items are trimmed.
QStringList CommaTextToList(const QString& text);

} // namespace tavrin
