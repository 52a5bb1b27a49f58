// The chart page through a small window holding it: the station's channels in its list, the
// tool buttons by page and state, the popup by its owner, the files of the chart and the value
// table, the grid and legend following the chart, and the settings keys.

#include "ChartPage.h"
#include "GrafikInfo.h"
#include "WerteForm.h"
#include "IniFile.h"
#include "KurvenParam32.h"
#include "StationWindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A station window holding the chart page, with the window's side of it as the chart windows have it.
class TTestChartForm : public TStationForm
{
public:
    // The chart page gets LeseBtnClick as its read action and "TEST.TMP" in the data folder as its
    // file, which the save and load test looks for.
    explicit TTestChartForm(ChildHost &host)
        : TStationForm(host, 300, 550, false),
          Charts(new TChartPage(*this, {25, SharedTextId::TerminalFileDialog, true, [this] { LeseBtnClick(); },
                                        [] { return ProgramFolder::dataFolder() + "TEST.TMP"; }}))
    {
        (new QVBoxLayout(Charts->TabSheet1))->addWidget(Charts->KanaBox);
        // The identification table of four steps, started at step 1, fills the channel list and
        // the units as the station answers.
        Steps().SetTable({{"whoami"}, {"aa:dirn_,"}, {"EEinh## **"}, {"Kanal## **"}}, 1);
        Steps().OnLine = [this](const CommandRecord &head, int, const QString &line) {
            // Lines of step 2 are read as units with fields of at most 4 characters. Each other
            // line's fields are appended as channels, numbered from the list's count, so a third
            // channel "Pumpe" becomes "K 3=Pumpe" through the two-wide %2d.
            if (head.Step == 2)
                ReadChannelFields(Charts->EnergyUnits, line, 4);
            else
                for (const QString &name : line.split(';'))
                    Charts->KanaBox->addItem(QString::asprintf("K%2d=", Charts->KanaBox->count() + 1) + name);
            return true;
        };
        // Called only after the step table and the line handler are set, so that both exist when
        // the window is finished.
        FinishCreate();
    }
    WindowKind Kind() const override { return wkWerte; }

    TChartPage *Charts;
    ChartModel &Chart() const { return Charts->Chart(); }

    // The selected channels become the curves, with the records kept for them.
    void LeseBtnClick()
    {
        // Selected channels are numbered from 1. The list items are indexed from 0, hence the "-
        // 1", while ChannelRecs and EnergyUnits use the channel number directly.
        const std::vector<int> lines = Charts->SelectedLines();
        Charts->SetCurveCount(int(lines.size()));
        for (size_t k = 0; k < lines.size(); ++k) {
            TKurvenRec record = Charts->ChannelRecs.at(size_t(lines.at(k)));
            // mid(4) removes the four-character "K 3=" prefix and keeps "Pumpe".
            record.Name = Charts->KanaBox->item(lines.at(k) - 1)->text().mid(4);
            record.Unit = Charts->EnergyUnits.at(size_t(lines.at(k)));
            Charts->ShowCurve(int(k), record);
        }
        // The selection is kept in the form the settings store, for example "1;3".
        Charts->LastSelection = Charts->SelectionText();
    }

