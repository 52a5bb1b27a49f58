// The chart's properties, its ring of samples, its curve records, the view and its layout.

#include "ChartModel.h"

#include "Clock.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr int ChartLeft = 50;
constexpr int ChartTop = 10;
constexpr int MinZoomFrame = 11;     // pixels in both directions
constexpr int MinZoomSamples = 5;    // a time zoom needs more

} // namespace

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
    return QStringLiteral("dd.MM hh:mm");
}

int GitterSeconds(TGitter gitter)
{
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
    const double span = (tMax - tMin) * 86400.0;
    if (gitter != kmAlt) {
        const int g = GitterSeconds(gitter);
        if (tMin > 0 && tMin < tMax && 3.0 * g < span && span < 8.0 * g)
            return TimeAxisKind::Grid;
    }
    return span > 10 ? TimeAxisKind::Automatic : TimeAxisKind::None;
}

ChartModel::ChartModel()
{
    Clear();
    DoCursMax();
}

int ChartModel::Slot(int index)
{
    return NonNegativeMod(index, RingSize);
}

// --- properties ---

void ChartModel::SetProtokoll(bool on)
{
    AssignAndRedraw(m_protokoll, on);
}

void ChartModel::SetLaufAnzeige(bool on)
{
    m_laufAnzeige = on;
    DoLaufChange();
}

void ChartModel::SetMaxLauf(int count)
{
    if (count < 3 || count > RingSize - MaxSich())
        return;
    m_maxLauf = count;
    m_viewSaved = false;
    m_start = m_savedStart = 0;
    m_drawStep = 1;
    m_tMin = m_tMax = 0;
    m_xStep = 0;
    m_visibleCount = m_savedVisible = count;
    Changed(false);
    DoCursMax();
}

void ChartModel::SetMaxVisible(int count)
{
    if (count > 1 && count < RingSize)
        m_maxVisible = count;
}

void ChartModel::SetMaxSich(int count)
{
    if (count >= 0 && count < RingSize)
        m_maxVisible = RingSize - count;
}

void ChartModel::SetNachKomma(int decimals)
{
    if (decimals >= 0 && decimals <= 5)
        m_nachKomma = decimals;
}

void ChartModel::SetGestapelt(bool on)
{
    AssignAndRedraw(m_gestapelt, on);
}

void ChartModel::SetAequi(bool on)
{
    AssignAndRedraw(m_aequi, on);
}

void ChartModel::SetMaxKurven(int count)
{
    if (count == m_maxKurven || count < 1 || count > MaxCurveCount)
        return;
    m_maxKurven = count;
    ResetCurves();
    m_values.assign(size_t(RingSize) * size_t(count), 0.0f);
    std::fill(m_times.begin(), m_times.end(), 0.0);
    std::fill(m_x.begin(), m_x.end(), 0);
    Changed(false);
}

void ChartModel::SetDaTiForm(TDaTiForm form)
{
    AssignAndRedraw(m_daTiForm, form);
}

void ChartModel::SetGitter(TGitter gitter)
{
    AssignAndRedraw(m_gitter, gitter);
}

void ChartModel::SetBGColor(const QColor &colour)
{
    AssignAndRedraw(m_bgColor, colour);
}

void ChartModel::SetLnColor(const QColor &colour)
{
    AssignAndRedraw(m_lnColor, colour);
}

void ChartModel::SetKursorModus(TKursorMode mode)
{
    m_kursorModus = mode;
    CursorModeChanged(mode);
    Changed(true);
}

void ChartModel::SetRelay(uint32_t relays)
{
    m_relay = relays;
    SetRelAnz(m_relAnz);
}

void ChartModel::SetRelAnz(int count)
{
    m_relAnz = std::clamp(count, 0, RelayCount);
    Changed(false);
    m_shownRelayCount = 0;
    for (int r = 0; r < m_relAnz; ++r)
        if (m_relay & (1u << r))
            ++m_shownRelayCount;
}

void ChartModel::SetRelFrei(bool on)
{
    AssignAndRedraw(m_relFrei, on);
}

QColor ChartModel::RelayColour(int relay) const
{
    if (relay < 0 || relay >= RelayCount)
        throw std::out_of_range("ChartModel::RelayColour");
    return QColor(CurvePalette.at(size_t(relay % 14)));
}

QString ChartModel::RelayName(int relay) const
{
    if (relay < 0 || relay >= RelayCount)
        throw std::out_of_range("ChartModel::RelayName");
    return QStringLiteral("r%1").arg(relay);
}

