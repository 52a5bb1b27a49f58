/*
 * Keeps the curves, settings and trend state of the power triangle and computes what the widget
 * shows and warns about. Each sample goes through StoreSample, which maps its second to a curve
 * index, turns energy into power by dividing by m_hours, and moves the chosen trend on;
 * CheckLimits then compares the value and the trend with the ordered power. ShiftPeriod moves the
 * current curve into the previous one and resets the smoothing ring, and SetInter resizes both
 * curves. Werte and InfoLines read the curve at aktIndex, so they need aktIndex >= 0. Redraws are
 * requested through the virtual Invalidate and RedrawNow.
 */
#include "LstgDreieckDaten.h"

#include "ClientTexts.h"
#include "Clock.h"

#include <QLocale>
#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The open bound of the setters' ranges for the limits, the ordered power and PFaktor.
constexpr double ValueLimit = 100000;
constexpr int64_t ServerTrendMs = 8000;    // an owner's trend older than this gives way to the linear one

} // namespace

int SampleCount(TInter inter)
{
    static constexpr std::array<int, 2> counts = {150, 600};
    // at throws for any interval beyond in60Min.
    return counts.at(inter);
}

QString FixedText(double value, int width, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // QString::number always writes '.', so 3.14159 with width 8 and two decimals becomes "
    // 3,14" under a German locale.
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text.rightJustified(width);
}

LstgDreieckDaten::LstgDreieckDaten()
    : m_trendTick(programClock().tickMs()),
      m_current(size_t(SampleCount(in15Min)), 0.0f),
      m_previous(size_t(SampleCount(in15Min)), 0.0f)
{
    // A demonstration ramp until the owner gives real curves.
    for (int i = 0; i < 75; ++i) {
        m_current.at(size_t(i)) = float(i / 20.0);
        m_previous.at(size_t(i)) = float(i / 10.0);
    }
    // The ring is as long as the weight, 10 by default.
    m_ring.Values.assign(size_t(m_gewicht), 0.0f);
    m_ringBefore = m_ring;
}

void LstgDreieckDaten::SetYMax(double value)
{
    // A rejected value keeps the old maximum, but the step is still recomputed: range 10 gives
    // step 1, range 250 gives 25, whose log10 of 1.39 truncates to 1 and gives 10.
    if (value > -ValueLimit && value < ValueLimit && value > m_yMin)
        m_yMax = value;
    double step = std::fabs((m_yMax - m_yMin) / 10);
    if (step == 0)
        step = 1;
    m_yScaleUpDown = std::pow(10.0, std::trunc(std::log10(step)));
    Invalidate();
}

void LstgDreieckDaten::SetYMin(double value)
{
    if (value > -ValueLimit && value < ValueLimit && value < m_yMax)
        m_yMin = value;
    Invalidate();
}

void LstgDreieckDaten::SetInter(TInter inter)
{
    if (inter != m_inter) {
        m_inter = inter;
        const int count = SampleCount(inter);
        // Six seconds per sample: 150 samples make 900 s and 600 make 3600 s; with PFaktor 3600
        // the hours become 0.25 or 1.
        m_intervall = 6 * count;
        m_hours = m_intervall / m_pFaktor;
        m_current.assign(size_t(count), 0.0f);
        m_previous.assign(size_t(count), 0.0f);
        // A shorter curve could leave the index past its end, so the period then starts without a
        // sample.
        if (m_aktIndex >= count)
            m_aktIndex = -1;
    }
    Invalidate();
}

void LstgDreieckDaten::SetYScaleUpDown(double value)
{
    // With range 10 the step may be at most 2.
    if (value > 0 && value <= (m_yMax - m_yMin) / 5)
        m_yScaleUpDown = value;
}

void LstgDreieckDaten::SetScaleStep(double value)
{
    if (value > 0 && value <= m_yMax - m_yMin)
        m_yScaleUpDown = value;
}

void LstgDreieckDaten::SetBestellt(double value)
{
    // Zero is rejected, since the sign decides between a maximum and a minimum limit.
    if (value != 0 && value > -ValueLimit && value < ValueLimit)
        m_bestellt = value;
    Invalidate();
}

void LstgDreieckDaten::SetPFaktor(double value)
{
    if (value > 0 && value <= ValueLimit) {
        m_pFaktor = value;
        // The hours follow the interval: 900 s with factor 3600 gives 0.25.
        m_hours = m_intervall / value;
    }
}

void LstgDreieckDaten::SetOptKanal(int value)
{
    if (value >= 1 && value <= 32)
        m_optKanal = value;
}

