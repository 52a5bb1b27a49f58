/*
 * Tests StationModel through its public calls: each request goes through answer() as a window
 * would send it, and the result is compared with the reply lines. Each test builds its own
 * StationModel, so the three start stations A1, B and C2 and the table's groups begin unchanged.
 * Station fields such as params, locked and users are changed directly through attached() or
 * find() to set up a case, then read back after a write.
 */
#include "StationModel.h"

#include <gtest/gtest.h>

// Each letter covers ten numbers: (n-1)/10 picks the letter and (n-1)%10 the digit, with no digit
// for 0. So 2 gives A1, 11 gives B, 255 gives Z4.
TEST(StationModel, AddressTextsAndNumbers)
{
    EXPECT_EQ(StationModel::addressText(1), "A");
    EXPECT_EQ(StationModel::addressText(2), "A1");
    EXPECT_EQ(StationModel::addressText(11), "B");
    EXPECT_EQ(StationModel::addressText(255), "Z4");
    int length = 0;
    // The length counts the address with its colon and the space, 3 for "B: ", so the command
    // starts after it; "Z5" would be 256, beyond the 1..255 range, and yields 0.
    EXPECT_EQ(StationModel::addressNumber("B: ver.", &length), 11);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(StationModel::addressNumber("Z4: x", &length), 255);
    EXPECT_EQ(StationModel::addressNumber("Z5: x", &length), 0);
    EXPECT_EQ(StationModel::addressNumber("whoami", &length), 0);
}

TEST(StationModel, IdentificationGoesToTheAddressedStation)
{
    StationModel m;
    EXPECT_EQ(m.answer("whoami"), QStringList{"A1: 1,5 [ZENTRALE]"});
    EXPECT_EQ(m.answer("B: whoami"), QStringList{"B: 2,3 [HALLE2]"});
    EXPECT_EQ(m.answer("B: ver."), QStringList{"R7221 V2.40;HALLE2"});
    // The trailing comma leaves an empty command, which adds no reply line.
    EXPECT_EQ(m.answer("aa:dirn_,"), QStringList{"A1;ZENTRALE;R7222 ;V3.12"});
    EXPECT_EQ(m.answer("B: dirn_"), QStringList{"B;HALLE2;R7221 ;V2.40"});
    const QStringList dir = m.answer("dirn");
    ASSERT_EQ(dir.size(), 3);
    EXPECT_EQ(dir.at(1), "B;HALLE2;R7221 ;V2.40");
    // D is not among the three start stations, so the request fails with a "<<" error.
    EXPECT_TRUE(m.answer("D: ver.").at(0).startsWith("<<"));
}

TEST(StationModel, ParametersAreReadAndWritten)
{
    StationModel m;
    // Rows are numbered from 1 here: "1..2+4" writes rows 1, 2 and 4 and leaves Pumpe in row 3.
    EXPECT_EQ(m.answer("Kanal## **"), QStringList{"Netz;Kessel;Pumpe;Licht"});
    EXPECT_EQ(m.answer("Kanal 1..2+4=Aus"), QStringList{"OK"});
    EXPECT_EQ(m.answer("kanal## **"), QStringList{"Aus;Aus;Pumpe;Aus"});
    // Row 6 of a four-row group adds an empty row 5 as well as the new row.
    EXPECT_EQ(m.answer("Kanal 6=Neu"), QStringList{"OK"});
    EXPECT_EQ(m.answer("Kanal## **"), QStringList{"Aus;Aus;Pumpe;Aus;;Neu"});
    EXPECT_EQ(m.answer("Kanal 3=_,Kanal## **"), (QStringList{"OK", "Aus;Aus;;Aus;;Neu"}));
    EXPECT_TRUE(m.answer("Kanal 0=x").at(0).startsWith("<<"));
    EXPECT_TRUE(m.answer("Nichts## **").at(0).startsWith("<<"));
    // A locked keyword refuses only its own command; the next command of the line is still
    // answered.
    m.attached().locked.insert("KANAL");
    EXPECT_EQ(m.answer("Kanal## **,EEinh## **"), (QStringList{"KEIN ZUGRIFF", "kWh;kWh;m3;kWh"}));
}

TEST(StationModel, HelpAndAddedCommands)
{
    StationModel m;
    EXPECT_EQ(m.answer("? kanal").size(), 2);
    EXPECT_TRUE(m.answer("? nichts").at(0).startsWith("<<"));
    m.addCommand("dd", [](StationModel &, SimStation &s, const QString &) {
        return QStringList{s.name + " 12.5 kW"};
    });
    // The handler is found with the "#" after its keyword, on the station named by the address.
    EXPECT_EQ(m.answer("C2: dd#"), QStringList{"LAGER 12.5 kW"});
    EXPECT_TRUE(m.answer("").isEmpty());
}

