/*
 * Tests the layer that creates, numbers, saves and restores the MDI child windows of the station
 * client. ParseWindowRect and the section-name helpers are checked alone. The fixture registers
 * three window kinds whose factories build FakeWindow objects, which store geometry and station
 * through the shared section helpers. Desktop reports each queued command, log line, hint,
 * main-window restore and new window to fixture callbacks, and a fake clock sums its pauses, so
 * tests assert on those records. Save writes the FORMS list and one numbered section per window;
 * Load closes the open windows and recreates them from that list.
 */
#include "Desktop.h"

#include "ChildHost.h"
#include "Clock.h"
#include "IniFile.h"
#include "WindowRegistry.h"

#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Every stored rectangle is checked against this screen; one that does not fit falls back to a
// size derived from it.
const QSize Screen(1024, 768);

// Kinds as stored desktops number them; the windows of this layer's tests are stand-ins.
constexpr WindowKind wkTerm{1, "Term"}, wkTrans{7, "Trans"}, wkAllg{12, "Allg"}, wkKanal{14, "Kanal"};
// wkZolt is never registered itself; the fixture registers wkAllg as replacing it, so stored forms
// of this kind load as wkAllg windows.
constexpr WindowKind wkZolt{5, "Zolt"};

TEST(ParseWindowRect, KeepsWindowsOnTheScreen)
{
    // Texts are top;left;width;height, so "10;20;800;600" gives x 20, y 10. A corner off the
    // screen or a zero size gives the half screen 512x384 at the origin; unreadable texts give
    // 400x300 at 100,100; a missing or overflowing field takes its default alone; width and height
    // are cut to 1023 and 767, whatever the top.
    const std::tuple<const char *, QRect> cases[] = {
        {"10;20;800;600", QRect(20, 10, 800, 600)},
        {"10;2000;300;200", QRect(0, 0, 512, 384)},     // corner right of the screen
        {"-1;20;300;200", QRect(0, 0, 512, 384)},       // corner above it
        {"0;1024;300;200", QRect(0, 0, 512, 384)},      // the screen's edge is outside
        {"10;20;0;200", QRect(0, 0, 512, 384)},         // empty
        {"0;0;2000;300", QRect(0, 0, 1023, 300)},
        {"5;6;300;768", QRect(6, 5, 300, 767)},
        {"", QRect(100, 100, 400, 300)},
        {"a;b;c;d", QRect(100, 100, 400, 300)},
        {"10;20", QRect(20, 10, 400, 300)},
        {"99999999999;20;30;40", QRect(20, 100, 30, 40)},
        {"700;20;300;2147483647", QRect(20, 700, 300, 767)}};
    for (const auto &[text, rect] : cases)
        EXPECT_EQ(ParseWindowRect(Screen, text), rect) << text;
}

TEST(ParseWindowRect, ReturnsTheRest)
{
    QString rest;
    // Fields after the fourth come back unparsed, without the semicolon that separated them.
    ParseWindowRect(Screen, "1;2;3;4;TAB;7", &rest);
    EXPECT_EQ(rest, "TAB;7");
    ParseWindowRect(Screen, "1;2;3;4", &rest);
    EXPECT_EQ(rest, "");
}

TEST(WindowSections, NamesAndFirstCommands)
{
    EXPECT_EQ(SectionName(wkKanal, 3), "Kanal3");
    EXPECT_EQ(SectionName(wkTerm, 12), "Term12");
    // The terminal command is the station text with its blank made a second colon, so station 2
    // ("A1: ") gives "A1::"; station 0 gives three blanks, what an opened terminal sends.
    EXPECT_EQ(TerminalFirstCommand(2), "A1::");
    EXPECT_EQ(TerminalFirstCommand(11), "B::");
    EXPECT_EQ(TerminalFirstCommand(0), "   ");
}

// A child window that keeps the common keys, as every window of the kind table does.
class FakeWindow : public QMdiSubWindow, public DesktopWindow
{
public:
    FakeWindow(WindowKind kind, IniFile &settings) : m_kind(kind), m_settings(settings)
    {
        // A window that accepts a close is deleted afterwards instead of staying hidden in the
        // area.
        setAttribute(Qt::WA_DeleteOnClose);
    }
    WindowKind Kind() const override { return m_kind; }
    void SaveState(int number) const override
    {
        // Saving goes through the helper pair that RestoreState reads, so a save then a load gives
        // each window its own POSI and STATION back.
        SaveWindowSection(m_settings, m_kind, number, this, station);
    }
    void RestoreState(int number) override
    {
        // Records the number the desktop chose, so tests can tell which section was read.
        restoredNumber = number;
        // The helper sets the geometry, clamped to Screen, and returns the station read from the
        // section.
        station = RestoreWindowSection(m_settings, m_kind, number, this, Screen);
    }

