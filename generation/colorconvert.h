#pragma once
// Colour values of the window system (0x00BBGGRR; the top bit marks a system
// colour) and the web colour texts ("#rrggbb", or the six digits alone).

#include <QString>

#include <cstdint>

namespace tavrin {

using TColor = std::int32_t;

// Stands for "no colour".
inline constexpr TColor clNone = 0x1FFFFFFF;

QString ColorToHtml(TColor color);
QString ColorToHex(TColor color);
bool HtmlToColor(const QString& text, TColor& color);
bool TryHexToColor(const QString& text, TColor& color);
TColor HexToColor(const QString& text);

} // namespace tavrin
