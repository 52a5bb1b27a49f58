// The load optimisation window, opened from the program's menu, driven offscreen through the
// real main window and its server session against the station simulator's stations.

#include "ChildHost.h"
#include "IniFile.h"
#include "LstgDreieck.h"
#include "OptiForm.h"
#include "StationIdent.h"
#include "StationWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTabWidget>

namespace {

// Collects every cell of one row, from column 0 to ColCount-1, so the label column is included.
// Row 1 of a seven-column power table gives seven strings, the first being "Relaisname".
QStringList Row(const ParaTable *grid, int row)
{
    QStringList cells;
    for (int col = 0; col < grid->ColCount(); ++col)
        cells << grid->GetCell(col, row);
    return cells;
}

// Returns the index of the first checked button among the group's radio items, or -1 when none is
// checked. Tests compare these indices so that two windows can be matched without relying on
// button captions.
int Checked(const QGroupBox *group)
{
    const QList<QRadioButton *> items = RadioGroupItems(group);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked())
            return i;
    return -1;
}

// Adds to the window fixture the helpers these tests share: replacing station lists, opening the
// window, the two stations used, and driving the online display by the fake clock.
class OptiWindowTest : public StationWindowFixture
{
protected:
    // Programme lists of the station's own.
    void Lists(const QStringList &h, const QStringList &p)
    {
        // Replaces the simulator's answers to "hlist" and "plist" with fixed lines. The lambdas
        // capture copies of the lists, so the answers stay valid after this call returns.
        server.model.addCommand("hlist", [h](StationModel &, SimStation &, const QString &) { return h; });
        server.model.addCommand("plist", [p](StationModel &, SimStation &, const QString &) { return p; });
    }
    // Opens the window through the menu kind wkOpti by way of OpenLoaded. The test that needs a
    // load still in progress uses Open instead.
    TOptiForm *Opti() { return OpenLoaded<TOptiForm>(wkOpti); }
    // Station number 2 of the simulator model; the pointer from find is dereferenced unchecked, so
    // that station must exist.
    SimStation &A1() { return *server.model.find(2); }
    // Station B with every right.
    SimStation &B()
    {
        // Station number 11. Its rights are set to 5 on every call, so a test gets the full-rights
        // station before it changes its parameters.
        SimStation &b = *server.model.find(11);
        b.rights = 5;
        return b;
    }
    // Polls of the online display until the condition holds.
    bool Polled(const std::function<bool()> &until)
    {
        // Each round moves the fake clock on by one second and then runs events for 10 ms, so the
        // display's timer can fire and its reply can arrive before the condition is checked.
        // WaitFor gives up after 20000.
        return WaitFor([&] {
            fake.advance(1000);
            ProcessEventsFor(10);
            return until();
        }, 20000);
    }
    // Counts the online display's polls, which are the requests carrying "a0,sync/".
    int Polls() const { return int(server.requests.filter("a0,sync/").size()); }
};

TEST_F(OptiWindowTest, TheMenuItemReadsTheStationIntoTheWindow)
{
    // H2 is an empty entry, and "P 17" has a blank inside its key; the assertions below check that
    // both still land at their numbers.
    Lists({"H1='zeit*_-, a10'", "H2=''"}, {"P0='itv#-, sync/'", "P 17='a10=., !-- \"x y\"'"});
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    // The load reads identity and directory first, then interval, factors, channel names, units
    // and relay names, and the two programme lists come last.
    EXPECT_EQ(server.requests,
              QStringList({"whoami", "aa:dirn_,ver.,dirn_,dirn", "A1: itv#", "A1: pfaktor## **", "A1: kanal## **",
                           "A1: PEinh## **", "A1: relaisname## **", "A1: hlist", "A1: plist"}));
    EXPECT_EQ(w->windowTitle(), "Parametrierung OXAopt");
    EXPECT_EQ(w->PageControl1->count(), 3);
    EXPECT_EQ(w->PageControl1->tabText(2), "Dreieck");
    // The period factor is the interval over an hour: 900 / 3600 = 0.25.
    EXPECT_EQ(w->Opti.Interval, 900);
    EXPECT_DOUBLE_EQ(w->Opti.PeriodFactor, 0.25);
    EXPECT_EQ(w->OnlineDisplay->LstgDreieck1->Intervall(), 900);
    EXPECT_EQ(w->Opti.ChannelCount, 64);
    EXPECT_EQ(w->Opti.ChannelNames.at(1), "Kessel");
    EXPECT_EQ(w->Opti.Units.at(2), "m3/h");
    EXPECT_FLOAT_EQ(w->Opti.Factors.at(63), 1);
    // The label shows name/unit of the channel typed in EditOptKana. The default 1 gives
    // "Netz/kW", and "K3" is taken as channel 3. 65 lies beyond the 64 channels, so both name and
    // unit are empty and only "/" remains.
    EXPECT_EQ(w->LabOptKan->text(), "Netz/kW");
    w->EditOptKana->setText("K3");
    EXPECT_EQ(w->LabOptKan->text(), "Pumpe/m3/h");
    w->EditOptKana->setText("65");
    EXPECT_EQ(w->LabOptKan->text(), "/");

    // Six relays: their names in the power table's first row and beside the LEDs.
    EXPECT_EQ(w->TableLeist->ColCount(), 7);
    EXPECT_EQ(Row(w->TableLeist, 1), QStringList({"Relaisname", "Pumpe", "Licht", "Heiz", "Alarm", "Relais5", "Relais6"}));
    EXPECT_EQ(Row(w->TableLeist, 2), QStringList({"Abschaltleistung", "0", "0", "0", "0", "0", "0"}));
    // The header row numbers the relay ("Relais 6"), while row 1 holds the name the station sent
    // ("Relais6").
    EXPECT_EQ(w->TableLeist->GetCell(6, 0), "Relais 6");
    EXPECT_EQ(w->OnlineDisplay->LabLEDs.at(5)->text(), "Relais6");
    EXPECT_EQ(w->OnlineDisplay->Shapes.at(0)->Brush, QColor(0, 0xFF, 0));
    EXPECT_FALSE(w->OnlineDisplay->Shapes.at(5)->isHidden());
    EXPECT_EQ(w->TableZeit->ColCount(), 5);
    // Before anything is entered, the time table has a single row of defaults.
    EXPECT_EQ(Row(w->TableZeit, 1), QStringList({"1.", "0", "00:00", "0", ""}));
    EXPECT_EQ(w->TableZeit->DisplayText(1, 1), "Mo-So");

    // The programme lists by number: blanks and apostrophes gone, inside quotes kept for P 17.
    ASSERT_EQ(w->Opti.HList.size(), 3);
    EXPECT_EQ(w->Opti.HList.at(1), "zeit*_-,a10");
    ASSERT_EQ(w->Opti.PList.size(), 18);
    EXPECT_EQ(w->Opti.PList.at(0), "itv#-,sync/");
    EXPECT_EQ(w->Opti.PList.at(17), "a10=.,!--\"x y\"");

    // Ready with the write right: send enabled.
    EXPECT_TRUE(w->TBtn15->isEnabled());
}

