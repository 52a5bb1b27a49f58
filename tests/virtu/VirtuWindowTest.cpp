// The virtual-channel window, opened from the program's menu, driven offscreen through the real
// main window and its server session against the station simulator's stations.

#include "StationIdent.h"
#include "StationWindowFixture.h"
#include "VirtuForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

namespace {

// Row texts from top to bottom.
QStringList Lines(const QListWidget *list)
{
    QStringList lines;
    for (int row = 0; row < list->count(); ++row)
        lines << list->item(row)->text();
    return lines;
}

// Only these rows are selected; the first is the current line.
void Select(QListWidget *list, std::initializer_list<int> rows)
{
    // Cleared first, so rows selected by an earlier step do not stay selected.
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
    // The Select flag makes the first row current while keeping the other rows selected.
    if (rows.size() > 0)
        list->setCurrentRow(*rows.begin(), QItemSelectionModel::Select);
}

class VirtuTest : public StationWindowFixture
{
protected:
    // Opens the window of kind wkVirtu and waits for its load through the fixture's OpenLoaded.
    TVirtuForm *Virtu() { return OpenLoaded<TVirtuForm>(wkVirtu); }
    // Waits up to 20 seconds for the window's queue to run empty.
    void Settle(TVirtuForm *w) { ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 20000)); }
    // Station 2 of the simulator, shown as "A1"; find is dereferenced directly, so station 2 must
    // exist in the model.
    SimStation &A1() { return *server.model.find(2); }
};

TEST_F(VirtuTest, TheMenuItemOpensTheWindowOnTheStationsChannelsAndProgramme)
{
    // Programme 0 of station 2 gets entries before the window opens, so the read made on opening
    // has something to show.
    A1().programmes[0] = "'A1: dVSUM 1, A1: dVIRT 2=";
    TVirtuForm *w = Virtu();
    // Opening sends exactly these four requests, in this order: identification, directory, channel
    // names and programme 0.
    EXPECT_EQ(server.requests, QStringList({"whoami", "aa:dirn_,ver.,dirn_,dirn", "A1: kanal## **", "A1: h0!"}));
    EXPECT_EQ(Lines(w->ListQuell), QStringList({"A1: Ka1=Netz", "A1: Ka2=Kessel", "A1: Ka3=Pumpe", "A1: Ka4=Licht"}));
    // One channel line is selected on opening, and it is the first one.
    EXPECT_EQ(w->ListQuell->selectedItems().size(), 1);
    EXPECT_EQ(w->ListQuell->currentRow(), 0);
    EXPECT_EQ(w->EditProg->text(), "A1: H0='A1: dVSUM 1, A1: dVIRT 2=");
    EXPECT_EQ(w->windowTitle(), "Virtuelle Kanäle");
    EXPECT_EQ(w->Meld->text(), "R7222 ZENTRALE");
    // Station 2 allows programme numbers up to 31 and has 64 channels; a later test shows 19 and
    // 32 for station 11.
    EXPECT_EQ(w->SpinHiNr->maximum(), 31);
    EXPECT_EQ(w->ChannelCount, 64);
    EXPECT_EQ(w->EditFak->text(), "0");
    EXPECT_EQ(w->BtnGene->text(), "Generieren");
    // One page of its own: no memo, no tabs; send, print, close and help.
    EXPECT_EQ(w->PageControl1->count(), 1);
    EXPECT_EQ(w->PageControl1->indexOf(w->Memo1), -1);
    EXPECT_TRUE(w->PageControl1->tabBar()->isHidden());
    const QList<QAction *> tools = w->ToolButtons();
    ASSERT_EQ(tools.size(), 4);
    EXPECT_EQ(tools.at(0), w->TBtn15);
    EXPECT_EQ(w->TBtn15->text(), "&Senden");
    for (QAction *tool : tools)
        EXPECT_TRUE(tool->isEnabled()) << tool->text().toStdString();
    EXPECT_EQ(w->TBtn13, nullptr);

    // Another programme number reads that programme.
    const int first = int(server.requests.size());
    w->SpinHiNr->setValue(7);
    Settle(w);
    EXPECT_EQ(Since(first), QStringList({"A1: h7!"}));
    EXPECT_EQ(w->EditProg->text(), "A1: H7=''");
    // The spin box already holds 7, so nothing is read again.
    w->SpinHiNr->setValue(7);
    EXPECT_EQ(server.requests.size(), first + 1);
}

