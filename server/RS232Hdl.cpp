/*
 * Drives one serial device through POSIX termios for TRS232Main, with free helpers for setting
 * names, device paths, lock files and device identity. SetSettings opens the port, applies the
 * settings again or closes it. Open takes a LCK.. file, opens the device exclusively and
 * non-blocking, applies the settings, and arms a read notifier and, when events are watched, a
 * line-check timer. Bytes reach ReadPending, which reads ahead once and hands the count to
 * OnReceive, or reports a lost line. Writes the line refuses are held and sent by a write notifier
 * until a ClockTimer drops them. Close undoes all of it, the lock file included.
 */
#include "RS232Hdl.h"

#include "Clock.h"
#include "HandlerBoundary.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/major.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Indexed by TBaudRate, so the order must follow the enum; BaudRateCount fixes the length.
const int baudValues[BaudRateCount] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400,
                                       56000, 57600, 76800, 115200, 128000, 230400, 460800, 921600};

// The speed termios uses for each rate; the four it lacks take the nearest one.
struct Speed { speed_t code; int value; };
// Same index as baudValues; where the value differs, ApplySettings records a fallback, so B_14400
// runs at 19200.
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
        // TIOCMGET fills the TIOCM_* bits; -1 marks the lines unreadable, and Open stores it in
        // m_lastLines, so WatchLines then runs the timer only when error counters exist.
        return ioctl(fd, TIOCMGET, &bits) == 0 ? bits : -1;
    }
    // TIOCMBIS raises and TIOCMBIC lowers only the given bits; a failing ioctl is ignored.
    void Set(int fd, int bits, bool on) override { ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits); }
};

} // namespace

// rate indexes the table directly, so it must be a TBaudRate value.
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
    // COM1 is index 0: port 3 with usb gives /dev/ttyUSB2.
    return QString(usb ? "/dev/ttyUSB%1" : "/dev/ttyS%1").arg(port - 1);
}

QString DevicePath(const PortSettings &settings)
{
    // A non-empty device path wins; port and usb matter only without one.
    return settings.device.isEmpty() ? SerialDevicePath(settings.port, settings.usb) : settings.device;
}

QString DeviceRefusal(const DeviceIdentity &before, const DeviceIdentity &now)
{
    // Checked in this order, so only the first difference is reported.
    if (!now.characterDevice)
        return "not a character device";
    if (now.number != before.number)
        return QString("another device (%1:%2, was %3:%4)").arg(major(now.number)).arg(minor(now.number))
            .arg(major(before.number)).arg(minor(before.number));
    if (now.owner != before.owner)
        return QString("another owner (user %1, was %2)").arg(now.owner).arg(before.owner);
    return QString();
}

bool IsPseudoTerminal(const DeviceIdentity &device)
{
    // Legacy pty slaves have one major number; Unix98 slaves span UNIX98_PTY_MAJOR_COUNT majors
    // from UNIX98_PTY_SLAVE_MAJOR.
    const unsigned int number = major(device.number);
    return device.characterDevice
        && (number == PTY_SLAVE_MAJOR
            || (number >= UNIX98_PTY_SLAVE_MAJOR && number < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT));
}

