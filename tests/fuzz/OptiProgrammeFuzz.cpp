// A station's programme lists as "plist" and "hlist" reply lines, filed and analysed into the
// optimisation settings, then generated again: the settings stay in their ranges, the tables keep
// their shape, and no generated programme holds an apostrophe inside its text.
#include "FuzzCheck.h"
#include "OptiAnalyse.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    ParaTable leist, zeit;
    leist.SetRowCount(6);
    leist.SetColumns(std::vector<TParaTabStyle>(7), QString());
    zeit.SetRowCount(2);
    zeit.SetColumns(std::vector<TParaTabStyle>(5), QString());
    InitTimeTableRows(zeit, 1);
    OptiSettings s;
    s.TableLeist = &leist;
    s.TableZeit = &zeit;
    s.Factors.fill(3600);
    s.Units.fill(QStringLiteral("kW"));
    s.RelayCount = in.ConsumeBool() ? 6 : 4;
    s.OptKanal = in.ConsumeIntegralInRange<int>(0, 70);
    while (in.remaining_bytes() > 0) {
        const bool pList = in.ConsumeBool();
        const std::string line = in.ConsumeRandomLengthString(300);
        AddProgrammeListLine(pList ? s.PList : s.HList, QString::fromLatin1(line.data(), qsizetype(line.size())), pList);
    }

    const AnalyseResult read = AnalyseProgrammes(s);
    FUZZ_CHECK(read.Failure.isEmpty() || read.Failure.startsWith(QStringLiteral("Could not analyze: \r\n")));
    FUZZ_CHECK(leist.RowCount() == 6 && leist.ColCount() == 7);
    FUZZ_CHECK(zeit.RowCount() >= 2 && zeit.RowCount() <= OptiLimits::MaxTimeRows);
    FUZZ_CHECK(read.Check.Count + read.Check.Rejected == zeit.RowCount() - 1);
    FUZZ_CHECK(s.GroupZuschalt >= 0 && s.GroupZuschalt <= 2);
    FUZZ_CHECK(s.GroupMeld == 0 || s.GroupMeld == 1);
    FUZZ_CHECK(s.HEntries >= 0 && s.HEntries <= 14);
    for (const QString *edit : {&s.Edit1, &s.Edit2, &s.Edit3, &s.Edit4})
        FUZZ_CHECK(edit->size() <= OptiLimits::EditLength);

    const ProgrammeResult sent = GenerateProgrammes(s);
    FUZZ_CHECK(sent.TextId != 0 || !sent.Lines.isEmpty());
    for (QString line : sent.Lines) {
        // "name='text" followed by the closing apostrophes, or a line of immediate tokens.
        const qsizetype open = line.indexOf(QStringLiteral("='"));
        line = line.mid(open < 0 ? 0 : open + 2);
        while (line.endsWith(QLatin1Char('\'')))
            line.chop(1);
        FUZZ_CHECK(!line.contains(QLatin1Char('\'')));
    }
    return 0;
}
