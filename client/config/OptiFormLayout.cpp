// The optimisation window's controls: its parameter and message pages, the popup of its tables and triangle, the
// tables' columns and the texts of every control.

#include "OptiForm.h"

#include "ClientTexts.h"
#include "ImageList.h"
#include "LstgDreieck.h"
#include "ParaGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

namespace T = OptiTextId;

// The help context shared by every item of the window's popup.
constexpr int PopupHelp = StationTextId::PopupHelpContext;

} // namespace

// The control holds no number of its own: both buttons read and rewrite the edit it was given.
TOptiUpDown::TOptiUpDown(QLineEdit *edit, int min, int max) : Min(min), Max(max), m_edit(edit)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding +1 first puts the up arrow above the down arrow.
    for (const int delta : {1, -1}) {
        auto *button = new QToolButton;
        button->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        button->setFixedSize(16, 11);
        // Holding a button repeats its step.
        button->setAutoRepeat(true);
        QObject::connect(button, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        layout->addWidget(button);
    }
}

int TOptiUpDown::Position() const
{
    bool ok = false;
    const int value = m_edit->text().trimmed().toInt(&ok);
    // The upper bound max(Min, Max) keeps std::clamp's hi >= lo precondition for an inverted
    // range, which then collapses to Min. Text that is not a number reads as Min. For example,
    // "abc" in 10..360 gives 10, and a step up writes "11".
    return ok ? std::clamp(value, Min, std::max(Min, Max)) : Min;
}

void TOptiUpDown::Step(int delta)
{
    // The edit is rewritten with a clamped number. For example, "400" in 10..360 reads as 360, and
    // a step up writes "360" again.
    m_edit->setText(QString::number(std::clamp(Position() + delta, Min, std::max(Min, Max))));
}

void TOptiForm::BuildParameterPage()
{
    TabSheet1 = new QWidget;
    LabOptiKan = new QLabel, LabOptKan = new QLabel, LabSperr = new QLabel, LabSek = new QLabel;
    LabLeist = new QLabel, LabZeit = new QLabel;
    // The default texts equal the minimums of the arrows below.
    EditOptKana = new QLineEdit(QStringLiteral("1")), EditSperr = new QLineEdit(QStringLiteral("10"));
    // Channels run from 1 to OptiChannels.
    UpDownOptKan = new TOptiUpDown(EditOptKana, 1, OptiChannels);
    UpDownSperr = new TOptiUpDown(EditSperr, 10, 360);
    CheckRota = new QCheckBox;
    TableLeist = new TParaGrid, TableZeit = new TParaGrid;
    GroupZuschalt = new QGroupBox;
    // Plain text, so captions from the language texts are never read as rich text.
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
    // The order group spans both rows, to the left of the time table's label and grid.
    lowerLayout->addWidget(GroupZuschalt, 0, 0, 2, 1, Qt::AlignTop);
    lowerLayout->addWidget(LabZeit, 0, 1);
    lowerLayout->addWidget(TableZeit, 1, 1);
    lowerLayout->setColumnStretch(1, 1);
    // The user can move the split between the power table and the lower part.
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(upper);
    splitter->addWidget(lower);

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(options);
    layout->addWidget(splitter, 1);
    ShowScrolled(TabSheet1, page);   // a low desktop keeps the tool bar in view

    // The handler runs through Guard, like the popup's handlers.
    connect(EditOptKana, &QLineEdit::textChanged, this, [this] { Guard([this] { EditOptKanaChange(); }); });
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
    // The default 5 equals UpDownGlatt's minimum, and 1 equals UpDownAnderer's minimum.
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
        // The window's eventFilter receives the events of both example labels, which act as
        // buttons.
        label->installEventFilter(this);
    }

    auto *checks = new QVBoxLayout;
    for (QWidget *control : std::initializer_list<QWidget *>{CheckZeit, CheckRelay, CheckPMom})
        checks->addWidget(control);
    checks->addStretch();
    // Shedding fills columns 0 and 1, and reconnection fills columns 2 and 3. Rows 0 to 3 hold the
    // title, the text edit, the command edit and the example label.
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
    // Column 3 takes the spare width, so the edits and arrows stay compact.
    power->setColumnStretch(3, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(GroupMeld);
    top->addLayout(checks);
    top->addStretch();
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(messages);
    layout->addLayout(power);
    layout->addStretch();
    ShowScrolled(TabSheet2, page);
}

