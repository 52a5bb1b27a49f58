#pragma once
// The chart's value types: text numbers, time formats and grids, cursor modes, curve colours and
// styles, a curve's display record and the range a zoom returns to.

#include "ChartScale.h"
#include "SysFkts.h"

#include <QColor>
#include <array>
#include <cstdint>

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
