#pragma once
// Small scanners over SQL expression text as catalogues return it: literals
// in apostrophes (an inner apostrophe doubled), identifiers in double quotes,
// and parenthesised groups.

#include <QString>

namespace orlenta {

// Removes blanks and control characters (U+0000 to U+0020) from both ends.
QString trimBlanksAndControls(const QString& text);

// True when the whole text is one literal in apostrophes: 'it''s' is, 'a'||'b' is not.
bool isSingleQuotedLiteral(const QString& text);

// The value of such a literal, with each doubled apostrophe made one.
QString unquoteSingleQuotedLiteral(const QString& literal);

// Index of the parenthesis that closes the one at openIndex, skipping quoted
// literals and identifiers; -1 when it is never closed.
qsizetype matchingParenthesis(const QString& text, qsizetype openIndex);

// True when the text starts with "(" and the parenthesis closing it is the last
// character: (1) is, (1)+(2) is not.
bool isEnclosedInParentheses(const QString& text);

// Index of the first occurrence of needle outside literals, quoted identifiers
// and parentheses; -1 when there is none.
qsizetype indexOfTopLevel(const QString& text, const QString& needle);

} // namespace orlenta
