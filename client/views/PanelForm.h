#pragma once
// The panel window: the front of one station, its display polled every second ("dd#"), its LEDs
// from the display's last line, its keys sent as one-way "tt" commands and its relay LEDs
// switching relays. Keys and relay LEDs act only once the station is identified and readable;
// the relays need the write right. The window is the panel alone: its station combo shows on
// demand from the popup, messages go to the caption.

#include "DesktopWindow.h"
#include "PanelLcd.h"
#include "StationForm.h"

#include <QWidget>

class QComboBox;
class QToolButton;

namespace PanelTextId {
constexpr int Caption = 400, PanelHint = 402, MenWahl = 403, MenMenu = 404, MenSetup = 405, MenHilfe = 408,
              MenBeenden = 409, MenRegler = 480, MenUmformer = 481, MenDel = 482;
constexpr int NoRead = 125, RemoteStation = 127, OwnStation = 128;
constexpr int Cell = 456, Cell2 = 462;   // + cell number
constexpr int HelpContext = 710;
} // namespace PanelTextId

// A page whose resize re-places its controls.
class TPanelPage : public QWidget
{
public:
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (OnResize)
            OnResize();
    }
};

// A round LED in one colour; a press calls OnPress.
class TPanelLed : public QWidget
{
public:
    QRgb Colour = PanelColour::Grey;
    std::function<void()> OnPress;
    void SetColour(QRgb colour);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
};

// The LCD: shows the image last drawn.
class TPanelLcd : public QWidget
{
public:
    QImage Image;
    void SetImage(QImage image);

protected:
    void paintEvent(QPaintEvent *) override;
};

inline constexpr WindowKind wkPanel{13, "Panel"};

class TDispForm : public TStationForm
{
    Q_OBJECT
public:
    explicit TDispForm(ChildHost &host);
    WindowKind Kind() const override { return wkPanel; }

    // Controls, by the rows of PanelControlTable.
    TPanelPage *DispPage;
    std::array<QToolButton *, 14> Btn;   // BtnF1 .. BtnRecht
    QWidget *Shp1, *Shp2;
    std::array<TPanelLed *, PanelLedCount> LD;
    std::array<QLabel *, 8> Lab;
    TPanelLcd *PaintBox;
    QLabel *ImageKlemme;
    QComboBox *ComboBox;   // the station selector of the base, on the panel
    QMenu *PopupDisp;
    QAction *MenWahl, *MenMenu, *MenSetup, *MenRegler, *MenUmformer, *MenDel, *MenHilfe, *MenBeenden;

    int LayoutModel() const { return m_layoutModel; }
    const PanelLayoutRow &LayoutFields() const { return m_layout; }
    const QStringList &LcdLines() const { return m_lines; }
    const std::array<QString, 6> &LedTexts() const { return m_ledTexts; }
    bool KeysEnabled() const { return m_keysEnabled; }
    const QFont &LcdFont() const { return m_font; }

    void ApplyPanelLayout(int model, int previousModel);
    void PaintBoxPaint();
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void LedMouseDown(int led);   // 0 .. 9 for LD1 .. LD10
    void SendKey(const QString &command);
    void MenWahlClick();
    void ComboBoxChange();

protected:
    QString PollCommand() const override { return QStringLiteral("dd#"); }
    void PollLines(const QStringList &lines) override;
    void LoadFinished(bool writeAllowed) override;
    void StationIdentified() override;
    void AccessRefused() override;
    void TargetChanged() override;
    void ShowError(const QString &text) override;
    void ShowHandlerError(const QString &text) override;
    void WMStationTimeout() override;
    void ApplyWindowTexts() override;
    bool MayClose() override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool ReadLedTexts(const QString &line);
    void EnableKeys(bool enabled);
    void PlaceControls();
    void ShowLcdLines(const QStringList &lines);
    void ShowStationCombo(bool shown);

    int m_layoutModel = 0;
    PanelLayoutRow m_layout;
    QStringList m_lines;
    std::array<QString, 6> m_ledTexts;
    PanelLeds m_leds;
    QFont m_font;
    bool m_keysEnabled = false;
};
