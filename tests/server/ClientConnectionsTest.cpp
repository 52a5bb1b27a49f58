/*
 * Checks how client reads become lines and how requests queue for the bus. TakeClientLine keeps
 * unfinished bytes in the caller's partial buffer between reads and returns a request, a control
 * frame, an overflow notice or an unfinished mark. PeerText and IsLocalPeer judge peer addresses,
 * and RequestQueue serves askers in turn and caps each client connection's queue.
 */
#include "ClientConnections.h"
#include "RequestQueue.h"

#include <gtest/gtest.h>
#include <vector>

TEST(ClientLine, CutsRequestsAndControlFrames)
{
    // In these cases a read ending in LF gives mode 0, and one ending in CR and SUB, in either
    // order, gives mode 1, while "x\x03\x18\x1a", ending in SUB alone, gives mode 0. LF, CR and
    // SUB inside a read are dropped, so "\x02a\n\x02b\r\x1a" in one read is the single mode-1
    // request "\x02a\x02b". A lone LF is an empty request.
    struct Case { std::vector<QByteArray> reads; ClientLine::Kind kind; int mode; QByteArray text; char control; };
    const std::vector<Case> cases = {
        {{"\x02whoami\n"}, ClientLine::Request, 0, "\x02whoami", 0},
        {{"\x02" "dirn\r\x1a"}, ClientLine::Request, 1, "\x02" "dirn", 0},
        {{"\x02" "ka", "nal## ", "**\n"}, ClientLine::Request, 0, "\x02kanal## **", 0},
        {{"\x02" "a\n\x02" "b\r\x1a"}, ClientLine::Request, 1, "\x02" "a\x02" "b", 0},
        {{"\n"}, ClientLine::Request, 0, "", 0},
        {{"\x03\x18\x1a"}, ClientLine::Control, 0, "", 0x18},
        {{"\x03S\x1a"}, ClientLine::Control, 0, "", 'S'},
        {{"\x03", "\x18\x1a"}, ClientLine::Control, 0, "", 0x18},
        {{"x\x03\x18\x1a"}, ClientLine::Request, 0, "x\x03\x18", 0},
        // A control frame is a whole read: with other bytes it is part of a request.
        {{"\x03\x18\x1a\x02" "FAST\n"}, ClientLine::Request, 0, "\x03\x18\x02" "FAST", 0},
        {{"\x03\x18\x1a\r"}, ClientLine::Request, 1, "\x03\x18", 0},
        {{"\x02whoami"}, ClientLine::Unfinished, 0, "", 0},
    };
    // Each case starts with an empty partial, and only the result of its last read is checked.
    for (const Case &c : cases) {
        QByteArray partial;
        ClientLine line;
        for (const QByteArray &r : c.reads)
            line = TakeClientLine(partial, r);
        EXPECT_EQ(line.kind, c.kind) << c.reads.front().toStdString();
        EXPECT_EQ(line.mode, c.mode) << c.reads.front().toStdString();
        EXPECT_EQ(line.text, c.text) << c.reads.front().toStdString();
        EXPECT_EQ(line.control, c.control);
        // A finished request or control frame leaves nothing behind in partial.
        if (c.kind != ClientLine::Unfinished) {
            EXPECT_TRUE(partial.isEmpty());
        }
    }
}

TEST(ClientLine, ALineIsCutAtTheCapAndItsRestDropped)
{
    QByteArray partial;
    // Exactly MaxClientLine bytes still wait for an end. One byte more reports Overflow, and the
    // 100000 bytes after it report Unfinished while being dropped.
    EXPECT_EQ(TakeClientLine(partial, QByteArray(MaxClientLine, 'x')).kind, ClientLine::Unfinished);
    EXPECT_EQ(TakeClientLine(partial, "y").kind, ClientLine::Overflow);
    EXPECT_EQ(TakeClientLine(partial, QByteArray(100000, 'z')).kind, ClientLine::Unfinished);
    EXPECT_LE(partial.size(), MaxClientLine + 1);
    // Its end gives the part kept, which the bus refuses; the next line is whole again.
    const ClientLine cut = TakeClientLine(partial, "\x02VER\n");
    // The "\x02VER" bytes of the ending read are lost with the rest of the cut line.
    EXPECT_EQ(cut.kind, ClientLine::Request);
    EXPECT_EQ(cut.text, QByteArray(MaxClientLine, 'x'));
    EXPECT_TRUE(partial.isEmpty());
    EXPECT_EQ(TakeClientLine(partial, "ok\n").text, "ok");
    // Cut and ended in one read.
    EXPECT_EQ(TakeClientLine(partial, QByteArray(MaxClientLine + 5, 'x') + "\r\x1a").text.size(), MaxClientLine);
}

