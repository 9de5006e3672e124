// The theme page over fixture theme files: the grid built from the definition,
// values set and read back per kind, the theme list, choosing, storing,
// importing and exporting themes, search and the colour picker's place.

#include "app/themeeditor.h"
#include "formats/theme.h"
#include "scriptedprompter.h"
#include "widgets/verticalgrid.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using widgets::RowEditorKind;
using widgets::VerticalGrid;

namespace {

// The definition carries the cases the row builder has to settle. The type appears as "color" and
// "COLOR" and is missing for ThemeRadius, ThemePrimary comes back in a second category with
// another type, one category is empty, and the name Colors is used twice. Of its 12 styles 10
// become rows: the repeated ThemePrimary and ThemeSkipped drop out. Several tests compare against
// that 10 and against row positions, so adding or moving a style here means updating them too.
const QByteArray definition = R"(<?xml version="1.0"?>
<vy-theme name="t" version="1" author="a">
  <category name="Colors">
    <style name="Primary" id="ThemePrimary" type="color"/>
    <style name="Border color" id="ThemeBorderColor" type="COLOR"/>
    <style name="Body background" id="ThemeBodyBg" type="COLOR"/>
  </category>
  <category name="Empty"/>
  <category name="Shapes">
    <style name="Primary again" id="ThemePrimary" type="TEXT"/>
    <style name="Border width" id="ThemeBorderWidth" type="INTEGER" min="0" max="10"/>
    <style name="Line height" id="ThemeLineHeight" type="DOUBLE" min="1" max="3"/>
    <style name="Shadows" id="ThemeShadows" type="BOOLEAN"/>
    <style name="Font" id="ThemeFont" type="FONT"/>
    <style name="Image" id="ThemeImage" type="IMAGE"/>
    <style name="Navbar" id="ThemeNavbar" type="COLOR" options="light,dark"/>
    <style name="Radius" id="ThemeRadius"/>
  </category>
  <category name="Colors">
    <style name="Skipped" id="ThemeSkipped"/>
  </category>
</vy-theme>
)";

// The styles come as a list of pairs, not a map, so their order and any repeated id reach the
// file; red.xml and twice.xml depend on that. Names and values go into the attributes unescaped,
// so callers must pass text that is already valid there, without quotes, ampersands or angle
// brackets.
QByteArray themeFile(const QString& name, const QList<std::pair<const char*, const char*>>& styles)
{
    QByteArray text =
        "<?xml version=\"1.0\"?>\n<theme name=\"" + name.toUtf8() + "\" version=\"1\" author=\"a\">\n";
    // The explicit QByteArray starts the chain because id is a plain char pointer, and C++ cannot
    // add two of those.
    for (const auto& [id, value] : styles)
        text += QByteArray("  <style id=\"") + id + "\" value=\"" + value + "\"/>\n";
    return text + "</theme>\n";
}

// True only if the file opened and all bytes were accepted. The QFile closes on return, which
// flushes it, so the editor can read the file straight afterwards. An existing file of that name
// is truncated.
bool write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each run,
// including each data row. So a test starts with its own folder, a new editor and reset recorders,
// and none may rely on what another left behind.
class TestThemeEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buildsRowsFromTheDefinition();
    void rowValues_data();
    void rowValues();
    void colourRowSwitchesToTextAndBack();
    void listsThemesWithoutBaseThemes();
    void choosingThemeLayersBaseFiles();
    void choosingMissingThemeFile();
    void storeDeselectsAtFirstDifference();
    void importRejectsRepeatedIds();
    void importDeselectsTheme();
    void exportWritesEveryRowInOrder();
    void searchFiltersCaptions();
    void pickerPlacement_data();
    void pickerPlacement();
    void customColour();

