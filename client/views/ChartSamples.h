#pragma once
// The chart's samples and ranges: the newest RingSize samples of up to MaxCurveCount curves in a
// ring, each sample with its time, a 32-bit relay mask and one value per curve; one display
// record per curve (TKurvenRec), the range a zoom returns to (TOriginalRec) and the relays shown
// as tracks. A value at or above GapValue is a gap in the curve. Changes are told by the
// model's signals. Curve indexes outside the curve list throw std::out_of_range.

#include "ChartTypes.h"

#include <span>
#include <vector>

class ChartModel;

class ChartSamples
{
public:
    static constexpr int RingSize = 3000;
    static constexpr int MaxCurveCount = 70;
    static constexpr int MaxBands = 11;
    static constexpr int RelayCount = 32;
    static constexpr float GapValue = 100000.0f;

    explicit ChartSamples(ChartModel &model);
    ChartSamples(const ChartSamples &) = delete;
    ChartSamples &operator=(const ChartSamples &) = delete;

    // Ring slot of any index: non-negative modulo RingSize.
    static int Slot(int index);

    int WPtr() const { return m_wPtr; }             // newest sample; -1 when the ring is empty
    TDateTime SampleTime(int slot) const;
    float SampleValue(int slot, int curve) const;
    uint32_t RelayMask(int slot) const;

    int MaxKurven() const { return m_maxKurven; }
    void SetMaxKurven(int count);                    // 1..70; a change resets curves and samples
    const TKurvenRec &GetKurvenRec(int index) const;
    // Names are trimmed and cut to 20 and 4 characters, colour and style taken modulo their tables.
    void SetKurvenRec(int index, const TKurvenRec &record, bool redraw);
    TOriginalRec OriginalRange(int index) const;
    void SetOriginalRange(int index, float low, float high);
    // Decade-rounded range of the stored samples; becomes the curve's range and saved range.
    void AutoScale(int index, float &low, float &high, bool redraw);
    int ShownCurveCount() const;
    int BandCount() const;                           // bands drawn: shown curves, relay band last

    uint32_t Relay() const { return m_relay; }      // bit r: relay r is shown as a track
    void SetRelay(uint32_t relays);
    int RelAnz() const { return m_relAnz; }
    void SetRelAnz(int count);                       // 0..32 relays considered
    bool RelFrei() const { return m_relFrei; }
    void SetRelFrei(bool on);                        // relay tracks enabled
    int ShownRelayCount() const { return m_shownRelayCount; }
    bool RelayBand() const { return m_relFrei && m_relay != 0; }
    bool RelayShown(int relay) const { return relay < m_relAnz && (m_relay & (1u << relay)) != 0; }
    QColor RelayColour(int relay) const;
    QString RelayName(int relay) const;

    // For the model: stores one sample in the next slot (values that are not finite store 0,
    // missing ones 0) and empties the ring.
    void Store(std::span<const float> values, TDateTime time, uint32_t relayMask);
    void Clear();
    // Every curve's range from its saved one; the zoom of one curve to the rows top..bottom.
    void RestoreSavedRanges();
    void ZoomRange(int index, int top, int bottom, int chartHeight);

private:
    void ResetCurves();

    ChartModel &m_model;
    // Times and relay masks per slot, values as one slot-major matrix.
    std::vector<TDateTime> m_times = std::vector<TDateTime>(RingSize, 0.0);
    std::vector<uint32_t> m_relayMasks = std::vector<uint32_t>(RingSize, 0u);
    std::vector<float> m_values;                     // RingSize x m_maxKurven
    std::vector<TKurvenRec> m_curves = std::vector<TKurvenRec>(1);
    std::vector<TOriginalRec> m_saved = std::vector<TOriginalRec>(1);
    int m_maxKurven = 0;
    int m_wPtr = -1;
    uint32_t m_relay = 0;
    int m_relAnz = 4;
    bool m_relFrei = false;
    int m_shownRelayCount = 0;
};
