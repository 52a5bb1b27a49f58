// The whole server against the station simulator: requests, replies, retries and control frames.
#include "BusFrame.h"
#include "Clock.h"
#include "ServerFixture.h"

#include <QFile>

namespace {
const QByteArray emptyLineFrame("\x02\x16\x16\n000A\r");

} // namespace

TEST_F(ServerTest, StartsWithTheEmptyTerminalLine)
{
    start();
    ASSERT_FALSE(sim.frames().empty());
    EXPECT_EQ(sim.frames().front(), emptyLineFrame);
    EXPECT_EQ(form->Status().state, Idle);
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("Port   : "); }));
}

TEST_F(ServerTest, OneFrameAndMultiLineRepliesKeepTheirFraming)
{
    start();
    Client c(form->ServerPort());
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    EXPECT_EQ(sim.frames().back(), QByteArray("\x02\x16\x16\x02VER\n00F9"));

    c.send("\x02" "dirn\r\x1a");
    EXPECT_EQ(c.replies(), QByteArray("\r\nA1;ZENTRALE;R7222 ;V3.12\r\nB;HALLE2;R7221 ;V2.40\r\n"
                                      "C2;LAGER;ZOL-T ;V1.05\r\nA1>\x1a"));
    EXPECT_TRUE(sim.frames().back().endsWith('\r'));
}

TEST_F(ServerTest, StreamedLinesReachTheClientInParts)
{
    start();
    sim.setLineDelay(30);
    Client c(form->ServerPort());
    c.send("\x02" "dirn\r\x1a");
    ASSERT_TRUE(WaitFor([&] { return c.got.endsWith("A1>\x1a"); }));
    ASSERT_TRUE(c.got.startsWith("\r\nA1;ZENTRALE"));
    EXPECT_GT(c.got.count('\x1a'), 1);
    // Parts after the first do not begin with CR LF again.
    EXPECT_FALSE(c.got.contains("\x1a\r\n"));
}

TEST_F(ServerTest, TwoClientsEachGetTheirOwnRepliesInOrder)
{
    start();
    sim.setLineDelay(5);
    Client a(form->ServerPort());
    Client b(form->ServerPort());
    // Each client waits for its reply before it sends again, as the desktop client does.
    for (int i = 0; i < 3; ++i) {
        a.send("\x02" "B: whoami\n");
        b.send("\x02" "C2: ver.\r\x1a");
        EXPECT_EQ(a.replies(), QByteArray("\r\nB: 2,3 [HALLE2]\x1a"));
        EXPECT_EQ(b.replies(), QByteArray("\r\nZOL-T V1.05;LAGER\r\nA1>\x1a"));
    }
    EXPECT_EQ(sim.frames().size(), 7u);
}

TEST_F(ServerTest, WrongSumsAndNaksAreRetriedThreeTimesInAll)
{
    start();
    Client c(form->ServerPort());
    using F = StationSim::Fault;
    sim.injectFaults({F::BadChecksum, F::Nak});
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    const auto frames = sim.frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames.at(1), frames.at(2));
    EXPECT_EQ(frames.at(2), frames.at(3));

    sim.injectFaults({F::BadChecksum, F::Nak, F::BadChecksum});
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\n<<CHECKSUM-ERROR>>\x1a"));
    EXPECT_EQ(sim.frames().size(), 7u);

    sim.injectFaults({F::Garbage});
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\n<<UNDEFINED>>\x1a"));

    sim.injectFaults({F::SignedSum, F::LowerCaseSum});
    for (int i = 0; i < 2; ++i) {
        c.send("\x02VER\n");
        EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    }
}

TEST_F(ServerTest, BytesAfterACompleteReplyMakeNoSecondReply)
{
    start();
    Client c(form->ServerPort());
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    // The station adds its prompt once the reply is through: the late bytes go to the terminal.
    sim.sendRaw("\r\nA1>");
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().count("A1>") == 2; }));
    EXPECT_TRUE(form->Memo1->toPlainText().endsWith("\nA1>"));
    // Nothing of them came before the next reply.
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
}

