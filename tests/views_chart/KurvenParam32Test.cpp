/*
 * Tests TKurvenParam32, a curve settings grid with one caption row and one row per curve, whose
 * cells hold name, flags, range, reference, colour and style as text. The CurveGrid fixture uses a
 * German locale, so numbers appear with a decimal comma. Type sends the first key to the viewport
 * to open an editor and the remaining keys to that editor, and DoubleClick sends a click before
 * the double-click. The tests cover the free function SteppedCellText, record conversion both
 * ways, row handling, checks made when a cell is left, the signals sent on keys and clicks, the
 * painted cells, and a chart redrawn from the grid's OnChange.
 */
#include "ChartTestHelpers.h"
#include "ClientTexts.h"
#include "KurvenParam32.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CurveGrid : public ::testing::Test
{
protected:
    // The German locale makes 1.5 appear as "1,5" and lets the tests check how typed points and
    // commas are read.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // The default locale is reset so later tests do not inherit German number formats.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Typing into the current cell: the first key opens the editor, which takes the others.
    void Type(const QString &text)
    {
        // Editors closed earlier are only deleted by deferred-delete events; flushing them first
        // means findChild below finds the editor just opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // closed editors
        QTest::keyClicks(grid.viewport(), text.left(1));
        QLineEdit *editor = grid.findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text.mid(1));
    }
    QRect CellRect(int col, int row) { return grid.visualRect(grid.model()->index(row, col)); }
    // As the operator's double-click comes: a click, then the double-click.
    void DoubleClick(int col, int row)
    {
        // The single click comes first because that is how a real double-click reaches the widget.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellRect(col, row).center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, CellRect(col, row).center());
    }

    TKurvenParam32 grid;
};

} // namespace

TEST(CurveGridSteps, ColourAndStyleKeys)
{
    struct Case
    {
        const char *text;
        bool blank;
        int count;
        const char *result;
    };
    // Blank true steps up and false steps down, wrapping modulo the count: 13 up of 14 gives 0, 0
    // down of 14 gives 13, -3 up gives -2, which wraps to 12, and 20 down of 17 gives 19, which
    // wraps to 2; a non-number such as "x" counts as 0 and steps to 1.
    const Case cases[] = {
        {"13", true, 14, "0"}, {"0", false, 14, "13"}, {"5", true, 14, "6"},   {"0", false, 17, "16"},
        {"16", true, 17, "0"}, {"x", true, 14, "1"},   {"-3", true, 14, "12"}, {"20", false, 17, "2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SteppedCellText(QString::fromLatin1(c.text), c.blank, c.count), QString::fromLatin1(c.result))
            << c.text << " " << c.blank;
}

TEST_F(CurveGrid, StateAfterCreation)
{
    EXPECT_EQ(grid.ColCount(), 10);
    // A new grid has the caption row and one curve row.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), QStringLiteral("Name"));
    EXPECT_EQ(grid.Cell(9, 0), QStringLiteral("Stil"));
    EXPECT_EQ(grid.Cell(0, 1), QStringLiteral("KAN1"));
    EXPECT_EQ(grid.Cell(5, 1), QStringLiteral("0"));
    // The current cell starts on column 2 of the first curve row.
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.toolTip(), HintText(KurveTextId::ParamDesignHint));
    grid.SetLanguage(laIta);
    EXPECT_EQ(grid.toolTip(), QStringLiteral("Cambia la rappresentazione della curva (scala, colore, ecc.)"));
    grid.SetLanguage(laPor);
    // This language shows the English text.
    EXPECT_EQ(grid.toolTip(), QStringLiteral("Changes the curve display (scaling, color etc.)"));
    grid.AdjustColumns();
    EXPECT_EQ(grid.Cell(6, 0), QStringLiteral("Reference value"));
    // The fixed cells never become current.
    grid.SetCurrentCell(0, 1);
    grid.setCurrentIndex(grid.model()->index(0, 3));
    EXPECT_EQ(grid.Col(), 2);
}

TEST_F(CurveGrid, NarrowGridSizesColumnsAsIfThreeHundredWide)
{
    grid.resize(200, 100);
    grid.AdjustColumns();
    // Below 300 pixels the columns are sized for 300, leaving 290 to share by weight out of 575:
    // 80 * 290 / 575 = 40 and 25 * 290 / 575 = 12.
    EXPECT_EQ(grid.columnWidth(0), 80 * 290 / 575);
    EXPECT_EQ(grid.columnWidth(7), 25 * 290 / 575);
    grid.resize(900, 100);
    grid.AdjustColumns();
    // The width available is the contents width less a vertical scroll bar, whether the bar is
    // shown or not.
    const int w = grid.contentsRect().width() - grid.verticalScrollBar()->sizeHint().width();
    EXPECT_EQ(grid.columnWidth(4), 80 * (w - 10) / 575);
    int sum = 0;
    for (int c = 0; c < 10; ++c)
        sum += grid.columnWidth(c);
    EXPECT_LE(sum, w);
    // Integer division loses a little in each column, but the total stays within 20 pixels of the
    // width.
    EXPECT_GT(sum, w - 20);
    // The widths stay when the grid is shown and its texts outgrow them.
    const int reference = grid.columnWidth(6);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // A long reference value must not widen its column after the grid is shown.
    grid.SetCell(6, 1, QStringLiteral("123456789012345678,00"));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(6), reference);
}

