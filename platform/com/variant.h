#pragma once
// VARIANT handling and a small owner for one VARIANT.

#include "bstr.h"
#include "comtypes.h"

#include <QString>

#include <utility>

PLATFORM_EXPORT void VariantInit(VARIANT* value);
// Frees what the variant owns (string, interface reference) and leaves it VT_EMPTY.
// By-reference variants own nothing.
PLATFORM_EXPORT HRESULT VariantClear(VARIANT* value);
// Clears `target`, then copies `source` into it: strings are duplicated and
// interface references taken. A by-reference source is copied as a reference.
PLATFORM_EXPORT HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// Like VariantCopy, but copies the value a by-reference source points at.
PLATFORM_EXPORT HRESULT VariantCopyInd(VARIANT* target, const VARIANT* source);

inline constexpr std::uint16_t VARIANT_NOVALUEPROP = 0x1;
inline constexpr std::uint16_t VARIANT_ALPHABOOL = 0x2;

// Converts `source` (by reference or not) to `type` into `target`; `target` may
// be `source`. Conversions: between VT_EMPTY, VT_I2, VT_I4, VT_UI4, VT_R8,
// VT_BOOL and VT_BSTR, and among VT_DISPATCH and VT_UNKNOWN (through
// QueryInterface). Text reads as a number or as "True"/"False" (any case) and
// Booleans are written as "True"/"False". VT_NULL converts only to itself and
// VT_EMPTY. Results: DISP_E_TYPEMISMATCH for text that does not convert or
// unsupported types, DISP_E_OVERFLOW for a number out of the target's range;
// `target` is left unchanged on failure.
PLATFORM_EXPORT HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, std::uint16_t flags,
                                          VARTYPE type);

namespace com {

// The name of a variant type for messages ("VT_BSTR", "VT_BYREF|VT_I4").
PLATFORM_EXPORT QString variantTypeName(VARTYPE type);

// Owns one VARIANT and clears it. Same size and layout as VARIANT, so an array
// of Variant can stand for an array of VARIANT (DISPPARAMS::rgvarg).
class PLATFORM_EXPORT Variant
{
public:
    Variant() noexcept { VariantInit(&m_value); }
    Variant(const QString& text);
    Variant(const char* text);
    Variant(std::int32_t number) noexcept;
    Variant(VARIANT_BOOL flag) noexcept;
    Variant(bool flag) noexcept;
    Variant(double number) noexcept;
    // Takes a new reference; a null pointer gives a null VT_DISPATCH.
    Variant(IDispatch* object) noexcept;
    Variant(IUnknown* object) noexcept;
    Variant(const VARIANT& other);
    Variant(const Variant& other) : Variant(other.m_value) {}
    Variant(Variant&& other) noexcept : m_value(other.m_value) { VariantInit(&other.m_value); }
    Variant& operator=(Variant other) noexcept
    {
        std::swap(m_value, other.m_value);
        return *this;
    }
    ~Variant() { VariantClear(&m_value); }

    // VT_ERROR with DISP_E_PARAMNOTFOUND: an optional argument left out.
    static Variant missing() noexcept;
    static Variant null() noexcept;
    static Variant error(SCODE code) noexcept;
    static Variant int16(std::int16_t number) noexcept;
    static Variant uint32(std::uint32_t number) noexcept;
    // Takes over a VARIANT the caller owned; the source is left VT_EMPTY.
    static Variant adopt(VARIANT& value) noexcept;
    // A by-reference variant pointing at `value` (VT_BYREF|VT_VARIANT).
    static Variant reference(VARIANT* value) noexcept;

    VARTYPE type() const { return m_value.vt; }
    bool isEmpty() const { return m_value.vt == VT_EMPTY; }
    bool isMissing() const { return m_value.vt == VT_ERROR && m_value.scode == DISP_E_PARAMNOTFOUND; }

    const VARIANT& get() const { return m_value; }
    VARIANT& get() { return m_value; }
    VARIANT* ptr() { return &m_value; }
    const VARIANT* ptr() const { return &m_value; }
    // Clears and gives the address for an out parameter.
    VARIANT* out()
    {
        VariantClear(&m_value);
        return &m_value;
    }
    // Hands the value to the caller, leaving this VT_EMPTY.
    VARIANT release() noexcept
    {
        VARIANT result = m_value;
        VariantInit(&m_value);
        return result;
    }
    // Copies the value into a caller's VARIANT (which is cleared first).
    HRESULT copyTo(VARIANT* target) const { return VariantCopy(target, &m_value); }

    // Conversions through VariantChangeType; they throw com::ComError when the
    // value does not convert.
    QString toQString() const;
    std::int32_t toInt() const;
    bool toBool() const;
    double toDouble() const;
    // The interface pointer held (not a new reference), null for other types.
    IDispatch* dispatch() const;
    IUnknown* unknown() const;

    friend bool operator==(const Variant& a, const Variant& b);

private:
    VARIANT m_value;
};

} // namespace com

static_assert(sizeof(com::Variant) == sizeof(VARIANT));
