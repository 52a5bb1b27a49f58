/*
 * Checks the station-identification helpers: station numbers to and from address texts, building
 * and rewriting station commands, reading user number and access level from whoami replies, the
 * rights of each level, directory fields, the model table and channel names. Most tests run a
 * table of inputs through one function; the whoami cases form a parameterised suite. The last
 * group sets a QLabel and its panel and checks text and background colour.
 */
#include "StationIdent.h"

#include "ClientTexts.h"

#include <QLabel>

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(StationAddress, RoundTrips)
{
    // Each letter covers ten stations and the digit counts on from the letter's first: 255 is 254
    // past A, letter index 25 (Z) with digit 4, giving "Z4: ".
    const std::pair<int, const char *> cases[] = {
        {0, ""}, {1, "A: "}, {2, "A1: "}, {10, "A9: "}, {11, "B: "}, {12, "B1: "}, {255, "Z4: "}};
    for (const auto &[station, text] : cases) {
        EXPECT_EQ(StationToText(uint8_t(station)), QString(text)) << station;
        EXPECT_EQ(TextToStation(text), station) << text;
    }
    // Every station from 0 to 255 must survive text and back.
    for (int station = 0; station <= 255; ++station)
        EXPECT_EQ(TextToStation(StationToText(uint8_t(station))), station);
}

TEST(StationAddress, DecodesOddTexts)
{
    const std::pair<const char *, int> cases[] = {
        {"a1", 1},    // a small letter is no letter, the digit still counts
        {"A0", 1},    {"A12", 2}, {"A1:: ", 2}, {"Z4", 255},
        {"Z5", 0},    {"Z9: ", 0}, // above 255: no station
        {"", 0},      {"1", 0},    {":", 0},    {"\xC4: ", 0}};
    // Only the first digit after the letter counts and 0 means none; Z5 would be 25 times ten plus
    // 5 plus 1, 256, beyond a byte, so it gives 0.
    for (const auto &[text, station] : cases)
        EXPECT_EQ(TextToStation(QString::fromLatin1(text)), station) << text;
}

TEST(StationAddress, RecognisesAddresses)
{
    EXPECT_TRUE(IsStationAddress("A:"));
    // A small letter passes as an address here though TextToStation does not read it as A1.
    EXPECT_TRUE(IsStationAddress("a1"));
    EXPECT_TRUE(IsStationAddress("Z4: ver."));
    EXPECT_FALSE(IsStationAddress("AB"));
    EXPECT_FALSE(IsStationAddress("A"));
    EXPECT_FALSE(IsStationAddress(""));
    // An address needs a letter followed by a digit or colon.
    EXPECT_FALSE(IsStationAddress("1:"));
}

TEST(StationAddress, ListIndex)
{
    const QStringList list = {"A: Haupt", "A1: Neben", "B: Keller"};
    // Station 12 is not listed and yields 3, the list's length; an empty list yields 0.
    EXPECT_EQ(StationListIndex(list, 2), 1);
    EXPECT_EQ(StationListIndex(list, 11), 2);
    EXPECT_EQ(StationListIndex(list, 12), 3);
    EXPECT_EQ(StationListIndex({}, 1), 0);
    EXPECT_TRUE(SameStation(3, 3));
    EXPECT_FALSE(SameStation(3, 4));
}

TEST(StationCommands, BuildQueries)
{
    EXPECT_EQ(StationCommand("Kanal## **", 2), "A1: Kanal## **");
    EXPECT_EQ(StationCommand("whoami", 0), "whoami");
    // The station's version and directory queries and a bare dirn follow the given text; the
    // analog form also puts the anamaxch queries first.
    EXPECT_EQ(StationQuery("aa:dirn_,", 11), "aa:dirn_,B: ver.,B: dirn_,dirn");
    EXPECT_EQ(StationQueryAnalog("aa:dirn_,", 1),
              "A: anamaxch#,anamaxch>#,aa:dirn_,A: ver.,A: dirn_,dirn");
}

TEST(StationCommands, ReplacesPlaceholders)
{
    // xx and yy, in any case, take the first and second station's address; with station 0 the
    // placeholder goes along with its colon.
    EXPECT_EQ(ReplaceStationPlaceholders("xx:ver.,YY:dirn", 2, 11), "A1: ver.,B: dirn");
    EXPECT_EQ(ReplaceStationPlaceholders("Xx:a,xX:b,yy:c", 1, 0), "A: a,A: b,c");
    EXPECT_EQ(ReplaceStationPlaceholders("ver.", 5, 6), "ver.");
}

struct WhoamiCase
{
    const char *reply;
    int user;
    int level;
};

class WhoamiTable : public testing::TestWithParam<WhoamiCase> {};

