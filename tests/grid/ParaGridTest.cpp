#include "ParaGrid.h"
#include "GridTestHelpers.h"
#include "PrintCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ParaGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.SetColumns({ColumnStyle("", ColText), ColumnStyle("LonID", ColIdentifier, 12),
                         ColumnStyle("Puls", ColNumber, 4),
                         ColumnStyle("Mode", ColList, 1, 10, "AUS;EIN;PROG"),
                         ColumnStyle("Type", ColReadOnly)},
                        "Test");
        grid.SetRowTitles({"", "R1", "R2", "R3"});
        grid.SetColumnValues(1, "000000000000;000000000000;000000000000", ';');
        for (int col = 2; col < grid.ColCount(); ++col)
            grid.SetColumnValues(col, "0;0;0", ';');
        grid.resize(600, 300);
        grid.show();
        grid.SetCurrentCell(1, 1);
    }

    // Opens the editor on the current cell and types text into it.
    QLineEdit *Type(const QString &text)
    {
        grid.edit(grid.currentIndex());
        QLineEdit *editor = OpenEditor();
        if (editor) {
            editor->selectAll();
            editor->del();
            QTest::keyClicks(editor, text);
        }
        return editor;
    }

    // Closed editors linger until the event loop deletes them.
    QLineEdit *OpenEditor() const
    {
        for (QLineEdit *editor : grid.findChildren<QLineEdit *>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    bool Editing() const { return OpenEditor() != nullptr; }
    // Return closes the editor from the event loop.
    bool EditorClosed() const { return QTest::qWaitFor([this] { return !Editing(); }); }

    TParaGrid grid;
};

int PdfPages(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

} // namespace

TEST_F(ParaGridTest, FixedCellsNeverBecomeCurrent)
{
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Left);
    grid.SetCurrentCell(0, 2);
    grid.SetCurrentCell(2, 0);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(1, 3)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(1, 2)) & Qt::ItemIsEditable);

    // A change of the row count keeps the current cell.
    grid.SetCurrentCell(2, 2);
    grid.SetRowCount(10);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.model()->rowCount(), 10);
}

TEST_F(ParaGridTest, RefusedIdentifierStaysAndIsCheckedAgain)
{
    QSignalSpy errors(&grid, &TParaGrid::OnError);
    QSignalSpy changes(&grid, &TParaGrid::OnChange);

    QLineEdit *editor = Type("xyz");
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "xyz");
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.GetCell(1, 1), "000000000000");
    // The grid stays, the change tracking has moved on to the cell asked for.
    EXPECT_EQ(grid.EditCol(), 2);
    EXPECT_EQ(grid.EditRow(), 1);

    // The same cell is checked again: typing the bad value once more is refused once more.
    Type("zz");
    grid.SetCurrentCell(2, 1);
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(grid.Col(), 1);

    Type("1a2b");
    grid.SetCurrentCell(2, 1);
    EXPECT_EQ(grid.Col(), 2);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changes.at(0).at(1).toInt(), 1);
    EXPECT_EQ(changes.at(0).at(2).toString(), "000000000000/000000001A2B");
}

TEST_F(ParaGridTest, SelectCellFiresBeforeTheMove)
{
    QStringList events;
    QObject::connect(&grid, &TParaGrid::OnSelectCell, [&](int col, int row) {
        events << QStringLiteral("select %1,%2 from %3,%4").arg(col).arg(row).arg(grid.Col()).arg(grid.Row());
    });
    QObject::connect(&grid, &TParaGrid::OnChange, [&](int col, int row, const QString &change) {
        events << QStringLiteral("change %1,%2 %3 at %4,%5").arg(col).arg(row).arg(change)
                      .arg(grid.Col()).arg(grid.Row());
    });
    grid.SetCurrentCell(2, 1);
    Type("7");
    QTest::keyClick(OpenEditor(), Qt::Key_Down);
    grid.SetCurrentCell(2, 2);      // no move, no event
    EXPECT_EQ(events, (QStringList{"select 2,1 from 1,1", "select 2,2 from 2,1",
                                   "change 2,1 0/7 at 2,1"}));
    EXPECT_EQ(grid.Row(), 2);
}

