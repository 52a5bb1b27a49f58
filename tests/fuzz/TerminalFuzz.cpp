// Terminal texts as an operator may open them (".DAT" in the OEM code page, others ANSI): the
// text loads into a terminal, every line of it goes to the simulator's station and the replies
// come back into the memo; saved again, the text loads back the same.
#include "FuzzWindows.h"
#include "Terminal.h"
#include "TerminalText.h"
#include "TextFile.h"

#include <QPlainTextEdit>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StartWindows(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString suffix = data[0] & 1 ? QStringLiteral(".DAT") : QStringLiteral(".TXT");
    const QString file = ScratchPath(QStringLiteral("in") + suffix);
    {
        QFile out(file);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(reinterpret_cast<const char *>(data) + 1, qint64(size) - 1);
    }
    QString text;
    FUZZ_CHECK(LoadTerminalFile(file, text).isEmpty());
    const QString again = ScratchPath(QStringLiteral("again") + suffix);
    const QByteArray bytes = text.isEmpty() ? QByteArray() : EncodeTextLines(text, IsOemTextFile(again)) + "\r\n";
    FUZZ_CHECK(SaveTerminalFile(again, bytes).isEmpty());
    QString back;
    FUZZ_CHECK(LoadTerminalFile(again, back).isEmpty());
    FUZZ_CHECK(back == text);   // a text saved unchanged loads back the same

    FuzzHost host({});
    auto *terminal = qobject_cast<TTermForm *>(host.Windows().CreateWindow(wkTerm));
    FUZZ_CHECK(terminal != nullptr);
    FUZZ_CHECK(terminal->Open(file));
    terminal->Memo1->selectAll();
    terminal->SendTerminalLines();
    host.Pump();
    for (int reply = 0; reply < 64; ++reply) {
        host.Receive(host.SimulatorReply());
        host.Pump();
    }
    return 0;
}
