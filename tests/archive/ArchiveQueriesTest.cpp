/*
 * Checks WerteArchive's archive functions without a window or server: the station commands they
 * build for a quantity, period, channel list and time range, and the reading of the replies. The
 * tests cover command tags and index queries, the split of an index range into overlapping block
 * reads or single entry reads, and the widening of channel lists to their length limit. They also
 * cover the moving of period ends, the record filter, totals commands and file lines, settings
 * keys, and the simulator's answers to the same commands.
 */
#include "StationModel.h"
#include "TestSupport.h"
#include "WerteArchive.h"

#include <gtest/gtest.h>

using namespace WerteArchive;

namespace {
TDateTime At(int day, int month, int year, int hour = 0, int minute = 0)
{
    return EncodeDateTime(QDate(year, month, day), QTime(hour, minute));
}
} // namespace

TEST(ArchiveQueries, TablesAsTheStationTakesThem)
{
    // The command tag is the descriptor's tag with a lower-case first letter and a '~': "EmTag"
    // becomes "emTag~".
    EXPECT_EQ(CommandTag(qP, pMonth), "pMon~");
    EXPECT_EQ(CommandTag(qEMax, pDay), "emTag~");
    EXPECT_EQ(DescriptorOf(qEMax, pDay).Tag, "EmTag");
    EXPECT_EQ(DescriptorOf(qPMax, pInterval).Tag, "Pmax");
    EXPECT_EQ(DescriptorOf(qPMax, pYear).TextId, 805);
    EXPECT_TRUE(DescriptorOf(qE, pInterval).Block);
    EXPECT_FALSE(DescriptorOf(qEMax, pInterval).Block);
    EXPECT_EQ(UnitQuery(qPMax), "peinh##");
    EXPECT_EQ(IndexQueryText(At(1, 5, 2024), At(2, 5, 2024, 6, 15)),
              "index~// 01.05.24 00:00:00,!,index~// 02.05.24 06:15:00,!");
    // An unreadable second number reads as 0; 34 to 130, where From is below To, is not a valid
    // range.
    const IndexReply reply = ParseIndexReply({"130", "x"});
    EXPECT_EQ(reply.From, 130);
    EXPECT_EQ(reply.To, 0);
    EXPECT_TRUE(reply.Valid());
    EXPECT_FALSE(ParseIndexReply({"34", "130"}).Valid());
}

TEST(ArchiveQueries, BlockPlans)
{
    struct Case
    {
        int count;
        std::vector<std::pair<int, int>> blocks;   // index, count
    };
    // Entries to + 1 to to + count are read from the highest index down in blocks of 25, each
    // beginning at the entry the one before ended on: for 30 entries, 64..40 and then 40..35.
    const int to = 34;
    const std::vector<Case> cases = {
        {1, {{35, 1}}},
        {24, {{58, 24}}},
        {30, {{64, 25}, {40, 6}}},
        {96, {{130, 25}, {106, 25}, {82, 25}, {58, 24}}},
        {100, {{134, 25}, {110, 25}, {86, 25}, {62, 25}, {38, 4}}},
    };
    for (const Case &c : cases) {
        const ArchiveReads reads = BlockReads("eint", "///", "1..3+5", to + c.count, to);
        QStringList expected;
        for (auto [index, count] : c.blocks)
            expected += QString("eint~///## 1..3+5 %1 %2").arg(index).arg(count);
        EXPECT_EQ(reads.Commands, expected) << c.count;
        EXPECT_EQ(reads.Memo.size(), expected.size() + 1);
    }
    const ArchiveReads thirty = BlockReads("eint", "/", "1", 64, 34);
    EXPECT_EQ(thirty.Memo, (QStringList{"von:64 bis:34 Rest:30/25", "eint~/## 1 64 25 -> Rest:6/25",
                                        "eint~/## 1 40 6 -> Rest:1/6"}));
    // 2000 entries: blocks of 48, each starting at the last entry of the one before.
    const ArchiveReads big = BlockReads("pint", "/", "1", 2034, 34);
    EXPECT_EQ(big.Commands.first(), "pint~/## 1 2034 48");
    EXPECT_EQ(big.Commands.at(1), "pint~/## 1 1987 48");
    EXPECT_EQ(big.Commands.size(), 43);
    EXPECT_TRUE(BlockReads("eint", "/", "1", 34, 34).Commands.isEmpty());
}

