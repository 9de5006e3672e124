/*
 * Checks reading, writing and listing of theme files. A theme starts from Newtheme() or
 * Loadtheme(), is turned into XML by themeToXml() and stored by saveTheme(), and the round trip
 * requires that loading it again gives equal values. Failed saves must leave the earlier file as
 * it was. The listing tests cover which names count as base themes and which files of a folder are
 * offered.
 */
#include "formats/theme.h"

#include "formatstestsupport.h"

#include <QTemporaryDir>

using formats::FormatError;
using namespace formats::theme;

using StyleList = QList<TXMLStyleType>;

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void readsTheme();
    void newThemeIsEmpty();
    void roundTrip_data();
    void roundTrip();
    void writesIndentedDocument();
    void failedSaveKeepsOldFile();
    void baseThemeNames_data();
    void baseThemeNames();
    void listsThemesOfTheFolder();
};

void TestTheme::readsTheme()
{
    REQUIRE_SAMPLES();
    const TXMLThemeType t = Loadtheme(formatstest::sample("themes/ocean.xml"));
    QCOMPARE(t.name, QStringLiteral("Ocean"));
    QCOMPARE(t.version, QStringLiteral("2023.7"));
    QCOMPARE(t.author, QStringLiteral("Tavrin tests"));
    // The border-width style has an empty value and must still be in the list, since a style is
    // not dropped for being empty.
    QCOMPARE(
        t.styles,
        StyleList({{"primary", "#006994"}, {"font-family-base", "Georgia, serif"}, {"border-width", ""}}));
}

void TestTheme::newThemeIsEmpty()
{
    const TXMLThemeType t = Newtheme();
    QVERIFY(t.name.isEmpty() && t.version.isEmpty() && t.author.isEmpty());
    QVERIFY(t.styles.isEmpty());
}

void TestTheme::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("author");
    QTest::addColumn<StyleList>("styles");

    QTest::newRow("grid values in order") << "My Theme"
                                          << "Jo Smith"
                                          << StyleList{{"primary", "#ffffff"},
                                                       {"body-bg", "var(--x)"},
                                                       {"enable-rounded", "1"},
                                                       {"font-size-base", "0.875"},
                                                       {"spacer", ""}};
    // An XML parser turns raw line breaks and tabs inside an attribute into blanks. "line
    // one\nline two\r\n\ttabbed" therefore survives only if the writer stores those characters as
    // character references. Blanks at both ends must be kept too.
    QTest::newRow("mark-up characters and line breaks")
        << "A & B <dark>"
        << "O'Brien \"Jo\""
        << StyleList{{"font-family-base", "\"Segoe UI\", Arial & <sans>"},
                     {"multi", "line one\nline two\r\n\ttabbed"},
                     {"spaces", "  padded  "}};
    // The last character lies beyond U+FFFF and takes two QChars, so the writer must not treat its
    // halves as separate characters.
    QTest::newRow("non-ASCII text") << "Th\u00e8me \u65e5\u672c"
                                    << "J\u00fcrgen"
                                    << StyleList{{"caption", "\u00c4\u00d6\u00dc \u20ac \U0001F600"}};
    // Styles are a list and not a map: both entries with the id primary come back, in their order.
    QTest::newRow("repeated ids kept as written")
        << "Repeats"
        << "" << StyleList{{"primary", "#000000"}, {"primary", "#111111"}};
    QTest::newRow("no styles") << "Empty"
                               << "" << StyleList{};
}

void TestTheme::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, author);
    QFETCH(StyleList, styles);

    TXMLThemeType theme = Newtheme();
    theme.styles = styles;
    theme.name = name;
    theme.version = QStringLiteral("2023.7");
    theme.author = author;

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = QDir(folder.path()).filePath("exported.xml");
    saveTheme(theme, path);

    // Reading goes through the normal loader, so this checks that writer and reader agree, whereas
    // writesIndentedDocument() fixes the text itself.
    const TXMLThemeType read = Loadtheme(path); // fails unless the root is "theme"
    QCOMPARE(read.name, name);
    QCOMPARE(read.version, QStringLiteral("2023.7"));
    QCOMPARE(read.author, author);
    QCOMPARE(read.styles, styles);
}

