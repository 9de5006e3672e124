/*
 * Checks an XML document before it is parsed: it looks for NUL characters first and then for
 * elements nested too deep, and reports the first problem with its line and column. Bytes marked
 * as UTF-16 or UTF-32 are decoded and checked as text, other bytes are checked directly.
 */
#include "xmlcheck.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace platform {

namespace {

template <typename Text> XmlProblem problemAt(const Text& text, qsizetype position, const QString& message)
{
    XmlProblem problem{message, 1, 1};
    for (qsizetype i = 0; i < position; ++i) {
        if (text[i] == '\n') {
            ++problem.line;
            problem.column = 1;
        } else {
            ++problem.column;
        }
    }
    return problem;
}

QString nulMessage()
{
    return QStringLiteral("holds a NUL character");
}

// Counts the nesting with the streaming reader, which keeps its own stack; syntax errors are left to
// the parser that reads the document afterwards.
template <typename Content> std::optional<XmlProblem> checkDepth(const Content& content, int maximumDepth)
{
    QXmlStreamReader reader(content);
    int depth = 0;
    // A syntax error also ends the loop, and then counts as no problem. With a limit of 2, the
    // third nested start tag is reported.
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > maximumDepth)
                return XmlProblem{QStringLiteral("nests elements more than %1 deep").arg(maximumDepth),
                                  reader.lineNumber(), reader.columnNumber()};
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return std::nullopt;
}

// The UTF-32 little-endian mark begins with FF FE and is covered by the first test. The last
// pattern needs its explicit length because it starts with zero bytes, where a C string would end.
bool hasWideByteOrderMark(const QByteArray& content)
{
    return content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF") ||
           content.startsWith(QByteArray("\x00\x00\xFE\xFF", 4));
}

} // namespace

std::optional<XmlProblem> checkXmlDocument(const QByteArray& content, int maximumDepth)
{
    // Must precede the NUL search, since plain letters in these encodings contain zero bytes.
    if (hasWideByteOrderMark(content)) {
        if (const auto encoding = QStringConverter::encodingForData(content)) {
            QStringDecoder decoder(*encoding);
            return checkXmlDocument(QString(decoder.decode(content)), maximumDepth);
        }
    }
    const qsizetype nul = content.indexOf('\0');
    if (nul >= 0)
        return problemAt(content, nul, nulMessage());
    return checkDepth(content, maximumDepth);
}

std::optional<XmlProblem> checkXmlDocument(const QString& content, int maximumDepth)
{
    const qsizetype nul = content.indexOf(QChar(0));
    if (nul >= 0)
        return problemAt(content, nul, nulMessage());
    return checkDepth(content, maximumDepth);
}

} // namespace platform