// At its least width the grid gives every caption its room, the columns still inside the grid.
TEST_F(CurveGrid, AtItsLeastWidthEveryCaptionFits)
{
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        SCOPED_TRACE(int(language));
        grid.SetLanguage(language);
        grid.resize(grid.minimumSizeHint().width(), 100);
        grid.AdjustColumns();
        int sum = 0;
        for (int c = 0; c < grid.ColCount(); ++c) {
            const QString caption = grid.Cell(c, 0);
            // Each column is at least its caption's text width plus 3 pixels.
            EXPECT_GE(grid.columnWidth(c), grid.fontMetrics().horizontalAdvance(caption) + 3) << caption.toStdString();
            sum += grid.columnWidth(c);
        }
        // The widened columns still fit the width left beside the scroll bar.
        EXPECT_LE(sum, grid.contentsRect().width() - grid.verticalScrollBar()->sizeHint().width());
    }
}

TEST_F(CurveGrid, RecordsGoInAndOut)
{
    grid.SetCurveCount(2);
    TKurvenRec r;
    r.Name = QStringLiteral("Leistung");
    r.Unit = QStringLiteral("kW");
    r.Shown = false;
    r.Log = true;
    r.Low = 1.5f;
    r.High = 250;
    r.Reference = -3;
    r.Colour = 15;
    r.Style = 20;
    grid.SetKurvenRec(1, r);
    // The low value is shown with two decimals and a comma.
    EXPECT_EQ(grid.Cell(4, 2), QStringLiteral("1,50"));
    // Colour 15 is stored as 15 modulo 14 = 1, and style 20 as 20 modulo 17 = 3.
    EXPECT_EQ(grid.Cell(8, 2), QStringLiteral("1"));
    EXPECT_EQ(grid.Cell(9, 2), QStringLiteral("3"));
    const TKurvenRec back = grid.GetKurvenRec(1);
    EXPECT_EQ(back.Name, r.Name);
    EXPECT_FALSE(back.Shown);
    EXPECT_TRUE(back.Log);
    EXPECT_FLOAT_EQ(back.Low, 1.5f);
    EXPECT_FLOAT_EQ(back.Reference, -3);
    EXPECT_EQ(back.Colour, 1);
    EXPECT_EQ(back.Style, 3);
    grid.SetRange(1, 10, 1000);
    EXPECT_EQ(grid.Cell(5, 2), QStringLiteral("1000,00"));
    grid.SetCell(2, 2, QStringLiteral("x"));
    // A non-number in flag column 2 makes GetKurvenRec throw invalid_argument.
    EXPECT_THROW(grid.GetKurvenRec(1), std::invalid_argument);
    grid.SetCell(2, 2, QStringLiteral("1"));
    // A unit after the number is not accepted either.
    grid.SetCell(6, 2, QStringLiteral("1,5 kW"));
    EXPECT_THROW(grid.GetKurvenRec(1), std::invalid_argument);
    // With two curves, index 2 does not exist and throws out_of_range.
    EXPECT_THROW(grid.GetKurvenRec(2), std::out_of_range);
}

