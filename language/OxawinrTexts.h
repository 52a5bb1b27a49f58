#pragma once
// The client's string tables, one per language.

#include "TextTable.h"

// Captions 2960-2972 are the find and replace dialogs that both programs share (SearchTextId,
// common/Search.h); both libraries hold them under the same numbers.

extern const std::span<const TextEntry> OxawinrGerman;
extern const std::span<const TextEntry> OxawinrEnglish;
extern const std::span<const TextEntry> OxawinrItalian;
extern const std::span<const TextEntry> OxawinrPortuguese;
