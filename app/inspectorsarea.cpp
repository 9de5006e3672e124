/*
 * Builds the two property grids of the table page, fills them from the project engine for the
 * current object and writes each edit back. Rows are created on demand and known by name: the
 * lookup tables below tie a row name to an engine property. LoadTableSettings records the object
 * in m_shown, arranges and hides rows for its kind, then loads both grids while m_loading is set.
 * The value-changed handlers return early under that flag, so filling a row does not store it
 * again. Edits go to the object in m_shown, and later code relies on that being set first.
 */
#include "inspectorsarea.h"

#include "fieldsgridarea.h"
#include "mainform.h"
#include "relationshipspanel.h"
#include "tablesgridarea.h"

#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "database/pane/objecttreeengine.h"
#include "tablesettings/fieldtypes.h"
#include "tablesettings/frmmultipage.h"
#include "tablesettings/inspectormaps.h"
#include "widgets/lazybuild.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <climits>

namespace tavrin {

using widgets::RowEditor;
using widgets::RowEditorKind;
using widgets::VerticalGrid;
using widgets::VerticalGridRow;
namespace map = inspectormap;

namespace {

// Passed to VerticalGrid::boundProperty both when a value is loaded and when it is written, so a
// row is read from and stored to the same property. A row whose name lacks this prefix needs an
// entry in one of the tables below or a branch of its own.
const QString boundPrefix = QStringLiteral("vgrTbl");

// The nullInactive variant is used for the HTML and XML export rows, which loadOptionsInspector
// sets to null for reports.
RowEditor check(bool nullInactive = false)
{
    RowEditor editor{RowEditorKind::CheckBox};
    editor.nullInactive = nullInactive;
    return editor;
}

// The number of buttons matters to the buttonClicked handler: "Page labels" has two, and the index
// of the pressed one decides what opens. A read-only row still has its buttons, as "Sort" does.
RowEditor text(int buttons = 0, bool readOnly = false)
{
    RowEditor editor{RowEditorKind::Text};
    editor.buttons = buttons;
    editor.readOnly = readOnly;
    return editor;
}

// Both limits end up in the row's editor, where the integerRejected handler in the constructor
// reads them back to word its message.
RowEditor spin(int minimum, int maximum)
{
    RowEditor editor{RowEditorKind::Spin};
    editor.minimum = minimum;
    editor.maximum = maximum;
    return editor;
}

// With open set, the user may type a text that is not among the items. The return-page rows need
// this; the other lists keep to their captions. An empty list is a placeholder that a loader fills
// for each object.
RowEditor list(const QStringList& items, bool open = false)
{
    RowEditor editor{RowEditorKind::Combo};
    editor.items = items;
    editor.editableList = open;
    return editor;
}

// Decides on both directions of conversion: shownValue turns such a row's value into text and
// storedValue turns the text back into a Boolean.
bool isCheck(VerticalGridRow row)
{
    return VerticalGrid::editor(row).kind == RowEditorKind::CheckBox;
}

// An engine value as a row shows it: check boxes hold "True"/"False" (null stays null).
QVariant shownValue(VerticalGridRow row, const QVariant& stored)
{
    // An invalid variant and a null one both come out as the same empty value, so callers need not
    // tell a missing property from a null one.
    if (!stored.isValid() || stored.isNull())
        return {};
    if (isCheck(row))
        return boolCellText(stored);
    return stored;
}

// A row's value as the engine takes it: Booleans for check boxes, integers as posted, else text.
QVariant storedValue(VerticalGridRow row)
{
    const QVariant value = VerticalGrid::value(row);
    // The comparison is exact: "True" gives true, any other valid text gives false, and an empty
    // box gives an invalid variant. The change handlers turn away empty boxes before they get this
    // far.
    if (isCheck(row))
        return value.isValid() ? QVariant(value.toString() == QLatin1String("True")) : QVariant();
    // The integer type has to survive here, because vgTableEditValueChanged refuses a value that
    // is not an integer for a row tagged IntegerTag. Turning 5 into "5" at this point would stop
    // such rows from being saved.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value;
    return value.toString();
}

// Keyed by the message number that is also given to ShowAgainMessage, so the number and its text
// have to be kept in step. The hash is built on the first call and shared afterwards.
const QHash<int, QString>& notices()
{
    static const QHash<int, QString> texts{
        {40,
         QStringLiteral("This table has no primary key, 'Selected records' export type is not applicable. "
                        "Export type will be changed to 'Current page'.")},
        {41,
         QStringLiteral("Note that this feature requires PDF Export extension, click Tools->Extensions from "
                        "the main menu to enable.")},
    };
    return texts;
}

// The table options and their project-wide counterparts (the table's name is "Tbl" and the global one).
// The comparison covers all of them but InlineDelete, which is copied only.
const QStringList& globalOptions()
{
    static const QStringList names{
        QStringLiteral("RecPerPage"),
        QStringLiteral("RecPerPageList"),
        QStringLiteral("PagerStyle"),
        QStringLiteral("GrpPerPage"),
        QStringLiteral("GrpPerPageList"),
        QStringLiteral("TopPageLink"),
        QStringLiteral("BottomPageLink"),
        QStringLiteral("MultiDelete"),
        QStringLiteral("RecPerRow"),
        QStringLiteral("SortType"),
        QStringLiteral("LinkOnLeft"),
        QStringLiteral("InlineDelete"),
        QStringLiteral("PrinterFriendly"),
        QStringLiteral("ExportWord"),
        QStringLiteral("ExportExcel"),
        QStringLiteral("ExportEmail"),
        QStringLiteral("ExportType"),
        QStringLiteral("DetailViewPaging"),
        QStringLiteral("DetailEditPaging"),
        QStringLiteral("ViewExport"),
        QStringLiteral("ListExport"),
        QStringLiteral("UseButtonsForLinks"),
        QStringLiteral("UseDropDownForListOptions"),
        QStringLiteral("UseDropDownForExport"),
        QStringLiteral("UseDropDownForAction"),
        QStringLiteral("ExportPDF"),
        QStringLiteral("ExportHtml"),
        QStringLiteral("ExportXml"),
        QStringLiteral("ExportCsv"),
    };
    return names;
}

bool sameOption(const QVariant& a, const QVariant& b)
{
    // One side may hold a Boolean and the other a text or number for the same setting, so a single
    // Boolean is enough to compare both as check box texts. Otherwise the texts decide: the
    // integer 20 equals "20", and a null equals an empty string.
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return boolCellText(a) == boolCellText(b);
    return a.toString() == b.toString();
}

// The option rows with a plain property; the rows with a mapping are handled by name.
const QHash<QString, QString>& optionProperties()
{
    // Loading walks the whole hash, so each key must be a row made by buildOptionRows. Writing
    // tests the special rows first: page sizes, the multi-column row and the global switch have
    // their own branches, and the general branch takes what is left.
    static const QHash<QString, QString> properties{
        {QStringLiteral("vgrTableOptionsUseGlobal"), QStringLiteral("TblUseGlobal")},
        {QStringLiteral("vgrTopPager"), QStringLiteral("TblTopPageLink")},
        {QStringLiteral("vgrBottomPager"), QStringLiteral("TblBottomPageLink")},
        {QStringLiteral("vgrExportPrint"), QStringLiteral("TblPrinterFriendly")},
        {QStringLiteral("vgrExportCSV"), QStringLiteral("TblExportCsv")},
        {QStringLiteral("vgrExportHTML"), QStringLiteral("TblExportHtml")},
        {QStringLiteral("vgrExportExcel"), QStringLiteral("TblExportExcel")},
        {QStringLiteral("vgrExportWord"), QStringLiteral("TblExportWord")},
        {QStringLiteral("vgrExportXML"), QStringLiteral("TblExportXml")},
        {QStringLiteral("vgrExportPDF"), QStringLiteral("TblExportPDF")},
        {QStringLiteral("vgrExportEmail"), QStringLiteral("TblExportEmail")},
        {QStringLiteral("vgrExportOptionBtnDropdown"), QStringLiteral("TblUseDropDownForExport")},
        {QStringLiteral("vgrRecPerPage"), QStringLiteral("TblRecPerPage")},
        {QStringLiteral("vgrPageSizes"), QStringLiteral("TblRecPerPageList")},
        {QStringLiteral("vgrLinksOnLeft"), QStringLiteral("TblLinkOnLeft")},
        {QStringLiteral("vgrLinkButton"), QStringLiteral("TblUseButtonsForLinks")},
        {QStringLiteral("vgrListOptionBtnDropdown"), QStringLiteral("TblUseDropDownForListOptions")},
        {QStringLiteral("vgrPagerBtnDropdown"), QStringLiteral("TblUseDropDownForAction")},
        {QStringLiteral("vgrMultiDelete"), QStringLiteral("TblMultiDelete")},
        {QStringLiteral("vgrMultiColumn"), QStringLiteral("TblRecPerRow")},
        {QStringLiteral("vgrListPageExport"), QStringLiteral("TblListExport")},
        {QStringLiteral("vgrViewPagePager"), QStringLiteral("TblDetailViewPaging")},
        {QStringLiteral("vgrViewPageExport"), QStringLiteral("TblViewExport")},
        {QStringLiteral("vgrEditPagePager"), QStringLiteral("TblDetailEditPaging")},
        {QStringLiteral("vgrGroupPerPage"), QStringLiteral("TblGrpPerPage")},
        {QStringLiteral("vgrGroupPageSizes"), QStringLiteral("TblGrpPerPageList")},
    };
    return properties;
}

// Return-page rows and where they keep their page code (the table's, or the project's).
struct ReturnPageRow
{
    const char* row;
    const char* property;
    bool project;
};
// loadTableInspector turns the stored code into a caption and vgTableEditValueChanged turns the
// caption back into a code, both by walking this array. An entry added here is therefore loaded
// and saved without further code, provided buildTableRows adds a row of that name.
constexpr ReturnPageRow returnPageRows[] = {
    {"vgrReturnOnAdd", "TblAddReturnPage", false},
    {"vgrReturnOnEdit", "TblEditReturnPage", false},
    {"vgrReturnOnGridAdd", "TblGridAddReturnPage", false},
    {"vgrReturnOnGridEdit", "TblGridEditReturnPage", false},
    {"vgrReturnOnRegister", "RegisterReturnPage", true},
};

// Rows written under a property of another name than their own.
const QHash<QString, QString>& explicitProperties()
{
    // None of these names starts with boundPrefix, so vgTableEditValueChanged looks here before it
    // tries boundProperty. Without an entry the edit would reach the final branch and be dropped.
    static const QHash<QString, QString> properties{
        {QStringLiteral("vgrIncludeFiles"), QStringLiteral("IncludeFiles")},
        {QStringLiteral("vgrOutputFolder"), QStringLiteral("OutputFolder")},
        {QStringLiteral("vgrShowGroupHeaderAsRow"), QStringLiteral("ShowGroupHeaderAsRow")},
        {QStringLiteral("vgrShowCompactSummaryFooter"), QStringLiteral("ShowCompactSummaryFooter")},
        {QStringLiteral("vgrPreviewField"), QStringLiteral("PreviewField")},
        {QStringLiteral("vgrUseColumnVisibility"), QStringLiteral("UseColumnVisibility")},
    };
    return properties;
}

} // namespace

// Makes the page's widgets and connections at once but leaves the rows of both grids to a lazy
// build. Methods that need rows call ensure() first or are reached from one that did.
InspectorsArea::InspectorsArea(TMainForm& form) : MainFormArea(form)
{
    // Created without a parent. The splitter, the panel and both grids hang below it and are
    // destroyed with it.
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabTable"));
    auto* splitter = new QSplitter(Qt::Horizontal, m_tab);
    auto* panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("dpTable"));
    panel->setWindowTitle(tr("Table Options"));
    auto* title = new QLabel(panel->windowTitle(), panel);
    title->setMargin(3);
    m_table = new VerticalGrid(panel);
    m_table->setObjectName(QStringLiteral("vgTable"));
    m_table->setHeaderWidth(230);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(title);
    panelLayout->addWidget(m_table);
    m_options = new VerticalGrid(splitter);
    m_options->setObjectName(QStringLiteral("vgTableOptions"));
    auto* layout = new QVBoxLayout(m_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    for (VerticalGrid* grid : {m_table, m_options}) {
        grid->setNullChecksLocked(true);
        grid->setPostOnKeyRelease(true);
        // Tells the grid which tag marks a whole-number row. buildTableRows sets that tag on
        // "Fields per row (Extended)", and the writing code checks it again.
        grid->setIntegerTag(IntegerTag);
        // A text left in an integer row is reported once, when its editing ends.
        connect(grid, &VerticalGrid::integerRejected, this,
                [this](QTreeWidgetItem* row, const QString& typed) {
                    // A whole number the spin box refused lies outside its range; saying it is no integer
                    // would mislead.
                    bool whole = false;
                    // Separates two kinds of refusal. With limits 1 to 999, typing 1000 parses as
                    // a whole number and is reported as out of range, while "12a" does not parse
                    // and is reported as no valid integer.
                    typed.trimmed().toInt(&whole);
                    const RowEditor limits = VerticalGrid::editor(row);
                    // The limits are optional values, so both are tested before they are
                    // dereferenced below. A row without them gets the plain message.
                    if (whole && limits.minimum && limits.maximum)
                        this->form().prompter().error(
                            QStringLiteral("'%1' is out of range: \"%2\" takes %3 to %4")
                                .arg(typed, VerticalGrid::caption(row))
                                .arg(*limits.minimum)
                                .arg(*limits.maximum));
                    else
                        this->form().prompter().error(
                            QStringLiteral("'%1' is not a valid integer value").arg(typed));
                });
    }
    // Both grids are filled in one build because row() searches them together. Showing either grid
    // triggers it, and so does ensure(), which lets code ask for a row before the page has been
    // seen.
    m_rowsBuild = new widgets::LazyBuild(m_table, [this] {
        buildTableRows();
        buildOptionRows();
    });
    m_rowsBuild->alsoOnShowOf(m_options);
    // The handler also sees changes that do not come from the user, which is why it tests
    // m_loading itself. Running it through guarded() leaves errors of the engine to the form.
    connect(m_table, &VerticalGrid::valueChanged, this, [this](QTreeWidgetItem* changed) {
        this->form().guarded([&] { vgTableEditValueChanged(changed); });
    });
    connect(m_options, &VerticalGrid::valueChanged, this, [this](QTreeWidgetItem* changed) {
        this->form().guarded([&] { vgTableOptionsEditValueChanged(changed); });
    });
    // One handler serves every button of the grid and picks the action by row name. Filter and
    // Sort are passed on to the tables grid, so the same editing code serves both places. The
    // button index matters for the page labels alone.
    connect(m_table, &VerticalGrid::buttonClicked, this, [this](QTreeWidgetItem* pressed, int button) {
        const QString name = VerticalGrid::rowName(pressed);
        this->form().guarded([&] {
            if (name == QLatin1String("vgrTblCaption"))
                vgrTblCaptionEditPropertiesButtonClick();
            else if (name == QLatin1String("vgrTblFilter"))
                this->form().tablesGrid().colFilterPropertiesButtonClick();
            else if (name == QLatin1String("vgrTableSort"))
                this->form().tablesGrid().colTableSortPropertiesButtonClick();
            else if (name == QLatin1String("vgrMultiPageLabels"))
                vgrMultiPageLabelsEditPropertiesButtonClick(button);
        });
    });

    // Both actions are owned by this object and end in m_extensions. They are only created here,
    // so triggering them without extensions set does nothing.
    m_applyColumn = new QAction(tr("Apply current property to all rows"), this);
    m_applyColumn->setObjectName(QStringLiteral("miApplyColToAll"));
    connect(m_applyColumn, &QAction::triggered, this,
            [this] { this->form().guarded([this] { miApplyColToAllClick(); }); });
    m_applyRow = new QAction(tr("Apply all properties of current row to all rows"), this);
    m_applyRow->setObjectName(QStringLiteral("miApplyRowToAll"));
    connect(m_applyRow, &QAction::triggered, this,
            [this] { this->form().guarded([this] { miApplyRowToAllClick(); }); });
}

// The names given here are keys, not mere labels: findRow, boundProperty and the lookup tables at
// the top all depend on them. Renaming a row without changing those places cuts it off from its
// property. Captions are free to change.
void InspectorsArea::buildTableRows()
{
    VerticalGrid& g = *m_table;
    VerticalGridRow c = g.addCategory(QStringLiteral("vgrTableGeneral"), tr("General"));
    g.addRow(QStringLiteral("vgrTableName"), tr("Name"), text(0, true), c);
    g.addRow(QStringLiteral("vgrTblGen"), tr("Generate"), check(), c);
    g.addRow(QStringLiteral("vgrTblCaption"), tr("Caption"), text(1), c);
    g.addRow(QStringLiteral("vgrTblFilter"), tr("Filter"), text(1), c);
    // Read-only because the text is composed by GetTableSortText; the sort is changed through the
    // button, and the change handler ignores this row.
    g.addRow(QStringLiteral("vgrTableSort"), tr("Sort"), text(1, true), c);
    g.addRow(QStringLiteral("vgrOutputFolder"), tr("Path"), text(), c);
    g.addRow(QStringLiteral("vgrIncludeFiles"), tr("Include common files"), check(), c);
    g.addRow(QStringLiteral("vgrTblDefault"), tr("Default"), check(), c);

    // Adds a run of check box rows under one category, in the order listed. The captions are plain
    // literals that reach tr() at run time.
    const auto checks = [&g](VerticalGridRow category,
                             const QList<std::pair<const char*, const char*>>& rows) {
        for (const auto& [name, caption] : rows)
            g.addRow(QString::fromLatin1(name), tr(caption), check(), category);
    };
    c = g.addCategory(QStringLiteral("vgrTableList"), tr("List Page"));
    checks(c, {{"vgrTblInlineAdd", "Inline-Add"},
               {"vgrTblInlineCopy", "Inline-Copy"},
               {"vgrTblInlineEdit", "Inline-Edit"},
               {"vgrTblGridAdd", "Grid-Add"},
               {"vgrTblGridEdit", "Grid-Edit"},
               {"vgrTblMultiEdit", "Multi-Edit"},
               {"vgrTblModalGridAdd", "Modal dialog (Grid-Add)"},
               {"vgrTblModalGridEdit", "Modal dialog (Grid-Edit)"},
               {"vgrTblModalMultiEdit", "Modal dialog (Multi-Edit)"},
               {"vgrTblImport", "Import"},
               {"vgrTblShowBlankListPage", "Requires search"},
               {"vgrTblDisplayRowCount", "Sequence number"},
               {"vgrTblDetailAdd", "Master/Detail Add (as Detail)"},
               {"vgrTblDetailEdit", "Master/Detail Edit (as Detail)"},
               {"vgrTblDetailView", "Master/Detail View (as Detail)"},
               {"vgrTblShowMultipleDetails", "Multiple detail tables"},
               {"vgrTblDetailShowCount", "Detail record count"},
               {"vgrUseColumnVisibility", "Column Visibility"}});
    // Starts with no items. loadTableInspector puts in the field names of the current object
    // before it sets the value.
    g.addRow(QStringLiteral("vgrPreviewField"), tr("Preview field"), list({}), c);

    c = g.addCategory(QStringLiteral("vgrTableSearch"), tr("Search"));
    g.addRow(QStringLiteral("vgrTblBasicSearch"), tr("Quick"), check(), c);
    g.addRow(QStringLiteral("vgrTblBasicSearchDefault"), tr("Default value (Quick)"), text(), c);
    g.addRow(QStringLiteral("vgrBasicSearchType"), tr("Default search type (Quick)"),
             list(map::searchTypeCaptions()), c);
    g.addRow(QStringLiteral("vgrTblExtendedBasicSearch"), tr("Extended"), check(), c);
    VerticalGridRow perRow = g.addRow(QStringLiteral("vgrTblExtSearchFldPerRow"),
                                      tr("Fields per row (Extended)"), spin(1, 999), c);
    // The tag makes the writing code insist on an integer value for this row, so a leftover text
    // is not stored in the property.
    VerticalGrid::setTag(perRow, IntegerTag);
    checks(c, {{"vgrTblSearch", "Advanced"},
               {"vgrTblQuery", "Query builder"},
               {"vgrTblModalSearch", "Modal dialog (Advanced) "},
               {"vgrTblSearchHighlight", "Highlight"}});

    c = g.addCategory(QStringLiteral("vgrTableView"), tr("View Page"));
    checks(c, {{"vgrTblView", "View"}, {"vgrTblModalView", "Modal dialog"}});
    c = g.addCategory(QStringLiteral("vgrTableAdd"), tr("Add Page"));
    checks(c, {{"vgrTblAdd", "Add"},
               {"vgrTblCopy", "Copy"},
               {"vgrTblAddCaptcha", "CAPTCHA"},
               {"vgrTblAddConfirm", "Confirm"},
               {"vgrTblModalAdd", "Modal dialog"}});
    c = g.addCategory(QStringLiteral("vgrTableDelete"), tr("Delete Page"));
    checks(c, {{"vgrTblDelete", "Delete"}, {"vgrTblInlineDelete", "Inline-Delete (Modal dialog)"}});
    c = g.addCategory(QStringLiteral("vgrTableEdit"), tr("Edit Page"));
    checks(c, {{"vgrTblEdit", "Edit"},
               {"vgrTblEditCaptcha", "CAPTCHA"},
               {"vgrTblEditConfirm", "Confirm"},
               {"vgrTblCheckConcurrentUpdate", "Check conflicts"},
               {"vgrTblModalEdit", "Modal dialog"}});
    c = g.addCategory(QStringLiteral("vgrTableMultiUpdate"), tr("Multi-Update Page"));
    checks(c, {{"vgrTblMultiUpdate", "Multi-Update"},
               {"vgrTblMultiUpdateConfirm", "Confirm"},
               {"vgrTblModalUpdate", "Modal dialog"}});
    c = g.addCategory(QStringLiteral("vgrAuditTrail"), tr("Audit Trail"));
    checks(c, {{"vgrTblAuditTrail", "Audit Trail"}});
    c = g.addCategory(QStringLiteral("vgrEmailNotify"), tr("Email Notification"));
    checks(c, {{"vgrTblSendMailOnAdd", "On Add"},
               {"vgrTblSendMailOnEdit", "On Edit"},
               {"vgrTblSendMailOnDelete", "On Delete"}});

    c = g.addCategory(QStringLiteral("vgrMultiPage"), tr("Multi-Page"));
    g.addRow(QStringLiteral("vgrTblMultiPageType"), tr("Multi-Page Type"),
             list({QStringLiteral("Tabs"), QStringLiteral("Pills"), QStringLiteral("Accordion")}), c);
    // Two buttons: the first opens the dialog for the labels, the second, with index 1, opens the
    // property editor.
    g.addRow(QStringLiteral("vgrMultiPageLabels"), tr("Page labels"), text(2), c);
    checks(c, {{"vgrTblMultiPageAdd", "Add page"},
               {"vgrTblMultiPageEdit", "Edit page"},
               {"vgrTblMultiPageView", "View page"},
               {"vgrRegisterMultiPage", "Registration page"},
               {"vgrTblMultiPageSearch", "Search page"}});

    // The return-page lists are fixed when the window is made; typed text is kept as typed.
    c = g.addCategory(QStringLiteral("vgrReturnPages"), tr("Return Pages"));
    // The lists hold captions while the engine holds codes; pageCaption and pageCode convert
    // between them. Single-record pages and grid pages offer different choices, hence the two
    // caption lists.
    g.addRow(QStringLiteral("vgrReturnOnAdd"), tr("After add"), list(map::singlePageCaptions(), true), c);
    g.addRow(QStringLiteral("vgrReturnOnEdit"), tr("After edit"), list(map::singlePageCaptions(), true), c);
    g.addRow(QStringLiteral("vgrReturnOnGridAdd"), tr("After Grid-Add"), list(map::gridPageCaptions(), true),
             c);
    g.addRow(QStringLiteral("vgrReturnOnGridEdit"), tr("After Grid-Edit"),
             list(map::gridPageCaptions(), true), c);
    g.addRow(QStringLiteral("vgrReturnOnRegister"), tr("After registration"),
             list(map::singlePageCaptions(), true), c);

    c = g.addCategory(QStringLiteral("vgrTblReportSettings"), tr("Report Settings"));
    g.addRow(QStringLiteral("vgrTblExportPageBreakCount"), tr("Export page size"), spin(0, INT_MAX), c);
    checks(c, {{"vgrTblShowReport", "Show report"},
               {"vgrTblRptShowDetails", "Include details"},
               {"vgrTblRowSum", "Include row sums"},
               {"vgrTblRptShowPageTotal", "Show page summary"},
               {"vgrTblRptShowGrandTotal", "Show grand summary"},
               {"vgrTblRptShowSummaryView", "Show compact summary view"},
               {"vgrShowCompactSummaryFooter", "Show compact summary footer"},
               {"vgrShowGroupHeaderAsRow", "Show grouping levels as rows"},
               {"vgrTblGenReport", "Generate report by HTTP GET/POST"}});
}

// Builds the grid whose settings can also be taken from the project as a whole. Every row but the
// first sits in a category, because loading enables and disables whole categories at a time.
void InspectorsArea::buildOptionRows()
{
    VerticalGrid& g = *m_options;
    const auto add = [&g](const char* name, const char* caption, const RowEditor& editor,
                          VerticalGridRow category, const char* hint = nullptr) {
        VerticalGridRow added = g.addRow(QString::fromLatin1(name), tr(caption), editor, category);
        // Most rows pass no hint; the tooltip goes on column 0, where the caption stands.
        if (hint)
            added->setToolTip(0, tr(hint));
        return added;
    };
    // Has no category on purpose of use: when global settings are on, all six categories are
    // disabled, and this row must stay enabled so that the user can turn them off again.
    add("vgrTableOptionsUseGlobal", "Use global settings", check(), nullptr);
    VerticalGridRow c = g.addCategory(QStringLiteral("vgrPaging"), tr("Paging"));
    add("vgrPagerStyle", "Paging section style",
        list({QStringLiteral("NumericPage"), QStringLiteral("NextPrev")}), c);
    add("vgrTopPager", "Paging section at top", check(), c);
    add("vgrBottomPager", "Paging section at bottom", check(), c);
    c = g.addCategory(QStringLiteral("vgrExport"), tr("Export"));
    add("vgrExportPrint", "Print", check(), c);
    add("vgrExportCSV", "CSV", check(), c);
    add("vgrExportHTML", "HTML", check(true), c);
    add("vgrExportExcel", "Excel", check(), c);
    add("vgrExportWord", "Word", check(), c);
    add("vgrExportXML", "XML", check(true), c);
    add("vgrExportPDF", "PDF", check(), c);
    add("vgrExportEmail", "Email", check(), c);
    add("vgrExportOptionBtnDropdown", "Use button dropdown", check(), c);
    c = g.addCategory(QStringLiteral("vgrListPageOptions"), tr("List Page"));
    // The lower limit is -1 rather than 0 or 1, so -1 and 0 are both accepted as values.
    add("vgrRecPerPage", "Records per page", spin(-1, INT_MAX), c);
    add("vgrPageSizes", "Page sizes", text(), c,
        "Specify the selectable page sizes as comma separated values (e.g. 10,20,50,100)");
    add("vgrLinksOnLeft", "Links on left side", check(), c);
    add("vgrLinkButton", "Use buttons as links", check(), c);
    add("vgrListOptionBtnDropdown", "Use button dropdown for links", check(), c);
    add("vgrPagerBtnDropdown", "Use button dropdown in paging section", check(), c);
    add("vgrMultiDelete", "Multi-Delete", check(), c, "Delete multiple records at one time");
    add("vgrSortType", "Sort type",
        list({QStringLiteral("None"), QStringLiteral("Single column"), QStringLiteral("Multiple column")}),
        c);
    // The choices are texts although the property is a number: loading converts the stored number
    // with toString, and writing parses the chosen text with toInt.
    add("vgrMultiColumn", "Multi-Column (Records per row)",
        list({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
              QStringLiteral("4"), QStringLiteral("6")}),
        c, "Show multiple records per row");
    add("vgrListPageExport", "Export", check(), c);
    // The choices depend on the kind of object, so placeSortAndExportRows fills them on every
    // load.
    add("vgrExportType", "Export type", list({}), c);
    c = g.addCategory(QStringLiteral("vgrViewPageOptions"), tr("View Page"));
    add("vgrViewPagePager", "Paging section", check(), c, "Enable paging section in View page");
    add("vgrViewPageExport", "Export", check(), c, "Enable export in View page");
    c = g.addCategory(QStringLiteral("vgrEditPageOptions"), tr("Edit Page"));
    add("vgrEditPagePager", "Paging section", check(), c);
    c = g.addCategory(QStringLiteral("vgrReports"), tr("Reports"));
    add("vgrGroupPerPage", "Groups per page", spin(-1, INT_MAX), c);
    add("vgrGroupPageSizes", "Page sizes", text(), c);
}

// Fetched anew on each call instead of being kept. The result can be null, and callers test it
// before use.
ObjectTreeEngine* InspectorsArea::engine() const
{
    return DatabasePane::of(form()).engine();
}

VerticalGrid* InspectorsArea::vgTable() const
{
    // Outside callers get the grid with its rows in place, even if it has not been shown yet.
    m_rowsBuild->ensure();
    return m_table;
}

// Looks in the table grid first and then in the options grid, so a name used in both would always
// give the row of the first. Row names have to stay unique across the two grids.
VerticalGridRow InspectorsArea::row(const QString& name) const
{
    m_rowsBuild->ensure();
    if (VerticalGridRow found = m_table->findRow(name))
        return found;
    return m_options->findRow(name);
}

void InspectorsArea::SetGridEnabled(VerticalGrid* grid, bool enabled)
{
    grid->setGridEnabled(enabled);
}

void InspectorsArea::SetRowsEnabled(VerticalGridRow target, bool enabled)
{
    // A null row, or one that is in no grid, is passed over. The cast relies on the rows given
    // here belonging to a VerticalGrid, which holds for rows made by the build methods.
    if (target && target->treeWidget())
        static_cast<VerticalGrid*>(target->treeWidget())->setRowsEnabled(target, enabled);
}

void InspectorsArea::setShown(VerticalGridRow target, const QVariant& value)
{
    if (!target)
        return;
    auto* grid = static_cast<VerticalGrid*>(target->treeWidget());
    // The old flag is restored rather than cleared, because this can run inside a load:
    // loadTableInspector calls UpdatePageLabels, which comes here. Setting it to false at the end
    // would make the rest of that load be treated as user edits and written back.
    const bool wasLoading = m_loading;
    m_loading = true;
    grid->setValue(target, value);
    m_loading = wasLoading;
}

void InspectorsArea::showEditedValue(const QString& rowName, const QString& value)
{
    ObjectTreeEngine* e = engine();
    // The value belongs to the engine's current table. If the grids show another object, or none
    // yet, putting it in the row would display it under the wrong one, so it is dropped.
    if (!e || m_shown.isEmpty() || e->currentTableName() != m_shown)
        return;
    setShown(row(rowName), value);
}

// ---------------------------------------------------------------- loading

void InspectorsArea::LoadTableSettings()
{
    // Loading starts by making sure the rows exist, since everything after it finds them by name.
    // The order is then fixed: note the object, place the movable rows, enable the grids, load the
    // values, and finally bring the relationships panel into line.
    m_rowsBuild->ensure();
    ObjectTreeEngine* e = engine();
    const QString name = e ? DatabasePane::of(form()).currentTableName() : QString();
    if (e && !name.isEmpty() && e->tableExists(name)) {
        const ObjectFacts facts = objectFacts(*e, name);
        const bool custom = IsCustomReport(facts);
        const bool calendar = IsCalendarReport(facts);
        // True when the object is none of the five report kinds. Much of what follows, here and in
        // both loaders, depends on this distinction.
        const bool plain = !IsDashboardReport(facts) && !IsCrosstabReport(facts) && !IsSummaryReport(facts) &&
                           !custom && !calendar;
        // Has to be set before the loaders run: UpdatePageLabels, called from loadTableInspector,
        // works on m_shown and not on a name passed to it.
        m_shown = name;
        m_table->closeInPlaceEditor();
        m_options->closeInPlaceEditor();
        // Comes before the values are loaded, because it also replaces the items of "Export type",
        // and the caption set afterwards has to be one of the new items.
        placeSortAndExportRows(plain, IsSummaryReport(facts) || IsCrosstabReport(facts));
        SetGridEnabled(m_table, true);
        // Custom and calendar reports have no use for this grid. A dashboard keeps it enabled,
        // since its Export category remains visible.
        SetGridEnabled(m_options, !custom && !calendar);
        const bool wasLoading = m_loading;
        // From here until the flag is restored, value changes in either grid are display only.
        // Repainting is held back as well, so the many row changes appear in one go.
        m_loading = true;
        m_table->setUpdatesEnabled(false);
        m_options->setUpdatesEnabled(false);
        loadTableInspector(*e, name);
        loadOptionsInspector(*e, name);
        m_table->setUpdatesEnabled(true);
        m_options->setUpdatesEnabled(true);
        m_loading = wasLoading;
        RelationshipsPanel& relationships = RelationshipsPanel::of(form());
        relationships.LoadRelationships();
        // Relationships belong to tables, views and linked tables only.
        relationships.dgRelationship()->setEnabled(plain);
        // Move up and Move down keep the position rule the list set when it was filled.
        relationships.dxBarBtnEditRelationships()->setEnabled(plain);
        if (!plain) {
            relationships.dxBarBtnRelUp()->setEnabled(false);
            relationships.dxBarBtnRelDown()->setEnabled(false);
        }
        return;
    }
    // Reached when there is no engine, no current object, or a name the engine does not know. The
    // relationships are refreshed, while both grids and m_shown are left as they are.
    RelationshipsPanel::of(form()).LoadRelationships();
}

// Moves "Sort type" and "Export type" between the List Page and Reports categories, so one pair of
// rows serves both kinds of object. For a dashboard, custom or calendar report neither branch
// applies and the rows stay where the last object left them.
void InspectorsArea::placeSortAndExportRows(bool plain, bool reportWithGroups)
{
    VerticalGridRow sortType = m_options->findRow(QStringLiteral("vgrSortType"));
    VerticalGridRow exportType = m_options->findRow(QStringLiteral("vgrExportType"));
    QStringList exportTypes{map::exportTypeCaption(QStringLiteral("ALL")),
                            map::exportTypeCaption(QStringLiteral("PAGE"))};
    if (plain) {
        VerticalGridRow listPage = m_options->findRow(QStringLiteral("vgrListPageOptions"));
        // The anchor is the row that "Sort type" follows when the grid is built, so returning from
        // a report restores the original place.
        m_options->moveRow(sortType, listPage, m_options->findRow(QStringLiteral("vgrMultiDelete")));
        m_options->moveRow(exportType, listPage);
        // Exporting selected records is offered to plain objects alone: they get three choices,
        // every report kind gets two.
        exportTypes.append(map::exportTypeCaption(QStringLiteral("SELECTED")));
    } else if (reportWithGroups) {
        VerticalGridRow reports = m_options->findRow(QStringLiteral("vgrReports"));
        m_options->moveRow(sortType, reports);
        m_options->moveRow(exportType, reports);
    }
    m_options->setItems(exportType, exportTypes);
}

// Fills the table grid in layers: a broad rule sets the visibility of all rows first, and narrower
// rules for single kinds of object then overrule it. Moving a later block above an earlier one
// would let the broad rule undo it.
void InspectorsArea::loadTableInspector(ObjectTreeEngine& e, const QString& name)
{
    const ObjectFacts facts = objectFacts(e, name);
    const bool dashboard = IsDashboardReport(facts);
    const bool crosstab = IsCrosstabReport(facts);
    const bool summary = IsSummaryReport(facts);
    const bool custom = IsCustomReport(facts);
    const bool calendar = IsCalendarReport(facts);
    const bool plain = !dashboard && !crosstab && !summary && !custom && !calendar;
    // These kinds have none of the usual list, view or edit pages, so nearly all rows are hidden
    // for them. Summary and crosstab reports are not included and keep part of their rows.
    const bool pageless = dashboard || custom || calendar;
    const bool report = facts.type == objectType::Report;
    const auto get = [&e, &name](const QString& property) {
        return e.tableValue(name, property).value_or(QVariant());
    };
    const auto find = [this](const char* rowName) { return m_table->findRow(QString::fromLatin1(rowName)); };
    const auto show = [this](VerticalGridRow target, bool visible) {
        if (target)
            m_table->setRowVisible(target, visible);
    };

    static const QStringList alwaysShown{QStringLiteral("vgrTableName"), QStringLiteral("vgrTblGen"),
                                         QStringLiteral("vgrTblCaption"), QStringLiteral("vgrTblDefault")};
    // Sets every row except the four named ones, hiding or showing it, so nothing is left over
    // from the object shown before.
    for (VerticalGridRow editorRow : m_table->editorRows())
        if (!alwaysShown.contains(VerticalGrid::rowName(editorRow)))
            show(editorRow, !pageless);

    // The registration rows appear just for the table the project names as its user table. With no
    // such table the name is empty, and the first test keeps an object with an empty name from
    // matching.
    const QString userTable = e.projectValue(QStringLiteral("SecTbl")).toString();
    const bool registration =
        !userTable.isEmpty() && userTable == e.tableText(name, QStringLiteral("TblName"));
    show(find("vgrRegisterMultiPage"), registration && !pageless);
    show(find("vgrReturnOnRegister"), registration && !pageless);

    m_table->setValue(find("vgrTableName"), e.tableText(name, QStringLiteral("TblName")));
    m_table->setValue(find("vgrTableSort"), form().tablesGrid().GetTableSortText(e, name));
    VerticalGridRow preview = find("vgrPreviewField");
    // The items must be in place before the value, as the list still holds the field names of the
    // previous object.
    m_table->setItems(preview, e.fieldNames(name));
    m_table->setValue(preview, shownValue(preview, get(QStringLiteral("PreviewField"))));
    VerticalGridRow columns = find("vgrUseColumnVisibility");
    m_table->setValue(columns, shownValue(columns, get(QStringLiteral("UseColumnVisibility"))));

    const bool includeFiles = e.tableFlag(name, QStringLiteral("IncludeFiles"));
    // Goes over categories as well as rows, setting visibility and value in one pass. For a report
    // every category but General is hidden here; those it does use, such as Search or the report
    // settings, are shown again further down.
    for (VerticalGridRow current : m_table->allRows()) {
        const QString rowName = VerticalGrid::rowName(current);
        if (VerticalGrid::isCategory(current)) {
            show(current, rowName == QLatin1String("vgrTableGeneral") || !report);
        } else if (rowName == QLatin1String("vgrTblFilter")) {
            show(current, !report);
        } else if (rowName == QLatin1String("vgrOutputFolder")) {
            // The path is relevant for a custom report that does not include the common files. The
            // same row of the check box changes its caption to "Use layout" for custom reports, so
            // the caption is set both ways on each load.
            show(current, custom && !includeFiles);
        } else if (rowName == QLatin1String("vgrIncludeFiles")) {
            show(current, custom);
            m_table->setCaption(current, custom ? tr("Use layout") : tr("Include common files"));
        }
        const QString property = VerticalGrid::boundProperty(current, boundPrefix);
        if (!property.isEmpty())
            m_table->setValue(current, shownValue(current, get(property)));
    }

    show(find("vgrTableSort"), facts.type != objectType::CustomView && !pageless);
    const bool search = !pageless;
    show(find("vgrTableSearch"), search);
    // A summary or crosstab report keeps the Search category without these six rows, which leaves
    // the extended search, its fields per row and the query builder. Plain objects get all of
    // them.
    if (search)
        for (const char* quick : {"vgrTblBasicSearch", "vgrTblBasicSearchDefault", "vgrBasicSearchType",
                                  "vgrTblSearch", "vgrTblSearchHighlight", "vgrTblModalSearch"})
            show(find(quick), plain);

    // A calendar report counts as pageless, so these were hidden above and are brought back here.
    // Categories and their rows are both listed, because a visible row in a hidden category would
    // not be seen.
    if (calendar)
        for (const char* shown : {"vgrTableAdd", "vgrTblAdd", "vgrTblCopy", "vgrTableEdit", "vgrTblEdit",
                                  "vgrTableDelete", "vgrTblDelete"})
            show(find(shown), true);

    // "Requires search" belongs to the report settings of summary and crosstab reports.
    VerticalGridRow requiresSearch = find("vgrTblShowBlankListPage");
    // The row exists once and changes its category with the kind of object. The test on its parent
    // avoids moving it when it is already under List Page, and the anchor puts it back beside
    // "Import".
    if (summary || crosstab)
        m_table->moveRow(requiresSearch, find("vgrTblReportSettings"));
    else if (requiresSearch->parent() != find("vgrTableList"))
        m_table->moveRow(requiresSearch, find("vgrTableList"), find("vgrTblImport"));
    for (const char* reportRow : {"vgrTblReportSettings", "vgrTblExportPageBreakCount",
                                  "vgrTblRptShowPageTotal", "vgrTblRptShowGrandTotal"})
        show(find(reportRow), summary || crosstab);
    // The two grouped report kinds differ here: details and the compact view belong to summary
    // reports, row sums to crosstab reports.
    show(find("vgrTblRptShowDetails"), summary);
    show(find("vgrTblRptShowSummaryView"), summary);
    show(find("vgrTblRowSum"), crosstab);
    // Hidden for every kind of object, whatever the broad rule above decided.
    show(find("vgrTblGenReport"), false);

    m_table->setValue(find("vgrOutputFolder"), get(QStringLiteral("OutputFolder")));
    VerticalGridRow include = find("vgrIncludeFiles");
    m_table->setValue(include, shownValue(include, get(QStringLiteral("IncludeFiles"))));
    UpdatePageLabels();

    for (const ReturnPageRow& page : returnPageRows) {
        const QString property = QString::fromLatin1(page.property);
        // The page after registration is one setting for the whole project; the other four are
        // read from the object itself.
        const QString code = page.project ? e.projectValue(property).toString() : get(property).toString();
        m_table->setValue(find(page.row), map::pageCaption(code));
    }
    VerticalGridRow registerPage = find("vgrRegisterMultiPage");
    m_table->setValue(registerPage,
                      shownValue(registerPage, e.projectValue(QStringLiteral("RegisterMultiPage"))));
    m_table->setValue(find("vgrBasicSearchType"),
                      map::searchTypeCaption(get(QStringLiteral("TblBasicSearchTypeDefault")).toString()));
    for (const char* flag : {"vgrShowGroupHeaderAsRow", "vgrShowCompactSummaryFooter"}) {
        VerticalGridRow target = find(flag);
        m_table->setValue(target,
                          shownValue(target, get(explicitProperties().value(QString::fromLatin1(flag)))));
    }
}

// Works like the table loader but on the options grid: visibility by kind of object, then values,
// then the enabling that follows from the global switch.
void InspectorsArea::loadOptionsInspector(ObjectTreeEngine& e, const QString& name)
{
    const ObjectFacts facts = objectFacts(e, name);
    const bool dashboard = IsDashboardReport(facts);
    const bool summaryOrCrosstab = IsSummaryReport(facts) || IsCrosstabReport(facts);
    const bool custom = IsCustomReport(facts);
    const bool calendar = IsCalendarReport(facts);
    const bool plain = !dashboard && !summaryOrCrosstab && !custom && !calendar;
    const bool report = facts.type == objectType::Report;
    const auto get = [&e, &name](const QString& property) {
        return e.tableValue(name, property).value_or(QVariant());
    };
    const auto find = [this](const char* rowName) {
        return m_options->findRow(QString::fromLatin1(rowName));
    };
    const auto show = [this](VerticalGridRow target, bool visible) {
        m_options->setRowVisible(target, visible);
    };

    // Paging stays for plain objects and for summary and crosstab reports. Export is wider by one:
    // a dashboard has no paging but can still be exported.
    show(find("vgrPaging"), !dashboard && !custom && !calendar);
    show(find("vgrExport"), !custom && !calendar);
    for (const char* pageCategory : {"vgrListPageOptions", "vgrViewPageOptions", "vgrEditPageOptions"})
        show(find(pageCategory), plain);
    show(find("vgrReports"), summaryOrCrosstab);
    for (const char* plainOnly : {"vgrExportCSV", "vgrExportXML", "vgrExportHTML"})
        show(find(plainOnly), plain);

    const QHash<QString, QString>& properties = optionProperties();
    // The order of a hash is arbitrary, which does no harm because each row depends on its own
    // property alone. Rows that need a caption instead of the raw value are set after this loop.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        VerticalGridRow target = m_options->findRow(it.key());
        m_options->setValue(target, shownValue(target, get(it.value())));
    }
    // Must follow the loop, which has just put the stored values into these rows. The emptying
    // affects the display alone: m_loading is set by the caller, so the null values are not
    // written to the object.
    if (report)
        for (const char* empty : {"vgrExportHTML", "vgrExportXML", "vgrExportCSV"})
            m_options->setValue(find(empty), QVariant());
    m_options->setValue(find("vgrPagerStyle"), map::pagerStyleCaption(get(QStringLiteral("TblPagerStyle"))));
    m_options->setValue(find("vgrSortType"), map::sortTypeCaption(get(QStringLiteral("TblSortType"))));
    m_options->setValue(find("vgrExportType"),
                        map::exportTypeCaption(get(QStringLiteral("TblExportType")).toString()));
    // Replaces the raw value set by the loop with its text, since the list holds texts: a stored 3
    // has to become "3" to match an item.
    m_options->setValue(find("vgrMultiColumn"), get(QStringLiteral("TblRecPerRow")).toString());