TEST_F(ParaGridTest, OpenEditorIsCommittedBeforeCommandsAndCounts)
{
    grid.SetCurrentCell(2, 2);
    Type("12");
    EXPECT_TRUE(Editing());
    EXPECT_EQ(grid.BuildCommands(2, "Puls## **", false).join('|'), "Puls 2=12");
    EXPECT_FALSE(Editing());

    QSignalSpy errors(&grid, &TParaGrid::OnError);
    grid.SetCurrentCell(1, 3);
    Type("bad id");
    EXPECT_EQ(grid.CountChanged(), 1);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(grid.BuildCommands(1, "LonID## **", false).join('|'), "");
}

static QStringList g_warnings;   // what Qt warns while a test step runs

TEST_F(ParaGridTest, EditorClosedByTheViewIsNotCommittedAgain)
{
    grid.SetCurrentCell(2, 1);
    Type("12");
    grid.SetCurrentCell(2, 2);                  // the view commits and closes the editor
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { g_warnings << text; });
    EXPECT_EQ(grid.BuildCommands(2, "Puls## **", false).join('|'), "Puls 1=12");
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
}

TEST_F(ParaGridTest, FixedRowsAndColumnsAreSettable)
{
    // Two title rows, as in a power table whose row 1 holds the relay names.
    grid.SetFixedRows(2);
    EXPECT_EQ(grid.Row(), 2);
    grid.SetCell(2, 1, "Relais");
    EXPECT_EQ(grid.GetCell(2, 1), "Relais");
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(1, 2)) & Qt::ItemIsEnabled);
    QTest::keyClick(&grid, Qt::Key_Up);
    grid.SetCurrentCell(2, 1);
    EXPECT_EQ(grid.Row(), 2);

    grid.SetFixedCols(3);
    EXPECT_EQ(grid.Col(), 3);
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Home, Qt::Key_PageUp, Qt::Key_Backtab}) {
        QTest::keyClick(&grid, key);
        QTest::keyClick(&grid, key, Qt::ControlModifier);
        EXPECT_GE(grid.Col(), 3) << key;
        EXPECT_GE(grid.Row(), 2) << key;
    }
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(2, 3)) & Qt::ItemIsEnabled);

    // A fixed cell is not checked when tracking leaves it.
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    grid.SetCurrentCell(1, 1);
    grid.SetFixedCols(2);
    grid.SetCell(1, 1, "no id");
    QSignalSpy errors(&grid, &TParaGrid::OnError);
    grid.SetCurrentCell(2, 2);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(grid.GetCell(1, 1), "no id");
}

TEST_F(ParaGridTest, EditingOffOpensNoEditorButChoicesStillStep)
{
    grid.SetCurrentCell(2, 1);
    Type("42");
    grid.SetEditing(false);
    EXPECT_FALSE(grid.Editing());
    EXPECT_FALSE(Editing());
    EXPECT_EQ(grid.GetCell(2, 1), "42");      // the open editor's text was kept

    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(&grid, Qt::Key_7);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(grid.GetCell(2, 1), "42");
    grid.SetCurrentCell(3, 1);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.GetCell(3, 1), "1");

    grid.SetEditing(true);
    grid.SetCurrentCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_TRUE(Editing());
}

// A window that switches typing off gets it back as the operator enters a typed column, by
// mouse or keyboard; a choice column switches it off again.
TEST_F(ParaGridTest, EnteringATypedColumnTurnsTypingBackOn)
{
    const auto centre = [this](int col, int row) { return grid.visualRect(grid.model()->index(row, col)).center(); };
    grid.SetCurrentCell(3, 1);
    grid.SetEditing(false);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(2, 2));
    ASSERT_EQ(grid.Col(), 2);
    EXPECT_TRUE(grid.Editing());
    QTest::keyClick(&grid, Qt::Key_4);
    QLineEdit *editor = OpenEditor();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(EditorClosed());
    EXPECT_EQ(grid.GetCell(2, 2), "42");

    // Into the choice column and back by the arrow keys: F2 edits only in the typed column.
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_FALSE(grid.Editing());
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_FALSE(Editing());
    QTest::keyClick(&grid, Qt::Key_Left);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(Editing());
    QTest::keyClick(OpenEditor(), Qt::Key_Escape);
    ASSERT_TRUE(EditorClosed());

    // A double-click into a typed cell of another row opens its editor.
    grid.SetCurrentCell(3, 1);
    grid.SetEditing(false);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(2, 3));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre(2, 3));
    EXPECT_TRUE(Editing());
}

