/*
 * Keeps the saved states of one project file in a hidden git repository beside it, by running the
 * git program. Commands go through run(), which adds the repository and fixed settings, or through
 * runChecked(), which also treats a non-zero exit code as failure. commit() records the file,
 * entries() lists the records and reset() writes one back to disk. For a remote, fetch() updates a
 * tracking ref and counts the distance, pull() builds on it to move the local branch, and push()
 * sends the branch out. Methods report failure by their return value and put the reason in *error.
 */
#include "projecthistory.h"

#include "lumformat.h"

#include "platform/processrunner.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qelvo {

namespace {

// Seconds each git run may take.
constexpr int timeoutSeconds = 60;

// Same layout as the --date format in entries(), so the time in a message and the time in the list
// read alike.
const QString dateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The processes that work on the given history: every git run of ours names the repository with
// --git-dir, and the children git starts inherit it as GIT_DIR.
QList<qint64> gitProcessesOn(const QString& repository)
{
    // Both texts must match the form run() gives to git, path included. If run() named the
    // repository differently, a working git would not be found here and its locks would look
    // stale.
    const QByteArray argument = QStringLiteral("--git-dir=%1").arg(repository).toLocal8Bit();
    const QByteArray variable = QStringLiteral("GIT_DIR=%1").arg(repository).toLocal8Bit();
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        // Under /proc the process directories are named by number; others, such as "self" or
        // "sys", do not convert and are passed over.
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        auto holds = [&](const char* file, const QByteArray& wanted) {
            QFile source(QStringLiteral("/proc/%1/%2").arg(entry, QLatin1String(file)));
            // Both files hold entries separated by NUL bytes. Whole entries are compared, so a
            // repository whose path merely begins with this one does not match.
            return source.open(QIODevice::ReadOnly) && source.readAll().split('\0').contains(wanted);
        };
        if (holds("cmdline", argument) || holds("environ", variable))
            found.append(pid);
    }
    return found;
}

} // namespace

// The path is split once: "/work/shop.prj" gives the folder "/work" and the name "shop.prj". The
// folder serves as git's work tree, which is why the bare name is enough as a path in the git
// commands.
ProjectHistory::ProjectHistory(QString projectFile) : m_projectFile(std::move(projectFile))
{
    const QFileInfo info(m_projectFile);
    m_folder = info.absolutePath();
    m_fileName = info.fileName();
}

// For "/work/shop.prj" this is "/work/.shop.prj.history". The file name is part of it, so two
// projects in one folder have separate histories.
QString ProjectHistory::repositoryPath() const
{
    return m_folder + QStringLiteral("/.") + m_fileName + QStringLiteral(".history");
}

// Git writes a HEAD file into a repository it sets up, so a bare directory of that name is not
// taken for a history.
bool ProjectHistory::hasRepository() const
{
    return QFileInfo::exists(repositoryPath() + QStringLiteral("/HEAD"));
}

// Returns true when git ran to its end, whatever its exit code: callers such as commit() and
// hasRevision() read a non-zero code as an answer. *output and *exitCode are set only in that
// case. *error is filled from git's error output on a non-zero code and is otherwise left as it
// was, so a caller that accepts such a code clears it.
bool ProjectHistory::run(const QStringList& arguments, QByteArray* output, int* exitCode, QString* error,
                         const QMap<QString, QString>& environment) const
{
    // These options must precede the subcommand. The identity lets commits work without a git
    // configuration of the user, signing is off so that no key is asked for, and autocrlf is off
    // so that line ends are stored as they are in the file.
    QStringList all{QStringLiteral("--git-dir=") + repositoryPath(),
                    QStringLiteral("--work-tree=") + m_folder,
                    QStringLiteral("-c"),
                    QStringLiteral("user.name=Tavrin"),
                    QStringLiteral("-c"),
                    QStringLiteral("user.email=tavrin@localhost"),
                    QStringLiteral("-c"),
                    QStringLiteral("commit.gpgsign=false"),
                    QStringLiteral("-c"),
                    QStringLiteral("core.autocrlf=false")};
    all += arguments;
    platform::ProcessRunner::Environment env = environment;
    // Without a terminal prompt git fails at once when it lacks credentials, instead of waiting
    // for input until the time limit.
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // Keeps git's messages in one language, whatever the user's locale.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    platform::ProcessRunner runner;
    const platform::ProcessResult result =
        runner.capture(QStringLiteral("git"), all, m_folder, timeoutSeconds * 1000, env);
    if (!result.started) {
        *error = QStringLiteral("git could not be started: %1").arg(result.errorText);
        return false;
    }
    if (result.timedOut) {
        *error = QStringLiteral("git did not finish within %1 seconds.").arg(timeoutSeconds);
        return false;
    }
    if (result.crashed || result.cancelled) {
        *error = QStringLiteral("git stopped unexpectedly: %1").arg(result.errorText);
        return false;
    }
    // The project file is UTF-8 text, so its bytes come back unchanged through the decoded output.
    *output = result.stdOut.toUtf8();
    *exitCode = result.exitCode;
    if (result.exitCode != 0)
        *error = result.stdErr.trimmed();
    return true;
}

