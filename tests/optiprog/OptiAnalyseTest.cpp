// The tokenizer and the analyser, and the round trip generate -> station simulator -> read back
// -> analyse.

#include "OptiAnalyse.h"
#include "OptiFixture.h"
#include "StationModel.h"

namespace {

// One token text together with the class, subtype and number expected from the tokenizer.
struct TokenCase
{
    const char *text;
    int cls;
    int subtype;
    int number;
};

TEST(OptiTokens, ClassesOfTheProgrammeLanguage)
{
    const std::vector<TokenCase> cases{
        {"<", 5, 6, 0}, {">", 5, 8, 0}, {"!", 5, 9, 0}, {"==", 5, 7, 0}, {"pmom-2", 8, 19, 2},
        {"eges-40", 8, 23, 40}, {"Eint-V1", 8, 22, 25}, {"A19=1750", 3, 0, 19}, {"-5", 2, 0, 0},
        {".5", 2, 0, 0}, {"-", 6, 16, 0}, {"+", 6, 15, 0}, {"ZZZZ", 12, 0, 0}, {"if", 11, 10, 0},
        {"iff", 11, 11, 0}, {"eif", 11, 12, 0}, {"wtag", 7, 4, 0}, {"hh", 7, 1, 0}, {"&", 10, 13, 0},
        {"a0", 4, 0, 0}, {"a18", 4, 0, 18}, {"p18", 9, 0, 18}, {"P .", 12, 0, 0}, {"IFF06:30:XX", 12, 0, 0},
        {"es", 12, 0, 0}, {"reln-1", 12, 0, 0},
    };
    // Each text must make exactly one token. For example "Eint-V1" has class 8, subtype 22 and
    // number 25.
    for (const TokenCase &c : cases) {
        TOXQCollection tokens;
        TokenizeProgrammeLine(c.text, tokens);
        ASSERT_EQ(tokens.Count(), 1) << c.text;
        EXPECT_EQ(tokens.at(0).Class, c.cls) << c.text;
        EXPECT_EQ(tokens.at(0).Subtype, c.subtype) << c.text;
        EXPECT_EQ(tokens.at(0).Number, c.number) << c.text;
    }
    TOXQCollection tokens;
    // Only two tokens come out, the assignment and the number. Nothing from "XREMX" onwards is
    // kept.
    TokenizeProgrammeLine("A19=1750,-5,XREMX,,rem", tokens);
    ASSERT_EQ(tokens.Count(), 2);
    EXPECT_FLOAT_EQ(tokens.at(0).Value, 1750);
    EXPECT_FLOAT_EQ(tokens.at(1).Value, -5);
}

TEST(OptiTokens, AQuotedPrintTextIsOneToken)
{
    TOXQCollection tokens;
    // The quoted print text, comma included, stays one token: it is upper-cased and cut to
    // MaxText. The line gives four tokens, and Tx1$ comes out as "TX1$".
    TokenizeProgrammeLine(R"(a10=.,!--"\n\r Bremse, TX2 %9.2! %<",Tx1$,a17)", tokens);
    ASSERT_EQ(tokens.Count(), 4);
    EXPECT_TRUE(tokens.at(1).Text.startsWith(R"(!--"\N\R BREMSE)"));
    EXPECT_EQ(tokens.at(1).Text.size(), ProgrammeToken::MaxText);
    EXPECT_EQ(tokens.at(2).Text, "TX1$");
}

TEST(OptiTokens, DayClassCodes)
{
    // A comparison subtype and a day number map to a day class character. Days outside the
    // compared range give '0', as 6/7, 7/0 and 7/8 show.
    struct Case { int comparison, day; char code; };
    for (const Case &c : {Case{6, 5, '2'}, Case{6, 6, '1'}, Case{6, 4, '0'}, Case{6, 7, '0'}, Case{7, 3, '5'},
                          Case{7, 1, '3'}, Case{7, 7, '9'}, Case{7, 0, '0'}, Case{7, 8, '0'}, Case{0, 2, '4'}})
        EXPECT_EQ(DayClassCode(c.comparison, c.day), QChar(c.code)) << c.comparison << "/" << c.day;
}

// A station's lists: P0..P18 and H0..H17, empty but for the given entries.
void SetProgrammes(OptiTables &t, const std::map<int, QString> &p, const std::map<int, QString> &h)
{
    // Clearing before resizing leaves every slot empty: P0..P18 and H0..H17.
    t.S.PList.clear();
    t.S.HList.clear();
    t.S.PList.resize(19);
    t.S.HList.resize(18);
    for (const auto &[number, text] : p)
        t.S.PList[number] = text;
    for (const auto &[number, text] : h)
        t.S.HList[number] = text;
}

// The fixture is itself an OptiTables, so S, Zeit and Leist belong to the test directly.
class Analyse : public ::testing::Test, public OptiTables
{
protected:
    void Programmes(const std::map<int, QString> &p, const std::map<int, QString> &h) { SetProgrammes(*this, p, h); }
};

TEST_F(Analyse, DayClassAndComparisonComeOnlyFromTheDayTest)
{
    // Pmax comes out as four times each A19 value: 1750 gives 7000.00, 250 gives 1000.00, 500
    // gives 2000.00. The inner IF number becomes the condition, and H3, which has none, leaves it
    // empty.
    Programmes({}, {{2, "IFF06:30:XX,WTAG,5,<=,IF,1,IF,A19=1750,EIF,EIF"},
                    {3, "IFF07:00:XX,WTAG,3,==,IF,A19=250,EIF"},
                    {4, "IFF08:00:XX,WTAG,4,<=,IF,7,IF,A19=500,EIF,EIF"}});
    const AnalyseResult r = AnalyseProgrammes(S);
    ASSERT_EQ(r.Failure, "");
    EXPECT_EQ(S.HEntries, 3);
    EXPECT_EQ(Row(Zeit, 1), QStringList({"1.", "2", "06:30", "7000.00", "1"}));
    EXPECT_EQ(Row(Zeit, 2), QStringList({"2.", "5", "07:00", "1000.00", ""}));
    EXPECT_EQ(Row(Zeit, 3), QStringList({"3.", "0", "08:00", "2000.00", "7"}));
}

TEST_F(Analyse, ATimeProgrammeWithoutIffEndsTheTimeTable)
{
    // H5 has no IFF, so the table ends there and H6 is never read. Three entries make four rows,
    // cutting the six stale ones, and H4's 300 shows as 1200.00.
    Zeit.SetRowCount(6);    // stale rows of another station go
    Programmes({}, {{2, "IFF06:00:XX,WTAG,7,<=,IF,A19=100,EIF"}, {3, "IFF07:00:XX,WTAG,7,<=,IF,A19=200,EIF"},
                    {4, "IFF08:00:XX,WTAG,7,<=,IF,A19=300,EIF"}, {5, "WTAG,7,<=,IF,A19=400,EIF"},
                    {6, "IFF09:00:XX,WTAG,7,<=,IF,A19=500,EIF"}});
    const AnalyseResult r = AnalyseProgrammes(S);
    ASSERT_EQ(r.Failure, "");
    EXPECT_EQ(S.HEntries, 3);
    EXPECT_EQ(Zeit.RowCount(), 4);
    EXPECT_EQ(r.Check.Count, 3);
    EXPECT_EQ(Zeit.GetCell(ZeitCol::Pmax, 3), "1200.00");
}

TEST_F(Analyse, P0OfAnotherTokenCountLeavesTheChannel)
{
    // Both the shortened P0 and the one with an extra token leave channel 3 unchanged. Only the
    // full P0, with the factor 1800 set for channel 7, takes channel 7 from EINT-7.
    const QString p0 = "ITV#-,SYNC/,DU,A1=.,-,DU,A0,*,A19,EINT-7,-,3600,*,SW,-,DU2,A2=.,0,<,IF,SW,A18,P.,ELSE,SW,A17,P.";
    S.OptKanal = 3;
    for (const QString &text : {QString(p0).remove(",P.,ELSE"), p0 + ",SW"}) {
        Programmes({{0, text}}, {});
        ASSERT_EQ(AnalyseProgrammes(S).Failure, "");
        EXPECT_EQ(S.OptKanal, 3);
    }
    S.Factors.at(6) = 1800;
    Programmes({{0, p0}}, {});
    ASSERT_EQ(AnalyseProgrammes(S).Failure, "");
    EXPECT_EQ(S.OptKanal, 7);
    EXPECT_EQ(S.EditOptKana, "7");
    EXPECT_DOUBLE_EQ(S.PeriodFactor, 0.5);
    EXPECT_FLOAT_EQ(S.PFaktor, 1800);
}

TEST_F(Analyse, FailuresNameTheProgrammeBeingRead)
{
    // EINT-99 names a channel beyond the table, so analysing this P0 fails.
    const QString p0 = "ITV#-,SYNC/,DU,A1=.,-,DU,A0,*,A19,EINT-99,-,3600,*,SW,-,DU2,A2=.,0,<,IF,SW,A18,P.,ELSE,SW,A17,P.";
    struct Case
    {
        const char *stage;
        std::function<void(OptiTables &)> set;
    };
    // Each case breaks one stage. The failure text is a fixed prefix followed by the stage
    // reached, e.g. "Zeitsteuerung H3" for the hour 25.
    const std::vector<Case> cases{
        {"Grundprogramm P0", [&](OptiTables &t) { SetProgrammes(t, {{0, p0}}, {}); }},
        {"Grundprogramm P0", [](OptiTables &t) { t.S.PList.clear(); }},
        {"Lastabwurf P3", [](OptiTables &t) { SetProgrammes(t, {}, {}); t.S.PList.resize(3); }},
        {"Zeitsteuerung H2", [](OptiTables &t) { SetProgrammes(t, {}, {{2, "IFF06:30:XX,IF,A19=1750,EIF"}}); }},
        {"Zeitsteuerung H3", [](OptiTables &t) {
             SetProgrammes(t, {}, {{2, "IFF06:30:XX,WTAG,7,<=,IF,A19=1,EIF"}, {3, "IFF25:00:XX,WTAG,7,<=,IF,A19=1,EIF"}});
         }},
        {"Zeitsteuerung H2", [](OptiTables &t) {
             SetProgrammes(t, {}, {{2, "IFF06:30:XX,WTAG,7,<=,IF" + QString(",A19=1").repeated(15)}});
         }},
        {"Zeitsteuerung H2", [](OptiTables &t) { SetProgrammes(t, {}, {{2, "IFF06:30:XX,WTAG,300,<=,IF,A19=1"}}); }},
        {"P18", [](OptiTables &t) { SetProgrammes(t, {}, {}); t.S.PList.removeLast(); }},
        {"Rotation H16", [](OptiTables &t) { SetProgrammes(t, {}, {}); t.S.HList.resize(16); }},
        {"Datenglättung H17", [](OptiTables &t) {
             SetProgrammes(t, {}, {{17, "PMOM-99,A0=."}});
             t.S.OptKanal = 1;
         }},
    };
    for (const Case &c : cases) {
        OptiTables t;
        c.set(t);
        const AnalyseResult r = AnalyseProgrammes(t.S);
        EXPECT_EQ(r.Failure, QString("Could not analyze: \r\n") + QString::fromUtf8(c.stage)) << c.stage;
        // Even after a failure, the accepted and rejected counts together cover every time table
        // row below the header.
        EXPECT_EQ(r.Check.Count + r.Check.Rejected, t.Zeit.RowCount() - 1) << c.stage;
    }
}

TEST_F(Analyse, MessageEdgesDoNotCrash)
{
    // P17 ends in a PMOM token and P18 in a print text with escapes. The analysis still succeeds,
    // sets the reconnection group to 2 and takes "X" as the first message text.
    Programmes({{17, "A10=.,PMOM-1"}, {18, R"(A10=.,!--"\n\r%$ X",TX7$,A4=2)"}}, {});
    S.GroupMeld = 1;
    S.GroupZuschalt = 0;
    const AnalyseResult r = AnalyseProgrammes(S);
    EXPECT_EQ(r.Failure, "");
    EXPECT_EQ(S.GroupMeld, 1);
    EXPECT_EQ(S.GroupZuschalt, 2);
    EXPECT_EQ(S.Edit1, "X");
    EXPECT_EQ(S.Edit2, "");
    EXPECT_TRUE(S.CheckRelay);
    EXPECT_FALSE(S.CheckPMom);
}

// The station simulator keeps what the generator sends and lists it back.
class RoundTrip : public ::testing::Test, public OptiTables
{
protected:
    // Sends the generated lines to station B and analyses its lists into `into`.
    AnalyseResult SendAndReadBack(OptiTables &into)
    {
        // Every generated line must be answered "OK" by station B. The P and H lists read back are
        // then parsed, with true marking the P list.
        const ProgrammeResult sent = GenerateProgrammes(S);
        EXPECT_EQ(sent.TextId, 0);
        for (const QString &line : sent.Lines)
            EXPECT_EQ(Station.answer("B: " + line), QStringList{"OK"}) << line.toStdString();
        into.S.PList.clear();
        into.S.HList.clear();
        for (const QString &line : Station.answer("B: plist"))
            AddProgrammeListLine(into.S.PList, line, true);
        for (const QString &line : Station.answer("B: hlist"))
            AddProgrammeListLine(into.S.HList, line, false);
        // Interval, factors, units, relay and channel counts are not part of the programmes, so
        // they are copied before analysing.
        into.S.Interval = S.Interval;
        into.S.Factors = S.Factors;
        into.S.Units = S.Units;
        into.S.RelayCount = S.RelayCount;
        into.S.ChannelCount = S.ChannelCount;
        return AnalyseProgrammes(into.S);
    }

    StationModel Station;
    OptiTables Back;
};

TEST_F(RoundTrip, ForwardOrderRotationOtherCountingChannelAndConditions)
{
    // The four values go into power table rows 2 to 5: shedding power, reconnection power, lead
    // time and minimum shedding time.
    Relay(1, "K2", "0", "30", "0");
    Relay(2, "7000", "12,50", "10", "20");
    Relay(3, "K5:120", "K6:80", "5", "60");
    Relay(4, "100", "V1", "0", "0");
    Relay(6, "50", "0", "0", "0");      // after the unused relay 5: not sent
    S.GroupZuschalt = 0;
    S.CheckRota = true;
    S.ZahlCheck = true;
    S.EditAnderer = "5";
    S.EditSperr = "120";
    S.Edit1 = "STX1";       // "TX" inside the print text is no port
    S.Edit3 = "Bremse";     // nor "REM" a remark
    S.Edit4 = "a2,a3,&";    // a compound command and condition come back to be sent again
    S.CheckZeit = S.CheckRelay = true;
    S.GroupMeld = 1;
    Time("2", "06:30", "7000");
    Time("0", "06:00", "7000", "1");
    Time("2", "07:30", "4500", "1");
    Time("5", "12:00", "4500", "a5,a6,&");

    const AnalyseResult r = SendAndReadBack(Back);

    ASSERT_EQ(r.Failure, "");
    // Numbers come back with two decimals ("12,50" becomes "12.50"), and channel references come
    // back unchanged. Relay 6, placed after the unused relay 5, comes back as 0.
    EXPECT_EQ(Row(Back.Leist, 2), QStringList({"", "K2", "7000.00", "K5:120", "100.00", "0", "0"}));
    EXPECT_EQ(Row(Back.Leist, 3), QStringList({"", "0.00", "12.50", "K6:80", "V1", "0", "0"}));
    EXPECT_EQ(Row(Back.Leist, 4), QStringList({"", "30", "10", "5", "0", "0", "0"}));
    EXPECT_EQ(Row(Back.Leist, 5), QStringList({"", "0", "20", "60", "0", "0", "0"}));
    // Four entries plus the header, sorted by time. The conditions come back upper-cased.
    ASSERT_EQ(Back.Zeit.RowCount(), 5);
    EXPECT_EQ(Row(Back.Zeit, 1), QStringList({"1.", "0", "06:00", "7000.00", "1"}));
    EXPECT_EQ(Row(Back.Zeit, 2), QStringList({"2.", "2", "06:30", "7000.00", ""}));
    EXPECT_EQ(Row(Back.Zeit, 3), QStringList({"3.", "2", "07:30", "4500.00", "1"}));
    EXPECT_EQ(Row(Back.Zeit, 4), QStringList({"4.", "5", "12:00", "4500.00", "A5,A6,&"}));
    EXPECT_EQ(r.Check.Rejected, 0);
    const OptiSettings &b = Back.S;
    EXPECT_EQ(b.OptKanal, 1);
    EXPECT_EQ(b.HEntries, 4);
    EXPECT_EQ(b.GroupZuschalt, 0);
    EXPECT_TRUE(b.CheckRota);
    EXPECT_TRUE(b.ZahlCheck);
    EXPECT_EQ(b.EditAnderer, "5");
    EXPECT_FALSE(b.CheckGlatt);
    EXPECT_EQ(b.EditGlatt, "5");
    EXPECT_EQ(b.EditSperr, "120");
    EXPECT_EQ(b.Edit1, "STX1");
    EXPECT_EQ(b.Edit2, "");
    EXPECT_EQ(b.Edit3, "Bremse");
    EXPECT_EQ(b.Edit4, "A2,A3,&");
    EXPECT_TRUE(b.CheckZeit);
    EXPECT_TRUE(b.CheckRelay);
    EXPECT_FALSE(b.CheckPMom);
    EXPECT_EQ(b.GroupMeld, 1);
    EXPECT_EQ(r.ActivePage, 0);
}

TEST_F(RoundTrip, BackwardOrderCountersSmoothingAndMomentaryPower)
{
    S.RelayCount = 4;
    // Four relays need five columns in both the source and the read-back table.
    Leist.SetColumns(std::vector<TParaTabStyle>(5), QString());
    Back.Leist.SetColumns(std::vector<TParaTabStyle>(5), QString());
    S.EditOptKana = "3";
    // Channel 3 gets the factor 1800.
    S.Factors.at(2) = 1800;
    Relay(1, "K5:120", "K6:80", "30", "60");
    S.GroupZuschalt = 1;
    S.CheckGlatt = true;
    S.EditGlatt = "20";
    S.EditSperr = "60";
    S.CheckPMom = true;
    S.Edit1 = "AUS";
    S.Edit2 = "a3";
    S.Edit3 = "EIN";
    Back.S.CheckRelay = true;
    // A comma decimal, "250,5", returns as "250.50".
    Time("9", "23:59", "250,5");

    const AnalyseResult r = SendAndReadBack(Back);

    ASSERT_EQ(r.Failure, "");
    EXPECT_EQ(Row(Back.Leist, 2), QStringList({"", "K5:120", "0", "0", "0"}));
    EXPECT_EQ(Row(Back.Leist, 3), QStringList({"", "K6:80", "0", "0", "0"}));
    EXPECT_EQ(Row(Back.Leist, 5), QStringList({"", "60", "0", "0", "0"}));
    EXPECT_EQ(Row(Back.Zeit, 1), QStringList({"1.", "9", "23:59", "250.50", ""}));
    const OptiSettings &b = Back.S;
    EXPECT_EQ(b.OptKanal, 3);
    EXPECT_EQ(b.GroupZuschalt, 1);
    EXPECT_FALSE(b.CheckRota);
    EXPECT_TRUE(b.CheckGlatt);
    EXPECT_FALSE(b.ZahlCheck);
    EXPECT_EQ(b.EditGlatt, "20");
    EXPECT_EQ(b.EditSperr, "60");
    EXPECT_TRUE(b.CheckPMom);
    EXPECT_FALSE(b.CheckZeit);
    EXPECT_FALSE(b.CheckRelay);
    EXPECT_EQ(b.Edit1, "AUS");
    EXPECT_EQ(b.Edit2, "A3");
    EXPECT_EQ(b.Edit3, "EIN");
    EXPECT_EQ(b.Edit4, "");
    EXPECT_EQ(b.GroupMeld, 0);
}

TEST_F(RoundTrip, NoRelaysNoReconnectionAndChannelsOfASixtyFourChannelModel)
{
    S.EditOptKana = "40";
    S.GroupZuschalt = 2;
    S.ZahlCheck = true;
    S.EditAnderer = "K63";
    // Entry i has day class i % 10, hour i + 6 and Pmax 100 × (i + 1). Row 14 is i = 13: class 3,
    // 19:15, 1400.00.
    for (int i = 0; i < 14; ++i)
        Time(QString::number(i % 10), QStringLiteral("%1:15").arg(i + 6), QString::number(100 * (i + 1)));

    const AnalyseResult r = SendAndReadBack(Back);

    ASSERT_EQ(r.Failure, "");
    EXPECT_EQ(Row(Back.Leist, 2), QStringList({"", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(Back.S.OptKanal, 40);
    EXPECT_EQ(Back.S.GroupZuschalt, 2);
    // "K63" is sent as a channel and read back as the plain number "63".
    EXPECT_EQ(Back.S.EditAnderer, "63");
    EXPECT_EQ(Back.S.HEntries, 14);
    ASSERT_EQ(Back.Zeit.RowCount(), 15);
    EXPECT_EQ(Row(Back.Zeit, 14), QStringList({"14.", "3", "19:15", "1400.00", ""}));
    EXPECT_EQ(Back.S.Edit1, "");
}

TEST_F(RoundTrip, FewerTimeEntriesBlankTheStationsOldOnes)
{
    Relay(1, "K2", "0", "30", "0");
    Time("0", "06:00", "100");
    Time("0", "07:00", "200");
    Time("0", "08:00", "300");
    ASSERT_EQ(SendAndReadBack(Back).Failure, "");
    ASSERT_EQ(Back.S.HEntries, 3);

    // The window now holds what it read; two rows are left.
    S.HEntries = Back.S.HEntries;
    Zeit.SetRowCount(3);
    OptiTables again;
    ASSERT_EQ(SendAndReadBack(again).Failure, "");
    EXPECT_EQ(again.S.HEntries, 2);
    EXPECT_EQ(again.Zeit.RowCount(), 3);
    EXPECT_EQ(Station.find(11)->programmes.at(4), "'''");
}

} // namespace
