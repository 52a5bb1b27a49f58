// The login and the date and time windows through the real LAN server to the station simulator,
// with the logs of both programs on: what the station takes, and no password in any log or memo.

#include "AbfrPass.h"
#include "ClientTexts.h"
#include "EndToEndTest.h"
#include "PassForm.h"
#include "ZeitForm.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "ModalAnswers.h"

namespace {

// Passwords that appear nowhere else, so any log line containing one has leaked it.
const QString MasterPassword = "86420";
const QString UserPassword = "97531";

class PassZeitEndToEnd : public EndToEndTest
{
protected:
    // Logging is on before the programs start, so every line they write reaches the logs.
    PassZeitEndToEnd() { logging = true; }
    static bool Settled(const TStationForm *w)
    {
        // Idle means no pending steps and a hidden progress bar. The wait allows 30 s because
        // every request passes through the real server.
        return WaitFor([w] { return w->Steps().StepList.isEmpty() && w->Gauge1->isHidden(); }, 30000);
    }
    SimStation Attached()
    {
        // Copies the attached station out of withModel, so its fields can be read after the call
        // returns.
        SimStation station;
        sim.withModel([&](StationModel &model) { station = model.attached(); });
        return station;
    }
    // Every log file the two programs wrote.
    QString Logs()
    {
        // Reads every .LOG file below the test folder as Latin-1, so no byte is lost. A file is
        // counted even if it cannot be opened.
        QString text;
        QDirIterator files(dir.path(), {"*.LOG"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(file.readAll());
            ++logFiles;
        }
        return text;
    }
    int logFiles = 0;
};

TEST_F(PassZeitEndToEnd, LoginPasswordsAndClockWithoutAPasswordInAnyLog)
{
    // The Master's password is set before the window reads the station.
    sim.withModel([](StationModel &model) { model.attached().users.at(0).password = MasterPassword; });
    // Switches on the server's file log and its memo log.
    for (QAction *option : {server->ProtokollFile, server->ProtokollMemo})
        option->trigger();
    ModalAnswers answers;
    // The confirmation prompt gets the user's password; other dialogs are rejected.
    answers.answerDialog = [](QDialog *dialog) {
        if (auto *prompt = qobject_cast<TAbfrDlgPass *>(dialog)) {
            prompt->Password->setText(UserPassword);
            prompt->OKBtn->click();
        } else {
            dialog->reject();
        }
    };

    auto *pass = static_cast<TPassForm *>(main->DesktopWindows()->CreateWindow(wkPass));
    ASSERT_TRUE(Settled(pass));
    EXPECT_EQ(pass->UserLabel->text(), "1,5 [ZENTRALE]");

    // A new user 3 with rights 4, who then logs in.
    pass->CombNutzer->setCurrentIndex(2);
    pass->CombRechte->setCurrentIndex(4);
    pass->EditPass->setText(MasterPassword);
    pass->EditNeu->setText(UserPassword);
    pass->BtnPass->trigger();
    ASSERT_TRUE(Settled(pass));
    // Checks the password the station stored, not only the window's state.
    ASSERT_TRUE(WaitFor([&] { return Attached().users.at(2).password == UserPassword; }));
    EXPECT_EQ(Attached().users.at(2).rights, 4);
    pass->BtnLogout->trigger();
    ASSERT_TRUE(Settled(pass));
    EXPECT_EQ(pass->UserLabel->text(), "0,0 [ZENTRALE]");
    pass->CombListe->setCurrentIndex(2);
    pass->EditPass->setText(UserPassword);
    pass->BtnLogin->trigger();
    ASSERT_TRUE(Settled(pass));
    // User 3 with rights 4.
    EXPECT_EQ(pass->UserLabel->text(), "3,4 [ZENTRALE]");
    EXPECT_EQ(pass->CombRechte->currentIndex(), 4);

    // User 3 may write to his own station: the clock and the synchronisation programme.
    auto *zeit = static_cast<TZeitForm *>(main->DesktopWindows()->CreateWindow(wkZeit));
    ASSERT_TRUE(Settled(zeit));
    ASSERT_TRUE(zeit->BtnZeit->isEnabled());
    // The second item selects the manual date and time.
    RadioGroupItems(zeit->RadioZeit).at(1)->setChecked(true);
    zeit->MaskDat->setText("13/12/26");
    zeit->MaskZeit->setText("19:45:30");
    zeit->BtnZeit->trigger();
    // Only the prefix "19:4" is matched, since the clock keeps running while the test waits.
    EXPECT_TRUE(WaitFor([&] { return zeit->LabelLfdZeit->text().startsWith("13.12.26 19:4"); }, 30000))
        << zeit->LabelLfdZeit->text().toStdString();
    // Choosing programme 7 first reads it, so the window is settled before the write.
    zeit->UpDownHiNr->setValue(7);
    ASSERT_TRUE(Settled(zeit));
    zeit->BtnHinterClick();
    ASSERT_TRUE(WaitFor([&] { return Attached().programmes.count(7) == 1; }, 30000));
    zeit->close();
    pass->close();
    ProcessEventsFor(100);

    // The memo is read before main and server are reset. The reset ends both programs before their
    // log files are read.
    const QString memo = server->Memo1->toPlainText();
    main.reset();
    server.reset();
    const QString logs = memo + Logs();
    // Both programs run in this process under one name: their lines share one log file.
    EXPECT_GE(logFiles, 1);
    EXPECT_TRUE(logs.contains("FROM CLIENT:")) << "the server's log";
    EXPECT_TRUE(logs.contains("TO SVR")) << "the client's log";
    EXPECT_TRUE(logs.contains("READCOM")) << "the bus traffic";
    EXPECT_TRUE(logs.contains("login")) << "the commands are logged, masked";
    EXPECT_TRUE(logs.contains("passwort"));
    EXPECT_TRUE(logs.contains("Datum~//"));
    for (const QString &secret : {MasterPassword, UserPassword})
        EXPECT_EQ(LinesShowingSecret(logs, secret), QStringList()) << secret.toStdString();
}

} // namespace
