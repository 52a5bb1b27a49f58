/*
 * Tests the serial-interface settings window TFormSchnitt against a BusDispatcher whose port and
 * log are real. The window is built from a ServerSettings value and only hands edits back through
 * signals. The fixture wires those signals the way the main window does: ApplyRequested copies the
 * value into the settings, applies it to the dispatcher and refreshes the title, and
 * DialListChanged stores the list. Log lines are collected in memo, so tests can check what
 * opening the port reported. Pseudo-terminals play the modem where a port must really open.
 */
#include "BusDispatcher.h"
#include "CodePage.h"
#include "DialogTexts.h"
#include "ModalAnswers.h"
#include "ProgramFolder.h"
#include "SchnKonf.h"
#include "ServerLog.h"
#include "ServerSettings.h"
#include "StrLaden.h"
#include "SvrUnit.h"
#include "TitleFit.h"
#include "TestSupport.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

struct Dialog : ::testing::Test
{
    // Declared before port and log because members are initialised in declaration order, and both
    // references are taken from the dispatcher.
    BusDispatcher dispatcher;
    TRS232Modem &port = dispatcher.Port();
    ServerLog &log = dispatcher.Log();
    ServerSettings settings;
    QStringList memo;
    std::unique_ptr<TFormSchnitt> form;

    Dialog()
    {
        // A path that cannot exist makes every Apply fail to open, giving the "No such file or
        // directory" line without touching a real serial line.
        settings.port.device = "/nonexistent/tty";
        // section(' ', 1) drops only the first space-separated field and keeps the rest, so memo
        // holds lines such as "TRY: COM3/...".
        QObject::connect(&log, &ServerLog::MemoLine, [this](const QString &line) { memo << line.section(' ', 1); });
    }
    // The language is global state, so each test is put back to German for the next one.
    ~Dialog() override { SvrUnit::SetLanguage(laGer); }

    // The window shows the settings value; what it hands back is applied, as the main window does.
    void Create()
    {
        // The title starts as the port's own description, for example "Not open <-> TCP/IP:1700"
        // while the device is missing.
        form = std::make_unique<TFormSchnitt>(settings, port.SeriString(), log);
        QObject::connect(form.get(), &TFormSchnitt::ApplyRequested, [this](const ServerSettings &value) {
            settings = value;
            dispatcher.Apply(value);
            // The title is read again after Apply, because the open may have failed and changed
            // what the port reports.
            form->setWindowTitle(port.SeriString());
        });
        // Dial list edits go straight into the settings without an Apply.
        QObject::connect(form.get(), &TFormSchnitt::DialListChanged,
                         [this](const QStringList &lines) { settings.dialList = lines; });
        QObject::connect(form.get(), &TFormSchnitt::HangUpRequested, &dispatcher, &BusDispatcher::HangUp);
    }

    // Fills the three entry fields and presses the list button, the same path a user takes to add
    // an entry or replace one.
    void TypeEntry(const QString &shortName, const QString &name, const QString &number)
    {
        form->EdKurz->setText(shortName);
        form->EdName->setText(name);
        form->EdNr->setText(number);
        form->BtnListeClick();
    }
};

// Runs action and answers the message boxes it shows; returns their texts (empty: none).
QString MessageOf(const std::function<void()> &action)
{
    ModalAnswers answers;
    action();
    return answers.seen.join('\n');
}

QString Library(int id)
{
    // Library texts are stored in the ANSI code page and are converted so they compare with the
    // widgets' Unicode text.
    return AnsiToUnicode(QByteArray::fromStdString(StrLadenText(id)));
}

} // namespace

