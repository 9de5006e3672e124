// The field inspectors' rules as tables of cases: tag kinds and buttons, the order of moved rows,
// operator lists, grouping items, values and codes, FldFilterName, the user-values codec, link types,
// validation rows, the date default rows and the rows of each page.

#include "app/appstate.h"
#include "tablesettings/fieldinspectorrules.h"

#include <QTest>
#include <QTreeWidget>

using namespace tavrin;

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to supply the
// rows for the slot of the same name. A test then runs once per row and reads the columns with
// QFETCH, whose names and types must match those given to addColumn. The rules under test are free
// functions taking plain values, so apart from the tree test no widgets are built.
class TestFieldInspectorRules : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. The validation and page tests read validationCodes and
    // validationNames from m_state, so the lists have to be filled by then.
    void initTestCase() { m_state.fillFixedLists(); }
    void tagKinds_data();
    void tagKinds();
    void tagButtons_data();
    void tagButtons();
    void reverseTreeOrder();
    void operators_data();
    void operators();
    void groupingShown_data();
    void groupingShown();
    void groupingWritten_data();
    void groupingWritten();
    void filterNames_data();
    void filterNames();
    void userValuesRead_data();
    void userValuesRead();
    void userValuesRoundTrip();
    void linkTypes_data();
    void linkTypes();
    void validation_data();
    void validation();
    void reportRows_data();
    void reportRows();
    void editPages_data();
    void editPages();
    void viewPages_data();
    void viewPages();

private:
    AppState m_state;
};

// Kind 1 stands for edit tags, 0 for view tags and 2 for NO. The match ignores case, as "textarea"
// and "Image" show, and an empty tag counts as an edit tag.
void TestFieldInspectorRules::tagKinds_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("kind");
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("edit tag in lower case") << "textarea" << 1;
    QTest::newRow("hidden") << "HIDDEN" << 1;
    QTest::newRow("image") << "Image" << 0;
    QTest::newRow("formatted text") << "FORMATTED TEXT" << 0;
    QTest::newRow("NO") << "NO" << 2;
}

void TestFieldInspectorRules::tagKinds()
{
    QFETCH(QString, tag);
    QFETCH(int, kind);
    QCOMPARE(GetTagKind(tag), kind);
}

void TestFieldInspectorRules::tagButtons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tag");
    // False stands for a field that is not updatable. The last two rows use it to show that no
    // button is then down, whatever the tag.
    QTest::addColumn<bool>("mode");
    QTest::addColumn<QString>("states"); // per button: D down, E enabled, - neither

    // Text Password Radio Checkbox Select TextArea File Hidden
    QTest::newRow("text field, tag TEXT") << 200 << "TEXT" << true << "DE E E E E E E E";
    // File is the seventh caption, so the states have six dashes, then the File button, then a
    // dash for Hidden.
    QTest::newRow("BLOB: only File") << 205 << "FILE" << true << "- - - - - - DE -";
    // The same type as the row above but with an empty tag: File stays enabled, yet nothing marks
    // it as down.
    QTest::newRow("long binary 205 as image") << 205 << "" << true << "- - - - - - E -";
    QTest::newRow("GUID 72 may be File") << 72 << "FILE" << true << "E E E E E E DE E";
    QTest::newRow("integer: no File") << 3 << "SELECT" << true << "E E E E DE E - E";
    // The tag is TEXT, but its button is not down because mode is false. File is enabled here,
    // although the same integer type has it disabled in the row above, where mode is true.
    QTest::newRow("not updatable: nothing down") << 3 << "TEXT" << false << "E E E E E E E E";
    // A binary type loses its File button as well once the field is not updatable, which leaves no
    // button enabled.
    QTest::newRow("not updatable binary") << 128 << "" << false << "- - - - - - - -";
}

