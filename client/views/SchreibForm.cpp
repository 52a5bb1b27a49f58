/*
 * The recorder window's form builds the selection page and a range row under the chart's tool bar,
 * then takes the preparation replies into unit tables, analog codes and channel names. A start
 * checks the chosen mode and builds one request for channels, a free command or registers, and
 * keeps it in m_request; PollCommand hands that text to the polling. PollLines turns the first two
 * lines of each reply into a chart sample, and the table page mirrors those samples. SavedMode
 * holds the item restored from the settings until LoadFinished has used it. RestoreState reads
 * back the six-field MASKE line that SaveState writes.
 */
#include "SchreibForm.h"

#include "ChildHost.h"
#include "ClientTexts.h"
#include "DesktopWindow.h"
#include "GrafikInfo.h"
#include "ImageList.h"
#include "IniFile.h"
#include "KurvenParam32.h"
#include "ParaGrid.h"
#include "ProgramFolder.h"
#include "SchreibRequests.h"
#include "StationIdent.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using namespace SchreibTextId;

// An edit with its up-down: the up-down writes its position into the edit, a number typed
// within its range moves the up-down.
QSpinBox *UpDownFor(QLineEdit *edit, int min, int max, int position)
{
    auto *upDown = new QSpinBox;
    upDown->setRange(min, max);
    upDown->setValue(position);
    // The up-down is made as wide as it is tall, so only a square of arrows stands beside the
    // edit.
    upDown->setFixedWidth(upDown->sizeHint().height());
    // Only its arrows show: the number stands in the edit beside it.
    QPalette palette = upDown->palette();
    palette.setColor(QPalette::Text, Qt::transparent);
    upDown->setPalette(palette);
    QObject::connect(upDown, &QSpinBox::valueChanged, edit, [edit](int value) { edit->setText(QString::number(value)); });
    // textEdited fires only on typing, not on setText, so the up-down's own writes never loop back
    // here. The blocker keeps setValue from rewriting what the user typed, so "07" stays as typed.
    // A number outside the range, or text that is not a number, leaves the up-down where it was.
    QObject::connect(edit, &QLineEdit::textEdited, upDown, [upDown](const QString &text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok && value >= upDown->minimum() && value <= upDown->maximum()) {
            const QSignalBlocker blocker(upDown);
            upDown->setValue(value);
        }
    });
    return upDown;
}

// The trailing stretch keeps the widgets at their natural width, packed to the left.
QWidget *WidgetRow(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return row;
}

// RadioMess items by model class 1, 2 and 3.
int MeasuringItemsOf(int modelClass)
{
    // Class 1 gives 3 items and class 2 gives 4. Any other value gives 7, which is why the
    // selection page is first built with class 3.
    return modelClass == 1 ? 3 : modelClass == 2 ? 4 : 7;
}

} // namespace

TSchreibForm::TSchreibForm(ChildHost &host)
    : TStationForm(host, Caption, HelpContext, false),
      Charts(new TChartPage(*this, {Image, FileDialog, false, [this] { LeseBtnClick(); }, [this] { return ChartFile(); }}))
{
    CreateSelectionPage();
    CreateChartTools();

    connect(&Chart(), &ChartModel::OnLaufChange, this, [this](bool live) { Guard([&] { Kurve321LaufChange(live); }); });
    connect(&Chart(), &ChartModel::OnSchreiben, this,
            [this](const QString &file) { Guard([&] { Kurve321Schreiben(file); }); });
    connect(&Chart(), &ChartModel::OnMinMax, this, [this](int curve) { Guard([&] { Kurve321MinMax(curve); }); });

    std::vector<StepBinding> steps;
    // Steps 0 through SchreibStep::Names (5) inclusive give six table entries.
    for (int step = 0; step <= SchreibStep::Names; ++step)
        steps.push_back({QLatin1String(RecorderCommandTable.at(size_t(step)))});
    Steps().SetTable(steps, 1);
    // The analog-unit step is dropped only for model class 1; every other step runs for all
    // classes.
    Steps().StepFilter = [this](int step) { return step != SchreibStep::AnalogUnits || Steps().ModelClass != 1; };
    Steps().OnLine = [this](const CommandRecord &head, int, const QString &line) {
        return ReadPreparationLine(head.Step, line);
    };
    FinishCreate();
    Chart().Files().SetFileName(ProgramFolder::dataFolder() + windowTitle());
    // EditBereich already holds "100" before its textChanged connection exists, so the range is
    // applied here by hand. Chart MaxLauf becomes 100, and the enable states match the default
    // radio item.
    RadioMessClick();
    EditBereichChange();
    Charts->OpenReadable(QSize(576, 411));
}

