#pragma once
// Finding nodes of the object tree and rows of the tables grid by their text;
// used by the pane, the object commands, the tables grid and the report area.
// All return nullptr when nothing matches.

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace tavrin {

// Texts equal when they differ at most in the case of ASCII letters.
bool sameTextIgnoringAsciiCase(const QString& a, const QString& b);

// The first child of the parent (nullptr: the first top-level node and its
// siblings) whose text equals the name ignoring ASCII case; siblings only.
// With select, the node found becomes the tree's current node, which runs the
// tree's change handler.
QTreeWidgetItem* FindTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name, bool select);

// From the parent's first child (nullptr: the first top-level node) on, the
// first node in tree order, collapsed nodes and everything after the parent's
// own subtree included, whose text contains the text ignoring case. An empty
// text finds nothing.
QTreeWidgetItem* FindTreeNodeContaining(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text,
                                        bool select);

// With a parent row, its first child whose first column equals the text
// ignoring ASCII case; without, the top-level rows in order, each compared
// itself and then its children, so that a top-level match wins over the
// children of later rows.
QTreeWidgetItem* FindTreeListNode(QTreeWidget* grid, const QString& text, QTreeWidgetItem* parentRow);

// The depth of a node: 0 for a top-level node.
int nodeLevel(const QTreeWidgetItem* node);

} // namespace tavrin