    uint8_t station = 0;
    int restoredNumber = 0;
    // When set, the close event is ignored, which Load treats as a refusal.
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuseClose)
            event->ignore();
        else
            QMdiSubWindow::closeEvent(event);
    }

private:
    WindowKind m_kind;
    IniFile &m_settings;
};

// Like the help-text window: closing it only minimises it.
class MinimisingWindow : public QMdiSubWindow
{
protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        showMinimized();
    }
};

// One queued command: key is the window's registry id; flag is 1 for a terminal's first command
// and 0 for whoami in these tests.
struct Queued
{
    int32_t key;
    QString text;
    int flag;
};

// The host the factories get; the windows here need none of its operations.
class NoHost : public ChildHost
{
public:
    void QueueChildCommand(int32_t, const QString &, uint8_t) override {}
    void QueueOneWayCommand(const QString &) override {}
    void QueuePeriodicCommand(int32_t, const QString &, int32_t) override {}
    void CancelPeriodicCommand(int32_t) override {}
    void RequestHelpText(const QString &) override {}
    void LogChildEvent(const QString &, const QString &) override {}
    // Reads return the default and Settings is null, so the factories here cannot depend on the
    // host's settings.
    QString IniReadString(const QString &, const QString &, const QString &def) const override { return def; }
    void IniWriteString(const QString &, const QString &, const QString &) override {}
    void IniEraseSection(const QString &) override {}
    IniFile *Settings() const override { return nullptr; }
    void AbortTransfer() override {}
};

class DesktopTest : public testing::Test
{
protected:
    // The callbacks come in the order queue, log, hint, main-window restore and window created;
    // each appends to or counts in a member the tests read.
    DesktopTest()
        : settings(dir.filePath("OXAwin.INI")),
          desktop(&mainWindow, area, settings, host,
                  {[this](int32_t key, const QString &text, int flag) {
                       queued.push_back({key, text, flag});
                   },
                   [this](const QString &text) { log << text; },
                   [this](const QString &text) { hints << text; },
                   [this] { ++mainRestored; },
                   [this](QMdiSubWindow *w) { created.push_back(w); }})
    {
        // The desktop's pauses add their lengths to clock.paused instead of waiting; the
        // destructor unsets the clock.
        setProgramClock(&clock);
        mainWindow.resize(1000, 700);
        area->resize(1000, 700);
        // Shown so that child windows become visible, which Windows() requires.
        mainWindow.show();
        const std::pair<WindowKind, const char *> kinds[] = {{wkTerm, "TERMINAL"}, {wkAllg, "GENERAL"}, {wkKanal, "CHANNEL"}};
        for (const auto &row : kinds) {
            const WindowKind kind = row.first;
            // Terminals start with their address, the other kinds with whoami; each factory checks
            // it gets the fixture's host.
            desktop.Register({.kind = kind,
                              .replaces = kind == wkAllg ? std::optional(wkZolt) : std::nullopt,
                              .logName = row.second,
                              .create =
                                  [this, kind](ChildHost &h) {
                                      EXPECT_EQ(&h, &host);
                                      return new FakeWindow(kind, settings);
                                  },
                              .first = kind == wkTerm ? FirstCommand::TerminalAddress : FirstCommand::WhoAmI});
        }
    }
    ~DesktopTest() override { setProgramClock(nullptr); }

    FakeWindow *Create(int kind, const QRect &bounds, uint8_t station)
    {
        // The cast holds because every registered factory builds a FakeWindow; geometry and
        // station are then set over whatever RestoreState loaded.
        auto *w = static_cast<FakeWindow *>(desktop.CreateWindow(kind));
        w->setGeometry(bounds);
        w->station = station;
        return w;
    }
    std::vector<FakeWindow *> Windows() const
    {
        std::vector<FakeWindow *> result;
        // StackingOrder lists the bottom window first and the active one last; closed windows drop
        // out by the visibility check.
        for (QMdiSubWindow *w : area->subWindowList(QMdiArea::StackingOrder))
            if (auto *fake = dynamic_cast<FakeWindow *>(w); fake && fake->isVisible())
                result.push_back(fake);
        return result;
    }
    QString Read(const QString &section, const QString &key) const
    {
        return settings.ReadString(section, key, "<none>");
    }

