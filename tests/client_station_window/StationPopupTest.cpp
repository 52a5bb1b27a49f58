// The station window's own controls without a station: popup menu, row copy, tool-bar states.

#include "AbfrCopy.h"
#include "AbfrKonfi.h"
#include "ClientTexts.h"
#include "TestStationForm.h"
#include "WindowsTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QToolBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The window outside the main window's area, so that the language may still change.
class StationPopupTest : public MainFormTest
{
protected:
    // Builds the form over the base fixture's main window, with four data rows under row 0: names
    // in column 1 and units in column 2, split at ';'.
    void SetUp() override
    {
        MainFormTest::SetUp();
        w = std::make_unique<TTestForm>(*main);
        w->Grid->SetRowCount(5);
        w->Grid->SetColumnValues(1, "Netz;Kessel;Pumpe;Licht", ';');
        w->Grid->SetColumnValues(2, "kWh;kWh;m3;kWh", ';');
    }
    void TearDown() override
    {
        // The form goes before the base teardown, while the main window it was built on still
        // exists.
        w.reset();
        MainFormTest::TearDown();
    }
    // Collects rows 1 to the last, leaving out row 0.
    QStringList Column(int col) const
    {
        QStringList cells;
        for (int row = 1; row < w->Grid->RowCount(); ++row)
            cells << w->Grid->GetCell(col, row);
        return cells;
    }
    std::unique_ptr<TTestForm> w;
};

TEST_F(StationPopupTest, CellCopyFillAndRestore)
{
    // The items of the window's popup, in the order the window attached them.
    const QList<QAction *> items = w->PopupMenu1->actions();
    // Column 1, row 2 holds "Kessel".
    w->Grid->SetCurrentCell(1, 2);
    items.at(GridCommands::CellCopy)->trigger();
    EXPECT_EQ(w->Commands->CopiedCell, "Kessel");
    w->Grid->SetCurrentCell(1, 4);
    items.at(GridCommands::CellPaste)->trigger();
    EXPECT_EQ(Column(1), QStringList({"Netz", "Kessel", "Pumpe", "Kessel"}));
    items.at(GridCommands::ColumnFill)->trigger();
    EXPECT_EQ(Column(1), QStringList(4, "Kessel"));
    // Rows 1, 3 and 4 now differ from what was loaded; row 2 held "Kessel" already, so it does not
    // count.
    EXPECT_EQ(w->Grid->CountChanged(), 3);
    items.at(GridCommands::Restore)->trigger();
    EXPECT_EQ(Column(1), QStringList({"Netz", "Kessel", "Pumpe", "Licht"}));
}

// The current cell is in row 3, so the dialog offers 3 as the source row and 4, the last row, as
// the upper limit.
TEST_F(StationPopupTest, RowCopyStaysWithinTheRows)
{
    w->Grid->SetCurrentCell(2, 3);
    QString shownSource, shownUpper;
    // With a delay of 0 the lambda runs inside the dialog's own event loop while Run is blocked,
    // so the dialog is the active modal widget when the lambda fills it in and confirms it.
    QTimer::singleShot(0, [&] {
        auto &dialog = *qobject_cast<TAbfrDlgCopy *>(QApplication::activeModalWidget());
        shownSource = dialog.Edit1->text();
        shownUpper = dialog.Edit3->text();
        dialog.Edit2->setText("1");
        dialog.Edit3->setText("300");   // low 8 bits 44, cut to the last row
        dialog.OKBtnClick();
    });
    w->Commands->Run(GridCommands::RowCopy);
    EXPECT_EQ(shownSource, "3");
    EXPECT_EQ(shownUpper, "4");
    // Row 3's values, "Pumpe" and "m3", now fill rows 1 to 4.
    EXPECT_EQ(Column(1), QStringList(4, "Pumpe"));
    EXPECT_EQ(Column(2), QStringList(4, "m3"));
}

