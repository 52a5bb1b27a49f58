// The panel's layouts, font fitting, LED decoding and LCD drawing, without a window.

#include "PanelLcd.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Model indexes map to layout rows, and each row carries the window's size limits, LCD font name,
// LCD width in characters and panel colours.
TEST(PanelLayoutTest, ModelsChooseTheirLayoutsAndSizeLimits)
{
    // Pairs of model index and expected layout; the unlisted models 6, 9 and 12 and the
    // out-of-range -1 all expect layout 0, the same layout as model 0.
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2},
                                                    {6, 0}, {9, 0}, {10, 3}, {11, 4}, {12, 0}, {-1, 0}};
    for (auto [model, layout] : cases)
        EXPECT_EQ(PanelLayoutOf(model), layout) << model;
    // Row 4 is the layout that model 11 maps to in the cases above.
    const PanelLayoutRow &row = PanelLayoutTable().at(4);
    EXPECT_EQ(row.MinSize(), QSize(300, 300));
    EXPECT_EQ(row.MaxSize(), QSize(450, 450));
    EXPECT_EQ(PanelLayoutTable().at(1).MaxSize(), QSize(640, 450));
    EXPECT_STREQ(row.FontName, "MS Sans Serif");
    EXPECT_EQ(row.LcdChars, 30);
    // Layout 3 is model 10's alone in the cases above, and its second shape is orange.
    EXPECT_EQ(PanelLayoutTable().at(3).Shp2, PanelColour::Orange);
}

// PanelPlace turns a control's table entry, given on a 40 x 40 grid, into pixels on a page of the
// given size, rounding halves to even.
TEST(PanelLayoutTest, ControlsArePlacedOnTheFortyGridRoundingHalfToEven)
{
    // On a 40 x 40 page a grid unit is one pixel: 21.5 -> 22, 6.5 -> 6.
    EXPECT_EQ(PanelPlace(PanelControlTable(0).at(PanelRow::Lcd), {40, 40}), QRect(22, 8, 18, 12));
    EXPECT_EQ(PanelPlace(PanelControlTable(1).at(PanelRow::Lcd), {40, 40}), QRect(6, 1, 19, 38));
    // On a 400 x 200 page a grid unit is 10 pixels across and 5 down, which is how layout 4's LCD
    // comes to 120, 5, 270 x 180.
    EXPECT_EQ(PanelPlace(PanelControlTable(4).at(PanelRow::Lcd), {400, 200}), QRect(120, 5, 270, 180));
    // Layout 0: F1 .. F4 in a row, LD1 .. LD8 in a row at top 6; the combo hidden everywhere.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PanelPlace(PanelControlTable(0).at(PanelRow::BtnF1 + i), {40, 40}), QRect(23 + 4 * i, 24, 3, 5));
    // Layout 0 has only F1 .. F4, so the fifth function key's row is hidden.
    EXPECT_FALSE(PanelControlTable(0).at(PanelRow::BtnF1 + 4).Visible);
    // In every layout's table the station combo is hidden and the LCD is shown; the window shows
    // the combo only when asked.
    for (int layout = 0; layout < PanelLayoutCount; ++layout) {
        EXPECT_FALSE(PanelControlTable(layout).at(PanelRow::ComboBox).Visible);
        EXPECT_TRUE(PanelControlTable(layout).at(PanelRow::Lcd).Visible);
    }
    // Layouts 1 and 2: F1 .. F5 in a column at left 26.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PanelPlace(PanelControlTable(2).at(PanelRow::BtnF1 + i), {40, 40}), QRect(26, 6 + 6 * i, 3, 5));
    // Layout 4 has no keys.
    for (int i = 0; i < 14; ++i)
        EXPECT_FALSE(PanelControlTable(4).at(i).Visible);
}

// The combo's entry must still scale to a usable control on each layout's own page: at least 120
// wide and 18 to 40 high.
TEST(PanelLayoutTest, TheHiddenStationComboHasAUsablePlaceInEveryLayout)
{
    for (int layout = 0; layout < PanelLayoutCount; ++layout) {
        const PanelLayoutRow &form = PanelLayoutTable().at(layout);
        // The page is the window less its frame and title.
        const QRect combo = PanelPlace(PanelControlTable(layout).at(PanelRow::ComboBox),
                                       {form.Width - 10, form.Height - 35});
        EXPECT_GE(combo.width(), 120) << layout;
        EXPECT_GE(combo.height(), 18) << layout;
        EXPECT_LE(combo.height(), 40) << layout;
    }
}

