// Random and mutated settings files and code-page texts: nothing escapes, and what is read
// keeps the rules of the format.

#include "CodePage.h"
#include "IniFile.h"
#include "RandomInput.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

using Codec = std::pair<QString (*)(const QByteArray &), QByteArray (*)(const QString &)>;
const Codec Codecs[] = {{OemToUnicode, UnicodeToOem}, {AnsiToUnicode, UnicodeToAnsi}};

TEST(CodePageRobustness, EveryByteStringAndEveryTextConverts)
{
    RandomInput random(850);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray bytes = random.Bytes(64, {});
        const QString text = random.Text(random.Bytes(32, "a\x80\xA0\xFF?"));
        for (const auto &[decode, encode] : Codecs) {
            const QString decoded = decode(bytes);
            ASSERT_EQ(decoded.size(), bytes.size());
            ASSERT_EQ(encode(decoded), bytes);

            // One byte per character: its own place in the page, or '?'.
            QByteArray expected;
            for (const char32_t c : text.toUcs4()) {
                const QByteArray one = encode(QString::fromUcs4(&c, 1));
                ASSERT_EQ(one.size(), 1);
                ASSERT_TRUE(one == "?" || decode(one) == QString::fromUcs4(&c, 1));
                expected += one;
            }
            ASSERT_EQ(encode(text), expected);
        }
    }
}

// Sections and keys are told apart without case, so no name may come twice.
void ExpectUnique(const QStringList &names)
{
    std::set<QString> seen;
    for (const QString &name : names)
        EXPECT_TRUE(seen.insert(name.toUpper()).second) << name.toStdString();
}

void ExpectReadable(const IniFile &ini)
{
    const QStringList sections = ini.ReadSections();
    ExpectUnique(sections);
    for (const QString &section : sections) {
        EXPECT_TRUE(ini.SectionExists(section));
        EXPECT_FALSE(section.contains('\n') || section.contains(']'));
        const QStringList keys = ini.ReadSection(section);
        ExpectUnique(keys);
        const QStringList lines = ini.ReadSectionValues(section);
        ASSERT_EQ(lines.size(), keys.size());
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const QString value = lines.at(k).mid(keys.at(k).size() + 1);
            EXPECT_FALSE(keys.at(k).contains('=') || keys.at(k).contains('\n'));
            EXPECT_FALSE(value.contains('\n'));
            EXPECT_EQ(value, value.trimmed());
            EXPECT_EQ(ini.ReadString(section, keys.at(k), "<none>"), value);
        }
    }
}

TEST(IniFileRobustness, AnyFileReadsAndWritesBackTheSame)
{
    const std::vector<QByteArray> samples = {
        "[PROGRAMM]\r\nHOST=LocalHost\r\nTCPIPPORT=1700;DULANSTART\r\nLANGUAGE=1\r\n"
        "FORMS=1;14;14\r\n\r\n[HOSTS]\r\nLocal=LocalHost;1700;DULANSTART\r\n",
        "; comment\n[Kanal1]\nPOSI=10;20;300;200\nSTATION=A1: \n[kanal1]\nposi=1\n  key = v = w  \n",
        "[Term1]\r\nPOSI=1;2;3;4\r\n[]\r\n=\r\nnovalue\r\n[open\r\nK=\xE4\xFC\x80\r\n"};
    RandomInput random(1252);
    QTemporaryDir dir(ScratchFolderTemplate());
    for (int i = 0; i < 3000; ++i) {
        const QByteArray bytes = random.Next(samples, 200, "[]=;\r\n \tAKz09\x80\xE4");
        // A new file each time: truncating one makes the file system write it out at once.
        const QString path = dir.filePath(QStringLiteral("R%1.INI").arg(i));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        IniFile ini(path);
        ExpectReadable(ini);

        // A write saves the whole file; read again it holds what the memory holds. Saves are
        // synced to disk, so every fourth input is enough.
        if (i % 4 != 0)
            continue;
        ASSERT_TRUE(ini.WriteString("Probe", "KEY", "v"));
        const IniFile again(path);
        ASSERT_EQ(again.ReadSections(), ini.ReadSections());
        for (const QString &section : ini.ReadSections())
            ASSERT_EQ(again.ReadSectionValues(section), ini.ReadSectionValues(section));
        if (HasFailure())
            return;
    }
}

} // namespace
