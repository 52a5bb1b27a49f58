/*
 * Turns script text into tokens a chunk at a time and converts number and string literals to
 * values. NextToken skips blanks, picks a scanner by the first character (string, number, comment,
 * operator or identifier) and moves cur past the token; identifiers, numbers and strings also
 * report their text span. When the more flag says input continues past end and a token could still
 * grow, TokMore is returned with cur left at the token start, so the caller can scan again once
 * more text arrives. ParseDecimal reuses ScanNumber to find a number's extent before converting
 * it.
 */
#include "Lexer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace qvn {

namespace {

// Letters here are ASCII only, so any other byte ends an identifier. A leading digit never reaches
// this test, because NextToken sends digits to ScanNumber first.
bool IsIdentChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '$' || c == '_'; }

// strchr would also find the terminator.
bool InSet(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

struct Keyword {
    const char* text;
    TokenCode code;
};

// Eighteen reserved words, including the literals null, true, false and this, which get their own
// codes instead of TokIdent.
constexpr Keyword kKeywords[] = {
    {"if", TokIf},         {"in", TokIn},         {"var", TokVar},       {"new", TokNew},
    {"for", TokFor},       {"else", TokElse},     {"with", TokWith},     {"null", TokNull},
    {"true", TokTrue},     {"void", TokVoid},     {"this", TokThis},     {"break", TokBreak},
    {"while", TokWhile},   {"false", TokFalse},   {"return", TokReturn}, {"typeof", TokTypeof},
    {"continue", TokContinue}, {"function", TokFunction},
};

// Linear search that compares lengths first, so an identifier such as iffy never matches if; text
// not in the list is an identifier.
TokenCode KeywordOrIdent(const char* p, size_t len) {
    for (const Keyword& k : kKeywords)
        if (std::strlen(k.text) == len && std::memcmp(k.text, p, len) == 0) return k.code;
    return TokIdent;
}

// Code for an operator character standing alone. Operator is only called with one of !%&*+-/<=>^|
// so the default here can only be '|'.
TokenCode SingleOperator(char c) {
    switch (c) {
    case '!': return TokNot;
    case '%': return TokPercent;
    case '&': return TokAmp;
    case '*': return TokStar;
    case '+': return TokPlus;
    case '-': return TokMinus;
    case '/': return TokSlash;
    case '<': return TokLess;
    case '=': return TokAssign;
    case '>': return TokGreater;
    case '^': return TokCaret;
    default: return TokBar;
    }
}

// The character followed by '=': for ! < = > this gives a comparison (!=, <=, ==, >=), for the
// others a combining assignment.
TokenCode AssignOperator(char c) {
    switch (c) {
    case '!': return TokNotEqual;
    case '%': return TokPercentAssign;
    case '&': return TokAmpAssign;
    case '*': return TokStarAssign;
    case '+': return TokPlusAssign;
    case '-': return TokMinusAssign;
    case '/': return TokSlashAssign;
    case '<': return TokLessEqual;
    case '=': return TokEqual;
    case '>': return TokGreaterEqual;
    case '^': return TokCaretAssign;
    default: return TokBarAssign;
    }
}

// Operator starting at p; sets the length consumed.
TokenCode Operator(const char* p, const char* end, bool more, size_t& len) {
    const char c = p[0];
    // Only one character is visible; with more input coming it could still start a longer
    // operator.
    if (p + 1 == end) {
        if (more) return TokMore;
        len = 1;
        return SingleOperator(c);
    }
    const char n = p[1];
    // Doubled characters: && ++ -- == || and the shifts, which look further ahead. Example: >>>=
    // has n '>', p[2] '>' and p[3] '=', so the length is 4 and the code TokUShrAssign.
    if (n == c && InSet("&+-<=>|", c)) {
        len = 2;
        switch (c) {
        case '&': return TokAmpAmp;
        case '+': return TokPlusPlus;
        case '-': return TokMinusMinus;
        case '=': return TokEqual;
        case '|': return TokBarBar;
        case '<':
            if (p + 2 == end) return more ? TokMore : TokShl;
            if (p[2] == '=') { len = 3; return TokShlAssign; }
            return TokShl;
        default:  // '>'
            if (p + 2 == end) return more ? TokMore : TokShr;
            if (p[2] == '=') { len = 3; return TokShrAssign; }
            if (p[2] != '>') return TokShr;
            len = 3;
            if (p + 3 == end) return more ? TokMore : TokUShr;
            if (p[3] == '=') { len = 4; return TokUShrAssign; }
            return TokUShr;
        }
    }
    // Three-character forms like === are not recognised: === lexes as == and then =.
    if (n == '=' && InSet("!%&*+-/<=>^|", c)) {
        len = 2;
        return AssignOperator(c);
    }
    len = 1;
    return SingleOperator(c);
}

// A comment to the end of the line, starting at p.
TokenCode LineComment(const char* p, const char*& cur, const char* end, bool more) {
    while (p < end && *p != '\n' && *p != '\r') ++p;
    // The comment may go on in the next chunk. Otherwise cur stops on the line break, not past it,
    // so NextToken still sees the newline and can report it.
    if (p == end && more) return TokMore;
    cur = p;
    return TokComment;
}

// Scans up to the matching quote, across line breaks. A backslash skips the character after it and
// makes the result TokEscString, which tells the caller to run Unescape. An unterminated string
// with no more input runs to end.
TokenCode String(const char* p, const char*& cur, const char*& text, size_t& len, const char* end,
                 bool more) {
    const char quote = *p;
    const char* i = p + 1;
    // Only the opening quote is visible and no more input follows: the quote character itself
    // becomes the code.
    if (i == end) {
        if (more) return TokMore;
        cur = i;
        return static_cast<TokenCode>(quote);
    }
    bool escaped = false;
    while (i < end && *i != quote) {
        if (*i == '\\') {
            if (i + 1 == end) {
                if (more) return TokMore;
                text = p + 1;
                len = static_cast<size_t>(end - text);
                cur = end;
                return TokString;
            }
            escaped = true;
            i += 2;
            continue;
        }
        ++i;
    }
    if (i >= end && more) return TokMore;
    text = p + 1;
    // text/len leave out the quotes; cur moves past the closing quote when there is one.
    len = static_cast<size_t>((i < end ? i : end) - text);
    cur = i < end ? i + 1 : end;
    return escaped ? TokEscString : TokString;
}

}  // namespace

