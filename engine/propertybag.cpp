/*
 * Holds one object's values as a sparse list, sorted by catalogue index, over the defaults of its
 * kind. Reads search that list and fall back to the catalogue; writes end in one setValue
 * overload, which drops a value equal to its default, so bags with the same values hold the same
 * list. Extras and sealed secrets are kept beside it, outside the default handling.
 */
#include "propertybag.h"

#include <algorithm>

namespace qelvo {

namespace {

struct IndexLess
{
    bool operator()(const std::pair<int, PropValue>& entry, int index) const { return entry.first < index; }
};

} // namespace

PropertyBag::PropertyBag(ObjectKind kind)
    : m_kind(kind), m_defs(&PropertyCatalogue::instance().properties(kind))
{
}

const PropDef& PropertyBag::def(int index) const
{
    return m_defs->at(std::size_t(index));
}

const PropValue& PropertyBag::value(int index) const
{
    // The search stops at the first entry not below the wanted index, which may be another
    // property: with 2 and 9 held, looking for 5 lands on 9.
    const auto it = std::lower_bound(m_values.begin(), m_values.end(), index, IndexLess());
    if (it != m_values.end() && it->first == index)
        return it->second;
    return def(index).defaultValue;
}

bool PropertyBag::hasOwnValue(int index) const
{
    const auto it = std::lower_bound(m_values.begin(), m_values.end(), index, IndexLess());
    return it != m_values.end() && it->first == index;
}

bool PropertyBag::setValue(int index, PropValue value)
{
    return setValue(def(index), std::move(value));
}

bool PropertyBag::setValue(const PropDef& d, PropValue&& value)
{
    // Otherwise a "not set" value would differ from an empty text default and be held as an own
    // value.
    if (d.type == PropType::String && !std::holds_alternative<QString>(value))
        value = QString();
    const int index = d.index;
    // Values are mostly set in catalogue order: the new one then belongs at the end.
    if (m_values.empty() || m_values.back().first < index) {
        if (value == d.defaultValue)
            return false;
        // An object that gets one value gets several (a new field about twenty): one allocation
        // serves them rather than a doubling for each.
        if (m_values.empty())
            m_values.reserve(16);
        m_values.emplace_back(index, std::move(value));
        return true;
    }
    const auto it = std::lower_bound(m_values.begin(), m_values.end(), index, IndexLess());
    const bool present = it != m_values.end() && it->first == index;
    const PropValue& old = present ? it->second : d.defaultValue;
    if (old == value)
        return false;
    // An unchanged value has returned above, so one that matches the default here replaces a held
    // entry, and the iterator can be erased.
    if (value == d.defaultValue)
        m_values.erase(it);
    else if (present)
        it->second = std::move(value);
    else
        m_values.insert(it, {index, std::move(value)});
    return true;
}

bool PropertyBag::hasExtra(const QString& name) const
{
    return std::any_of(m_extras.cbegin(), m_extras.cend(), [&](const auto& entry) {
        return entry.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString PropertyBag::extra(const QString& name) const
{
    for (const auto& entry : m_extras) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

bool PropertyBag::setExtra(const QString& name, const QString& text)
{
    for (auto& entry : m_extras) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            if (entry.second == text)
                return false;
            entry.second = text;
            return true;
        }
    }
    m_extras.append({name, text});
    return true;
}

// Both bags must be of the same kind, since values are matched by index alone. Defaults are copied
// too, which clears own values the other bag lacks; extras are added or overwritten but not
// removed, and sealed secrets stay behind.
void PropertyBag::copyValuesFrom(const PropertyBag& other, unsigned excludedFlags)
{
    for (int index = 0; index < int(m_defs->size()); ++index) {
        if (def(index).flags & excludedFlags)
            continue;
        setValue(index, other.value(index));
    }
    for (const auto& entry : other.m_extras)
        setExtra(entry.first, entry.second);
}

bool PropertyBag::operator==(const PropertyBag& other) const
{
    return m_kind == other.m_kind && m_values == other.m_values && m_extras == other.m_extras;
}

// The pointer leads into the hash, so a later setSealedSecret may invalidate it.
SealedSecret* PropertyBag::sealedSecret(int index) const
{
    const auto it = m_sealed.find(index);
    return it == m_sealed.end() ? nullptr : &it.value();
}

void PropertyBag::setSealedSecret(int index, const SealedSecret& sealed) const
{
    m_sealed.insert(index, sealed);
}

} // namespace qelvo
