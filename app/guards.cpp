#include "guards.h"

#include "prompter.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <exception>

namespace tavrin {

bool runGuarded(Prompter& prompter, const std::function<void()>& body)
{
    QString message;
    try {
        body();
        return true;
    } catch (const std::exception& failure) {
        message = QString::fromUtf8(failure.what());
    } catch (...) {
        message = QStringLiteral("An unexpected error occurred.");
    }
    // The error box itself must not let anything escape either.
    try {
        prompter.error(message.isEmpty() ? QStringLiteral("An unexpected error occurred.") : message);
    } catch (...) {
    }
    return false;
}

// Only a GUI application has a cursor; command-line runs of the same
// routines go without one.
OverrideCursorScope::OverrideCursorScope()
    // The cursor belongs to the GUI thread; a worker waits without it.
    : m_set(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
            QThread::currentThread() == QCoreApplication::instance()->thread())
{
    if (m_set)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

OverrideCursorScope::~OverrideCursorScope()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace tavrin
