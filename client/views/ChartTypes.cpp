// Curve colours and styles, time formats and the choice of the time axis.

#include "ChartTypes.h"

#include <algorithm>

// Looked up by TKurvenRec::Colour through NonNegativeMod, so any index lands on one of the 14
// entries.
const std::array<QRgb, 14> CurvePalette = {
    0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x800000,
    0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080, 0xC0C0C0};

// The thin bar style is an inside-frame pen, which draws as a solid one.
const std::array<TCurveStyle, 17> CurveStyles = {{
    {1, mkSteps, Qt::SolidLine},   {2, mkSteps, Qt::SolidLine},   {3, mkSteps, Qt::SolidLine},
    {1, mkLine, Qt::SolidLine},    {1, mkLine, Qt::DashLine},     {1, mkLine, Qt::DotLine},
    {1, mkLine, Qt::DashDotLine},  {2, mkLine, Qt::SolidLine},    {3, mkLine, Qt::SolidLine},
    {4, mkLine, Qt::SolidLine},    {1, mkCircles, Qt::SolidLine}, {2, mkCircles, Qt::SolidLine},
    {1, mkSquares, Qt::SolidLine}, {2, mkSquares, Qt::SolidLine}, {1, mkBars, Qt::SolidLine},
    {3, mkBars, Qt::SolidLine},    {5, mkBars, Qt::SolidLine},
}};

// Example: -1 % 14 is -1 in C++ and is corrected to 13. modulus must not be 0.
int NonNegativeMod(int value, int modulus)
{
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

QString DaTiFormPattern(TDaTiForm form)
{
    switch (form) {
    case dfDMHN: return QStringLiteral("dd.MM hh:mm");
    case dfDMHNS: return QStringLiteral("dd.MM hh:mm:ss");
    case dfHNS: return QStringLiteral("hh:mm:ss");
    case dfDmyHns: return QStringLiteral("dd.MM.yy hh:mm:ss");
    case dfDmyHn: return QStringLiteral("dd.MM.yy hh:mm");
    case dfDMY: return QStringLiteral("dd.MM.yy");
    case dfMy: return QStringLiteral("MMM/yy");
    case dfy: return QStringLiteral("yyyy");
    }
    // A value outside the enum falls back to the first pattern.
    return QStringLiteral("dd.MM hh:mm");
}

int GitterSeconds(TGitter gitter)
{
    // The entries follow the enum order, with kmAlt taking the first, 10; a value above km1Tag is
    // clamped to the last entry.
    static constexpr int seconds[] = {10, 10, 30, 60, 120, 300, 600, 900, 3600, 7200, 18000, 86400};
    return seconds[std::min<int>(gitter, km1Tag)];
}

QString GitterName(TGitter gitter)
{
    static const char *const names[] = {"kmAlt", "km10Sek", "km30Sek", "km1Min", "km2Min", "km5Min",
                                        "km10Min", "km15Min", "km1Std", "km2Std", "km5Std", "km1Tag"};
    return QString::fromLatin1(names[std::min<int>(gitter, km1Tag)]);
}

TimeAxisKind ChooseTimeAxis(bool evenlySpaced, TGitter gitter, TDateTime tMin, TDateTime tMax)
{
    if (evenlySpaced)
        return TimeAxisKind::Samples;
    // Day fractions to seconds: a span of 0.25 days is 21600 s.
    const double span = (tMax - tMin) * 86400.0;
    if (gitter != kmAlt) {
        const int g = GitterSeconds(gitter);
        // tMin > 0 excludes empty samples. Example km1Min: 60 s, so a span strictly between 180
        // and 480 s gets the grid.
        if (tMin > 0 && tMin < tMax && 3.0 * g < span && span < 8.0 * g)
            return TimeAxisKind::Grid;
    }
    // A reversed or zero span is not above 10 and gives None.
    return span > 10 ? TimeAxisKind::Automatic : TimeAxisKind::None;
}
