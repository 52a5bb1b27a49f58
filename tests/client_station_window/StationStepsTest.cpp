// The station window pattern without widgets: step list, identification, access, timeouts.

#include "ParaTable.h"
#include "StationIdent.h"
#include "StationSteps.h"

#include <gtest/gtest.h>

namespace {

const QStringList Keywords = {"whoami", "aa:dirn_,", "Kanal## **", "EEinh## **"};
using Values = std::vector<std::pair<int, QString>>;

// The lines the steps hand to the window, as (step, line).
Values &Collect(StationSteps &s, Values &values)
{
    s.OnLine = [&values](const CommandRecord &head, int, const QString &line) {
        values.emplace_back(head.Step, line);
        return true;
    };
    return values;
}
const QString A1Line = "A1;ZENTRALE;R7222 ;V3.12";
const QString BLine = "B;HALLE2;R7221 ;V2.40";

QStringList Reply(QStringList lines)
{
    lines.prepend(QString());   // the empty line that begins every reply
    return lines;
}

// Steps with "whoami" answered at the given rights digit.
StationSteps AfterWhoAmI(char rights)
{
    StationSteps s(Keywords, 1);
    s.QueueIdentification();
    s.HandleReply(Reply({QString("A1: 1,%1 [ZENTRALE]").arg(rights)}));
    return s;
}

StepReply Identify(StationSteps &s, const QString &target)
{
    return s.HandleReply(Reply({A1Line, "R7222 V3.12", target, A1Line, BLine}));
}

TEST(StationSteps, RepliesWithoutLinesOrWithoutStep)
{
    StationSteps s(Keywords, 1);
    EXPECT_TRUE(s.HandleReply(Reply({"x"})).withoutStep);
    EXPECT_TRUE(s.HandleReply({}).withoutStep);

    // A "whoami" reply of one empty line grants nothing and the identification is refused.
    s.QueueIdentification();
    StepReply r = s.HandleReply({""});
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.next, "aa:dirn_,ver.,dirn_,dirn");
    EXPECT_EQ(s.AccessLevel, 5);
    r = Identify(s, A1Line);
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(s.StepList.isEmpty());
}

TEST(StationSteps, AccessIsDecidedAtTheEndOfTheIdentification)
{
    struct Case { char rights; const char *target; bool refused; bool writeAllowed; };
    const Case cases[] = {
        {'5', "A1;ZENTRALE", false, true},    // level 0: everything
        {'3', "A1;ZENTRALE", false, true},    // level 2: own station read and write
        {'3', "B;HALLE2", true, false},       // ... another station not even read
        {'2', "A1;ZENTRALE", false, false},   // level 3: read only
        {'2', "B;HALLE2", false, false},
        {'0', "A1;ZENTRALE", true, false},    // level 5: nothing
    };
    for (const Case &c : cases) {
        StationSteps s = AfterWhoAmI(c.rights);
        StepReply r = Identify(s, c.target);
        EXPECT_EQ(r.refused, c.refused) << c.rights << c.target;
        if (r.refused)
            continue;
        EXPECT_TRUE(r.identified);
        EXPECT_EQ(s.Stations, QStringList({A1Line, BLine}));
        EXPECT_EQ(r.next, StationCommand("Kanal## **", s.TargetStation));
        Values values;
        Collect(s, values);
        s.HandleReply(Reply({"Netz;Kessel"}));
        r = s.HandleReply(Reply({"kWh;m3"}));
        EXPECT_EQ(values, (Values{{2, "Netz;Kessel"}, {3, "kWh;m3"}}));
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.writeAllowed, c.writeAllowed) << c.rights << c.target;
    }
}

TEST(StationSteps, MalformedStationTextNeverGrantsWriting)
{
    const QStringList whoamis[] = {{"<<UNDEFINED>>"}, {"Z9: 9,x ["}, {"\x01,\x02[["}, {"A1: /,9 ["}, {}};
    for (const QStringList &whoami : whoamis) {
        StationSteps s(Keywords, 1);
        s.QueueIdentification();
        s.HandleReply(Reply(whoami));
        StepReply r = Identify(s, A1Line);
        if (!r.refused) {
            s.HandleReply(Reply({"a"}));
            r = s.HandleReply(Reply({"b"}));
            EXPECT_TRUE(r.finished);
        }
        EXPECT_FALSE(r.writeAllowed) << whoami.value(0).toStdString();
    }
    // Identification replies that name no station are refused, however short.
    const QStringList idents[] = {{}, {A1Line}, {A1Line, "R7222 V3.12"}, {A1Line, "R7222", "<<STATION NOT ON U-LAN>>"},
                                  {"", "", "", ""}};
    for (const QStringList &ident : idents) {
        StationSteps s = AfterWhoAmI('5');
        const StepReply r = s.HandleReply(Reply(ident));
        EXPECT_TRUE(r.refused) << ident.join('|').toStdString();
        EXPECT_TRUE(s.StepList.isEmpty());
    }
}

