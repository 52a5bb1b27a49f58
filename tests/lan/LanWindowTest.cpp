// The topology window, opened from the program's menu, driven offscreen through the real main
// window and its server session against the simulated bus (A1 attached, then B and C2).

#include "ClientTexts.h"
#include "CodePage.h"
#include "ImageList.h"
#include "LanForm.h"
#include "StationIdent.h"
#include "StationWindowFixture.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>

namespace {

// Opens the topology window through the fixture's main window and simulated server, and reads the
// requests the server records.
class LanWindowTest : public StationWindowFixture
{
protected:
    TLANForm *OpenRead() { return OpenLoaded<TLANForm>(wkLan); }
    // Gives the pixel centre of a station's box from its laid-out column and row. It only makes
    // sense after a layout.
    static QPoint Centre(const TLANForm *w, uint8_t station)
    {
        const TopologyRecord &r = w->Topology.Records.at(station);
        return {w->Drawing.CentreX(r.Column), w->Drawing.CentreY(r.Row)};
    }
    // Lists each record as address text followed by name, in station order.
    static QStringList Names(const TLANForm *w)
    {
        QStringList names;
        for (const auto &[station, r] : w->Topology.Records)
            names << StationToText(station) + r.Name;
        return names;
    }
    // Counts how often exactly this request text reached the simulated server.
    int Count(const QString &request) const { return int(server.requests.count(request)); }
};

} // namespace

TEST_F(LanWindowTest, ReadsLaysOutAndDrawsTheBus)
{
    // Renames station 11 (B) in the simulated model, so the name read back shows it came from the
    // bus.
    server.model.find(11)->name = "HALLE2";
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    // Stations 2, 11 and 23 are A1, B and C2.
    EXPECT_EQ(Names(w), (QStringList{"A1: ZENTRALE", "B: HALLE2", "C2: " + server.model.find(23)->name}));
    EXPECT_EQ(Count("B: dirs###,ver&.,station&.+"), 1);
    EXPECT_EQ(w->Topology.AttachedStation, 2);
    // A chain: B hangs off A1's port R, C2 off B's.
    EXPECT_EQ(w->Topology.Records.at(2).ChildR, 11);
    EXPECT_EQ(w->Topology.Records.at(11).ChildR, 23);
    // A bus read live is polled, unlike a demo or a loaded file.
    EXPECT_FALSE(w->PollingOff);
    const QImage image = w->Render();
    EXPECT_EQ(w->Drawing.BoxCount, 3);
    const QPoint b = Centre(w, 11);
    // The right edge of B's box carries the plain outline colour, since B has not been queried.
    EXPECT_EQ(QColor(image.pixel(b.x() + w->Drawing.HalfWidth, b.y())), LanColor::Outline);
    EXPECT_EQ(w->Kind(), wkLan);
}

TEST_F(LanWindowTest, ListLinesNeverBecomeCommands)
{
    // The replaced dirn answer carries A1's own line, a line holding "rel", B and an out-of-range
    // Z9. A call whose arguments start with '_' gets A1's line alone.
    server.model.addCommand("dirn", [](StationModel &, SimStation &s, const QString &args) {
        if (args.startsWith('_'))
            return QStringList{"A1;ZENTRALE;R7222 ;V3.12"};
        (void)s;
        return QStringList{"A1;ZENTRALE;R7222 ;V3.12", "A,rel 1 =1: x", "B;HALLE;R7221 ;V1", "Z9;X;R7221 ;V1"};
    });
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    for (const QString &request : server.requests)
        EXPECT_FALSE(request.contains("rel")) << request.toStdString();
    EXPECT_EQ(Count("B: dirs###,ver&.,station&.+"), 1);
    EXPECT_EQ(w->Topology.Records.size(), 2u);   // B's links name C2, but only a station's own line makes its record
}

