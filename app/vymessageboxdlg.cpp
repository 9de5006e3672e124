/*
 * Builds a modal message box from the component's settings and the arguments of one call, runs it,
 * and returns the number of the button that closed it. The message calls reach createForm either
 * through Execute, which places the box by Position and RelatePos, or through
 * createMessageDlgPosForm, which gives a fixed point. Settings are read afresh for each form, so
 * they must be set before the call; ShowAgain alone is written back while the box is open.
 * MessageBox first translates a flags word into buttons, kind and default index. The form keeps
 * pointers to its controls so that a caller holding it can reach them.
 */
#include "vymessageboxdlg.h"

#include "utilities.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace tavrin {

namespace {

constexpr int borderWidth = 10;
constexpr int buttonWidth = 75;
// Distance from one button's left edge to the next at minimum width: 80 - 75 leaves a gap of 5.
// createForm also uses it to estimate the width of the button row.
constexpr int buttonPitch = 80;

QIcon iconForKind(MsgKind kind)
{
    QStyle* style = QApplication::style();
    switch (kind) {
    case MsgKind::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case MsgKind::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case MsgKind::Information:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case MsgKind::Confirmation:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case MsgKind::Custom:
        break;
    }
    return {};
}

// Adds to the form what reject needs to know about its buttons; createForm fills both flags once
// the button set is settled.
class MessageForm : public TvyMessageBoxForm
{
public:
    using TvyMessageBoxForm::TvyMessageBoxForm;
    bool hasCancel = false;
    bool onlyOk = false;

protected:
    // QDialog brings Esc and closing the window here, and its own version would end with 0, which
    // is no button's answer. A box with only Yes and No therefore still answers Cancel, so callers
    // must be ready for that value.
    void reject() override
    {
        // Esc and the close box answer Cancel, or OK when OK is the only choice.
        done(onlyOk && !hasCancel ? int(DlgButton::Ok) : int(DlgButton::Cancel));
    }
};

} // namespace

// A list or image index that is negative or past the end gives a null pixmap, which createForm
// treats as "no picture" for both the background and the custom glyph.
QPixmap imageOf(const TvyImageLists& lists, int list, int index)
{
    if (list < 0 || list >= lists.size() || index < 0 || index >= lists.at(list).size())
        return {};
    return lists.at(list).at(index);
}

TvyTextScrollPanel::TvyTextScrollPanel(QWidget* parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    // A clicked link must not make the browser load another page in place of the message.
    setOpenLinks(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // With the bar permanently shown, the wrap width does not change when the text grows past the
    // visible height.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    verticalScrollBar()->setSingleStep(2);
    setFixedSize(450, 150);
}

TvyMessageBoxForm::TvyMessageBoxForm(QWidget* parent) : QDialog(parent) {}

// m_buttons and m_kinds run in parallel, one entry each per button, so the position found in one
// is valid in the other. A kind the box does not have gives nullptr.
QPushButton* TvyMessageBoxForm::buttonFor(DlgButton kind) const
{
    const qsizetype index = m_kinds.indexOf(kind);
    return index < 0 ? nullptr : m_buttons.at(index);
}

TvyMessageBoxDlg::TvyMessageBoxDlg(QObject* owner) : QObject(owner)
{
    // Both fonts are copied at construction; a later change of the application font does not reach
    // them.
    MessageFont = QApplication::font();
    ButtonFont = QApplication::font();
}

// Gives the rectangle that positionIn aligns the box to. When the owner is not a widget, or no
// window is active, the whole primary screen stands in; without a screen that is an empty
// rectangle.
QRect TvyMessageBoxDlg::referenceRect() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect();
    switch (RelatePos) {
    case TvyRelatePos::Screen:
        return screenRect;
    case TvyRelatePos::ScreenWorkArea:
        return screen ? screen->availableGeometry() : QRect();
    case TvyRelatePos::MainForm:
        if (auto* owner = qobject_cast<QWidget*>(parent()))
            return owner->window()->frameGeometry();
        return screenRect;
    case TvyRelatePos::ActiveWindow:
        if (QWidget* active = QApplication::activeWindow())
            return active->frameGeometry();
        return screenRect;
    }
    return screenRect;
}

