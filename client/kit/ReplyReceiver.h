#pragma once
// What a window implements to get the replies to its station commands. The main window finds the
// window through a guarded pointer, so a reply or a timeout for a window that has closed meanwhile
// reaches nobody.

#include <QStringList>

class ReplyReceiver
{
public:
    // The reply lines of a command; tag: the period of a periodic command's reply, 0 otherwise.
    virtual void StationReply(const QStringList &lines, int tag) = 0;
    // The command in flight was given up: every window hears it, after the caller's event.
    virtual void StationTimeout() = 0;

protected:
    ~ReplyReceiver() = default;
};