namespace {

// SetSerialLockFolder replaces it for every later lock.
QString lockFolder = "/var/lock";

DeviceIdentity IdentityOf(const struct stat &info)
{
    // st_rdev is the number of the device a special file stands for, which DeviceRefusal compares.
    return DeviceIdentity{info.st_rdev, info.st_uid, S_ISCHR(info.st_mode)};
}

// The process id a lock file names; 0 when it names none.
pid_t LockOwner(const QString &file)
{
    QFile lock(file);
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    // The trimmed text of the first 64 bytes; a non-number, zero, a negative or anything beyond
    // INT_MAX gives 0.
    const long pid = lock.read(64).trimmed().toLong(&ok);
    return ok && pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

bool ProcessAlive(pid_t pid)
{
    // Signal 0 only probes: EPERM means the process exists under another user, so it still counts
    // as alive.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

} // namespace

void SetSerialLockFolder(const QString &folder)
{
    lockFolder = folder;
}

QString SerialLockFile(const QString &devicePath)
{
    // Named after the device itself, whatever link led to it: "/dev/pts/3" locks as "LCK..pts_3".
    QString name = QFileInfo(devicePath).canonicalFilePath();
    // canonicalFilePath is empty when the path does not exist, and the given path is used instead.
    if (name.isEmpty())
        name = devicePath;
    if (name.startsWith("/dev/"))
        name.remove(0, 5);
    // Remaining slashes become '_': /dev/ttyS0 gives <folder>/LCK..ttyS0.
    return lockFolder + "/LCK.." + name.replace('/', '_');
}

struct TRS232Main::Counts
{
    // Counters at the last check, which CheckLines compares to find new errors and breaks.
    serial_icounter_struct last;
};

TRS232Main::TRS232Main() : m_lines(std::make_shared<TermiosLines>())
{
    // Both notifiers stay off until Open gives them a descriptor.
    m_notifier.setEnabled(false);
    QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { ReadPending(); });
    m_writeNotifier.setEnabled(false);
    QObject::connect(&m_writeNotifier, &QSocketNotifier::activated, [this] { WriteUnsent(); });
    m_lineTimer.setInterval(LineCheckMs);
    QObject::connect(&m_lineTimer, &QTimer::timeout, [this] { CheckLines(); });
}

TRS232Main::~TRS232Main()
{
    // Frees the descriptor and the lock file even when the owner never calls Close.
    Close();
}

void TRS232Main::SetModemLines(std::shared_ptr<ModemLines> lines)
{
    m_lines = std::move(lines);
}

void TRS232Main::SetPort(int n)
{
    // Numbers out of range leave port and settings unchanged.
    if (n < 0 || n > 256)
        return;
    PortSettings settings = m_settings;
    settings.port = n;
    SetSettings(settings);
}

void TRS232Main::SetSettings(const PortSettings &settings)
{
    // Only an open port can be the same device; the port number is compared too, since an
    // unchanged device path could hide a new port.
    const bool sameDevice = m_fd >= 0 && settings.port == m_settings.port && DevicePath(settings) == Device();
    // Unchanged settings on an open port do nothing, so repeated calls do not disturb the line.
    const bool sameLine = sameDevice && settings == m_settings;
    m_settings = settings;
    if (sameLine)
        return;
    // Only line settings changed: they are applied to the open descriptor, and the line timer
    // follows the new commEvents.
    if (sameDevice) {
        ApplySettings();
        WatchLines();
        return;
    }
    // Close first, so the old lock and descriptor are freed before the new device is locked; port
    // 0 leaves it closed.
    Close();
    if (settings.port > 0)
        Open();
}

bool TRS232Main::ReopenSame(QString &refused)
{
    struct stat info{};
    const QByteArray path = Device().toLocal8Bit();
    // A device that is gone is refused with the system's text, before any lock is taken.
    if (::stat(path.constData(), &info) != 0) {
        refused = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // Open overwrites m_identity, so the old identity is kept to compare with and to restore.
    const DeviceIdentity before = m_identity;
    refused = DeviceRefusal(before, IdentityOf(info));
    if (!refused.isEmpty())
        return false;
    if (!Open()) {
        // ErrString gives Open's failure text and clears the kept error.
        refused = ErrString();
        return false;
    }
    // It may have changed between the look and the open.
    refused = DeviceRefusal(before, m_identity);
    if (refused.isEmpty())
        return true;
    // Close drops the lock and the error; m_identity is put back, so a later ReopenSame still
    // compares against the first device.
    Close();
    m_identity = before;
    return false;
}

// The settings' device: locked, opened exclusively, set up and watched; false with the error
// kept when any step fails.
bool TRS232Main::Open()
{
    const QString device = Device();
    if (!TakeLock(device))
        return false;
    const QByteArray path = device.toLocal8Bit();
    // O_NONBLOCK keeps reads and writes from holding up the event loop; O_NOCTTY keeps the device
    // from becoming the controlling terminal.
    m_fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat info{};
    // TIOCEXCL makes later opens of the terminal by unprivileged processes fail; errno from
    // whichever step failed reaches FailOpen.
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || ioctl(m_fd, TIOCEXCL) != 0 || !ApplySettings()) {
        FailOpen(errno);
        return false;
    }
    m_identity = IdentityOf(info);
    m_readFailed = false;
    // The line states as the port opens; changes from here on are events.
    m_lastLines = LineStatus();
    serial_icounter_struct counts{};
    // TIOCGICOUNT fails on devices without counters; m_counts is then null and line errors and
    // breaks are not reported.
    m_counts.reset(ioctl(m_fd, TIOCGICOUNT, &counts) == 0 ? new Counts{counts} : nullptr);
    // Only the read notifier is enabled; the write notifier waits until a write is held.
    m_notifier.setSocket(m_fd);
    m_notifier.setEnabled(true);
    m_writeNotifier.setSocket(m_fd);
    WatchLines();
    return true;
}

// Only lines that are watched and that the device has are compared.
void TRS232Main::WatchLines()
{
    // commEvents 0 stops the timer even when the lines are readable.
    if (m_settings.commEvents != 0 && (m_lastLines >= 0 || m_counts))
        m_lineTimer.start();
    else
        m_lineTimer.stop();
}

void TRS232Main::FailOpen(int error, const QString &text)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // The lock is removed only when this object took it, and m_lockFile is emptied in the same
    // step.
    if (!m_lockFile.isEmpty())
        QFile::remove(std::exchange(m_lockFile, {}));
    m_lastError = error;
    m_errorText = text;
}

