#pragma once
// A chart of a project object and the charts collection of an object.

#include "fencontrolitem.h"
#include "fenobject.h"
#include "namedcollection.h"

namespace qelvo {

class FENTable;

class FENChart : public FENObject
{
public:
    explicit FENChart(ProjectContextPtr context);

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, ChartProp::name)
#include "catalogue_chart.def"
#undef PROP

    // The chart's output files, as the generation check lists them.
    std::shared_ptr<FEControlItems> ControlList() const
    {
        return m_controlList;
    }

protected:
    bool keepsExtras() const override
    {
        return true;
    }

private:
    std::shared_ptr<FEControlItems> m_controlList = std::make_shared<FEControlItems>();
};

// Positions follow ascending ChartSeq. Unlike the tables' TableItem, Item makes the chart it finds
// the current one.
class FENCharts : public NamedCollection<FENChart>
{
public:
    explicit FENCharts(ProjectContextPtr context);

    void setTable(const std::weak_ptr<FENTable>& table) { m_table = table; }
    std::shared_ptr<FENTable> table() const { return m_table.lock(); }

    int Count() const { return count(); }
    Ptr Seq(int position) const { return at(position); }
    Ptr Item(const QVariant& key);
    QString curName() const { return currentName(); }
    bool ChartExist(const QString& name) const { return contains(name); }
    // The table name must be the owning object's name (any case).
    bool Delete(const QString& tableName, const QString& chartName);
    bool Change(const QString& tableName, const QString& oldName, const QString& newName);

protected:
    void renamed(const QString& oldName, const QString& newName) override;

private:
    bool ownedBy(const QString& tableName) const;
    void fail(const QString& message) const;

    ProjectContextPtr m_context;
    std::weak_ptr<FENTable> m_table;
};

} // namespace qelvo
