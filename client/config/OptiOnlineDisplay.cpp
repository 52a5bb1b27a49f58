/*
 * Builds the online page of the optimisation window and updates it from samples it is handed; it
 * holds no timer and sends nothing itself. TOptiShape is an 18×18 round LED filled with its Brush
 * colour. OptiOnlineDisplay lays out six LED/label rows, the interval label and the start button
 * in a left panel beside the TLstgDreieck power triangle. Start resets the curves and LastSecond,
 * and Stop only flips the state and button text. Sample updates LEDs, label and triangle, and
 * opens a new period whenever the second falls. Triangle and SetTriangle carry colours, y maximum
 * and ordered value to and from a TriangleSetting.
 */
#include "OptiOnlineDisplay.h"

#include "ClientTexts.h"
#include "LstgDreieck.h"
#include "OptiProgramme.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace {

namespace T = OptiTextId;

constexpr int SampleSlots = 150;
// A '1' in a sample's relay string gives red and any other character grey. Green marks the relays
// ShowRelays announces before any sample arrives.
const QColor LedOn(0xFF, 0, 0), LedOff(0x80, 0x80, 0x80), LedReady(0, 0xFF, 0);

std::vector<float> Zeros()
{
    return std::vector<float>(SampleSlots, 0.0f);
}

} // namespace

TOptiShape::TOptiShape(QWidget *parent) : QWidget(parent)
{
    setFixedSize(18, 18);
}

void TOptiShape::SetBrush(const QColor &colour)
{
    Brush = colour;
    update();
}

void TOptiShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Brush);
    // Inset by one pixel on each side so the antialiased outline drawn with the default pen is not
    // clipped at the widget's edge.
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

OptiOnlineDisplay::OptiOnlineDisplay()
{
    // Widgets are created without parents; adding them to the layouts places them under panel and
    // this. Grid rows 0..5 hold LED and name, and rows 6 and 7 hold the interval label and the
    // button across both columns. The stretch on row 8 keeps all of them at the top.
    LstgDreieck1 = new TLstgDreieck;
    LabIntervall = new QLabel;
    LabIntervall->setTextFormat(Qt::PlainText);
    BtnOptStart = new QPushButton(QStringLiteral("Start"));
    BtnOptStart->setToolTip(QStringLiteral("Start/Stop Online Display"));
    auto *panel = new QWidget;
    auto *leds = new QGridLayout(panel);
    for (size_t i = 0; i < Shapes.size(); ++i) {
        Shapes.at(i) = new TOptiShape;
        LabLEDs.at(i) = new QLabel;
        LabLEDs.at(i)->setTextFormat(Qt::PlainText);
        leds->addWidget(Shapes.at(i), int(i), 0);
        leds->addWidget(LabLEDs.at(i), int(i), 1);
    }
    leds->addWidget(LabIntervall, int(Shapes.size()), 0, 1, 2);
    leds->addWidget(BtnOptStart, int(Shapes.size()) + 1, 0, 1, 2);
    leds->setRowStretch(int(Shapes.size()) + 2, 1);
    panel->setMinimumWidth(130);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(panel);
    // Stretch factor 1 gives all extra width to the triangle, while the panel keeps its 130-pixel
    // minimum.
    layout->addWidget(LstgDreieck1, 1);

    LstgDreieck1->SetLanguage(ProgramLanguage());
    LstgDreieck1->SetBezeichner(QStringLiteral("Name xx"));
    LstgDreieck1->SetEinheit(CaptionText(SharedTextId::UnitShort));
    // These defaults hold until SetTriangle or a sample replaces them: y maximum 15 with the
    // ordered value 7.5 at its half.
    LstgDreieck1->SetYMax(15);
    LstgDreieck1->SetBestellt(7.5);
    LstgDreieck1->SetLnColor(Qt::black);
    LstgDreieck1->SetBGDrei(QColor(0x80, 0x80, 0x80));
    LstgDreieck1->SetBGInfo(Qt::white);
}

// Only resets the display; polling is left to the caller. Both curves restart from 150 zeros, and
// the channel is clamped to 0..255 for the uint8_t parameter. LastSecond 86400 makes the first
// sample, whose second is smaller, open a new period.
void OptiOnlineDisplay::Start(int channel)
{
    const std::vector<float> zeros = Zeros();
    LstgDreieck1->SetPreviousCurve(zeros, false);
    LstgDreieck1->SetCurrentCurve(zeros, 0, uint8_t(std::clamp(channel, 0, 255)), 1, false);
    LastSecond = 86400;
    Online = true;
    BtnOptStart->setText(QStringLiteral("Stop"));
}

// Curves and LEDs are left as they are, so the last period stays visible.
void OptiOnlineDisplay::Stop()
{
    Online = false;
    BtnOptStart->setText(QStringLiteral("Start"));
}