// The reference's own origin is part of each result, so a reference that does not start at 0 works
// too. With left 1920, width 1920 and a box 400 wide, centerX is 1920 + 760 = 2680 and right is
// 3440. Custom takes boxLeft and boxTop as offsets from the reference's top left corner.
QPoint TvyMessageBoxDlg::positionIn(const QRect& reference, const QSize& size, TvyPosition position,
                                    int boxLeft, int boxTop)
{
    const int left = reference.left();
    const int centerX = reference.left() + (reference.width() - size.width()) / 2;
    // Computed from the width because QRect::right() is left + width - 1 and would put the box one
    // pixel too far left.
    const int right = reference.left() + reference.width() - size.width();
    const int top = reference.top();
    const int centerY = reference.top() + (reference.height() - size.height()) / 2;
    const int bottom = reference.top() + reference.height() - size.height();
    switch (position) {
    case TvyPosition::Custom:
        return {left + boxLeft, top + boxTop};
    case TvyPosition::TopLeft:
        return {left, top};
    case TvyPosition::TopCenter:
        return {centerX, top};
    case TvyPosition::TopRight:
        return {right, top};
    case TvyPosition::CenterLeft:
        return {left, centerY};
    case TvyPosition::Center:
        return {centerX, centerY};
    case TvyPosition::CenterRight:
        return {right, centerY};
    case TvyPosition::BottomLeft:
        return {left, bottom};
    case TvyPosition::BottomCenter:
        return {centerX, bottom};
    case TvyPosition::BottomRight:
        return {right, bottom};
    }
    return {centerX, centerY};
}

