/*
 * Gives each index of the client's or the server's image list an icon. A constant table pairs the
 * index with a freedesktop icon name and a Qt standard pixmap used when no theme has that name.
 * ImageListPicture finds the entry, asks ThemeIcon for the name, and falls back to the style's
 * icon only if the theme gives none and the entry names one. ThemeIcon prepares the search paths
 * and theme once, on its first call, so every lookup sees the same setup. ImageListIndexes reports
 * a list's indexes in table order, which rises within each list.
 */
#include "ThemeIcons.h"

#include <QApplication>
#include <QStandardPaths>
#include <QStyle>
#include <array>

namespace {

// Used as the fallback theme and, when the platform names no theme, as the theme itself.
constexpr const char *FallbackTheme = "Tango";

// One row of the picture table. The pair of list and index occurs only once in the table, while a
// name may serve several indexes: help-browser backs client 11, 19 and 43 and server 25.
struct ImageEntry
{
    ImageList list;
    int index;
    const char *name;                  // freedesktop icon name
    QStyle::StandardPixmap standard;   // when no theme has the name; SP_CustomBase: none
};

constexpr auto C = ImageList::Client;
constexpr auto S = ImageList::Server;
// SP_CustomBase is not a picture of its own, so here it marks "no standard icon". ImageListPicture
// then returns the theme's icon even when it is empty.
constexpr auto None = QStyle::SP_CustomBase;

// The client's list: menu items, tool buttons and windows of every window; the server's: the
// tool bar of its settings dialog.
constexpr std::array Images = {
    ImageEntry{C, 0, "edit-cut", None},
    ImageEntry{C, 1, "edit-copy", None},
    ImageEntry{C, 2, "edit-paste", None},
    ImageEntry{C, 3, "edit-undo", QStyle::SP_ArrowBack},
    ImageEntry{C, 5, "process-stop", QStyle::SP_DialogCloseButton},
    ImageEntry{C, 6, "document-new", QStyle::SP_FileIcon},
    ImageEntry{C, 7, "document-open", QStyle::SP_DialogOpenButton},
    ImageEntry{C, 8, "document-save", QStyle::SP_DialogSaveButton},
    ImageEntry{C, 9, "edit-find", None},
    ImageEntry{C, 10, "document-properties", QStyle::SP_FileDialogDetailedView},
    ImageEntry{C, 11, "help-browser", QStyle::SP_DialogHelpButton},
    ImageEntry{C, 12, "view-fullscreen", None},
    ImageEntry{C, 13, "edit-find-replace", None},
    ImageEntry{C, 14, "document-print", None},
    ImageEntry{C, 15, "printer", None},
    ImageEntry{C, 16, "x-office-spreadsheet", None},
    ImageEntry{C, 18, "utilities-system-monitor", None},
    ImageEntry{C, 19, "help-browser", QStyle::SP_DialogHelpButton},
    ImageEntry{C, 21, "mail-send-receive", None},
    ImageEntry{C, 22, "preferences-desktop-locale", None},
    ImageEntry{C, 23, "drive-harddisk", QStyle::SP_DriveHDIcon},
    ImageEntry{C, 24, "applications-graphics", None},
    ImageEntry{C, 25, "x-office-presentation", None},
    ImageEntry{C, 26, "office-calendar", None},
    ImageEntry{C, 27, "preferences-system", QStyle::SP_FileDialogDetailedView},
    ImageEntry{C, 28, "network-transmit", QStyle::SP_ComputerIcon},
    ImageEntry{C, 30, "x-office-calendar", None},
    ImageEntry{C, 31, "network-workgroup", QStyle::SP_DriveNetIcon},
    ImageEntry{C, 34, "view-refresh", QStyle::SP_BrowserReload},
    ImageEntry{C, 35, "edit-select-all", None},
    ImageEntry{C, 39, "view-fullscreen", None},
    ImageEntry{C, 40, "media-playback-stop", QStyle::SP_MediaStop},
    ImageEntry{C, 41, "media-playback-start", QStyle::SP_MediaPlay},
    ImageEntry{C, 42, "dialog-information", QStyle::SP_MessageBoxInformation},
    ImageEntry{C, 43, "help-browser", QStyle::SP_DialogHelpButton},
    ImageEntry{C, 44, "preferences-desktop-font", None},
    ImageEntry{C, 45, "system-lock-screen", None},
    ImageEntry{C, 46, "network-server", QStyle::SP_ComputerIcon},
    ImageEntry{C, 48, "system-shutdown", None},
    ImageEntry{C, 49, "accessories-calculator", None},
    ImageEntry{C, 50, "edit-clear", QStyle::SP_DialogDiscardButton},
    ImageEntry{C, 51, "dialog-ok", QStyle::SP_DialogOkButton},
    ImageEntry{C, 64, "preferences-system-windows", None},
    ImageEntry{C, 66, "go-next", QStyle::SP_ArrowRight},
    ImageEntry{C, 67, "go-up", QStyle::SP_ArrowUp},
    ImageEntry{C, 70, "network-server", QStyle::SP_DriveNetIcon},
    ImageEntry{C, 71, "network-offline", None},
    ImageEntry{C, 72, "edit-copy", None},
    ImageEntry{C, 73, "format-justify-fill", None},
    ImageEntry{C, 74, "list-remove", None},
    ImageEntry{C, 75, "list-add", None},
    ImageEntry{C, 76, "preferences-system", None},
    ImageEntry{C, 78, "user-trash", QStyle::SP_TrashIcon},   // Tango's edit-delete, a shredder, looks like the printer
    ImageEntry{S, 5, "process-stop", QStyle::SP_DialogCloseButton},
    ImageEntry{S, 8, "document-save", QStyle::SP_DialogSaveButton},
    ImageEntry{S, 18, "dialog-apply", QStyle::SP_DialogApplyButton},
    ImageEntry{S, 25, "help-browser", QStyle::SP_DialogHelpButton},
    ImageEntry{S, 35, "network-transmit", None},
    ImageEntry{S, 36, "network-offline", None},
};

} // namespace

