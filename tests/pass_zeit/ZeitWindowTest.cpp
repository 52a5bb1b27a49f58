// The date and time window driven offscreen through the real main window and its server session
// against the station simulator's clocks and programmes.

#include "ClientTexts.h"
#include "ServerSession.h"
#include "StationIdent.h"
#include "ZeitForm.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The body of the synchronisation programme, following "H" and the programme number.
const QString SyncText = "='if 0h0.15, ALL-, Datum~//=x.x.x x:x:x'";

class ZeitWindowTest : public WindowFixture
{
protected:
    TZeitForm *Open() { return WindowFixture::Open<TZeitForm>(wkZeit); }
    // The texts of the session's periodic list, the queries repeated while the window is open.
    QStringList Polled() const
    {
        QStringList texts;
        for (const CommandRecord &r : form->Session().PeriodicList())
            texts << r.Text;
        return texts;
    }
    // The clock queries go out once a second of the program's clock.
    bool ClockShows(TZeitForm *w, const QString &start)
    {
        return WaitFor([&] {
            // Advancing the fake clock 600 ms per check makes the once-a-second query fall due
            // about every second check.
            fake.advance(600);
            return w->LabelLfdZeit->text().startsWith(start);
        }, 20000);
    }
    static void Check(QGroupBox *group, int item) { RadioGroupItems(group).at(item)->setChecked(true); }
};

TEST_F(ZeitWindowTest, ShowsTheRunningClockAndTheProgramme)
{
    A1().programmes[0] = "'if 0h1, Rel 1=1'";
    // The offset makes the station's clock read 13.12.26 19:45:30 at the moment of the test.
    A1().clockOffset = QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 12, 13), QTime(19, 45, 30)));
    TZeitForm *w = Open();
    EXPECT_EQ(server.requests.at(0), "whoami");
    // The third request reads programme 0.
    EXPECT_EQ(server.requests.at(2), "A1: h!0");
    EXPECT_EQ(w->LabAktProg->text(), "H0='if 0h1, Rel 1=1'");
    EXPECT_EQ(w->LabPotProg->text(), "H0" + SyncText);
    EXPECT_EQ(w->UpDownHiNr->maximum(), 31);          // the R7222's highest programme
    EXPECT_TRUE(w->windowTitle().startsWith("A1;ZENTRALE")) << w->windowTitle().toStdString();
    // Exactly one periodic query: the clock of A1.
    EXPECT_EQ(Polled().size(), 1);
    EXPECT_TRUE(Polled().value(0).contains("A1: Datum~//")) << Polled().value(0).toStdString();
    EXPECT_TRUE(ClockShows(w, "13.12.26 19:4"));
    EXPECT_TRUE(w->BtnZeit->isEnabled());
    EXPECT_TRUE(w->BtnHinter->isEnabled());           // by its row, with the write right
    EXPECT_EQ(w->Meld->text(), "R7222 ZENTRALE");
}


