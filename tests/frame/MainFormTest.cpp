/*
 * Drives a TMainForm against a simulated LAN server and a settings file in the fixture's folder.
 * It checks what the form writes on first start, and how it reports failed writes, connection
 * errors and a missing help file. It also checks how its session sends child commands one at a
 * time, and how menus, the window list and the status panels react. Each test sets the settings
 * with writeSettings or useServer before the form is built, because the form takes geometry, host
 * and timer from them as it is constructed. Waits go through WaitFor, and pauses and elapsed time
 * go through the fake clock in clockScope.
 */
#include "MainFormFixture.h"

#include "ClientTexts.h"
#include "FullDisk.h"
#include "Terminal.h"
#include "WindowCatalog.h"

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QMenu>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Returns the raw file content, or an empty array when the file cannot be opened, so a missing
// file and an empty one compare alike.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The form lives in an inner scope, so the settings file is read back only after the form has been
// destroyed.
TEST_F(MainFormTest, FirstStartWritesTheDefaultSettings)
{
    {
        TMainForm form({});
        EXPECT_EQ(form.SettingsFileName, iniName);
        EXPECT_EQ(form.windowTitle(), ProgramFolder::executableName().toUpper());
        EXPECT_EQ(form.Host().hostName, "LocalHost");
        EXPECT_EQ(form.Host().mode, ModeLanStart);
        // At this point only the 1000 ms start-up pause has passed through the fake clock.
        EXPECT_EQ(clockScope.fake.paused, 1000);
    }
    IniFile ini(iniName);
    // Order counts here: PROGRAMM comes before HOSTS, and its four keys appear in the order they
    // were written.
    EXPECT_EQ(ini.ReadSections(), QStringList({"PROGRAMM", "HOSTS"}));
    EXPECT_EQ(ini.ReadSection("PROGRAMM"), QStringList({"HOST", "OXATIMEOUT", "LANGUAGE", "TCPIPPORT"}));
    EXPECT_EQ(ini.ReadSectionValues("HOSTS"), QStringList({"Local=LocalHost;1700;DULANSTART"}));
    EXPECT_EQ(ini.ReadInteger("PROGRAMM", "LANGUAGE", -1), int(DefaultLanguage()));
    EXPECT_TRUE(logText().isEmpty());   // PROTOKOLL is off
}

// The first write of 1 gives known bytes to compare against. Each write tried while FullDisk is
// alive must leave those bytes unchanged and put the error on the error panel.
TEST_F(MainFormTest, ASettingsWriteThatFailsIsReportedAndKeepsTheFile)
{
    TMainForm form({});
    form.IniWriteString("Kanal1", "TAB", "1");
    const QByteArray before = fileBytes(iniName);
    {
        FullDisk full;
        form.IniWriteString("Kanal1", "TAB", "2");
    }
    EXPECT_EQ(form.StatusText(TMainForm::spError), "ERROR: Cannot write " + iniName);
    EXPECT_EQ(fileBytes(iniName), before);
    // Clears the status text, so the second check cannot be met by the message left from the
    // failed write.
    form.SetStatusText(QString());
    {
        FullDisk full;
        form.IniEraseSection("Kanal1");
    }
    EXPECT_EQ(form.StatusText(TMainForm::spError), "ERROR: Cannot write " + iniName);
    EXPECT_EQ(fileBytes(iniName), before);
}

