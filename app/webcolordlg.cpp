/*
 * Runs a pop-up colour picker and gives its answer back as text. TWebColordlg checks the initial
 * text, copies position and settings into a new TWebColorForm and runs it modally; the result is
 * what the edit box holds when the form is accepted. Hovered swatches and the eyedropper timer
 * write both the edit box and the preview, with m_settingText raised so that editChanged ignores
 * text set by code, while typed text changes the preview alone. Each palette change lays the form
 * out and places it again, because the number of swatch rows differs. Accepting and rejecting both
 * end in done, which frees the mouse and stores the palette.
 */
#include "webcolordlg.h"

#include "prompter.h"

#include "platform/registrystore.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include <memory>

namespace tavrin {

namespace {

// The one spelling of the stored value; the store finds names without regard
// to case, so files written with another spelling still read.
const QString paletteValueName = QStringLiteral("Palette");

constexpr int swatchesPerRow = 18;
// One pixel more than the 10-pixel swatch, so the black panel shows through as a grid line between
// neighbours.
constexpr int swatchPitch = 11;
constexpr int previewWidth = 50;
constexpr int previewHeight = 21;

// Known only in this file, so the form holds it as a plain QWidget and casts back; the cast holds
// because the constructor puts nothing else in m_preview.
class PreviewBox : public QWidget
{
public:
    using QWidget::QWidget;
    QColor colour{Qt::black};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setBrush(colour);
        // A one-pixel outline is drawn on the right and bottom edges of the given rectangle, so it
        // is shrunk by one to stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

QString colourToText(const QColor& colour)
{
    // Each part is padded to two digits, so red 0, green 10, blue 255 gives "#000aff". Alpha is
    // dropped.
    return QStringLiteral("#%1%2%3")
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.blue(), 2, 16, QLatin1Char('0'));
}

// Joining the parts with red last puts red in the low byte even when later digits are missing:
// "#ff" gives 0xFF, which is red 255 with green and blue 0. Text of at most one character leaves
// nothing to read and gives black; anything after the seventh character is ignored.
std::optional<QColor> colourFromText(const QString& text)
{
    const QString red = text.mid(1, 2);
    const QString green = text.mid(3, 2);
    const QString blue = text.mid(5, 2);
    const QString hex = blue + green + red; // the colour value as blue, green, red
    quint32 value = 0;
    if (!hex.isEmpty()) {
        bool ok = false;
        value = hex.toUInt(&ok, 16);
        // toUInt alone is too lenient, as it also takes a "0x" prefix: "#00000x" would become
        // "0x0000" and pass as black. This check refuses it.
        for (QChar c : hex)
            if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
                ok = false;
        if (!ok)
            return std::nullopt;
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Built once, on first use. The order matters twice: it is the swatch order of the second palette,
// and colourName takes the first match when two names share a value.
const QList<NamedColour>& namedColours()
{
    static const QList<NamedColour> colours{
        {"White", 0xFFFFFF},
        {"Black", 0x000000},
        {"Silver", 0xC0C0C0},
        {"Gray", 0x808080},
        {"Maroon", 0x800000},
        {"Red", 0xFF0000},
        {"Green", 0x008000},
        {"Lime", 0x00FF00},
        {"Navy", 0x000080},
        {"Blue", 0x0000FF},
        {"Purple", 0x800080},
        {"Magenta", 0xFF00FF},
        {"Olive", 0x808000},
        {"Yellow", 0xFFFF00},
        {"Teal", 0x008080},
        {"AliceBlue", 0xF0F8FF},
        {"AntiqueWhite", 0xFAEBD7},
        {"Aqua", 0x00FFFF},
        {"Aquamarine", 0x7FFFD4},
        {"Azure", 0xF0FFFF},
        {"Beige", 0xF5F5DC},
        {"Bisque", 0xFFE4C4},
        {"BlanchedAlmond", 0xFFEBCD},
        {"BlueViolet", 0x8A2BE2},
        {"Brown", 0xA52A2A},
        {"BurlyWood", 0xDEB887},
        {"Cadetblue", 0x5F9EA0},
        {"Chartreuse", 0x7FFF00},
        {"Chocolate", 0xD2691E},
        {"Coral", 0xFF7F50},
        {"CornflowerBlue", 0x6495ED},
        {"Cornsilk", 0xFFF8DC},
        {"Crimson", 0xDC143C},
        {"DarkBlue", 0x00008B},
        {"DarkCyan", 0x008B8B},
        {"DarkGoldenrod", 0xB8860B},
        {"DarkGray", 0xA9A9A9},
        {"DarkGreen", 0x006400},
        {"Darkkhaki", 0xBDB76B},
        {"DarkMagenta", 0x8B008B},
        {"DarkOliveGreen", 0x556B2F},
        {"DarkOrange", 0xFF8C00},
        {"DarkOrchid", 0x9932CC},
        {"DarkRed", 0x8B0000},
        {"DarkSalmon", 0xE9967A},
        {"DarkSeaGreen", 0x8FBC8F},
        {"DarkSlateBlue", 0x483D8B},
        {"DarkSlateGray", 0x2F4F4F},
        {"DarkTurquoise", 0x00CED1},
        {"DarkViolet", 0x9400D3},
        {"DeepPink", 0xFF1493},
        {"DeepSkyBlue", 0x00BFFF},
        {"DimGray", 0x696969},
        {"Dodgerblue", 0x1E90FF},
        {"FireBrick", 0xB22222},
        {"FloralWhite", 0xFFFAF0},
        {"ForestGreen", 0x228B22},
        {"Fuchsia", 0xFF00FF},
        {"Gainsboro", 0xDCDCDC},
        {"GhostWhite", 0xF8F8FF},
        {"Gold", 0xFFD700},
        {"Goldenrod", 0xDAA520},
        {"GreenYellow", 0xADFF2F},
        {"Honeydew", 0xF0FFF0},
        {"HotPink", 0xFF69B4},
        {"IndianRed", 0xCD5C5C},
        {"Indigo", 0x4B0082},
        {"Ivory", 0xFFFFF0},
        {"Khaki", 0xF0E68C},
        {"Lavender", 0xE6E6FA},
        {"LavenderBlush", 0xFFF0F5},
        {"LawnGreen", 0x7CFC00},
        {"LemonChiffon", 0xFFFACD},
        {"LightBlue", 0xADD8E6},
        {"LightCoral", 0xF08080},
        {"LightCyan", 0xE0FFFF},
        {"LightGoldenrodYellow", 0xFAFAD2},
        {"LightGreen", 0x90EE90},
        {"LightGrey", 0xD3D3D3},
        {"LightPink", 0xFFB6C1},
        {"LightSalmon", 0xFFA07A},
        {"LightSeaGreen", 0x20B2AA},
        {"LightSkyBlue", 0x87CEFA},
        {"LightSlateGray", 0x778899},
        {"LightSteelBlue", 0xB0C4DE},
        {"LightYellow", 0xFFFFE0},
        {"LimeGreen", 0x32CD32},
        {"Linen", 0xFAF0E6},
        {"MediumAquamarine", 0x66CDAA},
        {"MediumBlue", 0x0000CD},
        {"MediumOrchid", 0xBA55D3},
        {"MediumPurple", 0x9370DB},
        {"MediumSeaGreen", 0x3CB371},
        {"MediumSlateBlue", 0x7B68EE},
        {"MediumSpringGreen", 0x00FA9A},
        {"MediumTurquoise", 0x48D1CC},
        {"MediumVioletRed", 0xC71585},
        {"MidnightBlue", 0x191970},
        {"MintCream", 0xF5FFFA},
        {"MistyRose", 0xFFE4E1},
        {"Moccasin", 0xFFE4B5},
        {"NavajoWhite", 0xFFDEAD},
        {"NavyBlue", 0x9FAFDF},
        {"OldLace", 0xFDF5E6},
        {"OliveDrab", 0x6B8E23},
        {"Orange", 0xFFA500},
        {"OrangeRed", 0xFF4500},
        {"Orchid", 0xDA70D6},
        {"PaleGoldenrod", 0xEEE8AA},
        {"PaleGreen", 0x98FB98},
        {"PaleTurquoise", 0xAFEEEE},
        {"PaleVioletRed", 0xDB7093},
        {"PapayaWhip", 0xFFEFD5},
        {"PeachPuff", 0xFFDAB9},
        {"Peru", 0xCD853F},
        {"Pink", 0xFFC0CB},
        {"Plum", 0xDDA0DD},
        {"PowderBlue", 0xB0E0E6},
        {"RosyBrown", 0xBC8F8F},
        {"RoyalBlue", 0x4169E1},
        {"SaddleBrown", 0x8B4513},
        {"Salmon", 0xFA8072},
        {"SandyBrown", 0xF4A460},
        {"SeaGreen", 0x2E8B57},
        {"SeaShell", 0xFFF5EE},
        {"Sienna", 0xA0522D},
        {"SkyBlue", 0x87CEEB},
        {"SlateBlue", 0x6A5ACD},
        {"SlateGray", 0x708090},
        {"Snow", 0xFFFAFA},
        {"SpringGreen", 0x00FF7F},
        {"SteelBlue", 0x4682B4},
        {"Tan", 0xD2B48C},
        {"Thistle", 0xD8BFD8},
        {"Tomato", 0xFF6347},
        {"Turquoise", 0x40E0D0},
        {"Violet", 0xEE82EE},
        {"Wheat", 0xF5DEB3},
        {"WhiteSmoke", 0xF5F5F5},
        {"YellowGreen", 0x9ACD32},
    };
    return colours;
}

QString colourName(const QColor& colour)
{
    // rgb() carries alpha in the top byte while the table's values leave it zero, so it is masked
    // off before comparing. 0xFF00FF gives "Magenta", which stands before "Fuchsia".
    const QRgb value = colour.rgb() & 0xFFFFFF;
    for (const NamedColour& named : namedColours())
        if (named.value == value)
            return QString::fromLatin1(named.name);
    return {};
}

TNewShape::TNewShape(QWidget* parent) : QWidget(parent)
{
    setFixedSize(10, 10);
    // Without tracking, move events come only while a button is held, and hovering would not
    // select a colour.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The pen takes the fill colour too, which hides the outline until the mouse enters.
void TNewShape::setColour(const QColor& colour)
{
    m_brush = colour;
    m_pen = colour;
    update();
}

void TNewShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_brush);
    painter.setPen(m_pen);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TNewShape::enterEvent(QEnterEvent*)
{
    m_pen = Qt::white;
    update();
}

void TNewShape::leaveEvent(QEvent*)
{
    m_pen = m_brush;
    update();
}

void TNewShape::mouseMoveEvent(QMouseEvent*)
{
    emit hovered(this);
}

// The base class is not called: it would ignore the event, which would then reach the form's own
// mouseReleaseEvent and replace the swatch's colour with a screen pixel.
void TNewShape::mouseReleaseEvent(QMouseEvent*)
{
    emit picked(this);
}

TWebColorForm::TWebColorForm(QWidget* parent, Prompter* prompter) : QDialog(parent), m_prompter(prompter)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_NoSystemBackground);
    setStyleSheet(QStringLiteral("TWebColorForm { border: 1px solid gray; }"));

    m_preview = new PreviewBox(this);
    m_preview->setGeometry(4, 4, previewWidth, previewHeight);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    // Starts at 58 and is 145 wide, so it ends at 203 and leaves the same 4-pixel margin as on the
    // left.
    m_edit->setGeometry(4 + previewWidth + 4, 4, ClientWidth - previewWidth - 12, previewHeight);
    m_panel = new QWidget(this);
    m_panel->setAutoFillBackground(true);
    QPalette panelPalette = m_panel->palette();
    panelPalette.setColor(QPalette::Window, Qt::black);
    m_panel->setPalette(panelPalette);
    m_label = new QLabel(this);
    m_label->setFont(QFont(QStringLiteral("Arial")));
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->addTab(tr("Browser"));
    m_tabs->addTab(tr("Named"));
    m_tabs->addTab(tr("Grayscale"));
    m_tabs->setExpanding(false);

    const QCursor eyedropper(Qt::CrossCursor);
    m_panel->setCursor(eyedropper);
    for (int i = 0; i < SwatchCount; ++i) {
        auto* swatch = new TNewShape(m_panel);
        // Fills row by row from the top left. Swatch 20 is in row 1, column 2, at x 23 and y 12.
        swatch->move(1 + swatchPitch * (i % swatchesPerRow), 1 + swatchPitch * (i / swatchesPerRow));
        swatch->setCursor(eyedropper);
        connect(swatch, &TNewShape::hovered, this, &TWebColorForm::swatchHovered);
        connect(swatch, &TNewShape::picked, this, &TWebColorForm::swatchPicked);
        m_swatches.append(swatch);
    }

    // Connected only now because adding the first tab already changes the current index, and
    // setPalette needs the swatches, panel and label to exist.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { setPalette(index); });
    connect(m_edit, &QLineEdit::textChanged, this, &TWebColorForm::editChanged);

    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &TWebColorForm::eyedropperTick);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Typing a colour switches the eyedropper off.
        if (now == m_edit)
            m_timer->stop();
    });
    m_timer->start();

    // Tab 0 is already current, so no signal will come and the first layout has to be asked for
    // directly.
    setPalette(0);
}

