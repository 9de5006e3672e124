/*
 * Keeps the menu as a flat list of rows and derives the tree from it afresh whenever an operation
 * asks for it. Loading fills the list and an index from id to position, and the moves, additions
 * and removals then change parents and sibling orders in the rows. treeParent decides where a row
 * hangs, childMap sorts the siblings, and treeOrder flattens the result depth first; moves, button
 * states and searches build on these. Because the tree is recomputed from the rows, an operation
 * must collect its sibling lists before it starts to write. Saving compares the rows with the
 * engine's present menu, deletes what is gone, and then changes or adds the rest.
 */
#include "menumodel.h"

#include "utilities.h"

#include <QSet>

#include <functional>

#include <algorithm>

namespace tavrin {

namespace {

// The same value marks the top level as a parent and, in indexOf, an id without a row, so -1
// cannot serve as a row id.
constexpr int topLevel = -1;
// Siblings are numbered 100, 200, 300 and so on, starting from one step rather than from zero.
constexpr int orderStep = 100;
constexpr int anonymousAllowed = 8;
// The table bits that stand for anonymous access to a table's pages.
constexpr int tableAnonymousBits = 8 | 64;

const QString groupAsNavbarWarning =
    QStringLiteral("Using Group Title as navbar item at root level is not recommended. "
                   "If enabled, it will only be rendered as a dropdown menu.");

QString joinWarnings(const QStringList& parts)
{
    return parts.join(QStringLiteral("\n\n")).trimmed();
}

} // namespace

QVariant MenuRow::value(const QString& field) const
{
    using namespace menuField;
    if (field == Id)
        return id;
    if (field == ParentId)
        return parentId;
    if (field == Url)
        return url;
    if (field == Level)
        return level;
    if (field == DisplayOrder)
        return displayOrder;
    if (field == Show)
        return show;
    if (field == CustomUrl)
        return customUrl;
    if (field == Source)
        return source;
    if (field == ExtUrl)
        return extUrl;
    if (field == Anonymous)
        return anonymous;
    if (field == Security)
        return security;
    if (field == Type)
        return type;
    if (field == Group)
        return group;
    if (field == Text)
        return text;
    if (field == IconClass)
        return iconClass;
    if (field == Navbar)
        return navbar;
    return {};
}

// Converts the value to the type of the named member, so the dialog can pass either typed values
// or text.
bool MenuRow::setValue(const QString& field, const QVariant& value)
{
    using namespace menuField;
    const auto flag = [&value] {
        // A real bool is taken as it is; everything else goes through its text form and
        // TextToBool.
        return value.typeId() == QMetaType::Bool ? value.toBool() : TextToBool(value.toString());
    };
    if (field == Id)
        id = value.toInt();
    else if (field == ParentId)
        parentId = value.isNull() ? topLevel : value.toInt();
    else if (field == Url)
        url = value.toString();
    else if (field == Level)
        level = value.toInt();
    else if (field == DisplayOrder)
        displayOrder = value.toInt();
    else if (field == Show)
        show = flag();
    else if (field == CustomUrl)
        customUrl = flag();
    else if (field == Source)
        source = value.toString();
    else if (field == ExtUrl)
        extUrl = value.toString();
    else if (field == Anonymous)
        anonymous = value.toInt();
    else if (field == Security)
        security = value.toString();
    else if (field == Type)
        type = value.toString();
    else if (field == Group)
        group = flag();
    else if (field == Text)
        text = value.toString();
    else if (field == IconClass)
        iconClass = value.toString();
    else if (field == Navbar)
        navbar = flag();
    else
        return false;
    return true;
}

// ---------------------------------------------------------------- loading

void TblMenu::clear()
{
    m_rows.clear();
    m_index.clear();
    m_newId = 1;
}

// Replaces whatever rows were held before, so the model can be loaded again without leftovers.
void TblMenu::load(ObjectTreeEngine& engine)
{
    clear();
    for (const MenuItemValues& item : engine.menuItems()) {
        MenuRow row;
        row.id = item.id;
        row.text = item.text;
        row.parentId = item.parentId;
        row.url = item.url;
        row.customUrl = item.customUrl;
        row.level = item.level;
        row.show = item.show;
        row.displayOrder = item.displayOrder;
        row.extUrl = item.extUrl;
        row.source = item.source;
        row.security = item.security;
        row.group = item.group;
        row.iconClass = item.iconClass;
        row.navbar = item.navbar;
        // Only bit 8 of the anonymous value is kept, so a row holds either 0 or 8. For example, 12
        // & 8 gives 8 and 4 & 8 gives 0; SaveMenuItems relies on this when it compares with
        // anonymousAllowed.
        if (item.customUrl || !item.source.isEmpty()) {
            row.anonymous = item.anonymous & anonymousAllowed;
        } else {
            // The item stands for a table: the table's own permission counts.
            const std::optional<QVariant> bits = engine.tableValue(item.url, QStringLiteral("TblAnonymous"));
            // A table for which the engine returns no value counts as not open to anonymous users.
            row.anonymous = bits ? bits->toInt() & anonymousAllowed : 0;
        }
        append(row);
    }
}

void TblMenu::append(const MenuRow& row)
{
    m_rows.append(row);
    // The row was just appended, so its position is the last one. The index must follow each
    // change of positions, since all lookups by id go through it.
    m_index.insert(row.id, int(m_rows.size()) - 1);
    // Raises the next id past the greatest one seen: after a row with id 12, add hands out 13. A
    // smaller id leaves the counter alone.
    if (row.id >= m_newId)
        m_newId = row.id + 1;
}

const MenuRow* TblMenu::row(int id) const
{
    const int index = indexOf(id);
    // The pointer refers into m_rows and is good only until rows are added or removed.
    return index < 0 ? nullptr : &m_rows.at(index);
}

int TblMenu::indexOf(int id) const
{
    return m_index.value(id, -1);
}

// Needed after a removal from the middle, which shifts the position of every later row by one.
void TblMenu::reindex()
{
    m_index.clear();
    for (int index = 0; index < m_rows.size(); ++index)
        m_index.insert(m_rows.at(index).id, index);
}

bool TblMenu::setValue(int id, const QString& field, const QVariant& value)
{
    // The key is not edited: rows are found by it.
    const int index = indexOf(id);
    // The position is tested first, so m_rows is never accessed with -1.
    return index >= 0 && field != menuField::Id && m_rows[index].setValue(field, value);
}

// ---------------------------------------------------------------- the tree

int TblMenu::treeParent(int id) const
{
    const MenuRow* item = row(id);
    // An unknown id, a row that is its own parent and a row whose parent is missing all end at the
    // top level.
    if (!item || item->parentId == id || indexOf(item->parentId) < 0)
        return topLevel;
    // A loop of parents would hide its items: such an item is placed at the top.
    QSet<int> seen{id};
    int ancestor = item->parentId;
    while (ancestor != topLevel) {
        // With 1 under 2 and 2 under 1, the walk from 1 visits 2 and meets 1 again, so 1 goes to
        // the top, and likewise 2. A row 3 hanging below that loop also meets a repeated ancestor
        // and is placed at the top too.
        if (seen.contains(ancestor))
            return topLevel;
        seen.insert(ancestor);
        const MenuRow* up = row(ancestor);
        // The ancestor is itself at the top, so the chain ends without a loop and the stored
        // parent can be used.
        if (!up || up->parentId == ancestor || indexOf(up->parentId) < 0)
            break;
        ancestor = up->parentId;
    }
    return item->parentId;
}

bool TblMenu::isTop(int id) const
{
    return treeParent(id) == topLevel;
}

// Files each row under its treeParent, not its stored parent, so rows with a missing or looping
// parent still appear. The lists start in table order, which the stable sort keeps for equal
// display orders.
QHash<int, QList<int>> TblMenu::childMap() const
{
    QHash<int, QList<int>> result;
    for (const MenuRow& item : m_rows)
        result[treeParent(item.id)].append(item.id);
    for (QList<int>& siblings : result)
        std::stable_sort(siblings.begin(), siblings.end(), [this](int a, int b) {
            return m_rows.at(indexOf(a)).displayOrder < m_rows.at(indexOf(b)).displayOrder;
        });
    return result;
}

QList<int> TblMenu::children(int parentId) const
{
    // A parent without children yields an empty list, not an error.
    return childMap().value(parentId);
}

QList<MenuNode> TblMenu::treeOrder() const
{
    const QHash<int, QList<int>> map = childMap();
    QList<MenuNode> result;
    // A std::function is used because the lambda has to call itself. The recursion ends because
    // treeParent has already broken loops of parents.
    const std::function<void(int, int)> walk = [&](int parentId, int depth) {
        for (int id : map.value(parentId)) {
            result.append({id, depth});
            walk(id, depth + 1);
        }
    };
    walk(topLevel, 0);
    return result;
}

// Expects the sibling orders to be written already: it reads them back through children, respaces
// them, and then takes each level from the depth in the tree.
void TblMenu::renumber(int parentId)
{
    // Also rewrites Level, which the warnings read, for every row.
    writeSiblings(parentId, children(parentId));
    for (const MenuNode& node : treeOrder())
        m_rows[indexOf(node.id)].level = node.depth;
}

// Stores the parent as well as the order, so a row shown at the top because its parent is missing
// gets -1 for good. The ids 5, 9 and 2 receive the orders 100, 200 and 300 in that sequence.
void TblMenu::writeSiblings(int parentId, const QList<int>& ids)
{
    int order = 0;
    for (int id : ids) {
        MenuRow& item = m_rows[indexOf(id)];
        item.parentId = parentId;
        item.displayOrder = order += orderStep;
    }
}

bool TblMenu::moveTo(int id, int parentId, int index)
{
    if (!row(id) || id == parentId)
        return false;
    if (parentId != topLevel && !row(parentId))
        return false;
    // Walks up from the target parent; meeting the moved item there means the target lies in its
    // own subtree, and the move would create a loop.
    for (int ancestor = parentId; ancestor != topLevel; ancestor = treeParent(ancestor))
        if (ancestor == id)
            return false;
    // Both sibling lists are gathered before the first write, because writeSiblings changes what
    // children returns.
    const int oldParent = treeParent(id);
    QList<int> oldList = children(oldParent);
    oldList.removeAll(id);
    QList<int> newList = parentId == oldParent ? oldList : children(parentId);
    // The index counts the siblings without the moved item, and is clamped to the list. With
    // children 1, 2, 3, moving 1 to index 1 first leaves 2, 3 and then gives 2, 1, 3.
    newList.insert(std::clamp<qsizetype>(index, 0, newList.size()), id);
    if (oldParent != parentId)
        writeSiblings(oldParent, oldList);
    writeSiblings(parentId, newList);
    // The subtree moves along because its rows still name the item as parent; only their levels
    // change, and they are rewritten here.
    renumber(parentId);
    return true;
}

// Moves the item past the row shown directly above it, which can change its level as well as its
// order.
bool TblMenu::moveUp(int id)
{
    const QList<MenuNode> nodes = treeOrder();
    const auto at = std::find_if(nodes.begin(), nodes.end(), [id](const MenuNode& n) { return n.id == id; });
    if (at == nodes.end() || at == nodes.begin())
        return false;
    const MenuNode previous = *(at - 1);
    // The row above lies deeper, at the end of the preceding sibling's subtree. With A, its child
    // B, and then C, moving C up makes it the last child of A, after B.
    if (previous.depth > at->depth) {
        const int parent = treeParent(previous.id);
        return moveTo(id, parent, int(children(parent).size()));
    }
    // The row above is the preceding sibling or the item's own parent, and the item takes its
    // place. A first child B of A thus ends up just before A, on A's level.
    const int parent = treeParent(previous.id);
    QList<int> siblings = children(parent);
    siblings.removeAll(id);
    return moveTo(id, parent, int(siblings.indexOf(previous.id)));
}

bool TblMenu::moveDown(int id)
{
    const QList<MenuNode> nodes = treeOrder();
    qsizetype position = -1;
    for (qsizetype index = 0; index < nodes.size(); ++index)
        if (nodes.at(index).id == id)
            position = index;
    if (position < 0)
        return false;
    const int depth = nodes.at(position).depth;
    qsizetype after = position + 1;
    // Skips the item's own descendants, which travel with it and are not a place to move to.
    while (after < nodes.size() && nodes.at(after).depth > depth)
        ++after;
    if (after >= nodes.size())
        return false;
    const MenuNode next = nodes.at(after);
    // The item was the last among its siblings, so it leaves its parent and lands just before the
    // next shallower row. With A, its child B, and then C, moving B down gives A, B, C on one
    // level.
    if (next.depth < depth) {
        const int parent = treeParent(next.id);
        QList<int> siblings = children(parent);
        siblings.removeAll(id);
        return moveTo(id, parent, int(siblings.indexOf(next.id)));
    }
    // A next sibling that has children is entered: the item becomes its first child.
    if (!children(next.id).isEmpty())
        return moveTo(id, next.id, 0);
    // The next item changes places with this one.
    const int parent = treeParent(id);
    QList<int> siblings = children(parent);
    siblings.removeAll(next.id);
    // Moves the neighbour up rather than the item down: for siblings 5, 6 and id 5, row 6 goes to
    // index 0, giving 6, 5.
    return moveTo(next.id, parent, int(siblings.indexOf(id)));
}

bool TblMenu::moveUpOneLevel(int id)
{
    const int parent = treeParent(id);
    if (!row(id) || parent == topLevel)
        return false;
    const int grandParent = treeParent(parent);
    const QList<int> siblings = children(grandParent);
    // The item lands right behind its former parent. It is not among the grandparent's children
    // yet, so the index already has the form moveTo expects.
    return moveTo(id, grandParent, int(siblings.indexOf(parent)) + 1);
}

bool TblMenu::moveDownOneLevel(int id)
{
    const QList<int> siblings = children(treeParent(id));
    const qsizetype index = siblings.indexOf(id);
    // Covers both the first sibling, which has nothing before it to go under, and an unknown id,
    // for which indexOf gives -1.
    if (index <= 0)
        return false;
    const int previous = siblings.at(index - 1);
    // The index equals the number of children, so the item is appended after the last child of its
    // preceding sibling.
    return moveTo(id, previous, int(children(previous).size()));
}

// ---------------------------------------------------------------- adding and removing

QString TblMenu::newItemName(const QString& description, std::optional<int> focused) const
{
    const QString base = QStringLiteral("New ") + description;
    const auto taken = [this](const QString& name) {
        return std::any_of(m_rows.begin(), m_rows.end(), [&name](const MenuRow& item) {
            return item.text.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    if (m_rows.isEmpty() || !focused || !taken(base))
        return base;
    // If the base name and the one with (2) are taken, the result ends in (3). The loop ends
    // because the rows can only hold a finite number of names.
    for (int n = 2;; ++n) {
        const QString name = base + QStringLiteral(" (") + QString::number(n) + u')';
        if (!taken(name))
            return name;
    }
}

int TblMenu::add(const QString& description, std::optional<int> focused, bool child)
{
    // A focused id that has no row is treated as no focus, so the dereferences below find a row.
    if (focused && !row(*focused))
        focused.reset();
    int parent = topLevel;
    int parentNode = topLevel;
    if (focused) {
        // The new sibling copies the stored parent, while parentNode is the place in the tree
        // where the orders are read. They differ when the stored parent is no row: the siblings
        // are then those of the top level.
        parent = child ? *focused : row(*focused)->parentId;
        parentNode = child ? *focused : treeParent(*focused);
    }
    const QString name = newItemName(description, focused);
    int order = 0;
    for (int sibling : children(parentNode))
        order = std::max(order, row(sibling)->displayOrder);

    MenuRow item;
    item.id = m_newId++;
    item.text = name;
    item.show = true;
    // Goes behind the greatest order among the siblings: after 300 comes 400, and the first child
    // of an item gets 100.
    item.displayOrder = order + orderStep;
    item.parentId = parent;
    item.level = 0;
    append(item);
    return item.id;
}

bool TblMenu::remove(int id)
{
    const int index = indexOf(id);
    if (index < 0)
        return false;
    // The children take the removed item's place under its parent, so that no row is left naming a
    // parent that is gone.
    const int parent = treeParent(id);
    QList<int> siblings = children(parent);
    // The place and the children are read while the row still exists, since the tree is derived
    // from the rows.
    const qsizetype place = siblings.indexOf(id);
    const QList<int> orphans = children(id);
    siblings.removeAt(place);
    // Removing 2 from 1, 2, 3, where 2 has the children 7 and 8, gives 1, 7, 8, 3.
    for (qsizetype n = 0; n < orphans.size(); ++n)
        siblings.insert(place + n, orphans.at(n));
    m_rows.removeAt(index);
    // Must come before writeSiblings, which finds the rows through the index. The next id is not
    // lowered, so a removed id is not handed out again until the menu is cleared or loaded.
    reindex();
    writeSiblings(parent, siblings);
    renumber(parent);
    return true;
}

void TblMenu::SaveNodeLevels()
{
    // One counter per depth; going back up drops the counters below.
    QList<int> counters;
    for (const MenuNode& node : treeOrder()) {
        // For A, its children A1 and A2, then B with B1, the counters become 1; 1,1; 1,2; 2; 2,1.
        // The orders are therefore 100, 100, 200, 200 and 100: shrinking at B makes its children
        // start over.
        counters.resize(node.depth + 1);
        ++counters[node.depth];
        MenuRow& item = m_rows[indexOf(node.id)];
        item.level = node.depth;
        item.parentId = treeParent(node.id);
        item.displayOrder = counters[node.depth] * orderStep;
    }
}

// ---------------------------------------------------------------- states and checks

MenuButtonStates TblMenu::buttonStates(std::optional<int> focused) const
{
    MenuButtonStates states;
    // Without a valid focused row all buttons stay disabled, the default of the struct.
    if (!focused || !row(*focused))
        return states;
    const int id = *focused;
    states.addChild = true;
    states.edit = true;
    // Items with customUrl unset cannot be removed from the tool bar.
    states.remove = row(id)->customUrl;
    states.levelUp = !isTop(id);
    const QList<int> siblings = children(treeParent(id));
    states.levelDown = siblings.indexOf(id) > 0;
    const QList<MenuNode> nodes = treeOrder();
    qsizetype position = -1;
    for (qsizetype index = 0; index < nodes.size(); ++index)
        if (nodes.at(index).id == id)
            position = index;
    states.moveUp = position > 0;
    // The same skip over the subtree as in moveDown, so the button is enabled just when a row
    // follows that moveDown can use.
    qsizetype after = position + 1;
    while (after < nodes.size() && nodes.at(after).depth > nodes.at(position).depth)
        ++after;
    states.moveDown = after < nodes.size();
    return states;
}

bool TblMenu::urlEditable(int id) const
{
    const MenuRow* item = row(id);
    return item && item->customUrl;
}

QString TblMenu::groupTitleWarning(int id) const
{
    const MenuRow* item = row(id);
    if (!item || !item->group)
        return {};
    QStringList parts;
    const bool top = isTop(id);
    if (!item->url.isEmpty())
        parts << QStringLiteral("Group Title does not support URL.");
    // This case and the next exclude each other; a navbar group below the top level gets neither.
    // The URL sentence can join either of them.
    if (!item->navbar && !top)
        parts << QStringLiteral("Using Group Title only at the root level for vertical menu is recommended.");
    if (item->navbar && top)
        parts << groupAsNavbarWarning;
    return joinWarnings(parts);
}

QString TblMenu::navbarWarning(int id) const
{
    const MenuRow* item = row(id);
    if (!item || !item->navbar)
        return {};
    QStringList parts;
    const bool top = isTop(id);
    // All three conditions are needed: an item without children, below the top level or without a
    // URL gives no such warning.
    if (!item->url.isEmpty() && top && !children(id).isEmpty())
        parts << QStringLiteral("Root level navbar menu item with sub menu does not support URL. "
                                "Clicking the menu item will always open sub menu.");
    if (item->group && top)
        parts << groupAsNavbarWarning;
    return joinWarnings(parts);
}

void TblMenu::setAll(const QString& field, const QVariant& value)
{
    // Writes to the rows directly and leaves the index alone, so it suits any field but Id.
    for (MenuRow& item : m_rows)
        item.setValue(field, value);
}

std::optional<int> TblMenu::searchText(const QString& text) const
{
    // An empty text is contained in every string and would match the first item, so it counts as
    // no search.
    if (text.isEmpty())
        return std::nullopt;
    for (const MenuNode& node : treeOrder())
        if (row(node.id)->text.contains(text, Qt::CaseInsensitive))
            return node.id;
    return std::nullopt;
}

std::optional<int> TblMenu::searchUrl(const QString& prefix) const
{
    if (prefix.isEmpty())
        return std::nullopt;
    for (const MenuNode& node : treeOrder())
        if (row(node.id)->url.startsWith(prefix, Qt::CaseInsensitive))
            return node.id;
    return std::nullopt;
}

bool TblMenu::shownWithAncestors(int id) const
{
    // One hidden row on the way up is enough to hide the item, even if its own box is checked. The
    // walk ends because treeParent does not follow loops.
    for (int current = id; current != topLevel; current = treeParent(current)) {
        const MenuRow* item = row(current);
        if (!item || !item->show)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing back

QStringList TblMenu::SaveMenuItems(ObjectTreeEngine& engine) const
{
    QStringList errors;
    // Run straight after a refused call to collect its ProjErr text; a text already in the list is
    // not added twice, so one cause that stops many rows is reported once.
    const auto refused = [&engine, &errors] {
        const QString error = engine.ProjErr();
        if (!error.isEmpty() && !errors.contains(error))
            errors.append(error);
    };

    QSet<int> kept;
    for (const MenuRow& item : m_rows)
        kept.insert(item.id);
    const bool chartItemsToo = TextToBool(engine.projectValue(QStringLiteral("ChartMenuItems")).toString());
    const QList<MenuItemValues> present = engine.menuList();
    // Goes backwards through a list fetched before the first deletion, and deletes the engine's
    // items that no longer have a row.
    for (qsizetype position = present.size() - 1; position >= 0; --position) {
        const MenuItemValues& item = present.at(position);
        if (kept.contains(item.id))
            continue;
        // Unless ChartMenuItems is on, chart entries without a row are left in the engine, as
        // their absence here does not mean that the user removed them.
        if (!chartItemsToo && item.type.compare(QStringLiteral("Chart"), Qt::CaseInsensitive) == 0)
            continue;
        if (!engine.DeleteMenu(item.id))
            refused();
    }

    for (const MenuRow& item : m_rows) {
        MenuItemValues values;
        values.id = item.id;
        values.text = item.text;
        values.parentId = item.parentId;
        values.group = item.group;
        values.source = item.source;
        values.extUrl = item.extUrl;
        values.anonymous = item.anonymous;
        values.security = item.security;
        values.url = item.url;
        values.customUrl = item.customUrl;
        values.level = item.level;
        values.show = item.show;
        values.displayOrder = item.displayOrder;
        values.iconClass = item.iconClass;
        values.navbar = item.navbar;
        // The engine is asked per row, so an item added in the editor is created and a loaded one
        // is changed. A refusal does not stop the remaining rows.
        const bool written = engine.MenuHasId(item.id) ? engine.ChangeMenu(values) : engine.AddMenu(values);
        if (!written)
            refused();

        // The counterpart of the branch in load: for a table's item the permission is also written
        // back to the table.
        if (!item.customUrl && item.source.isEmpty()) {
            const std::optional<QVariant> bits = engine.tableValue(item.url, QStringLiteral("TblAnonymous"));
            if (!bits)
                continue;
            const int old = bits->toInt();
            // Sets or clears both bits together and keeps the others: 1 becomes 73 when anonymous
            // access is allowed, and 73 becomes 1 when it is not.
            const int updated =
                item.anonymous == anonymousAllowed ? old | tableAnonymousBits : old & ~tableAnonymousBits;
            // An unchanged value is not written, so tables whose permission stays the same are
            // left untouched.
            if (updated != old)
                engine.setTableValue(item.url, QStringLiteral("TblAnonymous"), updated);
        }
    }
    return errors;
}

} // namespace tavrin
