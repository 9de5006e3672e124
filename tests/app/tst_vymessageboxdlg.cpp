/*
 * Builds message box forms from TvyMessageBoxDlg and inspects them directly, with no modal loop
 * and no user. Typically a test sets public settings on a dialog object, calls createForm, and
 * then reads the form's labels, buttons, position or result code. Settings take effect when a form
 * is created, so they are set beforehand, and a changed setting needs a new form. The caller owns
 * the returned form; the tests hold it in a unique_ptr declared after the dialog, so the form is
 * destroyed first. Position arithmetic and flag decoding are checked through data tables without
 * building a form.
 */
#include "app/utilities.h"
#include "app/vymessageboxdlg.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace tavrin;

// Qt Test runs the private slots in the order declared here and pairs a slot with the one of the
// same name plus _data, which fills its table first. A new test only has to be declared as a slot;
// a helper must stay out of this section or it would be run as a test.
class TestVyMessageBoxDlg : public QObject
{
    Q_OBJECT
private slots:
    void yesNoCancelWithDefaultNo();
    void buttonResults_data();
    void buttonResults();
    void messageBoxFlags_data();
    void messageBoxFlags();
    void showAgainBoxReadsBack();
    void customButtonTitles();
    void percentWithoutArgumentsStays();
    void argumentsAreFormatted();
    void formatErrorRaisesBeforeShowing();
    void markupShowsTextUnformatted();
    void customKindHasNoIcon();
    void escapeAnswersCancel();
    void captionFallsBackToTheProgramTitle();
    void positionsInTheReference_data();
    void positionsInTheReference();
    void messageDlgPosOpensAtThePoint();
    void relatesToTheMainWindow();
    void customGlyphReplacesTheKindsIcon_data();
    void customGlyphReplacesTheKindsIcon();
    void backgroundFromTheImageList();
};

// An empty title argument falls back to CaptionTitle, and to the program title when that is empty
// too. The second form comes from the same dialog object, which shows that CaptionTitle is looked
// up anew for each form.
void TestVyMessageBoxDlg::captionFallsBackToTheProgramTitle()
{
    TvyMessageBoxDlg dialog;
    std::unique_ptr<TvyMessageBoxForm> untitled(
        dialog.createForm(QString(), QStringLiteral("Saved."), {}, {}, -1, 0));
    QCOMPARE(untitled->windowTitle(), QStringLiteral("Tavrin 2023"));
    dialog.CaptionTitle = QStringLiteral("Import");
    std::unique_ptr<TvyMessageBoxForm> titled(
        dialog.createForm(QString(), QStringLiteral("Saved."), {}, {}, -1, 0));
    QCOMPARE(titled->windowTitle(), QStringLiteral("Import"));
}

void TestVyMessageBoxDlg::positionsInTheReference_data()
{
    // The enum is passed through the table as an int, and the test casts it back.
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("expected");
    // A 100 x 50 box in the rectangle 10,20 400 x 300, moved by 7, 9 when custom.
    QTest::newRow("custom") << int(TvyPosition::Custom) << QPoint(17, 29);
    QTest::newRow("top left") << int(TvyPosition::TopLeft) << QPoint(10, 20);
    // Centring halves the free space: x = 10 + (400 - 100) / 2 = 160, and for the centre rows y =
    // 20 + (300 - 50) / 2 = 145. Right and bottom edges line up with the reference: x = 10 + 400 -
    // 100 = 310, y = 20 + 300 - 50 = 270.
    QTest::newRow("top centre") << int(TvyPosition::TopCenter) << QPoint(160, 20);
    QTest::newRow("top right") << int(TvyPosition::TopRight) << QPoint(310, 20);
    QTest::newRow("centre left") << int(TvyPosition::CenterLeft) << QPoint(10, 145);
    QTest::newRow("centre") << int(TvyPosition::Center) << QPoint(160, 145);
    QTest::newRow("centre right") << int(TvyPosition::CenterRight) << QPoint(310, 145);
    QTest::newRow("bottom left") << int(TvyPosition::BottomLeft) << QPoint(10, 270);
    QTest::newRow("bottom centre") << int(TvyPosition::BottomCenter) << QPoint(160, 270);
    QTest::newRow("bottom right") << int(TvyPosition::BottomRight) << QPoint(310, 270);
}