TEST_F(StationPopupTest, TheDialogsAreInTheLanguageChosen)
{
    main->Menu().Languages.at(laEng)->trigger();
    QStringList shown;
    // Queues one answer for the next modal dialog; the null pointer passed in only carries the
    // dialog type, and if constexpr uses that type to choose which button text to record and which
    // button to press.
    auto answer = [&](auto expected) {
        QTimer::singleShot(0, [&shown, expected] {
            auto *dialog = qobject_cast<decltype(expected)>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if constexpr (std::is_same_v<decltype(expected), TAbfrDlgCopy *>) {
                shown << dialog->TBtn15->text();
                dialog->TBtn17->trigger();
            } else {
                shown << dialog->TBtn19->text();
                dialog->TBtn21->trigger();
            }
        });
    };
    answer(static_cast<TAbfrDlgCopy *>(nullptr));
    w->Commands->Run(GridCommands::RowCopy);
    // One changed cell, so AskUnsentChanges opens the konfi dialog; it returns false once TBtn21
    // is pressed.
    w->Grid->SetCell(1, 2, "Heizung");
    answer(static_cast<TAbfrDlgKonfi *>(nullptr));
    EXPECT_FALSE(w->AskUnsentChanges());
    EXPECT_EQ(shown, QStringList({"C&opy", "&Discard"}));
    // Switches back to German, so that later tests such as ToolbarStates find the German texts.
    main->Menu().Languages.at(laGer)->trigger();
}

TEST_F(StationPopupTest, EveryTextOfThePatternIsThereInAllFourLanguages)
{
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        SCOPED_TRACE(testing::Message() << "language " << int(language));
        ApplyTextBases(language);
        // A new form for each language, built after ApplyTextBases, so its texts come from that
        // language.
        TTestForm form(*main);
        ExpectItemTexts("station window", form.PopupMenu1->actions() + form.ToolBar2->actions());
        EXPECT_FALSE(form.ComboBox1->statusTip().isEmpty());
        EXPECT_FALSE(form.Meld->statusTip().isEmpty());
        // Takes every id from AccessRead to UnsentQuestion as one unbroken range; the ids in the
        // next loop are checked one at a time.
        for (int n = SharedTextId::AccessRead; n <= SharedTextId::UnsentQuestion; ++n)
            EXPECT_FALSE(CaptionText(n).isEmpty()) << "text " << n;
        for (const int n : {SharedTextId::NoChanges, SharedTextId::CommandsHeading, SharedTextId::TimeoutStationName,
                            SharedTextId::TimeoutStatus, SharedTextId::ReplyWithoutStep, SharedTextId::NothingToSend,
                            SharedTextId::ConfirmSendAll})
            EXPECT_FALSE(CaptionText(n).isEmpty()) << "text " << n;
    }
    // Back to German for the tests that follow.
    ApplyTextBases(laGer);
}

TEST_F(StationPopupTest, SendToListsTheStationsInReverseOrder)
{
    w->ComboBox1->addItems({"A1;R&D", "B;HALLE2", "C2;LAGER"});
    // After the second call the submenu still has exactly three entries, so each popup builds the
    // list anew rather than adding to it.
    w->PopupMenu1Popup();
    w->PopupMenu1Popup();   // built anew each time
    QStringList texts;
    QList<int> stations;
    for (QAction *a : w->SendenAn1->actions()) {
        texts << a->text();
        stations << a->data().toInt();
    }
    // The '&' in "R&D" is shown doubled, so the menu prints it as a character instead of taking it
    // as a shortcut marker.
    EXPECT_EQ(texts, QStringList({"C2;LAGER", "B;HALLE2", "A1;R&&D"}));
    // Each entry's data is the station number: 23 for C2, 11 for B, 2 for A1.
    EXPECT_EQ(stations, QList<int>({23, 11, 2}));
}

TEST_F(StationPopupTest, ToolbarStates)
{
    struct Case { TStationForm::ToolbarState state; bool load, send, close, gauge; Qt::CursorShape cursor; };
    const Case cases[] = {
        {TStationForm::ToolbarState::Busy, false, false, true, true, Qt::WaitCursor},
        {TStationForm::ToolbarState::Ready, true, false, true, false, Qt::ArrowCursor},   // no send permission
        {TStationForm::ToolbarState::NoAccess, true, false, true, false, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        w->SetToolbarState(c.state);
        EXPECT_EQ(w->TBtn13->isEnabled(), c.load);
        EXPECT_EQ(w->TBtn15->isEnabled(), c.send);
        EXPECT_EQ(w->TBtn21->isEnabled(), c.close);
        EXPECT_EQ(w->TBtn23->isEnabled(), c.close);
        // isHidden instead of isVisible, because the form is never shown.
        EXPECT_EQ(!w->Gauge1->isHidden(), c.gauge);
        EXPECT_EQ(ScreenCursor(), c.cursor);
    }
    EXPECT_EQ(w->TBtn13->text(), "&Laden");
    EXPECT_EQ(w->SendenAn1->title(), "Senden an");
}

} // namespace
