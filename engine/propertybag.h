#pragma once
// The values of one object over the catalogue of its kind. Only values that differ from the
// catalogue default are held, so a large project costs little memory. Names outside the catalogue
// can be kept as free texts ("extras") where the object kind allows them.

#include "propertycatalogue.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

namespace qelvo {

// The sealed form of a secret as it stands in the project file, kept so that saving an unchanged
// secret writes the same text again, and so that a secret that could not be opened (no key on this
// computer) is written back untouched instead of being lost.
struct SealedSecret
{
    QString plain;  // the value the sealed text stands for (empty when it could not be opened)
    QString sealed; // the text of the attribute
    bool opened = true;
};

class PropertyBag
{
public:
    explicit PropertyBag(ObjectKind kind);

    ObjectKind kind() const { return m_kind; }
    const PropDef& def(int index) const;

    // The value, the catalogue default when none was set.
    const PropValue& value(int index) const;
    bool hasOwnValue(int index) const;
    // True when the value really changed.
    bool setValue(int index, PropValue value);
    // The same, for the property `def` of this bag's kind (found by the caller).
    bool setValue(const PropDef& def, PropValue&& value);

    // Free texts under names outside the catalogue, found without regard to case, kept in the
    // order they were first set.
    bool hasExtra(const QString& name) const;
    QString extra(const QString& name) const;
    bool setExtra(const QString& name, const QString& text); // true when changed
    const QList<QPair<QString, QString>>& extras() const { return m_extras; }

    // Copies every catalogue value (and the extras) except those whose flags match excludedFlags.
    void copyValuesFrom(const PropertyBag& other, unsigned excludedFlags);
    // Every stored value that differs from its default, in catalogue order.
    template <typename F> void forEachOwnValue(F&& visit) const
    {
        for (const auto& [index, value] : m_values)
            visit(index, value);
    }
    bool operator==(const PropertyBag& other) const;

    SealedSecret* sealedSecret(int index) const;
    void setSealedSecret(int index, const SealedSecret& sealed) const;

private:
    ObjectKind m_kind;
    const std::vector<PropDef>* m_defs;
    std::vector<std::pair<int, PropValue>> m_values; // sorted by index
    QList<QPair<QString, QString>> m_extras;
    mutable QHash<int, SealedSecret> m_sealed;
};

} // namespace qelvo
