// The archive window driven offscreen through the real main window and its server session against
// the station simulator's archives.

#include "ClientSettings.h"
#include "CodePage.h"
#include "IniFile.h"
#include "Kurve32.h"
#include "KurvenParam32.h"
#include "ProgramTexts.h"
#include "StationWindowFixture.h"
#include "WerteForm.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace WerteArchive;

namespace {

const QDate Today = QDate::currentDate();

class WerteWindowTest : public StationWindowFixture
{
protected:
    void SetUp() override
    {
        StationWindowFixture::SetUp();
        // Every station's interval archive ends today at 00:00.
        for (SimStation &s : server.model.stations())
            s.archiveNewest = QDateTime(Today, QTime(0, 0), Qt::UTC);
    }
    IniFile Settings() const
    {
        return IniFile(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI");
    }
    TWerteForm *OpenArchive() { return OpenLoaded<TWerteForm>(wkWerte); }
    static void Select(TWerteForm *w, std::initializer_list<int> lines)
    {
        w->Charts->KanaBox->clearSelection();
        for (int line : lines)
            w->Charts->KanaBox->item(line - 1)->setSelected(true);
    }
    // The period yesterday 00:00 .. today 00:00, set as the operator does.
    static void SetPeriod(TWerteForm *w, QDate start, QDate end)
    {
        w->MaEdTime->setText("00:00");
        w->Calendar1->setSelectedDate(start);
        w->SpeedButton1->click();
        w->Calendar1->setSelectedDate(end);
        w->SpeedButton2->click();
    }
    bool Read(TWerteForm *w)
    {
        w->TBtn15->trigger();
        return WaitFor([w] { return Idle(w); }, 20000);
    }
    QStringList Sent(const QString &part) const { return server.requests.filter(part); }
    static QStringList MemoLines(const TWerteForm *w) { return w->Memo1->toPlainText().split('\n'); }
};

TEST_F(WerteWindowTest, PreparesTheStationsChannelsUnitsAndInterval)
{
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(server.requests.mid(0, 8),
              (QStringList{"whoami", "aa:dirn_,ver.,dirn_,dirn", "A1: intervall#", "A1: Format#",
                           "A1: index *,eint~/## 1 .", "A1: eeinh## **", "A1: peinh## **", "A1: Kanal## **"}));
    ASSERT_EQ(w->Charts->KanaBox->count(), 4);
    // "Format" names channels 2 and 5.
    EXPECT_EQ(w->Charts->KanaBox->item(0)->text(), "K 1 = Netz");
    EXPECT_EQ(w->Charts->KanaBox->item(1)->text(), "F 2 = Kessel");
    EXPECT_EQ(w->Charts->EnergyUnits.at(3), "m3");
    EXPECT_EQ(w->Charts->PowerUnits.at(3), "m3/h");
    EXPECT_EQ(w->Interval, 900);
    EXPECT_EQ(DecodeDateTime(w->Newest).date(), Today);
    EXPECT_TRUE(w->LabIntervall->text().contains("15 min")) << w->LabIntervall->text().toStdString();
    EXPECT_EQ(w->PageControl1->currentWidget(), w->Charts->TabSheet1);
    EXPECT_TRUE(w->TBtn15->isEnabled());
    EXPECT_FALSE(w->TBtn13->isEnabled());   // load only on the chart page
    EXPECT_FALSE(w->Panel4->isVisibleTo(w));   // totals only with MULTI
    // The channel list's label sits on the selection page; no label lies loose
    // over the window.
    EXPECT_EQ(w->KanalAuswahl->text(), CaptionText(WerteTextId::Channels));
    EXPECT_TRUE(w->Charts->TabSheet1->isAncestorOf(w->KanalAuswahl));
    for (const QLabel *label : w->findChildren<QLabel *>())
        EXPECT_NE(label->parentWidget(), static_cast<QWidget *>(w)) << label->text().toStdString();
}

TEST_F(WerteWindowTest, OpensLargeEnoughForItsControlsAndItsChart)
{
    Start();
    form->resize(1024, 768);   // a desktop that holds the window
    form->show();
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    EXPECT_GE(w->width(), w->minimumSizeHint().width());
    EXPECT_GE(w->height(), w->minimumSizeHint().height());
    w->ShowPage(TChartPage::ChartPage);
    ASSERT_TRUE(WaitFor([w] { return w->Charts->Kurve321->isVisible(); }));
    EXPECT_TRUE(WaitFor([w] { return w->Charts->Kurve321->height() >= w->height() / 2; })) << w->Charts->Kurve321->height() << " of " << w->height();
}

TEST_F(WerteWindowTest, ViewsOpenInsideTheDesktop)
{
    Start();
    form->resize(1024, 768);
    form->show();
    // Each is placed below and right of the one before; each grows once the station's lists are in.
    for (int n = 0; n < 3; ++n) {
        TWerteForm *w = OpenArchive();
        ASSERT_NE(w, nullptr);
        const QRect room(QPoint(0, 0), w->mdiArea()->viewport()->size());
        const QRect at = w->geometry();
        EXPECT_TRUE(room.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                                       << " in " << room.width() << "x" << room.height();
    }
}

// In the main window of its default size on a 1024 x 768 screen the window opens inside the
// desktop with every button of its tool bar in view, in each language.
TEST_F(WerteWindowTest, OpensWithItsToolBarInViewInTheDefaultMainWindow)
{
    Start();
    form->resize(MainWindowBounds(QString(), {QRect(0, 0, 1024, 768)}).size());
    form->show();
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        SetProgramLanguage(language);
        ApplyTextBases(language);
        TWerteForm *w = OpenArchive();
        ASSERT_NE(w, nullptr);
        ProcessEventsFor(50);
        SCOPED_TRACE(int(language));
        const QRect room(QPoint(0, 0), form->MdiArea()->viewport()->size());
        const QRect at = w->geometry();
        EXPECT_TRUE(room.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << " in "
                                       << room.width() << "x" << room.height();
        for (QAction *action : w->ToolBar2->actions()) {
            const QWidget *button = w->ToolBar2->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
            EXPECT_TRUE(w->rect().contains(QRect(button->mapTo(w, QPoint(0, 0)), button->size())))
                << action->text().toStdString();
        }
        w->close();
        ASSERT_TRUE(WaitFor([this] { return form->MdiArea()->subWindowList().isEmpty(); }));
    }
    SetProgramLanguage(laGer);
    ApplyTextBases(laGer);
}

TEST_F(WerteWindowTest, TheChartsCaptionStaysInItsToolBarAfterARead)
{
    Start();
    form->show();
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    SetPeriod(w, Today.addDays(-1), Today);
    Select(w, {1});
    ASSERT_TRUE(Read(w));
    ASSERT_EQ(w->PageControl1->currentWidget(), w->Charts);
    // A tool bar too narrow for its items hides the last ones behind its extension button.
    EXPECT_TRUE(WaitFor([w] { return w->LabGrafBeze->isVisible(); }))
        << w->Charts->ToolBar1->width() << " of " << w->Charts->ToolBar1->sizeHint().width();
}

TEST_F(WerteWindowTest, ReadsAnIntervalArchiveInBlocksIntoChartAndTable)
{
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    SetPeriod(w, Today.addDays(-1), Today);
    Select(w, {1, 3});
    const int before = int(server.requests.size());
    ASSERT_TRUE(Read(w));
    const QString day = Today.addDays(-1).toString("dd.MM.yy"), today = Today.toString("dd.MM.yy");
    // One day of quarter hours, the entries ending 00:15 .. 24:00: indexes 96 .. 1 in blocks of 25,
    // each after the first repeating the last entry of the one before.
    EXPECT_EQ(Since(before), (QStringList{"A1: index~// " + day + " 00:00:00,!,index~// " + today + " 00:00:00,!",
                                          "A1: eint~/## 1+3 96 25", "A1: eint~/## 1+3 72 25",
                                          "A1: eint~/## 1+3 48 25", "A1: eint~/## 1+3 24 24"}));
    EXPECT_EQ(w->Records.Count, 96);
    EXPECT_EQ(MemoLines(w).filter("DOUBLE: ").size(), 3);
    EXPECT_EQ(w->Chart().Samples().MaxKurven(), 2);
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(1).Name, "Pumpe");
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(1).Unit, "m3");
    EXPECT_EQ(w->Chart().View().VisibleCount(), 96);
    EXPECT_EQ(w->PageControl1->currentWidget(), w->Charts);
    EXPECT_EQ(w->Meld->text(), "Records: 96");
    EXPECT_EQ(w->LabGrafBeze->text(), CaptionText(790));
    // The newest sample: channel 1 at 00:00 (quarter 0) and channel 3.
    const int newest = w->Chart().Samples().WPtr();
    EXPECT_FLOAT_EQ(w->Chart().Samples().SampleValue(newest, 0), 1000.02f);
    EXPECT_FLOAT_EQ(w->Chart().Samples().SampleValue(newest, 1), 3000.02f);
    EXPECT_EQ(DecodeDateTime(w->Chart().Samples().SampleTime(newest)), QDateTime(Today, QTime(0, 0), Qt::UTC));

