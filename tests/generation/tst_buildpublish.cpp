// The pieces of building, publishing and browsing: the dotnet steps and their
// batch file, the site's address and the guards on the publish folder and the
// testing address.

#include "generation/buildpublish.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;

// Compares the returned steps, script bytes, addresses and refusals with fixed values; none of the
// steps is run. Only publishFolderGuard() touches the disk, inside a temporary folder.
class TestBuildPublish : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void port_data();
    void port();
    void webAddress_data();
    void webAddress();
    void publishFolderGuard();
};

// Each settings list must hold exactly four entries, because steps() reads positions 0 to 3 to
// fill PublishSettings.
void TestBuildPublish::steps_data()
{
    QTest::addColumn<bool>("trust");
    QTest::addColumn<bool>("publish");
    QTest::addColumn<QStringList>("settings"); // output, configuration, framework, runtime
    QTest::addColumn<QStringList>("lines");
    // Output and configuration are filled in but publishing is off, so they must leave no trace in
    // the lines.
    QTest::newRow("browse only") << false << false << QStringList{"out", "Release", "", ""}
                                 << QStringList{"dotnet --info", "dotnet build"};
    // The certificate step comes after the build.
    QTest::newRow("browse with the certificate")
        << true << false << QStringList{"", "", "", ""}
        << QStringList{"dotnet --info", "dotnet build", "dotnet dev-certs https --trust"};
    // A configuration of one blank counts as empty, so the publish line carries no options.
    QTest::newRow("publish, empty settings")
        << false << true << QStringList{"", " ", "", ""}
        << QStringList{"dotnet --info", "dotnet build", "dotnet publish"};
    // " /srv/my site/ " loses its outer blanks and its final slash, then gets quotes because of
    // the inner blank. "Release;rm x" is quoted too, so it remains a single value in the script.
    QTest::newRow("publish, all settings")
        << false << true << QStringList{" /srv/my site/ ", "Release;rm x", "net7.0", "linux-x64"}
        << QStringList{"dotnet --info", "dotnet build",
                       "dotnet publish -o \"/srv/my site\" -c \"Release;rm x\" -f net7.0 -r linux-x64"};
}

void TestBuildPublish::steps()
{
    QFETCH(bool, trust);
    QFETCH(bool, publish);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, lines);
    const QList<QStringList> steps = buildSteps(
        trust, publish, PublishSettings{settings.at(0), settings.at(1), settings.at(2), settings.at(3)});
    // Every line ends in CR LF, including the last, and the bytes are in the local 8-bit encoding.
    QCOMPARE(QString::fromLocal8Bit(buildScript(steps)),
             lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Each value stays one argument, whatever it holds.
    if (publish && !settings.at(1).trimmed().isEmpty()) {
        // The value follows its option in the argument list. It has no quotes there; they belong
        // only to the script text.
        const QStringList last = steps.constLast();
        QCOMPARE(last.at(last.indexOf(QStringLiteral("-o")) + 1), QStringLiteral("/srv/my site"));
        QCOMPARE(last.at(last.indexOf(QStringLiteral("-c")) + 1), QStringLiteral("Release;rm x"));
    }
    // An empty setting must drop the option itself, since a bare -c would take the next word as
    // its value.
    if (publish && settings.at(1).trimmed().isEmpty())
        QVERIFY(!steps.constLast().contains(QStringLiteral("-c")));
}

// Text that is no usable port falls back to 5000. That covers 70000, as ports end at 65535.
void TestBuildPublish::port_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << ""
                           << ""
                           << "http://localhost:5000";
    QTest::newRow("a word") << "abc"
                            << ""
                            << "http://localhost:5000";
    QTest::newRow("zero") << "0"
                          << ""
                          << "http://localhost:5000";
    QTest::newRow("negative") << "-1"
                              << ""
                              << "http://localhost:5000";
    QTest::newRow("too large") << "70000"
                               << ""
                               << "http://localhost:5000";
    QTest::newRow("8080") << "8080"
                          << ""
                          << "http://localhost:8080";
    // Blanks around the number are ignored, and the area becomes the path; without an area there
    // is no trailing slash.
    QTest::newRow("8080 with an area") << " 8080 "
                                       << "admin"
                                       << "http://localhost:8080/admin";
}

void TestBuildPublish::port()
{
    QFETCH(QString, text);
    QFETCH(QString, area);
    QFETCH(QString, address);
    QCOMPARE(siteAddress(httpSysPort(text), area), address);
}

void TestBuildPublish::webAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("web");
    QTest::newRow("http") << "http://localhost:8080/admin" << true;
    QTest::newRow("https") << " https://example.test/ " << true;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("file path") << "/usr/bin/xterm" << false;
    QTest::newRow("file address") << "file:///etc/passwd" << false;
    QTest::newRow("command") << "rm -rf ~" << false;
    QTest::newRow("no host") << "http://" << false;
}

void TestBuildPublish::webAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, web);
    QCOMPARE(isWebAddress(text), web);
}

void TestBuildPublish::publishFolderGuard()
{
    QTemporaryDir dir;
    // The project path is canonical while dir.path() is used as given below. Where the temporary
    // folder lies behind a symbolic link, the two differ in spelling and the guard must still
    // match them.
    const QString project = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/Site/");
    QVERIFY(QDir().mkpath(project + QStringLiteral("bin/approot")));
    // An empty text means the folder may be cleared. A subfolder of the project passes, and so
    // does a folder outside it that does not exist yet.
    QVERIFY(refuseToClearPublishFolder(project + QStringLiteral("bin"), project).isEmpty());
    QVERIFY(refuseToClearPublishFolder(dir.path() + QStringLiteral("/elsewhere"), project).isEmpty());
    // Refused are the root, the home folder, the project itself, and the parents of both. "bin/.."
    // is the project under another spelling, so comparing raw text would not be enough.
    for (const QString& folder :
         {QStringLiteral("/"), QDir::homePath(), project, project + QStringLiteral("bin/.."), dir.path(),
          QFileInfo(QDir::homePath()).absolutePath()}) {
        const QString refusal = refuseToClearPublishFolder(folder, project);
        QVERIFY2(!refusal.isEmpty(), qPrintable(folder));
        // The refusal must quote the folder as it was passed, even where that is "bin/..".
        QVERIFY(refusal.contains(folder));
    }
}

QTEST_GUILESS_MAIN(TestBuildPublish)
#include "tst_buildpublish.moc"
