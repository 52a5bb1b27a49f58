// The optimisation window's programmes through the real main window and session: a refused send
// and the example messages, which need the write right.

#include "OptiForm.h"
#include "StationWindowFixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Sends a left-button press at (2,2) of the widget with no release, delivered directly rather than
// through the event queue.
void Click(QWidget *widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

class OptiProgrammeWindowTest : public StationWindowFixture
{
protected:
    void SetUp() override
    {
        StationWindowFixture::SetUp();
        // Every PFAKTOR value of the station becomes 3600, the factor the generator tests use.
        for (QString &factor : A1().params.at("PFAKTOR"))
            factor = "3600";
    }
    TOptiForm *Opti() { return OpenLoaded<TOptiForm>(wkOpti); }
    SimStation &A1() { return *server.model.find(2); }

    // Relay 1 sheds by the power of channel 2, relay 2 at 7000 and reconnects at 12.5; two
    // time rows; messages on the second port.
    void Fill(TOptiForm *w)
    {
        // Cells are addressed as column then row, and the column is the relay number.
        w->TableLeist->SetCell(1, 2, "K2");
        w->TableLeist->SetCell(1, 4, "30");
        w->TableLeist->SetCell(2, 2, "7000");
        w->TableLeist->SetCell(2, 3, "12,50");
        w->TableZeit->SetRowCount(3);
        const QStringList rows[] = {{"1.", "2", "06:30", "7000", ""}, {"2.", "0", "06:00", "7000", "1"}};
        for (int row = 1; row <= 2; ++row)
            for (int col = 0; col < 5; ++col)
                w->TableZeit->SetCell(col, row, rows[row - 1].at(col));
        w->EditSperr->setText("120");
        w->CheckRota->setChecked(true);
        RadioGroupItems(w->GroupZuschalt).at(0)->setChecked(true);
        RadioGroupItems(w->GroupMeld).at(1)->setChecked(true);
        w->Edit1->setText("AUS");
        w->Edit3->setText("EIN");
        w->Edit4->setText("a2");
    }
};

// An apostrophe in the shedding text makes generation refuse. Caption 158 appears, and the station
// gets neither a request nor a stored programme.
TEST_F(OptiProgrammeWindowTest, ARefusedSendSendsNothing)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    Fill(w);
    w->Edit1->setText("AUS',rel 1");
    const int first = int(server.requests.size());
    w->TBtn15->trigger();
    EXPECT_TRUE(WaitFor([this] { return answers.seen.contains(CaptionText(158)); }));
    ProcessEventsFor(50);
    EXPECT_TRUE(Since(first).isEmpty());
    EXPECT_TRUE(A1().pProgrammes.empty());

    // A time table without a valid row: its rows are shown as rejected.
    w->Edit1->setText("AUS");
    // Pmax 0 on every time row leaves no valid entry. The send is dropped again, and LabZeit shows
    // caption 976 filled with "1".
    for (int row = 1; row < w->TableZeit->RowCount(); ++row)
        w->TableZeit->SetCell(3, row, "0");
    w->TBtn15->trigger();
    ProcessEventsFor(50);
    EXPECT_TRUE(Since(first).isEmpty());
    EXPECT_EQ(w->LabZeit->text(), FormatText(CaptionText(976), {"1"}));
}

// With the write right, clicking the shedding example sends its one line to A1, and the label
// shows caption 1027 with OK. With read-only rights, neither the example nor the programme send
// produces a request.
TEST_F(OptiProgrammeWindowTest, TheExampleLabelsLetTheStationPrintWithTheWriteRightOnly)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    w->Edit1->setText("AUS");
    w->Edit2->setText("a2");
    int first = int(server.requests.size());
    Click(w->BspAbschalt);
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
    EXPECT_EQ(Since(first), QStringList{R"(A1: zeit-,reln-1,a2,!-- "\n\r%$ AUS %9.2! %<",!$')"});
    EXPECT_EQ(w->BspAbschalt->text(), FormatText(CaptionText(1027), {"OK"}));

    A1().rights = 2;    // reads, does not write
    TOptiForm *reader = Opti();
    ASSERT_NE(reader, nullptr);
    first = int(server.requests.size());
    Click(reader->BspZuschalt);
    reader->TBtn15->trigger();
    ProcessEventsFor(50);
    EXPECT_TRUE(Since(first).isEmpty());
}

} // namespace
