// Settings files as they may stand on disk: read, written back by a change that keeps the
// content, and read again, they hold the same sections, keys and values in the same order.
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "IniFile.h"

#include <QFile>

namespace {

using Content = std::vector<std::pair<QString, QStringList>>;

Content ContentOf(const IniFile &ini)
{
    Content content;
    for (const QString &section : ini.ReadSections())
        content.emplace_back(section, ini.ReadSectionValues(section));
    return content;
}

// A new key goes into the first block of a section named more than once, so it may stand before
// keys of a later block: the values of a section are compared in order apart from it.
Content Sorted(Content content)
{
    for (auto &[section, values] : content)
        if (values.removeAll(QStringLiteral("FUZZKEY=1")) > 0)
            values += QStringLiteral("FUZZKEY=1");
    return content;
}

bool Storable(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = ScratchPath(QStringLiteral("FUZZ.INI"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniFile ini(path);
    Content content = ContentOf(ini);
    for (const auto &[section, values] : content)
        for (const QString &line : values) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            FUZZ_CHECK(ini.ValueExists(section, key));
            FUZZ_CHECK(ini.ReadString(section, key, QString()) == line.mid(key.size() + 1));
            ini.ReadInteger(section, key, 0);
        }

    // A write that keeps the content: a value written again as it stands, or a new key.
    bool written = false;
    for (auto &[section, values] : content) {
        if (!Storable(section) || section.contains(QLatin1Char(']')))
            continue;
        for (const QString &line : values) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            const QString value = line.mid(key.size() + 1);
            if (Storable(key) && Storable(value)) {
                FUZZ_CHECK(ini.WriteString(section, key, value));
                written = true;
                break;
            }
        }
        if (!written && !ini.ValueExists(section, QStringLiteral("FUZZKEY"))) {
            FUZZ_CHECK(ini.WriteString(section, QStringLiteral("FUZZKEY"), QStringLiteral("1")));
            values += QStringLiteral("FUZZKEY=1");
            written = true;
        }
        if (written)
            break;
    }
    if (!written)
        return 0;
    FUZZ_CHECK(Sorted(ContentOf(ini)) == Sorted(content));
    const IniFile again(path);
    FUZZ_CHECK(Sorted(ContentOf(again)) == Sorted(content));
    return 0;
}
