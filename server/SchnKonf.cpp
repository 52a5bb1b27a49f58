/*
 * Builds the dialog for the serial line, the modem and the dial list in code, and fills it from
 * its own copy of ServerSettings. Apply copies the control values back into that copy and emits
 * ApplyRequested. The other buttons emit requests (save, dial, hang up, auto adjust) or edit the
 * dial list, whose lines are written back and announced through DialListChanged. All texts come
 * from numbered caption and hint tables through ApplyLanguage, which can run again at any time.
 * Spin boxes go through SpinSetting, so a setting outside a box's range or scale survives Apply
 * unchanged.
 */
#include "SchnKonf.h"

#include "ServerLog.h"
#include "ServerSettings.h"
#include "SvrUnit.h"
#include "ThemeIcons.h"
#include "PlainTextBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

using namespace SvrUnit;

namespace {

// The offered parities by their names in the server's language; another keeps its log name.
QString ParityText(int parity)
{
    constexpr int ParityTextBase = 180;
    // Parities from ParityNone to ParityEven take caption 180+parity.
    return parity >= ParityNone && parity <= ParityEven ? CaptionText(ParityTextBase + parity) : ParityName(TParity(parity));
}

void FillChoice(QComboBox *combo, std::span<const int> offered, int value, const std::function<QString(int)> &name)
{
    // Each item carries its value as item data; Apply and ApplyLanguage read it back from there.
    combo->clear();
    for (int v : offered)
        combo->addItem(name(v), v);
    // This assumes offered is in ascending order. Example: with offered {1,3,5}, value 4 gives
    // index 2 and selects 5, while value 6 gives index 3, so 6 is appended and selected.
    const int index = OfferedIndex(offered, value);
    // A value the window does not offer is shown as it is, so Apply leaves it unchanged.
    if (index >= combo->count())
        combo->addItem(name(value), value);
    combo->setCurrentIndex(index);
}

QFormLayout *AddPage(QTabWidget *pages, int helpContext)
{
    auto *page = new QWidget;
    // The tab text stays empty until ApplyLanguage sets it.
    page->setProperty(HelpContextProperty, helpContext);
    pages->addTab(page, QString());
    return new QFormLayout(page);
}

// A new control in a row of form, behind a new label.
template <typename Control>
Control *Row(QFormLayout *form, QLabel *&label)
{
    auto *control = new Control;
    // The label is created empty, and ApplyLanguage gives it text; the out-parameter keeps its
    // pointer.
    label = new QLabel;
    form->addRow(label, control);
    return control;
}

} // namespace

namespace {
// Minimum widths in pixels of status panels 0 and 1.
constexpr std::array<int, 2> StatusWidths = {170, 50};
}

int OfferedIndex(std::span<const int> offered, int value)
{
    // Counts the values strictly below. With {10,20,30}: 20 gives 1, 25 gives 2, and 40 gives 3,
    // which is past the last item.
    return int(std::count_if(offered.begin(), offered.end(), [value](int v) { return v < value; }));
}

