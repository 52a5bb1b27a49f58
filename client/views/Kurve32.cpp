// The chart's properties, its ring of samples and its curve records.

#include "Kurve32.h"

#include "ClientTexts.h"
#include "Clock.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <stdexcept>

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

TKurve32::TKurve32(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont chartFont(QStringLiteral("Arial"));
    chartFont.setPointSize(8);
    setFont(chartFont);
    setToolTip(HintText(KurveTextId::DesignHint));
    Clear();
    DoCursMax();
}

int TKurve32::Slot(int index)
{
    return NonNegativeMod(index, RingSize);
}

// --- properties ---

void TKurve32::SetLanguage(TLanguage language)
{
    m_language = language;
    // The Portuguese table holds the English hint.
    setToolTip(LoadText(CaptionBaseOf(language) + 20000 + KurveTextId::ChartHint));
}

void TKurve32::SetProtokoll(bool on)
{
    AssignAndRedraw(m_protokoll, on);
}

void TKurve32::SetLaufAnzeige(bool on)
{
    m_laufAnzeige = on;
    DoLaufChange();
}

void TKurve32::SetMaxLauf(int count)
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
    m_invalid = true;
    DoCursMax();
}

void TKurve32::SetMaxVisible(int count)
{
    if (count > 1 && count < RingSize)
        m_maxVisible = count;
}

void TKurve32::SetMaxSich(int count)
{
    if (count >= 0 && count < RingSize)
        m_maxVisible = RingSize - count;
}

void TKurve32::SetNachKomma(int decimals)
{
    if (decimals >= 0 && decimals <= 5)
        m_nachKomma = decimals;
}

void TKurve32::SetGestapelt(bool on)
{
    AssignAndRedraw(m_gestapelt, on);
}

void TKurve32::SetAequi(bool on)
{
    AssignAndRedraw(m_aequi, on);
}

void TKurve32::SetMaxKurven(int count)
{
    if (count == m_maxKurven || count < 1 || count > MaxCurveCount)
        return;
    m_maxKurven = count;
    ResetCurves();
    m_values.assign(size_t(RingSize) * size_t(count), 0.0f);
    std::fill(m_times.begin(), m_times.end(), 0.0);
    std::fill(m_x.begin(), m_x.end(), 0);
    m_invalid = true;
}

void TKurve32::SetDaTiForm(TDaTiForm form)
{
    AssignAndRedraw(m_daTiForm, form);
}

void TKurve32::SetGitter(TGitter gitter)
{
    AssignAndRedraw(m_gitter, gitter);
}

void TKurve32::SetBGColor(const QColor &colour)
{
    AssignAndRedraw(m_bgColor, colour);
}

void TKurve32::SetLnColor(const QColor &colour)
{
    AssignAndRedraw(m_lnColor, colour);
}

void TKurve32::SetKursorModus(TKursorMode mode)
{
    m_kursorModus = mode;
    emit OnCuMoChange(mode);
    Invalidate();
}

void TKurve32::SetRelay(uint32_t relays)
{
    m_relay = relays;
    SetRelAnz(m_relAnz);
}

void TKurve32::SetRelAnz(int count)
{
    m_relAnz = std::clamp(count, 0, RelayCount);
    m_invalid = true;
    m_shownRelayCount = 0;
    for (int r = 0; r < m_relAnz; ++r)
        if (m_relay & (1u << r))
            ++m_shownRelayCount;
}

void TKurve32::SetRelFrei(bool on)
{
    AssignAndRedraw(m_relFrei, on);
}

QColor TKurve32::RelayColour(int relay) const
{
    if (relay < 0 || relay >= RelayCount)
        throw std::out_of_range("TKurve32::RelayColour");
    return QColor(CurvePalette.at(size_t(relay % 14)));
}

QString TKurve32::RelayName(int relay) const
{
    if (relay < 0 || relay >= RelayCount)
        throw std::out_of_range("TKurve32::RelayName");
    return QStringLiteral("r%1").arg(relay);
}

// --- events ---

void TKurve32::DoLaufChange()
{
    m_lastMouseTick = programClock().tickMs();
    emit OnLaufChange(m_laufAnzeige);
}

