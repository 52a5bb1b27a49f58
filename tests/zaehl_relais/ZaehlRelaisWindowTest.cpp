// The counter and relay windows, opened from the program's menus, driven offscreen through the
// real main window and its server session against the station simulator's stations.

#include "ClientTexts.h"
#include "ParaGrid.h"
#include "RelaisForm.h"
#include "StationIdent.h"
#include "StationWindowFixture.h"
#include "ZaehlForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

// The first column, the row titles; the relay grid of seven rows gives six titles, so the header
// row is not part of it.
QStringList Titles(const TParaGrid *grid)
{
    return Column(grid, 0);
}

// count copies of value, as a parameter reply for the simulator.
std::vector<QString> Repeated(int count, const QString &value)
{
    return std::vector<QString>(size_t(count), value);
}

class ZaehlRelaisTest : public StationWindowFixture
{
protected:
    void SetUp() override
    {
        StationWindowFixture::SetUp();
        // Set after the base set-up has run, so the base cannot overwrite it; the tests that
        // switch to B or load it start from this value.
        server.model.find(11)->rights = 5;
    }
    // The windows of the kind read this station from now on ("A1: ", "B: ").
    void Target(int kind, const QString &address)
    {
        // Start comes first so that the main window exists for the ini writes; the next window of
        // this kind opens on address.
        Start();
        // Only wkZaehl gets the "Zaehl" section; every other kind writes to "Relais".
        const QString section = kind == wkZaehl ? "Zaehl" : "Relais";
        form->IniWriteString(section, "POSI", "0;0;600;400");
        form->IniWriteString(section, "STATION", address);
    }
    TZaehlForm *Counters() { return OpenLoaded<TZaehlForm>(wkZaehl); }
    TRelaisForm *Relays() { return OpenLoaded<TRelaisForm>(wkRelais); }
    // "Senden an" the station shown, confirmed.
    void SendToShownStation(TStationForm *w)
    {
        // The popup builds the "Senden an" entries, and the last of them is triggered.
        w->PopupMenu1Popup();
        w->SendenAn1->actions().last()->trigger();   // the selector's first entry, A1
        // The confirmation text is taken out of answers.seen, so later checks of it start after
        // this box.
        EXPECT_TRUE(answers.seen.takeFirst().startsWith("Alle Werte von A1;ZENTRALE"));
        // Waits up to 30 seconds for the writes and the reads queued behind them.
        EXPECT_TRUE(WaitFor([w] { return Idle(w); }, 30000));
    }
};

// Rows the station names no channel for are numbered with the language's channel prefix.
TEST_F(ZaehlRelaisTest, UnnamedCounterRowsSpeakTheLanguage)
{
    // Row 5 has no name at station 2, so its title is the language's prefix followed by the
    // channel number.
    const std::pair<TLanguage, const char *> rows[] = {{laEng, "CHN5"}, {laIta, "CAN5"}, {laGer, "KAN5"}};
    for (const auto &[language, row] : rows) {
        Start();
        // The language is chosen from the menu before the window opens, so the titles come out in
        // that language.
        form->Menu().Languages.at(language)->trigger();
        TZaehlForm *w = Counters();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Titles(w->ZaehlerGrid).value(4), row);
        w->close();
        // Waits until the closed window has left the MDI area, so the next round opens a new one.
        ASSERT_TRUE(WaitFor([this] { return form->MdiArea()->subWindowList().isEmpty(); }));
    }
}

