/*
 * Checks running outside programs: collected output, output streamed line by line, time limits,
 * cancelling, detached starts, and opening addresses and folders on the desktop. Most tests run a
 * real program, either a common Unix tool or the helper whose path the build supplies, and then
 * compare the returned result. For the opening tests a recording script takes the place of
 * xdg-open by being found first on PATH, so PATH is saved once at the start and put back after
 * each test.
 */
#include "platform/processrunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <thread>

using platform::ProcessResult;
using platform::ProcessRunner;

namespace {

// The build has to define PLATFORM_HELPER as a string literal with the path of the helper program.
const QString helper = QStringLiteral(PLATFORM_HELPER);

// Gone, or a zombie nobody reaped yet: either way no longer running.
bool processEnded(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The line reads like "123 (sleep) S 1". The name in brackets may itself hold brackets or
    // blanks, so the search starts from the end, and the state letter is two characters after the
    // last bracket.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

} // namespace

class TestProcessRunner : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the class and removed with it, so files made by one test are still
    // there for the next.
    QTemporaryDir m_dir;
    QByteArray m_path;

    // A fake xdg-open first on PATH that records its arguments, one a line.
    QString installFakeOpener()
    {
        const QString bin = m_dir.filePath("bin");
        QDir().mkpath(bin);
        QFile script(bin + "/xdg-open");
        if (!script.open(QIODevice::WriteOnly))
            return {};
        // The first line recorded is the number of arguments, which shows whether a value with
        // blanks was split. Writing to a second name and renaming it at the end means that a
        // record, once it exists, is complete.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$FAKE_RECORD.tmp\"\n"
                     "mv \"$FAKE_RECORD.tmp\" \"$FAKE_RECORD\"\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ":" + m_path);
        QString record = m_dir.filePath("record.txt");
        // A record left by an earlier row would otherwise pass for the result of this one.
        QFile::remove(record);
        qputenv("FAKE_RECORD", QFile::encodeName(record));
        return record;
    }

private slots:
    void initTestCase() { m_path = qgetenv("PATH"); }
    // Runs after failed tests too, so the changed PATH cannot leak into tests that need the usual
    // tools.
    void cleanup() { qputenv("PATH", m_path); }

