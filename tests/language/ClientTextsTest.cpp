// The client's texts on offscreen widgets: bases, setters, status helpers and the language switch.

#include "ClientTexts.h"
#include "IniFile.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Every test runs under the German text bases. The teardown puts back the bases, the program
// language, the print font size and the screen cursor, because each of these keeps its value from
// one test to the next.
class ClientTexts : public ::testing::Test
{
protected:
    void SetUp() override { ApplyTextBases(laGer); }
    void TearDown() override
    {
        ApplyTextBases(laGer);
        SetProgramLanguage(laGer);
        FontSizeChanged("10");
        SetScreenCursor(Qt::ArrowCursor);
    }
};

// A control's hint is expected twice, as tool tip and as status tip, so every setter checked with
// this must write both.
void ExpectHint(const QWidget &control, const QString &hint)
{
    EXPECT_EQ(control.toolTip(), hint);
    EXPECT_EQ(control.statusTip(), hint);
}

// Caption bases step by 3000 per language, and each hint base lies 20000 above its caption base,
// so Italian reads captions from 36000 and hints from 56000. Portuguese shares the English help
// file.
TEST_F(ClientTexts, BasesAndHelpFilesFollowTheLanguage)
{
    struct Case { TLanguage language; uint16_t captionBase; const char *helpFile; };
    const Case cases[] = {{laGer, 30000, "OXAwinGER.hlp"},
                          {laEng, 33000, "OXAwinGB.hlp"},
                          {laIta, 36000, "OXAwinITA.hlp"},
                          {laPor, 39000, "OXAwinGB.hlp"}};
    // Before the loop calls ApplyTextBases, the bases come from the fixture's SetUp.
    EXPECT_EQ(CaptionBase(), 30000);
    EXPECT_EQ(HintBase(), 50000);
    for (const Case &c : cases) {
        ApplyTextBases(c.language);
        EXPECT_EQ(CaptionBase(), c.captionBase);
        EXPECT_EQ(HintBase(), c.captionBase + 20000);
        EXPECT_EQ(HelpFileName(c.language), c.helpFile);
    }
}

// Setting values 2 and 3 name Italian and Portuguese. The values 4 and -1 lie outside the known
// ones and give German rather than failing.
TEST_F(ClientTexts, SettingValuesOutsideTheLanguagesGiveGerman)
{
    EXPECT_EQ(LanguageFromSetting(2), laIta);
    EXPECT_EQ(LanguageFromSetting(3), laPor);
    EXPECT_EQ(LanguageFromSetting(4), laGer);
    EXPECT_EQ(LanguageFromSetting(-1), laGer);
}

// LoadText takes an absolute number, so 50092 is German hint 92; number 30091 has no text and
// gives the empty string. CaptionText and HintText add the current bases, so under Italian
// CaptionText(1) reads 36001 and HintText(708) reads 56708. The ö and ê in the expected strings
// show that the library's bytes arrive decoded.
TEST_F(ClientTexts, TextsAreDecodedFromTheLibrary)
{
    EXPECT_EQ(LoadText(50092), QString::fromUtf8("Schriftgröße für den Druck"));
    EXPECT_EQ(LoadText(30091), "");
    ApplyTextBases(laIta);
    EXPECT_EQ(CaptionText(1), "&Programma");
    EXPECT_EQ(HintText(708), "%d cifre decimali");
    ApplyTextBases(laPor);
    EXPECT_EQ(CaptionText(82), QString::fromUtf8("&Inglês"));
}

