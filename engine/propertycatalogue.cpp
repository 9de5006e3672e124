/*
 * Builds the property tables once, from the catalogue files, and answers look-ups by kind, index
 * and name. Each file is expanded into a raw array of literals; the constructor turns these into
 * PropDef entries with parsed defaults and fills two name maps beside them. After that nothing
 * changes, so references and pointers handed out stay good as long as the single instance lives.
 */
#include "propertycatalogue.h"

#include "propertyvalue.h"

#include <QHash>

#include <array>
#include <stdexcept>

namespace qelvo {

namespace {

// The members stand in the order in which the PROP macro below lists its values.
struct RawDef
{
    const char* name;
    PropType type;
    const char* defaultText;
    unsigned flags;
};

// Short names for the types and flags, so that the catalogue lines can be written without
// qualifiers.
constexpr PropType String = PropType::String;
constexpr PropType Integer = PropType::Integer;
constexpr PropType Int64 = PropType::Int64;
constexpr PropType Boolean = PropType::Boolean;
constexpr unsigned None = PropFlag::None;
constexpr unsigned Key = PropFlag::Key;
constexpr unsigned Secret = PropFlag::Secret;
constexpr unsigned Transient = PropFlag::Transient;
constexpr unsigned Computed = PropFlag::Computed;
constexpr unsigned DerivedUntilSet = PropFlag::DerivedUntilSet;
constexpr unsigned Identity = PropFlag::Identity;
constexpr unsigned Structure = PropFlag::Structure;

// The header expands the same files with a PROP that yields enumerators. Both expansions follow
// the line order, so a property's place in its array equals its index constant; a line added or
// moved shifts both together.
#define PROP(name, type, def, flags) {#name, type, def, flags},
const RawDef projectVariableDefs[] = {
#include "catalogue_projectvariable.def"
};
const RawDef projectDefs[] = {
#include "catalogue_project.def"
};
const RawDef databaseDefs[] = {
#include "catalogue_database.def"
};
const RawDef tableDefs[] = {
#include "catalogue_table.def"
};
const RawDef fieldDefs[] = {
#include "catalogue_field.def"
};
const RawDef chartDefs[] = {
#include "catalogue_chart.def"
};
const RawDef menuDefs[] = {
#include "catalogue_menu.def"
};
const RawDef masterDetailDefs[] = {
#include "catalogue_masterdetail.def"
};
const RawDef dashboardDefs[] = {
#include "catalogue_dashboard.def"
};
const RawDef commitDefs[] = {
#include "catalogue_commit.def"
};
const RawDef extensionDefs[] = {
#include "catalogue_extension.def"
};
const RawDef controlItemDefs[] = {
#include "catalogue_controlitem.def"
};
const RawDef customScriptDefs[] = {
#include "catalogue_customscript.def"
};
#undef PROP

// Takes the length from the array type, so a count can't drift from the catalogue file.
template <std::size_t N> std::pair<const RawDef*, std::size_t> span(const RawDef (&defs)[N])
{
    return {defs, N};
}

// There is no default label, which lets a compiler warn about a kind left out. A value outside the
// enumeration gets an empty range, hence no properties.
std::pair<const RawDef*, std::size_t> rawDefs(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::ProjectVariable:
        return span(projectVariableDefs);
    case ObjectKind::Project:
        return span(projectDefs);
    case ObjectKind::Database:
        return span(databaseDefs);
    case ObjectKind::Table:
        return span(tableDefs);
    case ObjectKind::Field:
        return span(fieldDefs);
    case ObjectKind::Chart:
        return span(chartDefs);
    case ObjectKind::Menu:
        return span(menuDefs);
    case ObjectKind::MasterDetail:
        return span(masterDetailDefs);
    case ObjectKind::Dashboard:
        return span(dashboardDefs);
    case ObjectKind::Commit:
        return span(commitDefs);
    case ObjectKind::Extension:
        return span(extensionDefs);
    case ObjectKind::ControlItem:
        return span(controlItemDefs);
    case ObjectKind::CustomScript:
        return span(customScriptDefs);
    }
    return {nullptr, 0};
}

} // namespace

// The arrays are indexed by the kind's number. The maps hold positions rather than pointers, so
// they don't depend on where the lists store their entries.
struct PropertyCatalogue::Impl
{
    std::array<std::vector<PropDef>, objectKindCount> defs;
    std::array<QHash<QString, int>, objectKindCount> byName;      // case-folded name -> index
    std::array<QHash<QString, int>, objectKindCount> byExactName; // name -> index
};

// Defined here because destroying the unique_ptr needs the complete Impl, which the header merely
// declares.
PropertyCatalogue::~PropertyCatalogue() = default;