    // All six categories follow the switch, so settings that are not in force cannot be edited
    // here. The switch itself lies outside them.
    const bool useGlobal = e.tableFlag(name, QStringLiteral("TblUseGlobal"));
    for (const char* category : {"vgrPaging", "vgrExport", "vgrListPageOptions", "vgrViewPageOptions",
                                 "vgrEditPageOptions", "vgrReports"})
        SetRowsEnabled(find(category), !useGlobal);
}

// ---------------------------------------------------------------- writing

void InspectorsArea::vgTableEditValueChanged(VerticalGridRow changed)
{
    // Stores one edit of the table grid. The first test filters out changes made while loading,
    // and edits with no object to receive them. Branches are tried from the most specific to the
    // general prefix rule, and the follow-up work at the end runs after the value is stored.
    ObjectTreeEngine* e = engine();
    if (m_loading || !e || !changed || m_shown.isEmpty() || !e->tableExists(m_shown))
        return;
    if (isCheck(changed) && !VerticalGrid::value(changed).isValid())
        return; // an emptied check box has no value to write
    // The target is the object the grid displays, not the engine's current one, so an edit lands
    // where the user saw the value.
    const QString name = m_shown;
    const QString rowName = VerticalGrid::rowName(changed);
    const QString text = VerticalGrid::valueText(changed);
    for (const ReturnPageRow& page : returnPageRows) {
        if (rowName != QLatin1String(page.row))
            continue;
        const QString property = QString::fromLatin1(page.property);
        // The text is turned into its code in both cases; the flag merely decides whether the
        // project or the object receives it. The return skips the follow-up work below, which
        // concerns other rows.
        if (page.project)
            e->setProjectValue(property, map::pageCode(text));
        else
            e->setTableValue(name, property, map::pageCode(text));
        return;
    }
    // A project setting although it is shown among the object's rows, so it cannot take the route
    // of the bound properties.
    if (rowName == QLatin1String("vgrRegisterMultiPage")) {
        e->setProjectValue(QStringLiteral("RegisterMultiPage"), storedValue(changed));
    } else if (rowName == QLatin1String("vgrBasicSearchType")) {
        e->setTableValue(name, QStringLiteral("TblBasicSearchTypeDefault"), map::searchTypeCode(text));
    } else if (explicitProperties().contains(rowName)) {
        e->setTableValue(name, explicitProperties().value(rowName), storedValue(changed));
    } else if (const QString property = VerticalGrid::boundProperty(changed, boundPrefix);
               !property.isEmpty()) {
        const QVariant value = storedValue(changed);
        // Integer rows only ever hold whole numbers here: the grid writes nothing else.
        if (VerticalGrid::tag(changed) == IntegerTag && value.typeId() != QMetaType::Int &&
            value.typeId() != QMetaType::LongLong)
            return;
        e->setTableValue(name, property, value);
    } else {
        return; // Name, Sort and Page labels are not written here
    }

    // Runs after the new value is stored, so that the pane refreshes from the current state. It is
    // given the TblName text, not the name the engine is addressed with.
    if (rowName == QLatin1String("vgrTblGen")) {
        DatabasePane::of(form()).RefreshTableGenStates(e->tableText(name, QStringLiteral("TblName")));
    } else if (rowName == QLatin1String("vgrTblDefault") && text == QLatin1String("True")) {
        const int count = e->tableCount();
        // At most one object may be the default, so checking the box clears the flag on all
        // others. Positions count from 1: with three objects the loop visits 1, 2 and 3 and leaves
        // out the one just set. Unchecking the box changes no other object.
        for (int position = 1; position <= count; ++position)
            if (const std::optional<QString> other = e->tableNameAt(position); other && *other != name)
                e->setTableValue(*other, QStringLiteral("TblDefault"), false);
        form().tablesGrid().showDefaultObject(name);
    }
}

