// Large files in the terminal's memo and in the settings file, at 1, 10 and 60 MB: the time, the
// longest stretch without serving events (the window's worst freeze) and the peak memory. Beside
// each, the single blocking call it replaces, measured in the same run.
#include "CodePage.h"
#include "IniFile.h"
#include "MemoDocument.h"
#include "Search.h"
#include "TerminalText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int64_t MB = 1'000'000;

double StatusMB(const char *field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0;
}

// Resident memory now, with the peak reset to it.
double ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusMB("VmRSS:");
}

// What the work added at its peak to the memory resident before it, in MB.
double AddedPeakMB(double before)
{
    return StatusMB("VmHWM:") - before;
}

QByteArray TerminalBytes(int64_t size)
{
    const QByteArray line = "A1> Kanal## 1..24 abc 12,5;13,75;Zaehler 7;0;0;0 abc\r\n";
    QByteArray bytes;
    bytes.reserve(size + line.size());
    while (bytes.size() < size)
        bytes += line;
    return bytes;
}

QString WriteFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Runs start, then serves events until the memo's work is done and a little longer (the memo lays
// out and paints what it got). Puts the time until done and the longest stretch without events
// into the counters prefix + "ms" and prefix + "longest_turn_ms".
void ServeUntilDone(benchmark::State &state, const std::string &prefix, const MemoDocument &document,
                    const std::function<void()> &start)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer gap;
    gap.start();
    start();
    qint64 longest = gap.restart();
    qint64 done = -1;
    while (done < 0 || total.elapsed() - done < 300) {
        if (done < 0 && !document.Busy())
            done = total.elapsed();
        QCoreApplication::processEvents();
        longest = std::max(longest, gap.restart());
    }
    state.counters[prefix + "ms"] = double(done);
    state.counters[prefix + "longest_turn_ms"] = double(longest);
}

struct Memo
{
    QWidget window;
    QPlainTextEdit *edit = new QPlainTextEdit(&window);
    MemoDocument *document = new MemoDocument(&window, edit, [](int) { return QString(); }, OpenTerminalFile,
                                              [](const QString &, const QByteArray &) { return QString(); });
    Memo()
    {
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        window.resize(800, 600);
        window.show();
    }
};

// range(1) 1: opened in parts; 0: the reference, the whole text put into the memo in one call.
void BM_TerminalOpen(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "big.txt", TerminalBytes(state.range(0) * MB));
    for (auto _ : state) {
        const double before = ResetPeakMemory();
        Memo memo;
        ServeUntilDone(state, "", *memo.document, [&] {
            if (state.range(1)) {
                memo.document->Open(path);
            } else {
                QString text;
                LoadTerminalFile(path, text);
                memo.edit->setPlainText(text);
            }
        });
        state.counters["added_peak_MB"] = AddedPeakMB(before);
    }
}

void BM_TerminalReplaceAll(benchmark::State &state)
{
    const QString text = AnsiToUnicode(TerminalBytes(state.range(0) * MB));
    for (auto _ : state) {
        state.PauseTiming();
        Memo memo;
        memo.edit->setPlainText(text);
        memo.edit->moveCursor(QTextCursor::Start);
        QCoreApplication::processEvents();   // the memo's own work on the new text is not the replace's
        const double before = ResetPeakMemory();
        state.ResumeTiming();
        ServeUntilDone(state, "", *memo.document, [&] {
            memo.document->Replace(QStringLiteral("abc"), QStringLiteral("abcd"), frDown, true);
        });
        state.counters["added_peak_MB"] = AddedPeakMB(before);
        // The undo of it, one step, in parts as well; for reference, the same steps redone and undone in one call.
        state.PauseTiming();
        ServeUntilDone(state, "undo_", *memo.document, [&] { memo.document->Undo(); });
        while (memo.edit->document()->isRedoAvailable())
            memo.edit->redo();
        QElapsedTimer undo;
        undo.start();
        while (memo.edit->document()->isUndoAvailable())
            memo.edit->undo();
        state.counters["memo_undo_ms"] = double(undo.elapsed());
        state.ResumeTiming();
    }
}

// A find that has no hit reads the whole memo; a save writes it.
void BM_TerminalFindAndSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString text = AnsiToUnicode(TerminalBytes(state.range(0) * MB));
    for (auto _ : state) {
        state.PauseTiming();
        Memo memo;
        memo.edit->setPlainText(text);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        ServeUntilDone(state, "find_", *memo.document, [&] { memo.document->Find(QStringLiteral("nowhere"), frDown); });
        const double before = ResetPeakMemory();
        ServeUntilDone(state, "save_", *memo.document, [&] {
            memo.document->Save(dir.filePath(QStringLiteral("saved.txt")), true);
        });
        state.counters["save_added_peak_MB"] = AddedPeakMB(before);
    }
}

// The reference: the replacement worked out in the text alone, no memo.
void BM_ReplaceInText(benchmark::State &state)
{
    const QString text = AnsiToUnicode(TerminalBytes(state.range(0) * MB));
    for (auto _ : state) {
        QString copy = text;
        const double before = ResetPeakMemory();
        benchmark::DoNotOptimize(ReplaceInText(copy, 0, 0, QStringLiteral("abc"), QStringLiteral("abcd"), frDown, true));
        state.counters["added_peak_MB"] = AddedPeakMB(before);
    }
}

// A settings file of that size, nearly all line breaks: loaded (above the cap refused), then a key
// written, each write timed.
void BM_IniWriteKey(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray bytes = "[PROGRAMM]\r\nHOST=LocalHost\r\n" + QByteArray(state.range(0) * MB - 40, '\n') + "[Term1]\r\nPOSI=1\r\n";
    const QString path = WriteFile(dir, "BIG.INI", bytes);
    const double before = ResetPeakMemory();
    QElapsedTimer load;
    load.start();
    IniFile ini(path);
    state.counters["load_ms"] = double(load.elapsed());
    int n = 0;
    bool written = true;
    for (auto _ : state)
        written = ini.WriteString(QStringLiteral("Term1"), QStringLiteral("POSI"), QString::number(++n % 10)) && written;
    state.counters["written"] = written;
    state.counters["added_peak_MB"] = AddedPeakMB(before);
}

// The reference: the file copied whole through the atomic writer.
void BM_WriteFileAtomically(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray bytes(state.range(0) * MB, '\n');
    const QString path = dir.filePath(QStringLiteral("COPY.INI"));
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteFileAtomically(path, bytes));
}

BENCHMARK(BM_TerminalOpen)
    ->ArgsProduct({{1, 10, 60}, {1}})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalReplaceAll)->Arg(1)->Arg(10)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalFindAndSave)->Arg(1)->Arg(10)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceInText)->Arg(1)->Arg(10)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniWriteKey)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFileAtomically)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