TEST(ArchiveQueries, EntryReadsRunDownToTheNewest)
{
    // There is one read per index from 10 down to 0, both ends included, so 11; the tag keeps the
    // case it is given.
    const ArchiveReads day = EntryReads("etag", "///", "1..3", 10, 0);
    ASSERT_EQ(day.Commands.size(), 11);
    EXPECT_EQ(day.Commands.first(), "etag~///## 1..3 10");
    EXPECT_EQ(day.Commands.last(), "etag~///## 1..3 0");
    EXPECT_EQ(EntryReads("ejahr", "/", "1", 2, 0).Commands.size(), 3);
    EXPECT_EQ(EntryReads("EmTag", "/", "5", 10, 0).Commands.first(), "EmTag~/## 5 10");
}

TEST(ArchiveQueries, ChannelSelectionsWidenToFit)
{
    struct Case
    {
        std::vector<uint8_t> selected;
        QString text;
        bool corrected;
    };
    // The twelve odd channels written out pass ListTextLimit, so the tail from 13 on becomes one
    // range. Six singles plus the eleven channels of 13..23 make 17; the gaps in the second list
    // close into 1..21.
    const std::vector<Case> cases = {
        {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, "1+3+5+7+9+11+13..23", true},
        {{1, 2, 4, 5, 7, 8, 9, 10, 11, 13, 15, 17, 19, 21}, "1..21", true},
        {{1, 2, 3, 5, 12}, "1..3+5+12", false},
        // Lines past the channel arrays or the list are not channels.
        {{2, 65, 70}, "2", false},
    };
    for (const Case &c : cases) {
        const ChannelSelection s = FitChannelSelection(c.selected, 64);
        EXPECT_EQ(s.Text, c.text);
        EXPECT_EQ(s.Corrected, c.corrected) << c.text.toStdString();
        EXPECT_LE(s.Text.size(), ListTextLimit);
    }
    EXPECT_EQ(FitChannelSelection({1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, 64).Channels.size(), 17u);
}

TEST(ArchiveQueries, PeriodLimits)
{
    // A time reads as a fraction of a day, so 10:15 is 615 / 1440; an hour of 24 or one that is no
    // number reads as 0, and so does a minute of 60.
    EXPECT_DOUBLE_EQ(ParseTimeField("10:15"), (10 * 60 + 15) / 1440.0);
    for (const char *zeroHour : {"24:30", "xx:30", ":30"})
        EXPECT_DOUBLE_EQ(ParseTimeField(zeroHour), 30 / 1440.0) << zeroHour;
    EXPECT_DOUBLE_EQ(ParseTimeField("07:60"), 7 / 24.0);
    EXPECT_DOUBLE_EQ(ParseTimeField(""), 0);

    // A start 40 days before the end moves the end to start + 31.25 days on the whole hour.
    EXPECT_DOUBLE_EQ(EndForStart(At(1, 1, 2025, 10, 20), At(10, 2, 2025)), At(1, 2, 2025, 16));
    EXPECT_DOUBLE_EQ(EndForStart(At(1, 1, 2025), At(20, 1, 2025)), At(20, 1, 2025));
    // An end moves the start to end - 31.25 days, one hour later on the whole hour ...
    EXPECT_DOUBLE_EQ(StartForEnd(At(1, 1, 2025), At(10, 2, 2025, 12, 40)), At(10, 1, 2025, 7));
    // ... and from 23:xx to 00:00 of the next day.
    EXPECT_DOUBLE_EQ(StartForEnd(At(1, 1, 2025), At(10, 2, 2025, 5, 10)), At(10, 1, 2025));
}

TEST(ArchiveQueries, PreparationReplies)
{
    std::array<bool, ChannelCount + 1> flags{};
    flags.fill(true);
    ReadFormatLine("3", true, flags);
    ReadFormatLine("2;70;x", false, flags);   // the channel window's list form, extras ignored
    EXPECT_TRUE(flags.at(3));
    EXPECT_TRUE(flags.at(2));
    EXPECT_FALSE(flags.at(1));
    // Names are split at ';' and numbered from 1; channel 1, whose flag is false, is listed with K
    // and the others with F.
    EXPECT_EQ(ChannelListLines("Netz;Kessel;Pumpe", flags), (QStringList{"K 1 = Netz", "F 2 = Kessel", "F 3 = Pumpe"}));
    EXPECT_EQ(NameOfListLine("K12 = Kesselhaus Nord"), "Kesselha");
    QStringList many;
    for (int i = 0; i < 70; ++i)
        many += "n";
    EXPECT_EQ(ChannelListLines(many.join(';'), flags).size(), 64);

}

TEST(ArchiveQueries, RecordAcceptance)
{
    RecordFilter f;
    f.EndOfPeriod = At(24, 5, 2024, 12);
    // Judge turns the slash between date and time into a space and returns the record's time in t;
    // Accepted makes that time the last one kept.
    QString line = "24.05.24/10:15:00;123.4";
    TDateTime t = 0;
    ASSERT_EQ(f.Judge(line, t), RecordFilter::Verdict::Add);
    EXPECT_EQ(line, "24.05.24 10:15:00;123.4");
    f.Accepted(t);
    // The same time again is a repeat, and a time after EndOfPeriod is late; impossible dates,
    // impossible hours and non-records are unreadable.
    QString same = "24.05.24/10:15:00;9";
    EXPECT_EQ(f.Judge(same, t), RecordFilter::Verdict::Double);
    QString late = "24.05.24/12:15:00;9";
    EXPECT_EQ(f.Judge(late, t), RecordFilter::Verdict::Late);
    for (const char *bad : {"31.02.24/10:15:00;1", "24.05.24/25:00:00;1", "OK", ""}) {
        QString text = bad;
        EXPECT_EQ(f.Judge(text, t), RecordFilter::Verdict::Unreadable) << bad;
    }
    // In block mode only the head of a later block is a repeat; maxima are all taken.
    f.BlockMode = true;
    f.BlockHeadPending = true;
    QString head = "24.05.24/10:15:00;1";
    // Each block from BlockReads begins with the entry the one before ended on. LineDone clears
    // the pending head, so the same line then counts.
    EXPECT_EQ(f.Judge(head, t), RecordFilter::Verdict::Double);
    f.LineDone();
    EXPECT_EQ(f.Judge(head, t), RecordFilter::Verdict::Add);
    RecordFilter maxima;
    maxima.Maxima = true;
    maxima.LastAccepted = At(1, 1, 2030);
    QString old = "24.05.24/10:15:00;1";
    EXPECT_EQ(maxima.Judge(old, t), RecordFilter::Verdict::Add);
}

TEST(ArchiveQueries, TotalsCommandsOfOneDay)
{
    // Channel names and units come first, then the day in four six-hour slices and one more slice
    // from the end time to itself: 2 + 5 = 7. Each slice counts the entries between its times and
    // reads that many from the first.
    const auto commands = TotalsCommands("A1: 1..3+5", qE, pInterval, true, At(1, 5, 2024), At(2, 5, 2024));
    ASSERT_EQ(commands.size(), 7u);
    EXPECT_EQ(commands.at(0).Text, "A1: kanal&&## 1..3+5");
    EXPECT_EQ(commands.at(1).Text, "A1: eeinh## 1..3+5");
    EXPECT_EQ(commands.at(1).Step, StepTotalsHead);
    EXPECT_EQ(commands.at(2).Text, "A1: index~/// 01.05.24 00:00:00,du,index~/// 01.05.24 06:00:00,-,du,0,>,if,sw,"
                                   "eint~///## 1..3+5 . .");
    EXPECT_EQ(commands.at(2).Step, StepTotalsData);
    EXPECT_TRUE(commands.at(5).Text.contains("index~/// 01.05.24 18:00:00,du,index~/// 02.05.24 00:00:00,"));
    EXPECT_TRUE(commands.at(6).Text.contains("index~/// 02.05.24 00:00:00,du,index~/// 02.05.24 00:00:00,"));

    // For maxima, names and units share one command, followed by one read per channel: channel 5
    // second and channel 7 last.
    const auto maxima = TotalsCommands("B: 5+7", qPMax, pDay, false, At(1, 5, 2024), At(2, 5, 2024));
    ASSERT_EQ(maxima.size(), 4u);
    EXPECT_EQ(maxima.at(0).Text, "B: kanal&&## 5, peinh## 5");
    EXPECT_EQ(maxima.at(1).Text, "B: pmTag~/# 5 *");
    EXPECT_EQ(maxima.at(3).Text, "B: pmTag~/# 7 *");
}

TEST(ArchiveQueries, TotalsListLinesAreRebuilt)
{
    EXPECT_EQ(TotalsEntry(2, {1, 2, 3, 5}), "A1: 1..3+5");
    EXPECT_EQ(TotalsListLine("A1: 1..3+5"), QString("A1: 1..3+5"));
    EXPECT_EQ(TotalsListLine("b: 7 "), QString("B: 7"));
    // Lower-case station letters are raised and spaces are trimmed. A wrong separator, trailing
    // text, a missing colon or channel, a two-letter station, channel 65 or a falling range is
    // refused.
    for (const char *bad : {"A: 1,rel 1 =1", "A1: 1..3;x", "Z9: 1", "1..3", "A1 1", "A1:", "AB: 1", "A1: 65",
                            "A1: 3..1", "A1: 1 2"})
        EXPECT_FALSE(TotalsListLine(bad).has_value()) << bad;
}

TEST(ArchiveQueries, TotalsFileLines)
{
    // The head line gets an empty first column. Data lines put a space for the slash, TAB for ';'
    // and the given separator for the decimal point, and a line with no value gives none.
    EXPECT_EQ(TotalsFileLine(StepTotalsHead, "N1;N2", ','), QString("\tN1\tN2"));
    EXPECT_EQ(TotalsFileLine(StepTotalsData, "01.05.24/00:15:00;1.5;2", ','), QString("01.05.24 00:15:00\t1,5\t2"));
    EXPECT_EQ(TotalsFileLine(StepTotalsData, "01.05.24/00:15:00;7", '.'), QString("01.05.24 00:15:00\t7"));
    EXPECT_FALSE(TotalsFileLine(StepTotalsData, "01.05.24/00:15:00;", ',').has_value());   // 18 characters
}

TEST(ArchiveQueries, SettingsKeys)
{
    EXPECT_EQ(ParseMaske("1;2;1"), (std::array<int, 3>{1, 2, 1}));
    EXPECT_FALSE(ParseMaske("4;0;0").has_value());
    EXPECT_FALSE(ParseMaske("1;2").has_value());
    // 10.25 / 24 of a day is written as 10:15:00 and reads back within 1e-9; negative or too large
    // day counts are refused.
    const DatKey dat{3, 0, 10.25 / 24, 0};
    EXPECT_EQ(DatText(dat), "3;10:15:00;0;00:00:00");
    const auto back = ParseDat(DatText(dat));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->StartDays, 3);
    EXPECT_NEAR(back->StartTime, 10.25 / 24, 1e-9);
    EXPECT_FALSE(ParseDat("-1;00:00:00;0;00:00:00").has_value());
    EXPECT_FALSE(ParseDat("70000;00:00:00;0;00:00:00").has_value());
}

