/*
 * Checks how extension manifests are read, searched for and used for chart options.
 * Loadvyextension() reads one file into nested settings for project, table, chart and field.
 * Numbers are kept so that a missing or bad one matters only when it is asked for. findManifests()
 * collects the readable manifests below several folders, and findChartManifest() picks the one
 * chart manifest of a working folder, whose options chartAttributes() returns.
 */
#include "formats/vyextension2.h"

#include "formatstestsupport.h"

#include <QTemporaryDir>

using formats::FormatError;
using namespace formats::vyextension2;

class TestExtensionManifest : public QObject
{
    Q_OBJECT

private slots:
    void readsIdentityAndTexts();
    void numbersAreReadOnlyWhenPresent();
    void readsSettingsOfEveryLevel();
    void manifestWithoutProjectHasEmptyLists();
    void findsManifestsBelowFolders();
    void chartManifest_data();
    void chartManifest();
    void chartOptionsOfTheSample();
};

void TestExtensionManifest::readsIdentityAndTexts()
{
    REQUIRE_SAMPLES();
    const TXMLVyextensionType m = Loadvyextension(formatstest::sample("extensions/blog-tags/blog-tags.xml"));
    QCOMPARE(m.id, QStringLiteral("placeholder"));
    QCOMPARE(m.name, QStringLiteral("Blog Tags"));
    QCOMPARE(m.version, QStringLiteral("1.2.0"));
    QCOMPARE(m.type, QStringLiteral("Extension"));
    QCOMPARE(m.author, QStringLiteral("Tavrin tests"));
    QCOMPARE(m.description, QStringLiteral("Adds tag clouds to list pages."));
    QCOMPARE(m.file, QStringLiteral("tags.js"));
    // The list of scripts is kept as the single string in the file; splitting it at '|' is left to
    // the user of the manifest.
    QCOMPARE(m.script, QStringLiteral("js/tags.js|js/cloud.js"));
    QCOMPARE(m.stylesheet, QStringLiteral("css/tags.css"));
    QCOMPARE(m.code, QStringLiteral("<div class=\"tags\"></div>"));
    QVERIFY(m.hasSettings());
}

void TestExtensionManifest::numbersAreReadOnlyWhenPresent()
{
    REQUIRE_SAMPLES();
    const TXMLVyextensionType m = Loadvyextension(formatstest::sample("extensions/blog-tags/blog-tags.xml"));

    QCOMPARE(m.packages.packages.size(), 2);
    QCOMPARE(m.packages.packages.at(0).name, QStringLiteral("TagHelper"));
    QCOMPARE(m.packages.packages.at(0).netcore.toInt(), 1);
    // This refers into m, as does limit further down, so m must outlive both.
    const TXMLPackageType& withoutNetcore = m.packages.packages.at(1);
    QCOMPARE(withoutNetcore.version, QStringLiteral("0.9"));
    QVERIFY(!withoutNetcore.netcore.isPresent());
    // There are two ways to read a number: optionalInt() gives nothing when it is absent, while
    // toInt() throws MissingValue.
    QVERIFY(!withoutNetcore.netcore.optionalInt());

    // Reading a number that is not there names what is missing.
    const auto missing = formatstest::formatErrorOf([&] { withoutNetcore.netcore.toInt(); });
    QVERIFY(missing);
    QCOMPARE(missing->kind(), FormatError::Kind::MissingValue);
    QVERIFY2(missing->message().contains("\"netcore\"") && missing->message().contains("\"package\""),
             qPrintable(missing->message()));

    // A malformed bound costs only its own reading, not the manifest.
    const TXMLAttributeType& limit = m.project.database.table.attributes.at(1);
    QCOMPARE(limit.name, QStringLiteral("Limit"));
    // Presence only says that the attribute was written. The value "not-a-number" is present, and
    // its text is not checked until it is converted.
    QVERIFY(limit.min.isPresent());
    QVERIFY(!limit.max.isPresent());
    // For a bad value optionalInt() throws as well: an empty result stands for absent and must not
    // hide a number that cannot be read.
    const auto bad = formatstest::formatErrorOf([&] { limit.min.optionalInt(); });
    QVERIFY(bad);
    QCOMPARE(bad->kind(), FormatError::Kind::BadValue);
    QVERIFY2(bad->message().contains("\"min\"") && bad->message().contains("\"attribute\"") &&
                 bad->message().contains("not-a-number"),
             qPrintable(bad->message()));
}