TEST_F(VirtuTest, AGeneratedProgrammeIsSentAndReadBackUnchanged)
{
    TVirtuForm *w = Virtu();
    // Channels 1 and 2 go in with factor 1, and channel 3 with -1.
    Select(w->ListQuell, {0, 1});
    w->BtnPlusClick();
    Select(w->ListQuell, {2});
    w->BtnMinusClick();
    // The channels of a second station join the list; its channel 1 counts half.
    ChangeStation(w, 11);
    EXPECT_EQ(Lines(w->ListQuell).mid(4), QStringList({"B: Ka1=Zaehler1", "B: Ka2=Zaehler2"})) << server.requests.join("|").toStdString();
    EXPECT_EQ(w->ListQuell->currentRow(), 4);
    w->EditFak->setText("0.5");
    Select(w->ListQuell, {4});
    w->BtnMalClick();
    // The list orders by station first and then by rising factor, so B's half comes last.
    EXPECT_EQ(Lines(w->ListZiel), QStringList({"A1: Ka 3 x    -1.00", "A1: Ka 1 x     1.00", "A1: Ka 2 x     1.00",
                                                "B: Ka 1 x     0.50"}));
    // Going back appends A1's four channel lines again, as rows 6 to 9.
    ChangeStation(w, 2);
    w->SpinHiNr->setValue(2);
    Settle(w);
    EXPECT_EQ(w->EditProg->text(), "A1: H2=''");

    Select(w->ListQuell, {9});   // A1's channel 4, loaded again
    w->BtnGeneClick();
    // The generated text has a space in "H 2="; the station's read-back below has "H2=".
    const QString programme = "A1: H 2='A1: dVSUM 3 -1, A1: dVSUM 1..2, B: dVSUM 1 0.5, A1: dVIRT 4=";
    EXPECT_EQ(w->EditProg->text(), programme);
    const int first = int(server.requests.size());
    w->TBtn15->trigger();
    Settle(w);
    // The programme goes out as generated, followed by one read of programme 2, and no two
    // requests overlap.
    EXPECT_EQ(Since(first), QStringList({programme, "A1: h!2"}));
    EXPECT_FALSE(server.overlapped);
    // The station keeps the entries and shows them again, after its own "H2=".
    const QString entries = programme.mid(programme.indexOf("='") + 1);
    EXPECT_EQ(entries, "'A1: dVSUM 3 -1, A1: dVSUM 1..2, B: dVSUM 1 0.5, A1: dVIRT 4=");
    EXPECT_EQ(A1().programmes.at(2), entries);
    // The edit now shows the read-back, not the generated text.
    EXPECT_EQ(w->EditProg->text(), "A1: H2=" + entries);
    EXPECT_TRUE(w->TBtn15->isEnabled());

    // The programme that clears it, read back empty.
    w->BtnHDelClick();
    EXPECT_EQ(w->EditProg->text(), "A1: H 2=''");
    w->TBtn15->trigger();
    Settle(w);
    EXPECT_EQ(A1().programmes.at(2), "''");
    EXPECT_EQ(w->EditProg->text(), "A1: H2=''");
}

TEST_F(VirtuTest, DeleteRemovesTheEntryWithTheChosenFactor)
{
    TVirtuForm *w = Virtu();
    // Channel 3 goes in twice, once with each sign.
    Select(w->ListQuell, {2});
    w->BtnPlusClick();
    w->BtnMinusClick();
    Select(w->ListQuell, {1});
    w->BtnPlusClick();
    ASSERT_EQ(Lines(w->ListZiel), QStringList({"A1: Ka 3 x    -1.00", "A1: Ka 2 x     1.00", "A1: Ka 3 x     1.00"}));
    // Row 2 is channel 3 at +1; the -1 line stays.
    Select(w->ListZiel, {2});
    w->BtnDeleteClick();
    EXPECT_EQ(Lines(w->ListZiel), QStringList({"A1: Ka 3 x    -1.00", "A1: Ka 2 x     1.00"}));
    Select(w->ListQuell, {3});
    w->BtnGeneClick();
    // Channel 4, from the selected row, becomes the target.
    EXPECT_EQ(w->EditProg->text(), "A1: H 0='A1: dVSUM 3 -1, A1: dVSUM 2, A1: dVIRT 4=");

    // Several lines at once; dragging from the channels onto the sources adds with factor 1.
    Select(w->ListZiel, {0, 1});
    w->BtnDeleteClick();
    EXPECT_EQ(w->ListZiel->count(), 0);
    // The sources behind the list are empty too, not only its lines.
    EXPECT_TRUE(w->Sources.isEmpty());
    // Only drops coming from the channel list are accepted.
    EXPECT_TRUE(w->ListZielDragOver(w->ListQuell));
    EXPECT_FALSE(w->ListZielDragOver(w->EditProg));
    Select(w->ListQuell, {0, 3});
    // Ending the drag elsewhere adds nothing; ending it on the sources adds both selected channels
    // at factor 1, although the factor field holds 0.
    w->ListQuellEndDrag(w->EditProg);
    EXPECT_EQ(w->ListZiel->count(), 0);
    w->ListQuellEndDrag(w->ListZiel);
    EXPECT_EQ(Lines(w->ListZiel), QStringList({"A1: Ka 1 x     1.00", "A1: Ka 4 x     1.00"}));
}