// The simulator's archives answer the window's commands.
TEST(ArchiveSimulator, AnswersIndexesAndReads)
{
    StationModel m;
    SimStation &a1 = m.attached();
    // With the newest entry at 00:00 on 2 May, index 0 is that entry and 96 quarter hours back is
    // 00:00 on 1 May; a block read at 96 begins there and runs forward.
    a1.archiveNewest = QDateTime(QDate(2024, 5, 2), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(m.answer("A1: index~// 01.05.24 00:00:00,!,index~// 02.05.24 00:00:00,!"), (QStringList{"96", "0"}));
    EXPECT_EQ(m.answer("A1: index *,eint~/## 1 ."), QStringList{"02.05.24/00:00:00;1000.02"});
    const QStringList block = m.answer("A1: eint~///## 1..2 96 2");
    EXPECT_EQ(block, (QStringList{"01.05.24/00:00:00;1001.02;2001.02", "01.05.24/00:15:00;1002.02;2002.02"}));
    EXPECT_EQ(m.answer("A1: ptag~/## 1 0"), QStringList{"02.05.24/00:00:00;100.50"});
    EXPECT_EQ(m.answer("A1: emjahr~/## 1 *").size(), 3);
    EXPECT_TRUE(m.answer("A1: etag~/## 1 11").at(0).startsWith("<<"));
    // The totals slice: count of entries between two times, read from the first.
    const QStringList slice = m.answer("A1: index~/// 01.05.24 00:00:00,du,index~/// 01.05.24 06:00:00,-,du,0,>,if,"
                                       "sw,eint~///## 1 . .");
    // Six hours of quarter-hour entries, from 00:00 to 05:45, make 24; equal times give none.
    ASSERT_EQ(slice.size(), 24);
    EXPECT_EQ(slice.first(), "01.05.24/00:00:00;1001.02");
    EXPECT_EQ(slice.last(), "01.05.24/05:45:00;1024.02");
    EXPECT_TRUE(m.answer("A1: index~/// 02.05.24 00:00:00,du,index~/// 02.05.24 00:00:00,-,du,0,>,if,"
                         "sw,eint~///## 1 . .").isEmpty());
    EXPECT_EQ(m.answer("A1: kanal&&## 1..2+9"), QStringList{"Netz;Kessel;Kanal9"});
}
