/*
 * Runs waiting Qt events, checking first that an application object exists.
 */
#include "messagepump.h"

#include <QCoreApplication>

namespace orlenta {

void processPendingMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace orlenta
