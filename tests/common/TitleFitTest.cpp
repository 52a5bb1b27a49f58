/*
 * Tests how dialogs are widened until their whole window title fits. Each test compares a dialog's
 * width with TitleBarWidth after fitting it directly, fixing it to content and title, or letting
 * an application-wide hook fit it as it is shown.
 */
#include "TitleFit.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
const QString LongTitle = QStringLiteral("Host entry of the station network in the main building, second floor");
}

TEST(TitleFit, AMessageBoxWithAShortTextIsAsWideAsItsTitle)
{
    QMessageBox box(QMessageBox::Question, LongTitle, "Delete?", QMessageBox::Yes | QMessageBox::No);
    box.show();
    const int plain = box.width();
    // The precondition comes first: without a box narrower than its title, the test would prove
    // nothing.
    ASSERT_LT(plain, TitleBarWidth(&box));   // the case: the text alone makes it narrow
    box.hide();
    FitWidthToTitle(&box);
    FitWidthToTitle(&box);   // once more, as on a second show: still one spacer
    box.show();
    EXPECT_GE(box.width(), TitleBarWidth(&box));
    // The 60-pixel upper bound fails if the repeated call widened the box twice.
    EXPECT_LT(box.width(), TitleBarWidth(&box) + 60);
}

TEST(TitleFit, FixedAndFreeDialogsAreWidened)
{
    QDialog fixed;
    fixed.setWindowTitle(LongTitle);
    fixed.setFixedSize(100, 80);
    FitWidthToTitle(&fixed);
    EXPECT_GE(fixed.width(), TitleBarWidth(&fixed));
    // Only the width changes; the fixed height of 80 stays.
    EXPECT_EQ(fixed.height(), 80);

    QDialog free;
    free.setWindowTitle(LongTitle);
    free.resize(100, 80);
    FitWidthToTitle(&free);
    EXPECT_GE(free.width(), TitleBarWidth(&free));
}

TEST(TitleFit, FixToContentAndTitleTakesTheWiderOfTheTwo)
{
    QDialog dialog;
    dialog.setWindowTitle("x");
    dialog.setFixedSize(10, 10);
    FixToContentAndTitle(&dialog);
    EXPECT_EQ(dialog.width(), std::max(dialog.sizeHint().width(), TitleBarWidth(&dialog)));
    dialog.setWindowTitle(LongTitle);
    FixToContentAndTitle(&dialog);
    // With the long title the title outweighs the content, so the width equals TitleBarWidth
    // exactly, and equal minimum and maximum keep the dialog fixed.
    EXPECT_EQ(dialog.width(), TitleBarWidth(&dialog));
    EXPECT_EQ(dialog.minimumWidth(), dialog.maximumWidth());
}

TEST(TitleFit, OnceInstalledEveryDialogIsFittedWhenShown)
{
    FitDialogsToTheirTitles(*qApp);
    QMessageBox box(QMessageBox::Warning, LongTitle, "No.", QMessageBox::Ok);
    int shownWidth = 0;
    Qt::WindowFlags shownFlags;
    // The zero timer fires inside exec's event loop after showing, records width and flags, then
    // closes the box.
    QTimer::singleShot(0, &box, [&] {
        shownWidth = box.width();
        shownFlags = box.windowFlags();
        box.accept();
    });
    box.exec();
    EXPECT_GE(shownWidth, TitleBarWidth(&box));
    // Its title bar offers close only: the window manager is told so by the customised flags.
    EXPECT_TRUE(shownFlags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(shownFlags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(shownFlags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(shownFlags.testFlag(Qt::WindowMaximizeButtonHint));
}
