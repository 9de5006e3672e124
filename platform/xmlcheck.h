#pragma once
// What the Qt XML parsers let through and the program's readers must refuse: a NUL character (XML
// never allows one, and Qt silently cuts a name at it, so an attribute vanishes or changes name), and
// elements nested deeper than any real document (the DOM parser takes time growing with the square of
// the depth, and recursive readers run out of stack).

#include "platform_export.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

struct XmlProblem
{
    QString message; // "holds a NUL character", "nests elements more than N deep"
    qint64 line = 0;
    qint64 column = 0;
};

// Looks at the document before it is parsed; none when it may be given to a parser. Bytes in
// UTF-16 or UTF-32 (by their byte-order mark) are decoded first; other bytes are taken as UTF-8.
PLATFORM_EXPORT std::optional<XmlProblem> checkXmlDocument(const QByteArray& content, int maximumDepth);
PLATFORM_EXPORT std::optional<XmlProblem> checkXmlDocument(const QString& content, int maximumDepth);

} // namespace platform
