/*
 * Reads a station's archive records into the chart and the same period of several stations into
 * one totals file. The constructor places the selection page beside the totals panel, sets up the
 * chart and binds the step table. SetupSteps routes each reply line of a queued step through
 * BeforeReply and ReadLine into the interval, format, units, names, archive records or totals.
 * LeseBtnClick checks the period and channels, builds the curves in BuildChannelList, then queues
 * either the reads themselves or an index query whose reply queues them. LoadFinished uses
 * m_lastStep, which BeforeReply sets from each reply's step, to choose between ending a totals run
 * and showing a read's result.
 */
#include "WerteForm.h"

#include "ChildHost.h"
#include "ClientTexts.h"
#include "GrafikInfo.h"
#include "CodePage.h"
#include "ImageList.h"
#include "IniFile.h"
#include "KurvenParam32.h"
#include "ParaGrid.h"
#include "ProgramFolder.h"
#include "StationCommands.h"
#include "StationIdent.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

using namespace WerteArchive;

namespace {

// Texts of the diagnostics memo and the status bar that the system keeps in one language.
const QString ChannelsCorrected = QStringLiteral("Channels corrected!");
// %1 takes the count of accepted records; ShowReadResult shows it only when no error is on
// display.
const QString RecordsText = QStringLiteral("Records: %1");
// RadioZeitClick picks entry period - 1 for any period item other than pInterval; at() throws on
// an index outside 0 to 2.
const std::array<const char *, 3> PeriodLengths = {"11 Tage", "13 Monate", "3 Jahre"};

// Used for the start-not-before-end message of a single read: two-digit day, month and year, then
// hours and minutes, with no seconds.
QString StationMinuteText(TDateTime t)
{
    return DecodeDateTime(t).toString(QStringLiteral("dd.MM.yy hh:mm"));
}

} // namespace

// The chart page is built first because CreateSelectionPage places its KanaBox. The totals panel
// follows so that Panel4 exists before its visibility is read from the settings.
TWerteForm::TWerteForm(ChildHost &host)
    : TStationForm(host, WerteTextId::Caption, WerteTextId::HelpContext, false),
      Charts(new TChartPage(*this, {WerteTextId::Icon, WerteTextId::ChartDialog, true, [this] { LeseBtnClick(); },
                                    [this] { return ChartFile(); }}))
{
    // The layout is set on the chart page's first tab sheet, so the splitter fills that sheet.
    auto *selection = new QVBoxLayout(Charts->TabSheet1);
    // The totals list stands beside the selection: below it the window would not fit a low desktop.
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(CreateSelectionPage());
    splitter->addWidget(CreateTotalsPanel());
    // The selection keeps what its controls need; the totals list takes what is left.
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    selection->addWidget(splitter);
    // The totals panel shows only when the PROGRAMM section's MULTI key reads as a non-zero
    // number; a missing key defaults to "0", and text that is no number also gives 0 and hides it.
    Panel4->setVisible(Host().IniReadString(QStringLiteral("PROGRAMM"), QStringLiteral("MULTI"), QStringLiteral("0"))
                           .trimmed()
                           .toInt()
                       != 0);

    // Needs Charts and Memo1 in place: it adds to the chart tool bar and popup menu and renames
    // the memo's tab.
    CreateChartExtras();

    // Chart as the window shows archives.
    Chart().SetLnColor(QColor(0xFF, 0xFF, 0xFF));
    Chart().SetBGColor(Qt::black);
    Chart().SetNachKomma(2);
    Charts->UpDownNachKomma->setValue(2);
    Chart().Files().SetSaveInFile(false);
    Chart().Files().SetFileName(ProgramFolder::dataFolder());
    Charts->Kurve321->SetLanguage(ProgramLanguage());
    Chart().Clear();
    Chart().SetDaTiForm(dfHNS);
    Chart().SetGitter(km1Min);
    Chart().View().SetLaufAnzeige(true);
    // While running, one less than the sample ring's size is visible; ShowReadResult narrows this
    // to the count of a finished read.
    Chart().View().SetMaxVisible(ChartSamples::RingSize - 1);
    Chart().View().SetMaxLauf(300);
    Chart().View().SetMaxSich(50);
    // Channels 1 to ChannelCount each start from the chart's default curve record, so a channel
    // number indexes ChannelRecs directly; index 0 is left as it is.
    for (int i = 1; i <= ChannelCount; ++i)
        Charts->ChannelRecs.at(size_t(i)) = Chart().Samples().GetKurvenRec(0);

    // Reset before the labels and controls below are drawn, so they show its values.
    Period.Reset();
    SetupSteps();
    FinishCreate();
    // The texts check every group's first item.
    RadioAnzeige.SetItemIndex(1);
    Calendar1Change();
    ShowPeriodLabels();
    UpdatePeriodControls();
    // Opens the window at no less than 556 by 438 for the empty controls; LoadFinished and
    // ShowReadResult open it again at the current size once texts arrive.
    Charts->OpenReadable(QSize(556, 438));
}

