#include "Search.h"

#include <benchmark/benchmark.h>

namespace {

// A terminal text of the given size without the search word: every search runs to the end.
QString TerminalText(int64_t size)
{
    const QString line = QStringLiteral("A1> Kanal## 1..24\r\nA1: 12,5;13,75;Zähler 7;0;0;0\r\n");
    QString text;
    while (text.size() < size)
        text += line;
    return text;
}

void BM_FindInBuffer(benchmark::State &state)
{
    const QString text = TerminalText(state.range(0));
    const auto options = FindOptions(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(FindInBuffer(text, 0, 0, QStringLiteral("ZAEHLER"), options));
    state.SetItemsProcessed(int64_t(state.iterations()) * text.size());   // characters
}

BENCHMARK(BM_FindInBuffer)
    ->ArgsProduct({{64 << 10, 1 << 20}, {frDown, frDown | frMatchCase, frDown | frWholeWord}});

} // namespace
