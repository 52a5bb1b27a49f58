/*
 * Tests of the help window: how a station reply's lines are cut and decoded, and how each reply
 * replaces the window's text and brings a minimised window back.
 */
#include "AllgHilfe.h"

#include "CodePage.h"

#include <QMdiArea>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

TEST(HelpTextLines, DropsTheFirstLineAndDecodesOem)
{
    EXPECT_EQ(HelpTextLines({"", "Kanal## **", AnsiToUnicode("Gr\x81\xE1")}),
              (QStringList{"Kanal## **", QString::fromUtf8("Grüß")}));
    // Only the first line is dropped; an empty second line stays as an empty first entry.
    EXPECT_EQ(HelpTextLines({"", "", "x"}), (QStringList{"", "x"}));
    EXPECT_TRUE(HelpTextLines({""}).isEmpty());
    EXPECT_TRUE(HelpTextLines({}).isEmpty());
}

namespace {
void deliverReply(TAbfrHelp *window, const QStringList &lines)
{
    window->StationReply(lines, 0);
}
}

TEST(TAbfrHelp, EachReplyReplacesTheTextAndBringsTheWindowBack)
{
    QMdiArea area;
    area.resize(800, 600);
    QWidget mainWindow;
    mainWindow.resize(1000, 700);
    auto *help = new TAbfrHelp(&mainWindow);
    area.addSubWindow(help);
    area.show();
    // The expected 500 × 350 is half of the 1000 × 700 main window passed as the parent.
    EXPECT_EQ(help->size(), QSize(500, 350));
    EXPECT_EQ(help->Memo1->palette().color(QPalette::Base), QColor(255, 255, 200));

    deliverReply(help, {"", "Kanal: Name", AnsiToUnicode("Gr\x81\xE1")});
    EXPECT_EQ(help->Memo1->toPlainText(), QString::fromUtf8("Kanal: Name\nGrüß"));

    help->close();              // only minimises
    EXPECT_TRUE(help->isMinimized());
    EXPECT_EQ(area.subWindowList().size(), 1);
    deliverReply(help, {"", "<b>URat</b>"});
    EXPECT_FALSE(help->isMinimized());
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->Memo1->toPlainText(), "<b>URat</b>");   // station text stays plain text

    // An empty reply, without even the dropped first line, clears the text.
    deliverReply(help, {});
    EXPECT_EQ(help->Memo1->toPlainText(), "");
}
