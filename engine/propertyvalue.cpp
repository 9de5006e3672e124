/*
 * Converts property values between their held form, texts and QVariants, under the rules of each
 * property type. Both readers return an optional around the value: an empty optional means that
 * the input was refused, while a filled one holding monostate means "not set". The writers take
 * that state back to an empty text or variant.
 */
#include "propertyvalue.h"

#include <cmath>
#include <limits>

namespace qelvo {

namespace {

std::optional<qint64> textToInteger(QStringView text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<qint64> variantToInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? variantTrue : variantFalse;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // A larger number would turn negative in the signed type, so it is refused.
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Whole numbers alone pass: 2.0 becomes 2, 2.5 is refused. The bound lies just under the
        // qint64 limit of about 9.22e18, which keeps the cast below defined.
        if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9.0e18)
            return std::nullopt;
        return qint64(number);
    }
    default:
        return textToInteger(value.toString());
    }
}

bool isNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A text of blanks is not empty here; as a number or Boolean it goes on to be parsed and is
// refused.
bool isEmptyVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

} // namespace

// Any whole number counts as a flag: "0" is false, "-1" is true, while "yes" gives no value.
std::optional<bool> textToBool(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    if (const auto number = textToInteger(trimmed))
        return *number != 0;
    return std::nullopt;
}

std::optional<PropValue> valueFromVariant(PropType type, const QVariant& value)
{
    switch (type) {
    case PropType::String:
        if (!value.isValid() || value.isNull())
            return PropValue(QString());
        if (value.typeId() == QMetaType::Bool)
            return PropValue(boolToText(value.toBool()));
        return PropValue(value.toString());
    case PropType::Boolean:
        if (isEmptyVariant(value))
            return PropValue();
        if (value.typeId() == QMetaType::Bool)
            return PropValue(value.toBool());
        if (isNumeric(value)) {
            // Tested as a double, since a conversion to an integer would make 0.4 a zero and so
            // false.
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
                return PropValue(value.toDouble() != 0.0);
            return PropValue(value.toLongLong() != 0 || value.toULongLong() != 0);
        }
        if (const auto flag = textToBool(value.toString()))
            return PropValue(*flag);
        return std::nullopt;
    case PropType::Integer:
    case PropType::Int64: {
        if (isEmptyVariant(value))
            return PropValue();
        const auto number = variantToInteger(value);
        if (!number)
            return std::nullopt;
        // Both types are held as qint64, so the 32-bit range has to be enforced here: 2147483648
        // is refused for Integer but accepted for Int64.
        if (type == PropType::Integer &&
            (*number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max()))
            return std::nullopt;
        return PropValue(*number);
    }
    }
    return std::nullopt;
}

namespace {

// What QStringView::toLongLong reads from plain digits with an optional minus, without its general
// number parsing; nothing for any other text.
std::optional<qint64> plainInteger(QStringView text)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype size = text.size();
    // Eighteen digits stay below 1e18 and can't overflow the sum below. Longer texts, an empty one
    // and a lone minus are left to the caller's general parser.
    if (size == i || size - i > 18)
        return std::nullopt;
    qint64 number = 0;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // "-42" gives 4, then 4 * 10 + 2 = 42, and the sign is applied at the end.
        number = number * 10 + (c - u'0');
    }
    return text.startsWith(u'-') ? -number : number;
}

} // namespace

std::optional<PropValue> valueFromText(PropType type, QStringView text)
{
    switch (type) {
    case PropType::String:
        return PropValue(text.toString());
    case PropType::Boolean:
        if (text.isEmpty())
            return PropValue();
        // As the writer spells them.
        if (text == u"True")
            return PropValue(true);
        if (text == u"False")
            return PropValue(false);
        if (const auto flag = textToBool(text))
            return PropValue(*flag);
        return std::nullopt;
    case PropType::Integer:
    case PropType::Int64: {
        if (text.isEmpty())
            return PropValue();
        bool ok = false;
        const auto plain = plainInteger(text);
        // The flag ok is written by the general parser alone, so it says nothing when the plain
        // reading succeeded; the test below therefore looks at both.
        const qint64 number = plain ? *plain : text.toLongLong(&ok);
        if (!plain && !ok)
            return std::nullopt;
        if (type == PropType::Integer &&
            (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max()))
            return std::nullopt;
        return PropValue(number);
    }
    }
    return std::nullopt;
}

// A value that is not set gives an empty text, which valueFromText reads back as not set for
// numbers and Booleans.
QString valueToText(const PropValue& value)
{
    if (const auto* flag = std::get_if<bool>(&value))
        return boolToText(*flag);
    if (const auto* number = std::get_if<qint64>(&value))
        return QString::number(*number);
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return {};
}

QVariant valueToVariant(PropType type, const PropValue& value)
{
    if (const auto* flag = std::get_if<bool>(&value))
        return QVariant(*flag);
    if (const auto* number = std::get_if<qint64>(&value)) {
        // The narrowing loses nothing for values from the readers above, which have checked the
        // 32-bit range.
        if (type == PropType::Integer)
            return QVariant(int(*number));
        return QVariant(qlonglong(*number));
    }
    if (const auto* text = std::get_if<QString>(&value))
        return QVariant(*text);
    // An unset String still yields a text variant, whereas the other types yield an invalid one.
    if (type == PropType::String)
        return QVariant(QString());
    return {};
}

// False, 0 and an empty text all count as set.
bool valueIsSet(const PropValue& value)
{
    return !std::holds_alternative<std::monostate>(value);
}

} // namespace qelvo
