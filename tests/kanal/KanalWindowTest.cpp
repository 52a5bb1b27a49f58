// The channel window driven offscreen through the real main window and its server session
// against the station simulator's stations.

#include "AbfrKonfi.h"
#include "ClientTexts.h"
#include "Clock.h"
#include "IniFile.h"
#include "KanalForm.h"
#include "MdiFrame.h"
#include "ModalAnswers.h"
#include "ParaGrid.h"
#include "ProgramFolder.h"
#include "SimLanServer.h"
#include "StationWindowFixture.h"
#include "TestSupport.h"
#include "WindowCatalog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the real channel window offscreen, through the main window and its server session,
// against the station simulator's stations. Station builds an extra simulated station with a fixed
// version and prompt. The fixture helpers open the window, pick the station and the active page
// through the INI file, and compare bound grid columns with the station's values. The tests record
// the requests the server sees and the messages collected in answers, which also supplies dialog
// buttons and file names. Together they cover the read order per station class and model, and the
// row titles and pages derived from replies. They also cover edits, sends, the Format question,
// close questions, file round trips, help clicks and block paste.
SimStation Station(int number, const char *name, const char *model)
{
    SimStation s;
    s.number = number;
    s.name = name;
    s.model = model;
    s.version = "1.00";
    s.prompt = "A1>";
    return s;
}

QStringList Titles(const TParaGrid *grid)
{
    // Column 0 holds the row titles.
    return Column(grid, 0);
}

