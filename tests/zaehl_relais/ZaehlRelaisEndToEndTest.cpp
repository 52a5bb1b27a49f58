// The counter and relay windows through the real LAN server to the station simulator and back.

#include "EndToEndTest.h"
#include "ParaGrid.h"
#include "RelaisForm.h"
#include "ZaehlForm.h"

#include <QProgressBar>

namespace {

class ZaehlRelaisEndToEnd : public EndToEndTest
{
protected:
    // A window is idle when its step queue is empty and its progress gauge is hidden.
    static bool Idle(const TStationForm *w) { return w->Steps().StepList.isEmpty() && w->Gauge1->isHidden(); }
    // Reads the attached station's value through the simulator model's withModel; row is 1-based,
    // so row 1 is element 0.
    QString Value(const char *keyword, int row)
    {
        QString value;
        sim.withModel([&](StationModel &model) { value = model.attached().params.at(keyword).at(size_t(row - 1)); });
        return value;
    }
    template <class Window> Window *OpenLoaded(int kind)
    {
        // Created through the main window's desktop and waited on for up to 30 seconds; on a
        // timeout, the memo's text goes with the failure.
        auto *w = static_cast<Window *>(main->DesktopWindows()->CreateWindow(kind));
        EXPECT_TRUE(WaitFor([w] { return Idle(w); }, 30000)) << w->Memo1->toPlainText().toStdString();
        return w;
    }
    void Write(TStationForm *w)
    {
        // Queues the changed values and starts the queue; the steps then run until the window is
        // idle.
        w->QueueWriteCommands(false);
        w->SendQueueHead();
        ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000)) << w->Memo1->toPlainText().toStdString();
    }
};

TEST_F(ZaehlRelaisEndToEnd, CountersAreReadWrittenAndReadBack)
{
    auto *w = OpenLoaded<TZaehlForm>(wkZaehl);
    TParaGrid *grid = w->ZaehlerGrid;
    // The grid may show ',' as the separator, while the station stores '.'.
    EXPECT_EQ(grid->GetCell(1, 1).replace(',', '.'), Value("EGES", 1));
    EXPECT_EQ(grid->GetCell(4, 3).replace(',', '.'), Value("EGEST1T2", 3));
    EXPECT_EQ(grid->GetCell(0, 3), "3:Pumpe/m3");

    grid->SetCell(2, 2, "12,5");
    Write(w);
    EXPECT_EQ(Value("EGEST1", 2), "12.5");
    EXPECT_EQ(grid->GetCell(2, 2).replace(',', '.'), "12.5");
    // After the read-back, no cell counts as changed.
    EXPECT_EQ(grid->CountChanged(), 0);
}

TEST_F(ZaehlRelaisEndToEnd, RelaysAreReadWrittenAndReadBack)
{
    auto *w = OpenLoaded<TRelaisForm>(wkRelais);
    TParaGrid *grid = w->RelaisDaten;
    EXPECT_EQ(grid->GetCell(1, 3), Value("RELAISNAME", 3));
    // Relay 3's mode is shown as text.
    EXPECT_EQ(grid->DisplayText(2, 3), "PROG");

    grid->SetCell(1, 1, "Kessel");
    grid->SetCell(3, 1, "1");
    Write(w);
    EXPECT_EQ(Value("RELAISNAME", 1), "Kessel");
    EXPECT_EQ(Value("REL@", 1), "1");
    EXPECT_EQ(grid->GetCell(3, 1), "1");
    EXPECT_EQ(grid->CountChanged(), 0);
}

} // namespace
