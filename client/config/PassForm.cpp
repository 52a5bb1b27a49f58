/*
 * Password window of a station: it logs one of five users in or out and changes a password or a
 * user's options, each time by building a command text that is sent one-way after the station
 * address. Every send clears the step list and queues a "whoami" step and the identification step.
 * The "whoami" reply fills the user and station labels, and LoadFinished then enables controls
 * from the user number the steps hold: user 1 (master) gets the option controls, other users only
 * their own password, and with nobody logged in only the login stays usable.
 */
#include "PassForm.h"

#include "AbfrPass.h"
#include "ChildHost.h"
#include "ClientTexts.h"
#include "StationCommands.h"
#include "StationIdent.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>

namespace {

constexpr int HelpContext = 600;
constexpr int IdentStep = 1;
const QString LoginHelpTopic = QStringLiteral("LogIn");

// The entry as it goes to the station.
QString PasswordOf(const QLineEdit *edit)
{
    return edit->text().remove(QLatin1Char(' '));
}

// A maxLength of 0 keeps the edit's default limit, so the new-password edit is not cut short.
QLineEdit *PasswordEdit(int maxLength)
{
    auto *edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    // textEdited fires only on user edits, so the setText below does not re-enter this handler;
    // the cursor is restored because setText moves it to the end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        if (text != text.toUpper()) {
            const int cursor = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(cursor);
        }
    });
    return edit;
}

QComboBox *UserCombo()
{
    auto *combo = new QComboBox;
    // The order is the user number: index 0 is user 1 (master), so callers add 1 to the current
    // index.
    combo->addItems({QStringLiteral("Master"), QStringLiteral("Nutzer 2"), QStringLiteral("Nutzer 3"),
                     QStringLiteral("Nutzer 4"), QStringLiteral("Nutzer 5")});
    return combo;
}

QString Address(uint8_t station)
{
    return StationToText(station);
}

} // namespace