    w->PageControl1->setCurrentWidget(w->Charts->OXADaten);
    EXPECT_EQ(w->Charts->OXADaten->RowCount(), 97);
    EXPECT_EQ(w->Charts->OXADaten->ColCount(), 3);

    // Saving on the chart page writes VALUES.TMP in the program folder, without a dialog.
    w->PageControl1->setCurrentWidget(w->Charts);
    w->TBtn17->trigger();
    EXPECT_TRUE(QFile::exists(ProgramFolder::dataFolder() + "VALUES.TMP"));
    EXPECT_TRUE(answers.seen.isEmpty());
}

// Without a printer the operator is offered a PDF file, for the chart as for the table.
TEST_F(WerteWindowTest, PrintsChartAndTableThroughTheProgramsPrintPath)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    SetPeriod(w, Today.addDays(-1), Today);
    Select(w, {1, 3});
    ASSERT_TRUE(Read(w));
    for (QWidget *page : {static_cast<QWidget *>(w->Charts), static_cast<QWidget *>(w->Charts->OXADaten)}) {
        w->PageControl1->setCurrentWidget(page);
        const QString pdf = dir.filePath(page == w->Charts ? "chart.pdf" : "table.pdf");
        answers.fileName = pdf;
        w->TBtn19->trigger();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pdf.toStdString();
        const QString text = PdfTextLines(file.readAll()).join('\n');
        EXPECT_TRUE(text.contains("Pumpe")) << text.toStdString();
    }
}

