/*
 * Lists the main window's child window kinds as WindowKindEntry rows and wires the start-up script
 * hooks of TMainForm to transfer windows. Each row pairs a menu item's texts, image, help context
 * and tool button with a factory that builds the window. Create gives one factory per window
 * class. WindowCatalog builds its table once and hands the same table to every caller.
 * ConnectTransferScripts gives two hooks one shared slot, so the window that one hook creates is
 * the one the other reports.
 */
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

// One factory per window class: the class must derive from QMdiSubWindow and take ChildHost & in
// its constructor, or the row naming Create<Window> does not compile.
template <class Window>
QMdiSubWindow *Create(ChildHost &host)
{
    return new Window(host);
}

} // namespace

const std::vector<WindowKindEntry> &WindowCatalog()
{
    using enum FirstCommand;
    using enum WindowMenu;
    // A function-local static, built on the first call and returned by reference on every later
    // one, so a caller may keep the reference for the life of the program.
    static const std::vector<WindowKindEntry> catalog = {
        {.kind = wkTerm, .logName = "TERMINAL", .menu = Terminal, .text = 8, .image = 6, .helpContext = 210,
         .toolButton = 1, .create = Create<TTermForm>, .first = TerminalAddress},
        {.kind = wkPass, .logName = "PASSWORD", .menu = Configure, .text = 31, .image = 45, .helpContext = 510,
         .helpMode = true, .create = Create<TPassForm>},
        {.kind = wkZeit, .logName = "TIME", .menu = Configure, .separatorBefore = true, .text = 32, .image = 26,
         .helpContext = 520, .helpMode = true, .create = Create<TZeitForm>},
        {.kind = wkAllg, .replaces = wkZolt, .logName = "GENERAL", .menu = Configure, .text = 33, .image = 27, .helpContext = 530,
         .toolButton = 4, .helpMode = true, .create = Create<TAllgForm>},
        {.kind = wkKanal, .logName = "CHANNEL", .menu = Configure, .text = 34, .image = 18, .helpContext = 540,
         .helpMode = true, .create = Create<TKanalForm>},
        {.kind = wkRelais, .logName = "RELAY", .menu = Configure, .text = 35, .image = 48, .helpContext = 560,
         .helpMode = true, .create = Create<TRelaisForm>},
        {.kind = wkZaehl, .logName = "COUNTER", .menu = Configure, .text = 36, .image = 49, .helpContext = 550,
         .helpMode = true, .create = Create<TZaehlForm>},
        // Its first step is the open dialog; a cancelled dialog closes the window again.
        {.kind = wkTrans, .logName = "TRANSFER", .menu = Configure, .text = 37, .image = 21, .helpContext = 570,
         .create = Create<TTransForm>, .first = OwnStep,
         .firstStep = [](QMdiSubWindow *window) { return static_cast<TTransForm *>(window)->FirstStep(); }},
        {.kind = wkVirtu, .logName = "VIRTUAL", .menu = Configure, .text = 38, .image = 16, .helpContext = 580,
         .helpMode = true, .create = Create<TVirtuForm>},
        {.kind = wkOpti, .logName = "OPTI", .menu = Configure, .separatorBefore = true, .text = 39, .image = 30,
         .helpContext = 590, .create = Create<TOptiForm>},
        {.kind = wkPanel, .logName = "PANEL", .menu = Display, .text = 46, .image = 28, .helpContext = 710,
         .toolButton = 3, .create = Create<TDispForm>},
        {.kind = wkLan, .logName = "LAN", .menu = Display, .text = 47, .image = 31, .helpContext = 720,
         .create = Create<TLANForm>},
        {.kind = wkSchreib, .logName = "RECORDER", .menu = Display, .text = 49, .image = 25, .helpContext = 740,
         .create = Create<TSchreibForm>},
        {.kind = wkWerte, .logName = "ENERGY", .menu = Display, .text = 48, .image = 23, .helpContext = 730,
         .create = Create<TWerteForm>},
    };
    return catalog;
}

void ConnectTransferScripts(TMainForm &form)
{
    // Both hooks share this one QPointer through the shared_ptr; it turns null when the window is
    // destroyed, so transferWindow then returns nullptr instead of a dangling pointer.
    auto window = std::make_shared<QPointer<TTransForm>>();
    // Each script opens a new window and the shared slot moves to it, so transferWindow reports
    // only the latest one even while earlier ones stay open.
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