TEST_F(ServerTest, CancelFromTheAskingClientStopsTheTransfer)
{
    start();
    Client c(form->ServerPort());
    sim.injectFaults({StationSim::Fault::Silence});
    c.send("\x02" "dirn\r\x1a");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    c.send("\x03\x18\x1a");
    // The station's prompt after CAN is the open request's reply; then the memo line goes.
    const QByteArray reply = c.replies();
    EXPECT_TRUE(reply.startsWith("\r\n")) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith("A1>\x1a")) << reply.toStdString();
    EXPECT_TRUE(sim.received().contains('\x18'));
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 3; }));
    EXPECT_TRUE(sim.frames().back().endsWith("\r"));
}

// A control frame is the whole of what a read brings: with other bytes it goes on the bus as
// part of one request, SUB taken out as from any request.
TEST_F(ServerTest, ACancelWithOtherBytesInOneReadIsARequest)
{
    start();
    Client c(form->ServerPort());
    const QByteArray before = sim.received();
    c.send("\x03\x18\x1a\x02" "FAST\n");   // one write, one read
    c.replies();
    ASSERT_EQ(sim.frames().size(), 2u);
    EXPECT_EQ(sim.frames().back(), BuildRequestFrame("\x03\x18\x02" "FAST", 0, true));
    EXPECT_EQ(sim.received(), before + sim.frames().back());
    EXPECT_FALSE(form->Memo1->toPlainText().contains("CANCEL IGNORED"));
}

// Station output while no request is on the bus: a CR begins a new memo line, an LF is dropped.
TEST_F(ServerTest, AStationsLoneLineFeedIsDroppedInTheMemo)
{
    start();
    sim.sendRaw("abc\ndef\rghi\r\n");
    ASSERT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("ghi"); }));
    const QStringList lines = form->Memo1->toPlainText().split('\n');
    EXPECT_EQ(lines.mid(lines.size() - 3), QStringList({"A1>abcdef", "ghi", ""})) << lines.join('|').toStdString();
}

TEST_F(ServerTest, CancelFromAnotherClientIsIgnored)
{
    start();
    Client a(form->ServerPort());
    Client b(form->ServerPort());
    sim.injectFaults({StationSim::Fault::Silence});
    a.send("\x02" "dirn\r\x1a");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    b.send("\x03\x18\x1a");
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("CANCEL IGNORED: 127.0.0.1"); }));
    EXPECT_TRUE(WaitFor([&] { return sim.lineIdle(); }));
    EXPECT_FALSE(sim.received().contains('\x18'));
    // The settings frame from the local host brings the window up; neither frame is answered.
    EXPECT_FALSE(form->isVisible());
    b.send("\x03S\x1a");
    EXPECT_TRUE(WaitFor([&] { return form->isVisible(); }));
    EXPECT_TRUE(a.got.isEmpty());
    EXPECT_TRUE(b.got.isEmpty());
}

TEST_F(ServerTest, TooLongCommandsNeverReachTheBus)
{
    start();
    Client c(form->ServerPort());
    c.send("\x02" + QByteArray(260, 'x') + "\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\n<<COMMAND TOO LONG>>\x1a"));
    EXPECT_EQ(sim.frames().size(), 1u);
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));

    // A line past the cap whose end comes later gets the same one reply; no piece of it goes
    // to the bus.
    c.send(QByteArray(MaxClientLine + 10, 'x'));
    ASSERT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("LINE TOO LONG"); }));
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\n<<COMMAND TOO LONG>>\x1a"));
    EXPECT_EQ(sim.frames().size(), 2u);
}

