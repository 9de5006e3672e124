/*
 * Keeps named secrets in the session's keyring or in a sealed JSON file, and settles which of the
 * two serves the process on first use. A file operation takes a mutex and a lock file, loads the
 * whole set and, when it changes something, seals the set again and replaces the file. The keyring
 * store posts its jobs to a worker thread and waits for the outcome; a value the keyring does not
 * accept goes to a file store it owns, which reads ask first. That worker thread must end while
 * the Qt application still exists, so choosing the keyring also registers its shutdown.
 */
#include "secretstore.h"

#include "crypto.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// strerror answers in the encoding of the locale, hence the conversion from local 8-bit text.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Binds the sealed file to its purpose, so no other sealed text of the
// program can be passed off as it.
const QByteArray fileContext("Tavrin secret store v1");

class FileSecretStore : public SecretStore
{
public:
    // The folder is made absolute once, so a later change of the working directory does not move
    // the store. Nothing on disk is touched here; the first operation creates the folder through
    // Lock.
    explicit FileSecretStore(const QString& folder)
        : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())),
          m_dataPath(m_folder + QLatin1String("/secrets.dat")),
          m_keyPath(m_folder + QLatin1String("/secrets.key"))
    {
    }

    std::optional<QString> read(const QString& name) override
    {
        // The mutex orders the threads that share this object, the lock file orders processes.
        // Both are held until the method returns or throws, so load() sees no half-finished
        // change.
        QMutexLocker guard(&m_mutex);
        Lock lock(*this);
        const QJsonObject secrets = load();
        const auto found = secrets.constFind(name);
        if (found == secrets.constEnd())
            return std::nullopt;
        // A stored empty text comes back as an empty string, which differs from the nullopt of an
        // unknown name.
        return found->toString();
    }

    // Load, change and save form one step under the lock; without it, two processes could load the
    // same set and the later save would drop the other's entry. If load() throws because the file
    // is unusable, nothing is written. Once that file has been renamed away, a repeated write
    // starts from an empty set.
    void write(const QString& name, const QString& value) override
    {
        QMutexLocker guard(&m_mutex);
        Lock lock(*this);
        QJsonObject secrets = load();
        secrets.insert(name, value);
        save(secrets);
    }

    bool remove(const QString& name) override
    {
        QMutexLocker guard(&m_mutex);
        Lock lock(*this);
        QJsonObject secrets = load();
        // An unknown name leaves the file as it is, without sealing it again.
        if (!secrets.contains(name))
            return false;
        secrets.remove(name);
        save(secrets);
        return true;
    }

    QString kind() const override { return QStringLiteral("file"); }

