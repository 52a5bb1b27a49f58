/*
 * Builds and shows the chart legend. The free functions make the fixed-width header and row texts,
 * choose each row's text colour and find where the window goes. TGraphicInfo keeps one curve
 * record per curve and paints the shown ones, one row each under a header, into an off-screen
 * image. TFormGrafikInfo is the tool window holding a TGraphicInfo; it passes the curve, colour
 * and date-form setters on, and in ShowBeside sizes itself to the rows and places itself with
 * LegendPlace. The colour and date-form setters only store their value; the legend shows it at its
 * next paint.
 */
#include "GrafikInfo.h"

#include "ClientTexts.h"
#include "KurvenParam32.h"

#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

QString TimeInPattern(TDateTime t, TDaTiForm form)
{
    return DecodeDateTime(t).toString(DaTiFormPattern(form));
}

} // namespace

QColor LegendTextColour(const QColor &curve, const QColor &line, const QColor &background)
{
    // qGray weighs red 11, green 16 and blue 5 of 32: pure blue (0, 0, 255) gives 39, so on black
    // (0) the difference 39 is below 64 and the row takes the line colour.
    constexpr int MinContrast = 64;   // grey levels between text and background
    return std::abs(qGray(curve.rgb()) - qGray(background.rgb())) < MinContrast ? line : curve;
}

QPoint LegendPlace(const QRect &view, QSize legend, const QRect &screen)
{
    // Tried in order: right of the view at its top, then left of it, then at its left edge just
    // below it. Example: view 100 .. 799, legend 300 wide, screen 0 .. 1023: 800 + 300 passes 1024
    // and 100 - 300 is below 0, so x is 100 and y the row under the view.
    int x = view.right() + 1;
    int y = view.top();
    if (x + legend.width() > screen.right() + 1) {
        x = view.left() - legend.width();
        if (x < screen.left()) {
            x = view.left();
            y = view.bottom() + 1;
        }
    }
    // std::max keeps the upper bound at or above the lower one when the legend is wider or taller
    // than the screen, as std::clamp needs; the legend then starts at the screen's left or top
    // edge.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - legend.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - legend.height()));
    return {x, y};
}

QString LegendHeader(TDaTiForm form)
{
    // The Min and Max headings are pushed right by the date pattern's length plus five, above each
    // row's time and value pair.
    const QString blanks(DaTiFormPattern(form).size() + 5, QLatin1Char(' '));
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(PadText(CaptionText(KurveTextId::ParamCaptions), 14), PadText(CaptionText(SharedTextId::UnitShort), 5),
             QStringLiteral("     0 %"), QStringLiteral("   100 %"), blanks + QStringLiteral("Min"),
             blanks + QStringLiteral("Max"));
}

QString LegendLine(const TKurvenRec &record, TDaTiForm form)
{
    return QStringLiteral("%1 %2 %3 %4 %5%6 %7%8")
        .arg(PadText(record.Name, 14), PadText(record.Unit, 5), LegendNumber(record.Low),
             LegendNumber(record.High), TimeInPattern(record.MinTime, form), LegendNumber(record.MinSeen),
             TimeInPattern(record.MaxTime, form), LegendNumber(record.MaxSeen));
}