TokenCode ScanNumber(const char* p, const char* end, bool more, size_t& len) {
    if (p >= end || (!IsDigit(*p) && *p != '.')) return TokIllegal;
    if (p + 1 == end) {
        if (more) return TokMore;
        // A lone '.' with nothing after it is no number.
        if (*p == '.') return TokIllegal;
        len = 1;
        return TokDecimal;
    }
    const char* i = p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // Hex needs no digits: "0x;" still gives TokHex of length 2.
        i = p + 2;
        while (i < end && IsHexDigit(*i)) ++i;
        if (i == end && more) return TokMore;
        len = static_cast<size_t>(i - p);
        return TokHex;
    }
    // A leading zero means octal unless an 8 or 9 appears: 017 is TokOctal, 019 TokDecimal, and
    // the 0 in "0;" TokOctal of length 1. If '.' or an exponent follows, as in 017.5, the float
    // scan below starts again from p.
    if (p[0] == '0') {
        bool has89 = false;
        i = p + 1;
        while (i < end && IsDigit(*i)) {
            has89 = has89 || *i >= '8';
            ++i;
        }
        if (i == end && more) return TokMore;
        if (i == end || (*i != '.' && *i != 'e' && *i != 'E')) {
            len = static_cast<size_t>(i - p);
            return has89 ? TokDecimal : TokOctal;
        }
    }
    // One point, allowed only before the exponent, and one exponent with an optional sign: 12e-3
    // is TokFloat of length 5, 1.2.3 stops after 1.2, and 1e with no exponent digits is still
    // TokFloat of length 2.
    bool point = false, exponent = false;
    i = p;
    while (i < end) {
        if (IsDigit(*i)) {
            ++i;
        } else if (*i == '.' && !point && !exponent) {
            point = true;
            ++i;
        } else if ((*i == 'e' || *i == 'E') && !exponent) {
            exponent = true;
            ++i;
            if (i < end && (*i == '+' || *i == '-')) ++i;
        } else {
            break;
        }
    }
    if (i == end && more) return TokMore;
    len = static_cast<size_t>(i - p);
    return point || exponent ? TokFloat : TokDecimal;
}