// --- the station dialogue ---

void TWerteForm::SetupSteps()
{
    StationSteps &s = Steps();
    std::vector<StepBinding> steps;
    // One binding per command text, from StepWhoAmI to StepTotalsData in order, so a step number
    // indexes ArchiveCommandTable; StepIdent is given as the identification step.
    for (int step = StepWhoAmI; step <= StepTotalsData; ++step)
        steps.push_back(StepBinding{QString::fromLatin1(ArchiveCommandTable.at(size_t(step)))});
    s.SetTable(std::move(steps), StepIdent);
    // The archives are read from stations of model class 1 to 3 only.
    s.OnIdentified = [this] {
        // Other model classes get no queries at all, and LoadFinished then switches the window to
        // no access.
        if (Steps().ModelClass >= 1 && Steps().ModelClass <= 3)
            Steps().QueueQueries(StepInterval, StepNames);
    };
    s.OnBeforeReply = [this](const CommandRecord &head, QStringList &lines) { BeforeReply(head, lines); };
    // ReadLine returns true for every step, so no line stops a reply.
    s.OnLine = [this](const CommandRecord &head, int index, const QString &line) { return ReadLine(head, index, line); };
}

void TWerteForm::BeforeReply(const CommandRecord &head, QStringList &lines)
{
    // Kept for LoadFinished, which decides by the last reply's step what the load was for.
    m_lastStep = head.Step;
    // In block mode each archive reply raises BlockHeadPending for the RecordFilter before its
    // lines are judged.
    if (head.Step == StepArchive && Records.BlockMode)
        Records.BlockHeadPending = true;
    if (head.Step != StepIndex)
        return;
    // Message and no-access lines are dropped, so only the index values reach ParseIndexReply.
    QStringList values;
    for (const QString &line : lines)
        if (!ReplyClassifier::IsMessage(line) && !ReplyClassifier::IsNoAccess(line))
            values += line;
    const IndexReply index = ParseIndexReply(values);
    // A valid range queues the archive reads between the two indices; an invalid one shows both
    // numbers, and nothing is queued.
    if (index.Valid())
        QueueReads(index.From, index.To);
    else
        ShowError(FormatText(CaptionText(SharedTextId::InvalidArchiveRange),
                             {QString::number(index.From), QString::number(index.To)}));
}