    QTemporaryDir dir;
    FakeClock clock;
    IniFile settings;
    NoHost host;
    QWidget mainWindow;
    // Must be declared before desktop, which receives it, as dir precedes settings and settings
    // precedes desktop.
    QMdiArea *area = new QMdiArea(&mainWindow);
    Desktop desktop;
    std::vector<Queued> queued;
    QStringList log;
    QStringList hints;
    int mainRestored = 0;
    std::vector<QMdiSubWindow *> created;
};

TEST_F(DesktopTest, CreatorNumbersRestoresAndIdentifies)
{
    settings.WriteString("Kanal2", "POSI", "10;20;300;200");
    settings.WriteString("Kanal2", "STATION", "B: ");
    settings.WriteString("Term1", "POSI", "1;2;300;200");
    settings.WriteString("Term1", "STATION", "A1: ");

    // The first channel finds no Kanal1 section; it is maximised to check that the next creation
    // un-maximises it.
    desktop.CreateWindow(wkKanal)->showMaximized();
    auto *second = static_cast<FakeWindow *>(desktop.CreateWindow(wkKanal));
    auto *terminal = static_cast<FakeWindow *>(desktop.CreateWindow(wkTerm));

    EXPECT_FALSE(Windows().at(0)->isMaximized());   // the creator un-maximises the others
    EXPECT_EQ(second->restoredNumber, 2);
    EXPECT_EQ(second->geometry(), QRect(20, 10, 300, 200));
    // The second channel reads Kanal2, whose "B: " decodes to station 11.
    EXPECT_EQ(second->station, 11);
    EXPECT_EQ(terminal->restoredNumber, 1);
    EXPECT_EQ(created.size(), 3u);
    EXPECT_EQ(created.at(2), terminal);

    const int32_t termId = WindowRegistry::instance().idOf(terminal);
    // One command per window; index 0 is the first channel's whoami.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued.at(1).key, WindowRegistry::instance().idOf(second));
    EXPECT_EQ(queued.at(1).text, "whoami");
    EXPECT_EQ(queued.at(1).flag, 0);
    EXPECT_EQ(queued.at(2).key, termId);
    EXPECT_EQ(queued.at(2).text, "A1::");
    EXPECT_EQ(queued.at(2).flag, 1);
    // The log line gives the kind's log name and the registry id in upper-case hex.
    EXPECT_EQ(log.last(), QString("CREATE TERMINAL: %1").arg(termId, 0, 16).toUpper());
    // Each creation adds a pause of 200, three windows making 600.
    EXPECT_EQ(clock.paused, 3 * 200);
}

TEST_F(DesktopTest, WindowWithoutPosiFallsBackToTheBarePrefix)
{
    settings.WriteString("Kanal", "POSI", "30;40;500;400");
    settings.WriteString("Kanal", "STATION", "A1: ");
    settings.WriteString("Kanal1", "STATION", "C: ");   // no POSI: the whole section is not used
    auto *w = static_cast<FakeWindow *>(desktop.CreateWindow(wkKanal));
    EXPECT_EQ(w->geometry(), QRect(40, 30, 500, 400));
    // "A1: " from the bare Kanal section decodes to station 2.
    EXPECT_EQ(w->station, 2);
}

