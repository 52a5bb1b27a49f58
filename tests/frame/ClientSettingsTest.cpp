/*
 * Tests the parsing behind the client's settings: the command line, the port entry, saved window
 * positions on the present screens, timer ranges and a fresh settings file. Most tests are tables,
 * so a new case is one more row.
 */
#include "ClientSettings.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CommandLineTest : public ::testing::Test
{
protected:
    // Each test gets an INI subfolder holding PLANT.INI, and two text files that can serve as
    // scripts.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir("INI");
        iniFolder = dir.path() + "/INI/";
        touch(dir.path() + "/B.TXT");
        touch(dir.path() + "/c.txt");
        touch(iniFolder + "PLANT.INI");
    }
    static void touch(const QString &name)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    QString iniFolder;
};

TEST_F(CommandLineTest, SettingsFileAndScriptTable)
{
    const QString b = dir.path() + "/B.TXT";
    const QString c = dir.path() + "/c.txt";
    // No arguments keep OXAwin.INI. A script followed by an INI name gives action 11, and two
    // scripts give action 20 with the second one. A missing script is ignored. An INI path keeps
    // only its file name in the INI folder: a name matching an existing file in any case takes
    // that file's spelling, otherwise only the extension is upper-cased.
    const struct { QStringList args; QString ini; QString script; int action; } cases[] = {
        {{}, "OXAwin.INI", "", 0},
        {{b, "A.INI"}, "A.INI", b, 11},
        {{b, c}, "OXAwin.INI", c, 20},
        {{dir.path() + "/missing.txt"}, "OXAwin.INI", "", 0},
        {{"C:\\X\\PLANT.INI"}, "PLANT.INI", "", 1},
        {{"/x/plant.ini"}, "PLANT.INI", "", 1},
        {{"/x/new.ini"}, "new.INI", "", 1},
    };
    for (const auto &t : cases) {
        const CommandLine line = ParseCommandLine(t.args, iniFolder, "OXAwin");
        EXPECT_EQ(line.settingsFileName, iniFolder + t.ini) << t.args.join(' ').toStdString();
        EXPECT_EQ(line.scriptFileName, t.script) << t.args.join(' ').toStdString();
        EXPECT_EQ(line.startupAction, t.action) << t.args.join(' ').toStdString();
    }
}

TEST(ClientSettings, PortSettingTable)
{
    // Text that is no port from 1 to 65535 falls back to 1700. After the semicolon, WUT in either
    // case gives mode 1, unless a space comes before it, and DULANSTART gives mode 2. Otherwise an
    // auth user makes mode 10, with spaces round the number ignored.
    const struct { const char *text; bool authUser; int port; int mode; } cases[] = {
        {"1700", false, 1700, 0},         {"1701; wut", false, 1701, 0},
        {"abc;DULANSTART", false, 1700, 2}, {"1700;wut", false, 1700, 1},
        {"1702", true, 1702, 10},         {"1700;WUT", true, 1700, 1},
        {" 1703 ;x", true, 1703, 10},     {"abc", false, 1700, 0},
        // A port no socket can use is no port: never wrapped onto another one.
        {"70000", false, 1700, 0},        {"-1;WUT", false, 1700, 1},
        {"0", false, 1700, 0},            {"65535", false, 65535, 0},
    };
    for (const auto &c : cases) {
        const PortSetting s = ParsePortSetting(c.text, c.authUser);
        EXPECT_EQ(s.port, c.port) << c.text;
        EXPECT_EQ(s.mode, c.mode) << c.text;
    }
}

TEST(ClientSettings, PositionAndLanguage)
{
    EXPECT_EQ(ParsePosition("10;20;800;600"), (std::array<int, 4>{10, 20, 800, 600}));
    // Fields that are not numbers, and empty ones, read as 0 without shifting the others.
    EXPECT_EQ(ParsePosition("a;20;;x"), (std::array<int, 4>{0, 20, 0, 0}));
    EXPECT_EQ(LanguageSetting(2), laIta);
    EXPECT_EQ(LanguageSetting(3), laPor);
    // Codes beyond the table and negative ones fall back to DefaultLanguage.
    EXPECT_EQ(LanguageSetting(4), DefaultLanguage());
    EXPECT_EQ(LanguageSetting(-1), DefaultLanguage());
}

