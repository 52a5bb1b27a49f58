/*
 * Implements the station window shared by the parameter windows. It has the station bar, a tab
 * widget whose last page is the memo, a tool bar whose buttons are enabled from one flag row per
 * state, and a popup menu with the grid commands and a "Senden an" submenu. All station traffic
 * goes through m_steps: FinishCreate queues the identification, SendQueueHead sends the head of
 * the step list, and WMStationReply moves on or finishes, switching the tool bar between Busy,
 * Ready, NoAccess and Timeout. Pages are added before FinishCreate, and window-specific behaviour
 * comes in through QueueWrites and the calls StationIdentified, LoadFinished, AccessRefused and
 * TargetChanged. Unsent grid changes are counted over all grids and asked about before a station
 * change, a load or a close.
 */
#include "StationForm.h"

#include "AbfrKonfi.h"
#include "ChildHost.h"
#include "ClientTexts.h"
#include "Clock.h"
#include "ImageList.h"
#include "IniFile.h"
#include "ParaGrid.h"
#include "PrintPath.h"
#include "StationIdent.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using namespace StationTextId;

// SetHelpTopic writes this property and eventFilter reads it for help-mode clicks.
constexpr const char *HelpTopicProperty = "HelpTopic";

// The images of the usual six buttons, by their texts.
int UsualImage(int textId)
{
    // Any other text gives -1, the same value a button passes when it names no image.
    switch (textId) {
    case Load: return 7;
    case Send: return 28;
    case Save: return 8;
    case Print: return 14;
    case Close: return 5;
    case Help: return 43;
    default: return -1;
    }
}

} // namespace

void SetNumberedRowTitles(ParaTable &grid, const QString &prefix, int rows)
{
    // The corner cell stays the first title. For example, prefix "P" and 3 rows give the corner,
    // "P1", "P2" and "P3".
    QStringList titles{grid.GetCell(0, 0)};
    for (int row = 1; row <= rows; ++row)
        titles << prefix + QString::number(row);
    grid.SetRowTitles(titles);
}

TStationForm::ToolRows TStationForm::UsualRows()
{
    ToolRows rows;
    // Each row has one flag per usual button, in the order Load, Send, Save, Print, Close, Help.
    // While busy only Close and Help work, and without write access Send is off.
    rows.busy = {0, 0, 0, 0, 1, 1};
    rows.ready = {1, 1, 1, 1, 1, 1};
    rows.noAccess = {1, 0, 1, 1, 1, 1};
    rows.timeout = {1, 0, 0, 0, 1, 1};   // what the station did not give is neither saved nor printed
    return rows;
}

void ApplyColumnCaptions(ParaTable &grid)
{
    // Column 0 holds the row titles; a column whose CaptionId is negative keeps its caption.
    for (int col = 1; col < grid.ColCount(); ++col) {
        const TParaTabStyle style = grid.Style(col);
        if (style.CaptionId >= 0)
            grid.SetColumnStyle(col, CaptionText(style.CaptionId), style);
    }
}

