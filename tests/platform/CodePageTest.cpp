#include "CodePage.h"
#include "FullDisk.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/mount.h>

TEST(CodePage, OemAndAnsiPlaceUmlautsWhereTheirPagesDo)
{
    const QString text = QString::fromUtf8("äöüßÄÖÜ");
    EXPECT_EQ(UnicodeToOem(text), QByteArray("\x84\x94\x81\xE1\x8E\x99\x9A"));
    EXPECT_EQ(UnicodeToAnsi(text), QByteArray("\xE4\xF6\xFC\xDF\xC4\xD6\xDC"));
    EXPECT_EQ(OemToUnicode(UnicodeToOem(text)), text);
    EXPECT_EQ(AnsiToUnicode(UnicodeToAnsi(text)), text);
}

TEST(CodePage, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(UnicodeToOem(OemToUnicode(all)), all);
    EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(all)), all);
}

// A log written straight from station bytes reads as one written from their text.
TEST(CodePage, OemBytesAppendedAsAnsiAreTheBytesOfTheirText)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    std::string out("x");
    AppendOemAsAnsi(out, all);
    EXPECT_EQ(out, ("x" + UnicodeToAnsi(OemToUnicode(all))).toStdString());
    const QString text = QString::fromUtf8("a═b€\U0001F600ä");
    out = "x";
    AppendAnsi(out, text);
    EXPECT_EQ(out, ("x" + UnicodeToAnsi(text)).toStdString());
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(UnicodeToOem(QString::fromUtf8("a€b")), QByteArray("a?b"));
    EXPECT_EQ(UnicodeToAnsi(QString::fromUtf8("a═b")), QByteArray("a?b"));
    EXPECT_EQ(OemToUnicode("\xCD"), QString::fromUtf8("═"));
    // One character outside the 16-bit range is one '?', not one per UTF-16 half.
    EXPECT_EQ(UnicodeToOem(QString::fromUtf8("a\U0001F600b")), QByteArray("a?b"));
    EXPECT_EQ(UnicodeToAnsi(QString::fromUtf8("\U0001F600\U0001F600")), QByteArray("??"));
    // A lone half is still a character without a place.
    EXPECT_EQ(UnicodeToAnsi(QString(QChar(0xD800)) + 'x'), QByteArray("?x"));
}

TEST(CodePage, FilesAreWrittenWholeAndReadBackWithinTheirCap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A.TXT"));
    WriteAnsiFile(path, QString::fromUtf8("Zähler\r\n"));
    EXPECT_EQ(ReadAnsiFile(path, 8), QString::fromUtf8("Zähler\r\n"));
    EXPECT_THROW(ReadAnsiFile(path, 7), std::runtime_error);
    EXPECT_THROW(ReadAnsiFile(dir.filePath(QStringLiteral("NONE.TXT")), 8), std::runtime_error);
    // A failed write gives its reason and leaves no file behind.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath(QStringLiteral("NO/DIR.TXT")), "x").isEmpty());
    EXPECT_THROW(WriteAnsiFile(dir.filePath(QStringLiteral("NO/DIR.TXT")), QStringLiteral("x")), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("NO/DIR.TXT"))));
}

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(CodePage, AWriteThatFailsKeepsTheOldFileAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A.TXT"));
    ASSERT_TRUE(WriteFileAtomically(path, "old").isEmpty());
    IniFile settings(dir.filePath(QStringLiteral("A.INI")));
    ASSERT_TRUE(settings.WriteString(QStringLiteral("PROGRAMM"), QStringLiteral("HOST"), QStringLiteral("old")));
    const QByteArray oldSettings = readAll(settings.FileName());
    const QString big(5000, QLatin1Char('x'));
    for (const rlim_t room : {rlim_t(0), rlim_t(100)}) {   // nothing fits, or a part
        FullDisk full(room);
        // The system's reason, also when a part of the write went through.
        EXPECT_EQ(WriteFileAtomically(path, big.toLatin1()), QString::fromLocal8Bit(std::strerror(EFBIG))) << room;
        EXPECT_THROW(WriteAnsiFile(path, big), std::runtime_error) << room;
        EXPECT_FALSE(settings.WriteString(QStringLiteral("PROGRAMM"), QStringLiteral("HOST"), big)) << room;
    }
    EXPECT_EQ(readAll(path), "old");
    EXPECT_EQ(readAll(settings.FileName()), oldSettings);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);   // no temporary file left
}

// A 64 KiB tmpfs over a temporary folder holding A.TXT with "old", for writes that meet a full disk.
class FullTmpfs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = true;
        ASSERT_TRUE(WriteFileAtomically(path, "old").isEmpty());
    }
    void TearDown() override
    {
        if (mounted)
            umount2(mountPoint.constData(), MNT_DETACH);
    }
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    const QString path = dir.filePath(QStringLiteral("A.TXT"));
    bool mounted = false;
};

TEST_F(FullTmpfs, AWriteKeepsTheOldFile)
{
    QFile filler(dir.filePath(QStringLiteral("FILLER")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    filler.write(QByteArray(128 * 1024, 'f'));
    filler.close();
    // Small enough to sit in the write buffer: it is the flush that meets the full disk.
    EXPECT_FALSE(WriteFileAtomically(path, QByteArray(1000, 'x')).isEmpty());
    EXPECT_EQ(readAll(path), "old");
}

TEST_F(FullTmpfs, AWriteCutShortNamesTheReason)
{
    // Room for a part of the next write.
    ASSERT_TRUE(WriteFileAtomically(dir.filePath(QStringLiteral("FILLER")), QByteArray(40 * 1024, 'f')).isEmpty());
    EXPECT_EQ(WriteFileAtomically(path, QByteArray(64 * 1024, 'x')), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(readAll(path), "old");
}