// FitPanelFont tries the model's font sizes in order, measuring twenty 'N's, and returns the index
// of the first that fits the LCD width; if none fits it returns the last index, and -1 if the LCD
// is wider than the window.
TEST(PanelLayoutTest, TheFirstFontPairThatFitsWinsElseTheLast)
{
    std::vector<int> tried;
    // The fake measure records each size tried and gives ten pixels per point plus five for bold,
    // so 16 bold measures 165 and 14 bold 145.
    auto measure = [&tried](const PanelFontSize &size, const QString &probe) {
        tried.push_back(size.Points);
        EXPECT_EQ(probe, QString(20, 'N'));
        return size.Points * 10 + (size.Bold ? 5 : 0);
    };
    EXPECT_EQ(FitPanelFont(0, 150, 350, measure), 2);   // 165, 160, then 145 fits: 14 bold
    EXPECT_EQ(tried, (std::vector<int>{16, 16, 14}));
    tried.clear();
    // At 50 pixels all six of model 0's sizes are tried and refused, so the last index, 5, is
    // returned.
    EXPECT_EQ(FitPanelFont(0, 50, 350, measure), 5);    // none fits: the last pair stays
    EXPECT_EQ(tried.size(), 6u);
    EXPECT_EQ(FitPanelFont(0, 400, 350, measure), -1);  // the LCD is wider than the window
    EXPECT_EQ(PanelFontSizes(4).at(0).Points, 12);
    EXPECT_TRUE(PanelFontSizes(4).at(4).Bold);
}

// DecodePanelLeds sets LEDs from a reply's LED line according to the model; it returns false and
// leaves the LEDs untouched when the line is too short for that model.
TEST(PanelLayoutTest, TheLedLineSetsTheLedsOfItsModel)
{
    using namespace PanelColour;
    PanelLeds leds;
    // For model 2 the line '*--*' lights LD7 and LD4 red and leaves LD2 and LD3 grey.
    ASSERT_TRUE(DecodePanelLeds(2, "*--*", 3, leds));
    EXPECT_EQ(leds.Led.at(6), Red);    // LD7
    EXPECT_EQ(leds.Led.at(3), Red);    // LD4
    EXPECT_EQ(leds.Led.at(1), Grey);
    EXPECT_EQ(leds.Led.at(2), Grey);
    // A shorter line leaves them as they are.
    EXPECT_FALSE(DecodePanelLeds(2, "*-", 3, leds));
    EXPECT_EQ(leds.Led.at(6), Red);
    // The same line under model 5 lights LD7 lime, so the lit colour depends on the model.
    EXPECT_TRUE(DecodePanelLeds(5, "*--*", 3, leds));
    EXPECT_EQ(leds.Led.at(6), Lime);

    // Model 8 reads eight characters; this line lights LD1, LD2 and LD7 lime, LD4 red, and leaves
    // LD8 grey.
    PanelLeds one;
    ASSERT_TRUE(DecodePanelLeds(8, "**-*--*-", 2, one));
    EXPECT_EQ(one.Led.at(0), Lime);
    EXPECT_EQ(one.Led.at(1), Lime);
    EXPECT_EQ(one.Led.at(3), Red);
    EXPECT_EQ(one.Led.at(6), Lime);
    EXPECT_EQ(one.Led.at(7), Grey);
    EXPECT_FALSE(DecodePanelLeds(8, "*******", 2, one));

    PanelLeds ten;
    // Model 10 reads ten characters: the ninth lights LD9 red and the unlit tenth leaves LD10
    // grey.
    ASSERT_TRUE(DecodePanelLeds(10, "*********-", 2, ten));
    EXPECT_EQ(ten.Led.at(0), Lime);
    EXPECT_EQ(ten.Led.at(8), Red);
    EXPECT_EQ(ten.Led.at(9), Grey);

    // Model 11 reads characters 7 .. 18: a 16- or 17-character line is too short.
    PanelLeds eleven;
    EXPECT_FALSE(DecodePanelLeds(11, QString(16, '*'), 1, eleven));
    EXPECT_FALSE(DecodePanelLeds(11, QString(17, '*'), 1, eleven));
    EXPECT_FALSE(DecodePanelLeds(11, QString(18, '*'), 2, eleven));
    // The '*' at characters 7 and 18, counting from one, set cells 0 and 11; characters 1 and 3
    // light LD1 lime and LD3 red.
    ASSERT_TRUE(DecodePanelLeds(11, "*-*---*----------*", 1, eleven));
    EXPECT_EQ(eleven.Led.at(0), Lime);
    EXPECT_EQ(eleven.Led.at(2), Red);
    EXPECT_TRUE(eleven.Cell.at(0));
    EXPECT_TRUE(eleven.Cell.at(11));
    EXPECT_FALSE(eleven.Cell.at(1));
    // Models 0, 9 and 12 are refused even with a twenty-character line.
    for (int model : {0, 9, 12})
        EXPECT_FALSE(DecodePanelLeds(model, QString(20, '*'), 1, leds)) << model;
}