TEST_F(VirtuTest, WrongInputGivesItsMessageAndChangesNothing)
{
    // The station names 70 channels; the model has 64.
    A1().params["KANAL"] = std::vector<QString>(70, "K");
    TVirtuForm *w = Virtu();
    ASSERT_EQ(w->ListQuell->count(), 70);
    // A text that the programme edit must keep through every refused case.
    w->EditProg->setText("unchanged");
    // The cases run in order on one window and build on each other: "no target" leaves channel 6
    // as the only source, which the next case then picks as target, and row 64 is channel 65, one
    // above the 64 allowed.
    const struct
    {
        const char *name;
        std::function<void()> act;
        const char *message;
    } cases[] = {
        {"no sources", [w] { w->BtnGeneClick(); }, "Die Quellenliste ist leer!"},
        {"factor 0", [w] { w->EditFak->setText("0"); Select(w->ListQuell, {5}); w->BtnMalClick(); },
         "Der Faktor darf nicht 0 sein!"},
        {"factor not a number", [w] { w->EditFak->setText("x"); w->BtnMalClick(); }, "Der Faktor darf nicht 0 sein!"},
        {"no target", [w] { w->BtnPlusClick(); w->ListQuell->clearSelection(); w->BtnGeneClick(); },
         "Kein Zielkanal markiert!"},
        {"the target is a source", [w] { Select(w->ListQuell, {5}); w->BtnGeneClick(); },
         "Der Zielkanal ist selbst eine Quelle!"},
        {"above the model's channels", [w] { Select(w->ListQuell, {64}); w->BtnGeneClick(); },
         "Der Kanal muss zwischen 1 und 64 liegen!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        // Exactly one message per case, with the edit unchanged.
        EXPECT_EQ(answers.seen, QStringList({c.message}));
        answers.seen.clear();
        EXPECT_EQ(w->EditProg->text(), "unchanged");
    }
    // Only the "no target" case added a source; neither rejected factor did.
    EXPECT_EQ(Lines(w->ListZiel), QStringList({"A1: Ka 6 x     1.00"}));
    // Row 63 is channel 64, the highest channel accepted.
    Select(w->ListQuell, {63});
    w->BtnGeneClick();
    EXPECT_EQ(w->EditProg->text(), "A1: H 0='A1: dVSUM 6, A1: dVIRT 64=");
    EXPECT_TRUE(answers.seen.isEmpty());
}

TEST_F(VirtuTest, WithoutTheRightsNothingIsSent)
{
    // A user who may read but not write his own station: channels and programme shown, no send.
    server.model.attached().rights = 2;
    A1().programmes[0] = "'A1: dVSUM 1, A1: dVIRT 2=";
    TVirtuForm *w = Virtu();
    EXPECT_EQ(w->Meld->text(), "Benutzer 1 darf nicht schreiben (eigene Station)");
    EXPECT_EQ(w->ListQuell->count(), 4);
    EXPECT_EQ(w->EditProg->text(), "A1: H0='A1: dVSUM 1, A1: dVIRT 2=");
    // Sending and one other tool are off; the remaining two stay on.
    EXPECT_FALSE(w->TBtn15->isEnabled());
    EXPECT_FALSE(w->TBtn19->isEnabled());
    EXPECT_TRUE(w->TBtn21->isEnabled());
    EXPECT_TRUE(w->TBtn23->isEnabled());
    w->close();

    // No read right: nothing after the identification.
    server.model.attached().rights = 0;
    // Requests made before the window opens, for the comparison below.
    int first = int(server.requests.size());
    // Opened without Virtu()'s load wait; the waits below look for the identification and then for
    // the window to settle.
    Open<TVirtuForm>(wkVirtu);
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() >= first + 2; }));
    // The window just opened is the last subwindow in creation order.
    const auto *denied = qobject_cast<TVirtuForm *>(form->MdiArea()->subWindowList(QMdiArea::CreationOrder).last());
    ASSERT_TRUE(WaitFor([denied] { return !denied->Gauge1->isVisible() && denied->Steps().StepList.isEmpty(); }));
    // A little more event time, so a request sent late would still show up.
    ProcessEventsFor(50);
    EXPECT_EQ(Since(first), QStringList({"whoami", "aa:dirn_,ver.,dirn_,dirn"}));
    EXPECT_EQ(denied->ListQuell->count(), 0);
    EXPECT_FALSE(denied->TBtn15->isEnabled());

    // The station refuses the programmes: the load ends without the right.
    server.model.attached().rights = 5;
    // The station refuses programme reads, while channel names are still read.
    A1().locked = {"H"};
    first = int(server.requests.size());
    TVirtuForm *refused = Virtu();
    // The programme read is the last request; its refusal leaves the edit empty and sending off.
    EXPECT_EQ(Since(first).last(), "A1: h0!");
    EXPECT_EQ(refused->EditProg->text(), "");
    EXPECT_FALSE(refused->TBtn15->isEnabled());
    EXPECT_EQ(refused->Meld->text(), "Benutzer 1 darf nicht schreiben (eigene Station)");
}