TEST_F(ParaGridTest, OperatorDragsColumnBordersInTheTitleRow)
{
    grid.FitColumnWidths();
    const int fitted = grid.columnWidth(2);
    const int border = grid.columnViewportPosition(2) + fitted;
    const int titleY = grid.rowViewportPosition(0) + grid.rowHeight(0) / 2;
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(border - 1, titleY));
    QTest::mouseMove(grid.viewport(), QPoint(border + 29, titleY));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(border + 29, titleY));
    EXPECT_EQ(grid.columnWidth(2), fitted + 30);
    QTest::mouseMove(grid.viewport(), QPoint(border + 100, titleY));   // released: no sizing
    EXPECT_EQ(grid.columnWidth(2), fitted + 30);

    // Never narrower than a sliver; a border in a data row is no handle.
    const int wide = grid.columnViewportPosition(2) + grid.columnWidth(2);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(wide, titleY));
    QTest::mouseMove(grid.viewport(), QPoint(0, titleY));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(0, titleY));
    EXPECT_EQ(grid.columnWidth(2), 5);
    const int dataY = grid.rowViewportPosition(2) + grid.rowHeight(2) / 2;
    const int narrow = grid.columnViewportPosition(2) + 5;
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(narrow, dataY));
    QTest::mouseMove(grid.viewport(), QPoint(narrow + 50, dataY));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(narrow + 50, dataY));
    EXPECT_EQ(grid.columnWidth(2), 5);

    // The width the operator gave stays through fitting, a resize and a reply; new columns
    // forget it.
    grid.FitColumnWidths();
    EXPECT_EQ(grid.columnWidth(2), 5);
    grid.resize(700, 300);
    grid.SetColumnValues(2, "12345678;1;2", ';');
    EXPECT_TRUE(QTest::qWaitFor([this] { return grid.viewport()->width() > 600; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(2), 5);
    grid.SetColumns({ColumnStyle("", ColText), ColumnStyle("A", ColText), ColumnStyle("B", ColText)}, "T");
    EXPECT_EQ(grid.columnWidth(2), grid.ColumnWidths(grid.viewport()->width(), 1).at(2));
}

// Columns share the width by their units, but none is narrower than its caption or its cells in
// the grid's font, whatever that font; the grid fits them again when it is resized and after
// cells change.
TEST_F(ParaGridTest, ColumnsFitTheirTextsAtAnyFontAndSize)
{
    const auto textWidth = [this](int col) {
        int widest = 0;
        for (int row = 0; row < grid.RowCount(); ++row)
            widest = std::max(widest, grid.fontMetrics().horizontalAdvance(
                                          row > 0 && IsSteppedType(grid.Style(col).ParaColumnType) ? grid.DisplayText(col, row) : grid.GetCell(col, row)));
        return widest;
    };
    const auto fitsTexts = [&] {
        for (int col = 0; col < grid.ColCount(); ++col)
            if (grid.columnWidth(col) <= textWidth(col))
                return false;
        return true;
    };
    grid.SetColumnStyle(4, "Kesselleistung", ColumnStyle("Kesselleistung", ColReadOnly, 1, 1));
    for (const int points : {8, 16, 24}) {
        SCOPED_TRACE(points);
        grid.setFont(QFont(grid.font().family(), points));
        grid.FitColumnWidths();
        EXPECT_TRUE(fitsTexts());
    }

    // A reply fills a column with longer texts: it widens once the event loop runs.
    grid.SetColumnValues(1, "Umwaelzpumpe Nord;Pumpe;P", ';');
    EXPECT_TRUE(QTest::qWaitFor(fitsTexts));

    const auto shownWhole = [this] {
        int total = 0;
        for (int col = 0; col < grid.ColCount(); ++col)
            total += grid.columnWidth(col);
        return total <= grid.viewport()->width() && grid.horizontalScrollBar()->maximum() == 0;
    };
    // Wider, the columns whose texts fit take their share of the room, and the grid shows whole.
    grid.setFont(QFont(grid.font().family(), 8));
    grid.FitColumnWidths();
    const int narrow = grid.columnWidth(2);
    grid.resize(1400, 300);
    EXPECT_TRUE(QTest::qWaitFor([this, narrow] { return grid.viewport()->width() > 1300 && grid.columnWidth(2) > narrow; }));
    EXPECT_TRUE(shownWhole());
    EXPECT_TRUE(fitsTexts());

    // At the width it asks for the grid shows every column at its texts' width, at any font.
    for (const int points : {8, 16}) {
        SCOPED_TRACE(points);
        grid.setFont(QFont(grid.font().family(), points));
        grid.resize(grid.sizeHint().width(), 300);
        EXPECT_TRUE(QTest::qWaitFor(shownWhole));
        EXPECT_TRUE(fitsTexts());
    }
}

TEST_F(ParaGridTest, GridWithoutDataCells)
{
    grid.SetRowCount(1);
    EXPECT_FALSE(grid.currentIndex().isValid());
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_F2, Qt::Key_A})
        QTest::keyClick(&grid, key);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    grid.FitColumnWidths();
    EXPECT_EQ(grid.CountChanged(), 0);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);

    grid.SetColumns({ColumnStyle("Titel", ColText)}, "T");
    EXPECT_FALSE(grid.currentIndex().isValid());
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.RowAsLine(0, ';'), "Titel");
}

