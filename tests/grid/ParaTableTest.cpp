/*
 * Tests ParaTable, a grid of text cells addressed as (column, row), where row 0 holds the column
 * captions and column 0 the row titles. The tests cover building columns and rows from styles and
 * title lists, change tracking against the defaults last read with ';', committing an edited cell
 * by moving the selection with SelectCell, stepping and linked texts, compacting changed rows into
 * commands, and saving, loading and pasting tab-separated text. File tests run in a fixture with a
 * fresh temporary directory; tests that depend on the locale set the German default through a
 * scope guard.
 */
#include "ParaTable.h"
#include "GridTestHelpers.h"

#include "CodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A channel-like table: name, number, decimal, identifier, read-only; rows CHN1..CHN<rows>.
void MakeTable(ParaTable &t, int rows = 4)
{
    t.SetColumns({ColumnStyle("", ColText, 7), ColumnStyle("Kanal", ColFree),
                  ColumnStyle("Puls", ColNumber, 4), ColumnStyle("ZKonst", ColDecimal, 10),
                  ColumnStyle("LonID", ColIdentifier, 14),
                  ColumnStyle("LonType", ColReadOnly)},
                 "Kanalparameter - R7221 - A1: ");
    // The empty first entry is the title cell of row 0; each "CHN<i>;x" gives row i the title
    // CHN<i>, since only the part before ';' lands in the title column, as the RowAsLine checks
    // show.
    QStringList titles{""};
    for (int i = 1; i <= rows; ++i)
        titles << QStringLiteral("CHN%1;x").arg(i);
    t.SetRowTitles(titles);
}

// Collects a column's data cells from row 1 down, leaving out the caption in row 0.
QStringList Column(const ParaTable &t, int col)
{
    QStringList cells;
    for (int row = 1; row < t.RowCount(); ++row)
        cells << t.GetCell(col, row);
    return cells;
}

