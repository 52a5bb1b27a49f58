// The analog recorder: its request texts and limits alone, and the window from its menu against
// the simulated stations on the fake clock: preparation by model class, cyclic reading into
// chart and table, stop and start, the limits of its inputs and the restore of a saved window.

#include "ImageList.h"
#include "IniFile.h"
#include "KurvenParam32.h"
#include "SchreibForm.h"
#include "SchreibRequests.h"
#include "StationWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Checks the recorder's request helpers on their own, then opens the recorder window through the
// main window's menu against simulated stations. The fixture's server model controls those
// stations' replies and refusals. Tests advance the fake clock in 500 ms steps so that the
// window's poll timer sends its request and the reply lands in the chart's sample store and table;
// Samples and ChooseStation wait for that. The server's request log, read through Since and Sent,
// shows what was sent and in which order, and answers.seen shows the messages the window raised.
// Saved sections are written to the ini file before a window opens, because the opening window
// reads them.
TEST(RecorderRequests, RequestTexts)
{
    // The first argument picks the measuring item's command, and consecutive channels collapse
    // into a range: 1,2,3,7 becomes 1..3+7, while a lone 5 stays 5.
    EXPECT_EQ(ChannelRequestText(0, {1, 2, 3, 7}), "datum~//,pmom~## 1..3+7");
    EXPECT_EQ(ChannelRequestText(1, {5}), "datum~//,eint~## 5");
    EXPECT_EQ(ChannelRequestText(6, {2, 4}), "datum~//,anars~## 2+4");
    // Registers 0 and 5 are requested as RegI and then RegU, with one %! print field per register.
    EXPECT_EQ(RegisterRequestText({0, 5}), "datum~//,RegI#-,RegU#-,! \"%!;%!\"");
    // A free command is preceded by dr and followed by a print suffix with one field per stacked
    // value.
    EXPECT_EQ(CommandRequestText("RegU#-", 2), "datum~//,dr,RegU#-,! \"%!;%!\"");
    // The suffix holds one %! per value, joined by ;, and with zero values only its opening.
    EXPECT_EQ(BuildPrintSuffix(0), "! \"");
    EXPECT_EQ(BuildPrintSuffix(1), "! \"%!\"");
    EXPECT_EQ(BuildPrintSuffix(3), "! \"%!;%!;%!\"");
}

TEST(RecorderRequests, RateAndStackStayWithinTheirLimits)
{
    // Rates run from 1 to 60: zero or negative gives 1 and above 60 gives 60. Text, an empty field
    // or a number too big to convert falls back to 3, and spaces around a number are ignored.
    const std::vector<std::pair<QString, int>> rates = {{"0", 1}, {"-5", 1}, {"abc", 3}, {"", 3}, {" 7 ", 7},
                                                        {"60", 60}, {"61", 60}, {"99999999999", 3}};
    for (const auto &[text, rate] : rates)
        EXPECT_EQ(RateOf(text), rate) << text.toStdString();
    // Stacks run from 1 to 10, with 1 for zero or text.
    const std::vector<std::pair<QString, int>> stacks = {{"0", 1}, {"abc", 1}, {"4", 4}, {"11", 10}, {"70", 10}};
    for (const auto &[text, stack] : stacks)
        EXPECT_EQ(StackOf(text), stack) << text.toStdString();
}

TEST(RecorderRequests, UnitsAndStorableCommands)
{
    // Unit code 1 selects the first unit, 2 the second, and any other code none.
    EXPECT_EQ(AnalogUnitText('0', "kWh", "kW"), "");
    EXPECT_EQ(AnalogUnitText('1', "kWh", "kW"), "kWh");
    EXPECT_EQ(AnalogUnitText('2', "kWh", "kW"), "kW");
    EXPECT_EQ(AnalogUnitText('7', "kWh", "kW"), "");
    EXPECT_EQ(StorableCommand("pmom~# 1;x"), "pmom~# 1;x");
    // Login and password commands are dropped whole, in any letter case and also after another
    // command.
    for (const char *secret : {"login 1 1234", "LOGIN 1 1234", "passwort 1 1=2 2", "RegU#-,login 1 1234"})
        EXPECT_EQ(StorableCommand(secret), "") << secret;
}

