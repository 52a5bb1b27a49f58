/*
 * Looks a text number up in the language tables and writes its text as a counted Windows-1252
 * string.
 */
#include "TextTable.h"

#include <algorithm>

namespace {

// Binary search by Ident, which relies on the rising order that ValidTable checks. Returns null
// when the number is absent.
const char *FindText(std::span<const TextEntry> table, int32_t ident)
{
    const auto it = std::ranges::lower_bound(table, ident, {}, &TextEntry::Ident);
    return it != table.end() && it->Ident == ident ? it->Text : nullptr;
}

} // namespace

void CopyText(std::initializer_list<std::span<const TextEntry>> tables, int32_t ident,
              unsigned char *result)
{
    if (result == nullptr)
        return;
    // Writing length 0 first means an unknown number, or an empty text, yields the empty counted
    // string.
    result[0] = 0;
    for (const auto &table : tables) {
        const char *p = FindText(table, ident);
        if (p == nullptr)
            continue;
        int length = 0;
        char32_t c = 0;
        // The tables are checked at compile time, so every character has its byte.
        while (*p != '\0' && length < 255 && NextCharacter(p, c))
            result[++length] = static_cast<unsigned char>(AnsiByteOf(c));
        result[0] = static_cast<unsigned char>(length);
        return;
    }
}
