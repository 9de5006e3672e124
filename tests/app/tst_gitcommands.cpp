// The Git menu over real git: two project folders sharing a local bare remote,
// the status arrows, pull, push and sync from the window, the save question,
// the auto-fetch period and where the password may never appear.

#include "app/enginefactory.h"
#include "app/generationarea.h"
#include "app/mainform.h"

#include "platform/registrystore.h"
#include "registeredengine.h"
#include "offlinewindow.h"
#include "scriptedprompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tavrin;

namespace {

// Searched for byte by byte in the git trace and the folders at the end of
// twoFoldersShareARemote(), so it must be a string nothing else there would write by chance.
const QString password = QStringLiteral("pw-Zq83!secret");

// True only when git ends by itself within 60 seconds with exit code 0. A git that cannot be
// started makes waitForFinished() return false, so a missing program fails the caller too.
bool runGit(const QStringList& arguments)
{
    QProcess git;
    git.start(QStringLiteral("git"), arguments);
    return git.waitForFinished(60000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
}

// A missing or unreadable file gives the same empty array as an empty one, so a check that
// something is absent needs a check for content before it.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The factory and the prompter are shared by all tests, while each test builds its own form and
// lets it go before the next init().
class TestGitCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void autoFetchPeriod_data();
    void autoFetchPeriod();
    void noPasswordOffersNoGit();
    void twoFoldersShareARemote();

private:
    std::unique_ptr<TMainForm> makeForm();
    QString projectIn(const QString& folder) const;
    // Hides QObject::connect inside this class; a signal connection made here would need the
    // qualified name.
    void connect(TMainForm& form, const QString& remote) const;
    QString status(const TMainForm& form) const { return form.statusPanel(0).label->text(); }

    QString m_scratch;
    QString m_sample;
    ScriptedPrompter m_prompter;
    // The forms get only the raw pointer, so the factory has to outlive every form.
    std::unique_ptr<ComEngineFactory> m_factory;
};

void TestGitCommands::initTestCase()
{
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
    // Registration and sample come before any form. A failed check here ends initTestCase(), and
    // Qt Test then runs none of the test functions.
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_sample = QDir(m_scratch).filePath(QStringLiteral("sample/demo.lum"));
    const registeredengine::ToolRun sample = registeredengine::writeDemo(m_sample);
    QVERIFY2(sample.exitCode == 0, qPrintable(sample.errors));
    m_factory = std::make_unique<ComEngineFactory>();
    // Everything git does is traced, to show that the password is in none of it.
    qputenv("GIT_TRACE", QDir(m_scratch).filePath(QStringLiteral("git-trace.log")).toLocal8Bit());
    // Both variables name one file, and git appends to it. They sit in this process's environment,
    // so each git started from here on inherits them.
    qputenv("GIT_TRACE_CURL", QDir(m_scratch).filePath(QStringLiteral("git-trace.log")).toLocal8Bit());
}

void TestGitCommands::cleanupTestCase()
{
    m_factory.reset();
}

void TestGitCommands::init()
{
    m_prompter.clear();
    testing::resetOfflineSettings();
}

std::unique_ptr<TMainForm> TestGitCommands::makeForm()
{
    MainFormServices services = testing::offlineServices(&m_prompter, m_factory.get());
    auto form = std::make_unique<TMainForm>(services);
    // Drops whatever was asked or shown while the form was built, so the message checks of a test
    // count only what it does itself.
    m_prompter.clear();
    return form;
}

QString TestGitCommands::projectIn(const QString& folder) const
{
    // Copies the sample only when the file is not there yet, so a later call returns the project
    // with its changes. The scratch folder therefore has to start without these project folders.
    const QString file = QDir(m_scratch).filePath(folder + QStringLiteral("/demo.lum"));
    if (!QFileInfo::exists(file)) {
        // QFile::copy() does not create the target's folder.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile::copy(m_sample, file);
    }
    return file;
}

void TestGitCommands::connect(TMainForm& form, const QString& remote) const
{
    // Only stores the three values in the engine. The window takes them up later, through a save
    // or through ApplyGitSettings().
    const qelvo20::client::EngineApp& fen = form.state().fen;
    fen.setGitRemoteUrl(remote);
    fen.setGitUserName(QStringLiteral("ann"));
    fen.setGitPassword(password);
}

void TestGitCommands::autoFetchPeriod_data()
{
    // The period is text in seconds: " 30 " is trimmed and gives 30 * 1000 = 30000. Empty or
    // non-numeric text falls back to 180 seconds, and zero or less gives 0, which starts no timer.
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("empty") << "" << 180000;
    QTest::newRow("text") << "often" << 180000;
    QTest::newRow("seconds") << " 30 " << 30000;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-5" << 0;
}

void TestGitCommands::autoFetchPeriod()
{
    QFETCH(QString, period);
    QFETCH(int, milliseconds);
    QCOMPARE(GitAutoFetchMilliseconds(period), milliseconds);
}

void TestGitCommands::noPasswordOffersNoGit()
{
    const QString remote = QDir(m_scratch).filePath(QStringLiteral("nopassword.git"));
    QVERIFY(runGit({QStringLiteral("init"), QStringLiteral("--quiet"), QStringLiteral("--bare"), remote}));
    auto form = makeForm();
    form->OpenProjFile(projectIn(QStringLiteral("nopassword")), -1);
    QVERIFY(form->state().hasProject());
    const qelvo20::client::EngineApp& fen = form->state().fen;
    fen.setGitRemoteUrl(remote);
    fen.setGitUserName(QStringLiteral("ann"));
    // Auto-fetch is on and the remote and user are set, so the missing password alone accounts for
    // the disabled menu, the hidden panel and the idle timer.
    fen.setGitAutoFetch(true);
    form->generation().ApplyGitSettings();
    QVERIFY(!form->menu(QStringLiteral("GitMenu"))->isEnabled());
    QVERIFY(form->statusPanel(0).widget->isHidden());
    QVERIFY(!form->timer(QStringLiteral("FetchTimer"))->isActive());
    // With a period of 0 the password alone starts no timer either.
    fen.setGitPassword(password);
    fen.SetV(QStringLiteral("GitAutoFetchPeriod"), QStringLiteral("0"));
    form->generation().ApplyGitSettings();
    QVERIFY(form->menu(QStringLiteral("GitMenu"))->isEnabled());
    QVERIFY(!form->timer(QStringLiteral("FetchTimer"))->isActive());
}

void TestGitCommands::twoFoldersShareARemote()
{
    // The space in the name checks that the path reaches git as one argument.
    const QString remote = QDir(m_scratch).filePath(QStringLiteral("shared remote.git"));
    QVERIFY(runGit({QStringLiteral("init"), QStringLiteral("--quiet"), QStringLiteral("--bare"), remote}));
    const QString first = projectIn(QStringLiteral("first"));
    const QString second = projectIn(QStringLiteral("second"));
    auto form = makeForm();

    // The first folder: a save is a local entry ahead of the (empty) remote; Push sends it.
    form->OpenProjFile(first, -1);
    connect(*form, remote);
    form->state().fen.SetV(QStringLiteral("GitAutoFetch"), QStringLiteral("True"));
    // 45 seconds, seen below as a timer interval of 45000.
    form->state().fen.SetV(QStringLiteral("GitAutoFetchPeriod"), QStringLiteral("45"));
    // The project name marks the version: later checks read it to tell whose save a folder holds.
    form->state().fen.Project().setProjName(QStringLiteral("first save"));
    QVERIFY(form->FileSave());
    QCOMPARE(status(*form), QStringLiteral("\u21911"));
    QVERIFY(form->timer(QStringLiteral("FetchTimer"))->isActive());
    QCOMPARE(form->timer(QStringLiteral("FetchTimer"))->interval(), 45000);
    // Called directly in place of opening the menu, before the state of its Push command is read.
    form->generation().GitMenuPopup();
    QVERIFY(form->command(QStringLiteral("dxBarBtnGitPush"))->isEnabled());
    form->command(QStringLiteral("dxBarBtnGitPush"))->trigger();
    QCOMPARE(status(*form), QString());
    QCOMPARE(m_prompter.messages(), QStringList());

    // The second folder has no history: the remote's entry shows as behind. Its
    // unsaved change is the user's to keep first; declining it pulls.
    QVERIFY(form->CloseProj(false));
    form->OpenProjFile(second, -1);
    // These settings are not saved yet, so the project is dirty and the pull below has to ask
    // first.
    connect(*form, remote);
    form->generation().ApplyGitSettings();
    QCOMPARE(status(*form), QStringLiteral("\u21931"));
    QVERIFY(form->state().fen.IsDirty());
    // Answers are queued before the command is triggered, since the question comes up while
    // trigger() is still running.
    m_prompter.answerButton(DlgButton::Cancel);
    form->command(QStringLiteral("dxBarBtnGitPull"))->trigger();
    QCOMPARE(m_prompter.asked().size(), 1);
    QVERIFY(m_prompter.asked().first().message.text.startsWith(
        QLatin1String("Do you want to save the current project")));
    QCOMPARE(form->state().fen.Project().ProjName(), QStringLiteral("demo")); // cancelled: nothing pulled
    m_prompter.clear();
    m_prompter.answerButton(DlgButton::No);
    form->command(QStringLiteral("dxBarBtnGitPull"))->trigger();
    // Only errors are checked here, because the save question was asked on the way.
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList());
    QCOMPARE(form->state().projectFile, QFileInfo(second).absoluteFilePath());
    QCOMPARE(form->state().fen.Project().ProjName(), QStringLiteral("first save"));
    // The pull replaced the second file with the exact bytes the first folder had pushed, its git
    // settings included.
    QCOMPARE(readAll(second), readAll(first));
    QCOMPARE(status(*form), QString());