void TestExtensionManifest::readsSettingsOfEveryLevel()
{
    REQUIRE_SAMPLES();
    const TXMLVyextensionType m = Loadvyextension(formatstest::sample("extensions/blog-tags/blog-tags.xml"));

    // The sample's three project settings cover different cases: one with a default and a
    // description, one with numeric bounds, one with a list of choices.
    const TXMLAttributeTypeList& project = m.project.attributes;
    QCOMPARE(project.size(), 3);
    QCOMPARE(project.at(0).name, QStringLiteral("TagColor"));
    QCOMPARE(project.at(0).type, QStringLiteral("COLOR"));
    // The default and the description are optionals, so that missing and empty stay different;
    // category is a plain string and reads as empty in both cases.
    QCOMPARE(project.at(0).defaultValue, std::optional<QString>("#336699"));
    QCOMPARE(project.at(0).category, QStringLiteral("Look"));
    QCOMPARE(project.at(0).desc, std::optional<QString>("Tag colour"));
    QCOMPARE(project.at(1).min.toInt(), 1);
    QCOMPARE(project.at(1).max.toInt(), 100);
    // The choices stay one comma-separated string, as written in the file.
    QCOMPARE(project.at(2).option, QStringLiteral("circle,square,cloud"));
    QVERIFY(!project.at(2).defaultValue);
    QVERIFY(!project.at(2).desc);
    QCOMPARE(project.at(2).category, QString());

    const TXMLTableType& table = m.project.database.table;
    QCOMPARE(table.cond, QStringLiteral("TblType == 'TABLE'"));
    QCOMPARE(table.attributes.at(0).name, QStringLiteral("ShowTags"));
    QCOMPARE(table.attributes.at(0).defaultValue, std::optional<QString>("0"));

    // A chart without a condition reads as an empty string, unlike the table above and the field
    // below, which have one.
    QCOMPARE(table.chart.cond, QString());
    QCOMPARE(m.chartAttributes().size(), 1);
    QCOMPARE(m.chartAttributes().at(0).name, QStringLiteral("legend.position"));

    QCOMPARE(table.field.cond, QStringLiteral("FldHtmlTag == 'TEXT'"));
    QCOMPARE(table.field.attributes.size(), 2);
    // Present but empty differs from absent for the readers that test presence.
    QCOMPARE(table.field.attributes.at(0).desc, std::optional<QString>(""));
    QCOMPARE(table.field.attributes.at(1).defaultValue, std::optional<QString>(""));
}

void TestExtensionManifest::manifestWithoutProjectHasEmptyLists()
{
    REQUIRE_SAMPLES();
    const TXMLVyextensionType m = Loadvyextension(formatstest::sample("extensions/minimal/minimal.xml"));
    QCOMPARE(m.name, QStringLiteral("Minimal"));
    // The levels below project can be walked without testing for presence first, because each list
    // is simply empty.
    QVERIFY(m.project.attributes.isEmpty());
    QVERIFY(m.project.database.table.attributes.isEmpty());
    QVERIFY(m.project.database.table.field.attributes.isEmpty());
    QVERIFY(m.chartAttributes().isEmpty());
    QVERIFY(m.packages.packages.isEmpty());
    QVERIFY(!m.hasSettings());
    // "code" in lower case is not the "Code" element.
    QCOMPARE(m.code, QString());
}

void TestExtensionManifest::findsManifestsBelowFolders()
{
    REQUIRE_SAMPLES();
    QTemporaryDir other;
    QVERIFY(other.isValid());
    // Lies several folders down and has its extension in capitals, so the search must go deep and
    // ignore letter case.
    formatstest::writeFile(other.path(), "deep/er/pkg/Manifest.XML",
                           "<vy-extension name=\"Deep\" type=\"Custom View Tag\"/>");
    // Well-formed XML with another root, which the search has to pass over without an error.
    formatstest::writeFile(other.path(), "deep/readme.xml", "<readme/>");
    // A document nested far beyond any manifest is passed over like the other broken files, and
    // reading it names the file.
    const QString nested =
        formatstest::writeFile(other.path(), "deep/nested.xml",
                               "<vy-extension name=\"Nested\">" + QByteArray("<a>").repeated(100000) +
                                   QByteArray("</a>").repeated(100000) + "</vy-extension>");
    // QFAIL stands right after the call, so the test cannot pass when the document is read without
    // an exception.
    try {
        Loadvyextension(nested);
        QFAIL("a document nested 100,000 deep was read");
    } catch (const FormatError& error) {
        // Excessive depth is reported as Malformed even though the tags of the document are
        // properly paired.
        QCOMPARE(error.kind(), FormatError::Kind::Malformed);
        QVERIFY2(error.message().contains(nested) && error.message().contains("deep"),
                 qPrintable(error.message()));
    }

    // The folder in the middle does not exist. It must add nothing and must not stop the search,
    // so the manifest named Deep from the last folder is still found.
    const QList<ManifestFile> found = findManifests(
        {formatstest::sample("extensions"), QDir(other.path()).filePath("missing"), other.path()});
    QStringList names;
    for (const ManifestFile& file : found) {
        QVERIFY(QFileInfo(file.xmlFile).isAbsolute());
        QVERIFY(QFileInfo::exists(file.xmlFile));
        names << file.manifest.name;
    }
    // Broken files and other roots are passed over; folder by folder, sorted within each.
    QCOMPARE(names, QStringList({"Blog Tags", "Chart.js", "Minimal", "Deep"}));
}

