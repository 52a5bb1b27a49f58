// The login window driven offscreen through the real main window and its server session
// against the station simulator's users.

#include "AbfrPass.h"
#include "ClientTexts.h"
#include "PassForm.h"
#include "WindowFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Login window tests on the shared window fixture. SetUp installs a dialog answerer that fills the
// confirmation prompt from the `confirmation` field, so a test sets that field before it triggers
// the password button.
class PassWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The confirmation prompt gets `confirmation`.
        answers.answerDialog = [this](QDialog *dialog) {
            // The cast singles out the confirmation prompt. Any other dialog is rejected so that
            // it cannot block the test.
            auto *prompt = qobject_cast<TAbfrDlgPass *>(dialog);
            if (prompt == nullptr)
                return dialog->reject();
            // Replaces the last recorded text with the prompt's label, so tests can find captions
            // such as "Sicherheitsabfrage für Nutzer 3:" in answers.seen.
            answers.seen.last() = prompt->Label1->text();
            prompt->Password->setText(confirmation);
            prompt->OKBtn->click();
        };
    }
    // Starts the session, creates a login window and waits up to 20 s until it is idle.
    TPassForm *Open() { return WindowFixture::Open<TPassForm>(wkPass); }
    // setCurrentIndex does not emit activated, which Qt emits only for a user's pick. Emitting it
    // here runs the window's handlers as a real click would.
    static void Choose(QComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The enabled state of each tool button, in the window's order, for comparison with LoggedIn
    // and LoggedOut.
    static std::vector<bool> Buttons(const TPassForm *w)
    {
        std::vector<bool> enabled;
        for (const QAction *button : w->ToolButtons())
            enabled.push_back(button->isEnabled());
        return enabled;
    }
    // True when a message box showed the caption text of the given id.
    bool Seen(int textId) const { return answers.seen.contains(CaptionText(textId)); }
    // Logs out whoever is logged in and logs the user in (1 the Master).
    static void LogInAs(TPassForm *w, int user, const QString &password)
    {
        // Logging out first makes each login start from the logged-out state. Each step is
        // settled, so the whoami reply has updated the window before the next step.
        w->BtnLogout->trigger();
        ASSERT_TRUE(Settled(w));
        // User numbers start at 1 and list indexes at 0, so user 3 is index 2.
        Choose(w->CombListe, user - 1);
        w->EditPass->setText(password);
        w->BtnLogin->trigger();
        ASSERT_TRUE(Settled(w));
    }

    // The password the prompt answers with. It stays empty until a test sets it.
    QString confirmation;
};

// The five tool buttons: all are enabled while logged in.
const std::vector<bool> LoggedIn{true, true, true, true, true};
// Logged out, the second and third buttons are disabled; the last two are close and help, as the
// timeout test shows.
const std::vector<bool> LoggedOut{true, false, false, true, true};

TEST_F(PassWindowTest, ShowsTheLoggedInUserOfTheAttachedStation)
{
    TPassForm *w = Open();
    // The first request the window sends is whoami, without a station prefix.
    EXPECT_EQ(server.requests.at(0), "whoami");
    // The label reads user number, rights digit and station: user 1 with rights 5 here.
    EXPECT_EQ(w->UserLabel->text(), "1,5 [ZENTRALE]");
    EXPECT_EQ(w->StatLabel->text(), w->ComboBox1->currentText());
    EXPECT_EQ(w->ComboBox1->count(), 3);               // the stations of the bus
    EXPECT_TRUE(w->ComboBox1->currentText().startsWith("A1;ZENTRALE")) << w->ComboBox1->currentText().toStdString();
    EXPECT_FALSE(w->ComboBox1->isEnabled());
    EXPECT_EQ(w->CombRechte->currentIndex(), 5);
    EXPECT_EQ(w->CombListe->currentIndex(), 0);
    EXPECT_EQ(w->CombNutzer->currentIndex(), 0);
    EXPECT_TRUE(w->CombNutzer->isEnabled() && w->CombRechte->isEnabled() && w->EditTime->isEnabled());
    EXPECT_EQ(Buttons(w), LoggedIn);                 // logout is enabled by its row
    EXPECT_EQ(w->windowTitle(), "Login/Passwort");
    EXPECT_EQ(w->EditTime->text(), "10");
}