TEST_P(WhoamiTable, ParsesUserAndLevel)
{
    // The user is the character before the first comma minus '0', so "~" gives 78; in "Nutzer 3 4
    // [L]" the 4 before " [" gives level 5 - 4 = 1.
    const WhoamiCase &c = GetParam();
    EXPECT_EQ(UserNumberOf(QString::fromLatin1(c.reply)), c.user);
    EXPECT_EQ(AccessLevelOf(QString::fromLatin1(c.reply)), c.level);
}

INSTANTIATE_TEST_SUITE_P(
    StationIdent, WhoamiTable,
    testing::Values(WhoamiCase{"A1: 3,Nutzer 3 4 [L]", 3, 1},
                    WhoamiCase{"A1: 1,Master 5 [L]", 1, 0},
                    WhoamiCase{"A1: 0,- 0 [--]", 0, 5},
                    WhoamiCase{"<<Login>>", 0, 0},
                    WhoamiCase{"A1: 2,x", 2, 5},           // no '['
                    WhoamiCase{"[x", 0, 4},                // '[' first: 5 - 1
                    WhoamiCase{"x[", 0, 3},                // '[' second: 5 - 2
                    WhoamiCase{"A1: 2,x 9 [", 2, 5},       // digit above 5
                    WhoamiCase{"A1: 2,x ? [", 2, 5},       // no digit
                    WhoamiCase{",abc 5 [", 0, 0},          // ',' first: no user
                    WhoamiCase{"A1: ,", 0, 5},             // blank before ',' (below '0')
                    WhoamiCase{"A1: ~,", 78, 5},
                    WhoamiCase{"", 0, 5}));

TEST(Access, AllowedByKindLevelAndPlace)
{
    // Allowed levels per kind and place.
    const std::vector<int> readLocal = {0, 1, 2, 3, 4}, readRemote = {0, 1, 3},
                           writeLocal = {0, 1, 2}, writeRemote = {0};
    const auto has = [](const std::vector<int> &v, int level) {
        return std::find(v.begin(), v.end(), level) != v.end();
    };
    for (int level = 0; level <= 5; ++level) {
        EXPECT_EQ(AccessAllowed(akRead, level, true), has(readLocal, level)) << level;
        EXPECT_EQ(AccessAllowed(akRead, level, false), has(readRemote, level)) << level;
        EXPECT_EQ(AccessAllowed(akWrite, level, true), has(writeLocal, level)) << level;
        EXPECT_EQ(AccessAllowed(akWrite, level, false), has(writeRemote, level)) << level;
        EXPECT_EQ(CanReadLocal(level), has(readLocal, level));
        EXPECT_EQ(CanReadRemote(level), has(readRemote, level));
        EXPECT_EQ(CanWriteLocal(level), has(writeLocal, level));
        EXPECT_EQ(CanWriteRemote(level), has(writeRemote, level));
        // The rights index runs the other way: 5 for level 0 down to 0 for level 5.
        EXPECT_EQ(RightsIndexOf(level), 5 - level);
    }
}

TEST(Directory, NameFieldAndLinkFlags)
{
    EXPECT_EQ(StationNameField("A1: ;Keller;R7221"), "Keller");
    // The name is the second semicolon field cut to eight characters; without a semicolon there is
    // none.
    EXPECT_EQ(StationNameField("A1: ;Hauptverteilung;x"), "Hauptver");
    EXPECT_EQ(StationNameField("A1: ;Halle"), "Halle");
    EXPECT_EQ(StationNameField("A1: Halle"), "");

    const std::pair<QString, int> items[] = {
        {"B: R+", 5}, {"B: L", 2}, {"B: X+", 1}, {"B: ", 0}, {"A1: *", 1}, {"A1: *+", 2},
        {"B R", 0},   {"", 0},     {"B: " + QString(300, 'R'), 0}};
    for (const auto &[item, flag] : items)
        EXPECT_EQ(LinkFlagOf(item), flag) << item.left(10).toStdString();
}

