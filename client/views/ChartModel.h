#pragma once
// The chart's data without a widget: the newest RingSize samples of up to MaxCurveCount curves
// in a ring, each sample with its time, a 32-bit relay mask and one value per curve; one
// display record per curve (TKurvenRec) and the range that a zoom returns to (TOriginalRec);
// the view onto the ring, its layout on a chart width, zoom and cursor positions, and the
// chart's text files and auto-save files.
//
// The view: the visible samples are the ring slots Start()+1 .. Start()+VisibleCount() (modulo
// RingSize). Live display shows the newest MaxLauf() samples after every redrawing sample; the
// whole view shows MaxVisible() samples ending with the newest; a zoom or the whole view is held
// until ToggleWholeView() or the next redrawing sample in live display.
//
// Samples: AddValues() stores one sample (with SaveInFile, every 1000th writes an auto-save
// file; a failed write throws after the sample was stored); AddStationLine() parses a station
// reply line ("dd.mm.yy hh:nn:ss" and ';'-separated values with '.'); AddTextLine() takes the
// time as written by ChartTimeText(). A value at or above GapValue is a gap in the curve.
// A time that is not a possible date stores nothing and gives false; values that are no
// numbers, not finite or beyond the single range store 0.
//
// What a window shows of the model (the widget, TKurve32) learns through the protected hooks.
// Invalid property values are ignored, the old value stays. Curve indexes outside the curve
// list throw std::out_of_range. User-interface thread only.

#include "ChartScale.h"
#include "SysFkts.h"

#include <QColor>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Hint and message numbers of the chart's texts in the client's language library.
namespace KurveTextId {
constexpr int ChartHint = 2800;     // in the chart's Language, once it was set
constexpr int DesignHint = 2801;    // in the program's language before
constexpr int ParamHint = 2802;     // curve parameter grid, by its Language
constexpr int ParamDesignHint = 2803;
constexpr int ParamCaptions = 2810; // the ten column captions, 2810..2819
constexpr int InfoCaption = 2820;   // "Grafik-Info"
constexpr int TooManyCurves = 2821; // "%s" file, "%d" curves at most
constexpr int BadFileTime = 2822;   // "%s" time, "%d" line, "%s" file
constexpr int FileTooLarge = 2823;  // "%s" file
}

// Time formats of the time axis and the value boxes.
enum TDaTiForm : uint8_t { dfDMHN, dfDMHNS, dfHNS, dfDmyHns, dfDmyHn, dfDMY, dfMy, dfy };
QString DaTiFormPattern(TDaTiForm form);   // as a QDateTime format

// Grid steps of the time axis; kmAlt is no fixed grid.
enum TGitter : uint8_t { kmAlt, km10Sek, km30Sek, km1Min, km2Min, km5Min, km10Min, km15Min,
                         km1Std, km2Std, km5Std, km1Tag };
int GitterSeconds(TGitter gitter);
QString GitterName(TGitter gitter);

// What the left mouse button does: zoom frame, vertical cursor with the sample's values,
// horizontal cursor with the values at that height.
enum TKursorMode : uint8_t { kmZoom, kmVerti, kmHori };

// The time axis a view gets: samples for an evenly spaced view, the fixed grid when the view
// spans 3 to 8 of its steps, else automatic lines when the view spans more than 10 seconds.
enum class TimeAxisKind { Samples, Grid, Automatic, None };
TimeAxisKind ChooseTimeAxis(bool evenlySpaced, TGitter gitter, TDateTime tMin, TDateTime tMax);

// Curve colours (by TKurvenRec::Colour) and line styles (by TKurvenRec::Style).
enum TMarkKind : uint8_t { mkLine, mkSteps, mkCircles, mkSquares, mkBars };
struct TCurveStyle
{
    int Width;
    TMarkKind Mark;
    Qt::PenStyle Pen;
};
extern const std::array<QRgb, 14> CurvePalette;
int NonNegativeMod(int value, int modulus);   // colour and style indexes of any record
extern const std::array<TCurveStyle, 17> CurveStyles;

