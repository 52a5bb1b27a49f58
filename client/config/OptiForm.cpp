/*
 * Drives the optimisation window of a station. After identification it queues reads of the
 * interval, channel factors, names, units, relay names and the H and P programme lists, and
 * ReadLine stores each reply line in the Opti settings, the relay table or the online display.
 * When loading ends with the write right and a P list line came in, the programmes are analysed
 * into the controls. Sending goes the other way: controls are copied into Opti, programme lines
 * are generated and queued as steps. Opti mirrors the controls, so analysis, sending, examples,
 * saving and loading copy the controls into it first, and those that change settings copy them
 * back. The online page polls the optimisation channel every three seconds.
 */
#include "OptiForm.h"

#include "AbfrCopy.h"
#include "ChildHost.h"
#include "ClientTexts.h"
#include "Clock.h"
#include "CodePage.h"
#include "ImageList.h"
#include "IniFile.h"
#include "LstgDreieck.h"
#include "OptiAnalyse.h"
#include "ParaGrid.h"
#include "StationIdent.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

namespace {

namespace T = OptiTextId;

// The polling period of the online display, passed to StartPolling.
constexpr int OnlinePeriodMs = 3000;

// Returns the checked button's text without '&' accelerator marks, or an empty string when none is
// checked.
QString RadioText(const QGroupBox *group)
{
    const QList<QRadioButton *> items = RadioGroupItems(group);
    const int index = CheckedItem(group);
    return index >= 0 ? items.at(index)->text().remove(QLatin1Char('&')) : QString();
}

// The label without '&', fitted to 30 width units so that the values in the print header line up.
QString PrintLabel(const QString &text)
{
    return FitToWidth(QString(text).remove(QLatin1Char('&')), 30);
}

QString StateText(const QCheckBox *box)
{
    return CaptionText(box->isChecked() ? SharedTextId::PrintChecked : SharedTextId::PrintUnchecked);
}

} // namespace

// The index follows RadioGroupItems order; -1 means no button is checked, which ControlsToSettings
// turns into 0.
int CheckedItem(const QGroupBox *group)
{
    const QList<QRadioButton *> items = RadioGroupItems(group);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked())
            return i;
    return -1;
}

// An index outside the items leaves the group's current check unchanged.
void CheckItem(QGroupBox *group, int index)
{
    const QList<QRadioButton *> items = RadioGroupItems(group);
    if (index >= 0 && index < items.size())
        items.at(index)->setChecked(true);
}