class RecorderTest : public StationWindowFixture
{
protected:
    void SetUp() override
    {
        StationWindowFixture::SetUp();
        server.model.find(11)->rights = 5;   // B may be read
    }
    TSchreibForm *OpenRecorder() { return OpenLoaded<TSchreibForm>(wkSchreib); }
    // A saved window section of the kind, read by the next window that opens.
    void Section(const std::vector<std::pair<const char *, const char *>> &keys)
    {
        // Start comes first because the section goes into the started main window's settings;
        // erasing the section drops keys left by an earlier call.
        Start();
        IniFile &ini = *form->Settings();
        ini.EraseSection("Schreib");
        ini.WriteString("Schreib", "POSI", "0;0;576;411");
        for (const auto &[key, value] : keys)
            ini.WriteString("Schreib", key, value);
    }
    static void Select(TSchreibForm *w, const std::vector<int> &lines)
    {
        // Lines are 1-based, and the selection is cleared first so that exactly these lines are
        // selected.
        w->Charts->KanaBox->clearSelection();
        for (int line : lines)
            w->Charts->KanaBox->item(line - 1)->setSelected(true);
    }
    static void Item(TSchreibForm *w, int item)
    {
        // Clicks the radio button with that 0-based index, which sets the measuring item.
        RadioGroupItems(w->RadioMess).at(item)->click();
    }
    // Lets the main window's timer run until the chart holds that many samples.
    bool Samples(TSchreibForm *w, int count)
    {
        // Each step moves the fake clock 500 ms and lets events run, so a 1000 ms poll fires every
        // second step. WPtr is the newest sample's index, -1 when empty, hence the + 1.
        return WaitFor([&] {
            fake.advance(500);
            ProcessEventsFor(5);
            return w->Chart().Samples().WPtr() + 1 >= count;
        }, 20000);
    }
    int Sent(const QString &text) const { return int(server.requests.count(text)); }
    // Opens the station of the selector whose line starts with address, and waits for its load.
    void ChooseStation(TSchreibForm *w, const QString &address)
    {
        // Matching the address plus ; keeps a station such as B from matching a longer address
        // that starts the same way. The wait needs both an idle window and a target station.
        for (int i = 0; i < w->ComboBox1->count(); ++i)
            if (w->ComboBox1->itemText(i).startsWith(address + ";"))
                w->ComboBox1->setCurrentIndex(i);
        w->ComboBox1Change();
        ASSERT_TRUE(WaitFor([w] { return Idle(w) && w->Steps().TargetStation != 0; }, 20000));
    }
};

// The live buttons and the read button carry pictures of the image list.
TEST_F(RecorderTest, ButtonsCarryThePicturesOfTheImageList)
{
    TSchreibForm *w = OpenRecorder();
    ASSERT_NE(w, nullptr);
    const auto picture = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage(); };
    EXPECT_FALSE(w->BtnLaufStop->icon().isNull());
    // Icons are compared as 16x16 images because QIcon offers no value equality.
    EXPECT_EQ(picture(w->BtnLaufStop->icon()), picture(ImageListIcon(40)));
    EXPECT_EQ(picture(w->BtnLaufOn->icon()), picture(ImageListIcon(41)));
    EXPECT_FALSE(w->TBtn15->icon().isNull());
    EXPECT_EQ(picture(w->TBtn15->icon()), picture(ImageListIcon(28)));
    EXPECT_EQ(picture(w->windowIcon()), picture(ImageListIcon(25)));
}

