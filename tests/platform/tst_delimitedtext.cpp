// The list text shared by key lists, filter names, language files and page labels: one table of lists,
// delimiters and texts, read both ways where the text is the one the writer produces.

#include "platform/delimitedtext.h"

#include <QTest>

// Each row is one data-driven run: the reader is checked for all rows, the writer just for those
// whose text is its own form.
class TestDelimitedText : public QObject
{
    Q_OBJECT
private slots:
    void bothWays_data();
    void bothWays();
};

void TestDelimitedText::bothWays_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("text");
    // False where several texts read as the same list, so that comparing the writer's output with
    // this one would prove nothing.
    QTest::addColumn<bool>("written"); // the writer gives `text` from `items`

    QTest::newRow("labels, a blank quotes") << QStringList{"First page", "Second"} << "|"
                                            << "\"First page\"|Second" << true;
    QTest::newRow("quoted labels") << QStringList{"Details", "More info"} << "|"
                                   << "Details|\"More info\"" << true;
    // The quotes tell a list with one empty item from an empty list, whose text is empty as in the
    // next row.
    QTest::newRow("one empty label") << QStringList{""} << "|"
                                     << "\"\"" << true;
    QTest::newRow("no labels") << QStringList{} << "|"
                               << "" << true;
    // An inner quote is doubled, so a"b becomes "a""b". The comma needs no quotes here because the
    // delimiter is a bar.
    QTest::newRow("quote and delimiter inside") << QStringList{"a\"b", "c|d", "e,f"} << "|"
                                                << "\"a\"\"b\"|\"c|d\"|e,f" << true;
    QTest::newRow("comma text of keys") << QStringList{"Order ID", "LineID", "a,b"} << ","
                                        << "\"Order ID\",LineID,\"a,b\"" << true;
    QTest::newRow("tab quotes") << QStringList{"a\tb"} << ","
                                << "\"a\tb\"" << true;
    // A blank outside quotes separates items even when the delimiter is something else, which is
    // why the writer must quote items holding blanks.
    QTest::newRow("unquoted blank splits") << QStringList{"Page", "1"} << "|"
                                           << "Page 1" << false;
    QTest::newRow("delimiter at the end adds an empty item") << QStringList{"a", ""} << "|"
                                                             << "a|" << false;
    // Tabs are skipped like blanks, but the blank inside the quotes stays part of "b c".
    QTest::newRow("blanks around items skipped") << QStringList{"a", "b c"} << ","
                                                 << "  a ,\t\"b c\"  " << false;
    QTest::newRow("text after a closing quote is the next item") << QStringList{"x", "y"} << ","
                                                                 << "\"x\"y" << false;
    QTest::newRow("unclosed quote runs to the end") << QStringList{"open, end"} << ","
                                                    << "\"open, end" << false;
    // Blanks alone give no items, not one empty item.
    QTest::newRow("blank text") << QStringList{} << ","
                                << "   " << false;
    // Between two delimiters an empty item needs no quotes, unlike one that stands alone.
    QTest::newRow("empty middle item") << QStringList{"a", "", "b"} << ","
                                       << "a,,b" << true;
}

void TestDelimitedText::bothWays()
{
    QFETCH(QStringList, items);
    QFETCH(QString, delimiter);
    QFETCH(QString, text);
    QFETCH(bool, written);
    // Takes the first character as the delimiter, so a row must not leave that column empty.
    QCOMPARE(platform::splitDelimited(text, delimiter.at(0)), items);
    if (written)
        QCOMPARE(platform::joinDelimited(items, delimiter.at(0)), text);
}

QTEST_MAIN(TestDelimitedText)
#include "tst_delimitedtext.moc"
