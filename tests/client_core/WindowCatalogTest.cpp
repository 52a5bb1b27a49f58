// The main window creates its child windows from a catalog: the menu items and tool buttons of
// kinds without a window stay disabled, catalog windows come back with the desktop, and what a
// window asks of its host reaches the session and the settings.

#include "MainFormFixture.h"
#include "TestWindows.h"

#include "AllgHilfe.h"
#include "ClientTexts.h"
#include "Terminal.h"

#include <QMdiArea>

namespace {

using M = MainMenuItems;

// The window items of the menus and the tool bar, by kind.
struct KindItems
{
    int kind;
    QAction *M::*menuItem;
    QAction *M::*toolButton;
};
const KindItems WindowItems[] = {
    {wkTerm, &M::TerminalNew, &M::ToolButton1}, {wkOpti, &M::Optimierung, nullptr},
    {wkPass, &M::Login, nullptr},               {wkRelais, &M::Relais, nullptr},
    {wkSchreib, &M::Schreiber, nullptr},        {wkTrans, &M::Befehlstransfer, nullptr},
    {wkVirtu, &M::Virtuell, nullptr},           {wkWerte, &M::Archiv, nullptr},
    {wkZaehl, &M::Zaehler, nullptr},            {wkZeit, &M::DatumUhrzeit, nullptr},
    {wkAllg, &M::AllParameter, &M::ToolButton4}, {wkPanel, &M::Panel, &M::ToolButton3},
    {wkKanal, &M::Kanal, nullptr},              {wkLan, &M::LAN, nullptr},
};

TEST(WindowCatalog, HasOneRowPerWindowKindWithItsItemsAndFirstCommand)
{
    const std::vector<WindowKindEntry> &catalog = WindowCatalog();
    ASSERT_EQ(catalog.size(), std::size(WindowItems));
    for (const KindItems &expected : WindowItems) {
        SCOPED_TRACE(SectionPrefixTable.at(expected.kind));
        const auto row = std::find_if(catalog.begin(), catalog.end(),
                                      [&](const WindowKindEntry &e) { return e.kind == expected.kind; });
        ASSERT_NE(row, catalog.end());
        EXPECT_EQ(row->menuItem, expected.menuItem);
        EXPECT_EQ(row->toolButton, expected.toolButton);
        const FirstCommand first = expected.kind == wkTerm ? FirstCommand::TerminalAddress
            : expected.kind == wkTrans                     ? FirstCommand::OwnStep
                                                           : FirstCommand::WhoAmI;
        EXPECT_EQ(row->first, first);
    }
}

class WindowCatalogTest : public MainFormTest
{
protected:
    // Connected to the stand-in server, with the given catalog; a short timer tick sends the
    // queued commands sooner.
    void Start(const std::vector<WindowKindEntry> &catalog, std::vector<std::pair<QString, QString>> programm = {})
    {
        programm.push_back({"TIMER", "50"});
        useServer(server, std::move(programm));
        form = std::make_unique<TMainForm>(QStringList(), catalog);
        ASSERT_TRUE(WaitFor([this] { return form->Connected && server.peer; }));
    }
    void TearDown() override
    {
        form.reset();
        MainFormTest::TearDown();
    }
    // The open ones: closed windows go later.
    std::vector<QMdiSubWindow *> Children() const
    {
        std::vector<QMdiSubWindow *> open;
        for (QMdiSubWindow *w : form->MdiArea()->subWindowList(QMdiArea::StackingOrder))
            if (!w->isHidden())
                open.push_back(w);
        return open;
    }

