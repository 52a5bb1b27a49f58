#pragma once
// The boundary of an event handler (or of a thread's loop): an exception the handler throws ends
// here and its text goes where the program reports failures (a status panel, a message box, a
// log line); the program goes on.

#include <QString>
#include <exception>

template <typename Handler, typename Report>
void CatchAtBoundary(Handler &&handler, Report &&report)
{
    try {
        handler();
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
    }
}