// On exit it restores the C locale, not whatever locale was the default before.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// Each test gets a fresh temporary directory; Write puts raw bytes there, so a test controls the
// exact encoding, line ends and control characters of a file.
class GridFile : public ::testing::Test
{
protected:
    QString Path(const char *name) const { return m_dir.filePath(name); }
    void Write(const char *name, const QByteArray &bytes) const
    {
        QFile f(Path(name));
        // Inside this void helper, a failed ASSERT ends only Write, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST(ParaTable, CreatedWithZeroDataCells)
{
    // A default ParaTable is 5 by 5 with "0" in data cells, empty title and caption cells and the
    // edit position at (1,1); GetCell throws std::out_of_range past the last column.
    ParaTable t;
    EXPECT_EQ(t.ColCount(), 5);
    EXPECT_EQ(t.RowCount(), 5);
    EXPECT_EQ(t.GetCell(1, 1), "0");
    EXPECT_EQ(t.GetCell(4, 4), "0");
    EXPECT_EQ(t.GetCell(0, 1), "");
    EXPECT_EQ(t.EditCol(), 1);
    EXPECT_EQ(t.EditRow(), 1);
    EXPECT_EQ(t.EntryText(), "0");
    EXPECT_THROW(t.GetCell(5, 1), std::out_of_range);
}

TEST(ParaTable, OneRowOrOneColumnIsAGrid)
{
    // A station without channels leaves the header row alone; a table may have only titles.
    ParaTable t;
    MakeTable(t, 2);
    t.SetCell(2, 1, "5");
    // Going down to one row drops every data row, so the changed cell no longer counts and
    // BuildCommands finds no rows to send.
    ASSERT_NO_THROW(t.SetRowCount(1));
    EXPECT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.CountChanged(), 0);
    EXPECT_TRUE(t.BuildCommands(2, "Puls## **", true).isEmpty());
    t.ZeroAll();
    t.RestoreDefaults();
    EXPECT_EQ(t.TableText(), "\tKanal\tPuls\tZKonst\tLonID\tLonType\r\n");
    // A count below 1 is raised to 1, so the header row always stays.
    ASSERT_NO_THROW(t.SetRowCount(0));
    EXPECT_EQ(t.RowCount(), 1);
    // Rows added afterwards are empty in every column, the title included, rather than "0".
    t.SetRowCount(3);
    EXPECT_EQ(t.RowAsLine(2, ';'), ";;;;;");

    ASSERT_NO_THROW(t.SetColumns({ColumnStyle("Titel", ColText)}, "T"));
    EXPECT_EQ(t.ColCount(), 1);
    EXPECT_EQ(t.RowAsLine(0, ';'), "Titel");
    t.SetRowTitles({"", "A", "B"});
    EXPECT_EQ(t.RowAsLine(2, ';'), "B");
    EXPECT_EQ(t.CountChanged(), 0);
    // An empty style list or title list still leaves one column and one row.
    ASSERT_NO_THROW(t.SetColumns({}, "T"));
    EXPECT_EQ(t.ColCount(), 1);
    ASSERT_NO_THROW(t.SetRowTitles({}));
    EXPECT_EQ(t.RowCount(), 1);
}

TEST(ParaTable, ColumnsAndRowTitles)
{
    ParaTable t;
    MakeTable(t);
    EXPECT_EQ(t.ColCount(), 6);
    EXPECT_EQ(t.RowCount(), 5);
    EXPECT_EQ(t.Title, "Kanalparameter - R7221 - A1: ");
    EXPECT_EQ(t.RowAsLine(0, ';'), ";Kanal;Puls;ZKonst;LonID;LonType");
    EXPECT_EQ(t.RowAsLine(2, ';'), "CHN2;0;0;0;0;0");
    // The mask repeats a character per unit of length: ColNumber 4 gives "####", ColIdentifier 14
    // gives fourteen 'a's.
    EXPECT_EQ(t.Style(2).EditMask, "####;0;_");
    EXPECT_EQ(t.Style(4).EditMask, "aaaaaaaaaaaaaa;0;_");

    // A style for a column the grid does not have is ignored.
    t.SetColumnStyle(6, "X", ColumnStyle("X", ColText));
    EXPECT_EQ(t.ColCount(), 6);
    // SetColumnStyle replaces caption and style together, so the mask follows the new type.
    t.SetColumnStyle(5, "Neu", ColumnStyle("Neu", ColTime));
    EXPECT_EQ(t.GetCell(5, 0), "Neu");
    EXPECT_EQ(t.Style(5).EditMask, "!90:00;1;_");
}

TEST(ParaTable, ColumnWidths)
{
    ParaTable t;
    t.SetColumns({ColumnStyle("", ColText, 1, 0), ColumnStyle("a", ColText, 1, 20),
                  ColumnStyle("b", ColText, 1, 10), ColumnStyle("c", ColText, 1, 0)}, "T");
    // Zero units take the previous column's (20 before column 0); S = 60 + 4 line widths.
    EXPECT_EQ(t.ColumnWidths(1000, 1), (std::vector<int>{int(20 * 996 / 64.0) + 5,
              int(20 * 996 / 64.0) + 5, int(10 * 996 / 64.0) + 5, int(10 * 996 / 64.0) + 5}));
    EXPECT_EQ(t.Style(0).WidthUnits, 20);
    EXPECT_EQ(t.Style(3).WidthUnits, 10);
    // No scaling when the columns are wider than the client.
    EXPECT_EQ(t.ColumnWidths(64, 1), (std::vector<int>{25, 25, 15, 15}));
}

TEST(ParaTable, ColumnValuesSetDefaultsOnlyWithSemicolon)
{
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    ParaTable t;
    MakeTable(t);
    // Under the German locale "1.5" is stored and shown as "1,5", both in the cell and in the
    // defaults kept from the ';' text; row 4 gets no field and turns empty.
    t.SetColumnValues(3, "1.5;2,5;3", ';');
    EXPECT_EQ(Column(t, 3), (QStringList{"1,5", "2,5", "3", ""}));
    EXPECT_EQ(t.Style(3).Defaults, "1,5;2,5;3");
    // The missing field counts as empty, so an empty cell there is no change.
    EXPECT_EQ(t.CountChangedInColumn(3), 0);

    // Tab-separated values fill the cells but leave the defaults empty.
    t.SetColumnValues(1, "a\tb", '\t');
    EXPECT_EQ(Column(t, 1), (QStringList{"a", "b", "", ""}));
    EXPECT_EQ(t.Style(1).Defaults, "");
}

TEST(ParaTable, RowsAndColumnsAsLines)
{
    ParaTable t;
    MakeTable(t, 2);
    // SetRow fills from the title column on and trims each field; columns past the last field keep
    // their "0".
    t.SetRow(1, " A ; b;c", ';');
    EXPECT_EQ(t.RowAsLine(1, '|'), "A|b|c|0|0|0");
    // An empty middle field empties its cell, while the trailing ';' adds no field, so column 3
    // keeps "0".
    t.SetRow(2, "x;;y;", ';');
    EXPECT_EQ(t.RowAsLine(2, '|'), "x||y|0|0|0");
    // ColumnAsLine puts the given head first and then the data cells; a column the grid lacks
    // yields only the head.
    EXPECT_EQ(t.ColumnAsLine(2, "Puls", '\t'), "Puls\tc\ty");
    EXPECT_EQ(t.ColumnAsLine(6, "none", '\t'), "none");
    t.FillColumn(5, "7");
    EXPECT_EQ(Column(t, 5), (QStringList{"7", "7"}));
    // ZeroAll resets every data cell to "0", the read-only column included, but keeps the titles.
    t.ZeroAll();
    EXPECT_EQ(t.RowAsLine(1, '|'), "A|0|0|0|0|0");
}

TEST(ParaTable, InsertAndRemoveRowsKeepCellsWhole)
{
    ParaTable t;
    MakeTable(t, 3);
    t.SetCell(1, 2, "a;b  ");
    t.SetCell(2, 3, " lead");
    // The text splits at ';' into title and first cell, the rest become "0", and older rows move
    // down with cells holding ';' or spaces intact.
    t.InsertRow(1, "NEW;n");
    ASSERT_EQ(t.RowCount(), 5);
    EXPECT_EQ(t.RowAsLine(1, '|'), "NEW|n|0|0|0|0");
    EXPECT_EQ(t.GetCell(1, 3), "a;b  ");
    EXPECT_EQ(t.GetCell(2, 4), " lead");

    t.RemoveRow(1);
    EXPECT_EQ(t.GetCell(1, 2), "a;b  ");
    EXPECT_EQ(t.GetCell(0, 1), "CHN1");

    t.InsertRow(t.RowCount(), "LAST");
    EXPECT_EQ(t.GetCell(0, 4), "LAST");
    // An empty text inserts an empty row: a "0" would be a command in a command table.
    t.InsertRow(2, "");
    EXPECT_EQ(t.RowAsLine(2, '|'), "|||||");
    EXPECT_EQ(t.GetCell(1, 3), "a;b  ");
    t.RemoveRow(2);
    // Each of these positions is out of range for its call at this point (the row count is 5), so
    // nothing is removed or inserted.
    for (const int bad : {0, -1, 5, 99}) {
        t.RemoveRow(bad);
        t.InsertRow(bad == 5 ? 6 : bad, "bad");
    }
    EXPECT_EQ(t.RowCount(), 5);
    EXPECT_EQ(t.GetCell(1, 0), "Kanal");

    // The last data row is not removed: the loop stops at two rows and the final call changes
    // nothing.
    while (t.RowCount() > 2)
        t.RemoveRow(1);
    t.RemoveRow(1);
    EXPECT_EQ(t.RowCount(), 2);
}

TEST(ParaTable, CopyRowToRowsStaysInsideTheGrid)
{
    ParaTable t;
    MakeTable(t, 4);
    t.SetRow(2, "T;n;5;1,5;AB;r", ';');
    // Data cells, not titles, go to rows 1 through 128; the range is clamped to row 4 and includes
    // the source row itself.
    t.CopyRowToRows(2, 1, 128);
    EXPECT_EQ(t.RowAsLine(1, ';'), "CHN1;n;5;1,5;AB;r");
    EXPECT_EQ(t.RowAsLine(2, ';'), "T;n;5;1,5;AB;r");
    EXPECT_EQ(t.RowAsLine(4, ';'), "CHN4;n;5;1,5;AB;r");

    t.ZeroAll();
    t.SetRow(1, "S;s;1;1;1;1", ';');
    // A header or missing source row and a first row after the last one all copy nothing, so rows
    // 2 to 4 stay zeroed.
    t.CopyRowToRows(0, 2, 4);
    t.CopyRowToRows(5, 2, 4);
    t.CopyRowToRows(1, 3, 2);
    EXPECT_EQ(t.RowAsLine(2, ';'), "T;0;0;0;0;0");
    EXPECT_EQ(t.RowAsLine(3, ';'), "CHN3;0;0;0;0;0");
    EXPECT_EQ(t.RowAsLine(4, ';'), "CHN4;0;0;0;0;0");
}

TEST(ParaTable, ChangeTracking)
{
    ParaTable t;
    MakeTable(t, 4);
    t.SetColumnValues(1, "a;b", ';');       // rows 3 and 4 read empty
    t.SetColumnValues(2, "1;2;3;4", ';');
    t.SetColumnValues(3, "0;0;0;0", ';');
    t.SetColumnValues(4, "0;0;0;0", ';');
    t.SetColumnValues(5, "x;x;x;x", ';');
    // Each cell equals the default read with ';', so nothing counts; the two rows beyond "a;b"
    // compare against empty.
    EXPECT_EQ(t.CountChanged(), 0);

    t.SetCell(1, 3, "c");                   // beyond the defaults and not empty
    t.SetCell(2, 1, "9");
    t.SetCell(5, 1, "changed");             // read-only: never counted
    EXPECT_EQ(t.CountChanged(), 2);
    EXPECT_EQ(t.CountChangedInColumn(1), 1);
    EXPECT_EQ(t.CountChangedInColumn(5), 0);

    // RestoreDefaults writes the defaults back, the read-only "x" too, and empties rows that have
    // no default.
    t.RestoreDefaults();
    EXPECT_EQ(t.CountChanged(), 0);
    EXPECT_EQ(Column(t, 1), (QStringList{"a", "b", "", ""}));
    EXPECT_EQ(t.GetCell(5, 1), "x");
}

TEST(ParaTable, LeavingACellChecksItByType)
{
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    ParaTable t;
    MakeTable(t, 2);
    struct Case { int col; const char *entered; const char *kept; };   // kept nullptr: refused
    const Case cases[] = {
        {2, " 12 ", "12"}, {2, "abc", nullptr}, {3, "3,5", "3,5"}, {3, "7000.50", "7000.50"},
        {3, "1.000,5", nullptr}, {4, "1a2b", "00000000001A2B"}, {1, " free ", " free "},
    };
    // Selecting a cell makes it the edit cell and SetCell stands in for typing; moving to row 2
    // commits the entry by its column type. The decimal column keeps "7000.50" as typed, the
    // identifier pads to the column's 14 digits and free text keeps its spaces; a refused entry
    // restores "0", and the change reads "old/new".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entered);
        t.SelectCell(c.col, 1);
        t.SetCell(c.col, 1, c.entered);
        const CellCommit commit = t.SelectCell(c.col, 2);
        EXPECT_EQ(commit.accepted, c.kept != nullptr);
        EXPECT_EQ(t.GetCell(c.col, 1), c.kept != nullptr ? c.kept : "0");
        EXPECT_EQ(commit.changed, c.kept != nullptr);
        EXPECT_EQ(commit.change, commit.changed ? QStringLiteral("0/") + c.kept : QString());
        EXPECT_EQ(t.EditRow(), 2);
        EXPECT_EQ(t.EntryText(), t.GetCell(c.col, 2));
        // Resets the cell so every case starts from the same old value.
        t.SetCell(c.col, 1, "0");
    }
    // Leaving an unchanged cell reports no change.
    t.SelectCell(2, 1);
    EXPECT_FALSE(t.SelectCell(3, 1).changed);
    // A cell the operator did not edit keeps its text, even one its check would not keep.
    t.SetColumnValues(4, "0A1B2C3D4E5F60;abc", ';');
    for (int row : {1, 2}) {
        t.SelectCell(4, row);
        EXPECT_TRUE(t.SelectCell(2, row).accepted);
    }
    EXPECT_EQ(Column(t, 4).mid(0, 2), (QStringList{"0A1B2C3D4E5F60", "abc"}));
    EXPECT_EQ(t.CountChangedInColumn(4), 0);
}