    void SaveState(int number) const override
    {
        // The base window state is saved first, and the chart page writes into the section for
        // this kind and number, such as "Werte7" for number 7.
        TStationForm::SaveState(number);
        Charts->SaveState(SectionName(Kind(), number));
    }
    void RestoreState(int number) override
    {
        TStationForm::RestoreState(number);
        const IniFile &settings = *Host().Settings();
        // The chart page reads its settings from the section that WindowRestoreSection picks for
        // this kind and number.
        Charts->RestoreState(settings, WindowRestoreSection(settings, Kind(), number));
    }

protected:
    void LoadFinished(bool) override
    {
        SetToolbarState(ToolbarState::Ready);
        ShowStationStatus();
        // The chart page gets the window's size as it opens for reading.
        Charts->OpenReadable(size());
    }
    bool ButtonAllowed(int button, const QWidget *page) const override { return Charts->ButtonAllowed(button, page); }
    void PageControl1Change(int index) override
    {
        UpdatePageButtons();
        // The value table is filled only when its page is shown, so the value table test shows the
        // page before it reads the cells.
        if (PageControl1->widget(index) == Charts->OXADaten)
            Charts->FillValueTable();
        ShowStationStatus();
        FocusPageLater(index);
    }
    void WMFocusPage(int index) override
    {
        // The chart page handles focus for its own sheets, with the channel list passed in. For
        // any other page it returns false, and the base window's focus handling applies.
        if (!Charts->FocusSheet(PageControl1->widget(index), Charts->KanaBox))
            TStationForm::WMFocusPage(index);
    }
    void ApplyWindowTexts() override { Charts->ApplyTexts(); }
};

class ChartViewTest : public StationWindowFixture
{
protected:
    TTestChartForm *OpenChart()
    {
        // The main form is created once per test with a catalog of only the wkWerte kind. Later
        // calls reuse it and open a further chart window.
        if (!form) {
            form = std::make_unique<TMainForm>(
                QStringList(), std::vector<WindowKindEntry>{
                                   {.kind = wkWerte, .create = [](ChildHost &host) { return new TTestChartForm(host); }}});
            EXPECT_TRUE(WaitFor([this] { return form->Connected; }));
        }
        // The cast relies on wkWerte creating a TTestChartForm in this catalog.
        auto *w = static_cast<TTestChartForm *>(form->DesktopWindows()->CreateWindow(wkWerte));
        EXPECT_TRUE(WaitFor([w] { return Idle(w); }));
        return w;
    }
    // Channels 1 and 3 as curves, with three samples 1.5, 2.5, 3.5 (and 10, 20, 30) in view.
    static void Record(TTestChartForm *w)
    {
        w->Charts->KanaBox->item(0)->setSelected(true);
        w->Charts->KanaBox->item(2)->setSelected(true);
        // Items 0 and 2 are channels 1 and 3, which become curves 0 and 1.
        w->LeseBtnClick();
        w->Chart().View().SetMaxVisible(3);
        // Each line's ';' fields go to the curves in order: 1.5 to curve 0 and 10 to curve 1.
        w->Chart().AddStationLine(u"14.12.26 10:00:00", u"1.5;10", false, ';');
        w->Chart().AddStationLine(u"14.12.26 10:00:03", u"2.5;20", false, ';');
        w->Chart().AddStationLine(u"14.12.26 10:00:06", u"3.5;30", false, ';');
        w->Chart().View().ToggleWholeView();
    }
    static QStringList Row(const ParaTable *grid, int row)
    {
        QStringList cells;
        for (int col = 0; col < grid->ColCount(); ++col)
            cells << grid->GetCell(col, row);
        return cells;
    }
    static QStringList Cells(const QString &line)
    {
        // Each cell is trimmed so that the grid can be compared with the file's tab-separated
        // lines.
        QStringList cells = line.split('\t');
        for (QString &cell : cells)
            cell = cell.trimmed();
        return cells;
    }
};

TEST_F(ChartViewTest, ListsTheStationsChannelsAndGatesTheButtonsByPage)
{
    TTestChartForm *w = OpenChart();
    // The four channels come from the station's replies to the identification steps.
    ASSERT_EQ(w->Charts->KanaBox->count(), 4);
    EXPECT_EQ(w->Charts->KanaBox->item(2)->text(), "K 3=Pumpe");
    // Units are indexed by channel number, so index 3 is the third channel.
    EXPECT_EQ(w->Charts->EnergyUnits.at(3), "m3");
    EXPECT_FALSE(w->PageControl1->isTabVisible(w->PageControl1->indexOf(w->Memo1)));

    // load, read, save, print by page; close and help always.
    const std::vector<std::vector<bool>> enabled = {{false, true, false, false}, {true, false, true, true},
                                                    {false, false, true, true}};
    for (int page = 0; page < 3; ++page) {
        w->ShowPage(page);
        EXPECT_EQ(w->PageControl1->currentIndex(), page);
        const std::vector<bool> state = {w->TBtn13->isEnabled(), w->TBtn15->isEnabled(), w->TBtn17->isEnabled(),
                                         w->TBtn19->isEnabled()};
        EXPECT_EQ(state, enabled.at(size_t(page))) << "page " << page;
        EXPECT_TRUE(w->TBtn21->isEnabled() && w->TBtn23->isEnabled());
    }
    // A busy toolbar disables load, save and print whatever the page.
    w->SetToolbarState(TStationForm::ToolbarState::Busy);
    EXPECT_FALSE(w->TBtn13->isEnabled() || w->TBtn17->isEnabled() || w->TBtn19->isEnabled());
}