// Follows two steps: editTagBarFlags derives the flags from the type, then SetTagButtons turns
// captions, tag and flags into button states. The states are joined in the order returned, so they
// have to come back in caption order to match the expected text.
void TestFieldInspectorRules::tagButtons()
{
    QFETCH(int, type);
    QFETCH(QString, tag);
    QFETCH(bool, mode);
    QFETCH(QString, states);
    const EditTagBarFlags flags = editTagBarFlags(type);
    const QStringList captions{"Text",   "Password", "Radio", "Checkbox",
                               "Select", "TextArea", "File",  "Hidden"};
    QStringList actual;
    for (const TagButtonState& state :
         SetTagButtons(captions, tag, flags.binaryLike, mode && flags.fileCapable, mode)) {
        // The letters are added in the order down, enabled, so a pressed and usable button reads
        // "DE"; the dash replaces an empty text to keep the positions countable.
        QString text = QString(state.down ? "D" : "") + QString(state.enabled ? "E" : "");
        actual.append(text.isEmpty() ? QStringLiteral("-") : text);
    }
    QCOMPARE(actual.join(u' '), states);
}

void TestFieldInspectorRules::reverseTreeOrder()
{
    // The items are created with the tree or another item as parent, which makes the tree their
    // owner; they are deleted with it at the end of the test.
    QTreeWidget tree;
    auto* first = new QTreeWidgetItem(&tree, {"a"});
    auto* second = new QTreeWidgetItem(&tree, {"b"});
    auto* child = new QTreeWidgetItem(second, {"b1"});
    auto* grandChild = new QTreeWidgetItem(child, {"b11"});
    auto* third = new QTreeWidgetItem(&tree, {"c"});
    // A negative result puts the first argument earlier. A child comes before its parent, and the
    // reversed call on the next line, with a deeper descendant, gives the positive sign.
    QCOMPARE(CompareNodesReverseTreeOrder(child, second), -1);
    QCOMPARE(CompareNodesReverseTreeOrder(second, grandChild), 1);
    // Callers can rely on the sign for sorting; the value here is 2, matching top-level positions
    // 0 and 2, so a test for exactly 1 would miss it.
    QCOMPARE(CompareNodesReverseTreeOrder(first, third), 2);
    QCOMPARE(CompareNodesReverseTreeOrder(grandChild, first), -1);
    QList<QTreeWidgetItem*> moved{first, child, third, second};
    // std::sort needs a strict ordering, hence the "< 0": an item compared with itself must not
    // count as smaller.
    std::sort(moved.begin(), moved.end(),
              [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return CompareNodesReverseTreeOrder(a, b) < 0; });
    QStringList order;
    for (QTreeWidgetItem* item : moved)
        order.append(item->text(0));
    // Bottom to top: c is the last top-level item, b1 precedes its parent b, and a comes last.
    QCOMPARE(order, (QStringList{"c", "b1", "b", "a"}));
}

void TestFieldInspectorRules::operators_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("virtualLookup");
    // Only the list for the first operator is spelled out; the test derives the second one from
    // it.
    QTest::addColumn<QStringList>("first");

    const QStringList base{"=", "<>", "IN", "NOT IN"};
    const QStringList comparison{"<", "<=", ">", ">=", "BETWEEN", "NOT BETWEEN"};
    const QStringList text{"LIKE",      "NOT LIKE",     "STARTS WITH", "NOT STARTS WITH",
                           "ENDS WITH", "NOT ENDS WITH"};
    const QStringList empty{"IS EMPTY", "IS NOT EMPTY"};
    const QStringList null{"IS NULL", "IS NOT NULL"};
    QTest::newRow("required VARCHAR")
        << 200 << true << false << QStringList{"USER SELECT"} + base + comparison + text + empty;
    // A field that is not required gains the two NULL operators after the EMPTY ones. The boolean
    // also has neither the comparison nor the text operators.
    QTest::newRow("nullable BOOLEAN")
        << 11 << false << false << QStringList{"USER SELECT"} + base + empty + null;
    // These two rows differ only in virtualLookup: with it on, the integer field is offered the
    // text operators such as LIKE; with it off, they are gone and the rest stays the same.
    QTest::newRow("integer lookup, virtual lookup on")
        << 3 << true << true << QStringList{"USER SELECT"} + base + comparison + text + empty;
    QTest::newRow("integer lookup, virtual lookup off")
        << 3 << true << false << QStringList{"USER SELECT"} + base + comparison + empty;
    // For binary data even "USER SELECT" is missing, so the whole list is empty.
    QTest::newRow("binary") << 205 << false << false << QStringList{};
}

