// The channel window's tables, Format column, row titles and whole-channel file, without widgets.

#include "KanalTables.h"
#include "ParaTable.h"
#include "StationIdent.h"

#include <gtest/gtest.h>

namespace {

// Tests the channel window's table logic on plain ParaTables, with no widgets involved. Grids
// builds the three tables with their column styles and gives each channel and analog row a
// placeholder title. The tests then call the free functions on those tables and check the cells
// and lines that result. These functions turn "Format" replies into flag columns and back into a
// channel list, and name headers and allowed steps per class. They also derive row titles from
// module ids and channel names, and write and read the whole-channel file.
struct Grids
{
    Grids()
    {
        channels.SetColumns(ChannelColumnStyles(), QString());
        analog.SetColumns(AnalogColumnStyles(), QString());
        lon.SetColumns(LonColumnStyles(), QString());
        channels.SetRowCount(5);
        analog.SetRowCount(4);
        lon.SetRowCount(3);
        for (int row = 1; row < 5; ++row)
            channels.SetCell(0, row, QStringLiteral("CHN%1").arg(row));
        for (int row = 1; row < 4; ++row)
            analog.SetCell(0, row, QStringLiteral("ANA%1").arg(row));
    }
    ParaTable channels, analog, lon;
};

QString Column(const ParaTable &t, int col)
{
    // mid(1) drops the line's leading character, so the comparisons below start at row 1's value.
    return t.ColumnAsLine(col, QString(), QLatin1Char(';')).mid(1);
}

TEST(KanalTables, FormatColumnFromReplyLine)
{
    // Each channel yields one flag followed by ';'. For example, "2;5" with 4 channels sets flag 2
    // only, because 5 is past the last channel; with 6 channels flag 5 is set as well.
    const struct { const char *line; int channels; const char *column; } cases[] = {
        {"2;5", 4, "0;1;0;0;"},           // channel 5 lies beyond the station's channels
        {"2;5", 6, "0;1;0;0;1;0;"},
        {"0", 3, "0;0;0;"},               // what "Format=0" leaves: no channel
        {"99;65;-3", 3, "0;0;0;"},        // outside 1..64: ignored
        {"64", 64, nullptr},
        {"", 3, "1;0;0;"},                // an empty reply names channel 1
        {"3;", 3, "1;0;1;"},              // so does the empty field after a final ';'
        {"x;2", 2, "1;1;"},
    };
    for (const auto &c : cases) {
        const QString text = FormatColumnText(c.line, c.channels);
        if (c.column != nullptr)
            EXPECT_EQ(text, c.column) << c.line;
        else
            EXPECT_EQ(text, QString("0;").repeated(63) + "1;");
    }
}

TEST(KanalTables, FormatListAndSteps)
{
    Grids g;
    // Nine rows give channel rows 1 to 8. Column 13 is the Format column, the 14th field of the
    // header checked below.
    g.channels.SetRowCount(9);
    g.channels.FillColumn(13, "0");
    for (int row : {1, 2, 3, 7})
        g.channels.SetCell(13, row, "1");
    // Flags 1, 2, 3 and 7 become the run "1..3" and the single "+7". With a count of 2, only rows
    // 1 and 2 are read, giving "1..2". With no flag set, the list is "0".
    EXPECT_EQ(FormatChannelList(g.channels, 8), "1..3+7");
    EXPECT_EQ(FormatChannelList(g.channels, 2), "1..2");
    g.channels.FillColumn(13, "0");
    EXPECT_EQ(FormatChannelList(g.channels, 8), "0");

    EXPECT_EQ(BuildHeader(KanalStep::FirstChannel, KanalStep::Format),
              "Channel\tKanal\tZKonst\tURat\tIRat\tEEinh\tPEinh\tPFaktor\tPuls\tKFix\tFlanke\tEinAus"
              "\tStartStop\tFormat");
    EXPECT_EQ(BuildHeader(KanalStep::LName, KanalStep::LastLon),
              "Channel\tLName\tKMode\tLonID\tLonType\tLonFak\tLonOff\tLonKan\tlonstop");

    // Class 1 (R7221): channels only; class 2 (R7229): analog without AnaEinh; class 3: all.
    for (int step = 0; step < 32; ++step) {
        // Each of the 32 step numbers is checked for all three classes.
        EXPECT_EQ(KeywordAllowed(step, 1, 1), step <= KanalStep::Format) << step;
        EXPECT_EQ(KeywordAllowed(step, 8, 2), step <= KanalStep::LastAnalog && step != KanalStep::AnaEinh) << step;
        EXPECT_TRUE(KeywordAllowed(step, 2, 3)) << step;
    }
}

TEST(KanalTables, ModuleIdsAndLonTitles)
{
    Grids g;
    g.analog.SetRowCount(6);
    g.analog.SetCell(0, 4, "ANA4");
    g.analog.SetCell(0, 5, "ANA5");
    // Ids 9 and -1 lie outside the module table; the sixth field has no row.
    ApplyModuleIds("1;2;0;9;-1;5", 5, g.analog, g.channels);
    QStringList titles;
    for (int row = 1; row < g.analog.RowCount(); ++row)
        titles << g.analog.GetCell(0, row);
    EXPECT_EQ(titles, QStringList({"Chn1/AE", "Chn2/AA", "Chn3/--", "ANA4", "ANA5"}));
    EXPECT_EQ(g.channels.GetCell(0, 3), "Chn3/V");
    EXPECT_EQ(g.channels.GetCell(0, 2), "CHN2");

    // "x" counts like id 0 here. The channels table has only rows 1 to 4, so ids past row 4 change
    // no channel title.
    ApplyModuleIds("x;0;0;0;0;0;0;0", 8, g.analog, g.channels);   // more ids than rows
    EXPECT_EQ(g.analog.GetCell(0, 1), "Chn1/--");
    EXPECT_EQ(g.channels.GetCell(0, 4), "Chn4/V");

    g.channels.SetColumnValues(1, "Netz;Kessel;Pumpe;Licht", ';');
    // A LON title is the two-digit row number, '/', and the name in channel column 1 of the same
    // row.
    ApplyLonTitles(g.lon, g.channels);
    EXPECT_EQ(g.lon.GetCell(0, 1), "01/Netz");
    EXPECT_EQ(g.lon.GetCell(0, 2), "02/Kessel");
}

TEST(KanalTables, WholeChannelFileRoundTrip)
{
    Grids g;
    // The TAB inside "Kes\tsel" must not survive into the file, where TAB separates the fields.
    g.channels.SetColumnValues(1, "Netz;Kes\tsel;Pumpe;Licht", ';');
    g.channels.SetColumnValues(13, "1;0;0;1", ';');
    g.analog.SetColumnValues(2, "1.5;2;3", ';');
    g.lon.SetColumnValues(5, "2.5;1", ';');
    const QString text = ChannelFileText("Kanalparameter - R7225  - A1: ", g.channels, g.analog, g.lon, 128);
    const QStringList lines = text.split("\r\n");
    // One caption line, 13 channel keyword lines, 7 analog, 8 LON, and an empty last element,
    // because the text ends with "\r\n".
    ASSERT_EQ(lines.size(), 1 + 13 + 7 + 8 + 1);
    EXPECT_EQ(lines.at(0), "Kanalparameter - R7225  - A1: ");
    EXPECT_EQ(lines.at(1), "Kanal\tNetz\tKessel\tPumpe\tLicht");   // no TAB of a cell splits a line
    EXPECT_EQ(lines.at(13), "Format\t1\t0\t0\t1");
    // The 128 passed as the last argument sets the analog value count: the keyword plus 128
    // fields, filled with "0" after the table's three rows.
    EXPECT_EQ(lines.at(14).count('\t'), 128);                       // analog lines padded with "0"
    EXPECT_TRUE(lines.at(14).endsWith("\t0\t0"));
    EXPECT_TRUE(lines.at(21).startsWith("LName\t"));
    EXPECT_TRUE(lines.at(29).isEmpty());

    Grids loaded;
    loaded.channels.SetColumnValues(1, "Netz;x;Pumpe;y", ';');   // as last read from a station
    // Twenty-nine lines from the file plus two that no table takes give total 31 and notTaken 2.
    const ChannelFileLoad load = LoadChannelFileLines(lines.mid(0, 29) + QStringList{"Channel\tx", "Unbekannt\t1"},
                                                      "KANALPARAMETER", 5, loaded.channels, loaded.analog, loaded.lon);
    EXPECT_EQ(load.result, ChannelFileLoad::Result::Loaded);
    EXPECT_EQ(load.notTaken, 2);
    EXPECT_EQ(load.total, 31);
    EXPECT_EQ(Column(loaded.channels, 1), "Netz;Kessel;Pumpe;Licht");
    EXPECT_EQ(loaded.channels.GetCell(0, 1), "CHN1");                 // row titles stay
    EXPECT_EQ(Column(loaded.lon, 5), Column(g.lon, 5));
    // 129 rows: the title row plus 128 values read from each analog line.
    EXPECT_EQ(loaded.analog.RowCount(), 129);                          // grown to the file's values
    EXPECT_EQ(loaded.analog.GetCell(2, 1), g.analog.GetCell(2, 1));
    // Against "Netz;x;Pumpe;y", only rows 2 and 4 get new text, so only 2 cells count as changed.
    EXPECT_EQ(loaded.channels.CountChangedInColumn(1), 2);             // the loaded values are changes
}

TEST(KanalTables, WholeChannelFileOfAnotherKindChangesNothing)
{
    Grids g;
    const QStringList lines{"Kanalparameter - R7221  - B: ", "Kanal\tA\tB"};
    // The caption is matched without regard to case. Model 1 accepts this file's R7221 line, model
    // 2 does not, and model 0 accepts any model.
    const struct { QString caption; int model; ChannelFileLoad::Result result; } cases[] = {
        {"Zählerparameter", 1, ChannelFileLoad::Result::NotChannelFile},
        {"Kanalparameter", 2, ChannelFileLoad::Result::OtherModel},
        {"kanalparameter", 1, ChannelFileLoad::Result::Loaded},
        {"Kanalparameter", 0, ChannelFileLoad::Result::Loaded},   // no model known yet: any
    };
    for (const auto &c : cases) {
        // The column is reset for each case, so the check after the load shows whether this case
        // alone wrote cell (1,1).
        g.channels.FillColumn(1, "0");
        EXPECT_EQ(LoadChannelFileLines(lines, c.caption, c.model, g.channels, g.analog, g.lon).result, c.result);
        EXPECT_EQ(g.channels.GetCell(1, 1), c.result == ChannelFileLoad::Result::Loaded ? "A" : "0");
    }
    // An empty list of lines is reported as Empty before any caption check.
    EXPECT_EQ(LoadChannelFileLines({}, "Kanalparameter", 1, g.channels, g.analog, g.lon).result,
              ChannelFileLoad::Result::Empty);
}

} // namespace
