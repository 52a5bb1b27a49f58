#include "RS232Hdl.h"
#include "StationSim.h"

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A bare pseudo-terminal: the test writes on the master, the component opens the slave.
struct Pty
{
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
    port.SetDevice(pty.slave);
    port.SetBaudRate(B_115200);
    port.SetParity(ParityEven);
    port.SetStopBits(StopBitTwo);
    port.SetHandshake(RTS_CTS);
    port.SetPort(3);
    ASSERT_EQ(port.Port(), 3);
    EXPECT_EQ(port.SeriString(), pty.slave + ":115200,8,Even,2,RTSCTS");   // the device opened
    port.SetPort(257);
    EXPECT_EQ(port.Port(), 3);
    port.SetPort(0);
    EXPECT_EQ(port.SeriString(), "Not open");
}

TEST(RS232Hdl, MissingDeviceKeepsTheSystemError)
{
    TRS232Main port;
    port.SetDevice("/nonexistent/tty");
    port.SetPort(1);
    EXPECT_EQ(port.Port(), 0);
    EXPECT_EQ(port.SeriString(), "Not open");
    EXPECT_EQ(port.ErrString(), "No such file or directory");
    EXPECT_EQ(port.ErrString(), "");
    EXPECT_EQ(SerialDevicePath(1, false), "/dev/ttyS0");
    EXPECT_EQ(SerialDevicePath(3, true), "/dev/ttyUSB2");
}

TEST(RS232Hdl, LineSettingsReachTermios)
{
    struct Case { TBaudRate rate; TParity parity; TStopBits stop; THandshake hs; speed_t speed;
                  tcflag_t cset, cclear, iset, iclear; bool fallback; };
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
        port.SetDevice(pty.slave);
        port.SetBaudRate(c.rate);
        port.SetParity(c.parity);
        port.SetStopBits(c.stop);
        port.SetHandshake(c.hs);
        port.SetPort(1);
        ASSERT_EQ(port.Port(), 1);
        const termios t = pty.settings();
        EXPECT_EQ(cfgetospeed(&t), c.speed) << BaudRateName(c.rate).toStdString();
        EXPECT_EQ(t.c_cflag & c.cset, c.cset) << BaudRateName(c.rate).toStdString();
        EXPECT_EQ(t.c_cflag & c.cclear, 0u) << BaudRateName(c.rate).toStdString();
        EXPECT_EQ(t.c_iflag & c.iset, c.iset) << BaudRateName(c.rate).toStdString();
        EXPECT_EQ(t.c_iflag & c.iclear, 0u) << BaudRateName(c.rate).toStdString();
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        if (c.hs == Xon_Xoff) {
            EXPECT_EQ(t.c_cc[VSTART], 17);
            EXPECT_EQ(t.c_cc[VSTOP], 19);
        }
        EXPECT_EQ(!port.Fallbacks().isEmpty(), c.fallback);
        // Changing a setting of the open port applies it at once.
        port.SetBaudRate(B_4800);
        const termios after = pty.settings();
        EXPECT_EQ(cfgetospeed(&after), speed_t(B4800));
    }
}

TEST(RS232Hdl, ReceivesBurstsAndClosesUnderTraffic)
{
    Pty pty;
    TRS232Main port;
    std::mutex m;
    QByteArray got;
    port.OnReceive = [&](int count) {
        QByteArray buf(count, 0);
        const int n = port.Read(buf.data(), count);
        std::lock_guard lock(m);
        got += buf.left(n);
    };
    port.SetDevice(pty.slave);
    port.SetPort(1);
    QByteArray sent;
    for (int i = 0; i < 200; ++i) {
        const QByteArray chunk = QByteArray::number(i).repeated(20) + "\n";
        ASSERT_EQ(::write(pty.master, chunk.constData(), chunk.size()), chunk.size());
        sent += chunk;
    }
    EXPECT_TRUE(StationSim::waitUntil([&] { std::lock_guard lock(m); return got.size() >= sent.size(); }));
    {
        std::lock_guard lock(m);
        EXPECT_EQ(got, sent);
    }
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop)
            (void)!::write(pty.master, "xxxxxxxx", 8);
    });
    port.SetPort(0);   // joins the reader thread while bytes keep coming
    stop = true;
    writer.join();
    EXPECT_EQ(port.Port(), 0);
    // Writing to a closed port writes nothing.
    EXPECT_EQ(port.Write("x", 1), 0);
}

TEST(RS232Hdl, ModemLineChangesRaiseEvents)
{
    struct FakeLines : ModemLines
    {
        std::atomic<int> bits{0};
        std::atomic<int> dtrDrops{0};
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
    std::atomic<int> cdOn{0}, ringOn{0}, ctsEvents{0};
    port.OnCD = [&](TSignalStat s) { cdOn += s == SignalOn; };
    port.OnRING = [&](TSignalStat s) { ringOn += s == SignalOn; };
    port.OnCTS = [&](TSignalStat) { ++ctsEvents; };
    port.SetModemLines(lines);
    port.SetCommEvents(EvCD | EvRING);
    port.SetDevice(pty.slave);
    port.SetPort(1);
    lines->bits = TIOCM_CD | TIOCM_CTS;
    EXPECT_TRUE(StationSim::waitUntil([&] { return cdOn == 1; }));
    EXPECT_EQ(port.CDState(), SignalOn);
    lines->bits = TIOCM_CD | TIOCM_RI;
    EXPECT_TRUE(StationSim::waitUntil([&] { return ringOn == 1; }));
    EXPECT_EQ(ctsEvents, 0);   // not watched
    port.EscapeDTR(true);
    EXPECT_EQ(lines->dtrDrops, 1);
}
