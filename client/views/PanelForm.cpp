/*
 * Builds and runs the panel window of one station. The constructor creates the keys, LEDs, labels,
 * LCD, terminal image and popup menu on one page, hooks the step table and the base's station
 * combo, and lays everything out through ApplyPanelLayout. ApplyPanelLayout reads the layout and
 * control tables for the current model, sizes the window, places each control and picks the LCD
 * font. It then ends in PaintBoxPaint, which decodes the LEDs from the last display line and
 * redraws the LCD image. Poll replies, timeouts and refusals all reach the LCD as line lists
 * through ShowLcdLines. Keys, key presses and relay LEDs act only after LoadFinished has set
 * m_keysEnabled.
 */
#include "PanelForm.h"

#include "AbfrKonfi.h"
#include "ChildHost.h"
#include "ClientTexts.h"
#include "ImageList.h"
#include "ProgramFolder.h"
#include "StationIdent.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTime>
#include <QToolButton>

namespace {
// The commands of the keys BtnF1 .. BtnRecht.
const std::array<const char *, 14> KeyCommands = {"tt 1", "tt 2", "tt 3", "tt 4", "tt 5", "tt m", "tt !",
                                                  "tt #", "tt a", "tt h", "tt +", "tt -", "tt <", "tt >"};
// Button captions, index for index with KeyCommands: the escapes are an enter arrow and four
// direction triangles. FormKeyUp indexes KeyCommands by PanelRow button numbers, so both orders
// must follow BtnF1 .. BtnRecht (rows 0 .. 13).
const std::array<const char *, 14> KeyFaces = {"F1", "F2", "F3", "F4", "F5", "M", "ESC",
                                               "\u21B5", "A", "H", "\u25B2", "\u25BC", "\u25C0", "\u25B6"};

// setAutoFillBackground is needed for a plain QWidget to paint its palette's Window colour at all;
// without it the colour set here would not show.
void SetBackground(QWidget *w, QRgb colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, QColor(colour));
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

// A label keeps its place: where a language's text is longer, its font gets smaller.
void FitLabelFont(QLabel *label)
{
    // Starts from the parent's font, not the label's own, so a label shrunk for a long text grows
    // back when a shorter text arrives.
    QFont font = label->parentWidget()->font();
    const QString text = label->text();
    // Shrinks in half-point steps until the text plus both margins fits the label's width, or
    // until the size reaches 5 points, whichever comes first.
    while (font.pointSizeF() > 5 && QFontMetrics(font).horizontalAdvance(text) + 2 * label->margin() > label->width())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}
} // namespace

void TPanelLed::SetColour(QRgb colour)
{
    // Repaints only on a real change, so PaintBoxPaint setting all ten LEDs on every poll redraws
    // only those that changed.
    if (Colour != colour) {
        Colour = colour;
        update();
    }
}

void TPanelLed::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(QColor(Colour));
    // The rect is shrunk by one pixel at the right and bottom so the black outline stays inside
    // the widget.
    p.drawEllipse(rect().adjusted(0, 0, -1, -1));
}

void TPanelLed::mousePressEvent(QMouseEvent *)
{
    if (OnPress)
        OnPress();
}

void TPanelLcd::SetImage(QImage image)
{
    Image = std::move(image);
    update();
}

void TPanelLcd::paintEvent(QPaintEvent *)
{
    // Draws unscaled from the top-left; PaintBoxPaint renders the image at the widget's current
    // size, so it fills the LCD.
    QPainter(this).drawImage(0, 0, Image);
}