TFormSchnitt::TFormSchnitt(const ServerSettings &settings, const QString &portText, ServerLog &log, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_log(log)
{
    // Non-modal, so the main window stays usable.
    setModal(false);
    // The controls must exist before FormCreate fills them.
    CreateControls();
    FormCreate();
    setWindowTitle(portText + " <-> TCP/IP:" + QString::number(m_settings.tcpPort));
}

void TFormSchnitt::CreateControls()
{
    setProperty(HelpContextProperty, 100);
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The actions start without text; ApplyLanguage gives them texts 160 to 165 in this order.
    TBtn13 = tools->addAction(QString(), this, &TFormSchnitt::BtnChangeClick);
    TBtn15 = tools->addAction(QString(), this, &TFormSchnitt::BtnSaveClick);
    TBtn17 = tools->addAction(QString(), this, &TFormSchnitt::BtnCloseClick);
    TBtn19 = tools->addAction(QString(), this, &TFormSchnitt::BtnWahlClick);
    TBtn21 = tools->addAction(QString(), this, &TFormSchnitt::TBtnAbwahl21Click);
    TBtn23 = tools->addAction(QString(), this, &TFormSchnitt::TBtn23Click);
    const std::array<std::pair<QAction *, int>, 6> images = {
        {{TBtn13, 18}, {TBtn15, 8}, {TBtn17, 5}, {TBtn19, 35}, {TBtn21, 36}, {TBtn23, 25}}};
    for (const auto &[button, image] : images)
        button->setIcon(ImageListPicture(ImageList::Server, image));
    layout->addWidget(tools);

    PageControl1 = new QTabWidget(this);
    PageControl1->setProperty(HelpContextProperty, 400);
    layout->addWidget(PageControl1);

    QFormLayout *line = AddPage(PageControl1, 420);
    CombRate = Row<QComboBox>(line, LabRate);
    CombPari = Row<QComboBox>(line, LabPari);
    auto *portRow = new QWidget;
    auto *portLayout = new QHBoxLayout(portRow);
    portLayout->setContentsMargins(0, 0, 0, 0);
    portLayout->addWidget(new QLabel("COM"));
    EdPort = new QSpinBox;
    portLayout->addWidget(EdPort, 1);
    LabPort = new QLabel;
    line->addRow(LabPort, portRow);
    EdDevice = Row<QLineEdit>(line, LabDevice);
    CombHand = Row<QComboBox>(line, LabHand);
    EdTimeOut = Row<QSpinBox>(line, LabTimeOut);
    CheckAbgleich = new QCheckBox;
    CheckSumme = new QCheckBox;
    // Shown but not editable; BtnChangeClick still reads both.
    CheckSumme->setEnabled(false);
    CheckUSB = new QCheckBox;
    CheckUSB->setEnabled(false);
    BtnAuto = new QPushButton;
    for (QWidget *w : std::initializer_list<QWidget *>{CheckAbgleich, CheckSumme, CheckUSB, BtnAuto})
        line->addRow(w);

    QFormLayout *modem = AddPage(PageControl1, 430);
    EditInit = Row<QLineEdit>(modem, LabInit);
    EditDial = Row<QLineEdit>(modem, LabDial);
    // Having the same group box as their parent makes the two radio buttons exclusive.
    DialType = new QGroupBox;
    auto *typeLayout = new QHBoxLayout(DialType);
    DialPuls = new QRadioButton(DialType);
    DialTon = new QRadioButton(DialType);
    typeLayout->addWidget(DialPuls);
    typeLayout->addWidget(DialTon);
    modem->addRow(DialType);
    EditPreDial = Row<QLineEdit>(modem, LabPreDial);
    EdWahl = Row<QSpinBox>(modem, LabWahl);
    EdWahl->setSingleStep(5);
    EdPause = Row<QSpinBox>(modem, LabPause);
    EdPause->setSingleStep(5);

    // Page 2 is the dial list; PageControl1Change enables dialling and hanging up only there.
    QFormLayout *dial = AddPage(PageControl1, 440);
    LabListe = new QLabel;
    ListAnwahl = new QListWidget;
    dial->addRow(LabListe);
    dial->addRow(ListAnwahl);
    EdKurz = Row<QLineEdit>(dial, LabKurz);
    EdName = Row<QLineEdit>(dial, LabName);
    EdNr = Row<QLineEdit>(dial, LabNr);
    auto *buttons = new QHBoxLayout;
    BtnEdit = new QPushButton;
    BtnListe = new QPushButton;
    BtnLoesch = new QPushButton;
    for (QPushButton *b : {BtnEdit, BtnListe, BtnLoesch})
        buttons->addWidget(b);
    dial->addRow(buttons);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        m_status.at(i) = new QLabel(status);
        m_status.at(i)->setMinimumWidth(StatusWidths.at(i));
        m_status.at(i)->setTextFormat(Qt::PlainText);
        status->addWidget(m_status.at(i), i);
    }
    layout->addWidget(status);

    connect(BtnAuto, &QPushButton::clicked, this, &TFormSchnitt::BtnAutoClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TFormSchnitt::BtnEditClick);
    // Clicking a list line loads it into the fields just as the Edit button does.
    connect(ListAnwahl, &QListWidget::itemClicked, this, &TFormSchnitt::BtnEditClick);
    connect(BtnListe, &QPushButton::clicked, this, &TFormSchnitt::BtnListeClick);
    connect(BtnLoesch, &QPushButton::clicked, this, &TFormSchnitt::BtnLoeschClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormSchnitt::PageControl1Change);
}

