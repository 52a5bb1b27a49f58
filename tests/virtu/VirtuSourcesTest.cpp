// The sources of a virtual channel and its programme text, without a window.

#include "ClientTexts.h"
#include "VirtuSources.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// A source as the tests write it; channel is a plain int here and is narrowed to uint8_t when it
// is inserted.
struct Source
{
    uint8_t station;
    int channel;
    long double factor;
};

// Inserts the sources in the given order through InsertSource, which decides where each one goes
// in the list.
TKanalCollection Sources(const std::vector<Source> &sources)
{
    TKanalCollection list;
    for (const Source &s : sources)
        list.InsertSource({.Station = s.station, .Channel = uint8_t(s.channel), .Factor = s.factor});
    return list;
}

// The locale's decimal separator for one test.
class LocaleScope
{
public:
    // m_kept is default-constructed before this body runs, so it holds the earlier default locale,
    // which the destructor puts back when the scope ends.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_kept); }

private:
    QLocale m_kept;
};

TEST(VirtuSources, TheProgrammeSumsEachStationAndFactorOnce)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // The expected texts show the rules: sums group by station and then by rising factor; a factor
    // of 1 is left out; neighbouring channels join as a..b and others with '+'; a channel given
    // twice is listed twice; the factor keeps its '.' even under a German default locale. Example:
    // channels 1, 2, 3 and 5 of station 2 at factor 1 give "A1: dVSUM 1..3+5".
    const struct
    {
        const char *name;
        std::vector<Source> sources;
        int programme;
        uint8_t target;
        int targetChannel;
        QLocale locale;
        QString text;
    } cases[] = {
        {"the sources sorted by factor", {{2, 1, 1}, {2, 2, 1}, {2, 3, 1}, {2, 5, -1}}, 2, 2, 7, QLocale::c(),
         "A1: H 2='A1: dVSUM 5 -1, A1: dVSUM 1..3, A1: dVIRT 7="},
        {"a run and a single channel", {{2, 5, 1}, {2, 3, 1}, {2, 1, 1}, {2, 2, 1}}, 0, 2, 9, QLocale::c(),
         "A1: H 0='A1: dVSUM 1..3+5, A1: dVIRT 9="},
        {"a half under a comma locale", {{2, 3, 0.5}, {2, 4, 0.5}}, 1, 2, 8, german,
         "A1: H 1='A1: dVSUM 3..4 0.5, A1: dVIRT 8="},
        {"two stations", {{11, 2, 1}, {2, 1, 1}, {11, 1, 1}, {2, 4, -2.25}}, 3, 2, 6, QLocale::c(),
         "A1: H 3='A1: dVSUM 4 -2.25, A1: dVSUM 1, B: dVSUM 1..2, A1: dVIRT 6="},
        {"a target on another station", {{2, 1, 1}}, 19, 11, 30, QLocale::c(),
         "A1: H 19='A1: dVSUM 1, B: dVIRT 30="},
        {"duplicates", {{2, 3, 1}, {2, 3, 1}, {2, 4, 1}}, 4, 2, 1, QLocale::c(),
         "A1: H 4='A1: dVSUM 3+3..4, A1: dVIRT 1="},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the default locale after each case, so the German case cannot change the ones
        // after it.
        const LocaleScope locale(c.locale);
        // Station 2, the second argument in every case, becomes the "A1: H" head of each expected
        // text; the target's station and channel end the text as dVIRT.
        EXPECT_EQ(VirtualChannelProgramme(Sources(c.sources), 2, c.programme, c.target, c.targetChannel), c.text);
    }
}

TEST(VirtuSources, NoBoundLimitsAGroup)
{
    // Seventy times the same channel, then every channel of a station: one sum each.
    std::vector<Source> sources(70, Source{2, 9, 1});
    // Channels 1 to 255, the full uint8_t range above 0.
    for (int channel = 1; channel <= 255; ++channel)
        sources.push_back({11, channel, -1});
    const QString text = VirtualChannelProgramme(Sources(sources), 2, 1, 2, 10);
    // The 70 copies of channel 9 stay one sum, "9" followed by 69 times "+9", and station 11's
    // channels form a single run at factor -1.
    EXPECT_TRUE(text.startsWith("A1: H 1='A1: dVSUM 9" + QString("+9").repeated(69) + ", B: dVSUM 1..255 -1, "));
    EXPECT_TRUE(text.endsWith("A1: dVIRT 10="));
}

TEST(VirtuSources, EqualSourcesStayInTheOrderTheyCame)
{
    // The list orders by factor and then by channel, and equal entries keep their insertion order:
    // the -1 entry comes first and the two equal channel 3 entries come last.
    TKanalCollection list = Sources({{2, 3, 1}, {2, 3, -1}, {2, 3, 1}, {2, 1, 1}});
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(ChosenLines(list),
              QStringList({"A1: Ka 3 x    -1.00", "A1: Ka 1 x     1.00", "A1: Ka 3 x     1.00", "A1: Ka 3 x     1.00"}));
    // Unlike the programme text, a chosen line uses the default locale's separator, "0,50" here;
    // the channel takes two characters, so channel 12 shows as "Ka12" and channel 3 as "Ka 3".
    const LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ChosenLine({.Station = 11, .Channel = 12, .Factor = 0.5}), "B: Ka12 x     0,50");
}

