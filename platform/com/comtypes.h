#pragma once
// The value types of the COM runtime: result codes, GUIDs, strings, variants
// and the argument blocks of late-bound calls. Names and numeric values follow
// the conventions every COM caller expects, so code written against them reads
// the way such code always reads. Generic integer aliases (ULONG, DWORD, BOOL,
// ...) are deliberately left out: the ODBC headers define some of them with
// other widths, and one translation unit may need both. Signatures use the
// fixed-width types instead.

#include "platform_export.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// ---------------------------------------------------------------- results

using HRESULT = std::int32_t;
using SCODE = std::int32_t;

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

constexpr HRESULT makeHresult(std::uint32_t bits)
{
    return static_cast<HRESULT>(bits);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

inline constexpr HRESULT E_NOTIMPL = makeHresult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = makeHresult(0x80004002u);
inline constexpr HRESULT E_POINTER = makeHresult(0x80004003u);
inline constexpr HRESULT E_ABORT = makeHresult(0x80004004u);
inline constexpr HRESULT E_FAIL = makeHresult(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = makeHresult(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = makeHresult(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = makeHresult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = makeHresult(0x80070057u);

inline constexpr HRESULT RPC_E_CHANGED_MODE = makeHresult(0x80010106u);

inline constexpr HRESULT CLASS_E_NOAGGREGATION = makeHresult(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = makeHresult(0x80040111u);
inline constexpr HRESULT REGDB_E_READREGDB = makeHresult(0x80040150u);
inline constexpr HRESULT REGDB_E_WRITEREGDB = makeHresult(0x80040151u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = makeHresult(0x80040154u);
inline constexpr HRESULT REGDB_E_IIDNOTREG = makeHresult(0x80040155u);

inline constexpr HRESULT CO_E_NOTINITIALIZED = makeHresult(0x800401F0u);
inline constexpr HRESULT CO_E_CLASSSTRING = makeHresult(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = makeHresult(0x800401F8u); // the server library does not load
inline constexpr HRESULT CO_E_ERRORINDLL = makeHresult(0x800401F9u);  // it loads but lacks DllGetClassObject

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = makeHresult(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = makeHresult(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = makeHresult(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = makeHresult(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = makeHresult(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = makeHresult(0x80020007u);
inline constexpr HRESULT DISP_E_BADVARTYPE = makeHresult(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = makeHresult(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = makeHresult(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = makeHresult(0x8002000Bu);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = makeHresult(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = makeHresult(0x8002000Fu);

inline constexpr HRESULT TYPE_E_INVDATAREAD = makeHresult(0x80028018u);
inline constexpr HRESULT TYPE_E_UNSUPFORMAT = makeHresult(0x80028019u);
inline constexpr HRESULT TYPE_E_REGISTRYACCESS = makeHresult(0x8002801Cu);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = makeHresult(0x8002801Du);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = makeHresult(0x8002802Bu);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = makeHresult(0x80029C4Au);

// ---------------------------------------------------------------- scalars

using DISPID = std::int32_t;
using MEMBERID = std::int32_t;
using HREFTYPE = std::uint32_t;
using LCID = std::uint32_t;
using VARTYPE = std::uint16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// A distinct type rather than a plain short, so that the dispatch tables can
// tell a Boolean from a 16-bit integer by the C++ type of a member's argument.
enum VARIANT_BOOL : std::int16_t
{
    VARIANT_FALSE = 0,
    VARIANT_TRUE = -1
};

constexpr VARIANT_BOOL toVariantBool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// ---------------------------------------------------------------- GUID

struct GUID
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return a == b;
}
constexpr bool IsEqualIID(REFIID a, REFIID b)
{
    return a == b;
}
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b)
{
    return a == b;
}

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

namespace com {

namespace detail {
constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses "{8-4-4-4-12}" (braces optional); false on any other text.
template <typename Char> constexpr bool parseGuidText(const Char* text, std::size_t length, GUID& out)
{
    std::size_t start = 0;
    if (length == 38 && text[0] == '{' && text[37] == '}')
        start = 1;
    else if (length != 36)
        return false;
    const int groups[5] = {8, 4, 4, 4, 12};
    std::uint8_t bytes[16] = {};
    std::size_t pos = start;
    int byteIndex = 0;
    for (int g = 0; g < 5; ++g) {
        if (g > 0) {
            if (text[pos] != '-')
                return false;
            ++pos;
        }
        for (int i = 0; i < groups[g]; i += 2) {
            const auto hi = text[pos], lo = text[pos + 1];
            if (hi > 0x7f || lo > 0x7f)
                return false;
            const int h = hexDigit(static_cast<char>(hi)), l = hexDigit(static_cast<char>(lo));
            if (h < 0 || l < 0)
                return false;
            bytes[byteIndex++] = static_cast<std::uint8_t>(h * 16 + l);
            pos += 2;
        }
    }
    out.Data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                (std::uint32_t(bytes[2]) << 8) | bytes[3];
    out.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    out.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        out.Data4[i] = bytes[8 + i];
    return true;
}
} // namespace detail

// A GUID from its text at compile time: `static constexpr IID iid = com::guid("{...}");`
// A malformed text does not compile.
consteval GUID guid(const char* text)
{
    std::size_t length = 0;
    while (text[length] != 0)
        ++length;
    GUID result;
    if (!detail::parseGuidText(text, length, result))
        throw "malformed GUID text";
    return result;
}

// Upper-case "{8-4-4-4-12}" into a buffer of 39 characters (with the NUL).
template <typename Char> constexpr void formatGuidText(const GUID& g, Char* out)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::uint8_t bytes[16] = {
        static_cast<std::uint8_t>(g.Data1 >> 24), static_cast<std::uint8_t>(g.Data1 >> 16),
        static_cast<std::uint8_t>(g.Data1 >> 8),  static_cast<std::uint8_t>(g.Data1),
        static_cast<std::uint8_t>(g.Data2 >> 8),  static_cast<std::uint8_t>(g.Data2),
        static_cast<std::uint8_t>(g.Data3 >> 8),  static_cast<std::uint8_t>(g.Data3)};
    for (int i = 0; i < 8; ++i)
        bytes[8 + i] = g.Data4[i];
    int pos = 0;
    out[pos++] = '{';
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[pos++] = '-';
        out[pos++] = digits[bytes[i] >> 4];
        out[pos++] = digits[bytes[i] & 15];
    }
    out[pos++] = '}';
    out[pos] = 0;
}

} // namespace com

template <> struct std::hash<GUID>
{
    std::size_t operator()(const GUID& g) const noexcept
    {
        std::uint64_t h = (std::uint64_t(g.Data1) << 32) ^ (std::uint64_t(g.Data2) << 16) ^ g.Data3;
        for (int i = 0; i < 8; ++i)
            h = h * 1099511628211ull ^ g.Data4[i];
        return static_cast<std::size_t>(h);
    }
};

// ---------------------------------------------------------------- strings

// A BSTR points at UTF-16 text preceded by a 4-byte byte length and followed by
// a NUL; a null BSTR is the empty string. Allocate and free only with the Sys*
// functions (bstr.h).
using BSTR = OLECHAR*;

// ---------------------------------------------------------------- variants

enum VARENUM : VARTYPE
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0fff,
};

struct IUnknown;
struct IDispatch;
struct VARIANT;

// The 24-byte variant of 64-bit systems: the type tag, three reserved words and
// a 16-byte payload. Supported types: VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_UI4,
// VT_R8, VT_BOOL, VT_BSTR, VT_DISPATCH, VT_UNKNOWN, VT_ERROR, and VT_BYREF of
// these and of VT_VARIANT.
struct VARIANT
{
    VARTYPE vt;
    std::uint16_t wReserved1;
    std::uint16_t wReserved2;
    std::uint16_t wReserved3;
    union {
        std::int16_t iVal;
        std::int32_t lVal;
        std::uint32_t ulVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        std::int16_t* piVal;
        std::int32_t* plVal;
        std::uint32_t* pulVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
        struct
        {
            void* pvRecord;
            void* pRecInfo;
        } record;
    };
};
static_assert(sizeof(VARIANT) == 24);

using VARIANTARG = VARIANT;

// ---------------------------------------------------------------- late binding

inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr DISPID DISPID_EVALUATE = -5;
inline constexpr MEMBERID MEMBERID_NIL = -1;

inline constexpr std::uint16_t DISPATCH_METHOD = 0x1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 0x2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 0x4;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
inline constexpr LCID LOCALE_NEUTRAL = 0;

// Arguments of IDispatch::Invoke. rgvarg holds the arguments in reverse order
// (the last argument first); the first cNamedArgs of them are named by
// rgdispidNamedArgs.
struct DISPPARAMS
{
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    std::uint32_t cArgs;
    std::uint32_t cNamedArgs;
};

struct EXCEPINFO
{
    std::uint16_t wCode;
    std::uint16_t wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    std::uint32_t dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// ---------------------------------------------------------------- class contexts

inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr std::uint32_t CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr std::uint32_t CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr std::uint32_t CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr std::uint32_t CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr std::uint32_t CLSCTX_SERVER =
    CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr std::uint32_t CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

inline constexpr std::uint32_t COINIT_MULTITHREADED = 0x0;
inline constexpr std::uint32_t COINIT_APARTMENTTHREADED = 0x2;
