/*
 * Decides what a click on a grid cell should do and returns it as a plan, changing nothing itself.
 * A table click first passes the applicability check, then splits into group rows and object rows,
 * where the columns with their own rules come before the general toggle. A field click is decided
 * by column, with the field's type and updatability as the gate. The last two functions answer for
 * the header menu which columns offer a bulk change and which fields it touches, using the same
 * type tests as the single click.
 */
#include "clickrules.h"

#include "database/pane/objectkinds.h"

namespace tavrin {

namespace {

using C = TableColumn;

bool isViewNoticeColumn(C column)
{
    switch (column) {
    case C::colTableAdd:
    case C::colTableCopy:
    case C::colInlineAdd:
    case C::colInlineCopy:
    case C::colTableDelete:
    case C::colTableEdit:
    case C::colGridAdd:
    case C::colGridEdit:
    case C::colDetailAdd:
    case C::colDetailEdit:
    case C::colInlineEdit:
    case C::colTableMultiUpdate:
        return true;
    default:
        return false;
    }
}

// A group toggle warns of views for these, Grid Add not among them.
bool isGroupViewNoticeColumn(C column)
{
    return isViewNoticeColumn(column) && column != C::colGridAdd;
}

bool isEmailColumn(C column)
{
    return column == C::colEmailOnAdd || column == C::colEmailOnEdit || column == C::colEmailOnDelete;
}

bool isCaptchaColumn(C column)
{
    return column == C::colTableAddCaptcha || column == C::colTableEditCaptcha;
}

// The notices of switching a column on that do not depend on the object's kind.
void addProjectNotices(const TableClickFacts& facts, QList<int>& notices)
{
    // Callers come here only when a column is being switched on. The three tests cover different
    // columns, so at most one notice is added per click.
    if (isEmailColumn(facts.column) && !facts.emailReady)
        notices.append(23);
    if (facts.column == C::colAuditTrail && !facts.auditPathSet)
        notices.append(24);
    if (isCaptchaColumn(facts.column) && !facts.captchaPresent)
        notices.append(32);
}

// Copy is not left on without its Add: switching Add off takes Copy with it, and switching Copy on
// brings Add along. The other two directions return nothing, so switching Add on leaves Copy as it
// was. The inline pair follows the same rule.
std::optional<TableCoupling> couplingOf(C column, bool value)
{
    if (column == C::colTableAdd && !value)
        return TableCoupling{C::colTableCopy, false};
    if (column == C::colTableCopy && value)
        return TableCoupling{C::colTableAdd, true};
    if (column == C::colInlineAdd && !value)
        return TableCoupling{C::colInlineCopy, false};
    if (column == C::colInlineCopy && value)
        return TableCoupling{C::colInlineAdd, true};
    return std::nullopt;
}

} // namespace

std::optional<int> tableClickApplicability(const TableClickFacts& facts)
{
    // The calendar set counts only for an object row. A group row is judged by the report set
    // whatever the calendar flag says, and so are custom files below.
    const bool applicable = facts.calendar && !facts.groupRow
                                ? TablesGridArea::isCalendarSetColumn(facts.column)
                                : TablesGridArea::isReportSetColumn(facts.column);
    if (facts.group == group::Reports && !applicable)
        return 18;
    if (facts.group == group::CustomFiles && !TablesGridArea::isReportSetColumn(facts.column))
        return 49;
    return std::nullopt;
}

TableClickPlan decideTableClick(const TableClickFacts& facts)
{
    TableClickPlan plan;
    // This comes first, so a column that does not apply yields only its notice, with no new value
    // and no coupling.
    if (const std::optional<int> notice = tableClickApplicability(facts)) {
        plan.kind = TableClickPlan::Kind::Notice;
        plan.notices = {*notice};
        return plan;
    }
    const C column = facts.column;
    if (facts.groupRow) {
        if (!TablesGridArea::isGroupToggleColumn(column))
            return plan;
        plan.kind = TableClickPlan::Kind::GroupToggle;
        // Any text other than "True" counts as off, so a group cell that is empty also switches on
        // at the first click.
        plan.value = facts.cell != QLatin1String("True");
        plan.coupling = couplingOf(column, plan.value);
        if (plan.value) {
            // A group row has no single object to ask, so the group caption decides here, whereas
            // object rows use viewKind.
            if ((facts.group == group::Views || facts.group == group::CustomViews) &&
                isGroupViewNoticeColumn(column))
                plan.notices.append(6);
            addProjectNotices(facts, plan.notices);
        }
        return plan;
    }
    if (column == C::colDefault) {
        plan.kind = TableClickPlan::Kind::Default;
        plan.value = facts.cell != QLatin1String("True");
        return plan;
    }
    if (column == C::colFilter) {
        // Filter and Sort never become a toggle: outside the case with a message the plan stays at
        // Nothing. A report gets this far only if the applicability check let the column through.
        if (facts.group == group::Reports && !facts.calendar) {
            plan.kind = TableClickPlan::Kind::Information;
            plan.information = QStringLiteral(
                "Report does not support Filter, but you can setup Filter in the source table.");
        }
        return plan;
    }
    if (column == C::colTableSort) {
        if (facts.group == group::CustomViews) {
            plan.kind = TableClickPlan::Kind::Information;
            plan.information = QStringLiteral(
                "Custom View does not support Sort, you should use an ORDER BY clause in your SQL.");
        }
        return plan;
    }
    if (!TablesGridArea::isGroupToggleColumn(column))
        return plan;
    plan.kind = TableClickPlan::Kind::Toggle;
    plan.value = facts.cell != QLatin1String("True");
    plan.coupling = couplingOf(column, plan.value);
    // Switching off ends here, so the error text and the notices below belong to switching on
    // alone. The coupling is already set, since it matters in both directions.
    if (!plan.value)
        return plan;
    if (column == C::colGenerate)
        plan.errorFirst = !facts.tableError.isEmpty();
    if (facts.viewKind && isViewNoticeColumn(column))
        plan.notices.append(6);
    // Multi-Update is also one of the view notice columns, so a view without such a field collects
    // 6 and then 29, in that order.
    if (column == C::colTableMultiUpdate && !facts.hasMultiUpdateField)
        plan.notices.append(29);
    addProjectNotices(facts, plan.notices);
    return plan;
}

FieldClickPlan decideFieldClick(const FieldClickFacts& facts)
{
    using F = FieldColumn;
    FieldClickPlan plan;
    const int type = facts.field.type;
    // Here only "False" switches on; an empty cell or any other text gives false. This is the
    // reverse of the table grid, where everything but "True" switches on.
    const auto toggle = [&plan, &facts] {
        plan.kind = FieldClickPlan::Kind::Toggle;
        plan.value = facts.cell == QLatin1String("False");
    };
    switch (facts.column) {
    case F::colPrimaryKey:
        // The type is tested before the cell is read, so an unsuitable field gets notice 3
        // whichever way the click would have gone.
        if (!mayBePrimaryKey(type, facts.field.nativeType, facts.isMySql)) {
            plan.kind = FieldClickPlan::Kind::Notice;
            plan.noticesBefore = {3};
            return plan;
        }
        plan.kind = FieldClickPlan::Kind::PrimaryKey;
        plan.value = facts.cell == QLatin1String("False");
        if (plan.value)
            plan.noticesBefore = {2};
        else if (!facts.otherKeyShown)
            plan.noticesBefore = {7};
        return plan;
    case F::colList:
        if (facts.crosstab) {
            plan.kind = FieldClickPlan::Kind::EditReport;
            return plan;
        }
        toggle();
        return plan;
    case F::colExport:
    case F::colSort:
    case F::colView:
    case F::colReadOnly:
    case F::colWrap:
    case F::colDrilldownParameter:
        toggle();
        return plan;
    case F::colEdit:
    case F::colAdd:
    case F::colMultiUpdate: {
        // An auto-increment field that is not updatable may still be switched on for Edit, but not
        // for Add or Multi-Update.
        const bool allowed =
            IsFieldUpdatable(facts.field) || (facts.column == F::colEdit && facts.field.autoIncrement);
        if (!allowed) {
            plan.kind = FieldClickPlan::Kind::Notice;
            plan.noticesBefore = {4};
            return plan;
        }
        toggle();
        if (plan.value && facts.view)
            plan.noticesAfter = {6};
        return plan;
    }
    case F::colSearch:
        // An unsupported type leaves the plan at Nothing, so the click has no effect and brings no
        // notice, unlike the refusals above.
        if (IsSupportedAdoType(type))
            toggle();
        return plan;
    case F::colQuickSearch:
        if (hasQuickSearch(type))
            toggle();
        return plan;
    case F::colExtendedSearch:
    case F::colHeaderFilter:
        if (IsSupportedAdoType(type)) {
            toggle();
            // Set for both directions, because it does not depend on the new value.
            plan.setupReportRows = true;
        }
        return plan;
    default:
        return plan;
    }
}

bool setAllApplies(FieldColumn column, const FieldFacts& field)
{
    using F = FieldColumn;
    switch (column) {
    case F::colEdit:
    case F::colAdd:
    case F::colMultiUpdate:
        // Stricter than the single click: the auto-increment exception for Edit is absent, so a
        // bulk change passes over such a field unless it is updatable.
        return IsFieldUpdatable(field);
    case F::colSearch:
    case F::colExtendedSearch:
    case F::colHeaderFilter:
        return IsSupportedAdoType(field.type);
    case F::colQuickSearch:
        return hasQuickSearch(field.type);
    case F::colList:
    case F::colExport:
    case F::colSort:
    case F::colView:
    case F::colReadOnly:
    case F::colWrap:
    case F::colDrilldownParameter:
        return true;
    default:
        return false;
    }
}

bool offersSetAll(FieldColumn column, bool crosstab)
{
    using F = FieldColumn;
    switch (column) {
    case F::colList:
    case F::colSort:
        // In a crosstab a click on List opens the report editor instead of toggling, so there is
        // no cell value for a bulk change to set.
        return !crosstab;
    case F::colExport:
    case F::colEdit:
    case F::colAdd:
    case F::colSearch:
    case F::colQuickSearch:
    case F::colExtendedSearch:
    case F::colHeaderFilter:
    case F::colView:
    case F::colReadOnly:
    case F::colWrap:
    case F::colMultiUpdate:
        return true;
    default:
        return false;
    }
}

} // namespace tavrin