private:
    // Serialises the processes that read and write the file.
    class Lock
    {
    public:
        // Blocks until the lock is free, with no time limit. The lock sits on a file of its own
        // because save() replaces secrets.dat by a rename: a lock on the data file would stay with
        // the old file while another process locked the new one.
        explicit Lock(const FileSecretStore& store)
        {
            store.makeFolder();
            const QString path = store.m_folder + QLatin1String("/secrets.lock");
            // O_CLOEXEC keeps the descriptor out of programs started from here; an inherited copy
            // would hold the lock after this one is closed.
            m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (m_fd < 0)
                throw SecretStoreError(
                    QStringLiteral("The secret store lock file \"%1\" cannot be opened: %2")
                        .arg(path, systemError(errno))
                        .toStdString());
            // A signal can interrupt the wait, which is no failure, so EINTR tries again.
            while (::flock(m_fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    // errno is saved first because close may change it. The close is needed here
                    // since a constructor that throws gets no destructor call.
                    const int error = errno;
                    ::close(m_fd);
                    throw SecretStoreError(
                        QStringLiteral("The secret store lock file \"%1\" cannot be locked: %2")
                            .arg(path, systemError(error))
                            .toStdString());
                }
            }
        }
        // Closing the descriptor gives up the flock; the lock file itself stays for the next user.
        ~Lock() { ::close(m_fd); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        int m_fd = -1;
    };

    // Parent folders get the default permissions, only the last folder is limited to its owner.
    // The result of mkpath is not looked at, as a missing parent makes mkdir fail with the reason.
    // EEXIST is accepted because another process may create the folder between the check and the
    // call.
    void makeFolder() const
    {
        if (QFileInfo(m_folder).isDir())
            return;
        const QString parent = QFileInfo(m_folder).path();
        QDir().mkpath(parent);
        if (::mkdir(QFile::encodeName(m_folder).constData(), 0700) != 0 && errno != EEXIST)
            throw SecretStoreError(QStringLiteral("The secret store folder \"%1\" cannot be created: %2")
                                       .arg(m_folder, systemError(errno))
                                       .toStdString());
    }

    // The per-user key, made on first use. An existing key is never replaced:
    // the secrets sealed with it would be lost.
    QByteArray key() const
    {
        // Callers hold the lock, so two processes cannot both find the key missing and make
        // different ones.
        QFile file(m_keyPath);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray key = file.readAll();
            if (key.size() != Crypto::KeySize)
                throw SecretStoreError(
                    QStringLiteral("The secret store key file \"%1\" is damaged (wrong size). "
                                   "Restore it or remove it together with \"%2\".")
                        .arg(m_keyPath, m_dataPath)
                        .toStdString());
            return key;
        }
        // A key file that exists but does not open is an error; treating it as missing would lead
        // to a new key over the old one.
        if (file.exists())
            throw SecretStoreError(QStringLiteral("The secret store key file \"%1\" cannot be read: %2")
                                       .arg(m_keyPath, file.errorString())
                                       .toStdString());
        QByteArray key = Crypto::randomKey();
        const QString temporary = m_keyPath + QLatin1String(".new");
        // The key is written to a side file, flushed with fsync and only then renamed, so
        // secrets.key appears complete or not at all. O_TRUNC clears what an interrupted attempt
        // may have left in the side file.
        const int fd =
            ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // A short write counts as a failure too, since a partial key would later be rejected for
        // its size.
        bool written =
            fd >= 0 && ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        written = written && ::rename(QFile::encodeName(temporary).constData(),
                                      QFile::encodeName(m_keyPath).constData()) == 0;
        if (!written) {
            ::unlink(QFile::encodeName(temporary).constData());
            throw SecretStoreError(QStringLiteral("The secret store key file \"%1\" cannot be written: %2")
                                       .arg(m_keyPath, systemError(error))
                                       .toStdString());
        }
        return key;
    }

    // Returns the whole set of secrets, with a missing file standing for an empty one. A file that
    // cannot be opened stays where it is, as its contents may be fine; one that opens but cannot
    // be used is renamed by setAside().
    QJsonObject load() const
    {
        QFile file(m_dataPath);
        if (!file.open(QIODevice::ReadOnly)) {
            if (!file.exists())
                return {};
            throw SecretStoreError(QStringLiteral("The secret store file \"%1\" cannot be read: %2")
                                       .arg(m_dataPath, file.errorString())
                                       .toStdString());
        }
        const QString text = QString::fromLatin1(file.readAll());
        file.close();
        const QFileInfo keyFile(m_keyPath);
        // This check has to come before key(), which would otherwise create a fresh key that
        // cannot open the existing file.
        if (!keyFile.exists())
            setAside(QStringLiteral("its key file \"%1\" is missing").arg(m_keyPath));
        const auto plain = Crypto::openText(text, key(), fileContext);
        if (!plain)
            setAside(QStringLiteral("it does not open with the key in \"%1\"").arg(m_keyPath));
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(*plain, &parseError);
        // A parse error leaves a null document, so this one test covers broken JSON as well as
        // JSON whose top level is not an object.
        if (!document.isObject())
            setAside(QStringLiteral("its contents are not readable"));
        return document.object();
    }

    // Renames the data file and throws in either case. Since it does not return, load() can use
    // the unsealed text right after its check. The key file is left alone, and the next load()
    // finds no data file and starts empty.
    [[noreturn]] void setAside(const QString& problem) const
    {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = m_dataPath + QLatin1String(".damaged-") + stamp;
        // The stamp is only exact to the second. If its name is taken, the suffixes -2, -3 and so
        // on are tried, so an earlier damaged file is not overwritten.
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = m_dataPath + QLatin1String(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
        if (::rename(QFile::encodeName(m_dataPath).constData(), QFile::encodeName(aside).constData()) != 0)
            throw SecretStoreError(
                QStringLiteral("The secret store file \"%1\" cannot be used (%2) and could not "
                               "be renamed to \"%3\": %4")
                    .arg(m_dataPath, problem, aside, systemError(errno))
                    .toStdString());
        throw SecretStoreError(
            QStringLiteral("The secret store file \"%1\" cannot be used (%2). It was renamed to "
                           "\"%3\"; the saved passwords must be entered again.")
                .arg(m_dataPath, problem, aside)
                .toStdString());
    }

    // Seals the complete set, so callers must pass everything that is to survive, not just the
    // changed entry. The first save also creates the key, through key().
    void save(const QJsonObject& secrets) const
    {
        const QByteArray text =
            Crypto::sealToText(QJsonDocument(secrets).toJson(QJsonDocument::Compact), key(), fileContext)
                .toLatin1();
        // QSaveFile writes to a temporary file and renames it on commit, so a failure at any step
        // leaves the previous secrets in place. The permissions are narrowed before the sealed
        // text is written.
        QSaveFile file(m_dataPath);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
            file.write(text) != text.size() || !file.commit()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throw SecretStoreError(QStringLiteral("The secret store file \"%1\" cannot be written: %2")
                                       .arg(m_dataPath, reason)
                                       .toStdString());
        }
    }

    QMutex m_mutex;
    QString m_folder;
    QString m_dataPath;
    QString m_keyPath;
};

