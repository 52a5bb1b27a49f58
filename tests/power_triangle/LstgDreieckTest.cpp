// The triangle control drawn offscreen, its signals, its scale buttons and its print.

#include "DreieckFixture.h"
#include "LstgDreieck.h"
#include "TestFont.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Draws the triangle control into an offscreen image and checks pixel colours at places that
// Layout computes. Layout repeats the control's placement from the same font metrics, so any
// change to the drawing's geometry must be made there as well. Other tests feed samples through
// Sample, which turns an index and a value into AddSample's time and scaled value. They watch the
// SoundInfo, VierWechsel and KanalChange signals with QSignalSpy. ScaleButtons stays empty until a
// Render places the buttons, and the print test reads back the PDF the control writes.
const QColor Grey(128, 128, 128);
const QColor White(255, 255, 255);
const QColor Yellow(255, 255, 0);
const QColor DarkRed(128, 0, 0);
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Silver(192, 192, 192);

// Size of every offscreen drawing; LayoutOf derives the strip and plot height from these, so they
// must match what Render passes to DrawTo.
constexpr int Width = 520;
constexpr int Height = 380;

// Where the drawing puts things, from the same font metrics.
struct Layout
{
    // W and H are the plot's width and height in pixels, M the left margin kept free inside W, S
    // the number of samples across the width and th the font's line height; LayoutOf replaces all
    // of them.
    int W = 0, H = 0, M = 0, S = 150, th = 0;
    double yMin = 0, yMax = 10;
    // Maps sample index i onto the x range M..W: with W 400, M 20 and S 150, index 75 lands at
    // 75/150*380+20 = 210.
    int x(double i) const { return int(std::nearbyint(i / S * (W - M) + M)); }
    // Clamps v into yMin..yMax, scales it to H and flips it because pixel rows grow downward: with
    // H 300 on 0..10, v 2.5 gives 300-75 = 225 and v 12 clamps to row 0.
    int y(double v) const { return H - int(std::nearbyint((std::clamp(v, yMin, yMax) - yMin) / (yMax - yMin) * H)); }
};

class DreieckTest : public DreieckFixture
{
protected:

    QImage Render(TLstgDreieck &d)
    {
        QImage image(Width, Height, QImage::Format_RGB32);
        // Magenta marks any pixel DrawTo leaves untouched, a colour none of the expected ones
        // match.
        image.fill(Qt::magenta);
        QPainter canvas(&image);
        canvas.setFont(d.font());
        d.DrawTo(canvas, d.BGDrei(), d.BGInfo(), d.LnColor(), 0, 0, Width, Height);
        return image;
    }
    Layout LayoutOf(const TLstgDreieck &d)
    {
        // The 1x1 image only provides a painter with the control's font, so these metrics equal
        // the ones DrawTo sees.
        QImage image(1, 1, QImage::Format_RGB32);
        QPainter canvas(&image);
        canvas.setFont(d.font());
        const QFontMetrics metrics = canvas.fontMetrics();
        Layout l;
        l.th = metrics.height();
        // The strip right of the plot: two reference texts, or its widest text.
        int strip = 2 * metrics.horizontalAdvance("08:15");
        // Each label is measured with 8 pixels of padding, and the widest one or twice a time text
        // wins; a long trend value such as 123456.78 MW widens the strip and narrows the plot.
        for (const QString &text : {FixedText(d.YMin(), 8, 2), FixedText(d.YMax(), 8, 2), FixedText(d.Bestellt(), 8, 2),
                                    d.Bezeichner(), FixedText(d.TrendLstg(), 0, 2) + ' ' + d.Einheit()})
            strip = std::max(strip, metrics.horizontalAdvance(text) + 8);
        l.W = Width - strip;
        // Five and a fifth text lines stay free under the plot: with th 15 the plot is 380 - 78 =
        // 302 rows high.
        l.H = Height - int(5.2 * l.th);
        l.M = l.W / 20;
        l.S = SampleCount(d.Inter());
        l.yMin = d.YMin();
        l.yMax = d.YMax();
        return l;
    }
    int TextWidth(const TLstgDreieck &d, const QString &text)
    {
        QImage image(1, 1, QImage::Format_RGB32);
        QPainter canvas(&image);
        canvas.setFont(d.font());
        return canvas.fontMetrics().horizontalAdvance(text);
    }
    // Counts pixels of exactly that colour with the area's edges included, since QRect's right and
    // bottom are its last column and row.
    static int CountColour(const QImage &image, const QRect &area, const QColor &colour)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
    // A sample at sample index i with the value (energy per period hours) value.
    static void Sample(TLstgDreieck &d, int i, double value)
    {
        // The time is the i-th of SampleCount equal steps of the interval, and the value is
        // multiplied by HoursPerPeriod before it is stored: with an interval of 900 and 150
        // samples, index 10 is added at 60.
        d.AddSample(i * d.Intervall() / SampleCount(d.Inter()), float(value * d.HoursPerPeriod()));
    }
};

