#pragma once
// TKurve32: the chart component of the archive window, the recorder and the optimisation window:
// the chart model it holds (ChartModel) on the screen. It keeps the drawn chart in an image and
// paints the mouse figures and value boxes over it without drawing the chart again. Windows ask
// the model for data and connect to its signals; the widget does the view.
//
// Screen geometry: the chart sits at left 50 and top 10, ChartHeight() = height - 20,
// ChartWidth() = width - CursorBoxWidth() - 60; in the cursor modes kmVerti and kmHori the value
// box uses the CursorBoxWidth() columns right of it.
//
// The mouse: pressing the left button stops the live display, which the next sample turns on
// again ChartView::LiveResumeMs after the last mouse action. In kmZoom a frame of at least 11 x 11 pixels
// zooms the value ranges of the shown curves (the old ranges become the saved ones) and, when it
// holds more than 5 samples, the time range; in kmVerti a vertical cursor shows the time and
// values of the sample under it, in kmHori a horizontal one the values at its height.
// User-interface thread only.

#include "ChartModel.h"
#include "ChartPainter.h"

#include <QImage>
#include <QWidget>

class QPrinter;

class TKurve32 : public QWidget
{
    Q_OBJECT
public:
    explicit TKurve32(QWidget *parent = nullptr);

    ChartModel &Model() { return m_model; }
    const ChartModel &Model() const { return m_model; }

    TLanguage Language() const { return m_language; }
    void SetLanguage(TLanguage language);            // sets the hint

    int CursorBoxWidth() const;
    int ChartHeight() const;
    int ChartWidth() const;
    // The chart on any canvas; the background fills the control's size.
    void DrawChart(QPainter &canvas, int factor, int top, int left, int height, int width,
                   const QColor &lineColour, const QColor &backColour);

    void BeginMouseAction(int x, int y);
    void TrackMouse(int x, int y, bool buttonHeld);
    void EndMouseAction();
    void MoveCursor(int delta);                      // steps the vertical cursor and shows it

    void CopyToClipboard() const;
    // Title line, chart and legend on the printer; printer errors throw.
    void Print(int fontSize, QPrinter &printer);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Changed(bool repaint);
    void SampleToShow();
    void RenderChart(bool newestTimeBox);
    void PaintOverlay();
    void UpdateOverlay();

    ChartModel m_model;
    ChartView &m_view;
    TLanguage m_language = laGer;
    // The mouse figures drawn over the cached chart.
    enum class Figure { None, ZoomFrame, VerticalLine, HorizontalLine };
    int m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    Figure m_figure = Figure::None;
    int m_figureAt = 0;                              // column or row of a cursor line
    int m_timeBoxSlot = -1;                          // value boxes shown until the next drawing
    bool m_levelBox = false;
    int m_levelBoxRow = 0;

    bool m_invalid = true;                           // the chart must be drawn again
    bool m_overlayOnly = false;                      // the next paint changes only the figures
    QImage m_cache;
};
