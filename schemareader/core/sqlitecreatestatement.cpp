/*
 * Derives table structure straight from the CREATE TABLE and CREATE UNIQUE INDEX texts of an
 * SQLite catalogue: columns, declared types, defaults, key positions and the columns that are
 * unique by themselves. Tokens first cuts a whole statement into tokens; TableReader and
 * ParseSqliteCreateUniqueIndex then walk them from left to right, mostly consuming a token only
 * when it matches. Whatever falls outside the grammar handled here gives nullopt instead of a
 * guess. ReadSqliteSchemaStatements reads the tables first, then applies the unique indexes to
 * them, and lists what it could not read under otherTables or otherObjects so that the caller can
 * treat those differently.
 */
#include "schemareader/core/sqlitecreatestatement.h"

#include <QVersionNumber>

#include <algorithm>
#include <array>
#include <string_view>

namespace orlenta {

namespace {

// The library's keywords (sorted): a bare word among them may be a name to the library's grammar
// or not, so a statement naming anything with one is left to the library.
// clang-format off
constexpr std::array<std::string_view, 147> keywordList{
    "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYZE", "AND", "AS", "ASC", "ATTACH",
    "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLLATE",
    "COLUMN", "COMMIT", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "DATABASE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DETACH",
    "DISTINCT", "DO", "DROP", "EACH", "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE", "EXISTS",
    "EXPLAIN", "FAIL", "FILTER", "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FROM", "FULL", "GENERATED", "GLOB",
    "GROUP", "GROUPS", "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN", "INDEX", "INDEXED", "INITIALLY", "INNER",
    "INSERT", "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY", "LAST", "LEFT", "LIKE", "LIMIT",
    "MATCH", "MATERIALIZED", "NATURAL", "NO", "NOT", "NOTHING", "NOTNULL", "NULL", "NULLS", "OF", "OFFSET",
    "ON", "OR", "ORDER", "OTHERS", "OUTER", "OVER", "PARTITION", "PLAN", "PRAGMA", "PRECEDING", "PRIMARY",
    "QUERY", "RAISE", "RANGE", "RECURSIVE", "REFERENCES", "REGEXP", "REINDEX", "RELEASE", "RENAME", "REPLACE",
    "RESTRICT", "RETURNING", "RIGHT", "ROLLBACK", "ROW", "ROWS", "SAVEPOINT", "SELECT", "SET", "TABLE", "TEMP",
    "TEMPORARY", "THEN", "TIES", "TO", "TRANSACTION", "TRIGGER", "UNBOUNDED", "UNION", "UNIQUE", "UPDATE",
    "USING", "VACUUM", "VALUES", "VIEW", "VIRTUAL", "WHEN", "WHERE", "WINDOW", "WITH", "WITHOUT",
};
// clang-format on

// The library's own notions of a blank, a quote and a letter: ASCII only, every other character a
// letter of a name.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 0x09 && u <= 0x0d);
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'' || c == u'`' || c == u'[';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool startsName(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u >= 0x80;
}

// Digits and the dollar sign may continue a name but not start one, so a1 is one word while 1a is
// refused by the number branch of Tokens::read().
bool continuesName(QChar c)
{
    return startsName(c) || isDigit(c) || c == u'$';
}

// Only a to z are folded, by the fixed distance of 32 in ASCII (a is 97, A is 65). A locale or
// Unicode aware conversion would make names equal that SQLite keeps apart.
char16_t upperAscii(char16_t u)
{
    return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
}

// Column names match without regard to ASCII case: Id equals ID, but é and É stay different names.
bool sameNameAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (upperAscii(a.at(i).unicode()) != upperAscii(b.at(i).unicode()))
            return false;
    }
    return true;
}

// Only the text is folded, so the word passed in must already be upper case ASCII; a lower case
// letter in it would never match.
bool sameWord(QStringView text, std::string_view word)
{
    if (text.size() != qsizetype(word.size()))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (upperAscii(text.at(i).unicode()) != char16_t(word[size_t(i)]))
            return false;
    }
    return true;
}

// The word is folded into a fixed buffer and looked up by binary search, which relies on
// keywordList staying sorted by byte value, with the underscore after the letters. The longest
// entry, CURRENT_TIMESTAMP, has 17 characters; a longer keyword than 18 would need a larger
// buffer, or it would be taken for a plain name.
bool isKeyword(QStringView word)
{
    std::array<char, 18> upper{};
    if (word.size() < 2 || word.size() > qsizetype(upper.size()))
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t u = upperAscii(word.at(i).unicode());
        // A digit, a dollar sign or a non-ASCII letter settles it at once, since no keyword
        // contains one. The check also keeps the narrowing to char below lossless.
        if (!((u >= u'A' && u <= u'Z') || u == u'_'))
            return false;
        upper[size_t(i)] = char(u);
    }
    return std::binary_search(keywordList.begin(), keywordList.end(),
                              std::string_view(upper.data(), size_t(word.size())));
}

