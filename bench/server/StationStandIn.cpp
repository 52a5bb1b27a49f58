/*
 * Simulates a station on a pseudo-terminal for the benchmarks. The constructor opens the master,
 * keeps a raw slave open and starts a thread that runs Run until the destructor sets m_stop. Run
 * gathers bytes from the master, cuts out complete request frames with TakeFrame and answers each
 * with Reply through Send. Send paces the reply to m_baud when that is above zero. m_stop, m_baud
 * and m_frames are shared between that thread and the owner's.
 */
#include "StationStandIn.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr char STX = 0x02, ACK = 0x06, LF = 0x0A, CR = 0x0D, SUB = 0x1A;
constexpr int BitsPerByte = 10;   // start bit, eight data bits, stop bit

long long NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Monotonic nanoseconds, which pacing deadlines are measured against.
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void SleepUntilNs(long long ns)
{
    const timespec t{time_t(ns / 1000000000LL), long(ns % 1000000000LL)};
    // clock_nanosleep returns the error number rather than setting errno; a signal restarts the
    // sleep toward the same absolute time.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

QByteArray Hex4(unsigned sum)
{
    // The low 16 bits as four upper-case hex digits: a sum of 0x1A3 gives "01A3".
    return QByteArray::number(sum & 0xFFFF, 16).toUpper().rightJustified(4, '0');
}

} // namespace

StationStandIn::StationStandIn(int replyTextBytes)
{
    // Non-blocking, so reads and writes in the thread return EAGAIN instead of stalling the poll
    // loop.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    // Held open so the master never sees a hang-up between the server's opens.
    const int slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    m_slave = slave;
    // The pattern is repeated to the asked length: 20 bytes give the 16 of the pattern and then
    // "VER ".
    const QByteArray pattern = "VER R7204 V3.12 ";
    for (int i = 0; i < replyTextBytes; ++i)
        m_replyText.append(pattern.at(i % pattern.size()));
    m_thread = std::thread([this] { Run(); });
}

StationStandIn::~StationStandIn()
{
    // The thread sees m_stop within its 100 ms poll timeout, or between paced bytes in Send.
    m_stop = true;
    m_thread.join();
    ::close(m_slave);
    ::close(m_master);
}

QByteArray StationStandIn::Reply(const QByteArray &text, bool multiLine)
{
    // The sum runs over every byte from ACK through SUB; the multi-line form adds CR LF and the
    // prompt after the digits.
    QByteArray frame = ACK + QByteArray("A1") + text + SUB;
    unsigned sum = 0;
    for (char c : frame)
        sum += uint8_t(c);
    frame += Hex4(sum);
    if (multiLine)
        frame += "\r\nA1>";
    return frame;
}

// Drops everything before STX, or all input when there is none. A frame runs to LF plus four sum
// digits, and a CR after them when present; with LF at index 10 it needs 15 bytes and takes 15, or
// 16 with the CR. It returns 0 while a frame is incomplete.
qsizetype StationStandIn::TakeFrame(QByteArray &input, bool &multiLine)
{
    const qsizetype start = input.indexOf(STX);
    if (start < 0) {
        input.clear();
        return 0;
    }
    input.remove(0, start);
    const qsizetype lf = input.indexOf(LF);
    if (lf < 0 || input.size() < lf + 5)
        return 0;
    // The CR of a multi-line frame comes in the same write as its digits.
    multiLine = input.size() > lf + 5 && input.at(lf + 5) == CR;
    const qsizetype length = lf + 5 + (multiLine ? 1 : 0);
    input.remove(0, length);
    return length;
}

int StationStandIn::WireBytes(const QByteArray &requestText) const
{
    // STX SYN SYN, the client's STX and text, LF, the sum; and the reply.
    return int(3 + 1 + requestText.size() + 1 + 4 + Reply(m_replyText, false).size());
}

void StationStandIn::Run()
{
    QByteArray input;
    long long frameStart = 0;
    char buffer[4096];
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                SleepUntilNs(NowNs() + 10000000);   // no one on the line yet
            continue;
        }
        // The first byte of a new frame sets the time its pacing is counted from; after each reply
        // the next frame counts from the moment that reply ended.
        if (input.isEmpty())
            frameStart = NowNs();
        input.append(buffer, n);
        bool multiLine = false;
        while (const qsizetype length = TakeFrame(input, multiLine)) {
            ++m_frames;
            Send(Reply(m_replyText, multiLine), frameStart, length);
            frameStart = NowNs();
        }
    }
}

// Paced: each byte of the reply is written once the line would have carried it whole.
void StationStandIn::Send(const QByteArray &bytes, long long requestStartNs, qsizetype requestBytes)
{
    const int baud = m_baud;
    qsizetype sent = 0;
    // At 115200 Bd a byte takes 10 × 1e9 / 115200 ≈ 86 805 ns. The reply starts when the request
    // would have finished arriving on the line.
    const long long nsPerByte = baud > 0 ? 1000000000LL * BitsPerByte / baud : 0;
    const long long start = requestStartNs + requestBytes * nsPerByte;
    while (sent < bytes.size() && !m_stop) {
        qsizetype due = bytes.size();
        if (baud > 0) {
            const long long now = NowNs();
            // Bytes whose time has come: 3 byte-times after start, 3 bytes are due, never more
            // than the reply holds.
            due = std::min<qsizetype>(bytes.size(), now < start ? 0 : qsizetype((now - start) / nsPerByte));
            if (due <= sent) {
                SleepUntilNs(start + (sent + 1) * nsPerByte);
                continue;
            }
        }
        const ssize_t n = ::write(m_master, bytes.constData() + sent, size_t(due - sent));
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        else
            SleepUntilNs(NowNs() + 100000);
    }
}
