#pragma once
// An output file of the generation (control item) and the list of them on the project, an object or
// a chart. The list is made by the generation check; the user's choices are kept in the generate
// lists of the objects (TblGenList, ChartGenList, OtherGenList).

#include "fenobject.h"
#include "namedcollection.h"

namespace qelvo {

class FEControlItem : public FENObject
{
public:
    explicit FEControlItem(ProjectContextPtr context) : FENObject(ObjectKind::ControlItem, std::move(context))
    {
    }

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, ControlItemProp::name)
#include "catalogue_controlitem.def"
#undef PROP
};

class FEControlItems : public NamedCollection<FEControlItem>
{
public:
    int Count() const { return count(); }
    // By position or by item id.
    Ptr Item(const QVariant& key) const { return item(key); }
};

} // namespace qelvo
