/*
 * Runs a station window's exchange with its station. StationSteps holds the queue of command
 * records, each a step number and text, plus the access level, user, model and station numbers
 * taken from replies. TStationForm is the MDI window around it, with station selector, status
 * line, progress bar, grid pages, command memo, toolbar and grid popup. A load or send fills the
 * queue, and SendQueueHead hands the head to the main window. Each reply comes back as a child
 * message; HandleReply consumes the head and reports what to update, and the window sends the next
 * head until the queue empties or a refusal clears it.
 */
#include "StationForm.h"

#include "AbfrCopy.h"
#include "AbfrKonfi.h"
#include "ChildMessage.h"
#include "ClientMessages.h"
#include "ClientTexts.h"
#include "Clock.h"
#include "IniFile.h"
#include "MdiFrame.h"
#include "ParaGrid.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

// Help context given to every popup menu item.
constexpr int PopupHelpContext = 500;

// The settings file of the main window, for the window section; none once it has closed.
IniFile *MainSettings()
{
    TMainForm *main = MainForm();
    return main != nullptr ? main->Settings() : nullptr;
}

// The file the operator picks in a file dialog with the window's texts; empty when cancelled.
QString ChooseFile(QWidget *parent, int textId, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave)
        LangSaveDialog(&dialog, textId);
    else
        LangOpenDialog(&dialog, textId);
    // Cancel and a dialog closed without a selection both give an empty name, which every caller
    // treats as nothing to do.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool IsMessageLine(const QString &line)
{
    // Lines holding "<<" are messages for the operator. HandleReply tests this before refusal, so
    // a line with both is only shown.
    return line.contains(QLatin1String("<<"));
}

bool IsRefusal(const QString &line)
{
    // Case-insensitive: a line containing ZUGRIFF in any case marks the whole reply as refused.
    return line.toUpper().contains(QLatin1String("ZUGRIFF"));
}

} // namespace

// StationSteps

StationSteps::StationSteps(QStringList keywords, int identStep)
    : m_keywords(std::move(keywords)), m_identStep(identStep)
{
}

QString StationSteps::Keyword(int step) const
{
    // Steps outside the table give an empty keyword.
    return step >= 0 && step < m_keywords.size() ? m_keywords.at(step) : QString();
}

void StationSteps::QueueQueries(int first, int last)
{
    // first is raised to 0 and last is cut to the table, so QueueQueries(-3, 99) on a five-keyword
    // table queues steps 0 to 4.
    for (int step = std::max(first, 0); step <= last && step < m_keywords.size(); ++step) {
        CommandRecord record;
        record.Step = step;
        record.Text = m_keywords.at(step);
        StepList.Add(record);
    }
    // StepTotal counts the whole queue, including records queued before this call.
    StepTotal = StepList.Count();
}

void StationSteps::QueueCommandText(const QString &text, int step)
{
    CommandRecord record;
    record.Step = step;
    // Each tab-separated piece becomes its own record of the same step, and empty pieces are
    // skipped. "a=1\t\tb=2" gives two writes, followed by the step's keyword as its read-back.
    for (const QString &piece : text.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        record.Text = piece;
        StepList.Add(record);
    }
    record.Text = Keyword(step);
    StepList.Add(record);
}

QString StationSteps::IdentificationQuery(const QString &keyword) const
{
    return StationQuery(keyword, TargetStation);
}

QString StationSteps::HeadCommand() const
{
    if (StepList.isEmpty())
        return QString();
    const CommandRecord &head = StepList.at(0);
    // The identification step goes out as a query and any other step as a command, both addressed
    // to TargetStation at the moment of sending.
    return head.Step == m_identStep ? IdentificationQuery(head.Text) : StationCommand(head.Text, TargetStation);
}

QString StationSteps::StartSending()
{
    // Restarts the progress count at the batch now queued.
    StepTotal = StepList.Count();
    return HeadCommand();
}