// For commands where a non-zero code is a failure. The message is built from the first argument
// and git's error output; if git said nothing, the code stands in, as in "git add failed: exit
// code 128".
bool ProjectHistory::runChecked(const QStringList& arguments, QByteArray* output, QString* error,
                                const QMap<QString, QString>& environment) const
{
    int exitCode = 0;
    if (!run(arguments, output, &exitCode, error, environment))
        return false;
    if (exitCode != 0) {
        *error = QStringLiteral("git %1 failed: %2")
                     .arg(arguments.value(0),
                          error->isEmpty() ? QStringLiteral("exit code %1").arg(exitCode) : *error);
        return false;
    }
    return true;
}

bool ProjectHistory::clearStaleLocks(QString* error) const
{
    // A save killed while git ran leaves git's lock files behind, and git then refuses every later
    // commit. A lock is stale when no process works on this history any more.
    const QString repository = repositoryPath();
    QStringList locks;
    for (const QString& name : {QStringLiteral("index.lock"), QStringLiteral("HEAD.lock")}) {
        if (QFileInfo::exists(repository + u'/' + name))
            locks.append(repository + u'/' + name);
    }
    // Locks on branches and tracking refs lie at varying depth below refs, since a branch name may
    // contain slashes, hence the recursive search.
    QDirIterator refs(repository + QStringLiteral("/refs"), {QStringLiteral("*.lock")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (refs.hasNext())
        locks.append(refs.next());
    if (locks.isEmpty())
        return true;
    // The process search runs only once a lock was found, so the usual save does not walk through
    // /proc.
    const QList<qint64> running = gitProcessesOn(repository);
    if (!running.isEmpty()) {
        *error = QStringLiteral("The project history is in use by another git process (process %1); "
                                "\"%2\" was left in place.")
                     .arg(running.first())
                     .arg(locks.first());
        return false;
    }
    for (const QString& lock : locks) {
        // A failed removal matters only if the file is still there; a lock that vanished in the
        // meantime is as good as removed.
        if (!QFile::remove(lock) && QFileInfo::exists(lock)) {
            *error = QStringLiteral("The stale git lock \"%1\" cannot be removed.").arg(lock);
            return false;
        }
    }
    return true;
}

// Creates the repository on first use. One that exists is checked for leftover locks instead,
// which a new one cannot have. Methods that write to the history call this before their first git
// command.
bool ProjectHistory::ensureRepository(QString* error)
{
    if (hasRepository())
        return clearStaleLocks(error);
    QByteArray output;
    return runChecked({QStringLiteral("init"), QStringLiteral("--quiet")}, &output, error);
}

// Records the file's present content on disk as a new entry, so the project must be saved before
// this is called. Content equal to the last entry gives success without a new entry.
bool ProjectHistory::commit(const QString& projectName, QString* error)
{
    if (!ensureRepository(error))
        return false;
    QByteArray output;
    if (!runChecked({QStringLiteral("add"), QStringLiteral("--"), m_fileName}, &output, error))
        return false;
    int exitCode = 0;
    // Uses run() because the exit code is the answer: 0 means the staged file equals the last
    // entry, 1 means it differs. The file has to be staged first, since --cached compares the
    // index.
    if (!run({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--quiet"),
              QStringLiteral("--"), m_fileName},
             &output, &exitCode, error))
        return false;
    if (exitCode == 0)
        return true; // nothing changed since the last entry
    // The non-zero code made run() write to *error, though nothing failed.
    error->clear();
    // One time stamp for the message and the entry, so that the history list can tell them apart.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString date = QDateTime::fromSecsSinceEpoch(now).toString(dateFormat);
    // Git reads this as seconds since the epoch plus a zone. The seconds are already UTC, hence
    // +0000, while the message shows the same moment in local time.
    const QString stamp = QString::number(now) + QStringLiteral(" +0000");
    const QString message =
        QStringLiteral("Saved %1 (%2)").arg(projectName.isEmpty() ? m_fileName : projectName, date);
    // Naming the file after "--" keeps the commit to the project file, and --no-verify keeps the
    // user's commit hooks from stopping a save.
    return runChecked({QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("--no-verify"),
                       QStringLiteral("-m"), message, QStringLiteral("--"), m_fileName},
                      &output, error,
                      QMap<QString, QString>{{QStringLiteral("GIT_AUTHOR_DATE"), stamp},
                                             {QStringLiteral("GIT_COMMITTER_DATE"), stamp}});
}

// Lists at most max entries, newest first. A missing repository, one without commits or a max of 0
// or less gives an empty list; no value is returned only when git fails.
std::optional<QList<HistoryEntry>> ProjectHistory::entries(int max, QString* error) const
{
    QList<HistoryEntry> list;
    if (!hasRepository() || max <= 0)
        return list;
    QByteArray output;
    int exitCode = 0;
    // In a repository without commits HEAD names a branch that does not exist yet. The commands
    // below would fail on it, so this is asked first.
    if (!run({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
              QStringLiteral("HEAD")},
             &output, &exitCode, error))
        return std::nullopt;
    if (exitCode != 0) {
        error->clear();
        return list; // a repository without entries
    }
    if (!runChecked({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}, &output,
                    error))
        return std::nullopt;
    // The count covers the whole history, not just the max entries listed, so that an entry keeps
    // its number as the list is cut shorter or longer.
    const int total = output.trimmed().toInt();
    // Hash, date and subject are separated by the control character 0x1f and records end with
    // 0x1e, so spaces and punctuation in a message do not disturb the split. format-local turns
    // the UTC stamps back into local time.
    if (!runChecked({QStringLiteral("log"), QStringLiteral("-n"), QString::number(max),
                     QStringLiteral("--date=format-local:%Y-%m-%d %H:%M:%S"),
                     QStringLiteral("--pretty=format:%H%x1f%ad%x1f%s%x1e"), QStringLiteral("HEAD")},
                    &output, error))
        return std::nullopt;
    const QString text = QString::fromUtf8(output);
    int index = 0;
    for (const QString& record : text.split(QChar(0x1e), Qt::SkipEmptyParts)) {
        // Git puts a line break between records, which would otherwise stick to the front of the
        // next hash; trimming removes it.
        const QStringList parts = record.trimmed().split(QChar(0x1f));
        if (parts.size() != 3)
            continue;
        // Numbers count down from the newest: with 12 entries and a max of 3 the list shows 12, 11
        // and 10.
        list.append({parts[0], parts[2], parts[1], QString::number(total - index)});
        ++index;
    }
    return list;
}

// Writes the project file as it was in the given entry. Branch and index stay as they are, so the
// history keeps its later entries and the next commit() records the restored content as a new one.
bool ProjectHistory::reset(const QString& commitId, QString* error) const
{
    QString revision;
    if (commitId.compare(QStringLiteral("head"), Qt::CaseInsensitive) == 0) {
        revision = QStringLiteral("HEAD");
    } else {
        // Abbreviated hashes are accepted from four digits up: "abcd" passes, "abc" does not. The
        // check comes before any git run, so other revision names and option-like texts are
        // refused here.
        static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{4,64}$"));
        if (!hex.match(commitId).hasMatch()) {
            *error = QStringLiteral("'%1' is not an entry of the project history.").arg(commitId);
            return false;
        }
        revision = commitId;
    }
    if (!hasRepository()) {
        *error = QStringLiteral("%1 has no history.").arg(m_projectFile);
        return false;
    }
    QByteArray content;
    // The form "revision:path" prints the file as stored in that commit. The content is read
    // completely before the project file is touched, so a failed read leaves the file as it was.
    if (!runChecked({QStringLiteral("show"), revision + u':' + m_fileName}, &content, error)) {
        *error = QStringLiteral("The history entry %1 cannot be read: %2").arg(commitId, *error);
        return false;
    }
    return writeFileAtomically(m_projectFile, content, error);
}

// ---------------------------------------------------------------------------------------------------
// The remote

namespace {

const QString askPassName = QStringLiteral("askpass.sh");

// git asks for the user name and then the password; the answers come from the
// environment of that one git run.
const QByteArray askPassScript = "#!/bin/sh\n"
                                 "case \"$1\" in\n"
                                 "  [Uu]sername*) printf '%s\\n' \"$TAVRIN_GIT_USERNAME\" ;;\n"
                                 "  *) printf '%s\\n' \"$TAVRIN_GIT_PASSWORD\" ;;\n"
                                 "esac\n";

// The local copy of the remote's branch: "main" gives "refs/remotes/origin/main". fetch() writes
// it and pull() reads it.
QString trackingRef(const QString& branch)
{
    return QStringLiteral("refs/remotes/origin/") + branch;
}

} // namespace

// Writes the helper script into the repository directory, which must therefore exist, and returns
// the variables for a git run that talks to the remote. An empty map means failure; on success it
// has three entries even if name and password are empty.
QMap<QString, QString> ProjectHistory::remoteEnvironment(const GitRemote& remote, QString* error) const
{
    const QString script = repositoryPath() + u'/' + askPassName;
    QFile file(script);
    if (!file.exists() || file.size() != askPassScript.size()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(askPassScript) < 0) {
            *error = QStringLiteral("The credentials helper \"%1\" cannot be written.").arg(script);
            return {};
        }
        file.close();
    }
    // Git runs the script as a program, so it needs the execute right; group and others get no
    // rights.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {{QStringLiteral("GIT_ASKPASS"), script},
            {QStringLiteral("TAVRIN_GIT_USERNAME"), remote.userName},
            {QStringLiteral("TAVRIN_GIT_PASSWORD"), remote.password}};
}

