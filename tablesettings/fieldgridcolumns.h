#pragma once
// The columns of the fields grid by component name, in the grid's order, with
// their bands, editors and the field settings they show.

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrin {

enum class FieldColumn : int
{
    colFieldName,
    colDataType,
    colSize,
    colExpression,
    colCaption,
    colPrimaryKey,
    colPageNo,
    colAutoUpdateValue,
    colList,
    colCardClass,
    colExport,
    colSort,
    colAggregate,
    colWidth,
    colWrap,
    colQuickSearch,
    colExtendedSearch,
    colHeaderFilter,
    colView,
    colViewTag,
    colEdit,
    colTitle,
    colReadOnly,
    colEditTag,
    colAdd,
    colDefaultValue,
    colMultiUpdate,
    colSearch,
    colSearchOperator,
    colSearchDefaultValue,
    colSearchOperator2,
    colSearchDefaultValue2,
    colDetailReport,
    colDrilldownParameter,
    Count
};

enum class FieldEditor
{
    ReadOnly,
    Text,
    ButtonText,
    Spin,
    FixedList,
    OpenList,
    PictureList,
    Check,
};

struct FieldColumnInfo
{
    FieldColumn id;
    QString name;
    QString caption;
    int band;
    FieldEditor editor;
    QString property; // the field setting shown; empty for computed cells
    bool hiddenForReports;
    QStringList items;
    int visibleItems;
};

// Band captions of an ordinary table; reports rename bands 2 and 7 and show band 8 only.
const QStringList& fieldBandCaptions();
const QList<FieldColumnInfo>& fieldColumns();
const FieldColumnInfo& fieldColumnInfo(FieldColumn column);
// The columns whose in-place value is written at once, and the check columns that a click toggles.
bool isWrittenOnEdit(FieldColumn column);

} // namespace tavrin
