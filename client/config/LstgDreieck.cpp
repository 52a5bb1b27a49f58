/*
 * Draws the power triangle widget on screen and on a printer, and turns each incoming sample into
 * a stored value, an immediate repaint and, when a limit is crossed, a warning sound. Samples
 * enter through AddSample, which calls the data base class's StoreSample and CheckLimits; period
 * changes go through NewPeriod, and whole curves through the two Set…Curve methods. Each of these
 * ends in Invalidate or RedrawNow, which the base class calls as virtuals and which map to update
 * and repaint here. DrawTo does all drawing for both paintEvent and Print, and stores the
 * scale-button rectangle that HitScaleUp and HitScaleDown read, so the hit tests follow the layout
 * of the latest drawing.
 */
#include "LstgDreieck.h"

#include "ClientTexts.h"
#include "OXAunit.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QSoundEffect>
#include <QUrl>
#include <array>
#include <cmath>

namespace {

const QColor DarkRed{128, 0, 0};
const QColor Yellow{255, 255, 0};
const QColor Green{0, 128, 0};
const QColor Red{255, 0, 0};
const QColor Silver{192, 192, 192};
// One point before the curve, up to 600 samples (the larger SampleCount) and one point after it: 1
// + 600 + 1 = 602.
constexpr int MaxPolygon = 602;

QFont TriangleFont(int pointSize)
{
    QFont font(QStringLiteral("Courier New"), pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// A rectangle from (left, top) to (right, bottom), the right and bottom edge outside it.
void Rectangle(QPainter &canvas, int left, int top, int right, int bottom)
{
    // Normalising the corners lets callers pass them in either order, as the scale-up button does
    // with a bottom above its top.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    // With a one-pixel pen drawRect covers width + 1 pixels, so left 0 and right 10 give width 9
    // and pixels 0 to 9, which leaves the right edge outside.
    canvas.drawRect(left, top, right - left - 1, bottom - top - 1);
}

// Text with its top left corner at (x, y), on background when one is given.
void TextOut(QPainter &canvas, int x, int y, const QString &text, const QColor &colour,
             const QColor &background = QColor())
{
    const QFontMetrics metrics = canvas.fontMetrics();
    if (background.isValid())
        canvas.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), background);
    canvas.setPen(colour);
    // drawText takes the baseline, so adding the ascent makes y the top of the text.
    canvas.drawText(x, y + metrics.ascent(), text);
}

void Triangle(QPainter &canvas, int a, int b, int c, int d)
{
    // The base runs from (a, b) to (a + c, b) and the apex sits below its middle by d; a negative
    // d points the triangle up.
    const std::array<QPoint, 3> corners = {QPoint(a, b), QPoint(a + c, b), QPoint(a + c / 2, b + d)};
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::black);
    canvas.drawPolygon(corners.data(), int(corners.size()));
}

} // namespace

TLstgDreieck::TLstgDreieck(QWidget *owner) : QWidget(owner)
{
    setFont(TriangleFont(8));
}

TLstgDreieck::~TLstgDreieck() = default;

void TLstgDreieck::AddSample(int second, float energy)
{
    try {
        // StoreSample rejects a second outside the period, and then nothing is redrawn or checked.
        if (!StoreSample(second, energy))
            return;
        // The synchronous repaint runs DrawTo, whose ApplyTrendRule can replace the trend value
        // that CheckLimits compares next.
        RedrawNow();
        if (const auto warning = CheckLimits())
            PlayWarning(warning->File, warning->Text);
    } catch (...) {
        // a sample that cannot be shown is dropped quietly; the next one follows in seconds
    }
}

void TLstgDreieck::NewPeriod(bool complete)
{
    // With the 60-minute interval a period change that is not complete is ignored.
    if (!complete && Inter() == in60Min)
        return;
    // The signal reports the last value of the period before ShiftPeriod clears the current curve.
    if (aktIndex() >= 0)
        emit VierWechsel(OptKanal(), CurrentCurve().at(size_t(aktIndex())), float(Bestellt()), float(TrendLstg()));
    ShiftPeriod();
    Invalidate();
}