TEST_F(MainFormTest, SessionSendsOneCommandAtATimeToTheServer)
{
    SimLanServer server;
    server.delayMs = 40;
    // Each request is answered with its own text plus " ok", after a 40 ms delay that is shorter
    // than the 50 ms timer.
    server.answer = [](const QString &request) { return QStringList{request + " ok"}; };
    // A finished reply does not send the next command; the timer tick does.
    useServer(server, {{"PROTOKOLL", "1"}, {"POSI", "10;20;500;400"}, {"TIMER", "50"}});
    // Declared outside the form's scope, so the child outlives the form that sends it replies.
    ChildWindow child;
    {
        TMainForm form({});
        // POSI is read as top;left;width;height, so 10;20;500;400 becomes QRect(20, 10, 500, 400),
        // with x taken from the second value.
        EXPECT_EQ(form.geometry(), QRect(20, 10, 500, 400));
        ASSERT_TRUE(WaitFor([&] { return form.Connected; }));
        EXPECT_TRUE(form.StatusText(TMainForm::spConnection).startsWith("CONN: Default [127.0.0.1:"));
        for (const char *command : {"A1: ver.", "A1: login u s3cret", "A2: kanal## **"})
            form.QueueChildCommand(child.id, command, 0);
        ASSERT_TRUE(WaitFor([&] { return child.replies.size() == 3; }));
        // No request reached the server while an earlier one was still waiting for its answer.
        EXPECT_FALSE(server.overlapped);
        EXPECT_EQ(server.requests, QStringList({"A1: ver.", "A1: login u s3cret", "A2: kanal## **"}));
        EXPECT_EQ(child.replies[1].lines, QStringList({"", "A1: login u s3cret ok"}));
        EXPECT_TRUE(form.StatusText(TMainForm::spCommand).endsWith(" A2: kanal## **"));   // without the frame

        server.peer->disconnectFromHost();
        ASSERT_TRUE(WaitFor([&] { return !form.Connected; }));
        EXPECT_TRUE(form.StatusText(TMainForm::spConnection).startsWith("DISC: Default"));
        form.close();
        form.IniWriteString("PROGRAMM", "AFTER", "x");   // settings are gone: nothing happens
        // HOST was set by useServer, so getting the default "def" shows that reads are off after
        // close, not just writes.
        EXPECT_EQ(form.IniReadString("PROGRAMM", "HOST", "def"), "def");
    }
    // The log is read after the form is gone, so its closing entry is included. The password
    // s3cret from the login command must not appear in it.
    const QString log = logText();
    EXPECT_TRUE(log.contains(" started!"));
    EXPECT_TRUE(log.contains("OXATOUT: 20000 / TIMER: 50"));
    EXPECT_TRUE(log.contains(QString(" ->CONN: 127.0.0.1:%1").arg(server.port())));
    EXPECT_TRUE(log.contains("Childsenden"));
    EXPECT_TRUE(log.contains("OXAwin CLOSED"));
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_FALSE(IniFile(iniName).ValueExists("PROGRAMM", "AFTER"));
}

// A script given as argument, with DESKLOAD=1, sets StartupAction 11. Once connected, the action
// runs the script through the hook and drops to 0, so calling RunStartupAction again does nothing.
TEST_F(MainFormTest, StartupActionRunsOnceAfterConnecting)
{
    SimLanServer server;
    writeSettings({{"HOST", "127.0.0.1"}, {"TCPIPPORT", QString::number(server.port()) + ";WUT"},
                   {"DESKLOAD", "1"}, {"PROTOKOLL", "1"}});
    const QString script = dir.filePath("plant.txt");
    // An empty file is enough, because the hook replaces the actual script run.
    QFile(script).open(QIODevice::WriteOnly);
    TMainForm form({script});
    EXPECT_EQ(form.StartupAction, 11);
    EXPECT_EQ(form.windowTitle(), script + " " + form.LogFileName);
    QStringList ran;
    // The hook is installed before any event loop runs, which is when the connection and the
    // startup action happen.
    form.Hooks.runScript = [&](const QString &name) { ran += name; };
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));
    EXPECT_EQ(ran, QStringList({script}));
    EXPECT_EQ(form.StartupAction, 0);
    form.RunStartupAction();
    EXPECT_EQ(ran.size(), 1);
    EXPECT_EQ(form.Session().Mode, 1);
    const QString log = logText();
    // No TIMER setting is given, so the log shows 700.
    EXPECT_TRUE(log.contains("OXATOUT: 20000 / TIMER: 700"));
    EXPECT_EQ(log.count("PARAMETER-FILE: " + iniName), 1);
    EXPECT_EQ(log.count("SCRIPT TRANSFER: " + script), 1);
    // The parameter file is logged once, and before the script transfer.
    EXPECT_LT(log.indexOf("PARAMETER-FILE"), log.indexOf("SCRIPT TRANSFER"));
}