// After a page change the focus goes to the page's control: the channel list, the curve grid.
TEST_F(ChartViewTest, APageChangeFocusesThePagesControl)
{
    TTestChartForm *w = OpenChart();
    // The main window is shown and made active so that QApplication::focusWidget reports a widget.
    form->show();
    QApplication::setActiveWindow(form.get());
    w->ShowPage(TChartPage::ChartPage);
    EXPECT_TRUE(WaitFor([w] { return QApplication::focusWidget() == w->Charts->KurvenParam321; }));
    w->ShowPage(TChartPage::SelectionPage);
    EXPECT_TRUE(WaitFor([w] { return QApplication::focusWidget() == w->Charts->KanaBox; }));
}

TEST_F(ChartViewTest, AUserWhoMayOnlyReadMayRead)
{
    // Rights are set on the attached station before the window opens, so they apply to its
    // identification.
    server.model.attached().rights = 2;   // reads, never writes
    TTestChartForm *w = OpenChart();
    EXPECT_TRUE(w->TBtn15->isEnabled());
    EXPECT_EQ(w->Meld->text(), "R7222 ZENTRALE");

    server.model.attached().rights = 0;   // nothing
    w = OpenChart();
    EXPECT_FALSE(w->TBtn15->isEnabled());
    // Without rights the identification delivers no lines, so no channel is listed.
    EXPECT_EQ(w->Charts->KanaBox->count(), 0);
}

TEST_F(ChartViewTest, PopupItemsServeTheirOwnerOnly)
{
    TTestChartForm *w = OpenChart();
    w->ShowPage(TChartPage::ChartPage);
    const QList<QAction *> items = {w->Charts->Zwischenablage1, w->Charts->ZeilenKopieren1, w->Charts->SpalteFllen1, w->Charts->Anpassen1,
                                    w->Charts->Linienfarbe1, w->Charts->Hintergrundfarbe1, w->Charts->Datumformat1->menuAction(),
                                    w->Charts->Gestapelt1};
    const std::vector<std::pair<QWidget *, QString>> owners = {
        {w->Charts->Kurve321, "10001111"}, {w->Charts->KurvenParam321, "01110001"}, {w->Charts->OXADaten, "10000001"}};
    for (const auto &[owner, expected] : owners) {
        QString shown;
        // The zero timer fires once the popup is up. It records each item's state and closes the
        // menu, so the emit returns to the check.
        QTimer::singleShot(0, w, [&] {
            for (QAction *item : items)
                shown += item->isEnabled() ? '1' : '0';
            w->PopupMenu1->close();
        });
        emit owner->customContextMenuRequested(QPoint(5, 5));
        EXPECT_EQ(shown, expected) << owner->metaObject()->className();
    }
    EXPECT_EQ(w->Charts->Datumformat1->actions().size(), 8);
    EXPECT_EQ(w->Charts->Datumformat1->actions().at(2)->text(), DaTiFormPattern(dfHNS));
    // Without its owner an item does nothing.
    const float high = w->Chart().Samples().GetKurvenRec(0).High;
    // Calling the handlers directly leaves curve 0's range unchanged, while Gestapelt1 still
    // switches to the stacked view.
    w->Charts->Anpassen1Click();
    w->Charts->Gestapelt1Click();
    EXPECT_TRUE(w->Chart().Gestapelt() && w->Charts->Gestapelt1->isChecked());
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(0).High, high);
}

