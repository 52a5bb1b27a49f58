// The general parameters without the window: reply values, write commands, the file, the
// clipboard and the print lines.

#include "AllgParams.h"
#include "ClientTexts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The values in field order, the order the clipboard text below lists its keys in; the last three
// are the variable-start flag, the day of the month 15 and the month of the year 4.
AllgValues StationValues()
{
    return {"KESSEL1", "HAUS2", "Englisch", "tt.mm.jj", "15 min", "99:Zeit", "100:Prog", "EUR", "2", "1.5", "0.8",
            "1", "0", "06:00:00", "1", "15", "4"};
}

class AllgParams : public ::testing::Test
{
protected:
    void SetUp() override { ApplyTextBases(laGer); }
};

TEST_F(AllgParams, TheIntervalIsShownInMinutesOrSecondsAndWrittenInSeconds)
{
    // 900 / 60 = 15 gives "15 min", while 901 stays in seconds; unreadable or empty text shows the
    // 900-second default, and 0 divides evenly into "0 min".
    EXPECT_EQ(IntervalText("900"), "15 min");
    EXPECT_EQ(IntervalText("901"), "901 s");
    EXPECT_EQ(IntervalText("abc"), "15 min");
    EXPECT_EQ(IntervalText(""), "15 min");
    EXPECT_EQ(IntervalText("0"), "0 min");
    // Back to seconds, trimmed and without regard to case, so " 2 MIN " is 120; unreadable text,
    // an unknown unit such as "h" and a minute count as large as 99999999 are written as typed.
    const struct { const char *shown, *written; } cases[] = {
        {"15 min", "900"}, {"901 s", "901"}, {"600", "600"}, {" 2 MIN ", "120"}, {"abc", "abc"}, {"5 h", "5 h"},
        {"99999999 min", "99999999 min"}};
    for (const auto &c : cases)
        EXPECT_EQ(IntervalSeconds(c.shown), c.written) << c.shown;
}

TEST_F(AllgParams, TheMonthStartIsTheFirstNumberAndTheDayTheCommonRest)
{
    const struct { const char *line, *month, *day; } cases[] = {
        {"1;1;1;1;1;1;1;1;1;1;1;1;1", "1", "1"},
        {"4;1;1;15;1;1;1;1;1;1;1;1;1", "4", "???"},
        {"10;20;20;20;20;20;20;20;20;20;20;20;20", "10", "20"},
        {"x;y;1", "1", "1"},      // not a number counts as 1
        {"7", "7", "7"},
    };
    for (const auto &c : cases) {
        const MonthStart start = MonthStartOf(c.line);
        EXPECT_EQ(start.month, c.month) << c.line;
        EXPECT_EQ(start.day, c.day) << c.line;
    }
}

TEST_F(AllgParams, SourcesTakeTheWordOfTheLanguage)
{
    // The bool picks the target language, false for English and true for German; the number before
    // the colon is kept, and an unknown word such as "Prog" stays.
    EXPECT_EQ(SourceInLanguage("99:Zeit", false), "99:Time");
    EXPECT_EQ(SourceInLanguage("99:Time", true), "99:Zeit");
    EXPECT_EQ(SourceInLanguage("99:Zeit", true), "99:Zeit");
    EXPECT_EQ(SourceInLanguage("100:Prog", false), "100:Prog");
    EXPECT_EQ(SourceInLanguage("Zeit", false), "Time");
}

TEST_F(AllgParams, OnlyChangedActiveFieldsAreWritten)
{
    const AllgValues snapshot = StationValues();
    AllgValues values = snapshot;
    values.at(afGruppe) = "HAUS3";
    // The first argument numbers a read block: 2 holds station to date format, 3 the next seven
    // fields and 4 the rest, so the changed group is written only with 2.
    EXPECT_EQ(AllgWriteCommands(2, values, snapshot, true, false), QStringList{"Gruppe=HAUS3"});
    EXPECT_TRUE(AllgWriteCommands(3, values, snapshot, true, false).isEmpty());
    EXPECT_EQ(AllgChangeCount(values, snapshot, true), 1);

    // The day and the month count only with the variable start.
    values.at(afTagDesMonats) = "20";
    values.at(afMonatDesJahres) = "5";
    // With the variable start off, the new day and month are neither counted nor written; with it
    // on, the day goes to rows 1..12 before the month goes to row 0.
    EXPECT_EQ(AllgChangeCount(values, snapshot, false), 1);
    EXPECT_TRUE(AllgWriteCommands(4, values, snapshot, false, false).isEmpty());
    EXPECT_EQ(AllgWriteCommands(4, values, snapshot, true, false), QStringList({"MonBeg 1..12=20", "MonBeg 0=5"}));

    // All values: the interval in seconds, a mixed day never.
    values.at(afTagDesMonats) = "???";
    EXPECT_EQ(AllgWriteCommands(3, values, snapshot, true, true),
              QStringList({"Intervall=900", "IQ=99:Zeit", "TQ=100:Prog", "Teinh=EUR", "Tfix=2", "Kostfak1=1.5",
                           "Kostfak2=0.8"}));
    EXPECT_EQ(AllgWriteCommands(4, values, snapshot, true, true),
              QStringList({"Pegel=1", "Statcheck=0", "TagBeg=06:00:00", "MonBeg@=1", "MonBeg 0=5"}));
    // The key before the first '=' names the field, so "Gruppe=A=B" is the group; a read command
    // has no '=' and gives -1.
    EXPECT_EQ(AllgFieldOfCommand("MonBeg 0=5"), afMonatDesJahres);
    EXPECT_EQ(AllgFieldOfCommand("Gruppe=A=B"), afGruppe);
    EXPECT_EQ(AllgFieldOfCommand("Gruppe## **"), -1);
}

