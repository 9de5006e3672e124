#pragma once
// A small, strict reader for the part of XML the engine's own writer produces: an optional
// declaration naming version 1.0 and UTF-8 exactly as written, elements and attributes with ASCII
// names, attribute values with the five predefined entities and character references, text and
// comments. It reads the whole of a large project file in a fraction of the time of the general
// XML reader, and it is only ever tried first: at anything it does not fully handle (a DOCTYPE,
// CDATA, a processing instruction, a byte-order mark, another declaration, a name with a colon or
// outside ASCII or starting with "xml", a tab or line break written as such inside a value, which
// XML turns into a space) or anything malformed it declines, and the caller reads the file again
// with the general reader, whose answer (and error message) then stands. So it must never take a
// document the general reader refuses, nor read one differently; it gives no messages of its own.
//
// The calls follow QXmlStreamReader's: readNextStartElement() moves to the next child element or
// returns false at the end of the current one (or when declining); names and values stay valid
// until the next call.

#include <QByteArray>
#include <QStringView>

#include <utility>
#include <vector>

namespace qelvo {

class QuickXmlReader
{
public:
    explicit QuickXmlReader(const QByteArray& data);

    bool readNextStartElement();
    // After the root element ended: only blanks and comments may follow.
    bool readToEnd();
    bool declined() const { return m_declined; }

    QStringView name() const { return view(m_name); }
    qsizetype attributeCount() const { return qsizetype(m_attributes.size()); }
    QStringView attributeName(qsizetype i) const { return view(m_attributes[std::size_t(i)].name); }
    QStringView attributeValue(qsizetype i) const { return view(m_attributes[std::size_t(i)].value); }

private:
    struct Span
    {
        qsizetype offset = 0;
        qsizetype size = 0;
    };
    struct Attribute
    {
        Span name;
        Span value;
    };

    QStringView view(Span span) const { return QStringView(m_text.data() + span.offset, span.size); }
    bool decline();
    bool readDeclaration();
    // Skips blanks, comments and (inside the root) text up to the next '<' that is not a comment.
    bool skipToMarkup();
    bool readComment();
    bool readName(Span* span);
    bool readStartTag();
    bool readEndTag();
    bool readValue(char quote, Span* span);
    // A reference from '&' to its ';'; with out, its character is written there and out moves on.
    bool readReference(char16_t** out);
    char16_t* reserve(qsizetype size);

    const char* m_p;
    const char* m_end;
    bool m_declined = false;
    bool m_started = false;
    bool m_rootEnded = false;
    bool m_emptyPending = false;  // the element just read was <x/>: its end comes next
    std::vector<char16_t> m_text; // the current element's name, attribute names and values
    qsizetype m_used = 0;         // of m_text
    Span m_name;
    std::vector<Attribute> m_attributes;
    std::vector<std::pair<const char*, qsizetype>> m_open; // names of the open elements, innermost last
};

} // namespace qelvo
