/*
 * Drives the command transfer window: it builds a station bar, a target-station row, a
 * three-column command grid, a reply log and a hidden script page, and identifies the station
 * through StationSteps before rows are sent. Every reply enters WMStationReply, which skips
 * replies counted as stale, hands answers to a sent row to RowReply and answers to identification
 * steps to IdentificationReply. A run keeps one command in flight: SendNextRow sends the next
 * non-comment row from m_row, and RowReply logs the answer, writes the row's status and, in all or
 * script mode, sends the next row. A denial stops the run, blanks the data columns and stops a
 * running script.
 */
#include "TransForm.h"

#include "ChildHost.h"
#include "ClientTexts.h"
#include "GridCommands.h"
#include "ImageList.h"
#include "IniFile.h"
#include "ParaGrid.h"
#include "PrintPath.h"
#include "ProgramFolder.h"
#include "StationCommands.h"
#include "StationForm.h"
#include "StationIdent.h"
#include "SysFkts.h"
#include "TransScript.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>
#include <tuple>

namespace {

using namespace TransTextId;

// Index of the identification query in the step keywords: step 0 is "whoami", step 1 is
// "aa:dirn_,".
constexpr int IdentStep = 1;

// Tool-bar rows: load, step, all, stop, save, print, close, help.
constexpr std::array<uint8_t, 8> InitialRow = {0, 0, 0, 0, 0, 0, 1, 1};
constexpr std::array<uint8_t, 8> ReadyRow = {1, 1, 1, 1, 1, 1, 1, 1};
// After a timeout, step, all and stop stay off, so nothing can be sent; load, save, print, close
// and help remain.
constexpr std::array<uint8_t, 8> TimeoutRow = {1, 0, 0, 0, 1, 1, 1, 1};

// Every transfer column is free text (ColFree); only caption, length and width differ.
TParaTabStyle Column(int captionId, int length, int width)
{
    TParaTabStyle style;
    style.CaptionId = captionId;
    style.Length = length;
    style.WidthUnits = width;
    style.ParaColumnType = ColFree;
    return style;
}

} // namespace