void TestFieldInspectorRules::operators()
{
    QFETCH(int, type);
    QFETCH(bool, required);
    QFETCH(bool, virtualLookup);
    QFETCH(QStringList, first);
    const OperatorLists lists = searchOperators(type, required, virtualLookup);
    QCOMPARE(lists.first, first);
    // The second list is the first without BETWEEN and NOT BETWEEN, in unchanged order. For a list
    // that has neither, such as the boolean one, removeAll changes nothing and both lists must be
    // equal.
    QStringList second = first;
    second.removeAll("BETWEEN");
    second.removeAll("NOT BETWEEN");
    QCOMPARE(lists.second, second);
}

void TestFieldInspectorRules::groupingShown_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("crosstab");
    QTest::addColumn<int>("columnId");
    QTest::addColumn<QString>("groupByType");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("columnDateType");
    QTest::addColumn<QString>("shown"); // "(none)" for no value
    // The size of the choice list for the grouping kind, which does not depend on the stored
    // value: both text rows with "f" expect 6, although only one of them finds a match.
    QTest::addColumn<int>("items");

    QTest::newRow("text f/3") << 200 << false << 0 << "f" << 3 << ""
                              << "3 Initial Letters" << 6;
    // Type "f" is known but no item fits 7 letters, so there is no value at all. An unknown type,
    // as in the next row, falls back to "Normal" instead.
    QTest::newRow("text f/7: no value") << 200 << false << 0 << "f" << 7 << ""
                                        << "(none)" << 6;
    QTest::newRow("text other type") << 200 << false << 0 << "n" << 0 << ""
                                     << "Normal" << 6;
    QTest::newRow("numeric i/250") << 3 << false << 0 << "i" << 250 << ""
                                   << "250s" << 8;
    // "f" belongs to text fields; on a numeric field it is treated as unknown and shows "Normal",
    // and the interval 2 is ignored.
    QTest::newRow("numeric other") << 3 << false << 0 << "f" << 2 << ""
                                   << "Normal" << 8;
    QTest::newRow("summary date min") << 135 << false << 0 << "min" << 0 << ""
                                      << "Minute" << 8;
    QTest::newRow("summary date unknown") << 135 << false << 0 << "x" << 0 << ""
                                          << "Normal" << 8;
    // The date column of a crosstab, column id 1, takes its value from columnDateType and not from
    // groupByType, which is empty here. An unknown code gives no value, unlike the summary date
    // above, which shows "Normal".
    QTest::newRow("crosstab column dt") << 7 << true << 1 << "" << 0 << "dt"
                                        << "Date/Time" << 5;
    QTest::newRow("crosstab column unknown") << 7 << true << 1 << "" << 0 << "w"
                                             << "(none)" << 5;
    // A crosstab date with another column id has no choices, so "y" in both stored properties
    // still shows nothing.
    QTest::newRow("crosstab other date") << 7 << true << 2 << "y" << 0 << "y"
                                         << "(none)" << 0;
}

void TestFieldInspectorRules::groupingShown()
{
    QFETCH(int, type);
    QFETCH(bool, crosstab);
    QFETCH(int, columnId);
    QFETCH(QString, groupByType);
    QFETCH(int, interval);
    QFETCH(QString, columnDateType);
    QFETCH(QString, shown);
    QFETCH(int, items);
    // The kind is worked out once from type, report and column, then used for both the list and
    // the value, so the two cannot disagree about the field's class.
    const GroupingKind kind = groupingKind(type, crosstab, columnId);
    QCOMPARE(groupingItems(kind).size(), items);
    // value_or turns a missing value into "(none)", which keeps it distinct from an empty string.
    QCOMPARE(groupingValue(kind, groupByType, interval, columnDateType).value_or("(none)"), shown);
}