class KanalWindowTest : public StationWindowFixture
{
protected:
    TKanalForm *Open()
    {
        Start();
        return static_cast<TKanalForm *>(form->DesktopWindows()->CreateWindow(wkKanal));
    }
    TKanalForm *OpenLoaded()
    {
        TKanalForm *w = Open();
        // The window counts as loaded once Idle holds within 20 seconds; a failure is reported but
        // the window is still returned.
        EXPECT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
        return w;
    }
    void SetStation(const char *address)
    {
        IniFile ini(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI");
        // The window's position and its station address go in the "Kanal" section of the program's
        // INI file, where Open reads them.
        ini.WriteString("Kanal", "POSI", "0;0;600;400");
        ini.WriteString("Kanal", "STATION", address);
    }
    // Every bound column of the window holds its station's values.
    void ExpectGridsFromStation(TKanalForm *w, int station)
    {
        const StationSteps &s = w->Steps();
        for (int step = 0; step < s.StepCount(); ++step) {
            const StepBinding &b = s.Bindings().at(size_t(step));
            // Steps with no grid, the "Format##" step (its reply becomes flags, not values) and
            // steps filtered out for the station's class are not compared.
            if (b.Grid == nullptr || b.Keyword == "Format##" || !s.StepFilter(step))
                continue;
            const QStringList values = Values(station, KeywordName(b.Keyword));
            const QStringList cells = Points(Column(static_cast<TParaGrid *>(b.Grid), b.Column));
            // Only the overlap is compared, because a grid has a fixed row count and a station may
            // hold more or fewer values.
            EXPECT_EQ(cells.mid(0, values.size()), values.mid(0, cells.size())) << b.Keyword.toStdString();
        }
    }
};

TEST_F(KanalWindowTest, AReadFillsEveryGridFromTheStation)
{
    TKanalForm *w = OpenLoaded();
    // Three opening requests (identity, version, station query), then the first channel read for
    // station "A1: ".
    EXPECT_EQ(server.requests.mid(0, 4),
              QStringList({"whoami", "ver.", "aa:dirn_,ver.,dirn_,dirn", "A1: Kanal## **"}));
    // The three opening requests plus one read for each keyword.
    EXPECT_EQ(server.requests.size(), 3 + 13 + 8 + 8);   // class 3: channels, analog inputs, LON
    EXPECT_FALSE(server.overlapped);
    // A title row plus 64 channel rows.
    EXPECT_EQ(w->KanalDaten->RowCount(), 65);
    EXPECT_EQ(w->AnalogDaten->RowCount(), 15);            // the R7222's 14 analog inputs
    ExpectGridsFromStation(w, 2);
    EXPECT_EQ(Column(w->KanalDaten, 1).mid(0, 5), QStringList({"Netz", "Kessel", "Pumpe", "Licht", ""}));
    // "Format##" gives "2;5": the Format column's flags and their defaults.
    EXPECT_EQ(Column(w->KanalDaten, 13).mid(0, 6), QStringList({"0", "1", "0", "0", "1", "0"}));
    EXPECT_EQ(Titles(w->AnalogDaten).mid(0, 5), QStringList({"Chn1/AE", "Chn2/AE", "Chn3/AA", "Chn4/--", "Chn5/AE"}));
    // The module id 0 that gives analog row 4 "Chn4/--" also marks channel row 4 with "/V".
    EXPECT_EQ(Titles(w->KanalDaten).mid(0, 5), QStringList({"CHN1", "CHN2", "CHN3", "Chn4/V", "CHN5"}));
    // LON titles take the channel names read before.
    EXPECT_EQ(Titles(w->LONDaten).mid(0, 2), QStringList({"01/Netz", "02/Kessel"}));
    for (TParaGrid *grid : w->Grids())
        EXPECT_EQ(grid->CountChanged(), 0);
    EXPECT_TRUE(w->PageControl1->isTabVisible(1));
    EXPECT_TRUE(w->PageControl1->isTabVisible(2));
    // The memo logs each reply, here the channel names with their position.
    EXPECT_TRUE(w->Memo1->toPlainText().contains("NEXT: 3/1\nNetz;Kessel;Pumpe;Licht\n"));
    EXPECT_TRUE(w->TBtn13->isEnabled());
    EXPECT_FALSE(w->TBtn15->isEnabled());                 // values go by "Senden an"
    EXPECT_EQ(w->Meld->text(), "R7222 ZENTRALE");
}

TEST_F(KanalWindowTest, OpensWideEnoughForEveryColumnInsideTheDesktop)
{
    const auto whole = [](const TParaGrid *grid) {
        int total = 0;
        for (int col = 0; col < grid->ColCount(); ++col)
            total += grid->columnWidth(col);
        // A grid counts as whole when its column widths fit the viewport and no horizontal
        // scrolling is possible.
        return total <= grid->viewport()->width() && grid->horizontalScrollBar()->maximum() == 0;
    };
    Start();
    form->show();
    form->resize(1500, 1000);
    ASSERT_TRUE(WaitFor([this] { return form->MdiArea()->viewport()->width() > 1400; }));
    TKanalForm *w = OpenLoaded();   // no window section: the window's own size
    for (TParaGrid *grid : {w->KanalDaten, w->AnalogDaten, w->LONDaten}) {
        w->PageControl1->setCurrentWidget(grid);
        EXPECT_TRUE(WaitFor([&] { return whole(grid); })) << grid->viewport()->width() << " " << grid->sizeHint().width();
    }
    // The opened window must lie fully inside the MDI viewport.
    EXPECT_TRUE(form->MdiArea()->viewport()->rect().contains(w->geometry()));
    w->close();

    // A desktop too small for that: the window stays inside it.
    form->resize(640, 450);
    ASSERT_TRUE(WaitFor([this] { return form->MdiArea()->viewport()->width() < 700; }));
    w = OpenLoaded();
    EXPECT_TRUE(form->MdiArea()->viewport()->rect().contains(w->geometry()));
}

TEST_F(KanalWindowTest, TheMenuItemOpensTheWindowWithTheStationsValues)
{
    Start();
    ASSERT_TRUE(form->Menu().NewWindow.at(wkKanal)->isEnabled());
    form->Menu().NewWindow.at(wkKanal)->trigger();
    TKanalForm *w = nullptr;
    // The window opens after the menu action returns, so the loop waits for a sub-window that is a
    // channel form and idle.
    ASSERT_TRUE(WaitFor([&] {
        for (QMdiSubWindow *window : form->MdiArea()->subWindowList())
            if (auto *kanal = qobject_cast<TKanalForm *>(window); kanal != nullptr && Idle(kanal))
                w = kanal;
        return w != nullptr;
    }, 20000));
    EXPECT_EQ(Column(w->KanalDaten, 1).mid(0, 4), QStringList({"Netz", "Kessel", "Pumpe", "Licht"}));
    EXPECT_EQ(w->windowTitle(), "Kanalparameter");
}

TEST_F(KanalWindowTest, AClassOneStationReadsItsChannelsOnly)
{
    SetStation("B: ");
    server.model.find(11)->rights = 5;
    TKanalForm *w = OpenLoaded();
    // The three opening requests and the 13 channel reads only, ending with Format.
    EXPECT_EQ(server.requests.size(), 3 + 13);
    EXPECT_EQ(server.requests.last(), "B: Format##");
    EXPECT_FALSE(w->PageControl1->isTabVisible(1));
    EXPECT_FALSE(w->PageControl1->isTabVisible(2));
    // A title row plus 32 channel rows.
    EXPECT_EQ(w->KanalDaten->RowCount(), 33);
    EXPECT_EQ(w->KanalDaten->GetCell(0, 24), "CHN24");
    EXPECT_EQ(w->KanalDaten->GetCell(0, 25), "CHN25/V");  // beyond the R7221's 24 physical channels
    ExpectGridsFromStation(w, 11);
}

TEST_F(KanalWindowTest, TheR7229ReadsNoAnalogUnits)
{
    server.model.add(Station(2, "KLEIN", "R7229"));
    TKanalForm *w = OpenLoaded();
    // No request asks for AnaEinh or LName, so an R7229 reads neither analog units nor LON values.
    for (const QString &request : server.requests)
        EXPECT_FALSE(request.contains("AnaEinh") || request.contains("LName")) << request.toStdString();
    EXPECT_TRUE(server.requests.contains("A1: AnaSSel## **"));
    // Eight rows for 7 analog inputs. The unit column that is never read shows "n.a." and is
    // read-only.
    EXPECT_EQ(w->AnalogDaten->RowCount(), 8);
    EXPECT_EQ(Column(w->AnalogDaten, 5), QStringList(7, "n.a."));
    EXPECT_EQ(w->AnalogDaten->Style(5).ParaColumnType, ColReadOnly);
    EXPECT_EQ(w->AnalogDaten->LinkModulus(), 3);
    EXPECT_TRUE(w->PageControl1->isTabVisible(1));
    EXPECT_FALSE(w->PageControl1->isTabVisible(2));
}

TEST_F(KanalWindowTest, TheR7225ReportsItsAnalogInputs)
{
    server.model.add(Station(2, "GROSS", "R7225"));
    TKanalForm *w = OpenLoaded();
    // For an R7225 the station query first asks the station's analog input count.
    EXPECT_EQ(server.requests.at(2), "anamaxch#,anamaxch>#,aa:dirn_,ver.,dirn_,dirn");
    EXPECT_EQ(w->AnalogDaten->RowCount(), 21);
    // A reported count of 20 gives 21 rows.
    EXPECT_EQ(w->ReportedAnalogCount, 20);

    // A whole-channel file of the R7225 holds 128 values on each analog line.
    const QString file = dir.filePath("GROSS.CHN");
    w->SaveWholeFile(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().split('\n');
    // The saved file still holds 128 values after the keyword on its first analog line,
    // lines.at(14), whatever count was reported.
    EXPECT_EQ(lines.at(14).count('\t'), 128);
    w->close();

    // No count reported: the model's 128 inputs.
    server.model.attached().params["ANAMAXCH"] = {"0"};
    w = OpenLoaded();
    EXPECT_EQ(w->AnalogDaten->RowCount(), 129);
    EXPECT_EQ(w->AnalogDaten->GetCell(0, 128), "Chn128/AE");
}

TEST_F(KanalWindowTest, UntrustedRepliesAreIgnoredWhereTheyDoNotFit)
{
    SimStation &a1 = server.model.attached();
    a1.params["FORMAT"] = {"0", "99", "x"};
    a1.params["ANAMODID"] = {"9", "-1", "2"};
    a1.params["KANAL"] = std::vector<QString>(300, "K");
    a1.params["LONFAK"] = {"<<RANGE ERROR>>"};
    TKanalForm *w = OpenLoaded();
    EXPECT_EQ(Column(w->KanalDaten, 13).mid(0, 3), QStringList({"1", "0", "0"}));   // "x" names channel 1
    // Ids 9 and -1 are ignored, so rows 1 and 2 keep their placeholders, and id 2 still titles row
    // 3 "/AA".
    EXPECT_EQ(Titles(w->AnalogDaten).mid(0, 3), QStringList({"ANA1", "ANA2", "Chn3/AA"}));
    // Three hundred channel names do not grow the grid past its 65 rows.
    EXPECT_EQ(w->KanalDaten->RowCount(), 65);
    EXPECT_EQ(Column(w->LONDaten, 5).first(), "0");                                  // a message is no data
    // The reply text reaches the operator as a message.
    EXPECT_TRUE(WaitFor([this] { return answers.seen.contains("<<RANGE ERROR>>"); }));
    EXPECT_TRUE(w->TBtn13->isEnabled());
}

// A cell the operator walks over, or opens and leaves without typing, keeps its text: the
// 14-digit LON id as read. An identifier typed keeps its column's length; an entry that is no
// number in a number column is refused and the value read stays.
TEST_F(KanalWindowTest, WalkingOverCellsChangesNothing)
{
    TKanalForm *w = OpenLoaded();
    form->show();
    TParaGrid *lon = w->LONDaten;
    w->PageControl1->setCurrentWidget(lon);
    ASSERT_EQ(lon->GetCell(3, 1), "0A1B2C3D4E5F60");
    lon->setFocus();
    // Moving the current cell across columns 1 to 8 of row 1 must not edit anything.
    for (int col = 1; col <= 8; ++col)
        lon->SetCurrentCell(col, 1);
    // An empty string opens the editor without typing, so it must show the stored id.
    QLineEdit *editor = TypeInto(lon, 3, 1, QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "0A1B2C3D4E5F60");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(lon->GetCell(3, 1), "0A1B2C3D4E5F60");
    EXPECT_EQ(lon->CountChanged(), 0);

    editor = TypeInto(lon, 3, 2, "1a2b");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    // "1a2b" is upper-cased and left-padded with zeros to the column's 14 characters.
    EXPECT_EQ(lon->GetCell(3, 2), "00000000001A2B");

    TParaGrid *analog = w->AnalogDaten;
    w->PageControl1->setCurrentWidget(analog);
    const QString mode = analog->GetCell(1, 1);
    // "-" is no number: the old value stays, the cursor stays in column 1, and the status line
    // names the entry.
    editor = TypeInto(analog, 1, 1, "-");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(analog->GetCell(1, 1), mode);
    EXPECT_EQ(analog->Col(), 1);
    EXPECT_EQ(w->Meld->text(), "Ungültige Eingabe: -");
    editor = TypeInto(analog, 1, 1, "3");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(analog->GetCell(1, 1), "3");

    w->PopupMenu1Popup();
    w->SendenAn1->actions().last()->trigger();   // A1, the station shown
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000));
    // Sending writes both ids to the station exactly as the cells show them.
    EXPECT_EQ(Values(2, "LONID").mid(0, 2), QStringList({"0A1B2C3D4E5F60", "00000000001A2B"}));
    EXPECT_EQ(Values(2, "ANAMODE").at(0), "3");
}

