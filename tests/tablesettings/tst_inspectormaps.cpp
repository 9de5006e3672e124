// The table inspectors' value mappings, each one table of stored values and shown texts, and the
// multi-page labels: page counts, the multi-page rule, defaults and kept higher pages.

#include "tablesettings/inspectormaps.h"

#include <QTest>

using namespace tavrin::inspectormap;

// One row format serves six mappings, with the map column choosing the functions to call. Page
// counts have their own table, and the labels are checked in sequence in one slot.
class TestInspectorMaps : public QObject
{
    Q_OBJECT
private slots:
    void mappings_data();
    void mappings();
    void pages_data();
    void pages();
    void labels();
};

void TestInspectorMaps::mappings_data()
{
    // A row tests two directions that need not belong together: stored is turned into shown, and
    // chosen into written. The grid return page row reads _GRIDEDIT but writes the code of another
    // page.
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written"); // "-" for nothing

    // Codes are read in any case but written in capitals, so a stored _list that is chosen again
    // becomes _LIST.
    QTest::newRow("return page code in any case") << "page"
                                                  << "_list"
                                                  << "List Page"
                                                  << "List Page"
                                                  << "_LIST";
    // Text that is no known page passes unchanged both ways, which lets a user type an address of
    // their own.
    QTest::newRow("return page typed text") << "page"
                                            << "thanks.html"
                                            << "thanks.html"
                                            << "thanks.html"
                                            << "thanks.html";
    QTest::newRow("grid return page") << "page"
                                      << "_GRIDEDIT"
                                      << "List Page (Grid-Edit)"
                                      << "Add Page"
                                      << "_ADD";
    // Unlike the page map, an unknown search type is not passed through: X shows as empty, and an
    // empty choice writes an empty value.
    QTest::newRow("search type unknown shows empty") << "search"
                                                     << "X"
                                                     << ""
                                                     << ""
                                                     << "";
    QTest::newRow("search type exact") << "search"
                                       << "="
                                       << "Exact match"
                                       << "All words"
                                       << "AND";
    // The chosen text need not be a full caption: "anything" only starts like "Any word" and still
    // gives OR.
    QTest::newRow("search type by prefix") << "search"
                                           << "OR"
                                           << "Any word"
                                           << "anything"
                                           << "OR";
    // The pager map can answer that there is no code at all, which differs from writing an empty
    // value or 0. "Pages" is not a caption it knows, so nothing is to be written.
    QTest::newRow("pager style other shows empty, writes nothing") << "pager"
                                                                   << "0"
                                                                   << ""
                                                                   << "Pages"
                                                                   << "-";
    QTest::newRow("pager style next/prev") << "pager"
                                           << "2"
                                           << "NextPrev"
                                           << "NumericPage"
                                           << "1";
    // Two stored values share one caption: 5 and 1 both belong to "Single column", but choosing it
    // writes 1, as the next row shows. A stored 5 therefore does not survive a round trip through
    // the caption.
    QTest::newRow("sort type 5 is single column") << "sort"
                                                  << "5"
                                                  << "Single column"
                                                  << "Multiple column"
                                                  << "2";
    QTest::newRow("sort type none") << "sort"
                                    << "0"
                                    << "None"
                                    << "Single column"
                                    << "1";
    QTest::newRow("export type") << "export"
                                 << "SELECTED"
                                 << "Selected records"
                                 << "Current page"
                                 << "PAGE";
    QTest::newRow("export type unknown") << "export"
                                         << "CSV"
                                         << ""
                                         << ""
                                         << "";
    // This map works in one direction only, so its stored and shown columns stay empty. Blanks go
    // from both sides of a comma: "10, 20 ,50" becomes "10,20,50".
    QTest::newRow("page sizes without blanks") << "sizes"
                                               << ""
                                               << ""
                                               << "10, 20 ,50"
                                               << "10,20,50";
}