TEST_F(ChartViewTest, ValueTableHoldsEveryVisibleSampleUnderTheHeader)
{
    TTestChartForm *w = OpenChart();
    Record(w);
    ASSERT_EQ(w->Chart().View().VisibleCount(), 3);
    w->ShowPage(TChartPage::TablePage);
    // A header row plus the three visible samples, and a time column plus the two curves.
    ASSERT_EQ(w->Charts->OXADaten->RowCount(), 4);
    EXPECT_EQ(w->Charts->OXADaten->ColCount(), 3);
    EXPECT_EQ(Row(w->Charts->OXADaten, 0), Cells(w->Chart().Files().HeaderLine()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Row(w->Charts->OXADaten, i + 1), Cells(w->Chart().Files().SampleLine(i)));
    // Column 1 is curve 0, and row 3 is its third sample, 3.5, with 2 decimals.
    EXPECT_EQ(w->Charts->OXADaten->GetCell(1, 3), FormatFixed(3.5, 2));
    EXPECT_TRUE(w->Charts->OXADaten->Title.startsWith(w->windowTitle()));
}

TEST_F(ChartViewTest, SaveWritesTheChartFileAndLoadReadsItBack)
{
    TTestChartForm *w = OpenChart();
    Record(w);
    const QString file = ProgramFolder::dataFolder() + "TEST.TMP";
    // The window is still on the selection page, where saving writes no file.
    w->Charts->SaveBtnClick();   // selection page: nothing to save
    EXPECT_FALSE(QFile::exists(file));

    w->ShowPage(TChartPage::ChartPage);
    w->Charts->SaveBtnClick();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(w->Meld->text(), "Kurve gespeichert: " + file);

    // Cutting to one curve first shows that loading brings back both curves from the file.
    w->Charts->SetCurveCount(1);
    answers.fileName = file;
    w->Charts->LoadBtnClick();
    ASSERT_EQ(w->Chart().Samples().MaxKurven(), 2);
    // A header row plus one row for each of the two loaded curves.
    EXPECT_EQ(w->Charts->KurvenParam321->RowCount(), 3);
    // The newest sample of curve 1 is 30, the last value written.
    EXPECT_EQ(w->Chart().Samples().SampleValue(w->Chart().Samples().WPtr(), 1), 30.0f);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(w->Charts->KurvenParam321->GetKurvenRec(k).High, w->Chart().Samples().GetKurvenRec(k).High);
        EXPECT_EQ(w->Charts->Legend->GraphicInfo1->Kurve(k).Name, w->Chart().Samples().GetKurvenRec(k).Name);
    }
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(0).Low, 1.0f);   // autoscaled to 1..10
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(0).High, 10.0f);

    // A refused file is reported and changes nothing.
    QFile bad(ProgramFolder::dataFolder() + "BAD.TMP");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The third line has no valid time, and its text shows up in the message line.
    bad.write("T\r\nZeit\tA [V]\r\nno time\t1\r\n14.12.26 10:00:00\t2\r\n");
    bad.close();
    answers.fileName = bad.fileName();
    w->Charts->LoadBtnClick();
    EXPECT_TRUE(WaitFor([this] { return !answers.seen.isEmpty() && answers.seen.last().contains("BAD.TMP"); }));
    EXPECT_TRUE(w->Meld->text().contains("no time"));
    // The refused file leaves both curves as they were.
    EXPECT_EQ(w->Chart().Samples().MaxKurven(), 2);
}

