/*
 * Checks the helper functions for text, paths, files, the registry and child processes, mostly
 * through tables of input and expected result. A data function fills the table and the test
 * function of the same name runs once for each row. The process tests start real programs such as
 * printf, cat and sh, so those must be on the search path. The last pair handles several unrelated
 * routines in one table: it prepares registry values and files, picks the routine by name and
 * compares its result as text. TAVRIN_TEST_SCRATCH must name a writable folder, and TAVRIN_BIN_DIR
 * the folder of the built libraries.
 */
#include "app/utilities.h"

#include "app/mainform.h"

#include "platform/processrunner.h"
#include "platform/registrystore.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tavrin;

// Qt Test pairs the slots by name: a function ending in _data supplies the rows for the one
// without that ending, so both have to be renamed together.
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
    void routines_data();
    void routines();

private:
    // Shared by the five runCommandCapture tests, which run one after another.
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
    // Output of a command-line tool often ends in a line break, which must not spoil the last
    // part.
    QTest::newRow("trailing text") << "10.2.4\n" << 10020400;
    // Nothing is skipped at the front: a leading letter makes the result 0, the same as for empty
    // text.
    QTest::newRow("letter first") << "v16.0.0" << 0;
    QTest::newRow("empty") << "" << 0;
    // A part above 99 runs into the next higher one: 1000000 + 100 * 10000 = 2000000, which equals
    // version 2.0. Comparisons hold only while the lower parts stay below 100.
    QTest::newRow("part spills") << "1.100" << 2000000;
    // 99999 * 1000000 does not fit an int, so the result stops at the largest int instead of
    // wrapping to a negative number.
    QTest::newRow("huge saturates") << "99999.0.0" << std::numeric_limits<int>::max();
}

void TestUtilities::versionToInt()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(VersionToInt(text), expected);
}

// True is the word "true" in any letter case, or a whole number other than zero. Everything else
// is false, including "yes" and empty text.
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
    // The entire text has to be a number; a leading digit is not enough.
    QTest::newRow("number with text") << "1a" << false;
}

void TestUtilities::textToBool()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(TextToBool(text), expected);
    // Converting back gives the capitalised word, so "-1" and "TRUE" both come out as "True".
    QCOMPARE(BoolToText(TextToBool(text)), expected ? QStringLiteral("True") : QStringLiteral("False"));
}

// Reads digits up to the first other character. A result of 0 can mean a zero or no leading number
// at all, and callers cannot tell the two apart.
void TestUtilities::leadingInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("version") << "2023.7" << 2023;
    // There is no digit before the point, and the 7 behind it is not used.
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
    // The markers are found regardless of letter case: "<b>" matches "<B>" in the text.
    QTest::newRow("both found") << "a<B>x</b>c"
                                << "<b>"
                                << "</b>" << false << "x";
    // With include set, the markers are put back as the caller wrote them, so the "<B>" of the
    // text becomes "<b>".
    QTest::newRow("markers wrapped as passed") << "a<B>x</b>c"
                                               << "<b>"
                                               << "</b>" << true << "<b>x</b>";
    // Without the start marker the result is empty, and include adds no markers to it.
    QTest::newRow("no start") << "abc"
                              << "<b>"
                              << "</b>" << true << "";
    // Without the end marker everything after the start is returned.
    QTest::newRow("no end") << "a<b>xyz"
                            << "<b>"
                            << "</b>" << false << "xyz";
    // An empty result stays empty even with include, so a caller can test for it without knowing
    // the markers.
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