// QtKeychain works through signals, so its jobs run on a thread of their own
// with an event loop; callers wait for each job with a time limit instead of
// spinning an event loop of their own (which would run the GUI's handlers
// in the middle of a command).
class KeyringSecretStore : public SecretStore
{
public:
    // Generous: the keyring may ask the user to unlock it.
    static constexpr int operationTimeoutMs = 60000;

    // The context object is moved to the worker thread so that calls queued to it run there. It is
    // freed by deleteLater when the thread finishes.
    explicit KeyringSecretStore(std::unique_ptr<SecretStore> fallback)
        : m_fallback(std::move(fallback)), m_context(new QObject)
    {
        m_thread.setObjectName(QStringLiteral("keyring"));
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }

    ~KeyringSecretStore() override { stop(); }

    // May run twice, from the application's post routine and again from the destructor; on a
    // finished thread both calls return at once. run() must not be called afterwards, because the
    // context object is gone.
    void stop()
    {
        m_thread.quit();
        m_thread.wait();
    }

    // Starts as an error, so an outcome that was not filled in cannot pass for success. The text
    // is set only by a successful read.
    struct Outcome
    {
        QKeychain::Error error = QKeychain::OtherError;
        QString errorText;
        QString text;
    };

    enum class Operation
    {
        Read,
        Write,
        Delete
    };

