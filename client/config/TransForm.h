#pragma once
// The command transfer window: sends a command table to a station row by row and logs the
// replies; runs transfer scripts that load tables, send them, save the logs and switch hosts.

#include "ChildForm.h"
#include "StationSteps.h"

#include <QStringList>
#include <cstdint>

class GridCommands;
class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QToolBar;
class TParaGrid;

namespace TransTextId {
constexpr int Caption = 550, LogPage = 551, TargetStation = 552;
constexpr int RowColumn = 553, CommandColumn = 554, StatusColumn = 555;
constexpr int RowInsert = 557, RowDelete = 558, Renumber = 559;
constexpr int Step = 570, All = 571, Stop = 572;
constexpr int UnknownStation = 573, UnknownHost = 574;   // "%s": the script's argument
constexpr int FileDialog = 2600;
constexpr int HelpContext = 500;
} // namespace TransTextId

inline constexpr WindowKind wkTrans{7, "Trans"};

class TTransForm : public TChildForm
{
    Q_OBJECT
public:
    explicit TTransForm(ChildHost &host);
    ~TTransForm() override;

    WindowKind Kind() const override { return wkTrans; }
    void SaveState(int number) const override;
    void RestoreState(int number) override;

    // Controls, named as on the form.
    QWidget *Panel1;
    QComboBox *ComboBox1;
    QLabel *Label1;
    QComboBox *ComboBox2;
    QLabel *Meld;
    QProgressBar *Gauge1;
    QTabWidget *PageControl1;
    TParaGrid *TransGrid;
    QPlainTextEdit *Memo1;
    QListWidget *ListBox1;
    QToolBar *ToolBar2;
    QAction *TBtn13, *TBtn15, *TBtn2, *TBtn3, *TBtn17, *TBtn19, *TBtn21, *TBtn23;
    QMenu *PopupMenu1;
    GridCommands *Commands;

    enum Mode { tmIdentify, tmReady, tmStep, tmAll, tmScript };
    int TransferMode() const { return m_mode; }
    const StationSteps &Steps() const { return m_steps; }
    uint8_t WindowStation() const { return m_steps.TargetStation; }

    enum class ScriptState { Idle, Running, WaitingHost, Finished, Stopped };
    ScriptState Script() const { return m_script; }

    // The window creator's first step: the open dialog; false when it was cancelled.
    bool FirstStep();

    void ComboBox1Change();
    void BtnLoadClick();
    void BtnSchrittClick();
    void BtnAlleClick();
    void BtnStopClick();
    void BtnSaveClick();
    void BtnPrintClick();
    void Tabelleaktalisieren1Click();

    // A command table into the grid, then the identification; false with a message when unread.
    bool LoadTable(const QString &fileName);
    void SaveTable(const QString &fileName);
    void SaveLog(const QString &fileName);
    bool CheckTargetStation(int first, int last) const;
    // Checks and starts a transfer script; autoClose: the program closes when it is done.
    bool StartScript(const QString &fileName, bool autoClose);

protected:
    bool event(QEvent *event) override;
    void WMStationReply(const QStringList &lines) override;
    void WMStationTimeout() override;
    void WMFocusPage(int index) override;
    void ShowHandlerError(const QString &text) override;
    TParaGrid *ActiveGrid() const override { return TransGrid; }

private:
    // The open dialog and the chosen script or table; false when the dialog was cancelled.
    bool OpenChosenFile();
    enum class ToolRow { Initial, Ready, Timeout };
    void ApplyTexts();
    void SetToolRow(ToolRow row);
    void ShowError(const QString &text);
    void Identify();
    void IdentificationReply(const QStringList &lines);
    void RowReply(QStringList lines);
    void ShowAccess();
    // A denial empties the data cells: a "0" in a command table would be a command.
    void BlankGrid();
    QStringList CommandRows() const;
    // Empty when the grid took every row, else the message that says how many it left out.
    QString FillGridFromList(const QStringList &rows);
    bool SendNextRow();
    void RunEnded();
    uint8_t TargetStation() const;

    void WMScriptStep(bool own);
    void PostScriptStep();
    void StopScript(const QString &message);
    void ScriptLoad(const QString &argument);
    void ScriptSave(const QString &argument);
    void ScriptStation(const QString &argument);
    void ScriptHost(const QString &argument);
    QString ScriptPath(const QString &folder, const QString &argument) const;

    StationSteps m_steps;
    int m_mode = tmIdentify;
    int m_row = 1;                  // the current row of a run
    bool m_rowInFlight = false;
    bool m_runAfterIdentify = false;   // a script's STATION step sends its rows once identified
    int m_staleReplies = 0;
    ScriptState m_script = ScriptState::Idle;
    bool m_autoClose = false;
    bool m_stepPosted = false;
    int m_scriptLine = 0;
    QString m_loadFolder;
    QString m_saveFolder;
};