// m_layout starts as layout 0 so SetBackground below has a panel colour before any model is known.
TDispForm::TDispForm(ChildHost &host)
    : TStationForm(host, PanelTextId::Caption, PanelTextId::HelpContext, false), DispPage(new TPanelPage),
      m_layout(PanelLayoutTable().at(0))
{
    for (size_t i = 0; i < Btn.size(); ++i) {
        Btn.at(i) = new QToolButton(DispPage);
        Btn.at(i)->setText(QString::fromUtf8(KeyFaces.at(i)));
        const QString command = QLatin1String(KeyCommands.at(i));
        // Each lambda holds its own copy of the command, so button i always sends KeyCommands[i]
        // through SendKey and its m_keysEnabled check.
        connect(Btn.at(i), &QToolButton::clicked, this, [this, command] { SendKey(command); });
    }
    Shp1 = new QWidget(DispPage);
    Shp2 = new QWidget(DispPage);
    for (int i = 0; i < PanelLedCount; ++i) {
        LD.at(i) = new TPanelLed;
        LD.at(i)->setParent(DispPage);
        // i is captured by value, so each LED reports its own index 0 .. 9 to LedMouseDown.
        LD.at(i)->OnPress = [this, i] { LedMouseDown(i); };
    }
    for (QLabel *&label : Lab)
        label = new QLabel(DispPage);
    PaintBox = new TPanelLcd;
    PaintBox->setParent(DispPage);
    ImageKlemme = new QLabel(DispPage);
    ImageKlemme->setPixmap(QPixmap::fromImage(DrawPanelTerminals()));
    ImageKlemme->setScaledContents(true);
    SetBackground(DispPage, m_layout.Panel);
    setWindowIcon(ImageListIcon(28));
    DispPage->setFont(PanelLcdFont(QStringLiteral("ZOLT"), {8, false}, ProgramFolder::dataFolder()));

    // No bar and no tool bar: the station selector stands on the panel, hidden until chosen.
    ComboBox = ComboBox1;
    ComboBox->setParent(DispPage);
    // Placed by the panel's table.
    ComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    ComboBox->setMaximumWidth(QWIDGETSIZE_MAX);
    ComboBox->hide();
    // Drops the base's connections from the combo to this form, so a selection runs only the
    // handler below, which also hides the combo again.
    ComboBox->disconnect(this);
    connect(ComboBox, &QComboBox::activated, this, [this] { Guard([this] { ComboBoxChange(); }); });
    Panel1->hide();
    ToolBar2->hide();

    PopupDisp = new QMenu(this);
    MenWahl = PopupDisp->addAction(QString(), this, [this] { MenWahlClick(); });
    MenWahl->setCheckable(true);
    PopupDisp->addSeparator();
    MenMenu = PopupDisp->addAction(QString(), this, [this] { SendKey(QStringLiteral("tt m")); });
    MenSetup = PopupDisp->addAction(QString(), this, [this] {
        // Models of ModelClass 4 and 5 get the numbered-menu commands, all others the letter
        // commands; for example, class 4 sends "tt m5" and class 2 sends "tt s". All menu commands
        // pass through SendKey and are dropped while keys are disabled.
        SendKey(Steps().ModelClass == 4 || Steps().ModelClass == 5 ? QStringLiteral("tt m5") : QStringLiteral("tt s"));
    });
    MenRegler = PopupDisp->addAction(QString(), this, [this] {
        SendKey(Steps().ModelClass == 4 || Steps().ModelClass == 5 ? QStringLiteral("tt m1") : QStringLiteral("tt x"));
    });
    MenUmformer = PopupDisp->addAction(QString(), this, [this] {
        SendKey(Steps().ModelClass == 4 || Steps().ModelClass == 5 ? QStringLiteral("tt m2") : QStringLiteral("tt u"));
    });
    MenDel = PopupDisp->addAction(QString(), this, [this] {
        const int c = Steps().ModelClass;
        // Class 3 sends "tt xl", classes 4 and 5 "tt m5" (the same as the setup item), and every
        // other class "tt xs2mmm".
        SendKey(c == 3 ? QStringLiteral("tt xl") : c == 4 || c == 5 ? QStringLiteral("tt m5") : QStringLiteral("tt xs2mmm"));
    });
    PopupDisp->addSeparator();
    MenHilfe = PopupDisp->addAction(QString(), this, [this] { TBtn23Click(); });
    MenBeenden = PopupDisp->addAction(QString(), this, [this] {
        Host().LogChildEvent(QStringLiteral("DISP"), QStringLiteral("MenuBeenden"));
        close();
    });
    DispPage->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DispPage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupDisp->popup(DispPage->mapToGlobal(at)); });
    // The same model is passed twice, so a resize only re-places controls and refits the font; it
    // never resizes the window again from inside a resize.
    DispPage->OnResize = [this] { ApplyPanelLayout(m_layoutModel, m_layoutModel); };

    SetSinglePage(DispPage);
    // Three steps are set; the filter below lets the third one (index 2) run only for models 0, 10
    // and 11.
    Steps().SetTable({{"whoami"}, {"aa:dirn_,"}, {"RGLEDFU## **"}}, 1);
    // Only models 0, 10 and 11 name their LEDs.
    Steps().StepFilter = [this](int step) {
        const int model = Steps().ModelIndex;
        return step != 2 || model == 0 || model == 10 || model == 11;
    };
    // Every line the steps read goes to ReadLedTexts, which always reports success.
    Steps().OnLine = [this](const CommandRecord &, int, const QString &line) { return ReadLedTexts(line); };
    Steps().OnModelRead = [this] {
        // Passing the old m_layoutModel as the previous model makes ApplyPanelLayout also redo the
        // window size and colours.
        if (Steps().ModelIndex != m_layoutModel)
            ApplyPanelLayout(Steps().ModelIndex, m_layoutModel);
    };
    SetToolBar({}, {});
    FinishCreate();
    EnableKeys(false);
    // The arguments 1 and 0 differ, so the full branch runs. Model 1 maps to layout 0, the layout
    // m_layout already holds, and m_layoutModel becomes 1.
    ApplyPanelLayout(1, 0);   // the first layout, colours and size included
}