// The calendar, the month above it and the period's dates speak the interface language.
TEST_F(WerteWindowTest, CalendarAndDatesFollowTheInterfaceLanguage)
{
    Start();
    const TLanguage before = ProgramLanguage();
    SetProgramLanguage(laIta);
    TWerteForm *w = OpenArchive();
    SetProgramLanguage(before);
    ASSERT_NE(w, nullptr);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    EXPECT_EQ(w->Calendar1->locale().language(), QLocale::Italian);
    const QDate shown(w->Calendar1->yearShown(), w->Calendar1->monthShown(), 1);
    EXPECT_EQ(w->Panel5->text(), italian.standaloneMonthName(shown.month()) + "/" + QString::number(shown.year()));
    EXPECT_TRUE(w->LabStart->text().contains(italian.toString(Today.addDays(-1), QLocale::ShortFormat)))
        << w->LabStart->text().toStdString();
}

// In every language the calendar's columns hold their day names whole, the marked day is the
// selected one (a week beginning on Sunday moves the columns), and the first channel is chosen.
TEST_F(WerteWindowTest, TheCalendarShowsWholeDayNamesAndMarksTheSelectedDay)
{
    Start();
    form->resize(1024, 768);
    form->show();
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        SCOPED_TRACE(int(language));
        form->Menu().Languages.at(language)->trigger();
        TWerteForm *w = OpenArchive();
        ASSERT_NE(w, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->Charts->SelectedLines(), std::vector<int>{1});
        const auto *days = w->Calendar1->findChild<QTableView *>();
        ASSERT_NE(days, nullptr);
        const int margins = 2 * (days->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, days) + 1);
        for (int col = 0; col < 7; ++col) {
            const QString name = days->model()->index(0, col).data().toString();
            EXPECT_GE(days->columnWidth(col), days->fontMetrics().horizontalAdvance(name) + margins) << name.toStdString();
        }
        EXPECT_EQ(days->currentIndex().data().toInt(), w->Calendar1->selectedDate().day());
        w->close();
        ASSERT_TRUE(WaitFor([this] { return form->MdiArea()->subWindowList().isEmpty(); }));
    }
}