TEST_F(AllgParams, EveryKeyOfTheFileLoadsBack)
{
    const QString title = GeneralFileTitle("General parameters - R7222  - A1 - 14.12.2026 10:00");
    // The English title gets the "ALLGEMEIN - " prefix, while the German one is kept as it is.
    EXPECT_EQ(title, "ALLGEMEIN - General parameters - R7222  - A1 - 14.12.2026 10:00");
    EXPECT_EQ(GeneralFileTitle("Allgemeine Parameter - R7222"), "Allgemeine Parameter - R7222");
    const QString text = GeneralFileText(title, StationValues());
    EXPECT_EQ(text.count("\r\n"), 18);
    EXPECT_TRUE(text.endsWith("MonBeg 1..12\t15\r\nMonBeg 0\t4\r\n"));

    QStringList lines = text.split("\r\n");
    const GeneralFileLoad load = ReadGeneralFile(lines);
    ASSERT_EQ(load.result, GeneralFileLoad::Result::Loaded);
    for (int f = 0; f < AllgFieldCount; ++f)
        EXPECT_EQ(load.values.at(size_t(f)).value_or("<none>"), StationValues().at(size_t(f))) << f;
    // A file of another model is taken as well: the station checks the values it is sent.
    lines.first().replace("R7222", "R7221");
    EXPECT_EQ(ReadGeneralFile(lines).result, GeneralFileLoad::Result::Loaded);

    lines.first() = "General parameters - R7222";
    // A title without the prefix is refused. So are twelve lines even with a matching title, while
    // the thirteen lines of the next test load.
    EXPECT_EQ(ReadGeneralFile(lines).result, GeneralFileLoad::Result::WrongFormat);
    EXPECT_EQ(ReadGeneralFile(lines.mid(0, 12).replaceInStrings("General", "Allgemein")).result,
              GeneralFileLoad::Result::WrongFormat);
}

TEST_F(AllgParams, OlderKeysAreFoundInTheHeadersAndAnEmptyKeyNowhere)
{
    QStringList lines{"ALLGEMEINE PARAMETER"};
    // Keys match without regard to case and also by older names: TARIFFIX fills Tfix, monbeg the
    // day of the month and JAHRBEG the month of the year. An empty key, an empty line and an
    // unknown key fill nothing.
    lines << "TARIFFIX\t3" << "monbeg\t12" << "JAHRBEG\t9" << "KostFak2\t2.5" << "\tleer" << "" << "ATI\tx"
          << "UNBEKANNT\ty" << "PEGEL" << "#" << "%" << "&";
    const GeneralFileLoad load = ReadGeneralFile(lines);
    ASSERT_EQ(load.result, GeneralFileLoad::Result::Loaded);
    EXPECT_EQ(load.values.at(afTfix).value_or(""), "3");
    EXPECT_EQ(load.values.at(afTagDesMonats).value_or(""), "12");
    EXPECT_EQ(load.values.at(afMonatDesJahres).value_or(""), "9");
    EXPECT_EQ(load.values.at(afKostfak2).value_or(""), "2.5");
    EXPECT_EQ(load.values.at(afStation).value_or(""), "x");     // "ATI" is part of "STATION"
    EXPECT_EQ(load.values.at(afPegel).value_or(""), "PEGEL");   // without a TAB key and value are the line
    EXPECT_FALSE(load.values.at(afGruppe).has_value());
    EXPECT_FALSE(load.values.at(afIntervall).has_value());
}

TEST_F(AllgParams, ClipboardAndPrintPairEachKeyWithItsOwnField)
{
    const QString expected = "Station\tKESSEL1\r\nGruppe\tHAUS2\r\nSprache\tEnglisch\r\nDatumformat\ttt.mm.jj\r\n"
                             "Intervall\t15 min\r\nIQ\t99:Zeit\r\nTQ\t100:Prog\r\nTeinh\tEUR\r\nTfix\t2\r\n"
                             "Kostfak1\t1.5\r\nKostfak2\t0.8\r\nPegel\t1\r\nStatcheck\t0\r\nTagBeg\t06:00:00\r\n"
                             "MonBeg@\t1\r\nMonBeg 1..12\t15\r\nMonBeg 0\t4";
    EXPECT_EQ(AllgClipboardText(StationValues()), expected);

    const QStringList lines = AllgPrintLines("Titel", StationValues());
    // Two empty lines, the title indented ten spaces and two more empty lines come first. Then
    // come 17 field lines, each of ten spaces and the key padded to 15 characters: 5 + 17 = 22.
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines.mid(0, 5), QStringList({"", "", "          Titel", "", ""}));
    EXPECT_EQ(lines.at(5), "          Station        KESSEL1");
    EXPECT_EQ(lines.at(18), "          TagBeg         06:00:00");
    EXPECT_EQ(lines.at(19), "          MonBeg@        1");
    EXPECT_EQ(lines.at(20), "          MonBeg 1..12   15");
    EXPECT_EQ(lines.at(21), "          MonBeg 0       4");
}

} // namespace