void TestFieldInspectorRules::groupingWritten_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("columnId");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("written");

    // The caption "1000s" is split into the number 1000 and type "i". The order of the pairs is
    // part of the expected text: numeric fields write the interval first, text fields the type
    // first.
    QTest::newRow("numeric 1000s") << 3 << 0 << "1000s"
                                   << "FldGroupByInterval=1000 FldGroupByType=i";
    // "Normal" writes the type alone, so the codes contain no new value for the interval.
    QTest::newRow("numeric Normal") << 3 << 0 << "Normal"
                                    << "FldGroupByType=n";
    QTest::newRow("text 4 letters") << 200 << 0 << "4 Initial Letters"
                                    << "FldGroupByType=f FldGroupByInterval=4";
    QTest::newRow("text Normal") << 129 << 0 << "Normal"
                                 << "FldGroupByType=n";
    // Column id 1 writes FldColumnDateType and leaves FldGroupByType out, the counterpart of the
    // shown value's source for that column.
    QTest::newRow("date column only FldColumnDateType") << 135 << 1 << "Date/Time"
                                                        << "FldColumnDateType=dt";
    QTest::newRow("date other Week") << 7 << 0 << "Week"
                                     << "FldGroupByType=w";
    // An item that is not among the known captions is passed through as its own code, so "Decade"
    // is written unchanged.
    QTest::newRow("date unknown item kept") << 7 << 0 << "Decade"
                                            << "FldGroupByType=Decade";
    QTest::newRow("boolean writes nothing") << 11 << 0 << "Normal"
                                            << "";
}

void TestFieldInspectorRules::groupingWritten()
{
    QFETCH(int, type);
    QFETCH(int, columnId);
    QFETCH(QString, item);
    QFETCH(QString, written);
    QStringList actual;
    // Keeps the order of the values and joins them as "property=value"; an empty collection gives
    // the empty text expected for the boolean row.
    for (const auto& [property, value] : groupingCodes(type, columnId, item).values)
        actual.append(property + u'=' + value.toString());
    QCOMPARE(actual.join(u' '), written);
}

void TestFieldInspectorRules::filterNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("result");

    // The new name is not appended but sorted in: "Relative Days" ends up before the stored
    // "Relative Weeks". Each name keeps its own quotes, with a bare comma between them.
    QTest::newRow("weeks then days") << "\"Relative Weeks\""
                                     << "Relative Days" << true << "\"Relative Days\",\"Relative Weeks\"";
    QTest::newRow("twice keeps one") << "\"Relative Weeks\""
                                     << "Relative Weeks" << true << "\"Relative Weeks\"";
    QTest::newRow("untick a missing name") << "\"Relative Days\""
                                           << "Relative Years" << false << "\"Relative Days\"";
    QTest::newRow("past / future sorts first")
        << "\"Relative Days\""
        << "Past / Future" << true << "\"Past / Future\",\"Relative Days\"";
    // Removing the only name leaves an empty string, not an empty pair of quotes.
    QTest::newRow("remove the last") << "\"Relative Days\""
                                     << "Relative Days" << false << "";
}

void TestFieldInspectorRules::filterNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(bool, add);
    QFETCH(QString, result);
    QCOMPARE(FldFilterName(stored, name, add), result);
    // Checks the result through the reading side too: after adding, the name must be held, and
    // after removing, it must not, including when it was missing from the start.
    QCOMPARE(filterNameHolds(result, name), add);
}