void InspectorsArea::vgTableOptionsEditValueChanged(VerticalGridRow changed)
{
    // Stores one edit of the options grid under the same conditions as the table grid. Unlike
    // there, some edits have consequences: a choice may be corrected, a second property may
    // follow, or the whole grid may be reloaded.
    ObjectTreeEngine* e = engine();
    if (m_loading || !e || !changed || m_shown.isEmpty() || !e->tableExists(m_shown))
        return;
    if (isCheck(changed) && !VerticalGrid::value(changed).isValid())
        return; // an emptied check box has no value to write
    const QString name = m_shown;
    const QString rowName = VerticalGrid::rowName(changed);
    const QString text = VerticalGrid::valueText(changed);
    const bool report = e->tableText(name, QStringLiteral("TblType")) == objectType::Report;

    if (rowName == QLatin1String("vgrPagerStyle")) {
        // The code is optional: a text that matches no paging style gives none, and the stored
        // style is then left alone.
        if (const std::optional<int> code = map::pagerStyleCode(text))
            e->setTableValue(name, QStringLiteral("TblPagerStyle"), *code);
    } else if (rowName == QLatin1String("vgrSortType")) {
        e->setTableValue(name, QStringLiteral("TblSortType"), map::sortTypeCode(text));
    } else if (rowName == QLatin1String("vgrExportType")) {
        QString code = map::exportTypeCode(text);
        // Selected records cannot be exported without a key to tell them apart. The choice is then
        // replaced in both places: the row is set to the PAGE caption through setShown, which does
        // not trigger another write, and PAGE is what gets stored.
        if (code == QLatin1String("SELECTED") && !form().fieldsGrid().TableHasKey(name)) {
            form().ShowAgainMessage(40, MsgKind::Warning, notices().value(40));
            setShown(changed, map::exportTypeCaption(QStringLiteral("PAGE")));
            code = QStringLiteral("PAGE");
        }
        e->setTableValue(name, QStringLiteral("TblExportType"), code);
    } else if (rowName == QLatin1String("vgrMultiColumn")) {
        bool number = false;
        const int perRow = text.trimmed().toInt(&number);
        // A text that is no whole number is not written, so the property keeps its last number.
        if (number)
            e->setTableValue(name, QStringLiteral("TblRecPerRow"), perRow);
    } else if (rowName == QLatin1String("vgrPageSizes") || rowName == QLatin1String("vgrGroupPageSizes")) {
        // The text is cleaned by withoutBlanks before it is stored. The property name still comes
        // from the common table, so loading and writing agree.
        e->setTableValue(name, optionProperties().value(rowName), map::withoutBlanks(text));
    } else if (rowName == QLatin1String("vgrTableOptionsUseGlobal")) {
        const bool useGlobal = text == QLatin1String("True");
        // Stored before the follow-up, because useGlobalChanged ends in a reload that reads this
        // flag to enable or disable the categories.
        e->setTableValue(name, QStringLiteral("TblUseGlobal"), useGlobal);
        useGlobalChanged(*e, name, useGlobal);
    } else if (optionProperties().contains(rowName)) {
        const QVariant value = storedValue(changed);
        e->setTableValue(name, optionProperties().value(rowName), value);
        // For a report the HTML row is hidden, and its property follows "Print" instead, so the
        // two are kept equal on every change of that box.
        if (rowName == QLatin1String("vgrExportPrint") && report)
            e->setTableValue(name, QStringLiteral("TblExportHtml"), value);
        // The notice is given when the export is switched on, not when it is switched off, and the
        // value is already stored by then.
        if (rowName == QLatin1String("vgrExportPDF") && text == QLatin1String("True"))
            form().ShowAgainMessage(41, MsgKind::Warning, notices().value(41));
    }
}

