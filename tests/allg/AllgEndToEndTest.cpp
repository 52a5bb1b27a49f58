// The general parameters window through the real LAN server to the station simulator and back.

#include "AllgForm.h"
#include "ClientTexts.h"
#include "EndToEndTest.h"
#include "ModalAnswers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <algorithm>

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

// From the request of a station window on the bus to the message in the window, the operator waits
// the server's bus timeout and at most its one-second tick, not the client's own supervision.
TEST_F(AllgEndToEnd, ASilentStationIsReportedWithinTheBusTimeoutAndASecond)
{
    ModalAnswers answers;   // the window shows the message in a box too
    sim.injectFaults({StationSim::Fault::Silence});
    const int64_t busTimeout = 3000;   // the server's ULANTIMEOUT default
    ASSERT_NE(main->DesktopWindows()->CreateWindow(wkAllg), nullptr);
    ASSERT_TRUE(WaitFor([&] { return !sim.frames().empty() && sim.frames().back().contains("whoami"); }));
    QElapsedTimer waited;   // from the request on the bus
    waited.start();
    const QString timeout = FormatText(CaptionText(SharedTextId::TimeoutStatus), {QString()});
    ASSERT_TRUE(WaitFor([&] { return !answers.seen.isEmpty(); }, 30000));
    // The tick, and a quarter second for a loaded machine to run the two programs' events.
    EXPECT_LE(waited.elapsed(), busTimeout + 1000 + 250);
    EXPECT_TRUE(answers.seen.constFirst().endsWith(timeout)) << answers.seen.join('|').toStdString();
}

// A station silent on every request: the server's give-up ends the read with one message, and the
// window asks nothing more of the station until the operator does.
TEST_F(AllgEndToEnd, ASilentStationEndsTheReadWithOneMessage)
{
    ModalAnswers answers;
    sim.injectFaults(std::vector<StationSim::Fault>(8, StationSim::Fault::Silence));
    const size_t before = sim.frames().size();
    auto *w = static_cast<TAllgForm *>(main->DesktopWindows()->CreateWindow(wkAllg));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([w] { return w->Steps().TimedOut; }, 30000));
    ProcessEventsFor(200);
    const std::vector<QByteArray> frames = sim.frames();
    EXPECT_TRUE(std::none_of(frames.begin() + qsizetype(before), frames.end(),
                             [](const QByteArray &f) { return f.contains("dirn"); }));
    ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join('|').toStdString();
    EXPECT_EQ(w->Meld->text(), answers.seen.constFirst());
    EXPECT_FALSE(w->TBtn17->isEnabled());
    EXPECT_FALSE(w->TBtn19->isEnabled());
}

} // namespace
