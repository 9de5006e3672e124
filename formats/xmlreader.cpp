/*
 * Turns bytes or text into a DOM document and gives the loaders a tolerant, read-only view of it.
 * Both entry points end in parse(), which runs a separate check before the DOM is built.
 * ElementReader::root() then tests the root's name, and the readers derived from it carry the
 * source name along, so an error deep in the tree can still name the file. Missing parts read as
 * empty, whereas child elements inside a text element throw.
 */
#include "formats/xmlreader.h"

#include "formats/formaterror.h"
#include "platform/xmlcheck.h"

#include <QFile>
#include <QFileInfo>

namespace formats {

namespace {

QString quotedSource(const QString& sourceName)
{
    return sourceName.isEmpty() ? QStringLiteral("The document") : QStringLiteral("\"%1\"").arg(sourceName);
}

// Bytes are decoded by the parser (declaration, byte-order mark); text that is
// already a QString is taken as it is, whatever encoding its declaration names.
// No document of the program nests anywhere near this deep.
constexpr int maximumDepth = 256;

// Content is a QByteArray or a QString, and its type picks the overloads of both the check and
// setContent().
template <typename Content> QDomDocument parse(const Content& content, const QString& sourceName)
{
    // Must come first, because setContent() builds the whole tree in memory; a document refused
    // here never gets that far.
    if (const auto problem = platform::checkXmlDocument(content, maximumDepth)) {
        throw FormatError(
            FormatError::Kind::Malformed,
            QStringLiteral("%1 is not a document the program reads (line %2, column %3): it %4.")
                .arg(quotedSource(sourceName))
                .arg(problem->line)
                .arg(problem->column)
                .arg(problem->message),
            sourceName, int(problem->line), int(problem->column));
    }
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // The false turns namespace processing off. Names keep their prefix as written, so "x:theme"
    // does not match "theme".
    if (!document.setContent(content, false, &message, &line, &column)) {
        throw FormatError(FormatError::Kind::Malformed,
                          QStringLiteral("%1 is not well-formed XML (line %2, column %3): %4")
                              .arg(quotedSource(sourceName))
                              .arg(line)
                              .arg(column)
                              .arg(message),
                          sourceName, line, column);
    }
    return document;
}

} // namespace

QDomDocument openXmlFile(const QString& fileName)
{
    QFile file(fileName);
    // A folder fails this test too and is reported as not found.
    if (!QFileInfo(fileName).isFile()) {
        throw FormatError(FormatError::Kind::Unreadable,
                          QStringLiteral("File \"%1\" not found.").arg(fileName), fileName);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw FormatError(FormatError::Kind::Unreadable,
                          QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString()),
                          fileName);
    }
    const QByteArray bytes = file.readAll();
    // readAll() has no way to report a failure itself. Without this test, a file cut short by a
    // read error would go on to the parser and could be blamed for malformed XML.
    if (file.error() != QFileDevice::NoError) {
        throw FormatError(FormatError::Kind::Unreadable,
                          QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString()),
                          fileName);
    }
    return parse(bytes, fileName);
}

QDomDocument parseXmlText(const QString& text, const QString& sourceName)
{
    return parse(text, sourceName);
}

// Copies the handle, not the element: QDomElement shares its node, so copies of a reader look at
// the same tree.
ElementReader::ElementReader(const QDomElement& element, const QString& sourceName)
    : m_element(element), m_sourceName(sourceName)
{
}

ElementReader ElementReader::root(const QDomDocument& document, const QString& rootName,
                                  const QString& sourceName)
{
    const QDomElement element = document.documentElement();
    if (element.isNull()) {
        throw FormatError(FormatError::Kind::WrongRoot,
                          QStringLiteral("%1 has no root element; \"%2\" is expected.")
                              .arg(quotedSource(sourceName), rootName),
                          sourceName);
    }
    if (element.tagName() != rootName) {
        // Qt gives -1 as the position of a node that setContent() did not create; the error then
        // carries 0, as line() does.
        throw FormatError(FormatError::Kind::WrongRoot,
                          QStringLiteral("%1 has the root element \"%2\" where \"%3\" is expected.")
                              .arg(quotedSource(sourceName), element.tagName(), rootName),
                          sourceName, element.lineNumber() > 0 ? element.lineNumber() : 0,
                          element.columnNumber() > 0 ? element.columnNumber() : 0);
    }
    return ElementReader(element, sourceName);
}

bool ElementReader::hasAttribute(const QString& name) const
{
    return !m_element.isNull() && m_element.hasAttribute(name);
}

QString ElementReader::text(const QString& attribute) const
{
    // QDomElement::attribute() only looks; the document stays as it was.
    return m_element.isNull() ? QString() : m_element.attribute(attribute);
}

std::optional<QString> ElementReader::optionalText(const QString& attribute) const
{
    if (!hasAttribute(attribute))
        return std::nullopt;
    // Needs no null test of its own, since hasAttribute() is already false for a missing element.
    // With min="" the result is a present, empty string; without "min" it is nullopt.
    return m_element.attribute(attribute);
}

// Passes on the raw optional text along with element, attribute, source and line, so the place is
// still known when the number is asked for later.
NumberAttribute ElementReader::number(const QString& attribute) const
{
    return NumberAttribute(m_element.tagName(), attribute, optionalText(attribute), m_sourceName, line());
}

QString ElementReader::ownText() const
{
    QString result;
    // A missing element has no first child, so the loop does not run and the result is "". As an
    // example, a<!-- x -->b gives "ab", while a<b/>c throws at the inner element even though text
    // was already collected.
    for (QDomNode node = m_element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement()) {
            QString message = QStringLiteral("Element \"%1\"").arg(m_element.tagName());
            if (line() > 0)
                message += QStringLiteral(" (line %1)").arg(line());
            if (!m_sourceName.isEmpty())
                message += QStringLiteral(" in \"%1\"").arg(m_sourceName);
            message += QStringLiteral(" holds the element \"%1\" and cannot be read as text.")
                           .arg(node.toElement().tagName());
            throw FormatError(FormatError::Kind::NotText, message, m_sourceName, line(),
                              m_element.columnNumber() > 0 ? m_element.columnNumber() : 0);
        }
        // Comments and processing instructions are not part of the value.
        if (node.isText() || node.isCDATASection())
            result += node.nodeValue();
    }
    return result;
}

QString ElementReader::childText(const QString& tag) const
{
    // Further children of the same name are ignored, and "" can mean either a missing or an empty
    // element.
    return child(tag).ownText();
}

ElementReader ElementReader::child(const QString& tag) const
{
    if (m_element.isNull())
        return ElementReader(QDomElement(), m_sourceName);
    // When nothing matches, firstChildElement() returns a null element, so the caller gets an
    // empty reader and can chain further calls.
    return ElementReader(m_element.firstChildElement(tag), m_sourceName);
}

QList<ElementReader> ElementReader::children(const QString& tag) const
{
    QList<ElementReader> result;
    if (m_element.isNull())
        return result;
    // Stays on one level: elements with other names are skipped, and a matching element nested
    // deeper is not found.
    for (QDomElement element = m_element.firstChildElement(tag); !element.isNull();
         element = element.nextSiblingElement(tag))
        result.append(ElementReader(element, m_sourceName));
    return result;
}

} // namespace formats