void TOptiForm::BuildPopup()
{
    // The station window's grid items are not this window's: its own popup serves the time table
    // and the triangle.
    PopupMenu1->clear();
    const auto item = [this](void (TOptiForm::*handler)()) {
        // Items start without text. ApplyWindowTexts gives them captions and icons.
        QAction *action = PopupMenu1->addAction(QString());
        connect(action, &QAction::triggered, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
        return action;
    };
    Tabelletesten1 = item(&TOptiForm::Tabelletesten1Click);
    Beispiel1 = item(&TOptiForm::Beispiel1Click);
    PopupMenu1->addSeparator();
    Zeileeinfgen1 = item(&TOptiForm::Zeileeinfgen1Click);
    Zeilelschen1 = item(&TOptiForm::Zeilelschen1Click);
    Zeilekopieren1 = item(&TOptiForm::Zeilekopieren1Click);
    Spaltefllen1 = item(&TOptiForm::Spaltefllen1Click);
    PopupMenu1->addSeparator();
    Linienfarbe1 = item(&TOptiForm::Linienfarbe1Click);
    Hintergrundfarbe1 = item(&TOptiForm::Hintergrundfarbe1Click);
    // OptiPopup runs with the target (1 power table, 2 time table, 3 triangle) before the shared
    // menu opens. For the grids, pos comes in viewport coordinates, so it is mapped from the
    // viewport; for the triangle it is mapped from the control itself.
    const auto opens = [this](QWidget *control, QWidget *area, int target) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this, [this, area, target](const QPoint &pos) {
            Guard([this, target] { OptiPopup(target); });
            PopupMenu1->exec(area->mapToGlobal(pos));
        });
    };
    opens(TableLeist, TableLeist->viewport(), 1);
    opens(TableZeit, TableZeit->viewport(), 2);
    opens(OnlineDisplay->LstgDreieck1, OnlineDisplay->LstgDreieck1, 3);

    // The row commands act on TableZeit only. Their UpperRow is 5, and their errors go to
    // ShowError.
    m_zeitCommands = new GridCommands(this, [this] { return TableZeit; });
    m_zeitCommands->UpperRow = [](const TParaGrid *) { return 5; };
    m_zeitCommands->OnError = [this](const QString &text) { ShowError(text); };
}