TEST_F(RecorderTest, PreparationFollowsTheModelClass)
{
    TSchreibForm *w = OpenRecorder();
    ASSERT_NE(w, nullptr);
    // Preparing the attached station A1 sends exactly these six requests, in this order.
    EXPECT_EQ(Since(0), QStringList({"whoami", "aa:dirn_,ver.,dirn_,dirn", "A1: eeinh## **", "A1: peinh## **",
                                     "A1: AnaUSel## **", "A1: Kanal## **"}));
    EXPECT_EQ(w->windowTitle(), "Analogschreiber");
    ASSERT_EQ(w->Charts->KanaBox->count(), 4);
    EXPECT_EQ(w->Charts->KanaBox->item(0)->text(), "K 1=Netz");
    // AnalogCount follows the length of the station's analog selection list, as the ANAUSEL case
    // further down shows.
    EXPECT_EQ(w->AnalogCount, 14);
    EXPECT_EQ(w->ChannelUnitText(2), "kW");    // code 2: the power unit
    EXPECT_EQ(w->ChannelUnitText(3), "");      // code 3: none
    EXPECT_EQ(RadioGroupItems(w->RadioMess).size(), 7);
    EXPECT_TRUE(w->TBtn15->isEnabled());
    EXPECT_FALSE(w->TBtn13->isEnabled());   // the recorder loads no chart files

    // Model class 1 has no analog unit codes and three items.
    const int first = int(server.requests.size());
    ChooseStation(w, "B");
    // Station B gets no AnaUSel request, and the other requests carry its address.
    EXPECT_EQ(Since(first), QStringList({"B: whoami", "aa:dirn_,B: ver.,B: dirn_,dirn", "B: eeinh## **",
                                         "B: peinh## **", "B: Kanal## **"}));
    EXPECT_EQ(RadioGroupItems(w->RadioMess).size(), 3);
    EXPECT_EQ(w->Charts->KanaBox->count(), 2);

    // Model class 4 records registers.
    ChooseStation(w, "C2");
    // For registers, the register group replaces the channel list and the measuring items.
    EXPECT_TRUE(w->GroupMess->isVisibleTo(w) && !w->Charts->KanaBox->isVisibleTo(w) && !w->RadioMess->isVisibleTo(w));
}

TEST_F(RecorderTest, RefusedUnitsStopThePreparation)
{
    // Locking PEINH makes the station refuse the power units, so preparation ends at that request
    // with the read button off and no channels.
    server.model.attached().locked.insert("PEINH");
    TSchreibForm *w = OpenRecorder();
    EXPECT_EQ(server.requests.last(), "A1: peinh## **");
    EXPECT_FALSE(w->TBtn15->isEnabled());
    EXPECT_EQ(w->Charts->KanaBox->count(), 0);
}

// The range label gives seconds in the language's abbreviation.
TEST_F(RecorderTest, TheRangeSaysSecondsInTheLanguage)
{
    const std::pair<TLanguage, const char *> labels[] = {{laEng, "100/3000 sec."}, {laPor, "100/3000 seg."},
                                                         {laGer, "100/3000 Sek."}};
    for (const auto &[language, label] : labels) {
        Start();
        form->Menu().Languages.at(language)->trigger();   // refused while a window is open
        TSchreibForm *w = OpenRecorder();
        ASSERT_NE(w, nullptr);
        w->EditRate->setText("1");
        w->EditBereichChange();
        EXPECT_EQ(w->LabBereich->text(), label);
        w->close();
        // The next Start needs the window gone, so the loop waits for the MDI area to empty.
        ASSERT_TRUE(WaitFor([this] { return form->MdiArea()->subWindowList().isEmpty(); }));
    }
}

