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

bool MessageDelivery::send(qint64 handle, const QString& text, bool isError)
{
    Receivers& all = registry();
    // Queuing under the lock keeps the receiver alive meanwhile and orders the
    // lines of several sending threads.
    QMutexLocker guard(&all.mutex);
    MessageReceiver* receiver = all.byHandle.value(handle);
    if (!receiver)
        return false;
    return QMetaObject::invokeMethod(
        receiver, [receiver, text, isError] { emit receiver->messageReceived(text, isError); },
        Qt::QueuedConnection);
}

bool MessageDelivery::post(qint64 handle, int message, qint64 wParam, qint64 lParam)
{
    Receivers& all = registry();
    QMutexLocker guard(&all.mutex);
    MessageReceiver* receiver = all.byHandle.value(handle);
    if (!receiver)
        return false;
    return QMetaObject::invokeMethod(
        receiver,
        [receiver, message, wParam, lParam] { emit receiver->messagePosted(message, wParam, lParam); },
        Qt::QueuedConnection);
}

} // namespace platform