// Outer blanks and quotes are removed, repeated separators become one, and the result ends in
// exactly one separator. The form of the path can override the delimiter passed in, as the Windows
// rows show.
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
    // Unescaped, the input is dir\\sub\x. Both the doubled and the single backslash turn into one
    // slash.
    QTest::newRow("linux backslashes") << "dir\\\\sub\\x"
                                       << "/"
                                       << "dir/sub/x/";
    QTest::newRow("linux root stays") << "/"
                                      << "/"
                                      << "/";
    // The root is its own closing separator, so "//" shrinks to "/" and gets no second one.
    QTest::newRow("linux root doubled") << "//"
                                        << "/"
                                        << "/";
    QTest::newRow("relative") << "uploads"
                              << "/"
                              << "uploads/";
    // Empty stays empty. Adding the separator here would turn "no path" into the root folder.
    QTest::newRow("empty") << ""
                           << "/"
                           << "";
    // The two slashes after the scheme are kept while the later doubles are reduced.
    QTest::newRow("web address") << "http://host//a//b"
                                 << "/"
                                 << "http://host/a/b/";
    // A drive letter makes it a Windows path, so backslashes are used although the caller passed a
    // slash.
    QTest::newRow("windows quoted") << "\"C:\\dir//sub/\""
                                    << "/"
                                    << "C:\\dir\\sub\\";
    // The two leading backslashes mark a network share and must survive the removal of doubles;
    // only the rest is converted.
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
    // Without arguments the text is not treated as a format at all, so a plain percent sign is
    // allowed in it.
    QTest::newRow("percent without arguments") << "100% done" << QVariantList{} << "100% done";
    QTest::newRow("specifier without arguments") << "%s and %d" << QVariantList{} << "%s and %d";
    QTest::newRow("string") << "Data type is %s." << QVariantList{QStringLiteral("int")}
                            << "Data type is int.";
    QTest::newRow("two") << "%s of %d" << QVariantList{QStringLiteral("a"), 3} << "a of 3";
    // The precision pads to two digits: 10 becomes "0a" and 255 becomes "ff".
    QTest::newRow("hex") << "%.2x%.2x" << QVariantList{10, 255} << "0aff";
    QTest::newRow("escaped percent") << "%d%%" << QVariantList{50} << "50%";
    // "ab" is filled up with three blanks on the left to reach width 5, and the minus sign puts
    // the two blanks for 7 on the right.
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
    // Too few arguments have to throw instead of leaving a gap in the text.
    QVERIFY_THROWS_EXCEPTION(FormatError, FormatText(QStringLiteral("%s %s"), {QStringLiteral("one")}));
    QVERIFY_THROWS_EXCEPTION(FormatError, FormatText(QStringLiteral("%d"), {QStringLiteral("x")}));
    // As soon as an argument is passed, a percent sign at the end is an unfinished specifier.
    // Without arguments the same text would be returned unchanged.
    QVERIFY_THROWS_EXCEPTION(FormatError, FormatText(QStringLiteral("50%"), {1}));
}

// The name is looked up as given, in lower case and in upper case. If none of them exists, the
// caller gets its own name back and not an empty text.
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
    // One table for each spelling: mixed, all lower and all upper case. Each row can therefore
    // succeed through one form only.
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
    // The bytes hold a lone LF, a CRLF and a lone CR, followed by the two-byte UTF-8 form of
    // U+00E9. The file is opened without text mode, so they reach the disk as written.
    file.write("a\nb\r\nc\rd\xc3\xa9");
    file.close();
    // All three kinds of line break become CRLF, and an existing CRLF is not doubled.
    QCOMPARE(ReadUtf8TextFile(path), QStringLiteral("a\r\nb\r\nc\r\nd\u00e9"));
    // A missing file reads as empty text, so callers cannot tell it from an empty file by the
    // result.
    QCOMPARE(ReadUtf8TextFile(path + QStringLiteral(".missing")), QString());
}

void TestUtilities::runCommandCaptureKeepsArgumentsWhole()
{
    // printf repeats its format for each further argument, so the brackets show where each one
    // starts and ends. A shell in between would split at the blanks and the semicolon and replace
    // $HOME.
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
    // If the input were left open, cat would run into the ten-second limit and fail here instead
    // of hanging the test run.
    QVERIFY(!result.timedOut);
    QCOMPARE(result.output, QString());
}

void TestUtilities::runCommandCaptureJoinsStreams()
{
    // Both streams come back as one text, in the order the child wrote them.
    const QString scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    // The script alternates between the two streams, so collecting them separately and appending
    // one to the other would give a different text. pwd adds the working folder to the output.
    const CommandOutput result =
        RunCommandCapture(m_runner, QStringLiteral("sh"),
                          {QStringLiteral("-c"),
                           QStringLiteral("echo out1; echo err1 >&2; echo out2; echo err2 >&2; pwd; exit 3")},
                          scratch);
    QVERIFY(result.started);
    // A non-zero exit code is passed on as a result and does not count as a failure to start.
    QCOMPARE(result.exitCode, 3);
    // The scratch path may contain links, which pwd reports resolved, so the expected folder is
    // resolved too.
    QCOMPARE(result.output, QStringLiteral("out1\nerr1\nout2\nerr2\n") + QDir(scratch).canonicalPath() +
                                QStringLiteral("\n"));
}