void TestFieldInspectorRules::userValuesRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("rows"); // value=label
    QTest::addColumn<int>("skipped");

    // A bar separates the items and a comma separates value and label, so a comma inside a label
    // is stored as "&#44;" and is decoded only after the split.
    QTest::newRow("two items") << "\"1\",\"One\"|\"2\",\"Two&#44; three\""
                               << QStringList{"1=One", "2=Two, three"} << 0;
    // A line break works like the bar. "\r\n" has to count as one separator, because an empty item
    // between two would end the reading as "||" does.
    QTest::newRow("line breaks") << "\"a\",\"A\"\r\n\"b\",\"B\"\n\"c\",\"C\""
                                 << QStringList{"a=A", "b=B", "c=C"} << 0;
    // The empty item ends the list, so "b" is not read, and it does not count as skipped either.
    QTest::newRow("|| stops") << "\"a\",\"A\"||\"b\",\"B\"" << QStringList{"a=A"} << 0;
    // An item needs exactly two parts. The first has three and the second has one, which makes 2
    // skipped, and reading still goes on to "c".
    QTest::newRow("three parts and one part skipped")
        << "\"a\",\"A\",\"x\"|\"b\"|\"c\",\"C\"" << QStringList{"c=C"} << 2;
    // Spaces stay part of the text, and the quotes are optional, as the second item shows.
    QTest::newRow("only commas separate") << "\"a b\",\"x y\"|c d,e f" << QStringList{"a b=x y", "c d=e f"} << 0;
    QTest::newRow("empty") << "" << QStringList{} << 0;
}

void TestFieldInspectorRules::userValuesRead()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, rows);
    QFETCH(int, skipped);
    const DecodedUserValues decoded = decodeUserValues(stored);
    QStringList actual;
    for (const auto& [value, label] : decoded.rows)
        actual.append(value + u'=' + label);
    QCOMPARE(actual, rows);
    QCOMPARE(decoded.skipped, skipped);
}

void TestFieldInspectorRules::userValuesRoundTrip()
{
    // The third and fourth pairs hold the characters that would break the format: the bar, the
    // equals sign and the quote.
    const QList<UserValue> rows{{"1", "One"}, {"2", "Two, three"}, {"a|b", "x=y"}, {"q\"q", "say \"hi\""}};
    const QString stored = encodeUserValues(rows);
    // The start and the end are checked separately and together cover the whole text. Bar, comma
    // and equals sign become numeric entities, while a quote is doubled inside the quotes.
    QVERIFY(stored.startsWith("\"1\",\"One\"|\"2\",\"Two&#44; three\"|\"a&#124;b\",\"x&#61;y\"|"));
    QVERIFY(stored.endsWith("\"q\"\"q\",\"say \"\"hi\"\"\""));
    QCOMPARE(decodeUserValues(stored).rows, rows);
    // Positions count from 1, one for each decoded item.
    QCOMPARE(decodeUserValues(stored).position, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(encodeUserValues({}), QString());
}

void TestFieldInspectorRules::linkTypes_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("link");
    QTest::addColumn<bool>("compatible");
    // An integer and a text type do not fit in either direction; the third row repeats this pair
    // with the sides swapped. Types of one family, such as 20 with 3 or 129 with 202, do fit
    // without being equal.
    QTest::newRow("INTEGER field, VARCHAR link") << 3 << 200 << false;
    QTest::newRow("BIGINT field, INTEGER link") << 20 << 3 << true;
    QTest::newRow("VARCHAR field, INTEGER link") << 200 << 3 << false;
    QTest::newRow("CHAR and WVARCHAR") << 129 << 202 << true;
    QTest::newRow("same date") << 135 << 135 << true;
    // Date and time types are not one family here: 135 fits itself but not 145.
    QTest::newRow("date and time") << 135 << 145 << false;
}

void TestFieldInspectorRules::linkTypes()
{
    QFETCH(int, field);
    QFETCH(int, link);
    QFETCH(bool, compatible);
    QCOMPARE(linkTypesCompatible(field, link), compatible);
}

