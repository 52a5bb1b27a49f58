#pragma once
// TKurvenParam32: the curve parameter grid under a chart, one row per curve (row r is curve
// r - 1, row 0 the captions). Columns 0 and 1 (name and unit) are fixed: shown, not edited;
// check, colour, style and auto-scale cells are not typed into: the blank key or a double-click
// steps them, any other key steps colours and styles back; a check cell reports its change at
// once, the auto-scale cell asks for the curve's scaling. Number cells are checked when left: a
// text that is no number keeps the grid on the cell, fires OnError and gets its old text back.
// User-interface thread only.

#include "Kurve32.h"
#include "ParaGrid.h"

#include <array>
#include <optional>

// Cell kinds of the ten columns.
enum class KurvenKind : uint8_t { Text, Number, Colour, Style, Check, Auto };
KurvenKind KurvenKindOf(int col);
QString KurvenKindName(KurvenKind kind);     // as the drawing error message names it

// A colour or style cell after a key: the blank key steps forward, any other key back by one,
// modulo count; a text that is no integer counts as 0.
QString SteppedCellText(const QString &text, bool blank, int count);

// A number cell's value: '.' or the locale's point, blanks around it; no value otherwise.
std::optional<float> CellNumber(const QString &text);

// The sample figure of a curve style, as the style cells and the legend draw it: four columns
// s apart right of left, base row v, amplitude a; bars rise to barTop at the first and third.
void DrawCurveStyleSample(QPainter &p, const TCurveStyle &style, int left, int s, int v, int a, int barTop);

class TKurvenParam32 : public TParaGrid
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 10;
    static constexpr int FixedColumns = 2;
    explicit TKurvenParam32(QWidget *parent = nullptr);

    TLanguage Language() const { return m_language; }
    void SetLanguage(TLanguage language);   // sets the hint
    bool NurLesen = false;                  // stored only

    QString Cell(int col, int row) const { return GetCell(col, row); }

    // Widths for the width (at least 300) by the column weights, and captions; where the weights
    // would cut a caption and there is room, the column gets its caption's width.
    void AdjustColumns();
    QSize minimumSizeHint() const override;   // every caption whole
    void SetCurveCount(int n);              // n + 1 rows when n > 0; new rows "KAN%d" and "0"s
    void SetKurvenRec(int index, const TKurvenRec &record);
    // Throws std::invalid_argument for a check or number cell that does not convert.
    TKurvenRec GetKurvenRec(int index) const;
    void SetRange(int index, float low, float high);
    void CopyRow(int source, int first, int last);
    void FillRow(int row, const QString &text);

    // Number cells: a number, with the locale's point.
    std::optional<QString> CheckCell(int col, const QString &text) const override;
    // Colour and style cells step, check cells toggle and report, the auto-scale cell asks.
    bool StepCell(int col, int row, StepKey key) override;

signals:
    void OnChange(int AKan);
    void OnNorm(int AKan);
    void OnPaint();

protected:
    virtual void DoChange(int row);
    virtual void DoNorm(int row);

    void PaintSteppedCell(QPainter &painter, const QRect &rect, int col, int row, bool focus) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetRowDefaults(int row);
    QString Caption(int col) const;
    std::array<int, ColumnCount> CaptionWidths() const;   // each with its margin

    TLanguage m_language = laGer;
    bool m_pressed = false;                 // auto-scale cell just pressed
};
