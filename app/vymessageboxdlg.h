#pragma once
// The program's own message box: caption, icon by message kind, message text
// (plain, formatted with arguments, or mark-up in a scrolling panel), a row of
// buttons with optional custom titles and an optional "Don't show again" box
// whose state the caller reads back.

#include "prompter.h"

#include <QDialog>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <QTextBrowser>
#include <QVariantList>

#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tavrin {

// Scrolling text panel for mark-up messages: word wrap, its own vertical
// scroll bar, read-only, steps of two pixels.
class TvyTextScrollPanel : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TvyTextScrollPanel(QWidget* parent = nullptr);
};

using TvyImageLists = QList<QList<QPixmap>>;
// The picture at list, index; a null pixmap when either is out of range.
QPixmap imageOf(const TvyImageLists& lists, int list, int index);

// The dialog one Execute builds; kept as a class of its own so that tests can
// inspect and drive it without running it modally.
class TvyMessageBoxForm : public QDialog
{
    Q_OBJECT
public:
    explicit TvyMessageBoxForm(QWidget* parent = nullptr);

    const QList<QPushButton*>& buttons() const { return m_buttons; }
    QPushButton* buttonFor(DlgButton kind) const;
    QCheckBox* showAgainCheck() const { return m_showAgainCheck; }
    QLabel* messageLabel() const { return m_messageLabel; }
    TvyTextScrollPanel* textPanel() const { return m_textPanel; }
    QLabel* iconLabel() const { return m_iconLabel; }
    QPushButton* defaultButton() const { return m_default; }
    int contentWidth() const { return m_contentWidth; }

private:
    friend class TvyMessageBoxDlg;
    QList<QPushButton*> m_buttons;
    QList<DlgButton> m_kinds;
    QCheckBox* m_showAgainCheck = nullptr;
    QLabel* m_messageLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    TvyTextScrollPanel* m_textPanel = nullptr;
    QPushButton* m_default = nullptr;
    int m_contentWidth = 0;
};

// Where the box opens within its reference rectangle.
enum class TvyPosition
{
    Custom, // the reference's top-left moved by BoxLeft and BoxTop
    TopLeft,
    TopCenter,
    TopRight,
    CenterLeft,
    Center,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};

// What the position relates to.
enum class TvyRelatePos
{
    Screen,
    ScreenWorkArea,
    MainForm, // the window that owns the box (the screen without one)
    ActiveWindow
};

class TvyMessageBoxDlg : public QObject
{
    Q_OBJECT
public:
    explicit TvyMessageBoxDlg(QObject* owner = nullptr);

    // Properties with their defaults.
    QString CaptionTitle;
    QStringList ButtonTitles;
    QStringList Hints; // first for the message, then one per button
    bool ShowHints = false;
    DlgButtons Buttons{DlgButton::Ok};
    MsgKind DlgType = MsgKind::Custom;
    int BoxWidth = 0;
    int BoxHeight = 0;
    bool ShowAgain = true;
    bool ShowAgainBox = false;
    bool HTMLViewer = false;
    QFont MessageFont;
    QFont ButtonFont;
    // The caption bar belongs to the window system; its font and alignment are
    // kept for the callers that set them and used where the text is drawn by us.
    QFont CaptionFont;
    Qt::Alignment CaptionAlignment = Qt::AlignLeft;
    Qt::Alignment MessageAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor Color; // dialog colour; invalid: the palette's
    // Images come from image lists of several lists: the list index picks the
    // list, the image index the picture in it; indexes out of range give none.
    bool CustomGlyph = false; // the glyph below replaces the kind's icon
    TvyImageLists CustomGlyphImageList;
    int CustomGlyphListIndex = 0;
    int CustomGlyphImageIndex = 0;
    TvyImageLists ImageList; // background of the message area
    int ListIndex = 0;
    int ImageIndex = 0;
    TvyPosition Position = TvyPosition::Center;
    TvyRelatePos RelatePos = TvyRelatePos::Screen;
    int BoxLeft = 0;
    int BoxTop = 0;
    int MessageSpacing = 5;
    std::function<void()> OnHelpClick;

    // Kind -1 takes DlgType; an empty set takes Buttons; defaultButton is the
    // 0-based index, in creation order, of the button that gets the focus.
    // Arguments format the text in plain mode only; a format error throws.
    int Execute(const QString& caption, const QString& messageTxt, const QVariantList& arguments,
                DlgButtons buttons, int kind, int defaultButton = 0);
    void ShowMessage(const QString& messageTxt);
    void ShowMessageFmt(const QString& msg, const QVariantList& arguments);
    int MessageDlg(const QString& msg, MsgKind type, DlgButtons buttons);
    // As MessageDlg, with the box's top-left corner at the screen point x, y.
    int MessageDlgPos(const QString& msg, MsgKind type, DlgButtons buttons, int x, int y);
    // The dialog MessageDlgPos runs, without running it.
    TvyMessageBoxForm* createMessageDlgPosForm(const QString& msg, MsgKind type, DlgButtons buttons, int x,
                                               int y, QWidget* parent = nullptr);
    // Windows-style flags: buttons in the low nibble, icon in 0xF0, default in 0xF00.
    int MessageBox(const QString& text, const QString& caption, unsigned flags = 0);
    int MessageBox(const QString& text, unsigned flags = 0);

    // Builds the dialog Execute would run, without running it.
    TvyMessageBoxForm* createForm(const QString& caption, const QString& messageTxt,
                                  const QVariantList& arguments, DlgButtons buttons, int kind,
                                  int defaultButton, QWidget* parent = nullptr,
                                  std::optional<QPoint> at = std::nullopt);

    // The rectangle RelatePos names, and the top-left corner of a box of the
    // size within it by Position (BoxLeft and BoxTop move a custom position).
    QRect referenceRect() const;
    static QPoint positionIn(const QRect& reference, const QSize& size, TvyPosition position, int boxLeft,
                             int boxTop);

    // Translates Windows message-box flags.
    static DlgButtons buttonsFromFlags(unsigned flags);
    static int defaultIndexFromFlags(unsigned flags);
    MsgKind kindFromFlags(unsigned flags) const;
};

} // namespace tavrin
