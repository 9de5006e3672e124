// Clearing a project folder by its generation log, on real files, links and trash.

#include "generation/folderclearing.h"
#include "platform/recyclebin.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;

namespace {

// Creates the parent folders first, so a test can write a nested path such as Views/List.cshtml in
// one call. Truncate replaces earlier content. The result is false when the file cannot be opened
// or takes fewer bytes than given. The file closes on return, so the code under test finds it
// complete.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A missing or unreadable file gives the same empty array as an empty file, so a comparison with
// QByteArray() does not tell these cases apart.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests work on two sibling folders, Site as the project and outside for what has to survive.
// Qt Test calls init() before each test function and each data row, so a test may leave links,
// logs and deleted files behind without disturbing the next one.
class TestFolderClearing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void liesInside_data();
    void liesInside();
    void clearsOnlyListedFilesInside();
    void logEncodingRoundTrips_data();
    void logEncodingRoundTrips();
    void missingFolderOrLogChangesNothing();
    void trashKeepsTheFiles();
    void assetFoldersWithoutFollowingLinks();

private:
    // Assigning a new object in init() destroys the previous one, and QTemporaryDir then removes
    // its folder with everything the last test left there.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_project; // canonical, with a trailing slash
    // Canonical and with a trailing slash like m_project, so file names are appended directly.
    // What lies here stands for files the log may name but clearing must not touch.
    QString m_outside;
};

void TestFolderClearing::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The temporary folder may itself be reached through a link. Resolving it here gives the paths
    // written to the logs the same form as resolved ones, so a failed comparison means a wrong
    // decision and not two spellings of one folder.
    const QString root = QFileInfo(m_dir->path()).canonicalFilePath();
    m_project = root + QStringLiteral("/Site/");
    m_outside = root + QStringLiteral("/outside/");
    QVERIFY(QDir().mkpath(m_project) && QDir().mkpath(m_outside));
    // The freedesktop trash of the user lies below XDG_DATA_HOME. Pointing it into the temporary
    // folder keeps test files out of the real trash and gives each test an empty one.
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
}

void TestFolderClearing::liesInside_data()
{
    QTest::addColumn<QString>("path"); // relative to the temporary folder; absolute when it begins with "/"
    QTest::addColumn<bool>("inside");
    QTest::newRow("file") << "Site/a.txt" << true;
    QTest::newRow("nested") << "Site/Views/x/List.cshtml" << true;
    QTest::newRow("folder itself") << "Site" << false;
    // The text begins with the project folder, yet the path resolves to outside/b.txt. A plain
    // prefix comparison would get this row wrong; the next one is its counterpart, leaving Views
    // but ending in Site.
    QTest::newRow("dot-dot out") << "Site/../outside/b.txt" << false;
    QTest::newRow("dot-dot back in") << "Site/Views/../a.txt" << true;
    // "Site2/a.txt" begins with "Site", so the comparison has to take in the slash after the
    // folder name.
    QTest::newRow("sibling with the folder as prefix") << "Site2/a.txt" << false;
    QTest::newRow("other letter case") << "site/a.txt" << false;
    // The parent folder of the file is a link to outside, so the file really lies there. In the
    // next row the link is the last part of the path: the entry itself belongs to the project,
    // whatever its target.
    QTest::newRow("through a linked folder") << "Site/linked/b.txt" << false;
    QTest::newRow("a link itself") << "Site/link.txt" << true;
    QTest::newRow("relative") << "relative" << false;
}

void TestFolderClearing::liesInside()
{
    QFETCH(QString, path);
    QFETCH(bool, inside);
    // Both links are made in every row, although two rows use them. The second one dangles,
    // because this test writes no outside/b.txt; the answer for a link must not depend on its
    // target existing.
    QVERIFY(QFile::link(m_outside, m_project + QStringLiteral("linked")));
    QVERIFY(QFile::link(m_outside + QStringLiteral("b.txt"), m_project + QStringLiteral("link.txt")));
    const QString root = QFileInfo(m_dir->path()).canonicalFilePath() + QLatin1Char('/');
    // The word "relative" is a marker: it becomes the path Site/a.txt without the root. Such a
    // path could be resolved just against the current directory, so it has to be refused although
    // its name looks right.
    const QString full = path == QLatin1String("relative") ? QStringLiteral("Site/a.txt") : root + path;
    QCOMPARE(liesInsideFolder(m_project, full), inside);
}

