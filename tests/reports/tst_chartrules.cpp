// The chart rules without a window: report kinds and images, the inspector rows per chart type and
// series type, the series dialog's columns, the palette text, the Chart.js option rows, new chart
// names and the drill-down rows, each as a table of cases.

#include "app/appstate.h"
#include "database/pane/objectkinds.h"
#include "reports/chartrules.h"
#include "reports/frmpalette.h"

#include <QTest>

using namespace tavrin;

namespace {

// Each call builds a new AppState and returns its chart types by value, so the result outlives the
// local state. The layout cases therefore depend on what fillFixedLists() puts in: changing a type
// there can change the expected rows below.
ChartTypeRegistry registry()
{
    AppState state;
    state.fillFixedLists();
    return state.chartTypes;
}

// The shown rows in a fixed order, each with the category it sits under.
QString dump(const ChartLayout& layout)
{
    // The order of this list, not that of layout.rows, sets the order of the words in the expected
    // texts. A row name that isn't listed never reaches the output, so a new inspector row needs
    // an entry here before a case can notice it.
    static const QList<std::pair<QString, const char*>> rows{
        {chartrow::Series, "Series"},         {chartrow::SeriesType, "Type"},
        {chartrow::YFieldName, "Value"},      {chartrow::SummaryValue, "Summary"},
        {chartrow::YCaption2, "Title2"},      {chartrow::SeriesColumns, "Fields"},
        {chartrow::SeriesFieldName, "Field"}, {chartrow::SeriesFieldOrder, "Sort"},
        {chartrow::NameField, "Name"},        {chartrow::OpenField, "Open"},
        {chartrow::CloseField, "Close"}};
    QStringList shown;
    for (const auto& [name, label] : rows) {
        const ChartRowPlace place = layout.rows.value(name);
        if (!place.visible)
            continue;
        QString parent = place.parent;
        // The first six characters of the parent's name are cut off, which leaves short forms such
        // as "Value@YAxis". A row with no parent gets its label alone, like the leading "Series"
        // in the multi-series cases.
        shown.append(QString::fromLatin1(label) + (parent.isEmpty() ? QString() : u'@' + parent.mid(6)));
    }
    return shown.join(u' ');
}

} // namespace

// Qt Test pairs the slots by name: it calls layout_data() first, then layout() once per row added
// there. Slots without a _data partner run once. A column's name and type must match the QFETCH
// that reads it, or the test stops at run time.
class TestChartRules : public QObject
{
    Q_OBJECT
private slots:
    void reportKinds_data();
    void reportKinds();
    void layout_data();
    void layout();
    void seriesColumns_data();
    void seriesColumns();
    void palette_data();
    void palette();
    void optionCaptions_data();
    void optionCaptions();
    void optionRows();
    void checkValues();
    void newNames_data();
    void newNames();
    void drillRows();
    void x11Order();
    void colourRowValues_data();
    void colourRowValues();
};

// An error text changes the expected image but not the kind: summary stays 7 while its image goes
// from 69 to 78. The rows that expect 0 and 0 pin down that both texts are matched exactly, case
// included, and that a table ignores its report type.
void TestChartRules::reportKinds_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reportType");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("image");
    QTest::newRow("summary") << "REPORT"
                             << "summary"
                             << "" << 7 << 69;
    QTest::newRow("summary with error") << "REPORT"
                                        << "summary"
                                        << "bad" << 7 << 78;
    QTest::newRow("crosstab") << "REPORT"
                              << "crosstab"
                              << "" << 8 << 103;
    QTest::newRow("crosstab with error") << "REPORT"
                                         << "crosstab"
                                         << "bad" << 8 << 104;
    QTest::newRow("dashboard with error") << "REPORT"
                                          << "dashboard"
                                          << "bad" << 9 << 127;
    QTest::newRow("calendar") << "REPORT"
                              << "calendar"
                              << "" << 10 << 129;
    QTest::newRow("custom") << "REPORT"
                            << "custom"
                            << "" << 5 << 120;
    QTest::newRow("empty report type") << "REPORT"
                                       << ""
                                       << "" << 0 << 0;
    QTest::newRow("other report type") << "REPORT"
                                       << "Summary"
                                       << "" << 0 << 0;
    QTest::newRow("lower-case report") << "report"
                                       << "summary"
                                       << "" << 0 << 0;
    QTest::newRow("table") << "TABLE"
                           << "summary"
                           << "" << 0 << 0;
}

