/*
 * Tests SvrUnit's text layer: per-language number bases, menu texts matched by component name,
 * saving a language switch to the INI file, converting file filters, relabelling controls, and
 * finding help contexts and help files. The language is global, so every test is put back to
 * German in TearDown. MenuWindow supplies menu items named like the main window's components, and
 * UrlCatcher takes the help URLs.
 */
#include "CodePage.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "StrLaden.h"
#include "SvrUnit.h"
#include "UrlCatcher.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace SvrUnit;

namespace {

QString Library(int id)
{
    return AnsiToUnicode(QByteArray::fromStdString(StrLadenText(id)));
}

struct Texts : ::testing::Test
{
    void TearDown() override { SetLanguage(laGer); }
};

// A window with some of the main window's menu items, named as its components.
struct MenuWindow
{
    // ApplyMenuTexts finds items by their object names, set in the constructor; the "x" texts are
    // overwritten.
    QMainWindow window;
    QMenu *daten = window.menuBar()->addMenu("x");
    QAction *konfigurieren = daten->addAction("x");
    QAction *deutsch = daten->addAction("x");
    MenuWindow()
    {
        daten->setObjectName("DatenUebertragung");
        konfigurieren->setObjectName("Konfigurieren");
        deutsch->setObjectName("Deutsch1");
    }
};

} // namespace

TEST_F(Texts, BasesFollowTheLanguageAndStartGerman)
{
    // Defaults are German, captions at 30000 and hints at 50000. Each language adds 3000, and
    // hints sit 20000 above captions.
    EXPECT_EQ(CaptionBase(), 30000);
    EXPECT_EQ(HintBase(), 50000);
    const int bases[] = {30000, 33000, 36000, 39000};
    for (int language = 0; language < 4; ++language) {
        SetLanguage(LanguageFromSetting(language));
        EXPECT_EQ(CaptionBase(), bases[language]);
        EXPECT_EQ(HintBase(), bases[language] + 20000);
    }
    // An out-of-range setting such as 7 falls back to German.
    SetLanguage(LanguageFromSetting(7));
    EXPECT_EQ(CaptionBase(), 30000);
}

TEST_F(Texts, MenuItemsTakeCaptionAndHintOfTheirNumber)
{
    MenuWindow w;
    SetLanguage(laEng);
    // Konfigurieren takes number 31: caption 33031 (English base 33000 + 31), hint 53031, help
    // context 410. Deutsch1 gets no help context.
    ApplyMenuTexts(&w.window);
    EXPECT_EQ(w.konfigurieren->text(), "&Configure");
    EXPECT_EQ(w.konfigurieren->text(), Library(33031));
    EXPECT_EQ(w.konfigurieren->statusTip(), Library(53031));
    EXPECT_EQ(w.konfigurieren->toolTip(), Library(53031));
    EXPECT_EQ(w.konfigurieren->property(HelpContextProperty).toInt(), 410);
    EXPECT_EQ(w.daten->title(), Library(33030));
    EXPECT_FALSE(w.deutsch->property(HelpContextProperty).isValid());
}

TEST_F(Texts, EveryMenuItemHasATextInEveryLanguage)
{
    for (int language = 0; language < 4; ++language) {
        SetLanguage(LanguageFromSetting(language));
        for (const MenuText &entry : ServerMenuTexts) {
            EXPECT_FALSE(CaptionText(entry.n).isEmpty()) << entry.component << " " << language;
            EXPECT_FALSE(HintText(entry.n).isEmpty()) << entry.component << " " << language;
        }
    }
    SetLanguage(laGer);
    EXPECT_EQ(CaptionText(32), "Ein&stellung speichern");
    // The trailing space belongs to the stored text and is kept.
    EXPECT_EQ(CaptionText(12), "A&usschneiden ");
}

TEST_F(Texts, SwitchingWritesTheLanguageAtOnceAndPicksItsHelpFile)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("DULANIP.INI"));
    ini.WriteInteger("PROGRAMM", "LANGUAGE", 0);
    MenuWindow w;
    // A fresh IniFile reads LANGUAGE as 2, so the switch was written to disk at once.
    EXPECT_TRUE(SwitchLanguage(laIta, ini));
    ApplyMenuTexts(&w.window);
    EXPECT_EQ(IniFile(dir.filePath("DULANIP.INI")).ReadInteger("PROGRAMM", "LANGUAGE", -1), 2);
    EXPECT_EQ(ProgramLanguage(), laIta);
    EXPECT_EQ(w.konfigurieren->text(), Library(36031));
    EXPECT_EQ(HelpFileName(ProgramLanguage()), "DULANIPITA.HLP");
    EXPECT_EQ(HelpFileName(laGer), "DULANIPGER.HLP");
    EXPECT_EQ(HelpFileName(laEng), "DULANIPGB.HLP");
    EXPECT_EQ(HelpFileName(laPor), "DULANIPPOR.HLP");
}