// --- events ---

void ChartModel::DoLaufChange()
{
    m_lastMouseTick = programClock().tickMs();
    LiveChanged(m_laufAnzeige);
}

void ChartModel::DoNorm()
{
    for (int i = 0; i < m_maxKurven; ++i)
        if (m_curves.at(size_t(i)).Shown)
            NormChanged(i, m_curves.at(size_t(i)));
}

void ChartModel::DoCursMax()
{
    m_cursorPos = m_visibleCount / 2;
    CursorMaxChanged(m_visibleCount);
}

void ChartModel::DoSchreiben(const QString &fileName)
{
    FileWritten(fileName);
}

// --- samples ---

void ChartModel::StoreSample(std::span<const float> values, TDateTime time, uint32_t relayMask)
{
    m_wPtr = Slot(m_wPtr + 1);
    const size_t slot = size_t(m_wPtr);
    m_times.at(slot) = time;
    m_relayMasks.at(slot) = relayMask;
    for (int i = 0; i < m_maxKurven; ++i) {
        // Curves missing from values get 0, not what the slot held from an older sample.
        float v = size_t(i) < values.size() ? values[size_t(i)] : 0.0f;
        if (!std::isfinite(v))
            v = 0;
        m_values.at(slot * size_t(m_maxKurven) + size_t(i)) = v;
        TKurvenRec &curve = m_curves.at(size_t(i));
        if (v < curve.MinSeen) {
            curve.MinSeen = v;
            curve.MinTime = time;
            MinMaxChanged(i);
        }
        if (v > curve.MaxSeen) {
            curve.MaxSeen = v;
            curve.MaxTime = time;
            MinMaxChanged(i);
        }
    }
}

void ChartModel::AddValues(std::span<const float> values, TDateTime time, uint32_t relayMask, bool redraw)
{
    StoreSample(values, time, relayMask);
    // A held zoom or whole view keeps its start; the live view follows the newest sample.
    m_savedStart = Slot(m_wPtr + RingSize - m_maxLauf);
    if (!m_viewSaved)
        m_start = m_savedStart;
    m_cursorActive = false;
    // The sample stays stored and drawn when its auto-save fails; the error reaches the caller.
    std::exception_ptr saveError;
    if (m_saveInFile && m_wPtr % 1000 == 999) {
        try {
            WriteAutoSaveFile();
        } catch (const std::exception &) {
            saveError = std::current_exception();
        }
    }
    if (!m_laufAnzeige && programClock().tickMs() - m_lastMouseTick > LiveResumeMs)
        SetLaufAnzeige(true);
    if (redraw && m_laufAnzeige) {
        if (m_viewSaved) {
            m_start = m_savedStart;
            m_visibleCount = m_savedVisible;
            m_viewSaved = false;
            DoCursMax();
        }
        SampleToShow();
    } else {
        Changed(false);   // drawn by the next paint
    }
    if (saveError)
        std::rethrow_exception(saveError);
}

bool ChartModel::AddParsedLine(std::optional<TDateTime> time, QStringView valuesText, bool redraw,
                             QChar separator)
{
    if (!time)
        return false;
    std::array<float, MaxCurveCount> values{};
    const QString point = QLocale().decimalPoint();
    const QChar localePoint = point.size() == 1 ? point.at(0) : QChar(u'.');
    int taken = 0;
    while (!valuesText.isEmpty() && taken < m_maxKurven) {
        const qsizetype at = valuesText.indexOf(separator);
        const QStringView field = at < 0 ? valuesText : valuesText.left(at);
        valuesText = at < 0 ? QStringView() : valuesText.mid(at + 1);
        values.at(size_t(taken++)) = FieldToSingle(field, localePoint);
    }
    AddValues(std::span<const float>(values.data(), size_t(m_maxKurven)), *time, 0, redraw);
    return true;
}

bool ChartModel::AddStationLine(QStringView timeText, QStringView valuesText, bool redraw, QChar separator)
{
    return AddParsedLine(ParseStationDateTime(timeText), valuesText, redraw, separator);
}

bool ChartModel::AddTextLine(QStringView timeText, QStringView valuesText, bool redraw, QChar separator)
{
    return AddParsedLine(ParseChartTimeText(timeText), valuesText, redraw, separator);
}

