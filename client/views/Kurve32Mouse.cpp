// Zoom frame, vertical and horizontal cursors, the whole view and the return to live display.

#include "Kurve32.h"

#include "Clock.h"

#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>

namespace {

// The same chart corner RenderChart passes to DrawChart, so mouse coordinates and sample columns
// agree.
constexpr int ChartLeft = 50;
constexpr int ChartTop = 10;
constexpr int MinZoomFrame = 11;     // pixels in both directions
constexpr int MinZoomSamples = 5;    // a time zoom needs more

} // namespace

int TKurve32::CursorColumn(int slot) const
{
    // The slot is taken modulo the ring, so callers may pass m_start plus a position; position p
    // means slot m_start + p - 1.
    return m_x.at(size_t(Slot(slot))) + ChartLeft;
}

int TKurve32::PositionRightOf(int position, int column) const
{
    // Steps right by the drawing step to the first position whose sample column is at or right of
    // column, at most m_visibleCount + 1: with a step of 4 pixels, position 1 lies at column 48,
    // position 2 at 52 and so on, and column 57 gives position 4.
    const int step = std::max(m_drawStep, 1);
    int p = std::max(position, 1);
    while (m_visibleCount >= p && CursorColumn(m_start + p - 1) < column)
        p += step;
    return std::min(p, m_visibleCount + 1);
}

int TKurve32::PositionLeftOf(int position, int column) const
{
    // The mirror of PositionRightOf: steps left while the sample lies right of column, stopping
    // the loop at 2 and returning at least 1.
    const int step = std::max(m_drawStep, 1);
    int p = std::min(position, m_visibleCount + 1);
    while (p > 2 && column < CursorColumn(m_start + p - 1))
        p -= step;
    return std::max(p, 1);
}

void TKurve32::BeginMouseAction(int x, int y)
{
    SetLaufAnzeige(false);
    m_cursorActive = true;
    m_x0 = x;
    m_y0 = y;
    // The figure starts one pixel wide, so a frame drawn with no movement is never zero sized.
    m_x1 = x + 1;
    m_y1 = y + 1;
    // The cursor starts on the first sample at or right of the press.
    m_cursorPos = std::clamp(PositionRightOf(1, x), 1, std::max(m_visibleCount, 1));
    switch (m_kursorModus) {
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
        if (m_cursorActive) {
            m_figure = Figure::None;
            m_cursorActive = false;
            UpdateOverlay();
        }
        return;
    }
    // The tick is taken only while the button is held; the live display waits for this tick.
    m_lastMouseTick = programClock().tickMs();
    if (!m_cursorActive)
        return;
    const int oldX = m_x1;
    m_x1 = x;
    m_y1 = y;
    switch (m_kursorModus) {
    case kmZoom:
        break;
    case kmVerti: {
        m_figureAt = x;
        // The search goes in the direction the mouse moved, and OnCursPos is sent only when the
        // position changes.
        const int moved = x > oldX ? PositionRightOf(m_cursorPos, x) : PositionLeftOf(m_cursorPos, x);
        const int position = std::clamp(moved, 1, std::max(m_visibleCount, 1));
        if (position != m_cursorPos) {
            m_cursorPos = position;
            m_timeBoxSlot = Slot(m_start + m_cursorPos - 1);
            m_levelBox = false;
            emit OnCursPos(m_cursorPos);
        }
        break;
    }
    case kmHori:
        m_figureAt = y;
        m_levelBox = true;
        // The level box row counts from the chart top, not from the widget.
        m_levelBoxRow = y - ChartTop;
        m_timeBoxSlot = -1;
        break;
    }
    UpdateOverlay();
}