private:
    // Looks a row up by its style id, such as ThemePrimary, not by the caption shown in the grid.
    QTreeWidgetItem* row(const char* name) const
    {
        return m_editor->vgTheme()->findRow(QString::fromLatin1(name));
    }
    // Ends in a slash, so file names are appended to it directly.
    QString themes() const { return m_folder->path() + QStringLiteral("/themes/"); }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ThemeEditor> m_editor;
    ScriptedPrompter m_prompter;
    // Values by style id as passed to the host's setV. A map keeps one entry per id, so its size
    // counts the distinct ids stored, not the calls made.
    QMap<QString, QString> m_stored;
    // Each theme name given to setApplicationTheme, in order. An empty entry means the theme was
    // deselected.
    QStringList m_applied;
    int m_refreshes = 0;
    // The colour the fake picker returns. Left empty, it stands for a picker the user cancelled.
    QString m_picked;
    QPoint m_pickedAt;
};

// The files must be on disk before the two load calls at the end, which read them. A QVERIFY that
// fails in here returns at once, and Qt Test then does not run the test itself.
void TestThemeEditor::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(themes()));
    QVERIFY(write(themes() + QStringLiteral("theme.xml"), definition));
    // bootstrap.xml and adminlte.xml are the base files applied beneath a chosen theme.
    // ThemePrimary is also set by red.xml, so it shows which layer wins, while ThemeRadius and
    // ThemeBorderColor can only come from the base files.
    QVERIFY(write(
        themes() + QStringLiteral("bootstrap.xml"),
        themeFile(QStringLiteral("Bootstrap"), {{"ThemePrimary", "#0d6efd"}, {"ThemeRadius", "1rem"}})));
    QVERIFY(write(themes() + QStringLiteral("adminlte.xml"),
                  themeFile(QStringLiteral("AdminLTE"), {{"ThemeBorderColor", "#001f3f"}})));
    // The upper case colour tests comparison without regard to case, as rows read back in lower
    // case. ThemeShadows is there twice on purpose: the last value, 1, has to win.
    QVERIFY(write(themes() + QStringLiteral("red.xml"),
                  themeFile(QStringLiteral("Red"),
                            {{"ThemePrimary", "#DC3545"}, {"ThemeShadows", "0"}, {"ThemeShadows", "1"}})));
    m_prompter.clear();
    m_stored.clear();
    m_applied.clear();
    m_refreshes = 0;
    m_picked.clear();
    // The callbacks capture this and read the members when they are called, so a test can change
    // m_picked after the editor is built and the next pick sees it.
    ThemeEditorHost host;
    host.prompter = &m_prompter;
    host.workingFolder = [this] { return m_folder->path() + QLatin1Char('/'); };
    host.setV = [this](const QString& name, const QVariant& value) {
        m_stored.insert(name, value.toString());
    };
    host.setApplicationTheme = [this](const QString& name) { m_applied.append(name); };
    host.refreshPreview = [this] { ++m_refreshes; };
    host.pickColour = [this](QPoint at, int) {
        m_pickedAt = at;
        return m_picked;
    };
    host.version = QStringLiteral("2023.7");
    host.author = QStringLiteral("tester");
    m_editor = std::make_unique<ThemeEditor>(host);
    m_editor->LoadThemeVariables(themes() + QStringLiteral("theme.xml"));
    m_editor->LoadThemeList();
}

void TestThemeEditor::cleanup()
{
    // The editor goes first, while the folder, the prompter and the recorders its host callbacks
    // reach still exist.
    m_editor.reset();
    m_folder.reset();
}

