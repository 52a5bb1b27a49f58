/*
 * Tests of IniFile against real files in a temporary folder. Each test checks what was written
 * byte for byte through a raw read, and a second IniFile on the same path shows what a fresh load
 * returns. Together they pin down how the class behaves: section and key lookup ignores case and
 * keeps first-seen order, and output is CR LF in the Windows ANSI code page. Texts that would
 * change the file's structure are refused, and a size cap is kept on both load and save. A failed
 * single write keeps its value in memory but leaves the file alone, while Update batches edits
 * into one save and undoes them all if anything fails.
 */
#include "IniFile.h"
#include "FullDisk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Returns an empty array when the file can't be opened, so a missing file and an empty one compare
// alike.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper, not from the test, though a failed
// open is still recorded as a fatal failure.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(IniFile, KeepsOrderAndMatchesWithoutCase)
{
    QTemporaryDir dir;
    // The INI subfolder does not exist yet, so the first write has to create it.
    const QString path = dir.filePath("INI/TEST.INI");
    IniFile ini(path);
    EXPECT_FALSE(ini.FileExists());
    ASSERT_TRUE(ini.WriteString("PROGRAMM", "HOST", "LocalHost"));
    ASSERT_TRUE(ini.WriteInteger("PROGRAMM", "OXATIMEOUT", 20000));
    ASSERT_TRUE(ini.WriteString("HOSTS", "Local", "LocalHost;1700;DULANSTART"));
    // Lower- and mixed-case section names land in the existing PROGRAMM section, and 'host'
    // replaces the value of HOST while keeping that key's spelling and position.
    ASSERT_TRUE(ini.WriteString("programm", "TCPIPPORT", "1700;DULANSTART"));
    ASSERT_TRUE(ini.WriteString("Programm", "host", "other"));

    // A new section is set off by an empty line, and every line written ends in CR LF.
    EXPECT_EQ(readAll(path), QByteArray("[PROGRAMM]\r\nHOST=other\r\nOXATIMEOUT=20000\r\nTCPIPPORT=1700;DULANSTART\r\n"
                                        "\r\n[HOSTS]\r\nLocal=LocalHost;1700;DULANSTART\r\n"));
    // The file must be readable and writable only by its owner.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(path) & others);
    IniFile again(path);
    EXPECT_EQ(again.ReadString("pRoGrAmM", "Host", "x"), "other");
    EXPECT_EQ(again.ReadSection("PROGRAMM"), QStringList({"HOST", "OXATIMEOUT", "TCPIPPORT"}));
    // Sections come back in the order they were first written, not sorted.
    EXPECT_EQ(again.ReadSections(), QStringList({"PROGRAMM", "HOSTS"}));
}

TEST(IniFile, ValueIsEverythingAfterTheFirstEqualsAndMissingDiffersFromEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    // Written with bare LF line ends, which the loader has to accept as well.
    writeAll(path, "[S]\nA=x=y;z,w\nEMPTY=\nNUM=12\nBAD=1a\nHEX=0x10\n");
    IniFile ini(path);
    // Only the first '=' splits key from value; later '=', ';' and ',' stay in the value.
    EXPECT_EQ(ini.ReadString("S", "A", ""), "x=y;z,w");
    EXPECT_TRUE(ini.ValueExists("S", "EMPTY"));
    // An empty value exists and beats the default; only a missing key returns the default.
    EXPECT_EQ(ini.ReadString("S", "EMPTY", "def"), "");
    EXPECT_FALSE(ini.ValueExists("S", "MISSING"));
    EXPECT_EQ(ini.ReadString("S", "MISSING", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("S", "NUM", 0), 12);
    // A number with trailing junk counts as unreadable and yields the default, while a 0x prefix
    // is read as hexadecimal, so 0x10 gives 16.
    EXPECT_EQ(ini.ReadInteger("S", "BAD", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "HEX", 0), 16);
    // A nonzero integer such as 12 reads as true.
    EXPECT_TRUE(ini.ReadBool("S", "NUM", false));
    EXPECT_FALSE(ini.ReadBool("S", "MISSING", false));
}

TEST(IniFile, EraseAndDeleteKeepTheRest)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("b.ini"));
    ini.WriteString("A", "k", "1");
    ini.WriteString("B", "k", "2");
    ini.WriteString("B", "m", "3");
    // Names match without case, so 'a' erases section A and 'b'/'K' deletes key k of B.
    EXPECT_TRUE(ini.EraseSection("a"));
    EXPECT_TRUE(ini.DeleteKey("b", "K"));
    // A fresh load proves the erase and the delete reached the file and not just memory.
    IniFile again(ini.FileName());
    EXPECT_FALSE(again.SectionExists("A"));
    EXPECT_EQ(again.ReadSectionValues("B"), QStringList({"m=3"}));
}