// The pages are built before the triangle's event filter is installed and the tables are set up
// before Opti gets their pointers. The analysis writes through TableLeist and TableZeit and fails
// when they are null.
TOptiForm::TOptiForm(ChildHost &host)
    : TStationForm(host, T::Caption, T::HelpContext, true), OnlineDisplay(new OptiOnlineDisplay)
{
    setWindowIcon(ImageListIcon(30));
    BuildParameterPage();
    BuildMessagePage();
    OnlineDisplay->LstgDreieck1->installEventFilter(this);
    connect(OnlineDisplay->BtnOptStart, &QPushButton::clicked, this, [this] { Guard([this] { BtnOptStartClick(); }); });
    AddPage(TabSheet1);
    AddPage(TabSheet2);
    AddPage(OnlineDisplay);
    // No memo page: the window previews no write commands.
    {
        // The memo page is removed with signals blocked, so no page-change handler runs for it.
        const QSignalBlocker blocker(PageControl1);
        PageControl1->removeTab(PageControl1->indexOf(Memo1));
        PageControl1->setCurrentIndex(0);
    }
    BuildPopup();
    SetupTables();
    Opti.TableLeist = TableLeist;
    Opti.TableZeit = TableZeit;

    StationSteps &s = Steps();
    // Step keywords, in step order from OptiStep::Ident; the trailing empty entries are steps
    // without a keyword of their own.
    s.SetTable({{.Keyword = "whoami"}, {.Keyword = "aa:dirn_,"}, {.Keyword = "itv#"}, {.Keyword = "pfaktor## **"},
                {.Keyword = "kanal## **"}, {.Keyword = "PEinh## **"}, {.Keyword = "relaisname## **"},
                {.Keyword = "hlist"}, {.Keyword = "plist"}, {}, {}, {}},
               OptiStep::Ident);
    s.OnModelRead = [this] { ModelRead(); };
    s.OnIdentified = [this] { QueueParameterSteps(); };
    // Cleared before each reply, so only a reply that delivers P list lines lets LoadFinished
    // start the analysis.
    s.OnBeforeReply = [this](const CommandRecord &, QStringList &) { PListReceived = false; };
    s.OnLine = [this](const CommandRecord &head, int index, const QString &line) { return ReadLine(head, index, line); };

    using namespace StationTextId;
    // The third button loads the example; send and print are the window's own.
    SetToolBar({{Load, [this] { BtnLoadClick(); }},
                {Send, [this] { BtnSendClick(); }},
                {Save, [this] { BtnSaveClick(); }},
                {Print, [this] { TStationForm::BtnPrintClick(); }},
                {Close, [this] { BtnCloseClick(); }},
                {Help, [this] { TBtn23Click(); }}},
               UsualRows());
    const QList<QAction *> tools = ToolButtons();
    // The toolbar actions in the order SetToolBar was given them.
    TBtn13 = tools.at(0), TBtn15 = tools.at(1), TBtn17 = tools.at(2);
    TBtn19 = tools.at(3), TBtn21 = tools.at(4), TBtn23 = tools.at(5);
    FinishCreate();
    // The language texts made the order's items.
    for (QRadioButton *button : RadioGroupItems(GroupZuschalt))
        connect(button, &QRadioButton::toggled, this, [this] { Guard([this] { GroupZuschaltClick(); }); });
}

// The station's data after the identification, in step order.
void TOptiForm::QueueParameterSteps()
{
    StationSteps &s = Steps();
    // Queues each step from Interval through PList in number order, each with its keyword from the
    // step table.
    for (int step = OptiStep::Interval; step <= OptiStep::PList; ++step)
        s.QueueStep(step, s.Keyword(step));
}

void TOptiForm::ModelRead()
{
    // The model index is clamped into the model tables; a model without a positive channel maximum
    // keeps the current ChannelCount.
    const size_t model = size_t(std::clamp(Steps().ModelIndex, 0, ModelCount - 1));
    if (MaxChannels.at(model) > 0)
        Opti.ChannelCount = std::min(MaxChannels.at(model), OptiChannels);
    // Only a model with exactly 6 relays gets 6 columns; every other model gets 4.
    Opti.RelayCount = MaxRelays.at(model) == 6 ? 6 : 4;
    const int relays = Opti.RelayCount;
    std::vector<TParaTabStyle> styles;
    for (int col = 0; col <= relays; ++col)
        styles.push_back(TableLeist->Style(std::min(col, TableLeist->ColCount() - 1)));
    for (int col = 0; col <= relays; ++col)
        styles.at(size_t(col)).CaptionId = T::RelayColumns + col;
    TableLeist->SetColumns(styles, TableLeist->Title);
    for (int col = 0; col <= relays; ++col)
        TableLeist->SetColumnStyle(col, CaptionText(T::RelayColumns + col), styles.at(size_t(col)));
    TableLeist->SetCell(0, 0, QString());
    TableLeist->FitColumnWidths();
    OnlineDisplay->SetRelayCount(relays);
    // The channel spin boxes cannot go past the channel count just set.
    UpDownOptKan->Max = Opti.ChannelCount;
    UpDownAnderer->Max = Opti.ChannelCount;
}

void TOptiForm::ZeroAll()
{
    TableLeist->ZeroAll();
}