void TestThemeEditor::buildsRowsFromTheDefinition()
{
    VerticalGrid* grid = m_editor->vgTheme();
    QStringList categories;
    for (QTreeWidgetItem* each : grid->allRows())
        if (VerticalGrid::isCategory(each))
            categories.append(VerticalGrid::caption(each));
    // No row for a category without styles, nor for a second category of a name already used.
    QCOMPARE(categories, (QStringList{QStringLiteral("Colors"), QStringLiteral("Shapes")}));
    QStringList names;
    for (QTreeWidgetItem* each : grid->editorRows())
        names.append(VerticalGrid::rowName(each));
    QCOMPARE(names, (QStringList{"ThemePrimary", "ThemeBorderColor", "ThemeBodyBg", "ThemeBorderWidth",
                                 "ThemeLineHeight", "ThemeShadows", "ThemeFont", "ThemeImage", "ThemeNavbar",
                                 "ThemeRadius"}));
    QCOMPARE(VerticalGrid::caption(row("ThemePrimary")), QStringLiteral("Primary"));

    // The tag is a second mark beside the editor kind: 1 on colour styles, 2 on the image style, 0
    // on the others listed. ThemeNavbar shows why both are needed: its options make it a combo
    // box, yet tag 1 still marks it as a colour. ThemeImage has a plain text editor and differs
    // from ThemeRadius only by its tag.
    const struct
    {
        const char* name;
        RowEditorKind kind;
        int tag;
    } kinds[] = {{"ThemePrimary", RowEditorKind::Color, 1},    {"ThemeBorderWidth", RowEditorKind::Spin, 0},
                 {"ThemeLineHeight", RowEditorKind::Float, 0}, {"ThemeShadows", RowEditorKind::CheckBox, 0},
                 {"ThemeFont", RowEditorKind::Font, 0},        {"ThemeImage", RowEditorKind::Text, 2},
                 {"ThemeNavbar", RowEditorKind::Combo, 1},     {"ThemeRadius", RowEditorKind::Text, 0}};
    for (const auto& expected : kinds) {
        QCOMPARE(int(VerticalGrid::editor(row(expected.name)).kind), int(expected.kind));
        QCOMPARE(VerticalGrid::tag(row(expected.name)), expected.tag);
    }
    QCOMPARE(VerticalGrid::editor(row("ThemeBorderWidth")).maximum, std::optional<int>(10));
    QCOMPARE(VerticalGrid::editor(row("ThemeNavbar")).items, (QStringList{"light", "dark"}));
    QCOMPARE(VerticalGrid::editor(row("ThemeShadows")).checkedValue, QStringLiteral("1"));
    // Every row starts without a value; a colour row shows "inherit" for it.
    QVERIFY(!VerticalGrid::value(row("ThemePrimary")).isValid());
    QCOMPARE(row("ThemePrimary")->text(1), QStringLiteral("inherit"));
    QCOMPARE(m_editor->rows().size(), 10);
}

// Each case gives a text to set, the editor kind the row must then have and the text read back. A
// colour is trimmed, put in lower case and widened to six digits, so " #fff " reads "#ffffff".
// What is not a colour turns the row into a text row and keeps its characters.
void TestThemeEditor::rowValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("read");
    const int colour = int(RowEditorKind::Color);
    const int text = int(RowEditorKind::Text);
    QTest::newRow("three digits") << "ThemePrimary"
                                  << " #fff " << colour << "#ffffff";
    QTest::newRow("six digits") << "ThemePrimary"
                                << "#1A2b3C" << colour << "#1a2b3c";
    QTest::newRow("css variable") << "ThemePrimary"
                                  << "var(--x)" << text << "var(--x)";
    QTest::newRow("not hexadecimal") << "ThemePrimary"
                                     << "#zzz" << text << "#zzz";
    // "#navbar" is as long as a six digit colour, so length and hash alone cannot decide; the
    // characters must be hexadecimal too.
    QTest::newRow("word after hash") << "ThemePrimary"
                                     << "#navbar" << text << "#navbar";
    // Blank text is no reason to leave the colour editor: the row stays a colour row and reads
    // back as empty.
    QTest::newRow("empty colour") << "ThemePrimary"
                                  << "  " << colour << "";
    QTest::newRow("text trimmed") << "ThemeRadius"
                                  << " 2rem " << text << "2rem";
    QTest::newRow("empty text") << "ThemeRadius"
                                << "" << text << "";
    QTest::newRow("check box") << "ThemeShadows"
                               << "1" << int(RowEditorKind::CheckBox) << "1";
    QTest::newRow("image") << "ThemeImage"
                           << "a.png" << text << "a.png";
}