TEST_F(MainFormTest, ConnectionErrorIsReportedAndSwallowed)
{
    // A probe server takes a free port and is then closed, leaving a port where nothing listens,
    // so the connect fails.
    quint16 port;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    writeSettings({{"HOST", "127.0.0.1"}, {"TCPIPPORT", QString::number(port)}});
    TMainForm form({});
    ASSERT_TRUE(WaitFor([&] { return !form.StatusText(TMainForm::spError).isEmpty(); }));
    const QString error = QString("TCP-ERR: Connect 127.0.0.1/%1 Code:0").arg(port);
    EXPECT_EQ(form.StatusText(TMainForm::spError), error);
    EXPECT_FALSE(form.Connected);
    // The whole text is in view, and in the panel's tool tip.
    form.resize(1280, 800);
    form.show();
    QCoreApplication::processEvents();
    const QList<QLabel *> panels = form.statusBar()->findChildren<QLabel *>();
    const auto shown = std::find_if(panels.begin(), panels.end(), [&](QLabel *l) { return l->text() == error; });
    ASSERT_NE(shown, panels.end());
    // The label is at least as wide as the text's pixel width, so the error is not cut off.
    EXPECT_GE((*shown)->contentsRect().width(), (*shown)->fontMetrics().horizontalAdvance(error));
    EXPECT_EQ((*shown)->toolTip(), error);
}

// With no child open, the language switch changes the captions, the saved LANGUAGE and the caption
// base. With a child open, the language item is off and the language stays as it was.
TEST_F(MainFormTest, LanguageSwitchIsRefusedWithAChildOpen)
{
    TMainForm form({}, WindowCatalog());
    const TMainForm::MenuItems &m = form.Menu();
    m.Languages.at(laEng)->trigger();
    EXPECT_EQ(ProgramLanguage(), laEng);
    EXPECT_EQ(IniFile(iniName).ReadInteger("PROGRAMM", "LANGUAGE", -1), int(laEng));
    EXPECT_EQ(m.Programm1->text(), CaptionText(1));
    EXPECT_EQ(CaptionBase(), 33000);
    EXPECT_FALSE(m.NewWindow.at(wkTerm)->isEnabled());   // not connected: the commands stay off

    // The chosen font size must survive the language switch that follows, and must also be the
    // print font size.
    m.FontSize->setCurrentText("12");
    m.Languages.at(laIta)->trigger();
    EXPECT_EQ(m.FontSize->currentText(), "12");
    EXPECT_EQ(PrintFontSize(), 12);

    QMdiSubWindow *child = form.MdiArea()->addSubWindow(new QWidget);
    child->show();
    form.MdiArea()->setActiveSubWindow(child);
    form.Menus().UpdateMenuItems();
    EXPECT_FALSE(m.Sprache1->isEnabled());
    EXPECT_TRUE(m.WindowAlleSchliessen->isEnabled());
    // Triggered while Sprache1 is disabled: both the language and the saved value stay Italian.
    m.Languages.at(laGer)->trigger();
    EXPECT_EQ(ProgramLanguage(), laIta);
    EXPECT_EQ(IniFile(iniName).ReadInteger("PROGRAMM", "LANGUAGE", -1), int(laIta));
}

TEST_F(MainFormTest, NewTerminalIdentifiesAndEnablesTheTerminalCommands)
{
    SimLanServer server;
    useServer(server);
    TMainForm form({}, WindowCatalog());
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));
    const TMainForm::MenuItems &m = form.Menu();
    EXPECT_FALSE(m.ToolButton6->isEnabled());
    m.NewWindowButton.at(wkTerm)->trigger();
    ASSERT_EQ(form.MdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(WaitFor([&] { return server.received == "\x02   \r\x1a"; }));   // no station: three blanks
    // The menus are refreshed by hand before checking the items that depend on the active child.
    form.Menus().UpdateMenuItems();
    EXPECT_TRUE(m.ToolButton6->isEnabled());
    EXPECT_FALSE(m.ToolButton12->isEnabled());
    EXPECT_FALSE(m.Sprache1->isEnabled());
}