void TOptiForm::StationIdentified()
{
    const QString title = PrintTitleText(windowTitle(), ComboBox1->currentText(), Steps().ModelIndex);
    TableLeist->Title = title;
    TableZeit->Title = title;
}

void TOptiForm::ComboBox1Change()
{
    // The first page also when the same station is chosen again.
    PageControl1->setCurrentIndex(0);
    // Page setting 1 means the first page without an online start: AnalyseProgrammes shows page
    // index |1| - 1 = 0.
    SavedPage = 1;
    TStationForm::ComboBox1Change();
}

void TOptiForm::TargetChanged()
{
    // Both lists are emptied so that the next station's lines do not join those of the previous
    // one.
    Opti.PList.clear();
    Opti.HList.clear();
}

QString TOptiForm::WithoutStepText(const QStringList &lines) const
{
    // Adds the number of reply lines, not counting a leading empty line: {"", "a", "b"} adds " 2".
    const qsizetype count = lines.size() - (!lines.isEmpty() && lines.first().isEmpty() ? 1 : 0);
    return TStationForm::WithoutStepText(lines) + QLatin1Char(' ') + QString::number(count);
}

bool TOptiForm::ReadLine(const CommandRecord &head, int, const QString &line)
{
    switch (head.Step) {
    case OptiStep::Interval:
        // A valid interval also gives PeriodFactor = Interval/3600, so 900 s gives 0.25 until a P0
        // analysis replaces it. An out-of-range interval is reported and leaves Interval as it
        // was.
        if (const std::optional<int> seconds = IntervalOf(line)) {
            Opti.Interval = *seconds;
            Opti.PeriodFactor = Opti.Interval / 3600.0;
            OnlineDisplay->LstgDreieck1->SetIntervall(Opti.Interval);
        } else {
            ShowError(FormatText(CaptionText(T::IntervalRange),
                                 {QString::number(MinInterval), QString::number(MaxInterval)}));
        }
        break;
    case OptiStep::Factors:
    case OptiStep::Names:
    case OptiStep::Units:
        ReadFields(head.Step, line);
        break;
    case OptiStep::RelayNames: {
        const QStringList names = line.split(QLatin1Char(';'));
        // Relay names go into row 1 of columns 1..RelayCount; any surplus names are ignored there.
        for (int j = 0; j < std::min(int(names.size()), Opti.RelayCount); ++j)
            TableLeist->SetCell(j + 1, 1, names.at(j));
        OnlineDisplay->ShowRelays(names, Opti.RelayCount);
        break;
    }
    case OptiStep::HList:
        AddProgrammeListLine(Opti.HList, line, false);
        break;
    case OptiStep::PList:
        AddProgrammeListLine(Opti.PList, line, true);
        PListReceived = true;
        break;
    case OptiStep::ExampleShedding:
    case OptiStep::ExampleReconnection: {
        QLabel *label = head.Step == OptiStep::ExampleShedding ? BspAbschalt : BspZuschalt;
        const int id = head.Step == OptiStep::ExampleShedding ? T::ExampleShedding : T::ExampleReconnection;
        // The line is put into the example caption with its CR and LF characters removed.
        label->setText(FormatText(CaptionText(id), {QString(line).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))}));
        break;
    }
    default:
        break;
    }
    // Every line is accepted, whatever the step.
    return true;
}

// Factors, names or units of the channels, one ';' field each; fields past the channel table
// are not read.
void TOptiForm::ReadFields(int step, const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(';'));
    // At most OptiChannels fields are read; names are cut to 8 characters and units to 4.
    for (int j = 0; j < std::min(int(fields.size()), OptiChannels); ++j) {
        const QString &field = fields.at(j);
        if (step == OptiStep::Factors)
            Opti.Factors.at(size_t(j)) = TextToSingle(field);
        else if (step == OptiStep::Names)
            Opti.ChannelNames.at(size_t(j)) = field.left(8);
        else
            Opti.Units.at(size_t(j)) = field.left(4);
    }
    // Once units arrive, the label shows channel 1's name and unit, cut to 13 characters.
    if (step == OptiStep::Units)
        LabOptKan->setText((Opti.ChannelNames.at(0) + QLatin1Char('/') + Opti.Units.at(0)).left(13));
}

