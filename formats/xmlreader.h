#pragma once

#include "formats/formats_export.h"
#include "formats/numberattribute.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

#include <optional>

namespace formats {

// Opens a file as an XML document. Fails with FormatError: Unreadable when the
// file is missing or cannot be read, Malformed (with line and column) when its
// text is not well-formed XML.
FORMATS_EXPORT QDomDocument openXmlFile(const QString& fileName);

// The same for a document given as text; sourceName only labels the messages.
FORMATS_EXPORT QDomDocument parseXmlText(const QString& text, const QString& sourceName = {});

// Read-only view of one element that applies the documents' reading rules:
// names match exactly (letter case included), a missing string reads as "",
// numbers convert only when asked for, a text element must hold no elements,
// and repeated children come back in document order. Reading never changes the
// document. A reader over a missing element reads as empty throughout, so
// missing structured children need no special case in the loaders.
class FORMATS_EXPORT ElementReader
{
public:
    ElementReader() = default;
    ElementReader(const QDomElement& element, const QString& sourceName);

    // The document element when it is named rootName; fails with WrongRoot
    // otherwise (a document without any element included).
    static ElementReader root(const QDomDocument& document, const QString& rootName,
                              const QString& sourceName);

    bool exists() const { return !m_element.isNull(); }
    QString tagName() const { return m_element.tagName(); }
    int line() const { return m_element.lineNumber() > 0 ? m_element.lineNumber() : 0; }
    QString sourceName() const { return m_sourceName; }

    bool hasAttribute(const QString& name) const;
    QString text(const QString& attribute) const;
    std::optional<QString> optionalText(const QString& attribute) const;
    NumberAttribute number(const QString& attribute) const;

    // The element's own text (its text and CDATA children joined); "" for an
    // empty element; fails with NotText when it holds child elements.
    QString ownText() const;
    // ownText() of the first child element named tag; "" when there is none.
    QString childText(const QString& tag) const;

    ElementReader child(const QString& tag) const;
    QList<ElementReader> children(const QString& tag) const;

private:
    QDomElement m_element;
    QString m_sourceName;
};

} // namespace formats