// The kind is checked after the value is set, because setting a value can itself replace the row's
// editor.
void TestThemeEditor::rowValues()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, read);
    QTreeWidgetItem* target = m_editor->vgTheme()->findRow(name);
    m_editor->SetThemeRowValue(target, text);
    QCOMPARE(int(VerticalGrid::editor(target).kind), kind);
    QCOMPARE(m_editor->GetRowValueText(target), read);
    // An empty text in a text row is an empty text, not "no value".
    if (name == QLatin1String("ThemeRadius"))
        QVERIFY(VerticalGrid::value(target).isValid());
}

void TestThemeEditor::colourRowSwitchesToTextAndBack()
{
    QTreeWidgetItem* primary = row("ThemePrimary");
    m_editor->SetThemeRowValue(primary, QStringLiteral("var(--x)"));
    QCOMPARE(int(VerticalGrid::editor(primary).kind), int(RowEditorKind::Text));
    m_editor->SetThemeRowValue(primary, QStringLiteral("#123456"));
    QCOMPARE(int(VerticalGrid::editor(primary).kind), int(RowEditorKind::Color));
    // The stored number has red in the lowest byte and blue in the highest, so #123456 becomes
    // 0x563412. The text in column 1 keeps the usual red, green, blue order.
    QCOMPARE(VerticalGrid::value(primary).toInt(), 0x563412);
    QCOMPARE(primary->text(1), QStringLiteral("#123456"));
    // A colour typed into the colour editor is a colour; other text stays text.
    m_editor->vgTheme()->postTyped(primary, 0, QStringLiteral("#abc"), true);
    QCOMPARE(m_editor->GetRowValueText(primary), QStringLiteral("#aabbcc"));
    m_editor->SetThemeGridValues({{QStringLiteral("ThemeLineHeight"), QStringLiteral("1.5")}});
    m_editor->vgTheme()->setValue(row("ThemeLineHeight"), 1.25);
    // A number row is read back in the default locale's format. Building the expected text the
    // same way lets the test pass where the decimal sign is a comma.
    QCOMPARE(m_editor->GetRowValueText(row("ThemeLineHeight")), QLocale().toString(1.25));
}

void TestThemeEditor::listsThemesWithoutBaseThemes()
{
    // The base theme names are matched whole, after trimming and without regard to case: "
    // bootstrap " is left out, but "my bootstrap theme" only contains the word and stays.
    QVERIFY(write(themes() + QStringLiteral("a.xml"), themeFile(QStringLiteral(" bootstrap "), {})));
    QVERIFY(write(themes() + QStringLiteral("b.xml"), themeFile(QStringLiteral("my bootstrap theme"), {})));
    QVERIFY(write(themes() + QStringLiteral("c.xml"), themeFile(QStringLiteral("Blue"), {})));
    // An unfinished tag makes this file unreadable as XML. It must be left out of the list without
    // stopping the other themes from loading.
    QVERIFY(write(themes() + QStringLiteral("broken.xml"), "<theme name=\"Broken\""));
    m_editor->LoadThemeList();
    QComboBox* list = m_editor->cbTheme();
    QStringList names;
    for (int index = 0; index < list->count(); ++index)
        names.append(list->itemText(index));
    // Sorted by name without regard to case; a plain character order would put "Red" before "my
    // bootstrap theme". theme.xml is not offered either, though it lies in the same folder.
    QCOMPARE(names, (QStringList{"Blue", "my bootstrap theme", "Red"}));
    QCOMPARE(list->itemData(2).toString(), themes() + QStringLiteral("red.xml"));
    QCOMPARE(list->currentIndex(), -1);
}