// Each row lists the files to create, relative to the working folder, and the one to be found; an
// empty string means that none qualifies.
void TestExtensionManifest::chartManifest_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    QTest::newRow("below extensions")
        << QStringList{"extensions/chartjs/chartjs.xml"} << "extensions/chartjs/chartjs.xml";
    QTest::newRow("below node_modules") << QStringList{"node_modules/@tavrin/chartjs/chartjs.xml"}
                                        << "node_modules/@tavrin/chartjs/chartjs.xml";
    // The extensions folder wins over node_modules, whatever order the files were created in.
    QTest::newRow("extensions first") << QStringList{"node_modules/a/chartjs.xml", "extensions/z/chartjs.xml"}
                                      << "extensions/z/chartjs.xml";
    // The file in b is created first, but the one in a is expected: path order decides, not age.
    QTest::newRow("first of several")
        << QStringList{"extensions/b/chartjs.xml", "extensions/a/chartjs.xml"} << "extensions/a/chartjs.xml";
    QTest::newRow("letter case of the name ignored")
        << QStringList{"extensions/c/ChartJS.XML"} << "extensions/c/ChartJS.XML";
    // Three near misses: a longer name, a further extension, and the right name directly in the
    // working folder instead of below one of the two searched folders.
    QTest::newRow("other names are not it")
        << QStringList{"extensions/c/mychartjs.xml", "extensions/chartjs.xml.bak", "chartjs.xml"} << "";
    QTest::newRow("nothing") << QStringList{} << "";
}

void TestExtensionManifest::chartManifest()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);

    QTemporaryDir working;
    QVERIFY(working.isValid());
    for (const QString& file : files)
        formatstest::writeFile(working.path(), file, "<vy-extension/>");
    // The slash at the end of the folder must not show up doubled in the result, which is compared
    // with a path built without it.
    const QString found = findChartManifest(working.path() + QLatin1Char('/'));
    // An empty expectation is handled apart, because filePath() would make the working folder's
    // own path out of it.
    QCOMPARE(found, expected.isEmpty() ? QString() : QDir(working.path()).filePath(expected));
}

void TestExtensionManifest::chartOptionsOfTheSample()
{
    REQUIRE_SAMPLES();
    const QString path = findChartManifest(formatstest::sampleWorkFolder());
    // The sample lies two folders below extensions, so the search is not limited to direct
    // subfolders.
    QCOMPARE(path, formatstest::sample("extensions/charts/chartjs/chartjs.xml"));
    QStringList options;
    // Held in a variable so that the manifest lives for the whole loop over its chart settings.
    const TXMLVyextensionType manifest = Loadvyextension(path);
    // Written as name:type:category:option; "options.font:FONT::" has neither a category nor
    // choices.
    for (const TXMLAttributeType& attribute : manifest.chartAttributes())
        options << attribute.name + ':' + attribute.type + ':' + attribute.category + ':' + attribute.option;
    QCOMPARE(options, QStringList({
                          "options.plugins.legend.display:BOOLEAN:Legend:",
                          "options.legend.position:TEXT:Legend:top,left,bottom,right",
                          "options.layout.padding:INTEGER::",
                          "options.backgroundColor:COLOR::",
                          "options.font:FONT::",
                      }));
}

QTEST_GUILESS_MAIN(TestExtensionManifest)
#include "tst_vyextension2.moc"
