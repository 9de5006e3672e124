/*
 * Colours SQL one line at a time by scanning it from left to right. Each turn of the main loop
 * decides from the character at i what begins there, colours that stretch and moves i past it, so
 * words inside a comment or string are not looked at again as keywords. Only an open block comment
 * carries over to the next line, through the state that Qt keeps for each text block. The formats
 * are set up once in the constructor.
 */
#include "sqlhighlighter.h"

#include <QSet>

namespace tavrin {

namespace {

// Built on the first call and shared by all highlighters. Entries must be in lower case, because
// isKeyword lowers its argument before the lookup.
const QSet<QString>& keywords()
{
    static const QSet<QString> words = [] {
        const char* list[] = {"add",       "all",       "alter",        "and",
                              "any",       "as",        "asc",          "auto_increment",
                              "avg",       "between",   "bigint",       "binary",
                              "blob",      "by",        "case",         "cast",
                              "char",      "character", "check",        "coalesce",
                              "collate",   "column",    "constraint",   "count",
                              "create",    "cross",     "current_date", "current_timestamp",
                              "database",  "date",      "datetime",     "decimal",
                              "default",   "delete",    "desc",         "distinct",
                              "double",    "drop",      "else",         "end",
                              "engine",    "enum",      "exists",       "false",
                              "float",     "foreign",   "from",         "full",
                              "group",     "having",    "if",           "ifnull",
                              "ignore",    "in",        "index",        "inner",
                              "insert",    "int",       "integer",      "interval",
                              "into",      "is",        "join",         "key",
                              "left",      "like",      "limit",        "longtext",
                              "max",       "mediumint", "mediumtext",   "min",
                              "natural",   "not",       "null",         "numeric",
                              "offset",    "on",        "or",           "order",
                              "outer",     "primary",   "real",         "references",
                              "regexp",    "replace",   "right",        "rlike",
                              "select",    "set",       "smallint",     "sum",
                              "table",     "text",      "then",         "time",
                              "timestamp", "tinyint",   "tinytext",     "top",
                              "true",      "truncate",  "union",        "unique",
                              "unsigned",  "update",    "using",        "values",
                              "varchar",   "view",      "when",         "where",
                              "with",      "xor",       "year",         "zerofill"};
        QSet<QString> set;
        for (const char* word : list)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// The first block of a document sees -1 as its previous state, which is neither of these, so it
// starts outside a comment.
enum BlockState
{
    Normal = 0,
    InComment = 1
};

} // namespace

SqlHighlighter::SqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    m_keywordFormat.setForeground(QColor(0x00, 0x00, 0xC0));
    m_keywordFormat.setFontWeight(QFont::Bold);
    m_numberFormat.setForeground(QColor(0x80, 0x00, 0x80));
    m_stringFormat.setForeground(QColor(0xA0, 0x20, 0x20));
    m_commentFormat.setForeground(QColor(0x00, 0x80, 0x00));
    m_commentFormat.setFontItalic(true);
    m_symbolFormat.setForeground(QColor(0x60, 0x60, 0x60));
}

// The whole word has to match: "Select" is found as "select", "selected" is not.
bool SqlHighlighter::isKeyword(const QString& word)
{
    return keywords().contains(word.toLower());
}

void SqlHighlighter::highlightBlock(const QString& text)
{
    const qsizetype length = text.size();
    qsizetype i = 0;
    // Set before any return, so that a line leaves the comment state unless a branch below sets it
    // again. When the state of a block changes, Qt highlights the next block too, which carries an
    // opened or closed comment down the text.
    setCurrentBlockState(Normal);
    if (previousBlockState() == InComment) {
        const qsizetype end = text.indexOf(QLatin1String("*/"));
        if (end < 0) {
            setFormat(0, int(length), m_commentFormat);
            setCurrentBlockState(InComment);
            return;
        }
        // The closing pair belongs to the comment: found at 5, it colours characters 0 to 6 and
        // the scan goes on at 7.
        setFormat(0, int(end + 2), m_commentFormat);
        i = end + 2;
    }
    while (i < length) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('-') && i + 1 < length && text.at(i + 1) == QLatin1Char('-')) {
            setFormat(int(i), int(length - i), m_commentFormat);
            return;
        }
        if (c == QLatin1Char('/') && i + 1 < length && text.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                setFormat(int(i), int(length - i), m_commentFormat);
                setCurrentBlockState(InComment);
                return;
            }
            setFormat(int(i), int(end + 2 - i), m_commentFormat);
            i = end + 2;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < length) {
                if (text.at(j) == QLatin1Char('\'')) {
                    // A doubled quote is a quote within the string. In 'it''s' the pair at 3 and 4
                    // moves j to 5, and the quote at 6 ends a string of 7 characters.
                    if (j + 1 < length && text.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j stops at length and the minimum keeps the end inside the
            // line; the next line starts as normal text.
            const qsizetype end = std::min(j + 1, length);
            setFormat(int(i), int(end - i), m_stringFormat);
            i = end;
            continue;
        }
        if (c.isDigit()) {
            qsizetype j = i;
            // Dots are taken without counting them, so "1.25" and "1.2.3" are each one number. A
            // leading minus is coloured as a symbol.
            while (j < length && (text.at(j).isDigit() || text.at(j) == QLatin1Char('.')))
                ++j;
            setFormat(int(i), int(j - i), m_numberFormat);
            i = j;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            // Digits and underscores continue a word, so "int2" is one plain name and not the
            // keyword "int" followed by a number.
            while (j < length && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_')))
                ++j;
            if (isKeyword(text.mid(i, j - i)))
                setFormat(int(i), int(j - i), m_keywordFormat);
            i = j;
            continue;
        }
        if (!c.isSpace())
            setFormat(int(i), 1, m_symbolFormat);
        ++i;
    }
}

} // namespace tavrin