void TestUtilities::runCommandCaptureTimesOut()
{
    QElapsedTimer clock;
    clock.start();
    const CommandOutput result = RunCommandCapture(m_runner, QStringLiteral("sleep"), {QStringLiteral("30")},
                                                   QString(), std::chrono::milliseconds(300));
    QVERIFY(result.started);
    QVERIFY(result.timedOut);
    // The limit is far above the 300 ms timeout, to allow for a slow machine, but below the 30
    // seconds of sleep. Waiting for the child to finish by itself would therefore fail.
    QVERIFY(clock.elapsed() < 20000);
}

// A program that cannot be found is reported through started, with empty output, and not by an
// exception.
void TestUtilities::runCommandCaptureMissingProgram()
{
    const CommandOutput result = RunCommandCapture(m_runner, QStringLiteral("tavrin-no-such-tool"),
                                                   {QStringLiteral("--version")}, QString());
    QVERIFY(!result.started);
    QCOMPARE(result.output, QString());
}

// Arguments and results are all text, so that routines with different signatures fit one table.
// The routine column selects a branch in routines(), and a new routine needs a branch there.
// {scratch} and {bin} are replaced by real folders when the row runs.
void TestUtilities::routines_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    // A 64-bit program is never the 32-bit guest of a 64-bit system.
    QTest::newRow("IsWindows64") << "IsWindows64" << QStringList() << "False";
    QTest::newRow("ReadHKCUString") << "ReadHKCUString" << QStringList{"Software\\Probe", "Name"}
                                    << "user value";
    QTest::newRow("ReadHKCUString missing value")
        << "ReadHKCUString" << QStringList{"Software\\Probe", "Other"} << "";
    QTest::newRow("ReadHKCUString missing key")
        << "ReadHKCUString" << QStringList{"Software\\None", "Name"} << "";
    QTest::newRow("ReadHKLMString") << "ReadHKLMString" << QStringList{"Software\\Probe", "Name"}
                                    << "machine value";
    QTest::newRow("ReadHKLMString missing")
        << "ReadHKLMString" << QStringList{"Software\\None", "Name"} << "";
    QTest::newRow("IdentityInt") << "IdentityInt" << QStringList{"255"} << "255";
    QTest::newRow("IdentityInt negative") << "IdentityInt" << QStringList{"-1"} << "-1";
    // The step up and down again is folded away, leaving each folder once.
    QTest::newRow("GetLongFileName levels")
        << "GetLongFileName" << QStringList{"{scratch}/Long Folder/../Long Folder/File.TXT"}
        << "{scratch}/Long Folder/File.TXT";
    // Paths that cannot be resolved, such as a missing file, come back unchanged.
    QTest::newRow("GetLongFileName missing")
        << "GetLongFileName" << QStringList{"{scratch}/nothing.txt"} << "{scratch}/nothing.txt";
    QTest::newRow("GetLongFileName wildcard")
        << "GetLongFileName" << QStringList{"{scratch}/*.TXT"} << "{scratch}/*.TXT";
    QTest::newRow("GetLongFileName double backslash")
        << "GetLongFileName" << QStringList{"\\\\server\\share"} << "\\\\server\\share";
    // Tied to the version of the built library, so this row has to change along with it.
    QTest::newRow("GetFileVersion of the schema reader")
        << "GetFileVersion" << QStringList{"{bin}/libOrlenta.so"} << "19.4.0.0";
    // A file without version information leaves all four numbers at -1.
    QTest::newRow("GetFileVersion without version")
        << "GetFileVersion" << QStringList{"{scratch}/Long Folder/File.TXT"} << "-1.-1.-1.-1";
    // Three of the four files match: a.txt, below/c.txt and below/d.md. That takes in the
    // subfolder and ignores letter case, as a.txt holds "NEEDLE".
    QTest::newRow("FileGrep every hit") << "FileGrep" << QStringList{"needle", "all"} << "3";
    QTest::newRow("FileGrep stopped at the first hit") << "FileGrep" << QStringList{"needle", "first"} << "1";
    QTest::newRow("FileGrep name filter") << "FileGrep" << QStringList{"needle", "all", "*.md"} << "1";
    QTest::newRow("FileGrep no hit") << "FileGrep" << QStringList{"absent", "all"} << "0";
}