TEST_F(ZaehlRelaisTest, TheCounterWindowShowsTheStationsCounters)
{
    TZaehlForm *w = Counters();
    // Units and names come before the four counter columns, each read once and in this order.
    EXPECT_EQ(server.requests,
              QStringList({"whoami", "aa:dirn_,ver.,dirn_,dirn", "A1: eeinh## **", "A1: kanal## **", "A1: eges## **",
                           "A1: egest1## **", "A1: egest2## **", "A1: egest1t2## **"}));
    EXPECT_FALSE(server.overlapped);
    const TParaGrid *grid = w->ZaehlerGrid;
    // One header row plus 64 channel rows.
    EXPECT_EQ(grid->RowCount(), 65);
    // A title is "number:name/unit"; row 3 has a different unit from the others.
    EXPECT_EQ(Titles(grid).mid(0, 5), QStringList({"1:Netz/kWh", "2:Kessel/kWh", "3:Pumpe/m3", "4:Licht/kWh", "KAN5"}));
    const char *const keywords[] = {"EGES", "EGEST1", "EGEST2", "EGEST1T2"};
    // Columns 1 to 4 hold EGES, EGEST1, EGEST2 and EGEST1T2, in this order.
    for (int col = 1; col <= 4; ++col)
        EXPECT_EQ(Points(Column(grid, col)), Values(2, keywords[col - 1])) << col;
    // A fresh load counts no changes.
    EXPECT_EQ(w->ZaehlerGrid->CountChanged(), 0);
    EXPECT_EQ(w->windowTitle(), "Zählerstände");
    EXPECT_EQ(w->PageControl1->tabText(0), "Zähler");
    EXPECT_EQ(w->PageControl1->tabText(1), "Meldungen");
    EXPECT_EQ(grid->GetCell(0, 0), "Kanal");
    EXPECT_EQ(grid->GetCell(1, 0), "Gesamt");
    EXPECT_EQ(grid->GetCell(4, 0), "Tarif 1+2");
    EXPECT_EQ(w->Meld->text(), "R7222 ZENTRALE");
    EXPECT_TRUE(w->TBtn13->isEnabled());
    EXPECT_FALSE(w->TBtn15->isEnabled());   // values go by "Senden an"
}

TEST_F(ZaehlRelaisTest, TheRelayWindowShowsNamesModesAndStates)
{
    TRelaisForm *w = Relays();
    // Names, then modes, then the states.
    EXPECT_EQ(server.requests, QStringList({"whoami", "aa:dirn_,ver.,dirn_,dirn", "A1: RelaisName## **",
                                            "A1: RelaisMode## **", "A1: rel@## **"}));
    TParaGrid *grid = w->RelaisDaten;
    EXPECT_EQ(grid->RowCount(), 7);   // the R7222's six relays
    EXPECT_EQ(Titles(grid), QStringList({"REL1", "REL2", "REL3", "REL4", "REL5", "REL6"}));
    EXPECT_EQ(Column(grid, 1), QStringList({"Pumpe", "Licht", "Heiz", "Alarm", "Relais5", "Relais6"}));
    EXPECT_EQ(Column(grid, 2), Values(2, "RelaisMode"));
    EXPECT_EQ(Column(grid, 3), Values(2, "rel@"));
    EXPECT_EQ(w->windowTitle(), "Relaisparameter");
    EXPECT_EQ(QStringList({grid->GetCell(0, 0), grid->GetCell(1, 0), grid->GetCell(2, 0), grid->GetCell(3, 0)}),
              QStringList({"Relais", "Name", "Modus", "Zustand"}));

    // A mode steps through its three texts, a state between the digits 0 and 1.
    QStringList modes;
    for (int i = 0; i < 3; ++i) {
        modes << grid->DisplayText(2, 1);
        grid->StepCell(2, 1, StepKey::DoubleClick);
    }
    EXPECT_EQ(modes, QStringList({"AUS", "EIN", "PROG"}));
    EXPECT_EQ(grid->GetCell(2, 1), "0");
    EXPECT_EQ(grid->DisplayText(3, 2), "1");
    // Space toggles relay 2's state from 1 to 0.
    grid->StepCell(3, 2, StepKey::Space);
    EXPECT_EQ(grid->DisplayText(3, 2), "0");
    // The mode cell is back at the value it read, so only the state counts as a change.
    EXPECT_EQ(grid->CountChanged(), 1);
}

TEST_F(ZaehlRelaisTest, AnotherStationBringsItsOwnRows)
{
    TZaehlForm *counters = Counters();
    TRelaisForm *relays = Relays();
    discard = true;
    for (TStationForm *w : {static_cast<TStationForm *>(counters), static_cast<TStationForm *>(relays)}) {
        const QStringList &stations = w->Steps().Stations;
        // The position of station 11 in the window's station list selects the combo entry.
        const auto b = std::find_if(stations.begin(), stations.end(),
                                    [](const QString &s) { return TextToStation(s) == 11; });
        ASSERT_NE(b, stations.end());
        w->ComboBox1->setCurrentIndex(int(b - stations.begin()));
        // Called directly after setting the index; the window then has to load again.
        w->ComboBox1Change();
        ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
        // ShownStation follows the switch.
        EXPECT_EQ(w->Steps().ShownStation, 11);
    }
    // B's grids are sized from its own model: 33 rows for 32 channels, and 5 rows for four relays.
    EXPECT_EQ(counters->ZaehlerGrid->RowCount(), 33);   // the R7221's 32 channels
    EXPECT_EQ(counters->CounterChannelCount, 32);
    EXPECT_EQ(Titles(counters->ZaehlerGrid).mid(0, 3), QStringList({"1:Zaehler1/kWh", "2:Zaehler2/kWh", "KAN3"}));
    EXPECT_EQ(Points(Column(counters->ZaehlerGrid, 1)), Values(11, "eges"));
    EXPECT_EQ(relays->RelaisDaten->RowCount(), 5);      // and its four relays
    EXPECT_EQ(Titles(relays->RelaisDaten), QStringList({"REL1", "REL2", "REL3", "REL4"}));
    // The relay states were read from B.
    EXPECT_TRUE(server.requests.contains("B: rel@## **"));
}