bool TWerteForm::ReadLine(const CommandRecord &head, int index, const QString &line)
{
    switch (head.Step) {
    case StepInterval: {
        bool ok = false;
        const int seconds = line.trimmed().toInt(&ok);
        // Anything that is not a positive whole number falls back to 900 seconds: "0" or text
        // gives 900, while "300" stays 300.
        Interval = ok && seconds > 0 ? seconds : 900;
        break;
    }
    case StepFormat:
        // The first line (index 1) is told apart from the rest; FFlags is later passed to
        // ChannelListLines when the names arrive.
        ReadFormatLine(line, index == 1, FFlags);
        break;
    case StepNewest: {
        QString text = line;
        // A copy is passed because RecordTime may change the text; an unreadable line is counted
        // and echoed in the memo after "?: ".
        if (const std::optional<TDateTime> t = RecordTime(text)) {
            Newest = *t;
        } else {
            ++UnreadableLines;
            Memo1->appendPlainText(QStringLiteral("?: ") + line);
        }
        // Refreshed after every line, so the label shows the interval and the newest record time
        // as soon as they are read.
        LabIntervall->setText(IntervalText());
        break;
    }
    case StepEnergyUnits:
        // Units go into per-channel arrays that BuildChannelList indexes by channel number for the
        // chosen quantity.
        ReadChannelFields(Charts->EnergyUnits, line, 4);
        break;
    case StepPowerUnits:
        ReadChannelFields(Charts->PowerUnits, line, 4);
        break;
    case StepNames: {
        const QStringList lines = ChannelListLines(line, FFlags);
        // Adds only as many names as there is room for up to ChannelCount, and max keeps the count
        // from going negative. With a limit of 32 and 30 items already listed, only the first 2
        // lines are added.
        Charts->KanaBox->addItems(lines.mid(0, std::max(0, ChannelCount - Charts->KanaBox->count())));
        // A first read needs a channel: the first one until the operator chooses.
        if (Charts->KanaBox->selectedItems().isEmpty() && Charts->KanaBox->count() > 0)
            Charts->KanaBox->item(0)->setSelected(true);
        // At least one column of the list reads whole.
        Charts->KanaBox->setMinimumWidth(Charts->KanaBox->sizeHintForColumn(0) + 2 * Charts->KanaBox->frameWidth() + Charts->KanaBox->spacing() + 4);
        break;
    }
    case StepArchive:
        ReadRecord(line);
        break;
    case StepTotalsHead:
    case StepTotalsData:
        // The totals head and data lines both go to Collect, which tells them apart by the step;
        // the default QLocale's decimal point is passed as a single character.
        Totals.Collect(head.Step, line, QLocale().decimalPoint().at(0));
        break;
    default:
        break;
    }
    // Returns true for every step, including steps with no case here.
    return true;
}

void TWerteForm::ReadRecord(const QString &line)
{
    // Judge may rewrite the text and sets t to the record's time, so a copy is judged.
    QString text = line;
    TDateTime t = 0;
    switch (Records.Judge(text, t)) {
    case RecordFilter::Verdict::Add:
        try {
            // The first 17 characters are the time stamp, and the values start after one separator
            // at 18 and are split by semicolons. Only a sample that the chart takes counts as
            // accepted.
            if (Chart().AddStationLine(QStringView(text).left(17), QStringView(text).mid(18), false, u';'))
                Records.Accepted(t);
        } catch (const std::exception &e) {
            // A failed auto-save; the sample is kept.
            Records.Accepted(t);
            // The exception text is taken in the local 8-bit encoding.
            ShowError(QString::fromLocal8Bit(e.what()));
        }
        break;
    case RecordFilter::Verdict::Double:
        // A record whose time was already taken is logged with that time and not added again.
        Memo1->appendPlainText(QStringLiteral("DOUBLE: %1").arg(ChartTimeText(t)));
        break;
    // Late records are neither added nor logged.
    case RecordFilter::Verdict::Late:
        break;
    case RecordFilter::Verdict::Unreadable:
        ++UnreadableLines;
        Memo1->appendPlainText(QStringLiteral("?: ") + line);
        break;
    }
    // Called after every verdict, so the filter sees each line of the reply.
    Records.LineDone();
}

void TWerteForm::SendNextCommand()
{
    SendQueueHead();
}

void TWerteForm::StationIdentified()
{
    // The same print title heads the value table and the chart.
    const QString title = PrintTitle();
    Charts->OXADaten->Title = title;
    Chart().SetTitle(title);
    ShowPage(TChartPage::SelectionPage);
}

void TWerteForm::TargetChanged()
{
    // Clearing LastSelection makes the next read of the new station's channels set fresh names and
    // colours and rescale.
    Charts->KanaBox->clear();
    Charts->LastSelection.clear();
}

void TWerteForm::AccessRefused()
{
    // A station of the totals list refused: what was collected is kept, the window stays ready.
    if (Totals.Running) {
        // Writes without naming the file on the status bar.
        EndTotalsRun(false);
        SetToolbarState(ToolbarState::Ready);
    }
}

