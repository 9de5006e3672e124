/*
 * Checks passing text lines from any thread to a receiver object that is known to the sender just
 * by a number. A sender calls send with the handle, the line waits in a queue, and the receiver's
 * signal fires on the thread the receiver lives on once that thread runs its event loop. The tests
 * cover order, thread, refused handles, and receivers destroyed before or after a send.
 */
#include "platform/messagedelivery.h"

#include <QThread>
#include <QtTest>

#include <memory>
#include <thread>

using platform::MessageDelivery;
using platform::MessageReceiver;

namespace {

struct Line
{
    QString text;
    bool isError;
    QThread* thread;
};

} // namespace

class TestMessageDelivery : public QObject
{
    Q_OBJECT

private slots:
    void workerLinesArriveOnTheReceiverThreadInOrder()
    {
        MessageReceiver receiver;
        QList<Line> lines;
        // Naming the receiver as context makes the lambda run on its thread, so the list needs no
        // lock.
        connect(&receiver, &MessageReceiver::messageReceived, &receiver,
                [&](const QString& text, bool isError) {
                    lines.append({text, isError, QThread::currentThread()});
                });
        const qint64 handle = receiver.handle();
        int refused = 0;
        std::thread worker([&] {
            for (int i = 0; i < 1000; ++i) {
                if (!MessageDelivery::send(handle, QString("line %1").arg(i), i % 7 == 0))
                    ++refused;
            }
        });
        // The test thread is blocked here and runs no events, so send has to return without
        // waiting for delivery or both threads would hang. After the join the plain counter can be
        // read without a race.
        worker.join();
        QCOMPARE(refused, 0);
        // Runs the event loop while it waits, which is what delivers the queued lines.
        QTRY_COMPARE(lines.size(), 1000);
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(lines[i].text, QString("line %1").arg(i));
            QCOMPARE(lines[i].isError, i % 7 == 0);
            QCOMPARE(lines[i].thread, QThread::currentThread());
        }
    }

    void receiverOnAnotherThread()
    {
        QThread thread;
        thread.start();
        // Has no parent, since Qt refuses to move an object with a parent to another thread.
        auto* receiver = new MessageReceiver;
        receiver->moveToThread(&thread);
        QThread* deliveredOn = nullptr;
        QAtomicInt count;
        connect(receiver, &MessageReceiver::messageReceived, receiver, [&](const QString&, bool) {
            deliveredOn = QThread::currentThread();
            // Counting comes after storing the thread pointer. The acquiring load below then
            // guarantees that the test thread sees the pointer once it sees the count.
            count.fetchAndAddOrdered(1);
        });
        QVERIFY(MessageDelivery::send(receiver->handle(), "x", false));
        QTRY_COMPARE(count.loadAcquire(), 1);
        QCOMPARE(deliveredOn, &thread);
        const qint64 handle = receiver->handle();
        // Deletes the receiver on its own thread and waits until that is done, so the next send
        // surely meets a closed handle. The handle was copied before, as the object can no longer
        // be asked.
        QMetaObject::invokeMethod(
            receiver, [receiver] { delete receiver; }, Qt::BlockingQueuedConnection);
        QVERIFY(!MessageDelivery::send(handle, "late", false));
        thread.quit();
        thread.wait();
    }

    void unknownAndClosedHandlesAreRefused()
    {
        QVERIFY(!MessageDelivery::send(0, "x", false));
        QVERIFY(!MessageDelivery::send(-1, "x", false));
        auto receiver = std::make_unique<MessageReceiver>();
        const qint64 handle = receiver->handle();
        QVERIFY(handle != 0);
        QVERIFY(!MessageDelivery::send(handle + 1000, "x", false));
        receiver.reset();
        QVERIFY(!MessageDelivery::send(handle, "x", false));
        MessageReceiver next;
        QVERIFY(next.handle() != handle); // a stale handle never reaches a new window
    }

    void linesQueuedForADestroyedReceiverAreDropped()
    {
        int received = 0;
        {
            MessageReceiver receiver;
            connect(&receiver, &MessageReceiver::messageReceived, this, [&] { ++received; });
            // A true result means the line was accepted, not that it will be delivered: these 100
            // are taken and then lost with the receiver.
            for (int i = 0; i < 100; ++i)
                QVERIFY(MessageDelivery::send(receiver.handle(), "x", false));
        }
        QCoreApplication::processEvents();
        QCOMPARE(received, 0);
    }

    void manySendersAtOnce()
    {
        MessageReceiver receiver;
        QHash<QString, int> lastBySender;
        bool ordered = true;
        int total = 0;
        connect(&receiver, &MessageReceiver::messageReceived, &receiver, [&](const QString& text, bool) {
            const QStringList parts = text.split(':');
            const int number = parts[1].toInt();
            // Order is promised per sender, not between senders. The default of -1 makes 0 the
            // first number expected, and a gap or a repeat clears the flag for good.
            ordered = ordered && number == lastBySender.value(parts[0], -1) + 1;
            lastBySender[parts[0]] = number;
            ++total;
        });
        std::vector<std::thread> senders;
        senders.reserve(4);
        for (int s = 0; s < 4; ++s) {
            // The handle is copied on the test thread, so the senders never touch the receiver
            // object itself.
            senders.emplace_back([s, handle = receiver.handle()] {
                for (int i = 0; i < 250; ++i)
                    MessageDelivery::send(handle, QString("%1:%2").arg(s).arg(i), false);
            });
        }
        for (auto& sender : senders)
            sender.join();
        // 4 senders with 250 lines each. This also catches refused sends, whose results the
        // threads ignore.
        QTRY_COMPARE(total, 1000);
        QVERIFY(ordered);
    }
};

QTEST_GUILESS_MAIN(TestMessageDelivery)
#include "tst_messagedelivery.moc"
