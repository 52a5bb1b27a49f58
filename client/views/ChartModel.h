#pragma once
// The chart's data without a widget, in three parts: the samples and ranges (ChartSamples), the
// view with its cursor and zoom (ChartView) and the files (ChartFiles); the model keeps the
// display properties, takes the samples in and tells every change by its signals.
//
// Samples: AddValues() stores one sample (with SaveInFile, every 1000th writes an auto-save
// file; a failed write throws after the sample was stored); AddStationLine() parses a station
// reply line ("dd.mm.yy hh:nn:ss" and ';'-separated values with '.'); AddTextLine() takes the
// time as written by ChartTimeText(). A time that is not a possible date stores nothing and
// gives false; values that are no numbers, not finite or beyond the single range store 0.
//
// Invalid property values are ignored, the old value stays. User-interface thread only.

#include "ChartFiles.h"
#include "ChartSamples.h"
#include "ChartView.h"

#include <QObject>
#include <optional>

class ChartModel : public QObject
{
    Q_OBJECT
public:
    explicit ChartModel(QObject *parent = nullptr);

    ChartSamples &Samples() { return m_samples; }
    const ChartSamples &Samples() const { return m_samples; }
    ChartView &View() { return m_view; }
    const ChartView &View() const { return m_view; }
    ChartFiles &Files() { return m_files; }
    const ChartFiles &Files() const { return m_files; }

    // Display properties; a change draws the chart again.
    bool Protokoll() const { return m_protokoll; }
    void SetProtokoll(bool on);                      // diagnostic texts over the chart
    int NachKomma() const { return m_nachKomma; }
    void SetNachKomma(int decimals);                 // 0..5, drawn by the next paint
    bool Gestapelt() const { return m_gestapelt; }
    void SetGestapelt(bool on);                      // stacked bands
    bool Aequi() const { return m_aequi; }
    void SetAequi(bool on);                          // samples evenly spaced, not by time
    bool LogDar() const { return m_logDar; }
    void SetLogDar(bool on) { m_logDar = on; }       // stored only
    TDaTiForm DaTiForm() const { return m_daTiForm; }
    void SetDaTiForm(TDaTiForm form);
    TGitter Gitter() const { return m_gitter; }
    void SetGitter(TGitter gitter);
    QColor BGColor() const { return m_bgColor; }
    void SetBGColor(const QColor &colour);
    QColor LnColor() const { return m_lnColor; }
    void SetLnColor(const QColor &colour);
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

    // Samples.
    void AddValues(std::span<const float> values, TDateTime time, uint32_t relayMask, bool redraw);
    bool AddStationLine(QStringView timeText, QStringView valuesText, bool redraw, QChar separator);
    bool AddTextLine(QStringView timeText, QStringView valuesText, bool redraw, QChar separator);
    void Clear();                                    // empties the ring; curves and view stay

    // A drawing runs once at a time; a second one meanwhile is skipped.
    bool BeginDrawing();
    void EndDrawing() { m_drawing = false; }

signals:
    // Once per shown curve after a zoom, the whole view or ResumeLive changed the ranges.
    void OnNorm(int AKan, const TKurvenRec &KRec);
    // Whenever LaufAnzeige is set, with its new value.
    void OnLaufChange(bool Lauf);
    // Whenever KursorModus is set.
    void OnCuMoChange(TKursorMode KM);
    // After an automatic save file was written, with its name.
    void OnSchreiben(const QString &ANam);
    // When the cursor position changed (or MoveCursor was called).
    void OnCursPos(int Pos);
    // With VisibleCount, after the number of visible samples may have changed.
    void OnCursMax(int Pos);
    // When a stored value became a curve's new MinSeen or MaxSeen (once for each).
    void OnMinMax(int AKan);
    // The chart must be drawn again: at once (repaint) or by the next paint.
    void Changed(bool repaint);
    // A redrawing sample in live display: the newest sample is to be shown.
    void SampleToShow();

private:
    bool AddParsedLine(std::optional<TDateTime> time, QStringView valuesText, bool redraw, QChar separator);
    template <typename T>
    void AssignAndRedraw(T &field, const T &value)
    {
        field = value;
        emit Changed(true);
    }

    ChartSamples m_samples{*this};
    ChartView m_view{*this};
    ChartFiles m_files{*this};
    bool m_protokoll = false;
    int m_nachKomma = 2;
    bool m_gestapelt = false;
    bool m_aequi = false;
    bool m_logDar = false;
    TDaTiForm m_daTiForm = dfDMHN;
    TGitter m_gitter = kmAlt;
    QColor m_bgColor = Qt::black;
    QColor m_lnColor = Qt::black;
    QString m_title = QStringLiteral("MESSWERTE");
    bool m_drawing = false;
};
