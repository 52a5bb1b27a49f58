// Random and mutated grid files, whole-column lines and clipboard texts: nothing escapes, the
// grid keeps its shape, no control character reaches a cell or a command, and a loaded grid
// saved again reads back the same. Random keys, clicks and table changes on the widget: the
// current cell is always a data cell and the view shows the table's shape.

#include "ParaGrid.h"
#include "GridTestHelpers.h"

#include "RandomInput.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Names = "CHANNEL\tKANAL\tPULS\tZKONST\tLONID\tLONTYPE";

// Builds the shape every check here expects: six columns and five rows, the first row title empty
// and four channel rows after it. Each column from 1 on gets four zeros, as many values as there
// are channel rows; column 0 is left as it is.
void MakeTable(ParaTable &t)
{
    t.SetColumns({ColumnStyle("", ColText, 7), ColumnStyle("Kanal", ColFree),
                  ColumnStyle("Puls", ColNumber, 4), ColumnStyle("ZKonst", ColDecimal, 10),
                  ColumnStyle("LonID", ColIdentifier, 14), ColumnStyle("LonType", ColReadOnly)},
                 "Kanalparameter - R7221 - A1: ");
    t.SetRowTitles({"", "CHN1", "CHN2", "CHN3", "CHN4"});
    for (int col = 1; col < t.ColCount(); ++col)
        t.SetColumnValues(col, "0;0;0;0", ';');
}

