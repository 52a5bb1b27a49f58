/*
 * Tests the serial modem driver against a simulated station line. The driver's pure helpers build
 * dial strings and parse connect speeds. The ModemTest fixture gives the modem simulated lines,
 * records each callback as a text line and sets the commands and port. The tests then dial, hang
 * up and feed response bytes, checking the events and states that result. Timed steps use a
 * FakeClock that is installed with setProgramClock and must be removed again before the clock goes
 * out of scope.
 */
#include "Clock.h"
#include "RS232Modem.h"
#include "SimLines.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

TEST(RS232Modem, DialTexts)
{
    // pre is the pre-dial digits, placed between the dial-type letter and the number.
    struct Case { QString cmd; TDialType type; QString pre; QString number; QString text; };
    // The expected texts set the rules. A 30-character command still gets its T, but a
    // 31-character one gets no type letter. In the last case, 3+1+70+2 = 76 characters become 63:
    // the prefix is cut from 70 zeros to 57 and the number is kept whole.
    const Case cases[] = {
        {"AT&FX3D", diTone, "0", "0815", "AT&FX3DT00815"},
        {"AT&FX3D", diPuls, "", "0815", "AT&FX3DP0815"},
        {QString(30, 'D'), diTone, "", "1", QString(30, 'D') + "T1"},
        {QString(31, 'D'), diTone, "9", "1", QString(31, 'D') + "91"},
        {"ATD", diTone, QString(70, '0'), "12", "ATDT" + QString(57, '0') + "12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DialText(c.cmd, c.type, c.pre, c.number), c.text);
}

TEST(RS232Modem, ConnectSpeeds)
{
    EXPECT_EQ(ConnectSpeedOf("CONNECT 9600", "CONNECT"), 9600);
    // Digits are read only up to the '/', so the ARQ suffix does not change the speed.
    EXPECT_EQ(ConnectSpeedOf("CONNECT 19200/ARQ", "CONNECT"), 19200);
    // With no digits after the prefix, the speed is 0.
    EXPECT_EQ(ConnectSpeedOf("CONNECT", "CONNECT"), 0);
    // Fourteen nines give 999999999, so the parsed speed stops at nine digits.
    EXPECT_EQ(ConnectSpeedOf("CONNECT99999999999999", "CONNECT"), 999999999);
}

namespace {

// Collects every callback as one text line, so tests can wait for an exact event string.
struct Events
{
    QStringList lines;
    void add(const QString &l) { lines << l; }
};

class ModemTest : public ::testing::Test
{
protected:
    StationSim sim;
    TRS232Modem modem;
    Events events;

    // Installs the simulated modem and its lines, and wires each callback into events. It then
    // sets the hang-up and dial commands and opens port 1 on the simulator's slave device. With
    // commEvents at its default EvCD, carrier changes are watched.
    void open(StationSim::Modem behaviour, int commEvents = EvCD)
    {
        behaviour.enabled = true;
        sim.setModem(behaviour);
        modem.SetModemLines(std::make_shared<SimLines>(sim));
        modem.OnConnect = [this](const QString &l) { events.add("connect " + l); };
        modem.OnDisconnect = [this](const QString &l) { events.add("disconnect " + l); };
        modem.OnBusy = [this](const QString &) { events.add("busy"); };
        modem.OnTimeout = [this](const QString &l) { events.add("timeout " + l); };
        modem.OnStartDialing = [this](const QString &l) { events.add("dialing " + l); };
        modem.OnError = [this](const QString &l) { events.add("error " + l); };
        modem.OnCD = [this](TSignalStat s) { events.add("cd " + SignalName(s)); };
        TModemCommands commands;
        commands.CmdHangUp = "ATH";
        commands.DialType = diTone;
        // This "0" is the 0 that follows T in the expected dial text "AT&FX3DT00815".
        commands.CmdPreDial = "0";
        modem.SetCommands(commands);
        PortSettings settings;
        settings.port = 1;
        settings.device = sim.slavePath();
        settings.commEvents = commEvents;
        modem.SetSettings(settings);
        // Being a gtest ASSERT, this leaves only open, not the calling test.
        ASSERT_EQ(modem.Port(), 1);
        // What the line still holds from an earlier step (a late BUSY of an aborted dial) is
        // no answer to this one.
        modem.PurgeRx();
    }
    // A failed assertion leaves a test early: the next test must not find its clock.
    void TearDown() override
    {
        modem.SetPort(0);
        setProgramClock(nullptr);
    }
    // Matches whole event lines only; partial text needs events.lines.filter.
    bool seen(const QString &event)
    {
        return WaitFor([&] { return events.lines.contains(event); });
    }
};

} // namespace

TEST_F(ModemTest, DialsAndConnects)
{
    StationSim::Modem m;
    m.dialResult = "CONNECT 19200/ARQ";
    open(m);
    modem.Dial("0815");
    EXPECT_TRUE(seen("dialing AT&FX3DT00815"));
    EXPECT_TRUE(seen("connect CONNECT 19200/ARQ"));
    EXPECT_EQ(modem.ConnectStatus(), stOnLine);
    EXPECT_EQ(modem.ModulStatus(), moIdle);
    EXPECT_EQ(modem.ConnectSpeed(), 19200);
    EXPECT_TRUE(modem.ErrorCorrected());
    // The frame carries the dial text ending in CR.
    EXPECT_EQ(sim.frames().front(), QByteArray("AT&FX3DT00815\r"));
    EXPECT_EQ(modem.LastNumber(), "0815");
}

// The dial waits for the modem's answer without holding up the event loop.
TEST_F(ModemTest, ASilentModemFailsTheDial)
{
    FakeClock fake;
    setProgramClock(&fake);
    StationSim::Modem m;
    m.silent = true;
    open(m);
    modem.Dial("0815");
    // Advancing the clock only after the dial has left the line makes the time count from the
    // send.
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 1 && sim.lineIdle(); }));
    // One millisecond short of the limit, with the event loop run, the modem must still be
    // dialling.
    fake.advance(TRS232Modem::DialAnswerMs - 1);
    ProcessEventsFor(50);
    EXPECT_TRUE(modem.Waiting());
    EXPECT_EQ(modem.ModulStatus(), moDial);
    fake.advance(1);
    EXPECT_TRUE(seen("error ERR_NoModemResponse (Dial)"));
    EXPECT_FALSE(modem.Waiting());
    EXPECT_EQ(modem.ModulStatus(), moIdle);
}

