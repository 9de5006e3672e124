/*
 * Turns one RemoteRequest into one HttpResponse by a GET or POST that blocks the caller while a
 * local event loop runs. The checks that need no network come first, and each of them returns with
 * only the error text set. After the transfer, the presence of an HTTP status decides between a
 * body to decode and an error message. Nothing is kept between calls except the time-out, since
 * the network manager and the reply live for one send only.
 */
#include "schemareader/remote/httprequester.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace orlenta {

HttpRequester::HttpRequester(int timeoutMilliseconds) : m_timeoutMilliseconds(timeoutMilliseconds) {}

HttpResponse HttpRequester::send(const RemoteRequest& request) const
{
    HttpResponse response;
    const QString shownUrl = requestUrlForMessage(request.url);
    if (!QCoreApplication::instance()) {
        response.error =
            QStringLiteral("HTTP requests need the application's event loop, and there is none.");
        return response;
    }
    // The request URL is sent exactly as it was built: it is already encoded.
    const QUrl url = QUrl::fromEncoded(request.url.toUtf8(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        response.error =
            QStringLiteral("The URL \"%1\" cannot be used: only http and https URLs can be fetched.")
                .arg(shownUrl);
        return response;
    }

    QNetworkAccessManager manager;
    // Redirects are followed, except from https down to http.
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(m_timeoutMilliseconds);
    QNetworkReply* reply = nullptr;
    if (request.method == RemoteRequest::Method::Post) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
        reply = manager.post(networkRequest, request.body);
    } else {
        reply = manager.get(networkRequest);
    }
    // The loop is entered only for an unfinished reply: finished would not be emitted a second
    // time, and nothing would end the loop.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // An attribute that was not set comes back as an invalid QVariant, which marks a transfer
    // without a response. A 404 or 500 has a status and so counts as ok.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        response.ok = true;
        response.status = status.toInt();
        response.text = decodeReplyBody(reply->readAll(), reply->rawHeader("Content-Type"));
    } else if (reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        // An expired transfer time-out can be reported as a cancelled operation, so both codes
        // lead here. Dividing as double keeps fractions: 1500 shows as 1.5 seconds.
        response.error = QStringLiteral("The server at \"%1\" did not answer within %2 seconds.")
                             .arg(shownUrl)
                             .arg(double(m_timeoutMilliseconds) / 1000.0);
    } else {
        response.error = scrubMessage(reply->errorString(), request.url);
    }
    delete reply;
    return response;
}

} // namespace orlenta
