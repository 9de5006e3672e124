/*
 * Works out the chart page's decisions from plain values, so the functions neither open a dialog
 * nor change a report. A chart type and series type become a map of row places, and a dialog mode
 * and chart type become column settings, which a caller can then apply. Stored text goes both
 * ways: the palette is decoded to colours and encoded again, and stored drill-down pairs are
 * spread over grid rows and later joined from them. Option rows are derived from manifest
 * attributes, with the category settled before the caption that depends on it. The X11 colour list
 * is built on first use and kept.
 */
#include "chartrules.h"

#include <QVariant>

namespace tavrin {

namespace {

// Records one row's place, replacing an earlier entry for the same row. A hidden row drops the
// parent it was given, so callers can pass the category unconditionally and a hidden row still
// stays where it is.
void place(ChartLayout& layout, const QString& row, bool visible, const QString& parent = {})
{
    layout.rows[row] = ChartRowPlace{visible, visible ? parent : QString()};
}

// The four price rows are shown or hidden together. Both branches of chartLayout call this, so the
// layout has an entry for them whatever the chart type.
void placeCandlestickRows(ChartLayout& layout, bool visible)
{
    for (const QString& row :
         {chartrow::OpenField, chartrow::HighField, chartrow::LowField, chartrow::CloseField})
        place(layout, row, visible, chartrow::YAxis);
}

} // namespace

// Every path places the same set of rows, hidden ones included, so a row shown for the previous
// chart type cannot linger when the new layout is applied. A row added to one branch needs an
// entry in the other as well.
ChartLayout chartLayout(const ChartTypeRegistry& types, int chartType, int seriesType)
{
    ChartLayout layout;
    const bool multiSeries = types.multiSeriesTypes().contains(chartType);
    const bool candlestick = chartType == CandlestickChartType;
    // Single-series types ignore seriesType and return early, leaving seriesTypeItems empty and
    // forcedSeriesType unset. A candlestick is told apart only inside this branch: it swaps the
    // value field and summary rows for the name field and the four price rows.
    if (!multiSeries) {
        place(layout, chartrow::Series, false);
        place(layout, chartrow::SeriesType, false);
        place(layout, chartrow::YCaption2, false);
        place(layout, chartrow::NameField, candlestick, chartrow::XAxis);
        placeCandlestickRows(layout, candlestick);
        // The series type does not apply: the value rows stay unless the chart is a candlestick.
        place(layout, chartrow::YFieldName, !candlestick, chartrow::YAxis);
        place(layout, chartrow::SummaryValue, !candlestick, chartrow::YAxis);
        place(layout, chartrow::SeriesColumns, false);
        place(layout, chartrow::SeriesFieldName, false);
        place(layout, chartrow::SeriesFieldOrder, false);
        return layout;
    }
    const bool combination = types.combinationTypes().contains(chartType);
    place(layout, chartrow::Series, true);
    // A combination chart works only per field, so the choice is forced to 1. The caller learns of
    // it through forcedSeriesType, while the local seriesType is overwritten too because the row
    // rules below read it.
    if (combination) {
        layout.seriesTypeItems = QStringList{SeriesPerFieldText};
        layout.forcedSeriesType = 1;
        seriesType = 1;
    } else {
        layout.seriesTypeItems = QStringList{SeriesFieldText, SeriesPerFieldText};
    }
    // The series type row appears only when there is a real choice. A combination chart offers one
    // item, so its row is hidden.
    place(layout, chartrow::SeriesType, layout.seriesTypeItems.size() == 2, chartrow::Series);
    place(layout, chartrow::YCaption2, types.dualAxisTypes().contains(chartType), chartrow::YAxis);
    place(layout, chartrow::NameField, false);
    placeCandlestickRows(layout, false);
    // The two flags are not opposites. With a series type other than 0 or 1, such as -1 for no
    // choice, both are false: the value field and summary rows show, but the column list and the
    // series field rows stay hidden.
    const bool perField = seriesType == 1;
    const bool byField = seriesType == 0;
    place(layout, chartrow::YFieldName, !perField, chartrow::YAxis);
    place(layout, chartrow::SummaryValue, !perField, chartrow::YAxis);
    place(layout, chartrow::SeriesColumns, perField, chartrow::Series);
    place(layout, chartrow::SeriesFieldName, byField, chartrow::Series);
    place(layout, chartrow::SeriesFieldOrder, byField, chartrow::Series);
    return layout;
}

QString chartModeName(TChartType mode)
{
    // A value outside the three enumerators matches no case and gives an empty string.
    switch (mode) {
    case TChartType::ctMultiSeries:
        return QStringLiteral("Multi-Series");
    case TChartType::ctCombination:
        return QStringLiteral("Multi-Series Combination");
    case TChartType::ctCandlestick:
        return QStringLiteral("Candlestick");
    }
    return {};
}

SeriesColumns seriesColumns(TChartType mode, int chartType)
{
    // Outside combination mode both columns stay hidden and the item list stays empty, whatever
    // the chart type. In combination mode, 4031 gets the axis column and all three render choices,
    // 4001 gets the three choices without the axis column, and 4092 gets the axis column alone.
    SeriesColumns columns;
    const bool combination = mode == TChartType::ctCombination;
    columns.yAxisVisible = combination && QList<int>{4031, 4131, 4141, 4092}.contains(chartType);
    columns.renderAsVisible = combination && chartType != 4092;
    if (columns.renderAsVisible) {
        columns.renderAsItems = {QStringLiteral("Column"), QStringLiteral("Line")};
        if (QList<int>{4001, 4101, 4031}.contains(chartType))
            columns.renderAsItems.append(QStringLiteral("Area"));
    }
    return columns;
}

// Sixteen colours in the same "|" form that decodePalette reads. The extern declaration in the
// header gives this constant external linkage; without it, a const at namespace scope would be
// private to this source file.
const char* const DefaultPalette = "#FF0000|#FF0080|#FF00FF|#8000FF|#FF8000|#FF3D3D|#7AFFFF|#0000FF|#FFFF00|"
                                   "#FF7A7A|#3DFFFF|#0080FF|#80FF00|#00FF00|#00FF80|#00FFFF";

// Splits the text in one pass, then converts the items to colours. Quotes are dropped from the
// result, and inside them "|" and blanks are ordinary characters. An unclosed quote makes the rest
// of the text one item.
QList<TColor> decodePalette(const QString& text)
{
    // Items end at "|" or a blank; double quotes group.
    QStringList items;
    QString item;
    bool quoted = false;
    // Remembers that a quote was seen, so a quoted empty item still counts as an item, while a run
    // of separators yields none. In "#FF0000| #00FF00" the blank after the bar finds nothing
    // started, and the result is two items, not three.
    bool started = false;
    for (const QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
            started = true;
        } else if (!quoted && (c == u'|' || c.isSpace())) {
            if (started || !item.isEmpty())
                items.append(item);
            item.clear();
            started = false;
        } else {
            item.append(c);
        }
    }
    // The last item has no separator after it, so it is added here.
    if (started || !item.isEmpty())
        items.append(item);
    QList<TColor> colours;
    for (const QString& entry : items) {
        const TColor colour = HexToColor(entry);
        // An item that does not read as a colour would come back as white; it is not a colour of the palette.
        if (colour != clNone)
            colours.append(colour);
    }
    return colours;
}

