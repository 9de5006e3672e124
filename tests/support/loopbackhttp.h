#pragma once
// A small HTTP server on 127.0.0.1 with a thread of its own, so that it answers
// while the test's thread waits, and children such as npm can reach it. GET
// requests are answered by their percent-decoded path (the query ignored);
// an unknown path gets 404. Every request target is recorded as sent.
//
//   LoopbackHttp server;
//   server.set("/@tavrin/core", {"200 OK", "application/json", packument});
//   ... server.url("/") ...

#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <atomic>

class LoopbackHttp
{
public:
    struct Response
    {
        QByteArray status = "200 OK";
        QByteArray type = "application/octet-stream";
        QByteArray body;
    };

    LoopbackHttp()
    {
        QSemaphore ready;
        m_thread = QThread::create([this, &ready] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            m_port = server.serverPort();
            QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
                while (QTcpSocket* socket = server.nextPendingConnection())
                    serve(socket);
            });
            ready.release();
            QEventLoop loop;
            loop.exec();
        });
        m_thread->start();
        ready.acquire();
    }

    ~LoopbackHttp()
    {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }

    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    quint16 port() const { return m_port; }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    void set(const QString& path, const Response& response)
    {
        QMutexLocker lock(&m_lock);
        m_responses.insert(path, response);
    }
    QStringList requests() const
    {
        QMutexLocker lock(&m_lock);
        return m_requests;
    }

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
            // A request may come in pieces, and a kept-alive connection may carry several.
            qsizetype end;
            while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray head = buffer.left(end);
                buffer.remove(0, end + 4);
                const QByteArray target = head.split('\n').value(0).split(' ').value(1);
                const QString path = QUrl::fromPercentEncoding(target.split('?').value(0));
                Response response{"404 Not Found", "text/plain", "not found"};
                {
                    QMutexLocker lock(&m_lock);
                    m_requests << QString::fromLatin1(target);
                    response = m_responses.value(path, response);
                }
                socket->write("HTTP/1.1 " + response.status + "\r\nContent-Type: " + response.type +
                              "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                              "\r\nConnection: keep-alive\r\n\r\n" + response.body);
            }
            socket->setProperty("buffer", buffer);
        });
    }

    QThread* m_thread = nullptr;
    std::atomic<quint16> m_port{0};
    mutable QMutex m_lock;
    QHash<QString, Response> m_responses;
    QStringList m_requests;
};