// A piece of the statement as the half-open range [start, end) of offsets into its text. It holds
// no text of its own, so gaps such as blanks and comments can be recovered by spanning from one
// token's start to another's end.
struct Token
{
    enum Kind
    {
        End,
        Word,
        QuotedName,
        String,
        Number,
        Blob,
        Punct,
        Bad
    };
    Kind kind = End;
    qsizetype start = 0;
    qsizetype end = 0;
};

// The statement's tokens and a read position in them. All tokens are made in the constructor and
// the list does not change afterwards, so references returned by peek() and next() stay valid
// while reading goes on; several callers hold one across further calls.
class Tokens
{
public:
    explicit Tokens(const QString& text) : m_text(text)
    {
        for (;;) {
            Token token = read();
            m_tokens.append(token);
            // The list therefore is never empty and ends in exactly one End or Bad token. Looking
            // only at the last token is enough for bad(), and peek() has something to return at
            // any point.
            if (token.kind == Token::End || token.kind == Token::Bad)
                break;
        }
    }

    bool bad() const { return m_tokens.constLast().kind == Token::Bad; }
    const Token& peek(qsizetype ahead = 0) const
    {
        // Looking beyond the end yields the closing End or Bad token again, so callers can look
        // ahead without checking how many tokens are left.
        return m_tokens.at(std::min(m_at + ahead, m_tokens.size() - 1));
    }
    const Token& next()
    {
        const Token& token = peek();
        // The position stops at the closing token, and further calls return it again. Loops over
        // next() must therefore test for End and Bad themselves, as skipParenthesised() does.
        if (m_at < m_tokens.size() - 1)
            ++m_at;
        return token;
    }
    // Only bare words match, so a column quoted as "CHECK" is never mistaken for the constraint.
    // The word has to be given in upper case, as sameWord() folds the statement's side only.
    bool atWord(const char* word, qsizetype ahead = 0) const
    {
        const Token& token = peek(ahead);
        return token.kind == Token::Word && sameWord(text(token), word);
    }
    bool takeWord(const char* word)
    {
        if (!atWord(word))
            return false;
        next();
        return true;
    }
    bool atPunct(char16_t c, qsizetype ahead = 0) const
    {
        const Token& token = peek(ahead);
        return token.kind == Token::Punct && m_text.at(token.start) == QChar(c);
    }
    bool takePunct(char16_t c)
    {
        if (!atPunct(c))
            return false;
        next();
        return true;
    }
    QStringView text(const Token& token) const
    {
        return QStringView(m_text).mid(token.start, token.end - token.start);
    }
    QStringView span(qsizetype start, qsizetype end) const
    {
        return QStringView(m_text).mid(start, end - start);
    }

    // A name: a bare word that is no keyword, or a quoted name or string; its text unquoted.
    std::optional<QString> takeName()
    {
        // Nothing is consumed when no name is found, so a caller may go on to try something else
        // at the same token.
        const Token& token = peek();
        if (token.kind == Token::Word && !isKeyword(text(token))) {
            next();
            return text(token).toString();
        }
        if (token.kind == Token::QuotedName || token.kind == Token::String) {
            next();
            return unquoted(text(token));
        }
        return std::nullopt;
    }

    // Skips a parenthesised part, the opening parenthesis next; the end of its inside, or -1.
    qsizetype skipParenthesised()
    {
        if (!takePunct(u'('))
            return -1;
        // Depth starts at 1 for the parenthesis just taken. In (a+(b)) it rises to 2 and falls
        // back to 1 at the inner closing one, and only the last brings it to 0. Parentheses within
        // strings, quoted names or comments do not count, since they are never Punct tokens.
        int depth = 1;
        for (;;) {
            const Token& token = next();
            if (token.kind == Token::End || token.kind == Token::Bad)
                return -1;
            if (token.kind != Token::Punct)
                continue;
            if (m_text.at(token.start) == u'(') {
                ++depth;
            } else if (m_text.at(token.start) == u')' && --depth == 0) {
                return token.start;
            }
        }
    }

    // What the library makes of a quoted text: the inside up to the closing quote, doubled quotes
    // single (brackets too); text that does not open with a quote stays as it is.
    static QString unquoted(QStringView text)
    {
        // An example: 'it''s' becomes it's. Anything after the closing quote is dropped, so the
        // type text "my type"(10) becomes my type.
        if (text.isEmpty() || !isQuote(text.front()))
            return text.toString();
        const QChar quote = text.front() == u'[' ? QChar(u']') : text.front();
        QString out;
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text.at(i) == quote) {
                if (i + 1 < text.size() && text.at(i + 1) == quote) {
                    out += quote;
                    ++i;
                } else {
                    break;
                }
            } else {
                out += text.at(i);
            }
        }
        return out;
    }