// The index is the count of offered values below the given one. A value that is not offered
// selects the next one above, a value below all of them gives 0, and one above all gives the item
// count.
TEST(OfferedIndex, CountsTheOfferedValuesBelow)
{
    struct Case { std::span<const int> offered; int value; int index; };
    const Case cases[] = {
        {OfferedRates, B_14400, 4},       // not offered: the next rate above, 19200
        {OfferedRates, B_1200, 0},
        {OfferedRates, B_300, 0},
        {OfferedRates, B_460800, 10},
        {OfferedRates, B_921600, 11},
        {OfferedParities, ParityEven, 2},
        {OfferedParities, ParityMark, 3},   // past the items
        {OfferedHandshakes, RTS_CTS, 2},
        {OfferedHandshakes, DTR_DSR, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OfferedIndex(c.offered, c.value), c.index) << c.value;
}

TEST_F(Dialog, ShowsTheSettingsValue)
{
    // B_14400 is not offered, so the rate box shows 19200, as in the OfferedIndex case.
    settings.port.baudRate = B_14400;
    settings.port.parity = ParityEven;
    settings.port.handshake = RTS_CTS;
    settings.initCmd = "ATZ";
    settings.dialType = diTone;
    settings.waitConnect = 45;
    settings.port.port = 5;
    settings.ulanTimeout = 7000;
    // Item 0 in the list is the entry stored second here, so the list does not keep the stored
    // order.
    settings.dialList = {"b;Bern;1", "A;Aarau;2"};
    Create();
    EXPECT_EQ(form->CombRate->currentText(), "19200");
    EXPECT_EQ(form->CombRate->count(), 12);
    EXPECT_EQ(form->CombPari->currentText(), "Gerade");
    EXPECT_EQ(form->CombHand->currentText(), "RTSCTS");
    EXPECT_EQ(form->EdPort->value(), 5);
    // The timeout is kept in milliseconds but shown in seconds: 7000 ms shows as 7.
    EXPECT_EQ(form->EdTimeOut->value(), 7);
    EXPECT_EQ(form->EditInit->text(), "ATZ");
    EXPECT_TRUE(form->DialTon->isChecked());
    EXPECT_EQ(form->EdWahl->value(), 45);
    EXPECT_TRUE(form->CheckSumme->isChecked());
    EXPECT_FALSE(form->CheckSumme->isEnabled());
    ASSERT_EQ(form->ListAnwahl->count(), 2);
    EXPECT_EQ(form->ListAnwahl->item(0)->text(), "A;Aarau;2");
    // The device is /nonexistent/tty, so the port reports itself as not open.
    EXPECT_EQ(form->windowTitle(), "Not open <-> TCP/IP:1700");
    EXPECT_EQ(form->TBtn13->text(), "Ä&ndern");
}

TEST_F(Dialog, ApplySetsThePortAndReportsAPortThatDoesNotOpen)
{
    Create();
    QSignalSpy applied(form.get(), &TFormSchnitt::ApplyRequested);
    // Index 10 is B_460800, matching the OfferedIndex table.
    form->CombRate->setCurrentIndex(10);
    form->CombPari->setCurrentIndex(2);
    form->CombHand->setCurrentIndex(0);
    form->EdPort->setValue(3);
    form->EdTimeOut->setValue(9);
    form->CheckAbgleich->setChecked(true);
    // Thirty-five characters are typed but only 30 reach the port's dial command.
    form->EditDial->setText(QString(35, 'D'));
    form->DialPuls->setChecked(true);
    form->EdPause->setValue(25);
    form->BtnChangeClick();
    EXPECT_EQ(port.BaudRate(), B_460800);
    EXPECT_EQ(port.Settings().parity, ParityEven);
    EXPECT_EQ(port.Handshake(), HandshakeOff);
    EXPECT_EQ(settings.port.port, 3);
    // Nine seconds in the box become 9000 ms.
    EXPECT_EQ(settings.ulanTimeout, 9000);
    EXPECT_TRUE(settings.autoAbgleich);
    EXPECT_EQ(port.Commands().CmdDial, QString(30, 'D'));
    EXPECT_EQ(port.Commands().DialType, diPuls);
    EXPECT_EQ(port.Commands().WaitRedial, 25);
    // The open is reported asynchronously, so the test waits up to 5 s for both lines: the attempt
    // and the error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo.size() == 2; }, 5000)) << memo.join('|').toStdString();
    // The attempt line reads port number/rate/parity/handshake/USB flag, taken from the edited
    // values.
    EXPECT_EQ(memo.at(0), "TRY: COM3/460800/Even/OFF/USB:False");
    EXPECT_EQ(memo.at(1), "ERR: No such file or directory");
    // The fixture's handler refreshed the title from the port after the failed open.
    EXPECT_EQ(form->windowTitle(), "Not open");
    EXPECT_EQ(applied.count(), 1);
}

TEST_F(Dialog, ValuesItDoesNotOfferStayAsTheyAre)
{
    // The test uses values the window cannot show as they are: a 1 s connect wait and 3500 ms,
    // which is no whole second.
    settings.port.parity = ParitySpace;
    settings.port.handshake = DTR_DSR;
    settings.waitConnect = 1;
    settings.ulanTimeout = 3500;
    Create();
    EXPECT_EQ(form->CombPari->currentText(), "Space");
    EXPECT_EQ(form->CombHand->currentText(), "DTRDSR");
    // The box cannot show 1 and shows 20, yet applying without touching it still hands back 1.
    EXPECT_EQ(form->EdWahl->value(), 20);
    form->BtnChangeClick();
    EXPECT_EQ(port.Settings().parity, ParitySpace);
    EXPECT_EQ(port.Handshake(), DTR_DSR);
    EXPECT_EQ(port.Commands().WaitConnect, 1);
    // The untouched timeout box leaves 3500 ms unrounded.
    EXPECT_EQ(settings.ulanTimeout, 3500);

    // Once the boxes are edited, their shown values replace the stored ones: 4 s becomes 4000 ms.
    form->EdWahl->setValue(45);
    form->EdTimeOut->setValue(4);
    form->BtnChangeClick();
    EXPECT_EQ(port.Commands().WaitConnect, 45);
    EXPECT_EQ(settings.ulanTimeout, 4000);
}

TEST_F(Dialog, ALanguageSwitchRelabelsAndKeepsTheValues)
{
    settings.port.port = 7;
    settings.ulanTimeout = 12000;
    settings.waitRedial = 60;
    Create();
    SvrUnit::SetLanguage(laIta);
    form->ApplyLanguage();
    // 36160 is the Italian caption base 36000 plus text 160, the same text the German TBtn13
    // caption comes from.
    EXPECT_EQ(form->TBtn13->text(), Library(36160));
    EXPECT_EQ(form->PageControl1->tabText(2), Library(36122));
    EXPECT_EQ(form->CombPari->itemText(0), Library(36180));   // the parities' names too
    EXPECT_EQ(form->CombPari->itemText(1), "Dispari");
    // Relabelling must not reset the spin boxes' values.
    EXPECT_EQ(form->EdPort->value(), 7);
    EXPECT_EQ(form->EdTimeOut->value(), 12);
    EXPECT_EQ(form->EdPause->value(), 60);
    form->BtnChangeClick();
    EXPECT_EQ(settings.port.port, 7);
    EXPECT_EQ(settings.ulanTimeout, 12000);
    EXPECT_EQ(port.Commands().WaitRedial, 60);
}

// Save must emit ApplyRequested before SaveRequested, so what gets saved is the applied state. The
// spies connect after the fixture's handler.
TEST_F(Dialog, SaveAppliesFirst)
{
    Create();
    QStringList order;
    QObject::connect(form.get(), &TFormSchnitt::ApplyRequested, [&] { order << "applied"; });
    QObject::connect(form.get(), &TFormSchnitt::SaveRequested, [&] { order << "save"; });
    form->BtnSaveClick();
    EXPECT_EQ(order, (QStringList{"applied", "save"}));
}

TEST_F(Dialog, DialListEntriesAreStoredSelectedAndDialled)
{
    settings.dialList = {"B;Bern;1"};
    Create();
    QSignalSpy dialled(form.get(), &TFormSchnitt::DialRequested);
    // Short name and name are trimmed and the ';' is removed from the short name (" A;1 " becomes
    // "A1"). The number keeps its ';', yet the dial signal carries only "0815".
    TypeEntry(" A;1 ", " Nord ", "00;0815");
    EXPECT_EQ(settings.dialList, (QStringList{"A1;Nord;00;0815", "B;Bern;1"}));
    ASSERT_EQ(form->ListAnwahl->count(), 2);
    // The new entry becomes the current row, so Wahl dials it without another click.
    EXPECT_EQ(form->ListAnwahl->currentRow(), 0);
    form->BtnWahlClick();
    ASSERT_EQ(dialled.count(), 1);
    EXPECT_EQ(dialled.at(0).at(0).toString(), "0815");

    form->ListAnwahl->setCurrentRow(1);
    // Edit copies the selected entry back into the fields. Typing again with the same short name
    // "B" replaces that entry rather than adding one.
    form->BtnEditClick();
    EXPECT_EQ(form->EdKurz->text(), "B");
    EXPECT_EQ(form->EdName->text(), "Bern");
    EXPECT_EQ(form->EdNr->text(), "1");
    TypeEntry("B", "Basel", "2");
    EXPECT_EQ(settings.dialList, (QStringList{"A1;Nord;00;0815", "B;Basel;2"}));
    EXPECT_EQ(form->ListAnwahl->currentRow(), 1);

    // Deletes the current row, which is still row 1 after the replace.
    form->BtnLoeschClick();
    EXPECT_EQ(settings.dialList, QStringList{"A1;Nord;00;0815"});
}

TEST_F(Dialog, DialListMistakesAreRefused)
{
    // "AB" already exists, so "ab" is refused for differing only in case.
    settings.dialList = {"AB;Alt;7"};
    Create();
    // Row -1 clears the selection, so Wahl and delete have nothing to act on.
    form->ListAnwahl->setCurrentRow(-1);
    EXPECT_EQ(MessageOf([&] { form->BtnWahlClick(); }), "No item selected.");
    EXPECT_EQ(MessageOf([&] { form->BtnLoeschClick(); }), "No item selected.");
    EXPECT_EQ(MessageOf([&] { TypeEntry("K=1", "Name", "1"); }), "A short name must not contain '=', '[' or ']'.");
    EXPECT_EQ(MessageOf([&] { TypeEntry("ab", "Name", "1"); }),
              "The short name differs from another one only in case.");
    // An empty name is refused without a message box and adds nothing.
    EXPECT_EQ(MessageOf([&] { TypeEntry("C", "", "1"); }), QString());
    EXPECT_EQ(settings.dialList, QStringList{"AB;Alt;7"});
    EXPECT_EQ(form->ListAnwahl->count(), 1);
}

// With no entries the buttons do nothing silently, unlike a filled list with no selection.
TEST_F(Dialog, AnEmptyDialListAsksNothing)
{
    Create();
    QSignalSpy dialled(form.get(), &TFormSchnitt::DialRequested);
    EXPECT_EQ(MessageOf([&] { form->BtnWahlClick(); }), QString());
    EXPECT_EQ(MessageOf([&] { form->BtnEditClick(); }), QString());
    EXPECT_EQ(MessageOf([&] { form->BtnLoeschClick(); }), QString());
    EXPECT_EQ(dialled.count(), 0);
}

TEST_F(Dialog, DiallingAndHangingUpBelongToTheDialListPage)
{
    Create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The dial and hang-up buttons are enabled only on page 2, the dial list. Focus moves to the
    // page's first field once events are processed.
    form->PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(form->TBtn19->isEnabled());
    EXPECT_FALSE(form->TBtn21->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), form->EditDial);
    form->PageControl1->setCurrentIndex(2);
    EXPECT_TRUE(form->TBtn19->isEnabled());
    EXPECT_TRUE(form->TBtn21->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), form->ListAnwahl);
}