void TOptiForm::LoadFinished(bool writeAllowed)
{
    // Without the write right, the access-denied notice is shown and no analysis runs.
    if (!writeAllowed) {
        ShowAccessDenied(Meld, Panel1, Steps().UserNumber, akWrite, Steps().LocalStation, true);
        return;
    }
    ShowNotice(CaptionText(T::Ready));
    if (PListReceived)
        AnalyseProgrammes();
}

// The mirrors of the controls

void TOptiForm::ControlsToSettings()
{
    Opti.EditOptKana = EditOptKana->text();
    Opti.EditSperr = EditSperr->text();
    Opti.CheckRota = CheckRota->isChecked();
    // When no order or port button is checked, 0 is stored.
    Opti.GroupZuschalt = std::max(CheckedItem(GroupZuschalt), 0);
    Opti.GroupMeld = std::max(CheckedItem(GroupMeld), 0);
    Opti.CheckZeit = CheckZeit->isChecked();
    Opti.CheckRelay = CheckRelay->isChecked();
    Opti.CheckPMom = CheckPMom->isChecked();
    Opti.Edit1 = Edit1->text();
    Opti.Edit2 = Edit2->text();
    Opti.Edit3 = Edit3->text();
    Opti.Edit4 = Edit4->text();
    Opti.CheckGlatt = CheckGlatt->isChecked();
    Opti.EditGlatt = EditGlatt->text();
    Opti.ZahlCheck = ZahlCheck->isChecked();
    Opti.EditAnderer = EditAnderer->text();
}

void TOptiForm::SettingsToControls()
{
    EditOptKana->setText(Opti.EditOptKana);
    EditSperr->setText(Opti.EditSperr);
    CheckRota->setChecked(Opti.CheckRota);
    CheckItem(GroupZuschalt, Opti.GroupZuschalt);
    CheckItem(GroupMeld, Opti.GroupMeld);
    CheckZeit->setChecked(Opti.CheckZeit);
    CheckRelay->setChecked(Opti.CheckRelay);
    CheckPMom->setChecked(Opti.CheckPMom);
    Edit1->setText(Opti.Edit1);
    Edit2->setText(Opti.Edit2);
    Edit3->setText(Opti.Edit3);
    Edit4->setText(Opti.Edit4);
    CheckGlatt->setChecked(Opti.CheckGlatt);
    EditGlatt->setText(Opti.EditGlatt);
    ZahlCheck->setChecked(Opti.ZahlCheck);
    EditAnderer->setText(Opti.EditAnderer);
    // This keeps the enabled state of Edit3 and Edit4 in line with the order just restored.
    GroupZuschaltClick();
}

// The programmes

void TOptiForm::ShowTimeTableLabel()
{
    LabZeit->setText(CaptionText(T::TimeTable));
    LabZeit->setStyleSheet(QStringLiteral("color: black"));
}

void TOptiForm::ShowCheck(const TimeTableCheck &check)
{
    // When no rows are rejected, the plain black caption is shown; otherwise the caption turns
    // red, names the first bad row (Count + 1) and the cursor moves to column 1 of that row.
    if (check.Rejected == 0) {
        ShowTimeTableLabel();
        return;
    }
    LabZeit->setText(FormatText(CaptionText(T::BadRowsFrom), {QString::number(check.Count + 1)}));
    LabZeit->setStyleSheet(QStringLiteral("color: red"));
    TableZeit->SetCurrentCell(1, check.Count + 1);
}

void TOptiForm::CheckTimeTable()
{
    ShowCheck(::CheckTimeTable(*TableZeit, Opti.TimeEntries));
}