private:
    Token read()
    {
        const qsizetype size = m_text.size();
        // Each call resumes where the token before it ended, as token() moves m_pos there.
        qsizetype i = m_pos;
        // Blanks and comments.
        for (;;) {
            while (i < size && isBlank(m_text.at(i)))
                ++i;
            // A line comment runs to the line feed or the end of the text. Blanks and comments may
            // alternate, so the outer loop repeats until neither is found; a single - or / falls
            // through and becomes a Punct token.
            if (i + 1 < size && m_text.at(i) == u'-' && m_text.at(i + 1) == u'-') {
                while (i < size && m_text.at(i) != u'\n')
                    ++i;
            } else if (i + 1 < size && m_text.at(i) == u'/' && m_text.at(i + 1) == u'*') {
                const qsizetype close = m_text.indexOf(QLatin1String("*/"), i + 2);
                // An unclosed comment makes the statement Bad and so unread, as does an unclosed
                // quote further down.
                if (close < 0)
                    return token(Token::Bad, i, size);
                i = close + 2;
            } else {
                break;
            }
        }
        if (i >= size)
            return token(Token::End, size, size);
        const QChar c = m_text.at(i);
        if (isQuote(c)) {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= size)
                    return token(Token::Bad, i, size);
                if (m_text.at(j) == close) {
                    // A doubled quote belongs to the text, so 'a''b' is one token. Brackets are
                    // left out of this rule: the first ] closes the name.
                    if (close != u']' && j + 1 < size && m_text.at(j + 1) == close) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            return token(c == u'\'' ? Token::String : Token::QuotedName, i, j + 1);
        }
        // This has to come before the name branch, because x also starts a name and x'00' would
        // otherwise fall apart into a word and a string. The digits inside are not checked.
        if ((c == u'x' || c == u'X') && i + 1 < size && m_text.at(i + 1) == u'\'') {
            const qsizetype close = m_text.indexOf(u'\'', i + 2);
            if (close < 0)
                return token(Token::Bad, i, size);
            return token(Token::Blob, i, close + 1);
        }
        if (startsName(c)) {
            qsizetype j = i + 1;
            while (j < size && continuesName(m_text.at(j)))
                ++j;
            return token(Token::Word, i, j);
        }
        if (isDigit(c) || (c == u'.' && i + 1 < size && isDigit(m_text.at(i + 1)))) {
            // Decimal numbers only; a letter straight after one is no token to the library.
            qsizetype j = i;
            while (j < size && isDigit(m_text.at(j)))
                ++j;
            if (j < size && m_text.at(j) == u'.') {
                ++j;
                while (j < size && isDigit(m_text.at(j)))
                    ++j;
            }
            // The exponent counts only when a digit follows, with or without a sign: 1e5 and 1e-5
            // are one number. In 1e the position stays before the e, and the check below then
            // refuses it.
            if (j < size && (m_text.at(j) == u'e' || m_text.at(j) == u'E')) {
                qsizetype k = j + 1;
                if (k < size && (m_text.at(k) == u'+' || m_text.at(k) == u'-'))
                    ++k;
                if (k < size && isDigit(m_text.at(k))) {
                    j = k;
                    while (j < size && isDigit(m_text.at(j)))
                        ++j;
                }
            }
            // This turns down 0x10 and 1_000, where a name character follows the digits, and
            // 1.5.2, where a second dot does.
            if (j < size && (continuesName(m_text.at(j)) || m_text.at(j) == u'.'))
                return token(Token::Bad, i, size);
            return token(Token::Number, i, j);
        }
        // Control characters and the signs that open a bound parameter end the reading. A Bad
        // token reaches to the end of the text, as nothing after it is looked at.
        if (c.unicode() < 0x20 || c == u'?' || c == u':' || c == u'@' || c == u'$' || c == u'#')
            return token(Token::Bad, i, size);
        // Each other character is a token of its own, so an operator such as || comes out as two.
        // That is enough here, because expressions are skipped by their parentheses and not
        // interpreted.
        return token(Token::Punct, i, i + 1);
    }

    // Besides building the token this sets the position for the next read(), so every return of
    // read() has to go through it; otherwise the constructor would read the same piece again.
    Token token(Token::Kind kind, qsizetype start, qsizetype end)
    {
        m_pos = end;
        Token t;
        t.kind = kind;
        t.start = start;
        t.end = end;
        return t;
    }

    // A reference, not a copy: the string passed to the constructor has to outlive this object and
    // the views that text() and span() return.
    const QString& m_text;
    qsizetype m_pos = 0;
    QList<Token> m_tokens;
    qsizetype m_at = 0;
};

// The declared type as the library keeps it: the text from the first type word to the last (or to
// the closing parenthesis of its size), less a GENERATED ALWAYS the type words took in, a whole
// quoted text unquoted, a standard name upper-cased.
struct DeclaredType
{
    QString text;
    bool integer = false; // exactly the standard INTEGER: the key may stand for the rowid
};