void TestFieldInspectorRules::validation_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("validate");
    QTest::addColumn<QString>("rows"); // V validate, M min/max, A arguments

    QTest::newRow("text RANGE") << "TEXT"
                                << "RANGE"
                                << "VM";
    QTest::newRow("text REGEX") << "TEXT"
                                << "REGEX"
                                << "VA";
    // The code is compared with its case, so "range" is taken for the name of a custom function
    // and gets the arguments row instead of the minimum and maximum.
    QTest::newRow("text range in lower case is custom") << "TEXT"
                                                        << "range"
                                                        << "VA";
    QTest::newRow("password custom function") << "PASSWORD"
                                              << "MyCheck"
                                              << "VA";
    QTest::newRow("text none") << "TEXT"
                               << ""
                               << "V";
    // For radio the tag decides before the code does: even RANGE shows none of the three rows. The
    // File row shows the same for a custom name.
    QTest::newRow("radio RANGE hides all") << "RADIO"
                                           << "RANGE"
                                           << "";
    QTest::newRow("file custom hides all") << "FILE"
                                           << "MyCheck"
                                           << "";
}

void TestFieldInspectorRules::validation()
{
    QFETCH(QString, tag);
    QFETCH(QString, validate);
    QFETCH(QString, rows);
    // Starts from the stored code, such as "RANGE", whereas the relayout check below starts from
    // the caption shown in the row, such as "Range".
    const ValidationRows shown = validationRows(tag, validate, m_state.validationCodes);
    QCOMPARE(QString(shown.validate ? "V" : "") + (shown.minMax ? "M" : "") + (shown.arguments ? "A" : ""),
             rows);

    // After a change of the row: Range, Regular Expression and a typed name.
    const auto relayout = [this](const QString& value) {
        const bool found = validationEntryByCaption(m_state.validationNames, value) >= 0;
        const ValidationRows after = validationRelayout(value, found);
        return QString(after.minMax ? "M" : "") + (after.arguments ? "A" : "");
    };
    QCOMPARE(relayout("Range"), QString("M"));
    QCOMPARE(relayout("Regular Expression"), QString("A"));
    // "MyCheck" is not among the captions, so it counts as a custom function and needs arguments.
    // "Email" is found and needs neither arguments nor limits, so both rows are hidden.
    QCOMPARE(relayout("MyCheck"), QString("A"));
    QCOMPARE(relayout("Email"), QString());
}

void TestFieldInspectorRules::reportRows_data()
{
    QTest::addColumn<bool>("crosstab");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("search");
    QTest::addColumn<bool>("crosstabField");
    QTest::addColumn<QString>("dateSearch");
    // Nine fixed positions, with a dash for a hidden row. "CGSRIy-md" means that the five setting
    // rows are shown, and of the default rows year, month and day but not quarter.
    QTest::addColumn<QString>(
        "rows"); // C category G grouping S delimiter R relative I interval, then y q m d

    QTest::newRow("searchable date, Day") << false << "Text" << 135 << true << false << "Day"
                                          << "CGSRIy-md";
    // The interval picks the default rows: Quarter needs year and quarter, Month needs year and
    // month, and an empty interval needs none while its own row stays visible.
    QTest::newRow("searchable date, Quarter") << false << "Text" << 135 << true << false << "Quarter"
                                              << "CGSRIyq--";
    QTest::newRow("searchable date, no interval") << false << "Text" << 135 << true << false << ""
                                                  << "CGSRI----";
    QTest::newRow("text field: no date rows") << false << "Select" << 200 << true << false << "Day"
                                              << "CGS------";
    // In a crosstab report a searchable date gets the relative and interval rows only if it is one
    // of the crosstab's fields; the next row differs in that flag and shows them.
    QTest::newRow("crosstab date not in the crosstab") << true << "Text" << 7 << true << false << "Day"
                                                       << "CGS------";
    QTest::newRow("crosstab date in it") << true << "Text" << 7 << true << true << "Month"
                                         << "CGSRIy-m-";
    QTest::newRow("page File hides") << false << "File" << 135 << true << false << "Day"
                                     << "---------";
    // Without search the delimiter row disappears along with the date rows, leaving category and
    // grouping.
    QTest::newRow("date not searchable") << false << "Text" << 135 << false << false << "Day"
                                         << "CG-------";
}

