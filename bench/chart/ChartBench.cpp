#include "ChartPainter.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int Width = 1200;
constexpr int Height = 800;
constexpr int Curves = ChartSamples::MaxBands;

enum Data { Smooth, Noisy, RandomWalk, UniformNoise };

// Curve c's samples. Smooth curves wander slowly with a little noise, as measured power does;
// noisy ones jump over much of the band at every sample. The random ones, the same in every
// run: a walk that turns at the band's edges, and noise over the whole band.
std::vector<float> Samples(Data data, int c, std::mt19937 &random)
{
    std::uniform_real_distribution<float> step(-0.08f, 0.08f), anywhere(-2, 2);
    std::vector<float> samples(ChartSamples::RingSize);
    float v = (c - Curves / 2) * 0.3f;
    for (int s = 0; s < ChartSamples::RingSize; ++s) {
        switch (data) {
        case Smooth:
        case Noisy:
            v = float(std::sin(s * 0.01 + c) + (data == Noisy ? 0.5 : 0.02) * std::sin(s * 0.37 * (c + 1)));
            break;
        case RandomWalk:
            v += step(random);
            if (std::abs(v) > 2)
                v = std::copysign(4.0f, v) - v;
            break;
        case UniformNoise:
            v = anywhere(random);
            break;
        }
        samples.at(size_t(s)) = v;
    }
    return samples;
}

// The eleven curves a chart draws, each a one-pixel polyline, over a full ring of samples one
// second apart; the live view shows all 3000 (about 2.6 samples per pixel column on a chart
// 1140 pixels wide).
struct FullChart
{
    ChartModel model;
    ChartGeometry geometry;

    FullChart(Data data, int chartWidth)
    {
        model.SetLnColor(Qt::white);
        model.Samples().SetMaxKurven(Curves);
        for (int i = 0; i < Curves; ++i) {
            TKurvenRec curve;
            curve.Colour = i;
            curve.Style = 3;
            curve.Low = -2;
            curve.High = 2;
            model.Samples().SetKurvenRec(i, curve, false);
        }
        model.View().SetMaxLauf(ChartSamples::RingSize);
        model.View().SetLaufAnzeige(true);
        std::mt19937 random(7);
        std::vector<std::vector<float>> curves;
        for (int c = 0; c < Curves; ++c)
            curves.push_back(Samples(data, c, random));
        const TDateTime t0 = EncodeDateTime(QDate(2026, 3, 1), QTime(8, 0));
        std::vector<float> values(Curves);
        for (int s = 0; s < ChartSamples::RingSize; ++s) {
            for (int c = 0; c < Curves; ++c)
                values[size_t(c)] = curves.at(size_t(c)).at(size_t(s));
            model.AddValues(values, t0 + s / 86400.0, 0, false);
        }
        geometry.Area = QRect(0, 0, chartWidth + 60, Height);
        geometry.Height = Height - 20;
        geometry.Width = chartWidth;
        geometry.LineColour = Qt::white;
        geometry.BackColour = Qt::black;
    }
    void Draw(QImage &image)
    {
        QPainter canvas(&image);
        ChartPainter(model).DrawChart(canvas, geometry);
    }
    // Every sample of the same curves as plain polylines, with the same pen and background.
    std::vector<QPolygon> PlainLines()
    {
        std::vector<QPolygon> lines;
        const TYLinNorm norm;
        for (int c = 0; c < Curves; ++c)
            for (const QPolygon &line : ChartPainter(model).CurvePolylines(norm, c, geometry, geometry.Top,
                                                                         geometry.Height, false))
                lines.push_back(line);
        return lines;
    }
};

FullChart &Chart(int64_t data, int64_t chartWidth)
{
    static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<FullChart>> charts;
    std::unique_ptr<FullChart> &chart = charts[{data, chartWidth}];
    if (!chart)
        chart = std::make_unique<FullChart>(Data(data), int(chartWidth));
    return *chart;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The whole chart (frame, scales, time axis, eleven curves) and the plain polylines of the
// same points, one after the other in every iteration on the same image; the medians and
// their ratio are reported. Arguments: the data (0 smooth, 1 noisy, 2 random walk, 3 uniform
// noise) and the chart's width.
void BM_ChartAgainstPlainPolylines(benchmark::State &state)
{
    FullChart &chart = Chart(state.range(0), state.range(1));
    QImage image(chart.geometry.Area.size(), QImage::Format_RGB32);
    chart.Draw(image);
    const std::vector<QPolygon> plain = chart.PlainLines();
    std::vector<double> chartMs, plainMs;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        chart.Draw(image);
        benchmark::DoNotOptimize(image.constBits());
        const auto t1 = Clock::now();
        {
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing, false);
            canvas.fillRect(image.rect(), Qt::black);
            for (size_t c = 0; c < plain.size(); ++c) {
                canvas.setPen(QPen(QColor(CurvePalette.at(c % CurvePalette.size())), 1));
                canvas.drawPolyline(plain[c]);
            }
        }
        benchmark::DoNotOptimize(image.constBits());
        const auto t2 = Clock::now();
        chartMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        plainMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double c = Median(chartMs), p = Median(plainMs);
    state.counters["chart_ms"] = c;
    state.counters["plain_ms"] = p;
    state.counters["ratio"] = p > 0 ? c / p : 0;
}
BENCHMARK(BM_ChartAgainstPlainPolylines)
    ->ArgsProduct({{Smooth, Noisy}, {Width - 60}})
    ->ArgsProduct({{RandomWalk, UniformNoise}, {140, 350, 700, Width - 60}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A reply line of 70 values, as the recorder and the archive window hand them over.
void BM_AddStationLine(benchmark::State &state)
{
    ChartModel model;
    model.Samples().SetMaxKurven(ChartSamples::MaxCurveCount);
    QString values;
    for (int c = 0; c < ChartSamples::MaxCurveCount; ++c)
        values += QString::number(c * 1.25, 'f', 2) + u';';
    for (auto _ : state)
        benchmark::DoNotOptimize(model.AddStationLine(u"14.12.26 19:30:00", values, false, u';'));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddStationLine);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
