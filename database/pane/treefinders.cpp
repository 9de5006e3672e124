/*
 * Searches tree widgets by the text in column 0 and returns the first hit. The exact finders share
 * one comparison that folds ASCII letters only, while the substring finder leaves case to Qt, so
 * the two treat accented letters differently. Returned items stay owned by their tree.
 */
#include "treefinders.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace tavrin {

namespace {

QChar asciiLower(QChar c)
{
    // Adds 32 to A through Z, so 'A' (65) becomes 'a' (97); an accented capital passes unchanged.
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

QTreeWidgetItem* firstChild(QTreeWidget* tree, QTreeWidgetItem* parent)
{
    if (parent)
        return parent->childCount() > 0 ? parent->child(0) : nullptr;
    return tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
}

} // namespace

bool sameTextIgnoringAsciiCase(const QString& a, const QString& b)
{
    // Equal sizes also keep b.at(i) in range in the loop below.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a.at(i)) != asciiLower(b.at(i)))
            return false;
    return true;
}

QTreeWidgetItem* FindTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name, bool select)
{
    if (!tree)
        return nullptr;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int index = 0; index < count; ++index) {
        QTreeWidgetItem* node = parent ? parent->child(index) : tree->topLevelItem(index);
        if (sameTextIgnoringAsciiCase(node->text(0), name)) {
            if (select)
                tree->setCurrentItem(node);
            return node;
        }
    }
    return nullptr;
}

QTreeWidgetItem* FindTreeNodeContaining(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text,
                                        bool select)
{
    // Every string contains the empty one, so without this test an empty search would hit the
    // first node.
    if (!tree || text.isEmpty())
        return nullptr;
    QTreeWidgetItem* start = firstChild(tree, parent);
    if (!start)
        return nullptr;
    // The iterator is not bound to the parent: it runs on to the end of the whole tree, where *it
    // is null.
    for (QTreeWidgetItemIterator it(start); *it; ++it) {
        if ((*it)->text(0).contains(text, Qt::CaseInsensitive)) {
            if (select)
                tree->setCurrentItem(*it);
            return *it;
        }
    }
    return nullptr;
}

QTreeWidgetItem* FindTreeListNode(QTreeWidget* grid, const QString& text, QTreeWidgetItem* parentRow)
{
    if (!grid)
        return nullptr;
    if (parentRow) {
        for (int index = 0; index < parentRow->childCount(); ++index)
            if (sameTextIgnoringAsciiCase(parentRow->child(index)->text(0), text))
                return parentRow->child(index);
        return nullptr;
    }
    for (int index = 0; index < grid->topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = grid->topLevelItem(index);
        if (sameTextIgnoringAsciiCase(row->text(0), text))
            return row;
        // The row becomes the parent of the nested call, which then takes the branch above and
        // returns, so the search goes two levels deep and no further.
        if (QTreeWidgetItem* child = FindTreeListNode(grid, text, row))
            return child;
    }
    return nullptr;
}

int nodeLevel(const QTreeWidgetItem* node)
{
    int level = 0;
    // Counts the ancestors: a child of a top-level node gives 1, its own child 2. A null node
    // gives 0.
    for (const QTreeWidgetItem* parent = node ? node->parent() : nullptr; parent; parent = parent->parent())
        ++level;
    return level;
}

} // namespace tavrin
