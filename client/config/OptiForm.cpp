#include "OptiForm.h"

#include "AbfrCopy.h"
#include "ChildHost.h"
#include "ClientMessages.h"
#include "ClientTexts.h"
#include "Clock.h"
#include "CodePage.h"
#include "IniFile.h"
#include "LstgDreieck.h"
#include "OptiAnalyse.h"
#include "ParaGrid.h"
#include "StationIdent.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

namespace T = OptiTextId;

constexpr int SampleSlots = 150;
constexpr int OnlinePeriodMs = 3000;
constexpr int PopupHelp = StationTextId::PopupHelpContext;
const QColor LedOn(0xFF, 0, 0), LedOff(0x80, 0x80, 0x80), LedReady(0, 0xFF, 0);

int RadioIndex(const QGroupBox *group)
{
    const QList<QRadioButton *> items = RadioGroupItems(group);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked())
            return i;
    return -1;
}

void SetRadioIndex(QGroupBox *group, int index)
{
    const QList<QRadioButton *> items = RadioGroupItems(group);
    if (index >= 0 && index < items.size())
        items.at(index)->setChecked(true);
}

QString RadioText(const QGroupBox *group)
{
    const QList<QRadioButton *> items = RadioGroupItems(group);
    const int index = RadioIndex(group);
    return index >= 0 ? items.at(index)->text().remove(QLatin1Char('&')) : QString();
}

QString PrintLabel(const QString &text)
{
    return FitToWidth(QString(text).remove(QLatin1Char('&')), 30);
}

QString StateText(const QCheckBox *box)
{
    return CaptionText(box->isChecked() ? SharedTextId::PrintChecked : SharedTextId::PrintUnchecked);
}

std::vector<float> Zeros()
{
    return std::vector<float>(SampleSlots, 0.0f);
}

} // namespace

TOptiShape::TOptiShape(QWidget *parent) : QWidget(parent)
{
    setFixedSize(18, 18);
}

void TOptiShape::SetBrush(const QColor &colour)
{
    Brush = colour;
    update();
}

void TOptiShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Brush);
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

TOptiUpDown::TOptiUpDown(QLineEdit *edit, int min, int max) : Min(min), Max(max), m_edit(edit)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const int delta : {1, -1}) {
        auto *button = new QToolButton;
        button->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        button->setFixedSize(16, 11);
        button->setAutoRepeat(true);
        QObject::connect(button, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        layout->addWidget(button);
    }
}

int TOptiUpDown::Position() const
{
    bool ok = false;
    const int value = m_edit->text().trimmed().toInt(&ok);
    return ok ? std::clamp(value, Min, std::max(Min, Max)) : Min;
}

void TOptiUpDown::Step(int delta)
{
    m_edit->setText(QString::number(std::clamp(Position() + delta, Min, std::max(Min, Max))));
}

TOptiForm::TOptiForm(ChildHost &host) : TStationForm(host, T::Caption, T::HelpContext, true)
{
    BuildParameterPage();
    BuildMessagePage();
    BuildTrianglePage();
    AddPage(TabSheet1);
    AddPage(TabSheet2);
    AddPage(TabSheet3);
    // No memo page: the window previews no write commands.
    {
        const QSignalBlocker blocker(PageControl1);
        PageControl1->removeTab(PageControl1->indexOf(Memo1));
        PageControl1->setCurrentIndex(0);
    }
    BuildPopup();
    SetupTables();
    Opti.TableLeist = TableLeist;
    Opti.TableZeit = TableZeit;

    StationSteps &s = Steps();
    s.SetTable({{.Keyword = "whoami"}, {.Keyword = "aa:dirn_,"}, {.Keyword = "itv#"}, {.Keyword = "pfaktor## **"},
                {.Keyword = "kanal## **"}, {.Keyword = "PEinh## **"}, {.Keyword = "relaisname## **"},
                {.Keyword = "hlist"}, {.Keyword = "plist"}, {}, {}, {}},
               OptiStep::Ident);
    s.OnModelRead = [this] { ModelRead(); };
    s.OnIdentified = [this] { QueueParameterSteps(); };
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
    TBtn13 = tools.at(0), TBtn15 = tools.at(1), TBtn17 = tools.at(2);
    TBtn19 = tools.at(3), TBtn21 = tools.at(4), TBtn23 = tools.at(5);
    FinishCreate();
    // The language texts made the order's items.
    for (QRadioButton *button : RadioGroupItems(GroupZuschalt))
        connect(button, &QRadioButton::toggled, this, [this] { Guard([this] { GroupZuschaltClick(); }); });
}

