// The data path without a window: client connections, queue, bus transfer and port against the
// station simulator, with the fake clock for the one-second supervision.
#include "BusDispatcher.h"
#include "Clock.h"
#include "ServerIni.h"
#include "StationSim.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Fixture: a dispatcher started on the simulator's port and set idle, with the fake clock as
// program clock, a client listener on a free port and one connected client whose incoming bytes
// pile up in got.
struct Dispatcher : ::testing::Test
{
    StationSim sim;
    FakeClock fake;
    std::unique_ptr<BusDispatcher> dispatcher;
    ServerSettings settings;
    QTcpSocket client;
    QByteArray got;

    void SetUp() override
    {
        // The fake clock goes in before the dispatcher is built, so the dispatcher reads fake time
        // from its start.
        setProgramClock(&fake);
        settings = SimulatorSettings(sim.slavePath());
        dispatcher = std::make_unique<BusDispatcher>();
        dispatcher->Start(settings);
        dispatcher->SetIdle();
        // Port 0 lets the system choose; ServerPort then tells the clients which port it is.
        ASSERT_TRUE(dispatcher->Clients().Listen(0));
        // Connected before the client connects, so no reply bytes can arrive unread.
        QObject::connect(&client, &QTcpSocket::readyRead, [this] { got += client.readAll(); });
        client.connectToHost("127.0.0.1", dispatcher->Clients().ServerPort());
        ASSERT_TRUE(WaitFor([this] { return client.state() == QAbstractSocket::ConnectedState; }));
    }
    void TearDown() override
    {
        // The dispatcher goes first, so it is never running while the program clock is unset.
        dispatcher.reset();
        setProgramClock(nullptr);
    }
    // Waits for the 0x1a that ends a reply, then returns all bytes collected and empties got for
    // the next request; if the wait gives up, whatever arrived so far is returned.
    QByteArray Reply()
    {
        WaitFor([&] { return got.contains('\x1a'); });
        return std::exchange(got, {});
    }
};

} // namespace