// Gives nullopt for a type with non-ASCII characters, which makes the whole statement unread. A
// column without a type arrives as an empty span and gets an empty text.
std::optional<DeclaredType> declaredType(QStringView span)
{
    for (const QChar c : span) {
        if (c.unicode() >= 0x80)
            return std::nullopt; // the library measures the text in bytes
    }
    qsizetype n = span.size();
    // The lambda holds n by reference and so looks at the text as shortened so far; the second
    // test below depends on it.
    const auto endsWith = [&](std::string_view word) {
        return n >= qsizetype(word.size()) &&
               sameWord(span.mid(n - qsizetype(word.size()), qsizetype(word.size())), word);
    };
    // Sixteen is the length of GENERATED ALWAYS with one blank. For INT GENERATED ALWAYS, n goes
    // from 20 to 14 and, without the blank, 13; then GENERATED goes and n is 4, and the last blank
    // leaves 3, which is INT. Without GENERATED before it, ALWAYS is still cut off.
    if (n >= 16 && endsWith("ALWAYS")) {
        n -= 6;
        while (n > 0 && isBlank(span.at(n - 1)))
            --n;
        if (n >= 9 && endsWith("GENERATED")) {
            n -= 9;
            while (n > 0 && isBlank(span.at(n - 1)))
                --n;
        }
    }
    QStringView type = span.first(n);
    if (n >= 3) {
        if (isQuote(type.front())) {
            bool inner = false;
            // The outer quotes come off only when no opening quote character stands between them.
            // "INT" thus becomes INT and matches a standard name below, while "a" "b" is left
            // whole for unquoted().
            for (qsizetype i = 1; i + 1 < n; ++i)
                inner = inner || isQuote(type.at(i));
            if (!inner)
                type = type.mid(1, n - 2);
        }
        static constexpr std::array<std::string_view, 6> standard{"INT",  "INTEGER", "REAL",
                                                                  "TEXT", "BLOB",    "ANY"};
        // The whole type must match, so integer is reported as INTEGER with the flag set, whereas
        // INTEGER(10) and INT leave it false. finish() decides by that flag whether a key is the
        // rowid.
        for (const std::string_view name : standard) {
            if (sameWord(type, name))
                return DeclaredType{QString::fromLatin1(name.data(), qsizetype(name.size())),
                                    name == "INTEGER"};
        }
    }
    return DeclaredType{Tokens::unquoted(type), false};
}

struct KeyColumn
{
    qsizetype column = -1;
};

// Reads one CREATE TABLE statement by one method per grammar rule. Each returns false or nullopt
// when the text does not fit, and read() then gives up on the statement, so the half-filled
// members are never seen outside. An object serves a single read().
class TableReader
{
public:
    explicit TableReader(const QString& sql) : m_tokens(sql) {}

    std::optional<SqliteCreateTable> read()
    {
        // Only an unqualified name followed by a parenthesis passes. CREATE TABLE IF NOT EXISTS
        // stops at the keyword IF, a name with a schema before it at the dot, and CREATE TABLE t
        // AS at AS.
        if (m_tokens.bad() || !m_tokens.takeWord("CREATE") || !m_tokens.takeWord("TABLE") ||
            !m_tokens.takeName() || !m_tokens.takePunct(u'('))
            return std::nullopt;
        // Columns, then the table's constraints after a comma.
        bool constraints = false;
        for (;;) {
            if (!constraints && startsTableConstraint())
                return std::nullopt; // no comma before the first
            if (constraints || startsTableConstraint()) {
                constraints = true;
                if (!tableConstraint())
                    return std::nullopt;
                if (m_tokens.takePunct(u')'))
                    break;
                // The comma between two table constraints is optional, unlike the one between
                // columns. A comma before the closing parenthesis still fails, since the next
                // round then finds no constraint to read.
                m_tokens.takePunct(u',');
                continue;
            }
            if (!column())
                return std::nullopt;
            if (m_tokens.takePunct(u')'))
                break;
            if (!m_tokens.takePunct(u','))
                return std::nullopt;
            // From the first table constraint on, only constraints may follow; a column after one
            // fails in tableConstraint().
            constraints = startsTableConstraint();
        }
        // Nothing may follow the options, not even a semicolon. finish() has to come after them,
        // as WITHOUT ROWID and STRICT change what a key means.
        if (!options() || m_tokens.peek().kind != Token::End || m_table.columns.isEmpty())
            return std::nullopt;
        return finish();
    }

private:
    bool startsTableConstraint() const
    {
        return m_tokens.atWord("CONSTRAINT") || m_tokens.atWord("PRIMARY") || m_tokens.atWord("UNIQUE") ||
               m_tokens.atWord("CHECK") || m_tokens.atWord("FOREIGN");
    }

    bool column()
    {
        const std::optional<QString> name = m_tokens.takeName();
        if (!name)
            return false;
        SqliteStatementColumn column;
        column.name = *name;
        // The type words: names and texts; GENERATED and ALWAYS are taken in too, as the library's
        // grammar does (it trims them off again when they end the type).
        const qsizetype typeStart = m_tokens.peek().start;
        // With no type words the start and end are equal, and declaredType() gets an empty span.
        qsizetype typeEnd = typeStart;
        bool typed = false;
        for (;;) {
            const Token& token = m_tokens.peek();
            const bool word =
                (token.kind == Token::Word && (!isKeyword(m_tokens.text(token)) ||
                                               m_tokens.atWord("GENERATED") || m_tokens.atWord("ALWAYS"))) ||
                token.kind == Token::QuotedName || token.kind == Token::String;
            // Builds of the library that hide columns hide those whose type says HIDDEN.
            if (!word || m_tokens.atWord("HIDDEN"))
                break;
            typeEnd = m_tokens.next().end;
            typed = true;
        }
        if (typed && m_tokens.atPunct(u'(')) {
            m_tokens.next();
            // One or two numbers, each with an optional sign: DECIMAL(10,2) passes, and a third
            // number is refused when i reaches 2.
            for (int i = 0;; ++i) {
                if (i == 2 || !signedNumber())
                    return false;
                if (m_tokens.atPunct(u')'))
                    break;
                if (!m_tokens.takePunct(u','))
                    return false;
            }
            typeEnd = m_tokens.next().end;
        }
        const std::optional<DeclaredType> type = declaredType(m_tokens.span(typeStart, typeEnd));
        if (!type)
            return false;
        column.type = type->text;
        // Kept in step with m_table.columns, one flag for each column, because finish() looks both
        // up with the same index.
        m_integer.append(type->integer);
        m_table.columns.append(std::move(column));
        const qsizetype index = m_table.columns.size() - 1;
        // The column is appended before its constraints are read, as they refer to it by index. At
        // the end of the text columnConstraint() matches nothing and returns false, which ends
        // this loop.
        while (!m_tokens.atPunct(u',') && !m_tokens.atPunct(u')')) {
            if (!columnConstraint(index))
                return false;
        }
        return true;
    }