void TestVyMessageBoxDlg::positionsInTheReference()
{
    QFETCH(int, position);
    QFETCH(QPoint, expected);
    // The offsets 7 and 9 are passed for every row, but only the custom row expects them in its
    // result. The other nine rows therefore also prove that an anchored position ignores the
    // offsets.
    QCOMPARE(
        TvyMessageBoxDlg::positionIn(QRect(10, 20, 400, 300), QSize(100, 50), TvyPosition(position), 7, 9),
        expected);
}

void TestVyMessageBoxDlg::messageDlgPosOpensAtThePoint()
{
    TvyMessageBoxDlg dialog;
    dialog.Position = TvyPosition::BottomRight; // the point given wins over the position setting
    std::unique_ptr<TvyMessageBoxForm> form(dialog.createMessageDlgPosForm(
        QStringLiteral("Here."), MsgKind::Information, DlgButtons{DlgButton::Ok}, 123, 45));
    // The point comes through unchanged, with no centring and no reference offset added.
    QCOMPARE(form->pos(), QPoint(123, 45));
    QCOMPARE(form->buttons().size(), 1);
}

void TestVyMessageBoxDlg::relatesToTheMainWindow()
{
    QWidget mainWindow;
    mainWindow.setGeometry(200, 150, 800, 600);
    TvyMessageBoxDlg dialog(&mainWindow);
    dialog.RelatePos = TvyRelatePos::MainForm;
    // Read from the window instead of repeating the numbers above, because frameGeometry()
    // includes whatever frame the window has.
    const QRect reference = mainWindow.frameGeometry();
    QCOMPARE(dialog.referenceRect(), reference);

    std::unique_ptr<TvyMessageBoxForm> centred(
        dialog.createForm(QString(), QStringLiteral("Centred."), {}, {}, -1, 0));
    // Position is left untouched, so this also fixes Center as the default. The box size depends
    // on fonts and text, so the expected point is worked out from the form's actual size.
    QCOMPARE(centred->pos(),
             TvyMessageBoxDlg::positionIn(reference, centred->size(), TvyPosition::Center, 0, 0));
    // The comparison above would also hold for a box larger than the window, which would stick out
    // on both sides; this check rules that out.
    QVERIFY(reference.contains(QRect(centred->pos(), centred->size())));

    dialog.Position = TvyPosition::Custom;
    dialog.BoxLeft = 30;
    dialog.BoxTop = 40;
    std::unique_ptr<TvyMessageBoxForm> moved(
        dialog.createForm(QString(), QStringLiteral("Moved."), {}, {}, -1, 0));
    // A custom position counts from the reference's top left corner, not from the screen's: with a
    // corner at 200,150 the box opens at 230,190.
    QCOMPARE(moved->pos(), reference.topLeft() + QPoint(30, 40));

    // Without an owning window the screen is the reference.
    TvyMessageBoxDlg ownerless;
    ownerless.RelatePos = TvyRelatePos::MainForm;
    QCOMPARE(ownerless.referenceRect(), QGuiApplication::primaryScreen()->geometry());
}

void TestVyMessageBoxDlg::customGlyphReplacesTheKindsIcon_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("shown"); // invalid: no icon at all
    // The lists built in the test are {red, green} and {blue}. No row expects red, so a lookup
    // that ignored the image index and took the first picture would fail here.
    QTest::newRow("first list") << 0 << 1 << QColor(Qt::green);
    QTest::newRow("second list") << 1 << 0 << QColor(Qt::blue);
    QTest::newRow("index past the list") << 1 << 1 << QColor();
    QTest::newRow("no such list") << 2 << 0 << QColor();
    QTest::newRow("negative index") << 0 << -1 << QColor();
}

void TestVyMessageBoxDlg::customGlyphReplacesTheKindsIcon()
{
    QFETCH(int, list);
    QFETCH(int, index);
    QFETCH(QColor, shown);
    const auto filled = [](Qt::GlobalColor colour) {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return pixmap;
    };
    TvyMessageBoxDlg dialog;
    dialog.CustomGlyph = true;
    dialog.CustomGlyphImageList = {{filled(Qt::red), filled(Qt::green)}, {filled(Qt::blue)}};
    dialog.CustomGlyphListIndex = list;
    dialog.CustomGlyphImageIndex = index;
    // Even a custom kind, which has no icon of its own, shows the glyph; the
    // kind's icon never stands in for a missing glyph.
    std::unique_ptr<TvyMessageBoxForm> form(
        dialog.createForm(QString(), QStringLiteral("Look."), {}, {}, int(MsgKind::Error), 0));
    // Without an icon iconLabel() is null, so these rows must end before the pixel check below.
    if (!shown.isValid()) {
        QVERIFY(!form->iconLabel());
        return;
    }
    QVERIFY(form->iconLabel());
    // Pixel 8,8 lies in the middle of the 16 x 16 picture, away from its edges.
    QCOMPARE(form->iconLabel()->pixmap().toImage().pixelColor(8, 8), shown);
}

