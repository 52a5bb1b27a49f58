// Random and mutated station lines (identification, directory, version, bus items, channel
// names): no parser fails, and every result stays within its range.

#include "StationIdent.h"

#include "RandomInput.h"

#include <gtest/gtest.h>

namespace {

// Draws 3000 lines from a fixed seed, so any failing line comes back on every run, and the trace
// names the line of the failing round.
TEST(StationTextRobustness, EveryLineGivesAResultInRange)
{
    // Lines of the kinds the parsers read, passed to random.Next with the character set below as
    // the material the random lines are drawn from.
    const std::vector<QByteArray> samples = {
        "A1: 1,MASTER 5 [RW]", "A1: 3,Nutzer 3 4 [L]", "<<Login>>", "A1;NAME0001;R7222",
        "A1: ;Hauptverteilung;x", "R7222 V3.1", "A1: ver. VYB-T V2", "ZOL-T 1.0", "B: R+",
        "A1: *+", "Z4: L", "A1:: ", "K-12", "v3", "V2147483647"};
    RandomInput random(7222);
    // A fixed time, so that PrintTitleText gets the same input in every round.
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4));
    for (int i = 0; i < 3000; ++i) {
        const QString line = random.Text(random.Next(samples, 40, "AZaz0159:;,[]<> *+-LRVvK~\x84"));
        SCOPED_TRACE(line.toStdString());
        // An exception from any parser ends the test here; the checks inside cover the station
        // round trip through text, the limit of the list index, and the range of each parsed
        // value.
        ASSERT_NO_THROW({
            const uint8_t station = TextToStation(line);
            EXPECT_EQ(TextToStation(StationToText(station)), station);
            IsStationAddress(line);
            EXPECT_LE(StationListIndex({line, line}, station), 2);

            EXPECT_GE(UserNumberOf(line), 0);
            EXPECT_LE(UserNumberOf(line), 255);
            const int level = AccessLevelOf(line);
            EXPECT_GE(level, 0);
            EXPECT_LE(level, 5);
            if (line.contains("<<")) {
                // Any line containing "<<" must give level 0, and RightsIndexOf mirrors the level,
                // e.g. level 2 gives 3.
                EXPECT_EQ(level, 0);
            }
            EXPECT_EQ(RightsIndexOf(level), 5 - level);

            EXPECT_LE(StationNameField(line).size(), 8);
            const int flag = LinkFlagOf(line);
            EXPECT_GE(flag, 0);
            EXPECT_LE(flag, 5);

            const int model = ModelIndexOf(line);
            EXPECT_GE(model, 0);
            EXPECT_LT(model, ModelCount);
            if (model != 0) {
                // A model index other than 0 must come from the line itself: its name reaches the
                // print title, and the trimmed name is found in the line.
                EXPECT_TRUE(PrintTitleText(line, StationToText(station), model, when)
                                .contains(QLatin1String(ModelNames.at(model))));
                EXPECT_TRUE(line.contains(QString::fromLatin1(ModelNames.at(model)).trimmed()));
            }

            const int channel = TextToChannel(line);
            EXPECT_GE(channel, 0);
            ChannelToText(channel, true);
            ReplaceStationPlaceholders(line, station, uint8_t(channel));
        });
        // Ends after the first failing round, so one bad line does not repeat its failures for the
        // remaining rounds.
        if (HasFailure())
            return;
    }
}

} // namespace