TEST(IniFile, WindowsAnsiCharactersSurvive)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("c.ini"));
    // Each character is stored as one byte of the Windows ANSI code page, not as UTF-8, so the
    // umlaut and the euro sign take one byte each.
    ini.WriteString("S", "Name", QString::fromUtf8("Kühlhaus €"));
    EXPECT_EQ(readAll(ini.FileName()), QByteArray("[S]\r\nName=K\xFChlhaus \x80\r\n"));
    // Loading those bytes back decodes them to the same text.
    EXPECT_EQ(IniFile(ini.FileName()).ReadString("S", "Name", ""), QString::fromUtf8("Kühlhaus €"));
}

TEST(IniFile, FailedWriteKeepsTheOldFileAndTheValueInMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteString("S", "A", "1"));
    const QByteArray before = readAll(path);
    // A folder where the temporary file would be written makes the save fail.
    IniFile blocked(dir.filePath("sub/e.ini"));
    // A plain file named sub takes the place of the folder, so nothing can be created inside it.
    writeAll(dir.filePath("sub"), "not a folder");
    EXPECT_FALSE(blocked.WriteString("S", "A", "1"));
    // The write failed, yet this object still returns the new value from memory.
    EXPECT_EQ(blocked.ReadString("S", "A", ""), "1");
    // The failed save must neither replace nor delete the blocking file.
    EXPECT_EQ(readAll(dir.filePath("sub")), QByteArray("not a folder"));
    // A failure on one path leaves other files untouched.
    EXPECT_EQ(readAll(path), before);
}

TEST(IniFile, TextsThatWouldBreakTheFileAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.ini");
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteString("PROGRAMM", "HOST", "LocalHost"));
    const QByteArray before = readAll(path);

    // Each would add, hide or rename lines of the file when it is read again.
    struct Case { const char *section; const char *key; const char *value; };
    // Each case puts a CR or LF into a value, key or section name, an '=' into a key, or a ']'
    // into a section name.
    const Case cases[] = {
        {"Term1", "NAME", "x\r\n[PROGRAMM]\r\nHOST=elsewhere"},
        {"Term1", "NAME", "x\nHOST=elsewhere"},
        {"Term1", "NAME", "x\ry"},
        {"Term1", "A=B", "1"},
        {"Term1", "A\nB", "1"},
        {"Te]rm1", "NAME", "1"},
        {"Term1\n[PROGRAMM", "NAME", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value));
        // The refusal is whole: nothing of the write is kept in memory either.
        EXPECT_FALSE(ini.ValueExists(c.section, c.key));
    }
    // A refused text causes no save, so the file stays byte for byte the same.
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(IniFile(path).ReadString("PROGRAMM", "HOST", ""), "LocalHost");
    EXPECT_EQ(IniFile(path).ReadSections(), QStringList({"PROGRAMM"}));
}

TEST(IniFile, WritesKeepEveryLineTheyDoNotChangeInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("g.ini");
    // A hand-written file with a comment, a line before any section, a padded value, a repeated
    // key, a line without '=', a section named twice in different case, and a last line without a
    // line end.
    writeAll(path, "; written by hand\nSTRAY=1\n\n[PROGRAMM]\n; the server\nHOST = LocalHost  \n"
                   "HOST=second\n  not a setting at all\nTIMER=5\n\n[HOSTS]\nLocal=LocalHost;1700\n"
                   "Broken line ;;;\n[programm]\nLANGUAGE=1\n; end");
    IniFile ini(path);
    // The padded 'HOST = LocalHost  ' reads with key and value trimmed.
    EXPECT_EQ(ini.ReadString("PROGRAMM", "HOST", ""), "LocalHost");     // the first of repeated keys
    EXPECT_EQ(ini.ReadString("PROGRAMM", "LANGUAGE", ""), "1");         // a section named twice is one
    // STRAY sits before any section header, so it belongs to no section.
    EXPECT_FALSE(ini.ValueExists("PROGRAMM", "STRAY"));
    // Rewrites only the first HOST line, in place and in the file's own spelling; that line keeps
    // its LF end and the second HOST line stays.
    ASSERT_TRUE(ini.WriteString("programm", "host", "Server2"));
    // A new key goes into the first block of the section, after its last line and before the blank
    // line, not into the later [programm] block.
    ASSERT_TRUE(ini.WriteString("PROGRAMM", "OXATIMEOUT", "20000"));
    ASSERT_TRUE(ini.DeleteKey("PROGRAMM", "TIMER"));
    // A new section goes at the end: the unterminated '; end' line first gets a CR LF, then a
    // blank separator line follows.
    ASSERT_TRUE(ini.WriteString("Term1", "NAME", "A"));
    // Lines the writes made end in CR LF; the others keep their own line ends.
    EXPECT_EQ(readAll(path), QByteArray("; written by hand\nSTRAY=1\n\n[PROGRAMM]\n; the server\nHOST=Server2\n"
                                        "HOST=second\n  not a setting at all\nOXATIMEOUT=20000\r\n\n[HOSTS]\n"
                                        "Local=LocalHost;1700\nBroken line ;;;\n[programm]\nLANGUAGE=1\n"
                                        "; end\r\n\r\n[Term1]\r\nNAME=A\r\n"));
    IniFile again(path);
    // A non-blank, non-comment line counts as a key even without '=', and the keys of both blocks
    // of the section come back together.
    EXPECT_EQ(again.ReadSection("PROGRAMM"), QStringList({"HOST", "not a setting at all", "OXATIMEOUT", "LANGUAGE"}));
    // Erasing removes every block of the section, with its header, comments and blank lines up to
    // the next header, and no other line.
    ASSERT_TRUE(again.EraseSection("PROGRAMM"));
    EXPECT_EQ(readAll(path), QByteArray("; written by hand\nSTRAY=1\n\n[HOSTS]\nLocal=LocalHost;1700\n"
                                        "Broken line ;;;\n[Term1]\r\nNAME=A\r\n"));
}

