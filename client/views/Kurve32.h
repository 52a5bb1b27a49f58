#pragma once
// TKurve32: the chart component of the archive window, the recorder and the optimisation window:
// the chart model (ChartModel) on the screen. It keeps the drawn chart in an image and paints
// the mouse figures and value boxes over it without drawing the chart again, and it turns the
// model's notifications into signals.
//
// Screen geometry: the chart sits at left 50 and top 10, ChartHeight() = height - 20,
// ChartWidth() = width - CursorBoxWidth() - 60; in the cursor modes kmVerti and kmHori the value
// box uses the CursorBoxWidth() columns right of it.
//
// The mouse: pressing the left button stops the live display, which the next sample turns on
// again LiveResumeMs after the last mouse action. In kmZoom a frame of at least 11 x 11 pixels
// zooms the value ranges of the shown curves (the old ranges become the saved ones) and, when it
// holds more than 5 samples, the time range; in kmVerti a vertical cursor shows the time and
// values of the sample under it, in kmHori a horizontal one the values at its height.
// User-interface thread only.

#include "ChartModel.h"
#include "ChartPainter.h"

#include <QImage>
#include <QWidget>

class QPrinter;

class TKurve32 : public QWidget, public ChartModel
{
    Q_OBJECT
public:
    explicit TKurve32(QWidget *parent = nullptr);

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

signals:
    // Once per shown curve after a zoom, the whole view or ResumeLive changed the ranges.
    void OnNorm(int AKan, const TKurvenRec &KRec);
    // Whenever LaufAnzeige is set, with its new value.
    void OnLaufChange(bool Lauf);
    // Whenever KursorModus is set.
    void OnCuMoChange(TKursorMode KM);
    // After an automatic save file was written, with its name.
    void OnSchreiben(const QString &ANam);
    // When the cursor position changed (or MoveCursor was called).
    void OnCursPos(int Pos);
    // With VisibleCount, after the number of visible samples may have changed.
    void OnCursMax(int Pos);
    // When a stored value became a curve's new MinSeen or MaxSeen (once for each).
    void OnMinMax(int AKan);

protected:
    void LiveChanged(bool on) override { emit OnLaufChange(on); }
    void NormChanged(int curve, const TKurvenRec &record) override { emit OnNorm(curve, record); }
    void CursorMaxChanged(int count) override { emit OnCursMax(count); }
    void FileWritten(const QString &fileName) override { emit OnSchreiben(fileName); }
    void CursorPosChanged(int position) override { emit OnCursPos(position); }
    void CursorModeChanged(TKursorMode mode) override { emit OnCuMoChange(mode); }
    void MinMaxChanged(int curve) override { emit OnMinMax(curve); }
    void Changed(bool repaint) override;
    void SampleToShow() override;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void RenderChart(bool newestTimeBox);
    void PaintOverlay();
    void UpdateOverlay();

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