TEST_F(CurveGrid, RowsGrowShrinkCopyAndFill)
{
    grid.SetCurveCount(3);
    ASSERT_EQ(grid.RowCount(), 4);
    // New rows are named KAN with their curve number and start with style 0.
    EXPECT_EQ(grid.Cell(0, 2), QStringLiteral("KAN2"));
    EXPECT_EQ(grid.Cell(0, 3), QStringLiteral("KAN3"));
    EXPECT_EQ(grid.Cell(9, 3), QStringLiteral("0"));
    grid.SetCurveCount(4);
    grid.FillRow(1, QStringLiteral("7"));
    // Copying to rows 2..10 stops at the last row that exists, 4.
    grid.CopyRow(1, 2, 10);
    for (int r = 2; r < 5; ++r)
        EXPECT_EQ(grid.Cell(0, r), QStringLiteral("7")) << r;
    grid.CopyRow(1, 0, 0);                  // the caption row stays
    EXPECT_EQ(grid.Cell(0, 0), QStringLiteral("Name"));
    // A source row that does not exist is ignored.
    grid.CopyRow(5, 1, 2);                  // no such source
    grid.FillColumn(8, QStringLiteral("3"));
    // FillColumn leaves the caption row as it is.
    EXPECT_EQ(grid.Cell(8, 0), QStringLiteral("Farbe"));
    EXPECT_EQ(grid.Cell(8, 4), QStringLiteral("3"));
    grid.SetCurrentCell(4, 4);
    // Dropping row 4 removes the current cell with it, and CommitEdit then still succeeds.
    grid.SetCurveCount(1);                  // the remembered cell goes with its row
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_TRUE(grid.CommitEdit());
    grid.SetCurveCount(0);
    // A count of 0 still keeps one curve row.
    EXPECT_EQ(grid.RowCount(), 2);
}

TEST_F(CurveGrid, NumberCellIsCheckedWhenLeft)
{
    QSignalSpy changed(&grid, &TKurvenParam32::OnChange);
    QSignalSpy errors(&grid, &TKurvenParam32::OnError);
    grid.SetCurrentCell(4, 1);
    // A point typed as the decimal separator is accepted and stored with a comma.
    Type(QStringLiteral("1.5"));
    grid.SetCurrentCell(5, 1);
    EXPECT_EQ(grid.Cell(4, 1), QStringLiteral("1,5"));
    ASSERT_EQ(changed.count(), 1);
    // OnChange carries the curve index, row 1 less one.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(grid.Col(), 5);

    struct Case
    {
        const char *typed;
    };
    // Trailing text, a unit and letters are each refused.
    for (const Case c : {Case{"1,5x"}, Case{"1.5 kW"}, Case{"abc"}}) {
        grid.SetCurrentCell(4, 1);
        Type(QString::fromLatin1(c.typed));
        const int errorsBefore = int(errors.count());
        grid.SetCurrentCell(6, 1);
        // A failed check keeps the current cell where it was and sends OnError with the typed
        // text.
        EXPECT_EQ(grid.Col(), 4) << c.typed;         // the move was refused
        ASSERT_EQ(errors.count(), errorsBefore + 1) << c.typed;
        EXPECT_EQ(errors.last().at(0).toString(), QString::fromLatin1(c.typed));
        // The cell falls back to the last accepted value.
        EXPECT_EQ(grid.Cell(4, 1), QStringLiteral("1,5")) << c.typed;
    }
    // Refused entries send no OnChange.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(CurveGrid, KeysAndDoubleClicksStepCells)
{
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy changed(&grid, &TKurvenParam32::OnChange);
    QSignalSpy norm(&grid, &TKurvenParam32::OnNorm);
    grid.SetCell(8, 1, QStringLiteral("13"));
    grid.SetCurrentCell(8, 1);
    QTest::keyClick(grid.viewport(), Qt::Key_Space);
    // Space steps the colour up, so 13 wraps to 0, and a letter key steps it down, so 0 goes back
    // to 13.
    EXPECT_EQ(grid.Cell(8, 1), QStringLiteral("0"));
    QTest::keyClick(grid.viewport(), Qt::Key_A);
    EXPECT_EQ(grid.Cell(8, 1), QStringLiteral("13"));
    QTest::keyClick(grid.viewport(), Qt::Key_Left);            // arrows move, they do not step
    EXPECT_EQ(grid.Col(), 7);
    EXPECT_EQ(grid.Cell(8, 1), QStringLiteral("13"));
    // The colour ends with the text it had when set, so leaving it sends no OnChange.
    EXPECT_EQ(changed.count(), 0);                              // left with its text as entered

    grid.SetCurrentCell(9, 1);
    QTest::keyClick(grid.viewport(), Qt::Key_B);
    // Style 0 stepped down wraps to 16 of 17.
    EXPECT_EQ(grid.Cell(9, 1), QStringLiteral("16"));
    grid.SetCurrentCell(7, 1);
    EXPECT_EQ(changed.count(), 1);                              // the style change, when left
    QTest::keyClick(grid.viewport(), Qt::Key_Space);
    // Space in column 7 sends OnNorm for curve 0 instead of stepping a value.
    ASSERT_EQ(norm.count(), 1);
    EXPECT_EQ(norm.at(0).at(0).toInt(), 0);

    // A check cell toggles at once; leaving it reports the changed text again.
    changed.clear();
    DoubleClick(3, 1);
    EXPECT_EQ(grid.Cell(3, 1), QStringLiteral("1"));
    // The check cell reports its change at once and again when it is left.
    EXPECT_EQ(changed.count(), 1);
    grid.SetCurrentCell(2, 1);
    EXPECT_EQ(changed.count(), 2);
    // Toggled twice before leaving: only the two immediate reports.
    changed.clear();
    QTest::keyClick(grid.viewport(), Qt::Key_Space);
    QTest::keyClick(grid.viewport(), Qt::Key_Space);
    grid.SetCurrentCell(3, 1);
    // Two toggles restore the old text, so leaving sends no report beyond the two immediate ones.
    EXPECT_EQ(changed.count(), 2);
    DoubleClick(8, 1);
    // A double-click steps the colour cell too, taking 13 round to 0.
    EXPECT_EQ(grid.Cell(8, 1), QStringLiteral("0"));
}

TEST_F(CurveGrid, CellsDrawColourStyleTickAndButton)
{
    grid.resize(700, 100);
    grid.AdjustColumns();
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.SetCell(8, 1, QStringLiteral("3"));   // blue
    grid.SetCell(9, 1, QStringLiteral("9"));   // polyline, 4 wide
    grid.SetCell(3, 1, QStringLiteral("1"));
    grid.SetCell(2, 1, QStringLiteral("0"));
    grid.SetCurrentCell(4, 1);
    const QImage image = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect colour = CellRect(8, 1);
    // The colour cell is filled with its colour, but its edge pixel stays white.
    EXPECT_EQ(image.pixel(colour.center()) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image.pixel(colour.left() + 1, colour.top() + 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255), CellRect(9, 1)), 20);
    // A set check cell draws a black tick; a cleared one draws none.
    EXPECT_GT(CountColour(image, qRgb(0, 0, 0), CellRect(3, 1)), 10);     // the tick
    EXPECT_EQ(CountColour(image, qRgb(0, 0, 0), CellRect(2, 1)), 0);
    const QRect button = CellRect(7, 1);
    // The button cell is red at its centre with green drawing on it.
    EXPECT_EQ(image.pixel(button.center()) & 0xFFFFFF, 0xFF0000u);
    EXPECT_GT(CountColour(image, qRgb(0, 0x80, 0), button), 10);
}