TEST_F(LanWindowTest, AnUnreadableLineIsResentWithoutDuplicates)
{
    int calls = 0;
    // Only B's first dirs answer has a byte the reader rejects in its name. Every later answer,
    // and every other station's answer, is readable.
    server.model.addCommand("dirs", [&calls](StationModel &, SimStation &s, const QString &) {
        if (s.number == 11 && calls++ == 0)
            return QStringList{"B: *;A1: L+", QString("B;R7221;1.50;x;HAL") + QChar(0x81)};
        return QStringList{StationModel::addressText(s.number) + ": *;A1: L+", StationModel::addressText(s.number) + ";R7221;1.50;x;OK"};
    });
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    // B is asked twice, because the unreadable answer makes the window send the same request
    // again.
    EXPECT_EQ(Count("B: dirs###,ver&.,station&.+"), 2);
    // The repeated answer updates B's record rather than adding one, so there are still three
    // records.
    EXPECT_EQ(w->Topology.Records.size(), 3u);
    EXPECT_EQ(w->Topology.Records.at(11).Name, "OK");
    EXPECT_TRUE(w->Memo1->toPlainText().startsWith("LAN-ERR:0 ->B;R7221;1.50;x;HAL")) << w->Memo1->toPlainText().toStdString();
    EXPECT_EQ(w->ErrorCount, 1);
}

TEST_F(LanWindowTest, TooManyUnreadableLinesEndTheRead)
{
    // Every dirs answer ends in a rejected byte, so no line can be read.
    server.model.addCommand("dirs", [](StationModel &, SimStation &, const QString &) {
        return QStringList{QString("B: *") + QChar(0x7F)};
    });
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    // After MaxErrors + 1 unreadable lines the read stops. A1 was asked that often and B was never
    // reached.
    EXPECT_EQ(w->ErrorCount, TLANForm::MaxErrors + 1);
    EXPECT_EQ(Count("A1: dirs###,ver&.,station&.+"), TLANForm::MaxErrors + 1);
    EXPECT_EQ(Count("B: dirs###,ver&.,station&.+"), 0);
    // The status text may change only after the read ends, so the test waits for it.
    EXPECT_TRUE(WaitFor([w] { return w->Meld->text() == "MAX-FEHLERZAHL"; }));
}

TEST_F(LanWindowTest, ClicksSelectAndQueryStationsAndTheTimerPollsThem)
{
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    w->Render();
    const QPoint b = Centre(w, 11);
    // Left: the bus status once.
    w->PaintBox1MouseUp(b, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }));
    EXPECT_EQ(Count("B: Bus,Status"), 1);
    EXPECT_TRUE(w->Memo1->toPlainText().contains("U-LAN B: 0 ERR"));
    EXPECT_TRUE(w->Topology.Records.at(11).Queried);
    // A second left click on the already queried station queues no step.
    w->PaintBox1MouseUp(b, Qt::LeftButton);
    EXPECT_TRUE(w->Steps().StepList.isEmpty());

    // Right: one selector and one value column, and away again.
    const int values = w->PageControl1->indexOf(w->OXADaten);
    EXPECT_FALSE(w->PageControl1->isTabVisible(values));
    w->PaintBox1MouseUp(b, Qt::RightButton);
    EXPECT_TRUE(w->PageControl1->isTabVisible(values));
    ASSERT_EQ(w->OXADaten->ColCount(), 3);
    EXPECT_EQ(w->OXADaten->GetCell(1, 0), "StKe");
    // The second right click removes B's column again. The third selects B for the poll below.
    w->PaintBox1MouseUp(b, Qt::RightButton);
    EXPECT_EQ(w->OXADaten->ColCount(), 1);
    w->PaintBox1MouseUp(b, Qt::RightButton);

    // Rows 1, 2, 3 and 7 get selector 1 and row 4 gets selector 2. These become the request
    // "Pmom## 1..3+7" and the request "EInt## 4". Row 5's 9 is no selector and is stored as 0.
    for (int row : {1, 2, 3, 7})
        w->OXADaten->SetCell(1, row, "1");
    w->OXADaten->SetCell(1, 4, "2");
    w->OXADaten->SetCell(1, 5, "9");   // not a selector: none
    const int before = int(server.requests.size());
    w->Timer1Timer();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }));
    EXPECT_EQ(Since(before), (QStringList{"B: Zeit~##,Pmom## 1..3+7", "B: Zeit~##,EInt## 4"}));
    // After the poll, the header row holds the station and the time of its answer.
    EXPECT_EQ(w->OXADaten->GetCell(1, 0), "B: ");
    EXPECT_EQ(w->OXADaten->GetCell(2, 0), "12:00:00");
    EXPECT_EQ(Column(w->OXADaten, 2).mid(0, 7), (QStringList{"1.5", "2.5", "3.5", "14", "0", "0", "7.5"}));
    EXPECT_EQ(w->Topology.Records.at(11).Selectors.at(5), 0);

    // A poll not answered within twice the period is dropped at the next tick.
    w->Timer1Timer();
    EXPECT_FALSE(w->Steps().StepList.isEmpty());
    // The fake clock moves past twice the timer period, so the next tick drops the waiting poll.
    fake.advance(2 * TLANForm::TimerInterval + 1);
    w->Timer1Timer();
    EXPECT_TRUE(w->Steps().StepList.isEmpty());
    EXPECT_TRUE(w->Gauge1->isHidden());
}

