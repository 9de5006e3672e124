#pragma once

#include "formats/formats_export.h"

#include <QString>

#include <stdexcept>

namespace formats {

// The one failure of every reader and writer of the program's documents. Callers
// that scan folders catch it and skip the file; everyone else shows message().
class FORMATS_EXPORT FormatError : public std::runtime_error
{
public:
    enum class Kind
    {
        Unreadable,   // the file is missing or cannot be opened
        Malformed,    // the text is not well-formed XML (line and column known)
        WrongRoot,    // the document element has another name than the format's root
        MissingValue, // a number that is read is missing or empty
        BadValue,     // a number that is read does not convert
        NotText,      // an element read as text holds child elements
        Unwritable,   // a document could not be saved
    };

    FormatError(Kind kind, const QString& message, const QString& fileName = {}, int line = 0,
                int column = 0);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // The file (or, for documents given as text, the caller's name for them); may be empty.
    QString fileName() const { return m_fileName; }
    // 1-based position; 0 when not known.
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    Kind m_kind;
    QString m_message;
    QString m_fileName;
    int m_line;
    int m_column;
};

} // namespace formats