void TestVyMessageBoxDlg::backgroundFromTheImageList()
{
    TvyMessageBoxDlg dialog;
    QPixmap picture(8, 8);
    picture.fill(Qt::yellow);
    // List 0 is empty and list 1 holds the picture, so changing ListIndex alone switches between a
    // valid and an invalid choice.
    dialog.ImageList = {{}, {picture}};
    dialog.ListIndex = 1;
    dialog.ImageIndex = 0;
    std::unique_ptr<TvyMessageBoxForm> form(
        dialog.createForm(QString(), QStringLiteral("Look."), {}, {}, int(MsgKind::Custom), 0));
    // The picture is carried as the texture of the palette's window brush, which is why it is read
    // from there and not from a label.
    QCOMPARE(form->palette().brush(QPalette::Window).texture().toImage().pixelColor(4, 4),
             QColor(Qt::yellow));
    dialog.ListIndex = 0; // an empty list: the usual background
    // ImageIndex is still 0, which is already past the end of the empty list. The form has to be
    // built again for the new ListIndex to show.
    form.reset(dialog.createForm(QString(), QStringLiteral("Look."), {}, {}, int(MsgKind::Custom), 0));
    QVERIFY(form->palette().brush(QPalette::Window).texture().isNull());
}

// The buttons are named here as Cancel, No, Yes but appear as Yes, No, Cancel: the form's own
// order decides, not the caller's. The default index counts from zero in that shown order, so 1
// means No.
void TestVyMessageBoxDlg::yesNoCancelWithDefaultNo()
{
    TvyMessageBoxDlg dialog;
    std::unique_ptr<TvyMessageBoxForm> form(dialog.createForm(
        QStringLiteral("Close"), QStringLiteral("Do you want to save the current project demo?"), {},
        DlgButtons{DlgButton::Cancel, DlgButton::No, DlgButton::Yes}, int(MsgKind::Confirmation), 1));
    QCOMPARE(form->buttons().size(), 3);
    QCOMPARE(form->buttons().at(0)->text(), QStringLiteral("&Yes"));
    QCOMPARE(form->buttons().at(1)->text(), QStringLiteral("&No"));
    QCOMPARE(form->buttons().at(2)->text(), QStringLiteral("Cancel"));
    QCOMPARE(form->defaultButton(), form->buttonFor(DlgButton::No));
    QVERIFY(form->buttonFor(DlgButton::No)->isDefault());
    QVERIFY(!form->buttonFor(DlgButton::Yes)->isDefault());
    // Three buttons must widen the content to at least 3 * 80 + 10 = 250, even if the text needs
    // less.
    QVERIFY(form->contentWidth() >= 3 * 80 + 10);
    QVERIFY(form->iconLabel() != nullptr);
    QCOMPARE(form->windowTitle(), QStringLiteral("Close"));
}

void TestVyMessageBoxDlg::buttonResults_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("yes") << int(DlgButton::Yes);
    QTest::newRow("no") << int(DlgButton::No);
    QTest::newRow("cancel") << int(DlgButton::Cancel);
}

void TestVyMessageBoxDlg::buttonResults()
{
    QFETCH(int, button);
    TvyMessageBoxDlg dialog;
    std::unique_ptr<TvyMessageBoxForm> form(
        dialog.createForm({}, QStringLiteral("Question"), {},
                          DlgButtons{DlgButton::Yes, DlgButton::No, DlgButton::Cancel}, -1, 0));
    // click() runs its handlers before it returns, so the result can be read at once, without
    // showing the form or running an event loop. The result is the DlgButton value itself.
    form->buttonFor(DlgButton(button))->click();
    QCOMPARE(form->result(), button);
}