// The lambda runs once, as the initialiser of a function-local static. The bool exists only to
// give it that static and is otherwise unused.
QIcon ThemeIcon(const QString &name)
{
    // Without a desktop (no platform theme) neither the system's icon folders nor a theme are
    // known: the folders of the data locations are searched and Tango becomes the theme.
    static const bool themeSet = [] {
        // Icon folders of the data locations go behind the paths Qt already knows, each folder
        // once.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString &folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                               QStandardPaths::LocateDirectory))
            if (!paths.contains(folder))
                paths << folder;
        QIcon::setThemeSearchPaths(paths);
        // The fallback theme answers names the current theme lacks. The theme name is set only
        // when empty, so a desktop's own theme is kept.
        QIcon::setFallbackThemeName(QLatin1String(FallbackTheme));
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QLatin1String(FallbackTheme));
        return true;
    }();
    (void)themeSet;
    return QIcon::fromTheme(name);
}

// Linear search over the table. An index without a row gives an empty icon. Example: client 3 asks
// for edit-undo and, when no theme has it, gets the style's back arrow. Client 0 without a theme
// icon stays empty because its standard is None.
QIcon ImageListPicture(ImageList list, int index)
{
    for (const ImageEntry &entry : Images)
        if (entry.list == list && entry.index == index) {
            const QIcon icon = ThemeIcon(QLatin1String(entry.name));
            if (!icon.isNull() || entry.standard == None)
                return icon;
            return QApplication::style()->standardIcon(entry.standard);
        }
    return {};
}

// For the client, the result starts 0, 1, 2, 3, 5: numbers without a row, like 4, are absent.
QList<int> ImageListIndexes(ImageList list)
{
    QList<int> indexes;
    for (const ImageEntry &entry : Images)
        if (entry.list == list)
            indexes << entry.index;
    return indexes;
}