    bool signedNumber()
    {
        if (!m_tokens.takePunct(u'+'))
            m_tokens.takePunct(u'-');
        return m_tokens.next().kind == Token::Number;
    }

    // Reads one constraint, or just the CONSTRAINT name before one, which counts as a round of its
    // own in column()'s loop. Collations, checks and foreign keys are checked for their form only
    // and leave no trace in the result.
    bool columnConstraint(qsizetype index)
    {
        SqliteStatementColumn& column = m_table.columns[index];
        if (m_tokens.takeWord("CONSTRAINT"))
            return m_tokens.takeName().has_value();
        if (m_tokens.takeWord("PRIMARY")) {
            // Keys already recorded mean a second PRIMARY KEY, and the statement is refused.
            // tableConstraint() makes the same test, so the two forms cannot be combined either.
            if (!m_tokens.takeWord("KEY") || !m_keys.isEmpty())
                return false;
            const bool descending = m_tokens.takeWord("DESC");
            if (!descending)
                m_tokens.takeWord("ASC");
            if (!conflict())
                return false;
            m_tokens.takeWord("AUTOINCREMENT");
            m_keys.append(index);
            m_keyDescending = descending;
            return true;
        }
        if (m_tokens.takeWord("NOT")) {
            if (m_tokens.takeWord("NULL")) {
                column.notNull = true;
                return conflict();
            }
            // NOT has been consumed by now, so the only other reading is NOT DEFERRABLE, and
            // deferrable() is told not to look for the NOT again.
            return deferrable(true);
        }
        if (m_tokens.takeWord("NULL"))
            return conflict();
        if (m_tokens.takeWord("UNIQUE")) {
            m_uniqueAlone.append(index);
            return conflict();
        }
        if (m_tokens.takeWord("CHECK"))
            return m_tokens.skipParenthesised() >= 0;
        if (m_tokens.takeWord("DEFAULT"))
            return defaultValue(column);
        if (m_tokens.takeWord("COLLATE"))
            return m_tokens.takeName().has_value();
        if (m_tokens.takeWord("REFERENCES"))
            return references();
        if (m_tokens.atWord("DEFERRABLE"))
            return deferrable(false);
        // Reached when something stands between the type words and GENERATED, as in a INT NOT NULL
        // GENERATED ALWAYS AS (b). Directly after the type words, column() has already taken both
        // words and reading continues at AS.
        if (m_tokens.atWord("GENERATED")) {
            m_tokens.next();
            if (!m_tokens.takeWord("ALWAYS") || !m_tokens.atWord("AS"))
                return false;
        }
        if (m_tokens.takeWord("AS")) {
            if (m_tokens.skipParenthesised() < 0)
                return false;
            column.hidden = 2;
            if (m_tokens.takeWord("STORED"))
                column.hidden = 3;
            else
                m_tokens.takeWord("VIRTUAL");
            return true;
        }
        return false;
    }

    // The default's text as the library keeps it: a parenthesised expression's inside trimmed of
    // blanks, otherwise the value's own text, a sign included.
    bool defaultValue(SqliteStatementColumn& column)
    {
        const Token& first = m_tokens.peek();
        if (m_tokens.atPunct(u'(')) {
            // The offset is taken from the opening parenthesis before skipping. DEFAULT ( 1 + 2 )
            // therefore gives 1 + 2, with the blanks at both ends trimmed and those inside kept.
            const qsizetype open = first.end;
            const qsizetype close = m_tokens.skipParenthesised();
            if (close < 0)
                return false;
            QStringView inside = m_tokens.span(open, close);
            while (!inside.isEmpty() && isBlank(inside.front()))
                inside = inside.sliced(1);
            while (!inside.isEmpty() && isBlank(inside.back()))
                inside.chop(1);
            column.defaultText = inside.toString();
            return true;
        }
        const qsizetype start = first.start;
        const bool signedValue = m_tokens.takePunct(u'+') || m_tokens.takePunct(u'-');
        const Token& value = m_tokens.next();
        const bool literal =
            value.kind == Token::Number || value.kind == Token::String || value.kind == Token::Blob ||
            (value.kind == Token::Word &&
             (sameWord(m_tokens.text(value), "NULL") || sameWord(m_tokens.text(value), "CURRENT_TIME") ||
              sameWord(m_tokens.text(value), "CURRENT_DATE") ||
              sameWord(m_tokens.text(value), "CURRENT_TIMESTAMP")));
        // A bare or double-quoted name is accepted as a default too, which lets DEFAULT true
        // through, as TRUE is not in keywordList. A name after a sign is refused.
        const bool name =
            !signedValue && ((value.kind == Token::Word && !isKeyword(m_tokens.text(value))) ||
                             (value.kind == Token::QuotedName && m_tokens.text(value).front() == u'"'));
        if (!literal && !name)
            return false;
        // The text is copied as written, so 'x' keeps its quotes and - 1 its blank.
        column.defaultText = m_tokens.span(start, value.end).toString();
        return true;
    }

