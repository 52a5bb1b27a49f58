// The programme generator and the time-table check.

#include "OptiFixture.h"

#include <QRegularExpression>
#include <functional>

namespace {

class Generate : public ::testing::Test, public OptiTables
{
};

// Interval 900 over factor 3600 gives PeriodFactor 0.25, so the Pmax of 7000 becomes a19=1750 in
// the H2 lines. The reconnection text "12,50" is read with a decimal comma and written as 12.5.
TEST_F(Generate, ForwardOrderWithRotationGivesTheWholeProgrammeSet)
{
    Relay(1, "K2", "0", "30", "0");
    Relay(2, "7000", "12,50", "0", "0");
    S.GroupZuschalt = 0;
    S.Edit1 = "AUS";
    S.Edit3 = "EIN";
    S.Edit4 = "a2";
    S.CheckRota = true;
    S.EditSperr = "120";
    S.ZahlCheck = true;
    S.EditAnderer = "5";
    // Day class 2 gives three H2 lines guarded by wtag,5,<=. The first is the iff at 06:30, the
    // second tests hours past 6, and the third tests hour 6 with minutes from 30.
    Time("2", "06:30", "7000");

    const ProgrammeResult r = GenerateProgrammes(S);

    ASSERT_EQ(r.TextId, 0);
    const QStringList expected{
        "P0='itv#-,sync/,du,a1=.,-,du,a0,*,a19,Eint-1,-,3600,*,sw,-,du 2,a2=.,0,<,if,sw,a18,P .,else,sw,a17,P .'",
        "P 16='rel-1..6,^,if,a17,1,-,a18=.,eif''",
        "P1='rel-1,^,if,30,sw,-,pmom-2,*,<,if,rel 1=1,zeit-,zeit*_-,du,a11=.,reln-1,p18,eif,else,dr 2,a18=3'",
        "P2='zeit*_-,a11,-,0,>,rel-1,&,if,0,*,>,if,rel 1=0,zeit-,zeit*_-,reln-1,P17,P16,eif,else,dr 2'",
        "P3='rel-2,^,if,0,sw,-,7000,*,<,if,rel 2=1,zeit-,zeit*_-,du,a12=.,reln-2,p18,eif,else,dr 2,a18=1'",
        "P4='zeit*_-,a12,-,0,>,rel-2,&,if,12.5,*,>,if,rel 2=0,zeit-,zeit*_-,reln-2,P17,P16,eif,else,dr 2'",
        "P5=''", "P6=''", "P7=''", "P8=''", "P9=''", "P10=''", "P11=''", "P12=''",
        R"(P17='a10=.,a2,!-- "\n\r EIN %9.2! %<",Tx1 $,a17,2,+,du,a17=.,4,>,if,a17=2')",
        R"(P18='a10=.,!-- "\n\r AUS",Tx1 $,a4=2,a18,2,+,du,a18=.,3,>,if,a18=1')",
        "H1='zeit*_-,a10,-,5,>,sync/,120,>,sync/,itv#-,10,-,<,&,&,if,p0'",
        "a18=1,a17=2,a4=0,relm 1..6=2'",
        "H2='iff 06:30:xx,wtag,5,<=,if,a19=1750,eif''",
        "wtag,5,<=,if,hh,6,>,if,a19=1750,eif'",
        "wtag,5,<=,if,hh,6,==,mm,30,>=,&,if,a19=1750,eif'",
        "H16='sync,iff,relm 1..6=2,rel 1..6=0,a4,a18,+,du,a4=.,3,>,if,a4=1,eif,a4,du,a18=.,1,+,a17=.,zeit*_-,a10=.,a4=0'",
        "H17='pmom-5,a0=.''",
    };
    // Expected lines without a P or H prefix follow the entry before them in the output.
    EXPECT_EQ(r.Lines, expected);
    // Generation writes OptKanal, PeriodFactor and PFaktor back into S. With no channel set here,
    // the programmes use channel 1 (Eint-1).
    EXPECT_EQ(S.OptKanal, 1);
    EXPECT_DOUBLE_EQ(S.PeriodFactor, 0.25);
    EXPECT_FLOAT_EQ(S.PFaktor, 3600);
}

// Channel 3 carries factor 1800, so PeriodFactor is 900/1800 = 0.5. The Pmax of 1000 becomes
// a19=500, and P0 reads Eint-3 with 1800.
TEST_F(Generate, BackwardOrderWithCountersSmoothingAndBlankTimeProgrammes)
{
    S.RelayCount = 4;
    S.EditOptKana = "3";
    S.Factors.at(2) = 1800;
    // "K5:120" is a counter channel with a multiplier, written in P1 as in-5,120,*,*. The minimum
    // duration 60 becomes the a11,-,60,> test at the start of P2.
    Relay(1, "K5:120", "K6:80", "30", "60");
    Relay(3, "100", "0", "0", "0");     // after an unused relay: not written
    S.GroupZuschalt = 1;
    // With smoothing on, the 20 becomes the first delay test in H1, and H17 averages with eges-3
    // over time instead of reading pmom.
    S.CheckGlatt = true;
    S.EditGlatt = "20";
    S.EditSperr = "60";
    S.CheckPMom = S.CheckZeit = S.CheckRelay = true;
    S.GroupMeld = 1;
    S.Edit1 = "AUS";
    S.Edit3 = "EIN";
    S.Edit4 = "a2";
    // HEntries 3 gives entries H2 to H4. Only H2 has a time row, so H3 and H4 are written empty.
    S.HEntries = 3;
    // Day class 7 gives wtag,5,==. The condition a5 wraps the a19 assignment in its own if/eif.
    Time("7", "07:05", "1000", "a5");

    const ProgrammeResult r = GenerateProgrammes(S);

    ASSERT_EQ(r.TextId, 0);
    const QStringList expected{
        "P0='itv#-,sync/,du,a1=.,-,du,a0,*,a19,Eint-3,-,1800,*,sw,-,du 2,a2=.,0,<,if,sw,a18,P .,else,sw,a17,P .'",
        "P 16='''",
        "P1='rel-1,^,if,30,sw,-,in-5,120,*,*,<,if,rel 1=1,zeit-,zeit*_-,du,a11=.,reln-1,p18,eif,else,dr 2,a18=1'",
        "P2='rel-1,a11,-,60,>,rel-1,&,if,in-6,80,*,*,>,if,rel 1=0,zeit-,zeit*_-,reln-1,P17,P16,eif,else,dr 2'",
        "P3=''", "P4=''", "P5=''", "P6=''", "P7=''", "P8=''",
        R"(P17='a10=.,a0,a2,!-- "\n\r%$ EIN %9.2! %9.2! %DD%<",Tx2 $,a17,du,1,-,a18=.,2,-,du,a17=.,2,<,if,a17=2')",
        R"(P18='a10=.,a0,!-- "\n\r%$ AUS %9.2! %DD%<",Tx2 $,a4=2,a18,du,1,+,a17=.,2,+,du,a18=.,1,>,if,a18=1')",
        "H1='zeit*_-,a10,-,20,>,sync/,60,>,sync/,itv#-,10,-,<,&,&,if,p0'",
        "a18=1,a17=2,a4=0,relm 1..4=2'",
        "H2='iff 07:05:xx,wtag,5,==,if,a5,if,a19=500,eif,eif''",
        "wtag,5,==,if,hh,7,>,if,a5,if,a19=500,eif,eif'",
        "wtag,5,==,if,hh,7,==,mm,5,>=,&,if,a5,if,a19=500,eif,eif'",
        "H3='''",
        "H4='''",
        "H16='sync,iff,relm 1..4=2,rel 1..4=0,a18=1,a18,1,+,a17=.,zeit*_-,a10=.'",
        "H17='eges-3,a3,-,1800,*,zeit*_-,a10,-,du,5,<,iff,eges-3,a3=.,eif,/,a0=.'",
    };
    EXPECT_EQ(r.Lines, expected);
    EXPECT_DOUBLE_EQ(S.PeriodFactor, 0.5);
}

// Reconnection mode 2 leaves P2 and P17 empty and gives P 16 no body, while P1 still sheds.
TEST_F(Generate, NoReconnectionGivesEmptyReconnectionProgrammes)
{
    Relay(1, "K2", "0", "30", "0");
    S.GroupZuschalt = 2;
    Time("0", "06:00", "7000");

    const ProgrammeResult r = GenerateProgrammes(S);

    ASSERT_EQ(r.TextId, 0);
    EXPECT_EQ(r.Lines.at(3), "P2=''");
    EXPECT_TRUE(r.Lines.contains("P17=''"));
    EXPECT_TRUE(r.Lines.contains("P 16='''"));
}

TEST_F(Generate, ThresholdNumbersAreWrittenWithoutTrailingZeros)
{
    struct Case { QString shed, reconnect, shedToken, reconnectToken; };
    for (const Case &c : {Case{"7000", "7.0", "7000", "7"}, Case{"12,50", "12,50", "12.5", "12.5"},
                          Case{"0,125", "-5", "0.13", "-5"}}) {
        // Relay overwrites relay 1 on each pass, but Time appends one more row, so the time table
        // grows by one row per case.
        Relay(1, c.shed, c.reconnect, "0", "0");
        Time("0", "06:00", "7000");
        const ProgrammeResult r = GenerateProgrammes(S);
        ASSERT_EQ(r.TextId, 0) << c.shed.toStdString();
        // Lines index 2 is P1, whose comma field 6 is the shedding threshold; index 3 is P2, whose
        // field 8 is the reconnection threshold. For example, 0,125 rounds to 0.13 and 7.0 loses
        // its zeros to become 7.
        EXPECT_EQ(r.Lines.at(2).section(',', 6, 6), c.shedToken);
        EXPECT_EQ(r.Lines.at(3).section(',', 8, 8), c.reconnectToken);
    }
}

// The bits of n select the parts. Bit 1 adds pmom-2 and a %9.2! field, bit 2 passes the counter
// text "c" instead of a blank, bit 4 adds %DD, and bit 8 puts %$ before the text.
TEST_F(Generate, MessageTokensOfTheSixteenCases)
{
    S.EditOptKana = "2";
    const QStringList expected{
        R"(!-- "\n\r T")",
        R"(pmom-2,!-- "\n\r T %9.2! %<")",
        R"(c,!-- "\n\r T %9.2! %<")",
        R"(pmom-2,c,!-- "\n\r T %9.2! %9.2!%<")",
        R"(!-- "\n\r T %DD%<")",
        R"(pmom-2,!-- "\n\r T %9.2! %DD%<")",
        R"(c,!-- "\n\r T %9.2! %DD%<")",
        R"(pmom-2,c,!-- "\n\r T %9.2! %9.2! %DD%<")",
        R"(!-- "\n\r%$ T")",
        R"(pmom-2,!-- "\n\r%$ T %9.2! %<")",
        R"(c,!-- "\n\r%$ T %9.2! %<")",
        R"(pmom-2,c,!-- "\n\r%$ T %9.2! %9.2!%<")",
        R"(!-- "\n\r%$ T %DD%<")",
        R"(pmom-2,!-- "\n\r%$ T %9.2! %DD%<")",
        R"(c,!-- "\n\r%$ T %9.2! %DD%<")",
        R"(pmom-2,c,!-- "\n\r%$ T %9.2! %9.2! %DD%<")",
    };
    for (int n = 0; n < 16; ++n) {
        S.CheckPMom = n & 1;
        S.CheckZeit = n & 4;
        S.CheckRelay = n & 8;
        EXPECT_EQ(BuildMessageTokens(S, "T", n & 2 ? "c" : " "), expected.at(n)) << "case " << n;
    }
    // With smoothing on, the measured value token becomes a0 instead of pmom-2. An empty counter
    // text adds no token.
    S.CheckGlatt = true;
    S.CheckPMom = true;
    S.CheckZeit = S.CheckRelay = false;
    EXPECT_EQ(BuildMessageTokens(S, "T", ""), R"(a0,!-- "\n\r T %9.2! %<")");
}

// All message parts are on and the texts have ten characters, which puts P18 at exactly 124
// characters before its closing apostrophe.
TEST_F(Generate, P18Of124CharactersPassesOneMoreIsRefused)
{
    Relay(1, "K2", "0", "30", "0");
    Time("0", "06:00", "7000");
    S.GroupZuschalt = 2;
    S.EditOptKana = "2";
    S.CheckPMom = S.CheckZeit = S.CheckRelay = true;
    S.Edit2 = "abcdefghij";
    S.Edit1 = "ABCDEFGHIJ";
    ProgrammeResult r = GenerateProgrammes(S);
    ASSERT_EQ(r.TextId, 0);
    const QString p18 = r.Lines.filter(QRegularExpression("^P18=")).value(0);
    EXPECT_EQ(p18.size(), 124 + 1);   // with its closing apostrophe

    S.EditOptKana = "12";    // "pmom-12": one character more
    r = GenerateProgrammes(S);
    EXPECT_EQ(r.TextId, OptiTextId::P18TooLong);
    // The refusal is all or nothing: no other programme lines come back either.
    EXPECT_TRUE(r.Lines.isEmpty());
}

// Each case starts from a fresh OptiTables holding one valid relay and one valid time row. It
// applies a single change and expects that refusal, its text arguments and an empty line list.
TEST_F(Generate, RefusalsSendNothing)
{
    struct Case
    {
        const char *what;
        std::function<void(OptiTables &)> change;
        int textId;
        QStringList args;
    };
    // Only two refusals carry arguments: the interval refusal gives its limits 300 and 86400, and
    // the unit mismatch gives both channels with their units.
    const std::vector<Case> cases{
        {"channel 0", [](OptiTables &t) { t.S.EditOptKana = "0"; }, OptiTextId::ChannelOutOfRange, {}},
        {"channel 65", [](OptiTables &t) { t.S.EditOptKana = "65"; }, OptiTextId::ChannelOutOfRange, {}},
        {"channel past the model's", [](OptiTables &t) { t.S.ChannelCount = 32; t.S.EditOptKana = "40"; },
         OptiTextId::ChannelOutOfRange, {}},
        {"interval 299", [](OptiTables &t) { t.S.Interval = 299; }, OptiTextId::IntervalOutOfRange, {"300", "86400"}},
        {"interval 86401", [](OptiTables &t) { t.S.Interval = 86401; }, OptiTextId::IntervalOutOfRange, {"300", "86400"}},
        {"unit mismatch", [](OptiTables &t) { t.S.Units.at(1) = "A"; }, OptiTextId::UnitMismatch, {"K1", "kW", "K2", "A"}},
        {"every Pmax 0", [](OptiTables &t) { t.Zeit.SetCell(ZeitCol::Pmax, 1, "0"); }, OptiTextId::CannotGenerate, {}},
        {"factor 0", [](OptiTables &t) { t.S.Factors.at(0) = 0; }, OptiTextId::CannotGenerate, {}},
        {"apostrophe in a message", [](OptiTables &t) { t.S.Edit1 = "AUS'"; }, OptiTextId::CannotGenerate, {}},
        {"comma in a message text", [](OptiTables &t) { t.S.Edit1 = "AUS,EIN"; }, OptiTextId::CannotGenerate, {}},
        {"quote in a text", [](OptiTables &t) { t.S.Edit3 = "E\"N"; }, OptiTextId::CannotGenerate, {}},
        {"percent in a text", [](OptiTables &t) { t.S.Edit3 = "50%"; }, OptiTextId::CannotGenerate, {}},
        {"apostrophe in a condition", [](OptiTables &t) { t.Zeit.SetCell(ZeitCol::Condition, 1, "a5'"); },
         OptiTextId::CannotGenerate, {}},
        {"lead time 3,5", [](OptiTables &t) { t.Leist.SetCell(1, LeistRow::LeadTime, "3,5"); },
         OptiTextId::CannotGenerate, {}},
        {"duration with a quote", [](OptiTables &t) { t.Leist.SetCell(1, LeistRow::MinDuration, "1'"); },
         OptiTextId::CannotGenerate, {}},
        {"reconnection text", [](OptiTables &t) { t.Leist.SetCell(1, LeistRow::Reconnection, "5',rel 1=1"); },
         OptiTextId::CannotGenerate, {}},
        {"channel past the table", [](OptiTables &t) { t.Leist.SetCell(1, LeistRow::Shedding, "K99"); },
         OptiTextId::CannotGenerate, {}},
        {"counter of no channel", [](OptiTables &t) { t.Leist.SetCell(1, LeistRow::Shedding, "K:5"); },
         OptiTextId::CannotGenerate, {}},
        {"too many time entries", [](OptiTables &t) {
             // Fourteen rows on top of the base row make fifteen time entries, which generation
             // refuses.
             for (int i = 0; i < 14; ++i)
                 t.Time("0", QStringLiteral("%1:30").arg(i + 1), "100");
         }, OptiTextId::CannotGenerate, {}},
    };
    for (const Case &c : cases) {
        OptiTables t;
        t.Relay(1, "K2", "0", "30", "0");
        t.Time("0", "06:00", "7000");
        c.change(t);
        const ProgrammeResult r = GenerateProgrammes(t.S);
        EXPECT_EQ(r.TextId, c.textId) << c.what;
        EXPECT_EQ(r.Args, c.args) << c.what;
        EXPECT_TRUE(r.Lines.isEmpty()) << c.what;
    }
}

// Both interval limits themselves pass, so the range 300 to 86400 is inclusive.
TEST_F(Generate, IntervalLimitsThemselvesAreAccepted)
{
    Relay(1, "K2", "0", "30", "0");
    Time("0", "06:00", "7000");
    for (const int interval : {300, 86400}) {
        S.Interval = interval;
        EXPECT_EQ(GenerateProgrammes(S).TextId, 0) << interval;
    }
}

// Channels above 32 keep their plain numbers wherever they are used: in the optimisation channel
// (Eint-40), in K thresholds (pmom-40, pmom-63), in counters (in-41) and in the smoothing channel
// (eges-50).
TEST_F(Generate, ChannelsAboveThirtyTwoAreWrittenByNumber)
{
    S.EditOptKana = "40";
    Relay(1, "K40", "K63", "30", "0");
    Relay(2, "K41:10", "0", "0", "0");
    S.ZahlCheck = true;
    S.EditAnderer = "K50";
    S.CheckGlatt = true;
    Time("0", "06:00", "7000");

    const ProgrammeResult r = GenerateProgrammes(S);

    ASSERT_EQ(r.TextId, 0);
    const QString all = r.Lines.join('\n');
    // No generated line may contain this text fragment.
    EXPECT_FALSE(all.contains(QString::fromUtf8("ungü")));
    EXPECT_TRUE(r.Lines.at(0).contains(",Eint-40,"));
    EXPECT_TRUE(r.Lines.at(2).contains(",pmom-40,"));
    EXPECT_TRUE(r.Lines.at(3).contains(",pmom-63,"));
    EXPECT_TRUE(r.Lines.at(4).contains(",in-41,10,"));
    EXPECT_TRUE(r.Lines.last().startsWith("H17='eges-50,"));
}

// Each example is one line closed by !$'. Shedding gives reln-1, the Edit2 value and the AUS text,
// and reconnection gives the EIN text. Mode 2 leaves only the closing token, and an apostrophe in
// Edit2 is refused.
TEST_F(Generate, ExampleMessages)
{
    S.Edit1 = "AUS";
    S.Edit2 = "a2";
    S.Edit3 = "EIN";
    S.GroupZuschalt = 0;
    EXPECT_EQ(ExampleMessage(S, true).Lines, QStringList{R"(zeit-,reln-1,a2,!-- "\n\r AUS %9.2! %<",!$')"});
    EXPECT_EQ(ExampleMessage(S, false).Lines, QStringList{R"(zeit-,reln-1,!-- "\n\r EIN",!$')"});
    S.GroupZuschalt = 2;
    EXPECT_EQ(ExampleMessage(S, false).Lines, QStringList{"!$'"});
    S.Edit2 = "a2'";
    const ProgrammeResult refused = ExampleMessage(S, true);
    EXPECT_EQ(refused.TextId, OptiTextId::CannotGenerate);
    EXPECT_TRUE(refused.Lines.isEmpty());
}

// Precision counts significant digits. 12345678 and 9999999.5 would need eight, so they switch to
// exponent form. -0.001 rounds to 0.00 without a sign.
TEST(OptiNumbers, FloatToStrFRoundsHalfAwayAndKeepsPrecision)
{
    struct Case { double value; int precision, digits; const char *text; };
    for (const Case &c : {Case{7000, 7, 2, "7000.00"}, Case{12.5, 7, 2, "12.50"}, Case{0.125, 7, 2, "0.13"},
                          Case{0.005, 7, 2, "0.01"}, Case{0.004, 7, 2, "0.00"}, Case{0, 7, 2, "0.00"},
                          Case{-0.001, 7, 2, "0.00"}, Case{-2.5, 7, 2, "-2.50"},
                          Case{1234567.89, 7, 2, "1234568.00"}, Case{99.999, 7, 2, "100.00"},
                          Case{12345678, 7, 2, "1.234568E+07"}, Case{9999999.5, 7, 2, "1.000000E+07"},
                          Case{1750, 10, 4, "1750.0000"}, Case{0.33333333, 10, 4, "0.3333"}}) {
        EXPECT_EQ(FloatToStrF(c.value, c.precision, c.digits), QString(c.text)) << c.value;
    }
}

// Zeros after the point go first, then the point itself once nothing follows it.
TEST(OptiNumbers, StripTrailingZeros)
{
    for (const auto &[in, out] : std::vector<std::pair<QString, QString>>{
             {"100.00", "100"}, {"12.50", "12.5"}, {"7.0", "7"}, {"100", "100"}, {"0.0", "0"}, {"1750.0000", "1750"}})
        EXPECT_EQ(StripTrailingZeros(in), out) << in.toStdString();
}

// A blank or whitespace-only condition gives the plain assignment; any other condition wraps it in
// if/eif. The value is Pmax times the period factor with four digits, stripped: 7000*0.25 = 1750
// and 1000/3 = 333.3333.
TEST(OptiNumbers, TimeLimitTokens)
{
    EXPECT_EQ(TimeLimitTokens("", 7000, 0.25), ",a19=1750");
    EXPECT_EQ(TimeLimitTokens(" \t", 7000, 0.25), ",a19=1750");
    EXPECT_EQ(TimeLimitTokens("a5", 7000, 0.25), ",a5,if,a19=1750,eif");
    EXPECT_EQ(TimeLimitTokens("1", 1000, 1.0 / 3), ",1,if,a19=333.3333,eif");
}

// Each reply is filed at the number after P or H, with empty strings padding the slots before it.
// A line with no number is appended at the end. The apostrophes are dropped, and so are spaces
// outside double quotes.
TEST(OptiList, ReplyLinesAreFiledByProgrammeNumber)
{
    TSpeziStringList list;
    AddProgrammeListLine(list, "P 2='rel-1, ^'", true);
    AddProgrammeListLine(list, R"(P 17='a10=.,!-- "\n\r E I N",Tx1 $')", true);
    AddProgrammeListLine(list, "P x='no number'", true);
    ASSERT_EQ(list.size(), 19);
    EXPECT_EQ(list.at(0), "");
    EXPECT_EQ(list.at(2), "rel-1,^");
    EXPECT_EQ(list.at(17), R"(a10=.,!--"\n\r E I N",Tx1$)");
    EXPECT_EQ(list.at(18), "nonumber");
    // With false, even spaces inside the quotes go, so "a b" becomes "ab", whereas the P 17 line
    // above kept E I N.
    TSpeziStringList h;
    AddProgrammeListLine(h, R"(H 17="a b"')", false);
    EXPECT_EQ(h.at(17), R"("ab")");
}

class TimeTable : public ::testing::Test, public OptiTables
{
};

// Rows sort by time, then day class, then condition text, and are renumbered. 7:30 is padded to
// 07:30, and Pmax gets two decimals, so 2500,5 becomes 2500.50.
TEST_F(TimeTable, SortsByTimeDayAndTextAndFormatsTheCells)
{
    // The example settings' rows.
    Time("2", "06:00", "7000", "0");
    Time("0", "06:00", "7000", "1");
    Time("0", "06:00", "7000", "0");
    Time("2", "07:30", "4500", "1");
    Time("0", "7:30", "2500,5", "0");
    Time("0", "12:00", "4500", "0");
    Time("0", "18:00", "2500", "0");

    const TimeTableCheck check = CheckTimeTable(Zeit, S.TimeEntries);

    EXPECT_EQ(check.Count, 7);
    EXPECT_EQ(check.Rejected, 0);
    EXPECT_EQ(S.TimeEntries.Count(), 7);
    EXPECT_EQ(Row(Zeit, 1), QStringList({"1.", "0", "06:00", "7000.00", "0"}));
    EXPECT_EQ(Row(Zeit, 2), QStringList({"2.", "0", "06:00", "7000.00", "1"}));
    EXPECT_EQ(Row(Zeit, 3), QStringList({"3.", "2", "06:00", "7000.00", "0"}));
    EXPECT_EQ(Row(Zeit, 4), QStringList({"4.", "0", "07:30", "2500.50", "0"}));
    EXPECT_EQ(Row(Zeit, 5), QStringList({"5.", "2", "07:30", "4500.00", "1"}));
    EXPECT_EQ(Row(Zeit, 7), QStringList({"7.", "0", "18:00", "2500.00", "0"}));
}

// Three rows are rejected: the second 08:00/day 0/a5 row, the Pmax 0 row and day class 12. They
// follow the valid rows in input order, renumbered, and keep their raw Pmax text.
TEST_F(TimeTable, DuplicatesZeroPmaxAndUnknownDayClassesGoBelow)
{
    Time("0", "08:00", "100", "a5");
    Time("0", "08:00", "200", "a5");     // same time, day and text
    Time("3", "07:00", "0", "x");
    Time("12", "09:00", "300", "");
    Time("1", "06:00", "300", "");

    const TimeTableCheck check = CheckTimeTable(Zeit, S.TimeEntries);

    EXPECT_EQ(check.Count, 2);
    EXPECT_EQ(check.Rejected, 3);
    EXPECT_EQ(Row(Zeit, 1), QStringList({"1.", "1", "06:00", "300.00", ""}));
    EXPECT_EQ(Row(Zeit, 2), QStringList({"2.", "0", "08:00", "100.00", "a5"}));
    EXPECT_EQ(Row(Zeit, 3), QStringList({"3.", "0", "08:00", "200", "a5"}));
    EXPECT_EQ(Row(Zeit, 4), QStringList({"4.", "3", "07:00", "0", "x"}));
    EXPECT_EQ(Row(Zeit, 5), QStringList({"5.", "12", "09:00", "300", ""}));
}

TEST_F(TimeTable, ConditionsAreCutToThirtyCharacters)
{
    Time("0", "08:00", "100", QString(40, 'a'));
    CheckTimeTable(Zeit, S.TimeEntries);
    EXPECT_EQ(Zeit.GetCell(ZeitCol::Condition, 1), QString(30, 'a'));
}

} // namespace
