#pragma once
// The chart's view onto its ring of samples, its cursor and its zoom.
//
// The visible samples are the ring slots Start()+1 .. Start()+VisibleCount() (modulo RingSize).
// Live display shows the newest MaxLauf() samples after every redrawing sample; the whole view
// shows MaxVisible() samples ending with the newest; a zoom or the whole view is held until
// ToggleWholeView() or the next redrawing sample in live display. LayOut() places the visible
// samples on a chart width. Cursor positions run 1 .. VisibleCount(). Changes are told by the
// model's signals; invalid property values are ignored, the old value stays.

#include "ChartTypes.h"

#include <vector>

class ChartModel;
class ChartSamples;

class ChartView
{
public:
    static constexpr int LiveResumeMs = 10000;   // live display returns this long after the mouse

    explicit ChartView(ChartModel &model);
    ChartView(const ChartView &) = delete;
    ChartView &operator=(const ChartView &) = delete;

    bool LaufAnzeige() const { return m_laufAnzeige; }
    void SetLaufAnzeige(bool on);                    // notes the mouse tick; tells also when unchanged
    int MaxLauf() const { return m_maxLauf; }
    void SetMaxLauf(int count);                      // 3 .. RingSize - MaxSich; resets the view
    int MaxVisible() const { return m_maxVisible; }
    void SetMaxVisible(int count);                   // 2 .. RingSize - 1; MaxSich follows
    int MaxSich() const;
    void SetMaxSich(int count);                      // 0 .. RingSize - 1; MaxVisible follows
    TKursorMode KursorModus() const { return m_kursorModus; }
    void SetKursorModus(TKursorMode mode);

    // The view as the last layout left it.
    int Start() const { return m_start; }
    int VisibleCount() const { return m_visibleCount; }
    int aktVisible() const { return m_visibleCount; }
    int SavedStart() const { return m_savedStart; }
    int SavedVisible() const { return m_savedVisible; }
    bool ViewSaved() const { return m_viewSaved; }
    int DrawStep() const { return m_drawStep; }
    double XStep() const { return m_xStep; }
    TDateTime TMin() const { return m_tMin; }
    TDateTime TMax() const { return m_tMax; }
    bool Equidistant() const { return m_equidistant; }
    int SampleX(int slot) const;                     // column in the last layout, from the chart's left

    // Lays the view out on a chart of the given width: draw step, column step, time range,
    // whether the samples are spread evenly, and every visible sample's column. Printing lays
    // out with thinning, as a view that is not live.
    void LayOut(int width, bool thinned);
    // Puts back the draw step and column step of another layout (the screen's after printing).
    void RestoreSteps(int drawStep, double xStep);
    int TimeToX(TDateTime t, int width) const;

    bool CursorActive() const { return m_cursorActive; }
    int CursorPos() const { return m_cursorPos; }
    int PositionRightOf(int position, int column) const;   // columns from the chart's left + 50
    int PositionLeftOf(int position, int column) const;
    void SetCursor(bool active, int position);
    void TrackCursor(int position);                  // active at position, told to the windows
    void MoveCursor(int delta);                      // steps the vertical cursor
    bool ToggleWholeView();                          // true when the whole ring is now shown
    void ResumeLive();                               // saved ranges back, live display on
    // The zoom of a frame from (x0, y0) to (x1, y1) in chart columns and rows (left 50, top 10)
    // on a chart of the given height.
    void ZoomFrame(int x0, int y0, int x1, int y1, int chartHeight);
    void NoteMouseAction();
    int64_t LastMouseTick() const { return m_lastMouseTick; }

    // For the model: a new sample was stored (true: the newest is to be shown), the ring was
    // emptied, the curves were reset.
    bool FollowNewest(bool redraw);
    void ResetCursor();
    void ClearColumns();
    void CursorToMiddle();                           // and tells the visible count

private:
    bool TimesAscending() const;
    void TellRanges();

    ChartModel &m_model;
    const ChartSamples &m_samples;
    bool m_laufAnzeige = false;
    int m_maxLauf = 0;
    int m_maxVisible;
    TKursorMode m_kursorModus = kmZoom;
    std::vector<int32_t> m_x;                        // column of every slot in the last layout
    int m_start = 0;
    int m_visibleCount = 50;
    int m_savedStart = 0;
    int m_savedVisible = 50;
    bool m_viewSaved = false;
    int m_drawStep = 1;
    double m_xStep = 0;
    TDateTime m_tMin = 0;
    TDateTime m_tMax = 0;
    bool m_equidistant = true;
    bool m_cursorActive = false;
    int m_cursorPos = 0;
    int64_t m_lastMouseTick = 0;
};
