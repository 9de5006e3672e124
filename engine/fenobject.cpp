/*
 * Reads and writes an object's properties on top of its bag. Names are resolved to a catalogue
 * index, and writes of catalogue properties then pass through setValue, which marks the project
 * changed, has the collection re-sorted and tells subclasses. Reads go through value(), which
 * decides between a stored value and a computed one.
 */
#include "fenobject.h"

namespace qelvo {

FENObject::FENObject(ObjectKind kind, ProjectContextPtr context) : m_bag(kind), m_context(std::move(context))
{
    for (const PropDef& def : PropertyCatalogue::instance().properties(kind)) {
        // The first property flagged Key counts; without one m_keyIndex stays -1 and the object
        // has no name of its own.
        if (def.is(PropFlag::Key)) {
            m_keyIndex = def.index;
            break;
        }
    }
}

FENObject::~FENObject() = default;

QVariant FENObject::GetV(const QString& name) const
{
    const PropDef* def = PropertyCatalogue::instance().find(kind(), name);
    if (def)
        return valueToVariant(def->type, value(def->index));
    if (keepsExtras() && m_bag.hasExtra(name))
        return QVariant(m_bag.extra(name));
    return {};
}

bool FENObject::SetV(const QString& name, const QVariant& newValue)
{
    if (name.trimmed().isEmpty())
        return false;
    const PropDef* def = PropertyCatalogue::instance().find(kind(), name);
    if (!def) {
        if (!keepsExtras())
            return false;
        // A null or invalid value is kept as empty text under the given name.
        QString text;
        if (newValue.typeId() == QMetaType::Bool)
            text = boolToText(newValue.toBool());
        else if (newValue.isValid() && !newValue.isNull())
            text = newValue.toString();
        if (m_bag.setExtra(name, text))
            markChanged();
        return true;
    }
    if (def->is(PropFlag::Computed))
        return false;
    const auto converted = valueFromVariant(def->type, newValue);
    if (!converted)
        return false;
    if (def->index == m_keyIndex && m_owner)
        return m_owner->renameMember(*this, valueToText(*converted));
    // The result is dropped: a value that suits the type counts as success even when setValue
    // returns false.
    setValue(def->index, *converted);
    return true;
}

PropValue FENObject::value(int index) const
{
    const PropDef& def = m_bag.def(index);
    // A DerivedUntilSet property is computed only until the bag has a value of its own for it.
    if (def.is(PropFlag::Computed) || (def.is(PropFlag::DerivedUntilSet) && !m_bag.hasOwnValue(index)))
        return computedValue(index);
    return m_bag.value(index);
}

QString FENObject::text(int index) const
{
    return valueToText(value(index));
}

qint64 FENObject::number(int index) const
{
    const PropValue v = value(index);
    if (const auto* n = std::get_if<qint64>(&v))
        return *n;
    return 0;
}

bool FENObject::flag(int index) const
{
    const PropValue v = value(index);
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    return false;
}

bool FENObject::isSet(int index) const
{
    return valueIsSet(value(index));
}

bool FENObject::setValue(int index, PropValue newValue)
{
    const PropDef& def = m_bag.def(index);
    if (def.is(PropFlag::Computed))
        return false;
    // The owner decides on the new name; none of the steps below run for it here.
    if (index == m_keyIndex && m_owner)
        return m_owner->renameMember(*this, valueToText(newValue));
    if (!m_bag.setValue(def, std::move(newValue)))
        return false;
    if (def.isStored())
        markChanged();
    if (index == m_orderIndex && m_owner)
        m_owner->memberOrderChanged();
    // Last, so an override finds the new value in place and the collection already sorted.
    valueChanged(index);
    return true;
}

void FENObject::setOwner(MemberOwner* owner, int orderIndex)
{
    m_owner = owner;
    m_orderIndex = orderIndex;
}

void FENObject::storeKey(const QString& name)
{
    // Goes straight to the bag, because setValue would hand the name back to the owner's
    // renameMember.
    if (m_keyIndex >= 0 && m_bag.setValue(m_keyIndex, PropValue(name)))
        markChanged();
}

QString FENObject::keyText() const
{
    return m_keyIndex >= 0 ? text(m_keyIndex) : QString();
}

PropValue FENObject::computedValue(int index) const
{
    return m_bag.def(index).defaultValue;
}

void FENObject::markChanged() const
{
    if (m_context)
        m_context->markChanged();
}

} // namespace qelvo
