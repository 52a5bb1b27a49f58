#pragma once
// The analog recorder: reads a station's units, analog unit codes and channel names, then asks
// one periodic request (channels, a free command's stack values or a controller's registers)
// every rate seconds and adds each reply as a sample to its chart, which runs as a live display;
// the table page lists the samples. Settings section "Schreib<n>" (MASKE besides the chart keys).

#include "ChartPage.h"
#include "DesktopWindow.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace SchreibTextId {
constexpr int Caption = 850, Channels = 855, Rate = 857, Measure = 860, Stack = 870, Command = 871,
              AutoSave = 872, NoRegister = 873, Range = 724;
constexpr int BadAnalogChannel = 165, BadChannelCount = 170, NoCommand = 172, FileWritten = 177;
constexpr int FileDialog = 2570;
constexpr int HelpContext = 740;
constexpr int Image = 25;
} // namespace SchreibTextId

// The recorder's preparation steps.
namespace SchreibStep {
constexpr int EnergyUnits = 2, PowerUnits = 3, AnalogUnits = 4, Names = 5;
}

inline constexpr WindowKind wkSchreib{6, "Schreib"};

class TSchreibForm : public TStationForm
{
    Q_OBJECT
public:
    static constexpr int MaxSelected = 24;
    explicit TSchreibForm(ChildHost &host);
    WindowKind Kind() const override { return wkSchreib; }

    // The selection, chart and table pages.
    TChartPage *Charts;
    ChartModel &Chart() const { return Charts->Chart(); }
    // Controls of the selection page.
    QLabel *LabKanal, *LabRate, *LabStack, *LabBefehl;
    QLineEdit *EditRate, *EditStack, *EditBefehl;
    QSpinBox *UpDownRate, *UpDownStack;
    QGroupBox *RadioMess, *GroupMess;
    std::array<QCheckBox *, 15> Check;   // Check1 .. Check15
    QCheckBox *CheckFile;
    // Chart page additions.
    QAction *BtnLaufStop, *BtnLaufOn;
    QToolBar *RangeBar;                  // the range controls under the chart's tool bar
    QLabel *LabBereichText, *LabBereich;
    QLineEdit *EditBereich;
    QSpinBox *UpDownBereich;

    // Analog unit codes by channel (index 0 unused) and the analog count (at most 64).
    std::array<QChar, TChartPage::MaxChannels + 1> AnalogCodes{};
    int AnalogCount = 0;
    int SavedMode = -1;   // RadioMess item from the settings; -1: none

    // The periodic request (without address) while recording; empty when stopped.
    const QString &Request() const { return m_request; }
    int MeasuringItem() const;   // the chosen RadioMess item, -1 when none
    bool RegisterMode() const;   // controllers (model classes 4 and 5) record registers

    void SetMeasuringMode(int mode);
    QString ChannelUnitText(int channel) const;
    bool HasValidAnalogSelection() const;
    QString BuildChannelRequest();
    QString BuildCommandRequest();
    QString BuildRegisterRequest(int count);
    void StartCyclicRequest(const QString &text);
    void TableFromCurves();

    void LeseBtnClick();
    void RadioMessClick();
    void EditBereichChange();
    void CheckFileClick();
    void BtnLaufStopClick();
    void BtnLaufOnClick();
    void Kurve321LaufChange(bool live);
    void Kurve321Schreiben(const QString &file);
    void Kurve321MinMax(int curve);

    void SaveState(int number) const override;
    void RestoreState(int number) override;

protected:
    // The file the save button writes on the chart page.
    QString ChartFile() const;
    QString PollCommand() const override { return m_request; }
    void PollLines(const QStringList &lines) override;
    void LoadFinished(bool writeAllowed) override;
    void StationIdentified() override;
    void TargetChanged() override;
    void ApplyWindowTexts() override;
    bool ButtonAllowed(int button, const QWidget *page) const override;
    void PageControl1Change(int index) override;
    void WMFocusPage(int index) override;
    bool MayClose() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateSelectionPage();
    void CreateChartTools();
    void ConnectMeasuringItems();
    bool ReadPreparationLine(int step, const QString &line);
    void LiveChart();
    void ShowRangeLabel();
    void AddTableSample();

    QString m_request;
    bool m_firstReply = false;
    bool m_autoScale = false;
};