TEST_F(KanalWindowTest, NoReplyValueMakesAGridGrowOrTheLoadStop)
{
    const std::vector<QString> replies[] = {
        {""}, {";;;"}, {"100000"}, {"99999999999999999999"}, {"-5", "x", "1e9", "65"}, std::vector<QString>(5000, "7")};
    for (const std::vector<QString> &values : replies) {
        server.model.add(Station(2, "GROSS", "R7225"));
        // Every keyword of the attached station gets the same reply list.
        for (auto &[keyword, rows] : server.model.attached().params)
            rows = values;
        TKanalForm *w = OpenLoaded();
        EXPECT_EQ(w->KanalDaten->RowCount(), 65);
        EXPECT_EQ(w->AnalogDaten->RowCount(), 129);   // no count, or above 128: the 128 inputs
        EXPECT_EQ(w->LONDaten->RowCount(), 65);
        EXPECT_TRUE(w->TBtn13->isEnabled());
        // With discard set, the close goes through even if the window asks about unsent changes.
        discard = true;
        w->close();
    }
}

TEST_F(KanalWindowTest, ARefusalLeavesTheWindowWithoutAccess)
{
    // The station refuses the AnaModID read, so loading stops at that request.
    server.model.attached().locked.insert("ANAMODID");
    TKanalForm *w = OpenLoaded();
    EXPECT_EQ(server.requests.last(), "A1: AnaModID## **");
    // All 64 name cells keep "0".
    EXPECT_EQ(Column(w->KanalDaten, 1), QStringList(64, "0"));
    EXPECT_EQ(w->Meld->text(), "Benutzer 1 darf nicht schreiben (eigene Station)");
    // Without access the send button is disabled, but the file button stays usable.
    EXPECT_FALSE(w->TBtn15->isEnabled());
    EXPECT_TRUE(w->TBtn13->isEnabled());
}

