#pragma once
// The chart legend: TGraphicInfo lists the shown curve records with a line sample in each
// curve's colour and style, name, unit, the 0 % and 100 % values and the smallest and largest
// value seen with their times; TFormGrafikInfo is the small floating window that holds it.
// User-interface thread only.

#include "Kurve32.h"

#include <QFont>
#include <QWidget>
#include <vector>

class TGraphicInfo : public QWidget
{
    Q_OBJECT
public:
    explicit TGraphicInfo(QWidget *parent = nullptr);

    QFont CaptionFont() const { return m_captionFont; }
    void SetCaptionFont(const QFont &font);         // stored; the legend does not draw with it
    int MaxKurven() const { return int(m_records.size()); }
    // Ignored outside 1..MaxCurveCount; on growth the records from the previous last one on are
    // reset to the default record.
    void SetMaxKurven(int count);
    QColor LnColor() const { return m_lnColor; }
    void SetLnColor(const QColor &colour) { m_lnColor = colour; }   // header text
    QColor BGColor() const { return m_bgColor; }
    void SetBGColor(const QColor &colour) { m_bgColor = colour; }
    TDaTiForm DaTiFoKurs() const { return m_daTiFoKurs; }
    void SetDaTiFoKurs(TDaTiForm form) { m_daTiFoKurs = form; }

    const TKurvenRec &Kurve(int index) const { return m_records.at(size_t(index)); }
    // Ignored for an index outside the records; colour and style taken modulo their tables.
    void SetKurve(int index, const TKurvenRec &record, bool redraw);

    void DrawLegend(QPainter &canvas) const;        // on a canvas of the control's size
    // The size that shows every shown record's whole row in the control's font.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont m_captionFont;
    std::vector<TKurvenRec> m_records = std::vector<TKurvenRec>(3);
    QColor m_lnColor = Qt::black;
    QColor m_bgColor = Qt::black;
    TDaTiForm m_daTiFoKurs = dfDMHN;
};

// The colour of a row's text: the curve's own, or the line colour where the curve's colour is too
// close to the background to be read (blue or navy on black).
QColor LegendTextColour(const QColor &curve, const QColor &line, const QColor &background);

// Where the legend window goes: right of its view, else left of it, else below it, inside the
// screen's available area.
QPoint LegendPlace(const QRect &view, QSize legend, const QRect &screen);

// One legend row's text: name, unit, 0 % and 100 % values, min time and value, max time and value.
QString LegendLine(const TKurvenRec &record, TDaTiForm form);
QString LegendHeader(TDaTiForm form);

class TFormGrafikInfo : public QWidget
{
    Q_OBJECT
public:
    explicit TFormGrafikInfo(QWidget *parent = nullptr);

    TGraphicInfo *GraphicInfo1;

    void SetBGColor(const QColor &colour);
    void SetLnColor(const QColor &colour);
    void SetDaTiFoKurs(TDaTiForm form);
    void SetKurve(int index, const TKurvenRec &record, bool redraw);
    void SetMaxKurven(int count);
    void SetTitle(const QString &text);
    // Sized to its rows and placed beside the view's frame on the screen, then shown.
    void ShowBeside(const QWidget *view);
};
