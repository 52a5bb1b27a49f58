#pragma once
// The pattern every station window follows: identify the attached and the chosen station, read
// the parameter groups one command at a time from the window's step table, show busy, ready,
// no-access and timeout states, ask about unsent changes, send all values to a chosen station
// ("Senden an") and ask the station for help on a parameter. A measurement view also asks its
// station a command periodically; those replies (told by their tag) go to PollLines.
// A window states its steps once (StationSteps' StepBinding table): the same entries read the
// replies into its grids, build its write commands, name its help topics and its file headers.

#include "ChildForm.h"
#include "GridCommands.h"
#include "StationSteps.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QTabWidget;
class QToolBar;
class TAbfrDlgKonfi;
class TParaGrid;

// The text numbers every station window uses.
namespace StationTextId {
constexpr int CellCopy = 209, CellPaste = 210, TableCopy = 204, RowCopy = 201, ColumnFill = 202,
              Restore = 203, SendTo = 213;
constexpr int Load = 102, Send = 103, Save = 104, Print = 105, Close = 106, Help = 107;
constexpr int PopupHelpContext = 500;
} // namespace StationTextId

// Rows 1 .. rows titled prefix + 1 .. prefix + rows (SetRowTitles); the corner cell keeps its
// caption.
void SetNumberedRowTitles(ParaTable &grid, const QString &prefix, int rows);

// Column captions from their text numbers; the corner cell is the window's.
void ApplyColumnCaptions(ParaTable &grid);

// The controls above the pages of every station window, made alike: the selector (ComboBox1),
// the status label (Meld) and the gauge (Gauge1) in a panel (Panel1). A window may insert more
// into the layout.
struct StationBar
{
    QWidget *panel;
    QComboBox *selector;
    QLabel *status;
    QProgressBar *gauge;
    QHBoxLayout *layout;
};
StationBar CreateStationBar();
// A station selector: the entries of the station list.
QComboBox *CreateStationSelector();
// The read-only fixed-pitch memo page.
QPlainTextEdit *CreateStationMemo();
// The window's body: the bar, the pages and the tool bar, top to bottom.
QWidget *CreateStationBody(QWidget *bar, QWidget *pages, QWidget *toolBar);
// The file the operator picks in a file dialog with the texts from textId; empty when cancelled.
QString ChooseStationFile(QWidget *parent, int textId, bool save);

class TStationForm : public TChildForm
{
    Q_OBJECT
public:
    ~TStationForm() override;

    StationSteps &Steps() { return m_steps; }
    const StationSteps &Steps() const { return m_steps; }

    // Controls, named as on the form.
    QWidget *Panel1;
    QComboBox *ComboBox1;
    QLabel *Meld;
    QProgressBar *Gauge1;
    QTabWidget *PageControl1;
    QPlainTextEdit *Memo1;
    QToolBar *ToolBar2;
    // The six buttons of the usual tool bar (nullptr under a tool bar of the window's own).
    QAction *TBtn13 = nullptr, *TBtn15 = nullptr, *TBtn17 = nullptr, *TBtn19 = nullptr,
            *TBtn21 = nullptr, *TBtn23 = nullptr;
    QMenu *PopupMenu1;
    QMenu *SendenAn1;
    GridCommands *Commands;

    void SaveState(int number) const override;
    void RestoreState(int number) override;

    // A tool bar of the window's own: its buttons in order and their enabled flags per state.
    // The second button follows the write right when secondWrites (SetToolButtons' mask).
    struct ToolButton
    {
        int textId;
        std::function<void()> click;
        int image = -1;     // -1: the image of the usual button of that text, if any
    };
    struct ToolRows
    {
        std::vector<uint8_t> busy, ready, noAccess, timeout;
        bool secondWrites = true;
    };
    // The rows of the usual six buttons, for a window that binds them to handlers of its own.
    static ToolRows UsualRows();
    QList<QAction *> ToolButtons() const;

    enum class ToolbarState { Busy, Ready, NoAccess, Timeout };
    void SetToolbarState(ToolbarState state);

    bool AskUnsentChanges();
    // Ends the grids' open edits through their checks; false when an entry was refused.
    bool CommitEdits();
    void QueueWriteCommands(bool allValues);
    void SendQueueHead();

    // An error in red on the status line, its message box once the reply is read (the status
    // line below); a window without a status line shows errors its own way.
    virtual void ShowError(const QString &text);
    // A page of the window's own controls (or of a page object it holds).
    void AddPage(QWidget *page);
    void SetToolBar(const std::vector<ToolButton> &buttons, ToolRows rows);
    // TBtn13 .. TBtn23 name the six buttons of a tool bar that has six.
    void NameUsualButtons();
    // Activates a page; PageControl1Change runs even when the page is shown already.
    void ShowPage(int index);
    virtual void ComboBox1Change();
    virtual void PageControl1Change(int index);
    void BtnLoadClick();
    void BtnSendClick();
    void BtnSaveClick();
    void BtnPrintClick();
    void PopupMenu1Popup();
    void SendToStation(uint8_t station, const QString &caption);

    const std::vector<TParaGrid *> &Grids() const { return m_grids; }

    // The title of the window's prints and tables: the window, its station and model.
    QString PrintTitle() const;

