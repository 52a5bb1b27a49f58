// Chart files as an operator may open them: each loads whole or is refused and leaves the chart
// as it was; a loaded chart saved again reads back the same samples and curves.
#include "Clock.h"
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "Kurve32.h"
#include "SysFkts.h"

#include <QApplication>
#include <QFile>
#include <cstdlib>

namespace {

// Three curves and a few samples, so a refused file has something to keep.
void MakeChart(TKurve32 &chart)
{
    chart.SetMaxKurven(3);
    chart.SetMaxLauf(40);
    const float values[] = {1.5f, -2, 300};
    for (int s = 0; s < 5; ++s)
        chart.AddValues(values, 46000.0 + s / 86400.0, 0, false);
}

QString Fingerprint(const TKurve32 &chart)
{
    QString text = QString::number(chart.MaxKurven()) + QLatin1Char('|') + QString::number(chart.WPtr())
                   + QLatin1Char('|') + chart.HeaderLine();
    for (int i = 0; i < chart.VisibleCount(); ++i)
        text += QLatin1Char('\n') + chart.SampleLine(i);
    return text;
}

} // namespace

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
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TKurve32 chart;
    MakeChart(chart);
    const QString before = Fingerprint(chart);
    const QString refused = chart.LoadFromFile(path);
    if (!refused.isEmpty()) {
        FUZZ_CHECK(Fingerprint(chart) == before);
        return 0;
    }
    FUZZ_CHECK(chart.MaxKurven() >= 1 && chart.MaxKurven() <= TKurve32::MaxCurveCount);
    FUZZ_CHECK(chart.WPtr() >= -1 && chart.WPtr() < TKurve32::RingSize);
    if (Fingerprint(chart) == before)
        return 0;   // ignored (fewer than 4 lines)
    chart.SaveToFile(again);
    TKurve32 back;
    MakeChart(back);
    FUZZ_CHECK(back.LoadFromFile(again).isEmpty());
    FUZZ_CHECK(back.MaxKurven() == chart.MaxKurven());
    for (int i = 0; i < chart.MaxKurven(); ++i)
        FUZZ_CHECK(back.GetKurvenRec(i).Name == chart.GetKurvenRec(i).Name
                   && back.GetKurvenRec(i).Unit == chart.GetKurvenRec(i).Unit);
    for (int i = 0; i < chart.VisibleCount(); ++i)
        FUZZ_CHECK(back.SampleLine(i) == chart.SampleLine(i));
    return 0;
}
