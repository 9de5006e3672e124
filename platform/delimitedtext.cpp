/*
 * Turns a list of strings into one delimited text and back. The writer and the reader share one
 * quote character and one test for blanks, so an item the reader would cut or trim is an item the
 * writer has put in quotes. A change to either rule has to be made on both sides.
 */
#include "delimitedtext.h"

#include <algorithm>

namespace platform {

namespace {

constexpr QChar quote = QLatin1Char('"');

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

QString joinDelimited(const QStringList& items, QChar delimiter)
{
    // Joined plainly, this list would give an empty text, which reads back as a list of no items.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += delimiter;
        const QString& item = items.at(i);
        const bool needsQuotes = std::any_of(item.cbegin(), item.cend(), [delimiter](QChar c) {
            return isBlank(c) || c == quote || c == delimiter;
        });
        if (!needsQuotes) {
            text += item;
            continue;
        }
        // The item say "hi" is written as "say ""hi""".
        QString doubled = item;
        doubled.replace(quote, QStringLiteral("\"\""));
        text += quote + doubled + quote;
    }
    return text;
}

QStringList splitDelimited(const QString& text, QChar delimiter)
{
    QStringList items;
    const qsizetype size = text.size();
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < size && isBlank(text.at(at)))
            ++at;
    };
    skipBlanks();
    while (at < size) {
        QString item;
        if (text.at(at) == quote) {
            ++at;
            while (at < size) {
                if (text.at(at) == quote) {
                    // Looks one character ahead: two quotes add one to the item, a single one
                    // closes it. Without a closing quote the item runs to the end of the text.
                    if (at + 1 < size && text.at(at + 1) == quote) {
                        item += quote;
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                item += text.at(at++);
            }
        } else {
            const qsizetype start = at;
            while (at < size && !isBlank(text.at(at)) && text.at(at) != delimiter)
                ++at;
            item = text.mid(start, at - start);
        }
        items.append(item);
        skipBlanks();
        if (at < size && text.at(at) == delimiter) {
            // The loop ends once this last delimiter is passed, so the empty item after it is
            // added here: "a," gives "a" and "".
            if (at + 1 == size)
                items.append(QString());
            ++at;
            skipBlanks();
        }
    }
    return items;
}

} // namespace platform