int StationSteps::Gauge() const
{
    if (StepTotal <= 0)
        return 0;
    // Example: StepTotal 4, two records left and RemainingBias 0 give (4 - 2) / 4 * 100 = 50. A
    // bias that pushes remaining above StepTotal is clamped to 0.
    const double remaining = StepList.Count() + RemainingBias;
    return std::clamp(int(std::nearbyint((StepTotal - remaining) / StepTotal * 100.0)), 0, 100);
}

void StationSteps::HandleWhoAmI(const QString &line)
{
    // Each who-am-I line overwrites all three values, so the last line stands. The level is kept
    // within 0 to 5 and the user within 0 to 255.
    AccessLevel = uint8_t(std::clamp(AccessLevelOf(line), 0, 5));
    UserNumber = uint8_t(std::clamp(UserNumberOf(line), 0, 255));
    AttachedStation = TextToStation(line);
}

void StationSteps::HandleIdentLine(int index, const QString &line, StepReply &reply)
{
    switch (index) {
    case 1:
        AttachedStation = TextToStation(line);
        break;
    case 2:
        ModelIndex = ModelIndexOf(line);
        ModelClass = ModelClassOf(ModelIndex);
        StationName = StationNameField(line);
        reply.modelRead = true;
        break;
    case 3:
        ShownStation = TargetStation = TextToStation(line);
        break;
    default:
        Stations += line;
        break;
    }
}

StepReply StationSteps::HandleReply(QStringList lines)
{
    StepReply reply;
    // Only one leading empty line is dropped.
    if (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    if (StepList.isEmpty()) {
        // A reply while nothing is queued is reported and changes nothing.
        reply.withoutStep = true;
        return reply;
    }
    const int step = StepList.at(0).Step;
    // Taken before the head is removed, so RemainingBias decides whether the current step counts
    // as done.
    reply.gauge = Gauge();
    if (step == WhoAmIStep) {
        // A who-am-I reply clears the station list and the timeout flag before its lines are read.
        reply.selectorCleared = true;
        Stations.clear();
        AccessLevel = 5;   // a reply without a proper line grants nothing
        TimedOut = false;
    }
    bool stationLine = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (IsMessageLine(line)) {
            reply.messages += line;
        } else if (IsRefusal(line)) {
            reply.refused = true;
        } else if (step == WhoAmIStep) {
            HandleWhoAmI(line);
        } else if (step == m_identStep) {
            HandleIdentLine(i + 1, line, reply);
            // Set only when the third line is read as an identification line and names a nonzero
            // station. A message or refusal in that place leaves it false.
            stationLine = stationLine || (i == 2 && ShownStation != 0);
        } else {
            reply.values.emplace_back(step, line);
        }
    }
    if (step == m_identStep && !reply.refused) {
        // The access decision ends every identification reply, whatever its lines; one that
        // names no station grants nothing.
        reply.identified = stationLine;
        // Local means the target is the station the PC is attached to; the read check and
        // WriteAllowed both depend on it.
        LocalStation = SameStation(TargetStation, AttachedStation);
        reply.refused = !stationLine || !AccessAllowed(akRead, AccessLevel, LocalStation);
    }
    if (reply.refused) {
        // A refusal drops the rest of the queue, so no further command is sent.
        StepList.Clear();
        return reply;
    }
    StepList.Delete(0);
    if (StepList.isEmpty()) {
        reply.finished = true;
        // Write rights are worked out only when the last step ends.
        reply.writeAllowed = WriteAllowed();
    } else {
        reply.next = HeadCommand();
    }
    return reply;
}