// A read that goes through is told of in the status line alone; the time table as read (its one
// row of Pmax 0) is flagged only when the operator checks it.
TEST_F(OptiWindowTest, ASuccessfulReadShowsNoBoxAndFlagsNoRow)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Meld->text(), "Die Parameter wurden gelesen.");
    EXPECT_EQ(w->LabZeit->text(), "&Zeittabelle");
    EXPECT_FALSE(w->LabZeit->styleSheet().contains("red"));
    // Gives a deferred message box time to appear in answers.seen, so the empty list below really
    // means no box was shown.
    ProcessEventsFor(50);
    EXPECT_EQ(answers.seen, QStringList());

    // The time table's one default row has Pmax 0, so the check flags it from row 1 and colours
    // the label red.
    w->OptiPopup(2);   // the time table's popup
    w->Tabelletesten1->trigger();
    EXPECT_EQ(w->LabZeit->text(), "Ungültige Einträge ab Zeile 1");
    EXPECT_TRUE(w->LabZeit->styleSheet().contains("red"));
}

TEST_F(OptiWindowTest, SentProgrammesReadBackIntoTheNextWindow)
{
    TOptiForm *flow = Opti();
    ASSERT_NE(flow, nullptr);
    // The example sets channel K3, measured in m3/h, against limits in kW. The send is refused
    // with a "passt nicht" message and no steps are queued.
    flow->OptiPopup(2);
    flow->Beispiel1->trigger();
    // The example's K3 is a flow in m3/h: the programmes would compare it with kW.
    flow->TBtn15->trigger();
    EXPECT_TRUE(WaitFor([this] { return answers.seen.filter("passt nicht").size() == 1; }));
    EXPECT_TRUE(flow->Steps().StepList.isEmpty());

    // Every unit becomes kW and channel 1 gets the factor 1800, so the next send passes and the
    // triangle's factor can be checked against 1800.
    A1().params["PEINH"] = std::vector<QString>(64, "kW");
    A1().params["PFAKTOR"].at(0) = "1800";
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    w->OptiPopup(2);
    w->Beispiel1->trigger();
    // The request count is taken before the send, so Since(first) yields only the lines the send
    // wrote.
    const int first = int(server.requests.size());
    w->TBtn15->trigger();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
    const QStringList sent = Since(first);
    ASSERT_FALSE(sent.isEmpty()) << answers.seen.join('|').toStdString();
    // The send starts with P0 and ends with H17.
    EXPECT_TRUE(sent.first().startsWith("A1: P0='itv#-,sync/,")) << sent.first().toStdString();
    EXPECT_TRUE(sent.last().startsWith("A1: H17=")) << sent.last().toStdString();
    EXPECT_EQ(w->Opti.OptKanal, 1);

    TOptiForm *back = Opti();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back, w);
    // Numeric cells (class 0) read back formatted, so the read-back text goes through TextToSingle
    // and QString::number before it is compared with the typed one. For example "7000.00" becomes
    // "7000". Channel references such as "K2" are compared as text.
    for (int row = 2; row <= 5; ++row)
        for (int col = 1; col <= 2; ++col)
            EXPECT_EQ(ClassifyThresholdCell(back->TableLeist->GetCell(col, row)) == 0
                          ? QString::number(TextToSingle(back->TableLeist->GetCell(col, row)))
                          : back->TableLeist->GetCell(col, row),
                      w->TableLeist->GetCell(col, row)) << row << "/" << col;
    // Row 0 is the header and is skipped; every data row must come back unchanged.
    ASSERT_EQ(back->TableZeit->RowCount(), w->TableZeit->RowCount());
    for (int row = 1; row < w->TableZeit->RowCount(); ++row)
        EXPECT_EQ(Row(back->TableZeit, row), Row(w->TableZeit, row)) << row;
    EXPECT_EQ(back->CheckRota->isChecked(), w->CheckRota->isChecked());
    EXPECT_EQ(Checked(back->GroupZuschalt), Checked(w->GroupZuschalt));
    EXPECT_EQ(back->Edit1->text(), "EIN");
    // The triangle scales by the factor of the channel that P0 names, as after the send.
    EXPECT_DOUBLE_EQ(w->OnlineDisplay->LstgDreieck1->PFaktor(), 1800);
    EXPECT_DOUBLE_EQ(back->OnlineDisplay->LstgDreieck1->PFaktor(), 1800);
    // The read went through: its ready text is a notice, not an error in red.
    EXPECT_EQ(back->Meld->text(), "Die Parameter wurden gelesen.");
    EXPECT_NE(back->Meld->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(back->PageControl1->currentIndex(), 0);
    EXPECT_FALSE(back->OnlineDisplay->Online);
    // A window saved with the online display on the triangle page starts it again after reading.
    back->SavedPage = -3;
    back->AnalyseProgrammes();
    EXPECT_EQ(back->PageControl1->currentIndex(), 2);
    EXPECT_TRUE(back->OnlineDisplay->Online);
    EXPECT_TRUE(back->Polling());
    // Stops the polling started just above before the label click is tested.
    back->BtnOptStartClick();

    // The example label: the station prints the shedding message once; its reply is shown.
    const int examples = int(server.requests.size());
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(back->BspAbschalt, &click);
    ASSERT_TRUE(WaitFor([back] { return Idle(back); }, 20000));
    ASSERT_EQ(Since(examples).size(), 1);
    EXPECT_TRUE(Since(examples).first().contains(" EIN ")) << Since(examples).first().toStdString();
    EXPECT_TRUE(back->BspAbschalt->text().startsWith("Beispiel Abschaltung: ")) << back->BspAbschalt->text().toStdString();
}