void TDispForm::ApplyWindowTexts()
{
    const int help = PanelTextId::HelpContext;
    LangMenuItem(MenWahl, true, ImageListIcon(28), PanelTextId::MenWahl, help);
    // Only the key-sending items follow m_keysEnabled; selection, help and close stay usable at
    // all times.
    LangMenuItem(MenMenu, m_keysEnabled, ImageListIcon(64), PanelTextId::MenMenu, help);
    LangMenuItem(MenSetup, m_keysEnabled, ImageListIcon(15), PanelTextId::MenSetup, help);
    LangMenuItem(MenRegler, m_keysEnabled, ImageListIcon(76), PanelTextId::MenRegler, help);
    LangMenuItem(MenUmformer, m_keysEnabled, QIcon(), PanelTextId::MenUmformer, help);
    LangMenuItem(MenDel, m_keysEnabled, ImageListIcon(78), PanelTextId::MenDel, help);
    LangMenuItem(MenHilfe, true, ImageListIcon(42), PanelTextId::MenHilfe, help);
    LangMenuItem(MenBeenden, true, ImageListIcon(5), PanelTextId::MenBeenden, help);
    DispPage->setToolTip(HintText(PanelTextId::PanelHint));
    // Re-placing also reruns LangControl and FitLabelFont on the labels, so texts in the new
    // language are fitted to their places.
    ApplyPanelLayout(m_layoutModel, m_layoutModel);
}