void TOptiForm::SetupTables()
{
    std::vector<TParaTabStyle> leist;
    // Seven text columns with captions RelayColumns to RelayColumns + 6. Column 0 is 25 units wide
    // and the rest are 12.
    for (int col = 0; col <= 6; ++col)
        leist.push_back({.CaptionId = T::RelayColumns + col, .Length = 8, .WidthUnits = col == 0 ? 25 : 12,
                         .ParaColumnType = ColText});
    TableLeist->SetColumns(leist, QString());
    TableLeist->SetRowCount(6);
    TableLeist->SetFixedRows(2);
    TableLeist->ZeroAll();

    // The time table's five columns: row number, day class (chosen from a list), time, Pmax as a
    // decimal, and condition text.
    TableZeit->SetColumns({{.CaptionId = T::TimeColumns, .Length = 8, .WidthUnits = 2, .ParaColumnType = ColText},
                           {.CaptionId = T::TimeColumns + 1, .WidthUnits = 5, .ParaColumnType = ColList},
                           {.CaptionId = T::TimeColumns + 2, .Length = 5, .WidthUnits = 5, .ParaColumnType = ColTime},
                           {.CaptionId = T::TimeColumns + 3, .Length = 10, .WidthUnits = 5, .ParaColumnType = ColDecimal},
                           {.CaptionId = T::TimeColumns + 4, .Length = TimeEntryRecord::MaxText, .WidthUnits = 10,
                            .ParaColumnType = ColText}},
                          QString());
    // The header plus one row, not open for editing, with InitTimeTableRows starting at row 1.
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
    // LangRadioGroup rebuilds the radio buttons, so the checked index is kept and restored, and
    // none becomes the first item.
    const int order = CheckedItem(GroupZuschalt);
    LangRadioGroup(GroupZuschalt, T::Order, 3);
    CheckItem(GroupZuschalt, order < 0 ? 0 : order);
    const int port = CheckedItem(GroupMeld);
    LangRadioGroup(GroupMeld, T::Port, 2);
    CheckItem(GroupMeld, port < 0 ? 0 : port);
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
    // "(Click)" is passed as the argument of the example caption.
    BspAbschalt->setText(FormatText(CaptionText(T::ExampleShedding), {click}));
    BspAbschalt->setToolTip(HintText(T::ExampleShedding));
    BspZuschalt->setText(FormatText(CaptionText(T::ExampleReconnection), {click}));
    BspZuschalt->setToolTip(HintText(T::ExampleReconnection));
    LangCheckBox(CheckGlatt, T::Smoothing);
    LangControl(LabGlatt, T::SmoothingTime);
    LangCheckBox(ZahlCheck, T::OtherChannel);
    LangControl(LabAnderer, T::CountingChannel);
    // Each item keeps its current enabled state while its text, icon and help are set.
    LangMenuItem(Tabelletesten1, Tabelletesten1->isEnabled(), QIcon(), T::TestTable, PopupHelp);
    LangMenuItem(Beispiel1, Beispiel1->isEnabled(), QIcon(), T::Example, PopupHelp);
    LangMenuItem(Zeileeinfgen1, Zeileeinfgen1->isEnabled(), ImageListIcon(75), 557, PopupHelp);
    LangMenuItem(Zeilelschen1, Zeilelschen1->isEnabled(), ImageListIcon(74), 558, PopupHelp);
    LangMenuItem(Zeilekopieren1, Zeilekopieren1->isEnabled(), ImageListIcon(72), StationTextId::RowCopy, PopupHelp);
    LangMenuItem(Spaltefllen1, Spaltefllen1->isEnabled(), ImageListIcon(73), StationTextId::ColumnFill, PopupHelp);
    LangMenuItem(Linienfarbe1, Linienfarbe1->isEnabled(), ImageListIcon(24), 211, PopupHelp);
    LangMenuItem(Hintergrundfarbe1, Hintergrundfarbe1->isEnabled(), QIcon(), 212, PopupHelp);
    OnlineDisplay->ApplyTexts();

    // Column captions; the corner cells stay empty.
    for (TParaGrid *grid : {TableLeist, TableZeit}) {
        for (int col = 0; col < grid->ColCount(); ++col) {
            const TParaTabStyle style = grid->Style(col);
            grid->SetColumnStyle(col, CaptionText(style.CaptionId), style);
        }
        grid->SetCell(0, 0, QString());
    }
    // Rows 1 to 5 get the titles RowTitles + 1 to RowTitles + 5.
    for (int row = 1; row < TableLeist->RowCount(); ++row)
        TableLeist->SetCell(0, row, CaptionText(T::RowTitles + row));
    TParaTabStyle days = TableZeit->Style(1);
    days.Choices = CaptionText(T::DayClasses);
    // When the language gives no day classes, the built-in list is used.
    if (days.Choices.isEmpty())
        days.Choices = QStringLiteral("Mo-Su;Mo-Sa;Mo-Fr;Mo;Tu;We;Th;Fr;Sa;Su");
    TableZeit->SetColumnStyle(1, CaptionText(days.CaptionId), days);
    // Runs after all the texts above are set.
    EditOptKanaChange();
}
