/*
 * Tests the terminal's text helpers: splitting a selection into lines to send, picking out reply
 * lines, choosing the code page and backup name from a file name, and loading and saving terminal
 * files. Each file test works in its own temporary folder and checks raw bytes with writeAll and
 * readAll.
 */
#include "TerminalText.h"

#include "CodePage.h"
#include "FullDisk.h"
#include "TextFile.h"
#include "WindowsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(TerminalText, SelectionLinesKeepEmptyLinesButNoTrailingBreak)
{
    // Qt's selected text separates lines with U+2029, not with line feeds, so the tests build
    // their input with it.
    const QChar ps = QChar::ParagraphSeparator;
    EXPECT_EQ(SelectionLines(QString("A1> ver.") + ps + ps + "B: dirn"),
              (QStringList{"A1> ver.", "", "B: dirn"}));
    // A separator at the end closes the last line rather than starting an empty one: "a", ps, "b",
    // ps gives two lines.
    EXPECT_EQ(SelectionLines(QString("a") + ps + "b" + ps), (QStringList{"a", "b"}));
    // CR LF pairs split lines too.
    EXPECT_EQ(SelectionLines("x\r\ny"), (QStringList{"x", "y"}));
    EXPECT_EQ(SelectionLines("one"), QStringList{"one"});
}

TEST(TerminalText, ReplyLinesSkipEmptyOnesAndDecodeOem)
{
    const QStringList reply{"", AnsiToUnicode("A1: Gr\x81\xE1 \x84"), "", "A1>"};
    // Empty lines drop out, so four reply lines give two.
    EXPECT_EQ(TerminalReplyLines(reply), (QStringList{QString::fromUtf8("A1: Grüß ä"), "A1>"}));
    EXPECT_TRUE(TerminalReplyLines({}).isEmpty());
}

TEST(TerminalText, FileNamesAndBackup)
{
    EXPECT_TRUE(IsOemTextFile("/x/t.DAT"));
    EXPECT_TRUE(IsOemTextFile("t.dat"));
    EXPECT_FALSE(IsOemTextFile("t.txt"));
    EXPECT_FALSE(IsOemTextFile("dat"));
    EXPECT_EQ(BackupFileName("/x/t.dat"), "/x/t.BAK");
    // Only a dot in the last path part starts an extension: "/x.y/term" has none and gets ".BAK"
    // appended, while "a.b.txt" loses only ".txt".
    EXPECT_EQ(BackupFileName("/x.y/term"), "/x.y/term.BAK");
    EXPECT_EQ(BackupFileName("a.b.txt"), "a.b.BAK");
}

TEST(TerminalText, DatFileIsOemAndRoundTripsUmlauts)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("t.dat");
    const QString text = QString::fromUtf8("äöüß A1>\n");
    EXPECT_EQ(EncodeTextLines(text, true), QByteArray("\x84\x94\x81\xE1 A1>\r\n"));
    // The encoded text already ends in CR LF; the extra pair written here makes the file end in an
    // empty line.
    writeAll(name, EncodeTextLines(text, true) + "\r\n");
    QString loaded;
    EXPECT_EQ(LoadTerminalFile(name, loaded), "");
    EXPECT_EQ(loaded, text);   // the last line break ends the empty last line
}

TEST(TerminalText, TxtFileIsWindows1252)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("t.TXT");
    const QString text = QString::fromUtf8("Grüße €\nA1>");
    EXPECT_EQ(EncodeTextLines(text, false), QByteArray("Gr\xFC\xDF" "e \x80\r\nA1>"));
    // This text has no final break, so the single CR LF added here is the one the loader drops.
    writeAll(name, EncodeTextLines(text, false) + "\r\n");
    QString loaded;
    EXPECT_EQ(LoadTerminalFile(name, loaded), "");
    EXPECT_EQ(loaded, text);
}

TEST(TerminalText, SaveKeepsTheOldFileAsBakAndReplacesAnOlderBak)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("t.dat");
    writeAll(name, "first\r\n");
    writeAll(dir.filePath("t.BAK"), "older\r\n");
    EXPECT_EQ(SaveTerminalFile(name, "second\r\n"), "");
    EXPECT_EQ(readAll(name), QByteArray("second\r\n"));
    EXPECT_EQ(readAll(dir.filePath("t.BAK")), QByteArray("first\r\n"));
}

TEST(TerminalText, ASaveThatFailsKeepsTheOldFileInPlace)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("t.txt");
    writeAll(name, "first\r\n");
    // The save runs while full is alive and must report an error, yet the file keeps its old
    // contents.
    FullDisk full;
    EXPECT_NE(SaveTerminalFile(name, "second\r\n"), "");
    EXPECT_EQ(readAll(name), QByteArray("first\r\n"));
}

TEST(TerminalText, SavingABakFileKeepsNoBackupOfItself)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("t.BAK");
    writeAll(name, "old\r\n");
    EXPECT_EQ(SaveTerminalFile(name, "new\r\n"), "");
    EXPECT_EQ(readAll(name), QByteArray("new\r\n"));
}

TEST(TerminalText, ErrorsAreReported)
{
    QTemporaryDir dir;
    QString text = "kept";
    // A failed load reports an error and leaves the string it was given as it was.
    EXPECT_NE(LoadTerminalFile(dir.filePath("missing.txt"), text), "");
    EXPECT_EQ(text, "kept");
    EXPECT_NE(SaveTerminalFile(dir.filePath("no/such/folder/t.txt"), "x\r\n"), "");
}

TEST(TerminalText, ReadOnlyFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("ro.txt");
    writeAll(name, "x");
    EXPECT_FALSE(IsReadOnlyFile(name));
    // A file that does not exist counts as not read-only.
    EXPECT_FALSE(IsReadOnlyFile(dir.filePath("missing.txt")));
    QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_TRUE(IsReadOnlyFile(name));
}