TEST(Models, LookupAndTables)
{
    const std::tuple<const char *, int, int> cases[] = {
        {"A1: ver. VYB-T V2", 11, 5}, {"R7221 V3.1", 1, 1}, {"R7228", 7, 0},
        {"R7229", 8, 2},              {"ZOL-T 1.0", 10, 4},  {"xx R7236", 9, 1},
        {"R7299", 0, 0},              {"R72", 0, 0},         {"R722", 0, 0},
        {"", 0, 0},                   {"7221 ", 0, 0},       {"R7221R7222", 1, 1}};
    for (const auto &[text, index, modelClass] : cases) {
        EXPECT_EQ(ModelIndexOf(text), index) << text;
        EXPECT_EQ(ModelClassOf(ModelIndexOf(text)), modelClass) << text;
    }
    for (int i = 1; i < ModelCount; ++i)
        EXPECT_EQ(ModelIndexOf(QString::fromLatin1(ModelNames.at(i))), i);
    EXPECT_EQ(ModelClassOf(-1), 0);
    // Indices outside the table give class 0.
    EXPECT_EQ(ModelClassOf(12), 0);
    EXPECT_EQ(MaxChannels.at(ModelIndexOf("R7222")), 64);
    EXPECT_EQ(DefaultAnalogInputs.at(ModelIndexOf("R7225")), 128);
    // Index 0 is the unknown model, with no relays.
    EXPECT_EQ(MaxRelays.at(0), 0);
}

TEST(Models, PrintTitle)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(7, 5));
    // Text, model name, station and date are joined with " - "; model 0 drops the model part and
    // an empty station drops its part.
    EXPECT_EQ(PrintTitleText("Kanäle", "A1: ", 2, when), "Kanäle - R7222  - A1:  - 04.03.2026 07:05");
    EXPECT_EQ(PrintTitleText("Terminal", "", 0, when), "Terminal - 04.03.2026 07:05");
    EXPECT_EQ(PrintTitleText("Kanäle", "A1: ", 0, when), "Kanäle - A1:  - 04.03.2026 07:05");
}

TEST(Channels, TextsBothWays)
{
    const std::tuple<int, const char *, const char *> names[] = {
        {1, "K1", "1"}, {24, "K24", "24"}, {25, "V1", "25"}, {32, "V8", "32"}};
    for (const auto &[channel, prefixed, plain] : names) {
        EXPECT_EQ(ChannelToText(channel, true), prefixed);
        EXPECT_EQ(ChannelToText(channel, false), plain);
        EXPECT_EQ(TextToChannel(prefixed), channel);
    }
    for (int bad : {0, 33, -1})
        EXPECT_EQ(ChannelToText(bad, true), QString::fromUtf8("ungü."));

    const std::pair<const char *, int> texts[] = {
        {"v3", 27}, {"K-12", 12}, {" k 7 ", 7}, {"V 2", 26}, {"", 0}, {"K", 0},
        {"V", 0},   {"x", 0},     {"99999999999", 0}, {"V2147483647", 0}};
    for (const auto &[text, channel] : texts)
        EXPECT_EQ(TextToChannel(text), channel) << text;
}

} // namespace

namespace {

// The status helpers are checked through each widget's palette window colour.
QColor Background(const QWidget &w)
{
    return w.palette().color(QPalette::Window);
}

TEST(StatusLabel, AccessDeniedNamesUserKindAndPlace)
{
    // Selects the text set behind CaptionText, so the expected label uses the same captions.
    ApplyTextBases(laGer);
    QWidget panel;
    QLabel label;
    ShowAccessDenied(&label, &panel, 3, akWrite, true, false);
    // The label gives the user caption, user number, kind of access and place.
    EXPECT_EQ(label.text(), QString("%1 3 %2 %3")
                                .arg(CaptionText(SharedTextId::AccessUser),
                                     CaptionText(SharedTextId::AccessWrite),
                                     CaptionText(SharedTextId::AccessOwnStation)));
    EXPECT_EQ(Background(label), ButtonFaceColour());
    EXPECT_EQ(Background(panel), ButtonFaceColour());

    ShowAccessDenied(&label, &panel, 4, akWrite, false, true);
    EXPECT_TRUE(label.text().endsWith(CaptionText(SharedTextId::AccessOtherStation)));
    // With the last argument set the panel turns red.
    EXPECT_EQ(Background(panel), QColor(Qt::red));

    ShowAccessDenied(&label, &panel, 0, akRead, true, false);
    EXPECT_TRUE(label.text().contains(CaptionText(SharedTextId::AccessRead)));
    EXPECT_EQ(Background(label), QColor(Qt::red));
}

TEST(StatusLabel, StationInfoShowsModelAndName)
{
    QWidget panel;
    QLabel label;
    SetStatusColour(&label, &panel, Qt::red);
    // Model 10's name comes first, then the station name cut to eight characters; the panel is
    // reset from red.
    ShowStationInfo(&label, &panel, 10, "Keller123456");
    EXPECT_EQ(label.text(), "ZOL-T Keller12");
    EXPECT_EQ(Background(panel), ButtonFaceColour());
    ShowStationInfo(&label, &panel, 0, "");
    // Model 0 with an empty name shows UNKNOWN.
    EXPECT_EQ(label.text(), "UNKNOWN");
}

} // namespace
