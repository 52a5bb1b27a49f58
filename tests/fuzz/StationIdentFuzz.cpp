// Station replies to "whoami" and to the identification query, read by a station window's step
// list, and every line through the address, rights, model and channel parsers: the results stay
// in their ranges and a station address read back names the same station.
#include "CodePage.h"
#include "CommandFrames.h"
#include "FuzzCheck.h"
#include "ParaTable.h"
#include "StationIdent.h"
#include "StationSteps.h"

namespace {

void CheckLine(const QString &line)
{
    const uint8_t station = TextToStation(line);
    FUZZ_CHECK(station == 0 || TextToStation(StationToText(station)) == station);
    const int level = AccessLevelOf(line);
    FUZZ_CHECK(level >= 0 && level <= 5);
    const int user = UserNumberOf(line);
    FUZZ_CHECK(user >= 0 && user <= 255);
    const int flag = LinkFlagOf(line);
    FUZZ_CHECK(flag >= 0 && flag <= 5);
    const int model = ModelIndexOf(line);
    FUZZ_CHECK(model >= 0 && model < ModelCount);
    FUZZ_CHECK(StationNameField(line).size() <= 8);
    TextToChannel(line);
    ReplaceStationPlaceholders(line, station, uint8_t(flag));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    ParaTable grid;
    StationSteps steps({{QStringLiteral("whoami")}, {QStringLiteral("aa:dirn_,")},
                        {QStringLiteral("Kanal## **"), &grid, 1}, {QStringLiteral("EEinh## **")}},
                       1);
    steps.ResendLimit = 2;
    steps.OnIdentified = [&steps] { steps.QueueParameterQueries(); };
    // A line the window reads itself: an odd length counts as unreadable.
    steps.OnLine = [](const CommandRecord &, int, const QString &line) { return line.size() % 2 == 0; };
    steps.QueueIdentification();
    while (in.remaining_bytes() > 0) {
        if (steps.StepList.isEmpty() || in.ConsumeIntegralInRange<int>(0, 15) == 0) {
            if (steps.StationChange(in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegralInRange<int>(0, 3))
                == StationSteps::Change::Ask)
                steps.ChangeTarget(in.ConsumeIntegral<uint8_t>());
            continue;
        }
        const std::string text = in.ConsumeRandomLengthString(512);
        const QStringList lines = SplitReplyLines(AnsiToUnicode(QByteArray(text.data(), qsizetype(text.size()))));
        for (const QString &line : lines)
            CheckLine(line);
        const StepReply reply = steps.HandleReply(lines);
        FUZZ_CHECK(reply.gauge >= 0 && reply.gauge <= 100);
        FUZZ_CHECK(steps.AccessLevel <= 5);
        FUZZ_CHECK(steps.ModelIndex >= 0 && steps.ModelIndex < ModelCount);
        FUZZ_CHECK(steps.ModelClass == ModelClassOf(steps.ModelIndex));
        FUZZ_CHECK(steps.StationName.size() <= 8);
        FUZZ_CHECK(reply.next.isEmpty() || !steps.StepList.isEmpty());
        FUZZ_CHECK(!reply.refused || steps.StepList.isEmpty());
    }
    return 0;
}