void TOptiForm::BuildParameterPage()
{
    TabSheet1 = new QWidget;
    LabOptiKan = new QLabel, LabOptKan = new QLabel, LabSperr = new QLabel, LabSek = new QLabel;
    LabLeist = new QLabel, LabZeit = new QLabel;
    EditOptKana = new QLineEdit(QStringLiteral("1")), EditSperr = new QLineEdit(QStringLiteral("10"));
    UpDownOptKan = new TOptiUpDown(EditOptKana, 1, OptiChannels);
    UpDownSperr = new TOptiUpDown(EditSperr, 10, 360);
    CheckRota = new QCheckBox;
    TableLeist = new TParaGrid, TableZeit = new TParaGrid;
    GroupZuschalt = new QGroupBox;
    for (QLabel *label : {LabOptiKan, LabOptKan, LabSperr, LabSek, LabLeist, LabZeit})
        label->setTextFormat(Qt::PlainText);

    auto *options = new QHBoxLayout;
    for (QWidget *control : std::initializer_list<QWidget *>{LabOptiKan, EditOptKana, UpDownOptKan, LabOptKan,
                                                              LabSperr, EditSperr, UpDownSperr, LabSek, CheckRota})
        options->addWidget(control);
    options->addStretch();
    EditOptKana->setMaximumWidth(60);
    EditSperr->setMaximumWidth(60);

    auto *upper = new QWidget;
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(LabLeist);
    upperLayout->addWidget(TableLeist);
    auto *lower = new QWidget;
    auto *lowerLayout = new QGridLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(GroupZuschalt, 0, 0, 2, 1, Qt::AlignTop);
    lowerLayout->addWidget(LabZeit, 0, 1);
    lowerLayout->addWidget(TableZeit, 1, 1);
    lowerLayout->setColumnStretch(1, 1);
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(upper);
    splitter->addWidget(lower);

    auto *layout = new QVBoxLayout(TabSheet1);
    layout->addLayout(options);
    layout->addWidget(splitter, 1);

    connect(EditOptKana, &QLineEdit::textChanged, this, [this] { Guard([this] { EditOptKanaChange(); }); });
    // The columns fit the grids' widths.
    TableLeist->viewport()->installEventFilter(this);
    TableZeit->viewport()->installEventFilter(this);
}

void TOptiForm::BuildMessagePage()
{
    TabSheet2 = new QWidget;
    GroupMeld = new QGroupBox;
    CheckZeit = new QCheckBox, CheckRelay = new QCheckBox, CheckPMom = new QCheckBox;
    CheckGlatt = new QCheckBox, ZahlCheck = new QCheckBox;
    LabAbschalt = new QLabel, LabZuschalt = new QLabel, LabEdit1 = new QLabel, LabEdit2 = new QLabel;
    LabEdit3 = new QLabel, LabEdit4 = new QLabel, LabGlatt = new QLabel, LabAnderer = new QLabel;
    Edit1 = new QLineEdit, Edit2 = new QLineEdit, Edit3 = new QLineEdit, Edit4 = new QLineEdit;
    EditGlatt = new QLineEdit(QStringLiteral("5")), EditAnderer = new QLineEdit(QStringLiteral("1"));
    UpDownGlatt = new TOptiUpDown(EditGlatt, 5, 99);
    UpDownAnderer = new TOptiUpDown(EditAnderer, 1, OptiChannels);
    BspAbschalt = new QLabel, BspZuschalt = new QLabel;
    for (QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4})
        edit->setMaxLength(10);
    for (QLabel *label : {LabAbschalt, LabZuschalt, LabEdit1, LabEdit2, LabEdit3, LabEdit4, LabGlatt, LabAnderer,
                          BspAbschalt, BspZuschalt})
        label->setTextFormat(Qt::PlainText);
    for (QLabel *label : {BspAbschalt, BspZuschalt}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }

    auto *checks = new QVBoxLayout;
    for (QWidget *control : std::initializer_list<QWidget *>{CheckZeit, CheckRelay, CheckPMom})
        checks->addWidget(control);
    checks->addStretch();
    auto *messages = new QGridLayout;
    messages->addWidget(LabAbschalt, 0, 0, 1, 2);
    messages->addWidget(LabEdit1, 1, 0);
    messages->addWidget(Edit1, 1, 1);
    messages->addWidget(LabEdit2, 2, 0);
    messages->addWidget(Edit2, 2, 1);
    messages->addWidget(BspAbschalt, 3, 0, 1, 2);
    messages->addWidget(LabZuschalt, 0, 2, 1, 2);
    messages->addWidget(LabEdit3, 1, 2);
    messages->addWidget(Edit3, 1, 3);
    messages->addWidget(LabEdit4, 2, 2);
    messages->addWidget(Edit4, 2, 3);
    messages->addWidget(BspZuschalt, 3, 2, 1, 2);
    auto *power = new QGridLayout;
    power->addWidget(CheckGlatt, 0, 0, 1, 4);
    power->addWidget(LabGlatt, 1, 0);
    power->addWidget(EditGlatt, 1, 1);
    power->addWidget(UpDownGlatt, 1, 2);
    power->addWidget(ZahlCheck, 2, 0, 1, 4);
    power->addWidget(LabAnderer, 3, 0);
    power->addWidget(EditAnderer, 3, 1);
    power->addWidget(UpDownAnderer, 3, 2);
    power->setColumnStretch(3, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(GroupMeld);
    top->addLayout(checks);
    top->addStretch();
    auto *layout = new QVBoxLayout(TabSheet2);
    layout->addLayout(top);
    layout->addLayout(messages);
    layout->addLayout(power);
    layout->addStretch();
}