TEST(ParaTable, RefusedIdentifierGetsItsTextBackAndTrackingMovesOn)
{
    ParaTable t;
    MakeTable(t, 2);
    t.SelectCell(4, 1);
    t.SetCell(4, 2, "00000000ABCD");
    t.SetCell(4, 1, "xyz");
    // The refused text comes back in refusedText for the widget to show, while the cell returns to
    // its previous "0" and EntryText now shows row 2's value.
    CellCommit commit = t.SelectCell(4, 2);
    EXPECT_FALSE(commit.accepted);
    EXPECT_EQ(commit.refusedText, "xyz");
    EXPECT_FALSE(commit.changed);
    EXPECT_EQ(t.GetCell(4, 1), "0");
    // The widget stays on the refused cell; tracking goes on to the cell asked for.
    EXPECT_EQ(t.EditCol(), 4);
    EXPECT_EQ(t.EditRow(), 2);
    EXPECT_EQ(t.EntryText(), "00000000ABCD");

    // Coming back to the cell and typing again checks it again.
    t.SelectCell(4, 1);
    t.SetCell(4, 1, "bad!");
    commit = t.SelectCell(4, 2);
    EXPECT_FALSE(commit.accepted);
    EXPECT_EQ(t.GetCell(4, 1), "0");
    t.SelectCell(4, 1);
    t.SetCell(4, 1, "ab");
    commit = t.SelectCell(4, 2);
    EXPECT_TRUE(commit.accepted);
    EXPECT_EQ(commit.change, "0/000000000000AB");   // the column's 14 digits
    EXPECT_EQ(t.EditRow(), 2);
}

