// Chart files as an operator may open them: each loads whole or is refused and leaves the chart
// as it was; a loaded chart saved again reads back the same samples and curves.
#include "ChartModel.h"
#include "Clock.h"
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "SysFkts.h"

#include <QApplication>
#include <QFile>
#include <cstdlib>

namespace {

// Three curves and a few samples, so a refused file has something to keep.
void MakeChart(ChartModel &chart)
{
    chart.Samples().SetMaxKurven(3);
    chart.View().SetMaxLauf(40);
    const float values[] = {1.5f, -2, 300};
    for (int s = 0; s < 5; ++s)
        chart.AddValues(values, 46000.0 + s / 86400.0, 0, false);
}

// Sums up a chart as text: the curve count, the write pointer and the header line joined by '|',
// then one line for each visible sample; two charts with the same text count as unchanged.
QString Fingerprint(const ChartModel &chart)
{
    const ChartSamples &samples = chart.Samples();
    QString text = QString::number(samples.MaxKurven()) + QLatin1Char('|') + QString::number(samples.WPtr())
                   + QLatin1Char('|') + chart.Files().HeaderLine();
    for (int i = 0; i < chart.View().VisibleCount(); ++i)
        text += QLatin1Char('\n') + chart.Files().SampleLine(i);
    return text;
}

} // namespace

// The offscreen platform lets the widgets build without a display; the fake clock, the C locale
// and the fixed date format keep the saved text from depending on the machine.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    static FakeClock clock;
    setProgramClock(&clock);
    QLocale::setDefault(QLocale::c());
    SetShortDateFormat(QStringLiteral("dd.MM.yyyy"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = ScratchPath(QStringLiteral("in.txt"));
    const QString again = ScratchPath(QStringLiteral("again.txt"));
    {
        QFile file(path);
        // Truncate drops the bytes of a longer earlier input, since every input reuses the same
        // scratch file.
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    ChartModel chart;
    MakeChart(chart);
    const QString before = Fingerprint(chart);
    // An empty return means the file was taken; any other text is the refusal.
    const QString refused = chart.Files().LoadFromFile(path);
    if (!refused.isEmpty()) {
        FUZZ_CHECK(Fingerprint(chart) == before);
        return 0;
    }
    FUZZ_CHECK(chart.Samples().MaxKurven() >= 1 && chart.Samples().MaxKurven() <= ChartSamples::MaxCurveCount);
    // WPtr may be -1, which the check allows as the lowest value.
    FUZZ_CHECK(chart.Samples().WPtr() >= -1 && chart.Samples().WPtr() < ChartSamples::RingSize);
    if (Fingerprint(chart) == before)
        return 0;   // ignored (fewer than 4 lines)
    chart.Files().SaveToFile(again);
    ChartModel back;
    // Starting back from the same three-curve chart means a load that kept nothing of the file
    // would show up in the comparisons below.
    MakeChart(back);
    FUZZ_CHECK(back.Files().LoadFromFile(again).isEmpty());
    FUZZ_CHECK(back.Samples().MaxKurven() == chart.Samples().MaxKurven());
    for (int i = 0; i < chart.Samples().MaxKurven(); ++i)
        FUZZ_CHECK(back.Samples().GetKurvenRec(i).Name == chart.Samples().GetKurvenRec(i).Name
                   && back.Samples().GetKurvenRec(i).Unit == chart.Samples().GetKurvenRec(i).Unit);
    for (int i = 0; i < chart.View().VisibleCount(); ++i)
        FUZZ_CHECK(back.Files().SampleLine(i) == chart.Files().SampleLine(i));
    return 0;
}