void TestFolderClearing::clearsOnlyListedFilesInside()
{
    const QString root = QFileInfo(m_dir->path()).canonicalFilePath();
    QVERIFY(writeBytes(m_project + QStringLiteral("a.txt"), "a"));
    QVERIFY(writeBytes(m_project + QStringLiteral("Views/List.cshtml"), "v"));
    QVERIFY(writeBytes(m_project + QStringLiteral("mine.txt"), "added by hand"));
    QVERIFY(writeBytes(m_outside + QStringLiteral("b.txt"), "b"));
    QVERIFY(writeBytes(root + QStringLiteral("/site/c.txt"), "case-variant sibling"));
    QVERIFY(QFile::link(m_outside + QStringLiteral("b.txt"), m_project + QStringLiteral("link.txt")));
    // The entries that have to stay in the log, in the order in which the log below names them: an
    // absolute path outside, a relative path, a dot-dot path out of the project and a folder
    // differing in letter case.
    const QStringList kept{m_outside + QStringLiteral("b.txt"), QStringLiteral("Site/relative.txt"),
                           m_project + QStringLiteral("../outside/b.txt"),
                           root + QStringLiteral("/site/c.txt")};
    // The kept entries are mixed with ones that must go: two plain files, a file that no longer
    // exists and a link. One line holds just spaces and one ends in CRLF, so line splitting and
    // trimming are tested along with the path check.
    const QByteArray log =
        (m_project + QStringLiteral("a.txt\n") + kept.at(0) + QStringLiteral("\n  \n") + m_project +
         QStringLiteral("Views/List.cshtml\r\n") + kept.at(1) + QLatin1Char('\n') + kept.at(2) +
         QLatin1Char('\n') + m_project + QStringLiteral("missing.txt\n") + kept.at(3) + QLatin1Char('\n') +
         m_project + QStringLiteral("link.txt\n"))
            .toUtf8();
    QVERIFY(writeBytes(m_project + QStringLiteral("Tavrin.log"), log));

    QString reason;
    QVERIFY2(ClearOutputFolder(m_project, false, &reason), qPrintable(reason));
    QVERIFY(!QFileInfo::exists(m_project + QStringLiteral("a.txt")));
    QVERIFY(!QFileInfo::exists(m_project + QStringLiteral("Views/List.cshtml")));
    // isSymLink() looks at the entry itself, while exists() would follow the link to b.txt. The
    // link has to be gone and, as checked below, its target unchanged.
    QVERIFY(!QFileInfo(m_project + QStringLiteral("link.txt")).isSymLink());
    QVERIFY(QFileInfo::exists(m_project + QStringLiteral("mine.txt")));
    QCOMPARE(readBytes(m_outside + QStringLiteral("b.txt")), QByteArray("b"));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/site/c.txt")));
    // The rewritten log holds the four refused entries in their old order. The deleted files, the
    // blank line and missing.txt are dropped, and the lines end in LF, as the one CRLF belonged to
    // a deleted entry.
    QCOMPARE(QString::fromUtf8(readBytes(m_project + QStringLiteral("Tavrin.log"))),
             kept.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestFolderClearing::logEncodingRoundTrips_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::newRow("UTF-16 LE") << int(QStringConverter::Utf16LE) << true;
    QTest::newRow("UTF-16 BE") << int(QStringConverter::Utf16BE) << true;
    QTest::newRow("UTF-8 with BOM") << int(QStringConverter::Utf8) << true;
    QTest::newRow("UTF-8") << int(QStringConverter::Utf8) << false;
}

void TestFolderClearing::logEncodingRoundTrips()
{
    QFETCH(int, encoding);
    QFETCH(bool, bom);
    // The letter ß has different bytes in UTF-8 and UTF-16. If the log were read in the wrong
    // encoding, the name would not match and the file would stay.
    QVERIFY(writeBytes(m_project + QStringLiteral("Straße.txt"), "x"));
    const QString kept = m_outside + QStringLiteral("Ünïcode.txt");
    QStringEncoder encoder(QStringConverter::Encoding(encoding),
                           bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Stateless);
    const QByteArray log =
        encoder.encode(m_project + QStringLiteral("Straße.txt\r\n") + kept + QStringLiteral("\r\n"));
    QVERIFY(writeBytes(m_project + QStringLiteral("Tavrin.log"), log));
    QVERIFY(ClearOutputFolder(m_project, false));
    QVERIFY(!QFileInfo::exists(m_project + QStringLiteral("Straße.txt")));
    // A QStringEncoder writes the byte order mark with its first output and not again. Reusing the
    // first encoder would leave the mark out of the expected bytes, so a new one is needed.
    QStringEncoder again(QStringConverter::Encoding(encoding),
                         bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Stateless);
    // Compared as bytes, so the encoding, the byte order mark and the CRLF line ending of the log
    // all have to survive the rewrite.
    QCOMPARE(readBytes(m_project + QStringLiteral("Tavrin.log")),
             QByteArray(again.encode(kept + QStringLiteral("\r\n"))));
}

void TestFolderClearing::missingFolderOrLogChangesNothing()
{
    // A folder that does not exist counts as cleared: the call succeeds and must not create it.
    // The same holds below for a project without a log.
    QVERIFY(ClearOutputFolder(m_project + QStringLiteral("nothing/"), false));
    QVERIFY(!QFileInfo::exists(m_project + QStringLiteral("nothing")));
    QVERIFY(ClearOutputFolder(m_project, false));
    QVERIFY(!QFileInfo::exists(m_project + QStringLiteral("Tavrin.log")));
    // Only blank lines: an empty log.
    QVERIFY(writeBytes(m_project + QStringLiteral("Tavrin.log"), "\n  \n\r\n"));
    QVERIFY(ClearOutputFolder(m_project, false));
    QCOMPARE(readBytes(m_project + QStringLiteral("Tavrin.log")), QByteArray());
    // A log that is a link elsewhere is not rewritten.
    QVERIFY(writeBytes(m_outside + QStringLiteral("other.log"), "keep\n"));
    // QFile::link() fails when the link name is already taken, so the log of the step before has
    // to go first.
    QVERIFY(QFile::remove(m_project + QStringLiteral("Tavrin.log")));
    QVERIFY(QFile::link(m_outside + QStringLiteral("other.log"), m_project + QStringLiteral("Tavrin.log")));
    QString reason;
    // Here the call has to fail and give a reason that names the log. Writing through the link
    // would have changed other.log, whose content is compared last.
    QVERIFY(!ClearOutputFolder(m_project, false, &reason));
    QVERIFY(reason.contains(QStringLiteral("Tavrin.log")));
    QCOMPARE(readBytes(m_outside + QStringLiteral("other.log")), QByteArray("keep\n"));
}

void TestFolderClearing::trashKeepsTheFiles()
{
    QVERIFY(writeBytes(m_project + QStringLiteral("page.cshtml"), "page"));
    QVERIFY(writeBytes(m_project + QStringLiteral("wwwroot/tinymce/tinymce.js"), "js"));
    QVERIFY(writeBytes(m_project + QStringLiteral("Tavrin.log"),
                       (m_project + QStringLiteral("page.cshtml\n")).toUtf8()));
    QVERIFY(ClearOutputFolder(m_project, true));
    // The log names page.cshtml but not the tinymce folder, so ClearOutputFolder() takes the first
    // and this call the second. The argument true sends both to the trash.
    removeAssetFolders(m_project, true);
    QVERIFY(!QFileInfo::exists(m_project + QStringLiteral("page.cshtml")));
    QVERIFY(!QFileInfo::exists(m_project + QStringLiteral("wwwroot/tinymce")));
    const QString trash = platform::homeTrashPath() + QStringLiteral("/files/");
    QCOMPARE(readBytes(trash + QStringLiteral("page.cshtml")), QByteArray("page"));
    // The folder is moved as a whole under its own name, so wwwroot/tinymce/tinymce.js is found as
    // tinymce/tinymce.js. The trash starts empty in each test, so no name has to be changed to
    // avoid a clash.
    QCOMPARE(readBytes(trash + QStringLiteral("tinymce/tinymce.js")), QByteArray("js"));
}

void TestFolderClearing::assetFoldersWithoutFollowingLinks()
{
    QVERIFY(writeBytes(m_outside + QStringLiteral("target.js"), "target"));
    QVERIFY(writeBytes(m_outside + QStringLiteral("shared/lib.js"), "lib"));
    QVERIFY(writeBytes(m_project + QStringLiteral("wwwroot/ckeditor/ckeditor.js"), "ck"));
    QVERIFY(QFile::link(m_outside + QStringLiteral("target.js"),
                        m_project + QStringLiteral("wwwroot/ckeditor/link.js")));
    // A link to a folder is the critical case: a recursive delete that went into it would remove
    // shared/lib.js outside the project.
    QVERIFY(QFile::link(m_outside + QStringLiteral("shared"),
                        m_project + QStringLiteral("wwwroot/ckeditor/shared")));
    // A linked asset folder loses its link only.
    QVERIFY(
        QFile::link(m_outside + QStringLiteral("shared"), m_project + QStringLiteral("wwwroot/filemanager")));
    QVERIFY(writeBytes(m_project + QStringLiteral("wwwroot/css/site.css"), "css"));
    removeAssetFolders(m_project, false);
    // Both checks are needed, as exists() follows links: a dangling link would count as missing
    // although its entry is still there.
    for (const QString& asset : assetFolders())
        QVERIFY2(!QFileInfo(m_project + asset).exists() && !QFileInfo(m_project + asset).isSymLink(),
                 qPrintable(asset));
    QCOMPARE(readBytes(m_outside + QStringLiteral("target.js")), QByteArray("target"));
    QCOMPARE(readBytes(m_outside + QStringLiteral("shared/lib.js")), QByteArray("lib"));
    // The asset folders share their parent wwwroot with the site's own files, so the parent and
    // its other content have to stay.
    QVERIFY(QFileInfo::exists(m_project + QStringLiteral("wwwroot/css/site.css")));
}

// Nothing here needs a window, so the test runs on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestFolderClearing)
#include "tst_folderclearing.moc"
