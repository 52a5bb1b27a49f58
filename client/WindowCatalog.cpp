#include "WindowCatalog.h"

#include "AllgForm.h"
#include "KanalForm.h"
#include "RelaisForm.h"
#include "Terminal.h"
#include "ZaehlForm.h"

#include <QMdiSubWindow>

namespace {

template <class Window>
QMdiSubWindow *Create(ChildHost &host)
{
    return new Window(host);
}

using M = MainMenuItems;

} // namespace

const std::vector<WindowKindEntry> &WindowCatalog()
{
    using enum FirstCommand;
    static const std::vector<WindowKindEntry> catalog = {
        {.kind = wkTerm, .create = Create<TTermForm>, .menuItem = &M::TerminalNew, .toolButton = &M::ToolButton1,
         .first = TerminalAddress},
        {.kind = wkOpti, .menuItem = &M::Optimierung},
        {.kind = wkPass, .menuItem = &M::Login},
        {.kind = wkRelais, .create = Create<TRelaisForm>, .menuItem = &M::Relais},
        {.kind = wkSchreib, .menuItem = &M::Schreiber},
        // Its firstStep sets TransferCreating, clicks the open-table button (TBtn13) and returns
        // whether the flag is still set, that is whether the operator chose a table.
        {.kind = wkTrans, .menuItem = &M::Befehlstransfer, .first = OwnStep},
        {.kind = wkVirtu, .menuItem = &M::Virtuell},
        {.kind = wkWerte, .menuItem = &M::Archiv},
        {.kind = wkZaehl, .create = Create<TZaehlForm>, .menuItem = &M::Zaehler},
        {.kind = wkZeit, .menuItem = &M::DatumUhrzeit},
        {.kind = wkAllg, .create = Create<TAllgForm>, .menuItem = &M::AllParameter, .toolButton = &M::ToolButton4},
        {.kind = wkPanel, .menuItem = &M::Panel, .toolButton = &M::ToolButton3},
        {.kind = wkKanal, .create = Create<TKanalForm>, .menuItem = &M::Kanal},
        {.kind = wkLan, .menuItem = &M::LAN},
    };
    return catalog;
}