StationSteps::Change StationSteps::StationChange(uint8_t station, int listCount)
{
    // Re-selecting the shown station does nothing, unless the list has at most one entry; then it
    // reloads.
    if (station == ShownStation && listCount > 1)
        return Change::None;
    if (!TimedOut && !StepList.isEmpty()) {
        // A load is running: the reply to the head in flight continues with the new station.
        while (StepList.Count() > 1)
            StepList.Delete(1);
        TargetStation = station;
        QueueIdentification();
        // The caller sends nothing: the reply to the head moves on to the new identification.
        return Change::Requeued;
    }
    // Ask means nothing is running or the station timed out, so the window must decide whether
    // unsent edits may be dropped.
    return Change::Ask;
}

void StationSteps::ChangeTarget(uint8_t station)
{
    TargetStation = station;
    QueueIdentification();
}

bool StationSteps::Timeout(const QString &placeholderName)
{
    // Only the first timeout acts; the flag is cleared by the next who-am-I reply.
    if (TimedOut)
        return false;
    TimedOut = true;
    // The placeholder name is cut to 8 characters.
    StationName = placeholderName.left(8);
    return true;
}

bool StationSteps::WriteAllowed() const
{
    // Which right applies depends on whether the target is the attached station.
    return LocalStation ? CanWriteLocal(AccessLevel) : CanWriteRemote(AccessLevel);
}

bool StationSteps::WriteAllowedTo(uint8_t station) const
{
    // Checks a chosen station rather than the shown one, for the Send to menu.
    return AccessAllowed(akWrite, AccessLevel, SameStation(station, AttachedStation));
}

// TStationForm

namespace {

// No exception leaves a handler: it ends on the status line.
void Guarded(QLabel *meld, const std::function<void()> &handler)
{
    // Only std::exception is caught, and its text goes to the status line.
    try {
        handler();
    } catch (const std::exception &e) {
        meld->setText(QString::fromLocal8Bit(e.what()));
    }
}

QAction *OnClick(TStationForm *form, QAction *action, void (TStationForm::*click)())
{
    // Each action runs its member through Guarded, so a thrown error shows in Meld instead of
    // leaving the slot.
    QObject::connect(action, &QAction::triggered, form,
                     [form, click] { Guarded(form->Meld, [form, click] { (form->*click)(); }); });
    return action;
}

} // namespace

