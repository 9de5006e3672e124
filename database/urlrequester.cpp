/*
 * Fetches a URL asynchronously and hands one HttpOutcome to a callback, for a rejected address as
 * well as for a finished or aborted request. getAndWait() builds on get() and spins a local event
 * loop until that callback has run.
 */
#include "urlrequester.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace tavrin {

UrlRequester::UrlRequester(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

void UrlRequester::setProxy(const QNetworkProxy& proxy)
{
    m_manager->setProxy(proxy);
}

void UrlRequester::get(const QString& url, std::function<void(const HttpOutcome&)> done)
{
    // fromUserInput supplies a scheme for a bare host name, so the scheme is tested on its result
    // and not on the typed text.
    const QUrl address = QUrl::fromUserInput(url.trimmed());
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty()) {
        HttpOutcome outcome;
        outcome.error = tr("\"%1\" is not an http or https address.").arg(url.trimmed());
        QTimer::singleShot(0, this, [done = std::move(done), outcome] { done(outcome); });
        return;
    }

    QNetworkRequest request(address);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_manager->get(request);
    ++m_running;

    auto timedOut = std::make_shared<bool>(false);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        // abort() emits finished() at once, so the flag has to be set before it.
        reply->abort();
    });
    timer->start(m_timeout);

    // Taken now, so a later setTimeout() does not alter the message; 1500 ms is reported as 1.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_timeout).count();
    connect(reply, &QNetworkReply::finished, this, [this, reply, timedOut, seconds, done = std::move(done)] {
        --m_running;
        HttpOutcome outcome;
        // An HTTP error such as 404 still fills status and body, but ok stays false because the
        // reply carries an error.
        outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.body = QString::fromUtf8(reply->readAll()).trimmed();
        outcome.timedOut = *timedOut;
        if (*timedOut)
            outcome.error = tr("No answer within %n second(s).", nullptr, int(seconds));
        else if (reply->error() != QNetworkReply::NoError)
            outcome.error = reply->errorString();
        outcome.ok = outcome.error.isEmpty();
        reply->deleteLater();
        done(outcome);
    });
}

HttpOutcome UrlRequester::getAndWait(const QString& url)
{
    QEventLoop loop;
    HttpOutcome result;
    bool finished = false;
    get(url, [&](const HttpOutcome& outcome) {
        result = outcome;
        finished = true;
        loop.quit();
    });
    // A quit() issued before exec() would be lost, so the loop starts only while the outcome is
    // outstanding.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

} // namespace tavrin