void TestChartRules::reportKinds()
{
    QFETCH(QString, type);
    QFETCH(QString, reportType);
    QFETCH(QString, error);
    QFETCH(int, kind);
    QFETCH(int, image);
    const ObjectFacts facts{type, reportType, error};
    QCOMPARE(GetReportType(facts), kind);
    QCOMPARE(GetReportImageIndex(facts), image);
    // The one expected number drives all five predicates, so a kind of 7 also demands that the
    // other four answer false, and a kind of 0 demands false from every one.
    QCOMPARE(IsSummaryReport(facts), kind == 7);
    QCOMPARE(IsCrosstabReport(facts), kind == 8);
    QCOMPARE(IsDashboardReport(facts), kind == 9);
    QCOMPARE(IsCalendarReport(facts), kind == 10);
    QCOMPARE(IsCustomReport(facts), kind == 5);
    // The position in this list is the kind: 7 is "Summary", 10 is "Calendar" and 0 is the empty
    // name.
    const QStringList names{"",         "Table",       "View",         "Custom View",
                            "Report",   "Custom File", "Linked Table", "Summary",
                            "Crosstab", "Dashboard",   "Calendar"};
    QCOMPARE(objectKindDisplayName(kind), names.at(kind));
    // 11 is one past the last kind, so an out-of-range number has to give an empty name.
    QCOMPARE(objectKindDisplayName(11), QString());
}

// The rows column holds text in the form dump() writes. A series type of 0 means by field and 1
// per field, in the same order as the two item captions. In the forced column, -1 stands for no
// forced series type.
void TestChartRules::layout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("seriesType");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("forced");
    const QStringList both{"Series Field", "Series Per Field"};
    const QStringList perField{"Series Per Field"};
    const QString single = "Value@YAxis Summary@YAxis";
    for (int code : {1001, 1004, 1005, 1002, 1003, 1006})
        QTest::addRow("%d", code) << code << 0 << single << QStringList() << -1;
    // Expects the same rows as 1001 with series type 0, so the series type must have no effect on
    // a single-series chart.
    QTest::newRow("single series ignores series type") << 1001 << 1 << single << QStringList() << -1;
    QTest::newRow("candlestick") << 5099 << 0 << "Name@XAxis Open@YAxis Close@YAxis" << QStringList() << -1;
    const QString byField = "Series Type@Series Value@YAxis Summary@YAxis Field@Series Sort@Series";
    const QString byFields = "Series Type@Series Fields@Series";
    // Each code gives two cases. By field shows one value with its summary plus the field that
    // splits it and its sort order; per field replaces all four with the single Fields row. Both
    // offer the same two items and force nothing.
    for (int code : {2001, 2002, 2003, 2004, 3001, 3003, 3004}) {
        QTest::addRow("%d by field", code) << code << 0 << byField << both << -1;
        QTest::addRow("%d per field", code) << code << 1 << byFields << both << -1;
    }
    // With a series type that is neither 0 nor 1, the Type row and the value rows stay, but
    // neither the Field and Sort rows nor the Fields row appears.
    QTest::newRow("2001 unknown series type")
        << 2001 << 2 << "Series Type@Series Value@YAxis Summary@YAxis" << both << -1;
    // The stored series type is 0, yet the rows are those of per field and 1 comes back as the
    // forced value. The Type row is hidden because there is only one item to choose. The 4021 case
    // passes 1 and still expects 1 back, so forcing is reported even when nothing changes.
    QTest::newRow("4001 forced per field") << 4001 << 0 << "Series Fields@Series" << perField << 1;
    QTest::newRow("4021") << 4021 << 1 << "Series Fields@Series" << perField << 1;
    QTest::newRow("4031 dual Y") << 4031 << 0 << "Series Title2@YAxis Fields@Series" << perField << 1;
}

