// The optimisation window's online display: the running measuring period of the optimisation
// channel read every three seconds into the power triangle, its relay LEDs, scale buttons and
// colours.

#include "OptiForm.h"

#include "ClientTexts.h"
#include "LstgDreieck.h"
#include "StationIdent.h"

#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

namespace T = OptiTextId;

// Each empty curve is this many zeros; both the previous and the current curve start from it.
constexpr int SampleSlots = 150;
constexpr int OnlinePeriodMs = 3000;
// A '1' in a sample's relay string lights a LED red; any other character turns it grey.
const QColor LedOn(0xFF, 0, 0), LedOff(0x80, 0x80, 0x80);

std::vector<float> Zeros()
{
    return std::vector<float>(SampleSlots, 0.0f);
}

} // namespace

// Toggles the display. While online, a click only stops. Otherwise it reads the channel from the
// up/down control and polls the target station with that channel's online command. It then clears
// both curves and marks the display online.
void TOptiForm::BtnOptStartClick()
{
    if (Online) {
        StopOnline();
        return;
    }
    Opti.OptKanal = UpDownOptKan->Position();
    StartPolling(StationCommand(OnlineCommand(Opti.OptKanal), Steps().TargetStation), OnlinePeriodMs);
    const std::vector<float> zeros = Zeros();
    LstgDreieck1->SetPreviousCurve(zeros, false);
    // The channel is clamped into 0..255 for the uint8_t parameter, e.g. 300 becomes 255.
    LstgDreieck1->SetCurrentCurve(zeros, 0, uint8_t(std::clamp(Opti.OptKanal, 0, 255)), 1, false);
    // Any sample second below 86400 is smaller, so the first reply that arrives opens a new period
    // in OnlineReply.
    LastSecond = 86400;
    Online = true;
    BtnOptStart->setText(QStringLiteral("Stop"));
}

void TOptiForm::StopOnline()
{
    StopPolling();
    Online = false;
    BtnOptStart->setText(QStringLiteral("Start"));
}

// Drops a leading empty line before parsing. A reply ParseOnlineReply cannot read yields no sample
// and is ignored.
void TOptiForm::WMPollReply(const QStringList &lines)
{
    QStringList reply = lines;
    if (!reply.isEmpty() && reply.first().isEmpty())
        reply.removeFirst();
    if (const std::optional<OnlineSample> sample = ParseOnlineReply(reply, Opti.PeriodFactor))
        OnlineReply(*sample);
}

// Indices outside Shapes are ignored, so a relay count above the number of LEDs cannot index past
// them.
void TOptiForm::SetRelayLed(int index, const QColor &colour)
{
    if (index >= 0 && index < int(Shapes.size()))
        Shapes.at(size_t(index))->SetBrush(colour);
}

void TOptiForm::OnlineReply(const OnlineSample &sample)
{
    LabIntervall->setText(FormatText(CaptionText(T::PeriodSecond), {QString::number(sample.second)}));
    for (int k = 0; k < std::min(Opti.RelayCount, int(sample.relays.size())); ++k)
        SetRelayLed(k, sample.relays.at(k) == QLatin1Char('1') ? LedOn : LedOff);
    // A second smaller than the last one means a new measuring period. For example, LastSecond 897
    // followed by 3 rescales and retitles the triangle and restarts the current curve at the
    // sample's energy before the sample is added.
    if (LastSecond > sample.second) {
        const int channel = Opti.OptKanal;
        LstgDreieck1->SetOptKanal(channel);
        const OnlineScale scale = ScaleFor(sample.ordered, LstgDreieck1->YMax());
        LstgDreieck1->SetYMax(scale.yMax);
        LstgDreieck1->SetScaleStep(scale.step);
        if (channel >= 1 && channel <= OptiChannels) {
            LstgDreieck1->SetBezeichner(Opti.ChannelNames.at(size_t(channel - 1)));
            LstgDreieck1->SetEinheit(Opti.Units.at(size_t(channel - 1)));
        }
        LstgDreieck1->NewPeriod(true);
        LstgDreieck1->SetCurrentCurve(Zeros(), float(sample.energy), uint8_t(std::clamp(Opti.OptKanal, 0, 255)), 1,
                                      true);
    }
    // Only a changed ordered value is handed to the triangle.
    if (LstgDreieck1->Bestellt() != sample.ordered)
        LstgDreieck1->SetBestellt(sample.ordered);
    LstgDreieck1->SetTrendLstg(TrendPower(sample, Opti.Interval, Opti.PeriodFactor));
    LstgDreieck1->AddSample(sample.second, float(sample.energy));
    LastSecond = sample.second;
}

void TOptiForm::LstgDreieck1MouseDown(int x, int y)
{
    if (LstgDreieck1->HitScaleUp(x, y)) {
        LstgDreieck1->SetYMax(LstgDreieck1->YMax() + LstgDreieck1->YScaleUpDown());
    } else if (LstgDreieck1->HitScaleDown(x, y)) {
        // Scale-down is refused when it would bring YMax to or below YMin: with YMax 5, step 5 and
        // YMin 0 nothing changes. A click that hits neither button returns without repainting.
        const double step = LstgDreieck1->YScaleUpDown();
        if (LstgDreieck1->YMax() - step > LstgDreieck1->YMin())
            LstgDreieck1->SetYMax(LstgDreieck1->YMax() - step);
    } else {
        return;
    }
    LstgDreieck1->update();
}

bool TOptiForm::ChooseColour(QColor &colour)
{
    // QColorDialog returns an invalid colour on cancel, so a cancelled dialog leaves colour
    // untouched and returns false.
    const QColor chosen = QColorDialog::getColor(colour, this, windowTitle());
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

void TOptiForm::Linienfarbe1Click()
{
    // Any other popup target leaves the triangle's colour as it is.
    if (PopupTarget != 3)
        return;
    QColor colour = LstgDreieck1->LnColor();
    if (ChooseColour(colour))
        LstgDreieck1->SetLnColor(colour);
}

void TOptiForm::Hintergrundfarbe1Click()
{
    if (PopupTarget != 3)
        return;
    QColor colour = LstgDreieck1->BGDrei();
    if (ChooseColour(colour))
        LstgDreieck1->SetBGDrei(colour);
}
