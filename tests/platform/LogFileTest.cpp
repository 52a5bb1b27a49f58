#include "LogFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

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

TEST(LogFile, LinesFromTwoThreadsAreAllKept)
{
    QTemporaryDir dir;
    LogFile log(dir.filePath("T.LOG"));
    log.SetEnabled(true);
    auto writer = [&log](char tag) {
        for (int i = 0; i < 200; ++i)
            log.Write(QString(tag) + QString::number(i));
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    const QStringList lines = readAll(log.FileName()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 400);
    for (const QString &line : lines)
        EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d ->[ab]\\d+$").match(line).hasMatch()) << line.toStdString();
}