TEST_F(ZaehlRelaisTest, TheCombinedCounterIsReadAgainAfterATariffWrite)
{
    TZaehlForm *w = Counters();
    TParaGrid *grid = w->ZaehlerGrid;
    // Each case edits cells, queues the writes and compares the queue. A tariff write is followed
    // by its own read and then by the combined read, once however many tariffs changed; a total
    // write reads back only the totals; an edit in the combined column queues nothing. "100,5"
    // goes out as "100.5".
    const struct
    {
        std::vector<std::tuple<int, int, QString>> edits;   // column, row, text
        QStringList queued;
    } cases[] = {
        {{{3, 3, "100,5"}}, {"egest2 3=100.5", "egest2## **", "egest1t2## **"}},
        {{{2, 1, "5"}, {3, 1, "6"}}, {"egest1 1=5", "egest1## **", "egest2 1=6", "egest2## **", "egest1t2## **"}},
        {{{1, 2, "9"}}, {"eges 2=9", "eges## **"}},
        {{{4, 1, "99"}}, {}},   // the combined counter is never written
    };
    for (const auto &c : cases) {
        for (const auto &[col, row, text] : c.edits)
            grid->SetCell(col, row, text);
        w->QueueWriteCommands(false);
        EXPECT_EQ(Queued(w), c.queued);
        // The queue is cleared without sending and the grid is reset, so each case starts from the
        // values read.
        w->Steps().StepList.Clear();
        grid->RestoreDefaults();
    }
    grid->SetCell(4, 1, "99");
    // A value typed into the combined column does not count as a change at all.
    EXPECT_EQ(grid->CountChanged(), 0);
    grid->RestoreDefaults();

    // The memo page shows what a write would send, and sends nothing.
    grid->SetCell(3, 3, "100,5");
    const int first = int(server.requests.size());
    // Showing the memo page writes the commands a write would send into it.
    w->PageControl1->setCurrentWidget(w->Memo1);
    EXPECT_EQ(w->Memo1->toPlainText(), "Folgende Befehle werden gesendet:\negest2 3=100.5");
    EXPECT_TRUE(w->Steps().StepList.isEmpty());
    // The preview neither queued nor sent anything.
    EXPECT_EQ(server.requests.size(), first);
}

TEST_F(ZaehlRelaisTest, SendToWritesTheCountersAndReadsThemBack)
{
    // The station sums its tariff counters.
    server.model.addCommand("egest1t2", [](StationModel &, SimStation &s, const QString &) {
        const std::vector<QString> &t1 = s.params.at("EGEST1"), &t2 = s.params.at("EGEST2");
        QStringList sums;
        for (size_t i = 0; i < std::min(t1.size(), t2.size()); ++i)
            sums << QString::number(t1.at(i).toDouble() + t2.at(i).toDouble());
        return QStringList{sums.join(';')};
    });
    TZaehlForm *w = Counters();
    // Two changes: channel 3's tariff 2 and channel 2's total.
    w->ZaehlerGrid->SetCell(3, 3, "100,5");
    w->ZaehlerGrid->SetCell(1, 2, "42");
    const int first = int(server.requests.size());
    SendToShownStation(w);

    const QStringList sent = Since(first);
    EXPECT_FALSE(server.overlapped);
    EXPECT_TRUE(sent.contains("A1: egest2 3=100.5"));
    EXPECT_TRUE(sent.contains("A1: eges 2=42"));
    // The sent list ends with the tariff-2 read and the combined read, and the combined read
    // appears only once.
    EXPECT_EQ(sent.mid(sent.size() - 2), QStringList({"A1: egest2## **", "A1: egest1t2## **"}));
    EXPECT_EQ(sent.filter("egest1t2").size(), 1);
    // The totals are read before tariff 1.
    EXPECT_LT(sent.indexOf("A1: eges## **"), sent.indexOf("A1: egest1## **"));
    EXPECT_EQ(Values(2, "egest2").at(2), "100.5");
    EXPECT_EQ(Values(2, "eges").at(1), "42");
    // Writing one value leaves all 64 of the station's totals in place.
    EXPECT_EQ(Values(2, "eges").size(), 64);
    // The read-backs are the new values last read; the station's sum is shown.
    EXPECT_EQ(Points(Column(w->ZaehlerGrid, 3)).at(2), "100.5");
    // 110.5 is the simulator's sum for channel 3: the 100.5 written plus that channel's tariff-1
    // value, which is therefore 10.
    EXPECT_EQ(Points(Column(w->ZaehlerGrid, 4)).at(2), "110.5");
    EXPECT_EQ(w->ZaehlerGrid->CountChanged(), 0);
    // TBtn13 stays on after the write.
    EXPECT_TRUE(w->TBtn13->isEnabled());
}