// A peer that sends nothing more of an aborted command (it had given the command up): the two
// prompts asked for after the abort reach the terminal at once, and a later command its window.
TEST_F(MainFormTest, APeerSilentAfterAnAbortCostsNoLaterReply)
{
    SimLanServer server;
    useServer(server);
    TMainForm form({}, WindowCatalog());
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));
    form.Menu().NewWindowButton.at(wkTerm)->trigger();
    auto *terminal = qobject_cast<TTermForm *>(form.MdiArea()->subWindowList().value(0));
    ASSERT_NE(terminal, nullptr);
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() == 1 && !form.Session().InFlight().Busy; }));
    // The server leaves one A1: dirn request unanswered, so the command is still in flight when it
    // is aborted.
    server.silent["A1: dirn"] = 1;
    terminal->Memo1->appendPlainText("A1: dirn");
    terminal->Memo1->moveCursor(QTextCursor::End);
    // Return in the terminal's memo sends the line the cursor ends on as a command.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(terminal->Memo1, &enter);
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() == 2; }));
    ASSERT_TRUE(server.requests.at(1).endsWith("A1: dirn")) << server.requests.at(1).toStdString();
    terminal->bertragungabbrechen1Click();   // the menu item "abort transfer"

    // The clock stands still: no supervision frees the line.
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() == 4 && !form.Session().InFlight().Busy; }))
        << server.requests.join('|').toStdString();
    // After the abort message with an empty argument, exactly two prompt lines must follow, and
    // nothing else.
    const QStringList lines = terminal->Memo1->toPlainText().split('\n');
    const QString aborted = FormatText(CaptionText(905), {QString()});
    const auto abortLine = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(aborted); });
    ASSERT_NE(abortLine, lines.end()) << lines.join('|').toStdString();
    EXPECT_EQ(QStringList(abortLine + 1, lines.end()), QStringList({"A1>", "A1>"})) << lines.join('|').toStdString();

    ChildWindow child;
    form.QueueChildCommand(child.id, "A1: ver.", 0);
    ASSERT_TRUE(WaitFor([&] { return !child.replies.empty(); }));
    // The later command gets the version answer, not leftover output from the aborted command.
    EXPECT_TRUE(child.replies.at(0).lines.value(1).startsWith("R7222 V3.12")) << child.replies.at(0).lines.join('|').toStdString();
}

// A child whose reply handler runs a message loop (as a message box would) on its first reply.
struct NestingChild : ChildWindow
{
    std::function<void()> onFirstReply;
    // Records the reply, then on the first one runs the callback. std::exchange clears the
    // callback before calling it, so a reply handled inside the callback's own message loop cannot
    // run it a second time.
    void StationReply(const QStringList &lines, int tag) override
    {
        ChildWindow::StationReply(lines, tag);
        if (replies.size() == 1 && onFirstReply)
            std::exchange(onFirstReply, nullptr)();
    }
};

TEST_F(MainFormTest, ReadsEverythingBufferedAndSurvivesANestedRead)
{
    SimLanServer server;
    useServer(server, {{"PROTOKOLL", "1"}});
    TMainForm form({});
    ASSERT_TRUE(WaitFor([&] { return form.Connected && server.peer; }));
    NestingChild child;
    server.silent["A1: dir"] = 1;   // answered below
    form.QueueCommand(child.id, "A1: dir", 1);
    // Waits until the end of the command's frame has reached the server.
    ASSERT_TRUE(WaitFor([&] { return server.received.endsWith("\x1a"); }));

    // The first reply's handler waits in a message loop while the rest arrives in one burst.
    QByteArray burst;
    // Sends 200 frames of 97 to 99 bytes each (about 19.6 kB), all written while the first reply's
    // handler is still running.
    for (int i = 0; i < 200; ++i)
        burst += "line " + QByteArray::number(i) + QByteArray(90, '.') + "\x1a";
    child.onFirstReply = [&] {
        server.peer->write(burst + "A1>\x1a");
        WaitFor([] { return false; }, 200);   // the socket does not signal again for what arrives now
    };
    server.peer->write("\r\nfirst\x1a");
    // 202 replies are the first frame, the 200 burst frames and the closing prompt.
    ASSERT_TRUE(WaitFor([&] { return child.replies.size() == 202; }));
    EXPECT_EQ(child.replies.back().lines, QStringList({"A1>"}));
    // The prompt closed the command, so the session is free again.
    EXPECT_FALSE(form.Session().InFlight().Busy);
}