void TestFieldInspectorRules::reportRows()
{
    QFETCH(bool, crosstab);
    QFETCH(QString, caption);
    QFETCH(int, type);
    QFETCH(bool, search);
    QFETCH(bool, crosstabField);
    QFETCH(QString, dateSearch);
    QFETCH(QString, rows);
    ReportRowFacts facts;
    // The two report flags are set as opposites, so a row describes either a summary or a
    // crosstab.
    facts.summary = !crosstab;
    facts.crosstab = crosstab;
    facts.downCaption = caption;
    facts.type = type;
    // Grouping is fixed at 1 for these cases, so the rows do not cover a field without grouping.
    facts.groupBy = 1;
    facts.search = search;
    facts.crosstabField = crosstabField;
    const ReportRowsPlan plan = reportSettingsRows(facts, dateSearch);
    const auto flag = [](bool on, char letter) { return on ? QString(QChar(letter)) : QStringLiteral("-"); };
    const QString actual = flag(plan.category, 'C') + flag(plan.grouping, 'G') + flag(plan.delimiter, 'S') +
                           flag(plan.relative, 'R') + flag(plan.dateInterval, 'I') +
                           flag(plan.defaults.year, 'y') + flag(plan.defaults.quarter, 'q') +
                           flag(plan.defaults.month, 'm') + flag(plan.defaults.day, 'd');
    QCOMPARE(actual, rows);
    // The close-up of the interval row follows the same rule.
    if (plan.dateInterval) {
        // Recomputes the default rows from the interval alone, as happens when its list closes,
        // and compares year and day with the full plan. Both have to agree, or the rows would jump
        // after a selection.
        const DateDefaultRows closeUp = dateDefaultRows(true, dateSearch);
        QCOMPARE(closeUp.year, plan.defaults.year);
        QCOMPARE(closeUp.day, plan.defaults.day);
    }
}

void TestFieldInspectorRules::editPages_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("validate");
    // The present and absent lists are samples, not the full page: a row named in neither list is
    // not checked.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("panel"); // with FldSelectType "Values"

    // Differs from the next case only in the type: multiple selection is offered for the text
    // field, not for the numeric one.
    QTest::newRow("Select of a numeric field")
        << "Select" << 3 << "" << QStringList{"vgrSelectSearch", "vgrLinkTable"}
        << QStringList{"vgrSelectMulti", "vgrValidate", "vgrDropdownWidth"} << "Values";
    QTest::newRow("Select of a text field")
        << "Select" << 200 << "" << QStringList{"vgrSelectMulti"} << QStringList{} << "Values";
    QTest::newRow("File of a BLOB") << "File" << 205 << "" << QStringList{"vgrFileNameFld", "vgrErrorMsg"}
                                    << QStringList{"vgrFileUploadMultiple", "vgrCheckDuplicate"} << "Hidden";
    // RANGE brings the minimum and maximum rows in place of the server arguments row, the same
    // choice as in the validation cases.
    QTest::newRow("Text with RANGE") << "Text" << 200 << "RANGE"
                                     << QStringList{"vgrValidate", "vgrMin", "vgrMax", "vgrForceSelection"}
                                     << QStringList{"vgrServerValidateArgs", "vgrRepeatColumns"} << "Values";
    QTest::newRow("Hidden: no validation") << "Hidden" << 200 << "RANGE" << QStringList{"vgrHiddenValue"}
                                           << QStringList{"vgrValidation", "vgrErrorMsg"} << "Hidden";
    // The radio page keeps its own layout rows but drops validation despite RANGE, in line with
    // the validation cases.
    QTest::newRow("Radio with RANGE")
        << "Radio" << 3 << "RANGE" << QStringList{"vgrRepeatColumns", "vgrDropdown"}
        << QStringList{"vgrValidate", "vgrMin"} << "Values";
    QTest::newRow("no tag") << "" << 200 << "" << QStringList{} << QStringList{"vgrValidation"} << "Hidden";
}

