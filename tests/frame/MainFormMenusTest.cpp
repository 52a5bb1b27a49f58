// The main window's commands follow the connection and the active child window; the local
// server is started beside the client before every connection attempt in the mode DULANSTART.

#include "MainFormFixture.h"
#include "TestWindows.h"

#include "Desktop.h"
#include "InstanceLock.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The server's lock lives in a runtime folder of the test's own.
class MenuRulesTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        QDir(dir.path()).mkdir("run");
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("run")));
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        MainFormTest::TearDown();
    }
    static std::vector<QAction *> ConnectionItems(const TMainForm::MenuItems &m)
    {
        std::vector<QAction *> items = {m.ToolButton2, m.TerminalOpen, m.Disconnect};
        for (const WindowKindEntry &row : WindowCatalog())
            for (QAction *item : {m.NewWindow.at(row.kind), m.NewWindowButton.at(row.kind)})
                if (item)
                    items.push_back(item);
        return items;
    }
    static int EnabledCount(const std::vector<QAction *> &items)
    {
        return int(std::count_if(items.begin(), items.end(), [](const QAction *a) { return a->isEnabled(); }));
    }

    QByteArray savedRuntime;
};

TEST_F(MenuRulesTest, ConnectionCommandsFollowTheSocket)
{
    SimLanServer server;
    useServer(server);
    InstanceLock serverLock("DULANIP");
    ASSERT_TRUE(serverLock.tryLock());
    TMainForm form({}, TestCatalog(AllKindsOf(WindowCatalog())));   // every window is built
    const TMainForm::MenuItems &m = form.Menu();
    const std::vector<QAction *> items = ConnectionItems(m);
    EXPECT_EQ(EnabledCount(items), 0);
    EXPECT_FALSE(m.ServerSettings->isEnabled());
    EXPECT_TRUE(m.OberflcheLoad1->isEnabled());
    EXPECT_TRUE(m.OberflcheSave1->isEnabled());
    EXPECT_TRUE(m.ToolButton13->isEnabled());

    ASSERT_TRUE(WaitFor([&] { return form.Connected && server.peer; }));
    EXPECT_EQ(EnabledCount(items), int(items.size()));
    EXPECT_TRUE(m.ServerSettings->isEnabled());   // 127.0.0.1, and the server's lock is held
    m.ServerSettings->trigger();
    ASSERT_TRUE(WaitFor([&] { return !server.received.isEmpty(); }));
    EXPECT_EQ(server.received, QByteArray("\x03S\x1a"));

    m.Languages.at(laEng)->trigger();   // the texts disable everything; the connection enables it again
    EXPECT_EQ(EnabledCount(items), int(items.size()));
    EXPECT_TRUE(m.ServerSettings->isEnabled());

    serverLock.unlock();
    form.EnableCommands(true);
    EXPECT_FALSE(m.ServerSettings->isEnabled());   // no server runs on this PC

    server.peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !form.Connected; }));
    EXPECT_EQ(EnabledCount(items), 0);
    EXPECT_TRUE(m.OberflcheLoad1->isEnabled());
}

TEST_F(MenuRulesTest, ServerSettingsOnlyThroughTheLocalAddress)
{
    SimLanServer server(QHostAddress("127.0.0.2"));
    ASSERT_TRUE(server.isListening());
    useServer(server);
    InstanceLock serverLock("DULANIP");
    ASSERT_TRUE(serverLock.tryLock());
    TMainForm form({}, WindowCatalog());
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));
    EXPECT_TRUE(form.Menu().NewWindow.at(wkTerm)->isEnabled());
    EXPECT_FALSE(form.Menu().ServerSettings->isEnabled());
}

struct ParameterWindow : QMdiSubWindow, DesktopWindow
{
    WindowKind Kind() const override { return wkKanal; }
    void SaveState(int) const override {}
    void RestoreState(int) override {}
};

