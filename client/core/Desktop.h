#pragma once
// Child windows of the main window: their kinds, their sections in the settings file (POSI and
// STATION), the window creators with their instance counters, and the desktop: the set of open
// windows saved to and restored from the settings file.

#include "MainMenu.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class ChildHost;
class IniFile;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

enum WindowKind : int {
    wkDummy, wkTerm, wkOpti, wkPass, wkRelais, wkZolt, wkSchreib, wkTrans,
    wkVirtu, wkWerte, wkZaehl, wkZeit, wkAllg, wkPanel, wkKanal, wkLan,
};
constexpr int WindowKindCount = 16;

inline constexpr std::array<const char *, WindowKindCount> SectionPrefixTable = {
    "Dummy", "Term", "Opti", "Pass", "Relais", "Zolt", "Schreib", "Trans",
    "Virtu", "Werte", "Zaehl", "Zeit", "Allg", "Panel", "Kanal", "Lan"};

// Names in the log line "CREATE %s: %x"; empty for the kinds without a window.
inline constexpr std::array<const char *, WindowKindCount> CreateLogNames = {
    "", "TERMINAL", "OPTI", "PASSWORD", "RELAY", "", "RECORDER", "TRANSFER",
    "VIRTUAL", "ENERGY", "COUNTER", "TIME", "GENERAL", "PANEL", "CHANNEL", "LAN"};

// Set by the command-transfer window's first step while its open-table button runs; the window
// clears it when the operator cancels the file dialog there, and the step then returns false.
inline bool TransferCreating = false;

QString SectionName(int kind, int number);   // "Kanal3"

// The window bounds of a POSI text "top;left;width;height", kept on a screen of the given size;
// Rest gets what follows the four fields.
QRect ParseWindowRect(QSize screen, const QString &text, QString *rest = nullptr);
QSize AvailableScreenSize();

// The common keys of a window section. The save writes POSI and STATION to the numbered section;
// the restore reads the numbered section, or the bare prefix section when the numbered one has no
// POSI, applies the bounds to the window and returns STATION (0 when none).
void SaveWindowSection(IniFile &settings, int kind, int number, const QWidget *window,
                       uint8_t station);
uint8_t RestoreWindowSection(const IniFile &settings, int kind, int number, QWidget *window,
                             QSize screen = AvailableScreenSize());
// The section the restore reads, for a window's own keys.
QString WindowRestoreSection(const IniFile &settings, int kind, int number);

// The first command of a new terminal: its address with the final blank made ':' ("A1::"), or
// three blanks without a station.
QString TerminalFirstCommand(uint8_t station);

// What a new window sends first, after its restore.
enum class FirstCommand {
    WhoAmI,            // "whoami", flag 0: a station window starts with its identification
    TerminalAddress,   // TerminalFirstCommand of the station of its section, flag 1
    OwnStep,           // nothing: the entry's firstStep starts the window
};

// One kind of child window, as the main window creates it (the rows of the window catalog).
struct WindowKindEntry
{
    using Factory = std::function<QMdiSubWindow *(ChildHost &host)>;
    using FirstStep = std::function<bool(QMdiSubWindow *window)>;

    int kind = wkDummy;      // WindowKind: the section prefix, the log name and the FORMS value
    Factory create{};        // empty while the window is not built: its menu item and tool button stay off
    QAction *MainMenuItems::*menuItem = nullptr;
    QAction *MainMenuItems::*toolButton = nullptr;
    FirstCommand first = FirstCommand::WhoAmI;
    FirstStep firstStep{};   // with OwnStep: runs after the restore; false closes the window again
};

// A child window that the desktop saves and restores (every window of the kind table).
class DesktopWindow
{
public:
    virtual ~DesktopWindow() = default;
    virtual int Kind() const = 0;
    virtual void SaveState(int number) const = 0;   // writes the window's section
    virtual void RestoreState(int number) = 0;      // reads it (RestoreWindowSection and more)
};

// How the main window connects, for HOST and TCPIPPORT.
struct DesktopConnection
{
    bool connected = false;
    QString address;
    QString hostName;
    int port = 0;
    int mode = 0;   // 1 WUT, 2 DULANSTART
};

class Desktop
{
public:
    struct Hooks
    {
        std::function<void(int32_t key, const QString &text, int flag)> queueCommand;
        std::function<void(const QString &text)> log;
        std::function<void(const QString &text)> showHint;   // status panel 4
        std::function<void()> restoreMainWindow;
        std::function<void(QMdiSubWindow *)> created;        // a new window, before it is shown
    };

    // The factories get host; the catalog's entries replace the empty ones of their kinds.
    Desktop(QWidget *mainWindow, QMdiArea *area, IniFile &settings, ChildHost &host, Hooks hooks,
            const std::vector<WindowKindEntry> &catalog = {});

    const WindowKindEntry &Entry(int kind) const { return m_entries.at(kind); }
    // Replaces the entry of its kind.
    void Register(WindowKindEntry entry);

    // The window creator of a kind: a new numbered window, restored from its section, that
    // starts as its entry says. Returns nullptr when nothing was created (no factory, or the
    // window's first step closed it again).
    QMdiSubWindow *CreateWindow(int kind);
    // A terminal that has loaded a file: shown without a number, with three blanks as first command.
    void ShowOpenedTerminal(QMdiSubWindow *terminal);

    // Throws std::runtime_error when the settings file cannot be written.
    void Save(const DesktopConnection &connection);
    // False when a window refused to close: the load stops there.
    bool Load();

    void RestoreMaximizedChildren();

private:
    void ResetCounters() { m_counters.fill(0); }
    void AddWindow(QMdiSubWindow *window);             // into the area, registered, shown
    void Announce(QMdiSubWindow *window, int kind);    // log line and pause
    void SendFirstCommand(QMdiSubWindow *window, const WindowKindEntry &entry, int number);
    void ShowFileStatus();                             // text 177 with the settings file

    QWidget *m_mainWindow;
    QMdiArea *m_area;
    IniFile &m_settings;
    ChildHost &m_host;
    Hooks m_hooks;
    std::array<WindowKindEntry, WindowKindCount> m_entries;
    std::array<int, WindowKindCount> m_counters{};
};
