/*
 * Holds the menu items and answers id look-ups, next id and top-level count from figures kept
 * beside the list. An item reports its new values to its list, which marks the figures stale when
 * id or parent changed; the next query then rebuilds them in one pass.
 */
#include "fenmenu.h"

#include <algorithm>

namespace qelvo {

std::shared_ptr<FENMenu> FENMenus::Item(int position) const
{
    if (position < 1 || position > Count())
        return nullptr;
    return m_items[std::size_t(position - 1)];
}

void FENMenu::valueChanged(int index)
{
    if (m_list)
        m_list->itemChanged(index);
}

FENMenus::~FENMenus()
{
    for (const auto& menu : m_items)
        menu->m_list = nullptr;
}

void FENMenus::itemChanged(int index)
{
    if (index == MenuProp::MenuId || index == MenuProp::MenuParentId)
        m_stale = true;
}

void FENMenus::release(FENMenu& menu)
{
    // An item appended to another list in the meantime points there, and that link has to stay.
    if (menu.m_list == this)
        menu.m_list = nullptr;
}

void FENMenus::count(const std::shared_ptr<FENMenu>& menu) const
{
    const int id = menu->MenuId();
    // With duplicate ids the first item in the list wins, the one DeleteMenu would also take out.
    if (!m_byId.contains(id))
        m_byId.insert(id, menu);
    m_highestId = std::max(m_highestId, id);
    if (menu->MenuParentId() < 0)
        ++m_topLevel;
}

void FENMenus::refresh() const
{
    if (!m_stale)
        return;
    m_byId.clear();
    m_highestId = 0;
    m_topLevel = 0;
    for (const auto& menu : m_items)
        count(menu);
    m_stale = false;
}

std::shared_ptr<FENMenu> FENMenus::findId(int id) const
{
    refresh();
    return m_byId.value(id);
}

bool FENMenus::DeleteMenu(int id)
{
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [id](const auto& menu) { return menu->MenuId() == id; });
    if (it == m_items.end())
        return false;
    // Before the erase, which may destroy the item.
    release(**it);
    m_items.erase(it);
    m_stale = true;
    if (m_context)
        m_context->markChanged();
    return true;
}

void FENMenus::append(const std::shared_ptr<FENMenu>& menu)
{
    m_items.push_back(menu);
    menu->m_list = this;
    // When stale, the next refresh() counts the item along with the rest.
    if (!m_stale)
        count(menu);
}

int FENMenus::nextId() const
{
    refresh();
    // Gaps are not filled: ids 1 and 4 give 5, an empty list gives 1.
    return m_highestId + 1;
}

int FENMenus::topLevelCount() const
{
    refresh();
    return m_topLevel;
}

void FENMenus::removeIf(const std::function<bool(const FENMenu&)>& predicate)
{
    std::vector<std::shared_ptr<FENMenu>> kept;
    kept.reserve(m_items.size());
    for (const auto& menu : m_items) {
        if (predicate(*menu))
            release(*menu);
        else
            kept.push_back(menu);
    }
    // Nothing matched, so the figures still hold and the project stays unmarked.
    if (kept.size() == m_items.size())
        return;
    m_items = std::move(kept);
    m_stale = true;
    if (m_context)
        m_context->markChanged();
}

void FENMenus::clear()
{
    for (const auto& menu : m_items)
        release(*menu);
    m_items.clear();
    m_byId.clear();
    m_highestId = 0;
    m_topLevel = 0;
    m_stale = false;
}

} // namespace qelvo
