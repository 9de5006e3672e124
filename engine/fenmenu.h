#pragma once
// Menu items of the generated site. The engine makes one item per project object and per chart
// when they are created (MenuCustomUrl false, MenuUrl the object's name or "table|chart"); the user
// adds his own items (MenuCustomUrl true) through AddMenu.

#include "fenobject.h"

#include <functional>
#include <memory>
#include <vector>

namespace qelvo {

class FENMenu : public FENObject
{
public:
    explicit FENMenu(ProjectContextPtr context) : FENObject(ObjectKind::Menu, std::move(context)) {}

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, MenuProp::name)
#include "catalogue_menu.def"
#undef PROP
};

// The project's menu items in their stored order (positions 1 to Count).
class FENMenus
{
public:
    explicit FENMenus(ProjectContextPtr context) : m_context(std::move(context)) {}

    int Count() const { return int(m_items.size()); }
    std::shared_ptr<FENMenu> Item(int position) const;
    std::shared_ptr<FENMenu> findId(int id) const;
    bool DeleteMenu(int id);

    void append(const std::shared_ptr<FENMenu>& menu);
    int nextId() const;
    void removeIf(const std::function<bool(const FENMenu&)>& predicate);
    void clear() { m_items.clear(); }
    const std::vector<std::shared_ptr<FENMenu>>& items() const { return m_items; }

private:
    ProjectContextPtr m_context;
    std::vector<std::shared_ptr<FENMenu>> m_items;
};

} // namespace qelvo