TEST_F(ModemTest, BusyAndNoCarrierWhileDiallingRedial)
{
    for (const char *result : {"BUSY", "NO CARRIER"}) {
        FakeClock fake;
        setProgramClock(&fake);
        StationSim::Modem m;
        m.dialResult = result;
        open(m);
        // WaitRedial is in seconds: 59000 plus 1000 ms reach it exactly.
        EXPECT_EQ(modem.Commands().WaitRedial, 60);
        const size_t before = sim.frames().size();
        modem.Dial("1");
        EXPECT_TRUE(WaitFor([&] { return modem.ModulStatus() == moRedial; }));
        EXPECT_TRUE(seen(QString(result) == "BUSY" ? "busy" : "timeout DoMessage"))
            << events.lines.join('|').toStdString();
        // One second short of WaitRedial, a Tick must not send another frame.
        fake.advance(59000);
        modem.Tick();
        ASSERT_TRUE(StationSim::waitUntil([&] { return sim.lineIdle(); }));
        EXPECT_EQ(sim.frames().size(), before + 1);
        fake.advance(1000);
        modem.Tick();   // redials
        EXPECT_TRUE(StationSim::waitUntil([&] { return sim.frames().size() == before + 2; }));
        EXPECT_EQ(sim.frames().back(), QByteArray("AT&FX3DT01\r"));
        modem.AbortDial();
        EXPECT_TRUE(WaitFor([&] { return sim.frames().back() == "ATH\r"; }));
        // The redial's answer is still on its way: it must not reach the next dial.
        EXPECT_TRUE(WaitFor([&] {
            // Drains the late answer so it is not read as the answer to the next iteration's dial.
            modem.ReadPending();
            return sim.lineIdle();
        }));
        // Each iteration calls open again, so the port, the events and the clock are reset here.
        modem.SetPort(0);
        events.lines.clear();
        setProgramClock(nullptr);
    }
}

TEST_F(ModemTest, ConnectTimeoutStopsDiallingAndRedials)
{
    FakeClock fake;
    setProgramClock(&fake);
    StationSim::Modem m;
    m.dialResult = "";   // keeps dialling
    open(m);
    EXPECT_EQ(modem.Commands().WaitConnect, 40);
    modem.Dial("0815");
    ASSERT_TRUE(seen("dialing AT&FX3DT00815"));
    // One millisecond past the 40-second WaitConnect.
    fake.advance(40001);
    modem.Tick();
    EXPECT_TRUE(seen("timeout Timer"));
    EXPECT_EQ(modem.ModulStatus(), moRedial);
    EXPECT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    // Dialling is stopped by a lone CR frame before the redial wait begins.
    EXPECT_EQ(sim.frames().back(), QByteArray("\r"));
    setProgramClock(nullptr);
}

