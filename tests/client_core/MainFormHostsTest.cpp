/*
 * Tests the main window against SlowServer: logging in with stored credentials, asking for
 * credentials when the server demands them, switching between HOSTS entries, host dialogs after
 * the window closes, and help-text requests. AnswerCredentialDialog registers a polling timer
 * before the request that opens the dialog. While the dialog is open, events keep running, so the
 * timer finds the dialog and answers it.
 */
#include "MainFormFixture.h"

#include "Credentials.h"
#include "domainpw.h"
#include "host.h"
#include "hosts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// Answers the next modal credentials dialog, once it is open, with the given password (and user,
// when given), or cancels it; notes the user it offered and where it said the credentials go.
void AnswerCredentialDialog(std::optional<QString> password, QString *offeredUser, QString *target = nullptr,
                            const QString &user = QString())
{
    // The timer has no parent and polls every 10 ms until a credentials dialog is the active modal
    // widget; if none ever appears it keeps polling.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, password, offeredUser, target, user] {
        auto *dialog = qobject_cast<TDomainPWDlg *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // deleteLater waits until control returns to the event loop, so the lambda that is running
        // now stays valid. stop keeps the dialog from being answered twice.
        timer->deleteLater();
        timer->stop();
        *offeredUser = dialog->Benutzer->text();
        if (target)
            *target = dialog->Ziel->text();
        if (!password) {
            dialog->reject();
            return;
        }
        // An empty user keeps the offered one.
        if (!user.isEmpty())
            dialog->Benutzer->setText(user);
        dialog->Password->setText(*password);
        dialog->accept();
    });
    timer->start(10);
}

TEST_F(MainFormTest, AuthenticatedServiceGetsTheLoginOnceAndTheModeBecomesPlain)
{
    SlowServer server;
    useServer(server, {{"AUTHUSER", "u"},
                   {"AUTHPASS", "p"}, {"AUTHDOMAIN", "d"}});
    TMainForm form({});
    EXPECT_EQ(form.Host().mode, ModeAuthenticated);
    EXPECT_TRUE(IsProtectedCredential(IniFile(iniName).ReadString("PROGRAMM", "AUTHPASS", "")));   // no clear text left
    ASSERT_TRUE(WaitFor([&] { return form.Connected && !server.received.isEmpty(); }));
    // received must equal exactly this line, so nothing was sent before the login.
    const QByteArray login = "serverlogin:" + WrapCredential("u//p//d//" + ProgramFolder::executableName()).toLatin1() + "\n";
    EXPECT_EQ(server.received, login);
    EXPECT_EQ(form.Session().Mode, 0);
    form.QueueCommand(0, "A1: dir", 1);
    ASSERT_TRUE(WaitFor([&] { return server.received.size() > login.size(); }));
    // The command is framed by a 0x02 byte in front and a CR and 0x1a after it, with no newline,
    // so SlowServer neither records it as a request nor answers it.
    EXPECT_EQ(server.received.mid(login.size()), "\x02" "A1: dir\r\x1a");
}

TEST_F(MainFormTest, CredentialRequestAsksAndLogsIn)
{
    SlowServer server;
    useServer(server, {{"AUTHSAVE", "1"}});
    TMainForm form({});
    ASSERT_TRUE(WaitFor([&] { return form.Connected && server.peer; }));
    QString offered;
    AnswerCredentialDialog(QString("s3cret"), &offered);
    // An unsolicited reply, framed like an answer, asks the client to log in.
    server.peer->write("\r\n<< **Please log in >>\x1a");
    ASSERT_TRUE(WaitFor([&] { return server.received.contains("serverlogin:"); }));
    EXPECT_EQ(offered, WindowsUserName());   // the program's own credentials, for its own host
    EXPECT_EQ(server.received, LoginText({WindowsUserName(), "s3cret", ""}, ProgramFolder::executableName()));

    // Cancelled: the connection is dropped and stays down.
    AnswerCredentialDialog(std::nullopt, &offered);
    server.peer->write("<< **again >>\x1a");
    ASSERT_TRUE(WaitFor([&] { return !form.Connected; }));
}