void TOptiForm::AnalyseProgrammes()
{
    // Controls go into Opti first so that options the programmes do not mention keep their window
    // values, and then everything goes back into the controls.
    ControlsToSettings();
    const AnalyseResult result = ::AnalyseProgrammes(Opti);
    SettingsToControls();
    ApplyPFaktor();
    // The table as read is sorted; its rejected rows are told of when the operator checks or sends.
    ShowTimeTableLabel();
    // After a failure the tables keep what was read, and the page is the one the reading reached.
    if (!result.Failure.isEmpty()) {
        ShowError(result.Failure);
        PageControl1->setCurrentIndex(result.ActivePage);
        return;
    }
    // A saved page below 1 restarts the online display. For example, -3 starts polling and shows
    // index 2, the online page, since the memo page is gone; the index is clamped to the page
    // count.
    if (SavedPage < 1 && !OnlineDisplay->Online)
        BtnOptStartClick();
    PageControl1->setCurrentIndex(std::clamp(std::abs(SavedPage) - 1, 0, OptiPages - 1));
}

// The triangle scales by the optimisation channel's factor, once a send or an analysis set it.
void TOptiForm::ApplyPFaktor()
{
    // Only a positive factor is passed on, so the triangle keeps its scale until P0 or a send
    // supplies one.
    if (Opti.PFaktor > 0)
        OnlineDisplay->LstgDreieck1->SetPFaktor(Opti.PFaktor);
}

void TOptiForm::BtnSendClick()
{
    // The online display's replies go on; the flag no longer says it runs.
    OnlineDisplay->Online = false;
    ControlsToSettings();
    // The time-table check is shown even when generation fails, so rejected rows are marked before
    // the error appears.
    const ProgrammeResult result = GenerateProgrammes(Opti);
    ShowCheck(result.Check);
    ApplyPFaktor();
    if (result.TextId != 0) {
        ShowError(FormatText(CaptionText(result.TextId), result.Args));
        return;
    }
    StationSteps &s = Steps();
    // Whether the queue was empty is taken before the programme lines are added. An idle queue
    // sends its head at once; a busy one only gets the larger total and the busy toolbar.
    const bool idle = s.StepList.isEmpty();
    for (const QString &line : result.Lines)
        s.QueueStep(OptiStep::Programme, line);
    if (idle) {
        SendQueueHead();
    } else {
        s.StepTotal = s.StepList.Count();
        SetToolbarState(ToolbarState::Busy);
    }
}

// A step of its own text; sent at once when no other is in flight.
void TOptiForm::QueueAndSend(const QString &text, int step)
{
    StationSteps &s = Steps();
    s.QueueStep(step, text);
    s.StepTotal = s.StepList.Count();
    // Only a queue holding just this step sends; otherwise the step waits behind the one in
    // flight.
    if (s.StepList.Count() == 1)
        SendQueueHead();
}

void TOptiForm::QueueExample(bool shedding)
{
    // The station prints the message: only with the write right.
    if (!Steps().WriteAllowed())
        return;
    ControlsToSettings();
    const ProgrammeResult result = ExampleMessage(Opti, shedding);
    // A result without an error text but also without a line is reported as a processing failure.
    if (result.TextId != 0 || result.Lines.isEmpty()) {
        ShowError(CaptionText(result.TextId != 0 ? result.TextId : SharedTextId::ProcessingFailed));
        return;
    }
    // Only the first generated line is sent; its reply becomes the example caption in ReadLine.
    QueueAndSend(result.Lines.constFirst(), shedding ? OptiStep::ExampleShedding : OptiStep::ExampleReconnection);
}

void TOptiForm::BspAbschaltClick()
{
    QueueExample(true);
}

void TOptiForm::BspZuschaltClick()
{
    QueueExample(false);
}

QString TOptiForm::ChannelLabel(int channel) const
{
    // Channels outside 1..ChannelCount or beyond the channel table show "/".
    if (channel < 1 || channel > Opti.ChannelCount || channel > OptiChannels)
        return QStringLiteral("/");
    return Opti.ChannelNames.at(size_t(channel - 1)) + QLatin1Char('/') + Opti.Units.at(size_t(channel - 1));
}

