// The chart's ring of samples, its curve records and ranges, and its relay tracks.

#include "ChartSamples.h"

#include "ChartModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// The model reference serves the signals emitted on changes and the view whose columns
// SetMaxKurven clears.
ChartSamples::ChartSamples(ChartModel &model) : m_model(model)
{
}

int ChartSamples::Slot(int index)
{
    return NonNegativeMod(index, RingSize);
}

TDateTime ChartSamples::SampleTime(int slot) const
{
    // at() throws std::out_of_range for a slot outside the ring.
    return m_times.at(size_t(slot));
}

float ChartSamples::SampleValue(int slot, int curve) const
{
    // Values are stored slot by slot, m_maxKurven to a slot: slot 3, curve 2 of 4 lies at 14. The
    // explicit check matters because a curve index beyond m_maxKurven could still land inside the
    // vector, in another slot.
    if (curve < 0 || curve >= m_maxKurven || slot < 0 || slot >= RingSize)
        throw std::out_of_range("ChartSamples::SampleValue");
    return m_values.at(size_t(slot) * size_t(m_maxKurven) + size_t(curve));
}

uint32_t ChartSamples::RelayMask(int slot) const
{
    return m_relayMasks.at(size_t(slot));
}

void ChartSamples::Store(std::span<const float> values, TDateTime time, uint32_t relayMask)
{
    // The write pointer moves first, so m_wPtr names the newest sample; after Clear's -1 the first
    // sample goes to slot 0.
    m_wPtr = Slot(m_wPtr + 1);
    const size_t slot = size_t(m_wPtr);
    m_times.at(slot) = time;
    m_relayMasks.at(slot) = relayMask;
    for (int i = 0; i < m_maxKurven; ++i) {
        // Curves missing from values get 0, not what the slot held from an older sample.
        float v = size_t(i) < values.size() ? values[size_t(i)] : 0.0f;
        // Non-finite values are stored as 0, so they neither reach the drawing nor the running
        // minimum and maximum.
        if (!std::isfinite(v))
            v = 0;
        m_values.at(slot * size_t(m_maxKurven) + size_t(i)) = v;
        TKurvenRec &curve = m_curves.at(size_t(i));
        // Each new extreme updates the curve's seen value and its time and emits OnMinMax for that
        // curve.
        if (v < curve.MinSeen) {
            curve.MinSeen = v;
            curve.MinTime = time;
            emit m_model.OnMinMax(i);
        }
        if (v > curve.MaxSeen) {
            curve.MaxSeen = v;
            curve.MaxTime = time;
            emit m_model.OnMinMax(i);
        }
    }
}

void ChartSamples::Clear()
{
    // Times of 0 mark empty slots, which AutoScale, PrintTitle and the time axis treat as no
    // sample. Curve records and their seen extremes are kept.
    m_wPtr = -1;
    std::fill(m_relayMasks.begin(), m_relayMasks.end(), 0u);
    std::fill(m_times.begin(), m_times.end(), 0.0);
    std::fill(m_values.begin(), m_values.end(), 0.0f);
}

// --- curves ---

void ChartSamples::SetMaxKurven(int count)
{
    // Unchanged or out-of-range counts are ignored. A new count resets every curve record and
    // zeroes all values and times, because the value layout per slot changes with the count.
    if (count == m_maxKurven || count < 1 || count > MaxCurveCount)
        return;
    m_maxKurven = count;
    ResetCurves();
    m_values.assign(size_t(RingSize) * size_t(count), 0.0f);
    std::fill(m_times.begin(), m_times.end(), 0.0);
    m_model.View().ClearColumns();
    emit m_model.Changed(false);
}

void ChartSamples::ResetCurves()
{
    // At least one record is kept, even with no curves.
    m_curves.assign(size_t(std::max(m_maxKurven, 1)), TKurvenRec());
    m_saved.assign(m_curves.size(), TOriginalRec());
}

const TKurvenRec &ChartSamples::GetKurvenRec(int index) const
{
    return m_curves.at(size_t(index));
}

void ChartSamples::SetKurvenRec(int index, const TKurvenRec &record, bool redraw)
{
    TKurvenRec &curve = m_curves.at(size_t(index));
    curve = record;
    // The name is trimmed and cut to 20 characters and the unit to 4. Colour and style are wrapped
    // into the palette and the style table, so the drawing's lookups stay in range.
    curve.Name = record.Name.trimmed().left(20);
    curve.Unit = record.Unit.trimmed().left(4);
    curve.Colour = NonNegativeMod(record.Colour, int(CurvePalette.size()));
    curve.Style = NonNegativeMod(record.Style, int(CurveStyles.size()));
    emit m_model.Changed(redraw);
}

