#pragma once
// Late-bound calls by name for clients: the names are resolved with
// GetIDsOfNames and the call made with Invoke. Arguments are given in their
// natural order; Variant::missing() leaves an optional one out. A failing call
// throws com::ComError with the server's description (from EXCEPINFO) and the
// member's HRESULT.

#include "comptr.h"
#include "variant.h"

#include <vector>

namespace com {

PLATFORM_EXPORT DISPID dispatchId(IDispatch* object, const QString& name);
PLATFORM_EXPORT Variant invoke(IDispatch* object, DISPID id, std::uint16_t flags,
                               const std::vector<Variant>& arguments = {});
// A method call (DISPATCH_METHOD | DISPATCH_PROPERTYGET, as late-bound callers make it).
PLATFORM_EXPORT Variant call(IDispatch* object, const QString& name,
                             const std::vector<Variant>& arguments = {});
PLATFORM_EXPORT Variant getProperty(IDispatch* object, const QString& name,
                                    const std::vector<Variant>& arguments = {});
PLATFORM_EXPORT void setProperty(IDispatch* object, const QString& name, const Variant& value);

} // namespace com