// Window-level work (size limits, size, colours) runs only when model differs from previousModel;
// equal values only re-place controls for the current page size. Every table row is applied, so a
// row a layout leaves unset hides its control.
void TDispForm::ApplyPanelLayout(int model, int previousModel)
{
    const int layout = PanelLayoutOf(model);
    if (model != previousModel) {
        m_layout = PanelLayoutTable().at(layout);
        setMinimumSize(m_layout.MinSize());
        setMaximumSize(m_layout.MaxSize());
        resize(m_layout.Width, m_layout.Height);
        SetBackground(DispPage, m_layout.Panel);
        SetBackground(Shp1, m_layout.Shp1);
        SetBackground(Shp2, m_layout.Shp2);
        // Model 5 lights LED 7 (index 6) in lime; a lit LED carried over from another model is
        // recoloured to lime, while a grey (off) one stays grey.
        if (model == 5 && LD.at(6)->Colour != PanelColour::Grey)
            LD.at(6)->SetColour(PanelColour::Lime);
    }
    const std::array<PanelControlRow, PanelControlCount> &table = PanelControlTable(layout);
    const QSize client = DispPage->size();
    auto place = [&](QWidget *w, int row) {
        const PanelControlRow &r = table.at(row);
        w->setGeometry(PanelPlace(r, client));
        w->setVisible(r.Visible);
        return r;
    };
    for (size_t i = 0; i < Btn.size(); ++i) {
        const PanelControlRow r = place(Btn.at(i), int(i));
        // A row with text id 0 gets an empty tooltip, which clears any tooltip left by the
        // previous layout.
        Btn.at(i)->setToolTip(r.TextId != 0 ? HintText(r.TextId) : QString());
    }
    for (int i = 0; i < PanelLedCount; ++i) {
        const PanelControlRow r = place(LD.at(i), PanelRow::LD1 + i);
        LD.at(i)->setToolTip(r.TextId != 0 ? HintText(r.TextId) : QString());
        // LEDs and labels are raised and the two shapes lowered, so the shapes act as backdrops
        // behind them.
        LD.at(i)->raise();
    }
    place(Shp1, PanelRow::Shp1);
    place(Shp2, PanelRow::Shp2);
    Shp1->lower();
    Shp2->lower();
    for (size_t i = 0; i < Lab.size(); ++i) {
        const PanelControlRow r = place(Lab.at(i), PanelRow::Lab1 + int(i));
        Lab.at(i)->raise();
        if (r.TextId != 0)
            LangControl(Lab.at(i), r.TextId);
        FitLabelFont(Lab.at(i));
    }
    place(ImageKlemme, PanelRow::ImageKlemme);
    // The combo is placed without place() because its row is hidden in every layout; its
    // visibility follows the MenWahl check instead.
    ComboBox->setGeometry(PanelPlace(table.at(PanelRow::ComboBox), client));
    ComboBox->setVisible(MenWahl->isChecked());   // shown on demand only, above the rest
    ComboBox->raise();
    place(PaintBox, PanelRow::Lcd);

    const QString folder = ProgramFolder::dataFolder();
    const QString name = QLatin1String(m_layout.FontName);
    // The result is an index into the layout's font pairs, or -1 when the LCD is at least as wide
    // as the window.
    const int pair = FitPanelFont(layout, PaintBox->width(), width(), [&](const PanelFontSize &size, const QString &probe) {
        return QFontMetrics(PanelLcdFont(name, size, folder)).horizontalAdvance(probe);
    });
    // On the same model, -1 keeps the current font. After a model change, the new layout's face is
    // needed anyway, so -1 falls back to pair 0.
    if (pair >= 0 || model != previousModel)
        m_font = PanelLcdFont(name, PanelFontSizes(layout).at(std::max(pair, 0)), folder);
    // Set only after the layout is applied; ApplyWindowTexts, the resize handler and LoadFinished
    // all pass this value back in.
    m_layoutModel = model;
    PaintBoxPaint();
}