void TestUtilities::routines()
{
    QFETCH(QString, routine);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const QString scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    const QString bin = qEnvironmentVariable("TAVRIN_BIN_DIR");
    const auto place = [&](QString text) {
        return text.replace(QLatin1String("{scratch}"), scratch).replace(QLatin1String("{bin}"), bin);
    };
    for (QString& argument : arguments)
        argument = place(argument);
    // The expected text can hold the same placeholders, as the GetLongFileName rows do.
    expected = place(expected);

    // Both roots get the same key and value name with different texts, so a routine that reads the
    // wrong root is noticed. All of this is set up again for every row, which only overwrites the
    // same data.
    auto& store = platform::RegistryStore::instance();
    store.writeString(platform::RegRoot::CurrentUser, QStringLiteral("Software\\Probe"),
                      QStringLiteral("Name"), QStringLiteral("user value"));
    store.writeString(platform::RegRoot::LocalMachine, QStringLiteral("Software\\Probe"),
                      QStringLiteral("Name"), QStringLiteral("machine value"));
    QVERIFY(QDir().mkpath(scratch + QStringLiteral("/Long Folder")));
    QFile plain(scratch + QStringLiteral("/Long Folder/File.TXT"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("no version here");
    plain.close();
    const QString grepFolder = scratch + QStringLiteral("/grep");
    QVERIFY(QDir().mkpath(grepFolder + QStringLiteral("/below")));
    // The first entry names std::pair so that the element type of the list can be deduced; the
    // others follow it.
    for (const auto& [name, text] : {std::pair{"a.txt", "a NEEDLE"},
                                     {"b.txt", "none"},
                                     {"below/c.txt", "needle"},
                                     {"below/d.md", "a needle"}}) {
        QFile file(grepFolder + QLatin1Char('/') + QString::fromLatin1(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QString actual;
    if (routine == QLatin1String("IsWindows64")) {
        actual = BoolToText(IsWindows64());
    } else if (routine == QLatin1String("ReadHKCUString")) {
        actual = ReadHKCUString(arguments.at(0), arguments.at(1));
    } else if (routine == QLatin1String("ReadHKLMString")) {
        actual = ReadHKLMString(arguments.at(0), arguments.at(1));
    } else if (routine == QLatin1String("IdentityInt")) {
        actual = QString::number(IdentityInt(arguments.at(0).toInt()));
    } else if (routine == QLatin1String("GetLongFileName")) {
        actual = GetLongFileName(arguments.at(0));
    } else if (routine == QLatin1String("GetFileVersion")) {
        // Start values that no row expects from a file with a version, so an untouched number
        // shows up in the result.
        int major = -1, minor = -1, release = -1, build = -1;
        GetFileVersion(arguments.at(0), major, minor, release, build);
        actual = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
    } else if (routine == QLatin1String("FileGrep")) {
        FileGrep grep;
        grep.Folder = grepFolder;
        grep.Text = arguments.at(0);
        // From the third argument on come the name filters. Rows without one pass an empty list,
        // which searches all files.
        grep.NameFilters = arguments.mid(2);
        // With this handler set the search ends at the first hit. Left unset, it counts every
        // matching file.
        if (arguments.at(1) == QLatin1String("first"))
            grep.OnFound = TMainForm::FileGrepFound;
        actual = QString::number(grep.Execute());
    } else {
        // Without this branch a misspelt routine name would leave actual empty and pass in rows
        // that expect an empty text.
        QFAIL(qPrintable(QStringLiteral("no such routine: ") + routine));
    }
    QCOMPARE(actual, expected);
}

// Creates only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestUtilities)
#include "tst_utilities.moc"
