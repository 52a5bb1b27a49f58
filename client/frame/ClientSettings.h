#pragma once
// Reading the client's command line and the PROGRAMM section of its settings file.

#include "SysFkts.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>

class IniFile;

inline const QString ProgramSection = QStringLiteral("PROGRAMM");
constexpr int DefaultPort = 1700;

// What runs after the first connection.
enum StartupActions : int { saNone = 0, saDesktop = 1, saScript = 10, saScriptStep = 100 };

struct CommandLine
{
    QString settingsFileName;
    QString scriptFileName;
    int startupAction = saNone;
};

// A parameter containing ".INI" names the settings file in the settings folder (its own folder
// dropped); one containing ".TXT" that names an existing file is the transfer script. Case
// matters only for these tests: files are opened as spelled, the INI folder is matched without case.
CommandLine ParseCommandLine(const QStringList &arguments, const QString &settingsFolder, const QString &programName);

struct PortSetting
{
    int port = DefaultPort;
    int mode = 0;
};
// TCPIPPORT: "port" or "port;WUT" / "port;DULANSTART"; mode 0 with stored credentials becomes 10.
// A port that is not a number in 1..65535 gives 1700.
PortSetting ParsePortSetting(const QString &text, bool hasAuthUser);

// The four fields of POSI: top, left, width, height; 0 where a field is not a number.
std::array<int, 4> ParsePosition(const QString &text);

// The main window's bounds (top;left;width;height: the frame's corner and the inner size): the saved
// ones moved and shrunk into the available area of the screen they overlap most (a maximised window
// reaches a border's width beyond its screen), else two thirds of the first screen, centred on it.
QRect MainWindowBounds(const QString &savedPosition, const QList<QRect> &screens);

// The main timer's period (TIMER) and the reply timeout (OXATIMEOUT) in milliseconds: a number
// outside its range gives the default, as a period of 0 would spin and a negative one stop the timer.
struct TimingSettings
{
    static constexpr int DefaultTimer = 700, DefaultReplyTimeout = 20000;
    int timer = DefaultTimer;
    int replyTimeout = DefaultReplyTimeout;
};
TimingSettings ReadTimingSettings(const IniFile &settings);

// LANGUAGE outside 0..3 falls back to the system's language.
TLanguage LanguageSetting(int value);

// A new settings file: PROGRAMM HOST, OXATIMEOUT, LANGUAGE, TCPIPPORT, then HOSTS Local; false
// when the file could not be written.
bool WriteNewSettings(IniFile &settings, TLanguage language);
