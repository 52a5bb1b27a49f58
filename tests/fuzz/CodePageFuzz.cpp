// The two code pages: every byte has a character, so bytes come back unchanged through either
// page; text comes back unchanged, with one '?' for each character the page has no place for.
#include "CodePage.h"
#include "FuzzCheck.h"

#include <cstring>

namespace {

void CheckText(const QString &text, QString (*decode)(const QByteArray &), QByteArray (*encode)(const QString &))
{
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString page = decode(all);

    const QByteArray bytes = encode(text);
    const QString back = decode(bytes);
    qsizetype i = 0;
    for (QChar c : back) {
        FUZZ_CHECK(i < text.size());
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        FUZZ_CHECK(!pair && page.contains(text.at(i)) ? c == text.at(i) : c == QLatin1Char('?'));
        i += pair ? 2 : 1;
    }
    FUZZ_CHECK(i == text.size());
    FUZZ_CHECK(encode(back) == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    FUZZ_CHECK(UnicodeToOem(OemToUnicode(bytes)) == bytes);
    FUZZ_CHECK(UnicodeToAnsi(AnsiToUnicode(bytes)) == bytes);
    FUZZ_CHECK(OemToUnicode(bytes).size() == bytes.size() && AnsiToUnicode(bytes).size() == bytes.size());

    // The same bytes as UTF-16 text, lone surrogates included, and read as UTF-8.
    QString text(qsizetype(size / 2), QChar());
    std::memcpy(text.data(), data, size / 2 * 2);
    CheckText(text, OemToUnicode, UnicodeToOem);
    CheckText(text, AnsiToUnicode, UnicodeToAnsi);
    CheckText(QString::fromUtf8(bytes), OemToUnicode, UnicodeToOem);
    return 0;
}