TEST(VirtuSources, DeletingRemovesTheChosenLinesOwnRecord)
{
    // Two sources differing only in the factor: each line removes its own.
    for (int row : {0, 1}) {
        // Sorted by factor, row 0 is the -1 entry and row 1 the +1 entry; deleting one of them
        // leaves the other.
        TKanalCollection list = Sources({{2, 5, 1}, {2, 5, -1}});
        DeleteSources(list, {row});
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(double(list.at(0).Factor), row == 0 ? 1.0 : -1.0) << row;
    }
    TKanalCollection list = Sources({{2, 1, 1}, {2, 2, 1}, {2, 3, 1}, {2, 4, 1}});
    // Rows count in the list as it was before any deletion: removing rows 1 and 3 of channels 1..4
    // leaves 1 and 3, while the repeated 1 and the rows 7 and -1 outside the list change nothing.
    // Had row 1 gone first and the rest shifted, row 3 would no longer exist and channel 4 would
    // stay.
    DeleteSources(list, {3, 1, 1, 7, -1});
    EXPECT_EQ(ChosenLines(list), QStringList({"A1: Ka 1 x     1.00", "A1: Ka 3 x     1.00"}));
}

TEST(VirtuSources, SourceLinesGiveStationAndChannel)
{
    EXPECT_EQ(SourceLine(2, 12, "Pumpe"), "A1: Ka12=Pumpe");
    // The parse takes the station prefix before ": Ka" and the channel up to the first '='; what
    // follows is the name, which may be empty or hold another '='. Channels 0 and 256, a missing
    // or lower-case prefix, a missing space, a missing '=' and "Kb" are all refused.
    const struct
    {
        QString line;
        bool ok;
        uint8_t station;
        int channel;
    } cases[] = {
        {"A1: Ka12=Pumpe", true, 2, 12},
        {"B: Ka1=Ka7=x", true, 11, 1},
        {"Z4: Ka255=", true, 255, 255},
        {"A1: Ka256=x", false, 0, 0},
        {"A1: Ka0=x", false, 0, 0},
        {"A1: Kb3=x", false, 0, 0},
        {"A1: Ka3", false, 0, 0},
        {"Ka3=x", false, 0, 0},
        {"a1: Ka3=x", false, 0, 0},
        {"A1:Ka3=x", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto &c : cases) {
        // Preset to 0 and checked only when the parse succeeds, so their values after a failure
        // are left open.
        uint8_t station = 0;
        int channel = 0;
        EXPECT_EQ(ParseSourceLine(c.line, station, channel), c.ok) << c.line.toStdString();
        if (c.ok) {
            EXPECT_EQ(station, c.station);
            EXPECT_EQ(channel, c.channel);
        }
    }
    TKanalCollection list;
    // The unparsable line is skipped and the count gives the two lines that were added, each with
    // factor 1.5; A1 is listed before B.
    EXPECT_EQ(AddSources(list, {"B: Ka2=x", "nonsense", "A1: Ka7=y"}, 1.5), 2);
    EXPECT_EQ(ChosenLines(list), QStringList({"A1: Ka 7 x     1.50", "B: Ka 2 x     1.50"}));
}

TEST(VirtuSources, TheTargetIsCheckedInOrder)
{
    const TKanalCollection list = Sources({{2, 3, 1}});
    // The cases follow the order of the checks: an empty list is reported even when no target is
    // chosen, then a missing target, a target that is among the sources, and a channel above the
    // count; 0 means accepted.
    const struct
    {
        const char *name;
        bool empty;
        bool chosen;
        uint8_t station;
        int channel;
        int message;
    } cases[] = {
        {"no sources", true, false, 2, 3, SharedTextId::SourceListEmpty},
        {"no target", false, false, 2, 3, VirtuTextId::NoTarget},
        {"the target is a source", false, true, 2, 3, VirtuTextId::TargetIsSource},
        {"the same channel of another station", false, true, 11, 3, 0},
        {"above the channels", false, true, 2, 65, SharedTextId::ChannelAboveCount},
        {"the last channel", false, true, 2, 64, 0},
    };
    // The last argument is the channel count, so 64 passes and 65 does not; channel 3 of station
    // 11 is no source, because sources match by station and channel.
    for (const auto &c : cases)
        EXPECT_EQ(CheckTarget(c.empty ? TKanalCollection() : list, c.chosen, c.station, c.channel, 64), c.message)
            << c.name;
    // The programme that clears programme 5 of station 11: two quotes with nothing between them.
    EXPECT_EQ(EmptyProgramme(11, 5), "B: H 5=''");
}

} // namespace