void TOptiForm::BuildTrianglePage()
{
    TabSheet3 = new QWidget;
    LstgDreieck1 = new TLstgDreieck;
    LabIntervall = new QLabel;
    LabIntervall->setTextFormat(Qt::PlainText);
    BtnOptStart = new QPushButton(QStringLiteral("Start"));
    BtnOptStart->setToolTip(QStringLiteral("Start/Stop Online Display"));
    auto *panel = new QWidget;
    auto *leds = new QGridLayout(panel);
    for (size_t i = 0; i < Shapes.size(); ++i) {
        Shapes.at(i) = new TOptiShape;
        LabLEDs.at(i) = new QLabel;
        LabLEDs.at(i)->setTextFormat(Qt::PlainText);
        leds->addWidget(Shapes.at(i), int(i), 0);
        leds->addWidget(LabLEDs.at(i), int(i), 1);
    }
    leds->addWidget(LabIntervall, int(Shapes.size()), 0, 1, 2);
    leds->addWidget(BtnOptStart, int(Shapes.size()) + 1, 0, 1, 2);
    leds->setRowStretch(int(Shapes.size()) + 2, 1);
    panel->setFixedWidth(130);
    auto *layout = new QHBoxLayout(TabSheet3);
    layout->addWidget(panel);
    layout->addWidget(LstgDreieck1, 1);

    LstgDreieck1->SetLanguage(ProgramLanguage());
    LstgDreieck1->SetBezeichner(QStringLiteral("Name xx"));
    LstgDreieck1->SetEinheit(QStringLiteral("Einh"));
    LstgDreieck1->SetYMax(15);
    LstgDreieck1->SetBestellt(7.5);
    LstgDreieck1->SetLnColor(Qt::black);
    LstgDreieck1->SetBGDrei(QColor(0x80, 0x80, 0x80));
    LstgDreieck1->SetBGInfo(Qt::white);
    LstgDreieck1->installEventFilter(this);
    connect(BtnOptStart, &QPushButton::clicked, this, [this] { Guard([this] { BtnOptStartClick(); }); });
}

void TOptiForm::BuildPopup()
{
    // The station window's grid items are not this window's: its own popup serves the time table
    // and the triangle.
    PopupMenu1->clear();
    const auto item = [this](void (TOptiForm::*handler)()) {
        QAction *action = PopupMenu1->addAction(QString());
        connect(action, &QAction::triggered, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
        return action;
    };
    Tabelletesten1 = item(&TOptiForm::Tabelletesten1Click);
    PopupMenu1->addSeparator();
    Zeileeinfgen1 = item(&TOptiForm::Zeileeinfgen1Click);
    Zeilelschen1 = item(&TOptiForm::Zeilelschen1Click);
    Zeilekopieren1 = item(&TOptiForm::Zeilekopieren1Click);
    Spaltefllen1 = item(&TOptiForm::Spaltefllen1Click);
    PopupMenu1->addSeparator();
    Linienfarbe1 = item(&TOptiForm::Linienfarbe1Click);
    Hintergrundfarbe1 = item(&TOptiForm::Hintergrundfarbe1Click);
    const auto opens = [this](QWidget *control, QWidget *area, int target) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this, [this, area, target](const QPoint &pos) {
            Guard([this, target] { OptiPopup(target); });
            PopupMenu1->exec(area->mapToGlobal(pos));
        });
    };
    opens(TableLeist, TableLeist->viewport(), 1);
    opens(TableZeit, TableZeit->viewport(), 2);
    opens(LstgDreieck1, LstgDreieck1, 3);

    m_zeitCommands = new GridCommands(this, [this] { return TableZeit; });
    m_zeitCommands->UpperRow = [](const TParaGrid *) { return 5; };
    m_zeitCommands->OnError = [this](const QString &text) { ShowError(text); };
}

