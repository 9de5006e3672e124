/*
 * Builds the exception, keeping its text twice: as UTF-8 for what() and as QString for message().
 */
#include "dataerror.h"

namespace data {

DataError::DataError(const QString& message, Reason reason, const QString& sqlState, int nativeCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_reason(reason), m_sqlState(sqlState),
      m_nativeCode(nativeCode)
{
}

} // namespace data