// The bar is the only separator written, and decodePalette accepts it. An empty list gives an
// empty string.
QString encodePalette(const QList<TColor>& colours)
{
    QStringList items;
    for (const TColor colour : colours)
        items.append(ColorToHtml(colour).toLower());
    return items.join(u'|');
}

// With "options.scales.x.display" and category "Scale", the first cut leaves "scales.x.display";
// that starts with the category, so the second cut gives "x.display". The test is on a prefix,
// which is why the plural matches.
QString chartOptionCaption(const QString& name, const QString& category)
{
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return {};
    const QString rest = name.mid(dot + 1);
    if (!category.isEmpty() && rest.startsWith(category, Qt::CaseInsensitive)) {
        // When the remainder has no further dot, as in "options.legend" with category "Legend",
        // nothing would be left after a second cut, so "legend" is kept whole.
        const qsizetype second = rest.indexOf(u'.');
        if (second >= 0)
            return rest.mid(second + 1);
    }
    return rest;
}

QList<ChartOptionRow> chartOptionRows(const QList<ChartOptionAttribute>& attributes)
{
    QList<ChartOptionRow> rows;
    QStringList names;
    for (qsizetype index = 0; index < attributes.size(); ++index) {
        const ChartOptionAttribute& attribute = attributes.at(index);
        ChartOptionRow row;
        // The index counts manifest attributes, not rows. A skipped duplicate still uses up its
        // number, so after one the index runs ahead of the row's position in the result.
        row.index = int(index);
        row.attribute = attribute.name;
        // Copied first because replace works in place. Since dots become underscores, "a.b" and
        // "A_b" give names that clash in the check below, and only the first gets a row.
        row.name = QString(attribute.name).replace(u'.', u'_');
        if (names.contains(row.name, Qt::CaseInsensitive))
            continue;
        names.append(row.name);
        // Must be set before the caption, which is shortened against the final category, "General"
        // included.
        row.category = attribute.category.isEmpty() ? QStringLiteral("General") : attribute.category;
        row.caption = chartOptionCaption(attribute.name, row.category);
        const QString type = attribute.type.toUpper();
        // A list of choices wins over the declared type, so an INTEGER attribute with options
        // becomes a choice row without limits. The list is split at commas only; blanks around an
        // item are kept.
        if (!attribute.option.isEmpty()) {
            row.kind = ChartOptionRow::Options;
            row.items = attribute.option.split(u',');
        } else if (type == QLatin1String("BOOLEAN")) {
            row.kind = ChartOptionRow::Boolean;
        } else if (type == QLatin1String("INTEGER") || type == QLatin1String("DOUBLE") ||
                   type == QLatin1String("FLOAT")) {
            // Only numeric rows carry the limits, and either limit may be absent. A type that
            // matches none of these branches leaves the row as Text with tag 0.
            row.kind = type == QLatin1String("INTEGER") ? ChartOptionRow::Integer : ChartOptionRow::Float;
            row.minimum = attribute.min;
            row.maximum = attribute.max;
            row.tag = 3;
        } else if (type == QLatin1String("COLOR")) {
            row.kind = ChartOptionRow::Colour;
            row.tag = 1;
        } else if (type == QLatin1String("FONT")) {
            row.kind = ChartOptionRow::Font;
        }
        rows.append(row);
    }
    return rows;
}