TEST_F(DreieckTest, CurvesOrderedPowerAndBackgrounds)
{
    TLstgDreieck d;    // demonstration ramp up to sample 49 of the current curve, 74 of the previous
    const Layout l = LayoutOf(d);
    const QImage image = Render(d);
    EXPECT_EQ(image.pixelColor(l.x(41), l.y(0.5)), Yellow);       // under the current curve (2.0 there)
    EXPECT_EQ(image.pixelColor(l.x(61), l.y(3.0)), DarkRed);      // previous curve only (6.0 there)
    EXPECT_EQ(image.pixelColor(l.x(61), l.y(8.8)), Grey);         // above both
    EXPECT_EQ(image.pixelColor(l.x(120), l.y(0.5)), Grey);        // past both curves
    // The Bestellt line crosses the plot where no curve lies, so it shows red at index 120.
    EXPECT_EQ(image.pixelColor(l.x(120), l.y(d.Bestellt())), Red);
    EXPECT_EQ(image.pixelColor(Width - 3, Height - 3), White);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));        // frame in LnColor
    EXPECT_EQ(image.pixelColor(l.x(61), 0), QColor(Qt::black));
}

TEST_F(DreieckTest, ValueAboveTheRangeIsDrawnAtTheTopEdge)
{
    TLstgDreieck d;
    const Layout l = LayoutOf(d);
    // Both curves are flat: 5 lies inside the range and leaves the top rows as background, while
    // 50 exceeds YMax and is clamped, so the fill reaches the plot's top.
    std::vector<float> values(20, 5.0f);
    d.SetCurrentCurve(values, 5.0f, 1, 20, true);
    EXPECT_EQ(Render(d).pixelColor(l.x(10), 2), Grey);
    values.assign(20, 50.0f);
    d.SetCurrentCurve(values, 50.0f, 1, 20, true);
    EXPECT_EQ(Render(d).pixelColor(l.x(10), 2), Yellow);
}

TEST_F(DreieckTest, TrendTextIsGreenOnTheAllowedSideAndRedBeyond)
{
    struct Case { double bestellt; double trend; QColor colour; };
    // With a positive Bestellt only a trend above it is red, and with a negative one only a trend
    // below it; equal values are green, and the 123456.78 cases check that a wide value still fits
    // the strip.
    const Case cases[] = {{2, 2, Green}, {2, 2.01, Red}, {2, -3, Green}, {-2, -2.01, Red}, {-2, -2, Green},
                          {-2, 1, Green}, {2, 123456.78, Red}, {2, -123456.78, Green}};
    for (const Case &c : cases) {
        TLstgDreieck d;
        d.setFont(PixelTestFont(8));
        // A negative YMin brings the negative orders and trends into the plotted range.
        d.SetYMin(-10);
        d.SetBestellt(c.bestellt);
        d.SetTrendLstg(c.trend);
        const Layout l = LayoutOf(d);
        const QString text = FixedText(c.trend, 0, 2) + " MW";
        // The trend value sits 5 pixels right of the plot on the third text line, and its
        // background carries the colour under test.
        const QRect box(l.W + 5, 2 * l.th, TextWidth(d, text), l.th);
        const QImage image = Render(d);
        const QColor other = c.colour == Green ? Red : Green;
        SCOPED_TRACE(text.toStdString());
        ASSERT_LT(box.right(), Width - 1);    // the whole value is shown
        EXPECT_GT(CountColour(image, box, c.colour), box.width() * box.height() / 2);
        EXPECT_EQ(CountColour(image, box, other), 0);
        EXPECT_GT(CountColour(image, box, Yellow), 0);    // the text itself
    }
}

TEST_F(DreieckTest, InfoLinesAppearOnlyWithASample)
{
    TLstgDreieck d;
    const Layout l = LayoutOf(d);
    // Everything from one text line below the plot down to the bottom, with the frame's outer
    // pixels left out.
    const QRect infoArea(1, l.H + l.th + 3, Width - 2, Height - (l.H + l.th + 3) - 2);
    // After the period change there is no sample, so the info area must be plain white; the 500
    // pixels are the least the info text must cover once a sample arrives.
    d.NewPeriod(true);
    QImage image = Render(d);
    EXPECT_EQ(CountColour(image, infoArea, White), infoArea.width() * infoArea.height());
    Sample(d, 10, 0.5);
    image = Render(d);
    EXPECT_LT(CountColour(image, infoArea, White), infoArea.width() * infoArea.height() - 500);
}