// Builds 200 x 120 LCD inputs with a 14-pixel fixed font and checks the drawn images pixel by
// pixel.
class PanelLcdTest : public ::testing::Test
{
protected:
    PanelLcdInput Input(int model, QStringList lines)
    {
        PanelLcdInput in;
        in.Size = {200, 120};
        in.Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        in.Font.setPixelSize(14);
        in.ModelIndex = model;
        in.Lines = std::move(lines);
        return in;
    }
    // Rows first .. last (inside the frame) hold only the LCD's face.
    static bool Plain(const QImage &image, int first, int last)
    {
        // Column 0 and the last column are skipped because the black frame occupies them.
        for (int y = first; y <= last; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                if (image.pixel(x, y) != PanelColour::Lime)
                    return false;
        return true;
    }
    // The frame is checked at the top-left corner, the bottom-right corner and halfway down the
    // left edge.
    static bool Framed(const QImage &image)
    {
        const QRgb black = qRgb(0, 0, 0);
        return image.pixel(0, 0) == black && image.pixel(image.width() - 1, image.height() - 1) == black &&
               image.pixel(0, image.height() / 2) == black;
    }
};

TEST_F(PanelLcdTest, DisplayLinesStandAtTheirTopsAndTheLedLineIsNotDrawn)
{
    // The last line of a model 2 reply is its LED line, yet it still takes a share of the height:
    // 120 / 3 = 40, and each text line's top is five pixels above the end of its share, giving 35
    // and 75.
    const PanelLcdInput in = Input(2, {"Zaehler 12345", "Menu 1", "*--*"});
    const QImage image = DrawPanelLcd(in);
    ASSERT_EQ(image.size(), QSize(200, 120));
    EXPECT_TRUE(Framed(image));
    // The font must be shorter than a share, or one line's ink would run into the next.
    const int height = QFontMetrics(in.Font).height();
    ASSERT_LT(height, 40);
    // Line height 40: the tops at 35 and 75.
    EXPECT_TRUE(Plain(image, 1, 34));
    EXPECT_FALSE(Plain(image, 35, 35 + height - 1));
    EXPECT_TRUE(Plain(image, 35 + height, 74));
    EXPECT_FALSE(Plain(image, 75, 75 + height - 1));
    EXPECT_TRUE(Plain(image, 75 + height, 118));
}

TEST_F(PanelLcdTest, TheCursorMarkIsALineUnderItsPlaceAndIsNotWritten)
{
    PanelLcdInput in = Input(2, {"abcdef&ghi", "x"});
    const QImage marked = DrawPanelLcd(in);
    in.Lines = QStringList{"abcdefghi", "x"};
    const QImage plain = DrawPanelLcd(in);
    const QFontMetrics metrics(in.Font);
    // With two lines each share is 60, so the text top is 55 and the mark row lies one font height
    // below it.
    const int below = 60 - 5 + metrics.height();   // one text line: h = 60
    // The mark starts at the margin of 5 plus seven tenths of the marked text's advance and runs
    // for ten pixels.
    const int x = 5 + qRound(metrics.horizontalAdvance("abcdef&ghi") * 0.7);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(marked.pixel(x + i, below), qRgb(0, 0, 0)) << i;
    EXPECT_EQ(marked.pixel(x - 1, below), PanelColour::Lime);
    EXPECT_EQ(marked.pixel(x + 10, below), PanelColour::Lime);
    // Apart from the mark the text is the same as without the '&'.
    EXPECT_EQ(marked.copy(0, 0, 200, below), plain.copy(0, 0, 200, below));
    EXPECT_TRUE(Plain(plain, below, below));
}

TEST_F(PanelLcdTest, AnEmptyReplyAndModelsWithoutDisplayDrawTheFrameOnly)
{
    // An empty reply, models 9 and 0, a 16-character model 11 line and a model 11 reply starting
    // with text all leave only the frame.
    for (const auto &[model, lines] : std::vector<std::pair<int, QStringList>>{
             {2, {}}, {9, {"Text", "Mehr Text", "****"}}, {0, {"Text", "**"}}, {11, {QString(16, '*')}},
             {11, {"Text", QString(18, '*')}}}) {
        const QImage image = DrawPanelLcd(Input(model, lines));
        EXPECT_TRUE(Framed(image)) << model;
        EXPECT_TRUE(Plain(image, 1, image.height() - 2)) << model << lines.join('|').toStdString();
    }
}

TEST_F(PanelLcdTest, ModelElevenDrawsTwelveIndicatorCells)
{
    // Eighteen characters: the '*' at characters 7 and 18 set cells 0 and 11.
    PanelLcdInput in = Input(11, {"******" "*-----" "-----*"});
    in.Size = {420, 260};
    ASSERT_TRUE(DecodePanelLeds(11, in.Lines.at(0), 1, in.Leds));
    in.LedTexts = {"L1", "L2", "L3", "L4", "L5", "L6"};
    in.CellTexts.at(0) = "Status";
    const QImage image = DrawPanelLcd(in);
    // Cells lie in two columns of six rows: a row is 260 / 6.5 = 40 and a column 420 / 2.1 = 200,
    // so cell 0's indicator is at (190, 30) and cell 11's, column 1 row 5, at (390, 230).
    const double u = 260 / 6.5, w = 420 / 2.1;
    auto centre = [&](int k) {
        const int column = k / 6, row = k % 6;
        return QPoint(qRound((column + 1) * w - w / 20), qRound(row * u + u / 2 + w / 20));
    };
    EXPECT_EQ(image.pixel(centre(0)), PanelColour::Red);
    EXPECT_EQ(image.pixel(centre(11)), PanelColour::Red);
    for (int k = 1; k < 11; ++k)
        EXPECT_EQ(image.pixel(centre(k)), PanelColour::Grey) << k;
    // Cell texts start a tenth of a column in, half a row down.
    bool dark = false;
    // With a column of 200 and a row of 40 the sampled area starts at (20, 20) and must contain at
    // least one dark text pixel.
    for (int x = qRound(w / 10); x < qRound(w / 10) + 40; ++x)
        for (int y = qRound(u / 2); y < qRound(u / 2) + 14; ++y)
            dark = dark || qGray(image.pixel(x, y)) < 60;
    EXPECT_TRUE(dark);
}

TEST(PanelTerminalsTest, TheTerminalStripShowsItsNumberedScrewTerminals)
{
    const QImage strip = DrawPanelTerminals();
    // The strip is PanelTerminalCount terminals, each PanelTerminalPitch pixels wide; the housing
    // colour is taken from the last column on the screw row.
    ASSERT_EQ(strip.width(), PanelTerminalCount * PanelTerminalPitch);
    const QRgb housing = strip.pixel(strip.width() - 1, PanelTerminalScrewY);
    const int y = PanelTerminalScrewY;
    for (int i = 0; i < PanelTerminalCount; ++i) {
        const int x = i * PanelTerminalPitch;
        EXPECT_EQ(strip.pixel(x + 4, y), PanelColour::Silver) << i;       // the screw head
        EXPECT_EQ(strip.pixel(x + 7, 12), qRgb(0, 0, 0)) << i;            // the wire entry
        EXPECT_EQ(strip.pixel(x + PanelTerminalPitch - 1, y), housing) << i;   // between two terminals
        bool number = false;
        // Each terminal's number has to show bright somewhere in rows 47 .. 59 within its own
        // pitch.
        for (int nx = x + 1; nx < x + PanelTerminalPitch - 2; ++nx)
            for (int ny = 47; ny < 60; ++ny)
                number = number || qGray(strip.pixel(nx, ny)) > 200;
        EXPECT_TRUE(number) << i;
    }
    EXPECT_NE(housing, PanelColour::Silver);
}

TEST(PanelFontTest, ZoltComesFromItsFileElseAFixedFontOfTheSameSize)
{
    QTemporaryDir dir;
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // PanelLcdFont looks in the folder for the face's .FON file; with none there it gives the
    // system fixed font at the size and weight asked for.
    QFont font = PanelLcdFont("ZOLT", {16, true}, dir.path());
    EXPECT_EQ(font.family(), fixed);
    EXPECT_EQ(font.pointSize(), 16);
    EXPECT_TRUE(font.bold());
    {
        // A file with the right name but no font in it still gives the fixed font.
        QFile broken(dir.filePath("ZOLT.FON"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("no font");
    }
    EXPECT_EQ(PanelLcdFont("ZOLT", {14, false}, dir.path()).family(), fixed);
    // A font file (any case of its name) gives its face.
    const QString mono = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    if (!QFile::exists(mono))
        GTEST_SKIP() << "no font file to register";
    QTemporaryDir other;
    // A real font file copied under the lower-case name is registered and its face used.
    ASSERT_TRUE(QFile::copy(mono, other.filePath("zolt.fon")));
    font = PanelLcdFont("ZOLT", {10, false}, other.path());
    EXPECT_EQ(font.family(), "DejaVu Serif");
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_EQ(PanelLcdFont("ZOLT", {10, false}, dir.path()).family(), fixed);   // not in this folder
    // MS Sans Serif has no file in this folder, yet it comes back at the asked size with a
    // sans-serif style hint.
    font = PanelLcdFont("MS Sans Serif", {12, true}, other.path());
    EXPECT_EQ(font.styleHint(), QFont::SansSerif);
    EXPECT_EQ(font.pointSize(), 12);
}

} // namespace
