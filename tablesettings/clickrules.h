#pragma once
// What a left click on a check cell of the tables grid or the fields grid does,
// decided from the row, the column, the cell and the facts the rules read; the
// grids carry the plan out on the engine and the cells.

#include "app/tablesgridarea.h"
#include "fieldgridcolumns.h"
#include "fieldtypes.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavrin {

struct TableClickFacts
{
    TableColumn column = TableColumn::Count;
    bool groupRow = false;
    QString group; // the group caption of the row (its own caption for a group row)
    bool calendar = false;
    QString cell;
    // Read from the object (object rows) or the project.
    bool viewKind = false;
    bool emailReady = true;
    bool auditPathSet = true;
    bool captchaPresent = true;
    bool hasMultiUpdateField = true;
    QString tableError;
};

struct TableCoupling
{
    TableColumn column;
    bool value;
};

struct TableClickPlan
{
    enum class Kind
    {
        Nothing,
        Notice,      // only the notice
        GroupToggle, // every child of the group
        Toggle,      // the object
        Default,     // the exclusive default
        Information, // a plain information box
    };
    Kind kind = Kind::Nothing;
    bool value = false;
    // Show-again notices: before the children change (group) or after the object changed.
    QList<int> notices;
    std::optional<TableCoupling> coupling;
    bool errorFirst = false; // the object's error text before switching Generate on
    QString information;
};

// Whether the column applies to a row at all (reports and custom files take few).
std::optional<int> tableClickApplicability(const TableClickFacts& facts);
TableClickPlan decideTableClick(const TableClickFacts& facts);

struct FieldClickFacts
{
    FieldColumn column = FieldColumn::Count;
    QString cell;
    FieldFacts field;
    bool isMySql = false;
    bool crosstab = false;
    bool view = false;          // the object is a "VIEW"
    bool otherKeyShown = false; // another row shows "True" in Primary Key
};

struct FieldClickPlan
{
    enum class Kind
    {
        Nothing,
        Notice,
        Toggle,
        PrimaryKey,
        EditReport,
    };
    Kind kind = Kind::Nothing;
    bool value = false;
    QList<int> noticesBefore;
    QList<int> noticesAfter;
    bool setupReportRows = false;
};

FieldClickPlan decideFieldClick(const FieldClickFacts& facts);
// Whether "Select all" / "Unselect all" sets a column's cell of a field.
bool setAllApplies(FieldColumn column, const FieldFacts& field);
// The columns whose header menu offers "Select all" and "Unselect all".
bool offersSetAll(FieldColumn column, bool crosstab);

} // namespace tavrin