TEST(ClientSettings, MainWindowStaysOnAPresentScreen)
{
    const QList<QRect> screens{QRect(0, 30, 1920, 1050), QRect(1920, 0, 1280, 1024)};
    // Centred on the first work area: x = (1920-1280)/2 = 320, y = 30 + (1050-700)/2 = 205.
    const QRect centred(320, 205, 1280, 700);
    // Saved text is top;left;width;height, so each expected QRect takes the second field first.
    const struct { const char *saved; QRect expected; } cases[] = {
        {"", centred},                                      // first start
        {"100;50;900;600", QRect(50, 100, 900, 600)},       // on the first screen
        {"10;2000;800;500", QRect(2000, 10, 800, 500)},     // on the second screen
        {"0;0;640;480", QRect(0, 30, 640, 480)},            // reaching above the work area
        {"29;-1;1920;1050", QRect(0, 30, 1920, 1050)},      // maximised: a border's width off its screen
        {"100;50;2500;1200", QRect(0, 30, 1920, 1050)},     // larger than the screen
        {"100;1800;800;500", QRect(1920, 100, 800, 500)},   // mostly on the second screen
        {"100;4000;800;500", centred},                      // a screen no longer present
        {"100;50;0;600", centred},                          // no size
        {"100;50;2147483647;2147483647", centred},          // sizes past any rectangle
        {"-2147483648;-2147483648;2147483647;600", centred},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MainWindowBounds(c.saved, screens), c.expected) << c.saved;
    // With no screens at all, the result is 640 by 480 at the origin.
    EXPECT_EQ(MainWindowBounds("0;2147483647;2147483647;600", {}), QRect(0, 0, 640, 480));
}

TEST(ClientSettings, TimerAndReplyTimeoutStayInTheirRanges)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("OXAwin.INI"));
    // Timers of 5 and 60000 are kept, while 0, negatives, 60001 and non-numbers become 700. A
    // reply timeout of 99 or 3600001 falls back to 20000.
    const struct { const char *timer, *timeout; int expectedTimer, expectedTimeout; } cases[] = {
        {"5", "20000", 5, 20000},
        {"0", "0", 700, 20000},                   // a timer of 0 would spin
        {"-1", "-20000", 700, 20000},             // a negative one would stop
        {"60000", "3600000", 60000, 3600000},
        {"60001", "3600001", 700, 20000},
        {"x", "99", 700, 20000},
    };
    for (const auto &c : cases) {
        ini.WriteString("PROGRAMM", "TIMER", c.timer);
        ini.WriteString("PROGRAMM", "OXATIMEOUT", c.timeout);
        const TimingSettings timing = ReadTimingSettings(ini);
        EXPECT_EQ(timing.timer, c.expectedTimer) << c.timer;
        EXPECT_EQ(timing.replyTimeout, c.expectedTimeout) << c.timeout;
    }
    ini.DeleteKey("PROGRAMM", "TIMER");
    EXPECT_EQ(ReadTimingSettings(ini).timer, 700);
}

TEST(ClientSettings, NewSettingsFileHoldsExactlyTheDefaults)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("OXAwin.INI");
    IniFile ini(name);
    WriteNewSettings(ini, laIta);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting on CR LF or LF and dropping empty lines makes the check independent of line
    // endings and blank separators.
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    // LANGUAGE=2 is the code LanguageSetting maps to laIta.
    EXPECT_EQ(lines, QStringList({"[PROGRAMM]", "HOST=LocalHost", "OXATIMEOUT=20000", "LANGUAGE=2",
                                  "TCPIPPORT=1700;DULANSTART", "[HOSTS]", "Local=LocalHost;1700;DULANSTART"}));
}

} // namespace