// Display parameters of one curve.
struct TKurvenRec
{
    bool Shown = true;
    float Low = 0;              // value at the bottom of the band
    float High = 10;            // value at the top
    float Reference = 0;        // value of the reference line; 0 = none
    bool Log = false;           // logarithmic mapping
    int32_t Colour = 1;         // CurvePalette index
    int32_t Style = 0;          // CurveStyles index
    QString Name = QStringLiteral("Kana");   // at most 20 characters
    QString Unit = QStringLiteral("Einh");   // at most 4 characters
    float MaxSeen = -3.4e38f;   // largest and smallest value stored, and when
    float MinSeen = 3.4e38f;
    TDateTime MaxTime = 0;
    TDateTime MinTime = 0;
};

// The range a curve returns to after a zoom.
struct TOriginalRec
{
    float Low = 0;
    float High = 10;
};

// A file name built from a caption: only letters, digits, blank, '-' and '_' are kept, so the
// name stays in the program folder; an empty result gives "MESSWERTE".
QString SafeFileBaseName(const QString &caption);
QString ChartFileInProgramFolder(const QString &caption, const QString &extension);

// "%8.2f" of a legend value; a value that does not fit the 8 places shows as a dash.
QString LegendNumber(float value);

class ChartModel
{
public:
    static constexpr int RingSize = 3000;
    static constexpr int MaxCurveCount = 70;
    static constexpr int MaxBands = 11;
    static constexpr int RelayCount = 32;
    static constexpr float GapValue = 100000.0f;
    static constexpr int LiveResumeMs = 10000;   // live display returns this long after the mouse

    ChartModel();
    virtual ~ChartModel() = default;
    ChartModel(const ChartModel &) = delete;
    ChartModel &operator=(const ChartModel &) = delete;

    // Ring slot of any index: non-negative modulo RingSize.
    static int Slot(int index);

