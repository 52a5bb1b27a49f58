// The panel window driven offscreen through the real main window and its server session against
// the station simulator's front panels.

#include "PanelForm.h"
#include "StationIdent.h"
#include "StationWindowFixture.h"

#include "IniFile.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QTime>
#include <QToolBar>
#include <QToolButton>

namespace {

// Runs the panel window against the simulated station on a fake clock; Model renames the attached
// station so that the next window opened picks that model's layout.
class PanelWindowTest : public StationWindowFixture
{
protected:
    // The attached station as another model.
    void Model(const char *model) { server.model.attached().model = model; }
    TDispForm *OpenPanel() { return OpenLoaded<TDispForm>(wkPanel); }
    // Polls until the display shows what the station's panel holds.
    bool Polled(TDispForm *, const std::function<bool()> &until)
    {
        // Each round moves the fake clock on by 500 ms and runs events for 10 ms, so timed polls
        // fire without any real waiting.
        return WaitFor([&] {
            fake.advance(500);
            ProcessEventsFor(10);
            return until();
        });
    }
    bool Shows(TDispForm *w, const QStringList &lines)
    {
        // This succeeds only when the LCD lines match exactly, the LED line included.
        return Polled(w, [&] { return w->LcdLines() == lines; });
    }
    static void KeyUp(TDispForm *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Panel keys act on release, and the event is sent straight to the window.
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(w, &up);
    }
    // Counts requests equal to the text, not requests that merely contain it.
    int Sent(const QString &text) const { return int(server.requests.count(text)); }
};

TEST_F(PanelWindowTest, AModelTwoPanelPollsItsDisplayAndDrawsItsLeds)
{
    TDispForm *w = OpenPanel();
    ASSERT_NE(w, nullptr);
    // Opening first identifies the station, before any display poll is sent.
    EXPECT_EQ(server.requests.mid(0, 2), QStringList({"whoami", "aa:dirn_,ver.,dirn_,dirn"}));
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*"}));
    EXPECT_FALSE(server.requests.join('|').contains("RGLEDFU"));   // only models 0, 10 and 11
    // The caption: the target's line, the model's name and the name field of the version line.
    EXPECT_EQ(w->windowTitle(), "A1;ZENTRALE;R7222 ;V3.12  [R7222  VZENTRALE]");
    // The window is the panel alone: no station bar, no tabs, no tool bar.
    EXPECT_FALSE(w->Panel1->isVisibleTo(w));
    EXPECT_FALSE(w->ToolBar2->isVisibleTo(w));
    EXPECT_FALSE(w->ComboBox->isVisibleTo(w));
    EXPECT_EQ(w->ComboBox->parentWidget(), w->DispPage);
    EXPECT_EQ(w->PageControl1->count(), 1);
    // The page takes the window's whole client area, less at most 8 pixels.
    EXPECT_GE(w->DispPage->height(), w->widget()->height() - 8);
    EXPECT_TRUE(w->Steps().StepList.isEmpty());
    EXPECT_EQ(w->LayoutModel(), 2);
    // Model 2 uses layout 1, whose table limits are 440 x 300 and 640 x 450.
    EXPECT_EQ(w->minimumSize(), QSize(440, 300));
    EXPECT_EQ(w->maximumSize(), QSize(640, 450));
    // Under model 2, the LED line '*--*' lights LD7 and LD4 red, matching the decoding test.
    EXPECT_EQ(w->LD.at(6)->Colour, PanelColour::Red);
    EXPECT_EQ(w->LD.at(3)->Colour, PanelColour::Red);
    EXPECT_EQ(w->LD.at(1)->Colour, PanelColour::Grey);
    EXPECT_TRUE(w->LD.at(1)->isVisibleTo(w));
    // Layout 1 shows LD2 but not LD1, and it shows the right key but not the auto key.
    EXPECT_FALSE(w->LD.at(0)->isVisibleTo(w));
    EXPECT_TRUE(w->Btn.at(PanelRow::BtnRecht)->isVisibleTo(w));
    EXPECT_FALSE(w->Btn.at(PanelRow::BtnAuto)->isVisibleTo(w));
    EXPECT_EQ(w->Lab.at(0)->text(), CaptionText(412));
    // The LCD: the face, and dark text pixels on the first line.
    const QImage &lcd = w->PaintBox->Image;
    ASSERT_EQ(lcd.size(), w->PaintBox->size());
    EXPECT_EQ(lcd.pixel(lcd.width() / 2, 2), PanelColour::Lime);
    // Three lines share the LCD height, so the first text line's top is a third of the height less
    // five pixels.
    const int top = qRound(lcd.height() / 3.0) - 5;
    bool dark = false;
    for (int x = 5; x < 60; ++x)
        for (int y = top; y < top + QFontMetrics(w->LcdFont()).height(); ++y)
            dark = dark || lcd.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_TRUE(dark);
    // The LCD font fills the LCD: the probe fits or the smallest size is taken.
    const int probe = QFontMetrics(w->LcdFont()).horizontalAdvance(QString(22, 'N'));
    // Twenty-two 'N's either fit the LCD width, or the font has fallen back to the smallest size,
    // 10 points.
    EXPECT_TRUE(probe <= w->PaintBox->width() || w->LcdFont().pointSize() == 10);

    // Polled every second on the fake clock.
    const int polls = Sent("A1: dd#");
    // At 500 ms per round, two further polls arriving within the wait show that polling goes on.
    ASSERT_TRUE(Polled(w, [&] { return Sent("A1: dd#") >= polls + 2; }));
}

// Each model name maps to a model index and a layout, and the window takes that layout's size,
// page colour and LCD face colour.
TEST_F(PanelWindowTest, EachModelGetsItsLayoutsSizeColoursAndLcdFace)
{
    struct Case
    {
        const char *model;
        int modelIndex, layout;
    };
    for (const Case &c : {Case{"R7221", 1, 0}, Case{"R7222", 2, 1}, Case{"R7225", 5, 2}, Case{"ZOL-T", 10, 3},
                          Case{"VYB-T", 11, 4}}) {
        Model(c.model);
        server.model.attached().panelLeds.clear();
        TDispForm *w = OpenPanel();
        ASSERT_TRUE(Polled(w, [w] { return !w->LcdLines().isEmpty(); })) << c.model;
        const PanelLayoutRow &row = PanelLayoutTable().at(c.layout);
        EXPECT_EQ(w->LayoutModel(), c.modelIndex) << c.model;
        EXPECT_EQ(w->size(), QSize(row.Width, row.Height)) << c.model;
        EXPECT_EQ(w->DispPage->palette().color(QPalette::Window).rgb(), row.Panel) << c.model;
        const QImage &lcd = w->PaintBox->Image;
        // The face colour is sampled just inside the right edge, clear of the frame.
        EXPECT_EQ(lcd.pixel(lcd.width() - 3, 2), row.Lcd) << c.model;
        EXPECT_EQ(lcd.pixel(0, 0), qRgb(0, 0, 0)) << c.model;   // the frame
        EXPECT_TRUE(w->windowTitle().contains(QString("  [%1  V").arg(c.model))) << c.model;
        // Each window is closed and its events handled before the next model opens another.
        w->close();
        ProcessEventsFor(20);
    }
}

// Resizing places the controls again from layout 1's table on the new page size and redraws the
// LCD image at that size.
TEST_F(PanelWindowTest, ResizingReplacesTheControlsAndKeepsTheLayout)
{
    TDispForm *w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*"}));
    const QFont small = w->LcdFont();
    w->resize(600, 420);
    ProcessEventsFor(10);
    EXPECT_EQ(w->size(), QSize(600, 420));
    const auto &table = PanelControlTable(1);
    EXPECT_EQ(w->PaintBox->geometry(), PanelPlace(table.at(PanelRow::Lcd), w->DispPage->size()));
    EXPECT_EQ(w->Btn.at(PanelRow::BtnRecht)->geometry(), PanelPlace(table.at(PanelRow::BtnRecht), w->DispPage->size()));
    EXPECT_EQ(w->PaintBox->Image.size(), w->PaintBox->size());   // drawn again at the new size
    EXPECT_EQ(w->DispPage->palette().color(QPalette::Window).rgb(), PanelLayoutTable().at(1).Panel);
    EXPECT_EQ(w->minimumSize(), QSize(440, 300));
    EXPECT_GE(w->LcdFont().pointSize(), small.pointSize());   // a wider LCD fits a font as large or larger
    // A larger request is clamped to layout 1's maximum, and the model stays 2.
    w->resize(1000, 1000);
    ProcessEventsFor(10);
    EXPECT_EQ(w->size(), QSize(640, 450));
    EXPECT_EQ(w->LayoutModel(), 2);
}

TEST_F(PanelWindowTest, ARestoredSizeStaysUntilTheStationNeedsAnotherModelsLayout)
{
    Start();
    // The saved position and size are written before the window opens, so the window restores
    // them.
    form->Settings()->WriteString("Panel", "POSI", "10;10;420;230");
    Model("R7221");   // the model the window is laid out for at creation
    TDispForm *w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*--*-"}));
    // The restored 420 x 230 stays because the station is the model the window was created for.
    EXPECT_EQ(w->size(), QSize(420, 230));
    w->close();
    ProcessEventsFor(20);

    Model("R7228");   // the same layout, another model: laid out anew
    w = OpenPanel();
    // Once the station turns out to be model 7, the window is laid out anew at 350 x 180.
    ASSERT_TRUE(Polled(w, [w] { return w->LayoutModel() == 7; }));
    EXPECT_EQ(w->size(), QSize(350, 180));
}

TEST_F(PanelWindowTest, KeysMenuItemsAndKeyboardSendTheirCommandsOneWay)
{
    TDispForm *w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*"}));
    EXPECT_TRUE(w->KeysEnabled());
    KeyUp(w, Qt::Key_3, Qt::KeypadModifier);
    // The simulator echoes each key on its display, so the cursor mark moves past the 3.
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste 3&", "*--*"}));
    EXPECT_EQ(Sent("A1: tt 3"), 1);
    KeyUp(w, Qt::Key_3);   // not on the numeric pad: nothing
    KeyUp(w, Qt::Key_Minus, Qt::KeypadModifier);
    KeyUp(w, Qt::Key_Escape);
    KeyUp(w, Qt::Key_Left);
    w->Btn.at(PanelRow::BtnEnter)->click();
    w->Btn.at(PanelRow::BtnF1 + 4)->click();
    w->MenDel->trigger();     // model class 3
    w->MenSetup->trigger();
    ASSERT_TRUE(Polled(w, [&] { return Sent("A1: tt s") == 1; }));
    const QStringList keys = server.requests.filter("A1: tt");
    // From this list: keypad 3 sends 'tt 3', keypad minus 'tt m', Escape 'tt !', Left 'tt <',
    // Enter 'tt #', F5 'tt 5', MenDel 'tt xl' and MenSetup 'tt s'; a plain 3 sends nothing.
    EXPECT_EQ(keys, QStringList({"A1: tt 3", "A1: tt m", "A1: tt !", "A1: tt <", "A1: tt #", "A1: tt 5",
                                 "A1: tt xl", "A1: tt s"}));
    EXPECT_TRUE(answers.seen.isEmpty());   // no reply was taken for a step
}

TEST_F(PanelWindowTest, ClassFourAndFiveMenusAndTheLedTextsOfModelTen)
{
    Model("ZOL-T");
    TDispForm *w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*-*-------"}));
    // Model 10 asks for its LED texts right after the two identification requests.
    EXPECT_EQ(server.requests.at(2), "A1: RGLEDFU## **");
    EXPECT_EQ(w->LedTexts().at(0), "Netz");
    EXPECT_EQ(w->LedTexts().at(5), "Stufe4");
    EXPECT_EQ(w->Lab.at(4)->text(), "Netz");     // Lab5 .. Lab8 take LED texts 1 .. 4
    EXPECT_EQ(w->Lab.at(7)->text(), "Stufe2");
    EXPECT_EQ(w->LayoutModel(), 10);
    EXPECT_EQ(w->minimumSize(), QSize(335, 340));
    EXPECT_EQ(w->LD.at(0)->Colour, PanelColour::Lime);
    EXPECT_EQ(w->LD.at(2)->Colour, PanelColour::Red);
    EXPECT_TRUE(w->Shp2->isVisibleTo(w));
    w->MenSetup->trigger();
    w->MenRegler->trigger();
    w->MenUmformer->trigger();
    w->MenDel->trigger();
    ASSERT_TRUE(Polled(w, [&] { return server.requests.filter("A1: tt").size() == 4; }));
    // In this model class MenSetup and MenDel both send 'tt m5', MenRegler sends 'tt m1' and
    // MenUmformer 'tt m2'.
    EXPECT_EQ(server.requests.filter("A1: tt"), QStringList({"A1: tt m5", "A1: tt m1", "A1: tt m2", "A1: tt m5"}));
}

TEST_F(PanelWindowTest, RelayLedsSwitchTheirRelaysWithTheWriteRight)
{
    Model("R7221");
    TDispForm *w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*--*-"}));
    ASSERT_EQ(w->LD.at(3)->Colour, PanelColour::Red);   // LD4
    // For model 1 a click switches an LED's relay to the other state: red LD4 sends 'rel 2 =0',
    // grey LD3 'rel 1 =1', lime LD7 turns the status relay off, and LD1 sends nothing.
    w->LedMouseDown(3);
    w->LedMouseDown(2);        // LD3 grey: switched on
    w->LedMouseDown(6);        // LD7 lime: the status relay off
    w->LedMouseDown(0);        // LD1 is no relay
    // The simulator switches the relays, and the next poll's LED line shows the result.
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*-*-----"}));
    EXPECT_EQ(server.requests.filter("rel"),
              QStringList({"A1: rel 2 =0", "A1: rel 1 =1", "A1: statrel*=0"}));
    EXPECT_EQ(w->LD.at(6)->Colour, PanelColour::Grey);
    // LD7 is now grey, so a second click turns the status relay back on.
    w->LedMouseDown(6);
    ASSERT_TRUE(Polled(w, [&] { return Sent("A1: statrel*=1") == 1; }));
}

TEST_F(PanelWindowTest, RelaysActOnlyForTheirModelsAndTheWriteRight)
{
    Model("R7228");   // model 7: no relay LEDs
    TDispForm *w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*--*-"}));
    // Model 7 has no relay LEDs, so clicks on all of them send nothing.
    for (int led = 0; led < PanelLedCount; ++led)
        w->LedMouseDown(led);
    w->close();
    ProcessEventsFor(20);

    Model("R7221");
    server.model.attached().rights = 2;   // reads, does not write
    w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*--*-"}));
    EXPECT_TRUE(w->KeysEnabled());
    for (int led = 0; led < PanelLedCount; ++led)
        w->LedMouseDown(led);
    w->Btn.at(PanelRow::BtnF1)->click();   // keys do work
    ASSERT_TRUE(Polled(w, [&] { return Sent("A1: tt 1") == 1; }));
    // Neither window sent a relay command.
    EXPECT_TRUE(server.requests.filter("rel").isEmpty());
}

TEST_F(PanelWindowTest, ARefusalIsShownAndNothingIsPolledOrSent)
{
    server.model.attached().rights = 0;
    TDispForm *w = OpenPanel();
    ASSERT_NE(w, nullptr);
    // Rights 0 fill the display with captions 125 and 128 above a blank LED line of 16 spaces.
    EXPECT_EQ(w->LcdLines(), QStringList({CaptionText(125), CaptionText(128), QString(16, ' ')}));
    EXPECT_FALSE(w->KeysEnabled());
    EXPECT_FALSE(w->Btn.at(0)->isEnabled());
    KeyUp(w, Qt::Key_1, Qt::KeypadModifier);
    w->LedMouseDown(3);
    // Two seconds of fake time pass, and neither a poll nor a key is sent.
    for (int i = 0; i < 4; ++i) {
        fake.advance(500);
        ProcessEventsFor(10);
    }
    EXPECT_TRUE(server.requests.filter("dd#").isEmpty());
    EXPECT_TRUE(server.requests.filter("tt").isEmpty());
    EXPECT_FALSE(w->Polling());
}

TEST_F(PanelWindowTest, MessagesAndMalformedRepliesAreNeverDrawnAsDisplayOrLeds)
{
    TDispForm *w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*"}));
    QStringList reply{"<<CHECKSUM-ERROR>>"};
    // The handler returns whatever reply holds at call time, so each later assignment changes the
    // next poll's answer.
    server.model.addCommand("dd", [&reply](StationModel &, SimStation &, const QString &) { return reply; });
    // A reply in << >> is a message: it becomes the caption instead of display lines.
    ASSERT_TRUE(Polled(w, [&] { return w->windowTitle() == "<<CHECKSUM-ERROR>>"; }));
    EXPECT_TRUE(answers.seen.isEmpty());   // the caption, no message box
    EXPECT_EQ(w->LD.at(6)->Colour, PanelColour::Red);   // the LEDs as they were
    EXPECT_FALSE(w->LcdLines().join('|').contains("<<"));
    // A short LED line leaves the LEDs, an empty reply the frame only.
    reply = QStringList{"Text", "*"};
    ASSERT_TRUE(Shows(w, reply));
    // A one-character LED line is too short for model 2, so LD4 stays red.
    EXPECT_EQ(w->LD.at(3)->Colour, PanelColour::Red);
    // Only the line that begins every reply is dropped: an empty first display line stays.
    reply = QStringList{"", "", "Zeile 3", "*--*"};
    ASSERT_TRUE(Shows(w, reply));
    reply = QStringList();
    ASSERT_TRUE(Shows(w, {}));
    const QImage &lcd = w->PaintBox->Image;
    // An empty reply leaves the face plain, checked at every third pixel inside the frame.
    for (int y = 1; y < lcd.height() - 1; y += 3)
        for (int x = 1; x < lcd.width() - 1; x += 3)
            ASSERT_EQ(lcd.pixel(x, y), PanelColour::Lime) << x << "," << y;
    // A station refusing the poll stops it; the display says so and the keys rest.
    reply = QStringList{"ZUGRIFF"};
    // A ZUGRIFF reply ends polling and shows the same refusal as missing rights.
    ASSERT_TRUE(Polled(w, [&] { return !w->Polling(); }));
    EXPECT_EQ(w->LcdLines(), QStringList({CaptionText(125), CaptionText(128), QString(16, ' ')}));
    EXPECT_FALSE(w->KeysEnabled());
}

TEST_F(PanelWindowTest, ModelElevenNeedsEighteenCharactersForItsCells)
{
    Model("VYB-T");
    TDispForm *w = OpenPanel();
    // Model 11's single line is its LED line, which sets both its LEDs and its cells.
    ASSERT_TRUE(Shows(w, {"*--*--*-*---*-----"}));
    EXPECT_EQ(w->LayoutModel(), 11);
    EXPECT_EQ(w->minimumSize(), QSize(300, 300));
    EXPECT_EQ(w->LcdFont().styleHint(), QFont::SansSerif);
    EXPECT_EQ(w->LD.at(0)->Colour, PanelColour::Lime);
    EXPECT_EQ(w->LD.at(3)->Colour, PanelColour::Red);
    const QImage cells = w->PaintBox->Image;
    server.model.attached().panelLeds = QString(16, '-');   // too short: kept, nothing read past it
    ASSERT_TRUE(Shows(w, {QString(16, '-')}));
    EXPECT_EQ(w->LD.at(0)->Colour, PanelColour::Lime);
    // A 16-character line is too short for the cells, so only the frame is drawn and the image
    // differs from before.
    EXPECT_NE(w->PaintBox->Image, cells);   // the frame only
}

TEST_F(PanelWindowTest, ATimeoutShowsTimeoutAndTheTime)
{
    TDispForm *w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*"}));
    // The simulator leaves dd# polls unanswered, so each poll times out.
    server.silent["dd#"] = 100;
    // After the timeouts the display shows TIMEOUT, then the time of day, then a blank LED line.
    ASSERT_TRUE(AfterTimeouts([w] { return w->LcdLines().value(0) == "TIMEOUT"; }));
    EXPECT_EQ(w->LcdLines().size(), 3);
    EXPECT_TRUE(QTime::fromString(w->LcdLines().at(1)).isValid());
    EXPECT_EQ(w->LcdLines().at(2), QString(16, ' '));
    EXPECT_TRUE(answers.seen.isEmpty());   // shown on the display only
}

TEST_F(PanelWindowTest, ThePopupsStationComboChoosesTheStationAndTheDesktopKeepsIt)
{
    TDispForm *w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*"}));
    EXPECT_EQ(w->Kind(), wkPanel);
    // The station choice is the first item of the panel's popup menu, and it toggles the combo.
    ASSERT_EQ(w->PopupDisp->actions().first(), w->MenWahl);
    EXPECT_EQ(w->MenWahl->text(), CaptionText(403));
    w->MenWahl->trigger();
    ASSERT_TRUE(w->ComboBox->isVisibleTo(w));
    EXPECT_TRUE(w->MenWahl->isChecked());
    // The combo is placed from layout 1's table and lists every simulated station.
    EXPECT_EQ(w->ComboBox->geometry(), PanelPlace(PanelControlTable(1).at(PanelRow::ComboBox), w->DispPage->size()));
    EXPECT_EQ(w->ComboBox->count(), int(server.model.stations().size()));
    // Above the LED it covers, also once the page is laid out again.
    w->ApplyPanelLayout(2, 2);
    QWidget *top = w->DispPage->childAt(w->LD.at(6)->geometry().center());
    EXPECT_TRUE(top == w->ComboBox || w->ComboBox->isAncestorOf(top));
    w->MenWahl->trigger();   // and away again
    EXPECT_FALSE(w->ComboBox->isVisibleTo(w));
    EXPECT_FALSE(w->MenWahl->isChecked());

    // The same station again: the combo goes, nothing is sent.
    w->MenWahl->trigger();
    // Picking the current station hides the combo; it sends no new identification and leaves the
    // caption as it was.
    const int sent = int(server.requests.filter("whoami").size());
    const QString caption = w->windowTitle();
    emit w->ComboBox->activated(w->ComboBox->currentIndex());
    EXPECT_FALSE(w->ComboBox->isVisibleTo(w));
    EXPECT_FALSE(w->MenWahl->isChecked());
    EXPECT_EQ(w->windowTitle(), caption);

    // Another station: the caption is its line until it is identified; then its panel.
    w->MenWahl->trigger();
    w->ComboBox->setCurrentIndex(2);   // C2: model 10
    const QString line = w->ComboBox->currentText();
    emit w->ComboBox->activated(2);
    // Until the new station is identified, its combo line serves as the caption.
    EXPECT_EQ(w->windowTitle(), line);
    EXPECT_FALSE(w->ComboBox->isVisibleTo(w));
    EXPECT_FALSE(w->MenWahl->isChecked());
    ASSERT_TRUE(Shows(w, {"LAGER", "Taste &", "*-*-------"}));
    // Exactly one new identification is sent; after it, model 10's LED-text request and polls go
    // to C2.
    EXPECT_EQ(int(server.requests.filter("whoami").size()), sent + 1);
    EXPECT_EQ(w->LayoutModel(), 10);
    EXPECT_TRUE(w->windowTitle().endsWith("  [ZOL-T  VLAGER]"));
    EXPECT_TRUE(server.requests.contains("C2: RGLEDFU## **"));
    EXPECT_TRUE(server.requests.contains("C2: dd#"));
    // Saving the state writes the chosen station under the window's section, and it reads back
    // through TextToStation.
    w->SaveState(1);
    EXPECT_EQ(TextToStation(form->Settings()->ReadString("Panel1", "STATION", "")), 23);
}

TEST_F(PanelWindowTest, AMessageInThePreparationBecomesTheCaption)
{
    // The identification answer is a message, so it becomes the caption and no poll follows.
    server.model.addCommand("whoami", [](StationModel &, SimStation &, const QString &) {
        return QStringList{"<<NOT LOGGED IN>>"};
    });
    TDispForm *w = Open<TDispForm>(wkPanel);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([w] { return w->windowTitle() == "<<NOT LOGGED IN>>"; }));
    EXPECT_TRUE(answers.seen.isEmpty());
    EXPECT_TRUE(server.requests.filter("dd#").isEmpty());
}