void TWerteForm::LoadFinished(bool)
{
    // A view reads only: the read right was checked with the identification.
    SetToolbarState(ToolbarState::Ready);
    ShowStationStatus();
    // The station's lists and texts may need more room than the empty controls did.
    Charts->OpenReadable(size());
    const StationSteps &s = Steps();
    // These classes were given no queries in SetupSteps, so the window stays at no access.
    if (s.ModelClass < 1 || s.ModelClass > 3) {
        SetToolbarState(ToolbarState::NoAccess);
        ShowAccessDenied(Meld, Panel1, s.UserNumber, akRead, s.LocalStation, false);
        return;
    }
    const int last = m_lastStep;
    // A totals run ends here only if its last reply was a totals step; EndTotalsRun(true) writes
    // the file and names it on the status bar.
    if (Totals.Running && (last == StepTotalsHead || last == StepTotalsData)) {
        EndTotalsRun(true);
        return;
    }
    ShowPage(TChartPage::SelectionPage);
    // A selection restored from the settings can only be applied once the channel names are
    // listed.
    if (!Charts->PendingSelection.isEmpty())
        Charts->ApplyPendingSelection();
    if (AutoRead) {
        // Cleared as the read starts: a read that ends without records must not start another.
        LeseBtnClick();
        AutoRead = false;
        return;
    }
    // Only a load whose last step was an archive read shows a result; any other load ends on the
    // selection page.
    if (last == StepArchive)
        ShowReadResult();
}

void TWerteForm::ShowReadResult()
{
    // A read with no accepted records leaves the chart's view and page as they were.
    if (Records.Count <= 0)
        return;
    // Keeps at least 2 visible and 3 running samples: 1 record gives 2 and 3, while 500 records
    // give 500 and 500.
    Chart().View().SetMaxVisible(std::max(2, Records.Count));
    Chart().View().SetMaxLauf(std::max(3, Records.Count));
    // Only a changed channel selection rescales; otherwise BuildChannelList has already restored
    // the old ranges.
    if (AutoScaleFlag)
        Charts->AutoScaleCurves();
    LabGrafBeze->setText(CaptionText(Descriptor.TextId));
    Charts->OpenReadable(size());   // the caption widens the chart's tool bar
    Chart().View().ToggleWholeView();
    // SavedPage counts from 1 and pages from 0: a saved page above 1 reopens page SavedPage - 1,
    // so 3 gives page 2, and anything else gives the chart page.
    ShowPage(Charts->SavedPage > 1 ? Charts->SavedPage - 1 : int(TChartPage::ChartPage));
    if (!ErrorShown())
        ShowStatus(Meld, Panel1, RecordsText.arg(Records.Count), 0);
}

void TWerteForm::WMStationTimeout()
{
    // After the base class has handled the timeout, the totals read button is enabled again and
    // any totals run is abandoned.
    TStationForm::WMStationTimeout();
    TBGesRead->setEnabled(true);
    Totals.Abandon();
}

// --- period ---

QString TWerteForm::IntervalText() const
{
    // The seconds go through the free IntervalText function, not this member, and Newest is shown
    // to the second.
    return FormatText(CaptionText(SharedTextId::IntervalNewest),
                      {::IntervalText(QString::number(Interval)),
                       DecodeDateTime(Newest).toString(QStringLiteral("dd.MM.yy hh:mm:ss"))});
}

void TWerteForm::ShowPeriodLabels()
{
    // Dates use the program's locale; times use WertePeriod's own format.
    const QLocale locale = ProgramLocale();
    LabStart->setText(FormatText(CaptionText(WerteTextId::StartLabel),
                                 {WertePeriod::DayText(Period.StartDate, locale), WertePeriod::TimeText(Period.StartTime)}));
    LabEnd->setText(FormatText(CaptionText(WerteTextId::EndLabel),
                               {WertePeriod::DayText(Period.EndDate, locale), WertePeriod::TimeText(Period.EndTime)}));
}

void TWerteForm::UpdatePeriodControls()
{
    // The calendar, the start and end labels and the set buttons only matter for a quantity item
    // up to qP with the interval period; every other choice reads the descriptor's fixed range.
    const bool interval = RadioMess.ItemIndex() <= qP && RadioZeit.ItemIndex() == pInterval;
    for (QWidget *control : {static_cast<QWidget *>(GroupCalendar), static_cast<QWidget *>(LabStart),
                             static_cast<QWidget *>(LabEnd), static_cast<QWidget *>(SpeedButton1),
                             static_cast<QWidget *>(SpeedButton2)})
        control->setEnabled(interval);
}