TEST_F(ModemTest, CarrierLossIsReportedOnce)
{
    // Runs once with carrier events watched and once with none, where only Tick can find the
    // carrier drop.
    for (int watched : {int(EvCD), 0}) {
        open(StationSim::Modem{}, watched);
        modem.Dial("1");
        ASSERT_TRUE(seen("connect CONNECT 9600"));
        // The lines are compared every LineCheckMs: the carrier is seen coming first.
        if (watched) {
            ASSERT_TRUE(seen("cd On"));
        }
        sim.dropCarrier();
        if (watched) {
            // The line check or the one-second tick, whichever comes first.
            EXPECT_TRUE(WaitFor([&] { return !events.lines.filter("disconnect").isEmpty(); }, 3000));
        } else {
            modem.Tick();
            EXPECT_TRUE(seen("disconnect 2:CD OFF"));
        }
        // A second Tick must not report the same loss again.
        modem.Tick();
        EXPECT_EQ(events.lines.filter("disconnect").size(), 1);
        modem.SetPort(0);
        events.lines.clear();
    }
}

TEST_F(ModemTest, ResponseLinesAsTheModemSendsThem)
{
    open(StationSim::Modem{});
    modem.Dial("1");
    ASSERT_TRUE(seen("connect CONNECT 9600"));
    // While on line, NO CARRIER ends the connection.
    modem.HandleBytes("NO CARRIER\r");
    EXPECT_TRUE(seen("disconnect 3:NO CARRIER"));
    EXPECT_EQ(modem.ConnectStatus(), stOffLine);
    // "OK" counts only alone; the third ring of a row answers the call.
    TModemCommands commands = modem.Commands();
    commands.Rings = 3;
    modem.SetCommands(commands);
    // The X line breaks the row, so only two rings follow it and the modem stays idle.
    modem.HandleBytes("RING\rRING\rX\rRING\rRING\r");
    EXPECT_EQ(modem.ModulStatus(), moIdle);
    // The third ring counts even with 300 unterminated bytes after it.
    modem.HandleBytes(QByteArray("RING\r") + QByteArray(300, 'x'));
    EXPECT_EQ(modem.ModulStatus(), moWaitConnect);
    // The empty line and the "OK " with a trailing space do not count as OK.
    modem.HandleBytes("\rOK \r");
    EXPECT_FALSE(modem.OkReceived());
    modem.HandleBytes("OK\r");
    EXPECT_TRUE(modem.OkReceived());
}

// The hang-up command, a pause, then DTR dropped until the carrier goes or the time is up; the
// event loop runs meanwhile.
TEST_F(ModemTest, HangUpWaitsForTheCarrier)
{
    FakeClock fake;
    setProgramClock(&fake);
    // Runs once with a modem that hangs up when DTR drops and once with one that does not.
    for (bool drops : {true, false}) {
        StationSim::Modem m;
        m.hangUpOnDtrDrop = drops;
        open(m);
        modem.Dial("1");
        ASSERT_TRUE(seen("connect CONNECT 9600"));
        modem.HangUp();
        EXPECT_TRUE(modem.HangingUp());
        EXPECT_TRUE(WaitFor([&] { return sim.received().endsWith("ATH\r"); }));
        EXPECT_TRUE(sim.carrier());   // DTR still up
        // After the command pause DTR drops, and the hang-up waits for the carrier.
        fake.advance(TRS232Modem::HangUpCommandMs);
        if (drops) {
            EXPECT_TRUE(WaitFor([&] { return !modem.HangingUp(); }));
        } else {
            ProcessEventsFor(50);
            EXPECT_TRUE(modem.HangingUp());
            // The full HangUpMs without carrier loss ends in an error, and the connection stays on
            // line.
            fake.advance(TRS232Modem::HangUpMs);
            EXPECT_TRUE(seen("error ERR_CannotDisconnect"));
            EXPECT_FALSE(modem.HangingUp());
        }
        EXPECT_EQ(modem.ConnectStatus(), drops ? stOffLine : stOnLine);
        modem.SetPort(0);
        // Clears the carrier left by the modem that ignored DTR, so the next iteration starts
        // offline.
        sim.dropCarrier();
        events.lines.clear();
    }
    setProgramClock(nullptr);
}