void TSchreibForm::CreateSelectionPage()
{
    LabKanal = new QLabel;
    LabRate = new QLabel;
    EditRate = new QLineEdit;
    UpDownRate = UpDownFor(EditRate, MinRate, MaxRate, 1);
    EditRate->setText(QString::number(DefaultRate));
    RadioMess = new QGroupBox;
    LangRadioGroup(RadioMess, Measure, MeasuringItemsOf(3));
    GroupMess = new QGroupBox;
    auto *registers = new QGridLayout(GroupMess);
    // Eight boxes per column: index 0..7 fill column 0, and 8..14 fill rows 0..6 of column 1.
    // Index 9, for example, lands in row 1, column 1.
    for (size_t i = 0; i < Check.size(); ++i) {
        Check.at(i) = new QCheckBox(QLatin1String(RecorderRegisterTable.at(i).Name));
        registers->addWidget(Check.at(i), int(i % 8), int(i / 8));
    }
    LabStack = new QLabel;
    EditStack = new QLineEdit;
    UpDownStack = UpDownFor(EditStack, MinStack, MaxStack, 1);
    EditStack->setText(QStringLiteral("1"));
    LabBefehl = new QLabel;
    EditBefehl = new QLineEdit;
    EditBefehl->setMaxLength(200);
    CheckFile = new QCheckBox;

    auto *left = new QVBoxLayout;
    left->addWidget(LabKanal);
    left->addWidget(Charts->KanaBox, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(WidgetRow({LabRate, EditRate, UpDownRate}));
    right->addWidget(RadioMess);
    right->addWidget(GroupMess);
    right->addWidget(WidgetRow({LabStack, EditStack, UpDownStack}));
    right->addWidget(LabBefehl);
    right->addWidget(EditBefehl);
    right->addWidget(CheckFile);
    right->addStretch();
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    ShowScrolled(Charts->TabSheet1, page);
    // The register group stays hidden until SetMeasuringMode finds a register model class.
    GroupMess->hide();

    ConnectMeasuringItems();
    connect(CheckFile, &QCheckBox::clicked, this, [this] { Guard([this] { CheckFileClick(); }); });
}

void TSchreibForm::CreateChartTools()
{
    BtnLaufStop = new QAction(this);
    BtnLaufStop->setCheckable(true);
    BtnLaufOn = new QAction(this);
    Charts->ToolBar1->insertAction(Charts->BtnGesKurve, BtnLaufStop);
    Charts->ToolBar1->insertAction(Charts->BtnGesKurve, BtnLaufOn);
    connect(BtnLaufStop, &QAction::triggered, this, [this] { Guard([this] { BtnLaufStopClick(); }); });
    connect(BtnLaufOn, &QAction::triggered, this, [this] { Guard([this] { BtnLaufOnClick(); }); });
    LabBereichText = new QLabel;
    EditBereich = new QLineEdit;
    EditBereich->setFixedWidth(50);
    UpDownBereich = UpDownFor(EditBereich, 50, 200, 100);
    EditBereich->setText(QStringLiteral("100"));
    LabBereich = new QLabel;
    // The range stands in a row of its own under the chart's tool bar: in one row the page would be
    // wider than a low desktop.
    RangeBar = new QToolBar;
    RangeBar->addWidget(LabBereichText);
    RangeBar->addWidget(EditBereich);
    RangeBar->addWidget(UpDownBereich);
    RangeBar->addWidget(LabBereich);
    // If the chart page's layout is not a box layout, the range row is never placed.
    if (auto *chartPage = qobject_cast<QBoxLayout *>(Charts->layout()))
        chartPage->insertWidget(chartPage->indexOf(Charts->ToolBar1) + 1, RangeBar);
    connect(EditBereich, &QLineEdit::textChanged, this, [this] { Guard([this] { EditBereichChange(); }); });
}

void TSchreibForm::ApplyWindowTexts()
{
    LangLabelListBox(LabKanal, Charts->KanaBox, Channels);
    LangLabelUpDown(LabRate, UpDownRate, Rate, 0, UpDownRate->value(), MinRate, MaxRate);
    // The checked index is read before LangRadioGroup relabels the items, then checked again. The
    // item count stays the one the model class chose.
    const int item = MeasuringItem();
    LangRadioGroup(RadioMess, Measure, int(RadioGroupItems(RadioMess).size()));
    if (item >= 0)
        RadioGroupItems(RadioMess).at(item)->setChecked(true);
    LangGroupBox(GroupMess, Measure);
    LangLabelUpDown(LabStack, UpDownStack, Stack, 0, UpDownStack->value(), MinStack, MaxStack);
    LangLabelEdit(LabBefehl, EditBefehl, EditBefehl->text(), Command, 0);
    LangCheckBox(CheckFile, AutoSave);
    LangLabelUpDown(LabBereichText, UpDownBereich, Range, 0, UpDownBereich->value(), 50, 200);
    LangToolButton(BtnLaufStop, ChartPageTextId::LiveStop, ImageListIcon(40), true, true);
    LangToolButton(BtnLaufOn, ChartPageTextId::LiveOn, ImageListIcon(41), true, true);
    Charts->ApplyTexts();
}

QString TSchreibForm::ChartFile() const
{
    return ChartFileInProgramFolder(windowTitle(), QStringLiteral(".TMP"));
}

// The items LangRadioGroup made anew run RadioMessClick too.
void TSchreibForm::ConnectMeasuringItems()
{
    // The property marks buttons that are already connected. Buttons kept from an earlier
    // LangRadioGroup are skipped, so each click runs RadioMessClick once.
    for (QRadioButton *item : RadioGroupItems(RadioMess)) {
        if (item->property("MeasuringItem").toBool())
            continue;
        item->setProperty("MeasuringItem", true);
        connect(item, &QRadioButton::clicked, this, [this] { Guard([this] { RadioMessClick(); }); });
    }
}

// --- preparation ---

bool TSchreibForm::ReadPreparationLine(int step, const QString &line)
{
    // Steps this form does not handle return false, which leaves their lines to the caller.
    switch (step) {
    case SchreibStep::EnergyUnits: ReadChannelFields(Charts->EnergyUnits, line, 4); break;
    case SchreibStep::PowerUnits: ReadChannelFields(Charts->PowerUnits, line, 4); break;
    case SchreibStep::AnalogUnits: {
        // One field per analog channel, stored from index 1. "A;;V" gives AnalogCount 3 with codes
        // A, '0', V for channels 1 to 3. Fields past MaxChannels are dropped.
        const QStringList fields = line.split(QLatin1Char(';'));
        AnalogCount = std::min(int(fields.size()), TChartPage::MaxChannels);
        for (int i = 0; i < AnalogCount; ++i)
            AnalogCodes.at(size_t(i) + 1) = fields.at(i).isEmpty() ? QLatin1Char('0') : fields.at(i).at(0);
        break;
    }
    case SchreibStep::Names:
        // Each name gets a four-character prefix with a right-aligned number, such as "K 1=" or
        // "K12=". BuildChannelRequest's mid(4, 8) strips that prefix again. Names stop once the
        // list holds MaxChannels entries.
        for (const QString &name : line.split(QLatin1Char(';'))) {
            if (Charts->KanaBox->count() >= TChartPage::MaxChannels)
                break;
            Charts->KanaBox->addItem(QString::asprintf("K%2d=", Charts->KanaBox->count() + 1) + name);
        }
        break;
    default: return false;
    }
    return true;
}

void TSchreibForm::StationIdentified()
{
    // The names and analog count are emptied so a new station's lines do not add to the old ones.
    // SetMeasuringMode then gets the restored item, or -1, which keeps the current choice.
    Charts->KanaBox->clear();
    AnalogCount = 0;
    SetMeasuringMode(SavedMode);
}

void TSchreibForm::LoadFinished(bool)
{
    // A view reads only: the read right was checked with the identification.
    SetToolbarState(ToolbarState::Ready);
    ShowStationStatus();
    // The station's lists and texts may need more room than the empty controls did.
    Charts->OpenReadable(size());
    StartViewPolling();
    if (!Charts->PendingSelection.isEmpty()) {
        Charts->ApplyPendingSelection();
        // A restored window goes on recording, but never sends a free command by itself.
        if (Charts->SavedPage > 1 && MeasuringItem() != FreeCommandItem) {
            // LeseBtnClick runs while SavedMode is still set. BuildChannelRequest therefore treats
            // the start as a restore and keeps the stored ranges instead of fresh names, colours
            // and auto-scale.
            LeseBtnClick();
            ShowPage(Charts->SavedPage - 1);
        }
    }
    Charts->PendingSelection.clear();
    SavedMode = -1;
}

void TSchreibForm::TargetChanged()
{
    // With m_request empty, PollCommand has nothing to send until the next start.
    m_request.clear();
    StopPolling();
    ShowPage(TChartPage::SelectionPage);
    Charts->LastSelection.clear();
}

// --- measuring mode ---

int TSchreibForm::MeasuringItem() const
{
    const QList<QRadioButton *> items = RadioGroupItems(RadioMess);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked())
            return i;
    return -1;
}