TokenCode NextToken(const char*& cur, const char*& text, size_t& len, const char* end, bool more,
                    bool lineEndsBlank) {
    while (cur < end && IsBlank(*cur)) {
        // With lineEndsBlank false, each line break is consumed and returned as code '\n', so \r\n
        // gives two such tokens; otherwise breaks are skipped like blanks.
        if (!lineEndsBlank && (*cur == '\n' || *cur == '\r')) {
            ++cur;
            return '\n';
        }
        ++cur;
    }
    // TokMore whatever more says, so with no more input it also marks the end of the text.
    if (cur >= end) return TokMore;
    const char* p = cur;
    const char c = *p;
    if (InSet("(),:;?[]{}~", c)) {
        ++cur;
        return static_cast<TokenCode>(c);
    }
    if (c == '"' || c == '\'') return String(p, cur, text, len, end, more);
    // A '.' starts a number only when a digit follows, as in .5; otherwise it is a '.' token.
    if (c == '.') {
        if (p + 1 == end) {
            if (more) return TokMore;
            ++cur;
            return '.';
        }
        if (!IsDigit(p[1])) {
            ++cur;
            return '.';
        }
    }
    if (c == '.' || IsDigit(c)) {
        const TokenCode code = ScanNumber(p, end, more, len);
        if (code != TokMore) {
            text = p;
            cur = p + len;
        }
        return code;
    }
    if (c == '/' && p + 1 < end && p[1] == '/') return LineComment(p + 2, cur, end, more);
    if (c == '/' && p + 1 < end && p[1] == '*') {
        for (const char* i = p + 2; i + 1 < end; ++i) {
            if (i[0] == '*' && i[1] == '/') {
                cur = i + 2;
                return TokComment;
            }
        }
        if (more) return TokMore;
        cur = end;
        return TokComment;
    }
    // The HTML comment opener <!-- works as a line comment. A visible prefix such as <! at end
    // waits for more input; a partial prefix with no more input falls through to the < operator.
    if (c == '<') {
        static constexpr char kOpen[] = "<!--";
        const size_t visible = static_cast<size_t>(end - p);
        const size_t n = visible < 4 ? visible : 4;
        if (n > 1 && std::memcmp(p, kOpen, n) == 0) {
            if (n < 4 && more) return TokMore;
            if (n == 4) return LineComment(p + 4, cur, end, more);
        }
    }
    if (InSet("!%&*+-/<=>^|", c)) {
        const TokenCode code = Operator(p, end, more, len);
        if (code != TokMore) cur = p + len;
        return code;
    }
    // Whatever is left is an identifier or keyword. A character that can start neither is skipped
    // on its own as TokIllegal, so scanning always moves on.
    const char* i = p;
    while (i < end && IsIdentChar(*i)) ++i;
    if (i == p) {
        ++cur;
        return TokIllegal;
    }
    if (i == end && more) return TokMore;
    text = p;
    len = static_cast<size_t>(i - p);
    cur = i;
    return KeywordOrIdent(p, len);
}

// Only \b \f \n \r \t have special meanings; a backslash before any other character keeps that
// character, so backslash-quote gives a quote.
std::string Unescape(const char* text, size_t len) {
    std::string out;
    out.reserve(len);
    for (size_t i = 0; i < len; ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == len) break;
        switch (text[i]) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: out += text[i]; break;
        }
    }
    return out;
}

// Unlike the lexer, this accepts leading blanks and a sign. Hex text gives 0, and octal-looking
// text such as 017 reads as 17 because from_chars parses decimal.
double ParseDecimal(const char* text, size_t len) {
    const char* p = text;
    const char* end = text + len;
    while (p < end && IsBlank(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    size_t n = 0;
    const TokenCode code = ScanNumber(p, end, false, n);
    if (code != TokDecimal && code != TokFloat && code != TokOctal) return 0.0;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(p, p + n, value);
    // Out of range: a '-' right after the exponent letter means the value was too small and gives
    // 0; otherwise it gives infinity, so -1e400 yields negative infinity.
    if (ec == std::errc::result_out_of_range) {
        const char* e = static_cast<const char*>(std::memchr(p, 'e', n));
        if (!e) e = static_cast<const char*>(std::memchr(p, 'E', n));
        value = (e && e + 1 < p + n && e[1] == '-') ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// The radix comes only from the prefix, and parsing stops at the first character not valid in it,
// so 019 reads as 1.
double ParseRadixLiteral(const char* text, size_t len) {
    size_t i = 0;
    unsigned radix = 10;
    if (len >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        i = 2;
    } else if (len >= 1 && text[0] == '0') {
        radix = 8;
    }
    uint64_t value = 0;
    for (; i < len; ++i) {
        const char c = text[i];
        // A non-digit gets the radix itself as its value, so the test below ends the loop.
        const unsigned digit = IsDigit(c) ? unsigned(c - '0')
                               : IsHexDigit(c) ? unsigned((c | 0x20) - 'a' + 10) : radix;
        if (digit >= radix) break;
        value = value * radix + digit;
        // Checking after each digit keeps the uint64 from overflowing: 0x100000000 passes
        // 4294967295 at its ninth digit and is clamped.
        if (value > 0xFFFFFFFFu) return 4294967295.0;
    }
    return static_cast<double>(value);
}

}  // namespace qvn
