/*
 * Stores a failure's details, with the message held both as UTF-8 for what() and as QString.
 */
#include "formats/formaterror.h"

namespace formats {

FormatError::FormatError(Kind kind, const QString& message, const QString& fileName, int line, int column)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_fileName(fileName),
      m_line(line), m_column(column)
{
}

} // namespace formats
