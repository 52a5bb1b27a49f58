#pragma once
// The base of the views that show a station's values as curves and as a table: a selection
// page of the window's own, the chart page (chart, curve parameter grid, chart tool bar), the
// value table page, the legend window, the chart popup, the channel state read from the
// station (units, names, channel records, selection) and the settings keys SELECT, KURVE, TAB
// and KANAL1..KANALk. The window adds its read (LeseBtnClick), its chart file and dialog texts.

#include "Kurve32.h"
#include "ViewForm.h"

#include <array>
#include <vector>

class QActionGroup;
class QListWidget;
class QSpinBox;
class QSplitter;
class TFormGrafikInfo;
class TKurvenParam32;

// Text numbers of the shared chart page.
namespace ChartPageTextId {
constexpr int Read = 108;
constexpr int Adjust = 205, LineColour = 211, BackColour = 212, DateFormat = 214;
constexpr int LiveOn = 700, LiveStop = 701, WholeView = 702, Zoom = 704, Vertical = 705, Horizontal = 706,
              LegendButton = 707;
constexpr int ChartSaved = 175;   // "%s" file
constexpr int PopupHelpContext = 2000;
} // namespace ChartPageTextId

// The ';' fields of a reply line to channels 1, 2, ... of units (index 0 unused), each cut to
// maxLength; fields beyond the last channel are dropped. Returns the number of fields.
int ReadChannelFields(std::array<QString, 65> &units, const QString &line, int maxLength);

// A curve record as a KANAL key holds it (KurvenRecToText); missing or unreadable fields keep
// defaults: shown 1, colour and style defaultColour, the rest of the default record.
TKurvenRec KurvenRecFromText(const QString &text, int defaultColour);

// The colour of a settings value as the settings keep it (red in the low byte), and back.
int ColourToSetting(const QColor &colour);
QColor ColourFromSetting(int value);

class TChartViewForm : public TViewForm
{
    Q_OBJECT
public:
    static constexpr int MaxChannels = 64;
    enum Page { SelectionPage = 0, ChartPage = 1, TablePage = 2 };
    // Who opened the popup; its items act only for their own kind.
    enum class PopupOwner { Chart, ParamGrid, ValueTable, Other };

    ~TChartViewForm() override;

    // Controls, named as on the form.
    QWidget *TabSheet1;               // selection page: the window lays out its controls
    QListWidget *KanaBox;             // channel list; the window places it on TabSheet1
    QWidget *TabSheet2;
    QToolBar *ToolBar1;
    QAction *BtnGesKurve, *BtnZoom, *BtnXWert, *BtnYWert, *BtnName;
    QActionGroup *CursorButtons;
    QSpinBox *UpDownNachKomma;
    QSplitter *Splitter1;
    TKurve32 *Kurve321;
    ChartModel &Chart() const { return Kurve321->Model(); }
    TKurvenParam32 *KurvenParam321;
    TParaGrid *OXADaten;              // the table page
    TFormGrafikInfo *Legend;
    QAction *Zwischenablage1, *ZeilenKopieren1, *SpalteFllen1, *Anpassen1, *Linienfarbe1, *Hintergrundfarbe1,
        *Gestapelt1;
    QMenu *Datumformat1;

    // Channel state, by channel number 1..64 (index 0 unused).
    std::array<QString, MaxChannels + 1> EnergyUnits, PowerUnits;
    std::array<TKurvenRec, MaxChannels + 1> ChannelRecs;
    std::vector<int> SelectedChannels;   // of the last read, ascending
    QString PendingSelection;            // from the settings, applied once the station is read
    QString LastSelection;               // ';'-joined 1-based list lines of the last read
    int SavedPage = 1;                   // page to show after restoring, 1-based

    // Selected KanaBox lines, 1-based, ascending; and joined by ';'.
    std::vector<int> SelectedLines() const;
    QString SelectionText() const;
    // Selects the lines named by PendingSelection (numbers outside the list are skipped) and
    // clears it.
    void ApplyPendingSelection();

    // The number of curves of chart, parameter grid and legend.
    void SetCurveCount(int count);
    // The record becomes curve k of the chart (no redraw), the legend and the grid.
    void ShowCurve(int k, const TKurvenRec &record);
    // Every curve to the range of its samples; grid rows and legend follow.
    void AutoScaleCurves();

    // Activates a page; PageControl1Change runs.
    void ShowPage(int index);
    PopupOwner PopupOwnerKind() const;

    // Handlers.
    virtual void LeseBtnClick() = 0;
    void LoadBtnClick();
    void SaveBtnClick();
    void PrintBtnClick();
    void BtnNameClick();
    void UpDownNachKommaClick();
    void Kurve321CuMoChange(TKursorMode mode);
    void Kurve321Norm(int curve, const TKurvenRec &record);
    void KurvenParam321Change(int row);
    void KurvenParam321Norm(int row);
    void PopupMenu1Popup();
    void Zwischenablage1Click();
    void ZeilenKopieren1Click();
    void SpalteFllen1Click();
    void Anpassen1Click();
    void Linienfarbe1Click();
    void Hintergrundfarbe1Click();
    void Gestapelt1Click();
    void DateFormatClick(int form);

    void SaveState(int number) const override;
    void RestoreState(int number) override;

protected:
    // legendIcon: the image of the window, shown by the legend window too.
    TChartViewForm(ChildHost &host, int captionId, int helpContext, int legendIcon);

    // The file the save button writes on the chart page.
    virtual QString ChartFile() const = 0;
    // The texts of the file dialogs (title open, title save, file name, filter from here on).
    virtual int FileDialogTexts() const = 0;
    // False: the load button stays off (the window loads no chart files).
    virtual bool LoadsChartFiles() const { return true; }
    // The table page was activated: fill the value table (default: every visible sample).
    virtual void FillValueTable();
    // The control the selection page focuses.
    virtual QWidget *SelectionFocus() const;

    // Opens at the design size, or larger where every control or the chart needs it, within the desktop.
    void OpenReadable(QSize designSize);

    // Columns for the shown curves, their styles, the title, rows (header included) and the
    // header row.
    void SetupValueTable(int rows);

    QString PollCommand() const override { return QString(); }
    void PollLines(const QStringList &) override {}
    void LoadFinished(bool writeAllowed) override;
    void WMFocusPage(int index) override;
    bool ButtonAllowed(int button, const QWidget *page) const override;
    void PageControl1Change(int index) override;
    bool MayClose() override;
    void resizeEvent(QResizeEvent *event) override;
    void ApplyWindowTexts() override;

private:
    void CreateChartPage();
    void CreatePopup();
    void AttachPopup(QWidget *control);
    QColor ChooseColour(const QColor &initial);
    void RecordsToChart(bool savedRanges);

    int m_legendIcon;
    QWidget *m_popupOwner = nullptr;
};