void TestChartRules::layout()
{
    QFETCH(int, type);
    QFETCH(int, seriesType);
    QFETCH(QString, rows);
    QFETCH(QStringList, items);
    QFETCH(int, forced);
    const ChartLayout result = chartLayout(registry(), type, seriesType);
    QCOMPARE(dump(result), rows);
    QCOMPARE(result.seriesTypeItems, items);
    // The forced type is optional; value_or(-1) turns its absence into a number that fits the int
    // column.
    QCOMPARE(result.forcedSeriesType.value_or(-1), forced);
}

void TestChartRules::seriesColumns_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("yAxis");
    QTest::addColumn<QStringList>("renderAs"); // empty: hidden
    QTest::newRow("4001") << 1 << 4001 << false << QStringList{"Column", "Line", "Area"};
    QTest::newRow("4021") << 1 << 4021 << false << QStringList{"Column", "Line"};
    QTest::newRow("4031") << 1 << 4031 << true << QStringList{"Column", "Line", "Area"};
    QTest::newRow("4092") << 1 << 4092 << true << QStringList();
    QTest::newRow("multi-series") << 0 << 2001 << false << QStringList();
}

void TestChartRules::seriesColumns()
{
    QFETCH(int, mode);
    QFETCH(int, type);
    QFETCH(bool, yAxis);
    QFETCH(QStringList, renderAs);
    // The namespace is needed: inside this class the plain name finds the slot seriesColumns(),
    // which takes no arguments and hides the function under test.
    const SeriesColumns columns = tavrin::seriesColumns(TChartType(mode), type);
    QCOMPARE(columns.yAxisVisible, yAxis);
    // Visibility is derived from the item list, so a hidden column must also come back with no
    // items, as for 4092, which shows the Y axis column only.
    QCOMPARE(columns.renderAsVisible, !renderAs.isEmpty());
    QCOMPARE(columns.renderAsItems, renderAs);
    QCOMPARE(chartModeName(TChartType(mode)) + " Chart",
             mode == 1 ? QString("Multi-Series Combination Chart") : QString("Multi-Series Chart"));
}

// The expected text is what encodePalette() writes: lower case, six digits, with '|' between
// colours. Three digits are doubled, so "#FFF" becomes "#ffffff". On input, blanks and quotes
// separate colours as well as '|'.
void TestChartRules::palette_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colors");
    QTest::newRow("three digits") << "#FFF"
                                  << "#ffffff";
    QTest::newRow("not a colour is left out") << "#FF0000|nope|#00ff00"
                                              << "#ff0000|#00ff00";
    QTest::newRow("blanks and quotes") << "\"#0000FF\" #FF8000"
                                       << "#0000ff|#ff8000";
    QTest::newRow("empty") << ""
                           << "";
    // All sixteen default colours must survive decoding in their order; one that failed to parse
    // would be left out and shorten the result.
    QTest::newRow("default in lower case")
        << QString::fromLatin1(DefaultPalette)
        << "#ff0000|#ff0080|#ff00ff|#8000ff|#ff8000|#ff3d3d|#7affff|#0000ff|#ffff00|#ff7a7a|#3dffff|#0080ff|"
           "#80ff00|#00ff00|#00ff80|#00ffff";
}

void TestChartRules::palette()
{
    QFETCH(QString, text);
    QFETCH(QString, colors);
    QCOMPARE(encodePalette(decodePalette(text)), colors);
}

// The caption loses everything up to the first dot, then the next part too if it equals the
// category in any case: "plugins.title.display" under "Title" becomes "title.display", then
// "display". With no dot nothing is left, and when the category is the whole remainder it is kept,
// so "a.Title" gives "Title".
void TestChartRules::optionCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("caption");
    QTest::newRow("category part dropped") << "plugins.title.display"
                                           << "Title"
                                           << "display";
    QTest::newRow("category in other case") << "plugins.TITLE.font.size"
                                            << "title"
                                            << "font.size";
    QTest::newRow("other category") << "plugins.legend.position"
                                    << "General"
                                    << "legend.position";
    QTest::newRow("no dot") << "responsive"
                            << "General"
                            << "";
    QTest::newRow("category is the whole rest") << "a.Title"
                                                << "Title"
                                                << "Title";
}