TEST_F(MainFormTest, HelpWithoutItsFileIsReportedOnTheStatusBar)
{
    // LANGUAGE 3 gives the Portuguese message checked below.
    writeSettings({{"LANGUAGE", "3"}});
    TMainForm form({});
    QWidget inner(&form);
    inner.setProperty(HelpContextProperty, 88);
    form.HelpRequested(&inner);
    const QString expected = ProgramFolder::executableFolder() + "OXAwinGB.hlp";
    EXPECT_EQ(QDir::cleanPath(form.StatusText(TMainForm::spError)),
              "Arquivo de ajuda não encontrado: " + QDir::cleanPath(expected));

    // Switching to English changes only the message's language. The help file name stays the same.
    form.Menu().Languages.at(laEng)->trigger();
    form.Menu().HelpIndex->trigger();
    EXPECT_EQ(QDir::cleanPath(form.StatusText(TMainForm::spError)), "Help file not found: " + QDir::cleanPath(expected));
}

TEST_F(MainFormTest, WindowMenuListsTheOpenWindowsWithTheActiveOneChecked)
{
    TMainForm form({});
    form.show();
    QMenu *menu = form.Menu().Window1->menu();
    std::vector<QMdiSubWindow *> children;
    for (const char *caption : {"Terminal A1", "Save & Load"}) {
        children.push_back(form.MdiArea()->addSubWindow(new QWidget));
        children.back()->setWindowTitle(caption);
        children.back()->show();
    }
    form.MdiArea()->setActiveSubWindow(children.at(1));
    // Emitting aboutToShow makes the menu rebuild its list. The lambda collects the entries after
    // the close-all item, skipping separators, and marks the checked one with "*".
    const auto listed = [&] {
        emit menu->aboutToShow();
        QStringList texts;
        const QList<QAction *> items = menu->actions();
        for (qsizetype i = items.indexOf(form.Menu().WindowAlleSchliessen) + 1; i < items.size(); ++i)
            if (!items.at(i)->isSeparator())
                texts << items.at(i)->text() + (items.at(i)->isChecked() ? "*" : "");
        return texts;
    };
    // The "&" in a title is doubled so it is not read as a shortcut marker, and each entry gets a
    // number from &1 upward.
    EXPECT_EQ(listed(), QStringList({"&1 Terminal A1", "&2 Save && Load*"}));
    // A second call must give the same list, so the entries are rebuilt rather than added to.
    EXPECT_EQ(listed(), QStringList({"&1 Terminal A1", "&2 Save && Load*"}));   // rebuilt, not added to

    children.at(0)->showMinimized();
    // Two places after the close-all item, past the separator, is the first window's entry.
    // Triggering it must activate that window and restore it from minimized.
    menu->actions().at(menu->actions().indexOf(form.Menu().WindowAlleSchliessen) + 2)->trigger();
    EXPECT_EQ(form.MdiArea()->currentSubWindow(), children.at(0));
    EXPECT_FALSE(children.at(0)->isMinimized());

    // Deleting the first child moves the remaining window up to &1.
    delete children.at(0);
    const QStringList rest = listed();
    ASSERT_EQ(rest.size(), 1);
    EXPECT_TRUE(rest.at(0).startsWith("&1 Save && Load"));
}

