#include "RS232Hdl.h"

#include "HandlerBoundary.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

const int baudValues[BaudRateCount] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400,
                                       56000, 57600, 76800, 115200, 128000, 230400, 460800, 921600};

// The speed termios uses for each rate; the four it lacks take the nearest one.
struct Speed { speed_t code; int value; };
const Speed termiosSpeeds[BaudRateCount] = {
    {B110, 110}, {B300, 300}, {B600, 600}, {B1200, 1200}, {B2400, 2400}, {B4800, 4800},
    {B9600, 9600}, {B19200, 19200}, {B19200, 19200}, {B38400, 38400}, {B57600, 57600},
    {B57600, 57600}, {B57600, 57600}, {B115200, 115200}, {B115200, 115200}, {B230400, 230400},
    {B460800, 460800}, {B921600, 921600}};

class TermiosLines : public ModemLines
{
public:
    int Status(int fd) override
    {
        int bits = 0;
        return ioctl(fd, TIOCMGET, &bits) == 0 ? bits : -1;
    }
    void Set(int fd, int bits, bool on) override { ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits); }
};

} // namespace

int BaudRateValue(TBaudRate rate) { return baudValues[rate]; }
QString BaudRateName(TBaudRate rate) { return QString::number(baudValues[rate]); }

QString ParityName(TParity parity)
{
    static const char *names[] = {"None", "Odd", "Even", "Mark", "Space"};
    return names[parity];
}

QString StopBitsName(TStopBits stopBits)
{
    static const char *names[] = {"1", "1.5", "2"};
    return names[stopBits];
}

QString HandshakeName(THandshake handshake)
{
    static const char *names[] = {"OFF", "XONXOFF", "RTSCTS", "DTRDSR"};
    return names[handshake];
}

QString SignalName(TSignalStat state) { return state == SignalOn ? "On" : "Off"; }

QString SerialDevicePath(int port, bool usb)
{
    return QString(usb ? "/dev/ttyUSB%1" : "/dev/ttyS%1").arg(port - 1);
}

TRS232Main::TRS232Main() : m_lines(std::make_shared<TermiosLines>()) {}

TRS232Main::~TRS232Main()
{
    ClosePort();
}

QString TRS232Main::Device() const
{
    return m_device.isEmpty() ? SerialDevicePath(m_port, m_usb) : m_device;
}

void TRS232Main::SetModemLines(std::shared_ptr<ModemLines> lines)
{
    m_lines = std::move(lines);
}

void TRS232Main::SetPort(int n)
{
    if (n < 0 || n > 256 || (n == m_port && m_fd >= 0))
        return;
    ClosePort();
    m_port = n;
    if (n == 0)
        return;
    const QByteArray path = Device().toLocal8Bit();
    m_fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0 || ioctl(m_fd, TIOCEXCL) != 0 || !ApplySettings()) {
        m_lastError = errno;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_port = 0;
        return;
    }
    m_wakeFd = eventfd(0, EFD_NONBLOCK);
    m_stop = false;
    m_lost = false;
    // The line states as the port opens; changes from here on are events.
    m_reader = std::thread([this, lines = LineStatus()] { ReaderLoop(lines); });
}

