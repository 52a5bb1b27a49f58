/*
 * Shows a station's running clock and its clock-synchronisation background programme, and sends
 * clock-set and programme-write commands. Free functions build the command texts and read the
 * manual date and time. After identification the form queries the chosen programme and starts
 * polling the clock every second. Programme replies arrive through ReadLine and clock replies
 * through WMPollReply. The spin box, ProgrammeNumber and any queued programme query are kept in
 * step by EditHiNrChange.
 */
#include "ZeitForm.h"

#include "ChildHost.h"
#include "ClientTexts.h"
#include "StationCommands.h"
#include "StationIdent.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

constexpr int HelpContext = 370;
constexpr int IdentStep = 1, ProgrammeStep = 2;
constexpr int ClockPeriodMs = 1000;
const QString TimeHelpTopic = QStringLiteral("Time");
// Same key as the set command ClockCommand builds, without the "=" and value.
const QString ClockQuery = QStringLiteral("Datum~//");
// Body shared by the written programme and the proposal, so the proposal shows exactly what
// BtnHinterClick would send.
const QString SyncProgrammeText = QStringLiteral("='if 0h0.15, ALL-, Datum~//=x.x.x x:x:x'");

QString ProgrammeQuery(int programme)
{
    // Programme 5 gives "h!5".
    return QStringLiteral("h!%1").arg(programme);
}

bool SecondItemChosen(const QGroupBox *group)
{
    // False when the group has fewer than two buttons. The second button means "all stations" in
    // RadioSenden and "manual time" in RadioZeit.
    const QList<QRadioButton *> items = RadioGroupItems(group);
    return items.size() > 1 && items.at(1)->isChecked();
}

} // namespace

QString ClockCommand(uint8_t station, bool allStations, const QDateTime &when)
{
    // The sent date uses dots and the year first shortened to two digits, although the manual mask
    // uses slashes.
    return StationToText(station) + (allStations ? QStringLiteral("All, Datum~//=") : QStringLiteral("Datum~//="))
         + when.toString(QStringLiteral("dd.MM.yy hh:mm:ss"));
}

QString ClockSyncProgramme(uint8_t station, int programme)
{
    return StationToText(station) + QStringLiteral("H%1").arg(programme) + SyncProgrammeText;
}

QString ProgrammeProposal(const QString &line, int programme)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Traced: "B: H5='...'" keeps "B: H5" and appends the sync text. A line without '=' yields
    // "H5…" with no station address in front.
    return (equals < 0 ? QStringLiteral("H%1").arg(programme) : line.left(equals)) + SyncProgrammeText;
}

QDateTime ManualDateTime(const QString &dateText, const QString &timeText)
{
    static const QRegularExpression field(QStringLiteral("^\\s*(\\d{1,2})\\s*$"));
    auto numbers = [](const QString &text, QChar separator) {
        std::vector<int> values;
        // The input masks fill empty places with '_', which is stripped first, so "7_" reads as 7.
        // A field that is not one or two digits becomes -1.
        for (const QString &part : QString(text).remove(QLatin1Char('_')).split(separator)) {
            const QRegularExpressionMatch m = field.match(part);
            values.push_back(m.hasMatch() ? m.captured(1).toInt() : -1);
        }
        return values;
    };
    const std::vector<int> d = numbers(dateText, QLatin1Char('/'));
    const std::vector<int> t = numbers(timeText, QLatin1Char(':'));
    // The year is checked explicitly because 2000 + (-1) would be the valid year 1999. A -1 day,
    // month or time field already fails the validity test below.
    if (d.size() != 3 || t.size() != 3 || d.at(2) < 0)
        return {};
    // Fields are day, month, year. Traced: "05/03/26" and "07:04:09" give 5 March 2026 at
    // 07:04:09.
    const QDate day(2000 + d.at(2), d.at(1), d.at(0));
    const QTime time(t.at(0), t.at(1), t.at(2));
    return day.isValid() && time.isValid() ? QDateTime(day, time) : QDateTime();
}

