/*
 * Drives the colour dialog through its public calls, with no user at the screen. Text is read into
 * colours and written back, swatches are hovered and picked by emitting their signals, and the
 * eyedropper is stepped by hand with a fixed pixel colour. Forms are either built directly, to
 * look at one behaviour, or made by the dialog's createForm and then held in a unique pointer. The
 * two registry cases work on the same key, so each puts the stored palette into a known state
 * before it makes a form.
 */
#include "app/webcolordlg.h"

#include "platform/registrystore.h"
#include "scriptedprompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <memory>

using namespace tavrin;

namespace {
// Given to the dialog as RegPath and also used directly on the store, so that both sides look at
// the same key.
const QString settingsPath = QStringLiteral("Software\\Tavrin\\20\\");
}

class TestWebColorDlg : public QObject
{
    Q_OBJECT
private slots:
    void colourTextRoundTrip_data();
    void colourTextRoundTrip();
    void colourTextReading_data();
    void colourTextReading();
    void namedColours();
    void palettes_data();
    void palettes();
    void paletteIsRememberedUnderOneSpelling();
    void oldSpellingStillReads();
    void hoverShowsFirstName();
    void invalidTextGivesErrorBox();
    void invalidInitialTextThrows();
    void pickingASwatchAccepts();
    void previewFollowsTheEyedropper();
};

void TestWebColorDlg::colourTextRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << "#000000";
    QTest::newRow("white") << "#ffffff";
    QTest::newRow("mixed") << "#1a2b3c";
    QTest::newRow("navy blue") << "#9fafdf";
}

// Lower case with six digits is the form colourToText writes, so the rows have to be spelled that
// way to come back unchanged.
void TestWebColorDlg::colourTextRoundTrip()
{
    QFETCH(QString, text);
    const std::optional<QColor> colour = colourFromText(text);
    // QVERIFY leaves the function when it fails, so the empty optional is not dereferenced below.
    QVERIFY(colour);
    QCOMPARE(colourToText(*colour), text);
}

void TestWebColorDlg::colourTextReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper case") << "#FF8000" << true << "#ff8000";
    // The r is dropped as if it were the hash. What is left, ed, becomes the red value 0xED, and
    // the absent green and blue read as 0.
    QTest::newRow("no hash: first character skipped") << "red" << true << "#ed0000";
    // A single digit is a whole value, not the upper half of one: f gives 0x0F and not 0xF0.
    QTest::newRow("short") << "#f" << true << "#0f0000";
    QTest::newRow("only hash") << "#" << true << "#000000";
    QTest::newRow("longer text ignored") << "#112233445566" << true << "#112233";
    QTest::newRow("not hexadecimal") << "#GG0000" << false << "";
    // The digits split into 12, blank-4 and 56. A lenient number parser would take blank-4 as 4,
    // but here it has to be refused.
    QTest::newRow("blank inside") << "#12 456" << false << "";
}

void TestWebColorDlg::colourTextReading()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, expected);
    const std::optional<QColor> colour = colourFromText(text);
    QCOMPARE(colour.has_value(), valid);
    if (valid)
        QCOMPARE(colourToText(*colour), expected);
}

void TestWebColorDlg::namedColours()
{
    // The namespace has to be written out, because inside this method the plain name finds the
    // test slot itself.
    QCOMPARE(tavrin::namedColours().size(), 140);
    // Magenta and Fuchsia are the same colour, and the lookup gives the first of the two in the
    // list.
    QCOMPARE(colourName(QColor(0xFF, 0x00, 0xFF)), QStringLiteral("Magenta"));
    QCOMPARE(colourName(QColor(0x9F, 0xAF, 0xDF)), QStringLiteral("NavyBlue"));
    QCOMPARE(colourName(QColor(0x12, 0x34, 0x56)), QString());
}

// The browser rows fit index = 36 * green + 6 * red + blue, with each step worth 0x33. So 6 is one
// step of red, 36 is one step of green, and 215 = 36 * 5 + 6 * 5 + 5 is white.
void TestWebColorDlg::palettes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("rows");
    QTest::newRow("browser first") << 0 << 0 << "#000000" << 12;
    QTest::newRow("browser j step") << 0 << 6 << "#330000" << 12;
    QTest::newRow("browser i step") << 0 << 36 << "#003300" << 12;
    QTest::newRow("browser last") << 0 << 215 << "#ffffff" << 12;
    QTest::newRow("named white") << 1 << 0 << "#ffffff" << 8;
    // The 140 names fill swatches 0 to 139, so 140 is the first one left over and is black.
    QTest::newRow("named past the list") << 1 << 140 << "#000000" << 8;
    // The index is the grey level itself: 128 is 0x80 in all three channels. Levels end at 255,
    // which makes 256 the first unused swatch.
    QTest::newRow("grey") << 2 << 128 << "#808080" << 15;
    QTest::newRow("grey past the list") << 2 << 256 << "#000000" << 15;
}

void TestWebColorDlg::palettes()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(QString, colour);
    QFETCH(int, rows);
    TWebColorForm form(nullptr, nullptr);
    form.setPalette(type);
    QCOMPARE(form.paletteType(), type);
    // The number of swatches stays the same in every palette; what changes is their colour and the
    // number of rows.
    QCOMPARE(form.ColorList().size(), TWebColorForm::SwatchCount);
    QCOMPARE(colourToText(form.ColorList().at(index)->brushColour()), colour);
    QCOMPARE(TWebColorForm::rowsFor(type), rows);
    QCOMPARE(form.width(), TWebColordlg::WebColorFormWidth());
}

