#pragma once
// Shared by the tests that read a schema through the remote script.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A schema script on loopback. Requests with a query get the reply of their
// command (cmd=test: the table list, cmd=db: the databases, cmd=tbl: the
// tables with their columns); the tunnel probe (no query) gets a plain page.
// In tunnel mode every request gets an HTTP tunnel page.
class ScriptServer
{
public:
    ScriptServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { answer(socket); });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/schema.php").arg(m_server.serverPort());
    }

    bool tunnel = false;
    // The reply to a request's target; without it the replies above.
    std::function<QByteArray(const QByteArray& target)> reply;
    // The request targets (path and query) in the order they came.
    QStringList targets;

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // A request with a body (a custom statement) is answered once the body is in.
        const QByteArray header = buffer.left(headerEnd);
        const qsizetype lengthAt = header.toLower().indexOf("content-length:");
        const qsizetype length =
            lengthAt < 0 ? 0 : header.mid(lengthAt + 15).split('\r').value(0).trimmed().toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QByteArray target = header.split(' ').value(1);
        m_buffers.remove(socket);
        targets << QString::fromLatin1(target);
        const QByteArray body = tunnel  ? QByteArray("<html><head><title>HttpTunnel</title></head>"
                                                      "<body>HttpTunnel script ready</body></html>")
                                : reply ? reply(target)
                                        : replyTo(target);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    static QByteArray replyTo(const QByteArray& target)
    {
        if (!target.contains('?'))
            return "<html><head><title>Schema script</title></head><body>Nothing to see</body></html>";
        QByteArray body =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mirelock><phpversion>8.2.7</phpversion>"
            "<serverversion>8.0.31</serverversion>";
        if (target.contains("cmd=db")) {
            body += "<databases><database>shop</database><database>archive</database></databases>";
        } else if (target.contains("cmd=tbl")) {
            body += "<tables><dbquote>`</dbquote>"
                    "<table name=\"orders\" schema=\"\" tabletype=\"BASE TABLE\"><fields>"
                    "<field name=\"id\" type=\"int\" size=\"11\" unsigned=\"true\" null=\"false\" "
                    "primarykey=\"true\" default=\"\" autoincrement=\"true\" uniquekey=\"true\"/>"
                    "<field name=\"code\" type=\"varchar\" size=\"20\" unsigned=\"false\" null=\"false\" "
                    "primarykey=\"false\" default=\"\" autoincrement=\"false\" uniquekey=\"true\"/>"
                    "<field name=\"note\" type=\"varchar\" size=\"40\" unsigned=\"false\" null=\"true\" "
                    "primarykey=\"false\" default=\"\" autoincrement=\"false\" uniquekey=\"false\"/>"
                    "</fields></table>"
                    "<table name=\"recent\" tabletype=\"VIEW\"><fields>"
                    "<field name=\"id\" table=\"\" type=\"int\" size=\"11\" unsigned=\"true\" null=\"false\" "
                    "primarykey=\"false\" default=\"\" autoincrement=\"false\" uniquekey=\"false\"/>"
                    "</fields></table></tables>";
        } else {
            body +=
                "<tables><dbquote>`</dbquote><table name=\"orders\" schema=\"\" tabletype=\"BASE TABLE\"/>"
                "<table name=\"recent\" tabletype=\"VIEW\"/></tables>";
        }
        return body + "</mirelock>\n";
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
