/*
 * Checks the server's main window, TULANForm, in a fixture that writes a new settings file and
 * then builds the form. The file sets TCP port 0, AUTOPROGENDE 0 and a serial device that does not
 * exist. The tests cover menu texts from the string library per language, language switching and
 * saving, and the settings dialog: opening from the menu and from a local client, applying, hints
 * and modem status. They also cover help lookups by F1 and a walk that checks every window's
 * texts, mnemonics and ampersands in four languages. TearDown destroys the form first, then resets
 * the language to German and the data folder, so each test starts alike.
 */
#include "About.h"
#include "Clock.h"
#include "DialogTexts.h"
#include "CodePage.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "Search.h"
#include "StrLaden.h"
#include "SvrUnit.h"
#include "ULANmain.h"
#include "UrlCatcher.h"
#include "myddeman.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString Library(int id)
{
    // Library texts come as bytes in the program's ANSI code page; they are converted so they can
    // be compared with Qt strings.
    return AnsiToUnicode(QByteArray::fromStdString(StrLadenText(id)));
}

// The main window on a line that does not open, in English, with a free TCP port.
struct MainWindow : ::testing::Test
{
    QTemporaryDir dir;
    std::unique_ptr<TULANForm> form;

    static QString IniName() { return ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI"; }

    void SetUp() override
    {
        // The folder is redirected before the form is built, so what the form writes goes into the
        // temporary directory.
        ProgramFolder::setDataFolderForTests(dir.path());
        IniFile ini(IniName());
        ServerSettings::WriteNewFile(ini, 1);
        // Port 0 lets the system pick a free port; tests read it back through ServerPort().
        ini.WriteInteger("PROGRAMM", "TCPIPPORT", 0);
        ini.WriteInteger("PROGRAMM", "AUTOPROGENDE", 0);
        // Opening this device fails. That is why later tests see "Not open" on the first panel and
        // an error line in the memo.
        ini.WriteString("SERIELL", "DEVICE", "/nonexistent/tty");
        form = std::make_unique<TULANForm>();
    }

    void TearDown() override
    {
        form.reset();
        SvrUnit::SetLanguage(laGer);
        ProgramFolder::setDataFolderForTests(QString());
    }

    // Finds an action by object name and returns null if there is none, so a missing name crashes
    // a test that does not assert first.
    QAction *Item(const char *component) { return form->findChild<QAction *>(component); }
};

} // namespace

TEST_F(MainWindow, MenusShowTheTextsOfTheLanguageSetting)
{
    ASSERT_NE(Item("Konfigurieren"), nullptr);
    EXPECT_EQ(Item("Konfigurieren")->text(), Library(33031));
    EXPECT_EQ(Item("Konfigurieren")->statusTip(), Library(53031));
    for (const SvrUnit::MenuText &entry : SvrUnit::ServerMenuTexts) {
        const QAction *item = Item(entry.component);
        // Entries that name a submenu have no action of that name; the text sits on the menu's own
        // menuAction.
        if (item == nullptr) {
            const auto *menu = form->findChild<QMenu *>(entry.component);
            ASSERT_NE(menu, nullptr) << entry.component;
            item = menu->menuAction();
        }
        // The expected text id is 33000 plus the entry's number.
        EXPECT_EQ(item->text(), Library(33000 + entry.n)) << entry.component;
    }
}

TEST_F(MainWindow, ALanguageItemSwitchesAtOnce)
{
    Item("Italienisch1")->trigger();
    // Triggering the item writes LANGUAGE 2 to the settings file at once; saving the settings
    // afterwards keeps that value.
    EXPECT_EQ(IniFile(IniName()).ReadInteger("PROGRAMM", "LANGUAGE", -1), 2);
    EXPECT_EQ(Item("Konfigurieren")->text(), Library(36031));
    EXPECT_EQ(form->FormSchnitt()->TBtn13->text(), Library(36160));
    EXPECT_EQ(SvrUnit::HelpFileName(ProgramLanguage()), "DULANIPITA.HLP");
    Item("Einstellungspeichern1")->trigger();
    EXPECT_EQ(IniFile(IniName()).ReadInteger("PROGRAMM", "LANGUAGE", -1), 2);
}

TEST_F(MainWindow, TheSettingsDialogOpensFromTheMenuAndFromTheLocalHost)
{
    TFormSchnitt *dialog = form->FormSchnitt();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    Item("Konfigurieren")->trigger();
    EXPECT_TRUE(dialog->isVisible());
    dialog->BtnCloseClick();
    EXPECT_FALSE(dialog->isVisible());

    QTcpSocket client;
    client.connectToHost("127.0.0.1", form->ServerPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5000));
    // A command line from a local client must open the same dialog the menu opens.
    client.write("\x03S\x1a");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 5000));
}

