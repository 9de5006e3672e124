#pragma once
// Hands text lines from any thread (the engine, a worker) to a receiver on the
// thread it lives on, in order. A receiver is known by a number, its handle,
// which stands where a window handle would be passed to the engine.

#include "platform_export.h"

#include <QObject>
#include <QString>

namespace platform {

class PLATFORM_EXPORT MessageReceiver : public QObject
{
    Q_OBJECT

public:
    // Registered from construction to destruction; handles are never reused.
    explicit MessageReceiver(QObject* parent = nullptr);
    ~MessageReceiver() override;

    qint64 handle() const { return m_handle; }

signals:
    // Emitted on the receiver's thread, once per line sent, in sending order.
    void messageReceived(const QString& text, bool isError);
    // Emitted on the receiver's thread, once per numbered message posted (as a
    // window message with its two parameters), in posting order.
    void messagePosted(int message, qint64 wParam, qint64 lParam);

private:
    qint64 m_handle;
};

class PLATFORM_EXPORT MessageDelivery
{
public:
    // Queues the line for the receiver with this handle; false when there is
    // none (never registered, or destroyed). Safe from any thread.
    static bool send(qint64 handle, const QString& text, bool isError);
    // Queues a numbered message for the receiver with this handle, as a window
    // message is posted; false when there is none. Safe from any thread.
    static bool post(qint64 handle, int message, qint64 wParam, qint64 lParam);
};

} // namespace platform
