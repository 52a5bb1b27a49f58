#pragma once
// A chart with curves set up for tests, samples one second apart, and pixel probes.

#include "Kurve32.h"

#include <QImage>
#include <vector>

inline TDateTime TestTime(int second, int stepMs = 1000)
{
    return EncodeDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)) + double(second) * stepMs / 86400000.0;
}

// Curve i: colour i, polyline style 3 (one pixel), range 0..10, shown.
inline void SetupCurves(TKurve32 &chart, int count)
{
    chart.Model().Samples().SetMaxKurven(count);
    for (int i = 0; i < count; ++i) {
        TKurvenRec curve;
        curve.Colour = i;
        curve.Style = 3;
        chart.Model().Samples().SetKurvenRec(i, curve, false);
        chart.Model().Samples().SetOriginalRange(i, curve.Low, curve.High);
    }
}

// n samples stepMs apart (one second by default); every curve takes value(sample, curve).
template <typename ValueOf>
void AddSamples(TKurve32 &chart, int n, ValueOf value, int stepMs = 1000)
{
    std::vector<float> values(size_t(chart.Model().Samples().MaxKurven()));
    for (int s = 0; s < n; ++s) {
        for (int c = 0; c < chart.Model().Samples().MaxKurven(); ++c)
            values[size_t(c)] = value(s, c);
        chart.Model().AddValues(values, TestTime(s, stepMs), 0, false);
    }
}

inline QImage Rendered(TKurve32 &chart)
{
    chart.update();
    return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline int CountColour(const QImage &image, QRgb colour, QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
    return count;
}

// Screen column of the o-th visible sample.
inline int SampleColumn(const TKurve32 &chart, int o)
{
    return 50 + chart.Model().View().SampleX(ChartSamples::Slot(chart.Model().View().Start() + o + 1));
}
