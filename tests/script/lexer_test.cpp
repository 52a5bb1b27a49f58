/*
 * Tests the tokenizer NextToken and the literal helpers Unescape, ParseRadixLiteral and
 * ParseDecimal. A table of sources with their expected tokens drives two tests. One lexes each
 * source whole. The other copies the first bytes of each source, at every cut offset, into a
 * separate buffer, lexes that as a chunk that may continue, then resumes in the full text where
 * the cursor stopped and expects the same tokens. Tokens compare by code and, for identifiers and
 * literals, also by text.
 */
#include "Lexer.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace qvn;

namespace {

// A token as the tests compare it. The text stays empty for every code except identifiers and the
// literal codes, so operators and keywords compare by code alone.
struct Token {
    TokenCode code;
    std::string text;
    bool operator==(const Token& o) const { return code == o.code && text == o.text; }
};

std::ostream& operator<<(std::ostream& os, const Token& t) { return os << t.code << ":" << t.text; }

// Lexes a whole source. NextToken moves cur past each token, sets text and len to its span, and
// returns TokMore once nothing more can be read. The fifth argument is false here, as for the
// final part in the split test, so input that ends mid-token still yields that token: "'open"
// gives a string.
std::vector<Token> Lex(const std::string& s, bool lineEndsBlank = true) {
    std::vector<Token> out;
    const char* cur = s.data();
    const char* end = s.data() + s.size();
    for (;;) {
        const char* text = nullptr;
        size_t len = 0;
        const TokenCode code = NextToken(cur, text, len, end, false, lineEndsBlank);
        if (code == TokMore) break;
        // Text is kept only for TokIdent and the codes from TokDecimal through TokEscString, so
        // this test needs those literal codes to be consecutive.
        const bool hasText = code == TokIdent || (code >= TokDecimal && code <= TokEscString);
        out.push_back({code, hasText ? std::string(text, len) : std::string()});
    }
    return out;
}

struct LexCase {
    const char* source;
    std::vector<Token> tokens;
};

// Cases worth tracing: 1.2.3 splits as 1.2 then .3, 019 is decimal because 9 is no octal digit, 0x
// with no digits is still hex, and a lone 0 is octal. === is == then =, do stays an identifier,
// unclosed comments and strings end at the input's end, and a lone quote is its own token. The
// operator row takes codes 300 to 333 in the order written, so = is 322 and += is 302.
const LexCase kCases[] = {
    {"a>>>=b", {{TokIdent, "a"}, {TokUShrAssign, ""}, {TokIdent, "b"}}},
    {"x<!--c\ny", {{TokIdent, "x"}, {TokComment, ""}, {TokIdent, "y"}}},
    {"1.2.3", {{TokFloat, "1.2"}, {TokFloat, ".3"}}},
    {"017 019 0x1F 0x 0 1e5 2E-3", {{TokOctal, "017"}, {TokDecimal, "019"}, {TokHex, "0x1F"}, {TokHex, "0x"},
                                   {TokOctal, "0"}, {TokFloat, "1e5"}, {TokFloat, "2E-3"}}},
    {"$a_1 nullx null false true this", {{TokIdent, "$a_1"}, {TokIdent, "nullx"}, {TokNull, ""}, {TokFalse, ""},
                                         {TokTrue, ""}, {TokThis, ""}}},
    {"'it\\'s' \"a\"", {{TokEscString, "it\\'s"}, {TokString, "a"}}},
    {"# `", {{TokIllegal, ""}, {TokIllegal, ""}}},
    {"typeof new void break continue for in function if else return var while with do",
     {{TokTypeof, ""}, {TokNew, ""}, {TokVoid, ""}, {TokBreak, ""}, {TokContinue, ""}, {TokFor, ""}, {TokIn, ""},
      {TokFunction, ""}, {TokIf, ""}, {TokElse, ""}, {TokReturn, ""}, {TokVar, ""}, {TokWhile, ""}, {TokWith, ""},
      {TokIdent, "do"}}},
    {"+ ++ += - -- -= / /= * *= % %= & && &= | || |= ^ ^= ! != = == < <= << <<= > >= >> >>= >>> >>>=",
     {{300, ""}, {301, ""}, {302, ""}, {303, ""}, {304, ""}, {305, ""}, {306, ""}, {307, ""}, {308, ""},
      {309, ""}, {310, ""}, {311, ""}, {312, ""}, {313, ""}, {314, ""}, {315, ""}, {316, ""}, {317, ""},
      {318, ""}, {319, ""}, {320, ""}, {321, ""}, {322, ""}, {323, ""}, {324, ""}, {325, ""}, {326, ""},
      {327, ""}, {328, ""}, {329, ""}, {330, ""}, {331, ""}, {332, ""}, {333, ""}}},
    {"===", {{TokEqual, ""}, {TokAssign, ""}}},
    {"(),:;?[]{}~.", {{'(', ""}, {')', ""}, {',', ""}, {':', ""}, {';', ""}, {'?', ""}, {'[', ""}, {']', ""},
                      {'{', ""}, {'}', ""}, {'~', ""}, {'.', ""}}},
    {"a // rest\nb /* x\n */ c", {{TokIdent, "a"}, {TokComment, ""}, {TokIdent, "b"}, {TokComment, ""},
                                  {TokIdent, "c"}}},
    {"/* open", {{TokComment, ""}}},
    {"'open", {{TokString, "open"}}},
    {"'ab\\", {{TokString, "ab\\"}}},
    {"'", {{'\'', ""}}},
    {"ret", {{TokIdent, "ret"}}},
    {"/ . << >>>", {{TokSlash, ""}, {'.', ""}, {TokShl, ""}, {TokUShr, ""}}},
};

}  // namespace