void TOptiForm::EditOptKanaChange()
{
    LabOptKan->setText(ChannelLabel(TextToChannel(EditOptKana->text())));
}

void TOptiForm::GroupZuschaltClick()
{
    // Edit3 and Edit4 are editable only for order items 0 and 1; item 2, which the analysis
    // chooses when P17 has no message, greys them.
    const bool enabled = CheckedItem(GroupZuschalt) == 0 || CheckedItem(GroupZuschalt) == 1;
    for (QLineEdit *edit : {Edit3, Edit4}) {
        edit->setEnabled(enabled);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : QColor(0xB4, 0xB4, 0xB4));
        edit->setPalette(palette);
    }
}

void TOptiForm::WMFocusPage(int index)
{
    // Pauses programClock for 200 before the page's first control gets the focus, and only when
    // that control is visible.
    programClock().pause(200);
    if (index == 0 && TableLeist->isVisible())
        TableLeist->setFocus();
    else if (index == 1 && Edit1->isVisible() && Edit1->isEnabled())
        Edit1->setFocus();
}

// Settings

void TOptiForm::SaveState(int number) const
{
    TStationForm::SaveState(number);
    const QString section = SectionName(Kind(), number);
    // PageSetting combines the current page with the online flag; RestoreState reads it back into
    // SavedPage.
    Host().IniWriteString(section, QStringLiteral("TAB"), PageSetting(PageControl1->currentIndex(), OnlineDisplay->Online));
    Host().IniWriteString(section, QStringLiteral("TRI"), TriangleSettingText(OnlineDisplay->Triangle()));
}

void TOptiForm::RestoreState(int number)
{
    TStationForm::RestoreState(number);
    const IniFile *settings = Host().Settings();
    if (settings == nullptr)
        return;
    const QString section = WindowRestoreSection(*settings, Kind(), number);
    // A missing TAB entry reads as "1", the first page without an online start.
    SavedPage = RestoredPage(settings->ReadString(section, QStringLiteral("TAB"), QStringLiteral("1")));
    OnlineDisplay->SetTriangle(ParseTriangleSetting(
        settings->ReadString(section, QStringLiteral("TRI"), QString::fromLatin1(DefaultTriangleSetting))));
}

bool TOptiForm::eventFilter(QObject *watched, QEvent *event)
{
    // Clicks on either example label are consumed here and send the matching example.
    if ((watched == BspAbschalt || watched == BspZuschalt) && event->type() == QEvent::MouseButtonPress) {
        Guard([this, watched] { watched == BspAbschalt ? BspAbschaltClick() : BspZuschaltClick(); });
        return true;
    }
    if (watched == OnlineDisplay->LstgDreieck1 && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Left clicks on the triangle go to ScaleClick, but the event still passes on to the base
        // filter.
        if (mouse->button() == Qt::LeftButton) {
            const QPoint pos = mouse->position().toPoint();
            Guard([this, pos] { OnlineDisplay->ScaleClick(pos.x(), pos.y()); });
        }
    }
    return TStationForm::eventFilter(watched, event);
}

// The online display: the optimisation channel's running period every three seconds

void TOptiForm::BtnOptStartClick()
{
    // The button toggles: while online it stops polling; otherwise it polls the channel shown in
    // the spin box.
    if (OnlineDisplay->Online) {
        StopOnline();
        return;
    }
    Opti.OptKanal = UpDownOptKan->Position();
    StartPolling(StationCommand(OnlineCommand(Opti.OptKanal), Steps().TargetStation), OnlinePeriodMs);
    OnlineDisplay->Start(Opti.OptKanal);
}

void TOptiForm::StopOnline()
{
    StopPolling();
    OnlineDisplay->Stop();
}

