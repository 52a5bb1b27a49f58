// The chart's view: live display, the window onto the ring, its layout, the cursor and the zoom.

#include "ChartView.h"

#include "ChartModel.h"
#include "Clock.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Left margin of the plot; stored columns are relative to it and get it added before they are
// compared with mouse columns.
constexpr int ChartLeft = 50;
// Top margin subtracted from mouse rows before the value zoom.
constexpr int ChartTop = 10;
constexpr int MinZoomFrame = 11;     // pixels in both directions
constexpr int MinZoomSamples = 5;    // a time zoom needs more

} // namespace

// m_x holds one column per ring slot, indexed by slot and not by visible position; m_maxVisible
// starts at the whole ring, so MaxSich starts at 0.
ChartView::ChartView(ChartModel &model)
    : m_model(model), m_samples(model.Samples()), m_maxVisible(ChartSamples::RingSize),
      m_x(size_t(ChartSamples::RingSize), 0)
{
}

// --- properties ---

void ChartView::SetLaufAnzeige(bool on)
{
    m_laufAnzeige = on;
    // Stamping the mouse time on every switch delays FollowNewest's automatic return to live by
    // LiveResumeMs.
    NoteMouseAction();
    emit m_model.OnLaufChange(on);
}

void ChartView::SetMaxLauf(int count)
{
    // The upper bound equals MaxVisible. A new length drops any held view and the time layout, and
    // the live window starts at slot 0 until FollowNewest places it.
    if (count < 3 || count > ChartSamples::RingSize - MaxSich())
        return;
    m_maxLauf = count;
    m_viewSaved = false;
    m_start = m_savedStart = 0;
    m_drawStep = 1;
    m_tMin = m_tMax = 0;
    m_xStep = 0;
    m_visibleCount = m_savedVisible = count;
    emit m_model.Changed(false);
    CursorToMiddle();
}

void ChartView::SetMaxVisible(int count)
{
    // MaxVisible and MaxSich share m_maxVisible, so their sum is always RingSize.
    if (count > 1 && count < ChartSamples::RingSize)
        m_maxVisible = count;
}

int ChartView::MaxSich() const
{
    return ChartSamples::RingSize - m_maxVisible;
}

void ChartView::SetMaxSich(int count)
{
    if (count >= 0 && count < ChartSamples::RingSize)
        m_maxVisible = ChartSamples::RingSize - count;
}

void ChartView::SetKursorModus(TKursorMode mode)
{
    m_kursorModus = mode;
    emit m_model.OnCuMoChange(mode);
    emit m_model.Changed(true);
}

// --- following the samples ---

bool ChartView::FollowNewest(bool redraw)
{
    // A held zoom or whole view keeps its start; the live view follows the newest sample.
    m_savedStart = ChartSamples::Slot(m_samples.WPtr() + ChartSamples::RingSize - m_maxLauf);
    // With the newest sample at slot 10 and MaxLauf 100, the start above is 2910, so positions
    // 1..100 run up to slot 10.
    if (!m_viewSaved)
        m_start = m_savedStart;
    m_cursorActive = false;
    // Live display returns by itself once no mouse action came for more than LiveResumeMs.
    if (!m_laufAnzeige && programClock().tickMs() - m_lastMouseTick > LiveResumeMs)
        SetLaufAnzeige(true);
    if (!redraw || !m_laufAnzeige)
        return false;
    // A held view is dropped only once live display is on, returning to the saved count with the
    // cursor centred.
    if (m_viewSaved) {
        m_start = m_savedStart;
        m_visibleCount = m_savedVisible;
        m_viewSaved = false;
        CursorToMiddle();
    }
    return true;
}

void ChartView::ResetCursor()
{
    m_cursorActive = false;
    m_cursorPos = 0;
    ClearColumns();
}

void ChartView::ClearColumns()
{
    std::fill(m_x.begin(), m_x.end(), 0);
}

void ChartView::CursorToMiddle()
{
    // Example: 101 visible samples put the cursor at 50.
    m_cursorPos = m_visibleCount / 2;
    emit m_model.OnCursMax(m_visibleCount);
}

void ChartView::TellRanges()
{
    for (int i = 0; i < m_samples.MaxKurven(); ++i)
        if (m_samples.GetKurvenRec(i).Shown)
            emit m_model.OnNorm(i, m_samples.GetKurvenRec(i));
}

// --- layout ---

int ChartView::SampleX(int slot) const
{
    // at() throws for a slot outside 0..RingSize-1, so callers pass indexes through Slot.
    return m_x.at(size_t(slot));
}

bool ChartView::TimesAscending() const
{
    // Equal times count as ascending; the first time is compared against 0.
    TDateTime previous = 0;
    for (int i = 1; i <= m_visibleCount; ++i) {
        const TDateTime t = m_samples.SampleTime(ChartSamples::Slot(m_start + i));
        if (t < previous)
            return false;
        previous = t;
    }
    return true;
}

int ChartView::TimeToX(TDateTime t, int width) const
{
    // A span that is not positive, a NaN one included, maps every time to column 0.
    if (!(m_tMax > m_tMin))
        return 0;
    t = std::clamp(t, m_tMin, m_tMax);
    // Example: range 1.0..1.5 days, t 1.25 and width 200 give column 100.
    return int((t - m_tMin) / (m_tMax - m_tMin) * width);
}

