#pragma once
// One item (a chart or a table) of a dashboard report.

#include "fenobject.h"

namespace qelvo {

class FENDashboard : public FENObject
{
public:
    explicit FENDashboard(ProjectContextPtr context) : FENObject(ObjectKind::Dashboard, std::move(context)) {}

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, DashboardProp::name)
#include "catalogue_dashboard.def"
#undef PROP
};

} // namespace qelvo
