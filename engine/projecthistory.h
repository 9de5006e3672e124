#pragma once
// The history of a project file, kept with git in a repository of its own beside the file
// (".<file name>.history" in the project's folder), so that the history never mixes with a
// repository the user keeps in that folder. Only the project file is committed. git runs through the
// platform's process runner: argument lists, closed standard input, no terminal prompts, a time-out.

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace qelvo {

// A remote the history is exchanged with. The user name and password reach git
// only through its askpass program's environment: never in arguments, URLs,
// git's configuration or its trace output.
struct GitRemote
{
    QString url;
    QString userName;
    QString password;
};

// How far the local history and the remote's branch are apart after a fetch.
struct GitDistance
{
    int ahead = 0;  // local entries the remote lacks
    int behind = 0; // remote entries the local history lacks
};

struct HistoryEntry
{
    QString commitId;
    QString message;
    QString date; // yyyy-MM-dd HH:mm:ss, local time
    QString version;
};

class ProjectHistory
{
public:
    explicit ProjectHistory(QString projectFile);

    QString repositoryPath() const;
    // Commits the file as it is now. No change since the last entry gives no new entry.
    bool commit(const QString& projectName, QString* error);
    // Newest first, at most max entries; an empty list when there is no history yet.
    std::optional<QList<HistoryEntry>> entries(int max, QString* error) const;
    // Writes the file as it was in the given entry ("head": the last one) over the file.
    bool reset(const QString& commitId, QString* error) const;

    // Fetches the remote's branch of the same name and counts the entries apart.
    bool fetch(const GitRemote& remote, GitDistance* distance, QString* error);
    // Moves the history to the fetched remote entry when that only adds to it;
    // the file itself is written by reset("head").
    bool pull(const GitRemote& remote, QString* error);
    // Sends the local entries; refused by the remote when it holds others.
    bool push(const GitRemote& remote, QString* error);

private:
    bool run(const QStringList& arguments, QByteArray* output, int* exitCode, QString* error,
             const QMap<QString, QString>& environment = {}) const;
    bool runChecked(const QStringList& arguments, QByteArray* output, QString* error,
                    const QMap<QString, QString>& environment = {}) const;
    bool hasRepository() const;
    bool ensureRepository(QString* error);
    bool hasRevision(const QString& revision, QString* error, bool* found) const;
    bool currentBranch(QString* branch, QString* error) const;
    QMap<QString, QString> remoteEnvironment(const GitRemote& remote, QString* error) const;
    // The repository, its branch and git's environment for a remote call; with needsEntries
    // a history without entries is refused.
    bool prepareRemote(const GitRemote& remote, bool needsEntries, QString* branch,
                       QMap<QString, QString>* environment, QString* error);
    bool clearStaleLocks(QString* error) const;

    QString m_projectFile;
    QString m_folder;
    QString m_fileName;
};

} // namespace qelvo
