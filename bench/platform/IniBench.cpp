// Loading a settings file of many keys, against reading and splitting its lines alone.
#include "CodePage.h"
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// range(0) keys, in sections of range(1) keys each.
QString SettingsFile(const QTemporaryDir &dir, int64_t keys, int64_t perSection)
{
    // Each key line ends in CR LF, so the file's line count equals keys plus the section headers.
    QString text;
    for (int64_t k = 0; k < keys; ++k) {
        // A header opens every perSection keys: with 40000 keys and perSection 40000 the file has
        // one section, Term0; with perSection 10 it has 4000 sections, Term0 to Term3999.
        if (k % perSection == 0)
            text += QStringLiteral("[Term%1]\r\n").arg(k / perSection);
        text += QStringLiteral("KEY%1=LocalHost;1700;DULANSTART\r\n").arg(k);
    }
    const QString path = dir.filePath(QStringLiteral("BIG.INI"));
    WriteAnsiFile(path, text);
    return path;
}

void BM_IniFileLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = SettingsFile(dir, state.range(0), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(IniFile(path).ReadString(QStringLiteral("Term0"), QStringLiteral("KEY0"), {}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadAndSplitLines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = SettingsFile(dir, state.range(0), state.range(1));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // The reference does only the reading, the code-page conversion and the split on LF, with
        // no section or key handling.
        benchmark::DoNotOptimize(AnsiToUnicode(file.readAll()).split('\n'));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both cases have the same key count, so the difference between them is one large section against
// many small ones.
BENCHMARK(BM_IniFileLoad)->Args({40000, 40000})->Args({40000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndSplitLines)->Args({40000, 40000})->Args({40000, 10})->Unit(benchmark::kMillisecond);

} // namespace
