/*
 * Scans SQL text one character at a time, jumping over each quoted run as a unit so that
 * parentheses and search text inside quotes are not counted. skipQuoted does the jumping for the
 * literal test, the parenthesis matcher and the top-level search. Nothing is kept between calls,
 * and text that ends too early is answered with a result value (the text's size, false or -1)
 * instead of an error.
 */
#include "schemareader/core/sqltext.h"

namespace orlenta {

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

// From the opening quote at index, the index just after its closing quote (a
// doubled quote inside stays inside), or text.size() when it is never closed.
qsizetype skipQuoted(const QString& text, qsizetype index, bool* closed = nullptr)
{
    const QChar quote = text.at(index);
    qsizetype i = index + 1;
    while (i < text.size()) {
        if (text.at(i) == quote) {
            // In 'it''s' the quote at 3 is followed by another, so the scan goes on from 5 and
            // closes at 6, returning 7.
            if (i + 1 < text.size() && text.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            if (closed) {
                *closed = true;
            }
            return i + 1;
        }
        ++i;
    }
    if (closed) {
        *closed = false;
    }
    return text.size();
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

} // namespace

QString trimBlanksAndControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlankOrControl(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool isSingleQuotedLiteral(const QString& text)
{
    if (text.size() < 2 || text.front() != QLatin1Char('\'') || text.back() != QLatin1Char('\'')) {
        return false;
    }
    // The end alone is not enough, since an unclosed literal also gives text.size(): 'a'' starts
    // and ends with an apostrophe, yet its last two are one doubled apostrophe.
    bool closed = false;
    const qsizetype end = skipQuoted(text, 0, &closed);
    return closed && end == text.size();
}

QString unquoteSingleQuotedLiteral(const QString& literal)
{
    // The outer characters are dropped unchecked, so the text must have passed
    // isSingleQuotedLiteral.
    return literal.mid(1, literal.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
}

qsizetype matchingParenthesis(const QString& text, qsizetype openIndex)
{
    int depth = 0;
    qsizetype i = openIndex;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (isQuote(c)) {
            i = skipQuoted(text, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Depth counts from the parenthesis at openIndex, so openIndex must point at a "(".
            if (--depth == 0) {
                return i;
            }
        }
        ++i;
    }
    return -1;
}

bool isEnclosedInParentheses(const QString& text)
{
    return text.size() >= 2 && text.front() == QLatin1Char('(') &&
           matchingParenthesis(text, 0) == text.size() - 1;
}

qsizetype indexOfTopLevel(const QString& text, const QString& needle)
{
    int depth = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (isQuote(c)) {
            i = skipQuoted(text, i);
            continue;
        }
        // Compared before the depth changes, so a needle that itself starts with "(" can be found;
        // one that starts with a quote cannot, as quoted runs are skipped above. Case counts.
        if (depth == 0 && QStringView(text).mid(i).startsWith(needle)) {
            return i;
        }
        if (c == QLatin1Char('(')) {
            // A stray ")" leaves the depth at 0; going below would hide the rest of the text from
            // the search.
            ++depth;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        }
        ++i;
    }
    return -1;
}

} // namespace orlenta