// Returns the form built and placed but not yet shown; the caller runs and deletes it. A negative
// kind, an empty button set and an empty caption each fall back to the component's setting. When
// "at" is given, it is used as it stands and Position and RelatePos are ignored.
TvyMessageBoxForm* TvyMessageBoxDlg::createForm(const QString& caption, const QString& messageTxt,
                                                const QVariantList& arguments, DlgButtons buttons, int kind,
                                                int defaultButton, QWidget* parent, std::optional<QPoint> at)
{
    const MsgKind messageKind = kind < 0 ? DlgType : MsgKind(kind);
    if (buttons.isEmpty())
        buttons = Buttons;
    QString title = caption;
    if (title.isEmpty())
        title = CaptionTitle.isEmpty() ? QString::fromLatin1(ApplicationTitle) : CaptionTitle;

    // Formatting first, so that a format error leaves no half-built dialog.
    const QString text = HTMLViewer ? messageTxt : FormatText(messageTxt, arguments);

    auto* form = new MessageForm(parent);
    form->setWindowTitle(title);
    form->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    form->setSizeGripEnabled(false);
    const QPixmap background = imageOf(ImageList, ListIndex, ImageIndex);
    // The palette is left alone unless a colour or picture is set. The picture is applied second
    // because both use the Window role, so it replaces the colour.
    if (Color.isValid() || !background.isNull()) {
        QPalette palette = form->palette();
        if (Color.isValid())
            palette.setColor(QPalette::Window, Color);
        if (!background.isNull())
            palette.setBrush(QPalette::Window, QBrush(background));
        form->setPalette(palette);
        form->setAutoFillBackground(true);
    }

    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(borderWidth, borderWidth, borderWidth, borderWidth);
    outer->setSpacing(MessageSpacing);

    auto* messageRow = new QHBoxLayout;
    messageRow->setSpacing(MessageSpacing * 2);
    const QIcon icon = CustomGlyph
                           ? QIcon(imageOf(CustomGlyphImageList, CustomGlyphListIndex, CustomGlyphImageIndex))
                           : iconForKind(messageKind);
    // An HTML message gets no icon, not even a custom glyph. A custom glyph with indexes out of
    // range gives a null icon and is left out as well.
    if (!icon.isNull() && !HTMLViewer) {
        form->m_iconLabel = new QLabel(form);
        form->m_iconLabel->setPixmap(icon.pixmap(32, 32));
        form->m_iconLabel->setAlignment(Qt::AlignTop);
        messageRow->addWidget(form->m_iconLabel, 0, Qt::AlignTop);
    }
    int contentWidth = 0;
    if (HTMLViewer) {
        form->m_textPanel = new TvyTextScrollPanel(form);
        form->m_textPanel->setHtml(text);
        messageRow->addWidget(form->m_textPanel);
        contentWidth = form->m_textPanel->width() + 6;
    } else {
        form->m_messageLabel = new QLabel(form);
        // Without this QLabel would guess the format, and a message holding tags would be rendered
        // instead of shown literally.
        form->m_messageLabel->setTextFormat(Qt::PlainText);
        form->m_messageLabel->setText(text);
        form->m_messageLabel->setFont(MessageFont);
        form->m_messageLabel->setAlignment(MessageAlignment);
        form->m_messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (ShowHints && !Hints.isEmpty())
            form->m_messageLabel->setToolTip(Hints.first());
        messageRow->addWidget(form->m_messageLabel, 1);
        // The icon's share, 32 plus the row's spacing, is counted only when an icon was added.
        // With MessageSpacing 8 and a text 200 wide that makes 200 + 10 + 48 = 258.
        contentWidth =
            form->m_messageLabel->sizeHint().width() + 10 + (form->m_iconLabel ? 32 + MessageSpacing * 2 : 0);
    }
    outer->addLayout(messageRow);

    const QList<DlgButton> kinds = buttons.inCreationOrder();
    form->onlyOk = kinds.size() == 1 && kinds.first() == DlgButton::Ok;
    form->hasCancel = buttons.contains(DlgButton::Cancel);
    if (!kinds.isEmpty()) {
        auto* buttonRow = new QHBoxLayout;
        buttonRow->setSpacing(buttonPitch - buttonWidth);
        buttonRow->addStretch(1);
        for (int index = 0; index < kinds.size(); ++index) {
            const DlgButton buttonKind = kinds.at(index);
            // ButtonTitles goes by position in creation order, not by kind; buttons beyond the end
            // of the list keep their standard title.
            const QString buttonText =
                index < ButtonTitles.size() ? ButtonTitles.at(index) : buttonTitle(buttonKind);
            auto* button = new QPushButton(buttonText, form);
            button->setFont(ButtonFont);
            button->setMinimumWidth(buttonWidth);
            // Buttons in a QDialog are auto-default, so the focused one would take over Enter;
            // switched off, Enter stays with m_default.
            button->setAutoDefault(false);
            // Hints holds the message's hint first, so button 0 takes entry 1, button 1 entry 2,
            // and so on.
            if (ShowHints && index + 1 < Hints.size())
                button->setToolTip(Hints.at(index + 1));
            // Help runs its handler and leaves the box open; the other buttons end it with their
            // own kind as the result.
            if (buttonKind == DlgButton::Help) {
                QObject::connect(button, &QPushButton::clicked, this, [this] {
                    if (OnHelpClick)
                        OnHelpClick();
                });
            } else {
                QObject::connect(button, &QPushButton::clicked, form,
                                 [form, buttonKind] { form->done(int(buttonKind)); });
            }
            buttonRow->addWidget(button);
            form->m_buttons.append(button);
            form->m_kinds.append(buttonKind);
        }
        buttonRow->addStretch(1);
        outer->addSpacing(MessageSpacing);
        outer->addLayout(buttonRow);

        // An index outside the row selects the first button: flags asking for index 3 in a box of
        // two buttons end at 0.
        const int index = (defaultButton >= 0 && defaultButton < form->m_buttons.size()) ? defaultButton : 0;
        form->m_default = form->m_buttons.at(index);
        form->m_default->setDefault(true);
        form->m_default->setFocus(Qt::OtherFocusReason);
    }

    if (ShowAgainBox) {
        form->m_showAgainCheck = new QCheckBox(tr("Don't show again"), form);
        form->m_showAgainCheck->setFont(MessageFont);
        // The tick is the inverse of ShowAgain, here and in the handler. The handler writes at
        // each toggle, so the choice stays whichever way the box is closed.
        form->m_showAgainCheck->setChecked(!ShowAgain);
        QObject::connect(form->m_showAgainCheck, &QCheckBox::toggled, this,
                         [this](bool ticked) { ShowAgain = !ticked; });
        outer->addWidget(form->m_showAgainCheck, 0, Qt::AlignLeft);
        contentWidth = std::max(contentWidth, form->m_showAgainCheck->sizeHint().width() + 3);
    }

    contentWidth = std::max(contentWidth, int(kinds.size()) * buttonPitch + 10);
    form->m_contentWidth = contentWidth;
    int formWidth = contentWidth + 2 * borderWidth;
    // BoxWidth can only widen the box. Three buttons need 3 * 80 + 10 = 250, plus borders 270; a
    // BoxWidth of 300 then gives 304, while 200 changes nothing.
    if (BoxWidth > 0 && BoxWidth > formWidth)
        formWidth = BoxWidth + 4;
    form->setMinimumWidth(formWidth);
    form->adjustSize();
    if (BoxHeight > 0)
        form->setFixedHeight(BoxHeight + 20);
    // Must come after the sizing above, since positionIn centres and right-aligns by the form's
    // current size.
    form->move(at ? *at : positionIn(referenceRect(), form->size(), Position, BoxLeft, BoxTop));
    return form;
}

