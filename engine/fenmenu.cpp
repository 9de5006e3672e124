#include "fenmenu.h"

#include <algorithm>

namespace qelvo {

std::shared_ptr<FENMenu> FENMenus::Item(int position) const
{
    if (position < 1 || position > Count())
        return nullptr;
    return m_items[std::size_t(position - 1)];
}

std::shared_ptr<FENMenu> FENMenus::findId(int id) const
{
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [id](const auto& menu) { return menu->MenuId() == id; });
    return it == m_items.end() ? nullptr : *it;
}

bool FENMenus::DeleteMenu(int id)
{
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [id](const auto& menu) { return menu->MenuId() == id; });
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    if (m_context)
        m_context->markChanged();
    return true;
}

void FENMenus::append(const std::shared_ptr<FENMenu>& menu)
{
    m_items.push_back(menu);
}

int FENMenus::nextId() const
{
    int highest = 0;
    for (const auto& menu : m_items)
        highest = std::max(highest, menu->MenuId());
    return highest + 1;
}

void FENMenus::removeIf(const std::function<bool(const FENMenu&)>& predicate)
{
    const auto end =
        std::remove_if(m_items.begin(), m_items.end(), [&](const auto& menu) { return predicate(*menu); });
    if (end != m_items.end()) {
        m_items.erase(end, m_items.end());
        if (m_context)
            m_context->markChanged();
    }
}

} // namespace qelvo