// The lock file of a live process refuses the port; one left by a process that has ended is
// taken over. A folder that cannot hold locks leaves the port unlocked.
bool TRS232Main::TakeLock(const QString &device)
{
    const QString file = SerialLockFile(device);
    const QByteArray name = file.toLocal8Bit();
    // Two attempts: a stale lock removed in the first lets the second create the file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_EXCL makes creation atomic, so only one process can create the lock.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // The pid as ten right-justified characters and a newline, which LockOwner reads back.
            const QByteArray pid = QByteArray::number(qint64(::getpid())).rightJustified(10) + '\n';
            (void)!::write(fd, pid.constData(), size_t(pid.size()));
            ::close(fd);
            m_lockFile = file;
            return true;
        }
        // Any error but an existing file, such as a missing or read-only folder, skips locking and
        // lets the open go on.
        if (errno != EEXIST)
            return true;
        // An unreadable or empty lock names pid 0, which ProcessAlive calls dead, so the file is
        // removed.
        const pid_t owner = LockOwner(file);
        if (ProcessAlive(owner)) {
            FailOpen(EBUSY, QString("%1 is locked by process %2 (%3)").arg(device).arg(owner).arg(file));
            return false;
        }
        QFile::remove(file);
    }
    // Reached when the lock file exists again on both attempts.
    FailOpen(EBUSY, QString("%1: cannot take the lock %2").arg(device, file));
    return false;
}

