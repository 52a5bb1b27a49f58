/*
 * Sending runs the receiver's handler at once and reports whether it accepted the message. Posting
 * queues a heap event, which Qt deletes after delivery.
 */
#include "ChildMessage.h"

bool SendChildMessage(QObject *receiver, int message, intptr_t wParam, intptr_t lParam)
{
    if (!receiver)
        return false;
    ChildMessage event(message, wParam, lParam);
    return QCoreApplication::sendEvent(receiver, &event);
}

void PostChildMessage(QObject *receiver, int message, intptr_t wParam, intptr_t lParam)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new ChildMessage(message, wParam, lParam));
}