void TFormSchnitt::FormCreate()
{
    // The texts are set first; FillChoice names the combo items itself.
    ApplyLanguage();
    const PortSettings &port = m_settings.port;
    EdPort->setValue(port.port);
    EdDevice->setText(port.device);
    FillChoice(CombRate, OfferedRates, port.baudRate, [](int v) { return BaudRateName(TBaudRate(v)); });
    FillChoice(CombHand, OfferedHandshakes, port.handshake, [](int v) { return HandshakeName(THandshake(v)); });
    FillChoice(CombPari, OfferedParities, port.parity, ParityText);

    EditInit->setText(m_settings.initCmd);
    EditDial->setText(m_settings.dialCmd);
    EditPreDial->setText(m_settings.preDial);
    (m_settings.dialType == diTone ? DialTon : DialPuls)->setChecked(true);
    ShowSpin(EdWahl, m_wait, m_settings.waitConnect);
    ShowSpin(EdPause, m_pause, m_settings.waitRedial);

    CheckAbgleich->setChecked(m_settings.autoAbgleich);
    CheckSumme->setChecked(m_settings.checksum);
    CheckUSB->setChecked(port.usb);
    // m_timeout has scale 1000. Example: ulanTimeout 2500 shows 2, and an untouched box still
    // applies 2500, not 2000.
    ShowSpin(EdTimeOut, m_timeout, m_settings.ulanTimeout);

    EdKurz->clear();
    EdName->clear();
    EdNr->clear();
    // The list is rebuilt from the settings lines with nothing selected.
    m_dials = DialList(m_settings.dialList);
    ShowDials(QString());
}

void TFormSchnitt::ApplyLanguage()
{
    for (int i = 0; i < PageControl1->count(); ++i) {
        PageControl1->setTabText(i, CaptionText(120 + i));
        PageControl1->setTabToolTip(i, HintText(120 + i));
    }
    LabelComboTexts(LabRate, CombRate, 130);
    LabelComboTexts(LabPari, CombPari, 131);
    // Parity items are renamed from their item data, so the selection is kept.
    for (int i = 0; i < CombPari->count(); ++i)
        CombPari->setItemText(i, ParityText(CombPari->itemData(i).toInt()));
    LabelEditUpDownTexts(LabPort, EdPort, 256, 1, 132);
    LabelEditTexts(LabDevice, EdDevice, 139);
    LabelComboTexts(LabHand, CombHand, 133);
    LabelEditUpDownTexts(LabTimeOut, EdTimeOut, 20, 1, 134);
    CheckBoxTexts(CheckAbgleich, 135);
    CheckBoxTexts(CheckSumme, 136);
    BitBtnTexts(BtnAuto, 137);
    CheckBoxTexts(CheckUSB, 138);
    LabelEditTexts(LabDial, EditDial, 140);
    LabelEditTexts(LabInit, EditInit, 141);
    LabelEditTexts(LabPreDial, EditPreDial, 142);
    RadioGroupTexts(DialType, 143, 2);
    LabelEditUpDownTexts(LabWahl, EdWahl, 100, 20, 146);
    LabelEditUpDownTexts(LabPause, EdPause, 100, 20, 147);
    LabelListBoxTexts(LabListe, ListAnwahl, 150);
    LabelEditTexts(LabKurz, EdKurz, 151);
    LabelEditTexts(LabName, EdName, 152);
    LabelEditTexts(LabNr, EdNr, 153);
    const std::array<QAction *, 6> tools = {TBtn13, TBtn15, TBtn17, TBtn19, TBtn21, TBtn23};
    // The indexes follow the order in which the actions were created.
    for (int i = 0; i < 6; ++i)
        ToolButtonTexts(tools.at(i), 160 + i, true, true);
    BitBtnTexts(BtnEdit, 166);
    BitBtnTexts(BtnListe, 167);
    BitBtnTexts(BtnLoesch, 168);
}

