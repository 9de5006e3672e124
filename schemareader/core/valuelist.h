#pragma once
// ENUM and SET value lists: the declared list ('a','b c','it''s') becomes the
// field's tag values, one line per value of the form "value","caption".

#include <QString>
#include <QStringList>

namespace orlenta {

// Splits the text between the parentheses of an ENUM or SET type at the commas
// that stand outside apostrophe quotes. Items keep their quotes and blanks, so
// a quoted value keeps blanks of its own; an empty text gives no items.
QStringList splitValueList(const QString& text);

// One item in double quotes: an item already in double quotes is kept, one in
// apostrophes is unquoted first (a doubled apostrophe standing for one).
QString QuoteValueItem(const QString& item);

// The FieldTagValues text: for each value the line "value","value" ended by CR LF.
QString ParseValueList(const QString& text);

} // namespace orlenta