void TestInspectorMaps::mappings()
{
    QFETCH(QString, map);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QString actualShown;
    QString actualWritten;
    if (map == QLatin1String("page")) {
        actualShown = pageCaption(stored);
        actualWritten = pageCode(chosen);
    } else if (map == QLatin1String("search")) {
        actualShown = searchTypeCaption(stored);
        actualWritten = searchTypeCode(chosen);
    } else if (map == QLatin1String("pager")) {
        actualShown = pagerStyleCaption(stored);
        // The optional is turned into text, with "-" for no value, so that it fits the same string
        // column as the other maps.
        const std::optional<int> code = pagerStyleCode(chosen);
        actualWritten = code ? QString::number(*code) : QStringLiteral("-");
    } else if (map == QLatin1String("sort")) {
        actualShown = sortTypeCaption(stored);
        actualWritten = QString::number(sortTypeCode(chosen));
    } else if (map == QLatin1String("export")) {
        actualShown = exportTypeCaption(stored);
        actualWritten = exportTypeCode(chosen);
    } else {
        // Every map name not matched above ends here, so a misspelt name in a row would test the
        // page sizes instead of failing outright.
        actualWritten = withoutBlanks(chosen);
    }
    QCOMPARE(actualShown, shown);
    QCOMPARE(actualWritten, written);
}

void TestInspectorMaps::pages_data()
{
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("multiPage");
    // Index 0 is not counted as a page, so three different indexes give a count of 2.
    QTest::newRow("0, 1, 2") << QList<int>{0, 1, 2} << 2 << true;
    QTest::newRow("1, 2, 5: 5 is above the field count") << QList<int>{1, 2, 5} << 2 << true;
    QTest::newRow("all on page 1") << QList<int>{1, 1} << 1 << false;
    // The multi-page rule is not simply a count above 1. Here -1 is taken as 0, and 0 beside 1
    // already makes the form multi-page although the count is 1; {1, 1} has the same count and is
    // not.
    QTest::newRow("negative counts as 0") << QList<int>{-1, 1} << 1 << true;
    QTest::newRow("no fields") << QList<int>{} << 0 << false;
}

void TestInspectorMaps::pages()
{
    QFETCH(QList<int>, indexes);
    QFETCH(int, count);
    QFETCH(bool, multiPage);
    QCOMPARE(pageCount(indexes), count);
    QCOMPARE(isMultiPage(indexes), multiPage);
}

void TestInspectorMaps::labels()
{
    // The stored form separates labels with | and quotes those that hold a blank; reading takes
    // the quotes off.
    const QStringList stored = readPageLabels(QStringLiteral("Details|\"More info\""));
    QCOMPARE(stored, (QStringList{"Details", "More info"}));
    // Pages are numbered from 1. Two labels are stored, so page 3 has none and gets the default
    // made from its number.
    QCOMPARE(pageLabel(stored, 3), QStringLiteral("Page 3"));
    // The display differs from the stored form: it joins with commas and fills up to the requested
    // count with default labels, which are quoted for their blank like any other.
    QCOMPARE(pageLabelsDisplay(stored, 3), QStringLiteral("Details,\"More info\",\"Page 3\""));
    QCOMPARE(writePageLabels({"First page", "Second"}), QStringLiteral("\"First page\"|Second"));
    QCOMPARE(writePageLabels({pageLabel({}, 1), pageLabel({}, 2)}), QStringLiteral("\"Page 1\"|\"Page 2\""));
    // Pages beyond the edited ones keep their labels; with no pages shown every label is kept.
    const QStringList three{"a", "b", "c"};
    // The edited labels replace the first ones by position: "x" takes the place of "a", while "b"
    // and "c" stay. Without this, lowering the page count would lose the labels of the higher
    // pages.
    QCOMPARE(mergePageLabels(three, {"x"}), (QStringList{"x", "b", "c"}));
    QCOMPARE(mergePageLabels(three, {}), three);
}

QTEST_MAIN(TestInspectorMaps)
#include "tst_inspectormaps.moc"
