#pragma once
// A session on a recording link and a fake clock, and a child window that records its messages.

#include "Clock.h"
#include "ReplyReceiver.h"
#include "ServerSession.h"
#include "TestSupport.h"
#include "WindowRegistry.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

struct RecordingLink : SessionLink
{
    bool connected = true;
    QByteArray written;
    std::vector<int64_t> writtenAt;   // the clock at each write
    QStringList log;
    QStringList shown;
    QStringList hints;
    int posts = 0;

    bool linkConnected() const override { return connected; }
    void linkWrite(const QByteArray &bytes) override
    {
        written += bytes;
        writtenAt.push_back(programClock().tickMs());
    }
    void postSendNext() override { ++posts; }
    void writeLog(const QString &line) override { log += line; }
    void showCommand(const QString &text) override { shown += text; }
    void credentialRequest(const QString &hint) override { hints += hint; }
};

struct ChildWindow : QObject, ReplyReceiver
{
    struct Reply { intptr_t wParam; QStringList lines; };
    std::vector<Reply> replies;
    int timeouts = 0;
    int32_t id = WindowRegistry::instance().add(this);

    ~ChildWindow() override { WindowRegistry::instance().remove(id); }
    void StationReply(const QStringList &lines, int tag) override { replies.push_back({tag, lines}); }
    void StationTimeout() override { ++timeouts; }
};

inline QString Hex(int32_t id)
{
    return QString::number(id, 16).toUpper();
}

struct FakeClockScope
{
    FakeClock fake;
    FakeClockScope() { setProgramClock(&fake); }
    ~FakeClockScope() { setProgramClock(nullptr); }
};

class SessionTest : public ::testing::Test
{
protected:
    // Sends what is queued and answers it with the given reply text (SUB added).
    void sendAndAnswer(const QByteArray &reply)
    {
        session.PumpCommandQueue();
        session.Received(reply + '\x1a');
    }

    FakeClockScope clockScope;
    FakeClock &fake = clockScope.fake;
    RecordingLink link;
    ServerSession session{link};
};
