/*
 * Drives the real main window against a SimLanServer through the MainFormTest fixture. A test
 * writes PROGRAMM and HOSTS keys, builds TMainForm and waits with WaitFor until it is connected.
 * It then plays the server's part by writing to server.peer and reading server.received. Modal
 * dialogs are met by a ModalAnswers object, whose answerDialog callback fills in and accepts the
 * credentials dialog.
 */
#include "MainFormFixture.h"

#include "Credentials.h"
#include "domainpw.h"
#include "host.h"
#include "hosts.h"
#include "ModalAnswers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// How the test answers the credentials dialog: OK with a password, and a user and the save
// choice when given.
struct DialogAnswer
{
    QString password;
    QString user;
    bool save = false;
};
// What the dialog showed: the user it offered and where it said the credentials go.
struct DialogSeen
{
    // A shown dialog overwrites this value, so it staying unset means no dialog came.
    QString user = "unset";
    QString target;
};

// The peer asks for credentials, the dialog is answered as given; waits for the login line that
// follows and returns what the dialog showed.
DialogSeen AskAndAnswer(SimLanServer &server, const DialogAnswer &answer)
{
    DialogSeen seen;
    ModalAnswers answers;
    answers.answerDialog = [&](QDialog *shown) {
        auto *dialog = qobject_cast<TDomainPWDlg *>(shown);
        // A failing ASSERT here returns only from the lambda, leaving the wait below to run to its
        // limit.
        ASSERT_NE(dialog, nullptr);
        seen = {dialog->Benutzer->text(), dialog->Ziel->text()};
        if (!answer.user.isEmpty())
            dialog->Benutzer->setText(answer.user);
        dialog->Password->setText(answer.password);
        dialog->speichern->setChecked(answer.save);
        dialog->accept();
    };
    // Logins are counted first, so the wait looks for a new one rather than one sent earlier in
    // the test.
    const qsizetype logins = server.received.count("serverlogin:");
    server.peer->write("\r\n<< **Please log in >>\x1a");
    EXPECT_TRUE(WaitFor([&] { return server.received.count("serverlogin:") > logins; }));
    return seen;
}

TEST_F(MainFormTest, AuthenticatedServiceGetsTheLoginOnceAndTheModeBecomesPlain)
{
    SimLanServer server;
    useServer(server, {{"AUTHUSER", "u"},
                   {"AUTHPASS", "p"}, {"AUTHDOMAIN", "d"}});
    TMainForm form({});
    EXPECT_EQ(form.Host().mode, ModeAuthenticated);
    // The clear-text AUTHPASS the test wrote is replaced in the file as soon as the window is
    // built.
    EXPECT_TRUE(IsProtectedCredential(IniFile(iniName).ReadString("PROGRAMM", "AUTHPASS", "")));   // no clear text left
    ASSERT_TRUE(WaitFor([&] { return form.Connected && !server.received.isEmpty(); }));
    // The login wraps user//password//domain//program name and ends in a line feed. It must be the
    // only thing sent before the first command.
    const QByteArray login = "serverlogin:" + WrapCredential("u//p//d//" + ProgramFolder::executableName()).toLatin1() + "\n";
    EXPECT_EQ(server.received, login);
    EXPECT_EQ(form.Session().Mode, 0);
    form.QueueCommand(0, "A1: dir", 1);
    ASSERT_TRUE(WaitFor([&] { return server.received.size() > login.size(); }));
    EXPECT_EQ(server.received.mid(login.size()), "\x02" "A1: dir\r\x1a");
}

TEST_F(MainFormTest, CredentialRequestAsksAndLogsIn)
{
    SimLanServer server;
    useServer(server, {{"AUTHSAVE", "1"}});
    TMainForm form({});
    ASSERT_TRUE(WaitFor([&] { return form.Connected && server.peer; }));
    const DialogSeen seen = AskAndAnswer(server, {"s3cret", ""});
    EXPECT_EQ(seen.user, WindowsUserName());   // the program's own credentials, for its own host
    EXPECT_EQ(server.received, LoginText({WindowsUserName(), "s3cret", ""}, ProgramFolder::executableName()));

    // Cancelled: the connection is dropped and stays down.
    ModalAnswers cancel;
    server.peer->write("<< **again >>\x1a");
    ASSERT_TRUE(WaitFor([&] { return !form.Connected; }));
    EXPECT_EQ(cancel.seen, QStringList{"TDomainPWDlg"});
}