TEST_F(Dialog, ToolButtonsShowTheirPicturesBesideTheirCaptions)
{
    Create();
    // All six tool buttons must carry both an icon and a caption.
    for (QAction *button : {form->TBtn13, form->TBtn15, form->TBtn17, form->TBtn19, form->TBtn21, form->TBtn23}) {
        EXPECT_FALSE(button->icon().isNull()) << button->text().toStdString();
        EXPECT_FALSE(button->text().isEmpty());
    }
}

TEST_F(Dialog, HintsShowInTheSecondPanel)
{
    Create();
    // Sending the control's own status tip imitates hovering over it. 50132 is the German hint
    // base 50000 plus text 132.
    QStatusTipEvent tip(form->EdPort->statusTip());
    QCoreApplication::sendEvent(form->EdPort, &tip);
    EXPECT_EQ(form->StatusHint(), Library(50132));
}

TEST_F(Dialog, ApplyWhileDiallingHangsUpFirst)
{
    // The pseudo-terminal's master side plays the modem, and its slave path becomes the port's
    // device.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    settings.port.device = ptsname(master);
    port.SetSettings(settings.port);
    ASSERT_EQ(port.Port(), 1);
    Create();
    // What the modem received, up to the given text.
    QByteArray line;
    // Appends whatever the master receives to line until text appears, a 5 s poll times out, or
    // read returns nothing. Earlier bytes stay in line.
    const auto readUntil = [master, &line](const QByteArray &text) {
        char sent[256] = {};
        pollfd ready{master, POLLIN, 0};
        while (!line.contains(text) && poll(&ready, 1, 5000) == 1) {
            const ssize_t n = read(master, sent, sizeof sent);
            if (n <= 0)
                break;
            line.append(sent, n);
        }
    };
    // The modem answers once the dial command has come.
    std::thread modem([&] {
        readUntil("0815\r");
        EXPECT_EQ(write(master, "OK\r", 3), 3);
    });
    port.Dial("0815");
    // qWaitFor keeps the event loop running, so the port can read the answer on this thread.
    const bool answered = QTest::qWaitFor([&] { return !port.Waiting(); }, 5000);
    // The thread is joined before any ASSERT can return, so it is never left running.
    modem.join();
    ASSERT_TRUE(answered);
    ASSERT_EQ(port.ModulStatus(), moDial);

    // The status text is set as a dial countdown would set it; applying must clear it.
    form->SetStatusText("MODEM DIAL: 3 Sec.");
    form->BtnChangeClick();
    // Apply hung up the running dial before reopening.
    EXPECT_EQ(port.ModulStatus(), moIdle);
    EXPECT_EQ(form->StatusText(), QString());
    // After the dial's own lines, the port is opened again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !memo.filter(QRegularExpression("^TRY: COM1/")).isEmpty(); }, 5000))
        << memo.join('|').toStdString();
    readUntil("+++ATH\r");
    // Both the dial command and the hang-up command must have reached the modem, in that order.
    EXPECT_EQ(line, "AT&FX3DP0815\r+++ATH\r");
    // The port number is set to 0 before the master side is closed.
    port.SetPort(0);
    close(master);
}

