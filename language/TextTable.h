#pragma once
// String tables of the language libraries: {number, text} pairs in rising number order, one
// table per language, the texts written in UTF-8 and handed out in Windows-1252.

#include <cstdint>
#include <initializer_list>
#include <span>

struct TextEntry
{
    int32_t Ident;
    const char *Text;
};

// The Windows-1252 byte of a Unicode character, or -1 when the code page has no place for it.
constexpr int AnsiByteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    constexpr char32_t upper[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (upper[i] != 0 && upper[i] == c)
            return 0x80 + i;
    return -1;
}

// Decodes the UTF-8 character at text and moves text past it; false on a malformed sequence.
constexpr bool NextCharacter(const char *&text, char32_t &c)
{
    const auto lead = static_cast<unsigned char>(*text++);
    int follow = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        follow = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        follow = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        follow = 3;
    } else {
        return false;
    }
    for (; follow > 0; --follow) {
        const auto next = static_cast<unsigned char>(*text);
        if ((next & 0xC0) != 0x80)
            return false;
        ++text;
        c = (c << 6) | (next & 0x3F);
    }
    return true;
}

// True when every text is well-formed UTF-8 that Windows-1252 can hold.
constexpr bool AnsiTexts(std::span<const TextEntry> table)
{
    for (const TextEntry &entry : table) {
        const char *p = entry.Text;
        while (*p != '\0') {
            char32_t c = 0;
            if (!NextCharacter(p, c) || AnsiByteOf(c) < 0)
                return false;
        }
    }
    return true;
}

// The checks every language table passes at compile time: numbers strictly rising, each inside
// the caption or hint block of its language, texts representable in Windows-1252.
constexpr bool ValidTable(std::span<const TextEntry> table, int language)
{
    const int32_t captionBase = 30000 + 3000 * language;
    int32_t previous = 0;
    for (const TextEntry &entry : table) {
        const int32_t n = entry.Ident;
        const bool caption = n > captionBase && n < captionBase + 3000;
        const bool hint = n > captionBase + 20000 && n < captionBase + 23000;
        if (n <= previous || !(caption || hint))
            return false;
        previous = n;
    }
    return AnsiTexts(table);
}

// Writes the text of ident from the first table that has it as a counted Windows-1252 string
// (length byte, at most 255 characters); length 0 when no table has it.
void CopyText(std::initializer_list<std::span<const TextEntry>> tables, int32_t ident,
              unsigned char *result);