TEST_F(DreieckTest, ScaleButtonsAreHitExactlyOnTheirEdges)
{
    TLstgDreieck d;
    EXPECT_EQ(d.ScaleButtons(), QRect());
    EXPECT_TRUE(d.HitScaleUp(0, 0));     // before any drawing the buttons are a point at 0,0
    EXPECT_FALSE(d.HitScaleUp(1, 0));

    const QImage image = Render(d);
    const Layout l = LayoutOf(d);
    const QRect b = d.ScaleButtons();
    // Each button is a square half a text line plus 2 wide: with th 16 it is 10 pixels, so b
    // starts at W-12, 12.
    const int size = l.th / 2 + 2;
    ASSERT_EQ(b, QRect(l.W - size - 2, size + 2, size, size));
    // b is the lower button and the upper one lies size rows above it; both are filled silver.
    EXPECT_EQ(image.pixelColor(b.x() + 1, b.y() - size + 1), Silver);
    EXPECT_EQ(image.pixelColor(b.x() + 1, b.y() + size - 2), Silver);

    const int left = b.x(), right = b.x() + size, top = b.y();
    struct Case { int x, y; bool up, down; };
    // The bounds are inclusive on all four sides. The row at top belongs to both buttons, a pixel
    // beyond any edge hits neither, and 2 rows above or below top decide between up and down.
    const Case cases[] = {
        {left, top, true, true},           {right, top, true, true},
        {left, top - size, true, false},   {right, top + size, false, true},
        {left - 1, top - 1, false, false}, {right + 1, top + 1, false, false},
        {left, top - size - 1, false, false}, {left, top + size + 1, false, false},
        {left + 2, top - 2, true, false},  {left + 2, top + 2, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(d.HitScaleUp(c.x, c.y), c.up) << c.x << "," << c.y;
        EXPECT_EQ(d.HitScaleDown(c.x, c.y), c.down) << c.x << "," << c.y;
    }
}

TEST_F(DreieckTest, ThePaintedControlIsItsDrawing)
{
    TLstgDreieck d;
    // With the widget sized like the offscreen image, its paint output must match DrawTo's pixel
    // for pixel.
    d.resize(Width, Height);
    const QImage painted = d.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, Render(d));
}

// A short silent sound file; without an audio device it plays nothing, which is no error.
QString WriteWave(const QString &path)
{
    // 800 zero bytes are 400 silent 16-bit mono samples, 50 ms at 8000 Hz.
    QByteArray data(800, '\0');
    QByteArray wave;
    // WAV numbers are little-endian whatever the host order, so each one is converted before its
    // bytes are appended.
    auto add32 = [&](quint32 v) { v = qToLittleEndian(v); wave.append(reinterpret_cast<const char *>(&v), 4); };
    auto add16 = [&](quint16 v) { v = qToLittleEndian(v); wave.append(reinterpret_cast<const char *>(&v), 2); };
    wave.append("RIFF");
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // data.
    add32(36 + data.size());
    wave.append("WAVEfmt ");
    add32(16);
    // Format tag 1 is uncompressed PCM, followed by one channel and 8000 samples per second.
    add16(1);
    add16(1);
    add32(8000);
    // Byte rate and block align follow from 16-bit mono: 8000 * 2 = 16000 bytes per second and 2
    // bytes per frame.
    add32(16000);
    add16(2);
    add16(16);
    wave.append("data");
    add32(data.size());
    wave.append(data);
    QFile file(path);
    // An empty result tells the caller that the file could not be written.
    if (!file.open(QIODevice::WriteOnly) || file.write(wave) != wave.size())
        return QString();
    return path;
}

TEST_F(DreieckTest, SampleOverTheLimitSoundsItsWarning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sound = WriteWave(dir.filePath("bezug.wav"));
    ASSERT_FALSE(sound.isEmpty());

    TLstgDreieck d;
    d.show();
    d.SetBezugInfo(true);
    d.SetBezugSound(sound);
    QSignalSpy info(&d, &TLstgDreieck::SoundInfo);
    // 0.5 stays under the Bezug limit and 1.5 crosses it; the signal's text carries the sound path
    // after a fixed prefix.
    Sample(d, 60, 0.5);
    EXPECT_EQ(info.count(), 0);
    EXPECT_FALSE(d.BezugUeber());
    Sample(d, 61, 1.5);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "SOUND DREI/Bezug1" + sound);
    EXPECT_TRUE(d.BezugUeber());
    // the sample loads in a thread of its own: let it end before the control goes
    const auto *effect = d.findChild<QSoundEffect *>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->source(), QUrl::fromLocalFile(sound));
    EXPECT_TRUE(WaitFor([effect] { return effect->status() != QSoundEffect::Loading; }));

    // With the warning tone off, the crossing still shows in BezugUeber but sends no SoundInfo.
    d.SetWarnTon(false);
    Sample(d, 62, 1.6);
    EXPECT_EQ(info.count(), 1);
    EXPECT_TRUE(d.BezugUeber());

    d.SetWarnTon(true);
    // An empty sound path still signals, only with nothing after the prefix.
    d.SetBezugSound(QString());
    Sample(d, 63, 1.7);
    ASSERT_EQ(info.count(), 2);
    EXPECT_EQ(info.at(1).at(0).toString(), "SOUND DREI/Bezug1");
}

