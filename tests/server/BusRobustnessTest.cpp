// Random and mutated byte streams from a fixed seed, fed in random pieces into the request on
// the bus (over a pseudo-terminal, read as the event loop reads it) and into the cutting of
// client lines: nothing escapes, the caps hold, and each request gets at most one reply, a
// timeout included.

#include "BusTransfer.h"
#include "ClientConnections.h"
#include "Clock.h"
#include "RS232Hdl.h"
#include "RandomInput.h"
#include "ServerLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

// Builds random bus and client input from one RandomInput seeded with the given number. Every
// choice, including piece sizes and clock steps in the tests, is drawn through Pick from that same
// generator.
class Streams
{
public:
    explicit Streams(uint32_t seed) : m_random(seed) {}

    int Pick(int from, int to) { return m_random.Number(from, to); }

    // Zero to three lines of the form "A<digit>: <number>" with CR LF, then "end", so the
    // generated text is never empty.
    QByteArray Text()
    {
        QByteArray text;
        for (int i = Pick(0, 3); i > 0; --i)
            text += "A" + QByteArray::number(Pick(1, 9)) + ": " + QByteArray::number(Pick(0, 99999)) + "\r\n";
        return text + "end";
    }
    QByteArray OneFrameReply()
    {
        // The sum covers ACK, the two bytes, the text and SUB as unsigned bytes, and only its low
        // 16 bits go to ChecksumText.
        const QByteArray head = "\x06" "00" + Text() + '\x1a';
        uint32_t sum = 0;
        for (char c : head)
            sum += uint8_t(c);
        return head + ChecksumText(sum & 0xFFFF);
    }
    // The four bytes after SUB are not hex; the bus frame tests show that mode 1 does not check
    // them.
    QByteArray MultiLineReply() { return "\x06" "00" + Text() + "\x1a" "XXXX\r\nA1>"; }
    QByteArray RandomBytes(int most) { return m_random.Bytes(most, {}); }
    QByteArray Mutated(const QByteArray &bytes)
    {
        // The bytes handed to Mutated are the ones the parsers react to, plus a NUL, 0xff and G,
        // the letter just past the hex digits.
        static const char special[] = {'\0', '\x06', '\x15', '\x1a', '\r', '\n', '>', '\x02', '\xff', 'G'};
        return m_random.Mutated(bytes, QByteArray(special, sizeof special));
    }
    QByteArray BusChunk()
    {
        // Of the ten picks, two give a valid one-frame reply and three a multi-line reply. The
        // rest are random bytes, mutated replies, a NAK, or an ACK followed by 300 or 9000 bytes
        // with no SUB.
        switch (Pick(0, 9)) {
        case 0: return RandomBytes(300);
        case 1: return Mutated(OneFrameReply());
        case 2: return Mutated(MultiLineReply());
        case 3: return "\x15";
        case 4: return "\x06" "00" + QByteArray(Pick(0, 1) ? 9000 : 300, 'x');   // no SUB for long
        case 5: case 6: return OneFrameReply();
        default: return MultiLineReply();
        }
    }
    QByteArray ClientChunk()
    {
        // Half of the eight picks give a well-formed "B: whoami" request. Case 2 gives lines from
        // ten below to ten above MaxClientLine, ended by LF or not, to reach the cap from both
        // sides; case 3 gives the two control frames.
        switch (Pick(0, 7)) {
        case 0: return RandomBytes(400);
        case 1: return Mutated("\x02" "A1: ver.\r\x1a");
        case 2: return QByteArray(Pick(MaxClientLine - 10, MaxClientLine + 10), 'x') + (Pick(0, 1) ? "\n" : "");
        case 3: return Pick(0, 1) ? "\x03\x18\x1a" : "\x03S\x1a";
        default: return "\x02" "B: whoami\n";
        }
    }

private:
    RandomInput m_random;
};

// Writes all bytes to the line's other end.
void WriteAll(int fd, const QByteArray &bytes)
{
    // The master is non-blocking, so a write may take only part of the bytes, or none when the
    // line is full. The loop yields and retries until everything is written.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else
            std::this_thread::yield();
    }
}

