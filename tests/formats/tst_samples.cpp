/*
 * Drives the loaders of seven formats from one table of sample files and expected outcomes.
 * samples() holds the table, loadsEverySample_data() turns it into test rows, and load() picks the
 * loader by the format key of the row. A last test walks the sample folder and compares it with
 * the same table, so a sample added without a row is noticed.
 */
#include "formats/aspcodebase.h"
#include "formats/lang.h"
#include "formats/settings.h"
#include "formats/theme.h"
#include "formats/vycode.h"
#include "formats/vyextension2.h"
#include "formats/vytheme.h"

#include "formatstestsupport.h"

#include <QDirIterator>
#include <QSet>

using formats::FormatError;

// Every sample file, loaded with the loader of its format: the good ones load,
// the broken and foreign ones fail with the kind of error their fault calls for.
class TestSamples : public QObject
{
    Q_OBJECT

private:
    // One expectation: loading path with the loader for format either succeeds, when failure is
    // empty, or throws that kind of error. A path may stand in several rows with different
    // formats.
    struct Sample
    {
        // Relative to the sample folder, with forward slashes and in UTF-8;
        // everySampleFileIsListed() compares it letter by letter.
        const char* path;
        const char* format;
        std::optional<FormatError::Kind> failure;
    };
    static QList<Sample> samples();
    static void load(const QString& format, const QString& path);

private slots:
    // Qt Test pairs the two by name: it calls the _data slot first and then runs the test once for
    // each row.
    void loadsEverySample_data();
    void loadsEverySample();
    void everySampleFileIsListed();
};

QList<TestSamples::Sample> TestSamples::samples()
{
    using K = FormatError::Kind;
    // Rows that repeat a path under another format check that a loader refuses a foreign root:
    // themes/theme.xml loads as "themedefinition" but is a WrongRoot as "theme", and
    // themes/ocean.xml is the reverse.
    return {
        {"src/tavrincodebase.xml", "codebase", {}},
        {"src/settings.xml", "setting", {}},
        {"src/field.xml", "setting", {}},
        {"src/settings.xml", "codebase", K::WrongRoot},
        {"code/broken.xml", "codebase", K::Malformed},
        {"themes/theme.xml", "themedefinition", {}},
        {"themes/ocean.xml", "themedefinition", K::WrongRoot},
        {"themes/broken.xml", "themedefinition", K::Malformed},
        {"themes/theme.xml", "theme", K::WrongRoot},
        {"themes/bootstrap.xml", "theme", {}},
        {"themes/adminlte.xml", "theme", {}},
        {"themes/ocean.xml", "theme", {}},
        {"themes/plain-bootstrap.xml", "theme", {}},
        {"themes/ADMINLTE-COPY.XML", "theme", {}},
        {"themes/bootstrap-dark.xml", "theme", {}},
        {"themes/Upper.XML", "theme", {}},
        {"themes/broken.xml", "theme", K::Malformed},
        {"themes/wrong-case-root.xml", "theme", K::WrongRoot},
        {"themes/readme.txt", "theme", {}},
        {"languages/english.xml", "language", {}},
        {"languages/Français.xml", "language", {}},
        {"languages/german.xml", "language", {}},
        {"languages/broken.xml", "language", K::Malformed},
        {"languages/other-root.xml", "language", K::WrongRoot},
        {"code/server-log.xml", "snippet", {}},
        {"code/client-alert.xml", "snippet", {}},
        {"code/template-header.xml", "snippet", {}},
        {"code/SERVER-AUDIT.XML", "snippet", {}},
        {"code/sub/nested.xml", "snippet", {}},
        {"code/broken.xml", "snippet", K::Malformed},
        {"code/wrong-root.xml", "snippet", K::WrongRoot},
        {"code/nested-text.xml", "snippet", K::NotText},
        {"extensions/blog-tags/blog-tags.xml", "manifest", {}},
        {"extensions/minimal/minimal.xml", "manifest", {}},
        {"extensions/charts/chartjs/chartjs.xml", "manifest", {}},
        {"extensions/broken/broken.xml", "manifest", K::Malformed},
        {"extensions/notes/notes.xml", "manifest", K::WrongRoot},
    };
}

// Discards what the loader returns, since only success or the thrown error matters here. A key
// used in samples() needs a branch here, otherwise the row is recorded as a failure.
void TestSamples::load(const QString& format, const QString& path)
{
    namespace f = formats;
    if (format == QLatin1String("codebase"))
        f::aspcodebase::Loadtavrincodebase(path);
    else if (format == QLatin1String("setting"))
        f::settings::Loadvysetting(path);
    else if (format == QLatin1String("themedefinition"))
        f::vytheme::Loadvytheme(path);
    else if (format == QLatin1String("theme"))
        f::theme::Loadtheme(path);
    else if (format == QLatin1String("language"))
        f::lang::Loadvylanguage(path);
    else if (format == QLatin1String("snippet"))
        f::vycode::Loadvycode(path);
    else if (format == QLatin1String("manifest"))
        f::vyextension2::Loadvyextension(path);
    else
        QFAIL(qPrintable(QStringLiteral("unknown format %1").arg(format)));
}

void TestSamples::loadsEverySample_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<FormatError::Kind>("failure");

    // Rows that must load carry Unreadable as a filler, because the column needs some value;
    // loadsEverySample() returns before comparing it.
    for (const Sample& s : samples()) {
        // readme.txt is there for the scans to pass by; as a file it still holds a theme.
        QTest::addRow("%s as %s", s.path, s.format)
            << QString::fromUtf8(s.path) << QString::fromUtf8(s.format) << s.failure.has_value()
            << s.failure.value_or(FormatError::Kind::Unreadable);
    }
}

void TestSamples::loadsEverySample()
{
    REQUIRE_SAMPLES();
    QFETCH(QString, path);
    QFETCH(QString, format);
    QFETCH(bool, fails);
    QFETCH(FormatError::Kind, failure);

    const QString file = formatstest::sample(path);
    const auto error = formatstest::formatErrorOf([&] { load(format, file); });
    if (!fails) {
        // The message is asked for only when there is an error, as a successful load leaves
        // nothing to call message() on.
        QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        return;
    }
    QVERIFY(error);
    QCOMPARE(error->kind(), failure);
    QCOMPARE(error->fileName(), file);
    // A syntax error must say where it is. Lines count from 1, so 0 would mean no position, while
    // a column of 0 is accepted.
    if (failure == FormatError::Kind::Malformed)
        QVERIFY(error->line() > 0 && error->column() >= 0);
}

void TestSamples::everySampleFileIsListed()
{
    REQUIRE_SAMPLES();
    // A set, because a path tried with several formats needs to be known only once.
    QSet<QString> listed;
    for (const Sample& s : samples())
        listed.insert(QString::fromUtf8(s.path));

    const QDir root(formatstest::sampleWorkFolder());
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The iterator gives full paths; they are made relative to the root to have the form of
        // the table, such as code/sub/nested.xml.
        const QString relative = root.relativeFilePath(it.next());
        QVERIFY2(listed.contains(relative), qPrintable(relative + " is a sample that no test loads"));
    }
}

QTEST_GUILESS_MAIN(TestSamples)
#include "tst_samples.moc"
