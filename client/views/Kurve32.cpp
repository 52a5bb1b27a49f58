// The chart on the screen: the cached image, the mouse figures and value boxes, and printing.

#include "Kurve32.h"

#include "ClientTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr int ChartLeft = 50;
constexpr int ChartTop = 10;

QColor FigureColour(const QColor &backColour)
{
    return qGray(backColour.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

// Restores the screen cursor and ends the document also when printing throws.
class PrintGuard
{
public:
    PrintGuard() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~PrintGuard()
    {
        if (painter.isActive())
            painter.end();
        QGuiApplication::restoreOverrideCursor();
    }
    QPainter painter;
};

} // namespace

TKurve32::TKurve32(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont chartFont(QStringLiteral("Arial"));
    chartFont.setPointSize(8);
    setFont(chartFont);
    setToolTip(HintText(KurveTextId::DesignHint));
}

void TKurve32::SetLanguage(TLanguage language)
{
    m_language = language;
    // The Portuguese table holds the English hint.
    setToolTip(LoadText(CaptionBaseOf(language) + 20000 + KurveTextId::ChartHint));
}

int TKurve32::CursorBoxWidth() const
{
    return KursorModus() == kmZoom ? 0 : int(std::nearbyint(width() / 9.0));
}

int TKurve32::ChartHeight() const
{
    return height() - 20;
}

int TKurve32::ChartWidth() const
{
    return width() - CursorBoxWidth() - 60;
}

void TKurve32::DrawChart(QPainter &canvas, int factor, int top, int left, int height, int width,
                         const QColor &lineColour, const QColor &backColour)
{
    ChartGeometry g;
    g.Area = rect();
    g.Top = top;
    g.Left = left;
    g.Height = height;
    g.Width = width;
    g.Factor = factor;
    g.LineColour = lineColour;
    g.BackColour = backColour;
    ChartPainter(*this).DrawChart(canvas, g);
}

void TKurve32::Changed(bool repaint)
{
    m_invalid = true;
    if (repaint)
        update();
}

void TKurve32::SampleToShow()
{
    RenderChart(true);
    UpdateOverlay();
}

void TKurve32::RenderChart(bool newestTimeBox)
{
    m_invalid = false;
    SetCursor(false, CursorPos());
    m_figure = Figure::None;
    m_levelBox = false;
    m_timeBoxSlot = newestTimeBox && KursorModus() != kmZoom && WPtr() >= 0 ? WPtr() : -1;
    if (width() < 1 || height() < 1) {
        m_cache = QImage();
        return;
    }
    if (m_cache.size() != size())
        m_cache = QImage(size(), QImage::Format_RGB32);
    QPainter canvas(&m_cache);
    canvas.setFont(font());
    DrawChart(canvas, 1, ChartTop, ChartLeft, ChartHeight(), ChartWidth(), LnColor(), BGColor());
}

void TKurve32::UpdateOverlay()
{
    m_overlayOnly = true;
    update();
}

// A paint draws the chart again into the cached image, unless only the cursor figures or the
// value box changed; then the cached chart, the figure and the value box.
void TKurve32::paintEvent(QPaintEvent *)
{
    try {
        if (m_invalid || !m_overlayOnly || m_cache.size() != size())
            RenderChart(false);
        m_overlayOnly = false;
        if (!m_cache.isNull())
            PaintOverlay();
    } catch (const std::exception &error) {
        qWarning("TKurve32: %s", error.what());
    }
}

void TKurve32::PaintOverlay()
{
    QPainter canvas(this);
    canvas.drawImage(0, 0, m_cache);
    canvas.setPen(QPen(FigureColour(BGColor()), 1));
    canvas.setBrush(Qt::NoBrush);
    switch (m_figure) {
    case Figure::ZoomFrame:
        canvas.drawPolygon(QPolygon({QPoint(m_x0, m_y0), QPoint(m_x1, m_y0), QPoint(m_x1, m_y1),
                                     QPoint(m_x0, m_y1)}));
        break;
    case Figure::VerticalLine:
        canvas.drawLine(m_figureAt, 11, m_figureAt, ChartHeight() + 9);
        break;
    case Figure::HorizontalLine:
        canvas.drawLine(51, m_figureAt, ChartWidth() + 49, m_figureAt);
        break;
    case Figure::None:
        break;
    }
    ChartPainter painter(*this);
    if (m_timeBoxSlot >= 0)
        painter.DrawTimeBox(canvas, size(), ChartWidth(), ChartHeight(), m_timeBoxSlot);
    else if (m_levelBox)
        painter.DrawLevelBox(canvas, size(), ChartWidth(), ChartHeight(), m_levelBoxRow);
}

// --- mouse ---

void TKurve32::BeginMouseAction(int x, int y)
{
    SetLaufAnzeige(false);
    m_x0 = x;
    m_y0 = y;
    m_x1 = x + 1;
    m_y1 = y + 1;
    SetCursor(true, std::clamp(PositionRightOf(1, x), 1, std::max(VisibleCount(), 1)));
    switch (KursorModus()) {
    case kmZoom:
        setCursor(Qt::SizeFDiagCursor);
        m_figure = Figure::ZoomFrame;
        break;
    case kmVerti:
        setCursor(Qt::SizeHorCursor);
        m_figure = Figure::VerticalLine;
        m_figureAt = m_x1;
        break;
    case kmHori:
        setCursor(Qt::SizeVerCursor);
        m_figure = Figure::HorizontalLine;
        m_figureAt = m_y1;
        break;
    }
    DoLaufChange();
    UpdateOverlay();
}

void TKurve32::TrackMouse(int x, int y, bool buttonHeld)
{
    if (!buttonHeld) {
        // A cursor stepped by MoveCursor goes when the mouse moves.
        if (CursorActive()) {
            m_figure = Figure::None;
            SetCursor(false, CursorPos());
            UpdateOverlay();
        }
        return;
    }
    NoteMouseAction();
    if (!CursorActive())
        return;
    const int oldX = m_x1;
    m_x1 = x;
    m_y1 = y;
    switch (KursorModus()) {
    case kmZoom:
        break;
    case kmVerti: {
        m_figureAt = x;
        const int moved = x > oldX ? PositionRightOf(CursorPos(), x) : PositionLeftOf(CursorPos(), x);
        const int position = std::clamp(moved, 1, std::max(VisibleCount(), 1));
        if (position != CursorPos()) {
            SetCursor(true, position);
            m_timeBoxSlot = Slot(Start() + position - 1);
            m_levelBox = false;
            emit OnCursPos(position);
        }
        break;
    }
    case kmHori:
        m_figureAt = y;
        m_levelBox = true;
        m_levelBoxRow = y - ChartTop;
        m_timeBoxSlot = -1;
        break;
    }
    UpdateOverlay();
}

void TKurve32::EndMouseAction()
{
    unsetCursor();
    SetCursor(false, CursorPos());
    NoteMouseAction();
    m_figure = Figure::None;
    UpdateOverlay();
    if (KursorModus() == kmZoom)
        ZoomFrame(m_x0, m_y0, m_x1, m_y1, ChartHeight());
}

void TKurve32::MoveCursor(int delta)
{
    ChartModel::MoveCursor(delta);
    const int slot = Slot(Start() + CursorPos());
    m_figure = Figure::VerticalLine;
    m_figureAt = SampleX(slot) + ChartLeft;
    if (KursorModus() == kmVerti) {
        m_timeBoxSlot = slot;
        m_levelBox = false;
    }
    UpdateOverlay();
}

// The mouse handlers keep every error inside the component: a chart never takes its window down.
void TKurve32::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    try {
        BeginMouseAction(event->position().toPoint().x(), event->position().toPoint().y());
    } catch (const std::exception &error) {
        qWarning("TKurve32: %s", error.what());
    }
}

void TKurve32::mouseMoveEvent(QMouseEvent *event)
{
    try {
        TrackMouse(event->position().toPoint().x(), event->position().toPoint().y(),
                   event->buttons() & Qt::LeftButton);
    } catch (const std::exception &error) {
        qWarning("TKurve32: %s", error.what());
    }
}

void TKurve32::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    try {
        EndMouseAction();
    } catch (const std::exception &error) {
        qWarning("TKurve32: %s", error.what());
    }
}

// --- clipboard and paper ---

void TKurve32::CopyToClipboard() const
{
    QApplication::clipboard()->setText(ClipboardText());
}

void TKurve32::Print(int fontSize, QPrinter &printer)
{
    PrintGuard guard;
    printer.setDocName(Title());
    QPainter &canvas = guard.painter;
    if (!canvas.begin(&printer))
        throw std::runtime_error("Cannot print: the printer did not start");
    ChartPainter(*this).PrintPage(canvas, printer.width(), printer.height(),
                                  printer.pageLayout().orientation() == QPageLayout::Landscape, fontSize);
    // The sample columns now hold printer pixels.
    Changed(true);
}
