#pragma once
// The main window's menu bar and tool bar: built from the window catalog, their texts in the
// program's language, their enabled states, the window menu with its list of open windows, and
// the active terminal's menus in place of the terminal menu.

#include <QObject>
#include <array>
#include <functional>
#include <map>
#include <vector>

class Desktop;
class QAction;
class QComboBox;
class QMainWindow;
class QMdiArea;
class QMenu;
class TTermForm;
struct WindowKindEntry;

// The menu items and tool buttons, named as the design names them.
struct MainMenuItems
{
    QAction *Programm1, *ServerSettings, *OberflcheLoad1, *OberflcheSave1, *Hosts, *Disconnect, *HostList,
        *Sprache1, *DruckerSetup1, *Beenden1;
    std::array<QAction *, 4> Languages;   // Deutsch1, Englisch1, Italienisch1, Portugiesisch1
    QMenu *HostsMenu;
    QAction *Terminal1, *TerminalOpen, *Konfigurieren, *Anzeige;
    // The window creators of the catalog's rows, by kind number; a row without a menu or a tool
    // button has nullptr there.
    std::map<int, QAction *> NewWindow;
    std::map<int, QAction *> NewWindowButton;
    QAction *Window1, *WindowCascadeItem, *WindowArrangeItem, *WindowMinimizeItem, *WindowAlleSchliessen;
    QAction *Help1, *HelpIndex, *HelpErsteSchritte, *HelpHilfebenutzen, *HelpInfo;
    QAction *ToolButton2, *ToolButton6, *ToolButton7, *ToolButton8, *ToolButton9, *ToolButton10, *ToolButton12,
        *ToolButton13;
    QComboBox *FontSize;
};

class MainMenus : public QObject
{
    Q_OBJECT

public:
    // What it asks of the main window.
    struct Hooks
    {
        std::function<void(const std::function<void()> &)> guarded;   // a handler's error goes to the status bar
        std::function<const Desktop *()> desktop;   // the kinds' rows; nullptr once the main window has closed
        std::function<void(int kind)> createWindow;
    };

    // Builds the menu bar and tool bar of mainWindow from the catalog's rows; the window menu
    // works on area. The items of the main window's own commands get their handlers from it.
    MainMenus(QMainWindow *mainWindow, QMdiArea *area, const std::vector<WindowKindEntry> &catalog, Hooks hooks);

    const MainMenuItems &Items() const { return m_items; }
    MainMenuItems &Items() { return m_items; }

    // The window items and buttons of kinds with a factory create their windows; the others
    // stay disabled.
    void ConnectWindowCreators();
    void ApplyTexts();
    // connected: the commands that need the server; serverSettings: those of the local server.
    void EnableCommands(bool connected, bool serverSettings);
    // The items that follow the active child window.
    void UpdateMenuItems();
    void WindowAlleSchliessenClick();

private:
    QAction *AddItem(QMenu *menu, void (MainMenus::*handler)() = nullptr);
    void CreateMenus(const std::vector<WindowKindEntry> &catalog);
    void CreateToolBar(const std::vector<WindowKindEntry> &catalog);
    TTermForm *ActiveTerminal() const;
    void MergeChildMenus();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();
    void WindowListUpdate(QMenu *menu);

    QMainWindow *m_window;
    QMdiArea *m_area;
    Hooks m_hooks;
    MainMenuItems m_items{};
    std::vector<QAction *> m_creatorItems;   // menu items and tool buttons of kinds with a factory
};