TEST(StationModel, ALeadingPromptIsReadPast)
{
    StationModel m;
    const QString prompt = m.attached().prompt;
    ASSERT_FALSE(prompt.isEmpty());
    // The attached station's prompt in front of a command must not change the reply.
    EXPECT_EQ(m.answer(prompt + "whoami"), m.answer("whoami"));
    EXPECT_EQ(m.answer(prompt + "Kanal## **"), m.answer("Kanal## **"));
    EXPECT_FALSE(m.answer(prompt + "whoami").at(0).startsWith("<<"));
}

TEST(StationModel, KeywordsAreMatchedWhole)
{
    StationModel m;
    SimStation &a1 = m.attached();
    // Pairs of keywords where one starts with the other, so a match on a prefix would read or
    // write the wrong entry.
    a1.params["EGEST"] = {"10", "20"};
    a1.params["EGEST1"] = {"1", "2"};
    a1.params["KOSTFAK1"] = {"0.25"};
    a1.params["LONNEU"] = {"0"};
    a1.params["REL"] = {"Heizung", "Licht"};
    a1.params["REL@"] = {"0", "1"};
    a1.params["MONBEG"] = {"1", "1"};
    a1.params["MONBEG@"] = {"0"};
    a1.params["DATUM~//"] = {"14.12.26 19:30:00"};
    EXPECT_EQ(m.answer("egest1## **"), QStringList{"1;2"});
    EXPECT_EQ(m.answer("egest1 1..2=5"), QStringList{"OK"});
    EXPECT_EQ(a1.params.at("EGEST1"), (std::vector<QString>{"5", "5"}));
    EXPECT_EQ(a1.params.at("EGEST"), (std::vector<QString>{"10", "20"}));
    EXPECT_EQ(m.answer("Kostfak1#"), QStringList{"0.25"});
    EXPECT_EQ(m.answer("LONneu **=1"), QStringList{"OK"});
    EXPECT_EQ(a1.params.at("LONNEU"), std::vector<QString>{"1"});
    EXPECT_EQ(m.answer("rel@## **,rel## **"), (QStringList{"0;1", "Heizung;Licht"}));
    EXPECT_EQ(m.answer("MonBeg@,MonBeg## **"), (QStringList{"0", "1;1"}));
    EXPECT_EQ(m.answer("Datum~//=13.12.26 19:45:30,Datum~//"), (QStringList{"OK", "13.12.26 19:45:30"}));
}

