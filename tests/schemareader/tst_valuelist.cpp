/*
 * Pins how a comma-separated list of values becomes a pick list in CSV form. splitValueList cuts
 * the text at the commas outside apostrophes, QuoteValueItem turns one item into a double-quoted
 * field, and ParseValueList gives the result for a whole list, one line per value with the value
 * written twice. The rows of the last test agree with splitting first and quoting each item
 * afterwards.
 */
#include "schemareader/core/valuelist.h"

#include <QTest>

using namespace orlenta;

class TestValueList : public QObject
{
    Q_OBJECT

private slots:
    void splitValueList_data();
    void splitValueList();
    void quoteValueItem_data();
    void quoteValueItem();
    void parseValueList_data();
    void parseValueList();
};

void TestValueList::splitValueList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("quoted") << "'a','b'" << QStringList{"'a'", "'b'"};
    QTest::newRow("comma inside quotes") << "'a,b',c" << QStringList{"'a,b'", "c"};
    QTest::newRow("doubled apostrophe") << "'it''s',x" << QStringList{"'it''s'", "x"};
    // The doubled apostrophe leaves the literal open, so the comma after it is still inside and
    // does not split.
    QTest::newRow("doubled apostrophe before comma") << "'a'',b','c'" << QStringList{"'a'',b'", "'c'"};
    // The blank stays on the second item here; QuoteValueItem is what trims it off.
    QTest::newRow("blank is no separator") << "'a', 'b c'" << QStringList{"'a'", " 'b c'"};
    // A comma separates two items even when one is empty, so a lone comma gives two empty items,
    // while empty text gives none.
    QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
    QTest::newRow("comma only") << "," << QStringList{"", ""};
    // Here the two apostrophes are a whole empty value and not an escape inside one, or the comma
    // would be swallowed.
    QTest::newRow("empty value first") << "'',a" << QStringList{"''", "a"};
}

void TestValueList::splitValueList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // The qualified name is needed: inside the class the plain name finds the test slot.
    QCOMPARE(orlenta::splitValueList(text), expected);
}

// Outer blanks go before the enclosing apostrophes, which is why blanks inside them survive. After
// that a doubled apostrophe becomes one and an inner double quote is doubled.
void TestValueList::quoteValueItem_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "z"
                           << R"x("z")x";
    QTest::newRow("trimmed") << "  z \t"
                             << R"x("z")x";
    QTest::newRow("apostrophes removed") << " 'x' "
                                         << R"x("x")x";
    QTest::newRow("doubled apostrophe") << "'a''b'"
                                        << R"x("a'b")x";
    QTest::newRow("double quotes kept") << R"x("y")x"
                                        << R"x("y")x";
    QTest::newRow("inner double quote doubled") << R"x('say "hi"')x"
                                                << R"x("say ""hi""")x";
    QTest::newRow("unquoted inner double quote") << R"x(a"b)x"
                                                 << R"x("a""b")x";
    QTest::newRow("blanks inside the quotes kept") << "' a '"
                                                   << R"x(" a ")x";
    QTest::newRow("empty literal") << "''"
                                   << R"x("")x";
    QTest::newRow("empty") << ""
                           << R"x("")x";
    QTest::newRow("lone apostrophe") << "'"
                                     << R"x("'")x";
    // One character cannot be both the opening and the closing quote, so it counts as content:
    // doubled and then wrapped, it makes four quotes.
    QTest::newRow("lone double quote") << R"x(")x"
                                       << R"x("""")x";
    QTest::newRow("unterminated literal") << "'x"
                                          << R"x("'x")x";
}

void TestValueList::quoteValueItem()
{
    QFETCH(QString, item);
    QFETCH(QString, expected);
    QCOMPARE(QuoteValueItem(item), expected);
}

void TestValueList::parseValueList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << ""
                           << "";
    // Each line ends in CR LF, the last one included.
    QTest::newRow("sizes") << "'S','M'"
                           << "\"S\",\"S\"\r\n\"M\",\"M\"\r\n";
    QTest::newRow("status") << "'active','closed'"
                            << "\"active\",\"active\"\r\n\"closed\",\"closed\"\r\n";
    QTest::newRow("blank and apostrophe") << "'a','b c','it''s'"
                                          << "\"a\",\"a\"\r\n\"b c\",\"b c\"\r\n\"it's\",\"it's\"\r\n";
    QTest::newRow("comma inside a value") << "'a,b','c'"
                                          << "\"a,b\",\"a,b\"\r\n\"c\",\"c\"\r\n";
    QTest::newRow("apostrophe and comma") << "'it''s, ok'"
                                          << "\"it's, ok\",\"it's, ok\"\r\n";
    QTest::newRow("double quotes inside") << R"x('say "hi"')x"
                                          << "\"say \"\"hi\"\"\",\"say \"\"hi\"\"\"\r\n";
    QTest::newRow("blank after comma") << "'a', 'b'"
                                       << "\"a\",\"a\"\r\n\"b\",\"b\"\r\n";
    QTest::newRow("unquoted values") << "a,b"
                                     << "\"a\",\"a\"\r\n\"b\",\"b\"\r\n";
    QTest::newRow("double-quoted value kept") << R"x("x",'y')x"
                                              << "\"x\",\"x\"\r\n\"y\",\"y\"\r\n";
    // The apostrophes come off first and leave a value already in double quotes, which is then
    // kept as in the row before.
    QTest::newRow("double-quoted value in apostrophes kept") << R"x('"x"','y')x"
                                                             << "\"x\",\"x\"\r\n\"y\",\"y\"\r\n";
    QTest::newRow("empty value") << "'',a"
                                 << "\"\",\"\"\r\n\"a\",\"a\"\r\n";
    QTest::newRow("leading blank of a value kept") << "' a','b'"
                                                   << "\" a\",\" a\"\r\n\"b\",\"b\"\r\n";
    QTest::newRow("non-ASCII") << "'grün','café'"
                               << "\"grün\",\"grün\"\r\n\"café\",\"café\"\r\n";
}

void TestValueList::parseValueList()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ParseValueList(text), expected);
}

QTEST_GUILESS_MAIN(TestValueList)
#include "tst_valuelist.moc"