TStationForm::TStationForm(ChildHost &host, int captionId, int helpContext, bool sendPermission)
    : TChildForm(host), m_captionId(captionId),
      m_sendPermission(sendPermission), m_rows(UsualRows())
{
    setProperty(HelpContextProperty, helpContext);
    const StationBar bar = CreateStationBar();
    Panel1 = bar.panel, ComboBox1 = bar.selector, Meld = bar.status, Gauge1 = bar.gauge;
    PageControl1 = new QTabWidget;
    Memo1 = CreateStationMemo();
    // The memo is the only tab at first; AddPage inserts before the last tab, so the memo always
    // stays last.
    PageControl1->addTab(Memo1, QString());

    ToolBar2 = new QToolBar;
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // These are the six usual buttons in the order that NameUsualButtons and the UsualRows flags
    // expect.
    SetToolBar({{Load, [this] { BtnLoadClick(); }},
                {Send, [this] { BtnSendClick(); }},
                {Save, [this] { BtnSaveClick(); }},
                {Print, [this] { BtnPrintClick(); }},
                {Close, [this] { BtnCloseClick(); }},
                {Help, [this] { TBtn23Click(); }}},
               UsualRows());
    NameUsualButtons();

    PopupMenu1 = new QMenu(this);
    // The commands act on the grid the menu was opened on and fall back to the current page's
    // grid.
    Commands = new GridCommands(this, [this] { return PopupGrid(); });
    Commands->OnError = [this](const QString &text) { ShowError(text); };
    SendenAn1 = PopupMenu1->addMenu(QString());
    // The "Senden an" submenu is rebuilt from the selector's entries each time the menu opens.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { Guard([this] { PopupMenu1Popup(); }); });

    // activated is emitted only for a user's choice, so setCurrentIndex inside ComboBox1Change
    // does not re-enter it.
    connect(ComboBox1, &QComboBox::activated, this, [this] { Guard([this] { ComboBox1Change(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { Guard([this, index] { PageControl1Change(index); }); });

    setWidget(CreateStationBody(Panel1, PageControl1, ToolBar2));
}

TStationForm::~TStationForm() = default;

void TStationForm::AddPage(QWidget *page)
{
    // Inserting the first page can change the current index; blocking keeps PageControl1Change
    // from running while pages are still being built.
    const QSignalBlocker blocker(PageControl1);
    PageControl1->insertTab(PageControl1->count() - 1, page, QString());
    if (auto *grid = qobject_cast<TParaGrid *>(page))
        ShowRefusedEntries(grid);
}

void TStationForm::ShowRefusedEntries(TParaGrid *grid)
{
    connect(grid, &TParaGrid::OnError, this, [this](const QString &text) {
        Guard([&] { ShowError(FormatText(CaptionText(SharedTextId::InvalidEntry), {text})); });
    });
}

void TStationForm::AddGridPage(TParaGrid *grid)
{
    // Only the first grid page adds the commands. The submenu is taken out and put back so that it
    // comes after them.
    if (m_grids.empty()) {
        // The grid commands stand before "Senden an".
        PopupMenu1->removeAction(SendenAn1->menuAction());
        Commands->Attach(PopupMenu1, GridCommands::CellCopy, CellCopy, PopupHelpContext);
        Commands->Attach(PopupMenu1, GridCommands::CellPaste, CellPaste, PopupHelpContext);
        Commands->Attach(PopupMenu1, GridCommands::TableCopy, TableCopy, PopupHelpContext);
        Commands->Attach(PopupMenu1, GridCommands::RowCopy, RowCopy, PopupHelpContext);
        Commands->Attach(PopupMenu1, GridCommands::ColumnFill, ColumnFill, PopupHelpContext);
        Commands->Attach(PopupMenu1, GridCommands::Restore, Restore, PopupHelpContext);
        PopupMenu1->addAction(SendenAn1->menuAction());
    }
    AddPage(grid);
    m_grids.push_back(grid);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &pos) {
        // The grid stays remembered after the menu closes, and PopupGrid prefers it to the current
        // page.
        m_popupGrid = grid;
        PopupMenu1->exec(grid->viewport()->mapToGlobal(pos));
    });
    // Mouse presses on the cells go through eventFilter, which handles help mode.
    grid->viewport()->installEventFilter(this);
}

void TStationForm::AddPagePopup(QWidget *page)
{
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint &pos) { PopupMenu1->exec(page->mapToGlobal(pos)); });
}

void TStationForm::SetSinglePage(QWidget *page)
{
    AddPage(page);
    const QSignalBlocker blocker(PageControl1);
    // With the memo gone only one tab is left, and the tab bar hides itself.
    PageControl1->removeTab(PageControl1->indexOf(Memo1));
    PageControl1->setTabBarAutoHide(true);
}

void TStationForm::SetHelpTopic(QWidget *control, const QString &topic)
{
    control->setProperty(HelpTopicProperty, topic);
    control->installEventFilter(this);
}

