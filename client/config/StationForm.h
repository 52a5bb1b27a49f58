#pragma once
// The pattern every station window follows: identify the attached and the chosen station, read
// the parameter groups one command at a time from the window's own step list, show busy, ready
// and no-access states, ask about unsent changes, send all values to a chosen station
// ("Senden an") and ask the station for help on a parameter.
// StationSteps holds what needs no widget; TStationForm is the window base the station windows
// derive from.

#include "Desktop.h"
#include "OXAunit.h"
#include "StationIdent.h"

#include <QMdiSubWindow>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QToolBar;
class TParaGrid;

// What one reply asks the window to do, in this order.
struct StepReply
{
    bool withoutStep = false;      // nothing was asked: text 153
    int gauge = 0;                 // percent of the steps done
    bool selectorCleared = false;  // the "whoami" reply starts a new station list
    QStringList messages;          // "<<" lines of the server or station
    bool modelRead = false;        // the model line of the identification was read
    bool identified = false;       // the identification named the station: select, zero, titles
    std::vector<std::pair<int, QString>> values;   // (step, line) of a parameter step
    bool refused = false;          // "ZUGRIFF" or no read right: steps dropped, grids zeroed
    bool finished = false;         // the last step is done
    bool writeAllowed = false;     // when finished: ready, else no access
    QString next;                  // the command to send now, empty for none
};

class StationSteps
{
public:
    static constexpr int WhoAmIStep = 0;

    // keywords: index = step; "whoami", the identification query at identStep, then the
    // parameter keywords ("Name## **").
    StationSteps(QStringList keywords, int identStep);
    virtual ~StationSteps() = default;

    const QStringList &Keywords() const { return m_keywords; }
    QString Keyword(int step) const;   // empty outside the table
    int IdentStep() const { return m_identStep; }

    TBefeCollection StepList;          // the head is the command in flight
    int StepTotal = 0;
    int RemainingBias = 0;             // the window's R is StepList's count plus this
    uint8_t UserNumber = 0;
    uint8_t AccessLevel = 5;           // no rights until a "whoami" reply grants them
    uint8_t AttachedStation = 0;
    uint8_t ShownStation = 0;
    uint8_t TargetStation = 0;
    bool LocalStation = false;
    int ModelIndex = 0;
    int ModelClass = 0;
    QString StationName;
    bool TimedOut = false;
    QStringList Stations;              // the station selector's list

    void QueueQueries(int first, int last);
    void QueueAllQueries() { QueueQueries(0, int(m_keywords.size()) - 1); }
    // Each TAB-separated piece as a command of the step, then the read-back of the step.
    void QueueCommandText(const QString &text, int step);

    // The head as it goes to the station: the identification in query form, every other step
    // with the target's address. Empty when nothing is queued.
    QString HeadCommand() const;
    // The head is sent again: StepTotal restarts.
    QString StartSending();

    StepReply HandleReply(QStringList lines);

    // The station selector changed to station; listCount entries in the list.
    enum class Change { None, Requeued, Ask };
    Change StationChange(uint8_t station, int listCount);
    // The operator let the change go on (after Ask).
    void ChangeTarget(uint8_t station);

    // The reply timed out: true the first time until the next "whoami" reply.
    bool Timeout(const QString &placeholderName);

    bool WriteAllowed() const;
    bool WriteAllowedTo(uint8_t station) const;

    // The identification steps of the window (queued at creation and after a station change).
    virtual void QueueIdentification() { QueueAllQueries(); }

protected:
    virtual QString IdentificationQuery(const QString &keyword) const;

private:
    int Gauge() const;
    void HandleWhoAmI(const QString &line);
    void HandleIdentLine(int index, const QString &line, StepReply &reply);

    QStringList m_keywords;
    int m_identStep;
};

class TStationForm : public QMdiSubWindow, public DesktopWindow
{
    Q_OBJECT
public:
    ~TStationForm() override;

    StationSteps &Steps() { return *m_steps; }
    const StationSteps &Steps() const { return *m_steps; }
    int32_t Handle() const;

    // Controls, named as on the form.
    QWidget *Panel1;
    QComboBox *ComboBox1;
    QLabel *Meld;
    QProgressBar *Gauge1;
    QTabWidget *PageControl1;
    QPlainTextEdit *Memo1;
    QToolBar *ToolBar2;
    QAction *TBtn13, *TBtn15, *TBtn17, *TBtn19, *TBtn21, *TBtn23;
    QMenu *PopupMenu1;
    QAction *Zellekopieren1, *Zelleeinfgen1, *Tabellekopiern1, *Zeilekopieren1, *Spaltefllen1,
        *Wiederherstellen1;
    QMenu *SendenAn1;
    QString CopiedCell;

    void SaveState(int number) const override;
    void RestoreState(int number) override;

    enum class ToolbarState { Busy, Ready, NoAccess };
    void SetToolbarState(ToolbarState state);

    bool AskUnsentChanges();
    void QueueWriteCommands(bool allValues);
    void SendQueueHead();

    void ComboBox1Change();
    void PageControl1Change(int index);
    void BtnLoadClick();
    void BtnSendClick();
    void BtnSaveClick();
    void BtnPrintClick();
    void BtnCloseClick();
    void TBtn23Click();
    void PopupMenu1Popup();
    void Zellekopieren1Click();
    void Zelleeinfgen1Click();
    void Tabellekopiern1Click();
    void Zeilekopieren1Click();
    void Spaltefllen1Click();
    void Wiederherstellen1Click();
    void SendToStation(uint8_t station, const QString &caption);

    const std::vector<TParaGrid *> &Grids() const { return m_grids; }

protected:
    TStationForm(StationSteps *steps, int captionId, int helpContext, bool sendPermission);

    // Called by the window's constructor after its grids are added: texts, busy state and the
    // identification steps.
    void FinishCreate();
    void AddGridPage(TParaGrid *grid);

    // What the window adds to the pattern.
    virtual void ModelRead() {}                                      // grid rows by model
    virtual void ParameterLine(int step, const QString &line) = 0;
    virtual void QueueGridWrites(bool allValues) = 0;                // QueueCommandText per column
    virtual QString HelpTopic(const TParaGrid *grid, int col) const = 0;
    virtual int CountChanges() const;
    virtual int CopyUpperRow(const TParaGrid *grid) const;
    virtual int FileDialogTextId() const = 0;
    virtual QString GridFileHeader(const TParaGrid *grid) const = 0;

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void WMStationReply(const QStringList &lines);
    void WMStationTimeout();
    void WMFocusPage(int index);
    void ApplyTexts();
    void ShowError(const QString &text);
    void ShowDenied();
    void Identified();
    void ZeroAll();
    TParaGrid *ActiveGrid() const;
    TParaGrid *PopupGrid() const;

    std::unique_ptr<StationSteps> m_steps;
    int m_captionId;
    bool m_sendPermission;
    std::vector<TParaGrid *> m_grids;
    TParaGrid *m_popupGrid = nullptr;
};
