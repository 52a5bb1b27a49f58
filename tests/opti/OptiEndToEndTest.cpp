// The load optimisation window through the real LAN server to the station simulator and back.

#include "EndToEndTest.h"
#include "ModalAnswers.h"
#include "OptiForm.h"
#include "ParaGrid.h"

#include <QProgressBar>

namespace {

// A window is idle once its step list is empty and its gauge is hidden, which shows that its
// exchange with the station is over.
class OptiEndToEnd : public EndToEndTest
{
protected:
    static bool Idle(TOptiForm *w) { return w->Steps().StepList.isEmpty() && w->Gauge1->isHidden(); }
    ModalAnswers answers;   // the ready text after each load
};

TEST_F(OptiEndToEnd, ReadsTheStationSendsTheExampleAndReadsItBack)
{
    // All 64 PEINH entries on the simulated station are set to "kW" before the window reads them.
    sim.withModel([](StationModel &model) { model.attached().params["PEINH"] = std::vector<QString>(64, "kW"); });
    auto *w = static_cast<TOptiForm *>(main->DesktopWindows()->CreateWindow(wkOpti));
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000));
    EXPECT_EQ(w->Opti.Interval, 900);
    EXPECT_EQ(w->TableLeist->GetCell(1, 1), "Pumpe");
    EXPECT_EQ(w->Opti.ChannelNames.at(0), "Netz");

    w->OptiPopup(2);

    w->Beispiel1->trigger();
    w->BtnSendClick();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000));
    QString p1;
    sim.withModel([&](StationModel &model) {
        const auto &programmes = model.attached().pProgrammes;
        const auto it = programmes.find(1);
        p1 = it == programmes.end() ? QString() : it->second;
    });
    // Programme 1 on the station must now hold the example, in either of the two spellings the
    // test accepts.
    EXPECT_TRUE(p1.contains("K2") || p1.contains("pmom-2")) << p1.toStdString();

    // A second window reads the station afresh, and its tables must match what the first window
    // sent.
    auto *back = static_cast<TOptiForm *>(main->DesktopWindows()->CreateWindow(wkOpti));
    ASSERT_TRUE(WaitFor([back] { return Idle(back); }, 30000));
    EXPECT_EQ(back->TableLeist->GetCell(1, 2), "K2");
    EXPECT_EQ(back->TableLeist->GetCell(2, 2), "K3");
    EXPECT_EQ(back->TableZeit->RowCount(), w->TableZeit->RowCount());
    EXPECT_EQ(back->TableZeit->GetCell(2, 7), "18:00");
}

} // namespace