    void captureCollectsBothChannels()
    {
        ProcessRunner runner;
        const ProcessResult result = runner.capture(helper, {"lines", "4"}, {}, 30000);
        QVERIFY(result.started);
        QVERIFY(!result.timedOut);
        // The helper ends with 3 on purpose: a nonzero exit code is passed on as a result and
        // leaves the error text empty.
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.stdOut, QString("line 0\nline 2\n"));
        QCOMPARE(result.stdErr, QString("line 1\nline 3\n"));
        QVERIFY(result.errorText.isEmpty());
    }

    void captureUsesFolderAndEnvironment()
    {
        ProcessRunner runner;
        const ProcessResult pwd = runner.capture("pwd", {}, m_dir.path(), 30000);
        // The temporary folder may be reached through a symbolic link, while pwd can print the
        // resolved path, so the expected side is resolved as well.
        QCOMPARE(pwd.stdOut.trimmed(), QDir(m_dir.path()).canonicalPath());
        const ProcessResult env =
            runner.capture(helper, {"env", "TAVRIN_PROBE"}, {}, 30000, {{"TAVRIN_PROBE", "a b;$(x)"}});
        QCOMPARE(env.stdOut, QString("a b;$(x)"));
    }

    void argumentsAreNotInterpreted()
    {
        ProcessRunner runner;
        // printf repeats its format for each further argument, so four arguments give four pieces
        // ended by a bar. With a shell in between, the variable, the backquotes and the star would
        // be expanded.
        const ProcessResult result =
            runner.capture("printf", {"%s|", "a b", "$HOME", "`id`", "*"}, {}, 30000);
        QCOMPARE(result.stdOut, QString("a b|$HOME|`id`|*|"));
    }

    void standardInputIsClosed()
    {
        ProcessRunner runner;
        // The child must see a regular end of input. An inherited terminal could block it, and a
        // missing descriptor would make the helper print "error".
        QCOMPARE(runner.capture(helper, {"stdin"}, {}, 30000).stdOut, QString("eof"));
    }

    void timeOutStopsTheProgram()
    {
        ProcessRunner runner;
        QElapsedTimer clock;
        clock.start();
        const ProcessResult result = runner.capture("sleep", {"30"}, {}, 300);
        // Far above the 300 ms limit to allow for slow machines, yet far below the 30 seconds the
        // program would take if it were not stopped.
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(result.started);
        QVERIFY(result.timedOut);
        QVERIFY2(result.errorText.contains("sleep"), qPrintable(result.errorText));
    }

    void timeOutStopsGrandchildren()
    {
        const QString pidFile = m_dir.filePath("grandchild.pid");
        ProcessRunner runner;
        // The limit of one second gives the helper time to start its child and write the pid file
        // before it is stopped.
        const ProcessResult result = runner.capture(helper, {"grandchild", pidFile}, {}, 1000);
        QVERIFY(result.timedOut);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 pid = file.readAll().toLongLong();
        // An empty or unreadable number converts to 0, which fails here rather than being looked
        // up as a process.
        QVERIFY(pid > 0);
        // The child sleeps for 30 seconds, so if the runner stopped just the helper, the child
        // would outlive these 5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(pid), 5000);
    }

    void missingProgramIsReported()
    {
        ProcessRunner runner;
        QElapsedTimer clock;
        clock.start();
        // Without a time limit, a start failure that went unnoticed would wait forever, so the
        // failure itself has to end the call.
        const ProcessResult result =
            runner.capture("tavrin-no-such-program", {}, {}, ProcessRunner::NoTimeout);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(!result.started);
        QVERIFY2(result.errorText.contains("tavrin-no-such-program"), qPrintable(result.errorText));
        bool called = false;
        const ProcessResult streamed =
            runner.stream("tavrin-no-such-program", {}, {}, ProcessRunner::NoTimeout,
                          [&](const QString&, bool) { called = true; });
        QVERIFY(!streamed.started);
        QVERIFY(!called);
    }

    void crashIsReported()
    {
        ProcessRunner runner;
        // The shell kills itself with a signal it cannot catch, so the program counts as started
        // and crashed rather than as ended with an exit code.
        const ProcessResult result = runner.capture("sh", {"-c", "kill -9 $$"}, {}, 30000);
        QVERIFY(result.started);
        QVERIFY(result.crashed);
        QVERIFY(!result.errorText.isEmpty());
    }

    void streamedLinesArriveInOrder()
    {
        // Standard output and standard error come as one stream, in writing order.
        ProcessRunner runner;
        QStringList lines;
        // The helper writes odd lines to standard error and flushes each line, so the numbers come
        // in order only if both channels share one pipe. For the same reason no line is marked as
        // an error.
        const ProcessResult result =
            runner.stream(helper, {"lines", "400"}, {}, 60000, [&](const QString& line, bool isError) {
                QVERIFY(!isError);
                lines.append(line);
            });
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(lines.size(), 400);
        for (int i = 0; i < 400; ++i)
            QCOMPARE(lines[i], QString("line %1").arg(i));
    }

    void streamSplitsLinesExactly()
    {
        ProcessRunner runner;
        QStringList lines;
        runner.stream("sh",
                      {"-c", "printf 'a\\r\\n\\nb \\303\\244\\rc\\n'; printf 'err\\n' >&2; printf last"}, {},
                      30000, [&](const QString& line, bool) { lines.append(line); });
        QCOMPARE(lines, (QStringList{"a", "", QString::fromUtf8("b \xc3\xa4"), "c", "err", "last"}));
    }

    void outputLineSplitter_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QList<QByteArray>{"a\r\nb\r\n"} << QStringList{"a", "b"};
        QTest::newRow("lone CR") << QList<QByteArray>{"a\rb"} << QStringList{"a", "b"};
        // A CR at the end of one chunk and the LF that opens the next are a single line end, so no
        // empty line may appear between "a" and "b".
        QTest::newRow("CR LF split") << QList<QByteArray>{"a\r", "\nb\n"} << QStringList{"a", "b"};
        QTest::newRow("empty line kept") << QList<QByteArray>{"a\n\nb"} << QStringList{"a", "", "b"};
        QTest::newRow("no last newline") << QList<QByteArray>{"a\nrest"} << QStringList{"a", "rest"};
        QTest::newRow("longer than a read")
            << QList<QByteArray>{QByteArray(255, 'x'), QByteArray(100, 'y') + "\n"}
            << QStringList{QString(255, 'x') + QString(100, 'y')};
        // Neither chunk is valid UTF-8 alone, so bytes have to be joined across chunks before they
        // are decoded.
        QTest::newRow("UTF-8 split") << QList<QByteArray>{"\xc3", "\xa4\n"}
                                     << QStringList{QString::fromUtf8("\xc3\xa4")};
        // The length 6 is needed to carry the text past the NUL byte.
        QTest::newRow("NUL loses only itself")
            << QList<QByteArray>{QByteArray("ab\0cd\n", 6)} << QStringList{"abcd"};
        QTest::newRow("nothing") << QList<QByteArray>{""} << QStringList{};
    }

    void outputLineSplitter()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        QStringList got;
        platform::OutputLineSplitter splitter([&](const QString& line) { got.append(line); });
        for (const QByteArray& chunk : chunks)
            splitter.add(chunk);
        // Marks the end of input, so that a rest without a line end, such as "rest" above, is
        // still handed out.
        splitter.finish();
        QCOMPARE(got, lines);
    }

    void streamCanBeCancelled()
    {
        ProcessRunner runner;
        // Atomic because the other thread sets it while stream, which blocks this thread, is
        // reading it.
        std::atomic_bool cancel = false;
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancel = true;
        });
        QElapsedTimer clock;
        clock.start();
        const ProcessResult result = runner.stream(
            "sleep", {"30"}, {}, ProcessRunner::NoTimeout, [](const QString&, bool) {}, &cancel);
        // The thread refers to the local flag, so it must have ended before the flag goes out of
        // scope.
        canceller.join();
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(result.cancelled);
        QVERIFY(!result.timedOut);
    }

    void startDetached()
    {
        ProcessRunner runner;
        const QString marker = m_dir.filePath("detached.txt");
        QString error;
        qint64 pid = 0;
        QVERIFY2(runner.startDetached("touch", {marker}, {}, {}, &error, &pid), qPrintable(error));
        QVERIFY(pid > 0);
        // The call returns without waiting for the program, so the file may appear a little later.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
        QVERIFY(!runner.startDetached("tavrin-no-such-program", {}, {}, {}, &error));
        QVERIFY(error.contains("tavrin-no-such-program"));
    }

    void openUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("passed"); // empty: refused
        QTest::newRow("http") << "http://localhost:5000/area"
                              << "http://localhost:5000/area";
        // What reaches the opener is the normalized form: scheme and host in lower case, path and
        // query kept.
        QTest::newRow("https, upper case") << "HTTPS://Example.com/a?b=1"
                                           << "https://example.com/a?b=1";
        QTest::newRow("blank encoded") << "http://example.com/a b"
                                       << "http://example.com/a%20b";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("no host") << "http://"
                                 << "";
        // Passed on unchanged, this would be read by the opener as an option. Like the relative
        // name below, it has no scheme.
        QTest::newRow("option") << "--help"
                                << "";
        QTest::newRow("relative") << "example.com"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void openUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, passed);
        const QString record = installFakeOpener();
        ProcessRunner runner;
        QString error;
        const bool opened = runner.openUrl(url, &error);
        if (passed.isEmpty()) {
            QVERIFY(!opened);
            QVERIFY(!error.isEmpty());
            // The opener runs on its own, so a wrongly started one gets a moment to leave its
            // record before the check.
            QTest::qWait(100);
            QVERIFY(!QFile::exists(record));
            return;
        }
        QVERIFY2(opened, qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One argument, then the address itself.
        QCOMPARE(QString::fromUtf8(file.readAll()), "1\n" + passed + "\n");
    }

    void openFolder()
    {
        const QString record = installFakeOpener();
        ProcessRunner runner;
        QString error;
        QVERIFY(!runner.openFolder(m_dir.filePath("missing"), &error));
        QVERIFY(error.contains("missing"));
        // The fake opener just installed serves as an existing path that is a file, not a folder.
        QVERIFY(!runner.openFolder(m_dir.filePath("bin/xdg-open"), &error));
        QDir().mkpath(m_dir.filePath("-n folder"));
        // Makes the relative name below resolve to the folder just created. The record must then
        // hold the absolute path, whose leading slash keeps the name from looking like an option.
        QDir::setCurrent(m_dir.path());
        QVERIFY2(runner.openFolder("-n folder", &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), "1\n" + m_dir.filePath("-n folder") + "\n");
    }

    void missingOpenerIsReported()
    {
        // This folder is never created, so the search along PATH finds no opener at all, even on a
        // machine that has one.
        qputenv("PATH", QFile::encodeName(m_dir.filePath("empty")));
        ProcessRunner runner;
        QString error;
        QVERIFY(!runner.openUrl("https://example.com", &error));
        QVERIFY2(error.contains("xdg-open"), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