void TStationForm::SetToolBar(const std::vector<ToolButton> &buttons, ToolRows rows)
{
    ToolBar2->clear();
    // The named button pointers are reset because the buttons they pointed at are removed; only
    // NameUsualButtons sets them again.
    TBtn13 = TBtn15 = TBtn17 = TBtn19 = TBtn21 = TBtn23 = nullptr;
    m_buttonTexts.clear();
    m_buttonImages.clear();
    for (const ToolButton &button : buttons) {
        AddToolButton(ToolBar2, button.click);
        m_buttonTexts.push_back(button.textId);
        // A button without its own image takes the usual image of its text, or none.
        m_buttonImages.push_back(button.image >= 0 ? button.image : UsualImage(button.textId));
    }
    // Flag i of each row belongs to button i of the new bar.
    m_rows = std::move(rows);
}

void TStationForm::NameUsualButtons()
{
    const QList<QAction *> buttons = ToolButtons();
    // This needs at least six buttons in tool bar order, as the constructor sets them.
    TBtn13 = buttons.at(0), TBtn15 = buttons.at(1), TBtn17 = buttons.at(2);
    TBtn19 = buttons.at(3), TBtn21 = buttons.at(4), TBtn23 = buttons.at(5);
}

QList<QAction *> TStationForm::ToolButtons() const
{
    QList<QAction *> buttons;
    for (QAction *action : ToolBar2->actions())
        if (!action->isSeparator())
            buttons += action;
    return buttons;
}

void TStationForm::FinishCreate()
{
    ApplyTexts();
    // Only grids already added are zeroed, so pages must be added before this call.
    for (TParaGrid *grid : m_grids)
        grid->ZeroAllAsDefaults();
    // The tool bar stays Busy until the identification steps reply.
    SetToolbarState(ToolbarState::Busy);
    m_steps.QueueIdentification();
}

void TStationForm::ApplyTexts()
{
    LangFormCaption(this, Meld, ComboBox1, m_captionId);
    {
        const QSignalBlocker blocker(PageControl1);
        // Page captions start at text m_captionId + 1. Signals are blocked so relabelling cannot
        // start PageControl1Change.
        LangPageControl(PageControl1, PageControl1->widget(0), m_captionId + 1, PageControl1->count());
    }
    Commands->ApplyTexts();
    LangMenuItem(SendenAn1->menuAction(), true, ImageListIcon(28), SendTo, PopupHelpContext);
    const QList<QAction *> buttons = ToolButtons();
    for (int i = 0; i < buttons.size(); ++i)
        LangToolButton(buttons.at(i), m_buttonTexts.at(size_t(i)), ImageListIcon(m_buttonImages.at(size_t(i))), true,
                       buttons.at(i)->isEnabled());
    for (TParaGrid *grid : m_grids)
        ApplyColumnCaptions(*grid);
    ApplyWindowTexts();
}

bool TStationForm::event(QEvent *event)
{
    const bool handled = TChildForm::event(event);
    // The window is grown after the base handler, so shown or relaid contents fit; expandedTo
    // never shrinks it.
    if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
        GrowToContents();
    return handled;
}

void TStationForm::GrowToContents()
{
    // A maximized, minimized or shaded window keeps its size.
    if (isMaximized() || isMinimized() || isShaded())
        return;
    const QSize need = size().expandedTo(minimumSizeHint());
    if (need != size())
        resize(need);
}

void TStationForm::SaveState(int number) const
{
    if (IniFile *settings = Host().Settings())
        SaveWindowSection(*settings, Kind(), number, this, m_steps.TargetStation);
}

void TStationForm::RestoreState(int number)
{
    const IniFile *settings = Host().Settings();
    if (settings == nullptr)
        return;
    // A nonempty POSI entry means a saved size was restored, and GrowToGrids then leaves the width
    // alone.
    m_sizeRestored = !settings->ReadString(WindowRestoreSection(*settings, Kind(), number), QStringLiteral("POSI"),
                                           QString()).isEmpty();
    m_steps.TargetStation = RestoreWindowSection(*settings, Kind(), number, this);
}