// A message the station puts before its clock is shown in the status line, once while it
// repeats; the running clock shows the time.
TEST_F(ZeitWindowTest, AMessageBeforeTheClockIsNoTime)
{
    A1().clockOffset = QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 12, 13), QTime(19, 45, 30)));
    // Wraps the model's answers so that every clock reply starts with a message line.
    server.answer = [this](const QString &request) {
        QStringList lines = server.model.answer(request);
        if (request.contains("Datum~//"))
            lines.prepend("<<BATTERIE SCHWACH>>");
        return lines;
    };
    TZeitForm *w = Open();
    EXPECT_TRUE(ClockShows(w, "13.12.26 19:4")) << w->LabelLfdZeit->text().toStdString();
    // Counts the clock queries so far, then waits for three more, so the message has repeated.
    const int polls = int(server.requests.filter("Datum~//").size());
    EXPECT_TRUE(WaitFor([&] {
        fake.advance(600);
        return server.requests.filter("Datum~//").size() >= polls + 3;
    }));
    EXPECT_TRUE(w->LabelLfdZeit->text().startsWith("13.12.26 19:4"));
    EXPECT_EQ(w->Meld->text(), "<<BATTERIE SCHWACH>>");
    // Only one message box appears, although the message comes with every poll.
    EXPECT_EQ(answers.seen.filter("BATTERIE").size(), 1);
}
TEST_F(ZeitWindowTest, SetsTheClockOfTheStationOrOfAll)
{
    TZeitForm *w = Open();
    Check(w->RadioZeit, 1);
    w->MaskDat->setText("13/12/26");
    w->MaskZeit->setText("19:45:30");
    qsizetype sent = server.requests.size();
    w->BtnZeit->trigger();
    // The window shows the command it sends.
    EXPECT_EQ(w->LabPotProg->text(), "A1: Datum~//=13.12.26 19:45:30");
    ASSERT_TRUE(WaitFor([&] { return server.requests.contains("A1: Datum~//=13.12.26 19:45:30"); }));
    EXPECT_TRUE(ClockShows(w, "13.12.26 19:4"));
    // Station B (address 11) keeps its clock, since only A1 was set.
    EXPECT_EQ(server.model.find(11)->clockOffset, 0);

    // The second item sends the clock to all stations.
    Check(w->RadioSenden, 1);
    w->MaskDat->setText("1/1/40");
    w->BtnZeit->trigger();
    ASSERT_TRUE(WaitFor([&] { return server.requests.contains("A1: All, Datum~//=01.01.40 19:45:30"); }));
    for (const SimStation &s : server.model.stations())
        EXPECT_GT(s.clockOffset, 300000000) << s.name.toStdString();
    EXPECT_TRUE(ClockShows(w, "01.01.40 19:4"));

    // The PC's time.
    Check(w->RadioZeit, 0);
    Check(w->RadioSenden, 0);
    w->BtnZeit->trigger();
    const QString today = QDateTime::currentDateTime().toString("dd.MM.yy");
    ASSERT_TRUE(WaitFor([&] { return server.requests.last().startsWith("A1: Datum~//=" + today); }));
    // The PC's time leaves the offset within 600 s.
    EXPECT_LT(std::abs(A1().clockOffset), 600);

    // A date that is none sends nothing.
    Check(w->RadioZeit, 1);
    // 31 February does not exist.
    w->MaskDat->setText("31/02/26");
    sent = server.requests.size();
    w->BtnZeit->trigger();
    EXPECT_TRUE(WaitFor([&] { return answers.seen.contains(CaptionText(SharedTextId::InvalidDateTime)); }));
    for (const QString &request : Since(sent))
        EXPECT_FALSE(request.contains("Datum~//=")) << request.toStdString();
}

TEST_F(ZeitWindowTest, WritesTheSynchronisationProgramme)
{
    TZeitForm *w = Open();
    qsizetype sent = server.requests.size();
    w->UpDownHiNr->setValue(5);
    ASSERT_TRUE(Settled(w));
    // Picking programme 5 reads it with "h!5"; an empty programme shows as H5=''.
    EXPECT_EQ(Since(sent).filter("h!"), QStringList({"A1: h!5"}));
    EXPECT_EQ(w->LabAktProg->text(), "H5=''");

    w->BtnHinter->trigger();
    // The button writes the proposal with the station prefix and shows the command.
    EXPECT_EQ(w->LabPotProg->text(), "A1: H5" + SyncText);
    ASSERT_TRUE(WaitFor([&] { return A1().programmes.count(5) == 1; }));
    // The station stores the body without its leading '='.
    EXPECT_EQ(A1().programmes.at(5), SyncText.mid(1));

    // Read again: the station's programme is the one proposed.
    w->UpDownHiNr->setValue(4);
    ASSERT_TRUE(Settled(w));
    w->UpDownHiNr->setValue(5);
    ASSERT_TRUE(Settled(w));
    EXPECT_EQ(w->LabAktProg->text(), "H5" + SyncText);
    EXPECT_EQ(w->LabPotProg->text(), "H5" + SyncText);
}