// A user who may only read sees the refusal in red; choosing the shown station again shows the
// first page; a reply while no step waits is shown with its number of lines.
TEST_F(OptiWindowTest, ReadOnlyInRedTheSameStationOnTheFirstPageAndARepliesLineCount)
{
    // Rights 2 allow reading only: the load succeeds, but sending stays disabled and the message
    // is shown in red.
    A1().rights = 2;
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->TBtn15->isEnabled());
    EXPECT_EQ(w->Meld->palette().color(QPalette::Window), QColor(Qt::red));
    ASSERT_GT(w->ComboBox1->count(), 1);
    // Choosing the station already shown returns to the first page and sends nothing.
    w->PageControl1->setCurrentIndex(2);
    const int sent = int(server.requests.size());
    w->ComboBox1Change();
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
    EXPECT_EQ(int(server.requests.size()), sent);

    // A command queued straight to the host has no step waiting for its reply. The window shows
    // the shared caption followed by the reply's line count, here 1.
    w->Host().QueueChildCommand(w->Handle(), "A1: ver.", 0);
    const QString shown = CaptionText(SharedTextId::ReplyWithoutStep) + " 1";
    EXPECT_TRUE(WaitFor([&] { return answers.seen.contains(shown); })) << answers.seen.join('|').toStdString();
}

TEST_F(OptiWindowTest, AnotherStationWithFourRelaysKeepsTheChannelsItDoesNotName)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    // Five relay names are given, yet the window shows four relays.
    B().params["RELAISNAME"] = {"B1", "B2", "B3", "B4", "B5"};
    // Only unit 0 is sent. The other units keep the values read from A1, which is why unit 2 is
    // still "m3/h" further down.
    B().params["PEINH"] = {"MW"};
    B().params["ITV"] = {"3600"};
    ChangeStation(w, 11);
    EXPECT_EQ(w->TableLeist->ColCount(), 5);
    EXPECT_EQ(Row(w->TableLeist, 1), QStringList({"Relaisname", "B1", "B2", "B3", "B4"}));
    EXPECT_TRUE(w->OnlineDisplay->Shapes.at(4)->isHidden());
    EXPECT_TRUE(w->OnlineDisplay->LabLEDs.at(5)->isHidden());
    EXPECT_FALSE(w->OnlineDisplay->Shapes.at(3)->isHidden());
    EXPECT_EQ(w->Opti.RelayCount, 4);
    EXPECT_EQ(w->Opti.ChannelCount, 32);
    EXPECT_EQ(w->Opti.Units.at(0), "MW");
    EXPECT_EQ(w->Opti.Units.at(2), "m3/h");   // from A1
    EXPECT_EQ(w->Opti.Interval, 3600);
    // 3600 / 3600 = 1.
    EXPECT_DOUBLE_EQ(w->Opti.PeriodFactor, 1);
    EXPECT_EQ(w->UpDownOptKan->Max, 32);
}