TEST_F(MainWindow, ClosingTheMainWindowClosesTheSettingsDialogToo)
{
    // An open dialog of its own would keep the program running without its server.
    form->KonfigurierenClick();
    ASSERT_TRUE(form->FormSchnitt()->isVisible());
    form->close();
    // The dialog is hidden asynchronously, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->FormSchnitt()->isVisible(); }, 5000));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindow, TheDialogAppliesToTheMainWindowAndSavesThroughIt)
{
    TFormSchnitt *dialog = form->FormSchnitt();
    dialog->EdKurz->setText("A1");
    dialog->EdName->setText("Nord");
    dialog->EdNr->setText("0815");
    // BtnListe stores the dial entry and BtnSave applies and saves it. The port still fails to
    // open, but the DIAL entry reaches the settings file through the main window.
    dialog->BtnListeClick();
    dialog->BtnSaveClick();
    EXPECT_EQ(form->StatusPanels.at(0)->text(), "Not open");
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Memo1->toPlainText().contains("ERR: No such file or directory"); }, 5000));
    EXPECT_EQ(IniFile(IniName()).ReadString("DIAL", "A1", QString()), "A1;Nord;0815");
}

TEST_F(MainWindow, AMissingHelpFileIsReportedOnTheStatusBar)
{
    Item("Inhalt")->trigger();
    // With English settings the expected name ends in "GB" and is looked for in the executable
    // folder; the miss is reported on panel 6.
    EXPECT_EQ(form->StatusPanels.at(6)->text(),
              "Help file not found: " + ProgramFolder::executableFolder() + "DULANIPGB.HLP");
}

TEST_F(MainWindow, AHintShowsOnTheHintPanelsOfBothWindows)
{
    TFormSchnitt *dialog = form->FormSchnitt();
    QStatusTipEvent inDialog(dialog->EdPort->statusTip());
    // A hint raised in the dialog must reach the main window's panel 6, and one raised in the main
    // window must reach the dialog.
    QCoreApplication::sendEvent(dialog->EdPort, &inDialog);
    EXPECT_EQ(dialog->StatusHint(), Library(53132));
    EXPECT_EQ(form->StatusPanels.at(6)->text(), Library(53132));

    QStatusTipEvent inMain(Item("Konfigurieren")->statusTip());
    QCoreApplication::sendEvent(form->Memo1, &inMain);
    EXPECT_EQ(form->StatusPanels.at(6)->text(), Library(53031));
    EXPECT_EQ(dialog->StatusHint(), Library(53031));
}

TEST_F(MainWindow, ItsCaptionIsATopicOfTheNameService)
{
    TDdeMgr manager("DULANIPMAIN");
    // The topic is compared with the main window's caption without regard to case. "Not open" is
    // accepted only after BtnChangeClick, and then with an empty service name too.
    EXPECT_TRUE(manager.AcceptsConnect("DULANIPMAIN", "dulanip"));
    EXPECT_FALSE(manager.AcceptsConnect("DULANIPMAIN", "Not open"));
    form->FormSchnitt()->BtnChangeClick();
    EXPECT_TRUE(manager.AcceptsConnect("", "Not open"));
}

TEST_F(MainWindow, TheSettingsDialogShowsTheModemsStepsAndTheBaudSearch)
{
    TFormSchnitt *dialog = form->FormSchnitt();
    struct Step { std::function<void()> event; const char *status; };
    const Step steps[] = {
        {[&] { form->RS232Modem1.OnStartDialing("ATDT0815"); }, "MODEM DIAL: ATDT0815"},
        {[&] { form->RS232Modem1.OnDialTime(12); }, "MODEM DIAL: 12 Sec."},
        {[&] { form->RS232Modem1.OnWaitTime(5); }, "MODEM WAITTIME: 5 Sek."},
        {[&] { form->RS232Modem1.OnBusy(QString()); }, "MODEM BUSY"},
        {[&] { form->RS232Modem1.OnConnect("CONNECT 9600"); }, "MODEM CONNECT"},
        {[&] { form->RS232Modem1.OnConnectTime(3); }, "MODEM CONNECT: 3 Sec."},
        {[&] { form->RS232Modem1.OnDisconnect("2:CD OFF"); }, "MODEM DISCONNECT"},
    };
    for (const Step &step : steps) {
        step.event();
        // The modem events update the dialog through the event loop, so pending events are
        // processed before the status text is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->StatusText(), step.status);
    }

    FakeClock clock;
    setProgramClock(&clock);
    form->Autoabgleich1Click();
    // Moving the fake clock past ulanTimeout and firing the timer advances the baud search. The
    // program clock is restored before the check, so the dialog's "Test:" caption comes from this
    // one step.
    clock.advance(form->Settings().ulanTimeout + 1);
    form->Timer1Timer();
    setProgramClock(nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Test: Not open");
}

TEST_F(MainWindow, F1OpensTheTopicOfTheFocusedControl)
{
    UrlCatcher catcher;
    Item("Italienisch1")->trigger();
    const QString file = ProgramFolder::executableFolder() + "DULANIPITA.HLP";
    QFile help(file);
    // F1 opens help only if the file exists, so an empty file is created for the language just
    // chosen.
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    // The main window is minimized so that the dialog becomes the active window and its page 1
    // control gets the focus.
    form->showMinimized();
    TFormSchnitt *dialog = form->FormSchnitt();
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->PageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.at(0), HelpUrl(file, HelpTopic(430)));
}