// Lets the port handle every byte written, or until the line has stayed empty a while (a purge
// of the port drops what it has not read yet).
void WaitHandled(TRS232Main &port, const qsizetype &handled, qsizetype written)
{
    // handled is raised by the OnReceive callback run inside ReadPending. quiet counts consecutive
    // polls with nothing queued and resets on any input. After 2000 such polls, each followed by a
    // 20 µs sleep, the loop gives up, since bytes dropped by a purge never reach handled.
    for (int quiet = 0; handled < written && quiet < 2000;) {
        port.ReadPending();
        quiet = port.InQueue() == 0 ? quiet + 1 : 0;
        if (handled < written && quiet > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

TEST(BusRobustness, RandomStreamsInRandomPiecesGiveEachRequestAtMostOneReply)
{
    // The fake clock lets the test move time forward for timeouts without waiting.
    FakeClock clock;
    setProgramClock(&clock);
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);

    TRS232Main port;
    ServerLog log;
    BusTransfer transfer(port, log);
    // Stop's destructor closes the port before the master and clears the program clock, also when
    // an ASSERT returns early.
    struct Stop
    {
        TRS232Main &port;
        int master;
        ~Stop()
        {
            port.SetPort(0);
            ::close(master);
            setProgramClock(nullptr);
        }
    } stop{port, master};
    QStringList escaped;
    // Each serial may reach at most one completion, counting either a complete chunk or a timeout.
    std::map<uint64_t, int> completes;   // serial: complete chunks
    QObject::connect(&transfer, &BusTransfer::ReplyReady, [&](const ReplyChunk &chunk) {
        // A chunk that arrives after the complete one for the same serial fails the check below.
        EXPECT_LE(chunk.text.size(), Bus::MaxReceive);
        EXPECT_EQ(completes[chunk.serial], 0) << "a chunk after the complete reply of " << chunk.serial;
        completes[chunk.serial] += chunk.complete ? 1 : 0;
    });
    qsizetype handled = 0;
    port.OnReceive = [&](int count) {
        transfer.Receive(count);
        handled += count;
    };
    port.OnError = [&](const QString &error) { escaped << error; };
    PortSettings settings;
    settings.handshake = HandshakeOff;
    settings.device = QString::fromLocal8Bit(ptsname(master));
    settings.port = 1;
    port.SetSettings(settings);
    ASSERT_EQ(port.Port(), 1);

    // The whole stream of 400 chunks is built first, then written in pieces of 1 to 400 bytes.
    Streams streams(20261214);
    QByteArray stream;
    for (int i = 0; i < 400; ++i)
        stream += streams.BusChunk();

    qsizetype written = 0;
    uint64_t started = 0;
    char sink[4096];
    for (qsizetype pos = 0; pos < stream.size();) {
        // A new request starts only when the transfer reports ready; its mode is drawn as 0 or 1.
        if (transfer.IsReady()) {
            const Request request{KindClient, streams.Pick(0, 1), 1, "A1: ver."};
            ASSERT_TRUE(transfer.Start(request, true));
            ++started;
        }
        const QByteArray piece = stream.mid(pos, streams.Pick(1, 400));
        pos += piece.size();
        WriteAll(master, piece);
        written += piece.size();
        WaitHandled(port, handled, written);
        // Bytes dropped by a purge are never handled, so written is set back to handled to keep
        // the next wait from waiting for them.
        written = handled;
        // Drains the frames the port wrote, so the line's buffer toward the master does not fill
        // up.
        while (::read(master, sink, sizeof sink) > 0) {   // frames written and resent
        }
        // In one round of ten the clock moves by up to 4000 ms and a 3000 ms timeout is checked;
        // in another, the request is cancelled.
        switch (streams.Pick(0, 9)) {
        case 0: {
            clock.now += streams.Pick(0, 4000);
            const BusTransfer::Timeout timeout = transfer.CheckTimeout(3000);
            // A timeout's reply must be the first completion of its serial and must carry
            // TimeoutText.
            if (timeout.unanswered) {
                EXPECT_EQ(completes[timeout.unanswered->serial], 0);
                EXPECT_EQ(timeout.unanswered->text, BusTransfer::TimeoutText);
                ++completes[timeout.unanswered->serial];
            }
            break;
        }
        case 1: transfer.Cancel(); break;
        default: break;
        }
    }
    port.SetPort(0);
    // escaped collects every port error; none may occur.
    EXPECT_TRUE(escaped.isEmpty()) << escaped.join('\n').toStdString();
    EXPECT_GT(started, 100u);
    // More than 100 serials must have ended with exactly one completion, so the full request cycle
    // ran many times.
    EXPECT_GT(std::count_if(completes.begin(), completes.end(), [](const auto &c) { return c.second == 1; }), 100);
}

TEST(BusRobustness, RandomClientInputInRandomPiecesStaysCapped)
{
    Streams streams(1214);
    QByteArray partial;
    int requests = 0;
    // A client sends a line in one or more pieces and waits for its reply.
    for (int i = 0; i < 600; ++i) {
        const QByteArray chunk = streams.ClientChunk();
        for (qsizetype pos = 0; pos < chunk.size();) {
            // Half the time a chunk is passed whole; otherwise it is cut into pieces of 1 to 3000
            // bytes, so a line can end in any read.
            const QByteArray piece = chunk.mid(pos, streams.Pick(1, 2) == 1 ? chunk.size() : streams.Pick(1, 3000));
            pos += piece.size();
            const ClientLine line = TakeClientLine(partial, piece);
            // partial may hold one byte past the cap, which marks the line as cut.
            ASSERT_LE(partial.size(), MaxClientLine + 1);   // one more marks a cut line
            if (line.kind == ClientLine::Request) {
                ++requests;
                ASSERT_LE(line.text.size(), MaxClientLine);
                ASSERT_FALSE(line.text.contains('\n') || line.text.contains('\r') || line.text.contains('\x1a'));
            }
        }
    }
    EXPECT_GT(requests, 100);
}

} // namespace