TEST_F(ChartViewTest, GridAndLegendFollowTheChartAndTheChartTheGrid)
{
    TTestChartForm *w = OpenChart();
    Record(w);
    TKurvenRec record = w->Charts->KurvenParam321->GetKurvenRec(1);
    record.High = 500;
    record.Colour = 5;
    w->Charts->KurvenParam321->SetKurvenRec(1, record);
    // A grid change pushes High and Colour into the samples, into the original range and into the
    // legend.
    emit w->Charts->KurvenParam321->OnChange(1);
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(1).High, 500.0f);
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(1).Colour, 5);
    EXPECT_EQ(w->Chart().Samples().OriginalRange(1).High, 500.0f);
    EXPECT_EQ(w->Charts->Legend->GraphicInfo1->Kurve(1).High, 500.0f);

    record.High = 42;
    // A norm from the chart goes the other way, to the grid and the legend.
    emit w->Chart().OnNorm(1, record);
    EXPECT_EQ(w->Charts->KurvenParam321->GetKurvenRec(1).High, 42.0f);
    EXPECT_EQ(w->Charts->Legend->GraphicInfo1->Kurve(1).High, 42.0f);

    emit w->Charts->KurvenParam321->OnNorm(1);   // autoscale 10..30
    // Autoscaling curve 1, whose samples run from 10 to 30, gives a range of 10 to 100.
    EXPECT_EQ(w->Chart().Samples().GetKurvenRec(1).High, 100.0f);
    EXPECT_EQ(w->Charts->KurvenParam321->GetKurvenRec(1).High, 100.0f);
    EXPECT_EQ(w->Charts->KurvenParam321->GetKurvenRec(1).Low, 10.0f);

    w->Chart().View().SetKursorModus(kmHori);
    // The horizontal cursor mode is shown by the Y-value button.
    EXPECT_TRUE(w->Charts->BtnYWert->isChecked());
    w->Charts->UpDownNachKomma->setValue(4);
    EXPECT_EQ(w->Chart().NachKomma(), 4);
    EXPECT_EQ(w->Charts->UpDownNachKomma->toolTip(), "4 Nachkommastellen");
}

TEST_F(ChartViewTest, SettingsKeepSelectionCurvesAndPage)
{
    TTestChartForm *w = OpenChart();
    Record(w);
    TKurvenRec record = w->Chart().Samples().GetKurvenRec(1);
    record.Low = -5;
    record.High = 250.5;
    record.Colour = 7;
    w->Chart().Samples().SetKurvenRec(1, record, false);
    w->Chart().SetBGColor(QColor(0, 0, 128));
    w->Chart().View().SetKursorModus(kmVerti);
    w->Charts->UpDownNachKomma->setValue(3);
    w->ShowPage(TChartPage::TablePage);
    w->SaveState(7);

    const IniFile &ini = *form->Settings();
    // The selected channels 1 and 3.
    EXPECT_EQ(ini.ReadString("Werte7", "SELECT", ""), "1;3");
    EXPECT_TRUE(ini.ReadString("Werte7", "KURVE", "").startsWith("2;"));
    // The curve count comes first. The background QColor(0, 0, 128) is stored as 128 << 16 =
    // 8388608, in ColourToSetting's byte order.
    EXPECT_TRUE(ini.ReadString("Werte7", "KURVE", "").endsWith(";16777215;8388608;3;1"));
    EXPECT_EQ(ini.ReadString("Werte7", "TAB", ""), "3");
    // KANAL keys are numbered by curve: KANAL1 is channel 1, Netz, and KANAL2 is channel 3, Pumpe.
    // The fields are name, unit, shown, low, high, reference, colour and style.
    EXPECT_EQ(ini.ReadString("Werte7", "KANAL1", ""), "Netz;kWh;1;0.00;10.00;0.00;1;0");
    EXPECT_EQ(ini.ReadString("Werte7", "KANAL2", ""), "Pumpe;m3;1;-5.00;250.50;0.00;7;0");

    TTestChartForm *again = OpenChart();
    again->RestoreState(7);
    // A restored selection waits in PendingSelection until it is applied.
    EXPECT_EQ(again->Charts->PendingSelection, "1;3");
    EXPECT_EQ(again->Charts->LastSelection, "1;3");
    // The curve records are restored into ChannelRecs at their channel numbers, so channel 2,
    // never a curve, keeps a default record.
    EXPECT_EQ(again->Charts->ChannelRecs.at(3).Name, "Pumpe");
    EXPECT_EQ(again->Charts->ChannelRecs.at(3).Low, -5.0f);
    EXPECT_EQ(again->Charts->ChannelRecs.at(3).High, 250.5f);
    EXPECT_EQ(again->Charts->ChannelRecs.at(3).Colour, 7);
    EXPECT_EQ(again->Charts->ChannelRecs.at(1).Name, "Netz");
    EXPECT_EQ(again->Charts->ChannelRecs.at(2).Name, TKurvenRec().Name);
    EXPECT_EQ(again->Charts->SavedPage, 3);
    EXPECT_EQ(again->Chart().Samples().MaxKurven(), 2);
    EXPECT_EQ(again->Chart().BGColor(), QColor(0, 0, 128));
    EXPECT_EQ(again->Chart().View().KursorModus(), kmVerti);
    EXPECT_TRUE(again->Charts->BtnXWert->isChecked());
    EXPECT_EQ(again->Charts->UpDownNachKomma->value(), 3);
    again->Charts->ApplyPendingSelection();
    EXPECT_EQ(again->Charts->SelectionText(), "1;3");
    // Applying the pending selection selects the channels and empties the pending text.
    EXPECT_TRUE(again->Charts->PendingSelection.isEmpty());

    // A page the window does not show gives the selection page.
    for (const char *tab : {"0", "4", "-2", "x"}) {
        form->Settings()->WriteString("Werte7", "TAB", tab);
        again->RestoreState(7);
        EXPECT_EQ(again->Charts->SavedPage, 1) << tab;
    }
}