TEST_F(KanalWindowTest, SendToWritesAndTheReadBackLeavesTheGrids)
{
    TKanalForm *w = OpenLoaded();
    w->KanalDaten->SetCell(1, 2, "Heizung");
    // A decimal comma is typed here; the write below sends a point.
    w->KanalDaten->SetCell(3, 1, "2,5");
    w->AnalogDaten->SetCell(4, 3, "7");
    w->LONDaten->SetCell(5, 4, "3");
    const QStringList before[] = {Column(w->KanalDaten, 1), Points(Column(w->KanalDaten, 3)),
                                  Points(Column(w->AnalogDaten, 4)), Points(Column(w->LONDaten, 5))};
    const int first = int(server.requests.size());
    w->PopupMenu1Popup();
    w->SendenAn1->actions().last()->trigger();   // A1, the station shown
    // Sending to a station first asks a question naming the station.
    EXPECT_TRUE(answers.seen.takeFirst().startsWith("Alle Werte von A1;ZENTRALE"));
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000));
    EXPECT_TRUE(answers.seen.isEmpty());         // the Format column is unchanged: no question

    const QStringList sent = Since(first);
    EXPECT_FALSE(server.overlapped);
    EXPECT_TRUE(sent.contains("A1: Kanal 2=Heizung"));
    EXPECT_TRUE(sent.contains("A1: URat 1=2.5"));
    // Columns without changes send nothing: neither the Format flags nor the module ids, nor a LON
    // type.
    EXPECT_FALSE(sent.join(',').contains("Format"));
    EXPECT_FALSE(sent.join(',').contains("AnaModID"));
    EXPECT_FALSE(sent.join(',').contains("LonType 1"));
    // A LON change ends with the lonstop read-back, the LON reset and a LON type read.
    EXPECT_EQ(sent.mid(sent.size() - 3), QStringList({"A1: lonstop## **", "A1: LONneu **=1", "A1: LonType## **"}));
    EXPECT_EQ(Values(2, "KANAL").at(1), "Heizung");
    EXPECT_EQ(Values(2, "URAT").at(0), "2.5");
    EXPECT_EQ(Values(2, "ANARESO").at(2), "7");
    EXPECT_EQ(Values(2, "LONFAK").at(3), "3");
    EXPECT_EQ(Values(2, "LONNEU").at(0), "1");
    // Writes replace values in place; the station still has 64 names.
    EXPECT_EQ(Values(2, "KANAL").size(), 64);
    // The read-backs leave the grids as edited, now as the values last read.
    EXPECT_EQ(Column(w->KanalDaten, 1), before[0]);
    EXPECT_EQ(Points(Column(w->KanalDaten, 3)), before[1]);
    EXPECT_EQ(Points(Column(w->AnalogDaten, 4)), before[2]);
    EXPECT_EQ(Points(Column(w->LONDaten, 5)), before[3]);
    for (TParaGrid *grid : w->Grids())
        EXPECT_EQ(grid->CountChanged(), 0);
    EXPECT_GE(fake.paused, 2000);   // the LON part re-initialises before its type is read
}