void ChartModel::Clear()
{
    m_cursorActive = false;
    m_cursorPos = 0;
    m_wPtr = -1;
    std::fill(m_relayMasks.begin(), m_relayMasks.end(), 0u);
    std::fill(m_times.begin(), m_times.end(), 0.0);
    std::fill(m_x.begin(), m_x.end(), 0);
    std::fill(m_values.begin(), m_values.end(), 0.0f);
    Changed(true);
}

TDateTime ChartModel::SampleTime(int slot) const
{
    return m_times.at(size_t(slot));
}

float ChartModel::SampleValue(int slot, int curve) const
{
    if (curve < 0 || curve >= m_maxKurven || slot < 0 || slot >= RingSize)
        throw std::out_of_range("ChartModel::SampleValue");
    return m_values.at(size_t(slot) * size_t(m_maxKurven) + size_t(curve));
}

int ChartModel::SampleX(int slot) const
{
    return m_x.at(size_t(slot));
}

uint32_t ChartModel::RelayMask(int slot) const
{
    return m_relayMasks.at(size_t(slot));
}

// --- curves ---

void ChartModel::ResetCurves()
{
    m_curves.assign(size_t(std::max(m_maxKurven, 1)), TKurvenRec());
    m_saved.assign(m_curves.size(), TOriginalRec());
}

const TKurvenRec &ChartModel::GetKurvenRec(int index) const
{
    return m_curves.at(size_t(index));
}

void ChartModel::SetKurvenRec(int index, const TKurvenRec &record, bool redraw)
{
    TKurvenRec &curve = m_curves.at(size_t(index));
    curve = record;
    curve.Name = record.Name.trimmed().left(20);
    curve.Unit = record.Unit.trimmed().left(4);
    curve.Colour = NonNegativeMod(record.Colour, int(CurvePalette.size()));
    curve.Style = NonNegativeMod(record.Style, int(CurveStyles.size()));
    Changed(redraw);
}

TOriginalRec ChartModel::OriginalRange(int index) const
{
    return m_saved.at(size_t(index));
}

void ChartModel::SetOriginalRange(int index, float low, float high)
{
    m_saved.at(size_t(index)) = {low, high};
}

void ChartModel::AutoScale(int index, float &low, float &high, bool redraw)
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
    low = DecadeFloor(min);
    high = DecadeCeil(max);
    OrderRange(low, high);
    curve.Low = low;
    curve.High = high;
    m_saved.at(size_t(index)) = {low, high};
    Changed(redraw);
}

int ChartModel::ShownCurveCount() const
{
    int count = 0;
    for (int i = 0; i < m_maxKurven; ++i)
        if (m_curves.at(size_t(i)).Shown)
            ++count;
    return count;
}

int ChartModel::BandCount() const
{
    int n = RelayBand() ? 1 : 0;
    for (int i = 0; i < m_maxKurven && n < MaxBands; ++i)
        if (m_curves.at(size_t(i)).Shown)
            ++n;
    return n;
}

bool ChartModel::BeginDrawing()
{
    if (m_drawing)
        return false;
    m_drawing = true;
    return true;
}

// --- layout ---

bool ChartModel::TimesAscending() const
{
    TDateTime previous = 0;
    for (int i = 1; i <= m_visibleCount; ++i) {
        const TDateTime t = m_times.at(size_t(Slot(m_start + i)));
        if (t < previous)
            return false;
        previous = t;
    }
    return true;
}

int ChartModel::TimeToX(TDateTime t, int width) const
{
    if (!(m_tMax > m_tMin))
        return 0;
    t = std::clamp(t, m_tMin, m_tMax);
    return int((t - m_tMin) / (m_tMax - m_tMin) * width);
}

void ChartModel::LayOut(int width, bool thinned)
{
    if (width < 1 || m_visibleCount < 1)
        return;
    m_drawStep = thinned ? m_visibleCount / width + 1 : 1;
    m_xStep = double(width) / m_visibleCount;
    m_tMin = m_times.at(size_t(Slot(m_start + 1)));
    m_tMax = m_times.at(size_t(Slot(m_start + m_visibleCount)));
    m_equidistant = !(m_tMin > 0 && m_tMin < m_tMax) || !TimesAscending();
    const bool even = m_equidistant || m_aequi;
    for (int i = 0; i <= m_visibleCount; ++i) {
        const size_t slot = size_t(Slot(m_start + i));
        m_x.at(slot) = even ? int(i * m_xStep - m_xStep / 2) : TimeToX(m_times.at(slot), width);
    }
}

