/*
 * Drives a StationSim from the server's side: each test opens its pseudo-terminal as a raw Line,
 * writes frames built by frame() or bare bytes, and reads until the expected tail arrives. The
 * tests cover one-frame and multi-line replies, NAK and injected faults, CAN answered after a
 * purge, the speed-gated probe and the modem dialogue.
 */
#include "StationSim.h"

#include <QByteArray>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The server's end of the line, opened raw.
struct Line
{
    int fd;
    // Opened non-blocking, so a read with nothing waiting returns -1 at once instead of stalling
    // the polling loop.
    explicit Line(const QString &path) : fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        termios tio{};
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    ~Line() { ::close(fd); }
    void write(const QByteArray &b) { EXPECT_EQ(::write(fd, b.constData(), b.size()), b.size()); }
    // Everything until the byte sequence ends with `end` or the time runs out.
    QByteArray readUntil(const QByteArray &end, int timeoutMs = 20000)
    {
        QByteArray got;
        char buf[1024];
        // Polls with non-blocking reads; on a timeout it returns whatever had arrived, so the
        // comparison then fails showing the partial reply.
        StationSim::waitUntil([&] {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            return got.endsWith(end);
        }, timeoutMs);
        return got;
    }
};

QByteArray frame(const QByteArray &text, bool multi)
{
    // The sum covers the text and its LF as unsigned bytes, in upper-case hex padded to four
    // digits: for "A", 0x41 + 0x0A = 0x4B gives "004B".
    uint32_t sum = 0;
    for (char c : text + '\n')
        sum += uint8_t(c);
    QByteArray f = QByteArray("\x02\x16\x16") + text + '\n'
        + QByteArray::number(sum, 16).toUpper().rightJustified(4, '0');
    // A trailing CR asks for a multi-line reply, which ends in the prompt.
    return multi ? f + '\r' : f;
}

} // namespace

TEST(StationSim, AnswersOneFrameAndMultiLineRequests)
{
    StationSim sim;
    Line line(sim.slavePath());
    line.write(frame("VER", false));
    // ACK, two bytes, the text, SUB and the sum of ACK..SUB.
    const QByteArray single = line.readUntil("\x1a" "0579");
    EXPECT_EQ(single, QByteArray("\x06" "00R7222 V3.12;ZENTRALE\x1a" "0579"));

    line.write(frame("\x02" "dirn", true));
    const QByteArray multi = line.readUntil("A1>");
    EXPECT_TRUE(multi.startsWith("\x06" "00A1;ZENTRALE;R7222 ;V3.12\r\nB;"));
    // Takes the four digits after the first SUB and requires the reply to end with exactly them,
    // CR LF and the prompt, so the sum stands once, at the end.
    EXPECT_TRUE(multi.endsWith("\x1a" + multi.mid(multi.indexOf('\x1a') + 1, 4) + "\r\nA1>"));
}

TEST(StationSim, WrongSumGetsNakAndFaultsApplyFrameByFrame)
{
    StationSim sim;
    Line line(sim.slavePath());
    QByteArray bad = frame("VER", false);
    // Overwrites the last sum digit; the answer expected is a lone NAK.
    bad[bad.size() - 1] = '0';
    line.write(bad);
    EXPECT_EQ(line.readUntil("\x15"), QByteArray("\x15"));

    // The two faults are used up by the next two frames in order; the frame after them gets a
    // sound reply.
    sim.injectFaults({StationSim::Fault::Nak, StationSim::Fault::Garbage});
    line.write(frame("VER", false));
    EXPECT_EQ(line.readUntil("\x15"), QByteArray("\x15"));
    line.write(frame("VER", false));
    EXPECT_EQ(line.readUntil("\r\n"), QByteArray("?SYNTAX\r\n"));
    line.write(frame("VER", false));
    EXPECT_TRUE(line.readUntil("0579").endsWith("0579"));
    EXPECT_EQ(sim.frames().size(), 4u);
}

TEST(StationSim, CanStopsTheReplyAndIsAnsweredOnceTheLineIsPurged)
{
    StationSim sim;
    // A minute between lines holds the reply after its first line for the whole test.
    sim.setLineDelay(60000);
    Line line(sim.slavePath());
    line.write(frame("\x02" "dirn", true));
    EXPECT_EQ(line.readUntil("\r\n"), QByteArray("\x06" "00A1;ZENTRALE;R7222 ;V3.12\r\n"));
    // The probe's answer comes after the CAN was taken: no prompt before the purge.
    line.write(QByteArray("\x18" "VER\n"));
    EXPECT_EQ(line.readUntil("ZENTRALE\r\n"), QByteArray("ver\r\nR7222 V3.12;ZENTRALE\r\n"));
    // Purging the server's input is what releases the waiting CAN's answer: SUB, a sum and the
    // prompt.
    tcflush(line.fd, TCIFLUSH);
    EXPECT_TRUE(line.readUntil("A1>").endsWith("\x1a" "0080\r\nA1>"));
    // The rest of the stopped reply never comes.
    line.write(frame("VER", false));
    EXPECT_EQ(line.readUntil("0579"), QByteArray("\x06" "00R7222 V3.12;ZENTRALE\x1a" "0579"));
}

TEST(StationSim, ProbeIsAnsweredOnlyAtItsSpeed)
{
    StationSim sim;
    sim.setProbeBaud(9600);
    Line line(sim.slavePath());
    termios tio{};
    tcgetattr(line.fd, &tio);
    cfsetspeed(&tio, B1200);
    tcsetattr(line.fd, TCSANOW, &tio);
    line.write("VER\n");
    // Waiting for lineIdle means the probe was read and nothing is due, so the failed read below
    // shows it went unanswered, not merely late.
    ASSERT_TRUE(StationSim::waitUntil([&] { return sim.lineIdle(); }));
    char byte;
    EXPECT_EQ(::read(line.fd, &byte, 1), -1);
    cfsetspeed(&tio, B9600);
    tcsetattr(line.fd, TCSANOW, &tio);
    line.write("VER\n");
    EXPECT_EQ(line.readUntil("ZENTRALE\r\n"), QByteArray("ver\r\nR7222 V3.12;ZENTRALE\r\n"));
}

TEST(StationSim, PlaysTheModemUntilConnected)
{
    StationSim sim;
    StationSim::Modem modem;
    modem.enabled = true;
    sim.setModem(modem);
    Line line(sim.slavePath());
    line.write("AT&FX3\r");
    EXPECT_EQ(line.readUntil("OK\r\n"), QByteArray("AT&FX3\r\n\r\nOK\r\n"));
    EXPECT_FALSE(sim.carrier());
    line.write("AT&FX3DT0815\r");
    EXPECT_TRUE(line.readUntil("CONNECT 9600\r\n").endsWith("CONNECT 9600\r\n"));
    EXPECT_TRUE(sim.carrier());
    line.write(frame("VER", true));
    EXPECT_TRUE(line.readUntil("A1>").startsWith("\x06" "00R7222"));
    // With hangUpOnDtrDrop left on, dropping DTR ends the connection at once.
    sim.setDtr(false);
    EXPECT_FALSE(sim.carrier());
}