TEST(StationModel, GroupsGiveTheirModelsRowsAndValues)
{
    StationModel m;
    // LonType has 3 rows from values {"2"} and pattern "T%1": row 1 is "2", rows 2 and 3 are "T2"
    // and "T3".
    m.addGroup({.keyword = "LonType", .rows = 3, .values = {"2"}, .pattern = "T%1", .readOnly = true,
                .models = "R7222 R7223"});
    // MonBeg counts from row 0 with no models, so every station has it: rows 0 and 1 are "1" and
    // row 2 is "2".
    m.addGroup({.keyword = "MonBeg", .rows = 13, .values = {"1"}, .pattern = "%1", .firstRow = 0});
    // Station 31 (D) has model R7223, so it gets LonType when it is added after the group.
    SimStation later;
    later.number = 31;
    later.model = "R7223";
    m.add(later);
    struct Case { const char *command; const char *reply; };
    const Case cases[] = {
        {"LonType## **", "2;T2;T3"},
        {"lontype## 2..3", "T2;T3"},
        {"LonType 3#", "T3"},
        {"LonType## 1+3", "2;T3"},
        {"LonType## 4", "<<RANGE ERROR>>"},
        {"LonType## x", "<<RANGE ERROR>>"},
        {"LonType 2=5", "<<READ ONLY LONTYPE>>"},
        {"LonType## **", "2;T2;T3"},
        {"D: LonType## **", "2;T2;T3"},
        {"B: LonType## **", "<<UNKNOWN COMMAND LONTYPE>>"},
        {"B: MonBeg## 0..2", "1;1;2"},
        {"MonBeg 0=3", "OK"},
        {"MonBeg 1..12=15", "OK"},
        {"MonBeg## **", "3;15;15;15;15;15;15;15;15;15;15;15;15"},
        {"MonBeg 1..2+300=9", "<<RANGE ERROR>>"},
        {"MonBeg## 0..2", "3;15;15"},
        {"Kanal 2=3.5,Kanal 3=_", "OK|OK"},
        {"Kanal## **", "Netz;3.5;;Licht"},
        {"Kanal=Aus", "OK"},
        {"Kanal#", "Aus;Aus;Aus;Aus"},
        {"Kanal 2..1=x", "<<RANGE ERROR>>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(m.answer(c.command).join('|'), c.reply) << c.command;
}

TEST(StationModel, UsersLogInAndOutAndChangePasswordsAndRights)
{
    StationModel m;
    EXPECT_EQ(m.answer("A1: logout,whoami").last(), "A1: 0,0 [ZENTRALE]");
    EXPECT_TRUE(m.answer("A1: login  1 9999").at(0).startsWith("<<"));
    // Before any login a password change is refused.
    EXPECT_TRUE(m.answer("passwort 3 1234=55 55").at(0).startsWith("<<"));   // without login: Master only
    m.answer("A1: login  1 1234");
    EXPECT_EQ(m.answer("whoami"), QStringList{"A1: 1,5 [ZENTRALE]"});
    EXPECT_TRUE(m.answer("passwort 3 1234=55 56").at(0).startsWith("<<"));   // repeat differs
    EXPECT_EQ(m.answer("passwort 3 1234=55 55 2 10"), QStringList{"OK"});
    EXPECT_EQ(m.answer("passwort* 3 1234= 4"), QStringList{"OK"});
    EXPECT_EQ(m.attached().users.at(2).rights, 4);
    // passwort* with rights only and no timeout leaves the timeout at 0.
    EXPECT_EQ(m.attached().users.at(2).timeout, 0);
    m.answer("logout");
    EXPECT_EQ(m.answer("login  3 55,whoami").last(), "A1: 3,4 [ZENTRALE]");
    EXPECT_TRUE(m.answer("passwort* 3 55= 5").at(0).startsWith("<<"));       // options: Master only
    EXPECT_TRUE(m.answer("passwort 1 55=7 7").at(0).startsWith("<<"));       // not his own
    // A non-Master user may change only his own password; the rights he adds are ignored, so they
    // stay 4.
    EXPECT_EQ(m.answer("passwort 3 55=7 7 5"), QStringList{"OK"});           // own, options ignored
    EXPECT_EQ(m.attached().users.at(2).password, "7");
    EXPECT_EQ(m.attached().users.at(2).rights, 4);
}

TEST(StationModel, ClockAndProgrammes)
{
    StationModel m;
    EXPECT_EQ(m.answer("A1: Datum~//=13.12.26 19:45:30"), QStringList{"OK"});
    EXPECT_TRUE(m.answer("A1: Datum~//").at(0).startsWith("13.12.26 19:4"));
    // 17 characters is the "dd.mm.yy hh:mm:ss" form.
    EXPECT_EQ(m.answer("B: Datum~//").at(0).size(), 17);
    for (const char *bad : {"Datum~//=31.02.26 10:00:00", "Datum~//=13.12.26 24:00:00", "Datum~//=13.12.2026 10:00"})
        EXPECT_TRUE(m.answer(bad).at(0).startsWith("<<")) << bad;
    // "All" sets every station's clock.
    EXPECT_EQ(m.answer("B: All, Datum~//=01.01.40 00:00:00"), QStringList{"OK"});
    // The year 40 lies far ahead of the present, so every station's offset exceeds 300000000
    // seconds after the "All" line.
    for (const SimStation &s : m.stations())
        EXPECT_GT(s.clockOffset, 300000000) << s.name.toStdString();
    // A programme text holds commas.
    EXPECT_EQ(m.answer("B: H5='if 0h0.15, ALL-, Datum~//=x.x.x x:x:x'"), QStringList{"OK"});
    EXPECT_EQ(m.answer("B: h!5"), QStringList{"H5='if 0h0.15, ALL-, Datum~//=x.x.x x:x:x'"});
    // The attached station A1 has no H5, so the reply has an empty text.
    EXPECT_EQ(m.answer("h!5"), QStringList{"H5=''"});
    // The window of virtual channels reads with the number first, too.
    EXPECT_EQ(m.answer("B: H 2='A1: dVSUM 5 -1, A1: dVSUM 1..3, A1: dVIRT 7="), QStringList{"OK"});
    // An address holds for the commands after it; "aa:" goes back to the attached station.
    EXPECT_EQ(m.answer("B: h2!,B: h 2 !,aa:h2!"), (QStringList{"H2='A1: dVSUM 5 -1, A1: dVSUM 1..3, A1: dVIRT 7=",
                                                            "H2='A1: dVSUM 5 -1, A1: dVSUM 1..3, A1: dVIRT 7=", "H2=''"}));
    // Locking "H" on B refuses the h2! read there.
    m.find(11)->locked.insert("H");
    EXPECT_EQ(m.answer("B: h2!"), QStringList{"KEIN ZUGRIFF"});
}

TEST(StationModel, StackOfARequestLine)
{
    StationModel m;
    // The address holds for the whole line; "%!" prints the top value first.
    EXPECT_EQ(m.answer("C2: RegI#-,RegU#-,! \"%!;%!\""), QStringList{"230.1;5.2"});
    // dr drops pmom~ 1, pushed last, so pmom~ 2 is printed.
    EXPECT_EQ(m.answer("A1: pmom~ 2#-,pmom~ 1#-,dr,! \"%!\""), QStringList{"5.2"});
    EXPECT_EQ(m.answer("! \"%!\""), QStringList{"<<STACK EMPTY>>"});   // each line starts empty
}