void TestThemeEditor::choosingThemeLayersBaseFiles()
{
    m_editor->SetThemeRowValue(row("ThemeImage"), QStringLiteral("kept.png"));
    m_editor->cbTheme()->setCurrentIndex(m_editor->cbTheme()->findText(QStringLiteral("Red")));
    // Setting the index does not run the handler, so the test calls it. If both ran it, "Red"
    // would be recorded twice below.
    m_editor->cbThemeChange();
    QCOMPARE(m_applied, QStringList{QStringLiteral("Red")});
    QCOMPARE(m_editor->GetRowValueText(row("ThemePrimary")), QStringLiteral("#dc3545"));     // the theme wins
    QCOMPARE(m_editor->GetRowValueText(row("ThemeRadius")), QStringLiteral("1rem"));         // bootstrap.xml
    QCOMPARE(m_editor->GetRowValueText(row("ThemeBorderColor")), QStringLiteral("#001f3f")); // adminlte.xml
    QCOMPARE(m_editor->GetRowValueText(row("ThemeImage")), QStringLiteral("kept.png"));      // named by none
    QCOMPARE(m_editor->GetRowValueText(row("ThemeShadows")),
             QStringLiteral("1")); // the last of a repeated id
    QCOMPARE(m_refreshes, 1);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestThemeEditor::choosingMissingThemeFile()
{
    m_editor->cbTheme()->setCurrentIndex(m_editor->cbTheme()->findText(QStringLiteral("Red")));
    // The list holds paths read earlier, so Red can still be chosen after its file is gone.
    QVERIFY(QFile::remove(themes() + QStringLiteral("red.xml")));
    m_editor->cbThemeChange();
    QCOMPARE(m_prompter.messages(),
             QStringList{QStringLiteral("File ") + themes() + QStringLiteral("red.xml not found,")});
    // bootstrap.xml sets ThemePrimary as well, so a row without a value shows that the base files
    // are not applied either when the theme's file is missing.
    QVERIFY(!VerticalGrid::value(row("ThemePrimary")).isValid());
    QCOMPARE(m_refreshes, 0);
    // Nothing chosen: nothing happens.
    m_prompter.clear();
    m_editor->cbTheme()->setCurrentIndex(-1);
    m_editor->cbThemeChange();
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestThemeEditor::storeDeselectsAtFirstDifference()
{
    m_editor->cbTheme()->setCurrentIndex(m_editor->cbTheme()->findText(QStringLiteral("Red")));
    m_editor->cbThemeChange();
    m_applied.clear();
    // Letter case does not count, and a row the theme does not name does not deselect it.
    m_editor->SetThemeRowValue(row("ThemeImage"), QStringLiteral("other.png"));
    m_editor->StoreThemeVariables();
    QCOMPARE(m_editor->cbTheme()->currentText(), QStringLiteral("Red"));
    QVERIFY(m_applied.isEmpty());
    QCOMPARE(m_stored.value(QStringLiteral("ThemePrimary")), QStringLiteral("#dc3545"));
    // All 10 rows are stored, including those that have no value, such as ThemeBodyBg.
    QCOMPARE(m_stored.size(), 10);

    // Red ends with ThemeShadows at 1, so 0 is a real difference. This row comes before ThemeImage
    // in the grid, which lets the test see whether storing goes on past it.
    m_editor->SetThemeRowValue(row("ThemeShadows"), QStringLiteral("0"));
    m_editor->SetThemeRowValue(row("ThemeImage"), QStringLiteral("last.png"));
    m_stored.clear();
    m_editor->StoreThemeVariables();
    QCOMPARE(m_editor->cbTheme()->currentIndex(), -1);
    // One empty name: the theme is deselected once, not again for later rows.
    QCOMPARE(m_applied, QStringList{QString()});
    // Rows after the difference are still stored.
    QCOMPARE(m_stored.value(QStringLiteral("ThemeImage")), QStringLiteral("last.png"));
    QCOMPARE(m_stored.value(QStringLiteral("ThemeShadows")), QStringLiteral("0"));
}

// Unlike choosing a theme, where the last of a repeated id wins, an import with a repeated id is
// refused as a whole. The row keeps 1rem and takes neither 3rem nor 4rem, and the preview is not
// refreshed.
void TestThemeEditor::importRejectsRepeatedIds()
{
    const QString file = m_folder->path() + QStringLiteral("/twice.xml");
    QVERIFY(
        write(file, themeFile(QStringLiteral("Twice"), {{"ThemeRadius", "3rem"}, {"ThemeRadius", "4rem"}})));
    m_editor->SetThemeRowValue(row("ThemeRadius"), QStringLiteral("1rem"));
    // The scripted prompter stands in for the file dialog, so the answer has to be set before the
    // click that asks for it.
    m_prompter.answerText(file);
    m_editor->btnImportThemeClick();
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    QCOMPARE(m_editor->GetRowValueText(row("ThemeRadius")), QStringLiteral("1rem"));
    QCOMPARE(m_refreshes, 0);

    m_prompter.clear();
    m_prompter.answerText(m_folder->path() + QStringLiteral("/none.xml"));
    m_editor->btnImportThemeClick();
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("File ") + m_folder->path() +
                                                QStringLiteral("/none.xml does not exist.")});
}