// The form is deleted on return even though it may have a parent, which would otherwise keep each
// finished box until the parent itself goes. A FormatError from createForm passes through to the
// caller.
int TvyMessageBoxDlg::Execute(const QString& caption, const QString& messageTxt,
                              const QVariantList& arguments, DlgButtons buttons, int kind, int defaultButton)
{
    QWidget* parent = QApplication::activeWindow();
    std::unique_ptr<TvyMessageBoxForm> form(
        createForm(caption, messageTxt, arguments, buttons, kind, defaultButton, parent));
    return form->exec();
}

void TvyMessageBoxDlg::ShowMessage(const QString& messageTxt)
{
    // With no arguments FormatText leaves the text as it is, so a percent sign in the message is
    // harmless.
    Execute(QString(), messageTxt, {}, DlgButtons{DlgButton::Ok}, -1);
}

void TvyMessageBoxDlg::ShowMessageFmt(const QString& msg, const QVariantList& arguments)
{
    Execute(QString(), msg, arguments, DlgButtons{DlgButton::Ok}, -1);
}

int TvyMessageBoxDlg::MessageDlg(const QString& msg, MsgKind type, DlgButtons buttons)
{
    return Execute(QString(), msg, {}, buttons, int(type));
}

TvyMessageBoxForm* TvyMessageBoxDlg::createMessageDlgPosForm(const QString& msg, MsgKind type,
                                                             DlgButtons buttons, int x, int y,
                                                             QWidget* parent)
{
    return createForm(QString(), msg, {}, buttons, int(type), 0, parent, QPoint(x, y));
}

int TvyMessageBoxDlg::MessageDlgPos(const QString& msg, MsgKind type, DlgButtons buttons, int x, int y)
{
    std::unique_ptr<TvyMessageBoxForm> form(
        createMessageDlgPosForm(msg, type, buttons, x, y, QApplication::activeWindow()));
    return form->exec();
}

// The lowest four bits choose the buttons, the next four the kind and the next four the default
// index. For 0x124 that means Yes and No, Confirmation, and index 1, the second button.
DlgButtons TvyMessageBoxDlg::buttonsFromFlags(unsigned flags)
{
    switch (flags & 0xF) {
    case 1:
        return {DlgButton::Ok, DlgButton::Cancel};
    case 2:
        return {DlgButton::Abort, DlgButton::Retry, DlgButton::Ignore};
    case 3:
        return {DlgButton::Yes, DlgButton::No, DlgButton::Cancel};
    case 4:
        return {DlgButton::Yes, DlgButton::No};
    case 5:
        return {DlgButton::Retry, DlgButton::Cancel};
    default:
        return {DlgButton::Ok};
    }
}

int TvyMessageBoxDlg::defaultIndexFromFlags(unsigned flags)
{
    switch (flags & 0xF00) {
    case 0x100:
        return 1;
    case 0x200:
        return 2;
    case 0x300:
        return 3;
    default:
        return 0;
    }
}

MsgKind TvyMessageBoxDlg::kindFromFlags(unsigned flags) const
{
    switch (flags & 0xF0) {
    case 0x10:
        return MsgKind::Error;
    case 0x20:
        return MsgKind::Confirmation;
    case 0x30:
        return MsgKind::Warning;
    case 0x40:
        return MsgKind::Information;
    // No kind bits, or a value not listed, leaves the component's DlgType in force.
    default:
        return DlgType;
    }
}

int TvyMessageBoxDlg::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    const int result = Execute(caption, text, {}, buttonsFromFlags(flags), int(kindFromFlags(flags)),
                               defaultIndexFromFlags(flags));
    // Answers outside 1 to 7 are reported as 0, so callers of this form see only that range.
    return (result >= 1 && result <= 7) ? result : 0;
}

int TvyMessageBoxDlg::MessageBox(const QString& text, unsigned flags)
{
    return MessageBox(text, QString(), flags);
}

} // namespace tavrin