void TFormSchnitt::SetStatusText(const QString &text)
{
    QLabel *panel = m_status.at(0);
    panel->setText(text);
    panel->setToolTip(text);
    // As wide as the text, within three quarters of the screen (the tool tip holds the rest).
    const QScreen *shown = screen();
    // Example: on a 1920-pixel-wide screen, room is 1440, so a 2000-pixel text gets 1440 and a
    // short one gets 170. max keeps the upper bound at least 170 on narrow screens or with no
    // screen.
    const int room = shown ? shown->availableGeometry().width() * 3 / 4 : StatusWidths.at(0);
    panel->setMinimumWidth(std::clamp(panel->sizeHint().width(), StatusWidths.at(0), std::max(room, StatusWidths.at(0))));
}

QString TFormSchnitt::StatusText() const
{
    return m_status.at(0)->text();
}

QString TFormSchnitt::StatusHint() const
{
    return m_status.at(1)->text();
}

void TFormSchnitt::SetStatusHint(const QString &hint)
{
    m_status.at(1)->setText(hint);
}

void TFormSchnitt::ShowSpin(QSpinBox *edit, SpinSetting &spin, int setting)
{
    spin.setting = setting;
    edit->setValue(setting / spin.scale);
    // The recorded value is the one the box really took, after any clamping, so TakeSpin's
    // comparison holds.
    spin.shown = edit->value();
}

int TFormSchnitt::TakeSpin(QSpinBox *edit, SpinSetting &spin)
{
    // Only a changed box replaces the setting: 3 on the timeout box becomes 3000.
    if (edit->value() != spin.shown)
        ShowSpin(edit, spin, edit->value() * spin.scale);
    return spin.setting;
}

void TFormSchnitt::BtnChangeClick()
{
    SetStatusText(QString());
    ServerSettings &v = m_settings;
    PortSettings &port = v.port;
    port.port = EdPort->value();
    // The device path is trimmed so that stray blanks are not stored.
    port.device = EdDevice->text().trimmed();
    port.parity = TParity(CombPari->currentData().toInt());
    port.handshake = THandshake(CombHand->currentData().toInt());
    port.baudRate = TBaudRate(CombRate->currentData().toInt());
    port.usb = CheckUSB->isChecked();
    // The attempted port settings are logged before anything is applied.
    m_log.Message(QString("TRY: COM%1/%2/%3/%4/USB:%5")
                      .arg(port.port)
                      .arg(BaudRateName(port.baudRate), ParityName(port.parity), HandshakeName(port.handshake),
                           port.usb ? "True" : "False"),
                  true);
    v.ulanTimeout = TakeSpin(EdTimeOut, m_timeout);
    v.autoAbgleich = CheckAbgleich->isChecked();
    v.checksum = CheckSumme->isChecked();
    // Each modem text is cut to MaxModemText characters.
    v.initCmd = EditInit->text().left(MaxModemText);
    v.dialCmd = EditDial->text().left(MaxModemText);
    v.preDial = EditPreDial->text().left(MaxModemText);
    v.dialType = DialTon->isChecked() ? diTone : diPuls;
    v.waitConnect = TakeSpin(EdWahl, m_wait);
    v.waitRedial = TakeSpin(EdPause, m_pause);
    // m_settings keeps the applied values, so the next Apply starts from them.
    emit ApplyRequested(v);
}

void TFormSchnitt::BtnSaveClick()
{
    // Applying first means the save includes the window's current values.
    BtnChangeClick();
    emit SaveRequested();
}

void TFormSchnitt::BtnCloseClick()
{
    hide();
}

void TFormSchnitt::BtnWahlClick()
{
    const int index = SelectedDial();
    // SelectedDial has already reported a missing selection.
    if (index >= 0)
        emit DialRequested(DialNumber(m_dials.Lines().at(index)));
}