TEST_F(KanalWindowTest, ALonChangeWritesItsReadBackAndTheLonReset)
{
    TKanalForm *w = OpenLoaded();
    w->LONDaten->SetCell(5, 4, "3");
    // The memo page previews the two writes; nothing is sent.
    const int first = int(server.requests.size());
    w->PageControl1->setCurrentWidget(w->Memo1);
    // LON row 4, column 5 becomes "LonFak 4=3", followed by the reset it needs.
    EXPECT_EQ(w->Memo1->toPlainText(), "Folgende Befehle werden gesendet:\nLonFak 4=3\nLONneu **=1");
    EXPECT_TRUE(w->Steps().StepList.isEmpty());

    w->QueueWriteCommands(false);
    QStringList queued;
    for (const CommandRecord &r : w->Steps().StepList)
        queued << r.Text;
    // Each write is followed by its read-back, then the reset and a LON type read.
    EXPECT_EQ(queued, QStringList({"LonFak 4=3", "LonFak## **", "LONneu **=1", "LonType## **"}));
    w->SendQueueHead();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }));
    EXPECT_EQ(Since(first), QStringList({"A1: LonFak 4=3", "A1: LonFak## **", "A1: LONneu **=1", "A1: LonType## **"}));
    EXPECT_EQ(w->LONDaten->CountChanged(), 0);

    // A name change reads the LON type back after the name; the close asks nothing now.
    w->LONDaten->SetCell(1, 1, "Heizraum");
    w->QueueWriteCommands(false);
    queued.clear();
    for (const CommandRecord &r : w->Steps().StepList)
        queued << r.Text;
    // A name change adds a LON type read right after the name read-back, and another after the
    // reset.
    EXPECT_EQ(queued, QStringList({"LName 1=Heizraum", "LName## **", "LonType## **", "LONneu **=1", "LonType## **"}));
    // With the queue cleared and the grid back at its defaults, nothing counts as unsent.
    w->Steps().StepList.Clear();
    w->LONDaten->RestoreDefaults();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(answers.seen.isEmpty());
}