void TDispForm::PaintBoxPaint()
{
    PanelLcdInput in;
    in.Size = PaintBox->size();
    in.Font = m_font;
    in.Face = m_layout.Lcd;
    const int model = Steps().ModelIndex;
    in.ModelIndex = model;
    in.Lines = m_lines;
    in.LedTexts = m_ledTexts;
    // Only the last line is decoded; model 11 also needs the line count. When decoding fails (no
    // lines, a short line or a model without LEDs), the LEDs and m_leds keep their previous
    // states.
    if (!m_lines.isEmpty() && DecodePanelLeds(model, m_lines.last(), int(m_lines.size()), m_leds)) {
        for (int i = 0; i < PanelLedCount; ++i)
            LD.at(i)->SetColour(m_leds.Led.at(i));
        // On model 10, labels 5 .. 8 show LED texts 1 .. 4 read by the steps, and are refitted
        // because those texts vary in length.
        if (model == 10)
            for (int i = 0; i < 4; ++i) {
                Lab.at(4 + i)->setText(m_ledTexts.at(i));
                FitLabelFont(Lab.at(4 + i));
            }
    }
    in.Leds = m_leds;
    // DrawCells takes cells 2 .. 5, 10 and 11 from the LED texts, so only cells 0, 1 and 6 .. 9
    // need caption texts, and only 6 .. 9 have a second line.
    for (int k : {0, 1, 6, 7, 8, 9})
        in.CellTexts.at(k) = CaptionText(PanelTextId::Cell + k);
    for (int k = 6; k <= 9; ++k)
        in.CellTexts2.at(k) = CaptionText(PanelTextId::Cell2 + k);
    PaintBox->SetImage(DrawPanelLcd(in));
}

bool TDispForm::ReadLedTexts(const QString &line)
{
    // LED texts 1 .. 6; further fields name LEDs the panel does not have.
    const QStringList fields = line.split(QLatin1Char(';'));
    // All six texts are rewritten on each call. Field j gives text j, or its part after the first
    // colon if it has one; fields past the end of the list give empty texts. For example,
    // "1:Pump;2:Fan" gives "Pump", "Fan" and four empty strings.
    for (int j = 0; j < int(m_ledTexts.size()); ++j) {
        const QString field = fields.value(j);
        const qsizetype colon = field.indexOf(QLatin1Char(':'));
        m_ledTexts.at(j) = colon >= 0 ? field.mid(colon + 1) : field;
    }
    return true;
}

void TDispForm::ShowLcdLines(const QStringList &lines)
{
    m_lines = lines;
    PaintBoxPaint();
}

void TDispForm::PollLines(const QStringList &lines)
{
    ShowLcdLines(lines);
}

void TDispForm::StationIdentified()
{
    // Keys stay off after identification until LoadFinished turns them on.
    EnableKeys(false);
    const StationSteps &s = Steps();
    setWindowTitle(QStringLiteral("%1  [%2 V%3]").arg(s.TargetLine, ModelNameText(s.ModelIndex), s.StationName));
}

void TDispForm::LoadFinished(bool)
{
    // The write right is not used here; LedMouseDown checks it on each press.
    StartViewPolling();
    EnableKeys(true);
    ApplyPanelLayout(m_layoutModel, m_layoutModel);
}

void TDispForm::AccessRefused()
{
    EnableKeys(false);
    ShowStationCombo(false);
    // DrawPanelLcd leaves out the last line, so the 16 blanks stand in for a reply's LED line and
    // both messages show. On models with LEDs other than 11, the blanks decode to all LEDs grey.
    ShowLcdLines({CaptionText(PanelTextId::NoRead),
                  CaptionText(Steps().LocalStation ? PanelTextId::OwnStation : PanelTextId::RemoteStation),
                  QString(16, QLatin1Char(' '))});
}

void TDispForm::TargetChanged()
{
    setWindowTitle(ComboBox->currentText());
}

void TDispForm::ShowError(const QString &text)
{
    setWindowTitle(text);
}

void TDispForm::ShowHandlerError(const QString &text)
{
    setWindowTitle(text);
}

void TDispForm::MenWahlClick()
{
    // The item is checked by the click itself.
    ShowStationCombo(MenWahl->isChecked());
}

void TDispForm::ShowStationCombo(bool shown)
{
    // The check is set here as well as the combo's visibility, so hiding the combo from
    // ComboBoxChange or AccessRefused also unchecks the menu item.
    MenWahl->setChecked(shown);
    ComboBox->setVisible(shown);
    if (shown) {
        ComboBox->raise();
        ComboBox->setFocus();
    }
}

