#pragma once
// The kinds of child window the main window creates: one row per kind, in kind order.
//
// Registering a window kind is its row in WindowCatalog.cpp, nothing else:
//   1. include the window's header in WindowCatalog.cpp;
//   2. add `.create = Create<TYourForm>,` to the kind's row. The window class derives from
//      QMdiSubWindow and DesktopWindow (Kind() returns the row's kind) and takes ChildHost & as
//      the first argument of its constructor.
// The row already names the menu item and the tool button that create the window (members of
// MainMenuItems) and what the window sends first (.first): "whoami" for a station window, the
// address for a terminal, or a first step of its own (.firstStep, the transfer window's table).
// The kind selects the section prefix (SectionPrefixTable) and the "CREATE ..." log name.
// A row without .create leaves its menu item and tool button disabled.

#include "Desktop.h"

#include <vector>

// The program's catalog, for TMainForm.
const std::vector<WindowKindEntry> &WindowCatalog();

class TMainForm;
// The start-up script named on the command line runs in a transfer window of its own, which
// also gets the next step after a HOST line has reconnected.
void ConnectTransferScripts(TMainForm &form);