void TStationForm::GrowToGrids()
{
    // A window opened at its own size shows every column of its grids, as far as the desktop
    // lets it; a grid on a hidden page has the room of the page shown.
    if (m_sizeRestored || isMaximized() || isMinimized() || isShaded() || PageControl1->currentWidget() == nullptr)
        return;
    int extra = 0;
    for (const TParaGrid *grid : m_grids) {
        const int room = grid->isVisible() ? grid->width() : PageControl1->currentWidget()->width();
        // extra is the largest shortfall of any grid. For example, a hint of 900 with a room of
        // 700 gives 200, so an 800-wide window grows to 1000, capped at the area width minus x.
        extra = std::max(extra, grid->sizeHint().width() - room);
    }
    int width = this->width() + extra;
    if (const QMdiArea *area = mdiArea())
        width = std::min(width, area->viewport()->width() - x());
    if (width > this->width())
        resize(width, height());
}

const std::vector<uint8_t> &TStationForm::Row(ToolbarState state) const
{
    // Any state other than the three named ones uses the timeout row.
    return state == ToolbarState::Busy       ? m_rows.busy
         : state == ToolbarState::Ready    ? m_rows.ready
         : state == ToolbarState::NoAccess ? m_rows.noAccess
                                           : m_rows.timeout;
}

void TStationForm::SetToolbarState(ToolbarState state)
{
    const std::vector<uint8_t> &flags = Row(state);
    // The mask is 0 only when the second button writes and the window lacks send permission;
    // otherwise it is 1.
    const uint8_t mask = m_rows.secondWrites ? uint8_t(m_sendPermission ? 1 : 0) : uint8_t(1);
    SetToolButtons(ToolBar2, flags, Gauge1, state == ToolbarState::Busy ? Qt::WaitCursor : Qt::ArrowCursor, mask);
    // The state is kept so UpdatePageButtons can reuse the same flag row after a page change.
    m_state = state;
    UpdatePageButtons();
}

bool TStationForm::ButtonAllowed(int button, const QWidget *page) const
{
    // While the usual buttons are named, Load (0) and Save (2) are allowed only on a page that has
    // a file dialog text.
    if (TBtn13 != nullptr && (button == 0 || button == 2))
        return FileDialogTextId(page) != 0;
    return true;
}

void TStationForm::UpdatePageButtons()
{
    const std::vector<uint8_t> &row = Row(m_state);
    const QList<QAction *> buttons = ToolButtons();
    const QWidget *page = PageControl1->currentWidget();
    // The loop stops at the shorter of the buttons and the flag row.
    for (int i = 0; i < buttons.size() && i < int(row.size()); ++i) {
        // The second button writes: it follows the send permission (SetToolButtons' mask).
        const bool masked = i == 1 && m_rows.secondWrites && !m_sendPermission;
        buttons.at(i)->setEnabled(row.at(size_t(i)) != 0 && !masked && ButtonAllowed(i, page));
    }
}

void TStationForm::SendQueueHead()
{
    // With an empty step list nothing is sent and the tool bar state stays as it is.
    if (m_steps.StepList.isEmpty())
        return;
    SetToolbarState(ToolbarState::Busy);
    BeginAction();
    // Tag 0 routes the reply through StationReply to WMStationReply.
    Host().QueueChildCommand(Handle(), m_steps.StartSending(), 0);
}

void TStationForm::ZeroAll()
{
    for (TParaGrid *grid : m_grids)
        grid->ZeroAllAsDefaults();
}

void TStationForm::Identified()
{
    ComboBox1->clear();
    ComboBox1->addItems(m_steps.Stations);
    // The selection is set from TargetStation, among the stations the identification reported.
    ComboBox1->setCurrentIndex(StationListIndex(m_steps.Stations, m_steps.TargetStation));
    ZeroAll();
    for (TParaGrid *grid : m_grids)
        grid->Title = PrintTitle();
    StationIdentified();
}