TEST_F(DesktopTest, KindsWithoutWindowsCreateNothing)
{
    // wkTrans is not registered by this fixture, wkZolt only as replaced, and the other numbers
    // match no kind; none reaches a factory, the queue or the log.
    for (int kind : {int(wkDummy), int(wkTrans), int(wkZolt), -1, 16, 99})
        EXPECT_EQ(desktop.CreateWindow(kind), nullptr) << kind;
    EXPECT_TRUE(queued.empty());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(DesktopTest, SaveWritesFormsSectionsAndConnection)
{
    // The three 14 entries name Kanal1 to Kanal3, which Save erases before writing; Kanal4 lies
    // outside that list.
    settings.WriteString("PROGRAMM", "FORMS", "14;14;14;99;x");
    for (const char *old : {"Kanal1", "Kanal2", "Kanal3"})
        settings.WriteString(old, "POSI", "1;1;1;1");
    settings.WriteString("Kanal4", "POSI", "1;1;1;1");   // not listed: stays

    Create(wkTerm, QRect(1, 2, 300, 200), 0);
    Create(wkKanal, QRect(3, 4, 310, 210), 2);
    Create(wkKanal, QRect(5, 6, 320, 220), 11);
    // Activating raises the first channel, giving bottom to top: terminal, second channel, first
    // channel.
    area->setActiveSubWindow(Windows().at(1));   // the first channel window on top

    // With an empty address the host name is stored; mode 2 appends DULANSTART, 1 WUT and 0
    // nothing, as the writes below show.
    desktop.Save({true, "", "plant-pc", 1701, 2});

    // Kind numbers bottom to top: terminal 1, then two channels 14.
    EXPECT_EQ(Read("PROGRAMM", "FORMS"), "1;14;14");
    EXPECT_EQ(Read("Term1", "POSI"), "2;1;300;200");
    // Station 0 is stored as an empty text, others without their trailing blank, as "B:".
    EXPECT_EQ(Read("Term1", "STATION"), "");
    EXPECT_EQ(Read("Kanal1", "POSI"), "6;5;320;220");   // bottom first
    EXPECT_EQ(Read("Kanal1", "STATION"), "B:");
    EXPECT_EQ(Read("Kanal2", "POSI"), "4;3;310;210");
    EXPECT_EQ(Read("Kanal2", "STATION"), "A1:");
    // Kanal3 was in the old FORMS but has no window now, so it is gone.
    EXPECT_FALSE(settings.SectionExists("Kanal3"));
    EXPECT_TRUE(settings.SectionExists("Kanal4"));
    EXPECT_EQ(Read("PROGRAMM", "HOST"), "plant-pc");
    EXPECT_EQ(Read("PROGRAMM", "TCPIPPORT"), "1701;DULANSTART");
    EXPECT_EQ(Read("PROGRAMM", "WINDOW"), "0");
    // The main window's POSI uses the same top;left;width;height order as the children.
    EXPECT_EQ(Read("PROGRAMM", "POSI"),
              QString("%1;%2;1000;700").arg(mainWindow.pos().y()).arg(mainWindow.pos().x()));
    ASSERT_EQ(hints.size(), 1);
    // The one hint after a save names the settings file.
    EXPECT_TRUE(hints.at(0).contains(settings.FileName())) << hints.at(0).toStdString();

    desktop.Save({true, "10.0.0.5", "plant-pc", 1700, 1});
    EXPECT_EQ(Read("PROGRAMM", "HOST"), "10.0.0.5");
    EXPECT_EQ(Read("PROGRAMM", "TCPIPPORT"), "1700;WUT");
    desktop.Save({true, "10.0.0.5", "", 1700, 0});
    EXPECT_EQ(Read("PROGRAMM", "TCPIPPORT"), "1700");
    // No connection leaves HOST and TCPIPPORT as the last save wrote them.
    desktop.Save({});   // without a connection the host stays
    EXPECT_EQ(Read("PROGRAMM", "HOST"), "10.0.0.5");
    EXPECT_EQ(Read("PROGRAMM", "TCPIPPORT"), "1700");
}

TEST_F(DesktopTest, SaveThatCannotWriteTheSettingsFileFails)
{
    Create(wkKanal, QRect(3, 4, 310, 210), 2);
    // A directory under the settings name makes writing fail; Save throws and shows no hint.
    ASSERT_TRUE(QDir(dir.path()).mkdir("OXAwin.INI"));   // no file can take its place
    EXPECT_THROW(desktop.Save({}), std::runtime_error);
    EXPECT_TRUE(hints.isEmpty());
}

TEST_F(DesktopTest, SaveWithoutNumberedWindowsWritesNoForms)
{
    settings.WriteString("PROGRAMM", "FORMS", "1");
    // Not a DesktopWindow, so it gets no number and no section.
    area->addSubWindow(new QMdiSubWindow)->show();   // like the help-text window
    desktop.Save({});
    // With no numbered window the FORMS key is removed, not written empty.
    EXPECT_EQ(Read("PROGRAMM", "FORMS"), "<none>");
    EXPECT_FALSE(settings.SectionExists("Term1"));
}

TEST_F(DesktopTest, LoadRestoresOrderNumbersAndStations)
{
    Create(wkTerm, QRect(1, 2, 300, 200), 2);
    Create(wkKanal, QRect(3, 4, 310, 210), 11);
    Create(wkKanal, QRect(5, 6, 320, 220), 0);
    // The load recreates what was just saved; queue and clock are reset so only the load's effects
    // count.
    desktop.Save({});
    queued.clear();
    clock.paused = 0;

    ASSERT_TRUE(desktop.Load());

    const std::vector<FakeWindow *> windows = Windows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows.at(0)->Kind(), wkTerm);
    EXPECT_EQ(windows.at(0)->geometry(), QRect(1, 2, 300, 200));
    EXPECT_EQ(windows.at(1)->restoredNumber, 1);
    // The channel with station 11 lay below the other, so it gets number 1.
    EXPECT_EQ(windows.at(1)->station, 11);
    EXPECT_EQ(windows.at(2)->restoredNumber, 2);
    EXPECT_EQ(windows.at(2)->geometry(), QRect(5, 6, 320, 220));
    ASSERT_EQ(queued.size(), 3u);
    // The restored station 2 gives the terminal "A1::".
    EXPECT_EQ(queued.at(0).text, "A1::");
    EXPECT_EQ(queued.at(1).text, "whoami");
    EXPECT_EQ(mainRestored, 1);
    // One hint comes from the save above and one per restored window.
    EXPECT_EQ(hints.size(), 1 + 3);
    // The load pauses 500 once, and each window adds 200 for its creation and 100 more.
    EXPECT_EQ(clock.paused, 500 + 3 * (200 + 100));

    // Saving again numbers the same way.
    desktop.Save({});
    // Reloaded windows keep their stacking order, so saving again gives the same FORMS and
    // sections.
    EXPECT_EQ(Read("PROGRAMM", "FORMS"), "1;14;14");
    EXPECT_EQ(Read("Kanal2", "POSI"), "6;5;320;220");
}