void ChartView::LayOut(int width, bool thinned)
{
    if (width < 1 || m_visibleCount < 1)
        return;
    // Example: 3000 samples on 600 pixels draw every 6th sample (3000 / 600 + 1) with a step of
    // 0.2 pixels.
    m_drawStep = thinned ? m_visibleCount / width + 1 : 1;
    m_xStep = double(width) / m_visibleCount;
    m_tMin = m_samples.SampleTime(ChartSamples::Slot(m_start + 1));
    m_tMax = m_samples.SampleTime(ChartSamples::Slot(m_start + m_visibleCount));
    // An empty first sample, a range that does not increase or times out of order force even
    // spacing.
    m_equidistant = !(m_tMin > 0 && m_tMin < m_tMax) || !TimesAscending();
    const bool even = m_equidistant || m_model.Aequi();
    // Position 0, the slot before the first visible one, is laid out too. When evenly spaced,
    // position i sits at the centre of its cell: width 600 and 3 samples give -100, 100, 300, 500.
    for (int i = 0; i <= m_visibleCount; ++i) {
        const int slot = ChartSamples::Slot(m_start + i);
        m_x.at(size_t(slot)) = even ? int(i * m_xStep - m_xStep / 2) : TimeToX(m_samples.SampleTime(slot), width);
    }
}

void ChartView::RestoreSteps(int drawStep, double xStep)
{
    m_drawStep = drawStep;
    m_xStep = xStep;
}

// --- cursor, zoom and views ---

int ChartView::PositionRightOf(int position, int column) const
{
    const int step = std::max(m_drawStep, 1);
    int p = std::max(position, 1);
    // p moves by the draw step while the column stored for slot m_start+p-1, plus ChartLeft, is
    // left of column; the result stays in 1..visibleCount+1.
    while (m_visibleCount >= p && m_x.at(size_t(ChartSamples::Slot(m_start + p - 1))) + ChartLeft < column)
        p += step;
    return std::min(p, m_visibleCount + 1);
}

int ChartView::PositionLeftOf(int position, int column) const
{
    const int step = std::max(m_drawStep, 1);
    int p = std::min(position, m_visibleCount + 1);
    // Mirrors PositionRightOf, stepping down while p is above 2; the result is at least 1.
    while (p > 2 && column < m_x.at(size_t(ChartSamples::Slot(m_start + p - 1))) + ChartLeft)
        p -= step;
    return std::max(p, 1);
}

void ChartView::SetCursor(bool active, int position)
{
    m_cursorActive = active;
    m_cursorPos = position;
}

void ChartView::TrackCursor(int position)
{
    SetCursor(true, position);
    emit m_model.OnCursPos(position);
}

void ChartView::NoteMouseAction()
{
    m_lastMouseTick = programClock().tickMs();
}

void ChartView::ZoomFrame(int x0, int y0, int x1, int y1, int chartHeight)
{
    // A frame under 11 pixels in either direction changes nothing, not even the value ranges.
    if (std::abs(x0 - x1) < MinZoomFrame || std::abs(y0 - y1) < MinZoomFrame)
        return;
    if (x1 > x0) {
        const int end = PositionRightOf(m_cursorPos, x1);
        if (end - m_cursorPos > MinZoomSamples) {
            // The new position 1 is the old cursor position: start 100, cursor 20 and end 60 give
            // start 119 and 40 samples.
            m_start = ChartSamples::Slot(m_start + m_cursorPos - 1);
            m_visibleCount = end - m_cursorPos;
            m_viewSaved = true;
        }
    } else {
        const int first = PositionLeftOf(m_cursorPos, x1);
        if (m_cursorPos - first > MinZoomSamples) {
            // The new view covers the old positions first+1 up to the cursor: first 10 and cursor
            // 40 give 30 samples.
            m_start = ChartSamples::Slot(m_start + first);
            m_visibleCount = m_cursorPos - first;
            m_viewSaved = true;
        }
    }
    // The value zoom applies also when the time range stayed; rows count against the whole chart.
    if (chartHeight > 0) {
        const int top = std::min(y0, y1) - ChartTop;
        const int bottom = std::max(y0, y1) - ChartTop;
        for (int i = 0; i < m_samples.MaxKurven(); ++i)
            if (m_samples.GetKurvenRec(i).Shown)
                m_model.Samples().ZoomRange(i, top, bottom, chartHeight);
    }
    TellRanges();
    CursorToMiddle();
    emit m_model.Changed(true);
}

void ChartView::MoveCursor(int delta)
{
    // The 64-bit sum keeps a large delta from overflowing before the clamp. An inactive cursor
    // ignores delta and is only clamped and activated.
    int64_t position = m_cursorPos;
    if (m_cursorActive)
        position += delta;
    m_cursorPos = int(std::clamp<int64_t>(position, 1, std::max(m_visibleCount, 1)));
    emit m_model.OnCursPos(m_cursorPos);
    m_cursorActive = true;
}

bool ChartView::ToggleWholeView()
{
    m_model.Samples().RestoreSavedRanges();
    if (m_viewSaved) {
        m_viewSaved = false;
        m_start = m_savedStart;
        m_visibleCount = m_savedVisible;
    } else {
        // MaxVisible + MaxSich = RingSize: the whole view ends with the newest sample.
        m_viewSaved = true;
        m_cursorActive = false;
        // Live display is switched off below, so FollowNewest leaves this start in place.
        m_start = ChartSamples::Slot(m_samples.WPtr() + MaxSich());
        m_visibleCount = m_maxVisible;
        SetLaufAnzeige(false);
    }
    TellRanges();
    CursorToMiddle();
    emit m_model.Changed(true);
    // True while the whole view is held.
    return m_viewSaved;
}

void ChartView::ResumeLive()
{
    m_model.Samples().RestoreSavedRanges();
    // m_viewSaved stays set here; the next FollowNewest with redraw returns to the saved start and
    // count.
    m_cursorActive = false;
    SetLaufAnzeige(true);
    TellRanges();
    emit m_model.Changed(true);
}