void TWerteForm::RadioMessClick()
{
    UpdatePeriodControls();
}

void TWerteForm::RadioZeitClick()
{
    UpdatePeriodControls();
    const int period = RadioZeit.ItemIndex();
    // The label shows the interval and the newest time for the interval item, and a fixed length
    // for the others.
    LabIntervall->setText(period == pInterval ? IntervalText() : QString::fromLatin1(PeriodLengths.at(size_t(period - 1))));
}

void TWerteForm::UpMonatClick(bool next)
{
    if (next)
        Calendar1->showNextMonth();
    else
        Calendar1->showPreviousMonth();
}

void TWerteForm::Calendar1Change()
{
    // Panel5 stands in for the hidden navigation bar: the month name in the calendar's locale, a
    // slash, and the year.
    Panel5->setText(QStringLiteral("%1/%2")
                        .arg(Calendar1->locale().standaloneMonthName(Calendar1->monthShown()))
                        .arg(Calendar1->yearShown()));
}

void TWerteForm::SpeedButton1Click()
{
    // The calendar's selected day and the HH:MM text of the time field become the start.
    Period.SetStart(Calendar1->selectedDate(), MaEdTime->text());
    ShowPeriodLabels();
}

void TWerteForm::SpeedButton2Click()
{
    Period.SetEnd(Calendar1->selectedDate(), MaEdTime->text());
    ShowPeriodLabels();
}

// --- read ---

ChannelSelection TWerteForm::BuildChannelList()
{
    // Energy units serve qE and qEMax; power units serve every other quantity.
    const int quantity = RadioMess.ItemIndex();
    const auto &units = quantity == qE || quantity == qEMax ? Charts->EnergyUnits : Charts->PowerUnits;
    std::vector<uint8_t> lines;
    // Line numbers above 255 are clamped to fit a byte; FitChannelSelection then fits the lines to
    // the list's count.
    for (int line : Charts->SelectedLines())
        lines.push_back(uint8_t(std::min(line, 255)));
    const ChannelSelection selection = FitChannelSelection(lines, Charts->KanaBox->count());
    // A corrected selection is marked in the list, so the list shows the channels that will be
    // read.
    if (selection.Corrected)
        for (uint8_t channel : selection.Channels)
            Charts->KanaBox->item(channel - 1)->setSelected(true);
    Charts->SetCurveCount(int(selection.Channels.size()));
    Chart().View().SetLaufAnzeige(false);
    const QString text = Charts->SelectionText();
    // Ranges are kept for a restored read or when the selection text matches the last one.
    // Otherwise names and colours are set fresh, and ShowReadResult rescales.
    const bool keepRanges = AutoRead || text == Charts->LastSelection;
    AutoScaleFlag = !keepRanges;
    Charts->SelectedChannels.clear();
    for (size_t k = 0; k < selection.Channels.size(); ++k) {
        const int channel = selection.Channels.at(k);
        Charts->SelectedChannels.push_back(channel);
        TKurvenRec &record = Charts->ChannelRecs.at(size_t(channel));
        if (!keepRanges) {
            record.Name = NameOfListLine(Charts->KanaBox->item(channel - 1)->text());
            // Colours cycle through 14: channel 15 gets colour 1 and channel 14 gets colour 0.
            record.Colour = channel % 14;
        }
        // The unit is set on every read because the quantity may have changed.
        record.Unit = units.at(size_t(channel));
        Charts->ShowCurve(int(k), record);
        if (keepRanges)
            Chart().Samples().SetOriginalRange(int(k), record.Low, record.High);
    }
    Charts->LastSelection = text;
    return selection;
}

