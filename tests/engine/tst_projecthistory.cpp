// Project history over git beside the project file: every save with versioning on is an entry,
// entries list newest first with message, date and version, and a reset brings an entry back.

#include "enginetestsupport.h"
#include "fixturebuilder.h"
#include "projecthistory.h"

#include <QProcess>
#include <QtTest>

using namespace qelvo;

namespace {

// A file that cannot be opened reads as an empty array, so callers cannot tell a missing file from
// an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class tst_ProjectHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void threeSavesAndAResetToTheSecond();
    void noHistoryWithoutVersioning();
    void unchangedSaveAddsNoEntry();
    void resetRefusesUnknownEntries_data();
    void resetRefusesUnknownEntries();
    void resetToHeadUndoesOutsideChanges();
    void userRepositoryInTheFolderIsLeftAlone();
    void staleLockOfAKilledSaveIsCleared();
    void lockOfARunningGitIsLeftAlone();

private:
    // A failed check in here records the failure but returns only from this helper; the calling
    // test function goes on to its next line.
    void saveWithVersioning(FEN& fen, const QString& file);
    // A standard project saved once with versioning as name; its file.
    QString savedOnce(FEN& fen, const QString& name);
    QString m_folder;
    // Replaced by init before each test function and each data row, so it is set whenever a test
    // hands its provider to a FEN.
    std::unique_ptr<enginetest::KeyRing> m_keys;
};

void tst_ProjectHistory::init()
{
    // The folder carries the name of the running test function, so functions do not share one. The
    // four rows of resetRefusesUnknownEntries do, one after another; emptying it here keeps the
    // entries of one row or an earlier run out of the counts of the next.
    m_folder =
        enginetest::scratchFolder() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction());
    QDir(m_folder).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder));
    // This resolves to a folder beside the test folders, outside what the removal above wipes. The
    // path runs through m_folder, so it comes after mkpath.
    m_keys = std::make_unique<enginetest::KeyRing>(m_folder + QStringLiteral("/../keys"));
}

// The setting stays on in fen after this call, so tests that later call fen.Save directly still
// save with versioning.
void tst_ProjectHistory::saveWithVersioning(FEN& fen, const QString& file)
{
    QVERIFY(fen.SetV(QStringLiteral("UseProjectVersioning"), true));
    QVERIFY2(fen.Save(file), qPrintable(fen.ProjErr()));
}

QString tst_ProjectHistory::savedOnce(FEN& fen, const QString& name)
{
    fen.setSecretKeyProvider(m_keys->provider);
    FixtureBuilder::buildStandardProject(fen);
    const QString file = m_folder + u'/' + name;
    saveWithVersioning(fen, file);
    return file;
}

