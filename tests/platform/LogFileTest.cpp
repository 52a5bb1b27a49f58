/*
 * Tests of LogFile. Each line gets an HH:MM:SS timestamp and a '->' prefix and ends in CR LF, and
 * nothing is written while logging is disabled. Buffered mode holds lines until Flush, a full
 * buffer, disabling or an abort writes them out. Past a size bound, the log is renamed to the old
 * file, and the new log starts with a line naming it.
 */
#include "LogFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

namespace {
QString readAll(const QString &path)
{
    QFile f(path);
    // Latin-1 keeps every byte as one character, so the raw contents can be matched.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}
} // namespace

TEST(LogFile, WritesTimedLinesOnlyWhileEnabled)
{
    QTemporaryDir dir;
    LogFile log(dir.filePath("X.LOG"));
    // While disabled, the file isn't even created.
    log.Write("dropped");
    EXPECT_FALSE(QFile::exists(log.FileName()));
    log.SetEnabled(true);
    log.Write("CONN: 127.0.0.1:1700");
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d ->CONN: 127\\.0\\.0\\.1:1700\\r\\n$")
                    .match(readAll(log.FileName())).hasMatch());
    log.RemoveFile();
    EXPECT_FALSE(QFile::exists(log.FileName()));
}

TEST(LogFile, UnwritableFileIsSilent)
{
    QTemporaryDir dir;
    // The folders don't exist and aren't created, so opening fails.
    LogFile log(dir.filePath("missing/folder/X.LOG"));
    log.SetEnabled(true);
    log.Write("line");   // must neither throw nor create anything
    EXPECT_FALSE(QFile::exists(log.FileName()));
}

TEST(LogFile, BufferedLinesWaitForAFlush)
{
    QTemporaryDir dir;
    LogFile log(dir.filePath("B.LOG"));
    log.SetEnabled(true);
    log.SetBuffered(true);
    // Write returns true only for the first line into an empty buffer, telling the caller to
    // arrange a flush; later lines return false.
    EXPECT_TRUE(log.Write("first"));    // the owner arranges a flush
    EXPECT_FALSE(log.Write("second"));
    EXPECT_EQ(readAll(log.FileName()), "");
    log.Flush();
    const QStringList lines = readAll(log.FileName()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).endsWith("->second"));
    EXPECT_TRUE(log.Write("third"));
    // A full buffer is written without waiting.
    const QString line(1000, 'x');
    // Writing 1000-character lines until more than MaxBuffered characters have gone in overflows
    // the buffer, which then writes itself out.
    for (qsizetype written = 0; written <= LogFile::MaxBuffered; written += line.size())
        log.Write(line);
    EXPECT_GT(readAll(log.FileName()).count("\r\n"), 2);
    // Switched off, what waits is written first.
    log.Write("last");
    // Disabling writes out the buffered 'last' line before logging stops.
    log.SetEnabled(false);
    EXPECT_TRUE(readAll(log.FileName()).endsWith("->last\r\n"));
}

TEST(LogFile, AnAbortWritesWhatIsBuffered)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("A.LOG");
    // The death test runs in a child process, and the abort must still get the buffered line into
    // the file.
    EXPECT_EXIT({
        LogFile log(name);
        log.SetEnabled(true);
        log.SetBuffered(true);
        log.Write("opened");
        log.Flush();
        log.Write("before the abort");
        std::abort();
    }, ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_TRUE(readAll(name).endsWith("->before the abort\r\n")) << readAll(name).toStdString();
    // Also when nothing had been written yet.
    const QString second = dir.filePath("A2.LOG");
    // Here the buffer had never been flushed before the abort.
    EXPECT_EXIT({
        LogFile log(second);
        log.SetEnabled(true);
        log.SetBuffered(true);
        log.Write("only line");
        std::abort();
    }, ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_TRUE(readAll(second).endsWith("->only line\r\n"));
}

// Past its bound the log becomes the old file, a second time replacing the first old one, and
// each new log names the old one first.
TEST(LogFile, APassedBoundMakesTheLogTheOldFileAndStartsANewOne)
{
    QTemporaryDir dir;
    LogFile log(dir.filePath("R.LOG"));
    const QString old = dir.filePath("R.OLD");
    // Rolls over to R.OLD once the log passes 1000 bytes.
    log.SetRollover(old, 1000);
    log.SetEnabled(true);
    int n = 0;
    // Writes numbered lines until the old file's contents change, with n capped at 100 so a broken
    // rollover can't loop forever.
    const auto writeUntilOld = [&] {
        const QString before = readAll(old);
        while (readAll(old) == before && n < 100)
            log.Write(QString("line %1 ").arg(++n) + QString(50, 'x'));
    };
    writeUntilOld();
    const QString first = readAll(old);
    EXPECT_TRUE(first.contains("->line 1 x")) << first.toStdString();
    EXPECT_TRUE(first.contains(QString("->line %1 x").arg(n)));
    // The log passed 1000 bytes by less than one line, so the old file is the whole log at the
    // moment it passed.
    EXPECT_GT(first.size(), 1000);
    EXPECT_LT(first.size(), 1100);   // renamed as soon as it passed
    const QString fresh = readAll(log.FileName());
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d ->LOG CONTINUED: the earlier lines are in " + QRegularExpression::escape(old) + "\\r\\n$")
                    .match(fresh).hasMatch()) << fresh.toStdString();
    log.Write("next");
    EXPECT_TRUE(readAll(log.FileName()).endsWith("->next\r\n"));
    const int firstRoll = n;
    writeUntilOld();
    const QString second = readAll(old);
    // The second rollover replaces R.OLD with the log that began with the continuation line.
    EXPECT_TRUE(second.startsWith(fresh));
    EXPECT_FALSE(second.contains("->line 1 x"));
    EXPECT_TRUE(second.contains(QString("->line %1 x").arg(firstRoll + 1)));
    EXPECT_TRUE(readAll(log.FileName()).contains("LOG CONTINUED"));
    // Only R.LOG and R.OLD exist, so no further old files pile up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}