void TOptiForm::SetupTables()
{
    std::vector<TParaTabStyle> leist;
    for (int col = 0; col <= 6; ++col)
        leist.push_back({.CaptionId = T::RelayColumns + col, .Length = 8, .WidthUnits = col == 0 ? 25 : 12,
                         .ParaColumnType = ColText});
    TableLeist->SetColumns(leist, QString());
    TableLeist->SetRowCount(6);
    TableLeist->SetFixedRows(2);
    TableLeist->ZeroAll();

    TableZeit->SetColumns({{.CaptionId = T::TimeColumns, .Length = 8, .WidthUnits = 2, .ParaColumnType = ColText},
                           {.CaptionId = T::TimeColumns + 1, .WidthUnits = 5, .ParaColumnType = ColList},
                           {.CaptionId = T::TimeColumns + 2, .Length = 5, .WidthUnits = 5, .ParaColumnType = ColTime},
                           {.CaptionId = T::TimeColumns + 3, .Length = 10, .WidthUnits = 5, .ParaColumnType = ColDecimal},
                           {.CaptionId = T::TimeColumns + 4, .Length = TimeEntryRecord::MaxText, .WidthUnits = 10,
                            .ParaColumnType = ColText}},
                          QString());
    TableZeit->SetRowCount(2);
    TableZeit->SetEditing(false);
    InitTimeTableRows(*TableZeit, 1);
}

void TOptiForm::ApplyWindowTexts()
{
    PageControl1->setTabText(0, CaptionText(T::Pages));
    PageControl1->setTabText(1, CaptionText(T::Pages + 1));
    PageControl1->setTabText(2, CaptionText(T::Pages + 2));
    LangControl(LabOptiKan, T::OptiChannel);
    LabOptKan->setToolTip(HintText(T::OptiChannel));
    LangControl(LabSperr, T::LockTime);
    LangControl(LabSek, T::Seconds);
    LangCheckBox(CheckRota, T::Rotation);
    LangLabelGrid(LabLeist, TableLeist, T::PowerTable, 0);
    LangLabelGrid(LabZeit, TableZeit, T::TimeTable, 0);
    const int order = RadioIndex(GroupZuschalt);
    LangRadioGroup(GroupZuschalt, T::Order, 3);
    SetRadioIndex(GroupZuschalt, order < 0 ? 0 : order);
    const int port = RadioIndex(GroupMeld);
    LangRadioGroup(GroupMeld, T::Port, 2);
    SetRadioIndex(GroupMeld, port < 0 ? 0 : port);
    LangCheckBox(CheckZeit, T::PrintTime);
    LangCheckBox(CheckRelay, T::PrintRelay);
    LangCheckBox(CheckPMom, T::PrintPower);
    LangControl(LabAbschalt, T::Shedding);
    LangControl(LabZuschalt, T::Reconnection);
    LangControl(LabEdit1, T::MessageText);
    LangControl(LabEdit2, T::MessageCommand);
    LangControl(LabEdit3, T::MessageText);
    LangControl(LabEdit4, T::MessageCommand);
    const QString click = QStringLiteral("(Click)");
    BspAbschalt->setText(FormatText(CaptionText(T::ExampleShedding), {click}));
    BspAbschalt->setToolTip(HintText(T::ExampleShedding));
    BspZuschalt->setText(FormatText(CaptionText(T::ExampleReconnection), {click}));
    BspZuschalt->setToolTip(HintText(T::ExampleReconnection));
    LangCheckBox(CheckGlatt, T::Smoothing);
    LangControl(LabGlatt, T::SmoothingTime);
    LangCheckBox(ZahlCheck, T::OtherChannel);
    LangControl(LabAnderer, T::CountingChannel);
    LangMenuItem(Tabelletesten1, Tabelletesten1->isEnabled(), QIcon(), T::TestTable, PopupHelp);
    LangMenuItem(Zeileeinfgen1, Zeileeinfgen1->isEnabled(), QIcon(), 557, PopupHelp);
    LangMenuItem(Zeilelschen1, Zeilelschen1->isEnabled(), QIcon(), 558, PopupHelp);
    LangMenuItem(Zeilekopieren1, Zeilekopieren1->isEnabled(), QIcon(), StationTextId::RowCopy, PopupHelp);
    LangMenuItem(Spaltefllen1, Spaltefllen1->isEnabled(), QIcon(), StationTextId::ColumnFill, PopupHelp);
    LangMenuItem(Linienfarbe1, Linienfarbe1->isEnabled(), QIcon(), 211, PopupHelp);
    LangMenuItem(Hintergrundfarbe1, Hintergrundfarbe1->isEnabled(), QIcon(), 212, PopupHelp);
    LabIntervall->setText(CaptionText(T::Interval));
    LabIntervall->setToolTip(HintText(T::Interval));

    // Column captions; the corner cells stay empty.
    for (TParaGrid *grid : {TableLeist, TableZeit}) {
        for (int col = 0; col < grid->ColCount(); ++col) {
            const TParaTabStyle style = grid->Style(col);
            grid->SetColumnStyle(col, CaptionText(style.CaptionId), style);
        }
        grid->SetCell(0, 0, QString());
    }
    for (int row = 1; row < TableLeist->RowCount(); ++row)
        TableLeist->SetCell(0, row, CaptionText(T::RowTitles + row));
    TParaTabStyle days = TableZeit->Style(1);
    days.Choices = CaptionText(T::DayClasses);
    if (days.Choices.isEmpty())
        days.Choices = QStringLiteral("Mo-Su;Mo-Sa;Mo-Fr;Mo;Tu;We;Th;Fr;Sa;Su");
    TableZeit->SetColumnStyle(1, CaptionText(days.CaptionId), days);
    EditOptKanaChange();
}

