/*
 * Converts between colour integers, which hold red in the low byte, and hexadecimal text, which
 * writes red first. Both writing functions go through formatBytes, which resolves system colours
 * against the palette, so the same value can give different text after a theme change. The reading
 * functions cut the text into pairs and pass them to joinPieces in reverse order. On failure the
 * bool functions leave the caller's colour untouched, while HexToColor returns clNone.
 */
#include "colorconvert.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace tavrin {

namespace {

// A system colour (top bit set, the low byte its index) as the current
// palette shows it; without a GUI application it reads as black.
TColor resolveSystemColor(TColor color)
{
    // The top bit is the sign bit of TColor, so ordinary colours are the non-negative values and
    // pass through unchanged.
    if (color >= 0)
        return color;
    // The cast also gives null when no application object exists at all, so both cases end here
    // before the palette is asked for.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    static const QPalette::ColorRole roles[] = {QPalette::Window,
                                                QPalette::Window,
                                                QPalette::Highlight,
                                                QPalette::Window,
                                                QPalette::Button,
                                                QPalette::Base,
                                                QPalette::Shadow,
                                                QPalette::Text,
                                                QPalette::WindowText,
                                                QPalette::HighlightedText,
                                                QPalette::Mid,
                                                QPalette::Mid,
                                                QPalette::Window,
                                                QPalette::Highlight,
                                                QPalette::HighlightedText,
                                                QPalette::Button,
                                                QPalette::Dark,
                                                QPalette::PlaceholderText,
                                                QPalette::ButtonText,
                                                QPalette::PlaceholderText,
                                                QPalette::Light,
                                                QPalette::Shadow,
                                                QPalette::Midlight,
                                                QPalette::ToolTipText,
                                                QPalette::ToolTipBase};
    // The table has 25 entries, so an index of 25 or more falls back to the window colour.
    const int index = color & 0xFF;
    const QPalette::ColorRole role = index < int(std::size(roles)) ? roles[index] : QPalette::Window;
    const QColor rgb = QGuiApplication::palette().color(role);
    return TColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

QString formatBytes(TColor color, const char* prefix)
{
    const TColor rgb = resolveSystemColor(color);
    // 0x000080FF gives "ff8000" after the prefix. Bits above the low 24 are dropped, so clNone is
    // written as "ffffff".
    return QString::asprintf("%s%.2x%.2x%.2x", prefix, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// "$00" + blue + green + red read as a hexadecimal number; a piece may be short
// or empty when the text is.
bool joinPieces(const QString& blue, const QString& green, const QString& red, TColor& color)
{
    // The leading zeros keep the number from being empty, so a text without digits reads as 0
    // (black) and not as a failure.
    const QString digits = QStringLiteral("00") + blue + green + red;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    color = TColor(value);
    return true;
}

} // namespace

QString ColorToHtml(TColor color)
{
    return formatBytes(color, "#");
}

QString ColorToHex(TColor color)
{
    return formatBytes(color, "");
}

bool HtmlToColor(const QString& text, TColor& color)
{
    // "#ff8000" is cut into blue 00, green 80 and red ff, which join to 0x000080FF.
    return joinPieces(text.mid(5, 2), text.mid(3, 2), text.mid(1, 2), color);
}

bool TryHexToColor(const QString& text, TColor& color)
{
    if (text.startsWith(QLatin1Char('#')))
        return HtmlToColor(text, color);
    return joinPieces(text.mid(4, 2), text.mid(2, 2), text.mid(0, 2), color);
}

TColor HexToColor(const QString& text)
{
    QString full = text;
    // The short form doubles each digit, so "#abc" is read as "#aabbcc".
    if (text.size() == 4)
        full = text.left(1) + QString(2, text[1]) + QString(2, text[2]) + QString(2, text[3]);
    TColor color = clNone;
    return HtmlToColor(full, color) ? color : clNone;
}

} // namespace tavrin
