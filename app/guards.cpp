#include "guards.h"

#include "prompter.h"

#include <QApplication>
#include <QCursor>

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

OverrideCursorScope::OverrideCursorScope()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

OverrideCursorScope::~OverrideCursorScope()
{
    QApplication::restoreOverrideCursor();
}

} // namespace tavrin
