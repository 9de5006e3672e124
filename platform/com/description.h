#pragma once
// Static descriptions of automation interfaces, classes and type libraries.
//
// One constexpr table per interface names each member, its dispid, its kind
// and the C++ member function that implements it. The same table drives
// IDispatch (names, dispids, argument conversion and the call through the
// vtable) and produces the type-library text (typelib.h) that a server embeds
// in its library, so a member is described exactly once:
//
//     struct IShape : IDispatch {
//         static constexpr IID iid = com::guid("{...}");
//         virtual HRESULT get_Name(BSTR* value) = 0;
//         virtual HRESULT put_Name(BSTR value) = 0;
//         virtual HRESULT Area(std::int32_t scale, VARIANT unit, double* value) = 0;
//     };
//     inline constexpr com::Member IShapeMembers[] = {
//         COM_PROPERTY(IShape, Name, 201),
//         COM_METHOD(IShape, Area, 202, "Scale, [optional] Unit").withHelp("Area in square units"),
//     };
//     inline constexpr com::InterfaceDesc IShapeInfo =
//         com::describeInterface<IShape>("IShape", {1, 0}, "Dispatch interface for Shape", IShapeMembers);
//     COM_INTERFACE_DESCRIPTION(IShape, IShapeInfo);
//
// Rules the tables rely on:
// - List the members in vtable order (a property's get before its put): the
//   type library keeps that order.
// - Argument types come from the C++ signature: BSTR, std::int32_t (long),
//   std::uint32_t, std::int16_t, double, VARIANT_BOOL, VARIANT (by value),
//   IDispatch*, IUnknown*, or a pointer to an interface derived from them. A
//   last parameter that points at one of these (BSTR*, std::int32_t*,
//   VARIANT*, IDispatch**, ...) is the result (out, retval); a property get
//   must have one, a put must not.
// - The parameter text names the in-parameters, comma-separated; "[optional]"
//   before a name makes it optional (a late-bound caller may leave it out:
//   a VARIANT parameter then receives VT_ERROR with DISP_E_PARAMNOTFOUND,
//   any other type its zero value). A put's value parameter has no name and
//   is not listed. A wrong number of names does not compile.
// - dispid com::nextDispid continues from the member before it (the same
//   dispid for the second half of a property, the next number otherwise).

#include "interfaces.h"
#include "variant.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace com {

template <typename T> class ComPtr;

struct Version
{
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
};

enum class MemberKind : std::uint8_t
{
    Method = DISPATCH_METHOD,
    Get = DISPATCH_PROPERTYGET,
    Put = DISPATCH_PROPERTYPUT,
    PutRef = DISPATCH_PROPERTYPUTREF
};

// Calls the member: `self` is the interface pointer, `args` the in-arguments in
// declaration order already converted to their declared types, `result` the
// VARIANT that receives the retval (VT_EMPTY when the member has none).
using Invoker = HRESULT (*)(void* self, VARIANT* args, VARIANT* result);

inline constexpr DISPID nextDispid = static_cast<DISPID>(0x80000000u);