TEST_F(KanalWindowTest, AFormatChangeIsSentOnlyWhenConfirmed)
{
    TKanalForm *w = OpenLoaded();
    w->KanalDaten->SetCell(13, 1, "1");
    w->KanalDaten->SetCell(13, 7, "1");
    // Answering No queues nothing.
    answers.button = QMessageBox::No;
    w->QueueWriteCommands(false);
    EXPECT_EQ(answers.seen.takeFirst(), "Sollen alle Kanäle formatiert werden?");
    EXPECT_TRUE(w->Steps().StepList.isEmpty());

    answers.button = QMessageBox::Yes;
    const int first = int(server.requests.size());
    w->QueueWriteCommands(false);
    w->SendQueueHead();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }));
    // Flags 1, 2, 5 and 7 (5 as read, 1 and 7 set here) are sent as "1..2+5+7", then read back.
    EXPECT_EQ(Since(first), QStringList({"A1: Format=1..2+5+7", "A1: Format##"}));
    EXPECT_EQ(Values(2, "FORMAT"), QStringList({"1", "2", "5", "7"}));
    EXPECT_EQ(Column(w->KanalDaten, 13).mid(0, 7), QStringList({"1", "1", "0", "0", "1", "0", "1"}));
    EXPECT_EQ(w->KanalDaten->CountChanged(), 0);
}