// The station's data after the identification, in step order.
void TOptiForm::QueueParameterSteps()
{
    StationSteps &s = Steps();
    for (int step = OptiStep::Interval; step <= OptiStep::PList; ++step)
        s.QueueStep(step, s.Keyword(step));
}

void TOptiForm::ModelRead()
{
    const size_t model = size_t(std::clamp(Steps().ModelIndex, 0, ModelCount - 1));
    if (MaxChannels.at(model) > 0)
        Opti.ChannelCount = std::min(MaxChannels.at(model), OptiChannels);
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
    for (size_t i = 4; i < Shapes.size(); ++i) {
        Shapes.at(i)->setVisible(relays == 6);
        LabLEDs.at(i)->setVisible(relays == 6);
    }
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

void TOptiForm::TargetChanged()
{
    PageControl1->setCurrentIndex(0);
    SavedPage = 1;
    Opti.PList.clear();
    Opti.HList.clear();
}

bool TOptiForm::ReadLine(const CommandRecord &head, int, const QString &line)
{
    switch (head.Step) {
    case OptiStep::Interval:
        if (const std::optional<int> seconds = IntervalOf(line)) {
            Opti.Interval = *seconds;
            Opti.PeriodFactor = Opti.Interval / 3600.0;
            LstgDreieck1->SetIntervall(Opti.Interval);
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
        for (int j = 0; j < std::min(int(names.size()), Opti.RelayCount); ++j) {
            TableLeist->SetCell(j + 1, 1, names.at(j));
            LabLEDs.at(size_t(j))->setText(names.at(j));
        }
        for (int j = 0; j < Opti.RelayCount; ++j)
            Shapes.at(size_t(j))->SetBrush(LedReady);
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
        label->setText(FormatText(CaptionText(id), {QString(line).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))}));
        break;
    }
    default:
        break;
    }
    return true;
}

// Factors, names or units of the channels, one ';' field each; fields past the channel table
// are not read.
void TOptiForm::ReadFields(int step, const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(';'));
    for (int j = 0; j < std::min(int(fields.size()), OptiChannels); ++j) {
        const QString &field = fields.at(j);
        if (step == OptiStep::Factors)
            Opti.Factors.at(size_t(j)) = TextToSingle(field);
        else if (step == OptiStep::Names)
            Opti.ChannelNames.at(size_t(j)) = field.left(8);
        else
            Opti.Units.at(size_t(j)) = field.left(4);
    }
    if (step == OptiStep::Units)
        LabOptKan->setText((Opti.ChannelNames.at(0) + QLatin1Char('/') + Opti.Units.at(0)).left(13));
}

