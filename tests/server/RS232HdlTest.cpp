/*
 * Drives TRS232Main on pseudo-terminals opened by Pty, with the test writing on the master while
 * the component opens the slave. It covers the settings text and system errors, how settings map
 * to termios, receiving on the event loop, writes held back by XON/XOFF, a line that hangs up, and
 * reopening only the same device. It also covers telling pseudo-terminals apart, lock files and
 * modem line events. The port reports input through OnReceive and reads the given count with
 * ReadAll; ProcessEventsFor and WaitFor run the event loop so these callbacks can fire.
 */
#include "RS232Hdl.h"
#include "Clock.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <poll.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// A bare pseudo-terminal: the test writes on the master, the component opens the slave.
struct Pty
{
    // Non-blocking, so the test's reads return at once when nothing is waiting.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    QString slave;
    int slaveFd = -1;   // a second handle on the line, to read its settings
    Pty()
    {
        grantpt(master);
        unlockpt(master);
        slave = QString::fromLocal8Bit(ptsname(master));
        slaveFd = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~Pty()
    {
        ::close(slaveFd);
        ::close(master);
    }
    // Points the settings at the slave path; every other field keeps its PortSettings default.
    PortSettings Settings(int port = 1) const
    {
        PortSettings settings;
        settings.port = port;
        settings.device = slave;
        return settings;
    }
    // Reads the termios through slaveFd, which shows the settings the component applied to the
    // same terminal.
    termios settings() const
    {
        termios t{};
        tcgetattr(slaveFd, &t);
        return t;
    }
};

} // namespace

TEST(RS232Hdl, DescribesItsSettings)
{
    Pty pty;
    TRS232Main port;
    EXPECT_EQ(port.SeriString(), "Not open");
    PortSettings settings = pty.Settings(3);
    settings.baudRate = B_115200;
    settings.parity = ParityEven;
    settings.stopBits = StopBitTwo;
    settings.handshake = RTS_CTS;
    port.SetSettings(settings);
    ASSERT_EQ(port.Port(), 3);
    // Device, speed, data bits, parity name, stop bits and handshake, separated by commas.
    EXPECT_EQ(port.SeriString(), pty.slave + ":115200,8,Even,2,RTSCTS");   // the device opened
    // Port number 257 is not applied, so the port stays open as 3; port 0 closes it.
    port.SetPort(257);
    EXPECT_EQ(port.Port(), 3);
    port.SetPort(0);
    EXPECT_EQ(port.SeriString(), "Not open");
}

TEST(RS232Hdl, MissingDeviceKeepsTheSystemError)
{
    TRS232Main port;
    PortSettings settings;
    settings.device = "/nonexistent/tty";
    settings.port = 1;
    port.SetSettings(settings);
    EXPECT_EQ(port.Port(), 0);
    EXPECT_EQ(port.SeriString(), "Not open");
    // The system error text is given once; reading it clears it, so the second call returns an
    // empty string.
    EXPECT_EQ(port.ErrString(), "No such file or directory");
    EXPECT_EQ(port.ErrString(), "");
    // Port numbers count from 1: port 1 is ttyS0, and port 3 with the USB flag is ttyUSB2.
    EXPECT_EQ(SerialDevicePath(1, false), "/dev/ttyS0");
    EXPECT_EQ(SerialDevicePath(3, true), "/dev/ttyUSB2");
}

