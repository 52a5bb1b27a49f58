/*
 * Keeps a catalog of window kinds and uses it to create numbered MDI child windows, to save the
 * open set to the settings file and to re-create it. CreateWindow finds the kind's row, raises
 * that kind's counter so the number names the window's restore section, builds the window with the
 * row's factory, adds, restores and announces it, then sends its first command. Save erases the
 * old window sections and rewrites PROGRAMM in one Update, numbering windows per kind from the
 * bottom of the stack and listing their kinds in FORMS. Load closes the open windows and replays
 * FORMS through CreateWindow. Both reset m_counters first, so the numbers Load gives out follow
 * the same per-kind order that Save wrote.
 */
#include "Desktop.h"

#include "ClientTexts.h"
#include "Clock.h"
#include "IniFile.h"
#include "StationIdent.h"
#include "WindowRegistry.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace {

const QString Programm = QStringLiteral("PROGRAMM");

DesktopWindow *AsDesktopWindow(QMdiSubWindow *window)
{
    // Gives nullptr for a sub-window that is no DesktopWindow; callers use that to skip windows
    // that have no kind or section.
    return dynamic_cast<DesktopWindow *>(window);
}

} // namespace

Desktop::Desktop(QWidget *mainWindow, QMdiArea *area, IniFile &settings, ChildHost &host, Hooks hooks,
                 const std::vector<WindowKindEntry> &catalog)
    : m_mainWindow(mainWindow), m_area(area), m_settings(settings), m_host(host), m_hooks(std::move(hooks))
{
    // Register keeps kinds unique: a catalog that lists a kind twice keeps the later entry, at the
    // place of the first.
    for (const WindowKindEntry &entry : catalog)
        Register(entry);
}

const WindowKindEntry *Desktop::Row(int kind) const
{
    const auto row = std::find_if(m_rows.begin(), m_rows.end(), [kind](const WindowKindEntry &r) { return r.kind == kind; });
    return row == m_rows.end() ? nullptr : &*row;
}

void Desktop::Register(WindowKindEntry entry)
{
    const auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const WindowKindEntry &r) { return r.kind == entry.kind; });
    if (row != m_rows.end())
        *row = std::move(entry);
    else
        m_rows.push_back(std::move(entry));
}

std::optional<WindowKind> Desktop::StoredKind(int number) const
{
    // wkDummy is accepted without a row of its own, so FORMS may list it.
    if (number == wkDummy)
        return wkDummy;
    for (const WindowKindEntry &row : m_rows) {
        if (row.kind == number)
            return row.kind;
        // A number that only a row's replaces field names is still accepted; Load maps it to the
        // replacing row later.
        if (row.replaces && *row.replaces == number)
            return *row.replaces;
    }
    return std::nullopt;
}

// The kinds listed in FORMS; fields that are no number count as 0, kinds the desktop does not
// know are dropped.
std::vector<WindowKind> Desktop::FormsKinds() const
{
    std::vector<WindowKind> kinds;
    const QString forms = m_settings.ReadString(Programm, QStringLiteral("FORMS"), QString());
    if (forms.isEmpty())
        return kinds;
    // Example: FORMS "3;x;99" with a row for kind 3 only gives 3; "x" is taken as 0 and kept only
    // if StoredKind accepts 0; 99 is dropped.
    for (const QString &field : forms.split(QLatin1Char(';'))) {
        bool ok = false;
        const int number = field.trimmed().toInt(&ok);
        if (const std::optional<WindowKind> kind = StoredKind(ok ? number : 0))
            kinds.push_back(*kind);
    }
    return kinds;
}

void Desktop::ShowFileStatus()
{
    m_hooks.showHint(FormatText(CaptionText(SharedTextId::FileStatus), {m_settings.FileName()}));
}

void Desktop::RestoreMaximizedChildren()
{
    for (QMdiSubWindow *window : m_area->subWindowList())
        if (window->isMaximized())
            window->showNormal();
}

void Desktop::Announce(QMdiSubWindow *window, const char *logName)
{
    const int32_t id = WindowRegistry::instance().idOf(window);
    // The id is written in upper-case hexadecimal: id 255 logs "CREATE name: FF".
    m_hooks.log(QStringLiteral("CREATE %1: %2").arg(QLatin1String(logName), QString::number(id, 16).toUpper()));
    programClock().pause(200);
}

void Desktop::AddWindow(QMdiSubWindow *window)
{
    m_area->addSubWindow(window);
    WindowRegistry::instance().add(window);
    window->show();
}

QMdiSubWindow *Desktop::CreateWindow(int kind)
{
    const WindowKindEntry *row = Row(kind);
    if (!row || !row->create)
        return nullptr;
    const WindowKindEntry &entry = *row;

    RestoreMaximizedChildren();
    // The number is used up before the factory runs, so a factory that returns nullptr, or a first
    // step that closes the window, still moves the next window of this kind on by one. Example:
    // counter 2 gives number 3, and the next call gives 4.
    const int number = ++m_counters[kind];
    QMdiSubWindow *window = entry.create(m_host);
    if (!window)
        return nullptr;
    // The created hook sees the window before it is added to the area, registered and shown.
    if (m_hooks.created)
        m_hooks.created(window);
    AddWindow(window);
    // Only DesktopWindow subclasses restore a section and are pulled inside the area; other
    // windows start with their factory's state.
    if (DesktopWindow *w = AsDesktopWindow(window)) {
        w->RestoreState(number);
        KeepInsideArea(window);   // a section saved in a larger main window
    }

    // With OwnStep and no firstStep the window stays open. A false result closes it before the
    // announcement, so nothing is logged or sent for it.
    if (entry.first == FirstCommand::OwnStep && entry.firstStep && !entry.firstStep(window)) {
        window->close();
        return nullptr;
    }
    Announce(window, entry.logName);
    SendFirstCommand(window, entry, number);
    return window;
}

