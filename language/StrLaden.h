#pragma once
// The one export of the language libraries (DULANR for the LAN server, OXAwinR for the client):
// StrLaden writes the text with the number Ident into Result, which holds 256 bytes, as a
// counted string: a length byte, then at most 255 Windows-1252 characters. A number without a
// text gives the empty text (length 0).
//
// Text numbers: caption n = 30000 + 3000 x language + n, hint n = caption n + 20000,
// language 0 German, 1 English, 2 Italian, 3 Portuguese.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

__attribute__((visibility("default"))) void StrLaden(int32_t Ident, unsigned char *Result);

#ifdef __cplusplus
}

#include <string>

// The text as its Windows-1252 bytes.
inline std::string StrLadenText(int32_t Ident)
{
    unsigned char result[256] = {};
    StrLaden(Ident, result);
    return std::string(reinterpret_cast<const char *>(result + 1), result[0]);
}
#endif