TEST_F(ZaehlRelaisTest, SendToWritesTheRelaysAndReadsTheStatesLast)
{
    TRelaisForm *w = Relays();
    TParaGrid *grid = w->RelaisDaten;
    // Without changes the states are read all the same.
    w->QueueWriteCommands(false);
    EXPECT_EQ(Queued(w), QStringList({"rel@## **"}));
    w->Steps().StepList.Clear();
    // Relays 1 and 4 set to mode 1 are written in one command, "1+4=1", which is then read back,
    // followed by the states.
    grid->SetCell(2, 1, "1");
    grid->SetCell(2, 4, "1");
    w->QueueWriteCommands(false);
    EXPECT_EQ(Queued(w), QStringList({"RelaisMode 1+4=1", "RelaisMode## **", "rel@## **"}));
    w->Steps().StepList.Clear();

    // "Senden an" writes every row, not only the edits: one name command per relay, the modes
    // grouped by value, and all states in one range, each block followed by its read.
    grid->SetCell(1, 2, "Luefter");
    grid->SetCell(3, 2, "0");
    const int first = int(server.requests.size());
    SendToShownStation(w);
    const QStringList sent = Since(first);
    EXPECT_EQ(sent,
              QStringList({"A1: RelaisName 1=Pumpe", "A1: RelaisName 2=Luefter", "A1: RelaisName 3=Heiz",
                           "A1: RelaisName 4=Alarm", "A1: RelaisName 5=Relais5", "A1: RelaisName 6=Relais6",
                           "A1: RelaisName## **", "A1: RelaisMode 1..2+4=1", "A1: RelaisMode 3=2",
                           "A1: RelaisMode 5..6=0", "A1: RelaisMode## **", "A1: rel@ 1..6=0", "A1: rel@## **"}));
    EXPECT_EQ(Values(2, "RelaisName").at(1), "Luefter");
    // Relays 1 and 4 keep mode 1 from the edits above, since the earlier queue was cleared but the
    // grid was not.
    EXPECT_EQ(Values(2, "RelaisMode"), QStringList({"1", "1", "2", "1", "0", "0"}));
    // The state typed for relay 2 was 0, and all six states now read 0.
    EXPECT_EQ(Values(2, "rel@"), QStringList(6, "0"));
    EXPECT_EQ(grid->CountChanged(), 0);
    EXPECT_EQ(Column(grid, 1).at(1), "Luefter");
}

