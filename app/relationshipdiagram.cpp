/*
 * Keeps boxes and links in two lists and turns relationships into links and back. AddLink finds or
 * makes the two boxes and then draws a link for each field pair it can match, while
 * GetRelationships walks the boxes pairwise and folds the links back into comma texts. Boxes and
 * links are named by keys from one shared counter, with -1 for none. Drops are checked by the
 * matching can-drop method first, and a link drop starts from the current selection. Removing or
 * clearing also resets a selection that would otherwise name something gone.
 */
#include "relationshipdiagram.h"

#include "platform/delimitedtext.h"
#include <algorithm>

namespace tavrin {

namespace {

// Case is ignored for field names, unlike in FindTable, which compares captions exactly. The first
// match wins, and -1 means that the box has no such line.
int lineIndex(const QStringList& lines, const QString& name)
{
    for (int index = 0; index < lines.size(); ++index)
        if (lines.at(index).compare(name, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

} // namespace

// The quotes are added even when the name could do without them: a"b becomes "a""b", and an empty
// name becomes "".
QString doubleQuoted(const QString& name)
{
    return u'"' + QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString toCommaText(const QStringList& items)
{
    return platform::joinDelimited(items);
}

QStringList fromCommaText(const QString& text)
{
    return platform::splitDelimited(text);
}

RelationshipDiagram::RelationshipDiagram(FieldSource fields) : m_fields(std::move(fields)) {}

// The pointer leads into the list itself, so it holds only until a box is next added or removed.
// Keep the key across such changes and look the box up again.
const DiagramItem* RelationshipDiagram::item(int key) const
{
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [key](const DiagramItem& i) { return i.key == key; });
    return it == m_items.end() ? nullptr : &*it;
}

const DiagramLink* RelationshipDiagram::link(int key) const
{
    const auto it =
        std::find_if(m_links.begin(), m_links.end(), [key](const DiagramLink& l) { return l.key == key; });
    return it == m_links.end() ? nullptr : &*it;
}

// Caption and type must both match, so a table's original and its duplicate are found separately.
int RelationshipDiagram::FindTable(const QString& name, TItemType type) const
{
    for (const DiagramItem& candidate : m_items)
        if (candidate.caption == name && candidate.type == type)
            return candidate.key;
    return -1;
}

int RelationshipDiagram::AddTable(const QString& name, TItemType type)
{
    const int found = FindTable(name, type);
    if (found >= 0)
        return found;
    // Without a field source, or when the source does not know the name, no box is added. A known
    // object with an empty field list still gets a box, just one without lines.
    const std::optional<QStringList> fields = m_fields ? m_fields(name) : std::nullopt;
    if (!fields)
        return -1;
    DiagramItem added;
    added.key = m_nextKey++;
    added.caption = name;
    added.type = type;
    added.lines = *fields;
    // One leading empty entry is dropped, so line indexes count from the first real field: "",
    // "id", "name" leaves id at 0 and name at 1.
    if (!added.lines.isEmpty() && added.lines.first().isEmpty())
        added.lines.removeFirst();
    m_items.append(added);
    return added.key;
}

int RelationshipDiagram::addLink(int beginItem, int beginLine, int endItem, int endLine, bool integrity,
                                 bool update, bool cascadeDelete)
{
    // The end types keep their defaults, One at the begin and Many at the end, which is what
    // LinkExists and GetRelationships look for.
    DiagramLink added;
    added.key = m_nextKey++;
    added.beginItem = beginItem;
    added.beginLine = beginLine;
    added.endItem = endItem;
    added.endLine = endLine;
    added.integrity = integrity;
    added.update = update;
    added.cascadeDelete = cascadeDelete;
    m_links.append(added);
    return added.key;
}

bool RelationshipDiagram::LinkExists(int masterItem, int detailItem, int detailLine, int masterLine) const
{
    return std::any_of(m_links.begin(), m_links.end(), [&](const DiagramLink& l) {
        return l.beginItem == masterItem && l.endItem == detailItem && l.beginType == LinkEnd::One &&
               l.endType == LinkEnd::Many && l.beginLine == masterLine && l.endLine == detailLine;
    });
}

int RelationshipDiagram::AddLink(const TRelationship& relationship)
{
    const int master = AddTable(relationship.MasterTbl, TItemType::itOriginal);
    // In a relation of a table with itself the detail side goes to the duplicate box, so the link
    // still runs between two different keys.
    const int detail = AddTable(relationship.DetailTbl, relationship.DetailTbl == relationship.MasterTbl
                                                            ? TItemType::itDuplicate
                                                            : TItemType::itOriginal);
    if (master < 0 || detail < 0)
        return -1;
    const QStringList masterFields = fromCommaText(relationship.MasterFlds);
    const QStringList detailFields = fromCommaText(relationship.DetailFlds);
    int last = -1;
    // Fields are paired by position, and a pair with a field missing on either side is passed over
    // while later pairs are still tried. With "id,no" against "cust_id", position 1 has no detail
    // field, so detailLine is -1 and one link at most is drawn.
    for (int position = 0; position < masterFields.size(); ++position) {
        const int masterLine = lineIndex(item(master)->lines, masterFields.at(position));
        const int detailLine =
            position < detailFields.size() ? lineIndex(item(detail)->lines, detailFields.at(position)) : -1;
        if (masterLine < 0 || detailLine < 0)
            continue;
        if (LinkExists(master, detail, detailLine, masterLine))
            return last;
        last = addLink(master, masterLine, detail, detailLine, relationship.Integrity, relationship.Update,
                       relationship.Delete);
    }
    return last;
}

QList<TRelationship> RelationshipDiagram::GetRelationships() const
{
    QList<TRelationship> result;
    for (const DiagramItem& first : m_items) {
        for (const DiagramItem& second : m_items) {
            if (first.key == second.key)
                continue;
            // The links from one box to another make up a single relationship, whose flags come
            // from the first link found. Two links id to cust_id and no to cust_no give MasterFlds
            // "id","no" and DetailFlds "cust_id","cust_no". The opposite direction is a separate
            // pair, met when the loops swap the boxes.
            TRelationship* current = nullptr;
            for (const DiagramLink& l : m_links) {
                if (l.beginItem != first.key || l.endItem != second.key || l.beginType != LinkEnd::One ||
                    l.endType != LinkEnd::Many)
                    continue;
                const QString masterField = doubleQuoted(first.lines.value(l.beginLine));
                const QString detailField = doubleQuoted(second.lines.value(l.endLine));
                if (!current) {
                    TRelationship relationship;
                    relationship.MasterTbl = first.caption;
                    relationship.DetailTbl = second.caption;
                    relationship.MasterFlds = masterField;
                    relationship.DetailFlds = detailField;
                    relationship.Integrity = l.integrity;
                    relationship.Update = l.update;
                    relationship.Delete = l.cascadeDelete;
                    result.append(relationship);
                    current = &result.last();
                } else {
                    current->MasterFlds += u',' + masterField;
                    current->DetailFlds += u',' + detailField;
                }
            }
        }
    }
    return result;
}

// Any name may be dropped once as an original. A second drop is accepted just for the dialog's own
// table, and just while it has no duplicate yet.
bool RelationshipDiagram::canDropTable(const QString& name) const
{
    if (name.isEmpty())
        return false;
    if (FindTable(name, TItemType::itOriginal) < 0)
        return true;
    return name == m_tableName && FindTable(name, TItemType::itDuplicate) < 0;
}

int RelationshipDiagram::dropTable(const QString& name)
{
    if (!canDropTable(name))
        return -1;
    if (FindTable(name, TItemType::itOriginal) < 0)
        return AddTable(name, TItemType::itOriginal);
    return AddTable(name, TItemType::itDuplicate);
}

bool RelationshipDiagram::canDropLink(int targetItem, int targetLine) const
{
    // The selected line is checked against the box here because selectItem stores it without a
    // range check.
    const DiagramItem* source = item(m_selectedItem);
    const DiagramItem* target = item(targetItem);
    if (!source || m_selectedLine < 0 || m_selectedLine >= source->lines.size() || !target ||
        targetLine < 0 || targetLine >= target->lines.size())
        return false;
    // A box and its duplicate share the caption: a link between them is not drawn by hand.
    if (target->key == source->key || target->caption == source->caption)
        return false;
    return std::none_of(m_links.begin(), m_links.end(), [&](const DiagramLink& l) {
        return l.beginItem == source->key && l.endItem == target->key &&
               (l.beginType != LinkEnd::One || l.endType != LinkEnd::Many);
    });
}

int RelationshipDiagram::dropLink(int targetItem, int targetLine)
{
    if (!canDropLink(targetItem, targetLine))
        return -1;
    return addLink(m_selectedItem, m_selectedLine, targetItem, targetLine, false, false, false);
}

// Selecting a box clears the link selection, so the two are not held together. An unknown key
// drops the box selection but leaves a selected link alone.
void RelationshipDiagram::selectItem(int key, int line)
{
    m_selectedItem = item(key) ? key : -1;
    m_selectedLine = m_selectedItem >= 0 ? line : -1;
    if (m_selectedItem >= 0)
        m_selectedLink = -1;
}

void RelationshipDiagram::selectLink(int key)
{
    m_selectedLink = link(key) ? key : -1;
    if (m_selectedLink >= 0) {
        m_selectedItem = -1;
        m_selectedLine = -1;
    }
}

void RelationshipDiagram::removeLink(int key)
{
    m_links.erase(
        std::remove_if(m_links.begin(), m_links.end(), [key](const DiagramLink& l) { return l.key == key; }),
        m_links.end());
    if (m_selectedLink == key)
        m_selectedLink = -1;
}

void RelationshipDiagram::removeItem(int key)
{
    // Walking backwards keeps the remaining indexes right while removeLink shortens the list.
    for (qsizetype index = m_links.size() - 1; index >= 0; --index) {
        const DiagramLink& l = m_links.at(index);
        if (l.beginItem == key || l.endItem == key)
            removeLink(l.key);
    }
    m_items.erase(
        std::remove_if(m_items.begin(), m_items.end(), [key](const DiagramItem& i) { return i.key == key; }),
        m_items.end());
    if (m_selectedItem == key) {
        m_selectedItem = -1;
        m_selectedLine = -1;
    }
}

void RelationshipDiagram::deleteSelected()
{
    // The link key is noted first and looked up again afterwards, since removing the box may
    // already have taken that link with it.
    const int selectedLinkBefore = m_selectedLink;
    if (m_selectedItem >= 0)
        removeItem(m_selectedItem);
    if (selectedLinkBefore >= 0 && link(selectedLinkBefore))
        removeLink(selectedLinkBefore);
}

// The key counter is not set back, so a key remembered from before the clearing cannot name a new
// box or link.
void RelationshipDiagram::clear()
{
    m_links.clear();
    m_items.clear();
    m_selectedItem = -1;
    m_selectedLine = -1;
    m_selectedLink = -1;
}

} // namespace tavrin
