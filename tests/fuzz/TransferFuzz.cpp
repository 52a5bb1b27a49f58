// Command tables (OEM) and transfer scripts (ANSI) as an operator may open them: a table loads
// into a transfer window and is sent whole to the simulator's station; a script loads its tables,
// sends them and saves its logs in its own folder. No window may crash.
#include "CodePage.h"
#include "FuzzWindows.h"
#include "TransForm.h"
#include "TransScript.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StartWindows(argc, argv);
    QFile table(ScratchPath(QStringLiteral("T.TAB")));
    if (table.open(QIODevice::WriteOnly | QIODevice::Truncate))
        table.write("# table\r\nver.\r\nXX:dirn_,dirn\r\nYY:ver.\r\n");
    return 0;
}

namespace {

// A script saves into its own folder (the scratch folder) unless a name or a PATH line names
// another: such a script could write anywhere.
bool StaysInScratch(const std::string &bytes)
{
    if (bytes.find_first_of("/\\") != std::string::npos)
        return false;
    for (const QString &line : AnsiToUnicode(QByteArray::fromStdString(bytes)).split(QLatin1Char('\n')))
        if (KeywordOf(SplitScriptLine(line).keyword) == ScriptKeyword::Path)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool script = in.ConsumeBool();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    if (!StaysInScratch(bytes))
        return 0;
    const QString file = ScratchPath(script ? QStringLiteral("S.TXT") : QStringLiteral("IN.TAB"));
    {
        QFile out(file);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.data(), qint64(bytes.size()));
    }
    FuzzHost host({});
    auto *window = new TTransForm(host);
    host.Adopt(window);
    if (script) {
        window->StartScript(file, false);
    } else if (window->LoadTable(file)) {
        host.Pump();
        host.Receive(host.SimulatorReply());   // the identification
        host.Pump();
        window->BtnAlleClick();
    }
    for (int reply = 0; reply < 64; ++reply) {
        host.Pump();
        host.Receive(host.SimulatorReply());
    }
    host.Pump();
    return 0;
}