void TRS232Main::Close()
{
    // DropUnsent turns the write notifier off; the line timer stops so CheckLines never runs on a
    // closed descriptor.
    m_notifier.setEnabled(false);
    m_lineTimer.stop();
    m_readAhead.clear();
    DropUnsent();
    if (m_fd >= 0) {
        ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
    m_fd = -1;
    if (!m_lockFile.isEmpty())
        QFile::remove(std::exchange(m_lockFile, {}));
    // Closing forgets any kept error, so ErrString after it returns empty.
    m_lastError = 0;
    m_errorText.clear();
}

bool TRS232Main::ApplySettings()
{
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0)
        return false;
    // cfmakeraw turns off echo, line editing and character translation, so bytes pass unchanged.
    cfmakeraw(&tio);
    m_fallbacks.clear();
    // B_14400 maps to B19200 and records "14400 Bd -> 19200 Bd" in Fallbacks.
    const Speed speed = termiosSpeeds[m_settings.baudRate];
    if (speed.value != baudValues[m_settings.baudRate])
        m_fallbacks << QString("%1 Bd -> %2 Bd").arg(baudValues[m_settings.baudRate]).arg(speed.value);
    cfsetispeed(&tio, speed.code);
    cfsetospeed(&tio, speed.code);

    // Every bit this function may set is cleared first, so applying again on an open port starts
    // from none of them.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CREAD | CLOCAL;
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // dataBits is held to 5..8: 9 gives CS8, 4 gives CS5.
    tio.c_cflag |= sizes[qBound(5, m_settings.dataBits, 8) - 5];
    switch (m_settings.parity) {
    case ParityNone: break;
    case ParityOdd: tio.c_cflag |= PARENB | PARODD; break;
    case ParityEven: tio.c_cflag |= PARENB; break;
    // CMSPAR makes the parity bit fixed: with PARODD it is always 1 (mark), without it always 0
    // (space).
    case ParityMark: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case ParitySpace: tio.c_cflag |= PARENB | CMSPAR; break;
    }
    // Input parity checking is on only when a parity is set.
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (m_settings.parity != ParityNone)
        tio.c_iflag |= INPCK;
    // termios has no 1.5 stop bits; CSTOPB stays clear, so one is used.
    if (m_settings.stopBits == StopBitOne5)
        m_fallbacks << "1.5 stop bits -> 1";
    if (m_settings.stopBits == StopBitTwo)
        tio.c_cflag |= CSTOPB;
    switch (m_settings.handshake) {
    case HandshakeOff: break;
    case Xon_Xoff:
        tio.c_iflag |= IXON | IXOFF;
        tio.c_cc[VSTART] = 17;
        tio.c_cc[VSTOP] = 19;
        break;
    case RTS_CTS: tio.c_cflag |= CRTSCTS; break;
    // DTR/DSR has no termios flag, so no handshake is set.
    case DTR_DSR: m_fallbacks << "DTR/DSR handshake -> OFF"; break;
    }
    // VMIN and VTIME 0 make read return at once with what is there.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return false;
    // Lines that no handshake drives keep the levels asked for; a pty has none and says so.
    if (m_settings.handshake != RTS_CTS)
        m_lines->Set(m_fd, TIOCM_RTS, m_settings.rtsLine == SignalOn);
    m_lines->Set(m_fd, TIOCM_DTR, m_settings.dtrLine == SignalOn);
    return true;
}

QString TRS232Main::SeriString() const
{
    if (m_fd < 0)
        return "Not open";
    // A device path set in place of the port number is what was opened, and is named so.
    const PortSettings &s = m_settings;
    const QString name = s.device.isEmpty() ? QString("COM%1").arg(s.port) : s.device;
    return QString("%1:%2,%3,%4,%5,%6").arg(name, BaudRateName(s.baudRate)).arg(s.dataBits)
        .arg(ParityName(s.parity), StopBitsName(s.stopBits), HandshakeName(s.handshake));
}

QString TRS232Main::ErrString()
{
    // Both are taken and cleared, so a second call returns empty until a new error.
    const int code = std::exchange(m_lastError, 0);
    const QString text = std::exchange(m_errorText, {});
    if (code == 0)
        return QString();
    // Text set by FailOpen wins over strerror.
    return text.isEmpty() ? QString::fromLocal8Bit(strerror(code)) : text;
}

int TRS232Main::Write(const char *data, int count)
{
    if (m_fd < 0)
        return 0;
    // Bytes after held ones wait behind them.
    if (!m_unsent.isEmpty()) {
        // Reported as taken though only queued; the write wait may still drop it.
        m_unsent.append(data, count);
        return count;
    }
    const int written = WriteNow(data, count);
    // An error other than EAGAIN returns the partial count and keeps the error for ErrString.
    if (written == count || m_lastError != EAGAIN)
        return written;
    // EAGAIN is no error here: the rest is held and the write notifier resumes it.
    m_lastError = 0;
    m_unsent = QByteArray(data + written, count - written);
    m_writeNotifier.setEnabled(true);
    // If the line stays blocked for WriteWaitMs, the held bytes are dropped and EAGAIN is left for
    // ErrString.
    m_writeWait.Start(WriteWaitMs, [this] {
        DropUnsent();
        m_lastError = EAGAIN;
    });
    return count;
}

int TRS232Main::WriteNow(const char *data, int count)
{
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(m_fd, data + written, size_t(count - written));
        if (n > 0) {
            written += int(n);
            continue;
        }
        // An interrupted write is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return counts as EAGAIN, so the loop cannot spin.
        m_lastError = n < 0 ? errno : EAGAIN;
        break;
    }
    return written;
}

