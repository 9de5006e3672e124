#pragma once
// Conversions between property values, texts and the variants handed through GetV/SetV.
//
// Variant semantics (as the dual interfaces carry them): a Boolean property reads back as a bool
// variant (VARIANT_BOOL, where true is -1), an Integer as int, an Int64 as qlonglong, a String as
// QString; a property that is not set reads as an invalid (empty) variant. When set by name, a
// Boolean accepts a bool, any number (0 is false, anything else true, so -1 is true) and the texts
// "True"/"False" in any case or an integer text; an Integer accepts numbers, a bool (-1/0) and an
// integer text. An empty text or an empty variant clears a Boolean or Integer property.

#include "propertycatalogue.h"

#include <QVariant>

#include <optional>

namespace qelvo {

inline constexpr int variantTrue = -1; // VARIANT_BOOL true
inline constexpr int variantFalse = 0;

// "True"/"False" in any case, or an integer (0 is false); anything else gives no value.
std::optional<bool> textToBool(QStringView text);
inline QString boolToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<PropValue> valueFromVariant(PropType type, const QVariant& value);
// Strict reading of a project file attribute; no value when the text does not suit the type.
std::optional<PropValue> valueFromText(PropType type, QStringView text);

QString valueToText(const PropValue& value);
QVariant valueToVariant(PropType type, const PropValue& value);

bool valueIsSet(const PropValue& value);

} // namespace qelvo