TEST_F(PassWindowTest, LogoutAndLoginAgain)
{
    TPassForm *w = Open();
    // Remembers the count so that Since(before) returns only the requests the logout caused.
    const qsizetype before = server.requests.size();
    w->BtnLogout->trigger();
    ASSERT_TRUE(Settled(w));
    // The logout is followed by a whoami that refreshes the label; mid(0, 2) ignores any later
    // requests.
    EXPECT_EQ(Since(before).mid(0, 2), QStringList({"A1: logout", "A1: whoami"}));
    EXPECT_EQ(A1().user, 0);
    EXPECT_EQ(w->UserLabel->text(), "0,0 [ZENTRALE]");
    EXPECT_EQ(Buttons(w), LoggedOut);
    EXPECT_EQ(w->CombListe->currentIndex(), -1);
    EXPECT_FALSE(w->EditNeu->isEnabled() || w->CombNutzer->isEnabled() || w->CombRechte->isEnabled()
                 || w->EditTime->isEnabled());

    // A password with a letter or a blank, or none, sends nothing.
    for (const char *bad : {"12A", "12 3", ""}) {
        // IsDigits rejects letters, blanks and empty input, so the request count must not change.
        // The 50 ms of events give a wrongly sent request time to show.
        const qsizetype sent = server.requests.size();
        w->EditPass->setText(bad);
        w->BtnLogin->trigger();
        ProcessEventsFor(50);
        EXPECT_EQ(server.requests.size(), sent) << bad;
    }
    EXPECT_TRUE(WaitFor([this] { return Seen(SharedTextId::InvalidPassword); }));

    // Picking the Master enables the set-password button and the new-password field.
    Choose(w->CombListe, 0);
    EXPECT_TRUE(w->BtnPass->isEnabled() && w->EditNeu->isEnabled());   // the Master may set his password
    w->EditPass->setText("1234");
    const qsizetype sent = server.requests.size();
    w->BtnLogin->trigger();
    // The password field is emptied as soon as the login is triggered, before any reply.
    EXPECT_TRUE(w->EditPass->text().isEmpty());
    ASSERT_TRUE(Settled(w));
    // Two blanks follow "login", as LoginCommand builds it.
    EXPECT_EQ(Since(sent).mid(0, 2), QStringList({"A1: login  1 1234", "A1: whoami"}));
    EXPECT_EQ(w->UserLabel->text(), "1,5 [ZENTRALE]");
    EXPECT_EQ(Buttons(w), LoggedIn);
}