TEST_F(Dispatcher, CarriesClientAndTerminalRequestsToTheStationAndBack)
{
    QSignalSpy terminal(dispatcher.get(), &BusDispatcher::TerminalReply);
    client.write("\x02VER\n");
    EXPECT_EQ(Reply(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    // A terminal line is queued and sent by SendNext; its reply comes as TerminalReply with the
    // text and a flag.
    dispatcher->QueueTerminalLine("B: ver.");
    dispatcher->SendNext();
    ASSERT_TRUE(WaitFor([&] { return terminal.count() == 1; }));
    EXPECT_EQ(terminal.at(0).at(0).toByteArray(), QByteArray("R7221 V2.40;HALLE2\r\nA1>"));
    EXPECT_TRUE(terminal.at(0).at(1).toBool());
    EXPECT_EQ(dispatcher->Status().state, Idle);
}

// The client whose request is given up, and each client whose queued request is dropped with
// it, is told so as a message line.
TEST_F(Dispatcher, ASilentBusIsGivenUpOnTheTickAfterTheTimeoutAndItsClientsTold)
{
    QSignalSpy busText(dispatcher.get(), &BusDispatcher::BusText);
    QTcpSocket other;
    other.connectToHost("127.0.0.1", dispatcher->Clients().ServerPort());
    ASSERT_TRUE(WaitFor([&] { return other.state() == QAbstractSocket::ConnectedState; }));
    // With Silence the station does not answer, so the first request holds the bus.
    sim.injectFaults({StationSim::Fault::Silence});
    client.write("\x02VER\n");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 1; }));
    other.write("\x02whoami\n");
    // The second client's request must wait in the queue behind the first.
    ASSERT_TRUE(WaitFor([&] { return dispatcher->QueueCount() == 1; }));
    // At exactly ulanTimeout nothing is given up; only the Tick after one more unit of time counts
    // the timeout.
    fake.advance(settings.ulanTimeout);
    dispatcher->Tick();
    EXPECT_EQ(dispatcher->Status().timeouts, 0);
    fake.advance(1);
    dispatcher->Tick();
    EXPECT_EQ(dispatcher->Status().timeouts, 1);
    // The wait reported is ulanTimeout + 1, the time that had passed at the Tick that gave up.
    EXPECT_EQ(busText.last().at(0).toString(), QString("ULANWait 1/0/0/%1").arg(settings.ulanTimeout + 1));
    EXPECT_EQ(Reply(), QByteArray("\r\n<<TIMEOUT>>\x1a"));
    QByteArray told;
    EXPECT_TRUE(WaitFor([&] { return (told += other.readAll()).contains('\x1a'); }));
    EXPECT_EQ(told, QByteArray("\r\n<<TIMEOUT>>\x1a"));
    // The queued request was dropped with the one given up, and its client was told.
    EXPECT_EQ(dispatcher->QueueCount(), 0);
    // After the quiet gap a new request reaches the station as its second frame and is answered.
    fake.advance(BusTransfer::QuietGapMs);
    client.write("\x02VER\n");
    EXPECT_EQ(Reply(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    EXPECT_EQ(sim.frames().size(), 2u);
}

// With a request waiting, it goes on the line before the reply that freed the bus goes to its
// client: the station works on it while the reply is sent.
TEST_F(Dispatcher, TheNextRequestGoesOnTheLineBeforeTheReplyGoesToItsClient)
{
    dispatcher->Log().SetMemoCopy(true);
    QStringList lines;
    // The memo lines are collected with their first word cut off, so that they start with the kind
    // of line, such as WRITECOM: or DATA TO:.
    QObject::connect(&dispatcher->Log(), &ServerLog::MemoLine, [&](const QString &l) { lines << l.section(' ', 1); });
    QTcpSocket other;
    QByteArray otherGot;
    QObject::connect(&other, &QTcpSocket::readyRead, [&] { otherGot += other.readAll(); });
    other.connectToHost("127.0.0.1", dispatcher->Clients().ServerPort());
    ASSERT_TRUE(WaitFor([&] { return other.state() == QAbstractSocket::ConnectedState; }));
    client.write("\x02VER\n");
    // Both requests go out at once, so the second is in the queue while the first is on the bus.
    client.flush();
    other.write("\x02VER\n");
    other.flush();
    EXPECT_EQ(Reply(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    ASSERT_TRUE(WaitFor([&] { return otherGot.contains('\x1a'); }));
    EXPECT_EQ(otherGot, QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    // Index of the nth line, counted from 0, that starts with the given text, or -1 if there is
    // none.
    const auto at = [&](const QString &start, int nth) {
        for (int i = 0, seen = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(start) && seen++ == nth)
                return i;
        return -1;
    };
    // The second WRITECOM is the queued request put on the line, and the first DATA TO is the
    // first reply sent to its client.
    const int secondWrite = at("WRITECOM:", 1), firstReply = at("DATA TO:", 0);
    ASSERT_GE(secondWrite, 0) << lines.join('|').toStdString();
    ASSERT_GE(firstReply, 0) << lines.join('|').toStdString();
    EXPECT_LT(secondWrite, firstReply) << lines.join('|').toStdString();
}

// The pause after CAN is a timed step: another client's request is read meanwhile and goes on
// the bus after it.
TEST_F(Dispatcher, ACancelStopsTheStationAndAsksForTheTerminalsEnter)
{
    QSignalSpy enter(dispatcher.get(), &BusDispatcher::TerminalEnter);
    sim.injectFaults({StationSim::Fault::Silence});
    client.write("\x02" "dirn\r\x1a");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 1; }));
    // The client asks to cancel the unanswered request; the station must receive CAN, 0x18.
    client.write("\x03\x18\x1a");
    EXPECT_TRUE(WaitFor([&] { return sim.received().contains('\x18'); }));
    const QByteArray reply = Reply();
    // After the cancel the station gives its terminal prompt, which ends the reply to the client.
    EXPECT_TRUE(reply.endsWith("A1>\x1a")) << reply.toStdString() << sim.received().toStdString();
    QTcpSocket other;
    other.connectToHost("127.0.0.1", dispatcher->Clients().ServerPort());
    ASSERT_TRUE(WaitFor([&] { return other.state() == QAbstractSocket::ConnectedState; }));
    other.write("\x02VER\n");
    ASSERT_TRUE(WaitFor([&] { return dispatcher->QueueCount() == 1; }));
    EXPECT_EQ(enter.count(), 1);
    // No pause has been taken on the clock, and the second request is not yet on the bus: it waits
    // in the queue until the fake time passes the pause.
    EXPECT_EQ(fake.pauses, 0);
    EXPECT_EQ(sim.frames().size(), 1u);
    fake.advance(CancelPauseMs);
    EXPECT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
}

TEST_F(Dispatcher, AppliedSettingsReachThePortAndTheModem)
{
    ServerSettings changed = dispatcher->Current();
    EXPECT_EQ(changed.port.device, sim.slavePath());
    // Port, dial and timeout settings are all changed at once, to check each reaches its owner
    // after one Apply.
    changed.port.baudRate = B_19200;
    changed.port.parity = ParityEven;
    changed.dialCmd = "ATD";
    changed.dialType = diPuls;
    changed.waitRedial = 25;
    changed.ulanTimeout = 9000;
    dispatcher->Apply(changed);
    TRS232Modem &port = dispatcher->Port();
    EXPECT_EQ(port.BaudRate(), B_19200);
    EXPECT_EQ(port.Settings().parity, ParityEven);
    // The simulator sees the new speed on its side of the line.
    EXPECT_TRUE(WaitFor([&] { return sim.slaveBaud() == 19200; }));
    EXPECT_EQ(port.Commands().CmdDial, "ATD");
    EXPECT_EQ(port.Commands().DialType, diPuls);
    EXPECT_EQ(port.Commands().WaitRedial, 25);
    EXPECT_EQ(dispatcher->Settings().ulanTimeout, 9000);
    const ServerSettings back = dispatcher->Current();
    EXPECT_EQ(back.port.baudRate, B_19200);
    EXPECT_EQ(back.dialCmd, "ATD");
    // Current reads back what was applied, with tcpPort the port the listener actually holds.
    EXPECT_EQ(back.tcpPort, dispatcher->Clients().ServerPort());

    // Another port that does not open is reported; requests then wait.
    QStringList lines;
    QObject::connect(&dispatcher->Log(), &ServerLog::MemoLine, [&](const QString &l) { lines << l.section(' ', 1); });
    changed.port.device = "/nonexistent/tty";
    changed.port.port = 2;
    dispatcher->Apply(changed);
    // The failed open leaves the port number at 0, and the system error text goes to the log.
    EXPECT_EQ(port.Port(), 0);
    EXPECT_TRUE(WaitFor([&] { return lines.contains("ERR: No such file or directory"); })) << lines.join('|').toStdString();
    client.write("\x02VER\n");
    // With no open port, the request stays in the queue instead of being sent.
    EXPECT_TRUE(WaitFor([&] { return dispatcher->QueueCount() == 1; }));
}

TEST(Dispatch, TheHangUpOrAbortDecision)
{
    TRS232Modem modem;
    // Idle and offline: hanging up drops DTR and finds no carrier, without a port.
    HangUpOrAbort(modem);
    // The modem is offline and idle after the call, with no port ever opened.
    EXPECT_EQ(modem.ConnectStatus(), stOffLine);
    EXPECT_EQ(modem.ModulStatus(), moIdle);
}