TEST(ParaTable, RefusedEntryFallsBackToTheValueLastRead)
{
    ParaTable t;
    MakeTable(t, 2);
    t.SelectCell(4, 1);
    t.SetColumnValues(4, "00000000ABCD;0", ';');
    t.SetCell(4, 1, "xyz");
    t.SetColumnValues(2, "1;2", ';');        // a read of another column keeps the entry pending
    // The read of column 4 happened while the entry was pending, so the refusal falls back to that
    // read value, which is also the default.
    EXPECT_FALSE(t.SelectCell(4, 2).accepted);
    EXPECT_EQ(t.GetCell(4, 1), "00000000ABCD");
    EXPECT_EQ(t.CountChangedInColumn(4), 0);
}

TEST(ParaTable, StepsAndLinkedTexts)
{
    ParaTable channels;
    channels.SetColumns({ColumnStyle("", ColText), ColumnStyle("EEinh", ColText),
                         ColumnStyle("PEinh", ColText)}, "K");
    channels.SetRowTitles({"", "1", "2"});
    channels.SetColumnValues(1, "kWh;MWh", ';');
    channels.SetColumnValues(2, "kW;MW", ';');

    ParaTable analog;
    analog.SetColumns({ColumnStyle("", ColText), ColumnStyle("AnaEinh", ColText),
                       ColumnStyle("AnaUSel", ColLinked), ColumnStyle("State", ColReadOnly)}, "A");
    analog.SetRowTitles({"", "1", "2", "3"});
    analog.SetColumnValues(1, "V;A;bar", ';');
    // As traced below, a value of 1 shows the linked grid's column 1 in the same row, 2 its column
    // 2 and 3 this grid's column 1, while 0 and 4 show nothing; StepCell wraps at 4, so 3 steps to
    // 0.
    analog.SetLinkedGrid(&channels, 4, 1, 2, 1);

    const char *shown[] = {"", "MWh", "MW", "A", ""};
    for (int v = 0; v <= 4; ++v) {
        analog.SetCell(2, 2, QString::number(v));
        EXPECT_EQ(analog.DisplayText(2, 2), shown[v]) << v;
    }
    analog.SetCell(2, 3, "1");                  // the linked grid has no row 3
    EXPECT_EQ(analog.DisplayText(2, 3), "");

    analog.SetCell(2, 1, "3");
    EXPECT_TRUE(analog.StepCell(2, 1, StepKey::Space));
    EXPECT_EQ(analog.GetCell(2, 1), "0");
    // A read-only column, a plain text column and the header row do not step.
    EXPECT_FALSE(analog.StepCell(3, 1, StepKey::Space));
    EXPECT_FALSE(analog.StepCell(1, 1, StepKey::Space));
    EXPECT_FALSE(analog.StepCell(2, 0, StepKey::Space));
    // With 0 in place of the 4, the double click is refused and the cell keeps "0".
    analog.SetLinkedGrid(&channels, 0, 1, 2, 1);
    EXPECT_FALSE(analog.StepCell(2, 1, StepKey::DoubleClick));
    EXPECT_EQ(analog.GetCell(2, 1), "0");
}

