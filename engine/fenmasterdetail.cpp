/*
 * Links pairs of project objects by name and keeps each link's field pairs in two lists that run
 * side by side. Names are compared without regard to case. The collection shares ownership of its
 * relationships, while each of them holds a plain pointer back, through which a new Seq makes the
 * collection sort itself. Writes through bag() skip that path, so the code here that uses them
 * marks the project changed itself.
 */
#include "fenmasterdetail.h"

#include <algorithm>

namespace qelvo {

// The two lists must stay equally long, since index i in both makes one pair. Only the exact
// combination is refused: with A-X present, A-Y is still accepted and a-x is not. Names are tested
// trimmed but stored as given.
bool FENMasterDetail::AddRelation(const QString& masterField, const QString& detailField)
{
    if (masterField.trimmed().isEmpty() || detailField.trimmed().isEmpty())
        return false;
    for (int i = 0; i < m_masterFields.size(); ++i) {
        if (m_masterFields[i].compare(masterField, Qt::CaseInsensitive) == 0 &&
            m_detailFields[i].compare(detailField, Qt::CaseInsensitive) == 0)
            return false;
    }
    m_masterFields.append(masterField);
    m_detailFields.append(detailField);
    markChanged();
    return true;
}

QString FENMasterDetail::MasterField(int position) const
{
    // QStringList::value gives an empty string for an index out of range, so position 0 (index -1)
    // needs no check.
    return m_masterFields.value(position - 1);
}

QString FENMasterDetail::DetailField(int position) const
{
    return m_detailFields.value(position - 1);
}

void FENMasterDetail::renameField(bool master, const QString& oldName, const QString& newName)
{
    QStringList& list = master ? m_masterFields : m_detailFields;
    // Goes on after a match, as one field can stand in several pairs.
    for (QString& name : list) {
        if (name.compare(oldName, Qt::CaseInsensitive) == 0) {
            name = newName;
            markChanged();
        }
    }
}

void FENMasterDetail::renameTable(const QString& oldName, const QString& newName)
{
    if (MasterTable().compare(oldName, Qt::CaseInsensitive) == 0)
        setMasterTable(newName);
    // Not an else: a relationship of a table with itself needs both ends renamed.
    if (DetailTable().compare(oldName, Qt::CaseInsensitive) == 0)
        setDetailTable(newName);
}

bool FENMasterDetail::refersTo(const QString& table) const
{
    return MasterTable().compare(table, Qt::CaseInsensitive) == 0 ||
           DetailTable().compare(table, Qt::CaseInsensitive) == 0;
}

FENMasterDetails::~FENMasterDetails()
{
    // Callers may still hold a relationship, whose owner pointer would otherwise dangle.
    for (const auto& relationship : m_items)
        relationship->setOwner(nullptr, -1);
}

std::shared_ptr<FENMasterDetail> FENMasterDetails::at(int position) const
{
    if (position < 1 || position > count())
        return nullptr;
    return m_items[std::size_t(position - 1)];
}

std::shared_ptr<FENMasterDetail> FENMasterDetails::find(const QString& master, const QString& detail) const
{
    for (const auto& relationship : m_items) {
        if (relationship->MasterTable().compare(master, Qt::CaseInsensitive) == 0 &&
            relationship->DetailTable().compare(detail, Qt::CaseInsensitive) == 0)
            return relationship;
    }
    return nullptr;
}

std::shared_ptr<FENMasterDetail> FENMasterDetails::add(const QString& master, const QString& detail)
{
    if (master.trimmed().isEmpty() || detail.trimmed().isEmpty() || find(master, detail))
        return nullptr;
    auto relationship = std::make_shared<FENMasterDetail>(m_context);
    relationship->bag().setValue(MasterDetailProp::MasterTable, PropValue(master));
    relationship->bag().setValue(MasterDetailProp::DetailTable, PropValue(detail));
    // One above the highest Seq: 1 and 5 give 6, an empty collection gives 1. A sorted list
    // therefore stays sorted with the new item at its end.
    qint64 highest = 0;
    for (const auto& other : m_items)
        highest = std::max<qint64>(highest, other->Seq());
    relationship->bag().setValue(MasterDetailProp::Seq, PropValue(highest + 1));
    relationship->setOwner(this, MasterDetailProp::Seq);
    m_items.push_back(relationship);
    if (m_context)
        m_context->markChanged();
    return relationship;
}

void FENMasterDetails::appendUnsorted(const std::shared_ptr<FENMasterDetail>& relationship)
{
    // Leaves order and change mark alone; the caller has to run sort() once everything is in.
    relationship->setOwner(this, MasterDetailProp::Seq);
    m_items.push_back(relationship);
}

bool FENMasterDetails::remove(const QString& master, const QString& detail)
{
    const auto relationship = find(master, detail);
    if (!relationship)
        return false;
    relationship->setOwner(nullptr, -1);
    m_items.erase(std::find(m_items.begin(), m_items.end(), relationship));
    if (m_context)
        m_context->markChanged();
    return true;
}

void FENMasterDetails::removeReferencesTo(const QString& table)
{
    // Collected first because remove() erases from m_items, which would break a loop running over
    // it.
    std::vector<std::shared_ptr<FENMasterDetail>> doomed;
    for (const auto& relationship : m_items) {
        if (relationship->refersTo(table))
            doomed.push_back(relationship);
    }
    for (const auto& relationship : doomed)
        remove(relationship->MasterTable(), relationship->DetailTable());
}

void FENMasterDetails::renumber()
{
    qint64 seq = 0;
    for (const auto& relationship : m_items) {
        // Written through the bag, since setSeq would have the collection sort m_items in the
        // middle of this loop.
        if (relationship->bag().setValue(MasterDetailProp::Seq, PropValue(++seq)) && m_context)
            m_context->markChanged();
    }
}

void FENMasterDetails::sort()
{
    // Stable, so relationships with equal Seq keep their present order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const auto& a, const auto& b) { return a->Seq() < b->Seq(); });
}

void FENMasterDetails::clear()
{
    for (const auto& relationship : m_items)
        relationship->setOwner(nullptr, -1);
    m_items.clear();
}

} // namespace qelvo