TEST_F(ParaGridTest, TheCellHoldsWhatTheEditorShows)
{
    // Popup commands read and write cells while the editor may still be open.
    grid.SetCurrentCell(2, 1);
    Type("42");
    EXPECT_EQ(grid.GetCell(2, 1), "42");
    // The cursor stays where the operator put it (the mask overwrites).
    QTest::keyClick(OpenEditor(), Qt::Key_Left);
    QTest::keyClicks(OpenEditor(), "2");
    EXPECT_EQ(grid.GetCell(2, 1), "42");
    grid.FillColumn(2, grid.GetCell(2, 1));
    grid.SetCurrentCell(2, 2);
    EXPECT_EQ(grid.ColumnAsLine(2, "", ';'), ";42;42;42");

    Type("7");
    grid.SetCell(2, 2, "99");                   // "Zelle einfügen"
    ASSERT_TRUE(OpenEditor());
    EXPECT_EQ(OpenEditor()->text(), "99");
    grid.SetCurrentCell(2, 3);
    EXPECT_EQ(grid.GetCell(2, 2), "99");

    // Escape gives the cell back the text it had when the editor opened.
    Type("5");
    QTest::keyClick(OpenEditor(), Qt::Key_Escape);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(grid.GetCell(2, 3), "42");

    // A new row count closes the editor; the entry stays in its cell and is checked on leaving.
    Type("8");
    grid.SetRowCount(6);
    EXPECT_EQ(grid.GetCell(2, 3), "8");
    QSignalSpy changes(&grid, &TParaGrid::OnChange);
    grid.SetCurrentCell(2, 5);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(2).toString(), "42/8");
}

TEST_F(ParaGridTest, KeysAndDoubleClicksStepChoiceCells)
{
    grid.SetCurrentCell(3, 1);
    const char *expected[] = {"1", "2", "0"};
    for (const char *value : expected) {
        QTest::keyClick(&grid, Qt::Key_Space);
        EXPECT_EQ(grid.GetCell(3, 1), value);
    }
    QTest::keyClick(&grid, Qt::Key_A);
    EXPECT_EQ(grid.GetCell(3, 1), "2");
    QTest::keyClick(&grid, Qt::Key_7);
    EXPECT_EQ(grid.GetCell(3, 1), "1");
    EXPECT_FALSE(Editing());

    const QPoint centre = grid.visualRect(grid.currentIndex()).center();
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(grid.GetCell(3, 1), "2");

    grid.SetCurrentCell(4, 1);
    QTest::keyClick(&grid, Qt::Key_Space);
    QTest::keyClick(&grid, Qt::Key_X);
    EXPECT_EQ(grid.GetCell(4, 1), "0");
    EXPECT_FALSE(Editing());
}

