/*
 * Keeps a numeric attribute as text with its origin and converts it only on request. The
 * conversions go through trimmedText, which rejects missing and empty values, and report failures
 * through fail, which builds the message and throws.
 */
#include "formats/numberattribute.h"

#include "formats/formaterror.h"

#include <cmath>

namespace formats {

NumberAttribute::NumberAttribute(const QString& element, const QString& attribute,
                                 std::optional<QString> text, const QString& sourceName, int line)
    : m_element(element), m_attribute(attribute), m_text(std::move(text)), m_sourceName(sourceName),
      m_line(line)
{
}

void NumberAttribute::fail(const QString& problem, bool missing) const
{
    QString where = QStringLiteral("Attribute \"%1\" of element \"%2\"").arg(m_attribute, m_element);
    if (m_line > 0)
        where += QStringLiteral(" (line %1)").arg(m_line);
    if (!m_sourceName.isEmpty())
        where += QStringLiteral(" in \"%1\"").arg(m_sourceName);
    throw FormatError(missing ? FormatError::Kind::MissingValue : FormatError::Kind::BadValue,
                      where + QLatin1Char(' ') + problem, m_sourceName, m_line);
}

QString NumberAttribute::trimmedText() const
{
    if (!m_text)
        fail(QStringLiteral("is missing."), true);
    QString trimmed = m_text->trimmed();
    // White space alone counts as empty and is reported as MissingValue, not BadValue.
    if (trimmed.isEmpty())
        fail(QStringLiteral("is empty."), true);
    return trimmed;
}

int NumberAttribute::toInt() const
{
    const QString text = trimmedText();
    bool ok = false;
    // Base 10 is fixed, so "010" is ten and "0x10" fails. So does 2147483648, which exceeds int.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        fail(QStringLiteral("holds \"%1\", which is not a whole number.").arg(*m_text), false);
    return value;
}

double NumberAttribute::toDouble() const
{
    const QString text = trimmedText();
    bool ok = false;
    // Documents are written with "." whatever the user's locale.
    const double value = text.toDouble(&ok);
    // The conversion accepts "inf" and "nan", so the finite check is what refuses them.
    if (!ok || !std::isfinite(value))
        fail(QStringLiteral("holds \"%1\", which is not a number.").arg(*m_text), false);
    return value;
}

std::optional<int> NumberAttribute::optionalInt() const
{
    // Only a missing attribute gives nullopt; one that is present but empty goes on to toInt and
    // throws.
    if (!m_text)
        return std::nullopt;
    return toInt();
}

std::optional<double> NumberAttribute::optionalDouble() const
{
    if (!m_text)
        return std::nullopt;
    return toDouble();
}

} // namespace formats