TEST_F(RecorderTest, CyclicReadingFillsChartAndTable)
{
    TSchreibForm *w = OpenRecorder();
    Select(w, {1, 2});
    w->EditRate->setText("1");
    w->LeseBtnClick();
    EXPECT_EQ(w->Request(), "datum~//,pmom~## 1..2");
    EXPECT_EQ(w->PollPeriod(), 1000);
    EXPECT_EQ(w->PageControl1->currentIndex(), TChartPage::ChartPage);
    EXPECT_EQ(w->LabBereich->text(), "100/3000 Sek.");
    ASSERT_TRUE(Samples(w, 2));
    EXPECT_GE(Sent("A1: datum~//,pmom~## 1..2"), 2);
    // The simulated station answers 230.1 for channel 1 and 5.2 for channel 2 on every poll.
    const int newest = w->Chart().Samples().WPtr();
    EXPECT_EQ(w->Chart().Samples().SampleValue(newest, 0), 230.1f);
    EXPECT_EQ(w->Chart().Samples().SampleValue(newest, 1), 5.2f);
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(0).Name, "Netz");
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(1).Unit, "kW");
    EXPECT_EQ(w->Charts->KurvenParam321->RowCount(), 3);
    EXPECT_EQ(w->Chart().Title(), "A1;ZENTRALE;R7222 ;V3.12 Momentanleistung");
    // The first reply scaled the fresh curves to their values.
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(0).High, 1000.0f);

    // The table lists each sample once and a blank spare row, which the next reply fills.
    w->ShowPage(TChartPage::TablePage);
    // Row index samples holds the newest sample and the row after it is the spare, hence samples +
    // 2 rows.
    const int samples = w->Chart().Samples().WPtr() + 1;
    ASSERT_EQ(w->Charts->OXADaten->RowCount(), samples + 2);
    EXPECT_EQ(w->Charts->OXADaten->GetCell(0, samples + 1), "");
    EXPECT_NE(w->Charts->OXADaten->GetCell(0, samples), "");
    EXPECT_EQ(w->Charts->OXADaten->GetCell(1, samples), FormatFixed(230.1, 2));
    // Later replies fill the spare row first, then add a row each.
    for (int more = 1; more <= 2; ++more) {
        ASSERT_TRUE(Samples(w, samples + more));
        // The rows now equal the sample count plus one, and the last row holds the newest sample,
        // so no blank row is left.
        const int rows = w->Chart().Samples().WPtr() + 2;
        ASSERT_EQ(w->Charts->OXADaten->RowCount(), rows);
        EXPECT_NE(w->Charts->OXADaten->GetCell(0, rows - 1), "");
        EXPECT_EQ(w->Charts->OXADaten->GetCell(2, rows - 1), FormatFixed(5.2, 2));
    }

    // Automatic save files follow the check box.
    w->CheckFile->click();
    EXPECT_TRUE(w->Chart().Files().SaveInFile());
}

// The curve grid's columns fill its width, also when the window grew while the chart page was
// hidden (as it does when the station's lists have been read).
TEST_F(RecorderTest, TheCurveGridFillsItsWidthAfterTheWindowGrew)
{
    Start();
    form->show();
    TSchreibForm *w = OpenRecorder();
    ASSERT_NE(w, nullptr);
    TKurvenParam32 *grid = w->Charts->KurvenParam321;
    int columns = 0, room = 0;
    // Sums the column widths and compares the sum with the viewport: with 6 columns in a 600-pixel
    // viewport, anything from 588 to 600 counts as filled.
    const auto fills = [&] {
        columns = 0;
        for (int c = 0; c < grid->ColCount(); ++c)
            columns += grid->columnWidth(c);
        room = grid->viewport()->width();
        // Each column loses at most a pixel or two to rounding and the grid lines.
        return columns <= room && columns >= room - 2 * grid->ColCount();
    };
    w->ShowPage(TChartPage::ChartPage);
    EXPECT_TRUE(WaitFor(fills)) << columns << " of " << room;
    // The window grows while the selection page is shown, so the grid only meets its new width
    // when the chart page returns.
    for (int grow : {250, 400}) {
        w->ShowPage(TChartPage::SelectionPage);
        w->resize(w->width() + grow, w->height());
        w->ShowPage(TChartPage::ChartPage);
        EXPECT_TRUE(WaitFor(fills)) << columns << " of " << room;
    }
}