void LstgDreieckDaten::SetSperrZeit(int value)
{
    if (value >= 0 && value <= m_intervall)
        m_sperrZeit = value;
}

void LstgDreieckDaten::SetIntervall(int value)
{
    if (value >= 300 && value <= 86400) {
        m_intervall = value;
        m_hours = value / m_pFaktor;
    }
}

void LstgDreieckDaten::SetaktIndex(int value)
{
    if (value >= -1 && value < int(m_current.size()))
        m_aktIndex = value;
}

void LstgDreieckDaten::SetBGDrei(const QColor &colour)
{
    m_bgDrei = colour;
    Invalidate();
}

void LstgDreieckDaten::SetBGInfo(const QColor &colour)
{
    m_bgInfo = colour;
    Invalidate();
}

void LstgDreieckDaten::SetLnColor(const QColor &colour)
{
    m_lnColor = colour;
    Invalidate();
}

void LstgDreieckDaten::SetTrendLstg(double value)
{
    m_trendLstg = value;
    m_trendTick = programClock().tickMs();
    RedrawNow();
}

void LstgDreieckDaten::SetGewicht(int value)
{
    if (value < 6 || value > 29)
        return;
    m_gewicht = value;
    m_ring.Values.assign(size_t(value), 0.0f);
    ResetRing();
}

double LstgDreieckDaten::SecondsPerSample() const
{
    return double(m_intervall) / SampleCount(m_inter);
}

int LstgDreieckDaten::SampleIndex(int second) const
{
    // second == m_intervall passes here but yields index count, which is dropped below.
    if (second < 0 || second > m_intervall)
        return -1;
    // In whole numbers: in floating point the index of some exact sample seconds falls one short.
    const int count = SampleCount(m_inter);
    // With 900 s and 150 samples, second 6 gives 150 * 6 / 900 = 1 and second 899 gives 149; the
    // 64-bit product cannot overflow.
    const int index = int(int64_t(count) * second / m_intervall);
    return index < count ? index : -1;
}

bool LstgDreieckDaten::StoreSample(int second, float energy)
{
    const int index = SampleIndex(second);
    if (index < 0)
        return false;
    m_aktIndex = index;
    // Energy over period hours gives the power stored in the curve: 2.5 over 0.25 h is 10.
    m_currentValue = energy / m_hours;
    m_current.at(size_t(index)) = float(m_currentValue);
    m_bezugUeber = false;
    m_trendUeber = false;
    // A second sample at the same index replaces the ring step instead of adding one.
    AdvanceTrend(index != m_ringSample);
    return true;
}

std::optional<DreieckWarnung> LstgDreieckDaten::CheckLimits()
{
    m_bezugUeber = false;
    m_trendUeber = false;
    // The lock time counts samples from the start of the period.
    const int64_t lockedSamples = int64_t(m_sperrZeit) * SampleCount(m_inter) / m_intervall;
    if (lockedSamples >= m_aktIndex)
        return std::nullopt;
    const bool maximum = m_bestellt >= 0;
    const bool valueOver = maximum ? m_currentValue > m_bestellt : m_currentValue < m_bestellt;
    const bool trendOver = maximum ? m_trendLstg > m_bestellt : m_trendLstg < m_bestellt;
    const QString kind = maximum ? QStringLiteral("1") : QStringLiteral("2");
    // A crossing value sets both flags and wins over the trend; the flags are set even when no
    // sound is chosen.
    if (valueOver) {
        m_bezugUeber = true;
        m_trendUeber = true;
        if (m_warnTon && m_bezugInfo)
            return DreieckWarnung{m_bezugSound, QStringLiteral("SOUND DREI/Bezug") + kind};
    } else if (trendOver) {
        m_trendUeber = true;
        if (m_warnTon && m_trendInfo)
            return DreieckWarnung{m_trendSound, QStringLiteral("SOUND DREI/Trend") + kind};
    }
    return std::nullopt;
}

void LstgDreieckDaten::ShiftPeriod()
{
    ResetRing();
    m_aktIndex = -1;
    m_currentValue = 0;
    m_trendUeber = false;
    m_bezugUeber = false;
    // The copy comes before the clearing, so the previous curve keeps the period's samples.
    m_previous = m_current;
    std::fill(m_current.begin(), m_current.end(), 0.0f);
}