// The flags follow the Windows MessageBox layout: the lowest hex digit picks the button set, the
// next the icon, the third the default button. So 0x133 splits into 3 (Yes, No, Cancel), 0x30
// (warning) and 0x100 (second button, index 1). With no icon digit the kind is Custom.
void TestVyMessageBoxDlg::messageBoxFlags_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<int>("defaultIndex");
    QTest::addColumn<int>("kind");
    QTest::newRow("ok") << 0u << QList<int>{1} << 0 << int(MsgKind::Custom);
    QTest::newRow("ok cancel error") << 0x11u << QList<int>{1, 2} << 0 << int(MsgKind::Error);
    QTest::newRow("abort retry ignore") << 0x2u << QList<int>{3, 4, 5} << 0 << int(MsgKind::Custom);
    QTest::newRow("yes no cancel warning second")
        << 0x133u << QList<int>{6, 7, 2} << 1 << int(MsgKind::Warning);
    // Two buttons but default index 2: the index is decoded from the flags alone and is not
    // limited to the number of buttons.
    QTest::newRow("yes no question third") << 0x224u << QList<int>{6, 7} << 2 << int(MsgKind::Confirmation);
    QTest::newRow("retry cancel info") << 0x45u << QList<int>{4, 2} << 0 << int(MsgKind::Information);
}

void TestVyMessageBoxDlg::messageBoxFlags()
{
    QFETCH(uint, flags);
    QFETCH(QList<int>, buttons);
    QFETCH(int, defaultIndex);
    QFETCH(int, kind);
    TvyMessageBoxDlg dialog;
    QList<int> shown;
    for (DlgButton button : TvyMessageBoxDlg::buttonsFromFlags(flags).inCreationOrder())
        shown << int(button);
    // The creation order puts Yes and No before OK and Cancel, whatever the flags' order.
    QList<int> expected = buttons;
    // The table lists buttons as the flag set names them, so they are sorted by their place in
    // buttonCreationOrder(). A button absent from that list would get index -1 and sort to the
    // front.
    std::sort(expected.begin(), expected.end(), [](int a, int b) {
        return buttonCreationOrder().indexOf(DlgButton(a)) < buttonCreationOrder().indexOf(DlgButton(b));
    });
    QCOMPARE(shown, expected);
    QCOMPARE(TvyMessageBoxDlg::defaultIndexFromFlags(flags), defaultIndex);
    QCOMPARE(int(dialog.kindFromFlags(flags)), kind);
}

// The tick is the inverse of ShowAgain: true starts unticked, and ticking the box then closing
// with a button writes false back to the dialog object. ShowAgainBox alone decides whether the
// check box exists; without it showAgainCheck() is null.
void TestVyMessageBoxDlg::showAgainBoxReadsBack()
{
    TvyMessageBoxDlg dialog;
    dialog.ShowAgainBox = true;
    dialog.ShowAgain = true;
    std::unique_ptr<TvyMessageBoxForm> form(dialog.createForm(
        {}, QStringLiteral("Notice"), {}, DlgButtons{DlgButton::Ok}, int(MsgKind::Information), 0));
    QVERIFY(form->showAgainCheck());
    QCOMPARE(form->showAgainCheck()->text(), QStringLiteral("Don't show again"));
    QVERIFY(!form->showAgainCheck()->isChecked());
    form->showAgainCheck()->setChecked(true);
    form->buttonFor(DlgButton::Ok)->click();
    QCOMPARE(form->result(), int(DlgButton::Ok));
    QVERIFY(!dialog.ShowAgain);

    // A box that starts with ShowAgain false shows the tick.
    std::unique_ptr<TvyMessageBoxForm> again(dialog.createForm(
        {}, QStringLiteral("Notice"), {}, DlgButtons{DlgButton::Ok}, int(MsgKind::Information), 0));
    QVERIFY(again->showAgainCheck()->isChecked());

    TvyMessageBoxDlg plain;
    std::unique_ptr<TvyMessageBoxForm> noBox(plain.createForm({}, QStringLiteral("x"), {}, {}, -1, 0));
    QVERIFY(!noBox->showAgainCheck());
}