TZeitForm::TZeitForm(ChildHost &host)
    : TStationForm(host, ZeitTextId::Caption, HelpContext, false), LabStaZeit(new QLabel),
      LabelLfdZeit(new QLabel), LabDat(new QLabel), LabZeit(new QLabel), LabHiNr(new QLabel),
      LabAkProg(new QLabel), LabAktProg(new QLabel), LabPoProg(new QLabel), LabPotProg(new QLabel),
      RadioSenden(new QGroupBox), RadioZeit(new QGroupBox), MaskDat(new QLineEdit), MaskZeit(new QLineEdit),
      UpDownHiNr(new QSpinBox)
{
    for (QLabel *shown : {LabelLfdZeit, LabAktProg, LabPotProg}) {
        // Station replies go into these labels, so they are plain text and never read as rich
        // text; they stay selectable for copying.
        shown->setTextFormat(Qt::PlainText);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // The blank character '_' in both masks is the one ManualDateTime strips.
    MaskDat->setInputMask(QStringLiteral("09/09/99;_"));
    MaskZeit->setInputMask(QStringLiteral("09:99:99;_"));
    // A provisional limit; ModelRead replaces it with the model's highest programme.
    UpDownHiNr->setRange(0, 19);

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(LabStaZeit, 0, 0);
    grid->addWidget(LabelLfdZeit, 0, 1, 1, 3);
    grid->addWidget(RadioSenden, 1, 0, 1, 2);
    grid->addWidget(RadioZeit, 1, 2, 1, 2);
    grid->addWidget(LabDat, 2, 0);
    grid->addWidget(MaskDat, 2, 1);
    grid->addWidget(LabZeit, 2, 2);
    grid->addWidget(MaskZeit, 2, 3);
    grid->addWidget(LabHiNr, 3, 0);
    grid->addWidget(UpDownHiNr, 3, 1);
    grid->addWidget(LabAkProg, 4, 0);
    grid->addWidget(LabAktProg, 4, 1, 1, 3);
    grid->addWidget(LabPoProg, 5, 0);
    grid->addWidget(LabPotProg, 5, 1, 1, 3);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(3, 1);
    for (QLabel *label : {LabStaZeit, LabelLfdZeit, LabDat, LabZeit, LabHiNr, LabAkProg, LabAktProg, LabPoProg,
                          LabPotProg})
        SetHelpTopic(label, TimeHelpTopic);
    SetSinglePage(page);

    StationSteps &s = Steps();
    s.SetTable({StepBinding{WhoAmICommand}, StepBinding{QStringLiteral("aa:dirn_,")}, StepBinding{QStringLiteral("h!")}},
               IdentStep);
    s.OnModelRead = [this] { ModelRead(); };
    s.OnIdentified = [this] { Identified(); };
    s.OnLine = [this](const CommandRecord &head, int, const QString &line) { return ReadLine(head, line); };

    // Writing the programme follows its row and the write right, as logout does.
    SetToolBar({{ZeitTextId::SetClock, [this] { BtnZeitClick(); }, 28},
                {ZeitTextId::WriteProgramme, [this] { BtnHinterClick(); }, 28},
                {StationTextId::Close, [this] { BtnCloseClick(); }},
                {StationTextId::Help, [this] { TBtn23Click(); }}},
               {.busy = {0, 0, 1, 1}, .ready = {1, 1, 1, 1}, .noAccess = {0, 0, 1, 1}, .timeout = {0, 0, 1, 1}, .secondWrites = false});
    const QList<QAction *> buttons = ToolButtons();
    // The action order matches the SetToolBar entries.
    BtnZeit = buttons.at(0), BtnHinter = buttons.at(1);

    connect(UpDownHiNr, &QSpinBox::valueChanged, this, [this] { Guard([this] { EditHiNrChange(); }); });
    FinishCreate();
}

void TZeitForm::ApplyWindowTexts()
{
    PageControl1->setToolTip(QString());
    const QDateTime now = QDateTime::currentDateTime();
    LangControl(LabStaZeit, ZeitTextId::StationTime);
    LangLabelHint(LabelLfdZeit, ZeitTextId::StationTime);
    LangRadioGroup(RadioSenden, ZeitTextId::SendTo, 2);
    LangRadioGroup(RadioZeit, ZeitTextId::TimeSource, 2);
    // The mask edits are preset with the current date and time in the layout of their masks.
    LangLabelMaskEdit(LabDat, MaskDat, now.toString(QStringLiteral("dd/MM/yy")), ZeitTextId::Date);
    LangLabelMaskEdit(LabZeit, MaskZeit, now.toString(QStringLiteral("hh:mm:ss")), ZeitTextId::Time);
    {
        // Blocked so that relabelling does not reach EditHiNrChange and queue a programme query.
        const QSignalBlocker blocker(UpDownHiNr);
        LangLabelUpDown(LabHiNr, UpDownHiNr, ZeitTextId::Programme, 0, ProgrammeNumber, 0, UpDownHiNr->maximum());
    }
    LangControl(LabAkProg, ZeitTextId::CurrentProgramme);
    LangLabelHint(LabAktProg, ZeitTextId::CurrentProgramme);
    LangControl(LabPoProg, ZeitTextId::ProposedProgramme);
    LangLabelHint(LabPotProg, ZeitTextId::ProposedProgramme);
}

void TZeitForm::ModelRead()
{
    // Traced: a model whose highest programme is 9 lowers a chosen 15 to 9. The signal blocker
    // keeps this from queuing a query.
    const int highest = HighestProgramme.at(size_t(std::clamp(Steps().ModelIndex, 0, ModelCount - 1)));
    const QSignalBlocker blocker(UpDownHiNr);
    UpDownHiNr->setMaximum(highest);
    ProgrammeNumber = std::min(ProgrammeNumber, highest);
    UpDownHiNr->setValue(ProgrammeNumber);
}

void TZeitForm::Identified()
{
    // The query carries the number chosen at this point, including any change made during the
    // identification.
    Steps().QueueStep(ProgrammeStep, ProgrammeQuery(ProgrammeNumber));
    StartClockPolling();
}

void TZeitForm::StartClockPolling()
{
    StartPolling(StationCommand(ClockQuery, Steps().TargetStation), ClockPeriodMs);
}

void TZeitForm::TargetChanged()
{
    // Restarting the poll makes the once-a-second clock query follow the new target station.
    StartClockPolling();
}

void TZeitForm::StationIdentified()
{
    setWindowTitle(ComboBox1->currentText());
}

bool TZeitForm::ReadLine(const CommandRecord &head, const QString &line)
{
    // Each reply line of the programme query overwrites the last, so the final line stands, and
    // the proposal is recomputed from it.
    if (head.Step == ProgrammeStep) {
        LabAktProg->setText(line);
        LabPotProg->setText(ProgrammeProposal(line, ProgrammeNumber));
    }
    return true;
}

void TZeitForm::LoadFinished(bool writeAllowed)
{
    if (!writeAllowed)
        ShowAccessDenied(Meld, Panel1, Steps().UserNumber, akWrite, Steps().LocalStation, true);
}

void TZeitForm::WMPollReply(const QStringList &lines)
{
    // The first data line is the station's time; a message before it is shown in the status
    // line (once while it repeats), never as the time.
    QStringList shown = lines;
    // A leading empty line is dropped before the lines are classified.
    if (!shown.isEmpty() && shown.first().isEmpty())
        shown.removeFirst();
    bool timeShown = false;
    for (const QString &line : std::as_const(shown)) {
        if (ReplyClassifier::IsMessage(line)) {
            // A message equal to the status text already shown is not shown again, so a repeating
            // error does not refresh every second.
            if (Meld->text() != line)
                ShowError(line);
        } else if (!timeShown) {
            LabelLfdZeit->setText(line);
            timeShown = true;
        }
    }
}

void TZeitForm::EditHiNrChange()
{
    const int number = UpDownHiNr->value();
    // The same value, or one outside the range, restores the previous number without queuing
    // anything.
    if (number == ProgrammeNumber || number < 0 || number > UpDownHiNr->maximum()) {
        const QSignalBlocker blocker(UpDownHiNr);
        UpDownHiNr->setValue(ProgrammeNumber);
        return;
    }
    ProgrammeNumber = number;
    StationSteps &s = Steps();
    // A programme query not yet sent is replaced; the identification asks for the new number.
    for (int i = s.StepList.Count() - 1; i >= 1; --i)
        if (s.StepList.at(i).Step == ProgrammeStep)
            s.StepList.Delete(i);
    // If the queue is empty, the query is sent at once. If a programme query is at the head, the
    // new one follows it. Otherwise identification is still running and Identified queues the
    // query.
    const bool idle = s.StepList.isEmpty();
    if (idle || s.StepList.at(0).Step == ProgrammeStep)
        s.QueueStep(ProgrammeStep, ProgrammeQuery(number));
    if (idle) {
        SendQueueHead();
        Gauge1->setValue(50);
    }
}

void TZeitForm::BtnZeitClick()
{
    BeginAction();
    // With the manual choice, unreadable fields give an invalid time; it is reported and nothing
    // is sent.
    const QDateTime when = SecondItemChosen(RadioZeit) ? ManualDateTime(MaskDat->text(), MaskZeit->text())
                                                       : QDateTime::currentDateTime();
    if (!when.isValid()) {
        ShowError(CaptionText(SharedTextId::InvalidDateTime));
        return;
    }
    const QString command = ClockCommand(Steps().TargetStation, SecondItemChosen(RadioSenden), when);
    // The proposed-programme label shows the command actually sent.
    LabPotProg->setText(command);
    Host().QueueOneWayCommand(command);
}

void TZeitForm::BtnHinterClick()
{
    // Writes the sync programme under the spin box's number whatever the read programme holds; the
    // label shows the sent text.
    const QString command = ClockSyncProgramme(Steps().TargetStation, ProgrammeNumber);
    LabPotProg->setText(command);
    Host().QueueOneWayCommand(command);
}