TEST_F(LanWindowTest, ItsPagesAreItsOwnAndItHasNothingToSend)
{
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    // Drawing, bus status, values, each with its text.
    const QList<QWidget *> pages{w->ScrollBox1, w->Memo1, w->OXADaten};
    for (int i = 0; i < int(pages.size()); ++i) {
        EXPECT_EQ(w->PageControl1->widget(i), pages.at(i)) << i;
        EXPECT_EQ(w->PageControl1->tabText(i), CaptionText(LanTextId::Pages + i)) << i;
    }
    EXPECT_EQ(w->PageControl1->tabText(1), "Bus-Status");
    // The first action on the second tool bar is the demo button.
    QAction *demo = w->ToolBar2->actions().at(0);
    EXPECT_TRUE(demo->isEnabled());
    // The bus status stays in the memo, and a step still waiting stays queued.
    w->Render();
    w->PaintBox1MouseUp(Centre(w, 11), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }));
    const QString status = w->Memo1->toPlainText();
    ASSERT_TRUE(status.contains("U-LAN B: 0 ERR"));
    // A bus status step for station 23 (C2) is queued and left waiting.
    w->Steps().QueueStep(LanStep::Bus, "Bus,Status", 23);
    w->PageControl1->setCurrentWidget(w->Memo1);
    EXPECT_EQ(w->Memo1->toPlainText(), status);
    EXPECT_EQ(w->Steps().StepList.Count(), 1);
    // The demo button follows the page shown. It is off on the memo page and on again on the
    // drawing page, even with the step still queued.
    EXPECT_FALSE(demo->isEnabled());
    w->PageControl1->setCurrentWidget(w->ScrollBox1);
    EXPECT_TRUE(demo->isEnabled());
    // The queued step is removed before the window closes.
    w->Steps().StepList.Clear();
    // Closing asks nothing.
    EXPECT_TRUE(w->close());
    // No question was put to the user on close.
    EXPECT_TRUE(answers.seen.isEmpty());
}

// The window and its tool buttons carry the pictures of the image list.
TEST_F(LanWindowTest, CarriesThePicturesOfTheImageList)
{
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    // QIcon has no equality, so each icon is compared as its 16 by 16 image.
    const auto picture = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage(); };
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_EQ(picture(w->windowIcon()), picture(ImageListIcon(31)));
    // The image list indices of the window icon and of the six tool buttons, in button order.
    const std::array<int, 6> images{31, 28, 44, 14, 5, 43};
    const QList<QAction *> buttons = w->ToolButtons();
    ASSERT_EQ(buttons.size(), 6);
    for (size_t i = 0; i < images.size(); ++i)
        EXPECT_EQ(picture(buttons.at(qsizetype(i))->icon()), picture(ImageListIcon(images.at(i)))) << i;
}

TEST_F(LanWindowTest, TheReadButtonLeavesTheTimeout)
{
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    // Forces the step queue into its timed-out state before the read button is pressed.
    ASSERT_TRUE(w->Steps().Timeout("x"));
    const int before = int(server.requests.size());
    w->BtnLeseClick();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }));
    // A new read starts with "whoami" and clears TimedOut, then reads the three stations again.
    EXPECT_EQ(Since(before).value(0), "whoami");
    EXPECT_FALSE(w->Steps().TimedOut);
    EXPECT_EQ(w->Topology.Records.size(), 3u);
}