TEST_F(RecorderTest, StartAgainReplacesTheRequestAndAStationChangeStopsIt)
{
    TSchreibForm *w = OpenRecorder();
    Select(w, {1});
    w->LeseBtnClick();
    ASSERT_TRUE(Samples(w, 1));
    Item(w, 1);
    Select(w, {3, 4});
    w->LeseBtnClick();
    EXPECT_EQ(w->Request(), "datum~//,eint~## 3..4");
    EXPECT_EQ(w->Chart().Samples().WPtr(), -1);   // a start clears the chart
    // Only requests from here on are checked, so the old channel-1 request must no longer be
    // polled.
    const int first = int(server.requests.size());
    ASSERT_TRUE(Samples(w, 2));
    for (const QString &request : Since(first))
        EXPECT_NE(request, "A1: datum~//,pmom~## 1");
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(1).Unit, "kWh");
    EXPECT_EQ(w->Chart().Samples().SampleValue(w->Chart().Samples().WPtr(), 0), 13.25f);

    // Choosing another station ends the recording, and five seconds on the fake clock must then
    // send no datum request.
    ChooseStation(w, "B");
    EXPECT_TRUE(w->Request().isEmpty());
    EXPECT_FALSE(w->Polling());
    EXPECT_EQ(w->PageControl1->currentIndex(), TChartPage::SelectionPage);
    const int after = int(server.requests.size());
    fake.advance(5000);
    ProcessEventsFor(100);
    EXPECT_EQ(Since(after).filter("datum~//").size(), 0);
}

TEST_F(RecorderTest, FreeCommandAndRegistersRecordTheStack)
{
    TSchreibForm *w = OpenRecorder();
    // The free-command item disables the channel list; a stack of 2 gives two curves, one per
    // stacked value.
    Item(w, FreeCommandItem);
    EXPECT_FALSE(w->Charts->KanaBox->isEnabled());
    w->EditBefehl->setText("pmom~ 1#-,pmom~ 2#-");
    w->EditStack->setText("2");
    w->LeseBtnClick();
    EXPECT_EQ(w->Request(), "datum~//,dr,pmom~ 1#-,pmom~ 2#-,! \"%!;%!\"");
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(1).Name, "STACK2");
    ASSERT_TRUE(Samples(w, 1));
    EXPECT_EQ(w->Chart().Samples().SampleValue(0, 0), 5.2f);   // the top of the stack first
    EXPECT_EQ(w->Chart().Samples().SampleValue(0, 1), 230.1f);

    ChooseStation(w, "C2");
    w->Check.at(0)->setChecked(true);   // RegU
    w->Check.at(5)->setChecked(true);   // RegI
    w->LeseBtnClick();
    // The request names RegI before RegU, yet curve 0 is RegU with 230.1 and curve 1 is RegI in A,
    // so the curves are named in check-box order.
    EXPECT_EQ(w->Request(), "datum~//,RegI#-,RegU#-,! \"%!;%!\"");
    ASSERT_TRUE(Samples(w, 1));
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(0).Name, "RegU");
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(1).Unit, "A");
    EXPECT_EQ(w->Chart().Samples().SampleValue(0, 0), 230.1f);
    EXPECT_EQ(w->Chart().Samples().SampleValue(0, 1), 5.2f);
}