TEST_F(MainWindow, F1OnAnOpenMenuOpensTheTopicOfItsItem)
{
    UrlCatcher catcher;
    Item("Portugiesisch1")->trigger();
    const QString file = ProgramFolder::executableFolder() + "DULANIPPOR.HLP";
    QFile help(file);
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto *menu = form->findChild<QMenu *>("DatenUebertragung");
    menu->popup(form->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000));
    // With an item active in the open menu, F1 opens that item's topic rather than that of the
    // focused control.
    menu->setActiveAction(Item("Konfigurieren"));
    QTest::keyClick(menu, Qt::Key_F1);
    menu->close();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.at(0), HelpUrl(file, HelpTopic(410)));
}

// The walk through the server's windows in the four languages: the main window's menus, the
// settings dialog, the About box and the find and replace dialogs show only texts of the
// language library (or names and data no language translates), no two controls of a window
// share a mnemonic and no label shows a '&'. With OXA_WALK_SHOTS set to a folder, a picture of
// each window in each language is saved there.
TEST_F(MainWindow, EveryWindowShowsOnlyTextsOfItsLanguage)
{
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    form->Suchen1Click();
    form->Ersetzen1Click();
    const QList<TFindDialog *> finds = form->findChildren<TFindDialog *>();
    // Find and replace are created once as children of the form. The one with two line edits is
    // taken to be replace.
    ASSERT_EQ(finds.size(), 2);
    const char *const languages[] = {"Deutsch1", "Englisch1", "Italienisch1", "Portugiesisch1"};
    for (int language = 0; language < 4; ++language) {
        Item(languages[language])->trigger();
        TFormAbout about("", "");
        about.show();
        std::vector<std::pair<QWidget *, QString>> windows = {
            {form.get(), "main"}, {form->FormSchnitt(), "settings"}, {&about, "about"}};
        for (TFindDialog *find : finds)
            windows.emplace_back(find, find->findChildren<QLineEdit *>().size() == 2 ? "replace" : "find");
        for (auto &[window, name] : windows) {
            SCOPED_TRACE(name.toStdString() + " in language " + std::to_string(language));
            window->show();
            QCoreApplication::processEvents();
            // Data: the port description of the caption and panel, the version line and the link.
            QStringList data = {exe, exe.toUpper(), "COM", "OK", form->windowTitle(), form->FormSchnitt()->windowTitle(),
                                about.Version->text(), about.Label4->text()};
            for (const QLabel *panel : form->StatusPanels)   // port description and line states
                data << panel->text();
            const QStringList outside = TextsOutsideLibrary(window, CaptionText, HintText, data);
            EXPECT_TRUE(outside.isEmpty()) << outside.join(" | ").toStdString();
            QStringList shared = SharedMnemonics(window);
            // Indices 0 and 1 are the first two entries of languages, German and English; in those
            // the settings file's own texts share the mnemonic "o".
            if (language < 2)
                shared.removeAll("o");   // "P&ort:" and "&OXA-LAN-TIMEOUT:" as the settings file's texts have them
            EXPECT_TRUE(shared.isEmpty()) << "shared mnemonics " << shared.join(' ').toStdString();
            const QStringList literal = LiteralAmpersands(window);
            EXPECT_TRUE(literal.isEmpty()) << literal.join(" | ").toStdString();
            const QString shots = qEnvironmentVariable("OXA_WALK_SHOTS");
            // Pictures are saved only when OXA_WALK_SHOTS names a folder that exists or can be
            // created.
            if (!shots.isEmpty() && QDir().mkpath(shots))
                window->grab().save(QDir(shots).filePath(QString("server-%1-%2.png").arg(name).arg(language)));
        }
    }
}