TEST_F(ParaGridTest, ClipboardCopyAndPaste)
{
    grid.SetCell(2, 1, "7");
    grid.CopyTableToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), grid.TableText());

    QApplication::clipboard()->setText("5\n6\x1a\n");
    grid.PasteBlock(2, 2);
    EXPECT_EQ(grid.GetCell(2, 2), "5");
    EXPECT_EQ(grid.GetCell(2, 3), "6");
    EXPECT_EQ(grid.BuildCommands(2, "Puls## **", false).join('|'), "Puls 1=7|Puls 2=5|Puls 3=6");
}

TEST_F(ParaGridTest, PrintsToPdf)
{
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);

    printer.setOutputFileName(dir.filePath("short.pdf"));
    grid.Print({"Header line"}, 10, printer);
    EXPECT_EQ(PdfPages(dir.filePath("short.pdf")), 1);

    // Enough rows for several pages.
    grid.SetRowCount(300);
    printer.setOutputFileName(dir.filePath("long.pdf"));
    grid.Print({}, 10, printer);
    EXPECT_GT(PdfPages(dir.filePath("long.pdf")), 3);

    // Columns wider than the page still advance block by block.
    grid.SetRowCount(4);
    TParaTabStyle wide = ColumnStyle("Wide", ColText, 500);
    grid.SetColumnStyle(1, "Wide", wide);
    grid.SetColumnStyle(2, "Wide", wide);
    printer.setOutputFileName(dir.filePath("wide.pdf"));
    grid.Print({}, 10, printer);
    EXPECT_EQ(PdfPages(dir.filePath("wide.pdf")), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A choice cell prints the choice it shows; a page head longer than the page is wide goes on in
// the next line, inside the printable area.
TEST_F(ParaGridTest, PrintsWhatTheGridShowsWithinThePage)
{
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("shown.pdf"));
    grid.SetCell(3, 2, "2");
    grid.Title = "Relais - R7222  - A1:  - 16.12.2026 02:00 - " + QString("Zentrale ").repeated(6);
    grid.Print({}, 10, printer);
    const std::vector<PdfWord> words = PdfWords(dir.filePath("shown.pdf"));
    const QString text = PdfPageTexts(words).join(' ');
    EXPECT_TRUE(text.contains("R1 000000000000 0 AUS ")) << text.toStdString();
    EXPECT_TRUE(text.contains("R2 000000000000 0 PROG ")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString("Zentrale ").repeated(6))) << text.toStdString();
    EXPECT_EQ(PrintFaults(words, printer.pageLayout().paintRect(QPageLayout::Point)), QStringList());
}

namespace {

// Columns of every typed kind: text, decimal, time, number, identifier.
class TypedCellsTest : public ParaGridTest
{
protected:
    void SetUp() override
    {
        grid.SetColumns({ColumnStyle("", ColText), ColumnStyle("Name", ColText, 8),
                         ColumnStyle("Wert", ColDecimal, 6), ColumnStyle("Zeit", ColTime, 5),
                         ColumnStyle("Puls", ColNumber, 4), ColumnStyle("LonID", ColIdentifier, 12)},
                        "Typed");
        grid.SetRowTitles({"", "R1", "R2", "R3"});
        grid.SetColumnValues(1, "Kessel 2;ab  ;Lange Namen", ';');
        grid.SetColumnValues(2, "3.5;-12.25;0", ';');
        grid.SetColumnValues(3, "07:05;23:59;00:00", ';');
        grid.SetColumnValues(4, "12;-5;123456", ';');
        grid.SetColumnValues(5, "000000001A2B;FFFFFFFFFFFF;000000000000", ';');
        grid.resize(700, 300);
        grid.show();
        grid.SetCurrentCell(1, 1);
    }

