#pragma once
// The property catalogue: every property of every kind of engine object, with its type, default
// and flags. The catalogue files (catalogue_*.def) list one property a line,
//     PROP(Name, Type, "default text", Flags)
// and each line gives the catalogue entry, the index constant used by the typed accessors, the
// name reached through GetV/SetV and the attribute of the project file.
//
// Types: String (any text, kept exactly), Integer (32-bit), Int64, Boolean. A Boolean or Integer
// property whose default text is empty starts "not set": it reads as an empty value until written.
// Flags:
//     None      an ordinary setting
//     Key       the object's name within its collection (renaming goes through the collection)
//     Secret    sealed in the project file, never written in the clear
//     Transient run-time state: never saved, never marks the project changed
//     Computed  derived from other settings on every read; never saved, not writable
//     DerivedUntilSet  derived until a value is stored (files written before it was stored load unchanged)
//     Identity  belongs to one project only: not taken over by SaveDefault
//     Structure belongs to this one object (its kind, source, data type, security, output files),
//               not to how its pages look: not copied by CopyTableSettings/CopyFieldSettings

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace qelvo {

enum class ObjectKind
{
    ProjectVariable,
    Project,
    Database,
    Table,
    Field,
    Chart,
    Menu,
    MasterDetail,
    Dashboard,
    Commit,
    Extension,
    ControlItem,
    CustomScript,
};
inline constexpr int objectKindCount = int(ObjectKind::CustomScript) + 1;

enum class PropType
{
    String,
    Integer,
    Int64,
    Boolean
};

namespace PropFlag {
enum : unsigned
{
    None = 0,
    Key = 1,
    Secret = 2,
    Transient = 4,
    Computed = 8,
    Identity = 16,
    Structure = 32,
    // Derived like a computed property until a value is stored, then the stored value.
    DerivedUntilSet = 64,
};
}

// A property value: not set, a Boolean, a number (Integer and Int64) or a text.
using PropValue = std::variant<std::monostate, bool, qint64, QString>;

struct PropDef
{
    ObjectKind kind;
    int index;
    QString name;
    PropType type;
    QString defaultText;
    unsigned flags;
    PropValue defaultValue;

    bool is(unsigned flag) const { return (flags & flag) != 0; }
    // Saved in the project file and compared by the change tracking.
    bool isStored() const { return (flags & (PropFlag::Transient | PropFlag::Computed)) == 0; }
};

class PropertyCatalogue
{
public:
    static const PropertyCatalogue& instance();

    const std::vector<PropDef>& properties(ObjectKind kind) const;
    const PropDef& property(ObjectKind kind, int index) const;
    // Case-insensitive; nullptr when the kind has no such property.
    const PropDef* find(ObjectKind kind, QStringView name) const;
    int indexOf(ObjectKind kind, QStringView name) const;
    // Spelled exactly as in the catalogue (the project file's attribute names).
    const PropDef* findExact(ObjectKind kind, QStringView name) const;

    static QString kindName(ObjectKind kind);
    static QString typeName(PropType type);

    ~PropertyCatalogue();
    PropertyCatalogue(const PropertyCatalogue&) = delete;
    PropertyCatalogue& operator=(const PropertyCatalogue&) = delete;

private:
    PropertyCatalogue();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Index constants, one enumeration per kind, in catalogue order.
#define PROP(name, type, def, flags) name,
namespace ProjectVariableProp {
enum : int
{
#include "catalogue_projectvariable.def"
    Count
};
} // namespace ProjectVariableProp
namespace ProjectProp {
enum : int
{
#include "catalogue_project.def"
    Count
};
} // namespace ProjectProp
namespace DatabaseProp {
enum : int
{
#include "catalogue_database.def"
    Count
};
} // namespace DatabaseProp
namespace TableProp {
enum : int
{
#include "catalogue_table.def"
    Count
};
} // namespace TableProp
namespace FieldProp {
enum : int
{
#include "catalogue_field.def"
    Count
};
} // namespace FieldProp
namespace ChartProp {
enum : int
{
#include "catalogue_chart.def"
    Count
};
} // namespace ChartProp
namespace MenuProp {
enum : int
{
#include "catalogue_menu.def"
    Count
};
} // namespace MenuProp
namespace MasterDetailProp {
enum : int
{
#include "catalogue_masterdetail.def"
    Count
};
} // namespace MasterDetailProp
namespace DashboardProp {
enum : int
{
#include "catalogue_dashboard.def"
    Count
};
} // namespace DashboardProp
namespace CommitProp {
enum : int
{
#include "catalogue_commit.def"
    Count
};
} // namespace CommitProp
namespace ExtensionProp {
enum : int
{
#include "catalogue_extension.def"
    Count
};
} // namespace ExtensionProp
namespace ControlItemProp {
enum : int
{
#include "catalogue_controlitem.def"
    Count
};
} // namespace ControlItemProp
namespace CustomScriptProp {
enum : int
{
#include "catalogue_customscript.def"
    Count
};
} // namespace CustomScriptProp
#undef PROP

} // namespace qelvo