void TestTheme::writesIndentedDocument()
{
    TXMLThemeType theme = Newtheme();
    // The second style and the author below are empty, which shows that empty values are written
    // as "" and not left out.
    theme.styles = {{"a", "1"}, {"b", ""}};
    theme.name = "N";
    theme.version = "2023.7";
    theme.author = "";
    const QString text = QString::fromUtf8(themeToXml(theme));
    // Empty parts are skipped, so the comparison holds with or without a line break at the end of
    // the text.
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, QStringList({
                        "<?xml version=\"1.0\"?>",
                        "<theme name=\"N\" version=\"2023.7\" author=\"\">",
                        "  <style id=\"a\" value=\"1\"/>",
                        "  <style id=\"b\" value=\"\"/>",
                        "</theme>",
                    }));
}

void TestTheme::failedSaveKeepsOldFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Kept as raw bytes so that the check after the failed save notices a truncated or rewritten
    // file.
    const QByteArray old = "<?xml version=\"1.0\"?>\n<theme name=\"Old\"/>\n";
    const QString path = formatstest::writeFile(folder.path(), "theme-file.xml", old);

    // A control character cannot be carried by XML; the file must not be replaced
    // by one that cannot be read back.
    TXMLThemeType theme = Newtheme();
    theme.name = "New";
    // The control character is joined in as a QChar because a literal "a\x01b" would take the b as
    // a further hex digit and give U+001B. The good style before it shows that one bad value is
    // enough to refuse the whole theme.
    theme.styles = {{"ok", "1"}, {"bad", QStringLiteral("a") + QChar(0x01) + QStringLiteral("b")}};
    const auto error = formatstest::formatErrorOf([&] { saveTheme(theme, path); });
    QVERIFY(error);
    QCOMPARE(error->kind(), FormatError::Kind::Unwritable);
    // The message must name the style at fault, so that the user can find the value among many.
    QVERIFY2(error->message().contains("\"bad\""), qPrintable(error->message()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    file.close();

    // Missing parent folders are not created; the save fails with the same kind of error.
    const auto noFolder = formatstest::formatErrorOf(
        [&] { saveTheme(Newtheme(), QDir(folder.path()).filePath("missing/folder/t.xml")); });
    QVERIFY(noFolder);
    QCOMPARE(noFolder->kind(), FormatError::Kind::Unwritable);

    // A good save replaces the old file.
    theme.styles.removeLast();
    // With the bad style removed, the same theme can be saved to the same path, so the refusal
    // above came from that value alone.
    saveTheme(theme, path);
    QCOMPARE(Loadtheme(path).name, QStringLiteral("New"));
}

// The whole name has to match once outer blanks and letter case are disregarded: "  bootstrap " is
// a base theme, "Bootstrap Dark" is not.
void TestTheme::baseThemeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("base");

    QTest::newRow("Bootstrap") << "Bootstrap" << true;
    QTest::newRow("AdminLTE") << "AdminLTE" << true;
    QTest::newRow("lower case with blanks") << "  bootstrap " << true;
    QTest::newRow("upper case") << "ADMINLTE" << true;
    QTest::newRow("containing the word") << "Bootstrap Dark" << false;
    QTest::newRow("other") << "Ocean" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTheme::baseThemeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, base);
    QCOMPARE(isBaseThemeName(name), base);
}

void TestTheme::listsThemesOfTheFolder()
{
    REQUIRE_SAMPLES();
    QStringList listed;
    for (const ThemeFile& file : listThemes(formatstest::sampleWorkFolder())) {
        QVERIFY(QFileInfo(file.xmlFile).isAbsolute());
        // Theme name and file name are compared together because they are independent: Upper.XML
        // holds a theme called Upper Case Extension. It also shows that the file extension matches
        // in capitals.
        listed << file.name + " <- " + QFileInfo(file.xmlFile).fileName();
    }
    // Left out: the base themes in any letter case and with blanks, the broken file,
    // the theme definition and the root in other letter case; readme.txt is no *.xml.
    QCOMPARE(listed, QStringList({"Bootstrap Dark <- bootstrap-dark.xml", "Ocean <- ocean.xml",
                                  "Upper Case Extension <- Upper.XML"}));
    // An empty folder name gives an empty list.
    QVERIFY(listThemes(QString()).isEmpty());
}

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