void TestFieldInspectorRules::editPages()
{
    QFETCH(QString, caption);
    QFETCH(int, type);
    QFETCH(QString, validate);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, panel);
    EditTagFieldFacts facts;
    facts.type = type;
    facts.validate = validate;
    const QStringList rows = editTagPageRows(caption, facts, m_state.validationCodes);
    for (const QString& row : present)
        QVERIFY2(rows.contains(row), qPrintable(row));
    for (const QString& row : absent)
        QVERIFY2(!rows.contains(row), qPrintable(row));
    // The panel depends on the caption and FldSelectType together. Select, Text and Radio show
    // "Values"; the Hidden tag does so only for "Table", and Password for neither of the two.
    QCOMPARE(editTagPanel(caption, "Values"), panel);
    QCOMPARE(editTagPanel("Hidden", "Table"), QString("Table"));
    QCOMPARE(editTagPanel("Password", "Table"), QString("Hidden"));
}

void TestFieldInspectorRules::viewPages_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("None") << "Formatted Text"
                          << "None" << 200 << "TEXT" << QStringList{"vgrFormat", "vgrTooltipWidth"}
                          << QStringList{"vgrStringFunc", "vgrDTNamedFormat", "vgrFormatPattern", "vgrWidth"};
    // The format is compared with its case, so "date/time" gets none of the date rows that
    // "Date/Time" gets in the next case, although the type is the same.
    QTest::newRow("date/time in another case") << "Formatted Text"
                                               << "date/time" << 135 << "TEXT" << QStringList{}
                                               << QStringList{"vgrDTNamedFormat", "vgrFormatPattern"};
    QTest::newRow("Date/Time") << "Formatted Text"
                               << "Date/Time" << 135 << "TEXT"
                               << QStringList{"vgrDTNamedFormat", "vgrFormatPattern"}
                               << QStringList{"vgrStringFunc"};
    // The tag, unlike the format, is matched without regard to case. A text field edited as a text
    // area gets the line-break row, but the maximum length appears only for the memo type in the
    // next case.
    QTest::newRow("TEXTAREA text") << "Formatted Text"
                                   << "None" << 200 << "textarea" << QStringList{"vgrMemoReplaceCrLf"}
                                   << QStringList{"vgrMemoMaxLength"};
    QTest::newRow("memo") << "Formatted Text"
                          << "String" << 201 << "TEXT"
                          << QStringList{"vgrMemoReplaceCrLf", "vgrMemoMaxLength", "vgrStringFunc"}
                          << QStringList{};
    // The Image page is a separate set: it has the size and link rows and lacks the format rows,
    // even though a format is passed.
    QTest::newRow("Image") << "Image"
                           << "None" << 205 << "FILE"
                           << QStringList{"vgrImage", "vgrWidth", "vgrAlt", "vgrViewResizeImage",
                                          "vgrHrefFld"}
                           << QStringList{"vgrFormat", "vgrBold"};
}

void TestFieldInspectorRules::viewPages()
{
    QFETCH(QString, caption);
    QFETCH(QString, format);
    QFETCH(int, type);
    QFETCH(QString, tag);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const QStringList rows = viewTagPageRows(caption, format, type, tag);
    for (const QString& row : present)
        QVERIFY2(rows.contains(row), qPrintable(row));
    for (const QString& row : absent)
        QVERIFY2(!rows.contains(row), qPrintable(row));
}

// The generated main creates the application object that the QTreeWidget test needs. The moc file
// has to be included below because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_MAIN(TestFieldInspectorRules)
#include "tst_fieldinspectorrules.moc"
