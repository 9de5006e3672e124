#include "app/utilities.h"

#include "platform/processrunner.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tavrin;

class TestUtilities : public QObject
{
    Q_OBJECT
private slots:
    void versionToInt_data();
    void versionToInt();
    void textToBool_data();
    void textToBool();
    void leadingInt_data();
    void leadingInt();
    void extractBetween_data();
    void extractBetween();
    void cleanPath_data();
    void cleanPath();
    void formatText_data();
    void formatText();
    void formatTextMismatchThrows();
    void getProjectTableName_data();
    void getProjectTableName();
    void readUtf8TextFileNormalisesLineBreaks();
    void runCommandCaptureKeepsArgumentsWhole();
    void runCommandCaptureClosesInput();
    void runCommandCaptureJoinsStreams();
    void runCommandCaptureTimesOut();
    void runCommandCaptureMissingProgram();

private:
    platform::ProcessRunner m_runner;
};

void TestUtilities::versionToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("three parts") << "8.0.0" << 8000000;
    QTest::newRow("major only") << "8" << 8000000;
    QTest::newRow("four parts") << "1.2.3.4" << 1020304;
    QTest::newRow("npm old") << "7.24.0" << 7240000;
    QTest::newRow("trailing text") << "10.2.4\n" << 10020400;
    QTest::newRow("letter first") << "v16.0.0" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("part spills") << "1.100" << 2000000;
    QTest::newRow("huge saturates") << "99999.0.0" << std::numeric_limits<int>::max();
}

void TestUtilities::versionToInt()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(VersionToInt(text), expected);
}

void TestUtilities::textToBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("minus one") << "-1" << true;
    QTest::newRow("one") << "1" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("zeros") << "00" << false;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("yes") << "yes" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("number with text") << "1a" << false;
}

void TestUtilities::textToBool()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(TextToBool(text), expected);
    QCOMPARE(BoolToText(TextToBool(text)), expected ? QStringLiteral("True") : QStringLiteral("False"));
}

void TestUtilities::leadingInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("version") << "2023.7" << 2023;
    QTest::newRow("point first") << ".7" << 0;
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestUtilities::leadingInt()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(LeadingInt(text), expected);
}

void TestUtilities::extractBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("include");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both found") << "a<B>x</b>c"
                                << "<b>"
                                << "</b>" << false << "x";
    QTest::newRow("markers wrapped as passed") << "a<B>x</b>c"
                                               << "<b>"
                                               << "</b>" << true << "<b>x</b>";
    QTest::newRow("no start") << "abc"
                              << "<b>"
                              << "</b>" << true << "";
    QTest::newRow("no end") << "a<b>xyz"
                            << "<b>"
                            << "</b>" << false << "xyz";
    QTest::newRow("empty part not wrapped") << "<b></b>"
                                            << "<b>"
                                            << "</b>" << true << "";
}

void TestUtilities::extractBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, include);
    QFETCH(QString, expected);
    QCOMPARE(ExtractBetween(text, start, end, include), expected);
}

void TestUtilities::cleanPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("linux doubles") << "/home//user///x/"
                                   << "/"
                                   << "/home/user/x/";
    QTest::newRow("linux quoted") << "  \"/srv/site\"  "
                                  << "/"
                                  << "/srv/site/";
    QTest::newRow("linux single quoted") << "'/srv/a b'"
                                         << "/"
                                         << "/srv/a b/";
    QTest::newRow("linux backslashes") << "dir\\\\sub\\x"
                                       << "/"
                                       << "dir/sub/x/";
    QTest::newRow("linux root stays") << "/"
                                      << "/"
                                      << "/";
    QTest::newRow("linux root doubled") << "//"
                                        << "/"
                                        << "/";
    QTest::newRow("relative") << "uploads"
                              << "/"
                              << "uploads/";
    QTest::newRow("empty") << ""
                           << "/"
                           << "";
    QTest::newRow("web address") << "http://host//a//b"
                                 << "/"
                                 << "http://host/a/b/";
    QTest::newRow("windows quoted") << "\"C:\\dir//sub/\""
                                    << "/"
                                    << "C:\\dir\\sub\\";
    QTest::newRow("unc") << "\\\\server\\share/x"
                         << "/"
                         << "\\\\server\\share\\x\\";
}

void TestUtilities::cleanPath()
{
    QFETCH(QString, path);
    QFETCH(QString, delimiter);
    QFETCH(QString, expected);
    QCOMPARE(CleanPath(path, delimiter), expected);
}

