#pragma once
// The main window with the program's catalog, connected to a loopback stand-in of the server
// that answers from the station simulator's stations; message boxes and dialogs are answered.

#include "Clock.h"
#include "MdiFrame.h"
#include "ModalAnswers.h"
#include "ProgramFolder.h"
#include "SimLanServer.h"
#include "StationForm.h"
#include "TestSupport.h"
#include "WindowCatalog.h"

#include <QAction>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setProgramClock(&fake);
        WriteClientSettings(dir.path(), server.port());
        // Version lines that carry the station's name, as the stations give them.
        server.model.addCommand("ver", [](StationModel &, SimStation &s, const QString &) {
            return QStringList{QString("%1 V%2;%3").arg(s.model, s.version, s.name)};
        });
    }
    void TearDown() override
    {
        form.reset();
        ProgramFolder::setDataFolderForTests(QString());
        setProgramClock(nullptr);
    }

    template <class Window>
    Window *Open(WindowKind kind)
    {
        if (!form) {
            form = std::make_unique<TMainForm>(QStringList(), WindowCatalog());
            EXPECT_TRUE(WaitFor([this] { return form->Connected; }));
        }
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
    static bool Idle(const TStationForm *w) { return w->Steps().StepList.isEmpty() && w->Gauge1->isHidden(); }
    // Waits until the window has sent and read again what a button started.
    static bool Settled(const TStationForm *w) { return WaitFor([w] { return Idle(w); }, 20000); }
    QStringList Since(qsizetype first) const { return server.requests.mid(first); }
    SimStation &A1() { return server.model.attached(); }

    FakeClock fake;
    QTemporaryDir dir;
    SimLanServer server;
    ModalAnswers answers;
    std::unique_ptr<TMainForm> form;
};