TEST_F(ZaehlRelaisTest, GridFilesRoundTripAndForeignFilesChangeNothing)
{
    TZaehlForm *counters = Counters();
    TRelaisForm *relays = Relays();
    // Each grid is saved and loaded back; the saved file's first line names the window, the model
    // and the station, and its second line gives the column keywords.
    const struct
    {
        TStationForm *w;
        TParaGrid *grid;
        int col;
        const char *file;
        QByteArray header;
        const char *title;
    } cases[] = {
        {counters, counters->ZaehlerGrid, 2, "a1.zah", "Kanal\teges\tegest1\tegest2\tegest1t2", "Zählerstände"},
        {relays, relays->RelaisDaten, 1, "a1.rel", "Kanal\tRelaisName\tRelaisMode\trel@", "Relaisparameter"},
    };
    discard = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        c.grid->SetCell(c.col, 2, "77");
        const QStringList edited = Column(c.grid, c.col);
        const QString file = dir.filePath(c.file);
        // The next file dialog answers with this path; the dialog itself is recorded as
        // "QFileDialog".
        answers.fileName = file;
        c.w->BtnSaveClick();
        EXPECT_EQ(answers.seen.takeFirst(), "QFileDialog");
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // Split on '\n', each line keeps its '\r', and the final line break leaves one empty
        // piece.
        const QList<QByteArray> lines = saved.readAll().split('\n');
        EXPECT_TRUE(lines.at(0).startsWith(QString(c.title).toLatin1() + " - R7222  - A1;ZENTRALE"));
        EXPECT_EQ(lines.at(1), c.header + "\r");
        // Title, header and one line per data row, plus that empty piece: RowCount + 2, which is
        // 67 for the counters' 65 rows.
        EXPECT_EQ(lines.size(), c.grid->RowCount() + 2);

        // Loaded back, the values are changes against the values last read.
        c.grid->RestoreDefaults();
        c.w->BtnLoadClick();
        EXPECT_EQ(Column(c.grid, c.col), edited);
        EXPECT_EQ(c.grid->CountChanged(), 1);
        c.grid->RestoreDefaults();

        // A file of another model, or no grid file at all, changes nothing.
        const QStringList before = Column(c.grid, c.col);
        // A relay file of another model and a bare number: each is refused with its own message,
        // and the column keeps its values.
        const struct { const char *text; const char *message; } foreign[] = {
            {"Relaisparameter - R7221  - B;HALLE2\r\nKanal\tRelaisName\r\nREL1\tX\r\n", "Inadmissible for R7222 "},
            {"77\r\n", "Inadmissible file structure"},
        };
        for (const auto &f : foreign) {
            // Written afresh for each foreign text and then handed to the next load dialog.
            QFile other(dir.filePath("other.txt"));
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write(f.text);
            other.close();
            answers.fileName = other.fileName();
            c.w->BtnLoadClick();
            EXPECT_TRUE(WaitFor([&] { return answers.seen.contains(f.message); })) << f.message;
            EXPECT_EQ(Column(c.grid, c.col), before);
            answers.seen.clear();
        }
    }
}

TEST_F(ZaehlRelaisTest, WithoutTheRightsNothingIsWrittenOrRead)
{
    // A user who may read but not write his own station: values shown, "Senden an" refused.
    server.model.attached().rights = 2;
    TZaehlForm *counters = Counters();
    TRelaisForm *relays = Relays();
    // In both windows the write refusal is shown while TBtn13 stays on; triggering "Senden an"
    // then brings up no box and sends no request.
    for (TStationForm *w : {static_cast<TStationForm *>(counters), static_cast<TStationForm *>(relays)}) {
        EXPECT_EQ(w->Meld->text(), "Benutzer 1 darf nicht schreiben (eigene Station)");
        EXPECT_TRUE(w->TBtn13->isEnabled());
        const int first = int(server.requests.size());
        w->PopupMenu1Popup();
        w->SendenAn1->actions().last()->trigger();
        // Event time for a request or a box that might follow.
        ProcessEventsFor(50);
        EXPECT_TRUE(answers.seen.isEmpty());
        EXPECT_EQ(server.requests.size(), first);
    }
    // The values were read as usual.
    EXPECT_EQ(Points(Column(counters->ZaehlerGrid, 1)), Values(2, "eges"));

    // A refused parameter ends the load: the grids hold zeros.
    server.model.attached().rights = 5;
    // Reads of EGEST1 and RELAISMODE are refused.
    server.model.attached().locked = {"EGEST1", "RELAISMODE"};
    int first = int(server.requests.size());
    counters = Counters();
    relays = Relays();
    const QStringList refused = Since(first);
    // The load reaches the refused reads and sends nothing after them.
    EXPECT_TRUE(refused.contains("A1: egest1## **"));
    EXPECT_TRUE(refused.contains("A1: RelaisMode## **"));
    EXPECT_FALSE(refused.contains("A1: egest2## **") || refused.contains("A1: rel@## **"));
    // Column 1 was read before the refusal and still holds zeros, so the values of a load that
    // ends early are not shown.
    EXPECT_EQ(Column(counters->ZaehlerGrid, 1), QStringList(64, "0"));
    EXPECT_EQ(Column(relays->RelaisDaten, 1), QStringList(6, "0"));
    // The relay window ends with the same message text as under rights 2.
    EXPECT_EQ(relays->Meld->text(), "Benutzer 1 darf nicht schreiben (eigene Station)");

    // No read right: nothing after the identification.
    server.model.attached().locked.clear();
    server.model.attached().rights = 0;
    first = int(server.requests.size());
    counters = Counters();
    // With no read right, only the identification and the directory are sent.
    EXPECT_EQ(Since(first), QStringList({"whoami", "aa:dirn_,ver.,dirn_,dirn"}));
    EXPECT_EQ(Column(counters->ZaehlerGrid, 1), QStringList(64, "0"));
}