TEST_F(RecorderTest, InputsAreCheckedAndClamped)
{
    TSchreibForm *w = OpenRecorder();
    struct Case
    {
        int item;
        std::vector<int> lines;
        const char *rate, *stack, *command;
        QString request;   // empty: refused with message
        QString message;
        int period, curves;
    };
    // Each case gives the item, the lines, the rate, stack and command texts and the expected
    // request. Rate 0 gives 1000 ms, abc 3000 and 60 or 999 give 60000, while stack 0 gives one
    // curve and 25 is cut to ten fields.
    const std::vector<Case> cases = {
        {0, {}, "3", "1", "", "", "Bitte 1 bis 24 Kanäle auswählen!", 0, 0},
        {3, {}, "3", "1", "", "", "Bitte 1 bis 24 Kanäle auswählen!", 0, 0},
        {2, {}, "3", "1", "  ", "", "Bitte einen Befehl eingeben!", 0, 0},
        {0, {1, 2, 3, 4}, "0", "1", "", "datum~//,pmom~## 1..4", "", 1000, 4},
        {3, {2}, "abc", "1", "", "datum~//,ana~## 2", "", 3000, 1},
        {0, {4}, "60", "1", "", "datum~//,pmom~## 4", "", 60000, 1},
        {2, {}, "-1", "0", "x", "datum~//,dr,x,! \"%!\"", "", 1000, 1},
        {2, {}, "999", "25", "x", "datum~//,dr,x,! \"%!;%!;%!;%!;%!;%!;%!;%!;%!;%!\"", "", 60000, 10},
    };
    for (const Case &c : cases) {
        // A message is looked up at the position counted here, so a message from an earlier case
        // cannot satisfy this one.
        const int shown = int(answers.seen.size());
        Item(w, c.item);
        Select(w, c.lines);
        w->EditRate->setText(c.rate);
        w->EditStack->setText(c.stack);
        w->EditBefehl->setText(c.command);
        w->LeseBtnClick();
        EXPECT_EQ(w->Request(), c.request) << c.rate;
        if (c.request.isEmpty()) {
            EXPECT_TRUE(WaitFor([&] { return answers.seen.size() > shown; }));
            EXPECT_EQ(answers.seen.value(shown), c.message);
            EXPECT_FALSE(w->Polling());
        } else {
            EXPECT_EQ(w->PollPeriod(), c.period);
            EXPECT_EQ(w->Chart().Samples().MaxKurven(), c.curves);
        }
    }

    // An analog channel above the analog count.
    server.model.attached().params["ANAUSEL"] = {"1", "2"};
    ChooseStation(w, "B");
    ChooseStation(w, "A1");
    EXPECT_EQ(w->AnalogCount, 2);
    const int shown = int(answers.seen.size());
    Item(w, 4);
    Select(w, {1, 3});
    w->LeseBtnClick();
    EXPECT_TRUE(w->Request().isEmpty());
    EXPECT_TRUE(WaitFor([&] { return answers.seen.size() > shown; }));
    EXPECT_EQ(answers.seen.value(shown), "Der Kanal muss zwischen 1 und 2 liegen!");
}

TEST_F(RecorderTest, RegistersMustBeChosen)
{
    TSchreibForm *w = OpenRecorder();
    ChooseStation(w, "C2");
    // No register is checked, so the start is refused with a message.
    w->LeseBtnClick();
    EXPECT_TRUE(w->Request().isEmpty());
    EXPECT_TRUE(WaitFor([this] { return answers.seen.contains("Es müssen Meßgrößen gewählt"); }));
}

TEST_F(RecorderTest, AnImpossibleStampOrAShortReplyAddsNoSample)
{
    // A 31 February stamp is no date, so every reply is dropped. The lambda holds stamp by
    // reference, so later assignments change the replies.
    QString stamp = "31.02.26 10:00:00";
    server.model.addCommand("datum~//", [&stamp](StationModel &, SimStation &, const QString &) {
        return QStringList{stamp};
    });
    TSchreibForm *w = OpenRecorder();
    Select(w, {1});
    w->EditRate->setText("1");
    w->LeseBtnClick();
    const int first = int(server.requests.size());
    // Waiting for three requests ensures that replies carrying the bad stamp have been handled
    // before the chart is checked.
    ASSERT_TRUE(WaitFor([&] {
        fake.advance(500);
        ProcessEventsFor(5);
        return Since(first).size() >= 3;
    }));
    EXPECT_EQ(w->Chart().Samples().WPtr(), -1);
    stamp = "14.12.26 10:00:00";
    ASSERT_TRUE(Samples(w, 1));
    EXPECT_EQ(w->Chart().Samples().SampleValue(0, 0), 230.1f);

    // A message line in place of the stamp is shown, not read.
    stamp = "<<BUS BUSY>>";
    const int samples = w->Chart().Samples().WPtr();
    const int sent = int(server.requests.size());
    // Two more requests must pass and the message must appear, while the sample count stays the
    // same.
    ASSERT_TRUE(WaitFor([&] {
        fake.advance(500);
        ProcessEventsFor(5);
        return Since(sent).size() >= 2 && answers.seen.contains("<<BUS BUSY>>");
    }));
    EXPECT_EQ(w->Chart().Samples().WPtr(), samples);
}