// The return value says whether git could be asked, *found whether the revision exists. With
// "^{commit}" it must lead to a commit that is present in the repository.
bool ProjectHistory::hasRevision(const QString& revision, QString* error, bool* found) const
{
    QByteArray output;
    int exitCode = 0;
    if (!run({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
              revision + QStringLiteral("^{commit}")},
             &output, &exitCode, error))
        return false;
    error->clear();
    *found = exitCode == 0;
    return true;
}

// Reads the name HEAD points to, which also works before the first commit, when the branch does
// not exist yet. It fails if HEAD points straight at a commit.
bool ProjectHistory::currentBranch(QString* branch, QString* error) const
{
    QByteArray output;
    if (!runChecked({QStringLiteral("symbolic-ref"), QStringLiteral("--short"), QStringLiteral("HEAD")},
                    &output, error))
        return false;
    *branch = QString::fromUtf8(output).trimmed();
    return true;
}

// Common start of fetch() and push(). The order counts: the repository must exist before the
// branch is read and before the helper script is written into it. With needsEntries a history
// without commits is refused, since there is nothing to push; fetch() allows it, so that a fresh
// project can take over a remote history.
bool ProjectHistory::prepareRemote(const GitRemote& remote, bool needsEntries, QString* branch,
                                   QMap<QString, QString>* environment, QString* error)
{
    if (remote.url.trimmed().isEmpty()) {
        *error = QStringLiteral("No git remote is set for the project.");
        return false;
    }
    if (!ensureRepository(error))
        return false;
    if (needsEntries) {
        bool local = false;
        if (!hasRevision(QStringLiteral("HEAD"), error, &local))
            return false;
        if (!local) {
            *error = QStringLiteral("The project has no saved history to push yet.");
            return false;
        }
    }
    if (!currentBranch(branch, error))
        return false;
    *environment = remoteEnvironment(remote, error);
    return !environment->isEmpty();
}

