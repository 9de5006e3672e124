/*
 * Runs the chart page: the list of the current table's charts, an inspector for the selected chart
 * and a grid of Chart.js options, all of them working directly on the engine's objects. LoadCharts
 * rebuilds the field choices and the list for a table; the list's current node then drives
 * ctChartChange and LoadChart, which fill both grids. Edits return through the grids' valueChanged
 * signals and are written to the engine at once. While m_loading is true, values set by code are
 * not taken for edits. The chart being edited is the one that the engine's charts collection names
 * in curName(). The page's widgets are built on first use, so LoadCharts and command ask for the
 * build before touching them.
 */
#include "reportsarea.h"

#include "frmcodeeditor.h"
#include "generationarea.h"
#include "guards.h"
#include "inspectorsarea.h"
#include "mainform.h"
#include "relationshipdiagram.h"
#include "themeeditor.h"
#include "webcolordlg.h"

#include "database/pane/clientobjecttreeengine.h"
#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "formats/vyextension2.h"
#include "reports/chartrules.h"
#include "reports/frmchartfields.h"
#include "reports/frmdrilldown.h"
#include "reports/frmpalette.h"
#include "reports/reportimport.h"
#include "widgets/verticalgrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

using qelvo20::client::EngineChart;
using qelvo20::client::EngineTable;
using widgets::RowEditor;
using widgets::RowEditorKind;
using widgets::VerticalGrid;
using widgets::VerticalGridRow;