TEST(StationSteps, RefusalMidLoadDropsTheSteps)
{
    StationSteps s = AfterWhoAmI('5');
    Identify(s, A1Line);
    Values values;
    Collect(s, values);
    const StepReply r = s.HandleReply(Reply({"KEIN Zugriff"}));
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(s.StepList.isEmpty());
    EXPECT_TRUE(s.HandleReply(Reply({"late"})).withoutStep);
}

TEST(StationSteps, MessagesAreShownAndTheStepGoesOn)
{
    StationSteps s = AfterWhoAmI('5');
    Identify(s, A1Line);
    Values values;
    Collect(s, values);
    const StepReply r = s.HandleReply(Reply({"<<CHECKSUM-ERROR>>", "Netz"}));
    EXPECT_EQ(r.messages, QStringList{"<<CHECKSUM-ERROR>>"});
    EXPECT_EQ(values, (Values{{2, "Netz"}}));
    EXPECT_EQ(r.next, "A1: EEinh## **");
}

TEST(StationSteps, GaugeCountsTheStepsDone)
{
    StationSteps s(Keywords, 1);
    s.RemainingBias = -1;   // the counter and relay windows' count
    s.QueueIdentification();
    EXPECT_EQ(s.HandleReply(Reply({"A1: 1,5 [x]"})).gauge, 50);
    EXPECT_EQ(Identify(s, A1Line).gauge, 100);   // the parameter steps are planned after it
    EXPECT_EQ(s.StepTotal, 4);
    s.RemainingBias = 0;
    EXPECT_EQ(s.HandleReply(Reply({"a"})).gauge, 50);
}

TEST(StationSteps, StationChangeDuringALoadKeepsTheCommandInFlight)
{
    StationSteps s = AfterWhoAmI('5');
    Identify(s, A1Line);
    EXPECT_EQ(s.StationChange(2, 2), StationSteps::Change::None);   // the shown station again
    EXPECT_EQ(s.StationChange(11, 2), StationSteps::Change::Requeued);
    ASSERT_EQ(s.StepList.Count(), 3);
    EXPECT_EQ(s.StepList.at(0).Text, "Kanal## **");
    EXPECT_EQ(s.TargetStation, 11);
    EXPECT_EQ(s.HandleReply(Reply({"Netz"})).next, "B: whoami");
}

TEST(StationSteps, AWindowMayAskTheAttachedStationWhoIsLoggedIn)
{
    StationSteps s = AfterWhoAmI('5');
    s.WhoAmIToTarget = false;
    Identify(s, A1Line);
    ASSERT_EQ(s.StationChange(11, 2), StationSteps::Change::Requeued);
    EXPECT_EQ(s.HandleReply(Reply({"Netz"})).next, "whoami");
    EXPECT_EQ(s.HandleReply(Reply({"A1: 1,5 [ZENTRALE]"})).next, "aa:dirn_,B: ver.,B: dirn_,dirn");
}

TEST(StationSteps, AfterATimeoutTheHeadIsSentAgainInItsOwnForm)
{
    StationSteps s = AfterWhoAmI('5');   // the identification is in flight and times out
    EXPECT_TRUE(s.Timeout("TIMEOUT-STATION"));
    EXPECT_FALSE(s.Timeout("again"));
    EXPECT_EQ(s.StationName, "TIMEOUT-");
    ASSERT_EQ(s.StationChange(11, 0), StationSteps::Change::Ask);
    s.ChangeTarget(11);
    EXPECT_EQ(s.StepList.Count(), 1 + 2);   // the identification steps behind the remaining one
    EXPECT_EQ(s.StartSending(), "aa:dirn_,B: ver.,B: dirn_,dirn");
    EXPECT_EQ(s.StepTotal, 3);

    s.StepList.Clear();
    s.QueueIdentification();
    s.HandleReply(Reply({"A1: 1,5 [x]"}));
    EXPECT_FALSE(s.TimedOut);   // cleared by the next "whoami" reply
}

