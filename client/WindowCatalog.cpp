#include "WindowCatalog.h"

#include "AllgForm.h"
#include "KanalForm.h"
#include "LanForm.h"
#include "MdiFrame.h"
#include "OptiForm.h"
#include "PanelForm.h"
#include "PassForm.h"
#include "RelaisForm.h"
#include "SchreibForm.h"
#include "Terminal.h"
#include "TransForm.h"
#include "VirtuForm.h"
#include "WerteForm.h"
#include "WindowRegistry.h"
#include "ZaehlForm.h"
#include "ZeitForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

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
        {.kind = wkOpti, .create = Create<TOptiForm>, .menuItem = &M::Optimierung},
        {.kind = wkPass, .create = Create<TPassForm>, .menuItem = &M::Login},
        {.kind = wkRelais, .create = Create<TRelaisForm>, .menuItem = &M::Relais},
        {.kind = wkSchreib, .create = Create<TSchreibForm>, .menuItem = &M::Schreiber},
        // Its first step is the open dialog; a cancelled dialog closes the window again.
        {.kind = wkTrans, .create = Create<TTransForm>, .menuItem = &M::Befehlstransfer, .first = OwnStep,
         .firstStep = [](QMdiSubWindow *window) { return static_cast<TTransForm *>(window)->FirstStep(); }},
        {.kind = wkVirtu, .create = Create<TVirtuForm>, .menuItem = &M::Virtuell},
        {.kind = wkWerte, .create = Create<TWerteForm>, .menuItem = &M::Archiv},
        {.kind = wkZaehl, .create = Create<TZaehlForm>, .menuItem = &M::Zaehler},
        {.kind = wkZeit, .create = Create<TZeitForm>, .menuItem = &M::DatumUhrzeit},
        {.kind = wkAllg, .create = Create<TAllgForm>, .menuItem = &M::AllParameter, .toolButton = &M::ToolButton4},
        {.kind = wkPanel, .create = Create<TDispForm>, .menuItem = &M::Panel, .toolButton = &M::ToolButton3},
        {.kind = wkKanal, .create = Create<TKanalForm>, .menuItem = &M::Kanal},
        {.kind = wkLan, .create = Create<TLANForm>, .menuItem = &M::LAN},
    };
    return catalog;
}

void ConnectTransferScripts(TMainForm &form)
{
    auto window = std::make_shared<QPointer<TTransForm>>();
    form.Hooks.runScript = [&form, window](const QString &script) {
        auto *transfer = new TTransForm(form);
        form.MdiArea()->addSubWindow(transfer);
        WindowRegistry::instance().add(transfer);
        transfer->show();
        *window = transfer;
        transfer->StartScript(script, true);
    };
    form.Hooks.transferWindow = [window]() -> QObject * { return window->data(); };
}
