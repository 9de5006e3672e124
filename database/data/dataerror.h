#pragma once
// The one exception type of the data layer. Its message is meant for the user's
// eyes: it never carries a password or a connection string with a password in it.

#include "data_export.h"

#include <QString>

#include <stdexcept>

namespace data {

class DATA_EXPORT DataError : public std::runtime_error
{
public:
    enum class Reason
    {
        Failed,          // the server or client library refused the request
        ConnectionLost,  // the link to the server broke during the request
        NotAvailable,    // the kind or feature cannot be served on this system
        InvalidArgument, // a connection setting is malformed (port, provider name...)
        NotOpen          // a statement was sent without an open connection
    };

    explicit DataError(const QString& message, Reason reason = Reason::Failed, const QString& sqlState = {},
                       int nativeCode = 0);

    QString message() const { return m_message; }
    Reason reason() const { return m_reason; }
    // Five-character SQLSTATE where the client reports one (PostgreSQL, ODBC, MariaDB).
    QString sqlState() const { return m_sqlState; }
    // The client library's own error number (MariaDB errno, SQLite result code, ODBC native error).
    int nativeCode() const { return m_nativeCode; }
    bool connectionLost() const { return m_reason == Reason::ConnectionLost; }

private:
    QString m_message;
    Reason m_reason;
    QString m_sqlState;
    int m_nativeCode;
};

} // namespace data