    // Properties.
    bool Protokoll() const { return m_protokoll; }
    void SetProtokoll(bool on);                      // diagnostic texts over the chart
    bool SaveInFile() const { return m_saveInFile; }
    void SetSaveInFile(bool on) { m_saveInFile = on; }
    bool LaufAnzeige() const { return m_laufAnzeige; }
    void SetLaufAnzeige(bool on);                    // fires the live hook also when unchanged
    int MaxLauf() const { return m_maxLauf; }
    void SetMaxLauf(int count);                      // 3 .. RingSize - MaxSich; resets the view
    int MaxVisible() const { return m_maxVisible; }
    void SetMaxVisible(int count);                   // 2 .. RingSize - 1; MaxSich follows
    int MaxSich() const { return RingSize - m_maxVisible; }
    void SetMaxSich(int count);                      // 0 .. RingSize - 1; MaxVisible follows
    int aktVisible() const { return m_visibleCount; }
    int NachKomma() const { return m_nachKomma; }
    void SetNachKomma(int decimals);                 // 0..5
    bool Gestapelt() const { return m_gestapelt; }
    void SetGestapelt(bool on);                      // stacked bands
    bool Aequi() const { return m_aequi; }
    void SetAequi(bool on);                          // samples evenly spaced, not by time
    bool LogDar() const { return m_logDar; }
    void SetLogDar(bool on) { m_logDar = on; }       // stored only
    int MaxKurven() const { return m_maxKurven; }
    void SetMaxKurven(int count);                    // 1..70; a change resets curves and samples
    TDaTiForm DaTiForm() const { return m_daTiForm; }
    void SetDaTiForm(TDaTiForm form);
    TGitter Gitter() const { return m_gitter; }
    void SetGitter(TGitter gitter);
    QColor BGColor() const { return m_bgColor; }
    void SetBGColor(const QColor &colour);
    QColor LnColor() const { return m_lnColor; }
    void SetLnColor(const QColor &colour);
    TKursorMode KursorModus() const { return m_kursorModus; }
    void SetKursorModus(TKursorMode mode);
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &name) { m_fileName = name; }
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    uint32_t Relay() const { return m_relay; }      // bit r: relay r is shown as a track
    void SetRelay(uint32_t relays);
    int RelAnz() const { return m_relAnz; }
    void SetRelAnz(int count);                       // 0..32 relays considered
    bool RelFrei() const { return m_relFrei; }
    void SetRelFrei(bool on);                        // relay tracks enabled
    int ShownRelayCount() const { return m_shownRelayCount; }
    bool RelayBand() const { return m_relFrei && m_relay != 0; }
    QColor RelayColour(int relay) const;
    QString RelayName(int relay) const;

    // Samples.
    void AddValues(std::span<const float> values, TDateTime time, uint32_t relayMask, bool redraw);
    bool AddStationLine(QStringView timeText, QStringView valuesText, bool redraw, QChar separator);
    bool AddTextLine(QStringView timeText, QStringView valuesText, bool redraw, QChar separator);
    void Clear();                                    // empties the ring; curves and view stay

    // Curves.
    const TKurvenRec &GetKurvenRec(int index) const;
    // Names are trimmed and cut to 20 and 4 characters, colour and style taken modulo their tables.
    void SetKurvenRec(int index, const TKurvenRec &record, bool redraw);
    TOriginalRec OriginalRange(int index) const;
    void SetOriginalRange(int index, float low, float high);
    // Decade-rounded range of the stored samples; becomes the curve's range and saved range.
    void AutoScale(int index, float &low, float &high, bool redraw);
    int ShownCurveCount() const;
    int BandCount() const;                           // bands drawn: shown curves, relay band last

    // The ring and the view as the last layout left it.
    int WPtr() const { return m_wPtr; }             // newest sample; -1 when the ring is empty
    int Start() const { return m_start; }
    int VisibleCount() const { return m_visibleCount; }
    int SavedStart() const { return m_savedStart; }
    int SavedVisible() const { return m_savedVisible; }
    bool ViewSaved() const { return m_viewSaved; }
    int DrawStep() const { return m_drawStep; }
    double XStep() const { return m_xStep; }
    TDateTime TMin() const { return m_tMin; }
    TDateTime TMax() const { return m_tMax; }
    bool Equidistant() const { return m_equidistant; }
    TDateTime SampleTime(int slot) const;
    float SampleValue(int slot, int curve) const;
    int SampleX(int slot) const;                     // column in the last layout, from the chart's left
    uint32_t RelayMask(int slot) const;

    // Lays the view out on a chart of the given width: draw step, column step, time range,
    // whether the samples are spread evenly, and every visible sample's column. Printing lays
    // out with thinning, as a view that is not live.
    void LayOut(int width, bool thinned);
    // Puts back the draw step and column step of another layout (the screen's after printing).
    void RestoreSteps(int drawStep, double xStep);
    int TimeToX(TDateTime t, int width) const;

    // Cursor positions run 1 .. VisibleCount().
    bool CursorActive() const { return m_cursorActive; }
    int CursorPos() const { return m_cursorPos; }
    int PositionRightOf(int position, int column) const;   // columns from the chart's left + 50
    int PositionLeftOf(int position, int column) const;
    void MoveCursor(int delta);                      // steps the vertical cursor
    bool ToggleWholeView();                          // true when the whole ring is now shown
    void ResumeLive();                               // saved ranges back, live display on

    // Text files and clipboard text (ChartModelFiles.cpp). Windows-1252, CR LF lines.
    QString HeaderLine() const;
    QString SampleLine(int position) const;          // position 0 .. VisibleCount() - 1
    QString ClipboardText() const;                   // header and visible samples
    void SaveToFile(const QString &fileName) const;  // file errors throw std::runtime_error
    // Empty when loaded or ignored (fewer than 4 lines); otherwise the message for a refused
    // file, which changed nothing. "0" lines (empty slots) are skipped. File errors throw.
    QString LoadFromFile(const QString &fileName);
    int AutoSaveCounter() const { return m_autoSaveCounter; }
    QString AutoSaveFileName() const;                // for the current counter
    void WriteAutoSaveFile();                        // throws after the counter advanced

    // A drawing runs once at a time; a second one meanwhile is skipped.
    bool BeginDrawing();
    void EndDrawing() { m_drawing = false; }

