#pragma once
// The window creators with their instance counters, and the desktop: the set of open windows
// saved to and restored from the settings file.

#include "DesktopWindow.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class ChildHost;
class IniFile;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

// What a new window sends first, after its restore.
enum class FirstCommand {
    WhoAmI,            // "whoami", flag 0: a station window starts with its identification
    TerminalAddress,   // TerminalFirstCommand of the station of its section, flag 1
    OwnStep,           // nothing: the entry's firstStep starts the window
};

// The main window's menus that hold the window creators.
enum class WindowMenu { None, Terminal, Configure, Display };

// One kind of child window, as the main window creates it (the rows of the window catalog).
struct WindowKindEntry
{
    using Factory = std::function<QMdiSubWindow *(ChildHost &host)>;
    using FirstStep = std::function<bool(QMdiSubWindow *window)>;

    WindowKind kind = wkDummy;   // the FORMS value and the section prefix
    std::optional<WindowKind> replaces{};   // a former kind whose stored windows open as this one
    const char *logName = "";    // in the log line "CREATE %s: %x"
    WindowMenu menu = WindowMenu::None;   // the menu of its item, in the order of the rows
    bool separatorBefore = false;
    int text = 0;                // caption and hint of its menu item and tool button
    int image = -1;              // ImageList index
    int helpContext = 0;         // of its menu item
    int toolButton = 0;          // its place on the tool bar (the frame's own terminal-file button is 2); 0: none
    bool helpMode = false;       // the help-mode button works in it
    Factory create{};            // empty while the window is not built: its menu item and tool button stay off
    FirstCommand first = FirstCommand::WhoAmI;
    FirstStep firstStep{};       // with OwnStep: runs after the restore; false closes the window again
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

    // The factories get host; the catalog's rows are the kinds the desktop knows.
    Desktop(QWidget *mainWindow, QMdiArea *area, IniFile &settings, ChildHost &host, Hooks hooks,
            const std::vector<WindowKindEntry> &catalog = {});

    const std::vector<WindowKindEntry> &Rows() const { return m_rows; }
    // The row of a kind number; nullptr when no row has it.
    const WindowKindEntry *Row(int kind) const;
    // Replaces the row of its kind, or adds it after the others.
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
    void ResetCounters() { m_counters.clear(); }
    // The kind of a FORMS number: a row's, a kind a row replaces, or wkDummy for 0.
    std::optional<WindowKind> StoredKind(int number) const;
    std::vector<WindowKind> FormsKinds() const;
    void AddWindow(QMdiSubWindow *window);             // into the area, registered, shown
    void Announce(QMdiSubWindow *window, const char *logName);   // log line and pause
    void SendFirstCommand(QMdiSubWindow *window, const WindowKindEntry &entry, int number);
    void ShowFileStatus();                             // text 177 with the settings file

    QWidget *m_mainWindow;
    QMdiArea *m_area;
    IniFile &m_settings;
    ChildHost &m_host;
    Hooks m_hooks;
    std::vector<WindowKindEntry> m_rows;
    std::map<int, int> m_counters;   // the last section number of each kind
};
