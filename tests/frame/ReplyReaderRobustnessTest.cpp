// Random and mutated byte streams from a fixed seed, fed in random pieces into the session's read
// path while commands come and go: nothing escapes, the input stays capped, and every complete
// frame reaches exactly one place (the window that asked, the not-found line, the line of an
// aborted reply, or the login).

#include "SessionFixture.h"

#include "CodePage.h"
#include "CommandFrames.h"
#include "RandomInput.h"

#include <memory>
#include <variant>

namespace {

struct Delivered { int32_t window; QStringList lines; bool toTheAsker; };
struct NotFound {};
struct Aborted {};
struct Hint { QString text; };
using Outcome = std::variant<Delivered, NotFound, Aborted, Hint>;

struct OutcomeLink : RecordingLink
{
    std::vector<Outcome> *outcomes = nullptr;
    void writeLog(const QString &line) override
    {
        if (line.startsWith(QLatin1String("MDI-FORM NOT FOUND")))
            outcomes->push_back(NotFound{});
        if (line.startsWith(QLatin1String("ABORTED:")))
            outcomes->push_back(Aborted{});
        RecordingLink::writeLog(line);
    }
    void credentialRequest(const QString &hint) override { outcomes->push_back(Hint{hint}); }
};

// A window that notes each reply in the common outcome list, and whether it had asked for it.
struct Window : ChildWindow
{
    Window(std::vector<Outcome> &outcomes, const ServerSession &session) : outcomes(outcomes), session(session) {}
    void StationReply(const QStringList &lines, int tag) override
    {
        ChildWindow::StationReply(lines, tag);
        outcomes.push_back(Delivered{id, lines, session.InFlight().Key == id});
    }
    std::vector<Outcome> &outcomes;
    const ServerSession &session;
};

class Streams
{
public:
    explicit Streams(uint32_t seed) : m_random(seed) {}

    int Pick(int from, int to) { return m_random.Number(from, to); }

    QByteArray ValidFrame()
    {
        QByteArray frame = Pick(0, 1) ? "\r\n" : "";
        for (int i = Pick(0, 4); i > 0; --i)
            frame += "A" + QByteArray::number(Pick(1, 9)) + ": value " + QByteArray::number(Pick(0, 99999)) + "\r\n";
        if (Pick(0, 2) == 0)
            frame += Pick(0, 1) ? "A1>" : "B:>";
        return frame + '\x1a';
    }
    QByteArray RandomBytes() { return m_random.Bytes(300, {}); }
    QByteArray Mutated(const QByteArray &frame)
    {
        static const char special[] = {'\0', '\x1a', '\r', '\n', '<', '*', '>', ' ', '\xff', '\x02'};
        return m_random.Mutated(frame, QByteArray(special, sizeof special));
    }
    QByteArray Chunk()
    {
        switch (Pick(0, 5)) {
        case 0: return RandomBytes();
        case 1: return Mutated(ValidFrame());
        case 2: return "\r\n<< **hint " + QByteArray::number(Pick(0, 9)) + (Pick(0, 1) ? " >>" : "") + '\x1a';
        default: return ValidFrame();
        }
    }

private:
    RandomInput m_random;
};

// What the reader must make of the whole stream: NUL bytes dropped, frames up to each SUB.
std::vector<QString> ExpectedFrames(QByteArray stream)
{
    stream.replace('\0', QByteArray());
    QStringList pieces = AnsiToUnicode(stream).split(QChar(Ctl::SUB));
    pieces.removeLast();   // no SUB yet: still waiting in the input
    return {pieces.begin(), pieces.end()};
}

TEST(ReplyReaderRobustness, RandomStreamsInRandomPiecesReachExactlyOnePlace)
{
    FakeClockScope clock;
    std::vector<Outcome> outcomes;
    OutcomeLink link;
    link.outcomes = &outcomes;
    ServerSession session(link);
    std::vector<std::unique_ptr<Window>> windows;
    for (int i = 0; i < 3; ++i)
        windows.push_back(std::make_unique<Window>(outcomes, session));
    const int32_t closedWindow = Window(outcomes, session).id;
    const std::vector<int32_t> keys = {windows[0]->id, windows[1]->id, windows[2]->id, closedWindow, 0};

    Streams streams(20261214);
    QByteArray stream;
    for (int i = 0; i < 3000; ++i)
        stream += streams.Chunk();

    for (qsizetype pos = 0; pos < stream.size();) {
        const QByteArray piece = stream.mid(pos, streams.Pick(1, 200));
        pos += piece.size();
        switch (streams.Pick(0, 9)) {
        case 0: case 1: case 2:
            session.QueueCommand(keys.at(size_t(streams.Pick(0, 4))), "A1: dir", uint8_t(streams.Pick(0, 1)));
            session.PumpCommandQueue();
            break;
        case 3: clock.fake.advance(streams.Pick(0, 30000)); session.TimerTick(); break;
        case 4: session.AbortTransfer(); break;
        default: break;
        }
        ASSERT_NO_THROW(session.Received(piece));
        ASSERT_LE(session.InputBufferSize(), ServerSession::InputBufferCap);
    }

    const std::vector<QString> frames = ExpectedFrames(stream);
    ASSERT_EQ(outcomes.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        if (const auto hint = CredentialRequestHint(frames[i])) {
            ASSERT_TRUE(std::holds_alternative<Hint>(outcomes[i])) << i;
            EXPECT_EQ(std::get<Hint>(outcomes[i]).text, *hint) << i;
        } else if (const auto *delivered = std::get_if<Delivered>(&outcomes[i])) {
            EXPECT_EQ(delivered->lines, SplitReplyLines(frames[i])) << i;
            EXPECT_TRUE(delivered->toTheAsker) << i;
            EXPECT_NE(delivered->window, closedWindow) << i;
        } else {
            EXPECT_TRUE(std::holds_alternative<NotFound>(outcomes[i]) || std::holds_alternative<Aborted>(outcomes[i])) << i;
        }
    }
    EXPECT_GT(std::count_if(outcomes.begin(), outcomes.end(),
                            [](const Outcome &o) { return std::holds_alternative<Delivered>(o); }), 100);

    // A peer that never ends its frame: the input is dropped at the cap, and a new connection
    // starts clean.
    const QByteArray endless(ServerSession::ReadBlock, 'x');
    for (qsizetype n = 0; n < ServerSession::InputBufferCap + 4 * endless.size();) {
        const QByteArray piece = streams.Mutated(endless).replace('\x1a', 'x');
        n += piece.size();
        ASSERT_NO_THROW(session.Received(piece));
        ASSERT_LE(session.InputBufferSize(), ServerSession::InputBufferCap);
    }
    EXPECT_EQ(link.log.filter("INPUT BUFFER FULL").size(), 1);
    session.StartConnection(0);
    outcomes.clear();
    session.QueueCommand(windows[1]->id, "A1: ver.", 0);
    session.PumpCommandQueue();
    session.Received("\r\nfresh\x1a");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(std::get<Delivered>(outcomes[0]).lines, QStringList({"", "fresh"}));
}

} // namespace