bool TSchreibForm::RegisterMode() const
{
    return Steps().ModelClass == 4 || Steps().ModelClass == 5;
}

void TSchreibForm::SetMeasuringMode(int mode)
{
    // Only classes 1 to 3 rebuild the items. With mode -1 the current index is checked again if it
    // still exists. A current 5 on a class-1 station, which has 3 items, leaves nothing checked.
    const int modelClass = Steps().ModelClass;
    if (modelClass >= 1 && modelClass <= 3) {
        const int current = MeasuringItem();
        LangRadioGroup(RadioMess, Measure, MeasuringItemsOf(modelClass));
        ConnectMeasuringItems();
        const QList<QRadioButton *> items = RadioGroupItems(RadioMess);
        const int chosen = mode >= 0 ? mode : current;
        if (chosen >= 0 && chosen < items.size())
            items.at(chosen)->setChecked(true);
    }
    // Register mode swaps the channel list and radio items for the register check boxes.
    const bool registers = RegisterMode();
    Charts->KanaBox->setVisible(!registers);
    LabKanal->setVisible(!registers);
    RadioMess->setVisible(!registers);
    GroupMess->setVisible(registers);
    RadioMessClick();
}

void TSchreibForm::RadioMessClick()
{
    // In register mode the free-command item never enables the stack and command edits.
    const bool command = MeasuringItem() == FreeCommandItem && !RegisterMode();
    for (QWidget *w : std::initializer_list<QWidget *>{EditStack, UpDownStack, EditBefehl})
        w->setEnabled(command);
    Charts->KanaBox->setEnabled(!command);
}

