/*
 * Ties the parts of a project together and keeps the names they use for each other in step. Menu
 * items, scripts, phrases, extension attributes and master/detail relationships refer to tables,
 * fields or charts by name, so the methods for renames and removals go through such holders and
 * adjust or drop the matching entries. Parts built with the project's context share its change
 * mark and loading flag. While loading is set, new tables and charts get no generated menu item.
 */
#include "fenproject.h"

#include <QUuid>

namespace qelvo {

namespace {

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Serves both as the MenuType of chart items and as the CodeType that tells chart scripts from the
// others, whose L2Key could hold the same name.
const QString chartCodeType = QStringLiteral("Chart");

// Menu items the engine made for an object or a chart (not the user's own, not imported ones).
bool isGeneratedMenu(const FENMenu& menu)
{
    return !menu.MenuCustomUrl() && menu.MenuSource().isEmpty();
}

// Table Orders with chart Sales gives Orders|Sales; the bar lets the rename and removal code find
// a table's charts by prefix.
QString chartUrl(const QString& table, const QString& chart)
{
    return table + u'|' + chart;
}

} // namespace

// The base is built first, so context() already works in the member initialisers. The project
// pointer is set in the body, once the members exist.
FENProject::FENProject()
    : FENObject(ObjectKind::Project, std::make_shared<ProjectContext>()),
      m_variables(std::make_shared<FENProjectVariables>(context())),
      m_linkDatabases(std::make_shared<FENDatabases>()), m_language(std::make_shared<FENLanguage>(context())),
      m_extensions(std::make_shared<FENExtensions>()), m_controlList(std::make_shared<FEControlItems>()),
      m_masterDetails(context()), m_menus(std::make_shared<FENMenus>(context()))
{
    context()->project = this;
}

FENProject::~FENProject()
{
    // The body runs before the members are destroyed, and objects held elsewhere keep the context
    // alive, so both find null instead of a project that is going away.
    context()->project = nullptr;
}

QString FENProject::newProjectId()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

PropValue FENProject::computedValue(int index) const
{
    // Built from the current ProjName on each read; other indexes get the base class's default
    // value.
    if (index == ProjectProp::ProjVar)
        return identifierFromName(ProjName());
    return FENObject::computedValue(index);
}

std::shared_ptr<FENDatabase> FENProject::createDatabase()
{
    // Calling this again returns the existing database and marks nothing.
    if (!m_database) {
        m_database = std::make_shared<FENDatabase>(context(), false);
        markChanged();
    }
    return m_database;
}

void FENProject::removeDatabase()
{
    if (!m_database && m_linkDatabases->count() == 0)
        return;
    if (m_database) {
        // The names are copied out first, because clear() empties the list they come from and
        // tableRemoved needs them afterwards to drop menu items, scripts and other references.
        QStringList names;
        for (const auto& table : m_database->Tables()->items())
            names.append(table->TblName());
        m_database->Tables()->clear();
        for (const QString& name : names)
            tableRemoved(name);
        m_database.reset();
    }
    m_linkDatabases->clear();
    markChanged();
}

std::shared_ptr<FENTable> FENProject::table(const QString& name) const
{
    return m_database ? m_database->Tables()->find(name) : nullptr;
}

std::shared_ptr<FENCommitItem> FENProject::CommitItem(int position) const
{
    // Positions are 1-based, so position 1 is m_commits[0]; anything outside gives null.
    if (position < 1 || position > commitCount())
        return nullptr;
    return m_commits[std::size_t(position - 1)];
}

bool FENProject::AddMasterDetail(const QString& master, const QString& detail)
{
    return m_masterDetails.add(master, detail) != nullptr;
}

bool FENProject::DeleteMasterDetail(const QString& master, const QString& detail)
{
    return m_masterDetails.remove(master, detail);
}

bool FENProject::AddMenu(int id, const QString& text, int parentId, bool group, const QString& source,
                         const QString& extUrl, int anonymous, const QString& security, const QString& url,
                         bool customUrl, int level, bool show, int displayOrder, const QString& iconClass,
                         bool navbar)
{
    if (m_menus->findId(id))
        return false;
    auto menu = std::make_shared<FENMenu>(context());
    // The id goes in before append(), which files the item under it; ChangeMenu below then finds
    // the item by that id and fills in the rest.
    menu->setMenuId(id);
    m_menus->append(menu);
    markChanged();
    return ChangeMenu(id, text, parentId, group, source, extUrl, anonymous, security, url, customUrl, level,
                      show, displayOrder, iconClass, navbar);
}

bool FENProject::ChangeMenu(int id, const QString& text, int parentId, bool group, const QString& source,
                            const QString& extUrl, int anonymous, const QString& security, const QString& url,
                            bool customUrl, int level, bool show, int displayOrder, const QString& iconClass,
                            bool navbar)
{
    // The id itself cannot be changed here. A new parent makes the menu figures stale, to be
    // worked out at the next query.
    const auto menu = m_menus->findId(id);
    if (!menu)
        return false;
    menu->setMenuText(text);
    menu->setMenuParentId(parentId);
    menu->setMenuGroup(group);
    menu->setMenuSource(source);
    menu->setMenuExtUrl(extUrl);
    menu->setMenuAnonymous(anonymous);
    menu->setMenuSecurity(security);
    menu->setMenuUrl(url);
    menu->setMenuCustomUrl(customUrl);
    menu->setMenuLevel(level);
    menu->setMenuShow(show);
    menu->setMenuDisplayOrder(displayOrder);
    menu->setMenuIconClass(iconClass);
    menu->setMenuNavbar(navbar);
    return true;
}

std::shared_ptr<FENCustomScript> FENProject::findScript(const ScriptKey& key) const
{
    // Folded once outside the loop; the first script whose folded key matches is returned.
    const QString folded = key.folded();
    for (const auto& script : m_scripts) {
        if (script->key().folded() == folded)
            return script;
    }
    return nullptr;
}

bool FENProject::AddScript(const ScriptKey& key)
{
    if (findScript(key))
        return false;
    auto script = std::make_shared<FENCustomScript>(context());
    script->setKey(key);
    m_scripts.push_back(script);
    markChanged();
    return true;
}

bool FENProject::DeleteScript(const ScriptKey& key)
{
    const auto script = findScript(key);
    if (!script)
        return false;
    m_scripts.erase(std::find(m_scripts.begin(), m_scripts.end(), script));
    markChanged();
    return true;
}

void FENProject::putScript(const ScriptKey& key, const QString& code)
{
    // A false result only means that the key already has a script, whose code is then replaced.
    AddScript(key);
    findScript(key)->setScriptCode(code);
}

void FENProject::addMenuItem(const QString& text, const QString& url, const QString& type)
{
    // Taken before the item goes in: with 3 top-level items the new one gets display order 400,
    // with none 100.
    const int topLevel = m_menus->topLevelCount();
    auto menu = std::make_shared<FENMenu>(context());
    menu->setMenuId(m_menus->nextId());
    menu->setMenuText(text);
    menu->setMenuUrl(url);
    menu->setMenuType(type);
    menu->setMenuCustomUrl(false);
    menu->setMenuAnonymous(0);
    menu->setMenuDisplayOrder((topLevel + 1) * 100);
    // Appended after its values are set: an unattached item does not report to the list, so the
    // figures stay current and adding many tables needs no rebuild per item.
    m_menus->append(menu);
    markChanged();
}

void FENProject::objectAdded(const FENTable& table)
{
    if (context()->loading)
        return;
    // The table name doubles as text and URL; the URL is what later renames and removals match on.
    addMenuItem(table.TblName(), table.TblName(), QStringLiteral("Table"));
}

void FENProject::chartAdded(const FENTable& table, const FENChart& chart)
{
    if (context()->loading)
        return;
    addMenuItem(chart.ChartName(), chartUrl(table.TblName(), chart.ChartName()), chartCodeType);
}

// References hold plain names, so the old name is needed to find them. The user's own menu items
// are left as they are, even if their URL equals the old name.
void FENProject::tableRenamed(const QString& oldName, const QString& newName)
{
    for (const auto& menu : m_menus->items()) {
        if (!isGeneratedMenu(*menu))
            continue;
        // Renaming Orders to Sales turns Orders into Sales and Orders|Top into Sales|Top, since
        // mid(6) keeps the bar and the rest. Requiring the bar leaves the item of a table named
        // OrdersOld alone.
        const QString url = menu->MenuUrl();
        if (same(url, oldName))
            menu->setMenuUrl(newName);
        else if (url.startsWith(oldName + u'|', Qt::CaseInsensitive))
            menu->setMenuUrl(newName + url.mid(oldName.size()));
    }
    for (const auto& script : m_scripts) {
        if (same(script->L1Key(), oldName))
            script->setL1Key(newName);
    }
    m_language->renameTable(oldName, newName);
    m_extensionAttributes.renameTable(oldName, newName);
    for (const auto& relationship : m_masterDetails.items())
        relationship->renameTable(oldName, newName);
    // Dashboard items name their source object; like menus and scripts they follow its rename,
    // so a renamed report or table stays on the dashboards that show it.
    if (m_database)
        for (const auto& table : m_database->Tables()->items())
            for (const auto& item : table->dashboards())
                if (same(item->SourceTable(), oldName))
                    item->setSourceTable(newName);
    markChanged();
}

void FENProject::tableRemoved(const QString& name)
{
    // Takes the table's own item and those of its charts; the user's items stay.
    m_menus->removeIf([&](const FENMenu& menu) {
        return isGeneratedMenu(menu) &&
               (same(menu.MenuUrl(), name) || menu.MenuUrl().startsWith(name + u'|', Qt::CaseInsensitive));
    });
    // remove_if moves the scripts to keep to the front, and the erase cuts off the rest.
    const auto end = std::remove_if(m_scripts.begin(), m_scripts.end(),
                                    [&](const auto& script) { return same(script->L1Key(), name); });
    m_scripts.erase(end, m_scripts.end());
    m_language->removeTable(name);
    m_extensionAttributes.removeTable(name);
    m_masterDetails.removeReferencesTo(name);
    markChanged();
}

void FENProject::fieldRenamed(const QString& table, const QString& oldName, const QString& newName)
{
    for (const auto& script : m_scripts) {
        // In a chart script L2Key is a chart name, so renaming a field Sales must not touch the
        // script of a chart Sales.
        if (script->CodeType() != chartCodeType && same(script->L1Key(), table) &&
            same(script->L2Key(), oldName))
            script->setL2Key(newName);
    }
    m_language->renameObject(PhraseKind::Field, table, oldName, newName);
    m_extensionAttributes.renameObject(ExtensionLevel::Field, table, oldName, newName);
    for (const auto& relationship : m_masterDetails.items()) {
        // Tested apart, because a table related to itself can have the field on both sides.
        if (same(relationship->MasterTable(), table))
            relationship->renameField(true, oldName, newName);
        if (same(relationship->DetailTable(), table))
            relationship->renameField(false, oldName, newName);
    }
    markChanged();
}

void FENProject::fieldRemoved(const QString& table, const QString& field)
{
    const auto end = std::remove_if(m_scripts.begin(), m_scripts.end(), [&](const auto& script) {
        // Scripts of a chart that shares the field's name stay.
        return script->CodeType() != chartCodeType && same(script->L1Key(), table) &&
               same(script->L2Key(), field);
    });
    m_scripts.erase(end, m_scripts.end());
    m_language->removeObject(PhraseKind::Field, table, field);
    m_extensionAttributes.removeObject(ExtensionLevel::Field, table, field);
    markChanged();
}

void FENProject::chartRenamed(const QString& table, const QString& oldName, const QString& newName)
{
    for (const auto& menu : m_menus->items()) {
        // The whole URL is compared here, so the items of the table and of its other charts keep
        // theirs.
        if (isGeneratedMenu(*menu) && same(menu->MenuUrl(), chartUrl(table, oldName)))
            menu->setMenuUrl(chartUrl(table, newName));
    }
    for (const auto& script : m_scripts) {
        // The reverse of the test in fieldRenamed: only chart scripts, so those of a field with
        // the same name stay.
        if (script->CodeType() == chartCodeType && same(script->L1Key(), table) &&
            same(script->L2Key(), oldName))
            script->setL2Key(newName);
    }
    m_language->renameObject(PhraseKind::Chart, table, oldName, newName);
    m_extensionAttributes.renameObject(ExtensionLevel::Chart, table, oldName, newName);
    // Dashboard items name their chart by table and chart as the menu URLs, scripts and attributes
    // do, so a renamed chart stays on every dashboard that shows it.
    if (m_database) {
        // Goes through the dashboards of every table, since an item names its source table itself.
        // Both names must match, as two tables may each have a chart of the same name.
        for (const auto& report : m_database->Tables()->items())
            for (const auto& item : report->dashboards())
                if (same(item->SourceTable(), table) && same(item->SourceChart(), oldName))
                    item->setSourceChart(newName);
    }
    markChanged();
}

void FENProject::chartRemoved(const QString& table, const QString& chart)
{
    m_menus->removeIf([&](const FENMenu& menu) {
        return isGeneratedMenu(menu) && same(menu.MenuUrl(), chartUrl(table, chart));
    });
    const auto end = std::remove_if(m_scripts.begin(), m_scripts.end(), [&](const auto& script) {
        // Without the CodeType test, scripts of a field with the chart's name would go too.
        return script->CodeType() == chartCodeType && same(script->L1Key(), table) &&
               same(script->L2Key(), chart);
    });
    m_scripts.erase(end, m_scripts.end());
    m_language->removeObject(PhraseKind::Chart, table, chart);
    m_extensionAttributes.removeObject(ExtensionLevel::Chart, table, chart);
    markChanged();
}

} // namespace qelvo
