/*
 * Exports StrLaden, searching the client's four language tables in turn.
 */
#include "OxawinrTexts.h"
#include "StrLaden.h"

extern "C" void StrLaden(int32_t Ident, unsigned char *Result)
{
    CopyText({OxawinrGerman, OxawinrEnglish, OxawinrItalian, OxawinrPortuguese}, Ident, Result);
}