TEST_F(PanelWindowTest, TheTerminalStripShowsOnTheModelsThatHaveIt)
{
    Model("R7221");   // layout 0
    TDispForm *w = OpenPanel();
    ASSERT_TRUE(Shows(w, {"ZENTRALE", "Taste &", "*--*--*-"}));
    ASSERT_TRUE(w->ImageKlemme->isVisibleTo(w));
    EXPECT_EQ(w->ImageKlemme->geometry(),
              PanelPlace(PanelControlTable(0).at(PanelRow::ImageKlemme), w->DispPage->size()));
    // The panel as drawn: the strip's screw heads stand in the picture's place.
    const QImage page = w->DispPage->grab().toImage();
    const QRect strip = w->ImageKlemme->geometry();
    const double sx = double(strip.width()) / (PanelTerminalCount * PanelTerminalPitch);
    const double sy = strip.height() / double(DrawPanelTerminals().height());
    // Two colours count as near when their channel differences sum to less than 60, which allows
    // for scaling blur.
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 60;
    };
    int silver = 0;
    for (int i = 0; i < PanelTerminalCount; ++i) {
        const QPoint head(strip.left() + qRound((i * PanelTerminalPitch + 5) * sx),
                          strip.top() + qRound(PanelTerminalScrewY * sy));
        // The grabbed image can be at a device pixel ratio, so each point is scaled into image
        // pixels.
        silver += near(page.pixel(head * page.devicePixelRatio()), PanelColour::Silver);
    }
    // Up to two heads may miss after scaling.
    EXPECT_GE(silver, PanelTerminalCount - 2);
    w->close();
    ProcessEventsFor(20);

    Model("R7222");   // layout 1: no strip
    w = OpenPanel();
    // Model 2 uses layout 1, and that layout has no terminal strip.
    ASSERT_TRUE(Polled(w, [w] { return w->LayoutModel() == 2; }));
    EXPECT_FALSE(w->ImageKlemme->isVisibleTo(w));
}

} // namespace