void TOptiForm::LoadFinished(bool writeAllowed)
{
    if (!writeAllowed)
        return;
    ShowError(CaptionText(T::Ready));
    if (PListReceived)
        AnalyseProgrammes();
}

// The mirrors of the controls

void TOptiForm::ControlsToSettings()
{
    Opti.EditOptKana = EditOptKana->text();
    Opti.EditSperr = EditSperr->text();
    Opti.CheckRota = CheckRota->isChecked();
    Opti.GroupZuschalt = std::max(RadioIndex(GroupZuschalt), 0);
    Opti.GroupMeld = std::max(RadioIndex(GroupMeld), 0);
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
    SetRadioIndex(GroupZuschalt, Opti.GroupZuschalt);
    SetRadioIndex(GroupMeld, Opti.GroupMeld);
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
    GroupZuschaltClick();
}

// The programmes

void TOptiForm::ShowCheck(const TimeTableCheck &check)
{
    if (check.Rejected == 0) {
        LabZeit->setText(CaptionText(T::TimeTable));
        LabZeit->setStyleSheet(QStringLiteral("color: black"));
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
    ControlsToSettings();
    const AnalyseResult result = ::AnalyseProgrammes(Opti);
    SettingsToControls();
    ShowCheck(result.Check);
    if (!result.Failure.isEmpty()) {
        ShowError(result.Failure);
        PageControl1->setCurrentIndex(result.ActivePage);
        return;
    }
    if (SavedPage < 1 && !Online)
        BtnOptStartClick();
    PageControl1->setCurrentIndex(std::clamp(std::abs(SavedPage) - 1, 0, OptiPages - 1));
}

void TOptiForm::BtnSendClick()
{
    // The online display's replies go on; the flag no longer says it runs.
    Online = false;
    ControlsToSettings();
    const ProgrammeResult result = GenerateProgrammes(Opti);
    ShowCheck(result.Check);
    if (Opti.PFaktor > 0)
        LstgDreieck1->SetPFaktor(Opti.PFaktor);
    if (result.TextId != 0) {
        ShowError(FormatText(CaptionText(result.TextId), result.Args));
        return;
    }
    StationSteps &s = Steps();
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
    if (result.TextId != 0 || result.Lines.isEmpty()) {
        ShowError(CaptionText(result.TextId != 0 ? result.TextId : SharedTextId::ProcessingFailed));
        return;
    }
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
    const bool enabled = RadioIndex(GroupZuschalt) == 0 || RadioIndex(GroupZuschalt) == 1;
    for (QLineEdit *edit : {Edit3, Edit4}) {
        edit->setEnabled(enabled);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : QColor(0xB4, 0xB4, 0xB4));
        edit->setPalette(palette);
    }
}

void TOptiForm::WMFocusPage(int index)
{
    programClock().pause(200);
    if (index == 0 && TableLeist->isVisible())
        TableLeist->setFocus();
    else if (index == 1 && Edit1->isVisible() && Edit1->isEnabled())
        Edit1->setFocus();
}

void TOptiForm::resizeEvent(QResizeEvent *event)
{
    TStationForm::resizeEvent(event);
    if (PageControl1->currentIndex() == 0) {
        TableLeist->FitColumnWidths();
        TableZeit->FitColumnWidths();
    }
}

// Settings

void TOptiForm::SaveState(int number) const
{
    TStationForm::SaveState(number);
    const QString section = SectionName(Kind(), number);
    Host().IniWriteString(section, QStringLiteral("TAB"), PageSetting(PageControl1->currentIndex(), Online));
    TriangleSetting tri;
    tri.background = LstgDreieck1->BGDrei();
    tri.line = LstgDreieck1->LnColor();
    tri.yMax = LstgDreieck1->YMax();
    tri.bestellt = LstgDreieck1->Bestellt();
    Host().IniWriteString(section, QStringLiteral("TRI"), TriangleSettingText(tri));
}

void TOptiForm::RestoreState(int number)
{
    TStationForm::RestoreState(number);
    const IniFile *settings = Host().Settings();
    if (settings == nullptr)
        return;
    const QString section = WindowRestoreSection(*settings, Kind(), number);
    SavedPage = RestoredPage(settings->ReadString(section, QStringLiteral("TAB"), QStringLiteral("1")));
    const TriangleSetting tri = ParseTriangleSetting(
        settings->ReadString(section, QStringLiteral("TRI"), QString::fromLatin1(DefaultTriangleSetting)));
    LstgDreieck1->SetBGDrei(tri.background);
    LstgDreieck1->SetLnColor(tri.line);
    LstgDreieck1->SetYMax(tri.yMax);
    LstgDreieck1->SetBestellt(tri.bestellt);
}