TEST_F(ServerTest, AReplyForAClientThatLeftGoesNowhere)
{
    start();
    sim.setLineDelay(40);
    auto a = std::make_unique<Client>(form->ServerPort());
    a->send("\x02" "dirn\r\x1a");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    a.reset();
    Client b(form->ServerPort());
    b.send("\x02VER\n");
    EXPECT_EQ(b.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    // Nothing of the other client's reply comes before the next one.
    b.send("\x02VER\n");
    EXPECT_EQ(b.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
}

TEST_F(ServerTest, RequestsWaitWhileThePortIsClosed)
{
    ProgramFolder::setDataFolderForTests(dir.path() + "/");
    WriteSimulatorSettings(dir.path() + "/no-such-tty");
    IniFile(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI").WriteInteger("SERIELL", "COMPORT", 4);
    form = std::make_unique<TULANForm>();
    EXPECT_EQ(form->RS232Modem1.Port(), 0);
    EXPECT_EQ(form->Status().state, Dumm);
    Client c(form->ServerPort());
    c.send("\x02VER\n");
    EXPECT_TRUE(WaitFor([&] { return form->QueueCount() == 1; }));
    ServerSettings settings = form->Dispatcher().Current();
    settings.port.device = sim.slavePath();
    form->Dispatcher().Apply(settings);
    c.send("\x02" "B: ver.\n");
    EXPECT_EQ(c.replies(2), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a\r\nR7221 V2.40;HALLE2\x1a"));
    // Saving while no port is open writes port 1, whatever port was set.
    form->RS232Modem1.SetPort(0);
    form->Einstellungspeichern1Click();
    IniFile saved(form->IniFileName());
    EXPECT_EQ(saved.ReadInteger("SERIELL", "COMPORT", 0), 1);
    EXPECT_EQ(saved.ReadInteger("PROGRAMM", "CHECKSUM", 0), 1);
}

TEST_F(ServerTest, BusTimeoutGivesTheRequestAndTheQueueUp)
{
    FakeClock fake;
    setProgramClock(&fake);
    start();
    Client a(form->ServerPort());
    Client b(form->ServerPort());
    sim.injectFaults({StationSim::Fault::Silence});
    a.send("\x02" "VER\n");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    b.send("\x02whoami\n");
    EXPECT_TRUE(WaitFor([&] { return form->QueueCount() == 1; }));
    fake.advance(3000);
    form->Timer1Timer();
    EXPECT_EQ(form->Status().timeouts, 0);
    fake.advance(1);
    form->Timer1Timer();
    EXPECT_EQ(form->Status().timeouts, 1);
    EXPECT_EQ(form->Status().state, ULANTOut);
    EXPECT_EQ(form->QueueCount(), 0);
    // Both are told: the one given up and the one dropped.
    EXPECT_EQ(a.replies(), QByteArray("\r\n<<TIMEOUT>>\x1a"));
    EXPECT_EQ(b.replies(), QByteArray("\r\n<<TIMEOUT>>\x1a"));
    b.send("\x02whoami\n");
    // The next request goes once the line has been quiet for a moment.
    EXPECT_TRUE(WaitFor([&] { return form->QueueCount() == 1; }));
    EXPECT_EQ(sim.frames().size(), 2u);
    fake.advance(BusTransfer::QuietGapMs);
    EXPECT_EQ(b.replies(), QByteArray("\r\nA1: 1,5 [ZENTRALE]\x1a"));
    EXPECT_TRUE(a.got.isEmpty());
    EXPECT_EQ(sim.frames().size(), 3u);
    form.reset();
    setProgramClock(nullptr);
}

TEST_F(ServerTest, PasswordsStayOutOfTheLog)
{
    start([](IniFile &ini) { ini.WriteInteger("PROGRAMM", "PROTOKOLL", 1); });
    const QString logName = ProgramFolder::dataFolder() + ProgramFolder::executableName() + ".LOG";
    EXPECT_EQ(form->windowTitle(), "DULANIP " + logName);
    Client c(form->ServerPort());
    c.send("\x02" "B: login meier geheim\n");
    c.replies();
    EXPECT_TRUE(sim.received().contains("login meier geheim"));
    form->Dispatcher().Log().Flush();
    QFile log(logName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("FROM CLIENT: 127.0.0.1"));
    EXPECT_TRUE(text.contains("B: login"));
    EXPECT_FALSE(text.contains("geheim"));
    EXPECT_FALSE(text.contains("meier"));

    // A line that echoes the request gives no reply, and shows the password nowhere either.
    sim.injectFaults({StationSim::Fault::Echo});
    c.send("\x02" "B: login meier geheim\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\n<<UNDEFINED>>\x1a"));
    form->Dispatcher().Log().Flush();
    log.seek(0);
    const QByteArray after = log.readAll();
    EXPECT_TRUE(after.contains("UNDEFINED from ULAN"));
    EXPECT_FALSE(after.contains("geheim")) << after.toStdString();
    EXPECT_FALSE(form->Memo1->toPlainText().contains("geheim"));
}

TEST_F(ServerTest, TheLastClientLeavingEndsTheServerWhenAsked)
{
    start([](IniFile &ini) { ini.WriteInteger("PROGRAMM", "AUTOPROGENDE", 1); });
    auto c = std::make_unique<Client>(form->ServerPort());
    c.reset();
    EXPECT_TRUE(WaitFor([&] { return form->RS232Modem1.Port() == 0; }));
}
