#pragma once
// SQL text as tokens, and the normalising of statements and view definitions that runs on them.
// Working on tokens keeps string literals and quoted identifiers exactly as written (their blanks
// and line breaks are part of the value or name) and lets a "--" comment end at its line, so that
// joining the lines of a statement can never turn the rest of it into a comment.

#include <QList>
#include <QString>

namespace tavrin {

struct SqlToken
{
    enum Type
    {
        Word,             // keyword or plain identifier
        QuotedIdentifier, // "a b", `a b` or [a b]
        String,           // 'text' (also N'text', E'text': the prefix is its own Word)
        Number,
        Symbol,       // operators and punctuation, one or two characters
        Parameter,    // :name, @name, ?
        LineComment,  // -- up to the line end (without it)
        BlockComment, // /* ... */
        Space,        // a run of white space and control characters
    };
    Type type = Space;
    QString text;
    int position = 0; // 0-based offset into the text
    int line = 1;     // 1-based
    int column = 1;   // 1-based

    bool isWord(const char* upper) const
    {
        return type == Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* symbol) const { return type == Symbol && text == QLatin1String(symbol); }
    bool isSignificant() const { return type != Space && type != LineComment && type != BlockComment; }
};

// Every character of the text belongs to exactly one token; an unterminated literal or comment runs
// to the end of the text.
QList<SqlToken> tokenizeSql(const QString& text);

// The statement on one line: white space runs outside literals become one blank, "--" comments go,
// the ends are trimmed and trailing ";" dropped. Literals and quoted identifiers keep their text.
QString NormalizeSQL(const QString& text);
// The normalised text begins with "SELECT " (any letter case).
bool IsSelectStatement(const QString& normalized);
// A view's definition as the database reports it, on one line like NormalizeSQL (without the ";"
// rule); a full "CREATE ... VIEW name AS select" statement gives only its SELECT part.
QString NormalizeViewDefinition(const QString& text);

} // namespace tavrin