void TStationForm::WMStationReply(const QStringList &lines)
{
    StationSteps &s = m_steps;
    const StepReply reply = s.HandleReply(lines);
    // A reply with no step behind it only shows an error; the step list stays as it is.
    if (reply.withoutStep) {
        ShowError(WithoutStepText(lines));
        return;
    }
    // A reply the steps gave up on is handled like a timeout.
    if (reply.givenUp) {
        WMStationTimeout();
        return;
    }
    Gauge1->setValue(reply.gauge);
    if (reply.selectorCleared)
        ComboBox1->clear();
    for (const QString &message : reply.messages)
        ShowError(message);
    if (reply.modelRead)
        ShowStationStatus();
    if (reply.identified)
        Identified();
    // On a refusal the grids are zeroed, so stale values are not shown for a station that refused
    // access.
    if (reply.refused) {
        SetToolbarState(ToolbarState::NoAccess);
        ShowDenied();
        ZeroAll();
        AccessRefused();
    } else if (reply.finished) {
        if (!m_grids.empty() && m_grids.front()->isVisible())
            m_grids.front()->setFocus();
        if (reply.writeAllowed) {
            SetToolbarState(ToolbarState::Ready);
            ShowStationStatus();
        } else {
            SetToolbarState(ToolbarState::NoAccess);
            // The denial is shown only if no other error is already shown.
            if (!ErrorShown())
                ShowAccessDenied(Meld, Panel1, s.UserNumber, akWrite, s.LocalStation, false);
        }
        // GrowToGrids runs only after the first finished load, never after later ones.
        if (!m_loadedOnce)
            GrowToGrids();
        m_loadedOnce = true;
        LoadFinished(reply.writeAllowed);
    } else {
        // Otherwise the next command follows with tag 0, so its reply comes back here.
        Host().QueueChildCommand(Handle(), reply.next, 0);
    }
}

QString TStationForm::WithoutStepText(const QStringList &) const
{
    return CaptionText(SharedTextId::ReplyWithoutStep);
}

void TStationForm::WMStationTimeout()
{
    // When Timeout returns false, the tool bar and the messages stay as they are.
    if (!m_steps.Timeout(CaptionText(SharedTextId::TimeoutStationName)))
        return;
    SetToolbarState(ToolbarState::Timeout);
    ShowError(FormatText(CaptionText(SharedTextId::TimeoutStatus), {QTime::currentTime().toString()}));
}

void TStationForm::WMFocusPage(int index)
{
    programClock().pause(200);
    QWidget *page = PageControl1->widget(index);
    // A grid is fitted and focused only while it is visible.
    if (auto *grid = qobject_cast<TParaGrid *>(page); grid != nullptr && grid->isVisible()) {
        grid->FitColumnWidths();
        grid->setFocus();
    } else if (page == Memo1) {
        Memo1->setFocus();
    }
}

bool TStationForm::eventFilter(QObject *watched, QEvent *event)
{
    // Help mode: a click on a parameter column asks the station for its help text.
    if (event->type() != QEvent::MouseButtonPress || ScreenCursor() != Qt::WhatsThisCursor)
        return TChildForm::eventFilter(watched, event);
    // A control with its own help topic wins, and its click is consumed.
    if (const QString topic = watched->property(HelpTopicProperty).toString(); !topic.isEmpty()) {
        Guard([&] { Host().RequestHelpText(topic); });
        return true;
    }
    for (const TParaGrid *grid : m_grids) {
        if (grid->viewport() != watched)
            continue;
        // Column 0 holds the row titles and has no topic; a press on a grid is consumed even when
        // no help text is asked for.
        const int col = grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).column();
        if (col > 0) {
            const QString topic = HelpTopic(grid, col);
            if (!topic.isEmpty())
                Guard([&] { Host().RequestHelpText(topic); });
        }
        return true;
    }
    return TChildForm::eventFilter(watched, event);
}

QString TStationForm::HelpTopic(const TParaGrid *grid, int col) const
{
    const StepBinding *binding = m_steps.BindingOf(grid, col);
    if (binding == nullptr)
        return QString();
    // A binding's own help topic wins over its keyword name.
    return binding->HelpTopic.isEmpty() ? KeywordName(binding->Keyword) : binding->HelpTopic;
}