TEST(ClientLine, LocalPeers)
{
    EXPECT_EQ(PeerText(QHostAddress("::ffff:127.0.0.1")), "127.0.0.1");
    EXPECT_EQ(PeerText(QHostAddress("::1")), "::1");
    for (const char *peer : {"127.0.0.1", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(IsLocalPeer(peer)) << peer;
    for (const char *peer : {"192.168.1.5", "127.0.0.2", "::ffff:192.168.1.5", ""})
        EXPECT_FALSE(IsLocalPeer(peer)) << peer;
}

TEST(RequestQueue, EachAskerTakesItsTurnAndKeepsItsOrder)
{
    // Taking goes round the askers in the order they first pushed, one request per turn: a1, b1,
    // t1, then a2, b2, a3. A terminal request comes out with mode 1 although it was pushed with 0.
    RequestQueue q;
    for (const char *text : {"a1", "a2", "a3"})
        EXPECT_TRUE(q.Push(Request{KindClient, 0, 7, text}));
    EXPECT_TRUE(q.Push(Request{KindClient, 0, 8, "b1"}));
    EXPECT_TRUE(q.Push(Request{KindTerminal, 0, 0, "t1"}));
    EXPECT_TRUE(q.Push(Request{KindClient, 0, 8, "b2"}));
    EXPECT_EQ(q.Count(), 6);
    EXPECT_EQ(q.Waiting(7), 3);
    QStringList order;
    while (!q.IsEmpty()) {
        const Request r = q.TakeFirst();
        order << QString::fromLatin1(r.text);
        if (r.kind == KindTerminal) {
            EXPECT_EQ(r.mode, 1);
        }
    }
    EXPECT_EQ(order, QStringList({"a1", "b1", "t1", "a2", "b2", "a3"}));
    EXPECT_EQ(q.Count(), 0);
}

// Askers come, are served and go while one keeps a long queue: every request comes out once,
// each asker's in order, however many queues have emptied meanwhile.
TEST(RequestQueue, ManyAskersComingAndGoingLoseNoRequest)
{
    // Connection 7 fills its queue to MaxPerConnection while 300 askers with one request each
    // come, are served and go; 7 must still yield all its requests, in order.
    RequestQueue q;
    for (int i = 0; i < RequestQueue::MaxPerConnection; ++i)
        ASSERT_TRUE(q.Push(Request{KindClient, 0, 7, QByteArray::number(i)}));
    QList<QByteArray> longQueue;
    int others = 0;
    const auto take = [&] {
        const Request r = q.TakeFirst();
        if (r.connection == 7)
            longQueue << r.text;
        else
            ++others;
    };
    // Each new asker pushes one request and one request is taken at once, so the queue never grows
    // past 7's requests plus one.
    for (quint64 id = 100; id < 400; ++id) {
        ASSERT_TRUE(q.Push(Request{KindClient, 0, id, "x"}));
        take();
    }
    while (!q.IsEmpty())
        take();
    EXPECT_EQ(others, 300);
    ASSERT_EQ(longQueue.size(), RequestQueue::MaxPerConnection);
    for (int i = 0; i < RequestQueue::MaxPerConnection; ++i)
        EXPECT_EQ(longQueue.at(i), QByteArray::number(i));
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Waiting(7), 0);
}

TEST(RequestQueue, AClientsQueueIsBounded)
{
    RequestQueue q;
    for (int i = 0; i < RequestQueue::MaxPerConnection; ++i)
        ASSERT_TRUE(q.Push(Request{KindClient, 0, 7, "x"}));
    // The cap is per connection: connection 8 is still accepted while 7 is full.
    EXPECT_FALSE(q.Push(Request{KindClient, 0, 7, "x"}));
    EXPECT_TRUE(q.Push(Request{KindClient, 0, 8, "x"}));
    // The operator's terminal lines are not capped: a selection is queued whole.
    for (int i = 0; i <= RequestQueue::MaxPerConnection; ++i)
        ASSERT_TRUE(q.Push(Request{KindTerminal, 1, 0, "t"}));
    // Connection 7 pushed first, so it holds the first turn; taking one of its requests makes room
    // for another.
    q.TakeFirst();
    EXPECT_TRUE(q.Push(Request{KindClient, 0, 7, "x"}));
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.Waiting(7), 0);
    EXPECT_EQ(KindName(KindClient), "TCPIPSVR");
    EXPECT_EQ(KindName(KindTerminal), "TERM");
}