TEST_F(WerteWindowTest, ASelectionTooLongForTheStationIsWidened)
{
    std::vector<QString> names;
    for (int i = 1; i <= 24; ++i)
        names.push_back(QString("Kanal%1").arg(i));
    server.model.attached().params["KANAL"] = names;
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Charts->KanaBox->count(), 24);
    Select(w, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23});
    ASSERT_TRUE(Read(w));
    EXPECT_EQ(Sent("eint~/## 1+").first(), "A1: eint~/## 1+3+5+7+9+11+13..23 96 25");
    EXPECT_EQ(w->Charts->SelectedLines().size(), 17u);
    EXPECT_EQ(w->Chart().Samples().MaxKurven(), 17);
    EXPECT_TRUE(answers.seen.contains("Channels corrected!"));
}

TEST_F(WerteWindowTest, HiddenItemsAnswerTheirKeys)
{
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    const int spezial = w->PageControl1->indexOf(w->Memo1);
    EXPECT_FALSE(w->PageControl1->isTabVisible(spezial));
    form->show();
    QApplication::setActiveWindow(form.get());
    form->MdiArea()->setActiveSubWindow(w);
    w->Charts->KanaBox->setFocus();
    QTest::keyClick(w->Charts->KanaBox, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(w->PageControl1->isTabVisible(spezial));
    const bool aequi = w->Chart().Aequi();
    QTest::keyClick(w->Charts->KanaBox, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_NE(w->Chart().Aequi(), aequi);
}

TEST_F(WerteWindowTest, ReadsEntryArchivesAndMaximaByPeriod)
{
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    Select(w, {1, 2});
    w->RadioZeit.SetItemIndex(pDay);
    int before = int(server.requests.size());
    ASSERT_TRUE(Read(w));
    QStringList reads = Since(before);
    ASSERT_EQ(reads.size(), 11);
    EXPECT_EQ(reads.first(), "A1: etag~/## 1..2 10");
    EXPECT_EQ(reads.last(), "A1: etag~/## 1..2 0");
    EXPECT_EQ(w->Records.Count, 11);
    EXPECT_TRUE(w->Chart().Aequi());

    // A maximum of one channel, its tag as the descriptor spells it.
    w->PageControl1->setCurrentWidget(w->Charts->TabSheet1);
    w->RadioMess.SetItemIndex(qPMax);
    w->RadioZeit.SetItemIndex(pYear);
    Select(w, {2});
    before = int(server.requests.size());
    ASSERT_TRUE(Read(w));
    EXPECT_EQ(Since(before), (QStringList{"A1: PmJahr~/## 2 2", "A1: PmJahr~/## 2 1", "A1: PmJahr~/## 2 0"}));
    EXPECT_EQ(w->Records.Count, 3);

    // Two channels for a maximum: refused, nothing sent.
    w->PageControl1->setCurrentWidget(w->Charts->TabSheet1);
    Select(w, {1, 2});
    before = int(server.requests.size());
    w->TBtn15->trigger();
    ProcessEventsFor(50);
    EXPECT_EQ(Since(before), QStringList());
    EXPECT_EQ(w->Meld->text(), CaptionText(SharedTextId::SelectOneChannel));
}

TEST_F(WerteWindowTest, RepliesThatCannotBeUsedEndTheRunCleanly)
{
    // Impossible time stamps: counted, noted, and the read goes on to its end.
    server.model.addCommand("eint~/", [](StationModel &, SimStation &, const QString &) {
        return QStringList{"30.02.24/10:15:00;1", "<<FEHLER>>"};
    });
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->UnreadableLines, 1);   // the newest entry's stamp
    SetPeriod(w, Today.addDays(-1), Today);
    Select(w, {1});
    ASSERT_TRUE(Read(w));
    EXPECT_EQ(w->UnreadableLines, 4);   // one per block of the read
    EXPECT_EQ(MemoLines(w).filter("30.02.24").size(), 4);
    EXPECT_EQ(w->Records.Count, 0);
    EXPECT_TRUE(w->TBtn15->isEnabled());

    // A period after the newest entry: both indexes 0, text 168, no reads.
    SetPeriod(w, Today.addDays(1), Today.addDays(2));
    w->PageControl1->setCurrentWidget(w->Charts->TabSheet1);
    const int before = int(server.requests.size());
    ASSERT_TRUE(Read(w));
    EXPECT_EQ(Since(before).size(), 1);
    EXPECT_TRUE(WaitFor([w] { return w->Meld->text().contains("0"); }));
    EXPECT_EQ(w->Meld->text(), FormatText(CaptionText(SharedTextId::InvalidArchiveRange), {"0", "0"}));

    // A start not before the end: text 169, nothing sent.
    SetPeriod(w, Today, Today);
    const int none = int(server.requests.size());
    w->TBtn15->trigger();
    ProcessEventsFor(50);
    EXPECT_EQ(int(server.requests.size()), none);
}

TEST_F(WerteWindowTest, AReadErrorStaysUntilTheNextReadGoesThrough)
{
    auto red = [](const TWerteForm *w) { return w->Meld->palette().color(QPalette::Window) == QColor(Qt::red); };
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    // A period after the newest entry: the range error stands after the run's end, also on
    // another page.
    SetPeriod(w, Today.addDays(1), Today.addDays(2));
    Select(w, {1});
    ASSERT_TRUE(Read(w));
    const QString range = FormatText(CaptionText(SharedTextId::InvalidArchiveRange), {"0", "0"});
    EXPECT_EQ(w->Meld->text(), range);
    EXPECT_TRUE(red(w));
    ASSERT_TRUE(WaitFor([this] { return answers.seen.size() == 1; }));
    EXPECT_EQ(answers.seen.constFirst(), range);
    w->PageControl1->setCurrentWidget(w->Charts);
    EXPECT_EQ(w->Meld->text(), range);

    // The next read goes through: its record count on the button face, no further box.
    w->PageControl1->setCurrentWidget(w->Charts->TabSheet1);
    SetPeriod(w, Today.addDays(-1), Today);
    ASSERT_TRUE(Read(w));
    ASSERT_GT(w->Records.Count, 0);
    EXPECT_EQ(w->Meld->text(), QString("Records: %1").arg(w->Records.Count));
    EXPECT_FALSE(red(w));
    ProcessEventsFor(50);
    EXPECT_EQ(answers.seen.size(), 1);
}

TEST_F(WerteWindowTest, AStationOfAnotherModelClassIsNotRead)
{
    server.model.attached().model = "ZOL-T";   // model class 4
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Sent("intervall#"), QStringList());
    EXPECT_EQ(w->Charts->KanaBox->count(), 0);
    EXPECT_FALSE(w->TBtn15->isEnabled());
}