// Covers a form deleted without passing through done, which would otherwise still hold the mouse.
TWebColorForm::~TWebColorForm()
{
    if (m_capturing)
        releaseMouse();
}

// Rows of 18 needed by each palette: 216 browser colours fill 12, the named colours fit in 8, and
// 256 greys need 15, which is also the full SwatchCount of 270.
int TWebColorForm::rowsFor(int type)
{
    switch (type) {
    case 1:
        return 8;
    case 2:
        return 15;
    default:
        return 12;
    }
}

int TWebColorForm::paletteType() const
{
    return m_tabs->currentIndex();
}

void TWebColorForm::setPalette(int type)
{
    // A stored palette number reaches this point unchecked, so one out of range falls back to the
    // first palette.
    if (type < 0 || type > 2)
        type = 0;
    // The tab bar is the only record of the palette shown, so it is switched first and the work is
    // done in the nested call, where the index already matches.
    if (m_tabs->currentIndex() != type) {
        m_tabs->setCurrentIndex(type); // comes back here through currentChanged
        return;
    }
    // Swatches beyond the palette's own colours stay black and merge with the panel behind them.
    QList<QColor> colours(SwatchCount, QColor(Qt::black));
    if (type == 0) {
        // Six levels, 51 apart, for each part. Green picks a block of two rows, red a group of six
        // within it and blue the place in the group: i 1, j 2, k 3 lands at index 51 (row 2,
        // column 15) with the colour 102, 51, 153.
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                for (int k = 0; k < 6; ++k)
                    colours[j * 6 + i * 36 + k] = QColor(j * 51, i * 51, k * 51);
    } else if (type == 1) {
        const QList<NamedColour>& named = namedColours();
        for (int i = 0; i < named.size() && i < SwatchCount; ++i)
            colours[i] = QColor::fromRgb(named.at(i).value);
    } else {
        for (int i = 0; i < 256; ++i)
            colours[i] = QColor(i, i, i);
    }
    for (int i = 0; i < SwatchCount; ++i)
        m_swatches.at(i)->setColour(colours.at(i));

    const int rows = rowsFor(type);
    const int labelHeight = m_label->sizeHint().height();
    // 199 is 18 columns of 11 pixels plus the leading grid line. The height follows the same rule,
    // which cuts off the unused rows.
    m_panel->setGeometry(4, 4 + previewHeight + 4, 199, rows * swatchPitch + 1);
    m_label->setGeometry(4, m_panel->geometry().bottom() + 1 + 4, ClientWidth - 8, labelHeight);
    const int tabsTop = m_label->geometry().bottom() + 1;
    // The fixed 39 covers the gaps and leaves 26 pixels below the label for the tabs, whatever the
    // row count.
    const int height = rows * swatchPitch + previewHeight + labelHeight + 39;
    m_tabs->setGeometry(0, tabsTop, ClientWidth, std::max(0, height - tabsTop));
    // A style whose tabs want more than those 26 pixels makes the form taller.
    setFixedSize(ClientWidth, std::max(height, tabsTop + m_tabs->sizeHint().height()));
    placeOnScreen();
}

