// Token codes and the chunk lexer of the script engine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qvn {

using TokenCode = uint16_t;

// Codes produced by NextToken; single characters ( ) , : ; ? [ ] { } ~ . are their own code.
enum : TokenCode {
    TokPlus = 300, TokPlusPlus, TokPlusAssign, TokMinus, TokMinusMinus, TokMinusAssign,
    TokSlash, TokSlashAssign, TokStar, TokStarAssign, TokPercent, TokPercentAssign,
    TokAmp, TokAmpAmp, TokAmpAssign, TokBar, TokBarBar, TokBarAssign, TokCaret, TokCaretAssign,
    TokNot, TokNotEqual, TokAssign, TokEqual, TokLess, TokLessEqual, TokShl, TokShlAssign,
    TokGreater, TokGreaterEqual, TokShr, TokShrAssign, TokUShr, TokUShrAssign,
    TokTypeof = 400, TokNew = 401, TokVoid = 402,
    TokBreak = 500, TokContinue = 501, TokFor = 502, TokIn = 503, TokFunction = 504, TokIf = 505,
    TokElse = 506, TokReturn = 507, TokVar = 508, TokWhile = 509, TokWith = 511,
    TokComment = 600,
    TokMore = 700,
    TokIdent = 800,
    TokNull = 900, TokFalse = 901, TokTrue = 902, TokThis = 903,
    TokDecimal = 950, TokOctal = 951, TokHex = 952, TokFloat = 953,
    TokString = 960, TokEscString = 961,
    TokIllegal = 1000,
};

// '+=' ... '>>>=': assignments combining the value with the target's.
inline bool IsCombiningAssignment(TokenCode t) {
    switch (t) {
    case TokPlusAssign: case TokMinusAssign: case TokSlashAssign: case TokStarAssign: case TokPercentAssign:
    case TokAmpAssign: case TokBarAssign: case TokCaretAssign: case TokShlAssign: case TokShrAssign:
    case TokUShrAssign:
        return true;
    default:
        return false;
    }
}

// Reads one token from [cur, end). On 700 the cursor stays at the token start.
// Identifiers, numbers and strings (without quotes) come back in text/len.
TokenCode NextToken(const char*& cur, const char*& text, size_t& len, const char* end, bool more,
                    bool lineEndsBlank);

// Scans a number at [p, end) with the lexer's rule; returns its code and sets len, or 1000.
TokenCode ScanNumber(const char* p, const char* end, bool more, size_t& len);

// Applies the string escapes \b \f \n \r \t and backslash-any; a trailing backslash is dropped.
std::string Unescape(const char* text, size_t len);

// Decimal number at the start of the text (optional sign, digits, point, exponent); 0 when none.
double ParseDecimal(const char* text, size_t len);

// Integer literal with its radix from the prefix (0x hex, 0 octal), clamped to 4294967295.
double ParseRadixLiteral(const char* text, size_t len);

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsHexDigit(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace qvn
