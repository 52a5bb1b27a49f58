// Every text a window takes from the language library is there in all four languages: the
// captions and hints of the terminal's menus, the help-text window, the About box, the two
// dialogs of the station windows and the messages these windows format.

#include "AbfrCopy.h"
#include "AbfrKonfi.h"
#include "AboutBox.h"
#include "AllgHilfe.h"
#include "ClientTexts.h"
#include "Terminal.h"
#include "WindowsTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>

namespace {

class WindowTexts : public MainFormTest
{
protected:
    void TearDown() override
    {
        ApplyTextBases(laGer);
        MainFormTest::TearDown();
    }
};

TEST_F(WindowTexts, EveryNumberTheWindowsUseHasItsTextInAllFourLanguages)
{
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        SCOPED_TRACE(testing::Message() << "language " << int(language));
        ApplyTextBases(language);

        TTermForm terminal(*main);
        EXPECT_FALSE(terminal.windowTitle().isEmpty());
        EXPECT_FALSE(terminal.Memo1->toolTip().isEmpty());
        ExpectItemTexts("terminal", {terminal.File1->menuAction(), terminal.Edit1->menuAction()});
        ExpectItemTexts("terminal", terminal.File1->actions() + terminal.Edit1->actions());

        TAbfrHelp help(main.get());
        EXPECT_FALSE(help.windowTitle().isEmpty());
        EXPECT_FALSE(help.Memo1->toolTip().isEmpty());

        TAbfrDlgKonfi konfi;
        konfi.Setup(1, 3);
        konfi.FormActivate();
        EXPECT_TRUE(konfi.Label1->text().contains("3"));
        EXPECT_FALSE(konfi.Label2->text().isEmpty());
        ExpectItemTexts("unsent changes", konfi.findChild<QToolBar *>()->actions());
        TAbfrDlgCopy copy;
        ExpectItemTexts("row copy", copy.findChild<QToolBar *>()->actions());

        TAbfrDlgAbout about(*main);
        about.FormActivate();
        EXPECT_FALSE(about.Label2->text().isEmpty());
        EXPECT_TRUE(about.Label3->text().contains("R72xx"));

        // The messages they format.
        for (const int n : {SharedTextId::TimeoutStatus, SharedTextId::FileReadOnly, 904,
                            SharedTextId::TerminalFileDialog + 1, SharedTextId::TerminalFileDialog + 2,
                            SharedTextId::TerminalFileDialog + 3})
            EXPECT_FALSE(CaptionText(n).isEmpty()) << "text " << n;
    }
}

} // namespace