// Switching to global settings changes no table setting. Switching away may copy the project's
// values into the object, after asking; either way the grids are reloaded at the end.
void InspectorsArea::useGlobalChanged(ObjectTreeEngine& e, const QString& name, bool useGlobal)
{
    if (!useGlobal) {
        // The question is worth asking only if the copy would change something. A single differing
        // option is enough, for example 20 records per page in the table against 50 in the
        // project.
        bool same = true;
        for (const QString& option : globalOptions())
            if (option != QLatin1String("InlineDelete") &&
                !sameOption(e.tableValue(name, QStringLiteral("Tbl") + option).value_or(QVariant()),
                            e.projectValue(option)))
                same = false;
        // Since the test on same comes first, no question appears when the settings agree.
        // Answering No leaves the table's earlier values, which then take effect again.
        if (!same &&
            form().prompter().ask(tr("Do you want to copy global settings as table-specific settings?"),
                                  MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No}) == DlgButton::Yes) {
            const bool report = e.tableText(name, QStringLiteral("TblType")) == objectType::Report;
            const bool hasKey = form().fieldsGrid().TableHasKey(name);
            for (const QString& option : globalOptions()) {
                QVariant value = e.projectValue(option);
                // The project may use SELECTED, but a table without a key cannot. It receives
                // PAGE, the same replacement as when the user picks that choice by hand.
                if (option == QLatin1String("ExportType") && value.toString() == QLatin1String("SELECTED") &&
                    !hasKey)
                    value = QStringLiteral("PAGE");
                // Reports do not offer XML and CSV export, so these two are stored as false
                // whatever the project says; their rows are hidden and could not be switched off
                // by the user.
                if (report && (option == QLatin1String("ExportXml") || option == QLatin1String("ExportCsv")))
                    value = false;
                e.setTableValue(name, QStringLiteral("Tbl") + option, value);
            }
        }
    }
    for (const char* category :
         {"vgrListPageOptions", "vgrViewPageOptions", "vgrEditPageOptions", "vgrReports"})
        SetRowsEnabled(m_options->findRow(QString::fromLatin1(category)), !useGlobal);
    // Brings the copied values into the rows and sets the enabled state of all categories,
    // including Paging and Export, which the loop above does not touch.
    LoadTableSettings();
}