TEST_F(MainFormTest, CredentialRequestOffersOnlyTheCurrentEntrysCredentials)
{
    SimLanServer first, second;
    useServer(first, {{"AUTHSAVE", "1"}});
    // The second server becomes host entry Plant, written as address;port.
    IniFile(iniName).WriteString("HOSTS", "Plant", QString("127.0.0.1;%1").arg(second.port()));
    TMainForm form({});
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));
    form.SelectHost("Plant");
    ASSERT_TRUE(WaitFor([&] { return second.connections == 1 && form.Connected; }));
    const DialogSeen seen = AskAndAnswer(second, {"s3cret", "op"});
    EXPECT_EQ(seen.user, "");   // not the program's own user: this is another host
    // The target names the address and port of the entry now connected.
    EXPECT_EQ(seen.target, QString("127.0.0.1:%1").arg(second.port()));
    EXPECT_EQ(second.received, LoginText({"op", "s3cret", ""}, ProgramFolder::executableName()));
}

TEST_F(MainFormTest, SavedCredentialsAreStoredProtectedOrTheFailureIsShown)
{
    SimLanServer server;
    useServer(server, {{"AUTHSAVE", "1"}});
    TMainForm form({});
    ASSERT_TRUE(WaitFor([&] { return form.Connected && server.peer; }));
    AskAndAnswer(server, {"s3cret", "op", true});
    const IniFile saved(iniName);
    // Both values read back through ReadCredential, and the error part of the status bar stays
    // empty.
    EXPECT_EQ(ReadCredential(saved.ReadString("PROGRAMM", "AUTHUSER", "")), QString("op"));
    EXPECT_EQ(ReadCredential(saved.ReadString("PROGRAMM", "AUTHPASS", "")), QString("s3cret"));
    EXPECT_TRUE(form.StatusText(TMainForm::spError).isEmpty());

    // The per-user key cannot be read: nothing is stored, and the operator learns it.
    const QString key = dir.filePath("config/OXAwin/userkey");
    ASSERT_TRUE(QFile::remove(key));
    // Replacing the key file by a folder of the same name makes it unreadable whatever the rights.
    ASSERT_TRUE(QDir().mkpath(key));
    AskAndAnswer(server, {"n3w", "op2", true});
    QFile file(iniName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("n3w") || bytes.contains("op2")) << bytes.constData();
    // Neither new value may appear in the file, and the error text names the settings file.
    EXPECT_EQ(form.StatusText(TMainForm::spError), "ERROR: Cannot write " + iniName);
}

TEST_F(MainFormTest, ChoosingAnotherHostReconnects)
{
    SimLanServer first, second;
    useServer(first);
    {
        IniFile ini(iniName);
        ini.WriteString("HOSTS", "Plant", QString("127.0.0.1;%1").arg(second.port()));
        // Port 0 makes Broken unusable: selecting it leaves the Default entry in place.
        ini.WriteString("HOSTS", "Broken", "127.0.0.1;0");
    }
    TMainForm form({});
    const QMenu *hosts = form.Menu().Hosts->menu();
    ASSERT_NE(hosts, nullptr);
    // The menu lists the two HOSTS entries; triggering the first reaches Plant, as the wait below
    // shows.
    ASSERT_EQ(hosts->actions().size(), 2);
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));

    form.SelectHost("Broken");
    EXPECT_EQ(form.Host().entryName, "Default");
    hosts->actions().at(0)->trigger();
    ASSERT_TRUE(WaitFor([&] { return second.connections == 1 && form.Connected; }));
    EXPECT_EQ(form.Host().entryName, "Plant");
    EXPECT_TRUE(form.StatusText(TMainForm::spConnection).startsWith("CONN: Plant"));
}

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
    // Closing the form hides the entry dialog; a later OK writes nothing and the refreshed list
    // stays empty.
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
    // The A1: station prefix is dropped and ? is placed before the remaining text.
    EXPECT_EQ(request.Text, "\x02? Kanal\n");
    auto *help = qobject_cast<QMdiSubWindow *>(WindowRegistry::instance().find(request.Key));
    ASSERT_NE(help, nullptr);
    form.RequestHelpText("Relais");
    // The second request reuses the first key, so the one help window is used again.
    EXPECT_EQ(form.Session().CommandQueue().at(1).Key, request.Key);   // the same window again
    EXPECT_EQ(form.MdiArea()->subWindowList().size(), 1);
}

} // namespace
