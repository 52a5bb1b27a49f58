// The chart's display properties and the samples taken in.

#include "ChartModel.h"

#include <QLocale>
#include <array>

ChartModel::ChartModel(QObject *parent) : QObject(parent)
{
    // Clear resets the cursor and sends Changed; the constructor then moves the cursor to the
    // middle.
    Clear();
    m_view.CursorToMiddle();
}

// --- properties ---

void ChartModel::SetProtokoll(bool on)
{
    AssignAndRedraw(m_protokoll, on);
}

void ChartModel::SetNachKomma(int decimals)
{
    // Unlike the other setters this sends no Changed, so a new count shows only with the next
    // paint.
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

// --- samples ---

void ChartModel::AddValues(std::span<const float> values, TDateTime time, uint32_t relayMask, bool redraw)
{
    m_samples.Store(values, time, relayMask);
    // The sample stays stored and drawn when its auto-save fails; the error reaches the caller.
    std::exception_ptr saveError;
    // WPtr % 1000 == 999 selects the write positions 999, 1999, 2999 and so on; the test follows
    // Store, so the block just completed is the one written.
    if (m_files.SaveInFile() && m_samples.WPtr() % 1000 == 999) {
        try {
            m_files.WriteAutoSaveFile();
        } catch (const std::exception &) {
            saveError = std::current_exception();
        }
    }
    // FollowNewest decides whether the newest sample is shown at once through SampleToShow or left
    // for the next paint.
    if (m_view.FollowNewest(redraw))
        emit SampleToShow();
    else
        emit Changed(false);   // drawn by the next paint
    // Rethrown only after the signals, so listeners have seen the new sample before the caller
    // gets the save error.
    if (saveError)
        std::rethrow_exception(saveError);
}

bool ChartModel::AddParsedLine(std::optional<TDateTime> time, QStringView valuesText, bool redraw, QChar separator)
{
    if (!time)
        return false;
    std::array<float, ChartSamples::MaxCurveCount> values{};
    const QString point = QLocale().decimalPoint();
    // A locale whose decimal point is more than one character falls back to '.'.
    const QChar localePoint = point.size() == 1 ? point.at(0) : QChar(u'.');
    const int curves = m_samples.MaxKurven();
    int taken = 0;
    // Fields beyond the curve count are ignored; missing ones stay 0 from the zeroed array, and
    // MaxKurven values are passed on in every case.
    while (!valuesText.isEmpty() && taken < curves) {
        const qsizetype at = valuesText.indexOf(separator);
        const QStringView field = at < 0 ? valuesText : valuesText.left(at);
        valuesText = at < 0 ? QStringView() : valuesText.mid(at + 1);
        values.at(size_t(taken++)) = FieldToSingle(field, localePoint);
    }
    AddValues(std::span<const float>(values.data(), size_t(curves)), *time, 0, redraw);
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
    m_view.ResetCursor();
    m_samples.Clear();
    emit Changed(true);
}

bool ChartModel::BeginDrawing()
{
    // The flag guards only against reentry on the one thread; each true return needs a matching
    // EndDrawing, or every later BeginDrawing returns false.
    if (m_drawing)
        return false;
    m_drawing = true;
    return true;
}
