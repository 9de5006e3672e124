#pragma once

#include "formats/formats_export.h"

#include <QString>

#include <optional>

namespace formats {

// A numeric attribute as it stands in the document. Conversion waits until a
// reader asks for the number, so a document whose optional bounds are left out
// (or malformed where nobody reads them) still loads; asking for a number that is
// missing, empty or not a number fails with an error naming attribute and element.
class FORMATS_EXPORT NumberAttribute
{
public:
    NumberAttribute() = default;
    NumberAttribute(const QString& element, const QString& attribute, std::optional<QString> text,
                    const QString& sourceName, int line);

    bool isPresent() const { return m_text.has_value(); }
    // The attribute's text as written; nullopt when the attribute is missing.
    const std::optional<QString>& text() const { return m_text; }

    // Fail when the attribute is missing, empty or not a number of that kind.
    int toInt() const;
    double toDouble() const;

    // For bounds that apply only when present: nullopt when missing; a present
    // value must convert.
    std::optional<int> optionalInt() const;
    std::optional<double> optionalDouble() const;

private:
    [[noreturn]] void fail(const QString& problem, bool missing) const;
    QString trimmedText() const;

    QString m_element;
    QString m_attribute;
    std::optional<QString> m_text;
    QString m_sourceName;
    int m_line = 0;
};

} // namespace formats