    // The outcome, or none when the keyring did not answer in time.
    std::optional<Outcome> run(Operation operation, const QString& name, const QString& value, int timeoutMs)
    {
        // The job is not cancelled when the wait runs out, so the promise is shared: it stays
        // alive for a late answer that nobody collects. For the same reason a write reported as
        // timed out may still reach the keyring later. Do not call run() on the worker thread,
        // which would block the very loop that has to start the job.
        auto promise = std::make_shared<std::promise<Outcome>>();
        std::future<Outcome> future = promise->get_future();
        QMetaObject::invokeMethod(
            m_context,
            [operation, name, value, promise] {
                QKeychain::Job* job = nullptr;
                const QString service = QStringLiteral("Tavrin");
                switch (operation) {
                case Operation::Read:
                    job = new QKeychain::ReadPasswordJob(service);
                    break;
                case Operation::Write: {
                    auto* write = new QKeychain::WritePasswordJob(service);
                    write->setTextData(value);
                    job = write;
                    break;
                }
                case Operation::Delete:
                    job = new QKeychain::DeletePasswordJob(service);
                    break;
                }
                job->setAutoDelete(true);
                job->setKey(name);
                // The handler runs on the worker thread and copies the results out, as the job
                // deletes itself after finishing.
                QObject::connect(job, &QKeychain::Job::finished, [operation, promise](QKeychain::Job* done) {
                    Outcome outcome;
                    outcome.error = done->error();
                    outcome.errorText = done->errorString();
                    if (operation == Operation::Read && outcome.error == QKeychain::NoError)
                        outcome.text = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
                    promise->set_value(outcome);
                });
                job->start();
            },
            Qt::QueuedConnection);
        if (future.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }

    // A keyring that does not answer, is locked without a way to ask the user,
    // or fails in any other way leaves the secret to the encrypted file. A copy
    // in the file is always the newer one (a successful keyring write removes
    // it), so reads look there first.
    std::optional<QString> read(const QString& name) override
    {
        if (auto value = m_fallback->read(name))
            return value;
        // An error or a timeout is reported like a missing entry, whereas an exception from the
        // file store passes through to the caller.
        const auto outcome = run(Operation::Read, name, {}, operationTimeoutMs);
        if (outcome && outcome->error == QKeychain::NoError)
            return outcome->text;
        return std::nullopt;
    }

    void write(const QString& name, const QString& value) override
    {
        const auto outcome = run(Operation::Write, name, value, operationTimeoutMs);
        if (outcome && outcome->error == QKeychain::NoError)
            m_fallback->remove(name); // no older copy may outlive the new value
        else
            m_fallback->write(name, value);
    }

    // Can wait for two jobs, so up to 2 x 60000 ms, or two minutes. If the keyring's lookup fails
    // or times out, only the file is cleared. If its deletion fails, the exception comes before
    // the file is touched.
    bool remove(const QString& name) override
    {
        bool removed = false;
        const auto found = run(Operation::Read, name, {}, operationTimeoutMs);
        if (found && found->error == QKeychain::NoError) {
            const auto outcome = run(Operation::Delete, name, {}, operationTimeoutMs);
            if (!outcome || outcome->error != QKeychain::NoError)
                throw SecretStoreError(
                    QStringLiteral("The system keyring could not remove \"%1\"%2")
                        .arg(name, outcome ? QStringLiteral(": ") + outcome->errorText : QStringLiteral("."))
                        .toStdString());
            removed = true;
        }
        // The file store must stand first: with the operands swapped, a removal from the keyring
        // would short-circuit the expression and leave the file's copy, which read() would then
        // return.
        return m_fallback->remove(name) || removed;
    }

    QString kind() const override { return QStringLiteral("keyring"); }

private:
    std::unique_ptr<SecretStore> m_fallback;
    QThread m_thread;
    QObject* m_context; // lives on m_thread and ends with it
};

// Tests only for signs of a bus, a set address or a socket in the runtime folder, without
// connecting. It spares sessions without a bus the wait for the probe.
bool sessionBusExists()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QLatin1String("/bus"));
}

// A post routine is a plain function without arguments, so the chosen store has to be reachable
// through a global.
KeyringSecretStore* keyringToStop = nullptr;

void stopKeyring()
{
    if (keyringToStop)
        keyringToStop->stop();
}

// The keyring needs an application object, because its shutdown hangs on the application's post
// routines. Without one the file store is chosen.
std::unique_ptr<SecretStore> chooseStore()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative XDG_DATA_HOME is ignored, which gives ~/.local/share/Tavrin.
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QLatin1String("/.local/share");
    const QString fileFolder = data + QLatin1String("/Tavrin");
    if (qEnvironmentVariable("TAVRIN_SECRET_STORE") != QLatin1String("file") &&
        QCoreApplication::instance() && sessionBusExists()) {
        auto keyring = std::make_unique<KeyringSecretStore>(SecretStore::openFileStore(fileFolder));
        // A lookup of a name that is never stored tells whether a keyring runs
        // and answers; anything else (no service, locked, slow) falls back.
        const auto probe =
            keyring->run(KeyringSecretStore::Operation::Read, QStringLiteral("keyring-probe"), {}, 3000);
        // EntryNotFound is as good as success here: the keyring had to answer to say so. With any
        // other error the keyring object is destroyed at the end of the block, which stops its
        // thread.
        if (probe && (probe->error == QKeychain::NoError || probe->error == QKeychain::EntryNotFound)) {
            // The thread must end while Qt is still there, before static objects go.
            keyringToStop = keyring.get();
            qAddPostRoutine(stopKeyring);
            return keyring;
        }
        if (!probe) {
            // Its job may still finish, so the object must outlive it.
            static KeyringSecretStore* const abandoned = keyring.release();
            Q_UNUSED(abandoned);
        }
    }
    return SecretStore::openFileStore(fileFolder);
}

} // namespace

SecretStore::~SecretStore() = default;

// The choice is made on the first call and holds for the rest of the process. A first call before
// the application object exists therefore settles on the file store.
SecretStore& SecretStore::instance()
{
    static const std::unique_ptr<SecretStore> store = chooseStore();
    return *store;
}

std::unique_ptr<SecretStore> SecretStore::openFileStore(const QString& folder)
{
    return std::make_unique<FileSecretStore>(folder);
}

} // namespace platform