void TFormSchnitt::TBtnAbwahl21Click()
{
    QApplication::beep();
    SetStatusText(QString());
    // The window only asks for the hang-up and does not hang up itself.
    emit HangUpRequested();
}

void TFormSchnitt::TBtn23Click()
{
    const QString missing = ShowHelp(400);
    // Any non-empty text from ShowHelp goes to status panel 0.
    if (!missing.isEmpty())
        SetStatusText(missing);
}

void TFormSchnitt::BtnAutoClick()
{
    QApplication::beep();
    emit AutoAdjustRequested();
}

void TFormSchnitt::BtnEditClick()
{
    const int index = SelectedDial();
    if (index < 0)
        return;
    const DialFields fields = SplitDialLine(m_dials.Lines().at(index));
    EdKurz->setText(fields.shortName);
    EdName->setText(fields.name);
    EdNr->setText(fields.number);
    EdKurz->setFocus();
}

void TFormSchnitt::BtnListeClick()
{
    // Only a stored entry goes on; each refusal leaves the list and the settings as they were.
    switch (m_dials.Store(EdKurz->text(), EdName->text(), EdNr->text())) {
    case DialList::Incomplete:
        QApplication::beep();
        return;
    case DialList::BadShortName:
        ShowMessage("A short name must not contain '=', '[' or ']'.");
        return;
    case DialList::ShortNameCaseClash:
        ShowMessage("The short name differs from another one only in case.");
        return;
    case DialList::Stored:
        break;
    }
    m_settings.dialList = m_dials.Lines();
    emit DialListChanged(m_settings.dialList);
    // The list is redrawn with the stored entry selected, found by its cleaned short name.
    ShowDials(DialList::CleanField(EdKurz->text()));
    ListAnwahl->setFocus();
}

void TFormSchnitt::BtnLoeschClick()
{
    const int index = SelectedDial();
    if (index < 0)
        return;
    m_dials.Remove(index);
    m_settings.dialList = m_dials.Lines();
    emit DialListChanged(m_settings.dialList);
    ShowDials(QString());
}

void TFormSchnitt::PageControl1Change(int index)
{
    TBtn19->setEnabled(index == 2);
    TBtn21->setEnabled(index == 2);
    // Focus is deferred until the tab switch has finished; FocusPage checks that the control is
    // visible and enabled.
    QTimer::singleShot(0, this, [this, index] { FocusPage(index); });
}

bool TFormSchnitt::event(QEvent *e)
{
    // Status tips go to panel 1 and are passed to the main window; returning true ends the default
    // handling.
    if (e->type() == QEvent::StatusTip) {
        SetStatusHint(static_cast<QStatusTipEvent *>(e)->tip());
        emit HintShown(StatusHint());
        return true;
    }
    return QDialog::event(e);
}

void TFormSchnitt::FocusPage(int page)
{
    // Page 1 focuses the dial command, not the init command in its first row.
    const std::array<QWidget *, 3> first = {CombRate, EditDial, ListAnwahl};
    if (page >= 0 && page < 3 && first.at(page)->isVisible() && first.at(page)->isEnabled())
        first.at(page)->setFocus();
}

void TFormSchnitt::ShowDials(const QString &selectShortName)
{
    ListAnwahl->clear();
    ListAnwahl->addItems(m_dials.Lines());
    // An empty name gives row -1, which clears the selection.
    const int index = selectShortName.isEmpty() ? -1 : m_dials.FindDialEntry(selectShortName);
    ListAnwahl->setCurrentRow(index);
}

int TFormSchnitt::SelectedDial()
{
    // An empty list returns -1 without a message.
    if (m_dials.IsEmpty())
        return -1;
    const int index = ListAnwahl->currentRow();
    if (index < 0 || index >= m_dials.Lines().size()) {
        ShowMessage("No item selected.");
        return -1;
    }
    return index;
}

void TFormSchnitt::ShowMessage(const QString &text)
{
    ShowPlainTextBox(this, QMessageBox::Information, QApplication::applicationName(), text);
}
