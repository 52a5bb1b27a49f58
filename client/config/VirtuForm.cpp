/*
 * A station window that builds a virtual-channel programme. The source list fills with the target
 * station's channel names; the user adds the selected sources with +1, -1 or a factor to the
 * record list Sources, then generates, edits, sends and reads back the programme chosen in
 * SpinHiNr. Station replies arrive through StationSteps callbacks: the model sets the channel
 * count and the highest programme, identification queues the names and programme 0, and reply
 * lines go to the source list or the programme edit. ListZiel is always rebuilt from Sources by
 * ShowChosen, and drops onto it are handled in an event filter on its viewport.
 */
#include "VirtuForm.h"

#include "ChildHost.h"
#include "ClientTexts.h"
#include "PrintPath.h"
#include "StationIdent.h"
#include "PlainTextBox.h"

#include <QAction>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringTokenizer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr const char *HelpTopicName = "dvsum";
// The most names taken from one reply; later names in the same line are skipped.
constexpr int MaxSourceChannel = 255;

TStationForm::ToolRows VirtuRows()
{
    // The common rows on send, print, close and help; send only with the write right.
    TStationForm::ToolRows rows;
    // Each set lists send, print, close and help in SetToolBar's order. While busy, all four are
    // off; without access or after a timeout, only close and help stay on.
    rows.busy = {0, 0, 0, 0};
    rows.ready = {1, 1, 1, 1};
    rows.noAccess = {0, 0, 1, 1};
    rows.timeout = rows.noAccess;
    rows.secondWrites = false;
    return rows;
}

} // namespace

