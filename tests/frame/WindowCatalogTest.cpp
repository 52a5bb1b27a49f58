// The main window creates its child windows from a catalog: its rows make the window items of the
// menus and the tool bar, those of kinds without a window stay disabled, catalog windows come
// back with the desktop, and what a window asks of its host reaches the session and the settings.

#include "MainFormFixture.h"
#include "TestWindows.h"

#include "AllgHilfe.h"
#include "ClientTexts.h"
#include "Terminal.h"
#include "FullDisk.h"

#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>
#include <stdexcept>

namespace {

using M = MainMenuItems;

// An item as the operator meets it: caption text number and help context; a separator is {0, 0}.
using Shown = std::pair<int, int>;

QList<Shown> ShownItems(const QList<QAction *> &actions, int count)
{
    QList<Shown> shown;
    for (QAction *a : actions.first(std::min<qsizetype>(count, actions.size()))) {
        int text = 0;
        for (int id = 1; !a->isSeparator() && text == 0 && id < 100; ++id)
            if (CaptionText(id) == a->text())
                text = id;
        shown.push_back({text, a->property(HelpContextProperty).toInt()});
    }
    return shown;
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

TEST_F(WindowCatalogTest, TheRowsMakeTheWindowItemsAndButtons)
{
    TMainForm form({}, TestCatalog(AllKindsOf(WindowCatalog())));
    const M &m = form.Menu();
    // Each menu holds the items of its rows in the catalog's order, with the caption and help
    // context of the row and a separator where the row asks for one; the terminal menu ends with
    // the main window's own open item.
    std::map<WindowMenu, QList<Shown>> rowItems;
    for (const WindowKindEntry &row : WindowCatalog()) {
        if (row.separatorBefore)
            rowItems[row.menu].push_back({0, 0});
        rowItems[row.menu].push_back({row.text, row.helpContext});
    }
    rowItems[WindowMenu::Terminal].push_back({9, 220});
    EXPECT_EQ(ShownItems(m.Terminal1->menu()->actions(), 99), rowItems[WindowMenu::Terminal]);
    EXPECT_EQ(ShownItems(m.Konfigurieren->menu()->actions(), 99), rowItems[WindowMenu::Configure]);
    EXPECT_EQ(ShownItems(m.Anzeige->menu()->actions(), 99), rowItems[WindowMenu::Display]);
    EXPECT_EQ(rowItems.size(), 3u);   // no row without a menu
    // The tool bar: new terminal, open terminal, panel, general parameters, then the terminal's
    // commands; a window button has the hint and picture of its menu item.
    const QList<QAction *> bar = form.findChild<QToolBar *>()->actions();
    ASSERT_GE(bar.size(), 5);
    EXPECT_EQ(bar.first(4), QList<QAction *>({m.NewWindowButton.at(wkTerm), m.ToolButton2, m.NewWindowButton.at(wkPanel),
                                              m.NewWindowButton.at(wkAllg)}));
    EXPECT_TRUE(bar.at(4)->isSeparator());
    for (const int kind : {wkTerm, wkPanel, wkAllg}) {
        EXPECT_EQ(m.NewWindowButton.at(kind)->toolTip(), m.NewWindow.at(kind)->toolTip());
        EXPECT_EQ(m.NewWindowButton.at(kind)->icon().cacheKey(), m.NewWindow.at(kind)->icon().cacheKey());
    }

    // Each row's creator and the help-mode button of the parameter windows.
    for (const WindowKindEntry &row : WindowCatalog()) {
        SCOPED_TRACE(row.logName);
        ASSERT_NE(m.NewWindow.at(row.kind), nullptr);
        form.EnableCommands(true);
        m.NewWindow.at(row.kind)->trigger();
        auto *window = dynamic_cast<TestWindow *>(form.MdiArea()->currentSubWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->Kind(), row.kind);
        form.Menus().UpdateMenuItems();
        const std::set<int> parameterKinds = {wkAllg, wkKanal, wkRelais, wkZaehl, wkZeit, wkVirtu, wkPass};
        EXPECT_EQ(m.ToolButton12->isEnabled(), parameterKinds.contains(row.kind));
        qDeleteAll(form.MdiArea()->subWindowList());
    }
}

// Stored desktops name their windows by these numbers and section prefixes: every kind keeps
// them, and a new kind takes a number and a prefix of its own.
TEST(WindowCatalog, KindsKeepTheirStoredNumbersAndPrefixes)
{
    const std::map<int, std::string> stored = {
        {1, "Term"},   {2, "Opti"},   {3, "Pass"},   {4, "Relais"}, {6, "Schreib"}, {7, "Trans"}, {8, "Virtu"},
        {9, "Werte"},  {10, "Zaehl"}, {11, "Zeit"},  {12, "Allg"},  {13, "Panel"},  {14, "Kanal"}, {15, "Lan"}};
    std::map<int, std::string> numbers;
    std::set<std::string> prefixes;
    for (const WindowKindEntry &row : WindowCatalog()) {
        SCOPED_TRACE(row.logName);
        EXPECT_GT(row.kind.number, 0);
        EXPECT_TRUE(numbers.emplace(row.kind.number, row.kind.prefix).second);
        EXPECT_TRUE(prefixes.insert(row.kind.prefix).second);
        if (stored.contains(row.kind.number)) {
            EXPECT_EQ(row.kind.prefix, stored.at(row.kind.number));
        }
    }
    for (const auto &[number, prefix] : stored)
        EXPECT_TRUE(numbers.contains(number)) << prefix;
    // The former kind 5 ("Zolt") opens as a general window.
    const auto zolt = std::find_if(WindowCatalog().begin(), WindowCatalog().end(),
                                   [](const WindowKindEntry &row) { return row.replaces && row.replaces->number == 5; });
    ASSERT_NE(zolt, WindowCatalog().end());
    EXPECT_EQ(zolt->kind.number, 12);
    EXPECT_STREQ(zolt->replaces->prefix, "Zolt");
    EXPECT_FALSE(prefixes.contains("Zolt"));
    EXPECT_FALSE(numbers.contains(5));
}

TEST_F(WindowCatalogTest, ItemsOfKindsWithoutAWindowStayDisabled)
{
    Start(TestCatalog({wkKanal, wkPanel}));
    const M &m = form->Menu();
    for (int round = 0; round < 2; ++round) {   // also after the texts of a language switch
        for (const WindowKindEntry &row : WindowCatalog()) {
            const bool built = row.kind == wkKanal || row.kind == wkPanel;
            for (QAction *item : {m.NewWindow.at(row.kind), m.NewWindowButton.at(row.kind)}) {
                if (item) {
                    EXPECT_EQ(item->isEnabled(), built) << row.logName;
                }
            }
        }
        m.Languages.at(laEng)->trigger();
    }
    m.Languages.at(laGer)->trigger();
    EXPECT_TRUE(m.TerminalOpen->isEnabled());   // the main window's own command

    m.NewWindow.at(wkKanal)->trigger();
    m.NewWindowButton.at(wkPanel)->trigger();
    m.NewWindowButton.at(wkTerm)->trigger();   // disabled: nothing
    const std::vector<QMdiSubWindow *> children = Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(dynamic_cast<TestWindow *>(children.at(0))->Kind(), wkKanal);
    EXPECT_EQ(dynamic_cast<TestWindow *>(children.at(1))->Kind(), wkPanel);
    EXPECT_TRUE(WaitFor([this] { return server.requests == QStringList({"whoami", "whoami"}); }));

    form->EnableCommands(false);
    form->EnableCommands(true);
    EXPECT_FALSE(m.NewWindow.at(wkTerm)->isEnabled());
    EXPECT_TRUE(m.NewWindow.at(wkKanal)->isEnabled());
}

TEST_F(WindowCatalogTest, CatalogWindowComesBackWithTheDesktop)
{
    Start(TestCatalog({wkKanal}));
    form->Menu().NewWindow.at(wkKanal)->trigger();
    form->Menu().NewWindow.at(wkKanal)->trigger();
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

// A desktop stored by an older version: its former kind opens as a general window, and each
// window reads its own section.
TEST_F(WindowCatalogTest, AStoredDesktopOpensItsWindows)
{
    IniFile stored(iniName);
    stored.WriteString("PROGRAMM", "FORMS", "5;14");
    stored.WriteString("Kanal1", "NOTE", "channels");
    Start(TestCatalog({wkAllg, wkKanal}));
    form->Oberflcheladen1Click();
    const std::vector<QMdiSubWindow *> children = Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(dynamic_cast<TestWindow *>(children.at(0))->Kind(), wkAllg);
    auto *channels = dynamic_cast<TestWindow *>(children.at(1));
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->Kind(), wkKanal);
    EXPECT_EQ(channels->Note, "channels");
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With room for the file less its window sections, a save that erased those first left them, or
// the list of windows, missing: the next start opened none.
TEST_F(WindowCatalogTest, ADesktopSaveThatFailsLeavesTheOldDesktopWhole)
{
    Start(TestCatalog({wkKanal}));
    form->Menu().NewWindow.at(wkKanal)->trigger();
    form->Menu().NewWindow.at(wkKanal)->trigger();
    ASSERT_TRUE(WaitFor([this] { return server.requests.size() == 2; }));
    form->Oberflchespeichen1Click();
    const QByteArray saved = FileBytes(iniName);
    ASSERT_EQ(IniFile(iniName).ReadString("PROGRAMM", "FORMS", ""), "14;14");
    {
        FullDisk full(saved.size() - 1);
        EXPECT_THROW(form->Oberflchespeichen1Click(), std::runtime_error);
    }
    EXPECT_EQ(FileBytes(iniName), saved);
    EXPECT_EQ(form->Settings()->ReadString("PROGRAMM", "FORMS", ""), "14;14");
}

// Saved without a connection, the desktop keeps the host of the settings for the next start.
TEST_F(WindowCatalogTest, ADesktopSavedWithoutAConnectionKeepsTheHost)
{
    Start(TestCatalog({wkKanal}));
    const IniFile before(iniName);
    const QString host = before.ReadString("PROGRAMM", "HOST", "");
    const QString port = before.ReadString("PROGRAMM", "TCPIPPORT", "");
    ASSERT_FALSE(host.isEmpty());
    form->Menu().Disconnect->trigger();
    ASSERT_TRUE(WaitFor([this] { return !form->Connected; }));
    form->Oberflchespeichen1Click();
    const IniFile after(iniName);
    EXPECT_EQ(after.ReadString("PROGRAMM", "HOST", "<none>"), host);
    EXPECT_EQ(after.ReadString("PROGRAMM", "TCPIPPORT", "<none>"), port);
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
    form->Menu().NewWindow.at(wkKanal)->trigger();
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
    form->Menu().NewWindow.at(wkTerm)->trigger();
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
    form->Menu().NewWindow.at(wkZeit)->trigger();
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
    form->Menu().NewWindow.at(wkKanal)->trigger();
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