    // An optional part: without ON nothing is consumed and the result is true. Once ON is taken, a
    // complete CONFLICT clause has to follow.
    bool conflict()
    {
        if (!m_tokens.takeWord("ON"))
            return true;
        return m_tokens.takeWord("CONFLICT") &&
               (m_tokens.takeWord("ROLLBACK") || m_tokens.takeWord("ABORT") || m_tokens.takeWord("FAIL") ||
                m_tokens.takeWord("IGNORE") || m_tokens.takeWord("REPLACE"));
    }

    // [NOT] DEFERRABLE [INITIALLY DEFERRED|IMMEDIATE], NOT already taken when notTaken.
    bool deferrable(bool notTaken)
    {
        if (!notTaken)
            m_tokens.takeWord("NOT");
        if (!m_tokens.takeWord("DEFERRABLE"))
            return false;
        if (m_tokens.takeWord("INITIALLY"))
            return m_tokens.takeWord("DEFERRED") || m_tokens.takeWord("IMMEDIATE");
        return true;
    }

    bool nameList()
    {
        if (!m_tokens.takePunct(u'('))
            return false;
        do {
            if (!m_tokens.takeName())
                return false;
        } while (m_tokens.takePunct(u','));
        return m_tokens.takePunct(u')');
    }

    // Reads what follows the word REFERENCES, for column and table constraints alike. The names
    // are not compared with any table, and the actions may come in any order and number.
    bool references()
    {
        if (!m_tokens.takeName())
            return false;
        if (m_tokens.atPunct(u'(') && !nameList())
            return false;
        for (;;) {
            if (m_tokens.takeWord("ON")) {
                if (!m_tokens.takeWord("DELETE") && !m_tokens.takeWord("UPDATE"))
                    return false;
                if (m_tokens.takeWord("SET")) {
                    if (!m_tokens.takeWord("NULL") && !m_tokens.takeWord("DEFAULT"))
                        return false;
                } else if (m_tokens.takeWord("NO")) {
                    if (!m_tokens.takeWord("ACTION"))
                        return false;
                } else if (!m_tokens.takeWord("CASCADE") && !m_tokens.takeWord("RESTRICT")) {
                    return false;
                }
            } else if (m_tokens.takeWord("MATCH")) {
                if (!m_tokens.takeName())
                    return false;
            } else {
                break;
            }
        }
        // Two tokens are examined before NOT is touched. In REFERENCES t NOT NULL the NOT belongs
        // to the next column constraint and must be left for columnConstraint().
        if (m_tokens.atWord("DEFERRABLE") || (m_tokens.atWord("NOT") && m_tokens.atWord("DEFERRABLE", 1)))
            return deferrable(false);
        return true;
    }

    // A key's or unique constraint's columns: plain column names, each once.
    std::optional<QList<qsizetype>> keyColumns()
    {
        if (!m_tokens.takePunct(u'('))
            return std::nullopt;
        QList<qsizetype> columns;
        do {
            const Token& token = m_tokens.peek();
            if (token.kind == Token::String)
                return std::nullopt;
            const std::optional<QString> name = m_tokens.takeName();
            if (!name)
                return std::nullopt;
            const qsizetype index = columnIndex(*name);
            // An unknown or repeated column refuses the statement. Names are looked up among the
            // columns read so far, which is all of them, since table constraints come after the
            // last column.
            if (index < 0 || columns.contains(index))
                return std::nullopt;
            columns.append(index);
            if (m_tokens.takeWord("COLLATE") && !m_tokens.takeName())
                return std::nullopt;
            if (!m_tokens.takeWord("ASC"))
                m_tokens.takeWord("DESC");
        } while (m_tokens.takePunct(u','));
        // The closing parenthesis is left for the caller, because a primary key may have
        // AUTOINCREMENT before it. It also exposes expressions: for (a+b) this returns a alone,
        // and the caller then meets + where it needs the parenthesis.
        return columns;
    }