// Any code unit below 0x20 counts, so tab, CR, LF and the \x1a and \x03 bytes mixed into the
// random inputs all fail a cell; 0x7f and everything above pass.
bool HasControlChar(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

void ExpectClean(const ParaTable &t, int rows)
{
    // A row list is numbers, ranges written with "..", and "+" between parts: "1..3+5" matches,
    // while "1+", "..3" and "" don't.
    static const QRegularExpression rowList(QStringLiteral("^[0-9]+(\\.\\.[0-9]+)?(\\+[0-9]+(\\.\\.[0-9]+)?)*$"));
    ASSERT_EQ(t.ColCount(), 6);
    ASSERT_EQ(t.RowCount(), rows);
    for (int row = 0; row < t.RowCount(); ++row)
        for (int col = 0; col < t.ColCount(); ++col)
            EXPECT_FALSE(HasControlChar(t.GetCell(col, row))) << col << " " << row;
    // BuildCommands is called through a non-const reference, so the const table is cast for it.
    ParaTable &table = const_cast<ParaTable &>(t);
    for (int col = 1; col < t.ColCount(); ++col) {
        // Each command must read "K <rows>=<value>": "K " first, '=' after the row list, a value
        // that is not empty, and no control character anywhere, as in "K 1..4=0".
        for (const QString &line : table.BuildCommands(col, "K## **", true)) {
            const qsizetype eq = line.indexOf('=');
            EXPECT_TRUE(line.startsWith("K ") && eq > 2) << line.toStdString();
            EXPECT_TRUE(rowList.match(line.mid(2, eq - 2)).hasMatch()) << line.toStdString();
            EXPECT_FALSE(line.mid(eq + 1).isEmpty() || HasControlChar(line)) << line.toStdString();
        }
    }
}

TEST(GridInputRobustness, AnyGridFileLoadsOrIsRefusedWhole)
{
    QTemporaryDir dir(ScratchFolderTemplate());
    const QString saved = dir.filePath("saved.kan");
    ParaTable sample;
    MakeTable(sample);
    // The sample that gets saved holds a non-ASCII letter, a decimal comma, a blank and an empty
    // field, so the first seed already carries these into the mutations.
    sample.SetColumnValues(1, "Zähler;3,5;a b;", ';');
    sample.SaveToFile(saved, Names);
    QFile savedFile(saved);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    // Four seeds: a file this table saved itself, a '*' file with a header line, a file starting
    // with the model and swapped names, and a single line.
    const std::vector<QByteArray> samples = {
        savedFile.readAll(), "* any\r\nheader\r\nR1\t1\t2\r\nR2\t3\r\n", "R7221\nPULS\tKANAL\n1\t2\n",
        "only one line\r\n"};

    RandomInput random(1578);
    for (int i = 0; i < 2000; ++i) {
        const QByteArray bytes = random.Next(samples, 300, "\t\r\n*R7221 KANALPULS;,.0\x1a\x03\xe4");
        // New files each time: truncating or replacing one makes the file system write it out.
        const QString path = dir.filePath(QStringLiteral("random%1.kan").arg(i));
        const QString again = dir.filePath(QStringLiteral("again%1.kan").arg(i));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // The input is percent-encoded so that a failure prints its control and high bytes
        // readably.
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        ParaTable t;
        MakeTable(t);
        const QString before = t.TableText();
        QString refused;
        // Odd inputs load for the model "R7221 " and even ones for no model, so the model refusal
        // can occur only on odd inputs.
        ASSERT_NO_THROW(refused = t.LoadGridFile(path, i % 2 ? "R7221 " : "", Names));
        if (!refused.isEmpty()) {
            // Only these two refusal texts are accepted, and a refused load must leave both the
            // cells and the title as they were.
            EXPECT_TRUE(refused == "Inadmissible file structure" || refused == "Inadmissible for R7221 ")
                << refused.toStdString();
            EXPECT_EQ(t.TableText(), before);
            EXPECT_EQ(t.Title, "Kanalparameter - R7221 - A1: ");
        }
        // The shape and cleanliness checks run whether the file loaded or was refused.
        ExpectClean(t, 5);

        // Saved and read back by the same window, the grid is the same (positional files trim
        // their fields, so they are read back differently). Saves are synced to disk,
        // so every fourth input is enough.
        if (refused.isEmpty() && !t.Title.contains('*') && i % 4 == 0) {
            ASSERT_NO_THROW(t.SaveToFile(again, Names));
            ParaTable back;
            MakeTable(back);
            // The read-back uses no model, so it cannot be refused for a model.
            ASSERT_EQ(back.LoadGridFile(again, "", Names), "");
            EXPECT_EQ(back.TableText(), t.TableText());
        }
        // Stopping at the first failure keeps the trace on the input that caused it.
        if (HasFailure())
            return;
    }
}

TEST(GridInputRobustness, ColumnLinesAndPastedTextStayInTheGrid)
{
    RandomInput random(1598);
    const std::vector<QByteArray> samples = {"PULS\t1\t2\t3", " kanal \tx\ty", "a\tb\tc\r\nd\te\r\n",
                                             "1\n2\n3\n4\n5\n6"};
    for (int i = 0; i < 3000; ++i) {
        const QString text = random.Text(random.Next(samples, 60, "\t\r\nPULSKANAL \x1a\x03,0"));
        SCOPED_TRACE(text.toStdString());
        ParaTable t;
        MakeTable(t);
        bool known = false;
        ASSERT_NO_THROW(known = t.SetColumnByName(text, ParaTable::ColumnNames(Names)));
        // A known column line may add rows, one per field: "PULS\t1\t2\t3" has three tabs, so 4
        // fields and max(5, 4) = 5 rows; six tabs give 7 rows. An unknown name leaves the five
        // rows.
        const int rows = std::max(5, int(text.count('\t')) + 1);
        ASSERT_EQ(t.RowCount(), known ? rows : 5);
        ExpectClean(t, t.RowCount());

        ParaTable pasted;
        MakeTable(pasted);
        // The paste position runs from -1 to 7 columns and -1 to 6 rows, past both edges of the 6
        // by 5 table on purpose, and the paste must still leave five rows.
        ASSERT_NO_THROW(pasted.PasteText(random.Number(-1, 7), random.Number(-1, 6), text));
        ExpectClean(pasted, 5);
        if (HasFailure())
            return;
    }
}

TEST(GridInputRobustness, RandomKeysClicksAndTableChangesKeepTheGridWhole)
{
    TParaGrid grid;
    grid.SetColumns({ColumnStyle("", ColText), ColumnStyle("Name", ColText, 8),
                     ColumnStyle("Wert", ColDecimal, 6), ColumnStyle("Zeit", ColTime, 5),
                     ColumnStyle("Puls", ColNumber, 4), ColumnStyle("LonID", ColIdentifier, 12),
                     ColumnStyle("Mode", ColList, 1, 10, "A;B;C"), ColumnStyle("Typ", ColReadOnly)},
                    "Robust");
    grid.SetRowTitles({"", "1", "2", "3", "4", "5"});
    grid.resize(500, 200);
    grid.show();
    // Counts the grid's error signals; the end of the test expects at least one.
    int errors = 0;
    QObject::connect(&grid, &TParaGrid::OnError, [&errors] { ++errors; });

    const Qt::Key keys[] = {Qt::Key_A, Qt::Key_1, Qt::Key_7, Qt::Key_Colon, Qt::Key_Space,
                            Qt::Key_Period, Qt::Key_Comma, Qt::Key_Tab, Qt::Key_Backtab,
                            Qt::Key_Return, Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left,
                            Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_F2,
                            Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_X};
    RandomInput random(1723);
    for (int i = 0; i < 3000; ++i) {
        // Keys go to the visible line editor when a cell is being edited, otherwise to the grid
        // itself.
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : grid.findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        const QPoint point(random.Number(0, grid.viewport()->width()),
                           random.Number(0, grid.viewport()->height()));
        // The column is drawn from 1 up, so column 0 is never the target of the value and command
        // actions.
        const int col = random.Number(1, grid.ColCount() - 1);
        // Out of 30 values, 0 to 17 press a key, 18 to 20 click, and each value from 21 to 29
        // picks one table or view change.
        const int action = random.Number(0, 29);
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(i).arg(action).toStdString());
        ASSERT_NO_THROW({
            if (action < 18) {
                QTest::keyClick(editor ? static_cast<QWidget *>(editor) : &grid,
                                keys[random.Number(0, std::size(keys) - 1)],
                                random.Number(0, 5) == 0 ? Qt::ControlModifier : Qt::NoModifier);
            } else if (action < 21) {
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, point);
            } else if (action == 21) {
                QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, point);
                QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, point);
            } else if (action == 22) {
                QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, point);
                QTest::mouseMove(grid.viewport(), point + QPoint(random.Number(-40, 40), 0));
                QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, point);
            } else if (action == 23) {
                // A count of 0 is allowed here, yet the check after each step wants at least one
                // row.
                grid.SetRowCount(random.Number(0, 9));
            } else if (action == 24) {
                if (random.Number(0, 1))
                    grid.SetFixedRows(random.Number(0, 3));
                else
                    grid.SetFixedCols(random.Number(0, 3));
            } else if (action == 25) {
                grid.SetEditing(random.Number(0, 3) != 0);
            } else if (action == 26) {
                grid.SetColumnValues(col, "a b;1,5;7:5;;x", ';');
            } else if (action == 27) {
                if (random.Number(0, 1))
                    grid.InsertRow(random.Number(0, grid.RowCount()), random.Number(0, 1) ? "" : "N;1");
                else
                    grid.RemoveRow(random.Number(0, grid.RowCount()));
            } else if (action == 28) {
                grid.CountChanged();
                grid.BuildCommands(col, "K## **", false);
            } else {
                grid.FitColumnWidths();
                // The row may be RowCount, one past the last row, to test the edge.
                grid.SetCurrentCell(col, random.Number(0, grid.RowCount()));
            }
            QCoreApplication::processEvents();
        });
        const QModelIndex current = grid.currentIndex();
        // After any action the current index is either invalid or lies on a data cell.
        ASSERT_TRUE(!current.isValid() || grid.IsDataCell(current.column(), current.row()));
        ASSERT_EQ(grid.model()->rowCount(), grid.RowCount());
        ASSERT_EQ(grid.model()->columnCount(), grid.ColCount());
        // None of the actions may change the eight columns set above.
        ASSERT_EQ(grid.ColCount(), 8);
        ASSERT_GE(grid.RowCount(), 1);
    }
    EXPECT_GT(errors, 0);       // the identifier column did refuse entries
}

} // namespace
