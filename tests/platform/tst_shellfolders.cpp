/*
 * Checks shellFolderPath by pointing the environment variables at folders below a temporary one
 * and comparing the returned path. init rebuilds that tree and sets the variables before each case
 * and data row. The folders case then adds a user-dirs.dirs file if its row has one, while the
 * last case blocks a folder to provoke an error.
 */
#include "platform/shellfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::ShellFolder;
using platform::shellFolderPath;

class TestShellFolders : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        // A home and configuration folder of this test's own for every case.
        QDir(m_dir.path()).removeRecursively();
        // Only home and config are made here. The data folder and the user's folders stay absent,
        // so a case passes only if shellFolderPath creates them.
        QDir().mkpath(m_dir.filePath("home"));
        QDir().mkpath(m_dir.filePath("config"));
        qputenv("HOME", QFile::encodeName(m_dir.filePath("home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
    }

    void folders_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("userDirs"); // contents of user-dirs.dirs; empty: no file
        QTest::addColumn<QString>("expected"); // below the test folder
        const int documents = int(ShellFolder::Documents);
        const int downloads = int(ShellFolder::Downloads);
        QTest::newRow("documents, no user-dirs") << documents << ""
                                                 << "home/Documents";
        QTest::newRow("documents, renamed") << documents << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                            << "home/Dokumente";
        QTest::newRow("downloads, no user-dirs") << downloads << ""
                                                 << "home/Downloads";
        // The documents line comes first, so the lookup has to pick its entry by key and not take
        // the first one.
        QTest::newRow("downloads, renamed")
            << downloads << "XDG_DOCUMENTS_DIR=\"$HOME/D\"\nXDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n"
            << "home/Herunterladen";
        QTest::newRow("roaming application data") << int(ShellFolder::RoamingAppData) << ""
                                                  << "data";
    }

    void folders()
    {
        QFETCH(int, folder);
        QFETCH(QString, userDirs);
        QFETCH(QString, expected);
        if (!userDirs.isEmpty()) {
            // The file object ends with this block, which flushes and closes it before
            // shellFolderPath reads the file.
            QFile file(m_dir.filePath("config/user-dirs.dirs"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs.toUtf8());
        }
        QString error;
        const QString path = shellFolderPath(ShellFolder(folder), &error);
        QCOMPARE(path, QDir::cleanPath(m_dir.filePath(expected)));
        QVERIFY(error.isEmpty());
        // Nothing in the test made this folder, so its existence shows that the call did.
        QVERIFY(QFileInfo(path).isDir());
    }

    void uncreatableFolderIsReported()
    {
        // XDG_DATA_HOME names this very path, so the folder cannot be created and the error has to
        // mention it.
        QFile blocker(m_dir.filePath("data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QString error;
        QVERIFY(shellFolderPath(ShellFolder::RoamingAppData, &error).isEmpty());
        QVERIFY2(error.contains(m_dir.filePath("data")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestShellFolders)
#include "tst_shellfolders.moc"
