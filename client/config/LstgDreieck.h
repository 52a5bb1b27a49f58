#pragma once
// The power triangle: the energy of the running measuring period against the ordered power,
// with the previous period, the trend, four info lines and two scale buttons. Its owner feeds
// it samples; it warns with a sound when the value or the trend crosses the ordered power.

#include "LstgDreieckDaten.h"

#include <QRect>
#include <QWidget>

class QPainter;
class QPrinter;
class QSoundEffect;

class TLstgDreieck : public QWidget, public LstgDreieckDaten
{
    Q_OBJECT

public:
    explicit TLstgDreieck(QWidget *owner = nullptr);
    ~TLstgDreieck() override;

    void AddSample(int second, float energy);
    void NewPeriod(bool complete);
    void SetCurrentCurve(std::span<const float> values, float value, uint8_t kanal, uint16_t count, bool valid);
    void SetPreviousCurve(std::span<const float> values, bool valid);
    bool HitScaleUp(int x, int y) const;
    bool HitScaleDown(int x, int y) const;

    // Draws the whole control into the rectangle with the painter's font.
    void DrawTo(QPainter &canvas, const QColor &triangleColor, const QColor &infoColor, const QColor &lineColor,
                int left, int top, int right, int bottom);
    void Print(int fontSize);
    void Print(int fontSize, QPrinter &printer);

    QRect ScaleButtons() const { return m_buttons; }   // left, top between the buttons, width, height

signals:
    void KanalChange(int kanal);
    void VierWechsel(int kanal, float lstg, float bestellt, float trend);
    void SoundInfo(const QString &info);

protected:
    void paintEvent(QPaintEvent *event) override;
    void Invalidate() override;
    void RedrawNow() override;

private:
    void PlayWarning(const QString &fileName, const QString &text);

    QRect m_buttons;
    QSoundEffect *m_sound = nullptr;   // child of the control, made at the first warning
};