void TOptiForm::WMPollReply(const QStringList &lines)
{
    QStringList reply = lines;
    // A leading empty line is dropped before parsing, and replies that do not parse leave the
    // display unchanged.
    if (!reply.isEmpty() && reply.first().isEmpty())
        reply.removeFirst();
    if (const std::optional<OnlineSample> sample = ParseOnlineReply(reply, Opti.PeriodFactor))
        OnlineDisplay->Sample(*sample, Opti);
}

void TOptiForm::Linienfarbe1Click()
{
    // The colour commands act only when the popup opened on the triangle (target 3).
    if (PopupTarget == 3)
        OnlineDisplay->ChooseLineColour(windowTitle());
}

void TOptiForm::Hintergrundfarbe1Click()
{
    if (PopupTarget == 3)
        OnlineDisplay->ChooseBackground(windowTitle());
}

// The table commands

void TOptiForm::OptiPopup(int target)
{
    // Targets: 2 enables the time-table commands, 3 the triangle colours, and the example is
    // allowed for 1 and 2; the handlers check PopupTarget again.
    PopupTarget = target;
    const bool table = target == 2, triangle = target == 3;
    for (QAction *action : {Tabelletesten1, Zeileeinfgen1, Zeilelschen1, Zeilekopieren1, Spaltefllen1})
        action->setEnabled(table);
    for (QAction *action : {Linienfarbe1, Hintergrundfarbe1})
        action->setEnabled(triangle);
    Beispiel1->setEnabled(target == 1 || table);
}

void TOptiForm::Tabelletesten1Click()
{
    if (PopupTarget == 2)
        CheckTimeTable();
}

void TOptiForm::Zeileeinfgen1Click()
{
    // No rows are inserted beyond OptiMaxTimeRows; row 0 is the header, so the current row is at
    // least 1.
    if (PopupTarget != 2 || TableZeit->RowCount() >= OptiMaxTimeRows)
        return;
    const int current = std::max(TableZeit->Row(), 1);
    TableZeit->SetRowCount(TableZeit->RowCount() + 1);
    // The rows below the current one move down; the row below it becomes its copy.
    for (int row = TableZeit->RowCount() - 1; row > current; --row) {
        for (int col = 1; col <= 4; ++col)
            TableZeit->SetCell(col, row, TableZeit->GetCell(col, row - 1));
        TableZeit->SetCell(0, row, QString::number(row) + QLatin1Char('.'));
    }
}

void TOptiForm::Zeilelschen1Click()
{
    // At least one data row remains below the header.
    if (PopupTarget != 2 || TableZeit->RowCount() <= 2)
        return;
    const int current = std::max(TableZeit->Row(), 1);
    // The rows below the current one move up by one and are renumbered, and then the last row is
    // dropped.
    for (int row = current; row < TableZeit->RowCount() - 1; ++row) {
        for (int col = 1; col <= 4; ++col)
            TableZeit->SetCell(col, row, TableZeit->GetCell(col, row + 1));
        TableZeit->SetCell(0, row, QString::number(row) + QLatin1Char('.'));
    }
    TableZeit->SetRowCount(TableZeit->RowCount() - 1);
}

void TOptiForm::Zeilekopieren1Click()
{
    if (PopupTarget == 2)
        m_zeitCommands->Run(GridCommands::RowCopy);
}

void TOptiForm::Spaltefllen1Click()
{
    if (PopupTarget == 2)
        m_zeitCommands->Run(GridCommands::ColumnFill);
}

// Settings files and the example

void TOptiForm::LoadSettingsFromList(const QStringList &lines, QChar sep)
{
    ControlsToSettings();
    ReadOptiSettings(Opti, lines, sep);
    SettingsToControls();
}

