#pragma once
// Menu items of the generated site. The engine makes one item per project object and per chart
// when they are created (MenuCustomUrl false, MenuUrl the object's name or "table|chart"); the user
// adds his own items (MenuCustomUrl true) through AddMenu.

#include "fenobject.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace qelvo {

class FENMenus;

class FENMenu : public FENObject
{
public:
    explicit FENMenu(ProjectContextPtr context) : FENObject(ObjectKind::Menu, std::move(context)) {}

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, MenuProp::name)
#include "catalogue_menu.def"
#undef PROP

protected:
    void valueChanged(int index) override;

private:
    friend class FENMenus;
    FENMenus* m_list = nullptr; // the collection that holds the item, told when its id or parent changes
};

// The project's menu items in their stored order (positions 1 to Count).
//
// A project gets one item per table it reads, so adding one must not look through the others: the
// id look-up, the highest id and the number of top-level items are kept, brought up to date as
// items are appended and worked out again only after an item's id or parent changed or items left.
class FENMenus
{
public:
    explicit FENMenus(ProjectContextPtr context) : m_context(std::move(context)) {}
    ~FENMenus();
    FENMenus(const FENMenus&) = delete;
    FENMenus& operator=(const FENMenus&) = delete;

    int Count() const { return int(m_items.size()); }
    std::shared_ptr<FENMenu> Item(int position) const;
    std::shared_ptr<FENMenu> findId(int id) const;
    bool DeleteMenu(int id);

    void append(const std::shared_ptr<FENMenu>& menu);
    int nextId() const;
    // Items with no parent (MenuParentId below 0).
    int topLevelCount() const;
    void removeIf(const std::function<bool(const FENMenu&)>& predicate);
    void clear();
    const std::vector<std::shared_ptr<FENMenu>>& items() const { return m_items; }

private:
    friend class FENMenu;
    void itemChanged(int index);
    void release(FENMenu& menu);
    void refresh() const;
    void count(const std::shared_ptr<FENMenu>& menu) const;

    ProjectContextPtr m_context;
    std::vector<std::shared_ptr<FENMenu>> m_items;
    // Worked out from m_items; stale after a change that cannot be followed step by step.
    mutable bool m_stale = false;
    mutable QHash<int, std::shared_ptr<FENMenu>> m_byId; // the first item with each id
    mutable int m_highestId = 0;
    mutable int m_topLevel = 0;
};

} // namespace qelvo