void TLstgDreieck::SetCurrentCurve(std::span<const float> values, float value, uint8_t kanal, uint16_t count,
                                   bool valid)
{
    // The signal goes out while OptKanal still holds the old channel; ReplaceCurrentCurve stores
    // the new one.
    if (kanal != OptKanal())
        emit KanalChange(kanal);
    ReplaceCurrentCurve(values, value, kanal, count, valid);
    Invalidate();
}

void TLstgDreieck::SetPreviousCurve(std::span<const float> values, bool valid)
{
    ReplacePreviousCurve(values, valid);
    Invalidate();
}

bool TLstgDreieck::HitScaleUp(int x, int y) const
{
    // The up button lies above m_buttons.y() and the down button below it; both tests include that
    // edge, so a click on it hits both.
    return x >= m_buttons.x() && x <= m_buttons.x() + m_buttons.width() && y >= m_buttons.y() - m_buttons.height()
           && y <= m_buttons.y();
}

bool TLstgDreieck::HitScaleDown(int x, int y) const
{
    return x >= m_buttons.x() && x <= m_buttons.x() + m_buttons.width() && y >= m_buttons.y()
           && y <= m_buttons.y() + m_buttons.height();
}

void TLstgDreieck::DrawTo(QPainter &canvas, const QColor &triangleColor, const QColor &infoColor,
                          const QColor &lineColor, int left, int top, int right, int bottom)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    const int th = metrics.height();
    // With the fixed-pitch font this is the width of any five characters.
    const int tw = metrics.horizontalAdvance(QStringLiteral("08:15"));
    const double yMin = YMin();
    const double yMax = std::max(YMax(), yMin);
    if (aktIndex() >= 0)
        ApplyTrendRule();
    // The strip right of the plot is two reference texts wide, or as wide as the widest of its
    // labels, the name and the trend value.
    int strip = 2 * tw;
    // With tw = 30 the strip is at least 60 pixels; a 70-pixel label widens it to 78.
    for (const QString &text : {FixedText(yMin, 8, 2), FixedText(yMax, 8, 2), FixedText(Bestellt(), 8, 2),
                                Bezeichner(), FixedText(TrendLstg(), 0, 2) + ' ' + Einheit()})
        strip = std::max(strip, metrics.horizontalAdvance(text) + 8);
    const int W = right - left - strip;
    // The lines left below the plot hold the time axis and the info lines placed at up to 3.6 line
    // heights.
    const int H = bottom - top - int(5.2 * th);
    // M is the left margin, a twentieth of the plot width, where the trend bar is drawn.
    const int M = W / 20;
    const int S = SampleCount(Inter());
    const double range = yMax > yMin ? yMax - yMin : 1;
    // Sample position i from 0 to S maps to M to W; with W = 420, M = 21 and S = 150, i = 75 gives
    // 220.5, which rounds half-even to 220.
    auto x = [&](double i) { return RoundHalfEven(i / S * (W - M) + M); };
    auto y = [&](double v) {
        // Values outside the range stick to the plot's edges, non-finite ones to the bottom; y
        // grows downward, so yMin lands at H and yMax at 0.
        const double limited = std::isfinite(v) ? std::clamp(v, yMin, yMax) : yMin;
        return H - RoundHalfEven((limited - yMin) / range * H);
    };

    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.setPen(QPen(lineColor, 1));
    canvas.setBrush(infoColor);
    Rectangle(canvas, left, top, right, bottom);
    canvas.setBrush(triangleColor);
    Rectangle(canvas, left, top, left + W + 2, top + H + 1);

    auto drawCurve = [&](const std::vector<float> &curve, int last, const QColor &colour) {
        try {
            // points.at throws for a curve longer than 600 samples; the catch below then skips
            // that curve.
            std::array<QPoint, MaxPolygon> points;
            int n = 0;
            // The polygon starts and ends on the zero line, so the area between curve and zero is
            // filled; sample k sits at position k + 1.
            points.at(size_t(n++)) = QPoint(left + x(1), top + y(0));
            for (int k = 0; k <= last; ++k)
                points.at(size_t(n++)) = QPoint(left + x(k + 1), top + y(curve.at(size_t(k))));
            points.at(size_t(n++)) = QPoint(left + x(last + 1), top + y(0));
            canvas.setPen(colour);
            canvas.setBrush(colour);
            canvas.drawPolygon(points.data(), n);
        } catch (...) {
            // a curve that cannot be built is left out of the picture
        }
    };
    // The current curve is drawn up to aktIndex over the whole previous one.
    drawCurve(PreviousCurve(), int(PreviousCurve().size()) - 1, DarkRed);
    if (aktIndex() >= 0)
        drawCurve(CurrentCurve(), aktIndex(), Yellow);

    // Time axis with its grid.
    const QPen dotted(lineColor, 1, Qt::DotLine);
    canvas.setBackground(triangleColor);
    auto gridLine = [&](int x1, int y1, int x2, int y2) {
        canvas.setPen(dotted);
        canvas.setBackgroundMode(Qt::OpaqueMode);
        canvas.drawLine(x1, y1, x2, y2);
        canvas.setBackgroundMode(Qt::TransparentMode);
    };
    for (int k = 0; k <= 3; ++k) {
        // The labels sit at the thirds of the period: with S = 150 at 0, 50, 100 and 150, centred
        // and held between M and W.
        const int X = x(RoundHalfEven(S / 3.0) * k);
        const QString time = TimeText(k);
        const int w = metrics.horizontalAdvance(time);
        int xc = X - w / 2;
        if (xc + w > W)
            xc = W - w;
        else if (xc < M)
            xc = M;
        TextOut(canvas, left + xc, top + H + 2, time + ' ' + (k == 2 ? TimeUnit() : QString()), Qt::black,
                infoColor);
        // The frame already marks the right end, so the last label gets no grid line.
        if (k < 3)
            gridLine(left + X, top, left + X, top + H);
    }

    // Value axis with its grid and the unit.
    auto valueLabel = [&](double v, const QString &text) {
        int yc = y(v) - th / 2;
        if (yc + th > H)
            yc = H - th;
        else if (yc < M)
            yc = 1;
        TextOut(canvas, left + W + 5, top + yc, text, Qt::black, infoColor);
    };
    for (int k = 0; k <= 4; ++k) {
        // Five labels at the quarters of the range: 0 to 10 gives 0, 2.5, 5, 7.5 and 10, with grid
        // lines only at the inner three.
        const float v = float((yMax - yMin) * k / 4 + yMin);
        valueLabel(v, FixedText(v, 8, 2));
        if (k >= 1 && k <= 3) {
            const int yk = top + RoundHalfEven(k * H / 4.0);
            gridLine(left, yk, left + W, yk);
        }
    }
    // The unit goes between the top two labels, at seven eighths of the range.
    valueLabel((yMax - yMin) * 7 / 8 + yMin, Einheit().rightJustified(8));

    // Scale buttons, up above and down below their common edge.
    const int size = th / 2 + 2;
    // y is the common edge of both buttons; with th = 14, size is 9, and the up button spans top +
    // 2 to top + 11.
    m_buttons = QRect(left + W - size - 2, top + size + 2, size, size);
    const int bl = m_buttons.x();
    const int bt = m_buttons.y();
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Silver);
    Rectangle(canvas, bl, bt, bl + size, bt - size);
    Triangle(canvas, bl + 3, bt - 3, size - 6, -(size - 6));
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Silver);
    Rectangle(canvas, bl, bt, bl + size, bt + size);
    Triangle(canvas, bl + 3, bt + 3, size - 6, size - 6);

    // Ordered power.
    const int yb = y(Bestellt());
    canvas.setPen(QPen(Red, 1));
    canvas.drawLine(left, top + yb, left + W, top + yb);
    // The ordered power's label is drawn after the value labels, so it lies on top of them.
    TextOut(canvas, left + W + 5, top + yb - th / 2, FixedText(Bestellt(), 8, 2), Red, infoColor);

    if (aktIndex() < 0)
        return;
    const double T = TrendLstg();
    canvas.setPen(QPen(Yellow, 1));
    canvas.setBrush(Yellow);
    // The trend bar in the left margin runs from the zero line to the trend value.
    Rectangle(canvas, left + 1, top + y(0), left + M, top + y(T));
    // A negative ordered power is a minimum, so the trend is allowed at or above it, matching
    // CheckLimits.
    const bool allowed = Bestellt() >= 0 ? T <= Bestellt() : T >= Bestellt();
    const QColor trendColor = allowed ? Green : Red;
    TextOut(canvas, left + W + 5, top + th, Bezeichner(), Yellow, trendColor);
    TextOut(canvas, left + W + 5, top + 2 * th, FixedText(T, 0, 2) + ' ' + Einheit(), Yellow, trendColor);

    const int lh = int(1.02 * th);
    static constexpr std::array<double, 4> lineSteps = {0.9, 1.8, 2.7, 3.6};
    const QStringList lines = InfoLines();
    for (int j = 0; j < lines.size(); ++j)
        TextOut(canvas, left + 5, top + H + RoundHalfEven(lh * lineSteps.at(size_t(j))), lines.at(j), Qt::black,
                infoColor);
}