TEST(StationSteps, WritesAreFollowedByTheirReadBack)
{
    StationSteps s(Keywords, 1);
    s.QueueCommands({"Kanal 1=Netz", "Kanal 2..3=_"}, 2);
    s.QueueCommands({}, 3);
    QStringList texts;
    for (const CommandRecord &r : s.StepList)
        texts << QString("%1 %2").arg(r.Step).arg(r.Text);
    EXPECT_EQ(texts, QStringList({"2 Kanal 1=Netz", "2 Kanal 2..3=_", "2 Kanal## **", "3 EEinh## **"}));
    s.TargetStation = 11;
    EXPECT_EQ(s.HeadCommand(), "B: Kanal 1=Netz");
    EXPECT_TRUE(s.WriteAllowedTo(11) == false);   // no "whoami" reply yet: no rights
}

TEST(StationSteps, ABoundStepReadsIntoItsColumnAndWritesFromIt)
{
    ParaTable grid;
    TParaTabStyle text;
    text.Length = 12;
    grid.SetColumns({text, text, text}, QString());
    grid.SetRowTitles({"", "1", "2", "3"});
    StationSteps s({{"whoami"}, {"aa:dirn_,"}, {"Kanal## **", &grid, 1}, {"EEinh## **", &grid, 2, QLatin1Char('|'), false, false}}, 1);
    s.QueueIdentification();
    s.HandleReply(Reply({"A1: 1,5 [x]"}));
    Identify(s, A1Line);
    // Every line but a message goes to the column, the last one standing; it is the new base of
    // the change count.
    s.HandleReply(Reply({"<<Hinweis>>", "x;y;z", "Netz;Kessel;Licht"}));
    s.HandleReply(Reply({"kWh|m3|kWh"}));
    EXPECT_EQ(grid.ColumnAsLine(1, "", QLatin1Char(';')), ";Netz;Kessel;Licht");
    EXPECT_EQ(grid.CountChangedInColumn(1), 0);
    EXPECT_EQ(grid.ColumnAsLine(2, "", QLatin1Char(';')), ";kWh;m3;kWh");
    EXPECT_EQ(s.BindingOf(&grid, 2)->Keyword, "EEinh## **");
    EXPECT_EQ(s.BindingOf(&grid, 0), nullptr);

    // Only the writable column writes; every write is followed by its read-back.
    grid.SetCell(1, 2, "Pumpe");
    grid.SetCell(2, 2, "l");
    EXPECT_EQ(s.QueueGridWrites(false), 1);
    QStringList texts;
    for (const CommandRecord &r : s.StepList)
        texts << r.Text;
    EXPECT_EQ(texts, QStringList({"Kanal 2=Pumpe", "Kanal## **"}));
    // A column without changes queues no read-back either; a range takes only its steps.
    grid.SetCell(1, 2, "Kessel");
    s.StepList.Clear();
    EXPECT_EQ(s.QueueGridWrites(false), 0);
    EXPECT_EQ(s.QueueGridWrites(true, 3, 3), 0);
    EXPECT_TRUE(s.StepList.isEmpty());
    EXPECT_EQ(s.QueueGridWrites(true, 2, 2), 3);
}

TEST(StationSteps, IdentificationLayoutWithLinesInFront)
{
    // Two lines of the window's own query come before the usual ones.
    StationSteps s(Keywords, 1);
    s.Layout = {3, 4, 5, 6};
    Values extra;
    Collect(s, extra);
    int modelReads = 0;
    s.OnModelRead = [&] { ++modelReads; };
    s.QueueIdentification();
    s.HandleReply(Reply({"A1: 1,5 [x]"}));
    const StepReply r = s.HandleReply(Reply({"20", "20", A1Line, "R7225 V1.0;KESSEL", "B;HALLE2", A1Line}));
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(extra, (Values{{1, "20"}, {1, "20"}}));
    EXPECT_EQ(modelReads, 1);
    EXPECT_EQ(s.TargetStation, 11);
    EXPECT_EQ(s.TargetLine, "B;HALLE2");
    EXPECT_EQ(s.Stations, QStringList{A1Line});
}