// The online display

void TOptiForm::BtnOptStartClick()
{
    if (Online) {
        StopOnline();
        return;
    }
    Opti.OptKanal = UpDownOptKan->Position();
    StartPolling(StationCommand(OnlineCommand(Opti.OptKanal), Steps().TargetStation), OnlinePeriodMs);
    const std::vector<float> zeros = Zeros();
    LstgDreieck1->SetPreviousCurve(zeros, false);
    LstgDreieck1->SetCurrentCurve(zeros, 0, uint8_t(std::clamp(Opti.OptKanal, 0, 255)), 1, false);
    LastSecond = 86400;
    Online = true;
    BtnOptStart->setText(QStringLiteral("Stop"));
}

void TOptiForm::StopOnline()
{
    StopPolling();
    Online = false;
    BtnOptStart->setText(QStringLiteral("Start"));
}

void TOptiForm::WMPollReply(const QStringList &lines)
{
    QStringList reply = lines;
    if (!reply.isEmpty() && reply.first().isEmpty())
        reply.removeFirst();
    if (const std::optional<OnlineSample> sample = ParseOnlineReply(reply, Opti.PeriodFactor))
        OnlineReply(*sample);
}

void TOptiForm::SetRelayLed(int index, const QColor &colour)
{
    if (index >= 0 && index < int(Shapes.size()))
        Shapes.at(size_t(index))->SetBrush(colour);
}

void TOptiForm::OnlineReply(const OnlineSample &sample)
{
    LabIntervall->setText(FormatText(CaptionText(T::PeriodSecond), {QString::number(sample.second)}));
    for (int k = 0; k < std::min(Opti.RelayCount, int(sample.relays.size())); ++k)
        SetRelayLed(k, sample.relays.at(k) == QLatin1Char('1') ? LedOn : LedOff);
    if (LastSecond > sample.second) {
        const int channel = Opti.OptKanal;
        LstgDreieck1->SetOptKanal(channel);
        const OnlineScale scale = ScaleFor(sample.ordered, LstgDreieck1->YMax());
        LstgDreieck1->SetYMax(scale.yMax);
        LstgDreieck1->SetScaleStep(scale.step);
        if (channel >= 1 && channel <= OptiChannels) {
            LstgDreieck1->SetBezeichner(Opti.ChannelNames.at(size_t(channel - 1)));
            LstgDreieck1->SetEinheit(Opti.Units.at(size_t(channel - 1)));
        }
        LstgDreieck1->NewPeriod(true);
        LstgDreieck1->SetCurrentCurve(Zeros(), float(sample.energy), uint8_t(std::clamp(Opti.OptKanal, 0, 255)), 1,
                                      true);
    }
    if (LstgDreieck1->Bestellt() != sample.ordered)
        LstgDreieck1->SetBestellt(sample.ordered);
    LstgDreieck1->SetTrendLstg(TrendPower(sample, Opti.Interval, Opti.PeriodFactor));
    LstgDreieck1->AddSample(sample.second, float(sample.energy));
    LastSecond = sample.second;
}

void TOptiForm::LstgDreieck1MouseDown(int x, int y)
{
    if (LstgDreieck1->HitScaleUp(x, y)) {
        LstgDreieck1->SetYMax(LstgDreieck1->YMax() + LstgDreieck1->YScaleUpDown());
    } else if (LstgDreieck1->HitScaleDown(x, y)) {
        const double step = LstgDreieck1->YScaleUpDown();
        if (LstgDreieck1->YMax() - step > LstgDreieck1->YMin())
            LstgDreieck1->SetYMax(LstgDreieck1->YMax() - step);
    } else {
        return;
    }
    LstgDreieck1->update();
}