    bool tableConstraint()
    {
        if (m_tokens.takeWord("CONSTRAINT") && !m_tokens.takeName())
            return false;
        if (m_tokens.takeWord("PRIMARY")) {
            if (!m_tokens.takeWord("KEY") || !m_keys.isEmpty())
                return false;
            const std::optional<QList<qsizetype>> columns = keyColumns();
            if (!columns)
                return false;
            m_tokens.takeWord("AUTOINCREMENT");
            if (!m_tokens.takePunct(u')'))
                return false;
            m_keys = *columns;
            // Marks the key as a table constraint. DESC then does not matter to finish(): PRIMARY
            // KEY(id DESC) on an INTEGER column is still the rowid, while id INTEGER PRIMARY KEY
            // DESC is not.
            m_columnKey = false;
            return conflict();
        }
        if (m_tokens.takeWord("UNIQUE")) {
            const std::optional<QList<qsizetype>> columns = keyColumns();
            if (!columns || !m_tokens.takePunct(u')'))
                return false;
            // Only a constraint on one column makes that column unique by itself; UNIQUE(a, b)
            // says nothing about a or b alone and is not recorded.
            if (columns->size() == 1)
                m_uniqueAlone.append(columns->constFirst());
            return conflict();
        }
        if (m_tokens.takeWord("CHECK"))
            return m_tokens.skipParenthesised() >= 0 && conflict();
        if (m_tokens.takeWord("FOREIGN")) {
            return m_tokens.takeWord("KEY") && nameList() && m_tokens.takeWord("REFERENCES") && references();
        }
        return false;
    }

    // Reads the comma-separated options after the closing parenthesis; having none is fine. An
    // unknown option refuses the statement, as it could change the meaning of what was read.
    bool options()
    {
        if (m_tokens.peek().kind == Token::End)
            return true;
        do {
            if (m_tokens.takeWord("WITHOUT")) {
                if (!m_tokens.takeWord("ROWID"))
                    return false;
                m_table.withoutRowid = true;
            } else if (m_tokens.takeWord("STRICT")) {
                m_strict = true;
            } else {
                return false;
            }
        } while (m_tokens.takePunct(u','));
        return true;
    }

    qsizetype columnIndex(const QString& name) const
    {
        for (qsizetype i = 0; i < m_table.columns.size(); ++i) {
            if (sameNameAscii(m_table.columns.at(i).name, name))
                return i;
        }
        return -1;
    }

    SqliteCreateTable finish()
    {
        // A one-column INTEGER key of a rowid table is the rowid itself and has no index, unless
        // the column's own constraint sorts it descending.
        const bool rowid = m_keys.size() == 1 && !m_table.withoutRowid && m_integer.at(m_keys.constFirst()) &&
                           !(m_columnKey && m_keyDescending);
        // Key columns are NOT NULL in a WITHOUT ROWID table, and in a STRICT one but for the rowid.
        const bool keyNotNull = m_table.withoutRowid || (m_strict && !rowid);
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            SqliteStatementColumn& column = m_table.columns[m_keys.at(i)];
            // Positions count from 1 in the order of the key, not of the columns: PRIMARY KEY(b,
            // a) gives b position 1 and a position 2.
            column.keyPosition = int(i + 1);
            if (keyNotNull)
                column.notNull = true;
        }
        // A one-column key that is not the rowid is unique by itself like a UNIQUE column. The
        // rowid is not added here, so it gets into the list only through a UNIQUE of its own.
        if (m_keys.size() == 1 && !rowid)
            m_uniqueAlone.append(m_keys.constFirst());
        for (const qsizetype index : std::as_const(m_uniqueAlone)) {
            const QString& name = m_table.columns.at(index).name;
            // A column can be recorded more than once, for example by both UNIQUE and PRIMARY KEY,
            // but its name is listed once.
            if (!m_table.uniqueAlone.contains(name))
                m_table.uniqueAlone.append(name);
        }
        return m_table;
    }

    Tokens m_tokens;
    SqliteCreateTable m_table;
    QList<bool> m_integer;
    QList<qsizetype> m_keys;
    QList<qsizetype> m_uniqueAlone;
    bool m_keyDescending = false;
    bool m_columnKey = true;
    bool m_strict = false;
};

} // namespace

std::optional<SqliteCreateTable> ParseSqliteCreateTable(const QString& sql)
{
    return TableReader(sql).read();
}