void TestUtilities::formatText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("percent without arguments") << "100% done" << QVariantList{} << "100% done";
    QTest::newRow("specifier without arguments") << "%s and %d" << QVariantList{} << "%s and %d";
    QTest::newRow("string") << "Data type is %s." << QVariantList{QStringLiteral("int")}
                            << "Data type is int.";
    QTest::newRow("two") << "%s of %d" << QVariantList{QStringLiteral("a"), 3} << "a of 3";
    QTest::newRow("hex") << "%.2x%.2x" << QVariantList{10, 255} << "0aff";
    QTest::newRow("escaped percent") << "%d%%" << QVariantList{50} << "50%";
    QTest::newRow("width") << "[%5s][%-3d]" << QVariantList{QStringLiteral("ab"), 7} << "[   ab][7  ]";
}

void TestUtilities::formatText()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(FormatText(format, arguments), expected);
}

void TestUtilities::formatTextMismatchThrows()
{
    QVERIFY_THROWS_EXCEPTION(FormatError, FormatText(QStringLiteral("%s %s"), {QStringLiteral("one")}));
    QVERIFY_THROWS_EXCEPTION(FormatError, FormatText(QStringLiteral("%d"), {QStringLiteral("x")}));
    QVERIFY_THROWS_EXCEPTION(FormatError, FormatText(QStringLiteral("50%"), {1}));
}

void TestUtilities::getProjectTableName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same") << "Orders"
                          << "Orders";
    QTest::newRow("lower hit") << "CUSTOMERS"
                               << "customers";
    QTest::newRow("upper hit") << "region"
                               << "REGION";
    QTest::newRow("miss keeps name") << "Nothing"
                                     << "Nothing";
}

void TestUtilities::getProjectTableName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QStringList tables{QStringLiteral("Orders"), QStringLiteral("customers"), QStringLiteral("REGION")};
    // The engine's lookup finds exact names only.
    const auto lookup = [&tables](const QString& candidate) -> std::optional<QString> {
        if (tables.contains(candidate))
            return candidate;
        return std::nullopt;
    };
    QCOMPARE(GetProjectTableName(name, lookup), expected);
}

void TestUtilities::readUtf8TextFileNormalisesLineBreaks()
{
    const QString path =
        QDir(qEnvironmentVariable("TAVRIN_TEST_SCRATCH")).filePath(QStringLiteral("text.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a\nb\r\nc\rd\xc3\xa9");
    file.close();
    QCOMPARE(ReadUtf8TextFile(path), QStringLiteral("a\r\nb\r\nc\r\nd\u00e9"));
    QCOMPARE(ReadUtf8TextFile(path + QStringLiteral(".missing")), QString());
}

void TestUtilities::runCommandCaptureKeepsArgumentsWhole()
{
    const CommandOutput result = RunCommandCapture(
        m_runner, QStringLiteral("printf"),
        {QStringLiteral("[%s]"), QStringLiteral("a b; rm -rf x"), QStringLiteral("$HOME \"q\"")},
        QDir::tempPath());
    QVERIFY(result.started);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, QStringLiteral("[a b; rm -rf x][$HOME \"q\"]"));
}

void TestUtilities::runCommandCaptureClosesInput()
{
    // cat waits for its input to end: it returns at once only when the input is closed.
    const CommandOutput result =
        RunCommandCapture(m_runner, QStringLiteral("cat"), {}, QString(), std::chrono::seconds(10));
    QVERIFY(result.started);
    QVERIFY(!result.timedOut);
    QCOMPARE(result.output, QString());
}

void TestUtilities::runCommandCaptureJoinsStreams()
{
    const QString scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    const CommandOutput result = RunCommandCapture(
        m_runner, QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; pwd; exit 3")}, scratch);
    QVERIFY(result.started);
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.output,
             QStringLiteral("out\n") + QDir(scratch).canonicalPath() + QStringLiteral("\nerr\n"));
}

void TestUtilities::runCommandCaptureTimesOut()
{
    QElapsedTimer clock;
    clock.start();
    const CommandOutput result = RunCommandCapture(m_runner, QStringLiteral("sleep"), {QStringLiteral("30")},
                                                   QString(), std::chrono::milliseconds(300));
    QVERIFY(result.started);
    QVERIFY(result.timedOut);
    QVERIFY(clock.elapsed() < 20000);
}

void TestUtilities::runCommandCaptureMissingProgram()
{
    const CommandOutput result = RunCommandCapture(m_runner, QStringLiteral("tavrin-no-such-tool"),
                                                   {QStringLiteral("--version")}, QString());
    QVERIFY(!result.started);
    QCOMPARE(result.output, QString());
}

QTEST_GUILESS_MAIN(TestUtilities)
#include "tst_utilities.moc"