TEST_F(OptiWindowTest, AStationChangeDuringTheLoadWaitsForTheReplyInFlight)
{
    B().params["ITV"] = {"1800"};
    B().params["RELAISNAME"] = {"B1", "B2", "B3", "B4"};
    // Each reply is delayed by 50 ms, so the station change below arrives while A1's interval
    // request is still unanswered.
    server.delayMs = 50;
    TOptiForm *w = Open<TOptiForm>(wkOpti);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([this] { return server.requests.contains("A1: itv#"); }));
    w->ComboBox1->setCurrentIndex(StationListIndex(w->Steps().Stations, 11));
    w->ComboBox1Change();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
    EXPECT_EQ(w->Steps().ShownStation, 11);
    // Once A1's interval request has gone out, every later request is for B. The reply in flight
    // was awaited, and A1's remaining load steps were dropped.
    const QStringList after = server.requests.mid(server.requests.indexOf("A1: itv#") + 1);
    EXPECT_EQ(after, QStringList({"B: whoami", "aa:dirn_,B: ver.,B: dirn_,dirn", "B: itv#", "B: pfaktor## **",
                                  "B: kanal## **", "B: PEinh## **", "B: relaisname## **", "B: hlist", "B: plist"}));
    EXPECT_EQ(w->Opti.Interval, 1800);
    EXPECT_EQ(Row(w->TableLeist, 1), QStringList({"Relaisname", "B1", "B2", "B3", "B4"}));
}

TEST_F(OptiWindowTest, ARefusalEndsTheLoadAndAMessageLineDoesNot)
{
    // A reply in angle brackets is a message line: it is shown, but it does not end the load.
    server.model.addCommand("kanal", [](StationModel &, SimStation &, const QString &) {
        return QStringList{"<<KANAL BELEGT>>"};
    });
    // The locked parameter makes the station refuse the relay names, which ends the load before
    // the lists are asked for.
    A1().locked.insert("RELAISNAME");
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    // mid(2) skips the identity and directory requests.
    EXPECT_EQ(server.requests.mid(2), QStringList({"A1: itv#", "A1: pfaktor## **", "A1: kanal## **",
                                                   "A1: PEinh## **", "A1: relaisname## **"}));
    EXPECT_TRUE(WaitFor([this] { return answers.seen.contains("<<KANAL BELEGT>>"); }));
    // Channel names stay empty, but the units, read after the message line, still arrive.
    EXPECT_EQ(w->Opti.ChannelNames.at(0), "");
    EXPECT_EQ(w->Opti.Units.at(0), "kW");
    // After a refused load, sending stays disabled while TBtn19 stays enabled.
    EXPECT_FALSE(w->TBtn15->isEnabled());
    EXPECT_TRUE(w->TBtn19->isEnabled());
    EXPECT_TRUE(w->Opti.PList.isEmpty());
}