void tst_ProjectHistory::threeSavesAndAResetToTheSecond()
{
    FEN fen;
    fen.setSecretKeyProvider(m_keys->provider);
    FixtureBuilder::buildStandardProject(fen);
    const QString file = m_folder + QStringLiteral("/shop.lum");
    QList<QByteArray> versions;
    // The passes store 10, 20 and 30 records per page. The values have to differ, because a save
    // that changes nothing adds no entry and the count would stay below three.
    for (int i = 1; i <= 3; ++i) {
        fen.Project()->setRecPerPage(10 * i);
        saveWithVersioning(fen, file);
        versions.append(readAll(file));
    }

    // The call returns how many entries it listed and also fills the project's commit list, which
    // commitCount and CommitItem read below.
    QCOMPARE(fen.GetProjectCommits(file, 50), 3);
    QCOMPARE(fen.ProjErr(), QString());
    const auto project = fen.Project();
    QCOMPARE(project->commitCount(), 3);
    // Items count from 1, so with three entries both 0 and 4 are out of range and give null.
    QVERIFY(!project->CommitItem(0));
    QVERIFY(!project->CommitItem(4));
    for (int i = 1; i <= 3; ++i) {
        const auto entry = project->CommitItem(i);
        QVERIFY(!entry->CommitId().isEmpty());
        QCOMPARE(entry->Version(), QString::number(4 - i)); // newest first
        QVERIFY(QDateTime::fromString(entry->CommitDateAsString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());
        // The history dialog strips a trailing date in parentheses; the message carries exactly that.
        QVERIFY2(entry->Message().endsWith(u'(' + entry->CommitDateAsString() + u')'),
                 qPrintable(entry->Message()));
        QVERIFY(entry->Message().contains(QStringLiteral("Shop")));
    }
    // The limit cuts off the oldest entries: of versions 3, 2 and 1 the first two remain, and item
    // 1 is still version 3.
    QCOMPARE(fen.GetProjectCommits(file, 2), 2);
    QCOMPARE(project->CommitItem(1)->Version(), QStringLiteral("3"));

    QCOMPARE(fen.GetProjectCommits(file, 50), 3);
    // Item 2 of the three is version 2, the save with 20 records per page, whose bytes were kept
    // as versions[1].
    const QString second = project->CommitItem(2)->CommitId();
    QVERIFY2(fen.ResetProjectToCommit(file, second), qPrintable(fen.ProjErr()));
    QCOMPARE(readAll(file), versions[1]);
    // The reset is checked on disk first; the load then brings the old state into memory.
    // Project() is asked afresh below instead of using the pointer fetched before the load.
    QVERIFY(fen.Load(file, true));
    QCOMPARE(fen.Project()->RecPerPage(), 20);
    // The reset itself adds no entry; the next save does, so the history is kept whole.
    QCOMPARE(fen.GetProjectCommits(file, 50), 3);
    // The loaded project has 20 records per page while the newest entry has 30, so this save
    // counts as a change and becomes the fourth entry.
    saveWithVersioning(fen, file);
    QCOMPARE(fen.GetProjectCommits(file, 50), 4);
}

void tst_ProjectHistory::noHistoryWithoutVersioning()
{
    FEN fen;
    fen.setSecretKeyProvider(m_keys->provider);
    FixtureBuilder::buildStandardProject(fen);
    const QString file = m_folder + QStringLiteral("/plain.lum");
    QVERIFY(fen.Save(file));
    // Listing an absent history succeeds with 0 and no error text, while resetting to it fails
    // with one.
    QCOMPARE(fen.GetProjectCommits(file, 50), 0);
    QCOMPARE(fen.ProjErr(), QString());
    QVERIFY(!QFileInfo::exists(ProjectHistory(file).repositoryPath()));
    QVERIFY(!fen.ResetProjectToCommit(file, QStringLiteral("head")));
    QVERIFY(fen.ProjErr().contains(QStringLiteral("no history")));
}

void tst_ProjectHistory::unchangedSaveAddsNoEntry()
{
    FEN fen;
    fen.setSecretKeyProvider(m_keys->provider);
    FixtureBuilder::buildStandardProject(fen);
    const QString file = m_folder + QStringLiteral("/same.lum");
    saveWithVersioning(fen, file);
    // Versioning is still on from the first save, so these two could each add an entry; the count
    // of 1 shows that equal contents do not.
    QVERIFY(fen.Save(file));
    QVERIFY(fen.Save(file));
    QCOMPARE(fen.GetProjectCommits(file, 50), 1);
}

void tst_ProjectHistory::resetRefusesUnknownEntries_data()
{
    // Each id is unusable in its own way: one starts with dashes like a git option, one is git
    // revision syntax, one is a well-formed 40-digit hash that names nothing in the fresh history,
    // and one is empty.
    QTest::addColumn<QString>("commitId");
    QTest::newRow("option lookalike") << QStringLiteral("--output=/tmp/x");
    QTest::newRow("revision expression") << QStringLiteral("HEAD~1");
    QTest::newRow("unknown hash") << QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    QTest::newRow("empty") << QString();
}

void tst_ProjectHistory::resetRefusesUnknownEntries()
{
    QFETCH(QString, commitId);
    FEN fen;
    fen.setSecretKeyProvider(m_keys->provider);
    FixtureBuilder::buildStandardProject(fen);
    const QString file = m_folder + QStringLiteral("/refuse.lum");
    saveWithVersioning(fen, file);
    const QByteArray before = readAll(file);
    QVERIFY(!fen.ResetProjectToCommit(file, commitId));
    QVERIFY(!fen.ProjErr().isEmpty());
    // A refused reset must leave the project file byte for byte as it was, besides returning false
    // with an error text.
    QCOMPARE(readAll(file), before);
}

void tst_ProjectHistory::resetToHeadUndoesOutsideChanges()
{
    FEN fen;
    fen.setSecretKeyProvider(m_keys->provider);
    FixtureBuilder::buildStandardProject(fen);
    const QString file = m_folder + QStringLiteral("/head.lum");
    saveWithVersioning(fen, file);
    const QByteArray saved = readAll(file);
    QFile damaged(file);
    // Opening with WriteOnly truncates, so the file holds just these seven bytes. It is closed
    // before the reset so that they are on disk and no handle is open.
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("damaged");
    damaged.close();
    QVERIFY2(fen.ResetProjectToCommit(file, QStringLiteral("HEAD")), qPrintable(fen.ProjErr()));
    QCOMPARE(readAll(file), saved);
}

void tst_ProjectHistory::userRepositoryInTheFolderIsLeftAlone()
{
    QProcess git;
    git.setWorkingDirectory(m_folder);
    git.start(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("--quiet")});
    QVERIFY(git.waitForFinished(30000));
    QCOMPARE(git.exitCode(), 0);

    FEN fen;
    fen.setSecretKeyProvider(m_keys->provider);
    FixtureBuilder::buildStandardProject(fen);
    const QString file = m_folder + QStringLiteral("/mine.lum");
    saveWithVersioning(fen, file);
    QCOMPARE(fen.GetProjectCommits(file, 50), 1);

    // Run in the project folder, git finds the user's repository. With --all, commits on any ref
    // count, so 0 shows that the entry listed above went to a different repository.
    git.start(QStringLiteral("git"),
              {QStringLiteral("rev-list"), QStringLiteral("--all"), QStringLiteral("--count")});
    QVERIFY(git.waitForFinished(30000));
    QCOMPARE(git.readAllStandardOutput().trimmed(), QByteArray("0"));
}