TEST_F(MenuRulesTest, ChildCommandsFollowTheActiveWindow)
{
    TMainForm form({}, WindowCatalog());
    const TMainForm::MenuItems &m = form.Menu();
    const std::vector<QAction *> terminalButtons = {m.ToolButton6, m.ToolButton7, m.ToolButton8, m.ToolButton9,
                                                    m.ToolButton10};
    const std::vector<QAction *> windowItems = {m.WindowCascadeItem, m.WindowArrangeItem, m.WindowMinimizeItem,
                                                m.WindowAlleSchliessen};
    form.Menus().UpdateMenuItems();
    EXPECT_TRUE(m.Sprache1->isEnabled());
    EXPECT_EQ(EnabledCount(windowItems), 0);
    EXPECT_EQ(EnabledCount(terminalButtons), 0);
    EXPECT_FALSE(m.ToolButton12->isEnabled());

    auto *channel = new ParameterWindow;
    channel->setWidget(new QWidget);
    form.MdiArea()->addSubWindow(channel);
    channel->show();
    form.MdiArea()->setActiveSubWindow(channel);
    form.Menus().UpdateMenuItems();
    EXPECT_FALSE(m.Sprache1->isEnabled());
    EXPECT_EQ(EnabledCount(windowItems), int(windowItems.size()));
    EXPECT_EQ(EnabledCount(terminalButtons), 0);
    EXPECT_TRUE(m.ToolButton12->isEnabled());

    // A child that is neither a terminal nor a parameter window.
    QMdiSubWindow *other = form.MdiArea()->addSubWindow(new QWidget);
    other->show();
    form.MdiArea()->setActiveSubWindow(other);
    form.Menus().UpdateMenuItems();
    EXPECT_FALSE(m.ToolButton12->isEnabled());
    EXPECT_EQ(EnabledCount(terminalButtons), 0);
}

// The settings point at the server in the mode DULANSTART, with a stand-in server program beside
// the client that notes each start and its working folder.
class LanStartTest : public MenuRulesTest
{
protected:
    void SetUp() override
    {
        MenuRulesTest::SetUp();
        // The server's single-instance lock of this test alone, whatever else runs on the machine.
        m_runtimeDir = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        writeSettings({{"HOST", "127.0.0.1"}, {"TCPIPPORT", QString::number(server.port()) + ";DULANSTART"}});
        QFile program(dir.filePath("DULANIP"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\npwd >> starts\n");
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    }
    QStringList starts() const
    {
        QFile f(dir.filePath("starts"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir);
        MenuRulesTest::TearDown();
    }

    SimLanServer server;
    QByteArray m_runtimeDir;
};

TEST_F(LanStartTest, ServerIsStartedBesideTheClientBeforeEachAttempt)
{
    TMainForm form({});
    EXPECT_EQ(form.Host().mode, ModeLanStart);
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));
    EXPECT_EQ(clockScope.fake.paused, 1000 + 2000);   // the start-up pause, then the server's

    form.Menu().Hosts->trigger();   // a single host: reconnect to it
    ASSERT_TRUE(WaitFor([&] { return server.connections == 2 && form.Connected; }));
    EXPECT_EQ(clockScope.fake.paused, 1000 + 2 * 2000);
    ASSERT_TRUE(WaitFor([&] { return starts().size() == 2; }));
    const QString folder = QDir(dir.path()).canonicalPath();
    EXPECT_EQ(starts(), QStringList({folder, folder}));
}

TEST_F(LanStartTest, ARunningServerIsNotStartedAgain)
{
    InstanceLock running(LanServerName);   // as a server that runs holds it
    ASSERT_TRUE(running.tryLock());
    TMainForm form({});
    ASSERT_TRUE(WaitFor([&] { return form.Connected; }));
    EXPECT_EQ(clockScope.fake.paused, 1000);   // the start-up pause only
    EXPECT_TRUE(starts().isEmpty());
}

TEST_F(LanStartTest, NoAttemptAfterTheWindowHasClosed)
{
    TMainForm form({});   // its first connection attempt is posted
    form.close();
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(server.connections, 0);
    EXPECT_TRUE(starts().isEmpty());
}

} // namespace