TEST(IniFile, AFileAboveTheCapIsNotReadAndNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.ini");
    // The newline padding alone is MaxFileSize bytes, so with the header the file is past the cap.
    const QByteArray big = "[PROGRAMM]\r\nHOST=far\r\n" + QByteArray(IniFile::MaxFileSize, '\n');
    writeAll(path, big);
    IniFile ini(path);
    EXPECT_TRUE(ini.FileExists());
    // LoadError names both the path and the reason, while FileExists still reports the file.
    EXPECT_TRUE(ini.LoadError().contains(path)) << ini.LoadError().toStdString();
    EXPECT_TRUE(ini.LoadError().contains("too large")) << ini.LoadError().toStdString();
    // Nothing of the oversized file is loaded, so reads give defaults.
    EXPECT_EQ(ini.ReadString("PROGRAMM", "HOST", "def"), "def");
    // Writing is refused, so a save of the empty in-memory state can't overwrite the oversized
    // file.
    EXPECT_FALSE(ini.WriteString("PROGRAMM", "HOST", "near"));
    EXPECT_EQ(readAll(path), big);

    // Nor is a file written that would not be read again.
    IniFile small(dir.filePath("small.ini"));
    EXPECT_TRUE(small.LoadError().isEmpty());
    // A value of MaxFileSize characters would make a file over the cap, so the write fails and no
    // file is created.
    EXPECT_FALSE(small.WriteString("S", "K", QString(IniFile::MaxFileSize, 'x')));
    EXPECT_FALSE(small.FileExists());
}

TEST(IniFile, AnUpdateIsSavedOnceAndAllOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("u.ini");
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteString("PROGRAMM", "FORMS", "1;2"));
    ASSERT_TRUE(ini.WriteString("Kanal1", "POSI", "1;2;3;4"));
    const QByteArray before = readAll(path);

    // Held back: the file changes only at the end.
    EXPECT_TRUE(ini.Update([&] {
        // Inside Update, edits change only memory; the file is checked unchanged before the lambda
        // returns.
        ini.EraseSection("Kanal1");
        ini.WriteString("Kanal1", "POSI", "5;6;7;8");
        EXPECT_EQ(readAll(path), before);
        return true;
    }));
    // The true return saves both edits in a single write.
    EXPECT_EQ(IniFile(path).ReadString("Kanal1", "POSI", ""), "5;6;7;8");
    const QByteArray saved = readAll(path);

    // An edit refused, an exception, or a save that fails: file and memory as before.
    const auto edits = [&] {
        ini.EraseSection("Kanal1");
        ini.DeleteKey("PROGRAMM", "FORMS");
        // The result of this last write, with 200 digits in a new section, is the lambda's result.
        return ini.WriteString("Kanal2", "POSI", QString(200, '9'));
    };
    // A false result undoes all three edits, including the erase and delete that did succeed.
    EXPECT_FALSE(ini.Update([&] { return edits() && false; }));
    // The exception passes out of Update, and the checks below show the edits were undone.
    EXPECT_THROW(ini.Update([&]() -> bool { edits(); throw std::runtime_error("x"); }), std::runtime_error);
    {
        // While full is in scope, the save at the end of Update fails, as the expected false
        // shows.
        FullDisk full(saved.size());
        EXPECT_FALSE(ini.Update(edits));
    }
    EXPECT_EQ(readAll(path), saved);
    EXPECT_EQ(ini.ReadString("Kanal1", "POSI", ""), "5;6;7;8");
    EXPECT_EQ(ini.ReadString("PROGRAMM", "FORMS", ""), "1;2");
    EXPECT_FALSE(ini.SectionExists("Kanal2"));
    // Without an obstacle the same edits go through, leaving only PROGRAMM and Kanal2.
    EXPECT_TRUE(ini.Update(edits));
    EXPECT_EQ(IniFile(path).ReadSections(), QStringList({"PROGRAMM", "Kanal2"}));
}
