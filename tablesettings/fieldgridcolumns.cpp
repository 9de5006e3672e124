/*
 * Holds the fixed description of the fields grid: the band captions, one row per column, and the
 * rule for which columns are stored when edited. A column's band number is an index into the
 * captions, and its place in the table is its enum value, so the three have to be kept in step by
 * hand. Both lists are built on first use and handed out by reference, so callers share one copy
 * that lasts until the program ends.
 */
#include "fieldgridcolumns.h"

namespace tavrin {

// The order is what gives a band its number: 0 is "Field" and 8 is "Report (Drilldown)". Inserting
// a caption in the middle would move the columns of every later band under the wrong heading
// unless their numbers in fieldColumns() change too.
const QStringList& fieldBandCaptions()
{
    static const QStringList captions{QStringLiteral("Field"),
                                      QStringLiteral("General"),
                                      QStringLiteral("List Page"),
                                      QStringLiteral("View Page"),
                                      QStringLiteral("Edit Page"),
                                      QStringLiteral("Add Page"),
                                      QStringLiteral("Multi-Update Page"),
                                      QStringLiteral("Advanced Search Page"),
                                      QStringLiteral("Report (Drilldown)")};
    return captions;
}

// The rows must stand in the order of the FieldColumn values, starting at 0 with colFieldName,
// because fieldColumnInfo() finds a row by position and does not compare identifiers. A row added,
// removed or moved here needs the same change in the enum, otherwise lookups return the
// description of a neighbouring column.
const QList<FieldColumnInfo>& fieldColumns()
{
    using C = FieldColumn;
    using E = FieldEditor;
    // Fills in the usual case, so a row names only what differs: shown for reports, no list items,
    // eight visible items. The arguments are positional, so a row that sets the items must also
    // state the report flag before them, as Card Class does with false. The texts are read as
    // Latin-1, which limits names and captions to those characters.
    const auto column = [](C id, const char* name, const char* caption, int band, E editor,
                           const char* property, bool hiddenForReports = false, QStringList items = {},
                           int visibleItems = 8) {
        return FieldColumnInfo{id,
                               QString::fromLatin1(name),
                               QString::fromLatin1(caption),
                               band,
                               editor,
                               QString::fromLatin1(property),
                               hiddenForReports,
                               std::move(items),
                               visibleItems};
    };
    // An empty string at the head of the items is a real choice that leaves the property blank;
    // View Tag has none. Edit Tag asks for ten visible items so that its nine choices fit without
    // scrolling. Auto-Update Value and the two operator columns have a list editor but no items,
    // so their choices must come from elsewhere. Data Type has an empty property name, so code
    // that uses the name has to allow for that.
    static const QList<FieldColumnInfo> list{
        column(C::colFieldName, "colFieldName", "Field Name", 0, E::ReadOnly, "FldName"),
        column(C::colDataType, "colDataType", "Data Type", 1, E::ReadOnly, ""),
        column(C::colSize, "colSize", "Size", 1, E::ReadOnly, "FldSize"),
        // Shown for reference only: what is typed there is never stored, so it is not editable.
        column(C::colExpression, "colExpression", "Expression", 1, E::ReadOnly, "FldSQL"),
        column(C::colCaption, "colCaption", "Caption", 1, E::ButtonText, "FldCaption"),
        column(C::colPrimaryKey, "colPrimaryKey", "Primary Key", 1, E::Check, "FldIsPrimaryKey"),
        column(C::colPageNo, "colPageNo", "Page No.", 1, E::Spin, "FldPageIndex", true),
        column(C::colAutoUpdateValue, "colAutoUpdateValue", "Auto-Update Value", 1, E::FixedList,
               "FldAutoUpdateValue", true),
        column(C::colList, "colList", "List", 2, E::Check, "FldList"),
        column(C::colCardClass, "colCardClass", "Card Class", 2, E::OpenList, "FldCardClass", false,
               {QString(), QStringLiteral("card-title"), QStringLiteral("card-subtitle"),
                QStringLiteral("card-text"), QStringLiteral("card-img"), QStringLiteral("card-img-top"),
                QStringLiteral("card-img-bottom")}),
        column(C::colExport, "colExport", "Export", 2, E::Check, "FldExport", true),
        column(C::colSort, "colSort", "Sort", 2, E::Check, "FldSort"),
        column(C::colAggregate, "colAggregate", "Aggregate", 2, E::PictureList, "FldAggregate", true,
               {QString(), QStringLiteral("TOTAL"), QStringLiteral("COUNT"), QStringLiteral("AVERAGE")}),
        column(C::colWidth, "colWidth", "Width", 2, E::Text, "FldColumnWidth"),
        column(C::colWrap, "colWrap", "Wrap", 2, E::Check, "FldColumnWrap"),
        column(C::colQuickSearch, "colQuickSearch", "Quick Search", 2, E::Check, "FldBasicSearch", true),
        column(C::colExtendedSearch, "colExtendedSearch", "Ext. Search", 2, E::Check,
               "FldExtendedBasicSearch"),
        column(C::colHeaderFilter, "colHeaderFilter", "Filter", 2, E::Check, "FldFilter"),
        column(C::colView, "colView", "View", 3, E::Check, "FldView"),
        column(C::colViewTag, "colViewTag", "View Tag", 3, E::PictureList, "FldViewTag", false,
               {QStringLiteral("FORMATTED TEXT"), QStringLiteral("IMAGE")}),
        column(C::colEdit, "colEdit", "Edit", 4, E::Check, "FldEdit"),
        column(C::colTitle, "colTitle", "Title", 4, E::ButtonText, "FldTitle"),
        column(C::colReadOnly, "colReadOnly", "Read Only", 4, E::Check, "FldHtmlTagReadOnly"),
        column(C::colEditTag, "colEditTag", "Edit Tag", 4, E::PictureList, "FldHtmlTag", false,
               {QString(), QStringLiteral("TEXT"), QStringLiteral("PASSWORD"), QStringLiteral("RADIO"),
                QStringLiteral("CHECKBOX"), QStringLiteral("SELECT"), QStringLiteral("TEXTAREA"),
                QStringLiteral("FILE"), QStringLiteral("HIDDEN")},
               10),
        column(C::colAdd, "colAdd", "Add", 5, E::Check, "FldAdd"),
        column(C::colDefaultValue, "colDefaultValue", "Default Value", 5, E::Text, "FldDefault"),
        column(C::colMultiUpdate, "colMultiUpdate", "Multi-Update", 6, E::Check, "FldMultiUpdate"),
        column(C::colSearch, "colSearch", "Search", 7, E::Check, "FldSearch", true),
        column(C::colSearchOperator, "colSearchOperator", "Operator", 7, E::FixedList, "FldSrchOpr", false,
               {}, 25),
        column(C::colSearchDefaultValue, "colSearchDefaultValue", "Default Value", 7, E::Text,
               "FldSearchDefault"),
        column(C::colSearchOperator2, "colSearchOperator2", "Operator 2", 7, E::FixedList, "FldSrchOpr2",
               false, {}, 25),
        column(C::colSearchDefaultValue2, "colSearchDefaultValue2", "Default Value 2", 7, E::Text,
               "FldSearchDefault2"),
        column(C::colDetailReport, "colDetailReport", "Detail Report", 8, E::ButtonText, "FldDrillTable"),
        column(C::colDrilldownParameter, "colDrilldownParameter", "Parameter", 8, E::Check,
               "FldDrillParameter"),
    };
    return list;
}

const FieldColumnInfo& fieldColumnInfo(FieldColumn column)
{
    // The position is not checked in a release build, so the caller must pass a column that has a
    // row in the table. A value such as Count, which the click facts use as their default, is not
    // a column to look up.
    return fieldColumns().at(int(column));
}

bool isWrittenOnEdit(FieldColumn column)
{
    // The answer depends on the column alone, not on its editor kind: View Tag and Aggregate both
    // use a picture list, yet only View Tag is listed. Check columns are absent as well, since
    // their clicks are planned in decideFieldClick(). A newly added column gives false until it is
    // named here.
    switch (column) {
    case FieldColumn::colCaption:
    case FieldColumn::colTitle:
    case FieldColumn::colDefaultValue:
    case FieldColumn::colAutoUpdateValue:
    case FieldColumn::colPageNo:
    case FieldColumn::colSearchOperator:
    case FieldColumn::colSearchOperator2:
    case FieldColumn::colSearchDefaultValue:
    case FieldColumn::colSearchDefaultValue2:
    case FieldColumn::colViewTag:
    case FieldColumn::colWidth:
    case FieldColumn::colCardClass:
        return true;
    default:
        // Edit Tag goes through the close-up check alone, so that a refused tag is never stored.
        return false;
    }
}

} // namespace tavrin