// Run after every layout, since a taller palette may no longer fit below the row. The
// constructor's run still sees position 0, 0; the one made by prepareShow uses the values
// createForm has set.
void TWebColorForm::placeOnScreen()
{
    const QScreen* screen = QGuiApplication::screenAt(QPoint(ScreenLeft, ScreenTop));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        move(ScreenLeft, ScreenTop);
        return;
    }
    const QRect available = screen->availableGeometry();
    int left = ScreenLeft;
    // QRect's right() is the last pixel inside, hence the + 1. With a work area ending at 1920, a
    // form 207 wide asked for at 1800 moves to 1713.
    if (left + width() > available.right() + 1)
        left = available.right() + 1 - width();
    // Comes after the right-hand correction, so that the left edge wins when both cannot be kept.
    left = std::max(left, available.left());
    int top = ScreenTop;
    // With top 950, height 200, row height 20 and a work area ending at 1040, the form moves to
    // 730 and ends at 930, where the row begins.
    if (top + height() > available.bottom() + 1)
        top = ScreenTop - (height() + OffsetY); // opens above the row
    move(left, top);
}

void TWebColorForm::setCurrentColour(const QColor& colour)
{
    m_current = colour;
}

// Leaves m_current alone. The flag is needed because setText emits textChanged just as typing
// does.
void TWebColorForm::showColour(const QColor& colour)
{
    static_cast<PreviewBox*>(m_preview)->colour = colour;
    m_preview->update();
    m_settingText = true;
    m_edit->setText(colourToText(colour));
    m_settingText = false;
}

