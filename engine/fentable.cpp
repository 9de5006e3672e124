/*
 * Creates project objects with their fields, charts and dashboard items, and renames or removes
 * them in a database's collection. An object comes from create, which ties its field and chart
 * collections to it, and gains members under unique names through addField and addChart. Additions
 * and deletions mark the change, while new charts, renames and removals are also passed to the
 * project so that what belongs to them can follow.
 */
#include "fentable.h"

#include "fenproject.h"
#include "platform/delimitedtext.h"

namespace qelvo {

QString toCommaText(const QStringList& items)
{
    return platform::joinDelimited(items);
}

QStringList fromCommaText(const QString& text)
{
    return platform::splitDelimited(text);
}

FENTable::FENTable(const ProjectContextPtr& context)
    : FENObject(ObjectKind::Table, context), m_fields(std::make_shared<FENFields>(context)),
      m_charts(std::make_shared<FENCharts>(context)), m_controlList(std::make_shared<FEControlItems>())
{
}

std::shared_ptr<FENTable> FENTable::create(const ProjectContextPtr& context)
{
    // The collections can get their owner only once a shared pointer holds the object, so this
    // cannot happen in the constructor.
    std::shared_ptr<FENTable> table(new FENTable(context));
    table->m_fields->setTable(table);
    table->m_charts->setTable(table);
    return table;
}

PropValue FENTable::computedValue(int index) const
{
    if (index == TableProp::TblKey) {
        // Worked out from the fields on each read, in field order: key fields OrderID and
        // ProductID give OrderID,ProductID.
        QStringList keys;
        for (const auto& field : m_fields->items()) {
            if (field->FldIsPrimaryKey())
                keys.append(field->FldName());
        }
        return toCommaText(keys);
    }
    if (index == TableProp::TblVar)
        return identifierFromName(TblName());
    return FENObject::computedValue(index);
}

std::shared_ptr<FENDashboard> FENTable::DashboardItem(int position) const
{
    if (position < 1 || position > DashboardCount())
        return nullptr;
    return m_dashboards[std::size_t(position - 1)];
}

bool FENTable::AddDashboard(const QString& name, const QString& type, const QString& tableName,
                            const QString& chartName, int chartWidth, int chartHeight)
{
    auto item = std::make_shared<FENDashboard>(context());
    item->setName(name);
    item->setType(type);
    item->setSourceTable(tableName);
    item->setSourceChart(chartName);
    item->setChartWidth(chartWidth);
    item->setChartHeight(chartHeight);
    m_dashboards.push_back(item);
    markChanged();
    return true;
}

bool FENTable::DeleteDashboard(int position)
{
    if (position < 1 || position > DashboardCount())
        return false;
    // Later items move down one place: after deleting position 2 of 3, the old third item answers
    // to 2.
    m_dashboards.erase(m_dashboards.begin() + (position - 1));
    markChanged();
    return true;
}

std::shared_ptr<FENField> FENTable::addField(const QString& name)
{
    // Trimming serves this test only; the name is stored as given.
    if (name.trimmed().isEmpty())
        return nullptr;
    const QString folded = foldedName(name);
    if (m_fields->containsFolded(folded))
        return nullptr;
    auto field = std::make_shared<FENField>(context());
    field->bag().setValue(FieldProp::FldName, PropValue(name));
    m_fields->append(field, folded);
    markChanged();
    return field;
}

std::shared_ptr<FENChart> FENTable::addChart(const QString& name)
{
    if (name.trimmed().isEmpty() || m_charts->contains(name))
        return nullptr;
    auto chart = std::make_shared<FENChart>(context());
    chart->bag().setValue(ChartProp::ChartName, PropValue(name));
    chart->setChartCaption(name);
    m_charts->append(chart);
    markChanged();
    // Told last, when the chart is in the collection with its name and caption set. A context may
    // have no project.
    if (context() && context()->project)
        context()->project->chartAdded(*this, *chart);
    return chart;
}

FENTables::FENTables(ProjectContextPtr context)
    : NamedCollection<FENTable>(TableProp::TblSeq), m_context(std::move(context))
{
}

void FENTables::fail(const QString& message) const
{
    // Without a project the message is dropped, and the caller has only the false result.
    if (m_context && m_context->project)
        m_context->project->setError(message);
}

bool FENTables::Change(const QString& oldName, const QString& newName)
{
    const Ptr table = find(oldName);
    if (!table) {
        fail(QStringLiteral("Object '%1' not found.").arg(oldName));
        return false;
    }
    if (!renameMember(*table, newName)) {
        fail(QStringLiteral("Cannot rename '%1' to '%2': the name is empty or another object has it.")
                 .arg(oldName, newName));
        return false;
    }
    return true;
}

bool FENTables::Delete(const QString& name)
{
    const Ptr table = take(name);
    if (!table) {
        fail(QStringLiteral("Object '%1' not found.").arg(name));
        return false;
    }
    if (m_context) {
        m_context->markChanged();
        // The pointer from take keeps the object alive, so its own stored name can be passed on
        // rather than the caller's spelling.
        if (m_context->project)
            m_context->project->tableRemoved(table->TblName());
    }
    return true;
}

void FENTables::renamed(const QString& oldName, const QString& newName)
{
    // Both names go along because references elsewhere hold the object by name.
    if (m_context && m_context->project)
        m_context->project->tableRenamed(oldName, newName);
}

} // namespace qelvo
