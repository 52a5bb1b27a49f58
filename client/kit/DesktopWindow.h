#pragma once
// Child windows of the main window: their kinds, their sections in the settings file (POSI and
// STATION), and what a window gives the desktop that saves and restores it.

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

class IniFile;
class QMdiSubWindow;
class QScrollArea;
class QWidget;

// A kind of child window: the number FORMS stores and the prefix that names its sections. Both
// belong to the settings file, so they never change; each window's header holds its own kind, and
// the rest of a kind is its row in the window catalog.
struct WindowKind
{
    int number = 0;
    const char *prefix = "Dummy";
    constexpr operator int() const { return number; }
};

// A FORMS field that names no window.
inline constexpr WindowKind wkDummy{0, "Dummy"};

QString SectionName(WindowKind kind, int number);   // "Kanal3"

// The window bounds of a POSI text "top;left;width;height", kept on a screen of the given size;
// Rest gets what follows the four fields.
QRect ParseWindowRect(QSize screen, const QString &text, QString *rest = nullptr);
QSize AvailableScreenSize();

// The common keys of a window section. The save writes POSI and STATION to the numbered section;
// the restore reads the numbered section, or the bare prefix section when the numbered one has no
// POSI, applies the bounds to the window and returns STATION (0 when none).
void SaveWindowSection(IniFile &settings, WindowKind kind, int number, const QWidget *window,
                       uint8_t station);
uint8_t RestoreWindowSection(const IniFile &settings, WindowKind kind, int number, QWidget *window,
                             QSize screen = AvailableScreenSize());
// The section the restore reads, for a window's own keys.
QString WindowRestoreSection(const IniFile &settings, WindowKind kind, int number);
// "top;left;width;height", as POSI holds it.
QString WindowRectText(const QRect &r);
// Moves and shrinks a child window into its MDI area, so that its title bar and frame stay in view,
// but not below what its controls need; nothing while the area is not shown (it has no size of its
// own then).
void KeepInsideArea(QMdiSubWindow *window);
// Page in a scroll area that scrolls it up and down where the window is lower than the page, and
// is as wide as the page needs with the scroll bar beside it: a window keeps its tool bar in view
// on a low desktop.
QScrollArea *VerticalScroll(QWidget *page);
// Holder (a tab page) shows page in a VerticalScroll, edge to edge.
void ShowScrolled(QWidget *holder, QWidget *page);

// The first command of a new terminal: its address with the final blank made ':' ("A1::"), or
// three blanks without a station.
QString TerminalFirstCommand(uint8_t station);

// A child window that the desktop saves and restores (every window of the kind table).
class DesktopWindow
{
public:
    virtual ~DesktopWindow() = default;
    virtual WindowKind Kind() const = 0;
    virtual void SaveState(int number) const = 0;   // writes the window's section
    virtual void RestoreState(int number) = 0;      // reads it (RestoreWindowSection and more)
};
