#pragma once
// A collection of named engine objects: positions from 1 to Count, look-up by name without regard to
// case, a current member (curName), and an optional ordering property (TblSeq, FldSeq, ChartSeq)
// that decides the positions. Names stay unique: a rename to a name another member has is refused.

#include "fenobject.h"

#include <QHash>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

namespace qelvo {

// QString::toCaseFolded, without its general tables for the ASCII names nearly every object has.
inline QString foldedName(const QString& name)
{
    const auto* text = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype size = name.size();
    bool upper = false;
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] >= 0x80)
            return name.toCaseFolded();
        upper = upper || (text[i] >= u'A' && text[i] <= u'Z');
    }
    if (!upper)
        return name;
    QString folded(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = text[i] >= u'A' && text[i] <= u'Z' ? char16_t(text[i] + (u'a' - u'A')) : text[i];
    return folded;
}

template <typename T> class NamedCollection : public MemberOwner
{
public:
    using Ptr = std::shared_ptr<T>;

    explicit NamedCollection(int orderIndex = -1) : m_orderIndex(orderIndex) {}
    virtual ~NamedCollection()
    {
        for (const Ptr& member : m_items)
            member->setOwner(nullptr, -1);
    }
    NamedCollection(const NamedCollection&) = delete;
    NamedCollection& operator=(const NamedCollection&) = delete;

    int count() const { return int(m_items.size()); }
    // 1-based; null outside 1..count.
    Ptr at(int position) const
    {
        if (position < 1 || position > count())
            return nullptr;
        return m_items[std::size_t(position - 1)];
    }
    Ptr find(const QString& name) const { return m_byName.value(foldedName(name)); }
    // A number is a position, anything else a name.
    Ptr item(const QVariant& key) const
    {
        switch (key.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: {
            const qlonglong position = key.toLongLong();
            if (position < 1 || position > count())
                return nullptr;
            return at(int(position));
        }
        case QMetaType::QString:
            return find(key.toString());
        default:
            return nullptr;
        }
    }
    bool contains(const QString& name) const { return containsFolded(foldedName(name)); }
    // For a name already folded (foldedName).
    bool containsFolded(const QString& folded) const { return m_byName.contains(folded); }
    // 1-based position, 0 when absent.
    int positionOf(const QString& name) const
    {
        const Ptr member = m_byName.value(foldedName(name));
        for (std::size_t i = 0; member && i < m_items.size(); ++i) {
            if (m_items[i] == member)
                return int(i) + 1;
        }
        return 0;
    }

    const QString& currentName() const { return m_currentName; }
    // Makes the named member current; an unknown name leaves no member current.
    bool setCurrent(const QString& name)
    {
        const Ptr member = find(name);
        m_currentName = member ? member->keyText() : QString();
        return member != nullptr;
    }
    void clearCurrent() { m_currentName.clear(); }

    // Appends a new member; it gets the next ordering number when it has none yet.
    void append(const Ptr& member) { append(member, foldedName(member->keyText())); }
    // The same for a member whose folded name (foldedName) the caller has at hand.
    void append(const Ptr& member, const QString& folded)
    {
        if (m_orderIndex < 0) {
            adopt(member, folded);
            return;
        }
        // Members are kept in ascending order, so the last one holds the highest number.
        const qint64 highest = m_items.empty() ? 0 : m_items.back()->number(m_orderIndex);
        if (member->number(m_orderIndex) <= 0)
            member->bag().setValue(m_orderIndex, PropValue(highest + 1));
        const bool staysSorted = member->number(m_orderIndex) >= highest;
        adopt(member, folded);
        if (!staysSorted)
            sortByOrder();
    }
    // Appends a member as read from a project file: its ordering number is kept and the collection
    // is sorted once by the caller when all are read.
    void appendUnsorted(const Ptr& member) { adopt(member, foldedName(member->keyText())); }

    void sortByOrder()
    {
        if (m_orderIndex < 0)
            return;
        const auto before = [this](const Ptr& a, const Ptr& b) {
            return a->number(m_orderIndex) < b->number(m_orderIndex);
        };
        // Members read from a file nearly always come in order already.
        if (!std::is_sorted(m_items.begin(), m_items.end(), before))
            std::stable_sort(m_items.begin(), m_items.end(), before);
    }

    Ptr take(const QString& name)
    {
        const Ptr member = find(name);
        if (!member)
            return nullptr;
        m_items.erase(std::find(m_items.begin(), m_items.end(), member));
        m_byName.remove(foldedName(member->keyText()));
        member->setOwner(nullptr, -1);
        if (m_currentName.compare(member->keyText(), Qt::CaseInsensitive) == 0)
            m_currentName.clear();
        return member;
    }
    void clear()
    {
        for (const Ptr& member : m_items)
            member->setOwner(nullptr, -1);
        m_items.clear();
        m_byName.clear();
        m_currentName.clear();
    }

    const std::vector<Ptr>& items() const { return m_items; }
    // Room for this many members in all, for a caller about to add many.
    void reserve(std::size_t size)
    {
        m_items.reserve(size);
        m_byName.reserve(qsizetype(size));
    }

    bool renameMember(FENObject& member, const QString& newName) override
    {
        const QString oldName = member.keyText();
        if (newName == oldName)
            return true;
        if (newName.trimmed().isEmpty())
            return false;
        const Ptr holder = m_byName.value(foldedName(newName));
        if (holder && holder.get() != &member)
            return false;
        const Ptr self = m_byName.take(foldedName(oldName));
        member.storeKey(newName);
        if (self)
            m_byName.insert(foldedName(newName), self);
        if (m_currentName.compare(oldName, Qt::CaseInsensitive) == 0)
            m_currentName = newName;
        renamed(oldName, newName);
        return true;
    }
    void memberOrderChanged() override { sortByOrder(); }

protected:
    // After a member was renamed, so that references held elsewhere can follow.
    virtual void renamed(const QString& oldName, const QString& newName)
    {
        Q_UNUSED(oldName);
        Q_UNUSED(newName);
    }

private:
    void adopt(const Ptr& member, const QString& folded)
    {
        member->setOwner(this, m_orderIndex);
        m_items.push_back(member);
        m_byName.insert(folded, member);
    }

    int m_orderIndex;
    std::vector<Ptr> m_items;
    QHash<QString, Ptr> m_byName; // case-folded name
    QString m_currentName;
};

} // namespace qelvo