// The remote's URL goes to git as an argument of its own after "--", so it is never
// read as an option; credentials written into it are the user's own choice of URL.
bool ProjectHistory::fetch(const GitRemote& remote, GitDistance* distance, QString* error)
{
    *distance = {};
    QString branch;
    QMap<QString, QString> environment;
    if (!prepareRemote(remote, false, &branch, &environment, error))
        return false;
    // An empty value clears git's list of credential helpers, so that the answers come from the
    // script and not from passwords stored elsewhere.
    const QString noHelper = QStringLiteral("credential.helper=");
    QByteArray output;
    // Asks whether the remote has the branch at all, because fetching a branch that does not exist
    // is an error to git, whereas here it is a normal state.
    if (!runChecked({QStringLiteral("-c"), noHelper, QStringLiteral("ls-remote"), QStringLiteral("--heads"),
                     QStringLiteral("--"), remote.url.trimmed(), QStringLiteral("refs/heads/") + branch},
                    &output, error, environment))
        return false;
    const QString tracking = trackingRef(branch);
    if (output.trimmed().isEmpty()) {
        // Nothing under that name in the remote yet: everything here is ahead.
        int exitCode = 0;
        // A tracking ref from an earlier fetch would still be counted below as the remote's state,
        // so it is deleted. It may well not exist, so the outcome is not looked at.
        run({QStringLiteral("update-ref"), QStringLiteral("-d"), tracking}, &output, &exitCode, error);
        error->clear();
    } else if (!runChecked({QStringLiteral("-c"), noHelper, QStringLiteral("fetch"),
                            QStringLiteral("--quiet"), QStringLiteral("--no-tags"), QStringLiteral("--"),
                            remote.url.trimmed(), QStringLiteral("+refs/heads/") + branch + u':' + tracking},
                           &output, error, environment)) {
        return false;
    }
    bool local = false;
    bool fetched = false;
    // From here on just local refs are compared; the remote is not contacted again.
    if (!hasRevision(QStringLiteral("HEAD"), error, &local) || !hasRevision(tracking, error, &fetched))
        return false;
    const auto count = [&](const QString& range, int* result) {
        if (!runChecked({QStringLiteral("rev-list"), QStringLiteral("--count"), range}, &output, error))
            return false;
        *result = output.trimmed().toInt();
        return true;
    };
    // The three dots select the commits that one side has and the other lacks. Git prints the two
    // counts, left side first: "2 3" means 2 entries ahead and 3 behind.
    if (local && fetched) {
        if (!runChecked({QStringLiteral("rev-list"), QStringLiteral("--left-right"),
                         QStringLiteral("--count"), QStringLiteral("HEAD...") + tracking},
                        &output, error))
            return false;
        const QList<QByteArray> parts = output.simplified().split(' ');
        distance->ahead = parts.value(0).toInt();
        distance->behind = parts.value(1).toInt();
        return true;
    }
    // With one side missing, the other side's whole history is the distance. If both are missing,
    // the distance stays 0 and 0.
    if (local)
        return count(QStringLiteral("HEAD"), &distance->ahead);
    if (fetched)
        return count(tracking, &distance->behind);
    return true;
}

