/*
 * Tests the session's command traffic on a RecordingLink and a fake clock from SessionTest. Each
 * test queues commands, sends them with PumpCommandQueue and then answers them with Received
 * bytes, where each frame ends at SUB (0x1a). TimerTick after fake.advance drives periodic
 * commands and reply supervision, and AbortTransfer drives the abort handshake. Outcomes are
 * checked through ChildWindow::replies, the link's written bytes and log lines, and the session's
 * queue, periodic list and InFlight state. StartConnection is called between cases so that nothing
 * queued or half-read carries over.
 */
#include "SessionFixture.h"

#include "CommandFrames.h"

#include <memory>

namespace {

TEST_F(SessionTest, CommandsLeaveOneAtATimeAndOnlyWhileConnected)
{
    ChildWindow child;
    link.connected = false;
    session.QueueChildCommand(child.id, "A1: ver.", 0);
    session.QueueChildCommand(child.id, "A1: kanal## **", 0);
    // Each queued child command posts one send-next request to the link, even while the link is
    // down.
    EXPECT_EQ(link.posts, 2);
    session.PumpCommandQueue();
    EXPECT_TRUE(link.written.isEmpty());
    EXPECT_EQ(session.CommandQueue().Count(), 2);

    link.connected = true;
    // Two pumps still send only the first command, because InFlight stays Busy until the reply's
    // frame arrives.
    session.PumpCommandQueue();
    session.PumpCommandQueue();
    EXPECT_EQ(link.written, "\x02" "A1: ver.\n");
    EXPECT_TRUE(session.InFlight().Busy);
    EXPECT_TRUE(link.log.contains("TO SVR : " + Hex(child.id) + " -> \x02" "A1: ver.\n"));

    // The leading CRLF makes an empty first line, which is why the reply reads {"", "R7222 V3.1"}.
    session.Received("\r\nR7222 V3.1\x1a");
    ASSERT_EQ(child.replies.size(), 1u);
    EXPECT_EQ(child.replies[0].lines, QStringList({"", "R7222 V3.1"}));
    EXPECT_FALSE(session.InFlight().Busy);
    session.PumpCommandQueue();
    EXPECT_EQ(link.written, "\x02" "A1: ver.\n\x02" "A1: kanal## **\n");
    EXPECT_TRUE(session.CommandQueue().isEmpty());
}

TEST_F(SessionTest, FramingFollowsTheModeAtQueueTime)
{
    // Flag 0 always ends with a plain newline. Flag 1 ends with CR and SUB, except mode 1, which
    // ends with CRLF.
    const struct { int mode; uint8_t flag; const char *frame; } cases[] = {
        {0, 0, "\x02" "A1: ver.\n"},     {0, 1, "\x02" "A1: ver.\r\x1a"},
        {1, 0, "\x02" "A1: ver.\n"},     {1, 1, "\x02" "A1: ver.\r\n"},
        {2, 0, "\x02" "A1: ver.\n"},     {2, 1, "\x02" "A1: ver.\r\x1a"},
        {10, 0, "\x02" "A1: ver.\n"},    {10, 1, "\x02" "A1: ver.\r\x1a"},
    };
    for (const auto &c : cases) {
        // Restarting the connection empties the queue, so index 0 is always this round's command.
        session.StartConnection(c.mode);
        session.QueueCommand(1, "A1: ver.", c.flag);
        EXPECT_EQ(session.CommandQueue().at(0).Text, QString::fromLatin1(c.frame)) << c.mode << "/" << int(c.flag);
        session.QueuePeriodicCommand(1, "A1: zeit", 500);
        // Periodic commands take the plain newline framing in every mode, whatever the flag.
        EXPECT_EQ(session.PeriodicList().at(0).Text, "\x02" "A1: zeit\n") << c.mode;
        // The abort frame is the same in every mode; the two prompts after it follow the mode.
        link.written.clear();
        session.AbortTransfer();
        EXPECT_EQ(link.written, QByteArray("\x03\x18\x1a") + c.frame) << c.mode;   // then the queue's head
        EXPECT_EQ(session.CommandQueue().at(1).Text, c.mode == 1 ? "\x02\r\r\n" : "\x02\r\r\x1a") << c.mode;
    }
    // After the login of mode 10 the connection counts as plain.
    session.StartConnection(10);
    // The login turn is granted once per connection; a second ask returns false.
    EXPECT_TRUE(session.TakeLoginTurn());
    EXPECT_FALSE(session.TakeLoginTurn());
    session.QueueCommand(1, "A1: ver.", 1);
    EXPECT_EQ(session.CommandQueue().at(0).Text, "\x02" "A1: ver.\r\x1a");
}

TEST_F(SessionTest, PeriodicCommandsRunAfterTheirPeriodAndWaitForTheirWindow)
{
    session.QueuePeriodicCommand(7, "A1: pmom## 1", 1000);
    EXPECT_TRUE(session.CommandQueue().isEmpty());   // nothing is sent at once
    fake.advance(600);
    // Re-queuing the same key restarts the period from now (600 ms in). Due then at 2600: 1500 ms
    // later 2100 is not yet due, and 501 ms more gives 2001 ms since the restart, which is due.
    session.QueuePeriodicCommand(7, "A1: eint## 1", 2000);   // replaces text and period, restarts it
    ASSERT_EQ(session.PeriodicList().Count(), 1);
    // The replacement writes no second TIME-LIST line.
    EXPECT_EQ(link.log.filter("TO TIME-LIST").size(), 1);
    fake.advance(1500);
    session.TimerTick();
    EXPECT_TRUE(session.CommandQueue().isEmpty());
    fake.advance(501);
    session.TimerTick();
    ASSERT_EQ(session.CommandQueue().Count(), 1);
    EXPECT_EQ(session.CommandQueue().at(0).Text, "\x02" "A1: eint## 1\n");
    // The copy carries its period in Value.
    EXPECT_EQ(session.CommandQueue().at(0).Value, 2000);
    EXPECT_TRUE(link.log.contains("FROM TIMER1: \x02" "A1: eint## 1\n HANDLE 7"));

    // Its window still has a command queued: not copied, and its tick stays.
    const int64_t tick = session.PeriodicList().at(0).Tick;
    fake.advance(5000);
    session.TimerTick();
    EXPECT_EQ(session.CommandQueue().Count(), 1);
    EXPECT_EQ(session.PeriodicList().at(0).Tick, tick);
    session.PumpCommandQueue();
    session.TimerTick();
    EXPECT_EQ(session.CommandQueue().Count(), 1);   // copied at the first tick after it left

    // Each cancel logs the key and how many entries it removed: 0 for an unknown key, 1 for the
    // entry, then 0 again.
    session.CancelPeriodicCommand(0);
    session.CancelPeriodicCommand(7);
    session.CancelPeriodicCommand(7);
    EXPECT_EQ(link.log.filter("CANCEL CHANNEL").mid(0), QStringList({"CANCEL CHANNEL: 0/0", "CANCEL CHANNEL: 7/1", "CANCEL CHANNEL: 7/0"}));
    EXPECT_TRUE(session.PeriodicList().isEmpty());
}

TEST_F(SessionTest, PeriodZeroRunsOnEveryFreeTickAndTheReplyCarriesThePeriod)
{
    ChildWindow child;
    session.QueuePeriodicCommand(child.id, "A1: pmom## 1", 0);
    // Key 0 is refused, so the list keeps its one entry.
    session.QueuePeriodicCommand(0, "ignored", 0);
    EXPECT_EQ(session.PeriodicList().Count(), 1);
    for (int i = 0; i < 3; ++i) {
        fake.advance(1);
        session.TimerTick();
        EXPECT_EQ(session.CommandQueue().Count(), 1) << i;
        sendAndAnswer("\r\n12.5");
    }
    ASSERT_EQ(child.replies.size(), 3u);
    EXPECT_EQ(child.replies[0].wParam, 0);
    session.QueuePeriodicCommand(child.id, "A1: pmom## 1", 70000);
    fake.advance(70001);
    session.TimerTick();
    sendAndAnswer("\r\n1");
    // The reply's tag carries the period cut to 16 bits: 70000 & 0xFFFF is 4464.
    EXPECT_EQ(child.replies.back().wParam, 70000 & 0xFFFF);
}

TEST_F(SessionTest, PasswordsNeverReachLogOrPanelButAreSent)
{
    // The variants cover a leading login, a bare LOGIN, a login after a comma, and a password
    // keyword.
    const char *commands[] = {"A1: login u s3cret", "LOGIN u s3cret", "A1: kanal## **,login u s3cret", "A1: Passwort s3cret"};
    for (const char *command : commands) {
        session.QueueCommand(0, command, 0);
        sendAndAnswer(QByteArray("\r\n") + command + "\r\nA1>");   // the station echoes it
    }
    session.QueuePeriodicCommand(9, "A1: login u s3cret", 0);
    fake.advance(1);
    session.TimerTick();
    // The station's echo in each reply also holds the password, and it stays out of the log and
    // the panel too.
    EXPECT_FALSE(link.log.join('\n').contains("s3cret"));
    EXPECT_FALSE(link.shown.join('\n').contains("s3cret"));
    // Four sends, one per command. The periodic copy is queued by the tick but never pumped, so it
    // is not written.
    EXPECT_EQ(link.written.count("s3cret"), 4);
    // The text is cut after the keyword, so the password and anything after it are dropped.
    EXPECT_TRUE(link.log.contains("TO LIST: \x02" "A1: kanal## **,login -> from 0"));
    EXPECT_TRUE(link.log.contains("TO TIME-LIST: \x02" "A1: login -> from 9"));
    EXPECT_TRUE(link.log.contains("FROM TIMER1: \x02" "A1: login HANDLE 9"));
    EXPECT_TRUE(link.shown.contains("\x02" "A1: Passwort"));
}

TEST_F(SessionTest, LonQueryWaitsTwoSecondsAfterALonReset)
{
    session.QueueCommand(0, "A1: lonneu=1", 0);
    session.QueueCommand(0, "A1: lontype## **", 0);
    session.QueueCommand(0, "A1: lontype## **", 0);
    for (int i = 0; i < 3; ++i)
        sendAndAnswer("\r\nok");
    // Only the query right after the reset pauses, for 2000 ms. The second query goes without a
    // pause.
    EXPECT_EQ(fake.pauses, 1);
    EXPECT_EQ(fake.paused, 2000);
    EXPECT_EQ(link.written.count("lontype"), 2);
}

TEST_F(SessionTest, AbortFreesTheLineAndAsksTwiceForThePrompt)
{
    ChildWindow child;
    session.QueueCommand(child.id, "A1: dir", 1);
    session.PumpCommandQueue();
    link.written.clear();
    link.writtenAt.clear();
    const int64_t start = fake.now;
    session.AbortTransfer();
    // 110 ms of pauses in all. The 10 ms of them between the abort bytes and the first prompt show
    // in writtenAt.
    EXPECT_EQ(fake.paused, 110);
    // The first prompt leaves after the 10 ms pause, the second waits in the queue.
    EXPECT_EQ(link.written, QByteArray("\x03\x18\x1a" "\x02\r\r\x1a"));
    EXPECT_EQ(link.writtenAt, std::vector<int64_t>({start, start + 10}));
    EXPECT_TRUE(session.InFlight().Busy);
    EXPECT_EQ(session.InFlight().Key, child.id);
    ASSERT_EQ(session.CommandQueue().Count(), 1);
    const CommandRecord &second = session.CommandQueue().at(0);
    // The queued prompt takes the key and flag of the interrupted command, so its reply reaches
    // the window that asked.
    EXPECT_EQ(second.Key, child.id);
    EXPECT_EQ(second.Flag, 1);
    EXPECT_EQ(second.Text, "\x02\r\r\x1a");
    // The end of the aborted reply, there already, sends the second a pause after the first, not
    // right behind it: the server would read the two as one request.
    session.Received("\r\nA1>\x1a");
    session.PumpCommandQueue();
    ASSERT_EQ(link.writtenAt.size(), 3u);
    // At least 100 ms lie between the first prompt and the second.
    EXPECT_GE(link.writtenAt[2] - link.writtenAt[1], 100);

    // Idle: the prompts go to the window of the command sent last.
    session.StartConnection(0);
    session.AbortTransfer();
    EXPECT_EQ(session.InFlight().Key, 0);
    ASSERT_EQ(session.CommandQueue().Count(), 1);
    EXPECT_EQ(session.CommandQueue().at(0).Key, 0);
}

// A timeout reaches a window after the caller's event; a window closed meanwhile hears nothing.
TEST_F(SessionTest, ATimeoutForAWindowClosedMeanwhileReachesNobody)
{
    // Both windows count into one shared counter, so the count shows how many notices arrive at
    // all.
    struct CountingWindow : ChildWindow
    {
        explicit CountingWindow(int &heard) : heard(heard) {}
        void StationTimeout() override { ++heard; }
        int &heard;
    };
    int heard = 0;
    auto closing = std::make_unique<CountingWindow>(heard);
    CountingWindow staying(heard);
    session.QueueCommand(closing->id, "A1: ver.", 0);
    session.PumpCommandQueue();
    // Two timeouts of 20001 ms each: the first resets the wait, the second gives the command up.
    for (int i = 0; i < 2; ++i) {
        fake.advance(20001);
        session.TimerTick();
    }
    ASSERT_TRUE(link.log.contains("TIMEOUT CANCEL! Commands: 0 Buffer: 0"));
    // The notice is posted, not delivered during TimerTick.
    EXPECT_EQ(heard, 0);
    closing.reset();
    QCoreApplication::sendPostedEvents();
    // The closing window is destroyed before delivery, so the single count comes from the staying
    // one.
    EXPECT_EQ(heard, 1);
}

// After an abort the window that waited gets the two prompts it asked for and nothing of the
// aborted reply, whether the peer ends that reply (the station's prompt, the server's give-up) or
// sends nothing more of it; a later command's reply reaches its own window.
TEST_F(SessionTest, AnAbortedReplyCostsNoLaterReply)
{
    const struct { const char *rest; } cases[] = {
        {"line 2\x1a\r\nA1>\x1a"},      // the station's prompt after the CAN
        {"line 2\x1a<<TIMEOUT>>\x1a"},    // the server gave the request up
        {""},                            // a peer that sends nothing more of it
    };
    for (const auto &c : cases) {
        ChildWindow child, other;
        session.StartConnection(0);
        session.QueueCommand(child.id, "A1: dirn", 1);
        sendAndAnswer("\r\nline 1");
        session.AbortTransfer();
        session.QueueCommand(other.id, "A1: ver.", 0);
        session.PumpCommandQueue();   // the first prompt request
        session.Received(c.rest);
        // Each prompt is pumped before it is answered, so the second prompt leaves only after the
        // first one's reply.
        for (int prompt = 0; prompt < 2; ++prompt) {
            session.PumpCommandQueue();
            session.Received("\r\nA1>\x1a");
        }
        session.PumpCommandQueue();
        session.Received("\r\nR7222 V3.12\x1a");
        // One partial reply plus two prompts makes three. Nothing of the aborted reply's rest
        // counts.
        ASSERT_EQ(child.replies.size(), 3u) << c.rest;
        EXPECT_EQ(child.replies[1].lines, QStringList({"", "A1>"})) << c.rest;
        EXPECT_EQ(child.replies[2].lines, QStringList({"", "A1>"})) << c.rest;
        ASSERT_EQ(other.replies.size(), 1u) << c.rest;
        EXPECT_EQ(other.replies[0].lines, QStringList({"", "R7222 V3.12"})) << c.rest;
        EXPECT_FALSE(session.InFlight().Busy) << c.rest;
        EXPECT_TRUE(session.CommandQueue().isEmpty()) << c.rest;
    }
    // Nothing under way: the next frame is the prompt's reply.
    ChildWindow child;
    session.StartConnection(0);
    session.QueueCommand(child.id, "A1: ver.", 1);
    // The prompt completes the command, so the abort finds the session idle.
    sendAndAnswer("\r\nV1\r\nA1>");
    session.AbortTransfer();
    session.PumpCommandQueue();
    session.Received("\r\nA1>\x1a");
    EXPECT_EQ(child.replies.size(), 2u);
}

// A command the supervision gives up is reported as a timeout and never sent again: a write
// repeated later would change the station twice.
TEST_F(SessionTest, AGivenUpCommandIsReportedAndNotSentAgain)
{
    ChildWindow child, other;
    // With this timeout, each 20001 ms step passes the limit once.
    session.ReplyTimeout = 20000;
    session.QueueCommand(child.id, "A1: Gruppe=Nord", 0);
    session.QueueCommand(other.id, "A2: ver.", 0);
    session.PumpCommandQueue();

    fake.advance(20001);
    session.TimerTick();
    EXPECT_TRUE(link.log.contains("TIMEOUT RESET: 1"));
    EXPECT_TRUE(session.InFlight().Busy);
    fake.advance(20001);
    session.TimerTick();
    EXPECT_TRUE(link.log.contains("TIMEOUT CANCEL! Commands: 1 Buffer: 0"));
    EXPECT_FALSE(session.InFlight().Busy);
    // The given-up command has left the queue, and only the other window's command is still
    // waiting.
    ASSERT_EQ(session.CommandQueue().Count(), 1);
    EXPECT_EQ(session.CommandQueue().at(0).Key, other.id);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(child.timeouts, 1);
    // Both windows hear of the timeout, including the one whose command was still only queued.
    EXPECT_EQ(other.timeouts, 1);

    sendAndAnswer("\r\nR7222");
    ASSERT_EQ(other.replies.size(), 1u);
    // The write command was sent exactly once, before it was given up.
    EXPECT_EQ(link.written.count("Gruppe=Nord"), 1);
    EXPECT_TRUE(child.replies.empty());
}

TEST_F(SessionTest, BytesArrivingKeepTheCommandWaiting)
{
    ChildWindow child;
    session.QueueCommand(child.id, "A1: dir", 1);
    session.PumpCommandQueue();
    for (int i = 0; i < 4; ++i) {
        // Each step passes the timeout, but the bytes received after it restart the wait, so no
        // step of four gives the command up.
        fake.advance(20001);
        session.TimerTick();
        session.Received("\r\nline\x1a");   // lines, but no prompt yet
    }
    EXPECT_TRUE(session.InFlight().Busy);
    EXPECT_EQ(link.log.filter("TIMEOUT CANCEL").size(), 0);
    session.Received("A1>\x1a");
    EXPECT_FALSE(session.InFlight().Busy);
}

TEST_F(SessionTest, FramesAreSplitAndRoutedAsTheyComplete)
{
    ChildWindow child;
    session.QueueCommand(child.id, "A1: x", 0);
    session.PumpCommandQueue();
    // One read holding two frames gives two replies to the same window. A trailing CRLF before SUB
    // adds no empty line.
    session.Received("\r\nA1: abc\r\n\x1a" "def\x1a");
    ASSERT_EQ(child.replies.size(), 2u);
    EXPECT_EQ(child.replies[0].lines, QStringList({"", "A1: abc"}));
    EXPECT_EQ(child.replies[1].lines, QStringList({"def"}));
    EXPECT_TRUE(link.log.contains("TO FORM: " + Hex(child.id) + " -> 2 Zeil."));

    session.Received("\r\npart");
    EXPECT_EQ(child.replies.size(), 2u);
    // The explicit length of 9 keeps the NUL byte, which the reader drops, so the two pieces join
    // as "partly done".
    session.Received(QByteArray("ly\0 done\x1a", 9));
    ASSERT_EQ(child.replies.size(), 3u);
    EXPECT_EQ(child.replies[2].lines, QStringList({"", "partly done"}));
    // Lines over the three replies: 2 + 1 + 2 = 5.
    EXPECT_EQ(session.ReplyLineCount(), 5);
}

TEST_F(SessionTest, MultiLineReplyEndsAtThePromptOnly)
{
    // Only a prompt or a server marker ending the last line completes a flag-1 reply. "A>",
    // "ABCD>", text after the prompt, and a marker followed by more text do not.
    const struct { const char *frame; bool complete; } cases[] = {
        {"\r\nline\r\nA1>", true}, {"\r\nA12>", true}, {"B:>", true}, {"\r\nA>", false},
        {"\r\nA1>X", false}, {"", false}, {"\r\nABCD>", false},
        // the server gave the request up, refused it or ended it on a reply it could not read:
        // no prompt will come
        {"\r\n<<TIMEOUT>>", true}, {"\r\n<<QUEUE FULL>>", true}, {"\r\nline\r\n<<TIMEOUT>> x", false},
        {"\r\n<<UNDEFINED>>", true}, {"line\r\n<<CHECKSUM-ERROR>>", true},
    };
    ChildWindow child;
    for (const auto &c : cases) {
        // Each case starts a fresh connection, so a reply left incomplete by one case does not
        // carry into the next.
        session.StartConnection(0);
        session.QueueCommand(child.id, "A1: dir", 1);
        sendAndAnswer(c.frame);
        EXPECT_EQ(session.InFlight().Busy, !c.complete) << c.frame;
    }
    // A prompt in a later part completes the reply; every part goes to the same window.
    session.StartConnection(0);
    child.replies.clear();
    session.QueueCommand(child.id, "A1: dir", 1);
    sendAndAnswer("\r\nfirst");
    session.Received("second\r\nA1>\x1a");
    EXPECT_FALSE(session.InFlight().Busy);
    EXPECT_EQ(child.replies.size(), 2u);
}

// A window whose reply handler fails on its first reply.
struct FailingChild : ChildWindow
{
    void StationReply(const QStringList &lines, int tag) override
    {
        ChildWindow::StationReply(lines, tag);
        // Throws on the first reply only, so later replies go through normally.
        if (replies.size() == 1 && !failed) {
            failed = true;
            throw std::runtime_error("window failed");
        }
    }
    bool failed = false;
};

TEST_F(SessionTest, FailingWindowLosesNoFrameAndMergesNone)
{
    FailingChild child;
    session.QueueCommand(child.id, "A1: dir", 1);
    session.PumpCommandQueue();
    // The error still reaches the read handler, but only after every frame of the read is delivered.
    EXPECT_THROW(session.Received("\r\nfirst\x1a" "second\x1a"), std::runtime_error);
    // The throw came after the first frame was recorded, and the second frame was still delivered
    // as its own reply.
    ASSERT_EQ(child.replies.size(), 2u);
    EXPECT_EQ(child.replies[1].lines, QStringList({"second"}));
    session.Received("A1>\x1a");
    ASSERT_EQ(child.replies.size(), 3u);
    EXPECT_EQ(child.replies[2].lines, QStringList({"A1>"}));
    EXPECT_FALSE(session.InFlight().Busy);
}

TEST_F(SessionTest, ReplyWithoutItsWindowFreesTheLine)
{
    // A one-way command has key 0, which no window holds.
    session.QueueOneWayCommand("A1: zeit=12:00:00");
    EXPECT_TRUE(link.log.contains("Einbahn"));
    sendAndAnswer("\r\nok");
    EXPECT_TRUE(link.log.contains("MDI-FORM NOT FOUND: 0"));
    EXPECT_FALSE(session.InFlight().Busy);
    {
        // The window is destroyed at the end of this block, with its command still queued.
        ChildWindow closed;
        session.QueueCommand(closed.id, "A1: ver.", 1);
    }
    // The reply is sent with flag 1 and no prompt, yet the line is freed because its window is
    // gone.
    sendAndAnswer("\r\nR7222");   // no prompt yet, but nobody waits for the rest
    EXPECT_FALSE(session.InFlight().Busy);
    session.QueueCommand(0, "A1: ver.", 0);
    session.PumpCommandQueue();
    // The second NOT FOUND line comes from the closed window's reply. Sending the new command adds
    // none.
    EXPECT_EQ(link.log.filter("MDI-FORM NOT FOUND").size(), 2);
    EXPECT_TRUE(session.InFlight().Busy);
}

TEST_F(SessionTest, CredentialRequestIsNoReply)
{
    ChildWindow child;
    session.QueueCommand(child.id, "A1: ver.", 0);
    // The hint is the text between "<< **" and " >>". Text around the marker is ignored.
    sendAndAnswer("x<< **Please log in >>y");
    // Without a closing " >>", the hint runs up to SUB.
    session.Received("<< **no end\x1a");
    EXPECT_EQ(link.hints, QStringList({"Please log in", "no end"}));
    EXPECT_TRUE(child.replies.empty());
    // A hint is no reply, so the command keeps waiting.
    EXPECT_TRUE(session.InFlight().Busy);
}

TEST_F(SessionTest, InputIsCappedAndDroppedOnReconnect)
{
    ChildWindow child;
    session.QueueCommand(child.id, "A1: ver.", 0);
    session.PumpCommandQueue();
    const QByteArray block(ServerSession::ReadBlock, 'x');
    // The loop stops only after the total passes the cap. The buffer is dropped once and the drop
    // is logged once.
    for (qsizetype n = 0; n <= ServerSession::InputBufferCap; n += block.size())
        session.Received(block);
    EXPECT_LT(session.InputBufferSize(), ServerSession::InputBufferCap);
    EXPECT_EQ(link.log.filter("INPUT BUFFER FULL").size(), 1);

    session.Received("\r\nstale half");
    // The new connection drops the stale half-frame, so "fresh" is not prefixed by it.
    session.StartConnection(0);
    EXPECT_EQ(session.InputBufferSize(), 0);
    session.QueueCommand(child.id, "A1: ver.", 0);
    sendAndAnswer("\r\nfresh");
    ASSERT_FALSE(child.replies.empty());
    EXPECT_EQ(child.replies.back().lines, QStringList({"", "fresh"}));
}

TEST_F(SessionTest, ClosedSessionQueuesNothing)
{
    // The periodic command queued before the close is gone afterwards too.
    session.QueuePeriodicCommand(3, "x", 10);
    session.Close();
    session.QueueCommand(1, "A1: ver.", 0);
    session.QueuePeriodicCommand(3, "y", 10);
    session.CancelPeriodicCommand(3);
    EXPECT_TRUE(session.CommandQueue().isEmpty());
    EXPECT_TRUE(session.PeriodicList().isEmpty());
    // No send-next request is posted after the close.
    EXPECT_EQ(link.posts, 0);
}

TEST_F(SessionTest, WaitIsToldFromTheFirstSecondUntilTheReply)
{
    ChildWindow child;
    session.QueueCommand(child.id, "A1: ver.", 0);
    session.PumpCommandQueue();
    fake.advance(999);
    // Under one second no wait is reported.
    EXPECT_EQ(session.WaitingSeconds(), std::nullopt);
    fake.advance(2100);
    // 3099 ms in all reports 3 seconds, so the value is rounded down to whole seconds.
    EXPECT_EQ(session.WaitingSeconds(), std::optional<int64_t>(3));
    session.Received("\r\nR7222\x1a");
    EXPECT_EQ(session.WaitingSeconds(), std::nullopt);
}

TEST_F(SessionTest, TimesLineCountsLinesListsAndSeconds)
{
    session.QueuePeriodicCommand(3, "x", 10000);
    session.QueueCommand(1, "A1: ver.", 0);
    session.Received("\r\na\r\nb\x1a");
    fake.advance(4500);
    // "\r\na\r\nb" makes 3 lines. The queue and the periodic list hold one entry each, and 4500 ms
    // shows as 4 seconds.
    EXPECT_EQ(session.TimesText(), "T: 3 1 1 4");
}

} // namespace