TEST(ChartViewFields, ChannelFieldsAndRecords)
{
    std::array<QString, 65> units;
    // The count of fields read is returned, and fields are cut to the width of 4, so "kvarh"
    // becomes "kvar".
    EXPECT_EQ(ReadChannelFields(units, "kWh;kvarh;m3", 4), 3);
    EXPECT_EQ(units.at(1), "kWh");
    EXPECT_EQ(units.at(2), "kvar");
    EXPECT_EQ(units.at(3), "m3");
    QStringList many;
    for (int i = 1; i <= 70; ++i)
        many << QString::number(i);
    // The count covers all 70 fields, but only indices 1 to 64 of the 65-element array are filled.
    EXPECT_EQ(ReadChannelFields(units, many.join(';'), 4), 70);   // fields beyond 64 are dropped
    EXPECT_EQ(units.at(64), "64");

    const TKurvenRec full = KurvenRecFromText("Netz;kWh;0;-1.5;20;3;5;2", 9);
    EXPECT_EQ(full.Name, "Netz");
    EXPECT_EQ(full.Unit, "kWh");
    EXPECT_FALSE(full.Shown);
    EXPECT_EQ(full.Low, -1.5f);
    EXPECT_EQ(full.High, 20.0f);
    EXPECT_EQ(full.Reference, 3.0f);
    EXPECT_EQ(full.Colour, 5);
    EXPECT_EQ(full.Style, 2);
    // Non-numeric low and high keep their defaults, and missing fields make the curve shown. The
    // second argument, 9, becomes both colour and style.
    const TKurvenRec part = KurvenRecFromText("Pumpe;m3;x;y", 9);
    EXPECT_TRUE(part.Shown);
    EXPECT_EQ(part.Low, TKurvenRec().Low);
    EXPECT_EQ(part.High, TKurvenRec().High);
    EXPECT_EQ(part.Colour, 9);
    EXPECT_EQ(part.Style, 9);

    // Red is the low byte and blue the high byte, so (1, 2, 3) is stored as 0x030201.
    EXPECT_EQ(ColourToSetting(QColor(1, 2, 3)), 0x030201);
    EXPECT_EQ(ColourFromSetting(0x030201), QColor(1, 2, 3));
}

} // namespace
