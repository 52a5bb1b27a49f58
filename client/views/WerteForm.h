#pragma once
// The archive window: reads a station's energy and power archives of a period into the chart
// and the value table, and the same period of several stations into one totals file.

#include "ChartPage.h"
#include "DesktopWindow.h"
#include "WerteArchive.h"
#include "WertePeriod.h"
#include "WerteTotals.h"

#include <QStringList>
#include <array>

class QButtonGroup;
class QCalendarWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QShortcut;
class QSpinBox;
class QToolButton;

namespace WerteTextId {
constexpr int Caption = 750, Pages = 751, Channels = 755, Anzeige = 758, Mess = 761, Zeit = 766,
              Calendar = 780, SetStart = 781, SetEnd = 782, Interval = 783, StartLabel = 784, EndLabel = 785,
              Archive = 791, Descriptors = 790;
constexpr int TotalsSelect = 260, TotalsDelete = 507, TotalsLoad = 102, TotalsRead = 108, TotalsSave = 104;
constexpr int ChartDialog = 2560, TotalsDialog = 2580;
constexpr int HelpContext = 730;
constexpr int Icon = 23;
} // namespace WerteTextId

// A radio group whose items the language texts fill.
struct TRadioGroup
{
    QGroupBox *Box;
    QButtonGroup *Buttons;
    int ItemIndex() const;
    void SetItemIndex(int index);
};

inline constexpr WindowKind wkWerte{9, "Werte"};

class TWerteForm : public TStationForm
{
    Q_OBJECT
public:
    explicit TWerteForm(ChildHost &host);
    WindowKind Kind() const override { return wkWerte; }

    // The selection, chart and table pages.
    TChartPage *Charts;
    ChartModel &Chart() const { return Charts->Chart(); }

    // Selection page.
    QScrollArea *SelectionScroll;        // holds the page's controls
    QLabel *KanalAuswahl;                // the channel list's label
    TRadioGroup RadioAnzeige, RadioMess, RadioZeit;
    QGroupBox *GroupCalendar;
    QLabel *Panel5, *LabStart, *LabEnd, *LabIntervall, *LabGrafBeze;
    QToolButton *UpMonatBack, *UpMonatNext, *SpeedButton1, *SpeedButton2;
    QCalendarWidget *Calendar1;
    QLineEdit *MaEdTime;
    // Totals panel.
    QWidget *Panel4;
    QLabel *LaGesamt;
    QListWidget *LBGesamt;
    QToolBar *ToolBar3;
    QAction *TBGesSele, *TBGesDel, *TBGesLoad, *TBGesRead, *TBGesSave;
    // Chart page.
    QSpinBox *UpKursor;
    QAction *Info1, *qui1, *ShowInfo1;
    QPlainTextEdit *SpezialMemo;

    WertePeriod Period;
    int Interval = 900;
    TDateTime Newest = 0;
    std::array<bool, WerteArchive::ChannelCount + 1> FFlags{};
    WerteArchive::ArchiveDescriptor Descriptor = WerteArchive::DescriptorOf(0, 0);
    WerteArchive::RecordFilter Records;
    bool AutoRead = false;
    bool AutoScaleFlag = false;
    int UnreadableLines = 0;
    WerteTotals Totals;

    void LeseBtnClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void UpMonatClick(bool next);
    void Calendar1Change();
    void RadioMessClick();
    void RadioZeitClick();
    void UpKursorClick(int position);
    void Info1Click();
    void qui1Click();
    void ShowInfo1Click();
    void TBGesSeleClick();
    void TBGesDelClick();
    void TBGesLoadClick();
    void TBGesSaveClick();
    void TBGesReadClick();
    // Queues the totals run of every list line into file; false when the period was refused.
    bool ReadTotals(const QString &file);
    // Loads a totals list; lines that are no entries are skipped with a message.
    void LoadTotalsList(const QString &file);

    QString IntervalText() const;
    void ShowPeriodLabels();
    void UpdatePeriodControls();

    void SaveState(int number) const override;
    void RestoreState(int number) override;

protected:
    // The file the save button writes on the chart page.
    QString ChartFile() const;
    void LoadFinished(bool writeAllowed) override;
    void StationIdentified() override;
    void AccessRefused() override;
    void TargetChanged() override;
    void WMStationTimeout() override;
    void ApplyWindowTexts() override;
    bool ButtonAllowed(int button, const QWidget *page) const override;
    void PageControl1Change(int index) override;
    void WMFocusPage(int index) override;
    bool MayClose() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *CreateSelectionPage();
    QWidget *CreateTotalsPanel();
    // The chart tool bar's cursor up-down and description, the hidden page and popup items.
    void CreateChartExtras();
    void ShowTotalsList();
    void SetupSteps();
    bool ReadLine(const CommandRecord &head, int index, const QString &line);
    void BeforeReply(const CommandRecord &head, QStringList &lines);
    void ReadRecord(const QString &line);
    // The selected channels become the chart's curves; returns the selection to read.
    WerteArchive::ChannelSelection BuildChannelList();
    void QueueReads(int from, int to);
    void ShowReadResult();
    // Writes what the run collected; report: the file's name on the status bar.
    void EndTotalsRun(bool report);
    void SendNextCommand();

    int m_lastStep = -1;
};