QString TSchreibForm::ChannelUnitText(int channel) const
{
    // Channels outside 1..MaxChannels have no unit and give an empty text.
    if (channel < 1 || channel > TChartPage::MaxChannels)
        return QString();
    return AnalogUnitText(AnalogCodes.at(size_t(channel)), Charts->EnergyUnits.at(size_t(channel)),
                          Charts->PowerUnits.at(size_t(channel)));
}

bool TSchreibForm::HasValidAnalogSelection() const
{
    const std::vector<int> lines = Charts->SelectedLines();
    return !lines.empty() && std::ranges::all_of(lines, [this](int line) { return line <= AnalogCount; });
}

// --- start ---

void TSchreibForm::LeseBtnClick()
{
    // Recording stops before any check, so a start that is refused leaves nothing running.
    m_request.clear();
    StopPolling();
    m_firstReply = true;
    const int item = MeasuringItem();
    const QList<QRadioButton *> items = RadioGroupItems(RadioMess);
    // The title is the station combo's text plus the item text with its '&' marks removed.
    Chart().SetTitle(QStringLiteral("%1 %2").arg(ComboBox1->currentText(),
                                                    item >= 0 ? items.at(item)->text().remove(QLatin1Char('&')) : QString()));
    const int selected = int(Charts->SelectedLines().size());
    QString request;
    // Register mode is checked first and ignores the radio items. Then comes the free command,
    // then a count of 1 to MaxSelected (24) lines. Only items past FreeCommandItem also need lines
    // within the analog count.
    if (RegisterMode()) {
        const int count = int(std::ranges::count_if(Check, [](const QCheckBox *box) { return box->isChecked(); }));
        if (count == 0) {
            ShowError(CaptionText(NoRegister));
            return;
        }
        request = BuildRegisterRequest(count);
    } else if (item == FreeCommandItem) {
        if (QString(EditBefehl->text()).remove(QLatin1Char(' ')).isEmpty()) {
            ShowError(CaptionText(NoCommand));
            return;
        }
        request = BuildCommandRequest();
    } else if (selected < 1 || selected > MaxSelected) {
        ShowError(FormatText(CaptionText(BadChannelCount), {QString::number(MaxSelected)}));
        return;
    } else if (item > FreeCommandItem && !HasValidAnalogSelection()) {
        ShowError(FormatText(CaptionText(BadAnalogChannel), {QString::number(AnalogCount)}));
        return;
    } else {
        request = BuildChannelRequest();
    }
    StartCyclicRequest(request);
    Chart().Clear();
    ShowRangeLabel();
}