TEST_F(ZaehlRelaisTest, MalformedRepliesStayInsideTheGrids)
{
    struct Case
    {
        const char *name;
        bool counters;
        const char *address;
        const char *keyword;
        std::vector<QString> values;
        std::function<void(const TParaGrid *)> check;
    };
    // Each case replaces one parameter of one station before its window opens. Units are cut to
    // four characters, so "kWhABC" becomes "kWhA"; names and values past the station's rows are
    // dropped; rows without a name fall back to the language prefix and their number; an empty
    // last item still names its row; relay modes outside their texts keep the raw value and show
    // no text.
    const Case cases[] = {
        {"70 units", true, "A1: ", "EEINH", Repeated(70, "kWhABC"),
         [](const TParaGrid *g) { EXPECT_EQ(g->GetCell(0, 4), "4:Licht/kWhA"); }},
        {"70 names", true, "A1: ", "KANAL", Repeated(70, "K"),
         [](const TParaGrid *g) {
             EXPECT_EQ(g->RowCount(), 65);
             EXPECT_EQ(g->GetCell(0, 64), "64:K/");   // the station has four units
         }},
        {"names past the rows", true, "B: ", "KANAL", Repeated(40, "K"),
         [](const TParaGrid *g) {
             EXPECT_EQ(g->RowCount(), 33);
             EXPECT_EQ(g->GetCell(0, 32), "32:K/kWh");
         }},
        {"70 totals", true, "A1: ", "EGES", Repeated(70, "5"),
         [](const TParaGrid *g) { EXPECT_EQ(Column(g, 1), QStringList(64, "5")); }},
        {"names with a trailing ';'", true, "A1: ", "KANAL", {"A", "B", ""},
         [](const TParaGrid *g) {
             EXPECT_EQ(Titles(g).mid(0, 4), QStringList({"1:A/kWh", "2:B/kWh", "3:/m3", "KAN4"}));
         }},
        {"no names", true, "A1: ", "KANAL", {},
         [](const TParaGrid *g) { EXPECT_EQ(g->GetCell(0, 1), "KAN1"); }},
        {"a message for values", true, "A1: ", "EGEST1", {"<<RANGE ERROR>>"},
         [](const TParaGrid *g) { EXPECT_EQ(Column(g, 2), QStringList(64, "0")); }},
        {"relay names with a trailing ';'", false, "B: ", "RELAISNAME", {"P", "L", "H", "A", ""},
         [](const TParaGrid *g) {
             EXPECT_EQ(g->RowCount(), 5);
             EXPECT_EQ(Titles(g), QStringList({"REL1", "REL2", "REL3", "REL4"}));
             EXPECT_EQ(Column(g, 1), QStringList({"P", "L", "H", "A"}));
         }},
        {"more relay names than relays", false, "A1: ", "RELAISNAME", Repeated(10, "R"),
         [](const TParaGrid *g) {
             EXPECT_EQ(g->RowCount(), 7);
             EXPECT_EQ(Column(g, 1), QStringList(6, "R"));
         }},
        {"modes out of range", false, "A1: ", "RELAISMODE", {"7", "x", "-1"},
         [](const TParaGrid *g) {
             EXPECT_EQ(Column(g, 2).mid(0, 3), QStringList({"7", "x", "-1"}));
             EXPECT_EQ(g->DisplayText(2, 1), "");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The address's letter selects the simulator station: B is 11, anything else is 2.
        SimStation &station = *server.model.find(QString(c.address).startsWith("B") ? 11 : 2);
        // A copy of the station's values, put back as soon as the window has loaded, so later
        // cases see the usual data.
        const std::vector<QString> kept = station.params[c.keyword];
        station.params[c.keyword] = c.values;
        // Points the window kind at the case's station before the window opens.
        Target(c.counters ? wkZaehl : wkRelais, c.address);
        TStationForm *w = c.counters ? static_cast<TStationForm *>(Counters()) : Relays();
        station.params[c.keyword] = kept;
        ASSERT_NE(w, nullptr);
        // The window's first grid is the one checked.
        c.check(w->Grids().front());
        // TBtn13 stays on after every malformed reply.
        EXPECT_TRUE(w->TBtn13->isEnabled());
        w->close();
    }
    // The message that came in place of values is shown as a box.
    EXPECT_TRUE(WaitFor([this] { return answers.seen.contains("<<RANGE ERROR>>"); }));
}

TEST_F(ZaehlRelaisTest, AnErrorStaysRedUntilTheNextActionGoesThrough)
{
    // A1 puts two messages before its tariff-2 counters.
    server.model.addCommand("egest2", [](StationModel &, SimStation &s, const QString &) {
        const std::vector<QString> &values = s.params.at("EGEST2");
        QStringList lines{QStringList(values.begin(), values.end()).join(';')};
        // Only station 2 gets the messages, so switching to 11 loads cleanly.
        if (s.number == 2)
            lines = QStringList{"<<UEBERLAST>>", "<<SPEICHER VOLL>>"} + lines;
        return lines;
    });
    // A red window colour behind Meld marks an error.
    auto red = [](const TStationForm *w) { return w->Meld->palette().color(QPalette::Window) == QColor(Qt::red); };
    TZaehlForm *w = Counters();
    // The load read the values and went on; its last error stands after its end.
    EXPECT_EQ(Points(Column(w->ZaehlerGrid, 3)), Values(2, "egest2"));
    EXPECT_EQ(server.requests.last(), "A1: egest1t2## **");
    // After the load, Meld shows the last message.
    EXPECT_EQ(w->Meld->text(), "<<SPEICHER VOLL>>");
    EXPECT_TRUE(red(w));
    // One box per message, one after the other, after the reply reading.
    ASSERT_TRUE(WaitFor([this] { return answers.seen.size() == 2; }));
    EXPECT_EQ(answers.seen, QStringList({"<<UEBERLAST>>", "<<SPEICHER VOLL>>"}));
    EXPECT_EQ(w->Meld->text(), "<<SPEICHER VOLL>>");

    // The next load goes through: the station's model and name, no box.
    ChangeStation(w, 11);
    ProcessEventsFor(50);
    EXPECT_EQ(w->Meld->text(), "R7221 HALLE2");
    EXPECT_FALSE(red(w));
    // The clean load adds no box.
    EXPECT_EQ(answers.seen.size(), 2);

    // A load of A1 fails again, a file load then goes through.
    ChangeStation(w, 2);
    // Loading A1 again brings the same two boxes, four in all.
    ASSERT_TRUE(WaitFor([this] { return answers.seen.size() == 4; }));
    EXPECT_TRUE(red(w));
    const QString file = dir.filePath("ZAEHLER.TAB");
    answers.fileName = file;
    // TBtn17 saves through the dialog to the given path.
    w->TBtn17->trigger();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(red(w));   // saving is no new action on the station
    // The file load through TBtn13, given the same path, goes through; that resets Meld to the
    // station and clears the red.
    w->TBtn13->trigger();
    EXPECT_EQ(w->Meld->text(), "R7222 ZENTRALE");
    EXPECT_FALSE(red(w));
    ProcessEventsFor(50);
    // Only the four station messages carry "<<"; the other entries are the two file dialogs.
    EXPECT_EQ(answers.seen.filter("<<").size(), 4);   // besides the two file dialogs
}

TEST_F(ZaehlRelaisTest, HelpModeAsksForTheParameterOfAColumn)
{
    TZaehlForm *counters = Counters();
    TRelaisForm *relays = Relays();
    const int first = int(server.requests.size());
    // Counter columns 4 and 1, then relay columns 3 and 2; each window is shown first so that the
    // click lands.
    for (auto [w, col] : {std::pair<TStationForm *, int>{counters, 4}, {counters, 1}, {relays, 3}, {relays, 2}}) {
        w->show();
        HelpClick(w->Grids().front(), col);
    }
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() >= first + 4; }));
    // Each click asks for its column's keyword; the relay state column asks for "rel", without the
    // '@'.
    EXPECT_EQ(Since(first), QStringList({"? egest1t2", "? eges", "? rel", "? RelaisMode"}));
}

