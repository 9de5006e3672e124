#pragma once
// One synchronous HTTP request of the remote schema script, over Qt Network:
// the request runs in a local event loop on the calling thread (user input is
// held back meanwhile), with a time-out and with the server's certificate
// always verified (a certificate error fails the request; nothing ever
// ignores one). Only http and https URLs are fetched.
//
//   const orlenta::HttpResponse response = orlenta::HttpRequester().send(request);
//   if (!response.ok) error = response.error; // no password, no query string
//
// The HTTP status is not looked at: the body of any response is the reply
// (a web server's error page tells what went wrong). Failures without a
// response (refused, unknown host, time-out, TLS) give the error text, passed
// through scrubMessage so that neither the URL's query nor its user and
// password show. Needs a Qt application object on the calling thread's process.

#include "schemareader/core/remoteprotocol.h"

#include <QString>

namespace orlenta {

struct HttpResponse
{
    bool ok = false; // a response arrived (whatever its status)
    QString text;    // the decoded body, blanks and control characters trimmed from both ends
    int status = 0;  // the HTTP status, for logs and tests only
    QString error;   // when not ok
};

class HttpRequester
{
public:
    static constexpr int defaultTimeoutMilliseconds = 30000;

    // timeoutMilliseconds: how long the transfer may stall (no byte sent or
    // received, including while connecting) before the request fails.
    explicit HttpRequester(int timeoutMilliseconds = defaultTimeoutMilliseconds);

    HttpResponse send(const RemoteRequest& request) const;

    int timeoutMilliseconds() const { return m_timeoutMilliseconds; }

private:
    int m_timeoutMilliseconds;
};

} // namespace orlenta