// A save killed while git ran leaves index.lock behind; with no git running any more the next save
// records its entry again.
void tst_ProjectHistory::staleLockOfAKilledSaveIsCleared()
{
    FEN fen;
    const QString file = savedOnce(fen, QStringLiteral("killed.lum"));
    const QString repository = ProjectHistory(file).repositoryPath();
    // Git takes one lock to change the index and another to move the branch, so clearing only the
    // first would still stop the commit. Each file is closed as its QFile leaves the loop body.
    for (const QString& name : {QStringLiteral("/index.lock"), QStringLiteral("/refs/heads/master.lock")}) {
        QFile lock(repository + name);
        QVERIFY(lock.open(QIODevice::WriteOnly));
    }
    // Without a change the save would add no entry, and the count would stay at 1 whether or not
    // the locks were cleared.
    fen.Project()->setRecPerPage(77);
    saveWithVersioning(fen, file);
    QCOMPARE(fen.GetProjectCommits(file, 50), 2);
    QVERIFY(!QFileInfo::exists(repository + QStringLiteral("/index.lock")));
}

void tst_ProjectHistory::lockOfARunningGitIsLeftAlone()
{
    FEN fen;
    const QString file = savedOnce(fen, QStringLiteral("busy.lum"));
    const QString repository = ProjectHistory(file).repositoryPath();
    // A git that works on the history and waits on its input, as one in the middle of a commit.
    QProcess running;
    // With --batch, cat-file reads object names from its input until that closes, so the process
    // stays alive for as long as the test holds the write channel open.
    running.start(QStringLiteral("git"), {QStringLiteral("--git-dir=") + repository,
                                          QStringLiteral("cat-file"), QStringLiteral("--batch")});
    QVERIFY(running.waitForStarted(30000));
    QFile lock(repository + QStringLiteral("/index.lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();

    fen.Project()->setRecPerPage(78);
    // A history that cannot be written makes the save itself return false, and the error names the
    // id of the process in the way.
    QVERIFY(!fen.Save(file));
    QVERIFY2(fen.ProjErr().contains(QStringLiteral("in use by another git process")),
             qPrintable(fen.ProjErr()));
    QVERIFY(fen.ProjErr().contains(QString::number(running.processId())));
    QVERIFY(lock.exists());

    // End of input lets cat-file exit. The lock file is still there but now stale, so the same
    // save succeeds. A total of 2 also shows that the failed save added no entry.
    running.closeWriteChannel();
    QVERIFY(running.waitForFinished(30000));
    QVERIFY2(fen.Save(file), qPrintable(fen.ProjErr()));
    QCOMPARE(fen.GetProjectCommits(file, 50), 2);
}

QTEST_GUILESS_MAIN(tst_ProjectHistory)
#include "tst_projecthistory.moc"
