/*
 * Table-driven checks of the SQL text helpers: trimming, recognising and unquoting single-quoted
 * literals, spotting an enclosing pair of parentheses, and finding a token outside quotes and
 * parentheses. Qt Test pairs each slot with the one of the same name ending in _data, which fills
 * the table first; the test slot then runs once per row and fetches the columns by name. The rows
 * share no state, so each one stands alone.
 */
#include "schemareader/core/sqltext.h"

#include <QTest>

using namespace orlenta;

class TestSqlText : public QObject
{
    Q_OBJECT

private slots:
    void trimBlanksAndControls_data();
    void trimBlanksAndControls();
    void singleQuotedLiteral_data();
    void singleQuotedLiteral();
    void enclosedInParentheses_data();
    void enclosedInParentheses();
    void indexOfTopLevel_data();
    void indexOfTopLevel();
};

void TestSqlText::trimBlanksAndControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blanks") << "  a b  "
                            << "a b";
    QTest::newRow("controls") << QStringLiteral("\x01\t\r\na\x1f") << "a";
    // U+00A0 counts as a space for QString::trimmed(), so this row fails if the helper is replaced
    // by that call.
    QTest::newRow("no-break space stays") << QStringLiteral("\u00a0a") << QStringLiteral("\u00a0a");
    QTest::newRow("only blanks") << " \t "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSqlText::trimBlanksAndControls()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The qualifier is required: inside the class the slot of the same name hides the free
    // function.
    QCOMPARE(orlenta::trimBlanksAndControls(text), expected);
}

void TestSqlText::singleQuotedLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isLiteral");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "'abc'" << true << "abc";
    QTest::newRow("empty literal") << "''" << true << "";
    QTest::newRow("doubled apostrophe") << "'it''s'" << true << "it's";
    // The outer two apostrophes delimit; the inner two collapse into one.
    QTest::newRow("only doubled apostrophes") << "''''" << true << "'";
    QTest::newRow("two literals") << "'a'+'b'" << false << "";
    QTest::newRow("two literals side by side") << "'a' 'b'" << false << "";
    // The last two apostrophes form an escaped pair, which leaves nothing to close the literal.
    QTest::newRow("unterminated") << "'abc''" << false << "";
    QTest::newRow("lone apostrophe") << "'" << false << "";
    QTest::newRow("not quoted") << "abc" << false << "";
    QTest::newRow("unicode prefix") << "N'a'" << false << "";
}

void TestSqlText::singleQuotedLiteral()
{
    QFETCH(QString, text);
    QFETCH(bool, isLiteral);
    QFETCH(QString, value);
    QCOMPARE(isSingleQuotedLiteral(text), isLiteral);
    // Rows that are no literal carry an empty value only to fill the column; unquoting is never
    // tried on them.
    if (isLiteral) {
        QCOMPARE(unquoteSingleQuotedLiteral(text), value);
    }
}

void TestSqlText::enclosedInParentheses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("(1)") << "(1)" << true;
    QTest::newRow("((0))") << "((0))" << true;
    // The first parenthesis closes at index 2, before the end, so the outer characters are not a
    // pair.
    QTest::newRow("(1)+(2)") << "(1)+(2)" << false;
    QTest::newRow("((1)+(2))") << "((1)+(2))" << true;
    QTest::newRow("parenthesis in literal") << "('a)b')" << true;
    QTest::newRow("literal closes early") << "('a')+(')')" << false;
    // The raw string needs the x delimiter because its text contains )" itself.
    QTest::newRow("parenthesis in identifier") << R"x(("a)"))x" << true;
    QTest::newRow("unbalanced") << "((0)" << false;
    QTest::newRow("()") << "()" << true;
    QTest::newRow("empty") << "" << false;
}

void TestSqlText::enclosedInParentheses()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(isEnclosedInParentheses(text), expected);
}

void TestSqlText::indexOfTopLevel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("cast") << "'x'::text" << 3;
    // The match at index 1 lies inside the literal, which ends at index 4, so 5 is the first that
    // counts.
    QTest::newRow("colons in literal") << "'::1'::inet" << 5;
    QTest::newRow("colons in identifier") << R"x("a::b"::text)x" << 6;
    QTest::newRow("inside call only") << "f('a'::text)" << -1;
    QTest::newRow("after call") << "(0)::numeric" << 3;
    QTest::newRow("none") << "42" << -1;
    // An unclosed literal runs to the end of the text and hides the colons.
    QTest::newRow("unterminated literal") << "'a::b" << -1;
}

void TestSqlText::indexOfTopLevel()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(orlenta::indexOfTopLevel(text, QStringLiteral("::")), qsizetype(expected));
}

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
