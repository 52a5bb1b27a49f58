/*
 * Builds the archive window's controls and fills their language texts. The constructor calls
 * CreateSelectionPage and CreateTotalsPanel, which create the widgets and connect each signal
 * through Guard to a TWerteForm handler. CreateChartExtras adds the cursor spin box and caption
 * label to the chart's tool bar and keeps the spin box in step with the chart's cursor signals.
 * ApplyWindowTexts sets every text, the calendar's locale and width and the totals buttons'
 * widths, and then redraws the period labels. TRadioGroup pairs a group box with a button group
 * whose button ids are the item indices.
 */
#include "WerteForm.h"

#include "ChildHost.h"
#include "ClientTexts.h"
#include "DesktopWindow.h"
#include "ImageList.h"
#include "WertePeriod.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The archive window's controls and their texts.

namespace {

// The calendar's own size hint leaves a column too narrow for a day name such as "Mo.", which it
// then cuts to "...": each column gets the room of the widest name and the cell margins.
void FitCalendarToDayNames(QCalendarWidget *calendar)
{
    // The day header is the calendar's internal table view; without it or its model, only the size
    // hint is used.
    const auto *days = calendar->findChild<QTableView *>();
    int need = calendar->sizeHint().width();
    if (days != nullptr && days->model() != nullptr) {
        int widest = 0;
        // Row 0 of the model holds the day names, and each is measured in its own font where the
        // model gives one.
        for (int col = 0; col < days->model()->columnCount(); ++col) {
            const QModelIndex head = days->model()->index(0, col);
            const QVariant font = head.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : days->font());
            widest = std::max(widest, metrics.horizontalAdvance(head.data().toString()));
        }
        // Each column adds the style's focus-frame margin plus one on both sides and two more
        // pixels; a margin of 2 gives 2 * 3 + 2 = 8.
        const int margins = 2 * (days->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, days) + 1) + 2;
        // With 7 columns, a widest name of 20 and margins of 8, this needs 7 * 28 = 196 plus both
        // frames, unless the size hint is already wider.
        need = std::max(need, days->model()->columnCount() * (widest + margins) + 2 * days->frameWidth());
    }
    calendar->setMinimumWidth(need);
}

TRadioGroup MakeRadioGroup(int count)
{
    // The button group is parented to the box, so the two are deleted together.
    TRadioGroup group{new QGroupBox, new QButtonGroup};
    group.Buttons->setParent(group.Box);
    auto *layout = new QVBoxLayout(group.Box);
    layout->setSpacing(0);
    layout->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < count; ++i) {
        auto *button = new QRadioButton(group.Box);
        layout->addWidget(button);
        // Button ids run from 0 to count - 1 and serve as the item indices.
        group.Buttons->addButton(button, i);
    }
    // Every group starts with its first item checked.
    group.SetItemIndex(0);
    return group;
}

} // namespace

int TRadioGroup::ItemIndex() const
{
    // With no button checked, checkedId is -1 and the item index reads 0.
    return std::max(0, Buttons->checkedId());
}

void TRadioGroup::SetItemIndex(int index)
{
    // An index with no button is ignored, and the check stays where it was.
    if (QAbstractButton *button = Buttons->button(index))
        button->setChecked(true);
}

