#pragma once
// Clearing what earlier generations wrote into a project folder. The template
// lists every file it writes in the folder's generation log, one absolute path
// a line; only those files go, and only when they really lie inside the
// folder, so files the user added and anything outside stay.

#include <QString>
#include <QStringList>

namespace tavrin {

// The generation log's file name in the project folder.
inline constexpr const char* GenerationLogName = "Tavrin.log";

// True when path, an absolute path, names an entry strictly inside folder:
// ".." resolved, the folders on its way resolved through their links, letter
// case kept. The last part may itself be a link: it is the link that counts.
bool liesInsideFolder(const QString& folder, const QString& path);

// Deletes (or moves to the recycle bin) every file the log lists inside the
// folder and takes its line out of the log, with the blank lines; any other
// line stays. The log is written back in the encoding it was read in (its
// byte order mark, else UTF-8). A missing folder or log changes nothing.
// False, with the reason, when the log cannot be read or written.
bool ClearOutputFolder(const QString& folder, bool toRecycleBin, QString* errorText = nullptr);

// Removes the folders of editor and file-manager assets under wwwroot (never
// through a link: a linked folder loses its link, not its target). Failures
// are ignored.
void removeAssetFolders(const QString& folder, bool toRecycleBin);

// The three asset folders, relative to the project folder.
QStringList assetFolders();

} // namespace tavrin
