/*
 * Cuts SQL text into tokens and rebuilds statements from them on one line. tokenizeSql walks the
 * text once from left to right; a token's first character, often with the one after it, picks its
 * type and how far it runs. NormalizeSQL and NormalizeViewDefinition hand the tokens to
 * joinedOnOneLine, which decides where a blank goes. Nothing is rejected: an unclosed quote or
 * comment ends with the text, and an unknown character becomes a Symbol.
 */
#include "sqltokens.h"

#include <array>

namespace tavrin {

namespace {

bool isBlank(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Digits, $ and # may continue a word but not begin one, so 1a gives the Number 1 and the Word a.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Runs to the closing quote; a doubled closing quote stands for one inside. Returns the end (one
// past the closing quote, or the text's length when it is missing).
qsizetype quotedEnd(const QString& text, qsizetype start, QChar close)
{
    // With 'it''s' from offset 0, the pair at 3 and 4 is skipped, the single quote at 6 closes,
    // and 7 is returned.
    qsizetype at = start + 1;
    while (at < text.size()) {
        if (text.at(at) == close) {
            if (at + 1 < text.size() && text.at(at + 1) == close) {
                at += 2;
                continue;
            }
            return at + 1;
        }
        ++at;
    }
    return text.size();
}

// Longer symbols stand before their own prefixes because the first match wins: with !~ in front,
// !~~* would split into !~ and ~*.
const std::array<const char*, 13> multiCharSymbols = {"!~~*", "!~~", "~~*", "!~*", "<=", ">=", "<>",
                                                      "!=",   "||",  "::",  "~~",  "!~", "~*"};

} // namespace

QList<SqlToken> tokenizeSql(const QString& text)
{
    QList<SqlToken> tokens;
    qsizetype at = 0;
    int line = 1;
    qsizetype lineStart = 0;
    while (at < text.size()) {
        const QChar c = text.at(at);
        const QChar next = at + 1 < text.size() ? text.at(at + 1) : QChar();
        SqlToken token;
        token.position = int(at);
        token.line = line;
        token.column = int(at - lineStart) + 1;
        qsizetype end = at + 1;
        if (isBlank(c)) {
            token.type = SqlToken::Space;
            while (end < text.size() && isBlank(text.at(end)))
                ++end;
        } else if (c == u'-' && next == u'-') {
            token.type = SqlToken::LineComment;
            while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
                ++end;
        } else if (c == u'/' && next == u'*') {
            token.type = SqlToken::BlockComment;
            // The search starts behind both opening characters, so slash, star, slash does not
            // close itself. Nesting is not counted; the first closing mark ends the comment.
            const qsizetype close = text.indexOf(QLatin1String("*/"), at + 2);
            end = close < 0 ? text.size() : close + 2;
        } else if (c == u'\'') {
            token.type = SqlToken::String;
            end = quotedEnd(text, at, u'\'');
        } else if (c == u'"' || c == u'`') {
            token.type = SqlToken::QuotedIdentifier;
            end = quotedEnd(text, at, c);
        } else if (c == u'[') {
            token.type = SqlToken::QuotedIdentifier;
            end = quotedEnd(text, at, u']');
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            token.type = SqlToken::Number;
            while (end < text.size() && (text.at(end).isDigit() || text.at(end) == u'.'))
                ++end;
            if (end < text.size() && (text.at(end) == u'e' || text.at(end) == u'E')) {
                // The e joins the number only when a digit follows, after an optional sign: 1e+5
                // is one Number, while 1em gives the Number 1 and the Word em.
                qsizetype exponent = end + 1;
                if (exponent < text.size() && (text.at(exponent) == u'+' || text.at(exponent) == u'-'))
                    ++exponent;
                if (exponent < text.size() && text.at(exponent).isDigit()) {
                    end = exponent;
                    while (end < text.size() && text.at(end).isDigit())
                        ++end;
                }
            }
        } else if (isWordStart(c)) {
            token.type = SqlToken::Word;
            while (end < text.size() && isWordPart(text.at(end)))
                ++end;
        } else if (c == u'?' || ((c == u'@' || c == u':') && isWordStart(next))) {
            token.type = SqlToken::Parameter;
            if (c != u'?')
                while (end < text.size() && isWordPart(text.at(end)))
                    ++end;
        } else {
            token.type = SqlToken::Symbol;
            for (const char* symbol : multiCharSymbols) {
                const QLatin1String candidate(symbol);
                if (QStringView(text).mid(at, candidate.size()) == candidate) {
                    end = at + candidate.size();
                    break;
                }
            }
        }
        token.text = text.mid(at, end - at);
        // A CR LF pair counts once, at the LF; a lone CR counts too. The token's line and column
        // were set before this, so they describe its start.
        for (qsizetype index = at; index < end; ++index) {
            if (text.at(index) == u'\n' ||
                (text.at(index) == u'\r' && (index + 1 >= text.size() || text.at(index + 1) != u'\n'))) {
                ++line;
                lineStart = index + 1;
            }
        }
        tokens.append(token);
        at = end;
    }
    return tokens;
}

namespace {

// The tokens on one line: blanks outside literals as one blank, line comments gone (a blank keeps
// the words on both sides apart), block comments kept with their inner blanks joined.
QString joinedOnOneLine(const QList<SqlToken>& tokens)
{
    QString result;
    bool pendingBlank = false;
    for (const SqlToken& token : tokens) {
        if (token.type == SqlToken::Space || token.type == SqlToken::LineComment) {
            pendingBlank = true;
            continue;
        }
        // A blank is written only ahead of a later token, so leading and trailing ones vanish.
        if (pendingBlank && !result.isEmpty())
            result += u' ';
        pendingBlank = false;
        if (token.type == SqlToken::BlockComment)
            result += token.text.simplified();
        else
            result += token.text;
    }
    return result;
}

} // namespace

QString NormalizeSQL(const QString& text)
{
    QString result = joinedOnOneLine(tokenizeSql(text));
    // Joining again after each chop drops the blank that stood before the semicolon: "SELECT 1 ;
    // ;" becomes "SELECT 1 ;" and then "SELECT 1".
    while (result.endsWith(u';')) {
        result.chop(1);
        result = joinedOnOneLine(tokenizeSql(result));
    }
    return result;
}

bool IsSelectStatement(const QString& normalized)
{
    // The blank is part of the test, so "SELECT*" fails, and so does raw text with a line break
    // after SELECT.
    return normalized.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive);
}

QString NormalizeViewDefinition(const QString& text)
{
    const QList<SqlToken> tokens = tokenizeSql(text);
    QList<SqlToken> significant;
    for (const SqlToken& token : tokens) {
        if (token.isSignificant())
            significant.append(token);
    }
    if (!significant.isEmpty() && significant.first().isWord("CREATE")) {
        qsizetype view = -1;
        // Options between CREATE and VIEW are stepped over. Quoted names cannot match, as isWord
        // accepts only plain words.
        for (qsizetype index = 1; index < significant.size(); ++index) {
            if (significant.at(index).isWord("VIEW")) {
                view = index;
                break;
            }
        }
        for (qsizetype index = view + 1; view > 0 && index < significant.size(); ++index) {
            if (significant.at(index).isWord("AS")) {
                // position is the offset of AS in the original text and 2 is its length, so the
                // rest starts right behind it.
                return joinedOnOneLine(tokenizeSql(text.mid(significant.at(index).position + 2)));
            }
        }
    }
    return joinedOnOneLine(tokens);
}

} // namespace tavrin
