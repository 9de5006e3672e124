#pragma once
// The one list text of the program: items joined by a delimiter ("," for key lists, filter names and
// language files, "|" for page labels). An item holding a character up to code 32, a double quote or
// the delimiter is written in double quotes with every inner double quote doubled; a list of exactly
// one empty item is written as two double quotes.
//
// Reading skips characters up to code 32 around each item. A quoted item runs to its closing quote (a
// doubled quote stands for one); an unquoted item runs to the next delimiter or character up to code
// 32, so "Page 1" unquoted reads as the two items "Page" and "1". A delimiter at the very end adds an
// empty item; an empty or blank text is the empty list.

#include "platform_export.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace platform {

PLATFORM_EXPORT QString joinDelimited(const QStringList& items, QChar delimiter = QLatin1Char(','));
PLATFORM_EXPORT QStringList splitDelimited(const QString& text, QChar delimiter = QLatin1Char(','));

} // namespace platform
