/*
 * Checks a store for secrets that keeps its data in secrets.dat and a separate key in secrets.key.
 * Apart from the shared instance, the tests open file stores on a folder that init deletes, so the
 * store has to create folder and key itself. They reopen the folder to show that values persist,
 * look at raw bytes and permissions, and damage either file to see what is kept. Damaged data is
 * set aside and the store goes on, while a damaged key stops it.
 */
#include "platform/secretstore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using platform::SecretStore;
using platform::SecretStoreError;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates what is there but creates no folders, so a store must have made the folder before.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Gives the permission bits alone, without the file type. A path that cannot be examined gives -1,
// which equals no mode, so a missing file fails the comparison.
int modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Opening a store does not report damage, so a read is needed to bring it out. Empty text means
// that nothing was thrown; exceptions of other types pass through.
QString errorOf(SecretStore& store)
{
    try {
        store.read("any");
    } catch (const SecretStoreError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class TestSecretStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // A subfolder of the temporary one, so that it can be missing at the start and its permissions
    // are those the store gave it.
    QString folder() const { return m_dir.filePath("Tavrin"); }

private slots:
    void init() { QDir(folder()).removeRecursively(); }

    void instanceFallsBackToTheFile()
    {
        // Set before the instance is asked for, as the choice of store depends on it.
        qputenv("TAVRIN_SECRET_STORE", "file");
        SecretStore& store = SecretStore::instance();
        QCOMPARE(store.kind(), QString("file"));
        store.write("probe", "value");
        const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + "/Tavrin/secrets.dat";
        QVERIFY2(QFile::exists(expected), qPrintable(expected));
        // This store lies outside the test's own folder, so init does not clear it and the entry
        // has to be removed here.
        QVERIFY(store.remove("probe"));
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("database password") << "Database/demo.lum/Password"
                                           << "p@ss word";
        QTest::newRow("empty value") << "GitPassword"
                                     << "";
        QTest::newRow("non-ASCII") << "Schlüssel" << QString::fromUtf8("gehe\xc3\xafm \xf0\x9f\x94\x91");
        QTest::newRow("quotes and braces") << "{\"x\"}"
                                           << "\"}\\n{";
    }

    void valuesRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        {
            auto store = SecretStore::openFileStore(folder());
            QVERIFY(!store->read(name));
            store->write(name, value);
            store->write("other", "x");
        }
        auto store = SecretStore::openFileStore(folder());
        const auto read = store->read(name);
        // The value may be empty, so presence is checked on the optional itself and not on its
        // text.
        QVERIFY(read);
        QCOMPARE(*read, value);
        QVERIFY(store->remove(name));
        QVERIFY(!store->read(name));
        QVERIFY(!store->remove(name));
        // Removing one secret rewrites a shared file; the other entry must come through that
        // unchanged.
        QCOMPARE(*store->read("other"), QString("x"));
    }

    void filesHoldNothingInTheClear()
    {
        auto store = SecretStore::openFileStore(folder());
        // The name is written twice with different values that share the part SecretValue, so the
        // search below covers the current value and a leftover of the earlier one.
        store->write("ProxyPassword", "VerySecretValue");
        store->write("ProxyPassword", "AnotherSecretValue");
        const QByteArray data = readFile(folder() + "/secrets.dat");
        QVERIFY(data.startsWith("v1:"));
        for (const QByteArray& clear : {QByteArray("SecretValue"), QByteArray("ProxyPassword")}) {
            QVERIFY(!data.contains(clear));
            // Skips the three characters of v1: and decodes the rest, since text that is merely
            // Base64-encoded would pass the check on the raw file.
            QVERIFY(!QByteArray::fromBase64(data.mid(3)).contains(clear));
        }
        QCOMPARE(readFile(folder() + "/secrets.key").size(), 32);
        QCOMPARE(modeOf(folder() + "/secrets.key"), 0600);
        QCOMPARE(modeOf(folder() + "/secrets.dat"), 0600);
        QCOMPARE(modeOf(folder()), 0700);
        QVERIFY(!store->read("proxypassword")); // names are exact
    }

    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("other key") << "key";
        QTest::newRow("key missing") << "nokey";
        QTest::newRow("garbage") << "garbage";
    }

    // Each row spoils either the data or the key, then opens a new store. In each case the data
    // file must be moved aside with its bytes unchanged, and the store must accept new secrets
    // afterwards.
    void damagedFileIsSetAside()
    {
        QFETCH(QString, damage);
        const QString data = folder() + "/secrets.dat";
        const QString key = folder() + "/secrets.key";
        SecretStore::openFileStore(folder())->write("name", "value");
        QByteArray content = readFile(data);
        if (damage == "truncate")
            writeFile(data, content.left(content.size() / 2));
        else if (damage == "key")
            writeFile(key, QByteArray(32, 'k'));
        else if (damage == "nokey")
            QFile::remove(key);
        else
            writeFile(data, "not sealed");
        // Read again after the damage, because the copy must match the file as the store found it,
        // not as it was first written.
        content = readFile(data);

        auto store = SecretStore::openFileStore(folder());
        const QString message = errorOf(*store);
        QVERIFY2(message.contains(data), qPrintable(message));
        const QStringList aside = QDir(folder()).entryList({"secrets.dat.damaged-*"});
        QCOMPARE(aside.size(), 1);
        QVERIFY2(message.contains(folder() + "/" + aside.first()), qPrintable(message));
        // The error may name files but must not reveal the stored secret.
        QVERIFY(!message.contains("value"));
        QCOMPARE(readFile(folder() + "/" + aside.first()), content);
        store->write("fresh", "start");
        QCOMPARE(*store->read("fresh"), QString("start"));
    }

    // A key of 5 bytes instead of 32 is an error for reading and writing alike. Putting a new key
    // in its place would make the existing secrets.dat unreadable for good, so both files must
    // stay where they are.
    void damagedKeyIsNeverReplaced()
    {
        SecretStore::openFileStore(folder())->write("name", "value");
        const QString key = folder() + "/secrets.key";
        writeFile(key, "short");
        auto store = SecretStore::openFileStore(folder());
        const QString message = errorOf(*store);
        QVERIFY2(message.contains(key), qPrintable(message));
        QVERIFY_THROWS_EXCEPTION(SecretStoreError, store->write("x", "y"));
        QCOMPARE(readFile(key), QByteArray("short"));
        QVERIFY(QFile::exists(folder() + "/secrets.dat"));
    }

    // The folder does not exist when the two writers start, so they also compete to create the
    // key. If each kept its own, one could not read the other's data and its 40 secrets would be
    // missing at the end.
    void twoProcessesLoseNoSecret()
    {
        QProcess writers[2];
        for (int i = 0; i < 2; ++i) {
            writers[i].setProcessChannelMode(QProcess::ForwardedChannels);
            writers[i].start(PLATFORM_HELPER, {"secret-write", folder(), QString("p%1_").arg(i), "40"});
        }
        // No bound of our own: the writers' pace is the machine's load, and a
        // writer that hangs is caught by the test runner's limit.
        for (QProcess& writer : writers) {
            QVERIFY(writer.waitForFinished(-1));
            QCOMPARE(writer.exitCode(), 0);
        }
        auto store = SecretStore::openFileStore(folder());
        for (int p = 0; p < 2; ++p) {
            // Each secret holds its own index as text. The word missing stands in for an absent
            // one, so the failure message shows which kind of loss it was.
            for (int i = 0; i < 40; ++i)
                QCOMPARE(store->read(QString("p%1_%2").arg(p).arg(i)).value_or("missing"),
                         QString::number(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