TEST_F(OptiWindowTest, TheOnlineDisplayFollowsThePeriodsOfTheStation)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    // The simulator reports second 891 of its period.
    A1().periodSecond = 891;
    w->PageControl1->setCurrentIndex(2);
    w->BtnOptStartClick();
    EXPECT_EQ(w->OnlineDisplay->BtnOptStart->text(), "Stop");
    EXPECT_TRUE(w->OnlineDisplay->Online);

    // The first reply opens a period: a19 750 / 0.25 is the ordered power 3000.
    ASSERT_TRUE(Polled([w] { return w->OnlineDisplay->LastSecond == 891; }));
    EXPECT_EQ(server.requests.filter("a0,sync/").first(), "A1: a0,sync/,a2,a19,!,!,!,!,eint## 1,rel## **");
    EXPECT_DOUBLE_EQ(w->OnlineDisplay->LstgDreieck1->Bestellt(), 3000);
    EXPECT_DOUBLE_EQ(w->OnlineDisplay->LstgDreieck1->YMax(), 4000);
    EXPECT_DOUBLE_EQ(w->OnlineDisplay->LstgDreieck1->YScaleUpDown(), 1000);
    EXPECT_EQ(w->OnlineDisplay->LstgDreieck1->Bezeichner(), "Netz");
    EXPECT_EQ(w->OnlineDisplay->LstgDreieck1->Einheit(), "kW");
    EXPECT_EQ(w->OnlineDisplay->LabIntervall->text(), "Sekunde 891 der Periode");
    // Relays "0;1;0;1;0;0": 2 and 4 shed.
    EXPECT_EQ(w->OnlineDisplay->Shapes.at(1)->Brush, QColor(0xFF, 0, 0));
    EXPECT_EQ(w->OnlineDisplay->Shapes.at(3)->Brush, QColor(0xFF, 0, 0));
    EXPECT_EQ(w->OnlineDisplay->Shapes.at(0)->Brush, QColor(0x80, 0x80, 0x80));

    // The next second goes on in the period: energy so far / 0.25 plus a0 for the rest.
    ASSERT_TRUE(Polled([w] { return w->OnlineDisplay->LastSecond == 894; }));
    // 2400 × 894 / 3600 = 596 so far, and 596 / 0.25 = 2384. Adding 2400 × (900 − 894) / 900 = 16
    // for the remaining seconds gives a trend of 2400.
    const double energy = 2400.0 * 894 / 3600;
    EXPECT_NEAR(w->OnlineDisplay->LstgDreieck1->TrendLstg(), energy / 0.25 + 2400.0 * 6 / 900, 0.1);
    // Within a period the curve rises, so the sample at 149 is above the one at 148. It is kept to
    // find it again in the previous curve.
    const float sample = w->OnlineDisplay->LstgDreieck1->CurrentCurve().at(149);
    EXPECT_GT(sample, w->OnlineDisplay->LstgDreieck1->CurrentCurve().at(148));

    // An error reply keeps the period.
    A1().locked.insert("REL");
    const int before = Polls();
    ASSERT_TRUE(Polled([this, before] { return Polls() >= before + 2; }));
    EXPECT_EQ(w->OnlineDisplay->LastSecond, 894);
    A1().locked.erase("REL");

    // A falling second starts the next period; the one before becomes the previous curve.
    ASSERT_TRUE(Polled([w] { return w->OnlineDisplay->LastSecond < 894; }));
    EXPECT_FLOAT_EQ(w->OnlineDisplay->LstgDreieck1->PreviousCurve().at(149), sample);
    EXPECT_FLOAT_EQ(w->OnlineDisplay->LstgDreieck1->CurrentCurve().at(149), 0);

    // Stop: no more polls.
    w->BtnOptStartClick();
    EXPECT_EQ(w->OnlineDisplay->BtnOptStart->text(), "Start");
    // Lets any reply already in flight arrive before the count is taken. Fifteen simulated seconds
    // afterwards must add no poll.
    ProcessEventsFor(50);
    const int stopped = Polls();
    for (int i = 0; i < 5; ++i) {
        fake.advance(3000);
        ProcessEventsFor(10);
    }
    EXPECT_EQ(Polls(), stopped);
}

TEST_F(OptiWindowTest, TheExampleFillsTheWindowAndTheStationList)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    w->OptiPopup(2);
    w->Beispiel1->trigger();
    QStringList stations;
    for (int i = 0; i < w->ComboBox1->count(); ++i)
        stations << w->ComboBox1->itemText(i);
    // Besides the settings, the example fills the station list with three stations and selects the
    // first.
    EXPECT_EQ(stations, QStringList({"A:Produkt", "B:Presse", "C:Ofen"}));
    EXPECT_EQ(w->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(w->EditOptKana->text(), "1");
    EXPECT_EQ(w->EditSperr->text(), "120");
    EXPECT_FALSE(w->CheckGlatt->isChecked());
    EXPECT_EQ(w->EditGlatt->text(), "IN-6");
    EXPECT_TRUE(w->ZahlCheck->isChecked());
    EXPECT_TRUE(w->CheckRota->isChecked());
    EXPECT_EQ(Checked(w->GroupZuschalt), 0);
    EXPECT_TRUE(w->Edit3->isEnabled());
    EXPECT_EQ(Checked(w->GroupMeld), 0);
    EXPECT_TRUE(w->CheckZeit->isChecked() && w->CheckRelay->isChecked() && w->CheckPMom->isChecked());
    EXPECT_EQ(QStringList({w->Edit1->text(), w->Edit2->text(), w->Edit3->text(), w->Edit4->text()}),
              QStringList({"EIN", "a2", "AUS", "a2"}));
    EXPECT_EQ(Row(w->TableLeist, 1).mid(1, 4), QStringList({"Pumpe", "Licht", "Heiz", "Alarm"}));
    EXPECT_EQ(Row(w->TableLeist, 2), QStringList({"Abschaltleistung:", "K2", "K3", "0", "0", "0", "0"}));
    EXPECT_EQ(Row(w->TableLeist, 4), QStringList({"Vorlaufzeit:", "30", "35", "0", "0", "0", "0"}));
    // The time table sorted by time, day class and condition.
    ASSERT_EQ(w->TableZeit->RowCount(), 8);
    QStringList rows;
    for (int row = 1; row < 8; ++row)
        rows << Row(w->TableZeit, row).join('/');
    EXPECT_EQ(rows, QStringList({"1./0/06:00/7000.00/0", "2./0/06:00/7000.00/1", "3./2/06:00/7000.00/0",
                                 "4./0/07:30/2500.00/0", "5./2/07:30/4500.00/1", "6./0/12:00/4500.00/0",
                                 "7./0/18:00/2500.00/0"}));
    EXPECT_EQ(w->LabZeit->text(), "&Zeittabelle");

    // The reconnection order "none" disables the reconnection message.
    RadioGroupItems(w->GroupZuschalt).at(2)->setChecked(true);
    EXPECT_FALSE(w->Edit3->isEnabled());
    EXPECT_FALSE(w->Edit4->isEnabled());
}

