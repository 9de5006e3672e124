/*
 * Implements the life cycle, copying and conversion of VARIANT values, and the owning wrapper
 * built on them. Reads of a by-reference source go through dereference, which yields a borrowed
 * view; copyValue then turns a view into an owned value. VariantChangeType picks a conversion by
 * the pair of types and sends numbers, Booleans and text through the intermediate Number. Results
 * are built aside and the target is cleared last, so a failure leaves it as it was. The wrapper's
 * conversions call VariantChangeType and turn its error codes into ComError exceptions.
 */
#include "variant.h"

#include "interfaces.h"
#include "runtime.h"

#include <cmath>
#include <cstring>
#include <limits>

void VariantInit(VARIANT* value)
{
    if (!value)
        return;
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    // A by-reference variant only borrows its pointer, so nothing is freed and the reset below is
    // enough.
    if (!(value->vt & VT_BYREF)) {
        switch (value->vt) {
        case VT_BSTR:
            SysFreeString(value->bstrVal);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            // Both interface types share this branch because IDispatch derives from IUnknown and
            // the pointers occupy the same storage.
            if (value->punkVal)
                value->punkVal->Release();
            break;
        case VT_EMPTY:
        case VT_NULL:
        case VT_I2:
        case VT_I4:
        case VT_UI4:
        case VT_R8:
        case VT_BOOL:
        case VT_ERROR:
            break;
        default:
            // Nothing this runtime makes; what it might own cannot be freed here.
            hr = DISP_E_BADVARTYPE;
        }
    }
    // The reset also happens for an unknown type, so the variant ends up VT_EMPTY even when an
    // error is returned. A second clear then finds nothing to release.
    VariantInit(value);
    return hr;
}

