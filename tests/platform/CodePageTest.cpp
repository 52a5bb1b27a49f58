#include "CodePage.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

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