void TDispForm::ComboBoxChange()
{
    ComboBox1Change();
    ShowStationCombo(false);
}

void TDispForm::WMStationTimeout()
{
    // Each timeout: the display says so, the cursor is the default; no message box.
    Steps().TimedOut = true;
    SetToolbarState(ToolbarState::Timeout);
    // The time goes on the second LCD line; the blank third line is the LED line, as in
    // AccessRefused.
    ShowLcdLines({QStringLiteral("TIMEOUT"), QTime::currentTime().toString(), QString(16, QLatin1Char(' '))});
}

bool TDispForm::MayClose()
{
    Host().LogChildEvent(QStringLiteral("DISP"), QStringLiteral("CLOSEQUERY"));
    // Polling stops before the window goes, and closing is always allowed.
    StopPolling();
    return true;
}

void TDispForm::EnableKeys(bool enabled)
{
    m_keysEnabled = enabled;
    for (QToolButton *button : Btn)
        button->setEnabled(enabled);
    for (QAction *item : {MenMenu, MenSetup, MenRegler, MenUmformer, MenDel})
        item->setEnabled(enabled);
}

// Keyboard keys and menu items have no disabled state of their own here, so this check is what
// blocks them until LoadFinished.
void TDispForm::SendKey(const QString &command)
{
    if (m_keysEnabled)
        Host().QueueOneWayCommand(StationCommand(command, Steps().TargetStation));
}

// Maps a released key to a button index, which is also its KeyCommands index. Only keypad digits 1
// .. 5 count, so keypad 3 gives 3 - 1 = 2, which is F3 and sends "tt 3". Enter, Auto and Hand have
// no key.
void TDispForm::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    const bool pad = modifiers.testFlag(Qt::KeypadModifier);
    int button = -1;
    if (pad && key >= Qt::Key_1 && key <= Qt::Key_5)
        button = key - Qt::Key_1;
    else if (key == Qt::Key_M || (pad && key == Qt::Key_Minus))
        button = PanelRow::BtnMenu;
    else if (key == Qt::Key_Escape)
        button = PanelRow::BtnESC;
    else if (key == Qt::Key_Up)
        button = PanelRow::BtnHoch;
    else if (key == Qt::Key_Down)
        button = PanelRow::BtnTief;
    else if (key == Qt::Key_Left)
        button = PanelRow::BtnLink;
    else if (key == Qt::Key_Right)
        button = PanelRow::BtnRecht;
    if (button >= 0)
        SendKey(QLatin1String(KeyCommands.at(button)));
}

void TDispForm::keyReleaseEvent(QKeyEvent *event)
{
    FormKeyUp(event->key(), event->modifiers());
    // The event still reaches the base class after the panel has handled it.
    TStationForm::keyReleaseEvent(event);
}

void TDispForm::LedMouseDown(int led)
{
    const int model = Steps().ModelIndex;
    // Relays switch with the write right on a station that is identified and readable.
    if (!m_keysEnabled || !Steps().WriteAllowed())
        return;
    const QRgb colour = LD.at(led)->Colour;
    QString command;
    // On models 1, 6 and 8, LEDs 3 .. 6 (indices 2 .. 5) switch relays 1 .. 4 to the opposite of
    // the shown state: red sends 0 and any other colour sends 1. For example, a red LED at index 4
    // sends "rel 3 =0".
    if (led >= 2 && led <= 5 && (model == 1 || model == 6 || model == 8))
        command = QStringLiteral("rel %1 =%2").arg(led - 1).arg(colour == PanelColour::Red ? 0 : 1);
    else if (led == 6 && ((model >= 1 && model <= 6) || model == 8))
        command = QStringLiteral("statrel*=%1").arg(colour == PanelColour::Grey ? 1 : 0);
    if (command.isEmpty())
        return;
    QApplication::beep();
    Host().QueueOneWayCommand(StationCommand(command, Steps().TargetStation));
}
