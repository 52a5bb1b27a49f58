/*
 * Checks that a grid with one or two fixed rows and columns keeps those cells in place on screen
 * while the data cells scroll beneath them. The fixture fills a table far larger than its window,
 * gives every column the same width and records the pixel size of the fixed strips. Tests compare
 * the view's own drawing of the table (Table) with the window's pixels (Screen); where they
 * differ, the fixed cells are shown over the scrolled data. Other tests check clicks, caption
 * border drags and arrow keys near the fixed cells.
 */
#include "ParaGrid.h"
#include "GridTestHelpers.h"

#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Rows and Cols include the title row and title column.
constexpr int Rows = 65;
constexpr int Cols = 14;
constexpr int Width = 70;

// A channel-sized grid in a window far smaller than the table, with one or two fixed rows and
// columns.
class ScrolledGridTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Column 0 holds the row titles K1..K64; every other cell holds row*100+col, so cell 5 of
        // row 3 holds 305, and no two cells look alike.
        std::vector<TParaTabStyle> styles{ColumnStyle("", ColText)};
        for (int col = 1; col < Cols; ++col)
            styles.push_back(ColumnStyle(QStringLiteral("Spalte %1").arg(col), ColNumber, 4));
        grid.SetColumns(styles, "Kanal");
        grid.SetRowCount(Rows);
        for (int row = 1; row < Rows; ++row)
            for (int col = 0; col < Cols; ++col)
                grid.SetCell(col, row, col == 0 ? QStringLiteral("K%1").arg(row)
                                                : QString::number(row * 100 + col));
        // The fixed count is set before the window is shown.
        grid.SetFixedRows(Fixed());
        grid.SetFixedCols(Fixed());
        grid.resize(400, 250);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // fixedWidth below is only right because every column gets this same width: two fixed
        // columns give 2*70 = 140 pixels.
        for (int col = 0; col < Cols; ++col)
            grid.setColumnWidth(col, Width);
        // This assumes each fixed row is as high as row 0.
        fixedHeight = Fixed() * grid.rowHeight(0);
        fixedWidth = Fixed() * Width;
        // Without enough scroll range, the tests below would not move the data under the fixed
        // cells.
        ASSERT_GT(grid.verticalScrollBar()->maximum(), 20);
        ASSERT_GT(grid.horizontalScrollBar()->maximum(), 3);
    }

    int Fixed() const { return GetParam(); }

    QRect Area() const { return grid.viewport()->geometry(); }
    QRect TopStrip() const { return QRect(0, 0, Area().width(), fixedHeight); }
    QRect LeftStrip() const { return QRect(0, fixedHeight, fixedWidth, Area().height() - fixedHeight); }

    // What the window on the screen shows, in viewport coordinates.
    QImage Screen(const QRect &part)
    {
        // grabWindow takes window coordinates, so the viewport-relative rectangle is shifted by
        // the viewport's position.
        const QRect r = part.translated(Area().topLeft());
        return grid.screen()->grabWindow(grid.winId(), r.x(), r.y(), r.width(), r.height())
            .toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Waits until the screen shows the data cells as they are scrolled now.
    bool DataShown()
    {
        const QRect data(fixedWidth, fixedHeight, Area().width() - fixedWidth, Area().height() - fixedHeight);
        const QImage image = Table(data);
        // The window repaints later than the view, so this polls until the captured pixels match
        // the view's own drawing.
        return QTest::qWaitFor([&] { return Screen(data) == image; });
    }
    // The table as the view itself draws it, without what stays fixed over it.
    QImage Table(const QRect &part)
    {
        return grid.viewport()->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
    }

    TParaGrid grid;
    int fixedHeight = 0;
    int fixedWidth = 0;
};

} // namespace