TEST(RS232Hdl, LineSettingsReachTermios)
{
    struct Case { TBaudRate rate; TParity parity; TStopBits stop; THandshake hs; speed_t speed;
                  tcflag_t cset, cclear, iset, iclear; bool fallback; };
    // Each row lists bits that must be set and bits that must be clear in c_cflag and c_iflag, so
    // parity is seen through PARODD, CMSPAR and INPCK. Mark parity sets CMSPAR with PARODD. 14400
    // baud is not taken: 19200 is set instead and noted in Fallbacks.
    const Case cases[] = {
        {B_9600, ParityNone, StopBitOne, Xon_Xoff, B9600, 0, PARENB | CSTOPB | CRTSCTS, IXON | IXOFF, INPCK, false},
        {B_300, ParityOdd, StopBitTwo, HandshakeOff, B300, PARODD | CSTOPB, CRTSCTS, INPCK, IXON, false},
        {B_19200, ParityEven, StopBitOne, RTS_CTS, B19200, CRTSCTS, PARODD | CMSPAR, INPCK, IXON, false},
        {B_57600, ParityMark, StopBitOne, HandshakeOff, B57600, CMSPAR | PARODD, 0, 0, 0, false},
        {B_14400, ParityNone, StopBitOne5, DTR_DSR, B19200, 0, CSTOPB | CRTSCTS, 0, IXON, true},
    };
    // A pseudo-terminal keeps 8 data bits without a parity bit (PARENB), whatever is asked.
    for (const Case &c : cases) {
        Pty pty;
        TRS232Main port;
        PortSettings settings = pty.Settings();
        settings.baudRate = c.rate;
        settings.parity = c.parity;
        settings.stopBits = c.stop;
        settings.handshake = c.hs;
        port.SetSettings(settings);
        ASSERT_EQ(port.Port(), 1);
        const termios t = pty.settings();
        EXPECT_EQ(cfgetospeed(&t), c.speed) << BaudRateName(c.rate).toStdString();
        EXPECT_EQ(t.c_cflag & c.cset, c.cset) << BaudRateName(c.rate).toStdString();
        EXPECT_EQ(t.c_cflag & c.cclear, 0u) << BaudRateName(c.rate).toStdString();
        EXPECT_EQ(t.c_iflag & c.iset, c.iset) << BaudRateName(c.rate).toStdString();
        EXPECT_EQ(t.c_iflag & c.iclear, 0u) << BaudRateName(c.rate).toStdString();
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        if (c.hs == Xon_Xoff) {
            // XON/XOFF sets the start and stop characters to 17 and 19, that is 0x11 and 0x13.
            EXPECT_EQ(t.c_cc[VSTART], 17);
            EXPECT_EQ(t.c_cc[VSTOP], 19);
        }
        EXPECT_EQ(!port.Fallbacks().isEmpty(), c.fallback);
        // Changing a setting of the open port applies it at once.
        settings.baudRate = B_4800;
        port.SetSettings(settings);
        const termios after = pty.settings();
        EXPECT_EQ(cfgetospeed(&after), speed_t(B4800));
    }
}

TEST(RS232Hdl, ReceivesBurstsOnTheEventLoopAndClosesUnderTraffic)
{
    Pty pty;
    TRS232Main port;
    QByteArray got;
    // OnReceive is given the number of bytes ready, and the handler reads exactly that many.
    port.OnReceive = [&](int count) { got += port.ReadAll(count); };
    port.SetSettings(pty.Settings());
    QByteArray sent;
    for (int i = 0; i < 200; ++i) {
        // 200 distinct chunks, each written whole on the master; they must arrive complete and in
        // order.
        const QByteArray chunk = QByteArray::number(i).repeated(20) + "\n";
        ASSERT_EQ(::write(pty.master, chunk.constData(), chunk.size()), chunk.size());
        sent += chunk;
    }
    EXPECT_TRUE(WaitFor([&] { return got.size() >= sent.size(); }));
    EXPECT_EQ(got, sent);
    std::atomic<bool> stop{false};
    // A writer thread keeps the line busy, so the close happens while input is still arriving; the
    // event loop runs before and after it.
    std::thread writer([&] {
        while (!stop)
            (void)!::write(pty.master, "xxxxxxxx", 8);
    });
    ProcessEventsFor(20);
    port.SetPort(0);   // while bytes keep coming
    ProcessEventsFor(20);
    stop = true;
    writer.join();
    EXPECT_EQ(port.Port(), 0);
    // Writing to a closed port writes nothing.
    EXPECT_EQ(port.Write("x", 1), 0);
}

// The station stops the line with XOFF: a write returns at once, its bytes held without holding
// up the event loop, and goes out whole after XON; held past the wait, it is dropped.
TEST(RS232Hdl, AWriteHeldByFlowControlGoesOutAfterXonOrIsDroppedAfterTheWait)
{
    FakeClock clock;
    setProgramClock(&clock);
    Pty pty;
    TRS232Main port;
    port.OnReceive = [&](int count) { port.ReadAll(count); };
    PortSettings settings = pty.Settings();
    settings.handshake = Xon_Xoff;
    port.SetSettings(settings);
    ASSERT_EQ(port.Port(), 1);
    // flow sends XOFF (0x13) or XON (0x11) from the station's side, then waits until the slave's
    // writability matches: writable after XON, not after XOFF.
    const auto flow = [&](char c) {
        ASSERT_EQ(::write(pty.master, &c, 1), 1);
        // The line discipline takes it in a while: the line then has room, or none.
        ASSERT_TRUE(WaitFor([&] {
            pollfd p{pty.slaveFd, POLLOUT, 0};
            return (poll(&p, 1, 0) == 1) == (c == 0x11);
        }));
    };
    QByteArray got;
    // Gathers everything the master can read right now into got and returns it.
    const auto readLine = [&] {
        char buffer[256];
        for (ssize_t n; (n = ::read(pty.master, buffer, sizeof buffer)) > 0;)
            got.append(buffer, size_t(n));
        return got;
    };
    const QByteArray frame = "\x02\x16\x16" "A1: ver.\n" "0123";
    flow(0x13);
    // Write returns the full count while the line is stopped, and the CR queues behind the frame:
    // 16 frame bytes plus 1 make an OutQueue of 17.
    EXPECT_EQ(port.Write(frame.constData(), int(frame.size())), frame.size());
    EXPECT_EQ(port.Write("\r", 1), 1);   // behind it
    EXPECT_EQ(port.OutQueue(), frame.size() + 1);
    ProcessEventsFor(50);
    EXPECT_EQ(readLine(), QByteArray());
    flow(0x11);
    // After XON the held bytes leave in order, the queue empties and no error is set.
    EXPECT_TRUE(WaitFor([&] { return readLine() == frame + "\r"; })) << got.toStdString();
    EXPECT_EQ(port.OutQueue(), 0);
    EXPECT_EQ(port.ErrString(), QString());

    got.clear();
    flow(0x13);
    EXPECT_EQ(port.Write(frame.constData(), int(frame.size())), frame.size());
    // Held past WriteWaitMs, the bytes are dropped: the queue empties and an error is set, and
    // after XON nothing arrives.
    clock.advance(TRS232Main::WriteWaitMs);
    EXPECT_TRUE(WaitFor([&] { return port.OutQueue() == 0; }));
    EXPECT_FALSE(port.ErrString().isEmpty());
    flow(0x11);
    ProcessEventsFor(50);
    EXPECT_EQ(readLine(), QByteArray());
    port.SetPort(0);
    setProgramClock(nullptr);
}