// A Bool is tested by its type because its text is "true" or "false", not a digit. The number 1
// and the text "1" both match through toString; anything else, the text "true" included, gives a
// null value.
QVariant chartOptionCheckValue(const QVariant& stored)
{
    const QString text = stored.toString();
    if ((stored.typeId() == QMetaType::Bool && stored.toBool()) || text == QLatin1String("1"))
        return QStringLiteral("1");
    if ((stored.typeId() == QMetaType::Bool && !stored.toBool()) || text == QLatin1String("0"))
        return QStringLiteral("0");
    return {};
}

const QList<X11Colour>& x11Colours()
{
    // Name and 0xRRGGBB, in alphabetical order as the list is published.
    static const struct
    {
        const char* name;
        // These are the X11 values, which differ from the web colours of the same name for Gray,
        // Green, Maroon and Purple.
        unsigned rgb;
    } table[] = {
        {"AliceBlue", 0xF0F8FF},
        {"AntiqueWhite", 0xFAEBD7},
        {"Aqua", 0x00FFFF},
        {"Aquamarine", 0x7FFFD4},
        {"Azure", 0xF0FFFF},
        {"Beige", 0xF5F5DC},
        {"Bisque", 0xFFE4C4},
        {"Black", 0x000000},
        {"BlanchedAlmond", 0xFFEBCD},
        {"Blue", 0x0000FF},
        {"BlueViolet", 0x8A2BE2},
        {"Brown", 0xA52A2A},
        {"BurlyWood", 0xDEB887},
        {"CadetBlue", 0x5F9EA0},
        {"Chartreuse", 0x7FFF00},
        {"Chocolate", 0xD2691E},
        {"Coral", 0xFF7F50},
        {"CornflowerBlue", 0x6495ED},
        {"Cornsilk", 0xFFF8DC},
        {"Crimson", 0xDC143C},
        {"Cyan", 0x00FFFF},
        {"DarkBlue", 0x00008B},
        {"DarkCyan", 0x008B8B},
        {"DarkGoldenrod", 0xB8860B},
        {"DarkGray", 0xA9A9A9},
        {"DarkGreen", 0x006400},
        {"DarkKhaki", 0xBDB76B},
        {"DarkMagenta", 0x8B008B},
        {"DarkOliveGreen", 0x556B2F},
        {"DarkOrange", 0xFF8C00},
        {"DarkOrchid", 0x9932CC},
        {"DarkRed", 0x8B0000},
        {"DarkSalmon", 0xE9967A},
        {"DarkSeaGreen", 0x8FBC8F},
        {"DarkSlateBlue", 0x483D8B},
        {"DarkSlateGray", 0x2F4F4F},
        {"DarkTurquoise", 0x00CED1},
        {"DarkViolet", 0x9400D3},
        {"DeepPink", 0xFF1493},
        {"DeepSkyBlue", 0x00BFFF},
        {"DimGray", 0x696969},
        {"DodgerBlue", 0x1E90FF},
        {"FireBrick", 0xB22222},
        {"FloralWhite", 0xFFFAF0},
        {"ForestGreen", 0x228B22},
        {"Fuchsia", 0xFF00FF},
        {"Gainsboro", 0xDCDCDC},
        {"GhostWhite", 0xF8F8FF},
        {"Gold", 0xFFD700},
        {"Goldenrod", 0xDAA520},
        {"Gray", 0xBEBEBE},
        {"Green", 0x00FF00},
        {"GreenYellow", 0xADFF2F},
        {"Honeydew", 0xF0FFF0},
        {"HotPink", 0xFF69B4},
        {"IndianRed", 0xCD5C5C},
        {"Indigo", 0x4B0082},
        {"Ivory", 0xFFFFF0},
        {"Khaki", 0xF0E68C},
        {"Lavender", 0xE6E6FA},
        {"LavenderBlush", 0xFFF0F5},
        {"LawnGreen", 0x7CFC00},
        {"LemonChiffon", 0xFFFACD},
        {"LightBlue", 0xADD8E6},
        {"LightCoral", 0xF08080},
        {"LightCyan", 0xE0FFFF},
        {"LightGoldenrodYellow", 0xFAFAD2},
        {"LightGray", 0xD3D3D3},
        {"LightGreen", 0x90EE90},
        {"LightPink", 0xFFB6C1},
        {"LightSalmon", 0xFFA07A},
        {"LightSeaGreen", 0x20B2AA},
        {"LightSkyBlue", 0x87CEFA},
        {"LightSlateGray", 0x778899},
        {"LightSteelBlue", 0xB0C4DE},
        {"LightYellow", 0xFFFFE0},
        {"Lime", 0x00FF00},
        {"LimeGreen", 0x32CD32},
        {"Linen", 0xFAF0E6},
        {"Magenta", 0xFF00FF},
        {"Maroon", 0xB03060},
        {"MediumAquamarine", 0x66CDAA},
        {"MediumBlue", 0x0000CD},
        {"MediumOrchid", 0xBA55D3},
        {"MediumPurple", 0x9370DB},
        {"MediumSeaGreen", 0x3CB371},
        {"MediumSlateBlue", 0x7B68EE},
        {"MediumSpringGreen", 0x00FA9A},
        {"MediumTurquoise", 0x48D1CC},
        {"MediumVioletRed", 0xC71585},
        {"MidnightBlue", 0x191970},
        {"MintCream", 0xF5FFFA},
        {"MistyRose", 0xFFE4E1},
        {"Moccasin", 0xFFE4B5},
        {"NavajoWhite", 0xFFDEAD},
        {"Navy", 0x000080},
        {"OldLace", 0xFDF5E6},
        {"Olive", 0x808000},
        {"OliveDrab", 0x6B8E23},
        {"Orange", 0xFFA500},
        {"OrangeRed", 0xFF4500},
        {"Orchid", 0xDA70D6},
        {"PaleGoldenrod", 0xEEE8AA},
        {"PaleGreen", 0x98FB98},
        {"PaleTurquoise", 0xAFEEEE},
        {"PaleVioletRed", 0xDB7093},
        {"PapayaWhip", 0xFFEFD5},
        {"PeachPuff", 0xFFDAB9},
        {"Peru", 0xCD853F},
        {"Pink", 0xFFC0CB},
        {"Plum", 0xDDA0DD},
        {"PowderBlue", 0xB0E0E6},
        {"Purple", 0xA020F0},
        {"RebeccaPurple", 0x663399},
        {"Red", 0xFF0000},
        {"RosyBrown", 0xBC8F8F},
        {"RoyalBlue", 0x4169E1},
        {"SaddleBrown", 0x8B4513},
        {"Salmon", 0xFA8072},
        {"SandyBrown", 0xF4A460},
        {"SeaGreen", 0x2E8B57},
        {"Seashell", 0xFFF5EE},
        {"Sienna", 0xA0522D},
        {"Silver", 0xC0C0C0},
        {"SkyBlue", 0x87CEEB},
        {"SlateBlue", 0x6A5ACD},
        {"SlateGray", 0x708090},
        {"Snow", 0xFFFAFA},
        {"SpringGreen", 0x00FF7F},
        {"SteelBlue", 0x4682B4},
        {"Tan", 0xD2B48C},
        {"Teal", 0x008080},
        {"Thistle", 0xD8BFD8},
        {"Tomato", 0xFF6347},
        {"Turquoise", 0x40E0D0},
        {"Violet", 0xEE82EE},
        {"Wheat", 0xF5DEB3},
        {"White", 0xFFFFFF},
        {"WhiteSmoke", 0xF5F5F5},
        {"Yellow", 0xFFFF00},
        {"YellowGreen", 0x9ACD32},
    };
    // Built once on the first call, which C++ makes thread-safe, and returned by reference, so
    // that reference stays valid until the program's statics are destroyed. Orange, 0xFFA500, is
    // stored as 0x00A5FF: red and blue change places and green stays.
    static const QList<X11Colour> colours = [] {
        QList<X11Colour> list;
        for (const auto& entry : table) {
            // Window-system order: blue, green, red from the high byte down.
            const TColor colour =
                TColor(((entry.rgb & 0xFF) << 16) | (entry.rgb & 0xFF00) | (entry.rgb >> 16));
            list.append({QString::fromLatin1(entry.name), colour});
        }
        return list;
    }();
    return colours;
}

