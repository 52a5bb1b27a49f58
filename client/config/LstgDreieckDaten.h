#pragma once
// The data of the power triangle: the current and the previous curve of a measuring period,
// the properties with their ranges, the limit check and the trend. No widget: TLstgDreieck
// draws it and plays its warnings.

#include "SysFkts.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum TInter : uint8_t { in15Min, in60Min };
enum TTrendRechnung : uint8_t { reServer, reLinear, reGleitMittel, reRegression };

// Text numbers of the triangle's labels in the language library.
namespace DreieckTextId {
constexpr int EnergySoFar = 2800;
constexpr int EnergyLeft = 2801;
constexpr int Goal = 2802;
constexpr int CorrectionPower = 2803;
constexpr int UnitMinutes = 2804;     // periods up to one hour
constexpr int UnitHours = 2805;       // longer periods
}

int SampleCount(TInter inter);       // 150 or 600
// "%<width>.<decimals>f" with the locale's decimal separator.
QString FixedText(double value, int width, int decimals);

// A warning sound to start: the file and the info text handed on with it.
struct DreieckWarnung
{
    QString File;
    QString Text;
};

// What the info lines show for the latest sample.
struct DreieckWerte
{
    double Ez = 0;                    // goal energy
    double Ea = 0;                    // energy so far
    double Prozent = 1;               // Ea in percent of Ez
    double R95 = 0, R98 = 0, R100 = 0;    // energy left to 95, 98, 100 % of the goal
    double Linear = 0;                // linear trend
    double P95 = 0, P98 = 0, P100 = 0;    // power needed for the rest of the period
};

class LstgDreieckDaten
{
public:
    LstgDreieckDaten();
    virtual ~LstgDreieckDaten() = default;

    // Properties; setters ignore values outside their ranges.
    TLanguage Language() const { return m_language; }
    void SetLanguage(TLanguage language) { m_language = language; }
    const QString &Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    double YMax() const { return m_yMax; }
    void SetYMax(double value);               // above YMin; the scale step follows in any case
    double YMin() const { return m_yMin; }
    void SetYMin(double value);               // below YMax
    TInter Inter() const { return m_inter; }
    void SetInter(TInter inter);
    double YScaleUpDown() const { return m_yScaleUpDown; }
    void SetYScaleUpDown(double value);       // up to a fifth of the range
    // The owner's scale step at a new period: any positive step up to the whole range.
    void SetScaleStep(double value);
    double Bestellt() const { return m_bestellt; }
    void SetBestellt(double value);
    double PFaktor() const { return m_pFaktor; }
    void SetPFaktor(double value);
    int OptKanal() const { return m_optKanal; }
    void SetOptKanal(int value);
    int SperrZeit() const { return m_sperrZeit; }
    void SetSperrZeit(int value);
    int Intervall() const { return m_intervall; }
    void SetIntervall(int value);
    int aktIndex() const { return m_aktIndex; }
    void SetaktIndex(int value);              // -1 or an index of the current curve
    QColor BGDrei() const { return m_bgDrei; }
    void SetBGDrei(const QColor &colour);
    QColor BGInfo() const { return m_bgInfo; }
    void SetBGInfo(const QColor &colour);
    QColor LnColor() const { return m_lnColor; }
    void SetLnColor(const QColor &colour);
    const QString &Bezeichner() const { return m_bezeichner; }
    void SetBezeichner(const QString &text) { m_bezeichner = text; }
    const QString &Einheit() const { return m_einheit; }
    void SetEinheit(const QString &text) { m_einheit = text; }
    double TrendLstg() const { return m_trendLstg; }
    void SetTrendLstg(double value);          // the owner's trend; remembers when it came
    int Gewicht() const { return m_gewicht; }
    void SetGewicht(int value);
    TTrendRechnung TrendRech() const { return m_trendRech; }
    void SetTrendRech(TTrendRechnung method) { m_trendRech = method; }
    bool Protokoll() const { return m_protokoll; }
    void SetProtokoll(bool on) { m_protokoll = on; }
    bool WarnTon() const { return m_warnTon; }
    void SetWarnTon(bool on) { m_warnTon = on; }
    bool BezugInfo() const { return m_bezugInfo; }
    void SetBezugInfo(bool on) { m_bezugInfo = on; }
    const QString &BezugSound() const { return m_bezugSound; }
    void SetBezugSound(const QString &file) { m_bezugSound = file; }
    bool BezugUeber() const { return m_bezugUeber; }
    bool TrendInfo() const { return m_trendInfo; }
    void SetTrendInfo(bool on) { m_trendInfo = on; }
    const QString &TrendSound() const { return m_trendSound; }
    void SetTrendSound(const QString &file) { m_trendSound = file; }
    bool TrendUeber() const { return m_trendUeber; }

