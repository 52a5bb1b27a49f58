// The general parameters window through the real LAN server to the station simulator and back.

#include "AllgForm.h"
#include "EndToEndTest.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>

namespace {

class AllgEndToEnd : public EndToEndTest
{
protected:
    static bool Idle(const TStationForm *w) { return w->Steps().StepList.isEmpty() && w->Gauge1->isHidden(); }
    QString Value(const char *keyword, size_t row = 0)
    {
        QString value;
        sim.withModel([&](StationModel &model) { value = model.attached().params.at(keyword).at(row); });
        return value;
    }
};

TEST_F(AllgEndToEnd, ReadEditWriteAndReadBack)
{
    auto *w = static_cast<TAllgForm *>(main->DesktopWindows()->CreateWindow(wkAllg));
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000)) << w->Memo1->toPlainText().toStdString();
    EXPECT_EQ(w->EditStation->text(), Value("STATION"));
    EXPECT_EQ(w->EditInter->text(), "15 min");
    EXPECT_EQ(w->EditMdJ->text(), Value("MONBEG"));

    w->EditGruppe->setText("Halle 7");
    w->EditMdJ->setValue(10);
    w->BtnSendClick();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000)) << w->Memo1->toPlainText().toStdString();
    EXPECT_EQ(Value("GRUPPE"), "Halle 7");
    EXPECT_EQ(Value("MONBEG"), "10");
    EXPECT_EQ(w->EditGruppe->text(), "Halle 7");
    EXPECT_EQ(w->CountChanges(), 0);
}

} // namespace