// Each conversion takes the next argument as it stands, whatever its flags, width or length
// modifier, so "%5.2f" with "1,50" gives "1,50". "%%" gives one percent sign, and a conversion
// without an argument gives nothing. A percent sign followed by a blank or by the end of the text
// stays as it is, and surplus arguments are dropped.
TEST_F(ClientTexts, FormatTextFillsConversionsInOrder)
{
    struct Case { const char *format; QStringList args; const char *expected; };
    const Case cases[] = {
        {"%d Nachkommastellen", {"3"}, "3 Nachkommastellen"},
        {"Anmeldung f\xC3\xBCr %s:%d", {"plant", "1700"}, "Anmeldung f\xC3\xBCr plant:1700"},
        {"%5.2f kW, %ld", {"1,50", "7"}, "1,50 kW, 7"},
        {"100%% %s", {"x"}, "100% x"},
        {"%s and %s", {"a"}, "a and "},
        {"50% mehr", {"x"}, "50% mehr"},
        {"ends in %", {}, "ends in %"},
        {"no conversion", {"x"}, "no conversion"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

// LangControl with 1 takes caption 30001 and hint 50001 from the German bases. LangLabelHint
// writes the hint and empties the label's text. A group box takes the caption as its title; check
// and radio buttons take it as their text.
TEST_F(ClientTexts, ControlSettersSetCaptionAndHint)
{
    QLabel label("old");
    LangControl(&label, 1);
    EXPECT_EQ(label.text(), "&Programm");
    ExpectHint(label, "Programmeinstellungen, Oberfläche und Verbindung");

    LangLabelHint(&label, 2711);
    EXPECT_EQ(label.text(), "");
    ExpectHint(label, "Name des Benutzers");

    QGroupBox box;
    LangGroupBox(&box, 2735);
    EXPECT_EQ(box.title(), "Verbindungsart");
    ExpectHint(box, "Art der Gegenstelle");

    QCheckBox check;
    LangCheckBox(&check, 2714);
    EXPECT_EQ(check.text(), "Eingaben &speichern");

    QRadioButton radio;
    LangRadioButton(&radio, 2737);
    EXPECT_EQ(radio.text(), "LAN-Server &starten");
    ExpectHint(radio, "Startet vor dem Verbinden den LAN-Server auf diesem PC");
}

// The last argument sets the enabled state either way: the push button ends disabled and the speed
// button is enabled again. LangSpeedButton leaves the button's own text "keep" in place and sets
// only the hint.
TEST_F(ClientTexts, ButtonsTakeTheirEnabledState)
{
    QPushButton ok;
    LangButton(&ok, 2700, false);
    EXPECT_EQ(ok.text(), "&OK");
    ExpectHint(ok, "Übernimmt die Eingaben");
    EXPECT_FALSE(ok.isEnabled());

    QToolButton speed;
    speed.setText("keep");
    speed.setEnabled(false);
    LangSpeedButton(&speed, 69, true);
    EXPECT_EQ(speed.text(), "keep");
    ExpectHint(speed, "Hilfemodus: ein Klick auf ein Feld zeigt den Hilfetext der Station");
    EXPECT_TRUE(speed.isEnabled());
}

// With both flags false, the action keeps its own text "design" and ends disabled, yet it still
// takes hint 8 and the icon. With both flags true, it takes caption 2725 "&Neu" and is enabled.
TEST_F(ClientTexts, ToolButtonsShowTheirCaptionOnlyWhenAsked)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::blue);
    const QIcon image(pixmap);

    QAction plain("design");
    LangToolButton(&plain, 8, image, false, false);
    EXPECT_EQ(plain.text(), "design");
    EXPECT_EQ(plain.toolTip(), "Öffnet ein neues Terminalfenster");
    EXPECT_FALSE(plain.isEnabled());
    EXPECT_FALSE(plain.icon().isNull());

    QAction captioned("design");
    LangToolButton(&captioned, 2725, QIcon(), true, true);
    EXPECT_EQ(captioned.text(), "&Neu");
    EXPECT_TRUE(captioned.isEnabled());
}

// The item takes caption and status tip from 66 and stores help context 910 under
// HelpContextProperty, where it can be read back later; it ends disabled.
TEST_F(ClientTexts, MenuItemsKeepTheirHelpContext)
{
    QAction item("design");
    LangMenuItem(&item, false, QIcon(), 66, 910);
    EXPECT_EQ(item.text(), "&Inhalt");
    EXPECT_EQ(item.statusTip(), "Inhaltsverzeichnis der Hilfe");
    EXPECT_EQ(item.property(HelpContextProperty).toInt(), 910);
    EXPECT_FALSE(item.isEnabled());
}

// The group's title comes from 2735 and its buttons from the numbers after it, 2736 to 2738 for
// three items; 2737 matches the single radio button above. Calling it a second time replaces the
// buttons instead of adding three more.
TEST_F(ClientTexts, RadioGroupGetsItsItemsAndSelectsTheFirst)
{
    QGroupBox group;
    LangRadioGroup(&group, 2735, 3);
    LangRadioGroup(&group, 2735, 3);   // again, as after a language change
    QList<QRadioButton *> items = RadioGroupItems(&group);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(group.title(), "Verbindungsart");
    EXPECT_EQ(items.at(0)->text(), "&direkt");
    EXPECT_EQ(items.at(1)->text(), "LAN-Server &starten");
    EXPECT_EQ(items.at(2)->text(), "einige &COM-Server sowie R7225");
    EXPECT_TRUE(items.at(0)->isChecked());

    // With the third button checked, rebuilding the group with two items drops a button and checks
    // the first one again.
    items.at(2)->setChecked(true);
    LangRadioGroup(&group, 2735, 2);
    items = RadioGroupItems(&group);
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items.at(0)->isChecked());
}