// The line takes bytes again.
void TRS232Main::WriteUnsent()
{
    const int written = WriteNow(m_unsent.constData(), int(m_unsent.size()));
    // Written bytes leave from the front, so the rest keeps its order.
    m_unsent.remove(0, written);
    // Finished or failed: notifier and timeout stop and any error stays kept; still blocked:
    // EAGAIN is cleared and the next writable signal resumes.
    if (m_unsent.isEmpty() || m_lastError != EAGAIN)
        DropUnsent();
    else
        m_lastError = 0;
}

void TRS232Main::DropUnsent()
{
    m_unsent.clear();
    m_writeNotifier.setEnabled(false);
    // Stopping the wait keeps its drop action from running later on newer data.
    m_writeWait.Stop();
}

int TRS232Main::Read(char *data, int count)
{
    if (m_fd < 0 || count <= 0)
        return 0;
    // Bytes ReadPending read ahead are served first, without touching the descriptor, even when
    // more wait there.
    if (!m_readAhead.isEmpty()) {
        const int n = int(std::min<qsizetype>(count, m_readAhead.size()));
        std::memcpy(data, m_readAhead.constData(), size_t(n));
        m_readAhead.remove(0, n);
        return n;
    }
    const ssize_t n = ::read(m_fd, data, size_t(count));
    if (n < 0) {
        // EAGAIN means nothing to read; only real errors are kept and set m_readFailed for
        // ReadPending.
        if (errno != EAGAIN && errno != EINTR) {
            m_lastError = errno;
            m_readFailed = true;
        }
        return 0;
    }
    return int(n);
}

QByteArray TRS232Main::ReadAll(int count)
{
    QByteArray bytes;
    // What was read ahead is handed on as it is when all of it is wanted.
    if (!m_readAhead.isEmpty() && count >= m_readAhead.size()) {
        count -= int(m_readAhead.size());
        bytes = std::exchange(m_readAhead, {});
    }
    // Reads 8192-byte pieces until count is met or Read gives 0, for no data or an error.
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
    // The kernel's count plus what was read ahead; 0 when closed or when FIONREAD fails.
    return count + int(m_readAhead.size());
}

// What the line holds now, in one read: the count of the bytes waiting to be taken.
int TRS232Main::ReadAhead()
{
    char buffer[8192];
    // While bytes are still read ahead, Read hands them back and they are stored again, so no new
    // bytes are read until the handler takes them.
    if (const int n = Read(buffer, sizeof buffer); n > 0)
        m_readAhead = QByteArray(buffer, n);
    return int(m_readAhead.size());
}

int TRS232Main::PurgeRx()
{
    m_readAhead.clear();
    // Read-ahead bytes go too; returns m_lastError, 0 unless this or an earlier failure set it.
    if (m_fd >= 0 && tcflush(m_fd, TCIFLUSH) != 0)
        m_lastError = errno;
    return m_lastError;
}

int TRS232Main::PurgeTx()
{
    // Held bytes go first, so nothing is written after the flush.
    DropUnsent();
    if (m_fd >= 0 && tcflush(m_fd, TCOFLUSH) != 0)
        m_lastError = errno;
    return m_lastError;
}

void TRS232Main::EscapeDTR(bool drop)
{
    if (m_fd >= 0 && m_settings.handshake != DTR_DSR)
        m_lines->Set(m_fd, TIOCM_DTR, !drop);
}

int TRS232Main::LineStatus() const
{
    return m_fd >= 0 ? m_lines->Status(m_fd) : -1;
}

TSignalStat TRS232Main::LineBitState(int bit) const
{
    const int status = LineStatus();
    // An unreadable status counts as Off for every line.
    return status >= 0 && (status & bit) ? SignalOn : SignalOff;
}

TSignalStat TRS232Main::CTSState() const { return LineBitState(TIOCM_CTS); }
TSignalStat TRS232Main::DSRState() const { return LineBitState(TIOCM_DSR); }
TSignalStat TRS232Main::RINGState() const { return LineBitState(TIOCM_RI); }
TSignalStat TRS232Main::CDState() { return LineBitState(TIOCM_CD); }

