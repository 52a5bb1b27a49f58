#include "Kurve32.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Width = 1200;
constexpr int Height = 800;

// 70 curves, every one shown as a one-pixel polyline, and a full ring of samples one second
// apart; the live view shows all 3000, so nothing is thinned. Smooth curves wander slowly with a
// little noise, as measured power does; noisy ones jump over most of the band at every sample.
struct FullChart
{
    TKurve32 chart;

    explicit FullChart(double noise)
    {
        chart.resize(Width, Height);
        chart.SetLnColor(Qt::white);
        chart.SetMaxKurven(TKurve32::MaxCurveCount);
        for (int i = 0; i < TKurve32::MaxCurveCount; ++i) {
            TKurvenRec curve;
            curve.Colour = i;
            curve.Style = 3;
            curve.Low = -2;
            curve.High = 2;
            chart.SetKurvenRec(i, curve, false);
        }
        chart.SetMaxLauf(TKurve32::RingSize);
        chart.SetLaufAnzeige(true);
        const TDateTime t0 = EncodeDateTime(QDate(2026, 3, 1), QTime(8, 0));
        std::vector<float> values(TKurve32::MaxCurveCount);
        for (int s = 0; s < TKurve32::RingSize; ++s) {
            for (int c = 0; c < TKurve32::MaxCurveCount; ++c)
                values[size_t(c)] = float(std::sin(s * 0.01 + c) + noise * std::sin(s * 0.37 * (c + 1)));
            chart.AddValues(values, t0 + s / 86400.0, 0, false);
        }
    }
    void Draw(QImage &image)
    {
        QPainter canvas(&image);
        canvas.setFont(chart.font());
        chart.DrawChart(canvas, 1, 10, 50, chart.ChartHeight(), chart.ChartWidth(), chart.LnColor(),
                        chart.BGColor());
    }
};

// Argument 0: smooth curves, 1: noisy curves.
FullChart &Chart(int64_t noisy)
{
    static FullChart smooth(0.02);
    static FullChart noise(0.5);
    return noisy ? noise : smooth;
}

void BM_DrawChart(benchmark::State &state)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    FullChart &chart = Chart(state.range(0));
    for (auto _ : state) {
        chart.Draw(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DrawChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The points the chart draws at the columns and rows of the chart, as one plain polyline per
// curve on a filled background, nothing else: the chart's 11 curves, and all 70.
void BM_PlainPolylines(benchmark::State &state)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    Chart(state.range(0)).Draw(image);
    const TKurve32 &chart = Chart(state.range(0)).chart;
    const TYLinNorm norm;
    std::vector<QPolygon> curves;
    for (int c = 0; c < int(state.range(1)); ++c) {
        QPolygon points;
        for (int o = 0; o < chart.VisibleCount(); ++o) {
            const int slot = TKurve32::Slot(chart.Start() + o + 1);
            points << QPoint(50 + chart.SampleX(slot),
                             10 + norm.Map(chart.ChartHeight(), chart.SampleValue(slot, c), -2, 2));
        }
        curves.push_back(points);
    }
    for (auto _ : state) {
        QPainter canvas(&image);
        canvas.fillRect(image.rect(), Qt::black);
        for (size_t c = 0; c < curves.size(); ++c) {
            canvas.setPen(QPen(QColor(CurvePalette.at(c % CurvePalette.size())), 1));
            canvas.drawPolyline(curves[c]);
        }
        canvas.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PlainPolylines)
    ->ArgsProduct({{0, 1}, {TKurve32::MaxBands, TKurve32::MaxCurveCount}})
    ->Unit(benchmark::kMillisecond);

// A reply line of 70 values, as the recorder and the archive window hand them over.
void BM_AddStationLine(benchmark::State &state)
{
    TKurve32 chart;
    chart.SetMaxKurven(TKurve32::MaxCurveCount);
    QString values;
    for (int c = 0; c < TKurve32::MaxCurveCount; ++c)
        values += QString::number(c * 1.25, 'f', 2) + u';';
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.AddStationLine(u"14.12.26 19:30:00", values, false, u';'));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddStationLine);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