// The three tabs take captions 2710, 2711 and 2712 in order. The given page becomes current, and
// the tab widget takes hint 2710.
TEST_F(ClientTexts, PagesTakeConsecutiveNumbers)
{
    QTabWidget pages;
    QWidget page1, page2, page3;
    pages.addTab(&page1, "a");
    pages.addTab(&page2, "b");
    pages.addTab(&page3, "c");
    LangPageControl(&pages, &page2, 2710, 3);
    EXPECT_EQ(pages.tabText(0), "Anmeldung");
    EXPECT_EQ(pages.tabText(1), "&Benutzer:");
    EXPECT_EQ(pages.tabText(2), "&Passwort:");
    EXPECT_EQ(pages.currentWidget(), &page2);
    ExpectHint(pages, "Anmeldung am Server");
}

// LangLabelEdit gives the label caption 2711 and makes the edit its buddy, so the label's shortcut
// focuses the edit. It also stores tag 7, puts hint 2711 on the edit and leaves the edit empty in
// place of "old". LangLabelGrid does the same for any widget, and LangLabelCombo accepts a null
// label and still sets the combo's hint.
TEST_F(ClientTexts, LabelsFocusTheirControlAndKeepTheTag)
{
    QLabel label;
    QLineEdit edit("old");
    LangLabelEdit(&label, &edit, "", 2711, 7);
    EXPECT_EQ(label.text(), "&Benutzer:");
    EXPECT_EQ(label.buddy(), &edit);
    EXPECT_EQ(label.property(TagProperty).toInt(), 7);
    ExpectHint(edit, "Name des Benutzers");
    EXPECT_EQ(edit.text(), "");

    QLabel gridLabel;
    QWidget grid;
    LangLabelGrid(&gridLabel, &grid, 2721, 4);
    EXPECT_EQ(gridLabel.buddy(), &grid);
    EXPECT_EQ(gridLabel.property(TagProperty).toInt(), 4);
    ExpectHint(grid, "Einträge der Hostliste");

    QComboBox combo;
    LangLabelCombo(nullptr, &combo, 2721, 0);
    ExpectHint(combo, "Einträge der Hostliste");
}

TEST_F(ClientTexts, UpDownValuesStayWithinSixteenBits)
{
    QLabel label;
    QSpinBox upDown;
    // The range -40000..40000 and the value 40000 are clamped to the 16-bit range -32768..32767,
    // so the value ends at 32767.
    LangLabelUpDown(&label, &upDown, 2734, 3, 40000, -40000, 40000);
    EXPECT_EQ(label.text(), "&Port:");
    EXPECT_EQ(label.buddy(), &upDown);
    EXPECT_EQ(upDown.minimum(), -32768);
    EXPECT_EQ(upDown.maximum(), 32767);
    EXPECT_EQ(upDown.value(), 32767);
    ExpectHint(upDown, "TCP-Port des Servers (1..65535)");

    upDown.setValue(2);
    // LangDecimalsHint fills hint 708, "%d Nachkommastellen", with the spin box's current value,
    // here 2.
    LangDecimalsHint(&upDown);
    EXPECT_EQ(upDown.toolTip(), "2 Nachkommastellen");
}

// The form takes title 2720. The station label loses its old text, gets a hint and the combo as
// its buddy, and the combo's edit text is emptied.
TEST_F(ClientTexts, FormCaptionEmptiesTheStationControls)
{
    QWidget form;
    QLabel label("R7222 NAME0001");
    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText("A1");
    LangFormCaption(&form, &label, &combo, 2720);
    EXPECT_EQ(form.windowTitle(), "Hostliste");
    EXPECT_EQ(label.text(), "");
    EXPECT_EQ(label.toolTip(), "Modell und Name der Station");
    EXPECT_EQ(label.buddy(), &combo);
    EXPECT_EQ(combo.currentText(), "");
    EXPECT_EQ(combo.toolTip(), "Station auswählen");
}