void TRS232Main::DoReceive(int count)
{
    if (OnReceive) {
        OnReceive(count);
        return;
    }
    // Nobody takes the bytes: drop them, or the event loop would report them without end.
    ReadAll(count);
}

void TRS232Main::DoEvent(int mask)
{
    // Each set bit raises its handler once, in this order; an unset handler skips its event.
    if ((mask & EvCTS) && OnCTS)
        OnCTS(CTSState());
    if ((mask & EvDSR) && OnDSR)
        OnDSR(DSRState());
    if ((mask & EvCD) && OnCD)
        OnCD(CDState());
    if ((mask & EvRING) && OnRING)
        OnRING(RINGState());
    // The text carries m_errorFlags as a number: an overrun with a parity error gives 6.
    if ((mask & EvError) && OnError)
        OnError("DoEvent:" + QString::number(m_errorFlags));
    if ((mask & EvBreak) && OnBreak)
        OnBreak();
}

// The descriptor is readable: bytes have come, or the device hung up or failed. A handler's
// failure must not leave the event loop.
void TRS232Main::ReadPending()
{
    if (m_fd < 0)
        return;
    CatchAtBoundary([this] {
        // Cleared so that only failures of this event's reads count.
        m_readFailed = false;
        // Bytes whose reads did not fail end the event; a readable descriptor without bytes is
        // checked for a hang-up below.
        if (const int count = ReadAhead(); count > 0) {
            DoReceive(count);
            if (!m_readFailed)
                return;
        }
        if (m_fd < 0)
            return;   // a handler closed the port
        pollfd p{m_fd, POLLIN, 0};
        // poll with timeout 0 only samples; POLLHUP, POLLERR or POLLNVAL mark the line lost.
        const bool failed = m_readFailed || (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)));
        if (!failed)
            return;
        char byte;
        // A read that does not fail is named a hang-up; a failing read gives errno's text.
        const QString error = m_readFailed || ::read(m_fd, &byte, 1) < 0 ? QString::fromLocal8Bit(strerror(errno))
                                                                         : QString("hang-up");
        // A lost line is no longer watched until it is closed.
        m_notifier.setEnabled(false);
        // OnLineLost runs once per loss because the notifier that led here is now off.
        m_lineTimer.stop();
        if (OnLineLost)
            OnLineLost(error);
    }, [this](const QString &error) {
        // Text from the boundary's failure path reaches OnError prefixed with EXCEPTION.
        if (OnError)
            OnError("EXCEPTION: " + error);
    });
}

void TRS232Main::CheckLines()
{
    int mask = 0;
    const int lines = LineStatus();
    // Changes are compared only when both samples were readable; the first readable one just sets
    // the base.
    if (lines >= 0 && m_lastLines >= 0) {
        // XOR marks changed bits: CTS falling from set to clear gives EvCTS.
        const int changed = lines ^ m_lastLines;
        if (changed & TIOCM_CTS) mask |= EvCTS;
        if (changed & TIOCM_DSR) mask |= EvDSR;
        if (changed & TIOCM_CD) mask |= EvCD;
        if (changed & TIOCM_RI) mask |= EvRING;
    }
    m_lastLines = lines;
    serial_icounter_struct count{};
    if (m_counts && ioctl(m_fd, TIOCGICOUNT, &count) == 0) {
        const serial_icounter_struct &last = m_counts->last;
        // A counter that moved since the last check sets its flag: a buffer overrun and a frame
        // error give 1|8 = 9.
        const int errors = (count.buf_overrun != last.buf_overrun ? 1 : 0)
            | (count.overrun != last.overrun ? 2 : 0) | (count.parity != last.parity ? 4 : 0)
            | (count.frame != last.frame ? 8 : 0);
        if (errors) {
            m_errorFlags = errors;
            mask |= EvError;
        }
        if (count.brk != last.brk)
            mask |= EvBreak;
        // The snapshot always moves on, so each error is counted once.
        m_counts->last = count;
    }
    // Only events the settings ask for are raised, while the samples above move on anyway, so
    // turning an event on does not report old changes.
    mask &= m_settings.commEvents;
    if (mask)
        DoEvent(mask);
}