TEST_F(WerteWindowTest, ARestoredTablePageReadsByItselfAndShowsTheTable)
{
    {
        IniFile ini = Settings();
        ini.WriteString("Werte", "MASKE", "0;0;0");
        ini.WriteString("Werte", "DAT", "1;00:00:00;0;00:00:00");
        ini.WriteString("Werte", "SELECT", "3;1");
        ini.WriteString("Werte", "KURVE", "2;50;16777215;0;3;0");
        // Numbers with the local decimal separator, as the window writes them.
        ini.WriteString("Werte", "KANAL1", "Wasser;m3;1;0;" + FormatFixed(500, 2) + ";0;5;2");
        ini.WriteString("Werte", "KANAL2", "Strom;kWh;1;10;20;0;6;1");
        ini.WriteString("Werte", "TAB", "3");
    }
    TWerteForm *w = Open<TWerteForm>(wkWerte);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([this, w] { return Idle(w) && server.requests.filter("eint~///##").size() == 4; }, 20000));
    ASSERT_TRUE(WaitFor([w] { return Idle(w) && w->PageControl1->currentWidget() == w->Charts->OXADaten; }));
    // Interval start as restored ("///"), channels 1 and 3 in list order.
    EXPECT_EQ(Sent("eint~///##").first(), "A1: eint~///## 1+3 96 25");
    EXPECT_EQ(w->Records.Count, 96);
    EXPECT_EQ(w->Charts->OXADaten->RowCount(), 97);
    // KANAL1 went to the first SELECT number's record, and the saved ranges stay.
    EXPECT_EQ(w->Charts->ChannelRecs.at(3).Colour, 5);
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(1).Colour, 5);
    EXPECT_FLOAT_EQ(w->Chart().Samples().OriginalRange(1).High, 500);
    EXPECT_EQ(w->Chart().NachKomma(), 3);
    EXPECT_FALSE(w->AutoRead);
    // Once only: the next end of a run does not read again.
    const int requests = int(server.requests.size());
    ProcessEventsFor(100);
    EXPECT_EQ(int(server.requests.size()), requests);
}

