#pragma once
// tblMenu: the generated site's menu as plain rows while the menu editor runs,
// with every operation of the editor as a method, so that the tree dialog only
// shows and forwards. Rows are kept in table order; the tree is derived from
// ParentId (a parent that is no row puts the item at the top level) and, among
// siblings, from DisplayOrder (ties keep table order). Nothing reaches the
// engine before SaveMenuItems.

#include "database/pane/objecttreeengine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace tavrin {

// The fields of tblMenu, by the names the tree dialog binds.
namespace menuField {
inline const QString Id = QStringLiteral("Id");
inline const QString ParentId = QStringLiteral("ParentId");
inline const QString Url = QStringLiteral("Url");
inline const QString Level = QStringLiteral("Level");
inline const QString DisplayOrder = QStringLiteral("DisplayOrder");
inline const QString Show = QStringLiteral("Show");
inline const QString CustomUrl = QStringLiteral("CustomUrl");
inline const QString Source = QStringLiteral("Source");
inline const QString ExtUrl = QStringLiteral("ExtUrl");
inline const QString Anonymous = QStringLiteral("Anonymous");
inline const QString Security = QStringLiteral("Security");
inline const QString Type = QStringLiteral("Type");
inline const QString Group = QStringLiteral("Group");
inline const QString Text = QStringLiteral("Text");
inline const QString IconClass = QStringLiteral("IconClass");
inline const QString Navbar = QStringLiteral("Navbar");
} // namespace menuField

struct MenuRow
{
    int id = 0;
    int parentId = -1;
    QString url;
    int level = 0;
    int displayOrder = 0;
    bool show = true;
    bool customUrl = true;
    QString source;
    QString extUrl;
    int anonymous = 8;
    QString security;
    QString type;
    bool group = false;
    QString text;
    QString iconClass;
    bool navbar = false;

    // By field name; an unknown name reads as an invalid QVariant and is not written.
    QVariant value(const QString& field) const;
    bool setValue(const QString& field, const QVariant& value);
};

// One node of the derived tree, in tree order (depth first).
struct MenuNode
{
    int id = 0;
    int depth = 0;
};

// Which tool bar buttons of the editor are enabled for the focused item.
struct MenuButtonStates
{
    bool addChild = false;
    bool edit = false;
    bool remove = false;
    bool levelUp = false;
    bool levelDown = false;
    bool moveUp = false;
    bool moveDown = false;
    bool operator==(const MenuButtonStates&) const = default;
};

class TblMenu
{
public:
    // Clears the rows and reads the engine's menu; FNewId continues after the greatest id.
    void load(ObjectTreeEngine& engine);
    void clear();
    // Appends a row as it stands; FNewId stays above every id.
    void append(const MenuRow& row);

    const QList<MenuRow>& rows() const { return m_rows; }
    const MenuRow* row(int id) const;
    // Writes one field of a row; false for an unknown row or field.
    bool setValue(int id, const QString& field, const QVariant& value);
    int newId() const { return m_newId; }

    // The tree derived from the rows (all rows, whatever a view filters).
    QList<MenuNode> treeOrder() const;
    // The ids of the children of a parent (-1: the top level) in sibling order.
    QList<int> children(int parentId) const;
    // The parent of a row as the tree places it: -1 at the top level or when the parent is no row.
    int treeParent(int id) const;

    // "New Menu Item", or "New Menu Item (n)" with the first n from 2 that no row's text has.
    QString newItemName(const QString& description, std::optional<int> focused) const;
    // Adds a sibling or a child of the focused item; returns the new row's id.
    int add(const QString& description, std::optional<int> focused, bool child);
    // Removes a row; its children move up to its parent, at its place, keeping their order.
    bool remove(int id);

    // The moves; each renumbers the siblings of the moved item (and of the ones it left).
    bool moveUp(int id);
    bool moveDown(int id);
    bool moveUpOneLevel(int id);
    bool moveDownOneLevel(int id);
    // Dropping an item: it becomes the child of the parent (-1: top level) at the index among the
    // parent's children; refused onto itself or into its own subtree.
    bool moveTo(int id, int parentId, int index);

    // Level, ParentId and DisplayOrder of every row from the tree.
    void SaveNodeLevels();

    MenuButtonStates buttonStates(std::optional<int> focused) const;
    bool urlEditable(int id) const;

    // The warning after an edit of "Group Title" or "Navbar Item" set to true; empty when none.
    QString groupTitleWarning(int id) const;
    QString navbarWarning(int id) const;

    // Sets a field to a value in every row ("Select all", "Unselect all").
    void setAll(const QString& field, const QVariant& value);
    // The first item in tree order whose text contains the text (case ignored).
    std::optional<int> searchText(const QString& text) const;
    // The first item in tree order whose URL begins with the text (case ignored).
    std::optional<int> searchUrl(const QString& prefix) const;
    // Whether the item and all its ancestors are shown (the view of "Show checked items only").
    bool shownWithAncestors(int id) const;

    // Writes the rows back to the engine; returns the engine's errors (ProjErr of refused calls) in
    // the order they came, empty when every call went through.
    QStringList SaveMenuItems(ObjectTreeEngine& engine) const;

private:
    int indexOf(int id) const;
    void reindex();
    QHash<int, QList<int>> childMap() const;
    void renumber(int parentId);
    void writeSiblings(int parentId, const QList<int>& ids);
    bool isTop(int id) const;

    QList<MenuRow> m_rows;
    QHash<int, int> m_index; // id → position in m_rows
    int m_newId = 1;
};

} // namespace tavrin