// The LED loop stops at the smallest of the relay count, the relay string's length and the six
// LEDs; RelayCount 6 with a four-character string sets four. When the second falls (LastSecond
// 897, sample 3), the triangle takes the channel and a ScaleFor scale from the ordered value and
// current y maximum. It also takes the channel's name and unit if the channel is 1..OptiChannels,
// and a fresh current curve starting at the sample's energy. The sample itself is then added in
// every case.
void OptiOnlineDisplay::Sample(const OnlineSample &sample, const OptiSettings &opti)
{
    LabIntervall->setText(FormatText(CaptionText(T::PeriodSecond), {QString::number(sample.second)}));
    for (int k = 0; k < std::min({opti.RelayCount, int(sample.relays.size()), int(Shapes.size())}); ++k)
        Shapes.at(size_t(k))->SetBrush(sample.relays.at(k) == QLatin1Char('1') ? LedOn : LedOff);
    if (LastSecond > sample.second) {
        const int channel = opti.OptKanal;
        LstgDreieck1->SetOptKanal(channel);
        const OnlineScale scale = ScaleFor(sample.ordered, LstgDreieck1->YMax());
        LstgDreieck1->SetYMax(scale.yMax);
        LstgDreieck1->SetScaleStep(scale.step);
        if (channel >= 1 && channel <= OptiChannels) {
            LstgDreieck1->SetBezeichner(opti.ChannelNames.at(size_t(channel - 1)));
            LstgDreieck1->SetEinheit(opti.Units.at(size_t(channel - 1)));
        }
        LstgDreieck1->NewPeriod(true);
        LstgDreieck1->SetCurrentCurve(Zeros(), float(sample.energy), uint8_t(std::clamp(channel, 0, 255)), 1, true);
    }
    // Only a changed ordered value is handed to the triangle.
    if (LstgDreieck1->Bestellt() != sample.ordered)
        LstgDreieck1->SetBestellt(sample.ordered);
    LstgDreieck1->SetTrendLstg(TrendPower(sample, opti.Interval, opti.PeriodFactor));
    LstgDreieck1->AddSample(sample.second, float(sample.energy));
    LastSecond = sample.second;
}

void OptiOnlineDisplay::ShowRelays(const QStringList &names, int count)
{
    // Names are set for at most the names given, count and the six labels; labels past the names
    // keep their text. Then the LEDs of the first count relays, at most six, turn green.
    for (int j = 0; j < std::min({int(names.size()), count, int(LabLEDs.size())}); ++j)
        LabLEDs.at(size_t(j))->setText(names.at(j));
    for (int j = 0; j < std::min(count, int(Shapes.size())); ++j)
        Shapes.at(size_t(j))->SetBrush(LedReady);
}

void OptiOnlineDisplay::SetRelayCount(int count)
{
    // Any count other than 6 hides the fifth and sixth rows; a count of 5 hides both.
    for (size_t i = 4; i < Shapes.size(); ++i) {
        Shapes.at(i)->setVisible(count == 6);
        LabLEDs.at(i)->setVisible(count == 6);
    }
}

void OptiOnlineDisplay::ScaleClick(int x, int y)
{
    // Scale-up always adds one YScaleUpDown step. Scale-down applies only if the result stays
    // above YMin: YMax 15, step 5 and YMin 0 give 10, while at YMax 5 nothing changes. A click on
    // neither button returns without repainting.
    if (LstgDreieck1->HitScaleUp(x, y)) {
        LstgDreieck1->SetYMax(LstgDreieck1->YMax() + LstgDreieck1->YScaleUpDown());
    } else if (LstgDreieck1->HitScaleDown(x, y)) {
        const double step = LstgDreieck1->YScaleUpDown();
        if (LstgDreieck1->YMax() - step > LstgDreieck1->YMin())
            LstgDreieck1->SetYMax(LstgDreieck1->YMax() - step);
    } else {
        return;
    }
    LstgDreieck1->update();
}

bool OptiOnlineDisplay::ChooseColour(QColor &colour, const QString &caption)
{
    // QColorDialog::getColor returns an invalid colour when cancelled, and the caller's colour is
    // then left as it was.
    const QColor chosen = QColorDialog::getColor(colour, this, caption);
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

void OptiOnlineDisplay::ChooseLineColour(const QString &caption)
{
    QColor colour = LstgDreieck1->LnColor();
    if (ChooseColour(colour, caption))
        LstgDreieck1->SetLnColor(colour);
}

void OptiOnlineDisplay::ChooseBackground(const QString &caption)
{
    QColor colour = LstgDreieck1->BGDrei();
    if (ChooseColour(colour, caption))
        LstgDreieck1->SetBGDrei(colour);
}

// Reads back the four values SetTriangle writes, so saving and restoring round-trips colours, y
// maximum and ordered value.
TriangleSetting OptiOnlineDisplay::Triangle() const
{
    TriangleSetting tri;
    tri.background = LstgDreieck1->BGDrei();
    tri.line = LstgDreieck1->LnColor();
    tri.yMax = LstgDreieck1->YMax();
    tri.bestellt = LstgDreieck1->Bestellt();
    return tri;
}

void OptiOnlineDisplay::SetTriangle(const TriangleSetting &setting)
{
    LstgDreieck1->SetBGDrei(setting.background);
    LstgDreieck1->SetLnColor(setting.line);
    LstgDreieck1->SetYMax(setting.yMax);
    LstgDreieck1->SetBestellt(setting.bestellt);
}

void OptiOnlineDisplay::ApplyTexts()
{
    // The interval caption stays only until the next Sample overwrites the label with the period's
    // second.
    LabIntervall->setText(CaptionText(T::Interval));
    LabIntervall->setToolTip(HintText(T::Interval));
}