// In a German desktop the window writes its power limits with the station's '.': walking
// through them changes none of them, and the send takes them.
TEST_F(OptiWindowTest, PowerLimitsTheWindowWroteSurviveAWalkInAGermanDesktop)
{
    // Sets the German locale for this test only. The destructor restores the previous default even
    // when an ASSERT returns early.
    struct GermanDesktop
    {
        const QLocale before;
        GermanDesktop() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~GermanDesktop() { QLocale::setDefault(before); }
    } german;
    A1().params["PEINH"] = std::vector<QString>(64, "kW");
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    w->OptiPopup(2);
    w->Beispiel1->trigger();
    // Column 3 holds Pmax. It keeps the '.' decimal separator even though the locale's separator
    // is ','.
    const QStringList limits = Column(w->TableZeit, 3);
    ASSERT_EQ(limits.first(), "7000.00");
    // Entering and leaving every Pmax cell must not reformat it under the German locale.
    for (int row = 1; row < w->TableZeit->RowCount(); ++row)
        w->TableZeit->SetCurrentCell(3, row);
    w->TableZeit->SetCurrentCell(2, 1);
    EXPECT_EQ(Column(w->TableZeit, 3), limits);

    const int first = int(server.requests.size());
    w->TBtn15->trigger();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
    const QString sent = Since(first).join('\n');
    // The expected 6300000 equals 7000 × 900, the first limit times the interval read at load. It
    // holds only if "7000.00" was taken as seven thousand.
    EXPECT_TRUE(sent.contains("a19=6300000")) << sent.toStdString() << answers.seen.join('|').toStdString();
}

// Save writes the window's settings as a file that Load reads back into the same window; the
// example stays where it was asked for.
TEST_F(OptiWindowTest, SaveWritesASettingsFileThatLoadsTheSameWindowBack)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    w->OptiPopup(2);
    w->Beispiel1->trigger();
    // These add a compound command, a non-ASCII text and a compound condition, so the file must
    // keep commas, '&' and 'ö'/'ß'.
    w->Edit2->setText("a5,a6,&");
    w->Edit3->setText("Größe");
    w->TableZeit->SetCell(4, 2, "a5,a6,&");
    w->CheckTimeTable();
    RadioGroupItems(w->GroupMeld).at(1)->setChecked(true);
    w->CheckGlatt->setChecked(true);
    // Snapshots every edit, radio group, check box and table row below the header, so save and
    // load can be compared as a whole.
    const auto state = [w] {
        QStringList all{w->EditOptKana->text(), w->EditSperr->text(), w->EditGlatt->text(), w->EditAnderer->text(),
                        w->Edit1->text(), w->Edit2->text(), w->Edit3->text(), w->Edit4->text(),
                        QString::number(Checked(w->GroupZuschalt)), QString::number(Checked(w->GroupMeld))};
        for (const QCheckBox *box : {w->CheckRota, w->CheckGlatt, w->ZahlCheck, w->CheckZeit, w->CheckRelay, w->CheckPMom})
            all << QString::number(box->isChecked());
        for (const TParaGrid *grid : {w->TableLeist, w->TableZeit})
            for (int row = 1; row < grid->RowCount(); ++row)
                all << Row(grid, row).join('|');
        return all;
    };
    const QStringList saved = state();
    const QString path = dir.filePath("SAVED.OPT");
    // The answer to the file dialog.
    answers.fileName = path;
    w->TBtn17->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file is written in Windows-1252 with CRLF line ends, so "Größe" appears as single bytes.
    EXPECT_TRUE(bytes.contains("Gr\xF6\xDF" "e"));    // Windows-1252
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(w->ComboBox1->currentText(), "A:Produkt");   // saving leaves the station list alone

    // Everything changed, then the file loaded: the window as it was saved.
    w->EditSperr->setText("99");
    w->Edit1->setText("x");
    w->CheckRota->setChecked(false);
    RadioGroupItems(w->GroupZuschalt).at(2)->setChecked(true);
    w->TableLeist->SetCell(1, 2, "K9");
    w->TableZeit->SetRowCount(2);
    w->TBtn13->trigger();
    EXPECT_EQ(state(), saved);
}

