#pragma once
// The chart page of the views that show a station's values as curves and as a table: the chart
// with its tool bar and curve parameter grid, and beside it the selection sheet (its channel
// list; the window lays out its controls), the value table sheet, the legend window, the chart
// popup's items and the channel state read from the station (units, names, channel records,
// selection). It keeps the settings keys SELECT, KURVE, TAB and KANAL1..KANALk. The station
// window holds the page: the page adds its sheets to the window's pages, its items to the
// window's popup and sets the window's tool bar; it shows its errors on the window's status
// line. The window forwards its page changes, focus, texts and settings to the page.

#include "Kurve32.h"
#include "StationForm.h"

#include <QWidget>
#include <array>
#include <vector>

class IniFile;
class QActionGroup;
class QListWidget;
class QSpinBox;
class QSplitter;
class TFormGrafikInfo;
class TKurvenParam32;

// Text numbers of the chart page.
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

class TChartPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxChannels = 64;
    // The sheets in the window's page control, in this order.
    enum Sheet { SelectionPage = 0, ChartPage = 1, TablePage = 2 };
    // Who opened the popup; its items act only for their own kind.
    enum class PopupOwner { Chart, ParamGrid, ValueTable, Other };

    // What the window gives the page: its image (shown by the legend window too), the texts of
    // the file dialogs (title open, title save, file name, filter from here on), whether the
    // load button loads chart files, the read button's handler and the file the save button
    // writes on the chart sheet.
    struct Setup
    {
        int legendIcon;
        int fileDialogTexts;
        bool loadsChartFiles;
        std::function<void()> read;
        std::function<QString()> chartFile;
    };
    TChartPage(TStationForm &window, Setup setup);
    ~TChartPage() override;

    // Controls, named as on the form.
    QWidget *TabSheet1;               // selection sheet: the window lays out its controls
    QListWidget *KanaBox;             // channel list; the window places it on TabSheet1
    QToolBar *ToolBar1;
    QAction *BtnGesKurve, *BtnZoom, *BtnXWert, *BtnYWert, *BtnName;
    QActionGroup *CursorButtons;
    QSpinBox *UpDownNachKomma;
    QSplitter *Splitter1;
    TKurve32 *Kurve321;
    ChartModel &Chart() const { return Kurve321->Model(); }
    TKurvenParam32 *KurvenParam321;
    TParaGrid *OXADaten;              // the table sheet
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

    // Whether tool button (0 .. 3: load, read, save, print) may act on sheet.
    bool ButtonAllowed(int button, const QWidget *sheet) const;
    // Focuses the control of sheet after the page change settles (selection: selectionFocus);
    // false for a sheet that is no chart page sheet.
    bool FocusSheet(const QWidget *sheet, QWidget *selectionFocus);
    // Columns for the shown curves, their styles, the title, rows (header included) and the
    // header row.
    void SetupValueTable(int rows);
    // Every visible sample into the value table.
    void FillValueTable();
    // Opens the window at the design size, or larger where every control or the chart needs it,
    // within the desktop.
    void OpenReadable(QSize designSize);

    // Handlers; the tool buttons act on the sheet shown.
    void LoadBtnClick();
    void SaveBtnClick();
    void PrintBtnClick();
    void BtnNameClick();
    void UpDownNachKommaClick();
    void Kurve321CuMoChange(TKursorMode mode);
    void Kurve321Norm(int curve, const TKurvenRec &record);
    void KurvenParam321Change(int row);
    void KurvenParam321Norm(int row);
    PopupOwner PopupOwnerKind() const;
    void PopupMenu1Popup();
    void Zwischenablage1Click();
    void ZeilenKopieren1Click();
    void SpalteFllen1Click();
    void Anpassen1Click();
    void Linienfarbe1Click();
    void Hintergrundfarbe1Click();
    void Gestapelt1Click();
    void DateFormatClick(int form);

    void ApplyTexts();
    void SaveState(const QString &section) const;
    // SavedPage only names a page that the window shows.
    void RestoreState(const IniFile &settings, const QString &section);

private:
    void CreateChartSheet();
    void AddPopupItems();
    void AttachPopup(QWidget *control);
    QColor ChooseColour(const QColor &initial);
    void RecordsToChart(bool savedRanges);
    const QWidget *ShownSheet() const;

    TStationForm &m_window;
    Setup m_setup;
    QWidget *m_popupOwner = nullptr;
};