void TestWebColorDlg::paletteIsRememberedUnderOneSpelling()
{
    auto& store = platform::RegistryStore::instance();
    // Without this a palette stored earlier would replace the default of 0 expected below.
    store.deleteValue(platform::RegRoot::CurrentUser, settingsPath, QStringLiteral("Palette"));
    TWebColordlg dialog;
    dialog.RegPath = settingsPath;
    {
        std::unique_ptr<TWebColorForm> form(dialog.createForm(QStringLiteral("#102030")));
        form->prepareShow();
        QCOMPARE(form->paletteType(), 0);
        QCOMPARE(form->Edit1()->text(), QStringLiteral("#102030"));
        form->setPalette(2);
        form->reject(); // closing stores the palette, whatever the answer
    }
    const QStringList names = store.valueNames(platform::RegRoot::CurrentUser, settingsPath);
    // The filter ignores case, so a second value written as "palette" would show up here as an
    // extra entry.
    QCOMPARE(names.filter(QStringLiteral("palette"), Qt::CaseInsensitive),
             QStringList{QStringLiteral("Palette")});
    std::unique_ptr<TWebColorForm> next(dialog.createForm(QString()));
    next->prepareShow();
    QCOMPARE(next->paletteType(), 2);
}

void TestWebColorDlg::oldSpellingStillReads()
{
    auto& store = platform::RegistryStore::instance();
    store.deleteValue(platform::RegRoot::CurrentUser, settingsPath, QStringLiteral("Palette"));
    // Only the lower-case name is written after the other was deleted, so a palette of 1 can come
    // from nowhere else.
    store.writeInt(platform::RegRoot::CurrentUser, settingsPath, QStringLiteral("palette"), 1);
    TWebColordlg dialog;
    dialog.RegPath = settingsPath;
    std::unique_ptr<TWebColorForm> form(dialog.createForm(QString()));
    form->prepareShow();
    QCOMPARE(form->paletteType(), 1);
}

void TestWebColorDlg::hoverShowsFirstName()
{
    TWebColorForm form(nullptr, nullptr);
    form.setPalette(1);
    const QList<NamedColour>& named = tavrin::namedColours();
    int fuchsia = -1;
    for (int i = 0; i < named.size(); ++i)
        if (QString::fromLatin1(named.at(i).name) == QLatin1String("Fuchsia"))
            fuchsia = i;
    // Stops here if the name is missing, since -1 is no index for the swatch list.
    QVERIFY(fuchsia >= 0);
    // Palette 1 follows the order of the named list, so this is the Fuchsia swatch. The label
    // still says Magenta, because the name is looked up by colour.
    emit form.ColorList().at(fuchsia)->hovered(form.ColorList().at(fuchsia));
    QCOMPARE(form.Label1()->text(), QStringLiteral("Magenta"));
    QCOMPARE(form.Edit1()->text(), QStringLiteral("#ff00ff"));
}

void TestWebColorDlg::invalidTextGivesErrorBox()
{
    ScriptedPrompter prompter;
    TWebColorForm form(nullptr, &prompter);
    form.Edit1()->setText(QStringLiteral("#GG0000"));
    QCOMPARE(prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("\"#GG0000\" is not a valid color.")});
    form.Edit1()->setText(QStringLiteral("#00ff00"));
    // Counts messages of every kind: the valid text has added none to the one error.
    QCOMPARE(prompter.messages().size(), 1);
}

void TestWebColorDlg::invalidInitialTextThrows()
{
    TWebColordlg dialog;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, dialog.createForm(QStringLiteral("#zz")));
}

void TestWebColorDlg::pickingASwatchAccepts()
{
    TWebColordlg dialog;
    std::unique_ptr<TWebColorForm> form(dialog.createForm(QStringLiteral("#000000")));
    form->setPalette(0);
    emit form->ColorList().at(215)->picked(form->ColorList().at(215));
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(form->Edit1()->text(), QStringLiteral("#ffffff"));
}

void TestWebColorDlg::previewFollowsTheEyedropper()
{
    ScriptedPrompter prompter;
    TWebColordlg dialog;
    dialog.prompter = &prompter;
    std::unique_ptr<TWebColorForm> form(dialog.createForm(QStringLiteral("#000000")));
    form->setPixelReader([] { return QColor(0x12, 0x34, 0x56); });
    form->move(300, 300);
    form->show();
    // Puts the cursor 40 pixels outside the lower right corner, because the eyedropper reads only
    // while the cursor is off the form.
    QCursor::setPos(form->frameGeometry().bottomRight() + QPoint(40, 40));
    form->eyedropperTick();
    QCOMPARE(form->Edit1()->text(), QStringLiteral("#123456"));
    QCOMPARE(form->previewColour(), QColor(0x12, 0x34, 0x56));
    // The eyedropper writes into the same edit field that complains about bad text, so its own
    // text must not raise a box.
    QCOMPARE(prompter.messages(), QStringList{});
    // Back over the form the eyedropper lets go and the colour stays.
    QCursor::setPos(form->frameGeometry().center());
    form->eyedropperTick();
    QCOMPARE(form->previewColour(), QColor(0x12, 0x34, 0x56));
    form->hide();
}

QTEST_MAIN(TestWebColorDlg)
#include "tst_webcolordlg.moc"