void TestThemeEditor::importDeselectsTheme()
{
    m_editor->cbTheme()->setCurrentIndex(m_editor->cbTheme()->findText(QStringLiteral("Red")));
    m_editor->cbThemeChange();
    m_applied.clear();
    // The theme's own values: still deselected.
    const QString same = m_folder->path() + QStringLiteral("/same.xml");
    QVERIFY(write(same, themeFile(QStringLiteral("Same"), {{"ThemePrimary", "#DC3545"}, {"ThemeShadows", "1"}})));
    m_prompter.answerText(same);
    m_editor->btnImportThemeClick();
    QCOMPARE(m_editor->cbTheme()->currentIndex(), -1);
    QCOMPARE(m_applied, QStringList{QString()});
    // One refresh from choosing Red and one from the import; deselecting the theme adds none.
    QCOMPARE(m_refreshes, 2);
    QCOMPARE(m_prompter.asked().first().file.filter, QStringLiteral("XML Files (*.xml *.XML)"));
}

void TestThemeEditor::exportWritesEveryRowInOrder()
{
    m_editor->SetThemeRowValue(row("ThemeBodyBg"), QStringLiteral("#FFF"));
    // The .txt ending is replaced by .xml, and the theme takes its name from the file name without
    // the ending: "mine.txt" gives mine.xml and the name "mine".
    m_prompter.answerText(m_folder->path() + QStringLiteral("/mine.txt"));
    m_editor->btnExportThemeClick();
    const formats::theme::TXMLThemeType written =
        formats::theme::Loadtheme(m_folder->path() + QStringLiteral("/mine.xml"));
    QCOMPARE(written.name, QStringLiteral("mine"));
    QCOMPARE(written.version, QStringLiteral("2023.7"));
    QCOMPARE(written.author, QStringLiteral("tester"));
    QCOMPARE(written.styles.size(), 10);
    // A row without a value is written with an empty one, not left out, so positions in the file
    // match those in the grid.
    QCOMPARE(written.styles.at(0), (formats::theme::TXMLStyleType{"ThemePrimary", ""}));
    QCOMPARE(written.styles.at(2), (formats::theme::TXMLStyleType{"ThemeBodyBg", "#ffffff"}));
    QCOMPARE(written.styles.at(9).id, QStringLiteral("ThemeRadius"));
    // Cancelled: nothing written.
    QVERIFY(QFile::remove(m_folder->path() + QStringLiteral("/mine.xml")));
    // No further answer is set for this click, which the prompter treats as cancelling. The
    // earlier file was removed first, so finding it again would mean the export had written it.
    m_editor->btnExportThemeClick();
    QVERIFY(!QFile::exists(m_folder->path() + QStringLiteral("/mine.xml")));
}