void Desktop::SendFirstCommand(QMdiSubWindow *window, const WindowKindEntry &entry, int number)
{
    const int32_t id = WindowRegistry::instance().idOf(window);
    switch (entry.first) {
    case FirstCommand::WhoAmI:
        m_hooks.queueCommand(id, QStringLiteral("whoami"), 0);
        break;
    case FirstCommand::TerminalAddress: {
        // The station is read from this window's own restore section, "0" when the key is missing.
        const uint8_t station = TextToStation(m_settings.ReadString(
            WindowRestoreSection(m_settings, entry.kind, number), QStringLiteral("STATION"), QStringLiteral("0")));
        m_hooks.queueCommand(id, TerminalFirstCommand(station), 1);
        break;
    }
    case FirstCommand::OwnStep:
        break;
    }
}

void Desktop::ShowOpenedTerminal(QMdiSubWindow *terminal)
{
    AddWindow(terminal);
    const DesktopWindow *w = AsDesktopWindow(terminal);
    // An opened terminal takes no counter value; its row only supplies the log name, and a window
    // without a row logs an empty name.
    const WindowKindEntry *row = w ? Row(w->Kind()) : nullptr;
    Announce(terminal, row ? row->logName : "");
    m_hooks.queueCommand(WindowRegistry::instance().idOf(terminal), QStringLiteral("   "), 1);
}

void Desktop::Save(const DesktopConnection &connection)
{
    // One write of the whole file: a save that fails leaves the old desktop as it was.
    const bool saved = m_settings.Update([&] {
        // Each step is written as call && accepted, so every write is still tried after an earlier
        // one failed.
        bool accepted = true;
        // The old desktop's window sections go first.
        ResetCounters();
        // The reset counters rebuild the old numbering. Example: FORMS "3;3;5" erases the sections
        // of kind 3 numbers 1 and 2 and of kind 5 number 1.
        for (const WindowKind kind : FormsKinds())
            accepted = m_settings.EraseSection(SectionName(kind, ++m_counters[kind])) && accepted;
        accepted = m_settings.DeleteKey(Programm, QStringLiteral("FORMS")) && accepted;
        // Reset again so the windows saved below number from 1, as Load will create them.
        ResetCounters();

        // The frame's corner and the inner size: a window manager places a window by its frame.
        accepted = m_settings.WriteString(Programm, QStringLiteral("POSI"),
                                          WindowRectText(QRect(m_mainWindow->pos(), m_mainWindow->size())))
            && accepted;
        const Qt::WindowStates state = m_mainWindow->windowState();
        // Minimized is tested first, so a state with both flags saves 1.
        const int windowState = state.testFlag(Qt::WindowMinimized) ? 1
            : state.testFlag(Qt::WindowMaximized)                   ? 2
                                                                    : 0;
        accepted = m_settings.WriteInteger(Programm, QStringLiteral("WINDOW"), windowState) && accepted;

        // Without a connection the host of the settings stays: the next start connects to it.
        if (connection.connected) {
            // The address is preferred; the host name is written only when no address is set.
            const QString host = connection.address.isEmpty() ? connection.hostName : connection.address;
            // Example: port 1700 with mode 1 writes "1700;WUT"; modes other than 1 and 2 add
            // nothing.
            QString port = QString::number(connection.port);
            if (connection.mode == 1)
                port += QStringLiteral(";WUT");
            else if (connection.mode == 2)
                port += QStringLiteral(";DULANSTART");
            accepted = m_settings.WriteString(Programm, QStringLiteral("HOST"), host) && accepted;
            accepted = m_settings.WriteString(Programm, QStringLiteral("TCPIPPORT"), port) && accepted;
        }

        // Bottom of the window stack first, so that a load re-creates the stacking.
        QStringList forms;
        for (QMdiSubWindow *window : m_area->subWindowList(QMdiArea::StackingOrder)) {
            DesktopWindow *w = AsDesktopWindow(window);
            // Windows that are no DesktopWindow, or whose kind has no row, are neither saved nor
            // listed.
            if (!w || !Row(w->Kind()))
                continue;
            w->SaveState(++m_counters[w->Kind()]);
            forms << QString::number(w->Kind());
        }
        // With no window to save FORMS stays deleted rather than written empty.
        if (!forms.isEmpty())
            accepted = m_settings.WriteString(Programm, QStringLiteral("FORMS"), forms.join(QLatin1Char(';')))
                && accepted;
        return accepted;
    });
    // The status hint is shown only after a successful write.
    if (!saved)
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(m_settings.FileName()).toStdString());
    ShowFileStatus();
}

bool Desktop::Load()
{
    ResetCounters();
    // Bottom of the stack first. A numbered window that stays open would share its section with
    // a new one, so the load stops there; the help-text window only minimises and is no matter.
    for (QMdiSubWindow *window : m_area->subWindowList(QMdiArea::StackingOrder))
        if (!window->close() && AsDesktopWindow(window))
            return false;
    programClock().pause(500);
    m_hooks.restoreMainWindow();

    for (const WindowKind kind : FormsKinds()) {
        // A former kind opens the window of the row that replaces it.
        const auto replacing = std::find_if(m_rows.begin(), m_rows.end(),
                                            [kind](const WindowKindEntry &r) { return r.replaces && *r.replaces == kind; });
        // A kind that one row replaces opens as that row even when another row has it as its own
        // kind. Example: a row of kind 7 that replaces 4 opens a stored 4 as kind 7. A window that
        // fails to open still uses up its number.
        CreateWindow(replacing != m_rows.end() ? replacing->kind : kind);
        ShowFileStatus();
        programClock().pause(100);
    }
    return true;
}
