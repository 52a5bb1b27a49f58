// Command tables and transfer scripts without a window: row commands, files, keywords, stamped
// names and backups.

#include "FullDisk.h"
#include "TestSupport.h"
#include "TransScript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file reads like an empty one.
QByteArray ReadBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT in a void helper returns only from the helper, so the calling test goes on after the
// failure.
void WriteBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(TransRowTest, RowsGoToTheirStations)
{
    // The station numbers are as ScriptStation reads them below: 2 is A1 and 11 is B. So XX:
    // becomes A1, the window's station, and yy: becomes the target B.
    struct Case { const char *row; uint8_t target; const char *sent; };
    const Case cases[] = {
        {"XX:ver.", 11, "A1: ver."},
        {"XX:ver.", 0, "A1: ver."},            // the window's station even without a target
        {"YY:ver.", 11, "B: ver."},
        {"yy:Kanal 1=Netz", 11, "B: Kanal 1=Netz"},
        {"B: ver.", 0, "B: ver."},            // addressed rows go as written
        {"C2: dirn", 11, "C2: dirn"},
        {"ver.", 11, "A1: ver."},
        {"h5!", 0, "A1: h5!"},                // a small letter is no address
        {"dirn_,XX:ver.", 0, "A1: dirn_,A1: ver."},
    };
    // The row is streamed into the failure message, so a failing case names itself.
    for (const Case &c : cases)
        EXPECT_EQ(RowCommand(c.row, 2, c.target), c.sent) << c.row;
}

TEST(TransRowTest, CommentsAndEmptyRowsAreSkipped)
{
    const QStringList rows{"# head", "", "  ", "ver.", "  # more", "dirn"};
    // Indices count from 0. From 0 the first command is "ver." at 3. From 4 the comment "  # more"
    // is skipped to "dirn" at 5, and from 6, past the end, the result is -1.
    EXPECT_EQ(NextCommandRow(rows, 0), 3);
    EXPECT_EQ(NextCommandRow(rows, 4), 5);
    EXPECT_EQ(NextCommandRow(rows, 6), -1);
    EXPECT_EQ(NextCommandRow({"#", "", " #x"}, 0), -1);
    // Only the yy: row calls for the target station; XX: and B: rows do not.
    EXPECT_TRUE(UsesTargetStation({"ver.", "yy:dirn"}));
    EXPECT_FALSE(UsesTargetStation({"XX:ver.", "B: ver."}));
    EXPECT_EQ(RowTitle(3, "A1: ver."), "3/8");
}

TEST(TransTableTest, TablesRoundTripInTheOemCodePage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("t.tab");
    const QStringList rows{"# Pumpen äöüß", "Kanal 1=Pumpe Süd", "XX:ver."};
    QString error;
    // On failure the error text is printed with the test's message.
    ASSERT_TRUE(WriteCommandTable(file, rows, &error)) << error.toStdString();
    // 850: ä 0x84, ö 0x94, ü 0x81, ß 0xE1; lines end in CR LF.
    const QByteArray bytes = ReadBytes(file);
    EXPECT_TRUE(bytes.startsWith("# Pumpen \x84\x94\x81\xE1\r\n"));
    EXPECT_TRUE(bytes.endsWith("XX:ver.\r\n"));
    // Reading back undoes code page 850 and CR LF, giving the same three rows.
    EXPECT_EQ(ReadCommandTable(file, &error).value_or(QStringList()), rows);
    EXPECT_FALSE(ReadCommandTable(dir.filePath("none.tab"), &error));
    EXPECT_EQ(error, "File >" + dir.filePath("none.tab") + "< not found");
    // A path that names a folder also gives no value.
    EXPECT_FALSE(ReadCommandTable(dir.path(), &error));   // a folder is no table
}