TEST_F(KanalWindowTest, UnsentChangesAreAskedAboutOnClose)
{
    TKanalForm *w = OpenLoaded();
    w->KanalDaten->SetCell(1, 2, "Heizung");
    w->LONDaten->SetCell(5, 4, "3");
    // The first close is refused, and the edits stay in place.
    EXPECT_FALSE(w->close());
    // Two cells and the LON reset they need.
    EXPECT_EQ(answers.seen.takeFirst(), "R7222 : 3 Änderungen wurden nicht gesendet.");
    EXPECT_EQ(w->KanalDaten->GetCell(1, 2), "Heizung");
    discard = true;
    EXPECT_TRUE(w->close());
}

TEST_F(KanalWindowTest, WholeChannelAndGridFilesRoundTrip)
{
    TKanalForm *w = OpenLoaded();
    w->KanalDaten->SetCell(1, 3, "Speicher");
    w->AnalogDaten->SetCell(2, 2, "4,5");
    w->LONDaten->SetCell(1, 2, "Fortluft");
    const QStringList saved[] = {Column(w->KanalDaten, 1), Points(Column(w->AnalogDaten, 2)), Column(w->LONDaten, 1)};
    const QString whole = dir.filePath("anlage.chn");
    // The file dialog's answer comes from answers.fileName, and the dialog is recorded in
    // answers.seen.
    answers.fileName = whole;
    w->BtnSaveClick();
    EXPECT_EQ(answers.seen.takeFirst(), "QFileDialog");
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("Kanalparameter - R7222  - A1;ZENTRALE;R7222 ;V3.12 - "));
    // Caption plus 13 channel, 7 analog and 8 LON lines, each ending "\r\n".
    EXPECT_EQ(text.count("\r\n"), 29);

    // The whole file fills all three grids, whichever page loads it; the values are changes.
    for (TParaGrid *grid : w->Grids())
        grid->RestoreDefaults();
    discard = true;
    // Loading from the LON page still fills all three grids from the whole file.
    w->PageControl1->setCurrentWidget(w->LONDaten);
    w->BtnLoadClick();
    EXPECT_EQ(Column(w->KanalDaten, 1), saved[0]);
    EXPECT_EQ(Points(Column(w->AnalogDaten, 2)), saved[1]);
    EXPECT_EQ(Column(w->LONDaten, 1), saved[2]);
    // Only the three edited cells differ from the defaults, so three changes.
    EXPECT_EQ(w->KanalDaten->CountChanged() + w->AnalogDaten->CountChanged() + w->LONDaten->CountChanged(), 3);

    // A grid file holds its page's table with the channel window's header.
    const QString analog = dir.filePath("analog.ana");
    answers.fileName = analog;
    w->PageControl1->setCurrentWidget(w->AnalogDaten);
    w->BtnSaveClick();
    ASSERT_TRUE(QFile::exists(analog));
    w->AnalogDaten->RestoreDefaults();
    w->BtnLoadClick();
    EXPECT_EQ(Points(Column(w->AnalogDaten, 2)), saved[1]);
    QFile grid(analog);
    ASSERT_TRUE(grid.open(QIODevice::ReadOnly));
    // split('\n') leaves the '\r' of "\r\n" at the end of each line.
    EXPECT_EQ(grid.readAll().split('\n').at(1),
              "Channel\tAnaMode\tAnaFaktor\tAnaOffset\tAnaReso\tAnaEinh\tAnaUSel\tAnaSSel\r");
}

