/*
 * Checks that moving an item to the trash puts it under a files folder and describes it in a
 * matching .trashinfo file under info. init empties the shared temporary folder and points
 * XDG_DATA_HOME into it before each test, so the tests must build whatever they need themselves.
 * They then call moveToRecycleBin, take the resulting place from its third argument, and read the
 * entry and its info file back from disk. The failure tests look at what is still there
 * afterwards, and the last test works on a second volume.
 */
#include "platform/recyclebin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using platform::homeTrashPath;
using platform::moveToRecycleBin;

namespace {

// Creates missing parent folders first, so callers can name deep paths. The file is closed when it
// goes out of scope, so the content is on disk before the caller goes on. A failing QVERIFY here
// leaves just this helper: the test is marked as failed but continues.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as empty, so callers have to compare with non-empty content
// to notice a missing one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes from the entry to the sibling info folder: files/site.css gives
// files/../info/site.css.trashinfo. The suffix is added to the full name, so the item's own
// extension stays.
QString infoFileOf(const QString& trashedPath)
{
    const QFileInfo item(trashedPath);
    return item.dir().filePath("../info/" + item.fileName() + ".trashinfo");
}

} // namespace

class TestRecycleBin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Runs before each test function and each data row. removeRecursively deletes the temporary
    // folder itself too, so it has to be made again before use.
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
    }

    void itemGoesToTheTrashWithItsInfo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QByteArray>("encodedName");
        QTest::newRow("file") << "report.pdf" << false << QByteArray("report.pdf");
        // The expected text is the UTF-8 form with percent escapes: ä becomes the two bytes
        // %C3%A4, the blank %20 and the percent sign itself %25.
        QTest::newRow("blanks, percent and umlaut")
            << "ä b%c.txt" << false << QByteArray("%C3%A4%20b%25c.txt");
        QTest::newRow("folder with contents") << "wwwroot" << true << QByteArray("wwwroot");
    }

    void itemGoesToTheTrashWithItsInfo()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QByteArray, encodedName);
        const QString original = m_dir.filePath("project/" + name);
        if (folder)
            writeFile(original + "/css/site.css", "body{}");
        else
            writeFile(original, "content");
        // DeletionDate has whole seconds. A move at 12:00:05.7 is noted as 12:00:05, which would
        // lie before an exact start time, hence the second of slack.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

        QString error;
        QString trashed;
        QVERIFY2(moveToRecycleBin(original, &error, &trashed), qPrintable(error));
        QVERIFY(!QFileInfo::exists(original));
        QCOMPARE(trashed, homeTrashPath() + "/files/" + name);
        QCOMPARE(readFile(folder ? trashed + "/css/site.css" : trashed),
                 QByteArray(folder ? "body{}" : "content"));

        const QByteArray info = readFile(infoFileOf(trashed));
        // The pattern is anchored at both ends and the dot does not match a line break, so an
        // additional line or a changed order of the two entries fails.
        const QRegularExpression shape(
            "^\\[Trash Info\\]\nPath=(.*)\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n$");
        const auto match = shape.match(QString::fromLatin1(info));
        QVERIFY2(match.hasMatch(), info.constData());
        // The slash is exempt from the encoding, so the folder separators must appear unescaped in
        // Path. The folder part is computed because the temporary folder's name differs from run
        // to run.
        QCOMPARE(match.captured(1).toLatin1(),
                 QFile::encodeName(m_dir.filePath("project")).toPercentEncoding("/") + "/" + encodedName);
        const QDateTime deleted = QDateTime::fromString(match.captured(2), Qt::ISODate);
        // The text carries no UTC offset, so Qt reads it as local time. A date written in UTC
        // would fail wherever local time differs from it.
        QVERIFY(deleted >= before && deleted <= QDateTime::currentDateTime().addSecs(1));
    }

    // Trashes a/site.css, b/site.css and c/site.css in turn. The first must keep its name; for the
    // later two the test asks just for distinct places, not for a certain naming scheme.
    void sameNamesGetUniqueEntries()
    {
        QStringList trashed;
        for (const QString& folder : QStringList{"a", "b", "c"}) {
            const QString original = m_dir.filePath(folder + "/site.css");
            writeFile(original, folder.toLatin1());
            QString error;
            QString place;
            QVERIFY2(moveToRecycleBin(original, &error, &place), qPrintable(error));
            trashed.append(place);
        }
        QCOMPARE(QFileInfo(trashed[0]).fileName(), QString("site.css"));
        QCOMPARE(QSet<QString>(trashed.begin(), trashed.end()).size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Recovers the source folder from the index, 0 to a and 2 to c. Content and info file
            // must both name that folder, which shows that no entry was overwritten or paired with
            // another's info.
            const QString folder = QString(QChar('a' + i));
            QCOMPARE(readFile(trashed[i]), folder.toLatin1());
            QVERIFY(readFile(infoFileOf(trashed[i])).contains("/" + folder.toLatin1() + "/site.css\n"));
        }
    }

    // Following the link would move target.txt instead, so the test checks both that the trashed
    // entry is a link and that the target still has its content.
    void symbolicLinkItselfIsMoved()
    {
        const QString target = m_dir.filePath("target.txt");
        writeFile(target, "kept");
        const QString link = m_dir.filePath("link.txt");
        QVERIFY(QFile::link(target, link));
        QString error;
        QString trashed;
        QVERIFY2(moveToRecycleBin(link, &error, &trashed), qPrintable(error));
        QVERIFY(QFileInfo(trashed).isSymLink());
        QCOMPARE(readFile(target), QByteArray("kept"));
    }

    void missingItemIsReported()
    {
        QString error;
        const QString missing = m_dir.filePath("nothing.txt");
        QVERIFY(!moveToRecycleBin(missing, &error));
        QVERIFY2(error.contains(missing), qPrintable(error));
        QVERIFY(!moveToRecycleBin(QString(), &error));
        QVERIFY(!error.isEmpty());
    }

    // A regular file takes the place of the files folder, so the trash cannot be set up. The item
    // must then stay where it was, and the error must name the trash.
    void unusableTrashKeepsTheItem()
    {
        writeFile(homeTrashPath() + "/files", "a file where the trash folder should be");
        const QString original = m_dir.filePath("keep.txt");
        writeFile(original, "precious");
        QString error;
        QVERIFY(!moveToRecycleBin(original, &error));
        QVERIFY2(error.contains(homeTrashPath()), qPrintable(error));
        QCOMPARE(readFile(original), QByteArray("precious"));
    }

    // The folder given as XDG_DATA_HOME is the one to be trashed here, which would mean moving the
    // trash into itself. The earlier move of x.txt provides an entry that must survive the
    // refusal.
    void trashFolderItselfIsRefused()
    {
        writeFile(m_dir.filePath("x.txt"), "x");
        QVERIFY(moveToRecycleBin(m_dir.filePath("x.txt")));
        QString error;
        QVERIFY(!moveToRecycleBin(m_dir.filePath("data"), &error));
        QVERIFY(QFileInfo(homeTrashPath() + "/files/x.txt").exists());
    }

    void otherVolumeUsesItsOwnTrash()
    {
        // /dev/shm is a volume of its own on most Linux systems.
        const QString volume = "/dev/shm";
        struct stat volumeInfo
        {
        };
        struct stat homeInfo
        {
        };
        // Differing device numbers prove a separate volume. If the temporary folder is on /dev/shm
        // as well, there is nothing to test and the case is skipped.
        if (::stat("/dev/shm", &volumeInfo) != 0 || ::access("/dev/shm", W_OK) != 0 ||
            ::stat(QFile::encodeName(m_dir.path()).constData(), &homeInfo) != 0 ||
            volumeInfo.st_dev == homeInfo.st_dev)
            QSKIP("no writable second volume at /dev/shm");
        const QString trash = volume + "/.Trash-" + QString::number(::getuid());
        // This folder lies outside the temporary one and may hold the user's own trashed files, so
        // it is removed at the end just when the test caused it to appear.
        const bool trashExisted = QFileInfo::exists(trash);
        QTemporaryDir folder(volume + "/tavrin-trash-test-XXXXXX");
        const QString original = folder.filePath("page.html");
        writeFile(original, "<p>");
        QString error;
        QString trashed;
        const bool moved = moveToRecycleBin(original, &error, &trashed);
        // The info is read and the traces removed before the first check, because a failing
        // QVERIFY returns at once and would leave the entries behind on the volume.
        const QByteArray info = readFile(infoFileOf(trashed));
        QFile::remove(trashed);
        QFile::remove(infoFileOf(trashed));
        if (!trashExisted)
            QDir(trash).removeRecursively();
        QVERIFY2(moved, qPrintable(error));
        QVERIFY(trashed.startsWith(trash + "/files/"));
        // On this volume Path is relative to the volume's top folder, not absolute as in the home
        // trash: the temporary folder's name followed by /page.html.
        const QString relative = QDir(volume).relativeFilePath(original);
        QVERIFY2(info.contains("\nPath=" + relative.toUtf8() + "\n"), info.constData());
    }
};

// Needs no display, as it creates just a core application. The class with Q_OBJECT is declared in
// a .cpp file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestRecycleBin)
#include "tst_recyclebin.moc"
