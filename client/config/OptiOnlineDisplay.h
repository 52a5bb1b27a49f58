#pragma once
// The optimisation window's online display, its third page: the running measuring period of the
// optimisation channel in the power triangle, the relays' LEDs, the second of the period and the
// start/stop button. The window polls the station and hands the display each sample.

#include "OptiFormData.h"

#include <QColor>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class TLstgDreieck;

// A round relay LED.
class TOptiShape : public QWidget
{
public:
    explicit TOptiShape(QWidget *parent = nullptr);
    QColor Brush{0xFF, 0xFF, 0xFF};
    void SetBrush(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class OptiOnlineDisplay : public QWidget
{
    Q_OBJECT
public:
    OptiOnlineDisplay();

    TLstgDreieck *LstgDreieck1 = nullptr;
    std::array<TOptiShape *, 6> Shapes{};
    std::array<QLabel *, 6> LabLEDs{};
    QLabel *LabIntervall = nullptr;
    QPushButton *BtnOptStart = nullptr;

    bool Online = false;
    int LastSecond = 86400;          // of the last sample; a smaller one starts a new period

    // Empty curves of the channel; the button stops.
    void Start(int channel);
    void Stop();
    void Sample(const OnlineSample &sample, const OptiSettings &opti);
    // The station's relays, their names and the LEDs of the first count lit as ready.
    void ShowRelays(const QStringList &names, int count);
    // LEDs 5 and 6 only for a station with six relays.
    void SetRelayCount(int count);
    // A click at (x, y) on the triangle's scale buttons.
    void ScaleClick(int x, int y);
    // A colour dialog with the caption; the triangle takes the colour chosen.
    void ChooseLineColour(const QString &caption);
    void ChooseBackground(const QString &caption);
    TriangleSetting Triangle() const;
    void SetTriangle(const TriangleSetting &setting);
    void ApplyTexts();

private:
    bool ChooseColour(QColor &colour, const QString &caption);
};