TEST_F(KanalWindowTest, FilesOfAnotherKindChangeNothing)
{
    TKanalForm *w = OpenLoaded();
    const QStringList names = Column(w->KanalDaten, 1);
    const struct { const char *name; QByteArray text; QString message; } cases[] = {
        {"fremd.chn", "Kanalparameter - R7221  - B;HALLE2\r\nKanal\tA\tB\r\n",
         "Die Datei gehört nicht zum Modell R7222 !"},
        {"zaehler.chn", "Zaehlerparameter - R7222  - A1\r\nKanal\tA\tB\r\n",
         "Die Datei hat nicht das erwartete Format!"},
    };
    for (const auto &c : cases) {
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        w->LoadWholeFile(file.fileName());
        EXPECT_TRUE(WaitFor([&] { return answers.seen.contains(c.message); })) << c.name;
        // A rejected file leaves the channel names as read.
        EXPECT_EQ(Column(w->KanalDaten, 1), names);
    }

    // Lines no grid knows are counted on the status line.
    QFile partly(dir.filePath("teils.chn"));
    ASSERT_TRUE(partly.open(QIODevice::WriteOnly));
    partly.write("Kanalparameter - R7222  - A1\r\nKanal\tA\tB\r\nUnbekannt\t1\r\n");
    partly.close();
    w->LoadWholeFile(partly.fileName());
    // Three lines: the caption, a taken "Kanal" line and the unknown line.
    EXPECT_TRUE(WaitFor([w] { return w->Meld->text() == "1 von 3 Zeilen wurden nicht übernommen"; }));
    // The file's line replaces the whole column: row 3, past its two values, becomes empty.
    EXPECT_EQ(Column(w->KanalDaten, 1).mid(0, 3), QStringList({"A", "B", ""}));
}

TEST_F(KanalWindowTest, TheActivePageComesFromTheWindowSection)
{
    SetStation("A1: ");
    {
        IniFile ini(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI");
        // TAB 3 selects the LON page.
        ini.WriteString("Kanal", "TAB", "3");
    }
    TKanalForm *w = OpenLoaded();
    EXPECT_EQ(w->ActiveTab, 3);
    EXPECT_EQ(w->PageControl1->currentWidget(), w->LONDaten);
    w->PageControl1->setCurrentWidget(w->AnalogDaten);
    // SaveState(2) writes to section "Kanal2", storing the page number and the station address
    // trimmed.
    w->SaveState(2);
    EXPECT_EQ(form->IniReadString("Kanal2", "TAB", ""), "2");
    EXPECT_EQ(form->IniReadString("Kanal2", "STATION", ""), "A1:");   // "A1: ", read back trimmed
}

TEST_F(KanalWindowTest, PagesHelpTopicsAndBlockPaste)
{
    TKanalForm *w = OpenLoaded();
    EXPECT_TRUE(w->TBtn13->isEnabled());
    w->PageControl1->setCurrentWidget(w->Memo1);
    // With nothing edited, the memo page says there are no changes and disables the file buttons.
    EXPECT_EQ(w->Memo1->toPlainText(), "Keine Änderungen.");
    EXPECT_FALSE(w->TBtn13->isEnabled());   // the memo page keeps no files
    EXPECT_FALSE(w->TBtn17->isEnabled());
    EXPECT_TRUE(w->TBtn19->isEnabled());
    w->PageControl1->setCurrentWidget(w->KanalDaten);
    EXPECT_TRUE(w->TBtn13->isEnabled());
    EXPECT_TRUE(w->TBtn17->isEnabled());

    // Help mode: a channel or LON column asks for its keyword, any analog column for "ana".
    w->show();
    const int first = int(server.requests.size());
    // Format column 13 asks "? Format", analog column 3 asks "? ana" and LON column 8 asks "?
    // lonstop".
    for (auto [grid, col] : {std::pair{w->KanalDaten, 13}, std::pair{w->AnalogDaten, 3}, std::pair{w->LONDaten, 8}}) {
        w->PageControl1->setCurrentWidget(grid);
        HelpClick(grid, col);
    }
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() >= first + 3; }));
    EXPECT_EQ(Since(first), QStringList({"? Format", "? ana", "? lonstop"}));

    // "Abschnitt einfügen" pastes the clipboard's block at the current cell of the grid.
    QApplication::clipboard()->setText("Nord\t2\r\nSued\t3\r\n");
    w->PageControl1->setCurrentWidget(w->KanalDaten);
    w->KanalDaten->SetCurrentCell(1, 2);
    w->Abschnitteinfgen1->trigger();
    EXPECT_EQ(Column(w->KanalDaten, 1).mid(0, 4), QStringList({"Netz", "Nord", "Sued", "Licht"}));
    EXPECT_EQ(Column(w->KanalDaten, 2).mid(1, 2), QStringList({"2", "3"}));
}

} // namespace