void TOptiForm::LoadPageFile(QWidget *, const QString &file)
{
    // A settings file is a few hundred bytes; anything past 1 MiB is not one.
    const QString text = ReadAnsiFile(file, 1024 * 1024);
    // Polling stops before the loaded settings replace the channel and factors it reads with.
    if (OnlineDisplay->Online)
        StopOnline();
    PageControl1->setCurrentIndex(0);
    // Lines are split at LF and a trailing CR is removed, so files with CR LF and LF line ends
    // both load.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    LoadSettingsFromList(lines, QLatin1Char('\t'));
    CheckTimeTable();
}

void TOptiForm::BtnSaveClick()
{
    const QString file = ChooseFile(T::Files, true);
    if (file.isEmpty())
        return;
    ControlsToSettings();
    // Lines are joined with CR LF and end with one, the layout LoadPageFile splits again.
    WriteAnsiFile(file, OptiSettingsLines(Opti, ComboBox1->currentText()).join(QStringLiteral("\r\n"))
                            + QStringLiteral("\r\n"));
}

void TOptiForm::Beispiel1Click()
{
    if (PopupTarget != 1 && PopupTarget != 2)
        return;
    // The station list is replaced by the example stations, and the example settings use ';' as
    // their separator.
    ComboBox1->clear();
    ComboBox1->addItems(QString::fromLatin1(OptiExampleStations).split(QLatin1Char(';')));
    ComboBox1->setCurrentIndex(0);
    LoadSettingsFromList(OptiExampleLines, QLatin1Char(';'));
    CheckTimeTable();
}

// Print

QStringList TOptiForm::PrintHeaderLines() const
{
    QStringList lines;
    // The header: option lines, the message options, the relay table with each cell fitted to its
    // column width, and the time-table caption; TableZeit prints its rows below it.
    lines << QString();
    lines << PrintLabel(LabOptiKan->text()) + EditOptKana->text() + QLatin1Char(' ') + LabOptKan->text();
    lines << PrintLabel(LabSperr->text()) + EditSperr->text();
    lines << PrintLabel(CheckRota->text()) + StateText(CheckRota);
    lines << PrintLabel(GroupZuschalt->title()) + RadioText(GroupZuschalt);
    lines << PrintLabel(CheckGlatt->text()) + StateText(CheckGlatt);
    lines << PrintLabel(LabGlatt->text()) + EditGlatt->text();
    lines << PrintLabel(ZahlCheck->text()) + StateText(ZahlCheck);
    lines << PrintLabel(LabAnderer->text()) + EditAnderer->text();
    lines << QString();
    lines << PrintLabel(GroupMeld->title()) + RadioText(GroupMeld);
    for (const QCheckBox *box : {CheckZeit, CheckRelay, CheckPMom})
        lines << PrintLabel(box->text()) + StateText(box);
    const QLabel *const labels[] = {LabEdit1, LabEdit2, LabEdit3, LabEdit4};
    const QLineEdit *const edits[] = {Edit1, Edit2, Edit3, Edit4};
    for (int i = 0; i < 4; ++i)
        lines << PrintLabel(labels[i]->text()) + edits[i]->text();
    lines << QString();
    lines << QString(LabLeist->text()).remove(QLatin1Char('&'));
    for (int row = 0; row < TableLeist->RowCount(); ++row) {
        QString line;
        for (int col = 0; col < TableLeist->ColCount(); ++col)
            line += FitToWidth(TableLeist->GetCell(col, row), TableLeist->Style(col).WidthUnits);
        lines << line;
    }
    lines << QString();
    lines << QString(LabZeit->text()).remove(QLatin1Char('&'));
    return lines;
}

void TOptiForm::PrintTo(QPrinter &printer)
{
    // On the online page only the triangle is printed; every other page prints the time table with
    // the header.
    if (PageControl1->currentWidget() == OnlineDisplay)
        OnlineDisplay->LstgDreieck1->Print(8, printer);
    else
        TableZeit->Print(PrintHeaderLines(), PrintFontSize(), printer);
}

void TOptiForm::PrintPage(QWidget *, QPrinter &printer)
{
    PrintTo(printer);
}
