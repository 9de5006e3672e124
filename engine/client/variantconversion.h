#pragma once
// VARIANT <-> QVariant as the engine's interfaces carry values, shared by the engine's server side
// and its clients:
// - empty, null and a left-out optional argument are "no value" (an invalid QVariant);
// - Booleans are VT_BOOL (true is -1); whole numbers that fit are VT_I4, larger ones VT_R8;
//   texts VT_BSTR (kept exactly, line breaks and all);
// - an object is never a value.

#include "platform/com/runtime.h"
#include "platform/com/variant.h"

#include <QVariant>

#include <cmath>
#include <limits>

namespace qelvo20 {

inline com::Variant toComVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return com::Variant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return com::Variant(std::int32_t(value.toInt()));
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool fits = false;
        const qlonglong number = value.toLongLong(&fits);
        if (fits && number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max())
            return com::Variant(std::int32_t(number));
        return com::Variant(value.toDouble());
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return com::Variant(value.toDouble());
    case QMetaType::QString:
        return com::Variant(value.toString());
    default:
        return com::Variant(value.toString());
    }
}

// Throws com::ComError (DISP_E_TYPEMISMATCH) for an object or a type the engine does not take.
inline QVariant fromComVariant(const VARIANT& value)
{
    if (value.vt & VT_BYREF) {
        com::Variant direct;
        com::check(VariantCopyInd(direct.ptr(), &value));
        return fromComVariant(direct.get());
    }
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_ERROR:
        return {};
    case VT_BOOL:
        return QVariant(value.boolVal != VARIANT_FALSE);
    case VT_I2:
        return QVariant(int(value.iVal));
    case VT_I4:
        return QVariant(int(value.lVal));
    case VT_UI4:
        return QVariant(qlonglong(value.ulVal));
    case VT_R8:
        return QVariant(value.dblVal);
    case VT_BSTR:
        return QVariant(com::toQString(value.bstrVal));
    default:
        throw com::ComError(DISP_E_TYPEMISMATCH,
                            QStringLiteral("A value of type %1 cannot be handed to the project engine.")
                                .arg(com::variantTypeName(value.vt)));
    }
}

// A text as a client receives it through the interfaces (a BSTR read back): the same characters, and
// never a null string.
inline QString carriedText(const QString& text)
{
    return text.isEmpty() ? QString(0, Qt::Uninitialized) : text;
}

// A value as a client receives it through the interfaces, fromComVariant(toComVariant(value)), without
// making the VARIANT; for the engine's bulk reads, which must give what one GetV after another gives.
inline QVariant carriedValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
        return value;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(int(std::int32_t(value.toInt())));
    case QMetaType::LongLong: {
        const qlonglong number = *static_cast<const qlonglong*>(value.constData());
        if (number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max())
            return QVariant(int(number));
        return QVariant(double(number));
    }
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool fits = false;
        const qlonglong number = value.toLongLong(&fits);
        if (fits && number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max())
            return QVariant(int(number));
        return QVariant(value.toDouble());
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(value.constData());
        return text.isEmpty() ? QVariant(carriedText(text)) : value;
    }
    default:
        return QVariant(carriedText(value.toString()));
    }
}

// A collection key: a whole number is a position, a text a name; anything else finds nothing.
inline QVariant keyFromComVariant(const VARIANT& value)
{
    const QVariant key = fromComVariant(value);
    if (key.typeId() == QMetaType::Double) {
        const double number = key.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 2147483648.0)
            return QVariant(int(number));
        return {};
    }
    if (key.typeId() == QMetaType::Bool)
        return {};
    return key;
}

} // namespace qelvo20