TEST_F(OptiWindowTest, ASettingsFileIsReadInItsCodePage)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    const QString path = dir.filePath("TEST.OPT");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QStringEncoder encoder("Windows-1252");
        // A hand-made settings file in Windows-1252. The last row's number "20." and its condition
        // "x" test that rows are renumbered and conditions kept as text.
        file.write(encoder.encode(QStringLiteral(
            "D:\t3\t60\t1\t20\t0\t4\t0\t1\r\n"
            "1\t0\t0\t1\tÜberlast\tk1\tfrei\tk2\r\n"
            "\r\n\r\n"
            "Abschaltleistung:\tK5:120\t7000\r\n"
            "Zuschaltleistung:\t5000\t0\r\n"
            "Vorlaufzeit:\t30\r\n"
            "mini.Abschaltdauer:\t60\t0\r\n"
            "Leer\tGültigkeit\r\n"
            "1.\t2\t06:00\t7000\t\r\n"
            "2.\t5\t07:30\t4500\tA5\r\n"
            "20.\t0\t18:00\t2500\tx\r\n")));
    }
    // The online display is started on page 2 first: loading the file stops it and returns to page
    // 0.
    w->PageControl1->setCurrentIndex(2);
    w->BtnOptStartClick();
    answers.fileName = path;
    w->TBtn13->trigger();
    EXPECT_FALSE(w->OnlineDisplay->Online);
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
    EXPECT_EQ(w->EditOptKana->text(), "3");
    EXPECT_EQ(w->LabOptKan->text(), "Pumpe/m3/h");
    EXPECT_TRUE(w->CheckGlatt->isChecked());
    EXPECT_EQ(Checked(w->GroupZuschalt), 1);
    EXPECT_EQ(Checked(w->GroupMeld), 1);
    EXPECT_EQ(w->Edit1->text(), "Überlast");
    EXPECT_TRUE(w->CheckPMom->isChecked());
    EXPECT_EQ(Row(w->TableLeist, 2).mid(1, 3), QStringList({"K5:120", "7000", "0"}));
    EXPECT_EQ(Row(w->TableLeist, 4).mid(1, 2), QStringList({"30", "0"}));
    // Three data rows plus the header. Row numbers are rewritten as 1. to 3., and Pmax gets two
    // decimals.
    ASSERT_EQ(w->TableZeit->RowCount(), 4);
    EXPECT_EQ(Row(w->TableZeit, 1), QStringList({"1.", "2", "06:00", "7000.00", ""}));
    EXPECT_EQ(Row(w->TableZeit, 2), QStringList({"2.", "5", "07:30", "4500.00", "A5"}));
    EXPECT_EQ(Row(w->TableZeit, 3), QStringList({"3.", "0", "18:00", "2500.00", "x"}));

    // A file that cannot be read changes nothing and says so.
    answers.fileName = dir.filePath("MISSING.OPT");
    w->TBtn13->trigger();
    EXPECT_TRUE(w->Meld->text().contains("MISSING.OPT"));
    EXPECT_EQ(w->TableZeit->RowCount(), 4);
}

TEST_F(OptiWindowTest, RowsAreInsertedAsCopiesAndDeletedUpToTheLimits)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    w->OptiPopup(2);
    w->Beispiel1->trigger();
    w->OptiPopup(2);
    EXPECT_TRUE(w->Zeileeinfgen1->isEnabled());
    EXPECT_FALSE(w->Linienfarbe1->isEnabled());
    // Inserting copies the current row (row 2) beneath it as row 3. The old rows 3 to 7 move down
    // to 4 to 8.
    w->TableZeit->SetCurrentCell(1, 2);
    w->Zeileeinfgen1Click();
    ASSERT_EQ(w->TableZeit->RowCount(), 9);
    EXPECT_EQ(Row(w->TableZeit, 3), QStringList({"3.", "0", "06:00", "7000.00", "1"}));
    EXPECT_EQ(Row(w->TableZeit, 4), QStringList({"4.", "2", "06:00", "7000.00", "0"}));
    EXPECT_EQ(Row(w->TableZeit, 8), QStringList({"8.", "0", "18:00", "2500.00", "0"}));

    // The copy is a duplicate: the check sorts it out and shows it below in red.
    w->Tabelletesten1Click();
    EXPECT_EQ(w->LabZeit->text(), "Ungültige Einträge ab Zeile 8");
    EXPECT_EQ(w->TableZeit->Row(), 8);
    EXPECT_EQ(Row(w->TableZeit, 8).mid(1), QStringList({"0", "06:00", "7000.00", "1"}));

    // Deleting row 1 renumbers the rest, so the former row 2 is now "1.".
    w->TableZeit->SetCurrentCell(1, 1);
    w->Zeilelschen1Click();
    ASSERT_EQ(w->TableZeit->RowCount(), 8);
    EXPECT_EQ(Row(w->TableZeit, 1), QStringList({"1.", "0", "06:00", "7000.00", "1"}));
    EXPECT_EQ(Row(w->TableZeit, 7), QStringList({"7.", "0", "06:00", "7000.00", "1"}));

    // Once the table has OptiMaxTimeRows rows, a further insert is ignored.
    while (w->TableZeit->RowCount() < OptiMaxTimeRows)
        w->Zeileeinfgen1Click();
    w->Zeileeinfgen1Click();
    EXPECT_EQ(w->TableZeit->RowCount(), OptiMaxTimeRows);

    // The colour items belong to the triangle.
    w->OptiPopup(3);
    EXPECT_FALSE(w->Zeileeinfgen1->isEnabled());
    EXPECT_TRUE(w->Hintergrundfarbe1->isEnabled());
    w->Zeilelschen1Click();
    EXPECT_EQ(w->TableZeit->RowCount(), OptiMaxTimeRows);
}

