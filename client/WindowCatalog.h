#pragma once
// The kinds of child window the main window creates: one row per kind, in the order of their
// menu items.
//
// A new window kind is its own files, its row here and its texts:
//   1. its WindowKind in its own header: a number and section prefix no other row has (the
//      settings file stores both, so a kind keeps them for good);
//   2. its row in WindowCatalog.cpp, with the window's header included there: the "CREATE ..."
//      log name, the menu of its item (.menu, .separatorBefore), the caption text number, image
//      and help context of the item, its place on the tool bar (.toolButton), whether the
//      help-mode button works in it (.helpMode), the factory (.create) and what it sends first
//      (.first): "whoami" for a station window, the address for a terminal, or a first step of
//      its own (.firstStep, the transfer window's table);
//   3. the caption and hint of its item in the four language tables.
// The window class derives from QMdiSubWindow and DesktopWindow (Kind() returns its WindowKind)
// and takes ChildHost & as the first argument of its constructor. A row without .create leaves
// its menu item and tool button disabled.

#include "Desktop.h"

#include <vector>

// The program's catalog, for TMainForm.
const std::vector<WindowKindEntry> &WindowCatalog();

class TMainForm;
// The start-up script named on the command line runs in a transfer window of its own, which
// also gets the next step after a HOST line has reconnected.
void ConnectTransferScripts(TMainForm &form);