TEST_F(RecorderTest, SettingsRoundTripWithoutSecrets)
{
    TSchreibForm *w = OpenRecorder();
    Item(w, FreeCommandItem);
    // MASKE stores mode;rate;stack;range;file flag;command, here 2;7;3;150;1 followed by the
    // command.
    w->UpDownRate->setValue(7);
    w->UpDownStack->setValue(3);
    w->UpDownBereich->setValue(150);
    w->EditBefehl->setText("pmom~ 1#-;x");
    w->CheckFile->click();
    w->SaveState(2);
    EXPECT_EQ(form->IniReadString("Schreib2", "MASKE", ""), "2;7;3;150;1;pmom~ 1#-;x");
    // A login command is left out, so the saved MASKE ends with an empty command field.
    w->EditBefehl->setText("login 1 1234");
    w->SaveState(3);
    EXPECT_EQ(form->IniReadString("Schreib3", "MASKE", ""), "2;7;3;150;1;");

    TSchreibForm *again = OpenRecorder();
    // A second window reads section Schreib2 and gets back each value saved above.
    again->RestoreState(2);
    EXPECT_EQ(again->SavedMode, 2);
    EXPECT_EQ(again->EditRate->text(), "7");
    EXPECT_EQ(again->EditStack->text(), "3");
    EXPECT_EQ(again->Chart().View().MaxLauf(), 150);
    EXPECT_TRUE(again->CheckFile->isChecked() && again->Chart().Files().SaveInFile());
    EXPECT_EQ(again->EditBefehl->text(), "pmom~ 1#-;x");
}

TEST_F(RecorderTest, ARestoredWindowRecordsChannelsAgainButNoFreeCommand)
{
    // Mode 1 with rate 5 and selection 2;4 starts channel recording at once with a 5000 ms poll on
    // the page from TAB. KANAL1 supplies curve 0's range and colour, and no autoscale replaces
    // them.
    Section({{"MASKE", "1;5;1;100;0;"}, {"SELECT", "2;4"}, {"TAB", "3"},
             {"KANAL1", "Kessel;kWh;1;0.00;500.00;0.00;3;0"}});
    TSchreibForm *w = OpenRecorder();
    EXPECT_EQ(w->Request(), "datum~//,eint~## 2+4");
    EXPECT_EQ(w->PollPeriod(), 5000);
    EXPECT_EQ(w->Charts->SelectionText(), "2;4");
    EXPECT_EQ(w->PageControl1->currentIndex(), TChartPage::TablePage);
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(0).High, 500.0f);   // the saved range, no autoscale
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(0).Colour, 3);
    EXPECT_EQ(w->SavedMode, -1);
    w->close();

    // Mode 2 puts the free command back into its field but does not start it.
    Section({{"MASKE", "2;5;1;100;0;pmom~ 1#-"}, {"SELECT", "1"}, {"TAB", "2"}});
    w = OpenRecorder();
    EXPECT_TRUE(w->Request().isEmpty());
    EXPECT_FALSE(w->Polling());
    EXPECT_EQ(w->MeasuringItem(), FreeCommandItem);
    EXPECT_EQ(w->EditBefehl->text(), "pmom~ 1#-");
    w->close();

    // Without SELECT nothing starts either.
    Section({{"MASKE", "0;5;1;100;0;"}, {"TAB", "2"}});
    w = OpenRecorder();
    EXPECT_TRUE(w->Request().isEmpty());
}

} // namespace
