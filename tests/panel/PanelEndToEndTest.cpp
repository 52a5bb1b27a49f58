// The panel window opened from its menu, through the real LAN server to the station simulator.

#include "EndToEndTest.h"
#include "PanelForm.h"

#include <QMdiArea>
#include <QToolButton>

namespace {

using PanelEndToEnd = EndToEndTest;

TEST_F(PanelEndToEnd, ThePanelShowsTheSimulatedStationAndItsKeysReachIt)
{
    main->Menu().NewWindow.at(wkPanel)->trigger();
    const QList<QMdiSubWindow *> windows = main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_FALSE(windows.isEmpty());
    auto *w = qobject_cast<TDispForm *>(windows.last());
    ASSERT_NE(w, nullptr);
    QString name;
    sim.withModel([&](StationModel &model) { name = model.attached().name; });
    ASSERT_TRUE(WaitFor([&] { return w->LcdLines().value(0) == name; }, 30000)) << w->LcdLines().join('|').toStdString();
    // The model's name and the name field of the station's version reply.
    EXPECT_TRUE(w->windowTitle().contains("  [R72")) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" V%1]").arg(name))) << w->windowTitle().toStdString();
    ASSERT_TRUE(WaitFor([w] { return w->KeysEnabled(); }, 30000));
    w->Btn.at(PanelRow::BtnF1 + 1)->click();
    ASSERT_TRUE(WaitFor([w] { return w->LcdLines().value(1) == "Taste 2&"; }, 30000)) << w->LcdLines().join('|').toStdString();
}

} // namespace