void LstgDreieckDaten::ReplaceCurrentCurve(std::span<const float> values, float value, uint8_t kanal,
                                           uint16_t count, bool valid)
{
    std::fill(m_current.begin(), m_current.end(), 0.0f);
    const int length = int(m_current.size());
    // count 0 gives -1 (no sample), and a count of 200 with 150 samples is held at 149.
    m_aktIndex = count < length ? count - 1 : length - 1;
    m_optKanal = kanal;
    m_currentValue = value;
    m_trendUeber = false;
    m_bezugUeber = false;
    // The next sample starts a new ring step whatever its index.
    m_ringSample = -1;
    if (valid && m_aktIndex >= 0) {
        // At most aktIndex + 1 values are copied, and never more than are given.
        const size_t n = std::min(size_t(m_aktIndex) + 1, values.size());
        std::copy_n(values.begin(), n, m_current.begin());
    }
}

void LstgDreieckDaten::ReplacePreviousCurve(std::span<const float> values, bool valid)
{
    std::fill(m_previous.begin(), m_previous.end(), 0.0f);
    if (valid)
        std::copy_n(values.begin(), std::min(m_previous.size(), values.size()), m_previous.begin());
}

void LstgDreieckDaten::ApplyTrendRule()
{
    if (m_aktIndex < 0)
        return;
    // A server trend is kept for 8 s after SetTrendLstg, then the linear trend replaces it; the
    // linear method replaces it every time.
    if (m_trendRech == reLinear
        || (m_trendRech == reServer && programClock().tickMs() - m_trendTick > ServerTrendMs))
        m_trendLstg = Werte().Linear;
}

DreieckWerte LstgDreieckDaten::Werte() const
{
    DreieckWerte w;
    const int count = SampleCount(m_inter);
    const double c = m_current.at(size_t(m_aktIndex));
    const int left = count - m_aktIndex;
    w.Ez = m_bestellt * m_hours;
    w.Ea = c * m_hours;
    // Bestellt 10 and 0.25 h give Ez 2.5; a value of 8 gives Ea 2, which is 80 %.
    w.Prozent = w.Ez > 0 ? w.Ea / w.Ez * 100 : 1;
    w.R95 = 0.95 * w.Ez - w.Ea;
    w.R98 = 0.98 * w.Ez - w.Ea;
    w.R100 = 1.0 * w.Ez - w.Ea;
    // The latest value is scaled to the whole period: 4 at index 49 of 150 gives 150 * 4 / 50 =
    // 12; index 0 gives 0.
    w.Linear = m_aktIndex > 0 ? count * c / (m_aktIndex + 1) : 0;
    if (left > 0) {
        // Seconds per sample times samples left: 6 s * 100 / 3600 is about 0.167 h; with no
        // samples left the P values stay 0.
        const double hoursLeft = SecondsPerSample() * left / 3600;
        w.P95 = w.R95 / hoursLeft;
        w.P98 = w.R98 / hoursLeft;
        w.P100 = w.R100 / hoursLeft;
    }
    return w;
}

QStringList LstgDreieckDaten::InfoLines() const
{
    static const std::array<const char *, 4> methodNames = {"Server", "Linear", "Gleit", "Regre"};
    const DreieckWerte w = Werte();
    const QString unit = m_einheit;
    QStringList lines;
    lines << LabelText(DreieckTextId::EnergySoFar) + QStringLiteral(": ") + FixedText(w.Ea, 8, 2) + ' ' + unit
                 + QStringLiteral("h = ") + FixedText(w.Prozent, 8, 2) + QStringLiteral(" %");
    // From this limit on only the first line is shown.
    if (m_bestellt >= ValueLimit)
        return lines;
    lines << LabelText(DreieckTextId::EnergyLeft) + QStringLiteral(": ") + FixedText(w.R100, 8, 2) + ' ' + unit
                 + 'h';
    lines << LabelText(DreieckTextId::Goal) + QStringLiteral(": ") + FixedText(95, 8, 2) + '%' + ' '
                 + FixedText(98, 8, 2) + '%' + ' ' + FixedText(100, 8, 2) + '%';
    // The protocol line shows curve size, index, ring length, method, slope and latest value
    // instead of the correction powers.
    if (m_protokoll)
        lines << QStringLiteral("V:%1 I:%2/%3 %4 ")
                         .arg(m_current.size())
                         .arg(m_aktIndex)
                         .arg(m_ring.Values.size())
                         .arg(QLatin1String(methodNames.at(m_trendRech)))
                     + FixedText(m_slope, 6, 3) + ' ' + FixedText(m_current.at(size_t(m_aktIndex)), 6, 2);
    else
        lines << LabelText(DreieckTextId::CorrectionPower) + QStringLiteral(": ") + FixedText(w.P95 - w.Linear, 8, 2)
                     + QStringLiteral("  ") + FixedText(w.P98 - w.Linear, 8, 2) + QStringLiteral("  ")
                     + FixedText(w.P100 - w.Linear, 8, 2) + ' ' + unit;
    return lines;
}

