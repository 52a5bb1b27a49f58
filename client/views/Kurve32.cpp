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

// The chart area's offset in the control; ChartWidth takes 60 columns and ChartHeight 20 rows off
// the control. Example: 700 wide in vertical mode loses a value box of round(700 / 9) = 78,
// leaving 562 chart columns; in zoom mode 640.
constexpr int ChartLeft = 50;
constexpr int ChartTop = 10;

QColor FigureColour(const QColor &backColour)
{
    // White figures on a background darker than mid grey, black ones on lighter, so the mouse
    // figures stay visible.
    return qGray(backColour.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

// Restores the screen cursor and ends the document also when printing throws.
class PrintGuard
{
public:
    PrintGuard() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    // Ends an active painter, then restores the cursor set by the constructor, whether Print
    // returns or throws.
    ~PrintGuard()
    {
        if (painter.isActive())
            painter.end();
        QGuiApplication::restoreOverrideCursor();
    }
    QPainter painter;
};

} // namespace

// m_view is bound to the model's view, so m_model has to be constructed before it.
TKurve32::TKurve32(QWidget *parent) : QWidget(parent), m_view(m_model.View())
{
    // Changed only marks the image stale; SampleToShow renders at once with the value box on the
    // newest sample.
    connect(&m_model, &ChartModel::Changed, this, &TKurve32::Changed);
    connect(&m_model, &ChartModel::SampleToShow, this, &TKurve32::SampleToShow);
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
    // Zoom mode shows no value box, so the chart takes the whole width; other modes keep a ninth
    // of it.
    return m_view.KursorModus() == kmZoom ? 0 : int(std::nearbyint(width() / 9.0));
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
    ChartPainter(m_model).DrawChart(canvas, g);
}

void TKurve32::Changed(bool repaint)
{
    // m_invalid makes the next paint render the chart even when only the overlay was asked for;
    // with repaint false the redraw waits for the next paint.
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
    // Rendering drops an active cursor and any figure or level box; the cursor keeps its position.
    m_view.SetCursor(false, m_view.CursorPos());
    m_figure = Figure::None;
    m_levelBox = false;
    const int newest = m_model.Samples().WPtr();
    // The value box goes on the newest slot only when asked for, outside zoom mode and with WPtr
    // not negative; -1 means no box.
    m_timeBoxSlot = newestTimeBox && m_view.KursorModus() != kmZoom && newest >= 0 ? newest : -1;
    // A control without area keeps a null image, and paintEvent then draws nothing.
    if (width() < 1 || height() < 1) {
        m_cache = QImage();
        return;
    }
    if (m_cache.size() != size())
        m_cache = QImage(size(), QImage::Format_RGB32);
    QPainter canvas(&m_cache);
    canvas.setFont(font());
    DrawChart(canvas, 1, ChartTop, ChartLeft, ChartHeight(), ChartWidth(), m_model.LnColor(), m_model.BGColor());
}

void TKurve32::UpdateOverlay()
{
    // Tells the next paintEvent to reuse the cached chart; paintEvent clears the flag.
    m_overlayOnly = true;
    update();
}

// A paint draws the chart again into the cached image, unless only the cursor figures or the
// value box changed; then the cached chart, the figure and the value box.
void TKurve32::paintEvent(QPaintEvent *)
{
    try {
        // An ordinary paint, such as after the window was uncovered, renders again and so clears
        // the value box, since RenderChart(false) sets no time box.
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
    canvas.setPen(QPen(FigureColour(m_model.BGColor()), 1));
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
    ChartPainter painter(m_model);
    // A time box wins over a level box when both are set.
    if (m_timeBoxSlot >= 0)
        painter.DrawTimeBox(canvas, size(), ChartWidth(), ChartHeight(), m_timeBoxSlot);
    else if (m_levelBox)
        painter.DrawLevelBox(canvas, size(), ChartWidth(), ChartHeight(), m_levelBoxRow);
}

// --- mouse ---

void TKurve32::BeginMouseAction(int x, int y)
{
    m_view.SetLaufAnzeige(false);
    m_x0 = x;
    m_y0 = y;
    // The far corner starts one past the press, so a click without moving gives a one-by-one
    // frame.
    m_x1 = x + 1;
    m_y1 = y + 1;
    // The cursor starts at the sample right of the pressed column, kept within 1 ..
    // VisibleCount(), or at 1 when nothing is visible.
    m_view.SetCursor(true, std::clamp(m_view.PositionRightOf(1, x), 1, std::max(m_view.VisibleCount(), 1)));
    switch (m_view.KursorModus()) {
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
    UpdateOverlay();
}

void TKurve32::TrackMouse(int x, int y, bool buttonHeld)
{
    if (!buttonHeld) {
        // A cursor stepped by MoveCursor goes when the mouse moves.
        if (m_view.CursorActive()) {
            m_figure = Figure::None;
            m_view.SetCursor(false, m_view.CursorPos());
            UpdateOverlay();
        }
        return;
    }
    // Each move with the button held notes the mouse tick, from which the return to live display
    // is timed.
    m_view.NoteMouseAction();
    if (!m_view.CursorActive())
        return;
    const int oldX = m_x1;
    m_x1 = x;
    m_y1 = y;
    switch (m_view.KursorModus()) {
    case kmZoom:
        break;
    case kmVerti: {
        m_figureAt = x;
        const int at = m_view.CursorPos();
        // The search starts at the current position and runs in the mouse's direction, so the
        // cursor steps on from where it is.
        const int moved = x > oldX ? m_view.PositionRightOf(at, x) : m_view.PositionLeftOf(at, x);
        const int position = std::clamp(moved, 1, std::max(m_view.VisibleCount(), 1));
        // Windows are told and the value box moved only when the position changes.
        if (position != m_view.CursorPos()) {
            m_view.TrackCursor(position);
            m_timeBoxSlot = ChartSamples::Slot(m_view.Start() + position - 1);
            m_levelBox = false;
        }
        break;
    }
    case kmHori:
        m_figureAt = y;
        m_levelBox = true;
        // The level box takes the row within the chart: y 110 gives row 100.
        m_levelBoxRow = y - ChartTop;
        m_timeBoxSlot = -1;
        break;
    }
    UpdateOverlay();
}

void TKurve32::EndMouseAction()
{
    unsetCursor();
    // The cursor goes off, the tick is noted and the figure cleared before a zoom takes the press
    // corner and the last tracked corner.
    m_view.SetCursor(false, m_view.CursorPos());
    m_view.NoteMouseAction();
    m_figure = Figure::None;
    UpdateOverlay();
    if (m_view.KursorModus() == kmZoom)
        m_view.ZoomFrame(m_x0, m_y0, m_x1, m_y1, ChartHeight());
}

void TKurve32::MoveCursor(int delta)
{
    m_view.MoveCursor(delta);
    const int slot = ChartSamples::Slot(m_view.Start() + m_view.CursorPos());
    m_figure = Figure::VerticalLine;
    // SampleX counts from the chart's left, so ChartLeft is added for the line's column in the
    // control.
    m_figureAt = m_view.SampleX(slot) + ChartLeft;
    // Only vertical mode moves the value box with the cursor; other modes keep theirs.
    if (m_view.KursorModus() == kmVerti) {
        m_timeBoxSlot = slot;
        m_levelBox = false;
    }
    UpdateOverlay();
}

// The mouse handlers keep every error inside the component: a chart never takes its window down.
void TKurve32::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts and ends mouse actions; moves test the held left button
    // themselves.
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
    QApplication::clipboard()->setText(m_model.Files().ClipboardText());
}

void TKurve32::Print(int fontSize, QPrinter &printer)
{
    PrintGuard guard;
    printer.setDocName(m_model.Title());
    QPainter &canvas = guard.painter;
    // A printer that does not start throws; the guard still restores the cursor.
    if (!canvas.begin(&printer))
        throw std::runtime_error("Cannot print: the printer did not start");
    // The page is drawn at the printer's pixel size, in landscape when the page layout says so,
    // with the given font size.
    ChartPainter(m_model).PrintPage(canvas, printer.width(), printer.height(),
                                  printer.pageLayout().orientation() == QPageLayout::Landscape, fontSize);
    // The sample columns now hold printer pixels.
    Changed(true);
}