namespace {

// The extension name under which chart options are both read and written; the two calls must use
// the same one or a saved option would not be found again.
const QString chartExtension = QStringLiteral("@tavrin/chartjs");
// The order is part of the stored data: the engine keeps the index plus one, so "Top" is 1 and
// "Bottom" is 4.
const QStringList positions{QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Right"),
                            QStringLiteral("Bottom")};
// The index is the stored sort number, from 0 for "NO SORT" to 5 for "RUN TIME", so entries cannot
// be reordered without changing what existing charts mean.
const QStringList sortTypes{QStringLiteral("NO SORT"), QStringLiteral("X ASC"),  QStringLiteral("X DESC"),
                            QStringLiteral("Y ASC"),   QStringLiteral("Y DESC"), QStringLiteral("RUN TIME")};
// Serves as the choices of the summary row and also as the test in defaultSummaryType of whether a
// field's own summary can be used for a chart.
const QStringList summaryTypes{QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("COUNT"),
                               QStringLiteral("MIN"), QStringLiteral("MAX")};

// The text that check-box rows of the inspector hold. The edit handler compares with "True" letter
// by letter, so the spelling here and there must agree.
QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// One row of the chart inspector: a category when kind is empty.
struct InspectorRow
{
    // The key by which findRow and the comparisons in the edit and button handlers recognise the
    // row.
    const char* name;
    // Kept untranslated; createChartPage passes it through tr() when it builds the row.
    const char* caption;
    std::optional<RowEditorKind> kind;
    // Empty for rows whose choices depend on the table, the chart type or the registry; those are
    // filled later by setRowItems or fillChartTypes.
    QStringList items = {};
    // The starting state only: placeRows shows or hides rows again according to the chart's type.
    bool hidden = false;
    // Handed to the editor together with maximum; left empty, the editor is given no bound.
    std::optional<int> minimum = {};
    std::optional<int> maximum = {};
    // Set for rows whose text comes from a dialog behind their button, such as the configuration
    // script or the list of series fields.
    bool readOnly = false;
};

// The rows in building order. A category has to stand before its rows, because createChartPage
// hangs each row under the category it met last. This is only the first arrangement, as placeRows
// can move rows to another category later.
const QList<InspectorRow>& inspectorRows()
{
    using K = RowEditorKind;
    static const QList<InspectorRow> rows{
        {"rChart", "Chart", {}},
        {"rChartName", "Name", K::Text},
        {"rChartCaption", "Caption", K::Text},
        {"rChartType", "Chart type", K::Combo},
        {"rChartShow", "Show", K::CheckBox},
        {"rChartSortType", "Sort type", K::Combo, sortTypes},
        {"rChartSortSeq", "Custom sort sequence", K::Text},
        {"rChartPosition", "Position", K::Combo, positions},
        {"rChartWidth", "Width", K::Spin, {}, false, 0, 9999},
        {"rChartHeight", "Height", K::Spin, {}, false, 0, 9999},
        {"rChartShowHover", "Hover", K::CheckBox, {}, true},
        {"rChartColorPalette", "Color palette", K::Text},
        {"rChartAlpha", "Color opacity (%)", K::Spin, {}, false, 0, 100},
        {"rChartConfig", "Configuration", K::Text, {}, false, {}, {}, true},
        {"rChartShowValues", "Show values", K::CheckBox, {}, true},
        {"rChartShowLabels", "Show labels", K::CheckBox, {}, true},
        {"rChartBgColor", "Background color", K::Color, {}, true},
        {"rChartXAxis", "Category (X) Axis", {}},
        {"rChartXCaption", "Title", K::Text},
        {"rChartXFieldName", "Category field", K::Combo},
        {"rChartYAxis", "Value (Y) Axis", {}},
        {"rChartYCaption", "Title", K::Text},
        {"rChartYFieldName", "Value field", K::Combo},
        {"rChartSummaryValue", "Summary value", K::Combo, summaryTypes},
        {"rChartYCaption2", "Title 2", K::Text, {}, true},
        {"rChartSeries", "Series", {}},
        {"rChartSeriesType", "Series type", K::Combo},
        {"rChartSeriesColumns", "Series fields", K::Text, {}, false, {}, {}, true},
        {"rChartXNameFieldName", "Name field", K::Combo, {}, true},
        {"rChartSeriesFieldName", "Series field", K::Combo},
        {"rChartSeriesFieldOrder",
         "Sort",
         K::Combo,
         {QString(), QStringLiteral("ASC"), QStringLiteral("DESC")}},
        {"rOpenFieldName", "Open field", K::Combo, {}, true},
        {"rHighFieldName", "High field", K::Combo, {}, true},
        {"rLowFieldName", "Low field", K::Combo, {}, true},
        {"rCloseFieldName", "Close field", K::Combo, {}, true},
        {"rChartDrillDown", "Drill Down", {}},
        {"rChartDetailReport", "Detail report", K::Text, {}, false, {}, {}, true},
    };
    return rows;
}

// Rows that get a button in their editor. Each name needs a branch in rowButtonClick, otherwise
// pressing the button does nothing.
const QStringList& buttonRows()
{
    static const QStringList names{
        QStringLiteral("rChartCaption"),       QStringLiteral("rChartXCaption"),
        QStringLiteral("rChartYCaption"),      QStringLiteral("rChartYCaption2"),
        QStringLiteral("rChartColorPalette"),  QStringLiteral("rChartConfig"),
        QStringLiteral("rChartSeriesColumns"), QStringLiteral("rChartDetailReport"),
        QStringLiteral("rChartBgColor")};
    return names;
}

// A row whose name ends in "Color" and optional digits holds a colour number.
bool isColourRow(const QString& name)
{
    // The end anchor matters: "rChartBgColor" matches, while "rChartColorPalette" does not, since
    // its text is a list of colours and must not be converted as one. Being static, the pattern is
    // compiled once.
    static const QRegularExpression pattern(QStringLiteral("Color\\d*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

// Works on its own copy of the text and removes tabs and line breaks as well as spaces. Used for
// comparing and testing texts, not for storing them.
QString blanksRemoved(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Moves a row under a category (at its end) unless it is there already.
void moveUnder(VerticalGrid& grid, VerticalGridRow row, const QString& category)
{
    // A null row or an unknown category leaves the grid unchanged. Comparing the parent first also
    // keeps the order of rows already in place, because a move would put them at the category's
    // end.
    VerticalGridRow parent = grid.findRow(category);
    if (row && parent && row->parent() != parent)
        grid.moveRow(row, parent);
}

// Watches the chart tree's mouse releases for the state image.
class ChartTreeMouse : public QObject
{
public:
    // The tree is the filter's parent, so Qt deletes the filter with it. The area is held by
    // reference and has to live at least as long as the tree.
    ChartTreeMouse(ReportsArea& area, QTreeWidget* tree) : QObject(tree), m_area(area), m_tree(tree) {}

protected:
    // Watches without consuming: the event goes on to the base class in both branches, so the view
    // still handles the click itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        // The filter sits on the viewport, so the position is already in the coordinates that
        // itemAt and visualItemRect use.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        QTreeWidgetItem* node = m_tree->itemAt(at);
        if (node) {
            // The style computes where it would draw the check box from this option. It needs the
            // row's rectangle and the check-indicator feature, without which there would be no
            // indicator to measure.
            QStyleOptionViewItem option;
            option.initFrom(m_tree);
            option.rect = m_tree->visualItemRect(node);
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect indicator =
                m_tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_tree);
            // The area is told about releases on the rest of the row too; it decides from the flag
            // whether to act.
            m_area.ctChartMouseUp(node, indicator.contains(at));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ReportsArea& m_area;
    QTreeWidget* m_tree;
};

} // namespace

// Creates just the empty tab. The grids, the tree and the tool bar come from the LazyBuild
// callback when something first needs them.
ReportsArea::ReportsArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabCharts"));
    m_chartsBuild = new widgets::LazyBuild(m_tab, [this] {
        createChartPage();
        // The window's scroll-bar mode was set at start, before the page's grids existed.
        this->form().applyScrollBarMode(m_tab);
        // fillChartTypes may have been called before there was a row to fill; that request is
        // carried out now.
        if (m_chartTypesWanted)
            fillChartTypes();
    });
}

// Meant to run once, from the lazy build. The rows are created before the grids' signals are
// connected, so building them posts no edits, and both grids end up disabled until a chart is
// loaded.
void ReportsArea::createChartPage()
{
    auto* layout = new QVBoxLayout(m_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(m_tab);
    layout->addWidget(splitter);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(tr("Chart"), left);
    bar->setObjectName(QStringLiteral("Chart"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // Makes one tool-bar command. The name serves as object name and as the key in m_commands,
    // which command() looks up. The handler is captured by value because the connection outlives
    // this call.
    const auto add = [this, bar](const char* name, const QString& caption,
                                 const std::function<void()>& handler) {
        QAction* action = bar->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(caption);
        connect(action, &QAction::triggered, this, [this, handler] { form().guarded(handler); });
        m_commands.insert(QString::fromLatin1(name), action);
    };
    add("dxBarBtnAddChart", tr("Add"), [this] { dxBarBtnAddChartClick(); });
    add("dxBarBtnRemoveChart", tr("Remove"), [this] { dxBarBtnRemoveChartClick(); });
    add("dxBarBtnMoveUpChart", tr("Move Up"), [this] { MoveChart(true); });
    add("dxBarBtnMoveDownChart", tr("Move Down"), [this] { MoveChart(false); });
    add("dxBarBtnCopyChart", tr("Copy"), [this] { dxBarBtnCopyChartClick(); });
    leftLayout->addWidget(bar);
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("ctChart"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Installed on the viewport because an item view receives its mouse events there and not on
    // the tree itself.
    m_tree->viewport()->installEventFilter(new ChartTreeMouse(*this, m_tree));
    // Fires for a change made by code as well as by a click. AddChart relies on that to load a new
    // chart, and LoadCharts blocks it while the list is being refilled.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this] { form().guarded([this] { ctChartChange(); }); });
    leftLayout->addWidget(m_tree);

    m_pages = new QTabWidget(splitter);
    m_pages->setObjectName(QStringLiteral("pcChart"));
    m_inspector = new VerticalGrid;
    m_inspector->setObjectName(QStringLiteral("inspChart"));
    m_inspector->setHeaderWidth(137);
    m_pages->addTab(m_inspector, tr("General"));
    m_pages->widget(0)->setProperty("sheet", QStringLiteral("tsChartGeneral"));
    m_advanced = new VerticalGrid;
    m_advanced->setObjectName(QStringLiteral("vgChartAdvanced"));
    m_advanced->setHeaderWidth(203);
    m_pages->addTab(m_advanced, tr("Advanced"));
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({360, 600}); // the whole "Chart" bar in view

    // Carries the current category from one pass to the next; it is null only until the first
    // entry of the list, which is a category.
    VerticalGridRow category = nullptr;
    for (const InspectorRow& spec : inspectorRows()) {
        const QString name = QString::fromLatin1(spec.name);
        if (!spec.kind) {
            category = m_inspector->addCategory(name, tr(spec.caption));
            continue;
        }
        // Colour rows take the shared colour editor instead of a plain one, so that they accept
        // and show colours as the helpers for colour rows expect.
        RowEditor editor = *spec.kind == RowEditorKind::Color ? colourRowEditor() : RowEditor(*spec.kind);
        if (!spec.items.isEmpty())
            editor.items = spec.items;
        editor.minimum = spec.minimum;
        editor.maximum = spec.maximum;
        editor.readOnly = spec.readOnly;
        if (name == QLatin1String("rChartType"))
            editor.dropDownRows = 30;
        // A rename carries the chart's script, menu item, options and dashboard items with it, and a
        // half-typed name may be another chart's ("Chart1" on the way to "Chart10"): the name is
        // applied once, when editing ends.
        if (name == QLatin1String("rChartName"))
            editor.postWhileTyping = false;
        // One button per listed row; its click arrives in rowButtonClick under the row's name.
        if (buttonRows().contains(name))
            editor.buttons = 1;
        const VerticalGridRow row = m_inspector->addRow(name, tr(spec.caption), editor, category);
        if (spec.hidden)
            m_inspector->setRowVisible(row, false);
    }
    // The m_loading test separates the user's edits from values that LoadChart and setRow put in.
    // Without it, showing a chart would write each value straight back to the engine.
    connect(m_inspector, &VerticalGrid::valueChanged, this, [this](QTreeWidgetItem* changed) {
        if (!m_loading)
            form().guarded([this, changed] { inspChartEditValueChanged(changed); });
    });
    connect(m_inspector, &VerticalGrid::buttonClicked, this, [this](QTreeWidgetItem* pressed, int) {
        // The name is read before the handler runs and is what the handler gets, so the handler
        // does not hold on to the tree item.
        const QString name = VerticalGrid::rowName(pressed);
        form().guarded([this, name] { rowButtonClick(name); });
    });
    // Typing is written back as it goes.
    m_inspector->setPostOnKeyRelease(true);
    // Every option editor posts its value at once.
    m_advanced->setPostOnKeyRelease(true);
    connect(m_advanced, &VerticalGrid::valueChanged, this, [this](QTreeWidgetItem* changed) {
        if (!m_loading)
            form().guarded([this, changed] { vgChartAdvancedEditValueChanged(changed); });
    });
    // Tag 1 marks the colour options here. The same tag makes LoadChartOptions turn stored
    // hexadecimal text into a colour number and the edit handler turn it back.
    connect(m_advanced, &VerticalGrid::buttonClicked, this, [this](QTreeWidgetItem* pressed, int) {
        if (VerticalGrid::tag(pressed) == 1)
            form().guarded([this] { rChartBgColorEditPropertiesSelectCustomColor(); });
    });
    setupColourRows(m_inspector);
    setupColourRows(m_advanced);
    // With no chart loaded there is nothing to edit. UpdateChartGrid enables the grids once the
    // list holds a chart.
    m_inspector->setGridEnabled(false);
    m_advanced->setGridEnabled(false);
}

void ReportsArea::setupColourRows(VerticalGrid* grid)
{
    // The engine keeps colours as six hexadecimal digits, and the rows name them the same way.
    useColourRowTexts(
        grid, [](TColor colour) { return ColorToHex(colour); }, QStringLiteral("Default"));
}

// Returns true when the typed text was refused, and the caller must then stop before writing
// anything. The stored value is passed in because the inspector and the options grid keep theirs
// in different places.
bool ReportsArea::refuseNonColour(VerticalGrid* grid, QTreeWidgetItem* changed, const QVariant& stored)
{
    const QVariant value = VerticalGrid::value(changed);
    // An empty value is not refused: it stands for no colour and goes on to be stored as such.
    if (!value.isValid() || colourRowValue(value).isValid())
        return false;
    // A typed text that names no colour: the row shows the stored colour again and nothing is written.
    const QScopedValueRollback loading(m_loading, true);
    // Three results are possible: nothing stored empties the row, a stored "#00FF00" is read as
    // 00FF00 and set as a colour number, and stored text that is no hexadecimal colour is shown as
    // it is.
    const QString text = stored.toString().remove(u'#');
    TColor colour = clNone;
    grid->setValue(changed, text.isEmpty()                ? QVariant()
                            : TryHexToColor(text, colour) ? QVariant(int(colour))
                                                          : QVariant(text));
    return true;
}

// Builds the page first, since the commands exist only after createChartPage has run. An unknown
// name gives a null pointer.
QAction* ReportsArea::command(const QString& name) const
{
    m_chartsBuild->ensure();
    return m_commands.value(name);
}

// Needs the page to be built, because the inspector is created with it.
QTreeWidgetItem* ReportsArea::rChartType() const
{
    return m_inspector->findRow(QStringLiteral("rChartType"));
}

// Can be called at any time. Before the page is built it only records the wish, and the build
// calls it again.
void ReportsArea::fillChartTypes()
{
    // The page fills its list when it is built.
    m_chartTypesWanted = true;
    if (!m_chartsBuild->built())
        return;
    // The names shown must be the registry's own, because an edit of the row finds the type's code
    // by comparing names.
    const ChartTypeRegistry& registry = form().state().chartTypes;
    VerticalGridRow target = rChartType();
    RowEditor editor = VerticalGrid::editor(target);
    // Both lists are refilled in step, so that entry i of itemData is the code of the name at
    // entry i.
    editor.items.clear();
    editor.itemData.clear();
    for (int code : registry.allTypes()) {
        editor.items.append(registry.name(code));
        editor.itemData.append(code);
    }
    m_inspector->setEditor(target, editor);
    m_inspector->focusRow(m_inspector->findRow(QStringLiteral("rChart")));
}

// The reports area and the object tree share one table of report images and kinds.
static ObjectFacts reportFacts(const qelvo20::client::EngineTable& table)
{
    // A null table gives empty facts, so the two functions below also answer when no table is at
    // hand.
    if (!table)
        return {};
    return {table.TblType(), table.TblReportType(), table.TblCustomError()};
}

int ReportsArea::GetReportImageIndex(const qelvo20::client::EngineTable& table)
{
    // The namespace has to be written out: inside the class the bare name would find this member
    // function again and not the free function.
    return tavrin::GetReportImageIndex(reportFacts(table));
}

int ReportsArea::GetReportType(const qelvo20::client::EngineTable& table)
{
    // Qualified for the same reason as in GetReportImageIndex.
    return tavrin::GetReportType(reportFacts(table));
}

bool ReportsArea::ImportReportProject(const QString& verb, const QString& file)
{
    return runReportImportOptions(form(), verb, file);
}

// ---------------------------------------------------------------- engine

ObjectTreeEngine* ReportsArea::engine() const
{
    return DatabasePane::of(form()).engine();
}

qelvo20::client::EngineApp ReportsArea::fen() const
{
    // The pane's engine is the program's FEN behind its client; tests hand in one of their own.
    if (auto* client = dynamic_cast<ClientObjectTreeEngine*>(engine()))
        return client->fen();
    // Also reached when the pane has no engine, because dynamic_cast of a null pointer gives null.
    return form().state().fen;
}

// Takes the name from the pane's engine and the object from the engine application. Any link may
// be missing, in which case the result is a null table; the callers test for it before doing
// anything else.
EngineTable ReportsArea::currentTable() const
{
    ObjectTreeEngine* e = engine();
    const QString name = e ? e->currentTableName() : QString();
    const qelvo20::client::EngineApp app = fen();
    if (name.isEmpty() || app.isNull())
        return {};
    const qelvo20::client::EngineProject project = app.Project();
    if (project.isNull() || project.DB().isNull())
        return {};
    return project.DB().Tables().Item(name);
}

QTreeWidgetItem* ReportsArea::row(const QString& name) const
{
    return m_inspector->findRow(name);
}

// Shows a value without writing it to the chart, since m_loading is up during the call. The
// rollback puts back the former value rather than false, so calls from inside LoadChart do not end
// its own protection early. Code that wants the change stored sets the grid's value directly.
void ReportsArea::setRow(const QString& name, const QVariant& value)
{
    const QScopedValueRollback loading(m_loading, true);
    m_inspector->setValue(row(name), value);
}

QString ReportsArea::rowText(const QString& name) const
{
    return VerticalGrid::valueText(row(name));
}

// Takes the row's editor, replaces its choices and sets it again, so the kind, the button and the
// limits stay as they were.
void ReportsArea::setRowItems(const QString& name, const QStringList& items)
{
    VerticalGridRow target = row(name);
    RowEditor editor = VerticalGrid::editor(target);
    editor.items = items;
    m_inspector->setEditor(target, editor);
}

// ---------------------------------------------------------------- chart list

void ReportsArea::loadChartsIfShown()
{
    ObjectTreeEngine* e = engine();
    // A hidden page is left alone, which also avoids building it for someone who never opens the
    // tab.
    if (e && form().PageControl1()->currentWidget() == m_tab && !e->currentTableName().isEmpty())
        LoadCharts(e->currentTableName());
}

// Works in a fixed order: field choices first, then the chart nodes with signals blocked, then the
// first chart, and the enabling of the grids at the end. The choices come first because loading a
// chart compares and shows field names against them.
void ReportsArea::LoadCharts(const QString& tableName)
{
    m_chartsBuild->ensure();
    ObjectTreeEngine* e = engine();
    if (!e)
        return;
    if (!e->tableExists(tableName)) {
        // Nothing of the previous object's fields or charts may stay on offer.
        {
            const QScopedValueRollback loading(m_loading, true);
            for (const char* name : {"rChartXFieldName", "rChartYFieldName", "rChartXNameFieldName",
                                     "rOpenFieldName", "rHighFieldName", "rLowFieldName", "rCloseFieldName"})
                setRowItems(QString::fromLatin1(name), {});
            // The series list keeps its empty entry even here: it is the choice of having no
            // series field.
            setRowItems(QStringLiteral("rChartSeriesFieldName"), {QString()});
            // Clearing the tree would otherwise report a change of the current item and run
            // ctChartChange in the middle of the reset.
            const QSignalBlocker blocker(m_tree);
            m_tree->clear();
        }
        LoadChart({});
        UpdateChartGrid();
        return;
    }
    const ObjectFacts facts = objectFacts(*e, tableName);
    // These report kinds offer no fields, so their category and value lists stay empty and the
    // series list holds just its empty entry.
    const bool noFields = IsCustomReport(facts) || IsDashboardReport(facts) || IsCalendarReport(facts);
    const bool crosstab = facts.reportType == QLatin1String("crosstab");
    QStringList category;
    QStringList value;
    QStringList series{QString()};
    // No events are processed inside the walk: a click there could change the current table under it.
    for (const QString& field : e->fieldNames(tableName)) {
        // A field of an ordinary table goes into all three lists. In a crosstab the row and column
        // fields serve as category and series, and a field with an FldSummaryID of 1 or more
        // serves as value; a field that is neither is not offered.
        if (!crosstab) {
            if (noFields)
                continue;
            category.append(field);
            value.append(field);
            series.append(field);
        } else if (IsCrosstabRowField(*e, tableName, field) || IsCrosstabColumnField(*e, tableName, field)) {
            category.append(field);
            series.append(field);
        } else if (e->fieldValue(tableName, field, QStringLiteral("FldSummaryID")).value_or(0).toInt() >= 1) {
            value.append(field);
        }
    }
    {
        // Replacing choices is not an edit, so the handlers are kept out until all the lists are
        // in place.
        const QScopedValueRollback loading(m_loading, true);
        setRowItems(QStringLiteral("rChartXFieldName"), category);
        setRowItems(QStringLiteral("rChartYFieldName"), value);
        setRowItems(QStringLiteral("rChartSeriesFieldName"), series);
        // Reports without fields copy their empty value list too, so no other object's fields stay.
        for (const char* name :
             {"rChartXNameFieldName", "rOpenFieldName", "rHighFieldName", "rLowFieldName", "rCloseFieldName"})
            setRowItems(QString::fromLatin1(name), value);
    }
    {
        // The tree is emptied and refilled silently; the selection is made once, after this block,
        // when all the nodes exist.
        const QSignalBlocker blocker(m_tree);
        m_tree->clear();
        const EngineTable table = fen().Project().DB().Tables().Item(tableName);
        if (table) {
            const qelvo20::client::EngineCharts charts = table.Charts();
            // The engine counts positions from 1, and going by Seq gives the nodes the charts'
            // stored order.
            for (int position = 1; position <= charts.Count(); ++position)
                if (const EngineChart chart = charts.Seq(position))
                    AddChart(chart, false);
        }
    }
    if (m_tree->topLevelItemCount() > 0) {
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
        // Called directly as well, so that the chart is loaded even if the node was current
        // already and setCurrentItem had no change to report.
        ctChartChange();
    } else {
        LoadChart({});
    }
    // Comes last because it depends on the number of nodes and on m_optionsAvailable, which
    // loading the chart may just have changed.
    UpdateChartGrid();
}

// With load set the new node becomes current, and the tree's signal then loads the chart into the
// grids. LoadCharts passes false and selects a node itself when the list is complete.
void ReportsArea::AddChart(const EngineChart& chart, bool load)
{
    auto* node = new QTreeWidgetItem(m_tree);
    node->setText(0, chart.ChartName());
    // The user-checkable flag is left out on purpose of the flow here: the view does not toggle
    // the box itself, and ctChartMouseUp changes it after the engine has the new value.
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    node->setCheckState(0, chart.ShowChart() ? Qt::Checked : Qt::Unchecked);
    if (load)
        m_tree->setCurrentItem(node);
}

// Gives 1 for a ticked node and 2 for an unticked one; a null node also gives 2.
int ReportsArea::stateImage(QTreeWidgetItem* node)
{
    return node && node->checkState(0) == Qt::Checked ? 1 : 2;
}

// Goes by the collection's own current name and not by the tree's selection. An empty name or a
// missing table gives a null chart.
EngineChart ReportsArea::GetCurrentChart() const
{
    const EngineTable table = currentTable();
    if (!table)
        return {};
    const qelvo20::client::EngineCharts charts = table.Charts();
    const QString name = charts.curName();
    return name.isEmpty() ? EngineChart() : charts.Item(name);
}

// Collects the names from the engine, not from the tree, and from the current table alone, so the
// same name may be in use on another table.
QString ReportsArea::GetNewChartName() const
{
    const EngineTable table = currentTable();
    if (!table)
        return {};
    QStringList names;
    const qelvo20::client::EngineCharts charts = table.Charts();
    for (int position = 1; position <= charts.Count(); ++position)
        if (const EngineChart chart = charts.Seq(position))
            names.append(chart.ChartName());
    return newChartName(names);
}

// To be called after anything that adds or removes charts. With an empty list it wipes both grids
// and disables them.
void ReportsArea::UpdateChartGrid()
{
    const bool any = m_tree->topLevelItemCount() > 0;
    if (!any)
        ClearChartGrid();
    InspectorsArea& inspectors = form().inspectors();
    inspectors.SetGridEnabled(m_inspector, any);
    // Without a usable manifest the options grid stays greyed out whatever the chart list holds.
    inspectors.SetGridEnabled(m_advanced, any && m_optionsAvailable);
}

// The guard is essential: without it each emptied row would be handled as an edit and would blank
// the matching property of the current chart.
void ReportsArea::ClearChartGrid()
{
    const QScopedValueRollback loading(m_loading, true);
    for (VerticalGrid* grid : {m_inspector, m_advanced})
        for (const VerticalGridRow editorRow : grid->editorRows())
            grid->setValue(editorRow, QVariant());
}

// The node's text is the chart's name and the key for finding it. Without a current node a null
// chart is passed on, which empties the grids; without a table they are left alone.
void ReportsArea::ctChartChange()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    const EngineTable table = currentTable();
    if (!table)
        return;
    LoadChart(node ? table.Charts().Item(node->text(0)) : EngineChart());
    m_tree->viewport()->update();
}

// Acts only on clicks over the check box. Clicks on the rest of the row are left to the tree's
// normal selection.
void ReportsArea::ctChartMouseUp(QTreeWidgetItem* node, bool overStateImage)
{
    const EngineTable table = currentTable();
    if (!table || !node || !overStateImage)
        return;
    const EngineChart chart = table.Charts().Item(node->text(0));
    if (!chart)
        return;
    // The new state is the opposite of what the engine holds, not of what the node shows. The
    // engine is written first, then the node and the "Show" row are brought into line.
    const bool show = !chart.ShowChart();
    chart.setShowChart(show);
    node->setCheckState(0, show ? Qt::Checked : Qt::Unchecked);
    setRow(QStringLiteral("rChartShow"), boolText(show));
}

void ReportsArea::dxBarBtnAddChartClick()
{
    const EngineTable table = currentTable();
    if (!table)
        return;
    // An open editor belongs to the chart shown so far, so it is closed before another chart
    // becomes current.
    m_inspector->closeInPlaceEditor();
    const QString name = GetNewChartName();
    // On failure the engine's own message is shown, and neither the list nor the grids change.
    if (!fen().LoadChart(name, table.TblName())) {
        form().prompter().error(fen().ProjErr());
        return;
    }
    AddChart(table.Charts().Item(name), true);
    UpdateChartGrid();
}

void ReportsArea::dxBarBtnRemoveChartClick()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    const EngineTable table = currentTable();
    if (!node || !table)
        return;
    // Read before the node is deleted, as it is needed afterwards to find the chart in the engine.
    const QString name = node->text(0);
    delete node; // the selection moves to a neighbour, which loads that chart
    const qelvo20::client::EngineCharts charts = table.Charts();
    if (charts.Item(name))
        charts.Delete(table.TblName(), name);
    // Asks the collection for the chart that the tree shows after the deletion; GetCurrentChart,
    // and with it the next edit, depends on the collection's curName().
    if (QTreeWidgetItem* current = m_tree->currentItem())
        charts.Item(current->text(0));
    // If that was the last chart, this clears the grids and disables them.
    UpdateChartGrid();
}

// Renumbers the whole list instead of swapping two numbers, so gaps or duplicates in the stored
// order disappear. With charts A, B, C and B moved up, index is 1 and target 0; the names become
// B, A, C and get the numbers 1, 2, 3.
void ReportsArea::MoveChart(bool moveUp)
{
    QTreeWidgetItem* node = m_tree->currentItem();
    const EngineTable table = currentTable();
    if (!node || !table)
        return;
    const int index = m_tree->indexOfTopLevelItem(node);
    const int target = moveUp ? index - 1 : index + 1;
    // The first chart cannot go up and the last cannot go down; the command then does nothing.
    if (target < 0 || target >= m_tree->topLevelItemCount())
        return;
    QStringList names;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        names.append(m_tree->topLevelItem(i)->text(0));
    // Kept as text because LoadCharts deletes the nodes, including the one that node points to.
    const QString moved = node->text(0);
    names.move(index, target);
    // The charts are fetched by name and not by position, so giving one a new number cannot change
    // which chart comes next in the loop.
    const qelvo20::client::EngineCharts charts = table.Charts();
    for (int i = 0; i < names.size(); ++i)
        if (const EngineChart chart = charts.Item(names.at(i)))
            chart.setChartSeq(i + 1);
    // Painting is held back so that the emptied and refilled list is not seen, nor the brief
    // selection of its first chart.
    m_tree->setUpdatesEnabled(false);
    LoadCharts(table.TblName());
    m_tree->setUpdatesEnabled(true);
    // LoadCharts has selected the first chart, so the selection is put back on the moved one.
    const QList<QTreeWidgetItem*> found = m_tree->findItems(moved, Qt::MatchExactly);
    if (!found.isEmpty())
        m_tree->setCurrentItem(found.first());
}

void ReportsArea::dxBarBtnCopyChartClick()
{
    const EngineTable table = currentTable();
    if (!table || m_tree->topLevelItemCount() == 0)
        return;
    // An empty list was passed over silently above; charts without a selected one are worth a
    // message, since the user can put that right.
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node) {
        form().prompter().information(tr("Please select a chart first."));
        return;
    }
    m_inspector->closeInPlaceEditor();
    const QString name = GetNewChartName();
    if (!fen().CopyChart(node->text(0), name, table.TblName())) {
        form().prompter().error(fen().ProjErr());
        return;
    }
    const EngineChart copy = table.Charts().Item(name);
    // The copy takes its new name as caption. This is done before AddChart, so the inspector
    // already loads the new caption.
    copy.setChartCaption(name);
    AddChart(copy, true);
    UpdateChartGrid();
}

// Clears the category and value fields that a table can no longer offer to its charts, together
// with their axis titles. It works on the named table, which need not be the current one, and
// touches no widgets.
void ReportsArea::CheckCharts(const QString& tableName)
{
    ObjectTreeEngine* e = engine();
    const EngineTable table = fen().Project().DB().Tables().Item(tableName);
    if (!e || !table)
        return;
    const qelvo20::client::EngineFields fields = table.Fields();
    // The field collection keeps a current field. It is remembered here and put back on leaving,
    // so that checking the charts does not change the field others are working with.
    const QString remembered = fields.curName();
    const ScopeExit restore([&fields, &remembered] {
        if (!remembered.isEmpty())
            fields.SetItem(remembered);
    });
    const QString reportType = table.TblReportType();
    const bool summary = reportType == QLatin1String("summary");
    const bool crosstab = reportType == QLatin1String("crosstab");
    // A field without the property counts as not listed.
    const auto listed = [&](const QString& field) {
        return e->fieldValue(tableName, field, QStringLiteral("FldList")).value_or(false).toBool();
    };
    const qelvo20::client::EngineCharts charts = table.Charts();
    for (int position = 1; position <= charts.Count(); ++position) {
        const EngineChart chart = charts.Seq(position);
        if (!chart)
            continue;
        const QString x = chart.ChartXFldName();
        // A category field is dropped if it no longer exists, if a summary report no longer lists
        // it, or if a crosstab uses it neither as row nor as column field. The two last tests
        // apply to their own report kind only.
        const bool xGone =
            !fields.FieldExist(x) || (summary && !listed(x)) ||
            (crosstab && !IsCrosstabRowField(*e, tableName, x) && !IsCrosstabColumnField(*e, tableName, x));
        if (xGone) {
            // The title goes with the field, as it would otherwise describe an axis that has no
            // field.
            chart.setChartXFldName(QString());
            chart.setChartXAxisName(QString());
        }
        const QString y = chart.ChartYFldName();
        // Several value fields joined by a bar are left as they are. Text such as "Sales|Cost" is
        // no single field name, so the test below would take it for a missing field and wipe the
        // whole list.
        if (y.contains(u'|'))
            continue;
        // Like the category test, but in a crosstab a value field must carry a summary; an
        // FldSummaryID of 0, or none at all, drops it.
        const bool yGone =
            !fields.FieldExist(y) || (summary && !listed(y)) ||
            (crosstab &&
             e->fieldValue(tableName, y, QStringLiteral("FldSummaryID")).value_or(0).toInt() == 0);
        if (yGone) {
            chart.setChartYFldName(QString());
            chart.setChartYAxisName(QString());
        }
    }
}

// ---------------------------------------------------------------- chart inspector

void ReportsArea::placeRows(const EngineChart& chart)
{
    // Arranges the inspector for the chart's type and series type together. It may also write to
    // the chart, when the layout demands a particular series type.
    const ChartLayout layout =
        chartLayout(form().state().chartTypes, chart.ChartType(), chart.ChartSeriesType());
    // An empty list means that the layout has no say in the matter, and the present choices stay.
    if (!layout.seriesTypeItems.isEmpty())
        setRowItems(chartrow::SeriesType, layout.seriesTypeItems);
    // Compared first, so a chart that already has the demanded series type is not written to.
    if (layout.forcedSeriesType && chart.ChartSeriesType() != *layout.forcedSeriesType)
        chart.setChartSeriesType(*layout.forcedSeriesType);
    for (auto it = layout.rows.cbegin(); it != layout.rows.cend(); ++it) {
        // The row is moved first and shown or hidden afterwards, so its visibility is set in its
        // final place.
        VerticalGridRow target = row(it.key());
        if (!it.value().parent.isEmpty())
            moveUnder(*m_inspector, target, it.value().parent);
        m_inspector->setRowVisible(target, it.value().visible);
    }
    if (VerticalGrid::isRowVisible(row(chartrow::SeriesType))) {
        // Read from the chart again, because the forced series type may have replaced the one it
        // had on entry. A number other than 0 or 1 leaves the row empty.
        const int seriesType = chart.ChartSeriesType();
        setRow(chartrow::SeriesType, seriesType == 0   ? SeriesFieldText
                                     : seriesType == 1 ? SeriesPerFieldText
                                                       : QString());
    }
}

// The layout depends on both the type and the series type, so this and LoadChartSeriesType each do
// the complete placement.
void ReportsArea::LoadChartType(const EngineChart& chart)
{
    placeRows(chart);
}

void ReportsArea::LoadChartSeriesType(const EngineChart& chart)
{
    placeRows(chart);
}

// Clears the grids first, so a null chart leaves them empty and rows skipped below keep nothing of
// the previous chart. The order inside matters: the category field is set before the default
// summary is worked out, and the rows are placed before the code asks which of them are visible.
void ReportsArea::LoadChart(const EngineChart& chart)
{
    ClearChartGrid();
    if (!chart)
        return;
    const ChartTypeRegistry& types = form().state().chartTypes;
    {
        const QScopedValueRollback loading(m_loading, true);
        setRow(QStringLiteral("rChartName"), chart.ChartName());
        setRow(QStringLiteral("rChartCaption"), chart.ChartCaption());
        setRow(QStringLiteral("rChartShow"), boolText(chart.ShowChart()));
        // Stored positions count from 1, so 2 shows "Left". A number outside 1 to 4 leaves the row
        // empty instead of indexing outside the list.
        const int position = chart.ChartPosition();
        setRow(QStringLiteral("rChartPosition"),
               position >= 1 && position <= 4 ? QVariant(positions.at(position - 1)) : QVariant());
        const QString typeName = types.name(chart.ChartType());
        setRow(QStringLiteral("rChartType"), typeName.isEmpty() ? QVariant() : QVariant(typeName));
        // Anything outside 1 to 5 is shown as "NO SORT"; the stored number itself is not changed.
        const int sort = chart.ChartSortType();
        setRow(QStringLiteral("rChartSortType"),
               sort >= 1 && sort <= 5 ? sortTypes.at(sort) : sortTypes.at(0));
        setRow(QStringLiteral("rChartSortSeq"), chart.ChartSortSeq());
        setRow(QStringLiteral("rChartXFieldName"), chart.ChartXFldName());
        setRow(QStringLiteral("rChartXCaption"), chart.ChartXAxisName());
        // Loading writes here: a chart without a summary gets one right away. The default depends
        // on the category row, which has just been filled.
        if (chart.ChartSummaryType().isEmpty())
            chart.setChartSummaryType(defaultSummaryType(chart));
        const QString summary = chart.ChartSummaryType();
        // A chart with several series keeps one summary for each, as in "SUM,AVG"; the row shows
        // the first, "SUM", and the full list stays on the chart.
        setRow(QStringLiteral("rChartSummaryValue"),
               summary.contains(u',') ? fromCommaText(summary).value(0) : summary);
        // From here on the rows stand as the chart's type wants them, which the visibility tests
        // below rely on.
        if (currentTable())
            LoadChartType(chart);
        LoadChartSeriesType(chart);
        setRow(chartrow::NameField, chart.ChartNameFldName());
        const QString yTitle = chart.ChartYAxisName();
        // Types with two value axes keep both titles in one text, so "Sales|Cost" is split over
        // the two title rows. Splitting an empty text still gives one empty part, so the first
        // part can be read without a test.
        if (VerticalGrid::isRowVisible(row(chartrow::YCaption2))) {
            const QStringList parts = yTitle.split(u'|');
            setRow(QStringLiteral("rChartYCaption"), parts.at(0));
            if (parts.size() > 1)
                setRow(chartrow::YCaption2, parts.at(1));
        } else {
            setRow(QStringLiteral("rChartYCaption"), yTitle);
        }
        const int type = chart.ChartType();
        // Value fields are joined by a bar. An empty text gives a list with one empty entry, so
        // taking the first is valid for a chart without fields.
        const QStringList yFields = chart.ChartYFldName().split(u'|');
        // Combination types show all their fields in one row, a candlestick chart spreads them
        // over four rows in the order open, high, low, close, and the other types show the first
        // one only.
        if (types.combinationTypes().contains(type)) {
            setRow(chartrow::YFieldName, toCommaText(yFields));
        } else if (type == CandlestickChartType) {
            const QStringList rows{chartrow::OpenField, chartrow::HighField, chartrow::LowField,
                                   chartrow::CloseField};
            // If fewer than four fields are stored, the remaining rows stay empty from the
            // clearing at the start.
            for (int i = 0; i < rows.size() && i < yFields.size(); ++i)
                setRow(rows.at(i), yFields.at(i));
        } else {
            setRow(chartrow::YFieldName, yFields.at(0));
        }
        if (VerticalGrid::isRowVisible(row(chartrow::SeriesFieldName)))
            setRow(chartrow::SeriesFieldName, chart.ChartSeriesFldName());
        if (VerticalGrid::isRowVisible(row(chartrow::SeriesFieldOrder)))
            setRow(chartrow::SeriesFieldOrder, chart.ChartSeriesFldOrder());
        setRow(QStringLiteral("rChartDetailReport"), chart.ChartDrillTable());
        // The same stored fields again, with commas in place of bars, for the row behind the
        // series dialog.
        if (VerticalGrid::isRowVisible(row(chartrow::SeriesColumns)))
            setRow(chartrow::SeriesColumns, chart.ChartYFldName().trimmed().replace(u'|', u','));
        setRow(QStringLiteral("rChartWidth"), QString::number(chart.ChartWidth()));
        setRow(QStringLiteral("rChartHeight"), QString::number(chart.ChartHeight()));
        // Colours are kept without a number sign. A chart that still has one is corrected while
        // loading, and it is written only if something changed.
        const QString background = chart.ChartBgColor().remove(u'#');
        if (background != chart.ChartBgColor())
            chart.setChartBgColor(background);
        TColor colour = clNone;
        // No colour leaves the row empty, hexadecimal text becomes a colour number, and other text
        // is shown unchanged so that the stored value stays visible.
        setRow(QStringLiteral("rChartBgColor"), background.isEmpty()                ? QVariant()
                                                : TryHexToColor(background, colour) ? QVariant(int(colour))
                                                                                    : QVariant(background));
        setRow(QStringLiteral("rChartShowLabels"), boolText(chart.ChartShowNames()));
        setRow(QStringLiteral("rChartShowValues"), boolText(chart.ChartShowValues()));
        setRow(QStringLiteral("rChartShowHover"), boolText(chart.ChartShowHover()));
        setRow(QStringLiteral("rChartAlpha"), QString::number(chart.ChartAlpha()));
        setRow(QStringLiteral("rChartColorPalette"), chart.ChartColorPalette());
        setRow(QStringLiteral("rChartConfig"), GetChartConfig(chart));
    }
    if (const EngineTable table = currentTable())
        LoadChartOptions(table.TblName(), chart);
}

// Chooses the summary for a chart that has none: that of its first value field if it is in the
// list of known ones, otherwise "SUM".
QString ReportsArea::defaultSummaryType(const EngineChart& chart) const
{
    // With a category field the chart's (first) value field may carry a summary of its own.
    ObjectTreeEngine* e = engine();
    const EngineTable table = currentTable();
    const QString valueField = chart.ChartYFldName().section(u'|', 0, 0);
    // Reads the category from the inspector row, not from the chart, so LoadChart has to fill that
    // row before it calls this.
    if (e && table && !rowText(QStringLiteral("rChartXFieldName")).isEmpty() && !valueField.isEmpty()) {
        // Trimmed and put in capitals before the comparison, so " avg" counts as "AVG". A field
        // without the property gives an empty text and falls through to "SUM".
        const QString own = e->fieldValue(table.TblName(), valueField, QStringLiteral("FldSummaryType"))
                                .value_or(QString())
                                .toString()
                                .trimmed()
                                .toUpper();
        if (summaryTypes.contains(own))
            return own;
    }
    return QStringLiteral("SUM");
}

// The one place where the address of a chart's configuration script is put together, from three
// fixed parts, an empty one, the table and the chart. Reading, saving and deleting all use it, so
// they meet the same script.
qelvo20::client::ScriptAddress ReportsArea::configKey(const EngineChart& chart) const
{
    const EngineTable table = currentTable();
    return {QStringLiteral("Client"),
            QStringLiteral("Chart"),
            QStringLiteral("Config"),
            QString(),
            table ? table.TblName() : QString(),
            chart ? chart.ChartName() : QString()};
}

QString ReportsArea::GetChartConfig(const EngineChart& chart) const
{
    if (!chart || !currentTable())
        return {};
    const qelvo20::client::EngineProject project = fen().Project();
    const qelvo20::client::ScriptAddress key = configKey(chart);
    // The existence test comes before the fetch, and a chart without a script gives an empty text.
    return project.ScriptExist(key) ? project.ScriptItem(key).ScriptCode() : QString();
}

// Sets the caption and carries it to the chart's menu item. The caller has to make sure that there
// is a current table.
void ReportsArea::writeCaption(const EngineChart& chart, const QString& caption)
{
    chart.setChartCaption(caption);
    // A chart's menu item is recognised by its address: chart "Chart1" of table "Orders" has
    // "Orders|Chart1". The search stops at the first match, and no match is no error.
    const QString url = currentTable().TblName() + u'|' + chart.ChartName();
    const qelvo20::client::EngineMenus menus = fen().MenuList();
    for (int position = 1; position <= menus.Count(); ++position) {
        const qelvo20::client::EngineMenu menu = menus.Item(position);
        if (menu && menu.MenuUrl() == url) {
            menu.setMenuText(caption);
            break;
        }
    }
}

// Two-axis types keep both titles in one text, so writing the first has to add the second from its
// row, or it would be lost: "Sales" with "Cost" beside it is stored as "Sales|Cost".
void ReportsArea::writeYTitle(const EngineChart& chart, const QString& title)
{
    if (form().state().chartTypes.dualAxisTypes().contains(chart.ChartType()))
        chart.setChartYAxisName(title + u'|' + rowText(chartrow::YCaption2));
    else
        chart.setChartYAxisName(title);
}

// Decides whether a field may split the chart into series. The engine is used without a test, so a
// current table and engine must exist, which the edit handler has checked by then.
bool ReportsArea::acceptSeriesField(const QString& field)
{
    ObjectTreeEngine* e = engine();
    const QString table = e->currentTableName();
    const ObjectFacts facts = objectFacts(*e, table);
    const QString x = rowText(QStringLiteral("rChartXFieldName"));
    // Starts from 0, which is then also the answer if the lookup does not set a value.
    const auto property = [e](const QString& name, const char* which) {
        QVariant value = 0;
        GetFieldProperty(*e, name, QString::fromLatin1(which), value);
        return value.toInt();
    };
    // On reports an empty field goes through the same test: it passes when the category field has
    // no row id or group level either.
    if (facts.reportType == QLatin1String("crosstab"))
        return property(field, "ColumnId") > 0 || property(field, "RowId") >= property(x, "RowId");
    // The same comparison by group level: the series field may be on the category's level or
    // deeper, not above it.
    if (facts.reportType == QLatin1String("summary"))
        return property(field, "GroupBy") >= property(x, "GroupBy");
    // Tables, views and other reports: any field of the Series list may split a multi-series chart.
    return !field.isEmpty() && VerticalGrid::editor(row(chartrow::SeriesFieldName)).items.contains(field);
}

// Stores one edited row in the current chart, choosing by the row's name. It runs for user edits
// and for values set while m_loading is down. Other rows it adjusts go through setRow and do not
// come back here, so whatever they show must also be written to the chart explicitly.
void ReportsArea::inspChartEditValueChanged(QTreeWidgetItem* changed)
{
    const EngineTable table = currentTable();
    const EngineChart chart = GetCurrentChart();
    if (!changed || !table || !chart)
        return;
    const QString name = VerticalGrid::rowName(changed);
    QVariant raw = VerticalGrid::value(changed);
    // Checked before anything is written; on refusal the row already shows the stored colour
    // again.
    if (name == QLatin1String("rChartBgColor") && refuseNonColour(m_inspector, changed, chart.ChartBgColor()))
        return;
    // Colour rows hold a number while the engine wants hexadecimal text, so the value is converted
    // here once for the branches below. An emptied row stays invalid and is stored as empty text.
    if (isColourRow(name) && raw.isValid()) {
        const QVariant colour = colourRowValue(raw);
        raw = colour.isValid() ? QVariant(ColorToHex(TColor(colour.toInt()))) : QVariant();
    }
    const QString v = raw.toString();
    const ChartTypeRegistry& types = form().state().chartTypes;
    ObjectTreeEngine* e = engine();
    // The engine's caption of a field, used as axis title when the field changes; it stays empty
    // if the lookup does not set one.
    const auto caption = [e](const QString& field) {
        QVariant value = QString();
        GetFieldProperty(*e, field, QStringLiteral("Caption"), value);
        return value.toString();
    };

    if (name == QLatin1String("rChartName")) {
        const QString old = chart.ChartName();
        const qelvo20::client::EngineCharts charts = table.Charts();
        // Charts are found by name, so an empty name or one already taken is not applied and the
        // row returns to the old one.
        if (v.isEmpty() || charts.ChartExist(v)) {
            setRow(name, old);
            return;
        }
        // The engine is renamed first and the node after it, because the node's text is what later
        // finds the chart.
        charts.Change(table.TblName(), old, v);
        if (QTreeWidgetItem* node = m_tree->currentItem())
            node->setText(0, v);
        // Fetched again under the new name for the caption update. The comparison that follows
        // ignores blanks, so a caption "Chart 1" counts as the old name "Chart1".
        const EngineChart renamed = charts.Item(v);
        // A caption that was the old name follows the new one, and the menu item with it.
        if (blanksRemoved(rowText(QStringLiteral("rChartCaption"))) == blanksRemoved(old)) {
            setRow(QStringLiteral("rChartCaption"), v);
            writeCaption(renamed, v);
        }
    } else if (name == QLatin1String("rChartCaption")) {
        writeCaption(chart, v);
    } else if (name == QLatin1String("rChartPosition")) {
        // A text outside the list changes nothing. The stored number is the index plus one,
        // matching what LoadChart reads.
        if (positions.contains(v))
            chart.setChartPosition(int(positions.indexOf(v)) + 1);
    } else if (name == QLatin1String("rChartType")) {
        // The row holds a name, so the code is searched for in the registry. A text that matches
        // no type leaves the chart's type unchanged.
        for (int code : types.allTypes()) {
            if (types.name(code) == v) {
                chart.setChartType(code);
                break;
            }
        }
        // A new type can bring other rows and another series type, so the inspector is arranged
        // again and the options are reloaded for the chart.
        LoadChartType(chart);
        LoadChartSeriesType(chart);
        LoadChartOptions(table.TblName(), chart);
        // Placing rows can move them about, so the focus is put back on the row the user was
        // editing.
        m_inspector->focusRow(rChartType());
    } else if (name == chartrow::SeriesType) {
        // Whatever is not the text for one series per field counts as 0, the series field.
        const int seriesType = v == SeriesPerFieldText ? 1 : 0;
        chart.setChartSeriesType(seriesType);
        LoadChartSeriesType(chart);
        // Going back to a single value field cuts the lists to their first entry: "Sales|Cost"
        // with "SUM,AVG" becomes "Sales" with "SUM". The rows are updated along with the chart
        // because setRow does not write.
        if (v == SeriesFieldText) {
            QString first = chart.ChartYFldName().section(u'|', 0, 0);
            // The first field may not be among the value choices of this table; the chart is then
            // left without one rather than with a field the row cannot offer.
            if (!VerticalGrid::editor(row(chartrow::YFieldName)).items.contains(first))
                first.clear();
            chart.setChartYFldName(first);
            setRow(chartrow::YFieldName, first);
            setRow(chartrow::SeriesColumns, first);
            const QString summary = fromCommaText(chart.ChartSummaryType()).value(0);
            chart.setChartSummaryType(summary);
            setRow(chartrow::SummaryValue, summary);
            chart.setChartSeriesYAxis(fromCommaText(chart.ChartSeriesYAxis()).value(0));
        }
        m_inspector->focusRow(row(chartrow::SeriesType));
    } else if (name == QLatin1String("rChartSortType")) {
        // An unknown text gives index -1, which is raised to 0, "NO SORT".
        chart.setChartSortType(std::max(0, int(sortTypes.indexOf(v))));
    } else if (name == QLatin1String("rChartSortSeq")) {
        chart.setChartSortSeq(v);
    } else if (name == QLatin1String("rChartXFieldName")) {
        // A new category field replaces the axis title with the field's caption, also when the
        // user had typed a title of their own.
        chart.setChartXFldName(v);
        const QString title = caption(v);
        setRow(QStringLiteral("rChartXCaption"), title);
        chart.setChartXAxisName(title);
    } else if (name == QLatin1String("rChartXCaption")) {
        chart.setChartXAxisName(v);
    } else if (name == chartrow::YFieldName) {
        // As with the category field, the title follows the field; it goes through writeYTitle so
        // that a second axis keeps its title.
        chart.setChartYFldName(v);
        const QString title = caption(v);
        setRow(QStringLiteral("rChartYCaption"), title);
        writeYTitle(chart, title);
    } else if (name == chartrow::SummaryValue) {
        chart.setChartSummaryType(v);
    } else if (name == QLatin1String("rChartYCaption")) {
        writeYTitle(chart, v);
    } else if (name == chartrow::YCaption2) {
        // The mirror of writeYTitle: the second title is new and the first is taken from its row.
        chart.setChartYAxisName(rowText(QStringLiteral("rChartYCaption")) + u'|' + v);
    } else if (name == chartrow::NameField) {
        chart.setChartNameFldName(v);
    } else if (name == chartrow::OpenField || name == chartrow::HighField || name == chartrow::LowField ||
               name == chartrow::CloseField) {
        // All four fields are written again whichever of them changed. Empty ones keep their place
        // between the bars, so the order open, high, low, close that LoadChart splits by is
        // preserved.
        chart.setChartYFldName(QStringList{rowText(chartrow::OpenField), rowText(chartrow::HighField),
                                           rowText(chartrow::LowField), rowText(chartrow::CloseField)}
                                   .join(u'|'));
    } else if (name == chartrow::SeriesFieldName) {
        // There are three outcomes: an accepted field is stored, a refused one brings a warning
        // and the stored field back into the row, and an empty one that does not pass clears the
        // chart's field and warns that it is missing.
        if (acceptSeriesField(v)) {
            chart.setChartSeriesFldName(v);
        } else if (!v.isEmpty()) {
            form().prompter().warning(tr("The field '%1' cannot be used for series.").arg(v));
            setRow(name, chart.ChartSeriesFldName());
        } else {
            chart.setChartSeriesFldName(QString());
            form().prompter().warning(tr("Missing series field."));
        }
    } else if (name == chartrow::SeriesFieldOrder) {
        chart.setChartSeriesFldOrder(v);
    } else if (name == QLatin1String("rChartWidth") || name == QLatin1String("rChartHeight") ||
               name == QLatin1String("rChartAlpha")) {
        // Text that is no whole number throws before anything is stored, and the exception leaves
        // through the guarded call around this handler. The value range is left to the limits of
        // the row's editor.
        bool ok = false;
        const int number = v.toInt(&ok);
        if (!ok)
            throw std::invalid_argument(("'" + v + "' is not a valid integer value").toStdString());
        if (name == QLatin1String("rChartWidth"))
            chart.setChartWidth(number);
        else if (name == QLatin1String("rChartHeight"))
            chart.setChartHeight(number);
        else
            chart.setChartAlpha(number);
    } else if (name == QLatin1String("rChartColorPalette")) {
        chart.setChartColorPalette(v);
    } else if (name == QLatin1String("rChartBgColor")) {
        chart.setChartBgColor(v);
    } else if (name == QLatin1String("rChartShow")) {
        // The list's check box shows the same state as this row, so it is set along with the
        // engine.
        const bool show = v == QLatin1String("True");
        chart.setShowChart(show);
        if (QTreeWidgetItem* node = m_tree->currentItem())
            node->setCheckState(0, show ? Qt::Checked : Qt::Unchecked);
    } else if (name == QLatin1String("rChartShowLabels")) {
        chart.setChartShowNames(v == QLatin1String("True"));
    } else if (name == QLatin1String("rChartShowValues")) {
        chart.setChartShowValues(v == QLatin1String("True"));
    } else if (name == QLatin1String("rChartShowHover")) {
        chart.setChartShowHover(v == QLatin1String("True"));
    }
}

void ReportsArea::rowButtonClick(const QString& rowName)
{
    if (rowName == QLatin1String("rChartCaption"))
        rChartCaptionEditPropertiesButtonClick();
    else if (rowName == QLatin1String("rChartXCaption"))
        rChartXCaptionEditPropertiesButtonClick();
    else if (rowName == QLatin1String("rChartYCaption"))
        rChartYCaptionEditPropertiesButtonClick();
    else if (rowName == chartrow::YCaption2)
        rChartYCaption2EditPropertiesButtonClick();
    else if (rowName == QLatin1String("rChartConfig"))
        rChartConfigEditPropertiesButtonClick();
    else if (rowName == QLatin1String("rChartDetailReport"))
        rChartDetailReportEditPropertiesButtonClick();
    else if (rowName == chartrow::SeriesColumns)
        rChartSeriesColumnsEditPropertiesButtonClick();
    else if (rowName == QLatin1String("rChartColorPalette"))
        rChartColorPaletteEditPropertiesButtonClick();
    else if (rowName == QLatin1String("rChartBgColor"))
        rChartBgColorEditPropertiesSelectCustomColor();
}

void ReportsArea::rChartCaptionEditPropertiesButtonClick()
{
    form().ShowPropertyEditor(10);
}

void ReportsArea::rChartXCaptionEditPropertiesButtonClick()
{
    form().ShowPropertyEditor(11);
}

void ReportsArea::rChartYCaptionEditPropertiesButtonClick()
{
    form().ShowPropertyEditor(12);
}

void ReportsArea::rChartYCaption2EditPropertiesButtonClick()
{
    form().ShowPropertyEditor(14);
}

void ReportsArea::rChartConfigEditPropertiesButtonClick()
{
    const EngineChart chart = GetCurrentChart();
    if (!chart || !currentTable())
        return;
    const qelvo20::client::EngineProject project = fen().Project();
    const qelvo20::client::ScriptAddress key = configKey(chart);
    // Remembered before editing, since it decides what saving means: delete the script, change it
    // or add one first.
    const bool existed = project.ScriptExist(key);
    QString text = existed ? project.ScriptItem(key).ScriptCode() : QString();
    TfrmCodeEditor editor(form(), &form());
    editor.SetLanguage(TpsLanguage::psJavaScript);
    editor.setWindowTitle(editor.windowTitle() + QStringLiteral(" - ") + chart.ChartName());
    // Repaints the inspector on leaving, whether the edit was kept or cancelled.
    const ScopeExit repaint([this] { m_inspector->viewport()->update(); });
    if (!editor.EditString(text))
        return;
    text = text.trimmed();
    if (blanksRemoved(text).isEmpty())
        text.clear();
    // Only shows the text. The script itself is stored below, as the edit handler has no branch
    // for this row.
    setRow(QStringLiteral("rChartConfig"), text);
    // An emptied text removes an existing script. If there was none, nothing happens, so no empty
    // script is created.
    if (existed && text.isEmpty()) {
        project.DeleteScript(key);
    } else if (!text.isEmpty()) {
        // A new script must be added before its code can be set; if adding fails, the code is not
        // written.
        if (existed || project.AddScript(key))
            project.ScriptItem(key).setScriptCode(text);
    }
}

void ReportsArea::rChartDetailReportEditPropertiesButtonClick()
{
    const EngineChart chart = GetCurrentChart();
    ObjectTreeEngine* e = engine();
    if (!chart || !currentTable() || !e)
        return;
    DatabasePane& pane = DatabasePane::of(form());
    const BookmarkScope bookmark(form().state().bookmarks, pane.selection());
    TfrmDrillDown dialog(*e, form().state().projectObjects.names(), &form());
    // The dialog gets the chart's stored values before prepare() is called, and nothing goes back
    // to the chart until it is accepted.
    dialog.DetailReport = chart.ChartDrillTable();
    dialog.setSourceFields(chart.ChartDrillSourceFields());
    dialog.setTargetFields(chart.ChartDrillTargetFields());
    dialog.prepare();
    if (form().runDialog(dialog) != QDialog::Accepted)
        return;
    const QString report = dialog.DetailReport;
    chart.setChartDrillTable(report);
    if (!report.isEmpty()) {
        const QString targets = dialog.TargetFields();
        // The pane's marks for the report are refreshed only if MarkDetailReport returns true.
        if (MarkDetailReport(*e, report, targets))
            pane.RefreshTableGenStates(report);
        chart.setChartDrillSourceFields(dialog.SourceFields());
        chart.setChartDrillTargetFields(targets);
    } else {
        // Without a detail report the field links have no meaning, so they are emptied with it.
        chart.setChartDrillSourceFields(QString());
        chart.setChartDrillTargetFields(QString());
    }
    setRow(QStringLiteral("rChartDetailReport"), report);
}

// Edits a chart's series as rows of field, summary, axis and rendering. The chart stores them as
// four parallel lists, the fields joined by bars and the rest as comma text.
void ReportsArea::rChartSeriesColumnsEditPropertiesButtonClick()
{
    const EngineChart chart = GetCurrentChart();
    const EngineTable table = currentTable();
    ObjectTreeEngine* e = engine();
    if (!chart || !table || !e)
        return;
    const ChartTypeRegistry& types = form().state().chartTypes;
    TfrmChartFields dialog(*e, &form());
    dialog.ChartType = chart.ChartType();
    dialog.openHelp = [this](const QString& page) { form().OpenHelpFile(page); };
    if (types.combinationTypes().contains(dialog.ChartType))
        dialog.SetMode(TChartType::ctCombination);
    else if (types.multiSeriesTypes().contains(dialog.ChartType))
        dialog.SetMode(TChartType::ctMultiSeries);
    dialog.setTableName(table.TblName());
    dialog.HelpPage = QStringLiteral("chartsetup.html");
    // For types that the registry does not list as multi-series the dialog is not shown and the
    // chart stays as it is.
    if (!types.multiSeriesTypes().contains(dialog.ChartType))
        return;
    // Entry i of each list describes the same series, so they have to be read and written in the
    // same order.
    const QStringList fields = chart.ChartYFldName().split(u'|');
    const QStringList summaries = fromCommaText(chart.ChartSummaryType());
    const QStringList axes = fromCommaText(chart.ChartSeriesYAxis());
    const QStringList renderings = fromCommaText(chart.ChartSeriesRenderAs());
    // More stored series than the table has fields: each keeps a row (none for a table the engine
    // does not know, which has no rows at all).
    const bool stored = !chart.ChartYFldName().isEmpty();
    // With five stored series and three rows, the fields at index 3 and 4 get rows of their own,
    // so that accepting the dialog does not drop them.
    while (stored && dialog.rowCount() > 0 && dialog.rowCount() < fields.size())
        dialog.addRow(fields.at(dialog.rowCount()));
    // The other lists may be shorter than the fields. Missing entries get "SUM", axis "1" and no
    // rendering.
    for (int i = 0; stored && i < fields.size() && i < dialog.rowCount(); ++i)
        dialog.setSeries(i, fields.at(i), i < summaries.size() ? summaries.at(i) : QStringLiteral("SUM"),
                         i < axes.size() ? axes.at(i) : QStringLiteral("1"),
                         i < renderings.size() ? renderings.at(i) : QString());
    dialog.FormShow();
    if (form().runDialog(dialog) != QDialog::Accepted)
        return;
    QStringList newFields;
    QStringList newSummaries;
    QStringList newAxes;
    QStringList newRenderings;
    for (int i = 0; i < dialog.rowCount(); ++i) {
        const QString field = dialog.fieldBox(i)->currentText();
        // A row without a field is left out of all four lists, which keeps their entries aligned.
        if (field.isEmpty())
            continue;
        newFields.append(field);
        newSummaries.append(dialog.summaryBox(i)->currentText());
        // A column that the dialog does not show contributes nothing, so its list is stored empty.
        if (dialog.yAxisVisible())
            newAxes.append(QString::number(dialog.yAxisBox(i)->value()));
        if (dialog.renderAsVisible())
            newRenderings.append(dialog.renderAsBox(i)->currentText());
    }
    // A table the engine does not know gives no rows: nothing was shown, so nothing is stored. Rows
    // the user emptied one by one are what the user chose, also when none is left.
    if (dialog.rowCount() == 0)
        return;
    // The row is only shown here; the edit handler has no branch for it, so the chart is written
    // directly below.
    setRow(chartrow::SeriesColumns, toCommaText(newFields));
    chart.setChartYFldName(newFields.join(u'|'));
    chart.setChartSummaryType(toCommaText(newSummaries));
    chart.setChartSeriesYAxis(toCommaText(newAxes));
    chart.setChartSeriesRenderAs(toCommaText(newRenderings));
}

void ReportsArea::rChartColorPaletteEditPropertiesButtonClick()
{
    if (!GetCurrentChart())
        return;
    TfrmPalette dialog(&form());
    // The palette's custom colours come as the theme editor's do.
    dialog.selectCustomColor = [this](VerticalGrid* grid) {
        return form().generation().theme().vgThemeEditorRowEditPropertiesSelectCustomColor(grid);
    };
    QString text = rowText(QStringLiteral("rChartColorPalette"));
    // A chart without a palette starts the dialog with the default one. It is stored only if the
    // user accepts.
    if (text.trimmed().isEmpty())
        text = QString::fromLatin1(DefaultPalette);
    dialog.setColors(text);
    if (form().runDialog(dialog) != QDialog::Accepted)
        return;
    // The row's change writes the palette to the chart.
    m_inspector->setValue(row(QStringLiteral("rChartColorPalette")), dialog.Colors());
}

// Serves the colour rows of both grids by taking the grid on the visible tab and its focused row.
// With no focused row, or with a category focused, it does nothing.
void ReportsArea::rChartBgColorEditPropertiesSelectCustomColor()
{
    VerticalGrid* grid = m_pages->currentWidget() == m_inspector  ? m_inspector
                         : m_pages->currentWidget() == m_advanced ? m_advanced
                                                                  : nullptr;
    VerticalGridRow focused = grid ? grid->focusedRow() : nullptr;
    if (!focused || VerticalGrid::isCategory(focused))
        return;
    // At the grid's right edge, just below the focused row.
    const QPoint left = grid->parentWidget() ? grid->parentWidget()->mapToGlobal(grid->geometry().topLeft())
                                             : grid->mapToGlobal(QPoint(0, 0));
    // Adds up the heights of the rows from the top visible one down to the focused one, with one
    // pixel for each. With rows 20 pixels high and the third one focused, y is 1 + 3 * 21 = 64.
    int y = 1;
    for (QTreeWidgetItem* visible = grid->itemAt(0, 0); visible; visible = grid->itemBelow(visible)) {
        y += grid->visualItemRect(visible).height() + 1;
        if (visible == focused)
            break;
    }
    const QPoint at(left.x() + grid->width() - TWebColordlg::WebColorFormWidth() - 22,
                    grid->mapToGlobal(QPoint(0, y)).y());
    const int height = grid->visualItemRect(focused).height();
    // A pickColour function, if set, is asked in place of the dialog. The lambda is called at its
    // end, so the dialog runs only when there is no such function.
    const QString chosen = pickColour ? pickColour(at, height) : [this, at, height] {
        TWebColordlg& picker = form().WebColordlg1();
        picker.ScreenLeft = at.x();
        picker.ScreenTop = at.y();
        picker.OffsetY = height;
        return picker.Execute(QString());
    }();
    // No choice: the row keeps its colour (or none).
    if (chosen.isEmpty())
        return;
    grid->closeInPlaceEditor();
    // Set without raising m_loading, so the change goes through valueChanged and the grid's own
    // edit handler stores the colour.
    grid->setValue(focused, int(HexToColor(chosen)));
}

// ---------------------------------------------------------------- Chart.js options

void ReportsArea::LoadChartOptions(const QString& tableName, const EngineChart& chart)
{
    // Shows a chart's Chart.js options: finds the manifest, rebuilds the option rows if it
    // changed, then fills in this chart's values. Qt stacks cursor overrides, so the guard that
    // follows takes off exactly this one on each way out.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ScopeExit restore([] { QApplication::restoreOverrideCursor(); });
    const QScopedValueRollback loading(m_loading, true);
    const QString manifest = formats::vyextension2::findChartManifest(form().state().workingFolder);
    bool found = false;
    if (!manifest.isEmpty()) {
        // A package description that is missing, not an object or nameless counts as no manifest.
        const QJsonDocument package = QJsonDocument::fromJson(
            ReadUtf8TextFile(QFileInfo(manifest).absolutePath() + QStringLiteral("/package.json")).toUtf8());
        const QString packageName =
            package.isObject() ? package.object().value(QStringLiteral("name")).toString() : QString();
        if (!packageName.isEmpty()) {
            const qelvo20::client::EngineExtension extension = fen().Project().Extensions().Item(packageName);
            // With the extension missing or switched off, the user is told and the option rows and
            // their values are not touched.
            if (!extension || !extension.Enabled()) {
                form().prompter().warning(tr("The Chart.js extension is not enabled."));
                return;
            }
            found = true;
        }
    }
    // Remembered for UpdateChartGrid, which runs afterwards and would otherwise enable the options
    // grid merely because there are charts.
    m_optionsAvailable = found;
    form().inspectors().SetGridEnabled(m_advanced, found);
    if (!found)
        return;
    const QDateTime modified = QFileInfo(manifest).lastModified();
    // The rows depend on the manifest alone, so they are rebuilt only if its path or its time has
    // changed. For another chart the same rows are simply filled again.
    if (modified != m_manifestTime || manifest != m_manifestFile) {
        // Remembered before binding: a manifest that does not bind is not read again until it changes.
        m_manifestTime = modified;
        m_manifestFile = manifest;
        try {
            const formats::vyextension2::TXMLVyextensionType bound =
                formats::vyextension2::Loadvyextension(manifest);
            QList<ChartOptionAttribute> attributes;
            // Copied into plain records, so that the building of the rows does not depend on the
            // types of the manifest reader.
            for (const auto& attribute : bound.chartAttributes()) {
                attributes.append({attribute.name, attribute.type, attribute.category, attribute.option,
                                   attribute.min.optionalInt(), attribute.max.optionalInt()});
            }
            AddChartOptionRows(attributes);
        } catch (const std::exception&) {
            // A manifest that cannot be read leaves the rows as they were.
        }
    }
    // Each option is fetched on its own by extension, table, chart and attribute. Rows without a
    // stored value are set too, which removes what the previous chart had there.
    for (const VerticalGridRow option : m_advanced->editorRows()) {
        const QVariant stored =
            fen().GetExtChartAtt(chartExtension, tableName, chart.ChartName(), optionAttribute(option));
        // An empty text counts as not set, the same as no value at all.
        QVariant shown = stored.isValid() && !stored.toString().isEmpty() ? stored : QVariant();
        TColor colour = clNone;
        // The colour editor works with numbers; text that is no hexadecimal colour is left as it
        // is and shown.
        if (VerticalGrid::tag(option) == 1 && shown.isValid() && TryHexToColor(shown.toString(), colour))
            shown = int(colour);
        // Check boxes compare with fixed texts, so the stored value is first brought into the form
        // they know.
        if (VerticalGrid::editor(option).kind == RowEditorKind::CheckBox)
            shown = chartOptionCheckValue(shown);
        m_advanced->setValue(option, shown);
        // Follows the setting of the value, because the text colour depends on whether there is
        // one.
        vgChartAdvancedDrawValue(option);
    }
}

void ReportsArea::AddChartOptionRows(const QList<ChartOptionAttribute>& attributes)
{
    // The rows and the map from row names to attributes belong together and are emptied together,
    // or names from an earlier manifest would still be found.
    m_advanced->clearRows();
    m_optionAttributes.clear();
    for (const ChartOptionRow& option : chartOptionRows(attributes)) {
        VerticalGridRow category = nullptr;
        // Categories are matched by caption among the top-level rows, so options of one category
        // may be scattered over the manifest and still end up together. The search stops at the
        // first match.
        for (int i = 0; !category && i < m_advanced->topLevelItemCount(); ++i)
            if (VerticalGrid::caption(m_advanced->topLevelItem(i)) == option.category)
                category = m_advanced->topLevelItem(i);
        // Created when its first option turns up; that option's index gives it a name of its own.
        if (!category)
            category = m_advanced->addCategory(QStringLiteral("Category") + QString::number(option.index),
                                               option.category);
        RowEditor editor;
        switch (option.kind) {
        case ChartOptionRow::Options:
            editor.kind = RowEditorKind::Combo;
            editor.items = option.items;
            break;
        case ChartOptionRow::Boolean:
            editor.kind = RowEditorKind::CheckBox;
            // Lets the box show a third state for an option that is not set, beside the stored "1"
            // and "0", so it can be told apart from one that is switched off.
            editor.nullInactive = true;
            editor.checkedValue = QStringLiteral("1");
            editor.uncheckedValue = QStringLiteral("0");
            break;
        case ChartOptionRow::Integer:
        case ChartOptionRow::Float:
            editor.kind = option.kind == ChartOptionRow::Integer ? RowEditorKind::Spin : RowEditorKind::Float;
            editor.minimum = option.minimum;
            editor.maximum = option.maximum;
            break;
        case ChartOptionRow::Font:
            editor.kind = RowEditorKind::Font;
            break;
        case ChartOptionRow::Colour:
            editor = colourRowEditor();
            break;
        default:
            // Kinds without an editor of their own are edited as plain text.
            editor.kind = RowEditorKind::Text;
            break;
        }
        const VerticalGridRow added = m_advanced->addRow(option.name, option.caption, editor, category);
        // The tag travels with the row; loading, editing and the button handler recognise a colour
        // option by it.
        VerticalGrid::setTag(added, option.tag);
        // Kept because the row's name need not be the attribute's; optionAttribute translates it
        // back for the engine.
        m_optionAttributes.insert(option.name, option.attribute);
    }
}

void ReportsArea::vgChartAdvancedDrawValue(QTreeWidgetItem* option)
{
    // An option not set shows in grey: the extension's default applies.
    const RowEditorKind kind = VerticalGrid::editor(option).kind;
    // Only number rows are coloured. Column 1 holds the value, so the caption keeps its normal
    // colour.
    if (kind == RowEditorKind::Spin || kind == RowEditorKind::Float)
        option->setForeground(1, VerticalGrid::value(option).isValid()
                                     ? QBrush(Qt::black)
                                     : m_advanced->palette().brush(QPalette::Dark));
}

QString ReportsArea::optionAttribute(QTreeWidgetItem* option) const
{
    const QString name = VerticalGrid::rowName(option);
    // A row missing from the map gets its attribute from its name, with underscores turned into
    // dots, so "scales_x" would become "scales.x". The replacement works on a copy, because it
    // changes the text in place.
    return m_optionAttributes.value(name, QString(name).replace(u'_', u'.'));
}

// Stores one edited option for the current chart. Colours go through the same refusal and
// conversion as in the inspector, with tag 1 in place of the row's name as the sign of a colour.
void ReportsArea::vgChartAdvancedEditValueChanged(QTreeWidgetItem* option)
{
    const EngineTable table = currentTable();
    const EngineChart chart = GetCurrentChart();
    if (!option || !table || !chart)
        return;
    QVariant value = VerticalGrid::value(option);
    // The stored value is fetched only for colour rows, where a refused text has to be replaced by
    // it.
    if (VerticalGrid::tag(option) == 1 &&
        refuseNonColour(m_advanced, option,
                        fen().GetExtChartAtt(chartExtension, table.TblName(), chart.ChartName(),
                                             optionAttribute(option))))
        return;
    // The row's colour number goes back to the hexadecimal text that LoadChartOptions expects to
    // read.
    if (VerticalGrid::tag(option) == 1 && value.isValid()) {
        const QVariant colour = colourRowValue(value);
        value = colour.isValid() ? QVariant(ColorToHex(TColor(colour.toInt()))) : QVariant();
    }
    // An emptied row is passed on as an invalid value, which LoadChartOptions also treats as not
    // set.
    fen().SetExtChartAtt(chartExtension, table.TblName(), chart.ChartName(), optionAttribute(option), value);
    // The edit may have set or emptied the option, so its text colour is worked out anew.
    vgChartAdvancedDrawValue(option);
}

} // namespace tavrin