TStationForm::TStationForm(StationSteps *steps, int captionId, int helpContext, bool sendPermission)
    : m_steps(steps), m_captionId(captionId), m_sendPermission(sendPermission)
{
    // The window is deleted when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty(HelpContextProperty, helpContext);
    auto *body = new QWidget;

    Panel1 = new QWidget;
    Panel1->setAutoFillBackground(true);
    ComboBox1 = new QComboBox;
    ComboBox1->setMinimumContentsLength(20);
    Meld = new QLabel;
    Meld->setTextFormat(Qt::PlainText);
    Gauge1 = new QProgressBar;
    Gauge1->setFixedWidth(150);
    Gauge1->setRange(0, 100);
    auto *top = new QHBoxLayout(Panel1);
    top->addWidget(ComboBox1);
    top->addWidget(Meld, 1);
    top->addWidget(Gauge1);

    PageControl1 = new QTabWidget;
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    Memo1->setFont(courier);
    // The memo is the only tab at first. AddGridPage inserts grids before it, so it always stays
    // last.
    PageControl1->addTab(Memo1, QString());

    ToolBar2 = new QToolBar;
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Separators go between buttons, with none before the first.
    auto button = [this](void (TStationForm::*click)()) {
        if (!ToolBar2->actions().isEmpty())
            ToolBar2->addSeparator();
        return OnClick(this, ToolBar2->addAction(QString()), click);
    };
    TBtn13 = button(&TStationForm::BtnLoadClick);
    TBtn15 = button(&TStationForm::BtnSendClick);
    TBtn17 = button(&TStationForm::BtnSaveClick);
    TBtn19 = button(&TStationForm::BtnPrintClick);
    TBtn21 = button(&TStationForm::BtnCloseClick);
    TBtn23 = button(&TStationForm::TBtn23Click);

    PopupMenu1 = new QMenu(this);
    auto item = [this](void (TStationForm::*click)()) { return OnClick(this, PopupMenu1->addAction(QString()), click); };
    Zellekopieren1 = item(&TStationForm::Zellekopieren1Click);
    Zelleeinfgen1 = item(&TStationForm::Zelleeinfgen1Click);
    Tabellekopiern1 = item(&TStationForm::Tabellekopiern1Click);
    Zeilekopieren1 = item(&TStationForm::Zeilekopieren1Click);
    Spaltefllen1 = item(&TStationForm::Spaltefllen1Click);
    Wiederherstellen1 = item(&TStationForm::Wiederherstellen1Click);
    // The Send to submenu is refilled each time the popup opens.
    SendenAn1 = PopupMenu1->addMenu(QString());
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { Guarded(Meld, [this] { PopupMenu1Popup(); }); });

    connect(ComboBox1, &QComboBox::activated, this, [this] { Guarded(Meld, [this] { ComboBox1Change(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { Guarded(Meld, [this, index] { PageControl1Change(index); }); });

    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(ToolBar2);
    setWidget(body);
}

TStationForm::~TStationForm() = default;

int32_t TStationForm::Handle() const
{
    return WindowRegistry::instance().idOf(this);
}

void TStationForm::AddGridPage(TParaGrid *grid)
{
    // Blocks currentChanged during the insert, so PageControl1Change does not run for the new tab.
    const QSignalBlocker blocker(PageControl1);
    PageControl1->insertTab(PageControl1->count() - 1, grid, QString());
    m_grids.push_back(grid);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &pos) {
        // The popup acts on the grid that was right-clicked.
        m_popupGrid = grid;
        PopupMenu1->exec(grid->viewport()->mapToGlobal(pos));
    });
    // Lets eventFilter see mouse presses on the grid for help mode.
    grid->viewport()->installEventFilter(this);
}

void TStationForm::FinishCreate()
{
    ApplyTexts();
    SetToolbarState(ToolbarState::Busy);
    // Only queues the identification; nothing is sent here.
    m_steps->QueueIdentification();
}

void TStationForm::ApplyTexts()
{
    LangFormCaption(this, Meld, ComboBox1, m_captionId);
    {
        const QSignalBlocker blocker(PageControl1);
        // Page texts continue from the caption id, starting at caption + 1.
        LangPageControl(PageControl1, PageControl1->widget(0), m_captionId + 1, PageControl1->count());
    }
    struct ItemText { QAction *item; int text; };
    const ItemText items[] = {{Zellekopieren1, 209}, {Zelleeinfgen1, 210}, {Tabellekopiern1, 204},
                              {Zeilekopieren1, 201}, {Spaltefllen1, 202}, {Wiederherstellen1, 203},
                              {SendenAn1->menuAction(), 213}};
    for (const ItemText &i : items)
        LangMenuItem(i.item, true, QIcon(), i.text, PopupHelpContext);
    struct ButtonText { QAction *button; int text; bool enabled; };
    const ButtonText buttons[] = {{TBtn13, 102, false}, {TBtn15, 103, false}, {TBtn17, 104, false},
                                  {TBtn19, 105, false}, {TBtn21, 106, true},  {TBtn23, 107, true}};
    // Only TBtn21 and TBtn23 start enabled; the rest wait until SetToolbarState enables them.
    for (const ButtonText &b : buttons)
        LangToolButton(b.button, b.text, QIcon(), true, b.enabled);
}

void TStationForm::SaveState(int number) const
{
    if (IniFile *settings = MainSettings())
        SaveWindowSection(*settings, Kind(), number, this, m_steps->TargetStation);
}

void TStationForm::RestoreState(int number)
{
    if (const IniFile *settings = MainSettings())
        m_steps->TargetStation = RestoreWindowSection(*settings, Kind(), number, this);
}

void TStationForm::SetToolbarState(ToolbarState state)
{
    static constexpr std::array<uint8_t, 6> Busy = {0, 0, 0, 0, 1, 1};
    static constexpr std::array<uint8_t, 6> Ready = {1, 1, 1, 1, 1, 1};
    static constexpr std::array<uint8_t, 6> NoAccess = {1, 0, 1, 1, 1, 1};
    // NoAccess differs from Ready only in its second flag. Busy sets only the last two flags and
    // shows the wait cursor.
    const auto &flags = state == ToolbarState::Busy ? Busy : state == ToolbarState::Ready ? Ready : NoAccess;
    SetToolButtons(ToolBar2, flags, Gauge1, state == ToolbarState::Busy ? Qt::WaitCursor : Qt::ArrowCursor,
                   m_sendPermission ? 1 : 0);
}

void TStationForm::ShowError(const QString &text)
{
    // The message box must not run inside the main window's reply reading.
    QTimer::singleShot(0, this, [this, text] { ShowStatus(Meld, Panel1, text, 1); });
}

void TStationForm::ShowDenied()
{
    ShowAccessDenied(Meld, Panel1, m_steps->UserNumber, akWrite, m_steps->LocalStation, true);
}

void TStationForm::SendQueueHead()
{
    StationSteps &s = *m_steps;
    // With nothing queued, nothing is sent and the toolbar is left as it is.
    if (s.StepList.isEmpty())
        return;
    SetToolbarState(ToolbarState::Busy);
    ShowStationInfo(Meld, Panel1, s.ModelIndex, s.StationName);
    // Resets the progress total to this batch before the head goes out.
    const QString command = s.StartSending();
    if (TMainForm *main = MainForm())
        main->QueueChildCommand(Handle(), command, 0);
}

void TStationForm::ZeroAll()
{
    for (TParaGrid *grid : m_grids)
        grid->ZeroAll();
}

void TStationForm::Identified()
{
    const StationSteps &s = *m_steps;
    ComboBox1->clear();
    ComboBox1->addItems(s.Stations);
    ComboBox1->setCurrentIndex(StationListIndex(s.Stations, s.TargetStation));
    // Values of the former station are cleared before the new station's are read.
    ZeroAll();
    for (TParaGrid *grid : m_grids)
        grid->Title = PrintTitleText(windowTitle(), ComboBox1->currentText(), s.ModelIndex);
}

void TStationForm::WMStationReply(const QStringList &lines)
{
    StationSteps &s = *m_steps;
    const StepReply reply = s.HandleReply(lines);
    // With no step queued, the reply is shown as an error and otherwise ignored.
    if (reply.withoutStep) {
        ShowError(CaptionText(SharedTextId::ReplyWithoutStep));
        return;
    }
    Gauge1->setValue(reply.gauge);
    if (reply.selectorCleared)
        ComboBox1->clear();
    // Each message is shown as its own deferred status.
    for (const QString &message : reply.messages)
        ShowError(message);
    // The model is handled before Identified, so ModelRead has set up the grids before they are
    // zeroed and filled.
    if (reply.modelRead) {
        ModelRead();
        ShowStationInfo(Meld, Panel1, s.ModelIndex, s.StationName);
    }
    if (reply.identified)
        Identified();
    for (const auto &[step, line] : reply.values)
        ParameterLine(step, line);
    if (reply.refused) {
        // On refusal: no-access toolbar, a denial message, and all grids zeroed.
        SetToolbarState(ToolbarState::NoAccess);
        ShowDenied();
        ZeroAll();
    } else if (reply.finished) {
        // Focus goes to the first grid only when it is on screen.
        if (!m_grids.empty() && m_grids.front()->isVisible())
            m_grids.front()->setFocus();
        if (reply.writeAllowed) {
            SetToolbarState(ToolbarState::Ready);
            ShowStationInfo(Meld, Panel1, s.ModelIndex, s.StationName);
        } else {
            SetToolbarState(ToolbarState::NoAccess);
            ShowAccessDenied(Meld, Panel1, s.UserNumber, akWrite, s.LocalStation, false);
        }
    } else if (TMainForm *main = MainForm()) {
        // Not finished yet, so the next head command goes out.
        main->QueueChildCommand(Handle(), reply.next, 0);
    }
}

void TStationForm::WMStationTimeout()
{
    // Later timeouts before the next who-am-I reply are ignored.
    if (!m_steps->Timeout(CaptionText(SharedTextId::TimeoutStationName)))
        return;
    SetToolbarState(ToolbarState::NoAccess);
    ShowError(FormatText(CaptionText(SharedTextId::TimeoutStatus), {QTime::currentTime().toString()}));
}

void TStationForm::WMFocusPage(int index)
{
    programClock().pause(200);
    QWidget *page = PageControl1->widget(index);
    // Runs from a posted message after the tab change, so the grid is the shown page when its
    // widths are fitted and it takes focus.
    if (auto *grid = qobject_cast<TParaGrid *>(page); grid != nullptr && grid->isVisible()) {
        grid->FitColumnWidths();
        grid->setFocus();
    } else if (page == Memo1) {
        Memo1->setFocus();
    }
}

bool TStationForm::event(QEvent *event)
{
    if (!ChildMessage::isChildMessage(event))
        return QMdiSubWindow::event(event);
    const auto *message = static_cast<ChildMessage *>(event);
    switch (message->message()) {
    case WM_STATION_REPLY:
        // A reply message without lines is still consumed, and nothing happens.
        if (const QStringList *lines = ReplyLinesOf(event))
            Guarded(Meld, [&] { WMStationReply(*lines); });
        return true;
    case WM_STATION_TIMEOUT:
        Guarded(Meld, [this] { WMStationTimeout(); });
        return true;
    case WM_FOCUS_PAGE:
        WMFocusPage(int(message->lParam()));
        return true;
    default:
        return QMdiSubWindow::event(event);
    }
}

bool TStationForm::eventFilter(QObject *watched, QEvent *event)
{
    // Help mode: a click on a parameter column asks the station for its help text.
    if (event->type() != QEvent::MouseButtonPress || ScreenCursor() != Qt::WhatsThisCursor)
        return QMdiSubWindow::eventFilter(watched, event);
    // Only presses on a grid viewport are taken. A press on the title column or outside any cell
    // (column -1) is swallowed without a request.
    for (const TParaGrid *grid : m_grids) {
        if (grid->viewport() != watched)
            continue;
        const int col = grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).column();
        TMainForm *main = MainForm();
        if (col > 0 && main != nullptr)
            Guarded(Meld, [&] { main->RequestHelpText(HelpTopic(grid, col)); });
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

int TStationForm::CountChanges() const
{
    int count = 0;
    for (TParaGrid *grid : m_grids)
        count += grid->CountChanged();
    return count;
}

int TStationForm::CopyUpperRow(const TParaGrid *grid) const
{
    // Default upper bound for a row copy: the last row, since row 0 is the header.
    return grid->RowCount() - 1;
}

bool TStationForm::AskUnsentChanges()
{
    const int count = CountChanges();
    TMainForm *main = MainForm();
    // With no changes, or no main window to ask through, the caller may go on.
    if (count < 1 || main == nullptr)
        return true;
    TAbfrDlgKonfi &dialog = *main->AbfrDlgKonfi();
    dialog.Setup(m_steps->ModelIndex, count);
    dialog.setWindowTitle(windowTitle());
    // Only Discard lets the caller go on; any other answer keeps the edits.
    return dialog.exec() == TAbfrDlgKonfi::Discard;
}

void TStationForm::QueueWriteCommands(bool allValues)
{
    StationSteps &s = *m_steps;
    // Any queued or running steps are dropped before the writes are built.
    s.StepList.Clear();
    Memo1->clear();
    Memo1->appendPlainText(CaptionText(SharedTextId::CommandsHeading));
    QueueGridWrites(allValues);
    // The memo lists only records that contain '=', which are the writes and not the read-back
    // keywords.
    for (const CommandRecord &record : s.StepList)
        if (record.Text.contains(QLatin1Char('=')))
            Memo1->appendPlainText(record.Text);
}

void TStationForm::ComboBox1Change()
{
    StationSteps &s = *m_steps;
    const uint8_t station = TextToStation(ComboBox1->currentText());
    // None and Requeued need nothing more: either nothing changed or the running load carries on.
    if (s.StationChange(station, ComboBox1->count()) != StationSteps::Change::Ask)
        return;
    if (AskUnsentChanges()) {
        s.ChangeTarget(station);
        ZeroAll();
    } else {
        // Cancel puts the selector back on the current target.
        ComboBox1->setCurrentIndex(StationListIndex(s.Stations, s.TargetStation));
    }
    // Sends the identification for the new station, or whatever is still queued.
    SendQueueHead();
}

void TStationForm::PageControl1Change(int index)
{
    if (PageControl1->widget(index) == Memo1) {
        if (CountChanges() > 0) {
            QueueWriteCommands(false);
            m_steps->StepList.Clear();   // the memo only shows what a send would write
        } else {
            Memo1->setPlainText(CaptionText(SharedTextId::NoChanges));
        }
    }
    // Focus moves through a posted message, after the tab switch has finished.
    PostChildMessage(this, WM_FOCUS_PAGE, 0, index);
}

TParaGrid *TStationForm::ActiveGrid() const
{
    return qobject_cast<TParaGrid *>(PageControl1->currentWidget());
}

TParaGrid *TStationForm::PopupGrid() const
{
    // Uses the last right-clicked grid; when none is set, the grid page shown.
    return m_popupGrid != nullptr ? m_popupGrid : ActiveGrid();
}

void TStationForm::BtnLoadClick()
{
    // Cancel in the unsent-changes query keeps the edits: nothing is loaded.
    if (!AskUnsentChanges())
        return;
    // On the memo tab there is no grid, so nothing is loaded.
    TParaGrid *grid = ActiveGrid();
    if (grid == nullptr)
        return;
    const QString file = ChooseFile(this, FileDialogTextId(), QFileDialog::AcceptOpen);
    if (file.isEmpty())
        return;
    grid->LoadFromFile(file, ModelNameText(m_steps->ModelIndex), GridFileHeader(grid));
    ShowStationInfo(Meld, Panel1, m_steps->ModelIndex, m_steps->StationName);
}

void TStationForm::BtnSaveClick()
{
    TParaGrid *grid = ActiveGrid();
    if (grid == nullptr)
        return;
    const QString file = ChooseFile(this, FileDialogTextId(), QFileDialog::AcceptSave);
    if (!file.isEmpty())
        grid->SaveToFile(file, GridFileHeader(grid));
}

void TStationForm::BtnSendClick()
{
    // Only changed values are sent; with none, a notice is shown instead.
    if (CountChanges() < 1) {
        ShowError(CaptionText(SharedTextId::NothingToSend));
        return;
    }
    QueueWriteCommands(false);
    SendQueueHead();
}

void TStationForm::BtnPrintClick()
{
    // A grid prints itself. The memo prints as lines, titled with the window and tab names.
    if (TParaGrid *grid = ActiveGrid())
        grid->Print({}, PrintFontSize());
    else
        PrintLines(Memo1->toPlainText().split(QLatin1Char('\n')),
                   windowTitle() + QStringLiteral(" - ") + PageControl1->tabText(PageControl1->currentIndex()),
                   Memo1->font());
}

void TStationForm::BtnCloseClick()
{
    close();
}

void TStationForm::TBtn23Click()
{
    // As the F1 key: the application's help handler takes the window's help context.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &f1);
}

void TStationForm::closeEvent(QCloseEvent *event)
{
    bool mayClose = true;
    // If AskUnsentChanges throws, mayClose stays true and the window closes.
    Guarded(Meld, [&] { mayClose = AskUnsentChanges(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    SetScreenCursor(Qt::ArrowCursor);
    if (TMainForm *main = MainForm())
        main->CancelPeriodicCommand(Handle());
    QMdiSubWindow::closeEvent(event);
}

void TStationForm::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    if (TParaGrid *grid = ActiveGrid())
        grid->FitColumnWidths();
}

void TStationForm::PopupMenu1Popup()
{
    // Rebuilt each time from the selector's current entries.
    SendenAn1->clear();
    for (int i = 0; i < ComboBox1->count(); ++i) {
        const QString caption = ComboBox1->itemText(i);
        const uint8_t station = TextToStation(caption);
        // '&' is doubled so station names show it as written rather than as a shortcut marker.
        auto *action = new QAction(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")), SendenAn1);
        action->setData(station);
        connect(action, &QAction::triggered, this,
                [this, station, caption] { Guarded(Meld, [&] { SendToStation(station, caption); }); });
        const QList<QAction *> present = SendenAn1->actions();
        // Each entry goes before the first one present, which reverses the order: selector entries
        // A, B, C appear as C, B, A.
        SendenAn1->insertAction(present.isEmpty() ? nullptr : present.constFirst(), action);
    }
}

void TStationForm::SendToStation(uint8_t station, const QString &caption)
{
    StationSteps &s = *m_steps;
    // The station refuses writes without the right as well; the window does not try.
    if (!s.WriteAllowedTo(station)) {
        ShowAccessDenied(Meld, Panel1, s.UserNumber, akWrite, SameStation(station, s.AttachedStation), true);
        return;
    }
    const QString question = FormatText(CaptionText(SharedTextId::ConfirmSendAll), {caption});
    if (QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Every value is queued, not just changed ones. TargetStation is switched before sending so
    // HeadCommand addresses the chosen station, and it stays the target afterwards.
    QueueWriteCommands(true);
    s.TargetStation = station;
    SendQueueHead();
}

void TStationForm::Zellekopieren1Click()
{
    if (const TParaGrid *grid = PopupGrid())
        CopiedCell = grid->GetCell(grid->Col(), grid->Row());
}

void TStationForm::Zelleeinfgen1Click()
{
    if (TParaGrid *grid = PopupGrid())
        grid->SetCell(grid->Col(), grid->Row(), CopiedCell);
}

void TStationForm::Tabellekopiern1Click()
{
    if (TParaGrid *grid = PopupGrid())
        grid->CopyTableToClipboard();
}

void TStationForm::Zeilekopieren1Click()
{
    TParaGrid *grid = PopupGrid();
    TMainForm *main = MainForm();
    if (grid == nullptr || main == nullptr)
        return;
    TAbfrDlgCopy &dialog = *main->AbfrDlgCopy();
    dialog.SourceRow = grid->Row();
    // The dialog offers rows from the current row as source up to CopyUpperRow.
    dialog.UpperRow = CopyUpperRow(grid);
    dialog.setWindowTitle(windowTitle());
    if (dialog.exec() != TAbfrDlgCopy::Confirmed)
        return;
    const RowCopyRange &range = dialog.CopyRequest();
    grid->CopyRowToRows(range.Source, range.First, range.Last);
}

void TStationForm::Spaltefllen1Click()
{
    if (TParaGrid *grid = PopupGrid())
        grid->FillColumn(grid->Col(), grid->GetCell(grid->Col(), grid->Row()));
}

void TStationForm::Wiederherstellen1Click()
{
    if (TParaGrid *grid = PopupGrid())
        grid->RestoreDefaults();
}