// The chart of a start: 30-second grid, times of day, live display.
void TSchreibForm::LiveChart()
{
    Chart().SetGitter(km30Sek);
    Chart().SetDaTiForm(dfHNS);
    Chart().View().SetLaufAnzeige(true);
}

QString TSchreibForm::BuildChannelRequest()
{
    // With no item checked, the request is built as item 0 and uses power units.
    const int item = std::max(MeasuringItem(), 0);
    LiveChart();
    const std::vector<int> lines = Charts->SelectedLines();
    Charts->SetCurveCount(int(lines.size()));
    const QString selection = Charts->SelectionText();
    // Fresh means the selection changed and no restore is pending. It takes names and colours from
    // the list and scales the axes on the first reply. Otherwise each curve keeps its stored Low
    // and High.
    const bool fresh = SavedMode < 0 && selection != Charts->LastSelection;
    m_autoScale = fresh;
    Charts->SelectedChannels = lines;   // line n names channel n
    for (size_t k = 0; k < lines.size(); ++k) {
        const int channel = lines.at(k);
        TKurvenRec &record = Charts->ChannelRecs.at(size_t(channel));
        if (fresh) {
            // mid(4, 8) drops the "Knn=" prefix and keeps up to 8 characters. Colours wrap every
            // 14, so channel 15 gets colour 1.
            record.Name = Charts->KanaBox->item(channel - 1)->text().mid(4, 8);
            record.Colour = channel % 14;
        } else {
            Chart().Samples().SetOriginalRange(int(k), record.Low, record.High);
        }
        // Item 0 uses power units and item 1 energy units; every other item uses the unit that the
        // channel's analog code selects.
        record.Unit = item == 0 ? Charts->PowerUnits.at(size_t(channel))
                    : item == 1 ? Charts->EnergyUnits.at(size_t(channel))
                                : ChannelUnitText(channel);
        Charts->ShowCurve(int(k), record);
    }
    Charts->LastSelection = selection;
    return ChannelRequestText(item, Charts->SelectedChannels);
}

QString TSchreibForm::BuildCommandRequest()
{
    const int count = StackOf(EditStack->text());
    Charts->SetCurveCount(count);
    LiveChart();
    // Each stack value becomes a curve STACK1..STACKn, scaled up to 15, with colour i % 14.
    for (int i = 1; i <= count; ++i) {
        TKurvenRec record;
        record.High = 15.0f;
        record.Name = QStringLiteral("STACK%1").arg(i);
        record.Unit = QString();
        record.Colour = i % 14;
        Charts->ShowCurve(i - 1, record);
    }
    return CommandRequestText(EditBefehl->text(), count);
}

QString TSchreibForm::BuildRegisterRequest(int count)
{
    LiveChart();
    Charts->SetCurveCount(count);
    std::vector<int> rows;
    // Curve k is the k-th checked box. With boxes 2 and 7 checked, curves 0 and 1 show them and
    // rows is {2, 7}.
    for (size_t row = 0; row < Check.size(); ++row) {
        if (!Check.at(row)->isChecked())
            continue;
        TKurvenRec record;
        record.High = 15.0f;
        record.Name = QLatin1String(RecorderRegisterTable.at(row).Name);
        record.Unit = QLatin1String(RecorderRegisterTable.at(row).Unit);
        record.Colour = int(rows.size()) % 14;
        Charts->ShowCurve(int(rows.size()), record);
        rows.push_back(int(row));
    }
    return RegisterRequestText(rows);
}

void TSchreibForm::StartCyclicRequest(const QString &text)
{
    m_request = text;
    // The rate is in seconds, so a rate of 5 polls every 5000 ms.
    SetPollPeriod(RateOf(EditRate->text()) * 1000);
    StartViewPolling();
    ShowPage(TChartPage::ChartPage);
}