TEST(ParaTable, RowRangeLists)
{
    struct Case { std::vector<int> rows; const char *text; };
    const Case cases[] = {
        {{}, ""}, {{4}, "4"}, {{1, 2}, "1..2"}, {{1, 2, 3, 5}, "1..3+5"},
        {{1, 2, 3, 5, 7, 8}, "1..3+5+7..8"}, {{2, 4, 6}, "2+4+6"}, {{300, 301}, "300..301"},
    };
    // Consecutive rows become "first..last", even a pair like 1..2, and runs or single rows are
    // joined with '+'.
    for (const Case &c : cases)
        EXPECT_EQ(RowRangeList(c.rows), c.text);
}

TEST(ParaTable, BuildCommands)
{
    struct Case { const char *defaults; const char *cells; bool all; const char *commands; };
    const Case cases[] = {
        {"a;b;c;d;e", "a;b;c;d;e", false, ""},
        {"a;b;c;d;e", "x;y;x;x;y", false, "K 1+3..4=x|K 2+5=y"},
        {"a;b;c;d;e", "a;b;c;d;e", true, "K 1=a|K 2=b|K 3=c|K 4=d|K 5=e"},
        {"1;1;1;1;1", "2;2;1;2;1", false, "K 1..2+4=2"},
        {"0;0;0;0;0", "3,5;0;0;0;0", false, "K 1=3.5"},
        {"0;0;0;0;0", "0;   ;0;0;0", false, "K 2=_"},
        {"0;0;0;0;0", "0;0;ab  ;0;0", false, "K 3=ab"},
        {"0;0;0;0", "0;0;0;0;", false, ""},
        {"0;0;0;0", "0;0;0;0;0", false, "K 5=0"},
        {"", "1;1;1;1;1", false, "K 1..5=1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cells);
        ParaTable t;
        t.SetColumns({ColumnStyle("", ColText), ColumnStyle("v", ColFree)}, "T");
        t.SetRowTitles({"", "1", "2", "3", "4", "5"});
        t.SetColumnValues(1, c.defaults, ';');
        // Cells are set with tabs, so they change values without touching the defaults read with
        // ';' on the line before.
        t.SetColumnValues(1, QString(c.cells).replace(';', '\t'), '\t');
        // Changed rows sharing a value become one command, "K <rows>=<value>": x on 1, 3 and 4
        // gives "K 1+3..4=x". With all set, every row is sent singly; "3,5" goes out as 3.5, a
        // blank value as "_" and trailing spaces are trimmed. Against a missing default, an empty
        // cell is no change but "0" is.
        EXPECT_EQ(t.BuildCommands(1, "K## **", c.all).join('|'),
                  c.commands);
    }
}

TEST(ParaTable, CommandsNeverCarryControlCharacters)
{
    ParaTable t;
    t.SetColumns({ColumnStyle("", ColText), ColumnStyle("v", ColFree)}, "T");
    t.SetRowTitles({"", "1", "2", "3"});
    t.SetCell(1, 1, "a\nb");
    t.SetCell(1, 2, "\x1a\x03\x18");
    t.SetCell(1, 3, "x\ty\r");
    // Control characters are dropped from values: "a\nb" becomes "ab", and a value made only of
    // them becomes "_", like a blank one.
    EXPECT_EQ(t.BuildCommands(1, "Kanal## **", false).join('|'), "Kanal 1=ab|Kanal 2=_|Kanal 3=xy");
}

TEST_F(GridFile, SaveAndLoadRoundTrip)
{
    ParaTable saved;
    MakeTable(saved, 3);
    saved.SetColumnValues(1, "Zähler;Wärme;a b", ';');
    saved.SetColumnValues(2, "1;2;3", ';');
    saved.SetCell(4, 2, "00000000ABCD");
    const QString names = "Channel\tKanal\tPuls\tZKonst\tLonID\tLonType";
    saved.SaveToFile(Path("a.kan"), names);

    QFile f(Path("a.kan"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("Kanalparameter - R7221 - A1: \r\nChannel\tKanal\tPuls"));
    // "Zähler" is written with ä as one byte, and each row is tab-separated and ends in CRLF.
    EXPECT_TRUE(bytes.contains("CHN1\tZ\xe4hler\t1\t0\t0\t0\r\n"));
    EXPECT_TRUE(bytes.endsWith("CHN3\ta b\t3\t0\t0\t0\r\n"));

    ParaTable loaded;
    MakeTable(loaded, 3);
    loaded.SetColumnValues(1, "Zähler;Wärme;a b", ';');
    loaded.SetColumnValues(2, "1;2;3", ';');
    loaded.SetColumnValues(3, "0;0;0", ';');
    loaded.SetColumnValues(4, "0;0;0", ';');
    // An empty result means the file was taken; the title names the model, and the loaded title
    // comes back upper-cased.
    EXPECT_EQ(loaded.LoadGridFile(Path("a.kan"), "R7221 ", names), "");
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(loaded.RowAsLine(row, ';'), saved.RowAsLine(row, ';')) << row;
    EXPECT_EQ(loaded.Title, "KANALPARAMETER - R7221 - A1: ");
    // The defaults stay those last read: loaded values are changes.
    EXPECT_EQ(loaded.CountChanged(), 1);

    // Without a header the grid's own header row is written.
    saved.SaveToFile(Path("b.kan"), "");
    EXPECT_EQ(loaded.LoadGridFile(Path("b.kan"), "UNKNOWN", names), "");
    // An unwritable path or a missing file throws, while a file refused for its content returns a
    // message instead.
    EXPECT_THROW(saved.SaveToFile(Path("no/such/dir/c.kan"), ""), std::runtime_error);
    EXPECT_THROW(loaded.LoadGridFile(Path("missing.kan"), "", names), std::runtime_error);
}

TEST_F(GridFile, CellsWithLineBreaksOrTabsKeepTheFileStructure)
{
    ParaTable saved;
    MakeTable(saved, 3);
    saved.Title = "Kanalparameter\r\n - R7221";
    saved.SetCell(1, 1, "a\nb");
    saved.SetCell(2, 1, "1\t2");
    saved.SetCell(1, 2, "x\r");
    saved.SetColumnValues(3, "7;8;9", ';');
    // Saving removes line breaks and tabs from cells and title, so each row stays one line: "a\nb"
    // loads as "ab", "1\t2" as "12", "x\r" as "x".
    saved.SaveToFile(Path("s.kan"), "");

    ParaTable loaded;
    MakeTable(loaded, 3);
    EXPECT_EQ(loaded.LoadGridFile(Path("s.kan"), "R7221", "\tKanal\tPuls\tZKonst"), "");
    EXPECT_EQ(loaded.Title, "KANALPARAMETER - R7221");
    EXPECT_EQ(loaded.RowAsLine(1, ';'), "CHN1;ab;12;7;0;0");
    EXPECT_EQ(loaded.RowAsLine(2, ';'), "CHN2;x;0;8;0;0");
    EXPECT_EQ(loaded.RowAsLine(3, ';'), "CHN3;0;0;9;0;0");
    // TableText leaves out the title: a header plus three rows gives four line ends and five tabs
    // on each line.
    EXPECT_EQ(saved.TableText().count("\r\n"), 4);
    EXPECT_EQ(saved.TableText().count('\t'), 4 * 5);
}

TEST_F(GridFile, RefusedFilesChangeNothing)
{
    Write("one.kan", "R7221 title only\r\n");
    Write("other.kan", "Kanalparameter - R7222 \r\nChannel\tKanal\r\nCHN1\tX\r\n");
    ParaTable t;
    MakeTable(t, 2);
    const QString before = t.TableText();
    // A file without a header line is refused as a whole.
    EXPECT_EQ(t.LoadGridFile(Path("one.kan"), "R7221 ", "Channel\tKanal"),
              "Inadmissible file structure");
    // The model in the message comes back upper-cased, and neither refusal alters the cells or the
    // title.
    EXPECT_EQ(t.LoadGridFile(Path("other.kan"), "r7221 ", "Channel\tKanal"),
              "Inadmissible for R7221 ");
    EXPECT_EQ(t.TableText(), before);
    EXPECT_EQ(t.Title, "Kanalparameter - R7221 - A1: ");
    // Unknown and blank models take any file.
    for (const char *model : {"unknown", "  ", ""}) {
        t.ZeroAll();
        EXPECT_EQ(t.LoadGridFile(Path("other.kan"), model, "Channel\tKanal"), "") << model;
        EXPECT_EQ(t.GetCell(1, 1), "X");
    }
}

TEST_F(GridFile, StarTitleFillsRowsByPositionUpToTheLastButOne)
{
    // A title starting with "*" takes any model and fills rows by line position with LF line ends;
    // the header line is skipped, surplus fields are dropped and missing fields keep the cell's
    // "0".
    Write("pos.kan", "* any model\nheader\nR1\t1\t2\nR2\t3\t4\t5\t6\t7\t8\t9\nR3\t5\nR4\n");
    ParaTable t;
    MakeTable(t, 3);
    EXPECT_EQ(t.LoadGridFile(Path("pos.kan"), "R7221 ", ""), "");
    EXPECT_EQ(t.Title, "* ANY MODEL");
    EXPECT_EQ(t.RowAsLine(1, ';'), "R1;1;2;0;0;0");
    EXPECT_EQ(t.RowAsLine(2, ';'), "R2;3;4;5;6;7");
    // Line i goes to row i - 1 while i is below the row count: the last row keeps its cells.
    EXPECT_EQ(t.RowAsLine(3, ';'), "CHN3;0;0;0;0;0");
    EXPECT_EQ(t.RowCount(), 4);
}

TEST_F(GridFile, StarColumnListTakesColumnsByPosition)
{
    // Whatever the header says, field k goes to column k, the title column too.
    Write("values.txt", "Werte - R7221 \r\nZeit\tP1\tP2\r\n01.02.2026 10:00\t1,5\t2\r\n"
                        "01.02.2026 10:15\t3\t4\t9\t9\t9\t9\t9\r\n01.02.2026 10:30\t5\r\n");
    ParaTable t;
    t.SetColumns({ColumnStyle("", ColText, 19), ColumnStyle("a", ColDecimal, 13),
                  ColumnStyle("b", ColDecimal, 13)}, "Werte");
    t.SetRowTitles({"", "", "", ""});
    // With "*" as the name list the title must still name the model, as the refusal for R7222
    // shows; surplus fields are dropped and row 3, with no third field, reads empty there.
    EXPECT_EQ(t.LoadGridFile(Path("values.txt"), "R7221 ", "*"), "");
    EXPECT_EQ(t.RowAsLine(1, ';'), "01.02.2026 10:00;1,5;2");
    EXPECT_EQ(t.RowAsLine(2, ';'), "01.02.2026 10:15;3;4");
    EXPECT_EQ(t.RowAsLine(3, ';'), "01.02.2026 10:30;5;");
    EXPECT_EQ(t.LoadGridFile(Path("values.txt"), "R7222 ", "*"), "Inadmissible for R7222 ");
}

TEST_F(GridFile, HeaderFieldsFindTheirColumns)
{
    // PULS is found inside "IMPULS"; the unknown field and the surplus line are dropped.
    Write("h.kan", "R7221\r\nChannel\tUnbekannt\tZKonst\tImpuls\r\n"
                   "A\tu1\t1.5\t4\r\nB\tu2\t2\x1a\t5\r\n"
                   "C\tu3\t3\t6\r\n");
    ParaTable t;
    MakeTable(t, 2);
    EXPECT_EQ(t.LoadGridFile(Path("h.kan"), "R7221", "Channel\tKanal\tImPuls\tZKonst"), "");
    // The control byte after "2" is dropped, and Kanal, absent from the file header, keeps "0".
    EXPECT_EQ(t.RowAsLine(1, ';'), "A;0;4;1.5;0;0");
    EXPECT_EQ(t.RowAsLine(2, ';'), "B;0;5;2;0;0");
}

TEST(ParaTable, SetColumnByName)
{
    ParaTable t;
    MakeTable(t, 2);
    const QStringList names = ParaTable::ColumnNames("Channel\tKanal\tPuls");
    // A name missing from the list, or only part of one like "Kan", finds no column.
    EXPECT_FALSE(t.SetColumnByName("ZKonst\t1\t2", names));
    EXPECT_FALSE(t.SetColumnByName("Kan\t1\t2", names));
    // The name is trimmed and compared without case; the values fill the column from row 1, the
    // grid grows from two to four data rows, the control character after "2" is dropped and no
    // defaults are set.
    EXPECT_TRUE(t.SetColumnByName(" puls \t1\t2\x0d\t3\t4", names));
    EXPECT_EQ(t.RowCount(), 5);
    EXPECT_EQ(Column(t, 2), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(t.Style(2).Defaults, "");
}

TEST(ParaTable, SetColumnByNameGrowsTheGridOnlySoFar)
{
    // A line of a file could ask for millions of rows; the grid stops far beyond any station's
    // table and drops the rest of the values.
    ParaTable t;
    MakeTable(t, 2);
    QStringList values{"Puls"};
    for (int i = 1; i <= 100000; ++i)
        values << QString::number(i);
    EXPECT_TRUE(t.SetColumnByName(values.join('\t'), ParaTable::ColumnNames("Channel\tKanal\tPuls")));
    // 4096 data rows plus the header row; the values past row 4096 are dropped.
    EXPECT_EQ(t.RowCount(), 4097);
    EXPECT_EQ(t.GetCell(2, 1), "1");
    EXPECT_EQ(t.GetCell(2, 4096), "4096");
}

TEST(ParaTable, ClipboardTextAndPaste)
{
    ParaTable t;
    MakeTable(t, 2);
    EXPECT_EQ(t.TableText(), "\tKanal\tPuls\tZKonst\tLonID\tLonType\r\nCHN1\t0\t0\t0\t0\t0\r\n"
                             "CHN2\t0\t0\t0\t0\t0\r\n");

    // Pasting starts at column 4, so the third field of each line falls past the last column and
    // is dropped.
    t.PasteText(t.ColCount() - 2, 1, "a\tb\tc\r\nd\te\tf\r\n");
    EXPECT_EQ(t.RowAsLine(1, ';'), "CHN1;0;0;0;a;b");
    EXPECT_EQ(t.RowAsLine(2, ';'), "CHN2;0;0;0;d;e");

    t.ZeroAll();
    t.PasteText(1, 2, "x\ny\x1a\nz");         // LF-only lines; the third row does not exist
    EXPECT_EQ(t.RowAsLine(2, ';'), "CHN2;x;0;0;0;0");
    // A lone CR separates lines as well, so "q" and "r" land in row 2 starting at column 2.
    t.PasteText(2, 1, "p\rq\x03\tr");
    EXPECT_EQ(t.RowAsLine(1, ';'), "CHN1;0;p;0;0;0");
    EXPECT_EQ(t.RowAsLine(2, ';'), "CHN2;x;q;r;0;0");
    // A negative start column pastes nothing.
    t.PasteText(-1, 1, "no");
    EXPECT_EQ(t.RowAsLine(1, ';'), "CHN1;0;p;0;0;0");
}
