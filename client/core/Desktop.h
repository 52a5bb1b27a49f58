#pragma once
// Child windows of the main window: their kinds, their sections in the settings file (POSI and
// STATION), the window creators with their instance counters, and the desktop: the set of open
// windows saved to and restored from the settings file.

#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class IniFile;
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

// Set while a command-transfer window is being created; the window clears it when the operator
// cancels its first file dialog, and the creator then closes it again.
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
    };
    using Factory = std::function<QMdiSubWindow *()>;
    using AfterRestore = std::function<void(QMdiSubWindow *)>;

    Desktop(QWidget *mainWindow, QMdiArea *area, IniFile &settings, Hooks hooks);

    // Kinds without a factory create nothing. AfterRestore is the transfer window's first step
    // (its open-table button).
    void SetFactory(int kind, Factory factory, AfterRestore afterRestore = {});

    // The window creator of a kind: a new numbered window, restored from its section, that
    // identifies itself (terminals send their address). Returns nullptr when nothing was created.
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
    void ShowFileStatus();                             // text 177 with the settings file

    QWidget *m_mainWindow;
    QMdiArea *m_area;
    IniFile &m_settings;
    Hooks m_hooks;
    std::array<Factory, WindowKindCount> m_factories;
    std::array<AfterRestore, WindowKindCount> m_afterRestore;
    std::array<int, WindowKindCount> m_counters{};
};
