// Topology files and directory replies as a station or an operator may hand them over: every
// record keeps its station and flags of 0..5, and a loaded file saved again loads back the same.
#include "CodePage.h"
#include "FuzzCheck.h"
#include "LanTopology.h"

namespace {

bool Sound(const LanTopology &t)
{
    for (const auto &[station, r] : t.Records) {
        if (station == 0 || r.Station != station || r.Name.size() > 8 || r.Version.size() > 8)
            return false;
        for (const uint8_t flag : r.Links)
            if (flag > 5)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = AnsiToUnicode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    LanTopology replies;
    for (const QString &line : text.split(QLatin1Char('\n')))
        replies.ReadDirLine(line);
    FUZZ_CHECK(Sound(replies));
    replies.Walk();   // may hit its step limit, never crash

    LanTopology file;
    file.AttachedStation = 1;
    if (!file.LoadFileText(text)) {
        FUZZ_CHECK(file.Records.empty() && file.AttachedStation == 1);
        return 0;
    }
    FUZZ_CHECK(Sound(file));
    file.Walk();
    const QByteArray saved = UnicodeToAnsi(file.FileText());
    LanTopology back;
    FUZZ_CHECK(back.LoadFileText(AnsiToUnicode(saved)) || file.Records.empty());
    FUZZ_CHECK(UnicodeToAnsi(back.FileText()) == saved || file.Records.empty());
    return 0;
}