void TSchreibForm::ShowRangeLabel()
{
    // Both numbers are sample counts times the rate. At rate 2 with MaxLauf 100 the first part
    // reads "200".
    const int rate = RateOf(EditRate->text());
    LabBereich->setText(QStringLiteral("%1/%2 %3")
                            .arg(rate * Chart().View().MaxLauf())
                            .arg(rate * Chart().View().MaxVisible())
                            .arg(CaptionText(SharedTextId::SecondsShort)));
}

void TSchreibForm::EditBereichChange()
{
    bool ok = false;
    // Spaces are removed first. Text that is not a number counts as 100. A value outside 50..200
    // is ignored and keeps the previous MaxLauf, so "3 0" gives 30 and changes nothing.
    const QString text = QString(EditBereich->text()).remove(QLatin1Char(' '));
    int range = text.toInt(&ok);
    if (!ok)
        range = 100;
    if (range < UpDownBereich->minimum() || range > UpDownBereich->maximum())
        return;
    Chart().View().SetMaxLauf(range);
    ShowRangeLabel();
}

// --- cyclic replies ---

void TSchreibForm::PollLines(const QStringList &lines)
{
    // A reply needs at least two lines to give a sample; shorter replies are ignored.
    if (lines.size() < 2)
        return;
    if (Steps().TimedOut)
        ShowStationInfo(Meld, Panel1, Steps().ModelIndex, Steps().StationName);
    QString saveError;
    bool added = false;
    try {
        added = Chart().AddStationLine(lines.at(0), lines.at(1), true, QLatin1Char(';'));
    } catch (const std::exception &e) {
        added = true;   // the sample is stored; its auto-save file failed
        saveError = QString::fromLocal8Bit(e.what());
    }
    // The table and the first auto-scale still run when the save failed. The error is shown only
    // after them, so the display keeps going.
    if (added) {
        if (PageControl1->currentWidget() == Charts->OXADaten)
            AddTableSample();
        // Scaling happens only on the first reply of a fresh channel selection; command and
        // register starts never set m_autoScale.
        if (m_firstReply && m_autoScale)
            Charts->AutoScaleCurves();
        m_firstReply = false;
    }
    if (!saveError.isEmpty())
        ShowError(saveError);
}

// The newest sample into the table's last row, or a new row after it. (In a held view the
// newest visible sample is an old one: it is in the table already.)
void TSchreibForm::AddTableSample()
{
    // WPtr - Start - 1 is the newest sample counted from the view's start. A line with an empty
    // first field, or any empty field between tabs, is not listed.
    const QString line = Chart().Files().SampleLine(ChartSamples::Slot(Chart().Samples().WPtr() - Chart().View().Start() - 1));
    if (line.startsWith(QLatin1Char('\t')) || line.contains(QStringLiteral("\t\t")))
        return;
    // The last row is reused while its first cell is empty, as with the blank row TableFromCurves
    // leaves. Otherwise a row is appended.
    int last = Charts->OXADaten->RowCount() - 1;
    if (!Charts->OXADaten->GetCell(0, last).isEmpty())
        Charts->OXADaten->SetRowCount(++last + 1);
    Charts->OXADaten->SetRow(last, line, QLatin1Char('\t'));
    Charts->OXADaten->SetCurrentCell(1, last);
}

void TSchreibForm::TableFromCurves()
{
    Charts->SetupValueTable(2);
    // Rows start at 1, under the table's heading row. Empty sample lines and lines starting with
    // "0\t" are skipped.
    int row = 1;
    for (int i = 0; i < Chart().View().VisibleCount(); ++i) {
        const QString line = Chart().Files().SampleLine(i);
        if (line.isEmpty() || line.startsWith(QStringLiteral("0\t")))
            continue;
        Charts->OXADaten->SetRowCount(row + 1);
        Charts->OXADaten->SetRow(row++, line, QLatin1Char('\t'));
    }
    Charts->OXADaten->SetRowCount(row + 1);
    // With 4 columns the blank row reads "\t \t \t ". Its first cell is empty, so AddTableSample
    // fills it next.
    Charts->OXADaten->SetRow(row, QStringLiteral("\t ").repeated(Charts->OXADaten->ColCount() - 1), QLatin1Char('\t'));
}

