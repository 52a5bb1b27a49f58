#include "NullSessionLink.h"
#include "PasswordMask.h"
#include "ServerSession.h"

#include <benchmark/benchmark.h>

namespace {

// A burst of one-line reply frames, read in blocks as the socket hands them over.
void ReplyBurst(benchmark::State &state)
{
    QByteArray burst;
    while (burst.size() < state.range(0))
        burst += "\r\nA1: Kanal## 1=12.5;13.0;14.5;15.0\x1a";
    NullSessionLink link;
    ServerSession session(link);
    for (auto _ : state) {
        for (qsizetype at = 0; at < burst.size(); at += ServerSession::ReadBlock)
            session.Received(burst.mid(at, ServerSession::ReadBlock));
        benchmark::DoNotOptimize(session.ReplyLineCount());
    }
    state.SetBytesProcessed(state.iterations() * burst.size());
}
BENCHMARK(ReplyBurst)->Arg(20 * 1024)->Arg(1024 * 1024);

// One frame that never ends: the input grows up to its cap.
void UnendedFrame(benchmark::State &state)
{
    const QByteArray block(ServerSession::ReadBlock, 'x');
    NullSessionLink link;
    ServerSession session(link);
    for (auto _ : state)
        session.Received(block);
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(UnendedFrame);

void MaskLongCommand(benchmark::State &state)
{
    QString text = QStringLiteral("\x02");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("A1: kanal## %1,").arg(i);
    text += QStringLiteral("login u p\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(MaskPassword(text));
}
BENCHMARK(MaskLongCommand);

} // namespace