TEST(TransScriptTest, KeywordsAreFoundInTheirSlots)
{
    struct Case { const char *keyword; ScriptKeyword kind; };
    // Pieces such as "A", "ST", "TION", "H" and "OST" each resolve to one keyword, whatever their
    // case. "LOADS", longer than LOAD, and "COPY" are Unknown, and the empty text has a kind of
    // its own.
    const Case cases[] = {
        {"LOAD", ScriptKeyword::Load},    {"load", ScriptKeyword::Load},    {"A", ScriptKeyword::Load},
        {"SAV", ScriptKeyword::Save},     {"ST", ScriptKeyword::Station},   {"TION", ScriptKeyword::Station},
        {"H", ScriptKeyword::Path},       {"PATH", ScriptKeyword::Path},    {"OST", ScriptKeyword::Host},
        {"HOST", ScriptKeyword::Host},    {"", ScriptKeyword::Empty},       {"COPY", ScriptKeyword::Unknown},
        {"LOADS", ScriptKeyword::Unknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeywordOf(c.keyword), c.kind) << c.keyword;
}

TEST(TransScriptTest, LinesSplitIntoKeywordAndArgumentBeforeTheComment)
{
    // Leading blanks and the run of blanks after the keyword are dropped, the argument keeps its
    // inner blank, and everything from "/" on is comment.
    const ScriptLine line = SplitScriptLine("  load  Tabellen a.tab  / the first");
    EXPECT_EQ(line.keyword, "load");
    EXPECT_EQ(line.argument, "Tabellen a.tab");
    EXPECT_EQ(SplitScriptLine("/ only a comment").keyword, "");
    EXPECT_EQ(SplitScriptLine("PATH").argument, "");
    EXPECT_EQ(FirstUnknownLine({"/ comment", "", "LOAD a.tab", "ST A1", "COPY a b"}), 5);
    EXPECT_EQ(FirstUnknownLine({"load a", "SAVE b", "path c", "HOST d"}), 0);
}

TEST(TransScriptTest, SaveNamesAreStampedWithOneClockReading)
{
    const QDateTime time(QDate(2026, 12, 13), QTime(19, 45, 30));
    // A single "$" in the name becomes the date as yymmdd: 13 Dec 2026 gives 261213.
    EXPECT_EQ(StampedFileName("/logs/LOG$.TXT", time), "/logs/LOG261213.TXT");
    // The second and third "$" take the hours with minutes and then the seconds: R$_$_$ gives
    // R261213_1945_30.
    EXPECT_EQ(StampedFileName("/logs/R$_$_$.LOG", time), "/logs/R261213_1945_30.LOG");
    // Adjacent marks fill the same way, and a fourth "$" stays as it is. Only the file name is
    // stamped, not the folder.
    EXPECT_EQ(StampedFileName("/l$gs/R$$$$.LOG", time), "/l$gs/R261213194530$.LOG");   // the folder keeps its '$'
    EXPECT_EQ(StampedFileName("/logs/PLAIN.TXT", time), "/logs/PLAIN.TXT");
}

TEST(TransScriptTest, BackupNames)
{
    // The first character of the extension becomes "~". With no extension, or a dot only in the
    // folder, "old" is appended. A one-letter extension turns into "~" alone, and a trailing dot
    // is dropped before "old".
    EXPECT_EQ(ScriptBackupName("/a/X.TXT"), "/a/X.~XT");
    EXPECT_EQ(ScriptBackupName("/a/X.LOG"), "/a/X.~OG");
    EXPECT_EQ(ScriptBackupName("/a/X"), "/a/Xold");
    EXPECT_EQ(ScriptBackupName("/a.b/X"), "/a.b/Xold");
    EXPECT_EQ(ScriptBackupName("/a/X.T"), "/a/X.~");
    EXPECT_EQ(ScriptBackupName("/a/X."), "/a/Xold");
}

TEST(TransScriptTest, AnOlderFileBecomesTheBackupAndOnlyRegularFilesAreTouched)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("X.TXT");
    QString error;
    // When the file does not exist, the call succeeds without doing anything.
    EXPECT_TRUE(BackUpFile(file, &error));   // nothing there: nothing to do
    WriteBytes(file, "new");
    WriteBytes(dir.filePath("X.~XT"), "old");
    // An existing backup is replaced: X.~XT now holds "new" and X.TXT is gone, so the file is
    // moved, not copied.
    ASSERT_TRUE(BackUpFile(file, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(ReadBytes(dir.filePath("X.~XT")), "new");

    WriteBytes(dir.filePath("N"), "n");
    ASSERT_TRUE(BackUpFile(dir.filePath("N"), &error));
    EXPECT_EQ(ReadBytes(dir.filePath("Nold")), "n");

    // A folder at the backup's name is not deleted, a folder at the file's not moved.
    WriteBytes(dir.filePath("Y.TXT"), "y");
    ASSERT_TRUE(QDir(dir.path()).mkdir("Y.~XT"));
    // The refusal leaves both the folder and the file as they were.
    EXPECT_FALSE(BackUpFile(dir.filePath("Y.TXT"), &error));
    EXPECT_TRUE(QFileInfo(dir.filePath("Y.~XT")).isDir());
    EXPECT_EQ(ReadBytes(dir.filePath("Y.TXT")), "y");
    ASSERT_TRUE(QDir(dir.path()).mkdir("D.TXT"));
    // A folder standing at the file's own name is refused as well.
    EXPECT_FALSE(BackUpFile(dir.filePath("D.TXT"), &error));
    EXPECT_TRUE(QFileInfo(dir.filePath("D.TXT")).isDir());
}

TEST(TransScriptTest, FilesThatCannotBeWrittenWholeKeepTheOldOnes)
{
    QTemporaryDir dir;
    const QString table = dir.filePath("T.DAT"), log = dir.filePath("L.TXT");
    WriteBytes(table, "A1: ver.\r\n");
    WriteBytes(log, "old log\r\n");
    QString error;
    // With FullDisk in scope, both writes are expected to fail, the table's error ends with its
    // path, and the old files keep their bytes.
    FullDisk full;
    EXPECT_FALSE(WriteCommandTable(table, {"A1: kanal## **", "A2: ver."}, &error));
    EXPECT_TRUE(error.endsWith(table)) << error.toStdString();
    EXPECT_FALSE(SaveScriptLog(log, {"R7222 V3.12"}, &error));
    EXPECT_EQ(ReadBytes(table), "A1: ver.\r\n");
    EXPECT_EQ(ReadBytes(log), "old log\r\n");
}

TEST(TransScriptTest, AutomaticRunsDropOkLinesAndStationsAreChecked)
{
    // Only lines that read exactly "ok", in any case, are dropped. "Ok." with its dot and the
    // empty line stay.
    EXPECT_EQ(WithoutOkLines({"OK", "R7222 V3.12", "ok", "Ok.", ""}), QStringList({"R7222 V3.12", "Ok.", ""}));
    struct Case { const char *argument; int station; };
    // A1 and a1 give 2, and B with or without a colon and a blank gives 11, while Z4 gives 255.
    // Z5, Z9, the empty text, A12, a bare digit and AB give 0.
    const Case cases[] = {{"A1", 2}, {"a1", 2}, {"B", 11}, {"B:", 11}, {"B: ", 11}, {"Z4", 255},
                          {"Z5", 0},  {"Z9", 0}, {"", 0},   {"A12", 0}, {"1", 0},   {"AB", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ScriptStation(c.argument), c.station) << c.argument;
}