void TestThemeEditor::searchFiltersCaptions()
{
    // The search text is trimmed and compared without regard to case, and setting it filters at
    // once, with no further call. It matches the captions "Border color" and "Border width".
    m_editor->edSearchTheme()->setText(QStringLiteral(" BORDER "));
    QStringList shown;
    for (QTreeWidgetItem* each : m_editor->vgTheme()->editorRows())
        if (VerticalGrid::isRowVisible(each))
            shown.append(VerticalGrid::rowName(each));
    QCOMPARE(shown, (QStringList{"ThemeBorderColor", "ThemeBorderWidth"}));
    for (QTreeWidgetItem* each : m_editor->vgTheme()->allRows())
        if (VerticalGrid::isCategory(each))
            QVERIFY(VerticalGrid::isRowVisible(each));
    m_editor->edSearchTheme()->clear();
    for (QTreeWidgetItem* each : m_editor->vgTheme()->editorRows())
        QVERIFY(VerticalGrid::isRowVisible(each));
}

// The expected y is the sum of the row heights down to the focused row, plus 1 for each of those
// rows, plus 1. For the third row that is 17 + 20 + 17 + 3 + 1 = 58.
void TestThemeEditor::pickerPlacement_data()
{
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<QPoint>("point");
    // Client width 400, left 10, picker 207: x = 400 + 10 - 207 - 2 = 201.
    QTest::newRow("first row, fits") << QList<int>{17, 17, 17} << 0 << 100 << QPoint(201, 19);
    QTest::newRow("third row, fits") << QList<int>{17, 20, 17} << 2 << 100 << QPoint(201, 58);
    // Two rows of 19 + 1 take exactly the client height of 40. That still counts as fitting, so no
    // room is kept for a scroll bar.
    QTest::newRow("exactly full") << QList<int>{19, 19} << 1 << 40 << QPoint(201, 41);
    // Three rows need 60 of the 40 available, so x moves left by 19 for the scroll bar: 201 - 19 =
    // 182. y depends only on the rows down to the focused one and stays 41.
    QTest::newRow("overflows: scroll bar") << QList<int>{19, 19, 19} << 1 << 40 << QPoint(182, 41);
}

void TestThemeEditor::pickerPlacement()
{
    QFETCH(QList<int>, heights);
    QFETCH(int, focused);
    QFETCH(int, clientHeight);
    QFETCH(QPoint, point);
    ColourPickerGeometry geometry;
    geometry.clientWidth = 400;
    geometry.clientHeight = clientHeight;
    geometry.gridLeft = 10;
    geometry.rowHeights = heights;
    geometry.focusedIndex = focused;
    QCOMPARE(colourPickerPoint(geometry), point);
}

void TestThemeEditor::customColour()
{
    VerticalGrid* grid = m_editor->vgTheme();
    QTreeWidgetItem* primary = row("ThemePrimary");
    // The colour handler gets only the grid and works on its current row, so the row must be made
    // current before the call.
    grid->setCurrentItem(primary);
    // Cancelled on a row without a value: nothing to add.
    QVERIFY(!m_editor->vgThemeEditorRowEditPropertiesSelectCustomColor(grid).has_value());
    grid->pressButton(primary, 0);
    QVERIFY(!VerticalGrid::value(primary).isValid());
    // Cancelled on a row with a value: that value.
    m_editor->SetThemeRowValue(primary, QStringLiteral("#010203"));
    QCOMPARE(m_editor->vgThemeEditorRowEditPropertiesSelectCustomColor(grid),
             std::optional<TColor>(0x030201));
    m_picked = QStringLiteral("#102030");
    // Counting from here keeps refreshes caused by the earlier steps out of the check: one
    // accepted colour means exactly one refresh.
    const int before = m_refreshes;
    grid->pressButton(primary, 0);
    QCOMPARE(m_editor->GetRowValueText(primary), QStringLiteral("#102030"));
    QCOMPARE(m_refreshes, before + 1);
    // The reverse conversion: 0x0000ff has only the low byte set, which is red, and gives #ff0000.
    QCOMPARE(ThemeEditor::vgThemeEditorRowEditPropertiesNamingConvention(0x0000ff),
             QStringLiteral("#ff0000"));
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it;
// without it the slots could not be found and the file would not link.
QTEST_MAIN(TestThemeEditor)
#include "tst_themeeditor.moc"