TTransForm::TTransForm(ChildHost &host)
    : TChildForm(host), m_steps({QStringLiteral("whoami"), QStringLiteral("aa:dirn_,")}, IdentStep)
{
    setProperty(HelpContextProperty, HelpContext);
    const StationBar bar = CreateStationBar();
    Panel1 = bar.panel, ComboBox1 = bar.selector, Meld = bar.status, Gauge1 = bar.gauge;
    Label1 = new QLabel;
    ComboBox2 = CreateStationSelector();
    // The target station in a row of its own under the bar: in one row the bar would be wider than
    // a low desktop.
    auto *target = new QWidget;
    target->setAutoFillBackground(true);
    auto *targetRow = new QHBoxLayout(target);
    targetRow->addWidget(Label1);
    targetRow->addWidget(ComboBox2);
    targetRow->addStretch();
    auto *bars = new QWidget;
    auto *rows = new QVBoxLayout(bars);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(Panel1);
    rows->addWidget(target);

    PageControl1 = new QTabWidget;
    TransGrid = new TParaGrid;
    // Column 0 holds the row title, column 1 the command, column 2 the status that SendNextRow and
    // RowReply write.
    TransGrid->SetColumns({Column(RowColumn, 8, 10), Column(CommandColumn, 128, 60), Column(StatusColumn, 20, 15)},
                          QString());
    // A header row plus four empty command rows; row 0 is never sent, since runs start at row 1 or
    // later.
    TransGrid->SetRowCount(5);
    TransGrid->SetEditing(true);
    Memo1 = CreateStationMemo();
    ListBox1 = new QListWidget;
    PageControl1->addTab(TransGrid, QString());
    PageControl1->addTab(Memo1, QString());
    PageControl1->addTab(ListBox1, QStringLiteral("Script"));
    PageControl1->setTabVisible(2, false);

    ToolBar2 = new QToolBar;
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Wraps a member handler so each tool button calls it on this window.
    auto button = [this](void (TTransForm::*handler)()) {
        return AddToolButton(ToolBar2, [this, handler] { (this->*handler)(); });
    };
    TBtn13 = button(&TTransForm::BtnLoadClick);
    TBtn15 = button(&TTransForm::BtnSchrittClick);
    TBtn2 = button(&TTransForm::BtnAlleClick);
    TBtn3 = button(&TTransForm::BtnStopClick);
    TBtn17 = button(&TTransForm::BtnSaveClick);
    TBtn19 = button(&TTransForm::BtnPrintClick);
    TBtn21 = button(&TTransForm::BtnCloseClick);
    TBtn23 = button(&TTransForm::TBtn23Click);

    PopupMenu1 = new QMenu(this);
    Commands = new GridCommands(this, [this] { return TransGrid; });
    Commands->OnError = [this](const QString &text) { ShowError(text); };
    // Row titles come from the command text in column 1, the same rule Tabelleaktalisieren1Click
    // uses to renumber.
    Commands->RowTitle = [](const TParaGrid *grid, int row) { return RowTitle(row, grid->GetCell(1, row)); };
    Commands->Attach(PopupMenu1, GridCommands::CellCopy, 209, HelpContext);
    Commands->Attach(PopupMenu1, GridCommands::CellPaste, 210, HelpContext);
    Commands->Attach(PopupMenu1, GridCommands::RowInsert, RowInsert, HelpContext);
    Commands->Attach(PopupMenu1, GridCommands::RowDelete, RowDelete, HelpContext);
    // Added after the grid commands; ApplyTexts finds it as the menu's last action, so no action
    // may be appended after it.
    QAction *renumber = PopupMenu1->addAction(QString());
    renumber->setObjectName(QStringLiteral("Tabelleaktalisieren1"));
    connect(renumber, &QAction::triggered, this, [this] { Guard([this] { Tabelleaktalisieren1Click(); }); });
    TransGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TransGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->exec(TransGrid->viewport()->mapToGlobal(pos)); });

    // Only user activation triggers this, so refilling the lists in IdentificationReply does not
    // start a new identification.
    connect(ComboBox1, &QComboBox::activated, this, [this] { Guard([this] { ComboBox1Change(); }); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { Guard([this] { ComboBox1Change(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { FocusPageLater(index); });

    setWidget(CreateStationBody(bars, PageControl1, ToolBar2));

    // Identification only: no parameter steps follow it.
    m_steps.OnIdentified = [] {};
    ApplyTexts();
    TransGrid->Title = PrintTitleText(windowTitle(), QString(), 0);
    // Only close and help are usable, with a wait cursor, until the identification completes.
    SetToolRow(ToolRow::Initial);
    Memo1->clear();
}

TTransForm::~TTransForm() = default;

void TTransForm::SaveState(int number) const
{
    // The target station is kept in the window's settings section and read back by RestoreState.
    if (IniFile *settings = Host().Settings())
        SaveWindowSection(*settings, Kind(), number, this, m_steps.TargetStation);
}

void TTransForm::RestoreState(int number)
{
    if (const IniFile *settings = Host().Settings())
        m_steps.TargetStation = RestoreWindowSection(*settings, Kind(), number, this);
}

void TTransForm::ApplyTexts()
{
    LangFormCaption(this, Meld, ComboBox1, Caption);
    // The caption is also the table page's, whose mnemonic a window title does not show.
    setWindowTitle(windowTitle().remove(QLatin1Char('&')));
    ApplyColumnCaptions(*TransGrid);
    TransGrid->SetCell(0, 0, CaptionText(RowColumn));
    {
        // Keeps currentChanged from posting a page-focus request while the page captions are set.
        const QSignalBlocker blocker(PageControl1);
        LangPageControl(PageControl1, nullptr, Caption, 2);
    }
    LangLabelCombo(Label1, ComboBox2, TransTextId::TargetStation, 0);
    Commands->ApplyTexts();
    QAction *renumber = PopupMenu1->actions().last();
    LangMenuItem(renumber, true, QIcon(), Renumber, HelpContext);
    // Each entry is the button, its text id and its image index; the button keeps its current
    // enabled state.
    const std::tuple<QAction *, int, int> buttons[] = {{TBtn13, 102, 7}, {TBtn15, Step, 28}, {TBtn2, All, 41},
                                                       {TBtn3, Stop, 40},  {TBtn17, 104, 8}, {TBtn19, 105, 14},
                                                       {TBtn21, 106, 5},   {TBtn23, 107, 43}};
    for (const auto &[action, textId, image] : buttons)
        LangToolButton(action, textId, ImageListIcon(image), true, action->isEnabled());
}

void TTransForm::SetToolRow(ToolRow row)
{
    // Initial also sets the wait cursor; Ready and Timeout set the arrow.
    const std::span<const uint8_t> flags = row == ToolRow::Initial ? std::span<const uint8_t>(InitialRow)
                                         : row == ToolRow::Ready   ? std::span<const uint8_t>(ReadyRow)
                                                                   : std::span<const uint8_t>(TimeoutRow);
    // Step and all send the table; they follow the write right once the station is known.
    SetToolButtons(ToolBar2, flags, Gauge1, row == ToolRow::Initial ? Qt::WaitCursor : Qt::ArrowCursor, 1);
    if (row == ToolRow::Ready) {
        const bool write = m_steps.WriteAllowed();
        TBtn15->setEnabled(write);
        TBtn2->setEnabled(write);
    }
}

void TTransForm::ShowError(const QString &text)
{
    // The message box must not run inside the main window's reply reading.
    QTimer::singleShot(0, this, [this, text] { ShowStatus(Meld, Panel1, text, 1); });
}

void TTransForm::ShowHandlerError(const QString &text)
{
    // Unlike ShowError, this writes the status label at once instead of deferring a message.
    Meld->setText(text);
}

uint8_t TTransForm::TargetStation() const
{
    // Read from the target selector ComboBox2, whereas m_steps.TargetStation follows ComboBox1.
    return TextToStation(ComboBox2->currentText());
}

bool TTransForm::FirstStep()
{
    // False only when the open dialog was cancelled; a table that fails to load still counts as a
    // step taken.
    return OpenChosenFile();
}

void TTransForm::Identify()
{
    // A pending edit goes into the grid first, and the cursor returns to the first command row.
    TransGrid->CommitEdit();
    TransGrid->SetCurrentCell(1, 1);
    // The reply to a command still in flight answers what the window no longer asks.
    if (m_rowInFlight || !m_steps.StepList.isEmpty())
        ++m_staleReplies;
    // Clearing the step list and the in-flight flag drops what was asked; the stale count makes
    // WMStationReply skip the one reply still on its way.
    m_mode = tmIdentify;
    m_rowInFlight = false;
    m_steps.StepList.Clear();
    m_steps.QueueIdentification();
    // The returned head command is not used; WhoAmICommand below starts the exchange.
    m_steps.StartSending();
    SetScreenCursor(Qt::WaitCursor);
    Gauge1->setVisible(true);
    Host().QueueChildCommand(Handle(), WhoAmICommand, 0);
}

void TTransForm::ComboBox1Change()
{
    // Re-choosing the current station does nothing while the list has more than one entry. Station
    // 0 keeps the previous target, yet still re-identifies.
    const uint8_t station = TextToStation(ComboBox1->currentText());
    if (station == m_steps.TargetStation && ComboBox1->count() > 1)
        return;
    if (station != 0)
        m_steps.TargetStation = station;
    Identify();
}

void TTransForm::BtnLoadClick()
{
    OpenChosenFile();
}

bool TTransForm::OpenChosenFile()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    LangOpenDialog(&dialog, FileDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString file = dialog.selectedFiles().constFirst();
    // A .TXT file, in any letter case, is a transfer script; any other file is a command table.
    // For "plant.cmd" the title becomes the caption without '&', a space and "PLANT.CMD".
    if (QFileInfo(file).suffix().compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0)
        StartScript(file, false);
    else if (LoadTable(file))
        setWindowTitle(CaptionText(Caption).remove(QLatin1Char('&')) + QLatin1Char(' ')
                       + QFileInfo(file).fileName().toUpper());
    return true;
}

bool TTransForm::LoadTable(const QString &fileName)
{
    QString error;
    const std::optional<QStringList> rows = ReadCommandTable(fileName, &error);
    // An unreadable file shows the reader's message and leaves the grid as it was.
    if (!rows) {
        ShowError(error);
        return false;
    }
    // A cut table still loads; the message only reports the rows left out, and the identification
    // follows either way.
    const QString cut = FillGridFromList(*rows);
    if (!cut.isEmpty())
        ShowError(cut);
    Identify();
    return true;
}

QString TTransForm::FillGridFromList(const QStringList &rows)
{
    TransGrid->CommitEdit();
    // Row 0 is the header, so at most MaxGrownRows - 1 commands fit. Three rows give RowCount 4:
    // rows 1 to 3 get title, command and an empty status.
    const int taken = int(std::min<qsizetype>(rows.size(), ParaTable::MaxGrownRows - 1));
    TransGrid->SetRowCount(taken + 1);
    for (int i = 0; i < taken; ++i) {
        TransGrid->SetCell(0, i + 1, RowTitle(i + 1, rows.at(i)));
        TransGrid->SetCell(1, i + 1, rows.at(i));
        TransGrid->SetCell(2, i + 1, QString());
    }
    // An empty list still leaves one blank command row under the header.
    if (rows.isEmpty())
        TransGrid->SetRowCount(2);
    if (taken == rows.size())
        return {};
    // The placeholders are the number of rows left out and the number of rows in the file.
    return FormatText(CaptionText(SharedTextId::LinesNotTaken),
                      {QString::number(rows.size() - taken), QString::number(rows.size())});
}

QStringList TTransForm::CommandRows() const
{
    QStringList rows;
    // Grid row r becomes list index r - 1; CheckTargetStation and SendNextRow rely on this offset.
    for (int row = 1; row < TransGrid->RowCount(); ++row)
        rows += TransGrid->GetCell(1, row);
    return rows;
}

void TTransForm::BtnSaveClick()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    LangSaveDialog(&dialog, FileDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    // The grid page saves the command table; any other page saves the log.
    if (PageControl1->currentWidget() == TransGrid)
        SaveTable(file);
    else
        SaveLog(file);
}

void TTransForm::SaveTable(const QString &fileName)
{
    TransGrid->CommitEdit();
    QString error;
    if (!WriteCommandTable(fileName, CommandRows(), &error))
        ShowError(error);
}

void TTransForm::SaveLog(const QString &fileName)
{
    QString error;
    if (!WriteLogFile(fileName, Memo1->toPlainText().split(QLatin1Char('\n')), &error))
        ShowError(error);
}

bool TTransForm::CheckTargetStation(int first, int last) const
{
    // A chosen target that differs from ComboBox1's entry passes at once. Otherwise grid rows
    // first to last must not use the target station: first 2 and last 4 check list items 1 to 3;
    // last below first checks nothing and passes.
    if (ComboBox2->currentIndex() >= 0 && ComboBox2->currentIndex() != ComboBox1->currentIndex())
        return true;
    const QStringList rows = CommandRows();
    return !UsesTargetStation(rows.mid(first - 1, std::max(last - first + 1, 0)));
}

void TTransForm::BtnSchrittClick()
{
    TransGrid->CommitEdit();
    m_mode = tmStep;
    // The header row is never sent: the run starts at the selected row, or at row 1.
    m_row = std::max(TransGrid->Row(), 1);
    if (CheckTargetStation(m_row, m_row))
        SendNextRow();
    else
        ShowError(CaptionText(SharedTextId::NoTargetStation));
}

void TTransForm::BtnAlleClick()
{
    TransGrid->CommitEdit();
    m_mode = tmAll;
    m_row = std::max(TransGrid->Row(), 1);
    // All checks every row from the current one to the last.
    if (CheckTargetStation(m_row, TransGrid->RowCount() - 1))
        SendNextRow();
    else
        ShowError(CaptionText(SharedTextId::NoTargetStation));
}

void TTransForm::BtnStopClick()
{
    // In step mode RowReply ends the run after the row in flight instead of sending the next; only
    // a running script is switched to stopped.
    m_mode = tmStep;
    if (m_script == ScriptState::Running)
        m_script = ScriptState::Stopped;
}

bool TTransForm::SendNextRow()
{
    // NextCommandRow searches the list from index m_row - 1 and returns a list index, or a
    // negative number when only comments remain; next + 1 turns it back into a grid row.
    const int next = NextCommandRow(CommandRows(), m_row - 1);
    if (next < 0) {
        // Only comments are left: the run ends here.
        QApplication::beep();
        RunEnded();
        return false;
    }
    m_row = next + 1;
    TransGrid->SetCurrentCell(1, m_row);
    const QString command = RowCommand(TransGrid->GetCell(1, m_row), m_steps.TargetStation, TargetStation());
    // The status shows where the row went until RowReply writes the answer over it.
    TransGrid->SetCell(2, m_row, QStringLiteral("SENT TO:") + StationToText(m_steps.TargetStation));
    // Set before queuing so WMStationReply routes the answer to RowReply.
    m_rowInFlight = true;
    SetScreenCursor(Qt::WaitCursor);
    Gauge1->setVisible(true);
    Host().QueueChildCommand(Handle(), command, 0);
    return true;
}

void TTransForm::RunEnded()
{
    Gauge1->setVisible(false);
    SetScreenCursor(Qt::ArrowCursor);
    // Only a running script goes on to its next step; step and all runs just restore the cursor.
    if (m_mode == tmScript && m_script == ScriptState::Running)
        PostScriptStep();
}

void TTransForm::WMStationReply(const QStringList &lines)
{
    // Stale replies are skipped first, so an answer to a command asked before Identify is never
    // read as a row or identification reply. m_mode >= tmStep covers step, all and script, which
    // must stay last in Mode.
    if (m_staleReplies > 0)
        --m_staleReplies;
    else if (m_rowInFlight && m_mode >= tmStep)
        RowReply(lines);
    else if (!m_steps.StepList.isEmpty())
        IdentificationReply(lines);
    // Anything else answers nothing this window asked: dropped.
}

void TTransForm::IdentificationReply(const QStringList &lines)
{
    const StepReply reply = m_steps.HandleReply(lines);
    // When the steps report givenUp, the reply is handled as a timeout.
    if (reply.givenUp)
        return WMStationTimeout();
    // The gauge reads 0 while identifying, 100 once a later step is answered.
    Gauge1->setValue(m_mode == tmIdentify ? 0 : 100);
    if (reply.selectorCleared)
        ComboBox1->clear();
    for (const QString &message : reply.messages)
        ShowError(message);
    if (reply.modelRead)
        ShowStationInfo(Meld, Panel1, m_steps.ModelIndex, m_steps.StationName);
    if (reply.identified) {
        // The target selector is refilled too but keeps its chosen text; with none chosen, or an
        // entry no longer listed, it has no selection (-1).
        ComboBox1->addItems(m_steps.Stations);
        ComboBox1->setCurrentIndex(StationListIndex(m_steps.Stations, m_steps.TargetStation));
        const QString target = ComboBox2->currentText();
        ComboBox2->clear();
        ComboBox2->addItems(m_steps.Stations);
        ComboBox2->setCurrentIndex(target.isEmpty() ? -1 : int(ComboBox2->findText(target)));
        TransGrid->Title = PrintTitleText(windowTitle(), ComboBox1->currentText(), m_steps.ModelIndex);
    }
    if (reply.refused) {
        m_mode = tmReady;
        SetToolRow(ToolRow::Ready);
        ShowAccessDenied(Meld, Panel1, m_steps.UserNumber, akWrite, m_steps.LocalStation, true);
        BlankGrid();
        // A script's station that refuses its identification ends the script, as a refused row does.
        if (std::exchange(m_runAfterIdentify, false) && m_script == ScriptState::Running)
            m_script = ScriptState::Stopped;
        return;
    }
    // The next identification step goes out; m_mode leaves tmIdentify, so later replies set the
    // gauge to 100.
    if (!reply.finished) {
        m_mode = tmReady;
        SetScreenCursor(Qt::WaitCursor);
        Host().QueueChildCommand(Handle(), reply.next, 0);
        return;
    }
    SetToolRow(ToolRow::Ready);
    ShowAccess();
    if (TransGrid->isVisible())
        TransGrid->setFocus();
    // Cleared here so one identification starts at most one script run, which covers every row
    // from 1.
    if (!std::exchange(m_runAfterIdentify, false))
        return;
    m_row = 1;
    m_mode = tmScript;
    if (CheckTargetStation(1, TransGrid->RowCount() - 1))
        SendNextRow();
    else
        StopScript(CaptionText(SharedTextId::NoTargetStation));
}

void TTransForm::BlankGrid()
{
    // Column 0, the row titles, is kept; command and status columns are emptied.
    for (int col = 1; col < TransGrid->ColCount(); ++col)
        TransGrid->FillColumn(col, QString());
}

void TTransForm::ShowAccess()
{
    if (m_steps.WriteAllowed())
        ShowStationInfo(Meld, Panel1, m_steps.ModelIndex, m_steps.StationName);
    else
        ShowAccessDenied(Meld, Panel1, m_steps.UserNumber, akWrite, m_steps.LocalStation, false);
}

void TTransForm::RowReply(QStringList lines)
{
    m_rowInFlight = false;
    // A leading empty line is dropped; a reply with no lines left counts as "OK".
    if (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    if (lines.isEmpty())
        lines += QStringLiteral("OK");
    Gauge1->setValue(100);
    bool denied = false;
    QString last;
    for (const QString &line : lines) {
        // Denial lines match in any letter case and are neither logged nor kept as last.
        if (line.toUpper().contains(QLatin1String("KEIN ZUGRIFF"))) {
            denied = true;
            continue;
        }
        // Lines starting with "<<" are not logged but still become last; the status cell shows
        // last when it starts with "<<", else "OK".
        if (!line.isEmpty() && !line.startsWith(QLatin1String("<<")))
            Memo1->appendPlainText(line);
        last = line;
    }
    if (denied) {
        // The run stops; a script does not go on.
        m_mode = tmReady;
        SetToolRow(ToolRow::Ready);
        ShowAccessDenied(Meld, Panel1, m_steps.UserNumber, akWrite, m_steps.LocalStation, true);
        BlankGrid();
        if (m_script == ScriptState::Running)
            m_script = ScriptState::Stopped;
        return;
    }
    // The operator may have deleted rows while the command was out.
    if (m_row < TransGrid->RowCount())
        TransGrid->SetCell(2, m_row, last.startsWith(QLatin1String("<<")) ? last : QStringLiteral("OK"));
    SetToolRow(ToolRow::Ready);
    ShowAccess();
    // RowCount - 1 is the last command row: with RowCount 5, the reply to row 4 ends the run.
    if (m_row >= TransGrid->RowCount() - 1) {
        RunEnded();
        return;
    }
    ++m_row;
    TransGrid->SetCurrentCell(1, m_row);
    // Step mode, including a run switched by BtnStopClick, ends after one row.
    if (m_mode == tmAll || m_mode == tmScript)
        SendNextRow();
    else
        RunEnded();
}

void TTransForm::WMStationTimeout()
{
    // True only the first time until the next "whoami" reply, so a series of timeouts shows one
    // message.
    if (!m_steps.Timeout(CaptionText(SharedTextId::TimeoutStationName)))
        return;
    SetToolRow(ToolRow::Timeout);
    ShowError(FormatText(CaptionText(SharedTextId::TimeoutStatus), {QTime::currentTime().toString()}));
}

void TTransForm::WMFocusPage(int index)
{
    // Page 0 is the grid and page 1 the log; the hidden script page gets no focus.
    if (index == 0 && TransGrid->isVisible())
        TransGrid->setFocus();
    else if (index == 1)
        Memo1->setFocus();
}

void TTransForm::Tabelleaktalisieren1Click()
{
    // Recomputes each row title from its command text, for example after rows were inserted or
    // deleted.
    for (int row = 1; row < TransGrid->RowCount(); ++row)
        TransGrid->SetCell(0, row, RowTitle(row, TransGrid->GetCell(1, row)));
}

void TTransForm::BtnPrintClick()
{
    PrintDocument(this, windowTitle(), [this](QPrinter &printer) { TransGrid->Print({}, 10, printer); });
}