TEST_F(PassWindowTest, TheMasterSetsUpANewUserWhoThenLogsIn)
{
    TPassForm *w = Open();
    // User 3, rights 3, timeout 0, the Master's password 1234 and the new password 5678.
    Choose(w->CombNutzer, 2);
    w->CombRechte->setCurrentIndex(3);
    w->EditTime->setText("0");
    w->EditPass->setText("1234");
    w->EditNeu->setText("5678");

    // A confirmation that differs sends nothing.
    confirmation = "5679";
    qsizetype sent = server.requests.size();
    w->BtnPass->trigger();
    // The comparison fails before anything is sent, and the prompt's caption names user 3.
    EXPECT_TRUE(Seen(PassTextId::ConfirmationDiffers));
    EXPECT_TRUE(answers.seen.contains("Sicherheitsabfrage für Nutzer 3:"));
    ProcessEventsFor(50);
    EXPECT_EQ(server.requests.size(), sent);
    EXPECT_TRUE(A1().users.at(2).password.isEmpty());

    confirmation = " 56 78";   // blanks do not count
    w->BtnPass->trigger();
    ASSERT_TRUE(Settled(w));
    // Old=new, the new password again, then the options. OptionsText(3, "0") drops a zero timeout,
    // so the command ends with just " 3".
    EXPECT_EQ(Since(sent).mid(0, 2), QStringList({"A1: passwort 3 1234=5678 5678 3", "A1: whoami"}));
    EXPECT_TRUE(w->EditPass->text().isEmpty() && w->EditNeu->text().isEmpty());
    // The prompt's own field is cleared as well, so the confirmation does not remain in the
    // dialog.
    EXPECT_TRUE(w->AbfrDlgPass->Password->text().isEmpty());
    EXPECT_EQ(A1().users.at(2).password, "5678");
    EXPECT_EQ(A1().users.at(2).rights, 3);

    LogInAs(w, 3, "5678");
    EXPECT_EQ(w->UserLabel->text(), "3,3 [ZENTRALE]");
    EXPECT_EQ(w->CombListe->currentIndex(), 2);
    EXPECT_EQ(w->CombNutzer->currentIndex(), 2);
    EXPECT_EQ(w->CombRechte->currentIndex(), 3);
    // A user other than the Master cannot change user, rights or timeout, but may still set his
    // own new password.
    EXPECT_FALSE(w->CombNutzer->isEnabled() || w->CombRechte->isEnabled() || w->EditTime->isEnabled());
    EXPECT_TRUE(w->EditNeu->isEnabled());

    // He may not pick another user.
    Choose(w->CombNutzer, 0);
    EXPECT_EQ(w->CombNutzer->currentIndex(), 2);
    EXPECT_TRUE(WaitFor([this] { return Seen(SharedTextId::OtherUserRefused); }));

    // His own password; the options are the Master's to send.
    w->EditPass->setText("5678");
    w->EditNeu->setText("42");
    confirmation = "42";
    sent = server.requests.size();
    w->BtnPass->trigger();
    ASSERT_TRUE(Settled(w));
    // Nothing follows "42 42": only the Master's commands carry options, even though the rights
    // combo still shows 3.
    EXPECT_EQ(Since(sent).at(0), "A1: passwort 3 5678=42 42");
    EXPECT_EQ(A1().users.at(2).password, "42");
}

TEST_F(PassWindowTest, WithoutLoginOnlyTheMastersPasswordIsSet)
{
    // The simulated station starts with nobody logged in, so the window opens logged out.
    A1().user = 0;
    A1().rights = 0;
    TPassForm *w = Open();
    EXPECT_EQ(Buttons(w), LoggedOut);
    Choose(w->CombListe, 1);
    // The disabled controls are enabled by hand and the handler is called directly to reach the
    // check behind them.
    w->BtnPass->setEnabled(true);
    w->EditNeu->setEnabled(true);
    w->EditPass->setText("1234");
    w->EditNeu->setText("777");
    const qsizetype sent = server.requests.size();
    w->BtnPassClick();
    // Without a login only user 1's password may be set, and the refusal comes before any request.
    EXPECT_TRUE(Seen(PassTextId::MasterOnlyWithoutLogin));
    EXPECT_EQ(server.requests.size(), sent);

    // Picking the Master also selects user 1 in CombNutzer.
    Choose(w->CombListe, 0);
    EXPECT_EQ(w->CombNutzer->currentIndex(), 0);
    confirmation = "777";
    w->BtnPass->trigger();
    ASSERT_TRUE(Settled(w));
    EXPECT_EQ(Since(sent).at(0), "A1: passwort 1 1234=777 777");   // no options without the Master
    EXPECT_EQ(A1().users.at(0).password, "777");
}