bool TOptiForm::ChooseColour(QColor &colour)
{
    const QColor chosen = QColorDialog::getColor(colour, this, windowTitle());
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

void TOptiForm::Linienfarbe1Click()
{
    if (PopupTarget != 3)
        return;
    QColor colour = LstgDreieck1->LnColor();
    if (ChooseColour(colour))
        LstgDreieck1->SetLnColor(colour);
}

void TOptiForm::Hintergrundfarbe1Click()
{
    if (PopupTarget != 3)
        return;
    QColor colour = LstgDreieck1->BGDrei();
    if (ChooseColour(colour))
        LstgDreieck1->SetBGDrei(colour);
}

bool TOptiForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        for (TParaGrid *grid : {TableLeist, TableZeit})
            if (watched == grid->viewport())
                grid->FitColumnWidths();
    }
    if ((watched == BspAbschalt || watched == BspZuschalt) && event->type() == QEvent::MouseButtonPress) {
        Guard([this, watched] { watched == BspAbschalt ? BspAbschaltClick() : BspZuschaltClick(); });
        return true;
    }
    if (watched == LstgDreieck1 && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint pos = mouse->position().toPoint();
            Guard([this, pos] { LstgDreieck1MouseDown(pos.x(), pos.y()); });
        }
    }
    return TStationForm::eventFilter(watched, event);
}

// The table commands

void TOptiForm::OptiPopup(int target)
{
    PopupTarget = target;
    const bool table = target == 2, triangle = target == 3;
    for (QAction *action : {Tabelletesten1, Zeileeinfgen1, Zeilelschen1, Zeilekopieren1, Spaltefllen1})
        action->setEnabled(table);
    for (QAction *action : {Linienfarbe1, Hintergrundfarbe1})
        action->setEnabled(triangle);
}

void TOptiForm::Tabelletesten1Click()
{
    if (PopupTarget == 2)
        CheckTimeTable();
}

void TOptiForm::Zeileeinfgen1Click()
{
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
    if (PopupTarget != 2 || TableZeit->RowCount() <= 2)
        return;
    const int current = std::max(TableZeit->Row(), 1);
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
    TableZeit->SetRowCount(2);
    for (int number = 0; number < lines.size(); ++number) {
        const QString &line = lines.at(number);
        const QStringList fields = line.split(sep);
        const auto has = [&fields](int index) { return index < fields.size(); };
        if (number == 0) {
            if (has(1))
                EditOptKana->setText(QString::number(StrToIntDef(fields.at(1), 1)));
            if (has(2))
                EditSperr->setText(fields.at(2));
            if (has(3))
                CheckGlatt->setChecked(StrToIntDef(fields.at(3), 0) != 0);
            if (has(4))
                EditGlatt->setText(fields.at(4));
            if (has(5))
                ZahlCheck->setChecked(StrToIntDef(fields.at(5), 0) != 0);
            if (has(6))
                EditAnderer->setText(fields.at(6));
            if (has(7))
                CheckRota->setChecked(StrToIntDef(fields.at(7), 0) != 0);
            if (has(8))
                SetRadioIndex(GroupZuschalt, StrToIntDef(fields.at(8), 2));
        } else if (number == 1) {
            if (has(0))
                SetRadioIndex(GroupMeld, StrToIntDef(fields.at(0), 0));
            if (has(1))
                CheckZeit->setChecked(StrToIntDef(fields.at(1), 0) != 0);
            if (has(2))
                CheckRelay->setChecked(StrToIntDef(fields.at(2), 0) != 0);
            if (has(3))
                CheckPMom->setChecked(StrToIntDef(fields.at(3), 0) != 0);
            QLineEdit *const edits[] = {Edit1, Edit2, Edit3, Edit4};
            for (int i = 0; i < 4; ++i)
                if (has(4 + i))
                    edits[i]->setText(fields.at(4 + i).left(10));
        } else if (number >= 4 && number <= 7) {
            TableLeist->SetRow(number - 2, line, sep);
        } else if (number >= 9) {
            LoadTimeTableLine(*TableZeit, line, sep);
        }
    }
    GroupZuschaltClick();
}

void TOptiForm::LoadPageFile(QWidget *, const QString &file)
{
    // A settings file is a few hundred bytes; anything past 1 MiB is not one.
    const QString text = ReadAnsiFile(file, 1024 * 1024);
    if (Online)
        StopOnline();
    PageControl1->setCurrentIndex(0);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    LoadSettingsFromList(lines, QLatin1Char('\t'));
    CheckTimeTable();
}

void TOptiForm::BtnSaveClick()
{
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
    if (PageControl1->currentWidget() == TabSheet3)
        LstgDreieck1->Print(8, printer);
    else
        TableZeit->Print(PrintHeaderLines(), PrintFontSize(), printer);
}

void TOptiForm::PrintPage(QWidget *)
{
    PrintTo(DefaultPrinter());
}