// A station without the programme answers without '=': the proposal still names the programme,
// and the button writes that very proposal.
TEST_F(ZeitWindowTest, AProgrammeTheStationLacksIsProposedWithItsName)
{
    // Every programme query is answered without an '='.
    server.model.addCommand("H", [](StationModel &, SimStation &, const QString &) {
        return QStringList{"KEIN PROGRAMM"};
    });
    TZeitForm *w = Open();
    w->UpDownHiNr->setValue(7);
    ASSERT_TRUE(Settled(w));
    EXPECT_EQ(w->LabAktProg->text(), "KEIN PROGRAMM");
    EXPECT_EQ(w->LabPotProg->text(), "H7" + SyncText);
    w->BtnHinter->trigger();
    EXPECT_EQ(w->LabPotProg->text(), "A1: H7" + SyncText);
}

TEST_F(ZeitWindowTest, AModelWithoutProgrammesOffersOnlyProgrammeZero)
{
    SimStation r7228 = A1();
    r7228.model = "R7228";
    server.model.add(r7228);
    TZeitForm *w = Open();
    // Programme 0 is the only one offered.
    EXPECT_EQ(w->UpDownHiNr->maximum(), 0);
    const qsizetype sent = server.requests.size();
    // With a maximum of 0 the spin box clamps 3 to 0. The value does not change, so no read is
    // sent.
    w->UpDownHiNr->setValue(3);
    ProcessEventsFor(50);
    EXPECT_TRUE(Since(sent).filter("h!").isEmpty());
}

TEST_F(ZeitWindowTest, TheClockQueryFollowsTheStationAndEndsWithTheWindow)
{
    // Gives station B rights 5 for the window's reads there.
    server.model.find(11)->rights = 5;
    TZeitForm *w = Open();
    const int b = int(w->ComboBox1->findText("B;", Qt::MatchStartsWith));
    ASSERT_GE(b, 0);
    w->ComboBox1->setCurrentIndex(b);
    // activated is emitted by hand, since setCurrentIndex does not emit it.
    emit w->ComboBox1->activated(b);
    // The periodic query moves to B at once, before B's reads have settled.
    EXPECT_EQ(Polled().size(), 1);
    EXPECT_TRUE(Polled().value(0).contains("B: Datum~//"));
    ASSERT_TRUE(Settled(w));
    EXPECT_TRUE(server.requests.contains("B: whoami"));
    EXPECT_TRUE(server.requests.contains("B: h!0"));
    EXPECT_EQ(w->UpDownHiNr->maximum(), 19);          // the R7221's
    EXPECT_EQ(Polled().size(), 1);
    w->close();
    // Closing the window removes its periodic query.
    EXPECT_TRUE(WaitFor([&] { return Polled().isEmpty(); }));
}

// Rights digit 0..5 of the logged-in user: the clock can be set only with the write right on the
// own station (digits 3 to 5), and so can the synchronisation programme be written.
TEST_F(ZeitWindowTest, TheWriteRightDecidesTheClockButton)
{
    for (int digit = 0; digit <= 5; ++digit) {
        A1().rights = digit;
        TZeitForm *w = Open();
        // CanWriteLocal takes the access level, which is 5 minus the digit, so both checks agree.
        EXPECT_EQ(w->BtnZeit->isEnabled(), CanWriteLocal(5 - digit)) << digit;
        EXPECT_EQ(w->BtnZeit->isEnabled(), digit >= 3) << digit;
        EXPECT_EQ(w->BtnHinter->isEnabled(), digit >= 3) << digit;
        w->close();
    }
}

TEST_F(ZeitWindowTest, TheMenuItemOpensIt)
{
    TZeitForm *first = Open();
    auto *w = OpenedByMenu<TZeitForm>(form->Menu().NewWindow.at(wkZeit), first);
    ASSERT_NE(w, nullptr);
    // The new window has read programme 0, which is empty.
    EXPECT_EQ(w->LabAktProg->text(), "H0=''");
}

} // namespace