TEST(RS232Hdl, ALineThatHangsUpIsReportedOnceAndNoLongerRead)
{
    // Both ends are closed by hand and set to -1, so the destructor's close calls on them have no
    // effect.
    auto pty = std::make_unique<Pty>();
    TRS232Main port;
    QStringList lost;
    int received = 0;
    port.OnReceive = [&](int count) { received += int(port.ReadAll(count).size()); };
    port.OnLineLost = [&](const QString &error) { lost << error; };
    port.SetSettings(pty->Settings());
    ASSERT_EQ(::write(pty->master, "abc", 3), 3);
    ASSERT_TRUE(WaitFor([&] { return received == 3; }));
    ::close(pty->slaveFd);
    pty->slaveFd = -1;
    ::close(pty->master);
    pty->master = -1;
    // OnLineLost fires once, and the three bytes read earlier are all that is ever received.
    ASSERT_TRUE(WaitFor([&] { return !lost.isEmpty(); }));
    ProcessEventsFor(50);
    EXPECT_EQ(lost.size(), 1) << lost.join('|').toStdString();
    EXPECT_EQ(received, 3);
}

TEST(RS232Hdl, OnlyTheSameDeviceIsTakenAgain)
{
    // An identity is a device number, an owner's user id and whether it is a character device.
    // DeviceRefusal returns an empty string when they match; otherwise it names what differs,
    // giving a device number as major:minor along with the old value.
    const DeviceIdentity open{makedev(136, 4), 1000, true};
    struct Case { DeviceIdentity now; QString refusal; };
    const Case cases[] = {
        {open, QString()},
        {{makedev(136, 5), 1000, true}, "another device (136:5, was 136:4)"},
        {{makedev(136, 4), 1001, true}, "another owner (user 1001, was 1000)"},   // a stranger's terminal
        {{makedev(136, 4), 1000, false}, "not a character device"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceRefusal(open, c.now), c.refusal);

    // Through a link, as a configured device path may be: another terminal there is refused
    // without being opened; the one opened before is taken again.
    QTemporaryDir dir;
    // Two pseudo-terminals, reached through one link path that is moved between them.
    Pty first, second;
    const QString line = dir.filePath("line");
    ASSERT_TRUE(QFile::link(first.slave, line));
    TRS232Main port;
    PortSettings settings = first.Settings();
    settings.device = line;
    port.SetSettings(settings);
    ASSERT_EQ(port.Port(), 1);
    port.Close();
    ASSERT_TRUE(QFile::remove(line));
    ASSERT_TRUE(QFile::link(second.slave, line));
    QString refused;
    // With the link now naming the other terminal, ReopenSame refuses and leaves the port closed.
    // Once the link points back, the port reopens as port 1 and a write reaches the first
    // terminal.
    EXPECT_FALSE(port.ReopenSame(refused));
    EXPECT_TRUE(refused.startsWith("another device")) << refused.toStdString();
    EXPECT_EQ(port.Port(), 0);
    ASSERT_TRUE(QFile::remove(line));
    ASSERT_TRUE(QFile::link(first.slave, line));
    EXPECT_TRUE(port.ReopenSame(refused)) << refused.toStdString();
    EXPECT_EQ(port.Port(), 1);
    ASSERT_EQ(port.Write("x", 1), 1);
    char byte = 0;
    EXPECT_TRUE(WaitFor([&] { return ::read(first.master, &byte, 1) == 1; }));
}

// A pseudo-terminal's number goes to whoever opens the next one: the server does not take such
// a line again by itself.
TEST(RS232Hdl, PseudoTerminalsAreToldFromSerialDevices)
{
    struct Case { DeviceIdentity device; bool pseudoTerminal; };
    // Majors 136 and 143 and the old major 3 count as pseudo-terminals. Major 144 and the serial
    // and USB majors do not, nor does major 136 when it is not a character device.
    const Case cases[] = {
        {{makedev(136, 4), 1000, true}, true},
        {{makedev(143, 1048575), 1000, true}, true},
        {{makedev(3, 1), 0, true}, true},          // the old kind
        {{makedev(4, 64), 0, true}, false},        // a serial port
        {{makedev(188, 0), 0, true}, false},       // a USB adapter
        {{makedev(144, 0), 0, true}, false},
        {{makedev(136, 4), 1000, false}, false},   // not a character device
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsPseudoTerminal(c.device), c.pseudoTerminal) << major(c.device.number) << ":" << minor(c.device.number);
    Pty pty;
    TRS232Main port;
    port.SetSettings(pty.Settings());
    ASSERT_EQ(port.Port(), 1);
    // A port opened on a pseudo-terminal reports an identity recognised as one.
    EXPECT_TRUE(IsPseudoTerminal(port.Identity()));
}

TEST(RS232Hdl, APortIsLockedAndExclusive)
{
    QTemporaryDir locks;
    // Locks go to a temporary folder; Restore sets the folder back to /var/lock when the test
    // ends, also on failure.
    SetSerialLockFolder(locks.path());
    struct Restore
    {
        ~Restore() { SetSerialLockFolder("/var/lock"); }
    } restore;
    Pty pty;
    const QString lockFile = SerialLockFile(pty.slave);
    // The name is LCK.. plus the device path without its first five characters, with slashes
    // replaced: /dev/pts/4 gives LCK..pts_4.
    EXPECT_EQ(lockFile, locks.path() + "/LCK.." + pty.slave.mid(5).replace('/', '_'));
    TRS232Main port, second;
    port.SetSettings(pty.Settings());
    ASSERT_EQ(port.Port(), 1);
    QFile lock(lockFile);
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    // Holds this process's id, right-aligned in ten characters, then an LF.
    EXPECT_EQ(lock.readAll(), QByteArray::number(::getpid()).rightJustified(10) + "\n");
    lock.close();
    // A second port on the same device is refused, even in this process.
    second.SetSettings(pty.Settings());
    EXPECT_EQ(second.Port(), 0);
    EXPECT_TRUE(second.ErrString().contains("is locked by process " + QString::number(::getpid())));
    // Closing gives the lock back; a lock of a process that has ended is taken over.
    port.SetPort(0);
    EXPECT_FALSE(QFile::exists(lockFile));
    // The child exits at once and is reaped, so its id names no running process; a lock naming it
    // is taken over by the second port.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(child).rightJustified(10) + "\n");
    lock.close();
    second.SetSettings(pty.Settings());
    EXPECT_EQ(second.Port(), 1) << second.ErrString().toStdString();
}

TEST(RS232Hdl, ModemLineChangesRaiseEvents)
{
    // Stands in for the modem line calls: Status returns the bits the test sets, and Set counts
    // how often DTR is lowered.
    struct FakeLines : ModemLines
    {
        int bits = 0;
        int dtrDrops = 0;
        int Status(int) override { return bits; }
        void Set(int, int b, bool on) override
        {
            if (b == TIOCM_DTR && !on)
                ++dtrDrops;
        }
    };
    auto lines = std::make_shared<FakeLines>();
    Pty pty;
    TRS232Main port;
    int cdOn = 0, ringOn = 0, ctsEvents = 0;
    port.OnCD = [&](TSignalStat s) { cdOn += s == SignalOn; };
    port.OnRING = [&](TSignalStat s) { ringOn += s == SignalOn; };
    port.OnCTS = [&](TSignalStat) { ++ctsEvents; };
    port.SetModemLines(lines);
    PortSettings settings = pty.Settings();
    // Only CD and RING are watched, so the change on CTS raises no event.
    settings.commEvents = EvCD | EvRING;
    port.SetSettings(settings);
    lines->bits = TIOCM_CD | TIOCM_CTS;
    // A change of bits is noticed some time later, hence the WaitFor.
    EXPECT_TRUE(WaitFor([&] { return cdOn == 1; }));
    EXPECT_EQ(port.CDState(), SignalOn);
    lines->bits = TIOCM_CD | TIOCM_RI;
    EXPECT_TRUE(WaitFor([&] { return ringOn == 1; }));
    EXPECT_EQ(ctsEvents, 0);   // not watched
    // EscapeDTR(true) lowers DTR once through the fake lines.
    port.EscapeDTR(true);
    EXPECT_EQ(lines->dtrDrops, 1);
}