TGraphicInfo::TGraphicInfo(QWidget *parent) : QWidget(parent)
{
    m_captionFont = QFont(QStringLiteral("Arial"), 14);
    m_captionFont.setUnderline(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(400, 300);
}

void TGraphicInfo::SetCaptionFont(const QFont &font)
{
    m_captionFont = font;
    update();
}

void TGraphicInfo::SetMaxKurven(int count)
{
    if (count <= 0 || count > ChartSamples::MaxCurveCount)
        return;
    const int old = MaxKurven();
    m_records.resize(size_t(count));
    // Growing from 3 to 5 resets indices 2, 3 and 4; shrinking from 5 to 2 starts the loop at 4,
    // not below 2, so resize alone drops the tail.
    for (int i = std::max(old - 1, 0); i < count; ++i)
        m_records.at(size_t(i)) = TKurvenRec();
    update();
}

void TGraphicInfo::SetKurve(int index, const TKurvenRec &record, bool redraw)
{
    if (index < 0 || index >= MaxKurven())
        return;
    TKurvenRec &r = m_records.at(size_t(index));
    r = record;
    // Colour and style kept inside their tables let DrawLegend index CurvePalette and CurveStyles
    // with at() without going out of range.
    r.Colour = NonNegativeMod(record.Colour, int(CurvePalette.size()));
    r.Style = NonNegativeMod(record.Style, int(CurveStyles.size()));
    if (redraw)
        repaint();
}

void TGraphicInfo::DrawLegend(QPainter &canvas) const
{
    canvas.fillRect(rect(), m_bgColor);
    int n = 0;
    for (const TKurvenRec &r : m_records)
        n += r.Shown ? 1 : 0;
    const int x0 = width() / 6;
    // Rows for the header and n records plus half a row above and below: height 300 with 4 shown
    // records gives lineHeight 50 and y0 25, the header at 25 and rows at 75, 125, 175 and 225. n
    // + 2 is never zero.
    const double lineHeight = height() / double(n + 2);
    const int y0 = int(std::nearbyint(lineHeight * 0.5));
    const int ascent = canvas.fontMetrics().ascent();
    canvas.setPen(m_lnColor);
    canvas.drawText(x0, y0 + ascent, LegendHeader(m_daTiFoKurs));
    int k = 0;
    for (const TKurvenRec &r : m_records) {
        if (!r.Shown)
            continue;
        // k counts shown records only, so hidden ones leave no gap.
        const int y = int(std::trunc(++k * lineHeight + y0));
        const QColor colour(CurvePalette.at(size_t(r.Colour)));
        const TCurveStyle &style = CurveStyles.at(size_t(r.Style));
        canvas.setPen(QPen(colour, style.Width, style.Pen));
        canvas.setBrush(Qt::NoBrush);
        const int a = int(std::nearbyint(y0 * 0.5));
        // The bars rise from the row's own top (the curve's y).
        DrawCurveStyleSample(canvas, style, 0, int(std::nearbyint(x0 / 5.0)), y + y0, a, y + 2 + a);
        canvas.setPen(LegendTextColour(colour, m_lnColor, m_bgColor));
        canvas.drawText(x0, y + ascent, LegendLine(r, m_daTiFoKurs));
    }
}

QSize TGraphicInfo::sizeHint() const
{
    // The widest of the header and the rows; the text starts at a sixth of the width.
    const QFontMetrics metrics(font());
    int n = 0;
    int text = metrics.horizontalAdvance(LegendHeader(m_daTiFoKurs) + QLatin1Char(' '));
    for (const TKurvenRec &r : m_records) {
        if (!r.Shown)
            continue;
        ++n;
        text = std::max(text, metrics.horizontalAdvance(LegendLine(r, m_daTiFoKurs) + QLatin1Char(' ')));
    }
    const int lineHeight = metrics.height() + metrics.height() / 2;
    // The text takes five sixths of the width from x0 = width / 6 on, so the width is text * 6 / 5
    // plus one average character: 500 pixels of text give 600 plus that. Each of the n + 2 rows
    // gets one and a half font heights, matching DrawLegend's division by n + 2.
    return {text * 6 / 5 + metrics.averageCharWidth(), lineHeight * (n + 2)};
}

void TGraphicInfo::paintEvent(QPaintEvent *)
{
    // Errors such as an index out of range in at() are logged here rather than leaving the Qt
    // event handler.
    try {
        // Drawn off screen first, so the rows do not flicker.
        QImage image(size(), QImage::Format_RGB32);
        image.fill(m_bgColor);
        {
            QPainter canvas(&image);
            canvas.setFont(font());
            if (MaxKurven() > 0)
                DrawLegend(canvas);
        }
        QPainter(this).drawImage(0, 0, image);
    } catch (const std::exception &e) {
        qWarning("TGraphicInfo: %s", e.what());
    }
}

TFormGrafikInfo::TFormGrafikInfo(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(CaptionText(KurveTextId::InfoCaption));
    // A fixed-pitch font lines up the padded columns of LegendHeader and LegendLine; GraphicInfo1
    // inherits it as a child widget, and its sizeHint measures with it.
    QFont courier(QStringLiteral("Courier New"), 8);
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    setFont(courier);
    resize(334, 141);
    GraphicInfo1 = new TGraphicInfo(this);
    GraphicInfo1->setObjectName(QStringLiteral("GraphicInfo1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GraphicInfo1);
}

void TFormGrafikInfo::SetBGColor(const QColor &colour)
{
    GraphicInfo1->SetBGColor(colour);
}

void TFormGrafikInfo::SetLnColor(const QColor &colour)
{
    GraphicInfo1->SetLnColor(colour);
}

void TFormGrafikInfo::SetDaTiFoKurs(TDaTiForm form)
{
    GraphicInfo1->SetDaTiFoKurs(form);
}

void TFormGrafikInfo::SetKurve(int index, const TKurvenRec &record, bool redraw)
{
    GraphicInfo1->SetKurve(index, record, redraw);
}

void TFormGrafikInfo::SetMaxKurven(int count)
{
    GraphicInfo1->SetMaxKurven(count);
}

void TFormGrafikInfo::SetTitle(const QString &text)
{
    setWindowTitle(text);
}

void TFormGrafikInfo::ShowBeside(const QWidget *view)
{
    // Resized first, so frameGeometry gives the new size for the placement.
    resize(GraphicInfo1->sizeHint());
    const QRect global(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QScreen *screen = view->screen();
    // Without a screen, a 4096 by 4096 area from the view's top left serves as bounds.
    move(LegendPlace(global, frameGeometry().size(), screen ? screen->availableGeometry() : QRect(global.topLeft(), QSize(4096, 4096))));
    show();
}
