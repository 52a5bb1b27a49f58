/*
 * Tests the text reader. A file is opened with a code page, then drained by ReadPart calls while
 * Left() is positive, each call appending decoded text. In that text a CR LF becomes one line feed
 * and the break at the end of the file is dropped. CheckLineLengths reports the first line over a
 * limit. Afterwards the reader starts again from the beginning. A missing or shrinking file gives
 * an error text instead of an empty one.
 */
#include "TextFileReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the bytes to t.txt, overwriting earlier content, and returns its path.
QString WriteFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString name = dir.filePath("t.txt");
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return name;
}

// The file read a part of partBytes at a time.
QString ReadInParts(const QString &name, qint64 partBytes, TextFileReader::CodePage codePage)
{
    TextFileReader reader;
    EXPECT_EQ(reader.Open(name, codePage), "");
    QString text;
    while (reader.Left() > 0)
        EXPECT_EQ(reader.ReadPart(partBytes, text), "");
    return text;
}

struct ReadCase
{
    const char *name;
    QByteArray bytes;
    TextFileReader::CodePage codePage;
    QString text;
};

class TextFileReaderTable : public testing::TestWithParam<ReadCase> {};

// Whatever the parts, and wherever they split a CR LF, the text is the same.
TEST_P(TextFileReaderTable, GivesTheSameTextInPartsOfAnySize)
{
    const ReadCase &c = GetParam();
    QTemporaryDir dir;
    const QString name = WriteFile(dir, c.bytes);
    // Part sizes run from 1 to the size plus one, so every CR LF is split by some read, and the
    // last pass takes the whole file at once. The Empty case still gets one pass.
    for (qint64 part = 1; part <= c.bytes.size() + 1; ++part)
        EXPECT_EQ(ReadInParts(name, part, c.codePage), c.text) << "parts of " << part;
}

INSTANTIATE_TEST_SUITE_P(
    Reader, TextFileReaderTable,
    testing::Values(
        ReadCase{"CrLfIsOneBreak", "a\r\nb\r\n", TextFileReader::Ansi, "a\nb"},
        ReadCase{"EmptyLinesAtTheEnd", "a\r\n\r\n", TextFileReader::Ansi, "a\n"},
        ReadCase{"LoneCrAndLf", "a\rb\nc\r", TextFileReader::Ansi, "a\rb\nc\r"},
        ReadCase{"CrCrLf", "a\r\r\nb", TextFileReader::Ansi, "a\r\nb"},
        ReadCase{"Windows1252", "\x80 \xe4\r\n", TextFileReader::Ansi, QString::fromUtf8("€ ä")},
        ReadCase{"CodePage850", "\x84\x94\x81\xe1\r\n", TextFileReader::Oem, QString::fromUtf8("äöüß")},
        ReadCase{"Empty", "", TextFileReader::Ansi, ""}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(TextFileReader, FindsTheFirstLineTooLongAlsoWhereAReadSplitsItsCrLf)
{
    QTemporaryDir dir;
    // The check reads a MiB at a time: this line's CR ends the first read, its LF starts the second.
    const qsizetype length = 1024 * 1024 - 1;
    const QString name = WriteFile(dir, "ab\r\n" + QByteArray(length - 4, 'x') + "\r\nshort\r\n" + QByteArray(7, 'y'));
    TextFileReader reader;
    ASSERT_EQ(reader.Open(name, TextFileReader::Ansi), "");
    EXPECT_EQ(reader.CheckLineLengths(length - 4), "");
    EXPECT_EQ(reader.CheckLineLengths(length - 5),
              QString("Line 2 too long (%1 characters, at most %2): %3").arg(length - 4).arg(length - 5).arg(name));
    EXPECT_EQ(reader.CheckLineLengths(6), QString("Line 2 too long (%1 characters, at most 6): %2").arg(length - 4).arg(name));
    // The last line, without a break behind it.
    const QString last = WriteFile(dir, "ab\r\nxyz");
    ASSERT_EQ(reader.Open(last, TextFileReader::Ansi), "");
    EXPECT_EQ(reader.CheckLineLengths(2), QString("Line 2 too long (3 characters, at most 2): %1").arg(last));
    // After the check the reader reads from the start.
    EXPECT_EQ(reader.CheckLineLengths(3), "");
    QString text;
    EXPECT_EQ(reader.ReadPart(100, text), "");
    EXPECT_EQ(text, "ab\nxyz");
}

TEST(TextFileReader, AFileThatCannotBeOpenedOrShrinksIsAnError)
{
    QTemporaryDir dir;
    TextFileReader reader;
    EXPECT_TRUE(reader.Open(dir.filePath("missing.txt"), TextFileReader::Ansi).endsWith(dir.filePath("missing.txt")));
    const QString name = WriteFile(dir, "abc\r\ndef\r\n");
    ASSERT_EQ(reader.Open(name, TextFileReader::Ansi), "");
    QString text;
    ASSERT_EQ(reader.ReadPart(4, text), "");
    // Shrinking the file to 6 bytes after 4 were read turns the next read into a changed-file
    // error.
    QFile::resize(name, 6);
    EXPECT_EQ(reader.ReadPart(4, text), "File changed while being read: " + name);
}

} // namespace
