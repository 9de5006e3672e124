#pragma once
// A project object (table, view, custom view, report, custom file, linked table) and the objects
// collection of a database.

#include "fenchart.h"
#include "fencontrolitem.h"
#include "fendashboard.h"
#include "fenfield.h"
#include "namedcollection.h"

#include <memory>
#include <vector>

namespace qelvo {

class FENTable : public FENObject, public std::enable_shared_from_this<FENTable>
{
public:
    static std::shared_ptr<FENTable> create(const ProjectContextPtr& context);

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, TableProp::name)
#include "catalogue_table.def"
#undef PROP

    std::shared_ptr<FENFields> Fields() const
    {
        return m_fields;
    }
    std::shared_ptr<FENCharts> Charts() const
    {
        return m_charts;
    }
    std::shared_ptr<FEControlItems> ControlList() const
    {
        return m_controlList;
    }

    int DashboardCount() const
    {
        return int(m_dashboards.size());
    }
    // 1-based; null outside 1..DashboardCount.
    std::shared_ptr<FENDashboard> DashboardItem(int position) const;
    bool AddDashboard(const QString& name, const QString& type, const QString& tableName,
                      const QString& chartName, int chartWidth, int chartHeight);
    bool DeleteDashboard(int position);
    const std::vector<std::shared_ptr<FENDashboard>>& dashboards() const
    {
        return m_dashboards;
    }
    void appendDashboard(const std::shared_ptr<FENDashboard>& item)
    {
        m_dashboards.push_back(item);
    }

    // Model building (fixtures, schema loading, custom objects): null when the name is empty or taken.
    std::shared_ptr<FENField> addField(const QString& name);
    std::shared_ptr<FENChart> addChart(const QString& name);

    // The copy-settings toggle of a new view or custom view, for the reading of its columns (run-time
    // state, not saved).
    bool copySettingsRequested() const
    {
        return m_copySettingsRequested;
    }
    void setCopySettingsRequested(bool requested)
    {
        m_copySettingsRequested = requested;
    }

protected:
    explicit FENTable(const ProjectContextPtr& context);
    PropValue computedValue(int index) const override;
    // Template data files name further object settings (calendar field mappings and the like).
    bool keepsExtras() const override
    {
        return true;
    }

private:
    std::shared_ptr<FENFields> m_fields;
    std::shared_ptr<FENCharts> m_charts;
    std::shared_ptr<FEControlItems> m_controlList;
    std::vector<std::shared_ptr<FENDashboard>> m_dashboards;
    bool m_copySettingsRequested = false;
};

// Positions follow ascending TblSeq. Item (TableItem) finds an object without making it current;
// SetItem makes it current.
class FENTables : public NamedCollection<FENTable>
{
public:
    explicit FENTables(ProjectContextPtr context);

    int Count() const { return count(); }
    Ptr Seq(int position) const { return at(position); }
    Ptr Item(const QVariant& key) const { return item(key); }
    bool SetItem(const QString& name) { return setCurrent(name); }
    QString curName() const { return currentName(); }
    // Renames an object. References held by the object's own scripts, phrases, extension attributes,
    // menu item and relationships follow; settings of other objects that name it (report sources,
    // lookup tables, security tables) are the caller's to move.
    bool Change(const QString& oldName, const QString& newName);
    // Removes an object with its fields and charts, and everything of the project that belongs to it
    // (its scripts, phrases, extension attributes, menu items and the relationships it takes part in,
    // which could not work without it).
    bool Delete(const QString& name);

protected:
    void renamed(const QString& oldName, const QString& newName) override;

private:
    void fail(const QString& message) const;

    ProjectContextPtr m_context;
};

// A list as comma text: items holding a blank, a comma, a double quote or a control character are
// enclosed in double quotes with inner double quotes doubled.
QString toCommaText(const QStringList& items);
QStringList fromCommaText(const QString& text);

} // namespace qelvo