void TWerteForm::LeseBtnClick()
{
    // Every read starts with a new RecordFilter and a zero count of unreadable lines.
    Records = RecordFilter{};
    UnreadableLines = 0;
    const TDateTime start = Period.Start(), end = Period.End();
    const int quantity = RadioMess.ItemIndex(), period = RadioZeit.ItemIndex();
    // The chart is cleared and titled before the checks, so a refused read leaves an empty chart
    // under the new title.
    Chart().Clear();
    Chart().SetTitle(QStringLiteral("%1 %2 %3").arg(ComboBox1->currentText(),
                                                       RadioMess.Buttons->button(quantity)->text(),
                                                       RadioZeit.Buttons->button(period)->text()));
    BeginAction();
    // Only the interval period needs start before end; the fixed periods ignore the calendar.
    if (start >= end && period == pInterval) {
        ShowError(FormatText(CaptionText(SharedTextId::StartNotBeforeEnd), {StationMinuteText(start), StationMinuteText(end)}));
        return;
    }
    const size_t selected = Charts->SelectedLines().size();
    const bool maxima = quantity == qEMax || quantity == qPMax;
    // Maxima are read for exactly one channel; other quantities need 1 to ChannelCount channels.
    if (maxima && selected != 1) {
        ShowError(CaptionText(SharedTextId::SelectOneChannel));
        return;
    }
    if (!maxima && (selected < 1 || selected > size_t(ChannelCount))) {
        ShowError(FormatText(CaptionText(SharedTextId::SelectChannels), {QString::number(ChannelCount)}));
        return;
    }
    Descriptor = DescriptorOf(quantity, period);
    const ChannelSelection selection = BuildChannelList();
    // The channel list text is cut to ListTextLimit characters.
    Descriptor.ChannelList = selection.Text.left(ListTextLimit);
    if (selection.Corrected)
        QTimer::singleShot(0, this, [this] { ShowStatus(Meld, Panel1, ChannelsCorrected, 0); });
    Chart().SetDaTiForm(Descriptor.DaTiForm);
    Chart().SetAequi(Descriptor.Equidistant);
    Records.Maxima = maxima;
    // Maxima and fixed periods queue the descriptor's own index range at once. An interval read
    // first asks for the index range of start to end, and BeforeReply queues the reads from the
    // reply.
    if (maxima || period != pInterval) {
        Records.PeriodMode = !maxima;
        QueueReads(Descriptor.From, Descriptor.To);
    } else {
        // The interval's end is handed to the filter for judging the records.
        Records.EndOfPeriod = end;
        Steps().QueueStep(StepIndex, IndexQueryText(start, end));
    }
    SendNextCommand();
}

void TWerteForm::QueueReads(int from, int to)
{
    // Whether RadioAnzeige's item 0 is checked decides the time reference in every command.
    const QString reference = TimeReference(RadioAnzeige.ItemIndex() == 0);
    ArchiveReads reads;
    // Block reads also write their plan into the cleared memo and put the filter into block mode,
    // which BeforeReply checks for each archive reply.
    if (Descriptor.Block) {
        reads = BlockReads(Descriptor.Tag, reference, Descriptor.ChannelList, from, to);
        Memo1->clear();
        for (const QString &line : reads.Memo)
            Memo1->appendPlainText(line);
        Records.BlockMode = true;
    } else {
        reads = EntryReads(Descriptor.Tag, reference, Descriptor.ChannelList, from, to);
    }
    for (const QString &command : reads.Commands)
        Steps().QueueStep(StepArchive, command);
    // The step total grows by exactly the number of archive commands queued.
    Steps().StepTotal += int(reads.Commands.size());
}

QString TWerteForm::ChartFile() const
{
    // VALUES.TMP in the same data folder that the constructor gives the chart's files.
    return ProgramFolder::dataFolder() + QStringLiteral("VALUES.TMP");
}

// --- chart page and popup extras ---

void TWerteForm::UpKursorClick(int position)
{
    // The spin box may jump several positions, but the cursor moves one step toward it per change;
    // the chart's OnCursPos then sets the box to the true position.
    const int delta = position - Chart().View().CursorPos();
    if (delta != 0)
        Charts->Kurve321->MoveCursor(delta > 0 ? 1 : -1);
}

void TWerteForm::Info1Click()
{
    // Toggled from a hidden popup item that is reached by its shortcut.
    Chart().SetProtokoll(!Chart().Protokoll());
}

void TWerteForm::qui1Click()
{
    Chart().SetAequi(!Chart().Aequi());
}