TEST(Lexer, TokenTable) {
    for (const LexCase& c : kCases) EXPECT_EQ(Lex(c.source), c.tokens) << c.source;
}

TEST(Lexer, LineEndsAreTokensWhenAsked) {
    // With lineEndsBlank false, \r and \n each come back as a '\n' token, so \r\n yields two.
    EXPECT_EQ(Lex("a\r\nb", false), (std::vector<Token>{{TokIdent, "a"}, {'\n', ""}, {'\n', ""}, {TokIdent, "b"}}));
}

// A chunk cut anywhere gives 700 with the cursor on the unfinished token, then the same tokens.
TEST(Lexer, SplitAtEveryOffsetGivesSameTokens) {
    for (const LexCase& c : kCases) {
        const std::string s = c.source;
        // cut goes from 0 up to the full length, so both an empty first chunk and a chunk holding
        // the whole source are tried.
        for (size_t cut = 0; cut <= s.size(); ++cut) {
            std::vector<Token> out;
            const std::unique_ptr<char[]> first(new char[cut ? cut : 1]);  // reads past it show under ASan
            std::copy(s.data(), s.data() + cut, first.get());
            const char* cur = first.get();
            const char* text = nullptr;
            size_t len = 0;
            for (TokenCode code; (code = NextToken(cur, text, len, first.get() + cut, true, true)) != TokMore;) {
                const bool hasText = code == TokIdent || (code >= TokDecimal && code <= TokEscString);
                out.push_back({code, hasText ? std::string(text, len) : std::string()});
            }
            // Moves the cursor to the same offset in the full string, so lexing resumes at the
            // first byte of the unfinished token with the rest of the input behind it.
            cur = s.data() + (cur - first.get());
            for (TokenCode code; (code = NextToken(cur, text, len, s.data() + s.size(), false, true)) != TokMore;) {
                const bool hasText = code == TokIdent || (code >= TokDecimal && code <= TokEscString);
                out.push_back({code, hasText ? std::string(text, len) : std::string()});
            }
            EXPECT_EQ(out, c.tokens) << c.source << " cut at " << cut;
        }
    }
}

TEST(Lexer, HighBytesAreIllegal) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        // Where char is signed, the cast makes these bytes negative, so the check also covers that
        // case.
        const std::string s(1, static_cast<char>(b));
        EXPECT_EQ(Lex(s), (std::vector<Token>{{TokIllegal, ""}})) << b;
    }
}

TEST(Lexer, EscapesAndNumbers) {
    const std::string escaped = "a\\b\\f\\n\\r\\t\\\\\\'\\\"\\q\\";
    // Known escapes map to their control characters, an unknown one such as \q gives its letter,
    // and the lone backslash at the end adds nothing.
    EXPECT_EQ(Unescape(escaped.data(), escaped.size()), std::string("a\b\f\n\r\t\\'\"q"));
    EXPECT_EQ(ParseRadixLiteral("017", 3), 15);
    EXPECT_EQ(ParseRadixLiteral("0x1F", 4), 31);
    // Ten hex F digits, 2^40 - 1, come back as 4294967295, the largest 32-bit unsigned value.
    EXPECT_EQ(ParseRadixLiteral("0xFFFFFFFFFF", 12), 4294967295.0);
    // ParseDecimal reads the longest decimal prefix. 12abc gives 12 and -.5e1 gives -5, a hex or
    // inf spelling gives 0, and 1e999 overflows to infinity.
    EXPECT_EQ(ParseDecimal("12abc", 5), 12);
    EXPECT_EQ(ParseDecimal("-.5e1", 5), -5);
    EXPECT_EQ(ParseDecimal("0x10", 4), 0);  // decimal only
    EXPECT_EQ(ParseDecimal("inf", 3), 0);
    EXPECT_TRUE(std::isinf(ParseDecimal("1e999", 5)));
}