QWidget *TWerteForm::CreateSelectionPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    // Channel names fill from top to bottom and wrap into columns, laid out again on every resize.
    Charts->KanaBox->setFlow(QListView::TopToBottom);
    Charts->KanaBox->setWrapping(true);
    Charts->KanaBox->setResizeMode(QListView::Adjust);
    KanalAuswahl = new QLabel;
    grid->addWidget(KanalAuswahl, 0, 0);
    // The channel list spans four grid rows beside the radio groups and the calendar.
    grid->addWidget(Charts->KanaBox, 1, 0, 4, 1);

    RadioAnzeige = MakeRadioGroup(2);
    RadioMess = MakeRadioGroup(4);
    RadioZeit = MakeRadioGroup(4);
    grid->addWidget(RadioAnzeige.Box, 1, 1);
    grid->addWidget(RadioMess.Box, 2, 1);
    grid->addWidget(RadioZeit.Box, 3, 1);
    // RadioAnzeige has no click handler; its item is only read when commands are queued.
    connect(RadioMess.Buttons, &QButtonGroup::idClicked, this, [this] { Guard([&] { RadioMessClick(); }); });
    connect(RadioZeit.Buttons, &QButtonGroup::idClicked, this, [this] { Guard([&] { RadioZeitClick(); }); });

    GroupCalendar = new QGroupBox;
    auto *calendar = new QGridLayout(GroupCalendar);
    UpMonatBack = new QToolButton;
    UpMonatBack->setArrowType(Qt::LeftArrow);
    UpMonatNext = new QToolButton;
    UpMonatNext->setArrowType(Qt::RightArrow);
    Panel5 = new QLabel;
    Panel5->setAlignment(Qt::AlignCenter);
    Calendar1 = new QCalendarWidget;
    // With the navigation bar hidden, the arrow buttons and Panel5 stand in for it.
    Calendar1->setNavigationBarVisible(false);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MaEdTime = new QLineEdit;
    // The time field: an optional and a required hour digit, two minute digits.
    MaEdTime->setInputMask(QStringLiteral("09:99;_"));
    // The field starts at midnight, so a start or end set without typing falls on 00:00.
    MaEdTime->setText(QStringLiteral("00:00"));
    SpeedButton1 = new QToolButton;
    SpeedButton1->setArrowType(Qt::UpArrow);
    SpeedButton2 = new QToolButton;
    SpeedButton2->setArrowType(Qt::DownArrow);
    LabStart = new QLabel;
    LabEnd = new QLabel;
    calendar->addWidget(UpMonatBack, 0, 0);
    calendar->addWidget(Panel5, 0, 1, 1, 2);
    calendar->addWidget(UpMonatNext, 0, 3);
    calendar->addWidget(Calendar1, 1, 0, 1, 4);
    calendar->addWidget(MaEdTime, 2, 0, 1, 2);
    calendar->addWidget(SpeedButton1, 2, 2);
    calendar->addWidget(SpeedButton2, 2, 3);
    calendar->addWidget(LabStart, 3, 0, 1, 4);
    calendar->addWidget(LabEnd, 4, 0, 1, 4);
    grid->addWidget(GroupCalendar, 1, 2, 3, 1);
    LabIntervall = new QLabel;
    grid->addWidget(LabIntervall, 4, 1, 1, 2);
    connect(UpMonatBack, &QToolButton::clicked, this, [this] { Guard([&] { UpMonatClick(false); }); });
    connect(UpMonatNext, &QToolButton::clicked, this, [this] { Guard([&] { UpMonatClick(true); }); });
    // Both page turns and selection changes redraw Panel5.
    connect(Calendar1, &QCalendarWidget::currentPageChanged, this, [this] { Guard([&] { Calendar1Change(); }); });
    connect(Calendar1, &QCalendarWidget::selectionChanged, this, [this] { Guard([&] { Calendar1Change(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { Guard([&] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { Guard([&] { SpeedButton2Click(); }); });
    // The page goes into a vertical scroll area, and that area is what the splitter receives.
    SelectionScroll = VerticalScroll(page);
    return SelectionScroll;
}

QWidget *TWerteForm::CreateTotalsPanel()
{
    Panel4 = new QWidget;
    auto *layout = new QVBoxLayout(Panel4);
    LaGesamt = new QLabel;
    LBGesamt = new QListWidget;
    ToolBar3 = new QToolBar;
    ToolBar3->setOrientation(Qt::Vertical);
    ToolBar3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The actions start without text; ApplyWindowTexts gives them texts and icons.
    TBGesSele = ToolBar3->addAction(QString());
    TBGesDel = ToolBar3->addAction(QString());
    TBGesLoad = ToolBar3->addAction(QString());
    TBGesRead = ToolBar3->addAction(QString());
    TBGesSave = ToolBar3->addAction(QString());
    layout->addWidget(LaGesamt);
    layout->addWidget(LBGesamt);
    layout->addWidget(ToolBar3);
    connect(TBGesSele, &QAction::triggered, this, [this] { Guard([&] { TBGesSeleClick(); }); });
    connect(TBGesDel, &QAction::triggered, this, [this] { Guard([&] { TBGesDelClick(); }); });
    connect(TBGesLoad, &QAction::triggered, this, [this] { Guard([&] { TBGesLoadClick(); }); });
    connect(TBGesRead, &QAction::triggered, this, [this] { Guard([&] { TBGesReadClick(); }); });
    connect(TBGesSave, &QAction::triggered, this, [this] { Guard([&] { TBGesSaveClick(); }); });
    return Panel4;
}

void TWerteForm::CreateChartExtras()
{
    UpKursor = new QSpinBox;
    // The range is 1 to 5 until the chart's OnCursMax sets the real maximum.
    UpKursor->setRange(1, 5);
    // Enabled only in the vertical cursor mode, through OnCuMoChange.
    UpKursor->setEnabled(false);
    LabGrafBeze = new QLabel;
    Charts->ToolBar1->addWidget(UpKursor);
    Charts->ToolBar1->addWidget(LabGrafBeze);
    connect(UpKursor, &QSpinBox::valueChanged, this, [this](int position) { Guard([&] { UpKursorClick(position); }); });
    connect(&Chart(), &ChartModel::OnCuMoChange, this,
            [this](TKursorMode mode) { UpKursor->setEnabled(mode == kmVerti); });
    connect(&Chart(), &ChartModel::OnCursMax, this, [this](int max) {
        // Blocked so that a lower maximum, which clamps the value, does not move the cursor
        // through UpKursorClick.
        const QSignalBlocker blocker(UpKursor);
        UpKursor->setMaximum(std::clamp(max, 1, 32767));
    });
    connect(&Chart(), &ChartModel::OnCursPos, this, [this](int position) {
        // Deferred to the event loop and set with signals blocked, so the chart's own cursor moves
        // do not come back as UpKursorClick calls.
        QTimer::singleShot(0, this, [this, position] {
            const QSignalBlocker blocker(UpKursor);
            UpKursor->setValue(position);
        });
    });

    // The diagnostics memo is the hidden page "Spezial".
    SpezialMemo = Memo1;
    PageControl1->setTabText(PageControl1->indexOf(Memo1), QStringLiteral("Spezial"));

    // Hidden items: Qt takes no shortcut of an invisible action, so each has its own.
    Info1 = PopupMenu1->addAction(QStringLiteral("Info"));
    qui1 = PopupMenu1->addAction(QStringLiteral("Äqui"));
    ShowInfo1 = PopupMenu1->addAction(QStringLiteral("ShowMemo"));
    // ShowMemo stays visible in the popup; the other two items are hidden.
    Info1->setVisible(false);
    qui1->setVisible(false);
    const std::array<std::pair<QAction *, QKeySequence>, 3> hidden = {
        std::pair{Info1, QKeySequence(QStringLiteral("Ctrl+Alt+I"))},
        std::pair{qui1, QKeySequence(QStringLiteral("Ctrl+Alt+A"))},
        std::pair{ShowInfo1, QKeySequence(QStringLiteral("Ctrl+Alt+M"))}};
    for (auto [action, keys] : hidden) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);   // shown in the menu; the window's own below
        auto *shortcut = new QShortcut(keys, this);
        // Active while focus is anywhere in the window, so the hidden actions still receive their
        // keys.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
    }
    connect(Info1, &QAction::triggered, this, [this] { Guard([&] { Info1Click(); }); });
    connect(qui1, &QAction::triggered, this, [this] { Guard([&] { qui1Click(); }); });
    connect(ShowInfo1, &QAction::triggered, this, [this] { Guard([&] { ShowInfo1Click(); }); });
}

void TWerteForm::ApplyWindowTexts()
{
    Charts->ApplyTexts();
    using namespace WerteTextId;
    LangLabelListBox(KanalAuswahl, Charts->KanaBox, Channels);
    LangRadioGroup(RadioAnzeige.Box, Anzeige, 2);
    LangRadioGroup(RadioMess.Box, Mess, 4);
    LangRadioGroup(RadioZeit.Box, Zeit, 4);
    LangGroupBox(GroupCalendar, Anzeige);
    LangControl(Calendar1, Calendar);
    // Day and month names in the interface language. The week's first day is set apart first: a
    // new locale moves the columns but leaves the marked day at its old place.
    const QLocale locale = ProgramLocale();
    Calendar1->setFirstDayOfWeek(locale.firstDayOfWeek());
    Calendar1->setLocale(locale);
    // Short day names that are whole words (Portuguese) would make the calendar wider than a low
    // desktop: their first letters stand for them.
    bool wordNames = false;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        wordNames = wordNames || locale.dayName(day, QLocale::ShortFormat).size() > 4;
    Calendar1->setHorizontalHeaderFormat(wordNames ? QCalendarWidget::SingleLetterDayNames : QCalendarWidget::ShortDayNames);
    // Measured after the locale and header format are set, so the widths fit the names actually
    // shown.
    FitCalendarToDayNames(Calendar1);
    Calendar1Change();
    LangControl(MaEdTime, Calendar);
    LangSpeedButton(SpeedButton1, SetStart, true);
    LangSpeedButton(SpeedButton2, SetEnd, true);
    LangControl(LabIntervall, Interval);
    LangControl(LabGrafBeze, Archive);
    // The caption stays empty until ShowReadResult sets it after a read.
    LabGrafBeze->clear();
    LangLabelListBox(LaGesamt, LBGesamt, Channels);
    const std::array<std::pair<QAction *, int>, 5> totals = {std::pair{TBGesSele, TotalsSelect}, std::pair{TBGesDel, TotalsDelete},
                                                             std::pair{TBGesLoad, TotalsLoad}, std::pair{TBGesRead, TotalsRead},
                                                             std::pair{TBGesSave, TotalsSave}};
    // Image list indices, in the same order as the actions above.
    const std::array<int, 5> images = {10, 5, 7, 28, 8};
    for (size_t i = 0; i < totals.size(); ++i)
        LangToolButton(totals.at(i).first, totals.at(i).second, ImageListIcon(images.at(i)), true,
                       totals.at(i).first->isEnabled());
    // The buttons one below the other, all as wide as the widest, pictures in line; every button in sight:
    // the list gives way.
    int widest = 0;
    for (QAction *action : ToolBar3->actions())
        widest = std::max(widest, ToolBar3->widgetForAction(action)->sizeHint().width());
    for (QAction *action : ToolBar3->actions())
        ToolBar3->widgetForAction(action)->setMinimumWidth(widest);
    // Taken after the buttons are widened, so the bar keeps its full size when the panel is short.
    ToolBar3->setMinimumSize(ToolBar3->sizeHint());
    // Redraws the interval label and period controls in the new language.
    RadioZeitClick();
    ShowPeriodLabels();
}
