#pragma once
// The main window's menu items and tool buttons, named as the design names them.

#include <array>
#include <map>

class QAction;
class QComboBox;
class QMenu;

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