// The filter text has a blank after each "|", and the name filters do not keep these blanks. The
// first filter is selected, and its pattern gives the default suffix TXT.
TEST_F(ClientTexts, FileDialogsTakeTitleNameAndFilterWithoutBlanks)
{
    QFileDialog open;
    LangOpenDialog(&open, SharedTextId::TerminalFileDialog);
    EXPECT_EQ(open.windowTitle(), "Terminaltext öffnen");
    EXPECT_EQ(open.nameFilters(), QStringList({"Terminal (*.TXT *.txt)", "Station (*.DAT *.dat)", "Alle (*)"}));
    EXPECT_EQ(open.selectedNameFilter(), "Terminal (*.TXT *.txt)");
    EXPECT_EQ(open.defaultSuffix(), "TXT");

    QFileDialog save;
    LangSaveDialog(&save, SharedTextId::TerminalFileDialog);
    EXPECT_EQ(save.windowTitle(), "Terminaltext speichern unter");
}

// A file dialog kept for its next use: names completed while typing leave no drop-down on the
// screen once the dialog is closed with Enter.
TEST_F(ClientTexts, AKeptFileDialogTakesItsCompletionAlongWhenItCloses)
{
    // The directory holds a single file, so the prefix "b" has exactly one completion.
    QTemporaryDir dir;
    QFile file(dir.filePath("big10.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFileDialog dialog;
    // Only the widget-based dialog has the line edit fileNameEdit and its completer as child
    // widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(dir.path());
    // The completion hook is installed before the dialog opens.
    CloseCompletionWithDialog(&dialog);
    dialog.open();
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->completer(), nullptr);
    QAbstractItemView *popup = edit->completer()->popup();
    edit->setFocus();
    // The completer's file model may list the directory only after some events have run.
    // Completion is therefore asked for again in 50 ms slices until the popup shows or 20 seconds
    // pass.
    const QDeadlineTimer deadline(20000);
    while (!popup->isVisible() && !deadline.hasExpired()) {
        edit->completer()->setCompletionPrefix(dir.filePath("b"));
        edit->completer()->complete();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_TRUE(popup->isVisible());
    // Accepting with a full path closes the dialog, as Enter would.
    edit->setText(dir.filePath("big10.txt"));
    static_cast<QDialog &>(dialog).accept();
    QCoreApplication::processEvents();
    ASSERT_FALSE(dialog.isVisible());
    // The popup is a top-level window of its own, and it must close together with the dialog.
    EXPECT_FALSE(popup->isVisible());
}

// Each "name|patterns" pair becomes "name (patterns)". The name is trimmed, ";" separates patterns
// and "*.*" becomes "*". A pattern with upper-case letters gains its lower-case twin, while
// "*.txt" gains none. A name with no pattern part, and the empty text, give no filter.
TEST_F(ClientTexts, FiltersBecomeQtNameFilters)
{
    struct Case { const char *filter; QStringList expected; };
    const Case cases[] = {
        {"Standard (*.TXT)|*.TXT| Text (*.DAT)|*.DAT| Alle (*.*)|*.*",
         {"Standard (*.TXT *.txt)", "Text (*.DAT *.dat)", "Alle (*)"}},
        {"Tabellen|*.CHN", {"Tabellen (*.CHN *.chn)"}},
        {"Texte|*.txt;*.DAT", {"Texte (*.txt *.DAT *.dat)"}},
        {"Halb", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameFilters(c.filter), c.expected) << c.filter;
}

// Closes the message box that the next call opens and remembers its text.
class MessageBoxCatcher
{
public:
    // The zero-delay timer fires only once an event loop runs, which is inside the modal box that
    // the next call opens. It reads that box's text and accepts the box, so the test never waits
    // for a key.
    MessageBoxCatcher()
    {
        QTimer::singleShot(0, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
    }
    // Processing events here lets a timer that found no box still fire while this object, which
    // the lambda captures, exists.
    ~MessageBoxCatcher() { QCoreApplication::processEvents(); }
    QString text;
};

// Label and panel always take the same colour. The cases give yellow with a box for "Achtung!",
// the button face colour without a box for an ordinary or empty text, and red with a box for kind
// 1.
TEST_F(ClientTexts, ShowStatusColoursAndAsks)
{
    struct Case { const char *text; int kind; QColor colour; bool box; };
    const Case cases[] = {
        {"Achtung!", 0, Qt::yellow, true},
        {"Records: 12", 0, ButtonFaceColour(), false},
        {"", 0, ButtonFaceColour(), false},
        {"Keine Antwort", 1, Qt::red, true},
    };
    for (const Case &c : cases) {
        QWidget panel;
        QLabel label;
        QString boxText;
        {
            MessageBoxCatcher catcher;
            ShowStatus(&label, &panel, c.text, c.kind);
            // Runs the catcher's timer in case ShowStatus returned without a modal loop of its
            // own.
            QCoreApplication::processEvents();
            boxText = catcher.text;
        }
        EXPECT_EQ(label.text(), c.text);
        EXPECT_EQ(label.palette().color(QPalette::Window), c.colour) << c.text;
        EXPECT_EQ(panel.palette().color(QPalette::Window), c.colour) << c.text;
        EXPECT_EQ(boxText, c.box ? QString(c.text) : QString()) << c.text;
    }
}

TEST_F(ClientTexts, AWindowClosedWhileItsErrorBoxIsOpenTakesTheBoxAlong)
{
    // A reply may close the window while its box waits for the operator.
    auto *window = new QWidget;
    window->show();
    QPointer<QWidget> watched = window;
    // The window is deleted from inside the error box's event loop.
    QTimer::singleShot(0, [window] { delete window; });
    ShowErrorBox(window, "Keine Antwort");
    QCoreApplication::processEvents();
    // The window must really be gone, and no message box may remain among the top-level widgets.
    EXPECT_TRUE(watched.isNull());
    const QWidgetList left = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(left.begin(), left.end(),
                             [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; }));
}

// Station text with tags must show literally, so the label is expected in plain-text format; a
// null panel is accepted.
TEST_F(ClientTexts, ShowStatusShowsStationTextAsPlainText)
{
    QLabel label;
    ShowStatus(&label, nullptr, "<b>A1</b>", 0);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

// Two settings in a row leave only the last cursor. One arrow setting then removes the
// application's override cursor entirely, so nothing is left to pop.
TEST_F(ClientTexts, ScreenCursorIsOneCursorNotAStack)
{
    SetScreenCursor(Qt::WaitCursor);
    SetScreenCursor(Qt::WhatsThisCursor);
    EXPECT_EQ(ScreenCursor(), Qt::WhatsThisCursor);
    SetScreenCursor(Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
}

// The separator and the combo box take no flag, so the flags go to the four actions in order. A
// shorter flag list leaves the remaining buttons as they are.
TEST_F(ClientTexts, SetToolButtonsVisitsPlainButtonsInOrder)
{
    QToolBar toolBar;
    QAction *first = toolBar.addAction("1");
    toolBar.addSeparator();
    QAction *second = toolBar.addAction("2");
    QAction *third = toolBar.addAction("3");
    toolBar.addWidget(new QComboBox);
    QAction *beyond = toolBar.addAction("4");
    const QAction *buttons[] = {first, second, third, beyond};
    first->setEnabled(false);
    beyond->setEnabled(false);
    QProgressBar gauge;

    struct Case { std::vector<uint8_t> flags; uint8_t mask; Qt::CursorShape cursor; std::array<bool, 4> enabled; };
    const Case cases[] = {
        // The fourth button has no flag and keeps its state.
        {{1, 1, 0}, 0, Qt::WaitCursor, {true, false, false, false}},
        {{0, 1, 1, 1}, 1, Qt::ArrowCursor, {false, true, true, true}},
    };
    for (const Case &c : cases) {
        // Each case starts the gauge at 50 to show that SetToolButtons resets it to 0. The gauge
        // is hidden exactly when the cursor is the arrow.
        gauge.setValue(50);
        SetToolButtons(&toolBar, c.flags, &gauge, c.cursor, c.mask);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(buttons[i]->isEnabled(), c.enabled.at(i)) << "button " << i;
        EXPECT_EQ(gauge.isHidden(), c.cursor == Qt::ArrowCursor);
        EXPECT_EQ(gauge.value(), 0);
        EXPECT_EQ(ScreenCursor(), c.cursor);
    }
}

TEST_F(ClientTexts, FontSizeKeepsItsChoiceAcrossLanguageChanges)
{
    QComboBox fontSize;
    // Every change of the combo's text reaches FontSizeChanged, which sets PrintFontSize.
    QObject::connect(&fontSize, &QComboBox::currentTextChanged, &FontSizeChanged);
    ApplyFontSizeTexts(&fontSize);
    EXPECT_EQ(fontSize.count(), 5);
    EXPECT_EQ(fontSize.currentText(), "10");
    EXPECT_EQ(fontSize.toolTip(), "Schriftgröße für den Druck");

    fontSize.setCurrentText("12");
    EXPECT_EQ(PrintFontSize(), 12);
    // After the English bases are applied, applying the texts twice still keeps "12" and the print
    // size. Only the tool tip changes, to English hint 53092.
    ApplyTextBases(laEng);
    ApplyFontSizeTexts(&fontSize);
    ApplyFontSizeTexts(&fontSize);
    EXPECT_EQ(fontSize.currentText(), "12");
    EXPECT_EQ(PrintFontSize(), 12);
    EXPECT_EQ(fontSize.toolTip(), "Font size for printing");
}

// The shown text is trimmed before it is read. Text that is not a positive number gives size 10.
TEST_F(ClientTexts, FontSizeWithoutANumberFallsBackToTen)
{
    struct Case { const char *shown; int size; };
    const Case cases[] = {{" 9 ", 9}, {"abc", 10}, {"", 10}, {"0", 10}, {"-3", 10}, {"11", 11}};
    for (const Case &c : cases) {
        FontSizeChanged(c.shown);
        EXPECT_EQ(PrintFontSize(), c.size) << c.shown;
    }
}

// While an MDI child is open, the switch is refused: the language stays German and nothing is
// written to the file. With the child gone, the switch succeeds and stores Italian as 2, the value
// LanguageFromSetting reads back as Italian.
TEST_F(ClientTexts, LanguageSwitchIsRefusedWhileAChildIsOpen)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath("OXAwin.INI");
    IniFile settings(fileName);
    QMdiArea area;
    QWidget *child = area.addSubWindow(new QWidget);

    EXPECT_FALSE(SwitchLanguage(laIta, area, settings));
    EXPECT_EQ(ProgramLanguage(), laGer);
    EXPECT_FALSE(IniFile(fileName).ValueExists("PROGRAMM", "LANGUAGE"));

    delete child;
    EXPECT_TRUE(SwitchLanguage(laIta, area, settings));
    EXPECT_EQ(ProgramLanguage(), laIta);
    EXPECT_EQ(IniFile(fileName).ReadInteger("PROGRAMM", "LANGUAGE", -1), 2);
}

TEST_F(ClientTexts, LanguageSwitchThatCannotBeSavedChangesNothing)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath("OXAwin.INI");
    IniFile settings(fileName);
    QMdiArea area;
    // A directory under the file's name makes writing the settings fail. SwitchLanguage then
    // throws, and the language stays German.
    ASSERT_TRUE(QDir(folder.path()).mkdir("OXAwin.INI"));   // no file can take its place

    EXPECT_THROW(SwitchLanguage(laEng, area, settings), std::runtime_error);
    EXPECT_EQ(ProgramLanguage(), laGer);
}

// Context 10 maps its known items to popup numbers and item 1038 to the named topic "dlg_open".
// Its unknown item 5 goes to platform help with context 10. Contexts 88 and 99 resolve to topic
// 210 whatever the item, and 540 to platform help with 540.
TEST_F(ClientTexts, HelpRequestsOfTheFileDialogsAndTheTerminal)
{
    struct Case { int context; int item; HelpRequest::Kind kind; int number; const char *name; };
    const Case cases[] = {
        {10, 1, HelpRequest::Popup, 1205, ""},      {10, 2, HelpRequest::Popup, 1210, ""},
        {10, 1038, HelpRequest::Topic, 0, "dlg_open"}, {10, 1040, HelpRequest::Popup, 1220, ""},
        {10, 1120, HelpRequest::Popup, 1225, ""},   {10, 1121, HelpRequest::Popup, 1230, ""},
        {10, 1152, HelpRequest::Popup, 1245, ""},   {10, 5, HelpRequest::Platform, 10, ""},
        {88, 0, HelpRequest::Topic, 210, ""},       {99, 1, HelpRequest::Topic, 210, ""},
        {540, 1, HelpRequest::Platform, 540, ""},
    };
    for (const Case &c : cases) {
        const HelpRequest request = ResolveHelp(c.context, c.item);
        EXPECT_EQ(request.kind, c.kind) << c.context << "/" << c.item;
        EXPECT_EQ(request.context, c.number) << c.context << "/" << c.item;
        EXPECT_EQ(request.topicName, c.name) << c.context << "/" << c.item;
    }
}

} // namespace