void TestChartRules::optionCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, caption);
    QCOMPARE(chartOptionCaption(name, category), caption);
}

void TestChartRules::optionRows()
{
    // Eight options go in and seven rows come out. Dots become underscores in the row name, so the
    // first two both yield "plugins_legend_position"; the first wins and the second is dropped. An
    // empty category becomes "General". The type names are in mixed case on purpose, since they
    // must be matched without regard to it.
    const QList<ChartOptionRow> rows = chartOptionRows({
        {"plugins.legend.position", "INTEGER", "Legend", "top,left,bottom,right", {}, {}},
        {"plugins_legend.position", "STRING", "Legend", "", {}, {}},
        {"a.b_c", "boolean", "", "", {}, {}},
        {"layout.padding", "integer", "Layout", "", 0, 50},
        {"elements.line.tension", "FLOAT", "Layout", "", {}, 1},
        {"color.fill", "Color", "", "", {}, {}},
        {"font.family", "FONT", "", "", {}, {}},
        {"title.text", "STRING", "", "", {}, {}},
    });
    QStringList lines;
    // Each row is flattened to name, attribute, caption, category, kind, items, minimum, maximum
    // and tag. A missing bound is written as "-", which keeps it apart from a real 0 such as the
    // minimum of layout.padding.
    for (const ChartOptionRow& row : rows)
        lines.append(QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                         .arg(row.name, row.attribute, row.caption, row.category)
                         .arg(row.kind)
                         .arg(row.items.join(u','))
                         .arg(row.minimum ? QString::number(*row.minimum) : "-")
                         .arg(row.maximum ? QString::number(*row.maximum) : "-") +
                     QStringLiteral("|%1").arg(row.tag));
    // Comparing the whole list also checks the number of rows and their order. A list of values
    // outranks the type: the INTEGER option with items gets kind 1, while the one without gets 3.
    // The tag is 3 for the two number rows, 1 for the colour and 0 for the rest.
    QCOMPARE(
        lines,
        QStringList({
            "plugins_legend_position|plugins.legend.position|position|Legend|1|top,left,bottom,right|-|-|0",
            "a_b_c|a.b_c|b_c|General|2||-|-|0",
            "layout_padding|layout.padding|padding|Layout|3||0|50|3",
            "elements_line_tension|elements.line.tension|line.tension|Layout|4||-|1|3",
            "color_fill|color.fill|fill|General|5||-|-|1",
            "font_family|font.family|family|General|6||-|-|0",
            "title_text|title.text|text|General|0||-|-|0",
        }));
}

// The result is the text "1" or "0", whether a bool or that same text comes in. Anything else,
// even "True", gives a null value instead of being read as false.
void TestChartRules::checkValues()
{
    QCOMPARE(chartOptionCheckValue(true), QVariant("1"));
    QCOMPARE(chartOptionCheckValue("1"), QVariant("1"));
    QCOMPARE(chartOptionCheckValue(false), QVariant("0"));
    QCOMPARE(chartOptionCheckValue("0"), QVariant("0"));
    QCOMPARE(chartOptionCheckValue("True"), QVariant());
    QCOMPARE(chartOptionCheckValue(QVariant()), QVariant());
}

// The lowest free number is taken, so a gap is filled before the list is extended. Names are
// compared whole and without regard to case: "chart2" blocks Chart2, but "Chart10" doesn't block
// Chart1.
void TestChartRules::newNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << QStringList() << "Chart1";
    QTest::newRow("gap") << QStringList{"Chart1", "Chart3"} << "Chart2";
    QTest::newRow("other case is taken") << QStringList{"Chart1", "chart2"} << "Chart3";
    QTest::newRow("other names") << QStringList{"Sales", "Chart10"} << "Chart1";
}

void TestChartRules::newNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QCOMPARE(newChartName(existing), name);
}