// ---------------------------------------------------------------- buttons and commands

void InspectorsArea::vgrTblCaptionEditPropertiesButtonClick()
{
    form().ShowPropertyEditor(1);
}

// Gives one entry per field in field order, with repeats, and 0 for a field that has no page
// index. Without an engine the list is empty. Both page questions below are answered from this
// list, so they cannot disagree about its content.
QList<int> InspectorsArea::pageIndexes(const QString& table) const
{
    QList<int> indexes;
    ObjectTreeEngine* e = engine();
    if (!e)
        return indexes;
    for (const QString& field : e->fieldNames(table))
        indexes.append(e->fieldValue(table, field, QStringLiteral("FldPageIndex")).value_or(0).toInt());
    return indexes;
}

// The count is derived from the fields on every call, so it follows a changed page index without
// any bookkeeping.
int InspectorsArea::GetPageCount(const QString& table) const
{
    return map::pageCount(pageIndexes(table));
}

bool InspectorsArea::IsMultiPage(const QString& table) const
{
    return map::isMultiPage(pageIndexes(table));
}

// Shows the page labels of the object in m_shown. It writes nothing: setShown keeps the change
// from reaching the engine, and the row itself is not among those stored by
// vgTableEditValueChanged.
void InspectorsArea::UpdatePageLabels()
{
    ObjectTreeEngine* e = engine();
    if (!e || m_shown.isEmpty() || !e->tableExists(m_shown))
        return;
    // Labels make sense from two pages on. With a count of 1 or less the row is emptied even if
    // labels are stored, and with 3 the labels for three pages are shown.
    const int count = GetPageCount(m_shown);
    const QStringList labels = map::readPageLabels(e->tableText(m_shown, QStringLiteral("TblPageCaptions")));
    setShown(m_table->findRow(QStringLiteral("vgrMultiPageLabels")),
             count < 2 ? QString() : map::pageLabelsDisplay(labels, count));
}