std::optional<SqliteCreateIndex> ParseSqliteCreateUniqueIndex(const QString& sql)
{
    // The result names the column only for an index on exactly one plain column. An index on
    // several terms gives their count and an empty column; one on a single expression gives
    // nullopt.
    Tokens tokens(sql);
    if (tokens.bad() || !tokens.takeWord("CREATE") || !tokens.takeWord("UNIQUE") ||
        !tokens.takeWord("INDEX") || !tokens.takeName() || !tokens.takeWord("ON"))
        return std::nullopt;
    SqliteCreateIndex index;
    const std::optional<QString> table = tokens.takeName();
    if (!table || !tokens.atPunct(u'('))
        return std::nullopt;
    index.table = *table;
    // Each indexed term up to a comma outside parentheses.
    tokens.next();
    int depth = 0;
    bool plain = true;
    qsizetype words = 0;
    // Closes a term at its comma or closing parenthesis. A term that was not plain loses the name
    // picked up from its first word: for lower(a) that is lower, which is a function and not a
    // column.
    const auto endTerm = [&] {
        ++index.columnCount;
        if (!plain || words == 0)
            index.column.clear();
    };
    for (;;) {
        const Token& token = tokens.peek();
        if (token.kind == Token::End || token.kind == Token::Bad)
            return std::nullopt;
        // Only at depth 0 does a comma or parenthesis end a term, so those within a function call
        // such as coalesce(a, b) do not add to the count.
        if (depth == 0 && (tokens.atPunct(u',') || tokens.atPunct(u')'))) {
            endTerm();
            const bool last = tokens.atPunct(u')');
            tokens.next();
            if (last)
                break;
            plain = true;
            words = 0;
            continue;
        }
        // A plain term: a column name, then COLLATE and a name, then ASC or DESC.
        if (depth == 0 && words == 0 && token.kind != Token::String) {
            const std::optional<QString> name = tokens.takeName();
            if (name) {
                index.column = *name;
                words = 1;
                if (tokens.takeWord("COLLATE") && !tokens.takeName())
                    plain = false;
                if (!tokens.takeWord("ASC"))
                    tokens.takeWord("DESC");
                continue;
            }
        }
        // Whatever gets here makes the term an expression until the next term begins. A name found
        // later in it may still fill index.column, but endTerm() clears it because plain stays
        // false.
        plain = false;
        if (tokens.atPunct(u'('))
            ++depth;
        else if (tokens.atPunct(u')'))
            --depth;
        tokens.next();
    }
    // Only a WHERE clause may come after the closing parenthesis; other trailing text refuses the
    // statement.
    if (!tokens.takeWord("WHERE") && tokens.peek().kind != Token::End)
        return std::nullopt;
    if (index.columnCount == 1 && index.column.isEmpty())
        return std::nullopt;
    if (index.columnCount != 1)
        index.column.clear();
    return index;
}

SqliteSchemaStatements ReadSqliteSchemaStatements(const QList<SqliteSchemaObject>& objects,
                                                  bool readStatements)
{
    SqliteSchemaStatements read;
    read.tables.reserve(std::count_if(objects.cbegin(), objects.cend(), [](const SqliteSchemaObject& object) {
        return object.type == u"table";
    }));
    // Tells the kind of statement by its first words, ignoring case but with exactly one blank
    // between them. An object without SQL text never matches, which passes over the indexes SQLite
    // creates itself for UNIQUE and PRIMARY KEY; the table's own statement covers those.
    const auto startsWith = [](const std::optional<QString>& sql, std::string_view words) {
        return sql && sql->size() >= qsizetype(words.size()) &&
               sameWord(QStringView(*sql).first(qsizetype(words.size())), words);
    };
    // Tables are read in a pass of their own, so that an index can find its table whatever the
    // order of the objects.
    for (const SqliteSchemaObject& object : objects) {
        if (object.type == u"view") {
            read.otherObjects << object.name;
        } else if (object.type == u"table") {
            // Tables created by another statement, such as CREATE VIRTUAL TABLE, are listed with
            // the views and not with the ordinary tables that could not be read.
            if (!startsWith(object.sql, "CREATE TABLE")) {
                read.otherObjects << object.name;
            } else if (std::optional<SqliteCreateTable> table =
                           readStatements ? ParseSqliteCreateTable(*object.sql) : std::nullopt) {
                table->sql = *object.sql;
                read.tables.insert(object.name, std::move(*table));
            } else {
                read.otherTables << object.name;
            }
        }
    }
    // A unique index counts for the table of its exact name (the catalogue's own keys); one not
    // read, or naming no column of that table, leaves the table to the library.
    for (const SqliteSchemaObject& object : objects) {
        if (object.type != u"index" || !startsWith(object.sql, "CREATE UNIQUE INDEX"))
            continue;
        const auto table = read.tables.find(object.tableName);
        // The table may be absent because its statement was not read or because an earlier index
        // removed it. Skipping here also keeps a removed table from being listed twice.
        if (table == read.tables.end())
            continue;
        const std::optional<SqliteCreateIndex> index = ParseSqliteCreateUniqueIndex(*object.sql);
        qsizetype column = -1;
        if (index && index->columnCount == 1) {
            for (qsizetype i = 0; i < table->columns.size(); ++i) {
                if (sameNameAscii(table->columns.at(i).name, index->column))
                    column = i;
            }
        }
        if (!index || (index->columnCount == 1 && column < 0)) {
            // The key has to be copied out before erase(), which invalidates the iterator.
            read.otherTables << table.key();
            read.tables.erase(table);
            continue;
        }
        // An index on several columns leaves column at -1 and changes nothing. The name is added
        // in the table's spelling, so an index on ID for a column id adds id, and not a second
        // time when the column is already listed.
        if (column >= 0 && !table->uniqueAlone.contains(table->columns.at(column).name))
            table->uniqueAlone << table->columns.at(column).name;
    }
    return read;
}

bool ReadsSqliteStatements(const QString& libraryVersion)
{
    // The parts are compared as numbers, not as text: 3.9.2 is below 3.37 although its second part
    // would sort higher as a string. Text that does not start with a number gives a null version
    // and so false.
    const QVersionNumber version = QVersionNumber::fromString(libraryVersion);
    return !version.isNull() && version >= QVersionNumber(3, 37);
}

} // namespace orlenta