void TKurve32::DoNorm()
{
    for (int i = 0; i < m_maxKurven; ++i)
        if (m_curves.at(size_t(i)).Shown)
            emit OnNorm(i, m_curves.at(size_t(i)));
}

void TKurve32::DoCursMax()
{
    m_cursorPos = m_visibleCount / 2;
    emit OnCursMax(m_visibleCount);
}

void TKurve32::DoSchreiben(const QString &fileName)
{
    emit OnSchreiben(fileName);
}

// --- samples ---

void TKurve32::StoreSample(std::span<const float> values, TDateTime time, uint32_t relayMask)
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
            emit OnMinMax(i);
        }
        if (v > curve.MaxSeen) {
            curve.MaxSeen = v;
            curve.MaxTime = time;
            emit OnMinMax(i);
        }
    }
}

void TKurve32::AddValues(std::span<const float> values, TDateTime time, uint32_t relayMask, bool redraw)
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
        RenderChart(true);
        UpdateOverlay();
    } else {
        m_invalid = true;   // drawn by the next paint
    }
    if (saveError)
        std::rethrow_exception(saveError);
}

bool TKurve32::AddParsedLine(std::optional<TDateTime> time, QStringView valuesText, bool redraw,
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

bool TKurve32::AddStationLine(QStringView timeText, QStringView valuesText, bool redraw, QChar separator)
{
    return AddParsedLine(ParseStationDateTime(timeText), valuesText, redraw, separator);
}

bool TKurve32::AddTextLine(QStringView timeText, QStringView valuesText, bool redraw, QChar separator)
{
    return AddParsedLine(ParseChartTimeText(timeText), valuesText, redraw, separator);
}

void TKurve32::Clear()
{
    m_cursorActive = false;
    m_x0 = m_y0 = m_x1 = m_y1 = 0;
    m_cursorPos = 0;
    m_wPtr = -1;
    std::fill(m_relayMasks.begin(), m_relayMasks.end(), 0u);
    std::fill(m_times.begin(), m_times.end(), 0.0);
    std::fill(m_x.begin(), m_x.end(), 0);
    std::fill(m_values.begin(), m_values.end(), 0.0f);
    Invalidate();
}

TDateTime TKurve32::SampleTime(int slot) const
{
    return m_times.at(size_t(slot));
}

float TKurve32::SampleValue(int slot, int curve) const
{
    if (curve < 0 || curve >= m_maxKurven || slot < 0 || slot >= RingSize)
        throw std::out_of_range("TKurve32::SampleValue");
    return m_values.at(size_t(slot) * size_t(m_maxKurven) + size_t(curve));
}

int TKurve32::SampleX(int slot) const
{
    return m_x.at(size_t(slot));
}

uint32_t TKurve32::RelayMask(int slot) const
{
    return m_relayMasks.at(size_t(slot));
}

// --- curves ---

void TKurve32::ResetCurves()
{
    m_curves.assign(size_t(std::max(m_maxKurven, 1)), TKurvenRec());
    m_saved.assign(m_curves.size(), TOriginalRec());
}

const TKurvenRec &TKurve32::GetKurvenRec(int index) const
{
    return m_curves.at(size_t(index));
}

void TKurve32::SetKurvenRec(int index, const TKurvenRec &record, bool redraw)
{
    TKurvenRec &curve = m_curves.at(size_t(index));
    curve = record;
    curve.Name = record.Name.trimmed().left(20);
    curve.Unit = record.Unit.trimmed().left(4);
    curve.Colour = NonNegativeMod(record.Colour, int(CurvePalette.size()));
    curve.Style = NonNegativeMod(record.Style, int(CurveStyles.size()));
    m_invalid = true;
    if (redraw)
        update();
}

TOriginalRec TKurve32::OriginalRange(int index) const
{
    return m_saved.at(size_t(index));
}

void TKurve32::SetOriginalRange(int index, float low, float high)
{
    m_saved.at(size_t(index)) = {low, high};
}

void TKurve32::AutoScale(int index, float &low, float &high, bool redraw)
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
    m_invalid = true;
    if (redraw)
        update();
}

int TKurve32::ShownCurveCount() const
{
    int count = 0;
    for (int i = 0; i < m_maxKurven; ++i)
        if (m_curves.at(size_t(i)).Shown)
            ++count;
    return count;
}