TEST_F(LanWindowTest, DemoNetworksPollNothingButAskForTheBusStatus)
{
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    // Each click moves on to the next of the three demo networks. The first click after opening
    // shows network 2.
    const size_t sizes[] = {18, 12, 8};   // networks 2, 0, 1
    for (size_t size : sizes) {
        w->BtnDemoClick();
        EXPECT_EQ(w->Topology.Records.size(), size);
        EXPECT_NE(w->Topology.AttachedStation, w->Topology.Records.rbegin()->first);
    }
    EXPECT_TRUE(w->PollingOff);
    w->Render();
    const int before = int(server.requests.size());
    const uint8_t attached = w->Topology.AttachedStation;
    // A right click followed by a tick neither selects the station nor sends any request while a
    // demo is shown.
    w->PaintBox1MouseUp(Centre(w, attached), Qt::RightButton);
    w->Timer1Timer();
    EXPECT_FALSE(w->Topology.Records.at(attached).Selected);
    EXPECT_EQ(int(server.requests.size()), before);

    // A left click asks the station for its bus status, as on a read bus.
    w->PaintBox1MouseUp(Centre(w, attached), Qt::LeftButton);
    EXPECT_TRUE(w->Topology.Records.at(attached).Queried);
    EXPECT_EQ(w->Memo1->toPlainText(), StationToText(attached));
    EXPECT_TRUE(WaitFor([&] { return Count(StationToText(attached) + "Bus,Status") == 1; }));
    // Empties the step queue so that no request is left for the end of the test.
    w->Steps().StepList.Clear();
}

TEST_F(LanWindowTest, ALoadedBusShowsTheBusStatusOfAClickedStation)
{
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    // Saving, clearing and loading leaves an offline window whose topology came from the file.
    w->Save1Click();
    w->Topology.Clear();
    w->Load1Click();
    ASSERT_TRUE(w->Offline);
    w->Render();
    w->PaintBox1MouseUp(Centre(w, 11), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }));
    EXPECT_EQ(Count("B: Bus,Status"), 1);
    EXPECT_TRUE(w->Memo1->toPlainText().contains("U-LAN B: 0 ERR"));
}

TEST_F(LanWindowTest, SavesAndLoadsTheTopologyFile)
{
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    w->Save1Click();
    QFile file(w->TopologyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    // The file starts with attached station A1 and then A1's own record.
    EXPECT_TRUE(saved.startsWith("A1: \r\nA1: ;R7222 ;ZENTRALE;")) << saved.toStdString();
    EXPECT_EQ(w->Meld->text(), "SAVED TO: " + w->TopologyFile());
    const QString text = w->Topology.FileText();
    w->Topology.Clear();
    w->Load1Click();
    EXPECT_EQ(w->Topology.FileText(), text);
    EXPECT_TRUE(w->Offline);
    EXPECT_TRUE(w->PollingOff);

    // Windows-1252 both ways.
    const QByteArray ansi("B: \r\nB: ;R7221 ;M\xDCHLE;1.50;A1:3;B:1\r\n");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ansi);
    file.close();
    w->Load1Click();
    EXPECT_EQ(w->Topology.Records.at(11).Name, QString::fromUtf8("MÜHLE"));
    w->Save1Click();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ansi);
    file.close();

    // One line: nothing changes but the status.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file holding only the header line does not load, so the record read before stays and only
    // the status line changes.
    file.write("C: \r\n");
    file.close();
    w->Load1Click();
    EXPECT_EQ(w->Topology.Records.size(), 1u);
    EXPECT_EQ(w->Meld->text(), "LOAD FROM: " + w->TopologyFile());
}

TEST_F(LanWindowTest, PrintsTheDrawingToPdf)
{
    TLANForm *w = OpenRead();
    ASSERT_NE(w, nullptr);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("lan.pdf"));
    // The drawing is printed into a PDF file. A PDF header and more than 1000 bytes show that the
    // page was written.
    w->PrintDrawing(printer);
    QFile pdf(dir.filePath("lan.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    EXPECT_GT(pdf.size(), 1000);
}