TEST_F(WerteWindowTest, SettingsRoundTripAndOutOfRangeKeys)
{
    TWerteForm *w = OpenArchive();
    ASSERT_NE(w, nullptr);
    w->RadioMess.SetItemIndex(qP);
    w->RadioZeit.SetItemIndex(pMonth);
    w->RadioAnzeige.SetItemIndex(0);
    SetPeriod(w, Today.addDays(-3), Today.addDays(-1));
    Select(w, {2, 4});
    w->SaveState(4);
    IniFile &ini = *form->Settings();
    EXPECT_EQ(ini.ReadString("Werte4", "MASKE", ""), "1;2;0");
    EXPECT_EQ(ini.ReadString("Werte4", "DAT", ""), "3;00:00:00;1;00:00:00");
    EXPECT_EQ(ini.ReadString("Werte4", "SELECT", ""), "2;4");

    // Read back into a new window, with keys out of range beside them.
    ini.WriteString("Werte4", "TAB", "5");
    ini.WriteString("Werte4", "SELECT", "99;2");
    ini.WriteString("Werte4", "KANAL1", "Fremd;x;1;0;1;0;3;3");
    TWerteForm *second = OpenArchive();
    ASSERT_NE(second, nullptr);
    second->RestoreState(4);
    EXPECT_EQ(second->RadioMess.ItemIndex(), qP);
    EXPECT_EQ(second->RadioZeit.ItemIndex(), pMonth);
    EXPECT_EQ(second->RadioAnzeige.ItemIndex(), 0);
    EXPECT_DOUBLE_EQ(second->Period.StartDate, EncodeDateTime(Today.addDays(-3), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(second->Period.EndDate, EncodeDateTime(Today.addDays(-1), QTime(0, 0)));
    EXPECT_EQ(second->Charts->SavedPage, 1);
    EXPECT_FALSE(second->AutoRead);
}

class WerteTotalsTest : public WerteWindowTest
{
protected:
    void SetUp() override
    {
        WerteWindowTest::SetUp();
        Settings().WriteString("PROGRAMM", "MULTI", "1");
        answers.fileName = dir.filePath("summe.wer");
    }
    QStringList TotalsFile() const
    {
        QFile file(dir.filePath("summe.wer"));
        return file.open(QIODevice::ReadOnly) ? AnsiToUnicode(file.readAll()).split("\r\n", Qt::SkipEmptyParts)
                                              : QStringList();
    }
    TWerteForm *OpenWithList(const QByteArray &list)
    {
        QFile file(dir.filePath("liste.txt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(list);
        file.close();
        TWerteForm *w = OpenArchive();
        if (w == nullptr)
            return nullptr;
        answers.fileName = dir.filePath("liste.txt");
        w->TBGesLoad->trigger();
        answers.fileName = dir.filePath("summe.wer");
        SetPeriod(w, Today.addDays(-1), Today);
        return w;
    }
};

// With the totals list the window fits a main window of 1024 x 768 whole, in every language,
// without squeezing its controls, and shows every totals button.
TEST_F(WerteTotalsTest, FitsALowMainWindowInEachLanguage)
{
    Start();
    form->resize(1024, 768);
    form->show();
    const QSize area = form->MdiArea()->viewport()->size();
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        SetProgramLanguage(language);
        ApplyTextBases(language);
        TWerteForm *w = OpenArchive();
        ASSERT_NE(w, nullptr);
        ProcessEventsFor(50);
        SCOPED_TRACE(int(language));
        EXPECT_TRUE(w->Panel4->isVisible());
        EXPECT_LE(w->width(), area.width());
        EXPECT_LE(w->height(), area.height());
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(w->geometry()));
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
        for (QAction *action : w->ToolBar3->actions())
            EXPECT_TRUE(w->ToolBar3->widgetForAction(action)->isVisible()) << action->text().toStdString();
        w->close();
        ASSERT_TRUE(WaitFor([this] { return form->MdiArea()->subWindowList().isEmpty(); }));
    }
    SetProgramLanguage(laGer);
    ApplyTextBases(laGer);
}

TEST_F(WerteTotalsTest, ReadsThePeriodOfTwoStationsIntoOneFile)
{
    TWerteForm *w = OpenWithList("A1: 1..2\r\nB: 1\r\nA: 1,rel 1 =1\r\n");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Panel4->isVisibleTo(w));
    // The line that would chain a write is not taken.
    ASSERT_EQ(w->LBGesamt->count(), 2);
    EXPECT_TRUE(WaitFor([this] { return !answers.seen.filter("1").isEmpty(); }));
    const int before = int(server.requests.size());
    w->TBGesRead->trigger();
    EXPECT_FALSE(w->TBGesRead->isEnabled());
    ASSERT_TRUE(WaitFor([w] { return Idle(w) && w->TBGesRead->isEnabled(); }, 20000));
    const QStringList sent = Since(before);
    ASSERT_EQ(sent.size(), 14);
    EXPECT_EQ(sent.at(0), "A1: kanal&&## 1..2");
    EXPECT_EQ(sent.at(1), "A1: eeinh## 1..2");
    EXPECT_EQ(sent.at(7), "B: kanal&&## 1");
    EXPECT_FALSE(sent.join('|').contains("rel"));
    const QStringList lines = TotalsFile();
    ASSERT_EQ(lines.size(), 2 + 96 + 2 + 96);
    EXPECT_EQ(lines.at(0), "\tNetz\tKessel");
    EXPECT_EQ(lines.at(1), "\tkWh\tkWh");
    const QString point = QLocale().decimalPoint();
    EXPECT_EQ(lines.at(2), Today.addDays(-1).toString("dd.MM.yy") + " 00:15:00\t1001" + point + "02\t2001" + point + "02");
    EXPECT_EQ(lines.at(98), "\tZaehler1");
    EXPECT_EQ(w->Meld->text(), FormatText(CaptionText(SharedTextId::FileStatus), {dir.filePath("summe.wer")}));
}

// One entry per station address at most: the lines past that are counted as not taken.
TEST_F(WerteTotalsTest, TakesOneEntryPerStationAddressAtMost)
{
    QByteArray list;
    for (int i = 0; i < 300; ++i)
        list += UnicodeToAnsi(StationToText(uint8_t(i % 255 + 1))) + "1\r\n";
    TWerteForm *w = OpenWithList(list);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LBGesamt->count(), 255);
    const QString notTaken = FormatText(CaptionText(SharedTextId::LinesNotTaken), {"45", "300"});
    EXPECT_TRUE(WaitFor([&] { return answers.seen.contains(notTaken); })) << answers.seen.join('|').toStdString();
}

