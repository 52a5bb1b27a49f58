// The channel window through the real LAN server to the station simulator and back.

#include "EndToEndTest.h"
#include "KanalForm.h"
#include "ParaGrid.h"

#include <QProgressBar>

namespace {

// Opens the channel window on the running main window and checks the whole path to the station
// simulator and back. It waits until the step list is empty and the gauge is hidden, then compares
// the grids with the attached station's model. Next it edits a channel name and a LON factor,
// queues and sends the writes, and waits again. The model must then hold the new values and the
// LON reset flag, and no grid cell may still count as changed.
class KanalEndToEnd : public EndToEndTest
{
protected:
    static bool Idle(TKanalForm *w) { return w->Steps().StepList.isEmpty() && w->Gauge1->isHidden(); }
    std::vector<QString> Values(const char *keyword)
    {
        std::vector<QString> values;
        // The values are copied out inside withModel, so the test keeps only a snapshot of the
        // model.
        sim.withModel([&](StationModel &model) { values = model.attached().params.at(keyword); });
        return values;
    }
};

TEST_F(KanalEndToEnd, ReadEditWriteAndReadBack)
{
    auto *w = static_cast<TKanalForm *>(main->DesktopWindows()->CreateWindow(wkKanal));
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000)) << w->Memo1->toPlainText().toStdString();
    const std::vector<QString> names = Values("KANAL");
    // Grid rows count from 1 (row 0 holds the titles) and model values count from 0, so row 1 is
    // compared with value 0.
    for (int row = 1; row <= int(names.size()); ++row)
        EXPECT_EQ(w->KanalDaten->GetCell(1, row), names.at(size_t(row - 1)));
    // The grid shows a decimal comma, and the model holds a point.
    EXPECT_EQ(w->LONDaten->GetCell(5, 2).replace(',', '.'), Values("LONFAK").at(1));
    EXPECT_EQ(w->KanalDaten->GetCell(13, 5), "1");   // "Format##" names channel 5

    w->KanalDaten->SetCell(1, 3, "Speicher");
    w->LONDaten->SetCell(5, 2, "4");
    // QueueWriteCommands only fills the step list. SendQueueHead starts sending, so the next wait
    // covers the writes and their read-backs.
    w->QueueWriteCommands(false);
    w->SendQueueHead();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000)) << w->Memo1->toPlainText().toStdString();
    EXPECT_EQ(Values("KANAL").at(2), "Speicher");
    EXPECT_EQ(Values("LONFAK").at(1), "4");
    // A LON change is followed by the LON reset, which leaves LONNEU at "1" in the model.
    EXPECT_EQ(Values("LONNEU").at(0), "1");
    EXPECT_EQ(w->KanalDaten->GetCell(1, 3), "Speicher");
    EXPECT_EQ(w->LONDaten->GetCell(5, 2), "4");
    for (TParaGrid *grid : w->Grids())
        EXPECT_EQ(grid->CountChanged(), 0);
}

} // namespace