    // Leaves the current cell by a key in the editor or by a click on another cell.
    void LeaveBy(const QString &how)
    {
        QLineEdit *editor = OpenEditor();
        ASSERT_TRUE(editor);
        if (how == "Return") {
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_TRUE(EditorClosed());
            grid.SetCurrentCell(grid.Col(), grid.Row() % 3 + 1);
        } else if (how == "Tab") {
            QTest::keyClick(editor, Qt::Key_Tab);
        } else if (how == "Down") {
            QTest::keyClick(editor, Qt::Key_Down);
        } else {
            const QModelIndex other = grid.model()->index(3, 1);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(other).center());
        }
    }
};

} // namespace

TEST_F(TypedCellsTest, OpeningAndLeavingAnEditorChangesNothing)
{
    QSignalSpy changes(&grid, &TParaGrid::OnChange);
    for (int col = 1; col < grid.ColCount(); ++col) {
        for (int row = 1; row < grid.RowCount(); ++row) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(col).arg(row).toStdString());
            const QString held = grid.GetCell(col, row);
            grid.SetCurrentCell(col, row);
            QTest::keyClick(&grid, Qt::Key_F2);
            ASSERT_TRUE(Editing());
            QTest::keyClick(OpenEditor(), Qt::Key_Return);
            ASSERT_TRUE(EditorClosed());
            QCoreApplication::processEvents();    // the view's timers of the closed editor
            EXPECT_EQ(grid.GetCell(col, row), held);
            const QPoint centre = grid.visualRect(grid.currentIndex()).center();
            // A double click brings a second press before the double-click event.
            QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre);
            EXPECT_TRUE(Editing());
            grid.SetCurrentCell(col % 5 + 1, row);
            EXPECT_EQ(grid.GetCell(col, row), held);
        }
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(grid.CountChanged(), 0);
}

TEST_F(TypedCellsTest, BlanksTypedIntoTextCellsAreKept)
{
    for (const QString how : {"Return", "Tab", "Down", "click"}) {
        SCOPED_TRACE(how.toStdString());
        grid.SetCurrentCell(1, 1);
        Type("AB CD");
        LeaveBy(how);
        EXPECT_EQ(grid.GetCell(1, 1), "AB CD");
        grid.SetCurrentCell(1, 2);
        Type(" x  y");
        LeaveBy(how);
        EXPECT_EQ(grid.GetCell(1, 2), " x  y");
        grid.RestoreDefaults();
    }
}

TEST_F(TypedCellsTest, ShortTimesAreCompletedWhicheverWayTheCellIsLeft)
{
    struct Case { const char *typed; const char *kept; };
    // An impossible time is replaced by midnight, as a number that does not read by 0.
    const Case cases[] = {{"7:5", "07:05"}, {"7:05", "07:05"}, {"0705", "07:05"}, {"23:59", "23:59"},
                          {"25:00", "00:00"}, {"12:60", "00:00"}};
    for (const QString how : {"Return", "Tab", "Down", "click"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE((how + " " + c.typed).toStdString());
            grid.SetCurrentCell(3, 1);
            Type(c.typed);
            LeaveBy(how);
            EXPECT_EQ(grid.GetCell(3, 1), c.kept);
            EXPECT_NE(grid.currentIndex(), grid.model()->index(1, 3));
        }
    }
}

// A choice cell shows its text on the line of the typed cells beside it.
TEST_F(ParaGridTest, ChoiceTextsStandOnTheLineOfTheOtherCells)
{
    grid.SetCurrentCell(1, 1);
    const QImage image = grid.viewport()->grab().toImage();
    // The rows of dark pixels inside a cell: its text.
    const auto textRows = [&](int col, int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, col)).adjusted(2, 2, -2, -2);
        int top = -1, bottom = -1;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        }
        return std::pair(top, bottom);
    };
    ASSERT_EQ(grid.DisplayText(3, 2), "AUS");
    const auto [numberTop, numberBottom] = textRows(2, 2);
    const auto [choiceTop, choiceBottom] = textRows(3, 2);
    ASSERT_GE(numberTop, 0);
    ASSERT_GE(choiceTop, 0);
    EXPECT_LE(std::abs((numberTop + numberBottom) - (choiceTop + choiceBottom)), 2)
        << numberTop << ".." << numberBottom << " and " << choiceTop << ".." << choiceBottom;
}