void TWebColorForm::prepareShow()
{
    m_label->clear();
    int palette = 0;
    if (!RegPath.isEmpty()) {
        try {
            palette = platform::RegistryStore::instance().readInt(platform::RegRoot::CurrentUser, RegPath,
                                                                  paletteValueName, 0);
        } catch (const std::exception&) {
            palette = 0; // an unreadable store only loses the remembered palette
        }
    }
    setPalette(palette);
    showColour(m_current);
}

// A failed write is swallowed because done calls this before closing; an exception here would keep
// the dialog from finishing.
void TWebColorForm::storePalette()
{
    if (RegPath.isEmpty())
        return;
    try {
        platform::RegistryStore::instance().writeInt(platform::RegRoot::CurrentUser, RegPath,
                                                     paletteValueName, paletteType());
    } catch (const std::exception&) {
        // Losing the remembered palette must not lose the chosen colour.
    }
}

void TWebColorForm::showEvent(QShowEvent* event)
{
    prepareShow();
    QDialog::showEvent(event);
}

// accept and reject both come through here, so a cancelled picker remembers its palette too.
void TWebColorForm::done(int result)
{
    // Stopped before the mouse is released, so that no later tick can grab it again.
    m_timer->stop();
    if (m_capturing) {
        releaseMouse();
        m_capturing = false;
    }
    storePalette();
    QDialog::done(result);
}

void TWebColorForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TWebColorForm::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing on the form itself, or anywhere while the eyedropper holds the
    // mouse, takes the pixel under the cursor.
    m_settingText = true;
    // The edit box is what Execute returns, so writing the pixel there is enough to choose it;
    // m_current is not touched.
    m_edit->setText(colourToText(m_pixelReader ? m_pixelReader() : pixelUnderCursor()));
    m_settingText = false;
    if (m_capturing) {
        releaseMouse();
        m_capturing = false;
    }
    QDialog::mouseReleaseEvent(event);
    accept();
}

void TWebColorForm::swatchHovered(TNewShape* shape)
{
    // Move events repeat while the mouse stays on a swatch, so the same colour is not shown again.
    if (shape->brushColour() == m_current)
        return;
    m_current = shape->brushColour();
    showColour(m_current);
    m_label->setText(colourName(m_current));
}

void TWebColorForm::swatchPicked(TNewShape* shape)
{
    // Set again here because a release may come without a preceding move over the swatch.
    m_current = shape->brushColour();
    showColour(m_current);
    accept();
}

// Incomplete text is accepted while it is being typed, as missing parts count as zero. Only a
// character that is not a hexadecimal digit in positions 2 to 7 brings the message, and the
// preview then keeps its last colour.
void TWebColorForm::editChanged(const QString& text)
{
    if (m_settingText)
        return;
    const std::optional<QColor> colour = colourFromText(text);
    if (!colour) {
        const QString message = QLatin1Char('"') + text + QStringLiteral("\" is not a valid color.");
        if (m_prompter) {
            m_prompter->error(message);
        } else {
            QtPrompter fallback(this);
            fallback.error(message);
        }
        return;
    }
    static_cast<PreviewBox*>(m_preview)->colour = *colour;
    m_preview->update();
}

