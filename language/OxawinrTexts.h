#pragma once
// The client's string tables, one per language.

#include "TextTable.h"

// Captions 2960-2972 are the find and replace dialogs that both programs share (SearchTextId,
// common/Search.h); both libraries hold them under the same numbers. 2974-2979: the captions of
// the password prompt, the row-copy and the unsent-changes dialogs and the row-copy labels.
// 2980-2986: words of printouts and views that the program makes itself (page, seconds, unit,
// channel row prefix, About's version line, the power triangle's heading, a finished script).

extern const std::span<const TextEntry> OxawinrGerman;
extern const std::span<const TextEntry> OxawinrEnglish;
extern const std::span<const TextEntry> OxawinrItalian;
extern const std::span<const TextEntry> OxawinrPortuguese;