TEST_F(WerteTotalsTest, ARefusedRunKeepsWhatItCollectedAndItsButton)
{
    server.model.find(11)->locked.insert("KANAL&&");
    TWerteForm *w = OpenWithList("A1: 1\r\nB: 1\r\n");
    ASSERT_NE(w, nullptr);
    w->TBGesRead->trigger();
    ASSERT_TRUE(WaitFor([w] { return Idle(w) && w->TBGesRead->isEnabled(); }, 20000));
    EXPECT_EQ(TotalsFile().size(), 2 + 96);
    EXPECT_TRUE(w->TBtn15->isEnabled());

    // Dates that are refused send nothing and leave the button on.
    SetPeriod(w, Today, Today.addDays(1));
    const int before = int(server.requests.size());
    w->TBGesRead->trigger();
    ProcessEventsFor(50);
    EXPECT_EQ(Since(before), QStringList());
    EXPECT_TRUE(w->TBGesRead->isEnabled());
}

// A timeout ends the run and gives the button back; the next run drops what was left of the old one
// and starts from nothing, so the file holds no lines of the run that timed out.
TEST_F(WerteTotalsTest, ATimeoutEndsTheRunAndTheNextRunStartsAfresh)
{
    TWerteForm *w = OpenWithList("A1: 1\r\nB: 1\r\n");
    ASSERT_NE(w, nullptr);
    server.silent["B: kanal&&##"] = 1;   // given up by the session, not sent again
    const int before = int(server.requests.size());
    w->TBGesRead->trigger();
    ASSERT_TRUE(AfterTimeouts([w] { return w->TBGesRead->isEnabled(); }));
    EXPECT_TRUE(Since(before).contains("B: kanal&&## 1"));
    EXPECT_EQ(TotalsFile(), QStringList());
    ASSERT_TRUE(AfterTimeouts([this] { return !form->Session().InFlight().Busy; }));

    const int second = int(server.requests.size());
    w->TBGesRead->trigger();
    ASSERT_TRUE(WaitFor([w] { return Idle(w) && w->TBGesRead->isEnabled(); }, 20000));
    const QStringList sent = Since(second);
    ASSERT_EQ(sent.size(), 14);
    EXPECT_EQ(sent.at(0), "A1: kanal&&## 1");
    const QStringList lines = TotalsFile();
    ASSERT_EQ(lines.size(), 2 + 96 + 2 + 96);
    EXPECT_EQ(lines.filter("\tNetz").size(), 1);
}

} // namespace