TEST_F(OptiWindowTest, TheScaleButtonsMoveTheTopOfTheTriangle)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    w->PageControl1->setCurrentIndex(2);
    // Resizing and grabbing lay out and paint the triangle, so ScaleButtons returns real geometry.
    w->resize(800, 600);
    w->OnlineDisplay->LstgDreieck1->grab();
    const QRect buttons = w->OnlineDisplay->LstgDreieck1->ScaleButtons();
    const auto click = [w](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, w->OnlineDisplay->LstgDreieck1->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->OnlineDisplay->LstgDreieck1, &press);
    };
    // The start values: top 15, step 1.
    ASSERT_DOUBLE_EQ(w->OnlineDisplay->LstgDreieck1->YMax(), 15);
    ASSERT_DOUBLE_EQ(w->OnlineDisplay->LstgDreieck1->YScaleUpDown(), 1);
    // Just above the buttons' top-left corner raises the top by one step, and just below lowers
    // it. A click 20 pixels to the left misses the buttons and changes nothing.
    click(QPoint(buttons.x() + 1, buttons.y() - 1));
    EXPECT_DOUBLE_EQ(w->OnlineDisplay->LstgDreieck1->YMax(), 16);
    click(QPoint(buttons.x() + 1, buttons.y() + 1));
    click(QPoint(buttons.x() + 1, buttons.y() + 1));
    EXPECT_DOUBLE_EQ(w->OnlineDisplay->LstgDreieck1->YMax(), 14);
    click(QPoint(buttons.x() - 20, buttons.y() + 1));
    EXPECT_DOUBLE_EQ(w->OnlineDisplay->LstgDreieck1->YMax(), 14);
}

TEST_F(OptiWindowTest, TheSavedPageAndTriangleComeBack)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    w->OnlineDisplay->LstgDreieck1->SetBGDrei(QColor(0x10, 0x20, 0x30));
    w->OnlineDisplay->LstgDreieck1->SetYMax(3000);
    w->PageControl1->setCurrentIndex(1);
    w->BtnOptStartClick();
    // Page 1 with the display running is saved as TAB -2. TRI holds the background as $00BBGGRR,
    // the line colour, the top with three decimals, and 7.500.
    w->SaveState(7);
    EXPECT_EQ(form->Settings()->ReadString("Opti7", "TAB", ""), "-2");
    EXPECT_EQ(form->Settings()->ReadString("Opti7", "TRI", ""), "$00302010;$00000000;3000.000;7.500");

    // The position is copied so that restoring section 8 finds one.
    form->Settings()->WriteString("Opti8", "POSI", form->Settings()->ReadString("Opti7", "POSI", ""));
    form->Settings()->WriteString("Opti8", "TAB", "4");
    // Red as "$000000FF", an unreadable line colour "x" and a top written with a comma. The
    // restore gives red, white and 12.5.
    form->Settings()->WriteString("Opti8", "TRI", "$000000FF;x;12,5");
    w->RestoreState(8);
    EXPECT_EQ(w->SavedPage, 1);
    EXPECT_EQ(w->OnlineDisplay->LstgDreieck1->BGDrei(), QColor(0xFF, 0, 0));
    EXPECT_EQ(w->OnlineDisplay->LstgDreieck1->LnColor(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_DOUBLE_EQ(w->OnlineDisplay->LstgDreieck1->YMax(), 12.5);
    // Restoring section 7 again brings back the values saved above.
    w->RestoreState(7);
    EXPECT_EQ(w->SavedPage, -2);
    EXPECT_EQ(w->OnlineDisplay->LstgDreieck1->BGDrei(), QColor(0x10, 0x20, 0x30));
}

TEST_F(OptiWindowTest, PrintsTheSettingsWithTheTimeTableAndTheTriangle)
{
    TOptiForm *w = Opti();
    ASSERT_NE(w, nullptr);
    w->OptiPopup(2);
    w->Beispiel1->trigger();
    const QStringList header = w->PrintHeaderLines();
    // 23 fixed lines plus one line for each power table row except the header.
    ASSERT_EQ(header.size(), 23 + w->TableLeist->RowCount() - 1);
    // Labels are padded to 30 characters, and power table cells to 25 for the label and 12 for
    // each relay.
    EXPECT_EQ(header.at(1), FitToWidth("Opt.-Kanal:", 30) + "1 Netz/kW");
    EXPECT_EQ(header.at(3), FitToWidth("Rotation", 30) + "ja");
    EXPECT_EQ(header.at(4), FitToWidth("Zuschaltung", 30) + "vorwärts");
    EXPECT_EQ(header.at(5), FitToWidth("Momentanleistung glätten", 30) + "nein");
    EXPECT_EQ(header.at(14), FitToWidth("Text:", 30) + "EIN");
    EXPECT_EQ(header.at(19), "Leistungstabelle");
    EXPECT_EQ(header.at(22), FitToWidth("Abschaltleistung:", 25) + FitToWidth("K2", 12) + FitToWidth("K3", 12)
                                 + FitToWidth("0", 12) + FitToWidth("0", 12) + FitToWidth("0", 12) + FitToWidth("0", 12));
    EXPECT_EQ(header.last(), "Zeittabelle");

    // Printing both the settings page and the triangle page must produce a PDF file.
    for (const int page : {0, 2}) {
        w->PageControl1->setCurrentIndex(page);
        const QString pdf = dir.filePath(QString("opti%1.pdf").arg(page));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        w->PrintTo(printer);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        EXPECT_TRUE(file.readAll().startsWith("%PDF")) << page;
    }
}

} // namespace