TEST_F(DesktopTest, LoadOfOddFormsCreatesOnlyKnownKinds)
{
    // 5 loads as wkAllg through the replacement, 12 is wkAllg itself, 99 and -1 match no kind and
    // x is no number.
    settings.WriteString("PROGRAMM", "FORMS", "5;12;99;x;-1");
    ASSERT_TRUE(desktop.Load());
    const std::vector<FakeWindow *> windows = Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows.at(0)->Kind(), wkAllg);
    EXPECT_EQ(windows.at(1)->restoredNumber, 2);
    EXPECT_EQ(hints.size(), 3);   // 5, 12 and the field that is no number

    EXPECT_NO_THROW(desktop.Save({}));
    // The replaced window is saved under its new kind, 12.
    EXPECT_EQ(Read("PROGRAMM", "FORMS"), "12;12");
}

TEST_F(DesktopTest, WindowRefusingToCloseStopsTheLoad)
{
    settings.WriteString("PROGRAMM", "FORMS", "14");
    area->addSubWindow(new MinimisingWindow)->show();   // no reason to stop
    Create(wkKanal, QRect(3, 4, 310, 210), 0)->refuseClose = true;
    queued.clear();

    // The channel ignores its close, so Load returns false before creating anything, queuing a
    // command or restoring the main window.
    EXPECT_FALSE(desktop.Load());
    EXPECT_TRUE(queued.empty());
    EXPECT_EQ(mainRestored, 0);
    // Only the refusing channel is still a visible FakeWindow.
    EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(DesktopTest, WindowWithItsOwnFirstStepClosesWhenTheStepFails)
{
    bool cancel = true;
    FakeWindow *made = nullptr;
    int restoredBeforeStep = -1;
    // An OwnStep kind sends no identifying command; its firstStep decides whether the new window
    // stays.
    desktop.Register({.kind = wkTrans,
                      .logName = "TRANSFER",
                      .create = [&](ChildHost &) { return made = new FakeWindow(wkTrans, settings); },
                      .first = FirstCommand::OwnStep,
                      .firstStep =
                          [&](QMdiSubWindow *w) {
                              EXPECT_EQ(w, made);
                              restoredBeforeStep = made->restoredNumber;
                              return !cancel;
                          }});
    EXPECT_EQ(desktop.CreateWindow(wkTrans), nullptr);
    // The step runs after RestoreState, seeing number 1; returning false closes the window,
    // CreateWindow returns null and nothing is logged.
    EXPECT_EQ(restoredBeforeStep, 1);
    EXPECT_TRUE(made->isHidden());   // closed again
    EXPECT_TRUE(log.isEmpty());

    cancel = false;
    ASSERT_NE(desktop.CreateWindow(wkTrans), nullptr);
    // The next window of the kind gets number 2.
    EXPECT_EQ(restoredBeforeStep, 2);
    EXPECT_TRUE(log.last().startsWith("CREATE TRANSFER: "));
    EXPECT_TRUE(queued.empty());   // no identification
}

TEST_F(DesktopTest, OpenedTerminalSendsThreeBlanks)
{
    auto *terminal = new FakeWindow(wkTerm, settings);
    // The terminal was made outside CreateWindow: it is shown and logged, RestoreState is never
    // called and the first command is three blanks with the terminal flag.
    desktop.ShowOpenedTerminal(terminal);
    EXPECT_TRUE(terminal->isVisible());
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.at(0).key, WindowRegistry::instance().idOf(terminal));
    EXPECT_EQ(queued.at(0).text, "   ");
    EXPECT_EQ(queued.at(0).flag, 1);
    EXPECT_EQ(terminal->restoredNumber, 0);
    EXPECT_TRUE(log.last().startsWith("CREATE TERMINAL: "));
}

} // namespace
