#pragma once
// Syntax colouring for SQL text: numbers, strings in single quotes, block and
// line comments, symbols and the keywords of common SQL and of MySQL (case
// ignored).

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace tavrin {

class SqlHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit SqlHighlighter(QTextDocument* document);

    static bool isKeyword(const QString& word);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat m_keywordFormat;
    QTextCharFormat m_numberFormat;
    QTextCharFormat m_stringFormat;
    QTextCharFormat m_commentFormat;
    QTextCharFormat m_symbolFormat;
};

} // namespace tavrin