QColor TWebColorForm::previewColour() const
{
    return static_cast<const PreviewBox*>(m_preview)->colour;
}

QColor TWebColorForm::pixelUnderCursor() const
{
    const QPoint position = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(position);
    if (!screen)
        return m_current;
    // grabWindow counts from the screen's own corner while the cursor position is global: on a
    // screen starting at x 1920, a cursor at 2000 is read at 80.
    const QPixmap pixel = screen->grabWindow(0, position.x() - screen->geometry().x(),
                                             position.y() - screen->geometry().y(), 1, 1);
    if (pixel.isNull())
        return m_current;
    return pixel.toImage().pixelColor(0, 0);
}

// Runs every 100 ms until the edit box gets the focus or the form closes.
void TWebColorForm::eyedropperTick()
{
    const bool inside = frameGeometry().contains(QCursor::pos());
    if (!inside) {
        const QColor colour = m_pixelReader ? m_pixelReader() : pixelUnderCursor();
        m_settingText = true;
        m_edit->setText(colourToText(colour));
        m_settingText = false;
        // The preview follows the picked pixel, as it follows typed text.
        static_cast<PreviewBox*>(m_preview)->colour = colour;
        m_preview->update();
        if (!m_capturing) {
            // With the mouse grabbed, a click anywhere on the desktop reaches this form's
            // mouseReleaseEvent. m_capturing keeps later ticks from grabbing again.
            grabMouse(QCursor(Qt::CrossCursor));
            m_capturing = true;
        }
    } else if (m_capturing) {
        // Back over the form, the grab has to end so that swatches, tabs and the edit box get
        // their own mouse events.
        releaseMouse();
        m_capturing = false;
    }
}

TWebColordlg::TWebColordlg(QObject* owner) : QObject(owner) {}

// The text is checked before the form is created, so a throw leaves nothing to clean up. An empty
// text is allowed and keeps the form's black. Without a parent, the caller owns the form.
TWebColorForm* TWebColordlg::createForm(const QString& initial, QWidget* parent)
{
    std::optional<QColor> colour;
    if (!initial.isEmpty()) {
        colour = colourFromText(initial);
        if (!colour)
            throw std::invalid_argument("\"" + initial.toStdString() + "\" is not a valid color.");
    }
    auto* form = new TWebColorForm(parent, prompter);
    form->ScreenLeft = ScreenLeft;
    form->ScreenTop = ScreenTop;
    form->OffsetY = OffsetY;
    form->RegPath = RegPath;
    if (colour)
        form->setCurrentColour(*colour);
    return form;
}

// The position stays in the members, so a later plain Execute opens at the same place.
QString TWebColordlg::ExecuteAt(QPoint screen, int offsetY, const QString& initial)
{
    ScreenLeft = screen.x();
    ScreenTop = screen.y();
    OffsetY = offsetY;
    return Execute(initial);
}

QString TWebColordlg::Execute(const QString& initial)
{
    // Deleted on return even though it may have a parent; Qt takes a deleted child off its
    // parent's list.
    std::unique_ptr<TWebColorForm> form(createForm(initial, QApplication::activeWindow()));
    if (form->exec() == QDialog::Accepted)
        return form->Edit1()->text();
    return initial;
}

} // namespace tavrin
