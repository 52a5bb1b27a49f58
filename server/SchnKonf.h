#pragma once
// The LAN server's settings window for the serial interface, the modem and the dial list. It
// shows a settings value and hands the changed value back to be applied (it lives in memory
// until the main window saves it); it asks to dial or hang up a station of the dial list.

#include "DialList.h"
#include "ServerSettings.h"

#include <QDialog>
#include <array>
#include <span>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class ServerLog;

// The values the window offers, in item order.
constexpr std::array<int, 12> OfferedRates = {B_1200,  B_2400,  B_4800,   B_9600,   B_19200,  B_38400,
                                              B_57600, B_76800, B_115200, B_230400, B_460800, B_921600};
constexpr std::array<int, 3> OfferedParities = {ParityNone, ParityOdd, ParityEven};
constexpr std::array<int, 3> OfferedHandshakes = {HandshakeOff, Xon_Xoff, RTS_CTS};

// The item a value selects: the number of offered values below it, so a value that is not
// offered selects the next one above; past the last item when it lies above all of them.
int OfferedIndex(std::span<const int> offered, int value);

class TFormSchnitt : public QDialog
{
    Q_OBJECT
public:
    // portText: the port's description for the caption.
    TFormSchnitt(const ServerSettings &settings, const QString &portText, ServerLog &log, QWidget *parent = nullptr);

    // All texts of the window in the current language; the values stay as they are.
    void ApplyLanguage();
    // Status panel 0: modem and apply messages; it grows with its text, the window with it.
    void SetStatusText(const QString &text);
    QString StatusText() const;
    QString StatusHint() const;   // panel 1: the current hint
    void SetStatusHint(const QString &hint);
    const DialList &Dials() const { return m_dials; }

    void BtnChangeClick();
    void BtnSaveClick();
    void BtnCloseClick();
    void BtnWahlClick();
    void TBtnAbwahl21Click();
    void TBtn23Click();
    void BtnAutoClick();
    void BtnEditClick();   // also a click in the list
    void BtnListeClick();
    void BtnLoeschClick();
    void PageControl1Change(int index);

    QTabWidget *PageControl1;
    QAction *TBtn13, *TBtn15, *TBtn17, *TBtn19, *TBtn21, *TBtn23;
    QComboBox *CombRate, *CombPari, *CombHand;
    QSpinBox *EdPort, *EdTimeOut, *EdWahl, *EdPause;
    QCheckBox *CheckAbgleich, *CheckSumme, *CheckUSB;
    QPushButton *BtnAuto, *BtnEdit, *BtnListe, *BtnLoesch;
    QLineEdit *EditInit, *EditDial, *EditPreDial, *EdKurz, *EdName, *EdNr;
    QLineEdit *EdDevice;   // DEVICE: a device path that wins over the port number
    QGroupBox *DialType;
    QRadioButton *DialPuls, *DialTon;
    QListWidget *ListAnwahl;

signals:
    void ApplyRequested(const ServerSettings &settings);
    void HangUpRequested();
    void DialListChanged(const QStringList &lines);
    void SaveRequested();                        // "Einstellung speichern"
    void DialRequested(const QString &number);
    void AutoAdjustRequested();                  // the baud adjustment is toggled
    void HintShown(const QString &hint);         // the main window shows it too

protected:
    bool event(QEvent *e) override;

private:
    // Focuses the first control of the page.
    void FocusPage(int page);
    // A setting shown in a spin box whose range may not hold it: Apply keeps the setting while
    // the operator has not changed the shown value.
    struct SpinSetting
    {
        int scale = 1;      // setting units per step of the box
        int setting = 0;
        int shown = 0;
    };

    void CreateControls();
    void FormCreate();
    void ShowDials(const QString &selectShortName);
    // The selected dial-list line; -1 when the list is empty or, with "No item selected.",
    // when no line is selected.
    int SelectedDial();
    void ShowMessage(const QString &text);
    void ShowSpin(QSpinBox *edit, SpinSetting &spin, int setting);
    int TakeSpin(QSpinBox *edit, SpinSetting &spin);

    ServerSettings m_settings;
    ServerLog &m_log;
    DialList m_dials;
    SpinSetting m_timeout{1000};
    SpinSetting m_wait;
    SpinSetting m_pause;
    std::array<QLabel *, 2> m_status{};
    QLabel *LabRate, *LabPari, *LabPort, *LabDevice, *LabHand, *LabTimeOut;
    QLabel *LabInit, *LabDial, *LabPreDial, *LabWahl, *LabPause;
    QLabel *LabListe, *LabKurz, *LabName, *LabNr;
};