QString LstgDreieckDaten::TimeText(int k) const
{
    constexpr int64_t dayMs = 86400000;
    // k thirds of the period in milliseconds, wrapped into one day: 900 s and k = 1 give 300 s and
    // "05", 7200 s and k = 1 give "00:40".
    const int64_t ms = std::llround(m_intervall * 1000.0 * k / 3) % dayMs;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return time.toString(m_intervall <= 3600 ? QStringLiteral("mm") : QStringLiteral("hh:mm"));
}

QString LstgDreieckDaten::TimeUnit() const
{
    return LabelText(m_intervall <= 3600 ? DreieckTextId::UnitMinutes : DreieckTextId::UnitHours);
}

QString LstgDreieckDaten::LabelText(int id) const
{
    return LoadText(CaptionBaseOf(m_language) + id);
}

void LstgDreieckDaten::AdvanceTrend(bool newSample)
{
    // Server and linear trends use no ring, so the slope is zeroed.
    if (m_trendRech != reGleitMittel && m_trendRech != reRegression) {
        m_slope = 0;
        ApplyTrendRule();
        return;
    }
    // One ring step per sample: a sample repeated at the same index replaces its step.
    if (newSample)
        m_ringBefore = m_ring;
    else
        m_ring = m_ringBefore;
    m_ringSample = m_aktIndex;
    m_trendLstg = m_trendRech == reGleitMittel ? TrendMovingAverage() : TrendRegression();
}

void LstgDreieckDaten::SeedRing(float value)
{
    // The ring is seeded once per period, with the first non-zero value; filling every slot with
    // it makes the first slope 0.
    if (!m_ring.Seed || value == 0)
        return;
    m_ring.Seed = false;
    m_ring.Index = 0;
    m_ring.Average = value;
    std::fill(m_ring.Values.begin(), m_ring.Values.end(), value);
}

double LstgDreieckDaten::TrendMovingAverage()
{
    const int n = int(m_ring.Values.size());
    const float v = m_current.at(size_t(m_aktIndex));
    SeedRing(v);
    // Exponential smoothing: with weight 10, average 5 and value 6 it becomes 4.5 + 0.6 = 5.1.
    m_ring.Average = (m_gewicht - 1) * m_ring.Average / m_gewicht + double(v) / m_gewicht;
    m_ring.Values.at(size_t(m_ring.Index)) = float(m_ring.Average);
    const float newest = float(m_ring.Average);
    m_ring.Index = (m_ring.Index + 1) % n;
    const float oldest = m_ring.Values.at(size_t(m_ring.Index));
    // The slot after the newest one is the oldest stored average, so the slope is their difference
    // per ring slot.
    m_slope = (newest - oldest) / n;
    // The latest value is extrapolated by the slope over the samples left in the period.
    return v + m_slope * (SampleCount(m_inter) - m_aktIndex);
}

double LstgDreieckDaten::TrendRegression()
{
    const int n = int(m_ring.Values.size());
    const float v = m_current.at(size_t(m_aktIndex));
    SeedRing(v);
    m_ring.Values.at(size_t(m_ring.Index)) = v;
    m_ring.Index = (m_ring.Index + 1) % n;
    float sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int k = 0; k < n; ++k) {
        // x counts from aktIndex with the oldest ring value first; the least-squares slope below
        // depends only on the spacing of x.
        const float x = float(m_aktIndex + k);
        const float y = m_ring.Values.at(size_t((m_ring.Index + k) % n));
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const float d = float(n) * sxx - sx * sx;
    // A zero denominator leaves the slope at 0.
    m_slope = d != 0 ? (float(n) * sxy - sy * sx) / d : 0.0;
    return v + m_slope * (SampleCount(m_inter) - m_aktIndex);
}

void LstgDreieckDaten::ResetRing()
{
    m_ring.Index = 0;
    m_ring.Average = 0;
    m_ring.Seed = true;
    std::fill(m_ring.Values.begin(), m_ring.Values.end(), 0.0f);
    // Copying the reset state into the saved one makes a repeated first sample restore an empty
    // ring.
    m_ringBefore = m_ring;
    m_ringSample = -1;
}