TVirtuForm::TVirtuForm(ChildHost &host)
    : TStationForm(host, VirtuTextId::Caption, VirtuTextId::HelpContext, true),
      LabQuell(new QLabel), LabZiel(new QLabel), LabFak(new QLabel), Label3(new QLabel), Label4(new QLabel),
      LabHiNr(new QLabel), LabProg(new QLabel), ListQuell(new QListWidget), ListZiel(new QListWidget),
      BtnPlus(new QPushButton), BtnMinus(new QPushButton), BtnMal(new QPushButton), BtnDelete(new QPushButton),
      BtnGene(new QPushButton), BtnHDel(new QPushButton), EditFak(new QLineEdit), EditProg(new QLineEdit),
      SpinHiNr(new QSpinBox)
{
    ListQuell->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListQuell->setDragDropMode(QAbstractItemView::DragOnly);
    ListQuell->setDefaultDropAction(Qt::CopyAction);
    ListZiel->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListZiel->setDragDropMode(QAbstractItemView::DropOnly);
    // Drag and drop events of a list widget go to its viewport, so the filter is installed there
    // and not on the list.
    ListZiel->viewport()->installEventFilter(this);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    ListZiel->setFont(fixed);
    // valueChanged fires only when the value is committed, so typing "15" reads programme 15 once
    // instead of reading 1 first.
    SpinHiNr->setKeyboardTracking(false);

    auto *buttons = new QVBoxLayout;
    for (QWidget *control : std::initializer_list<QWidget *>{BtnPlus, BtnMinus, LabFak, EditFak, BtnMal})
        buttons->addWidget(control);
    buttons->addStretch();
    buttons->addWidget(BtnDelete);
    auto *programme = new QHBoxLayout;
    for (QWidget *control : std::initializer_list<QWidget *>{LabHiNr, SpinHiNr, BtnGene, BtnHDel})
        programme->addWidget(control);
    programme->addStretch();

    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(LabQuell, 0, 0);
    layout->addWidget(LabZiel, 0, 2);
    layout->addWidget(ListQuell, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(ListZiel, 1, 2);
    layout->addWidget(Label3, 2, 0, 1, 3);
    layout->addWidget(Label4, 3, 0, 1, 3);
    layout->addLayout(programme, 4, 0, 1, 3);
    layout->addWidget(LabProg, 5, 0, 1, 3);
    layout->addWidget(EditProg, 6, 0, 1, 3);
    layout->setRowStretch(1, 1);
    for (QLabel *label : {LabQuell, LabZiel, LabFak, Label3, Label4, LabHiNr, LabProg}) {
        label->setTextFormat(Qt::PlainText);
        SetHelpTopic(label, QString::fromLatin1(HelpTopicName));
    }
    SetSinglePage(VerticalScroll(page));   // a low desktop keeps the tool bar in view

    // Connects a button so that its handler runs inside Guard.
    const auto click = [this](QPushButton *button, void (TVirtuForm::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
    };
    click(BtnPlus, &TVirtuForm::BtnPlusClick);
    click(BtnMinus, &TVirtuForm::BtnMinusClick);
    click(BtnMal, &TVirtuForm::BtnMalClick);
    click(BtnDelete, &TVirtuForm::BtnDeleteClick);
    click(BtnGene, &TVirtuForm::BtnGeneClick);
    click(BtnHDel, &TVirtuForm::BtnHDelClick);
    connect(SpinHiNr, &QSpinBox::valueChanged, this, [this] { Guard([this] { SpinHiNrChange(); }); });

    StationSteps &s = Steps();
    s.SetTable({{.Keyword = "whoami"}, {.Keyword = "aa:dirn_,"}, {.Keyword = "kanal## **"}, {.Keyword = "h!"}},
               VirtuStep::Ident);
    s.WhoAmIToTarget = false;
    // These callbacks are how the window reacts to the identify sequence and to reply lines.
    s.OnModelRead = [this] { ModelRead(); };
    s.OnIdentified = [this] { Identified(); };
    s.OnLine = [this](const CommandRecord &head, int index, const QString &line) { return ReadLine(head, index, line); };

    using namespace StationTextId;
    SetToolBar({{Send, [this] { BtnSendClick(); }},
                {Print, [this] { TBtn19Click(); }},
                {Close, [this] { BtnCloseClick(); }},
                {Help, [this] { TBtn23Click(); }}},
               VirtuRows());
    const QList<QAction *> tools = ToolButtons();
    TBtn15 = tools.at(0), TBtn19 = tools.at(1), TBtn21 = tools.at(2), TBtn23 = tools.at(3);
    FinishCreate();
}

void TVirtuForm::ApplyWindowTexts()
{
    using namespace VirtuTextId;
    LangLabelListBox(LabQuell, ListQuell, SourceList);
    LangLabelListBox(LabZiel, ListZiel, ChosenList);
    LangButton(BtnPlus, Plus, true);
    LangButton(BtnMinus, Minus, true);
    LangButton(BtnMal, Times, true);
    LangLabelEdit(LabFak, EditFak, QStringLiteral("0"), Factor, 0);
    LangButton(BtnDelete, Delete, true);
    LangButton(BtnGene, Generate, true);
    LangControl(Label3, TargetHint1);
    LangControl(Label4, TargetHint2);
    LangButton(BtnHDel, ClearProgramme, true);
    {
        // Blocked so that setting the range and value does not reach SpinHiNrChange and queue a
        // programme read.
        const QSignalBlocker blocker(SpinHiNr);
        LangLabelUpDown(LabHiNr, SpinHiNr, ProgrammeNo, 0, 0, 0, 19);
    }
    LangLabelEdit(LabProg, EditProg, QString(), ProgrammeText, 0);
}

void TVirtuForm::ModelRead()
{
    // The model index is clamped into the tables, so -1 uses entry 0 and a value past the end uses
    // the last entry.
    const size_t model = size_t(std::clamp(Steps().ModelIndex, 0, ModelCount - 1));
    ChannelCount = MaxChannels.at(model);
    // Lowering the maximum can move the value; blocked so that this triggers no read.
    const QSignalBlocker blocker(SpinHiNr);
    SpinHiNr->setMaximum(HighestProgramme.at(model));
}

// The station is known: its channel names, then programme 0.
void TVirtuForm::Identified()
{
    StationSteps &s = Steps();
    s.QueueStep(VirtuStep::Names, s.Keyword(VirtuStep::Names));
    {
        const QSignalBlocker blocker(SpinHiNr);
        // The spin box is set without a signal, and ProgrammeNumber is synced to it, so the h0!
        // step queued below is the only read.
        SpinHiNr->setValue(0);
    }
    ProgrammeNumber = 0;
    s.QueueStep(VirtuStep::Programme, QStringLiteral("h0!"));
    ListQuell->setFocus();
}

bool TVirtuForm::ReadLine(const CommandRecord &head, int index, const QString &line)
{
    if (index != 1)
        return true;
    const uint8_t station = Steps().TargetStation;
    if (head.Step == VirtuStep::Names) {
        // One line per name; the lines of the stations loaded before stay.
        const int first = ListQuell->count();
        int channel = 0;
        // Channels are numbered from 1 in reply order: "Mic;Line" adds channel 1 "Mic" and channel
        // 2 "Line".
        for (const QStringView name : QStringTokenizer(line, QLatin1Char(';'))) {
            if (++channel > MaxSourceChannel)
                break;
            ListQuell->addItem(SourceLine(station, channel, name.toString()));
        }
        if (ListQuell->count() > first) {
            ListQuell->clearSelection();
            // The first new name becomes the only selection, ready for the next + or -.
            ListQuell->setCurrentRow(first, QItemSelectionModel::ClearAndSelect);
        }
    } else if (head.Step == VirtuStep::Programme) {
        EditProg->setText(StationToText(station) + line);
    }
    return true;
}

void TVirtuForm::ReadProgramme(const QString &command)
{
    StationSteps &s = Steps();
    s.QueueStep(VirtuStep::Programme, command);
    // Behind a command in flight the step waits for its reply.
    if (s.StepList.Count() == 1)
        SendQueueHead();
}

void TVirtuForm::SpinHiNrChange()
{
    const int number = SpinHiNr->value();
    // A value equal to ProgrammeNumber is ignored, so a reset that synced both values reads
    // nothing twice.
    if (number == ProgrammeNumber || number < 0 || number > SpinHiNr->maximum())
        return;
    ProgrammeNumber = number;
    ReadProgramme(QStringLiteral("h%1!").arg(number));
}

void TVirtuForm::ShowChosen()
{
    ListZiel->clear();
    ListZiel->addItems(ChosenLines(Sources));
}

void TVirtuForm::AddSources(long double factor)
{
    QStringList lines;
    // The selected source lines are taken in list order.
    for (int row = 0; row < ListQuell->count(); ++row)
        if (ListQuell->item(row)->isSelected())
            lines += ListQuell->item(row)->text();
    ::AddSources(Sources, lines, factor);
    ShowChosen();
}

void TVirtuForm::BtnPlusClick()
{
    AddSources(1);
}

void TVirtuForm::BtnMinusClick()
{
    AddSources(-1);
}

void TVirtuForm::BtnMalClick()
{
    const float factor = TextToSingle(EditFak->text());
    // TextToSingle's result is refused when it is zero, infinite or NaN, before it is used as a
    // factor.
    if (factor == 0 || !std::isfinite(factor)) {
        Message(CaptionText(VirtuTextId::FactorZero));
        return;
    }
    AddSources(factor);
}

void TVirtuForm::BtnDeleteClick()
{
    // The chosen lines are the list's records in order: each line removes its own record, also
    // when another differs from it only in the factor.
    std::vector<int> rows;
    for (int row = 0; row < ListZiel->count(); ++row)
        if (ListZiel->item(row)->isSelected())
            rows.push_back(row);
    DeleteSources(Sources, rows);
    ShowChosen();
}

void TVirtuForm::BtnGeneClick()
{
    const StationSteps &s = Steps();
    const QListWidgetItem *target = ListQuell->currentItem();
    uint8_t targetStation = 0;
    int targetChannel = 0;
    // The target is the current source line, and only while it is selected and parses; otherwise
    // chosen is false and CheckTarget decides.
    const bool chosen = target != nullptr && target->isSelected()
                     && ParseSourceLine(target->text(), targetStation, targetChannel);
    // A nonzero result is the text id of the refusal; its message gets the channel count.
    if (const int refusal = CheckTarget(Sources, chosen, targetStation, targetChannel, ChannelCount)) {
        Message(FormatText(CaptionText(refusal), {QString::number(ChannelCount)}));
        return;
    }
    EditProg->setText(VirtualChannelProgramme(Sources, s.TargetStation, ProgrammeNumber, targetStation, targetChannel));
}

void TVirtuForm::BtnHDelClick()
{
    // Fills the edit only; nothing goes to the station until Send.
    EditProg->setText(EmptyProgramme(Steps().TargetStation, ProgrammeNumber));
}

void TVirtuForm::BtnSendClick()
{
    // The programme goes one way; reading it back shows what the station took.
    const QString programme = EditProg->text();
    // A blank edit sends nothing, but the programme is still read back.
    if (!programme.trimmed().isEmpty())
        Host().QueueOneWayCommand(programme);
    // Cleared so that the read's reply line refills it with what the station holds.
    EditProg->clear();
    ReadProgramme(QStringLiteral("h!%1").arg(ProgrammeNumber));
}

void TVirtuForm::TBtn19Click()
{
    // The chosen lines are printed first, with the programme text as the last line.
    const QStringList lines = ChosenLines(Sources) << EditProg->text();
    PrintDocument(this, windowTitle(),
                  [&](QPrinter &printer) {
                      PrintLines(lines, windowTitle(), EditProg->font(), printer, CaptionText(SharedTextId::PrintPage));
                  });
}

bool TVirtuForm::ListZielDragOver(const QObject *source) const
{
    // Any list widget may hover; only a drop from ListQuell adds anything.
    return qobject_cast<const QListWidget *>(source) != nullptr;
}

void TVirtuForm::ListQuellEndDrag(const QObject *target)
{
    if (target == ListZiel)
        AddSources(1);
}

void TVirtuForm::WMStationTimeout()
{
    TStationForm::WMStationTimeout();
    // The spin box stays off until LoadFinished turns it back on.
    SpinHiNr->setEnabled(false);
}

void TVirtuForm::LoadFinished(bool)
{
    SpinHiNr->setEnabled(true);
}

void TVirtuForm::Message(const QString &text)
{
    ShowPlainTextBox(this, QMessageBox::Warning, windowTitle(), text);
}

// DragEnter and DragMove are accepted only from list widgets. A drop is marked CopyAction and
// accepted, so the source list keeps its items. Returning true keeps QListWidget from inserting
// the dropped items itself; ListZiel is rebuilt from Sources instead.
bool TVirtuForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ListZiel->viewport())
        return TStationForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (ListZielDragOver(drag->source()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->source() == ListQuell)
            Guard([this] { ListQuellEndDrag(ListZiel); });
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return TStationForm::eventFilter(watched, event);
    }
}
