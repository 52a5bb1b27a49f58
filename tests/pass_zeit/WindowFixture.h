#pragma once
// The station window fixture with the windows opened by kind or by menu item once they have read
// their station.

#include "StationWindowFixture.h"

#include <QMdiArea>
#include <QPushButton>

class WindowFixture : public StationWindowFixture
{
protected:
    template <class Window>
    Window *Open(WindowKind kind)
    {
        Start();
        auto *w = static_cast<Window *>(form->DesktopWindows()->CreateWindow(kind));
        EXPECT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
        return w;
    }
    // The window the menu item opened besides `other`, once it has read its station; nullptr when
    // the item is disabled or none came.
    template <class Window>
    Window *OpenedByMenu(QAction *item, const Window *other)
    {
        if (!item->isEnabled())
            return nullptr;
        item->trigger();
        Window *opened = nullptr;
        WaitFor([&] {
            for (QMdiSubWindow *window : form->MdiArea()->subWindowList())
                if (auto *w = qobject_cast<Window *>(window); w != nullptr && w != other && Idle(w))
                    opened = w;
            return opened != nullptr;
        });
        return opened;
    }
    // Waits until the window has sent and read again what a button started.
    static bool Settled(const TStationForm *w) { return WaitFor([w] { return Idle(w); }, 20000); }
    SimStation &A1() { return server.model.attached(); }
};