namespace detail {

constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

inline constexpr std::string_view optionalMarker = "[optional]";

// One entry of a parameter text: its name and whether it is optional.
struct ParamName
{
    std::string_view name;
    bool optional = false;
};

// The index-th entry of a comma-separated parameter text.
constexpr ParamName paramName(std::string_view text, std::size_t index)
{
    for (std::size_t i = 0; i < index; ++i) {
        const auto comma = text.find(',');
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    const auto comma = text.find(',');
    std::string_view entry = trimmed(comma == std::string_view::npos ? text : text.substr(0, comma));
    ParamName result;
    if (entry.substr(0, optionalMarker.size()) == optionalMarker) {
        result.optional = true;
        entry = trimmed(entry.substr(optionalMarker.size()));
    }
    result.name = entry;
    return result;
}

constexpr std::size_t paramNameCount(std::string_view text)
{
    if (trimmed(text).empty())
        return 0;
    std::size_t count = 1;
    for (char c : text)
        if (c == ',')
            ++count;
    return count;
}

constexpr bool isIdentifier(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return !(name[0] >= '0' && name[0] <= '9');
}

// ---- argument types

template <typename T, typename = void> struct InType
{
    static constexpr bool supported = false;
};

template <> struct InType<BSTR>
{
    static constexpr bool supported = true;
    static constexpr VARTYPE vt = VT_BSTR;
    static BSTR read(VARIANT& v) { return v.bstrVal; }
};
template <> struct InType<std::int32_t>
{
    static constexpr bool supported = true;
    static constexpr VARTYPE vt = VT_I4;
    static std::int32_t read(VARIANT& v) { return v.lVal; }
};
template <> struct InType<std::uint32_t>
{
    static constexpr bool supported = true;
    static constexpr VARTYPE vt = VT_UI4;
    static std::uint32_t read(VARIANT& v) { return v.ulVal; }
};
template <> struct InType<std::int16_t>
{
    static constexpr bool supported = true;
    static constexpr VARTYPE vt = VT_I2;
    static std::int16_t read(VARIANT& v) { return v.iVal; }
};
template <> struct InType<double>
{
    static constexpr bool supported = true;
    static constexpr VARTYPE vt = VT_R8;
    static double read(VARIANT& v) { return v.dblVal; }
};
template <> struct InType<VARIANT_BOOL>
{
    static constexpr bool supported = true;
    static constexpr VARTYPE vt = VT_BOOL;
    static VARIANT_BOOL read(VARIANT& v) { return v.boolVal; }
};
template <> struct InType<VARIANT>
{
    static constexpr bool supported = true;
    static constexpr VARTYPE vt = VT_VARIANT;
    static VARIANT read(VARIANT& v) { return v; }
};
template <> struct InType<IUnknown*>
{
    static constexpr bool supported = true;
    static constexpr VARTYPE vt = VT_UNKNOWN;
    static IUnknown* read(VARIANT& v) { return v.punkVal; }
};
template <> struct InType<IDispatch*>
{
    static constexpr bool supported = true;
    static constexpr VARTYPE vt = VT_DISPATCH;
    static IDispatch* read(VARIANT& v) { return v.pdispVal; }
};

// A typed interface argument: the dispatcher delivers IDispatch or IUnknown,
// the call gets the result of QueryInterface (null when the object lacks it).
template <typename I> struct InterfaceArgument
{
    I* pointer = nullptr;
    explicit InterfaceArgument(IUnknown* object)
    {
        if (object)
            object->QueryInterface(I::iid, reinterpret_cast<void**>(&pointer));
    }
    ~InterfaceArgument()
    {
        if (pointer)
            pointer->Release();
    }
    InterfaceArgument(const InterfaceArgument&) = delete;
    InterfaceArgument& operator=(const InterfaceArgument&) = delete;
    operator I*() const { return pointer; }
};

template <typename I>
struct InType<I*, std::enable_if_t<std::is_base_of_v<IUnknown, I> && !std::is_same_v<I, IUnknown> &&
                                   !std::is_same_v<I, IDispatch>>>
{
    static constexpr bool supported = true;
    static constexpr VARTYPE vt = std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
    static InterfaceArgument<I> read(VARIANT& v) { return InterfaceArgument<I>(v.punkVal); }
};

// ---- result types (the last parameter, a pointer)

template <typename T, typename = void> struct OutType
{
    static constexpr bool isOut = false;
};

template <typename T, VARTYPE Vt> struct ScalarOut
{
    static constexpr bool isOut = true;
    static constexpr VARTYPE vt = Vt;
    using Storage = T;
};

template <> struct OutType<std::int32_t*> : ScalarOut<std::int32_t, VT_I4>
{
    static void store(std::int32_t value, VARIANT* r) { r->lVal = value; }
    static void discard(std::int32_t) {}
};
template <> struct OutType<std::uint32_t*> : ScalarOut<std::uint32_t, VT_UI4>
{
    static void store(std::uint32_t value, VARIANT* r) { r->ulVal = value; }
    static void discard(std::uint32_t) {}
};
template <> struct OutType<std::int16_t*> : ScalarOut<std::int16_t, VT_I2>
{
    static void store(std::int16_t value, VARIANT* r) { r->iVal = value; }
    static void discard(std::int16_t) {}
};
template <> struct OutType<double*> : ScalarOut<double, VT_R8>
{
    static void store(double value, VARIANT* r) { r->dblVal = value; }
    static void discard(double) {}
};
template <> struct OutType<VARIANT_BOOL*> : ScalarOut<VARIANT_BOOL, VT_BOOL>
{
    static void store(VARIANT_BOOL value, VARIANT* r) { r->boolVal = value; }
    static void discard(VARIANT_BOOL) {}
};
template <> struct OutType<BSTR*> : ScalarOut<BSTR, VT_BSTR>
{
    static void store(BSTR value, VARIANT* r) { r->bstrVal = value; }
    static void discard(BSTR value) { SysFreeString(value); }
};
template <> struct OutType<VARIANT*>
{
    static constexpr bool isOut = true;
    static constexpr VARTYPE vt = VT_VARIANT;
    struct Storage
    {
        VARIANT value{};
    };
    static VARIANT* address(Storage& s) { return &s.value; }
    static void store(Storage& s, VARIANT* r) { *r = s.value; }
    static void discard(Storage& s) { VariantClear(&s.value); }
};
template <typename I> struct OutType<I**, std::enable_if_t<std::is_base_of_v<IUnknown, I>>>
{
    static constexpr bool isOut = true;
    static constexpr VARTYPE vt = std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
    using Storage = I*;
    static void store(I* value, VARIANT* r) { r->punkVal = value; }
    static void discard(I* value)
    {
        if (value)
            value->Release();
    }
};

template <typename Storage> Storage* storageAddress(Storage& s)
{
    return &s;
}
inline VARIANT* storageAddress(OutType<VARIANT*>::Storage& s)
{
    return &s.value;
}

// ---- member function signatures

template <typename F> struct Signature
{
    static constexpr bool valid = false;
};

template <typename C, typename... A> struct Signature<HRESULT (C::*)(A...)>
{
    static constexpr bool valid = true;
    using Class = C;
    static constexpr std::size_t count = sizeof...(A);
    using Last = std::tuple_element_t<(count > 0 ? count - 1 : 0), std::tuple<A..., void>>;
    static constexpr bool hasResult = count > 0 && OutType<Last>::isOut;
    static constexpr std::size_t inCount = count - (hasResult ? 1 : 0);
    template <std::size_t I> using Arg = std::tuple_element_t<I, std::tuple<A...>>;

    template <std::size_t... I> static constexpr bool inSupported(std::index_sequence<I...>)
    {
        return (InType<Arg<I>>::supported && ...);
    }
    static constexpr bool supported = inSupported(std::make_index_sequence<inCount>());

    template <std::size_t... I>
    static constexpr std::array<VARTYPE, inCount> inTypes(std::index_sequence<I...>)
    {
        return {InType<Arg<I>>::vt...};
    }
    static constexpr VARTYPE resultType()
    {
        if constexpr (hasResult)
            return OutType<Last>::vt;
        else
            return VT_EMPTY;
    }

    template <auto M, std::size_t... I>
    static HRESULT call(void* self, VARIANT* args, VARIANT* result, std::index_sequence<I...>)
    {
        C* object = static_cast<C*>(self);
        if constexpr (hasResult) {
            typename OutType<Last>::Storage value{};
            const HRESULT hr = (object->*M)(InType<Arg<I>>::read(args[I])..., storageAddress(value));
            if (FAILED(hr)) {
                OutType<Last>::discard(value);
                return hr;
            }
            result->vt = OutType<Last>::vt == VT_VARIANT ? VARTYPE(VT_EMPTY) : VARTYPE(OutType<Last>::vt);
            OutType<Last>::store(value, result);
            return hr;
        } else {
            (void)args;
            (void)result;
            return (object->*M)(InType<Arg<I>>::read(args[I])...);
        }
    }
};

template <auto M> HRESULT invokeMember(void* self, VARIANT* args, VARIANT* result)
{
    using S = Signature<decltype(M)>;
    return S::template call<M>(self, args, result, std::make_index_sequence<S::inCount>());
}

template <auto M>
inline constexpr auto memberParamTypes =
    Signature<decltype(M)>::inTypes(std::make_index_sequence<Signature<decltype(M)>::inCount>());

} // namespace detail

// One member of an interface description. Build it with com::method,
// com::propertyGet, com::propertyPut (or the COM_* macros) and adjust it with
// the flag functions: COM_METHOD(I, Item, 0, "Index").uiDefault().
struct Member
{
    std::string_view name;
    DISPID dispid = 0;
    MemberKind kind = MemberKind::Method;
    std::uint16_t flags = 0; // FUNCFLAG_*
    std::string_view params; // the parameter text (see the top of this file)
    const VARTYPE* paramTypes = nullptr;
    std::uint16_t paramCount = 0; // in-parameters, the put value included
    VARTYPE resultType = VT_EMPTY;
    Invoker invoke = nullptr;
    std::string_view help;