    // A save here goes to the remote with Sync; the first folder then pulls it with Sync.
    form->state().fen.Project().setProjName(QStringLiteral("second save"));
    QVERIFY(form->FileSave());
    QCOMPARE(status(*form), QStringLiteral("\u21911"));
    // Removes the save question of the pull, so the check for no messages after Sync sees only the
    // Sync.
    m_prompter.clear();
    form->command(QStringLiteral("dxBarBtnGitSync"))->trigger();
    QCOMPARE(m_prompter.messages(), QStringList());
    QCOMPARE(status(*form), QString());

    QVERIFY(form->CloseProj(false));
    // No connect() this time: the remote, user and password were stored in the project by its
    // first save.
    form->OpenProjFile(first, -1);
    QCOMPARE(status(*form), QStringLiteral("\u21931"));
    form->StatusBarPanels0Click(); // the panel runs Sync
    QCOMPARE(form->state().fen.Project().ProjName(), QStringLiteral("second save"));
    QCOMPARE(status(*form), QString());
    QCOMPARE(m_prompter.messages(), QStringList());

    // Both sides went on: Push is refused by the remote and says so.
    form->state().fen.Project().setProjName(QStringLiteral("third here"));
    // Saved but not pushed. The second folder still stands at "second save", so its own save and
    // push make the two histories part.
    QVERIFY(form->FileSave());
    QVERIFY(form->CloseProj(false));
    form->OpenProjFile(second, -1);
    form->state().fen.Project().setProjName(QStringLiteral("third there"));
    QVERIFY(form->FileSave());
    form->command(QStringLiteral("dxBarBtnGitPush"))->trigger();
    QVERIFY(form->CloseProj(false));
    form->OpenProjFile(first, -1);
    QCOMPARE(status(*form), QStringLiteral("\u21911 \u21931"));
    m_prompter.clear();
    form->command(QStringLiteral("dxBarBtnGitPush"))->trigger();
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    // The refused push leaves the local project as it was, and both arrows stay because nothing
    // was merged.
    QCOMPARE(form->state().fen.Project().ProjName(), QStringLiteral("third here"));
    QCOMPARE(status(*form), QStringLiteral("\u21911 \u21931"));

    // The password is in no argument, URL, configuration, helper or trace.
    const QByteArray secret = password.toUtf8();
    // Checked first: with no trace written, the search for the password would pass without showing
    // anything.
    QVERIFY(!readAll(QDir(m_scratch).filePath(QStringLiteral("git-trace.log"))).isEmpty());
    QVERIFY(!readAll(QDir(m_scratch).filePath(QStringLiteral("git-trace.log"))).contains(secret));
    for (const QString& folder :
         {QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath(), remote}) {
        // QDir::Hidden is needed to enter .git, where the configuration lies; without it the two
        // project folders would be searched without their git data.
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // Files under objects are compressed by git, so a search for plain bytes would tell
            // nothing about them.
            if (path.endsWith(QLatin1String(".lum")) || path.contains(QLatin1String("/objects/")))
                continue; // the project keeps its password sealed
            QVERIFY2(!readAll(path).contains(secret), qPrintable(path));
        }
    }
}

QTEST_MAIN(TestGitCommands)
#include "tst_gitcommands.moc"
