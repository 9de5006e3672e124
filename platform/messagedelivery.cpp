#include "messagedelivery.h"

#include <QHash>
#include <QMutex>

namespace platform {

namespace {

struct Receivers
{
    QMutex mutex;
    QHash<qint64, MessageReceiver*> byHandle;
    qint64 lastHandle = 0;
};

Receivers& registry()
{
    static Receivers instance;
    return instance;
}

} // namespace

MessageReceiver::MessageReceiver(QObject* parent) : QObject(parent)
{
    Receivers& all = registry();
    QMutexLocker guard(&all.mutex);
    m_handle = ++all.lastHandle;
    all.byHandle.insert(m_handle, this);
}

MessageReceiver::~MessageReceiver()
{
    // Unregistered before QObject's destructor drops the lines still queued,
    // so a sender never queues for an object being destroyed.
    Receivers& all = registry();
    QMutexLocker guard(&all.mutex);
    all.byHandle.remove(m_handle);
}

namespace {

// Queues the emission for the receiver with this handle. Queuing under the
// lock keeps the receiver alive meanwhile and orders what several sending
// threads queue.
template <typename Emit> bool queueFor(qint64 handle, Emit emitFor)
{
    Receivers& all = registry();
    QMutexLocker guard(&all.mutex);
    MessageReceiver* receiver = all.byHandle.value(handle);
    if (!receiver)
        return false;
    return QMetaObject::invokeMethod(
        receiver, [receiver, emitFor] { emitFor(receiver); }, Qt::QueuedConnection);
}

} // namespace

bool MessageDelivery::send(qint64 handle, const QString& text, bool isError)
{
    return queueFor(handle, [text, isError](MessageReceiver* receiver) {
        emit receiver->messageReceived(text, isError);
    });
}

bool MessageDelivery::post(qint64 handle, int message, qint64 wParam, qint64 lParam)
{
    return queueFor(handle, [message, wParam, lParam](MessageReceiver* receiver) {
        emit receiver->messagePosted(message, wParam, lParam);
    });
}

} // namespace platform