QString TStationForm::GridFileHeader(const TParaGrid *grid) const
{
    QString header = HeaderLead(grid);
    for (int col = 1; col < grid->ColCount(); ++col) {
        const StepBinding *binding = m_steps.BindingOf(grid, col);
        // The header is the lead and then one tab-separated field per column. A grid with 3
        // columns gives the lead plus 2 fields, each a keyword name or, without a binding, the
        // column caption.
        header += QLatin1Char('\t') + (binding != nullptr ? KeywordName(binding->Keyword) : grid->GetCell(col, 0));
    }
    return header;
}

int TStationForm::CountChanges() const
{
    int count = 0;
    for (TParaGrid *grid : m_grids)
        count += grid->CountChanged();
    return count;
}

bool TStationForm::AskUnsentChanges()
{
    const int count = CountChanges();
    // Without changes the dialog is not shown and the caller may go on.
    if (count < 1)
        return true;
    if (m_konfiDialog == nullptr)
        m_konfiDialog = new TAbfrDlgKonfi(this);
    m_konfiDialog->ApplyLanguageTexts();
    m_konfiDialog->Setup(m_steps.ModelIndex, count);
    m_konfiDialog->setWindowTitle(windowTitle());
    // Only Discard lets the caller go on; every other result keeps the edits.
    return m_konfiDialog->exec() == TAbfrDlgKonfi::Discard;
}

bool TStationForm::MayClose()
{
    return AskUnsentChanges();
}

void TStationForm::QueueWriteCommands(bool allValues)
{
    // The memo and the step list are rebuilt together; only records containing '=' appear in the
    // memo.
    m_steps.StepList.Clear();
    Memo1->clear();
    Memo1->appendPlainText(CaptionText(SharedTextId::CommandsHeading));
    QueueWrites(allValues);
    for (const CommandRecord &record : m_steps.StepList)
        if (record.Text.contains(QLatin1Char('=')))
            Memo1->appendPlainText(WriteMemoLine(record));
}

void TStationForm::ComboBox1Change()
{
    StationSteps &s = m_steps;
    const uint8_t station = TextToStation(ComboBox1->currentText());
    const StationSteps::Change change = s.StationChange(station, ComboBox1->count());
    // A requeued change only tells the window and returns; SendQueueHead runs only after the
    // question.
    if (change == StationSteps::Change::Requeued)
        TargetChanged();
    if (change != StationSteps::Change::Ask)
        return;
    if (AskUnsentChanges()) {
        s.ChangeTarget(station);
        ZeroAll();
        TargetChanged();
    } else {
        // When the user keeps the edits, the selector shows the old target again.
        ComboBox1->setCurrentIndex(StationListIndex(s.Stations, s.TargetStation));
    }
    SendQueueHead();
}

void TStationForm::ShowPage(int index)
{
    // Choosing the current index would not emit currentChanged, so the handler is called directly.
    if (PageControl1->currentIndex() == index)
        PageControl1Change(index);
    else
        PageControl1->setCurrentIndex(index);
}

void TStationForm::PageControl1Change(int index)
{
    if (PageControl1->widget(index) == Memo1) {
        if (CountChanges() > 0) {
            QueueWriteCommands(false);
            // The memo shows what a send would write, and clearing the step list afterwards keeps
            // those commands from being sent.
            m_steps.StepList.Clear();   // the memo only shows what a send would write
        } else {
            Memo1->setPlainText(CaptionText(SharedTextId::NoChanges));
        }
    }
    UpdatePageButtons();
    FocusPageLater(index);
}

TParaGrid *TStationForm::ActiveGrid() const
{
    return qobject_cast<TParaGrid *>(PageControl1->currentWidget());
}

TParaGrid *TStationForm::PopupGrid() const
{
    return m_popupGrid != nullptr ? m_popupGrid : ActiveGrid();
}