bool IsDigits(const QString &text)
{
    // An empty text counts as not digits, so an empty password is never sent.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString LoginCommand(uint8_t station, int user, const QString &password)
{
    // For user 2 and password 1234 this gives the station text followed by "login  2 1234" (two
    // blanks after login).
    return Address(station) + QStringLiteral("login  %1 %2").arg(user).arg(password);
}

QString LogoutCommand(uint8_t station)
{
    return Address(station) + QStringLiteral("logout");
}

QString OptionsText(int rights, const QString &timeText)
{
    bool number = false;
    // Rights 3 with "10" gives " 3 10"; with an empty or non-numeric text gives " 3 100"; with "0"
    // or a negative number only " 3".
    const int minutes = timeText.trimmed().toInt(&number);
    QString options = QStringLiteral(" %1").arg(rights);
    if (!number)
        options += QStringLiteral(" 100");
    else if (minutes > 0)
        options += QStringLiteral(" %1").arg(minutes);
    return options;
}

QString PasswordCommand(uint8_t station, int user, const QString &current, const QString &newPassword,
                        const QString &options)
{
    // %3 appears twice, so user 3, current 111, new 222 and options " 3 10" give "passwort 3
    // 111=222 222 3 10".
    return Address(station)
         + QStringLiteral("passwort %1 %2=%3 %3").arg(QString::number(user), current, newPassword) + options;
}

QString OptionsCommand(uint8_t station, int user, const QString &current, const QString &options)
{
    // Same user and options give "passwort* 3 111= 3 10": no new password after the '='.
    return Address(station) + QStringLiteral("passwort* %1 %2=").arg(QString::number(user), current) + options;
}

TPassForm::TPassForm(ChildHost &host)
    : TStationForm(host, PassTextId::Caption, HelpContext, false), Label1(new QLabel), StatLabel(new QLabel),
      Label2(new QLabel), UserLabel(new QLabel), LabListe(new QLabel), LabPass(new QLabel),
      LabNutzerPara(new QLabel), LabNutzer(new QLabel), LabNeu(new QLabel), LabRechte(new QLabel),
      LabTime(new QLabel), CombListe(UserCombo()), CombNutzer(UserCombo()), CombRechte(new QComboBox),
      EditPass(PasswordEdit(9)), EditNeu(PasswordEdit(0)), EditTime(new QLineEdit),
      AbfrDlgPass(new TAbfrDlgPass(this))
{
    // The index is the rights number: OptionsText sends it and ShowWhoAmI selects it through
    // RightsIndexOf.
    CombRechte->addItems({QStringLiteral("0: -- L:--"), QStringLiteral("1: r- L:--"), QStringLiteral("2: r- L:r-"),
                          QStringLiteral("3: rw L:--"), QStringLiteral("4: rw L:r-"), QStringLiteral("5: rw L:rw")});
    StatLabel->setTextFormat(Qt::PlainText);
    UserLabel->setTextFormat(Qt::PlainText);
    // The station combo is only filled by ShowWhoAmI with the attached station, so the user cannot
    // pick another one here.
    ComboBox1->setEnabled(false);

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    int row = 0;
    // Each label goes in column 0 and its control in column 1; LabNutzerPara is a heading row
    // without a control.
    for (const auto &[label, control] :
         std::initializer_list<std::pair<QLabel *, QWidget *>>{{Label1, StatLabel}, {Label2, UserLabel},
                                                               {LabListe, CombListe}, {LabPass, EditPass},
                                                               {LabNutzerPara, nullptr}, {LabNutzer, CombNutzer},
                                                               {LabNeu, EditNeu}, {LabRechte, CombRechte},
                                                               {LabTime, EditTime}}) {
        grid->addWidget(label, row, 0);
        if (control != nullptr)
            grid->addWidget(control, row, 1);
        SetHelpTopic(label, LoginHelpTopic);
        ++row;
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    SetSinglePage(page);

    StationSteps &s = Steps();
    s.SetTable({StepBinding{WhoAmICommand}, StepBinding{QStringLiteral("aa:dirn_,")}}, IdentStep);
    s.RefusalPolicy = StationSteps::Refusal::Ignore;
    s.IdentChecksRead = false;   // logging in needs no rights

    // Rows: busy, somebody logged in, nobody logged in, timeout. Logout writes nothing: its row
    // enables it.
    SetToolBar({{PassTextId::Login, [this] { BtnLoginClick(); }, 45},
                {PassTextId::Logout, [this] { BtnLogoutClick(); }, 34},
                {PassTextId::ChangePassword, [this] { BtnPassClick(); }, 28},
                {StationTextId::Close, [this] { BtnCloseClick(); }},
                {StationTextId::Help, [this] { TBtn23Click(); }}},
               {.busy = {0, 0, 0, 1, 1}, .ready = {1, 1, 1, 1, 1}, .noAccess = {1, 0, 0, 1, 1},
                .timeout = {0, 0, 0, 1, 1}, .secondWrites = false});
    const QList<QAction *> buttons = ToolButtons();
    // The first three toolbar entries above are login, logout and password change, in that order.
    BtnLogin = buttons.at(0), BtnLogout = buttons.at(1), BtnPass = buttons.at(2);

    // activated fires only on a user's choice, so the setCurrentIndex calls in LoadFinished do not
    // run these checks.
    connect(CombListe, &QComboBox::activated, this, [this] { Guard([this] { CombListeChange(); }); });
    connect(CombNutzer, &QComboBox::activated, this, [this] { Guard([this] { CombNutzerChange(); }); });
    FinishCreate();
}

void TPassForm::ApplyWindowTexts()
{
    PageControl1->setToolTip(QString());
    LangControl(Label1, PassTextId::Station);
    LangLabelHint(StatLabel, PassTextId::StationShown);
    LangControl(Label2, PassTextId::User);
    LangLabelHint(UserLabel, PassTextId::UserShown);
    LangLabelCombo(LabListe, CombListe, PassTextId::LoginUser, 0);
    LangLabelEdit(LabPass, EditPass, QString(), PassTextId::Password, 0);
    LangControl(LabNutzerPara, PassTextId::UserOptions);
    LangLabelCombo(LabNutzer, CombNutzer, PassTextId::OptionsUser, 0);
    LangLabelEdit(LabNeu, EditNeu, QString(), PassTextId::NewPassword, 0);
    LangLabelCombo(LabRechte, CombRechte, PassTextId::Rights, 0);
    LangLabelEdit(LabTime, EditTime, QStringLiteral("10"), PassTextId::Timeout, 0);
}

void TPassForm::WMStationReply(const QStringList &lines)
{
    // Tested before the base handler runs, so the step this reply answers decides, whatever the
    // handler leaves in the list.
    const bool whoAmI = !Steps().StepList.isEmpty() && Steps().StepList.at(0).Step == StationSteps::WhoAmIStep;
    TStationForm::WMStationReply(lines);
    if (whoAmI)
        ShowWhoAmI(lines);
}

// The user and rights as the station reports them; the combo holds the attached station.
void TPassForm::ShowWhoAmI(const QStringList &lines)
{
    const StationSteps &s = Steps();
    for (const QString &line : lines) {
        // Each plain reply line overwrites the user label, so the last one is shown.
        if (line.isEmpty() || ReplyClassifier::Classify(line) != ReplyKind::Plain)
            continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        // The text after the first blank is shown; a line without a blank empties the label.
        UserLabel->setText(blank < 0 ? QString() : line.mid(blank + 1));
    }
    StatLabel->setText(StationToText(s.AttachedStation));
    CombRechte->setCurrentIndex(RightsIndexOf(s.AccessLevel));
    ComboBox1->clear();
    ComboBox1->addItem(StationToText(s.AttachedStation));
    ComboBox1->setCurrentIndex(0);
}

void TPassForm::StationIdentified()
{
    StatLabel->setText(ComboBox1->currentText());
}

void TPassForm::LoadFinished(bool)
{
    const StationSteps &s = Steps();
    // A user number outside 1..5 counts as nobody logged in.
    const int user = s.UserNumber >= 1 && s.UserNumber <= 5 ? s.UserNumber : 0;
    SetToolbarState(user != 0 ? ToolbarState::Ready : ToolbarState::NoAccess);
    ShowStationStatus();
    if (user != 0) {
        CombListe->setCurrentIndex(user - 1);
        CombNutzer->setCurrentIndex(user - 1);
        // Only the master may pick another user, set rights or change the timeout; every user may
        // enter a new password.
        const bool master = user == 1;
        EditNeu->setEnabled(true);
        for (QWidget *control : {static_cast<QWidget *>(CombNutzer), static_cast<QWidget *>(CombRechte),
                                 static_cast<QWidget *>(EditTime)})
            control->setEnabled(master);
        return;
    }
    // Index -1 leaves no selection, so BtnPassClick later computes user 0.
    CombListe->setCurrentIndex(-1);
    CombNutzer->setCurrentIndex(-1);
    EditPass->clear();
    EditNeu->clear();
    for (QWidget *control : {static_cast<QWidget *>(EditNeu), static_cast<QWidget *>(CombNutzer),
                             static_cast<QWidget *>(CombRechte), static_cast<QWidget *>(EditTime)})
        control->setEnabled(false);
}

// One-way: the station's answer is not read; the next "whoami" shows the effect.
void TPassForm::Send(const QString &command, bool login)
{
    // The password entries are cleared before anything else, so they never stay in the window
    // after a send.
    EditPass->clear();
    EditNeu->clear();
    Host().QueueOneWayCommand(command);
    StationSteps &s = Steps();
    s.StepList.Clear();
    // After a login the "whoami" step goes to station 0; otherwise to the attached station.
    s.QueueStep(StationSteps::WhoAmIStep, WhoAmICommand, login ? 0 : s.AttachedStation);
    s.QueueStep(IdentStep, s.Keyword(IdentStep));
    Gauge1->setValue(0);
    SendQueueHead();
}

void TPassForm::BtnLoginClick()
{
    // The raw text is checked, so an entry containing blanks is refused here.
    if (!IsDigits(EditPass->text())) {
        EditPass->setFocus();
        ShowError(CaptionText(SharedTextId::InvalidPassword));
        return;
    }
    // An empty selection (index -1) sends user 0.
    Send(LoginCommand(Steps().AttachedStation, CombListe->currentIndex() + 1, PasswordOf(EditPass)), true);
}

void TPassForm::BtnLogoutClick()
{
    Send(LogoutCommand(Steps().AttachedStation), false);
}

void TPassForm::CombListeChange()
{
    // Choosing the master also selects the master in the options combo and re-enables the password
    // button.
    if (CombListe->currentIndex() == 0) {
        BtnPass->setEnabled(true);
        EditNeu->setEnabled(true);
        CombNutzer->setCurrentIndex(0);
    }
    EditPass->setFocus();
}

void TPassForm::CombNutzerChange()
{
    const int user = Steps().UserNumber;
    // The master may choose any user; anyone else is set back to their own entry (none if out of
    // range) and told so.
    if (user != 1 && CombNutzer->currentIndex() + 1 != user) {
        CombNutzer->setCurrentIndex(user >= 1 && user <= 5 ? user - 1 : -1);
        ShowError(CaptionText(SharedTextId::OtherUserRefused));
    }
}

void TPassForm::BtnPassClick()
{
    const StationSteps &s = Steps();
    if (!IsDigits(EditPass->text())) {
        EditPass->setFocus();
        ShowError(CaptionText(SharedTextId::InvalidPassword));
        return;
    }
    const bool master = s.UserNumber == 1;
    const int user = CombNutzer->currentIndex() + 1;
    const QString options = OptionsText(CombRechte->currentIndex(), EditTime->text());
    // A new password made of digits means a password change; otherwise only the options can
    // change.
    if (IsDigits(EditNeu->text())) {
        // Refused when nobody is logged in and the login combo is not on the master, or when no
        // options user is selected.
        if ((s.UserNumber == 0 && CombListe->currentIndex() != 0) || user < 1) {
            QMessageBox::warning(this, windowTitle(), CaptionText(PassTextId::MasterOnlyWithoutLogin));
            return;
        }
        AbfrDlgPass->setWindowTitle(windowTitle());
        AbfrDlgPass->Label1->setText(QStringLiteral("Sicherheitsabfrage für ") + CombNutzer->currentText()
                                     + QLatin1Char(':'));
        // The result is read before the entry is cleared, and the entry is cleared whether or not
        // the dialog was accepted.
        const bool confirmed = AbfrDlgPass->exec() == QDialog::Accepted;
        const QString confirmation = AbfrDlgPass->Result();
        AbfrDlgPass->Password->clear();
        if (!confirmed)
            return;
        // The confirmation is compared with the new password after blanks are removed.
        if (confirmation != PasswordOf(EditNeu)) {
            QMessageBox::warning(this, windowTitle(), CaptionText(PassTextId::ConfirmationDiffers));
            return;
        }
        // Only the master's command carries the rights and timeout; other users send the password
        // change alone.
        Send(PasswordCommand(s.AttachedStation, user, PasswordOf(EditPass), PasswordOf(EditNeu),
                             master ? options : QString()),
             false);
    } else if (master && user >= 1) {
        // The question shows the timeout exactly as typed, although OptionsText may send 100 or
        // nothing for it.
        const QString question = QStringLiteral("Ändern der Nutzeroptionen des ") + CombNutzer->currentText()
                               + QStringLiteral("\nRechte : ") + CombRechte->currentText()
                               + QStringLiteral("\nTimeout: ") + EditTime->text();
        if (QMessageBox::information(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes)
            Send(OptionsCommand(s.AttachedStation, user, PasswordOf(EditPass), options), false);
    } else {
        // Neither a valid new password nor a master options change: the error points at the
        // new-password entry.
        EditNeu->setFocus();
        ShowError(CaptionText(SharedTextId::InvalidPassword));
    }
}
