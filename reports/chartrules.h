#pragma once
// The rules of the chart page that need no window: which inspector rows a chart type and series type
// show and under which category, the series dialog's columns per mode, the palette text, the
// Chart.js option rows built from the extension manifest, the X11 colour list, new chart names and
// the placing of stored drill-down pairs in the drill-down grid.

#include "app/appstate.h"
#include "generation/colorconvert.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrin {

// A candlestick chart: not registered, but handled where a chart carries it.
inline constexpr int CandlestickChartType = 5099;

// The inspector rows whose place follows the chart type and series type.
namespace chartrow {
inline const QString XAxis = QStringLiteral("rChartXAxis");
inline const QString YAxis = QStringLiteral("rChartYAxis");
inline const QString Series = QStringLiteral("rChartSeries");
inline const QString YFieldName = QStringLiteral("rChartYFieldName");
inline const QString SummaryValue = QStringLiteral("rChartSummaryValue");
inline const QString YCaption2 = QStringLiteral("rChartYCaption2");
inline const QString SeriesType = QStringLiteral("rChartSeriesType");
inline const QString SeriesColumns = QStringLiteral("rChartSeriesColumns");
inline const QString NameField = QStringLiteral("rChartXNameFieldName");
inline const QString SeriesFieldName = QStringLiteral("rChartSeriesFieldName");
inline const QString SeriesFieldOrder = QStringLiteral("rChartSeriesFieldOrder");
inline const QString OpenField = QStringLiteral("rOpenFieldName");
inline const QString HighField = QStringLiteral("rHighFieldName");
inline const QString LowField = QStringLiteral("rLowFieldName");
inline const QString CloseField = QStringLiteral("rCloseFieldName");
} // namespace chartrow

inline const QString SeriesFieldText = QStringLiteral("Series Field");
inline const QString SeriesPerFieldText = QStringLiteral("Series Per Field");

// Where a row goes: shown or hidden, and the category it moves under (empty: it stays where it is).
struct ChartRowPlace
{
    bool visible = false;
    QString parent;
};

// What the chart type and then the series type make of the inspector's rows.
struct ChartLayout
{
    QMap<QString, ChartRowPlace> rows; // by row name; "rChartSeries" is the category
    QStringList seriesTypeItems;       // empty when the rows were not rebuilt (single-series types)
    std::optional<int> forcedSeriesType;
};
ChartLayout chartLayout(const ChartTypeRegistry& types, int chartType, int seriesType);

// The series fields dialog's modes.
enum class TChartType
{
    ctMultiSeries = 0,
    ctCombination = 1,
    ctCandlestick = 2,
};
QString chartModeName(TChartType mode);
struct SeriesColumns
{
    bool yAxisVisible = false;
    bool renderAsVisible = false;
    QStringList renderAsItems;
};
SeriesColumns seriesColumns(TChartType mode, int chartType);

// The palette: items split at "|" (and blanks, double quotes grouping); an item that is not a colour
// is left out. Written back as "#rrggbb" in lower case joined with "|".
QList<TColor> decodePalette(const QString& text);
QString encodePalette(const QList<TColor>& colours);
extern const char* const DefaultPalette;

// The Chart.js extension's option rows.
struct ChartOptionRow
{
    enum Kind
    {
        Text,
        Options,
        Boolean,
        Integer,
        Float,
        Colour,
        Font,
    };
    QString name;      // the option name with "." as "_"
    QString attribute; // the option name as the manifest spells it
    QString caption;
    QString category;
    Kind kind = Text;
    QStringList items; // Options
    std::optional<int> minimum;
    std::optional<int> maximum;
    int tag = 0;   // 1 colour, 3 numeric
    int index = 0; // of the attribute in the manifest, from 0
};
struct ChartOptionAttribute
{
    QString name;
    QString type;
    QString category;
    QString option;
    std::optional<int> min;
    std::optional<int> max;
};
// The caption of an option: the name without its first part, and without its second part too when the
// remainder starts with the category (any case); empty for a name without ".".
QString chartOptionCaption(const QString& name, const QString& category);
// One row per option name (the first wins), categories "General" when absent, in manifest order.
QList<ChartOptionRow> chartOptionRows(const QList<ChartOptionAttribute>& attributes);
// A check-box value as the grid holds it: "1", "0" or null.
QVariant chartOptionCheckValue(const QVariant& stored);

// The X11 colour names with their colours, in the list's standard order.
struct X11Colour
{
    QString name;
    TColor colour;
};
const QList<X11Colour>& x11Colours();

// "Chart" and the smallest n >= 1 whose name no chart holds in any letter case.
QString newChartName(const QStringList& existing);

// The drill-down grid: stored pair i goes to row i when its source is eligible and its target is a
// field of the detail report; pairs beyond the eligible rows get rows of their own so that OK keeps them.
struct DrillRow
{
    QString source;
    QString target;
};
QList<DrillRow> placeDrillPairs(int eligibleRows, const QStringList& sourceList,
                                const QStringList& targetList, const QStringList& storedSources,
                                const QStringList& storedTargets);
// The complete pairs of the rows, joined with "||".
std::pair<QString, QString> drillPairs(const QList<DrillRow>& rows);

} // namespace tavrin