void TLstgDreieck::Print(int fontSize)
{
    Print(fontSize, DefaultPrinter());
}

void TLstgDreieck::Print(int fontSize, QPrinter &printer)
{
    // The restorer's destructor resets the cursor on every return, including a failed begin.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorRestore
    {
        ~CursorRestore() { QApplication::restoreOverrideCursor(); }
    } restore;

    printer.setDocName(Title());
    QPainter canvas;
    if (!canvas.begin(&printer))
        return;
    canvas.setFont(TriangleFont(fontSize > 0 ? fontSize : 8));
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::NoBrush);
    const int lh = RoundHalfEven(1.1 * canvas.fontMetrics().height());
    const int pageWidth = printer.width();
    const int pageHeight = printer.height();
    // Tenth-page margins; the drawing reaches half the width and a third of the height in
    // portrait, and the reverse in landscape.
    const int x0 = pageWidth / 10;
    const int y0 = pageHeight / 10;
    const bool portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
    const int right = portrait ? pageWidth / 2 : pageWidth / 3;
    const int bottom = portrait ? pageHeight / 3 : pageHeight / 2;
    TextOut(canvas, x0, y0 - lh,
            CaptionText(SharedTextId::PowerTriangleHeading) + QLatin1Char(' ') + DateTimeText(QDateTime::currentDateTime()),
            Qt::black);
    // Fixed print colours are used, so the printout does not depend on the screen colours.
    DrawTo(canvas, Qt::white, Silver, Qt::black, x0, y0, right, bottom);
}

void TLstgDreieck::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    DrawTo(canvas, BGDrei(), BGInfo(), LnColor(), 0, 0, width(), height());
}

void TLstgDreieck::Invalidate()
{
    update();
}

void TLstgDreieck::RedrawNow()
{
    repaint();
}

void TLstgDreieck::PlayWarning(const QString &fileName, const QString &text)
{
    // A missing file is not handed to the sound loader: its thread would outlive a closed window.
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        if (!m_sound)
            m_sound = new QSoundEffect(this);
        const QUrl source = QUrl::fromLocalFile(fileName);
        // The source is set only when the file changes, so a repeated warning does not reload it.
        if (m_sound->source() != source)
            m_sound->setSource(source);
        m_sound->play();   // asynchronous; without an audio device it stays silent
    }
    // The info signal goes out even when no file is played.
    emit SoundInfo(text + fileName);
}
