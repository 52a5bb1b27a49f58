#pragma once
// The client's string tables, one per language.

#include "TextTable.h"

extern const std::span<const TextEntry> OxawinrGerman;
extern const std::span<const TextEntry> OxawinrEnglish;
extern const std::span<const TextEntry> OxawinrItalian;
extern const std::span<const TextEntry> OxawinrPortuguese;