TOriginalRec ChartSamples::OriginalRange(int index) const
{
    return m_saved.at(size_t(index));
}

void ChartSamples::SetOriginalRange(int index, float low, float high)
{
    m_saved.at(size_t(index)) = {low, high};
}

void ChartSamples::AutoScale(int index, float &low, float &high, bool redraw)
{
    TKurvenRec &curve = m_curves.at(size_t(index));
    float min = 0, max = 0;
    TDateTime minTime = 0, maxTime = 0;
    bool any = false;
    // From the newest sample backwards over the stored ones.
    for (int n = 0, slot = m_wPtr; index < m_maxKurven && m_wPtr >= 0 && n < RingSize && m_times.at(size_t(slot)) != 0;
         ++n, slot = Slot(slot - 1)) {
        const float v = SampleValue(slot, index);
        const TDateTime t = m_times.at(size_t(slot));
        if (!any || v > max) {
            max = v;
            maxTime = t;
        }
        if (!any || v < min) {
            min = v;
            minTime = t;
        }
        any = true;
    }
    curve.MaxSeen = max;
    curve.MinSeen = min;
    curve.MaxTime = maxTime;
    curve.MinTime = minTime;
    // The range is widened outward with DecadeFloor and DecadeCeil, ordered, and also saved as the
    // original range.
    low = DecadeFloor(min);
    high = DecadeCeil(max);
    OrderRange(low, high);
    curve.Low = low;
    curve.High = high;
    m_saved.at(size_t(index)) = {low, high};
    emit m_model.Changed(redraw);
}

int ChartSamples::ShownCurveCount() const
{
    int count = 0;
    for (int i = 0; i < m_maxKurven; ++i)
        if (m_curves.at(size_t(i)).Shown)
            ++count;
    return count;
}

int ChartSamples::BandCount() const
{
    // The relay band is counted first, so it keeps its band when the curves reach MaxBands.
    int n = RelayBand() ? 1 : 0;
    for (int i = 0; i < m_maxKurven && n < MaxBands; ++i)
        if (m_curves.at(size_t(i)).Shown)
            ++n;
    return n;
}

void ChartSamples::RestoreSavedRanges()
{
    for (int i = 0; i < m_maxKurven; ++i) {
        TKurvenRec &curve = m_curves.at(size_t(i));
        curve.Low = m_saved.at(size_t(i)).Low;
        curve.High = m_saved.at(size_t(i)).High;
    }
}

void ChartSamples::ZoomRange(int index, int top, int bottom, int chartHeight)
{
    TKurvenRec &curve = m_curves.at(size_t(index));
    // The range before the zoom is saved, so RestoreSavedRanges undoes this one step.
    m_saved.at(size_t(index)) = {curve.Low, curve.High};
    const double h = chartHeight;
    const double span = double(curve.High) - curve.Low;
    // top and bottom are rows from the chart's top. Example: height 200, range 0 to 100, top 50
    // and bottom 150 give the new range 25 to 75.
    const float low = float((h - bottom) / h * span + curve.Low);
    const float high = float((h - top) / h * span + curve.Low);
    curve.Low = low;
    curve.High = high;
}

// --- relays ---

void ChartSamples::SetRelay(uint32_t relays)
{
    m_relay = relays;
    // Re-applying the relay count recounts the shown relays for the new mask.
    SetRelAnz(m_relAnz);
}

void ChartSamples::SetRelAnz(int count)
{
    m_relAnz = std::clamp(count, 0, RelayCount);
    emit m_model.Changed(false);
    m_shownRelayCount = 0;
    // Only relays below the count are counted in the shown tracks.
    for (int r = 0; r < m_relAnz; ++r)
        if (m_relay & (1u << r))
            ++m_shownRelayCount;
}

void ChartSamples::SetRelFrei(bool on)
{
    m_relFrei = on;
    emit m_model.Changed(true);
}

QColor ChartSamples::RelayColour(int relay) const
{
    if (relay < 0 || relay >= RelayCount)
        throw std::out_of_range("ChartSamples::RelayColour");
    // Relays 14 apart share a colour.
    return QColor(CurvePalette.at(size_t(relay % 14)));
}

QString ChartSamples::RelayName(int relay) const
{
    if (relay < 0 || relay >= RelayCount)
        throw std::out_of_range("ChartSamples::RelayName");
    return QStringLiteral("r%1").arg(relay);
}
