#include "StationSim.h"

#include "CodePage.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr char STX = 0x02, ACK = 0x06, LF = 0x0A, CR = 0x0D, NAK = 0x15, SYN = 0x16, CAN = 0x18,
               SUB = 0x1A;
constexpr int CrWaitMs = 50;     // the CR of a multi-line frame may come a moment after the digits

QByteArray hex4(uint32_t sum, bool lower = false)
{
    QByteArray digits = QByteArray::number(sum & 0xFFFF, 16).rightJustified(4, '0');
    return lower ? digits : digits.toUpper();
}

uint32_t byteSum(const QByteArray &bytes)
{
    uint32_t sum = 0;
    for (char c : bytes)
        sum += uint8_t(c);
    return sum;
}

int32_t signedSum(const QByteArray &bytes)
{
    int32_t sum = 0;
    for (char c : bytes)
        sum += int8_t(c);
    return sum;
}

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int speedValue(speed_t s)
{
    static const std::pair<speed_t, int> table[] = {
        {B110, 110}, {B300, 300}, {B600, 600}, {B1200, 1200}, {B2400, 2400}, {B4800, 4800},
        {B9600, 9600}, {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
        {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    for (const auto &[code, value] : table)
        if (code == s)
            return value;
    return 0;
}
} // namespace

namespace {
int openMaster()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
        return master;
    if (master >= 0)
        ::close(master);
    return -1;
}
} // namespace

StationSim::StationSim()
{
    const int master = openMaster();
    if (master < 0)
        throw std::runtime_error("no pseudo-terminal");
    openLine(master);
}

StationSim::~StationSim()
{
    unplug();
}

void StationSim::openLine(int master)
{
    m_master = master;
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    // Held open so the line stays up between the server's opens, and to read its speed.
    m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    // Packet mode: a read tells when the other end purges its input.
    int packet = 1;
    ioctl(m_master, TIOCPKT, &packet);
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void StationSim::unplug()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
    ::close(m_slave);
    ::close(m_master);
    m_slave = m_master = -1;
    m_output.clear();
    m_outbox.clear();
}

// The kernel hands out the lowest free number: the ones below it that are free now are held
// until the old one is had again.
bool StationSim::plugBack(int timeoutMs)
{
    std::vector<int> others;
    int found = -1;
    waitUntil([&] {
        const int master = openMaster();
        if (master >= 0 && QString::fromLocal8Bit(ptsname(master)) == m_slavePath)
            found = master;
        else if (master >= 0 && others.size() < 64)
            others.push_back(master);
        else if (master >= 0)
            ::close(master);
        return found >= 0;
    }, timeoutMs);
    for (int fd : others)
        ::close(fd);
    if (found < 0)
        return false;
    openLine(found);
    return true;
}

void StationSim::withModel(const std::function<void(StationModel &)> &change)
{
    std::lock_guard lock(m_mutex);
    change(m_model);
}

void StationSim::injectFaults(std::vector<Fault> faults)
{
    std::lock_guard lock(m_mutex);
    m_faults.insert(m_faults.end(), faults.begin(), faults.end());
}

void StationSim::setChecksum(bool on)
{
    std::lock_guard lock(m_mutex);
    m_checksum = on;
}

void StationSim::setLineDelay(int ms)
{
    std::lock_guard lock(m_mutex);
    m_lineDelay = ms;
}

void StationSim::setProbeBaud(int baud)
{
    std::lock_guard lock(m_mutex);
    m_probeBaud = baud;
}

void StationSim::setCancelPrompt(bool on)
{
    std::lock_guard lock(m_mutex);
    m_cancelPrompt = on;
}

void StationSim::sendRaw(const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    post(bytes);
    sendDue();
}

void StationSim::setModem(const Modem &modem)
{
    std::lock_guard lock(m_mutex);
    m_modem = modem;
}

bool StationSim::carrier() const
{
    std::lock_guard lock(m_mutex);
    return m_carrier;
}

void StationSim::dropCarrier()
{
    std::lock_guard lock(m_mutex);
    m_carrier = false;
}

void StationSim::setDtr(bool on)
{
    std::lock_guard lock(m_mutex);
    if (!on && m_modem.hangUpOnDtrDrop)
        m_carrier = false;
}

bool StationSim::lineIdle() const
{
    std::lock_guard lock(m_mutex);
    // A poll waits for bytes still on their way into the line's buffer.
    pollfd ends[2] = {{m_master, POLLIN, 0}, {m_slave, POLLIN, 0}};
    return poll(ends, 2, 0) == 0 && m_outbox.empty() && m_output.isEmpty() && !(m_modem.enabled && !m_carrier && m_input.contains(CR));
}

std::vector<QByteArray> StationSim::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

QByteArray StationSim::received() const
{
    std::lock_guard lock(m_mutex);
    return m_allReceived;
}

int StationSim::slaveBaud() const
{
    termios tio{};
    if (tcgetattr(m_slave, &tio) != 0)
        return 0;
    return speedValue(cfgetospeed(&tio));
}

bool StationSim::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const int64_t end = nowMs() + timeoutMs;
    while (!condition()) {
        if (nowMs() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void StationSim::run()
{
    while (!m_stop) {
        int waitMs = 10;
        bool pending = false;
        {
            std::lock_guard lock(m_mutex);
            if (!m_outbox.empty())
                waitMs = int(std::clamp<int64_t>(m_outbox.front().dueMs - nowMs(), 0, waitMs));
            pending = !m_output.isEmpty();
        }
        pollfd p{m_master, short(POLLIN | (pending ? POLLOUT : 0)), 0};
        const bool readable = poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN);
        if (!readable && (p.revents & POLLHUP))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(m_mutex);
        if (readable)
            read();
        flushOutput();
        process();
        if (m_cancelAt >= 0 && m_purgedAt >= m_cancelAt) {
            m_cancelAt = -1;
            if (m_cancelPrompt)
                post(replyFrame({}, 1, Fault::None));
        }
        sendDue();
    }
}

// One read in packet mode: data, or the other end's purge of its input. A purge reported after
// the bytes up to some position were read happened after they were written. Lock held.
void StationSim::read()
{
    char buffer[4096];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n <= 0)
        return;
    if (buffer[0] != TIOCPKT_DATA) {
        if (buffer[0] & TIOCPKT_FLUSHREAD)
            m_purgedAt = m_bytesRead;
        return;
    }
    m_input.append(buffer + 1, n - 1);
    m_allReceived.append(buffer + 1, n - 1);
    m_bytesRead += n - 1;
}

// Output waits in a queue of its own while the line is full, so no caller blocks on a server
// that reads on the same thread.
void StationSim::send(const QByteArray &bytes)
{
    m_output += bytes;
    flushOutput();
}

void StationSim::flushOutput()
{
    while (!m_output.isEmpty()) {
        const ssize_t n = ::write(m_master, m_output.constData(), size_t(m_output.size()));
        if (n <= 0)
            return;
        m_output.remove(0, n);
    }
}

// Queued to go out delayMs from now, and not before the bytes queued ahead of them.
void StationSim::post(const QByteArray &bytes, int64_t delayMs, bool connects)
{
    int64_t due = nowMs() + delayMs;
    if (!m_outbox.empty())
        due = std::max(due, m_outbox.back().dueMs);
    m_outbox.push_back({due, bytes, connects});
}

void StationSim::sendDue()
{
    while (!m_outbox.empty() && m_outbox.front().dueMs <= nowMs()) {
        send(m_outbox.front().bytes);
        if (m_outbox.front().connects)
            m_carrier = true;
        m_outbox.pop_front();
    }
}

// Takes what has arrived: CAN, request frames and raw lines (the baud probe).
void StationSim::process()
{
    while (m_modem.enabled && !m_carrier && modemCommand()) {
    }
    while (!m_input.isEmpty() && (!m_modem.enabled || m_carrier)) {
        if (m_input.at(0) == CAN) {
            // The station stops sending; its prompt waits for the purge that follows the CAN.
            m_cancelAt = m_bytesRead - m_input.size();
            m_input.remove(0, 1);
            m_outbox.clear();
            continue;
        }
        if (m_input.at(0) == STX) {
            QByteArray body;
            int mode = 0;
            bool sumOk = true;
            if (!takeFrame(body, mode, sumOk))
                return;
            const Fault fault = m_faults.empty() ? Fault::None : m_faults.front();
            if (!m_faults.empty())
                m_faults.pop_front();
            if (!sumOk || fault == Fault::Nak)
                post(QByteArray(1, NAK));
            else if (fault == Fault::Garbage)
                post("?SYNTAX\r\n");
            else if (fault == Fault::Echo)
                post(m_frames.back());
            else if (fault != Fault::Silence)
                answerFrame(body, mode, fault);
            continue;
        }
        const qsizetype lf = m_input.indexOf(LF);
        if (lf < 0) {
            if (m_input.size() > 256)
                m_input.clear();
            return;
        }
        const QByteArray line = m_input.left(lf).trimmed().toUpper();
        m_input.remove(0, lf + 1);
        if (line == "VER")
            answerProbe();
    }
}

// One AT command line of the modem (ended by CR); false when none is complete.
bool StationSim::modemCommand()
{
    const qsizetype cr = m_input.indexOf(CR);
    if (cr < 0)
        return false;
    const QByteArray line = m_input.left(cr).trimmed();
    m_input.remove(0, cr + 1);
    m_frames.push_back(line + CR);
    if (m_modem.silent)
        return true;
    post(line + "\r\n");    // the echo counts as a response line
    const QByteArray upper = line.toUpper();
    if (upper.startsWith("ATD") || upper.startsWith("AT&FX3D") || upper == "ATA") {
        if (!m_modem.dialResult.isEmpty())
            post("\r\n" + m_modem.dialResult + "\r\n", m_modem.dialMs, m_modem.dialResult.startsWith("CONNECT"));
    } else if (upper.startsWith("AT") || upper.startsWith("+++AT")) {
        post("\r\nOK\r\n");
    }
    return true;
}

// A whole frame at the head of the input: STX [SYN SYN] body LF [digits] [CR].
bool StationSim::takeFrame(QByteArray &body, int &mode, bool &sumOk)
{
    const int head = m_checksum ? 3 : 1;
    if (m_checksum && m_input.size() >= 3 && !m_input.startsWith(QByteArray("\x02\x16\x16", 3))) {
        m_input.remove(0, 1);    // not a frame of this line's form
        return false;
    }
    const qsizetype lf = m_input.indexOf(LF, head);
    if (lf < 0)
        return false;
    const qsizetype end = lf + 1 + (m_checksum ? 4 : 0);
    if (m_input.size() < end)
        return false;
    if (m_input.size() == end) {
        if (m_completeSince == 0)
            m_completeSince = nowMs();
        if (nowMs() - m_completeSince < CrWaitMs)
            return false;
    }
    m_completeSince = 0;
    mode = m_input.size() > end && m_input.at(end) == CR ? 1 : 0;
    const QByteArray withLf = m_input.mid(head, lf + 1 - head);
    sumOk = !m_checksum || m_input.mid(lf + 1, 4) == hex4(byteSum(withLf));
    m_frames.push_back(m_input.left(end + mode));
    m_input.remove(0, end + mode);
    body = withLf.chopped(1);
    if (body.startsWith(STX))
        body.remove(0, 1);
    return true;
}

QByteArray StationSim::replyFrame(const QStringList &lines, int mode, Fault fault)
{
    QByteArray frame = QByteArray(1, ACK) + "00" + UnicodeToOem(lines.join("\r\n")) + SUB;
    QByteArray digits = hex4(byteSum(frame), fault == Fault::LowerCaseSum);
    if (fault == Fault::BadChecksum)
        digits = hex4(byteSum(frame) + 1);
    else if (fault == Fault::SignedSum)
        digits = hex4(uint32_t(signedSum(frame)));
    frame += digits;
    if (mode == 1)
        frame += "\r\n" + m_model.attached().prompt.toLatin1();
    return frame;
}

void StationSim::answerFrame(const QByteArray &body, int mode, Fault fault)
{
    const QStringList lines = m_model.answer(OemToUnicode(body));
    const QByteArray frame = replyFrame(lines, mode, fault);
    if (mode != 1 || m_lineDelay <= 0) {
        post(frame);
        return;
    }
    // Line by line, as a station streams a long answer.
    qsizetype from = 0;
    int64_t delay = 0;
    for (qsizetype lf = frame.indexOf(LF); lf >= 0; lf = frame.indexOf(LF, from)) {
        post(frame.mid(from, lf + 1 - from), delay);
        from = lf + 1;
        delay += m_lineDelay;
    }
    post(frame.mid(from), delay);
}

// The raw "VER" line of the baud search: answered only at the speed the station runs at.
void StationSim::answerProbe()
{
    if (m_probeBaud != 0 && slaveBaud() != m_probeBaud)
        return;
    // The station echoes what it is typed, then answers.
    post("ver\r\n" + UnicodeToOem(m_model.answer("ver.").join("\r\n")) + "\r\n");
}
