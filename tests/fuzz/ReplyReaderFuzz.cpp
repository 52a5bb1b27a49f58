// The client's reading of the server's reply frames, fed in pieces while commands are sent: the
// input stays capped, and the lines a window gets are cut at CR LF and hold no SUB.
#include "ReplyReceiver.h"
#include "Clock.h"
#include "CommandFrames.h"
#include "FuzzPiece.h"
#include "NullSessionLink.h"
#include "ServerSession.h"
#include "WindowRegistry.h"

#include <QCoreApplication>

namespace {

struct Window : QObject, ReplyReceiver
{
    void StationReply(const QStringList &lines, int) override
    {
        for (const QString &line : lines)
            FUZZ_CHECK(!line.contains(QStringLiteral("\r\n")) && !line.contains(QChar(Ctl::SUB)));
    }
    void StationTimeout() override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static FakeClock clock;
    setProgramClock(&clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    NullSessionLink link;
    ServerSession session(link);
    Window window;
    const int32_t id = WindowRegistry::instance().add(&window);
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            session.QueueCommand(id, QStringLiteral("A: ver."), in.ConsumeBool() ? 1 : 0);
            session.PumpCommandQueue();
            break;
        case 1:
            session.StartConnection(in.PickValueInArray({0, 1, 2, 10}));
            break;
        default:
            session.Received(NextPiece(in, int(ServerSession::ReadBlock)));
            break;
        }
        FUZZ_CHECK(session.InputBufferSize() <= ServerSession::InputBufferCap);
    }
    WindowRegistry::instance().remove(id);
    return 0;
}
