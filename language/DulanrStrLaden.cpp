/*
 * Exports StrLaden, searching the LAN server's four language tables in turn.
 */
#include "DulanrTexts.h"
#include "StrLaden.h"

extern "C" void StrLaden(int32_t Ident, unsigned char *Result)
{
    CopyText({DulanrGerman, DulanrEnglish, DulanrItalian, DulanrPortuguese}, Ident, Result);
}