TEST_F(CurveGrid, EditedCurveIsRedrawnByTheChart)
{
    TKurve32 chart;
    chart.resize(400, 220);
    SetupCurves(chart, 1);
    chart.Model().View().SetMaxLauf(20);
    AddSamples(chart, 20, [](int, int) { return 5.0f; });
    grid.SetKurvenRec(0, chart.Model().Samples().GetKurvenRec(0));
    // Each OnChange copies the edited row into the chart, record and original range, as a settings
    // dialog would.
    QObject::connect(&grid, &TKurvenParam32::OnChange, &grid, [&](int kan) {
        const TKurvenRec r = grid.GetKurvenRec(kan);
        chart.Model().Samples().SetKurvenRec(kan, r, true);
        chart.Model().Samples().SetOriginalRange(kan, r.Low, r.High);
    });
    const QRect band(60, 10, 200, 200);
    // A constant 5 on the range 0..10 draws a red line in the middle of the band.
    EXPECT_GT(CountColour(Rendered(chart), CurvePalette.at(0), band), 100);   // red at 5 of 0..10
    grid.SetCurrentCell(8, 1);
    // Two steps up take the colour index from 0 to 2.
    QTest::keyClick(grid.viewport(), Qt::Key_Space);           // red -> lime
    QTest::keyClick(grid.viewport(), Qt::Key_Space);           // lime -> yellow
    grid.SetCurrentCell(5, 1);
    Type(QStringLiteral("20"));
    // Leaving the high cell commits 20 and sends the OnChange that updates the chart.
    grid.SetCurrentCell(6, 1);
    const QImage image = Rendered(chart);
    EXPECT_EQ(CountColour(image, CurvePalette.at(0), band), 0);
    EXPECT_GT(CountColour(image, CurvePalette.at(2), band), 100);
    // Now at a quarter of the band: 5 of 0..20.
    const int row = 10 + chart.ChartHeight() * 3 / 4;
    EXPECT_GT(CountColour(image, CurvePalette.at(2), QRect(60, row - 2, 200, 5)), 100);
}