QString ChooseStationFile(QWidget *parent, int textId, bool save)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        LangSaveDialog(&dialog, textId);
    else
        LangOpenDialog(&dialog, textId);
    // A rejected dialog or an empty selection gives an empty string, which the callers treat as no
    // file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TStationForm::BtnLoadClick()
{
    // Cancel in the unsent-changes query keeps the edits: nothing is loaded.
    if (!AskUnsentChanges())
        return;
    QWidget *page = PageControl1->currentWidget();
    const int textId = FileDialogTextId(page);
    // A page without a file dialog text has no file to load.
    if (textId == 0)
        return;
    const QString file = ChooseFile(textId, false);
    if (file.isEmpty())
        return;
    BeginAction();
    LoadPageFile(page, file);
}

void TStationForm::LoadPageFile(QWidget *page, const QString &file)
{
    if (auto *grid = qobject_cast<TParaGrid *>(page))
        grid->LoadFromFile(file, ModelNameText(m_steps.ModelIndex), GridFileHeader(grid));
}

void TStationForm::BtnSaveClick()
{
    QWidget *page = PageControl1->currentWidget();
    const int textId = FileDialogTextId(page);
    if (textId == 0)
        return;
    const QString file = ChooseFile(textId, true);
    if (!file.isEmpty())
        SavePageFile(page, file);
}

void TStationForm::SavePageFile(QWidget *page, const QString &file)
{
    if (auto *grid = qobject_cast<TParaGrid *>(page))
        grid->SaveToFile(file, GridFileHeader(grid));
}

bool TStationForm::CommitEdits()
{
    bool accepted = true;
    // CommitEdit is called before the &&, so every grid commits even after one refuses.
    for (TParaGrid *grid : m_grids)
        accepted = grid->CommitEdit() && accepted;
    return accepted;
}

void TStationForm::BtnSendClick()
{
    if (!CommitEdits())
        return;
    if (CountChanges() < 1) {
        ShowError(CaptionText(SharedTextId::NothingToSend));
        return;
    }
    // Here allValues is false; SendToStation passes true.
    QueueWriteCommands(false);
    SendQueueHead();
}

void TStationForm::BtnPrintClick()
{
    QWidget *page = PageControl1->currentWidget();
    PrintDocument(this, windowTitle(), [this, page](QPrinter &printer) { PrintPage(page, printer); });
}

void TStationForm::PrintPage(QWidget *page, QPrinter &printer)
{
    // Pages that are neither a grid nor the memo print nothing.
    if (auto *grid = qobject_cast<TParaGrid *>(page))
        grid->Print({}, PrintFontSize(), printer);
    else if (page == Memo1)
        PrintLines(Memo1->toPlainText().split(QLatin1Char('\n')),
                   windowTitle() + QStringLiteral(" - ") + PageControl1->tabText(PageControl1->currentIndex()),
                   Memo1->font(), printer, CaptionText(SharedTextId::PrintPage));
}

void TStationForm::PopupMenu1Popup()
{
    SendenAn1->clear();
    for (int i = 0; i < ComboBox1->count(); ++i) {
        const QString caption = ComboBox1->itemText(i);
        const uint8_t station = TextToStation(caption);
        // '&' is doubled so it is shown as written and not taken as a shortcut marker.
        auto *action = new QAction(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")), SendenAn1);
        action->setData(station);
        connect(action, &QAction::triggered, this,
                [this, station, caption] { Guard([&] { SendToStation(station, caption); }); });
        const QList<QAction *> present = SendenAn1->actions();
        // Each entry goes before the first one present, so stations A, B, C appear as C, B, A.
        SendenAn1->insertAction(present.isEmpty() ? nullptr : present.constFirst(), action);
    }
}

void TStationForm::SendToStation(uint8_t station, const QString &caption)
{
    // An entry still open is checked first; one that is refused is not sent.
    if (!CommitEdits())
        return;
    // The station refuses writes without the right as well; the window does not try.
    if (!m_steps.WriteAllowedTo(station)) {
        ShowAccessDenied(Meld, Panel1, m_steps.UserNumber, akWrite, SameStation(station, m_steps.AttachedStation),
                         true);
        return;
    }
    const QString question = FormatText(CaptionText(SharedTextId::ConfirmSendAll), {caption});
    if (QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    QueueWriteCommands(true);
    // The chosen station stays the target after the send.
    m_steps.TargetStation = station;
    SendQueueHead();
}
