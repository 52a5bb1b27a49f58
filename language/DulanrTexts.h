#pragma once
// The LAN server's string tables, one per language.

#include "TextTable.h"

extern const std::span<const TextEntry> DulanrGerman;
extern const std::span<const TextEntry> DulanrEnglish;
extern const std::span<const TextEntry> DulanrItalian;
extern const std::span<const TextEntry> DulanrPortuguese;