namespace {

// A deep copy of a variant that is not by reference; E_OUTOFMEMORY when a string cannot be copied.
HRESULT copyValue(VARIANT* target, const VARIANT& source)
{
    // Starts as a bitwise copy, which is complete for plain numbers and for references; the
    // branches below give strings and interfaces their own ownership.
    VARIANT copy = source;
    if (!(source.vt & VT_BYREF)) {
        if (source.vt == VT_BSTR && source.bstrVal) {
            // The length is passed explicitly so that a string with embedded null characters is
            // copied whole. A null string skips this branch and stays null, which keeps it apart
            // from a failed allocation.
            copy.bstrVal = SysAllocStringLen(source.bstrVal, SysStringLen(source.bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((source.vt == VT_DISPATCH || source.vt == VT_UNKNOWN) && source.punkVal) {
            source.punkVal->AddRef();
        }
    }
    // The target is cleared only after the copy holds its own string or reference. If target and
    // source share an object, releasing first could destroy it before AddRef, and an allocation
    // failure above must leave the target intact.
    VariantClear(target);
    *target = copy;
    return S_OK;
}

// The value a by-reference variant points at, as a variant that owns nothing.
HRESULT dereference(const VARIANT& source, VARIANT* view)
{
    VariantInit(view);
    // The view shares the string or interface pointer with the source, without a new reference. It
    // must not be passed to VariantClear, and it is valid only while the source's value lives.
    if (!(source.vt & VT_BYREF)) {
        *view = source;
        return S_OK;
    }
    const VARTYPE base = static_cast<VARTYPE>(source.vt & ~VT_BYREF);
    if (!source.byref)
        return E_INVALIDARG;
    view->vt = base;
    switch (base) {
    case VT_I2:
        view->iVal = *source.piVal;
        break;
    case VT_I4:
        view->lVal = *source.plVal;
        break;
    case VT_UI4:
        view->ulVal = *source.pulVal;
        break;
    case VT_R8:
        view->dblVal = *source.pdblVal;
        break;
    case VT_BOOL:
        view->boolVal = *source.pboolVal;
        break;
    case VT_ERROR:
        view->scode = *source.pscode;
        break;
    case VT_BSTR:
        view->bstrVal = *source.pbstrVal;
        break;
    case VT_DISPATCH:
        view->pdispVal = *source.ppdispVal;
        break;
    case VT_UNKNOWN:
        view->punkVal = *source.ppunkVal;
        break;
    case VT_VARIANT:
        // Only one level of indirection is followed: a reference to a variant that is itself a
        // reference is refused.
        if (source.pvarVal->vt & VT_BYREF)
            return DISP_E_BADVARTYPE;
        *view = *source.pvarVal;
        break;
    default:
        VariantInit(view);
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

// VT_EMPTY can be read as a number but is missing from the targets below, because
// VariantChangeType handles conversion to VT_EMPTY before it asks these two functions.
bool isNumberSource(VARTYPE vt)
{
    return vt == VT_EMPTY || vt == VT_I2 || vt == VT_I4 || vt == VT_UI4 || vt == VT_R8 || vt == VT_BOOL ||
           vt == VT_BSTR;
}

bool isNumberTarget(VARTYPE vt)
{
    return vt == VT_I2 || vt == VT_I4 || vt == VT_UI4 || vt == VT_R8 || vt == VT_BOOL || vt == VT_BSTR;
}

// A number read from a variant: an integer when exact, else a double.
struct Number
{
    // Tells which of the two fields below holds the value; the other one is not to be read.
    bool isInteger = true;
    qint64 integer = 0;
    double real = 0;
    // Matters only when writing text, where a Boolean becomes "True" instead of "-1".
    bool isBool = false;
};

HRESULT readNumber(const VARIANT& v, Number* n)
{
    switch (v.vt) {
    case VT_EMPTY:
        n->integer = 0;
        return S_OK;
    case VT_I2:
        n->integer = v.iVal;
        return S_OK;
    case VT_I4:
        n->integer = v.lVal;
        return S_OK;
    case VT_UI4:
        n->integer = v.ulVal;
        return S_OK;
    case VT_BOOL:
        // True is -1 as a number, so converting it to VT_I4 gives -1, and converting it to VT_UI4
        // fails with an overflow.
        n->integer = v.boolVal != VARIANT_FALSE ? -1 : 0;
        n->isBool = true;
        return S_OK;
    case VT_R8:
        n->isInteger = false;
        n->real = v.dblVal;
        return S_OK;
    case VT_BSTR: {
        // Text is tried as an integer, then as a finite double, then as a Boolean word. "42" gives
        // the integer 42, "1e3" fails the first step and gives the double 1000, and "inf" passes
        // none of them and is a type mismatch.
        const QString text = com::toQString(v.bstrVal).trimmed();
        bool ok = false;
        n->integer = text.toLongLong(&ok);
        if (ok)
            return S_OK;
        n->isInteger = false;
        n->real = text.toDouble(&ok);
        if (ok && std::isfinite(n->real))
            return S_OK;
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            n->isInteger = true;
            n->isBool = true;
            // The text is known to be one of the two words here, so a length of four means "true".
            n->integer = text.size() == 4 ? -1 : 0;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// The number rounded to an integer in [low, high] (half to even, as conversions of automation do).
HRESULT toInteger(const Number& n, qint64 low, qint64 high, qint64* out)
{
    qint64 value = n.integer;
    if (!n.isInteger) {
        // Needed for NaN, which compares false against both bounds and would slip through the
        // range check below.
        if (!std::isfinite(n.real))
            return DISP_E_OVERFLOW;
        // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. Rounding comes before the
        // range check, so for VT_I2 32767.4 fits as 32767 while 32767.5 becomes 32768 and
        // overflows.
        const double rounded = std::nearbyint(n.real);
        // The range must be checked while the value is still a double, since casting one that does
        // not fit in the integer type is undefined.
        if (rounded < double(low) || rounded > double(high))
            return DISP_E_OVERFLOW;
        value = static_cast<qint64>(rounded);
    }
    if (value < low || value > high)
        return DISP_E_OVERFLOW;
    *out = value;
    return S_OK;
}

HRESULT convertNumber(const VARIANT& source, VARTYPE type, VARIANT* out)
{
    Number n;
    HRESULT hr = readNumber(source, &n);
    if (FAILED(hr))
        return hr;
    // Overwrites without freeing, so the caller must pass a variant that owns nothing.
    VariantInit(out);
    qint64 value = 0;
    switch (type) {
    case VT_I2:
        // On overflow toInteger leaves value at 0; that 0 is stored but never handed out, because
        // the failure check after the switch returns before the type is set.
        hr = toInteger(n, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(),
                       &value);
        out->iVal = static_cast<std::int16_t>(value);
        break;
    case VT_I4:
        hr = toInteger(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                       &value);
        out->lVal = static_cast<std::int32_t>(value);
        break;
    case VT_UI4:
        hr = toInteger(n, 0, std::numeric_limits<std::uint32_t>::max(), &value);
        out->ulVal = static_cast<std::uint32_t>(value);
        break;
    case VT_R8:
        out->dblVal = n.isInteger ? double(n.integer) : n.real;
        break;
    case VT_BOOL:
        out->boolVal = toVariantBool(n.isInteger ? n.integer != 0 : n.real != 0.0);
        break;
    case VT_BSTR: {
        // The order of these tests matters: Booleans and VT_EMPTY are also integers in Number, and
        // would otherwise be written as "-1" and "0" instead of "True" and an empty string.
        // Doubles get 15 significant digits, which hides binary noise: 0.1 + 0.2 is written as
        // "0.3".
        QString text;
        if (source.vt == VT_BSTR)
            text = com::toQString(source.bstrVal);
        else if (n.isBool)
            text = n.integer ? QStringLiteral("True") : QStringLiteral("False");
        else if (source.vt == VT_EMPTY)
            text = QString();
        else if (n.isInteger)
            text = QString::number(n.integer);
        else
            text = QString::number(n.real, 'g', 15);
        out->bstrVal =
            SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), std::uint32_t(text.size()));
        if (!out->bstrVal)
            return E_OUTOFMEMORY;
        break;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr))
        return hr;
    // The type is set last, so after any failure the result is still VT_EMPTY and clearing it
    // frees nothing.
    out->vt = type;
    return S_OK;
}

} // namespace

HRESULT VariantCopy(VARIANT* target, const VARIANT* source)
{
    if (!target || !source)
        return E_INVALIDARG;
    // Copying onto itself touches neither the string nor the reference count.
    if (target == source)
        return S_OK;
    return copyValue(target, *source);
}

HRESULT VariantCopyInd(VARIANT* target, const VARIANT* source)
{
    if (!target || !source)
        return E_INVALIDARG;
    VARIANT view;
    const HRESULT hr = dereference(*source, &view);
    if (FAILED(hr))
        return hr;
    // The view may borrow the target's own string or interface, so an owned copy must be finished
    // before the target is cleared.
    if (target == source) {
        VARIANT copy;
        VariantInit(&copy);
        const HRESULT copied = copyValue(&copy, view);
        if (FAILED(copied))
            return copied;
        VariantClear(target);
        *target = copy;
        return S_OK;
    }
    return copyValue(target, view);
}

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, std::uint16_t, VARTYPE type)
{
    if (!target || !source)
        return E_INVALIDARG;
    // A borrowed view, so the early returns need no clean-up; only result owns anything.
    VARIANT view;
    HRESULT hr = dereference(*source, &view);
    if (FAILED(hr))
        return hr;
    VARIANT result;
    VariantInit(&result);
    // The branches are tried in order. An equal type is a deep copy, which is how VT_NULL converts
    // to itself, and any source that can be dereferenced converts to VT_EMPTY by dropping its
    // value.
    if (view.vt == type) {
        hr = copyValue(&result, view);
    } else if (type == VT_EMPTY) {
        hr = S_OK;
    } else if (isNumberSource(view.vt) && isNumberTarget(type)) {
        hr = convertNumber(view, type, &result);
    } else if (type == VT_UNKNOWN && (view.vt == VT_DISPATCH || view.vt == VT_EMPTY)) {
        result.vt = VT_UNKNOWN;
        // An IDispatch pointer is already an IUnknown pointer, so no QueryInterface is needed, but
        // the borrowed view requires a new reference for the result.
        result.punkVal = view.vt == VT_EMPTY ? nullptr : view.pdispVal;
        if (result.punkVal)
            result.punkVal->AddRef();
    } else if (type == VT_DISPATCH && (view.vt == VT_UNKNOWN || view.vt == VT_EMPTY)) {
        result.vt = VT_DISPATCH;
        result.pdispVal = nullptr;
        // A null VT_UNKNOWN skips the query and becomes a null VT_DISPATCH. On success
        // QueryInterface has already added the reference that result owns.
        if (view.vt == VT_UNKNOWN && view.punkVal &&
            FAILED(view.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&result.pdispVal)))) {
            // Drops whatever the failed query left in the pointer, so that the clear below does
            // not call Release on it.
            VariantInit(&result);
            hr = DISP_E_TYPEMISMATCH;
        }
    } else {
        hr = DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // Done only once the result stands on its own, because target may be source or the variant
    // that source refers to.
    VariantClear(target);
    *target = result;
    return S_OK;
}

namespace com {

QString variantTypeName(VARTYPE type)
{
    static const struct
    {
        VARTYPE type;
        const char* name;
    } names[] = {
        {VT_EMPTY, "VT_EMPTY"},     {VT_NULL, "VT_NULL"},
        {VT_I2, "VT_I2"},           {VT_I4, "VT_I4"},
        {VT_R4, "VT_R4"},           {VT_R8, "VT_R8"},
        {VT_CY, "VT_CY"},           {VT_DATE, "VT_DATE"},
        {VT_BSTR, "VT_BSTR"},       {VT_DISPATCH, "VT_DISPATCH"},
        {VT_ERROR, "VT_ERROR"},     {VT_BOOL, "VT_BOOL"},
        {VT_VARIANT, "VT_VARIANT"}, {VT_UNKNOWN, "VT_UNKNOWN"},
        {VT_DECIMAL, "VT_DECIMAL"}, {VT_I1, "VT_I1"},
        {VT_UI1, "VT_UI1"},         {VT_UI2, "VT_UI2"},
        {VT_UI4, "VT_UI4"},         {VT_I8, "VT_I8"},
        {VT_UI8, "VT_UI8"},         {VT_INT, "VT_INT"},
        {VT_UINT, "VT_UINT"},
    };
    // Flags come first, then the base type, so VT_ARRAY combined with VT_UI1 gives
    // "VT_ARRAY|VT_UI1". A base type outside the table is shown as its decimal number.
    QString prefix;
    if (type & VT_ARRAY)
        prefix += QStringLiteral("VT_ARRAY|");
    if (type & VT_BYREF)
        prefix += QStringLiteral("VT_BYREF|");
    const VARTYPE base = type & VT_TYPEMASK;
    for (const auto& entry : names)
        if (entry.type == base)
            return prefix + QLatin1String(entry.name);
    return prefix + QString::number(base);
}

Variant::Variant(const QString& text)
{
    VariantInit(&m_value);
    m_value.bstrVal = toBstr(text);
    m_value.vt = VT_BSTR;
}

Variant::Variant(const char* text) : Variant(QString::fromUtf8(text)) {}

Variant::Variant(std::int32_t number) noexcept
{
    VariantInit(&m_value);
    m_value.vt = VT_I4;
    m_value.lVal = number;
}

Variant::Variant(VARIANT_BOOL flag) noexcept
{
    VariantInit(&m_value);
    m_value.vt = VT_BOOL;
    m_value.boolVal = flag;
}

Variant::Variant(bool flag) noexcept : Variant(toVariantBool(flag)) {}

Variant::Variant(double number) noexcept
{
    VariantInit(&m_value);
    m_value.vt = VT_R8;
    m_value.dblVal = number;
}

Variant::Variant(IDispatch* object) noexcept
{
    VariantInit(&m_value);
    m_value.vt = VT_DISPATCH;
    // The pointer is stored first and then referenced; the destructor's VariantClear gives this
    // reference back.
    m_value.pdispVal = object;
    if (object)
        object->AddRef();
}

Variant::Variant(IUnknown* object) noexcept
{
    VariantInit(&m_value);
    m_value.vt = VT_UNKNOWN;
    m_value.punkVal = object;
    if (object)
        object->AddRef();
}

Variant::Variant(const VARIANT& other)
{
    VariantInit(&m_value);
    // A by-reference source stays a reference here. Both pointers are valid, so running out of
    // memory is the only failure VariantCopy can report.
    const HRESULT hr = VariantCopy(&m_value, &other);
    if (hr == E_OUTOFMEMORY)
        throw std::bad_alloc();
}

Variant Variant::missing() noexcept
{
    return error(DISP_E_PARAMNOTFOUND);
}

Variant Variant::null() noexcept
{
    Variant v;
    v.m_value.vt = VT_NULL;
    return v;
}

Variant Variant::error(SCODE code) noexcept
{
    Variant v;
    v.m_value.vt = VT_ERROR;
    v.m_value.scode = code;
    return v;
}

Variant Variant::int16(std::int16_t number) noexcept
{
    Variant v;
    v.m_value.vt = VT_I2;
    v.m_value.iVal = number;
    return v;
}

Variant Variant::uint32(std::uint32_t number) noexcept
{
    Variant v;
    v.m_value.vt = VT_UI4;
    v.m_value.ulVal = number;
    return v;
}

Variant Variant::adopt(VARIANT& value) noexcept
{
    Variant v;
    // Moves the bits without duplicating the string or adding a reference. The source has to be
    // emptied afterwards, or both variants would free the same value.
    v.m_value = value;
    VariantInit(&value);
    return v;
}

Variant Variant::reference(VARIANT* value) noexcept
{
    Variant v;
    v.m_value.vt = VT_BYREF | VT_VARIANT;
    // Only the address is kept: the variant pointed at must outlive the result, which never clears
    // it.
    v.m_value.pvarVal = value;
    return v;
}

namespace {
Variant converted(const VARIANT& value, VARTYPE type)
{
    Variant result;
    // Converts into a separate variant, so the value passed in is unchanged. The by-value
    // accessors below read from this temporary before it is destroyed at the end of their return
    // statement.
    const HRESULT hr = VariantChangeType(result.ptr(), &value, 0, type);
    if (FAILED(hr))
        throw ComError(hr, QStringLiteral("Cannot convert a value of type %1 to %2")
                               .arg(variantTypeName(value.vt), variantTypeName(type)));
    return result;
}
} // namespace

QString Variant::toQString() const
{
    return com::toQString(converted(m_value, VT_BSTR).get().bstrVal);
}
std::int32_t Variant::toInt() const
{
    return converted(m_value, VT_I4).get().lVal;
}
bool Variant::toBool() const
{
    // Follows the number rules: any nonzero number is true, so the text "2" gives true and "0"
    // gives false.
    return converted(m_value, VT_BOOL).get().boolVal != VARIANT_FALSE;
}
double Variant::toDouble() const
{
    return converted(m_value, VT_R8).get().dblVal;
}

IDispatch* Variant::dispatch() const
{
    // Does not query: an object held as VT_UNKNOWN gives null here, even if it supports IDispatch.
    return m_value.vt == VT_DISPATCH ? m_value.pdispVal : nullptr;
}

IUnknown* Variant::unknown() const
{
    return m_value.vt == VT_UNKNOWN || m_value.vt == VT_DISPATCH ? m_value.punkVal : nullptr;
}

bool operator==(const Variant& a, const Variant& b)
{
    const VARIANT& x = a.m_value;
    const VARIANT& y = b.m_value;
    // No conversion takes place, so a VT_I2 of 1 and a VT_I4 of 1 are different.
    if (x.vt != y.vt)
        return false;
    switch (x.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_I2:
        return x.iVal == y.iVal;
    case VT_I4:
        return x.lVal == y.lVal;
    case VT_UI4:
        return x.ulVal == y.ulVal;
    case VT_R8:
        return x.dblVal == y.dblVal;
    case VT_BOOL:
        // Compares truth rather than bits, so 1 and -1 count as the same Boolean.
        return (x.boolVal != VARIANT_FALSE) == (y.boolVal != VARIANT_FALSE);
    case VT_ERROR:
        return x.scode == y.scode;
    case VT_BSTR:
        // A null string equals an empty one. Equal lengths are established first, so the byte
        // count of x covers both strings, and the literals stand in because memcmp must not be
        // given a null pointer.
        return SysStringLen(x.bstrVal) == SysStringLen(y.bstrVal) &&
               std::memcmp(x.bstrVal ? x.bstrVal : u"", y.bstrVal ? y.bstrVal : u"",
                           SysStringByteLen(x.bstrVal)) == 0;
    default:
        // Interfaces and by-reference values are equal only when they hold the same pointer; what
        // it points at is not compared.
        return x.byref == y.byref;
    }
}

} // namespace com