    int PollPeriod() const { return m_pollPeriod; }
    // A new period (1 .. 65535 ms) takes effect at once when polling runs.
    void SetPollPeriod(int periodMs);

protected:
    TStationForm(ChildHost &host, int captionId, int helpContext, bool sendPermission);

    // Set up by the window's constructor, in this order: its pages (AddGridPage, AddPage), its
    // step table (Steps().SetTable) and hooks, a tool bar of its own (SetToolBar) if the usual
    // six buttons do not fit, then FinishCreate.
    void AddGridPage(TParaGrid *grid);
    // An entry a grid refuses shows as an error (grid pages have it).
    void ShowRefusedEntries(TParaGrid *grid);
    // PopupMenu1 opens on a page of the window's own controls too (grid pages have it).
    void AddPagePopup(QWidget *page);
    // The window's only page, of its own controls: no tabs, no memo.
    void SetSinglePage(QWidget *page);
    // In help mode a click on the control asks the station for the topic.
    void SetHelpTopic(QWidget *control, const QString &topic);
    void FinishCreate();

    // What the window adds to the pattern.
    virtual QString HelpTopic(const TParaGrid *grid, int col) const;
    virtual int CountChanges() const;
    // The file dialog texts of a page; 0: the page keeps no files.
    virtual int FileDialogTextId(const QWidget *) const { return 0; }
    // Whether tool button (0-based) may be enabled while page is shown; the state's row decides
    // as well. Default: the usual tool bar loads and saves only on pages that keep files.
    virtual bool ButtonAllowed(int button, const QWidget *page) const;
    // The tool buttons by the state's row and the current page.
    void UpdatePageButtons();
    QString ChooseFile(int textId, bool save) { return ChooseStationFile(this, textId, save); }
    // The first name of a grid file's header; the bound columns' names follow.
    virtual QString HeaderLead(const TParaGrid *) const { return QStringLiteral("Kanal"); }
    QString GridFileHeader(const TParaGrid *grid) const;
    // Load, save and print of the current page; the defaults handle grid pages and the memo.
    virtual void LoadPageFile(QWidget *page, const QString &file);
    virtual void SavePageFile(QWidget *page, const QString &file);
    virtual void PrintPage(QWidget *page, QPrinter &printer);
    virtual void ApplyWindowTexts() {}
    // The write commands of QueueWriteCommands (default: every writable bound column in step
    // order).
    virtual void QueueWrites(bool allValues) { m_steps.QueueGridWrites(allValues); }
    // The memo line of a queued write command.
    virtual QString WriteMemoLine(const CommandRecord &record) const { return record.Text; }
    // Every value to its empty state: data cells to "0", which count as no change (a refused
    // load, a new station).
    virtual void ZeroAll();
    // The identification named the station and the grids were zeroed: grid set-up by the model.
    virtual void StationIdentified() {}
    // The last step's reply was handled (ready or no access).
    virtual void LoadFinished(bool) {}
    // The station refused the load ("ZUGRIFF" or no read right; the values are zeroed) or a
    // view's poll.
    virtual void AccessRefused() {}
    // The selector chose another station; its identification is queued.
    virtual void TargetChanged() {}

    // The command a view polls (without address); empty: none.
    virtual QString PollCommand() const { return QString(); }
    // The lines of a periodic reply, messages and refusals taken out.
    virtual void PollLines(const QStringList &) {}
    // Polls PollCommand every PollPeriod, or stops when it is empty; a view starts it once its
    // station is read (LoadFinished), and follows a station change.
    void StartViewPolling();
    void WMPollReply(const QStringList &lines) override;

    // The status line. An action (a load, a send, a file load) begins with the station's model
    // and name. An error shows red at once and stays through the action's end until another
    // status replaces it; its message box opens once the reply reading is over, one box at a
    // time (ShowError).
    void BeginAction();
    // A finished action the operator is told of in the status line only.
    void ShowNotice(const QString &text);
    // The station's model and name, unless the status shows an error.
    void ShowStationStatus();
    bool ErrorShown() const;
    // What a reply shows that came while no step was waiting.
    virtual QString WithoutStepText(const QStringList &lines) const;
    TParaGrid *ActiveGrid() const override;

    void WMStationReply(const QStringList &lines) override;
    void WMStationTimeout() override;
    void WMFocusPage(int index) override;
    void ShowHandlerError(const QString &text) override;
    bool MayClose() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void ApplyTexts();
    // The window grows to the room its controls and their texts need.
    void GrowToContents();
    // After the first load: wide enough for the grids' columns with the station's texts.
    void GrowToGrids();
    void ShowDenied();
    const std::vector<uint8_t> &Row(ToolbarState state) const;
    void Identified();
    TParaGrid *PopupGrid() const;

    StationSteps m_steps;
    int m_captionId;
    bool m_sendPermission;
    std::vector<TParaGrid *> m_grids;
    TParaGrid *m_popupGrid = nullptr;
    std::vector<int> m_buttonTexts;
    std::vector<int> m_buttonImages;
    ToolRows m_rows;
    ToolbarState m_state = ToolbarState::Busy;
    TAbfrDlgKonfi *m_konfiDialog = nullptr;
    bool m_sizeRestored = false;   // the window section gave the size
    bool m_loadedOnce = false;
    int m_pollPeriod = 1000;
    QString m_pollError;   // the message of the last poll reply
    // The error boxes to show; the first one is open or about to open.
    QStringList m_boxes;
    void QueueBox(const QString &text);
};