    constexpr Member withFlags(std::uint16_t more) const
    {
        Member m = *this;
        m.flags = static_cast<std::uint16_t>(m.flags | more);
        return m;
    }
    constexpr Member hidden() const { return withFlags(FUNCFLAG_FHIDDEN); }
    constexpr Member uiDefault() const { return withFlags(FUNCFLAG_FUIDEFAULT); }
    constexpr Member restricted() const { return withFlags(FUNCFLAG_FRESTRICTED); }
    constexpr Member nonBrowsable() const { return withFlags(FUNCFLAG_FNONBROWSABLE); }
    constexpr Member defaultBind() const { return withFlags(FUNCFLAG_FDEFAULTBIND); }
    constexpr Member withHelp(std::string_view text) const
    {
        Member m = *this;
        m.help = text;
        return m;
    }

    // The parameter names listed in `params` (a put's value is not among them).
    constexpr std::size_t namedParamCount() const
    {
        return kind == MemberKind::Put || kind == MemberKind::PutRef ? paramCount - 1u : paramCount;
    }
};

template <auto M>
constexpr Member makeMember(std::string_view name, DISPID dispid, MemberKind kind, std::string_view params)
{
    using S = detail::Signature<decltype(M)>;
    static_assert(S::valid, "a described member must be a member function returning HRESULT");
    static_assert(S::supported, "a parameter type of this member is not an automation type");
    Member m;
    m.name = name;
    m.dispid = dispid;
    m.kind = kind;
    m.params = params;
    m.paramTypes = detail::memberParamTypes<M>.data();
    m.paramCount = static_cast<std::uint16_t>(S::inCount);
    m.resultType = S::resultType();
    m.invoke = &detail::invokeMember<M>;
    if (!detail::isIdentifier(name))
        throw "a member name must be an identifier";
    if (detail::paramNameCount(params) != m.namedParamCount())
        throw "the parameter text names a different number of parameters than the member has";
    for (std::size_t i = 0; i < m.namedParamCount(); ++i)
        if (!detail::isIdentifier(detail::paramName(params, i).name))
            throw "a parameter name must be an identifier";
    return m;
}

template <auto M> constexpr Member method(std::string_view name, DISPID dispid, std::string_view params = {})
{
    return makeMember<M>(name, dispid, MemberKind::Method, params);
}

template <auto M>
constexpr Member propertyGet(std::string_view name, DISPID dispid, std::string_view params = {})
{
    static_assert(detail::Signature<decltype(M)>::hasResult, "a property get needs a result parameter");
    return makeMember<M>(name, dispid, MemberKind::Get, params);
}

template <auto M>
constexpr Member propertyPut(std::string_view name, DISPID dispid, std::string_view params = {})
{
    static_assert(!detail::Signature<decltype(M)>::hasResult && detail::Signature<decltype(M)>::inCount > 0,
                  "a property put takes the value as its last parameter and has no result");
    return makeMember<M>(name, dispid, MemberKind::Put, params);
}

template <auto M>
constexpr Member propertyPutRef(std::string_view name, DISPID dispid, std::string_view params = {})
{
    static_assert(!detail::Signature<decltype(M)>::hasResult && detail::Signature<decltype(M)>::inCount > 0,
                  "a property put takes the value as its last parameter and has no result");
    return makeMember<M>(name, dispid, MemberKind::PutRef, params);
}

// A method Name implemented by I::Name; optional parameter text.
#define COM_METHOD(I, Name, dispid, ...) ::com::method<&I::Name>(#Name, dispid __VA_OPT__(, ) __VA_ARGS__)
// A read-only property: I::get_Name.
#define COM_PROPERTY_GET(I, Name, dispid) ::com::propertyGet<&I::get_##Name>(#Name, dispid)
// A write-only property: I::put_Name.
#define COM_PROPERTY_PUT(I, Name, dispid) ::com::propertyPut<&I::put_##Name>(#Name, dispid)
// A read-write property: two members, I::get_Name then I::put_Name.
#define COM_PROPERTY(I, Name, dispid)                                                                        \
    ::com::propertyGet<&I::get_##Name>(#Name, dispid), ::com::propertyPut<&I::put_##Name>(#Name, dispid)

struct InterfaceDesc
{
    std::string_view name;
    IID iid;
    Version version;
    std::string_view help;
    const Member* members = nullptr;
    std::size_t memberCount = 0;
    std::uint16_t typeFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
};

// The description of a dual interface I (derived from IDispatch).
template <typename I, std::size_t N>
constexpr InterfaceDesc describeInterface(std::string_view name, Version version, std::string_view help,
                                          const Member (&members)[N])
{
    static_assert(std::is_base_of_v<IDispatch, I>, "a described interface derives from IDispatch");
    if (!detail::isIdentifier(name))
        throw "an interface name must be an identifier";
    InterfaceDesc d;
    d.name = name;
    d.iid = I::iid;
    d.version = version;
    d.help = help;
    d.members = members;
    d.memberCount = N;
    return d;
}

// Links interface I to its description; declared with COM_INTERFACE_DESCRIPTION
// (an object deriving from AutomationObject<..., I> does not compile without it).
template <typename I> struct InterfaceTraits;

#define COM_INTERFACE_DESCRIPTION(I, desc)                                                                   \
    template <> struct com::InterfaceTraits<I>                                                               \
    {                                                                                                        \
        static constexpr const ::com::InterfaceDesc& description = desc;                                     \
    }

// Returns the process-wide class factory of a coclass.
using FactoryGetter = IClassFactory* (*)();

struct CoclassDesc
{
    std::string_view name;
    CLSID clsid;
    Version version;
    std::string_view help;
    const InterfaceDesc* defaultInterface = nullptr;
    // Empty: "<type library name>.<coclass name>".
    std::string_view progId;
    // Written (with CurVer) only when not empty.
    std::string_view versionIndependentProgId;
    FactoryGetter factory = nullptr;
    std::uint16_t typeFlags = TYPEFLAG_FCANCREATE;
};

struct TypeLibDesc
{
    std::string_view name;
    GUID libid;
    Version version;
    LCID lcid = 0;
    std::string_view help;
    const InterfaceDesc* const* interfaces = nullptr;
    std::size_t interfaceCount = 0;
    const CoclassDesc* const* coclasses = nullptr;
    std::size_t coclassCount = 0;
};

template <std::size_t NI, std::size_t NC>
constexpr TypeLibDesc describeTypeLib(std::string_view name, GUID libid, Version version, LCID lcid,
                                      std::string_view help, const InterfaceDesc* const (&interfaces)[NI],
                                      const CoclassDesc* const (&coclasses)[NC])
{
    if (!detail::isIdentifier(name))
        throw "a type library name must be an identifier";
    return {name, libid, version, lcid, help, interfaces, NI, coclasses, NC};
}

} // namespace com