// Button 1 goes straight to the property editor and needs no table. Any other button opens the
// label dialog for the engine's current table, and the result is stored when the dialog is
// accepted.
void InspectorsArea::vgrMultiPageLabelsEditPropertiesButtonClick(int button)
{
    if (button == 1) {
        form().ShowPropertyEditor(15);
        return;
    }
    ObjectTreeEngine* e = engine();
    const QString name = e ? e->currentTableName() : QString();
    if (name.isEmpty() || !e->tableExists(name))
        return;
    TfrmMultiPage dialog(form());
    dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") +
                          e->tableText(name, QStringLiteral("TblName")));
    // The full stored list is kept beside the shorter one that the dialog edits. With labels
    // stored for five pages and three pages in use, the dialog gets three, and the complete list
    // is needed afterwards to retain the fourth and fifth.
    const QStringList labels = map::readPageLabels(e->tableText(name, QStringLiteral("TblPageCaptions")));
    const int count = GetPageCount(name);
    QStringList shown;
    // Pages are numbered from 1, and each gets an entry in the dialog, so the position in the list
    // corresponds to the page number less one.
    for (int page = 1; page <= count; ++page)
        shown.append(map::pageLabel(labels, page));
    dialog.setCaptions(shown);
    // Cancelling ends here, with neither the property nor the row touched.
    if (!dialog.Execute())
        return;
    // Only the pages shown were edited: the labels of higher pages stay.
    e->setTableValue(name, QStringLiteral("TblPageCaptions"),
                     map::writePageLabels(map::mergePageLabels(labels, dialog.captions())));
    // The property was set directly and not through a row, so the displayed text has to be
    // refreshed by hand.
    UpdatePageLabels();
}

void InspectorsArea::miApplyColToAllClick()
{
    // The pointer may be null, in which case the command does nothing. The work on the rows is
    // done by the extensions object, not here.
    if (m_extensions)
        m_extensions->ApplyColToAll();
}

void InspectorsArea::miApplyRowToAllClick()
{
    if (m_extensions)
        m_extensions->ApplyRowToAll();
}

} // namespace tavrin