    SimLanServer server;
    std::unique_ptr<TMainForm> form;
};

TEST_F(WindowCatalogTest, ItemsOfKindsWithoutAWindowStayDisabled)
{
    Start(TestCatalog({wkKanal, wkPanel}));
    const M &m = form->Menu();
    for (int round = 0; round < 2; ++round) {   // also after the texts of a language switch
        for (const KindItems &k : WindowItems) {
            const bool built = k.kind == wkKanal || k.kind == wkPanel;
            for (QAction *M::*item : {k.menuItem, k.toolButton}) {
                if (item) {
                    EXPECT_EQ((m.*item)->isEnabled(), built) << SectionPrefixTable.at(k.kind);
                }
            }
        }
        m.Languages.at(laEng)->trigger();
    }
    m.Languages.at(laGer)->trigger();
    EXPECT_TRUE(m.TerminalOpen->isEnabled());   // the main window's own command

    m.Kanal->trigger();
    m.ToolButton3->trigger();
    m.ToolButton1->trigger();   // disabled: nothing
    const std::vector<QMdiSubWindow *> children = Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(dynamic_cast<TestWindow *>(children.at(0))->Kind(), wkKanal);
    EXPECT_EQ(dynamic_cast<TestWindow *>(children.at(1))->Kind(), wkPanel);
    EXPECT_TRUE(WaitFor([this] { return server.requests == QStringList({"whoami", "whoami"}); }));

    form->EnableCommands(false);
    form->EnableCommands(true);
    EXPECT_FALSE(m.TerminalNew->isEnabled());
    EXPECT_TRUE(m.Kanal->isEnabled());
}

TEST_F(WindowCatalogTest, CatalogWindowComesBackWithTheDesktop)
{
    Start(TestCatalog({wkKanal}));
    form->Menu().Kanal->trigger();
    form->Menu().Kanal->trigger();
    std::vector<QMdiSubWindow *> children = Children();
    ASSERT_EQ(children.size(), 2u);
    auto *first = dynamic_cast<TestWindow *>(children.at(0));
    first->setGeometry(30, 40, 350, 250);
    first->Station = 11;
    first->Note = "first";
    dynamic_cast<TestWindow *>(children.at(1))->Note = "second";
    ASSERT_TRUE(WaitFor([this] { return server.requests.size() == 2; }));
    form->Oberflchespeichen1Click();
    EXPECT_EQ(IniFile(iniName).ReadString("PROGRAMM", "FORMS", ""), "14;14");
    EXPECT_EQ(IniFile(iniName).ReadString("Kanal1", "NOTE", ""), "first");
    server.requests.clear();

    form->Oberflcheladen1Click();
    children = Children();
    ASSERT_EQ(children.size(), 2u);
    auto *restored = dynamic_cast<TestWindow *>(children.at(0));
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored, first);
    EXPECT_EQ(restored->geometry(), QRect(30, 40, 350, 250));
    EXPECT_EQ(restored->Station, 11);
    EXPECT_EQ(restored->Note, "first");
    EXPECT_EQ(dynamic_cast<TestWindow *>(children.at(1))->Note, "second");
    EXPECT_TRUE(WaitFor([this] { return server.requests == QStringList({"whoami", "whoami"}); }));
}

// A desktop saved with the main window maximised comes back as a normal window of that size, also
// when a window manager afterwards gives the window its bounds from before the maximise; a child
// saved beyond the area comes back inside it.
TEST_F(WindowCatalogTest, TheDesktopComesBackWithTheMainWindowsSizeAndItsChildrenInView)
{
    Start(TestCatalog({wkKanal}));
    form->setGeometry(50, 60, 500, 400);
    form->show();
    form->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(WaitFor([this] { return form->size() != QSize(500, 400); }));
    const QRect maximised(form->pos(), form->size());
    form->Menu().Kanal->trigger();
    ASSERT_TRUE(WaitFor([this] { return server.requests.size() == 1; }));
    const QSize room = form->MdiArea()->viewport()->size();
    Children().at(0)->setGeometry(room.width() - 100, room.height() - 50, 300, 200);   // mostly beyond the area
    form->Oberflchespeichen1Click();
    EXPECT_EQ(IniFile(iniName).ReadString("PROGRAMM", "WINDOW", ""), "2");

    form->Oberflcheladen1Click();
    EXPECT_EQ(form->windowState(), Qt::WindowNoState);
    EXPECT_EQ(QRect(form->pos(), form->size()), maximised);
    const std::vector<QMdiSubWindow *> children = Children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(children.at(0)->geometry())) << children.at(0)->geometry().x();
    EXPECT_EQ(children.at(0)->size(), QSize(300, 200));

    form->setGeometry(50, 60, 500, 400);   // the window manager's bounds from before the maximise
    EXPECT_EQ(QRect(form->pos(), form->size()), maximised);
    form->resize(600, 450);                 // the operator's later resize stays
    EXPECT_EQ(form->size(), QSize(600, 450));
}

