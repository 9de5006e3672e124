#pragma once
// How the progress console reads one line: the percentage sequence that moves
// the bar, colour codes that are dropped, and the line's kind and colour.

#include <QString>

#include <optional>

namespace tavrin {

enum class TFontType
{
    ftError,
    ftSuccess,
    ftNormal,
    ftWarning
};

struct ConsoleLine
{
    QString text;                         // what is appended (with "Error: " for error lines)
    TFontType font = TFontType::ftNormal; // the colour it is shown in
    bool append = false;                  // false: the line is empty once cleaned
    bool setsError = false;               // the line sets HasError
    std::optional<int> percent;           // 0..100 when the line carried a percentage sequence
};

ConsoleLine classifyConsoleLine(const QString& text, TFontType kind);

} // namespace tavrin