// Numbers typed into the counters by keys, in the C locale and in a German desktop: ',' and '.'
// both are the decimal separator, a text that still is no number is refused with its message
// and the cell keeps its value, and what goes to the station has the station's '.'. A send with
// an entry still open sends that entry, or nothing when it is refused.
class CounterEntry : public ZaehlRelaisTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        // The locale is set before the base set-up, so the window opens under it.
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
        ZaehlRelaisTest::SetUp();
    }
    void TearDown() override
    {
        ZaehlRelaisTest::TearDown();
        // Restored after the base tear-down.
        QLocale::setDefault(QLocale::system());
    }
    // Unlike SendToShownStation, no confirmation box is taken, because a refused open entry stops
    // the send before it asks.
    void SendToA1(TStationForm *w)
    {
        w->PopupMenu1Popup();
        w->SendenAn1->actions().last()->trigger();
        EXPECT_TRUE(WaitFor([w] { return Idle(w); }, 30000));
    }
};

TEST_P(CounterEntry, EitherSeparatorIsReadAndNothingBecomesZero)
{
    TZaehlForm *w = Counters();
    form->show();
    TParaGrid *grid = w->ZaehlerGrid;
    // The current default locale's separator: ',' under de_DE and '.' under C.
    const QString point = QLocale().decimalPoint();
    // The station's 1234.5, shown with that separator.
    EXPECT_EQ(grid->GetCell(1, 1), "1234" + point + "5");   // the station's 1234.5

    // Accepted entries keep the typed text in the cell; "1.000,5", "1,000.5", "abc" and "nan" are
    // refused, and the cell keeps the value read.
    const struct
    {
        int row;
        const char *typed;
        const char *cell;   // nullptr: refused, the value read stays
    } cases[] = {
        {4, "99,5", "99,5"}, {5, "99.5", "99.5"}, {6, "-3,25", "-3,25"}, {7, "1.000,5", nullptr},
        {8, "1,000.5", nullptr}, {9, "abc", nullptr}, {10, "nan", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        answers.seen.clear();
        const QString before = grid->GetCell(1, c.row);
        // TypeInto opens the cell's editor and types the text; Tab then commits it and moves on.
        QLineEdit *editor = TypeInto(grid, 1, c.row, c.typed);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Tab);
        if (c.cell != nullptr) {
            EXPECT_EQ(grid->GetCell(1, c.row), c.cell);
            // When accepted, the grid moves on to the next column.
            EXPECT_EQ(grid->Col(), 2);
        } else {
            EXPECT_EQ(grid->GetCell(1, c.row), before);
            EXPECT_EQ(grid->Col(), 1);   // the grid stays on the refused cell
            EXPECT_EQ(w->Meld->text(), "Ungültige Eingabe: " + QString(c.typed));
            // The refusal also comes as a box.
            EXPECT_TRUE(WaitFor([this] { return !answers.seen.isEmpty(); }));
        }
    }
    // Rows 4, 5 and 6 changed.
    EXPECT_EQ(grid->CountChanged(), 3);

    // "Senden an" with an entry still open: the entry goes, in the station's form.
    TypeInto(grid, 2, 1, "12,75");
    SendToA1(w);
    const QStringList eges = Values(2, "eges");
    // Indexes 3 to 9 are rows 4 to 10: the three accepted entries in '.' form, then the four
    // refused rows at 0.
    EXPECT_EQ(eges.mid(3, 7), QStringList({"99.5", "99.5", "-3.25", "0", "0", "0", "0"}));
    EXPECT_EQ(eges.at(0), "1234.5");
    // The entry that was left open went out as 12.75.
    EXPECT_EQ(Values(2, "egest1").at(0), "12.75");
    // Sending and reading back clears every change.
    EXPECT_EQ(grid->CountChanged(), 0);

    // An open entry that is refused stops the send: nothing goes to the station.
    const int first = int(server.requests.size());
    answers.seen.clear();
    TypeInto(grid, 3, 2, "1.000,5");
    SendToA1(w);
    // No request reached the server.
    EXPECT_EQ(server.requests.size(), first);
    EXPECT_EQ(grid->GetCell(3, 2), "0");
    EXPECT_TRUE(WaitFor([this] { return answers.seen.contains("Ungültige Eingabe: 1.000,5"); }));
    // No confirmation box appeared.
    EXPECT_FALSE(answers.seen.join('\n').contains("Alle Werte"));
}

INSTANTIATE_TEST_SUITE_P(Locales, CounterEntry, ::testing::Values("C", "de_DE"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // The instances are named "C" and, for de_DE, "German".
                             return std::string(info.param == std::string("C") ? "C" : "German");
                         });

} // namespace
