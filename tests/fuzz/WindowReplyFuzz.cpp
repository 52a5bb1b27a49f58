// Station replies through the client's session into a window of each kind of the catalog: the
// simulator's answers, whole, cut or with a line of the input in their place, garbage between
// them, and reply timeouts. No window may crash, and the session's input stays capped.
#include "FuzzPiece.h"
#include "FuzzWindows.h"

#include <vector>

namespace {

std::vector<int> CatalogKinds()
{
    std::vector<int> kinds;
    for (const WindowKindEntry &entry : WindowCatalog())
        if (entry.create)
            kinds.push_back(entry.kind);
    return kinds;
}

// A line of the reply replaced by a piece of the input, or the reply cut after some bytes.
QByteArray Spoilt(QByteArray reply, FuzzedDataProvider &in)
{
    if (reply.isEmpty())
        return reply;
    if (in.ConsumeBool())
        return reply.left(in.ConsumeIntegralInRange<qsizetype>(0, reply.size()));
    QList<QByteArray> lines = reply.split('\n');
    lines[in.ConsumeIntegralInRange<qsizetype>(0, lines.size() - 1)] = NextPiece(in, 4096);
    return lines.join('\n');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StartWindows(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<int> kinds = CatalogKinds();
    FuzzedDataProvider in(data, size);
    FuzzHost host({});
    host.Windows().CreateWindow(kinds.at(in.ConsumeIntegralInRange<size_t>(0, kinds.size() - 1)));
    host.Pump();
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            host.Receive(NextPiece(in, int(ServerSession::ReadBlock)));
            break;
        case 1:
            host.Receive(Spoilt(host.SimulatorReply(), in));
            break;
        case 2:
            Clock().advance(in.ConsumeIntegralInRange<int>(0, 30000));
            host.session.TimerTick();
            break;
        default:
            host.Receive(host.SimulatorReply());
            break;
        }
        host.Pump();
        FUZZ_CHECK(host.session.InputBufferSize() <= ServerSession::InputBufferCap);
    }
    return 0;
}