// --- chart page ---

void TSchreibForm::BtnLaufStopClick()
{
    // The stop button's check mark follows through OnLaufChange, handled in Kurve321LaufChange.
    Chart().View().SetLaufAnzeige(false);
}

void TSchreibForm::BtnLaufOnClick()
{
    Chart().View().ResumeLive();
}

void TSchreibForm::Kurve321LaufChange(bool live)
{
    BtnLaufStop->setChecked(!live);
}

void TSchreibForm::Kurve321Schreiben(const QString &file)
{
    ShowStatus(Meld, Panel1, FormatText(CaptionText(FileWritten), {file}), 0);
}

void TSchreibForm::Kurve321MinMax(int curve)
{
    Charts->Legend->SetKurve(curve, Chart().Samples().GetKurvenRec(curve), Charts->Legend->isVisible());
}

void TSchreibForm::CheckFileClick()
{
    Chart().Files().SetSaveInFile(CheckFile->isChecked());
}

// --- pages ---

bool TSchreibForm::ButtonAllowed(int button, const QWidget *page) const
{
    return Charts->ButtonAllowed(button, page);
}

void TSchreibForm::PageControl1Change(int index)
{
    UpdatePageButtons();
    // Entering the table page rebuilds the table from the samples in view.
    if (PageControl1->widget(index) == Charts->OXADaten)
        TableFromCurves();
    ShowStationStatus();
    FocusPageLater(index);
}

void TSchreibForm::WMFocusPage(int index)
{
    // When the chart page takes no focus, the base class focuses the memo.
    if (!Charts->FocusSheet(PageControl1->widget(index), EditRate))
        TStationForm::WMFocusPage(index);   // the memo
}

bool TSchreibForm::MayClose()
{
    // The legend is hidden before closing, and closing is always allowed.
    Charts->Legend->hide();
    return true;
}

void TSchreibForm::resizeEvent(QResizeEvent *event)
{
    TStationForm::resizeEvent(event);
    Charts->OXADaten->FitColumnWidths();
}

// --- settings ---

void TSchreibForm::SaveState(int number) const
{
    TStationForm::SaveState(number);
    Charts->SaveState(SectionName(Kind(), number));
    // The command is written last because it may hold ';'. RestoreState joins field 5 and every
    // field after it back together.
    Host().IniWriteString(SectionName(Kind(), number), QStringLiteral("MASKE"),
                          QStringLiteral("%1;%2;%3;%4;%5;%6")
                              .arg(MeasuringItem())
                              .arg(UpDownRate->value())
                              .arg(UpDownStack->value())
                              .arg(UpDownBereich->value())
                              .arg(CheckFile->isChecked() ? 1 : 0)
                              .arg(StorableCommand(EditBefehl->text())));
}

void TSchreibForm::RestoreState(int number)
{
    TStationForm::RestoreState(number);
    const IniFile *settings = Host().Settings();
    if (settings == nullptr)
        return;
    const QString section = WindowRestoreSection(*settings, Kind(), number);
    Charts->RestoreState(*settings, section);
    const std::optional<QString> mask = settings->Value(section, QStringLiteral("MASKE"));
    // Without a MASKE line no item is restored, and StationIdentified keeps the current choice.
    if (!mask) {
        SavedMode = -1;
        return;
    }
    const QStringList f = mask->split(QLatin1Char(';'));
    auto field = [&f](int i) { return CellValue(f.value(i)); };
    // A stored -1 (no item) is restored as item 0.
    SavedMode = std::max(field(0), 0);
    const std::array<std::pair<QSpinBox *, QLineEdit *>, 3> positions = {
        {{UpDownRate, EditRate}, {UpDownStack, EditStack}, {UpDownBereich, EditBereich}}};
    for (size_t i = 0; i < positions.size(); ++i) {
        // setValue clamps to the up-down's range, and the edit shows the clamped value, not the
        // stored one.
        positions.at(i).first->setValue(field(int(i) + 1));
        positions.at(i).second->setText(QString::number(positions.at(i).first->value()));
    }
    CheckFile->setChecked(field(4) != 0);
    // setChecked emits no clicked signal, so the auto-save setting reaches the chart files here.
    CheckFileClick();
    EditBefehl->setText(f.size() > 5 ? QStringList(f.mid(5)).join(QLatin1Char(';')) : QString());
}
