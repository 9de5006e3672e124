#pragma once
// GET requests of the Database tab (the URL test and the check whether a URL
// is an HTTP tunnel script). Only http and https addresses are fetched, every
// request has a time-out, and the window never waits in a blocking call: get()
// reports through a callback, getAndWait() runs a local event loop.

#include <QNetworkProxy>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace tavrin {

struct HttpOutcome
{
    bool ok = false;
    int status = 0; // HTTP status; 0 when none came
    QString body;   // the reply as text, trimmed
    QString error;  // why it failed; empty when ok
    bool timedOut = false;
};

class UrlRequester : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{15000};

    explicit UrlRequester(QObject* parent = nullptr);

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setProxy(const QNetworkProxy& proxy);

    // Starts the request; done runs on this object's thread once the reply is
    // in, has failed or has timed out. A URL that is not http or https fails at
    // once (done still runs later, from the event loop).
    void get(const QString& url, std::function<void(const HttpOutcome&)> done);
    // The same request, waited for in a local event loop.
    HttpOutcome getAndWait(const QString& url);
    int running() const { return m_running; }

private:
    QNetworkAccessManager* m_manager;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
    int m_running = 0;
};

} // namespace tavrin