TEST_F(WindowCatalogTest, TheProgramsTerminalFromItsRow)
{
    IniFile(iniName).WriteString("Term1", "POSI", "10;10;300;200");
    IniFile(iniName).WriteString("Term1", "STATION", "B: ");
    Start(WindowCatalog());
    form->Menu().TerminalNew->trigger();
    ASSERT_EQ(Children().size(), 1u);
    auto *terminal = qobject_cast<TTermForm *>(Children().at(0));
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->TermStation, 11);
    EXPECT_TRUE(WaitFor([this] { return server.received == "\x02" "B::\r\x1a"; }));
    terminal->newTerminalRequested();   // the terminal's own New item goes through the main window
    EXPECT_EQ(Children().size(), 2u);
}

TEST_F(WindowCatalogTest, WhatAWindowAsksOfItsHostReachesTheSession)
{
    Start(TestCatalog({wkZeit}), {{"PROTOKOLL", "1"}});
    form->Menu().DatumUhrzeit->trigger();
    auto *window = dynamic_cast<TestWindow *>(Children().at(0));
    ASSERT_NE(window, nullptr);
    ChildHost &host = window->Host;
    EXPECT_EQ(&host, static_cast<ChildHost *>(form.get()));
    ASSERT_TRUE(WaitFor([this] { return server.requests == QStringList({"whoami"}); }));

    host.QueueChildCommand(window->Handle(), "A1: ver.", 0);
    host.QueueOneWayCommand("A1: time=1");
    EXPECT_TRUE(WaitFor([this] { return server.requests.size() == 3; }));
    EXPECT_EQ(server.requests.mid(1), QStringList({"A1: ver.", "A1: time=1"}));

    host.QueuePeriodicCommand(window->Handle(), "A1: Datum~//", 1000);
    ASSERT_EQ(form->Session().PeriodicList().Count(), 1);
    EXPECT_EQ(form->Session().PeriodicList().at(0).Key, window->Handle());
    window->close();   // its close cancels the periodic command
    EXPECT_EQ(form->Session().PeriodicList().Count(), 0);

    host.IniWriteString("Zeit1", "MODE", "2");
    EXPECT_EQ(IniFile(iniName).ReadString("Zeit1", "MODE", ""), "2");
    EXPECT_EQ(host.IniReadString("Zeit1", "MODE", ""), "2");
    host.IniEraseSection("Zeit1");
    EXPECT_FALSE(IniFile(iniName).SectionExists("Zeit1"));

    host.LogChildEvent("Zeit", "SET");
    EXPECT_TRUE(logText().contains("NEW: Zeit/SET"));
    host.RequestHelpText("A1: Datum");
    EXPECT_TRUE(WaitFor([this] { return server.requests.contains("? Datum"); }));
    EXPECT_EQ(host.Settings(), form->Settings());
}

TEST_F(WindowCatalogTest, ChildrenGoWhileTheirHostStillLives)
{
    Start(TestCatalog({wkKanal}), {{"PROTOKOLL", "1"}});
    form->Menu().Kanal->trigger();
    auto *window = dynamic_cast<TestWindow *>(Children().at(0));
    ASSERT_NE(window, nullptr);
    bool goneInArea = false;
    window->goneInArea = &goneInArea;
    form->QueuePeriodicCommand(window->Handle(), "A1: Datum~//", 1000);

    form->close();   // the window outlives the close, but not the main window's members
    form.reset();
    EXPECT_TRUE(goneInArea);
}

} // namespace
