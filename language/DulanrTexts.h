#pragma once
// The LAN server's string tables, one per language.

#include "TextTable.h"

// Captions 2960-2972 are the find and replace dialogs that both programs share (SearchTextId,
// common/Search.h); both libraries hold them under the same numbers. 180-182: the parity names
// of the settings dialog.

extern const std::span<const TextEntry> DulanrGerman;
extern const std::span<const TextEntry> DulanrEnglish;
extern const std::span<const TextEntry> DulanrItalian;
extern const std::span<const TextEntry> DulanrPortuguese;