void TWerteForm::ShowInfo1Click()
{
    const int page = PageControl1->indexOf(Memo1);
    // Shows or hides the diagnostics memo's tab.
    PageControl1->setTabVisible(page, !PageControl1->isTabVisible(page));
}

// --- totals ---

void TWerteForm::TBGesSeleClick()
{
    BeginAction();
    // Lines above ChannelCount are left out, and an empty result is refused before the totals list
    // changes.
    std::vector<uint8_t> channels;
    for (int line : Charts->SelectedLines())
        if (line <= ChannelCount)
            channels.push_back(uint8_t(line));
    if (channels.empty()) {
        ShowError(FormatText(CaptionText(SharedTextId::SelectChannels), {QString::number(ChannelCount)}));
        return;
    }
    // The current target station and the channels are handed to Totals.Select, and the list is
    // redrawn from its entries.
    Totals.Select(Steps().TargetStation, channels);
    ShowTotalsList();
}

void TWerteForm::TBGesDelClick()
{
    // Without a current row nothing is removed; the list is redrawn either way.
    if (LBGesamt->currentRow() >= 0)
        Totals.Entries.removeAt(LBGesamt->currentRow());
    ShowTotalsList();
}

void TWerteForm::ShowTotalsList()
{
    LBGesamt->clear();
    LBGesamt->addItems(Totals.Entries);
}

void TWerteForm::TBGesLoadClick()
{
    // The old list is cleared before the dialog, so cancelling leaves it empty.
    Totals.Entries.clear();
    ShowTotalsList();
    const QString file = ChooseFile(WerteTextId::TotalsDialog, false);
    if (!file.isEmpty())
        LoadTotalsList(file);
}

void TWerteForm::LoadTotalsList(const QString &file)
{
    QFile in(file);
    constexpr qint64 MaxListBytes = 1024 * 1024;
    // A file that fails to open or is larger than 1 MiB is refused as a wrong format before
    // anything is read.
    if (!in.open(QIODevice::ReadOnly) || in.size() > MaxListBytes) {
        ShowError(CaptionText(SharedTextId::WrongFileFormat));
        return;
    }
    // The whole file is converted from the ANSI code page; LoadList returns the skipped and total
    // line counts, such as 2 of 10.
    const auto [skipped, total] = Totals.LoadList(AnsiToUnicode(in.read(in.size())));
    ShowTotalsList();
    if (skipped > 0)
        ShowError(FormatText(CaptionText(SharedTextId::LinesNotTaken), {QString::number(skipped), QString::number(total)}));
}

void TWerteForm::TBGesSaveClick()
{
    // An empty list writes no file and opens no dialog.
    if (Totals.Entries.isEmpty())
        return;
    const QString file = ChooseFile(WerteTextId::TotalsDialog, true);
    if (!file.isEmpty())
        WriteAnsiFile(file, Totals.ListText());
}

void TWerteForm::TBGesReadClick()
{
    BeginAction();
    // A run of the window's own is on the step list; after a timeout what is left of it is dropped.
    if (Totals.Entries.isEmpty() || (!Steps().StepList.isEmpty() && !Steps().TimedOut))
        return;
    const QString file = ChooseFile(WerteTextId::ChartDialog, true);
    if (file.isEmpty())
        return;
    Steps().StepList.Clear();
    // The button stays disabled while the run goes on and is enabled again if the period is
    // refused; EndTotalsRun and WMStationTimeout enable it as well.
    TBGesRead->setEnabled(false);
    if (!ReadTotals(file))
        TBGesRead->setEnabled(true);
}

bool TWerteForm::ReadTotals(const QString &file)
{
    const TDateTime start = Period.Start(), end = Period.End();
    const TDateTime now = EncodeDateTime(QDate::currentDate(), QTime::currentTime());
    // The period must end after it starts and must lie wholly in the past, so an end later than
    // now is refused.
    if (!(end > start && now > end)) {
        const QLocale locale = ProgramLocale();
        ShowError(FormatText(CaptionText(SharedTextId::StartNotBeforeEnd),
                             {WertePeriod::DayText(start, locale), WertePeriod::DayText(end, locale)}));
        return false;
    }
    StationSteps &s = Steps();
    for (const QString &entry : std::as_const(Totals.Entries)) {
        // Each entry names its station; only the text after a command's first space is queued,
        // addressed to that station.
        const uint8_t station = TextToStation(entry);
        for (const TotalsCommand &command :
             TotalsCommands(entry, RadioMess.ItemIndex(), RadioZeit.ItemIndex(), RadioAnzeige.ItemIndex() == 0, start, end))
            s.QueueStep(command.Step, command.Text.section(QLatin1Char(' '), 1), station);
    }
    // Begin follows the queueing, and then the first command goes out.
    Totals.Begin(file);
    SendNextCommand();
    return true;
}