    const std::vector<float> &CurrentCurve() const { return m_current; }
    const std::vector<float> &PreviousCurve() const { return m_previous; }
    double CurrentValue() const { return m_currentValue; }
    double HoursPerPeriod() const { return m_hours; }
    double SecondsPerSample() const;
    double Slope() const { return m_slope; }  // of the latest moving-average or regression trend
    int RingLength() const { return int(m_ring.Values.size()); }

    // Sample index of a second of the period, or -1 when the sample is dropped.
    int SampleIndex(int second) const;
    // Stores one sample and moves the trend on; false when the sample is dropped.
    bool StoreSample(int second, float energy);
    // The flags of the latest sample and the warning to sound, if any.
    std::optional<DreieckWarnung> CheckLimits();
    // The current curve becomes the previous one; the period starts without a sample.
    void ShiftPeriod();
    void ReplaceCurrentCurve(std::span<const float> values, float value, uint8_t kanal, uint16_t count,
                             bool valid);
    void ReplacePreviousCurve(std::span<const float> values, bool valid);

    // The linear and the server trend; they hold at every drawing.
    void ApplyTrendRule();
    DreieckWerte Werte() const;               // for aktIndex >= 0
    QStringList InfoLines() const;            // for aktIndex >= 0
    QString TimeText(int k) const;            // k = 0..3 along the time axis
    QString TimeUnit() const;
    QString LabelText(int id) const;          // a label in the triangle's own language

protected:
    virtual void Invalidate() {}              // redraw at the next paint
    virtual void RedrawNow() {}               // redraw at once

private:
    void AdvanceTrend(bool newSample);
    double TrendMovingAverage();
    double TrendRegression();
    void SeedRing(float value);
    void ResetRing();

    TLanguage m_language = laGer;
    QString m_title;
    double m_yMax = 10;
    double m_yMin = 0;
    TInter m_inter = in15Min;
    double m_yScaleUpDown = 0;
    double m_bestellt = 1.0;
    double m_pFaktor = 3600;
    int m_optKanal = 1;
    int m_sperrZeit = 0;
    int m_intervall = 900;
    int m_aktIndex = 49;
    QColor m_bgDrei{128, 128, 128};
    QColor m_bgInfo{255, 255, 255};
    QColor m_lnColor{0, 0, 0};
    QString m_bezeichner = QStringLiteral("KANAL");
    QString m_einheit = QStringLiteral("MW");
    double m_trendLstg = 0;
    int64_t m_trendTick = 0;
    int m_gewicht = 10;
    TTrendRechnung m_trendRech = reServer;
    bool m_protokoll = false;
    bool m_warnTon = true;
    bool m_bezugInfo = false;
    QString m_bezugSound;
    bool m_bezugUeber = false;
    bool m_trendInfo = false;
    QString m_trendSound;
    bool m_trendUeber = false;

    std::vector<float> m_current;
    std::vector<float> m_previous;
    double m_currentValue = 0;
    double m_hours = 0.25;

    // Smoothing ring of the moving-average and regression trends, with its state before the
    // latest sample, so a sample repeated at the same index replaces it instead of advancing.
    struct Ring
    {
        std::vector<float> Values;
        int Index = 0;
        double Average = 0;
        bool Seed = true;
    };
    Ring m_ring;
    Ring m_ringBefore;
    int m_ringSample = -1;                    // sample index of the latest ring step
    double m_slope = 0;
};