TEST_F(MainFormTest, CredentialRequestOffersOnlyTheCurrentEntrysCredentials)
{
    SlowServer first, second;
    useServer(first, {{"AUTHSAVE", "1"}});
    // A HOSTS value is "address;port".
    IniFile(iniName).WriteString("HOSTS", "Plant", QString("127.0.0.1;%1").arg(second.port()));
    TMainForm form({});
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));
    form.SelectHost("Plant");
    ASSERT_TRUE(WaitFor([&] { return second.connections == 1 && form.Connected; }));
    // Starting at "unset" proves that the empty result was read from the dialog's user field.
    QString offered = "unset", target;
    AnswerCredentialDialog(QString("s3cret"), &offered, &target, "op");
    second.peer->write("<< **Please log in >>\x1a");
    ASSERT_TRUE(WaitFor([&] { return second.received.contains("serverlogin:"); }));
    EXPECT_EQ(offered, "");   // not the program's own user: this is another host
    EXPECT_EQ(target, QString("127.0.0.1:%1").arg(second.port()));
    EXPECT_EQ(second.received, LoginText({"op", "s3cret", ""}, ProgramFolder::executableName()));
}

TEST_F(MainFormTest, ChoosingAnotherHostReconnects)
{
    SlowServer first, second;
    useServer(first);
    {
        // The inner block destroys this IniFile before the window is built.
        IniFile ini(iniName);
        ini.WriteString("HOSTS", "Plant", QString("127.0.0.1;%1").arg(second.port()));
        // Port 0 makes this entry one that SelectHost refuses, so the entry stays "Default".
        ini.WriteString("HOSTS", "Broken", "127.0.0.1;0");
    }
    TMainForm form({});
    const QMenu *hosts = form.Menu().Hosts->menu();
    ASSERT_NE(hosts, nullptr);
    ASSERT_EQ(hosts->actions().size(), 2);
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));

    form.SelectHost("Broken");
    EXPECT_EQ(form.Host().entryName, "Default");
    // The test relies on the first action of the Hosts menu selecting "Plant".
    hosts->actions().at(0)->trigger();
    ASSERT_TRUE(WaitFor([&] { return second.connections == 1 && form.Connected; }));
    EXPECT_EQ(form.Host().entryName, "Plant");
    EXPECT_TRUE(form.StatusText(TMainForm::spConnection).startsWith("CONN: Plant"));
}

// The host list and the entry dialog outlive the window's close, but OK after the close writes no
// entry, and a refresh shows an empty list.
TEST_F(MainFormTest, HostDialogsLetGoOfTheSettingsWhenTheWindowCloses)
{
    TMainForm form({});
    form.Menu().HostList->trigger();
    auto *list = form.findChild<THostlist *>();
    auto *entry = form.findChild<THost *>();
    ASSERT_TRUE(list && entry);
    ASSERT_TRUE(list->isVisible());
    list->NeuBtnClick();
    ASSERT_TRUE(entry->isVisible());
    entry->Nam->setText("Late");
    entry->Hst->setText("plant-pc");
    form.close();
    EXPECT_FALSE(entry->isVisible());
    entry->OKBtnClick();   // the settings file object is gone: nothing is written
    list->Refresh();
    EXPECT_EQ(list->Hostbox->count(), 0);
    EXPECT_FALSE(IniFile(iniName).ValueExists("HOSTS", "Late"));
}

TEST_F(MainFormTest, HelpTextGoesWithoutTheStationAddress)
{
    TMainForm form({});
    form.RequestHelpText("A1: Kanal");
    ASSERT_EQ(form.Session().CommandQueue().Count(), 1);
    const CommandRecord request = form.Session().CommandQueue().at(0);
    EXPECT_EQ(request.Text, "\x02? Kanal\n");
    // The help window is found in WindowRegistry under the queued command's key.
    auto *help = qobject_cast<QMdiSubWindow *>(WindowRegistry::instance().find(request.Key));
    ASSERT_NE(help, nullptr);
    // A second request reuses that key and that window instead of opening another.
    form.RequestHelpText("Relais");
    EXPECT_EQ(form.Session().CommandQueue().at(1).Key, request.Key);   // the same window again
    EXPECT_EQ(form.MdiArea()->subWindowList().size(), 1);
}

} // namespace