TEST_F(DreieckTest, SampleAfterTheTrendAssignmentUsesIt)
{
    TLstgDreieck d;
    d.SetBestellt(7.5);
    d.SetTrendInfo(true);
    d.SetTrendSound("trend.wav");
    QSignalSpy info(&d, &TLstgDreieck::SoundInfo);
    // TrendUeber comes from the assigned trend 8 lying above the order 7.5, not from the sample.
    d.SetTrendLstg(8);
    Sample(d, 60, 7.4);
    EXPECT_TRUE(d.TrendUeber());
    EXPECT_FALSE(d.BezugUeber());
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "SOUND DREI/Trend1trend.wav");
    EXPECT_EQ(d.findChild<QSoundEffect *>(), nullptr);   // a missing file is not loaded

    clock.advance(8001);    // the owner's trend is stale: the linear trend takes over
    Sample(d, 61, 2.0);
    // The linear trend scales the value reached after 62 samples to all 150: 2.0 * 150 / 62 ≈
    // 4.84, which is below the order, so TrendUeber clears.
    EXPECT_NEAR(d.TrendLstg(), 150 * 2.0 / 62, 1e-4);
    EXPECT_FALSE(d.TrendUeber());
}

TEST_F(DreieckTest, NewPeriodReportsTheEndedPeriod)
{
    TLstgDreieck d;
    QSignalSpy ended(&d, &TLstgDreieck::VierWechsel);
    d.SetBestellt(7.5);
    d.SetTrendLstg(6.5);
    d.NewPeriod(true);
    ASSERT_EQ(ended.count(), 1);
    // VierWechsel carries the ended period's number, its value, the order and the trend, in that
    // order.
    EXPECT_EQ(ended.at(0).at(0).toInt(), 1);
    EXPECT_FLOAT_EQ(ended.at(0).at(1).toFloat(), 2.45f);
    EXPECT_FLOAT_EQ(ended.at(0).at(2).toFloat(), 7.5f);
    EXPECT_FLOAT_EQ(ended.at(0).at(3).toFloat(), 6.5f);
    // The current index is back to -1, so a second NewPeriod right away finds no sample and
    // reports nothing.
    EXPECT_EQ(d.aktIndex(), -1);

    d.NewPeriod(true);      // a period without a sample
    EXPECT_EQ(ended.count(), 1);

    d.SetInter(in60Min);
    Sample(d, 5, 1);
    d.NewPeriod(false);     // an incomplete hour is kept
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(d.aktIndex(), 5);
}

TEST_F(DreieckTest, NewCurveOfAnotherChannelReportsIt)
{
    TLstgDreieck d;
    QSignalSpy changed(&d, &TLstgDreieck::KanalChange);
    const std::vector<float> zeros(150, 0.0f);
    // A curve for the channel already in use raises nothing; a curve for another channel raises
    // KanalChange once with its number and makes that channel OptKanal.
    d.SetCurrentCurve(zeros, 0, 1, 1, false);
    EXPECT_EQ(changed.count(), 0);
    d.SetCurrentCurve(zeros, 0, 7, 1, false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 7);
    EXPECT_EQ(d.OptKanal(), 7);
}

TEST_F(DreieckTest, PrintsOnePageIntoTheUpperLeftOfThePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each orientation must yield one page, and the position of the scale buttons shows how much
    // of the page width the drawing used.
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const QString fileName = dir.filePath(orientation == QPageLayout::Portrait ? "p.pdf" : "l.pdf");
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
        printer.setPageOrientation(orientation);
        TLstgDreieck d;
        d.SetTitle("Dreieck Kanal 3");
        d.Print(8, printer);

        // No override cursor may remain once Print returns.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(printer.docName(), "Dreieck Kanal 3");
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        // Counting the page objects in the file checks that exactly one page was printed.
        EXPECT_EQ(pdf.count("/Type /Page\n"), 1);

        // The drawing ends at half (portrait) or a third (landscape) of the page width.
        const int right = orientation == QPageLayout::Portrait ? printer.width() / 2 : printer.width() / 3;
        // ScaleButtons keeps the place it got in the printed drawing, in printer pixels.
        const QRect b = d.ScaleButtons();
        EXPECT_GT(b.x(), printer.width() / 10);
        EXPECT_LT(b.x() + b.width(), right);
        EXPECT_GT(b.x() + b.width(), right - right / 3);
    }
}

} // namespace