void TKurve32::EndMouseAction()
{
    unsetCursor();
    m_cursorActive = false;
    m_lastMouseTick = programClock().tickMs();
    m_figure = Figure::None;
    UpdateOverlay();
    if (m_kursorModus != kmZoom)
        return;
    // A frame under 11 pixels in either direction does nothing, not even a value zoom.
    if (std::abs(m_x0 - m_x1) < MinZoomFrame || std::abs(m_y0 - m_y1) < MinZoomFrame)
        return;
    if (m_x1 > m_x0) {
        const int end = PositionRightOf(m_cursorPos, m_x1);
        // A frame dragged right keeps positions m_cursorPos to end, and a time zoom needs more
        // than 5: position 10 and end 30 move m_start 9 slots on and show 20 samples.
        if (end - m_cursorPos > MinZoomSamples) {
            m_start = Slot(m_start + m_cursorPos - 1);
            m_visibleCount = end - m_cursorPos;
            m_viewSaved = true;
        }
    } else {
        const int first = PositionLeftOf(m_cursorPos, m_x1);
        if (m_cursorPos - first > MinZoomSamples) {
            m_start = Slot(m_start + first);
            m_visibleCount = m_cursorPos - first;
            m_viewSaved = true;
        }
    }
    // The value zoom applies also when the time range stayed; rows count against the whole chart.
    if (ChartHeight() > 0) {
        const int top = std::min(m_y0, m_y1) - ChartTop;
        const int bottom = std::max(m_y0, m_y1) - ChartTop;
        for (int i = 0; i < m_maxKurven; ++i)
            if (m_curves.at(size_t(i)).Shown)
                ZoomCurveRange(i, top, bottom);
    }
    DoNorm();
    DoCursMax();
    Invalidate();
}

void TKurve32::ZoomCurveRange(int index, int top, int bottom)
{
    TKurvenRec &curve = m_curves.at(size_t(index));
    m_saved.at(size_t(index)) = {curve.Low, curve.High};
    // Rows map linearly onto the old range: height 200, Low 0, High 100 and rows 50 to 150 give a
    // new range of 25 to 75.
    const double h = ChartHeight();
    const double span = double(curve.High) - curve.Low;
    const float low = float((h - bottom) / h * span + curve.Low);
    const float high = float((h - top) / h * span + curve.Low);
    curve.Low = low;
    curve.High = high;
}

void TKurve32::RestoreSavedRanges()
{
    // Every curve is restored, including those never zoomed, which get back whatever m_saved holds
    // for them.
    for (int i = 0; i < m_maxKurven; ++i) {
        TKurvenRec &curve = m_curves.at(size_t(i));
        curve.Low = m_saved.at(size_t(i)).Low;
        curve.High = m_saved.at(size_t(i)).High;
    }
}

void TKurve32::MoveCursor(int delta)
{
    int64_t position = m_cursorPos;
    // The delta applies only while a cursor is up; the first call just shows the cursor at the
    // current position.
    if (m_cursorActive)
        position += delta;
    m_cursorPos = int(std::clamp<int64_t>(position, 1, std::max(m_visibleCount, 1)));
    const int slot = Slot(m_start + m_cursorPos);
    m_figure = Figure::VerticalLine;
    m_figureAt = CursorColumn(slot);
    if (m_kursorModus == kmVerti) {
        m_timeBoxSlot = slot;
        m_levelBox = false;
    }
    emit OnCursPos(m_cursorPos);
    m_cursorActive = true;
    UpdateOverlay();
}

bool TKurve32::ToggleWholeView()
{
    // The ranges are restored both ways, and the return value tells whether the whole view is now
    // shown.
    RestoreSavedRanges();
    if (m_viewSaved) {
        m_viewSaved = false;
        m_start = m_savedStart;
        m_visibleCount = m_savedVisible;
    } else {
        // MaxVisible + MaxSich = RingSize: the whole view ends with the newest sample.
        m_viewSaved = true;
        m_cursorActive = false;
        m_start = Slot(m_wPtr + MaxSich());
        m_visibleCount = m_maxVisible;
        SetLaufAnzeige(false);
    }
    DoNorm();
    DoCursMax();
    Invalidate();
    return m_viewSaved;
}

void TKurve32::ResumeLive()
{
    RestoreSavedRanges();
    m_cursorActive = false;
    // Restores the saved ranges, drops the cursor and turns the live display on again before
    // redrawing.
    SetLaufAnzeige(true);
    DoNorm();
    Invalidate();
}

// The mouse handlers keep every error inside the component: a chart never takes its window down.
void TKurve32::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts a mouse action; the other buttons do nothing.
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
        // The move handler runs on every move, with or without a button, so that TrackMouse can
        // hide a cursor stepped by MoveCursor.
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