TEST_F(Dialog, TheHelpButtonReportsAMissingFile)
{
    Create();
    form->TBtn23Click();
    // With German set, the missing file is the German help name in the executable's folder.
    EXPECT_EQ(form->StatusText(), "Hilfedatei nicht gefunden: " + ProgramFolder::executableFolder() + "DULANIPGER.HLP");
}

// A message longer than panel 0 widens the panel, and the window with it, instead of being cut.
TEST_F(Dialog, AMessageLongerThanItsPanelIsShownWhole)
{
    Create();
    form->show();
    const QString text = "Hilfedatei nicht gefunden: /tmp/qt-temporary-folder-abcdef/program/DULANIPGER.HLP";
    form->SetStatusText(text);
    QLabel *panel = nullptr;
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->text() == text)
            panel = label;
    ASSERT_NE(panel, nullptr);
    // The panel is widened through layout, so the test waits for the width to catch up.
    EXPECT_TRUE(WaitFor([&] { return panel->width() >= panel->sizeHint().width(); }))
        << panel->width() << " < " << panel->sizeHint().width();
    EXPECT_EQ(panel->toolTip(), text);
}

// DEVICE is shown beside the port number; an edited path is applied, and the port opens on it
// even though the number stays the same.
TEST_F(Dialog, TheDevicePathIsShownAndAnEditedOneIsOpened)
{
    // Two lines let the test change the device path while the port number stays 1.
    std::array<int, 2> masters{};
    for (int &master : masters) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
    }
    const QString first = ptsname(masters.at(0));
    const QString second = ptsname(masters.at(1));
    settings.port.device = first;
    port.SetSettings(settings.port);
    ASSERT_EQ(port.Port(), 1);
    Create();
    EXPECT_EQ(form->EdDevice->text(), first);
    EXPECT_TRUE(form->windowTitle().contains(first)) << form->windowTitle().toStdString();

    // The surrounding spaces are trimmed on apply.
    form->EdDevice->setText(" " + second + " ");
    form->BtnChangeClick();
    EXPECT_EQ(settings.port.device, second);
    EXPECT_EQ(port.Port(), 1);
    EXPECT_EQ(port.Device(), second);
    EXPECT_TRUE(form->windowTitle().contains(second)) << form->windowTitle().toStdString();
    // The bytes now reach the second line.
    ASSERT_EQ(port.Write("ver\r", 4), 4);
    char received[16] = {};
    pollfd ready{masters.at(1), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    EXPECT_GT(read(masters.at(1), received, sizeof received), 0);
    port.SetPort(0);
    for (int master : masters)
        close(master);
}

// German and Italian button texts are long: the dialog grows to show every tool button.
TEST_F(Dialog, ToolBarShowsEveryButtonInEveryLanguage)
{
    // Run before the window is created, as at start.
    FitDialogsToTheirTitles(*qApp);   // as the program does at start
    Create();
    // The window is hidden between languages, so each show lays the toolbar out again.
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        SCOPED_TRACE(int(language));
        SvrUnit::SetLanguage(language);
        form->ApplyLanguage();
        form->show();
        QCoreApplication::processEvents();
        const QStringList hidden = HiddenToolButtons(form.get());
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(" | ").toStdString();
        form->hide();
    }
}