TEST_F(VirtuTest, TheRestoredStationIsShownAndHelpModeAsksForTheTopic)
{
    Start();
    form->IniWriteString("Virtu", "POSI", "0;0;600;400");
    // Written before the window opens, so it opens on station 11.
    form->IniWriteString("Virtu", "STATION", "B: ");
    TVirtuForm *w = Virtu();
    // After identification and directory, both reads go to B.
    EXPECT_EQ(server.requests.mid(2), QStringList({"B: kanal## **", "B: h0!"}));
    EXPECT_EQ(Lines(w->ListQuell), QStringList({"B: Ka1=Zaehler1", "B: Ka2=Zaehler2"}));
    EXPECT_EQ(w->SpinHiNr->maximum(), 19);
    EXPECT_EQ(w->ChannelCount, 32);

    const int first = int(server.requests.size());
    w->show();
    // With the help cursor on, a press on the programme label asks the server for its help topic
    // instead of acting.
    SetScreenCursor(Qt::WhatsThisCursor);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), w->LabProg->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->LabProg, &press);
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() > first; }));
    // Only the help request follows the press.
    EXPECT_EQ(Since(first), QStringList({"? dvsum"}));
}

TEST_F(VirtuTest, StationRepliesStayData)
{
    // 300 names are cut to 255 lines; no names leave the list empty and the programme head bare;
    // markup, '=' and empty names are listed as plain text after "Ka<n>=".
    const struct
    {
        const char *name;
        std::vector<QString> names;
        QString programme;
        QStringList list;
        QString shown;
    } cases[] = {
        {"more names than channels", std::vector<QString>(300, "K"), "'x", QStringList(255, "K"), "A1: H0='x"},
        {"no names", {}, "", {}, "A1: H0="},
        {"names of markup and separators", {"<b>x</b>", "a=b", ""}, "'<i>", {"<b>x</b>", "a=b", ""}, "A1: H0='<i>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        A1().params["KANAL"] = c.names;
        A1().programmes[0] = c.programme;
        TVirtuForm *w = Virtu();
        ASSERT_EQ(w->ListQuell->count(), c.list.size());
        for (int row = 0; row < w->ListQuell->count(); ++row)
            EXPECT_EQ(w->ListQuell->item(row)->text(), "A1: Ka" + QString::number(row + 1) + "=" + c.list.at(row));
        EXPECT_EQ(w->EditProg->text(), c.shown);
        // None of these replies turns sending off.
        EXPECT_TRUE(w->TBtn15->isEnabled());
        w->close();
    }
    // A message in place of the names is shown, never listed.
    A1().locked.clear();
    // The "kanal" request now returns a bracketed message; the list stays empty, and the message
    // appears as a box recorded in answers.seen.
    server.model.addCommand("kanal", [](StationModel &, SimStation &, const QString &) {
        return QStringList{"<<UNKNOWN COMMAND KANAL>>"};
    });
    TVirtuForm *w = Virtu();
    EXPECT_EQ(w->ListQuell->count(), 0);
    EXPECT_TRUE(WaitFor([this] { return answers.seen.contains("<<UNKNOWN COMMAND KANAL>>"); }));
}

} // namespace