// Checks the catalogue while building it: a bad line throws out of the first instance() call
// instead of showing up later as a wrong value.
PropertyCatalogue::PropertyCatalogue() : m_impl(std::make_unique<Impl>())
{
    for (int k = 0; k < objectKindCount; ++k) {
        const auto kind = ObjectKind(k);
        const auto [raw, count] = rawDefs(kind);
        auto& list = m_impl->defs[k];
        list.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            PropDef def{kind,
                        int(i),
                        QString::fromLatin1(raw[i].name),
                        raw[i].type,
                        QString::fromUtf8(raw[i].defaultText),
                        raw[i].flags,
                        {}};
            // Defaults pass through the same parser as other texts. An empty text for a number or
            // Boolean gives a "not set" value, which is a success; "abc" or 3000000000 for an
            // Integer gives no value and throws.
            const auto value = valueFromText(def.type, def.defaultText);
            if (!value)
                throw std::logic_error("catalogue default does not suit its type: " +
                                       std::string(raw[i].name));
            def.defaultValue = *value;
            const QString folded = def.name.toCaseFolded();
            // Names that differ in case alone, such as Title and TITLE, count as duplicates,
            // because find() could not tell them apart.
            if (m_impl->byName[k].contains(folded))
                throw std::logic_error("catalogue names a property twice: " + std::string(raw[i].name));
            m_impl->byName[k].insert(folded, int(i));
            m_impl->byExactName[k].insert(def.name, int(i));
            // The entry is moved away here, so the maps must have taken its name before.
            list.push_back(std::move(def));
        }
    }
}

// The language runs this initialisation once, even when several threads arrive together.
const PropertyCatalogue& PropertyCatalogue::instance()
{
    static const PropertyCatalogue catalogue;
    return catalogue;
}

const std::vector<PropDef>& PropertyCatalogue::properties(ObjectKind kind) const
{
    return m_impl->defs[int(kind)];
}

// An index outside the kind's list throws std::out_of_range; the kind itself is not checked.
const PropDef& PropertyCatalogue::property(ObjectKind kind, int index) const
{
    return m_impl->defs[int(kind)].at(std::size_t(index));
}

const PropDef* PropertyCatalogue::find(ObjectKind kind, QStringView name) const
{
    const int index = indexOf(kind, name);
    return index < 0 ? nullptr : &m_impl->defs[int(kind)][std::size_t(index)];
}

const PropDef* PropertyCatalogue::findExact(ObjectKind kind, QStringView name) const
{
    // fromRawData wraps the caller's characters without copying them. That is sound because the
    // temporary key is used for this look-up alone and not stored.
    const int index =
        m_impl->byExactName[int(kind)].value(QString::fromRawData(name.data(), name.size()), -1);
    return index < 0 ? nullptr : &m_impl->defs[int(kind)][std::size_t(index)];
}

int PropertyCatalogue::indexOf(ObjectKind kind, QStringView name) const
{
    // Callers nearly always spell a name as the catalogue does: that look-up needs neither a copy of
    // the name nor case folding, which cost more than the rest of reading a value.
    const int exact =
        m_impl->byExactName[int(kind)].value(QString::fromRawData(name.data(), name.size()), -1);
    if (exact >= 0)
        return exact;
    // Reached for another spelling or an unknown name. If the catalogue has Title, "TITLE" misses
    // the exact map and is found here through its folded form; an unknown name gives -1.
    return m_impl->byName[int(kind)].value(name.toString().toCaseFolded(), -1);
}

QString PropertyCatalogue::kindName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::ProjectVariable:
        return QStringLiteral("ProjectVariable");
    case ObjectKind::Project:
        return QStringLiteral("Project");
    case ObjectKind::Database:
        return QStringLiteral("Database");
    case ObjectKind::Table:
        return QStringLiteral("Table");
    case ObjectKind::Field:
        return QStringLiteral("Field");
    case ObjectKind::Chart:
        return QStringLiteral("Chart");
    case ObjectKind::Menu:
        return QStringLiteral("Menu");
    case ObjectKind::MasterDetail:
        return QStringLiteral("MasterDetail");
    case ObjectKind::Dashboard:
        return QStringLiteral("Dashboard");
    case ObjectKind::Commit:
        return QStringLiteral("Commit");
    case ObjectKind::Extension:
        return QStringLiteral("Extension");
    case ObjectKind::ControlItem:
        return QStringLiteral("ControlItem");
    case ObjectKind::CustomScript:
        return QStringLiteral("CustomScript");
    }
    return {};
}

// As with kindName, a value outside the enumeration gives an empty string.
QString PropertyCatalogue::typeName(PropType type)
{
    switch (type) {
    case PropType::String:
        return QStringLiteral("String");
    case PropType::Integer:
        return QStringLiteral("Integer");
    case PropType::Int64:
        return QStringLiteral("Int64");
    case PropType::Boolean:
        return QStringLiteral("Boolean");
    }
    return {};
}

} // namespace qelvo
