#include "LogFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

namespace {
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}
} // namespace

TEST(LogFile, WritesTimedLinesOnlyWhileEnabled)
{
    QTemporaryDir dir;
    LogFile log(dir.filePath("X.LOG"));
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
    for (qsizetype written = 0; written <= LogFile::MaxBuffered; written += line.size())
        log.Write(line);
    EXPECT_GT(readAll(log.FileName()).count("\r\n"), 2);
    // Switched off, what waits is written first.
    log.Write("last");
    log.SetEnabled(false);
    EXPECT_TRUE(readAll(log.FileName()).endsWith("->last\r\n"));
}

TEST(LogFile, AnAbortWritesWhatIsBuffered)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("A.LOG");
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
    EXPECT_EXIT({
        LogFile log(second);
        log.SetEnabled(true);
        log.SetBuffered(true);
        log.Write("only line");
        std::abort();
    }, ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_TRUE(readAll(second).endsWith("->only line\r\n"));
}
