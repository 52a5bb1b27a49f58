// The request on the bus, fed received batches directly: batches of any size, the receive limit,
// and the state the bus is left in after a reply that failed.
#include "BusTransfer.h"
#include "Clock.h"
#include "RS232Hdl.h"
#include "ServerLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Lines of a long reply, CR LF after each.
QByteArray ReplyLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "A1: " + QByteArray::number(i).rightJustified(5, '0') + " " + QByteArray(30, 'v') + "\r\n";
    return lines;
}

struct Transfer : ::testing::Test
{
    FakeClock clock;
    TRS232Main port;   // not open: what is written goes nowhere
    ServerLog log;
    BusTransfer transfer{port, log};
    QByteArray text;   // the reply chunks joined
    int completes = 0;
    QStringList memo;

    void SetUp() override
    {
        setProgramClock(&clock);
        QObject::connect(&transfer, &BusTransfer::ReplyReady, [this](const ReplyChunk &chunk) {
            EXPECT_EQ(completes, 0) << "a chunk after the complete reply";
            EXPECT_LE(chunk.text.size(), Bus::MaxReceive);
            text += chunk.text;
            completes += chunk.complete ? 1 : 0;
        });
        QObject::connect(&log, &ServerLog::MemoLine, [this](const QString &line) { memo << line; });
    }
    void TearDown() override { setProgramClock(nullptr); }
};

} // namespace

// A batch may hold more than the receive buffer: a real serial port can hand over more at once
// than a pseudo-terminal does. Only what stays held waiting for its end is limited.
TEST_F(Transfer, ABatchLargerThanTheReceiveBufferIsTakenWholeAndOnlyAHeldLineIsLimited)
{
    const QByteArray lines = ReplyLines(300);   // 12 KB
    const QByteArray longLine(Bus::MaxReceive + 100, 'z');
    struct Case
    {
        const char *name;
        int mode;
        QList<QByteArray> batches;
        QByteArray reply;      // the chunks joined
        bool overflow;
    };
    const Case cases[] = {
        {"multi-line reply in one batch", 1, {"\x06" "00" + lines + "\x1a" "XXXX\r\nA1>"}, lines + "\r\nA1>", false},
        {"in a full batch after a part", 1,
         {"\x06" "00" + lines.left(1000), lines.mid(1000, 8192), lines.mid(9192) + "\x1a" "XXXX\r\nA1>"},
         lines + "\r\nA1>", false},
        {"a line past the limit", 1, {"\x06" "00" + lines + longLine + "\x1a" "XXXX\r\nA1>"},
         lines + "<<UNDEFINED>>", true},
        {"a frame past the limit", 0, {"\x06" "00" + lines + "\x1a" "0000"}, "<<UNDEFINED>>", true},
    };
    for (const Case &k : cases) {
        text.clear();
        completes = 0;
        memo.clear();
        ASSERT_TRUE(transfer.Start(Request{KindClient, k.mode, 1, "A1: dump"}, true));
        for (const QByteArray &batch : k.batches)
            transfer.ReceiveBytes(batch);
        EXPECT_EQ(text, k.reply) << k.name;
        EXPECT_EQ(completes, 1) << k.name;
        EXPECT_TRUE(transfer.IsReady()) << k.name;
        EXPECT_EQ(memo.filter("RECEIVE OVERFLOW").size(), k.overflow ? 1 : 0) << k.name << memo.join('\n').toStdString();
        clock.advance(BusTransfer::MaxSettleMs);
    }
}

// A reply that failed leaves the bus waiting only while the line is not yet quiet: then it is
// idle, and no bus timeout follows with nothing on the bus.
TEST_F(Transfer, AfterAFailedReplyTheBusIsIdleOnceTheLineIsQuiet)
{
    struct Case { const char *name; QByteArray bytes; };
    const Case cases[] = {{"not a reply", "garbage"}, {"past the limit", "\x06" "00" + QByteArray(Bus::MaxReceive, 'a')}};
    for (const Case &k : cases) {
        text.clear();
        completes = 0;
        ASSERT_TRUE(transfer.Start(Request{KindClient, 1, 1, "A1: ver"}, true));
        transfer.ReceiveBytes(k.bytes);
        EXPECT_EQ(text, "<<UNDEFINED>>") << k.name;
        clock.advance(BusTransfer::QuietGapMs - 100);
        transfer.ReceiveBytes("still sending");
        clock.advance(BusTransfer::QuietGapMs - 100);
        ProcessEventsFor(5 * ClockTimer::PollMs);
        EXPECT_EQ(transfer.Status().state, ULANWait) << k.name;
        clock.advance(100);
        EXPECT_TRUE(WaitFor([&] { return transfer.Status().state == Idle; })) << k.name;
        clock.advance(3001);
        EXPECT_FALSE(transfer.CheckTimeout(3000).happened) << k.name;
        EXPECT_EQ(transfer.Status().timeouts, 0) << k.name;
    }
}