TEST_P(ScrolledGridTest, FixedRowsAndColumnsStayWhileTheDataScroll)
{
    // Unscrolled, the fixed cells look exactly as the table draws them.
    const QImage top = Table(TopStrip());
    const QImage left = Table(LeftStrip());
    ASSERT_TRUE(DataShown());
    EXPECT_EQ(Screen(grid.viewport()->rect()), Table(grid.viewport()->rect()));

    // An editor open in a row about to go beneath the fixed rows stays hidden there.
    const int down = 30;
    // The first data column after the fixed ones, in a row that scrolling moves toward the fixed
    // rows.
    grid.SetCurrentCell(Fixed() + 1, down);
    grid.edit(grid.currentIndex());
    ASSERT_TRUE(grid.findChild<QLineEdit *>());

    grid.verticalScrollBar()->setValue(down);
    // The view itself now draws scrolled data into the top strip, while the screen must still show
    // the unscrolled captions.
    EXPECT_NE(Table(TopStrip()), top);     // the data did scroll beneath
    ASSERT_TRUE(DataShown());
    EXPECT_EQ(Screen(TopStrip()), top);
    const QImage leftScrolled = Table(LeftStrip());
    EXPECT_NE(leftScrolled, left);

    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    EXPECT_NE(Table(LeftStrip()), leftScrolled);
    ASSERT_TRUE(DataShown());
    EXPECT_EQ(Screen(LeftStrip()), leftScrolled);
    const QRect corner(0, 0, fixedWidth, fixedHeight);
    // The corner is fixed both ways, so after scrolling down and right it still matches the
    // unscrolled drawing.
    EXPECT_EQ(Screen(corner), top.copy(corner));

    // The captions scrolled along sideways, the row titles downwards.
    const int lastCol = Cols - 1;
    // Two pixels above the bottom of the fixed rows lies the last fixed row, Fixed()-1, which the
    // hit test must report in the last column.
    const QPoint caption(grid.visualRect(grid.model()->index(0, lastCol)).center().x(), fixedHeight - 2);
    EXPECT_GT(caption.x(), fixedWidth);
    EXPECT_EQ(grid.indexAt(caption), grid.model()->index(Fixed() - 1, lastCol));
    EXPECT_EQ(grid.GetCell(lastCol, 0), QStringLiteral("Spalte %1").arg(lastCol));
    const QPoint title(fixedWidth - 2, fixedHeight + 2);
    EXPECT_EQ(grid.indexAt(title).column(), Fixed() - 1);
    // Rows up to 30 are scrolled away beneath the fixed rows, so the title shown just below them
    // belongs to a later row.
    EXPECT_GT(grid.indexAt(title).row(), down);
}

TEST_P(ScrolledGridTest, ClicksOnFixedCellsMakeNoCellCurrent)
{
    grid.verticalScrollBar()->setValue(20);
    grid.horizontalScrollBar()->setValue(4);
    grid.SetCurrentCell(Fixed() + 5, 30);
    const QModelIndex current = grid.currentIndex();
    QSignalSpy selects(&grid, &TParaGrid::OnSelectCell);

    // One point in the fixed rows above a data column, one in the fixed columns, one in the
    // corner.
    for (const QPoint pos : {QPoint(fixedWidth + Width + 5, 3), QPoint(3, fixedHeight + 30),
                             QPoint(fixedWidth - 10, fixedHeight - 5)}) {
        const QModelIndex hit = grid.indexAt(pos);
        EXPECT_FALSE(grid.IsDataCell(hit.column(), hit.row())) << pos.x() << ',' << pos.y();
        // A fixed cell's reported rectangle must lead back to the same cell.
        EXPECT_EQ(grid.indexAt(grid.visualRect(hit).center()), hit);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, pos);
        EXPECT_EQ(grid.currentIndex(), current);
    }
    EXPECT_EQ(selects.count(), 0);

    // Just clear of them, a click takes the data cell drawn there.
    const QPoint clear(fixedWidth + 2, fixedHeight + 2);
    const QModelIndex cell = grid.indexAt(clear);
    EXPECT_TRUE(grid.IsDataCell(cell.column(), cell.row()));
    EXPECT_TRUE(grid.visualRect(cell).contains(clear));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, clear);
    EXPECT_EQ(grid.currentIndex(), cell);
}

TEST_P(ScrolledGridTest, CaptionBordersStayHandlesWhenScrolledDown)
{
    grid.verticalScrollBar()->setValue(20);
    const int col = Fixed() + 1;
    // The right border of the column, hit inside the last fixed row.
    const int border = grid.visualRect(grid.model()->index(0, col)).left() + Width;
    const int y = fixedHeight - 3;
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(border, y));
    QTest::mouseMove(grid.viewport(), QPoint(border + 20, y));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(border + 20, y));
    EXPECT_EQ(grid.columnWidth(col), Width + 20);
}

TEST_P(ScrolledGridTest, KeysUpToTheFirstDataCellBringItOutFromUnderTheFixedCells)
{
    grid.SetCurrentCell(Cols - 1, Rows - 1);
    // Bounded by Rows, so a key that no longer moves cannot loop forever.
    for (int i = 0; i < Rows && grid.Row() > Fixed(); ++i)
        QTest::keyClick(&grid, Qt::Key_Up);
    for (int i = 0; i < Cols && grid.Col() > Fixed(); ++i)
        QTest::keyClick(&grid, Qt::Key_Left);
    ASSERT_EQ(grid.Row(), Fixed());
    ASSERT_EQ(grid.Col(), Fixed());
    const QRect cell = grid.visualRect(grid.currentIndex());
    EXPECT_GE(cell.top(), fixedHeight);
    EXPECT_GE(cell.left(), fixedWidth);
    EXPECT_EQ(grid.indexAt(cell.center()), grid.currentIndex());

    // Down again from a scrolled position: the row below the fixed rows is the one shown.
    grid.verticalScrollBar()->setValue(10);
    grid.SetCurrentCell(Fixed(), 11);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.Row(), 10);
    EXPECT_EQ(grid.indexAt(grid.visualRect(grid.currentIndex()).center()), grid.currentIndex());
}

// Each test runs with Fixed() equal to 1 and to 2.
INSTANTIATE_TEST_SUITE_P(FixedRowsAndCols, ScrolledGridTest, ::testing::Values(1, 2));
