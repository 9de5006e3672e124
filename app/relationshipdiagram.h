#pragma once
// The relationships dialog's diagram as a model with no widget: boxes for
// project objects (a box is an object's original or, for the dialog's own
// table only, its duplicate, so that a relation of a table with itself can be
// shown), one line per field, and links from a line of one box to a line of
// another, drawn one (at the master) to many (at the detail) and carrying the
// relationship's flags. The scene of the dialog draws what this holds.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavrin {

// A list as a comma text: items holding a blank, a comma or a double quote (or empty ones) are
// double-quoted with embedded quotes doubled.
QString toCommaText(const QStringList& items);
// The reverse: quoted items lose their quotes; unquoted items end at a comma or a blank.
QStringList fromCommaText(const QString& text);
// A name in double quotes, embedded double quotes doubled.
QString doubleQuoted(const QString& name);

// One relationship as the dialog exchanges it.
struct TRelationship
{
    QString MasterTbl;
    QString DetailTbl;
    QString MasterFlds; // comma text
    QString DetailFlds; // comma text, pairwise with MasterFlds
    bool Integrity = false;
    bool Update = false;
    bool Delete = false;
    int Seq = 0; // 0: not yet numbered
};

enum class TItemType
{
    itOriginal,
    itDuplicate
};

enum class LinkEnd
{
    One,
    Many,
};

struct DiagramItem
{
    int key = 0;
    QString caption;
    TItemType type = TItemType::itOriginal;
    QStringList lines;
};

struct DiagramLink
{
    int key = 0;
    int beginItem = 0;
    int beginLine = -1;
    LinkEnd beginType = LinkEnd::One;
    int endItem = 0;
    int endLine = -1;
    LinkEnd endType = LinkEnd::Many;
    bool integrity = false;
    bool update = false;
    bool cascadeDelete = false;
};

class RelationshipDiagram
{
public:
    // The field names of a project object; nullopt when the name is not one of the project's objects.
    using FieldSource = std::function<std::optional<QStringList>(const QString&)>;
    explicit RelationshipDiagram(FieldSource fields);

    // The table the dialog was opened for (FTableName).
    void setTableName(const QString& name) { m_tableName = name; }
    const QString& tableName() const { return m_tableName; }

    const QList<DiagramItem>& items() const { return m_items; }
    const QList<DiagramLink>& links() const { return m_links; }
    const DiagramItem* item(int key) const;
    const DiagramLink* link(int key) const;

    // Item keys; -1 for none.
    int AddTable(const QString& name, TItemType type);
    int FindTable(const QString& name, TItemType type) const;
    // Adds the links of a relationship; the key of the last link added, -1 when none was.
    int AddLink(const TRelationship& relationship);
    bool LinkExists(int masterItem, int detailItem, int detailLine, int masterLine) const;
    QList<TRelationship> GetRelationships() const;

    // Dropping an object of the list: whether it adds a box, and the box it adds (-1: none).
    bool canDropTable(const QString& name) const;
    int dropTable(const QString& name);
    // Dragging from the selected line of the selected box onto a line of another box.
    bool canDropLink(int targetItem, int targetLine) const;
    int dropLink(int targetItem, int targetLine);

    // The selection: a box with one of its lines (-1: none), and a link.
    void selectItem(int key, int line = -1);
    void selectLink(int key);
    int selectedItem() const { return m_selectedItem; }
    int selectedLine() const { return m_selectedLine; }
    int selectedLink() const { return m_selectedLink; }

    // Removes the selected box (with every link at it) and then the selected link.
    void deleteSelected();
    void removeItem(int key);
    void removeLink(int key);
    void clear();
    bool canDelete() const { return m_selectedItem >= 0 || m_selectedLink >= 0; }
    bool canClear() const { return !m_items.isEmpty(); }

private:
    int addLink(int beginItem, int beginLine, int endItem, int endLine, bool integrity, bool update,
                bool cascadeDelete);

    FieldSource m_fields;
    QString m_tableName;
    QList<DiagramItem> m_items;
    QList<DiagramLink> m_links;
    int m_nextKey = 1;
    int m_selectedItem = -1;
    int m_selectedLine = -1;
    int m_selectedLink = -1;
};

} // namespace tavrin