// Takes over the remote's entries only if the local history has none of its own beyond them, so
// nothing needs merging. The project file on disk is not rewritten here; reset() with "head" does
// that.
bool ProjectHistory::pull(const GitRemote& remote, QString* error)
{
    GitDistance distance;
    if (!fetch(remote, &distance, error))
        return false;
    // Checked before the ahead count, so a history that is merely ahead gets this message and not
    // the one about changes on both sides.
    if (distance.behind == 0) {
        *error = QStringLiteral("The remote holds nothing new for the project.");
        return false;
    }
    if (distance.ahead > 0) {
        *error = QStringLiteral("The project was changed both here and in the remote (%1 and %2 entries); "
                                "its history cannot simply move forward.")
                     .arg(distance.ahead)
                     .arg(distance.behind);
        return false;
    }
    QString branch;
    if (!currentBranch(&branch, error))
        return false;
    QByteArray output;
    // Moves the branch to the fetched commit, or creates it if there were no local entries.
    // read-tree must come second: HEAD then leads to the new commit and the index is filled from
    // it. Otherwise the index would still describe the old state.
    return runChecked(
               {QStringLiteral("update-ref"), QStringLiteral("refs/heads/") + branch, trackingRef(branch)},
               &output, error) &&
           runChecked({QStringLiteral("read-tree"), QStringLiteral("HEAD")}, &output, error);
}

// Sends the local branch to the branch of the same name in the remote and creates it there if
// needed. The push is not forced, so a remote with entries missing here refuses it and git's
// message ends up in *error.
bool ProjectHistory::push(const GitRemote& remote, QString* error)
{
    QString branch;
    QMap<QString, QString> environment;
    if (!prepareRemote(remote, true, &branch, &environment, error))
        return false;
    QByteArray output;
    return runChecked({QStringLiteral("-c"), QStringLiteral("credential.helper="), QStringLiteral("push"),
                       QStringLiteral("--quiet"), QStringLiteral("--"), remote.url.trimmed(),
                       QStringLiteral("HEAD:refs/heads/") + branch},
                      &output, error, environment);
}

} // namespace qelvo