// Gaps are reused: with "CHART1" and "Chart3" present the result is "Chart2". The loop ends
// because a finite list cannot hold every number.
QString newChartName(const QStringList& existing)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Chart") + QString::number(n);
        // The engine refuses a name held in any letter case.
        if (!existing.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

// Source and target are checked separately, each against its own list and with exact case. A
// stored name that is no longer listed leaves its half of the row empty while the other half is
// still shown. eligibleRows must not be negative.
QList<DrillRow> placeDrillPairs(int eligibleRows, const QStringList& sourceList,
                                const QStringList& targetList, const QStringList& storedSources,
                                const QStringList& storedTargets)
{
    QList<DrillRow> rows(eligibleRows);
    // The longer stored list decides, so lists of unequal length cannot index past the end. With 2
    // eligible rows, 3 sources and 1 target there are 3 rows, and the last two have no target.
    const qsizetype stored = std::max(storedSources.size(), storedTargets.size());
    if (stored > rows.size())
        rows.resize(stored);
    for (qsizetype i = 0; i < storedSources.size(); ++i)
        if (sourceList.contains(storedSources.at(i)))
            rows[i].source = storedSources.at(i);
    for (qsizetype i = 0; i < storedTargets.size(); ++i)
        if (targetList.contains(storedTargets.at(i)))
            rows[i].target = storedTargets.at(i);
    return rows;
}

// Half-filled rows are dropped from both lists at once, so the nth source always belongs to the
// nth target. Rows (A, x), (B, empty), (C, y) give "A||C" and "x||y".
std::pair<QString, QString> drillPairs(const QList<DrillRow>& rows)
{
    QStringList sources;
    QStringList targets;
    for (const DrillRow& row : rows) {
        if (row.source.isEmpty() || row.target.isEmpty())
            continue;
        sources.append(row.source);
        targets.append(row.target);
    }
    return {sources.join(QStringLiteral("||")), targets.join(QStringLiteral("||"))};
}

} // namespace tavrin