// Titles are matched to buttons by position in the shown order. With two titles for three buttons,
// the third keeps its standard caption.
void TestVyMessageBoxDlg::customButtonTitles()
{
    TvyMessageBoxDlg dialog;
    dialog.ButtonTitles = {QStringLiteral("Overwrite"), QStringLiteral("Keep")};
    std::unique_ptr<TvyMessageBoxForm> form(
        dialog.createForm({}, QStringLiteral("File exists"), {},
                          DlgButtons{DlgButton::Yes, DlgButton::No, DlgButton::Cancel}, -1, 0));
    QCOMPARE(form->buttons().at(0)->text(), QStringLiteral("Overwrite"));
    QCOMPARE(form->buttons().at(1)->text(), QStringLiteral("Keep"));
    QCOMPARE(form->buttons().at(2)->text(), QStringLiteral("Cancel"));
}

// With an empty argument list the text is not treated as a format, so percent signs and even a %s
// survive as written.
void TestVyMessageBoxDlg::percentWithoutArgumentsStays()
{
    TvyMessageBoxDlg dialog;
    std::unique_ptr<TvyMessageBoxForm> form(
        dialog.createForm({}, QStringLiteral("Progress 100% (%s)"), {}, {}, -1, 0));
    QCOMPARE(form->messageLabel()->text(), QStringLiteral("Progress 100% (%s)"));
}

void TestVyMessageBoxDlg::argumentsAreFormatted()
{
    TvyMessageBoxDlg dialog;
    std::unique_ptr<TvyMessageBoxForm> form(dialog.createForm(
        {}, QStringLiteral("Data type of current field is %s but that of the link field is %s."),
        {QStringLiteral("Integer"), QStringLiteral("Text")}, {}, -1, 0));
    QCOMPARE(form->messageLabel()->text(),
             QStringLiteral("Data type of current field is Integer but that of the link field is Text."));
}

// Two placeholders with one argument make createForm itself throw, so the caller gets the error
// and no form.
void TestVyMessageBoxDlg::formatErrorRaisesBeforeShowing()
{
    TvyMessageBoxDlg dialog;
    QVERIFY_THROWS_EXCEPTION(
        FormatError, dialog.createForm({}, QStringLiteral("%s and %s"), {QStringLiteral("one")}, {}, -1, 0));
}

// With HTMLViewer set, a text panel of fixed size takes the place of the message label, so code
// reading messageLabel() must expect null. The tags are rendered, while the arguments are ignored
// and %s stays in the text.
void TestVyMessageBoxDlg::markupShowsTextUnformatted()
{
    TvyMessageBoxDlg dialog;
    dialog.HTMLViewer = true;
    std::unique_ptr<TvyMessageBoxForm> form(
        dialog.createForm({}, QStringLiteral("<b>Load error</b> in %s at 50%"), {QStringLiteral("ignored")},
                          {}, int(MsgKind::Error), 0));
    QVERIFY(form->textPanel());
    QVERIFY(!form->messageLabel());
    QCOMPARE(form->textPanel()->toPlainText(), QStringLiteral("Load error in %s at 50%"));
    QCOMPARE(form->textPanel()->size(), QSize(450, 150));
}

void TestVyMessageBoxDlg::customKindHasNoIcon()
{
    TvyMessageBoxDlg dialog;
    std::unique_ptr<TvyMessageBoxForm> custom(
        dialog.createForm({}, QStringLiteral("x"), {}, {}, int(MsgKind::Custom), 0));
    QVERIFY(!custom->iconLabel());
    std::unique_ptr<TvyMessageBoxForm> warning(
        dialog.createForm({}, QStringLiteral("x"), {}, {}, int(MsgKind::Warning), 0));
    QVERIFY(warning->iconLabel());
}

// QDialog answers Escape by calling reject(), so the test calls it directly. The result is a
// button code, not QDialog's plain rejected value: Cancel where that button exists, and OK for a
// form created with an empty button set.
void TestVyMessageBoxDlg::escapeAnswersCancel()
{
    TvyMessageBoxDlg dialog;
    std::unique_ptr<TvyMessageBoxForm> question(dialog.createForm(
        {}, QStringLiteral("x"), {}, DlgButtons{DlgButton::Yes, DlgButton::No, DlgButton::Cancel}, -1, 0));
    question->reject();
    QCOMPARE(question->result(), int(DlgButton::Cancel));
    std::unique_ptr<TvyMessageBoxForm> notice(dialog.createForm({}, QStringLiteral("x"), {}, {}, -1, 0));
    notice->reject();
    QCOMPARE(notice->result(), int(DlgButton::Ok));
}

// Supplies main() and the application object that the widgets and the primary screen lookup need.
// The moc include below is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestVyMessageBoxDlg)
#include "tst_vymessageboxdlg.moc"