void TRS232Main::ClosePort()
{
    if (m_reader.joinable()) {
        m_stop = true;
        const uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
        m_reader.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
    if (m_fd >= 0) {
        ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
    m_fd = -1;
    m_lastError = 0;
}

bool TRS232Main::ApplySettings()
{
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    m_fallbacks.clear();
    const Speed speed = termiosSpeeds[m_baudRate];
    if (speed.value != baudValues[m_baudRate])
        m_fallbacks << QString("%1 Bd -> %2 Bd").arg(baudValues[m_baudRate]).arg(speed.value);
    cfsetispeed(&tio, speed.code);
    cfsetospeed(&tio, speed.code);

    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CREAD | CLOCAL;
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= sizes[qBound(5, m_dataBits, 8) - 5];
    switch (m_parity) {
    case ParityNone: break;
    case ParityOdd: tio.c_cflag |= PARENB | PARODD; break;
    case ParityEven: tio.c_cflag |= PARENB; break;
    case ParityMark: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case ParitySpace: tio.c_cflag |= PARENB | CMSPAR; break;
    }
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (m_parity != ParityNone)
        tio.c_iflag |= INPCK;
    if (m_stopBits == StopBitOne5)
        m_fallbacks << "1.5 stop bits -> 1";
    if (m_stopBits == StopBitTwo)
        tio.c_cflag |= CSTOPB;
    switch (m_handshake) {
    case HandshakeOff: break;
    case Xon_Xoff:
        tio.c_iflag |= IXON | IXOFF;
        tio.c_cc[VSTART] = 17;
        tio.c_cc[VSTOP] = 19;
        break;
    case RTS_CTS: tio.c_cflag |= CRTSCTS; break;
    case DTR_DSR: m_fallbacks << "DTR/DSR handshake -> OFF"; break;
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return false;
    // Lines that no handshake drives keep the levels asked for; a pty has none and says so.
    if (m_handshake != RTS_CTS)
        m_lines->Set(m_fd, TIOCM_RTS, m_rtsLine == SignalOn);
    m_lines->Set(m_fd, TIOCM_DTR, m_dtrLine == SignalOn);
    return true;
}

void TRS232Main::SetBaudRate(TBaudRate rate)
{
    m_baudRate = rate;
    if (m_fd >= 0)
        ApplySettings();
}

void TRS232Main::SetParity(TParity parity)
{
    m_parity = parity;
    if (m_fd >= 0)
        ApplySettings();
}

void TRS232Main::SetDataBits(int bits)
{
    m_dataBits = qBound(5, bits, 8);
    if (m_fd >= 0)
        ApplySettings();
}

void TRS232Main::SetStopBits(TStopBits stopBits)
{
    m_stopBits = stopBits;
    if (m_fd >= 0)
        ApplySettings();
}

void TRS232Main::SetHandshake(THandshake handshake)
{
    m_handshake = handshake;
    if (m_fd >= 0)
        ApplySettings();
}

void TRS232Main::SetRTSLine(TSignalStat state)
{
    m_rtsLine = state;
    if (m_fd >= 0)
        ApplySettings();
}

void TRS232Main::SetDTRLine(TSignalStat state)
{
    m_dtrLine = state;
    if (m_fd >= 0)
        ApplySettings();
}

QString TRS232Main::SeriString() const
{
    if (m_port == 0)
        return "Not open";
    // A device path set in place of the port number is what was opened, and is named so.
    const QString name = m_device.isEmpty() ? QString("COM%1").arg(m_port) : m_device;
    return QString("%1:%2,%3,%4,%5,%6").arg(name, BaudRateName(m_baudRate)).arg(m_dataBits)
        .arg(ParityName(m_parity), StopBitsName(m_stopBits), HandshakeName(m_handshake));
}

QString TRS232Main::ErrString()
{
    const int code = m_lastError.exchange(0);
    return code == 0 ? QString() : QString::fromLocal8Bit(strerror(code));
}

int TRS232Main::Write(const char *data, int count)
{
    std::lock_guard lock(m_writeMutex);
    if (m_fd < 0)
        return 0;
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(m_fd, data + written, size_t(count - written));
        if (n > 0) {
            written += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{m_fd, POLLOUT, 0};
            if (poll(&p, 1, 2000) > 0)
                continue;
        }
        m_lastError = errno;
        break;
    }
    return written;
}

int TRS232Main::Read(char *data, int count)
{
    if (m_fd < 0 || count <= 0)
        return 0;
    const ssize_t n = ::read(m_fd, data, size_t(count));
    if (n < 0) {
        if (errno != EAGAIN)
            m_lastError = errno;
        return 0;
    }
    return int(n);
}

QByteArray TRS232Main::ReadAll(int count)
{
    QByteArray bytes;
    char buffer[8192];
    while (count > 0) {
        const int n = Read(buffer, std::min(count, int(sizeof buffer)));
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        count -= n;
    }
    return bytes;
}

int TRS232Main::InQueue() const
{
    int count = 0;
    if (m_fd < 0 || ioctl(m_fd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

int TRS232Main::PurgeRx()
{
    if (m_fd >= 0 && tcflush(m_fd, TCIFLUSH) != 0)
        m_lastError = errno;
    return m_lastError;
}

int TRS232Main::PurgeTx()
{
    if (m_fd >= 0 && tcflush(m_fd, TCOFLUSH) != 0)
        m_lastError = errno;
    return m_lastError;
}

void TRS232Main::EscapeDTR(bool drop)
{
    if (m_fd >= 0 && m_handshake != DTR_DSR)
        m_lines->Set(m_fd, TIOCM_DTR, !drop);
}

int TRS232Main::LineStatus() const
{
    return m_fd >= 0 ? m_lines->Status(m_fd) : -1;
}

TSignalStat TRS232Main::LineBitState(int bit) const
{
    const int status = LineStatus();
    return status >= 0 && (status & bit) ? SignalOn : SignalOff;
}

TSignalStat TRS232Main::CTSState() const { return LineBitState(TIOCM_CTS); }
TSignalStat TRS232Main::DSRState() const { return LineBitState(TIOCM_DSR); }
TSignalStat TRS232Main::RINGState() const { return LineBitState(TIOCM_RI); }

TSignalStat TRS232Main::CDState()
{
    m_lastCarrier = LineBitState(TIOCM_CD);
    return m_lastCarrier;
}

void TRS232Main::DoReceive(int count)
{
    if (OnReceive) {
        OnReceive(count);
        return;
    }
    // Nobody takes the bytes: drop them, or the reader would be woken for them without end.
    ReadAll(count);
}

void TRS232Main::DoEvent(int mask)
{
    if ((mask & EvCTS) && OnCTS)
        OnCTS(CTSState());
    if ((mask & EvDSR) && OnDSR)
        OnDSR(DSRState());
    if ((mask & EvCD) && OnCD)
        OnCD(CDState());
    if ((mask & EvRING) && OnRING)
        OnRING(RINGState());
    if ((mask & EvError) && OnError)
        OnError("DoEvent:" + QString::number(m_errorFlags));
    if ((mask & EvBreak) && OnBreak)
        OnBreak();
}

// What the reader compares between its steps.
struct TRS232Main::ReaderState
{
    int lastLines = 0;
    serial_icounter_struct lastCount{};
    bool haveCounts = false;
    std::chrono::steady_clock::time_point lastCheck;
};

void TRS232Main::ReaderLoop(int lastLines)
{
    ReaderState state;
    state.lastLines = lastLines;
    state.haveCounts = ioctl(m_fd, TIOCGICOUNT, &state.lastCount) == 0;
    state.lastCheck = std::chrono::steady_clock::now();
    while (!m_stop) {
        // A handler's failure must not end the thread, and with it the program.
        CatchAtBoundary([&] { ReaderStep(state); }, [this](const QString &error) {
            if (OnError)
                OnError("EXCEPTION: " + error);
        });
    }
}

// Waits on the descriptor with poll; modem lines and line-error counters have no events on
// Linux, so they are compared about every 100 ms.
void TRS232Main::ReaderStep(ReaderState &state)
{
    using namespace std::chrono;
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    // A lost line is no longer watched: the reader waits to be stopped.
    const int ready = m_lost ? poll(&fds[1], 1, -1) : poll(fds, 2, m_sleeptime);
    if (m_stop || m_lost)
        return;
    bool received = false;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        const int count = InQueue();
        if (count > 0) {
            DoReceive(count);
            received = true;
        }
    }
    if (ready > 0 && !received && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        char byte;
        const QString error = ::read(m_fd, &byte, 1) < 0 ? QString::fromLocal8Bit(strerror(errno)) : QString("hang-up");
        m_lost = true;
        if (OnLineLost)
            OnLineLost(error);
        return;
    }

    if (steady_clock::now() - state.lastCheck < milliseconds(100))
        return;
    state.lastCheck = steady_clock::now();
    int mask = 0;
    const int lines = LineStatus();
    if (lines >= 0 && state.lastLines >= 0) {
        const int changed = lines ^ state.lastLines;
        if (changed & TIOCM_CTS) mask |= EvCTS;
        if (changed & TIOCM_DSR) mask |= EvDSR;
        if (changed & TIOCM_CD) mask |= EvCD;
        if (changed & TIOCM_RI) mask |= EvRING;
    }
    state.lastLines = lines;
    serial_icounter_struct count{};
    if (state.haveCounts && ioctl(m_fd, TIOCGICOUNT, &count) == 0) {
        const serial_icounter_struct &last = state.lastCount;
        const int errors = (count.buf_overrun != last.buf_overrun ? 1 : 0)
            | (count.overrun != last.overrun ? 2 : 0) | (count.parity != last.parity ? 4 : 0)
            | (count.frame != last.frame ? 8 : 0);
        if (errors) {
            m_errorFlags = errors;
            mask |= EvError;
        }
        if (count.brk != last.brk)
            mask |= EvBreak;
        state.lastCount = count;
    }
    mask &= m_commEvents;
    if (mask)
        DoEvent(mask);
}
