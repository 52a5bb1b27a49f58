#pragma once
// Window messages between the main window and its child windows: one QEvent type per message
// number. Send delivers synchronously (the receiver handles it before Send returns), Post queues it.

#include <QCoreApplication>
#include <QEvent>
#include <cstdint>

class ChildMessage : public QEvent
{
public:
    ChildMessage(int message, intptr_t wParam = 0, intptr_t lParam = 0)
        : QEvent(typeFor(message)), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

    int message() const { return m_message; }
    intptr_t wParam() const { return m_wParam; }
    intptr_t lParam() const { return m_lParam; }

    static QEvent::Type typeFor(int message) { return QEvent::Type(QEvent::User + message); }
    static bool isChildMessage(const QEvent *e)
    {
        return e->type() > QEvent::User && e->type() <= QEvent::MaxUser;
    }

private:
    int m_message;
    intptr_t m_wParam;
    intptr_t m_lParam;
};

// Returns whether the receiver accepted the message; a missing receiver gets nothing.
bool SendChildMessage(QObject *receiver, int message, intptr_t wParam = 0, intptr_t lParam = 0);
void PostChildMessage(QObject *receiver, int message, intptr_t wParam = 0, intptr_t lParam = 0);