void TWerteForm::EndTotalsRun(bool report)
{
    // Enabled first, so an exception from Finish still leaves the button usable.
    TBGesRead->setEnabled(true);
    try {
        // Writes what was collected; an exception shows its text as an error, and no file name is
        // reported.
        Totals.Finish();
        if (report && !ErrorShown())
            ShowStatus(Meld, Panel1, FormatText(CaptionText(SharedTextId::FileStatus), {Totals.File}), 0);
    } catch (const std::exception &e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

// --- pages ---

bool TWerteForm::ButtonAllowed(int button, const QWidget *page) const
{
    return Charts->ButtonAllowed(button, page);
}

void TWerteForm::PageControl1Change(int index)
{
    UpdatePageButtons();
    // The value table is filled only when its tab is opened.
    if (PageControl1->widget(index) == Charts->OXADaten)
        Charts->FillValueTable();
    ShowStationStatus();
    FocusPageLater(index);
}

void TWerteForm::WMFocusPage(int index)
{
    // Pages that the chart page does not focus are passed to the base class.
    if (!Charts->FocusSheet(PageControl1->widget(index), Charts->KanaBox))
        TStationForm::WMFocusPage(index);   // the memo
}

bool TWerteForm::MayClose()
{
    // The legend is hidden, and closing is never refused.
    Charts->Legend->hide();
    return true;
}

void TWerteForm::resizeEvent(QResizeEvent *event)
{
    TStationForm::resizeEvent(event);
    // The value table's columns follow the new width.
    Charts->OXADaten->FitColumnWidths();
}

// --- settings ---

void TWerteForm::SaveState(int number) const
{
    TStationForm::SaveState(number);
    // Everything goes to this window's numbered section: the chart page's state, the three radio
    // items as MASKE, and the period as DAT.
    const QString section = SectionName(Kind(), number);
    Charts->SaveState(section);
    // Items 2, 1 and 0 are stored as "2;1;0", in the order Mess, Zeit, Anzeige.
    Host().IniWriteString(section, QStringLiteral("MASKE"),
                          QStringLiteral("%1;%2;%3").arg(RadioMess.ItemIndex()).arg(RadioZeit.ItemIndex()).arg(RadioAnzeige.ItemIndex()));
    Host().IniWriteString(section, QStringLiteral("DAT"), Period.Dat());
}

void TWerteForm::RestoreState(int number)
{
    TStationForm::RestoreState(number);
    const IniFile *settings = Host().Settings();
    // Without settings the window keeps the constructor's defaults.
    if (settings == nullptr)
        return;
    const QString section = WindowRestoreSection(*settings, Kind(), number);
    Charts->RestoreState(*settings, section);
    if (const std::optional<QString> maske = settings->Value(section, QStringLiteral("MASKE"))) {
        // A MASKE that does not parse falls back to items 0, 1, 0; a missing key leaves the radio
        // groups as they are, and an index with no button is ignored.
        const std::array<int, 3> items = ParseMaske(*maske).value_or(std::array<int, 3>{0, 1, 0});
        RadioMess.SetItemIndex(items.at(0));
        RadioZeit.SetItemIndex(items.at(1));
        RadioAnzeige.SetItemIndex(items.at(2));
    }
    Period.SetDat(settings->ReadString(section, QStringLiteral("DAT"), QString()));
    // The period labels and the interval label follow the restored items.
    ShowPeriodLabels();
    RadioZeitClick();
    // A saved page beyond the selection makes LoadFinished start a read as soon as the next load
    // ends.
    AutoRead = Charts->SavedPage > 1;
}