// At each width the visible panels are sorted by x. Since geometry().right() is x + width - 1,
// right <= the next panel's x means the two do not overlap.
TEST_F(MainFormTest, StatusPanelsNeverOverlapInANarrowWindow)
{
    TMainForm form({});
    form.show();
    for (int width : {1200, 500, 200}) {
        form.resize(width, 300);
        QCoreApplication::processEvents();
        QList<QLabel *> panels = form.statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        panels.removeIf([](const QLabel *p) { return !p->isVisible(); });
        ASSERT_EQ(panels.size(), int(TMainForm::StatusPanelCount));
        std::sort(panels.begin(), panels.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        if (width == 1200) {
            EXPECT_EQ(panels.at(0)->width(), 250);
        }
        for (qsizetype i = 1; i < panels.size(); ++i)
            EXPECT_LE(panels.at(i - 1)->geometry().right(), panels.at(i)->x()) << width;
    }
}

// A hint on the last panel reads whole: the other panels give way to it.
TEST_F(MainFormTest, TheHintPanelShowsItsWholeHint)
{
    TMainForm form({});
    form.show();
    form.resize(853, 400);
    // Sent as a status tip event, as a menu item's hint would be, to a form 853 pixels wide.
    QStatusTipEvent tip(QString::fromUtf8("Öffnet ein neues Terminal und zeigt es an"));
    QCoreApplication::sendEvent(&form, &tip);
    QCoreApplication::processEvents();
    QList<QLabel *> panels = form.statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    const auto hint = std::find_if(panels.begin(), panels.end(), [](const QLabel *p) { return p->text().startsWith("Öffnet"); });
    ASSERT_NE(hint, panels.end());
    // The hint label is at least as wide as its text, so the other panels have given it room.
    EXPECT_GE((*hint)->contentsRect().width(), (*hint)->fontMetrics().horizontalAdvance((*hint)->text()));
}

// Every tool button shows its picture and no caption, so the tool bar keeps its width in every
// language.
TEST_F(MainFormTest, ToolButtonsShowPicturesWithoutCaptionsInEveryLanguage)
{
    TMainForm form({}, WindowCatalog());
    form.show();
    auto *bar = form.findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);
    QList<int> widths;
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        // Switches the language and reapplies the texts, then records the tool bar's preferred
        // width.
        SetProgramLanguage(language);
        form.ApplyLanguageTexts();
        QCoreApplication::processEvents();
        for (QAction *action : bar->actions()) {
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
            if (button == nullptr)
                continue;
            EXPECT_FALSE(action->icon().isNull()) << action->toolTip().toStdString();
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << action->toolTip().toStdString();
        }
        widths << bar->sizeHint().width();
    }
    // Restores German for both the program language and the text bases, so later tests start in
    // German.
    SetProgramLanguage(laGer);
    ApplyTextBases(laGer);
    // Every recorded width equals the first, so captions never reach the buttons.
    EXPECT_EQ(widths.count(widths.at(0)), widths.size()) << widths.at(0) << " " << widths.at(1);
}

TEST_F(MainFormTest, CaretPositionPanel)
{
    TMainForm form({});
    // The first two values are shown one higher (0 becomes 1, 4 becomes 5), and the third as
    // given.
    form.ShowCaretPosition(0, 4, 12);
    EXPECT_EQ(form.StatusText(TMainForm::spError), "1/5/12");
    // A second value of 0 clears the panel instead of showing "1/1/12".
    form.ShowCaretPosition(0, 0, 12);
    EXPECT_EQ(form.StatusText(TMainForm::spError), "");
}

} // namespace

TEST_F(MainFormTest, CommandPanelTellsWhichCommandWaitsAndHowLong)
{
    SimLanServer server;
    // The version request stays unanswered once, so the command keeps waiting.
    server.silent["A1: ver."] = 1;
    useServer(server, {{"TIMER", "50"}});
    ChildWindow child;
    TMainForm form({});
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));
    form.QueueChildCommand(child.id, "A1: ver.", 0);
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() == 1; }));
    const QString sent = form.StatusText(TMainForm::spCommand);
    EXPECT_TRUE(sent.endsWith(" A1: ver.")) << sent.toStdString();
    // After 2500 ms on the fake clock, the command panel adds the wait as 2 whole seconds.
    clockScope.fake.advance(2500);
    EXPECT_TRUE(WaitFor([&] { return form.StatusText(TMainForm::spCommand) == sent + "  [WAIT 2 s]"; }))
        << form.StatusText(TMainForm::spCommand).toStdString();
}