TEST_F(Texts, FileFiltersBecomeQtFiltersThatIgnoreCase)
{
    // Filter text alternates names and patterns separated by '|'. Each uppercase pattern gains a
    // lowercase twin, while "*" and patterns already lowercase stay single.
    EXPECT_EQ(NameFilters(CaptionText(202)).join(";;"), "Standard (*.TXT *.txt);;Text (*.DAT *.dat);;Alle (*)");
    SetLanguage(laPor);
    EXPECT_EQ(NameFilters(CaptionText(202)).join(";;"), "Padrão (*.TXT *.txt);;Texto (*.DAT *.dat);;Todos (*)");
    // A final name with no pattern, "Rest", is dropped.
    EXPECT_EQ(NameFilters("Beide|*.CHN;*.dat|Rest").join(";;"), "Beide (*.CHN *.chn *.dat)");
    EXPECT_EQ(NameFilters("").join(";;"), "");
}

TEST_F(Texts, RelabellingAnUpDownKeepsItsValue)
{
    QLabel label;
    QSpinBox edit;
    // Arguments are maximum 256, minimum 1 and text number 132. A second call after switching
    // language relabels but keeps value 7.
    LabelEditUpDownTexts(&label, &edit, 256, 1, 132);
    edit.setValue(7);
    SetLanguage(laEng);
    LabelEditUpDownTexts(&label, &edit, 256, 1, 132);
    EXPECT_EQ(edit.value(), 7);
    EXPECT_EQ(edit.minimum(), 1);
    EXPECT_EQ(edit.maximum(), 256);
    EXPECT_EQ(label.text(), Library(33132));
    EXPECT_EQ(label.buddy(), &edit);
    EXPECT_EQ(edit.toolTip(), Library(53132));
}

TEST_F(Texts, RadioGroupItemsFollowTheGroupNumber)
{
    QGroupBox group;
    auto *pulse = new QRadioButton(&group);
    auto *tone = new QRadioButton(&group);
    RadioGroupTexts(&group, 143, 2);
    EXPECT_EQ(group.title(), "Typ");
    EXPECT_EQ(pulse->text(), "P&uls");
    EXPECT_EQ(tone->text(), "T&on");
}

TEST_F(Texts, HelpContextOfAControlOrAnOpenMenu)
{
    QWidget page;
    page.setProperty(HelpContextProperty, 420);
    auto *inner = new QWidget(&page);
    // A control without its own help context takes its parent's; null gives 0.
    EXPECT_EQ(HelpContextOf(inner), 420);
    EXPECT_EQ(HelpContextOf(nullptr), 0);

    MenuWindow w;
    ApplyMenuTexts(&w.window);
    // An open menu reports the help context of its active item, 410.
    w.daten->setActiveAction(w.konfigurieren);
    EXPECT_EQ(HelpContextOf(w.daten), 410);
}

TEST_F(Texts, HelpOpensTheTopicOrReportsTheMissingFile)
{
    // Topic 0 adds no fragment to the URL.
    EXPECT_EQ(HelpUrl("/p/DULANIPGER.HLP", HelpTopic(400)).toString(), "file:///p/DULANIPGER.HLP#400");
    EXPECT_EQ(HelpUrl("/p/DULANIPGER.HLP", HelpTopic(0)).toString(), "file:///p/DULANIPGER.HLP");

    UrlCatcher catcher;
    QTemporaryDir dir;
    // The help file is searched in the redirected data folder, while the message names the
    // executable folder.
    ProgramFolder::setDataFolderForTests(dir.path());
    SetLanguage(laPor);
    const QString file = ProgramFolder::executableFolder() + "DULANIPPOR.HLP";
    EXPECT_EQ(ShowHelp(400), "Arquivo de ajuda não encontrado: " + file);
    EXPECT_TRUE(catcher.urls.isEmpty());

    // A lowercase file name is still found for DULANIPPOR.HLP.
    QFile help(dir.filePath("dulanippor.hlp"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    EXPECT_EQ(ShowHelp(400), QString());
    // Reset before the ASSERT, so a failure cannot leave the folder redirected.
    ProgramFolder::setDataFolderForTests(QString());
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.at(0), HelpUrl(help.fileName(), HelpTopic(400)));
}