void TestChartRules::drillRows()
{
    // Both lists start with an empty entry, the choice that leaves a cell unset.
    const QStringList sources{"", "A", "B"};
    const QStringList targets{"", "X", "Y", "Z"};
    // Three stored pairs, two eligible fields: the third keeps a row of its own.
    QList<DrillRow> rows = placeDrillPairs(2, sources, targets, {"A", "B", "A"}, {"X", "Y", "Z"});
    QCOMPARE(rows.size(), 3);
    // The two texts run in parallel, joined by "||", so the first source belongs to the first
    // target. "A" appears twice because a source may have more than one target; removing
    // duplicates would shift the later pairs.
    QCOMPARE(drillPairs(rows), std::make_pair(QString("A||B||A"), QString("X||Y||Z")));
    // A source that is no longer eligible and a target the report lacks leave cells empty; those pairs go.
    rows = placeDrillPairs(2, sources, targets, {"C", "B"}, {"X", "Gone"});
    QCOMPARE(rows.size(), 2);
    // The first row keeps its target although its source "C" is gone, so the half that is still
    // valid is not lost on placing. Only drillPairs() leaves such rows out, and here each of the
    // two rows lacks one side.
    QCOMPARE(rows.at(0).target, QString("X"));
    QCOMPARE(drillPairs(rows), std::make_pair(QString(), QString()));
}

void TestChartRules::x11Order()
{
    const QList<X11Colour>& colours = x11Colours();
    QCOMPARE(colours.first().name, QString("AliceBlue"));
    QCOMPARE(colours.last().name, QString("YellowGreen"));
    // Each name is compared with the one before it. The strict "<" also rules out two names that
    // differ only in case, and a failure prints the later name of the pair.
    for (qsizetype i = 1; i < colours.size(); ++i)
        QVERIFY2(colours.at(i - 1).name.compare(colours.at(i).name, Qt::CaseInsensitive) < 0,
                 qPrintable(colours.at(i).name));
    // The index relies on the order checked above: AliceBlue, AntiqueWhite, Aqua. An entry added
    // before Aqua moves it and fails this line.
    QCOMPARE(ColorToHtml(colours.at(2).colour), QString("#00ffff")); // Aqua
}

// Colour numbers keep red in the lowest byte, the reverse of the written form: "#00FF7F" has red
// 00, green FF and blue 7F, which gives 0x7FFF00. A number passes through unchanged, with no swap.
void TestChartRules::colourRowValues_data()
{
    QTest::addColumn<QVariant>("edited");
    QTest::addColumn<QVariant>("colour"); // null: no colour
    QTest::newRow("number") << QVariant(0x123456) << QVariant(0x123456);
    QTest::newRow("X11 name") << QVariant("Red") << QVariant(0x0000FF);
    QTest::newRow("X11 name, any case") << QVariant("navy") << QVariant(0x800000);
    QTest::newRow("#rrggbb") << QVariant("#00FF7F") << QVariant(0x7FFF00);
    QTest::newRow("six digits are hexadecimal") << QVariant("102030") << QVariant(0x302010);
    QTest::newRow("#rgb") << QVariant("#FFF") << QVariant(0xFFFFFF);
    QTest::newRow("Default") << QVariant("Default") << QVariant();
    QTest::newRow("empty") << QVariant("") << QVariant();
    QTest::newRow("null") << QVariant() << QVariant();
    QTest::newRow("no colour") << QVariant("no colour") << QVariant();
    // Eight digits are not a six-digit hexadecimal colour, and decimal text isn't converted,
    // although the same value passed as a number would be accepted.
    QTest::newRow("decimal text") << QVariant("16711680") << QVariant();
}

void TestChartRules::colourRowValues()
{
    QFETCH(QVariant, edited);
    QFETCH(QVariant, colour);
    // No colour has to be a null value rather than 0, because 0 is black.
    QCOMPARE(colourRowValue(edited), colour);
}

// This main creates a QCoreApplication, so the tests run without a display. The .moc include below
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestChartRules)
#include "tst_chartrules.moc"