// The Master gives user 3 each rights digit; logged in, user 3 sees it and has access level
// 5 - digit.
TEST_F(PassWindowTest, EachRightLevel)
{
    // User 3 gets a password so that he can log in after each change.
    A1().users.at(2).password = "33";
    TPassForm *w = Open();
    // The options-only change asks a Yes/No question, and Yes lets it go on.
    answers.button = QMessageBox::Yes;
    for (int digit = 0; digit <= 5; ++digit) {
        // Every round ends logged in as user 3, so the Master logs in again; in the first round he
        // is already logged in.
        if (A1().user != 1)
            LogInAs(w, 1, "1234");
        Choose(w->CombNutzer, 2);
        w->CombRechte->setCurrentIndex(digit);
        // A timeout that is not a number becomes 100 in OptionsText, so each command ends " digit
        // 100".
        w->EditTime->setText("abc");
        w->EditPass->setText("1234");
        const qsizetype sent = server.requests.size();
        w->BtnPass->trigger();   // no new password: the options, after a Yes
        ASSERT_TRUE(Settled(w));
        // "passwort*" with nothing after "=" is the options-only command.
        EXPECT_EQ(Since(sent).at(0), QString("A1: passwort* 3 1234= %1 100").arg(digit));
        EXPECT_TRUE(answers.seen.last().startsWith("Ändern der Nutzeroptionen des Nutzer 3\nRechte : "));

        LogInAs(w, 3, "33");
        EXPECT_EQ(w->CombRechte->currentIndex(), digit);
        // For example digit 0 gives level 5 and digit 5 gives level 0.
        EXPECT_EQ(w->Steps().AccessLevel, 5 - digit);
        EXPECT_EQ(w->Steps().UserNumber, 3);
        EXPECT_EQ(A1().users.at(2).timeout, 100);
    }
}

TEST_F(PassWindowTest, TheMenuItemOpensIt)
{
    TPassForm *first = Open();
    // A second window, opened by the menu item and distinct from `first`.
    auto *w = OpenedByMenu<TPassForm>(form->Menu().NewWindow.at(wkPass), first);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->UserLabel->text(), "1,5 [ZENTRALE]");
}

// No answer to the "whoami" after a logout: only close and help stay, once, until the next reply.
TEST_F(PassWindowTest, ATimeoutLeavesCloseAndHelp)
{
    TPassForm *w = Open();
    // The whoami after the logout gets no answer, and the session gives up on it rather than
    // resending.
    server.silent["whoami"] = 1;   // given up by the session, not sent again
    w->BtnLogout->trigger();
    ASSERT_TRUE(AfterTimeouts([w] { return w->Steps().TimedOut; }));
    EXPECT_EQ(Buttons(w), (std::vector<bool>{false, false, false, true, true}));
    // The station name is replaced by "TIMEOUT".
    EXPECT_EQ(w->Steps().StationName, "TIMEOUT");
    EXPECT_TRUE(WaitFor([this] { return !answers.seen.isEmpty(); }));
    EXPECT_TRUE(answers.seen.constFirst().endsWith(": Keine Antwort der Station (Timeout)"));
}

// In help mode a click on a label asks the station for the window's topic.
TEST_F(PassWindowTest, HelpModeAsksForTheTopic)
{
    TPassForm *w = Open();
    // The What's This cursor puts the window in help mode. It is reset at the end so later tests
    // run without it.
    SetScreenCursor(Qt::WhatsThisCursor);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w->LabPass, &press);
    EXPECT_TRUE(WaitFor([this] { return server.requests.contains("? LogIn"); }));
    SetScreenCursor(Qt::ArrowCursor);
}

// Replies the window cannot use: nothing crashes, nothing is taken as data.
TEST_F(PassWindowTest, UntrustedReplies)
{
    // The whoami reply is a refusal line, then a line whose rights field is no digit.
    server.model.addCommand("whoami", [](StationModel &, SimStation &, const QString &) {
        return QStringList{"KEIN ZUGRIFF", "A1: 9,x"};
    });
    TPassForm *w = Open();
    // The user number 9 is still read from the text before the comma.
    EXPECT_EQ(w->Steps().UserNumber, 9);
    EXPECT_EQ(w->CombRechte->currentIndex(), 0);       // no readable rights digit: none
    EXPECT_EQ(w->CombListe->currentIndex(), -1);
    // Without readable rights the window counts as logged out.
    EXPECT_EQ(Buttons(w), LoggedOut);
}

} // namespace