protected:
    // Hooks of the Parts, overridable in this order.
    virtual void DoLaufChange();                     // notes the mouse tick, then LiveChanged
    virtual void DoNorm();                           // NormChanged for every shown curve
    virtual void DoCursMax();                        // cursor to the middle, then CursorMaxChanged
    virtual void DoSchreiben(const QString &fileName);

    // What a display learns of the model; nothing by default.
    virtual void LiveChanged(bool) {}
    virtual void NormChanged(int, const TKurvenRec &) {}
    virtual void CursorMaxChanged(int) {}
    virtual void FileWritten(const QString &) {}
    virtual void CursorPosChanged(int) {}
    virtual void CursorModeChanged(TKursorMode) {}
    virtual void MinMaxChanged(int) {}
    // The chart must be drawn again: at once (repaint) or by the next paint.
    virtual void Changed(bool) {}
    // A redrawing sample in live display: the newest sample is to be shown.
    virtual void SampleToShow() {}

    // For the display's mouse: the zoom of a frame from (x0, y0) to (x1, y1) in chart columns
    // and rows (left 50, top 10) on a chart of the given height.
    void ZoomFrame(int x0, int y0, int x1, int y1, int chartHeight);
    void SetCursor(bool active, int position);
    void NoteMouseAction();
    int64_t LastMouseTick() const { return m_lastMouseTick; }

private:
    bool TimesAscending() const;
    void ResetCurves();
    void StoreSample(std::span<const float> values, TDateTime time, uint32_t relayMask);
    bool AddParsedLine(std::optional<TDateTime> time, QStringView valuesText, bool redraw,
                       QChar separator);
    void ZoomCurveRange(int index, int top, int bottom, int chartHeight);
    void RestoreSavedRanges();
    template <typename T>
    void AssignAndRedraw(T &field, const T &value)
    {
        field = value;
        Changed(true);
    }

    // Properties.
    bool m_protokoll = false;
    bool m_saveInFile = false;
    bool m_laufAnzeige = false;
    int m_maxLauf = 0;
    int m_maxVisible = RingSize;
    int m_nachKomma = 2;
    bool m_gestapelt = false;
    bool m_aequi = false;
    bool m_logDar = false;
    int m_maxKurven = 0;
    TDaTiForm m_daTiForm = dfDMHN;
    TGitter m_gitter = kmAlt;
    QColor m_bgColor = Qt::black;
    QColor m_lnColor = Qt::black;
    TKursorMode m_kursorModus = kmZoom;
    QString m_fileName;
    QString m_title = QStringLiteral("MESSWERTE");
    uint32_t m_relay = 0;
    int m_relAnz = 4;
    bool m_relFrei = false;
    int m_shownRelayCount = 0;

    // Ring: times, columns and relay masks per slot, values as one slot-major matrix.
    std::vector<TDateTime> m_times = std::vector<TDateTime>(RingSize, 0.0);
    std::vector<int32_t> m_x = std::vector<int32_t>(RingSize, 0);
    std::vector<uint32_t> m_relayMasks = std::vector<uint32_t>(RingSize, 0u);
    std::vector<float> m_values;                     // RingSize x m_maxKurven
    std::vector<TKurvenRec> m_curves = std::vector<TKurvenRec>(1);
    std::vector<TOriginalRec> m_saved = std::vector<TOriginalRec>(1);
    int m_wPtr = -1;

    // View.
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
    int m_autoSaveCounter = 0;
    bool m_drawing = false;
};

// The curve record as one line of the windows' settings: name;unit;shown;low;high;reference;colour;style.
QString KurvenRecToText(const ChartModel &chart, int index);