TEST(StationSteps, MessagesAreNoLinesOfTheLayout)
{
    // A message before any line of the identification or of a step's data moves none of them.
    StationSteps s = AfterWhoAmI('5');
    std::vector<int> indexes;
    s.OnLine = [&indexes](const CommandRecord &, int index, const QString &) {
        indexes.push_back(index);
        return true;
    };
    const StepReply r =
        s.HandleReply(Reply({"<<M1>>", A1Line, "<<M2>>", "R7222 V3.12", "B;HALLE2", "<<M3>>", A1Line, BLine}));
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.messages, (QStringList{"<<M1>>", "<<M2>>", "<<M3>>"}));
    EXPECT_EQ(s.ModelIndex, ModelIndexOf("R7222 V3.12"));
    EXPECT_EQ(s.TargetStation, 11);
    EXPECT_EQ(s.Stations, (QStringList{A1Line, BLine}));
    s.HandleReply(Reply({"<<M4>>", "Netz", "<<M5>>", "Kessel"}));
    EXPECT_EQ(indexes, (std::vector<int>{1, 2}));
}

TEST(StationSteps, PlanFilterEmptyRepliesAndOwnStations)
{
    std::vector<StepBinding> table{{"whoami"}, {"aa:dirn_,"}, {"Kanal## **"}, {"Format##"}, {"AnaEinh## **"}};
    table.at(3).EmptyIsLine = true;
    StationSteps s(table, 1);
    s.StepFilter = [](int step) { return step != 4; };   // a model without analog inputs
    Values values;
    Collect(s, values);
    int before = 0;
    s.OnBeforeReply = [&](const CommandRecord &, QStringList &) { ++before; };
    s.QueueIdentification();
    s.HandleReply(Reply({"A1: 1,5 [x]"}));
    Identify(s, A1Line);
    ASSERT_EQ(s.StepList.Count(), 2);
    s.HandleReply(Reply({"a;b"}));
    const StepReply r = s.HandleReply({""});   // an empty reply: one empty line for "Format##"
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(values, (Values{{2, "a;b"}, {3, ""}}));
    EXPECT_EQ(before, 4);

    // A step of its own station and quantity, as the topology polls several stations.
    s.QueueStep(2, "Kanal## **", 23, 7);
    EXPECT_EQ(s.HeadCommand(), "C2: Kanal## **");
    EXPECT_EQ(s.StepList.at(0).Selector, 7);
}

TEST(StationSteps, UnreadableLinesResendTheStepAndRefusalsCanBeLines)
{
    StationSteps s(Keywords, 1);
    s.ResendLimit = 2;
    s.RefusalPolicy = StationSteps::Refusal::AsLine;
    Values values;
    s.OnLine = [&](const CommandRecord &head, int, const QString &line) {
        values.emplace_back(head.Step, line);
        return line != "garbage";
    };
    s.QueueIdentification();
    s.HandleReply(Reply({"A1: 1,5 [x]"}));
    Identify(s, A1Line);
    StepReply r = s.HandleReply(Reply({"garbage"}));
    EXPECT_TRUE(r.resent);
    EXPECT_EQ(r.next, "A1: Kanal## **");
    EXPECT_EQ(s.StepList.Count(), 2);   // the step list is kept
    r = s.HandleReply(Reply({"KEIN ZUGRIFF"}));
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.next, "A1: EEinh## **");
    // The limit ends the resending: the step is given up and the list goes on.
    r = s.HandleReply(Reply({"garbage"}));
    r = s.HandleReply(Reply({"garbage"}));
    EXPECT_TRUE(r.resent);
    r = s.HandleReply(Reply({"garbage"}));
    EXPECT_FALSE(r.resent);
    EXPECT_TRUE(r.finished);
}

} // namespace

namespace {

// A window that works without rights (the login window): "ZUGRIFF" lines are passed over and the
// identification finishes whatever the rights, where the usual window is refused.
TEST(StationSteps, RefusalsCanBeIgnoredAndTheReadCheckTurnedOff)
{
    for (const bool checked : {true, false}) {
        StationSteps s(QStringList{"whoami", "aa:dirn_,"}, 1);
        s.IdentChecksRead = checked;
        s.RefusalPolicy = StationSteps::Refusal::Ignore;
        s.QueueIdentification();
        StepReply r = s.HandleReply(Reply({"KEIN ZUGRIFF", "A1: 0,0 [ZENTRALE]"}));
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(s.AccessLevel, 5);
        EXPECT_EQ(s.UserNumber, 0);
        r = s.HandleReply(Reply({A1Line, "R7222 V3.12;ZENTRALE", A1Line, "KEIN ZUGRIFF", A1Line, BLine}));
        EXPECT_EQ(r.refused, checked) << checked;
        EXPECT_EQ(r.finished, !checked) << checked;
        EXPECT_EQ(s.Stations, QStringList({A1Line, BLine}));   // the refusal is no station
        EXPECT_FALSE(r.writeAllowed);
    }
}

} // namespace
