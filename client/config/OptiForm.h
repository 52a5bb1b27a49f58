#pragma once
// The load optimisation window: the relays that shed and reconnect load at power thresholds,
// the table of time-dependent power limits, the messages the station prints and the options of
// the optimisation, read from the station's channel data and programme lists; settings files
// and the built-in example; print; the running measuring period in the power triangle.

#include "DesktopWindow.h"
#include "OXAunit.h"
#include "OptiFormData.h"
#include "OptiOnlineDisplay.h"
#include "OptiProgramme.h"
#include "StationForm.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QToolButton;

// The checked item of a radio group, -1 for none; an index outside the group checks nothing.
int CheckedItem(const QGroupBox *group);
void CheckItem(QGroupBox *group, int index);

// The arrows beside an edit: they step its number within the range; the edit keeps any text.
class TOptiUpDown : public QWidget
{
public:
    TOptiUpDown(QLineEdit *edit, int min, int max);
    int Min, Max;
    // The edit's number within the range; Min when it holds none.
    int Position() const;
    void Step(int delta);

private:
    QLineEdit *m_edit = nullptr;
};

inline constexpr WindowKind wkOpti{2, "Opti"};

class TOptiForm : public TStationForm
{
    Q_OBJECT
public:
    explicit TOptiForm(ChildHost &host);
    WindowKind Kind() const override { return wkOpti; }

    // Page 1: parameters.
    QWidget *TabSheet1 = nullptr;
    QLabel *LabOptiKan = nullptr;
    QLabel *LabOptKan = nullptr;
    QLabel *LabSperr = nullptr;
    QLabel *LabSek = nullptr;
    QLabel *LabLeist = nullptr;
    QLabel *LabZeit = nullptr;
    QLineEdit *EditOptKana = nullptr;
    QLineEdit *EditSperr = nullptr;
    TOptiUpDown *UpDownOptKan = nullptr;
    TOptiUpDown *UpDownSperr = nullptr;
    QCheckBox *CheckRota = nullptr;
    TParaGrid *TableLeist = nullptr;
    TParaGrid *TableZeit = nullptr;
    QGroupBox *GroupZuschalt = nullptr;
    // Page 2: messages.
    QWidget *TabSheet2 = nullptr;
    QGroupBox *GroupMeld = nullptr;
    QCheckBox *CheckZeit = nullptr;
    QCheckBox *CheckRelay = nullptr;
    QCheckBox *CheckPMom = nullptr;
    QCheckBox *CheckGlatt = nullptr;
    QCheckBox *ZahlCheck = nullptr;
    QLabel *LabAbschalt = nullptr;
    QLabel *LabZuschalt = nullptr;
    QLabel *LabEdit1 = nullptr;
    QLabel *LabEdit2 = nullptr;
    QLabel *LabEdit3 = nullptr;
    QLabel *LabEdit4 = nullptr;
    QLabel *LabGlatt = nullptr;
    QLabel *LabAnderer = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLineEdit *EditGlatt = nullptr;
    QLineEdit *EditAnderer = nullptr;
    TOptiUpDown *UpDownGlatt = nullptr;
    TOptiUpDown *UpDownAnderer = nullptr;
    // The station prints an example on a click.
    QLabel *BspAbschalt = nullptr;
    QLabel *BspZuschalt = nullptr;
    // Page 3.
    OptiOnlineDisplay *OnlineDisplay;
    // Popup of the time table and the triangle.
    QAction *Tabelletesten1 = nullptr;
    QAction *Beispiel1 = nullptr;
    QAction *Zeileeinfgen1 = nullptr;
    QAction *Zeilelschen1 = nullptr;
    QAction *Zeilekopieren1 = nullptr;
    QAction *Spaltefllen1 = nullptr;
    QAction *Linienfarbe1 = nullptr;
    QAction *Hintergrundfarbe1 = nullptr;
    int PopupTarget = 0;   // 1 power table, 2 time table, 3 triangle, 0 other

    // What the programmes are made of and read back into: the station's data, the tables and
    // mirrors of the controls (ControlsToSettings, SettingsToControls).
    OptiSettings Opti;
    bool PListReceived = false;      // in the reply being read

    int SavedPage = 1;               // 1-based; negative while the online display ran

    void ControlsToSettings();
    void SettingsToControls();
    void CheckTimeTable();
    void AnalyseProgrammes();
    void BtnSendClick();
    void BspAbschaltClick();
    void BspZuschaltClick();
    void LoadSettingsFromList(const QStringList &lines, QChar sep);
    // The header of the settings print, before the time table.
    QStringList PrintHeaderLines() const;
    void PrintTo(QPrinter &printer);

    void SaveState(int number) const override;
    void RestoreState(int number) override;

    void BtnOptStartClick();
    void Linienfarbe1Click();
    void Hintergrundfarbe1Click();
    void OptiPopup(int target);
    void Tabelletesten1Click();
    void Beispiel1Click();   // the built-in example
    void Zeileeinfgen1Click();
    void Zeilelschen1Click();
    void Zeilekopieren1Click();
    void Spaltefllen1Click();
    void GroupZuschaltClick();
    void EditOptKanaChange();
    void BtnSaveClick();
    void ComboBox1Change() override;

protected:
    void WMPollReply(const QStringList &lines) override;
    void WMFocusPage(int index) override;
    int FileDialogTextId(const QWidget *) const override { return OptiTextId::Files; }
    void LoadPageFile(QWidget *page, const QString &file) override;
    void PrintPage(QWidget *page, QPrinter &printer) override;
    void ApplyWindowTexts() override;
    void ZeroAll() override;
    void StationIdentified() override;
    void LoadFinished(bool writeAllowed) override;
    void TargetChanged() override;
    QString WithoutStepText(const QStringList &lines) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildParameterPage();
    void BuildMessagePage();
    void BuildPopup();
    void SetupTables();
    void ModelRead();
    void QueueParameterSteps();
    bool ReadLine(const CommandRecord &head, int index, const QString &line);
    void ReadFields(int step, const QString &line);
    QString ChannelLabel(int channel) const;
    void StopOnline();
    void ShowTimeTableLabel();
    void ShowCheck(const TimeTableCheck &check);
    void QueueAndSend(const QString &text, int step);
    void ApplyPFaktor();
    void QueueExample(bool shedding);

    GridCommands *m_zeitCommands = nullptr;
};
