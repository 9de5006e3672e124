/*
 * Keeps a table's charts and passes changes to them on to the project. Deleting and renaming share
 * one guard: the caller's table name must match the owning table, or the call stops and leaves an
 * error on the project. The owner is held weakly, so once it is gone both operations refuse.
 */
#include "fenchart.h"

#include "fenproject.h"
#include "fentable.h"

namespace qelvo {

FENChart::FENChart(ProjectContextPtr context) : FENObject(ObjectKind::Chart, std::move(context)) {}

FENCharts::FENCharts(ProjectContextPtr context)
    : NamedCollection<FENChart>(ChartProp::ChartSeq), m_context(std::move(context))
{
}

FENCharts::Ptr FENCharts::Item(const QVariant& key)
{
    // A miss skips setCurrent and returns null.
    Ptr chart = item(key);
    if (chart)
        setCurrent(chart->ChartName());
    return chart;
}

bool FENCharts::ownedBy(const QString& tableName) const
{
    const auto owner = table();
    return owner && owner->TblName().compare(tableName, Qt::CaseInsensitive) == 0;
}

void FENCharts::fail(const QString& message) const
{
    if (m_context && m_context->project)
        m_context->project->setError(message);
}

bool FENCharts::Delete(const QString& tableName, const QString& chartName)
{
    if (!ownedBy(tableName)) {
        fail(QStringLiteral("Table '%1' does not hold these charts.").arg(tableName));
        return false;
    }
    // The returned pointer keeps the chart alive after it leaves the collection, so its name can
    // still be read for chartRemoved.
    const Ptr chart = take(chartName);
    if (!chart) {
        fail(QStringLiteral("Chart '%1' not found.").arg(chartName));
        return false;
    }
    if (m_context) {
        m_context->markChanged();
        if (m_context->project)
            m_context->project->chartRemoved(tableName, chart->ChartName());
    }
    return true;
}

bool FENCharts::Change(const QString& tableName, const QString& oldName, const QString& newName)
{
    if (!ownedBy(tableName)) {
        fail(QStringLiteral("Table '%1' does not hold these charts.").arg(tableName));
        return false;
    }
    const Ptr chart = find(oldName);
    if (!chart) {
        fail(QStringLiteral("Chart '%1' not found.").arg(oldName));
        return false;
    }
    if (!renameMember(*chart, newName)) {
        fail(QStringLiteral("Cannot rename chart '%1' to '%2': the name is empty or already used.")
                 .arg(oldName, newName));
        return false;
    }
    return true;
}

void FENCharts::renamed(const QString& oldName, const QString& newName)
{
    // Without a live owner there is no table name to report, so the project is not told of the
    // rename.
    const auto owner = table();
    if (m_context && m_context->project && owner)
        m_context->project->chartRenamed(owner->TblName(), oldName, newName);
}

} // namespace qelvo