void ChartModel::RestoreSteps(int drawStep, double xStep)
{
    m_drawStep = drawStep;
    m_xStep = xStep;
}

// --- cursor, zoom and views ---

int ChartModel::PositionRightOf(int position, int column) const
{
    const int step = std::max(m_drawStep, 1);
    int p = std::max(position, 1);
    while (m_visibleCount >= p && m_x.at(size_t(Slot(m_start + p - 1))) + ChartLeft < column)
        p += step;
    return std::min(p, m_visibleCount + 1);
}

int ChartModel::PositionLeftOf(int position, int column) const
{
    const int step = std::max(m_drawStep, 1);
    int p = std::min(position, m_visibleCount + 1);
    while (p > 2 && column < m_x.at(size_t(Slot(m_start + p - 1))) + ChartLeft)
        p -= step;
    return std::max(p, 1);
}

void ChartModel::SetCursor(bool active, int position)
{
    m_cursorActive = active;
    m_cursorPos = position;
}

void ChartModel::NoteMouseAction()
{
    m_lastMouseTick = programClock().tickMs();
}

void ChartModel::ZoomFrame(int x0, int y0, int x1, int y1, int chartHeight)
{
    if (std::abs(x0 - x1) < MinZoomFrame || std::abs(y0 - y1) < MinZoomFrame)
        return;
    if (x1 > x0) {
        const int end = PositionRightOf(m_cursorPos, x1);
        if (end - m_cursorPos > MinZoomSamples) {
            m_start = Slot(m_start + m_cursorPos - 1);
            m_visibleCount = end - m_cursorPos;
            m_viewSaved = true;
        }
    } else {
        const int first = PositionLeftOf(m_cursorPos, x1);
        if (m_cursorPos - first > MinZoomSamples) {
            m_start = Slot(m_start + first);
            m_visibleCount = m_cursorPos - first;
            m_viewSaved = true;
        }
    }
    // The value zoom applies also when the time range stayed; rows count against the whole chart.
    if (chartHeight > 0) {
        const int top = std::min(y0, y1) - ChartTop;
        const int bottom = std::max(y0, y1) - ChartTop;
        for (int i = 0; i < m_maxKurven; ++i)
            if (m_curves.at(size_t(i)).Shown)
                ZoomCurveRange(i, top, bottom, chartHeight);
    }
    DoNorm();
    DoCursMax();
    Changed(true);
}

void ChartModel::ZoomCurveRange(int index, int top, int bottom, int chartHeight)
{
    TKurvenRec &curve = m_curves.at(size_t(index));
    m_saved.at(size_t(index)) = {curve.Low, curve.High};
    const double h = chartHeight;
    const double span = double(curve.High) - curve.Low;
    const float low = float((h - bottom) / h * span + curve.Low);
    const float high = float((h - top) / h * span + curve.Low);
    curve.Low = low;
    curve.High = high;
}

void ChartModel::RestoreSavedRanges()
{
    for (int i = 0; i < m_maxKurven; ++i) {
        TKurvenRec &curve = m_curves.at(size_t(i));
        curve.Low = m_saved.at(size_t(i)).Low;
        curve.High = m_saved.at(size_t(i)).High;
    }
}

void ChartModel::MoveCursor(int delta)
{
    int64_t position = m_cursorPos;
    if (m_cursorActive)
        position += delta;
    m_cursorPos = int(std::clamp<int64_t>(position, 1, std::max(m_visibleCount, 1)));
    CursorPosChanged(m_cursorPos);
    m_cursorActive = true;
}

bool ChartModel::ToggleWholeView()
{
    RestoreSavedRanges();
    if (m_viewSaved) {
        m_viewSaved = false;
        m_start = m_savedStart;
        m_visibleCount = m_savedVisible;
    } else {
        // MaxVisible + MaxSich = RingSize: the whole view ends with the newest sample.
        m_viewSaved = true;
        m_cursorActive = false;
        m_start = Slot(m_wPtr + MaxSich());
        m_visibleCount = m_maxVisible;
        SetLaufAnzeige(false);
    }
    DoNorm();
    DoCursMax();
    Changed(true);
    return m_viewSaved;
}

void ChartModel::ResumeLive()
{
    RestoreSavedRanges();
    m_cursorActive = false;
    SetLaufAnzeige(true);
    DoNorm();
    Changed(true);
}
